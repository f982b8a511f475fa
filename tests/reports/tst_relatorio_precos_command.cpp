// The host's batch price tables report: the PDF it writes, and the form's checks as its refusals.

#include "../host/host_run.h"
#include "../library/demo_fixture.h"
#include "../pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvanta;

// Runs the price tables command as a user would, through roda, and judges it from outside by exit
// code, output streams and the PDF left on disk. One database copy, db_, serves the tests that
// only read; the test that changes prices takes its own. The refusals are a data table fed into
// one test body, which fills in the options a row leaves out and checks that a refused run leaves
// no PDF behind.
class TestRelatorioPrecosCommand : public QObject {
    Q_OBJECT
private slots:
    // make() has to come before fresh(), which supplies the working database. db_ is then shared
    // by writesThePdf and the refusal rows, so a test that writes to the database must not use it.
    void initTestCase() {
        demo_.make();
        db_ = demo_.fresh();
    }
    void writesThePdf();
    void largeNumbersKeepEveryDigit();
    void refusals_data();
    void refusals();

private:
    DemoFixture demo_;
    QString db_;
    // Removed with its contents when the test object goes. The tests share it, so each uses its
    // own file name.
    QTemporaryDir dir_;
};

void TestRelatorioPrecosCommand::writesThePdf() {
    const QString pdf = dir_.filePath(QStringLiteral("precos.pdf"));
    // The table list has an empty second entry, and the run must still succeed with tables 1 and
    // 3.
    const Resultado r =
        roda({"relatorio-precos", "--db", db_, "--company", "1", "--tabelas", "1,,3", "--quebra", "familia",
              "--ordem", "alfabetica", "--com-estoque", "--device", "pdf", "--out", pdf});
    QVERIFY2(r.rc == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith(QStringLiteral("Relatório VEN119: ")), qPrintable(r.out));
    const QString texto = pdfText(pdf);
    for (const char* esperado : {"Relatório Múltiplas Tabelas Preço", "VEN119", "1 - MORVINE", "Família:"})
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    // The family break was asked for, so the product line header must be absent. Finding it would
    // mean that --quebra was not applied.
    QVERIFY(!texto.contains(QStringLiteral("Linha:")));
}

// Prices and stocks of ten thousand and more in columns sized for less: read back from the PDF, every
// digit is there (a clipped right-aligned number would lose its first ones: "23.456,7000").
void TestRelatorioPrecosCommand::largeNumbersKeepEveryDigit() {
    // A database of its own, because the updates below would change the prices and stock that the
    // other tests read.
    const QString db = demo_.fresh();
    // The two stock updates depend on their order: the lots of product 1 are zeroed first and lot
    // 1 then gets the whole weight. The other way round, the zeroing would wipe lot 1 as well and
    // the expected 123.456,700 would not appear.
    const QStringList alteracoes = {
        // Product 1001 (key 1): table 1 at 123.456,7; table 3 at 10.000.
        "update QUENO_VEN.ITEM_PRECO set PRECO = 123456.7 where SEQUENCIAL_PRODUTO = 1 and "
        "SEQUENCIAL_TABELA_PRECO "
        "= (select SEQUENCIAL_TABELA_PRECO from QUENO_VEN.TABELA_PRECO where CODIGO_EMPRESA = 1 and "
        "NUMERO_TABELA = 1)",
        "update QUENO_VEN.ITEM_PRECO set PRECO = 10000 where SEQUENCIAL_PRODUTO = 1 and "
        "SEQUENCIAL_TABELA_PRECO "
        "= (select SEQUENCIAL_TABELA_PRECO from QUENO_VEN.TABELA_PRECO where CODIGO_EMPRESA = 1 and "
        "NUMERO_TABELA = 3)",
        // Its stock (company 1 counts open lots): 123.456,7 kg in one lot.
        "update QUENO_PCP.LOTE_ENTRADA set PESO = 0 where SEQUENCIAL_PRODUTO = 1",
        "update QUENO_PCP.LOTE_ENTRADA set PESO = 123456.7 where SEQUENCIAL_LOTE = 1",
    };
    for (const QString& sql : alteracoes) {
        const Resultado r = roda({"sql", "--db", db, sql});
        QVERIFY2(r.rc == 0, qPrintable(r.err));
    }
    const QString pdf = dir_.filePath(QStringLiteral("grandes.pdf"));
    const Resultado r = roda({"relatorio-precos", "--db", db, "--company", "1", "--tabelas", "1,2,3",
                              "--almoxarifado", "0", "--device", "pdf", "--out", pdf});
    QVERIFY2(r.rc == 0, qPrintable(r.err));
    const QString texto = pdfText(pdf);
    // Found by the product code at the start of a text line, with blanks required after it, so a
    // 1001 inside a longer number or further along the line does not match. If several lines
    // match, the last one is kept.
    QString linha;
    for (const QString& l : texto.split(QLatin1Char('\n')))
        if (l.contains(QRegularExpression(QStringLiteral("^\\s*1001\\s"))))
            linha = l;
    QVERIFY2(!linha.isEmpty(), qPrintable(texto));
    // Whole fields are compared, not substrings. The stock 123.456,700 is also the beginning of
    // the price 123.456,7000, so a plain text search would find the stock even if it were missing.
    const QStringList campos = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const char* numero : {"123.456,7000", "10.000,0000", "123.456,700"})
        QVERIFY2(campos.contains(QString::fromLatin1(numero)),
                 qPrintable(numero + QStringLiteral(" in: ") + linha));
    QVERIFY(!texto.contains(QStringLiteral("###")));
    // The PDF is titled after the report, not after a component.
    QProcess info;
    // pdfinfo is an external program and must be on the path. If it cannot start, waitForFinished
    // returns false and the test fails there.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    QVERIFY2(
        QString::fromUtf8(info.readAllStandardOutput())
            .contains(QRegularExpression(QStringLiteral("Title:\\s+Relatório Múltiplas Tabelas de Preço\n"))),
        "PDF title");
}

