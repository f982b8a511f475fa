// The translation of the system's Oracle SQL, checked by running every statement on a SQLite fixture and
// comparing the rows (and the column names) with what the Oracle server gives.

#include "fixture.h"

#include <corvanta/db/dialect/dialect.h>

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace corvanta::db::dialect;
using dialecttest::Binds;

// Lets a list of binds be a column of a test table and be read back by QFETCH. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Binds)

namespace {

// The included file is expanded between the equals sign and the semicolon, so it must hold a
// string literal and nothing else. It is decoded as UTF-8 where it is used.
const char* const kReport =
#include "report_sql.inc"
    ;

// A row is its cells joined by '|', which lets a test compare a whole result as a list of strings.
// columns holds the names of the complete result, even when the caller asked for some cells only.
struct Result {
    QStringList columns;
    QStringList rows;
};

QString cell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QStringLiteral("-");
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(st, i), 'g', 15);
    case SQLITE_BLOB:
        return QStringLiteral("<blob %1>").arg(sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
}

// The fixture's catalog, read once as the backend reads it per connection.
const Catalog* gCatalog = nullptr;

// Runs the translation of sql as the backend does (with the catalog and the binds' types); throws
// std::runtime_error with SQLite's message.
Result run(sqlite3* db, const QString& sql, const Binds& binds = {}, const QStringList& show = {}) {
    // A PL/SQL block can turn into several SQLite statements. They are prepared and run one after
    // the other on the same connection, so a later one sees what an earlier one changed. An error
    // stops the rest but does not undo what has run.
    const Translation t = translateToSqlite(sql, dialecttest::context(gCatalog, binds));
    Result r;
    for (int s = 0; s < t.statements.size(); ++s) {
        const QByteArray text = t.statements[s].toUtf8();
        sqlite3_stmt* st = nullptr;
        // The message has SQLite's text on its first line and the statement after the line break.
        // sqliteRefusals relies on this order when it cuts the first line out.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + "\n" + text.toStdString());
        dialecttest::bindAll(st, binds);
        // Rows are collected from the last statement alone, and only when the translation says
        // that the source was a query. A SELECT that stands for a procedure call therefore leaves
        // the result empty.
        const bool result = t.returnsRows && s == t.statements.size() - 1;
        QList<int> cols;
        if (result) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                r.columns << QString::fromUtf8(sqlite3_column_name(st, i));
            // A name that is missing gives index -1, which prints as '?no column?' below. The test
            // then fails on a readable difference and does not read a wrong column.
            for (const QString& c : show)
                cols << int(r.columns.indexOf(c));
            if (show.isEmpty())
                for (int i = 0; i < r.columns.size(); ++i)
                    cols << i;
        }
        int rc;
        // Statements without a result still have to be stepped to the end: that is when a routine
        // is called or a row deleted. Their rows are dropped.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!result)
                continue;
            QStringList row;
            for (int c : cols)
                row << (c < 0 ? QStringLiteral("?no column?") : cell(st, c));
            r.rows << row.join(QLatin1Char('|'));
        }
        // Copied before sqlite3_finalize, which may replace the connection's message. Checking rc
        // afterwards means that a failed statement is finalized too.
        const std::string err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(err);
    }
    return r;
}

// Midnight of the local day in the form in which the fixture stores dates, for comparison with
// TRUNC(SYSDATE).
QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The complete column list of the report in its order. The seven pairs of number and price are
// there however many tables were asked for, and priceTablesReport compares the list even when no
// row comes back.
const QStringList kReportColumns = {QStringLiteral("CODIGO_PRODUTO"),
                                    QStringLiteral("DESCRICAO_PRODUTO"),
                                    QStringLiteral("NUMERO_TABELA_01"),
                                    QStringLiteral("PRECO_TABELA_01"),
                                    QStringLiteral("NUMERO_TABELA_02"),
                                    QStringLiteral("PRECO_TABELA_02"),
                                    QStringLiteral("NUMERO_TABELA_03"),
                                    QStringLiteral("PRECO_TABELA_03"),
                                    QStringLiteral("NUMERO_TABELA_04"),
                                    QStringLiteral("PRECO_TABELA_04"),
                                    QStringLiteral("NUMERO_TABELA_05"),
                                    QStringLiteral("PRECO_TABELA_05"),
                                    QStringLiteral("NUMERO_TABELA_06"),
                                    QStringLiteral("PRECO_TABELA_06"),
                                    QStringLiteral("NUMERO_TABELA_07"),
                                    QStringLiteral("PRECO_TABELA_07"),
                                    QStringLiteral("DESCRICAO_MARCA"),
                                    QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                                    QStringLiteral("FORMA_ESTOQUE_COMERCIAL"),
                                    QStringLiteral("CODIGO_MATERIAL"),
                                    QStringLiteral("SEQUENCIAL_PRODUTO"),
                                    QStringLiteral("P_EMPRESA"),
                                    QStringLiteral("CODIGO_LINHA"),
                                    QStringLiteral("DESCRICAO_LINHA"),
                                    QStringLiteral("CODIGO_GRUPO"),
                                    QStringLiteral("GRUPO"),
                                    QStringLiteral("CODIGO_FAMILIA"),
                                    QStringLiteral("FAMILIA"),
                                    QStringLiteral("ORDEM_PRODUTO"),
                                    QStringLiteral("ESTOQUE_PESO"),
                                    QStringLiteral("ESTOQUE_VOLUME"),
                                    QStringLiteral("P_USUARIO")};

// Fills the seven table binds in any case, because the report names them all. A missing or empty
// entry becomes an invalid QVariant, which is bound as null: the list 12, empty, 13 gives TABELA1
// '12', TABELA2 null, TABELA3 '13' and null for 4 to 7. Company and warehouse are doubles and so
// numbers to the translation, while table numbers are texts. The case of the names does not
// matter, as both context and bindAll lower them.
Binds reportBinds(double empresa, double almox, const QStringList& tabelas, int quebra, int ordem,
                  int listar) {
    Binds b = {{QStringLiteral("CODIGO_EMPRESA"), empresa},
               {QStringLiteral("CODIGO_ALMOXARIFADO"), almox},
               {QStringLiteral("quebra"), quebra},
               {QStringLiteral("ordem_produto"), ordem},
               {QStringLiteral("listar_itens_com_estoque"), listar}};
    for (int i = 0; i < 7; ++i)
        b.push_back({QStringLiteral("TABELA%1").arg(i + 1),
                     i < tabelas.size() && !tabelas[i].isEmpty() ? QVariant(tabelas[i]) : QVariant()});
    return b;
}

} // namespace

// The tests share one database, opened once, and Qt runs them in the order in which they are
// declared. What one writes is seen by those after it, so a test that changes rows which others
// read has to put them back, as dataChanges does. A function ending in _data fills the table of
// cases for the test of the same name, and Qt calls that test once per case.
class TestDialect : public QObject {
    Q_OBJECT

private:
    // The fixture's routines write here through a raw pointer. As a member it lives longer than
    // the connection, which cleanupTestCase closes.
    dialecttest::ServerState state_;
    sqlite3* db_ = nullptr;
    // gCatalog points at this member, so run() works only after initTestCase has filled it.
    Catalog catalog_;

    // Streams the values in the order of the addColumn calls in statements_data; a change to one
    // needs the same change in the other. With ordered false, the rows are compared without regard
    // to their order.
    void addRow(const char* name, const QString& sql, const Binds& binds, const QStringList& show,
                const QStringList& rows, const QStringList& columns = {}, bool ordered = true) {
        QTest::newRow(name) << sql << binds << show << rows << columns << ordered;
    }

private slots:
    // The order counts: the tables must exist before the catalog is read from them, and the
    // pointer is set before the first run(). The user name is given spaces at both ends so that
    // tests can tell a raw USER, which keeps them, from the report's P_USUARIO, which comes out as
    // TESTER.
    void initTestCase() {
        db_ = dialecttest::openFixture(&state_);
        registerSqliteFunctions(db_, [] { return QStringLiteral(" TESTER "); });
        catalog_ = readCatalog(db_);
        gCatalog = &catalog_;
    }
    void cleanupTestCase() { sqlite3_close(db_); }

    void statements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Binds>("binds");
        QTest::addColumn<QStringList>("show"); // columns to compare; empty: all
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("columns"); // result column names; empty: not checked
        QTest::addColumn<bool>("ordered");
        const QString S = QStringLiteral("-");
        Q_UNUSED(S);

