/*
 * Checks the conversions between numbers, dates, day counts and text, mostly as tables: a _data
 * slot fills the rows and the slot of the same name runs once for each. Expected texts follow a
 * default FormatSettings, with a decimal comma and a full stop between thousands. The tests on
 * daylight saving days put the process in São Paulo's time zone through a scope object and first
 * verify that the zone's rules are loaded, since without them the results would prove nothing.
 */
#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>

#include <QtTest>

#include <ctime>

using namespace corvanta::core;

namespace {
// The process's time zone set to São Paulo's for a scope, whose clock went from 00:00 to 01:00 on
// 4 Nov 2018 and from 00:00 back to 23:00 on 18 Feb 2018.
class FusoSaoPaulo {
public:
    // The old value is saved before the body overwrites it. tzset() makes the C library read TZ
    // again, so it must follow qputenv().
    FusoSaoPaulo() : before_(qgetenv("TZ")) {
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }
    ~FusoSaoPaulo() {
        // qgetenv() gives a null array for a variable that was not set, which differs from one set
        // to empty; each is put back as it was.
        if (before_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before_);
        tzset();
    }
    // The zone's rules are in force: summer time in January 2018, not in July.
    static bool emVigor() {
        // Offsets are in seconds: -7200 in summer time, -10800 otherwise. On a system without the
        // zone's data the two dates would not differ like this, and the test stops here.
        return QDateTime(QDate(2018, 1, 15), QTime(12, 0)).offsetFromUtc() == -2 * 3600 &&
               QDateTime(QDate(2018, 7, 15), QTime(12, 0)).offsetFromUtc() == -3 * 3600;
    }

private:
    QByteArray before_;
};
} // namespace

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data();
    void formatFloat();
    void formatFloatOtherSeparators();
    void formatFloatManyMasksInTurn();
    void formatFloatMaskWhoseTextIsGone();
    void floatToStr_data();
    void floatToStr();
    void strToFloat_data();
    void strToFloat();
    void formatDateTime_data();
    void formatDateTime();
    void dayCountRoundTrip();
    void dayCountKeepsTheClockOnDaylightSavingDays_data();
    void dayCountKeepsTheClockOnDaylightSavingDays();
    void isoDateTimeOnDaylightSavingDays_data();
    void isoDateTimeOnDaylightSavingDays();
    void dayCountPartsAsTheClockReads_data();
    void dayCountPartsAsTheClockReads();
    void variantConversions();
};

