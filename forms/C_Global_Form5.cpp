#include "forms/C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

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
