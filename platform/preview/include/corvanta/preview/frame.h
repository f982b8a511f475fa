#pragma once

#include <corvanta/preview/pageview.h>

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace corvanta::preview {

//! The frame every preview shares around its page view: a tool bar with the close and print buttons,
//! the page group (first, previous, the page field, next, last) and the zoom choice; the status line
//! below the view; the pop-up menu with Ctrl+P, Ctrl+G, Ctrl+Z and Esc; and the keys of the page
//! field, which move through the pages and scroll the view. The keyboard starts in the page field.
//!
//! Each control calls one of the virtual handlers below; their defaults act on the view. A form that
//! has handlers of its own overrides them and runs them through runHandler.
class PreviewFrame : public QWidget {
    Q_OBJECT
public:
    //! Builds the frame around view and pageField, which it takes as children.
    PreviewFrame(PageView* view, QLineEdit* pageField, QWidget* parent = nullptr);
    ~PreviewFrame() override;

    PageView* view() const { return view_; }
    QLineEdit* pageField() const { return pageField_; }

    //! The controls, named as the report preview names them (B_Sair, NumEdit1's group Panel2, ...).
    QToolBar* toolBar = nullptr;
    QToolButton* closeButton = nullptr;
    QToolButton* printButton = nullptr;
    QFrame* divider = nullptr;
    QFrame* groups = nullptr;
    QFrame* pageGroup = nullptr;
    QLabel* pageTitle = nullptr;
    QToolButton* firstButton = nullptr;
    QToolButton* priorButton = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* lastButton = nullptr;
    QFrame* zoomGroup = nullptr;
    QLabel* zoomTitle = nullptr;
    QComboBox* zoomBox = nullptr;
    QFrame* statusPanel = nullptr;
    QLabel* statusLabel = nullptr;
    QMenu* menu = nullptr;
    QAction* printAction = nullptr;
    QAction* goToPageAction = nullptr;
    QAction* zoomAction = nullptr;
    QAction* closeAction = nullptr;

    //! The zoom choices: "Largura da Página", "Página Inteira", "Tamanho Normal", then percentages.
    static QStringList zoomChoices();
    //! Sets the view's zoom from the choice shown in the zoom box; an unknown text changes nothing.
    void applyZoomChoice();
    //! Goes to page, held within the pages, and shows in the field the page shown.
    void goToPage(int page);
    //! What a key in the page field does to the view (Page Up/Down, Home, End with and without Ctrl
    //! alone, the arrows); false, and nothing done, for any other key.
    bool scrollKey(int key, Qt::KeyboardModifiers modifiers);
    //! Puts the view's page into the page field and its status into the status line.
    void showPageInField();
    void showStatus();

    //! Sizes window for a preview: its design size, held within the screen's available area (frame
    //! included), centred there; then maximised, as previews open.
    static void fitToScreen(QWidget* window, QSize designSize = QSize(979, 692));

signals:
    //! The default print handler's request.
    void printRequested();

protected:
    //! Runs a handler; the default runs it as it is. A form that routes failures to its error handler
    //! overrides this.
    virtual void runHandler(const std::function<void()>& handler);
    virtual void closeClicked();
    virtual void printClicked();
    //! Esc and Ctrl+P click the close and print buttons.
    virtual void closeTriggered();
    virtual void printTriggered();
    virtual void firstClicked();
    virtual void priorClicked();
    virtual void nextClicked();
    virtual void lastClicked();
    //! The zoom box's choice: applies it, then focuses the page field.
    virtual void zoomChosen();
    //! Ctrl+G focuses the page field; Ctrl+Z the zoom box.
    virtual void goToPageTriggered();
    virtual void zoomTriggered();
    //! The page field gains the focus (not on the window's return or a pop-up's close).
    virtual void pageFieldEntered();
    //! The page field loses the focus, or Enter is pressed in it: goes to the page typed.
    virtual void pageFieldLeft();
    //! A key in the page field: Enter runs pageFieldLeft, the keys of scrollKey act on the view; a key
    //! set to 0 is taken, any other goes on to the field.
    virtual void pageFieldKey(int& key, Qt::KeyboardModifiers modifiers);
    virtual void viewPageChanged();
    virtual void viewStatusChanged();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    void showZoomInBox();

    PageView* view_;
    QLineEdit* pageField_;
};

} // namespace corvanta::preview
