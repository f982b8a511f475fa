// The multiple price tables report on the demo database: which products and prices it lists under
// each filter, how the breaks and orders lay it out, where the layout puts things, and the PDF read back.

#include "../library/demo_fixture.h"
#include "../pdf_text.h"

#include <reports/RelatorioTabelaPreco.h>

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/page.h>
#include <corvanta/report/report.h>

#include <QFontMetricsF>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <map>

using namespace corvanta;
using reports::FiltrosTabelaPreco;

namespace {

// One printed product line: the texts of the detail's fields by component name.
using Linha = std::map<QString, QString>;

// The detail lines of every page, in printing order; the fields of a line share their top.
std::vector<Linha> linhasDetalhe(const report::Document& doc) {
    // Only these components count as part of a product line; headers, rules and footers on the
    // same page are passed over. A new detail field has to be added here to be seen by the tests.
    static const QStringList campos{QStringLiteral("ppDBTextCodigo"), QStringLiteral("ppDBTextProduto"),
                                    QStringLiteral("ppDBTextMarca"),  QStringLiteral("ppDBTextVolume"),
                                    QStringLiteral("ppDBTextPeso"),   QStringLiteral("ppDBTextUnidade"),
                                    QStringLiteral("ppDBTextPreco1"), QStringLiteral("ppDBTextPreco2"),
                                    QStringLiteral("ppDBTextPreco3"), QStringLiteral("ppDBTextPreco4"),
                                    QStringLiteral("ppDBTextPreco5"), QStringLiteral("ppDBTextPreco6"),
                                    QStringLiteral("ppDBTextPreco7")};
    std::vector<Linha> linhas;
    for (const report::Page& page : doc.pages()) {
        // Groups the fields of one page by their top edge. The key is the exact double, so two
        // fields join the same line only if their tops are identical. The map is made anew for
        // each page because the same tops come back on the next one, and its ascending keys give
        // the lines from top to bottom.
        std::map<double, Linha> porTopo;
        for (const report::Primitive& p : page.items)
            if (campos.contains(p.component))
                porTopo[p.rect.top()][p.component] = p.text;
        for (auto& [topo, linha] : porTopo)
            linhas.push_back(linha);
    }
    return linhas;
}

// Returns copies of the lines with this product code, in printing order: none if the product was
// not printed, two if it has two prices in a table. count() is asked first because at() throws
// when a line has no code field.
std::vector<Linha> doProduto(const std::vector<Linha>& linhas, const QString& codigo) {
    std::vector<Linha> achadas;
    for (const Linha& l : linhas)
        if (l.count(QStringLiteral("ppDBTextCodigo")) && l.at(QStringLiteral("ppDBTextCodigo")) == codigo)
            achadas.push_back(l);
    return achadas;
}

// Items with empty text are kept, so the size of the list is the number of times the component was
// printed, which the break tests rely on.
QStringList textosDe(const report::Document& doc, const QString& componente) {
    QStringList t;
    for (const report::Page& page : doc.pages())
        for (const report::Primitive* p : page.itemsOf(componente))
            t << p->text;
    return t;
}

// Builds the filters from the values the tests vary. Break 0 is by product line and 1 by family
// and group; order 0 is by code and 1 alphabetical; warehouse 0 means every warehouse.
FiltrosTabelaPreco filtros(double empresa, const QStringList& tabelas, int quebra = 0, int ordem = 0,
                           bool estoque = false, double almoxarifado = 0) {
    FiltrosTabelaPreco f;
    f.codigoEmpresa = empresa;
    // The position in the list decides the price column: entry 0 goes to column 1. Callers give at
    // most seven tables, one for each price column, and positions not given keep the default of
    // the filters.
    for (int i = 0; i < tabelas.size(); ++i)
        f.tabelas[size_t(i)] = tabelas[i];
    f.quebra = quebra;
    f.ordem = ordem;
    f.somenteComEstoque = estoque;
    f.codigoAlmoxarifado = almoxarifado;
    return f;
}

} // namespace

// Drives the report object directly, without the command around it. A test calls preparar with its
// filters, then either reads the rows through consulta() or lays them out with
// relatorio().generate() and inspects the primitives on the pages. Every test starts on its own
// database connection, attached under the name Data_Base, so the tests may change data freely.
class TestRelatorioTabelaPreco : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole class. The user name set here is the one that pdfReadBack later
    // looks for in the printed text.
    void initTestCase() {
        demo_.make();
        db::sqlite::setUserName(QStringLiteral("QUENO"));
    }
    // Qt Test calls this before every test function and before every data row, so prices or lots
    // changed through exec() do not reach the next test.
    void init() {
        path_ = demo_.fresh();
        conn_ = db::openSqlite(&db::Session::defaultSession(), path_);
        base_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        base_->attach(conn_.get());
    }
    // The Database was attached to the raw connection pointer, so it goes first; released the
    // other way round, it would hold a pointer to a connection already destroyed.
    void cleanup() {
        base_.reset();
        conn_.reset();
    }

    void pricesSideBySide();
    void onlyTableOneLeavesTheOtherColumnsEmpty();
    void productsOutsideTheTablesOrBlockedAreLeftOut();
    void breaks_data();
    void breaks();
    void streamedRunEqualsBuffered_data();
    void streamedRunEqualsBuffered();
    void orders_data();
    void orders();
    void rowsOfTheMediumDemoEqualAPlainStatement_data();
    void rowsOfTheMediumDemoEqualAPlainStatement();
    void stockFilter_data();
    void stockFilter();
    void lotsOfEveryWarehouseWithWarehouseZero();
    void quotesInATableNumberAreData();
    void layoutPositions_data();
    void layoutPositions();
    void longPricesShowWhole();
    void logoLoadsOncePerReport();
    void pdfReadBack();

