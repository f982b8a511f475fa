#include <corvanta/db/database.h>
#include <corvanta/db/dialect/dialect.h>
#include <corvanta/db/error.h>
#include <corvanta/db/sqlite.h>

#include <QFile>
#include <QHash>
#include <QScopeGuard>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace corvanta::db {

namespace sqlite {

namespace {
std::vector<ConnectionInitializer>& initializers() {
    static std::vector<ConnectionInitializer> list;
    return list;
}
QString& userNameRef() {
    static QString name = [] {
        QString n = qEnvironmentVariable("USER");
        return n.isEmpty() ? QStringLiteral("QUENO") : n.toUpper();
    }();
    return name;
}
} // namespace

void addConnectionInitializer(ConnectionInitializer init) {
    initializers().push_back(std::move(init));
}
void setUserName(const QString& name) {
    userNameRef() = name;
}
QString userName() {
    return userNameRef();
}

} // namespace sqlite

namespace {

// SQLite's own refusals of a statement reach the user as the server's errors would.
QString nativeError(sqlite3* db) {
    return dialect::oracleError(QString::fromUtf8(sqlite3_errmsg(db)));
}

using Clock = std::chrono::steady_clock;

// How long a statement waits for another connection's lock before it fails.
constexpr auto kBusyTimeout = std::chrono::milliseconds(5000);
// How often a running or waiting statement calls the connection's wait callback.
constexpr auto kWaitInterval = std::chrono::milliseconds(100);
// SQLite's heap past which it reuses its cache pages instead of taking more.
constexpr sqlite3_int64 kSoftHeapLimit = 4 * 1024 * 1024;

// The connection's state outlives the connection object while a cursor still reads from it.
struct SqliteState {
    sqlite3* db = nullptr;
    QString path;
    // The file opened, to tell later whether the path still names it.
    dev_t device = 0;
    ino_t inode = 0;

    // Stopping a statement: a request from cancel(), or the time limit, seen by the progress handler.
    enum class Stop { None, Cancelled, TimedOut };
    std::atomic<bool> cancelRequested{false};
    Stop stopped = Stop::None;
    int timeoutSeconds = 0;
    Clock::time_point started;
    Clock::time_point lastWait;
    std::function<void()> waitCallback;
    // Translations by statement text, then by the types of its binds ("name=T;..."): the types decide
    // implicit conversions. All are dropped when the schema changes, as the catalog they used is.
    QHash<QString, std::vector<std::pair<QByteArray, dialect::Translation>>> translations;
    int translationCount = 0;
    dialect::Catalog catalog;
    sqlite3_stmt* schemaVersion = nullptr;
    // schemaVersion is left stepped, its read transaction open, until a read-only statement's first step:
    // the statement then runs in the transaction its catalog was checked in, and the file is locked and
    // checked once instead of twice (the lock alone was some 5% of a run of mirror invoices).
    bool versionHeld = false;
    QHash<QString, std::vector<sqlite3_stmt*>> idle; // prepared statements by SQLite text
    int idleCount = 0;

    // A statement starts: earlier cancel requests are spent, the time limit counts from now.
    void starting() {
        cancelRequested = false;
        stopped = Stop::None;
        started = lastWait = Clock::now();
    }

    void callWait(Clock::time_point now) {
        if (waitCallback && now - lastWait >= kWaitInterval) {
            lastWait = now;
            waitCallback();
        }
    }

    static int progress(void* self) {
        auto* s = static_cast<SqliteState*>(self);
        const Clock::time_point now = Clock::now();
        s->callWait(now);
        if (s->cancelRequested.exchange(false)) {
            s->stopped = Stop::Cancelled;
            return 1;
        }
        if (s->timeoutSeconds > 0 && now - s->started >= std::chrono::seconds(s->timeoutSeconds)) {
            s->stopped = Stop::TimedOut;
            return 1;
        }
        return 0;
    }

    // Waits for another connection's lock up to kBusyTimeout, calling the wait callback meanwhile.
    static int busy(void* self, int attempt) {
        auto* s = static_cast<SqliteState*>(self);
        static thread_local Clock::time_point since;
        const Clock::time_point now = Clock::now();
        if (attempt == 0)
            since = now;
        if (now - since >= kBusyTimeout)
            return 0;
        s->callWait(now);
        if (s->cancelRequested.exchange(false)) {
            s->stopped = Stop::Cancelled;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 2 : 20));
        return 1;
    }

