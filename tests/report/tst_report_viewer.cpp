#include "fixtures.h"

#include <corvanta/report/device.h>
#include <corvanta/report/error.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/printdialog.h>

#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvanta::report;

namespace {

class FileDialog {
public:
    bool answer(const corvanta::ui::PrintDialogRequest& request) {
        ++calls;
        request.printer->setOutputFileName(file);
        return true;
    }
    QString file;
    int calls = 0;
};

} // namespace

class TestReportViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenDeviceRendersIntoViewer();
    void pageNavigation_data();
    void pageNavigation();
    void zoomModes();
    void drawsThePage();
    void printsThroughThePrinter();
    void lifetimesAreIndependent();

private:
    std::unique_ptr<Report> report_;
    std::unique_ptr<ReportViewer> viewer_;
    RowsDataSource rows_;
};

void TestReportViewer::init() {
    fixtures::usePlantSettings();
    report_ = std::make_unique<Report>();
    report_->load(fixtures::groupedDefinition());
    rows_ = RowsDataSource();
    fixtures::fillGrouped(rows_);
    for (int i = 16; i <= 30; ++i) // a third page
        rows_.addRow({i, QStringLiteral("Produto %1").arg(i), "C - Aves", double(i)});
    report_->setDataSource(&rows_);
    viewer_ = std::make_unique<ReportViewer>();
    viewer_->resize(800, 600);
    viewer_->setReport(report_.get());
}

void TestReportViewer::cleanup() {
    viewer_.reset();
    report_.reset();
    corvanta::ui::setPrintDialogResponder({});
}

void TestReportViewer::screenDeviceRendersIntoViewer() {
    QCOMPARE(report_->viewer(), viewer_.get());
    QCOMPARE(viewer_->absolutePageNo(), 0);
    QCOMPARE(viewer_->statusText(), QStringLiteral("..."));
    QSignalSpy pages(viewer_.get(), &ReportViewer::pageChanged);
    QSignalSpy status(viewer_.get(), &ReportViewer::statusChanged);
    report_->setDeviceType(QStringLiteral("Screen"));
    QVERIFY(report_->print());
    QCOMPARE(viewer_->pageCount(), 3);
    QCOMPARE(viewer_->absolutePageNo(), 1);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de 3"));
    QCOMPARE(pages.count(), 1);
    QCOMPARE(status.count(), 1);
    QCOMPARE(viewer_->document().page(2).itemsOf(QStringLiteral("txtHeaderFamily")).at(0)->text,
             QStringLiteral("C - Aves"));
}

void TestReportViewer::pageNavigation_data() {
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("changes");

    QTest::newRow("next") << "n" << 2 << 1;
    QTest::newRow("next past the last stays") << "nnnn" << 3 << 2;
    QTest::newRow("prior at the first stays") << "p" << 1 << 0;
    QTest::newRow("last then prior") << "lp" << 2 << 2;
    QTest::newRow("last then first") << "lf" << 1 << 2;
    QTest::newRow("go to a page beyond the end") << "9" << 3 << 1;
    QTest::newRow("go to page 0") << "l0" << 1 << 2;
    QTest::newRow("go to page 2") << "2" << 2 << 1;
}

void TestReportViewer::pageNavigation() {
    QFETCH(QString, moves);
    QFETCH(int, page);
    QFETCH(int, changes);
    report_->print();
    QSignalSpy spy(viewer_.get(), &ReportViewer::pageChanged);
    for (QChar m : moves) {
        switch (m.toLatin1()) {
        case 'n':
            viewer_->nextPage();
            break;
        case 'p':
            viewer_->priorPage();
            break;
        case 'f':
            viewer_->firstPage();
            break;
        case 'l':
            viewer_->lastPage();
            break;
        default:
            viewer_->gotoPage(m.digitValue());
        }
    }
    QCOMPARE(viewer_->absolutePageNo(), page);
    QCOMPARE(spy.count(), changes);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página %1 de 3").arg(page));
}

