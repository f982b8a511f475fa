/*
 * Produces a PDF as one forward stream of bytes handed to an output callback, without seeking
 * back. Drawing calls append operators to content_, which beginPage empties and endPage compresses
 * and writes; images and alpha states meanwhile go straight to the output as whole objects.
 * reserve hands out object ids ahead of the writing, and beginObject records where an object
 * starts, for the cross-reference table finish writes. Text needs addFont, then prepare to turn
 * characters into codes, then showText; fonts wait for finish, when their codes are known. Colour,
 * font and line width are remembered so that an unchanged setting is not repeated.
 */
#include <corvanta/pdf/writer.h>

#include "font_p.h"

#include <QImage>

#include <libdeflate.h>

#include <cmath>
#include <cstring>

namespace corvanta::pdf {

namespace {

// Pages are compressed at libdeflate's fastest level: a report's pages repeat themselves row after row,
// and the higher levels took several times as long for a few per cent of the file.
constexpr int kPageLevel = 1;
// Fonts and pictures are written once: they get the smaller output.
constexpr int kOnceLevel = 6;

// Digits are filled in from the end of the buffer backwards, so no reversal is needed; the do loop
// makes 0 come out as "0".
void appendInt(std::string& s, qint64 v) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    quint64 u = negative ? quint64(-v) : quint64(v);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        *--p = '-';
    s.append(p, size_t(end - p));
}

// A number in thousandths, written with the digits it needs ("12.5", "-3", "0.004").
void appendMilli(std::string& s, qint64 v) {
    // The sign is written here because the whole part alone would lose it: -500 has a whole part
    // of 0 and must read "-0.5".
    if (v < 0) {
        s += '-';
        v = -v;
    }
    appendInt(s, v / 1000);
    int frac = int(v % 1000);
    if (frac) {
        char buf[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int len = 4;
        // Drops trailing zeros: 12500 gives ".500", then ".5". The loop stops before the point
        // because frac is not 0, so one of the digits isn't either.
        while (buf[len - 1] == '0')
            --len;
        s.append(buf, size_t(len));
    }
}

// Rounds to the nearest thousandth, so 12.3456 becomes 12346. Positions are compared and
// subtracted in this unit, where the arithmetic is exact.
qint64 milli(double v) {
    return std::llround(v * 1000);
}

void appendNum(std::string& s, double v) {
    appendMilli(s, milli(v));
}

// Scales each channel from 0..255 to 0..1 in integer arithmetic, rounding down: 128 gives 501,
// written "0.501", and 255 gives exactly "1". The operator brings its own leading space and line
// end.
void appendColor(std::string& s, QRgb c, const char* op) {
    appendMilli(s, qRed(c) * 1000 / 255);
    s += ' ';
    appendMilli(s, qGreen(c) * 1000 / 255);
    s += ' ';
    appendMilli(s, qBlue(c) * 1000 / 255);
    s += op;
}

// A PDF text string that keeps any character: UTF-16 big-endian, in hexadecimal.
std::string textString(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "<FEFF";
    // Works on UTF-16 units, so a character beyond U+FFFF passes through as its surrogate pair,
    // which is what the format wants.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        s += hex[u >> 12];
        s += hex[(u >> 8) & 15];
        s += hex[(u >> 4) & 15];
        s += hex[u & 15];
    }
    s += '>';
    return s;
}

} // namespace

struct Writer::Compressor {
    Compressor()
        : fast(libdeflate_alloc_compressor(kPageLevel)), small(libdeflate_alloc_compressor(kOnceLevel)) {}
    ~Compressor() {
        libdeflate_free_compressor(fast);
        libdeflate_free_compressor(small);
    }
    // zlib format, as FlateDecode reads it
    size_t pack(const char* data, size_t size, std::string& out, bool once) {
        libdeflate_compressor* c = once ? small : fast;
        // The bound is the largest size the result can take, so the compression cannot run out of
        // room. The string keeps that larger size afterwards: callers must use the returned
        // length, not out.size().
        out.resize(libdeflate_zlib_compress_bound(c, size));
        return libdeflate_zlib_compress(c, data, size, out.data(), out.size());
    }
    libdeflate_compressor* fast;
    libdeflate_compressor* small;
};

