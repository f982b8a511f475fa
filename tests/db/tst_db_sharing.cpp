// The embedded database shared by two connections, as two windows or two processes share it: a
// reader left open (a preview, a grid) must not make the other's writes fail with "database is locked".

#include <corvanta/db/backend.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/sqlite.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace corvanta;

class TestDbSharing : public QObject {
    Q_OBJECT
private slots:
    void fileDatabasesUseTheWriteAheadLog();
    void openReaderDoesNotBlockAnotherWriter();
    void writerWaitsForAnotherWriterInsteadOfFailing();

private:
    QString criaBanco(QTemporaryDir& dir);
};

QString TestDbSharing::criaBanco(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("compartilhado.db"));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE CLAUSULA_IN (NUMERO INTEGER, CHAVE INTEGER);"
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500)"
                 " INSERT INTO CLAUSULA_IN SELECT I, 1 FROM N;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void TestDbSharing::fileDatabasesUseTheWriteAheadLog() {
    QTemporaryDir dir;
    const QString path = criaBanco(dir);
    auto conn = db::openSqlite(&db::Session::defaultSession(), path);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(
        sqlite3_prepare_v2(db::sqlite::nativeHandle(conn.get()), "PRAGMA journal_mode", -1, &st, nullptr),
        SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
             QStringLiteral("wal"));
    sqlite3_finalize(st);
}

void TestDbSharing::openReaderDoesNotBlockAnotherWriter() {
    QTemporaryDir dir;
    const QString path = criaBanco(dir);
    auto leitor = db::openSqlite(&db::Session::defaultSession(), path);
    auto escritor = db::openSqlite(&db::Session::defaultSession(), path);
    // The reader stops after one row of many: its statement stays open, as a preview's does.
    auto cursor = leitor->execute(QStringLiteral("SELECT NUMERO FROM CLAUSULA_IN"), {});
    QVector<core::Variant> row;
    QVERIFY(cursor->fetch(row));
    QElapsedTimer relogio;
    relogio.start();
    escritor->execute(QStringLiteral("DELETE FROM CLAUSULA_IN WHERE CHAVE = 1"), {});
    escritor->execute(QStringLiteral("INSERT INTO CLAUSULA_IN (NUMERO, CHAVE) VALUES (7, 1)"), {});
    // Without the log the writer would have waited out the busy timeout and failed.
    QVERIFY(relogio.elapsed() < 4000);
    // The reader still walks its own snapshot.
    int lidas = 1;
    while (cursor->fetch(row))
        ++lidas;
    QCOMPARE(lidas, 500);
    auto conta = escritor->execute(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN"), {});
    QVERIFY(conta->fetch(row));
    QCOMPARE(row[0].toInt(), qint64(1));
}

void TestDbSharing::writerWaitsForAnotherWriterInsteadOfFailing() {
    QTemporaryDir dir;
    const QString path = criaBanco(dir);
    auto a = db::openSqlite(&db::Session::defaultSession(), path);
    auto b = db::openSqlite(&db::Session::defaultSession(), path);
    sqlite3* nativoA = db::sqlite::nativeHandle(a.get());
    QCOMPARE(sqlite3_exec(nativoA, "BEGIN IMMEDIATE; INSERT INTO CLAUSULA_IN VALUES (1, 2);", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    // a ends its write soon after b has started waiting for it.
    QTimer::singleShot(300, [nativoA] { sqlite3_exec(nativoA, "COMMIT", nullptr, nullptr, nullptr); });
    QString falha;
    std::unique_ptr<QThread> espera(QThread::create([&] {
        try {
            b->execute(QStringLiteral("INSERT INTO CLAUSULA_IN (NUMERO, CHAVE) VALUES (2, 2)"), {});
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        }
    }));
    espera->start();
    QTRY_VERIFY_WITH_TIMEOUT(espera->isFinished(), 8000);
    espera->wait();
    QVERIFY2(falha.isEmpty(), qPrintable(falha));
    QVector<core::Variant> row;
    auto conta = a->execute(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 2"), {});
    QVERIFY(conta->fetch(row));
    QCOMPARE(row[0].toInt(), qint64(2));
}

QTEST_GUILESS_MAIN(TestDbSharing)
#include "tst_db_sharing.moc"
