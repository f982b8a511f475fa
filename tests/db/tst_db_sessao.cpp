// A connection of the embedded database as a session: tables the database declares session-private
// hold each connection's own rows; a file that is no database is refused untouched and a missing one is
// never made; another process's lock is waited out, then named; a statement stops on its time limit or
// when cancelled; a database moved away under an open connection is told as such.

#include <corvanta/db/backend.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/sqlite.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace corvanta;

namespace {

std::unique_ptr<db::Connection> abre(const QString& path) {
    return db::openSqlite(&db::Session::defaultSession(), path);
}

qint64 conta(db::Connection* c, const QString& sql) {
    auto cursor = c->execute(sql, {});
    QVector<core::Variant> row;
    return cursor->fetch(row) ? row[0].toInt() : -1;
}

QString falhaDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::DatabaseError& e) {
        return e.message();
    }
    return QString();
}

QByteArray conteudo(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Oracle's names as the system writes them: QUENO.CLAUSULA_IN and QUENO.QUENO_SESSION.
const char* const kEsquema =
    "CREATE TABLE QUENO__CLAUSULA_IN (NUMERO INTEGER NOT NULL, CHAVE INTEGER NOT NULL);"
    "CREATE INDEX QUENO__CLAUSULA_IN_I1 ON QUENO__CLAUSULA_IN (CHAVE, NUMERO);"
    "CREATE TABLE QUENO__QUENO_SESSION (NAME TEXT NOT NULL, C_VALUE TEXT, N_VALUE REAL);"
    "CREATE TABLE QUENO__EMPRESA (CODIGO INTEGER);"
    "INSERT INTO QUENO__EMPRESA VALUES (1);"
    "CREATE TABLE GLOBAL_TEMPORARY_TABLES (TABLE_NAME TEXT PRIMARY KEY);"
    "INSERT INTO GLOBAL_TEMPORARY_TABLES VALUES ('QUENO__CLAUSULA_IN'), "
    "('queno__queno_session');";

} // namespace

class TestDbSessao : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void sessionTablesHoldEachConnectionsOwnRows();
    void refusedFilesAreLeftAsTheyWere_data();
    void refusedFilesAreLeftAsTheyWere();
    void movedDatabaseKeepsItsJournalFiles();
    void lockIsWaitedOutThenNamed();
    void statementStopsAtItsTimeLimit();
    void statementStopsWhenCancelled();

private:
    // A database of the schema above; companies 1 to linhas (a join of three copies runs for minutes).
    QString banco(const QString& nome, int linhas = 1) {
        const QString path = dir_.filePath(nome);
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        char* erro = nullptr;
        int rc = sqlite3_exec(h, kEsquema, nullptr, nullptr, &erro);
        if (rc == SQLITE_OK && linhas > 1)
            rc = sqlite3_exec(h,
                              QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 2 UNION ALL SELECT I + 1 FROM N "
                                             "WHERE I < %1) INSERT INTO QUENO__EMPRESA SELECT I FROM N")
                                  .arg(linhas)
                                  .toUtf8()
                                  .constData(),
                              nullptr, nullptr, &erro);
        sqlite3_free(erro);
        sqlite3_close(h);
        return rc == SQLITE_OK ? path : QString();
    }
    QTemporaryDir dir_;
};

