/*
 * Runs Oracle-style SQL, PL/SQL blocks included, against a SQLite demo database built in a
 * temporary directory, and compares the results with the known demo data. initTestCase creates the
 * file, installs the server routines and opens the one connection that the tests share; no query
 * is handed that connection directly. Qt Test runs the slots in the order they are declared, and
 * some state carries over: the company set in connectStatements and the user name both reach later
 * tests. Result rows are mostly flattened to text by walk, and report binds and runs the price
 * report for the two tests that check it.
 */
#include "demo_database.h"

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvanta;
using namespace corvanta::host::demo;

namespace {
// Used twice, when the demo database is created and in the SET ROLE statement of
// connectStatements. Both must get the same text, or the role is refused as in
// wrongRolePasswordFails.
const QString kRolePassword = QStringLiteral("Desossa2026");

// The rows of a query as "COLUMN=value" texts of the named columns, in order.
QStringList walk(db::Query& q, const QStringList& columns) {
    // A row becomes its bare values joined with '|', in the order of the columns argument. Code
    // 1001 with a null table and weight 39.75 gives "1001|null|39.75", and an empty result gives
    // an empty list.
    QStringList out;
    // Starting with first() makes the outcome independent of where the cursor stood. Afterwards
    // the query is left at eof, which matters to callers that read fields later.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (const QString& c : columns) {
            // Null is tested before the number check, so a missing value shows up as the word
            // "null" and cannot be mistaken for 0 or an empty text. Whole numbers print without
            // decimals, so 1.0 becomes "1".
            const core::Variant v = q.fieldByName(c).value();
            // Numbers in C notation, whatever the process's decimal separator.
            cells << (v.isNull()     ? QStringLiteral("null")
                      : v.isNumber() ? QString::number(v.toDouble(), 'g', 12)
                                     : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
} // namespace

// The statements the library and its forms run, as they are written, through the database layer.
class TstDemoStatements : public QObject {
    Q_OBJECT

private:
    // Declared before the connection and the database, so it is destroyed after them and the
    // directory is removed once nothing holds the file open.
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> host_;
    std::unique_ptr<db::Database> database_;

    // For statements that return no rows. The query lives only for this call, and a failure leaves
    // as a db::DatabaseError, which wrongRolePasswordFails relies on.
    void exec(const QStringList& sql) {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    }

    // The price report for company 1 unless told otherwise; table slots as typed ("" for unused).
    QStringList report(double empresa, const QStringList& tabelas, double almoxarifado, int quebra, int ordem,
                       int comEstoque, const QStringList& columns);

private slots:
    // Qt Test calls this once before the first test. The order counts: the file must exist before
    // it is opened, and the connection must exist before it is attached.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("demo.db"));
        createDemoDatabase(path, {Size::Small, kRolePassword});
        installServerRoutines();
        // The second call checks that installing the routines again does no harm, since the tests
        // that follow all run on top of it.
        installServerRoutines();
        // The tests expect this user: the price report returns it as P_USUARIO, and
        // companiesOfTheReportForm puts it back after trying others.
        db::sqlite::setUserName(QStringLiteral("QUENO"));
        host_ = db::openSqlite(&db::Session::defaultSession(), path);
        // Some queries below ask for "data_base" in lower case, so the tests count on this name
        // being matched without regard to case.
        database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        // attach gets a plain pointer while host_ stays the owner, so the connection has to
        // outlive database_.
        database_->attach(host_.get());
    }

    // The database goes first because it was given a plain pointer to the connection; the other
    // order would leave it pointing at a destroyed object for a moment.
    void cleanupTestCase() {
        database_.reset();
        host_.reset();
    }

    void connectStatements() {
        exec({QStringLiteral("SET ROLE QUENO_USER IDENTIFIED BY ") + kRolePassword});
        exec({QStringLiteral("BEGIN QUENO.SET_NLS_PARAMETERS; END;")});
        db::Query set;
        set.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"));
        // Writing 7 and later 1 shows that the getter returns what was last set and not a fixed
        // value.
        set.paramByName(QStringLiteral("empresa")).setAsFloat(7);
        set.execSql();
        db::Query get;
        get.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
        get.open();
        QCOMPARE(get.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 7);
        // The same query object runs again with only its parameter changed. Company 1 then stays
        // set, and the logo lookup in helperLookups reads it through GET_EMPRESA.
        set.paramByName(QStringLiteral("empresa")).setAsFloat(1);
        set.execSql();
        // Closing and opening runs the select again; without that, the check would look at the row
        // fetched while the company was still 7.
        get.close();
        get.open();
        QCOMPARE(get.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 1);
    }

    void wrongRolePasswordFails() {
        try {
            exec({QStringLiteral("SET ROLE QUENO_USER IDENTIFIED BY errada")});
            // Reached only if exec did not throw. Without it, an accepted password would let the
            // test pass silently.
            QFAIL("a wrong role password was accepted");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.nativeMessage().contains(QStringLiteral("ORA-01979")), qPrintable(e.message()));
        }
    }

