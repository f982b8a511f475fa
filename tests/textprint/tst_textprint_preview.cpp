#include "capturedevice.h"

#include <corvanta/textprint/preview.h>
#include <corvanta/textprint/textprinter.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace corvanta::textprint;

namespace {

Document threePages() {
    Document doc;
    doc.setup.TamanhoQteLinhas = 72;
    doc.setup.TamanhoQteColunas = 170;
    doc.setup.FonteTamanhoPadrao = FontPitch::S20cpp;
    for (int i = 1; i <= 3; ++i)
        doc.pages.append(Page{{PlacedText{6, 5, QStringLiteral("PAGINA %1").arg(i), Expanded}}});
    return doc;
}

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
    w.show();
    auto action = [&](const char* name) { return w.findChild<QAction*>(QLatin1String(name)); };
    auto label = w.findChild<QLabel*>(QStringLiteral("pageLabel"));
    QVERIFY(label);
    QCOMPARE(w.pageCount(), 3);
    QCOMPARE(w.currentPage(), 0);
    QCOMPARE(w.statusText(), QStringLiteral("Página 1 de 3"));
    QVERIFY(!action("previousPage")->isEnabled());
    QVERIFY(!action("firstPage")->isEnabled());

    QSignalSpy changed(&w, &PreviewWindow::currentPageChanged);
    action("nextPage")->trigger();
    QCOMPARE(w.currentPage(), 1);
    QVERIFY(label->text().contains(QStringLiteral("Página 2 de 3")));
    action("lastPage")->trigger();
    QCOMPARE(w.currentPage(), 2);
    QVERIFY(!action("nextPage")->isEnabled());
    QVERIFY(!action("lastPage")->isEnabled());
    action("nextPage")->trigger(); // disabled: nothing happens
    QCOMPARE(w.currentPage(), 2);
    action("previousPage")->trigger();
    QCOMPARE(w.currentPage(), 1);
    action("firstPage")->trigger();
    QCOMPARE(w.currentPage(), 0);
    QCOMPARE(changed.count(), 4);

    w.setCurrentPage(99);
    QCOMPARE(w.currentPage(), 2);
    w.setCurrentPage(-5);
    QCOMPARE(w.currentPage(), 0);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_PageDown);
    QCOMPARE(w.currentPage(), 1);
}

void TestTextPrintPreview::zoom() {
    PreviewWindow w(threePages());
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto view = w.findChild<QWidget*>(QStringLiteral("pageView"));
    auto scroll = w.findChild<QScrollArea*>();
    QVERIFY(view && scroll);
    const double dpi = w.logicalDpiX();

    // page width: the whole 8.5" fits the viewport's width
    QCOMPARE(w.zoomMode(), PreviewWindow::ZoomMode::PageWidth);
    QVERIFY2(view->width() <= scroll->viewport()->width(), qPrintable(QString::number(view->width())));
    QVERIFY2(view->width() > scroll->viewport()->width() - 40,
             qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(scroll->viewport()->width())));

    w.setZoomPercent(200);
    QCOMPARE(w.zoomMode(), PreviewWindow::ZoomMode::Percent);
    QCOMPARE(view->width(), qRound(8.5 * dpi * 2));
    QCOMPARE(view->height(), qRound(12 * dpi * 2));
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("zoom"))->currentText(), QStringLiteral("200%"));

    w.setZoomMode(PreviewWindow::ZoomMode::WholePage);
    QVERIFY(view->height() <= scroll->viewport()->height());
    QVERIFY(view->width() <= scroll->viewport()->width());

    w.setZoomPercent(5000);
    QCOMPARE(w.zoomPercent(), 800.0);

    auto box = w.findChild<QComboBox*>(QStringLiteral("zoom"));
    box->setCurrentIndex(box->findText(QStringLiteral("50%")));
    emit box->activated(box->currentIndex());
    QCOMPARE(w.zoomPercent(), 50.0);
    QCOMPARE(view->width(), qRound(8.5 * dpi / 2));
}

void TestTextPrintPreview::drawsThePage() {
    Document doc = threePages();
    doc.pages.append(Page{});
    PreviewWindow w(doc);
    w.show();
    w.setZoomPercent(100);
    auto view = w.findChild<QWidget*>(QStringLiteral("pageView"));
    const int inked = inkPixels(view->grab().toImage());
    QVERIFY(inked > 50);
    w.lastPage(); // the empty page is blank paper
    QCOMPARE(inkPixels(view->grab().toImage()), 0);
}

void TestTextPrintPreview::pageLeavesRoomForTextPastTheLastColumn() {
    // six expanded characters from column 148 of 170 at 20 cpi end at 8.55", 0.05" past the last column
    Document doc = threePages();
    doc.pages = {Page{{PlacedText{4, 148, QStringLiteral("001001"), Expanded}}}};
    PreviewWindow w(doc);
    w.show();
    w.setZoomPercent(100);
    auto view = w.findChild<QWidget*>(QStringLiteral("pageView"));
    const double dpi = w.logicalDpiX();
    QCOMPARE(view->width(), qRound(8.55 * dpi));
    // the last digit, from 8.35" to 8.55", is drawn
    const QImage page = view->grab().toImage();
    const int from = qRound(8.36 * dpi);
    QVERIFY2(inkPixels(page.copy(from, 0, page.width() - from, page.height())) > 5,
             qPrintable(QString::number(page.width())));
}

void TestTextPrintPreview::keyboardStartsOnThePage_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("end") << int(Qt::Key_End);
}

// The arrows and End scroll the page; none of them changes the zoom.
void TestTextPrintPreview::keyboardStartsOnThePage() {
    QFETCH(int, key);
    PreviewWindow w(threePages());
    w.resize(900, 700);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.setZoomPercent(150);
    auto scroll = w.findChild<QScrollArea*>();
    auto box = w.findChild<QComboBox*>(QStringLiteral("zoom"));
    QCOMPARE(QApplication::focusWidget(), scroll);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    QCOMPARE(w.zoomPercent(), 150.0);
    QCOMPARE(box->currentText(), QStringLiteral("150%"));
    QCOMPARE(w.currentPage(), 0);
}

void TestTextPrintPreview::escapeInTheZoomListClosesOnlyTheList() {
    PreviewWindow w(threePages());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto box = w.findChild<QComboBox*>(QStringLiteral("zoom"));
    box->setFocus();
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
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
    w.findChild<QAction*>(QStringLiteral("print"))->trigger();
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
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        if (!w)
            return; // the test fails below: Fechar would hang, so close whatever is modal
        pagesSeen = w->pageCount();
        w->findChild<QAction*>(QStringLiteral("print"))->trigger();
        w->findChild<QAction*>(QStringLiteral("close"))->trigger();
    });
    QTimer::singleShot(10000, this, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    rd.Fechar();
    QVERIFY(!rd.isOpen());
    QCOMPARE(pagesSeen, 2);
    QCOMPARE(printer->jobs.size(), 1);
    QCOMPARE(printer->jobs[0].pages.size(), 2);
}

QTEST_MAIN(TestTextPrintPreview)
#include "tst_textprint_preview.moc"
