/*
 * Turns numbers and dates into text and back, following masks and one process-wide set of format
 * settings. For a number, maskOf splits the mask into sections and caches it, decimalDigits makes
 * the rounded decimal digits, and render lays them into the chosen section. roundDecimal uses the
 * same digits, so a rounded value and a printed one agree. Date masks are not cached:
 * formatDateTime reads them in one pass. The parsers strToFloat, strToInt and strToDate answer
 * nullopt for text they cannot read whole.
 */
#include <corvanta/core/format.h>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace corvanta::core {

// The settings are built on the first call and shared by reference, so a change such as the one to
// shortDateFormat made at library load holds for each later call that takes the default argument.
FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

namespace {

// Decimal digits of |value| rounded half up to `decimals` places, taken from its 15 significant
// digits, so that amounts such as 2.675 round the way a clerk expects and not by binary accident.
// Every amount a page prints comes through here, so the digits stay bytes on the stack.
struct Digits {
    QVarLengthArray<char, 64> all; // the integer digits, then exactly `decimals` fraction digits
    qsizetype intBegin = 0;        // first integer digit, no leading zeros
    qsizetype point = 0;           // where the fraction starts
    int decimals = 0;

    qsizetype intSize() const { return point - intBegin; } // 0 stands for "0"
    const char* fraction() const { return all.data() + point; }
    bool isZero() const {
        for (qsizetype i = intBegin; i < all.size(); ++i)
            if (all[i] != '0')
                return false;
        return true;
    }
};

constexpr std::array<std::uint64_t, 20> kPow10 = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// The 15 significant digits of a value and its decimal exponent, as printf's "%.14e" gives them (to
// nearest, ties to even, on the exact binary value), worked out in integers: exact, and a few times
// faster than printing. False outside the amounts a page prints, which go through the printer instead.
bool significantDigits(double value, char* digits, int& exp) {
    // The negated form also turns away NaN, for which both comparisons are false. Within these
    // bounds the value is a normal double, so the implicit leading bit added to m below is right.
    if (!(value >= 1e-4 && value < 1e15))
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int(bits >> 52);
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = 1075 - biased; // value = m / 2^shift
    if (shift < 1 || shift > 100)
        return false;
    __extension__ typedef unsigned __int128 U128;
    // floor(log10(value)) within one, from the binary exponent: 78913 / 2^18 is just under log10(2).
    int e = ((biased - 1023) * 78913) >> 18;
    // The estimate may be one off, so it is corrected by looking at q, which must have exactly 15
    // digits. For 12.0 the binary exponent 3 gives e = 0 and q = 1200000000000000, which has 16
    // digits; e becomes 1, k becomes 13 and q is 120000000000000.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int k = 14 - e;
        if (k < 0 || k > 19)
            return false;
        // m is below 2^53 and the power below 2^64, so the product stays below 2^117 and cannot
        // overflow 128 bits.
        const U128 n = U128(m) * kPow10[k];
        U128 q = n >> shift;
        if (q < kPow10[14]) {
            --e;
            continue;
        }
        if (q >= kPow10[15]) {
            ++e;
            continue;
        }
        const U128 rem = n - (q << shift);
        const U128 half = U128(1) << (shift - 1);
        if (rem > half || (rem == half && (q & 1)))
            ++q;
        // Rounding 999999999999999 up leaves 16 digits, so the mantissa goes back to 1 followed by
        // zeros and the exponent takes the carry.
        if (q == kPow10[15]) {
            q = kPow10[14];
            ++e;
        }
        std::uint64_t v = std::uint64_t(q);
        for (int i = 13; i >= 1; i -= 2) {
            const unsigned pair = unsigned(v % 100);
            v /= 100;
            digits[i] = char('0' + pair / 10);
            digits[i + 1] = char('0' + pair % 10);
        }
        digits[0] = char('0' + v);
        exp = e;
        return true;
    }
    return false;
}

