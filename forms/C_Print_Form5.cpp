/*
 * Builds the print dialog of the reports and runs its view and print buttons through one guard. A
 * click calls the handler held in a member at that moment; FormCreate moves the handlers set until
 * then aside and puts wrappers in their place. The wrappers lead to executaClique, which ends the
 * current edit, refuses a click while another is running and then calls the saved handler. The
 * form does not descend from the common frame, so it borrows its look, sizing and keyboard rule
 * through shared functions. Export requests are passed on to functions in corvanta::patch.
 */
#include "forms/C_Print_Form5.h"

#include "forms/C_Form5.h"
#include "forms/C_Global_Form5.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "ui_C_Print_Form5.h"

#include <corvanta/i18n/language.h>
#include <corvanta/i18n/stringtable.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/printdialog.h>

#include <QAction>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <typeinfo>

using corvanta::i18n::StringTable;
using corvanta::ui::Application;
using corvanta::ui::connectGuarded;

namespace {

void addTexts(StringTable& table) {
    using P = StringTable::Property;
    // The texts go in as Portuguese, Spanish, English, the same order FormCreate uses for the
    // form's caption; a swapped pair would show the wrong language. fromUtf8 keeps the accented
    // letters whole.
    const auto add = [&table](const char* key, P property, const char* pt, const char* es, const char* en) {
        table.addText(QString::fromUtf8(key), property,
                      {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
    };
    // The ampersand marks the access key, which differs by language: E&xit answers to X, &Sair to
    // S.
    add("B_Visualiza", P::Caption, "&Visualiza", "&Ver", "&View");
    add("B_Imprime", P::Caption, "&Imprime", "&Imprime", "&Print");
    add("B_Envia", P::Caption, "&Envia", "&Envia", "&Send");
    add("B_Sair", P::Caption, "&Sair", "&Salir", "E&xit");
    add("B_Visualiza", P::Hint, "Exibir o relatório em vídeo", "Vea el informe en video",
        "View the report on video");
    add("B_Imprime", P::Hint, "Imprimir o relatório", "Imprimir el informe", "Print the report");
    add("B_Envia", P::Hint, "Enviar E-mail", "Enviar correo", "Send E-mail");
    add("B_Sair", P::Hint, "Fechar a janela", "Cierre la ventana", "Close the window");
    table.addStandardDialogTexts();
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_Print_Form5>()) {
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    Bevel_Panel = ui->Bevel_Panel;
    ClientArea = ui->ClientArea;
    B_Sair = ui->B_Sair;
    B_Imprime = ui->B_Imprime;
    B_Visualiza = ui->B_Visualiza;
    B_Envia = ui->B_Envia;
    B_Exportar = ui->B_Exportar;
    ToolButton1 = ui->ToolButton1;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    PrintDialog1 = new corvanta::ui::PrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setPageNumbers(true);

    applyToolBarLook(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Qt::black);

    const std::pair<QToolButton*, QStyle::StandardPixmap> buttons[] = {
        {B_Visualiza, QStyle::SP_FileDialogContentsView}, {B_Imprime, QStyle::SP_FileDialogDetailedView},
        {B_Exportar, QStyle::SP_DialogSaveButton},        {B_Envia, QStyle::SP_ArrowForward},
        {B_Sair, QStyle::SP_DialogCloseButton},
    };
    for (const auto& [button, pixmap] : buttons) {
        TF_Global_Form5::applyButtonLook(button);
        button->setIcon(style()->standardIcon(pixmap));
        // addWidget appends, so the table's order is the order on screen, with ToolButton1 after
        // the last button.
        QAction* action = ToolBar1->addWidget(button);
        // A widget inside a tool bar is shown and hidden through its action.
        if (button == B_Exportar || button == B_Envia)
            action->setVisible(false);
    }
    ToolBar1->addWidget(ToolButton1);

    siLang_F_Print_Form5 = new StringTable(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    addTexts(*siLang_F_Print_Form5);
    siLang_F_Print_Form5->setDispatcher(
        corvanta::i18n::LanguageDispatcher::find(QStringLiteral("siLangDispatcher_Main")));

    // Default handlers, which call the virtual slots. A descendant may override the slot or assign
    // another handler, as long as it assigns before FormCreate runs.
    B_VisualizaOnClick = [this](QObject* Sender) { B_VisualizaClick(Sender); };
    B_ImprimeOnClick = [this](QObject* Sender) { B_ImprimeClick(Sender); };
    // The lambda reads the member at each click instead of binding the handler now, so the
    // exchange made in FormCreate takes effect without a new connection. An empty handler makes
    // the click do nothing.
    connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this] {
        if (B_VisualizaOnClick)
            B_VisualizaOnClick(B_Visualiza);
    });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] {
        if (B_ImprimeOnClick)
            B_ImprimeOnClick(B_Imprime);
    });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    setKeyPreview(true);
}

