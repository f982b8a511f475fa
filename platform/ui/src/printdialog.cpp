/*
 * Asks for a print job, a page setup or the name of a PDF, and keeps the folder of the last PDF in
 * the user's settings. The questions go to an installed responder if there is one, and otherwise
 * to a Qt dialog, with a QApplication made first if the host has none. suggestedPdfPath joins a
 * cleaned title to the remembered folder; an accepted file updates that folder, so the next
 * proposal starts there.
 */
#include <corvanta/ui/application.h>
#include <corvanta/ui/printdialog.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>

#include <utility>

namespace corvanta::ui {

namespace {

PrintDialogResponder& responder() {
    static PrintDialogResponder r;
    return r;
}

PdfFileResponder& pdfResponder() {
    static PdfFileResponder r;
    return r;
}

const QString kChavePastaPdf = QStringLiteral("pdf/ultimaPasta");

QSettings configuracao() {
    return QSettings(QStringLiteral("corvanta"), QStringLiteral("impressao"));
}

// A PDF written through the print dialog: its folder is where the next one is proposed.
void lembraSeArquivo(const QPrinter& printer) {
    // The printer has an output file name only when it writes to a file.
    if (!printer.outputFileName().isEmpty())
        rememberPdfFolder(printer.outputFileName());
}

} // namespace

QString lastPdfFolder() {
    const QString pasta = configuracao().value(kChavePastaPdf).toString();
    // The remembered folder may have been removed or unmounted since, in which case the home
    // folder is proposed.
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir())
        return pasta;
    return QDir::homePath();
}

void rememberPdfFolder(const QString& file) {
    if (file.isEmpty())
        return;
    QSettings ini = configuracao();
    // Stores the folder alone: for /tmp/a/b.pdf it keeps /tmp/a.
    ini.setValue(kChavePastaPdf, QFileInfo(file).absolutePath());
    ini.sync();
}

QString suggestedPdfPath(const QString& title) {
    // Runs of characters that file systems reject become one space. The title "../Conta: 7" turns
    // into ".. Conta 7" once simplified, then "Conta 7" without its leading dots, and ends as
    // "Conta 7.pdf".
    static const QRegularExpression proibidos(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f]+)"));
    QString nome = title;
    nome.replace(proibidos, QStringLiteral(" "));
    // Leading dots would hide the file, or read as a parent folder.
    nome = nome.simplified();
    // Removing a dot can uncover a space, so both are stripped in turn; a title of dots alone ends
    // up empty and gets the fallback name.
    while (nome.startsWith(QLatin1Char('.')) || nome.startsWith(QLatin1Char(' ')))
        nome.remove(0, 1);
    if (nome.isEmpty())
        nome = QStringLiteral("documento");
    if (!nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        nome += QStringLiteral(".pdf");
    return QDir(lastPdfFolder()).filePath(nome);
}

PdfFileResponder setPdfFileResponder(PdfFileResponder r) {
    return std::exchange(pdfResponder(), std::move(r));
}

QString askPdfFile(const QString& title, QWidget* parent) {
    const QString proposto = suggestedPdfPath(title);
    QString escolhido;
    if (pdfResponder()) {
        escolhido = pdfResponder()(proposto);
    } else {
        Application::ensureGuiApplication();
        escolhido = QFileDialog::getSaveFileName(parent, QStringLiteral("Gravar PDF"), proposto,
                                                 QStringLiteral("PDF (*.pdf)"));
    }
    if (escolhido.isEmpty())
        return {};
    // Only a name without a suffix is completed: "conta" becomes "conta.pdf", while "conta.v2"
    // stays as typed.
    if (QFileInfo(escolhido).suffix().isEmpty())
        escolhido += QStringLiteral(".pdf");
    rememberPdfFolder(escolhido);
    return escolhido;
}

PrintDialogResponder setPrintDialogResponder(PrintDialogResponder r) {
    return std::exchange(responder(), std::move(r));
}

bool execPrintDialog(QPrinter& printer, QWidget* parent, bool pageNumbers, bool printToFile) {
    // A file name already set on the printer takes precedence over a proposal made from the
    // document's name.
    const QString proposto = printToFile && printer.outputFileName().isEmpty()
                                 ? suggestedPdfPath(printer.docName())
                                 : printer.outputFileName();
    if (responder()) {
        const bool ok = responder()({PrintDialogKind::Print, &printer, pageNumbers, printToFile, proposto});
        // A cancelled dialog leaves the remembered folder alone.
        if (ok && printToFile)
            lembraSeArquivo(printer);
        return ok;
    }
    Application::ensureGuiApplication();
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageNumbers);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, printToFile);
    // Qt proposes the document's name in the current folder; the user's last folder is the better guess.
    // Only the proposal changes: the printer chosen by default stays the default printer.
    if (printToFile && printer.outputFileName().isEmpty())
        if (auto* arquivo = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            arquivo->setText(proposto);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printToFile)
        lembraSeArquivo(printer);
    return true;
}

bool execPrinterSetupDialog(QPrinter& printer, QWidget* parent) {
    if (responder())
        return responder()({PrintDialogKind::PrinterSetup, &printer, false, false, {}});
    Application::ensureGuiApplication();
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The printer lives as long as this object, so the settings chosen in one execute are the starting
// point of the next.
PrintDialog::PrintDialog(QObject* parent) : QObject(parent), printer_(std::make_unique<QPrinter>()) {}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::execute(QWidget* parent) {
    return execPrintDialog(*printer_, parent, pageNumbers_);
}

} // namespace corvanta::ui
