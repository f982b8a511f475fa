// The PDF writer's files as PDF readers see them: poppler's text, word boxes, fonts and pictures, and
// qpdf's check of the structure.

#include "../pdf_text.h"

#include <corvanta/pdf/writer.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvanta::pdf;

namespace {

// Waits up to a minute and returns standard output alone. A program that cannot start gives an
// empty text, so a failure shows up in what the callers compare.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A writer whose bytes go to a file, as a device writes them.
struct File {
    // The writer's callback captures this object and reports success when the whole block was
    // written. The file opens in the constructor's body, after the writer is built, so anything
    // emitted during that construction would be refused.
    explicit File(const QString& path)
        : file(path),
          writer([this](const char* data, qint64 size) { return file.write(data, size) == size; }) {
        file.open(QIODevice::WriteOnly);
    }
    // Completes the document, then closes the file so that its buffered bytes are on disk. The
    // tests call it before they hand the path to another program.
    bool finish() {
        const bool ok = writer.finish();
        file.close();
        return ok;
    }
    // Declared before the writer, so it is built first and destroyed last: the writer's callback
    // uses it.
    QFile file;
    Writer writer;
};

// A family whose face has PostScript outlines (embedded as an OpenType file), or empty: the URW faces
// come both as Type 1 files, which have no tables to embed, and as OpenType files.
QString postScriptOutlines() {
    for (const QString& family : QFontDatabase::families()) {
        // Qt adds the foundry in brackets when several foundries offer a family of the same name,
        // hence the open bracket in the prefix.
        if (!family.startsWith(QLatin1String("Nimbus Sans [")))
            continue;
        // A throwaway writer that accepts all output: addFont answers with a negative id for a
        // face it cannot embed, so trying it tells the usable family from the others.
        Writer probe([](const char*, qint64) { return true; });
        if (probe.addFont(QFont(family)) >= 0)
            return family;
    }
    return {};
}

// Data rows name this case by a marker, since the real family depends on the machine. Other names
// pass unchanged, and an empty result makes the test skip.
QString familyOf(const QString& row) {
    return row == QLatin1String("PostScript outlines") ? postScriptOutlines() : row;
}

// One line of text at a place, at size 12.
void line(Writer& w, int font, const QString& text, double x, double baseline) {
    TextRun run;
    // prepare fills the run that showText draws, so it has to come first and with the same font.
    w.prepare(font, text, run);
    w.showText(run, 12, x, baseline);
}

} // namespace

// The tests that check a file write it into dir_, finish it, and then read it back with outside
// programs; they skip when tools_ is false. failedOutputEndsTheDocument looks at the writer's
// calls alone and runs without those programs.
class TestPdfWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textReadsBack_data();
    void textReadsBack();
    void rightAlignedTextEndsAtItsBox_data();
    void rightAlignedTextEndsAtItsBox();
    void stretchedTextSpansItsWidth_data();
    void stretchedTextSpansItsWidth();
    void pictureStoredOnce();
    void failedOutputEndsTheDocument();

private:
    QTemporaryDir dir_;
    bool tools_ = false;
};

// One missing program is enough to leave tools_ false, which skips the tests that read files back.
void TestPdfWriter::initTestCase() {
    tools_ = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
             !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty() &&
             !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() &&
             !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

void TestPdfWriter::textReadsBack_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::newRow("accents") << "Arial" << false << "Relatório Múltiplas Tabelas Preço: ação, ÀÉÎÕÜ çñ ß ÿ";
    QTest::newRow("bold, digits and signs") << "Arial" << true << "1.234,5000 -2,0000 (R$) 100% #&@";
    // The letters must come back one by one, even if the face would draw "ffi" or "fl" as a single
    // glyph.
    QTest::newRow("serif, ligature letters") << "Times New Roman" << false << "office affluent fi fl";
    QTest::newRow("monospaced") << "Courier New" << false << "CODIGO PRODUTO 12,50";
    // A character the face lacks shows the empty glyph, and its text is kept.
    QTest::newRow("characters the face lacks") << "Courier New" << false << "seta → e nota ♪";
    QTest::newRow("PostScript outlines") << "PostScript outlines" << false << "Preço office 12,50";
}

