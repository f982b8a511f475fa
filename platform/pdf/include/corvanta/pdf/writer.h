#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QImage;

namespace corvanta::pdf {

//! Where the file's bytes go, in order; false when they could not be written, which ends the document.
using Output = std::function<bool(const char* data, qint64 size)>;

//! Where a font puts its lines, as fractions of its size: above the baseline positive.
struct FontMetrics {
    double ascent = 0.8;
    double descent = -0.2;
    double underlinePosition = -0.1;
    double underlineThickness = 0.07;
    double strikeoutPosition = 0.25;
    double strikeoutThickness = 0.07;
};

//! A text as the glyphs of one font, ready to be shown (and shown again) at any size and place.
struct TextRun {
    int font = -1;
    std::vector<std::uint16_t> codes;
    //! The advance of the whole text at size 1 (as the file's glyph widths place it).
    double advance = 0;
};

//! Writes a PDF file page by page as the pages come: each page's content goes out compressed when the
//! page ends, and fonts (embedded as subsets of the glyphs used, with their text mapping so that the
//! text can be searched and copied), the page tree and the cross-reference table when the document is
//! finished. Pictures are written once, however often they are drawn.
//!
//! Coordinates are points from the page's top-left corner, y downwards. Not thread-safe.
class Writer {
public:
    explicit Writer(Output out);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void setTitle(const QString& title) { title_ = title; }
    void setCreator(const QString& creator) { creator_ = creator; }

    //! The face Qt chooses for font (family, weight and style; the size is not used), or -1 when it has
    //! no outlines that can be embedded. The same face is returned for the same request.
    int addFont(const QFont& font);
    const FontMetrics& fontMetrics(int font) const;
    //! Converts text to the glyphs of font into run (a character the face lacks keeps its text but
    //! shows the face's empty glyph); returns the advance at size 1.
    double prepare(int font, QStringView text, TextRun& run);

    //! Starts a page of the size given (a page still open is ended first).
    void beginPage(double width, double height);
    void setFillColor(const QColor& color);
    void setStrokeColor(const QColor& color);
    void setLineWidth(double width);
    //! Shows run at size with its baseline's start at (x, baseline), in the fill colour; stretch widens
    //! (above 1) or narrows the glyphs and their advances, as a monospaced face set to another pitch.
    void showText(const TextRun& run, double size, double x, double baseline, double stretch = 1);
    void drawLine(double x1, double y1, double x2, double y2);
    void drawRect(double x, double y, double width, double height, bool fill, bool stroke);
    //! Draws image stretched over the rectangle.
    void drawImage(const QImage& image, double x, double y, double width, double height);
    //! Limits what is drawn to the rectangle until restore(); colours and line width are restored too.
    void clip(double x, double y, double width, double height);
    void restore();
    void endPage();

    //! Writes what follows the pages (once); false when the output failed (now or before).
    bool finish();
    //! False once the output failed.
    bool ok() const { return ok_; }
    int pageCount() const { return int(pages_.size()); }

    struct Font;

private:
    int reserve();
    void start();
    void beginObject(int id);
    void put(const char* data, qint64 size);
    void put(const std::string& s) { put(s.data(), qint64(s.size())); }
    void writeStream(int id, const std::string& dict, const char* data, size_t size, bool compress);
    void endText();
    void fixedState();
    int imageObject(const QImage& image);
    int alphaState(bool stroke, int alpha);
    void setColor(bool stroke, QRgb c, QRgb& current, bool& set);
    void writeFont(Font& font);

    Output out_;
    bool ok_ = true;
    bool finished_ = false;
    qint64 written_ = 0;
    std::vector<qint64> offsets_; // by object number - 1; -1 until written
    QString title_;
    QString creator_;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<int> pages_;
    std::vector<std::pair<qint64, int>> images_;   // picture's cache key, object
    std::vector<std::pair<int, int>> alphaStates_; // alpha (stroke: + 256), object
    std::string content_;
    std::string packed_;
    struct Compressor;
    std::unique_ptr<Compressor> compressor_;
    // The page being drawn, and the state its content has set (reset at clip's end).
    double pageHeight_ = 0;
    std::string pageBox_;
    bool inPage_ = false;
    bool inText_ = false;
    qint64 textX_ = 0, textY_ = 0; // the text line's start, thousandths of a point
    int textFont_ = -1;
    double textSize_ = -1;
    double textScale_ = 100;         // horizontal scaling in per cent, as the page's state has it
    std::vector<double> clipScales_; // as it was at each clip, which restore() returns to
    QRgb fill_ = 0, stroke_ = 0;
    bool fillSet_ = false, strokeSet_ = false;
    double lineWidth_ = -1;
    int clipDepth_ = 0;
};

} // namespace corvanta::pdf
