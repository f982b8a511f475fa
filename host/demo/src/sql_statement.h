#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

namespace corvanta::host::demo {

//! A failure of a server routine; what() is the Oracle-like text the caller sees ("ORA-20001: ...").
class RoutineError : public std::runtime_error {
public:
    explicit RoutineError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

//! One prepared statement, finalized on destruction. Errors throw RoutineError.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, qint64 v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, int v) { return bind(i, qint64(v)); }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const QString& v) {
        if (v.isNull()) {
            sqlite3_bind_null(stmt_, i);
        } else {
            const QByteArray u = v.toUtf8();
            sqlite3_bind_text(stmt_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Statement& bind(int i, const char* v) { return bind(i, QString::fromUtf8(v)); }
    Statement& bind(int i, const QByteArray& v) {
        sqlite3_bind_blob(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    //! Binds the value as it came in, keeping its type.
    Statement& bindValue(int i, sqlite3_value* v) {
        sqlite3_bind_value(stmt_, i, v);
        return *this;
    }

    //! Steps once: true on a row, false when done.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
        return false;
    }
    //! Runs a statement without rows and makes it ready to run again with new values.
    void exec() {
        step();
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    //! Makes a stepped statement ready to run again, keeping its values.
    void reset() { sqlite3_reset(stmt_); }

    bool isNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    qint64 integer(int c) const { return sqlite3_column_int64(stmt_, c); }
    double real(int c) const { return sqlite3_column_double(stmt_, c); }
    QString text(int c) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, c)) : QString();
    }
    QByteArray blob(int c) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
        return p ? QByteArray(p, sqlite3_column_bytes(stmt_, c)) : QByteArray();
    }

private:
    [[noreturn]] void fail() {
        throw RoutineError(QStringLiteral("ORA-20000: ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace corvanta::host::demo
