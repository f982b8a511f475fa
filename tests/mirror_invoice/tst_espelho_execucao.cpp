// The run every mirror-invoice layout shares: selection and order, the print dialog, the choice of the
// item and observation queries, failures, and the reference host's command.

#include "espelho_fixture.h"

#include <library_loader.h>

#include <corvanta/TF_Espelho_Nota_Saida.h>
#include <corvanta/db/error.h>

using namespace corvanta;

namespace {

// A host by hand, for runs the fixture cannot stage: its connection and alias, company 1, and the
// library loaded and bound.
struct HostManual {
    // Conn must come up before alias, and both before the library calls in the body. The session
    // parameters are already written when dbSync hands the connection to the library.
    explicit HostManual(const QString& path)
        : conn(db::openSqlite(&db::Session::defaultSession(), path)), alias(QStringLiteral("Host_Teste")) {
        // Alias gets a bare pointer and conn keeps the ownership. From here on a Query built with
        // the name Host_Teste runs on this connection.
        alias.attach(conn.get());
        host::setHostCompany(conn.get(), 1);
        host::writeSessionParameters(conn.get(), {{QStringLiteral("LANGUAGE"), QStringLiteral("1")}});
        lib.load(host::libraryPath({}));
        lib.dbSync(conn.get());
    }
    // The destructor body runs before the members are destroyed, so the library is unloaded while
    // the connection and its alias still exist.
    ~HostManual() { lib.unload(); }
    // Looks the export up by name at each call. The cast is the only thing that gives the symbol a
    // type, so ExImpressaoNotaEspelhoProc has to match the exported signature. The pointer is good
    // only while lib is loaded.
    ExImpressaoNotaEspelhoProc morvine() const {
        return reinterpret_cast<ExImpressaoNotaEspelhoProc>(lib.symbol("ex_impressao_nota_espelho_morvine"));
    }
    // Declared first so that it is destroyed last: members go in reverse order, and alias refers
    // to this connection until its own end.
    std::unique_ptr<db::Connection> conn;
    db::Database alias;
    host::PatchLibrary lib;
};

} // namespace

// Most runs go through the fixture, which makes a new database for each print. Those that need two
// runs on one form, an empty selection or a null form call the exported function themselves, and
// comando goes through the host's command line. Slots ending in _data supply the rows for the slot
// of the same name.
class TestEspelhoExecucao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { f_.make(); }
    // Runs before each test function and each data row. The dialog counter and answer live in the
    // shared fixture, so without this reset a cancelled dialog would carry over into the next
    // test.
    void init() {
        f_.dialogs = 0;
        f_.answerDialog = true;
    }

    void notasEmOrdemDeNumeroUmaPorPagina();
    void dialogoCanceladoNaoMudaNada();
    void visualizacaoNaoPerguntaImpressora();
    void consultasEscolhidas_data();
    void consultasEscolhidas();
    void cgcPorTipoDePessoa_data();
    void cgcPorTipoDePessoa();
    void falhaNoMeioAbandonaOTrabalho();
    void selecaoVaziaAbreEFecha();
    void formaNulaEhRecusada();
    void comando_data();
    void comando();

private:
    EspelhoFixture f_;
};

// The numbers are passed out of order on purpose: 1012, 1003, 1007 have to come out as pages 1003,
// 1007, 1012.
void TestEspelhoExecucao::notasEmOrdemDeNumeroUmaPorPagina() {
    const auto doc = f_.imprime(QStringLiteral("morvine"),
                                {QStringLiteral("1012"), QStringLiteral("1003"), QStringLiteral("1007")});
    const auto paginas = EspelhoFixture::paginas(doc);
    QCOMPARE(paginas.size(), 3);
    QCOMPARE(EspelhoFixture::celulas(paginas[0], 7, 148, 6), QStringLiteral("001003"));
    QCOMPARE(EspelhoFixture::celulas(paginas[1], 7, 148, 6), QStringLiteral("001007"));
    QCOMPARE(EspelhoFixture::celulas(paginas[2], 7, 148, 6), QStringLiteral("001012"));
    // One question for the whole job, not one per invoice.
    QCOMPARE(f_.dialogs, 1);
}

