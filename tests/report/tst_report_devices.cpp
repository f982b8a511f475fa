/*
 * Prints one grouped report through the PDF file, printer and screen devices and reads the PDFs
 * back with command-line tools. The report, its rows and the scripted dialog are members shared by
 * the tests: the report is loaded once and keeps its settings from test to test, so a test that
 * prints it first sets the device type and the options it relies on. The dialog is replaced before
 * each test, and its responder is removed afterwards. Failures come in two forms: print() throws a
 * ReportError when a device or the data fails, and returns false when the user cancels.
 */
#include "../pdf_text.h"
#include "fixtures.h"

#include <corvanta/report/device.h>
#include <corvanta/report/error.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/printdialog.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvanta::report;

namespace {

// Answers the print dialog as a user would: a file as destination, optionally a page range, or cancel.
class AnsweringDialog {
public:
    // The call is counted and the offered options are recorded before any refusal, so a cancelled
    // dialog can still be inspected. Returning false stands for Cancel and leaves the printer
    // untouched. The range is set only when from is above 0, since printer pages count from 1 and
    // 0 here means the whole report.
    bool answer(const corvanta::ui::PrintDialogRequest& request) {
        ++calls;
        offeredFile = request.printToFile;
        offeredPages = request.pageNumbers;
        if (request.kind != corvanta::ui::PrintDialogKind::Print || cancel)
            return false;
        request.printer->setOutputFileName(outputFile);
        if (from > 0) {
            request.printer->setPrintRange(QPrinter::PageRange);
            request.printer->setFromTo(from, to);
        }
        return true;
    }
    QString outputFile;
    bool cancel = false;
    int from = 0;
    int to = 0;
    int calls = 0;
    bool offeredFile = false;
    bool offeredPages = false;
};

// Blocks until the tool ends and returns what it printed. A failure comes back as bracketed text
// instead of an exception, so a pattern looked for in the output does not match and the reason
// shows in the test's message.
QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // waitForFinished is also false when the tool could not be started or is still running after
    // 30 seconds. The exit code is looked at only after the process has ended.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The result is -1 when the tool fails or prints no page line, a value no real page count can
// equal.
int pdfPages(const QString& file) {
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestReportDevices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { corvanta::ui::setPrintDialogResponder({}); }

    void pdfFileReadsBack();
    void pdfFileErrors_data();
    void pdfFileErrors();
    void pdfDataFailingMidRunDoesNotCrash();
    void printerAsksThenPrintsToFile();
    void printerPageRange();
    void printerDialogCancelled();
    void printerWithoutDialog();
    void screenWithoutViewerFails();

private:
    QTemporaryDir dir_;
    Report report_;
    RowsDataSource rows_;
    AnsweringDialog dialog_;
    // Tests that read a PDF back skip themselves when this is false; the error and cancel tests
    // need no tool and still run.
    bool havePoppler_ = false;
};

void TestReportDevices::initTestCase() {
    QVERIFY(dir_.isValid());
    report_.load(fixtures::groupedDefinition());
    fixtures::fillGrouped(rows_);
    report_.setDataSource(&rows_);
    havePoppler_ = !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
                   !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
                   !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty();
}

// A fresh AnsweringDialog drops the answers and counters of the test before. The lambda reaches
// dialog_ through this at the time of the call, so a test may fill in its answer after init() has
// run.
void TestReportDevices::init() {
    fixtures::usePlantSettings();
    dialog_ = AnsweringDialog();
    corvanta::ui::setPrintDialogResponder(
        [this](const corvanta::ui::PrintDialogRequest& r) { return dialog_.answer(r); });
}

void TestReportDevices::pdfFileReadsBack() {
    if (!havePoppler_)
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdffonts) not installed");
    const QString file = dir_.filePath(QStringLiteral("grouped.pdf"));
    report_.setDeviceType(QStringLiteral("PDFFile"));
    report_.setTextFileName(file);
    report_.setShowPrintDialog(true); // the file device never asks
    QVERIFY(report_.print());
    QCOMPARE(dialog_.calls, 0);

