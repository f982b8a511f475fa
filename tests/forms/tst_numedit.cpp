/*
 * Drives TNumEdit mainly through key, mouse and focus events and checks its text, caret,
 * selection, value and beeps. init() builds a fresh window for each test row with the edit and a
 * plain QLineEdit, which holds the focus at first. A test then sets text or properties and moves
 * the focus in, where the control normalises and selects its text, or out, where it checks the
 * range. initTestCase() sets comma and point as separators for the whole process, and the expected
 * strings rest on that.
 */
#include "forms/NumEdit.h"

#include <corvanta/core/format.h>
#include <corvanta/ui/beep.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using corvanta::ui::setBeepResponder;

namespace {

// Types keys into w: plain characters, and {BS} {DEL} {LEFT} {RIGHT} {HOME} {END} {ENTER}.
void typeKeys(QWidget* w, const QString& keys) {
    // A name in braces is cut out and i set to the closing brace, so that ++i steps past it: in
    // 3{ENTER} the name runs from 2 to 6 and i goes from 1 to 7.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == QLatin1Char('{')) {
            const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
            const QString name = keys.mid(i + 1, end - i - 1);
            i = end;
            static const QHash<QString, Qt::Key> named = {
                {"BS", Qt::Key_Backspace}, {"DEL", Qt::Key_Delete}, {"LEFT", Qt::Key_Left},
                {"RIGHT", Qt::Key_Right},  {"HOME", Qt::Key_Home},  {"END", Qt::Key_End},
                {"ENTER", Qt::Key_Return},
            };
            QTest::keyClick(w, named.value(name));
        } else {
            QTest::keyClick(w, keys[i].toLatin1());
        }
    }
}

} // namespace

class TstNumEdit : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int beeps = 0;

    // Enters as the Tab key would. Entry rewrites the text with the set number of places and
    // selects it, so 5 becomes 5,00 before the first key arrives.
    void focusEdit() {
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(edit->hasFocus());
    }

