#include <corvanta/report/viewer.h>

#include <corvanta/report/report.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace corvanta::report {

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    // The desk around the page in the button-shadow colour, the page in the window colour.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    status_ = QStringLiteral("...");
}

ReportViewer::~ReportViewer() {
    if (report_ && report_->viewer() == this)
        report_->setViewer(nullptr);
}

void ReportViewer::setReport(Report* report) {
    if (report_ && report_->viewer() == this)
        report_->setViewer(nullptr);
    report_ = report;
    if (report_)
        report_->setViewer(this);
}

void ReportViewer::setDocument(Document document) {
    doc_ = std::move(document);
    page_ = 0;
    gotoPage(1);
    if (doc_.isEmpty())
        setStatus(QStringLiteral("Nenhuma página"));
}

void ReportViewer::gotoPage(int page) {
    const int target = doc_.isEmpty() ? 0 : std::clamp(page, 1, pageCount());
    if (target == page_ && target != 0) {
        return;
    }
    page_ = target;
    updateScrollBars();
    viewport()->update();
    setStatus(page_ > 0 ? QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount())
                        : QStringLiteral("..."));
    emit pageChanged();
}

void ReportViewer::setZoomSetting(ZoomSetting z) {
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent) {
    percent_ = std::max(1, percent);
    setZoomSetting(ZoomSetting::Percentage);
}

void ReportViewer::setPageMargin(int px) {
    margin_ = std::max(0, px);
    updateScrollBars();
    viewport()->update();
}

QSizeF ReportViewer::pageSizeMm() const {
    if (page_ > 0)
        return doc_.page(page_ - 1).size;
    return doc_.pageSetup().pageSize();
}

double ReportViewer::scale() const {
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

void ReportViewer::updateScrollBars() {
    const QSizeF mm = pageSizeMm();
    const double k = scale();
    const int contentW = int(std::ceil(mm.width() * k)) + 2 * margin_;
    const int contentH = int(std::ceil(mm.height() * k)) + 2 * margin_;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, viewport()->width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 20));
}

void ReportViewer::setStatus(const QString& text) {
    if (text == status_)
        return;
    status_ = text;
    emit statusChanged();
}

bool ReportViewer::print() {
    if (!report_)
        return false;
    const QString device = report_->deviceType();
    const bool dialog = report_->showPrintDialog();
    report_->setDeviceType(QStringLiteral("Printer"));
    report_->setShowPrintDialog(true);
    setStatus(QStringLiteral("Imprimindo..."));
    struct Restore {
        Report* r;
        QString device;
        bool dialog;
        ~Restore() {
            r->setDeviceType(device);
            r->setShowPrintDialog(dialog);
        }
    } restore{report_, device, dialog};
    const bool printed = report_->print();
    setStatus(page_ > 0 ? QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount())
                        : QStringLiteral("..."));
    return printed;
}

void ReportViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (page_ <= 0)
        return;
    const Page& page = doc_.page(page_ - 1);
    const double k = scale();
    const QSizeF px(page.size.width() * k, page.size.height() * k);
    // A page narrower than the view is centred; a wider one scrolls.
    const double x =
        std::max(double(margin_), (viewport()->width() - px.width()) / 2) - horizontalScrollBar()->value();
    const double y = margin_ - verticalScrollBar()->value();
    painter.translate(x, y);
    painter.fillRect(QRectF(QPointF(3, 3), px), palette().color(QPalette::Shadow));
    painter.fillRect(QRectF(QPointF(0, 0), px), palette().color(QPalette::Base));
    paintPage(painter, page, k);
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace corvanta::report
