#pragma once

#include "forms/C_Consult_Form5.h"

#include <QString>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace corvanta::db {
class Query;
}
namespace corvanta::report {
class Report;
}
namespace Ui {
class TF_RelatorioExportar;
}

namespace corvanta::patch {

//! Runs the export dialog for a report form's query and report, modally; releases it on close.
void exportar_relatorio(corvanta::db::Query& Q_Registro, corvanta::report::Report& ppRelatorio,
                        int NumeroTotalColunas);

//! Writes every row of Q_Registro to an .xlsx workbook at caminho (whatever its extension): sheet
//! "Relatório" with a header row of display names and typed cells, then an empty second sheet.
//! Leaves the query after its last row. The file is written beside caminho and moved into place
//! only when complete, so a failure leaves an earlier file untouched; any failure shows the one
//! Portuguese message and nothing else. On success asks whether to open the workbook.
void exportar_excel2(corvanta::db::Query& Q_Registro, const QString& caminho);

//! Prints ppRelatorio into a PDF file at caminho after asking before overwriting an existing file;
//! the report keeps the PDF device. Failures propagate; an earlier file stays untouched.
void exportar_pdf(corvanta::report::Report& ppRelatorio, const QString& caminho);

//! The one-sheet spreadsheet export with column widths fitted to the texts (NumeroTotalColunas 0:
//! every field). Asks before overwriting; failures propagate; an earlier file stays untouched.
void exportar_excel(corvanta::db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);

//! Opens arquivo in the office program (LibreOffice), else in the desktop's default program;
//! shows the warning box when neither can be started.
void AbrirPlanilha(const QString& arquivo);

//! Opens arquivo in LibreOffice; false when it cannot be started.
bool AbrirNoExcel(const QString& arquivo);

//! Opens arquivo in the desktop's default program (xdg-open); false when it cannot be started.
bool AbrirNoOpenOffice(const QString& arquivo);

} // namespace corvanta::patch

//! The export dialog: chooses the format (Excel or PDF) and the file, and exports on "&Salvar".
//! Stays open after an export; "&Sair" or Esc closes it.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox* cxComboFormaExportar;
    //! The save-file dialog of b_arquivo (default extension "xlsx").
    QFileDialog* SaveDialog1;
    QLineEdit* caminho;
    QToolButton* b_arquivo;
    QLabel* Label11;
    QLabel* Label1;

    //! The rows to export; not owned.
    corvanta::db::Query* Q_Registro = nullptr;
    //! The report to export as PDF; not owned.
    corvanta::report::Report* ppRelatorio = nullptr;
    //! Stored only: the dialog's spreadsheet export writes every column.
    int NumeroTotalColunas = 0;

public slots:
    //! Runs the save dialog (default extension "xlsx") and puts the chosen name into caminho.
    void b_arquivoClick(QObject* Sender);
    //! "&Salvar": exports to caminho in the chosen format, or asks for the path when it is empty.
    void B_LocalizaClick(QObject* Sender) override;

protected:
    //! The single form's creation, then the hidden F_Print_Form5.
    void FormCreate(QObject* Sender) override;
    //! Selects "Excel".
    void FormShow(QObject* Sender) override;
    //! Releases F_Print_Form5.
    void FormDestroy(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_RelatorioExportar> ui;
};

//! The dialog while it runs.
extern TF_RelatorioExportar* F_RelatorioExportar;
//! The hidden print form base the dialog creates at creation and releases at destruction; the
//! dialog exports through its routines.
extern TF_Print_Form5* F_Print_Form5;
