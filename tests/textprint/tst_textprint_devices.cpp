/*
 * Checks byte for byte, or by reading the result back, what the text, ESC/P, PDF and printer
 * devices make of a Document. Tests build small documents with makeDoc and page, whose texts carry
 * a 1-based line and column, and hand them to a device or straight to its encoder. ESC/P output is
 * compared with hand-built bytes or decoded into a picture of the paper; PDF output is measured
 * through pdftotext. Failure tests expect a TextPrintError, in two cases with its Portuguese
 * wording. File and queue tests write into one temporary directory shared by the whole run, so
 * each test uses its own file names.
 */
#include "../pdf_text.h"
#include "escpdecoder.h"

#include <corvanta/textprint/device.h>
#include <corvanta/textprint/escp.h>
#include <corvanta/textprint/textprinter.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace corvanta::textprint;

namespace {

// Kept as a constant rather than written as a hex escape inside string literals: there the escape
// would swallow a following hex digit, so ESC followed by C or E would come out as one wrong
// character.
const char ESC = 0x1B;

// Takes ints so that zero bytes and values above 127 can be listed as they are. A zero matters in
// commands such as ESC $ 0 0, which a plain C string would cut short.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

// Sets the four page values these tests depend on and leaves the rest of the setup at its
// defaults; a test needing more, such as copies or a title, sets it on the returned document.
Document makeDoc(int lines, int columns, LinesPerInch lpi, FontPitch pitch, QList<Page> pages) {
    Document doc;
    doc.setup.TamanhoQteLinhas = lines;
    doc.setup.TamanhoQteColunas = columns;
    doc.setup.TamanhoQteLPP = lpi;
    doc.setup.FonteTamanhoPadrao = pitch;
    doc.pages = std::move(pages);
    return doc;
}

Page page(QList<PlacedText> texts) {
    return Page{std::move(texts)};
}

// A file that cannot be opened reads as empty, so a device that wrote nothing shows up as a failed
// comparison against the expected bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// Qt Test calls the private slots in declaration order. A slot ending in _data runs first and
// supplies the rows for the slot of the same name, which then runs once per row and fetches the
// columns by name.
class TestTextPrintDevices : public QObject {
    Q_OBJECT

private slots:
    void textRender();
    void textFileIsUtf8();
    void textFileShowsWhatEachCellShows();
    void textDeviceReportsUnwritableFile();
    void escpHeader_data();
    void escpHeader();
    void escpFormatCommands_data();
    void escpFormatCommands();
    void escpWholeJob();
    void escpPosition_data();
    void escpPosition();
    void escpOverwriteSplitsRuns();
    void escpDataCannotCarryControlCodes();
    void escpFormatSentOnlyWhenItChanges();
    void escpStopsAtTheCarriageEdge_data();
    void escpStopsAtTheCarriageEdge();
    void escpPrintsAnExpandedTextPastTheLastColumn_data();
    void escpPrintsAnExpandedTextPastTheLastColumn();
    void escpLinesBelowThePageNeverShiftTheNextPage();
    void pdfPageLeavesRoomForTextPastTheLastColumn();
    void escpTransliteration_data();
    void escpTransliteration();
    void escpEveryCharacterIsOnePrintableByte();
    void escpToFile();
    void rawQueueGetsArgumentList();
    void rawQueueFailures_data();
    void rawQueueFailures();
    void pdfWrittenAndReadable();
    void pdfLineOfSeveralFaces_data();
    void pdfLineOfSeveralFaces();
    void printerDeviceMissingPrinter();

private:
    // Lives as long as the test object and removes its contents when destroyed. Row-driven tests
    // reuse one name here, so each row overwrites the file of the row before.
    QTemporaryDir tmp_;
    // Declared outside the private slots, because Qt Test would otherwise treat it as a test.
    QString fakeLp(const QString& body);
};

void TestTextPrintDevices::textRender() {
    const Document doc = makeDoc(3, 20, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{1, 1, "ABC"}, {3, 4, "X  "}, {1, 2, "b"}}), page({}),
                                  page({{1, 1, QStringLiteral("Ção")}, {5, 2, "fim"}})});
    // Each page is filled up to its 3 lines, which is why the empty one gives three newlines. The
    // form feed stands between pages, with none after the last.
    QCOMPARE(TextDevice::render(doc), QStringLiteral("AbC\n\n   X\n"
                                                     "\f\n\n\n"
                                                     "\fÇão\n\n\n\n fim\n"));
}

void TestTextPrintDevices::textFileIsUtf8() {
    const QString path = tmp_.filePath(QStringLiteral("job.txt"));
    const Document doc =
        makeDoc(2, 10, LinesPerInch::Seis, FontPitch::S10cpp, {page({{2, 3, QStringLiteral("INSCRIÇÃO")}})});
    TextDevice(path).output(doc);
    QCOMPARE(readFile(path), QByteArray("\n  INSCRI\xC3\x87\xC3\x83O\n"));
}