// Fills d with the digits of |value|; the sign is left to the caller. For 2.675 and 2 decimals the
// digits are 267500000000000 with exp 0, so one digit is integer, the digit at index 3 is 5, and
// 267 becomes 268, read as 2 and 68.
void decimalDigits(double value, int decimals, Digits& d) {
    value = std::fabs(value);
    d.all.clear();
    d.decimals = decimals;
    // An infinity or NaN has no digits to take, so it is passed on as zero with the wanted number
    // of decimals.
    if (!std::isfinite(value)) {
        d.all.insert(d.all.end(), decimals, '0');
        d.intBegin = d.point = 0;
        return;
    }
    QVarLengthArray<char, 64>& all = d.all;
    char digits[15];
    int exp = 0;
    if (value == 0) {
        std::fill(std::begin(digits), std::end(digits), '0');
    } else if (!significantDigits(value, digits, exp)) {
        // "d.dddddddddddddde[+-]XX", without printf's locale and format parsing.
        char buf[64];
        *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = '\0';
        const char* p = buf;
        int n = 0;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9' && n < 15)
                digits[n++] = *p;
        exp = *p == 'e' ? std::atoi(p + 1) : 0;
    }
    all.append(digits, 15);
    // Value = 0.mant * 10^(exp+1); the decimal point sits after pointPos digits of mant.
    qsizetype pointPos = exp + 1;
    // A value below 0.1 needs zeros between the point and its first digit: 0.05 has exp -2 and
    // pointPos -1, so one zero goes in front and the point moves to the start.
    if (pointPos < 0) {
        all.insert(all.begin(), -pointPos, '0');
        pointPos = 0;
    }
    // Beyond 15 integer digits the rest are written as zeros: 1e20 has pointPos 21, so six are
    // added.
    if (pointPos > all.size())
        all.insert(all.end(), pointPos - all.size(), '0');
    const qsizetype fraction = all.size() - pointPos;
    if (fraction < decimals)
        all.insert(all.end(), decimals - fraction, '0');
    // Only the first dropped digit decides. It is read only when there is a dropped digit, which
    // keeps the index inside all.
    const bool roundUp = fraction > decimals && all[pointPos + decimals] >= '5';
    all.resize(pointPos + decimals);
    if (roundUp) {
        qsizetype i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                ++all[i];
                break;
            }
        }
        // The carry ran past the first digit: 9.99 at 1 decimal goes from 99 to 00, then to 100
        // with the point after two digits. The same step turns 0.5 at 0 decimals, where no digit
        // is left, into 1.
        if (i < 0) {
            all.insert(all.begin(), '1');
            ++pointPos;
        }
    }
    qsizetype start = 0;
    while (start < pointPos && all[start] == '0')
        ++start;
    d.intBegin = start;
    d.point = pointPos;
}

// What render must know of a section before it writes, since padding and grouping depend on the
// whole of it. For #,##0.00 it holds grouping, minInt 1, decimals 2 and minDecimals 2; for 0.## it
// holds minInt 1, decimals 2 and minDecimals 0.
struct SectionInfo {
    bool hasPlaceholder = false;
    bool grouping = false;
    int minInt = 0;      // placeholders from the first '0' to the decimal point
    int decimals = 0;    // placeholders after the point
    int minDecimals = 0; // up to the last '0' after the point
};

SectionInfo analyse(QStringView s) {
    SectionInfo info;
    QChar quote;
    bool afterPoint = false;
    bool seenZero = false;
    int intPlaceholdersFromZero = 0;
    int decPos = 0;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            info.hasPlaceholder = true;
            if (afterPoint) {
                ++decPos;
                info.decimals = decPos;
                if (c == QLatin1Char('0'))
                    info.minDecimals = decPos;
            } else {
                if (c == QLatin1Char('0'))
                    seenZero = true;
                if (seenZero)
                    ++intPlaceholdersFromZero;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            info.grouping = true;
        }
    }
    info.minInt = intPlaceholdersFromZero;
    return info;
}

// A mask split into its sections and read once: the pages format thousands of amounts with a
// handful of masks.
struct Mask {
    QString text;
    QString positive;
    QString negative;
    QString zero;
    SectionInfo positiveInfo;
    SectionInfo negativeInfo;
    SectionInfo zeroInfo;
};

