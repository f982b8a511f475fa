#include <corvanta/textprint/device.h>

#include "paint_p.h"
#include "runs_p.h"

#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <corvanta/pdf/writer.h>

#include <QColor>
#include <QFile>
#include <QFont>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unordered_map>
#include <vector>

// The file is written by platform/pdf's writer: a text page is a few dozen short texts in one monospaced
// face, and a general drawing library's page pass (recording, analysing, then writing each page) cost
// more than placing the invoices. Each pitch is the face's own glyphs widened or narrowed to the pitch's
// cell (horizontal scaling), so every character sits at its cell; the fonts are embedded as subsets with
// their text mapping, so the text reads back as placed.

namespace corvanta::textprint {

namespace {

constexpr double deviceDpi = 600; // the font's size is kept to the dots of a 600 dpi page, as printed

QColor textColor(quint32 c) {
    if (c == clNone || (c & 0xFF000000u) != 0)
        return Qt::black;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The monospaced face of one style at one pitch.
struct Face {
    int font = -1;
    double stretch = 1; // the face's advance at the job's size to the pitch's cell
};

class Writer {
public:
    explicit Writer(const QString& path)
        : path_(path), out_(path), file_(out_.temporaryPath()), pdf_([this](const char* data, qint64 size) {
              errno = 0;
              if (file_.write(data, size) == size)
                  return true;
              noteError();
              return false;
          }) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                      .arg(path, file_.errorString()));
    }

    // A write that failed, named by the target and the system's reason.
    core::FileError failure() {
        return core::FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                   .arg(path_, core::errnoText(noteError())));
    }

    void begin(const QString& title) {
        pdf_.setTitle(title);
        pdf_.setCreator(QStringLiteral("Corvanta"));
    }

    bool ok() const { return pdf_.ok() && file_.error() == QFileDevice::NoError; }

    void page(const Document& doc, int index, const QSizeF& inches) {
        const double lineHeight = 72.0 / int(doc.setup.TamanhoQteLPP);
        const double pixels = std::max(1, int(deviceDpi / int(doc.setup.TamanhoQteLPP) * 0.75));
        const double size = pixels * 72 / deviceDpi;
        const QList<QList<detail::Run>> lines = detail::pageRuns(doc, index, inches.width());
        pdf_.beginPage(inches.width() * 72, inches.height() * 72);
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const double baseline = l * lineHeight + lineHeight * 0.78;
            const QList<detail::Run>& runs = lines.at(l);
            // Runs that follow one another without a gap, in one face and colour, go to the file as one
            // text: the glyphs of a face at its pitch end where the next cell starts.
            for (qsizetype i = 0; i < runs.size();) {
                const Face& f = face(runs[i].format, size);
                const quint32 color = runs[i].color;
                const double cell = 72 / runs[i].format.charsPerInch();
                const double x = runs[i].x * 72;
                double end = x;
                line_.codes.clear();
                underlines_.clear();
                qsizetype j = i;
                for (; j < runs.size(); ++j) {
                    const detail::Run& r = runs[j];
                    if (j > i &&
                        (r.color != color || &face(r.format, size) != &f || std::abs(r.x * 72 - end) > 1e-6))
                        break;
                    pdf_.prepare(f.font, r.text, piece_);
                    line_.codes.insert(line_.codes.end(), piece_.codes.begin(), piece_.codes.end());
                    const double width = double(piece_.codes.size()) * cell;
                    if (r.format.underline)
                        underlines_.push_back({end, width});
                    end += width;
                }
                i = j;
                if (line_.codes.empty() || f.font < 0)
                    continue;
                line_.font = f.font;
                pdf_.setFillColor(textColor(color));
                pdf_.showText(line_, size, x, baseline, f.stretch);
                const pdf::FontMetrics& m = pdf_.fontMetrics(f.font);
                const double thickness = m.underlineThickness > 0 ? m.underlineThickness * size : size / 14;
                const double position = m.underlineThickness > 0 ? m.underlinePosition * size : -size * 0.1;
                for (const auto& [ux, width] : underlines_)
                    pdf_.drawRect(ux, baseline - position - thickness / 2, width, thickness, true, false);
            }
        }
        pdf_.endPage();
    }

    void finish() {
        errno = 0;
        bool written = pdf_.finish();
        if (written) {
            errno = 0;
            written = file_.flush();
            if (!written)
                noteError();
        }
        file_.close();
        if (!written)
            throw failure();
        out_.commit();
    }

private:
    // The system's own reason of the first failed write, kept for the message (the file's text is Qt's).
    int noteError() {
        if (!error_)
            error_ = errno ? errno : EIO;
        return error_;
    }

    const Face& face(const TextFormat& format, double size) {
        const double cell = 72 / format.charsPerInch();
        const int key = int(format.bold) | int(format.italic) << 1 | int(std::lround(cell * 1000)) << 2;
        auto [it, added] = faces_.try_emplace(key);
        Face& f = it->second;
        if (added) {
            QFont font;
            font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                              QStringLiteral("Courier New"), QStringLiteral("monospace")});
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
            font.setBold(format.bold);
            font.setItalic(format.italic);
            f.font = pdf_.addFont(font);
            if (f.font >= 0) {
                const double advance = pdf_.prepare(f.font, u"M", piece_); // at size 1
                f.stretch = advance > 0 ? cell / (advance * size) : 1;
            }
        }
        return f;
    }

    QString path_;
    core::OutputFile out_;
    QFile file_;
    int error_ = 0;
    pdf::Writer pdf_;
    std::unordered_map<int, Face>
        faces_; // of the job's one size; nodes stay put: a face is compared by its address
    // One text's buffers, kept from text to text.
    pdf::TextRun line_;
    pdf::TextRun piece_;
    std::vector<std::pair<double, double>> underlines_; // x and width
};

} // namespace

PdfDevice::PdfDevice(QString path) : path_(std::move(path)) {}

void PdfDevice::output(const Document& doc) {
    try {
        Writer w(path_);
        const QSizeF form = detail::formSizeInches(doc);
        w.begin(doc.setup.jobTitle);
        for (int i = 0; i < doc.pages.size(); ++i) {
            w.page(doc, i, form);
            // A full disk is found out at the page it happens on.
            if (!w.ok())
                throw w.failure();
        }
        w.finish();
    } catch (const core::FileError& e) {
        throw TextPrintError(QString::fromUtf8(e.what()));
    }
}

} // namespace corvanta::textprint
