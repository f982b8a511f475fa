#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvanta::host {

//! Runs one command line of the reference host (without the program name); returns the exit code.
//! 0 success, 1 failure of the work, 2 bad arguments.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

//! Where the library is: --library, else CORVANTA_PATCH_LIBRARY, else ../lib beside the executable.
QString libraryPath(const QString& option);

} // namespace corvanta::host