// In a mask, 0 forces a digit and # shows one only when it is there; the comma asks for grouping
// and the point places the decimals, whatever characters the settings then print.
void TestFormat::formatFloat_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // grouping and decimals in the plants' settings
    QTest::newRow("grouped amount") << "#,###,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("grouped millions") << "###,###,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("grouped small") << "###,###,##0.00" << 0.5 << "0,50";
    QTest::newRow("weight three decimals") << "#,###,###0.000" << 12345.6789 << "12.345,679";
    QTest::newRow("weight zero") << "#,###,###0.000" << 0.0 << "0,000";
    QTest::newRow("grouped two") << "##,###.000" << 1500.25 << "1.500,250";
    QTest::newRow("grouped no int zero") << "##,###.000" << 0.25 << ",250";
    // fixed digits
    QTest::newRow("six zeros") << "000000" << 148.0 << "000148";
    // Integer digits beyond the mask are kept, not cut: six zeros still print all seven digits.
    QTest::newRow("six zeros longer") << "000000" << 1234567.0 << "1234567";
    QTest::newRow("two zeros") << "00" << 7.0 << "07";
    QTest::newRow("hash zero") << "#0" << 0.0 << "0";
    QTest::newRow("hashes") << "#######" << 4711.0 << "4711";
    // With no 0 in the mask, a zero value has no digit to show and gives an empty text.
    QTest::newRow("hashes of zero") << "#####" << 0.0 << "";
    // The first 0 forces every integer place to its right as well, hence 012; the # decimals drop
    // their trailing zeros, so 12.5 shows one decimal, not three.
    QTest::newRow("quantity mask") << "00#.###" << 12.5 << "012,5";
    QTest::newRow("quantity mask whole") << "00#.###" << 3.0 << "003";
    QTest::newRow("hash decimals") << "#####.00" << 0.5 << ",50";
    QTest::newRow("percent") << "##0.00" << 18.0 << "18,00";
    QTest::newRow("one decimal") << "#0.0" << 2.25 << "2,3";
    QTest::newRow("three decimals") << "###0.000" << 1.0005 << "1,001";
    // rounding half up on decimal digits, not binary accident
    QTest::newRow("half up 2.675") << "0.00" << 2.675 << "2,68";
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. Rounding the decimal digits 1.005 gives 1,01.
    QTest::newRow("half up 1.005") << "0.00" << 1.005 << "1,01";
    QTest::newRow("carry into integer") << "#,##0.00" << 999.999 << "1.000,00";
    QTest::newRow("no decimals rounds") << "0" << 2.5 << "3";
    // the fifteen significant digits round to even on the exact binary value, then half up
    QTest::newRow("tie at the 15th digit, even") << "0.00" << 100000000000000.5 << "100000000000000,00";
    // The value lies exactly between ...001 and ...002 at the fifteenth digit and goes to the even
    // one, 2. The row above ends in 0.5 and stays at the even 0, where half up would have given 1.
    QTest::newRow("tie at the 15th digit, odd") << "0.00" << 100000000000001.5 << "100000000000002,00";
    // Fifteen nines are odd, so the tie goes up and the carry adds a sixteenth digit.
    QTest::newRow("tie carries to 16 digits") << "0.00" << 999999999999999.5 << "1000000000000000,00";
    QTest::newRow("below the tie") << "0" << 999999999999999.4 << "999999999999999";
    // Fourteen integer digits leave one decimal among the fifteen: .98 rounds to 1.0 and carries
    // through all the nines.
    QTest::newRow("carry at the 15th digit") << "0.0" << 99999999999999.98 << "100000000000000,0";
    QTest::newRow("fifteen digits, then more") << "0.0" << 1e15 << "1000000000000000,0";
    QTest::newRow("smallest ten-thousandth") << "0.0000" << 0.0001 << "0,0001";
    QTest::newRow("just under a ten-thousandth") << "0.0000" << 9.9999999999999991e-05 << "0,0001";
    QTest::newRow("half a ten-thousandth") << "0.0000" << 5e-05 << "0,0001";
    // Places past the fifteen significant digits are filled with zeros, not with the binary
    // expansion of 0.3.
    QTest::newRow("more decimals than digits") << "0.00000000000000000000" << 0.3 << "0,30000000000000000000";
    // 8.125 is exact in binary, so this row tells half up (8,13) from half to even (8,12).
    QTest::newRow("exact binary tie rounds up") << "0.00" << 8.125 << "8,13";
    // negatives and sections
    QTest::newRow("negative") << "#,##0.00" << -1234.5 << "-1.234,50";
    // The sign goes when the rounded digits are all zero, so no "-0,00" appears.
    QTest::newRow("negative rounds to zero") << "0.00" << -0.001 << "0,00";
    // The second section formats the value without its sign; the minus printed is the section's
    // own, so it appears once.
    QTest::newRow("negative section") << "#,0.0000;-#,0.0000" << -2.5 << "-2,5000";
    QTest::newRow("positive section") << "#,0.0000;-#,0.0000" << 12345.5 << "12.345,5000";
    QTest::newRow("zero section") << "0.00;(0.00);zero" << 0.0 << "zero";
    QTest::newRow("bracket negative") << "0.00;(0.00);zero" << -3.0 << "(3,00)";
    // literals
    QTest::newRow("quoted literal") << "\"R$ \"#,##0.00" << 10.0 << "R$ 10,00";
    // The percent sign is plain text here: the value is not multiplied by 100.
    QTest::newRow("suffix literal") << "0.0%" << 12.34 << "12,3%";
}

void TestFormat::formatFloat() {
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, expected);
    FormatSettings fs;
    QCOMPARE(corvanta::core::formatFloat(mask, value, fs), expected);
}

