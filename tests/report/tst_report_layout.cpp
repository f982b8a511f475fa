/*
 * Lays out reports from in-memory rows and checks the resulting pages: which items are on them, in
 * what order, with what text and font, and at what position in millimetres. A test loads a
 * definition or builds one, attaches a RowsDataSource, calls generate() and looks items up by
 * component name, which yields the page number and the drawn primitive. The source is attached by
 * address and must outlive the run. Two tests go further and paint a page into an image to count
 * the dark pixels where text may or may not appear. Regional settings are applied before each
 * test, because expected numbers and dates depend on their format.
 */
#include "fixtures.h"

#include <corvanta/report/error.h>
#include <corvanta/report/report.h>

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace corvanta::report;
using corvanta::core::Variant;

namespace {

// On the grouped report's 100 x 80 mm paper the rows lie between 15 and 70 mm from the top, which
// leaves 55 mm a page.
constexpr double bodyBottom = 80 - 5 - 5; // paper height less the bottom margin and the page footer
constexpr double bodyTop = 5 + 10;        // top margin and page header

// Follows the order in which itemsOf lists the pages' items. Text that is not a plain integer
// turns into 0, so a wrongly formatted code shows up as a mismatch in the list.
QList<int> codesInOrder(const Document& doc) {
    QList<int> codes;
    for (const auto& [page, p] : fixtures::itemsOf(doc, QStringLiteral("txtCode")))
        codes << p->text.toInt();
    return codes;
}

// A report of one detail band holding the given component, over one column "V".
struct OneField {
    Report report;
    RowsDataSource rows{{QStringLiteral("V")}};
    // Not owned: the component belongs to its band and the band to the report, so the pointer
    // stays good as long as this object lives.
    Component* component = nullptr;
    // Overwrites the geometry of the component passed in with an 80 mm wide box of no height, so a
    // test that needs another box sets it through component after construction. The report keeps
    // the address of rows, so a OneField has to stay where it was built.
    explicit OneField(std::unique_ptr<Component> c) {
        c->setGeometry(QRectF(0, 0, 80, 0));
        auto detail = std::make_unique<Band>(Band::Kind::Detail, QStringLiteral("bandDetail"));
        detail->setHeight(5);
        component = detail->addComponent(std::move(c));
        report.addBand(std::move(detail));
        report.setDataSource(&rows);
    }
};

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { fixtures::usePlantSettings(); }

    void groupedReportPages();
    void memoStretchesItsBand();
    void memoKeepsEmptyLinesAndWholeWords();
    void bandTallerThanPageContinuesOnNextPage();
    void displayFormats_data();
    void displayFormats();
    void emptyDataPrintsFixedBandsOnly_data();
    void emptyDataPrintsFixedBandsOnly();
    void groupBandVisibilitySetAtRunTime();
    void beforePrintHandlers();
    void nestedGroupsCloseInnermostFirst();
    void newPageGroupStartsEachGroupOnItsPage();
    void groupHeaderNotLeftAloneAtPageBottom();
    void missingDataFieldFailsBeforeAnyPage_data();
    void missingDataFieldFailsBeforeAnyPage();
    void imageFittedAndCentred();
    void dataFieldIsClippedToItsBox();
    void numberTooWideKeepsEveryDigit_data();
    void numberTooWideKeepsEveryDigit();
    void loadsFromResourcePath();
    void priceListBreaks_data();
    void priceListBreaks();
};

