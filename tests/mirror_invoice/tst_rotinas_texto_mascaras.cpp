/*
 * Checks how fmt turns a number and a mask into text, then how CompletaEsquerda and AlinhaDireita
 * bring that text to a column's width. initTestCase writes the separators into the shared format
 * settings, and the expected texts of the later tests rest on them. The mask table is compared row
 * by row, while the alignment table holds results already computed when its rows are built. The
 * last test swaps the separators for a moment and must put them back.
 */
#include "mirror_invoice/rotinas_texto.h"

#include <corvanta/core/format.h>

#include <QTest>

using namespace corvanta::patch;

// The number masks of the mirror-invoice layouts, in the plants' format (decimal ",", thousands ".").
class TestRotinasTextoMascaras : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void masks_data();
    void masks();
    void alignedAsTheLayoutsDo_data();
    void alignedAsTheLayoutsDo();
    void followsTheSettings();
};

// QtTest runs this before any data function, which matters because alignedAsTheLayoutsDo_data
// already calls fmt. The reference is needed: a copy of the settings would leave fmt with the old
// separators.
void TestRotinasTextoMascaras::initTestCase() {
    auto& fs = corvanta::core::formatSettings();
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
}

void TestRotinasTextoMascaras::masks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // invoice number
    QTest::newRow("000000 pads") << "000000" << 4521.0 << "004521";
    // Placeholders set a minimum, not a limit: seven digits pass whole through six zeros.
    QTest::newRow("000000 longer number whole") << "000000" << 1234567.0 << "1234567";
    QTest::newRow("000000 zero") << "000000" << 0.0 << "000000";
    // sheet counters and small integers
    QTest::newRow("00") << "00" << 3.0 << "03";
    QTest::newRow("00 two digits") << "00" << 12.0 << "12";
    QTest::newRow("#0 zero") << "#0" << 0.0 << "0";
    QTest::newRow("#0 rounds") << "#0" << 7.5 << "8";
    QTest::newRow("##### number") << "#####" << 480.0 << "480";
    // Without a "0" in the mask, zero has no digit to show; "#0" above gives "0".
    QTest::newRow("##### zero is empty") << "#####" << 0.0 << "";
    // product code
    QTest::newRow("####### code") << "#######" << 10234.0 << "10234";
    QTest::newRow("####### code rounds") << "#######" << 10234.4 << "10234";
    // quantities
    QTest::newRow("00#.### whole") << "00#.###" << 12.0 << "012";
    // The leftmost "0" forces every integer place after it, so 2 becomes "002", while the unused
    // "#" decimals drop out.
    QTest::newRow("00#.### fraction") << "00#.###" << 2.5 << "002,5";
    QTest::newRow("00#.### three decimals") << "00#.###" << 1234.5678 << "1234,568";
    QTest::newRow("00#.### zero") << "00#.###" << 0.0 << "000";
    // decimals without a leading zero
    QTest::newRow("#####.00") << "#####.00" << 1520.5 << "1520,50";
    QTest::newRow("#####.00 below one") << "#####.00" << 0.75 << ",75";
    QTest::newRow("###.00") << "###.00" << 12.0 << "12,00";
    QTest::newRow("###.00 zero") << "###.00" << 0.0 << ",00";
    // rates
    QTest::newRow("##0.00 rate") << "##0.00" << 18.0 << "18,00";
    QTest::newRow("##0.00 zero") << "##0.00" << 0.0 << "0,00";
    // 0.125 is exact in binary, so this is a true tie; rounding half to even would give "0,12".
    QTest::newRow("##0.00 rounds half up") << "##0.00" << 0.125 << "0,13";
    QTest::newRow("##0.00 over the placeholders") << "##0.00" << 12345.6 << "12345,60";
    QTest::newRow("#0.0") << "#0.0" << 7.25 << "7,3";
    QTest::newRow("#0.0 zero") << "#0.0" << 0.0 << "0,0";
    // weights
    QTest::newRow("###0.000 no grouping") << "###0.000" << 12345.678 << "12345,678";
    QTest::newRow("###0.000 zero") << "###0.000" << 0.0 << "0,000";
    QTest::newRow("##,###.000 grouped") << "##,###.000" << 24500.5 << "24.500,500";
    QTest::newRow("##,###.000 below one") << "##,###.000" << 0.5 << ",500";
    // Commas only switch grouping on: the digits split by threes from the decimal separator,
    // though this mask ends its integer part with four placeholders.
    QTest::newRow("#,###,###0.000 grouped") << "#,###,###0.000" << 1234567.891 << "1.234.567,891";
    QTest::newRow("#,###,###0.000 small") << "#,###,###0.000" << 850.0 << "850,000";
    // amounts
    QTest::newRow("##,##0.00") << "##,##0.00" << 1000.0 << "1.000,00";
    QTest::newRow("##,##0.00 small") << "##,##0.00" << 120.0 << "120,00";
    QTest::newRow("#,###,##0.00 of 1234.5") << "#,###,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("#,###,##0.00 zero") << "#,###,##0.00" << 0.0 << "0,00";
    // Rounding comes before grouping: 999.996 becomes 1000.00, which then needs a thousands
    // separator.
    QTest::newRow("#,###,##0.00 carry") << "#,###,##0.00" << 999.996 << "1.000,00";
    QTest::newRow("#,###,##0.00 negative") << "#,###,##0.00" << -1234.5 << "-1.234,50";
    QTest::newRow("##,###,##0.00") << "##,###,##0.00" << 12345678.9 << "12.345.678,90";
    QTest::newRow("###,###,##0.00 billions") << "###,###,##0.00" << 1234567890.12 << "1.234.567.890,12";
    QTest::newRow("###,###,##0.00 past the mask") << "###,###,##0.00" << 98765432101.5 << "98.765.432.101,50";
    QTest::newRow("###,###,##0.00 cents") << "###,###,##0.00" << 0.05 << "0,05";
}