void TestPdfWriter::textReadsBack() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    if (!tools_)
        QSKIP("poppler-utils or qpdf not installed");
    family = familyOf(family);
    if (family.isEmpty())
        QSKIP("no face with PostScript outlines installed");
    const QString path = dir_.filePath(QStringLiteral("text.pdf"));
    {
        File f(path);
        f.writer.setTitle(QStringLiteral("Relatório Múltiplas Tabelas de Preço"));
        QFont font(family);
        font.setBold(bold);
        const int id = f.writer.addFont(font);
        QVERIFY(id >= 0);
        QCOMPARE(f.writer.addFont(font), id); // one face, one font of the file
        // Two pages share the one font id, and the page count is checked at the end against this
        // loop.
        for (int page = 0; page < 2; ++page) {
            f.writer.beginPage(595, 842);
            f.writer.setFillColor(Qt::black);
            line(f.writer, id, text, 72, 100);
            f.writer.endPage();
        }
        QVERIFY(f.finish());
    }
    // Poppler's reading order, without the spaces it adds for the layout.
    const QString readBack =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the first piece is page one; trimming removes
    // its line end.
    QCOMPARE(readBack.split(QLatin1Char('\f'), Qt::SkipEmptyParts).first().trimmed(), text);
    // Compared with an empty text rather than tested for emptiness, so that a failure prints what
    // qpdf reported.
    QCOMPARE(pdfStructureFaults(path), QString());
    QCOMPARE(pdfFontsNotEmbeddedAsSubsets(path), QStringList());
    // This is how pdffonts names a CID-keyed font with compact PostScript outlines; a TrueType
    // face would be listed under another type.
    if (QTest::currentDataTag() == QLatin1String("PostScript outlines"))
        QVERIFY(run(QStringLiteral("pdffonts"), {path}).contains(QLatin1String("CID Type 0C")));
    QVERIFY(run(QStringLiteral("pdfinfo"), {path})
                .contains(QStringLiteral("Relatório Múltiplas Tabelas de Preço")));
    QVERIFY(
        run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\n"))));
}

void TestPdfWriter::rightAlignedTextEndsAtItsBox_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::newRow("sans") << "Arial"
                          << "Tabela 1.234,5678";
    QTest::newRow("serif") << "Times New Roman"
                           << "Wave AVATAR";
    QTest::newRow("PostScript outlines") << "PostScript outlines"
                                         << "Preço 12,50";
}

// Placed by its advance, a right-aligned text ends at its box's side: the advance the writer computes is
// the one readers take from the file's widths, and every glyph is the one the widths describe.
void TestPdfWriter::rightAlignedTextEndsAtItsBox() {
    QFETCH(QString, family);
    QFETCH(QString, text);
    if (!tools_)
        QSKIP("poppler-utils or qpdf not installed");
    family = familyOf(family);
    if (family.isEmpty())
        QSKIP("no face with PostScript outlines installed");
    const QString path = dir_.filePath(QStringLiteral("right.pdf"));
    const double right = 400;
    {
        File f(path);
        const int id = f.writer.addFont(QFont(family));
        QVERIFY(id >= 0);
        f.writer.beginPage(595, 842);
        TextRun run;
        // prepare gives the advance at size 1, so it is multiplied by the 12 points used in
        // showText.
        const double advance = f.writer.prepare(id, text, run) * 12;
        // Demands more than one em, so that a zero or tiny advance cannot pass as a right-aligned
        // text.
        QVERIFY(advance > 12);
        f.writer.showText(run, 12, right - advance, 200);
        f.writer.endPage();
        QVERIFY(f.finish());
    }
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    // Ends up as the right side of the last word, such as "1.234,5678" after "Tabela". It stays 0
    // when no word is found, and the check against 400 then fails.
    double last = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();)
        last = it.next().captured(2).toDouble();
    QVERIFY2(qAbs(last - right) < 0.05, qPrintable(boxes));
}

void TestPdfWriter::stretchedTextSpansItsWidth_data() {
    QTest::addColumn<QList<double>>("stretches"); // of each line, in order
    QTest::addColumn<QList<bool>>("clipped");     // each line drawn inside a clip of its own
    QTest::newRow("widened, narrowed, as it is")
        << QList<double>{2, 0.5, 1} << QList<bool>{false, false, false};
    // The first line sets the scaling to 2 inside its clip, and leaving the clip brings back 1. A
    // writer that still believed 2 was in force would not set it again, and the second line would
    // come out at half its width.
    QTest::newRow("the end of a clip undoes a scaling set inside it")
        << QList<double>{2, 2, 1} << QList<bool>{true, false, false};
    // Entering and leaving the clip both keep 0.5, since it was set before the clip saved the
    // state.
    QTest::newRow("a scaling set before a clip holds inside it and after it")
        << QList<double>{0.5, 0.5, 0.5} << QList<bool>{false, true, false};
}

