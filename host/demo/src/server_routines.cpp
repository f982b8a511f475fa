/*
 * Puts the Oracle packages' server-side routines into a SQLite connection as SQL functions, plus
 * one table-valued function for stock balances. registerServerRoutines builds a single
 * SessionState for the connection and hands every scalar function a shared reference to it, so a
 * company, role or NLS setting stored by one call is seen by the next. Inconsistencies are first
 * queued in that state, by an explicit call or by the invoice check, then written to their table
 * and later deleted by separate calls. Failures are thrown as exceptions with Oracle-style texts
 * and become SQL errors before control returns to SQLite. The stock balance is a virtual table
 * that keeps its arguments and its single result row in the cursor and uses no session state.
 */
#include "server_routines.h"

#include "password_hash.h"
#include "sql_statement.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace corvanta::host::demo {

namespace {

// One accounting inconsistency, held entirely as text just as the SQL arguments arrived. The
// company and key become integers only in the INSERT of gravaInconsistencia.
struct Inconsistencia {
    QString empresa;
    QString data;
    QString chave;
    QString especie;
    QString documento;
    QString descricao;
};

// What an Oracle session keeps in package variables: it lives as long as the connection.
struct SessionState {
    sqlite3* db = nullptr;
    // Asked again at each use instead of being stored as a name, so a change of user is followed
    // without registering the routines again.
    std::function<QString()> userName;
    // Company 1 is in force until setEmpresa stores another.
    qint64 empresa = 1;
    QString papel;
    // Empty until setNlsParameters runs; before that getNlsParameter returns NULL even for the
    // names in defaultNls.
    std::map<QString, QString> nls;
    // Queued but not yet in the table; gravaInconsistencia moves them there.
    std::vector<Inconsistencia> pendentes;
    // Rowids of the rows this session inserted, kept so that zeraInconsistencia can delete exactly
    // those.
    std::vector<qint64> gravadas;

    QString user() const { return userName ? userName().trimmed() : QString(); }
};
using StatePtr = std::shared_ptr<SessionState>;

// The user data is a heap-allocated shared_ptr, not the state itself, hence the double
// dereference.
SessionState& stateOf(sqlite3_context* ctx) {
    return **static_cast<StatePtr*>(sqlite3_user_data(ctx));
}

void destroyState(void* p) {
    delete static_cast<StatePtr*>(p);
}

// SQL NULL gives a null QString. The text must be fetched before the byte count, because
// sqlite3_value_text may convert the value to UTF-8 and sqlite3_value_bytes then reports the
// length of that converted form.
QString textArg(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNullArg(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// A numeric argument as Oracle would convert it; throws the conversion error Oracle raises.
double numberArg(sqlite3_value* v) {
    // SQLite first tries its own conversion, so the text '12' already arrives as an integer. What
    // it can't read falls to the default branch, where a decimal comma is accepted: '1,5' becomes
    // 1.5, while '1.234,5' becomes '1.234.5' and raises the error. NULL also ends in that error,
    // so callers that give NULL a meaning test isNullArg first.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        bool ok = false;
        const double d = textArg(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw RoutineError(QStringLiteral("ORA-01722: número inválido"));
        return d;
    }
    }
}

// A null QString comes out as empty text, not as SQL NULL; callers that want NULL call
// sqlite3_result_null themselves.
void setText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the byte array dies when
    // this function returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Runs the body of a routine and turns an exception into the SQL error of the calling statement.
// SQLite is C code, so an exception must not travel through its stack frames; a routine whose body
// can throw belongs inside this wrapper.
template <class F> void guarded(sqlite3_context* ctx, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// --- QUENO.PKG_QUENO -------------------------------------------------------------------------------

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNullArg(argv[0]))
            throw RoutineError(QStringLiteral("ORA-20001: Código da empresa não informado."));
        // The conversion finishes before the assignment, so a bad argument leaves the previous
        // company in force. Fractions are rounded to the nearest integer: 2.6 selects company 3.
        stateOf(ctx).empresa = std::llround(numberArg(argv[0]));
        sqlite3_result_null(ctx);
    });
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, stateOf(ctx).empresa);
}

