// Cost of the Oracle dialect on the embedded database: the system's statements, translated, against the
// same statements written by hand for SQLite, on the same data. "Warm" runs keep the translation and the
// prepared statement by text, as the sqlite backend does; "cold" runs translate and prepare every time.
// Prints the times and the ratios translated / hand-written.

#include "../../tests/dialect/fixture.h"

#include <corvanta/db/dialect/dialect.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <utility>

using namespace corvanta::db::dialect;
using dialecttest::Binds;

namespace {

// Runs SQL statements through Runner in matched pairs and prints how the two sides compare. main
// opens the fixture, adds invoices, registers the SQL functions and only then builds the Runner,
// which reads the catalog once and keeps the warm caches for the whole program. The report is
// first run once on each side, which fills those caches and counts the rows. A second argument
// then picks one short mode that ends early; without it, compare times pairs of callables and
// report prints each result. Every query goes through Runner::run, whose two flags choose
// translation and reuse.
const char* const kReport =
#include "../../tests/dialect/report_sql.inc"
    ;

// The report as a developer would write it for SQLite, with the same result.
const char* const kReportHand = R"(
SELECT x.* FROM (
SELECT TMP.*,
  CASE WHEN TMP.FORMA_ESTOQUE_COMERCIAL = 'S' THEN
        (SELECT PESO FROM QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(:codigo_empresa, :codigo_almoxarifado,
                TMP.CODIGO_MATERIAL, date('now', 'localtime') || ' 00:00:00'))
       WHEN TMP.FORMA_ESTOQUE_COMERCIAL IN ('F', 'C') THEN
        (SELECT SUM(LE.PESO) FROM QUENO_PCP__LOTE_ENTRADA LE WHERE LE.SEQUENCIAL_PRODUTO = TMP.SEQUENCIAL_PRODUTO
            AND (:codigo_almoxarifado = 0 OR LE.CODIGO_ALMOXARIFADO = :codigo_almoxarifado) AND LE.CANCELADO = 0 AND LE.EXPEDIDO = 0)
       ELSE 0 END AS ESTOQUE_PESO,
  CASE WHEN TMP.FORMA_ESTOQUE_COMERCIAL = 'S' THEN
        (SELECT QUANTIDADE FROM QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(:codigo_empresa, :codigo_almoxarifado,
                TMP.CODIGO_MATERIAL, date('now', 'localtime') || ' 00:00:00'))
       WHEN TMP.FORMA_ESTOQUE_COMERCIAL IN ('F', 'C') THEN
        (SELECT COUNT(1) FROM QUENO_PCP__LOTE_ENTRADA LE WHERE LE.SEQUENCIAL_PRODUTO = TMP.SEQUENCIAL_PRODUTO
            AND (:codigo_almoxarifado = 0 OR LE.CODIGO_ALMOXARIFADO = :codigo_almoxarifado) AND LE.CANCELADO = 0 AND LE.EXPEDIDO = 0)
       ELSE 0 END AS ESTOQUE_VOLUME,
  trim(:usuario) AS P_USUARIO
FROM (SELECT DISTINCT PR.CODIGO_PRODUTO, PR.DESCRICAO AS DESCRICAO_PRODUTO,
  max(T1.NUMERO_TABELA) OVER () AS NUMERO_TABELA_01, T1.PRECO AS PRECO_TABELA_01,
  max(T2.NUMERO_TABELA) OVER () AS NUMERO_TABELA_02, T2.PRECO AS PRECO_TABELA_02,
  max(T3.NUMERO_TABELA) OVER () AS NUMERO_TABELA_03, T3.PRECO AS PRECO_TABELA_03,
  max(T4.NUMERO_TABELA) OVER () AS NUMERO_TABELA_04, T4.PRECO AS PRECO_TABELA_04,
  max(T5.NUMERO_TABELA) OVER () AS NUMERO_TABELA_05, T5.PRECO AS PRECO_TABELA_05,
  max(T6.NUMERO_TABELA) OVER () AS NUMERO_TABELA_06, T6.PRECO AS PRECO_TABELA_06,
  max(T7.NUMERO_TABELA) OVER () AS NUMERO_TABELA_07, T7.PRECO AS PRECO_TABELA_07,
  M.DESCRICAO AS DESCRICAO_MARCA, PR.CODIGO_UNIDADE_MEDIDA, P.FORMA_ESTOQUE_COMERCIAL, PR.CODIGO_MATERIAL,
  PR.SEQUENCIAL_PRODUTO,
  CAST(:codigo_empresa AS INTEGER) || ' - ' || EMP.RAZAO_SOCIAL AS P_EMPRESA,
  CASE WHEN :quebra = 0 THEN printf('%06d', PR.CODIGO_LINHA) END AS CODIGO_LINHA,
  CASE WHEN :quebra = 0 THEN PR.CODIGO_LINHA || ' - ' || PR.DESCRICAO_LINHA END AS DESCRICAO_LINHA,
  CASE WHEN :quebra = 1 THEN printf('%08d', PR.CODIGO_GRUPO) END AS CODIGO_GRUPO,
  CASE WHEN :quebra = 1 THEN PR.CODIGO_GRUPO || ' - ' || PR.GRUPO END AS GRUPO,
  CASE WHEN :quebra = 1 THEN printf('%08d', PR.CODIGO_FAMILIA) END AS CODIGO_FAMILIA,
  CASE WHEN :quebra = 1 THEN PR.CODIGO_FAMILIA || ' - ' || PR.FAMILIA END AS FAMILIA,
  CASE WHEN :ordem_produto = 0 THEN printf('%08d', PR.CODIGO_PRODUTO) ELSE PR.DESCRICAO END AS ORDEM_PRODUTO
 FROM QUENO_VEN__V_PRODUTO PR
 JOIN QUENO_VEN__PARAMETROS P ON P.CODIGO_EMPRESA = :codigo_empresa
 JOIN QUENO_FIS__EMPRESA EMP ON EMP.CODIGO_EMPRESA = :codigo_empresa
 LEFT JOIN QUENO_MAT__MARCA M ON M.CODIGO_MARCA = PR.CODIGO_MARCA
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela1 AND T.CODIGO_EMPRESA = :codigo_empresa) T1 ON T1.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela2 AND T.CODIGO_EMPRESA = :codigo_empresa) T2 ON T2.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela3 AND T.CODIGO_EMPRESA = :codigo_empresa) T3 ON T3.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela4 AND T.CODIGO_EMPRESA = :codigo_empresa) T4 ON T4.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela5 AND T.CODIGO_EMPRESA = :codigo_empresa) T5 ON T5.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela6 AND T.CODIGO_EMPRESA = :codigo_empresa) T6 ON T6.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 LEFT JOIN (SELECT T.NUMERO_TABELA, PR.CODIGO_PRODUTO, IT.PRECO, PR.SEQUENCIAL_PRODUTO FROM QUENO_VEN__TABELA_PRECO T
            JOIN QUENO_VEN__ITEM_PRECO IT ON IT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
            JOIN QUENO_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
            WHERE T.NUMERO_TABELA = :tabela7 AND T.CODIGO_EMPRESA = :codigo_empresa) T7 ON T7.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
 WHERE PR.ATIVO = 'D'
   AND (T1.NUMERO_TABELA IS NOT NULL OR T2.NUMERO_TABELA IS NOT NULL OR T3.NUMERO_TABELA IS NOT NULL OR
        T4.NUMERO_TABELA IS NOT NULL OR T5.NUMERO_TABELA IS NOT NULL OR T6.NUMERO_TABELA IS NOT NULL OR
        T7.NUMERO_TABELA IS NOT NULL)) TMP) x
