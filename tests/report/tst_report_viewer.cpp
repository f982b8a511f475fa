/*
 * Drives a ReportViewer and a Report together, from the first page laid out to navigation, zoom,
 * painting and printing. Most tests print or generate a three-page report, then read the viewer's
 * page number, status text and pages. The tests of a run in progress look at the viewer from
 * inside it, through the detail band's beforePrint hook, the viewer's signals or a paint filter,
 * and check the final state after the run returns or throws. The report, the viewer and the rows
 * are shared members that init sets up afresh for each test function.
 */
#include "fixtures.h"

#include <corvanta/report/device.h>
#include <corvanta/report/error.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/printdialog.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace corvanta::report;

namespace {

// Answers print dialog requests without a window: it directs the printer to a file and accepts.
// The tests install it as the responder through a lambda that holds it by reference.
class FileDialog {
public:
    bool answer(const corvanta::ui::PrintDialogRequest& request) {
        // Counted so that a test can tell a dialog that was asked once from one that was never
        // asked.
        ++calls;
        // QPrinter switches to PDF output when the file name ends in .pdf, as the names used here
        // do.
        request.printer->setOutputFileName(file);
        return true;
    }
    QString file;
    int calls = 0;
};

// What the viewer showed while the report was laying out one of its pages.
struct Moment {
    // The first three are page counts or numbers starting at 1; while page 5 is being laid out,
    // shown should be 1 and received 4.
    int layingOut = 0; // the page being laid out
    int shown = 0;
    int received = 0;
    QString status;
    bool busyCursor = false;
};

// Records the page the viewport paints, and whether a run was going on then.
class PaintWatch : public QObject {
public:
    // The filter sits on the viewport, not on the viewer, because a scroll area's contents are
    // painted on its viewport widget.
    PaintWatch(ReportViewer* viewer, Report* report) : viewer_(viewer), report_(report) {
        viewer->viewport()->installEventFilter(this);
    }
    QList<QPair<int, bool>> paints; // page shown, painted during the run

protected:
    // Runs before the viewport handles the event, and returns false so that the painting still
    // takes place.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            paints << qMakePair(viewer_->absolutePageNo(), report_->isGenerating());
        return false;
    }

private:
    ReportViewer* viewer_;
    Report* report_;
};

// Rows that take a while each, as a slow database would.
class SlowRows : public RowsDataSource {
public:
    // The delay comes before the step, so a run over n rows takes at least about 2n milliseconds.
    void next() override {
        QThread::msleep(2);
        RowsDataSource::next();
    }
};

// Without an override cursor Qt returns null, so the pointer is tested before its shape is read.
bool busyCursor() {
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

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
    void pagesShownAreThePagesLaidOut();
    void printsThroughThePrinter();
    void lifetimesAreIndependent();
    void firstPageShowsWhileTheRestIsLaidOut_data();
    void firstPageShowsWhileTheRestIsLaidOut();
    void failedRunLeavesNoPages_data();
    void failedRunLeavesNoPages();
    void callsDuringTheRunAreRefused_data();
    void callsDuringTheRunAreRefused();
    void viewerDestroyedDuringTheRun();
    void longRunRepaintsNowAndThen();

private:
    // Runs action once from the detail band while the report lays out its page `page`.
    void duringPage(int page, std::function<void()> action);
    // Puts the report over many_; its pages, laid out without a viewer.
    int manyPageCount();

    // The report gets the address of rows_ or many_ and does not own them. These are destroyed
    // before the report if left to the destructor, so cleanup drops the report first.
    std::unique_ptr<Report> report_;
    std::unique_ptr<ReportViewer> viewer_;
    RowsDataSource rows_;
    fixtures::FailingRows many_;
};