Writer::Writer(Output out) : out_(std::move(out)), compressor_(std::make_unique<Compressor>()) {
    // Objects 1 to 4: the catalogue, the page tree, the resources every page shares, the document's
    // information; all written last.
    for (int i = 0; i < 4; ++i)
        reserve();
}

Writer::~Writer() = default;

// Ids start at 1 and object id has its offset at index id - 1. The -1 stands until beginObject
// records the real position, so an object can be referred to before it is written.
int Writer::reserve() {
    offsets_.push_back(-1);
    return int(offsets_.size());
}

void Writer::start() {
    // The header goes with the first bytes, so that the output may be opened after the writer is made.
    static const char header[] = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    // Does nothing once bytes are out or the output has failed, so put and beginObject can both
    // call it freely.
    if (written_ != 0 || !ok_)
        return;
    if (!out_(header, qint64(sizeof header - 1)))
        ok_ = false;
    else
        written_ = qint64(sizeof header - 1);
}

// The one way to the output after the header. A failure is remembered in ok_ and later writes are
// dropped, so callers need not check each call; finish returns the outcome.
void Writer::put(const char* data, qint64 size) {
    start();
    if (!ok_)
        return;
    if (!out_(data, size)) {
        ok_ = false;
        return;
    }
    // written_ is the position in the file that the cross-reference offsets come from, so it
    // counts bytes the output has accepted.
    written_ += size;
}

void Writer::beginObject(int id) {
    // The header must be out before the position is taken: the first object then gets offset 15,
    // the header's length, and not 0.
    start();
    offsets_[size_t(id - 1)] = written_;
    std::string s;
    appendInt(s, id);
    s += " 0 obj\n";
    put(s);
}

// Writes a whole stream object. dict holds further dictionary entries and begins with a space, as
// it follows straight after the length and filter. The data must not lie in packed_, which
// compression overwrites.
void Writer::writeStream(int id, const std::string& dict, const char* data, size_t size, bool compress) {
    beginObject(id);
    const char* body = data;
    size_t length = size;
    if (compress) {
        // Compression comes before the dictionary because /Length states the compressed size.
        length = compressor_->pack(data, size, packed_, true);
        body = packed_.data();
    }
    std::string head = "<< /Length ";
    appendInt(head, qint64(length));
    if (compress)
        head += " /Filter /FlateDecode";
    head += dict;
    head += " >>\nstream\n";
    put(head);
    put(body, qint64(length));
    put("\nendstream\nendobj\n", 18);
}

// Gives the index that prepare and fontMetrics take and that names the font in the page contents
// ("/F0"), or -1 if the face cannot be loaded. A face already held is found only after loading, by
// comparing names and head tables; the new copy is then dropped.
int Writer::addFont(const QFont& font) {
    std::unique_ptr<Font> f = Font::load(font);
    if (!f)
        return -1;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->sameFace(*f))
            return int(i);
    fonts_.push_back(std::move(f));
    return int(fonts_.size() - 1);
}

const FontMetrics& Writer::fontMetrics(int font) const {
    return fonts_.at(size_t(font))->metrics;
}

// Fills run with the codes for showText and returns its width as a fraction of the font size:
// advances adding up to 1024 in a face of 2048 units per em give 0.5, or 6 at size 12. Asking for
// a code also enters the character in the font, so text prepared but not shown still adds to its
// tables.
double Writer::prepare(int font, QStringView text, TextRun& run) {
    Font& f = *fonts_.at(size_t(font));
    run.font = font;
    run.codes.clear();
    qint64 advance = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // Joins a surrogate pair into one character, and so one code; the ++i steps over the
        // second half. An unpaired surrogate goes on as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        const std::uint16_t code = f.code(c);
        run.codes.push_back(code);
        advance += f.advances[code];
    }
    run.advance = double(advance) / f.unitsPerEm;
    return run.advance;
}

