#pragma once

#include <QString>

namespace corvanta::host {

//! Why the file at path cannot be the host's database, in the user's words; empty when it can. Checks,
//! without creating or changing anything: that it exists and is a file, that it is a SQLite database,
//! that the host may write to it and beside it, and that it has the ERP's tables.
QString problemaDoBanco(const QString& path);

} // namespace corvanta::host