// The mask still writes a comma for grouping and a point for decimals; only the printed characters
// change with the settings.
void TestFormat::formatFloatOtherSeparators() {
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    QCOMPARE(corvanta::core::formatFloat(QStringLiteral("#,###,##0.00"), 1234.5, fs),
             QStringLiteral("1,234.50"));
}

// More masks in turn than a program keeps read: each, met again later, still formats by its own sections.
void TestFormat::formatFloatManyMasksInTurn() {
    // The second and third rounds meet all 40 masks again, after 39 others have been used in
    // between.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 40; ++i) {
            const QString n = QString::number(i);
            // Both the quoted texts and the number formats differ between sections. For i = 7 the
            // three results are 7:1.234,57, then 7-2,3, then 7 zero, so a mix-up of masks or
            // sections shows in the text.
            const QString mask = QStringLiteral("\"%1:\"#,##0.00;\"%1-\"0.0;\"%1 zero\"").arg(n);
            QCOMPARE(corvanta::core::formatFloat(mask, 1234.567), n + QStringLiteral(":1.234,57"));
            QCOMPARE(corvanta::core::formatFloat(mask, -2.25), n + QStringLiteral("-2,3"));
            // 0.001 is positive but rounds to 0,00 in the first section, and so the third section
            // takes over.
            QCOMPARE(corvanta::core::formatFloat(mask, 0.001), n + QStringLiteral(" zero"));
        }
}

// A mask that is not the string's own (a literal of a library, later unloaded): the text once read is
// not looked at again, and another mask written in the same place is read for itself.
void TestFormat::formatFloatMaskWhoseTextIsGone() {
    char16_t text[] = u"0.00";
    // fromRawData() does not copy: the string reads the array itself, which must therefore outlive
    // it.
    const QString emprestada = QString::fromRawData(reinterpret_cast<const QChar*>(text), 4);
    QCOMPARE(corvanta::core::formatFloat(emprestada, 1.5), QStringLiteral("1,50"));
    // Four characters are replaced and the terminator stays. Anything that still pointed at the
    // array for "0.00" would now read "#.##" there, and the next check would get 1,50 instead of
    // 1,5.
    std::copy_n(u"#.##", 4, text);
    QCOMPARE(corvanta::core::formatFloat(QStringLiteral("#.##"), 1.5), QStringLiteral("1,5"));
    QCOMPARE(corvanta::core::formatFloat(QStringLiteral("0.00"), 1.5), QStringLiteral("1,50"));
}

void TestFormat::floatToStr_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integral") << 7.0 << "7";
    QTest::newRow("fraction") << 1.5 << "1,5";
    // The sum is 0.30000000000000004 as a double; the text must not show that tail.
    QTest::newRow("sum") << 0.1 + 0.2 << "0,3";
    QTest::newRow("negative") << -12.25 << "-12,25";
    QTest::newRow("large") << 1.5e20 << "1,5E+20";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestFormat::floatToStr() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(corvanta::core::floatToStr(value, FormatSettings()), expected);
}

void TestFormat::strToFloat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma decimal") << "1,5" << true << 1.5;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("negative") << "-0,25" << true << -0.25;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    // The full stop is the thousands separator in these settings, and it is refused in input
    // rather than skipped, which would have read 15.
    QTest::newRow("full stop is not decimal") << "1.5" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
}

void TestFormat::strToFloat() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto r = corvanta::core::strToFloat(text, FormatSettings());
    QCOMPARE(r.has_value(), ok);
    // The result is dereferenced only when a value is expected; the check above has already ended
    // the test if it is absent.
    if (ok)
        QCOMPARE(*r, value);
}

