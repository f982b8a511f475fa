/*
 * Turns the bands and the rows of the source into pages of positioned primitives, holding one page
 * at a time. The run reads the rows once and compares each with the one before it to close and
 * open groups. A band is laid out in its own coordinates, moved to a new page or sliced when it
 * does not fit, and then placed on the page. A finished page gets its footers and goes to the
 * sink. Handlers see the run through the report's private state, so the current row there is set
 * before a band's handler is called.
 */
#include <corvanta/report/report.h>

#include <corvanta/core/format.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/error.h>

#include "report_p.h"
#include "text_p.h"

#include <algorithm>

namespace corvanta::report {

namespace {

// A band laid out but not yet given a place. Each entry of pageNumbers is an index into items,
// with its format at the same position in pageNumberFormats; those texts stay empty until place(),
// because the band may still move to the next page.
struct BandLayout {
    std::vector<Primitive> items; // band coordinates
    std::vector<size_t> pageNumbers;
    std::vector<QString> pageNumberFormats;
    double height = 0;
};

// A null prints as nothing. A format is used for numbers and date-times only, so a float mask on a
// text column is ignored and the value's own text is printed.
QString displayText(const core::Variant& v, const QString& format) {
    if (v.isNull())
        return {};
    if (!format.isEmpty()) {
        if (v.isNumber())
            return core::formatFloat(format, v.toDouble());
        if (v.type() == core::Variant::Type::DateTime)
            return core::formatDateTime(format, v.toDateTime());
    }
    return v.toString();
}

Primitive textItem(const Component& c, const QRectF& rect, const QString& text) {
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.component = c.name();
    p.rect = rect;
    p.text = text;
    p.font = c.font();
    p.alignment = c.alignment();
    return p;
}

// A number too wide for its box is printed smaller, down to this share of its size, before it gives way
// to the overflow mark: a number cut at its side would read as another number.
constexpr double kMinimumNumberScale = 0.6;

// Shrinks the font of a number's text until it fits width; past the floor the text becomes a row of
// '#' as wide as the box (at least one), so that no number is ever printed with digits missing.
void fitNumber(Primitive& item, double width, TextMeasurer& measure) {
    // A little room is kept: a glyph's ink may reach past its advance, and the smoothed edge with it.
    const double room = width * 0.97;
    // The caller has found the text wider than a box of positive width, so this is not zero in the
    // division below. For example, a 20 mm box leaves 19.4 mm; a 25 mm number at 10 pt starts at
    // 7.76 pt, above the floor of 6, while a 40 mm one would need 4.85 pt and becomes marks.
    const double natural = measure.width(item.font, item.text);
    const double designed = item.font.size;
    const double floor = designed * kMinimumNumberScale;
    Font font = item.font;
    // Widths grow with the size (no hinting), so the ratio is nearly right; a few steps settle rounding.
    font.size = designed * room / natural;
    for (int step = 0; step < 8 && font.size >= floor && measure.width(font, item.text) > room; ++step)
        font.size *= 0.98;
    // The loop also ends at the floor or after eight steps, so both conditions are tested again
    // before the smaller font is accepted.
    if (font.size >= floor && measure.width(font, item.text) <= room) {
        item.font = font;
        return;
    }
    // The marks keep the designed size: 19.4 mm of room and a '#' 2 mm wide give nine. The lower
    // bound avoids a division by zero when the mark measures nothing.
    const double mark = std::max(measure.width(item.font, QStringLiteral("#")), 1e-6);
    item.text = QString(std::max(1, int(room / mark)), QLatin1Char('#'));
}

// An inch is 72 points, so the default pen of 0.75 pt is about 0.26 mm.
double pointsToMm(double pt) {
    return pt * 25.4 / 72.0;
}

// The state of a single run. The column bindings and band lists are only added to, so each
// generation needs a new engine.
class Engine {
public:
    Engine(Report& report, PageSink& sink) : r_(report), d_(ReportPrivate::of(report)), sink_(sink) {}
    void run();

private:
    void resolveColumns();
    Row readRow();
    BandLayout layoutBand(Band& band, const Row* row);
    void printBand(Band* band, const Row* row);
    void openGroups(int from, const Row* row);
    void place(BandLayout& bl, double y, double from, double to);
    void startPage(const Row* row);
    void finishPage();
    //! Lays out the visible page header or footer bands one under the other from y, with row as the
    //! current row; returns the y under the last.
    double placePageBands(const QList<Band*>& bands, const Row* row, double y);
    double bodyBottom() const;
    bool breaks(int group, const Row& before, const Row& after) const;