WHERE (:listar_itens_com_estoque = 0 OR (:listar_itens_com_estoque = 1 AND x.ESTOQUE_PESO > 0 AND x.ESTOQUE_VOLUME > 0))
ORDER BY x.CODIGO_LINHA NULLS LAST, x.DESCRICAO_LINHA NULLS LAST, x.CODIGO_FAMILIA NULLS LAST, x.FAMILIA NULLS LAST,
         x.CODIGO_GRUPO NULLS LAST, x.GRUPO NULLS LAST, x.ORDEM_PRODUTO NULLS LAST
)";

// One statement in both dialects. The burst in main picks a side with a pointer to member and
// addresses the entries of kBurst by position, each with its own binds, so reordering the array
// means changing the indexes there too. Both texts must accept the same binds: the driver query
// writes :SEQUENCIAL_ROMANEIO on one side and :sequencial_romaneio on the other, and one bind
// serves both.
struct Pair {
    const char* name;
    QString oracle;
    QString hand;
};

// Small statements of the mirror-invoice run, once per invoice.
const Pair kBurst[] = {
    {"items",
     QStringLiteral(
         "SELECT P.CODIGO_PRODUTO, SUBSTR(P.DESCRICAO, 1, 50) DESCRICAO, I.QUANTIDADE, I.VALOR_UNITARIO,\n"
         "       I.QUANTIDADE * I.VALOR_UNITARIO TOTAL_ITEM\n"
         "  FROM QUENO_VEN.ITEM_SAIDA_PRODUTO I, QUENO_VEN.PRODUTO P\n"
         " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "   AND I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida\n ORDER BY P.CODIGO_PRODUTO"),
     QStringLiteral(
         "SELECT P.CODIGO_PRODUTO, substr(P.DESCRICAO, 1, 50) AS DESCRICAO, I.QUANTIDADE, I.VALOR_UNITARIO, "
         "I.QUANTIDADE * I.VALOR_UNITARIO AS TOTAL_ITEM FROM QUENO_VEN__ITEM_SAIDA_PRODUTO I "
         "JOIN QUENO_VEN__PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
         "WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida ORDER BY P.CODIGO_PRODUTO NULLS LAST")},
    {"guideline price",
     QStringLiteral(" SELECT /*PRG#4492*/ I.preco \n   FROM queno_ven.item_preco I \n"
                    "  WHERE I.sequencial_produto      = :sequencial_produto \n"
                    "    AND I.sequencial_tabela_preco = :sequencial_tabela_preco \n"
                    "    AND I.preco                   > 0 "),
     QStringLiteral("SELECT PRECO FROM QUENO_VEN__ITEM_PRECO WHERE SEQUENCIAL_PRODUTO = :sequencial_produto "
                    "AND SEQUENCIAL_TABELA_PRECO = :sequencial_tabela_preco AND PRECO > 0")},
    {"driver",
     QStringLiteral(
         " SELECT /*PRG#7780*/ R.SEQUENCIAL_ROMANEIO, \n        R.CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA \n"
         "   FROM QUENO_VEN.ROMANEIO R, \n        QUENO_RH.FUNCIONARIO F\n"
         "  WHERE R.CODIGO_MOTORISTA     = F.CODIGO_FUNCIONARIO \n"
         "    AND R.SEQUENCIAL_ROMANEIO  = :SEQUENCIAL_ROMANEIO "),
     QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_MOTORISTA, F.NOME AS NOME_MOTORISTA FROM "
                    "QUENO_VEN__ROMANEIO R "
                    "JOIN QUENO_RH__FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA "
                    "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio")},
    {"classifications",
     QStringLiteral(
         " SELECT /*PRG#6197*/ DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, \n"
         "        CF.CODIGO_NCM Classificacao_Fiscal \n   FROM Queno_Fis.Classificacao_Fiscal CF, \n"
         "        QUENO_VEN.PRODUTO P, \n        QUENO_VEN.ITEM_SAIDA_PRODUTO NS \n"
         "  WHERE CF.Id_Classificacao_Fiscal          = P.Id_Classificacao_Fiscal \n"
         "    AND P.Sequencial_Produto                = NS.Sequencial_Produto \n"
         "    AND NS.SEQUENCIAL_NOTA_SAIDA            = :SEQ_NOTA "),
     QStringLiteral("SELECT DISTINCT CF.CODIGO_CLASSIFICACAO, CF.CODIGO_NCM AS CLASSIFICACAO_FISCAL "
                    "FROM QUENO_FIS__CLASSIFICACAO_FISCAL CF JOIN QUENO_VEN__PRODUTO P ON "
                    "P.ID_CLASSIFICACAO_FISCAL = CF.ID_CLASSIFICACAO_FISCAL "
                    "JOIN QUENO_VEN__ITEM_SAIDA_PRODUTO NS ON NS.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
                    "WHERE NS.SEQUENCIAL_NOTA_SAIDA = :seq_nota")},
};