// With the dialog refused, the form's query must keep its text and stay open, and no job may reach
// the printer. The state is noted before the export and compared after it.
void TestEspelhoExecucao::dialogoCanceladoNaoMudaNada() {
    f_.answerDialog = false;
    QString sqlAntes;
    // Starts as true so that the last check fails if the callback below never runs.
    bool abertoDepois = true;
    const auto doc = f_.imprime(
        QStringLiteral("morvine"), {QStringLiteral("1001")}, {},
        [&](host::FormaEspelhoNotaSaida& forma) {
            QCOMPARE(forma.Q_Imprime_Nota.sqlText(), sqlAntes);
            QVERIFY(forma.Q_Imprime_Nota.isActive());
            abertoDepois = forma.RDprint.isOpen();
        },
        [&](host::FormaEspelhoNotaSaida& forma) {
            // This second callback is prepara, which runs before the export although it comes last
            // in the argument list. It opens the query so that there is an active state to
            // preserve.
            forma.Q_Imprime_Nota.open();
            sqlAntes = forma.Q_Imprime_Nota.sqlText();
        });
    QCOMPARE(f_.dialogs, 1);
    // The fixture returns an empty Document when the capture device got no job, so no pages here
    // is what a cancelled print gives.
    QVERIFY(doc.pages.isEmpty());
    QVERIFY(!abertoDepois);
}

void TestEspelhoExecucao::visualizacaoNaoPerguntaImpressora() {
    auto previa = std::make_shared<CaptureDevice>();
    // The returned document is ignored: it comes from the print device, while this job is expected
    // in previa.
    f_.imprime(QStringLiteral("morvine"), {QStringLiteral("1001")}, {}, {},
               [&](host::FormaEspelhoNotaSaida& forma) {
                   forma.RDprint.OpcoesPreview.Preview = true;
                   forma.RDprint.setPreviewDevice(previa);
               });
    QCOMPARE(f_.dialogs, 0);
    QCOMPARE(previa->jobs.size(), 1);
    QCOMPARE(previa->jobs.first().pages.size(), 1);
}

// The itens and observacoes columns name the form's query whose SQL must be in use after the run.
// The word host means the item query is still the one the form had before the export.
void TestEspelhoExecucao::consultasEscolhidas_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QStringList>("ajustes");
    QTest::addColumn<QString>("itens");
    QTest::addColumn<QString>("observacoes");
    // No WHERE clause: the method is cleared for every row of the configuration table.
    const QString semMetodo = QStringLiteral("UPDATE QUENO.CONFIG_QUENO SET CALCULO_FATURAMENTO = NULL");
    // Morvine swaps the item query only for the two invoicing methods.
    QTest::newRow("morvine, METODO_C, from an order") << "morvine"
                                                      << "1001" << QStringList{} << "MetodoC"
                                                      << "MetodoC";
    QTest::newRow("morvine, METODO_F, not from an order")
        << "morvine"
        << "1012"
        << QStringList{QStringLiteral("UPDATE QUENO.CONFIG_QUENO SET CALCULO_FATURAMENTO = 'METODO_F'")}
        << "Servico"
        << "MetodoC";
    QTest::newRow("morvine, method null keeps the host's item query")
        << "morvine"
        << "1001" << QStringList{semMetodo} << "host"
        << "MetodoC";
    QTest::newRow("morvine, a cattle buyer reads every observation")
        << "morvine"
        << "1001"
        << QStringList{QStringLiteral("UPDATE QUENO.CONFIG_QUENO SET CALCULO_FATURAMENTO = 'MARCHANT'")}
        << "host"
        << "Marchant";
    // The other plants always take the order or the service item query.
    QTest::newRow("perusa, any other method, from an order")
        << "perusa"
        << "1001"
        << QStringList{QStringLiteral("UPDATE QUENO.CONFIG_QUENO SET CALCULO_FATURAMENTO = 'OUTRO'")}
        << "MetodoC"
        << "MetodoC";
    QTest::newRow("tivoro, method null, not from an order") << "tivoro"
                                                            << "1012" << QStringList{semMetodo} << "Servico"
                                                            << "MetodoC";
}

