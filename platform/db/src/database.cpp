/*
 * Ties named databases to the session that lists them and to the connections they use. A Database
 * registers with its Session when constructed, takes its settings from name=value lines, and opens
 * a SQLite or ODBC connection the first time connection() needs one. It either owns that
 * connection or borrows one through attach(), and closing it first closes the queries registered
 * on it. Sessions, databases and queries refer to one another by raw pointer, so the destructors
 * clear or remove those pointers.
 */
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <unordered_set>

namespace corvanta::db {

namespace {
// Holds the address of each live Connection: the constructor adds it and the destructor removes
// it.
std::unordered_set<const void*>& liveConnections() {
    static std::unordered_set<const void*> set;
    return set;
}
} // namespace

Connection::Connection(Session* session) : session_(session) {
    liveConnections().insert(this);
}

Connection::~Connection() {
    liveConnections().erase(this);
}

// Defaults for backends without these features: calling them does nothing.
void Connection::setStatementTimeout(int) {}
void Connection::cancel() {}
void Connection::setWaitCallback(std::function<void()>) {}

// The address is looked up before the cast, so a pointer that is not in the live set gives nullptr
// without being dereferenced.
Connection* Connection::fromHandle(void* handle) {
    return liveConnections().count(handle) ? static_cast<Connection*>(handle) : nullptr;
}

Session::Session(const QString& name) : name_(name) {}

// Databases may outlive their session. With session_ null, their open() throws and their
// destructor skips the list.
Session::~Session() {
    for (Database* d : databases_)
        d->session_ = nullptr;
}

Session& Session::defaultSession() {
    static Session session(QStringLiteral("Default"));
    return session;
}

// Names compare without regard to case, and the database registered first wins when two share a
// name.
Database* Session::findDatabase(const QString& name) const {
    for (Database* d : databases_)
        if (d->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Database::Database(const QString& databaseName, Session* session)
    : name_(databaseName), session_(session ? session : &Session::defaultSession()) {
    session_->databases_.push_back(this);
}

Database::~Database() {
    close();
    for (Query* q : queries_)
        q->attachedTo_ = nullptr;
    if (session_) {
        auto& list = session_->databases_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// "A=1\r\nB=2\r\n" splits into "A=1", "B=2" and an empty piece, which is dropped, leaving two
// lines.
void Database::setParamsText(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A text ended by a line break does not hold an empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    params_ = lines;
}

// The name ends at the first '=', so "X=a=b" is named X and has the value "a=b". A line without
// '=' is a name with no value.
static int paramIndex(const QStringList& params, const QString& name) {
    for (int i = 0; i < params.size(); ++i) {
        const int eq = params[i].indexOf(QLatin1Char('='));
        const QString n = eq < 0 ? params[i] : params[i].left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Database::paramValue(const QString& name) const {
    const int i = paramIndex(params_, name);
    if (i < 0)
        return QString();
    const int eq = params_[i].indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : params_[i].mid(eq + 1);
}

bool Database::hasParam(const QString& name) const {
    return paramIndex(params_, name) >= 0;
}

bool isSqliteSource(const QString& server, QString* path) {
    if (server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        *path = server.mid(7);
        return true;
    }
    const QString suffix = QFileInfo(server).suffix().toLower();
    if (suffix == QLatin1String("db") || suffix == QLatin1String("sqlite") ||
        suffix == QLatin1String("sqlite3")) {
        *path = server;
        return true;
    }
    return false;
}

namespace {
// ODBC connection-string values are braced so that ';' or '}' inside a value cannot add attributes.
QString odbcValue(const QString& v) {
    QString e = v;
    e.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + e + QLatin1Char('}');
}
} // namespace

// Does nothing when a connection is already set, whether owned or attached.
void Database::open() {
    if (conn_)
        return;
    if (!session_)
        throw DatabaseError(QStringLiteral("Sessão do banco de dados \"%1\" encerrada").arg(name_));
    const QString server = paramValue(QStringLiteral("SERVER NAME"));
    if (server.isEmpty())
        throw DatabaseError(
            QStringLiteral("Banco de dados \"%1\": parâmetro SERVER NAME não informado; não há como conectar")
                .arg(name_));
    QString path;
    if (isSqliteSource(server, &path)) {
        own_ = openSqlite(session_, path);
    } else {
        QString cs = QStringLiteral("DSN=") + odbcValue(server);
        const QString user = paramValue(QStringLiteral("USER NAME"));
        if (!user.isEmpty())
            cs += QStringLiteral(";UID=") + odbcValue(user);
        const QString pwd = paramValue(QStringLiteral("PASSWORD"));
        if (!pwd.isEmpty())
            cs += QStringLiteral(";PWD=") + odbcValue(pwd);
        own_ = openOdbc(session_, cs);
    }
    conn_ = own_.get();
    // The hook runs with conn_ already set, so it can use this database without opening it again.
    // If it throws, the half-prepared connection is closed and the error passed on.
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Database::close() {
    // Iterates over a copy, because Query::close() unregisters the query and so changes queries_
    // during the loop.
    const std::vector<Query*> open = queries_;
    for (Query* q : open)
        q->close();
    conn_ = nullptr;
    own_.reset();
}

void Database::attach(Connection* handle) {
    if (!handle)
        throw DatabaseError(QStringLiteral("Handle de banco de dados inválido"));
    if (handle->session() != session_)
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    // The previous connection goes first. own_ then stays empty, which marks the new handle as
    // borrowed: close() forgets it without destroying it.
    close();
    conn_ = handle;
}

// Gives up only a borrowed connection; one this database opened itself stays open.
void Database::detach() {
    if (own_)
        return;
    const std::vector<Query*> open = queries_;
    for (Query* q : open)
        q->close();
    conn_ = nullptr;
}

Connection* Database::connection() {
    if (!conn_)
        open();
    return conn_;
}

void Database::registerQuery(Query* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end())
        queries_.push_back(q);
}

void Database::unregisterQuery(Query* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

} // namespace corvanta::db
