/*
 * Creates a seeded SQLite database at a path where no file may exist yet. createDemoDatabase
 * checks its input, claims the file name, opens the empty file and lets fill write schema, rows
 * and the role's password hash in one transaction. Errors inside that stage travel as exceptions
 * to a single handler, which closes the database, deletes the file and reports a
 * std::runtime_error, so callers see either a complete database or no file.
 */
#include "demo_database.h"

#include "password_hash.h"
#include "schema.h"
#include "seed.h"
#include "sql_statement.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::host::demo {

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

void exec(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer, since the exception
        // outlives it.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw RoutineError(msg);
    }
}

void fill(sqlite3* db, const DemoOptions& options) {
    // The file is built in one transaction; the journal only has to survive this process.
    exec(db, QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // Not waiting for the disk costs nothing here, because a creation that fails is deleted rather
    // than repaired.
    exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    exec(db, QStringLiteral("BEGIN"));
    for (const QString& ddl : schemaStatements())
        exec(db, ddl);
    seedDemoData(db, options.size);
    const PasswordHash h = hashPassword(options.rolePassword);
    Statement role(db,
                   "INSERT INTO QUENO__PAPEL VALUES ('QUENO_USER', ?1, 'PBKDF2-HMAC-SHA256', ?2, ?3, ?4)");
    role.bind(1, QStringLiteral("FUNÇÃO DOS USUÁRIOS DO SISTEMA"))
        .bind(2, h.iterations)
        .bind(3, h.salt)
        .bind(4, h.hash);
    role.exec();
    exec(db, QStringLiteral("COMMIT"));
    // The journal mode cannot be changed inside a transaction, so this has to follow COMMIT.
    exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    // Runs last because the planner statistics must describe the seeded rows.
    exec(db, QStringLiteral("ANALYZE"));
}

} // namespace

void setPasswordHashCost(int iterations) {
    setHashIterations(iterations);
}

void createDemoDatabase(const QString& path, const DemoOptions& options) {
    // Both refusals come before the file is claimed, so they have nothing to remove.
    if (options.rolePassword.isEmpty())
        refuse(
            QStringLiteral("A senha da função QUENO_USER não foi informada nas configurações da instalação; "
                           "o banco de demonstração não foi criado."));
    if (QFileInfo::exists(path))
        refuse(QStringLiteral("O arquivo \"%1\" já existe. O banco de demonstração não substitui um arquivo "
                              "existente; escolha outro nome ou remova o arquivo.")
                   .arg(path));
    {
        // Claims the name at once, so two creators cannot both write the same file; private to the user
        // (SQLite gives its journal files the database's mode).
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            refuse(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::fchmod(fd, 0600); // whatever the umask
        ::close(fd);
    }
    sqlite3* db = nullptr;
    // Opened without the create flag: the file claimed above must still be there, and SQLite takes
    // a file of zero bytes as an empty database.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw RoutineError(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        fill(db, options);
    } catch (const std::exception& e) {
        // Closed before the removal; sqlite3_close accepts the null handle left when memory ran
        // out.
        sqlite3_close(db);
        QFile::remove(path);
        refuse(QStringLiteral("Não foi possível criar o banco de demonstração em \"%1\": %2")
                   .arg(path, QString::fromUtf8(e.what())));
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        QFile::remove(path);
        refuse(QStringLiteral("Não foi possível concluir o banco de demonstração em \"%1\".").arg(path));
    }
}

} // namespace corvanta::host::demo
