#pragma once

#include "forms/C_Global_Form5.h"

#include <QChar>

class QAction;
class QKeyEvent;
class QMenu;

//! The character a key previewed by a form carries for its FormKeyPress: 13 for Enter, the typed
//! character otherwise; a null QChar for keys that type nothing.
QChar formKeyChar(const QKeyEvent* event);
//! The keyboard rule of the system's forms, for the key Key typed in form. Enter outside data grids
//! and multi-line texts is swallowed (Key set to 0) and the result is true: the form moves the focus
//! to its next control as Tab would. In a data grid Enter selects the next column, wrapping to the
//! first, and the grid gets it as well; a multi-line text keeps it. Other keys pass untouched.
bool applyEnterKeyRule(QWidget* form, QChar& Key);

namespace Ui {
class TF_Single_Form5;
}

//! A screen: the exit button, Esc doing what the exit button does, and the keyboard rule (Enter
//! moves to the next field, to the next column in a data grid, and is left to multi-line texts).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

public slots:
    //! Closes the form.
    virtual void B_SairClick(QObject* Sender);
    //! Clicks B_Sair, so Esc does whatever the exit button does.
    virtual void Sair1Click(QObject* Sender);

protected:
    //! Processes the pending events before the descendant's creation code; descendants call it first.
    virtual void FormCreate(QObject* Sender);
    //! Hook for descendants, which call it before their own code.
    virtual void FormShow(QObject* Sender);
    //! The keyboard rule; sees every character key typed in the form. Key set to 0 swallows it.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    //! Runs from the destructor; descendants free their own things in their destructors.
    void FormDestroy(QObject* Sender);

    void onCreate() override;
    bool previewKeyPress(QWidget* target, QKeyEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Single_Form5> ui;
};
