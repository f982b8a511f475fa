/*
 * Turns a Qt font into a HarfBuzz face and later into the font data to embed. load() rebuilds the
 * face from its tables and reads the metrics; newCode() then gives characters their codes, filling
 * glyphs, unicodes and advances, three lists indexed by code. subset() runs on those lists, so it
 * belongs after the last code is handed out. The two outline kinds differ throughout: with glyf
 * outlines codes count upwards, with CFF the code is the glyph number itself.
 */
#include "font_p.h"

#include <QFont>
#include <QRawFont>

#include <hb-ot.h>
#include <hb-subset.h>

namespace corvanta::pdf {

namespace {

// Reads a big-endian signed value: bytes FF 38 give -200. Outside the table the result is 0, so a
// missing or short table reads as zeros and load() falls back on its defaults.
int s16(const QByteArray& t, qsizetype at) {
    if (at < 0 || at + 2 > t.size())
        return 0;
    return int(qint16((uchar(t[at]) << 8) | uchar(t[at + 1])));
}

unsigned u16(const QByteArray& t, qsizetype at) {
    return unsigned(quint16(s16(t, at)));
}

// Every table a face may have that an embedded font can use; the subsetter keeps what it needs.
constexpr const char* kTables[] = {"cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cvt ",
                                   "fpgm", "glyf", "loca", "prep", "gasp", "CFF ", "VORG", "vhea", "vmtx"};

hb_tag_t tagOf(const char* t) {
    return HB_TAG(t[0], t[1], t[2], t[3]);
}

} // namespace

std::unique_ptr<Writer::Font> Writer::Font::load(const QFont& qfont) {
    const QRawFont raw = QRawFont::fromFont(qfont);
    if (!raw.isValid())
        return nullptr;
    // Qt reads the face's tables but does not say where its file is: the face is put together again
    // from them, so that the file embeds exactly what Qt measured and draws.
    hb_face_t* builder = hb_face_builder_create();
    QHash<QByteArray, QByteArray> tables;
    for (const char* tag : kTables) {
        QByteArray data = raw.fontTable(tag);
        if (data.isEmpty())
            continue;
        // The blob points into this heap copy without owning the bytes; the callback deletes the
        // copy when the last reference to the blob goes. The builder holds its own reference, so
        // the local one is dropped below.
        auto* copy = new QByteArray(data);
        hb_blob_t* blob = hb_blob_create(copy->constData(), unsigned(copy->size()), HB_MEMORY_MODE_READONLY,
                                         copy, [](void* p) { delete static_cast<QByteArray*>(p); });
        hb_face_builder_add_table(builder, tagOf(tag), blob);
        hb_blob_destroy(blob);
        tables.insert(tag, data);
    }
    // With both kinds of outline present, glyf wins and cff stays false. A face with neither, or
    // without head or hmtx, is refused with nullptr.
    const bool glyf = tables.contains("glyf") && tables.contains("loca");
    const bool cff = !glyf && tables.contains("CFF ");
    if ((!glyf && !cff) || !tables.contains("head") || !tables.contains("hmtx")) {
        hb_face_destroy(builder);
        return nullptr;
    }
    hb_blob_t* sfnt = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    auto f = std::make_unique<Font>();
    f->face = hb_face_create(sfnt, 0);
    hb_blob_destroy(sfnt);
    f->font = hb_font_create(f->face);
    f->cff = cff;
    f->head = tables.value("head");
    // The floor of 16 also keeps the divisions by em below from dividing by zero.
    f->unitsPerEm = std::max(16u, hb_face_get_upem(f->face));
    f->glyphCount = hb_face_get_glyph_count(f->face);

    char name[128];
    unsigned size = sizeof name;
    if (hb_ot_name_get_utf8(f->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
        f->postscriptName = name;
    if (f->postscriptName.empty())
        f->postscriptName = raw.familyName().toStdString();
    // A PDF name: printable characters other than its delimiters.
    std::string clean;
    // A family name used as fallback loses its spaces here: "Some Sans" becomes "SomeSans". If
    // nothing is left, "Font" stands in, so the name is not empty.
    for (char c : f->postscriptName)
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c))
            clean += c;
    f->postscriptName = clean.empty() ? std::string("Font") : clean;

    const double em = f->unitsPerEm;
    const QByteArray& head = f->head;
    for (int i = 0; i < 4; ++i)
        f->bbox[i] = s16(head, 36 + 2 * i);
    const QByteArray hhea = tables.value("hhea");
    f->metrics.ascent = s16(hhea, 4) / em;
    f->metrics.descent = s16(hhea, 6) / em;
    const QByteArray post = tables.value("post");
    // A signed whole part plus an unsigned fraction: -12.5 is stored as -13 and 0x8000, and -13 +
    // 0.5 gives it back.
    f->italicAngle = s16(post, 4) + u16(post, 6) / 65536.0;
    // Without a positive thickness both underline values keep the defaults of FontMetrics.
    if (s16(post, 10) > 0) {
        f->metrics.underlinePosition = s16(post, 8) / em;
        f->metrics.underlineThickness = s16(post, 10) / em;
    }
    const QByteArray os2 = tables.value("OS/2");
    if (s16(os2, 26) > 0) {
        f->metrics.strikeoutThickness = s16(os2, 26) / em;
        f->metrics.strikeoutPosition = s16(os2, 28) / em;
    } else {
        // Without usable strikeout data the line sits at 0.3 of the ascent: 0.9 gives 0.27.
        f->metrics.strikeoutPosition = f->metrics.ascent * 0.3;
    }
    // In font units, unlike the metrics above. The ascender stands in when the table is too old or
    // has no positive value.
    f->capHeight = u16(os2, 0) >= 2 && s16(os2, 88) > 0 ? s16(os2, 88) : s16(hhea, 4);
    const bool fixedPitch = post.size() >= 16 && (u16(post, 12) | u16(post, 14)) != 0;
    // A slanted face of variable pitch gets 32 + 64 = 96; a fixed pitch adds 1.
    f->flags = 32 | (fixedPitch ? 1 : 0) | (f->italicAngle != 0 || qfont.italic() ? 64 : 0);

    f->latin1.fill(-1);
    // Code 0 is the empty glyph, for nothing.
    f->glyphs.push_back(0);
    f->unicodes.push_back(0);
    f->advances.push_back(hb_font_get_glyph_h_advance(f->font, 0));
    return f;
}

Writer::Font::~Font() {
    hb_font_destroy(font);
    hb_face_destroy(face);
}

// Gives c a code and records its glyph, text and advance under it. With glyf outlines each call
// adds a code, even for a character met before.
int Writer::Font::newCode(char32_t c) {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, c, &g))
        g = 0;
    const std::int32_t advance = hb_font_get_glyph_h_advance(font, g);
    if (cff) {
        // The code is the glyph: the first character met names it.
        if (g >= glyphs.size()) {
            // Glyph 40 right after loading grows the lists to 41; the codes skipped stay at glyph
            // 0 until their own glyph is used.
            glyphs.resize(g + 1, 0);
            unicodes.resize(g + 1, 0);
            advances.resize(g + 1, 0);
        }
        glyphs[g] = g;
        if (!unicodes[g])
            unicodes[g] = c;
        advances[g] = advance;
        return int(g);
    }
    // Codes have to fit the 16 bits of TextRun. The last one given is 65534; after that characters
    // get code 0, the empty glyph.
    if (glyphs.size() >= 0xFFFF)
        return 0;
    // Characters sharing a glyph still get separate codes, so each keeps its own text.
    glyphs.push_back(g);
    unicodes.push_back(c);
    advances.push_back(advance);
    return int(glyphs.size() - 1);
}

