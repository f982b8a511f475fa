/*
 * Shows a report in a modal window and connects the shared preview frame to the form's handlers.
 * Execute() attaches the report and shows the window; FormShow() then focuses the page field, and
 * entering that field queues the generation run. Executed, generationPending and the viewer's own
 * generating state together keep a second run from starting. Page moves go to the viewer, whose
 * page-change handler writes the number back into the field.
 */
#include "forms/U_Preview.h"

#include "forms/C_Global_Form5.h"
#include "forms/NumEdit.h"

#include <corvanta/preview/frame.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/application.h>

#include <QComboBox>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using corvanta::report::ReportViewer;

// Neither the constructor nor Execute() sets this pointer; the destructor clears it.
TF_Preview* F_Preview = nullptr;

namespace {

// The shared frame with the form's handlers behind its controls; their failures go to the error dialog.
class PreviewFrameDoForm final : public corvanta::preview::PreviewFrame {
public:
    PreviewFrameDoForm(TF_Preview& form, ReportViewer* viewer, TNumEdit* field)
        : PreviewFrame(viewer, field, &form), f(form) {}

protected:
    // NumEdit1Exit() throws on a bad page number, and Qt does not support exceptions leaving an
    // event handler, so handlers run inside the application's guard.
    void runHandler(const std::function<void()>& handler) override {
        corvanta::ui::Application::instance().guard(handler);
    }
    // These overrides call the form's virtual slots with the control as Sender, so a descendant's
    // override of a slot takes effect here too.
    void closeClicked() override { f.B_SairClick(f.B_Sair); }
    void closeTriggered() override { f.Sair1Click(f.Sair1); }
    void printClicked() override { f.B_ImprimeClick(f.B_Imprime); }
    void printTriggered() override { f.Imprime1Click(f.Imprime1); }
    void firstClicked() override { f.SpeedButton3Click(f.SpeedButton3); }
    void priorClicked() override { f.SpeedButton4Click(f.SpeedButton4); }
    void nextClicked() override { f.SpeedButton5Click(f.SpeedButton5); }
    void lastClicked() override { f.SpeedButton6Click(f.SpeedButton6); }
    void zoomChosen() override { f.AdrockComboBox1Change(f.AdrockComboBox1); }
    void goToPageTriggered() override { f.Irparapgina1Click(f.Irparapgina1); }
    void zoomTriggered() override { f.Zoom1Click(f.Zoom1); }
    void pageFieldEntered() override { f.NumEdit1Enter(f.NumEdit1); }
    void pageFieldLeft() override { f.NumEdit1Exit(f.NumEdit1); }
    void pageFieldKey(int& key, Qt::KeyboardModifiers modifiers) override {
        f.NumEdit1KeyDown(f.NumEdit1, key, modifiers);
    }
    void viewPageChanged() override { f.ppViewer1PageChange(f.ppViewer1); }
    void viewStatusChanged() override { f.ppViewer1StatusChange(f.ppViewer1); }

private:
    TF_Preview& f;
};

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : corvanta::ui::Form(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    resize(979, 692);
    // Qt::Window makes the form a window of its own even when it has a parent.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    // The viewer and the page field must exist before the frame, whose constructor takes them.
    ppViewer1 = new ReportViewer;
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setPageMargin(30);
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    NumEdit1 = new TNumEdit;
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(TNumEdit::taCenter);
    // Set before the value, so that the field reads "1" and not "1" with two decimal places.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    frame_ = new PreviewFrameDoForm(*this, ppViewer1, NumEdit1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // These members are second names for the frame's own controls. They have no initial value, so
    // no handler may use them before this block has run.
    Panel1 = frame_->statusPanel;
    L_Status = frame_->statusLabel;
    ToolBar1 = frame_->toolBar;
    B_Sair = frame_->closeButton;
    B_Imprime = frame_->printButton;
    ToolButton7 = frame_->divider;
    Panel4 = frame_->groups;
    Panel2 = frame_->pageGroup;
    Label2 = frame_->pageTitle;
    SpeedButton3 = frame_->firstButton;
    SpeedButton4 = frame_->priorButton;
    SpeedButton5 = frame_->nextButton;
    SpeedButton6 = frame_->lastButton;
    Panel3 = frame_->zoomGroup;
    Label3 = frame_->zoomTitle;
    AdrockComboBox1 = frame_->zoomBox;
    PopupMenu1 = frame_->menu;
    Imprime1 = frame_->printAction;
    Irparapgina1 = frame_->goToPageAction;
    Zoom1 = frame_->zoomAction;
    Sair1 = frame_->closeAction;
}

TF_Preview::~TF_Preview() {
    // Another preview may have been put in F_Preview meanwhile; that pointer must stay.
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::Execute(corvanta::report::Report& Report) {
    // Must precede showModal(): showing the window leads to NumEdit1Enter(), which does nothing
    // without a report.
    ppViewer1->setReport(&Report);
    corvanta::preview::PreviewFrame::fitToScreen(this);
    showModal();
}

void TF_Preview::showEvent(QShowEvent* e) {
    fitToFont(this);
    keepControlsVisible(this, ToolBar1, nullptr);
    corvanta::ui::Form::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Running FormShow() then would clear Executed and generate the report again.
    if (!e->spontaneous())
        FormShow(this);
}

void TF_Preview::FormShow(QObject*) {
    // Must be cleared before the focus is set below, as NumEdit1Enter() returns at once while it
    // is true.
    Executed = false;
    // The viewer already starts at page width: no change handler.
    AdrockComboBox1->setCurrentIndex(AdrockComboBox1->findText(QStringLiteral("Largura da Página")));
    // The first control in tab order: entering it as the form opens generates the report.
    NumEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Preview::B_SairClick(QObject*) {
    close();
}

void TF_Preview::Sair1Click(QObject*) {
    // Goes through the button, so the action does nothing while B_Sair is disabled.
    B_Sair->click();
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}

void TF_Preview::Imprime1Click(QObject*) {
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject*) {
    // Entering the field selects its number, so typing replaces it. It also starts the report
    // again if the earlier run failed.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*) {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::SpeedButton3Click(QObject*) {
    // The page field is not touched here or in the next three handlers; ppViewer1PageChange()
    // updates it.
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->lastPage();
}

void TF_Preview::NumEdit1Enter(QObject*) {
    // The window repaints during the run, and a focus change then may enter the field again.
    if (Executed || generationPending || ppViewer1->isGenerating())
        return;
    if (!ppViewer1->report())
        return;
    // The run starts from the window's own loop, not while the window is being shown: it processes
    // events as it goes, and a modal window closed before its loop runs would wait forever.
    generationPending = true;
    // Having the form as context object cancels the call if the form is destroyed first. The call
    // comes from the event loop and not through the frame, so it needs a guard of its own.
    QTimer::singleShot(0, this, [this] {
        corvanta::ui::Application::instance().guard([this] {
            // Cleared before anything can fail; otherwise a failed run would block all later
            // attempts.
            generationPending = false;
            // Checked again because the window may have been closed, or a run started, since the
            // timer was queued.
            if (Executed || ppViewer1->isGenerating() || !isVisible() || !ppViewer1->report())
                return;
            ppViewer1->generate();
            // Reached only when generate() returns normally, so after a failure the next entry
            // tries again.
            Executed = true;
        });
    });
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The value as text, then that text as a whole number, as the user typed it.
    const QString text = QString::number(NumEdit1->Value(), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um número de página válido").arg(text).toStdString());
    // With 99 typed for a report of 12 pages, the viewer stops at page 12 and the field is then
    // set to 12. While the viewer has no page number above 0, the field keeps what was typed.
    ppViewer1->gotoPage(page);
    // A page beyond either end shows the nearest one; the field shows the page shown.
    if (ppViewer1->absolutePageNo() > 0 && int(NumEdit1->Value()) != ppViewer1->absolutePageNo())
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        NumEdit1Exit(NumEdit1);
    else if (!frame_->scrollKey(Key, Shift))
        return;
    // Zero tells TNumEdit that the key is used up. Otherwise Enter would go on to its key filter,
    // which beeps at it.
    Key = 0;
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    frame_->applyZoomChoice();
    // Returns the keyboard to the field, where NumEdit1KeyDown() turns the paging and arrow keys
    // into viewer moves.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    // setValue() emits neither OnEnter nor OnExit, so writing the number here does not lead back
    // to gotoPage().
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    L_Status->setText(ppViewer1->statusText());
}