// --- QUENO.SET_NLS_PARAMETERS ----------------------------------------------------------------------

const std::map<QString, QString>& defaultNls() {
    static const std::map<QString, QString> nls = {
        {QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("DD/MM/YYYY")},
        {QStringLiteral("NLS_LANGUAGE"), QStringLiteral("BRAZILIAN PORTUGUESE")},
        {QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(",.")},
        {QStringLiteral("NLS_SORT"), QStringLiteral("BINARY")},
        {QStringLiteral("NLS_TERRITORY"), QStringLiteral("BRAZIL")},
    };
    return nls;
}

void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        // Starts from the defaults and lets table rows override or extend them. The work is done
        // on a local copy that replaces the session's map only after the whole table was read, so
        // a database error keeps the earlier settings.
        std::map<QString, QString> nls = defaultNls();
        Statement q(st.db, "SELECT PARAMETRO, VALOR FROM QUENO__NLS_PARAMETRO");
        while (q.step())
            nls[q.text(0).trimmed().toUpper()] = q.text(1);
        st.nls = std::move(nls);
        sqlite3_result_null(ctx);
    });
}

void getNlsParameter(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const SessionState& st = stateOf(ctx);
    const auto it = st.nls.find(textArg(argv[0]).trimmed().toUpper());
    if (it == st.nls.end())
        sqlite3_result_null(ctx);
    else
        setText(ctx, it->second);
}

// --- QUENO.PKG_ERRO.MENSAGEM_ERRO ------------------------------------------------------------------

const char* const kMensagemPadrao =
    "Ocorreu um erro não previsto no banco de dados. Copie as informações técnicas (botão direito do "
    "mouse sobre a mensagem) e envie-as ao suporte.";

// Errors raised by the database's own routines (ORA-20000 to ORA-20999) already carry the user's text;
// the rest is looked up in QUENO.MENSAGEM_ERRO by a part of the raw text.
QString translateError(sqlite3* db, const QString& raw) {
    // Takes the text after the first ORA-20nnn code up to the end of that line, so stack lines
    // that follow are dropped: 'ORA-20001: Nota X' followed by a line 'ORA-06512: ...' gives 'Nota
    // X'. A code with no text after it goes on to the table lookup.
    static const QRegularExpression applicationError(QStringLiteral("ORA-20\\d\\d\\d:\\s*([^\\r\\n]*)"));
    const QRegularExpressionMatch m = applicationError.match(raw);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty())
        return m.captured(1).trimmed();

    QString fallback;
    if (!raw.trimmed().isEmpty()) {
        Statement q(db, "SELECT TEXTO_ORIGINAL, MENSAGEM FROM QUENO__MENSAGEM_ERRO ORDER BY SEQUENCIA");
        // Rows are tried in SEQUENCIA order and the first whose text occurs in the raw message
        // wins, so specific texts need lower sequence numbers than general ones. A row without
        // TEXTO_ORIGINAL is the catch-all: the first such row is remembered, but the scan goes on
        // because a later row may still match.
        while (q.step()) {
            if (q.isNull(0)) {
                if (fallback.isNull())
                    fallback = q.text(1);
            } else if (raw.contains(q.text(0), Qt::CaseInsensitive)) {
                return q.text(1);
            }
        }
    } else {
        // With no raw text there is nothing to compare, so only the catch-all row is fetched.
        Statement q(db, "SELECT MENSAGEM FROM QUENO__MENSAGEM_ERRO WHERE TEXTO_ORIGINAL IS NULL "
                        "ORDER BY SEQUENCIA LIMIT 1");
        if (q.step())
            fallback = q.text(0);
    }
    // The built-in message is the last resort, for when the table offers no catch-all message.
    return fallback.isNull() ? QString::fromUtf8(kMensagemPadrao) : fallback;
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { setText(ctx, translateError(stateOf(ctx).db, textArg(argv[0]))); });
}

// --- QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL ----------------------------------------------------------

void registraInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // Only queues the entry in memory; the table is untouched until gravaInconsistencia runs.
        stateOf(ctx).pendentes.push_back({textArg(argv[0]), textArg(argv[1]), textArg(argv[2]),
                                          textArg(argv[3]), textArg(argv[4]), textArg(argv[5])});
        sqlite3_result_null(ctx);
    });
}