    // Whether the path still names the file this connection opened.
    bool fileStillThere() const {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device &&
               st.st_ino == inode;
    }

    // A failed statement in the user's words when the cause is the connection's state (stopped, the
    // file locked by another process or gone) rather than the statement; otherwise e as it is.
    [[noreturn]] void rethrow(const DatabaseError& e) {
        QString context = e.message();
        if (!e.nativeMessage().isEmpty())
            context.chop(e.nativeMessage().size() + 1);
        const int code = sqlite3_extended_errcode(db) & 0xff;
        releaseVersion(); // after the code is read: the reset clears it
        if (stopped == Stop::Cancelled)
            throw DatabaseError(context,
                                QStringLiteral("ORA-01013: o usuário solicitou o cancelamento da operação"));
        if (stopped == Stop::TimedOut)
            throw DatabaseError(context, QStringLiteral("ORA-01013: a instrução passou do tempo limite de "
                                                        "%1 s e foi cancelada")
                                             .arg(timeoutSeconds));
        if (!fileStillThere())
            throw DatabaseError(
                QStringLiteral("O banco de dados \"%1\" não está mais acessível: o arquivo foi movido ou "
                               "removido. Feche o sistema e abra-o de novo.")
                    .arg(path),
                e.nativeMessage());
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw DatabaseError(
                QStringLiteral("O banco de dados \"%1\" está em uso por outro processo; tente novamente.")
                    .arg(path),
                e.nativeMessage());
        throw e;
    }

    ~SqliteState() {
        sqlite3_finalize(schemaVersion);
        for (auto& list : idle)
            for (sqlite3_stmt* s : list)
                sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    // The catalog is read again only when PRAGMA schema_version moved (one cheap step per statement).
    void refreshCatalog() {
        releaseVersion();
        int version = -1;
        if (!schemaVersion)
            sqlite3_prepare_v3(db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &schemaVersion,
                               nullptr);
        if (schemaVersion && sqlite3_step(schemaVersion) == SQLITE_ROW) {
            version = sqlite3_column_int(schemaVersion, 0);
            versionHeld = true;
        } else if (schemaVersion) {
            sqlite3_reset(schemaVersion);
        }
        if (version == catalog.schemaVersion && version != -1)
            return;
        catalog = dialect::readCatalog(db);
        translations.clear();
        translationCount = 0;
    }

    void releaseVersion() {
        if (versionHeld) {
            sqlite3_reset(schemaVersion);
            versionHeld = false;
        }
    }

    static dialect::ValueType typeOf(const core::Variant& v) {
        switch (v.type()) {
        case core::Variant::Type::Integer:
        case core::Variant::Type::Float:
            return dialect::ValueType::Number;
        case core::Variant::Type::Text:
            return dialect::ValueType::Text;
        case core::Variant::Type::DateTime:
            return dialect::ValueType::Date;
        case core::Variant::Type::Null:
        case core::Variant::Type::Bytes:
            break;
        }
        return dialect::ValueType::Unknown;
    }

    dialect::Translation translate(const QString& oracleSql, const QVector<BoundParam>& params) {
        refreshCatalog();
        QByteArray signature;
        for (const BoundParam& p : params)
            signature += p.name.toLower().toUtf8() + '=' + char('0' + int(typeOf(p.value))) + ';';
        auto& versions = translations[oracleSql];
        for (const auto& [sig, t] : versions)
            if (sig == signature)
                return t;
        if (translationCount > 2048) {
            translations.clear();
            translationCount = 0;
        }
        try {
            dialect::TranslationContext context;
            context.catalog = &catalog;
            for (const BoundParam& p : params)
                context.binds.insert(p.name.toLower(), typeOf(p.value));
            dialect::Translation t = dialect::translateToSqlite(oracleSql, context);
            auto& list = translations[oracleSql];
            list.emplace_back(signature, std::move(t));
            ++translationCount;
            return list.back().second;
        } catch (const dialect::DialectError& e) {
            throw DatabaseError(QStringLiteral("Instrução SQL não pôde ser executada:\n") +
                                    dialect::redactSecrets(oracleSql),
                                QString::fromUtf8(e.what()));
        }
    }

    sqlite3_stmt* take(const QString& sql, const QString& oracleSql) {
        auto it = idle.find(sql);
        if (it != idle.end() && !it->empty()) {
            sqlite3_stmt* s = it->back();
            it->pop_back();
            --idleCount;
            return s;
        }
        sqlite3_stmt* s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            const QString native = nativeError(db);
            sqlite3_finalize(s);
            throw DatabaseError(QStringLiteral("Erro ao preparar a instrução SQL:\n") +
                                    dialect::redactSecrets(oracleSql),
                                native);
        }
        return s;
    }