void Writer::beginPage(double width, double height) {
    // Must come before the clearing below, since it writes out the previous page's content_.
    endPage();
    content_.clear();
    pageHeight_ = height;
    inPage_ = true;
    inText_ = false;
    fixedState();
    clipDepth_ = 0;
    // 100 is the horizontal scaling a PDF page starts with, so unstretched text needs no Tz.
    textScale_ = 100;
    clipScales_.clear();
    // A placeholder that keeps the page's position in the order; endPage replaces it with the page
    // object's id.
    pages_.push_back(0);
    // The page's size goes with the page object, written at the page's end.
    pageBox_ = "[0 0 ";
    appendNum(pageBox_, width);
    pageBox_ += ' ';
    appendNum(pageBox_, height);
    pageBox_ += ']';
}

// Forgets what the page's state is, so that the next colour, font or width is written whatever its
// value. textScale_ is left out because beginPage and restore know its exact value.
void Writer::fixedState() {
    textFont_ = -1;
    textSize_ = -1;
    fillSet_ = strokeSet_ = false;
    lineWidth_ = -1;
}

// Paths, images and q/Q are not allowed between BT and ET, so the methods that write them call
// this first.
void Writer::endText() {
    if (inText_) {
        content_ += "ET\n";
        inText_ = false;
    }
}

int Writer::alphaState(bool stroke, int alpha) {
    // Fill and stroke states share one list: alpha 128 has key 128 for fill and 384 for stroke.
    const int key = alpha + (stroke ? 256 : 0);
    for (const auto& [k, id] : alphaStates_)
        if (k == key)
            return id;
    const int id = reserve();
    std::string s = stroke ? "<< /Type /ExtGState /CA " : "<< /Type /ExtGState /ca ";
    appendMilli(s, qint64(alpha) * 1000 / 255);
    s += " >>\nendobj\n";
    // Goes to the output at once even in the middle of a page. That works because the page's own
    // operators are still held in content_, so no other object is open.
    beginObject(id);
    put(s);
    alphaStates_.emplace_back(key, id);
    return id;
}

void Writer::setFillColor(const QColor& color) {
    setColor(false, color.rgba(), fill_, fillSet_);
}

void Writer::setStrokeColor(const QColor& color) {
    setColor(true, color.rgba(), stroke_, strokeSet_);
}

// A colour with alpha needs a graphics state; so does going back to opaque after one.
void Writer::setColor(bool stroke, QRgb c, QRgb& current, bool& set) {
    // The comparison includes alpha. current counts only while set is true, as fixedState clears
    // the flags and leaves the old colours in place.
    if (set && c == current)
        return;
    if (qAlpha(c) != 255 || (set && qAlpha(current) != 255)) {
        endText();
        content_ += "/GS";
        appendInt(content_, alphaState(stroke, qAlpha(c)));
        content_ += " gs\n";
    }
    // Colour operators are allowed inside a text object, so a change between opaque colours leaves
    // an open BT open.
    appendColor(content_, c, stroke ? " RG\n" : " rg\n");
    current = c;
    set = true;
}

void Writer::setLineWidth(double width) {
    if (width == lineWidth_)
        return;
    endText();
    appendNum(content_, width);
    content_ += " w\n";
    lineWidth_ = width;
}