Writer::Font::Subset Writer::Font::subset() const {
    Subset s;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    for (unsigned g : glyphs)
        hb_set_add(keep, g);
    hb_set_add(keep, 0);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* t : {"GSUB", "GPOS", "GDEF", "kern", "name", "VORG", "vhea", "vmtx"})
        hb_set_add(drop, tagOf(t));
    // CFF codes are glyph numbers, so the subset must keep the numbering. Other faces are
    // renumbered compactly, which the mapping below makes good.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NOTDEF_OUTLINE |
                                         (cff ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT));
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input);
    hb_face_t* result = plan ? hb_subset_plan_execute_or_fail(plan) : nullptr;
    s.glyphs.assign(glyphs.size(), 0);
    if (result) {
        hb_blob_t* blob = hb_face_reference_blob(result);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        // Copied, since the bytes belong to the blob released next.
        s.font = QByteArray(data, qsizetype(length));
        hb_blob_destroy(blob);
        hb_face_destroy(result);
        // The map belongs to the plan, which is therefore destroyed only at the end. If glyphs 36
        // and 72 are kept with 0 alone, they become 1 and 2, and s.glyphs leads each code to its
        // new number.
        const hb_map_t* map = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (size_t c = 0; c < glyphs.size(); ++c) {
            const hb_codepoint_t g = hb_map_get(map, glyphs[c]);
            s.glyphs[c] = g == HB_MAP_VALUE_INVALID ? 0 : g;
        }
    } else {
        // The subsetter refused the face: the whole face goes, its glyphs as they are.
        hb_blob_t* blob = hb_face_reference_blob(face);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        s.font = QByteArray(data, qsizetype(length));
        hb_blob_destroy(blob);
        s.glyphs = glyphs;
    }
    if (plan)
        hb_subset_plan_destroy(plan);
    hb_subset_input_destroy(input);

    // The tag: the same glyphs of the same face get the same one.
    size_t h = qHash(QByteArray::fromStdString(postscriptName));
    for (unsigned g : glyphs)
        h = h * 1000003u ^ g;
    for (int i = 0; i < 6; ++i) {
        // Base-26 digits, lowest first: a hash of 27 would give B, B and then four As.
        s.tag += char('A' + h % 26);
        h /= 26;
    }
    return s;
}

} // namespace corvanta::pdf
