/*
 * Trims, pads and folds text for the fields of printed pages, and formats numbers through
 * core::formatFloat. The trimming and padding functions treat only the plain space as blank.
 * AlinhaDireita and AlinhaEsquerda share one path: semBrancos gives a view of the trimmed text,
 * and comBrancos builds the padded result from it in a single string. Texts to change come in by
 * value, so the caller's own string is left as it was.
 */
#include "rotinas_texto.h"

#include <corvanta/core/format.h>

#include <algorithm>

namespace corvanta::patch {

namespace {

const QChar kBlank = QLatin1Char(' ');

// The folding of TiraAcentos: ranges of characters and the one character each becomes.
constexpr struct {
    char16_t first;
    char16_t last;
    char16_t to;
} kFolds[] = {
    {0x0022, 0x0022, u' '}, {0x0027, 0x0027, u' '}, {0x00A1, 0x00A1, u'I'}, {0x00A2, 0x00A2, u'c'},
    {0x00A3, 0x00A4, u' '}, {0x00A5, 0x00A5, u'y'}, {0x00A6, 0x00A6, u'a'}, {0x00A7, 0x00A7, u'o'},
    {0x00A9, 0x00A9, u' '}, {0x00AA, 0x00AA, u'a'}, {0x00AC, 0x00AC, u' '}, {0x00B0, 0x00B0, u'o'},
    {0x00B1, 0x00B1, u' '}, {0x00B2, 0x00B2, u'2'}, {0x00B3, 0x00B3, u'3'}, {0x00B5, 0x00B5, u'u'},
    {0x00B6, 0x00B6, u' '}, {0x00BA, 0x00BA, u'o'}, {0x00BC, 0x00BF, u' '}, {0x00C0, 0x00C6, u'A'},
    {0x00C7, 0x00C7, u'C'}, {0x00C8, 0x00CB, u'E'}, {0x00CC, 0x00CF, u'I'}, {0x00D0, 0x00D0, u'D'},
    {0x00D1, 0x00D1, u'N'}, {0x00D2, 0x00D6, u'O'}, {0x00D8, 0x00D8, u'O'}, {0x00D9, 0x00DB, u'U'},
    {0x00DD, 0x00DD, u'Y'}, {0x00DE, 0x00DE, u' '}, {0x00DF, 0x00DF, u'b'}, {0x00E0, 0x00E6, u'a'},
    {0x00E7, 0x00E7, u'c'}, {0x00E8, 0x00EB, u'e'}, {0x00EC, 0x00EF, u'i'}, {0x00F1, 0x00F1, u'n'},
    {0x00F2, 0x00F6, u'o'}, {0x00F7, 0x00F7, u' '}, {0x00F8, 0x00F8, u'o'}, {0x00F9, 0x00FB, u'u'},
    {0x00FD, 0x00FD, u'y'}, {0x00FE, 0x00FE, u' '}, {0x00FF, 0x00FF, u'y'}, {0x0152, 0x0152, u'R'},
    {0x0153, 0x0153, u'S'}, {0x0160, 0x0160, u'S'}, {0x0178, 0x0178, u'Y'}, {0x017D, 0x017D, u'Z'},
    {0x017E, 0x017E, u'z'}, {0x0192, 0x0192, u'f'}, {0x201D, 0x201D, u' '}, {0x2020, 0x2021, u' '},
};

} // namespace

QString RepeteCaractere(QChar caractere, int quantidade) {
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

namespace {

// The text's own characters without its blanks at both ends.
QStringView semBrancos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // The end is trimmed first and then bounds the start, so a text of blanks alone ends with both
    // at 0 and gives an empty view.
    while (fim > 0 && texto.at(fim - 1) == kBlank)
        --fim;
    while (inicio < fim && texto.at(inicio) == kBlank)
        ++inicio;
    // The view points into texto, which must outlive it.
    return QStringView(texto).mid(inicio, fim - inicio);
}

// Every field of every page is padded here: one string made, with its blanks and the text in place.
QString comBrancos(qsizetype antes, QStringView texto, qsizetype depois) {
    // antes and depois must not be negative; the callers clamp them or compare sizes first.
    QString out(antes + texto.size() + depois, kBlank);
    std::copy(texto.begin(), texto.end(), out.begin() + antes);
    return out;
}

} // namespace

QString TiraBrancosDireita(QString texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == kBlank)
        --n;
    texto.truncate(n);
    return texto;
}

QString TiraBrancosEsquerda(QString texto) {
    qsizetype n = 0;
    while (n < texto.size() && texto.at(n) == kBlank)
        ++n;
    texto.remove(0, n);
    return texto;
}

QString TiraBrancos(QString texto) {
    const QStringView sem = semBrancos(texto);
    return sem.size() == texto.size() ? texto : sem.toString();
}

// The field widths count the text as given, blanks at its ends included.
QString AlinhaDireita(QString texto, int largura) {
    // For ab with one blank at each end and largura 6, the four given characters leave n = 2, so
    // the result is two blanks and ab. A text longer than largura gets no blanks.
    const qsizetype n = qMax<qsizetype>(qsizetype(largura) - texto.size(), 0);
    return comBrancos(n, semBrancos(texto), 0);
}

QString AlinhaEsquerda(QString texto, int largura) {
    const qsizetype n = qMax<qsizetype>(qsizetype(largura) - texto.size(), 0);
    return comBrancos(0, semBrancos(texto), n);
}

QString CompletaEsquerda(QString texto, int largura) {
    // Unlike in AlinhaDireita, blanks in the text are kept, so a shorter text comes out with
    // exactly largura characters.
    if (texto.size() < largura)
        return comBrancos(largura - texto.size(), texto, 0);
    return texto;
}

QString TiraAcentos(QString texto) {
    for (QChar& c : texto) {
        const char16_t u = c.unicode();
        for (const auto& f : kFolds) {
            // The first range holding the character decides, and a character in none is kept: ã is
            // 0x00E3, inside 0x00E0 to 0x00E6, and becomes a.
            if (u >= f.first && u <= f.last) {
                c = QChar(f.to);
                break;
            }
        }
    }
    return texto;
}

QString fmt(const QString& mask, double value) {
    return core::formatFloat(mask, value);
}

} // namespace corvanta::patch
