/*
 * Tests the database layer on a small SQLite file made anew for each test. A host connection
 * creates and fills one table by raw SQL, then a Database named Data_Base is attached to that
 * connection, and queries reach it by this alias or by giving none. Their statements name the
 * table as queno.t, which stands for the SQLite table QUENO__T. Some tests open further
 * connections to the same file to try sessions, checkpoints or a Database that connects by itself,
 * and others add larger tables or an SQL function that counts rows. The Database must go before
 * the host connection it uses.
 */
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>

#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

#include <sqlite3.h>

using namespace corvanta;
using namespace corvanta::db;

namespace {
// Counts the rows for which SQLite has run countRow. It is global and init() does not reset it, so
// a test sets it to 0 before opening its query.
int g_counted = 0;
// Hands its argument back unchanged, so a query through it returns the same values while showing
// how many rows were really computed.
void countRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ++g_counted;
    sqlite3_result_value(ctx, argv[0]);
}

void execRaw(Connection* c, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(sqlite::nativeHandle(c), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied before sqlite3_free, as err points into memory SQLite allocated.
        const QString e = QString::fromUtf8(err);
        sqlite3_free(err);
        QFAIL(qPrintable(e));
    }
}
} // namespace

// init() and cleanup() run around each test and each data row, so a table one test adds, such as
// QUENO__BIG, which two of them create, is gone for the next.
class TestDb : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void parameterNames_data();
    void parameterNames();
    void aliasMatchedWithoutCase();
    void fieldsByNameWithoutCase_data();
    void fieldsByNameWithoutCase();
    void fieldSpellingFollowsTheNewStatement();
    void datesOfTheDayTheClockSkippedMidnight();
    void unknownAliasNamesIt();
    void parametersByName_data();
    void parametersByName();
    void parameterValuesSurviveNewText();
    void unknownParameterAndField();
    void navigation();
    void largeResultOpensAtOnce();
    void heapLimitOnOpenKeepsTheProgramsOwn();
    void unidirectionalWalk();
    void scrolledRowsReadAsFetched_data();
    void scrolledRowsReadAsFetched();
    void scrolledDatesEachTheirRow();
    void fetchMoreAndRecNo();
    void cachedUpdatesStayLocal();
    void editWithoutCachedUpdatesRefused();
    void fieldsAndDisplayText();
    void rejectedStatementCarriesNativeMessage();
    void statementsLeaveNoReadBehind_data();
    void statementsLeaveNoReadBehind();
    void attachRefusesOtherSession();
    void detachLeavesConnectionOpen();
    void ownConnectionRunsAfterConnect();
    void afterConnectFailureCloses();
    void paramsText();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Connection> host_;
    std::unique_ptr<Database> db_;
};

void TestDb::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    host_ =
        openSqlite(&Session::defaultSession(), dir_->filePath(QStringLiteral("t.db")), SqliteOpen::Create);
    // Later tests count on these rows: N adds up to 6, row 2 has neither VALOR nor DATA, and
    // "três" tests text beyond ASCII.
    execRaw(host_.get(),
            "CREATE TABLE QUENO__T (N INTEGER, NOME TEXT, VALOR REAL, DATA DATE);"
            "INSERT INTO QUENO__T VALUES (1,'um',1.5,'2026-01-02 00:00:00'),(2,'dois',NULL,NULL),"
            "(3,'três',3.25,'2026-12-15 10:30:00');");
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    db_->attach(host_.get());
}

// Takes things down in the reverse order of init(): the Database lets go of the connection before
// it is closed, and the file is closed before its folder is removed.
void TestDb::cleanup() {
    db_.reset();
    host_.reset();
    dir_.reset();
}