void TestReportViewer::zoomModes() {
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    report_->print();
    const QSizeF page(100, 80);
    const int margin = viewer_->pageMargin();
    QCOMPARE(margin, 30);

    QCOMPARE(viewer_->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
    const int w = viewer_->viewport()->width();
    QCOMPARE(viewer_->scale() * page.width(), double(w - 2 * margin));
    QVERIFY(viewer_->verticalScrollBar()->maximum() > 0); // the page is taller than the view

    viewer_->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    const int h = viewer_->viewport()->height();
    const double whole = std::min((w - 2.0 * margin) / page.width(), (h - 2.0 * margin) / page.height());
    QCOMPARE(viewer_->scale(), whole);
    QVERIFY(viewer_->scale() * page.height() <= h - 2 * margin + 1e-6);
    QCOMPARE(viewer_->verticalScrollBar()->maximum(), 0);
    QCOMPARE(viewer_->horizontalScrollBar()->maximum(), 0);

    // "Tamanho Normal" and 100 % are the same zoom: the page at its real size on the screen.
    viewer_->setZoomPercentage(100);
    QCOMPARE(viewer_->zoomSetting(), ReportViewer::ZoomSetting::Percentage);
    const double natural = viewer_->logicalDpiX() / 25.4;
    QCOMPARE(viewer_->scale(), natural);
    viewer_->setZoomPercentage(150);
    QCOMPARE(viewer_->scale(), natural * 1.5);
    QVERIFY(viewer_->horizontalScrollBar()->maximum() > 0 || natural * 1.5 * page.width() + 2 * margin <= w);
    viewer_->setZoomPercentage(10);
    QCOMPARE(viewer_->scale(), natural * 0.1);
    QCOMPARE(viewer_->verticalScrollBar()->maximum(), 0);

    // A narrower view at page width zooms out with it.
    viewer_->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    viewer_->resize(500, 600);
    QCOMPARE(viewer_->scale() * page.width(), double(viewer_->viewport()->width() - 2 * margin));
}

void TestReportViewer::drawsThePage() {
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    const QColor background = viewer_->viewport()->palette().color(QPalette::Dark);
    const QImage blank = viewer_->viewport()->grab().toImage();
    QCOMPARE(blank.pixel(blank.width() / 2, 50), background.rgb());

    report_->print();
    viewer_->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    const QImage shown = viewer_->viewport()->grab().toImage();
    const QColor paper = viewer_->palette().color(QPalette::Base);
    // The page is centred: paper at the middle, background outside the margin, ink on the page.
    QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2 + 60), paper.rgb());
    QCOMPARE(shown.pixel(5, 5), background.rgb());
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 100)
                ++ink;
    QVERIFY2(ink > 200, "texts and rules are drawn");
}

void TestReportViewer::printsThroughThePrinter() {
    QTemporaryDir dir;
    FileDialog dialog;
    dialog.file = dir.filePath(QStringLiteral("viewer.pdf"));
    corvanta::ui::setPrintDialogResponder(
        [&dialog](const corvanta::ui::PrintDialogRequest& r) { return dialog.answer(r); });
    report_->setDeviceType(QStringLiteral("Screen"));
    report_->setShowPrintDialog(false);
    report_->setAllowPrintToFile(true);
    report_->print();
    QVERIFY(viewer_->print());
    QCOMPARE(dialog.calls, 1); // the viewer always asks
    QVERIFY(QFileInfo(dialog.file).size() > 0);
    // The report keeps the device it had.
    QCOMPARE(report_->deviceType(), QStringLiteral("Screen"));
    QVERIFY(!report_->showPrintDialog());
}

void TestReportViewer::lifetimesAreIndependent() {
    report_->print();
    report_.reset();
    QCOMPARE(viewer_->report(), nullptr);
    QVERIFY(!viewer_->print());
    QCOMPARE(viewer_->pageCount(), 3); // the pages shown stay

    Report other;
    viewer_->setReport(&other);
    viewer_.reset();
    QCOMPARE(other.viewer(), nullptr);
    QVERIFY_THROWS_EXCEPTION(ReportError, other.print());
}

QTEST_MAIN(TestReportViewer)
#include "tst_report_viewer.moc"
