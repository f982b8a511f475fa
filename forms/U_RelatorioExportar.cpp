/*
 * Exports a query's rows to .xlsx workbooks and a report to PDF, and drives the modal dialog in
 * which the user picks the format and the path. exportar_relatorio lends the dialog the caller's
 * query and report, blocks until it closes, then releases it. The Save button ends in
 * B_LocalizaClick, which hands these objects to F_Print_Form5; that form is created in FormCreate
 * and released in FormDestroy, so it lives as long as the dialog. The three export functions share
 * one pattern: write to a temporary path, finish the document, then commit it over the target.
 */
#include "forms/U_RelatorioExportar.h"

#include "ui_U_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"

#include <corvanta/core/format.h>
#include <corvanta/core/outputfile.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/xlsx/office.h>
#include <corvanta/xlsx/workbook.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

using corvanta::ui::ModalResult;
using corvanta::ui::MsgButton;
using corvanta::ui::MsgType;

TF_RelatorioExportar* F_RelatorioExportar = nullptr;
// Null whenever no dialog is alive. FormDestroy resets it and B_LocalizaClick refuses to export
// while it is null.
TF_Print_Form5* F_Print_Form5 = nullptr;

namespace corvanta::patch {

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// The file an export writes: a temporary file beside the user's one, moved over it only once
// complete, so a failure part-way leaves the earlier file as it was and no partial file behind.
using ArquivoTemporario = core::OutputFile;

// False when the user declines to overwrite an existing file.
bool podeGravar(const QString& caminho) {
    if (!QFileInfo::exists(caminho))
        return true;
    // Any result other than Yes counts as a refusal.
    return corvanta::ui::messageDlg(kSobrescrever, MsgType::Warning, MsgButton::Yes | MsgButton::No) ==
           ModalResult::Yes;
}

void informar(const QString& texto) {
    corvanta::ui::messageDlg(texto, MsgType::Information, MsgButton::OK);
}

// How the spreadsheet exports fit a column to what it shows, in characters: a column narrower than its
// header gets the header's length plus 3, one narrower than a value the value's length plus 5.
class AjusteColunas {
public:
    // Keeps a reference, so the sheet must outlive this object.
    explicit AjusteColunas(xlsx::Worksheet& planilha) : planilha_(planilha) {}
    void cabecalho(int coluna, const QString& nome) {
        // A name of 12 characters in a column 8 wide sets the width to 15; in a column already 12
        // wide it changes nothing.
        if (planilha_.columnWidth(coluna) < nome.length())
            planilha_.setColumnWidth(coluna, nome.length() + 3);
    }
    void valor(int coluna, const db::Field& campo) {
        // A null has no text to fit and leaves the width alone.
        if (campo.isNull())
            return;
        const QString texto = campo.asString();
        // The test is against the current width, so a column can grow but not shrink. A text of 20
        // characters in a column 15 wide sets 25, and a later one of 22 then fits without another
        // change.
        if (planilha_.columnWidth(coluna) < texto.length())
            planilha_.setColumnWidth(coluna, texto.length() + 5);
    }

private:
    xlsx::Worksheet& planilha_;
};

// The rows whose values fit the columns of the writer's export; a long value further down the sheet
// does not widen its column.
constexpr int kLinhasAjustadas = 1000;

} // namespace

void exportar_relatorio(db::Query& Q_Registro, report::Report& ppRelatorio, int NumeroTotalColunas) {
    auto& app = corvanta::ui::Application::instance();
    TF_RelatorioExportar* dialogo = app.createForm(F_RelatorioExportar);
    // The dialog borrows both objects. That is sound because showModal returns only after the
    // dialog has closed, while the caller's references are still valid.
    dialogo->Q_Registro = &Q_Registro;
    dialogo->ppRelatorio = &ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    try {
        dialogo->showModal();
    } catch (...) {
        // The release and the reset are repeated here because an exception skips the ones below;
        // otherwise the global would go on pointing at a form nobody uses.
        app.release(dialogo);
        F_RelatorioExportar = nullptr;
        throw;
    }
    app.release(dialogo);
    F_RelatorioExportar = nullptr;
}

