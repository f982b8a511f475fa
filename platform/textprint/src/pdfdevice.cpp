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
        const Face* current = nullptr;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const double baseline = l * lineHeight + lineHeight * 0.78;
            for (const detail::Run& r : lines.at(l)) {
                const Face& f = face(r.format, size);
                if (&f != current)
                    cairo_set_scaled_font(cr_, f.font);
                current = &f;
                if (r.color != color) {
                    setColor(r.color);
                    color = r.color;
                }
                const QByteArray utf8 = r.text.toUtf8();
                const double x = r.x * 72;
                int n = int(glyphs_.size());
                int nc = int(clusters_.size());
                cairo_glyph_t* g = glyphs_.data();
                cairo_text_cluster_t* c = clusters_.data();
                cairo_text_cluster_flags_t flags{};
                if (cairo_scaled_font_text_to_glyphs(f.font, x, baseline, utf8.constData(), int(utf8.size()),
                                                     &g, &n, &c, &nc, &flags) != CAIRO_STATUS_SUCCESS)
                    continue;
                // One glyph a cell: the cells of the pitch place them, whatever the face's advances.
                const double cell = 72 / r.format.charsPerInch();
                for (int i = 0; i < n; ++i)
                    g[i].x = x + i * cell;
                cairo_show_text_glyphs(cr_, utf8.constData(), int(utf8.size()), g, n, c, nc, flags);
                if (r.format.underline) {
                    cairo_rectangle(cr_, x, baseline + f.underlinePos - f.lineWidth / 2, n * cell,
                                    f.lineWidth);
                    cairo_fill(cr_);
                }
                // Buffers cairo had to grow are kept for the next runs.
                if (g != glyphs_.data()) {
                    glyphs_.resize(size_t(n) * 2);
                    cairo_glyph_free(g);
                }
                if (c != clusters_.data()) {
                    clusters_.resize(size_t(nc) * 2);
                    cairo_text_cluster_free(c);
                }
            }
        }
        cairo_show_page(cr_);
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

    const Face& face(const TextFormat& format, double size) {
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
    std::vector<cairo_glyph_t> glyphs_ = std::vector<cairo_glyph_t>(256);
    std::vector<cairo_text_cluster_t> clusters_ = std::vector<cairo_text_cluster_t>(256);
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
