#pragma once

#include "forms/C_Form5.h"

#include <corvanta/ui/gridview.h>

#include <QString>

#include <memory>

class QAbstractTableModel;
class QLabel;

namespace corvanta::db {
class Query;
}
namespace corvanta::report {
class QueryDataSource;
class Report;
} // namespace corvanta::report
namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

namespace corvanta::library {

//! The accounting inconsistency report: the records the server wrote for a failed online accounting,
//! in a grid with a row count, printable as a banded report. Created, shown and released by the
//! error dialog only.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    //! The grid's rows (SQL from the form definition); opened by the creation handler.
    std::unique_ptr<db::Query> Q_Inconsistencia;
    //! The grid's view of Q_Inconsistencia; atualizarGrade() reads it anew.
    QAbstractTableModel* DS_Inconsistencia;
    QFrame* ToolButton1;
    QToolButton* B_Imprime;
    //! "&PDF": writes the report to a PDF file the user chooses.
    QToolButton* B_Pdf;
    //! The report, loaded from its layout file; initial device "Screen".
    std::unique_ptr<report::Report> Relatorio;
    //! The report's data pipeline on Q_Inconsistencia.
    std::unique_ptr<report::QueryDataSource> Q_Relatorio;
    ui::GridView* cxGrid1;
    //! The grid's footer under "Empresa": the row count as "Total:,0" shows it.
    QLabel* cxGrid1Rodape;

    //! The company and the period shown in the report header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    //! Reads the rows of Q_Inconsistencia into the grid and its footer (after the query was reopened).
    void atualizarGrade();

public slots:
    //! Prints the report on the "Printer" device (after the print dialog).
    void B_ImprimeClick(QObject* Sender);
    //! Asks for a file (proposed in the last PDF folder, named after the report) and writes the report
    //! there on the "PDFFile" device.
    void B_PdfClick(QObject* Sender);

protected:
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    //! Puts the header texts into the report.
    void RelatorioBeforePrint(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> ui;
};

//! The form while the error dialog shows it; emptied when the form is freed.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace corvanta::library