Mask readMask(const QString& mask) {
    Mask m;
    // A copy of its own: a mask written as a literal in a library lives only while the library is loaded.
    m.text = QString(mask.constData(), mask.size());
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        // Quotes stay in the section text, as analyse and render both read them again; a semicolon
        // between quotes is literal and does not split.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    m.positive = sections.value(0);
    m.negative = sections.value(1);
    m.zero = sections.value(2);
    m.positiveInfo = analyse(m.positive);
    m.negativeInfo = analyse(m.negative);
    m.zeroInfo = analyse(m.zero);
    return m;
}

// The reference points into the thread's cache and holds only until that slot is reused, so use it
// before asking for more masks. When the 17th distinct mask arrives, it overwrites the first.
const Mask& maskOf(const QString& mask) {
    // Per thread, so that no lock is taken; a few entries, replaced in turn.
    constexpr int kEntries = 16;
    thread_local std::array<Mask, kEntries> cache;
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i)
        if (cache[size_t(i)].text == mask)
            return cache[size_t(i)];
    Mask& slot = cache[size_t(next)];
    slot = readMask(mask);
    next = (next + 1) % kEntries;
    used = std::min(used + 1, kEntries);
    return slot;
}

using Out = QVarLengthArray<char16_t, 96>;

void render(Out& out, QStringView section, const SectionInfo& info, const Digits& d,
            const FormatSettings& fs) {
    // The integer digits, zero-padded to the mask's minimum and grouped.
    QVarLengthArray<char, 64> intDigits;
    const qsizetype significant = d.intSize();
    // With no 0 before the point, a value below 1 prints no integer digit: under the default
    // settings #.## gives ,5 for 0.5, while 0.## gives 0,5. Otherwise at least one digit is
    // written, and 000 pads 7 to 007.
    const qsizetype written = significant == 0 && info.minInt == 0 ? 0 : std::max<qsizetype>(significant, 1);
    if (written < info.minInt)
        intDigits.insert(intDigits.end(), info.minInt - written, '0');
    if (significant > 0)
        intDigits.append(d.all.data() + d.intBegin, significant);
    else if (written > 0)
        intDigits.append('0');
    Out intText;
    const qsizetype n = intDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        intText.append(char16_t(intDigits[i]));
        // left counts the digits still to come, so 1234567 gets a separator with 6 and with 3
        // left, giving 1.234.567.
        const qsizetype left = n - 1 - i;
        if (info.grouping && left > 0 && left % 3 == 0)
            intText.append(fs.thousandSeparator.unicode());
    }
    qsizetype fracSize = d.decimals;
    // Trailing zeros go only down to the last 0 of the mask: 1.5 prints as 1,5 under 0.## and as
    // 1,50 under 0.00.
    while (fracSize > info.minDecimals && d.fraction()[fracSize - 1] == '0')
        --fracSize;

    QChar quote;
    bool afterPoint = false;
    bool intEmitted = false;
    qsizetype fracIndex = 0;
    auto emitInt = [&] {
        // The whole integer part goes out at the first placeholder, or at the point when none
        // comes before it, and later placeholders add nothing, so a number longer than the mask
        // keeps its digits.
        if (!intEmitted) {
            out.append(intText.constData(), intText.size());
            intEmitted = true;
        }
    };
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out.append(c.unicode());
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (!afterPoint) {
            if (placeholder) {
                emitInt();
            } else if (c == QLatin1Char('.')) {
                emitInt();
                afterPoint = true;
                if (fracSize > 0)
                    out.append(fs.decimalSeparator.unicode());
            } else if (c != QLatin1Char(',')) {
                out.append(c.unicode());
            }
        } else {
            if (placeholder) {
                if (fracIndex < fracSize)
                    out.append(char16_t(d.fraction()[fracIndex]));
                ++fracIndex;
            } else if (c != QLatin1Char(',')) {
                out.append(c.unicode());
            }
        }
    }
}

} // namespace

