// The Selbrano layout: reviewed page dumps, sheets of 20 item rows with the running total carried over,
// and the lines and columns that matter.

#include "espelho_fixture.h"

#include <sqlite3.h>

using namespace corvanta;

namespace {

// The server's clock, fixed so that the time on the customer block can be compared.
void relogioFixo(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_text(ctx, "2026-12-15 14:35:09", -1, SQLITE_STATIC);
}

// One expected stretch of text on a printed page. The length of texto sets how many columns are
// compared, so a run of blanks is a real check that nothing was printed there, and trailing blanks
// in an expected text must not be tidied away.
struct Celula {
    int pagina; // from 0
    int linha;
    int coluna;
    QString texto;
};

// Gives invoice 1005 (key 5, 40 rows) a 41st row, a copy of its first one.
const QString kQuarentaEUmaEm1005 = QStringLiteral(
    "INSERT INTO QUENO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, SEQUENCIAL_PRODUTO, "
    "CODIGO_SITUACAO_TRIBUTARIA, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO_LIQUIDO, VALOR_UNITARIO, "
    "TOTAL_ITEM, ALIQUOTA_ICMS) SELECT SEQUENCIAL_NOTA_SAIDA, 41, TIPO, SEQUENCIAL_PRODUTO, "
    "CODIGO_SITUACAO_TRIBUTARIA, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO_LIQUIDO, VALOR_UNITARIO, "
    "TOTAL_ITEM, ALIQUOTA_ICMS FROM QUENO_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 5 AND "
    "SEQUENCIA = 1");

// Both the fill expected in a voided box and, by its length, the 10 columns that folhasPorItens
// reads back to compare with it.
const QString kAsteriscos10 = QStringLiteral("**********");

} // namespace

// Lets QtTest carry the list in a data column through QVariant, for addColumn and QFETCH. The
// macro has to stand outside any namespace, hence its place after the unnamed one closes.
Q_DECLARE_METATYPE(QList<Celula>)

class TestEspelhoSelbrano : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds. Renaming one of a pair without the other leaves the test without its
    // rows.
    void paginas_data();
    void paginas();
    void celulas_data();
    void celulas();
    void paginaDe96Por175();
    void folhasPorItens_data();
    void folhasPorItens();
    void duasNotasDeTresFolhas();
    void parametrosReabertosSoComVariasFolhas_data();
    void parametrosReabertosSoComVariasFolhas();

private:
    // Shared by all the tests. The rows count on an adjustment not outliving its own print: one
    // sets SUFRAMA of customer 4 to NULL, and the next, which changes only the validity date,
    // expects the registration to be there again.
    EspelhoFixture f_;
};

// Runs once, before the first test. SQLite keeps user functions per connection, so the fixed clock
// is registered through an initializer instead of on a single handle.
void TestEspelhoSelbrano::initTestCase() {
    f_.make();
    db::sqlite::addConnectionInitializer([](sqlite3* conexao) {
        // SYSDATE reaches SQLite as this function.
        sqlite3_create_function(conexao, "ORA_SYSDATE", 0, SQLITE_UTF8, nullptr, relogioFixo, nullptr,
                                nullptr);
    });
}

// Each row prints its invoices in one job and names the reviewed dump that the whole result must
// match. Two numbers in a row therefore also fix how the invoices follow each other within the
// same document.
void TestEspelhoSelbrano::paginas_data() {
    QTest::addColumn<QStringList>("notas");
    QTest::addColumn<QString>("golden");
    QTest::newRow("three items, discount ignored, exempt item") << QStringList{"1001"} << "selbrano_1001";
    QTest::newRow("21 items on two sheets") << QStringList{"1004"} << "selbrano_1004";
    QTest::newRow("41 items on three sheets") << QStringList{"1006"} << "selbrano_1006";
    QTest::newRow("foreign customer, no carrier") << QStringList{"1007"} << "selbrano_1007";
    QTest::newRow("free-trade zone valid, then expired")
        << QStringList{"1008", "1009"} << "selbrano_1008_1009";
    QTest::newRow("eleven classifications") << QStringList{"1010"} << "selbrano_1010";
    QTest::newRow("carrier with CGC '.' and registration '0'") << QStringList{"1014"} << "selbrano_1014";
    QTest::newRow("charge rows of one loading list") << QStringList{"1015", "1016"} << "selbrano_1015_1016";
}

