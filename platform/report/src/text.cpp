#include "text_p.h"

#include <QRawFont>

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvanta::report {

namespace {
constexpr int measureDpi = 1200;
constexpr double mmPerDot = 25.4 / measureDpi;

// A font measured this often is measured from tables of its characters' advances and kerning pairs, each
// taken once from Qt; a font seen a few times (a number shrunk to fit) is measured by Qt directly.
constexpr int kTablesAfter = 16;
constexpr int32_t kUnknown = std::numeric_limits<int32_t>::min();

quint16 be16(const QByteArray& t, qsizetype at) {
    if (at < 0 || at + 2 > t.size())
        return 0;
    return quint16((uchar(t[at]) << 8) | uchar(t[at + 1]));
}

quint32 be32(const QByteArray& t, qsizetype at) {
    return (quint32(be16(t, at)) << 16) | be16(t, at + 2);
}

hb_blob_t* rawFontTable(hb_face_t*, hb_tag_t tag, void* user) {
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* data = new QByteArray(static_cast<const QRawFont*>(user)->fontTable(name));
    return hb_blob_create(data->constData(), unsigned(data->size()), HB_MEMORY_MODE_READONLY, data,
                          [](void* p) { delete static_cast<QByteArray*>(p); });
}

// Whether a GPOS lookup only adjusts the first glyph of adjacent pairs: a kerning pair, which leaves the
// second glyph free to start the next pair.
bool isPairKerning(const QByteArray& gpos, qsizetype lookup) {
    quint16 type = be16(gpos, lookup);
    const quint16 flags = be16(gpos, lookup + 2);
    const quint16 count = be16(gpos, lookup + 4);
    if (flags & 0x0002 || count == 0) // skipping base glyphs joins pairs that are not adjacent
        return false;
    for (quint16 i = 0; i < count; ++i) {
        qsizetype sub = lookup + be16(gpos, lookup + 6 + 2 * i);
        quint16 subType = type;
        if (type == 9) { // extension: the real type and subtable are further on
            subType = be16(gpos, sub + 2);
            sub += be32(gpos, sub + 4);
        }
        if (subType != 2 || be16(gpos, sub + 6) != 0) // valueFormat2: the second glyph is moved too
            return false;
    }
    return true;
}
} // namespace

std::bitset<256> pairLocalLatin1(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return {};
    // HarfBuzz shapes with these instead of GSUB and GPOS when a font has them.
    for (const char* aat : {"morx", "mort", "kerx"})
        if (!raw.fontTable(aat).isEmpty())
            return {};
    const QByteArray gpos = raw.fontTable("GPOS");
    if (gpos.isEmpty()) {
        // The old kerning table: pairs only in format 0 of its first version.
        const QByteArray kern = raw.fontTable("kern");
        if (!kern.isEmpty()) {
            if (be16(kern, 0) != 0)
                return {};
            qsizetype at = 4;
            for (quint16 i = 0, n = be16(kern, 2); i < n; ++i) {
                if ((be16(kern, at + 4) >> 8) != 0)
                    return {};
                at += be16(kern, at + 2);
            }
        }
    }

    std::vector<char32_t> chars;
    for (char32_t c = 0x20; c < 0x100; ++c)
        if ((c < 0x7f || c >= 0xa0) && c != 0xad) // no control characters, no soft hyphen
            chars.push_back(c);
    QList<quint32> glyphs(qsizetype(chars.size()));
    QString text;
    for (char32_t c : chars)
        text += QChar(char16_t(c));
    int n = int(text.size());
    if (!raw.glyphIndexesForChars(text.constData(), n, glyphs.data(), &n) || n != int(chars.size()))
        return {};

    hb_face_t* face = hb_face_create_for_tables(rawFontTable, new QRawFont(raw),
                                                [](void* p) { delete static_cast<QRawFont*>(p); });
    hb_set_t* unsafe = hb_set_create();
    const auto collect = [&](hb_tag_t table, unsigned lookup) {
        hb_set_t* before = hb_set_create();
        hb_set_t* input = hb_set_create();
        hb_set_t* after = hb_set_create();
        hb_ot_layout_lookup_collect_glyphs(face, table, lookup, before, input, after, nullptr);
        hb_set_union(unsafe, before);
        hb_set_union(unsafe, input);
        hb_set_union(unsafe, after);
        hb_set_destroy(before);
        hb_set_destroy(input);
        hb_set_destroy(after);
    };
    for (unsigned i = 0, n = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB); i < n; ++i)
        collect(HB_OT_TAG_GSUB, i);
    const qsizetype lookupList = be16(gpos, 8);
    for (unsigned i = 0, n = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GPOS); i < n; ++i)
        if (!isPairKerning(gpos, lookupList + be16(gpos, lookupList + 2 + 2 * qsizetype(i))))
            collect(HB_OT_TAG_GPOS, i);

    std::bitset<256> local;
    for (size_t i = 0; i < chars.size(); ++i) {
        const quint32 g = glyphs.at(qsizetype(i));
        const hb_ot_layout_glyph_class_t kind = hb_ot_layout_get_glyph_class(face, g);
        if (g != 0 && !hb_set_has(unsafe, g) && kind != HB_OT_LAYOUT_GLYPH_CLASS_MARK &&
            kind != HB_OT_LAYOUT_GLYPH_CLASS_LIGATURE)
            local.set(chars[i]);
    }
    hb_set_destroy(unsafe);
    hb_face_destroy(face);
    return local;
}

