/*
 * Runs the report pipeline over real SQL: a query on an SQLite file feeds a QueryDataSource, the
 * report lays out its pages from it, and the tests read the printed items back by component name.
 * The connection, the database attached to it and the directory holding the file are rebuilt
 * around each test function, and the table is filled with the grouped fixture rows through a
 * parameterised insert. The tests cover a full run and its repeat, a field missing from the query,
 * a failing statement and an empty result.
 */
#include "fixtures.h"

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/error.h>
#include <corvanta/report/report.h>

#include <QTemporaryDir>
#include <QtTest>

#include <QtTest>
#include <sqlite3.h>

using namespace corvanta;
using namespace corvanta::report;

// The data pipeline over a database query on the embedded database, with the system's Oracle SQL.
class TestReportQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void groupedReportOverQuery();
    void queryLackingAFieldFails();
    void databaseErrorPassesThrough();
    void emptyResultPrintsFixedBands();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Database> database_;
};

void TestReportQuery::init() {
    fixtures::usePlantSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    conn_ = db::openSqlite(&db::Session::defaultSession(), dir_->filePath(QStringLiteral("r.db")),
                           db::SqliteOpen::Create);
    database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database_->attach(conn_.get());
    // Schema changes are the demo database's business, not the system's SQL: made on the handle.
    QCOMPARE(
        sqlite3_exec(
            db::sqlite::nativeHandle(conn_.get()),
            "CREATE TABLE QUENO__PRODUTO_TESTE (CODIGO INTEGER, DESCRICAO TEXT, FAMILIA TEXT, PRECO REAL)",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The table was created as QUENO__PRODUTO_TESTE while the statements say queno.produto_teste,
    // so the tests also depend on the owner-qualified name reaching that table.
    db::Query insert;
    insert.setSql(
        QStringLiteral("insert into queno.produto_teste values (:codigo, :descricao, :familia, :preco)"));
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    // One statement serves all rows, its four parameters overwritten before each execution. Values
    // are taken by position, so the fixture's columns must stay in the order code, description,
    // family, price.
    for (rows.first(); !rows.eof(); rows.next()) {
        insert.paramByName(QStringLiteral("codigo")).setValue(rows.value(0));
        insert.paramByName(QStringLiteral("descricao")).setValue(rows.value(1));
        insert.paramByName(QStringLiteral("familia")).setValue(rows.value(2));
        insert.paramByName(QStringLiteral("preco")).setValue(rows.value(3));
        insert.execSql();
    }
}

// Undoes init in reverse: the database was attached to the connection by raw pointer, and the
// connection has its file open inside the temporary directory.
void TestReportQuery::cleanup() {
    database_.reset();
    conn_.reset();
    dir_.reset();
}

void TestReportQuery::groupedReportOverQuery() {
    db::Query query;
    query.setSql(QStringList{QStringLiteral("select p.codigo, p.descricao, p.familia, p.preco"),
                             QStringLiteral("  from queno.produto_teste p"),
                             QStringLiteral(" where p.codigo <= :ultimo"),
                             QStringLiteral(" order by p.familia, p.codigo")});
    // The SQL spells the parameter :ultimo, so this also checks that the lookup ignores case.
    query.paramByName(QStringLiteral("ULTIMO")).setAsFloat(15);
    QVERIFY(!query.isActive());
    QueryDataSource source(query);
    Report report;
    report.load(fixtures::groupedDefinition());
    report.setDataSource(&source);
    const Document doc = report.generate();

    QCOMPARE(doc.pageCount(), 2);
    QStringList codes;
    for (const auto& [page, p] : fixtures::itemsOf(doc, QStringLiteral("txtCode")))
        codes << p->text;
    QCOMPARE(codes.size(), 15);
    QCOMPARE(codes.first(), QStringLiteral("1"));
    QCOMPARE(codes.last(), QStringLiteral("15"));
    // Ordering by family first keeps a group's rows together, so fifteen rows in two families give
    // two family texts.
    const auto families = fixtures::itemsOf(doc, QStringLiteral("txtFamily"));
    QCOMPARE(families.size(), 2);
    QCOMPARE(families[1].second->text, QStringLiteral("B - Suínos"));
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("txtPrice")).at(0).second->text,
             QStringLiteral("1.234,5000"));
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("txtPrice")).at(2).second->text, QString()); // null price
    // The pipeline opened the query and leaves it open after the run.
    QVERIFY(query.isActive());
    QVERIFY(query.eof());
    // A second run walks it again from the first row.
    QCOMPARE(report.generate().pageCount(), 2);
}

// The error has to name both the missing field and the component that prints it, so that the
// report's designer can find the mismatch.
void TestReportQuery::queryLackingAFieldFails() {
    db::Query query;
    query.setSql(QStringLiteral("select codigo, descricao, familia from queno.produto_teste"));
    QueryDataSource source(query);
    Report report;
    report.load(fixtures::groupedDefinition());
    report.setDataSource(&source);
    try {
        report.generate();
        QFAIL("the report prints PRECO, which the query lacks");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(QLatin1String("'PRECO'")) &&
                     e.message().contains(QLatin1String("txtPrice")),
                 e.what());
    }
}

void TestReportQuery::databaseErrorPassesThrough() {
    db::Query query;
    query.setSql(QStringLiteral("select codigo from queno.tabela_que_nao_existe"));
    QueryDataSource source(query);
    Report report;
    report.load(fixtures::groupedDefinition());
    report.setDataSource(&source);
    // The document is passed in, not returned, so it can still be inspected after the throw: a run
    // that fails on its query leaves it without pages.
    Document doc;
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, report.generate(doc));
    QCOMPARE(doc.pageCount(), 0);
}

// The fixture's codes start at 1, so the condition matches no row: the detail prints nothing, yet
// one page comes out with the closing label on it.
void TestReportQuery::emptyResultPrintsFixedBands() {
    db::Query query;
    query.setSql(
        QStringLiteral("select codigo, descricao, familia, preco from queno.produto_teste where codigo < 0"));
    QueryDataSource source(query);
    Report report;
    report.load(fixtures::groupedDefinition());
    report.setDataSource(&source);
    const Document doc = report.generate();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.page(0).itemsOf(QStringLiteral("txtCode")).isEmpty());
    QCOMPARE(doc.page(0).itemsOf(QStringLiteral("lblEnd")).size(), 1);
}

// The Q_OBJECT class is declared in this source file, so its moc output is included here; without
// it the meta-object code would be missing at link time.
QTEST_MAIN(TestReportQuery)
#include "tst_report_query.moc"