void TestEspelhoSelbrano::paginas() {
    QFETCH(QStringList, notas);
    QFETCH(QString, golden);
    // The whole document is compared here, so any change of layout shows up. The celulas test
    // repeats the decisive positions as literal text, which keeps them stated even when a dump is
    // renewed.
    EspelhoFixture::confereGolden(f_.imprime(QStringLiteral("selbrano"), notas), golden);
}

void TestEspelhoSelbrano::celulas_data() {
    QTest::addColumn<QStringList>("notas");
    QTest::addColumn<QStringList>("ajustes");
    QTest::addColumn<int>("paginasEsperadas");
    QTest::addColumn<QList<Celula>>("esperado");

    QTest::newRow("20 rows: one sheet, no carry, no sheet number")
        << QStringList{"1003"} << QStringList{} << 1 << QList<Celula>{{0, 32, 1, " 1"},
                                                                      {0, 51, 1, " 1"},
                                                                      {0, 52, 1, "                    "},
                                                                      {0, 52, 8, "             "},
                                                                      {0, 89, 153, "       "},
                                                                      {0, 77, 2, "0"}};
    QTest::newRow("21 rows: carried to a second sheet")
        << QStringList{"1004"} << QStringList{} << 2
        << QList<Celula>{{0, 51, 1, " 1"},
                         {0, 52, 8, "A TRANSPORTAR..........................................."},
                         {0, 52, 66, "109.102,67"},
                         {0, 60, 3, kAsteriscos10},
                         {0, 60, 145, kAsteriscos10},
                         {0, 63, 40, kAsteriscos10},
                         {0, 67, 3, "********************"},
                         {0, 67, 89, "**"},
                         {0, 69, 75, "********************"},
                         {0, 72, 3, "**"},
                         {0, 72, 150, kAsteriscos10},
                         {0, 89, 153, "01 / 02"},
                         {0, 90, 151, "000000"},
                         {0, 77, 2, "     "},
                         {1, 4, 110, "XX"},
                         {1, 4, 155, "000000"},
                         {1, 5, 148, "      "},
                         {1, 15, 2, "6 - "},
                         {1, 32, 8, "DE TRANSPORTE........................................... 109.102,67"},
                         {1, 33, 1, " 1"},
                         {1, 34, 1, "     "},
                         {1, 89, 153, "02 / 02"},
                         {1, 90, 151, "      "},
                         {1, 78, 2, "0"},
                         {1, 77, 2, "   "}};
    QTest::newRow("40 rows: the second sheet ends with row 40 and the totals")
        << QStringList{"1005"} << QStringList{} << 2
        << QList<Celula>{{1, 32, 8, "DE TRANSPORTE"},
                         {1, 52, 1, " 1"},
                         {1, 53, 1, "                                                                "},
                         {1, 89, 153, "02 / 02"}};
    QTest::newRow("nothing to bring forward: no DE TRANSPORTE line, row 21 on line 32")
        << QStringList{"1004"}
        << QStringList{QStringLiteral("UPDATE QUENO_VEN.ITEM_SAIDA_PRODUTO SET TOTAL_ITEM = 0 WHERE "
                                      "SEQUENCIAL_NOTA_SAIDA = 4 AND SEQUENCIA <= 20")}
        << 2
        << QList<Celula>{{0, 52, 8, "A TRANSPORTAR"},
                         {0, 52, 66, "     0,00"},
                         {1, 32, 1, " 1"},
                         {1, 32, 8, "   "},
                         {1, 33, 1, "     "}};
    // Each invoice takes one page, so page 0 is 1008 and page 1 is 1009. Column 160 holds the
    // rate: blank while the registration is valid, printed once it has expired.
    QTest::newRow("free-trade zone valid: no rate; expired: rate")
        << QStringList{"1008", "1009"} << QStringList{} << 2
        << QList<Celula>{{0, 32, 160, "  "}, {0, 33, 160, "  "}, {1, 32, 160, " 7"}};
    // Without a registration the validity date no longer matters. The expected text is a printed
    // 0, not blanks: a rate of zero and a suppressed rate have to stay distinguishable.
    QTest::newRow("no free-trade-zone registration: rate")
        << QStringList{"1008"}
        << QStringList{QStringLiteral("UPDATE QUENO_VEN.CLIENTE SET SUFRAMA = NULL WHERE CODIGO_CLIENTE = 4")}
        << 1 << QList<Celula>{{0, 32, 160, " 0"}, {0, 33, 160, " 0"}};
    // The validity is set to the very timestamp of the issue, so the limit itself still counts as
    // valid.
    QTest::newRow("free-trade zone valid up to the moment of issue: no rate")
        << QStringList{"1008"}
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.CLIENTE SET DATA_VALIDADE_SUFRAMA = (SELECT DATA_EMISSAO "
               "FROM QUENO_VEN.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 8) WHERE "
               "CODIGO_CLIENTE = 4")}
        << 1 << QList<Celula>{{0, 32, 160, "  "}};
    // The limit is stored as midnight of 2026-12-01 while the invoice was issued later that day.
    // Comparing full timestamps would call it expired; the expected blanks require the whole last
    // day to count. The next row, with 2026-11-30, is the first date that fails.
    QTest::newRow("free-trade zone valid through the day of issue, issued in the afternoon: no rate")
        << QStringList{"1008"}
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.CLIENTE SET DATA_VALIDADE_SUFRAMA = DATE '2026-12-01' "
               "WHERE CODIGO_CLIENTE = 4")}
        << 1 << QList<Celula>{{0, 32, 160, "  "}};
    QTest::newRow("free-trade zone expired the day before the issue: rate")
        << QStringList{"1008"}
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.CLIENTE SET DATA_VALIDADE_SUFRAMA = DATE '2026-11-30' "
               "WHERE CODIGO_CLIENTE = 4")}
        << 1 << QList<Celula>{{0, 32, 160, " 0"}};
    QTest::newRow("free-trade-zone note row: flattened text at 2 and the discount at 65")
        << QStringList{"1008"} << QStringList{} << 1
        << QList<Celula>{{0, 34, 2, "Desconto Referente ICMS Suframa"}, {0, 34, 65, "     10,00"}};
    // The weight is expected as 1119,97, without the thousands point that the carried totals have,
    // and right-aligned in 10 columns from 90.
    QTest::newRow("foreign customer")
        << QStringList{"1007"} << QStringList{} << 1
        << QList<Celula>{
               {0, 15, 110, "00.000.000/0000-00"}, {0, 20, 115, "ISENTO"}, {0, 72, 90, "   1119,97"}};
    QTest::newRow("company customer: tax number laid out")
        << QStringList{"1001"} << QStringList{} << 1 << QList<Celula>{{0, 15, 110, "10.645.977/0001-10"}};
    QTest::newRow("person customer: no gross weight")
        << QStringList{"1002"} << QStringList{} << 1 << QList<Celula>{{0, 72, 90, "          "}};
    QTest::newRow("carrier 8: no tax number, no state registration")
        << QStringList{"1014"} << QStringList{} << 1
        << QList<Celula>{{0, 67, 135, "          "}, {0, 69, 135, "          "}};
    // Code 6101 is printed with a point after its first digit. The blank at the end of the
    // expected text checks that nothing follows the code.
    QTest::newRow("operation code and server time")
        << QStringList{"1001"} << QStringList{} << 1
        << QList<Celula>{{0, 11, 62, "6.101 "}, {0, 20, 152, "14:35:09"}};
    // The same padded value goes into both tables, so the invoice still finds its operation. What
    // is tested is that the blank and the tab are gone before the point is set: otherwise it would
    // not fall behind the 6.
    QTest::newRow("operation code padded with blanks and a tab")
        << QStringList{"1001"}
        << QStringList{QStringLiteral("UPDATE QUENO_FIS.NATUREZA_OPERACAO SET CODIGO_NATUREZA_OPERACAO = "
                                      "' 6101' || CHR(9) WHERE CODIGO_NATUREZA_OPERACAO = '6101'"),
                       QStringLiteral("UPDATE QUENO_VEN.NOTA_SAIDA SET CODIGO_NATUREZA_OPERACAO = ' 6101' || "
                                      "CHR(9) WHERE SEQUENCIAL_NOTA_SAIDA = 1")}
        << 1 << QList<Celula>{{0, 11, 62, "6.101 "}};
    // Both invoices belong to one loading list, and the charge must be printed once. The wide
    // blank on the second page covers the text and the amount columns of the line that the charge
    // takes on the first.
    QTest::newRow("charge row on the invoice loaded first only")
        << QStringList{"1015", "1016"} << QStringList{} << 2
        << QList<Celula>{
               {0, 34, 11, "TAXA DE PALETIZA"},
               {0, 34, 65, "     35,00"},
               {1, 34, 1, "                                                                          "}};
    QTest::newRow("eleven classifications: the first eight on 77 to 84")
        << QStringList{"1010"} << QStringList{} << 1
        << QList<Celula>{{0, 76, 1, "   "}, {0, 84, 2, "0"}, {0, 85, 1, "                    "}};
    // Rows 1 to 10 of invoice 3 serve only as a counter, giving the new rows the sequences 101 to
    // 110. They push the invoice onto a second sheet, and the block of eight moves down by one
    // line, to 78 to 85.
    QTest::newRow("eleven classifications on two sheets: 78 to 85")
        << QStringList{"1010"}
        << QStringList{QStringLiteral(
               "INSERT INTO QUENO_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, TIPO, "
               "DESCRICAO, TOTAL_ITEM) SELECT 10, 100 + SEQUENCIA, 2, 'LINHA ' || SEQUENCIA, 1 "
               "FROM QUENO_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 3 AND SEQUENCIA "
               "<= 10")}
        << 2 << QList<Celula>{{1, 77, 1, "   "}, {1, 78, 2, "0"}, {1, 85, 2, "0"}, {1, 86, 1, "        "}};
    // An invoice without rows still gives one page with its customer block. It counts as a single
    // sheet, so there are no asterisks and no sheet number.
    QTest::newRow("no item rows: no sheet number, classifications from 77")
        << QStringList{"1001"}
        << QStringList{QStringLiteral(
               "DELETE FROM QUENO_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 1")}
        << 1
        << QList<Celula>{{0, 32, 1, "      "},
                         {0, 60, 145, "  "},
                         {0, 77, 2, "        "},
                         {0, 89, 153, "       "},
                         {0, 15, 2, "1 - "}};
}

