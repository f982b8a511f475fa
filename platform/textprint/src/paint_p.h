#pragma once

#include <corvanta/textprint/document.h>

#include <QPageLayout>
#include <QSizeF>

class QPainter;

namespace corvanta::textprint::detail {

// The form's size in inches: its columns at the default pitch by its lines at the lines per inch.
QSizeF formSizeInches(const Document& doc);
// The page layout of the form, without margins.
QPageLayout formPageLayout(const Document& doc);
// Draws a page with its top left corner at the painter's origin, dpiX and dpiY device units per inch.
void paintPage(QPainter& painter, const Document& doc, int pageIndex, double dpiX, double dpiY);

} // namespace corvanta::textprint::detail
