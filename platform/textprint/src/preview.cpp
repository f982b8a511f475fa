#include <corvanta/textprint/preview.h>

#include "paint_p.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta::textprint {

// Draws one page as white paper at a given number of pixels per inch.
class PageView : public QWidget {
public:
    PageView(const Document& doc, QWidget* parent)
        : QWidget(parent), doc_(doc), inches_(detail::formSizeInches(doc)) {
        setObjectName(QStringLiteral("pageView"));
    }
    //! The page's size in inches, with room for texts that run past the last column.
    QSizeF inches() const { return inches_; }
    void showPage(int page, double pixelsPerInch) {
        page_ = page;
        ppi_ = pixelsPerInch;
        setFixedSize((inches_ * ppi_).toSize().expandedTo(QSize(1, 1)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipRect(rect());
        if (page_ < doc_.pages.size())
            detail::paintPage(p, doc_, page_, ppi_, ppi_, inches_.width());
    }

private:
    const Document& doc_;
    const QSizeF inches_;
    int page_ = 0;
    double ppi_ = 96;
};

namespace {
const double kMinPercent = 10;
const double kMaxPercent = 800;
const int kMargin = 24;
} // namespace

PreviewWindow::PreviewWindow(Document doc, QWidget* parent) : QDialog(parent), doc_(std::move(doc)) {
    if (doc_.pages.isEmpty())
        doc_.pages.append(Page{});
    setWindowTitle(QStringLiteral("Visualização de impressão - %1").arg(doc_.setup.jobTitle));
    auto* bar = new QToolBar(this);
    auto* print = bar->addAction(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("print"));
    bar->addSeparator();
    first_ = bar->addAction(QStringLiteral("<< Primeira"));
    first_->setObjectName(QStringLiteral("firstPage"));
    first_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    previous_ = bar->addAction(QStringLiteral("< Anterior"));
    previous_->setObjectName(QStringLiteral("previousPage"));
    previous_->setShortcut(QKeySequence(Qt::Key_PageUp));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(pageLabel_);
    next_ = bar->addAction(QStringLiteral("Próxima >"));
    next_->setObjectName(QStringLiteral("nextPage"));
    next_->setShortcut(QKeySequence(Qt::Key_PageDown));
    last_ = bar->addAction(QStringLiteral("Última >>"));
    last_->setObjectName(QStringLiteral("lastPage"));
    last_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    zoomBox_->addItem(QStringLiteral("Largura da página"));
    zoomBox_->addItem(QStringLiteral("Página inteira"));
    for (int pc : {50, 75, 100, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1%").arg(pc), pc);
    bar->addWidget(zoomBox_);
    bar->addSeparator();
    auto* close = bar->addAction(QStringLiteral("Fechar"));
    close->setObjectName(QStringLiteral("close"));

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(doc_, scroll_);
    scroll_->setWidget(view_);
    scroll_->viewport()->installEventFilter(this);
    // The keyboard starts on the page, so that the arrows, Home and End scroll it instead of changing
    // the zoom.
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setFocus(Qt::OtherFocusReason);
    scroll_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_);
    resize(1000, 760);

    connect(print, &QAction::triggered, this, &PreviewWindow::printRequested);
    connect(close, &QAction::triggered, this, &QDialog::accept);
    connect(first_, &QAction::triggered, this, &PreviewWindow::firstPage);
    connect(previous_, &QAction::triggered, this, &PreviewWindow::previousPage);
    connect(next_, &QAction::triggered, this, &PreviewWindow::nextPage);
    connect(last_, &QAction::triggered, this, &PreviewWindow::lastPage);
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoomMode(ZoomMode::PageWidth);
        else if (index == 1)
            setZoomMode(ZoomMode::WholePage);
        else
            setZoomPercent(zoomBox_->itemData(index).toInt());
        scroll_->setFocus(Qt::OtherFocusReason);
    });
    applyZoom();
    updateState();
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const {
    return int(doc_.pages.size());
}

void PreviewWindow::setCurrentPage(int index) {
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == page_)
        return;
    page_ = index;
    applyZoom();
    updateState();
    scroll_->verticalScrollBar()->setValue(0);
    emit currentPageChanged(page_);
}

void PreviewWindow::firstPage() {
    setCurrentPage(0);
}
void PreviewWindow::previousPage() {
    setCurrentPage(page_ - 1);
}
void PreviewWindow::nextPage() {
    setCurrentPage(page_ + 1);
}
void PreviewWindow::lastPage() {
    setCurrentPage(pageCount() - 1);
}

double PreviewWindow::zoomPercent() const {
    const QSizeF inches = view_->inches();
    const QSizeF room = QSizeF(scroll_->viewport()->size()) - QSizeF(kMargin, kMargin);
    const double dpi = logicalDpiX();
    switch (zoomMode_) {
    case ZoomMode::PageWidth:
        return std::clamp(100.0 * room.width() / (inches.width() * dpi), kMinPercent, kMaxPercent);
    case ZoomMode::WholePage:
        return std::clamp(
            100.0 * std::min(room.width() / (inches.width() * dpi), room.height() / (inches.height() * dpi)),
            kMinPercent, kMaxPercent);
    case ZoomMode::Percent:
        break;
    }
    return percent_;
}

void PreviewWindow::setZoomMode(ZoomMode mode) {
    zoomMode_ = mode;
    applyZoom();
    updateState();
}

void PreviewWindow::setZoomPercent(double percent) {
    zoomMode_ = ZoomMode::Percent;
    percent_ = std::clamp(percent, kMinPercent, kMaxPercent);
    applyZoom();
    updateState();
}

QString PreviewWindow::statusText() const {
    return QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(pageCount());
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // the fitting modes follow the room the scroll area leaves for the page
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomMode_ != ZoomMode::Percent)
        applyZoom();
    // Home and End go to the top and bottom of the page (with Ctrl they are the first and last page).
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (k->key() == Qt::Key_Home || k->key() == Qt::Key_End)) {
            QScrollBar* bar = scroll_->verticalScrollBar();
            bar->setValue(k->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::applyZoom() {
    view_->showPage(page_, logicalDpiX() * zoomPercent() / 100.0);
}

void PreviewWindow::updateState() {
    pageLabel_->setText(QStringLiteral(" %1 ").arg(statusText()));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
    switch (zoomMode_) {
    case ZoomMode::PageWidth:
        zoomBox_->setCurrentIndex(0);
        break;
    case ZoomMode::WholePage:
        zoomBox_->setCurrentIndex(1);
        break;
    case ZoomMode::Percent: {
        const int i = zoomBox_->findData(int(percent_));
        if (i >= 0 && zoomBox_->itemData(i).toInt() == percent_) {
            zoomBox_->setCurrentIndex(i);
        } else {
            zoomBox_->setEditText(QString());
            zoomBox_->setCurrentIndex(-1);
        }
        break;
    }
    }
}

PreviewDevice::PreviewDevice(PrintFunction print) : print_(std::move(print)) {}

void PreviewDevice::output(const Document& doc) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw TextPrintError(
            QStringLiteral("A visualização da impressão precisa de uma aplicação com janelas."));
    PreviewWindow window(doc, QApplication::activeWindow());
    window.setWindowModality(Qt::ApplicationModal);
    QObject::connect(&window, &PreviewWindow::printRequested, &window, [&window, this] {
        if (!print_)
            return;
        try {
            print_(window.document());
        } catch (const std::exception& e) {
            QMessageBox::warning(&window, QStringLiteral("Impressão"), QString::fromUtf8(e.what()));
        }
    });
    window.exec();
}

} // namespace corvanta::textprint