    Report& r_;
    ReportPrivate& d_;
    PageSink& sink_;
    TextMeasurer measure_;
    QList<Band*> pageHeaders_, pageFooters_, details_, summaries_;
    std::vector<int> breakColumns_;
    QHash<const Component*, int> fieldIndex_;
    Page page_;
    bool pageOpen_ = false;
    double y_ = 0;
    // Where the body starts, under the page headers. While y_ has not passed it the body is empty,
    // and a page break would gain no room.
    double bodyTop_ = 0;
    // The row last printed in the body, copied because the run overwrites its own. Page footers
    // use it, so they show the row that ends their page and not the one that caused the break.
    Row lastRow_;
    bool haveLastRow_ = false;
    // The highest primitive count of the pages finished so far, taken before rules are joined; it
    // only sizes the reserve of the next page.
    size_t lastPageItems_ = 0;
};

// Binds the field names to column indices once per run, so rows are then read by index and a wrong
// name stops the report before its first band. Without a source nothing is bound, and no row is
// read either.
void Engine::resolveColumns() {
    d_.columns.clear();
    if (!d_.source)
        return;
    const QStringList names = d_.source->fieldNames();
    for (int i = 0; i < names.size(); ++i)
        d_.columns.insert(names.at(i).toLower(), i);
    for (Band* band : r_.bands()) {
        for (const auto& c : band->components()) {
            if ((c->kind() == Component::Kind::DBText || c->kind() == Component::Kind::Memo) &&
                !c->dataField().isEmpty()) {
                const int i = d_.columns.value(c->dataField().toLower(), -1);
                if (i < 0)
                    throw ReportError(
                        QStringLiteral("Report '%1': component '%2' prints field '%3', which the data lacks")
                            .arg(d_.name, c->name(), c->dataField()));
                fieldIndex_.insert(c.get(), i);
            }
        }
    }
    for (const auto& g : d_.groups) {
        const int i = d_.columns.value(g->breakField().toLower(), -1);
        if (i < 0)
            throw ReportError(
                QStringLiteral("Report '%1': group '%2' breaks on field '%3', which the data lacks")
                    .arg(d_.name, g->name(), g->breakField()));
        // Kept in the order of the groups, so one index serves for both lists.
        breakColumns_.push_back(i);
    }
}

// Copies the values out of the source, so the row can still be printed in group footers after the
// source has moved on.
Row Engine::readRow() {
    Row row(d_.columns.size());
    for (int i = 0; i < row.size(); ++i)
        row[i] = d_.source->value(i);
    return row;
}

// Looks at this group's own column only; run() takes the outermost group that changed and closes
// those inside it as well.
bool Engine::breaks(int group, const Row& before, const Row& after) const {
    const int col = breakColumns_[size_t(group)];
    return !(before.at(col) == after.at(col));
}

// Builds the primitives relative to the band's top-left corner. Each component's handler runs just
// before that component is read, so it can still change the text, font or visibility. Without a
// row the data fields read as null and print empty.
BandLayout Engine::layoutBand(Band& band, const Row* row) {
    BandLayout bl;
    bl.height = band.height();
    auto valueOf = [&](const Component& c) -> core::Variant {
        if (!row)
            return {};
        const int i = fieldIndex_.value(&c, -1);
        return i >= 0 && i < row->size() ? row->at(i) : core::Variant();
    };
    std::vector<std::pair<size_t, const Component*>> drawn; // lines and shapes, finished below
    for (const auto& cp : band.components()) {
        Component& c = *cp;
        if (c.beforePrint)
            c.beforePrint();
        if (!c.isVisible())
            continue;
        const QRectF g = c.geometry();
        switch (c.kind()) {
        case Component::Kind::Label:
        case Component::Kind::DBText:
        case Component::Kind::SystemVariable: {
            QString text;
            if (c.kind() == Component::Kind::Label)
                text = c.caption();
            else if (c.kind() == Component::Kind::DBText)
                text = displayText(valueOf(c), c.displayFormat());
            else if (c.variable() == Component::Variable::PrintDateTime)
                text = c.displayFormat().isEmpty()
                           ? core::dateTimeToStr(d_.printDateTime)
                           : core::formatDateTime(c.displayFormat(), d_.printDateTime);
            else if (c.variable() == Component::Variable::PrintDate)
                text = core::formatDateTime(
                    c.displayFormat().isEmpty() ? core::formatSettings().shortDateFormat : c.displayFormat(),
                    d_.printDateTime);
            const double w = g.width() > 0 ? g.width() : measure_.width(c.font(), text);
            const double h = g.height() > 0 ? g.height() : measure_.lineHeight(c.font());
            if (c.kind() == Component::Kind::SystemVariable &&
                c.variable() == Component::Variable::PageNumber) {
                // Noted before the item is added, so the current size is the index it will get.
                bl.pageNumbers.push_back(bl.items.size());
                bl.pageNumberFormats.push_back(c.displayFormat());
            }
            bl.items.push_back(textItem(c, QRectF(g.x(), g.y(), w, h), text));
            // A data field keeps to its box; only memos stretch. A text that fits needs no clipping, which
            // costs a clip path per text in a PDF.
            if (c.kind() == Component::Kind::DBText && g.width() > 0 && !text.isEmpty() &&
                measure_.width(c.font(), text) > g.width()) {
                // The type of the value decides: digits held in a text column are clipped like
                // other text.
                if (valueOf(c).isNumber())
                    fitNumber(bl.items.back(), g.width(), measure_);
                else
                    bl.items.back().clip = true;
            }
            break;
        }
        case Component::Kind::Memo: {
            const QString text =
                c.dataField().isEmpty() ? c.caption() : displayText(valueOf(c), c.displayFormat());
            const double lh = measure_.lineHeight(c.font());
            QStringList lines = measure_.wrap(c.font(), text, g.width());
            // An empty memo counts no lines, so a stretching one makes the band no taller than its
            // own box requires.
            if (text.isEmpty())
                lines.clear();
            if (!c.isStretch()) {
                // Only whole lines count, with at least one: a 10 mm box with 4 mm lines prints
                // two. The small addition keeps a quotient such as 2.9999999 from being cut to 2.
                const qsizetype fit = std::max<qsizetype>(1, qsizetype(g.height() / lh + 1e-6));
                if (lines.size() > fit)
                    lines = lines.mid(0, fit);
            }
            // A blank line adds no primitive but keeps its room, since positions come from the
            // line index.
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (!lines.at(i).isEmpty())
                    bl.items.push_back(
                        textItem(c, QRectF(g.x(), g.y() + double(i) * lh, g.width(), lh), lines.at(i)));
            // The memo's bottom edge sets the height: at 2 mm from the top, five lines of 4 mm
            // need a band of 22 mm. Components under the memo are not moved down.
            if (c.isStretch())
                bl.height = std::max(bl.height, g.y() + std::max(g.height(), double(lines.size()) * lh));
            break;
        }
        case Component::Kind::Line:
        case Component::Kind::Shape:
            // Takes the slot at its turn in the drawing order, so a filled shape stays behind
            // texts added later. An index is kept because the vector may move its items as it
            // grows.
            drawn.emplace_back(bl.items.size(), &c);
            [[fallthrough]];
        case Component::Kind::Image: {
            Primitive p;
            p.component = c.name();
            p.rect = g;
            if (c.kind() == Component::Kind::Image) {
                if (c.image().isNull())
                    break;
                p.kind = Primitive::Kind::Image;
                p.image = c.image();
                QSizeF s = g.size();
                if (!c.isStretch()) {
                    // Natural size from the picture's own resolution (96 dpi when it has none).
                    const double dpmX =
                        c.image().dotsPerMeterX() > 0 ? c.image().dotsPerMeterX() : 96 / 0.0254;
                    const double dpmY =
                        c.image().dotsPerMeterY() > 0 ? c.image().dotsPerMeterY() : 96 / 0.0254;
                    // Metres become millimetres: 192 pixels at 96 dpi print 50.8 mm wide, even
                    // when the box is smaller.
                    s = QSizeF(c.image().width() / dpmX * 1000, c.image().height() / dpmY * 1000);
                } else if (c.keepAspect()) {
                    // A picture of 400 by 200 pixels in a box of 30 by 30 mm prints at 30 by 15
                    // mm.
                    s = QSizeF(c.image().size()).scaled(g.size(), Qt::KeepAspectRatio);
                }
                const QPointF at =
                    c.isCenter() ? QPointF(g.center().x() - s.width() / 2, g.center().y() - s.height() / 2)
                                 : g.topLeft();
                p.rect = QRectF(at, s);
            }
            bl.items.push_back(p);
            break;
        }
        }
    }
    // Lines and shapes are finished once stretching memos have fixed the band's height.
    for (const auto& [index, c] : drawn) {
        Primitive& p = bl.items[index];
        QRectF g = c->geometry();
        // A rule starting 2 mm down a band that grew to 22 mm becomes 20 mm long; one that starts
        // below the band's end gets no height instead of a negative one.
        if (c->isParentHeight())
            g.setHeight(std::max(0.0, bl.height - g.y()));
        p.penColor = c->penColor();
        p.penWidth = pointsToMm(c->penWidth());
        if (c->kind() == Component::Kind::Shape) {
            p.kind = Primitive::Kind::Rectangle;
            p.rect = g;
            p.fillColor = c->fillColor();
            continue;
        }
        p.kind = Primitive::Kind::Line;
        // An edge becomes a rectangle with no height or no width. joinContinuedRules() knows a
        // vertical rule by its zero width.
        switch (c->linePosition()) {
        case Component::LinePosition::Top:
            p.rect = QRectF(g.left(), g.top(), g.width(), 0);
            break;
        case Component::LinePosition::Bottom:
            p.rect = QRectF(g.left(), g.bottom(), g.width(), 0);
            break;
        case Component::LinePosition::Left:
            p.rect = QRectF(g.left(), g.top(), 0, g.height());
            break;
        case Component::LinePosition::Right:
            p.rect = QRectF(g.right(), g.top(), 0, g.height());
            break;
        }
    }
    return bl;
}

// Footers count with their set heights, since they are not laid out yet. The sum is made anew at
// each call, so a footer hidden by a handler gives its room to the body. On A4 with 6.35 mm
// margins and a 10 mm footer the body ends at 280.65 mm.
double Engine::bodyBottom() const {
    const QRectF area = d_.setup.printableRect();
    double footer = 0;
    for (Band* b : pageFooters_)
        if (b->isVisible())
            footer += b->height();
    return area.bottom() - footer;
}

// Puts the part of the band between from and to on the page, with from landing at y: an item at
// 130 in a slice from 120, placed at 20, lands at 30. Components count from the left margin, which
// is added here.
void Engine::place(BandLayout& bl, double y, double from, double to) {
    const bool whole = from <= 0 && to >= bl.height;
    const double dx = d_.setup.margins.left();
    for (size_t i = 0; i < bl.items.size(); ++i) {
        // A whole band is placed once and gives its primitives away; slices copy theirs.
        Primitive p = whole ? std::move(bl.items[i]) : bl.items[i];
        if (!whole) {
            // A slice of a band taller than a page: texts and pictures go with the slice they start in,
            // lines and boxes are cut at its edges.
            if (p.kind == Primitive::Kind::Text || p.kind == Primitive::Kind::Image) {
                // The start of a slice is included and its end is not, so a text lying exactly on
                // the cut prints once, on the next page.
                if (p.rect.top() < from - 1e-9 || p.rect.top() >= to - 1e-9)
                    continue;
            } else {
                if (p.rect.bottom() < from || p.rect.top() > to)
                    continue;
                p.rect.setTop(std::max(p.rect.top(), from));
                p.rect.setBottom(std::min(p.rect.bottom(), to));
            }
        }
        p.rect.translate(dx, y - from);
        for (size_t k = 0; k < bl.pageNumbers.size(); ++k) {
            if (bl.pageNumbers[k] == i) {
                const QString& f = bl.pageNumberFormats[k];
                // The band has its final page by now, so this is the number of the page that
                // receives the text.
                p.text = f.isEmpty() ? QString::number(d_.pageNumber) : core::formatFloat(f, d_.pageNumber);
            }
        }
        page_.items.push_back(std::move(p));
    }
}

void Engine::startPage(const Row* row) {
    // Raised before the headers are laid out, because their texts and handlers use the new number.
    ++d_.pageNumber;
    page_ = Page();
    page_.number = d_.pageNumber;
    page_.size = d_.setup.pageSize();
    // Pages of one report are alike: room for as many orders as the last one had.
    page_.items.reserve(lastPageItems_);
    pageOpen_ = true;
    y_ = placePageBands(pageHeaders_, row, d_.setup.printableRect().top());
    bodyTop_ = y_;
}

double Engine::placePageBands(const QList<Band*>& bands, const Row* row, double y) {
    // A page break can fall between a body band's handler and those of its components, so the row
    // they expect is put back afterwards.
    const Row* saved = d_.row;
    d_.row = row;
    for (Band* b : bands) {
        // A hidden band does not run its handler, so a handler can hide its own band but not bring
        // it back.
        if (!b->isVisible())
            continue;
        if (b->beforePrint)
            b->beforePrint();
        if (!b->isVisible())
            continue;
        BandLayout bl = layoutBand(*b, row);
        place(bl, y, 0, bl.height);
        y += bl.height;
    }
    d_.row = saved;
    return y;
}

// The vertical rules of bands printed one under the other (a detail's grid) continue one another:
// each run becomes one line, so the page looks the same and a device draws far fewer orders.
static void joinContinuedRules(Page& page) {
    std::vector<Primitive>& items = page.items;
    // The last line of each rule seen on the page: a handful, one per grid column.
    std::vector<size_t> running;
    std::vector<bool> joined(items.size(), false);
    bool any = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const Primitive& p = items[i];
        if (p.kind != Primitive::Kind::Line || p.rect.width() != 0)
            continue;
        auto same = std::find_if(running.begin(), running.end(), [&](size_t j) {
            const Primitive& q = items[j];
            return q.rect.left() == p.rect.left() && q.penWidth == p.penWidth && q.penColor == p.penColor &&
                   q.component == p.component;
        });
        // Pieces from 20 to 26 and from 26 to 32 become one line from 20 to 32. After a gap the
        // new piece takes over as the running line of its column.
        if (same != running.end() && qAbs(items[*same].rect.bottom() - p.rect.top()) < 1e-6) {
            items[*same].rect.setBottom(p.rect.bottom());
            joined[i] = any = true;
            continue;
        }
        if (same != running.end())
            *same = i;
        else
            running.push_back(i);
    }
    if (!any)
        return;
    size_t kept = 0;
    // Closes the gaps in place. The write position never passes the read position, so no item is
    // overwritten before it has moved, and the test avoids moving one onto itself.
    for (size_t i = 0; i < items.size(); ++i)
        if (!joined[i]) {
            if (kept != i)
                items[kept] = std::move(items[i]);
            ++kept;
        }
    items.resize(kept);
}

void Engine::finishPage() {
    placePageBands(pageFooters_, haveLastRow_ ? &lastRow_ : nullptr, bodyBottom());
    lastPageItems_ = std::max(lastPageItems_, page_.items.size());
    joinContinuedRules(page_);
    pageOpen_ = false;
    sink_.addPage(std::move(page_));
    page_ = Page();
}

// Prints a body band, or nothing when it is null or hidden. The row must outlive the band's
// handlers, as the report keeps a pointer to it.
void Engine::printBand(Band* band, const Row* row) {
    if (!band || !band->isVisible())
        return;
    d_.row = row;
    if (band->beforePrint)
        band->beforePrint();
    if (!band->isVisible())
        return;
    // The page opens after the handler has had its say, so a band hidden there starts no page.
    if (!pageOpen_)
        startPage(row);
    // Laid out before the fit is tested, because memos decide the height, and not again after a
    // break, so the components' handlers run once per printing.
    BandLayout bl = layoutBand(*band, row);
    // A band of 12 mm at 275 goes to the next page when the body ends at 280.65. On an empty body
    // it stays and is sliced below.
    if (y_ + bl.height > bodyBottom() + 1e-9 && y_ > bodyTop_ + 1e-9) {
        finishPage();
        startPage(row);
    }
    // Recorded after the break above, so the footer of the page just finished still showed the
    // earlier row.
    if (row) {
        lastRow_ = *row;
        haveLastRow_ = true;
    }
    double from = 0;
    // With 200 mm of body, a band of 450 mm is placed as 0 to 200, 200 to 400 and 400 to 450,
    // unless a text moves a cut.
    while (true) {
        const double room = bodyBottom() - y_;
        if (bl.height - from <= room + 1e-9) {
            place(bl, y_, from, bl.height);
            y_ += bl.height - from;
            return;
        }
        // A text from 198 to 202 moves a cut at 200 up to 198. One that starts at the slice's own
        // top is left out, since a cut there would make no progress.
        double to = from + room;
        // Do not cut a line of text in two: end the slice above it.
        for (const Primitive& p : bl.items)
            if (p.kind == Primitive::Kind::Text && p.rect.top() > from + 1e-9 && p.rect.top() < to &&
                p.rect.bottom() > to)
                to = p.rect.top();
        if (to <= from + 1e-9)
            to = from + room; // nothing fits: a text taller than a page is cut
        // Headers and footers have left no body. Without this stop the loop would add pages for
        // ever, because from would not advance.
        if (to <= from + 1e-9)
            throw ReportError(
                QStringLiteral("Report '%1': the page has no room for band '%2'").arg(d_.name, band->name()));
        place(bl, y_, from, to);
        from = to;
        finishPage();
        startPage(row);
    }
}

// Prints the headers of group from and of those inside it, outermost first. When from equals the
// number of groups, none has changed and nothing happens.
void Engine::openGroups(int from, const Row* row) {
    const int count = int(d_.groups.size());
    // Headers go with the first row of their groups: when they and one detail do not fit, the page ends.
    double need = 0;
    // Set heights are used, as nothing is laid out yet: headers of 8 and 6 mm with a detail of 5
    // mm ask for 19 mm.
    for (int g = from; g < count; ++g)
        if (Band* h = d_.groups[size_t(g)]->header(); h && h->isVisible())
            need += h->height();
    if (need > 0)
        for (Band* b : details_)
            if (b->isVisible())
                need += b->height();
    if (need > 0 && pageOpen_ && y_ > bodyTop_ + 1e-9 && y_ + need > bodyBottom() + 1e-9) {
        finishPage();
        startPage(row);
    }
    for (int g = from; g < count; ++g) {
        const Group& grp = *d_.groups[size_t(g)];
        // An empty body is used as it is, so the first group, or one that follows a break just
        // made, leaves no blank page.
        if (grp.isNewPage() && pageOpen_ && y_ > bodyTop_ + 1e-9) {
            finishPage();
            startPage(row);
        }
        printBand(grp.header(), row);
    }
}

void Engine::run() {
    d_.pageNumber = 0;
    d_.row = nullptr;
    d_.printDateTime = QDateTime::currentDateTime();
    for (const auto& b : d_.bands) {
        switch (b->kind()) {
        case Band::Kind::PageHeader:
            pageHeaders_ << b.get();
            break;
        case Band::Kind::PageFooter:
            pageFooters_ << b.get();
            break;
        case Band::Kind::Detail:
            details_ << b.get();
            break;
        case Band::Kind::Summary:
            summaries_ << b.get();
            break;
        case Band::Kind::GroupHeader:
        case Band::Kind::GroupFooter:
            break;
        }
    }
    // Runs before the source is read and the fields are bound, so the handler can still choose the
    // source, the fields or the page set-up.
    if (r_.beforePrint)
        r_.beforePrint();
    bool empty = true;
    if (d_.source) {
        // Comes before the column names are asked for, because it opens a query that is not active
        // yet.
        d_.source->first();
        resolveColumns();
        empty = d_.source->eof();
    }
    sink_.beginDocument(d_.setup);
    const int groupCount = int(d_.groups.size());
    Row current, previous;
    if (!empty) {
        current = readRow();
        openGroups(0, &current);
        while (true) {
            for (Band* b : details_)
                printBand(b, &current);
            // Kept before the source moves on: the footers and the summary print the row that
            // ended, not the one that follows.
            previous = current;
            d_.source->next();
            if (d_.source->eof())
                break;
            current = readRow();
            // The outermost group that changed, or the group count for none. With three groups and
            // a change in group 1, the footers of 2 and 1 print, then the headers of 1 and 2, even
            // if group 2 kept its value.
            int broken = groupCount;
            for (int g = 0; g < groupCount; ++g) {
                if (breaks(g, previous, current)) {
                    broken = g;
                    break;
                }
            }
            for (int g = groupCount - 1; g >= broken; --g)
                printBand(d_.groups[size_t(g)]->footer(), &previous);
            openGroups(broken, &current);
        }
        // The end of the data closes every group, innermost first.
        for (int g = groupCount - 1; g >= 0; --g)
            printBand(d_.groups[size_t(g)]->footer(), &previous);
    }
    const Row* last = empty ? nullptr : &previous;
    for (Band* b : summaries_)
        printBand(b, last);
    // A report that printed no band still gives one page, with its headers and footers.
    if (!pageOpen_)
        startPage(last);
    finishPage();
    d_.row = nullptr;
    sink_.endDocument();
}

} // namespace

void Report::generate(PageSink& sink) {
    // The run's state lives in the report: a second run from inside the first would corrupt both.
    if (d->generating)
        throw ReportError(QStringLiteral("Report '%1' is already being generated").arg(d->name));
    Engine engine(*this, sink);
    d->generating = true;
    try {
        engine.run();
    } catch (...) {
        // The rows belonged to the run that has just ended, so the report must not keep pointing
        // at one. Clearing the flag lets the report be generated again after a failure.
        d->row = nullptr;
        d->generating = false;
        throw;
    }
    d->generating = false;
}

} // namespace corvanta::report
