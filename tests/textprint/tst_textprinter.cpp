/*
 * Checks TextPrinter without a window: jobs are opened with Abrir, filled with Imp, ImpF and
 * NovaPagina, and ended with Fechar or abandon. Results are read either from the document of the
 * open job or from a CaptureDevice, which stands in for the printer or the preview and keeps the
 * jobs it is handed. The page set-up is read at Abrir, so tests set the size fields before that
 * call. Two free functions are covered as well: pageLines, which turns a page into plain text
 * lines, and resolveFormat, which turns style bits and set-up into a pitch and attributes.
 */
#include "capturedevice.h"

#include <corvanta/textprint/textprinter.h>

#include <QTest>

using namespace corvanta::textprint;

class TestTextPrinter : public QObject {
    Q_OBJECT

private:
    // Opens a 6 by 20 job, small enough for short texts to reach its edges. The sizes are assigned
    // before Abrir because later changes don't affect the open job.
    static void openSmall(TextPrinter& rd) {
        rd.TamanhoQteLinhas = 6;
        rd.TamanhoQteColunas = 20;
        rd.Abrir();
    }

private slots:
    void placement_data();
    void placement();
    void laterTextOverwritesEarlier_data();
    void laterTextOverwritesEarlier();
    void controlCharactersBecomeBlanks();
    void impStoresDefaultStyleImpFItsOwn();
    void pagesFollowNovaPagina();
    void operationsNeedAnOpenJob_data();
    void operationsNeedAnOpenJob();
    void abrirWhileOpenIsRefused();
    void abandonDropsTheJobAndAllowsAbrir();
    void failedDeviceStillClosesTheJob();
    void fecharRoutesByPreviewSwitch_data();
    void fecharRoutesByPreviewSwitch();
    void defaultPrintDeviceFollowsUsaGerenciadorImpr_data();
    void defaultPrintDeviceFollowsUsaGerenciadorImpr();
    void setupIsTakenAtAbrir();
    void invalidSetupIsRefused_data();
    void invalidSetupIsRefused();
    void resolveFormat_data();
    void resolveFormat();
};

void TestTextPrinter::placement_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("pageLines");

    // 6 lines by 20 columns
    QTest::newRow("first cell") << 1 << 1 << true << 6;
    QTest::newRow("last column") << 3 << 20 << true << 6;
    QTest::newRow("last line of the page") << 6 << 5 << true << 6;
    QTest::newRow("below the page, still a valid line") << 9 << 5 << true << 9;
    // 999 is the highest line accepted, whatever the page's own length; 1000 is dropped.
    QTest::newRow("line 999") << 999 << 1 << true << 999;
    QTest::newRow("column 0") << 2 << 0 << false << 6;
    QTest::newRow("negative column") << 2 << -4 << false << 6;
    // Only the starting column is held against the width: 21 of 20 is dropped, while a text
    // starting at 20 is kept whole.
    QTest::newRow("column past the last") << 2 << 21 << false << 6;
    QTest::newRow("line 0") << 0 << 3 << false << 6;
    QTest::newRow("negative line") << -1 << 3 << false << 6;
    QTest::newRow("line 1000") << 1000 << 3 << false << 6;
}

void TestTextPrinter::placement() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, kept);
    QFETCH(int, pageLines);
    TextPrinter rd;
    openSmall(rd);
    rd.Imp(line, column, clNone, QStringLiteral("ABCDE"));
    const Document& doc = rd.document();
    QCOMPARE(doc.pages.size(), 1);
    // A position out of range is dropped silently: Imp doesn't throw, and the page simply has no
    // text.
    QCOMPARE(doc.pages[0].texts.size(), kept ? 1 : 0);
    // Qualified because the fetched int pageLines hides the function of that name.
    const QStringList lines = corvanta::textprint::pageLines(doc, 0);
    QCOMPARE(lines.size(), pageLines);
    if (kept) {
        // the whole text is kept, past the last column too
        QCOMPARE(lines.at(line - 1), QString(column - 1, QLatin1Char(' ')) + QStringLiteral("ABCDE"));
    } else {
        // Nothing of a dropped text may turn up on another line, as it would if the position were
        // clamped.
        for (const QString& l : lines)
            QVERIFY(l.isEmpty());
    }
}