void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        Statement ins(st.db, "INSERT INTO QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO "
                             "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, USUARIO) "
                             "VALUES (CAST(?1 AS INTEGER), ?2, CAST(?3 AS INTEGER), ?4, ?5, ?6, ?7)");
        const QString user = st.user();
        for (const Inconsistencia& i : st.pendentes) {
            // The company and key are bound as text and cast to integers by the statement prepared
            // above.
            ins.bind(1, i.empresa).bind(2, i.data).bind(3, i.chave).bind(4, i.especie);
            ins.bind(5, i.documento).bind(6, i.descricao).bind(7, user);
            ins.exec();
            // Must be read right after each insert, since the connection remembers only its latest
            // rowid.
            st.gravadas.push_back(sqlite3_last_insert_rowid(st.db));
        }
        // Emptied once every row is stored, so a second call does not insert the same entries
        // again.
        st.pendentes.clear();
        sqlite3_result_null(ctx);
    });
}

void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        // Removes only what this session wrote, leaving other sessions' rows alone. It relies on
        // SEQUENCIAL_INCONSISTENCIA holding the rowid that gravaInconsistencia recorded.
        Statement del(st.db, "DELETE FROM QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO "
                             "WHERE SEQUENCIAL_INCONSISTENCIA = ?1");
        for (qint64 id : st.gravadas) {
            del.bind(1, id);
            del.exec();
        }
        st.gravadas.clear();
        st.pendentes.clear();
        sqlite3_result_null(ctx);
    });
}

// --- QUENO_FIS.PKG_CONTABILIZACAO: the online accounting of an issued invoice ------------------------

void contabilizaNotaSaida(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Checks the invoice without writing to any table: NULL means no inconsistency was found.
    // Otherwise the findings stay queued in pendentes and an error is raised, after which the
    // caller can store them with gravaInconsistencia.
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        // Drops what earlier calls left, so that the queue and the count in the error refer to
        // this invoice alone.
        st.pendentes.clear();
        // The LEFT JOIN keeps an invoice whose operation code has no matching row; its account is
        // then NULL and is reported below. TOTAL yields 0.0 where SUM would yield NULL, so an
        // invoice without items of type 1 is compared against zero.
        Statement q(st.db,
                    "SELECT N.CODIGO_EMPRESA, N.DATA_EMISSAO, N.NOTA_SAIDA, N.CODIGO_NATUREZA_OPERACAO, "
                    "       O.DESCRICAO, O.CONTA_CONTABIL, N.TOTAL_PRODUTOS, "
                    "       (SELECT TOTAL(I.TOTAL_ITEM) FROM QUENO_VEN__ITEM_SAIDA_PRODUTO I "
                    "         WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND I.TIPO = 1) "
                    "  FROM QUENO_VEN__NOTA_SAIDA N "
                    "  LEFT JOIN QUENO_FIS__NATUREZA_OPERACAO O "
                    "    ON O.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO "
                    " WHERE N.SEQUENCIAL_NOTA_SAIDA = ?1");
        q.bindValue(1, argv[0]);
        if (!q.step())
            throw RoutineError(
                QStringLiteral("ORA-20001: Nota fiscal de saída %1 não encontrada.").arg(textArg(argv[0])));
        const QString empresa = q.text(0), data = q.text(1), nota = q.text(2), cfop = q.text(3);
        const QString chave = textArg(argv[0]);
        const QString especie = QStringLiteral("NOTA FISCAL DE SAÍDA");
        const QString documento = QStringLiteral("NF ") + nota;
        if (q.isNull(5) || q.text(5).trimmed().isEmpty())
            st.pendentes.push_back(
                {empresa, data, chave, especie, documento,
                 QStringLiteral("Natureza de operação %1 - %2 sem conta contábil de receita "
                                "configurada; a nota não pode ser contabilizada.")
                     .arg(cfop, q.text(4))});
        // Half a cent of tolerance absorbs floating-point noise but still catches a one-cent
        // difference: 100.00 against 100.01 is reported, 0.1 + 0.2 against 0.3 is not.
        if (std::fabs(q.real(6) - q.real(7)) >= 0.005)
            st.pendentes.push_back(
                {empresa, data, chave, especie, documento,
                 QStringLiteral("Total dos produtos da nota (%1) difere da soma dos itens (%2).")
                     .arg(q.real(6), 0, 'f', 2)
                     .arg(q.real(7), 0, 'f', 2)});
        // Both checks run before the error is raised, so one call can report two findings. The
        // ORA-20950 prefix falls in the range translateError recognizes, which lets the user see
        // the text from 'CTB_ONLINE' on.
        if (!st.pendentes.empty())
            throw RoutineError(
                QStringLiteral("ORA-20950: CTB_ONLINE - Foram encontradas %1 inconsistência(s) na "
                               "contabilização on-line da nota fiscal %2.")
                    .arg(st.pendentes.size())
                    .arg(nota));
        sqlite3_result_null(ctx);
    });
}