// QtTest uses one object for all test functions, so the rows are replaced, not added to, and a
// failAt set by an earlier test is cleared with them.
void TestReportViewer::init() {
    fixtures::usePlantSettings();
    report_ = std::make_unique<Report>();
    report_->load(fixtures::groupedDefinition());
    rows_ = RowsDataSource();
    many_ = fixtures::FailingRows();
    fixtures::fillManyPages(many_);
    fixtures::fillGrouped(rows_);
    // The fixture's rows have codes 1 to 15 and fill two pages; fifteen more in a third family
    // bring the report to three pages, the count many tests below rely on.
    for (int i = 16; i <= 30; ++i) // a third page
        rows_.addRow({i, QStringLiteral("Produto %1").arg(i), "C - Aves", double(i)});
    report_->setDataSource(&rows_);
    viewer_ = std::make_unique<ReportViewer>();
    viewer_->resize(800, 600);
    viewer_->setReport(report_.get());
}

// Here the viewer goes before the report; lifetimesAreIndependent tries the opposite order.
void TestReportViewer::cleanup() {
    viewer_.reset();
    report_.reset();
    // The responder may refer to a FileDialog local to the test that just ended, so it must not
    // outlive that test.
    corvanta::ui::setPrintDialogResponder({});
}

// Follows one run on the screen device from the untouched viewer (page 0, status "...") to page 1
// of 3. Page 1 is announced once, although three pages arrive.
void TestReportViewer::screenDeviceRendersIntoViewer() {
    QCOMPARE(report_->viewer(), viewer_.get());
    QCOMPARE(viewer_->absolutePageNo(), 0);
    QCOMPARE(viewer_->statusText(), QStringLiteral("..."));
    QSignalSpy pages(viewer_.get(), &ReportViewer::pageChanged);
    QStringList statuses;
    connect(viewer_.get(), &ReportViewer::statusChanged, this, [&] { statuses << viewer_->statusText(); });
    report_->setDeviceType(QStringLiteral("Screen"));
    QVERIFY(report_->print());
    QCOMPARE(viewer_->pageCount(), 3);
    QCOMPARE(viewer_->absolutePageNo(), 1);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de 3"));
    QCOMPARE(pages.count(), 1);
    // Progress while the pages are laid out, then the page shown; how often depends on the machine.
    QVERIFY(statuses.size() >= 3);
    QCOMPARE(statuses.first(), QStringLiteral("Gerando página 1..."));
    QCOMPARE(statuses.at(1), QStringLiteral("Gerando página 2..."));
    // Checks the statuses between the first two and the last. With exactly three of them, i starts
    // at 2 and 2 + 1 < 3 is false, so nothing is left to check.
    for (qsizetype i = 2; i + 1 < statuses.size(); ++i)
        QVERIFY2(statuses.at(i).startsWith(QStringLiteral("Gerando página ")), qPrintable(statuses.at(i)));
    QCOMPARE(statuses.last(), QStringLiteral("Página 1 de 3"));
    QVERIFY(!busyCursor());
    QVERIFY(!viewer_->isGenerating());
    // Pages are indexed from 0 here, so index 2 is the third page, the one with the added family.
    QCOMPARE(viewer_->page(2).itemsOf(QStringLiteral("txtHeaderFamily")).at(0)->text,
             QStringLiteral("C - Aves"));
}

// Each character of moves is one step from page 1: n next, p prior, f first, l last, a digit goes
// to that page. changes counts the pageChanged signals, which a step that stays put must not emit.
void TestReportViewer::pageNavigation_data() {
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("changes");

    QTest::newRow("next") << "n" << 2 << 1;
    // Pages go 1, 2, 3, and then the last two steps do nothing: page 3 after 2 changes.
    QTest::newRow("next past the last stays") << "nnnn" << 3 << 2;
    QTest::newRow("prior at the first stays") << "p" << 1 << 0;
    QTest::newRow("last then prior") << "lp" << 2 << 2;
    QTest::newRow("last then first") << "lf" << 1 << 2;
    QTest::newRow("go to a page beyond the end") << "9" << 3 << 1;
    // Starts from the last page so that going to page 0 is a visible move, 3 to 1; from page 1 it
    // would change nothing.
    QTest::newRow("go to page 0") << "l0" << 1 << 2;
    QTest::newRow("go to page 2") << "2" << 2 << 1;
}

