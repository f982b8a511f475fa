/*
 * Checks the text routines that repeat, trim, pad and fold characters for the printed layouts. The
 * routines are mostly tested from tables of input and exact result, with the odd widths and empty
 * texts included. TiraAcentos is also run over every 16-bit character against a folding table kept
 * here, and a last test makes sure that the routines leave the caller's string alone. The tests
 * share no state, so they can run in any order.
 */
#include "mirror_invoice/rotinas_texto.h"

#include <QTest>

using namespace corvanta::patch;

namespace {

// Spells out padding as a number, so that an expected text such as blanks(5) + "12,50" can be
// checked against its width of 10.
QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The folding table of TiraAcentos as written down for the layouts: first and last code of a row and the
// character the row gives.
struct Fold {
    // Both ends belong to the row; a single character has the same code twice.
    char16_t first;
    char16_t last;
    char16_t to;
};
// A code in no row must come out unchanged, so the gaps matter as much as the rows: 0x00DC (Ü)
// lies between the rows ending at 0x00DB and starting at 0x00DD, and stays. The rows do not
// overlap. This is a copy separate from the routine, so a change to the folding has to be made
// here as well.
const Fold kTable[] = {
    {0x0022, 0x0022, ' '}, {0x0027, 0x0027, ' '}, {0x00A1, 0x00A1, 'I'}, {0x00A2, 0x00A2, 'c'},
    {0x00A3, 0x00A3, ' '}, {0x00A4, 0x00A4, ' '}, {0x00A5, 0x00A5, 'y'}, {0x00A6, 0x00A6, 'a'},
    {0x00A7, 0x00A7, 'o'}, {0x00A9, 0x00A9, ' '}, {0x00AA, 0x00AA, 'a'}, {0x00AC, 0x00AC, ' '},
    {0x00B0, 0x00B0, 'o'}, {0x00B1, 0x00B1, ' '}, {0x00B2, 0x00B2, '2'}, {0x00B3, 0x00B3, '3'},
    {0x00B5, 0x00B5, 'u'}, {0x00B6, 0x00B6, ' '}, {0x00BA, 0x00BA, 'o'}, {0x00BC, 0x00BC, ' '},
    {0x00BD, 0x00BD, ' '}, {0x00BE, 0x00BE, ' '}, {0x00BF, 0x00BF, ' '}, {0x00C0, 0x00C6, 'A'},
    {0x00C7, 0x00C7, 'C'}, {0x00C8, 0x00CB, 'E'}, {0x00CC, 0x00CF, 'I'}, {0x00D0, 0x00D0, 'D'},
    {0x00D1, 0x00D1, 'N'}, {0x00D2, 0x00D6, 'O'}, {0x00D8, 0x00D8, 'O'}, {0x00D9, 0x00DB, 'U'},
    {0x00DD, 0x00DD, 'Y'}, {0x00DE, 0x00DE, ' '}, {0x00DF, 0x00DF, 'b'}, {0x00E0, 0x00E6, 'a'},
    {0x00E7, 0x00E7, 'c'}, {0x00E8, 0x00EB, 'e'}, {0x00EC, 0x00EF, 'i'}, {0x00F1, 0x00F1, 'n'},
    {0x00F2, 0x00F6, 'o'}, {0x00F7, 0x00F7, ' '}, {0x00F8, 0x00F8, 'o'}, {0x00F9, 0x00FB, 'u'},
    {0x00FD, 0x00FD, 'y'}, {0x00FE, 0x00FE, ' '}, {0x00FF, 0x00FF, 'y'}, {0x0152, 0x0152, 'R'},
    {0x0153, 0x0153, 'S'}, {0x0160, 0x0160, 'S'}, {0x0178, 0x0178, 'Y'}, {0x017D, 0x017D, 'Z'},
    {0x017E, 0x017E, 'z'}, {0x0192, 0x0192, 'f'}, {0x201D, 0x201D, ' '}, {0x2020, 0x2020, ' '},
    {0x2021, 0x2021, ' '},
};

} // namespace

class TestRotinasTexto : public QObject {
    Q_OBJECT

private slots:
    void repeteCaractere_data();
    void repeteCaractere();
    void tiraBrancos_data();
    void tiraBrancos();
    void alinhaDireita_data();
    void alinhaDireita();
    void alinhaEsquerda_data();
    void alinhaEsquerda();
    void completaEsquerda_data();
    void completaEsquerda();
    void tiraAcentos_data();
    void tiraAcentos();
    void tiraAcentosWholeTable();
    void callersTextIsUnchanged();
};

// A count of zero or less gives an empty text, not an error.
void TestRotinasTexto::repeteCaractere_data() {
    QTest::addColumn<QChar>("caractere");
    QTest::addColumn<int>("quantidade");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three dashes") << QChar('-') << 3 << "---";
    QTest::newRow("one") << QChar('*') << 1 << "*";
    QTest::newRow("zero") << QChar('x') << 0 << "";
    QTest::newRow("negative") << QChar('x') << -3 << "";
    // The negative of this value does not fit in an int, so it would expose a routine that turns
    // the sign round before testing it.
    QTest::newRow("most negative") << QChar('x') << std::numeric_limits<int>::min() << "";
    QTest::newRow("accented kept") << QChar(0x00C7) << 2 << QStringLiteral("ÇÇ");
}