void TestTextPrinter::laterTextOverwritesEarlier_data() {
    QTest::addColumn<QStringList>("texts"); // "column:style:text", placed in order on line 2
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside") << QStringList{"1:0:ABCDEF", "3:0:xy"} << "ABxyEF";
    QTest::newRow("blanks overwrite too") << QStringList{"1:0:ABCDEF", "2:0:  "} << "A  DEF";
    // Order of placing decides, not column: abcd fills columns 1 to 4 and replaces the W at column
    // 4, leaving XYZ in 5 to 7.
    QTest::newRow("earlier over later's tail") << QStringList{"4:0:WXYZ", "1:0:abcd"} << "abcdXYZ";
    QTest::newRow("apart") << QStringList{"1:0:AB", "6:0:CD"} << "AB   CD";
    // Expanded text and two different pitches share the line, yet ABCD takes cells 1 to 4, xy
    // replaces 3 and 4, and z lands in 6: "ABxy z".
    QTest::newRow("one cell per character whatever the pitch")
        << QStringList{"1:8:ABCD", "3:64:xy", "6:128:z"} << "ABxy z";
    // Cut after the line is put together, so a text made only of blanks at column 10 doesn't
    // lengthen it.
    QTest::newRow("trailing blanks cut") << QStringList{"1:0:AB   ", "10:0:   "} << "AB";
}

void TestTextPrinter::laterTextOverwritesEarlier() {
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    TextPrinter rd;
    openSmall(rd);
    for (const QString& t : texts) {
        // The text is the third part and is not trimmed, so "2:0:  " places two blanks; a text in
        // these rows can't contain a colon itself.
        const QStringList p = t.split(QLatin1Char(':'));
        rd.ImpF(2, p[0].toInt(), clNone, quint16(p[1].toUInt()), p[2]);
    }
    QCOMPARE(pageLines(rd.document(), 0).at(1), expected);
}

void TestTextPrinter::controlCharactersBecomeBlanks() {
    TextPrinter rd;
    openSmall(rd);
    // The literal is broken after \x1b because a hex escape takes all hex digits that follow, and
    // the E would become part of it.
    rd.Imp(1, 1, clNone,
           QStringLiteral("A\rB\nC\fD\x1b"
                          "E\tF") +
               QChar(0x85) + QStringLiteral("G") + QChar(0x7F));
    const QStringList lines = pageLines(rd.document(), 0);
    QCOMPARE(lines.size(), 6);
    // Each control character gives one blank, so the letters keep their columns; the one at the
    // end turns into a trailing blank and is cut.
    QCOMPARE(lines.at(0), QStringLiteral("A B C D E F G"));
}

void TestTextPrinter::impStoresDefaultStyleImpFItsOwn() {
    TextPrinter rd;
    openSmall(rd);
    // Imp stores style 0, not the default style itself; resolveFormat is what reads 0 as the
    // set-up's default.
    rd.Imp(1, 2, clNone, QStringLiteral("a"));
    rd.ImpF(3, 4, 0x0000FF, Expanded | Bold, QStringLiteral("b"));
    const QList<PlacedText> texts = rd.document().pages.at(0).texts;
    QCOMPARE(texts.size(), 2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(texts[0], (PlacedText{1, 2, QStringLiteral("a"), 0, clNone}));
    QCOMPARE(texts[1], (PlacedText{3, 4, QStringLiteral("b"), quint16(Expanded | Bold), 0x0000FF}));
}

void TestTextPrinter::pagesFollowNovaPagina() {
    // The raw pointer is kept for reading the jobs afterwards; the shared_ptr given to rd owns the
    // device, so it must not be deleted here.
    CaptureDevice* capture = new CaptureDevice;
    TextPrinter rd;
    rd.setPrintDevice(std::shared_ptr<Device>(capture));
    openSmall(rd);
    rd.Imp(1, 1, clNone, QStringLiteral("um"));
    rd.NovaPagina();
    rd.Imp(1, 1, clNone, QStringLiteral("dois"));
    rd.Imp(2, 1, clNone, QStringLiteral("dois-b"));
    // Two page breaks in a row leave page 3 without text, and that empty page has to stay in the
    // job.
    rd.NovaPagina();
    rd.NovaPagina();
    rd.Imp(5, 3, clNone, QStringLiteral("quatro"));
    // Abrir starts the first page and three calls of NovaPagina add the others.
    QCOMPARE(rd.document().pages.size(), 4);
    rd.Fechar();
    QVERIFY(!rd.isOpen());
    QCOMPARE(capture->jobs.size(), 1);
    const Document& doc = capture->jobs[0];
    QCOMPARE(doc.pages.size(), 4);
    QCOMPARE(doc.pages[0].texts.size(), 1);
    QCOMPARE(doc.pages[1].texts.size(), 2);
    QVERIFY(doc.pages[2].texts.isEmpty());
    QCOMPARE(pageLines(doc, 3).at(4), QStringLiteral("  quatro"));
    QCOMPARE(pageLines(doc, 1).at(1), QStringLiteral("dois-b"));
}

void TestTextPrinter::operationsNeedAnOpenJob_data() {
    QTest::addColumn<int>("operation");
    QTest::newRow("Imp") << 0;
    QTest::newRow("ImpF") << 1;
    QTest::newRow("NovaPagina") << 2;
    QTest::newRow("Fechar") << 3;
}

void TestTextPrinter::operationsNeedAnOpenJob() {
    QFETCH(int, operation);
    auto capture = std::make_shared<CaptureDevice>();
    TextPrinter rd;
    rd.setPrintDevice(capture);
    // never opened, then opened and closed
    for (int round = 0; round < 2; ++round) {
        try {
            switch (operation) {
            case 0:
                rd.Imp(1, 1, clNone, QStringLiteral("x"));
                break;
            case 1:
                rd.ImpF(1, 1, clNone, Bold, QStringLiteral("x"));
                break;
            case 2:
                rd.NovaPagina();
                break;
            default:
                rd.Fechar();
            }
            // Reached only when the call didn't throw; it ends the test here.
            QFAIL("accepted without an open job");
        } catch (const TextPrintError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("nenhum trabalho de impressão aberto")), e.what());
        }
        // Opens and closes a job with no text, which sets up the second round.
        rd.Abrir();
        rd.Fechar();
    }
    // One job from each round's Abrir and Fechar; a refused call must not send anything, and an
    // empty job does reach the device.
    QCOMPARE(capture->jobs.size(), 2);
}