        // Database helper routines
        addRow(
            "company name",
            QStringLiteral("select RAZAO_SOCIAL NOME from QUENO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
            {{QStringLiteral("empresa"), 1.0}}, {}, {QStringLiteral("Frigorífico Sul")},
            {QStringLiteral("NOME")});
        addRow("branch of activity",
               QStringLiteral(
                   "SELECT RAMO_ATIVIDADE FROM QUENO_FIS.EMPRESA \n WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "),
               {{QStringLiteral("codigo_empresa"), 2.0}}, {}, {QStringLiteral("DISTRIBUIDORA")},
               {QStringLiteral("RAMO_ATIVIDADE")});
        addRow("configuration column", QStringLiteral("SELECT calculo_faturamento FROM QUENO.CONFIG_QUENO"),
               {}, {}, {QStringLiteral("METODO_C")}, {QStringLiteral("CALCULO_FATURAMENTO")});
        // The bind is named "1" and carries a text, while NUMERO_TABELA is a number. Lookups pass
        // keys this way, so the text '12' has to find the number 12.
        addRow("value lookup, number key as text",
               QStringLiteral(
                   "SELECT descricao FROM queno_ven.tabela_preco WHERE numero_tabela = :1\n"
                   "AND (situacao = 'F' and cancelado = 0 and tipo_preco = 'UN' and codigo_empresa = 1)"),
               {{QStringLiteral("1"), QStringLiteral("12")}}, {}, {QStringLiteral("Tabela Doze")},
               {QStringLiteral("DESCRICAO")});
        // Table 14 exists for company 1 with CANCELADO 1. The empty answer therefore proves that
        // the condition works, not that the number is unknown.
        addRow("value lookup, cancelled table not found",
               QStringLiteral(
                   "SELECT descricao FROM queno_ven.tabela_preco WHERE numero_tabela = :1\n"
                   "AND (situacao = 'F' and cancelado = 0 and tipo_preco = 'UN' and codigo_empresa = 1)"),
               {{QStringLiteral("1"), QStringLiteral("14")}}, {}, {});
        // The same lookup with a view in place of a table: the text '6' must still meet a number
        // column when the column belongs to a view.
        addRow("value lookup through a view",
               QStringLiteral("SELECT nome FROM queno_mat.v_almoxarifado WHERE codigo_almoxarifado = :1\nAND "
                              "(codigo_empresa = 1)"),
               {{QStringLiteral("1"), QStringLiteral("6")}}, {}, {QStringLiteral("Expedição")});
        // A quoted alias keeps its letters, an unquoted one becomes upper case, as Oracle reports
        // them to a client.
        addRow("server clock column name", QStringLiteral("SELECT 1 \"Data\", 2 data2 FROM DUAL"), {}, {},
               {QStringLiteral("1|2")}, {QStringLiteral("Data"), QStringLiteral("DATA2")});
        // A three-part name, schema, package and function, has to arrive at the routine that the
        // fixture registered with two underscores between the parts.
        addRow("error text function",
               QStringLiteral("select queno.pkg_erro.mensagem_erro(:1) mensagem from dual"),
               {{QStringLiteral("1"), QStringLiteral("ORA-20001: falhou")}}, {},
               {QStringLiteral("Mensagem: ORA-20001: falhou")}, {QStringLiteral("MENSAGEM")});

        // Report form: companies, searches
        addRow("companies with permission",
               QStringLiteral(
                   "select /*PRG# 351*/ emp.codigo_empresa,\n"
                   "       '('||to_char(emp.codigo_empresa,'09')||') '||emp.razao_social razao_social  ,\n"
                   "       p.ALMOXARIFADO_PADRAO\n"
                   "from queno_fis.empresa emp    ,\n"
                   "     queno_ven.parametros p\n"
                   "where p.codigo_empresa =   emp.codigo_empresa\n"
                   " and QUENO.PERMISSAO_EMPRESA(emp.CODIGO_EMPRESA)=1\n"
                   "order by emp.razao_social"),
               {}, {},
               {QStringLiteral("2|( 02) Carnes Norte|0"), QStringLiteral("1|( 01) Frigorífico Sul|5")},
               {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                QStringLiteral("ALMOXARIFADO_PADRAO")});
        // The base of the four searches below. Two of them are made by replacing a piece of this
        // text, and a piece that is not found would leave the statement as it was, so the wording
        // here and in replace() must stay equal.
        const QString almox = QStringLiteral(
            "SELECT * FROM (\nselect tmp.* from ( select a.CODIGO_ALMOXARIFADO \"Código\", a.NOME "
            "\"Descrição\"\n"
            "                    from queno_mat.v_almoxarifado a\n"
            "                    where a.codigo_empresa = 1 ) tmp\norder by \"Código\"\n)\n/* Clausula WHERE "
            "*/\n"
            "WHERE Upper(\"Descrição\") LIKE :valor\n/* Clausula ORDER BY */\nORDER BY \"Descrição\"");
        // UPPER gives 'CÂMARA FRIA', which contains the searched 'FRIA'. The comments inside the
        // statement and the quoted accented names have to survive the translation too.
        addRow("warehouse search", almox, {{QStringLiteral("valor"), QStringLiteral("%FRIA%")}}, {},
               {QStringLiteral("5|Câmara Fria")}, {QStringLiteral("Código"), QStringLiteral("Descrição")});
        // The pattern keeps a small 'â', while UPPER has made it 'Â' in the column. The two
        // letters differ, so nothing is found.
        addRow("warehouse search, accented letter typed in lower case does not match", almox,
               {{QStringLiteral("valor"), QStringLiteral("%CâMARA%")}}, {}, {});
        // The column holds 'Fria' with a capital. SQLite's own LIKE ignores the case of ASCII
        // letters and would find it, so the translation cannot leave LIKE to its default
        // behaviour.
        addRow(
            "warehouse search, LIKE tells case apart",
            QString(almox).replace(QStringLiteral("Upper(\"Descrição\")"), QStringLiteral("\"Descrição\"")),
            {{QStringLiteral("valor"), QStringLiteral("%fria%")}}, {}, {});
        // The text '6' is compared with a column that has passed through two inline views and a
        // quoted alias. Its type has to be known that far out for the comparison to be one of
        // numbers.
        addRow("warehouse search by code typed as text",
               QString(almox).replace(QStringLiteral("Upper(\"Descrição\") LIKE :valor"),
                                      QStringLiteral("\"Código\" = :valor")),
               {{QStringLiteral("valor"), QStringLiteral("6")}}, {}, {QStringLiteral("6|Expedição")});
        // Company 1 also owns the cancelled table 14, and table 21 belongs to company 2. Both have
        // to stay out, which leaves three rows.
        addRow("price table search, ordered by quoted column",
               QStringLiteral(
                   "SELECT * FROM (\nselect numero_tabela \"Número Tabela\", descricao \"Descrição\"\n"
                   "from queno_ven.tabela_preco t\nwhere t.codigo_empresa = 1\n  and tipo_preco = 'UN'\n"
                   "  and t.cancelado = 0\n  and t.situacao = 'F'\n)\n/* Clausula WHERE */\n"
                   "/* Clausula ORDER BY */\nORDER BY \"Número Tabela\""),
               {}, {},
               {QStringLiteral("11|Tabela Onze"), QStringLiteral("12|Tabela Doze"),
                QStringLiteral("13|Tabela Treze")},
               {QStringLiteral("Número Tabela"), QStringLiteral("Descrição")});

        // Accounting inconsistencies (row recorded by initTestCase of inconsistencies())
        // Mirror invoices
        addRow(
            "invoice selection in invoice number order",
            QStringLiteral("SELECT NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA.NOTA_SAIDA,\n"
                           "       C.CODIGO_CLIENTE || ' - ' || C.NOME NOME_CLIENTE,\n"
                           "       NVL(T.RAZAO_SOCIAL, 'O PROPRIO') RAZAO_SOCIAL_TRANSPORTADORA,\n"
                           "       DECODE(NOTA_SAIDA.TIPO_FRETE, 'C', '1', '2') TIPO_FRETE,\n"
                           "       DECODE(C.UF, 'EX', NULL, C.CGC) CGC_CLIENTE,\n"
                           "       TO_CHAR(NOTA_SAIDA.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO\n"
                           "  FROM QUENO_VEN.NOTA_SAIDA, QUENO_VEN.CLIENTE C, QUENO_VEN.TRANSPORTADORA T\n"
                           " WHERE C.CODIGO_CLIENTE = NOTA_SAIDA.CODIGO_CLIENTE\n"
                           "   AND T.CODIGO_TRANSPORTADORA(+) = NOTA_SAIDA.CODIGO_TRANSPORTADORA\n"
                           " AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM QUENO.CLAUSULA_IN "
                           "WHERE CHAVE = 1)\n"
                           " ORDER BY NOTA_SAIDA.NOTA_SAIDA"),
            {}, {},
            {QStringLiteral("502|3|11 - Açougue Dois|O PROPRIO|2|-|02/03/2026"),
             QStringLiteral("503|7|10 - Mercado Central|Transportes Rápidos|1|12345678000199|03/03/2026"),
             QStringLiteral("501|12|10 - Mercado Central|Transportes Rápidos|1|12345678000199|01/03/2026")},
            {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("NOTA_SAIDA"),
             QStringLiteral("NOME_CLIENTE"), QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"),
             QStringLiteral("TIPO_FRETE"), QStringLiteral("CGC_CLIENTE"), QStringLiteral("DATA_EMISSAO")});
        // Invoice 501 has 10 * 25.5 = 255 and 3 * 7 = 21. The sum over the whole result is 276 and
        // stands on both rows, where a plain SUM would merge them into one.
        addRow(
            "invoice items with total over the invoice",
            QStringLiteral(
                "SELECT P.CODIGO_PRODUTO, SUBSTR(P.DESCRICAO, 1, 50) DESCRICAO, I.QUANTIDADE, "
                "I.VALOR_UNITARIO,\n"
                "       I.QUANTIDADE * I.VALOR_UNITARIO TOTAL_ITEM,\n"
                "       SUM(I.QUANTIDADE * I.VALOR_UNITARIO) OVER () TOTAL_PRODUTOS\n"
                "  FROM QUENO_VEN.ITEM_SAIDA_PRODUTO I, QUENO_VEN.PRODUTO P\n"
                " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                "   AND I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida\n ORDER BY P.CODIGO_PRODUTO"),
            {{QStringLiteral("sequencial_nota_saida"), 501.0}}, {},
            {QStringLiteral("1001|Produto F|10|25.5|255|276"), QStringLiteral("1002|Produto E|3|7|21|276")},
            {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE"),
             QStringLiteral("VALOR_UNITARIO"), QStringLiteral("TOTAL_ITEM"),
             QStringLiteral("TOTAL_PRODUTOS")});
        addRow("guideline price table",
               QStringLiteral("SELECT /*PRG#7780*/ C.tabela_pauta  \n  FROM queno.config_queno C"), {}, {},
               {QStringLiteral("10")}, {QStringLiteral("TABELA_PAUTA")});
        // The key is the table's sequence 2, which is table number 12. Product 3 costs 12 + 3 = 15
        // there.
        addRow(
            "guideline price of a product",
            QStringLiteral(" SELECT /*PRG#4492*/ I.preco \n   FROM queno_ven.item_preco I \n"
                           "  WHERE I.sequencial_produto      = :sequencial_produto \n"
                           "    AND I.sequencial_tabela_preco = :sequencial_tabela_preco \n"
                           "    AND I.preco                   > 0 "),
            {{QStringLiteral("sequencial_produto"), 3.0}, {QStringLiteral("sequencial_tabela_preco"), 2.0}},
            {}, {QStringLiteral("15")}, {QStringLiteral("PRECO")});
        addRow("driver of the loading list",
               QStringLiteral(" SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, \n        R.CODIGO_MOTORISTA, "
                              "F.NOME NOME_MOTORISTA \n"
                              "   FROM QUENO_VEN.ROMANEIO R, \n        QUENO_RH.FUNCIONARIO F\n"
                              "  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO \n"
                              "    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO "),
               {{QStringLiteral("SEQUENCIAL_ROMANEIO"), 900.0}}, {},
               {QStringLiteral("900|77|José Motorista")},
               {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("CODIGO_MOTORISTA"),
                QStringLiteral("NOME_MOTORISTA")});
        // The statement has DISTINCT but no ORDER BY, so the order of the rows is open and the
        // last argument turns the comparison into one of sorted lists. Products 1 and 2 have
        // classifications 2 and 1.
        addRow(
            "fiscal classifications of an invoice",
            QStringLiteral(
                " SELECT /*PRG#6197*/ DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, \n"
                "        CF.CODIGO_NCM Classificacao_Fiscal \n   FROM Queno_Fis.Classificacao_Fiscal CF, \n"
                "        QUENO_VEN.PRODUTO P, \n        QUENO_VEN.ITEM_SAIDA_PRODUTO NS \n"
                "  WHERE CF.Id_Classificacao_Fiscal          = P.Id_Classificacao_Fiscal \n"
                "    AND P.Sequencial_Produto                = NS.Sequencial_Produto \n"
                "    AND NS.SEQUENCIAL_NOTA_SAIDA            = :SEQ_NOTA "),
            {{QStringLiteral("SEQ_NOTA"), 501.0}}, {},
            {QStringLiteral("01|0201.30.00"), QStringLiteral("02|0206.29.90")},
            {QStringLiteral("CODIGO_CLASSIFICACAO"), QStringLiteral("CLASSIFICACAO_FISCAL")}, false);

        // Oracle's null rules
        addRow(
            "|| skips nulls, all null is null",
            QStringLiteral("select 'a' || null || 'b' x, null || null y, :n || '' z, '' || :t w from dual"),
            {{QStringLiteral("n"), 7.0}, {QStringLiteral("t"), QVariant()}}, {},
            {QStringLiteral("ab|-|7|-")});
        // Oracle writes a number without the zero before the decimal sign, and the session's
        // decimal sign is a comma: 0.5 becomes ',5' and -0.25 becomes '-,25'. The last bind is the
        // double 0.30000000000000004, and its text must be ',3'.
        addRow("|| converts numbers as Oracle",
               QStringLiteral("select :a || ';' || :b || ';' || :c || ';' || :d || ';' || :e x from dual"),
               {{QStringLiteral("a"), 7.5},
                {QStringLiteral("b"), 0.5},
                {QStringLiteral("c"), -0.25},
                {QStringLiteral("d"), 12},
                {QStringLiteral("e"), 0.1 + 0.2}},
               {}, {QStringLiteral("7,5;,5;-,25;12;,3")});
        // Oracle has no empty string apart from null. NVL therefore takes its second value and
        // NVL2 its third, and the WHERE lets the row through; in plain SQLite that condition would
        // be false and no row would come.
        addRow("'' is null",
               QStringLiteral("select nvl('', 'vazio') v, nvl2('', 1, 2) w from dual where '' is null"), {},
               {}, {QStringLiteral("vazio|2")});
        // DECODE treats two nulls as equal, unlike the = operator, under which the null bind would
        // fall through to 'outro'.
        addRow("DECODE finds null",
               QStringLiteral("select decode(:v, null, 'nulo', 1, 'um', 'outro') d from dual"),
               {{QStringLiteral("v"), QVariant()}}, {}, {QStringLiteral("nulo")});
        addRow("DECODE by value",
               QStringLiteral(
                   "select decode(:v, null, 'nulo', 1, 'um', 'outro') d, decode(:v, 1, 'um') e from dual"),
               {{QStringLiteral("v"), 1.0}}, {}, {QStringLiteral("um|um")});
        // A null value does not match the search value 1. The first call then gives its default;
        // the second has none and gives null.
        addRow("DECODE default and missing default",
               QStringLiteral("select decode(:v, 1, 'um', 'outro') d, decode(:v, 1, 'um') e from dual"),
               {{QStringLiteral("v"), QVariant()}}, {}, {QStringLiteral("outro|-")});
        // Oracle names an expression without an alias by its own text, in upper case and without
        // spaces. SYSDATE - SYSDATE is 0 only if both read the same clock value within the
        // statement, and USER shows the spaces given in initTestCase.
        addRow("unaliased expressions named by their text",
               QStringLiteral("select count(*), nvl(null, 1) + 1, user, sysdate - sysdate from dual"), {}, {},
               {QStringLiteral("1|2| TESTER |0")},
               {QStringLiteral("COUNT(*)"), QStringLiteral("NVL(NULL,1)+1"), QStringLiteral("USER"),
                QStringLiteral("SYSDATE-SYSDATE")});

        // Numbers and dates
        addRow("TRUNC and ROUND of numbers",
               QStringLiteral("select trunc(:a) a, trunc(-7.9) b, trunc(1.2345, 2) c, round(2.675, 2) d, "
                              "round(-2.5) e, trunc(:i) f from dual"),
               {{QStringLiteral("a"), 7.9}, {QStringLiteral("i"), 12}}, {},
               {QStringLiteral("7|-7|1.23|2.68|-3|12")});
        // The first cell is compared with today() and shows that the time is cut off. One day
        // added and the same date taken away leaves the number 1, so date + number is a date and
        // date - date a number.
        addRow("TRUNC(SYSDATE) and date arithmetic",
               QStringLiteral("select trunc(sysdate) d, trunc(sysdate) + 1 - trunc(sysdate) n, "
                              "to_char(trunc(sysdate), 'HH24:MI:SS') h from dual"),
               {}, {}, {today() + QStringLiteral("|1|00:00:00")});
        // If the translation wrote the two signs next to each other, SQLite would read '--' as the
        // start of a comment and lose the rest of the line. The answers are 5 and 3 + 2 = 5.
        addRow("double minus is no comment", QStringLiteral("select - -5 a, 3 - -2 b from dual"), {}, {},
               {QStringLiteral("5|5")});
        // SQLite divides two integers to an integer, which would make 7 / 2 equal 3. Oracle has
        // one number type and gives 3.5, while 6 / 3 still reads 2.
        addRow("division is exact", QStringLiteral("select 7 / 2 a, 6 / 3 b from dual"), {}, {},
               {QStringLiteral("3.5|2")});
        addRow("TO_DATE",
               QStringLiteral("select to_date('04/03/2026 13:05', 'DD/MM/YYYY HH24:MI') d from dual"), {}, {},
               {QStringLiteral("2026-03-04 13:05:00")});
        // Position 0 counts as 1, so the first two letters are 'ab'; SQLite's own substr would
        // give 'a'. A start behind the end gives null and not an empty text.
        addRow("SUBSTR from position 0 and from the end",
               QStringLiteral(
                   "select substr('abcdef', 0, 2) a, substr('abcdef', -2) b, substr('abc', 5) c from dual"),
               {}, {}, {QStringLiteral("ab|ef|-")});
        // REPLACE without a third argument removes the text it finds. UPPER has to reach 'ç' and
        // 'ã', which SQLite's built-in upper leaves alone, and trimming blanks down to nothing
        // gives null.
        addRow("TRIM, LPAD, REPLACE, UPPER of accented letters",
               QStringLiteral("select trim('  x  ') a, trim(leading '0' from '007') b, lpad('7', 3, '0') c, "
                              "replace('a-b-c', '-') d, upper('ação') e, trim('   ') f from dual"),
               {}, {}, {QStringLiteral("x|7|007|abc|AÇÃO|-")});
        // There are three companies. The limit belongs to the inner query, so the count outside
        // sees two rows.
        addRow("ROWNUM limits rows",
               QStringLiteral(
                   "select count(*) n from (select codigo_empresa from queno_fis.empresa where rownum <= 2)"),
               {}, {}, {QStringLiteral("2")});
        // Only company 3 has 'X' in FORMA_ESTOQUE_COMERCIAL, so the difference leaves 1 and 2.
        // ORDER BY 1 refers to a column of the combined result.
        addRow("MINUS, IN list and BETWEEN",
               QStringLiteral(
                   "select codigo_empresa from queno_fis.empresa where codigo_empresa between 1 and 3 "
                   "minus select codigo_empresa from queno_ven.parametros where forma_estoque_comercial in "
                   "('X', 'Y') "
                   "order by 1"),
               {}, {}, {QStringLiteral("1"), QStringLiteral("2")});
        // SQLite sorts nulls first in ascending order, Oracle last. The client without a CGC must
        // therefore come second.
        addRow("ascending order puts nulls last, descending first",
               QStringLiteral("select c.nome, c.cgc from queno_ven.cliente c order by c.cgc"), {}, {},
               {QStringLiteral("Mercado Central|12345678000199"), QStringLiteral("Açougue Dois|-")});
        // A column may be named by schema, table and column. A table without an alias answers to
        // its full name and to its short one in the same statement.
        addRow("three-part column name and unaliased table name",
               QStringLiteral(
                   "select queno_fis.empresa.razao_social, empresa.codigo_empresa from queno_fis.empresa "
                   "where queno_fis.empresa.codigo_empresa = 2"),
               {}, {}, {QStringLiteral("Carnes Norte|2")},
               {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA")});
        // The chain is invoice, loading list, driver, with the carrier as a second branch. Invoice
        // 3 has neither carrier nor loading list, and the missing loading list also leaves the
        // driver null. The LIKE on f.nome carries (+), so it belongs to the join condition; as a
        // plain WHERE condition it would drop invoice 3.
        addRow("outer join chain",
               QStringLiteral("select n.nota_saida, t.razao_social, r.codigo_motorista, f.nome from "
                              "queno_ven.nota_saida n, "
                              "queno_ven.transportadora t, queno_ven.romaneio r, queno_rh.funcionario f "
                              "where t.codigo_transportadora(+) = n.codigo_transportadora "
                              "and n.sequencial_romaneio = r.sequencial_romaneio(+) and "
                              "f.codigo_funcionario(+) = r.codigo_motorista "
                              "and f.nome(+) like 'José%' order by n.nota_saida"),
               {}, {},
               {QStringLiteral("3|-|-|-"), QStringLiteral("7|Transportes Rápidos|77|José Motorista"),
                QStringLiteral("12|Transportes Rápidos|77|José Motorista"),
                QStringLiteral("20|Transportes Rápidos|77|José Motorista")});
    }

    // Names of columns are compared only for the cases that list them, so an empty list means
    // unchecked and not a result without columns.
    void statements() {
        QFETCH(QString, sql);
        QFETCH(Binds, binds);
        QFETCH(QStringList, show);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, columns);
        QFETCH(bool, ordered);
        Result r;
        // A refusal by the translation or by SQLite arrives as an exception. Catching it here puts
        // SQLite's message and the statement into the report of this one case.
        try {
            r = run(db_, sql, binds, show);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        if (!ordered) {
            r.rows.sort();
            rows.sort();
        }
        QCOMPARE(r.rows, rows);
        if (!columns.isEmpty())
            QCOMPARE(r.columns, columns);
    }

    // Oracle's typing rules, each row with the answer the Oracle server gives. A row either gives rows
    // (and, where named, columns) or fails with an error that holds `error`.
    void oracleRules_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Binds>("binds");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("error");
        // Fills the columns in the order sql, binds, rows, columns, error. The empty error at the
        // end tells oracleRules that the statement has to run.
        auto ok = [](const char* name, const char* sql, const Binds& binds, const QStringList& rows,
                     const QStringList& columns = {}) {
            QTest::newRow(name) << QString::fromUtf8(sql) << binds << rows << columns << QString();
        };
        // The opposite of ok: rows and columns stay empty and the error holds a part of the
        // expected message. The part has to be non-empty, because an empty one means success.
        auto fails = [](const char* name, const char* sql, const Binds& binds, const char* error) {
            QTest::newRow(name) << QString::fromUtf8(sql) << binds << QStringList() << QStringList()
                                << QString::fromUtf8(error);
        };
        const Binds none;

        // Dates: arithmetic and comparisons (invoice 501 is of 01/03/2026, 502 of 02/03, 503 of 03/03)
        ok("date column + 1 is the next day",
           "select data_emissao + 1 d, 1 + data_emissao e from queno_ven.nota_saida where "
           "sequencial_nota_saida = 501",
           none, {QStringLiteral("2026-03-02 00:00:00|2026-03-02 00:00:00")});
        // 2026 is not a leap year, so the day before 1 March is 28 February. The result has to
        // stay a date in the stored form.
        ok("date column - 1 is the day before",
           "select data_emissao - 1 d from queno_ven.nota_saida where sequencial_nota_saida = 501", none,
           {QStringLiteral("2026-02-28 00:00:00")});
        // From 1 February to 1 March 2026 are 28 days. The answer is a plain number, not a date.
        ok("date - date in days",
           "select trunc(data_emissao) - to_date('01/02/2026', 'DD/MM/YYYY') n from queno_ven.nota_saida "
           "where sequencial_nota_saida = 501",
           none, {QStringLiteral("28")});
        // From midnight of 1 March to 18:00 of 2 March is one day and three quarters, hence 1.75.
        ok("date - date keeps the fraction of a day",
           "select to_date('02/03/2026 18:00', 'DD/MM/YYYY HH24:MI') - data_emissao n from "
           "queno_ven.nota_saida "
           "where sequencial_nota_saida = 501",
           none, {QStringLiteral("1.75")});
        // The bind is 2 March, so the limit is 3 March at midnight. Invoices 501 and 502 lie
        // before it; 503, which falls exactly on it, does not.
        ok("date column against a date bind + 1",
           "select count(*) n from queno_ven.nota_saida where data_emissao < :d + 1",
           {{QStringLiteral("d"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))}}, {QStringLiteral("2")});
        // The literal has to be read as DD/MM/YYYY. Compared as plain texts, '2026-03-01 00:00:00'
        // would be greater than '03/03/2026' and the count would be 0.
        ok("date column against text in the session format",
           "select count(*) n from queno_ven.nota_saida where data_emissao < '03/03/2026'", none,
           {QStringLiteral("2")});
        // As above, but the text comes in a bind, so it is turned into a date when the statement
        // runs. 2 March is the date of invoice 502, which has number 3.
        ok("date column against a text bind in the session format",
           "select nota_saida from queno_ven.nota_saida where data_emissao = :d",
           {{QStringLiteral("d"), QStringLiteral("02/03/2026")}}, {QStringLiteral("3")});
        // BETWEEN leaves the invoices of 2 and 3 March, and the IN list keeps the one of 3 March.
        // Each bound and each list item has to be converted for the count to be 1.
        ok("BETWEEN and IN convert texts to dates",
           "select count(*) n from queno_ven.nota_saida where data_emissao between '02/03/2026' and "
           "'03/03/2026' "
           "and data_emissao in ('03/03/2026', '04/03/2026')",
           none, {QStringLiteral("1")});
        // The outer query sees just the name d. That it is a date has to be carried out of the
        // inline view, or adding 1 and formatting would treat it as something else.
        ok("date of an inline view + 1 formatted",
           "select to_char(d + 1, 'DD/MM/YYYY') x from (select data_emissao d from queno_ven.nota_saida "
           "where sequencial_nota_saida = 501)",
           none, {QStringLiteral("02/03/2026")});
        // The first argument is a date, so the second is read as one too. The invoice has a date,
        // so NVL returns that and the difference is 0.
        ok("NVL of a date takes text as a date",
           "select nvl(data_emissao, '05/05/2026') - data_emissao n from queno_ven.nota_saida "
           "where sequencial_nota_saida = 502",
           none, {QStringLiteral("0")});
        // Read as day and month, the text starts with 20 and 26, and there is no month 26. The
        // message also has to quote the text that failed.
        fails("text that is no date in the session format",
              "select count(*) n from queno_ven.nota_saida where data_emissao < '2026-03-03'", none,
              "ORA-01843: not a valid month: '2026-03-03'");
        // The value is known only when the statement runs, so this error comes from SQLite's step
        // and not from the translation. It must still name the value.
        fails("text bind that is no date",
              "select count(*) n from queno_ven.nota_saida where data_emissao = :d",
              {{QStringLiteral("d"), QStringLiteral("amanhã")}}, "'amanhã'");
        // No conversion leads from a number to a date, so both this comparison and the sum of two
        // dates below are type errors. SQLite itself would compare or add them without complaint.
        fails("date against a number", "select 1 from queno_ven.nota_saida where data_emissao > 5", none,
              "ORA-00932");
        fails("date + date", "select data_emissao + sysdate from queno_ven.nota_saida", none, "ORA-00932");

        // Numbers against texts: the text becomes a number
        ok("text literal against number literal",
           "select case when '10' = 10 then 'Y' else 'N' end a, case when '9' > 10 then 'Y' else 'N' end b "
           "from dual",
           none, {QStringLiteral("Y|N")});
        // k is a computed column, so there is no declared column type to look up. The translation
        // has to derive that an addition gives a number before it can convert the text '12'.
        ok("number column of an inline view against a text bind",
           "select a.d from (select numero_tabela + 0 k, descricao d from queno_ven.tabela_preco) a "
           "where a.k = :e",
           {{QStringLiteral("e"), QStringLiteral("12")}}, {QStringLiteral("Tabela Doze")});
        // A text that meets a number follows the session's decimal comma. '25,5' is 25.5, the unit
        // price of the first item of invoice 501.
        ok("text bind with decimal comma against a number",
           "select count(*) n from queno_ven.item_saida_produto where valor_unitario = :v",
           {{QStringLiteral("v"), QStringLiteral("25,5")}}, {QStringLiteral("1")});
        // The column holds '02' as text. Arithmetic makes it 2, and the result is the number 3.
        ok("text column read as a number",
           "select codigo_classificacao + 1 n from queno_fis.classificacao_fiscal where "
           "id_classificacao_fiscal = 2",
           none, {QStringLiteral("3")});
        // Oracle converts the text and not the column, so a word here is an error. SQLite alone
        // would compare the two and find no row, which a user would take for a missing table.
        fails("text bind that is no number names the value",
              "select descricao from queno_ven.tabela_preco where numero_tabela = :e",
              {{QStringLiteral("e"), QStringLiteral("doze")}}, "ORA-01722: invalid number: 'doze'");
        // '0201.30.00' has two points and is no number. SQLite would quietly use the part in front
        // that looks like one.
        fails("text in arithmetic that is no number",
              "select codigo_ncm + 1 from queno_fis.classificacao_fiscal", none, "ORA-01722");

        // DECODE, GREATEST, LEAST, ||: the type of the first value decides
        ok("DECODE compares a text bind as the number of its first search value",
           "select decode(:a, 0, 'all', 'one') x from dual", {{QStringLiteral("a"), QStringLiteral("0")}},
           {QStringLiteral("all")});
        // The first search value is a text, so the number 1 is compared as '1' and matches. The
        // case before it is the reverse: a text bind becomes a number because the first search
        // value is 0.
        ok("DECODE compares a number as the text of its first search value",
           "select decode(1, '1', 'Y', 'N') x from dual", none, {QStringLiteral("Y")});
        // GREATEST starts with a number, so '9' is read as 9 and 10 wins. LEAST starts with a
        // text, and as texts '10' sorts before '9', so 10 comes out again for another reason.
        ok("GREATEST in the type of its first argument",
           "select greatest(10, '9') g, least('10', 9) l from dual", none, {QStringLiteral("10|10")});
        // The text is read as 15 March because the first argument is a date. The result is in the
        // stored form of a date, not in the form of the text.
        ok("GREATEST of dates with text",
           "select greatest(data_emissao, '15/03/2026') g from queno_ven.nota_saida where "
           "sequencial_nota_saida = 501",
           none, {QStringLiteral("2026-03-15 00:00:00")});
        // The look of a value does not decide its type. This one comes from a text literal and has
        // to stay as it is, although it is written like a stored date.
        ok("|| keeps a text that looks like a date",
           "select 'x' || c a from (select '2024-01-05' c from dual)", none, {QStringLiteral("x2024-01-05")});
        // The counterpart of the case above: the column is a date, so || writes it as DD/MM/YYYY
        // and without its time.
        ok("|| writes a date in the session format",
           "select 'x' || data_emissao a from queno_ven.nota_saida where sequencial_nota_saida = 501", none,
           {QStringLiteral("x01/03/2026")});

        // Numbers are decimal: rounding works on 15 significant digits, half away from zero
        ok("TO_CHAR rounds the decimal value",
           "select to_char(2.675, 'FM990D00') a, to_char(2.5, 'FM9') b, to_char(-2.5, 'FM9') c, "
           "to_char(0.125, 'FM0D00') d from dual",
           none, {QStringLiteral("2,68|3|-3|0,13")});
        // In binary, 1.15 * 100 is a little under 115 and would floor to 114, and 1.005 is stored
        // a little under its decimal value and would round to 1. The answers here need the decimal
        // value, so the rounding error has to be removed before the function is applied.
        ok("FLOOR, CEIL, TRUNC and MOD of a computed value",
           "select floor(1.15 * 100) a, ceil(1.15 * 100) b, trunc(1.15 * 100) c, mod(1.15 * 100, 5) d, "
           "mod(2.3, 1.1) f, "
           "round(1.005, 2) e from dual",
           none, {QStringLiteral("115|115|115|0|0.1|1.01")});
        // A negative second argument counts places to the left of the decimal sign. 1250 lies
        // halfway between 1200 and 1300 and goes up, while TRUNC cuts 1299 to 1200.
        ok("ROUND to tens", "select round(1250, -2) a, trunc(1299, -2) b from dual", none,
           {QStringLiteral("1300|1200")});

        // Column order, DUAL
        ok("SELECT * in FROM order through the (+) rewrite",
           "select * from (select 1 bk from dual) b, (select 2 ak from dual) a where a.ak = b.bk(+)", none,
           {QStringLiteral("-|2")}, {QStringLiteral("BK"), QStringLiteral("AK")});
        // DUAL is known by its alias as well, and its one column holds the letter X.
        ok("DUAL has DUMMY", "select dummy, d.dummy x from dual d", none, {QStringLiteral("X|X")},
           {QStringLiteral("DUMMY"), QStringLiteral("X")});

        // ROUND and TRUNC of dates, LAST_DAY, INSTR
        ok("ROUND of a date to the month",
           "select round(to_date('20/03/2024', 'DD/MM/YYYY'), 'MM') d from dual", none,
           {QStringLiteral("2024-04-01 00:00:00")});
        // The cells are the start of the year, quarter, month, hour and minute, and last the
        // Monday of the ISO week. 20 March 2024 was a Wednesday, so the week starts on the 18th.
        ok("TRUNC of a date by unit",
           "select trunc(x, 'YYYY') y, trunc(x, 'Q') q, trunc(x, 'MONTH') m, trunc(x, 'HH24') h, "
           "trunc(x, 'MI') mi, trunc(x, 'IW') w from (select to_date('20/03/2024 15:40:50', "
           "'DD/MM/YYYY HH24:MI:SS') x from dual)",
           none,
           {QStringLiteral("2024-01-01 00:00:00|2024-01-01 00:00:00|2024-03-01 00:00:00|2024-03-20 "
                           "15:00:00|2024-03-20 15:40:00|2024-03-18 00:00:00")});
        // Each unit has its own halfway point. 20 March is in the first half of the year but past
        // the 16th of the quarter's second month, so the year goes down and the quarter up to 1
        // April. 15:40:50 is past noon, past the half hour and past 30 seconds, so day, hour and
        // minute go up. 1 July is the first day that rounds to the next year.
        ok("ROUND of a date by unit",
           "select round(x, 'YYYY') y, round(x, 'Q') q, round(x) d, round(x, 'HH') h, round(x, 'MI') mi, "
           "round(to_date('01/07/2024', 'DD/MM/YYYY'), 'YEAR') y2 from (select to_date('20/03/2024 "
           "15:40:50', "
           "'DD/MM/YYYY HH24:MI:SS') x from dual)",
           none,
           {QStringLiteral("2024-01-01 00:00:00|2024-04-01 00:00:00|2024-03-21 00:00:00|2024-03-20 "
                           "16:00:00|2024-03-20 15:41:00|2025-01-01 00:00:00")});
        // 2024 is a leap year, so February ends on the 29th.
        ok("LAST_DAY", "select last_day(to_date('10/02/2024', 'DD/MM/YYYY')) d from dual", none,
           {QStringLiteral("2024-02-29 00:00:00")});
        // 'OR' stands at 2, 5 and 14. From 3 onwards the second one is at 14. From -3, which is
        // position 13, the search goes backwards and meets 5 and then 2. Positions are counted
        // from the start of the text in both directions.
        ok("INSTR with position and occurrence",
           "select instr('CORPORATE FLOOR', 'OR', 3, 2) a, instr('CORPORATE FLOOR', 'OR', -3, 2) b, "
           "instr('CORPORATE FLOOR', 'OR', 3) c from dual",
           none, {QStringLiteral("14|2|5")});
        // The unit is one that the translation does not handle for rounding. The error has to name
        // it, so that the reader knows which part of the statement to change.
        fails("ROUND of a date by an unknown unit", "select round(sysdate, 'WW') from dual", none,
              "ROUND de data com a máscara 'WW'");

        // NUMBER is decimal
        ok("0.1 + 0.2 = 0.3", "select case when 0.1 + 0.2 = 0.3 then 'Y' else 'N' end x from dual", none,
           {QStringLiteral("Y")});
        // With doubles, 0.3 - 0.1 is 0.19999999999999998 and 3 * 0.1 is 0.30000000000000004, so
        // these comparisons would be false. As decimal numbers they are true.
        ok("0.3 - 0.1 = 0.2 and 3 * 0.1 = 0.3",
           "select case when 0.3 - 0.1 = 0.2 and 3 * 0.1 = 0.3 and 0.7 / 7 = 0.1 then 'Y' else 'N' end x "
           "from dual",
           none, {QStringLiteral("Y")});
        // The three inline views have 10, 10 and 3 rows, and without a join condition they give
        // 300. The sum is 30 and 300 / 10 is 30, so the difference must be exactly 0; adding
        // doubles one by one would leave a small remainder.
        ok("sum of 300 tenths less count / 10",
           "select to_char(sum(0.1) - count(*) / 10) x from (select 1 k from dual union all select 2 from "
           "dual union all select 3 from dual union all select 4 from dual union all select 5 from dual "
           "union all select 6 from dual union all select 7 from dual union all select 8 from dual union all "
           "select 9 from dual union all select 10 from dual) a, (select 1 k from dual union all select 2 "
           "from dual union all select 3 from dual union all select 4 from dual union all select 5 from dual "
           "union all select 6 from dual union all select 7 from dual union all select 8 from dual union all "
           "select 9 from dual union all select 10 from dual) b, "
           "(select 1 k from dual union all select 2 from dual union all select 3 from dual) c",
           none, {QStringLiteral("0")});
        // The exact product is 15241.4703552, with 12 significant digits. TO_CHAR shows digits
        // that the 15-digit form of cell() could hide.
        ok("a price times a weight", "select to_char(12.3456 * 1234.567) x from dual", none,
           {QStringLiteral("15241,4703552")});
        // Both numbers have exactly 15 significant digits, the most that the translation accepts
        // for a number with decimals. Leading zeros after the decimal sign do not count.
        ok("15 significant digits",
           "select to_char(1234567.12345678) x, to_char(-0.000123456789012345) y from dual", none,
           {QStringLiteral("1234567,12345678|-,000123456789012345")});
        // One digit more than the case above. The value is refused and not rounded, so that a
        // wrong last digit cannot pass unnoticed.
        fails("16 significant digits: beyond the embedded database",
              "select to_char(12345678.12345678) x from dual", none, "não guarda exato (12345678.12345678)");
        // Both operands are within the limit, but the sum, 12345678.12345671, needs 16 digits. The
        // check therefore has to look at results and not just at literals.
        fails("a sum of 16 significant digits", "select 12345678.1234567 + 0.00000001 x from dual", none,
              "não guarda exato (12345678.12345671)");
        // The product has 18 digits and fits a 64-bit integer. The limit of 15 digits is one of
        // reals, so whole numbers of this size stay exact.
        ok("integers beyond 15 digits", "select to_char(999999999 * 999999999) x from dual", none,
           {QStringLiteral("999999998000000001")});
        ok("1.15 * 100 floors to 115", "select floor(1.15 * 100) x, 1.15 * 100 y from dual", none,
           {QStringLiteral("115|115")});
        // An endless quotient is the exception to the refusal: it is given with 15 digits. They
        // are cut off and not rounded, so -2 / 3 ends in 6 and not in 7.
        ok("a quotient that does not end keeps 15 digits",
           "select to_char(1 / 3) x, to_char(-2 / 3) y from dual", none,
           {QStringLiteral(",333333333333333|-,666666666666666")});
        ok("(a / b) * b inside one expression", "select to_char(1 / 4 * 4) x, to_char(10 / 4) y from dual",
           none, {QStringLiteral("1|2,5")});
        // The inner value is -0.125, and taking it away gives 1.125. As with the literals further
        // up, the two minus signs must not end up side by side in the SQLite text.
        ok("unary minus of a quotient", "select to_char(1 - -(1 / 8)) x from dual", none,
           {QStringLiteral("1,125")});
        // The sum is exactly 0.7, and 0.7 / 3 is cut after 15 digits. An average taken from a
        // binary sum could differ in the last of them.
        ok("AVG in decimal",
           "select to_char(avg(x)) a, to_char(sum(x)) s from (select 0.1 x from dual union all select 0.2 "
           "from dual union all select 0.4 from dual)",
           none, {QStringLiteral(",233333333333333|,7")});
        // The window holds two rows, so each step takes the oldest value out again: 0.1, then 0.1
        // + 0.2, then 0.2 + 0.3. Removing a value has to be as exact as adding it, or errors would
        // pile up along the window.
        ok("SUM as a moving window subtracts exactly",
           "select to_char(sum(x) over (order by x rows between 1 preceding and current row)) s from "
           "(select 0.1 x from dual union all select 0.2 from dual union all select 0.3 from dual) order by "
           "x",
           none, {QStringLiteral(",1"), QStringLiteral(",3"), QStringLiteral(",5")});
        ok("SUM DISTINCT",
           "select sum(distinct x) s from (select 0.1 x from dual union all select 0.1 from dual)", none,
           {QStringLiteral("0.1")});
        // The condition leaves no row, and both aggregates are then null and not 0.
        ok("SUM of nothing is null", "select sum(x) s, avg(x) a from (select 1 x from dual) where x = 2",
           none, {QStringLiteral("-|-")});
        // The product has 22 digits. That is beyond a 64-bit integer and beyond 15 digits, so
        // neither way of storing it would keep it exact.
        fails("a product beyond what the embedded database holds exactly",
              "select 99999999999 * 99999999999 x from dual", none, "não guarda exato");
        fails("a literal beyond what a double holds", "select 12345678901234567890.5 x from dual", none,
              "não guarda exato");
        fails("1e200 * 1e200 overflows", "select 1e200 * 1e200 x from dual", none, "ORA-01426");
        fails("1e400 overflows", "select 1e400 x from dual", none, "ORA-01426");
        // The sum, 1.8e126, still fits a double easily. The error has to follow the smaller range
        // of Oracle's NUMBER, which ends below 1e126.
        fails("SUM beyond NUMBER overflows",
              "select sum(x) x from (select 9e125 x from dual union all select 9e125 from dual)", none,
              "ORA-01426");
        // The divisor is 0 only once it has been computed. SQLite answers null for a division by
        // zero, so the translation has to find the zero itself.
        fails("division by zero inside a chain", "select 1 + 2 / (3 - 3) x from dual", none, "ORA-01476");

        // TO_DATE: Oracle's error for each way a text fails its mask
        ok("29/02 of a leap year", "select to_date('29/02/2024', 'DD/MM/YYYY') d from dual", none,
           {QStringLiteral("2024-02-29 00:00:00")});
        // The cases from here on separate the reasons for a failure. A day outside 1 to 31 is
        // wrong whatever the month and has its own number, different from that of a day which the
        // given month lacks.
        fails("TO_DATE day 32", "select to_date('32/01/2024', 'DD/MM/YYYY') d from dual", none, "ORA-01847");
        fails("TO_DATE day 0", "select to_date('00/01/2024', 'DD/MM/YYYY') d from dual", none, "ORA-01847");
        fails("TO_DATE month 13", "select to_date('15/13/2024', 'DD/MM/YYYY') d from dual", none,
              "ORA-01843");
        fails("TO_DATE month name unknown", "select to_date('15/XYZ/2024', 'DD/MON/YYYY') d from dual", none,
              "ORA-01843");
        // 29 is a possible day, but 2023 is not a leap year. The same day of 2024 passes in the
        // first case of this group, so the check has to look at the year.
        fails("TO_DATE 29/02 of 2023", "select to_date('29/02/2023', 'DD/MM/YYYY') d from dual", none,
              "ORA-01839");
        fails("TO_DATE 31/04", "select to_date('31/04/2024', 'DD/MM/YYYY') d from dual", none, "ORA-01839");
        fails("TO_DATE hour 25", "select to_date('01/01/2024 25:00', 'DD/MM/YYYY HH24:MI') d from dual", none,
              "ORA-01850");
        fails("TO_DATE minute 61", "select to_date('01/01/2024 10:61', 'DD/MM/YYYY HH24:MI') d from dual",
              none, "ORA-01851");
        // 59 is the last second accepted; there is no room for a leap second.
        fails("TO_DATE second 60",
              "select to_date('01/01/2024 10:10:60', 'DD/MM/YYYY HH24:MI:SS') d from dual", none,
              "ORA-01852");
        // HH without 24 is the 12-hour clock, which ends at 12. The same text would be fine under
        // HH24.
        fails("TO_DATE hour 13 of a 12-hour clock",
              "select to_date('01/01/2024 13:00', 'DD/MM/YYYY HH:MI') d from dual", none, "ORA-01849");
        // The date itself is complete, and what is left over is the error. The next case is the
        // opposite one: the mask asks for more than the text has.
        fails("TO_DATE trailing text", "select to_date('01/01/2024 10', 'DD/MM/YYYY') d from dual", none,
              "ORA-01830");
        fails("TO_DATE input too short", "select to_date('01/01', 'DD/MM/YYYY') d from dual", none,
              "ORA-01840");
        fails("TO_DATE letters for digits", "select to_date('ab/01/2024', 'DD/MM/YYYY') d from dual", none,
              "ORA-01858");
        // A conversion that nobody wrote has to fail like an explicit TO_DATE. 31 is a possible
        // day, but February does not have it.
        fails("a text compared with a date in the session format",
              "select 1 x from dual where sysdate > '31/02/2024'", none, "ORA-01839");
        // ROWNUM limits the rows a query reads, before aggregates, analytic functions and ordering
        ok("ROWNUM = 1 under COUNT(*)", "select count(*) n from queno_ven.produto where rownum = 1", none,
           {QStringLiteral("1")});
        // The limit counts only rows that pass the other conditions. All six products have a
        // positive key, so three of them are counted.
        ok("ROWNUM < 4 under COUNT(*) with another condition",
           "select count(*) n from queno_ven.produto p where p.sequencial_produto > 0 and rownum < 4", none,
           {QStringLiteral("3")});
        // Two of the three rows are read and 1 + 2 = 3. A LIMIT put after the aggregate would see
        // a single row and return 7.
        ok("ROWNUM under SUM of an inline view",
           "select sum(x) s from (select 1 x from dual union all select 2 from dual union all select 4 from "
           "dual) where rownum <= 2",
           none, {QStringLiteral("3")});
        // The four products read are four groups of one row each, and the counts add up to 4. The
        // limit has to be applied before the groups are made.
        ok("ROWNUM under GROUP BY",
           "select sum(c) n from (select sequencial_produto, count(*) c from queno_ven.produto where rownum "
           "<= 4 "
           "group by sequencial_produto)",
           none, {QStringLiteral("4")});
        // HAVING sees the count of the limited rows, which is 3 and passes. The limit and the test
        // on the group work at different stages of the same query.
        ok("ROWNUM under HAVING",
           "select count(*) n from queno_ven.produto where rownum <= 3 having count(*) > 2", none,
           {QStringLiteral("3")});
        // Aggregates over every row (OVER ()): as many rows as without them, the same values on each, and
        // DISTINCT after them
        ok("whole-result aggregates before DISTINCT",
           "select * from (select distinct sequencial_produto p, count(*) over () n, max(quantidade) over () "
           "m, sum(valor_unitario) over () s from queno_ven.item_saida_produto) order by p",
           none,
           {QStringLiteral("1|4|10|119.5"), QStringLiteral("2|4|10|119.5"), QStringLiteral("3|4|10|119.5")},
           {QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("S")});
        // The table has four items, and product 1 occurs in two of them. The count is taken before
        // DISTINCT, so the three remaining rows show 4 and not 3.
        ok("whole-result COUNT(*) counts the rows DISTINCT then merges",
           "select * from (select distinct sequencial_produto p, count(*) over () n from "
           "queno_ven.item_saida_produto) order by p",
           none, {QStringLiteral("1|4"), QStringLiteral("2|4"), QStringLiteral("3|4")});
        // Invoice 501 has two products and the prices 25.5 and 7, whose average is 16.25. The
        // ORDER BY outside is on the quantity, so the row with 3 comes before the one with 10.
        ok("whole-result COUNT(DISTINCT), AVG and MIN",
           "select * from (select count(distinct sequencial_produto) over () d, avg(valor_unitario) over () "
           "a, min(sequencial_nota_saida) over () f, quantidade from queno_ven.item_saida_produto where "
           "sequencial_nota_saida = 501) order by quantidade",
           none, {QStringLiteral("2|16.25|501|3"), QStringLiteral("2|16.25|501|10")});
        fails("whole-result SUM overflows as NUMBER does",
              "select sum(x) over () s from (select 9e125 x from dual union all select 9e125 from dual)",
              none, "ORA-01426");
        ok("whole-result COUNT(*) alone, over DUAL", "select count(*) over () n from dual", none,
           {QStringLiteral("1")}, {QStringLiteral("N")});
        // A plain COUNT(*) over no rows gives one row with 0. With OVER () there is nothing to
        // attach the count to, so the result is empty.
        ok("whole-result aggregate over no rows gives no rows",
           "select count(*) over () n from queno_ven.item_saida_produto where sequencial_nota_saida = 0",
           none, {});
        // The subquery is evaluated for each invoice with that invoice's own rows. Product 1 has
        // quantity 10 on invoice 501 and 1 on 503, so a value computed once and reused would show.
        ok("whole-result aggregate in a correlated one-value subquery",
           "select n.sequencial_nota_saida, (select max(i.quantidade) over () from "
           "queno_ven.item_saida_produto i where i.sequencial_nota_saida = n.sequencial_nota_saida and "
           "i.sequencial_produto = 1) q from queno_ven.nota_saida n where n.sequencial_nota_saida in (501, "
           "503) order by 1",
           none, {QStringLiteral("501|10"), QStringLiteral("503|1")});
        // The smallest quantity of the invoice is 3, and the rows hold 3 and 10. The aggregate is
        // part of a larger expression here and not a select item of its own.
        ok("whole-result aggregate inside an expression",
           "select * from (select quantidade - min(quantidade) over () d from queno_ven.item_saida_produto "
           "where sequencial_nota_saida = 501) order by d",
           none, {QStringLiteral("0"), QStringLiteral("7")});
        // The analytic count is taken over the two rows that ROWNUM lets through, not over the six
        // products.
        ok("ROWNUM under an analytic function",
           "select max(n) m from (select count(*) over () n from queno_ven.produto where rownum <= 2)", none,
           {QStringLiteral("2")});
        ok("ROWNUM under DISTINCT",
           "select count(*) n from (select distinct sequencial_produto from queno_ven.produto where rownum "
           "<= 3)",
           none, {QStringLiteral("3")});
        // The rows read are those with k 1 and 2, giving 9 and 8, so the largest is 9. Sorting
        // first would take 7 and 8 and answer 8.
        ok("ROWNUM before ORDER BY",
           "select count(*) n, max(x) m from (select 10 - k x from (select 1 k from dual union all select 2 "
           "from dual union all select 3 from dual) where rownum <= 2 order by 1)",
           none, {QStringLiteral("2|9")});

        // A subquery used as one value gives at most one row
        fails("a scalar subquery of two rows in the select list",
              "select (select x from (select 1 x from dual union all select 2 from dual)) v from dual", none,
              "ORA-01427");
        // Six products stand where one value is wanted. SQLite would take the first row without a
        // word, so the translation has to count them.
        fails("a scalar subquery of several rows in a comparison",
              "select 1 v from dual where 1 = (select sequencial_produto from queno_ven.produto)", none,
              "ORA-01427");
        // The subquery is hidden inside a function call, and its ROWNUM allows two rows. Having a
        // limit is not enough: it has to be a limit of one.
        fails("a scalar subquery of two rows inside a function",
              "select nvl((select 1 from queno_ven.produto where rownum <= 2), 0) v from dual", none,
              "ORA-01427");
        // A subquery without rows is allowed and gives null; the error is for more than one.
        ok("a scalar subquery of one row",
           "select (select 7 from dual) v, (select 1 from dual where 1 = 0) w from dual", none,
           {QStringLiteral("7|-")});
        // The check for a second row must be made per outer row. Over the whole run the subquery
        // returns six values, but one for each product.
        ok("a correlated scalar subquery of one row per row",
           "select count(*) n from queno_ven.produto p where (select q.sequencial_produto from "
           "queno_ven.produto q "
           "where q.sequencial_produto = p.sequencial_produto) = p.sequencial_produto",
           none, {QStringLiteral("6")});
        // Just inside what Oracle checks
        ok("grouped columns, qualified or not, and aggregates",
           "select p.codigo_produto, codigo_produto + 1 x, count(*) n, 'a' k from queno_ven.produto p "
           "where p.sequencial_produto = 1 group by codigo_produto",
           none, {QStringLiteral("1001|1002|1|a")});
        // Literals and binds do not vary from row to row, so they may stand beside an aggregate
        // without GROUP BY. This marks the border to the ORA-00937 cases in refused_data.
        ok("an aggregate of constants without GROUP BY", "select count(*) n, 1 + 1 k, :x b from dual",
           {{QStringLiteral("x"), 5}}, {QStringLiteral("1|2|5")});
        ok("DISTINCT ordered by a selected alias", "select distinct 'a' k from dual order by k", none,
           {QStringLiteral("a")});
        // A null has no type that could clash with the number, and the same holds for the UNION
        // below. Both would otherwise look like the mixed types that Oracle refuses.
        ok("CASE with null and a number", "select case when 1 = 2 then null else 3 end x from dual", none,
           {QStringLiteral("3")});
        ok("UNION of a null and a number", "select null x from dual union all select 3 from dual", none,
           {QStringLiteral("-"), QStringLiteral("3")});
        // TRIM takes a single character and strips it from both ends. LTRIM takes a set: x, y and
        // x are removed in any order until the letter a stops it.
        ok("TRIM of one character, LTRIM of several",
           "select trim('x' from 'xxaxx') a, ltrim('xyxa', 'xy') b from dual", none, {QStringLiteral("a|a")});
        // 1,000 is the largest list that Oracle accepts. refused_data has the case with 1,001.
        ok("1,000 values in an IN list",
           "select 1 x from dual where 1 in (1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
           "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
           none, {QStringLiteral("1")});

        // Supported, or refused by name
        ok("TO_CHAR of the day of week, quarter and week of year",
           "select to_char(date '2024-03-10', 'D') d, to_char(date '2024-03-11', 'D') e, "
           "to_char(date '2024-03-10', 'Q') q, to_char(date '2024-12-31', 'Q') r, "
           "to_char(date '2024-03-10', 'WW') w, to_char(date '2024-01-07', 'WW') x from dual",
           none, {QStringLiteral("1|2|1|4|10|01")});
        // Equal values give null, and otherwise the first value comes back in its own type.
        ok("NULLIF", "select nullif(1, 1) a, nullif(1, 2) b, nullif('a', 'b') c from dual", none,
           {QStringLiteral("-|1|a")});
        fails("NULLIF of a number and a text", "select nullif(1, 'a') x from dual", none, "ORA-00932");
        // Text literals are CHAR: two CHAR values compare blank-padded, a VARCHAR2 as it is
        ok("CHAR literals compare blank-padded",
           "select (select count(*) from dual where 'a ' = 'a') a, (select count(*) from dual where 'a' < 'a "
           "') "
           "b, (select count(*) from dual where 'b ' between 'a' and 'b') c, (select count(*) from dual "
           "where 'a "
           "' in ('a', 'b')) d, case 'a ' when 'a' then 1 else 0 end e, (select count(*) from dual where 'a' "
           "|| "
           "' ' = 'a') f from dual",
           none, {QStringLiteral("1|0|1|1|1|1")});
        // The same two literals are equal under = in the case above but not here, because DECODE
        // compares without padding.
        ok("DECODE compares texts unpadded", "select decode('a ', 'a', 1, 0) x from dual", none,
           {QStringLiteral("0")});
        ok("a column of an inline view that selects a literal is CHAR",
           "select count(*) n from (select 'a ' x from dual) where x = 'a'", none, {QStringLiteral("1")});
        // The first union has two texts of length 2 and stays CHAR, so 'a ' equals 'a' by padding.
        // The second mixes lengths 1 and 2 and becomes VARCHAR2, where 'a ' no longer matches; as
        // CHAR both rows would count and the answer would be 2.
        ok("a union of CHAR of one length is CHAR, of two lengths VARCHAR2",
           "select (select count(*) from (select 'a ' x from dual union all select 'b ' from dual) where x = "
           "'a') a, (select count(*) from (select 'a' x from dual union all select 'a ' from dual) where x = "
           "'a') b from dual",
           none, {QStringLiteral("1|1")});
        // RTRIM and a stored column give VARCHAR2, and then a trailing blank makes a difference.
        // Neither comparison finds a row.
        ok("VARCHAR2 values compare as they are",
           "select (select count(*) from dual where rtrim('a ') || ' ' = 'a') a, (select count(*) from "
           "queno_fis.empresa where razao_social = razao_social || ' ') b from dual",
           none, {QStringLiteral("0|0")});
        // One item of the list is VARCHAR2 and the other CHAR, so the items would need different
        // rules. The translation refuses the mix instead of choosing one.
        fails("a CHAR in a list of CHAR and VARCHAR2",
              "select 1 x from dual where 'a ' in (rtrim('a '), 'b')", none,
              "Construção SQL não suportada na base embutida: comparação de um CHAR");

        // EXTRACT of a DATE: YEAR, MONTH and DAY only
        ok("EXTRACT of a date",
           "select extract(year from date '1998-03-07') y, extract(month from date '1998-03-07') m, "
           "extract(day from to_date('31/12/2023 23:59', 'DD/MM/YYYY HH24:MI')) d, extract(year from "
           "cast('07/03/1998' as date)) t, extract(year from null) n from dual",
           none, {QStringLiteral("1998|3|31|1998|-")});
        // A DATE does hold an hour, yet Oracle gives EXTRACT only its year, month and day. SYSDATE
        // is a DATE too.
        fails("EXTRACT of the hour of a date", "select extract(hour from sysdate) x from dual", none,
              "ORA-30076");
        fails("EXTRACT of a number", "select extract(year from 5) x from dual", none, "ORA-30076");

        // CAST
        ok("CAST to NUMBER",
           "select cast('1,5' as number) a, cast(123.456 as number(5, 2)) b, cast(-2.5 as number(2)) c, "
           "cast(1234.5 as number(5, -2)) d, cast(0.0005 as number(3, 3)) e, cast(2.5 as integer) f, "
           "cast(null as number) g from dual",
           none, {QStringLiteral("1.5|123.46|-3|1200|0.001|3|-")});
        // The session's decimal sign is the comma, so the point makes this text no number. '1,5'
        // passes in the case above.
        fails("CAST to NUMBER of a text with a decimal point", "select cast('1.5' as number) x from dual",
              none, "ORA-01722");
        fails("CAST beyond the precision", "select cast(1234 as number(3)) x from dual", none, "ORA-01438");
        // Rounding to two decimals comes first and gives 1000.00. NUMBER(5,2) leaves three digits
        // before the decimal sign, so the rounded value no longer fits although the original did.
        fails("CAST rounded beyond the precision", "select cast(999.995 as number(5, 2)) x from dual", none,
              "ORA-01438");
        fails("CAST of a date to NUMBER", "select cast(sysdate as number) x from dual", none, "ORA-00932");
        fails("NUMBER of 39 digits", "select cast(1 as number(39)) x from dual", none, "ORA-01727");
        // A text that is too long is cut, and a CHAR is filled up with blanks to its length. The
        // length counts bytes unless CHAR is written: 'ç' takes two bytes in UTF-8, so two bytes
        // hold 'a' and no half letter, while two characters hold 'aç'.
        ok("CAST to VARCHAR2 and CHAR",
           "select cast('ROAD-1234' as varchar2(8)) a, cast(12.5 as varchar2(10)) b, cast('a' as char(3)) || "
           "'|' c, length(cast('a' as char(3))) d, cast(date '2024-02-01' as varchar2(10)) e, "
           "cast('ação' as varchar2(2)) f, cast('ação' as varchar2(2 char)) g from dual",
           none, {QStringLiteral("ROAD-123|12,5|a  ||3|01/02/2024|a|aç")});
        // Unlike a text, a number or a date is not cut to fit, since the digits left would be a
        // different value.
        fails("CAST of a number to a VARCHAR2 too short", "select cast(12345 as varchar2(3)) x from dual",
              none, "ORA-25137");
        fails("CAST of a date to a VARCHAR2 too short", "select cast(sysdate as varchar2(5)) x from dual",
              none, "ORA-25137");
        fails("VARCHAR2 without a length", "select cast('a' as varchar2) x from dual", none, "ORA-00906");
        ok("CAST to DATE", "select cast('01/02/2024' as date) d from dual", none,
           {QStringLiteral("2024-02-01 00:00:00")});
        fails("CAST of a number to DATE", "select cast(1 as date) x from dual", none, "ORA-00932");
        fails("CAST to TIMESTAMP", "select cast(sysdate as timestamp) x from dual", none,
              "Construção SQL não suportada na base embutida: CAST AS TIMESTAMP");

        // Regular expressions
        ok("REGEXP_LIKE",
           "select (select count(*) from dual where regexp_like('Steven', '^Ste(v|ph)en$')) a, (select "
           "count(*) "
           "from dual where regexp_like('ABC', 'abc')) b, (select count(*) from dual where "
           "regexp_like('ABC', "
           "'abc', 'i')) c, (select count(*) from dual where not regexp_like('ab', '[[:digit:]]')) d, "
           "(select "
           "count(*) from dual where regexp_like('Ação', '^[[:alpha:]]+$')) e from dual",
           none, {QStringLiteral("1|0|1|1|1")});
        // Groups are numbered by their opening parenthesis, so group 4 of the second pattern is
        // '78'. 'a+?' takes as little as possible. The last two show the occurrence (the third run
        // of digits is 333) and the start position, which skips the 1 at position 2.
        ok("REGEXP_SUBSTR",
           "select regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') a, "
           "regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) b, regexp_substr('abc', 'x') c, "
           "regexp_substr('aaa', 'a+?') d, regexp_substr('a1b22c333', '[0-9]+', 1, 3) e, "
           "regexp_substr('a1b22', '[0-9]+', 3) f from dual",
           none, {QStringLiteral(", Redwood Shores,|78|-|a|333|22")});
        // The sixth word, 'CA', starts at 37. Group 2 starts at 4 in the digits. A fifth argument
        // of 1 asks for the position after the match, so 'c' at 3 gives 4, and no match gives 0.
        ok("REGEXP_INSTR",
           "select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) a, "
           "regexp_instr('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 2) b, regexp_instr('abc', 'c', 1, "
           "1, "
           "1) c, regexp_instr('abc', 'x') d from dual",
           none, {QStringLiteral("37|4|4|0")});
        // 'x*' matches the empty text before each letter and at the end, so 'abc' becomes
        // '-a-b-c-'. With occurrence 2 just the second X is replaced, and a text of which nothing
        // is left is null.
        ok("REGEXP_REPLACE",
           "select regexp_replace('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ') a, "
           "regexp_replace('phone 555.123.4567', "
           "'([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', '(\\1) \\2-\\3') b, "
           "regexp_replace('abc', 'b') c, regexp_replace('aXbXc', 'X', '-', 1, 2) d, "
           "regexp_replace('abc', 'x*', '-') e, regexp_replace('ab', '[ab]') f from dual",
           none,
           {QStringLiteral(
               "500 Oracle Parkway, Redwood Shores, CA|phone (555) 123-4567|ac|aXb-c|-a-b-c-|-")});
        // The errors of a malformed pattern are told apart by number, as with TO_DATE. They have
        // to be found although SQLite knows nothing of these functions.
        fails("REGEXP with unmatched parentheses", "select 1 x from dual where regexp_like('a', '(a')", none,
              "ORA-12725");
        fails("REGEXP with an unmatched bracket", "select regexp_substr('a', '[a') x from dual", none,
              "ORA-12726");
        fails("REGEXP with an unknown class", "select regexp_substr('a', '[[:vowel:]]') x from dual", none,
              "ORA-12729");
        // The pattern has one group and refers to a second. Without the check it would be a
        // pattern that fails to match, and the answer would be a harmless-looking null.
        fails("REGEXP back reference to no group", "select regexp_substr('aa', '(a)\\2') x from dual", none,
              "ORA-12727");
        fails("REGEXP match parameter", "select regexp_substr('a', 'a', 1, 1, 'z') x from dual", none,
              "ORA-01760");
        // Only 0, the start of the match, and 1, the position after it, are defined.
        fails("REGEXP_INSTR return option 2", "select regexp_instr('a', 'a', 1, 1, 2) x from dual", none,
              "ORA-01428");
        fails("REGEXP_SUBSTR at position 0", "select regexp_substr('a', 'a', 0) x from dual", none,
              "ORA-01428");
        // The pattern has to be refused and not run, because the library behind it could accept
        // syntax that Oracle does not have and give an answer that the server never would.
        fails("REGEXP lookahead, which Oracle has not", "select regexp_substr('ab', 'a(?=b)') x from dual",
              none, "Construção SQL não suportada na base embutida: expressão regular com '(?'");
        fails("REGEXP word boundary", "select 1 x from dual where regexp_like('a b', '\\bb')", none,
              "expressão regular com '\\b'");
        // An alternative passes in REGEXP_LIKE above, where it only matters whether something
        // matches. Here the text itself is returned, and it would be 'a' or 'ab' depending on
        // which alternative is taken.
        fails("REGEXP alternative where the position counts",
              "select regexp_substr('abcd', 'a|ab') x from dual", none, "alternativa '|'");
        // Which letters lie between two others depends on a sort order. Ranges of digits, such as
        // [0-9], are used in the cases above and pass.
        fails("REGEXP range of letters", "select regexp_substr('abc', '[a-c]+') x from dual", none,
              "intervalo 'a-c' entre colchetes");
        fails("REGEXP range backwards", "select regexp_substr('5', '[9-0]') x from dual", none, "ORA-12728");
        fails("REGEXP equivalence class", "select regexp_substr('a', '[[=a=]]') x from dual", none,
              "'[=a=]'");
        // The pattern is put together from a column, so the translation cannot look at it. The
        // same refusal must then come from the function while the statement runs.
        fails("REGEXP pattern from a column, checked when it runs",
              "select regexp_substr('a', razao_social || '(?=x)') x from queno_fis.empresa", none,
              "expressão regular com '(?'");

        // Nested aggregates: the outer one over the groups, one row
        ok("nested aggregates",
           "select max(count(*)) m, min(count(*)) n, sum(count(*)) s, count(count(*)) c, avg(sum(v)) a from "
           "(select 'a' x, 1 v from dual union all select 'a', 2 from dual union all select 'b', 4 from "
           "dual) "
           "group by x",
           none, {QStringLiteral("2|1|3|2|3.5")},
           {QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("C"),
            QStringLiteral("A")});
        // Without groups the outer MAX has no values and is null, while the outer COUNT is 0.
        // There is still one row.
        ok("nested aggregates of no group",
           "select max(count(*)) m, count(count(*)) c from queno_fis.empresa where 1 = 0 group by "
           "razao_social",
           none, {QStringLiteral("-|0")});
        // Without GROUP BY there is one group for the inner aggregate and nothing for the outer
        // one to range over. Oracle treats this as an error and not as a set of one.
        fails("nested aggregates without GROUP BY", "select max(count(*)) x from queno_fis.empresa", none,
              "ORA-00978");
        // The outer aggregate merges the groups into one row, so a value of a single group can no
        // longer be shown beside it, even though the column is in GROUP BY.
        fails("a grouped column beside nested aggregates",
              "select razao_social, max(count(*)) x from queno_fis.empresa group by razao_social", none,
              "ORA-00937");
        fails("aggregates nested three deep",
              "select max(max(count(*))) x from queno_fis.empresa group by razao_social", none, "ORA-00935");

        // MONTHS_BETWEEN: whole months for the same day or two last days, else a 31-day month
        ok("MONTHS_BETWEEN",
           "select round(months_between(to_date('02-02-1995', 'MM-DD-YYYY'), to_date('01-01-1995', "
           "'MM-DD-YYYY')), 8) a, months_between(date '2024-03-15', date '2024-01-15') b, "
           "months_between(date '2024-02-29', date '2024-01-31') c, months_between(date '2024-01-01', date "
           "'2024-02-01') d, round(months_between(to_date('02/01/2024 12:00', 'DD/MM/YYYY HH24:MI'), date "
           "'2024-01-01'), 6) e, months_between(date '2024-03-15', null) f from dual",
           none, {QStringLiteral("1.03225806|2|1|-1|0.048387|-")});

        // NEXT_DAY with the day names of the session's language (15/10/2009 was a Thursday)
        ok("NEXT_DAY",
           "select next_day(date '2009-10-15', 'TERÇA-FEIRA') a, next_day(date '2009-10-15', 'terça') b, "
           "next_day(date '2009-10-15', 'QUINTA') c, next_day(date '2009-10-15', 'SÁBADO') d, "
           "next_day(to_date('15/10/2009 10:30', 'DD/MM/YYYY HH24:MI'), 'Sex') e, next_day(date "
           "'2009-10-15', "
           "'DOMINGO') f from dual",
           none,
           {QStringLiteral("2009-10-20 00:00:00|2009-10-20 00:00:00|2009-10-22 00:00:00|2009-10-17 "
                           "00:00:00|2009-10-16 10:30:00|2009-10-18 00:00:00")});
        // The names follow the session's language, which is Portuguese here. The English name is
        // therefore unknown and gives an error.
        fails("NEXT_DAY of a day named in English", "select next_day(sysdate, 'TUESDAY') x from dual", none,
              "ORA-01846");

        // TRANSLATE
        ok("TRANSLATE",
           "select translate('SQL*Plus User''s Guide', ' */''', '___') a, translate('2KRW229', "
           "'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX') b, "
           "translate('aaa', 'a', 'b') c, translate('abc', 'abc', '') d, translate(12.5, ',', '.') e from "
           "dual",
           none, {QStringLiteral("SQL_Plus_Users_Guide|9XXX999|bbb|-|12.5")});

        // Conversions under the session's NLS; math domain
        ok("character functions read a number with the decimal comma",
           "select trim(12.5) a, length(12.5) b, instr(12.5, ',') c, ltrim(0.5) d, rtrim(-1.25, '5') e, "
           "replace(2.5, ',', ';') f, lpad(1.5, 5, 0) g from dual",
           none, {QStringLiteral("12,5|4|3|,5|-1,2|2;5|001,5")});
        // As a text the quotient is ',25': three characters, with '25' starting at the second. The
        // function has to see Oracle's form of the number and not SQLite's '0.25'.
        ok("character functions on a computed number",
           "select length(1 / 4) a, instr(1 / 4, '25') b from dual", none, {QStringLiteral("3|2")});
        // Blanks around the number are ignored. Both results print with a point because cell()
        // writes them and not TO_CHAR.
        ok("TO_NUMBER with the decimal comma", "select to_number('1,5') a, to_number(' -2,25 ') b from dual",
           none, {QStringLiteral("1.5|-2.25")});
        fails("TO_NUMBER with a decimal point", "select to_number('1.5') x from dual", none, "ORA-01722");
        fails("TO_NUMBER of two commas", "select to_number('1,5,1') x from dual", none, "ORA-01722");
        // SQLite's math functions answer null outside their domain. Oracle reports an error, so
        // the argument has to be checked.
        fails("SQRT of a negative", "select sqrt(-1) x from dual", none, "ORA-01428");
        fails("LN of zero", "select ln(0) x from dual", none, "ORA-01428");
        ok("SQRT and LN inside the domain", "select sqrt(6.25) a, ln(1) b from dual", none,
           {QStringLiteral("2.5|0")});
        // UNION merges the two equal rows, so one value is left and ORA-01427 must not be raised.
        // With UNION ALL there would be two.
        ok("a scalar subquery of a union with one row",
           "select (select 1 x from dual union select 1 from dual) v from dual", none, {QStringLiteral("1")});
    }
    // Serves both kinds of case. An exception is right only when the case names an error, and the
    // message has to contain it; reaching the line after the catch is right only when it does not.
    void oracleRules() {
        QFETCH(QString, sql);
        QFETCH(Binds, binds);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, columns);
        QFETCH(QString, error);
        Result r;
        try {
            r = run(db_, sql, binds);
        } catch (const std::exception& e) {
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
            return;
        }
        // An expected error that did not come is reported together with the rows that came
        // instead, which shows what the statement silently did.
        QVERIFY2(error.isEmpty(),
                 qPrintable(QStringLiteral("no error, rows: ") + r.rows.join(QLatin1Char(';'))));
        QCOMPARE(r.rows, rows);
        if (!columns.isEmpty())
            QCOMPARE(r.columns, columns);
    }

