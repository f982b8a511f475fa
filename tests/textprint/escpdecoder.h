#pragma once

// Reads ESC/P bytes back as a dot-matrix printer with continuous forms would put them on paper: which
// sheet, which line of it, and where across the carriage each character lands. It knows only the
// commands the encoder may send, and fails a test on anything else, so an unexpected byte cannot hide.

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace escp {

struct Glyph {
    int sheet = 0; // from 0
    int line = 0;  // from 0, on its sheet
    double x = 0;  // inches from the carriage's left edge
    double width = 0;
    char c = ' ';
};

struct Paper {
    QList<Glyph> glyphs;
    int pageLength = 0; // lines
    int lpi = 6;
    // Characters that would have ended past the carriage (the printer wraps them onto the next line).
    int pastCarriage = 0;
    QString error; // a byte sequence the decoder does not know; empty when all was understood

    // The glyphs of one line of a sheet, left to right.
    QList<Glyph> line(int sheet, int line) const {
        QList<Glyph> on;
        for (const Glyph& g : glyphs)
            if (g.sheet == sheet && g.line == line)
                on << g;
        std::stable_sort(on.begin(), on.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
        return on;
    }
    // The characters of one line of a sheet, left to right.
    QString text(int sheet, int line) const {
        QString out;
        for (const Glyph& g : this->line(sheet, line))
            out += QLatin1Char(g.c);
        return out;
    }
    // Where a word is printed: its first glyph, or nothing.
    std::optional<Glyph> find(const QString& word) const {
        for (const Glyph& g : glyphs) {
            const QList<Glyph> on = line(g.sheet, g.line);
            const qsizetype at = text(g.sheet, g.line).indexOf(word);
            if (at >= 0)
                return on.at(at);
        }
        return std::nullopt;
    }
};

inline Paper decode(const QByteArray& data, double carriageInches) {
    Paper p;
    int sheet = 0, line = 0;
    double x = 0;
    int pitch = 10;
    bool condensed = false, wide = false;
    auto feed = [&](int lines) {
        line += lines;
        while (p.pageLength > 0 && line >= p.pageLength) {
            line -= p.pageLength;
            ++sheet;
        }
    };
    auto charWidth = [&] {
        double cpi = pitch;
        if (condensed)
            cpi = pitch == 10 ? 120.0 / 7.0 : 20.0;
        return (wide ? 2.0 : 1.0) / cpi;
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        auto arg = [&](qsizetype k) -> int {
            return i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : -1;
        };
        if (b == 0x1B) {
            const int cmd = arg(1);
            switch (cmd) {
            case '@':
                pitch = 10, condensed = false, wide = false, p.lpi = 6;
                i += 1;
                break;
            case '2':
                p.lpi = 6;
                i += 1;
                break;
            case '0':
                p.lpi = 8;
                i += 1;
                break;
            case 'C':
                if (arg(2) == 0) {
                    p.pageLength = arg(3) * p.lpi;
                    i += 3;
                } else {
                    p.pageLength = arg(2);
                    i += 2;
                }
                break;
            case 'P':
                pitch = 10;
                i += 1;
                break;
            case 'M':
                pitch = 12;
                i += 1;
                break;
            case 'g':
                pitch = 15;
                i += 1;
                break;
            case 'W':
                wide = arg(2) == 1;
                i += 2;
                break;
            case 'E':
            case 'F':
            case '4':
            case '5':
                i += 1;
                break;
            case '-':
                i += 2;
                break;
            case '$':
                x = (arg(2) + 256 * arg(3)) / 60.0;
                i += 3;
                break;
            default:
                p.error = QStringLiteral("ESC %1 at byte %2").arg(cmd).arg(i);
                return p;
            }
        } else if (b == 0x0F) {
            condensed = true;
        } else if (b == 0x12) {
            condensed = false;
        } else if (b == '\r') {
            x = 0;
        } else if (b == '\n') {
            feed(1);
        } else if (b == '\f') {
            ++sheet;
            line = 0;
        } else if (b >= 0x20 && b < 0x7F) {
            const double w = charWidth();
            if (x + w > carriageInches + 1e-9) {
                ++p.pastCarriage;
                x += w;
                continue;
            }
            p.glyphs << Glyph{sheet, line, x, w, char(b)};
            x += w;
        } else {
            p.error = QStringLiteral("byte 0x%1 at %2").arg(int(b), 2, 16, QLatin1Char('0')).arg(i);
            return p;
        }
    }
    return p;
}

} // namespace escp