// Defined where the Ui class is complete, as unique_ptr needs it for deletion.
TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::onCreate() {
    FormCreate(this);
}

void TF_Print_Form5::FormCreate(QObject*) {
    Application::instance().processMessages();
    // Saving must come before the replacement below, and this must run once per form. A second run
    // would save the wrapper as the handler: a click would then enter executaClique twice, and the
    // inner call would find BotaoClicado set and abort.
    EventoVisualizaFilho = B_VisualizaOnClick;
    EventoImprimeFilho = B_ImprimeOnClick;
    B_VisualizaOnClick = [this](QObject* Sender) { ExecutaVisualiza(Sender); };
    B_ImprimeOnClick = [this](QObject* Sender) { ExecutaImprime(Sender); };
    BotaoClicado = false;
    // The caption entry names this class: a descendant keeps the caption of its own.
    if (typeid(*this) == typeid(TF_Print_Form5)) {
        // By now the object is fully built, so typeid gives the real class; in the constructor it
        // would give this one even for a descendant. For a descendant, apply() is not called here
        // either.
        siLang_F_Print_Form5->addText(
            QStringLiteral("TF_Print_Form5"), StringTable::Property::Caption,
            {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
        siLang_F_Print_Form5->apply();
    }
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::showEvent(QShowEvent* e) {
    // The controls are fitted first, because the least size of the form is then computed from
    // their final sizes. Both steps come before the base handles the event.
    fitToFont(this);
    keepControlsVisible(this, ToolBar1, ClientArea);
    corvanta::ui::Form::showEvent(e);
    if (!e->spontaneous())
        FormShow(this);
}

bool TF_Print_Form5::previewKeyPress(QWidget*, QKeyEvent* event) {
    QChar key = formKeyChar(event);
    if (key.isNull())
        return false;
    FormKeyPress(this, key);
    // True only if FormKeyPress set the character to null, as the Enter rule does outside grids
    // and multi-line texts.
    return key.isNull();
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (applyEnterKeyRule(this, Key))
        focusNextChild();
}

// Empty on purpose of the default handler: a form that overrides nothing still accepts the click.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::ExecutaVisualiza(QObject* Sender) {
    executaClique(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject* Sender) {
    executaClique(EventoImprimeFilho, Sender);
}

// Shared by both buttons, as is BotaoClicado: while a view handler is running, a print click
// delivered by nested event processing is refused too.
void TF_Print_Form5::executaClique(const TNotifyEvent& evento, QObject* Sender) {
    // The field being edited runs its exit handler now; the application's handler takes its failure.
    setActiveControl(nullptr);
    // Outside the try block, so that refusing a second click does not clear the flag that belongs
    // to the first, which is still running.
    if (BotaoClicado)
        corvanta::ui::raiseAbort();
    BotaoClicado = true;
    try {
        if (evento)
            evento(Sender);
    } catch (...) {
        // The flag is reset before the exception goes on; otherwise one failed report would block
        // both buttons for as long as the form lives.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::Preview(QObject*, corvanta::report::Report& Report) {
    Application& app = Application::instance();
    TF_Preview* preview = app.createForm(F_Preview);
    // Releases the preview form when Preview is left, whether Execute returns or throws.
    struct Release {
        Application& app;
        TF_Preview* form;
        ~Release() {
            // The global is cleared only if it still points to this form, since another preview
            // may have taken its place meanwhile. Clearing comes before the release, so the global
            // does not keep pointing to a form given up.
            if (F_Preview == form)
                F_Preview = nullptr;
            app.release(form);
        }
    } release{app, preview};
    preview->Execute(Report);
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    PrintDialog1->execute(this);
}

void TF_Print_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*) {
    close();
}

void TF_Print_Form5::exportar_relatorio(corvanta::db::Query& Q_Registro,
                                        corvanta::report::Report& ppRelatorio, int NumeroTotalColunas) {
    // The qualified name is needed here and in the four methods below: unqualified, the member of
    // the same name would be found first and call itself without end.
    corvanta::patch::exportar_relatorio(Q_Registro, ppRelatorio, NumeroTotalColunas);
}

void TF_Print_Form5::exportar_excel2(corvanta::db::Query& Q_Registro, const QString& caminho) {
    corvanta::patch::exportar_excel2(Q_Registro, caminho);
}

void TF_Print_Form5::exportar_pdf(corvanta::report::Report& ppRelatorio, const QString& caminho) {
    corvanta::patch::exportar_pdf(ppRelatorio, caminho);
}

void TF_Print_Form5::exportar_excel(corvanta::db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    corvanta::patch::exportar_excel(Q_Registro, caminho, NumeroTotalColunas);
}

void TF_Print_Form5::AbrirPlanilha(const QString& arquivo) {
    corvanta::patch::AbrirPlanilha(arquivo);
}
