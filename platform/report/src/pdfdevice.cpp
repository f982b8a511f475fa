#include <corvanta/report/device.h>

#include <corvanta/report/error.h>

#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <QFile>
#include <QHash>
#include <QPageSize>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include FT_TRUETYPE_TABLES_H

#include <cerrno>
#include <vector>

// The PDF file is written by cairo's PDF surface rather than through QPainter and QPdfWriter: a page
// of a long report is mostly short texts, and Qt's PDF engine shaped each of them and compressed each
// page with a freshly allocated deflate state, which made the file cost four times the layout.
// cairo subsets and embeds the fonts (fontconfig finds the same faces as Qt), maps every glyph back to
// its text for search and copy, and streams pages to the file as they come.

namespace corvanta::report {

namespace {

constexpr double ptPerMm = 72.0 / 25.4;

// A font as drawn: the face at its size, and where its underline and strike-out lines go.
struct FontInfo {
    cairo_scaled_font_t* font = nullptr;
    double ascent = 0;
    double underlinePos = 0; // below the baseline, mm
    double strikePos = 0;    // above the baseline, mm
    double lineWidth = 0;
};

} // namespace

struct PdfDevice::Writer {
    explicit Writer(const QString& fileName) : out(fileName), file(out.temporaryPath()) {}
    ~Writer() {
        for (const FontInfo& f : std::as_const(fonts))
            cairo_scaled_font_destroy(f.font);
        for (cairo_surface_t* s : std::as_const(images))
            cairo_surface_destroy(s);
        if (cr)
            cairo_destroy(cr);
        if (surface) {
            // A run given up part-way: the document is not finished into a file that goes anyway.
            abandoned = true;
            cairo_surface_destroy(surface);
        }
    }

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* w = static_cast<Writer*>(closure);
        if (w->abandoned)
            return CAIRO_STATUS_WRITE_ERROR;
        errno = 0;
        if (w->file.write(reinterpret_cast<const char*>(data), qint64(length)) == qint64(length))
            return CAIRO_STATUS_SUCCESS;
        w->noteError();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    // The system's own reason of a failed write, kept for the message (the file's text is Qt's English).
    void noteError() {
        if (!error)
            error = errno ? errno : EIO;
    }
    QString reason() const { return core::errnoText(error ? error : EIO); }

    const FontInfo& font(const Font& f);
    cairo_surface_t* image(const QImage& img);
    void setColor(const QColor& c);
    void drawText(const Primitive& p, const QSizeF& page);
    void paint(const Page& page);

    core::OutputFile out;
    QFile file;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int error = 0;
    bool abandoned = false;
    int pages = 0;
    QHash<QString, FontInfo> fonts;
    QHash<qint64, cairo_surface_t*> images;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    QRgb color = 0;
    bool colorSet = false;
    const Font* current = nullptr;
};

const FontInfo& PdfDevice::Writer::font(const Font& f) {
    const QString key =
        QStringLiteral("%1|%2|%3%4").arg(f.name).arg(f.size).arg(int(f.bold)).arg(int(f.italic));
    auto it = fonts.find(key);
    if (it != fonts.end())
        return *it;
    const QByteArray family = f.name.toUtf8();
    cairo_select_font_face(cr, family.constData(),
                           f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    const double sizeMm = (f.size > 0 ? f.size : 1) * 25.4 / 72;
    cairo_set_font_size(cr, sizeMm);
    FontInfo info;
    info.font = cairo_scaled_font_reference(cairo_get_scaled_font(cr));
    cairo_font_extents_t e;
    cairo_scaled_font_extents(info.font, &e);
    info.ascent = e.ascent;
    info.underlinePos = sizeMm * 0.1;
    info.strikePos = e.ascent * 0.3;
    info.lineWidth = sizeMm / 14;
    if (FT_Face face = cairo_ft_scaled_font_lock_face(info.font)) {
        const double perUnit = sizeMm / face->units_per_EM;
        if (face->underline_thickness > 0) {
            info.underlinePos = -face->underline_position * perUnit;
            info.lineWidth = face->underline_thickness * perUnit;
        }
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->yStrikeoutSize > 0)
            info.strikePos = os2->yStrikeoutPosition * perUnit;
        cairo_ft_scaled_font_unlock_face(info.font);
    }
    return *fonts.insert(key, info);
}

cairo_surface_t* PdfDevice::Writer::image(const QImage& img) {
    // The same picture on every page (a logo) is one image object of the file.
    auto it = images.find(img.cacheKey());
    if (it != images.end())
        return *it;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb.width(), argb.height());
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; data && y < argb.height(); ++y)
        memcpy(data + qsizetype(y) * stride, argb.constScanLine(y), size_t(argb.width()) * 4);
    cairo_surface_mark_dirty(s);
    images.insert(img.cacheKey(), s);
    return s;
}

void PdfDevice::Writer::setColor(const QColor& c) {
    const QRgb rgb = c.rgba();
    if (colorSet && rgb == color)
        return;
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
    color = rgb;
    colorSet = true;
}