// The file's bytes of a page where later texts overwrite earlier ones, a control character stands in a
// text and plain lines sit beside accented ones; a second page after a form feed.
void TestTextPrintDevices::textFileShowsWhatEachCellShows() {
    const QString path = tmp_.filePath(QStringLiteral("cells.txt"));
    // The tab takes exactly one cell, as a blank: column 6 is empty, column 7 holds the tab and Z
    // lands in column 8, which gives two blanks after E. The star is placed after the accented
    // text but to its left, so placing order must not decide the order in the file.
    const Document doc = makeDoc(2, 20, LinesPerInch::Seis, FontPitch::S10cpp,
                                 {page({{1, 1, QStringLiteral("ABCDE")},
                                        {1, 3, QStringLiteral("x")},
                                        {1, 7, QStringLiteral("\tZ")},
                                        {2, 3, QStringLiteral("AÇÃO   ")},
                                        {2, 1, QStringLiteral("*")}}),
                                  page({{1, 1, QStringLiteral("fim")}})});
    TextDevice(path).output(doc);
    QCOMPARE(readFile(path), QByteArray("ABxDE  Z\n* A\xC3\x87\xC3\x83O\n\ffim\n\n"));
}

void TestTextPrintDevices::textDeviceReportsUnwritableFile() {
    const Document doc = makeDoc(2, 10, LinesPerInch::Seis, FontPitch::S10cpp, {page({})});
    // The parent directories do not exist, and the device must report that with an exception
    // rather than create them or return quietly.
    QVERIFY_THROWS_EXCEPTION(TextPrintError,
                             TextDevice(tmp_.filePath(QStringLiteral("no/such/dir/job.txt"))).output(doc));
}

void TestTextPrintDevices::escpHeader_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lpi");
    QTest::addColumn<QByteArray>("expected");

    // The line spacing goes out before the page length, since the printer counts a length in lines
    // by the spacing in force at that moment.
    QTest::newRow("host's page: 72 lines at 1/6\"") << 72 << 6 << bytes({ESC, '@', ESC, '2', ESC, 'C', 72});
    QTest::newRow("Tivoro: 100 lines at 1/8\"") << 100 << 8 << bytes({ESC, '@', ESC, '0', ESC, 'C', 100});
    // The one-byte length in lines goes up to 127. A longer page is given in whole inches, rounded
    // up: 130 lines at 8 per inch are 16.25 inches, sent as ESC C 0 17.
    QTest::newRow("127 lines, the most in lines") << 127 << 8 << bytes({ESC, '@', ESC, '0', ESC, 'C', 127});
    QTest::newRow("130 lines at 1/8\": 17 inches")
        << 130 << 8 << bytes({ESC, '@', ESC, '0', ESC, 'C', 0, 17});
    // 150 lines at 6 per inch are 25 inches, more than the command can express, so no length is
    // sent and the printer keeps the one it has.
    QTest::newRow("longer than 22 inches: left as set") << 150 << 6 << bytes({ESC, '@', ESC, '2'});
}

void TestTextPrintDevices::escpHeader() {
    QFETCH(int, lines);
    QFETCH(int, lpi);
    QFETCH(QByteArray, expected);
    const Document doc = makeDoc(lines, 80, LinesPerInch(lpi), FontPitch::S10cpp, {page({})});
    // The single page is empty, so nothing but its closing carriage return and form feed follows
    // the header.
    QCOMPARE(EscpDevice::encode(doc), expected + "\r\f");
}

void TestTextPrintDevices::escpFormatCommands_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("expected");

    // default pitch 20 cpi
    const QByteArray plain = bytes({ESC, 'W', 0, ESC, 'F', ESC, '5', ESC, '-', 0});
    // There is no direct command for 20 cpi; it is 12 cpi condensed. In the same way 17 cpi is 10
    // cpi condensed, which is really 120/7, about 17.14 characters per inch.
    QTest::newRow("default: 20 cpi") << 0 << bytes({ESC, 'M', 0x0F}) + plain;
    QTest::newRow("pitch 10") << 16 << bytes({ESC, 'P', 0x12}) + plain;
    QTest::newRow("pitch 12") << 32 << bytes({ESC, 'M', 0x12}) + plain;
    QTest::newRow("pitch 15") << 256 << bytes({ESC, 'g', 0x12}) + plain;
    QTest::newRow("pitch 17") << 64 << bytes({ESC, 'P', 0x0F}) + plain;
    QTest::newRow("pitch 20") << 128 << bytes({ESC, 'M', 0x0F}) + plain;
    // Expanded without a pitch of its own does not double the page's 20 cpi; it falls back to 10
    // cpi at double width, giving 5 characters per inch. With an explicit pitch that pitch is
    // doubled instead, as the last row shows for 12.
    QTest::newRow("expanded") << 8 << bytes({ESC, 'P', 0x12, ESC, 'W', 1, ESC, 'F', ESC, '5', ESC, '-', 0});
    QTest::newRow("bold") << 1 << bytes({ESC, 'M', 0x0F, ESC, 'W', 0, ESC, 'E', ESC, '5', ESC, '-', 0});
    QTest::newRow("italic") << 2 << bytes({ESC, 'M', 0x0F, ESC, 'W', 0, ESC, 'F', ESC, '4', ESC, '-', 0});
    QTest::newRow("underline") << 4 << bytes({ESC, 'M', 0x0F, ESC, 'W', 0, ESC, 'F', ESC, '5', ESC, '-', 1});
    QTest::newRow("all at 12") << 1 + 2 + 4 + 8 + 32
                               << bytes({ESC, 'M', 0x12, ESC, 'W', 1, ESC, 'E', ESC, '4', ESC, '-', 1});
}

