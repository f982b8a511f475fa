// The Morvine layout: reviewed page dumps, and the lines and columns that matter.

#include "espelho_fixture.h"

using namespace corvanta;

// The golden dumps catch any change on a page; the cell checks say which rule of the layout broke,
// and change the database to reach cases the demo rows do not have.
class TestEspelhoMorvine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { f_.make(); }
    void paginas_data();
    void paginas();
    void celulas_data();
    void celulas();

private:
    EspelhoFixture f_;
};

// The invoices are chosen so that each dump shows another variant of the page, such as freight
// terms, customer type, number of items or taxes.
void TestEspelhoMorvine::paginas_data() {
    QTest::addColumn<QStringList>("notas");
    QTest::addColumn<QString>("golden");
    QTest::newRow("three items, 5% discount, two summary rows") << QStringList{"1001"} << "morvine_1001";
    QTest::newRow("eleven items, person, FOB freight, two-line body note")
        << QStringList{"1002"} << "morvine_1002";
    QTest::newRow("41 items on one page") << QStringList{"1006"} << "morvine_1006";
    QTest::newRow("foreign customer, no carrier") << QStringList{"1007"} << "morvine_1007";
    QTest::newRow("not from an order, blank volumes") << QStringList{"1012"} << "morvine_1012";
    QTest::newRow("ICMS on freight, substitution") << QStringList{"1017"} << "morvine_1017";
    QTest::newRow("IPI printed, freight retention, interstate") << QStringList{"2001"} << "morvine_2001";
    QTest::newRow("freight retention, same state") << QStringList{"2002"} << "morvine_2002";
    QTest::newRow("branch SOAP") << QStringList{"3001"} << "morvine_3001";
}

void TestEspelhoMorvine::paginas() {
    QFETCH(QStringList, notas);
    QFETCH(QString, golden);
    EspelhoFixture::confereGolden(f_.imprime(QStringLiteral("morvine"), notas), golden);
}