// opcoes is added to the common arguments, rc is the expected exit code, and mensagem is a part of
// the error output, not the whole of it.
void TestRelatorioPrecosCommand::refusals_data() {
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("mensagem");
    const QString naoLocalizada = QStringLiteral(
        " não localizada. A Tabela precisa estar Ativa, com situação Fechada e ser do Tipo Único!");
    // The form's checks: exit 1 with the form's own message.
    QTest::newRow("cancelled table") << QStringList{"--tabelas", "1,6"} << 1
                                     << QStringLiteral("Atenção! Tabela 6") + naoLocalizada;
    QTest::newRow("box table") << QStringList{"--tabelas", "4"} << 1
                               << QStringLiteral("Atenção! Tabela 4") + naoLocalizada;
    // The message must repeat the text exactly as given, quotes included.
    QTest::newRow("table number with SQL") << QStringList{"--tabelas", "1' OR '1'='1"} << 1
                                           << QStringLiteral("Atenção! Tabela 1' OR '1'='1") + naoLocalizada;
    QTest::newRow("unknown warehouse") << QStringList{"--tabelas", "1", "--almoxarifado", "4242"} << 1
                                       << "Almoxarifado não localizado para essa empresa!";
    QTest::newRow("unknown company") << QStringList{"--tabelas", "1", "--company", "77"} << 1
                                     << "Empresa 77 não localizada ou não permitida ao usuário!";
    // Arguments the command cannot use: exit 2 with the usage.
    QTest::newRow("no tables") << QStringList{} << 2 << "relatorio-precos exige --tabelas";
    // The limit counts entries, not different tables: these eight entries name just tables 1, 2
    // and 3.
    QTest::newRow("eight tables") << QStringList{"--tabelas", "1,2,3,1,2,3,1,2"} << 2
                                  << "No máximo 7 tabelas";
    QTest::newRow("unknown break") << QStringList{"--tabelas", "1", "--quebra", "grupo"} << 2
                                   << "Quebra desconhecida";
    QTest::newRow("unknown order") << QStringList{"--tabelas", "1", "--ordem", "z"} << 2
                                   << "Ordem desconhecida";
    // The value is refused as a whole; reading the leading 1 and dropping the rest would pass as
    // warehouse 1.
    QTest::newRow("warehouse not a number") << QStringList{"--tabelas", "1", "--almoxarifado", "1;2"} << 2
                                            << "Código de almoxarifado inválido: 1;2";
    QTest::newRow("company not a number")
        << QStringList{"--tabelas", "1", "--company", "x"} << 2 << "Código de empresa inválido: x";
    // The empty --out belongs to the row, so refusals() does not add its default file and the
    // command really sees an empty name.
    QTest::newRow("pdf without a file")
        << QStringList{"--tabelas", "1", "--out", ""} << 2 << "--device pdf exige --out ARQUIVO";
    // The work itself failing: exit 1, nothing written.
    QTest::newRow("printer that is not installed")
        << QStringList{"--tabelas", "1", "--device", "printer", "--printer", "nao-instalada"} << 1
        << "Impressora não encontrada: nao-instalada";
    // The expected text stops at the colon, leaving the cause that follows it unchecked.
    QTest::newRow("folder that does not exist")
        << QStringList{"--tabelas", "1", "--out", "/nao/existe/x.pdf"} << 1 << "O relatório falhou:";
}

void TestRelatorioPrecosCommand::refusals() {
    QFETCH(QStringList, opcoes);
    QFETCH(int, rc);
    QFETCH(QString, mensagem);
    QStringList args{"relatorio-precos", "--db", db_};
    // An option is given once: the row's own --device replaces the default one.
    if (!opcoes.contains(QStringLiteral("--device")))
        args << "--device"
             << "pdf";
    // Same rule as for the device: a row that tests --out must not meet the default file name as
    // well.
    if (!opcoes.contains(QStringLiteral("--out")))
        args << "--out" << dir_.filePath(QStringLiteral("recusa.pdf"));
    args << opcoes;
    const Resultado r = roda(args);
    QCOMPARE(r.rc, rc);
    QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
    // A refusal must come before the output file is created. The directory is shared by the rows,
    // so a file left by one would also fail the rows after it.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("recusa.pdf"))));
}

// The class is declared in this .cpp, so its moc output is included below; without it the Q_OBJECT
// class would not link.
QTEST_MAIN(TestRelatorioPrecosCommand)
#include "tst_relatorio_precos_command.moc"
