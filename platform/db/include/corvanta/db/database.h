#pragma once

#include <corvanta/db/backend.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace corvanta::db {

class Database;
class Query;

//! Whether a "SERVER NAME" value names a SQLite file ("sqlite:PATH", or a path ending in ".db",
//! ".sqlite" or ".sqlite3"); path receives the file's path.
bool isSqliteSource(const QString& server, QString* path);

//! A named group of databases; the process has the default session "Default". Not thread-safe.
class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();
    QString name() const { return name_; }
    //! The database whose name (alias) matches, without regard to case; nullptr when none.
    Database* findDatabase(const QString& name) const;

private:
    friend class Database;
    QString name_;
    std::vector<Database*> databases_;
};

//! A database by name (alias). It either rides on a connection handle it was attached to (and never
//! closes it), or opens a connection of its own from its parameter list, running its after-connect
//! handler. Parameters: "SERVER NAME" names the data source: "sqlite:PATH" (or a path ending in
//! ".db"/".sqlite") for a SQLite file, otherwise an ODBC data source used with "USER NAME" and
//! "PASSWORD".
class Database {
public:
    explicit Database(const QString& databaseName = {}, Session* session = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName() const { return name_; }
    void setDatabaseName(const QString& name) { name_ = name; }
    QString driverName() const { return driver_; }
    void setDriverName(const QString& d) { driver_ = d; }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    Session* session() const { return session_; }

    //! The parameter list, one "NAME=value" line each.
    QStringList& params() { return params_; }
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    //! Sets the list from a text of lines ended by CR LF (or LF); an empty text gives an empty list.
    void setParamsText(const QString& text);
    //! The value of a parameter by name, matched without regard to case; "" when missing.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    //! Runs after a connection of the database's own is opened (never after attach). A failure closes
    //! the new connection and propagates out of open().
    std::function<void(Database&)> afterConnect;

    bool isConnected() const { return conn_ != nullptr; }
    //! Opens a connection of its own from the parameter list when not connected.
    void open();
    //! Closes the open queries, then a connection of its own (an attached handle is only let go).
    void close();
    //! Rides on handle: closes first, refuses a handle of another session with
    //! "Database handle owned by a different session".
    void attach(Connection* handle);
    //! Lets go of an attached handle without closing it.
    void detach();
    //! The connection in use; opens one of its own when not connected. Throws DatabaseError.
    Connection* connection();
    //! The connection handle to hand to another party; nullptr when not connected.
    Connection* handle() const { return conn_; }

private:
    friend class Query;
    friend class Session;
    void registerQuery(Query* q);
    void unregisterQuery(Query* q);

    QString name_;
    QString driver_;
    bool loginPrompt_ = false;
    Session* session_;
    QStringList params_;
    Connection* conn_ = nullptr;
    std::unique_ptr<Connection> own_;
    std::vector<Query*> queries_;
};

} // namespace corvanta::db