void TestReportLayout::groupedReportPages() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    report.setDataSource(&rows);
    const Document doc = report.generate();

    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.page(0).size, QSizeF(100, 80));
    QCOMPARE(codesInOrder(doc), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // Each page header shows the family of the first row printed on that page.
    const auto headerFamily = fixtures::itemsOf(doc, QStringLiteral("txtHeaderFamily"));
    QCOMPARE(headerFamily.size(), 2);
    QCOMPARE(headerFamily[0].second->text, QStringLiteral("A - Bovinos"));
    QCOMPARE(headerFamily[1].second->text, QStringLiteral("B - Suínos"));
    QVERIFY(headerFamily[1].second->font.italic);

    // One group header per family, both on page 1; one closing rule per family.
    const auto familyHeaders = fixtures::itemsOf(doc, QStringLiteral("txtFamily"));
    QCOMPARE(familyHeaders.size(), 2);
    QCOMPARE(familyHeaders[0].second->text, QStringLiteral("A - Bovinos"));
    QCOMPARE(familyHeaders[1].second->text, QStringLiteral("B - Suínos"));
    // Family B begins on page 1 and runs on to page 2, so its group header is on page 1 while the
    // page header of page 2 already names it. Its closing rule then falls on page 2.
    QCOMPARE(familyHeaders[1].first, 1);
    const auto familyRules = fixtures::itemsOf(doc, QStringLiteral("lnFamily"));
    QCOMPARE(familyRules.size(), 2);
    QCOMPARE(familyRules[1].first, 2);
    QCOMPARE(familyRules[0].second->kind, Primitive::Kind::Line);

    // Positions: margin, page header, group header, then the first row.
    const auto codes = fixtures::itemsOf(doc, QStringLiteral("txtCode"));
    // The page header ends at 15 mm and the group header takes 5, so the first row starts at 20 mm
    // and the second, one row height of 4 lower, at 24.
    QCOMPARE(codes[0].second->rect.top(), bodyTop + 5);
    QCOMPARE(codes[0].second->rect.left(), 5.0);
    QCOMPARE(codes[0].second->alignment, Alignment::Right);
    QCOMPARE(codes[1].second->rect.top(), bodyTop + 5 + 4);
    const auto title = doc.page(0).itemsOf(QStringLiteral("lblTitle"));
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0]->text, QStringLiteral("Relatório de Teste"));
    QCOMPARE(title[0]->font.size, 12.0);
    QVERIFY(title[0]->font.bold);
    QCOMPARE(title[0]->rect.top(), 5.0);

    // Page break: the first row of page 2 sits right under the page header; nothing enters the footer.
    QCOMPARE(codes.first().first, 1);
    // Items come in page order, so the first match is the top row of page 2. The check above, that
    // the first row is on page 1, also ensures that a row exists before it for std::prev.
    const auto firstOnPage2 =
        std::find_if(codes.begin(), codes.end(), [](const auto& c) { return c.first == 2; });
    QVERIFY(firstOnPage2 != codes.end());
    QCOMPARE(firstOnPage2->second->rect.top(), bodyTop);
    for (const auto& page : doc.pages()) {
        for (const auto& p : page.items) {
            // The components whose names start with "var" are the page footer's own and lie below
            // the body on purpose.
            if (p.component.startsWith(QLatin1String("var")))
                continue;
            QVERIFY2(p.rect.bottom() <= bodyBottom + 1e-6,
                     qPrintable(p.component + QLatin1Char(' ') + p.text));
        }
    }
    // The row that broke the page would not have fitted under the last row of page 1.
    const auto lastOnPage1 = std::prev(firstOnPage2);
    // Together the two checks place the last row of page 1 between 62 mm (excluded) and 66 mm
    // (included): it ends by 70 mm, and a further row of 4 mm would pass it.
    QVERIFY(lastOnPage1->second->rect.top() + 4 <= bodyBottom);
    QVERIFY(lastOnPage1->second->rect.top() + 4 + 4 > bodyBottom);

    // Page footer: page numbers and the print date-time at the bottom of the printable area.
    const auto pages = fixtures::itemsOf(doc, QStringLiteral("varPage"));
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].second->text, QStringLiteral("1"));
    QCOMPARE(pages[1].second->text, QStringLiteral("2"));
    QCOMPARE(pages[1].second->rect.top(), bodyBottom + 0.5);
    QCOMPARE(pages[1].second->font.size, 7.0);
    const auto dates = fixtures::itemsOf(doc, QStringLiteral("varDate"));
    // The expected text is made from the report's own print time and not from the clock, so a
    // minute passing during the test cannot make it fail. In this mask "nn" stands for minutes.
    QCOMPARE(dates[0].second->text,
             corvanta::core::formatDateTime(QStringLiteral("dd/mm/yyyy h:nn"), report.printDateTime()));

    // Summary after the last group footer, on the last page.
    const auto summary = fixtures::itemsOf(doc, QStringLiteral("lblEnd"));
    QCOMPARE(summary.size(), 1);
    QCOMPARE(summary[0].first, 2);
    QVERIFY(summary[0].second->rect.top() > familyRules[1].second->rect.top());
}

void TestReportLayout::memoStretchesItsBand() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    report.setDataSource(&rows);
    const Document doc = report.generate();

    const auto codes = doc.page(0).itemsOf(QStringLiteral("txtCode"));
    const double row2Top = codes[1]->rect.top();
    const double row3Top = codes[2]->rect.top();
    // Each wrapped line of a memo is a primitive of its own, so the lines of row 2 are those whose
    // top lies from the top of row 2 up to, but not including, the top of row 3.
    QList<const Primitive*> row2;
    for (const auto* p : doc.page(0).itemsOf(QStringLiteral("memDescription")))
        if (p->rect.top() >= row2Top - 1e-6 && p->rect.top() < row3Top - 1e-6)
            row2 << p;
    QVERIFY2(row2.size() >= 3, "the long description wraps over several lines");
    QStringList joined;
    for (const auto* p : row2)
        joined << p->text;
    // Wrapping drops the space at which a line is broken, so joining with one space must give back
    // the whole description; a lost or repeated word would show here.
    QCOMPARE(joined.join(QLatin1Char(' ')), fixtures::longDescription());
    // The line height is measured from the output, so the test does not depend on the exact font
    // metrics. Three lines of 3.2 mm, for example, make a row of 9.6 mm in place of 4.
    const double lineHeight = row2[1]->rect.top() - row2[0]->rect.top();
    QVERIFY(lineHeight > 2.5 && lineHeight < 4);
    const double stretched = row2.size() * lineHeight;
    QVERIFY(stretched > 4);

    // The next row starts under the whole memo, and the grid rule runs without a gap through row 2's
    // full height; the rules of rows one under the other are drawn as one line.
    QCOMPARE(row3Top, row2Top + stretched);
    const auto grid = doc.page(0).itemsOf(QStringLiteral("lnGrid"));
    // Stays null unless a single rule starts at or above row 2 and reaches row 3, so two pieces
    // that merely touch do not pass.
    const Primitive* through = nullptr;
    for (const Primitive* p : grid)
        if (p->rect.top() <= row2Top + 1e-6 && p->rect.bottom() >= row3Top - 1e-6)
            through = p;
    QVERIFY(through);
    // A vertical rule has no width in its rectangle; its place is the left margin of 5 mm plus 58.
    QCOMPARE(through->rect.width(), 0.0);
    QCOMPARE(through->rect.left(), 5 + 58.0);
    // Were each row to keep its own piece of the rule, there would be as many pieces as rows;
    // fewer of them proves that they were joined.
    QVERIFY(grid.size() < codes.size());
}