void TestRotinasTextoMascaras::masks() {
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(fmt(mask, value), expected);
}

void TestRotinasTextoMascaras::alignedAsTheLayoutsDo_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    // "345" has three characters, so four blanks go in front to make seven.
    QTest::newRow("product code in 7") << CompletaEsquerda(fmt("#######", 345), 7) << "    345";
    QTest::newRow("net weight in 12")
        << CompletaEsquerda(fmt("#,###,###0.000", 1520.25), 12) << "   1.520,250";
    QTest::newRow("quantity in 7") << CompletaEsquerda(fmt("00#.###", 4), 7) << "    004";
    QTest::newRow("item total in 10") << CompletaEsquerda(fmt("###,###,##0.00", 15234.9), 10) << " 15.234,90";
    // Twelve characters in a width of ten come back whole; an amount is never cut here.
    QTest::newRow("item total wider than 10")
        << CompletaEsquerda(fmt("###,###,##0.00", 1234567.8), 10) << "1.234.567,80";
    QTest::newRow("freight in 12") << AlinhaDireita(fmt("#,###,##0.00", 1000), 12) << "    1.000,00";
    // 12% of 1000 is 120, and 12% of that is 14.4: five characters after seven blanks.
    QTest::newRow("retained ICMS in 12")
        << AlinhaDireita(fmt("#,###,##0.00", 12.0 * (12.0 * 1000 / 100) / 100), 12) << "       14,40";
    QTest::newRow("IPI in 8") << AlinhaDireita(fmt("##0.00", 3.5), 8) << "    3,50";
    QTest::newRow("freight base in 9") << AlinhaDireita(fmt("##,##0.00", 25000), 9) << "25.000,00";
}

void TestRotinasTextoMascaras::alignedAsTheLayoutsDo() {
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestRotinasTextoMascaras::followsTheSettings() {
    auto& fs = corvanta::core::formatSettings();
    // A copy, not a reference, so the assignments below leave it untouched.
    const auto saved = fs;
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    const QString us = fmt("#,###,##0.00", 1234.5);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the swapped separators in force.
    fs = saved;
    QCOMPARE(us, QStringLiteral("1,234.50"));
    // The second call shows that fmt reads the settings each time it is called.
    QCOMPARE(fmt("#,###,##0.00", 1234.5), QStringLiteral("1.234,50"));
}

QTEST_GUILESS_MAIN(TestRotinasTextoMascaras)
#include "tst_rotinas_texto_mascaras.moc"