    void give(const QString& sql, sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (idleCount >= 256) {
            sqlite3_finalize(s);
            return;
        }
        idle[sql].push_back(s);
        ++idleCount;
    }
};

void bind(sqlite3_stmt* s, const QVector<BoundParam>& params) {
    const int count = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(s, i);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName + 1);
        const BoundParam* p = nullptr;
        for (const BoundParam& b : params)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0) {
                p = &b;
                break;
            }
        if (!p) {
            sqlite3_bind_null(s, i);
            continue;
        }
        const core::Variant& v = p->value;
        switch (v.type()) {
        case core::Variant::Type::Null:
            sqlite3_bind_null(s, i);
            break;
        case core::Variant::Type::Integer:
            sqlite3_bind_int64(s, i, v.toInt());
            break;
        case core::Variant::Type::Float:
            sqlite3_bind_double(s, i, v.toDouble());
            break;
        case core::Variant::Type::Text: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case core::Variant::Type::DateTime: {
            const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case core::Variant::Type::Bytes: {
            const QByteArray b = v.toBytes();
            sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

bool isDateType(const char* decl) {
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).toUpper();
    return d.contains("DATE") || d.contains("TIME");
}

bool looksLikeDateTime(const unsigned char* t, int n) {
    // 'YYYY-MM-DD HH:MM:SS', the form every date travels in on this backend.
    if (n != 19)
        return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        if (pattern[i] == 'd') {
            if (t[i] < '0' || t[i] > '9')
                return false;
        } else if (t[i] != (unsigned char)pattern[i]) {
            return false;
        }
    }
    return true;
}

class SqliteCursor : public Cursor {
public:
    SqliteCursor(std::shared_ptr<SqliteState> state, QString sql, QString oracleSql, sqlite3_stmt* stmt)
        : state_(std::move(state)), sql_(std::move(sql)), oracle_(std::move(oracleSql)), stmt_(stmt) {
        const int n = sqlite3_column_count(stmt_);
        for (int i = 0; i < n; ++i) {
            names_ << QString::fromUtf8(sqlite3_column_name(stmt_, i));
            dates_.push_back(isDateType(sqlite3_column_decltype(stmt_, i)));
            expression_.push_back(sqlite3_column_decltype(stmt_, i) == nullptr);
        }
    }
    ~SqliteCursor() override {
        state_->releaseVersion();
        if (stmt_)
            state_->give(sql_, stmt_);
    }
    int columnCount() const override { return int(names_.size()); }
    QString columnName(int i) const override { return names_.value(i); }
    bool fetch(QVector<core::Variant>& row) override {
        try {
            return fetchRow(row);
        } catch (const DatabaseError& e) {
            state_->rethrow(e);
        }
    }

private:
    bool fetchRow(QVector<core::Variant>& row) {
        if (!stmt_)
            return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            state_->releaseVersion(); // on an error, once its code is read
        if (rc == SQLITE_DONE) {
            state_->give(sql_, stmt_);
            stmt_ = nullptr;
            return false;
        }
        if (rc != SQLITE_ROW) {
            const QString native = nativeError(state_->db);
            sqlite3_reset(stmt_);
            throw DatabaseError(QStringLiteral("Erro ao executar a instrução SQL:\n") +
                                    dialect::redactSecrets(oracle_),
                                native);
        }
        const int n = int(names_.size());
        row.resize(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                row[i] = core::Variant();
                break;
            case SQLITE_INTEGER:
                row[i] = core::Variant(qint64(sqlite3_column_int64(stmt_, i)));
                break;
            case SQLITE_FLOAT:
                row[i] = core::Variant(sqlite3_column_double(stmt_, i));
                break;
            case SQLITE_TEXT: {
                const unsigned char* t = sqlite3_column_text(stmt_, i);
                const int len = sqlite3_column_bytes(stmt_, i);
                if (((dates_[i] || expression_[i]) && looksLikeDateTime(t, len)) ||
                    (dates_[i] && len == 10)) {
                    row[i] = core::Variant(
                        core::parseIsoDateTime(QString::fromLatin1(reinterpret_cast<const char*>(t), len)));
                } else {
                    row[i] = core::Variant(QString::fromUtf8(reinterpret_cast<const char*>(t), len));
                }
                break;
            }
            case SQLITE_BLOB: {
                const char* b = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                row[i] = core::Variant(QByteArray(b, sqlite3_column_bytes(stmt_, i)));
                break;
            }
            }
        }
        return true;
    }

    std::shared_ptr<SqliteState> state_;
    QString sql_;
    QString oracle_;
    sqlite3_stmt* stmt_;
    QStringList names_;
    std::vector<bool> dates_;
    std::vector<bool> expression_;
};