void TestDb::parameterNames_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "select * from t where a = :A and b = :b" << QStringList{"a", "b"};
    // Names come in lower case with one entry for each occurrence, repeats included, so the list
    // follows the places in the statement.
    QTest::newRow("repeated") << "x = :Emp or y = :EMP" << QStringList{"emp", "emp"};
    QTest::newRow("in text") << "select ':no' from t where a = :yes" << QStringList{"yes"};
    QTest::newRow("in quoted name") << "select \":no\" from t" << QStringList{};
    QTest::newRow("in comments") << "select 1 -- :no\n/* :neither */ from t where x=:yes"
                                 << QStringList{"yes"};
    QTest::newRow("numeric name") << "where chave = :1" << QStringList{"1"};
    QTest::newRow("assignment") << "begin x := 1; end;" << QStringList{};
    // The doubled quote does not end the text, which goes on past :no.
    QTest::newRow("doubled quote in text") << "select 'it''s :no' , :yes" << QStringList{"yes"};
}

void TestDb::parameterNames() {
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    // Without db:: the name would find the test slot of the same name.
    QCOMPARE(db::parameterNames(sql), names);
}

void TestDb::fieldsByNameWithoutCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("the result's spelling") << "Aliquota" << 1;
    // Two names equal but for case: every spelling finds the first.
    QTest::newRow("the second's spelling finds the first") << "ALIQUOTA" << 1;
    QTest::newRow("another spelling") << "aliquota" << 1;
    QTest::newRow("an unquoted name in lower case") << "base" << 3;
    // Ç and ç match only if case is folded beyond ASCII, which SQLite's own comparison without
    // case does not do.
    QTest::newRow("an accented name in capitals") << "PREÇO" << 4;
}

void TestDb::fieldsByNameWithoutCase() {
    QFETCH(QString, name);
    QFETCH(int, value);
    Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 \"Aliquota\", 2 \"ALIQUOTA\", 3 base, 4 \"Preço\" from dual"));
    q.open();
    QCOMPARE(q.fieldByName(name).asInteger(), qint64(value));
    // The beginning of a name is no match. findField answers with nothing here, where fieldByName
    // throws.
    QVERIFY(!q.findField(QStringLiteral("aliquot")));
}

// A spelling found once is found again without a scan; after the query is opened on another statement it
// names that statement's field, wherever it now stands.
void TestDb::fieldSpellingFollowsTheNewStatement() {
    Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 a, 2 preco from dual"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("Preco")).asInteger(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("Preco")).asInteger(), 2);
    // preco moves from the second place to the first: a position remembered from the earlier
    // statement would read 6 from b, not 5.
    q.setSql(QStringLiteral("select 5 preco, 6 b from dual"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("Preco")).asInteger(), 5);
    q.close();
    q.setSql(QStringLiteral("select 7 b from dual"));
    q.open();
    QVERIFY(!q.findField(QStringLiteral("Preco")));
}

// In São Paulo the clock went from 00:00 to 01:00 on 4 Nov 2018: that day's dates, stored at midnight
// or as a date alone, are read as that day, not as no value.
void TestDb::datesOfTheDayTheClockSkippedMidnight() {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; isNull() below tells them apart when TZ is put back.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    execRaw(host_.get(), "INSERT INTO QUENO__T VALUES (4,'meia-noite',0,'2018-11-04 00:00:00'),"
                         "(5,'só a data',0,'2018-11-04');");
    Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select data from queno.t where n >= 4 order by n"));
    q.open();
    QList<QDateTime> lidas;
    for (; !q.eof(); q.next())
        lidas << q.fieldByName(QStringLiteral("DATA")).asDateTime();
    // Noon on the 4th is at UTC-2 and noon on the 3rd at UTC-3: -7200 - (-10800) = 3600. Without
    // the zone's data the gap would be 0 and the dates would prove nothing.
    const int gap = QDateTime(QDate(2018, 11, 4), QTime(12, 0)).offsetFromUtc() -
                    QDateTime(QDate(2018, 11, 3), QTime(12, 0)).offsetFromUtc();
    // The zone is put back before the first comparison, as a failing one returns at once and would
    // leave the changed zone to later tests.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
    QCOMPARE(gap, 3600); // the zone's rules were in force
    QCOMPARE(lidas.size(), 2);
    for (const QDateTime& d : lidas) {
        QVERIFY(d.isValid());
        QCOMPARE(d.date(), QDate(2018, 11, 4));
    }
}

