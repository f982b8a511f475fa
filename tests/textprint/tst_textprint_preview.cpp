/*
 * Puts a PreviewWindow on screen and works it through its buttons, zoom box and keyboard, then
 * reads back page number, page rectangle, scroll position and pixels. Most tests feed it the same
 * three-page document, whose size in inches is known, so expected pixel sizes follow from the
 * logical dpi. Steps that depend on focus or on the viewport's final size first wait for the
 * window to be active or exposed. The last test goes in through TextPrinter instead, where Fechar
 * blocks in the modal preview and timers queued beforehand do the clicking.
 */
#include "capturedevice.h"

#include <corvanta/preview/frame.h>
#include <corvanta/textprint/preview.h>
#include <corvanta/textprint/textprinter.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace corvanta::textprint;
using corvanta::preview::PageView;

namespace {

// What the page view shows of its page now.
QImage shownPage(PageView* view) {
    // The rectangle is taken in viewport coordinates, so x = 0 of the image is the page's left
    // edge and whatever surrounds the page stays out of the pixel counts.
    return view->viewport()->grab(view->pageRect()).toImage();
}

// The sizes give round inches that the zoom tests rely on: 170 columns at 20 cpi are 8.5" wide,
// and 72 lines come out 12" high, six to the inch.
Document threePages() {
    Document doc;
    doc.setup.TamanhoQteLinhas = 72;
    doc.setup.TamanhoQteColunas = 170;
    doc.setup.FonteTamanhoPadrao = FontPitch::S20cpp;
    for (int i = 1; i <= 3; ++i)
        doc.pages.append(Page{{PlacedText{6, 5, QStringLiteral("PAGINA %1").arg(i), Expanded}}});
    return doc;
}

// Counts pixels darker than middle grey, so the pale fringes of smoothed glyphs don't count and
// white paper gives exactly 0.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

class TestTextPrintPreview : public QObject {
    Q_OBJECT

private slots:
    void navigation();
    void zoom();
    void drawsThePage();
    void pageLeavesRoomForTextPastTheLastColumn();
    void keyboardStartsOnThePage_data();
    void keyboardStartsOnThePage();
    void escapeInTheZoomListClosesOnlyTheList();
    void printButtonAsksToPrint();
    void fecharShowsPreviewAndPrintsFromIt();
};

void TestTextPrintPreview::navigation() {
    PreviewWindow w(threePages());
    w.resize(900, 700);
    w.show();
    auto action = [&](const char* name) { return w.findChild<QToolButton*>(QLatin1String(name)); };
    auto label = w.findChild<QLabel*>(QStringLiteral("L_Status"));
    QVERIFY(label);
    QCOMPARE(w.pageCount(), 3);
    QCOMPARE(w.currentPage(), 0);
    QCOMPARE(w.statusText(), QStringLiteral("Página 1 de 3"));
    // On the first page both ways back are off; the same holds for the two ways forward on the
    // last page, checked below.
    QVERIFY(!action("SpeedButton4")->isEnabled());
    QVERIFY(!action("SpeedButton3")->isEnabled());

    // Created after the opening state was checked, so it records just the moves made from here on.
    QSignalSpy changed(&w, &PreviewWindow::currentPageChanged);
    action("SpeedButton5")->click();
    QCOMPARE(w.currentPage(), 1);
    QVERIFY(label->text().contains(QStringLiteral("Página 2 de 3")));
    action("SpeedButton6")->click();
    QCOMPARE(w.currentPage(), 2);
    QVERIFY(!action("SpeedButton5")->isEnabled());
    QVERIFY(!action("SpeedButton6")->isEnabled());
    action("SpeedButton5")->click(); // disabled: nothing happens
    QCOMPARE(w.currentPage(), 2);
    action("SpeedButton4")->click();
    QCOMPARE(w.currentPage(), 1);
    action("SpeedButton3")->click();
    QCOMPARE(w.currentPage(), 0);
    // Four moves, 0 to 1 to 2 to 1 to 0; the click on the disabled button must not add a fifth
    // signal.
    QCOMPARE(changed.count(), 4);

    // Out-of-range pages are clamped to 0..2 rather than refused: 99 gives 2 and -5 gives 0.
    w.setCurrentPage(99);
    QCOMPARE(w.currentPage(), 2);
    w.setCurrentPage(-5);
    QCOMPARE(w.currentPage(), 0);
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // wait has to come before the focus check and the key clicks.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Page Down at the bottom of a page goes on to the next one.
    QVERIFY2(QApplication::focusWidget() == w.frame()->pageField(),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
    // End scrolls to the bottom first, because Page Down changes page only from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(w.currentPage(), 1);
}

void TestTextPrintPreview::zoom() {
    PreviewWindow w(threePages());
    w.resize(900, 700);
    w.show();
    // Page width mode fits the page to the viewport, so its size must be settled before it is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto view = w.findChild<PageView*>(QStringLiteral("pageView"));
    QVERIFY(view);
    const double dpi = w.logicalDpiX();

    // page width: the whole 8.5" fits the viewport's width
    QCOMPARE(w.zoomMode(), PreviewWindow::ZoomMode::PageWidth);
    QRect page = view->pageRect();
    QVERIFY2(page.width() <= view->viewport()->width(), qPrintable(QString::number(page.width())));
    // The lower bound keeps the fit honest: a page merely smaller than the viewport would pass the
    // check above, but it may leave no more than 80 pixels unused.
    QVERIFY2(page.width() > view->viewport()->width() - 80,
             qPrintable(QStringLiteral("%1 in %2").arg(page.width()).arg(view->viewport()->width())));

    w.setZoomPercent(150);
    QCOMPARE(w.zoomMode(), PreviewWindow::ZoomMode::Percent);
    // At 96 dpi, for example, this is 8.5 * 96 * 1.5 = 1224 pixels, and the height below is 12 *
    // 96 * 1.5 = 1728.
    QCOMPARE(view->pageRect().width(), qRound(8.5 * dpi * 1.5));
    QCOMPARE(view->pageRect().height(), qRound(12 * dpi * 1.5));
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("AdrockComboBox1"))->currentText(),
             QStringLiteral("150%"));

