#pragma once

#include <QChar>
#include <QString>

namespace corvanta::patch {

//! quantidade copies of caractere; empty when quantidade is 0 or less.
QString RepeteCaractere(QChar caractere, int quantidade);
//! texto without its trailing blanks (U+0020 only).
QString TiraBrancosDireita(QString texto);
//! texto without its leading blanks (U+0020 only).
QString TiraBrancosEsquerda(QString texto);
//! texto without leading and trailing blanks; inner blanks stay.
QString TiraBrancos(QString texto);
//! texto trimmed and preceded by (largura - length of the untrimmed texto) blanks; never cut.
QString AlinhaDireita(QString texto, int largura);
//! texto trimmed and followed by (largura - length of the untrimmed texto) blanks; never cut.
QString AlinhaEsquerda(QString texto, int largura);
//! texto preceded by blanks up to largura characters; not trimmed, never cut.
QString CompletaEsquerda(QString texto, int largura);
//! texto with accented and special characters folded to one plain character each (same length).
QString TiraAcentos(QString texto);
//! A number formatted with a float mask ("0", "#", ",", "."), with the process's separators.
QString fmt(const QString& mask, double value);

} // namespace corvanta::patch
