#pragma once

#include <corvanta/ui/form.h>

#include <memory>

class QFrame;
class QColor;
class QToolBar;
class QToolButton;
class QWidget;

namespace Ui {
class TF_Global_Form5;
}

//! The look the system's forms share: the form in the button face colour with textColor, and the tool
//! bar, its panel and its spacer white.
void applyToolBarLook(QWidget* form, QWidget* panelToolBar, QWidget* panelTopToolBar, QWidget* toolBar,
                      const QColor& textColor);

//! The common frame of the system's screens: a white tool bar across the top, its spacer and the
//! line under it; descendants put their controls in ClientArea. Never shown by itself.
class TF_Global_Form5 : public corvanta::ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QFrame* Panel_Separator_1;
    //! The work area under the tool bar.
    QWidget* ClientArea;

    //! Gives a tool-bar button the common look: flat, 65 x 26, navy bold caption under its glyph,
    //! hint shown.
    static void applyButtonLook(QToolButton* button);
    //! Puts widget into ToolBar1 before Panel_Separator_1 (nullptr before: at the end).
    void addToToolBar(QWidget* widget, QWidget* before = nullptr);

private:
    std::unique_ptr<Ui::TF_Global_Form5> ui;
};
