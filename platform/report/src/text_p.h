#pragma once

#include <corvanta/report/page.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

namespace corvanta::report {

//! The Qt font of a report font; the same for measuring and drawing, so both agree.
QFont toQFont(const Font& font);

//! What tells report fonts apart for measuring and drawing (the colour aside), as a hash key.
struct FontKey {
    FontKey(const Font& f, bool withSize = true)
        : name(f.name), size(withSize ? f.size : 0),
          style((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (withSize && f.underline ? 4 : 0) |
                (withSize && f.strikeOut ? 8 : 0)) {}
    QString name;
    double size;
    int style;
    bool operator==(const FontKey&) const = default;
};

inline size_t qHash(const FontKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.name, k.size, k.style);
}

//! The Latin-1 characters whose advance Qt's shaping of the font decides from the character and the one
//! after it alone (a kerning pair at most): no substitution, no contextual positioning, a glyph of the
//! font's own. Empty when the font does anything else with them.
std::bitset<256> pairLocalLatin1(const QFont& font);

//! Measures texts in millimetres at a fixed high resolution, independent of the screen.
class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();
    double width(const Font& font, const QString& text);
    double lineHeight(const Font& font);
    //! Breaks text into lines no wider than widthMm, at blanks; empty lines are kept, and a word wider
    //! than the box is cut where it must be so that nothing is lost.
    QStringList wrap(const Font& font, const QString& text, double widthMm);

    struct Metrics;

private:
    Metrics& metrics(const Font& font);
    QImage device_;
    QHash<FontKey, std::shared_ptr<Metrics>> cache_;
    // Texts come in runs of one font: the last one found skips building its key.
    Font lastFont_;
    Metrics* last_ = nullptr;
};

} // namespace corvanta::report
