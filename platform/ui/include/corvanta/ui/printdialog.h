#pragma once

#include <QObject>
#include <QString>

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
    //! The file the print dialog proposes when the user prints to a PDF file (suggestedPdfPath()).
    QString suggestedFile;
};

//! Answers printing dialogs instead of the user: true for OK, false for Cancel. Tests install one
//! to record the call; without one the real dialog is shown.
using PrintDialogResponder = std::function<bool(const PrintDialogRequest&)>;

//! Installs responder (an empty function removes it); returns the one it replaces.
PrintDialogResponder setPrintDialogResponder(PrintDialogResponder responder);

//! Shows the print dialog for printer; true when the user confirmed. pageNumbers offers a page range,
//! printToFile a file as destination, proposed as suggestedPdfPath() of the printer's document name;
//! the folder of a file chosen is remembered.
bool execPrintDialog(QPrinter& printer, QWidget* parent = nullptr, bool pageNumbers = false,
                     bool printToFile = false);
//! Shows the printer set-up dialog (paper, orientation) for printer; true when the user confirmed.
bool execPrinterSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

//! The folder of the last PDF the user saved (through a print dialog or askPdfFile()), remembered in the
//! user's settings across runs; the home folder until then, or once that folder is gone.
QString lastPdfFolder();
//! Remembers the folder of file as the last PDF folder.
void rememberPdfFolder(const QString& file);
//! Where a PDF of a document called title is proposed: title as a file name (characters a file name
//! cannot hold become blanks; "documento" when nothing is left) with ".pdf", in lastPdfFolder().
QString suggestedPdfPath(const QString& title);

//! Answers askPdfFile() instead of the user: receives the proposed path, returns the chosen one
//! (empty: cancelled). Tests install one; without one the real dialog is shown.
using PdfFileResponder = std::function<QString(const QString& suggested)>;
//! Installs responder (an empty function removes it); returns the one it replaces.
PdfFileResponder setPdfFileResponder(PdfFileResponder responder);
//! Asks where to save a PDF of title, starting at suggestedPdfPath(title); remembers the folder chosen.
//! Returns the path with ".pdf" added when the user typed no extension; empty when cancelled.
QString askPdfFile(const QString& title, QWidget* parent = nullptr);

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