private:
    // Goes straight to the SQLite handle, past the translation of statements. Tables therefore
    // carry their SQLite names, such as QUENO_VEN__ITEM_PRECO, and not the dotted schema form.
    // QVERIFY2 here marks the test as failed but returns from this helper alone.
    void exec(const QString& sql) {
        char* erro = nullptr;
        QVERIFY2(sqlite3_exec(db::sqlite::nativeHandle(conn_.get()), sql.toUtf8().constData(), nullptr,
                              nullptr, &erro) == SQLITE_OK,
                 erro);
    }

    DemoFixture demo_;
    // The medium demo (thousands of products in every table), made on first use.
    std::unique_ptr<QTemporaryDir> medio_;
    QString path_;
    // Declared before base_, because members are destroyed in reverse order and the connection
    // must outlive the Database attached to it.
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Database> base_;
};

void TestRelatorioTabelaPreco::pricesSideBySide() {
    reports::RelatorioTabelaPreco r;
    // preparar comes before generate in every test: it takes the filters and leaves the query
    // ready to be read or printed.
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    const report::Document doc = r.relatorio().generate();
    const auto linhas = linhasDetalhe(doc);
    // In tables 1 and 3 but not 2: one line, column 2 empty, while the header still shows table 2.
    const auto p2 = doProduto(linhas, QStringLiteral("1002"));
    // Prices of one product in different tables share a line, so being in tables 1 and 3 must not
    // give two lines.
    QCOMPARE(p2.size(), size_t(1));
    QVERIFY(!p2[0].at(QStringLiteral("ppDBTextPreco1")).isEmpty());
    // at() throws if the field was not printed, so this also shows that a missing price still
    // leaves an item on the line, with empty text.
    QCOMPARE(p2[0].at(QStringLiteral("ppDBTextPreco2")), QString());
    QVERIFY(!p2[0].at(QStringLiteral("ppDBTextPreco3")).isEmpty());
    QCOMPARE(doc.page(0).itemsOf(QStringLiteral("ppDBTextNumeroTabela2")).value(0)->text,
             QStringLiteral("2"));
    // Prices carry four decimals with the plant's separators.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{4}$"))
                 .match(p2[0].at(QStringLiteral("ppDBTextPreco1")))
                 .hasMatch(),
             qPrintable(p2[0].at(QStringLiteral("ppDBTextPreco1"))));
    // Two different prices in one table: two lines.
    QCOMPARE(doProduto(linhas, QStringLiteral("1005")).size(), size_t(2));
    // Without a brand the brand column is empty.
    QCOMPARE(doProduto(linhas, QStringLiteral("1007")).at(0).at(QStringLiteral("ppDBTextMarca")), QString());
}

void TestRelatorioTabelaPreco::onlyTableOneLeavesTheOtherColumnsEmpty() {
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1")}));
    const report::Document doc = r.relatorio().generate();
    QVERIFY(doc.pageCount() > 0);
    QCOMPARE(doc.page(0).itemsOf(QStringLiteral("ppDBTextNumeroTabela1")).value(0)->text,
             QStringLiteral("1"));
    // A column without a table may be printed with empty text or not printed at all; both pass,
    // since the loops check just the items that exist.
    for (int t = 2; t <= 7; ++t) {
        for (const QString& numero : textosDe(doc, QStringLiteral("ppDBTextNumeroTabela%1").arg(t)))
            QCOMPARE(numero, QString());
        for (const QString& preco : textosDe(doc, QStringLiteral("ppDBTextPreco%1").arg(t)))
            QCOMPARE(preco, QString());
    }
    // Product 6 is only in table 2.
    QVERIFY(doProduto(linhasDetalhe(doc), QStringLiteral("1006")).empty());
}

void TestRelatorioTabelaPreco::productsOutsideTheTablesOrBlockedAreLeftOut() {
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 0, 0, false));
    const auto linhas = linhasDetalhe(r.relatorio().generate());
    // The control for the two checks below: a product that must be listed shows that the others
    // are missing because of the filter and not because the report came out empty.
    QVERIFY(!doProduto(linhas, QStringLiteral("1001")).empty());
    // In no table, although it has stock; blocked although in all three.
    QVERIFY(doProduto(linhas, QStringLiteral("1003")).empty());
    QVERIFY(doProduto(linhas, QStringLiteral("1004")).empty());
}

// cabecalho is the header counted against the rows, ausente the header of the other break, which
// must not appear, and campoQuebra the key column whose changes are counted.
void TestRelatorioTabelaPreco::breaks_data() {
    QTest::addColumn<int>("quebra");
    QTest::addColumn<QString>("cabecalho");
    QTest::addColumn<QString>("ausente");
    QTest::addColumn<QString>("campoQuebra");
    QTest::newRow("product line") << 0 << "ppDBTextLinha"
                                  << "ppDBTextFamilia"
                                  << "CODIGO_LINHA";
    // The group is the inner of the two breaks, so its headers are the ones counted. Families span
    // several groups and are checked separately in the test.
    QTest::newRow("family and group") << 1 << "ppDBTextGrupo"
                                      << "ppDBTextLinha"
                                      << "CODIGO_GRUPO";
}

