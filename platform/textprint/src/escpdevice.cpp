/*
 * Turns a text document into an ESC/P byte stream and delivers it to a file or to a print queue.
 * output() builds the whole stream in memory with encode(), so nothing is opened or started until
 * the job is complete. encode() resets the printer, sets line spacing and form length, then places
 * each run by absolute position, sending formatCommands() on a change of format and
 * transliterate() for the text. The queue path pipes the bytes to an external program and waits
 * for it; failures of either delivery are raised as TextPrintError.
 */
#include <corvanta/textprint/escp.h>

#include "runs_p.h"

#include <corvanta/core/outputfile.h>

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace corvanta::textprint {

namespace {

constexpr char ESC = 0x1B;

// Letters that do not decompose into a plain letter and a mark, each folded to one cell.
constexpr struct {
    char16_t from;
    char to;
} kFolds[] = {
    {0x00A0, ' '}, {0x00A1, '!'}, {0x00A2, 'c'}, {0x00A3, 'L'}, {0x00A5, 'Y'}, {0x00A7, 'S'},  {0x00A9, 'C'},
    {0x00AA, 'a'}, {0x00AB, '"'}, {0x00AD, '-'}, {0x00AE, 'R'}, {0x00B0, 'o'}, {0x00B2, '2'},  {0x00B3, '3'},
    {0x00B5, 'u'}, {0x00B7, '.'}, {0x00B9, '1'}, {0x00BA, 'o'}, {0x00BB, '"'}, {0x00BF, '?'},  {0x00C6, 'A'},
    {0x00D0, 'D'}, {0x00D7, 'x'}, {0x00D8, 'O'}, {0x00DE, 'T'}, {0x00DF, 's'}, {0x00E6, 'a'},  {0x00F0, 'd'},
    {0x00F7, '/'}, {0x00F8, 'o'}, {0x00FE, 't'}, {0x0110, 'D'}, {0x0111, 'd'}, {0x0141, 'L'},  {0x0142, 'l'},
    {0x0152, 'O'}, {0x0153, 'o'}, {0x2010, '-'}, {0x2013, '-'}, {0x2014, '-'}, {0x2018, '\''}, {0x2019, '\''},
    {0x201A, ','}, {0x201C, '"'}, {0x201D, '"'}, {0x201E, '"'}, {0x2022, '*'}, {0x2026, '.'},  {0x20AC, 'E'},
};

// The letter a character decomposes to, when that is plain ASCII; otherwise '?'.
char plainLetter(QChar c) {
    // Canonical decomposition puts the base letter first: é (U+00E9) becomes 'e' followed by
    // U+0301, so the first element is the answer.
    const QString base = QString(c).normalized(QString::NormalizationForm_D);
    if (!base.isEmpty() && base.at(0).unicode() >= 0x20 && base.at(0).unicode() < 0x7F)
        return char(base.at(0).unicode());
    return '?';
}

void appendCommand(QByteArray& out, std::initializer_list<char> bytes) {
    for (char b : bytes)
        out += b;
}

} // namespace

// Gives exactly one byte for each UTF-16 unit, whatever the input, so the characters after a
// replaced one keep their columns.
char EscpDevice::transliterate(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F)
        return char(u);
    if (!isPrintableCell(c))
        return ' ';
    // The folds must be tried before the decomposition: Æ has none, so plainLetter() would turn it
    // into '?' instead of 'A'.
    for (const auto& f : kFolds) {
        if (f.from == u)
            return f.to;
    }
    // The accented letters of Latin-1 come on every page: their plain letters are worked out once.
    static const std::array<char, 0x100> latin1 = [] {
        // Entries below 0xC0 stay zero; the range test before the lookup keeps them from being
        // sent as NUL bytes.
        std::array<char, 0x100> t{};
        for (char16_t v = 0xC0; v < 0x100; ++v)
            t[v] = plainLetter(QChar(v));
        return t;
    }();
    if (u >= 0xC0 && u < 0x100)
        return latin1[u];
    return plainLetter(c);
}

