/*
 * Builds an SQLite database in memory that stands in for an Oracle server, and gives the helpers
 * that type and bind a statement's parameters. openFixture loads the schema and demo rows first
 * and then registers the routines and the stock table function, which share one ServerState passed
 * to SQLite as a raw pointer. Routines write what they were called with into that state, so a test
 * can read it after running a statement. context and bindAll work on the same list of binds: the
 * first declares their types to the translation, the second sets their values on the prepared
 * statement, and both lower-case the names so that they meet.
 */
#include "fixture.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dialecttest {

// sqlite3_exec runs the statements of the string in order and stops at the first that fails, so
// one call can load the whole schema. Aborting keeps the tests from running on a half-built
// database, where each later mismatch would hide the real cause.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "fixture: %s\n", err);
        std::abort();
    }
}

namespace {

// Gives back the pointer that openFixture passed as user data. The cast holds because the routines
// of this file are registered with a ServerState and nothing else.
ServerState* st(sqlite3_context* c) {
    return static_cast<ServerState*>(sqlite3_user_data(c));
}

// A package procedure has no result, but SQLite can only call it as a function inside a SELECT, so
// it answers null. The call takes effect when the statement is stepped, and getEmpresa then
// returns the same number, 0 before the first call.
void setEmpresa(sqlite3_context* c, int, sqlite3_value** v) {
    st(c)->empresa = sqlite3_value_double(v[0]);
    sqlite3_result_null(c);
}
void getEmpresa(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_double(c, st(c)->empresa);
}
void setNls(sqlite3_context* c, int, sqlite3_value**) {
    ++st(c)->nlsCalls;
    sqlite3_result_null(c);
}
// Refuses company 3 alone. That company also has a row in QUENO_VEN__PARAMETROS, so when a list
// leaves it out, this function did it and not the join.
void permissao(sqlite3_context* c, int, sqlite3_value** v) {
    sqlite3_result_int(c, sqlite3_value_int(v[0]) == 3 ? 0 : 1);
}
void mensagemErro(sqlite3_context* c, int, sqlite3_value** v) {
    // The text lives in a local string that is gone on return, so SQLITE_TRANSIENT makes SQLite
    // take its own copy. With SQLITE_STATIC it would read freed memory.
    const std::string m = "Mensagem: " + std::string(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    sqlite3_result_text(c, m.c_str(), -1, SQLITE_TRANSIENT);
}
// Writes through the connection that is running the calling statement, so the row is there as soon
// as that statement has been stepped. The table has no key: two calls leave two equal rows.
void grava(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_exec(sqlite3_context_db_handle(c),
                 "INSERT INTO QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES "
                 "(1,'2026-01-05 00:00:00','10','NF','123','Conta sem contrapartida')",
                 nullptr, nullptr, nullptr);
    sqlite3_result_null(c);
}
// Counts the call and leaves the table alone. The rows go by the DELETE that the test puts in the
// same block.
void zera(sqlite3_context* c, int, sqlite3_value**) {
    ++st(c)->zeraCalls;
    sqlite3_result_null(c);
}

// Stock balance: a table of one row for (company, warehouse, material, date). PESO = material * 10 +
// warehouse, QUANTIDADE = material; material 0 has no stock.
struct StockVtab {
    // Must stay the first member: SQLite hands back a pointer to base, and the callbacks cast it
    // to the whole struct.
    sqlite3_vtab base;
    ServerState* state;
};
struct StockCursor {
    sqlite3_vtab_cursor base;
    // Company, warehouse and material in the order of the function's arguments. The fourth place
    // stays 0, because stockFilter puts the date into the shared state instead.
    double args[4] = {0, 0, 0, 0};
    bool eof = true;
};
// These are column indexes and must follow the CREATE TABLE in stockConnect: PESO is 0, QUANTIDADE
// 1, and the four arguments are 2 to 5. Code below relies on the arguments being last and
// adjacent.
enum { ColPeso, ColQuantidade, ArgEmpresa, ArgAlmox, ArgMaterial, ArgData };

// HIDDEN columns are what SQLite fills from the parentheses of a table-valued function, in their
// declared order; SELECT * does not show them. aux is the state given to sqlite3_create_module.
int stockConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(PESO REAL, QUANTIDADE INTEGER, P_EMPRESA HIDDEN, "
                                            "P_ALMOXARIFADO HIDDEN, P_MATERIAL HIDDEN, P_DATA HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto* v = new StockVtab{};
    v->state = static_cast<ServerState*>(aux);
    *out = &v->base;
    return SQLITE_OK;
}
int stockDisconnect(sqlite3_vtab* v) {
    delete reinterpret_cast<StockVtab*>(v);
    return SQLITE_OK;
}
// SQLite offers the arguments as equality constraints on the hidden columns, and this turns them
// into the order of argv in stockFilter. P_MATERIAL is column 4, so it gets argvIndex 4 - 2 + 1 =
// 3 and bit 1 << 2 = 4; with the four arguments present, seen is 1 + 2 + 4 + 8 = 0xF. An unusable
// constraint means that its value comes from a table not yet read in this join order, and
// SQLITE_CONSTRAINT makes the planner try another.
int stockBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int seen = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn >= ArgEmpresa && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = c.iColumn - ArgEmpresa + 1;
            // Lets SQLite skip comparing the column with the argument again. The date depends on
            // this: its column reads back 0, so a second check would drop the row.
            info->aConstraintUsage[i].omit = 1;
            seen |= 1 << (c.iColumn - ArgEmpresa);
        }
    }
    if (seen != 0xF)
        return SQLITE_CONSTRAINT; // every argument is needed
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    return SQLITE_OK;
}
int stockOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new StockCursor{})->base;
    return SQLITE_OK;
}
int stockClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<StockCursor*>(c);
    return SQLITE_OK;
}
// Runs anew for each set of arguments, so a cursor can serve many rows of an outer table. Company
// 1, warehouse 5, material 2 give one row with PESO 2 * 10 + 5 = 25 and QUANTIDADE 2. Material 0
// is at the end at once and gives no row, and so does a null material, which sqlite3_value_double
// reads as 0.
int stockFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<StockCursor*>(cur);
    auto* vt = reinterpret_cast<StockVtab*>(cur->pVtab);
    for (int i = 0; i < argc && i < 3; ++i)
        c->args[i] = sqlite3_value_double(argv[i]);
    if (argc > 3)
        vt->state->lastStockDate =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[3])));
    c->eof = c->args[2] == 0;
    return SQLITE_OK;
}
int stockNext(sqlite3_vtab_cursor* cur) {
    reinterpret_cast<StockCursor*>(cur)->eof = true;
    return SQLITE_OK;
}
int stockEof(sqlite3_vtab_cursor* cur) {
    return reinterpret_cast<StockCursor*>(cur)->eof;
}
int stockColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    auto* c = reinterpret_cast<StockCursor*>(cur);
    if (col == ColPeso)
        sqlite3_result_double(ctx, c->args[2] * 10 + c->args[1]);
    else if (col == ColQuantidade)
        sqlite3_result_int64(ctx, sqlite3_int64(c->args[2]));
    else
        sqlite3_result_double(ctx, c->args[col - ArgEmpresa]);
    return SQLITE_OK;
}
// A constant will do, because a scan gives one row at most.
int stockRowid(sqlite3_vtab_cursor*, sqlite3_int64* r) {
    *r = 1;
    return SQLITE_OK;
}