// Statements kept by text, as the backend keeps them; translated with the catalog and the binds' types,
// as the backend translates them.
class Runner {
public:
    // Reading the catalog here, once, keeps its cost out of the cold figures as well as the warm
    // ones; each translation is given this same object.
    explicit Runner(sqlite3* db) : db_(db), catalog_(readCatalog(db)) {}
    // Only the warm statements are still held at this point; a cold one is finalised at the end of
    // its own run.
    ~Runner() {
        for (auto& [k, st] : stmts_)
            sqlite3_finalize(st);
    }
    // Runs one statement (translated when oracle is true); returns the number of rows read.
    long run(const QString& sql, bool oracle, bool warm, const Binds& binds) {
        // Hand-written SQL goes on unchanged, so for it warm and cold differ only in whether the
        // statement is prepared again.
        QString text = sql;
        if (oracle) {
            if (warm) {
                // The key is the source text alone, although the translation also depends on the
                // binds. A text therefore has to be run with binds of the same types for the life
                // of the Runner, or it would get the translation made for the first set.
                auto it = translations_.find(sql);
                if (it == translations_.end())
                    it = translations_.insert(sql, translate(sql, binds));
                text = it.value();
            } else {
                // Neither reads nor fills the cache, so cold runs can be mixed with warm ones
                // without changing what the warm ones find.
                text = translate(sql, binds);
            }
        }
        sqlite3_stmt* st = nullptr;
        if (warm) {
            // Looked up by the final SQLite text, not by the source. A warm translated run thus
            // makes two lookups, source to translation and translation to statement, where a
            // hand-written run makes one; that difference is part of the measured ratio.
            auto it = stmts_.find(text);
            if (it == stmts_.end())
                it = stmts_.emplace(text, prepare(text)).first;
            st = it->second;
        } else {
            st = prepare(text);
        }
        // SQLite refuses to bind to a statement that has been stepped and not reset, so this
        // relies on the reset that ends each warm run.
        dialecttest::bindAll(st, binds);
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Reading every column as text makes SQLite produce and convert each value, numbers
            // included, so both sides pay for their full result and not just for stepping over
            // rows.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                sqlite3_column_text(st, i);
            ++rows;
        }
        if (warm) {
            // The reset makes the kept statement ready to be bound and run again, but leaves its
            // old values in place. Clearing them as well sets every parameter to NULL, so a value
            // missing from the next set of binds cannot be carried over from this run.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
        return rows;
    }

