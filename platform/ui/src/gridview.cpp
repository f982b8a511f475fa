/*
 * A table view that reads rows from a lazily filled model as they come into view, fits its columns
 * to the window and can read to the end on request. Model resets, resizing, showing and scrolling
 * go through scheduleFetch, whose timer merges them into one fetchVisible call, which reads rows
 * and then fits the columns if a fit is pending. fetchToEnd reads in a loop that processes events
 * now and then; meanwhile the fetching flag holds off the timer path and the event filter keeps
 * user input away.
 */
#include <corvanta/ui/gridview.h>

#include <corvanta/ui/cursor.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMetaMethod>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvanta::ui {

class GridViewPrivate {
public:
    QTimer fetchTimer;
    // Keyed by logical column, in pixels.
    QHash<int, int> minimumWidths;
    QStringList fittedTitles; // the columns the widths were last fitted for
    bool fittedWithRows = false;
    // Stays true until a fit can be considered, which needs a visible grid.
    bool fitPending = true;
    bool autoFit = true;
    bool fetching = false;
    // Asks the loop in fetchToEnd to end; Esc and a model reset set it.
    bool stop = false;
    // Remembers that the slider was dragged to the bottom, for the release handler to read even if
    // the bar no longer stands at its maximum.
    bool dragToEnd = false;
    QLabel* progress = nullptr;
    QList<QMetaObject::Connection> modelConnections;
};

namespace {

// Between two looks at the events while reading to the end, and before the progress line shows.
constexpr int kIntervaloEventosMs = 50;
constexpr int kEsperaLinhaMs = 300;

// The titles serve as the columns' identity when fetchVisible decides whether to fit again.
QStringList titulos(const QAbstractItemModel* m) {
    QStringList t;
    if (!m)
        return t;
    for (int c = 0; c < m->columnCount(); ++c)
        t << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return t;
}

bool entradaDoUsuario(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

GridView::GridView(QWidget* parent) : Guarded<QTableView>(parent), d(std::make_unique<GridViewPrivate>()) {
    d->fetchTimer.setSingleShot(true);
    // A zero timer fires once control is back in the event loop, and restarting it while it waits
    // merges several requests into one.
    d->fetchTimer.setInterval(0);
    connectGuarded(&d->fetchTimer, &QTimer::timeout, this, [this] { fetchVisible(); });
    horizontalHeader()->setStretchLastSection(true);
    QScrollBar* barra = verticalScrollBar();
    connectGuarded(barra, &QScrollBar::sliderReleased, this, [this] {
        QScrollBar* b = verticalScrollBar();
        if (b->value() == b->maximum() || d->dragToEnd)
            toBottom();
        else
            scheduleFetch();
        d->dragToEnd = false;
    });
    connectGuarded(barra, &QScrollBar::actionTriggered, this, [this](int action) {
        QScrollBar* b = verticalScrollBar();
        // Qt signals the action before the bar takes its new value, so the jump to the bottom
        // waits for the next turn of the event loop.
        if (action == QAbstractSlider::SliderToMaximum)
            QTimer::singleShot(0, this, [this] { Application::instance().guard([this] { toBottom(); }); });
        else if (action == QAbstractSlider::SliderMove && b->isSliderDown())
            d->dragToEnd = b->sliderPosition() >= b->maximum();
    });
}

GridView::~GridView() {
    d->stop = true;
}

void GridView::setModel(QAbstractItemModel* model) {
    // Without this the former model would go on triggering fetches for a grid that no longer shows
    // it.
    for (const auto& c : std::as_const(d->modelConnections))
        disconnect(c);
    d->modelConnections.clear();
    QTableView::setModel(model);
    if (model) {
        auto mudou = [this] { afterModelChange(); };
        // A reset replaces the rows under a running read, so the read is told to stop.
        d->modelConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                       [this] { d->stop = d->fetching; });
        d->modelConnections << connect(model, &QAbstractItemModel::modelReset, this, mudou);
        d->modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this, mudou);
        d->modelConnections << connect(model, &QAbstractItemModel::columnsInserted, this, mudou);
        d->modelConnections << connect(model, &QAbstractItemModel::columnsRemoved, this, mudou);
        d->modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                       &GridView::scheduleFetch);
        d->modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            if (d->fitPending || (!d->fittedWithRows && d->autoFit))
                scheduleFetch();
        });
    }
    afterModelChange();
}

