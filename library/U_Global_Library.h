#pragma once

#include <corvanta/core/variant.h>

#include <QImage>
#include <QString>

#include <memory>

namespace corvanta::library {

//! The legal name of a company in upper case (a to z only); "<Todas>" for 0 or less; "" when unknown.
QString NomeEmpresa(double codigo);
//! The current company's logo; nullptr when it has none or it cannot be read (never an error).
std::unique_ptr<QImage> LogotipoEmpresa();
//! The first column of the first row of "SELECT campo FROM tabela WHERE chave = :1 [AND (filtro)]";
//! Null when there is no row. tabela, campo, chave and filtro are the caller's own SQL; valor is bound.
core::Variant BuscaValor(const QString& tabela, const QString& campo, const QString& chave,
                         const core::Variant& valor, const QString& filtro = QString());
//! A column of QUENO.CONFIG_QUENO; Null when the table has no row.
core::Variant ParametroConfig(const QString& coluna);
//! The session's current company as a 32-bit integer.
core::Variant EmpresaAtual();
//! The server's clock as a day count with the time as fraction.
double DataHoraServidor();
//! The company's branch of activity; "" when unknown.
QString RamoAtividade(double codigo);
//! Every occurrence of procurado replaced, left to right, without rescanning what was inserted.
QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& substituto);
//! The lines of texto trimmed and joined by blanks.
QString JuntaLinhas(const QString& texto);

//! True when the server clock differs from the local one by more than 3 hours (0.125 day).
bool RelogiosDivergem(double servidor, double local);

} // namespace corvanta::library
