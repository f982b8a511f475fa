#pragma once

#include <corvanta/textprint/document.h>

#include <QPageLayout>
#include <QSizeF>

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

} // namespace corvanta::textprint::detail