QString formatFloat(const QString& mask, double value, const FormatSettings& fs) {
    if (mask.isEmpty())
        return floatToStr(value, fs);
    const Mask& m = maskOf(mask);
    const bool isNegative = value < 0;
    const QString* section = &m.positive;
    const SectionInfo* info = &m.positiveInfo;
    bool addMinus = false;
    // A negative section brings its own sign, as in 0.00;(0.00), so no minus is added; without one
    // the positive section is used with a minus in front.
    if (isNegative && !m.negative.isEmpty()) {
        section = &m.negative;
        info = &m.negativeInfo;
    } else if (isNegative) {
        addMinus = true;
    }
    Digits d;
    decimalDigits(value, info->decimals, d);
    const bool roundsToZero = d.isZero();
    // The test is on the rounded digits, so 0.001 under a two-decimal mask uses the zero section
    // when there is one. The digits are made again because that section may have another number of
    // decimals.
    if (roundsToZero && !m.zero.isEmpty()) {
        section = &m.zero;
        info = &m.zeroInfo;
        decimalDigits(0.0, info->decimals, d);
        addMinus = false;
    }
    Out out;
    // -0.001 under 0.00 prints 0,00 with no minus, and a section of literal text alone gets none
    // either.
    if (info->hasPlaceholder && addMinus && !roundsToZero)
        out.append(u'-');
    render(out, *section, *info, d, fs);
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

double roundDecimal(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    // Tens and hundreds are rounded by scaling: 1250 to -2 places is 12.5, which rounds to 13 and
    // returns as 1300.
    if (decimals < 0) {
        const double scale = std::pow(10.0, -decimals);
        return roundDecimal(decimal15(value) / scale, 0) * scale;
    }
    Digits d;
    decimalDigits(value, decimals, d);
    // The rounded digits are written as plain text with a point and parsed back, so the result is
    // the double nearest to that decimal: 2.675 gives the text 2.68. from_chars does not look at
    // the locale.
    QByteArray text = d.intSize() > 0 ? QByteArray(d.all.data() + d.intBegin, d.intSize()) : QByteArray("0");
    if (decimals > 0)
        text.append('.').append(d.fraction(), decimals);
    double r = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), r);
    return value < 0 ? -r : r;
}

double decimal15(double value) {
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtod(buf, nullptr);
}

QString floatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which would print as -0.
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1.5e+20" -> "1,5E+20"
        QString mant = s.left(e);
        // The exponent loses its leading zeros but keeps its sign, so 1e-05 becomes 1E-5.
        QString exp = s.mid(e + 1);
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + sign + exp;
    }
    s.replace(QLatin1Char('.'), fs.decimalSeparator);
    return s;
}

std::optional<double> strToFloat(const QString& text, const FormatSettings& fs) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString c;
    c.reserve(t.size());
    int i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        c += t[i++];
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch.isDigit() && ch.unicode() < 128) {
            c += ch;
            digits = true;
        } else if (ch == fs.decimalSeparator && !point) {
            c += QLatin1Char('.');
            point = true;
        } else if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && digits) {
            c += QLatin1Char('e');
            ++i;
            if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
                c += t[i++];
            bool expDigits = false;
            for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
                c += t[i];
                expDigits = true;
            }
            // The exponent needs a digit and must end the text, so 1e and 1e5x are refused.
            if (!expDigits || i != t.size())
                return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint64> strToInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        // isDigit alone accepts digits of other scripts, hence the ASCII test. A lone sign passes
        // this loop and is turned away by toLongLong, as is a number too large for 64 bits.
        if (!sign && !(c.isDigit() && c.unicode() < 128))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Monday comes first because QDate::dayOfWeek counts from 1 for Monday, and the day tables are
// read at that number less one.
const char* const kShortDays[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char* const kLongDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                 "sexta-feira",   "sábado",      "domingo"};