void TestTextPrintDevices::escpFormatCommands() {
    QFETCH(int, style);
    QFETCH(QByteArray, expected);
    PageSetup setup;
    setup.FonteTamanhoPadrao = FontPitch::S20cpp;
    // The style is a set of bits, and 0 leaves the pitch to the page setup. Resolving it first is
    // what turns "no pitch given" into the 20 cpi set above.
    QCOMPARE(EscpDevice::formatCommands(resolveFormat(quint16(style), setup)), expected);
}

void TestTextPrintDevices::escpWholeJob() {
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{2, 11, "ABC"}, {2, 1, "Z", Bold}}), page({{1, 1, "P2", Pitch10}})});
    PageSetup s = doc.setup;
    const QByteArray expected =
        bytes({ESC, '@', ESC, '2', ESC, 'C', 72}) + "\r\n" + //
        bytes({ESC, '$', 0, 0}) + EscpDevice::formatCommands(resolveFormat(Bold, s)) + "Z" +
        bytes({ESC, '$', 30, 0}) + EscpDevice::formatCommands(resolveFormat(0, s)) + "ABC" + "\r\f" + //
        bytes({ESC, '$', 0, 0}) + EscpDevice::formatCommands(resolveFormat(Pitch10, s)) + "P2" + "\r\f";
    QCOMPARE(EscpDevice::encode(doc), expected);
}

void TestTextPrintDevices::escpPosition_data() {
    QTest::addColumn<int>("defaultPitch");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("position"); // 1/60 inch

    QTest::newRow("column 1") << 20 << 1 << 0;
    QTest::newRow("20 cpi, column 11: half an inch") << 20 << 11 << 30;
    // 169 columns of 3 sixtieths each make 507, which no longer fits one byte: it is sent as 251
    // and 1, low byte first. This row is the one that would catch a lost high byte.
    QTest::newRow("20 cpi, column 170") << 20 << 170 << 507;
    QTest::newRow("10 cpi, column 81: 8 inches") << 10 << 81 << 480;
    QTest::newRow("12 cpi, column 13") << 12 << 13 << 60;
    // Works only with the true condensed pitch: 120 columns at 120/7 per inch are exactly 7
    // inches, or 420. Taking 17 literally would give about 424, and the error would grow along the
    // line.
    QTest::newRow("17 cpi, column 121: 7 inches") << 17 << 121 << 420;
    // One column is 3.5 sixtieths, and the half is rounded up to 4.
    QTest::newRow("17 cpi, column 2 rounds") << 17 << 2 << 4;
}

void TestTextPrintDevices::escpPosition() {
    QFETCH(int, defaultPitch);
    QFETCH(int, column);
    QFETCH(int, position);
    // The style is 0, so the page's default pitch sets both the column grid and the width of the
    // character.
    const Document doc =
        makeDoc(10, 200, LinesPerInch::Seis, FontPitch(defaultPitch), {page({{1, column, "X"}})});
    const QByteArray data = EscpDevice::encode(doc);
    const QByteArray pos = bytes({ESC, '$', position & 0xFF, position >> 8});
    // Position, format and character are searched as one sequence, so that a matching position
    // elsewhere in the data cannot pass the test.
    QVERIFY2(data.contains(pos + EscpDevice::formatCommands(resolveFormat(0, doc.setup)) + "X"),
             data.toHex(' '));
}

void TestTextPrintDevices::escpOverwriteSplitsRuns() {
    // "xy" at pitch 10 overwrites cells 3-4 of "ABCDEF" (20 cpi); the printer gets AB, xy and EF once each,
    // EF where its own characters fall.
    const Document doc = makeDoc(10, 80, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{1, 1, "ABCDEF"}, {1, 3, "xy", Pitch10}})});
    const QByteArray plain = EscpDevice::formatCommands(resolveFormat(0, doc.setup));
    const QByteArray ten = EscpDevice::formatCommands(resolveFormat(Pitch10, doc.setup));
    // Positions follow the page's 20 cpi grid: column 3 is 6 sixtieths and column 5 is 12. At 10
    // cpi "xy" ends at 18, past the start of EF, so EF needs its own absolute position; printed
    // straight after "xy" it would land two columns too far right.
    const QByteArray body = bytes({ESC, '$', 0, 0}) + plain + "AB" + bytes({ESC, '$', 6, 0}) + ten + "xy" +
                            bytes({ESC, '$', 12, 0}) + plain + "EF" + "\r\f";
    QVERIFY2(EscpDevice::encode(doc).endsWith(body), EscpDevice::encode(doc).toHex(' '));
}