void GridView::afterModelChange() {
    d->fitPending = true;
    scheduleFetch();
}

void GridView::scheduleFetch() {
    // fetchToEnd already reads more than the timer would ask for.
    if (!d->fetching)
        d->fetchTimer.start();
}

void GridView::fetchVisible() {
    QAbstractItemModel* m = model();
    if (!m || d->fetching)
        return;
    const QModelIndex raiz = rootIndex();
    // Rows are asked for while the last one read shows: its row, not a cell of a column that may be hidden.
    while (m->canFetchMore(raiz) && !verticalScrollBar()->isSliderDown()) {
        const int linhas = m->rowCount(raiz);
        // Compares the top of the last row with the viewport's height: at 390 in a viewport 400
        // high another batch is read, at 420 the window is full and reading stops.
        if (linhas > 0 && rowViewportPosition(linhas - 1) > viewport()->height())
            break;
        m->fetchMore(raiz);
        // A batch that adds no rows would otherwise repeat forever.
        if (m->rowCount(raiz) == linhas)
            break;
    }
    // Widths are measured against the window as shown: a hidden grid waits for its showing.
    if (!d->fitPending || !d->autoFit || !isVisible())
        return;
    d->fitPending = false;
    // A reset that brings the same titles keeps the present widths, including those the user
    // dragged, unless the last fit was made without rows and there are some now.
    if (titulos(m) != d->fittedTitles || (!d->fittedWithRows && m->rowCount(raiz) > 0))
        fitColumns();
}

bool GridView::isFetching() const {
    return d->fetching;
}

// True means the model has nothing more to give. False covers a missing model, a read already
// running, Esc, a batch without rows, and a view or model destroyed on the way.
bool GridView::fetchToEnd() {
    QAbstractItemModel* m = model();
    const QModelIndex raiz = rootIndex();
    if (!m || d->fetching)
        return false;
    if (!m->canFetchMore(raiz))
        return true;
    HourglassCursor ampulheta;
    // Processing events can destroy the view or the model, so both are watched weakly from here
    // on.
    QPointer<GridView> vivo(this);
    QPointer<QAbstractItemModel> modelo(m);
    d->fetching = true;
    d->stop = false;
    // While reading, the user's input waits, except Esc, which stops it.
    qApp->installEventFilter(this);
    // Undoes the filter, the flag and the progress line on every way out of the function, touching
    // the view only if it still exists.
    struct Fim {
        QPointer<GridView> view;
        ~Fim() {
            qApp->removeEventFilter(view);
            if (view) {
                view->d->fetching = false;
                if (view->d->progress)
                    view->d->progress->hide();
            }
        }
    } fim{vivo};
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimaOlhada = 0;
    bool completo = true;
    while (modelo && modelo->canFetchMore(raiz)) {
        const int antes = modelo->rowCount(raiz);
        modelo->fetchMore(raiz);
        if (!modelo || modelo->rowCount(raiz) == antes)
            break;
        // Events are looked at by the clock, not per batch. With batches of 20 ms, the first look
        // comes after the third, at about 60 ms.
        if (relogio.elapsed() - ultimaOlhada < kIntervaloEventosMs)
            continue;
        ultimaOlhada = relogio.elapsed();
        if (relogio.elapsed() >= kEsperaLinhaMs) {
            if (!d->progress) {
                d->progress = new QLabel(this);
                d->progress->setObjectName(QStringLiteral("LinhaProgresso"));
                d->progress->setAutoFillBackground(true);
                d->progress->setFrameShape(QFrame::StyledPanel);
                d->progress->setMargin(3);
            }
            const QRect area = viewport()->geometry();
            d->progress->setText(
                QStringLiteral("Lendo as linhas: %1 lidas até agora (Esc interrompe)")
                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(modelo->rowCount(raiz))));
            const int altura = d->progress->sizeHint().height();
            // The bottom of a QRect is its last row of pixels, hence the added one: a viewport
            // from 0 to 399 and a label 20 high give a top of 380, flush with the lower edge.
            d->progress->setGeometry(area.left(), area.bottom() - altura + 1, area.width(), altura);
            d->progress->show();
            d->progress->raise();
        }
        QCoreApplication::processEvents();
        // Must come before the next look at d, which is gone together with the view.
        if (!vivo)
            return false;
        if (d->stop) {
            completo = false;
            break;
        }
    }
    if (!modelo)
        return false;
    // A batch without rows leaves completo true, but the model still claims to have more, so the
    // answer is false.
    return completo && !modelo->canFetchMore(raiz);
}

