#pragma once

#include <QStringList>
#include <QTextStream>

#include <exception>

namespace corvanta::host {

//! Usage text of the command, in the host's usage style.
extern const char* const kContabilUsage;

//! Runs the online accounting of the issued invoice with key nota on the database named alias; the raw
//! message of its failure (kept in falha), empty when the invoice was accounted.
QString contabilizaNotaSaida(const QString& alias, qint64 nota, std::exception_ptr* falha);

//! "corvanta-host contabilizar --db ARQUIVO --nota SEQUENCIAL [--janela] [--library ARQUIVO]": runs the
//! online accounting of an issued invoice of the demo database (invoice 13 fails with CTB_ONLINE).
//! Without --janela the failure's inconsistencies are recorded, listed on out and cleared again; with
//! --janela the library is loaded and bound and the failure goes to its exception handler, which shows
//! the inconsistency report. args are the words after "contabilizar". Returns 0 when the invoice was
//! accounted, 1 when the accounting failed, 2 with a message on err for bad arguments.
int contabilCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace corvanta::host
