#pragma once

#include <corvanta/pdf/writer.h>

#include <QByteArray>
#include <QHash>

#include <hb.h>

#include <array>
#include <string>
#include <vector>

class QFont;

namespace corvanta::pdf {

//! A face as the file uses it: the codes its texts are written in, each a glyph and the character it
//! came from (so that a glyph two characters share, as the space and the no-break space, reads back as
//! each), and what the file says of the face.
struct Writer::Font {
    static std::unique_ptr<Font> load(const QFont& font);
    ~Font();
    bool sameFace(const Font& other) const {
        return postscriptName == other.postscriptName && head == other.head;
    }
    //! The code of a character, given one on first use.
    std::uint16_t code(char32_t c) {
        if (c < 0x100) {
            const int k = latin1[c];
            return k >= 0 ? std::uint16_t(k) : std::uint16_t(latin1[c] = newCode(c));
        }
        const auto it = others.constFind(c);
        return it != others.constEnd() ? *it : *others.insert(c, newCode(c));
    }

    struct Subset {
        std::string tag;              // six capitals naming the subset
        QByteArray font;              // the font file of the glyphs used
        std::vector<unsigned> glyphs; // by code: the glyph in that file
    };
    Subset subset() const;

    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    QByteArray head; // the face's head table: its checksum and dates tell faces apart
    unsigned unitsPerEm = 1000;
    unsigned glyphCount = 0;
    //! PostScript outlines: embedded as an OpenType file, their codes the glyphs themselves.
    bool cff = false;
    std::string postscriptName;
    int flags = 32;
    double bbox[4] = {0, 0, 0, 0};
    double italicAngle = 0;
    double capHeight = 0;
    FontMetrics metrics;

    bool used = false;
    int object = 0;
    std::array<int, 256> latin1;
    QHash<char32_t, std::uint16_t> others;
    std::vector<unsigned> glyphs;       // by code
    std::vector<char32_t> unicodes;     // by code; 0: none
    std::vector<std::int32_t> advances; // by code, in font units

private:
    int newCode(char32_t c);
};

} // namespace corvanta::pdf