// xCreate stays null, which makes the module usable by its own name without a CREATE VIRTUAL
// TABLE. That is what lets a statement call it like a function in FROM.
sqlite3_module stockModule() {
    sqlite3_module m{};
    m.xConnect = stockConnect;
    m.xBestIndex = stockBestIndex;
    m.xDisconnect = stockDisconnect;
    m.xOpen = stockOpen;
    m.xClose = stockClose;
    m.xFilter = stockFilter;
    m.xNext = stockNext;
    m.xEof = stockEof;
    m.xColumn = stockColumn;
    m.xRowid = stockRowid;
    return m;
}

// Table names are schema and name joined by two underscores, the form sqliteName builds. The rows
// hold the odd cases on purpose: invoice 502 has no carrier and no loading list, client 11 has a
// null CGC, invoice 504 sits under key 2 in CLAUSULA_IN, and company 2 has a logo of three bytes.
// Tests quote these values, so a change here changes their expected rows.
const char* const kSchema = R"(
CREATE TABLE QUENO__QUENO_SESSION (NAME TEXT, C_VALUE TEXT, N_VALUE INTEGER);
CREATE TABLE QUENO__CONFIG_QUENO (CALCULO_FATURAMENTO TEXT, TABELA_PAUTA INTEGER);
CREATE TABLE QUENO__CLAUSULA_IN (NUMERO INTEGER, CHAVE INTEGER);
CREATE TABLE QUENO_FIS__EMPRESA (CODIGO_EMPRESA INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT, LOGOTIPO BLOB,
    RAMO_ATIVIDADE TEXT);