void TestEspelhoSelbrano::celulas() {
    QFETCH(QStringList, notas);
    QFETCH(QStringList, ajustes);
    QFETCH(int, paginasEsperadas);
    QFETCH(QList<Celula>, esperado);
    const auto paginas = EspelhoFixture::paginas(f_.imprime(QStringLiteral("selbrano"), notas, ajustes));
    // Has to come before the loop: a failing QCOMPARE leaves the test, so paginas is not indexed
    // past its end when too few pages were printed.
    QCOMPARE(paginas.size(), paginasEsperadas);
    for (const Celula& c : esperado) {
        const QString obtido =
            EspelhoFixture::celulas(paginas[c.pagina], c.linha, c.coluna, int(c.texto.size()));
        // The page is shown counted from 1, line and column as written in the row. The two texts
        // go into one arg call, so that a percent sign and digit in the expected text is not taken
        // for a placeholder when the second is filled in.
        QVERIFY2(obtido == c.texto, qPrintable(QStringLiteral("page %1, line %2, column %3: expected \"%4\", "
                                                              "got \"%5\"")
                                                   .arg(c.pagina + 1)
                                                   .arg(c.linha)
                                                   .arg(c.coluna)
                                                   .arg(c.texto, obtido)));
    }
}

// Checks the set-up in two places: in the document that was printed and on the form's own printer
// once printing is over. The lambda copies the values out while it has the form.
void TestEspelhoSelbrano::paginaDe96Por175() {
    textprint::PageSetup depois;
    const auto doc = f_.imprime(QStringLiteral("selbrano"), {QStringLiteral("1001")}, {},
                                [&](host::FormaEspelhoNotaSaida& forma) {
                                    depois.TamanhoQteLinhas = forma.RDprint.TamanhoQteLinhas;
                                    depois.TamanhoQteColunas = forma.RDprint.TamanhoQteColunas;
                                    depois.TamanhoQteLPP = forma.RDprint.TamanhoQteLPP;
                                    depois.FonteTamanhoPadrao = forma.RDprint.FonteTamanhoPadrao;
                                });
    QCOMPARE(doc.setup.TamanhoQteLinhas, 96);
    QCOMPARE(doc.setup.TamanhoQteColunas, 175);
    QCOMPARE(doc.setup.TamanhoQteLPP, textprint::LinesPerInch::Oito);
    QCOMPARE(doc.setup.FonteTamanhoPadrao, textprint::FontPitch::S20cpp);
    // The set-up stays on the host's printer.
    QCOMPARE(depois.TamanhoQteLinhas, 96);
    QCOMPARE(depois.TamanhoQteColunas, 175);
    QCOMPARE(depois.TamanhoQteLPP, textprint::LinesPerInch::Oito);
    QCOMPARE(depois.FonteTamanhoPadrao, textprint::FontPitch::S20cpp);
}

