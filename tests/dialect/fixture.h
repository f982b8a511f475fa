#pragma once
// A small ERP database in memory for the dialect tests and benchmarks: the tables the system's statements
// read, named as the translation names them, and fake server routines (current company, error texts,
// accounting inconsistencies, company permission, stock balance as a table-valued function).

#include <corvanta/db/dialect/dialect.h>

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace dialecttest {

//! What the fake server routines saw and keep.
struct ServerState {
    double empresa = 0;
    int nlsCalls = 0;
    int zeraCalls = 0;
    QString lastStockDate; // the date argument of the last stock balance call
};

//! Opens an in-memory database with the schema, the demo rows and the fake routines. state must outlive db.
sqlite3* openFixture(ServerState* state, int products = 6);

//! Runs SQL of the fixture itself (SQLite); fails the process on error.
void exec(sqlite3* db, const char* sql);

using Binds = std::vector<std::pair<QString, QVariant>>;

//! The types of binds as a caller that binds them this way declares them (double and integer a number,
//! text a text, date-time a date, null unknown), for the translation.
corvanta::db::dialect::TranslationContext context(const corvanta::db::dialect::Catalog* catalog,
                                                  const Binds& binds);

//! Binds by name (":name"; names not in the statement are skipped): double, integer, text, invalid = null.
void bindAll(sqlite3_stmt* st, const Binds& binds);

} // namespace dialecttest