CREATE TABLE QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA INTEGER, DATA DATE, CHAVE TEXT,
    ESPECIE TEXT, DOCUMENTO TEXT, DESCRICAO_ERRO TEXT);
CREATE TABLE QUENO_FIS__CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL INTEGER PRIMARY KEY,
    CODIGO_CLASSIFICACAO TEXT, CODIGO_NCM TEXT);
CREATE TABLE QUENO_VEN__PARAMETROS (CODIGO_EMPRESA INTEGER PRIMARY KEY, ALMOXARIFADO_PADRAO INTEGER,
    FORMA_ESTOQUE_COMERCIAL TEXT);
CREATE TABLE QUENO_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO INTEGER, NOME TEXT, CODIGO_EMPRESA INTEGER);
CREATE VIEW QUENO_MAT__V_ALMOXARIFADO AS SELECT CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA FROM QUENO_MAT__ALMOXARIFADO;
CREATE TABLE QUENO_VEN__TABELA_PRECO (SEQUENCIAL_TABELA_PRECO INTEGER PRIMARY KEY, NUMERO_TABELA INTEGER,
    CODIGO_EMPRESA INTEGER, DESCRICAO TEXT, TIPO_PRECO TEXT, CANCELADO INTEGER, SITUACAO TEXT);
CREATE INDEX TABELA_PRECO_NUMERO ON QUENO_VEN__TABELA_PRECO (NUMERO_TABELA, CODIGO_EMPRESA);
CREATE TABLE QUENO_VEN__ITEM_PRECO (SEQUENCIAL_TABELA_PRECO INTEGER, SEQUENCIAL_PRODUTO INTEGER, PRECO REAL);
CREATE INDEX ITEM_PRECO_TABELA ON QUENO_VEN__ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO);
CREATE TABLE QUENO_VEN__PRODUTO (SEQUENCIAL_PRODUTO INTEGER PRIMARY KEY, CODIGO_PRODUTO INTEGER, DESCRICAO TEXT,
    ID_CLASSIFICACAO_FISCAL INTEGER);
CREATE TABLE QUENO_VEN__PRODUTO_DADOS (SEQUENCIAL_PRODUTO INTEGER PRIMARY KEY, CODIGO_LINHA INTEGER,
    DESCRICAO_LINHA TEXT, CODIGO_GRUPO INTEGER, GRUPO TEXT, CODIGO_FAMILIA INTEGER, FAMILIA TEXT, CODIGO_MARCA INTEGER,
    CODIGO_UNIDADE_MEDIDA TEXT, CODIGO_MATERIAL INTEGER, ATIVO TEXT);