void TestDb::aliasMatchedWithoutCase() {
    Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select count(*) N from queno.t"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), 3);
}

void TestDb::unknownAliasNamesIt() {
    Query q(QStringLiteral("Nao_Existe"));
    q.setSql(QStringLiteral("select 1 from dual"));
    try {
        q.open();
        QFAIL("opened on an unknown alias");
    } catch (const DatabaseError& e) {
        QVERIFY(e.message().contains(QStringLiteral("Nao_Existe")));
    }
}

void TestDb::parametersByName_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("float") << 0 << "2";
    QTest::newRow("integer") << 1 << "2";
    QTest::newRow("text") << 2 << "2";
    // Comparing N with null holds for no row, so the result is empty, which the test turns into an
    // empty text.
    QTest::newRow("empty text is null") << 3 << "";
    QTest::newRow("null") << 4 << "";
}

void TestDb::parametersByName() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    Query q;
    // every occurrence of a name takes the one value, whatever its letter case
    q.setSql(
        QStringList{QStringLiteral("select N from queno.t"), QStringLiteral(" where N = :Num and :NUM = N")});
    // Two places with the one name in different case share one Param, unlike the list of
    // parameterNames(), which names both places.
    QCOMPARE(q.paramCount(), 1);
    Param& p = q.paramByName(QStringLiteral("num"));
    switch (kind) {
    case 0:
        p.setAsFloat(2.0);
        break;
    case 1:
        p.setAsInteger(2);
        break;
    case 2:
        p.setAsString(QStringLiteral("2"));
        break;
    case 3:
        p.setAsString(QString());
        break;
    default:
        p.clear();
    }
    q.open();
    QCOMPARE(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("N")).asString(), expected);
}

