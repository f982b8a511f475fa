#pragma once

#include <QString>

#include <functional>

struct sqlite3;

namespace corvanta::host::demo {

//! Registers the database's server routines (current company, error texts, accounting inconsistencies,
//! company permission, stock balance, roles, national-language settings) on one SQLite connection.
//! userName gives the session's database user (USER). The routines keep per-connection state, freed
//! when the connection closes; registering again on the same connection starts that state afresh.
void registerServerRoutines(sqlite3* db, std::function<QString()> userName);

} // namespace corvanta::host::demo
