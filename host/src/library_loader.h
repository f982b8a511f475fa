#pragma once

#include <corvanta/db/backend.h>
#include <corvanta/exports.h>

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace corvanta::host {

//! The library as a host sees it: loaded with dlopen, its exports looked up by name, LibExit called
//! before dlclose. A failure to load or to find an export throws std::runtime_error with dlerror's text.
class PatchLibrary {
public:
    PatchLibrary() = default;
    ~PatchLibrary();
    PatchLibrary(const PatchLibrary&) = delete;
    PatchLibrary& operator=(const PatchLibrary&) = delete;

    void load(const QString& path);
    bool isLoaded() const { return handle_ != nullptr; }
    //! Calls DBSync with the host's connection handle; exceptions of the library pass through.
    void dbSync(db::Connection* connection);
    //! Calls LibExit once (when loaded and not yet called).
    void libExit();
    //! LibExit when still due, then dlclose.
    void unload();
    //! The address of an export; throws when the library has none by that name.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    bool exited_ = false;
};

//! Writes the host's connection parameters into queno.queno_session as the ERP does: one row per
//! parameter, NAME "*BDE*" + name, C_VALUE the value, N_VALUE its position from 1.
void writeSessionParameters(db::Connection* connection,
                            const std::vector<std::pair<QString, QString>>& params);

//! Makes a company current on the host's own connection.
void setHostCompany(db::Connection* connection, double company);

} // namespace corvanta::host