    w.setZoomMode(PreviewWindow::ZoomMode::WholePage);
    QVERIFY(view->pageRect().height() <= view->viewport()->height());
    QVERIFY(view->pageRect().width() <= view->viewport()->width());

    // Zoom is capped at 800 percent; a larger request is cut to that, not ignored.
    w.setZoomPercent(5000);
    QCOMPARE(w.zoomPercent(), 800.0);

    auto box = w.findChild<QComboBox*>(QStringLiteral("AdrockComboBox1"));
    box->setCurrentIndex(box->findText(QStringLiteral("50%")));
    // setCurrentIndex() alone doesn't emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand to act as one.
    emit box->activated(box->currentIndex());
    QCOMPARE(w.zoomPercent(), 50.0);
    QCOMPARE(view->pageRect().width(), qRound(8.5 * dpi / 2));
}

void TestTextPrintPreview::drawsThePage() {
    Document doc = threePages();
    doc.pages.append(Page{});
    PreviewWindow w(doc);
    w.resize(900, 700);
    w.show();
    w.setZoomPercent(100);
    auto view = w.findChild<PageView*>(QStringLiteral("pageView"));
    const int inked = inkPixels(shownPage(view));
    QVERIFY(inked > 50);
    w.lastPage(); // the empty page is blank paper
    // Exactly zero also shows that the ink counted above came from the text and not from a border
    // or shadow inside the page rectangle.
    QCOMPARE(inkPixels(shownPage(view)), 0);
}

void TestTextPrintPreview::pageLeavesRoomForTextPastTheLastColumn() {
    // six expanded characters from column 148 of 170 at 20 cpi end at 8.55", 0.05" past the last column
    Document doc = threePages();
    // Column 148 starts at 147 / 20 = 7.35"; expanded characters here are 5 to the inch, so six of
    // them take 1.2" and end at 8.55".
    doc.pages = {Page{{PlacedText{4, 148, QStringLiteral("001001"), Expanded}}}};
    PreviewWindow w(doc);
    w.resize(1100, 700);
    w.show();
    w.setZoomPercent(100);
    auto view = w.findChild<PageView*>(QStringLiteral("pageView"));
    const double dpi = w.logicalDpiX();
    QCOMPARE(view->pageRect().width(), qRound(8.55 * dpi));
    // the last digit, from 8.35" to 8.55", is drawn
    const QImage page = shownPage(view);
    // Starts 0.01" inside the last digit's cell, so that rounding doesn't let ink of the digit
    // before it into the count.
    const int from = qRound(8.36 * dpi);
    QVERIFY2(inkPixels(page.copy(from, 0, page.width() - from, page.height())) > 5,
             qPrintable(QString::number(page.width())));
}

