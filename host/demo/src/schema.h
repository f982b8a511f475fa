#pragma once

#include <QStringList>

namespace corvanta::host::demo {

//! The DDL of the demo database (tables, indexes, views), one statement each, in creation order.
QStringList schemaStatements();

} // namespace corvanta::host::demo
