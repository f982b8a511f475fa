/*
 * Builds the window content around a PageView (a tool bar with paging and zoom, a status line and
 * a pop-up menu) and keeps it in step with the view. Buttons, menu items and keys lead through
 * runHandler to small handlers that act on the view. The view's pageChanged, statusChanged and
 * zoomChanged signals then refresh the page field, the buttons, the label and the zoom box, so a
 * change made elsewhere shows up here too. The event filter on the page field turns keys into
 * scrolling and a lost focus into a page jump.
 */
#include <corvanta/preview/frame.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta::preview {

namespace {

// percent counts only with the Percentage setting. The fitting zooms hold 0 there, which neither
// applyZoomChoice nor choiceIsViewZoom reads.
struct ZoomChoice {
    const char* text;
    PageView::ZoomSetting setting;
    int percent;
};

// The order is that of the list in the zoom box and also a priority: showZoomInBox takes the first
// match, so a view set to 100 percent from elsewhere shows as "Tamanho Normal", not "100%". Texts
// must stay unique, because findChoice finds a row by its text alone.
constexpr ZoomChoice kZoomChoices[] = {
    {"Largura da Página", PageView::ZoomSetting::PageWidth, 0},
    {"Página Inteira", PageView::ZoomSetting::WholePage, 0},
    {"Tamanho Normal", PageView::ZoomSetting::Percentage, 100},
    {"10%", PageView::ZoomSetting::Percentage, 10},
    {"25%", PageView::ZoomSetting::Percentage, 25},
    {"50%", PageView::ZoomSetting::Percentage, 50},
    {"75%", PageView::ZoomSetting::Percentage, 75},
    {"100%", PageView::ZoomSetting::Percentage, 100},
    {"150%", PageView::ZoomSetting::Percentage, 150},
};

// Compares the whole text, case included. The result points into the static table, so it stays
// valid and is not to be freed; a text outside the table gives nullptr, which callers must check.
const ZoomChoice* findChoice(const QString& text) {
    for (const ZoomChoice& c : kZoomChoices)
        if (text == QString::fromUtf8(c.text))
            return &c;
    return nullptr;
}

// The percentage is compared only for the Percentage setting: "50%" fits a view at 50 and not one
// at 75, while "Página Inteira" fits whatever percentage the view still holds.
bool choiceIsViewZoom(const ZoomChoice& c, const PageView& view) {
    return c.setting == view.zoomSetting() &&
           (c.setting != PageView::ZoomSetting::Percentage || c.percent == view.zoomPercentage());
}

QToolButton* pageButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setMinimumSize(25, 25);
    // Without focus on click, the page field keeps it: no FocusOut arrives, so pageFieldLeft does
    // not take a half-typed number as a jump before the button acts.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    return b;
}

QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const char* hint,
                       QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // An ampersand in the text makes the next letter an Alt shortcut where the platform has them,
    // so "&Sair" answers to Alt+S.
    b->setText(text);
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setMinimumSize(65, 50);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

// A lowered panel with its title on top and its controls below.
QFrame* group(QWidget* parent, const char* name, const char* titleName, const QString& title, QLabel*& label,
              int minWidth) {
    auto* g = new QFrame(parent);
    g->setObjectName(QLatin1String(name));
    g->setFrameShape(QFrame::Panel);
    g->setFrameShadow(QFrame::Sunken);
    g->setMinimumSize(minWidth, 49);
    // Maximum stops the group from growing past its size hint, so spare width goes to the stretch
    // at the end of the row.
    g->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Callers append their controls to this layout through g->layout(), and the page row relies on
    // its being a QVBoxLayout.
    auto* layout = new QVBoxLayout(g);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // label is an out parameter: the caller's pointer is set here, while the frame g owns the
    // object.
    label = new QLabel(title, g);
    label->setObjectName(QLatin1String(titleName));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return g;
}

} // namespace

QStringList PreviewFrame::zoomChoices() {
    QStringList texts;
    for (const ZoomChoice& c : kZoomChoices)
        texts << QString::fromUtf8(c.text);
    return texts;
}