// The box is only 30 mm wide, so the last paragraph has to wrap, and the text has Windows line
// ends with an empty paragraph in the middle.
void TestReportLayout::memoKeepsEmptyLinesAndWholeWords() {
    auto memo = std::make_unique<Component>(Component::Kind::Memo, QStringLiteral("memText"));
    memo->setDataField(QStringLiteral("V"));
    memo->setStretch(true);
    OneField f(std::move(memo));
    f.component->setGeometry(QRectF(0, 0, 30, 4));
    const QString text =
        QStringLiteral("Primeira linha\r\n\r\nTerceira linha com várias palavras que não cabem");
    f.rows.addRow({text});
    const Document doc = f.report.generate();
    const auto lines = doc.page(0).itemsOf(QStringLiteral("memText"));
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines[0]->text, QStringLiteral("Primeira linha"));
    // An empty line yields no primitive, so lines[1] is already the start of the third paragraph,
    // and the gap can be seen only in its position.
    const double lh = lines[0]->rect.height();
    // The empty second line takes its room: the third paragraph starts two lines down.
    QCOMPARE(lines[1]->rect.top(), lines[0]->rect.top() + 2 * lh);
    QStringList rest;
    for (qsizetype i = 1; i < lines.size(); ++i)
        rest << lines[i]->text;
    QCOMPARE(rest.join(QLatin1Char(' ')), QStringLiteral("Terceira linha com várias palavras que não cabem"));
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A word split across two lines would leave pieces that are not among the words of the source
    // text.
    for (const QString& line : rest)
        for (const QString& word : line.split(QLatin1Char(' ')))
            QVERIFY2(words.contains(word), qPrintable(QStringLiteral("cut word: ") + word));
}

void TestReportLayout::bandTallerThanPageContinuesOnNextPage() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    rows.setFieldNames({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("FAMILIA"),
                        QStringLiteral("PRECO")});
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs << QStringLiteral("Linha %1").arg(i);
    rows.addRow({1, paragraphs.join(QLatin1Char('\n')), "A", 1.0});
    rows.addRow({2, "Depois", "A", 2.0});
    report.setDataSource(&rows);
    const Document doc = report.generate();

    // Row 1 starts at 20 mm, so page 1 has 50 mm for it and later pages 55. At 3.2 mm a line, for
    // example, that is 15 lines and then 17 a page, so the 60 lines reach a fourth page.
    QVERIFY(doc.pageCount() >= 4);
    QStringList printed;
    for (const auto& [page, p] : fixtures::itemsOf(doc, QStringLiteral("memDescription"))) {
        QVERIFY(p->rect.top() >= bodyTop - 1e-6);
        QVERIFY2(p->rect.bottom() <= bodyBottom + 1e-6, qPrintable(p->text));
        printed << p->text;
    }
    // Comparing the whole list shows that no line is lost, repeated or moved where a page ends,
    // and that the next row follows the last line.
    QCOMPARE(printed, paragraphs + QStringList{QStringLiteral("Depois")});
    // The grid rule is cut at each page's edges.
    for (const auto& [page, p] : fixtures::itemsOf(doc, QStringLiteral("lnGrid")))
        QVERIFY(p->rect.bottom() <= bodyBottom + 1e-6);
    // Pages that hold nothing but the continued row get their page footer too.
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("varPage")).size(), doc.pageCount());
}

void TestReportLayout::displayFormats_data() {
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // numbers with the layouts' masks
    QTest::newRow("price") << Variant(1234.5) << "#,0.0000;-#,0.0000"
                           << "1.234,5000";
    // The part of the mask after the semicolon serves negative values and writes its own minus
    // sign. The mask uses a comma for thousands and a point for decimals, while the printed text
    // has them the other way round.
    QTest::newRow("negative price") << Variant(-0.25) << "#,0.0000;-#,0.0000"
                                    << "-0,2500";
    // The mask decides the decimals and not the type of the value, so an integer gets its three
    // zeros.
    QTest::newRow("integer value, float mask") << Variant(qint64(7)) << "#,0.000;-#,0.000"
                                               << "7,000";
    QTest::newRow("volumes") << Variant(1234567.0) << "#,0;-#,0"
                             << "1.234.567";
    // A null gives an empty text and not a formatted zero, although the mask would pad one.
    QTest::newRow("null prints nothing") << Variant() << "#,0.0000;-#,0.0000"
                                         << "";
    // dates
    QTest::newRow("date and time") << Variant(QDateTime(QDate(2026, 3, 5), QTime(7, 5))) << "dd/mm/yyyy h:nn"
                                   << "05/03/2026 7:05";
    // With no mask, a date-time at midnight is printed as a date alone.
    QTest::newRow("date as stored") << Variant(QDateTime(QDate(2026, 3, 5), QTime(0, 0))) << ""
                                    << "05/03/2026";
    // as stored
    QTest::newRow("text ignores a number mask") << Variant("ABC") << "#,0.00"
                                                << "ABC";
    QTest::newRow("float as stored") << Variant(1.5) << ""
                                     << "1,5";
}

