#include <corvanta/report/viewer.h>

#include <corvanta/report/error.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/cursor.h>

#include "pagestore_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

    void beginDocument(const PageSetup& setup) override { viewer_->setup_ = setup; }

    void addPage(Page&& page) override {
        viewer_->store_->add(page);
        page = Page();
        if (viewer_->store_->count() == 1) {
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

// The laid-out pages as the view reads them: the page shown is unpacked once and kept while it is
// repainted (scrolling, zooming).
class ReportViewer::Pages : public preview::PageSource {
public:
    explicit Pages(const ReportViewer& viewer) : viewer_(viewer) {}
    int pageCount() const override { return viewer_.store_->count(); }
    QSizeF pageSize(int index) const override {
        return index >= 0 ? viewer_.store_->size(index) : viewer_.setup_.pageSize();
    }
    void paintPage(QPainter& painter, int index, double pixelsPerMm) const override {
        report::paintPage(painter, page(index), pixelsPerMm);
    }
    const Page& page(int index) const {
        if (index != shownIndex_) {
            shown_ = viewer_.store_->page(index);
            shownIndex_ = index;
        }
        return shown_;
    }
    void forget() {
        shown_ = Page();
        shownIndex_ = -1;
    }

private:
    const ReportViewer& viewer_;
    mutable Page shown_;
    mutable int shownIndex_ = -1;
};

ReportViewer::ReportViewer(QWidget* parent)
    : preview::PageView(parent), store_(std::make_unique<PageStore>()),
      pages_(std::make_unique<Pages>(*this)) {
    setSource(pages_.get());
}

ReportViewer::~ReportViewer() {
    if (report_ && report_->viewer() == this)
        report_->setViewer(nullptr);
    dropPages();
}

Page ReportViewer::page(int index) const {
    if (index < 0 || index >= store_->count())
        throw ReportError(QStringLiteral("The report viewer has no page %1").arg(index + 1));
    return store_->page(index);
}

void ReportViewer::dropPages() {
    const bool had = store_->count() > 0;
    pages_->forget();
    store_->clear();
    // A long report leaves many small blocks behind; without this the process keeps their pages after
    // the preview has closed.
#ifdef __GLIBC__
    if (had)
        malloc_trim(0);
#else
    Q_UNUSED(had);
#endif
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
    dropPages();
    setup_ = document.pageSetup();
    for (const Page& p : document.pages())
        store_->add(p);
    document = Document();
    pagesChanged(true);
    gotoPage(1);
    if (store_->count() == 0)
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
        const bool shown = absolutePageNo() > 0;
        dropPages();
        pagesChanged(true);
        if (shown)
            emit pageChanged();
    };
    generating_ = true;
    try {
        clear();
        setup_ = report.pageSetup();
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
    return preview::PageView::pageStatus();
}

bool ReportViewer::print() {
    if (!report_)
        return false;
    refuseDuringGeneration("print");
    const QString device = report_->deviceType();
    const bool dialog = report_->showPrintDialog();
    report_->setDeviceType(QStringLiteral("Printer"));
    report_->setShowPrintDialog(true);
    const QString status = statusText();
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

} // namespace corvanta::report