void TestTextPrintDevices::escpFormatSentOnlyWhenItChanges() {
    const Document doc =
        makeDoc(10, 80, LinesPerInch::Seis, FontPitch::S10cpp,
                {page({{1, 1, "AB"}, {2, 1, "CD"}, {2, 5, "EF", Bold}}), page({{1, 1, "GH"}})});
    const QByteArray plain = EscpDevice::formatCommands(resolveFormat(0, doc.setup));
    const QByteArray bold = EscpDevice::formatCommands(resolveFormat(Bold, doc.setup));
    // Only the format is left out when unchanged. Every run still gets its position, including
    // those at column 1: column 5 at 10 cpi is 24 sixtieths.
    const QByteArray pages = bytes({ESC, '$', 0, 0}) + plain + "AB\r\n" + bytes({ESC, '$', 0, 0}) + "CD" +
                             bytes({ESC, '$', 24, 0}) + bold + "EF\r\f" + bytes({ESC, '$', 0, 0}) + plain +
                             "GH\r\f";
    const QByteArray data = EscpDevice::encode(doc);
    QVERIFY2(data.endsWith(pages), data.toHex(' '));
}

void TestTextPrintDevices::escpStopsAtTheCarriageEdge_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("printed");
    // A page of 10 columns at 10 cpi on a carriage one inch wide.
    QTest::newRow("fits exactly") << 6 << 0 << QByteArray("ABCDE");
    QTest::newRow("runs past the edge") << 8 << 0 << QByteArray("ABC");
    QTest::newRow("starts on the last column") << 10 << 0 << QByteArray("A");
    // Starts at 0.6 inch with characters 0.2 inch wide, so the second ends at 1.0 and the third
    // has no room.
    QTest::newRow("expanded: two cells a character") << 7 << int(Expanded) << QByteArray("AB");
    // Starts at 0.8 inch, where four characters of 0.05 inch fit although only two columns of the
    // page remain. The limit is the carriage in inches, not the column count.
    QTest::newRow("condensed: more characters fit") << 9 << int(Pitch20) << QByteArray("ABCD");
}

void TestTextPrintDevices::escpStopsAtTheCarriageEdge() {
    QFETCH(int, column);
    QFETCH(int, style);
    QFETCH(QByteArray, printed);
    const Document doc = makeDoc(10, 10, LinesPerInch::Seis, FontPitch::S10cpp,
                                 {page({{1, column, QStringLiteral("ABCDE"), quint16(style)}})});
    // The second argument is the carriage width in inches. Characters beyond it have to be left
    // out by the encoder, because the printer would wrap them onto the next line and shift
    // everything below.
    const QByteArray data = EscpDevice::encode(doc, 1.0);
    const QByteArray body =
        EscpDevice::formatCommands(resolveFormat(quint16(style), doc.setup)) + printed + "\r\f";
    QVERIFY2(data.endsWith(body), data.toHex(' '));
    // The text device still shows every character placed.
    QCOMPARE(pageLines(doc, 0).first().mid(column - 1), QStringLiteral("ABCDE"));
}

void TestTextPrintDevices::escpPrintsAnExpandedTextPastTheLastColumn_data() {
    QTest::addColumn<double>("carriage"); // inches; 0: the device's default
    QTest::addColumn<QString>("printed");
    // Zero stands for "do not set a width", which lets this row check the device's own default as
    // well.
    QTest::newRow("default: wide carriage") << 0.0 << QStringLiteral("001001");
    QTest::newRow("carriage of 8.5\": the paper ends before the last digit")
        << 8.5 << QStringLiteral("00100");
    // The number starts at 7.35 inches; its third digit ends at 7.95 and the fourth would end at
    // 8.15.
    QTest::newRow("carriage of 8\"") << 8.0 << QStringLiteral("001");
}