void TestFormat::formatDateTime_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("expected");
    // Day, month, hour, minute and second all have one digit, so padded and unpadded specifiers
    // give different texts.
    const QDateTime dt(QDate(2026, 3, 7), QTime(9, 5, 3));
    QTest::newRow("short date") << "dd/mm/yyyy" << dt << "07/03/2026";
    QTest::newRow("minutes after hour") << "dd/mm/yyyy h:nn" << dt << "07/03/2026 9:05";
    // The same mm means the month in dd/mm/yyyy, which would print 03 here; after an hour it gives
    // the minutes, 05.
    QTest::newRow("m after hh is minutes") << "hh:mm" << dt << "09:05";
    QTest::newRow("unpadded") << "d/m/yy" << dt << "7/3/26";
    QTest::newRow("month name") << "d 'de' mmmm 'de' yyyy" << dt << "7 de março de 2026";
    QTest::newRow("seconds") << "hh:nn:ss" << dt << "09:05:03";
    QTest::newRow("short date specifier") << "ddddd" << dt << "07/03/2026";
    QTest::newRow("day name") << "ddd, dd" << dt << "sáb, 07";
    QTest::newRow("date and time specifier") << "'em' c" << dt << "em 07/03/2026 09:05:03";
    // At midnight the c specifier leaves the time out altogether.
    QTest::newRow("date and time specifier, midnight")
        << "c" << QDateTime(QDate(2026, 3, 7), QTime(0, 0)) << "07/03/2026";
    QTest::newRow("twelve hours, morning") << "h:nn am/pm" << dt << "9:05 am";
    QTest::newRow("twelve hours, evening")
        << "hh:nn A/P" << QDateTime(QDate(2026, 3, 7), QTime(21, 5)) << "09:05 P";
    // Noon must read 12, not the 0 that 12 modulo 12 gives.
    QTest::newRow("noon is 12") << "h AM/PM" << QDateTime(QDate(2026, 3, 7), QTime(12, 0)) << "12 PM";
    QTest::newRow("milliseconds") << "nn:ss.zzz z" << QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 7))
                                  << "05:03.007 7";
    // A quote left open runs to the end of the format, so am/pm inside it is text and not a
    // specifier.
    QTest::newRow("quoted text, unclosed") << "yy 'am/pm" << dt << "26 am/pm";
}

void TestFormat::formatDateTime() {
    QFETCH(QString, format);
    QFETCH(QDateTime, dt);
    QFETCH(QString, expected);
    QCOMPARE(corvanta::core::formatDateTime(format, dt, FormatSettings()), expected);
}

void TestFormat::dayCountRoundTrip() {
    const QDateTime dt(QDate(2026, 12, 15), QTime(18, 0, 0));
    const double days = toDayCount(dt);
    // Day 0 is 30 December 1899, as the last check confirms; the whole part counts days from there
    // and 18:00 is 18/24 = 0.75 of a day.
    QCOMPARE(days, 46371.75);
    QCOMPARE(fromDayCount(days), dt);
    QCOMPARE(toDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
}

void TestFormat::dayCountKeepsTheClockOnDaylightSavingDays_data() {
    QTest::addColumn<QDateTime>("dt");
    // That day began at 01:00, so only 11 hours had passed at noon. A count by elapsed time would
    // give 11/24 instead of 0.5.
    QTest::newRow("noon of the day that lost its first hour") << QDateTime(QDate(2018, 11, 4), QTime(12, 0));
    // The second 23:30 comes 24.5 hours after midnight, which by elapsed time would run into the
    // next day.
    QTest::newRow("late on the day that had 23:00 twice") << QDateTime(QDate(2018, 2, 17), QTime(23, 30));
    QTest::newRow("a plain day") << QDateTime(QDate(2018, 11, 5), QTime(8, 15, 30));
}

void TestFormat::dayCountKeepsTheClockOnDaylightSavingDays() {
    QFETCH(QDateTime, dt);
    FusoSaoPaulo fuso;
    QVERIFY(FusoSaoPaulo::emVigor());
    // The row's value was made before the zone was set, so the date-time is built anew from its
    // date and time under São Paulo's rules.
    const QDateTime back = fromDayCount(toDayCount(QDateTime(dt.date(), dt.time())));
    QCOMPARE(back.date(), dt.date());
    QCOMPARE(back.time(), dt.time());
}

// A clock reading is printed as it reads, even one that São Paulo's clock skipped: no zone is asked.
void TestFormat::dayCountPartsAsTheClockReads_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected");
    // 43408 is 4 November 2018 and 0.5/24 is half an hour past midnight, a time that clock never
    // showed.
    QTest::newRow("inside the skipped hour") << 43408 + 0.5 / 24 << "04/11/2018 00:30:00";
    QTest::newRow("an evening") << 46374.75 << "18/12/2026 18:00:00";
    // Below zero the fraction still counts forward from midnight: day -1 is 29 December and 0.25
    // is 06:00. Taking the floor would give 18:00 on the 28th.
    QTest::newRow("before day zero") << -1.25 << "29/12/1899 06:00:00";
}