private slots:
    void initTestCase() {
        corvanta::core::formatSettings().decimalSeparator = QLatin1Char(',');
        corvanta::core::formatSettings().thousandSeparator = QLatin1Char('.');
        setBeepResponder([this] { ++beeps; });
    }
    void init() {
        beeps = 0;
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        edit = new TNumEdit(window);
        other = new QLineEdit(window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(300, 80);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Keeps the edit out of focus until a test moves in, so that text set before is still raw
        // and the entry event is caught.
        other->setFocus();
    }
    void cleanup() {
        delete window;
        window = nullptr;
    }
    void cleanupTestCase() { setBeepResponder({}); }

    // Value() keeps digits, a minus in front and the first decimal separator, and drops the rest:
    // 1.234,5 gives 1234.5 and 1,2,3 gives 1.23. An exponent is just a letter, so 2,5E-3 gives
    // 2.53.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("plain") << "12,34" << 12.34;
        QTest::newRow("negative") << "-12,34" << -12.34;
        QTest::newRow("thousands separators dropped") << "1.234,5" << 1234.5;
        QTest::newRow("only the first decimal separator") << "1,2,3" << 1.23;
        QTest::newRow("separator first") << ",5" << 0.5;
        QTest::newRow("trailing separator") << "7," << 7.0;
        QTest::newRow("minus elsewhere ignored") << "5-" << 5.0;
        QTest::newRow("minus then letters is zero") << "-abc" << 0.0;
        QTest::newRow("only a minus") << "-" << 0.0;
        QTest::newRow("negative zero reads as zero") << "-0,00" << 0.0;
        QTest::newRow("blanks and letters") << " 1 a2 " << 12.0;
        QTest::newRow("an exponent is not read as one") << "1e5" << 15.0;
        QTest::newRow("a signed exponent neither") << "2,5E-3" << 2.53;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(double, value);
        edit->setText(text);
        QCOMPARE(edit->Value(), value);
        // QCOMPARE takes -0.0 and 0.0 as equal, so the sign is checked apart.
        if (value == 0)
            QVERIFY(!std::signbit(edit->Value()));
    }

    // Read by its digits the text would be 123; being equal to the object name overrides that.
    void textEqualToNameReadsZero() {
        edit->setObjectName("123");
        edit->setText("123");
        QCOMPARE(edit->Value(), 0.0);
    }

    // Rows set the places, the text and the caret, type keys and give the text, caret and number
    // of beeps expected. Entry comes before the keys, so an empty start has become 0,00, fully
    // selected, and the first accepted character replaces it.
    void keys_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor"); // -1: as focus entry left it (all selected)
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");
        QTest::addColumn<int>("beepCount");

        // Filter
        QTest::newRow("point on empty control is the separator") << 2 << "" << -1 << "."
                                                                 << "," << 1 << 0;
        QTest::newRow("full decimal part refuses a digit at the end") << 2 << "" << -1 << "12,345"
                                                                      << "12,34" << 5 << 1;
        QTest::newRow("letters and blanks refused") << 2 << "" << -1 << "1a 2"
                                                    << "12" << 2 << 2;
        QTest::newRow("exponent letter refused") << 2 << "" << -1 << "1e5"
                                                 << "15" << 2 << 1;
        QTest::newRow("Enter refused") << 2 << "" << -1 << "3{ENTER}"
                                       << "3" << 1 << 1;
        QTest::newRow("no decimals refuses both separators") << 0 << "12" << 2 << ",."
                                                             << "12" << 2 << 2;
        QTest::newRow("nothing in front of the sign") << 2 << "-5" << 0 << "7"
                                                      << "-5,00" << 0 << 1;
        QTest::newRow("nothing in front of a sign standing alone") << 2 << "" << -1 << "-{HOME}7"
                                                                   << "-" << 0 << 1;
        // Sign
        QTest::newRow("minus on positive keeps the caret by the digits") << 2 << "12,34" << 1 << "-"
                                                                         << "-12,34" << 2 << 0;
        // The caret moves with the digits: from 1 to 2 when the sign goes in, back to 1 when it
        // goes out.
        QTest::newRow("minus twice gives the sign back") << 2 << "12,34" << 1 << "--"
                                                         << "12,34" << 1 << 0;
        QTest::newRow("minus on negative at the sign") << 2 << "-5" << 0 << "-"
                                                       << "5,00" << 0 << 0;
        QTest::newRow("minus with all selected starts over") << 2 << "12,34" << -1 << "-"
                                                             << "-" << 1 << 0;
        QTest::newRow("minus on zero changes nothing") << 2 << "0" << 1 << "-"
                                                       << "0,00" << 1 << 0;
        // Decimal separator
        QTest::newRow("second separator jumps after the first") << 2 << "12,34" << 0 << ","
                                                                << "12,34" << 3 << 0;
        // Entry turns 12345 into 12345,00; three backspaces take off the places and the comma, and
        // the caret goes to 1. The new comma would give 1,2345, so the last two digits are cut to
        // leave 1,23.
        QTest::newRow("separator cuts what would overflow the places")
            << 2 << "12345" << -1 << "{END}{BS}{BS}{BS}{HOME}{RIGHT},"
            << "1,23" << 2 << 0;
        QTest::newRow("separator with all selected replaces") << 2 << "9,5" << -1 << ","
                                                              << "," << 1 << 0;
        // Decimal places
        QTest::newRow("typing inside a full decimal part drops the last digit") << 2 << "12,34" << 4 << "9"
                                                                                << "12,39" << 5 << 0;
        // Plain removal of the 3 would leave 12,4; the last place goes too, which leaves the caret
        // right after the comma.
        QTest::newRow("backspace inside a full decimal part") << 2 << "12,34" << 4 << "{BS}"
                                                              << "12," << 3 << 0;
        QTest::newRow("backspace at the end of a full decimal part") << 2 << "12,34" << 5 << "{BS}"
                                                                     << "12,3" << 4 << 0;
        QTest::newRow("integer part is free") << 2 << "12,34" << 0 << "7"
                                              << "712,34" << 1 << 0;
        QTest::newRow("non-character keys pass") << 2 << "12,34" << 5 << "{HOME}{DEL}"
                                                 << "2,34" << 0 << 0;
    }
    void keys() {
        QFETCH(int, decimals);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        // setDecimals() rewrites the text, so it goes before setText(). The caret is placed last
        // because focus entry selects everything; a cursor of -1 leaves that selection for the
        // keys to replace.
        edit->setDecimals(decimals);
        edit->setText(start);
        focusEdit();
        if (cursor >= 0)
            edit->setCursorPosition(cursor);
        typeKeys(edit, keys);
        QTEST(edit->text(), "text");
        QTEST(edit->cursorPosition(), "cursorAfter");
        QTEST(beeps, "beepCount");
    }

    // Each of the twenty keys is either taken or refused with a beep, so beeps and length add up
    // to 20. The prefix check shows that no later digit slips in once the width is used up.
    void narrowControlTakesNoMoreThanFits() {
        edit->setFixedWidth(60);
        edit->setDecimals(0);
        focusEdit();
        QTest::keyClicks(edit, "12345678901234567890");
        QVERIFY(edit->text().size() < 20);
        QVERIFY(edit->text().size() > 0);
        QCOMPARE(beeps, 20 - int(edit->text().size()));
        QVERIFY(QString("12345678901234567890").startsWith(edit->text()));
    }

    void minusAloneReadsZero() {
        edit->setText("12,34");
        focusEdit();
        QTest::keyClick(edit, '-');
        QCOMPARE(edit->text(), QString("-"));
        QCOMPARE(edit->Value(), 0.0);
    }

    // The filter works on typed keys. Pasted text arrives whole, and Value() picks the 1 out of
    // it.
    void pasteIsNotFiltered() {
        focusEdit();
        QApplication::clipboard()->setText("x1y");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("x1y"));
        QCOMPARE(edit->Value(), 1.0);
        QCOMPARE(beeps, 0);
    }

    // The handler gets the character by reference before the filter: x turned into 7 is accepted,
    // and 5 turned into a null character is dropped silently. Filtering first would have refused x
    // with a beep.
    void keyPressEventSeesKeyFirst() {
        connect(edit, &TNumEdit::OnKeyPress, this, [](QChar& key) {
            if (key == QLatin1Char('x'))
                key = QLatin1Char('7');
            else if (key == QLatin1Char('5'))
                key = QChar();
        });
        focusEdit();
        typeKeys(edit, "x5x");
        QCOMPARE(edit->text(), QString("77"));
        QCOMPARE(beeps, 0);
    }

    // Entry reads the text as Value() does and writes it back with the set places: 1.234,56 at one
    // place loses its point and rounds to 1234,6.
    void focusEntryNormalises_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("adds places") << 2 << "12"
                                     << "12,00";
        QTest::newRow("rounds longer fraction") << 2 << "1,236"
                                                << "1,24";
        QTest::newRow("drops separators") << 1 << "1.234,56"
                                          << "1234,6";
        QTest::newRow("empty is zero") << 3 << ""
                                       << "0,000";
        QTest::newRow("no places") << 0 << "-7,6"
                                   << "-8";
    }
    void focusEntryNormalises() {
        QFETCH(int, decimals);
        QFETCH(QString, start);
        edit->setDecimals(decimals);
        edit->setText(start);
        QSignalSpy entered(edit, &TNumEdit::OnEnter);
        focusEdit();
        QTEST(edit->text(), "text");
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(entered.size(), 1);
    }

    // The number is read back from the text: 1234.567 is written with two places as 1234,57, so
    // going to three places gives 1234,570 and does not recover the 7.
    void valueAndDecimalsWrite() {
        edit->setValue(1234.567);
        QCOMPARE(edit->text(), QString("1234,57"));
        edit->setDecimals(3);
        QCOMPARE(edit->text(), QString("1234,570"));
        edit->setDecimals(0);
        QCOMPARE(edit->text(), QString("1235"));
        focusEdit();
        edit->setCursorPosition(1);
        // -2.5 rounds away from zero to -3. The caret was moved to 1 to clear the selection, which
        // writing a value to the focused control brings back.
        edit->setValue(-2.5);
        QCOMPARE(edit->text(), QString("-3"));
        QCOMPARE(edit->selectedText(), QString("-3"));
    }

    // Both bounds at 0 mean no range. One bound other than 0 switches the check on, so -5 to 0
    // refuses 0.5, and 1 to 0 refuses both 0 and 1.
    void range_data() {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("no range") << 0.0 << 0.0 << -5.0 << true;
        QTest::newRow("lower bound") << 1.0 << 10.0 << 1.0 << true;
        QTest::newRow("upper bound") << 1.0 << 10.0 << 10.0 << true;
        QTest::newRow("just above") << 1.0 << 10.0 << 10.01 << false;
        QTest::newRow("below") << 1.0 << 10.0 << 0.0 << false;
        QTest::newRow("zero upper bound applies") << -5.0 << 0.0 << 0.5 << false;
        QTest::newRow("zero upper bound met") << -5.0 << 0.0 << -5.0 << true;
        QTest::newRow("min 1 max 0 fails at 1") << 1.0 << 0.0 << 1.0 << false;
        QTest::newRow("min 1 max 0 fails at 0") << 1.0 << 0.0 << 0.0 << false;
    }
    void range() {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, value);
        QFETCH(bool, inRange);
        edit->setMinValue(minValue);
        edit->setMaxValue(maxValue);
        QSignalSpy exited(edit, &TNumEdit::OnExit);
        focusEdit();
        edit->setValue(value);
        // Writing the value selected all of it; moving the caret clears that, so the selection
        // checked at the end comes from the refused exit.
        edit->setCursorPosition(0);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->hasFocus(), !inRange);
        QCOMPARE(exited.size(), inRange ? 1 : 0);
        QCOMPARE(beeps, inRange ? 0 : 1);
        if (!inRange)
            QCOMPARE(edit->selectedText(), edit->text());
    }

    // A receiver on OnOutOfRange, here the spy, takes the place of the beep, and the focus still
    // comes back. After the value is corrected to 3 the exit goes through and the count stays at
    // 1.
    void outOfRangeEventInsteadOfBeep() {
        edit->setMinValue(1);
        edit->setMaxValue(5);
        QSignalSpy outOfRange(edit, &TNumEdit::OnOutOfRange);
        focusEdit();
        edit->setValue(9);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(outOfRange.size(), 1);
        QCOMPARE(outOfRange[0][0].value<QObject*>(), edit);
        QCOMPARE(beeps, 0);
        QVERIFY(edit->hasFocus());
        edit->setValue(3);
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(other->hasFocus());
        QCOMPARE(outOfRange.size(), 1);
    }

    void mouseSelection() {
        edit->setValue(1234.5);
        const QPoint inside(edit->width() / 2, edit->height() / 2);
        // The click that brings the focus selects everything, where a plain line edit would just
        // place the caret. The second click finds the focus already there and clears the
        // selection.
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), QString("1234,50"));
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        QVERIFY(!edit->hasSelectedText());
    }

    // 1e20 is beyond a 64-bit integer, and a general number format would write either value with
    // an exponent, which Value() would misread.
    void largeValuesStayInFixedNotation_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1e20") << 1e20 << "100000000000000000000,00";
        QTest::newRow("-1e18") << -1e18 << "-1000000000000000000,00";
    }
    void largeValuesStayInFixedNotation() {
        QFETCH(double, value);
        edit->setDecimals(2);
        edit->setValue(value);
        QTEST(edit->text(), "text");
        QCOMPARE(edit->Value(), value);
    }

    // Grouping works on the rounded number: 999.5 without places becomes 1000 and then 1.000. With
    // separators off the digits stay together.
    void paintedText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QString>("painted");
        QTest::newRow("with separators") << 1234567.891 << 2 << true << "1.234.567,89";
        QTest::newRow("without separators") << 1234567.891 << 2 << false << "1234567,89";
        QTest::newRow("negative") << -1234.5 << 1 << true << "-1.234,5";
        QTest::newRow("no places") << 999.5 << 0 << true << "1.000";
    }
    void paintedText() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, separators);
        edit->setDecimals(decimals);
        edit->setShowSeparator(separators);
        edit->setValue(value);
        QTEST(edit->paintedText(), "painted");
    }

    void paintsFormattedNumberUnfocused_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled is grey") << false;
    }
    void paintsFormattedNumberUnfocused() {
        QFETCH(bool, enabled);
        QPalette pal = edit->palette();
        // Text is pure black when enabled and one exact grey when disabled, so counting those two
        // colours tells which palette group was painted with.
        pal.setColor(QPalette::Active, QPalette::Text, Qt::black);
        pal.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        pal.setColor(QPalette::Active, QPalette::Base, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
        edit->setPalette(pal);
        edit->setValue(8888.88);
        edit->setEnabled(enabled);
        // Taken while other has the focus. Smoothed edges give in-between shades, so the test asks
        // for more than 10 exact pixels instead of a set number.
        const QImage image = edit->grab().toImage();
        int black = 0, grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                black += c == Qt::black;
                grey += c == QColor(128, 128, 128);
            }
        if (enabled)
            QVERIFY(black > 10);
        else
            QVERIFY(grey > 10 && black == 0);
    }

    void alignment() {
        QCOMPARE(edit->Alignment(), TNumEdit::taRightJustify);
        QVERIFY(edit->QLineEdit::alignment() & Qt::AlignRight);
        edit->setAlignment(TNumEdit::taCenter);
        QVERIFY(edit->QLineEdit::alignment() & Qt::AlignHCenter);
        focusEdit();
        // Clears the selection made on entry, to show that changing the alignment of a focused
        // control selects the text again.
        edit->setCursorPosition(0);
        edit->setAlignment(TNumEdit::taLeftJustify);
        QVERIFY(edit->QLineEdit::alignment() & Qt::AlignLeft);
        QCOMPARE(edit->selectedText(), edit->text());
    }
};

QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"