void Writer::showText(const TextRun& run, double size, double x, double baseline, double stretch) {
    if (run.codes.empty() || run.font < 0)
        return;
    Font& f = *fonts_[size_t(run.font)];
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        // BT puts the text position back at the origin, so the first move in each text object is
        // an absolute position.
        textX_ = textY_ = 0;
    }
    if (run.font != textFont_ || size != textSize_) {
        // Marking the font here is enough: textFont_ is -1 at the start of a page, so a font's
        // first text there passes through this branch. finish embeds only fonts so marked.
        f.used = true;
        content_ += "/F";
        appendInt(content_, run.font);
        content_ += ' ';
        appendNum(content_, size);
        content_ += " Tf\n";
        textFont_ = run.font;
        textSize_ = size;
    }
    const double scale = stretch * 100;
    if (scale != textScale_) {
        appendNum(content_, scale);
        content_ += " Tz\n";
        textScale_ = scale;
    }
    // Each text's start as a move from the one before: rows of a report repeat the same moves.
    const qint64 tx = milli(x);
    // PDF measures y upwards from the bottom of the page, callers downwards from the top. On a
    // page 842 high, baselines 100 and 112 become 742000 and 730000, and the second move is "0 -12
    // Td". Subtracting rounded positions keeps rounding errors from adding up over many moves.
    const qint64 ty = milli(pageHeight_ - baseline);
    appendMilli(content_, tx - textX_);
    content_ += ' ';
    appendMilli(content_, ty - textY_);
    content_ += " Td<";
    textX_ = tx;
    textY_ = ty;
    static const char hex[] = "0123456789abcdef";
    const size_t at = content_.size();
    // Makes room for four digits a code, the two bytes Identity-H reads, and fills it in place.
    // The pointer is taken after the resize, which may move the buffer.
    content_.resize(at + run.codes.size() * 4);
    char* p = content_.data() + at;
    for (std::uint16_t c : run.codes) {
        *p++ = hex[c >> 12];
        *p++ = hex[(c >> 8) & 15];
        *p++ = hex[(c >> 4) & 15];
        *p++ = hex[c & 15];
    }
    content_ += ">Tj\n";
}

// Strokes with the current stroke colour and line width, which the caller sets beforehand.
void Writer::drawLine(double x1, double y1, double x2, double y2) {
    endText();
    appendNum(content_, x1);
    content_ += ' ';
    appendNum(content_, pageHeight_ - y1);
    content_ += " m ";
    appendNum(content_, x2);
    content_ += ' ';
    appendNum(content_, pageHeight_ - y2);
    content_ += " l S\n";
}

void Writer::drawRect(double x, double y, double width, double height, bool fill, bool stroke) {
    if (!fill && !stroke)
        return;
    endText();
    appendNum(content_, x);
    content_ += ' ';
    // The re operator takes the lower left corner: on a page 842 high, a rectangle 50 high at y
    // 100 starts at 692.
    appendNum(content_, pageHeight_ - y - height);
    content_ += ' ';
    appendNum(content_, width);
    content_ += ' ';
    appendNum(content_, height);
    content_ += fill && stroke ? " re B\n" : fill ? " re f\n" : " re S\n";
}

// Writes an image once and returns its id for later uses, recognised by Qt's cache key. Equal
// pixels under different keys are written separately.
int Writer::imageObject(const QImage& image) {
    for (const auto& [key, id] : images_)
        if (key == image.cacheKey())
            return id;
    const bool alpha = image.hasAlphaChannel();
    const QImage rgb = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::string pixels, mask;
    pixels.reserve(size_t(w) * size_t(h) * 3);
    if (alpha)
        mask.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = rgb.constScanLine(y);
        if (!alpha) {
            // Copied row by row because Qt pads scan lines to four bytes: a row 5 pixels wide has
            // 15 bytes of colour in 16, and the padding would shift the rows after it.
            pixels.append(reinterpret_cast<const char*>(line), size_t(w) * 3);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            // Qt keeps this format unpremultiplied: the colour as it is, the coverage apart.
            pixels.append(reinterpret_cast<const char*>(line + 4 * x), 3);
            mask += char(line[4 * x + 3]);
        }
    }
    std::string size = " /Width ";
    appendInt(size, w);
    size += " /Height ";
    appendInt(size, h);
    size += " /BitsPerComponent 8 /Interpolate true";
    int maskId = 0;
    if (alpha) {
        // The mask is written first, as an image of its own, so that the colour image can name it
        // as its /SMask.
        maskId = reserve();
        writeStream(maskId, " /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, mask.data(),
                    mask.size(), true);
    }
    const int id = reserve();
    std::string dict = " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size;
    if (maskId) {
        dict += " /SMask ";
        appendInt(dict, maskId);
        dict += " 0 R";
    }
    writeStream(id, dict, pixels.data(), pixels.size(), true);
    images_.emplace_back(image.cacheKey(), id);
    return id;
}

