/*
 * Adds, once per process even under concurrent calls, an initializer that registers the server
 * routines on a new SQLite connection.
 */
#include "demo_database.h"
#include "server_routines.h"

#include <corvanta/db/sqlite.h>

#include <mutex>

namespace corvanta::host::demo {

void installServerRoutines() {
    static std::once_flag once;
    std::call_once(once, [] {
        db::sqlite::addConnectionInitializer(
            [](sqlite3* handle) { registerServerRoutines(handle, [] { return db::sqlite::userName(); }); });
    });
}

} // namespace corvanta::host::demo