void TestEspelhoExecucao::consultasEscolhidas() {
    QFETCH(QString, layout);
    QFETCH(QString, nota);
    QFETCH(QStringList, ajustes);
    QFETCH(QString, itens);
    QFETCH(QString, observacoes);
    QStringList itensDoHost;
    f_.imprime(
        layout, {nota}, ajustes,
        [&](host::FormaEspelhoNotaSaida& forma) {
            // A value other than MetodoC or Servico falls through to the host's own text, so a
            // misspelt name in a row would be compared with that.
            const QStringList esperado = itens == QLatin1String("MetodoC")   ? forma.Q_Item_Nota_MetodoC.sql()
                                         : itens == QLatin1String("Servico") ? forma.Q_Item_Nota_Servico.sql()
                                                                             : itensDoHost;
            // Compares the SQL text left in the query, not the rows it returned.
            QCOMPARE(forma.Q_Item_Nota.sql(), esperado);
            QCOMPARE(forma.Q_Observacao.sql(), observacoes == QLatin1String("Marchant")
                                                   ? forma.Q_ObservacaoMarchant.sql()
                                                   : forma.Q_Observacao_MetodoC.sql());
        },
        [&](host::FormaEspelhoNotaSaida& forma) { itensDoHost = forma.Q_Item_Nota.sql(); });
}

// The separators follow the type of person, not the digits present. A company gets 2.3.3/4-2 and a
// person 3.3.3-2, so an empty number leaves just "../-" or "..-".
void TestEspelhoExecucao::cgcPorTipoDePessoa_data() {
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QStringList>("ajustes");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("company, 14 digits") << "1001" << QStringList{} << "10.645.977/0001-10";
    QTest::newRow("person, 11 digits")
        << "1002"
        << QStringList{QStringLiteral(
               "UPDATE QUENO_VEN.CLIENTE SET CGC = '12345678901' WHERE CODIGO_CLIENTE = 2")}
        << "123.456.789-01";
    QTest::newRow("company without number")
        << "1001"
        << QStringList{QStringLiteral("UPDATE QUENO_VEN.CLIENTE SET CGC = NULL WHERE CODIGO_CLIENTE = 1")}
        << "../-";
    QTest::newRow("foreign: separators of a person") << "1007" << QStringList{} << "..-";
}

void TestEspelhoExecucao::cgcPorTipoDePessoa() {
    QFETCH(QString, nota);
    QFETCH(QStringList, ajustes);
    QFETCH(QString, esperado);
    const auto paginas = EspelhoFixture::paginas(f_.imprime(QStringLiteral("morvine"), {nota}, ajustes));
    // Reads one cell more than the expected text and wants a blank there, so that leftover digits
    // after a shorter number fail. For "..-" four cells are compared.
    QCOMPARE(EspelhoFixture::celulas(paginas[0], 17, 115, esperado.size() + 1), esperado + QLatin1Char(' '));
}

// A run that fails part-way prints nothing and leaves no job open: the next run prints.
void TestEspelhoExecucao::falhaNoMeioAbandonaOTrabalho() {
    // Built by hand because both runs must share one form, one library and one capture device; the
    // fixture would prepare a new database for each print.
    HostManual h(f_.database());
    db::Query q(QStringLiteral("Host_Teste"));
    // Writes the selection directly. Sequentials 1 and 2 are two invoices, which is why the good
    // run at the end gives two pages.
    q.setSql(QStringLiteral("INSERT INTO QUENO.CLAUSULA_IN (NUMERO, CHAVE) SELECT SEQUENCIAL_NOTA_SAIDA, 1 "
                            "FROM QUENO_VEN.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA IN (1, 2)"));
    q.execSql();
    host::FormaEspelhoNotaSaida forma(QStringLiteral("Host_Teste"), 1);
    auto captura = std::make_shared<CaptureDevice>();
    forma.RDprint.setPrintDevice(captura);
    const QStringList freteBom = forma.Q_Frete.sql();
    // The table does not exist, so the database refuses the statement when the run reaches the
    // freight query, after the job has begun.
    forma.Q_Frete.setSql(QStringLiteral("SELECT X.ALIQUOTA_ICMS FROM QUENO_VEN.TABELA_QUE_NAO_EXISTE X "
                                        "WHERE :sequencial_nota_saida = :TIPO_FRETE"));
    // The export takes the address of a form variable of the base type. The address of a pointer
    // to the derived form would not convert, hence this separate variable.
    TF_Espelho_Nota_Saida* variavel = &forma;
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, h.morvine()(&variavel));
    QVERIFY(!forma.RDprint.isOpen());
    QVERIFY(captura->jobs.isEmpty());

    forma.Q_Frete.setSql(freteBom);
    h.morvine()(&variavel);
    // The device has counted since before the failed run, so a total of one also shows that the
    // failure delivered nothing later.
    QCOMPARE(captura->jobs.size(), 1);
    QCOMPARE(captura->jobs.first().pages.size(), 2);
}