// The host's page (170 columns at 20 cpi, 8.5") with an invoice number as the mirror invoices print it:
// six expanded characters (5 per inch) from column 148, 1.2" that end 0.05" past the last column.
void TestTextPrintDevices::escpPrintsAnExpandedTextPastTheLastColumn() {
    QFETCH(double, carriage);
    QFETCH(QString, printed);
    // Goes through the whole path, from the printer object collecting texts to the file, rather
    // than through a document built by hand. The file is read only after Fechar.
    TextPrinter rd;
    rd.TamanhoQteLinhas = 72;
    rd.TamanhoQteColunas = 170;
    rd.FonteTamanhoPadrao = FontPitch::S20cpp;
    const QString path = tmp_.filePath(QStringLiteral("numero.prn"));
    auto device = std::make_shared<EscpDevice>(EscpDevice::toFile(path));
    QCOMPARE(device->carriageWidth(), 13.6);
    if (carriage > 0)
        device->setCarriageWidth(carriage);
    rd.setPrintDevice(device);
    rd.Abrir();
    // Placed before the text to its left. The order on paper is still by column, as the decoded
    // line shows further down.
    rd.ImpF(4, 148, clNone, Expanded, QStringLiteral("001001"));
    rd.Imp(4, 1, clNone, QStringLiteral("NOTA FISCAL"));
    rd.Fechar();

    const escp::Paper paper = escp::decode(readFile(path), carriage > 0 ? carriage : 13.6);
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    // The decoder counts characters that would overrun the carriage. Zero proves that the device
    // cut the text itself instead of leaving it to the printer.
    QCOMPARE(paper.pastCarriage, 0);
    QCOMPARE(paper.pageLength, 72);
    QCOMPARE(paper.text(0, 3), QStringLiteral("NOTA FISCAL") + printed);
    const auto first = paper.find(printed);
    QVERIFY(first);
    // Column 148 lies 147 columns of 1/20 inch in, which is 441 sixtieths, so positioning loses
    // nothing to rounding. The width is that of a 10 cpi character doubled.
    QCOMPARE(first->x, 147 / 20.0);
    QCOMPARE(first->width, 0.2);
}

// A Morvine invoice of many items places lines below the form's 72nd; on continuous forms they would go
// onto the next sheet, and the form feed after them would push every later invoice one sheet down.
void TestTextPrintDevices::escpLinesBelowThePageNeverShiftTheNextPage() {
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{1, 1, "NOTA 1"}, {72, 1, "RODAPE 1"}, {75, 1, "ITEM 46"}}),
                                  page({{1, 1, "NOTA 2"}, {80, 1, "ITEM 50"}}), page({{3, 1, "NOTA 3"}})});
    const escp::Paper paper = escp::decode(EscpDevice::encode(doc), 13.6);
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    QCOMPARE(paper.text(0, 0), QStringLiteral("NOTA 1"));
    QCOMPARE(paper.text(0, 71), QStringLiteral("RODAPE 1"));
    QCOMPARE(paper.text(1, 0), QStringLiteral("NOTA 2"));
    QCOMPARE(paper.text(2, 2), QStringLiteral("NOTA 3"));
    // Lines below the page are dropped altogether, not moved to a sheet of their own.
    QVERIFY(!paper.find(QStringLiteral("ITEM")));
    // Sheets are counted by what is printed on them, since the form feed after the last page opens
    // one more, empty sheet in the decoder. Three pages must end on sheet 2, counted from 0.
    int lastSheet = 0;
    for (const escp::Glyph& g : paper.glyphs)
        lastSheet = std::max(lastSheet, g.sheet);
    QCOMPARE(lastSheet, 2);
}

void TestTextPrintDevices::escpDataCannotCarryControlCodes() {
    // Gathers the 32 control characters below the blank and the 33 from 0x7F to 0x9F. Sent as they
    // are, an ESC or form feed inside a customer's text would act as a printer command.
    QString text;
    for (char16_t u = 0; u < 0x20; ++u)
        text += QChar(u);
    for (char16_t u = 0x7F; u <= 0x9F; ++u)
        text += QChar(u);
    const Document doc = makeDoc(10, 80, LinesPerInch::Seis, FontPitch::S10cpp,
                                 {page({{1, 1, QStringLiteral("<") + text + QStringLiteral(">")}})});
    const QByteArray data = EscpDevice::encode(doc);
    // Each of the 65 characters becomes one blank rather than vanishing, so the closing ">" stays
    // in its column, 67.
    const QByteArray body = bytes({ESC, '$', 0, 0}) +
                            EscpDevice::formatCommands(resolveFormat(0, doc.setup)) + "<" +
                            QByteArray(text.size(), ' ') + ">" + "\r\f";
    QVERIFY2(data.endsWith(body), data.toHex(' '));
}

void TestTextPrintDevices::escpTransliteration_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii") << QStringLiteral("Abc 1,5 #$%") << QByteArray("Abc 1,5 #$%");
    QTest::newRow("portuguese") << QStringLiteral("AÇÃO ação INSCRIÇÃO éêíóôõú")
                                << QByteArray("ACAO acao INSCRICAO eeiooou");
    // Ordinal signs and the degree sign turn into plain letters, so a document number stays
    // readable on a printer limited to ASCII.
    QTest::newRow("ordinals and degree") << QStringLiteral("Nº 1ª 5°") << QByteArray("No 1a 5o");
    QTest::newRow("diaeresis and tilde") << QStringLiteral("ÜüÑñÿ") << QByteArray("UuNny");
    // A ligature gives its first letter only. Writing "AE" would push the rest of the text one
    // column to the right; for the same reason the ellipsis becomes a single full stop.
    QTest::newRow("ligatures keep one cell") << QStringLiteral("ÆæßŒœ") << QByteArray("AasOo");
    QTest::newRow("typographic quotes and dashes") << QStringLiteral("“a”–‘b’…") << QByteArray("\"a\"-'b'.");
    QTest::newRow("non-breaking space") << QStringLiteral("a\u00A0b") << QByteArray("a b");
    // A character without a close ASCII letter still takes its cell, as a question mark.
    QTest::newRow("no plain letter") << QStringLiteral("漢€✓") << QByteArray("?E?");
}