void TestFormat::dayCountPartsAsTheClockReads() {
    QFETCH(double, days);
    QFETCH(QString, expected);
    FusoSaoPaulo fuso;
    QVERIFY(FusoSaoPaulo::emVigor());
    // Date and time stay apart up to the formatting; joined in a local QDateTime, the skipped
    // 00:30 could not be kept as it reads.
    const auto [date, time] = dayCountParts(days);
    QCOMPARE(
        corvanta::core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), date, time, FormatSettings()),
        expected);
}

void TestFormat::isoDateTimeOnDaylightSavingDays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time"); // invalid: no value
    // Unlike dayCountParts(), parsing yields a real moment, so a reading inside the gap moves on
    // by the hour skipped: 00:00 becomes 01:00 and 00:30:15 becomes 01:30:15.
    QTest::newRow("midnight the clock skipped") << "2018-11-04 00:00:00" << QDate(2018, 11, 4) << QTime(1, 0);
    QTest::newRow("a date alone, that day") << "2018-11-04" << QDate(2018, 11, 4) << QTime(1, 0);
    QTest::newRow("inside the skipped hour")
        << "2018-11-04 00:30:15" << QDate(2018, 11, 4) << QTime(1, 30, 15);
    QTest::newRow("after the jump") << "2018-11-04 12:00:00" << QDate(2018, 11, 4) << QTime(12, 0);
    QTest::newRow("the hour that came twice") << "2018-02-17 23:30:00" << QDate(2018, 2, 17) << QTime(23, 30);
    QTest::newRow("a plain day") << "2026-12-15 10:30:00" << QDate(2026, 12, 15) << QTime(10, 30);
    QTest::newRow("no such day") << "2018-02-30 00:00:00" << QDate() << QTime();
    // Hour 24 is refused, not carried over to the next day's midnight.
    QTest::newRow("no such hour") << "2018-02-10 24:00:00" << QDate() << QTime();
    QTest::newRow("short month") << "2018-11-4" << QDate() << QTime();
    QTest::newRow("other separators") << "2018/11/04 00:00:00" << QDate() << QTime();
}

void TestFormat::isoDateTimeOnDaylightSavingDays() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    FusoSaoPaulo fuso;
    QVERIFY(FusoSaoPaulo::emVigor());
    const QDateTime dt = parseIsoDateTime(text);
    // A row with an invalid date expects the text to be refused as a whole.
    QCOMPARE(dt.isValid(), date.isValid());
    if (date.isValid()) {
        QCOMPARE(dt.date(), date);
        QCOMPARE(dt.time(), time);
    }
    // A text value read as a date-time takes the same path.
    if (text.size() == 19)
        QCOMPARE(Variant(text).toDateTime(), dt);
}

void TestFormat::variantConversions() {
    QVERIFY(Variant().isNull());
    QCOMPARE(Variant().toString(), QString());
    QCOMPARE(Variant(7.0).toString(), QStringLiteral("7"));
    QCOMPARE(Variant(QStringLiteral("12")).toInt(), 12);
    QCOMPARE(Variant(QStringLiteral("1,5")).toDouble(), 1.5);
    // Text that is no number converts to 0.
    QCOMPARE(Variant(QStringLiteral("x")).toInt(), 0);
    // A date-time at midnight prints as the date alone, like the c specifier.
    QCOMPARE(Variant(QDateTime(QDate(2026, 1, 2), QTime(0, 0))).toString(), QStringLiteral("02/01/2026"));
    QCOMPARE(Variant(QStringLiteral("2026-01-02 10:30:00")).toDateTime(),
             QDateTime(QDate(2026, 1, 2), QTime(10, 30)));
}

// The tests need no window, so the main function creates no GUI application. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