    // Translates afresh on each call and stores nothing; run does the caching. That is why main
    // can call it in a loop to time the translation by itself. The resulting pieces are joined
    // with nothing between them, so a single statement comes out as it is.
    QString translate(const QString& sql, const Binds& binds) const {
        return translateToSqlite(sql, dialecttest::context(&catalog_, binds)).statements.join(QString());
    }

private:
    // Ends the program when SQLite rejects the text, after printing the error and the SQL, so
    // callers need no error path. With the tail pointer left null, only the first statement in the
    // text is compiled.
    sqlite3_stmt* prepare(const QString& text) {
        // Kept in a local so the bytes outlive the call and the message below; the length passed
        // is in UTF-8 bytes, which can exceed the number of characters.
        const QByteArray u = text.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db_), u.constData());
            std::exit(1);
        }
        return st;
    }
    // Borrowed: the Runner neither opens nor closes the connection.
    sqlite3* db_;
    Catalog catalog_;
    // Source text to SQLite text, filled by warm translated runs only.
    QHash<QString, QString> translations_;
    // Final SQLite text to its prepared statement, for both sides. The statements belong to the
    // Runner and are idle, reset and without values, between runs.
    std::map<QString, sqlite3_stmt*> stmts_;
};

// Best of interleaved rounds of a against b (so that a busy machine slows both alike), in microseconds per
// run of each: of the elapsed time, and of this thread's CPU time (which the machine's other work does not
// add to).
struct Times {
    // Start values far above any real time, so the first round always replaces them.
    double a = 1e300, b = 1e300, cpuA = 1e300, cpuB = 1e300;
};

// Processor time in microseconds: 2 s and 500,000 ns give 2,000,000 + 500 = 2,000,500. Only the
// difference between two readings on the same thread is of use.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1000.0;
}

