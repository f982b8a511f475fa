// The ODBC backend against a real driver: SQLite's ODBC driver, when the machine has it.

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvanta;
using namespace corvanta::db;

namespace {
// The one path serves twice: init() checks that the file exists, then passes it as DRIVER= in the
// connection string.
const char* const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts from a new
// database holding the same two rows. The queries reach it by the name ODBC_BASE, not through a
// pointer; the bad data source test opens a connection of its own.
class TestDbOdbc : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void parametersBecomeMarkers();
    void typedValuesComeBack();
    void rejectedStatementCarriesDriverMessage();
    void badDataSourceHidesPassword();

private:
    QTemporaryDir dir_;
    // Numbers the files o1.db, o2.db and so on: dir_ outlives the single test, and "create table
    // T" would fail on a file that already has the table.
    int count_ = 0;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<Database> db_;
};

void TestDbOdbc::init() {
    if (!QFileInfo::exists(QString::fromLatin1(kDriver)))
        QSKIP("SQLite ODBC driver not installed");
    conn_ =
        openOdbc(&Session::defaultSession(), QStringLiteral("DRIVER=%1;DATABASE=%2")
                                                 .arg(QString::fromLatin1(kDriver),
                                                      dir_.filePath(QStringLiteral("o%1.db").arg(++count_))));
    conn_->execute(
        QStringLiteral("create table T (N integer, NOME varchar(40), VALOR double, DATA timestamp)"), {});
    conn_->execute(QStringLiteral("insert into T values (1, 'um', 1.5, '2026-01-02 00:00:00')"), {});
    // The doubled quotes store dois ':x', a text that looks like it holds a parameter; the two
    // nulls serve typedValuesComeBack().
    conn_->execute(QStringLiteral("insert into T values (2, 'dois '':x''', null, null)"), {});
    db_ = std::make_unique<Database>(QStringLiteral("ODBC_BASE"));
    db_->attach(conn_.get());
}

void TestDbOdbc::cleanup() {
    // Goes before conn_, since db_ was attached to that connection through a raw pointer.
    db_.reset();
    conn_.reset();
}

void TestDbOdbc::parametersBecomeMarkers() {
    Query q(QStringLiteral("ODBC_BASE"));
    // Each occurrence is a marker of its own, bound with the one value; ':x' inside a text is no parameter.
    q.setSql(QStringLiteral("select NOME from T where N = :n and :N = N and NOME <> ':x'"));
    q.paramByName(QStringLiteral("n")).setAsInteger(2);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("dois ':x'"));
    // Text against an integer column: '1' must still find row 1, and the same query is opened
    // again without a close.
    q.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("1"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("um"));
    // A cleared parameter is null, and N = null is true for no row, so the result is empty.
    q.paramByName(QStringLiteral("n")).clear();
    q.open();
    QVERIFY(q.isEmpty());
}

void TestDbOdbc::typedValuesComeBack() {
    Query q(QStringLiteral("ODBC_BASE"));
    q.setSql(QStringLiteral("select N, NOME, VALOR, DATA from T where N = :n"));
    q.paramByName(QStringLiteral("n")).setAsFloat(1.0);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 1.5);
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    q.paramByName(QStringLiteral("n")).setAsFloat(2.0);
    q.open();
    QVERIFY(q.fieldByName(QStringLiteral("VALOR")).isNull());
    QVERIFY(q.fieldByName(QStringLiteral("DATA")).isNull());
}

void TestDbOdbc::rejectedStatementCarriesDriverMessage() {
    Query q(QStringLiteral("ODBC_BASE"));
    q.setSql(QStringLiteral("select COLUNA_NENHUMA from T"));
    try {
        q.open();
        QFAIL("a bad statement opened");
    } catch (const DatabaseError& e) {
        // The driver's own text has to name the unknown column; message() is printed only when the
        // check fails.
        QVERIFY2(e.nativeMessage().contains(QStringLiteral("COLUNA_NENHUMA")), qPrintable(e.message()));
    }
}

void TestDbOdbc::badDataSourceHidesPassword() {
    try {
        openOdbc(&Session::defaultSession(),
                 QStringLiteral("DSN={fonte_que_nao_existe};UID={u};PWD={segredo123}"));
        QFAIL("connected to a data source that does not exist");
    } catch (const DatabaseError& e) {
        QVERIFY(!e.message().contains(QStringLiteral("segredo123")));
        // Blanking the whole connection string would pass the password check but fail here.
        QVERIFY(e.message().contains(QStringLiteral("fonte_que_nao_existe")));
    }
}

QTEST_GUILESS_MAIN(TestDbOdbc)
#include "tst_db_odbc.moc"