void TestReportLayout::displayFormats() {
    QFETCH(Variant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    auto field = std::make_unique<Component>(Component::Kind::DBText, QStringLiteral("txtValue"));
    // The column is called "V", so this also relies on field names being matched without regard to
    // case.
    field->setDataField(QStringLiteral("v"));
    field->setDisplayFormat(format);
    OneField f(std::move(field));
    f.rows.addRow({value});
    const Document doc = f.report.generate();
    const auto items = doc.page(0).itemsOf(QStringLiteral("txtValue"));
    // One item is expected on every data row, the null included: an empty value still leaves an
    // item on the page, with empty text.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->text, expected);
}

void TestReportLayout::emptyDataPrintsFixedBandsOnly_data() {
    QTest::addColumn<bool>("withSource");
    QTest::newRow("query without rows") << true;
    QTest::newRow("no data source") << false;
}

// A source without rows and no source at all must give the same page: page header, summary and
// page footer, but no group or detail band.
void TestReportLayout::emptyDataPrintsFixedBandsOnly() {
    QFETCH(bool, withSource);
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    rows.clear();
    if (withSource)
        report.setDataSource(&rows);
    const Document doc = report.generate();
    QCOMPARE(doc.pageCount(), 1);
    const Page& page = doc.page(0);
    QCOMPARE(page.itemsOf(QStringLiteral("lblTitle")).size(), 1);
    QCOMPARE(page.itemsOf(QStringLiteral("lblEnd")).size(), 1);
    QCOMPARE(page.itemsOf(QStringLiteral("varPage")).size(), 1);
    // The data field in the page header still yields an item; with no row to read, its text is
    // empty.
    QCOMPARE(page.itemsOf(QStringLiteral("txtHeaderFamily")).at(0)->text, QString());
    for (const QString& name : {QStringLiteral("txtCode"), QStringLiteral("txtFamily"),
                                QStringLiteral("lnFamily"), QStringLiteral("lnGrid")})
        QVERIFY2(page.itemsOf(name).isEmpty(), qPrintable(name));
    // The summary comes right under the page header.
    QCOMPARE(page.itemsOf(QStringLiteral("lblEnd")).at(0)->rect.top(), bodyTop + 0.5);
}

void TestReportLayout::groupBandVisibilitySetAtRunTime() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    report.setDataSource(&rows);
    report.band(QStringLiteral("bandFamilyHeader"))->setVisible(false);
    const Document doc = report.generate();
    QVERIFY(fixtures::itemsOf(doc, QStringLiteral("txtFamily")).isEmpty());
    // The group still breaks: its footers print, and the first row takes the header's place.
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("lnFamily")).size(), 2);
    // With the 5 mm group header hidden, the first row starts at 15 mm and not at 20: a hidden
    // band takes no room.
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("txtCode")).at(0).second->rect.top(), bodyTop);
    // An unknown band name throws and does not return null, which is why the other calls use the
    // result of band() directly.
    QVERIFY_THROWS_EXCEPTION(ReportError, report.band(QStringLiteral("bandNoSuch")));
}

// Attaches handlers to the report, to bands and to a component, and records when they run. They
// capture local variables by reference and are called from within generate(), where fieldValue()
// and pageNumber() give the current row and page.
void TestReportLayout::beforePrintHandlers() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    report.setDataSource(&rows);

    int reportRuns = 0;
    // Runs once per run and early enough for the new caption to reach the title on page 1.
    report.beforePrint = [&] {
        ++reportRuns;
        report.component(QStringLiteral("lblTitle"))
            ->setCaption(QStringLiteral("Título definido na execução"));
    };
    QStringList detailCodes;
    // Called once for each row, in data order, so the 15 codes recorded also show that the rows
    // are passed over only once. The lower-case field name is found as well.
    report.band(QStringLiteral("bandDetail"))->beforePrint = [&] {
        detailCodes << report.fieldValue(QStringLiteral("codigo")).toString();
    };
    Component* price = report.component(QStringLiteral("txtPrice"));
    // Visibility set for one row stays for the next, so the handler sets it both ways. It must be
    // called even while the component is hidden, or the prices after row 3 would never come back.
    price->beforePrint = [&] { price->setVisible(!report.fieldValue(QStringLiteral("PRECO")).isNull()); };
    QList<int> headerPages;
    // The page number has already advanced when the page header's handler runs, so the second
    // header sees 2.
    report.band(QStringLiteral("bandHeader"))->beforePrint = [&] { headerPages << report.pageNumber(); };

    const Document doc = report.generate();
    QCOMPARE(reportRuns, 1);
    QCOMPARE(doc.page(0).itemsOf(QStringLiteral("lblTitle")).at(0)->text,
             QStringLiteral("Título definido na execução"));
    QCOMPARE(detailCodes.size(), 15);
    QCOMPARE(detailCodes.first(), QStringLiteral("1"));
    QCOMPARE(detailCodes.last(), QStringLiteral("15"));
    const auto prices = fixtures::itemsOf(doc, QStringLiteral("txtPrice"));
    QCOMPARE(prices.size(), 14); // row 3 has no price: hidden by its handler
    QCOMPARE(prices[0].second->text, QStringLiteral("1.234,5000"));
    QCOMPARE(headerPages, QList<int>({1, 2}));
    QVERIFY(report.fieldValue(QStringLiteral("CODIGO")).isNull()); // no row outside a run
}