// Qt's advances are whole 64ths of a dot, and a text's width their sum: a character's advance and the
// kerning of each pair, taken once from Qt, add up to Qt's own width exactly when the font's shaping of
// the text is no more than pairs.
struct TextMeasurer::Metrics {
    Metrics(const QFont& f, QPaintDevice* device) : font(f), fm(f, device) {}
    QFont font;
    QFontMetricsF fm;
    int uses = 0;
    bool tables = false;
    std::bitset<256> local;
    std::array<int32_t, 256> advance{};
    std::array<std::unique_ptr<std::array<int32_t, 256>>, 256> kern;

    // The width in 64ths of a dot; false when Qt's is not a whole number of them.
    bool measured(const QString& text, int32_t& out) const {
        const double w = fm.horizontalAdvance(text) * 64;
        out = int32_t(std::lround(w));
        return double(out) == w;
    }
    int32_t advanceOf(char16_t c) {
        if (advance[c] == kUnknown && !measured(QString(QChar(c)), advance[c])) {
            local.reset();
            advance[c] = 0;
        }
        return advance[c];
    }
    int32_t kerning(char16_t a, char16_t b) {
        auto& row = kern[a];
        if (!row) {
            row = std::make_unique<std::array<int32_t, 256>>();
            row->fill(kUnknown);
        }
        int32_t& k = (*row)[b];
        if (k == kUnknown) {
            int32_t pair = 0;
            const QChar both[2] = {QChar(a), QChar(b)};
            if (!measured(QString(both, 2), pair)) {
                local.reset();
                pair = 0;
            }
            k = pair - advanceOf(a) - advanceOf(b);
        }
        return k;
    }
    qreal width(const QString& text) {
        if (!tables && ++uses >= kTablesAfter) {
            tables = true;
            local = pairLocalLatin1(font);
            advance.fill(kUnknown);
        }
        if (tables && local.any()) {
            const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
            const qsizetype n = text.size();
            qsizetype i = 0;
            while (i < n && s[i] < 0x100 && local.test(s[i]))
                ++i;
            if (i == n) {
                qint64 sum = 0;
                for (i = 0; i < n; ++i)
                    sum += advanceOf(s[i]) + (i + 1 < n ? kerning(s[i], s[i + 1]) : 0);
                // A measure that was not whole turned the tables off: Qt measures from then on.
                if (local.any())
                    return qreal(sum) / 64;
            }
        }
        return fm.horizontalAdvance(text);
    }
};

QFont toQFont(const Font& font) {
    QFont f(font.name);
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasurer::TextMeasurer() : device_(1, 1, QImage::Format_ARGB32) {
    const int dotsPerMeter = qRound(measureDpi / 0.0254);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

TextMeasurer::~TextMeasurer() = default;

TextMeasurer::Metrics& TextMeasurer::metrics(const Font& font) {
    if (last_ && font == lastFont_)
        return *last_;
    const FontKey key(font);
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.insert(key, std::make_shared<Metrics>(toQFont(font), &device_));
    lastFont_ = font;
    last_ = it->get();
    return *last_;
}

double TextMeasurer::width(const Font& font, const QString& text) {
    return metrics(font).width(text) * mmPerDot;
}

double TextMeasurer::lineHeight(const Font& font) {
    return metrics(font).fm.height() * mmPerDot;
}

QStringList TextMeasurer::wrap(const Font& font, const QString& text, double widthMm) {
    Metrics& fm = metrics(font);
    const double limit = widthMm / mmPerDot;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.width(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            // A word that cannot fit on a line of its own is cut, keeping at least one character a line.
            while (fm.width(word) > limit && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && fm.width(word.left(n + 1)) <= limit)
                    ++n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

} // namespace corvanta::report
