#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace corvanta::report {

//! Horizontal alignment of a text in its box.
enum class Alignment { Left, Center, Right };

//! The font of a text: family name, size in points, style and colour. Default: black Arial 10 pt.
struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    bool operator==(const Font&) const = default;
};

//! Paper, orientation and margins of a report, in millimetres. The paper size is given upright; the
//! landscape orientation turns it. Default: A4 portrait with 6.35 mm margins.
struct PageSetup {
    enum class Orientation { Portrait, Landscape };
    double paperWidth = 210;
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    //! The page as printed (turned when landscape).
    QSizeF pageSize() const;
    //! The printable area, in page coordinates.
    QRectF printableRect() const;
};

//! One drawing order of a laid-out page. Positions are millimetres from the top-left corner of the
//! page (margins included). A line runs from rect.topLeft() to rect.bottomRight().
struct Primitive {
    enum class Kind { Text, Line, Rectangle, Image };
    Kind kind = Kind::Text;
    QRectF rect;
    //! The component that produced it (for tests and diagnostics).
    QString component;
    // Text: one line of text, top-aligned in rect; it may run past the rect's sides unless clip is set,
    // and is never cut at its top or bottom.
    QString text;
    //! Text: drawn clipped at the sides of rect (a data field too wide for its box), as banded report
    //! engines draw it, so that a long value never runs over its neighbour. Not set when the text fits,
    //! nor for a number: a number too wide is printed in a smaller font, or as "###" when even that
    //! is too wide, and never loses a digit.
    bool clip = false;
    Font font;
    Alignment alignment = Alignment::Left;
    // Line and rectangle outline: width in millimetres and colour (invalid colour: no outline).
    double penWidth = 0;
    QColor penColor;
    // Rectangle: fill colour (invalid: not filled).
    QColor fillColor;
    // Image: drawn to fill rect exactly (the layout has already fitted and centred it).
    QImage image;
};

//! A laid-out page: its 1-based number and its primitives in drawing order.
struct Page {
    int number = 0;
    QSizeF size;
    std::vector<Primitive> items;
    //! The texts of the page, in drawing order.
    QStringList texts() const;
    //! The primitives produced by the named component (case-insensitive), in drawing order.
    QList<const Primitive*> itemsOf(const QString& component) const;
};

//! Receives pages one at a time as the report is laid out, so that a device can draw and drop them.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void beginDocument(const PageSetup& setup) = 0;
    virtual void addPage(Page&& page) = 0;
    virtual void endDocument() = 0;
};

//! The laid-out report: every page kept in memory, for the viewer and for tests.
class Document : public PageSink {
public:
    //! The set-up the report had when laid out.
    const PageSetup& pageSetup() const { return setup_; }
    int pageCount() const { return int(pages_.size()); }
    //! 0-based index; the page must exist.
    const Page& page(int index) const { return pages_.at(size_t(index)); }
    const std::vector<Page>& pages() const { return pages_; }
    bool isEmpty() const { return pages_.empty(); }

    void beginDocument(const PageSetup& setup) override;
    void addPage(Page&& page) override { pages_.push_back(std::move(page)); }
    void endDocument() override {}

private:
    PageSetup setup_;
    std::vector<Page> pages_;
};

//! Draws a page on a painter whose coordinates are device pixels at pixelsPerMm, with the page's
//! top-left corner at the painter's origin. The one drawing routine of every device.
void paintPage(QPainter& painter, const Page& page, double pixelsPerMm);

} // namespace corvanta::report