void TestTextPrintDevices::escpTransliteration() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const Document doc = makeDoc(10, 80, LinesPerInch::Seis, FontPitch::S10cpp, {page({{1, 1, text}})});
    const QByteArray body =
        bytes({ESC, '$', 0, 0}) + EscpDevice::formatCommands(resolveFormat(0, doc.setup)) + expected + "\r\f";
    QVERIFY2(EscpDevice::encode(doc).endsWith(body), EscpDevice::encode(doc).toHex(' '));
}

void TestTextPrintDevices::escpEveryCharacterIsOnePrintableByte() {
    // Covers every UTF-16 unit, including the halves of surrogate pairs, which reach the function
    // one at a time. The counter is an int because a 16-bit one would wrap at 0xFFFF and never end
    // the loop.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const char b = EscpDevice::transliterate(QChar(char16_t(u)));
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second.
        if (b < 0x20 || b > 0x7E)
            QFAIL(
                qPrintable(QStringLiteral("U+%1 gives byte %2").arg(u, 4, 16, QLatin1Char('0')).arg(int(b))));
    }
}

void TestTextPrintDevices::escpToFile() {
    const QString path = tmp_.filePath(QStringLiteral("job.prn"));
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp, {page({{1, 1, "X"}})});
    EscpDevice::toFile(path).output(doc);
    // The file must hold the encoded bytes unchanged; any translation of line ends on the way
    // would corrupt the job.
    QCOMPARE(readFile(path), EscpDevice::encode(doc));
}

// Writes a shell script to stand in for lp and returns its path. The counter gives each script its
// own name, so a later test cannot pick up an earlier one.
QString TestTextPrintDevices::fakeLp(const QString& body) {
    static int n = 0;
    const QString path = tmp_.filePath(QStringLiteral("lp%1").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
    // The script must be closed before it is run: its text may still be buffered, and Linux
    // refuses to execute a file that is open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestTextPrintDevices::rawQueueGetsArgumentList() {
    const QString args = tmp_.filePath(QStringLiteral("args"));
    const QString data = tmp_.filePath(QStringLiteral("data"));
    // Writes each argument on a line of its own, then stores standard input. This shows both where
    // one argument ends and the next begins, and exactly which bytes were piped in.
    const QString lp = fakeLp(
        QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\ncat > '%2'").arg(args, data));
    Document doc =
        makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp, {page({{1, 1, "NOTA"}}), page({})});
    doc.setup.NumerodeCopias = 2;
    doc.setup.jobTitle = QStringLiteral("Espelho; rm -rf x");
    // a queue name is one argument, whatever it holds
    const QString queue = QStringLiteral("fila $(touch %1) `x`").arg(tmp_.filePath(QStringLiteral("pwned")));
    EscpDevice::toQueue(queue, lp).output(doc);
    // The raw option keeps the print system from converting the ESC/P bytes. The copies are
    // requested from lp with -n.
    QCOMPARE(QString::fromUtf8(readFile(args)),
             QStringLiteral("-d\n%1\n-o\nraw\n-n\n2\n-t\nEspelho; rm -rf x\n").arg(queue));
    QCOMPARE(readFile(data), EscpDevice::encode(doc));
    QVERIFY(!QFile::exists(tmp_.filePath(QStringLiteral("pwned"))));
}

void TestTextPrintDevices::rawQueueFailures_data() {
    QTest::addColumn<QString>("script"); // empty: no lp at all
    QTest::addColumn<QString>("message");

    QTest::newRow("lp missing") << QString()
                                << QStringLiteral("Não foi possível executar o programa de impressão");
    // The script reads all its input before failing, so that the error comes from the exit code
    // and the message on standard error, not from a broken pipe while sending.
    QTest::newRow("queue refused")
        << QStringLiteral("cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1")
        << QStringLiteral("Falha ao enviar a impressão para a fila \"matricial\" (código 1): "
                          "lp: The printer or class does not exist.");
    // The shell kills itself, so there is no exit code to report. The expected text stops at the
    // quote because the program's path, which differs from run to run, follows.
    QTest::newRow("killed") << QStringLiteral("kill -9 $$")
                            << QStringLiteral(
                                   "Falha ao enviar a impressão para a fila \"matricial\" (o programa \"");
}

void TestTextPrintDevices::rawQueueFailures() {
    QFETCH(QString, script);
    QFETCH(QString, message);
    // The missing program is named inside a directory that does not exist, so an lp installed on
    // the machine cannot be found in its place.
    const QString lp = script.isEmpty() ? tmp_.filePath(QStringLiteral("nao-instalado/lp")) : fakeLp(script);
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp, {page({{1, 1, "NOTA"}})});
    try {
        EscpDevice::toQueue(QStringLiteral("matricial"), lp).output(doc);
        // Reached only when output returned normally. A failed submission has to throw, or the
        // caller would believe the invoice was printed.
        QFAIL("a failed submission was reported as success");
    } catch (const TextPrintError& e) {
        // Compares only the beginning, since some messages end in details of the system or of the
        // run.
        QVERIFY2(e.message().startsWith(message), e.what());
    }
}