void TestDb::parameterValuesSurviveNewText() {
    Query q;
    q.setSql(QStringLiteral("select N from queno.t where N = :n"));
    q.paramByName(QStringLiteral("n")).setAsInteger(3);
    // The value set for :n is kept by name, whatever the text or letter case: the new statement's
    // :N takes 3 and finds "três".
    q.setSql(QStringLiteral("select NOME from queno.t where N = :N"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("três"));
}

void TestDb::unknownParameterAndField() {
    Query q;
    q.setSql(QStringLiteral("select N from queno.t"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.paramByName(QStringLiteral("x")));
    q.open();
    try {
        q.fieldByName(QStringLiteral("SEM_CAMPO"));
        QFAIL("found a field that does not exist");
    } catch (const DatabaseError& e) {
        QVERIFY(e.message().contains(QStringLiteral("SEM_CAMPO")));
    }
}

void TestDb::navigation() {
    Query q;
    q.setSql(QStringLiteral("select N from queno.t order by N"));
    q.open();
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    q.next();
    q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    QVERIFY(!q.eof());
    // Standing on the third and last row is not yet the end; a further next() sets eof() while the
    // last row stays current. So N still reads 3, and prior() goes to row 2, not back to row 3.
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    q.prior();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    QCOMPARE(q.recordCount(), 3);

    Query empty;
    empty.setSql(QStringLiteral("select N from queno.t where N > 10"));
    empty.open();
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.eof());
    QVERIFY(empty.fieldByName(QStringLiteral("N")).isNull());
}

void TestDb::largeResultOpensAtOnce() {
    execRaw(host_.get(),
            "CREATE TABLE QUENO__BIG AS WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM s "
            "WHERE x < 1000000) SELECT x AS N FROM s;");
    // The query's QUENO.CONTAR reaches SQLite as QUENO__CONTAR, so the function is registered
    // under that name, on the connection the Database is attached to.
    sqlite3_create_function(sqlite::nativeHandle(host_.get()), "QUENO__CONTAR", 1, SQLITE_UTF8, nullptr,
                            countRow, nullptr, nullptr);
    g_counted = 0;
    Query q;
    // No order by here: sorting an unindexed column would make SQLite read the million rows before
    // giving the first.
    q.setSql(QStringLiteral("select QUENO.CONTAR(N) N from queno.big"));
    q.open();
    // Opening reads one row, not a million.
    QCOMPARE(g_counted, 1);
    q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
    QCOMPARE(g_counted, 2);
}

void TestDb::heapLimitOnOpenKeepsTheProgramsOwn() {
    // Without a limit of the program's, opening sets SQLite's: its caches stop growing with a statement.
    sqlite3_soft_heap_limit64(0);
    auto c = openSqlite(&Session::defaultSession(), dir_->filePath(QStringLiteral("t.db")));
    // A negative argument reads the limit without changing it; the 0 above switched it off. 4 MiB
    // is what opening sets.
    QCOMPARE(sqlite3_soft_heap_limit64(-1), sqlite3_int64(4 * 1024 * 1024));
    // A program that chose its own keeps it.
    sqlite3_soft_heap_limit64(64 * 1024 * 1024);
    c = openSqlite(&Session::defaultSession(), dir_->filePath(QStringLiteral("t.db")));
    QCOMPARE(sqlite3_soft_heap_limit64(-1), sqlite3_int64(64 * 1024 * 1024));
    // The limit belongs to the whole process, so the 4 MiB are put back for the tests after this
    // one.
    sqlite3_soft_heap_limit64(4 * 1024 * 1024);
}

void TestDb::unidirectionalWalk() {
    Query q;
    q.setUnidirectional(true);
    q.setSql(QStringLiteral("select N from queno.t order by N"));
    q.open();
    qint64 sum = 0;
    while (!q.eof()) {
        sum += q.fieldByName(QStringLiteral("N")).asInteger();
        q.next();
    }
    QCOMPARE(sum, 6);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.prior());
    // The rows passed are gone: reading them again takes a new run.
    QVERIFY(q.valueAt(0, 0).isNull());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.first());
    // The refused moves leave the position alone: the last row is still the current one, so N
    // reads 3.
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    q.last();
    QCOMPARE(q.recNo(), 3);
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    QVERIFY(q.valueAt(1, 0).isNull());
}

void TestDb::scrolledRowsReadAsFetched_data() {
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    const int integer = int(core::Variant::Type::Integer);
    const int real = int(core::Variant::Type::Float);
    const int text = int(core::Variant::Type::Text);
    // 9007199254740993 is 2^53 + 1; held as a double it would become 9007199254740992.
    QTest::newRow("integer past a double's 53 bits") << "INTEGER"
                                                     << "-9007199254740993" << integer << "-9007199254740993";
    QTest::newRow("float") << "REAL"
                           << "1234.5678e-3" << real << "1.2345678";
    QTest::newRow("accents, other scripts, a pair of surrogates")
        << "TEXT"
        << "'ação — 日本 \U0001F642'" << text << "ação — 日本 \U0001F642";
    QTest::newRow("text longer than 127 bytes")
        << "TEXT"
        << "printf('%.300c', 'x')" << text << QString(300, QLatin1Char('x'));
    QTest::newRow("date") << "DATE"
                          << "'2026-12-15 10:30:00'" << int(core::Variant::Type::DateTime)
                          << "2026-12-15T10:30:00";
    // The first byte is zero, so code that took the value for a text ending in zero would find it
    // empty.
    QTest::newRow("bytes with zeros") << "BLOB"
                                      << "X'00FF0041'" << int(core::Variant::Type::Bytes) << "00ff0041";
    QTest::newRow("null") << "TEXT"
                          << "NULL" << int(core::Variant::Type::Null) << "";
}

