/*
 * Checks the xlsx writer by itself: workbooks are written to a temporary folder and read back with
 * xlsxreader, or a refused call is expected to throw XlsxError. A workbook is filled sheet by
 * sheet and reaches the disk only through save(), which can be called just once. Each test uses
 * its own file name in the shared folder.
 */
#include "xlsxreader.h"

#include <corvanta/xlsx/workbook.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using corvanta::xlsx::Workbook;
using corvanta::xlsx::Worksheet;
using corvanta::xlsx::XlsxError;
using xlsxreader::Cell;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstXlsxWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Both modes must give the same result, so the test body makes no difference between them.
    void typedCellsAndSheetsReadBack_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("streaming") << int(Workbook::Mode::Streaming);
        QTest::newRow("in memory") << int(Workbook::Mode::InMemory);
    }
    void typedCellsAndSheetsReadBack() {
        QFETCH(int, mode);
        const QString path = dir.filePath(QStringLiteral("tipos%1.xlsx").arg(mode));
        {
            Workbook book(path, Workbook::Mode(mode));
            Worksheet& s = book.addWorksheet(QStringLiteral("Relatório"));
            Worksheet& second = book.addWorksheet();
            QCOMPARE(book.worksheetCount(), 2);
            // The automatic name follows the position of the sheet, not the number of unnamed
            // sheets.
            QCOMPARE(second.name(), QString("Sheet2"));
            s.writeText(0, 0, QStringLiteral("Descrição"));
            // An empty text writes no cell, and neither does the invalid date further down. Seven
            // write calls therefore leave 5 cells.
            s.writeText(0, 1, QString());
            s.setColumnWidth(2, 12);
            s.writeNumber(1, 0, -1234.5);
            s.writeDateTime(1, 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
            s.writeDateTime(1, 2, QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
            s.writeDateTime(1, 3, QDateTime());
            // These characters have a meaning in XML, so they come back unchanged only if the
            // writer escapes them.
            s.writeText(2, 5, QStringLiteral("<&\"'>"));
            QCOMPARE(s.columnWidth(2), 12.0);
            QCOMPARE(s.columnWidth(3), Worksheet::defaultColumnWidth);
            // Nothing appears under the target name while the sheets are being filled.
            QVERIFY(!QFile::exists(path));
            book.save();
        }
        const auto sheets = xlsxreader::read(contents(path));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QString("Relatório"));
        QCOMPARE(sheets[1].name, QString("Sheet2"));
        QVERIFY(sheets[1].cells.isEmpty());
        const auto& s = sheets[0];
        QCOMPARE(s.cells.size(), 5);
        QCOMPARE(s.cell(0, 0)->text, QString("Descrição"));
        QVERIFY(!s.cell(0, 1));
        QCOMPARE(s.cell(1, 0)->kind, Cell::Number);
        QCOMPARE(s.cell(1, 0)->number, -1234.5);
        QCOMPARE(s.cell(1, 0)->format, QString("General"));
        // Excel's serial numbers: 45356 is 05/03/2024.
        QCOMPARE(s.cell(1, 1)->number, 45356.0);
        // A date at midnight gets the format without a time. At 18:00 three quarters of the day
        // have passed, which gives 45356.75 and the longer format.
        QCOMPARE(s.cell(1, 1)->format, QString("dd/mm/yyyy"));
        QCOMPARE(s.cell(1, 2)->number, 45356.75);
        QCOMPARE(s.cell(1, 2)->format, QString("dd/mm/yyyy hh:mm:ss"));
        QVERIFY(!s.cell(1, 3));
        QCOMPARE(s.cell(2, 5)->text, QString("<&\"'>"));
        QCOMPARE(s.widths.value(2), 12.0);
    }

    // The workbook is opened without a mode and refuses row 4 after row 5, so streaming is the
    // default. The refused call does no harm: row 5 still accepts another cell.
    void streamingRefusesAnEarlierRow() {
        Workbook book(dir.filePath(QStringLiteral("ordem.xlsx")));
        Worksheet& s = book.addWorksheet();
        s.writeNumber(5, 0, 1);
        QVERIFY_THROWS_EXCEPTION(XlsxError, s.writeNumber(4, 0, 1));
        s.writeNumber(5, 1, 2);
    }

    void refusedSheetNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("bracket") << "[x]";
        // Excel allows at most 31 characters in a sheet name, so this is the shortest name that is
        // too long.
        QTest::newRow("32 characters") << QString(32, QLatin1Char('a'));
        QTest::newRow("already used") << "Primeira";
    }
    void refusedSheetNames() {
        QFETCH(QString, name);
        Workbook book(dir.filePath(QStringLiteral("nomes.xlsx")));
        book.addWorksheet(QStringLiteral("Primeira"));
        QVERIFY_THROWS_EXCEPTION(XlsxError, book.addWorksheet(name));
        // A refused name leaves no sheet behind.
        QCOMPARE(book.worksheetCount(), 1);
    }

    // 32767 characters is Excel's limit for one cell; the longest allowed text passes and one
    // character more throws.
    void textBeyondTheCellLimitThrows() {
        Workbook book(dir.filePath(QStringLiteral("longo.xlsx")));
        Worksheet& s = book.addWorksheet();
        s.writeText(0, 0, QString(32767, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(XlsxError, s.writeText(1, 0, QString(32768, QLatin1Char('x'))));
    }

    // Destroying a workbook does not save it, so an export that is abandoned leaves no file.
    void unsavedWorkbookWritesNothing() {
        const QString path = dir.filePath(QStringLiteral("nada.xlsx"));
        {
            Workbook book(path);
            book.addWorksheet().writeText(0, 0, QStringLiteral("x"));
        }
        QVERIFY(!QFile::exists(path));
    }

    // A failed save() still uses up the workbook: a second attempt and a new sheet are both
    // refused, and the caller has to start with a new Workbook.
    void saveIntoAMissingFolderThrowsAndSavesOnce() {
        Workbook book(dir.filePath(QStringLiteral("nao/existe.xlsx")));
        book.addWorksheet();
        QVERIFY_THROWS_EXCEPTION(XlsxError, book.save());
        QVERIFY_THROWS_EXCEPTION(XlsxError, book.save());
        QVERIFY_THROWS_EXCEPTION(XlsxError, book.addWorksheet());
    }
};

// No widgets are used here, so the test runs without a display.
QTEST_GUILESS_MAIN(TstXlsxWorkbook)
#include "tst_xlsx_workbook.moc"
