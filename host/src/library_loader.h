#pragma once

#include <corvanta/db/backend.h>
#include <corvanta/exports.h>

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace corvanta::host {

//! The library as a host sees it: loaded with dlopen, its exports looked up by name, LibExit called
//! before dlclose. A failure to load or to find an export throws std::runtime_error with dlerror's text;
//! a library without DBSync or LibExit is refused at load, so that a release cannot fail afterwards.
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
//! parameter, NAME "*BDE*" + name, C_VALUE the value, N_VALUE its position from 1. Rows of an earlier
//! run that ended before DBSync took them are removed first.
void writeSessionParameters(db::Connection* connection,
                            const std::vector<std::pair<QString, QString>>& params);

//! Removes the host's rows ("*BDE*" names) from queno.queno_session.
void removeSessionParameters(db::Connection* connection);

//! The host's session rows for one run: written when made, removed again when it goes, whichever way
//! the run ends (DBSync normally takes them first). A failure of the removal is not thrown: the next
//! run's writeSessionParameters removes what is left.
class SessionParameters {
public:
    SessionParameters(db::Connection* connection, const std::vector<std::pair<QString, QString>>& params);
    ~SessionParameters();
    SessionParameters(const SessionParameters&) = delete;
    SessionParameters& operator=(const SessionParameters&) = delete;

private:
    db::Connection* connection_;
};

//! Makes a company current on the host's own connection.
void setHostCompany(db::Connection* connection, double company);

} // namespace corvanta::host