void TestReportViewer::pageNavigation() {
    QFETCH(QString, moves);
    QFETCH(int, page);
    QFETCH(int, changes);
    report_->print();
    // Created after the print, so the announcement of page 1 is not counted among the changes.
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

// The scale is in pixels per millimetre, and the expected values are worked out from the
// viewport's real size, since scroll bars and the platform's style change it. The window is shown
// first so that its layout is settled.
void TestReportViewer::zoomModes() {
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    report_->print();
    const QSizeF page(100, 80);
    const int margin = viewer_->pageMargin();
    QCOMPARE(margin, 30);

    QCOMPARE(viewer_->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
    const int w = viewer_->viewport()->width();
    // In a viewport 780 pixels wide the scale is (780 - 60) / 100 = 7.2, which makes the page 576
    // pixels tall; with both margins that is 636, more than the 600 of the window.
    QCOMPARE(viewer_->scale() * page.width(), double(w - 2 * margin));
    QVERIFY(viewer_->verticalScrollBar()->maximum() > 0); // the page is taller than the view

    viewer_->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    const int h = viewer_->viewport()->height();
    // The tighter side decides. For a viewport of 780 by 600 the width allows 7.2 and the height
    // (600 - 60) / 80 = 6.75, so the scale is 6.75 and no scroll bar has a range.
    const double whole = std::min((w - 2.0 * margin) / page.width(), (h - 2.0 * margin) / page.height());
    QCOMPARE(viewer_->scale(), whole);
    // The small allowance is for floating-point rounding of the product.
    QVERIFY(viewer_->scale() * page.height() <= h - 2 * margin + 1e-6);
    QCOMPARE(viewer_->verticalScrollBar()->maximum(), 0);
    QCOMPARE(viewer_->horizontalScrollBar()->maximum(), 0);

    // "Tamanho Normal" and 100 % are the same zoom: the page at its real size on the screen.
    viewer_->setZoomPercentage(100);
    QCOMPARE(viewer_->zoomSetting(), ReportViewer::ZoomSetting::Percentage);
    // At 96 dots per inch this is about 3.78 pixels per millimetre; percentages multiply it.
    const double natural = viewer_->logicalDpiX() / 25.4;
    QCOMPARE(viewer_->scale(), natural);
    viewer_->setZoomPercentage(150);
    QCOMPARE(viewer_->scale(), natural * 1.5);
    // Whether 150 % overflows depends on the screen's resolution: at 96 dots per inch the page
    // needs about 567 + 60 pixels and fits a 780-pixel view, at a higher one it must scroll.
    QVERIFY(viewer_->horizontalScrollBar()->maximum() > 0 || natural * 1.5 * page.width() + 2 * margin <= w);
    viewer_->setZoomPercentage(10);
    QCOMPARE(viewer_->scale(), natural * 0.1);
    QCOMPARE(viewer_->verticalScrollBar()->maximum(), 0);

    // A narrower view at page width zooms out with it.
    viewer_->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    // Only the window changes here; the viewer has to recompute the scale itself, because page
    // width is a setting it keeps and not a scale fixed once.
    viewer_->resize(500, 600);
    QCOMPARE(viewer_->scale() * page.width(), double(viewer_->viewport()->width() - 2 * margin));
}

void TestReportViewer::drawsThePage() {
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    const QColor background = viewer_->viewport()->palette().color(QPalette::Dark);
    // Taken before the run, so a viewer without pages is shown to paint background where a page
    // would be.
    const QImage blank = viewer_->viewport()->grab().toImage();
    QCOMPARE(blank.pixel(blank.width() / 2, 50), background.rgb());

    report_->print();
    // With the whole page in view, the grabbed image holds all of its texts and rules, not just
    // the part scrolled to.
    viewer_->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    const QImage shown = viewer_->viewport()->grab().toImage();
    const QColor paper = viewer_->palette().color(QPalette::Base);
    // The page is centred: paper at the middle, background outside the margin, ink on the page.
    QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2 + 60), paper.rgb());
    // Five pixels from the corner is inside the 30-pixel margin, so the page cannot reach it.
    QCOMPARE(shown.pixel(5, 5), background.rgb());
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 100)
                ++ink;
    QVERIFY2(ink > 200, "texts and rules are drawn");
}

