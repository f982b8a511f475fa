#pragma once

#include <corvanta/textprint/document.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace corvanta::textprint::detail {

// The page's size in inches: the form's columns at the default pitch by its lines at the lines per inch,
// widened, up to a wide carriage, so that a text running past the last column is shown whole.
QSizeF formSizeInches(const Document& doc);
// The page layout of a page of that size, without margins.
QPageLayout formPageLayout(const QSizeF& inches);
// Draws a page with its top left corner at the painter's origin, dpiX and dpiY device units per inch;
// what would end beyond paperWidth inches is left out.
void paintPage(QPainter& painter, const Document& doc, int pageIndex, double dpiX, double dpiY,
               double paperWidth);
// Where a form of formPixels goes on a printer's paper of paperPixels, all in device pixels: inside what the
// printer can print (the paper less its minimum margins), from that area's top left corner, scaled down
// (never up) when it does not fit. A printer that prints to the edge gets the form where it is.
QTransform formOnPaper(const QSizeF& formPixels, const QRectF& paperPixels, const QMarginsF& minimumMargins);

} // namespace corvanta::textprint::detail
