#include <corvanta/textprint/device.h>

#include "paint_p.h"
#include "runs_p.h"

#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <QFile>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

// The file is written by cairo's PDF surface: Qt's PDF engine shaped every run anew and compressed each
// page with a new deflate state, several times the cost of placing the invoices. The fonts are embedded
// as subsets and every glyph maps back to its character, so the text reads back as placed.

namespace corvanta::textprint {

namespace {

constexpr double deviceDpi = 600; // the font's size is kept to the dots of a 600 dpi page, as printed

// The monospaced face of one style, widened or narrowed so that every glyph is one cell of its pitch.
struct Face {
    cairo_scaled_font_t* font = nullptr;
    std::unordered_map<char32_t, unsigned long> glyphs; // by the character's UTF-8 bytes
    double underlinePos = 0;
    double lineWidth = 0;
};

class Writer {
public:
    explicit Writer(const QString& path) : path_(path), out_(path), file_(out_.temporaryPath()) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                      .arg(path, file_.errorString()));
    }
    ~Writer() {
        for (const auto& [key, f] : faces_)
            cairo_scaled_font_destroy(f.font);
        if (cr_)
            cairo_destroy(cr_);
        if (surface_) {
            abandoned_ = true; // a job given up part-way is not finished into a file that goes anyway
            cairo_surface_destroy(surface_);
        }
    }

    // A write that failed, named by the target and the system's reason.
    core::FileError failure() {
        return core::FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                   .arg(path_, core::errnoText(noteError())));
    }

    void begin(const QSizeF& inches, const QString& title) {
        surface_ =
            cairo_pdf_surface_create_for_stream(write, this, inches.width() * 72, inches.height() * 72);
        if (!title.isEmpty())
            cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Corvanta");
        cr_ = cairo_create(surface_);
    }

    bool ok() const {
        return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS &&
               cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
               file_.error() == QFileDevice::NoError;
    }

    void page(const Document& doc, int index, double paperWidth) {
        const double lineHeight = 72.0 / int(doc.setup.TamanhoQteLPP);
        const double pixels = std::max(1, int(deviceDpi / int(doc.setup.TamanhoQteLPP) * 0.75));
        const double size = pixels * 72 / deviceDpi;
        const QList<QList<detail::Run>> lines = detail::pageRuns(doc, index, paperWidth);
        quint32 color = 0xFFFFFFFFu;
        current_ = nullptr;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const double baseline = l * lineHeight + lineHeight * 0.78;
            const QList<detail::Run>& runs = lines.at(l);
            // Runs that follow one another without a gap, in one face and colour, go to cairo as one glyph
            // run: each glyph at its cell, each character its own cluster, so the text reads back as
            // placed. (A gap inside a glyph run reads back as other spacing, so a gap starts a new one.)
            for (qsizetype i = 0; i < runs.size();) {
                Face& f = face(runs[i].format, size);
                const quint32 runColor = runs[i].color;
                utf8_.clear();
                glyphs_.clear();
                clusters_.clear();
                underlines_.clear();
                qsizetype j = i;
                for (; j < runs.size(); ++j) {
                    const detail::Run& r = runs[j];
                    const double x = r.x * 72;
                    if (j > i && (r.color != runColor || &face(r.format, size) != &f))
                        break;
                    const double cell = 72 / r.format.charsPerInch();
                    const qsizetype first = qsizetype(glyphs_.size());
                    place(f, r.text, x, cell, baseline);
                    if (r.format.underline)
                        underlines_.push_back({x, (qsizetype(glyphs_.size()) - first) * cell});
                }
                i = j;
                if (glyphs_.empty())
                    continue;
                if (&f != current_)
                    cairo_set_scaled_font(cr_, f.font);
                current_ = &f;
                if (runColor != color) {
                    setColor(runColor);
                    color = runColor;
                }
                cairo_show_text_glyphs(cr_, utf8_.constData(), int(utf8_.size()), glyphs_.data(),
                                       int(glyphs_.size()), clusters_.data(), int(clusters_.size()),
                                       cairo_text_cluster_flags_t{});
                for (const auto& [x, width] : underlines_) {
                    cairo_rectangle(cr_, x, baseline + f.underlinePos - f.lineWidth / 2, width, f.lineWidth);
                    cairo_fill(cr_);
                }
            }
        }
        cairo_show_page(cr_);
    }

    // Appends the glyphs of text, one a cell from x, with its characters and one cluster each. A
    // character's glyph is looked up once per face: the faces are monospaced and nothing is shaped.
    void place(Face& f, const QString& text, double x, double cell, double baseline) {
        const QByteArray bytes = text.toUtf8();
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        for (int i = 0; p < end; ++i) {
            const auto lead = static_cast<unsigned char>(*p);
            const int length = std::min<int>(lead < 0x80   ? 1
                                             : lead < 0xE0 ? 2
                                             : lead < 0xF0 ? 3
                                                           : 4,
                                             int(end - p));
            char32_t key = 0;
            for (int k = 0; k < length; ++k)
                key = key << 8 | static_cast<unsigned char>(p[k]);
            auto it = f.glyphs.find(key);
            if (it == f.glyphs.end())
                it = f.glyphs.emplace(key, glyphOf(f, p, length)).first;
            glyphs_.push_back(cairo_glyph_t{it->second, x + i * cell, baseline});
            clusters_.push_back(cairo_text_cluster_t{length, 1});
            utf8_.append(p, length);
            p += length;
        }
    }

    static unsigned long glyphOf(const Face& f, const char* utf8, int length) {
        cairo_glyph_t* g = nullptr;
        int n = 0;
        unsigned long index = 0;
        if (cairo_scaled_font_text_to_glyphs(f.font, 0, 0, utf8, length, &g, &n, nullptr, nullptr, nullptr) ==
                CAIRO_STATUS_SUCCESS &&
            n > 0)
            index = g[0].index;
        cairo_glyph_free(g);
        return index;
    }

    void finish() {
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR)
            throw core::FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                      .arg(path_, QString::fromUtf8(cairo_status_to_string(status))));
        errno = 0;
        if (status != CAIRO_STATUS_SUCCESS || !file_.flush())
            throw failure();
        file_.close();
        out_.commit();
    }

