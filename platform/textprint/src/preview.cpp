/*
 * Shows a document in a print preview dialog and lets the user print from it. PreviewWindow keeps
 * its own copy of the document, Pages presents that copy to the page view, and the window's
 * methods mostly pass through to the view or its frame. Page indexes are zero-based here and
 * one-based in the view, so they are converted at this boundary. PreviewDevice::output() runs the
 * dialog modally and hands print requests to the function it was given.
 */
#include <corvanta/textprint/preview.h>

#include "paint_p.h"

#include <corvanta/preview/frame.h>

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta::textprint {

// The job's pages as the view reads them: every page has the form's size, with room for texts that run
// past the last column.
class PreviewWindow::Pages : public preview::PageSource {
public:
    // Keeps a reference, so the document must outlive this object. The size is worked out once, so
    // later changes to the text would not widen the pages.
    explicit Pages(const Document& doc) : doc_(doc), inches_(detail::formSizeInches(doc)) {}
    int pageCount() const override { return int(doc_.pages.size()); }
    QSizeF pageSize(int) const override { return inches_ * kMmPerInch; }
    void paintPage(QPainter& painter, int index, double pixelsPerMm) const override {
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The view scales in pixels per millimetre while the painting code wants dots per inch: 4
        // pixels per mm become 101.6 dpi.
        const double dpi = pixelsPerMm * kMmPerInch;
        detail::paintPage(painter, doc_, index, dpi, dpi, inches_.width());
    }

private:
    static constexpr double kMmPerInch = 25.4;
    const Document& doc_;
    const QSizeF inches_;
};

namespace {
const double kMinPercent = 10;
const double kMaxPercent = 800;
} // namespace

PreviewWindow::PreviewWindow(Document doc, QWidget* parent) : QDialog(parent), doc_(std::move(doc)) {
    // A job without pages gets one blank page, so the view has something to show. This must come
    // before Pages is built on doc_.
    if (doc_.pages.isEmpty())
        doc_.pages.append(Page{});
    setWindowTitle(QStringLiteral("Visualização de impressão - %1").arg(doc_.setup.jobTitle));
    pages_ = std::make_unique<Pages>(doc_);
    view_ = new preview::PageView;
    view_->setObjectName(QStringLiteral("pageView"));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("pageField"));
    field->setValidator(new QIntValidator(0, 999999, field));
    frame_ = new preview::PreviewFrame(view_, field, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    view_->setSource(pages_.get());
    connect(frame_, &preview::PreviewFrame::printRequested, this, &PreviewWindow::printRequested);
    // The view's current page is read when the signal arrives and passed on as a zero-based index.
    connect(view_, &preview::PageView::pageChanged, this,
            [this] { emit currentPageChanged(view_->absolutePageNo() - 1); });
}

// Defined here, where Pages is a complete type, because the owning pointer must be able to delete
// it.
PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The keyboard starts in the page field, whose keys move through the pages and scroll them.
    if (!event->spontaneous())
        frame_->pageField()->setFocus(Qt::OtherFocusReason);
}

int PreviewWindow::pageCount() const {
    return view_->pageCount();
}

int PreviewWindow::currentPage() const {
    return view_->absolutePageNo() - 1;
}

void PreviewWindow::setCurrentPage(int index) {
    frame_->goToPage(index + 1);
}

void PreviewWindow::firstPage() {
    view_->firstPage();
}
void PreviewWindow::previousPage() {
    view_->priorPage();
}
void PreviewWindow::nextPage() {
    view_->nextPage();
}
void PreviewWindow::lastPage() {
    view_->lastPage();
}

PreviewWindow::ZoomMode PreviewWindow::zoomMode() const {
    switch (view_->zoomSetting()) {
    case preview::PageView::ZoomSetting::PageWidth:
        return ZoomMode::PageWidth;
    case preview::PageView::ZoomSetting::WholePage:
        return ZoomMode::WholePage;
    case preview::PageView::ZoomSetting::Percentage:
        break;
    }
    return ZoomMode::Percent;
}

double PreviewWindow::zoomPercent() const {
    // Compares the view's pixels per inch with the screen's: a scale of 4 pixels per mm on a 96
    // dpi screen gives 101.6 / 96, about 106 percent.
    return 100.0 * view_->scale() * 25.4 / view_->logicalDpiX();
}

void PreviewWindow::setZoomMode(ZoomMode mode) {
    switch (mode) {
    case ZoomMode::PageWidth:
        view_->setZoomSetting(preview::PageView::ZoomSetting::PageWidth);
        break;
    case ZoomMode::WholePage:
        view_->setZoomSetting(preview::PageView::ZoomSetting::WholePage);
        break;
    case ZoomMode::Percent:
        view_->setZoomSetting(preview::PageView::ZoomSetting::Percentage);
        break;
    }
}

void PreviewWindow::setZoomPercent(double percent) {
    // Limited first, then rounded to a whole percent: 1000 becomes 800 and 33.4 becomes 33.
    view_->setZoomPercentage(qRound(std::clamp(percent, kMinPercent, kMaxPercent)));
}

QString PreviewWindow::statusText() const {
    return view_->statusText();
}

PreviewDevice::PreviewDevice(PrintFunction print) : print_(std::move(print)) {}

void PreviewDevice::output(const Document& doc) {
    // Widgets need a QApplication; under a plain QCoreApplication creating the dialog would abort
    // the program, so this raises an error the caller can handle.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw TextPrintError(
            QStringLiteral("A visualização da impressão precisa de uma aplicação com janelas."));
    PreviewWindow window(doc, QApplication::activeWindow());
    window.setWindowModality(Qt::ApplicationModal);
    preview::PreviewFrame::fitToScreen(&window);
    // Capturing the local window by reference holds because exec() below keeps it alive, and the
    // connection ends with it.
    QObject::connect(&window, &PreviewWindow::printRequested, &window, [&window, this] {
        if (!print_)
            return;
        try {
            print_(window.document());
        } catch (const std::exception& e) {
            // An exception must not leave a slot and pass through Qt's event loop, so a failed
            // print is reported here and the preview stays open.
            QMessageBox::warning(&window, QStringLiteral("Impressão"), QString::fromUtf8(e.what()));
        }
    });
    // Returns only when the dialog is closed, so output() lasts as long as the preview.
    window.exec();
}

} // namespace corvanta::textprint