void Writer::drawImage(const QImage& image, double x, double y, double width, double height) {
    if (image.isNull())
        return;
    const int id = imageObject(image);
    endText();
    // PDF draws an image into a unit square, which the matrix stretches to width by height and
    // moves to its lower left corner. q and Q confine the matrix to this image, so the remembered
    // colours, font and width stay true.
    content_ += "q ";
    appendNum(content_, width);
    content_ += " 0 0 ";
    appendNum(content_, height);
    content_ += ' ';
    appendNum(content_, x);
    content_ += ' ';
    appendNum(content_, pageHeight_ - y - height);
    content_ += " cm /Im";
    appendInt(content_, id);
    content_ += " Do Q\n";
}

// Narrows drawing to a rectangle until the matching restore; nested clips intersect. The q carries
// the current state inside, so the remembered settings stay valid here.
void Writer::clip(double x, double y, double width, double height) {
    endText();
    content_ += "q ";
    appendNum(content_, x);
    content_ += ' ';
    appendNum(content_, pageHeight_ - y - height);
    content_ += ' ';
    appendNum(content_, width);
    content_ += ' ';
    appendNum(content_, height);
    content_ += " re W n\n";
    ++clipDepth_;
    // Q will bring back the horizontal scaling of this moment, so it is kept for restore to match.
    clipScales_.push_back(textScale_);
}

void Writer::restore() {
    // A restore without a matching clip is ignored, since an extra Q would unbalance the page's
    // contents.
    if (clipDepth_ == 0)
        return;
    endText();
    content_ += "Q\n";
    --clipDepth_;
    textScale_ = clipScales_.back();
    clipScales_.pop_back();
    // What was set inside is undone: the next colour, font and width are set again.
    fixedState();
}

void Writer::endPage() {
    // beginPage and finish call this whether or not a page is open.
    if (!inPage_)
        return;
    // Closes clips left open, so that q and Q balance within the page's contents.
    while (clipDepth_)
        restore();
    endText();
    inPage_ = false;
    const int contents = reserve();
    beginObject(contents);
    const size_t length = compressor_->pack(content_.data(), content_.size(), packed_, false);
    std::string head = "<< /Length ";
    appendInt(head, qint64(length));
    head += " /Filter /FlateDecode >>\nstream\n";
    put(head);
    put(packed_.data(), qint64(length));
    put("\nendstream\nendobj\n", 18);
    const int page = reserve();
    pages_.back() = page;
    beginObject(page);
    std::string s = "<< /Type /Page /Parent 2 0 R /MediaBox ";
    s += pageBox_;
    s += " /Resources 3 0 R /Contents ";
    appendInt(s, contents);
    s += " 0 R >>\nendobj\n";
    put(s);
}