// The viewer keeps its pages packed; unpacked to be shown, each is the page the layout made, primitive
// for primitive, of every kind.
void TestReportViewer::pagesShownAreThePagesLaidOut() {
    // The report is extended with an image, a filled shape and a clipped text, so that the
    // comparison below meets the four kinds of primitive it counts at the end.
    Band* header = nullptr;
    Band* detail = nullptr;
    for (Band* b : report_->bands()) {
        if (b->kind() == Band::Kind::PageHeader)
            header = b;
        if (b->kind() == Band::Kind::Detail)
            detail = b;
    }
    QVERIFY(header && detail);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    auto image = std::make_unique<Component>(Component::Kind::Image, QStringLiteral("imgLogo"));
    image->setImage(logo);
    image->setStretch(true);
    image->setGeometry(QRectF(60, 0, 12, 6));
    header->addComponent(std::move(image));
    auto box = std::make_unique<Component>(Component::Kind::Shape, QStringLiteral("shpFaixa"));
    box->setGeometry(QRectF(0, 0, 30, 4));
    box->setFillColor(QColor(220, 220, 255));
    // A default QColor is invalid, and that state has to survive the packing as well as real
    // colours do.
    box->setPenColor(QColor());
    header->addComponent(std::move(box));
    // Too narrow for the descriptions: clipped at its sides.
    auto narrow = std::make_unique<Component>(Component::Kind::DBText, QStringLiteral("txtEstreito"));
    narrow->setDataField(QStringLiteral("DESCRICAO"));
    narrow->setGeometry(QRectF(70, 0, 6, 0));
    narrow->setAlignment(Alignment::Right);
    detail->addComponent(std::move(narrow));

    // Generated on its own, apart from the viewer, to serve as the reference; the print that
    // follows lays out the same report again for the viewer to pack.
    const Document laidOut = report_->generate();
    report_->setDeviceType(QStringLiteral("Screen"));
    QVERIFY(report_->print());
    QCOMPARE(viewer_->pageCount(), laidOut.pageCount());
    QSet<int> kinds;
    bool clipped = false;
    for (int i = 0; i < laidOut.pageCount(); ++i) {
        const Page& expected = laidOut.page(i);
        const Page shown = viewer_->page(i);
        QCOMPARE(shown.number, expected.number);
        QCOMPARE(shown.size, expected.size);
        // Must hold before the loop indexes both lists by k; a failed QCOMPARE leaves the
        // function.
        QCOMPARE(shown.items.size(), expected.items.size());
        for (size_t k = 0; k < expected.items.size(); ++k) {
            const Primitive& e = expected.items[k];
            const Primitive& g = shown.items[k];
            const QString where = QStringLiteral("page %1, item %2 (%3)").arg(i + 1).arg(k).arg(e.component);
            QVERIFY2(g.kind == e.kind, qPrintable(where));
            // Exactly the same millimetres, not nearly.
            QVERIFY2(g.rect.x() == e.rect.x() && g.rect.y() == e.rect.y() &&
                         g.rect.width() == e.rect.width() && g.rect.height() == e.rect.height(),
                     qPrintable(where));
            QCOMPARE(g.component, e.component);
            QCOMPARE(g.text, e.text);
            QVERIFY2(g.clip == e.clip && g.alignment == e.alignment, qPrintable(where));
            QVERIFY2(g.font == e.font, qPrintable(where));
            QVERIFY2(g.penWidth == e.penWidth && g.penColor == e.penColor && g.fillColor == e.fillColor,
                     qPrintable(where));
            QCOMPARE(g.image, e.image);
            kinds.insert(int(e.kind));
            clipped = clipped || e.clip;
        }
    }
    // Guards the comparison itself: without these two checks it could pass on pages that lack a
    // kind of primitive or have nothing clipped.
    QCOMPARE(kinds.size(), 4);
    QVERIFY(clipped);
    // Pages are indexed from 0, so the page count is the first index out of range.
    QVERIFY_THROWS_EXCEPTION(ReportError, viewer_->page(laidOut.pageCount()));
}

// The report is told not to show the dialog, yet printing from the viewer asks once. Both the
// device and that setting must read the same afterwards.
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

