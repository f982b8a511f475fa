#pragma once

#include <corvanta/report/page.h>

#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace corvanta::report {

//! Draws pages on a paged paint device as they come. Base of the "PDFFile" and "Printer" devices.
class PaintDevicePageSink : public PageSink {
public:
    //! A sink that has not started painting yet.
    PaintDevicePageSink();
    ~PaintDevicePageSink() override;
    void addPage(Page&& page) override;
    void endDocument() override;
    //! Pages painted so far (those outside the page range are not).
    int pagesDrawn() const { return drawn_; }

protected:
    //! Starts painting on device, which must already have the page layout of the document.
    void beginPainting(QPagedPaintDevice& device, double dotsPerInch, const QString& what);
    //! Ends painting when it is under way; a device that owns its paint device calls it before letting
    //! that device go.
    void endPainting();
    //! Pages outside [from, to] (1-based, 0: no bound) are skipped.
    void setPageRange(int from, int to) {
        from_ = from;
        to_ = to;
    }

private:
    std::unique_ptr<QPainter> painter_;
    QPagedPaintDevice* device_ = nullptr;
    double pixelsPerMm_ = 0;
    int drawn_ = 0;
    int from_ = 0;
    int to_ = 0;
};

//! The "PDFFile" device: writes a PDF file with its fonts embedded as subsets and its text searchable,
//! page by page as the pages come; the file takes its name's place only once complete.
class PdfDevice : public PageSink {
public:
    //! Throws ReportError on an empty file name, OutputFileError for a file that cannot be written (at
    //! beginDocument).
    explicit PdfDevice(const QString& fileName, const QString& title = {});
    ~PdfDevice() override;
    void beginDocument(const PageSetup& setup) override;
    //! Throws OutputFileError when the file cannot take the page.
    void addPage(Page&& page) override;
    //! Writes the file; throws OutputFileError with the system's reason when it cannot (no file is left).
    void endDocument() override;

private:
    struct Writer;
    QString fileName_;
    QString title_;
    std::unique_ptr<Writer> w_;
};

//! The "Printer" device over a prepared QPrinter (printer name, copies, page range or output file as
//! the print dialog left them). The printer is not owned.
class PrinterDevice : public PaintDevicePageSink {
public:
    //! A device over printer, which must outlive it.
    explicit PrinterDevice(QPrinter& printer) : printer_(printer) {}
    //! Throws PrinterError when there is no printer or it cannot start (OutputFileError when the
    //! destination is a file).
    void beginDocument(const PageSetup& setup) override;

private:
    QPrinter& printer_;
};

} // namespace corvanta::report