void TestRelatorioTabelaPreco::breaks() {
    QFETCH(int, quebra);
    QFETCH(QString, cabecalho);
    QFETCH(QString, ausente);
    QFETCH(QString, campoQuebra);
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, quebra));
    // The distinct break values of the rows, in order, as the headers must show them.
    db::Query& q = r.consulta();
    // Counts the changes of the break value from row to row: 000001, 000001, 000002 gives 2. The
    // first row counts because its value differs from the empty anterior, which is why an empty
    // break value is rejected inside the loop.
    int grupos = 0;
    QString anterior;
    for (q.first(); !q.eof(); q.next()) {
        const QString v = q.fieldByName(campoQuebra).asString();
        QVERIFY(!v.isEmpty());
        if (v != anterior)
            ++grupos;
        anterior = v;
    }
    // The loop above has read the query to its end; generate starts again from the first row, so
    // the pages cover the same rows that were counted.
    const report::Document doc = r.relatorio().generate();
    const QStringList cabecalhos = textosDe(doc, cabecalho);
    // One header for each change of value. A header printed again where a group continues on
    // another page would raise the count and fail here.
    QCOMPARE(cabecalhos.size(), grupos);
    // The same count without duplicates: no value may return after another one has come between,
    // which would mean that the rows are not ordered by the break.
    QCOMPARE(QSet<QString>(cabecalhos.begin(), cabecalhos.end()).size(), grupos);
    QVERIFY(textosDe(doc, ausente).isEmpty());
    if (quebra == 1) {
        // The groups of one family together: a family once seen does not come back after another.
        const QStringList familias = textosDe(doc, QStringLiteral("ppDBTextFamilia"));
        QStringList vistas;
        for (const QString& f : familias) {
            // Neighbouring headers of the same family are one family. The sequence A, A, B leaves
            // A and B in vistas, while A, B, A fails at the third header because A is already
            // there.
            if (!vistas.isEmpty() && vistas.last() == f)
                continue;
            QVERIFY2(!vistas.contains(f), qPrintable(f));
            vistas << f;
        }
        // A rule closes every family.
        QCOMPARE(textosDe(doc, QStringLiteral("ppLineFimFamilia")).size(), vistas.size());
    } else {
        QCOMPARE(textosDe(doc, QStringLiteral("ppLineFimLinha")).size(), grupos);
    }
}

void TestRelatorioTabelaPreco::streamedRunEqualsBuffered_data() {
    QTest::addColumn<int>("quebra");
    QTest::newRow("product line") << 0;
    QTest::newRow("family and group") << 1;
}

// The report reads its rows as it lays them out and keeps none behind; its pages are those of the same
// rows all fetched first, page by page and primitive by primitive.
void TestRelatorioTabelaPreco::streamedRunEqualsBuffered() {
    QFETCH(int, quebra);
    // Five tables give enough rows to fill more than one page, which the checks below require.
    // Table 4 is accepted here although the command refuses it: the filters go straight to the
    // report.
    const FiltrosTabelaPreco f = filtros(1,
                                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                          QStringLiteral("4"), QStringLiteral("5")},
                                         quebra);
    reports::RelatorioTabelaPreco r;
    r.preparar(f);
    db::Query& q = r.consulta();
    // Reading forward only must be what the report sets up by itself; the test has not asked for
    // it.
    QVERIFY(q.isUnidirectional());
    const report::Document streamed = r.relatorio().generate();
    // Shows that the run really went through many rows, so the missing first row checked next was
    // let go after use and not simply absent.
    QVERIFY(q.recNo() > 50);
    QVERIFY2(q.valueAt(0, 0).isNull(), "the first row is still held after the run");
    // A second run reads the statement again and gives the same pages.
    QCOMPARE(r.relatorio().generate().pageCount(), streamed.pageCount());

    // The reading mode is changed before the filters are prepared again, so that the second half
    // of the test works on a query that keeps its rows.
    q.setUnidirectional(false);
    r.preparar(f);
    const int linhas = q.recordCount();
    q.first();
    // The counterpart of the null seen after the streamed run: the same cell has a value while the
    // rows are kept, so that null meant a released row and not an empty column.
    QVERIFY(!q.valueAt(0, 0).isNull());
    const report::Document buffered = r.relatorio().generate();
    // The layout over the kept rows must end with exactly the rows that recordCount found, with
    // none fetched twice.
    QCOMPARE(q.fetchedCount(), linhas);

    // With a single page the comparison would say nothing about page breaks.
    QVERIFY(streamed.pageCount() > 1);
    QCOMPARE(streamed.pageCount(), buffered.pageCount());
    for (int i = 0; i < streamed.pageCount(); ++i) {
        const report::Page& a = streamed.page(i);
        const report::Page& b = buffered.page(i);
        // Equal sizes are required before the loop, because it uses one index for both lists.
        QCOMPARE(a.items.size(), b.items.size());
        for (size_t k = 0; k < a.items.size(); ++k) {
            const report::Primitive& x = a.items[k];
            const report::Primitive& y = b.items[k];
            const QString onde = QStringLiteral("page %1, %2").arg(i + 1).arg(x.component);
            QCOMPARE(x.component, y.component);
            QVERIFY2(x.kind == y.kind && x.rect == y.rect && x.font == y.font, qPrintable(onde));
            // The print time may turn a minute between the runs.
            if (x.component != QLatin1String("ppSystemVariableEmissao"))
                QCOMPARE(x.text, y.text);
        }
    }
}

void TestRelatorioTabelaPreco::orders_data() {
    QTest::addColumn<int>("ordem");
    QTest::newRow("code") << 0;
    QTest::newRow("alphabetical") << 1;
}