// The counts sit on both sides of each limit: 20 rows fill one sheet and 40 fill two, while one
// more row opens another sheet.
void TestEspelhoSelbrano::folhasPorItens_data() {
    QTest::addColumn<QString>("nota");
    QTest::addColumn<int>("folhas");
    QTest::newRow("20 rows") << "1003" << 1;
    QTest::newRow("21 rows") << "1004" << 2;
    QTest::newRow("40 rows") << "1005" << 2;
    QTest::newRow("41 rows") << "1006" << 3;
}

void TestEspelhoSelbrano::folhasPorItens() {
    QFETCH(QString, nota);
    QFETCH(int, folhas);
    const auto doc = f_.imprime(QStringLiteral("selbrano"), {nota}, {}, {},
                                [](host::FormaEspelhoNotaSaida& forma) { forma.Numero_Folha = 4321; });
    const auto paginas = EspelhoFixture::paginas(doc);
    QCOMPARE(paginas.size(), folhas);
    for (int p = 0; p < folhas; ++p) {
        // The last sheet is the one left open: it has the totals instead of asterisks and no
        // number at its foot. For an invoice of one sheet the first page is also the last.
        const bool ultima = p == folhas - 1;
        // Closed sheets: the carry line, the boxes voided, the host's sheet number at the foot.
        if (ultima)
            QVERIFY(EspelhoFixture::celulas(paginas[p], 60, 3, 10) != kAsteriscos10);
        else
            QCOMPARE(EspelhoFixture::celulas(paginas[p], 60, 3, 10), kAsteriscos10);
        QCOMPARE(EspelhoFixture::celulas(paginas[p], 90, 151, 6),
                 ultima ? QStringLiteral("      ") : QStringLiteral("004321"));
        // The head refers back to a sheet already closed, so the first page has none and each
        // later page has it.
        QCOMPARE(EspelhoFixture::celulas(paginas[p], 4, 155, 6),
                 p == 0 ? QStringLiteral("      ") : QStringLiteral("004321"));
        QCOMPARE(EspelhoFixture::celulas(paginas[p], 89, 153, 7),
                 folhas == 1 ? QStringLiteral("       ")
                             : QStringLiteral("%1 / %2")
                                   .arg(p + 1, 2, 10, QLatin1Char('0'))
                                   .arg(folhas, 2, 10, QLatin1Char('0')));
    }
}