// Sends every attribute, including those that are off, so the result does not depend on the format
// the printer had before.
QByteArray EscpDevice::formatCommands(const TextFormat& f) {
    QByteArray out;
    switch (f.pitch) {
    case FontPitch::S05cpp:
    case FontPitch::S10cpp:
        // 0x12 cancels condensed printing and 0x0F turns it on. Each pitch sends one of them,
        // otherwise a run after a condensed one would stay narrow.
        appendCommand(out, {ESC, 'P', 0x12});
        break;
    case FontPitch::S12cpp:
        appendCommand(out, {ESC, 'M', 0x12});
        break;
    case FontPitch::S15cpp:
        appendCommand(out, {ESC, 'g', 0x12});
        break;
    case FontPitch::S17cpp: // condensed pica
        appendCommand(out, {ESC, 'P', 0x0F});
        break;
    case FontPitch::S20cpp: // condensed elite
        appendCommand(out, {ESC, 'M', 0x0F});
        break;
    }
    appendCommand(out, {ESC, 'W', char(f.expanded ? 1 : 0)});
    appendCommand(out, {ESC, f.bold ? 'E' : 'F'});
    appendCommand(out, {ESC, f.italic ? '4' : '5'});
    appendCommand(out, {ESC, '-', char(f.underline ? 1 : 0)});
    return out;
}

// A width of one inch or less is ignored and the previous one stays in force.
void EscpDevice::setCarriageWidth(double inches) {
    if (inches > 1)
        carriage_ = inches;
}

QByteArray EscpDevice::encode(const Document& doc, double carriageWidth) {
    QByteArray out;
    // The enum's numeric value is the lines per inch itself, which is why it can serve as a
    // divisor below.
    const int lpi = int(doc.setup.TamanhoQteLPP);
    // The reset comes first because it would undo any setting sent before it.
    appendCommand(out, {ESC, '@'});
    // Line spacing goes before the form length, since ESC C with a line count measures the form at
    // the spacing then in force.
    appendCommand(out, {ESC, doc.setup.TamanhoQteLPP == LinesPerInch::Oito ? '0' : '2'});
    const int lines = doc.setup.TamanhoQteLinhas;
    if (lines >= 1 && lines <= 127) {
        appendCommand(out, {ESC, 'C', char(lines)});
    } else {
        // Too many lines for the one-byte count: the length is given in whole inches, rounded up.
        // 130 lines at 6 per inch give (130 + 5) / 6 = 22 inches. Outside 1 to 22 no length is
        // sent and the printer keeps its own.
        const int inches = (lines + lpi - 1) / lpi;
        if (inches >= 1 && inches <= 22)
            appendCommand(out, {ESC, 'C', 0, char(inches)});
    }
    // The printer keeps its selected format across lines and pages; it is sent again only when it changes.
    std::optional<TextFormat> selected;
    // Only an estimate of 40 bytes a line to spare reallocations; the buffer still grows when a
    // page needs more.
    out.reserve(out.size() + doc.pages.size() * doc.setup.TamanhoQteLinhas * 40);
    for (int p = 0; p < doc.pages.size(); ++p) {
        const QList<QList<detail::Run>> runs = detail::pageRuns(doc, p, carriageWidth);
        // A line below the form's last would be fed onto the next sheet and push every later page down.
        qsizetype last = std::min<qsizetype>(runs.size(), std::max(lines, 1));
        // Trailing empty lines are dropped because the form feed skips them anyway. An empty page
        // ends with last at 0 and still ejects its sheet.
        while (last > 0 && runs.at(last - 1).isEmpty())
            --last;
        for (qsizetype l = 0; l < last; ++l) {
            for (const detail::Run& r : runs.at(l)) {
                // ESC $ takes the distance from the left margin in 1/60 inch, low byte first. A
                // run at 5 inches gives 300, or 0x012C, sent as 0x2C 0x01; the cap keeps the value
                // within two bytes.
                const int pos = int(std::min(std::lround(r.x * 60.0), 0xFFFFL));
                appendCommand(out, {ESC, '$', char(pos & 0xFF), char((pos >> 8) & 0xFF)});
                if (!selected || !(*selected == r.format)) {
                    out += formatCommands(r.format);
                    selected = r.format;
                }
                for (QChar c : r.text)
                    out += transliterate(c);
            }
            // No line feed after the last line: on a full form it would move to the next sheet,
            // and the form feed would then eject that one too.
            if (l + 1 < last)
                out += "\r\n";
        }
        out += "\r\f";
    }
    return out;
}