void TestRelatorioTabelaPreco::orders() {
    QFETCH(int, ordem);
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2")}, 0, ordem));
    db::Query& q = r.consulta();
    QString linhaAnterior;
    QString chaveAnterior;
    int linhas = 0;
    // The line code is the outer key and the product key the inner one, so the product key may
    // fall back when the line changes but not within a line.
    for (q.first(); !q.eof(); q.next(), ++linhas) {
        const QString linha = q.fieldByName(QStringLiteral("CODIGO_LINHA")).asString();
        const QString chave = q.fieldByName(QStringLiteral("ORDEM_PRODUTO")).asString();
        // The code is padded to eight digits so that text order equals number order: 999 and 1001
        // become 00000999 and 00001001, while unpadded the text 999 would sort after 1001.
        const QString esperada =
            ordem == 0 ? QStringLiteral("%1").arg(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asInteger(),
                                                  8, 10, QLatin1Char('0'))
                       : q.fieldByName(QStringLiteral("DESCRICAO_PRODUTO")).asString();
        QCOMPARE(chave, esperada);
        QVERIFY(linha >= linhaAnterior);
        if (linha == linhaAnterior)
            QVERIFY2(chave >= chaveAnterior, qPrintable(chaveAnterior + QStringLiteral(" > ") + chave));
        linhaAnterior = linha;
        chaveAnterior = chave;
    }
    // With few rows or none, the order checks in the loop would pass without having compared much.
    QVERIFY(linhas > 10);
}

void TestRelatorioTabelaPreco::rowsOfTheMediumDemoEqualAPlainStatement_data() {
    QTest::addColumn<int>("quebra");
    QTest::addColumn<int>("ordem");
    QTest::addColumn<bool>("estoque");
    // Two breaks, two orders and the stock filter off and on give eight rows, with names such as
    // "break 1, order 0, in stock".
    for (int quebra : {0, 1})
        for (int ordem : {0, 1})
            for (bool estoque : {false, true})
                QTest::addRow("break %d, order %d%s", quebra, ordem, estoque ? ", in stock" : "")
                    << quebra << ordem << estoque;
}