namespace {

// The words of a PDF with their boxes, as poppler's pdftotext reads them (empty when it is missing).
QString pdfWordBoxes(const QString& path) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    QProcess p;
    // The final "-" sends the result to standard output. With -bbox it is markup holding a page
    // element with its size and a word element with its box for each word.
    p.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sizes of the pages, in points.
QList<QSizeF> pdfPageSizes(const QString& html) {
    // Gives one size per page element, in page order, so the length of the list is also the page
    // count.
    const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    QList<QSizeF> out;
    auto pages = pageRe.globalMatch(html);
    while (pages.hasNext()) {
        const auto m = pages.next();
        out << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// The box of a word, in points from the page's top left corner; null when the word is not there.
QRectF pdfWord(const QString& html, const QString& w) {
    // The word goes into the pattern unescaped, so it must be a single word of plain letters and
    // digits. The first match wins and does not tell its page, which is why the tests use words
    // that occur once.
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">%1</word>")
            .arg(w));
    const auto m = re.match(html);
    return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                        : QRectF();
}

} // namespace

void TestTextPrintDevices::pdfWrittenAndReadable() {
    const QString path = tmp_.filePath(QStringLiteral("job.pdf"));
    // the host's page: 170 columns at 20 cpi (8.5") by 72 lines at 6 lpi (12")
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{7, 11, "PRIMEIRA"}, {13, 101, "DEZPORPOLE", Pitch10}}),
                                  page({{1, 1, QStringLiteral("INSCRIÇÃO")}})});
    PdfDevice(path).output(doc);
    // Checked before the tools are looked for, so a machine without pdftotext still proves that a
    // PDF was written.
    QVERIFY(readFile(path).startsWith("%PDF"));

    const QString html = pdfWordBoxes(path);
    if (html.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QList<QSizeF> pages = pdfPageSizes(html);
    QCOMPARE(pages.size(), 2);
    for (const QSizeF& s : pages) {
        // 8.5 by 12 inches at 72 points per inch.
        QCOMPARE(qRound(s.width()), 612);
        QCOMPARE(qRound(s.height()), 864);
    }
    // column 11 at 20 cpi is half an inch in; line 7 at 6 lpi starts 1 inch down
    const QRectF first = pdfWord(html, QStringLiteral("PRIMEIRA"));
    QVERIFY2(!first.isNull(), qPrintable(html));
    QVERIFY2(qAbs(first.left() - 36) < 3, qPrintable(QString::number(first.left())));
    // The line occupies 72 to 84 points from the top, and the box must stay within it, give or
    // take 2 points.
    QVERIFY2(first.top() > 72 - 2 && first.bottom() < 84 + 2, qPrintable(QString::number(first.top())));
    // 8 characters at 20 cpi span 0.4"
    QVERIFY2(qAbs(first.width() - 28.8) < 4, qPrintable(QString::number(first.width())));
    // column 101 is 5 inches in; ten characters at 10 cpi span one inch
    const QRectF ten = pdfWord(html, QStringLiteral("DEZPORPOLE"));
    QVERIFY2(!ten.isNull(), qPrintable(html));
    QVERIFY2(qAbs(ten.left() - 360) < 3, qPrintable(QString::number(ten.left())));
    QVERIFY2(qAbs(ten.width() - 72) < 5, qPrintable(QString::number(ten.width())));
    QVERIFY(!pdfWord(html, QStringLiteral("INSCRIÇÃO")).isNull());
    // The text copies as placed, and the file is sound with its fonts embedded as subsets.
    const QString text = pdfText(path);
    // The boxes show where words stand; this shows that the characters, accents included, can be
    // taken out again as text.
    QVERIFY2(text.contains(QStringLiteral("INSCRIÇÃO")) && text.contains(QStringLiteral("PRIMEIRA")),
             qPrintable(text));
    const QStringList notSubsets = pdfFontsNotEmbeddedAsSubsets(path);
    QVERIFY2(notSubsets.isEmpty(), qPrintable(notSubsets.join(QLatin1Char('\n'))));
    // A second, optional check: without qpdf it is left out and the test still counts as passed.
    if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        QCOMPARE(pdfStructureFaults(path), QString());
}

