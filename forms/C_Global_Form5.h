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

//! Grows the designed (fixed or greatest) sizes of root and of the controls in it, each dimension on its
//! own, where the font needs more room than the design gave (a caption taller or wider than its button,
//! a zoom list wider than its box), so that every text shows whole with the fonts at hand. Sizes that fit
//! stay as designed.
void fitToFont(QWidget* root);

//! Sets the least size of form at which every control shows: the tool bar's buttons side by side, the
//! controls placed at fixed positions in clientArea (none when null), and what the form's layouts need.
void keepControlsVisible(QWidget* form, QToolBar* toolBar, QWidget* clientArea);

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

protected:
    //! Fits the frame to the font and keeps every control visible before the form shows.
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TF_Global_Form5> ui;
};