// The report's statement, as translated and run here, against the same rows asked in plain SQLite by
// hand, on the medium demo (seven tables of company 1, its stock kept in lots): the same rows with the
// same values, in an order that keeps the break and product keys ascending, empty keys last.
void TestRelatorioTabelaPreco::rowsOfTheMediumDemoEqualAPlainStatement() {
    QFETCH(int, quebra);
    QFETCH(int, ordem);
    QFETCH(bool, estoque);
    // Building this database is slow, so it is kept in a member and reused by the eight data rows.
    // It needs no fresh copy for each row because the test does nothing but read it.
    if (!medio_) {
        medio_ = std::make_unique<QTemporaryDir>();
        host::demo::DemoOptions o;
        o.rolePassword = QString::fromLatin1(DemoFixture::kRolePassword);
        o.size = host::demo::Size::Medium;
        host::demo::createDemoDatabase(medio_->filePath(QStringLiteral("medio.db")), o);
    }
    // init() has already attached base_ to the small demo. It is released before conn_ is
    // assigned, since that assignment destroys the connection it points to.
    base_.reset();
    conn_ = db::openSqlite(&db::Session::defaultSession(), medio_->filePath(QStringLiteral("medio.db")));
    base_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    base_->attach(conn_.get());

    // Positions matter here: the hand-written SELECT below returns its columns in this same order,
    // and the comparisons go by index. Indices 0 to 5 are the break columns, 6 the product key, 7
    // the product code, 13 and 14 the stock, and 15 to 28 the number and price of each table. A
    // column added in one place must be added in the other, and the two constants adjusted.
    static const QStringList colunas{QStringLiteral("CODIGO_LINHA"),
                                     QStringLiteral("DESCRICAO_LINHA"),
                                     QStringLiteral("CODIGO_FAMILIA"),
                                     QStringLiteral("FAMILIA"),
                                     QStringLiteral("CODIGO_GRUPO"),
                                     QStringLiteral("GRUPO"),
                                     QStringLiteral("ORDEM_PRODUTO"),
                                     QStringLiteral("CODIGO_PRODUTO"),
                                     QStringLiteral("DESCRICAO_PRODUTO"),
                                     QStringLiteral("DESCRICAO_MARCA"),
                                     QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                                     QStringLiteral("FORMA_ESTOQUE_COMERCIAL"),
                                     QStringLiteral("P_EMPRESA"),
                                     QStringLiteral("ESTOQUE_PESO"),
                                     QStringLiteral("ESTOQUE_VOLUME"),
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
                                     QStringLiteral("PRECO_TABELA_07")};
    constexpr int kChaves = 7;   // the first columns: the order of the report
    constexpr int kNumeros = 13; // from ESTOQUE_PESO on: numbers
    // Position and table number differ in the last entry: table 8 sits in position 7, so a mix-up
    // of the two would show in the comparison.
    const QStringList tabelas{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("8")};

    // By hand: the active products joined to each table's prices (a product priced twice in a table
    // is listed twice), each table's number shown where any listed product has a price in it.
    QString sql = QStringLiteral("WITH L AS MATERIALIZED (SELECT DISTINCT PR.*, ");
    QString juncoes;
    // For each position this adds a price column P1 to P7 and the joins behind it; for the last
    // one, T7 is table 8 and its price is P7. The joins are LEFT so that a product missing from
    // one table stays, with a null price. Several prices in several tables multiply: two in one
    // and three in another give six rows. The DISTINCT above merges rows that are equal in every
    // column.
    for (int i = 0; i < tabelas.size(); ++i) {
        sql += QStringLiteral("S%1.PRECO P%1, ").arg(i + 1);
        juncoes += QStringLiteral(" LEFT JOIN QUENO_VEN__TABELA_PRECO T%2 ON T%2.CODIGO_EMPRESA = 1 AND "
                                  "T%2.NUMERO_TABELA = %1 LEFT JOIN QUENO_VEN__ITEM_PRECO S%2 ON "
                                  "S%2.SEQUENCIAL_TABELA_PRECO = T%2.SEQUENCIAL_TABELA_PRECO AND "
                                  "S%2.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO")
                       .arg(tabelas[i])
                       .arg(i + 1);
    }
    // For a product without countable lots the SUM is null and the COUNT is 0, so the stock
    // condition at the end drops it. R keeps the products with a price in at least one of the
    // seven positions. The numbered parameters are used repeatedly: ?1 is the break, ?2 the order
    // and ?3 the stock filter. Columns of the break not chosen come out null, and the padded codes
    // serve as text keys.
    sql +=
        QStringLiteral("(SELECT SUM(PESO) FROM QUENO_PCP__LOTE_ENTRADA LE WHERE LE.SEQUENCIAL_PRODUTO = "
                       "PR.SEQUENCIAL_PRODUTO "
                       "AND LE.CANCELADO = 0 AND LE.EXPEDIDO = 0) PESO, "
                       "(SELECT COUNT(*) FROM QUENO_PCP__LOTE_ENTRADA LE WHERE LE.SEQUENCIAL_PRODUTO = "
                       "PR.SEQUENCIAL_PRODUTO "
                       "AND LE.CANCELADO = 0 AND LE.EXPEDIDO = 0) VOLUME "
                       "FROM QUENO_VEN__PRODUTO PR") +
        juncoes +
        QStringLiteral(
            " WHERE PR.ATIVO = 'D'), "
            "R AS MATERIALIZED (SELECT * FROM L WHERE COALESCE(P1, P2, P3, P4, P5, P6, P7) IS NOT NULL) "
            "SELECT CASE WHEN ?1 = 0 THEN printf('%06d', R.CODIGO_LINHA) END, "
            "CASE WHEN ?1 = 0 THEN R.CODIGO_LINHA || ' - ' || LP.DESCRICAO END, "
            "CASE WHEN ?1 = 1 THEN printf('%08d', G.CODIGO_FAMILIA) END, "
            "CASE WHEN ?1 = 1 THEN G.CODIGO_FAMILIA || ' - ' || F.NOME END, "
            "CASE WHEN ?1 = 1 THEN printf('%08d', R.CODIGO_GRUPO) END, "
            "CASE WHEN ?1 = 1 THEN R.CODIGO_GRUPO || ' - ' || G.NOME END, "
            "CASE WHEN ?2 = 0 THEN printf('%08d', R.CODIGO_PRODUTO) ELSE R.DESCRICAO END, "
            "R.CODIGO_PRODUTO, R.DESCRICAO, M.DESCRICAO, R.CODIGO_UNIDADE_MEDIDA, P.FORMA_ESTOQUE_COMERCIAL, "
            "'1 - ' || E.RAZAO_SOCIAL, R.PESO, R.VOLUME");
    // The table number is looked up in R, which has not been through the stock filter. It is
    // therefore shown even when the products priced in that table are all out of stock, and is
    // null when no product has a price there.
    for (int i = 0; i < tabelas.size(); ++i)
        sql += QStringLiteral(", (SELECT %1 FROM R WHERE P%2 IS NOT NULL LIMIT 1), R.P%2")
                   .arg(tabelas[i])
                   .arg(i + 1);
    // Brand, line, group and family are LEFT joins, so a product without one of them is still
    // listed with nulls. With ?3 at 0 the stock condition is true for every row.
    sql += QStringLiteral(
        " FROM R JOIN QUENO_VEN__PARAMETROS P ON P.CODIGO_EMPRESA = 1 JOIN QUENO_FIS__EMPRESA E "
        "ON E.CODIGO_EMPRESA = 1 LEFT JOIN QUENO_MAT__MARCA M ON M.CODIGO_MARCA = R.CODIGO_MARCA "
        "LEFT JOIN QUENO_VEN__LINHA_PRODUTO LP ON LP.CODIGO_LINHA = R.CODIGO_LINHA "
        "LEFT JOIN QUENO_VEN__GRUPO_PRODUTO G ON G.CODIGO_GRUPO = R.CODIGO_GRUPO "
        "LEFT JOIN QUENO_VEN__FAMILIA_PRODUTO F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA "
        "WHERE ?3 = 0 OR (R.PESO > 0 AND R.VOLUME > 0)");
    using Linha = QVariantList;
    // Linha here is the local row type, one value per column by position with an invalid QVariant
    // for null, and not the map used for printed lines.
    std::vector<Linha> esperadas;
    {
        // The statement goes to SQLite itself, past the translation, so that both sides do not
        // share the code being tested.
        sqlite3* h = db::sqlite::nativeHandle(conn_.get());
        sqlite3_stmt* st = nullptr;
        QVERIFY2(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK,
                 sqlite3_errmsg(h));
        sqlite3_bind_int(st, 1, quebra);
        sqlite3_bind_int(st, 2, ordem);
        sqlite3_bind_int(st, 3, estoque ? 1 : 0);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Linha l;
            for (int c = 0; c < colunas.size(); ++c) {
                // Null is tested before the value is read, because SQLite hands out a null number
                // as 0.0 and the difference between no price and a price of zero would be lost.
                if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    l << QVariant();
                else if (c >= kNumeros || c == 7)
                    l << sqlite3_column_double(st, c);
                else
                    l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            esperadas.push_back(l);
        }
        // The statement is closed before the report opens its own query on the same connection.
        sqlite3_finalize(st);
    }

    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, tabelas, quebra, ordem, estoque));
    db::Query& q = r.consulta();
    std::vector<Linha> obtidas;
    // The loop starts without first(): preparar leaves the query on its first row.
    for (; !q.eof(); q.next()) {
        Linha l;
        for (int c = 0; c < colunas.size(); ++c) {
            const db::Field& f = q.fieldByName(colunas[c]);
            // Same conversion as on the other side, so that the values of a column have the same
            // type in both lists.
            if (f.isNull())
                l << QVariant();
            else if (c >= kNumeros || c == 7)
                l << f.asFloat();
            else
                l << f.asString();
        }
        obtidas.push_back(l);
    }
    // Two empty results would be equal, so a minimum is required: over 5000 rows without the stock
    // filter and over 500 with it.
    QVERIFY(esperadas.size() > (estoque ? 500u : 5000u));
    QCOMPARE(obtidas.size(), esperadas.size());

    // Keys ascending, empty last (texts in UTF-8 byte order, which is that of their code points).
    const auto chaveMenor = [&](const Linha& a, const Linha& b) {
        for (int c = 0; c < kChaves; ++c) {
            if (a[c].isNull() != b[c].isNull())
                return b[c].isNull();
            const int d = a[c].isNull() ? 0 : a[c].toString().toUtf8().compare(b[c].toString().toUtf8());
            if (d != 0)
                return d < 0;
        }
        return false;
    };
    // Checked before the sorting below, which would hide a wrong order. Each row may equal the one
    // before it but must not be smaller.
    for (size_t i = 1; i < obtidas.size(); ++i)
        QVERIFY2(!chaveMenor(obtidas[i], obtidas[i - 1]),
                 qPrintable(QStringLiteral("row %1 out of order").arg(i + 1)));
    // Rows with equal keys may come in any order: both sides by the other columns within them.
    const auto resto = [&](const Linha& a, const Linha& b) {
        for (int c = kChaves; c < colunas.size(); ++c) {
            if (a[c].isNull() != b[c].isNull())
                return a[c].isNull();
            if (a[c].isNull())
                continue;
            // The product code at index 7 is a number although it stands before the numeric block;
            // compared as text, 999 would come after 1001.
            const bool numero = c >= kNumeros || c == 7;
            if (numero ? a[c].toDouble() != b[c].toDouble() : a[c].toString() != b[c].toString())
                return numero ? a[c].toDouble() < b[c].toDouble() : a[c].toString() < b[c].toString();
        }
        return false;
    };
    const auto ordenar = [&](std::vector<Linha>& v) {
        // The other columns decide only when neither row is smaller by its keys, so this sort
        // keeps the order just checked.
        std::stable_sort(v.begin(), v.end(), [&](const Linha& a, const Linha& b) {
            return chaveMenor(a, b) || (!chaveMenor(b, a) && resto(a, b));
        });
    };
    ordenar(obtidas);
    ordenar(esperadas);
    for (size_t i = 0; i < obtidas.size(); ++i)
        for (int c = 0; c < colunas.size(); ++c) {
            // After the same sort on both sides, row i of one list must be the counterpart of row
            // i of the other.
            const QVariant& a = obtidas[i][c];
            const QVariant& b = esperadas[i][c];
            const QString onde =
                QStringLiteral("row %1, %2: %3 against %4")
                    .arg(i + 1)
                    .arg(colunas[c], a.toString(), b.isNull() ? QStringLiteral("null") : b.toString());
            QVERIFY2(a.isNull() == b.isNull(), qPrintable(onde));
            if (a.isNull())
                continue;
            // The tolerance grows with the value: for 123456.7 it is about 0.00012, and for values
            // below 1 it stays at 1e-9.
            if (c >= kNumeros || c == 7)
                // Weights are summed in decimal by the translation and in binary here.
                QVERIFY2(qAbs(a.toDouble() - b.toDouble()) <= 1e-9 * qMax(1.0, qAbs(b.toDouble())),
                         qPrintable(onde));
            else
                QVERIFY2(a.toString() == b.toString(), qPrintable(onde));
        }
}

