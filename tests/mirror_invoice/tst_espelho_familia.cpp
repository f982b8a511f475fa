// The Perusa, Calvendo and Tivoro layouts: reviewed page dumps, and the lines and columns that matter.

#include "espelho_fixture.h"

using namespace corvanta;

namespace {

// Removes what would print between the items and the CIF line: body notes, observation rows and
// the discounts of orders. The statements have no WHERE clause and change the whole demo database,
// which is rebuilt for the next print.
const QString kSemObservacoes[] = {
    QStringLiteral("UPDATE QUENO_VEN.NOTA_SAIDA SET OBSERVACOES_CORPO = NULL"),
    QStringLiteral("DELETE FROM QUENO_FIS.OBSERVACAO_NOTA_SAIDA"),
    QStringLiteral("UPDATE QUENO_VEN.PEDIDO SET DESCONTO_PROMOCIONAL = 0, DESCONTO_CONCEDIDO = 0"),
};

} // namespace

// Whole pages are compared with golden files, while single cells are checked on databases changed
// for one case at a time. The last test covers what Tivoro must leave out.
class TestEspelhoFamilia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { f_.make(); }
    void paginas_data();
    void paginas();
    void celulas_data();
    void celulas();
    void tivoroNaoImprimeOCabecalhoDaEmpresa();

private:
    EspelhoFixture f_;
};

// The golden column is the file name without its extension. A row with several invoices is one job
// and has one golden file for all its pages.
void TestEspelhoFamilia::paginas_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("notas");
    QTest::addColumn<QString>("golden");
    QTest::newRow("perusa: free-trade-zone note row") << "perusa" << QStringList{"1008"} << "perusa_1008";
    QTest::newRow("perusa: guideline grid overflowing, driver")
        << "perusa" << QStringList{"1011"} << "perusa_1011";
    QTest::newRow("perusa: 20 items, invoice units") << "perusa" << QStringList{"1003"} << "perusa_1003";
    QTest::newRow("perusa: interstate with retention base")
        << "perusa" << QStringList{"2001"} << "perusa_2001";
    QTest::newRow("calvendo: two-line body note, no driver")
        << "calvendo" << QStringList{"1002"} << "calvendo_1002";
    QTest::newRow("calvendo: both discounts") << "calvendo" << QStringList{"1009"} << "calvendo_1009";
    QTest::newRow("calvendo: not from an order, no volumes")
        << "calvendo" << QStringList{"1012"} << "calvendo_1012";
    QTest::newRow("tivoro: two invoices on their own form")
        << "tivoro" << QStringList{"1001", "1011"} << "tivoro_1001_1011";
    QTest::newRow("tivoro: foreign customer") << "tivoro" << QStringList{"1007"} << "tivoro_1007";
}

void TestEspelhoFamilia::paginas() {
    QFETCH(QString, layout);
    QFETCH(QStringList, notas);
    QFETCH(QString, golden);
    EspelhoFixture::confereGolden(f_.imprime(layout, notas), golden);
}