// Destroys the two in both orders. When the report goes first, the viewer keeps its pages but has
// nothing to print, so print returns false; when the viewer goes first, the report forgets it and
// printing throws.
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

void TestReportViewer::duringPage(int page, std::function<void()> action) {
    // The closure outlives this call, so it copies page and action and keeps its own done flag.
    // Assigning it replaces the hook the band had before.
    report_->band(QStringLiteral("bandDetail"))->beforePrint = [this, page, action, done = false]() mutable {
        if (!done && report_->pageNumber() == page) {
            // Set before the action runs, so that an action which starts another run cannot be
            // entered again from the same hook.
            done = true;
            action();
        }
    };
}

// Leaves many_ as the data source, so the run the caller starts next has the same page count.
int TestReportViewer::manyPageCount() {
    report_->setDataSource(&many_);
    return report_->generate().pageCount();
}

void TestReportViewer::firstPageShowsWhileTheRestIsLaidOut_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("shownBefore"); // the viewer showed another report's last page first

    QTest::newRow("report printed on the screen") << "print" << false;
    QTest::newRow("viewer generates its report") << "generate" << false;
    QTest::newRow("over pages shown before") << "generate" << true;
}

// The hook samples the viewer once per page laid out, the signal notes how many pages had arrived
// when page 1 was announced, and the filter notes what was painted. Together they show that page 1
// is on the screen while later pages are still being made.
void TestReportViewer::firstPageShowsWhileTheRestIsLaidOut() {
    QFETCH(QString, how);
    QFETCH(bool, shownBefore);
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
    if (shownBefore) {
        report_->print();
        // Leaves the viewer on page 3, so the new run must bring it back to page 1 by itself.
        viewer_->lastPage();
        QCOMPARE(viewer_->absolutePageNo(), 3);
    }
    // Counted before the hook is installed; otherwise the moments of this run without a viewer
    // would be recorded too.
    const int total = manyPageCount();
    QVERIFY2(total >= 15, "a long report");
    QList<Moment> seen;
    report_->band(QStringLiteral("bandDetail"))->beforePrint = [&] {
        const int page = report_->pageNumber();
        // The hook runs for the detail band again and again, so a moment is taken only when the
        // page differs from the last one recorded.
        if (page >= 3 && (seen.isEmpty() || seen.last().layingOut != page))
            seen << Moment{page, viewer_->absolutePageNo(), viewer_->pageCount(), viewer_->statusText(),
                           busyCursor()};
    };
    PaintWatch watch(viewer_.get(), report_.get());
    int firstShown = 0; // pages received when page 1 was announced
    connect(viewer_.get(), &ReportViewer::pageChanged, this, [&] {
        if (viewer_->absolutePageNo() == 1 && firstShown == 0)
            firstShown = viewer_->pageCount();
    });

    if (how == QLatin1String("print"))
        QVERIFY(report_->print());
    else
        viewer_->generate();

    QCOMPARE(firstShown, 1);
    // Pages 3 to total give one moment each: a report of 15 pages gives 13.
    QCOMPARE(seen.size(), total - 2);
    for (const Moment& m : seen) {
        const QString at = QStringLiteral("laying out page %1").arg(m.layingOut);
        QVERIFY2(m.shown == 1, qPrintable(at));
        QVERIFY2(m.received == m.layingOut - 1, qPrintable(at));
        QVERIFY2(m.status.startsWith(QStringLiteral("Gerando página ")), qPrintable(at + ": " + m.status));
        QVERIFY2(m.busyCursor, qPrintable(at));
    }
    // The window painted page 1 before the run ended.
    QVERIFY(watch.paints.contains(qMakePair(1, true)));

    QCOMPARE(viewer_->pageCount(), total);
    QCOMPARE(viewer_->absolutePageNo(), 1);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de %1").arg(total));
    QCOMPARE(viewer_->page(total - 1).number, total);
    QVERIFY(!busyCursor());
    QVERIFY(!viewer_->isGenerating());
    QVERIFY(!report_->isGenerating());
    viewer_->lastPage();
    QCOMPARE(viewer_->absolutePageNo(), total);
}

