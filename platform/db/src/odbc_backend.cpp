/*
 * Runs SQL through the ODBC driver manager and returns rows as variants. openOdbc() sets up the
 * environment and connection handles, and execute() rewrites the named parameters as markers,
 * binds their values, runs the statement and hands its handle to a cursor that reads row by row.
 * Connection and cursors share the handles through one reference-counted OdbcEnv, so a cursor
 * still works after its connection object is gone. That shared state also records the statement in
 * progress, which lets another thread cancel it. Failures become DatabaseError carrying the
 * driver's own messages.
 */
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>

#include "sqlscan_p.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <memory>
#include <vector>

namespace corvanta::db {

namespace {

// Joins the driver's messages for a handle, one per line. ODBC keeps them on the handle, so they
// must be read before the handle is freed or used for another call.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList lines;
    SQLCHAR state[8];
    SQLINTEGER native = 0;
    SQLCHAR text[1024];
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1;
         SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(text), len);
    return lines.join(QLatin1Char('\n'));
}

bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The ODBC statement text: every ":name" occurrence becomes a "?" marker, bound in order.
QString questionMarks(const QString& sql) {
    // Copies the text between occurrences and puts one marker per occurrence: "a = :x OR b = :x"
    // becomes "a = ? OR b = ?". The caller must therefore supply x twice, as Query::boundParams()
    // does by using the same scanner.
    QString out;
    qsizetype copied = 0;
    detail::scanParameters(sql, [&](qsizetype start, qsizetype end) {
        out += QStringView(sql).mid(copied, start - copied);
        out += QLatin1Char('?');
        copied = end;
    });
    out += QStringView(sql).mid(copied);
    return out;
}