// --- QUENO.PERMISSAO_EMPRESA -----------------------------------------------------------------------

void permissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        // No company means no permission, answered as 0 instead of the conversion error numberArg
        // would raise for NULL.
        if (isNullArg(argv[0])) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        // The user must be active in both cases: either flagged for all companies or linked to the
        // requested one. An unknown user finds no row and gets 0.
        Statement q(st.db, "SELECT 1 FROM QUENO__USUARIO U "
                           " WHERE UPPER(U.USUARIO) = UPPER(?1) AND U.ATIVO = 1 "
                           "   AND (U.TODAS_EMPRESAS = 1 OR EXISTS (SELECT 1 FROM QUENO__USUARIO_EMPRESA E "
                           "        WHERE UPPER(E.USUARIO) = UPPER(U.USUARIO) AND E.CODIGO_EMPRESA = ?2))");
        q.bind(1, st.user()).bind(2, qint64(std::llround(numberArg(argv[0]))));
        sqlite3_result_int(ctx, q.step() ? 1 : 0);
    });
}

// --- SET ROLE ... IDENTIFIED BY ... ----------------------------------------------------------------

QString unquote(const QString& name, bool foldCase) {
    // Follows Oracle's identifier rule: "Fiscal" in quotes keeps its case and loses the quotes,
    // while fiscal without quotes is folded to FISCAL. Passwords go through the same function with
    // folding off. The minimum length of two keeps a lone quote from counting as both the opening
    // and the closing one.
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return foldCase ? t.toUpper() : t;
}

void setRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        SessionState& st = stateOf(ctx);
        const QString role = unquote(textArg(argv[0]), true);
        Statement q(st.db, "SELECT ITERACOES, SALT, HASH_SENHA FROM QUENO__PAPEL WHERE NOME_PAPEL = ?1");
        q.bind(1, role);
        if (!q.step())
            throw RoutineError(QStringLiteral("ORA-01919: a função '%1' não existe").arg(role));
        const PasswordHash stored{int(q.integer(0)), q.blob(1), q.blob(2)};
        const QString password = unquote(textArg(argv[1]), false);
        // The password is checked before anything changes, so a failed attempt leaves the stored
        // hash and the active role as they were.
        if (!verifyPassword(password, stored))
            throw RoutineError(
                QStringLiteral("ORA-01979: senha ausente ou inválida para a função '%1'").arg(role));
        if (stored.iterations < hashIterations()) {
            // A hash of an older, cheaper cost is replaced by one of today's cost once the password is
            // known to be right.
            const PasswordHash fresh = hashPassword(password);
            Statement up(st.db, "UPDATE QUENO__PAPEL SET ALGORITMO = 'PBKDF2-HMAC-SHA256', ITERACOES = ?2, "
                                "SALT = ?3, HASH_SENHA = ?4 WHERE NOME_PAPEL = ?1");
            up.bind(1, role).bind(2, fresh.iterations).bind(3, fresh.salt).bind(4, fresh.hash);
            up.exec();
        }
        // Set last, so an error in the hash update also keeps the previous role.
        st.papel = role;
        sqlite3_result_null(ctx);
    });
}