// A failAt of 0 breaks the run before a page is shown, 120 after page 1 is, and -1 leaves many_
// out of play, since that row uses the source with too few fields.
void TestReportViewer::failedRunLeavesNoPages_data() {
    QTest::addColumn<int>("failAt"); // row of the data source that throws; -1: none
    QTest::addColumn<bool>("lackedField");
    QTest::addColumn<QString>("error");

    // The text comes from a fresh exception of the same type, so the test does not repeat its
    // wording.
    const QString lost = QString::fromUtf8(fixtures::SourceLost().what());
    QTest::newRow("data source fails opening") << 0 << false << lost;
    QTest::newRow("data source fails after page 1 is shown") << 120 << false << lost;
    QTest::newRow("a field the data lacks") << -1 << true << "";
}

void TestReportViewer::failedRunLeavesNoPages() {
    QFETCH(int, failAt);
    QFETCH(bool, lackedField);
    QFETCH(QString, error);
    report_->print(); // pages from before, which go
    QCOMPARE(viewer_->pageCount(), 3);
    many_.failAt = failAt;
    RowsDataSource lacking({QStringLiteral("CODIGO")});
    lacking.addRow({1});
    // The two sources have different pointer types; casting one to the base gives the conditional
    // a common type.
    report_->setDataSource(lackedField ? static_cast<DataSource*>(&lacking) : &many_);
    int shownDuringRun = 0;
    // Connected after the first print, and it counts only signals sent during a run, so the pages
    // shown before do not matter.
    connect(viewer_.get(), &ReportViewer::pageChanged, this, [&] {
        if (viewer_->isGenerating())
            shownDuringRun = std::max(shownDuringRun, viewer_->absolutePageNo());
    });

    if (lackedField) {
        QVERIFY_THROWS_EXCEPTION(ReportError, viewer_->generate());
    } else {
        // The caller gets the source's own exception (any other would escape the test).
        try {
            viewer_->generate();
            QFAIL("the run must fail");
        } catch (const fixtures::SourceLost& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }
    // Only the failure at row 120 comes late enough for page 1 to have been announced: 1 there, 0
    // in the other two cases.
    QCOMPARE(shownDuringRun, failAt > 0 ? 1 : 0);
    QCOMPARE(viewer_->pageCount(), 0);
    QCOMPARE(viewer_->absolutePageNo(), 0);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Nenhuma página"));
    QVERIFY(!busyCursor());
    QVERIFY(!viewer_->isGenerating());
    QVERIFY(!report_->isGenerating());

    // Nothing is left stuck: the next run shows the report.
    report_->setDataSource(&rows_);
    viewer_->generate();
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de 3"));
}

void TestReportViewer::callsDuringTheRunAreRefused_data() {
    QTest::addColumn<QString>("call");

    QTest::newRow("viewer generates again") << "generate";
    QTest::newRow("report printed on the screen") << "screen";
    QTest::newRow("report printed to a file") << "pdf";
    QTest::newRow("viewer prints") << "viewer print";
    QTest::newRow("a document is set") << "set document";
}

// Makes the call from inside the run, at the first detail of page 4. It must be refused with a
// ReportError and leave the outer run, its pages and the report's device as they were.
void TestReportViewer::callsDuringTheRunAreRefused() {
    QFETCH(QString, call);
    QTemporaryDir dir;
    FileDialog dialog;
    dialog.file = dir.filePath(QStringLiteral("dialog.pdf"));
    corvanta::ui::setPrintDialogResponder(
        [&dialog](const corvanta::ui::PrintDialogRequest& r) { return dialog.answer(r); });
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    const int total = manyPageCount();
    QVERIFY2(total >= 15, "a long report");
    QString refused;
    int statusAfterRefusal = 0;
    duringPage(4, [&] {
        try {
            if (call == QLatin1String("generate")) {
                viewer_->generate();
            } else if (call == QLatin1String("screen")) {
                report_->print();
            } else if (call == QLatin1String("pdf")) {
                report_->setDeviceType(QStringLiteral("PDFFile"));
                report_->setTextFileName(pdf);
                // Restores the device while the refusal unwinds, before the handler below runs, so
                // the outer run goes on as a screen run.
                const auto back = qScopeGuard([&] { report_->setDeviceType(QStringLiteral("Screen")); });
                report_->print();
            } else if (call == QLatin1String("viewer print")) {
                viewer_->print();
            } else {
                viewer_->setDocument(Document());
            }
        } catch (const ReportError& e) {
            // Caught within the hook; let out, it would pass through the outer run and end it. If
            // nothing is thrown, refused stays empty and the check on the message fails.
            refused = e.message();
        }
        // Three outcomes: 1 when the progress text is still shown, -1 when it was disturbed, and
        // the initial 0 when the hook never ran.
        statusAfterRefusal = viewer_->statusText().startsWith(QStringLiteral("Gerando página ")) ? 1 : -1;
    });

    viewer_->generate();

    QVERIFY2(refused.contains(QStringLiteral("already being generated")) ||
                 refused.contains(QStringLiteral("while it generates a report")),
             qPrintable(refused));
    QCOMPARE(statusAfterRefusal, 1);
    QCOMPARE(dialog.calls, 0);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QFile::exists(dialog.file));
    // The run went on undisturbed.
    QCOMPARE(viewer_->pageCount(), total);
    // Numbers 1 to total in order show that the refused call neither lost nor repeated a page.
    for (int i = 0; i < total; ++i)
        QCOMPARE(viewer_->page(i).number, i + 1);
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de %1").arg(total));
    QCOMPARE(report_->deviceType(), QStringLiteral("Screen"));
    QVERIFY(!busyCursor());
}

