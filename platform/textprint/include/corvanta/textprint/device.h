#pragma once

#include <corvanta/textprint/document.h>

#include <QByteArray>
#include <QString>

namespace corvanta::textprint {

//! Where a finished job goes. output() delivers every page or throws TextPrintError.
class Device {
public:
    virtual ~Device();
    //! Delivers the job; throws TextPrintError with a Portuguese message when it cannot.
    virtual void output(const Document& doc) = 0;
};

//! Plain text: each page as its lines (see pageLines), every line ended by a line feed, pages separated
//! by a form feed, UTF-8. Tests and scripts read it.
class TextDevice : public Device {
public:
    //! Writes to the file at path (replaced when it exists).
    explicit TextDevice(QString path);
    void output(const Document& doc) override;
    //! The text the device writes for doc.
    static QString render(const Document& doc);

private:
    QString path_;
};

//! A PDF file: one page per page of the job, the page as large as its lines and columns, each text in a
//! monospaced font at its cell's true position for its pitch and the lines per inch.
class PdfDevice : public Device {
public:
    //! Writes to the file at path (replaced when it exists).
    explicit PdfDevice(QString path);
    void output(const Document& doc) override;

private:
    QString path_;
};

//! A printer of the system's print manager, through Qt print support, drawn as PdfDevice draws.
//! The paper is the form's size when the printer takes it; otherwise the page is scaled to fit.
class PrinterDevice : public Device {
public:
    //! printerName empty: the default printer.
    explicit PrinterDevice(QString printerName = {});
    void output(const Document& doc) override;

private:
    QString printerName_;
};

} // namespace corvanta::textprint