void TestRotinasTexto::repeteCaractere() {
    QFETCH(QChar, caractere);
    QFETCH(int, quantidade);
    QFETCH(QString, expected);
    QCOMPARE(RepeteCaractere(caractere, quantidade), expected);
}

// Only the plain space counts as a blank. Tabs, line ends and the non-breaking space stay, unlike
// with QString::trimmed, which would remove them too.
void TestRotinasTexto::tiraBrancos_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("direita");
    QTest::addColumn<QString>("esquerda");
    QTest::addColumn<QString>("ambos");

    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("only blanks") << "   "
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("leading") << "   X"
                             << "   X"
                             << "X"
                             << "X";
    QTest::newRow("trailing") << "AB  "
                              << "AB"
                              << "AB  "
                              << "AB";
    QTest::newRow("both, inner kept") << "  A  B  "
                                      << "  A  B"
                                      << "A  B  "
                                      << "A  B";
    QTest::newRow("tab is no blank") << "\tA\t"
                                     << "\tA\t"
                                     << "\tA\t"
                                     << "\tA\t";
    QTest::newRow("non-breaking space is no blank")
        << QStringLiteral("\u00A0A\u00A0") << QStringLiteral("\u00A0A\u00A0")
        << QStringLiteral("\u00A0A\u00A0") << QStringLiteral("\u00A0A\u00A0");
    // Trimming stops at the first character that is no blank. On the left one space goes and the
    // tab protects the space behind it; on the right one space goes and the line feed protects the
    // one before it.
    QTest::newRow("blank behind a tab stays") << " \t X \n "
                                              << " \t X \n"
                                              << "\t X \n "
                                              << "\t X \n";
}

void TestRotinasTexto::tiraBrancos() {
    QFETCH(QString, texto);
    QFETCH(QString, direita);
    QFETCH(QString, esquerda);
    QFETCH(QString, ambos);
    QCOMPARE(TiraBrancosDireita(texto), direita);
    QCOMPARE(TiraBrancosEsquerda(texto), esquerda);
    QCOMPARE(TiraBrancos(texto), ambos);
}

// The padding is worked out from the text as it comes in, and only then are the text's own blanks
// cut. The result can therefore be narrower than the width asked for: "AB" with two blanks behind
// it has length 4, gets 6 - 4 = 2 blanks and comes out 4 wide.
void TestRotinasTexto::alinhaDireita_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("expected");

    QTest::newRow("five-character amount, width 10") << "12,50" << 10 << blanks(5) + "12,50";
    QTest::newRow("width smaller: unchanged") << "12,50" << 3 << "12,50";
    QTest::newRow("exact width") << "12,50" << 5 << "12,50";
    QTest::newRow("trailing blanks counted, then cut") << "AB  " << 6 << "  AB";
    QTest::newRow("leading blanks counted, then cut") << "  AB" << 6 << "  AB";
    // No padding is due, as 8 characters exceed the width of 4, but the outer blanks are still
    // cut. The width never shortens the text itself, so 6 characters remain.
    QTest::newRow("longer text with blanks comes out trimmed") << " ABCDEF " << 4 << "ABCDEF";
    QTest::newRow("empty") << "" << 4 << blanks(4);
    // Length 3 and width 5 give 2 blanks of padding; the text itself is trimmed to nothing, so
    // only those 2 remain.
    QTest::newRow("only blanks") << "   " << 5 << "  ";
    QTest::newRow("negative width") << "AB" << -7 << "AB";
    QTest::newRow("counts characters") << QStringLiteral("ÇÃO") << 5 << QStringLiteral("  ÇÃO");
}

void TestRotinasTexto::alinhaDireita() {
    QFETCH(QString, texto);
    QFETCH(int, largura);
    QFETCH(QString, expected);
    QCOMPARE(AlinhaDireita(texto, largura), expected);
}

// The mirror image of AlinhaDireita, with the same order of counting first and cutting second. Two
// blanks and "AB" at width 6 give "AB" and 2 blanks, again 4 wide and not 6.
void TestRotinasTexto::alinhaEsquerda_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading blanks counted, then cut") << "  AB" << 6 << "AB  ";
    QTest::newRow("trailing blanks counted, then cut") << "AB  " << 6 << "AB  ";
    QTest::newRow("padded") << "CFOP" << 22 << "CFOP" + blanks(18);
    // A text longer than its width comes back whole, so the caller has to allow for the columns
    // behind it being pushed along.
    QTest::newRow("width smaller: not cut") << "ICMS SUBSTITUICAO" << 4 << "ICMS SUBSTITUICAO";
    QTest::newRow("empty") << "" << 3 << blanks(3);
    QTest::newRow("negative width") << " A " << -1 << "A";
}