void TestRelatorioTabelaPreco::stockFilter_data() {
    QTest::addColumn<double>("empresa");
    // Whether the stock filter must leave the list empty for this company.
    QTest::addColumn<bool>("vazio");
    // Company 4 keeps stock in none of the known ways: both values are 0, so nothing is listed.
    QTest::newRow("other stock form") << 4.0 << true;
    QTest::newRow("lots (F)") << 1.0 << false;
    QTest::newRow("lots (C)") << 3.0 << false;
    QTest::newRow("balance function (S)") << 2.0 << false;
}

void TestRelatorioTabelaPreco::stockFilter() {
    QFETCH(double, empresa);
    QFETCH(bool, vazio);
    reports::RelatorioTabelaPreco todos;
    // The same company and tables without the stock filter, as the count to measure the filtered
    // list against.
    todos.preparar(filtros(empresa, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    int total = 0;
    for (db::Query& q = todos.consulta(); !q.eof(); q.next())
        ++total;
    QVERIFY(total > 0);
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(empresa, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 0, 0, true));
    int listados = 0;
    // A product needs both a weight and a number of volumes above zero; one of the two is not
    // enough to be listed.
    for (db::Query& q = r.consulta(); !q.eof(); q.next(), ++listados) {
        QVERIFY(q.fieldByName(QStringLiteral("ESTOQUE_PESO")).asFloat() > 0);
        QVERIFY(q.fieldByName(QStringLiteral("ESTOQUE_VOLUME")).asFloat() > 0);
    }
    QCOMPARE(listados == 0, vazio);
    // Fewer, not just as many: in every company here at least one priced product must be dropped
    // by the filter.
    QVERIFY(listados < total);
}

// Lots that are shipped or cancelled do not count; warehouse 0 counts every warehouse's lots.
void TestRelatorioTabelaPreco::lotsOfEveryWarehouseWithWarehouseZero() {
    // Clears the lots of product keys 1 and 2, which have the codes 1001 and 1002, so that the
    // expected sums come from the rows inserted below and nothing else.
    exec(QStringLiteral("DELETE FROM QUENO_PCP__LOTE_ENTRADA WHERE SEQUENCIAL_PRODUTO IN (1, 2)"));
    // Product 1 has 10.5 in warehouse 1 and 4.25 in warehouse 2, while its lot of 99 is cancelled:
    // 14.75 in two lots over every warehouse. Product 2 has one shipped lot and one cancelled lot,
    // so nothing of it counts.
    exec(QStringLiteral(
        "INSERT INTO QUENO_PCP__LOTE_ENTRADA (CODIGO_EMPRESA, NUMERO_LOTE, SEQUENCIAL_PRODUTO, "
        "CODIGO_ALMOXARIFADO, DATA_PRODUCAO, PESO, CANCELADO, EXPEDIDO) VALUES "
        "(1, 990001, 1, 1, '2026-12-01', 10.5, 0, 0), (1, 990002, 1, 2, '2026-12-01', 4.25, 0, 0), "
        "(1, 990003, 1, 2, '2026-12-01', 99, 1, 0), (1, 990004, 2, 1, '2026-12-01', 50, 0, 1), "
        "(1, 990005, 2, 2, '2026-12-01', 60, 1, 0)"));
    struct Caso {
        double almoxarifado;
        double peso;
        int volumes;
    };
    for (const Caso& c : {Caso{0, 14.75, 2}, Caso{1, 10.5, 1}, Caso{2, 4.25, 1}}) {
        reports::RelatorioTabelaPreco r;
        r.preparar(filtros(1, {QStringLiteral("1")}, 0, 0, true, c.almoxarifado));
        // Without this flag a list that lacked product 1001 would pass, as the sums are compared
        // only when it turns up.
        bool viu1 = false;
        for (db::Query& q = r.consulta(); !q.eof(); q.next()) {
            const qint64 produto = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asInteger();
            QVERIFY2(produto != 1002, "a product whose lots are all shipped or cancelled was listed");
            if (produto == 1001) {
                viu1 = true;
                // These weights and their sum are exact in binary, so no tolerance of the test's
                // own is needed.
                QCOMPARE(q.fieldByName(QStringLiteral("ESTOQUE_PESO")).asFloat(), c.peso);
                QCOMPARE(q.fieldByName(QStringLiteral("ESTOQUE_VOLUME")).asInteger(), qint64(c.volumes));
            }
        }
        QVERIFY2(viu1, qPrintable(QStringLiteral("warehouse %1").arg(c.almoxarifado)));
    }
}

// Bound as text: the database reads it as a number and refuses it, as Oracle does; it never becomes SQL.
void TestRelatorioTabelaPreco::quotesInATableNumberAreData() {
    reports::RelatorioTabelaPreco r;
    try {
        // The refusal must already come from preparar, before any row is read or page laid out; if
        // it returns normally, the QFAIL below ends the test.
        r.preparar(filtros(1, {QStringLiteral("1' OR '1'='1")}));
        QFAIL("a table number that is not a number was accepted");
    } catch (const db::DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ORA-01722")), qPrintable(e.message()));
    }
    // The check by form alone must also say no to the same text, without asking the database.
    QVERIFY(!reports::pareceNumeroTabela(QStringLiteral("1' OR '1'='1")));
}

void TestRelatorioTabelaPreco::layoutPositions_data() {
    QTest::addColumn<QString>("componente");
    QTest::addColumn<bool>("direita");
    // The expected edge in millimetres: the right one if direita is set, otherwise the left. An
    // empty texto means that the position is checked and the text is not.
    QTest::addColumn<double>("borda");
    QTest::addColumn<QString>("texto");
    // Page coordinates: the 6.35 mm left margin plus the layout's position. Right-aligned numbers are
    // placed by their right edge.
    QTest::newRow("title") << "ppLabelTitulo" << false << 6.35 + 190.236
                           << "Relatório Múltiplas Tabelas Preço";
    QTest::newRow("company label") << "ppLabelEmpresa" << false << 6.35 + 4.498 << "Empresa:";
    QTest::newRow("badge") << "ppLabelSelo" << false << 6.35 + 268.031 << "VEN119";
    QTest::newRow("stock box") << "ppLabelEstoque" << false << 6.35 + 116.946 << "Estoque";
    // Three tables are asked for in the test, yet the number of table 7 must still have its place
    // on the page, with or without text.
    QTest::newRow("table 7 number") << "ppDBTextNumeroTabela7" << false << 6.35 + 270.140 << "";
    // Left edge plus width gives the right edge: 6.35 + 201.347 + 12.171 = 219.868 mm.
    QTest::newRow("price 3") << "ppDBTextPreco3" << true << 6.35 + 201.347 + 12.171 << "";
    QTest::newRow("stock weight") << "ppDBTextPeso" << true << 6.35 + 134.673 + 14.817 << "";
    QTest::newRow("footer") << "ppLabelSistema" << false << 6.35 + 0.265 << "CORVANTA Software";
    QTest::newRow("page") << "ppLabelPagina" << false << 6.35 + 268.314 << "Pagina";
}

void TestRelatorioTabelaPreco::layoutPositions() {
    QFETCH(QString, componente);
    QFETCH(bool, direita);
    QFETCH(double, borda);
    QFETCH(QString, texto);
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    const report::Document doc = r.relatorio().generate();
    // Wider than high: the page lies on its side, and the positions near its right edge would not
    // fit otherwise.
    QVERIFY(doc.page(0).size.width() > doc.page(0).size.height());
    const QList<const report::Primitive*> itens = doc.page(0).itemsOf(componente);
    QVERIFY(!itens.isEmpty());
    const double x = direita ? itens.first()->rect.right() : itens.first()->rect.left();
    // Positions may differ by less than a hundredth of a millimetre, which leaves room for
    // rounding in the unit conversions.
    QVERIFY2(qAbs(x - borda) < 0.01, qPrintable(QString::number(x)));
    if (!texto.isEmpty())
        QCOMPARE(itens.first()->text, texto);
}

// A box price over a thousand (four digits before the comma) shows whole in its column.
void TestRelatorioTabelaPreco::longPricesShowWhole() {
    // Changes the price of product key 1 in every table that lists it, so the new value must
    // appear in column 2 as 9.876,5400.
    exec(QStringLiteral("UPDATE QUENO_VEN__ITEM_PRECO SET PRECO = 9876.54 WHERE SEQUENCIAL_PRODUTO = 1"));
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    const report::Document doc = r.relatorio().generate();
    for (const report::Page& page : doc.pages())
        for (const report::Primitive* p : page.itemsOf(QStringLiteral("ppDBTextPreco2")))
            if (p->text == QStringLiteral("9.876,5400")) {
                // Measures the text independently of the layout. The advance is in pixels of the
                // font's device, so dividing by its resolution and multiplying by 25.4 gives
                // millimetres: 40 pixels at 96 dpi are about 10.6 mm. That must fit the width of
                // the field.
                const QFontMetricsF m(QFont(p->font.name, 8));
                const double larguraMm = m.horizontalAdvance(p->text) / m.fontDpi() * 25.4;
                QVERIFY2(larguraMm <= p->rect.width(), qPrintable(QString::number(larguraMm)));
                // One printed occurrence is enough. Reaching the end of the loops means that the
                // price was not found, and the test fails there.
                return;
            }
    QFAIL("the long price was not printed");
}

void TestRelatorioTabelaPreco::logoLoadsOncePerReport() {
    reports::RelatorioTabelaPreco r;
    int chamadas = 0;
    // The hook asks for the logo in each run of the report, so the counter shows whether the
    // second request reached the source again.
    r.relatorio().beforePrint = [&] {
        r.carregarLogotipo([&] {
            ++chamadas;
            auto img = std::make_unique<QImage>(40, 20, QImage::Format_RGB32);
            img->fill(Qt::red);
            return img;
        });
    };
    r.preparar(filtros(1, {QStringLiteral("1")}));
    const report::Document primeiro = r.relatorio().generate();
    // New filters on the same report object must not throw away the logo already loaded.
    r.preparar(filtros(1, {QStringLiteral("2")}));
    const report::Document segundo = r.relatorio().generate();
    QCOMPARE(chamadas, 1);
    // The counter alone would also be satisfied if the second report had no logo; the image has to
    // be on its page too.
    QCOMPARE(segundo.page(0).itemsOf(QStringLiteral("ppImage1")).size(), qsizetype(1));

    // A source that fails leaves the image empty and the report printing.
    reports::RelatorioTabelaPreco falho;
    falho.relatorio().beforePrint = [&] {
        // The exception must stop inside carregarLogotipo or the report; if it came out of
        // generate, the test would fail before the checks below.
        falho.carregarLogotipo([]() -> std::unique_ptr<QImage> { throw std::runtime_error("sem logo"); });
    };
    falho.preparar(filtros(1, {QStringLiteral("1")}));
    const report::Document semLogo = falho.relatorio().generate();
    QVERIFY(semLogo.pageCount() > 0);
    QVERIFY(semLogo.page(0).itemsOf(QStringLiteral("ppImage1")).isEmpty());
}

void TestRelatorioTabelaPreco::pdfReadBack() {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("precos.pdf"));
    reports::RelatorioTabelaPreco r;
    r.preparar(filtros(1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 1, 1));
    // Device and file name are set before print(), which uses them to write the PDF instead of
    // handing back a document as generate does.
    r.relatorio().setDeviceType(QStringLiteral("PDFFile"));
    r.relatorio().setTextFileName(arquivo);
    r.relatorio().print();
    const QString texto = pdfText(arquivo);
    // The break is by family and group, so both of these headers are expected, and the line header
    // is checked as absent afterwards.
    for (const char* esperado :
         {"Relatório Múltiplas Tabelas Preço", "VEN119",
          "Empresa:", "1 - MORVINE INDUSTRIA DE ALIMENTOS LTDA", "Família:", "Grupo:", "Tabela Preço",
          "Estoque", "CORVANTA Software", "Usuário:", "QUENO", "Pagina"})
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    QVERIFY(!texto.contains(QStringLiteral("Linha:")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {arquivo});
    QVERIFY(info.waitForFinished(30000));
    const QString dados = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo gives the size in points. A4 on its side is 297 by 210 mm, and 297 / 25.4 * 72 is
    // about 841.9, hence 842 by 595. The second form allows for a page size that is written with
    // decimals.
    QVERIFY2(dados.contains(QStringLiteral("842 x 595")) || dados.contains(QStringLiteral("842.24 x 595.")),
             qPrintable(dados));
}

QTEST_MAIN(TestRelatorioTabelaPreco)
#include "tst_relatorio_tabela_preco.moc"
