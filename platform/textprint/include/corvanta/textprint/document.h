#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace corvanta::textprint {

//! A failure of a text-page job or of one of its devices; what() holds the Portuguese message.
class TextPrintError : public std::runtime_error {
public:
    explicit TextPrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
    //! The message as the user reads it.
    QString message() const { return QString::fromStdString(what()); }
};

//! Width in inches of a wide-carriage dot-matrix printer (136 columns at 10 cpi): how far a text may run
//! past a page's last column and still be printed.
inline constexpr double wideCarriageInches = 13.6;

//! The colour value that asks for the default text colour (black).
inline constexpr quint32 clNone = 0x1FFFFFFF;

//! Style bits of `ImpF`; they combine. 0 means the job's default style.
enum StyleBit : quint16 {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    Expanded = 8, //!< double width; 5 characters per inch unless a pitch bit says otherwise
    Pitch10 = 16,
    Pitch12 = 32,
    Pitch17 = 64,
    Pitch20 = 128,
    Pitch15 = 256,
};

//! Lines per inch of a job (`TamanhoQteLPP`).
enum class LinesPerInch { Seis = 6, Oito = 8 };

//! Default pitch of a job (`FonteTamanhoPadrao`), in characters per inch.
enum class FontPitch { S05cpp = 5, S10cpp = 10, S12cpp = 12, S15cpp = 15, S17cpp = 17, S20cpp = 20 };

//! How letters the printer may lack are sent (`Acentuacao`). Transliterate folds them to plain letters
//! on the raw printer; the graphic and text devices show the text as placed.
enum class AccentMode { Transliterate };

//! The page set-up a job was opened with.
struct PageSetup {
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    LinesPerInch TamanhoQteLPP = LinesPerInch::Seis;
    FontPitch FonteTamanhoPadrao = FontPitch::S10cpp;
    quint16 FonteEstiloPadrao = 0;
    AccentMode Acentuacao = AccentMode::Transliterate;
    int NumerodeCopias = 1;
    QString jobTitle = QStringLiteral("Corvanta");
};

//! One text as placed: line and column from 1, the text, the style bits given (0: default) and colour.
struct PlacedText {
    int line = 1;
    int column = 1;
    QString text;
    quint16 style = 0;
    quint32 color = clNone;
    bool operator==(const PlacedText&) const = default;
};

} // namespace corvanta::textprint

// A page's texts grow by the hundred: moved as bytes, not one by one.
Q_DECLARE_TYPEINFO(corvanta::textprint::PlacedText, Q_RELOCATABLE_TYPE);

namespace corvanta::textprint {

//! One page: its texts in the order they were placed.
struct Page {
    QList<PlacedText> texts;
};

//! A finished or running job: its set-up and pages, before any device sees it.
struct Document {
    PageSetup setup;
    QList<Page> pages;
};

//! The print attributes a style resolves to on a job's set-up.
struct TextFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool expanded = false;
    //! The base pitch (10, 12, 15, 17 or 20); expanded halves it.
    FontPitch pitch = FontPitch::S10cpp;
    //! Characters per inch actually printed (17 is the condensed 10, 120/7).
    double charsPerInch() const;
    bool operator==(const TextFormat&) const = default;
};

//! Characters per inch of a pitch (S17cpp is 120/7, the printers' condensed pica).
double charsPerInch(FontPitch pitch);

//! Resolves style bits: 0 takes `FonteEstiloPadrao`; without a pitch bit the default pitch applies, and
//! expanded alone prints 5 characters per inch. With several pitch bits, 10, 12, 15, 17, 20 win in this
//! order.
TextFormat resolveFormat(quint16 style, const PageSetup& setup);

//! The lines a page holds: `TamanhoQteLinhas`, or more when a text lies below the last line.
int pageLineCount(const Document& doc, int pageIndex);

//! How far from the left edge, in inches, the furthest text of the job ends, each character at its
//! pitch: more than the page's width when a text runs past the last column.
double textExtentInches(const Document& doc);

//! A page as text cells: one string per line, each text laid from its column one character per cell
//! (later texts overwrite earlier ones, control characters become blanks), trailing blanks cut.
QStringList pageLines(const Document& doc, int pageIndex);

//! Whether a character may reach a device as it stands (not a C0 or C1 control code nor DEL).
inline bool isPrintableCell(QChar c) {
    const char16_t u = c.unicode();
    return !(u < 0x20 || (u >= 0x7F && u <= 0x9F));
}

} // namespace corvanta::textprint