void TestEspelhoSelbrano::duasNotasDeTresFolhas() {
    const auto paginas = EspelhoFixture::paginas(f_.imprime(
        QStringLiteral("selbrano"), {QStringLiteral("1006"), QStringLiteral("1005")}, {kQuarentaEUmaEm1005}));
    QCOMPARE(paginas.size(), 6);
    const QStringList numeros = {"01 / 03", "02 / 03", "03 / 03", "01 / 03", "02 / 03", "03 / 03"};
    for (int p = 0; p < 6; ++p)
        QCOMPARE(EspelhoFixture::celulas(paginas[p], 89, 153, 7), numeros[p]);
    // Each invoice starts on a sheet of its own with its header.
    QCOMPARE(EspelhoFixture::celulas(paginas[0], 5, 148, 6), QStringLiteral("001005"));
    QCOMPARE(EspelhoFixture::celulas(paginas[3], 5, 148, 6), QStringLiteral("001006"));
    // A brought-forward line starts at column 8, so these five columns would catch its first
    // letters if the total of 1005 leaked into 1006.
    QCOMPARE(EspelhoFixture::celulas(paginas[3], 32, 6, 5), QStringLiteral("     "));
    // Row 41, the copy of row 1, opens the third sheet after the brought-forward line.
    QCOMPARE(EspelhoFixture::celulas(paginas[2], 33, 1, 165),
             EspelhoFixture::celulas(paginas[0], 32, 1, 165));
    // What a sheet carries is what the next one brings forward; the second invoice starts from 0.
    for (int p : {0, 1, 3, 4})
        QCOMPARE(EspelhoFixture::celulas(paginas[p + 1], 32, 64, 12).trimmed(),
                 EspelhoFixture::celulas(paginas[p], p == 1 || p == 4 ? 53 : 52, 64, 12).trimmed());
    // A fixed amount is needed besides the loop above, which only compares the sheets with each
    // other and would also pass if both sides included the first invoice's total.
    QCOMPARE(EspelhoFixture::celulas(paginas[3], 52, 66, 9), QStringLiteral("68.767,47"));
}

