// A form printed on a page printer: wherever the printer cannot reach near the paper's edges, the form's
// first line and first column still land where it prints, and a form that fits a borderless printer stays
// where it is, at its own size.

#include <paint_p.h>

#include <QTest>

using namespace corvanta::textprint;

class TestTextprintPaper : public QObject {
    Q_OBJECT
private slots:
    void formLandsWherePrinterPrints_data();
    void formLandsWherePrinterPrints();
};

void TestTextprintPaper::formLandsWherePrinterPrints_data() {
    QTest::addColumn<QSizeF>("form");       // inches
    QTest::addColumn<QSizeF>("paper");      // inches
    QTest::addColumn<QMarginsF>("margins"); // millimetres the printer cannot reach
    QTest::addColumn<double>("scale");
    // A4 is 8.27 x 11.69 inches; Letter 8.5 x 11.
    QTest::newRow("12.5-inch form on A4, 4.2 mm margins")
        << QSizeF(8.0, 12.5) << QSizeF(8.27, 11.69) << QMarginsF(4.2, 4.2, 4.2, 4.2)
        << (11.69 - 2 * 4.2 / 25.4) / 12.5;
    QTest::newRow("small form on Letter, 6.35 mm margins")
        << QSizeF(6.0, 5.5) << QSizeF(8.5, 11.0) << QMarginsF(6.35, 6.35, 6.35, 6.35) << 1.0;
    QTest::newRow("wide form, uneven margins")
        << QSizeF(13.6, 11.0) << QSizeF(14.0, 11.0) << QMarginsF(3.0, 5.0, 3.0, 12.0)
        << (11.0 - 17.0 / 25.4) / 11.0;
    QTest::newRow("borderless printer, form that fits")
        << QSizeF(8.0, 11.0) << QSizeF(8.0, 11.0) << QMarginsF() << 1.0;
}

void TestTextprintPaper::formLandsWherePrinterPrints() {
    QFETCH(QSizeF, form);
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(double, scale);
    constexpr double dpi = 600;
    const double mm = dpi / 25.4;
    const QMarginsF px(margins.left() * mm, margins.top() * mm, margins.right() * mm, margins.bottom() * mm);
    const QRectF sheet(QPointF(0, 0), paper * dpi);
    const QRectF printable = sheet.marginsRemoved(px);
    const QTransform t = detail::formOnPaper(form * dpi, sheet, px);
    const QRectF placed = t.mapRect(QRectF(QPointF(0, 0), form * dpi));
    // The form's top left corner, where its first line and column start, is the printable area's own.
    QVERIFY2(qAbs(placed.left() - printable.left()) < 0.5 && qAbs(placed.top() - printable.top()) < 0.5,
             qPrintable(QStringLiteral("%1,%2").arg(placed.left()).arg(placed.top())));
    // Nothing of it where the printer cannot print.
    QVERIFY(placed.right() <= printable.right() + 0.5 && placed.bottom() <= printable.bottom() + 0.5);
    // Shrunk only as much as the printable area asks, keeping its proportions.
    QVERIFY2(qAbs(t.m11() - scale) < 1e-6, qPrintable(QString::number(t.m11(), 'f', 6)));
    QCOMPARE(t.m22(), t.m11());
}

QTEST_APPLESS_MAIN(TestTextprintPaper)
#include "tst_textprint_paper.moc"
