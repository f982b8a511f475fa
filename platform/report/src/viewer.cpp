#include <corvanta/report/viewer.h>

#include <corvanta/report/error.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/cursor.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace corvanta::report {

namespace {

// A long run lets the window repaint this often: enough to look alive, too seldom to cost anything
// next to the layout itself.
constexpr qint64 kRepaintEveryMs = 100;

} // namespace

// Takes the pages of a run into the viewer's document as they are laid out.
class ReportViewer::Feed : public PageSink {
public:
    Feed(ReportViewer& viewer, const QString& reportName) : viewer_(&viewer), reportName_(reportName) {
        clock_.start();
    }

    void beginDocument(const PageSetup& setup) override { viewer_->doc_.beginDocument(setup); }

    void addPage(Page&& page) override {
        viewer_->doc_.addPage(std::move(page));
        if (viewer_->doc_.pageCount() == 1) {
            viewer_->gotoPage(1);
            showProgress();
        } else if (clock_.hasExpired(kRepaintEveryMs)) {
            showProgress();
        }
    }

    void endDocument() override {}

    // Updates the status and lets the window repaint.
    void showProgress() {
        viewer_->setStatus(viewer_->pageStatus());
        // Paint events, timers and the like, but no click or key: the user cannot close the window,
        // print or start another run halfway through this one. Held-back input arrives afterwards.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!viewer_)
            throw ReportError(
                QStringLiteral("Report '%1': the viewer was destroyed while the report was being generated")
                    .arg(reportName_));
        clock_.restart();
    }

private:
    QPointer<ReportViewer> viewer_;
    QString reportName_;
    QElapsedTimer clock_;
};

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
    refuseDuringGeneration("setDocument");
    doc_ = std::move(document);
    page_ = 0;
    gotoPage(1);
    if (doc_.isEmpty())
        setStatus(QStringLiteral("Nenhuma página"));
}

void ReportViewer::generate() {
    if (!report_)
        throw ReportError(QStringLiteral("The report viewer has no report to generate"));
    generate(*report_);
}

void ReportViewer::generate(Report& report) {
    refuseDuringGeneration("start another run");
    if (report.isGenerating())
        throw ReportError(QStringLiteral("Report '%1' is already being generated").arg(report.name()));
    const ui::HourglassCursor busy;
    // The window may be destroyed while events are processed; then nothing of it is touched again.
    const QPointer<ReportViewer> alive(this);
    Feed feed(*this, report.name());
    const auto clear = [this] {
        const bool shown = page_ > 0;
        doc_ = Document();
        page_ = 0;
        updateScrollBars();
        viewport()->update();
        if (shown)
            emit pageChanged();
    };
    generating_ = true;
    try {
        clear();
        doc_.beginDocument(report.pageSetup());
        // The status and the cursor show before the data source is opened, which may take long.
        feed.showProgress();
        report.generate(feed);
    } catch (...) {
        if (alive) {
            generating_ = false;
            clear();
            setStatus(QStringLiteral("Nenhuma página"));
        }
        throw;
    }
    generating_ = false;
    setStatus(pageStatus());
}

void ReportViewer::refuseDuringGeneration(const char* what) const {
    if (generating_)
        throw ReportError(QStringLiteral("The report viewer cannot %1 while it generates a report")
                              .arg(QLatin1String(what)));
}

QString ReportViewer::pageStatus() const {
    if (generating_)
        return QStringLiteral("Gerando página %1...").arg(pageCount() + 1);
    return page_ > 0 ? QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()) : QStringLiteral("...");
}

void ReportViewer::gotoPage(int page) {
    const int target = doc_.isEmpty() ? 0 : std::clamp(page, 1, pageCount());
    if (target == page_ && target != 0) {
        return;
    }
    page_ = target;
    updateScrollBars();
    viewport()->update();
    setStatus(pageStatus());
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
    refuseDuringGeneration("print");
    const QString device = report_->deviceType();
    const bool dialog = report_->showPrintDialog();
    report_->setDeviceType(QStringLiteral("Printer"));
    report_->setShowPrintDialog(true);
    const QString status = status_;
    setStatus(QStringLiteral("Imprimindo..."));
    // A printer that fails to start leaves the report and the status as they were, too.
    struct Restore {
        ReportViewer* v;
        Report* r;
        QString device;
        bool dialog;
        QString status;
        ~Restore() {
            r->setDeviceType(device);
            r->setShowPrintDialog(dialog);
            v->setStatus(status);
        }
    } restore{this, report_, device, dialog, status};
    return report_->print();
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
