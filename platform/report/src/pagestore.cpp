/*
 * Packs laid-out pages into byte strings and rebuilds one on request. add() writes the fields of
 * each primitive through Writer, and page() reads them back through Reader in the same order. The
 * bytes carry no field names, so a change on one side needs the same change on the other. Fonts,
 * colours, component names and pictures go in as positions in tables common to all pages; entries
 * are only appended until clear() drops the tables together with the pages, which keeps stored
 * positions valid.
 */
#include "pagestore_p.h"

#include <QStringEncoder>

#include <cstring>

namespace corvanta::report {

namespace {

// The first byte of a primitive: its kind and alignment, and which of its fields follow.
enum Flag : unsigned {
    // Kind and alignment have two bits each, so neither may go past 3 without spilling into the
    // next bits: kind 1 with alignment 2 gives 1 | 2 << 2 = 0x09.
    KindMask = 0x3,
    AlignShift = 2, // two bits
    Clip = 0x10,
    SameTop = 0x20,    // the top of the previous primitive: the fields of one row
    SameHeight = 0x40, // its height too
    NoPen = 0x80,      // no pen width, pen or fill colour (every text)
};

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    void byte(unsigned v) { out_.append(char(v)); }
    // Seven bits a byte, the lowest first, with the high bit set while more follow: 300 becomes
    // 0xAC 0x02, and anything below 128 takes one byte.
    void count(quint64 n) {
        while (n >= 0x80) {
            out_.append(char(n | 0x80));
            n >>= 7;
        }
        out_.append(char(n));
    }
    void real(double v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(const QString& s) {
        if (s.isEmpty()) {
            count(0);
            return;
        }
        QStringEncoder utf8(QStringEncoder::Utf8);
        // requiredSpace() is an upper bound and the true length must precede the text, so the
        // encoding goes through a buffer, reused by the texts of a page.
        scratch_.resize(utf8.requiredSpace(s.size()));
        const qsizetype n = utf8.appendToBuffer(scratch_.data(), s) - scratch_.data();
        count(quint64(n));
        out_.append(scratch_.constData(), n);
    }

private:
    QByteArray& out_;
    QByteArray scratch_;
};

class Reader {
public:
    // Keeps a bare pointer without an end: the array must outlive the reader unchanged, and the
    // reads must match what Writer put there.
    explicit Reader(const QByteArray& in) : p_(in.constData()) {}
    unsigned byte() { return static_cast<unsigned char>(*p_++); }
    quint64 count() {
        quint64 n = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned b = byte();
            // The reverse of Writer::count(): 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
            n |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return n;
        }
    }
    double real() {
        double v;
        // Copied rather than read in place, because a double may start at any byte offset here.
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    QString text() {
        const auto n = qsizetype(count());
        const QString s = QString::fromUtf8(p_, n);
        p_ += n;
        return s;
    }

private:
    const char* p_;
};

} // namespace

void PageStore::clear() {
    pages_.clear();
    // clear() alone keeps the vector's memory, which bytesHeld() counts by capacity.
    pages_.shrink_to_fit();
    fonts_.clear();
    fontsByName_.clear();
    colors_.clear();
    components_.clear();
    componentsByName_.clear();
    images_.clear();
}

// The name narrows the search to its few variants, and the full comparison then tells size, style
// and colour apart.
int PageStore::fontIndex(const Font& f) {
    std::vector<int>& same = fontsByName_[f.name];
    for (int i : same)
        if (fonts_[size_t(i)] == f)
            return i;
    fonts_.push_back(f);
    same.push_back(int(fonts_.size()) - 1);
    return int(fonts_.size()) - 1;
}

int PageStore::colorIndex(const QColor& c) {
    // An invalid colour stands for no pen or no fill, so it must not share an entry with a valid
    // one.
    for (size_t i = 0; i < colors_.size(); ++i)
        if (colors_[i] == c && colors_[i].isValid() == c.isValid())
            return int(i);
    colors_.push_back(c);
    return int(colors_.size()) - 1;
}

int PageStore::componentIndex(const QString& name) {
    const auto it = componentsByName_.constFind(name);
    if (it != componentsByName_.constEnd())
        return it.value();
    components_ << name;
    componentsByName_.insert(name, int(components_.size()) - 1);
    return int(components_.size()) - 1;
}

// Compares cache keys, not pixels: equal pictures loaded separately get an entry each.
int PageStore::imageIndex(const QImage& image) {
    // A picture repeated on every page (a logo) is one shared image: kept once.
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey())
            return int(i);
    images_.push_back(image);
    return int(images_.size()) - 1;
}

