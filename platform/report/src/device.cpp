/*
 * Draws laid-out pages on a paged device as they arrive and keeps none of them. The printer's
 * beginDocument prepares the device and calls beginPainting, which opens the painter that addPage
 * draws with; endDocument or the destructor closes it. Pages outside the chosen range are still
 * laid out, but dropped here.
 */
#include <corvanta/report/device.h>

#include <corvanta/report/error.h>

#include <QPainter>
#include <QPrinter>

namespace corvanta::report {

namespace {

QPageLayout pageLayoutOf(const PageSetup& setup) {
    // The paper is described upright; QPageLayout turns it for landscape. Margins are ours to draw.
    return QPageLayout(QPageSize(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter),
                       setup.orientation == PageSetup::Orientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

PaintDevicePageSink::PaintDevicePageSink() = default;

PaintDevicePageSink::~PaintDevicePageSink() {
    endPainting();
}

void PaintDevicePageSink::endPainting() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PaintDevicePageSink::beginPainting(QPagedPaintDevice& device, double dotsPerInch, const QString& what) {
    device_ = &device;
    // An inch is 25.4 mm, so at 600 dots per inch a millimetre is about 23.6 pixels.
    pixelsPerMm_ = dotsPerInch / 25.4;
    drawn_ = 0;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device)) {
        const QString texto = QStringLiteral("Não foi possível iniciar a impressão em %1").arg(what);
        // A printer with no output file failed as a printer; in other cases it is the file that
        // could not be started.
        if (dynamic_cast<QPrinter*>(&device) && static_cast<QPrinter&>(device).outputFileName().isEmpty())
            throw PrinterError(texto);
        throw OutputFileError(texto);
    }
}

void PaintDevicePageSink::addPage(Page&& page) {
    // A bound of 0 leaves that side open: from 3 with to 0 draws page 3 and the ones after it.
    if ((from_ > 0 && page.number < from_) || (to_ > 0 && page.number > to_))
        return;
    // The painter already starts on a first sheet. Counting drawn pages, not page numbers, keeps a
    // range that begins at page 5 from opening with a blank one.
    if (drawn_ > 0)
        device_->newPage();
    paintPage(*painter_, page, pixelsPerMm_);
    ++drawn_;
}

void PaintDevicePageSink::endDocument() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PrinterDevice::beginDocument(const PageSetup& setup) {
    // Without a printer the print dialog has nothing to choose; the job would fail with no name.
    if (printer_.printerName().isEmpty() && printer_.outputFileName().isEmpty())
        throw PrinterError(QStringLiteral("Nenhuma impressora está instalada neste computador. Instale uma "
                                          "impressora ou grave o relatório em PDF."));
    // Primitives are placed from the corner of the paper, so the painter's origin must be there
    // too. The layout is set before painting begins, because Qt does not change it during a job.
    printer_.setFullPage(true);
    printer_.setPageLayout(pageLayoutOf(setup));
    if (printer_.printRange() == QPrinter::PageRange)
        setPageRange(printer_.fromPage(), printer_.toPage());
    const QString what = printer_.outputFileName().isEmpty()
                             ? QStringLiteral("impressora '%1'").arg(printer_.printerName())
                             : printer_.outputFileName();
    beginPainting(printer_, printer_.resolution(), what);
}

} // namespace corvanta::report