// Owner of the environment and connection handles. The last shared_ptr to go, from the connection
// or from a cursor, disconnects and frees them.
struct OdbcEnv {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The statement running now, for SQLCancel from another thread; the time limit of new statements.
    std::atomic<SQLHSTMT> running{SQL_NULL_HSTMT};
    // Zero means that no limit is set. It is read when a statement is created, so a change does
    // not affect a cursor already open.
    int timeoutSeconds = 0;
    ~OdbcEnv() {
        // ODBC requires this order: disconnect, free the connection, then free the environment it
        // was allocated from.
        if (dbc != SQL_NULL_HDBC) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

class OdbcCursor : public Cursor {
public:
    // Takes ownership of an executed statement. Names and SQL types are read once here, because
    // column() picks its conversion by type for every row.
    OdbcCursor(std::shared_ptr<OdbcEnv> env, SQLHSTMT stmt, std::vector<QByteArray> buffers)
        : env_(std::move(env)), stmt_(stmt), buffers_(std::move(buffers)) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt_, &cols);
        for (SQLSMALLINT i = 1; i <= cols; ++i) {
            SQLCHAR name[256];
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(stmt_, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
            names_ << QString::fromUtf8(reinterpret_cast<const char*>(name), nameLen);
            types_.push_back(type);
        }
    }
    // The statement is freed in the body, before the env_ member lets go of the connection the
    // statement belongs to.
    ~OdbcCursor() override { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    int columnCount() const override { return int(names_.size()); }
    QString columnName(int i) const override { return names_.value(i); }
    bool fetch(QVector<core::Variant>& row) override {
        // Published only while the driver call runs, so that cancel() has a target; between calls
        // there is nothing to cancel.
        env_->running = stmt_;
        const SQLRETURN rc = SQLFetch(stmt_);
        env_->running = SQL_NULL_HSTMT;
        if (rc == SQL_NO_DATA)
            return false;
        if (!ok(rc))
            throw DatabaseError(QStringLiteral("Erro ao ler linhas do banco de dados"),
                                diagnostics(SQL_HANDLE_STMT, stmt_));
        row.resize(int(names_.size()));
        // Columns are read from left to right, since many drivers allow SQLGetData only in
        // ascending column order. ODBC numbers them from 1, hence i + 1.
        for (int i = 0; i < int(names_.size()); ++i)
            row[i] = column(SQLUSMALLINT(i + 1), types_[size_t(i)]);
        return true;
    }

private:
    // Reads one value of the current row. A NULL shows up only in the indicator, which is why it
    // is checked before the value is used.
    core::Variant column(SQLUSMALLINT col, SQLSMALLINT type) {
        SQLLEN ind = 0;
        switch (type) {
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_TINYINT:
        case SQL_BIGINT: {
            SQLBIGINT v = 0;
            SQLGetData(stmt_, col, SQL_C_SBIGINT, &v, 0, &ind);
            return ind == SQL_NULL_DATA ? core::Variant() : core::Variant(qint64(v));
        }
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE: {
            double v = 0;
            SQLGetData(stmt_, col, SQL_C_DOUBLE, &v, 0, &ind);
            return ind == SQL_NULL_DATA ? core::Variant() : core::Variant(v);
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT ts{};
            SQLGetData(stmt_, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
            if (ind == SQL_NULL_DATA)
                return core::Variant();
            return core::Variant(
                QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second)));
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            QByteArray out;
            char buf[8192];
            SQLRETURN rc;
            // Long values arrive in pieces, with ind giving the bytes that remained before the
            // call, or SQL_NO_TOTAL. For 20000 bytes the calls report 20000, 11808 and 3616, and
            // 8192, 8192 and 3616 bytes are appended; the last returns SQL_SUCCESS and ends the
            // loop.
            while ((rc = SQLGetData(stmt_, col, SQL_C_BINARY, buf, sizeof buf, &ind)) != SQL_NO_DATA &&
                   ok(rc)) {
                if (ind == SQL_NULL_DATA)
                    return core::Variant();
                const SQLLEN got =
                    (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? SQLLEN(sizeof buf) : ind;
                out.append(buf, int(got));
                if (rc == SQL_SUCCESS)
                    break;
            }
            return core::Variant(out);
        }
        // Types not listed above are requested as text, leaving the conversion to the driver.
        default: {
            QByteArray out;
            char buf[4096];
            SQLRETURN rc;
            while ((rc = SQLGetData(stmt_, col, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA &&
                   ok(rc)) {
                if (ind == SQL_NULL_DATA)
                    return core::Variant();
                // The driver ends each piece with a NUL, which takes one byte of the buffer. A
                // text of 5000 bytes comes as 4095 and then 905.
                const SQLLEN room = SQLLEN(sizeof buf) - 1;
                const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
                out.append(buf, int(got));
                if (rc == SQL_SUCCESS)
                    break;
            }
            // Decoded only once the pieces are joined, because a multibyte UTF-8 character may be
            // split between two of them.
            return core::Variant(QString::fromUtf8(out));
        }
        }
    }

    std::shared_ptr<OdbcEnv> env_;
    SQLHSTMT stmt_;
    std::vector<QByteArray> buffers_; // parameter data bound for the statement's life
    QStringList names_;
    std::vector<SQLSMALLINT> types_;
};

// Result of a statement without columns, such as an UPDATE. Query::open() recognises it by its
// column count of 0, and Query::execSql() finds no rows to read.
class EmptyOdbcCursor : public Cursor {
public:
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    bool fetch(QVector<core::Variant>&) override { return false; }
};

class OdbcConnection : public Connection {
public:
    OdbcConnection(Session* s, std::shared_ptr<OdbcEnv> env) : Connection(s), env_(std::move(env)) {}
    QString backendName() const override { return QStringLiteral("ODBC"); }

    // Values are bound by position: params[i] goes to marker i + 1, so params needs one entry per
    // occurrence in the text, in the same order. Until the cursor takes it over, the statement is
    // a raw handle that each way out has to free.
    std::unique_ptr<Cursor> execute(const QString& oracleSql, const QVector<BoundParam>& params) override {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, env_->dbc, &stmt)))
            throw DatabaseError(QStringLiteral("Erro ao criar instrução"),
                                diagnostics(SQL_HANDLE_DBC, env_->dbc));
        if (env_->timeoutSeconds > 0)
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(env_->timeoutSeconds)), 0);
        // Always throws, so callers do not continue after it. The messages are collected first,
        // because freeing the handle discards them.
        auto fail = [&](const QString& what) {
            const QString native = diagnostics(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw DatabaseError(what, native);
        };
        const QByteArray text = questionMarks(oracleSql).toUtf8();
        if (!ok(SQLPrepare(stmt, (SQLCHAR*)text.constData(), SQLINTEGER(text.size()))))
            fail(QStringLiteral("Erro ao preparar a instrução SQL"));
        // Buffers and indicators must stay put until the statement has run.
        std::vector<QByteArray> buffers(size_t(params.size()));
        // Both vectors get their full size before binding. Growing them in the loop would move the
        // indicators whose addresses the driver already holds.
        std::vector<SQLLEN> ind(size_t(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            const core::Variant& v = params[i].value;
            QByteArray& b = buffers[size_t(i)];
            SQLLEN& n = ind[size_t(i)];
            SQLRETURN rc;
            const SQLUSMALLINT pos = SQLUSMALLINT(i + 1);
            switch (v.type()) {
            case core::Variant::Type::Null:
                // The indicator alone marks the NULL, so no data pointer is given; the size of 1
                // only fills in the declaration of the type.
                n = SQL_NULL_DATA;
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                      &n);
                break;
            case core::Variant::Type::Integer: {
                const SQLBIGINT x = v.toInt();
                // The bytes are copied into the buffer because x ends with this block, while the
                // driver reads the value only at SQLExecute.
                b = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                // A fixed-length type takes its size from the C type; the indicator only has to
                // differ from SQL_NULL_DATA.
                n = 0;
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, b.data(),
                                      0, &n);
                break;
            }
            case core::Variant::Type::Float: {
                const double x = v.toDouble();
                b = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                n = 0;
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, b.data(), 0,
                                      &n);
                break;
            }
            case core::Variant::Type::DateTime: {
                const QDateTime dt = v.toDateTime();
                SQL_TIMESTAMP_STRUCT ts{};
                ts.year = SQLSMALLINT(dt.date().year());
                ts.month = SQLUSMALLINT(dt.date().month());
                ts.day = SQLUSMALLINT(dt.date().day());
                ts.hour = SQLUSMALLINT(dt.time().hour());
                ts.minute = SQLUSMALLINT(dt.time().minute());
                ts.second = SQLUSMALLINT(dt.time().second());
                b = QByteArray(reinterpret_cast<const char*>(&ts), sizeof ts);
                n = sizeof ts;
                // The column size of 19 is the length of "yyyy-mm-dd hh:mm:ss", with 0 digits for
                // fractions of a second.
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                      19, 0, b.data(), 0, &n);
                break;
            }
            case core::Variant::Type::Bytes:
                b = v.toBytes();
                n = b.size();
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                      SQLULEN(b.size()), 0, b.data(), b.size(), &n);
                break;
            case core::Variant::Type::Text:
            default:
                b = v.toString().toUtf8();
                n = b.size();
                // Size and indicator count UTF-8 bytes, not characters: "ção" has 3 characters but
                // 5 bytes. The declared size is kept at 1 or more, while the indicator still gives
                // the true length.
                rc = SQLBindParameter(stmt, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                      SQLULEN(qMax<qsizetype>(b.size(), 1)), 0, b.data(), b.size(), &n);
                break;
            }
            if (!ok(rc))
                fail(QStringLiteral("Erro ao associar o parâmetro '%1'").arg(params[i].name));
        }
        env_->running = stmt;
        const SQLRETURN rc = SQLExecute(stmt);
        env_->running = SQL_NULL_HSTMT;
        // ODBC 3 returns SQL_NO_DATA for an UPDATE or DELETE that matched no rows, which is a
        // normal outcome.
        if (!ok(rc) && rc != SQL_NO_DATA)
            fail(QStringLiteral("Erro ao executar a instrução SQL"));
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt, &cols);
        // No cursor will own the statement in this case, so it is freed here.
        if (cols == 0) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            return std::make_unique<EmptyOdbcCursor>();
        }
        // The handle and the parameter buffers pass to the cursor. Moving the vector leaves the
        // byte data where the driver was told it is.
        return std::make_unique<OdbcCursor>(env_, stmt, std::move(buffers));
    }
    // A negative value is stored as 0, the same as no limit.
    void setStatementTimeout(int seconds) override { env_->timeoutSeconds = seconds > 0 ? seconds : 0; }
    // Another thread's call: the driver stops the statement, which then fails with the server's error.
    void cancel() override {
        if (SQLHSTMT running = env_->running)
            SQLCancel(running);
    }
    void commit() override { SQLEndTran(SQL_HANDLE_DBC, env_->dbc, SQL_COMMIT); }
    void rollback() override { SQLEndTran(SQL_HANDLE_DBC, env_->dbc, SQL_ROLLBACK); }