// Each text's word box is its advance at its size times its stretch, whatever came before it.
void TestPdfWriter::stretchedTextSpansItsWidth() {
    QFETCH(QList<double>, stretches);
    QFETCH(QList<bool>, clipped);
    if (!tools_)
        QSKIP("poppler-utils or qpdf not installed");
    const QString path = dir_.filePath(QStringLiteral("stretched.pdf"));
    double advance = 0;
    {
        File f(path);
        const int id = f.writer.addFont(QFont(QStringLiteral("DejaVu Sans Mono")));
        QVERIFY(id >= 0);
        f.writer.beginPage(595, 842);
        TextRun run;
        // One run serves all the lines. Its text has no space, so each line gives exactly one word
        // box.
        advance = f.writer.prepare(id, u"ABCD", run) * 12;
        for (qsizetype i = 0; i < stretches.size(); ++i) {
            // The clip covers the whole page and hides nothing; it is there for the graphics state
            // it opens, which restore must close.
            if (clipped[i])
                f.writer.clip(0, 0, 595, 842);
            // Baselines at 100, 120 and 140 keep the lines apart and in order, so box i belongs to
            // stretch i.
            f.writer.showText(run, 12, 50, 100 + 20 * double(i), stretches[i]);
            if (clipped[i])
                f.writer.restore();
        }
        f.writer.endPage();
        QVERIFY(f.finish());
    }
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    QList<double> widths;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The stretch must widen a text from its starting point without moving that point.
        QCOMPARE(m.captured(1).toDouble(), 50.0);
        widths << m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    // Checked before the loop below, which uses the index of widths on stretches as well.
    QCOMPARE(widths.size(), stretches.size());
    for (qsizetype i = 0; i < widths.size(); ++i)
        QVERIFY2(qAbs(widths[i] - advance * stretches[i]) < 0.05, qPrintable(boxes));
}

// Draws the logo on three pages and the stamp on one, then compares the object numbers in the list
// of pdfimages, which has a row for each use of a picture.
void TestPdfWriter::pictureStoredOnce() {
    if (!tools_)
        QSKIP("poppler-utils or qpdf not installed");
    QImage logo(40, 20, QImage::Format_ARGB32);
    // The transparent border makes the writer add a soft mask; the stamp's format has no alpha, so
    // it must add none.
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.fillRect(5, 5, 30, 10, QColor(200, 30, 30));
    }
    QImage stamp(16, 16, QImage::Format_RGB32);
    stamp.fill(QColor(30, 30, 200));
    const QString path = dir_.filePath(QStringLiteral("pictures.pdf"));
    {
        File f(path);
        for (int page = 0; page < 3; ++page) {
            f.writer.beginPage(300, 300);
            f.writer.drawImage(logo, 10, 10, 80, 40);
            if (page == 1)
                f.writer.drawImage(stamp, 100, 100, 32, 32);
            f.writer.endPage();
        }
        QVERIFY(f.finish());
    }
    QCOMPARE(pdfStructureFaults(path), QString());
    // page num type width height color comp bpc enc interp object ID ...
    const QStringList rows =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(QLatin1Char('\n')).mid(2);
    QStringList logoObjects, stampObjects;
    int masks = 0;
    for (const QString& row : rows) {
        const QStringList c = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Skips what is not a full row, such as the empty piece after the last line end.
        if (c.size() < 12)
            continue;
        // Tested before the width, because the logo's mask is 40 wide too and would otherwise be
        // counted as a logo.
        if (c.at(2) == QLatin1String("smask")) {
            ++masks;
            QCOMPARE(c.at(3), QStringLiteral("40"));
        } else if (c.at(3) == QLatin1String("40")) {
            logoObjects << c.at(10);
            QCOMPARE(c.at(5), QStringLiteral("rgb"));
        } else {
            stampObjects << c.at(10);
        }
    }
    QCOMPARE(logoObjects.size(), 3);
    QCOMPARE(logoObjects.count(logoObjects.first()), 3); // the same object on every page
    QCOMPARE(masks, 3);                                  // its transparency with it
    QCOMPARE(stampObjects.size(), 1);
    QVERIFY(stampObjects.first() != logoObjects.first());
}

// The output accepts two blocks and refuses the third; from then on the writer must not call it
// again, however many pages follow.
void TestPdfWriter::failedOutputEndsTheDocument() {
    int calls = 0;
    int callsAfterFailure = 0;
    bool failed = false;
    Writer w([&](const char*, qint64) {
        ++calls;
        // Looks at the flag before it is updated, so the refused call itself is not counted: call
        // 3 sets it, and a call 4 would be the first one counted.
        if (failed)
            ++callsAfterFailure;
        failed = calls >= 3;
        return !failed;
    });
    const int id = w.addFont(QFont(QStringLiteral("Arial")));
    // The loop goes on after the refusal on purpose: drawing on a failed writer must do no output.
    for (int page = 0; page < 5; ++page) {
        w.beginPage(100, 100);
        line(w, id, QStringLiteral("texto"), 10, 20);
        w.endPage();
    }
    // The failure is already visible before finish, which must then report it as well.
    QVERIFY(!w.ok());
    QVERIFY(!w.finish());
    QCOMPARE(callsAfterFailure, 0);
}

// Fonts and pictures need a GUI application object, so the guiless main would not do.
QTEST_MAIN(TestPdfWriter)
#include "tst_pdf_writer.moc"