// Rows whose dates repeat and change, read again backwards: each row gives its own date.
void TestDb::scrolledDatesEachTheirRow() {
    // x / 2 % 3 is integer arithmetic in SQLite as in C++: x = 4 and 5 both give 2, the 3rd of
    // December, and 6 and 7 give 0, the 1st. Dates thus come in pairs and return later.
    execRaw(host_.get(), "CREATE TABLE QUENO__D (I INTEGER, D DATE); INSERT INTO QUENO__D WITH RECURSIVE "
                         "s(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM s WHERE x < 50) SELECT x, "
                         "datetime('2026-12-01 08:00:00', '+' || (x / 2 % 3) || ' days') FROM s;");
    Query q;
    q.setSql(QStringLiteral("select I, D from queno.d order by I"));
    q.open();
    q.last();
    for (int x = 50; x >= 1; --x, q.prior()) {
        QCOMPARE(q.fieldByName(QStringLiteral("I")).asInteger(), qint64(x));
        QCOMPARE(q.fieldByName(QStringLiteral("D")).asDateTime(),
                 QDateTime(QDate(2026, 12, 1 + x / 2 % 3), QTime(8, 0)));
    }
}

// A scrollable query keeps the rows it fetched; read again after moving away (other rows, other
// blocks of its memory), each value is the one the database gave.
void TestDb::scrolledRowsReadAsFetched() {
    QFETCH(QString, declared);
    QFETCH(QString, literal);
    QFETCH(int, type);
    QFETCH(QString, expected);
    // With 200 digits in F, 3000 rows take at least 600000 bytes, so the kept rows amount to far
    // more than one small block.
    constexpr int rows = 3000;
    // Joined with + because the printf formats hold % before digits, which arg() could take for
    // its own place markers.
    const QString create = QStringLiteral("CREATE TABLE QUENO__V (I INTEGER, V ") + declared +
                           QStringLiteral(", F TEXT); INSERT INTO QUENO__V WITH RECURSIVE s(x) AS (SELECT 1 "
                                          "UNION ALL SELECT x+1 FROM s WHERE x < ") +
                           QString::number(rows) + QStringLiteral(") SELECT x, ") + literal +
                           QStringLiteral(", printf('%0200d', x) FROM s;");
    execRaw(host_.get(), create.toUtf8().constData());
    Query q;
    q.setSql(QStringLiteral("select I, V, F from queno.v order by I"));
    q.open();
    // Fetches the 3000 rows, so the reads below come from what the query kept.
    q.last();
    QCOMPARE(q.recNo(), rows);
    q.first();
    const auto check = [&](const core::Variant& v) {
        // The type is compared first: a value of another type could convert to the same text or
        // number and pass.
        QCOMPARE(int(v.type()), type);
        switch (core::Variant::Type(type)) {
        case core::Variant::Type::Null:
            break;
        case core::Variant::Type::Integer:
            QCOMPARE(v.toInt(), expected.toLongLong());
            break;
        case core::Variant::Type::Float:
            QCOMPARE(v.toDouble(), expected.toDouble());
            break;
        case core::Variant::Type::Text:
            QCOMPARE(v.toString(), expected);
            break;
        case core::Variant::Type::DateTime:
            QCOMPARE(v.toDateTime(), QDateTime::fromString(expected, Qt::ISODate));
            break;
        case core::Variant::Type::Bytes:
            QCOMPARE(v.toBytes(), QByteArray::fromHex(expected.toLatin1()));
            break;
        }
    };
    check(q.fieldByName(QStringLiteral("V")).value());
    // valueAt counts rows from 0 and recNo from 1, so index r holds I = r + 1; the indexes 0, 1,
    // 1500 and 2999 are read.
    for (int r : {0, 1, rows / 2, rows - 1}) {
        QCOMPARE(q.valueAt(r, 0).toInt(), qint64(r + 1));
        check(q.valueAt(r, 1));
        QCOMPARE(q.valueAt(r, 2).toString(), QStringLiteral("%1").arg(r + 1, 200, 10, QLatin1Char('0')));
    }
    q.setRecNo(rows / 3);
    QCOMPARE(q.fieldByName(QStringLiteral("I")).asInteger(), qint64(rows / 3));
    check(q.fieldByName(QStringLiteral("V")).value());
}