// Takes over view and pageField by reparenting them, so Qt deletes them with the frame. Both must
// be non-null. The widgets are built first, then the actions, then the connections and event
// filters, because those refer to what was built before.
PreviewFrame::PreviewFrame(PageView* view, QLineEdit* pageField, QWidget* parent)
    : QWidget(parent), view_(view), pageField_(pageField) {
    setObjectName(QStringLiteral("previewFrame"));
    // The face colour of buttons around the desk, as the tool bar.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    // A child widget leaves its background to its parent by default, so the palette change would
    // not show without this.
    setAutoFillBackground(true);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMinimumHeight(55);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    closeButton = barButton(toolBar, "B_Sair", QStringLiteral("&Sair"), "Fechar a janela",
                            QStyle::SP_DialogCloseButton);
    printButton = barButton(toolBar, "B_Imprime", QStringLiteral("&Imprime"), "Imprimir o relatório",
                            QStyle::SP_FileDialogDetailedView);
    divider = new QFrame(toolBar);
    divider->setObjectName(QStringLiteral("ToolButton7"));
    divider->setFixedWidth(8);

    groups = new QFrame(toolBar);
    groups->setObjectName(QStringLiteral("Panel4"));
    auto* groupsLayout = new QHBoxLayout(groups);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->setSpacing(2);

    pageGroup = group(groups, "Panel2", "Label2", QStringLiteral("Paginação"), pageTitle, 155);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(1);
    firstButton = pageButton(pageGroup, "SpeedButton3", "Primeira página", QStyle::SP_MediaSkipBackward);
    priorButton = pageButton(pageGroup, "SpeedButton4", "Página anterior", QStyle::SP_MediaSeekBackward);
    nextButton = pageButton(pageGroup, "SpeedButton5", "Próxima página", QStyle::SP_MediaSeekForward);
    lastButton = pageButton(pageGroup, "SpeedButton6", "Última página", QStyle::SP_MediaSkipForward);
    pageField_->setParent(pageGroup);
    pageField_->setMinimumSize(34, 24);
    // Room for a page number, not the whole group: the buttons stay beside it.
    pageField_->setMaximumWidth(
        std::max(34, pageField_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12));
    pageField_->setToolTip(QStringLiteral("Ir para a página ..."));
    pageField_->setAlignment(Qt::AlignCenter);
    for (QWidget* w : {static_cast<QWidget*>(firstButton), static_cast<QWidget*>(priorButton),
                       static_cast<QWidget*>(pageField_), static_cast<QWidget*>(nextButton),
                       static_cast<QWidget*>(lastButton)})
        pageRow->addWidget(w);
    // addLayout belongs to QBoxLayout, not QLayout, hence the cast; it holds because group()
    // installs a QVBoxLayout. The call also hands pageRow over to that layout.
    static_cast<QVBoxLayout*>(pageGroup->layout())->addLayout(pageRow);

    zoomGroup = group(groups, "Panel3", "Label3", QStringLiteral("Zoom"), zoomTitle, 138);
    zoomBox = new QComboBox(zoomGroup);
    zoomBox->setObjectName(QStringLiteral("AdrockComboBox1"));
    zoomBox->setToolTip(QStringLiteral("Zoom"));
    zoomBox->setMinimumWidth(124);
    zoomBox->addItems(zoomChoices());
    zoomGroup->layout()->addWidget(zoomBox);
    groupsLayout->addWidget(pageGroup);
    groupsLayout->addWidget(zoomGroup);
    groupsLayout->addStretch();
    groups->setMinimumWidth(543);

    toolBar->addWidget(closeButton);
    toolBar->addWidget(printButton);
    toolBar->addWidget(divider);
    toolBar->addWidget(groups);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("ToolBarLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    view_->setParent(this);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    statusPanel = new QFrame(this);
    statusPanel->setObjectName(QStringLiteral("Panel1"));
    statusPanel->setMinimumHeight(15);
    auto* statusLayout = new QHBoxLayout(statusPanel);
    statusLayout->setContentsMargins(11, 0, 0, 0);
    // The label starts from the view's present text, since statusChanged reports later changes
    // only.
    statusLabel = new QLabel(view_->statusText(), statusPanel);
    statusLabel->setObjectName(QStringLiteral("L_Status"));
    statusLayout->addWidget(statusLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(line);
    // The stretch of 1 gives the view all the spare height; the bar, the line and the status panel
    // have none.
    layout->addWidget(view_, 1);
    layout->addWidget(statusPanel);

    // The pop-up menu's shortcuts work wherever the focus is in the window.
    auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut is live only while its action belongs to a widget, so each action is added to
        // the frame besides being put in the menu.
        addAction(a);
        return a;
    };
    printAction = action("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    goToPageAction =
        action("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    zoomAction = action("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    closeAction = action("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(printAction);
    menu->addSeparator();
    menu->addAction(goToPageAction);
    menu->addAction(zoomAction);
    menu->addSeparator();
    menu->addAction(closeAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's position is in the frame's coordinates while popup wants screen ones. popup
    // returns at once, without waiting for a choice.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu->popup(mapToGlobal(pos)); });

    // Wraps a member function without parameters as a slot that goes through runHandler. Signal
    // arguments such as the checked flag or the chosen index are dropped, so handlers read the
    // state from the widgets.
    auto handle = [this](auto member) {
        return [this, member] { runHandler([this, member] { (this->*member)(); }); };
    };
    connect(closeButton, &QToolButton::clicked, this, handle(&PreviewFrame::closeClicked));
    connect(printButton, &QToolButton::clicked, this, handle(&PreviewFrame::printClicked));
    // The menu's items click their buttons, as a user would.
    connect(closeAction, &QAction::triggered, this, handle(&PreviewFrame::closeTriggered));
    connect(printAction, &QAction::triggered, this, handle(&PreviewFrame::printTriggered));
    connect(goToPageAction, &QAction::triggered, this, handle(&PreviewFrame::goToPageTriggered));
    connect(zoomAction, &QAction::triggered, this, handle(&PreviewFrame::zoomTriggered));
    connect(firstButton, &QToolButton::clicked, this, handle(&PreviewFrame::firstClicked));
    connect(priorButton, &QToolButton::clicked, this, handle(&PreviewFrame::priorClicked));
    connect(nextButton, &QToolButton::clicked, this, handle(&PreviewFrame::nextClicked));
    connect(lastButton, &QToolButton::clicked, this, handle(&PreviewFrame::lastClicked));
    // activated comes only from a user's choice, not from setCurrentIndex, so showZoomInBox can
    // move the box without setting the view's zoom again.
    connect(zoomBox, &QComboBox::activated, this, handle(&PreviewFrame::zoomChosen));
    connect(view_, &PageView::pageChanged, this, [this] {
        // The buttons come before the handler, so they match the view even if the handler throws.
        updateButtons();
        runHandler([this] { viewPageChanged(); });
    });
    connect(view_, &PageView::statusChanged, this, [this] {
        // A source that grows says so in its status: the buttons follow its page count too.
        updateButtons();
        runHandler([this] { viewStatusChanged(); });
    });
    connect(view_, &PageView::zoomChanged, this, &PreviewFrame::showZoomInBox);
    // From here on eventFilter can run. It reads menu and zoomBox, so both must exist by now.
    pageField_->installEventFilter(this);
    zoomBox->view()->installEventFilter(this);
    // Focus given to the frame lands in the page field, where the scrolling keys are handled. Tab
    // then leads to the zoom box and on to the view.
    setFocusProxy(pageField_);
    setTabOrder(pageField_, zoomBox);
    setTabOrder(zoomBox, view_);
    // The view may have had its zoom and page before the connections were made, so the first state
    // is fetched by hand.
    showZoomInBox();
    updateButtons();
}

// The child widgets are deleted by the base class destructor, after this body. Taking the filters
// off first keeps their last events away from a half-destroyed frame.
PreviewFrame::~PreviewFrame() {
    pageField_->removeEventFilter(this);
    zoomBox->view()->removeEventFilter(this);
}

// Sets the view's zoom from the text in the box. A text that is not in the table leaves the zoom
// as it is.
void PreviewFrame::applyZoomChoice() {
    const ZoomChoice* c = findChoice(zoomBox->currentText());
    if (!c)
        return;
    if (c->setting == PageView::ZoomSetting::Percentage)
        view_->setZoomPercentage(c->percent);
    else
        view_->setZoomSetting(c->setting);
}

// Runs on each zoomChanged, including the one caused by applyZoomChoice. In that case the box
// already fits the view and the first test returns.
void PreviewFrame::showZoomInBox() {
    // "Tamanho Normal" and "100%" are one zoom: the box keeps the one chosen.
    if (const ZoomChoice* shown = findChoice(zoomBox->currentText());
        shown && choiceIsViewZoom(*shown, *view_))
        return;
    for (int i = 0; i < zoomBox->count(); ++i)
        if (const ZoomChoice* c = findChoice(zoomBox->itemText(i)); c && choiceIsViewZoom(*c, *view_)) {
            zoomBox->setCurrentIndex(i);
            return;
        }
    // No row fits, for example at 33 percent, so the box shows no choice rather than a wrong one.
    zoomBox->setCurrentIndex(-1);
}

// Rewrites the field itself because the view sends no pageChanged when the page stays the same.
// With page 5 of 5 shown and 12 typed, gotoPage settles on 5 and returns early, and without the
// test the field would keep 12. With no page shown the typed text stays.
void PreviewFrame::goToPage(int page) {
    view_->gotoPage(page);
    // A page beyond either end shows the nearest one; the field shows the page shown.
    if (view_->absolutePageNo() > 0 && pageField_->text().toInt() != view_->absolutePageNo())
        showPageInField();
}

void PreviewFrame::showPageInField() {
    pageField_->setText(QString::number(view_->absolutePageNo()));
    // With the number selected, the next digit typed replaces it instead of being added to it.
    if (pageField_->hasFocus())
        pageField_->selectAll();
}

void PreviewFrame::showStatus() {
    statusLabel->setText(view_->statusText());
}

// With no pages both numbers are 0 and all four buttons go grey. On page 1 of 3 only next and last
// are enabled, on page 3 only first and prior.
void PreviewFrame::updateButtons() {
    const int page = view_->absolutePageNo();
    const int count = view_->pageCount();
    firstButton->setEnabled(page > 1);
    priorButton->setEnabled(page > 1);
    nextButton->setEnabled(page < count);
    lastButton->setEnabled(page < count);
}

// Returns true when the key was used for scrolling or paging; any other key, digits among them, is
// left to the caller. The scroll bars clamp values to their range, so the steps need no bounds
// check.
bool PreviewFrame::scrollKey(int key, Qt::KeyboardModifiers modifiers) {
    QScrollBar* vertical = view_->verticalScrollBar();
    QScrollBar* horizontal = view_->horizontalScrollBar();
    // Keys on the number pad carry KeypadModifier, which is masked out so that Ctrl+Home works
    // from there too. Ctrl+Shift+Home does not count and scrolls within the page.
    const bool ctrlAlone = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
        // At the top of a page, the bottom of the one before.
        if (vertical->value() <= vertical->minimum()) {
            view_->priorPage();
            vertical->setValue(vertical->maximum());
        } else {
            // PageView sets a single step to a twentieth of the viewport, so ten steps are about
            // half a view: at a height of 600 the step is 30 and the move 300.
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        if (vertical->value() >= vertical->maximum()) {
            view_->nextPage();
            vertical->setValue(vertical->minimum());
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        return true;
    case Qt::Key_Home:
        if (ctrlAlone)
            view_->firstPage();
        else
            vertical->setValue(vertical->minimum());
        return true;
    case Qt::Key_End:
        if (ctrlAlone)
            view_->lastPage();
        else
            vertical->setValue(vertical->maximum());
        return true;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        return true;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        return true;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        return true;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        return true;
    default:
        return false;
    }
}

// Sizes and centres the window within the screen's free area, then maximizes it; the size set here
// is the one it returns to when restored.
void PreviewFrame::fitToScreen(QWidget* window, QSize designSize) {
    if (QScreen* screen = window->screen()) {
        const QRect room = screen->availableGeometry();
        // The window manager's frame comes on top of the window's own size.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        // Before the window is shown there is usually no frame to measure and the difference is 0
        // by 0, so a guess of 8 by 32 stands in.
        const QSize extra = frame.isValid() && !frame.isEmpty() ? frame : QSize(8, 32);
        // Limits the design size to the room, then raises it to the minimum hint; the next line
        // limits it again, as the hint may exceed the room. With 1366 by 728 free and the guessed
        // frame, a design of 1400 by 600 becomes 1358 by 600.
        const QSize size = designSize.boundedTo(room.size() - extra).expandedTo(window->minimumSizeHint());
        window->resize(size.boundedTo(room.size() - extra));
        window->move(room.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

// The common way into the handlers for buttons, actions, view signals and field events. Handlers
// run synchronously, which eventFilter needs: it reads key right after the call.
void PreviewFrame::runHandler(const std::function<void()>& handler) {
    handler();
}

void PreviewFrame::closeClicked() {
    // close() asks the window through its close event, so the window can still refuse.
    window()->close();
}

void PreviewFrame::printClicked() {
    emit printRequested();
}

void PreviewFrame::closeTriggered() {
    // click() does nothing on a disabled button, so disabling the button also stops the menu item
    // and its shortcut. The same holds for printing.
    closeButton->click();
}

void PreviewFrame::printTriggered() {
    printButton->click();
}

void PreviewFrame::firstClicked() {
    view_->firstPage();
}

void PreviewFrame::priorClicked() {
    view_->priorPage();
}

void PreviewFrame::nextClicked() {
    view_->nextPage();
}

void PreviewFrame::lastClicked() {
    view_->lastPage();
}

void PreviewFrame::zoomChosen() {
    applyZoomChoice();
    // Back in the page field, the arrow and page keys scroll the view instead of changing the zoom
    // choice.
    pageField_->setFocus(Qt::OtherFocusReason);
}

void PreviewFrame::goToPageTriggered() {
    pageField_->setFocus(Qt::ShortcutFocusReason);
}

void PreviewFrame::zoomTriggered() {
    zoomBox->setFocus(Qt::ShortcutFocusReason);
}

void PreviewFrame::pageFieldEntered() {}

// Runs on Enter and when the field loses focus. Text that is not a whole number, an empty field
// included, is replaced by the current page number.
void PreviewFrame::pageFieldLeft() {
    bool ok = false;
    const int page = pageField_->text().toInt(&ok);
    if (ok)
        goToPage(page);
    else
        showPageInField();
}

// key is passed by reference: setting it to 0 tells eventFilter that the key is used up and must
// not reach the line edit. Home, End and the arrows therefore move the page, not the text cursor.
void PreviewFrame::pageFieldKey(int& key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        pageFieldLeft();
        key = 0;
    } else if (scrollKey(key, modifiers)) {
        key = 0;
    }
}

void PreviewFrame::viewPageChanged() {
    showPageInField();
}

void PreviewFrame::viewStatusChanged() {
    showStatus();
}

bool PreviewFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageField_) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The pop-up menu's shortcuts win over the field's own keys (Ctrl+Z is not its undo).
            const QKeySequence typed(static_cast<QKeyEvent*>(event)->keyCombination());
            // Returning true without accepting the event keeps the line edit from claiming the
            // key, so Qt goes on to the shortcut.
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->shortcut() == typed)
                    return true;
            break;
        }
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(event);
            int key = k->key();
            runHandler([&] { pageFieldKey(key, k->modifiers()); });
            // A key left unchanged falls through to the base class and then to the line edit,
            // which types it.
            if (key == 0)
                return true;
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Coming back to the window, or from a pop-up menu, is neither entering nor leaving the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Otherwise switching to another window with a half-typed number would jump to that
            // page.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            if (event->type() == QEvent::FocusIn)
                runHandler([this] { pageFieldEntered(); });
            else
                runHandler([this] { pageFieldLeft(); });
            break;
        }
        default:
            break;
        }
    }
    if (watched == zoomBox->view() && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in the open zoom list closes the list only, not the preview through "Sair".
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvanta::preview