void TestEspelhoMorvine::celulas_data() {
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QStringList>("ajustes");
    QTest::addColumn<QList<CelulaEsperada>>("esperado");

    QTest::newRow("3 items and a discount of 5%")
        << "1001" << QStringList{}
        << QList<CelulaEsperada>{{28, 5, "   1001"},
                                 {30, 5, "   1009"},
                                 {31, 5, "       "},
                                 {35, 121, "SUBTOTAL.........: "},
                                 {35, 147, "  1.191,18"},
                                 {36, 121, "DESCONTO (5,00%) :"},
                                 {36, 147, "     59,56"},
                                 {37, 147, "................. "},
                                 {38, 121, "VALOR TOTAL......: "},
                                 {38, 147, "  1.131,62"},
                                 {39, 9, "PRODUTO INSPECIONADO"},
                                 {24, 9, "ESTA NF ACOMPANHA SELO FISCAL N. 700001"},
                                 {26, 65, "NCM"}};
    QTest::newRow("11 items, no discount: observations from line 40")
        << "1002" << QStringList{}
        << QList<CelulaEsperada>{
               {38, 5, "   1095"}, {39, 5, "       "}, {39, 9, "    "}, {40, 9, "MERCADORIA CONGELADA"}};
    QTest::newRow("10 items: observations where the items ended")
        << "1002"
        << QStringList{QStringLiteral(
               "DELETE FROM QUENO_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 2 AND SEQUENCIA = 11")}
        << QList<CelulaEsperada>{{37, 5, "   1241"}, {38, 5, "    MERCADORIA CONGELADA"}};
    QTest::newRow("10 items and a discount: block on 38 to 41, observations on 41")
        << "1002"
        << QStringList{QStringLiteral("DELETE FROM QUENO_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA "
                                      "= 2 AND SEQUENCIA = 11"),
                       QStringLiteral(
                           "UPDATE QUENO_VEN.PEDIDO SET DESCONTO_PROMOCIONAL = 10 WHERE SEQUENCIAL_PEDIDO = "
                           "(SELECT SEQUENCIAL_PEDIDO FROM QUENO_VEN.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA "
                           "= 2)")}
        << QList<CelulaEsperada>{
               {38, 121, "SUBTOTAL"}, {41, 121, "VALOR TOTAL"}, {41, 9, "MERCADORIA CONGELADA"}};
    QTest::newRow("IPI printed: weight at 70, IPI at 148 and 154, totals at 116")
        << "2001" << QStringList{}
        << QList<CelulaEsperada>{{28, 70, "      18,000"},
                                 {28, 148, "5,00"},
                                 {28, 154, "   17,28"},
                                 {45, 116, "0,00"},
                                 {47, 116, "1.110,39"}};
    // Within the state there are no base or retained lines, so the responsibility line follows the
    // value of the service directly.
    QTest::newRow("retention, same state: responsibility line on 59")
        << "2002" << QStringList{}
        << QList<CelulaEsperada>{{57, 10, "SERVICO DE TRANSPORTE(CONV.ICMS No 25/90 CLAUSULA 2a)"},
                                 {58, 10, "VALOR DA PRESTACAO R$               13,80"},
                                 {59, 10, "RESPONSAVEL PELO ICMS - MORVINE INDUSTRIA DE ALIMENTOS LTDA"},
                                 {60, 10, "  "}};
    // Another state adds the base and the retained amount on 59 and 60, which moves the
    // responsibility line from 59 to 61.
    QTest::newRow("retention, other state at 12%: base 120,00, retained 14,40")
        << "2001" << QStringList{}
        << QList<CelulaEsperada>{{58, 10, "VALOR DA PRESTACAO R$            1.000,00"},
                                 {59, 10, "BASE DE CALCULO    R$              120,00"},
                                 {60, 10, "ICMS A SER RETIDO  R$               14,40"},
                                 {61, 10, "RESPONSAVEL PELO ICMS"}};
    QTest::newRow("FOB freight: a blank instead of the responsibility line")
        << "2001"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.NOTA_SAIDA SET TIPO_FRETE = 'F' WHERE SEQUENCIAL_NOTA_SAIDA = 18")}
        << QList<CelulaEsperada>{{61, 10, "                     "}};
    QTest::newRow("ICMS summary: heading, two rows, freight line")
        << "1001" << QStringList{}
        << QList<CelulaEsperada>{{57, 10, "Nat. Op. Base Calculo dos PRODUTOS"},
                                 {58, 10, "   6101"},
                                 {59, 10, "   6101"},
                                 {60, 10, "Base Cálculo FRETE:"},
                                 {60, 30, "     8,97"},
                                 {61, 10, "     "},
                                 {62, 10, "FAVOR"}};
    QTest::newRow("summary without freight lines")
        << "1001"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.PARAMETROS SET IMPRIME_FRETE_NOTA = 0 WHERE CODIGO_EMPRESA = 1")}
        << QList<CelulaEsperada>{{58, 19, "      107,70"}, {59, 19, "    1.083,48"}, {60, 10, "    "}};
    QTest::newRow("order from a SOAP company: closing lines 62 to 69")
        << "3001" << QStringList{}
        << QList<CelulaEsperada>{{62, 10, "FAVOR DEVOLVER O CANHOTO"},
                                 {66, 10, "Representante "},
                                 {67, 10, "O DESTINATARIO DEVERA"},
                                 {68, 10, "COM IMPOSTO RETIDO"},
                                 {69, 10, "DO RICMS."}};
    // Another origin drops the closing lines of an order, and the three retention lines that stood
    // on 67 to 69 move up to 62 to 64.
    QTest::newRow("SOAP without an order: retention lines from 62")
        << "3001"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.NOTA_SAIDA SET ORIGEM = 'M' WHERE SEQUENCIAL_NOTA_SAIDA = 20")}
        << QList<CelulaEsperada>{
               {62, 10, "O DESTINATARIO DEVERA"}, {64, 10, "DO RICMS."}, {65, 10, "          "}};
    QTest::newRow("volumes of blanks print DIVERSOS")
        << "1012" << QStringList{} << QList<CelulaEsperada>{{54, 34, "DIVERSOS"}};
    // A null kind of volume must give the same text as the blanks of invoice 1012 in the row
    // above.
    QTest::newRow("empty volumes print DIVERSOS")
        << "1001"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.NOTA_SAIDA SET ESPECIE_VOLUMES = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 1")}
        << QList<CelulaEsperada>{{54, 34, "DIVERSOS"}};
}

// The row's changes go into a fresh database before the print, so no row sees those of another.
// The page count is checked first because only page 0 is compared.
void TestEspelhoMorvine::celulas() {
    QFETCH(QString, nota);
    QFETCH(QStringList, ajustes);
    QFETCH(QList<CelulaEsperada>, esperado);
    const auto paginas = EspelhoFixture::paginas(f_.imprime(QStringLiteral("morvine"), {nota}, ajustes));
    QCOMPARE(paginas.size(), 1);
    EspelhoFixture::confereCelulas(paginas[0], esperado);
}

QTEST_MAIN(TestEspelhoMorvine)
#include "tst_espelho_morvine.moc"