    void sessionTableHandOver() {
        // The user name goes in before the server name but with the higher n_value (2 against 1),
        // so the expected order below can come only from the order by.
        exec({QStringLiteral(
            "insert into queno.queno_session (name, c_value, n_value) values ('*BDE*USER NAME', "
            "'QUENO', 2)")});
        exec({QStringLiteral(
            "insert into queno.queno_session (name, c_value, n_value) values ('*BDE*SERVER NAME', "
            "'demo', 1)")});
        // In LIKE only % and _ are wildcards and the asterisk is a plain character. This name has
        // an X in front, so '*BDE*%' must neither select nor delete it.
        exec({QStringLiteral(
            "insert into queno.queno_session (name, c_value, n_value) values ('X*BDE*', 'y', 0)")});
        db::Query q;
        q.setSql(
            QStringLiteral("select * from queno.queno_session where name like '*BDE*%' order by n_value"));
        q.open();
        QCOMPARE(walk(q, {QStringLiteral("NAME"), QStringLiteral("C_VALUE")}),
                 (QStringList{"*BDE*SERVER NAME|demo", "*BDE*USER NAME|QUENO"}));
        q.close();
        // Oracle allows delete without the word from, and the layer has to accept that form too.
        q.setSql(QStringLiteral("delete queno.queno_session where name like '*BDE*%'"));
        q.execSql();
        q.setSql(QStringLiteral("select count(*) N from queno.queno_session"));
        q.open();
        // Three rows went in and two matched the delete. The count of 1 also requires that the
        // table held nothing before this test.
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    }

    void helperLookups() {
        db::Query q;
        q.setSql(
            QStringLiteral("select RAZAO_SOCIAL NOME from QUENO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
        q.paramByName(QStringLiteral("empresa")).setAsFloat(2);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("FRIGORÍFICO PERUSA LTDA"));

        // This statement has no parameter: the company comes from the session, so the result
        // depends on connectStatements having run earlier.
        db::Query logo;
        logo.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM QUENO_FIS.EMPRESA"),
                                QStringLiteral(" WHERE CODIGO_EMPRESA = QUENO.PKG_QUENO.GET_EMPRESA")});
        logo.open();
        // "BM" are the first two bytes of a Windows bitmap file, so this checks that the column
        // comes back as raw image bytes and not as converted text.
        QVERIFY(logo.fieldByName(QStringLiteral("LOGOTIPO")).asBytes().startsWith("BM"));

        db::Query cfg(QStringLiteral("data_base"));
        cfg.setSql(QStringLiteral("SELECT calculo_faturamento FROM QUENO.CONFIG_QUENO"));
        cfg.open();
        QCOMPARE(cfg.fieldByName(QStringLiteral("calculo_faturamento")).asString(),
                 QStringLiteral("METODO_C"));