    // Statements Oracle refuses, and input too deep or too long for any statement: a clear error, never a
    // crash, a silent answer or minutes of work.
    void refused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        // Builds an expression n levels deep around one inner value. With 'nvl(' and ', 1)' and n
        // = 2 it gives select nvl(nvl(1, 1), 1) x from dual.
        auto nested = [](const QString& open, const QString& inner, const QString& close, int n) {
            return QStringLiteral("select ") + open.repeated(n) + inner + close.repeated(n) +
                   QStringLiteral(" x from dual");
        };
        // Joins n copies of a term with an operator, without any parentheses: the term 1 and ' + '
        // with n = 3 give 1 + 1 + 1. This tests length where nested tests depth.
        auto chain = [](const QString& term, const QString& op, int n) {
            QStringList terms;
            for (int i = 0; i < n; ++i)
                terms << term;
            return terms.join(op);
        };
        // Depth is limited to 30 levels, whatever the levels are made of: parentheses, function
        // calls, subqueries or signs. The counts are far beyond the limit, so that a parser which
        // recursed without counting would run out of stack here.
        QTest::newRow("5,500 nested parentheses")
            << nested(QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")"), 5500)
            << QStringLiteral("mais de 30 níveis aninhados");
        QTest::newRow("NVL 10,000 deep")
            << nested(QStringLiteral("nvl("), QStringLiteral("1"), QStringLiteral(", 1)"), 10000)
            << QStringLiteral("mais de 30 níveis aninhados");
        QTest::newRow("1,000 nested scalar subqueries")
            << nested(QStringLiteral("(select "), QStringLiteral("1"), QStringLiteral(" from dual)"), 1000)
            << QStringLiteral("mais de 30 níveis aninhados");
        // The signs are written with a blank after each, since two together would start a comment.
        // Each sign counts as a level of its own.
        QTest::newRow("60,000 minus signs")
            << nested(QStringLiteral("- "), QStringLiteral("1"), QString(), 60000)
            << QStringLiteral("mais de 30 níveis aninhados");
        // Chains have a separate limit of 500 terms for each kind of operator, and the message
        // says which kind was too long. longButFine runs a chain of exactly 500.
        QTest::newRow("15,000 OR terms") << QStringLiteral("select 1 x from dual where ") +
                                                chain(QStringLiteral("1 = 1"), QStringLiteral(" or "), 15000)
                                         << QStringLiteral("mais de 500 termos ligados por OR");
        QTest::newRow("60,000 + terms")
            << QStringLiteral("select ") + chain(QStringLiteral("1"), QStringLiteral(" + "), 60000) +
                   QStringLiteral(" x from dual")
            << QStringLiteral("mais de 500 termos ligados por + e -");
        QTest::newRow("20,000 || terms")
            << QStringLiteral("select ") + chain(QStringLiteral("'a'"), QStringLiteral(" || "), 20000) +
                   QStringLiteral(" x from dual")
            << QStringLiteral("mais de 500 termos ligados por ||");
        // Oracle's errors
        QTest::newRow("WHERE without a condition")
            << QStringLiteral("DELETE QUENO.CLAUSULA_IN WHERE CHAVE") << QStringLiteral("ORA-00920");
        // SQLite takes any number as a condition and would return the row. Oracle wants a
        // comparison.
        QTest::newRow("WHERE 1") << QStringLiteral("select 1 x from dual where 1")
                                 << QStringLiteral("ORA-00920");
        // The reverse of the case above: a condition is not a value, so it cannot be selected.
        // SQLite would return 1.
        QTest::newRow("condition in the select list")
            << QStringLiteral("select 1 = 1 x from dual") << QStringLiteral("ORA-00923");
        QTest::newRow("DISTINCT after an item")
            << QStringLiteral("select 1 distinct from dual") << QStringLiteral("ORA-00923");
        // A block has to end with END and a semicolon. This error has the translation's own
        // wording and no Oracle number.
        QTest::newRow("block without the final semicolon")
            << QStringLiteral("BEGIN NULL; END") << QStringLiteral("Erro de sintaxe");
        // SQLite would count 'abc' as 0 and answer 1.
        QTest::newRow("text that is no number in arithmetic")
            << QStringLiteral("select 'abc' + 1 x from dual")
            << QStringLiteral("ORA-01722: invalid number: 'abc'");
        // 1e400 is beyond a double as well as beyond NUMBER, so the calculation gives infinity,
        // which must not be returned as a value.
        QTest::newRow("POWER overflow")
            << QStringLiteral("select power(10, 400) x from dual") << QStringLiteral("ORA-01426");
        QTest::newRow("EXP overflow")
            << QStringLiteral("select exp(1000) x from dual") << QStringLiteral("ORA-01426");
        QTest::newRow("ADD_MONTHS beyond year 9999")
            << QStringLiteral("select add_months(sysdate, 99999999999) x from dual")
            << QStringLiteral("ORA-01841");
        QTest::newRow("date + 1e100")
            << QStringLiteral("select sysdate + 1e100 x from dual") << QStringLiteral("ORA-01841");
        // A million days are about 2,738 years. Taken from today that is before year 1, where the
        // date form with four digits of the year ends.
        QTest::newRow("date before year 1")
            << QStringLiteral("select sysdate - 1000000 x from dual") << QStringLiteral("ORA-01841");
        // What Oracle checks before running
        QTest::newRow("a selected column not grouped")
            << QStringLiteral("select descricao, count(*) n from queno_ven.produto group by codigo_produto")
            << QStringLiteral("ORA-00979");
        // Grouping by DESCRICAO does not fix CODIGO_PRODUTO, so the column has no single value per
        // group, inside an expression or alone. SQLite would pick the value of some row.
        QTest::newRow("a grouped expression used apart")
            << QStringLiteral(
                   "select codigo_produto + 1 x, count(*) n from queno_ven.produto group by descricao")
            << QStringLiteral("ORA-00979");
        QTest::newRow("an aggregate beside a column without GROUP BY")
            << QStringLiteral("select p.descricao, count(*) n from queno_ven.produto p")
            << QStringLiteral("ORA-00937");
        // After DISTINCT one row may stand for several products, so there is no single code to
        // sort it by.
        QTest::newRow("DISTINCT ordered by a column not selected")
            << QStringLiteral("select distinct descricao from queno_ven.produto order by codigo_produto")
            << QStringLiteral("ORA-01791");
        // The first result decides that the CASE is a number, and a text cannot follow. The check
        // is about types: the branch that would not be reached counts too.
        QTest::newRow("CASE of a number and a text")
            << QStringLiteral("select case when 1 = 1 then 1 else 'a' end x from dual")
            << QStringLiteral("ORA-00932");
        QTest::newRow("CASE of a date and a number")
            << QStringLiteral("select case when 1 = 1 then sysdate when 2 = 2 then 5 end x from dual")
            << QStringLiteral("ORA-00932");
        // The expected text is only the beginning of a number, so it accepts any error from
        // ORA-00900 to ORA-00909.
        QTest::newRow("a condition as a CASE result")
            << QStringLiteral("select case when 1 = 1 then 'a' or 'b' end x from dual")
            << QStringLiteral("ORA-0090");
        // Here and in the next cases a condition stands in parentheses where a value is expected.
        // SQLite treats conditions as 0 and 1 and would run them all.
        QTest::newRow("a condition compared IN a condition")
            << QStringLiteral("select 1 x from dual where (1 > 0) in (1 > 0)") << QStringLiteral("ORA-00907");
        QTest::newRow("a condition compared with a condition")
            << QStringLiteral("select 1 x from dual where (1 = 1) = (1 = 1)") << QStringLiteral("ORA-00907");
        QTest::newRow("a condition as a function argument")
            << QStringLiteral("select nvl(1 = 1, 0) x from dual") << QStringLiteral("ORA-00907");
        QTest::newRow("a condition in an IN list")
            << QStringLiteral("select 1 x from dual where 1 in (1 = 1)") << QStringLiteral("ORA-00907");
        QTest::newRow("a condition as the value of a CASE")
            << QStringLiteral("select case (1 = 1) when 1 then 1 end x from dual")
            << QStringLiteral("ORA-00907");
        QTest::newRow("a condition in arithmetic")
            << QStringLiteral("select 1 + (1 = 1) x from dual") << QStringLiteral("ORA-00907");
        QTest::newRow("UPDATE SET of a union of a number and a text")
            << QStringLiteral(
                   "update queno.clausula_in set chave = (select 1 from dual union select 'a' from "
                   "dual)")
            << QStringLiteral("ORA-01790");
        // The first columns, 1 and 3, agree. The second are a number and a date, so the types have
        // to be compared column by column.
        QTest::newRow("UPDATE SET of two columns from a union of two types")
            << QStringLiteral("update queno.clausula_in set (numero, chave) = (select 1, 2 from dual union "
                              "select 3, sysdate from dual)")
            << QStringLiteral("ORA-01790");
        // The fault is two levels inside the value of an UPDATE. The rules for queries have to
        // reach there as well, not just the outermost SELECT.
        QTest::newRow("UPDATE SET of a DISTINCT ordered by what it does not select")
            << QStringLiteral("update queno.clausula_in set chave = (select max(c) from (select distinct "
                              "codigo_empresa c from queno_fis.empresa order by razao_social))")
            << QStringLiteral("ORA-01791");
        QTest::newRow("UPDATE SET of a condition")
            << QStringLiteral("update queno.clausula_in set chave = (1 = 1)") << QStringLiteral("ORA-00907");
        QTest::newRow("UNION of a number and a text")
            << QStringLiteral("select 1 x from dual union select 'a' from dual")
            << QStringLiteral("ORA-01790");
        QTest::newRow("UNION ALL of a date and a number")
            << QStringLiteral("select 1 x, sysdate d from dual union all select 2, 3 from dual")
            << QStringLiteral("ORA-01790");
        QTest::newRow("TRIM of two characters")
            << QStringLiteral("select trim('xy' from 'xxaxy') x from dual") << QStringLiteral("ORA-30001");
        // After the C++ escapes the statement contains two backslashes between the quotes, one
        // more than ESCAPE takes.
        QTest::newRow("ESCAPE of two characters")
            << QStringLiteral("select 1 x from dual where 'a' like 'a' escape '\\\\'")
            << QStringLiteral("ORA-01424");
        // One character more than the limit of 4,000.
        QTest::newRow("a text literal over 4,000 characters")
            << QStringLiteral("select '%1' x from dual").arg(QString(4001, u'a'))
            << QStringLiteral("ORA-01704");
        // Together with the case of 1,000 values in oracleRules_data, this fixes the border from
        // both sides.
        QTest::newRow("1,001 values in an IN list")
            << QStringLiteral("select 1 x from dual where 1 in (") +
                   chain(QStringLiteral("1"), QStringLiteral(", "), 1001) + QStringLiteral(")")
            << QStringLiteral("ORA-01795");
        // The length asked for has to be checked before the padding is built, as this one would
        // need about 100 MB.
        QTest::newRow("LPAD beyond 4,000 bytes")
            << QStringLiteral("select lpad('a', 100000000, 'b') x from dual") << QStringLiteral("ORA-01489");
        QTest::newRow("LPAD of 2e9") << QStringLiteral("select lpad('a', 2e9, 'b') x from dual")
                                     << QStringLiteral("ORA-01489");
        // RPAD alone reaches exactly 4,000 bytes and is allowed. The letter in front makes 4,001.
        QTest::newRow("|| beyond 4,000 bytes")
            << QStringLiteral("select 'x' || rpad('a', 4000, 'b') x from dual")
            << QStringLiteral("ORA-01489");
    }
    // The refusal may come from the translation or from SQLite while the statement runs; both
    // arrive as std::exception, and the case does not say which is meant. If the statement runs,
    // its rows are part of the failure text.
    void refused() {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        try {
            const Result r = run(db_, sql);
            QFAIL(qPrintable(QStringLiteral("ran, rows: ") + r.rows.join(QLatin1Char(';'))));
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    void longButFine() {
        // Just inside the limits: translated, prepared and run.
        QStringList terms;
        // The chain has the 500 terms that are allowed, x = 0 to x = 499. x is 7, so one term is
        // true and the row is counted once.
        for (int i = 0; i < 500; ++i)
            terms << QStringLiteral("x = %1").arg(i);
        QCOMPARE(run(db_, QStringLiteral("select count(*) n from (select 7 x from dual) where ") +
                              terms.join(QStringLiteral(" or ")))
                     .rows,
                 QStringList{QStringLiteral("1")});
        // 25 levels of NVL stay below the limit of 30 with room for the levels that the query
        // itself adds. The innermost value is 1, so none of the second arguments is used.
        const QString deep = QStringLiteral("select ") + QStringLiteral("nvl(").repeated(25) +
                             QStringLiteral("1") + QStringLiteral(", 2)").repeated(25) +
                             QStringLiteral(" x from dual");
        QCOMPARE(run(db_, deep).rows, QStringList{QStringLiteral("1")});
        // There is one cell, so the length of the row is the length of the text. 4,000 is the
        // largest length that LPAD may give.
        QCOMPARE(run(db_, QStringLiteral("select lpad('a', 4000, 'b') x from dual")).rows.value(0).size(),
                 4000);
    }

    void numberAndDateMasks_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // A mask keeps one place in front for the sign. A positive number leaves it blank, so the
        // text is three characters long for two digits.
        QTest::newRow("09 keeps the sign position")
            << QVariant(1.0) << QStringLiteral("09") << QStringLiteral(" 01");
        QTest::newRow("09 negative") << QVariant(-1) << QStringLiteral("09") << QStringLiteral("-01");
        // 123 needs three digits and the mask has two. The result is filled with '#' over its
        // whole width, two digits and the sign, and no digit is lost silently.
        QTest::newRow("09 too large") << QVariant(123) << QStringLiteral("09") << QStringLiteral("###");
        QTest::newRow("FM000000") << QVariant(7) << QStringLiteral("FM000000") << QStringLiteral("000007");
        QTest::newRow("FM00000000") << QVariant(12345.0) << QStringLiteral("FM00000000")
                                    << QStringLiteral("00012345");
        QTest::newRow("FM00 rounds") << QVariant(5.6) << QStringLiteral("FM00") << QStringLiteral("06");
        // A 9 leaves out leading zeros and puts a blank in their place. The minus sign stands
        // directly before the first digit and not at the start of the text.
        QTest::newRow("999 negative") << QVariant(-5) << QStringLiteral("999") << QStringLiteral("  -5");
        // Zero would consist of leading zeros only, so its last digit has to be kept.
        QTest::newRow("999 zero") << QVariant(0) << QStringLiteral("999") << QStringLiteral("   0");
        // G and D stand for the session's signs, a point between groups and a comma for decimals.
        // The width is the mask's eight characters plus the sign.
        QTest::newRow("groups and decimal character")
            << QVariant(1234.5) << QStringLiteral("9G999D99") << QStringLiteral(" 1.234,50");
        QTest::newRow("FM990D00") << QVariant(0.5) << QStringLiteral("FM990D00") << QStringLiteral("0,50");
        // A point written in the mask is that character and does not follow the session, unlike D.
        // FM drops the trailing zero as well as the blanks.
        QTest::newRow("FM999.99 drops trailing zeros")
            << QVariant(1.5) << QStringLiteral("FM999.99") << QStringLiteral("1.5");
        QTest::newRow("number as text")
            << QVariant(QStringLiteral("42")) << QStringLiteral("FM0000") << QStringLiteral("0042");
        // The value is bound as a text. It is taken for a date because of the mask, so this form
        // of the stored dates has to be recognised.
        QTest::newRow("date DD/MM/YYYY") << QVariant(QStringLiteral("2026-03-04 13:05:09"))
                                         << QStringLiteral("DD/MM/YYYY") << QStringLiteral("04/03/2026");
        QTest::newRow("time HH24:MI:SS") << QVariant(QStringLiteral("2026-03-04 13:05:09"))
                                         << QStringLiteral("HH24:MI:SS") << QStringLiteral("13:05:09");
        QTest::newRow("date and time")
            << QVariant(QStringLiteral("2026-03-04 13:05:09")) << QStringLiteral("DD/MM/YYYY HH24:MI")
            << QStringLiteral("04/03/2026 13:05");
        // The text in double quotes is copied as it is. FM before Month leaves out the blanks that
        // would fill the name to a fixed width, and the name is in the session's language.
        QTest::newRow("month name") << QVariant(QStringLiteral("2026-03-04 00:00:00"))
                                    << QStringLiteral("DD \"de\" FMMonth") << QStringLiteral("04 de Março");
    }
    void numberAndDateMasks() {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        // The mask is written into the statement as a literal, with any single quote in it
        // doubled. The value goes in as a bind, so its type comes from the QVariant: a double, an
        // integer or a text.
        const QString sql = QStringLiteral("select to_char(:v, '%1') x from dual")
                                .arg(QString(mask).replace(QLatin1Char('\''), QLatin1String("''")));
        const Result r = run(db_, sql, {{QStringLiteral("v"), value}});
        QCOMPARE(r.rows, QStringList{expected});
    }

    // The text has to parse in the stored form, and value(0) gives an empty text when no row came,
    // which does not parse either. The server's clock and the local one are read at different
    // moments, hence the five seconds.
    void serverClock() {
        const Result r = run(db_, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        QCOMPARE(r.columns, QStringList{QStringLiteral("Data")});
        const QDateTime d = QDateTime::fromString(r.rows.value(0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(d.isValid(), qPrintable(r.rows.value(0)));
        QVERIFY(qAbs(d.secsTo(QDateTime::currentDateTime())) < 5);
    }

    // The rows go in under the SQLite name, past the translation. The star is an ordinary
    // character in LIKE, so 'X*BDE*LANGUAGE' does not match '*BDE*%', which has to fit from the
    // first character. Rows are inserted out of order so that ORDER BY has work to do.
    void sessionParameters() {
        dialecttest::exec(db_, "INSERT INTO QUENO__QUENO_SESSION VALUES ('*BDE*USER NAME', 'usuario', 2), "
                               "('*BDE*SERVER NAME', 'servidor', 1), ('X*BDE*LANGUAGE', '2', 3)");
        const Result r = run(
            db_,
            QStringLiteral("select * from queno.queno_session where name like '*BDE*%' order by n_value"));
        QCOMPARE(r.columns,
                 (QStringList{QStringLiteral("NAME"), QStringLiteral("C_VALUE"), QStringLiteral("N_VALUE")}));
        QCOMPARE(r.rows, (QStringList{QStringLiteral("*BDE*SERVER NAME|servidor|1"),
                                      QStringLiteral("*BDE*USER NAME|usuario|2")}));
        // Oracle allows DELETE without FROM. The row that does not match stays, and it remains in
        // the table for the rest of the run.
        run(db_, QStringLiteral("delete queno.queno_session where name like '*BDE*%'"));
        QCOMPARE(run(db_, QStringLiteral("select name from queno.queno_session")).rows,
                 QStringList{QStringLiteral("X*BDE*LANGUAGE")});
    }

    // SET_NLS_PARAMETERS is written without parentheses, as PL/SQL allows, and still has to be
    // called. The counter is compared with its value before the call, so earlier calls do not
    // matter.
    void connectionSetUpAndCurrentCompany() {
        const int nls = state_.nlsCalls;
        run(db_, QStringLiteral("BEGIN QUENO.SET_NLS_PARAMETERS; END;"));
        QCOMPARE(state_.nlsCalls, nls + 1);
        // Translated without a catalog and without running, to pin down the SQLite text: the
        // procedure becomes a SELECT of a function, yet the translation says that there are no
        // rows to return.
        const Translation t =
            translateToSqlite(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"));
        QVERIFY(!t.returnsRows);
        QCOMPARE(t.statements, QStringList{QStringLiteral("SELECT QUENO__PKG_QUENO__SET_EMPRESA(:empresa)")});
        run(db_, QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"),
            {{QStringLiteral("empresa"), 2.0}});
        QCOMPARE(state_.empresa, 2.0);
        // GET_EMPRESA is called without parentheses in a query, where it could be taken for a
        // column of a table. The fixture returns the double 2.0, which cell() prints as 2.
        QCOMPARE(run(db_, QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual")).rows,
                 QStringList{QStringLiteral("2")});
        // Depends on the SET_EMPRESA above: the current company is 2, the one whose logo has three
        // bytes.
        const Result logo = run(db_, QStringLiteral("SELECT LOGOTIPO FROM QUENO_FIS.EMPRESA\n WHERE "
                                                    "CODIGO_EMPRESA = QUENO.PKG_QUENO.GET_EMPRESA"));
        QCOMPARE(logo.rows, QStringList{QStringLiteral("<blob 3>")});
        QCOMPARE(logo.columns, QStringList{QStringLiteral("LOGOTIPO")});
    }

    void accountingInconsistencies() {
        // The fixture's routine writes one fixed row for this call. The block has no blank before
        // END, which the parser has to accept.
        run(db_, QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
        const Result r =
            run(db_, QStringLiteral("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                                    "  from queno_fis.inconsistencia_contabilizacao i\norder by i.data,\n"
                                    "         i.especie\n "));
        // i.* has to be expanded to the columns of the table in their order, with the computed
        // column after them under its alias.
        QCOMPARE(r.columns,
                 (QStringList{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"),
                              QStringLiteral("CHAVE"), QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"),
                              QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("DESCRICAO")}));
        QCOMPARE(r.rows.size(), 1);
        // The last two cells are the error text and its first 250 characters; the text is shorter
        // than that, so they are equal.
        QVERIFY(r.rows[0].endsWith(QLatin1String("|Conta sem contrapartida|Conta sem contrapartida")));
        const QString clear =
            QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                           "  DELETE QUENO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
        // One statement for the procedure call and one for the DELETE.
        QCOMPARE(translateToSqlite(clear).statements.size(), 2);
        const int before = state_.zeraCalls;
        run(db_, clear);
        QCOMPARE(state_.zeraCalls, before + 1);
        // The rows are gone because of the DELETE in the block: the fixture's zera routine only
        // counts. Together with the counter this shows that both parts of the block have run.
        QCOMPARE(
            run(db_, QStringLiteral("select count(*) n from queno_fis.inconsistencia_contabilizacao")).rows,
            QStringList{QStringLiteral("0")});
    }

    // Goes through INSERT, UPDATE and DELETE and ends with the values it found. Invoice 504 is in
    // the table under key 2 from the start, so the checks ask for key 1 and the final DELETE is
    // limited to it.
    void dataChanges() {
        run(db_, QStringLiteral("INSERT INTO QUENO.CLAUSULA_IN (NUMERO, CHAVE) VALUES (:numero, 1)"),
            {{QStringLiteral("numero"), 504.0}});
        run(db_,
            QStringLiteral("update queno.config_queno c set c.tabela_pauta = :t where c.calculo_faturamento "
                           "= 'METODO_C'"),
            {{QStringLiteral("t"), 11}});
        QCOMPARE(run(db_, QStringLiteral(
                              "select count(*) n from queno.clausula_in where numero = 504 and chave = 1"))
                     .rows,
                 QStringList{QStringLiteral("1")});
        QCOMPARE(run(db_, QStringLiteral("select tabela_pauta from queno.config_queno")).rows,
                 QStringList{QStringLiteral("11")});
        // Puts back what the test changed. The list of binds is offered to both statements, but
        // just the DELETE has :numero; bindAll passes over it for the UPDATE.
        run(db_,
            QStringLiteral("BEGIN DELETE FROM QUENO.CLAUSULA_IN WHERE NUMERO = :numero AND CHAVE = 1; "
                           "UPDATE QUENO.CONFIG_QUENO SET TABELA_PAUTA = 10; END;"),
            {{QStringLiteral("numero"), 504.0}});
        QCOMPARE(run(db_, QStringLiteral(
                              "select count(*) n from queno.clausula_in where numero = 504 and chave = 1"))
                     .rows,
                 QStringList{QStringLiteral("0")});
        QCOMPARE(run(db_, QStringLiteral("select tabela_pauta from queno.config_queno")).rows,
                 QStringList{QStringLiteral("10")});
    }

    void priceTablesReport_data() {
        QTest::addColumn<Binds>("binds");
        QTest::addColumn<QStringList>("show");
        QTest::addColumn<QStringList>("rows");
        const QStringList lineCols = {QStringLiteral("CODIGO_PRODUTO"),  QStringLiteral("NUMERO_TABELA_01"),
                                      QStringLiteral("PRECO_TABELA_01"), QStringLiteral("NUMERO_TABELA_02"),
                                      QStringLiteral("PRECO_TABELA_02"), QStringLiteral("NUMERO_TABELA_03"),
                                      QStringLiteral("PRECO_TABELA_03"), QStringLiteral("DESCRICAO_MARCA"),
                                      QStringLiteral("P_EMPRESA"),       QStringLiteral("CODIGO_LINHA"),
                                      QStringLiteral("DESCRICAO_LINHA"), QStringLiteral("CODIGO_GRUPO"),
                                      QStringLiteral("ORDEM_PRODUTO"),   QStringLiteral("ESTOQUE_PESO"),
                                      QStringLiteral("ESTOQUE_VOLUME"),  QStringLiteral("P_USUARIO")};
        QTest::newRow("slots 1 and 3, product line break, by code, stock balance function")
            << reportBinds(1.0, 5.0, {QStringLiteral("12"), QString(), QStringLiteral("13")}, 0, 0, 0)
            << lineCols
            << QStringList{
                   QStringLiteral("1002|12|-|-|-|13|30.5|Marca Boa|1 - Frigorífico Sul|000001|1 - Linha "
                                  "1|-|00001002|25|2|TESTER"),
                   QStringLiteral(
                       "1004|12|-|-|-|13|31|-|1 - Frigorífico Sul|000001|1 - Linha 1|-|00001004|45|4|TESTER"),
                   QStringLiteral("1001|12|13|-|-|13|-|Marca Boa|1 - Frigorífico Sul|000002|2 - Linha "
                                  "2|-|00001001|15|1|TESTER"),
                   QStringLiteral("1003|12|15|-|-|13|-|Marca Boa|1 - Frigorífico Sul|000002|2 - Linha "
                                  "2|-|00001003|35|3|TESTER")};
        // Prices are 10 + i / 4, so 1002 costs 10.5 and 1003 costs 10.75. 1005 is left out as
        // blocked, while 1006 is listed although it has no stock, because the stock filter is off.
        // The numbers of the tables not chosen are null.
        QTest::newRow("only table 1: other slots empty, blocked product left out")
            << reportBinds(1.0, 5.0, {QStringLiteral("11")}, 0, 0, 0)
            << QStringList{QStringLiteral("CODIGO_PRODUTO"),  QStringLiteral("NUMERO_TABELA_01"),
                           QStringLiteral("PRECO_TABELA_01"), QStringLiteral("NUMERO_TABELA_07"),
                           QStringLiteral("PRECO_TABELA_07"), QStringLiteral("DESCRICAO_MARCA")}
            << QStringList{QStringLiteral("1002|11|10.5|-|-|Marca Boa"), QStringLiteral("1004|11|11|-|-|-"),
                           QStringLiteral("1006|11|11.5|-|-|-"),
                           QStringLiteral("1001|11|10.25|-|-|Marca Boa"),
                           QStringLiteral("1003|11|10.75|-|-|Marca Boa")};
        const QStringList familyCols = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("CODIGO_LINHA"),
                                        QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("FAMILIA"),
                                        QStringLiteral("CODIGO_GRUPO"),   QStringLiteral("GRUPO"),
                                        QStringLiteral("ORDEM_PRODUTO"),  QStringLiteral("PRECO_TABELA_01"),
                                        QStringLiteral("ESTOQUE_PESO"),   QStringLiteral("ESTOQUE_VOLUME"),
                                        QStringLiteral("P_EMPRESA")};
        // Products 3 and 6 share family 100, and by name 'Produto A' (1006) comes before 'Produto
        // D' (1003). For company 2 the stock figures agree with the lots: in warehouse 7, product
        // 1 has one open lot of 100.25. Product 2 has a shipped and a cancelled lot, which do not
        // count, so its weight is null and its volume 0. Product 3 has a lot of weight 0, which
        // shows as 0 and 1.
        QTest::newRow("family break, alphabetical, lots of one warehouse")
            << reportBinds(2.0, 7.0, {QStringLiteral("21")}, 1, 1, 0) << familyCols
            << QStringList{QStringLiteral("1006|-|00000100|100 - Familia 100|00000010|10 - Grupo 10|Produto "
                                          "A|26|-|0|2 - Carnes Norte"),
                           QStringLiteral("1003|-|00000100|100 - Familia 100|00000010|10 - Grupo 10|Produto "
                                          "D|23|0|1|2 - Carnes Norte"),
                           QStringLiteral("1004|-|00000101|101 - Familia 101|00000011|11 - Grupo 11|Produto "
                                          "C|24|-|0|2 - Carnes Norte"),
                           QStringLiteral("1001|-|00000101|101 - Familia 101|00000011|11 - Grupo 11|Produto "
                                          "F|21|100.25|1|2 - Carnes Norte"),
                           QStringLiteral("1002|-|00000102|102 - Familia 102|00000012|12 - Grupo 12|Produto "
                                          "E|22|-|0|2 - Carnes Norte")};
        // Warehouse 0 means no restriction, so product 1 gets 100.25 + 50 = 150.25 from two lots.
        // With the filter on, product 3 disappears too: it has a lot, but its weight is 0.
        QTest::newRow("stock filter, lots of every warehouse")
            << reportBinds(2.0, 0.0, {QStringLiteral("21")}, 1, 1, 1) << familyCols
            << QStringList{QStringLiteral("1001|-|00000101|101 - Familia 101|00000011|11 - Grupo 11|Produto "
                                          "F|21|150.25|2|2 - Carnes Norte")};
        // All seven table binds are null here. The result has no rows but still the full list of
        // columns, which the test compares.
        QTest::newRow("no table chosen gives no row")
            << reportBinds(1.0, 0.0, {}, 0, 0, 0) << QStringList() << QStringList();
    }
    void priceTablesReport() {
        QFETCH(Binds, binds);
        QFETCH(QStringList, show);
        QFETCH(QStringList, rows);
        Result r;
        try {
            r = run(db_, QString::fromUtf8(kReport), binds, show);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(r.rows, rows);
        QCOMPARE(r.columns, kReportColumns);
    }

    // Checks the text of the translated report and not its rows, so that a slower or different
    // form is noticed even when the answers stay right. The counts belong to this report and this
    // way of translating; a change to either needs new numbers.
    void reportTranslationShape() {
        const Translation t = translateToSqlite(QString::fromUtf8(kReport));
        QVERIFY(t.returnsRows);
        QCOMPARE(t.statements.size(), 1);
        const QString s = t.statements[0];
        QCOMPARE(s.count(QStringLiteral(" LEFT JOIN ")), 8);
        QVERIFY(!s.contains(QStringLiteral("(+)")));
        QCOMPARE(s.count(QStringLiteral("QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(")), 2);
        // Bind names come out in lower case, whatever the source wrote. bindAll looks them up in
        // that form, and SQLite tells the case of parameter names apart.
        QVERIFY(s.contains(QStringLiteral(":codigo_empresa")));
        QVERIFY(!s.contains(QStringLiteral(":CODIGO_EMPRESA")));
        // The tables' numbers over every row are aggregates over rows kept once, not SQLite windows.
        QVERIFY(!s.contains(QStringLiteral(" OVER (")));
        // The rows are materialised in one place, so the aggregates and the rows they are attached
        // to come from one pass over the same data.
        QCOMPARE(s.count(QStringLiteral(" AS MATERIALIZED (")), 1);
        // The stock function receives today's date without time.
        run(db_, QString::fromUtf8(kReport), reportBinds(1.0, 5.0, {QStringLiteral("11")}, 0, 0, 0));
        // stockFilter stored the date argument when the report ran. A time of day left in it would
        // show here as a difference from midnight.
        QCOMPARE(state_.lastStockDate, today());
    }

    void unsupported_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("construct");
        QTest::newRow("CONNECT BY")
            << QStringLiteral("select codigo_empresa from queno_fis.empresa start with codigo_empresa = 1 "
                              "connect by prior codigo_empresa = codigo_empresa")
            << QStringLiteral("CONNECT BY");
        QTest::newRow("database link")
            << QStringLiteral("select 1 from queno_fis.empresa@remoto") << QStringLiteral("database link");
        QTest::newRow("sequence") << QStringLiteral("select queno.seq_nota.nextval from dual")
                                  << QStringLiteral("NEXTVAL");
        QTest::newRow("MERGE") << QStringLiteral("merge into queno.config_queno c using dual on (1 = 1) when "
                                                 "matched then update set c.tabela_pauta = 1")
                               << QStringLiteral("MERGE");
        // A (+) becomes a LEFT JOIN, whose condition stands apart from WHERE. Under OR it cannot
        // be moved there without changing the meaning, so the statement is refused.
        QTest::newRow("(+) inside OR")
            << QStringLiteral("select 1 from queno_fis.empresa a, queno_ven.parametros p "
                              "where a.codigo_empresa(+) = p.codigo_empresa or p.codigo_empresa = 1")
            << QStringLiteral("dentro de OR");
        QTest::newRow("(+) on both sides")
            << QStringLiteral("select 1 from queno_fis.empresa a, queno_ven.parametros p "
                              "where a.codigo_empresa(+) = p.codigo_empresa(+)")
            << QStringLiteral("duas tabelas");
        // Each table would have to be joined before the other. With no order that satisfies both,
        // the error speaks of a cycle.
        QTest::newRow("(+) in a cycle")
            << QStringLiteral(
                   "select 1 from queno_fis.empresa a, queno_ven.parametros p "
                   "where a.codigo_empresa(+) = p.codigo_empresa and p.codigo_empresa(+) = a.codigo_empresa")
            << QStringLiteral("ciclo");
        // Both tables have a column CODIGO_EMPRESA, so the mark does not say which of them is the
        // optional side.
        QTest::newRow("(+) on an unqualified column")
            << QStringLiteral("select 1 from queno_fis.empresa a, queno_ven.parametros p "
                              "where codigo_empresa(+) = p.codigo_empresa")
            << QStringLiteral("junção externa");
        QTest::newRow("unknown function")
            << QStringLiteral("select soundex('a') from dual") << QStringLiteral("função SOUNDEX");
        QTest::newRow("number mask") << QStringLiteral("select to_char(1, 'RN') from dual")
                                     << QStringLiteral("máscara de TO_CHAR");
        QTest::newRow("FOR UPDATE") << QStringLiteral("select * from queno_fis.empresa for update")
                                    << QStringLiteral("FOR UPDATE");
        QTest::newRow("PL/SQL IF") << QStringLiteral("BEGIN IF 1 = 1 THEN NULL; END IF; END;")
                                   << QStringLiteral("bloco PL/SQL com IF");
        QTest::newRow("SELECT INTO") << QStringLiteral("select 1 into :x from dual")
                                     << QStringLiteral("SELECT ... INTO");
        QTest::newRow("unknown schema")
            << QStringLiteral("select * from sys.all_tables") << QStringLiteral("esquemas conhecidos");
        // oracleRules_data has ROWNUM under an aggregate for a single table, where it works. With
        // a join the combination is refused.
        QTest::newRow("ROWNUM over a join with an aggregate")
            << QStringLiteral(
                   "select count(*) from queno_fis.empresa a, queno_fis.empresa b where rownum <= 1")
            << QStringLiteral("ROWNUM com junção");
        QTest::newRow("ROWNUM in the select list")
            << QStringLiteral("select rownum from queno_fis.empresa") << QStringLiteral("ROWNUM");
        QTest::newRow("ANY") << QStringLiteral("select 1 from dual where 1 = any (select 1 from dual)")
                             << QStringLiteral("ANY");
        // The one case here that is not a missing feature. Its message starts differently, and the
        // test below makes an exception for it.
        QTest::newRow("syntax") << QStringLiteral("select from where") << QStringLiteral("Erro de sintaxe");
    }
    // Nothing is run: the refusal has to come from the translation itself, before SQLite sees the
    // statement. Only DialectError is caught, so an error of another type fails the test.
    void unsupported() {
        QFETCH(QString, sql);
        QFETCH(QString, construct);
        try {
            const Translation t = translateToSqlite(sql);
            QFAIL(qPrintable(QStringLiteral("translated to: ") + t.statements.join(QStringLiteral("; "))));
        } catch (const DialectError& e) {
            const QString msg = QString::fromStdString(e.what());
            QVERIFY2(msg.contains(construct), qPrintable(msg));
            // A refused construct has a fixed opening in its message, followed by the name of the
            // construct. Syntax errors have their own opening and are left out of this check.
            if (!msg.startsWith(QLatin1String("Erro de sintaxe")))
                QVERIFY2(msg.startsWith(QStringLiteral("Construção SQL não suportada na base embutida: ")),
                         qPrintable(msg));
        }
    }

    void setRole_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("translates");
        QTest::newRow("plain") << QStringLiteral("SET ROLE QUENO_USER IDENTIFIED BY s3cr3t") << true;
        // The quote belongs to the password and would end the SQL literal early if it were copied
        // as it is. In the translated statement it has to be inside the literal.
        QTest::newRow("quoted password with a quote")
            << QStringLiteral("set role queno_user identified by \"s3cr3t'x\"") << true;
        // The three malformed statements must be refused, and their error text must not repeat the
        // password, although a parser would normally quote the place where it stopped.
        QTest::newRow("trailing word")
            << QStringLiteral("SET ROLE QUENO_USER IDENTIFIED BY s3cr3t extra") << false;
        QTest::newRow("BY missing") << QStringLiteral("SET ROLE QUENO_USER IDENTIFIED s3cr3t") << false;
        QTest::newRow("two roles") << QStringLiteral("SET ROLE QUENO_USER IDENTIFIED BY s3cr3t, OUTRO")
                                   << false;
    }
    void setRole() {
        QFETCH(QString, sql);
        QFETCH(bool, translates);
        const QString secret = QStringLiteral("s3cr3t");
        // Done before the translation and on the malformed statements too, since a statement that
        // fails is the one most likely to be logged. The next check makes sure that the rest of
        // the text stays readable.
        QVERIFY(!redactSecrets(sql).contains(secret));
        QVERIFY(redactSecrets(sql).contains(QStringLiteral("IDENTIFIED"), Qt::CaseInsensitive));
        try {
            const Translation t = translateToSqlite(sql);
            QVERIFY(translates);
            QCOMPARE(t.statements.size(), 1);
            // The compared start ends before the closing quote of the literal, so it fits both the
            // plain password and the one with a quote in it.
            QVERIFY(t.statements[0].startsWith(QLatin1String("SELECT ORA_SET_ROLE('QUENO_USER', 's3cr3t")));
            // The translated text contains the password as a literal, so it needs redacting just
            // as the source does.
            QVERIFY(!redactSecrets(t.statements[0]).contains(secret));
            // The default routine refuses every role, naming the role and never the password.
            try {
                run(db_, sql);
                QFAIL("SET ROLE succeeded");
            } catch (const std::runtime_error& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("role 'QUENO_USER' does not exist"));
            }
        } catch (const DialectError& e) {
            // Reached when the translation refuses the statement, which is right only for the
            // cases marked false.
            QVERIFY(!translates);
            QVERIFY2(!QString::fromStdString(e.what()).contains(secret), e.what());
        }
    }

    // NUMBER arithmetic against a reference that is not ours: random expressions, sums and comparisons,
    // answered by Python's decimal module at 38 digits (decimal_reference.py).
    void decimalAgainstPython() {
        const QString script = QFINDTESTDATA("decimal_reference.py");
        QVERIFY(!script.isEmpty());
        // The fixed seed gives the same expressions on each run, so a difference that has been
        // found can be repeated.
        QRandomGenerator rng(20261215);
        auto digits = [&](int n) {
            QString d;
            for (int i = 0; i < n; ++i)
                d += QChar(u'0' + int(rng.bounded(10)));
            return d;
        };
        // Draws up to maxInt digits before the point and up to maxFrac after it. Leading zeros go
        // but one digit stays: '007' becomes '7', no digits at all become '0'. About one number in
        // four is negative.
        auto number = [&](int maxInt, int maxFrac) {
            QString ip = digits(int(rng.bounded(maxInt + 1)));
            while (ip.size() > 1 && ip.startsWith(u'0'))
                ip.remove(0, 1);
            const QString fp = digits(int(rng.bounded(maxFrac + 1)));
            QString n = (ip.isEmpty() ? QStringLiteral("0") : ip) + (fp.isEmpty() ? QString() : u'.' + fp);
            return rng.bounded(4) == 0 ? u'-' + n : n;
        };
        // Gives a number at depth 0 and in three of ten cases above it, otherwise a chain of two
        // to four parts. A part that contains a blank is itself a chain and gets parentheses, so
        // its own order of operations is kept; one in five of these is negated as well. The blanks
        // around operators keep a minus and a negative number from forming '--'.
        std::function<QString(int)> expr = [&](int depth) -> QString {
            if (depth == 0 || rng.bounded(10) < 3)
                return number(8, 6);
            const int terms = 2 + int(rng.bounded(3));
            QString out;
            for (int i = 0; i < terms; ++i) {
                if (i)
                    out += QLatin1Char(' ') + QChar(u"+-*/"[rng.bounded(4)]) + QLatin1Char(' ');
                const QString t = expr(depth - 1);
                const bool chain = t.contains(u' ');
                out += chain && rng.bounded(5) == 0 ? QStringLiteral("-(") + t + u')'
                       : chain                      ? u'(' + t + u')'
                                                    : t;
            }
            return out;
        };
        // Two lists in step: input[i] goes to Python and sql[i] to the translation. The comparison
        // at the end works by index, so each case must add one entry to both.
        QStringList input, sql;
        for (int i = 0; i < 1500; ++i) {
            const QString e = expr(3);
            input << QStringLiteral("EXPR\t") + e;
            sql << QStringLiteral("select to_char(%1) x from dual").arg(e);
        }
        // One to twelve numbers, which Python gets as a list and the database as rows of a UNION
        // ALL. The sum and the average come back in one cell with a blank between them.
        for (int i = 0; i < 150; ++i) {
            QStringList values, selects;
            const int n = 1 + int(rng.bounded(12));
            for (int k = 0; k < n; ++k) {
                values << number(6, 4);
                selects << QStringLiteral("select %1 x from dual").arg(values.last());
            }
            input << QStringLiteral("SUM\t") + values.join(u' ');
            sql << QStringLiteral("select to_char(sum(x)) || ' ' || to_char(avg(x)) x from (%1)")
                       .arg(selects.join(QStringLiteral(" union all ")));
        }
        static const char* const cmpOps[] = {"=", "<", ">", "<>", "<=", ">="};
        for (int i = 0; i < 300; ++i) {
            auto side = [&] {
                QString s = number(5, 3);
                for (int k = int(rng.bounded(3)); k > 0; --k)
                    s += QLatin1Char(' ') + QChar(u"+-*"[rng.bounded(3)]) + QLatin1Char(' ') + number(4, 3);
                return s;
            };
            // Half of the pairs are equal in decimal, written differently.
            const QString a = side();
            // a + 0.1 - 0.1 equals a in decimal but often not in binary. Random pairs would hardly
            // ever be equal, so without this the operators =, <= and >= would go almost untested
            // at the point where they matter. The parentheses keep a as one unit.
            const QString b = rng.bounded(2) ? side() : QStringLiteral("(%1) + 0.1 - 0.1").arg(a);
            const QString op = QString::fromLatin1(cmpOps[rng.bounded(6)]);
            input << QStringLiteral("CMP\t%1\t%2\t%3").arg(a, op, b);
            sql << QStringLiteral("select case when %1 %2 %3 then 'Y' else 'N' end x from dual")
                       .arg(a, op, b);
        }
        QProcess py;
        py.start(QStringLiteral("python3"), {script});
        QVERIFY2(py.waitForStarted(), "python3 is needed for this test");
        py.write((input.join(u'\n') + u'\n').toUtf8());
        // Ends the script's input. A script that reads to the end would otherwise wait, and the
        // test with it, until the time runs out.
        py.closeWriteChannel();
        QVERIFY(py.waitForFinished(120000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QStringList expected =
            QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // One answer per line of input. Without this check a missing line would shift the answers
        // or lead to reading past the end below.
        QCOMPARE(expected.size(), input.size());
        QStringList wrong;
        int limits = 0;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            QString ours;
            try {
                const Result r = run(db_, sql[i]);
                ours = r.rows.value(0);
            } catch (const std::exception& e) {
                const QString m = QString::fromUtf8(e.what());
                // Reduces our messages to the short marks that the script gives for the same
                // situations: division by zero, overflow and too many digits. Any other message is
                // kept whole, so it appears as a difference with its full text.
                ours = m.contains(QLatin1String("ORA-01476"))           ? QStringLiteral("ORA-01476")
                       : m.contains(QLatin1String("ORA-01426"))         ? QStringLiteral("ORA-01426")
                       : m.contains(QStringLiteral("não guarda exato")) ? QStringLiteral("LIMIT")
                                                                        : m;
            }
            // Counts the cases that the reference puts beyond the limit. A refusal on our side
            // alone is a difference, and so is digits where the reference says LIMIT.
            if (expected[i] == QLatin1String("LIMIT"))
                ++limits;
            if (ours != expected[i])
                wrong << QStringLiteral("%1\n   Python: %2\n   here:   %3").arg(input[i], expected[i], ours);
        }
        // Shows the first 15 differences with the input and both answers; the total stands in
        // front, because one fault can break hundreds of cases.
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 differ:\n").arg(wrong.size()).arg(sql.size()) +
                            wrong.mid(0, 15).join(u'\n')));
        // The limit is met, but most answers are digits.
        QVERIFY(limits > 0);
        // There are 1500 + 150 + 300 = 1950 cases, so fewer than 487 may end at the limit.
        // Otherwise the test could pass while comparing hardly any digits.
        QVERIFY(limits < input.size() / 4);
    }

    // SQLite's own refusals of a translated statement, as the server's errors.
    void sqliteRefusals_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        // Oracle's message names the table as the source does, with schema and point, and not by
        // the SQLite name with two underscores.
        QTest::newRow("unknown table")
            << QStringLiteral("select x from queno_ven.nao_existe")
            << QStringLiteral("ORA-00942: a tabela ou visão não existe: QUENO_VEN.NAO_EXISTE");
        // OVER is a word of the SQL syntax and here the name of a column that does not exist. It
        // has to be read as a name after the point, and both parts appear in quotes in the
        // message.
        QTest::newRow("unknown column")
            << QStringLiteral("select pr.over from queno_ven.produto pr")
            << QStringLiteral("ORA-00904: \"PR\".\"OVER\": identificador inválido");
        QTest::newRow("ORDER BY position beyond the list")
            << QStringLiteral("select 1 a, 2 b from dual order by 3")
            << QStringLiteral(
                   "ORA-01785: o item ORDER BY deve ser o número de uma expressão da lista SELECT");
        QTest::newRow("UNION of different widths")
            << QStringLiteral("select 1 a from dual union select 1, 2 from dual")
            << QStringLiteral("ORA-01789");
    }
    // A case may be refused in two places. If the translation does it, its message is already
    // Oracle's; if SQLite does it, oracleError has to turn the native message into one. Both must
    // begin with the same text, so the test does not depend on where the check is made.
    void sqliteRefusals() {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        try {
            run(db_, sql);
            QFAIL("ran");
        } catch (const DialectError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what()); // refused by the translation
        } catch (const std::exception& e) {
            // run() puts the statement after a line break in the message of a failed prepare. Only
            // the first line is SQLite's own text.
            const QString native = QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
            QVERIFY2(oracleError(native).startsWith(error),
                     qPrintable(native + QLatin1String(" -> ") + oracleError(native)));
        }
        // Any other message stays as it is.
        QCOMPARE(oracleError(QStringLiteral("database is locked")), QStringLiteral("database is locked"));
    }

    // The rule for names that the fixture's tables and routines rely on: parts in upper case,
    // joined by two underscores.
    void names() {
        QCOMPARE(sqliteName({QStringLiteral("queno_fis"), QStringLiteral("Empresa")}),
                 QStringLiteral("QUENO_FIS__EMPRESA"));
        QCOMPARE(
            sqliteName({QStringLiteral("QUENO"), QStringLiteral("PKG_QUENO"), QStringLiteral("get_empresa")}),
            QStringLiteral("QUENO__PKG_QUENO__GET_EMPRESA"));
        // The same number as the schemas that the fixture's tables are spread over: QUENO and the
        // five with an ending, FIS, VEN, MAT, PCP and RH.
        QCOMPARE(knownSchemas().size(), 6);
        // DUAL disappears and leaves a SELECT without FROM. The bind goes to lower case, while the
        // alias goes to upper case and into quotes, which fixes the name of the result column.
        QCOMPARE(
            translateToSqlite(QStringLiteral("select queno.permissao_empresa(:X) p from dual")).statements,
            QStringList{QStringLiteral("SELECT QUENO__PERMISSAO_EMPRESA(:x) AS \"P\"")});
    }
};

// Runs the tests without a graphical interface. The moc file has to be included after the class,
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
