#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace corvanta::ui {

//! Which printing dialog is asked for.
enum class PrintDialogKind { Print, PrinterSetup };

//! What a printing dialog is asked to show, as handed to a responder.
struct PrintDialogRequest {
    PrintDialogKind kind = PrintDialogKind::Print;
    //! The printer the dialog sets up; a responder may change it as the user would.
    QPrinter* printer = nullptr;
    //! The print dialog offers a page range.
    bool pageNumbers = false;
    //! The print dialog offers a file as destination.
    bool printToFile = false;
};

//! Answers printing dialogs instead of the user: true for OK, false for Cancel. Tests install one
//! to record the call; without one the real dialog is shown.
using PrintDialogResponder = std::function<bool(const PrintDialogRequest&)>;

//! Installs responder (an empty function removes it); returns the one it replaces.
PrintDialogResponder setPrintDialogResponder(PrintDialogResponder responder);

//! Shows the print dialog for printer; true when the user confirmed. pageNumbers offers a page range,
//! printToFile a file as destination.
bool execPrintDialog(QPrinter& printer, QWidget* parent = nullptr, bool pageNumbers = false,
                     bool printToFile = false);
//! Shows the printer set-up dialog (paper, orientation) for printer; true when the user confirmed.
bool execPrinterSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

//! A print dialog component of a form: it keeps its printer between showings.
class PrintDialog : public QObject {
    Q_OBJECT
public:
    explicit PrintDialog(QObject* parent = nullptr);
    ~PrintDialog() override;

    //! The printer the dialog sets up; owned by the component.
    QPrinter* printer() const { return printer_.get(); }
    //! Whether the dialog offers a page range; off by default.
    bool pageNumbers() const { return pageNumbers_; }
    void setPageNumbers(bool on) { pageNumbers_ = on; }
    //! Shows the dialog; true when the user confirmed.
    bool execute(QWidget* parent = nullptr);

private:
    std::unique_ptr<QPrinter> printer_;
    bool pageNumbers_ = false;
};

} // namespace corvanta::ui