void TestDbSessao::sessionTablesHoldEachConnectionsOwnRows() {
    const QString path = banco(QStringLiteral("sessao.db"));
    QVERIFY(!path.isEmpty());
    auto a = abre(path);
    auto b = abre(path);
    a->execute(QStringLiteral("insert into queno.clausula_in (numero, chave) values (1001, 1)"), {});
    a->execute(QStringLiteral("insert into queno.clausula_in (numero, chave) values (1002, 1)"), {});
    b->execute(QStringLiteral("insert into QUENO.CLAUSULA_IN (NUMERO, CHAVE) values (2001, 1)"), {});
    b->execute(
        QStringLiteral("insert into queno.queno_session (NAME, C_VALUE) values ('*BDE*LANGUAGE', '3')"), {});
    QCOMPARE(conta(a.get(), QStringLiteral("select count(*) from queno.clausula_in where chave = 1")), 2);
    QCOMPARE(conta(b.get(), QStringLiteral("select count(*) from queno.clausula_in where chave = 1")), 1);
    QCOMPARE(conta(a.get(), QStringLiteral("select count(*) from queno.queno_session")), 0);
    // Clearing the whole table clears only this connection's rows.
    b->execute(QStringLiteral("delete queno.clausula_in"), {});
    QCOMPARE(conta(a.get(), QStringLiteral("select count(*) from queno.clausula_in")), 2);
    // The index made for the connection serves its rows.
    QCOMPARE(conta(a.get(), QStringLiteral("select max(numero) from queno.clausula_in where chave = 1")),
             1002);
    // Another program sees none of them, and the rows go with the connection.
    sqlite3* outro = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &outro);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(outro, "SELECT count(*) FROM QUENO__CLAUSULA_IN", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(outro);
    a.reset();
    auto c = abre(path);
    QCOMPARE(conta(c.get(), QStringLiteral("select count(*) from queno.clausula_in")), 0);
    // A table not declared session-private stays shared.
    c->execute(QStringLiteral("insert into queno.empresa (codigo) values (2)"), {});
    QCOMPARE(conta(b.get(), QStringLiteral("select count(*) from queno.empresa")), 2);
}

void TestDbSessao::refusedFilesAreLeftAsTheyWere_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("missing") << "ausente"
                             << "não está mais acessível: o arquivo não existe";
    QTest::newRow("0 bytes") << "vazio"
                             << "o arquivo está vazio (0 bytes)";
    QTest::newRow("SQLite without tables") << "sem-tabelas"
                                           << "o banco de dados está vazio";
    QTest::newRow("not a database") << "lixo"
                                    << "não é um banco de dados utilizável";
    QTest::newRow("folder") << "pasta"
                            << "não é um arquivo comum";
    QTest::newRow("FIFO") << "fifo"
                          << "não é um arquivo comum";
}

