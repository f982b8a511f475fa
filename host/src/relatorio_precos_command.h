#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvanta::host {

//! `relatorio-precos --db F --tabelas 1,2,3 --device pdf|preview|printer [--company N] [--almoxarifado N]
//! [--quebra linha|familia] [--ordem codigo|alfabetica] [--com-estoque] [--out F] [--printer Q]
//! [--user U]`: the multiple price tables report without its form, with the form's query, layout and
//! checks. Returns the exit code (0, 1 a check or the work failed, 2 bad arguments).
int relatorioPrecosCommand(const QStringList& args, QTextStream& out, QTextStream& err);

//! The usage lines of the command.
extern const char* const kRelatorioPrecosUsage;

} // namespace corvanta::host
