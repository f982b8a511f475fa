#include "runs_p.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvanta::textprint {

double charsPerInch(FontPitch pitch) {
    switch (pitch) {
    case FontPitch::S05cpp:
        return 5.0;
    case FontPitch::S10cpp:
        return 10.0;
    case FontPitch::S12cpp:
        return 12.0;
    case FontPitch::S15cpp:
        return 15.0;
    case FontPitch::S17cpp:
        return 120.0 / 7.0;
    case FontPitch::S20cpp:
        return 20.0;
    }
    return 10.0;
}

double TextFormat::charsPerInch() const {
    const double base = textprint::charsPerInch(pitch);
    return expanded ? base / 2 : base;
}

TextFormat resolveFormat(quint16 style, const PageSetup& setup) {
    if (style == 0)
        style = setup.FonteEstiloPadrao;
    TextFormat f;
    f.bold = style & Bold;
    f.italic = style & Italic;
    f.underline = style & Underline;
    f.expanded = style & Expanded;
    if (style & Pitch10)
        f.pitch = FontPitch::S10cpp;
    else if (style & Pitch12)
        f.pitch = FontPitch::S12cpp;
    else if (style & Pitch15)
        f.pitch = FontPitch::S15cpp;
    else if (style & Pitch17)
        f.pitch = FontPitch::S17cpp;
    else if (style & Pitch20)
        f.pitch = FontPitch::S20cpp;
    else if (f.expanded)
        f.pitch = FontPitch::S10cpp; // double-width pica: 5 per inch
    else
        f.pitch = setup.FonteTamanhoPadrao;
    if (f.pitch == FontPitch::S05cpp) {
        f.pitch = FontPitch::S10cpp;
        f.expanded = true;
    }
    return f;
}

int pageLineCount(const Document& doc, int pageIndex) {
    int lines = doc.setup.TamanhoQteLinhas;
    for (const PlacedText& t : doc.pages.at(pageIndex).texts)
        lines = std::max(lines, t.line);
    return lines;
}

double textExtentInches(const Document& doc) {
    const double columnWidth = 1.0 / charsPerInch(doc.setup.FonteTamanhoPadrao);
    double extent = 0;
    for (const Page& page : doc.pages)
        for (const PlacedText& t : page.texts)
            if (!t.text.isEmpty())
                extent = std::max(extent, (t.column - 1) * columnWidth +
                                              double(t.text.size()) /
                                                  resolveFormat(t.style, doc.setup).charsPerInch());
    return extent;
}

namespace {

struct Cell {
    int text = -1; // index of the owning text in the page
    int pos = 0;   // character of that text
};

// Which text owns each cell of every line; the last text placed on a cell wins. One block for the page,
// a row per line as wide as the page's longest line: pages are settled by the thousand.
struct Owners {
    qsizetype width = 0;
    std::vector<qsizetype> lineEnd; // cells of each line up to the end of its last text
    std::vector<Cell> cells;
    const Cell* line(qsizetype l) const { return cells.data() + l * width; }
};

Owners cellOwners(const Document& doc, int pageIndex) {
    const Page& page = doc.pages.at(pageIndex);
    Owners o;
    o.lineEnd.assign(size_t(pageLineCount(doc, pageIndex)), 0);
    for (const PlacedText& t : page.texts) {
        const qsizetype end = t.column - 1 + t.text.size();
        o.width = std::max(o.width, end);
        qsizetype& lineEnd = o.lineEnd[size_t(t.line - 1)];
        lineEnd = std::max(lineEnd, end);
    }
    o.cells.assign(o.lineEnd.size() * size_t(o.width), Cell{});
    for (qsizetype i = 0; i < page.texts.size(); ++i) {
        const PlacedText& t = page.texts.at(i);
        Cell* cells = o.cells.data() + (t.line - 1) * o.width + (t.column - 1);
        for (qsizetype k = 0; k < t.text.size(); ++k)
            cells[k] = Cell{int(i), int(k)};
    }
    return o;
}

QChar cellChar(QChar c) {
    return isPrintableCell(c) ? c : QLatin1Char(' ');
}

// The page's lines, each as its cells show it with trailing blanks cut, handed to out one by one. The
// texts are painted in the order they were placed, so the last one on a cell wins, as in cellOwners.
template <typename Out> void forEachPageLine(const Document& doc, int pageIndex, Out&& out) {
    const Page& page = doc.pages.at(pageIndex);
    const qsizetype lines = pageLineCount(doc, pageIndex);
    // Each line is only as wide as its last text reaches: most of a form is blank, and its blank lines
    // cost nothing. start[l] is where line l begins in the grid, start[l + 1] where it ends.
    QVarLengthArray<qsizetype, 128> start(lines + 1, 0);
    for (const PlacedText& t : page.texts)
        start[t.line] = std::max(start[t.line], t.column - 1 + t.text.size());
    for (qsizetype l = 0; l < lines; ++l)
        start[l + 1] += start[l];
    QVarLengthArray<char16_t, 8192> grid(start[lines], u' ');
    for (const PlacedText& t : page.texts) {
        char16_t* cells = grid.data() + start[t.line - 1] + (t.column - 1);
        const QChar* chars = t.text.constData();
        for (qsizetype k = 0; k < t.text.size(); ++k)
            cells[k] = cellChar(chars[k]).unicode();
    }
    for (qsizetype l = 0; l < lines; ++l) {
        const char16_t* line = grid.constData() + start[l];
        qsizetype n = start[l + 1] - start[l];
        while (n > 0 && line[n - 1] == u' ')
            --n;
        out(QStringView(line, n));
    }
}

} // namespace