void TestTextPrintDevices::pdfLineOfSeveralFaces_data() {
    QTest::addColumn<QList<PlacedText>>("texts");
    QTest::addColumn<QList<double>>("charsPerInch"); // of each text, in order
    // The page's default is 20 cpi; a line's texts in one face and colour go to the file together.
    QTest::newRow("a face first used after a known one, on one line")
        << QList<PlacedText>{{1, 1, "ANTES"}, {2, 1, "LINHA"}, {2, 30, "DEZ", Pitch10}}
        << QList<double>{20, 20, 10};
    // "LARGO" takes four columns a character, so it covers columns 10 to 29 and leaves a gap
    // before column 40. Without gaps pdftotext could join neighbours into one word.
    QTest::newRow("expanded between plain texts")
        << QList<PlacedText>{{1, 1, "UM"}, {1, 10, "LARGO", Expanded}, {1, 40, "FIM"}}
        << QList<double>{20, 5, 20};
    QTest::newRow("bold, plain and pitch 12, then bold again") << QList<PlacedText>{{1, 1, "NEGRITO", Bold},
                                                                                    {1, 20, "COMUM"},
                                                                                    {1, 40, "DOZE", Pitch12},
                                                                                    {1, 70, "FORTE", Bold}}
                                                               << QList<double>{20, 20, 12, 20};
    // The face is the same throughout, so here the change of colour alone breaks up the line.
    QTest::newRow("a coloured text between two black ones")
        << QList<PlacedText>{{1, 1, "PRETO"}, {1, 20, "AZUL", 0, 0x00FF0000}, {1, 40, "NEGRO"}}
        << QList<double>{20, 20, 20};
}

void TestTextPrintDevices::pdfLineOfSeveralFaces() {
    QFETCH(QList<PlacedText>, texts);
    QFETCH(QList<double>, charsPerInch);
    const QString path = tmp_.filePath(QStringLiteral("faces.pdf"));
    PdfDevice(path).output(makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp, {page(texts)}));
    const QString html = pdfWordBoxes(path);
    if (html.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Each text starts at its column and is as wide as its characters at its own pitch.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const PlacedText& t = texts.at(i);
        const QRectF box = pdfWord(html, t.text);
        QVERIFY2(!box.isNull(), qPrintable(t.text + QLatin1Char('\n') + html));
        // The width in points at the text's own pitch: "LARGO" at 5 per inch is 5 * 72 / 5 = 72,
        // while "UM" at 20 is 7.2.
        const double width = t.text.size() * 72 / charsPerInch.at(i);
        // The start follows the page's grid whatever the text's pitch: one column at 20 cpi is 3.6
        // points, so column 10 begins at 32.4.
        QVERIFY2(qAbs(box.left() - (t.column - 1) * 3.6) < 2,
                 qPrintable(t.text + QStringLiteral(" at ") + QString::number(box.left())));
        // The 12% allowance is smaller than the step between pitches: text set at 17 cpi instead
        // of 20 would be about 17% too wide and fail.
        QVERIFY2(qAbs(box.width() - width) < width * 0.12,
                 qPrintable(t.text + QStringLiteral(" is ") + QString::number(box.width()) +
                            QStringLiteral(" wide, not ") + QString::number(width)));
    }
}

void TestTextPrintDevices::pdfPageLeavesRoomForTextPastTheLastColumn() {
    const QString path = tmp_.filePath(QStringLiteral("numero.pdf"));
    // six expanded characters from column 148 of 170 at 20 cpi end at 8.55", 0.05" past the last column
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp,
                                 {page({{4, 148, "001001", Expanded}}), page({{1, 1, "NOTA 2"}})});
    PdfDevice(path).output(doc);
    const QString html = pdfWordBoxes(path);
    if (html.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QList<QSizeF> pages = pdfPageSizes(html);
    QCOMPARE(pages.size(), 2);
    for (const QSizeF& s : pages) {
        // The width is that of the widest page, 615.6 points, and the second page gets it too
        // although its own text is short.
        QVERIFY2(qAbs(s.width() - 8.55 * 72) < 0.5, qPrintable(QString::number(s.width())));
        QCOMPARE(qRound(s.height()), 864);
    }
    const QRectF number = pdfWord(html, QStringLiteral("001001"));
    QVERIFY2(!number.isNull(), qPrintable(html));
    QVERIFY2(qAbs(number.left() - 7.35 * 72) < 3, qPrintable(QString::number(number.left())));
    // The last digit must end on the page, with half a point allowed for rounding.
    QVERIFY2(number.right() <= 8.55 * 72 + 0.5, qPrintable(QString::number(number.right())));
}

void TestTextPrintDevices::printerDeviceMissingPrinter() {
    const Document doc = makeDoc(72, 170, LinesPerInch::Seis, FontPitch::S20cpp, {page({{1, 1, "X"}})});
    try {
        // The name is checked before anything is printed, and the message must repeat it so that
        // the user can tell which printer is meant.
        PrinterDevice(QStringLiteral("impressora-inexistente")).output(doc);
        QFAIL("printing to a missing printer was reported as success");
    } catch (const TextPrintError& e) {
        QCOMPARE(e.message(), QStringLiteral("A impressora \"impressora-inexistente\" não foi encontrada."));
    }
}

// Supplies main and runs the class above. The class is declared in this source file, so its
// generated meta-object code has to be included below it.
QTEST_MAIN(TestTextPrintDevices)
#include "tst_textprint_devices.moc"
