#include <corvanta/report/device.h>

#include <corvanta/report/error.h>

#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <corvanta/pdf/writer.h>

#include "text_p.h"

#include <QFile>
#include <QHash>
#include <QPageSize>

#include <cerrno>

// The file is written by platform/pdf's writer: each text becomes the glyphs of its face once, through
// a table of the characters met so far, and goes into the page as hexadecimal codes; pages are
// compressed at a fast level and streamed to the file as they come. Fonts are the faces Qt measures the
// layout with, embedded at the end as subsets of the glyphs used.

namespace corvanta::report {

namespace {
constexpr double ptPerMm = 72.0 / 25.4;
} // namespace

struct PdfDevice::Writer {
    explicit Writer(const QString& fileName)
        : out(fileName), file(out.temporaryPath()), pdf([this](const char* data, qint64 size) {
              errno = 0;
              if (file.write(data, size) == size)
                  return true;
              noteError();
              return false;
          }) {}

    // The system's own reason of a failed write, kept for the message (the file's text is Qt's English).
    void noteError() {
        if (!error)
            error = errno ? errno : EIO;
    }
    QString reason() const { return core::errnoText(error ? error : EIO); }

    int font(const Font& f);
    void drawText(const Primitive& p, double pageHeight);
    void paint(const Page& page);

    core::OutputFile out;
    QFile file;
    pdf::Writer pdf;
    QSizeF paper; // points
    int error = 0;
    QHash<FontKey, int> fonts; // by face: the size is the text's
    QString lastName;
    bool lastBold = false;
    bool lastItalic = false;
    int lastFont = -1;
    pdf::TextRun run;
};

int PdfDevice::Writer::font(const Font& f) {
    // Texts come in runs of one font.
    if (lastFont >= 0 && f.name == lastName && f.bold == lastBold && f.italic == lastItalic)
        return lastFont;
    const FontKey key(f, false);
    auto it = fonts.constFind(key);
    if (it == fonts.constEnd()) {
        int id = pdf.addFont(toQFont(f));
        // A face with nothing to embed (a Type 1 font) gives way to the default sans face.
        if (id < 0)
            id = pdf.addFont(toQFont(Font()));
        it = fonts.insert(key, id);
    }
    lastName = f.name;
    lastBold = f.bold;
    lastItalic = f.italic;
    lastFont = *it;
    return lastFont;
}

void PdfDevice::Writer::drawText(const Primitive& p, double pageHeight) {
    const int id = font(p.font);
    if (id < 0)
        return;
    const pdf::FontMetrics& m = pdf.fontMetrics(id);
    const double size = p.font.size > 0 ? p.font.size : 1;
    const double width = pdf.prepare(id, p.text, run) * size;
    const double left = p.rect.left() * ptPerMm;
    const double box = p.rect.width() * ptPerMm;
    const double baseline = p.rect.top() * ptPerMm + m.ascent * size;
    const double x = p.alignment == Alignment::Right    ? left + box - width
                     : p.alignment == Alignment::Center ? left + (box - width) / 2
                                                        : left;
    // At the sides only: a box lower than the font's line keeps its descenders.
    if (p.clip)
        pdf.clip(left, 0, box, pageHeight);
    pdf.setFillColor(p.font.color);
    pdf.showText(run, size, x, baseline);
    const double thickness = (p.font.underline ? m.underlineThickness : m.strikeoutThickness) * size;
    if (p.font.underline)
        pdf.drawRect(x, baseline - m.underlinePosition * size - thickness / 2, width, thickness, true, false);
    if (p.font.strikeOut)
        pdf.drawRect(x, baseline - m.strikeoutPosition * size - m.strikeoutThickness * size / 2, width,
                     m.strikeoutThickness * size, true, false);
    if (p.clip)
        pdf.restore();
}

void PdfDevice::Writer::paint(const Page& page) {
    pdf.beginPage(paper.width(), paper.height());
    for (const Primitive& p : page.items) {
        const QRectF r(p.rect.x() * ptPerMm, p.rect.y() * ptPerMm, p.rect.width() * ptPerMm,
                       p.rect.height() * ptPerMm);
        switch (p.kind) {
        case Primitive::Kind::Text:
            if (!p.text.isEmpty())
                drawText(p, paper.height());
            break;
        case Primitive::Kind::Line:
            if (p.penColor.isValid() && p.penWidth > 0) {
                pdf.setStrokeColor(p.penColor);
                pdf.setLineWidth(p.penWidth * ptPerMm);
                pdf.drawLine(r.left(), r.top(), r.right(), r.bottom());
            }
            break;
        case Primitive::Kind::Rectangle: {
            const bool fill = p.fillColor.isValid();
            const bool stroke = p.penColor.isValid() && p.penWidth > 0;
            if (fill)
                pdf.setFillColor(p.fillColor);
            if (stroke) {
                pdf.setStrokeColor(p.penColor);
                pdf.setLineWidth(p.penWidth * ptPerMm);
            }
            pdf.drawRect(r.x(), r.y(), r.width(), r.height(), fill, stroke);
            break;
        }
        case Primitive::Kind::Image:
            if (!p.image.isNull() && r.width() > 0 && r.height() > 0)
                pdf.drawImage(p.image, r.x(), r.y(), r.width(), r.height());
            break;
        }
    }
    pdf.endPage();
}

PdfDevice::PdfDevice(const QString& fileName, const QString& title) : fileName_(fileName), title_(title) {
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Não foi informado o arquivo PDF"));
}

PdfDevice::~PdfDevice() = default;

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
    // The paper in whole points, a standard size when it is one within a printer's tolerance (a definition's
    // 297.13 x 210.08 mm is A4), as print dialogs and other PDF writers name it.
    const QSize paper =
        QPageSize(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter).sizePoints();
    w_->paper = setup.orientation == PageSetup::Orientation::Landscape ? paper.transposed() : paper;
    w_->pdf.setTitle(title_);
    w_->pdf.setCreator(QStringLiteral("Corvanta"));
}

void PdfDevice::addPage(Page&& page) {
    if (!w_)
        return;
    w_->paint(page);
    // A full disk is found out at the page it happens on, not after the whole report.
    if (!w_->pdf.ok() || w_->file.error() != QFileDevice::NoError)
        throw OutputFileError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, w_->reason()));
}

void PdfDevice::endDocument() {
    if (!w_)
        return;
    errno = 0;
    bool gravado = w_->pdf.finish();
    if (gravado) {
        errno = 0;
        gravado = w_->file.flush();
        if (!gravado)
            w_->noteError();
    }
    w_->file.close();
    if (!gravado)
        throw OutputFileError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, w_->reason()));
    try {
        w_->out.commit();
    } catch (const core::FileError& e) {
        throw OutputFileError(QString::fromUtf8(e.what()));
    }
}

} // namespace corvanta::report
