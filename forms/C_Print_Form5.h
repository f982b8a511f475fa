#pragma once

#include <corvanta/ui/form.h>

#include <QChar>

#include <functional>
#include <memory>

class QFrame;
class QToolBar;
class QToolButton;

namespace corvanta::db {
class Query;
}
namespace corvanta::i18n {
class StringTable;
}
namespace corvanta::report {
class Report;
}
namespace corvanta::ui {
class PrintDialog;
}
namespace Ui {
class TF_Print_Form5;
}

//! The base of every report form: a dialog with the filters in ClientArea and the tool bar
//! "&Visualiza", "&Imprime", "E&xportar" and "&Envia" (both hidden), "&Sair"; the printer dialog, the
//! keyboard rule of the single form, the button texts in the active language, and a guard around
//! the preview and print buttons: the field being edited runs its exit handler first, and a second
//! click while one runs does nothing. Made through the application's form factory, whose creation
//! handlers capture the descendant's button handlers.
class TF_Print_Form5 : public corvanta::ui::Form {
    Q_OBJECT
public:
    //! A handler of a button's click, given the button as Sender.
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    //! The printer dialog; offers page numbers.
    corvanta::ui::PrintDialog* PrintDialog1;
    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* B_Visualiza;
    QFrame* Bevel_Panel;
    QToolButton* B_Envia;
    //! The texts of the buttons (and of a plain print form's caption) and of the message boxes in
    //! Portuguese, Spanish and English, following the data module's language dispatcher.
    corvanta::i18n::StringTable* siLang_F_Print_Form5;
    QToolButton* B_Exportar;
    QFrame* ToolButton1;
    //! The work area under the tool bar, for the descendant's filters.
    QWidget* ClientArea;

    //! The handlers bound to the clicks of B_Visualiza and B_Imprime, as a form definition binds
    //! them: B_VisualizaClick and B_ImprimeClick unless a descendant's constructor binds others (one
    //! handler may serve both and tell them apart by Sender). The creation handlers capture them and
    //! bind the guarded clicks instead; a descendant must not rebind them afterwards.
    TNotifyEvent B_VisualizaOnClick;
    TNotifyEvent B_ImprimeOnClick;

    //! True while a preview or print click is being handled.
    bool BotaoClicado = false;
    //! The descendant's handlers of the two buttons, captured at creation.
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

    //! Shows Report in a preview form made for this showing (F_Preview), released afterwards, also
    //! when the preview failed.
    void Preview(QObject* Sender, corvanta::report::Report& Report);

    //! The report exports, for descendants: the export dialog, the spreadsheet and PDF files and
    //! opening a written spreadsheet (see U_RelatorioExportar.h).
    void exportar_relatorio(corvanta::db::Query& Q_Registro, corvanta::report::Report& ppRelatorio,
                            int NumeroTotalColunas);
    void exportar_excel2(corvanta::db::Query& Q_Registro, const QString& caminho);
    void exportar_pdf(corvanta::report::Report& ppRelatorio, const QString& caminho);
    void exportar_excel(corvanta::db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void AbrirPlanilha(const QString& arquivo);

public slots:
    //! The descendant's preview and print code; empty in the base. An override calls the base first.
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    //! The guarded clicks bound to the two buttons: take the focus from every control (its exit
    //! handler runs, a failure there goes to the application's handler), stop silently when a click
    //! is already running, else run the captured handler with BotaoClicado set, cleared afterwards
    //! also on failure.
    void ExecutaVisualiza(QObject* Sender);
    void ExecutaImprime(QObject* Sender);
    //! Opens the printer dialog PrintDialog1; for a descendant's configure button.
    virtual void B_ConfiguraClick(QObject* Sender);
    //! Close the form (ToolButton6Click is for descendants; the base binds it to nothing).
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);

protected:
    //! Processes pending events, captures the button handlers and binds the guarded clicks. A
    //! descendant's own FormCreate calls this one first.
    virtual void FormCreate(QObject* Sender);
    //! Empty; a descendant's FormShow calls it first.
    virtual void FormShow(QObject* Sender);
    //! The keyboard rule of the single form; Key set to 0 swallows it.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    void onCreate() override;
    bool previewKeyPress(QWidget* target, QKeyEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void executaClique(const TNotifyEvent& evento, QObject* Sender);

    std::unique_ptr<Ui::TF_Print_Form5> ui;
};