void exportar_excel2(db::Query& Q_Registro, const QString& caminho) {
    try {
        ArquivoTemporario arquivo(caminho);
        xlsx::Workbook XLS(arquivo.temporaryPath());
        xlsx::Worksheet& planilha = XLS.addWorksheet(QStringLiteral("Relatório"));
        XLS.addWorksheet();
        // Starts from the first row wherever the caller left the query.
        Q_Registro.first();
        const int colunas = Q_Registro.fieldCount();
        AjusteColunas ajuste(planilha);
        // The header is written before the row loop, so a query without rows still yields a sheet
        // with its column names.
        for (int i = 0; i < colunas; ++i) {
            const QString nome = Q_Registro.field(i).fieldName();
            ajuste.cabecalho(i, nome);
            planilha.writeText(0, i, nome);
        }
        // Row 0 holds the header, so data rows count from 1.
        for (int linha = 1; !Q_Registro.eof(); ++linha) {
            for (int i = 0; i < colunas; ++i) {
                const db::Field& campo = Q_Registro.field(i);
                if (linha <= kLinhasAjustadas)
                    ajuste.valor(i, campo);
                // The cell kind follows the field's declared type, not its content: digits held in
                // a text field stay text here, unlike in exportar_excel.
                switch (campo.dataType()) {
                case core::Variant::Type::Float:
                    planilha.writeNumber(linha, i, campo.asFloat());
                    break;
                case core::Variant::Type::Integer:
                    // A double holds integers exactly up to 2^53; larger ones lose their last
                    // digits.
                    planilha.writeNumber(linha, i, double(campo.asInteger()));
                    break;
                case core::Variant::Type::DateTime:
                    planilha.writeDateTime(linha, i, campo.asDateTime());
                    break;
                default:
                    planilha.writeText(linha, i, campo.displayText());
                    break;
                }
            }
            Q_Registro.next();
        }
        // The order matters: save finishes the workbook at the temporary path, and commit then
        // moves that finished file to caminho.
        XLS.save();
        arquivo.commit();

        auto pergunta = corvanta::ui::messageBoxRequest(
            QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"), MsgType::Confirmation,
            MsgButton::Yes | MsgButton::No);
        pergunta.caption = QStringLiteral(".:: Processo Concluído ::.");
        // Opens caminho rather than the temporary path, because the commit has already moved the
        // file.
        if (corvanta::ui::showMessageBox(pergunta) == ModalResult::Yes)
            AbrirPlanilha(caminho);
    } catch (...) {
        informar(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                "Office ou OpenOffice."));
    }
}

void exportar_pdf(report::Report& ppRelatorio, const QString& caminho) {
    // Asked before the temporary file exists, so a refusal leaves nothing to undo.
    if (!podeGravar(caminho))
        return;
    ArquivoTemporario arquivo(caminho);
    ppRelatorio.setDeviceType(QStringLiteral("PDFFile"));
    // The report prints to whatever its text file name says, so it is pointed at the temporary
    // path for this one run.
    ppRelatorio.setTextFileName(arquivo.temporaryPath());
    ppRelatorio.setShowPrintDialog(false);
    try {
        ppRelatorio.print();
    } catch (...) {
        // The report outlives this call and must not keep the name of a temporary file, so the
        // real path is put back on failure as well as on success.
        ppRelatorio.setTextFileName(caminho);
        throw;
    }
    ppRelatorio.setTextFileName(caminho);
    arquivo.commit();
    informar(kExportado);
}

void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas) {
    if (!podeGravar(caminho))
        return;
    ArquivoTemporario arquivo(caminho);
    xlsx::Workbook planilhas(arquivo.temporaryPath());
    xlsx::Worksheet& planilha = planilhas.addWorksheet();
    // A positive count exports that many leading fields, so it must not exceed the query's field
    // count.
    if (NumeroTotalColunas == 0)
        NumeroTotalColunas = Q_Registro.fieldCount();
    {
        // The enclosing block ends the hourglass before the workbook is saved and the final
        // message appears.
        corvanta::ui::HourglassCursor ampulheta;
        Q_Registro.first();
        // The header goes out with the first row; its cells are written before the row's own
        // because the workbook takes rows in order.
        AjusteColunas ajuste(planilha);
        // Without rows not even the header is written, unlike in exportar_excel2.
        if (!Q_Registro.eof()) {
            for (int i = 0; i < NumeroTotalColunas; ++i) {
                const QString nome = Q_Registro.field(i).fieldName();
                ajuste.cabecalho(i, nome);
                planilha.writeText(0, i, nome);
            }
        }
        for (int j = 1; !Q_Registro.eof(); ++j) {
            for (int i = 0; i < NumeroTotalColunas; ++i) {
                const db::Field& campo = Q_Registro.field(i);
                const QString texto = campo.asString();
                ajuste.valor(i, campo);
                // The text decides the cell kind: a number is tried first, then a date, and the
                // rest stays text. A text field holding "123" therefore becomes a numeric cell.
                if (core::strToFloat(texto)) {
                    planilha.writeNumber(j, i, campo.asFloat());
                } else if (const auto data = core::strToDate(texto)) {
                    // A date-time field keeps its time of day; any other field whose text reads as
                    // a date is stored at midnight.
                    planilha.writeDateTime(j, i,
                                           campo.dataType() == core::Variant::Type::DateTime
                                               ? campo.asDateTime()
                                               : core::localDateTime(*data, QTime(0, 0)));
                } else {
                    planilha.writeText(j, i, texto);
                }
            }
            Q_Registro.next();
        }
    }
    planilhas.save();
    arquivo.commit();
    informar(kExportado);
}

