/*
 * Turns the common frame into an ordinary screen with an exit button, a context menu and the Enter
 * key rule. A previewed key becomes a character, passes through the virtual FormKeyPress and
 * counts as handled if that sets it to null. The two free functions hold the rule itself, so that
 * forms outside this class hierarchy can share it. The exit action clicks the exit button, which
 * closes the form, so both ways out take one path.
 */
#include "forms/C_Form5.h"

#include "ui_C_Form5.h"

#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

using corvanta::ui::connectGuarded;

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent), ui(std::make_unique<Ui::TF_Single_Form5>()) {
    setObjectName(QString());
    ui->setupUi(this);
    B_Sair = ui->B_Sair;
    Sair1 = ui->Sair1;
    // Replaces the fixed-size dialog flags set by the base constructor; there is no maximize
    // button unless a descendant adds it.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    QPalette p = palette();
    // The base constructor chose white text for the form; screens of this kind use black.
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    applyButtonLook(B_Sair);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    addToToolBar(B_Sair, Panel_Separator_1);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Sair1);
    // Besides its place in the menu the action belongs to the form, since a shortcut works only
    // through a widget that holds its action.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(this, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    setKeyPreview(true);
}

TF_Single_Form5::~TF_Single_Form5() {
    FormDestroy(this);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    // click() does nothing on a disabled button, so disabling B_Sair also blocks the action.
    B_Sair->click();
}

void TF_Single_Form5::onCreate() {
    // A virtual call that reaches the descendant's FormCreate, which a call from the constructor
    // could not do.
    FormCreate(this);
}

void TF_Single_Form5::FormCreate(QObject*) {
    corvanta::ui::Application::instance().processMessages();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::showEvent(QShowEvent* e) {
    TF_Global_Form5::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimized window;
    // FormShow skips those.
    if (!e->spontaneous())
        FormShow(this);
}

QChar formKeyChar(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return QChar(13);
    // Text of two or more UTF-16 units does not fit one QChar and counts as no character.
    if (event->text().size() == 1)
        return event->text()[0];
    return {};
}

bool applyEnterKeyRule(QWidget* form, QChar& Key) {
    if (Key != QChar(13))
        return false;
    QWidget* focused = form->focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        // The grid gets the key as well.
        QAbstractItemModel* model = grid->model();
        // Also keeps the column count from being zero in the remainders below.
        if (!model || model->columnCount() == 0 || model->rowCount() == 0)
            return false;
        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        // With 3 columns, column 2 leads to (2 + 1) % 3 = 0 in the same row. With no current cell
        // the target is row 0, column 1, or column 0 if there is just one.
        const int column =
            current.isValid() ? (current.column() + 1) % model->columnCount() : 1 % model->columnCount();
        grid->setCurrentIndex(model->index(row, column));
        return false;
    }
    if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return false;
    // Reached also when nothing has the focus, as both casts then give null.
    Key = QChar(0);
    return true;
}

bool TF_Single_Form5::previewKeyPress(QWidget*, QKeyEvent* event) {
    QChar key = formKeyChar(event);
    if (key.isNull())
        return false;
    FormKeyPress(this, key);
    return key.isNull();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (applyEnterKeyRule(this, Key))
        focusNextChild();
}