void TestDb::fetchMoreAndRecNo() {
    execRaw(host_.get(),
            "CREATE TABLE QUENO__BIG AS WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM s "
            "WHERE x < 1000) SELECT x AS N FROM s;");
    sqlite3_create_function(sqlite::nativeHandle(host_.get()), "QUENO__CONTAR", 1, SQLITE_UTF8, nullptr,
                            countRow, nullptr, nullptr);
    g_counted = 0;
    Query q;
    q.setSql(QStringLiteral("select QUENO.CONTAR(N) N from queno.big"));
    q.open();
    QCOMPARE(q.fetchedCount(), 1);
    // fetchMore returns the rows it added: the one from open() plus 50 make 51.
    QCOMPARE(q.fetchMore(50), 50);
    QCOMPARE(q.fetchedCount(), 51);
    QCOMPARE(g_counted, 51);
    // Fetching does not move.
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(q.valueAt(50, 0).toInt(), 51);
    // Index 51 is the 52nd row, not fetched yet: valueAt reads null instead of fetching it.
    QVERIFY(q.valueAt(51, 0).isNull());
    // Moving to a row beyond the fetched ones fetches up to it and no further: 100 rows.
    q.setRecNo(100);
    QCOMPARE(q.recNo(), 100);
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 100);
    QCOMPARE(q.fetchedCount(), 100);
    QVERIFY(q.canFetchMore());
    QCOMPARE(q.fetchMore(5000), 900);
    QVERIFY(!q.canFetchMore());
    // A number past the end stops at row 1000 with eof() set, as if next() had gone past the last
    // row.
    q.setRecNo(2000);
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 1000);
    q.setRecNo(1);
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
}

void TestDb::cachedUpdatesStayLocal() {
    Query q;
    q.setCachedUpdates(true);
    q.setSql(QStringLiteral("select N, NOME from queno.t order by N"));
    q.open();
    q.next();
    q.fieldByName(QStringLiteral("NOME")).setValue(core::Variant(QStringLiteral("mudado")));
    q.setValueAt(0, 0, core::Variant(qint64(10)));
    QVERIFY(q.updatesPending());
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("mudado"));
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 10);
    // Nothing reached the database.
    Query check;
    check.setSql(QStringLiteral("select count(*) C from queno.t where NOME = 'mudado' or N = 10"));
    check.open();
    QCOMPARE(check.field(0).asInteger(), 0);
    // A second change of one row keeps the value it was fetched with.
    q.setValueAt(1, 1, core::Variant(QStringLiteral("outra")));
    // The second row's NOME went from "dois" to "mudado" and then to "outra". Cancelling must
    // return to "dois", the fetched value, not to "mudado".
    q.cancelUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(q.valueAt(0, 0).toInt(), 1);
    QCOMPARE(q.valueAt(1, 1).toString(), QStringLiteral("dois"));
    // Reopening reads the database again.
    q.fetchMore(10);
    q.setValueAt(2, 1, core::Variant(QStringLiteral("x")));
    q.open();
    QVERIFY(!q.updatesPending());
    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("três"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.setValueAt(3, 0, core::Variant(qint64(1))));
}

void TestDb::editWithoutCachedUpdatesRefused() {
    Query q;
    q.setSql(QStringLiteral("select N from queno.t"));
    q.open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.field(0).setValue(core::Variant(qint64(5))));
    QCOMPARE(q.field(0).asInteger(), 1);
}