// The order of the groups in the definition sets the nesting, the first being the outermost. From
// r2 to r3 only B changes, so b1 closes and b2 opens. From r3 to r4 only A changes, yet the inner
// group closes first: footers b2 and a1, then headers a2 and b2. The footers print the values of
// the group that ended, although the next row has been reached by then.
void TestReportLayout::nestedGroupsCloseInnermostFirst() {
    const QByteArray xml = R"(<report name="rptNested" fontName="Arial" fontSize="8">
      <group name="grpOuter" breakOn="A">
        <groupHeader name="hOuter" height="4"><dbText name="txtOuterHeader" dataField="A" width="20"/></groupHeader>
        <groupFooter name="fOuter" height="4"><dbText name="txtOuterFooter" dataField="A" width="20"/></groupFooter>
      </group>
      <group name="grpInner" breakOn="B">
        <groupHeader name="hInner" height="4"><dbText name="txtInnerHeader" dataField="B" width="20"/></groupHeader>
        <groupFooter name="fInner" height="4"><dbText name="txtInnerFooter" dataField="B" width="20"/></groupFooter>
      </group>
      <detail name="bandDetail" height="4"><dbText name="txtC" dataField="C" width="20"/></detail>
    </report>)";
    Report report;
    report.loadFromData(xml);
    RowsDataSource rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    rows.addRow({"a1", "b1", "r1"});
    rows.addRow({"a1", "b1", "r2"});
    rows.addRow({"a1", "b2", "r3"});
    rows.addRow({"a2", "b2", "r4"}); // inner value unchanged, outer break still closes the inner group
    report.setDataSource(&rows);
    // The run gives 5 headers, 5 footers and 4 rows of 4 mm each, 56 mm together, which must fit
    // on the first page, the only one read.
    const QStringList texts = report.generate().page(0).texts();
    QCOMPARE(texts, QStringList({"a1", "b1", "r1", "r2", "b1", "b2", "r3", "b2", "a1", "a2", "b2", "r4", "b2",
                                 "a2"}));
}

void TestReportLayout::newPageGroupStartsEachGroupOnItsPage() {
    Report report;
    report.load(fixtures::groupedDefinition());
    // Without this setting the second family's header is printed on page 1, below the rows of the
    // first.
    report.groups().at(0)->setNewPage(true);
    RowsDataSource rows;
    fixtures::fillGrouped(rows);
    report.setDataSource(&rows);
    const Document doc = report.generate();
    const auto families = fixtures::itemsOf(doc, QStringLiteral("txtFamily"));
    QCOMPARE(families.size(), 2);
    // The first group starts on page 1 itself: the new page is taken between groups, so no empty
    // page comes first.
    QCOMPARE(families[0].first, 1);
    QCOMPARE(families[1].first, 2);
    QCOMPARE(families[1].second->rect.top(), bodyTop + 0.5);
}

void TestReportLayout::groupHeaderNotLeftAloneAtPageBottom() {
    Report report;
    report.load(fixtures::groupedDefinition());
    RowsDataSource rows({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("FAMILIA"),
                         QStringLiteral("PRECO")});
    // Family A fills page 1 down to 65 mm: B's header (5 mm) would fit, but not with its first row.
    for (int i = 1; i <= 11; ++i)
        rows.addRow({i, "x", "A", 1.0});
    rows.addRow({12, "y", "B", 1.0});
    report.setDataSource(&rows);
    const Document doc = report.generate();
    const auto rules = fixtures::itemsOf(doc, QStringLiteral("lnFamily"));
    QCOMPARE(rules[0].first, 1);
    // Eleven rows of 4 mm below the group header end at 15 + 5 + 44 = 64 mm, and the rule lies 0.5
    // mm down in the footer that follows.
    QCOMPARE(rules[0].second->rect.top(), bodyTop + 5 + 11 * 4 + 0.5);
    const auto families = fixtures::itemsOf(doc, QStringLiteral("txtFamily"));
    QCOMPARE(families.size(), 2);
    // From 65 mm, B's header would end at exactly 70 and still fit, but its first row would reach
    // 74. The header therefore moves to page 2 together with the row.
    QCOMPARE(families[1].first, 2);
    QCOMPARE(families[1].second->rect.top(), bodyTop + 0.5);
    QCOMPARE(fixtures::itemsOf(doc, QStringLiteral("txtCode")).last().first, 2);
}

void TestReportLayout::missingDataFieldFailsBeforeAnyPage_data() {
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("component");
    QTest::newRow("data text") << "PRECO"
                               << "txtPrice";
    QTest::newRow("memo") << "DESCRICAO"
                          << "memDescription";
    QTest::newRow("group break") << "FAMILIA"
                                 << "grpFamilia";
}

// Takes one column away from the data and expects the error to name both that column and the
// component, or the group, that needs it.
void TestReportLayout::missingDataFieldFailsBeforeAnyPage() {
    QFETCH(QString, dropped);
    QFETCH(QString, component);
    Report report;
    report.load(fixtures::groupedDefinition());
    if (dropped == QLatin1String("FAMILIA")) {
        // Only the group names it: drop the texts that print it too.
        report.component(QStringLiteral("txtHeaderFamily"))->setDataField(QStringLiteral("CODIGO"));
        report.component(QStringLiteral("txtFamily"))->setDataField(QStringLiteral("CODIGO"));
    }
    QStringList names{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("FAMILIA"),
                      QStringLiteral("PRECO")};
    names.removeAll(dropped);
    RowsDataSource rows(names);
    rows.addRow({1, "x", "y"});
    report.setDataSource(&rows);
    Document doc;
    // The exception is caught by hand because its message is examined, which the throw macro does
    // not allow.
    try {
        report.generate(doc);
        QFAIL("a field the data lacks must fail the run");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(component) && e.message().contains(dropped), e.what());
    }
    // The document passed in is still empty, so the fields were checked before the first page was
    // added.
    QCOMPARE(doc.pageCount(), 0);
}

