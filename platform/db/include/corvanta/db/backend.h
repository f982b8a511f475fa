#pragma once

#include <corvanta/core/variant.h>

#include <QString>
#include <QVector>

#include <memory>

namespace corvanta::db {

class Session;

//! Rows of one executed statement, fetched one at a time.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    //! Fetches the next row into row (resized to columnCount()); false at the end.
    virtual bool fetch(QVector<core::Variant>& row) = 0;
};

//! One parameter occurrence's value, in the order the statement names them.
struct BoundParam {
    QString name; // lower case, without the colon
    core::Variant value;
};

//! A live connection of one backend. This object is the connection handle that a host hands to the
//! library (as an opaque pointer); it belongs to the session it was opened in.
class Connection {
public:
    explicit Connection(Session* session);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Session* session() const { return session_; }
    //! The live connection behind an opaque handle a host passed; nullptr when the value is not a
    //! connection of this process (closed, or never one).
    static Connection* fromHandle(void* handle);
    //! Backend name: "SQLITE" or "ODBC".
    virtual QString backendName() const = 0;
    //! Runs one statement of the system's (Oracle) SQL with its parameters by name. A statement that
    //! returns rows gives a cursor; others give a cursor without columns. Throws DatabaseError.
    virtual std::unique_ptr<Cursor> execute(const QString& oracleSql, const QVector<BoundParam>& params) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

private:
    Session* session_;
};

//! Opens a SQLite file (created when missing) as a connection of session.
std::unique_ptr<Connection> openSqlite(Session* session, const QString& path);
//! Opens an ODBC data source with a connection string ("DSN=...;UID=...;PWD=...").
std::unique_ptr<Connection> openOdbc(Session* session, const QString& connectionString);

} // namespace corvanta::db
