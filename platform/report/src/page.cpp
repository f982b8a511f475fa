/*
 * Works out page geometry in millimetres and paints finished pages. A Page holds a flat list of
 * primitives, and paintPage draws them in list order, so later items cover earlier ones. Text,
 * line and rectangle drawing share one painter pen, which decides when the font and pen must be
 * set again.
 */
#include <corvanta/report/page.h>

#include "text_p.h"

#include <QPainter>

namespace corvanta::report {

// Paper is stored as portrait; A4 in landscape gives 297 by 210.
QSizeF PageSetup::pageSize() const {
    return orientation == Orientation::Landscape ? QSizeF(paperHeight, paperWidth)
                                                 : QSizeF(paperWidth, paperHeight);
}

// Measured from the sheet's top left corner. Margins do not turn with the orientation, and
// oversized ones give a zero or negative size.
QRectF PageSetup::printableRect() const {
    const QSizeF s = pageSize();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

QStringList Page::texts() const {
    QStringList out;
    for (const Primitive& p : items)
        if (p.kind == Primitive::Kind::Text)
            out << p.text;
    return out;
}

// The pointers refer into items, so they hold only while that list is unchanged and the page
// exists.
QList<const Primitive*> Page::itemsOf(const QString& component) const {
    QList<const Primitive*> out;
    for (const Primitive& p : items)
        if (p.component.compare(component, Qt::CaseInsensitive) == 0)
            out << &p;
    return out;
}

void Document::beginDocument(const PageSetup& setup) {
    setup_ = setup;
    pages_.clear();
}

namespace {

QRectF scaled(const QRectF& r, double k) {
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

Qt::Alignment qtAlignment(Alignment a) {
    switch (a) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A zero width must mean no line, whereas Qt would draw it one pixel wide. The flat cap stops a
// line exactly at its ends.
QPen penOf(const Primitive& p, double k) {
    if (!p.penColor.isValid() || p.penWidth <= 0)
        return Qt::NoPen;
    QPen pen(p.penColor);
    pen.setWidthF(p.penWidth * k);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double pixelsPerMm) {
    // Fonts are sized in points against the device's resolution; the transform makes a logical unit a
    // device dot at the device's own resolution, so a zoomed screen and a printer agree.
    const double dpi = painter.device()->logicalDpiY();
    const double unitsPerMm = dpi / 25.4;
    painter.save();
    // At 96 dpi a millimetre is about 3.78 units, so 7.56 pixels per millimetre scales by 2.
    painter.scale(pixelsPerMm / unitsPerMm, pixelsPerMm / unitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double k = unitsPerMm;
    // A font or pen change is an operator in a PDF page: set them only when they change.
    const Font* fonteAtual = nullptr;
    for (const Primitive& p : page.items) {
        const QRectF r = scaled(p.rect, k);
        switch (p.kind) {
        case Primitive::Kind::Text:
            if (p.text.isEmpty())
                break;
            // Set before the clip's save below; set after it, the restore would undo the font
            // while fonteAtual still claimed it.
            if (!fonteAtual || !(*fonteAtual == p.font)) {
                painter.setFont(toQFont(p.font));
                painter.setPen(p.font.color);
                fonteAtual = &p.font;
            }
            if (p.clip) {
                // At the sides only: a box lower than the font's line keeps its descenders.
                painter.save();
                painter.setClipRect(QRectF(r.left(), 0, r.width(), page.size.height() * k),
                                    Qt::IntersectClip);
            }
            painter.drawText(
                r, int(qtAlignment(p.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                p.text);
            if (p.clip)
                painter.restore();
            break;
        case Primitive::Kind::Line:
            painter.setPen(penOf(p, k));
            // The text pen is gone, so the next text must set its colour again, even in the same
            // font.
            fonteAtual = nullptr;
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Primitive::Kind::Rectangle:
            painter.setPen(penOf(p, k));
            fonteAtual = nullptr;
            painter.setBrush(p.fillColor.isValid() ? QBrush(p.fillColor) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Kind::Image:
            // The image is stretched to fill the rectangle, so any kept proportions must already
            // be in p.rect.
            if (!p.image.isNull())
                painter.drawImage(r, p.image);
            break;
        }
    }
    painter.restore();
}

} // namespace corvanta::report