EscpDevice EscpDevice::toFile(const QString& path) {
    EscpDevice d;
    d.target_ = path;
    return d;
}

EscpDevice EscpDevice::toQueue(const QString& queue, const QString& lpProgram) {
    EscpDevice d;
    d.toQueue_ = true;
    d.target_ = queue;
    d.lpProgram_ = lpProgram;
    return d;
}

void EscpDevice::output(const Document& doc) {
    const QByteArray data = encode(doc, carriage_);
    if (toQueue_) {
        // The stream holds each page once; the copies are left to the print program. The file
        // branch writes a single copy.
        submitRawJob(lpProgram_, target_, data, doc.setup.NumerodeCopias, doc.setup.jobTitle);
        return;
    }
    try {
        core::OutputFile::write(target_, data);
    } catch (const core::FileError& e) {
        throw TextPrintError(QString::fromUtf8(e.what()));
    }
}

// Blocks the caller until the program ends or a time limit passes. An empty queue leaves out -d,
// so lp picks its default destination.
void submitRawJob(const QString& lpProgram, const QString& queue, const QByteArray& data, int copies,
                  const QString& title) {
    QStringList args;
    if (!queue.isEmpty())
        args << QStringLiteral("-d") << queue;
    // The raw option makes CUPS pass the bytes on unfiltered; otherwise the escape codes could be
    // handled as text to be formatted.
    args << QStringLiteral("-o") << QStringLiteral("raw") << QStringLiteral("-n") << QString::number(copies);
    if (!title.isEmpty())
        args << QStringLiteral("-t") << title;
    QProcess lp;
    lp.setProcessChannelMode(QProcess::SeparateChannels);
    lp.start(lpProgram, args);
    if (!lp.waitForStarted(10000))
        throw TextPrintError(QStringLiteral("Não foi possível executar o programa de impressão \"%1\" (%2). "
                                            "Verifique se o CUPS está instalado (pacote cups-client).")
                                 .arg(lpProgram, lp.errorString()));
    lp.write(data);
    // lp reads its standard input to the end, so without closing the channel it would wait for
    // more data until the time limit. Data still buffered is written before the close takes
    // effect.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(120000)) {
        lp.kill();
        // Gives the killed process time to end, so that the QProcess is not destroyed while it is
        // still running.
        lp.waitForFinished(5000);
        throw TextPrintError(
            QStringLiteral(
                "O programa de impressão \"%1\" não respondeu; o trabalho pode não ter sido impresso.")
                .arg(lpProgram));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        const QString where = queue.isEmpty() ? QStringLiteral("a impressora padrão")
                                              : QStringLiteral("a fila \"%1\"").arg(queue);
        // The exit code means nothing after a crash, so that case gets its own wording.
        const QString how = lp.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("o programa \"%1\" terminou de forma anormal").arg(lpProgram)
                                : QStringLiteral("código %1").arg(lp.exitCode());
        throw TextPrintError(QStringLiteral("Falha ao enviar a impressão para %1 (%2)%3")
                                 .arg(where, how, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
}

} // namespace corvanta::textprint