CREATE VIEW QUENO_VEN__V_PRODUTO AS SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, D.CODIGO_LINHA,
    D.DESCRICAO_LINHA, D.CODIGO_GRUPO, D.GRUPO, D.CODIGO_FAMILIA, D.FAMILIA, D.CODIGO_MARCA, D.CODIGO_UNIDADE_MEDIDA,
    D.CODIGO_MATERIAL, D.ATIVO FROM QUENO_VEN__PRODUTO P JOIN QUENO_VEN__PRODUTO_DADOS D
    ON D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO;
CREATE TABLE QUENO_MAT__MARCA (CODIGO_MARCA INTEGER PRIMARY KEY, DESCRICAO TEXT);
CREATE TABLE QUENO_PCP__LOTE_ENTRADA (SEQUENCIAL_LOTE INTEGER PRIMARY KEY, SEQUENCIAL_PRODUTO INTEGER,
    CODIGO_ALMOXARIFADO INTEGER, PESO REAL, CANCELADO INTEGER, EXPEDIDO INTEGER);
CREATE INDEX LOTE_PRODUTO ON QUENO_PCP__LOTE_ENTRADA (SEQUENCIAL_PRODUTO);
CREATE TABLE QUENO_VEN__ROMANEIO (SEQUENCIAL_ROMANEIO INTEGER PRIMARY KEY, CODIGO_MOTORISTA INTEGER);
CREATE TABLE QUENO_RH__FUNCIONARIO (CODIGO_FUNCIONARIO INTEGER PRIMARY KEY, NOME TEXT);
CREATE TABLE QUENO_VEN__NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA INTEGER PRIMARY KEY, NOTA_SAIDA INTEGER,
    CODIGO_EMPRESA INTEGER, CODIGO_CLIENTE INTEGER, DATA_EMISSAO DATE, VALOR_TOTAL REAL, CODIGO_TRANSPORTADORA INTEGER,
    TIPO_FRETE TEXT, SEQUENCIAL_ROMANEIO INTEGER);
CREATE TABLE QUENO_VEN__CLIENTE (CODIGO_CLIENTE INTEGER PRIMARY KEY, NOME TEXT, CGC TEXT, UF TEXT);
CREATE TABLE QUENO_VEN__TRANSPORTADORA (CODIGO_TRANSPORTADORA INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT);
CREATE TABLE QUENO_VEN__ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA INTEGER, SEQUENCIAL_PRODUTO INTEGER,
    QUANTIDADE REAL, VALOR_UNITARIO REAL);
CREATE INDEX ITEM_SAIDA_NOTA ON QUENO_VEN__ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA);

INSERT INTO QUENO__CONFIG_QUENO VALUES ('METODO_C', 10);
INSERT INTO QUENO_FIS__EMPRESA VALUES (1, 'Frigorífico Sul', NULL, 'FRIGORIFICO'), (2, 'Carnes Norte', x'424D00', 'DISTRIBUIDORA'),
    (3, 'Sem Permissão', NULL, NULL);
INSERT INTO QUENO_VEN__PARAMETROS VALUES (1, 5, 'S'), (2, 0, 'F'), (3, 0, 'X');
INSERT INTO QUENO_MAT__ALMOXARIFADO VALUES (5, 'Câmara Fria', 1), (6, 'Expedição', 1), (7, 'Depósito', 2);
INSERT INTO QUENO_MAT__MARCA VALUES (1, 'Marca Boa'), (2, 'Outra');
INSERT INTO QUENO_FIS__CLASSIFICACAO_FISCAL VALUES (1, '01', '0201.30.00'), (2, '02', '0206.29.90');
INSERT INTO QUENO_VEN__ROMANEIO VALUES (900, 77);
INSERT INTO QUENO_RH__FUNCIONARIO VALUES (77, 'José Motorista');
INSERT INTO QUENO_VEN__CLIENTE VALUES (10, 'Mercado Central', '12345678000199', 'SC'), (11, 'Açougue Dois', NULL, 'EX');
INSERT INTO QUENO_VEN__TRANSPORTADORA VALUES (3, 'Transportes Rápidos');
INSERT INTO QUENO_VEN__NOTA_SAIDA VALUES (501, 12, 1, 10, '2026-03-01 00:00:00', 1500.5, 3, 'C', 900),
    (502, 3, 1, 11, '2026-03-02 00:00:00', 80, NULL, 'F', NULL), (503, 7, 1, 10, '2026-03-03 00:00:00', 7, 3, 'C', 900),
    (504, 20, 1, 10, '2026-03-04 00:00:00', 9, 3, 'C', 900);
