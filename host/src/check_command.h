#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvanta::host {

//! Usage text of the command, in the host's usage style.
extern const char* const kCheckUsage;

//! "corvanta-host check [--config ARQUIVO]": tells whether the installation settings can open the
//! library's own connection: the file's permissions (readable by its owner alone), the keys present,
//! the data source reached (unixODBC, or a SQLite file) and the role enabled. Passwords are never
//! printed, only whether they are there. Without --config it checks the file the library would read.
//! Returns 0 when everything holds, 1 when something does not (each item on out), 2 for bad arguments.
int checkCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace corvanta::host
