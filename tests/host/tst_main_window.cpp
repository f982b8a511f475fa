// The host's main window as a user drives it, offscreen: the library loaded with dlopen on a fresh
// demo database, each menu reaching its export or window.

#include "../library/demo_fixture.h"
#include "../library/modal_answerer.h"

#include <banco_host.h>
#include <host_commands.h>
#include <invoice_picker.h>
#include <main_window.h>
#include <query_model.h>
#include <soap_browser.h>
#include <sql_console.h>

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/i18n/language.h>
#include <corvanta/soap/registry.h>
#include <corvanta/textprint/preview.h>
#include <corvanta/ui/messagebox.h>

#include <QAction>
#include <QInputDialog>
#include <QTableView>
#include <QTreeWidget>

#include <sqlite3.h>
#include <unistd.h>

using namespace corvanta;

namespace {

// The default library of abre(). Tests that need a fake or a missing library pass their own path
// instead.
QString bibliotecaReal() {
    return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so");
}

// The server's clock moved by some seconds, as a skewed server shows it.
qint64 g_desvio = 0;
// Reads g_desvio on each call, so a test can move the clock after registering it. With 14400
// seconds, 10:00:00 is reported as 14:00:00.
void sysdateDesviado(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray t = QDateTime::currentDateTime()
                             .addSecs(g_desvio)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             .toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, which is needed because the
    // byte array dies with this function.
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

// One value of a statement on a connection of the test's own.
core::Variant valor(const QString& path, const QString& sql) {
    // Another connection sees only what was committed to the file, not what the window's session
    // keeps to itself. Only the first column of the first row is read, and an empty result gives a
    // default Variant.
    auto conn = db::openSqlite(&db::Session::defaultSession(), path);
    auto c = conn->execute(sql, {});
    QVector<core::Variant> row;
    return c->fetch(row) ? row[0] : core::Variant();
}

// Like valor(), but takes the first column of every row, in the order the statement returns them.
QStringList linhas(const QString& path, const QString& sql) {
    auto conn = db::openSqlite(&db::Session::defaultSession(), path);
    auto c = conn->execute(sql, {});
    QVector<core::Variant> row;
    QStringList l;
    while (c->fetch(row))
        l << row[0].toString();
    return l;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensBindsAndShowsStatus();
    void priceReportExportIsCalledModal();
    void pickerSelectionPrintsInNumberOrder();
    void pickerFiltersAndFetchesAsItScrolls();
    void accountingFailureReachesInconsistencyReport();
    void sqlConsoleShowsRowsAndDatabaseErrors();
    void servicesTreeShowsRegistrations();
    void companyAndLanguageChangesRebind();
    void sairCallsLibExitOnce();
    void libraryLoadFailureLeavesWindowUsable();
    void badDatabase_data();
    void badDatabase();
    void withoutDisplayKeepsSummary();

private:
    std::unique_ptr<host::JanelaPrincipal> abre(const QString& biblioteca = bibliotecaReal());
    // Finds an action by its object name, not its visible text, so it works in any language. A
    // wrong name gives null, and most callers use the result directly.
    QAction* acao(host::JanelaPrincipal& j, const char* nome) {
        return j.findChild<QAction*>(QString::fromLatin1(nome));
    }

    DemoFixture demo_;
    QString path_;
    QStringList mensagens_;
};

void TestMainWindow::initTestCase() {
    demo_.make();
    qputenv("CORVANTA_PATCH_LIBRARY", bibliotecaReal().toLocal8Bit());
}

// A new database for each test and each data row, so a changed company, leftover session rows or a
// cleared report can't reach the next one.
void TestMainWindow::init() {
    path_ = demo_.fresh();
    mensagens_.clear();
    // Answers each box with Ok without showing it. Tests compare the collected texts, so an
    // unexpected message fails them too.
    ui::setMessageBoxResponder([this](const ui::MessageBoxRequest& r) {
        mensagens_ << r.text;
        return ui::ModalResult::Ok;
    });
}

void TestMainWindow::cleanup() {
    // Tests hold their window in a local pointer, so it is already destroyed when this runs. The
    // clock offset is global and would otherwise stay moved for the next test.
    ui::setMessageBoxResponder({});
    g_desvio = 0;
}

// The caller owns the window. Objects declared after it in a test, such as a ModalAnswerer, are
// destroyed before it.
std::unique_ptr<host::JanelaPrincipal> TestMainWindow::abre(const QString& biblioteca) {
    host::ParametrosJanela p;
    p.dbPath = path_;
    p.library = biblioteca;
    auto j = std::make_unique<host::JanelaPrincipal>(p);
    j->show();
    return j;
}

void TestMainWindow::opensBindsAndShowsStatus() {
    auto j = abre();
    // On failure the collected messages are printed, which tells why the library was not bound.
    QVERIFY2(j->vinculada(), qPrintable(mensagens_.join(QLatin1Char('\n'))));
    // DBSync took the session rows and rides on the window's connection.
    QCOMPARE(valor(path_, QStringLiteral("select count(*) from queno.queno_session")).toInt(), 0);
    db::Database* data = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    QVERIFY(data);
    QCOMPARE(data->handle(), j->conexao());
    QVERIFY(data->params().contains(QStringLiteral("DEFAULT COMPANY=1")));
    QVERIFY(data->params().contains(QStringLiteral("USER NAME=QUENO")));
    const QStringList status = j->textosStatus();
    QCOMPARE(status.at(0), QStringLiteral("Empresa: 1 - MORVINE INDUSTRIA DE ALIMENTOS LTDA"));
    QCOMPARE(status.at(1), QStringLiteral("Usuário: QUENO"));
    // Compared only up to the date, so the text that follows it can't make the test depend on the
    // moment it runs.
    QVERIFY(status.at(2).startsWith(QStringLiteral("Servidor: ") +
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QCOMPARE(status.at(3), QStringLiteral("Idioma: Português"));
    // The menus, in the ERP's words.
    QCOMPARE(acao(*j, "acaoVEN119")->text(), QStringLiteral("Relatório Múltiplas Tabelas de Preço (VEN119)"));
    QCOMPARE(acao(*j, "acaoEspelho")->text(), QStringLiteral("Espelho de notas fiscais"));
    QCOMPARE(acao(*j, "acaoContabilizar")->text(), QStringLiteral("Contabilizar nota"));
    QCOMPARE(acao(*j, "acaoConsultaSql")->text(), QStringLiteral("Consulta SQL"));
    QCOMPARE(acao(*j, "acaoServicos")->text(), QStringLiteral("Serviços (SOAP)"));
    QVERIFY(acao(*j, "acaoEmpresa5"));
    QVERIFY(mensagens_.isEmpty());
}

void TestMainWindow::priceReportExportIsCalledModal() {
    auto j = abre();
    // Only the modal call checks the clocks: the warning proves the export ran, and modal.
    g_desvio = 4 * 3600;
    // SQLite functions belong to one connection, so this is registered on the window's own handle,
    // after it was opened. The same name, argument count and encoding replace an ORA_SYSDATE
    // already defined there. The server then seems four hours ahead of the local clock.
    sqlite3_create_function(db::sqlite::nativeHandle(j->conexao()), "ORA_SYSDATE", 0, SQLITE_UTF8, nullptr,
                            sysdateDesviado, nullptr, nullptr);
    acao(*j, "acaoVEN119")->trigger();
    // The whole list is compared, so a second warning or any other message fails as well.
    QCOMPARE(mensagens_,
             QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")});
}

void TestMainWindow::pickerSelectionPrintsInNumberOrder() {
    auto j = abre();
    acao(*j, "acaoEspelho")->trigger();
    auto* seletor = j->findChild<host::SeletorNotas*>();
    QVERIFY(seletor && seletor->isVisible());
    QCOMPARE(seletor->layoutEscolhido(), QStringLiteral("morvine"));
    // Numbers are passed out of order on purpose. The picker must give back invoice sequences in
    // ascending order: 1003, 1007 and 1012 are sequences 3, 7 and 12 in the demo data.
    seletor->selecionaNumeros({1012, 1003, 1007});
    QCOMPARE(seletor->selecionadas(), (std::vector<qint64>{3, 7, 12}));

    QStringList selecao;
    QList<QStringList> paginas;
    // Runs while imprime() waits on the modal preview, so both lists are filled by the time that
    // call returns. Closing the window is what lets it return.
    ModalAnswerer answerer([&](QWidget* w) {
        if (auto* preview = qobject_cast<textprint::PreviewWindow*>(w)) {
            // While the preview is open the library has read the selection the window wrote.
            selecao = linhas(
                path_,
                QStringLiteral("select NUMERO from queno.clausula_in where CHAVE = 1 order by NUMERO"));
            for (const textprint::Page& p : preview->document().pages) {
                QStringList textos;
                for (const textprint::PlacedText& t : p.texts)
                    textos << t.text;
                paginas << textos;
            }
        }
        w->close();
    });
    QVERIFY(seletor->imprime(host::DestinoEspelho::Visualizar));
    QCOMPARE(answerer.count(), 1);
    // The selection is the picker's session's own: another connection sees none of it (the pages below
    // show what it held, in number order).
    QCOMPARE(selecao, QStringList{});
    QCOMPARE(paginas.size(), 3);
    const QStringList numeros = {QStringLiteral("001003"), QStringLiteral("001007"),
                                 QStringLiteral("001012")};
    // Page i must hold number i, so this checks the order and not just the presence: 001003 on the
    // first page, 001012 on the third, although 1012 was chosen first.
    for (int i = 0; i < 3; ++i) {
        bool achou = false;
        for (const QString& t : paginas[i])
            achou = achou || t.trimmed() == numeros[i];
        QVERIFY2(achou, qPrintable(QStringLiteral("página %1 sem a nota %2").arg(i + 1).arg(numeros[i])));
    }
    // The selection is cleared after the print.
    QVERIFY(linhas(path_, QStringLiteral("select NUMERO from queno.clausula_in")).isEmpty());
    QVERIFY(mensagens_.isEmpty());
}

void TestMainWindow::pickerFiltersAndFetchesAsItScrolls() {
    auto j = abre();
    acao(*j, "acaoEspelho")->trigger();
    auto* seletor = j->findChild<host::SeletorNotas*>();
    QVERIFY(seletor);
    const int total =
        valor(path_, QStringLiteral("select count(*) from queno_ven.nota_saida where codigo_empresa = 1"))
            .toInt();
    // Precondition for the rest: with no more invoices than one batch, there would be nothing left
    // to fetch when scrolling.
    QVERIFY(total > host::SeletorNotas::kLote);
    QCOMPARE(seletor->modelo()->rowCount(), host::SeletorNotas::kLote);
    QVERIFY(seletor->modelo()->canFetchMore(QModelIndex()));
    seletor->grade()->scrollToBottom();
    // Fetching may wait for the event loop, so the check is retried while events are processed
    // instead of being made once.
    QTRY_VERIFY(seletor->modelo()->rowCount() > host::SeletorNotas::kLote);

    // A range wide enough to hold the demo's invoices, so only the client or number filter decides
    // what is found.
    const QDate de(2000, 1, 1), ate(2099, 12, 31);
    // A typed value goes in as a parameter: quotes are just characters of a name.
    seletor->setFiltros(de, ate, QStringLiteral("' OR 1=1 --"), QString());
    // True with no rows means the statement ran and no client matched. Pasted into the SQL, the
    // quote would have changed the condition itself.
    QVERIFY(seletor->pesquisa());
    QCOMPARE(seletor->modelo()->rowCount(), 0);
    seletor->setFiltros(de, ate, QString(), QStringLiteral("1013"));
    QVERIFY(seletor->pesquisa());
    QCOMPARE(seletor->modelo()->rowCount(), 1);
    // The filter takes the invoice number, while this column holds the sequence: 1013 is the row
    // with sequence 13.
    QCOMPARE(seletor->modelo()->valor(0, QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).toInt(), qint64(13));
    seletor->setFiltros(de, ate, QString(), QStringLiteral("10x"));
    // A number that can't be read makes pesquisa() return false. The single message expected below
    // also shows that the two earlier searches warned of nothing.
    QVERIFY(!seletor->pesquisa());
    QCOMPARE(mensagens_, QStringList{QStringLiteral("Número de nota inválido: 10x")});
}

void TestMainWindow::accountingFailureReachesInconsistencyReport() {
    auto j = abre();
    QStringList janelas;
    // One callback serves both windows, which open one after the other: it types 1013 into the
    // question and accepts, then closes whatever comes next. The names are kept in order of
    // appearance.
    ModalAnswerer answerer([&](QWidget* w) {
        janelas << w->objectName();
        if (auto* pergunta = qobject_cast<QInputDialog*>(w)) {
            pergunta->setIntValue(1013);
            pergunta->accept();
        } else {
            w->close();
        }
    });
    acao(*j, "acaoContabilizar")->trigger();
    // Checked before at(1), because a failed QCOMPARE leaves the test and so prevents an index out
    // of range.
    QCOMPARE(janelas.size(), 2);
    QCOMPARE(janelas.at(1), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    // The report clears what it showed.
    QCOMPARE(
        valor(path_, QStringLiteral("select count(*) from queno_fis.inconsistencia_contabilizacao")).toInt(),
        0);
}

void TestMainWindow::sqlConsoleShowsRowsAndDatabaseErrors() {
    auto j = abre();
    acao(*j, "acaoConsultaSql")->trigger();
    auto* console = j->findChild<host::ConsoleSql*>();
    QVERIFY(console && console->isVisible());
    console->setSql(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM QUENO_FIS.EMPRESA ORDER BY 1"));
    QVERIFY(console->executa());
    // Sorted by company code, so row 1 is the second company.
    QCOMPARE(console->modelo()->rowCount(), 6);
    QCOMPARE(console->modelo()->valor(1, QStringLiteral("RAZAO_SOCIAL")).toString(),
             QStringLiteral("FRIGORÍFICO PERUSA LTDA"));
    // The console runs on the host's own session: it sees the host's current company.
    console->setSql(QStringLiteral("SELECT QUENO.PKG_QUENO.GET_EMPRESA E FROM DUAL"));
    QVERIFY(console->executa());
    QCOMPARE(console->modelo()->valor(0, QStringLiteral("E")).toInt(), qint64(1));
    console->setSql(QStringLiteral("SELECT X FROM QUENO.NAO_EXISTE"));
    // The failure must show in three places: the return value, exactly one message box, and the
    // console's status text.
    QVERIFY(!console->executa());
    QCOMPARE(mensagens_.size(), 1);
    QVERIFY2(mensagens_.at(0).contains(QStringLiteral("ORA-00942"), Qt::CaseInsensitive),
             qPrintable(mensagens_.at(0)));
    QVERIFY(console->situacao().startsWith(QStringLiteral("Erro: ")));
}

void TestMainWindow::servicesTreeShowsRegistrations() {
    auto j = abre();
    acao(*j, "acaoServicos")->trigger();
    auto* servicos = j->findChild<host::NavegadorServicos*>();
    QVERIFY(servicos && servicos->isVisible());
    // The tree has fixed top-level positions: item 0 holds the interfaces and item 1 the types.
    QTreeWidgetItem* interfaces = servicos->arvore()->topLevelItem(0);
    QCOMPARE(interfaces->childCount(), int(soap::invokableRegistry().interfaces().size()));
    // Each load of the library registers again (the registry outlives it): four distinct interfaces.
    QSet<QString> nomes;
    // The child count includes repeated registrations, so names go through a set to count the
    // distinct interfaces whatever ran earlier in this process.
    for (int i = 0; i < interfaces->childCount(); ++i)
        nomes.insert(interfaces->child(i)->text(0));
    QCOMPARE(nomes.size(), 4);
    QTreeWidgetItem* primeira = interfaces->child(0);
    QVERIFY(primeira->childCount() > 0);
    // Selecting an item refreshes the description. Here a child of the interface is selected, yet
    // the text must still open with the interface's own name.
    servicos->arvore()->setCurrentItem(primeira->child(0));
    QVERIFY(servicos->descricao().startsWith(primeira->text(0) + QStringLiteral(" (")));
    QVERIFY(servicos->descricao().contains(QStringLiteral("operações: ")));
    QTreeWidgetItem* tipos = servicos->arvore()->topLevelItem(1);
    QVERIFY(tipos->childCount() >= 4);
    servicos->arvore()->setCurrentItem(tipos->child(0)->child(0));
    QVERIFY(
        servicos->descricao().contains(QStringLiteral("nome XML: ") + tipos->child(0)->child(0)->text(0)));
}

void TestMainWindow::companyAndLanguageChangesRebind() {
    auto j = abre();
    // Baseline before any change: Qt's own button text is already in Portuguese, the language the
    // window starts in.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    acao(*j, "acaoEmpresa2")->trigger();
    db::Database* data = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    QVERIFY(data);
    QVERIFY(data->params().contains(QStringLiteral("DEFAULT COMPANY=2")));
    // Asks through the library's named database instead of the host's pointer, so it shows that
    // the session behind Data_Base really moved to company 2.
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), qint64(2));
    // Closed before the language change, so no cursor stays open on the connection while the
    // window binds again.
    q.close();
    QCOMPARE(j->textosStatus().at(0), QStringLiteral("Empresa: 2 - FRIGORÍFICO PERUSA LTDA"));
    QVERIFY(acao(*j, "acaoEmpresa2")->isChecked());

    acao(*j, "acaoIdioma2")->trigger();
    auto* idioma = i18n::LanguageDispatcher::find(QStringLiteral("siLangDispatcher_Main"));
    QVERIFY(idioma);
    QCOMPARE(idioma->activeLanguage(), 2);
    // data was looked up before this change and is read again here, so the database object has to
    // survive a new binding with only its parameters replaced.
    QVERIFY(data->params().contains(QStringLiteral("LANGUAGE=2")));
    // Changing the language must carry the chosen company along and not fall back to company 1.
    QVERIFY(data->params().contains(QStringLiteral("DEFAULT COMPANY=2")));
    QCOMPARE(j->textosStatus().at(3), QStringLiteral("Idioma: Espanhol"));
    acao(*j, "acaoIdioma3")->trigger();
    QCOMPARE(idioma->activeLanguage(), 3);
    // Language 3 gives the English text, and language 1 below brings the Portuguese one back, so
    // translations are swapped in both directions.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    acao(*j, "acaoIdioma1")->trigger();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Every binding took its rows.
    QCOMPARE(valor(path_, QStringLiteral("select count(*) from queno.queno_session")).toInt(), 0);
    QVERIFY(mensagens_.isEmpty());
}

void TestMainWindow::sairCallsLibExitOnce() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("chamadas.txt"));
    // Set before the window opens, so that DBSync, the first call expected in the log, is written
    // too.
    qputenv("CORVANTA_FAKE_LOG", log.toLocal8Bit());
    auto j = abre(QStringLiteral(CORVANTA_FAKE_PATCH));
    acao(*j, "acaoVEN119")->trigger();
    acao(*j, "acaoSair")->trigger();
    QVERIFY(!j->isVisible());
    // Destroying the window before reading the log gives its destructor the chance to call LibExit
    // again. A second call would add a fourth entry to the list.
    j.reset();
    qunsetenv("CORVANTA_FAKE_LOG");
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each call is one line, and SkipEmptyParts drops the empty piece after the last line break.
    const QStringList chamadas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(chamadas,
             (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_RTabelaPrecoMultiplas modal"),
                          QStringLiteral("LibExit")}));
}

void TestMainWindow::libraryLoadFailureLeavesWindowUsable() {
    auto j = abre(QStringLiteral("/nao/existe/libcorvanta_patch.so"));
    QVERIFY(!j->vinculada());
    QCOMPARE(mensagens_.size(), 1);
    QVERIFY(mensagens_.at(0).startsWith(QStringLiteral("A biblioteca não pôde ser carregada")));
    // Only actions that need the library are disabled. The SQL console stays enabled below,
    // because it runs on the host's own session.
    QVERIFY(!acao(*j, "acaoVEN119")->isEnabled());
    QVERIFY(!acao(*j, "acaoEspelho")->isEnabled());
    QVERIFY(!acao(*j, "acaoServicos")->isEnabled());
    // No session rows are left for a library that never took them.
    QCOMPARE(valor(path_, QStringLiteral("select count(*) from queno.queno_session")).toInt(), 0);
    QVERIFY(acao(*j, "acaoConsultaSql")->isEnabled());
    acao(*j, "acaoConsultaSql")->trigger();
    auto* console = j->findChild<host::ConsoleSql*>();
    QVERIFY(console);
    console->setSql(QStringLiteral("SELECT COUNT(*) N FROM QUENO_FIS.EMPRESA"));
    QVERIFY(console->executa());
    QCOMPARE(console->modelo()->valor(0, QStringLiteral("N")).toInt(), qint64(6));
}

// caso selects how badDatabase() prepares the file, and inicio is how the message must begin. The
// part that names the cause is set in the matching branch there.
void TestMainWindow::badDatabase_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("inicio");
    QTest::newRow("missing") << "missing"
                             << "Banco de dados não encontrado: ";
    QTest::newRow("not SQLite") << "texto"
                                << "O arquivo ";
    QTest::newRow("another schema") << "outro"
                                    << "O banco de dados ";
    QTest::newRow("a folder") << "pasta"
                              << "";
    QTest::newRow("read-only") << "somente-leitura"
                               << "O banco de dados ";
}

// Each case prepares a bad path, then takes it through three entrances: the check function, the
// window's constructor and the command line. All must refuse it without a message box.
void TestMainWindow::badDatabase() {
    QFETCH(QString, caso);
    QFETCH(QString, inicio);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("banco.db"));
    QString esperado;
    if (caso == QLatin1String("texto")) {
        // The file is closed when this block ends, so its content is on disk before the path is
        // checked.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é um banco de dados, só texto qualquer\n");
        esperado = QStringLiteral("não é um banco de dados SQLite");
    } else if (caso == QLatin1String("outro")) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Creating a table makes this a real SQLite file. sqlite3_open alone would write no
        // database header, and the case would not test a foreign schema.
        sqlite3_exec(db, "CREATE TABLE CLIENTES (ID INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        esperado = QStringLiteral("não é do Corvanta");
    } else if (caso == QLatin1String("pasta")) {
        path = dir.path();
        esperado = QStringLiteral("não é um arquivo");
    } else if (caso == QLatin1String("somente-leitura")) {
        if (geteuid() == 0)
            QSKIP("root writes any file: nothing is read-only to it");
        // The permissions are changed on a copy, so the fixture's own database stays writable.
        QFile::copy(demo_.fresh(), path);
        QFile::setPermissions(path, QFile::ReadOwner);
        esperado = QStringLiteral("somente leitura");
    } else {
        // The "missing" row ends here: nothing is created at path, and the message must point to
        // the init-demo command.
        esperado = QStringLiteral("init-demo");
    }
    // Taken before the first check. For the missing file the list is empty, so a database created
    // by merely trying to open the path would show up in the comparison at the end.
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);
    const QString problema = host::problemaDoBanco(path);
    QVERIFY(problema.startsWith(inicio));
    QVERIFY2(problema.contains(esperado), qPrintable(problema));
    host::ParametrosJanela p;
    p.dbPath = path;
    // The constructor must throw instead of leaving a window without a database, and the temporary
    // is never shown.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, host::JanelaPrincipal{p});
    // The command line tells the same on standard error and leaves the folder as it was.
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(host::run({QStringLiteral("--db"), path}, o, e), 1);
    e.flush();
    // Trimming drops the line break around the printed text, so it must equal the check function's
    // message exactly.
    QCOMPARE(err.trimmed(), problema);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes);
    QVERIFY(mensagens_.isEmpty());
}

void TestMainWindow::withoutDisplayKeepsSummary() {
    QString out, err;
    QTextStream o(&out), e(&err);
    // Success is expected although no window can be shown: the summary is printed for company 2,
    // as chosen by the option.
    QCOMPARE(
        host::run({QStringLiteral("--db"), path_, QStringLiteral("--company"), QStringLiteral("2")}, o, e),
        0);
    o.flush();
    QVERIFY2(out.contains(QStringLiteral("Empresa atual: 2 - FRIGORÍFICO PERUSA LTDA")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Para abri-la, execute com uma tela")));
    // Earlier tests destroyed their windows with their local pointers, so a main window found here
    // could only have been left by this call.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<host::JanelaPrincipal*>(w));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