void TestTextPrinter::abrirWhileOpenIsRefused() {
    TextPrinter rd;
    openSmall(rd);
    rd.Imp(1, 1, clNone, QStringLiteral("primeiro"));
    QVERIFY_THROWS_EXCEPTION(TextPrintError, rd.Abrir());
    // The macro above checks the exception's type only, so the call is repeated to look at its
    // message.
    try {
        rd.Abrir();
    } catch (const TextPrintError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Já existe um trabalho de impressão aberto")),
                 e.what());
    }
    // the open job is untouched
    QVERIFY(rd.isOpen());
    // The text placed before the two refused calls is still there, so Abrir throws before it
    // resets anything.
    QCOMPARE(rd.document().pages.at(0).texts.size(), 1);
}

void TestTextPrinter::abandonDropsTheJobAndAllowsAbrir() {
    auto capture = std::make_shared<CaptureDevice>();
    TextPrinter rd;
    rd.setPrintDevice(capture);
    openSmall(rd);
    rd.Imp(1, 1, clNone, QStringLiteral("perdido"));
    rd.abandon();
    QVERIFY(!rd.isOpen());
    // After abandon the object acts as if no job had been opened, so Imp throws instead of writing
    // into the dropped job.
    QVERIFY_THROWS_EXCEPTION(TextPrintError, rd.Imp(1, 1, clNone, QStringLiteral("x")));
    // Reopens with the sizes openSmall assigned, as abandon is followed by no new set-up here.
    rd.Abrir();
    rd.Imp(2, 1, clNone, QStringLiteral("novo"));
    rd.Fechar();
    QCOMPARE(capture->jobs.size(), 1); // nothing of the abandoned job was printed
    QCOMPARE(capture->jobs[0].pages.size(), 1);
    QCOMPARE(capture->jobs[0].pages[0].texts.size(), 1);
    QCOMPARE(capture->jobs[0].pages[0].texts[0].text, QStringLiteral("novo"));
    rd.abandon(); // nothing open: no effect
    QVERIFY(!rd.isOpen());
}

void TestTextPrinter::failedDeviceStillClosesTheJob() {
    auto capture = std::make_shared<CaptureDevice>();
    // Makes the device fail with this text when Fechar hands it the job.
    capture->failWith = QStringLiteral("Impressora desligada");
    TextPrinter rd;
    rd.setPrintDevice(capture);
    openSmall(rd);
    try {
        rd.Fechar();
        QFAIL("the device's failure was swallowed");
    } catch (const TextPrintError& e) {
        // The device's own message reaches the caller unchanged.
        QCOMPARE(e.message(), QStringLiteral("Impressora desligada"));
    }
    // The job is closed although printing failed; otherwise the Abrir below would be refused and
    // the object stuck until abandon.
    QVERIFY(!rd.isOpen());
    rd.Abrir();
    QVERIFY(rd.isOpen());
}