private:
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* w = static_cast<Writer*>(closure);
        if (w->abandoned_)
            return CAIRO_STATUS_WRITE_ERROR;
        errno = 0;
        if (w->file_.write(reinterpret_cast<const char*>(data), qint64(length)) == qint64(length))
            return CAIRO_STATUS_SUCCESS;
        w->noteError();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    // The system's own reason of the first failed write, kept for the message (the file's text is Qt's).
    int noteError() {
        if (!error_)
            error_ = errno ? errno : EIO;
        return error_;
    }

    void setColor(quint32 c) {
        if (c == clNone || (c & 0xFF000000u) != 0)
            cairo_set_source_rgb(cr_, 0, 0, 0);
        else
            cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                 ((c >> 16) & 0xFF) / 255.0);
    }

    Face& face(const TextFormat& format, double size) {
        const double cell = 72 / format.charsPerInch();
        const int key = int(format.bold) | int(format.italic) << 1 | qRound(cell * 1000) << 2;
        Face& f = faces_[key];
        if (!f.font) {
            cairo_select_font_face(cr_, "DejaVu Sans Mono",
                                   format.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   format.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr_, size);
            cairo_text_extents_t m;
            cairo_scaled_font_text_extents(cairo_get_scaled_font(cr_), "M", &m);
            cairo_matrix_t matrix;
            cairo_matrix_init_scale(&matrix, m.x_advance > 0 ? size * cell / m.x_advance : size, size);
            cairo_set_font_matrix(cr_, &matrix);
            f.font = cairo_scaled_font_reference(cairo_get_scaled_font(cr_));
            current_ = nullptr; // the context's font is now this one, whichever the page had set
            f.underlinePos = size * 0.1;
            f.lineWidth = size / 14;
            if (FT_Face ft = cairo_ft_scaled_font_lock_face(f.font)) {
                if (ft->underline_thickness > 0) {
                    f.underlinePos = -ft->underline_position * size / ft->units_per_EM;
                    f.lineWidth = ft->underline_thickness * size / ft->units_per_EM;
                }
                cairo_ft_scaled_font_unlock_face(f.font);
            }
        }
        return f;
    }

    QString path_;
    core::OutputFile out_;
    QFile file_;
    int error_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool abandoned_ = false;
    std::unordered_map<int, Face> faces_; // nodes stay put: a face is compared by its address
    const Face* current_ = nullptr;       // the face the context shows with, when known
    // One glyph run's buffers, kept from run to run.
    QByteArray utf8_;
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<cairo_text_cluster_t> clusters_;
    std::vector<std::pair<double, double>> underlines_; // x and width
};

} // namespace

PdfDevice::PdfDevice(QString path) : path_(std::move(path)) {}

void PdfDevice::output(const Document& doc) {
    try {
        Writer w(path_);
        const QSizeF form = detail::formSizeInches(doc);
        w.begin(form, doc.setup.jobTitle);
        if (!w.ok())
            throw w.failure();
        for (int i = 0; i < doc.pages.size(); ++i) {
            w.page(doc, i, form.width());
            if (!w.ok())
                throw w.failure();
        }
        w.finish();
    } catch (const core::FileError& e) {
        throw TextPrintError(QString::fromUtf8(e.what()));
    }
}

} // namespace corvanta::textprint
