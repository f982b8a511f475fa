// The library as a host uses it: loaded with dlopen, bound with DBSync, released with LibExit.

#include "demo_fixture.h"

#include <library_loader.h>

#include <corvanta/core/variant.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/i18n/language.h>
#include <corvanta/ui/messagebox.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

using namespace corvanta;

namespace {
// The build directory comes from the environment, so CORVANTA_BUILD_DIR must be set before the
// tests run; without it the path would begin at /lib.
QString libraryFile() {
    return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so");
}

// The server's clock of the connection, moved by a number of seconds, as a skewed server would show.
double g_clockOffset = 0;
// SQL function without arguments that returns the local time, shifted by g_clockOffset, as text in
// whole seconds.
void skewedSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray t = QDateTime::currentDateTime()
                             .addSecs(qint64(g_clockOffset))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             .toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text at once, which it must, since t is gone when the
    // function returns.
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}
} // namespace

// Plays the host: every test opens a connection, loads the library, calls its exported routines
// and then looks at what they left behind. Both sides share the default database session and the
// registry of language dispatchers, so the test finds the library's objects there by name.
class TestLibraryExports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { demo_.make(); }
    void init();
    void cleanup();

    void dbSyncTakesOverSessionParameters();
    void language_data();
    void language();
    void emptySessionTable();
    void handleRefused_data();
    void handleRefused();
    void libExitLeavesHostConnectionOpen();
    void reconnectAfterDbSyncRunsConnectHandler();
    void clockCheck_data();
    void clockCheck();
    void mirrorInvoiceExportsRefuseAMissingForm();
    void exportsExactlyTheRoutinesOfTheHost();

private:
    QStringList sessionNames();
    DemoFixture demo_;
    QString path_;
    // Declared before lib_, so that the library is released first even when the members are simply
    // destroyed.
    std::unique_ptr<db::Connection> conn_;
    host::PatchLibrary lib_;
};

// The connection belongs to the default session on purpose, because DBSync refuses a handle of any
// other.
void TestLibraryExports::init() {
    path_ = demo_.fresh();
    conn_ = db::openSqlite(&db::Session::defaultSession(), path_);
    lib_.load(libraryFile());
}

// The library goes before the connection it may be attached to. After
// libExitLeavesHostConnectionOpen() this is a second unload, so unload() has to bear being called
// twice. The responder is cleared because the one in clockCheck() refers to local variables of
// that test.
void TestLibraryExports::cleanup() {
    lib_.unload();
    conn_.reset();
    ui::setMessageBoxResponder({});
}

// Reads the table through the host's connection, in the order of N_VALUE; an empty list means that
// DBSync has taken all the rows.
QStringList TestLibraryExports::sessionNames() {
    auto c = conn_->execute(QStringLiteral("select NAME from queno.queno_session order by N_VALUE"), {});
    QStringList names;
    QVector<core::Variant> row;
    while (c->fetch(row))
        names << row[0].toString();
    return names;
}

void TestLibraryExports::dbSyncTakesOverSessionParameters() {
    host::writeSessionParameters(conn_.get(),
                                 {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path_},
                                  {QStringLiteral("USER NAME"), QStringLiteral("QUENO")},
                                  {QStringLiteral("LANGUAGE"), QStringLiteral("1")}});
    lib_.dbSync(conn_.get());
    // Written in small letters while the other tests use "Data_Base": the lookup ignores case.
    db::Database* d = db::Session::defaultSession().findDatabase(QStringLiteral("data_base"));
    QVERIFY(d);
    // The parameters keep the order in which the host wrote them.
    QCOMPARE(d->params(), (QStringList{QStringLiteral("SERVER NAME=sqlite:") + path_,
                                       QStringLiteral("USER NAME=QUENO"), QStringLiteral("LANGUAGE=1")}));
    QVERIFY(sessionNames().isEmpty());
    // The library rides on the host's own connection.
    QCOMPARE(d->handle(), conn_.get());
}

void TestLibraryExports::language_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("Spanish") << "2" << 2;
    QTest::newRow("English") << "3" << 3;
    // A value that is no number and a parameter that is missing both lead to language 1.
    QTest::newRow("not a number") << "dois" << 1;
    QTest::newRow("missing") << QString() << 1;
}