void TestReportLayout::imageFittedAndCentred() {
    auto image = std::make_unique<Component>(Component::Kind::Image, QStringLiteral("imgLogo"));
    OneField f(std::move(image));
    f.component->setGeometry(QRectF(10, 0, 40, 20));
    f.component->setStretch(true);
    QImage picture(200, 50, QImage::Format_RGB32); // 4:1 into a 2:1 box: 40 x 10, centred vertically
    picture.fill(Qt::red);
    f.component->setImage(picture);
    // The value itself is not used; the row is there because a detail band prints only once per
    // row.
    f.rows.addRow({1});
    // This report has no page settings of its own, so the margins are read from it and not written
    // in as numbers.
    const PageSetup setup = f.report.pageSetup();
    const Document doc = f.report.generate();
    const auto items = doc.page(0).itemsOf(QStringLiteral("imgLogo"));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->kind, Primitive::Kind::Image);
    // The scale is the smaller of 40/200 and 20/50, that is 0.2, which gives 40 x 10 mm. The 10 mm
    // left over in height are split evenly, hence the 5 above the picture.
    QCOMPARE(items[0]->rect, QRectF(setup.margins.left() + 10, setup.margins.top() + 5, 40, 10));

    // Keeping the proportions is the default; once it is off, the picture fills the whole 40 x 20
    // box.
    f.component->setKeepAspect(false);
    const Document stretched = f.report.generate();
    QCOMPARE(stretched.page(0).itemsOf(QStringLiteral("imgLogo")).at(0)->rect,
             QRectF(setup.margins.left() + 10, setup.margins.top(), 40, 20));
    // A component with an empty image leaves no item on the page at all, unlike an empty text
    // field.
    f.component->setImage(QImage());
    QVERIFY(f.report.generate().page(0).itemsOf(QStringLiteral("imgLogo")).isEmpty());
}

