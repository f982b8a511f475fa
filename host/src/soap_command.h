#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvanta::host {

//! "corvanta-host soap [--interface NAME | --type NAMESPACE XMLNAME]": shows what the loaded library
//! registered in the SOAP runtime. args are the words after "soap". Returns 0, or 2 with a message on err
//! for bad arguments or an unknown interface or type.
int soapCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace corvanta::host