void currentRole(sqlite3_context* ctx, int, sqlite3_value**) {
    const SessionState& st = stateOf(ctx);
    if (st.papel.isEmpty())
        sqlite3_result_null(ctx);
    else
        setText(ctx, st.papel);
}

// --- QUENO_VEN.PKG_PEDIDO.DATAS_VENCIMENTO ---------------------------------------------------------

void datasVencimento(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        Statement q(stateOf(ctx).db, "SELECT DATA_VENCIMENTO FROM QUENO_VEN__PEDIDO_VENCIMENTO "
                                     " WHERE SEQUENCIAL_PEDIDO = ?1 ORDER BY PARCELA");
        // The argument is bound as it came; a NULL order matches no row and the result is NULL.
        q.bindValue(1, argv[0]);
        QStringList datas;
        while (q.step()) {
            // Only the first ten characters count, which drops a time part: '2024-03-05 00:00:00'
            // becomes '05/03/2024'. Several instalments are joined with blanks in PARCELA order,
            // such as '05/03/2024 04/04/2024'.
            const QDate d = QDate::fromString(q.text(0).left(10), QStringLiteral("yyyy-MM-dd"));
            datas << d.toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (datas.isEmpty())
            sqlite3_result_null(ctx);
        else
            setText(ctx, datas.join(QLatin1Char(' ')));
    });
}

// --- QUENO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL, a table function of one row ---------------

enum SaldoColumn { ColPeso, ColQuantidade, ColEmpresa, ColAlmoxarifado, ColMaterial, ColData, ColCount };

// The SQLite base must stay the first member, because the callbacks cast between sqlite3_vtab
// pointers and this type.
struct SaldoTable {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
};

// As with SaldoTable, the base comes first for the casts. One cursor holds the single result row,
// and eof tells whether that row is still to be read.
struct SaldoCursor {
    sqlite3_vtab_cursor base{};
    bool eof = true;
    double peso = 0;
    double quantidade = 0;
    // Owned copies of company, warehouse, material and date, in that order; the values passed to
    // saldoFilter are valid only during that call.
    sqlite3_value* args[4] = {nullptr, nullptr, nullptr, nullptr};

    // Resetting each pointer lets this run repeatedly, before every new filter and on closing;
    // freeing a null value does nothing.
    void clearArgs() {
        for (auto*& a : args) {
            sqlite3_value_free(a);
            a = nullptr;
        }
    }
};

int saldoConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    // The column order must match SaldoColumn, since SQLite identifies columns by position. Hidden
    // columns receive the arguments when the table is called like a function.
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(PESO REAL, QUANTIDADE REAL, P_EMPRESA HIDDEN, "
                                            "P_ALMOXARIFADO HIDDEN, P_MATERIAL HIDDEN, P_DATA HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new SaldoTable;
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}

int saldoDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<SaldoTable*>(vt);
    return SQLITE_OK;
}

// Every argument must come as an equality on its hidden column; idxNum tells which ones came.
int saldoBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int where[4] = {-1, -1, -1, -1};
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Conditions on the two result columns, on the rowid, or with another operator are left
        // for SQLite to test itself.
        if (c.iColumn < ColEmpresa || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // The argument exists but its value isn't available in this join order. Rejecting the plan
        // makes SQLite try another in which the table supplying the value comes first.
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        where[c.iColumn - ColEmpresa] = i;
    }
    // Bit k of the mask stands for argument k, and values are numbered in the same order whatever
    // the order in the query. All four give mask 15 and positions 1 to 4; company and material
    // alone give 1 + 4 = 5, which saldoFilter refuses.
    int mask = 0, next = 1;
    for (int k = 0; k < 4; ++k) {
        if (where[k] < 0)
            continue;
        mask |= 1 << k;
        info->aConstraintUsage[where[k]].argvIndex = next++;
        // Asks SQLite not to test the equality again: with a NULL argument, such as no warehouse,
        // that comparison would not be true and the row would be lost.
        info->aConstraintUsage[where[k]].omit = 1;
    }
    info->idxNum = mask;
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    return SQLITE_OK;
}

int saldoOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* c = new SaldoCursor;
    *out = &c->base;
    return SQLITE_OK;
}