        db::Query ramo;
        ramo.setSql(QStringList{QStringLiteral("SELECT RAMO_ATIVIDADE FROM QUENO_FIS.EMPRESA "),
                                QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ")});
        ramo.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(3);
        ramo.open();
        QCOMPARE(ramo.fieldByName(QStringLiteral("RAMO_ATIVIDADE")).asString(), QStringLiteral("SOAP"));
    }

    void lookupsOfTheReportForm_data() {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("expected");
        // The same filter is used for all the price table rows. Only table 2 meets every
        // condition; tables 4, 5 and 6 are expected to give an empty text.
        const QString filtroTabela =
            QStringLiteral("situacao = 'F' and cancelado = 0 and tipo_preco = 'UN' and codigo_empresa = 1");
        QTest::newRow("closed single-unit table") << "queno_ven.tabela_preco"
                                                  << "descricao"
                                                  << "numero_tabela"
                                                  << "2" << filtroTabela << "TABELA ATACADO";
        QTest::newRow("cancelled table") << "queno_ven.tabela_preco"
                                         << "descricao"
                                         << "numero_tabela"
                                         << "6" << filtroTabela << "";
        QTest::newRow("open table") << "queno_ven.tabela_preco"
                                    << "descricao"
                                    << "numero_tabela"
                                    << "5" << filtroTabela << "";
        QTest::newRow("box table") << "queno_ven.tabela_preco"
                                   << "descricao"
                                   << "numero_tabela"
                                   << "4" << filtroTabela << "";
        QTest::newRow("warehouse") << "queno_mat.v_almoxarifado"
                                   << "nome"
                                   << "codigo_almoxarifado"
                                   << "2"
                                   << "codigo_empresa = 1"
                                   << "CÂMARA FRIA 02 - CONGELADOS";
        QTest::newRow("inactive warehouse") << "queno_mat.v_almoxarifado"
                                            << "nome"
                                            << "codigo_almoxarifado"
                                            << "4"
                                            << "codigo_empresa = 1"
                                            << "";
        // In companiesOfTheReportForm, 99 is the default warehouse listed for company 4. Here that
        // code finds no row in the view, and the lookup must come back empty without an error.
        QTest::newRow("default warehouse missing") << "queno_mat.v_almoxarifado"
                                                   << "nome"
                                                   << "codigo_almoxarifado"
                                                   << "99"
                                                   << "codigo_empresa = 4"
                                                   << "";
    }

    void lookupsOfTheReportForm() {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, filtro);
        QFETCH(QString, expected);
        db::Query q(QStringLiteral("data_base"));
        // Column, table, key and filter are pasted into the text because SQL cannot bind
        // identifiers or whole conditions; only the value is a parameter. The first row gives
        // "SELECT descricao FROM queno_ven.tabela_preco WHERE numero_tabela = :1". The brackets
        // keep a filter containing OR from escaping the key condition.
        q.setSql(QStringList{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                                 QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1"),
                             QStringLiteral("AND (") + filtro + QStringLiteral(")")});
        q.paramByName(QStringLiteral("1")).setAsString(valor);
        q.open();
        // A lookup without a row counts as empty text. A null QString compares equal to "", so the
        // data rows can simply write "".
        QCOMPARE(q.isEmpty() ? QString() : q.field(0).asString(), expected);
    }