// The signal is sent from inside the viewer, so the destruction is put off with a zero timer; it
// happens when the run next lets events through. The report must then stop with an error and not
// touch the viewer again.
void TestReportViewer::viewerDestroyedDuringTheRun() {
    report_->setDataSource(&many_);
    // Something the window runs between pages (a timer, say) destroys it once page 1 shows.
    connect(viewer_.get(), &ReportViewer::pageChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { viewer_.reset(); }); });
    try {
        report_->print();
        QFAIL("the run must stop");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("viewer was destroyed")), qPrintable(e.message()));
    }
    QVERIFY(!viewer_);
    QCOMPARE(report_->viewer(), nullptr);
    QVERIFY(!busyCursor());
    QVERIFY(!report_->isGenerating());
    // The report is still usable by itself: a new run without a viewer lays out the long source
    // completely.
    QVERIFY(report_->generate().pageCount() >= 15);
}

void TestReportViewer::longRunRepaintsNowAndThen() {
    SlowRows slow;
    fixtures::fillManyPages(slow);
    report_->setDataSource(&slow);
    QStringList progress;
    connect(viewer_.get(), &ReportViewer::statusChanged, this, [&] {
        if (viewer_->statusText().startsWith(QStringLiteral("Gerando página ")))
            progress << viewer_->statusText();
    });

    QElapsedTimer clock;
    // Started before the run and read after it, so elapsed is never shorter than the run and the
    // upper limit below stays fair.
    clock.start();
    viewer_->generate();
    const qint64 elapsed = clock.elapsed();
    const int total = viewer_->pageCount();
    QVERIFY(total >= 15);

    // Each page takes at least 25 ms, so the run lasts long enough for the status to move on several
    // times; but it moves on at most every 100 ms after page 1, however slow a loaded machine makes
    // each page.
    const QString seen = progress.join(QStringLiteral(" | "));
    QVERIFY2(progress.size() > 2, qPrintable(seen));
    // The division drops the remainder: a run of 450 ms allows 1 + 4 = 5 progress texts.
    QVERIFY2(progress.size() <= 1 + elapsed / 100,
             qPrintable(QStringLiteral("%1 ms: %2").arg(elapsed).arg(seen)));
    // A last text still at page 2 would mean the status had stopped moving after page 1 was shown.
    QVERIFY(progress.last() != QStringLiteral("Gerando página 2..."));
    QCOMPARE(viewer_->statusText(), QStringLiteral("Página 1 de %1").arg(total));
}

QTEST_MAIN(TestReportViewer)
#include "tst_report_viewer.moc"