void TestTextPrintPreview::keyboardStartsOnThePage_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("end") << int(Qt::Key_End);
}

// The keyboard starts in the page field; the arrows and End scroll the page, none changes the zoom.
void TestTextPrintPreview::keyboardStartsOnThePage() {
    QFETCH(int, key);
    PreviewWindow w(threePages());
    w.resize(900, 700);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Makes the page 18" high, far more than a 700 pixel window shows, so there is something to
    // scroll.
    w.setZoomPercent(150);
    auto scroll = w.findChild<PageView*>(QStringLiteral("pageView"));
    auto box = w.findChild<QComboBox*>(QStringLiteral("AdrockComboBox1"));
    QCOMPARE(QApplication::focusWidget(), w.frame()->pageField());
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    QCOMPARE(w.zoomPercent(), 150.0);
    // A combo box with the focus would take Down and End as a change of its entry; the unchanged
    // text shows the keys went to the page.
    QCOMPARE(box->currentText(), QStringLiteral("150%"));
    QCOMPARE(w.currentPage(), 0);
}

void TestTextPrintPreview::escapeInTheZoomListClosesOnlyTheList() {
    PreviewWindow w(threePages());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto box = w.findChild<QComboBox*>(QStringLiteral("AdrockComboBox1"));
    box->setFocus();
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    // The key goes to the popup's list, which is where it arrives while the list is open; sent to
    // the window it would test the wrong path.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QVERIFY(w.isVisible());
    QCOMPARE(w.result(), 0);
    // a second Esc, with the list closed, closes the preview
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestTextPrintPreview::printButtonAsksToPrint() {
    PreviewWindow w(threePages());
    QSignalSpy print(&w, &PreviewWindow::printRequested);
    // click() works on a window that was never shown and emits synchronously, so no event loop is
    // needed before counting.
    w.findChild<QToolButton*>(QStringLiteral("B_Imprime"))->click();
    QCOMPARE(print.count(), 1);
}

void TestTextPrintPreview::fecharShowsPreviewAndPrintsFromIt() {
    auto printer = std::make_shared<CaptureDevice>();
    TextPrinter rd;
    rd.setPrintDevice(printer);
    rd.OpcoesPreview.Preview = true;
    rd.TamanhoQteLinhas = 72;
    rd.TamanhoQteColunas = 170;
    rd.Abrir();
    rd.Imp(1, 1, clNone, QStringLiteral("um"));
    rd.NovaPagina();
    rd.Imp(1, 1, clNone, QStringLiteral("dois"));

    int pagesSeen = -1;
    // Must be queued before Fechar, which doesn't return while the preview is open; the timer then
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        if (!w)
            return; // the test fails below: Fechar would hang, so close whatever is modal
        pagesSeen = w->pageCount();
        w->findChild<QToolButton*>(QStringLiteral("B_Imprime"))->click();
        // Leaving the preview ends the modal loop and lets Fechar return.
        w->findChild<QToolButton*>(QStringLiteral("B_Sair"))->click();
    });
    // Fallback for when the first timer found no preview: after 10 seconds it closes whatever is
    // modal, so the test fails instead of hanging.
    QTimer::singleShot(10000, this, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    rd.Fechar();
    QVERIFY(!rd.isOpen());
    // Still -1 if no preview became the active modal window.
    QCOMPARE(pagesSeen, 2);
    // One job, not two: printing from the preview must not be followed by another print when
    // Fechar ends.
    QCOMPARE(printer->jobs.size(), 1);
    QCOMPARE(printer->jobs[0].pages.size(), 2);
}

QTEST_MAIN(TestTextPrintPreview)
#include "tst_textprint_preview.moc"