    void companiesOfTheReportForm_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("companies");
        // The rows are ordered by company name, not by code, hence 3, 2, 1, 5, 4. The blank in "(
        // 03)" is the place to_char keeps for the sign with the format '09'.
        QTest::newRow("administrator")
            << "QUENO"
            << QStringList{"3|( 03) CALVENDO CARNES E DERIVADOS S.A.|2", "2|( 02) FRIGORÍFICO PERUSA LTDA|1",
                           "1|( 01) MORVINE INDUSTRIA DE ALIMENTOS LTDA|1",
                           "5|( 05) SELBRANO FRIGORÍFICOS LTDA|1", "4|( 04) TIVORO ALIMENTOS LTDA|99"};
        QTest::newRow("sales team") << "VENDAS"
                                    << QStringList{"2|( 02) FRIGORÍFICO PERUSA LTDA|1",
                                                   "1|( 01) MORVINE INDUSTRIA DE ALIMENTOS LTDA|1",
                                                   "5|( 05) SELBRANO FRIGORÍFICOS LTDA|1"};
        // A user without permissions gets an empty list, not an error.
        QTest::newRow("unknown user") << "VISITANTE" << QStringList{};
    }

    void companiesOfTheReportForm() {
        QFETCH(QString, user);
        QFETCH(QStringList, companies);
        // The connection is already open and the statement is the same for each user, so the lists
        // can differ only because PERMISSAO_EMPRESA sees the name set here.
        db::sqlite::setUserName(user);
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("select /*PRG# 351*/ emp.codigo_empresa,"),
            QStringLiteral(
                "       '('||to_char(emp.codigo_empresa,'09')||') '||emp.razao_social razao_social  ,"),
            QStringLiteral("       p.ALMOXARIFADO_PADRAO"),
            QStringLiteral("from queno_fis.empresa emp    ,"),
            QStringLiteral("     queno_ven.parametros p"),
            QStringLiteral("where p.codigo_empresa =   emp.codigo_empresa"),
            QStringLiteral(" and QUENO.PERMISSAO_EMPRESA(emp.CODIGO_EMPRESA)=1"),
            QStringLiteral("order by emp.razao_social"),
        });
        q.open();
        const QStringList got = walk(q, {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                         QStringLiteral("ALMOXARIFADO_PADRAO")});
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the following tests running as the wrong user.
        db::sqlite::setUserName(QStringLiteral("QUENO"));
        QCOMPARE(got, companies);
    }

    void searchesOfTheReportForm() {
        db::Query almox;
        almox.setSql(QStringList{
            QStringLiteral(
                "select tmp.* from ( select a.CODIGO_ALMOXARIFADO \"Código\", a.NOME \"Descrição\""),
            QStringLiteral("                    from queno_mat.v_almoxarifado a"),
            QStringLiteral("                    where a.codigo_empresa = 1 ) tmp"),
            QStringLiteral("order by \"Código\""),
        });
        almox.open();
        // The quoted alias keeps its accent and case and is looked up by that same text. Warehouse
        // 4 is absent, in line with the empty lookup in lookupsOfTheReportForm.
        QCOMPARE(walk(almox, {QStringLiteral("Código")}), (QStringList{"1", "2", "3"}));

        db::Query tabelas;
        tabelas.setSql(QStringList{
            QStringLiteral("select numero_tabela \"Número Tabela\", descricao \"Descrição\""),
            QStringLiteral("from queno_ven.tabela_preco t"),
            QStringLiteral("where t.codigo_empresa = 1"),
            QStringLiteral("  and tipo_preco = 'UN'"),
            QStringLiteral("  and t.cancelado = 0"),
            QStringLiteral("  and t.situacao = 'F'"),
        });
        tabelas.open();
        QStringList numeros = walk(tabelas, {QStringLiteral("Número Tabela")});
        // The statement has no order by, so the rows may arrive in any order. This sorts as text,
        // which would put "10" before "2"; with one-digit numbers it makes no difference.
        numeros.sort();
        QCOMPARE(numeros, (QStringList{"1", "2", "3", "8"}));
    }

    void priceReport_data() {
        QTest::addColumn<double>("empresa");
        QTest::addColumn<QStringList>("tabelas");
        QTest::addColumn<double>("almoxarifado");
        QTest::addColumn<int>("comEstoque");
        QTest::addColumn<QStringList>("expected"); // rows of products 1 to 8
        // The empty middle slot checks that an unused table leaves its own column null and does
        // not shift table 3 into second place.
        const QStringList t13{"1", "", "3"};
        // The cells are product, three table numbers, stock weight and stock volume:
        // "1001|1|null|3|39.75|2" is product 1001 with tables 1 and 3, and 39.75 in 2 volumes.
        // Product 1005 is expected twice, so its rows must not be merged.
        QTest::newRow("tables 1 and 3, lots of every warehouse")
            << 1.0 << t13 << 0.0 << 0
            << QStringList{"1001|1|null|3|39.75|2", "1002|1|null|3|null|0", "1005|1|null|3|null|0",
                           "1005|1|null|3|null|0",  "1007|1|null|3|null|0", "1008|1|null|3|null|0"};
        // Warehouse 1 holds 18.5 in 1 volume of the 39.75 in 2 volumes found above, so the
        // difference shows the warehouse filter at work. Products without stock stay in the list
        // with null weight and volume 0.
        QTest::newRow("lots of warehouse 1 only")
            << 1.0 << QStringList{"1"} << 1.0 << 0
            << QStringList{"1001|1|null|null|18.5|1", "1002|1|null|null|null|0", "1005|1|null|null|null|0",
                           "1005|1|null|null|null|0", "1007|1|null|null|null|0", "1008|1|null|null|null|0"};
        // With comEstoque at 1 the products with null weight drop out, and only 1001 remains of
        // those compared.
        QTest::newRow("only with stock, shipped lots do not count")
            << 1.0 << QStringList{"1", "2"} << 0.0 << 1 << QStringList{"1001|1|2|null|39.75|2"};
        QTest::newRow("balance-keeping company")
            << 2.0 << QStringList{"1"} << 0.0 << 1 << QStringList{"1001|1|null|null|460|23"};
        // With the stock filter on, a company without stock must give no rows at all, even with
        // three tables chosen.
        QTest::newRow("company keeping no stock")
            << 4.0 << QStringList{"1", "2", "3"} << 0.0 << 1 << QStringList{};
    }

    void priceReport() {
        QFETCH(double, empresa);
        QFETCH(QStringList, tabelas);
        QFETCH(double, almoxarifado);
        QFETCH(int, comEstoque);
        QFETCH(QStringList, expected);
        QStringList got;
        const QStringList cols{"CODIGO_PRODUTO",   "NUMERO_TABELA_01", "NUMERO_TABELA_02",
                               "NUMERO_TABELA_03", "ESTOQUE_PESO",     "ESTOQUE_VOLUME"};
        for (const QString& row : report(empresa, tabelas, almoxarifado, 0, 0, comEstoque, cols)) {
            // Only codes up to 1008 are compared, so rows of higher products do not affect the
            // expected lists. The order of the remaining rows still counts.
            if (row.section(QLatin1Char('|'), 0, 0).toInt() <= 1008)
                got << row;
        }
        QCOMPARE(got, expected);
    }

    void priceReportColumns() {
        const QStringList rows =
            report(1, {"1", "", "3"}, 0, 0, 0, 0,
                   {"CODIGO_PRODUTO", "PRECO_TABELA_01", "PRECO_TABELA_02", "PRECO_TABELA_03", "CODIGO_LINHA",
                    "DESCRICAO_LINHA", "CODIGO_FAMILIA", "ORDEM_PRODUTO", "P_EMPRESA", "P_USUARIO",
                    "DESCRICAO_MARCA"});
        QVERIFY(rows.size() > 20);
        // The pattern includes the separator so that only the full code 1002 matches. If no row
        // matches, value(0) gives an empty text instead of failing on the index.
        const QString p2 = rows.filter(QRegularExpression(QStringLiteral("^1002\\|"))).value(0);
        const QStringList c = p2.split(QLatin1Char('|'));
        // Guards the index accesses below: an empty text splits into one cell, so a missing
        // product stops the test here.
        QCOMPARE(c.size(), 11);
        QVERIFY(c[1] != QLatin1String("null"));
        QCOMPARE(c[2], QStringLiteral("null"));
        QVERIFY(c[3] != QLatin1String("null"));
        // The leading zeros survive because walk formats only numeric values; the column therefore
        // has to arrive as text. The same holds for the product order below, where 1002 is padded
        // to eight digits.
        QCOMPARE(c[4], QStringLiteral("000001"));
        QCOMPARE(c[5], QStringLiteral("1 - BOVINOS IN NATURA"));
        QCOMPARE(c[6], QStringLiteral("null"));
        QCOMPARE(c[7], QStringLiteral("00001002"));
        QCOMPARE(c[8], QStringLiteral("1 - MORVINE INDUSTRIA DE ALIMENTOS LTDA"));
        QCOMPARE(c[9], QStringLiteral("QUENO"));
        // Product 7 has no brand.
        QCOMPARE(rows.filter(QRegularExpression(QStringLiteral("^1007\\|")))
                     .value(0)
                     .section(QLatin1Char('|'), 10),
                 QStringLiteral("null"));
    }

    void accountingInconsistencyRoad() {
        db::Query contabiliza;
        contabiliza.setSql(
            QStringLiteral("BEGIN QUENO_FIS.PKG_CONTABILIZACAO.CONTABILIZA_NOTA_SAIDA(13); END;"));
        // Stays empty if the call does not throw, so the check after the try block fails in that
        // case as well.
        QString raw;
        try {
            contabiliza.execSql();
        } catch (const db::DatabaseError& e) {
            raw = e.message();
        }
        QVERIFY2(raw.contains(QStringLiteral("CTB_ONLINE")), qPrintable(raw));
        // The procedure takes no arguments, yet the row checked below carries key 13. The details
        // must come from what the failed posting left behind, so nothing should be run between the
        // two calls.
        exec({QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;")});
        db::Query q;
        q.setSql(QStringList{QStringLiteral("select i.*,"),
                             QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                             QStringLiteral("  from queno_fis.inconsistencia_contabilizacao i"),
                             QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"),
                             QStringLiteral(" ")});
        q.open();
        QCOMPARE(walk(q, {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CHAVE"),
                          QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO")}),
                 (QStringList{"1|13|NOTA FISCAL DE SAÍDA|NF 1013"}));
        // walk has already taken the query to eof, so this relies on the fields of the last row
        // still being readable there.
        QVERIFY(q.fieldByName(QStringLiteral("DATA")).asDateTime().isValid());
        q.close();
        // Two statements in one block, and both have to run: the reopened query below must find
        // the table empty.
        exec({QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                             "QUENO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")});
        q.open();
        QVERIFY(q.isEmpty());
    }

    void errorTextOfTheDialog() {
        db::Query q;
        q.setSql(QStringLiteral("select queno.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The parameter is named by the digit 1, as in the :1 of the statement. The routine must
        // recognise the ORA code within a longer message and return the text meant for the user.
        q.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("ORA-00054: resource busy"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("mensagem")).asString(),
                 QStringLiteral(
                     "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente."));
    }

    void mirrorInvoiceAuxiliaryQueries() {
        db::Query pauta;
        pauta.setSql(QStringList{QStringLiteral("SELECT /*PRG#7780*/ C.tabela_pauta  "),
                                 QStringLiteral("  FROM queno.config_queno C")});
        pauta.open();
        const qint64 tabelaPauta = pauta.fieldByName(QStringLiteral("tabela_pauta")).asInteger();
        // A table number of 0 would match no sensible price and make the count below fail for a
        // less obvious reason.
        QVERIFY(tabelaPauta > 0);

        // Every product of the guideline invoice is sold below its guideline price.
        db::Query itens;
        itens.setSql(QStringLiteral("select i.sequencial_produto, i.valor_unitario from "
                                    "queno_ven.item_saida_produto i where i.sequencial_nota_saida = 11"));
        itens.open();
        int abaixo = 0;
        // No first() is needed, since open already leaves the query on its first row.
        for (; !itens.eof(); itens.next()) {
            db::Query preco;
            preco.setSql(
                QStringList{QStringLiteral(" SELECT /*PRG#4492*/ I.preco "),
                            QStringLiteral("   FROM queno_ven.item_preco I "),
                            QStringLiteral("  WHERE I.sequencial_produto      = :sequencial_produto "),
                            QStringLiteral("    AND I.sequencial_tabela_preco = :sequencial_tabela_preco "),
                            QStringLiteral("    AND I.preco                   > 0 ")});
            preco.paramByName(QStringLiteral("sequencial_produto"))
                .setAsFloat(itens.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
            preco.paramByName(QStringLiteral("sequencial_tabela_preco")).setAsFloat(double(tabelaPauta));
            preco.open();
            // An item without a positive price in this table is passed over, and an equal price
            // does not count; the guideline price must be strictly higher than the unit value.
            if (!preco.isEmpty() && preco.fieldByName(QStringLiteral("preco")).asFloat() >
                                        itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat())
                ++abaixo;
        }
        QCOMPARE(abaixo, 14);

        // Returns the driver's name for a romaneio. The join yields no row when either side is
        // missing, and the lambda turns that into an empty text, as expected for number 2.
        auto motorista = [](double romaneio) {
            db::Query q;
            q.setSql(QStringList{QStringLiteral(" SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, "),
                                 QStringLiteral("        R.CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA "),
                                 QStringLiteral("   FROM QUENO_VEN.ROMANEIO R, "),
                                 QStringLiteral("        QUENO_RH.FUNCIONARIO F"),
                                 QStringLiteral("  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO "),
                                 QStringLiteral("    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO ")});
            q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(romaneio);
            q.open();
            return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME_MOTORISTA")).asString();
        };
        QVERIFY(!motorista(1).isEmpty());
        QVERIFY(motorista(2).isEmpty());

        db::Query cf;
        cf.setSql(QStringList{
            QStringLiteral(" SELECT /*PRG#6197*/ DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, "),
            QStringLiteral("        CF.CODIGO_NCM Classificacao_Fiscal "),
            QStringLiteral("   FROM Queno_Fis.Classificacao_Fiscal CF, "),
            QStringLiteral("        QUENO_VEN.PRODUTO P, "),
            QStringLiteral("        QUENO_VEN.ITEM_SAIDA_PRODUTO NS "),
            QStringLiteral("  WHERE CF.Id_Classificacao_Fiscal          = P.Id_Classificacao_Fiscal "),
            QStringLiteral("    AND P.Sequencial_Produto                = NS.Sequencial_Produto "),
            QStringLiteral("    AND NS.SEQUENCIAL_NOTA_SAIDA            = :SEQ_NOTA ")});
        cf.paramByName(QStringLiteral("SEQ_NOTA")).setAsFloat(10);
        cf.open();
        // Because of DISTINCT, products sharing a classification count once, so 11 is the number
        // of different classifications on invoice 10 and not its number of items.
        QCOMPARE(cf.recordCount(), 11);
    }
};

// Each call loads the statement from the resources, binds every parameter and returns the rows as
// text, so nothing of the query outlives the call.
QStringList TstDemoStatements::report(double empresa, const QStringList& tabelas, double almoxarifado,
                                      int quebra, int ordem, int comEstoque, const QStringList& columns) {
    QFile f(QStringLiteral(":/price_report.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("price_report.sql is missing from the resources");
    db::Query q;
    q.setSql(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    // All seven slots are bound on every call, because value() gives an empty text past the end of
    // the list. {"1", "", "3"} sets tabela1 to "1" and tabela3 to "3", and leaves the other five
    // empty.
    for (int i = 1; i <= 7; ++i)
        q.paramByName(QStringLiteral("tabela%1").arg(i)).setAsString(tabelas.value(i - 1).trimmed());
    // In the expected data, 0 stands for every warehouse and another number limits the stock to
    // that one.
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(almoxarifado);
    q.paramByName(QStringLiteral("quebra")).setAsInteger(quebra);
    q.paramByName(QStringLiteral("ordem_produto")).setAsInteger(ordem);
    q.paramByName(QStringLiteral("listar_itens_com_estoque")).setAsInteger(comEstoque);
    q.open();
    return walk(q, columns);
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstDemoStatements)
#include "tst_demo_statements.moc"
