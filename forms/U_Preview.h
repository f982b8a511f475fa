#pragma once

#include <corvanta/ui/form.h>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TNumEdit;

namespace corvanta::report {
class Report;
class ReportViewer;
} // namespace corvanta::report

namespace corvanta::preview {
class PreviewFrame;
} // namespace corvanta::preview

//! The report preview: a maximised window with the report's pages in a viewer, page buttons, a
//! page-number field, a zoom choice, printing and full keyboard control. Its controls are the frame
//! every preview shares; its handlers are the form's own. Made for one showing: the caller runs
//! Execute() and releases the form afterwards.
class TF_Preview : public corvanta::ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    corvanta::report::ReportViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QToolBar* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QFrame* ToolButton7;
    QFrame* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    //! Whether the report has been generated into the viewer since the form was shown.
    bool Executed = false;

    //! The frame that holds the controls above.
    corvanta::preview::PreviewFrame* frame() const { return frame_; }

    //! Attaches Report (not owned; it must outlive the showing) to the viewer and shows the form
    //! modally, maximised within the screen; returns when the user closes it.
    void Execute(corvanta::report::Report& Report);

public slots:
    //! Close the form; Sair1 (Esc) clicks B_Sair.
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    //! Prints the report through the viewer, with its print dialog; Imprime1 (Ctrl+P) clicks B_Imprime.
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    //! Ctrl+G: focus the page field. Ctrl+Z: focus the zoom box.
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    //! First, previous, next and last page.
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    //! Generates the report into the viewer, once per showing, as soon as the window's loop runs: page
    //! 1 shows as soon as it is laid out, the status label follows the run. A failure goes to the
    //! application's handler and the run is tried again on the next entry.
    virtual void NumEdit1Enter(QObject* Sender);
    //! Goes to the page typed; a page beyond either end shows the nearest one. A text that is not
    //! an integer fails with a message.
    virtual void NumEdit1Exit(QObject* Sender);
    //! Enter, Page Up/Down, Home, End and the arrows act on the viewer; other keys go to the field.
    virtual void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    //! Sets the viewer's zoom from the choice, then focuses the page field.
    virtual void AdrockComboBox1Change(QObject* Sender);
    virtual void ppViewer1PageChange(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);

protected:
    //! Clears Executed and selects page width in the zoom box.
    virtual void FormShow(QObject* Sender);

    void showEvent(QShowEvent* e) override;

private:
    corvanta::preview::PreviewFrame* frame_ = nullptr;
    bool generationPending = false;
};

//! The preview being shown by a report form; empty when none.
extern TF_Preview* F_Preview;