void TestEspelhoSelbrano::parametrosReabertosSoComVariasFolhas_data() {
    QTest::addColumn<QString>("nota");
    QTest::addColumn<double>("percentualBase");
    // The host left the parameters of company 2 (PERCENTUAL_BASE 12) open; the invoices are of company 1 (0).
    QTest::newRow("one sheet: left as the host opened it") << "1003" << 12.0;
    QTest::newRow("two sheets: reopened for the current company") << "1004" << 0.0;
}

// The second lambda prepares the form before printing and the first reads it afterwards. Reading
// 12 means that the query was left alone, reading 0 that it was opened again for company 1.
void TestEspelhoSelbrano::parametrosReabertosSoComVariasFolhas() {
    QFETCH(QString, nota);
    QFETCH(double, percentualBase);
    // Neither expected value is -1, and aberta starts as false, so the test fails if the reading
    // lambda is not run.
    double lido = -1;
    bool aberta = false;
    f_.imprime(
        QStringLiteral("selbrano"), {nota}, {},
        [&](host::FormaEspelhoNotaSaida& forma) {
            aberta = forma.Q_Parametros.isActive();
            lido = forma.Q_Parametros.fieldByName(QStringLiteral("PERCENTUAL_BASE")).asFloat();
        },
        [](host::FormaEspelhoNotaSaida& forma) {
            // The query is closed and opened again around the change because a new parameter value
            // takes effect only when the query is run again.
            forma.Q_Parametros.close();
            forma.Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(2);
            forma.Q_Parametros.open();
        });
    QVERIFY(aberta);
    QCOMPARE(lido, percentualBase);
}

QTEST_MAIN(TestEspelhoSelbrano)
#include "tst_espelho_selbrano.moc"
