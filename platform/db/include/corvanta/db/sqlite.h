#pragma once

#include <corvanta/db/backend.h>

#include <functional>

struct sqlite3;

namespace corvanta::db::sqlite {

//! Runs on every SQLite connection opened in this process, after the backend registered its own
//! functions: the place where a database module adds its server routines. Must not throw.
using ConnectionInitializer = std::function<void(sqlite3*)>;
void addConnectionInitializer(ConnectionInitializer init);

//! The SQLite handle behind a connection of the sqlite backend; nullptr for other backends.
sqlite3* nativeHandle(Connection* connection);

//! The user name reported by USER on connections of this process's SQLite backend
//! (default: the login name of the process).
void setUserName(const QString& name);
QString userName();

} // namespace corvanta::db::sqlite