class EmptyCursor : public Cursor {
public:
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    bool fetch(QVector<core::Variant>&) override { return false; }
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(Session* session, std::shared_ptr<SqliteState> state)
        : Connection(session), state_(std::move(state)) {}
    QString backendName() const override { return QStringLiteral("SQLITE"); }
    sqlite3* handle() const { return state_->db; }

    std::unique_ptr<Cursor> execute(const QString& oracleSql, const QVector<BoundParam>& params) override {
        // A statement refused before its cursor holds it keeps no read open behind it.
        auto release = qScopeGuard([this] { state_->releaseVersion(); });
        const dialect::Translation& translation = state_->translate(oracleSql, params);
        state_->starting();
        try {
            std::unique_ptr<Cursor> cursor = run(translation, oracleSql, params);
            release.dismiss();
            return cursor;
        } catch (const DatabaseError& e) {
            state_->rethrow(e);
        }
    }
    void setStatementTimeout(int seconds) override { state_->timeoutSeconds = seconds > 0 ? seconds : 0; }
    void cancel() override { state_->cancelRequested = true; }
    void setWaitCallback(std::function<void()> callback) override {
        state_->waitCallback = std::move(callback);
    }
    void commit() override {
        if (!sqlite3_get_autocommit(state_->db))
            exec("COMMIT");
    }
    void rollback() override {
        if (!sqlite3_get_autocommit(state_->db))
            exec("ROLLBACK");
    }

private:
    std::unique_ptr<Cursor> run(const dialect::Translation& translation, const QString& oracleSql,
                                const QVector<BoundParam>& params) {
        const QStringList& statements = translation.statements;
        // A procedure call is a SELECT on this backend, yet gives no rows and must run at once.
        const bool query = translation.returnsRows;
        for (int k = 0; k < statements.size(); ++k) {
            const QString& sql = statements[k];
            sqlite3_stmt* s = state_->take(sql, oracleSql);
            bind(s, params);
            const bool rows = query && k == statements.size() - 1 && sqlite3_column_count(s) > 0;
            // A statement that writes commits when no other is active: the transaction is not held for it.
            if (!rows || !sqlite3_stmt_readonly(s))
                state_->releaseVersion();
            if (rows)
                return std::make_unique<SqliteCursor>(state_, sql, oracleSql, s);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const QString native = nativeError(state_->db);
                state_->give(sql, s);
                throw DatabaseError(QStringLiteral("Erro ao executar a instrução SQL:\n") +
                                        dialect::redactSecrets(oracleSql),
                                    native);
            }
            state_->give(sql, s);
        }
        return std::make_unique<EmptyCursor>();
    }
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(state_->db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString native = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw DatabaseError(QString::fromLatin1(sql), native);
        }
    }
    std::shared_ptr<SqliteState> state_;
};

} // namespace

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why, const QString& native = {}) {
    throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2").arg(path, why),
                        native);
}

int countRows(sqlite3* db, const char* sql, QString* error) {
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    else
        *error = nativeError(db);
    sqlite3_finalize(st);
    return n;
}

