#include <corvanta/ui/application.h>
#include <corvanta/ui/printdialog.h>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <utility>

namespace corvanta::ui {

namespace {

PrintDialogResponder& responder() {
    static PrintDialogResponder r;
    return r;
}

} // namespace

PrintDialogResponder setPrintDialogResponder(PrintDialogResponder r) {
    return std::exchange(responder(), std::move(r));
}

bool execPrintDialog(QPrinter& printer, QWidget* parent, bool pageNumbers, bool printToFile) {
    if (responder())
        return responder()({PrintDialogKind::Print, &printer, pageNumbers, printToFile});
    Application::ensureGuiApplication();
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageNumbers);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, printToFile);
    return dialog.exec() == QDialog::Accepted;
}

bool execPrinterSetupDialog(QPrinter& printer, QWidget* parent) {
    if (responder())
        return responder()({PrintDialogKind::PrinterSetup, &printer, false});
    Application::ensureGuiApplication();
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PrintDialog::PrintDialog(QObject* parent) : QObject(parent), printer_(std::make_unique<QPrinter>()) {}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::execute(QWidget* parent) {
    return execPrintDialog(*printer_, parent, pageNumbers_);
}

} // namespace corvanta::ui