bool GridView::guardedEventFilter(QObject* watched, QEvent* event) {
    if (d->fetching) {
        const QEvent::Type t = event->type();
        // Only raises the flag; the loop in fetchToEnd sees it once its event processing returns.
        // The key itself is swallowed below with the other input.
        if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            d->stop = true;
        // Esc must arrive as a key, not as the window's Cancel shortcut.
        if (t == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        if (entradaDoUsuario(t))
            return true;
        // Closing the grid's own window is refused while the read is running.
        if (t == QEvent::Close && watched == window()) {
            event->ignore();
            return true;
        }
        return false;
    }
    return Guarded<QTableView>::guardedEventFilter(watched, event);
}

void GridView::toBottom() {
    // The result is not needed: after Esc the grid goes to the last row read so far.
    fetchToEnd();
    scrollToBottom();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    QAbstractItemModel* m = model();
    if (!m || (cursorAction != MoveEnd && cursorAction != MoveHome))
        return QTableView::moveCursor(cursorAction, modifiers);
    // End and Home go to the last and the first row (rows are chosen whole), keeping the column.
    if (cursorAction == MoveEnd)
        fetchToEnd();
    const QModelIndex raiz = rootIndex();
    const int linhas = m->rowCount(raiz);
    if (linhas == 0)
        return {};
    QHeaderView* v = verticalHeader();
    int visual = cursorAction == MoveEnd ? linhas - 1 : 0;
    // Hidden rows are stepped over towards the inside. With five rows and the last one hidden, End
    // starts at position 4 and settles on 3.
    const int passo = cursorAction == MoveEnd ? -1 : 1;
    while (visual >= 0 && visual < linhas && isRowHidden(v->logicalIndex(visual)))
        visual += passo;
    if (visual < 0 || visual >= linhas)
        return currentIndex();
    int coluna = currentIndex().isValid() ? currentIndex().column() : -1;
    // Without a usable current column, the first visible one in the header's displayed order is
    // taken; if all are hidden, the current cell stays.
    if (coluna < 0 || isColumnHidden(coluna)) {
        QHeaderView* h = horizontalHeader();
        coluna = -1;
        for (int i = 0; i < h->count() && coluna < 0; ++i)
            if (!isColumnHidden(h->logicalIndex(i)))
                coluna = h->logicalIndex(i);
        if (coluna < 0)
            return currentIndex();
    }
    return m->index(v->logicalIndex(visual), coluna, raiz);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is taken only when somebody listens to chosen and no cell editor is open; otherwise
    // the base class handles it as usual.
    if (enter && state() != EditingState && currentIndex().isValid() &&
        isSignalConnected(QMetaMethod::fromSignal(&GridView::chosen))) {
        event->accept();
        emit chosen(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A slot run by the base handler may delete this view.
    QPointer<GridView> vivo(this);
    QTableView::mouseDoubleClickEvent(event);
    if (!vivo)
        return;
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && event->button() == Qt::LeftButton)
        emit chosen(i);
}

void GridView::selectAll() {
    // In these two modes the rest of the rows must be read first. If that is cut short the
    // selection stays as it was, so that it does not cover just the rows read so far.
    if ((selectionMode() == ExtendedSelection || selectionMode() == MultiSelection) && !fetchToEnd())
        return;
    QTableView::selectAll();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    scheduleFetch();
}

void GridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    scheduleFetch();
}

void GridView::verticalScrollbarValueChanged(int value) {
    // While the scroll bar is dragged, its release decides: at the bottom it goes to the last row.
    if (verticalScrollBar()->isSliderDown())
        return;
    QTableView::verticalScrollbarValueChanged(value);
    scheduleFetch();
}

void GridView::setColumnMinimumWidth(int column, int width) {
    // Only recorded here; it counts from the next fit on.
    d->minimumWidths.insert(column, width);
}

void GridView::setAutoFitColumns(bool on) {
    d->autoFit = on;
}

// Gives each adjustable column its desired width if the sum fits the window, and otherwise lowers
// a common cap that narrow columns do not feel. No column goes below its floor, so a window that
// is too small leaves the columns wider than it.
void GridView::fitColumns() {
    QAbstractItemModel* m = model();
    if (!m)
        return;
    QHeaderView* h = horizontalHeader();
    struct Coluna {
        int logica, desejada, piso;
    };
    std::vector<Coluna> ajustaveis;
    int fixas = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (isColumnHidden(c))
            continue;
        // Columns sized by the header itself, such as stretched ones, keep their width and only
        // reduce the room for the others.
        if (h->sectionResizeMode(c) != QHeaderView::Interactive) {
            fixas += h->sectionSize(c);
            continue;
        }
        const int titulo = h->sectionSizeHint(c);
        // The title must stay readable, so it sets the floor together with the configured and the
        // header's own minimum.
        const int piso = std::max({titulo, d->minimumWidths.value(c, 0), h->minimumSectionSize()});
        ajustaveis.push_back({c, std::max(piso, sizeHintForColumn(c)), piso});
    }
    d->fittedTitles = titulos(m);
    d->fittedWithRows = m->rowCount(rootIndex()) > 0;
    if (ajustaveis.empty())
        return;
    // Within the window: when the widths do not fit, the widest give way down to a common cap.
    const int janela = std::max(viewport()->width(), 1) - fixas;
    // Gives the sum of the widths under a cap. With desired widths 100, 300 and 500, low floors
    // and a window of 600, a cap of 250 gives 100 + 250 + 250 = 600.
    auto total = [&](int teto) {
        int s = 0;
        for (const Coluna& c : ajustaveis)
            s += std::max(c.piso, std::min(c.desejada, teto));
        return s;
    };
    int teto = 0;
    for (const Coluna& c : ajustaveis)
        teto = std::max(teto, c.desejada);
    if (total(teto) > janela) {
        // Binary search for the largest cap that fits, which works because the sum never shrinks
        // as the cap grows. If even the floors do not fit it ends at 0, and each column gets its
        // floor.
        int baixo = 0, alto = teto;
        while (baixo < alto) {
            // Rounded up so that the search advances: between 4 and 5 it tries 5, where rounding
            // down would try 4 forever.
            const int meio = (baixo + alto + 1) / 2;
            if (total(meio) <= janela)
                baixo = meio;
            else
                alto = meio - 1;
        }
        teto = baixo;
    }
    for (const Coluna& c : ajustaveis)
        h->resizeSection(c.logica, std::max(c.piso, std::min(c.desejada, teto)));
    emit columnsFitted();
}

} // namespace corvanta::ui
