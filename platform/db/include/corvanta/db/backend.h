#pragma once

#include <corvanta/core/variant.h>

#include <QString>
#include <QVector>

#include <functional>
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
    //! A time limit for each statement from now on, in seconds (0: none, the default). A statement that
    //! runs longer is stopped and fails with ORA-01013.
    virtual void setStatementTimeout(int seconds);
    //! Stops the statement running on this connection (from another thread, or from the wait callback);
    //! it fails with ORA-01013. Without a running statement, nothing happens.
    virtual void cancel();
    //! Called about every 100 ms on the thread that runs a statement, while it runs (nullptr: none): a
    //! window keeps painting and can take a click on its cancel button meanwhile.
    virtual void setWaitCallback(std::function<void()> callback);

private:
    Session* session_;
};

//! How openSqlite treats the path.
enum class SqliteOpen {
    //! The file must exist and be a database with tables: a missing path is not created, an empty or
    //! 0-byte file is refused untouched.
    Existing,
    //! A missing file is created (only for code that builds a database, then fills it).
    Create,
};

//! Opens a SQLite file as a connection of session. Every connection waits up to 5 s for another
//! process's lock before failing. Tables the database lists in GLOBAL_TEMPORARY_TABLES are private to
//! each connection: each sees and clears only the rows it wrote (Oracle's global temporary tables).
//! Throws DatabaseError with the user's words when the file is refused.
std::unique_ptr<Connection> openSqlite(Session* session, const QString& path,
                                       SqliteOpen mode = SqliteOpen::Existing);
//! Opens an ODBC data source with a connection string ("DSN=...;UID=...;PWD=...").
std::unique_ptr<Connection> openOdbc(Session* session, const QString& connectionString);

} // namespace corvanta::db