bool Writer::finish() {
    if (finished_)
        return ok_;
    finished_ = true;
    // The last page must be written first, so that its entry in pages_ holds a real id when the
    // page tree is made.
    endPage();
    std::string resources = "<< /Font <<";
    for (size_t i = 0; i < fonts_.size(); ++i) {
        Font& f = *fonts_[i];
        // A font added but never shown is left out. The others keep their index as their name, as
        // showText already wrote it into the pages.
        if (!f.used)
            continue;
        f.object = reserve();
        writeFont(f);
        resources += " /F";
        // Fonts are named by index, but images and alpha states below by object id; the names must
        // match what the drawing methods wrote.
        appendInt(resources, qint64(i));
        resources += ' ';
        appendInt(resources, f.object);
        resources += " 0 R";
    }
    resources += " >> /XObject <<";
    for (const auto& [key, id] : images_) {
        resources += " /Im";
        appendInt(resources, id);
        resources += ' ';
        appendInt(resources, id);
        resources += " 0 R";
    }
    resources += " >> /ExtGState <<";
    for (const auto& [key, id] : alphaStates_) {
        resources += " /GS";
        appendInt(resources, id);
        resources += ' ';
        appendInt(resources, id);
        resources += " 0 R";
    }
    resources += " >> >>\nendobj\n";
    // Every page refers to object 3, which can be written only now that the fonts, images and
    // alpha states are all known.
    beginObject(3);
    put(resources);

    std::string tree = "<< /Type /Pages /Count ";
    appendInt(tree, qint64(pages_.size()));
    tree += " /Kids [";
    for (size_t i = 0; i < pages_.size(); ++i) {
        tree += i % 10 ? " " : "\n";
        appendInt(tree, pages_[i]);
        tree += " 0 R";
    }
    tree += "] >>\nendobj\n";
    beginObject(2);
    put(tree);
    beginObject(1);
    put(std::string("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
    std::string info = "<<";
    if (!title_.isEmpty())
        info += " /Title " + textString(title_);
    if (!creator_.isEmpty())
        info += " /Creator " + textString(creator_) + " /Producer " + textString(creator_);
    info += " >>\nendobj\n";
    beginObject(4);
    put(info);

    // Taken before the table is written, because startxref must give the position where it begins.
    const qint64 xref = written_;
    std::string table = "xref\n0 ";
    // One more than the objects reserved, for entry 0, the head of the free list. /Size in the
    // trailer counts the same way.
    appendInt(table, qint64(offsets_.size()) + 1);
    table += "\n0000000000 65535 f \n";
    for (qint64 offset : offsets_) {
        // Ten digits, the generation and the kind: twenty bytes each, the end of line included.
        char line[20];
        quint64 v = quint64(std::max<qint64>(offset, 0));
        for (int i = 9; i >= 0; --i, v /= 10)
            line[i] = char('0' + v % 10);
        std::memcpy(line + 10, " 00000 n \n", 10);
        table.append(line, 20);
    }
    table += "trailer\n<< /Size ";
    appendInt(table, qint64(offsets_.size()) + 1);
    table += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
    appendInt(table, xref);
    table += "\n%%EOF\n";
    put(table);
    return ok_;
}

// Writes a two-byte composite font as linked objects: the font, its descendant with the widths,
// the descriptor, the font file, the map back to Unicode and, for TrueType outlines, the map from
// codes to glyphs. f.object must be reserved beforehand.
void Writer::writeFont(Font& f) {
    Font::Subset sub = f.subset();
    static const char hex[] = "0123456789ABCDEF";
    auto hex4 = [&](std::string& s, unsigned v) {
        s += hex[(v >> 12) & 15];
        s += hex[(v >> 8) & 15];
        s += hex[(v >> 4) & 15];
        s += hex[v & 15];
    };
    const std::string name = "/" + sub.tag + "+" + f.postscriptName;
    const int cidFont = reserve(), descriptor = reserve(), file = reserve(), toUnicode = reserve();
    // With PostScript outlines the codes are the glyphs themselves, so no map is needed; 0 is
    // never a reserved id and so means none.
    const int map = f.cff ? 0 : reserve();

    std::string s =
        "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [";
    appendInt(s, cidFont);
    s += " 0 R] /ToUnicode ";
    appendInt(s, toUnicode);
    s += " 0 R >>\nendobj\n";
    beginObject(f.object);
    put(s);

    // PDF states glyph measures in thousandths of the em: in a face of 2048 units, an advance of
    // 1024 becomes 500.
    const double perUnit = 1000.0 / f.unitsPerEm;
    s = "<< /Type /Font /Subtype ";
    s += f.cff ? "/CIDFontType0" : "/CIDFontType2";
    s += " /BaseFont " + name +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    appendInt(s, descriptor);
    s += " 0 R /W [";
    const size_t codes = f.advances.size();
    for (size_t c = 0; c < codes; ++c) {
        // Widths go in groups of 16, each headed by its first code. With 20 codes, the second
        // group starts at 16 and closes early, after code 19.
        if (c % 16 == 0) {
            s += '\n';
            appendInt(s, qint64(c));
            s += " [";
        }
        appendNum(s, f.advances[c] * perUnit);
        s += c % 16 == 15 || c + 1 == codes ? "]" : " ";
    }
    s += "]";
    if (map) {
        s += " /CIDToGIDMap ";
        appendInt(s, map);
        s += " 0 R";
    }
    s += " >>\nendobj\n";
    beginObject(cidFont);
    put(s);

    s = "<< /Type /FontDescriptor /FontName " + name + " /Flags ";
    appendInt(s, f.flags);
    s += " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        appendNum(s, f.bbox[i] * perUnit);
        s += i < 3 ? " " : "]";
    }
    s += " /ItalicAngle ";
    appendNum(s, f.italicAngle);
    s += " /Ascent ";
    // Ascent and descent are scaled by 1000 alone, as fractions of the em, unlike the bounding box
    // and capital height, which are in font units.
    appendNum(s, f.metrics.ascent * 1000);
    s += " /Descent ";
    appendNum(s, f.metrics.descent * 1000);
    s += " /CapHeight ";
    appendNum(s, f.capHeight * perUnit);
    s += " /StemV 80 ";
    s += f.cff ? "/FontFile3 " : "/FontFile2 ";
    appendInt(s, file);
    s += " 0 R >>\nendobj\n";
    beginObject(descriptor);
    put(s);

    std::string dict;
    if (f.cff) {
        dict = " /Subtype /OpenType";
    } else {
        // /Length1 is the size of the TrueType file before compression, while /Length gives the
        // compressed size.
        dict = " /Length1 ";
        appendInt(dict, qint64(sub.font.size()));
    }
    writeStream(file, dict, sub.font.constData(), size_t(sub.font.size()), true);

    // Each code back to its characters, so that the text reads back, is searched and copied.
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, char32_t>> entries;
    // Codes without a character are passed over, since a 0 here means there is none to read back.
    for (size_t c = 0; c < codes; ++c)
        if (f.unicodes[c])
            entries.emplace_back(unsigned(c), f.unicodes[c]);
    for (size_t i = 0; i < entries.size(); i += 100) {
        // A bfchar block may hold at most 100 entries, so 250 are written as blocks of 100, 100
        // and 50.
        const size_t n = std::min<size_t>(100, entries.size() - i);
        appendInt(cmap, qint64(n));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            hex4(cmap, entries[k].first);
            cmap += "> <";
            const char32_t u = entries[k].second;
            // Targets are UTF-16, so U+1F600 is written as the pair D83D DE00.
            if (u > 0xFFFF) {
                hex4(cmap, QChar::highSurrogate(u));
                hex4(cmap, QChar::lowSurrogate(u));
            } else {
                hex4(cmap, unsigned(u));
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, {}, cmap.data(), cmap.size(), true);

    if (map) {
        std::string gids;
        gids.reserve(codes * 2);
        for (size_t c = 0; c < codes; ++c) {
            // Two bytes for each code in order, high byte first: glyph 300 is stored as 01 2C. A
            // viewer finds the entry at twice the code, so no code may be skipped.
            const unsigned g = sub.glyphs[c];
            gids += char(g >> 8);
            gids += char(g & 0xFF);
        }
        writeStream(map, {}, gids.data(), gids.size(), true);
    }
}

} // namespace corvanta::pdf