INSERT INTO QUENO__CLAUSULA_IN VALUES (501, 1), (502, 1), (503, 1), (504, 2);
INSERT INTO QUENO_VEN__ITEM_SAIDA_PRODUTO VALUES (501, 1, 10, 25.5), (501, 2, 3, 7), (502, 3, 1, 80), (503, 1, 1, 7);
)";

} // namespace

// One transaction holds the rows added here, which matters when a caller asks for many products.
// The routines are registered last because none of the inserts calls them.
sqlite3* openFixture(ServerState* state, int products) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    exec(db, kSchema);
    // Products: codes 1001.., line by parity, group/family by thirds, brand for the first half, material =
    // index (0 for the last, which has no stock), blocked every fifth.
    exec(db, "BEGIN");
    for (int i = 1; i <= products; ++i) {
        const QByteArray sql =
            QStringLiteral(
                "INSERT INTO QUENO_VEN__PRODUTO VALUES (%1, %2, 'Produto %3', %4);"
                "INSERT INTO QUENO_VEN__PRODUTO_DADOS VALUES (%1, %5, 'Linha %5', %6, 'Grupo %6', %7, "
                "'Familia %7', %8, 'KG', %9, '%10');")
                .arg(i)
                .arg(1000 + i)
                .arg(QChar(QLatin1Char('A' + (products - i) % 26)))
                .arg(i % 2 + 1)
                .arg(i % 2 + 1)
                .arg(10 + i % 3)
                .arg(100 + i % 3)
                .arg(i <= products / 2 ? QString::number(1) : QStringLiteral("NULL"))
                .arg(i == products ? 0 : i)
                .arg(i % 5 == 0 ? QStringLiteral("B") : QStringLiteral("D"))
                .toUtf8();
        exec(db, sql.constData());
    }
    // Price tables of company 1: 11 (all products), 12 (odd products), 13 (product 2 twice at one price,
    // product 4); table 21 of company 2 (all products).
    exec(db, "INSERT INTO QUENO_VEN__TABELA_PRECO VALUES (1, 11, 1, 'Tabela Onze', 'UN', 0, 'F'),"
             "(2, 12, 1, 'Tabela Doze', 'UN', 0, 'F'), (3, 13, 1, 'Tabela Treze', 'UN', 0, 'F'),"
             "(4, 21, 2, 'Tabela Vinte e Um', 'UN', 0, 'F'), (5, 14, 1, 'Cancelada', 'UN', 1, 'F')");
    // Product 2 costs 10 + 2 / 4 = 10.5 in table 11 and 22 in table 21; product 3 costs 12 + 3 =
    // 15 in table 12. The first column is the table's sequence (1 to 4), not its number.
    for (int i = 1; i <= products; ++i) {
        const QByteArray sql =
            QStringLiteral(
                "INSERT INTO QUENO_VEN__ITEM_PRECO VALUES (1, %1, %2); INSERT INTO QUENO_VEN__ITEM_PRECO "
                "VALUES (4, %1, %3);")
                .arg(i)
                .arg(10.0 + i / 4.0)
                .arg(20.0 + i)
                .toUtf8();
        exec(db, sql.constData());
        if (i % 2 == 1)
            exec(db, QStringLiteral("INSERT INTO QUENO_VEN__ITEM_PRECO VALUES (2, %1, %2)")
                         .arg(i)
                         .arg(12 + i)
                         .toUtf8()
                         .constData());
    }
    // The two equal rows of product 2 must still come out as one line of the report, with the
    // price 30.5.
    exec(db, "INSERT INTO QUENO_VEN__ITEM_PRECO VALUES (3, 2, 30.5), (3, 2, 30.5), (3, 4, 31)");
    // Lots of company 2's products: product 1 two open lots in warehouses 7 and 8, product 2 one shipped
    // and one cancelled lot, product 3 one open lot of weight 0.
    exec(db, "INSERT INTO QUENO_PCP__LOTE_ENTRADA (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO, CANCELADO, "
             "EXPEDIDO)"
             " VALUES (1, 7, 100.25, 0, 0), (1, 8, 50, 0, 0), (2, 7, 30, 0, 1), (2, 7, 40, 1, 0), (3, 7, 0, "
             "0, 0)");
    exec(db, "COMMIT");

    // SQLITE_DETERMINISTIC is left out, since several of these routines count calls, write rows or
    // read state that changes. SQLite may not then assume that equal arguments give equal results.
    const int flags = SQLITE_UTF8;
    sqlite3_create_function(db, "QUENO__PKG_QUENO__SET_EMPRESA", 1, flags, state, setEmpresa, nullptr,
                            nullptr);
    sqlite3_create_function(db, "QUENO__PKG_QUENO__GET_EMPRESA", 0, flags, state, getEmpresa, nullptr,
                            nullptr);
    sqlite3_create_function(db, "QUENO__SET_NLS_PARAMETERS", 0, flags, state, setNls, nullptr, nullptr);
    sqlite3_create_function(db, "QUENO__PERMISSAO_EMPRESA", 1, flags, state, permissao, nullptr, nullptr);
    sqlite3_create_function(db, "QUENO__PKG_ERRO__MENSAGEM_ERRO", 1, flags, state, mensagemErro, nullptr,
                            nullptr);
    sqlite3_create_function(db, "QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, flags,
                            state, grava, nullptr, nullptr);
    sqlite3_create_function(db, "QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, flags,
                            state, zera, nullptr, nullptr);
    // SQLite keeps the pointer to the module and does not copy the struct, so it has to outlive
    // this call.
    static const sqlite3_module module = stockModule();
    sqlite3_create_module(db, "QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL", &module, state);
    return db;
}