// Each round runs a n times, then b n times, and divides by n, which must be at least 1. The four
// minimums are kept independently, so the best elapsed time and the best processor time of one
// side may come from different rounds, and so may the bests of a and b.
Times compare(int rounds, int n, const std::function<void()>& a, const std::function<void()>& b) {
    Times t;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            QElapsedTimer wall;
            // Read before the wall clock starts and again after it has been read, so the cost of
            // reading the processor clock stays out of the elapsed time.
            const double cpu0 = cpuNow();
            wall.start();
            for (int i = 0; i < n; ++i)
                (which == 0 ? a : b)();
            // Nanoseconds to microseconds, then per run: 3,000,000 ns with n = 1 is 3,000 us.
            const double us = double(wall.nsecsElapsed()) / 1000.0 / n;
            const double cpu = (cpuNow() - cpu0) / n;
            (which == 0 ? t.a : t.b) = std::min(which == 0 ? t.a : t.b, us);
            (which == 0 ? t.cpuA : t.cpuB) = std::min(which == 0 ? t.cpuA : t.cpuB, cpu);
        }
    }
    return t;
}

// Expects the translated side as a and the hand-written one as b. A ratio above 1 means the
// translation is slower: 120 us against 100 us prints 1.200.
void report(const char* what, const Times& t) {
    std::printf("%-34s translated %10.1f us   hand-written %10.1f us   ratio %.3f   cpu ratio %.3f\n", what,
                t.a, t.b, t.a / t.b, t.cpuA / t.cpuB);
}

} // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 3000;
    dialecttest::ServerState state;
    sqlite3* db = dialecttest::openFixture(&state, products);
    registerSqliteFunctions(db, [] { return QStringLiteral("BENCH"); });
    // More invoices for the burst: 300 invoices of 8 items each.
    dialecttest::exec(db, "BEGIN");
    // One transaction around all 2,400 inserts, so SQLite commits once instead of after each row.
    for (int n = 0; n < 300; ++n) {
        for (int k = 0; k < 8; ++k) {
            // Products are handed out in turn, starting again at 1 when they run out. With 3,000
            // products the last item (n = 299, k = 7) gets 1 + 2399 % 3000 = 2400; with 100 it
            // gets 1 + 2399 % 100 = 100. The burst repeats this formula to ask for the same
            // products.
            const QByteArray sql =
                QStringLiteral("INSERT INTO QUENO_VEN__ITEM_SAIDA_PRODUTO VALUES (%1, %2, %3, %4)")
                    .arg(1000 + n)
                    .arg(1 + (n * 8 + k) % products)
                    .arg(k + 1)
                    .arg(9.5 + k)
                    .toUtf8();
            dialecttest::exec(db, sql.constData());
        }
    }
    dialecttest::exec(db, "COMMIT");

    // TABELA4 to TABELA7 have no value here. SQLite reads an unbound parameter as NULL, and
    // comparing NUMERO_TABELA with NULL matches no row, so those joins add nothing. With
    // listar_itens_com_estoque at 0 the hand-written text keeps products whatever their stock, and
    // quebra at 0 fills the line columns and leaves group and family NULL.
    Binds oracleBinds = {{QStringLiteral("CODIGO_EMPRESA"), 1.0},
                         {QStringLiteral("CODIGO_ALMOXARIFADO"), 5.0},
                         {QStringLiteral("TABELA1"), QStringLiteral("11")},
                         {QStringLiteral("TABELA2"), QStringLiteral("12")},
                         {QStringLiteral("TABELA3"), QStringLiteral("13")},
                         {QStringLiteral("quebra"), 0},
                         {QStringLiteral("ordem_produto"), 0},
                         {QStringLiteral("listar_itens_com_estoque"), 0},
                         {QStringLiteral("usuario"), QStringLiteral("BENCH")}};
    Runner r(db);
    const QString reportSql = QString::fromUtf8(kReport), reportHand = QString::fromUtf8(kReportHand);
    // Both run warm, so the translation and the two prepared statements are already kept when the
    // warm report is timed. As a failed prepare ends the program, the modes below are reached only
    // if both texts compile.
    const long rowsT = r.run(reportSql, true, true, oracleBinds),
               rowsH = r.run(reportHand, false, true, oracleBinds);
    // "translated" or "hand-written" as the second argument: that side of the warm report alone, 200
    // times, for a profiler; "sql" prints the translation.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only == QLatin1String("sql")) {
        std::printf("%s\n", qPrintable(r.translate(reportSql, oracleBinds)));
        return 0;
    }
    // What follows the five characters of the prefix is the path: "file:a.sql" opens a.sql. The
    // text is run untranslated with the report's binds, so it must use the same parameter names;
    // it is prepared on the first of the 200 runs and reused after that.
    if (only.startsWith(QLatin1String("file:"))) { // a variant of the SQLite text, to try a change
        QFile f(only.mid(5));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QString text = QString::fromUtf8(f.readAll());
        for (int i = 0; i < 200; ++i)
            r.run(text, false, true, oracleBinds);
        return 0;
    }
    if (!only.isEmpty()) {
        // Any word not handled above, other than "translated", selects the hand-written side.
        const bool translated = only == QLatin1String("translated");
        for (int i = 0; i < 200; ++i)
            r.run(translated ? reportSql : reportHand, translated, true, oracleBinds);
        return 0;
    }
    std::printf("report: %d products, %ld rows translated, %ld rows hand-written\n", products, rowsT, rowsH);
    const int rounds = 15;
    report("report, warm", compare(
                               rounds, 1, [&] { r.run(reportSql, true, true, oracleBinds); },
                               [&] { r.run(reportHand, false, true, oracleBinds); }));
    // The translated side pays for translating, preparing and running each time, the hand-written
    // side for preparing and running, so this ratio includes the translation itself.
    report("report, cold", compare(
                               rounds, 1, [&] { r.run(reportSql, true, false, oracleBinds); },
                               [&] { r.run(reportHand, false, false, oracleBinds); }));
    // One call is 300 x (1 + 8 + 1 + 1) = 3,300 queries. The binds are built anew for each query
    // on both sides, so that cost is in both times and draws the ratio slightly towards 1.
    auto burst = [&](bool oracle, bool warm) {
        for (int n = 0; n < 300; ++n) {
            const double nota = 1000 + n;
            r.run(kBurst[0].*(oracle ? &Pair::oracle : &Pair::hand), oracle, warm,
                  {{QStringLiteral("sequencial_nota_saida"), nota}});
            // The same product formula as in the inserts, so each price asked for is that of an
            // item on the invoice.
            for (int k = 0; k < 8; ++k)
                r.run(kBurst[1].*(oracle ? &Pair::oracle : &Pair::hand), oracle, warm,
                      {{QStringLiteral("sequencial_produto"), double(1 + (n * 8 + k) % products)},
                       {QStringLiteral("sequencial_tabela_preco"), 1.0}});
            r.run(kBurst[2].*(oracle ? &Pair::oracle : &Pair::hand), oracle, warm,
                  {{QStringLiteral("SEQUENCIAL_ROMANEIO"), 900.0}});
            // The same invoice number as in the items query, under the name this statement gives
            // its parameter.
            r.run(kBurst[3].*(oracle ? &Pair::oracle : &Pair::hand), oracle, warm,
                  {{QStringLiteral("SEQ_NOTA"), nota}});
        }
    };
    // Nothing has run the burst statements yet, so the first round also translates and prepares
    // them; with the best of 15 rounds kept, that round does not set the figure. The time printed
    // is for the whole burst: 33,000 us would be 10 us a query.
    report("300 invoices x 11 queries, warm",
           compare(
               rounds, 1, [&] { burst(true, true); }, [&] { burst(false, true); }));
    // Fewer rounds, as each one prepares 3,300 statements on either side and translates 3,300 on
    // one.
    report("300 invoices x 11 queries, cold",
           compare(
               5, 1, [&] { burst(true, false); }, [&] { burst(false, false); }));
    QElapsedTimer t;
    t.start();
    // Calls translate directly, past the cache in run, so all 50 passes do the full work. The
    // figure is their average, not a best as above: 5,000,000 ns in total prints 100.0 us.
    for (int i = 0; i < 50; ++i)
        r.translate(reportSql, oracleBinds);
    std::printf("translation of the report statement alone: %.1f us\n",
                double(t.nsecsElapsed()) / 1000.0 / 50);
    sqlite3_close(db);
    return 0;
}