void TestLibraryExports::language() {
    QFETCH(QString, value);
    QFETCH(int, expected);
    // A null value stands for the "missing" case, in which no LANGUAGE row is written at all.
    if (!value.isNull())
        host::writeSessionParameters(conn_.get(), {{QStringLiteral("LANGUAGE"), value}});
    lib_.dbSync(conn_.get());
    auto* dispatcher = i18n::LanguageDispatcher::find(QStringLiteral("siLangDispatcher_Main"));
    QVERIFY(dispatcher);
    QCOMPARE(dispatcher->activeLanguage(), expected);
}

// A host that writes no parameters is no error: the list stays empty and the language is 1.
void TestLibraryExports::emptySessionTable() {
    lib_.dbSync(conn_.get());
    db::Database* d = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    QVERIFY(d->params().isEmpty());
    QCOMPARE(i18n::LanguageDispatcher::find(QStringLiteral("siLangDispatcher_Main"))->activeLanguage(), 1);
}

void TestLibraryExports::handleRefused_data() {
    QTest::addColumn<bool>("otherSession");
    QTest::addColumn<QString>("message");
    QTest::newRow("handle of another session") << true << "Database handle owned by a different session";
    QTest::newRow("not a handle") << false << "Handle de banco de dados inválido";
}

void TestLibraryExports::handleRefused() {
    QFETCH(bool, otherSession);
    QFETCH(QString, message);
    // Declared before foreign, so that the connection is destroyed while its session still exists.
    db::Session other(QStringLiteral("Outra"));
    std::unique_ptr<db::Connection> foreign;
    // Gives an address that can be read but holds no connection, so DBSync has to recognise by
    // itself that this is no handle.
    int notAHandle = 0;
    void* handle = &notAHandle;
    if (otherSession) {
        foreign = db::openSqlite(&other, path_);
        handle = foreign.get();
    }
    // Bound by name, as a host does it, which lets the test pass an untyped pointer.
    auto f = reinterpret_cast<DBSyncProc>(lib_.symbol("DBSync"));
    try {
        // The exception crosses the library's boundary and is caught here by its standard base
        // class; its text is UTF-8.
        f(nullptr, handle, nullptr);
        QFAIL("DBSync accepted a bad handle");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestLibraryExports::libExitLeavesHostConnectionOpen() {
    lib_.dbSync(conn_.get());
    lib_.unload();
    // Unloading takes the library's database object out of the session both sides share, while the
    // query below shows that the host's connection still works.
    QVERIFY(!db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base")));
    auto c = conn_->execute(QStringLiteral("select count(*) N from QUENO_FIS.EMPRESA"), {});
    QVector<core::Variant> row;
    QVERIFY(c->fetch(row));
    QVERIFY(row[0].toInt() > 0);
}

// Two companies tell the connections apart: the host sets 1 on its own, and DEFAULT COMPANY asks
// for 2. Attaching to the open connection must leave 1 alone; only a connection the library opens
// itself runs the handler and gets 2.
void TestLibraryExports::reconnectAfterDbSyncRunsConnectHandler() {
    host::writeSessionParameters(conn_.get(),
                                 {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path_},
                                  {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("2")}});
    host::setHostCompany(conn_.get(), 1);
    lib_.dbSync(conn_.get());
    db::Database* d = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 1);
    // Closed and reopened, the library connects on its own with the host's parameters.
    d->close();
    // The query finds its database by name, so reopening it makes the closed database connect
    // again from the parameters taken over by DBSync.
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 2);
    QVERIFY(d->handle() != conn_.get());
}

void TestLibraryExports::clockCheck_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("warned");
    QTest::newRow("same clock") << 0 << false;
    // Ten seconds short of the limit, because the server's time is cut to whole seconds and some
    // time passes before it is compared. The exact limit is tested on fixed times in
    // TestGlobalLibrary::relogios().
    QTest::newRow("server just under 3 hours ahead") << 10790 << false;
    QTest::newRow("server just under 3 hours behind") << -10790 << false;
    QTest::newRow("server 3 hours and a minute ahead") << 10860 << true;
    QTest::newRow("server 3 hours and a minute behind") << -10860 << true;
}