corvanta::db::dialect::TranslationContext context(const corvanta::db::dialect::Catalog* catalog,
                                                  const Binds& binds) {
    using corvanta::db::dialect::ValueType;
    corvanta::db::dialect::TranslationContext c;
    c.catalog = catalog;
    for (const auto& [name, value] : binds) {
        ValueType t = ValueType::Unknown;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
            value.typeId() == QMetaType::LongLong)
            t = ValueType::Number;
        else if (value.typeId() == QMetaType::QString)
            t = ValueType::Text;
        else if (value.typeId() == QMetaType::QDateTime)
            t = ValueType::Date;
        c.binds.insert(name.toLower(), t);
    }
    return c;
}

// Each statement of a translated block gets the whole list of binds and takes those it names;
// index 0 means that the name does not occur in it. The texts are local to their branch while the
// statement is stepped later, hence SQLITE_TRANSIENT. Dates go in as the same text form that the
// schema's rows use, so that they compare with the stored columns.
void bindAll(sqlite3_stmt* st, const Binds& binds) {
    for (const auto& [name, value] : binds) {
        const QByteArray n = (QLatin1Char(':') + name.toLower()).toUtf8();
        const int i = sqlite3_bind_parameter_index(st, n.constData());
        if (i == 0)
            continue;
        if (!value.isValid() || value.isNull())
            sqlite3_bind_null(st, i);
        else if (value.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i, value.toDouble());
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i, value.toLongLong());
        else if (value.typeId() == QMetaType::QDateTime) {
            const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = value.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

} // namespace dialecttest
