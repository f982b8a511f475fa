#pragma once

#include <QString>

namespace corvanta::db {
class Connection;
}

namespace corvanta::host {

//! Why the file at path cannot be the host's database, in the user's words; empty when it can. Checks,
//! without creating or changing anything: that it exists and is a file, that it is a SQLite database,
//! that the host may write to it and beside it, and that it has the ERP's tables.
QString problemaDoBanco(const QString& path);

//! Shows the busy cursor while a statement of the connection waits for another program's lock or runs
//! long, and gives the cursor back once the event loop is reached again.
void cursorOcupadoAoEsperar(db::Connection* conexao);

} // namespace corvanta::host