    // Comparing with a separate layout run shows that the device wrote each laid-out page; the
    // fixed 2 on the next line would still catch a layout that went wrong in both.
    QCOMPARE(pdfPages(file), report_.generate().pageCount());
    QCOMPARE(pdfPages(file), 2);
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // Paper sizes travel in whole points: 100 x 80 mm is 283.46 x 226.77 pt.
    QVERIFY2(info.contains(
                 QRegularExpression(QStringLiteral("Page size:\\s+283(\\.\\d+)? x 22[67](\\.\\d+)? pts"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+rptGrouped\n"))), qPrintable(info));

    const QString text = pdfText(file);
    for (const QString& expected :
         {QStringLiteral("Relatório de Teste"), QStringLiteral("Família:"), QStringLiteral("A - Bovinos"),
          QStringLiteral("B - Suínos"), QStringLiteral("1.234,5000"), QStringLiteral("-2,0000"),
          QStringLiteral("Fim da lista"), QStringLiteral("Produto 15")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QLatin1String(" missing from:\n") + text));
    // The second page starts with its own page number after a form feed.
    QCOMPARE(text.count(QLatin1Char('\f')), 2);

    // Arial is served by the metric-compatible Liberation Sans, and every font is embedded as a subset.
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // The first two lines of pdffonts are its headings and are already dropped by mid(2), so an
    // entry here is one font. The name is searched for inside the row because a subset font
    // carries a tag before its name.
    const bool liberation = fonts.join(QLatin1Char('\n')).contains(QLatin1String("LiberationSans"));
    const QStringList notSubsets = pdfFontsNotEmbeddedAsSubsets(file);
    QVERIFY2(notSubsets.isEmpty(), qPrintable(notSubsets.join(QLatin1Char('\n'))));
    // The structure check is an extra that runs only where qpdf is installed; its absence does not
    // skip the rest of the test.
    if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        QCOMPARE(pdfStructureFaults(file), QString());
    QVERIFY2(liberation, qPrintable(fonts.join(QLatin1Char('\n'))));
}

void TestReportDevices::pdfFileErrors_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("no file name") << QString();
    QTest::newRow("folder that does not exist") << QStringLiteral("/nonexistent/folder/out.pdf");
    // This device opens normally and refuses the data with "no space left", so the error appears
    // only while writing, unlike the other rows, where the destination itself cannot be opened as
    // a file.
    QTest::newRow("full device") << QStringLiteral("/dev/full");
    QTest::newRow("a folder") << QStringLiteral("/tmp");
}

void TestReportDevices::pdfFileErrors() {
    QFETCH(QString, file);
    report_.setDeviceType(QStringLiteral("PDFFile"));
    report_.setTextFileName(file);
    QVERIFY_THROWS_EXCEPTION(ReportError, report_.print());
}

// Rows that fail once a number of them has been read, as a database that drops mid-report.
class FailingRows : public RowsDataSource {
public:
    using RowsDataSource::RowsDataSource;
    // The step that brings the count to failAfter throws before moving. With 15 rows and failAfter
    // at 13, twelve steps succeed and the thirteenth, towards row 14, fails.
    void next() override {
        if (++read_ >= failAfter)
            throw ReportError(QStringLiteral("conexão perdida"));
        RowsDataSource::next();
    }
    // Rewinding restarts the count, so failAfter is measured from the first row of the current
    // pass and not over all passes together.
    void first() override {
        read_ = 0;
        RowsDataSource::first();
    }
    int failAfter = 0;

private:
    int read_ = 0;
};

// Uses its own report and rows, so the shared report_ never points at a source that dies with this
// function. The folder is then searched with a wildcard on both sides and with hidden files
// included, which also finds a temporary file named around falha.pdf.
void TestReportDevices::pdfDataFailingMidRunDoesNotCrash() {
    FailingRows rows;
    fixtures::fillGrouped(rows);
    rows.failAfter = rows.rowCount() - 2; // past the first page
    Report report;
    report.load(fixtures::groupedDefinition());
    report.setDataSource(&rows);
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setTextFileName(dir_.filePath(QStringLiteral("falha.pdf")));
    QVERIFY_THROWS_EXCEPTION(ReportError, report.print());
    // Nothing half-written is left.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*falha.pdf*")}, QDir::Files | QDir::Hidden),
             QStringList());
    // The report still prints once its data reads.
    rows.failAfter = 1 << 30;
    // The same report, device and path are used as in the failed run, so success here also shows
    // that no state of that run lingers.
    QVERIFY(report.print());
}

void TestReportDevices::printerAsksThenPrintsToFile() {
    if (!havePoppler_)
        QSKIP("poppler-utils not installed");
    // The destination comes only from the dialog's answer; this test gives the report no file name
    // of its own.
    dialog_.outputFile = dir_.filePath(QStringLiteral("printed.pdf"));
    report_.setDeviceType(QStringLiteral("Printer"));
    report_.setShowPrintDialog(true);
    report_.setAllowPrintToFile(true);
    QVERIFY(report_.print());
    QCOMPARE(dialog_.calls, 1);
    QVERIFY(dialog_.offeredFile);
    QVERIFY(dialog_.offeredPages);
    QCOMPARE(pdfPages(dialog_.outputFile), 2);
    QVERIFY(pdfText(dialog_.outputFile).contains(QStringLiteral("Relatório de Teste")));
    // The printer draws on the paper of the report: 100 x 80 mm, whatever the printer's default.
    QVERIFY(run(QStringLiteral("pdfinfo"), {dialog_.outputFile})
                .contains(QRegularExpression(
                    QStringLiteral("Page size:\\s+283(\\.\\d+)? x 22[67](\\.\\d+)? pts"))));
}

// A range of 2 to 2 must give a PDF of one page. Finding "Produto 15" and not "Alcatra" in it
// shows that it is the second page of the report and not the first.
void TestReportDevices::printerPageRange() {
    if (!havePoppler_)
        QSKIP("poppler-utils not installed");
    dialog_.outputFile = dir_.filePath(QStringLiteral("page2.pdf"));
    dialog_.from = 2;
    dialog_.to = 2;
    report_.setDeviceType(QStringLiteral("Printer"));
    report_.setShowPrintDialog(true);
    report_.setAllowPrintToFile(true);
    QVERIFY(report_.print());
    QCOMPARE(pdfPages(dialog_.outputFile), 1);
    const QString text = pdfText(dialog_.outputFile);
    QVERIFY(text.contains(QLatin1String("Produto 15")));
    QVERIFY(!text.contains(QLatin1String("Alcatra")));
}

void TestReportDevices::printerDialogCancelled() {
    dialog_.cancel = true;
    dialog_.outputFile = dir_.filePath(QStringLiteral("cancelled.pdf"));
    report_.setDeviceType(QStringLiteral("Printer"));
    report_.setShowPrintDialog(true);
    report_.setAllowPrintToFile(false);
    QVERIFY(!report_.print());
    // offeredFile starts as false, so the check after this one means something only once the
    // dialog is known to have been asked.
    QCOMPARE(dialog_.calls, 1);
    QVERIFY(!dialog_.offeredFile);
    QVERIFY(!QFile::exists(dialog_.outputFile));
}

void TestReportDevices::printerWithoutDialog() {
    if (!havePoppler_)
        QSKIP("poppler-utils not installed");
    const QString file = dir_.filePath(QStringLiteral("direct.pdf"));
    report_.setDeviceType(QStringLiteral("Printer"));
    report_.setShowPrintDialog(false);
    report_.setAllowPrintToFile(true);
    // With the dialog off nobody names a destination, so the printer device takes the report's
    // text file name.
    report_.setTextFileName(file);
    QVERIFY(report_.print());
    QCOMPARE(dialog_.calls, 0);
    QCOMPARE(pdfPages(file), 2);
}

void TestReportDevices::screenWithoutViewerFails() {
    report_.setDeviceType(QStringLiteral("Screen"));
    QVERIFY_THROWS_EXCEPTION(ReportError, report_.print());
}

QTEST_MAIN(TestReportDevices)
#include "tst_report_devices.moc"
