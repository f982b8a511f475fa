#pragma once

#include <corvanta/textprint/document.h>

namespace corvanta::textprint::detail {

// A stretch of one text that survives overwriting, with its true distance from the left edge.
struct Run {
    double x = 0; // inches
    QString text;
    TextFormat format;
    quint32 color = clNone;
};

} // namespace corvanta::textprint::detail

Q_DECLARE_TYPEINFO(corvanta::textprint::detail::Run, Q_RELOCATABLE_TYPE);

namespace corvanta::textprint::detail {

// The runs of each line of a page (index 0 is line 1), in left-to-right order. Overwriting is settled in
// cell space, as the text device shows it, so that every device prints the same characters. A text may
// run past the page's last column; what would end beyond paperWidth inches is left out.
QList<QList<Run>> pageRuns(const Document& doc, int pageIndex, double paperWidth);

} // namespace corvanta::textprint::detail

namespace corvanta::textprint {

// Appends the page's lines (see pageLines), each ended by a line feed, to out.
void appendPageText(const Document& doc, int pageIndex, QString& out);
// The same lines as UTF-8.
void appendPageUtf8(const Document& doc, int pageIndex, QByteArray& out);

} // namespace corvanta::textprint