void TestDb::fieldsAndDisplayText() {
    Query q;
    q.setSql(QStringLiteral("select N, NOME, VALOR, DATA from queno.t where N = 3"));
    q.open();
    QCOMPARE(q.fieldCount(), 4);
    QCOMPARE(q.fieldNames(), (QStringList{"N", "NOME", "VALOR", "DATA"}));
    QCOMPARE(q.field(2).dataType(), core::Variant::Type::Float);
    QCOMPARE(q.fieldByName(QStringLiteral("data")).dataType(), core::Variant::Type::DateTime);
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).asDateTime(),
             QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("3,25"));
    // The part after the semicolon is for negative numbers; 3.25 takes the first, and its four
    // zeros fill up the decimals.
    q.fieldByName(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("#,0.0000;-#,0.0000"));
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("3,2500"));
    q.fieldByName(QStringLiteral("DATA")).setDisplayFormat(QStringLiteral("dd/mm/yyyy h:nn"));
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).displayText(), QStringLiteral("15/12/2026 10:30"));
    q.close();
    q.setSql(QStringLiteral("select VALOR from queno.t where N = 2"));
    q.open();
    QVERIFY(q.fieldByName(QStringLiteral("VALOR")).isNull());
    // Null reads as 0.0 here, so isNull() is what tells it from a stored zero.
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 0.0);
}

void TestDb::rejectedStatementCarriesNativeMessage() {
    Query q;
    q.setSql(QStringLiteral("select COLUNA_NENHUMA from queno.t"));
    try {
        q.open();
        QFAIL("a bad statement opened");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.nativeMessage().contains(QStringLiteral("COLUNA_NENHUMA")), qPrintable(e.message()));
        QVERIFY(e.message().contains(e.nativeMessage()));
    }
    QVERIFY(!q.isActive());
}

// Whatever a statement ends in, the connection keeps no read transaction behind it: another connection's
// checkpoint can then take the whole log back (a reader left behind keeps it, and reads an old state).
void TestDb::statementsLeaveNoReadBehind_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("how"); // 0: read to its end; 1: closed after its first row; 2: executed
    QTest::addColumn<bool>("fails");
    QTest::newRow("query read to its end") << QStringLiteral("select n from queno.t") << 0 << false;
    QTest::newRow("query closed after its first row")
        << QStringLiteral("select n from queno.t") << 1 << false;
    QTest::newRow("write") << QStringLiteral("update queno.t set valor = valor") << 2 << false;
    QTest::newRow("refused by the dialect") << QStringLiteral("select from queno.t") << 0 << true;
    QTest::newRow("refused by SQLite") << QStringLiteral("select COLUNA_NENHUMA from queno.t") << 0 << true;
    // SQLite by itself gives null for a division by zero; the layer is expected to make it an
    // error, and here it comes while the statement is already running.
    QTest::newRow("failing on its first row") << QStringLiteral("select n / 0 x from queno.t") << 0 << true;
}

void TestDb::statementsLeaveNoReadBehind() {
    QFETCH(QString, sql);
    QFETCH(int, how);
    QFETCH(bool, fails);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(dir_->filePath(QStringLiteral("t.db")).toUtf8().constData(), &other,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    const auto closeOther = qScopeGuard([&] { sqlite3_close_v2(other); });
    // Puts a row into the log before the query under test runs, so that the checkpoint has
    // something to take back.
    QCOMPARE(sqlite3_exec(other, "INSERT INTO QUENO__T (N) VALUES (4)", nullptr, nullptr, nullptr),
             SQLITE_OK);

    Query q;
    q.setSql(sql);
    try {
        if (how == 2) {
            q.execSql();
        } else {
            q.open();
            if (how == 0)
                while (!q.eof())
                    q.next();
            q.close();
        }
        QVERIFY2(!fails, "the statement ran");
    } catch (const DatabaseError& e) {
        QVERIFY2(fails, qPrintable(e.message()));
    }

    int log = -1, done = -1;
    // A reader still holding the log makes a truncating checkpoint report SQLITE_BUSY. On success
    // the log is emptied and 0 frames are given; -1 would mean that the file is not in WAL mode.
    QCOMPARE(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done), SQLITE_OK);
    QCOMPARE(log, 0);
}

