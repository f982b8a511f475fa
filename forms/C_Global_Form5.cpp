#include "forms/C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

#include <QAction>
#include <QLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

void applyToolBarLook(QWidget* form, QWidget* panelToolBar, QWidget* panelTopToolBar, QWidget* toolBar,
                      const QColor& textColor) {
    QPalette formPalette = form->palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    formPalette.setColor(QPalette::WindowText, textColor);
    form->setPalette(formPalette);
    QPalette white = panelToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    for (QWidget* w : {panelToolBar, panelTopToolBar, toolBar}) {
        w->setAutoFillBackground(true);
        w->setPalette(white);
    }
}

namespace {

// The least size of a tool bar's row: its tallest control with the bar's margins. A tool bar lays its
// controls out only once it shows, so its layout cannot tell before.
QSize toolBarNeed(QToolBar* bar) {
    int tallest = 0;
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a); w && a->isVisible())
            tallest = std::max({tallest, w->minimumSize().height(), w->minimumSizeHint().height()});
    const QStyle* style = bar->style();
    const QMargins m = bar->contentsMargins();
    const int edge = style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, bar) +
                     style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar);
    return QSize(-1, tallest + m.top() + m.bottom() + 2 * edge);
}

} // namespace

void fitToFont(QWidget* root) {
    for (QObject* child : root->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            fitToFont(w);
    const QSize max = root->maximumSize();
    // What the content needs at least: a layout's least size, or a control's own (its caption, its
    // items); an edit's least size is not its typing room, so fields keep their designed width.
    // A layout learns of its controls' new sizes only once they show: it is asked afresh.
    if (root->layout())
        root->layout()->invalidate();
    QSize need = root->layout() ? root->layout()->totalMinimumSize() : root->minimumSizeHint();
    if (auto* bar = qobject_cast<QToolBar*>(root))
        need = toolBarNeed(bar);
    if (need.width() > max.width())
        root->setFixedWidth(need.width());
    if (need.height() > max.height())
        root->setFixedHeight(need.height());
}

void keepControlsVisible(QWidget* form, QToolBar* toolBar, QWidget* clientArea) {
    // Controls placed at fixed positions keep the margin the design leaves at their left and top.
    if (clientArea && !clientArea->layout()) {
        QRect placed;
        for (QObject* child : clientArea->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden())
                placed |= w->geometry();
        if (placed.isValid())
            clientArea->setMinimumSize(placed.right() + 1 + std::min(placed.left(), 16),
                                       placed.bottom() + 1 + std::min(placed.top(), 16));
    }
    if (form->layout())
        form->layout()->invalidate();
    QSize least = form->layout() ? form->layout()->totalMinimumSize() : form->minimumSizeHint();
    // The tool bar's own least size hides buttons behind its extension arrow; every button is to show.
    least.setWidth(std::max(least.width(), toolBar->sizeHint().width()));
    form->setMinimumSize(least);
}

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_Global_Form5>()) {
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    Bevel_Panel = ui->Bevel_Panel;
    ClientArea = ui->ClientArea;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    applyToolBarLook(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Qt::white);

    Panel_Separator_1 = new QFrame(this);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    Panel_Separator_1->setAutoFillBackground(true);
    Panel_Separator_1->setPalette(ToolBar1->palette());
    ToolBar1->addWidget(Panel_Separator_1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::showEvent(QShowEvent* e) {
    fitToFont(this);
    keepControlsVisible(this, ToolBar1, ClientArea);
    corvanta::ui::Form::showEvent(e);
}

void TF_Global_Form5::applyButtonLook(QToolButton* button) {
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(65, 26);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(p);
    button->setToolTipDuration(-1);
}

void TF_Global_Form5::addToToolBar(QWidget* widget, QWidget* before) {
    QAction* beforeAction = nullptr;
    if (before) {
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == before)
                beforeAction = a;
    }
    if (beforeAction)
        ToolBar1->insertWidget(beforeAction, widget);
    else
        ToolBar1->addWidget(widget);
}