int runLength(const QString& f, int i) {
    const QChar c = f[i].toLower();
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

// Dates are printed by the thousand on a page run: the digits go straight into the text.
void appendPadded(QString& out, int v, int width) {
    if (v < 0) {
        out += QString::number(v).rightJustified(width, QLatin1Char('0'));
        return;
    }
    char buf[16];
    const int n = int(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
    for (int k = n; k < width; ++k)
        out += QLatin1Char('0');
    out += QLatin1StringView(buf, n);
}

// Short date, then the long time unless it is midnight; nothing for a day or time that is no value.
QString dateTimeText(QDate date, QTime time, const FormatSettings& fs) {
    if (!date.isValid() || !time.isValid())
        return QString();
    // formatDateTime comes back here for a lone c and expands ddddd with the short date format, so
    // that format must hold neither, or the calls would not end.
    QString s = formatDateTime(fs.shortDateFormat, date, time, fs);
    if (time != QTime(0, 0))
        s += QLatin1Char(' ') + formatDateTime(fs.longTimeFormat, date, time, fs);
    return s;
}
} // namespace

QString formatDateTime(const QString& format, const QDateTime& dt, const FormatSettings& fs) {
    return formatDateTime(format, dt.date(), dt.time(), fs);
}

// Walks the mask once, each branch moving i past what it consumed. date must be valid when the
// mask asks for a day or month name, since the name tables are read at the day or month number
// less one.
QString formatDateTime(const QString& format, QDate date, QTime time, const FormatSettings& fs) {
    QString out;
    out.reserve(format.size() + 8);
    // Separators and literals leave this set, so the mm of hh:mm is minutes, while the mm of dd/mm
    // is the month.
    bool lastWasHour = false;
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += QStringView(format).mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Must come before the letter runs: otherwise the a would be copied as a literal and the m
        // read as a month or minutes.
        if (QStringView(format).mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // In the case the mask writes it: "AM/PM" gives "PM", "am/pm" gives "pm".
            out += QStringView(format).mid(time.hour() < 12 ? i : i + 3, 2);
            i += 5;
            continue;
        }
        if (QStringView(format).mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += format[time.hour() < 12 ? i : i + 2];
            i += 3;
            continue;
        }
        const int n = runLength(format, i);
        if (lc == QLatin1Char('d')) {
            if (n == 1)
                appendPadded(out, date.day(), 1);
            else if (n == 2)
                appendPadded(out, date.day(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kShortDays[date.dayOfWeek() - 1]);
            else if (n == 4)
                out += QString::fromUtf8(kLongDays[date.dayOfWeek() - 1]);
            else
                out += formatDateTime(fs.shortDateFormat, date, time, fs);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && n <= 2) {
                appendPadded(out, time.minute(), n == 1 ? 1 : 2);
            } else if (n == 1)
                appendPadded(out, date.month(), 1);
            else if (n == 2)
                appendPadded(out, date.month(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kShortMonths[date.month() - 1]);
            else
                out += QString::fromUtf8(kLongMonths[date.month() - 1]);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            appendPadded(out, n <= 2 ? date.year() % 100 : date.year(), n <= 2 ? 2 : 4);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            if (twelveHour) {
                // 0 and 12 both show as 12, and 15 shows as 3.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            appendPadded(out, h, n == 1 ? 1 : 2);
            i += n;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            appendPadded(out, time.minute(), n == 1 ? 1 : 2);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            appendPadded(out, time.second(), n == 1 ? 1 : 2);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            appendPadded(out, time.msec(), n >= 3 ? 3 : 1);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('c') && n == 1) {
            out += dateTimeText(date, time, fs);
            i += 1;
        } else if (c == QLatin1Char('/')) {
            out += fs.dateSeparator;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += fs.timeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString dateTimeToStr(const QDateTime& dt, const FormatSettings& fs) {
    return dt.isValid() ? dateTimeText(dt.date(), dt.time(), fs) : QString();
}

std::optional<QDate> strToDate(const QString& text, const FormatSettings& fs) {
    // The order of day, month and year follows the short date format.
    QString order;
    // Keeps the first appearance of each letter: dd/mm/yyyy gives dmy, and yyyy-mm-dd gives ymd.
    for (QChar c : fs.shortDateFormat.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    const QStringList parts = text.trimmed().split(fs.dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().isEmpty())
            return std::nullopt;
        const QChar which = order[i];
        if (which == QLatin1Char('d'))
            d = v;
        else if (which == QLatin1Char('m'))
            m = v;
        else {
            y = v;
            // The century is chosen by the length typed, not by the value alone: 49 is 2049 and 50
            // is 1950, while 0049 stays year 49.
            if (parts[i].trimmed().size() <= 2)
                y += y < 50 ? 2000 : 1900;
        }
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace corvanta::core