// No row is put into CLAUSULA_IN here. The run still opens and closes a job, which arrives as a
// single page without texts, unlike a cancelled dialog, which delivers no job.
void TestEspelhoExecucao::selecaoVaziaAbreEFecha() {
    HostManual h(f_.database());
    host::FormaEspelhoNotaSaida forma(QStringLiteral("Host_Teste"), 1);
    auto captura = std::make_shared<CaptureDevice>();
    forma.RDprint.setPrintDevice(captura);
    TF_Espelho_Nota_Saida* variavel = &forma;
    h.morvine()(&variavel);
    QCOMPARE(captura->jobs.size(), 1);
    QCOMPARE(captura->jobs.first().pages.size(), 1);
    QVERIFY(captura->jobs.first().pages.first().texts.isEmpty());
}

void TestEspelhoExecucao::formaNulaEhRecusada() {
    host::PatchLibrary lib;
    // Loaded but not bound with dbSync: the refusal of a null form does not depend on a
    // connection.
    lib.load(host::libraryPath({}));
    auto imprime =
        reinterpret_cast<ExImpressaoNotaEspelhoProc>(lib.symbol("ex_impressao_nota_espelho_morvine"));
    TF_Espelho_Nota_Saida* nenhuma = nullptr;
    // Two different nulls: a valid variable that holds no form, and then no variable at all. Both
    // must end in an exception that the host can catch as std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, imprime(&nenhuma));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, imprime(nullptr));
    // Comes after the last call because imprime points into the library.
    lib.unload();
}

// Return code 2 stands for arguments that cannot be used, 1 for an invoice number that is
// malformed or not found, and 0 for a finished print.
void TestEspelhoExecucao::comando_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("unknown layout") << QStringList{"--layout", "xpto", "--notas", "1001", "--device", "text"}
                                    << 2 << "Layout desconhecido: xpto";
    QTest::newRow("unknown device") << QStringList{"--layout", "morvine",  "--notas",
                                                   "1001",     "--device", "fax"}
                                    << 2 << "Destino desconhecido: fax";
    QTest::newRow("pdf without file")
        << QStringList{"--layout", "morvine", "--notas", "1001", "--device", "pdf"} << 2
        << "--device pdf exige --out ARQUIVO";
    // One missing invoice fails the command even though 1001 exists.
    QTest::newRow("invoice not found")
        << QStringList{"--layout", "morvine", "--notas", "1001,99999", "--device", "text"} << 1
        << "Nota de saída 99999 não encontrada";
    QTest::newRow("bad number") << QStringList{"--layout", "morvine", "--notas", "12a", "--device", "text"}
                                << 1 << "Número de nota inválido: 12a";
    // The @ is a placeholder that comando replaces with a path in its temporary directory, which
    // is not known yet when the rows are built.
    QTest::newRow("text to a file") << QStringList{"--layout", "morvine", "--notas", "1001,1002",
                                                   "--device", "text",    "--out",   "@"}
                                    << 0 << "Espelho morvine: 2 nota(s), 2 página(s).";
}

void TestEspelhoExecucao::comando() {
    QFETCH(QStringList, args);
    QFETCH(int, rc);
    QFETCH(QString, mensagem);
    QTemporaryDir dir;
    const QString saida = dir.filePath(QStringLiteral("espelho.txt"));
    args.replaceInStrings(QStringLiteral("@"), saida);
    // Prepending builds the front in reverse: the final order is espelho, --db, the database path,
    // then the arguments of the row.
    args.prepend(f_.database());
    args.prepend(QStringLiteral("--db"));
    args.prepend(QStringLiteral("espelho"));
    QString textoOut, textoErr;
    QTextStream out(&textoOut), err(&textoErr);
    QCOMPARE(host::run(args, out, err), rc);
    // The row does not say which stream carries the message, so both are searched, and both are
    // shown on failure.
    QVERIFY2((textoOut + textoErr).contains(mensagem), qPrintable(textoOut + textoErr));
    if (rc == 0) {
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList paginas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\f'));
        // Two parts mean exactly one form feed, between the pages; one after the last page would
        // make three.
        QCOMPARE(paginas.size(), 2);
        QCOMPARE(paginas[1].split(QLatin1Char('\n')).value(6).mid(147, 6), QStringLiteral("001002"));
    }
}

QTEST_MAIN(TestEspelhoExecucao)
#include "tst_espelho_execucao.moc"
