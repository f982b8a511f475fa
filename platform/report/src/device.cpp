#include <corvanta/report/device.h>

#include <corvanta/report/error.h>

#include <corvanta/core/outputfile.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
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
    pixelsPerMm_ = dotsPerInch / 25.4;
    drawn_ = 0;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device)) {
        const QString texto = QStringLiteral("Não foi possível iniciar a impressão em %1").arg(what);
        if (dynamic_cast<QPrinter*>(&device) && static_cast<QPrinter&>(device).outputFileName().isEmpty())
            throw PrinterError(texto);
        throw OutputFileError(texto);
    }
}

void PaintDevicePageSink::addPage(Page&& page) {
    if ((from_ > 0 && page.number < from_) || (to_ > 0 && page.number > to_))
        return;
    if (drawn_ > 0)
        device_->newPage();
    paintPage(*painter_, page, pixelsPerMm_);
    ++drawn_;
}

void PaintDevicePageSink::endDocument() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

// QPdfWriter reports no failure of its file: the document goes to the output's temporary file, whose
// errors are checked at the end, and takes the target's place only then.
struct PdfDevice::Writer {
    explicit Writer(const QString& fileName) : out(fileName), file(out.temporaryPath()), writer(&file) {}
    core::OutputFile out;
    QFile file;
    QPdfWriter writer;
};

PdfDevice::PdfDevice(const QString& fileName, const QString& title) : fileName_(fileName), title_(title) {
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Não foi informado o arquivo PDF"));
}

PdfDevice::~PdfDevice() {
    // A run that failed part-way is still painting on the writer, which goes with this object.
    endPainting();
}

void PdfDevice::beginDocument(const PageSetup& setup) {
    // A path that cannot be written is found out before drawing a page.
    try {
        w_ = std::make_unique<Writer>(fileName_);
    } catch (const core::FileError& e) {
        throw OutputFileError(QString::fromUtf8(e.what()));
    }
    if (!w_->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(fileName_, w_->file.errorString()));
    w_->writer.setResolution(1200);
    w_->writer.setTitle(title_);
    w_->writer.setCreator(QStringLiteral("Corvanta"));
    w_->writer.setPageLayout(pageLayoutOf(setup));
    beginPainting(w_->writer, 1200, fileName_);
}

void PdfDevice::endDocument() {
    PaintDevicePageSink::endDocument();
    if (!w_)
        return;
    const bool gravado = w_->file.flush() && w_->file.error() == QFileDevice::NoError;
    const QString motivo = w_->file.errorString();
    w_->file.close();
    if (!gravado)
        throw OutputFileError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, motivo));
    try {
        w_->out.commit();
    } catch (const core::FileError& e) {
        throw OutputFileError(QString::fromUtf8(e.what()));
    }
}

void PrinterDevice::beginDocument(const PageSetup& setup) {
    // Without a printer the print dialog has nothing to choose; the job would fail with no name.
    if (printer_.printerName().isEmpty() && printer_.outputFileName().isEmpty())
        throw PrinterError(QStringLiteral("Nenhuma impressora está instalada neste computador. Instale uma "
                                          "impressora ou grave o relatório em PDF."));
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