// The inconsistency report's columns: a kind of document wider than its column must not run over the
// document number beside it; the memo after them still stretches whole.
void TestReportLayout::dataFieldIsClippedToItsBox() {
    const QByteArray xml = R"(<report name="rptClip" paperWidth="100" paperHeight="40" marginTop="5"
        marginLeft="5" marginRight="5" marginBottom="5" fontName="Arial" fontSize="8">
      <detail name="bandDetail" height="4">
        <label name="lblTipo" left="0" top="0" width="5" caption="Tipo:"/>
        <dbText name="txtEspecie" left="6" top="0" width="14" dataField="ESPECIE"/>
        <dbText name="txtDocumento" left="30" top="0" width="20" dataField="DOCUMENTO" align="right"/>
        <memo name="memDescricao" left="55" top="0" width="30" height="4" stretch="true" dataField="DESCRICAO"/>
      </detail>
    </report>)";
    Report report;
    report.loadFromData(xml);
    RowsDataSource rows(
        {QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO")});
    rows.addRow(
        {"NOTA FISCAL DE ENTRADA", "123", "Conta contábil sem centro de custo informado no lançamento"});
    report.setDataSource(&rows);
    const Document doc = report.generate();
    const Page& page = doc.page(0);

    // value(0) gives a null pointer when the item is not on the page, so the next line ends the
    // test before the pointer is used.
    const Primitive* especie = page.itemsOf(QStringLiteral("txtEspecie")).value(0);
    QVERIFY(especie);
    QCOMPARE(especie->text, QStringLiteral("NOTA FISCAL DE ENTRADA"));
    // The text is kept whole in the item and only marked for clipping; the cut takes place when
    // the page is painted.
    QVERIFY(especie->clip);
    QCOMPARE(especie->rect.left(), 5 + 6.0);
    QCOMPARE(especie->rect.width(), 14.0);
    // A value that fits its box is drawn as it is: clipping it would change nothing.
    QVERIFY(!page.itemsOf(QStringLiteral("txtDocumento")).value(0)->clip);
    QVERIFY(!page.itemsOf(QStringLiteral("lblTipo")).value(0)->clip);
    const auto memo = page.itemsOf(QStringLiteral("memDescricao"));
    QVERIFY(memo.size() >= 2);
    for (const Primitive* p : memo)
        QVERIFY(!p->clip);

    // Drawn at 10 pixels a millimetre: ink inside the kind's box, none between it and the document's.
    const double k = 10;
    QImage image(qRound(page.size.width() * k), qRound(page.size.height() * k), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        paintPage(painter, page, k);
    }
    // Counts dark pixels between two distances from the left edge, over the band's height only: it
    // starts at the 5 mm margin and is 4 mm tall. The threshold of 160 leaves out the palest edges
    // of smoothed letters.
    auto ink = [&](double fromMm, double toMm) {
        int n = 0;
        for (int y = qRound(5 * k); y < qRound(9 * k); ++y)
            for (int x = qRound(fromMm * k); x < qRound(toMm * k); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    ++n;
        return n;
    };
    // The box runs from 5 + 6 = 11 mm to 25 mm. The next check starts 0.2 mm further right, so a
    // pixel shared with the box's edge does not count.
    QVERIFY(ink(11, 25) > 20);
    QCOMPARE(ink(25.2, 35 + 10), 0); // the document's "123" is right-aligned at 55 mm
    QVERIFY(ink(45, 55) > 5);
}

// A price column sized for "99.999,9999": a larger price is printed whole in a smaller font, never cut at
// its left as a clipped right-aligned text would be; one that cannot fit even so shows the overflow mark.
void TestReportLayout::numberTooWideKeepsEveryDigit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("fits") << 1234.5 << QStringLiteral("1.234,5000") << false;
    QTest::newRow("one digit more") << 123456.7 << QStringLiteral("123.456,7000") << true;
    QTest::newRow("negative, one digit more") << -123456.7 << QStringLiteral("-123.456,7000") << true;
    // The marks here only tell the test which branch to take; the real number of them is not
    // compared. The mark is drawn at the normal size, hence false for a smaller font.
    QTest::newRow("far too wide") << 123456789012345.0 << QStringLiteral("####") << false;
}

// Three outcomes are told apart: the number at 8 pt, the number in a smaller font, or a row of
// marks. In each of them the item keeps the full column width and is not clipped.
void TestReportLayout::numberTooWideKeepsEveryDigit() {
    QFETCH(double, value);
    QFETCH(QString, printed);
    QFETCH(bool, smaller);
    const QByteArray xml = R"(<report name="rptPreco" paperWidth="100" paperHeight="40" marginTop="5"
        marginLeft="5" marginRight="5" marginBottom="5" fontName="Arial" fontSize="8">
      <detail name="bandDetail" height="4">
        <dbText name="txtPreco" left="10" top="0" width="15.047" dataField="PRECO" align="right"
                format="#,0.0000;-#,0.0000"/>
      </detail>
    </report>)";
    Report report;
    report.loadFromData(xml);
    RowsDataSource rows({QStringLiteral("PRECO")});
    rows.addRow({value});
    report.setDataSource(&rows);
    const Document doc = report.generate();
    const Primitive* preco = doc.page(0).itemsOf(QStringLiteral("txtPreco")).value(0);
    QVERIFY(preco);
    QVERIFY(!preco->clip);
    QCOMPARE(preco->rect.width(), 15.047);
    if (printed.startsWith(QLatin1Char('#'))) {
        // Nothing but marks may appear, at least three of them; a leftover digit could be read as
        // a price.
        QVERIFY2(preco->text.size() >= 3 && preco->text.count(QLatin1Char('#')) == preco->text.size(),
                 qPrintable(preco->text));
        QCOMPARE(preco->font.size, 8.0);
    } else {
        QCOMPARE(preco->text, printed);
        QCOMPARE(preco->font.size < 8.0, smaller);
        // The font may shrink to no less than 60 percent of its size, that is from 8 to 4.8 pt; a
        // number that needs less gets the overflow mark.
        QVERIFY(preco->font.size >= 8.0 * 0.6);
    }
    // What is drawn stays inside the box: no ink left of it, some at both of its ends.
    const double k = 10;
    const Page& page = doc.page(0);
    QImage image(qRound(page.size.width() * k), qRound(page.size.height() * k), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintPage(painter, page, k);
    }
    auto ink = [&](double fromMm, double toMm) {
        int n = 0;
        for (int y = qRound(5 * k); y < qRound(9 * k); ++y)
            for (int x = qRound(fromMm * k); x < qRound(toMm * k); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    ++n;
        return n;
    };
    // The column runs from 5 + 10 = 15 mm to 15 + 15.047 = 30.047 mm. A tenth of a millimetre, one
    // pixel, is allowed on both sides for smoothed edges.
    QCOMPARE(ink(0, 15 - 0.1), 0);
    QCOMPARE(ink(30.047 + 0.1, 100), 0);
    // Right alignment must survive the smaller font, so there has to be ink in the last two
    // millimetres of the column.
    QVERIFY(ink(28, 30.1) > 0);
}

void TestReportLayout::loadsFromResourcePath() {
    // Registers the compiled-in resources explicitly; when they are linked from a static library,
    // the linker can otherwise drop them and the path would not be found.
    Q_INIT_RESOURCE(report_data);
    Report report;
    report.load(QStringLiteral(":/report/grouped.xml"));
    QCOMPARE(report.name(), QStringLiteral("rptGrouped"));
    QCOMPARE(report.pageSetup().pageSize(), QSizeF(100, 80));
    QCOMPARE(report.groups().size(), 1);
    QCOMPARE(report.groups().at(0)->breakField(), QStringLiteral("FAMILIA"));
    QCOMPARE(report.groups().at(0)->header()->name(), QStringLiteral("bandFamilyHeader"));
    // The group's header and footer count as bands of the report too, beside the page header,
    // detail, page footer and summary.
    QCOMPARE(report.bands().size(), 6);
}

void TestReportLayout::priceListBreaks_data() {
    QTest::addColumn<int>("quebra");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("lineRules");
    QTest::addColumn<int>("familyRules");

    QTest::newRow("product line") << 0 << QStringList{"10 - Cortes", "20 - Miúdos"} << 2 << 0;
    // Three headers stand against two closing rules: groups 100 and 101 both belong to family 1,
    // so its header prints again for the second group, while the rule is drawn only where the
    // family ends.
    QTest::newRow("family and group")
        << 1 << QStringList{"1 - Bovinos", "1 - Bovinos", "2 - Suínos"} << 0 << 2;
}

void TestReportLayout::priceListBreaks() {
    QFETCH(int, quebra);
    QFETCH(QStringList, headers);
    QFETCH(int, lineRules);
    QFETCH(int, familyRules);
    Report report;
    // The environment variable must hold the root of the source tree, because the definition is
    // read from there and not from the build folder.
    report.load(qEnvironmentVariable("CORVANTA_SOURCE_DIR") +
                QStringLiteral("/tests/report/data/price_list.xml"));
    // The columns of the break not chosen are null on every row, so their groups never break.
    RowsDataSource rows({"CODIGO_PRODUTO", "NUMERO_TABELA_01", "PRECO_TABELA_01", "PRECO_TABELA_02",
                         "CODIGO_LINHA", "DESCRICAO_LINHA", "CODIGO_FAMILIA", "FAMILIA", "CODIGO_GRUPO",
                         "GRUPO"});
    const Variant null;
    struct R {
        int code, line, family, group;
    };
    const QList<R> data{{1, 10, 1, 100}, {2, 10, 1, 101}, {3, 20, 2, 200}};
    for (const R& r : data) {
        const bool byLine = quebra == 0;
        rows.addRow({r.code, "5", 10.5 * r.code, null,
                     byLine ? Variant(QStringLiteral("%1").arg(r.line, 6, 10, QLatin1Char('0'))) : null,
                     byLine ? Variant(r.line == 10 ? "10 - Cortes" : "20 - Miúdos") : null,
                     byLine ? null : Variant(QStringLiteral("%1").arg(r.family, 8, 10, QLatin1Char('0'))),
                     byLine ? null : Variant(r.family == 1 ? "1 - Bovinos" : "2 - Suínos"),
                     byLine ? null : Variant(QStringLiteral("%1").arg(r.group, 8, 10, QLatin1Char('0'))),
                     byLine ? null : Variant(QStringLiteral("%1 - Grupo").arg(r.group))});
    }
    report.setDataSource(&rows);
    // As the form sets them before every run.
    report.band(QStringLiteral("ppGroupHeaderBanFamilia"))->setVisible(quebra == 1);
    report.band(QStringLiteral("ppGroupFooterBanFamilia"))->setVisible(quebra == 1);
    report.band(QStringLiteral("ppGroupHeaderBanLinha"))->setVisible(quebra == 0);
    report.band(QStringLiteral("ppGroupFooterBanLInha"))->setVisible(quebra == 0);
    const Document doc = report.generate();
    QCOMPARE(doc.pageCount(), 1);
    const Page& page = doc.page(0);
    QCOMPARE(page.size, QSizeF(297.127, 210.079));

    QStringList printed;
    for (const auto* p :
         page.itemsOf(quebra == 0 ? QStringLiteral("txtLinha") : QStringLiteral("txtFamilia")))
        printed << p->text;
    QCOMPARE(printed, headers);
    // The two headers exclude each other: the hidden one leaves no item, even though both are in
    // the same definition.
    QCOMPARE(page.itemsOf(quebra == 0 ? QStringLiteral("txtFamilia") : QStringLiteral("txtLinha")).size(), 0);
    QCOMPARE(page.itemsOf(QStringLiteral("lnFimLinha")).size(), lineRules);
    QCOMPARE(page.itemsOf(QStringLiteral("lnFimFamilia")).size(), familyRules);

    // The header: title right-aligned at its place, the badge box, the table number from the first row.
    const Primitive* title = page.itemsOf(QStringLiteral("lblTitulo")).at(0);
    // Positions are the 6.35 mm margin plus the component's own offset, here 196.586 mm across and
    // 16.14 mm down.
    QCOMPARE(title->rect.topLeft(), QPointF(6.35 + 190.236, 6.35 + 9.79));
    QCOMPARE(title->alignment, Alignment::Right);
    QCOMPARE(title->font.name, QStringLiteral("Arial"));
    const Primitive* badge = page.itemsOf(QStringLiteral("shpBadge")).at(0);
    QCOMPARE(badge->kind, Primitive::Kind::Rectangle);
    QCOMPARE(badge->fillColor, QColor(238, 238, 238));
    // An invalid pen colour means that the badge is filled but has no outline.
    QVERIFY(!badge->penColor.isValid());
    QCOMPARE(page.itemsOf(QStringLiteral("txtTabela1")).at(0)->text, QStringLiteral("5"));
    QCOMPARE(page.itemsOf(QStringLiteral("txtPreco1")).at(2)->text, QStringLiteral("31,5000"));
    // The second price is null on each row, and its item stays on the page with empty text.
    QCOMPARE(page.itemsOf(QStringLiteral("txtPreco2")).at(0)->text, QString());
    // The footer sits at the bottom of the printable area: 210.079 - 8.89 - 4.233.
    QCOMPARE(page.itemsOf(QStringLiteral("varPagina")).at(0)->rect.top(), 210.079 - 8.89 - 4.233 + 0.529);
    QCOMPARE(page.itemsOf(QStringLiteral("varPagina")).at(0)->text, QStringLiteral("1"));
}

QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