void TestTextPrinter::fecharRoutesByPreviewSwitch_data() {
    QTest::addColumn<bool>("preview");
    QTest::newRow("preview on") << true;
    QTest::newRow("preview off") << false;
}

void TestTextPrinter::fecharRoutesByPreviewSwitch() {
    QFETCH(bool, preview);
    auto printer = std::make_shared<CaptureDevice>();
    auto viewer = std::make_shared<CaptureDevice>();
    TextPrinter rd;
    rd.setPrintDevice(printer);
    rd.setPreviewDevice(viewer);
    rd.OpcoesPreview.Preview = preview;
    openSmall(rd);
    rd.Imp(1, 1, clNone, QStringLiteral("x"));
    rd.Fechar();
    // The job goes to exactly one of the two devices: Fechar with the preview on hands it to the
    // viewer and must not print it as well.
    QCOMPARE(viewer->jobs.size(), preview ? 1 : 0);
    QCOMPARE(printer->jobs.size(), preview ? 0 : 1);
    QCOMPARE((preview ? viewer : printer)->jobs[0].pages[0].texts[0].text, QStringLiteral("x"));
}

void TestTextPrinter::defaultPrintDeviceFollowsUsaGerenciadorImpr_data() {
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QStringList>("messages"); // one of them, by what the machine has
    QTest::newRow("print manager") << true
                                   << QStringList{QStringLiteral(
                                          "A impressora \"fila-inexistente\" não foi encontrada.")};
    // Two outcomes are accepted: the lp program can't be run on this machine, or it runs and
    // refuses the unknown queue.
    QTest::newRow("raw queue")
        << false
        << QStringList{QStringLiteral("Não foi possível executar o programa de impressão \"lp\""),
                       QStringLiteral("Falha ao enviar a impressão para a fila \"fila-inexistente\"")};
}

void TestTextPrinter::defaultPrintDeviceFollowsUsaGerenciadorImpr() {
    QFETCH(bool, manager);
    QFETCH(QStringList, messages);
    // No print device is set, so Fechar has to use the default one chosen by UsaGerenciadorImpr;
    // the queue name doesn't exist, so the job can't come out on paper.
    TextPrinter rd;
    rd.UsaGerenciadorImpr = manager;
    rd.setPrinterName(QStringLiteral("fila-inexistente"));
    openSmall(rd);
    rd.Imp(1, 1, clNone, QStringLiteral("x"));
    try {
        rd.Fechar();
        QFAIL("printed to a printer that does not exist");
    } catch (const TextPrintError& e) {
        bool known = false;
        // Compared by the start only, because what follows may depend on the machine.
        for (const QString& m : messages)
            known = known || e.message().startsWith(m);
        QVERIFY2(known, e.what());
    }
    QVERIFY(!rd.isOpen());
}

void TestTextPrinter::setupIsTakenAtAbrir() {
    auto capture = std::make_shared<CaptureDevice>();
    TextPrinter rd;
    rd.setPrintDevice(capture);
    rd.TamanhoQteLinhas = 96;
    rd.TamanhoQteColunas = 175;
    rd.TamanhoQteLPP = LinesPerInch::Oito;
    rd.FonteTamanhoPadrao = FontPitch::S20cpp;
    rd.NumerodeCopias = 2;
    rd.setJobTitle(QStringLiteral("Espelho"));
    rd.Abrir();
    // Changed while the job is open, to show that Abrir took a copy of the set-up.
    rd.TamanhoQteColunas = 10; // the open job keeps its 175 columns
    rd.TamanhoQteLinhas = 5;
    // Column 175 is the last of the original width; with the new width of 10 this text would be
    // dropped and the count at the end would be 0.
    rd.Imp(1, 175, clNone, QStringLiteral("x"));
    rd.Fechar();
    const PageSetup& s = capture->jobs[0].setup;
    QCOMPARE(s.TamanhoQteLinhas, 96);
    QCOMPARE(s.TamanhoQteColunas, 175);
    QCOMPARE(s.TamanhoQteLPP, LinesPerInch::Oito);
    QCOMPARE(s.FonteTamanhoPadrao, FontPitch::S20cpp);
    QCOMPARE(s.NumerodeCopias, 2);
    QCOMPARE(s.jobTitle, QStringLiteral("Espelho"));
    QCOMPARE(capture->jobs[0].pages[0].texts.size(), 1);
}

void TestTextPrinter::invalidSetupIsRefused_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("copies");
    // Each row breaks one limit and keeps the other values valid, so a refusal can be traced to
    // one field. The line limit of 999 is the same one placement keeps.
    QTest::newRow("no lines") << 0 << 80 << 1;
    QTest::newRow("1000 lines") << 1000 << 80 << 1;
    QTest::newRow("no columns") << 66 << 0 << 1;
    QTest::newRow("no copies") << 66 << 80 << 0;
}