// Oracle's global temporary tables: the database names them in GLOBAL_TEMPORARY_TABLES; a TEMP table of
// the same name and definition, with its indexes, shadows each on this connection, so the statements
// that name them read and clear only this connection's rows.
void makeSessionTables(sqlite3* db, const QString& path) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT m.type, m.name, m.sql FROM GLOBAL_TEMPORARY_TABLES g "
                           "JOIN sqlite_schema m ON m.tbl_name = g.TABLE_NAME COLLATE NOCASE "
                           "WHERE m.sql IS NOT NULL AND m.type IN ('table', 'index') "
                           "ORDER BY m.type = 'index', m.name",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return; // a database without session tables
    }
    QStringList ddl;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        // The stored text starts "CREATE TABLE name" or "CREATE [UNIQUE] INDEX name" (SQLite normalises
        // the words before the name).
        if (type == QLatin1String("table") &&
            sql.startsWith(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive)) {
            ddl << QStringLiteral("CREATE TEMP TABLE ") + sql.mid(13);
        } else if (type == QLatin1String("index")) {
            const qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive);
            if (at > 0)
                ddl << sql.left(at) + QStringLiteral("temp.") + sql.mid(at);
        }
    }
    sqlite3_finalize(st);
    for (const QString& statement : ddl) {
        char* err = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString native = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            refuse(path, QStringLiteral("as tabelas da sessão não puderam ser criadas"), native);
        }
    }
}

} // namespace

std::unique_ptr<Connection> openSqlite(Session* session, const QString& path, SqliteOpen mode) {
    auto state = std::make_shared<SqliteState>();
    state->path = path;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) {
        // A missing file is never made here: at a path whose database was moved away it would hide
        // the move and take over the moved database's journal files.
        if (errno != ENOENT || mode != SqliteOpen::Create)
            throw DatabaseError(QStringLiteral("O banco de dados \"%1\" não está mais acessível: o arquivo "
                                               "não existe.")
                                    .arg(path),
                                QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!S_ISREG(st.st_mode)) {
        refuse(path, QStringLiteral("não é um arquivo comum"));
    } else if (st.st_size == 0 && mode == SqliteOpen::Existing) {
        refuse(path, QStringLiteral("o arquivo está vazio (0 bytes), não é um banco de dados"));
    }
    // Each temporary b-tree of a statement (a view joined outer, its automatic index, a window, a
    // DISTINCT) has a page cache of its own: a report over many rows took SQLite's heap from 2 MB to
    // 20 MB. Past the soft limit the caches give pages back (temporaries spill to their files) and the
    // heap stays near the limit whatever the rows. A limit the program set itself is kept.
    if (sqlite3_soft_heap_limit64(-1) == 0)
        sqlite3_soft_heap_limit64(kSoftHeapLimit);
    // A connection is used by one thread at a time (its cancel runs in its own progress handler), so
    // SQLite's per-call locking of it is pure cost: some 4% of a long report statement's time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == SqliteOpen::Create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(p.constData(), &state->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString native = state->db ? nativeError(state->db) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados \"%1\"").arg(path),
                            native);
    }
    sqlite3_busy_handler(state->db, &SqliteState::busy, state.get());
    sqlite3_progress_handler(state->db, 1000, &SqliteState::progress, state.get());
    sqlite3_extended_result_codes(state->db, 1);
    if (::stat(p.constData(), &st) == 0) {
        state->device = st.st_dev;
        state->inode = st.st_ino;
    }
    if (mode == SqliteOpen::Existing) {
        // Reading the schema also tells a file that is no database; a database without tables is
        // refused before anything (the journal mode below) is written to it.
        QString error;
        const int objects = countRows(state->db, "SELECT count(*) FROM sqlite_schema", &error);
        if (objects < 0)
            refuse(path, QStringLiteral("o arquivo não é um banco de dados utilizável"), error);
        if (objects == 0)
            refuse(path, QStringLiteral("o banco de dados está vazio, sem nenhuma tabela"));
    }
    // Write-ahead log: a reader (a preview, a grid) never blocks a writer of another window or
    // process. The mode stays in the file; where it cannot be set (read-only, in memory) the
    // database keeps its journal, so the answer is not checked.
    sqlite3_exec(state->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    makeSessionTables(state->db, path);
    dialect::registerSqliteFunctions(state->db, [] { return sqlite::userName(); });
    for (const auto& init : sqlite::initializers())
        init(state->db);
    return std::make_unique<SqliteConnection>(session, std::move(state));
}

sqlite3* sqlite::nativeHandle(Connection* connection) {
    auto* c = dynamic_cast<SqliteConnection*>(connection);
    return c ? c->handle() : nullptr;
}

} // namespace corvanta::db