int saldoClose(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<SaldoCursor*>(cur);
    // The copied arguments must be released first, as the cursor has no destructor that would do
    // it.
    c->clearArgs();
    delete c;
    return SQLITE_OK;
}

int saldoFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<SaldoCursor*>(cur);
    auto* table = reinterpret_cast<SaldoTable*>(cur->pVtab);
    // SQLite may filter the same cursor repeatedly, for instance once per outer row of a join, so
    // the previous run's copies and position are discarded.
    c->clearArgs();
    c->eof = true;
    // Anything but all four arguments is refused here, which also guarantees that argv[0] to
    // argv[3] exist and stand in the expected order.
    if (idxNum != 0xF || argc != 4) {
        // SQLite frees zErrMsg itself, so the text must come from its allocator, and an earlier
        // message is released before being replaced.
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("ORA-06553: PLS-306: número ou tipos de argumentos errados na "
                                              "chamada de 'PPL_SALDO_ESTOQUE_ATUAL'");
        return SQLITE_ERROR;
    }
    for (int k = 0; k < 4; ++k)
        c->args[k] = sqlite3_value_dup(argv[k]);
    c->peso = 0;
    c->quantidade = 0;
    // A product without material or a call without company has no stock; warehouse 0 (or none) is every
    // warehouse of the company; the balance counts every movement up to the end of the given day.
    if (!isNullArg(argv[0]) && !isNullArg(argv[2])) {
        try {
            // Type 'E' adds and every other type subtracts: 100 in and 30 out leave 70, and no
            // movements leave 0. The date limit is the start of the next day, so for 2024-03-05 a
            // movement at 17:30 that day counts and one dated 2024-03-06 does not.
            Statement q(table->db,
                        "SELECT TOTAL(CASE TIPO_MOVIMENTO WHEN 'E' THEN PESO ELSE -PESO END), "
                        "       TOTAL(CASE TIPO_MOVIMENTO WHEN 'E' THEN QUANTIDADE ELSE -QUANTIDADE END) "
                        "  FROM QUENO_MAT__MOVIMENTO_ESTOQUE "
                        " WHERE CODIGO_EMPRESA = ?1 AND CODIGO_MATERIAL = ?3 "
                        "   AND (IFNULL(?2, 0) = 0 OR CODIGO_ALMOXARIFADO = ?2) "
                        "   AND DATA_MOVIMENTO < DATE(?4, '+1 day')");
            q.bind(1, qint64(std::llround(numberArg(argv[0]))));
            // NULL stays NULL here and the query's IFNULL turns it into 0, meaning every
            // warehouse.
            if (isNullArg(argv[1]))
                q.bindNull(2);
            else
                q.bind(2, qint64(std::llround(numberArg(argv[1]))));
            q.bind(3, qint64(std::llround(numberArg(argv[2]))));
            // Without a date the balance is taken up to the end of today.
            if (isNullArg(argv[3]))
                q.bind(4, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            else
                q.bindValue(4, argv[3]);
            if (q.step()) {
                c->peso = q.real(0);
                c->quantidade = q.real(1);
            }
        } catch (const std::exception& e) {
            sqlite3_free(table->base.zErrMsg);
            // There is no function context here, so the error travels through the table instead of
            // through guarded. The '%s' keeps percent signs in the message from being read as
            // format codes.
            table->base.zErrMsg = sqlite3_mprintf("%s", e.what());
            return SQLITE_ERROR;
        }
    }
    // Reached only on success; from here the cursor stands on its one row until saldoNext ends it.
    c->eof = false;
    return SQLITE_OK;
}

int saldoNext(sqlite3_vtab_cursor* cur) {
    reinterpret_cast<SaldoCursor*>(cur)->eof = true;
    return SQLITE_OK;
}

int saldoEof(sqlite3_vtab_cursor* cur) {
    return reinterpret_cast<SaldoCursor*>(cur)->eof ? 1 : 0;
}

int saldoColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    auto* c = reinterpret_cast<SaldoCursor*>(cur);
    switch (col) {
    case ColPeso:
        sqlite3_result_double(ctx, c->peso);
        break;
    case ColQuantidade:
        sqlite3_result_double(ctx, c->quantidade);
        break;
    default:
        // The hidden columns give back the arguments, so a query can select them or SQLite can
        // compare them; P_ALMOXARIFADO, column 3, is args[1].
        if (col < ColCount && c->args[col - ColEmpresa])
            sqlite3_result_value(ctx, c->args[col - ColEmpresa]);
        else
            sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

int saldoRowid(sqlite3_vtab_cursor*, sqlite3_int64* rowid) {
    *rowid = 1;
    return SQLITE_OK;
}

// Without xUpdate the table is read-only, and the transaction callbacks can stay null because it
// stores nothing.
const sqlite3_module kSaldoModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr, // eponymous only: the function cannot be made into a table
    /* xConnect */ saldoConnect,
    /* xBestIndex */ saldoBestIndex,
    /* xDisconnect */ saldoDisconnect,
    /* xDestroy */ nullptr,
    /* xOpen */ saldoOpen,
    /* xClose */ saldoClose,
    /* xFilter */ saldoFilter,
    /* xNext */ saldoNext,
    /* xEof */ saldoEof,
    /* xColumn */ saldoColumn,
    /* xRowid */ saldoRowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

using Routine = void (*)(sqlite3_context*, int, sqlite3_value**);

// SQLite also calls destroyState when the registration itself fails, so the new reference is
// released in that case too.
void addRoutine(sqlite3* db, const StatePtr& st, const char* name, int nArg, Routine fn, int flags = 0) {
    // Each registration owns a reference to the state; the last one released frees it, which happens
    // when the connection closes or the routines are registered again.
    sqlite3_create_function_v2(db, name, nArg, SQLITE_UTF8 | flags, new StatePtr(st), fn, nullptr, nullptr,
                               destroyState);
}

// Routines that change the session's state run only from statements, never from a view or trigger
// that a database file could carry.
constexpr int kSessionChange = SQLITE_DIRECTONLY;

} // namespace

// Calling this again for the same connection starts a fresh state: company 1, no role, no NLS
// settings and empty queues. The db pointer is only borrowed and must outlive the routines, which
// holds as long as they live inside that same connection.
void registerServerRoutines(sqlite3* db, std::function<QString()> userName) {
    auto st = std::make_shared<SessionState>();
    st->db = db;
    st->userName = std::move(userName);

    addRoutine(db, st, "QUENO__PKG_QUENO__SET_EMPRESA", 1, setEmpresa, kSessionChange);
    // Routines registered without kSessionChange don't alter the session state, so views and
    // triggers may use them. None is declared deterministic, because results depend on session
    // state or table contents.
    addRoutine(db, st, "QUENO__PKG_QUENO__GET_EMPRESA", 0, getEmpresa);
    addRoutine(db, st, "QUENO__SET_NLS_PARAMETERS", 0, setNlsParameters, kSessionChange);
    addRoutine(db, st, "QUENO__GET_NLS_PARAMETER", 1, getNlsParameter);
    addRoutine(db, st, "QUENO__PKG_ERRO__MENSAGEM_ERRO", 1, mensagemErro);
    addRoutine(db, st, "QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA", 6,
               registraInconsistencia, kSessionChange);
    addRoutine(db, st, "QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, gravaInconsistencia,
               kSessionChange);
    addRoutine(db, st, "QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, zeraInconsistencia,
               kSessionChange);
    addRoutine(db, st, "QUENO_FIS__PKG_CONTABILIZACAO__CONTABILIZA_NOTA_SAIDA", 1, contabilizaNotaSaida,
               kSessionChange);
    addRoutine(db, st, "QUENO__PERMISSAO_EMPRESA", 1, permissaoEmpresa);
    addRoutine(db, st, "ORA_SET_ROLE", 2, setRole, kSessionChange);
    addRoutine(db, st, "QUENO__PAPEL_ATIVO", 0, currentRole);
    addRoutine(db, st, "QUENO_VEN__PKG_PEDIDO__DATAS_VENCIMENTO", 1, datasVencimento);
    // Needs no client data: saldoConnect receives the connection directly from SQLite.
    sqlite3_create_module_v2(db, "QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL", &kSaldoModule,
                             nullptr, nullptr);
}

} // namespace corvanta::host::demo