void TestRotinasTexto::alinhaEsquerda() {
    QFETCH(QString, texto);
    QFETCH(int, largura);
    QFETCH(QString, expected);
    QCOMPARE(AlinhaEsquerda(texto, largura), expected);
}

// Unlike the two Alinha routines, this one pads without trimming, so a text shorter than the width
// comes out exactly that wide. In the row with kept blanks, " 1 " has length 3 and gets 5 - 3 = 2
// more in front.
void TestRotinasTexto::completaEsquerda_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three-digit code, width 7") << "123" << 7 << "    123";
    QTest::newRow("eight-digit code, width 7") << "12345678" << 7 << "12345678";
    QTest::newRow("exact width") << "1234567" << 7 << "1234567";
    QTest::newRow("blanks kept") << " 1 " << 5 << "   1 ";
    QTest::newRow("empty") << "" << 7 << blanks(7);
    QTest::newRow("zero width") << "AB" << 0 << "AB";
    QTest::newRow("negative width") << "AB" << -5 << "AB";
}

void TestRotinasTexto::completaEsquerda() {
    QFETCH(QString, texto);
    QFETCH(int, largura);
    QFETCH(QString, expected);
    QCOMPARE(CompletaEsquerda(texto, largura), expected);
}

void TestRotinasTexto::tiraAcentos_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("expected");

    QTest::newRow("AÇÃO") << QStringLiteral("AÇÃO") << "ACAO";
    QTest::newRow("Nº") << QStringLiteral("Nº") << "No";
    // The capital and the small u with diaeresis have no row in the table, although the other
    // accented forms of u from 0x00D9 to 0x00DB do.
    QTest::newRow("Ü stays") << QStringLiteral("Ü") << QStringLiteral("Ü");
    QTest::newRow("empty") << ""
                           << "";
    // Each quote is replaced by one blank, not removed; this is why two blanks stand before the X.
    QTest::newRow("quotes become blanks") << QStringLiteral("D'ÁGUA \"X\"") << "D AGUA  X ";
    QTest::newRow("address") << QStringLiteral("AV. JOÃO PESSOA, 1º ANDAR - SÃO JOSÉ")
                             << "AV. JOAO PESSOA, 1o ANDAR - SAO JOSE";
    QTest::newRow("odd folds") << QStringLiteral("ßŒœƒ") << "bRSf";
    QTest::newRow("not listed stay") << QStringLiteral("ü×ð“®«»´·¸¹") << QStringLiteral("ü×ð“®«»´·¸¹");
    // The emoji is two 16-bit units in a QString. Neither is listed, so both must pass through for
    // the character to survive.
    QTest::newRow("surrogate pair stays") << QStringLiteral("a😀b") << QStringLiteral("a😀b");
    QTest::newRow("control characters stay") << "A\r\nB\t"
                                             << "A\r\nB\t";
}

void TestRotinasTexto::tiraAcentos() {
    QFETCH(QString, texto);
    QFETCH(QString, expected);
    const QString out = TiraAcentos(texto);
    QCOMPARE(out, expected);
    // Each character gives exactly one, so folding a text never moves the columns behind it.
    QCOMPARE(out.size(), texto.size());
}

void TestRotinasTexto::tiraAcentosWholeTable() {
    // every 16-bit character: the table's replacement when listed, itself otherwise
    QString all;
    QString expected;
    // The counter is an int because a char16_t could not pass 0xFFFF and the loop would not end.
    // The string also takes in the zero character and single surrogates, which QString holds as
    // ordinary units.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        all += c;
        QChar e = c;
        for (const Fold& f : kTable) {
            if (u >= f.first && u <= f.last)
                e = QChar(f.to);
        }
        expected += e;
    }
    const QString out = TiraAcentos(all);
    // Checked first because the loop below reads both strings by the same index.
    QCOMPARE(out.size(), all.size());
    // Compared one by one so that a failure names the code that differs, which a comparison of two
    // strings of 65536 characters would hardly show.
    for (int u = 0; u <= 0xFFFF; ++u) {
        if (out.at(u) != expected.at(u))
            QFAIL(qPrintable(QStringLiteral("U+%1 gives U+%2, expected U+%3")
                                 .arg(u, 4, 16, QLatin1Char('0'))
                                 .arg(out.at(u).unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(expected.at(u).unicode(), 4, 16, QLatin1Char('0'))));
    }
}

// The results are dropped, as only the argument matters here. texto is not const, so a routine
// changed to take it by reference and edit it in place would still compile and be caught. The
// sample has blanks at both ends and accents, and its length of 8 is below the width of 12, so
// each routine has something to change.
void TestRotinasTexto::callersTextIsUnchanged() {
    const QString original = QStringLiteral("  AÇÃO  ");
    QString texto = original;
    TiraBrancos(texto);
    TiraBrancosDireita(texto);
    TiraBrancosEsquerda(texto);
    AlinhaDireita(texto, 12);
    AlinhaEsquerda(texto, 12);
    CompletaEsquerda(texto, 12);
    TiraAcentos(texto);
    QCOMPARE(texto, original);
}

// The routines handle only strings, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestRotinasTexto)
#include "tst_rotinas_texto.moc"
