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

// The laid-out pages as the view reads them.
class ReportViewer::Pages : public preview::PageSource {
public:
    explicit Pages(const Document& doc) : doc_(doc) {}
    int pageCount() const override { return doc_.pageCount(); }
    QSizeF pageSize(int index) const override {
        return index >= 0 ? doc_.page(index).size : doc_.pageSetup().pageSize();
    }
    void paintPage(QPainter& painter, int index, double pixelsPerMm) const override {
        report::paintPage(painter, doc_.page(index), pixelsPerMm);
    }

private:
    const Document& doc_;
};

ReportViewer::ReportViewer(QWidget* parent)
    : preview::PageView(parent), pages_(std::make_unique<Pages>(doc_)) {
    setSource(pages_.get());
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
    pagesChanged(true);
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
        const bool shown = absolutePageNo() > 0;
        doc_ = Document();
        pagesChanged(true);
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