void TestDbSessao::refusedFilesAreLeftAsTheyWere() {
    QFETCH(QString, tipo);
    QFETCH(QString, motivo);
    const QString path = dir_.filePath(tipo + QStringLiteral(".db"));
    const QByteArray nativo = QFile::encodeName(path);
    if (tipo == QLatin1String("vazio")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (tipo == QLatin1String("sem-tabelas")) {
        sqlite3* h = nullptr;
        sqlite3_open(nativo.constData(), &h);
        QCOMPARE(sqlite3_exec(h, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    } else if (tipo == QLatin1String("lixo")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\x5a'));
    } else if (tipo == QLatin1String("pasta")) {
        QVERIFY(QDir().mkdir(path));
    } else if (tipo == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(nativo.constData(), 0600), 0);
    }
    const QByteArray antes = QFileInfo(path).isFile() ? conteudo(path) : QByteArray();
    const QString falha = falhaDe([&] { abre(path); });
    QVERIFY2(falha.contains(path) && falha.contains(motivo), qPrintable(falha));
    // Nothing made or changed: no database at a missing path, no journal beside a refused file.
    QCOMPARE(QFileInfo::exists(path), tipo != QLatin1String("ausente"));
    if (QFileInfo(path).isFile())
        QCOMPARE(conteudo(path), antes);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
}

// A database moved away while a connection uses it: opening its old path fails, and the open
// connection's journal files (named after the old path) stay where they are.
void TestDbSessao::movedDatabaseKeepsItsJournalFiles() {
    const QString path = banco(QStringLiteral("movido.db"));
    auto aberto = abre(path);
    aberto->execute(QStringLiteral("insert into queno.empresa (codigo) values (9)"), {});
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(QFile::rename(path, dir_.filePath(QStringLiteral("outro-nome.db"))));
    const QString falha = falhaDe([&] { abre(path); });
    QVERIFY2(falha.contains(QStringLiteral("não está mais acessível")), qPrintable(falha));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-shm")));
    // The open connection still reads and writes its database.
    QCOMPARE(conta(aberto.get(), QStringLiteral("select count(*) from queno.empresa")), 2);
}

void TestDbSessao::lockIsWaitedOutThenNamed() {
    const QString path = banco(QStringLiteral("travado.db"));
    auto c = abre(path);
    sqlite3* outro = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &outro);
    QCOMPARE(sqlite3_exec(outro, "BEGIN IMMEDIATE; INSERT INTO QUENO__EMPRESA VALUES (5)", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    // Released after 1.5 s: the writer waits and succeeds, calling the wait callback meanwhile.
    std::thread libera([outro] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(outro, "COMMIT", nullptr, nullptr, nullptr);
    });
    int chamadas = 0;
    c->setWaitCallback([&] { ++chamadas; });
    c->execute(QStringLiteral("insert into queno.empresa (codigo) values (6)"), {});
    libera.join();
    QVERIFY2(chamadas >= 5, qPrintable(QString::number(chamadas)));
    // Held past the wait: the failure names the state, not the statement.
    QCOMPARE(sqlite3_exec(outro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer relogio;
    relogio.start();
    const QString falha =
        falhaDe([&] { c->execute(QStringLiteral("insert into queno.empresa (codigo) values (7)"), {}); });
    QVERIFY(relogio.elapsed() >= 4900);
    QVERIFY2(falha.contains(QStringLiteral("está em uso por outro processo; tente novamente")),
             qPrintable(falha));
    sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outro);
    c->setWaitCallback(nullptr);
    QCOMPARE(conta(c.get(), QStringLiteral("select count(*) from queno.empresa")), 3);
}

void TestDbSessao::statementStopsAtItsTimeLimit() {
    const QString path = banco(QStringLiteral("limite.db"), 2000);
    auto c = abre(path);
    c->setStatementTimeout(1);
    QElapsedTimer relogio;
    relogio.start();
    const QString falha = falhaDe([&] {
        auto cursor = c->execute(QStringLiteral("select count(*) from queno.empresa a, queno.empresa b, "
                                                "queno.empresa c"),
                                 {});
        QVector<core::Variant> row;
        cursor->fetch(row);
    });
    QVERIFY2(falha.contains(QStringLiteral("ORA-01013")) && falha.contains(QStringLiteral("1 s")),
             qPrintable(falha));
    QVERIFY(relogio.elapsed() < 5000);
    // The limit is per statement: the next one runs.
    QCOMPARE(conta(c.get(), QStringLiteral("select count(*) from queno.empresa")), 2000);
}

void TestDbSessao::statementStopsWhenCancelled() {
    const QString path = banco(QStringLiteral("cancela.db"), 2000);
    auto c = abre(path);
    // The console's way: its wait callback takes the click on Cancelar.
    QElapsedTimer relogio;
    relogio.start();
    c->setWaitCallback([&] {
        if (relogio.elapsed() > 300)
            c->cancel();
    });
    const QString falha = falhaDe([&] {
        auto cursor = c->execute(QStringLiteral("select count(*) from queno.empresa a, queno.empresa b, "
                                                "queno.empresa c"),
                                 {});
        QVector<core::Variant> row;
        cursor->fetch(row);
    });
    QVERIFY2(falha.contains(QStringLiteral("ORA-01013: o usuário solicitou o cancelamento")),
             qPrintable(falha));
    QVERIFY(relogio.elapsed() < 5000);
    c->setWaitCallback(nullptr);
    // A cancel asked with nothing running does not stop the next statement.
    c->cancel();
    QCOMPARE(conta(c.get(), QStringLiteral("select count(*) from queno.empresa")), 2000);
}

QTEST_GUILESS_MAIN(TestDbSessao)
#include "tst_db_sessao.moc"