void AbrirPlanilha(const QString& arquivo) {
    // The second program is tried only when the first returns false, and the warning appears only
    // when both do.
    if (AbrirNoExcel(arquivo) || AbrirNoOpenOffice(arquivo))
        return;
    auto aviso = corvanta::ui::messageBoxRequest(
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                       "Verifique se algum destes softwares estão instalado!"),
        MsgType::Warning, MsgButton::OK);
    aviso.caption = QStringLiteral(".:: Advertência ::.");
    corvanta::ui::showMessageBox(aviso);
}

bool AbrirNoExcel(const QString& arquivo) {
    return xlsx::openInOfficeProgram(arquivo);
}

bool AbrirNoOpenOffice(const QString& arquivo) {
    return xlsx::openWithDesktopDefault(arquivo);
}

} // namespace corvanta::patch

using corvanta::ui::connectGuarded;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent), ui(std::make_unique<Ui::TF_RelatorioExportar>()) {
    // The setupUi that Qt generates names the form only if its name is empty, so the name is
    // cleared first to let this form's own name take effect.
    setObjectName(QString());
    ui->setupUi(this);
    cxComboFormaExportar = ui->cxComboFormaExportar;
    caminho = ui->caminho;
    b_arquivo = ui->b_arquivo;
    Label11 = ui->Label11;
    Label1 = ui->Label1;
    // The positions are the form's; the controls live in the work area under the tool bar.
    const int topo = Panel_ToolBar->minimumHeight();
    for (QWidget* w :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(cxComboFormaExportar),
          static_cast<QWidget*>(Label11), static_cast<QWidget*>(caminho), static_cast<QWidget*>(b_arquivo)}) {
        // Read before setParent, which moves a widget to the origin of its new parent. A control
        // at y 80 under a tool bar of height 40 ends at y 40 in ClientArea and so keeps its place
        // on screen.
        const QRect r = w->geometry();
        w->setParent(ClientArea);
        w->setGeometry(r.translated(0, -topo));
    }
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    // The inherited B_Localiza serves as this dialog's Save button; the overridden B_LocalizaClick
    // does the export.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        // A widget placed in a QToolBar is shown or hidden through its action; hiding the widget
        // itself has no lasting effect.
        if (w == b_detalhe || w == b_imprime)
            a->setVisible(false);
    }

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);

    connectGuarded(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(b_arquivo); });
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    // Called explicitly so that the print form goes away together with the dialog.
    FormDestroy(this);
}

void TF_RelatorioExportar::FormCreate(QObject* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    corvanta::ui::Application::instance().createForm(F_Print_Form5);
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject*) {
    corvanta::ui::Application::instance().release(F_Print_Form5);
    // Cleared so that no later test mistakes the released form for a live one.
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    // Cancelling the dialog keeps the path already typed.
    if (SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty())
        caminho->setText(SaveDialog1->selectedFiles().constFirst());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        corvanta::ui::messageDlg(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            MsgType::Information, MsgButton::OK, MsgButton::None, this);
        caminho->setFocus();
        return;
    }
    // FormCreate must have run before the first click; this stops a dialog built without it before
    // the null pointer is used.
    if (!F_Print_Form5)
        throw std::logic_error("O diálogo de exportação foi criado sem o formulário de impressão");
    // The format is recognised by the text shown in the combo box, so its entries must read
    // exactly "PDF" and "Excel". Any other text, or a missing report or query, ends the click
    // without an export.
    if (cxComboFormaExportar->currentText() == QLatin1String("PDF")) {
        if (ppRelatorio)
            F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    } else if (cxComboFormaExportar->currentText() == QLatin1String("Excel")) {
        if (Q_Registro)
            F_Print_Form5->exportar_excel2(*Q_Registro, caminho->text());
    }
}