void TestDb::attachRefusesOtherSession() {
    Session other(QStringLiteral("Outra"));
    auto foreign = openSqlite(&other, dir_->filePath(QStringLiteral("t.db")));
    try {
        db_->attach(foreign.get());
        QFAIL("attached a handle of another session");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
}

void TestDb::detachLeavesConnectionOpen() {
    Query q;
    q.setSql(QStringLiteral("select N from queno.t"));
    q.open();
    db_->detach();
    // Detaching closes the open query too, although the connection under it stays open.
    QVERIFY(!q.isActive());
    QVERIFY(!db_->isConnected());
    // The host's connection still answers.
    auto c = host_->execute(QStringLiteral("select count(*) C from queno.t"), {});
    QVector<core::Variant> row;
    QVERIFY(c->fetch(row));
    QCOMPARE(row[0].toInt(), 3);
}

void TestDb::ownConnectionRunsAfterConnect() {
    Database own(QStringLiteral("Propria"));
    // The prefix sqlite: followed by a path names the file to open; the other entry is there for
    // the program to read back.
    own.setParams({QStringLiteral("SERVER NAME=sqlite:") + dir_->filePath(QStringLiteral("t.db")),
                   QStringLiteral("DEFAULT COMPANY=7")});
    QStringList seen;
    // Runs during the connecting, and its query finds the same Database by another letter case, so
    // the Database must already answer queries at that point.
    own.afterConnect = [&](Database& d) {
        Query q(QStringLiteral("PROPRIA"));
        q.setSql(QStringLiteral("select count(*) C from queno.t"));
        q.open();
        seen << q.fieldByName(QStringLiteral("C")).asString()
             << d.paramValue(QStringLiteral("default company"));
    };
    Query q(QStringLiteral("propria"));
    q.setSql(QStringLiteral("select N from queno.t"));
    // Nothing connected own before: opening the query does it, and afterConnect runs on the way.
    q.open();
    // Two entries show that the callback ran once: 3 rows counted and company 7.
    QCOMPARE(seen, (QStringList{"3", "7"}));
    QVERIFY(own.isConnected());
}

void TestDb::afterConnectFailureCloses() {
    Database own(QStringLiteral("Propria"));
    own.setParams({QStringLiteral("SERVER NAME=sqlite:") + dir_->filePath(QStringLiteral("t.db"))});
    own.afterConnect = [](Database&) { throw DatabaseError(QStringLiteral("papel recusado")); };
    Query q(QStringLiteral("Propria"));
    q.setSql(QStringLiteral("select N from queno.t"));
    // The callback's exception comes out of open(), and the connection just made is closed, so no
    // query can run on one that was not fully set up.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    QVERIFY(!own.isConnected());
}

void TestDb::paramsText() {
    Database d(QStringLiteral("X"));
    d.setParamsText(QStringLiteral("SERVER NAME=srv\r\nUSER NAME=u\r\nLANGUAGE=2\r\n"));
    // The last line end adds no fourth entry, and the CRs are not part of the values, as "2" shows
    // below.
    QCOMPARE(d.params().size(), 3);
    QCOMPARE(d.paramValue(QStringLiteral("language")), QStringLiteral("2"));
    QVERIFY(!d.hasParam(QStringLiteral("PASSWORD")));
    d.setParamsText(QString());
    QVERIFY(d.params().isEmpty());
}

// Makes a main() with a core application and no GUI. The moc output follows because the Q_OBJECT
// class is defined in this source itself.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
