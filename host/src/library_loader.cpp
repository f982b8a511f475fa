/*
 * Keeps one dlopen handle from load to dlclose and writes the session rows a host leaves for
 * DBSync. After load, the object either holds a library with both required exports or holds none,
 * and calls through symbol rely on that. The session functions keep no state of their own: a
 * caller writes the rows on a connection and then passes that same connection to dbSync.
 */
#include "library_loader.h"

#include <corvanta/core/variant.h>

#include <QString>

#include <dlfcn.h>

#include <stdexcept>

namespace corvanta::host {

PatchLibrary::~PatchLibrary() {
    try {
        unload();
    } catch (...) {
        // Nothing left to report to at this point.
    }
}

void PatchLibrary::load(const QString& path) {
    if (handle_)
        throw std::runtime_error("A biblioteca já está carregada");
    dlerror();
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not in the
    // middle of a later call. RTLD_LOCAL keeps the library's symbols out of the lookup of
    // libraries loaded afterwards.
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        throw std::runtime_error(std::string("Não foi possível carregar a biblioteca: ") + (e ? e : "?"));
    }
    exited_ = false;
    for (const char* required : {"DBSync", "LibExit"}) {
        if (!dlsym(handle_, required)) {
            // Nothing was bound yet: unloading without LibExit leaves nothing behind.
            dlclose(handle_);
            handle_ = nullptr;
            throw std::runtime_error(QStringLiteral("A biblioteca %1 não exporta %2")
                                         .arg(path, QString::fromLatin1(required))
                                         .toStdString());
        }
    }
}

void* PatchLibrary::symbol(const char* name) const {
    if (!handle_)
        throw std::runtime_error("A biblioteca não está carregada");
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p)
        throw std::runtime_error(std::string("A biblioteca não exporta ") + name);
    return p;
}

void PatchLibrary::dbSync(db::Connection* connection) {
    auto f = reinterpret_cast<DBSyncProc>(symbol("DBSync"));
    f(nullptr, connection, nullptr);
}

void PatchLibrary::libExit() {
    if (!handle_ || exited_)
        return;
    // Set before the call, so that a LibExit that throws is not run again. The handle then stays
    // set, and the next unload, at the latest the destructor's, goes straight to dlclose.
    exited_ = true;
    reinterpret_cast<LibExitProc>(symbol("LibExit"))();
}

void PatchLibrary::unload() {
    if (!handle_)
        return;
    libExit();
    dlclose(handle_);
    handle_ = nullptr;
}

void removeSessionParameters(db::Connection* connection) {
    connection->execute(QStringLiteral("delete from queno.queno_session where NAME like '*BDE*%'"), {});
}

SessionParameters::SessionParameters(db::Connection* connection,
                                     const std::vector<std::pair<QString, QString>>& params)
    : connection_(connection) {
    writeSessionParameters(connection, params);
}

SessionParameters::~SessionParameters() {
    try {
        removeSessionParameters(connection_);
    } catch (...) {
        // The next run removes them before writing its own.
    }
}

void writeSessionParameters(db::Connection* connection,
                            const std::vector<std::pair<QString, QString>>& params) {
    removeSessionParameters(connection);
    int position = 1;
    // The order of params is kept in N_VALUE: a second pair named USER NAME becomes the row
    // "*BDE*USER NAME" with N_VALUE 2. An empty value is bound as an empty Variant, not as a text.
    for (const auto& [name, value] : params) {
        connection->execute(
            QStringLiteral(
                "insert into queno.queno_session (NAME, C_VALUE, N_VALUE) values (:name, :value, :pos)"),
            {db::BoundParam{QStringLiteral("name"), core::Variant(QStringLiteral("*BDE*") + name)},
             db::BoundParam{QStringLiteral("value"),
                            value.isEmpty() ? core::Variant() : core::Variant(value)},
             db::BoundParam{QStringLiteral("pos"), core::Variant(qint64(position))}});
        ++position;
    }
}

void setHostCompany(db::Connection* connection, double company) {
    connection->execute(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"),
                        {db::BoundParam{QStringLiteral("empresa"), core::Variant(company)}});
}

} // namespace corvanta::host