void TestLibraryExports::clockCheck() {
    QFETCH(int, offset);
    QFETCH(bool, warned);
    g_clockOffset = offset;
    // Replaces ORA_SYSDATE on the host's connection, which the library then shares through DBSync.
    // The replacement belongs to this connection alone and goes with it in cleanup().
    sqlite3_create_function(db::sqlite::nativeHandle(conn_.get()), "ORA_SYSDATE", 0, SQLITE_UTF8, nullptr,
                            skewedSysdate, nullptr, nullptr);
    lib_.dbSync(conn_.get());
    QStringList shown;
    // Stays true when no box appears, so it means something only together with the comparison of
    // shown.
    bool warningWithOk = true;
    // Answers each message box in place of a user; otherwise the test would wait for a click.
    ui::setMessageBoxResponder([&](const ui::MessageBoxRequest& r) {
        shown << r.text;
        warningWithOk = warningWithOk && r.type == ui::MsgType::Warning &&
                        r.buttonOrder == QList<ui::MsgButton>{ui::MsgButton::OK};
        return ui::ModalResult::Ok;
    });
    // The form, when it opens, is closed as the user would; its filters go to a folder of the test.
    QTemporaryDir tmp;
    // Kept so that it can be put back once the form has closed.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QString opened;
    QTimer closer;
    // The export returns only when its modal form is closed, so the timer, running in the form's
    // own event loop, has to close it. It looks every 10 ms, since the moment the form appears
    // isn't known, and notes the title first.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            opened = w->windowTitle();
            w->close();
        }
    });
    closer.start(10);
    auto f = reinterpret_cast<ExFRTabelaPrecoMultiplasProc>(lib_.symbol("Ex_F_RTabelaPrecoMultiplas"));
    f(nullptr, 1);
    closer.stop();
    qputenv("TMPDIR", tmpdir);
    // An empty title means that no form opened: after the warning the routine gives up.
    QCOMPARE(opened, warned ? QString() : QStringLiteral("Relatório Múltiplas Tabelas de Preço"));
    QCOMPARE(shown,
             warned
                 ? QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")}
                 : QStringList{});
    QVERIFY(warningWithOk);
}

void TestLibraryExports::mirrorInvoiceExportsRefuseAMissingForm() {
    lib_.dbSync(conn_.get());
    // The names must match the exported symbols letter for letter; one of them has no underscores
    // between its later words.
    for (const char* name : {"ex_impressao_nota_espelho_morvine", "ex_impressao_nota_espelho_perusa",
                             "ex_impressao_nota_espelho_calvendo", "ex_impressaonotaespelhotivoro",
                             "ex_impressao_nota_espelho_selbrano"}) {
        auto f = reinterpret_cast<ExImpressaoNotaEspelhoProc>(lib_.symbol(name));
        // The argument is a valid pointer to a form pointer that is null, and each routine has to
        // throw instead of using it.
        void* form = nullptr;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f(&form));
    }
}

// The dynamic symbol table as the system's own tool lists it: every defined symbol a host could bind.
void TestLibraryExports::exportsExactlyTheRoutinesOfTheHost() {
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        QSKIP("nm (binutils) is not installed");
    QProcess p;
    // -D reads the dynamic symbol table, and --defined-only leaves out what the library merely
    // imports.
    p.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryFile()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QStringList defined;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // "<address> <type> <name>"
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        // Lines of another shape are skipped, such as the empty one that follows the last line
        // break.
        if (parts.size() == 3)
            defined << parts[2];
    }
    defined.sort();
    // Listed in the order sort() gives: capitals before small letters, and the underscore before
    // small letters too, so "ex_impressao_" precedes "ex_impressaon". A new export has to be added
    // at its sorted place. The lists must be equal, so a surplus symbol fails as surely as a
    // missing one.
    QStringList expected{QStringLiteral("DBSync"),
                         QStringLiteral("Ex_F_RTabelaPrecoMultiplas"),
                         QStringLiteral("LibExit"),
                         QStringLiteral("ex_impressao_nota_espelho_calvendo"),
                         QStringLiteral("ex_impressao_nota_espelho_morvine"),
                         QStringLiteral("ex_impressao_nota_espelho_perusa"),
                         QStringLiteral("ex_impressao_nota_espelho_selbrano"),
                         QStringLiteral("ex_impressaonotaespelhotivoro")};
    QCOMPARE(defined, expected);
}

QTEST_MAIN(TestLibraryExports)
#include "tst_library_exports.moc"
