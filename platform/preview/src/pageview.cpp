/*
 * Shows one page of a PageSource at a time in a scroll area, on a desk with a margin. Page numbers
 * are 1-based here with 0 for no page, while the source is asked with 0-based ones. A change of
 * page, zoom, margin or viewport size recomputes the scroll bars from scale(); page, zoom and
 * margin changes also request a repaint, and paintEvent places the page from the same scale and
 * the bars' values.
 */
#include <corvanta/preview/pageview.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace corvanta::preview {

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The desk around the page in the button-shadow colour, the page in the window colour.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    status_ = QStringLiteral("...");
}

PageView::~PageView() = default;

// The pointer is kept and used by later repaints, so the source must outlive its use here; null
// leaves an empty desk. The reset to page 0 makes gotoPage(1) count as a change even if page 1 was
// shown before, so listeners hear of the new source.
void PageView::setSource(const PageSource* source) {
    source_ = source;
    pagesChanged(true);
    gotoPage(1);
}

// Asked afresh each time, so a source that grows is seen without a copy to update.
int PageView::pageCount() const {
    return source_ ? source_->pageCount() : 0;
}

void PageView::pagesChanged(bool reset) {
    if (reset)
        page_ = 0;
    else if (page_ > pageCount())
        page_ = pageCount();
    updateScrollBars();
    viewport()->update();
}

QString PageView::pageStatus() const {
    return page_ > 0 ? QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()) : QStringLiteral("...");
}

void PageView::setStatus(const QString& text) {
    if (text == status_)
        return;
    status_ = text;
    emit statusChanged();
}

// Clamps to the pages there are: 12 of 5 gives 5, -3 gives 1, and an empty source gives 0. Page,
// scroll ranges and status are set before pageChanged goes out, so listeners read the new state.
void PageView::gotoPage(int page) {
    const int count = pageCount();
    const int target = count == 0 ? 0 : std::clamp(page, 1, count);
    if (target == page_ && target != 0)
        return;
    page_ = target;
    updateScrollBars();
    viewport()->update();
    setStatus(pageStatus());
    emit pageChanged();
}

void PageView::setZoomSetting(ZoomSetting z) {
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged();
}

void PageView::setZoomPercentage(int percent) {
    // At least 1, so the scale stays above zero. It is stored before setZoomSetting, whose
    // zoomChanged makes listeners read it.
    percent_ = std::max(1, percent);
    setZoomSetting(ZoomSetting::Percentage);
}

void PageView::setPageMargin(int px) {
    margin_ = std::max(0, px);
    updateScrollBars();
    viewport()->update();
}

QSizeF PageView::pageSizeMm() const {
    if (!source_)
        return QSizeF(210, 297);
    return source_->pageSize(page_ > 0 ? page_ - 1 : -1);
}

double PageView::scale() const {
    const QSizeF mm = pageSizeMm();
    const double natural = logicalDpiX() / 25.4;
    // The fitting zooms leave room for the margin on each side and never go below a readable floor.
    const double w = std::max(1, viewport()->width() - 2 * margin_);
    const double h = std::max(1, viewport()->height() - 2 * margin_);
    switch (zoom_) {
    case ZoomSetting::PageWidth:
        return std::max(0.05, w / mm.width());
    case ZoomSetting::WholePage:
        return std::max(0.05, std::min(w / mm.width(), h / mm.height()));
    case ZoomSetting::Percentage:
        break;
    }
    return natural * percent_ / 100.0;
}

// Uses the same placement as paintEvent, rounded to whole pixels; a change to one must be made in
// the other.
QRect PageView::pageRect() const {
    if (page_ <= 0)
        return {};
    const QSizeF mm = pageSizeMm();
    const double k = scale();
    const QSizeF px(mm.width() * k, mm.height() * k);
    // A page narrower than the view is centred; a wider one scrolls.
    const double x =
        std::max(double(margin_), (viewport()->width() - px.width()) / 2) - horizontalScrollBar()->value();
    const double y = margin_ - verticalScrollBar()->value();
    return QRect(qRound(x), qRound(y), qRound(px.width()), qRound(px.height()));
}

void PageView::updateScrollBars() {
    const QSizeF mm = pageSizeMm();
    const double k = scale();
    // Rounded up so the last partial pixel can be reached. A height of 297 mm at scale 2 with a
    // margin of 10 gives 594 + 20 = 614; in a viewport of 500 the range is 0 to 114.
    const int contentW = int(std::ceil(mm.width() * k)) + 2 * margin_;
    const int contentH = int(std::ceil(mm.height() * k)) + 2 * margin_;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, viewport()->width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 20));
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (page_ <= 0 || !source_)
        return;
    const QSizeF mm = pageSizeMm();
    const double k = scale();
    const QSizeF px(mm.width() * k, mm.height() * k);
    const double x =
        std::max(double(margin_), (viewport()->width() - px.width()) / 2) - horizontalScrollBar()->value();
    const double y = margin_ - verticalScrollBar()->value();
    painter.translate(x, y);
    // The shadow is the page's size moved 3 pixels right and down; the page drawn over it leaves
    // only a strip at two edges.
    painter.fillRect(QRectF(QPointF(3, 3), px), palette().color(QPalette::Shadow));
    painter.fillRect(QRectF(QPointF(0, 0), px), palette().color(QPalette::Base));
    painter.save();
    // The clip keeps the source from drawing onto the desk, and save and restore undo it together
    // with the painter state the source changes.
    painter.setClipRect(QRectF(QPointF(0, 0), px));
    source_->paintPage(painter, page_ - 1, k);
    painter.restore();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The fitting zooms depend on the viewport's size, so a resize changes the page's size in
    // pixels as well as the visible part.
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace corvanta::preview