private:
    std::shared_ptr<OdbcEnv> env_;
};

} // namespace

// Each failure below throws, and the local shared_ptr then frees whatever handles were allocated
// up to that point.
std::unique_ptr<Connection> openOdbc(Session* session, const QString& connectionString) {
    auto env = std::make_shared<OdbcEnv>();
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env->env)))
        throw DatabaseError(QStringLiteral("ODBC indisponível"));
    // The version must be declared before a connection handle is allocated; without it the driver
    // manager refuses the allocation.
    SQLSetEnvAttr(env->env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env->env, &env->dbc)))
        throw DatabaseError(QStringLiteral("ODBC indisponível"), diagnostics(SQL_HANDLE_ENV, env->env));
    const QByteArray cs = connectionString.toUtf8();
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // With NOPROMPT the driver shows no dialog: a connection string that lacks something fails
    // here.
    const SQLRETURN rc = SQLDriverConnect(env->dbc, nullptr, (SQLCHAR*)cs.constData(), SQLSMALLINT(cs.size()),
                                          out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        // The connection string carries the password: the message names only the data source.
        QString dsn = connectionString.section(QLatin1Char(';'), 0, 0);
        throw DatabaseError(QStringLiteral("Não foi possível conectar à fonte de dados ODBC %1").arg(dsn),
                            diagnostics(SQL_HANDLE_DBC, env->dbc));
    }
    return std::make_unique<OdbcConnection>(session, std::move(env));
}

} // namespace corvanta::db