void TestTextPrinter::invalidSetupIsRefused() {
    QFETCH(int, lines);
    QFETCH(int, columns);
    QFETCH(int, copies);
    TextPrinter rd;
    rd.TamanhoQteLinhas = lines;
    rd.TamanhoQteColunas = columns;
    rd.NumerodeCopias = copies;
    QVERIFY_THROWS_EXCEPTION(TextPrintError, rd.Abrir());
    // The check comes before the job is opened, so a refused Abrir leaves nothing to abandon.
    QVERIFY(!rd.isOpen());
}

void TestTextPrinter::resolveFormat_data() {
    QTest::addColumn<int>("defaultPitch");
    QTest::addColumn<int>("defaultStyle");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("attributes"); // the bold, italic, underline and expanded bits expected
    QTest::addColumn<int>("pitch");
    QTest::addColumn<double>("cpi");

    // the host's set-up: 20 cpi, no default style
    QTest::newRow("0 is the default") << 20 << 0 << 0 << 0 << 20 << 20.0;
    // Expanded without a pitch bit doesn't double the default of 20 cpi: it switches to pitch 10,
    // and twice the width gives 5 cpi.
    QTest::newRow("expanded alone: 5 cpi") << 20 << 0 << 8 << 8 << 10 << 5.0;
    QTest::newRow("pitch 10") << 20 << 0 << 16 << 0 << 10 << 10.0;
    QTest::newRow("pitch 12") << 20 << 0 << 32 << 0 << 12 << 12.0;
    QTest::newRow("pitch 15") << 20 << 0 << 256 << 0 << 15 << 15.0;
    // The pitch is named 17 but is really 120 / 7, about 17.14 cpi; column positions worked out
    // with 17 would drift along the line.
    QTest::newRow("pitch 17 is condensed pica") << 20 << 0 << 64 << 0 << 17 << 120.0 / 7;
    QTest::newRow("pitch 20") << 12 << 0 << 128 << 0 << 20 << 20.0;
    QTest::newRow("attributes keep the default pitch") << 20 << 0 << 7 << 7 << 20 << 20.0;
    // With a pitch bit given, expanded halves that pitch: 120 / 7 becomes 60 / 7, about 8.57 cpi.
    QTest::newRow("expanded pitch 17") << 20 << 0 << 8 + 64 << 8 << 17 << 60.0 / 7;
    // 16 asks for pitch 10 and 128 for pitch 20; the result is 10, not the default and not an
    // error.
    QTest::newRow("several pitch bits: 10 first") << 20 << 0 << 16 + 128 << 0 << 10 << 10.0;
    QTest::newRow("default style used by 0") << 20 << 1 << 0 << 1 << 20 << 20.0;
    // The default style is replaced, not combined: 1 with 2 gives 2, where merging the bits would
    // give 3.
    QTest::newRow("default style replaced by a style") << 20 << 1 << 2 << 2 << 20 << 20.0;
    // There is no pitch 5 in the result: it is split into pitch 10 plus the expanded attribute,
    // though the style itself is 0.
    QTest::newRow("default pitch 5 is expanded pica") << 5 << 0 << 0 << 8 << 10 << 5.0;
    QTest::newRow("default pitch 17") << 17 << 0 << 4 << 4 << 17 << 120.0 / 7;
}

void TestTextPrinter::resolveFormat() {
    QFETCH(int, defaultPitch);
    QFETCH(int, defaultStyle);
    QFETCH(int, style);
    QFETCH(int, attributes);
    QFETCH(int, pitch);
    QFETCH(double, cpi);
    PageSetup setup;
    setup.FonteTamanhoPadrao = FontPitch(defaultPitch);
    setup.FonteEstiloPadrao = quint16(defaultStyle);
    // Qualified because inside the class the plain name means this test slot.
    const TextFormat f = corvanta::textprint::resolveFormat(quint16(style), setup);
    QCOMPARE(f.bold, bool(attributes & Bold));
    QCOMPARE(f.italic, bool(attributes & Italic));
    QCOMPARE(f.underline, bool(attributes & Underline));
    QCOMPARE(f.expanded, bool(attributes & Expanded));
    QCOMPARE(int(f.pitch), pitch);
    // Compared with a tolerance, since values such as 120 / 7 have no exact double.
    QVERIFY(qFuzzyCompare(f.charsPerInch(), cpi));
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