void PdfDevice::Writer::drawText(const Primitive& p, const QSizeF& page) {
    const FontInfo& f = font(p.font);
    if (current != &p.font && !(current && *current == p.font))
        cairo_set_scaled_font(cr, f.font);
    current = &p.font;
    setColor(p.font.color);
    const QByteArray utf8 = p.text.toUtf8();
    const QRectF& r = p.rect;
    const double baseline = r.top() + f.ascent;
    int nGlyphs = int(glyphs.size());
    int nClusters = int(clusters.size());
    cairo_glyph_t* g = glyphs.data();
    cairo_text_cluster_t* c = clusters.data();
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(f.font, r.left(), baseline, utf8.constData(), int(utf8.size()), &g,
                                         &nGlyphs, &c, &nClusters, &flags) != CAIRO_STATUS_SUCCESS)
        return;
    double width = 0;
    if (p.alignment != Alignment::Left || p.font.underline || p.font.strikeOut) {
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(f.font, g, nGlyphs, &e);
        width = e.x_advance;
    }
    const double shift = p.alignment == Alignment::Right    ? r.width() - width
                         : p.alignment == Alignment::Center ? (r.width() - width) / 2
                                                            : 0;
    if (shift != 0)
        for (int i = 0; i < nGlyphs; ++i)
            g[i].x += shift;
    if (p.clip) {
        // At the sides only: a box lower than the font's line keeps its descenders.
        cairo_save(cr);
        cairo_rectangle(cr, r.left(), 0, r.width(), page.height());
        cairo_clip(cr);
    }
    cairo_show_text_glyphs(cr, utf8.constData(), int(utf8.size()), g, nGlyphs, c, nClusters, flags);
    const double x = r.left() + shift;
    auto rule = [&](double y) {
        cairo_rectangle(cr, x, y - f.lineWidth / 2, width, f.lineWidth);
        cairo_fill(cr);
    };
    if (p.font.underline)
        rule(baseline + f.underlinePos);
    if (p.font.strikeOut)
        rule(baseline - f.strikePos);
    if (p.clip) {
        cairo_restore(cr);
        colorSet = false;
        current = nullptr;
    }
    // Buffers cairo had to grow are kept for the next texts.
    if (g != glyphs.data()) {
        glyphs.assign(g, g + nGlyphs);
        glyphs.resize(std::max<size_t>(glyphs.size() * 2, 64));
        cairo_glyph_free(g);
    }
    if (c != clusters.data()) {
        clusters.assign(c, c + nClusters);
        clusters.resize(std::max<size_t>(clusters.size() * 2, 64));
        cairo_text_cluster_free(c);
    }
}

void PdfDevice::Writer::paint(const Page& page) {
    const QSizeF size = page.size;
    cairo_save(cr);
    cairo_scale(cr, ptPerMm, ptPerMm);
    colorSet = false;
    current = nullptr;
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Text:
            if (!p.text.isEmpty())
                drawText(p, size);
            break;
        case Primitive::Kind::Line:
            if (p.penColor.isValid() && p.penWidth > 0) {
                setColor(p.penColor);
                cairo_set_line_width(cr, p.penWidth);
                cairo_move_to(cr, p.rect.left(), p.rect.top());
                cairo_line_to(cr, p.rect.right(), p.rect.bottom());
                cairo_stroke(cr);
            }
            break;
        case Primitive::Kind::Rectangle:
            cairo_rectangle(cr, p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height());
            if (p.fillColor.isValid()) {
                setColor(p.fillColor);
                cairo_fill_preserve(cr);
            }
            if (p.penColor.isValid() && p.penWidth > 0) {
                setColor(p.penColor);
                cairo_set_line_width(cr, p.penWidth);
                cairo_stroke(cr);
            } else {
                cairo_new_path(cr);
            }
            break;
        case Primitive::Kind::Image:
            if (!p.image.isNull() && p.rect.width() > 0 && p.rect.height() > 0) {
                cairo_surface_t* img = image(p.image);
                cairo_save(cr);
                cairo_translate(cr, p.rect.x(), p.rect.y());
                cairo_scale(cr, p.rect.width() / p.image.width(), p.rect.height() / p.image.height());
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                colorSet = false;
                current = nullptr;
            }
            break;
        }
    }
    cairo_restore(cr);
    cairo_show_page(cr);
    ++pages;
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
    const QSize points = setup.orientation == PageSetup::Orientation::Landscape ? paper.transposed() : paper;
    w_->surface =
        cairo_pdf_surface_create_for_stream(Writer::write, w_.get(), points.width(), points.height());
    if (!title_.isEmpty())
        cairo_pdf_surface_set_metadata(w_->surface, CAIRO_PDF_METADATA_TITLE, title_.toUtf8().constData());
    cairo_pdf_surface_set_metadata(w_->surface, CAIRO_PDF_METADATA_CREATOR, "Corvanta");
    w_->cr = cairo_create(w_->surface);
    if (cairo_status(w_->cr) != CAIRO_STATUS_SUCCESS)
        throw OutputFileError(QStringLiteral("Não foi possível iniciar a impressão em %1").arg(fileName_));
    w_->glyphs.resize(256);
    w_->clusters.resize(256);
}

void PdfDevice::addPage(Page&& page) {
    if (!w_ || !w_->cr)
        return;
    w_->paint(page);
    // A full disk is found out at the page it happens on, not after the whole report.
    if (cairo_surface_status(w_->surface) != CAIRO_STATUS_SUCCESS || w_->file.error() != QFileDevice::NoError)
        throw OutputFileError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, w_->reason()));
}

void PdfDevice::endDocument() {
    if (!w_ || !w_->surface)
        return;
    cairo_destroy(w_->cr);
    w_->cr = nullptr;
    cairo_surface_finish(w_->surface);
    const cairo_status_t status = cairo_surface_status(w_->surface);
    const bool drawn = status == CAIRO_STATUS_SUCCESS || status == CAIRO_STATUS_WRITE_ERROR;
    errno = 0;
    const bool gravado = status == CAIRO_STATUS_SUCCESS && w_->file.flush();
    if (!gravado && drawn)
        w_->noteError();
    const QString motivo = drawn ? w_->reason() : QString::fromUtf8(cairo_status_to_string(status));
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

} // namespace corvanta::report