QStringList pageLines(const Document& doc, int pageIndex) {
    QStringList out;
    forEachPageLine(doc, pageIndex, [&out](QStringView line) { out << line.toString(); });
    return out;
}

void appendPageText(const Document& doc, int pageIndex, QString& out) {
    forEachPageLine(doc, pageIndex, [&out](QStringView line) {
        out += line;
        out += QLatin1Char('\n');
    });
}

void appendPageUtf8(const Document& doc, int pageIndex, QByteArray& out) {
    forEachPageLine(doc, pageIndex, [&out](QStringView line) {
        // Most lines are plain ASCII: their bytes go straight in, and only a line that is not is encoded.
        const qsizetype at = out.size();
        out.resize(at + line.size() + 1);
        char* bytes = out.data() + at;
        char16_t all = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t u = line[i].unicode();
            all |= u;
            bytes[i] = char(u);
        }
        bytes[line.size()] = '\n';
        if (all >= 0x80) {
            out.truncate(at);
            out += line.toUtf8();
            out += '\n';
        }
    });
}

namespace detail {

QList<QList<Run>> pageRuns(const Document& doc, int pageIndex, double paperWidth) {
    const Page& page = doc.pages.at(pageIndex);
    const double columnWidth = 1.0 / charsPerInch(doc.setup.FonteTamanhoPadrao);
    QList<QList<Run>> out;
    const Owners o = cellOwners(doc, pageIndex);
    out.reserve(qsizetype(o.lineEnd.size()));
    for (size_t l = 0; l < o.lineEnd.size(); ++l) {
        const Cell* cells = o.line(qsizetype(l));
        const qsizetype end = o.lineEnd[l];
        QList<Run> runs;
        qsizetype c = 0;
        while (c < end) {
            const Cell first = cells[c];
            if (first.text < 0) {
                ++c;
                continue;
            }
            qsizetype n = 1;
            while (c + n < end && cells[c + n].text == first.text && cells[c + n].pos == first.pos + n)
                ++n;
            const PlacedText& t = page.texts.at(first.text);
            Run r;
            r.format = resolveFormat(t.style, doc.setup);
            r.color = t.color;
            r.x = (t.column - 1) * columnWidth + double(first.pos) / r.format.charsPerInch();
            // Past the paper's edge a printer would wrap the rest onto the next line.
            const qsizetype fits = qsizetype(std::floor((paperWidth - r.x) * r.format.charsPerInch() + 1e-9));
            const qsizetype printed = std::max<qsizetype>(std::min(n, fits), 0);
            const QStringView shown = QStringView(t.text).mid(first.pos, printed);
            if (std::all_of(shown.begin(), shown.end(), isPrintableCell)) {
                // Most runs are a whole text as placed: it is shared, not copied.
                r.text = printed == t.text.size() ? t.text : shown.toString();
            } else {
                r.text.resize(printed);
                std::transform(shown.begin(), shown.end(), r.text.begin(), cellChar);
            }
            if (!r.text.isEmpty())
                runs << std::move(r);
            c += n;
        }
        std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.x < b.x; });
        out << std::move(runs);
    }
    return out;
}

} // namespace detail

} // namespace corvanta::textprint