void PageStore::add(const Page& page) {
    Stored s;
    s.size = page.size;
    s.number = page.number;
    s.items = int(page.items.size());
    Writer w(s.bytes);
    // Null for the first primitive of a page, which therefore has its top and height written out;
    // no page depends on another.
    const QRectF* previous = nullptr;
    for (const Primitive& p : page.items) {
        unsigned head = unsigned(p.kind) | (unsigned(p.alignment) << AlignShift);
        if (p.clip)
            head |= Clip;
        if (previous && previous->top() == p.rect.top())
            head |= SameTop;
        if (previous && previous->height() == p.rect.height())
            head |= SameHeight;
        // All three must be unset, since page() then leaves them at Primitive's defaults.
        const bool noPen = p.penWidth == 0 && !p.penColor.isValid() && !p.fillColor.isValid();
        if (noPen)
            head |= NoPen;
        w.byte(head);
        w.count(quint64(componentIndex(p.component)));
        w.real(p.rect.left());
        w.real(p.rect.width());
        // Only exact equality omits a value, so nothing is rounded; a text with the top and height
        // of the one before saves 16 bytes.
        if (!(head & SameTop))
            w.real(p.rect.top());
        if (!(head & SameHeight))
            w.real(p.rect.height());
        w.count(quint64(fontIndex(p.font)));
        w.text(p.text);
        if (!noPen) {
            w.real(p.penWidth);
            w.count(quint64(colorIndex(p.penColor)));
            w.count(quint64(colorIndex(p.fillColor)));
        }
        // Shifted by one to leave 0 for no picture: the first table entry is written as 1.
        w.count(p.image.isNull() ? 0 : quint64(imageIndex(p.image)) + 1);
        previous = &p.rect;
    }
    // Drops the spare room left by appending, as the page is not written to again.
    s.bytes.squeeze();
    pages_.push_back(std::move(s));
}

// An index out of range, negative ones included, throws std::out_of_range from at().
Page PageStore::page(int index) const {
    const Stored& s = pages_.at(size_t(index));
    Page page;
    page.number = s.number;
    page.size = s.size;
    page.items.resize(size_t(s.items));
    Reader r(s.bytes);
    QRectF previous;
    for (Primitive& p : page.items) {
        const unsigned head = r.byte();
        p.kind = Primitive::Kind(head & KindMask);
        p.alignment = Alignment((head >> AlignShift) & 0x3);
        p.clip = head & Clip;
        p.component = components_.at(qsizetype(r.count()));
        // Read into locals one by one: as arguments of the QRectF constructor their order of
        // evaluation would not be fixed.
        const double left = r.real();
        const double width = r.real();
        const double top = head & SameTop ? previous.top() : r.real();
        const double height = head & SameHeight ? previous.height() : r.real();
        p.rect = QRectF(left, top, width, height);
        p.font = fonts_.at(size_t(r.count()));
        p.text = r.text();
        if (!(head & NoPen)) {
            p.penWidth = r.real();
            p.penColor = colors_.at(size_t(r.count()));
            p.fillColor = colors_.at(size_t(r.count()));
        }
        if (const quint64 image = r.count())
            p.image = images_.at(size_t(image - 1));
        previous = p.rect;
    }
    return page;
}

// Counts the page records and their bytes, not the shared tables.
qsizetype PageStore::bytesHeld() const {
    qsizetype n = qsizetype(pages_.capacity() * sizeof(Stored));
    for (const Stored& s : pages_)
        n += s.bytes.capacity();
    return n;
}

} // namespace corvanta::report