// Each expected cell is a line, a column and a text, counted from 1. Blanks in the text are part
// of the check: they require empty cells, and a line that ends earlier also passes.
void TestEspelhoFamilia::celulas_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QStringList>("ajustes");
    QTest::addColumn<QList<CelulaEsperada>>("esperado");
    const QStringList semObservacoes(std::begin(kSemObservacoes), std::end(kSemObservacoes));

    QTest::newRow("perusa: two products and the Suframa note row")
        << "perusa"
        << "1008" << QStringList{}
        << QList<CelulaEsperada>{{21, 5, "   1010"},
                                 {22, 5, "   1011"},
                                 {23, 5, "    Desconto Referente ICMS Suframa"},
                                 {23, 140, "     10,00"}};
    QTest::newRow("perusa: five items, no observations: a line skipped before the CIF line")
        << "perusa"
        << "2001" << semObservacoes
        << QList<CelulaEsperada>{
               {25, 5, "   1"}, {26, 5, "    "}, {27, 9, "    "}, {28, 9, "VENDA SOB. CLAUSULA CIF."}};
    QTest::newRow("perusa: twenty items: no line skipped")
        << "perusa"
        << "1003" << semObservacoes
        << QList<CelulaEsperada>{
               {40, 5, "   1"},
               {41, 9, "    "},
               {42, 9, "VENDA SOB. CLAUSULA CIF. FRETE INCLUSO NO VALOR DA MERCADORIA......FRETE R$ 653,91"}};
    // The same cell as in the next row: with an invoice unit it holds the quantity 006, without
    // one the weight 6,00.
    QTest::newRow("perusa: units of the invoice: quantity in the weight column")
        << "perusa"
        << "1008" << QStringList{} << QList<CelulaEsperada>{{21, 97, "    006"}};
    QTest::newRow("perusa: no invoice unit: the weight")
        << "perusa"
        << "1008"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.ITEM_SAIDA_PRODUTO SET CODIGO_UNIDADE_MEDIDA_FATURAM = NULL")}
        << QList<CelulaEsperada>{{21, 97, "   6,00"}};
    QTest::newRow("calvendo: both discounts, each on its line")
        << "calvendo"
        << "1009" << QStringList{}
        << QList<CelulaEsperada>{{25, 9, "DESCONTO (2,50%) :"}, {26, 9, "DESCONTO (3,00%) :"}};
    QTest::newRow("calvendo: a two-line body note from column 22, observations after it")
        << "calvendo"
        << "1002" << QStringList{}
        << QList<CelulaEsperada>{{33, 22, "MERCADORIA CONGELADA: CONSERVAR A -18 GRAUS."},
                                 {34, 22, "NAO RECONGELAR APOS DESCONGELADA."},
                                 {34, 55, " "},
                                 {35, 9, "                    "}};
    QTest::newRow("perusa: fourteen products below the guideline price")
        << "perusa"
        << "1011" << QStringList{}
        << QList<CelulaEsperada>{{53, 10, "Pauta Fiscal:"},
                                 {54, 10, "Produto   Valor Pauta"},
                                 {54, 34, "Produto   Valor Pauta"},
                                 {54, 58, "Produto   Valor Pauta"},
                                 {55, 10, "   1237"},
                                 {58, 10, "   1188"},
                                 {58, 58, "   1020"},
                                 {59, 10, "Pedido "}};
    QTest::newRow("calvendo: a driver on the loading list")
        << "calvendo"
        << "1001" << QStringList{} << QList<CelulaEsperada>{{62, 10, "Motorista: "}};
    QTest::newRow("calvendo: a loading list without a driver")
        << "calvendo"
        << "1002" << QStringList{}
        << QList<CelulaEsperada>{{61, 10, "Representante"}, {62, 10, "           "}};
    // The brand is set by the adjustment so that there is a text to find at column 65 while the
    // quantity at column 20 stays blank.
    QTest::newRow("calvendo: no volumes: quantity empty, kind and brand still printed")
        << "calvendo"
        << "1012"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.NOTA_SAIDA SET MARCA_VOLUMES = 'MORVINE' WHERE SEQUENCIAL_NOTA_SAIDA = 12")}
        << QList<CelulaEsperada>{{52, 20, "              "}, {52, 65, "MORVINE"}};
    QTest::newRow("tivoro: number, items and totals on its own form")
        << "tivoro"
        << "1001" << QStringList{}
        << QList<CelulaEsperada>{{1, 127, "001001"},
                                 {11, 12, "VENDA"},
                                 {31, 11, "   1001"},
                                 {58, 141, "1.191,18"},
                                 {80, 10, "Pedido "}};
}

void TestEspelhoFamilia::celulas() {
    QFETCH(QString, layout);
    QFETCH(QString, nota);
    QFETCH(QStringList, ajustes);
    QFETCH(QList<CelulaEsperada>, esperado);
    const auto paginas = EspelhoFixture::paginas(f_.imprime(layout, {nota}, ajustes));
    // Checked before the page is indexed; one invoice must fit on one page.
    QCOMPARE(paginas.size(), 1);
    EspelhoFixture::confereCelulas(paginas[0], esperado);
}

void TestEspelhoFamilia::tivoroNaoImprimeOCabecalhoDaEmpresa() {
    const auto doc = f_.imprime(QStringLiteral("tivoro"), {QStringLiteral("1001")});
    // The form has 100 lines at 8 per inch, which makes it 12.5 inches long.
    QCOMPARE(doc.setup.TamanhoQteLinhas, 100);
    QCOMPARE(doc.setup.TamanhoQteColunas, 165);
    QCOMPARE(doc.setup.TamanhoQteLPP, textprint::LinesPerInch::Oito);
    const QStringList pagina = EspelhoFixture::paginas(doc).first();
    for (int linha = 2; linha <= 10; ++linha)
        QVERIFY2(pagina.value(linha - 1).isEmpty(),
                 qPrintable(QStringLiteral("line %1 holds text").arg(linha)));
    // Joined into one text so that the heading is searched for on the whole page, not just in the
    // lines checked above.
    const QString texto = pagina.join(QLatin1Char('\n'));
    QVERIFY(!texto.contains(QStringLiteral("MORVINE INDUSTRIA")));
    QVERIFY(!texto.contains(QStringLiteral("C.N.P.J.")));
    QVERIFY(!texto.contains(QStringLiteral("INSCRIÇÃO ESTADUAL")));
}

QTEST_MAIN(TestEspelhoFamilia)
#include "tst_espelho_familia.moc"
