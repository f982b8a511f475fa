/*
 * Loads report definitions from XML and checks both outcomes: a bad one is refused with a
 * ReportError that names its source, and a good one gives bands, groups and components with the
 * values written in it. The bad cases are mostly built by definition(), which puts one wrong piece
 * into a valid report, and a single test runs them all against the expected message. The remaining
 * tests cover files that do not exist and the choice of the output device.
 */
#include <corvanta/report/error.h>
#include <corvanta/report/report.h>

#include <QtTest>

using namespace corvanta::report;

namespace {

// A valid definition with one spot to break: %1 goes inside the detail band, %2 among the bands.
QByteArray definition(const QString& inDetail, const QString& amongBands = {}) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="rptBad" paper="A4" orientation="landscape" fontName="Arial" fontSize="8">
  <pageHeader name="bandHeader" height="10">
    <label name="lblTitle" left="0" top="0" caption="Título"/>
  </pageHeader>
  %2
  <detail name="bandDetail" height="4">
    %1
  </detail>
</report>
)")
        .arg(inDetail, amongBands)
        .toUtf8();
}

} // namespace

class TestReportDefinition : public QObject {
    Q_OBJECT
private slots:
    void badDefinitionsFailAtLoad_data();
    void badDefinitionsFailAtLoad();
    void readsEveryProperty();
    void missingFileFails();
    void unknownDeviceFails();
};

// The second column is a part of the message, looked for anywhere in it. Rows that include
// "rptBad.xml:6:" or "rptBad.xml:8:" also fix the reported line.
void TestReportDefinition::badDefinitionsFailAtLoad_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");

    // names the definition does not know
    QTest::newRow("unknown band") << definition({}, R"(<title name="bandTitle" height="5"/>)")
                                  << "rptBad.xml:6: unknown band <title>";
    QTest::newRow("unknown band in a group")
        << definition({}, R"(<group breakOn="X"><groupBody name="b"/></group>)")
        << "unknown band <groupBody> in a group";
    QTest::newRow("unknown component")
        << definition(R"(<barcode name="bc"/>)") << "rptBad.xml:8: unknown component <barcode>";
    // The misspelt "widht" is intended: an unknown name must be an error and not silently ignored.
    QTest::newRow("unknown property") << definition(R"(<label name="l" widht="10"/>)")
                                      << "rptBad.xml:8: unknown property 'widht' of <label>";
    QTest::newRow("unknown font property") << definition(R"(<label name="l" fontWeight="bold"/>)")
                                           << "unknown font property 'fontWeight' of <label>";
    // fontSize is a valid property elsewhere, but a line has no text, so it is refused here.
    QTest::newRow("font property on a line")
        << definition(R"(<line name="ln" fontSize="8"/>)") << "unknown font property 'fontSize' of <line>";
    QTest::newRow("unknown font style")
        << definition(R"(<label name="l" fontStyle="bold heavy"/>)") << "unknown font style 'heavy'";
    // The wrong piece is on the root element, which definition() keeps fixed, so the row brings a
    // whole document.
    QTest::newRow("unknown report property")
        << QByteArray(R"(<report name="r" colour="red"/>)") << "unknown property 'colour' of <report>";
    QTest::newRow("unknown system variable")
        << definition(R"(<systemVariable name="v" variable="pageCount"/>)")
        << "unknown system variable 'pageCount'";
    // bad values
    QTest::newRow("position not a number")
        << definition(R"(<label name="l" left="abc"/>)") << "'left' of <label> is not a number";
    // -3 is a number, so this is refused for its range, unlike "abc" above.
    QTest::newRow("negative size") << definition(R"(<label name="l" width="-3"/>)") << "'width' of <label>";
    QTest::newRow("bad alignment") << definition(R"(<label name="l" align="middle"/>)")
                                   << "unknown alignment 'middle'";
    QTest::newRow("bad boolean") << definition(R"(<memo name="m" stretch="yes"/>)")
                                 << "'stretch' of <memo> must be true or false";
    QTest::newRow("bad colour") << definition(R"(<shape name="s" fill="greyish"/>)")
                                << "'fill' of <shape> is not a colour";
    QTest::newRow("bad orientation") << QByteArray(R"(<report name="r" orientation="sideways"/>)")
                                     << "unknown orientation 'sideways'";
    // 20 less 10 on each side leaves a width of 0, which is already too little.
    QTest::newRow("margins larger than the page")
        << QByteArray(R"(<report name="r" paperWidth="20" marginLeft="10" marginRight="10"/>)") << "no room";
    // The picture is read during the load, so a missing one is reported before anything is
    // printed.
    QTest::newRow("unreadable image")
        << definition(R"(<image name="img" source="no-such-logo.png"/>)") << "cannot read the image";
    // missing or repeated pieces
    QTest::newRow("data text without field")
        << definition(R"(<dbText name="t"/>)") << "<dbText> needs 'dataField'";
    QTest::newRow("group without break field")
        << definition({}, R"(<group name="g"/>)") << "<group> needs 'breakOn'";
    // The first lblTitle is in the page header and this one in the detail: names are unique over
    // the whole report, not within a band.
    QTest::newRow("duplicate component")
        << definition(R"(<label name="lblTitle"/>)") << "duplicate component name 'lblTitle'";
    // Names are compared without regard to case. The summary stands before the detail in the text,
    // so the detail is the one found repeated, and the message has its spelling.
    QTest::newRow("duplicate band name")
        << definition({}, R"(<summary name="BANDDETAIL"/>)") << "duplicate band name 'bandDetail'";
    // The new band has a name of its own, so that the error is about the second detail and not
    // about a repeated name.
    QTest::newRow("second detail") << definition({}, R"(<detail name="bandDetail2"/>)")
                                   << "a report has one <detail>";
    QTest::newRow("component inside a component")
        << definition(R"(<label name="l"><label name="l2"/></label>)") << "unexpected <label>";
    QTest::newRow("malformed XML") << QByteArray("<report name=\"r\"><detail></report>") << "rptBad.xml:1:";
    QTest::newRow("not a report") << QByteArray("<form/>") << "must start with <report>";
    // Fixes just the source's name, leaving the wording for an empty input open.
    QTest::newRow("empty") << QByteArray() << "rptBad.xml";
}

void TestReportDefinition::badDefinitionsFailAtLoad() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    Report report;
    // A valid report goes in first, to show that a refused load also drops what was there before.
    report.loadFromData(definition(QStringLiteral(R"(<label name="lblOld"/>)")), QStringLiteral("old.xml"));
    try {
        report.loadFromData(xml, QStringLiteral("rptBad.xml"));
        // Reached when nothing was thrown; it ends the test as failed.
        QFAIL("the definition must be refused");
    } catch (const ReportError& e) {
        QVERIFY2(e.message().contains(message), e.what());
        // The source name given to loadFromData must open the message, whatever the cause.
        QVERIFY2(e.message().startsWith(QLatin1String("rptBad.xml")), e.what());
    }
    // A refused definition leaves no half-read report behind.
    QVERIFY(report.bands().isEmpty());
    QCOMPARE(report.findComponent(QStringLiteral("lblOld")), nullptr);
}

// Reads one definition that uses each kind of band and component named below, then checks the
// values through the report's objects. Sizes are compared with QCOMPARE, which allows for rounding
// in doubles.
void TestReportDefinition::readsEveryProperty() {
    Report report;
    report.loadFromData(
        R"(<report name="rptAll" paperWidth="210.079" paperHeight="297.127" orientation="landscape"
        marginTop="6.35" marginLeft="6.35" marginRight="6.35" marginBottom="8.89" fontName="Arial" fontSize="8">
      <pageHeader name="bandHeader" height="40.481" fontStyle="italic">
        <label name="lblTitle" left="190.236" top="9.79" width="88.635" caption="Relatório Múltiplas Tabelas Preço"
               align="right" fontSize="16" fontStyle="bold"/>
        <shape name="shpBadge" left="268.031" top="24.611" width="15.875" height="6.35" fill="#eeeeee" outline="none"/>
        <line name="lnTop" left="0" top="17.463" width="284.427" position="bottom" weight="1.5" color="navy"/>
        <image name="ppImage1" left="1.058" width="47.89" height="16.14" stretch="true" center="true"/>
      </pageHeader>
      <group name="grpLinha" breakOn="CODIGO_LINHA" newPage="true">
        <groupHeader name="ppGroupHeaderBanLinha" height="5.821" visible="false"/>
      </group>
      <detail name="bandDetail" height="3.969">
        <dbText name="txtPrice" dataField="PRECO_TABELA_01" format="#,0.0000;-#,0.0000" align="center"
                fontName="Liberation Serif" fontColor="#800000" fontStyle="underline strikeout"/>
        <memo name="memFixed" width="50" stretch="false">Primeira
Segunda</memo>
      </detail>
      <pageFooter name="bandFooter" height="4.233">
        <systemVariable name="varDate" variable="printDateTime" format="dd/mm/yyyy h:nn"/>
      </pageFooter>
    </report>)");
    const PageSetup s = report.pageSetup();
    // The paper is given upright, 210.079 by 297.127, and landscape swaps the two sides.
    QCOMPARE(s.pageSize(), QSizeF(297.127, 210.079));
    // 297.127 less the two side margins of 6.35 leaves 284.427.
    QCOMPARE(s.printableRect().width(), 284.427);
    QCOMPARE(s.margins.bottom(), 8.89);

    // The definition spells it lblTitle: components are found without regard to case.
    const Component* title = report.component(QStringLiteral("lbltitle"));
    // The label gives no height, which reads as 0.
    QCOMPARE(title->geometry(), QRectF(190.236, 9.79, 88.635, 0));
    QCOMPARE(title->alignment(), Alignment::Right);
    QCOMPARE(title->font().size, 16.0);
    QVERIFY(title->font().bold);
    QVERIFY(!title->font().italic); // a component's style replaces its band's
    QCOMPARE(title->caption(), QStringLiteral("Relatório Múltiplas Tabelas Preço"));
    QCOMPARE(title->band()->name(), QStringLiteral("bandHeader"));

    const Component* badge = report.component(QStringLiteral("shpBadge"));
    QCOMPARE(badge->fillColor(), QColor(238, 238, 238));
    // An outline of "none" is kept as an invalid colour, so code that draws must test isValid.
    QVERIFY(!badge->penColor().isValid());
    const Component* rule = report.component(QStringLiteral("lnTop"));
    QCOMPARE(rule->linePosition(), Component::LinePosition::Bottom);
    QCOMPARE(rule->penWidth(), 1.5);
    // The colour name navy is #000080, the same value as Qt::darkBlue.
    QCOMPARE(rule->penColor(), QColor(Qt::darkBlue));

    const Group* group = report.groups().at(0);
    QVERIFY(group->isNewPage());
    QVERIFY(!group->header()->isVisible());
    // Header and group point at each other, so either can be reached from the other.
    QCOMPARE(group->header()->group(), group);
    // The group declares no footer, and the answer is a null pointer that callers have to expect.
    QCOMPARE(group->footer(), nullptr);

    const Component* price = report.component(QStringLiteral("txtPrice"));
    QCOMPARE(price->dataField(), QStringLiteral("PRECO_TABELA_01"));
    QCOMPARE(price->displayFormat(), QStringLiteral("#,0.0000;-#,0.0000"));
    QCOMPARE(price->font().name, QStringLiteral("Liberation Serif"));
    QCOMPARE(price->font().color, QColor(0x80, 0, 0));
    QVERIFY(price->font().underline && price->font().strikeOut && !price->font().bold);
    // Neither the text nor its band gives a size, so the report's 8 comes through; lblTitle above
    // replaced it with 16.
    QCOMPARE(price->font().size, 8.0);
    // The caption comes from the element's content with its line break kept. That is why "Segunda"
    // starts at the margin in the definition: indentation would be part of the text.
    QCOMPARE(report.component(QStringLiteral("memFixed"))->caption(), QStringLiteral("Primeira\nSegunda"));
    QVERIFY(!report.component(QStringLiteral("memFixed"))->isStretch());
    QCOMPARE(report.component(QStringLiteral("varDate"))->variable(), Component::Variable::PrintDateTime);
    QCOMPARE(report.band(QStringLiteral("bandFooter"))->height(), 4.233);
}

// Both kinds of path are tried, one in the file system and one in the Qt resources, and each must
// give the same type of error.
void TestReportDefinition::missingFileFails() {
    Report report;
    QVERIFY_THROWS_EXCEPTION(ReportError, report.load(QStringLiteral("/nonexistent/rpt.xml")));
    QVERIFY_THROWS_EXCEPTION(ReportError, report.load(QStringLiteral(":/report/none.xml")));
}

// Device names are accepted in any case and kept in their own spelling, so "pdffile" reads back as
// "PDFFile". An unknown name throws and leaves the earlier choice in place.
void TestReportDefinition::unknownDeviceFails() {
    Report report;
    QCOMPARE(report.deviceType(), QStringLiteral("Screen"));
    report.setDeviceType(QStringLiteral("pdffile"));
    QCOMPARE(report.deviceType(), QStringLiteral("PDFFile"));
    QVERIFY_THROWS_EXCEPTION(ReportError, report.setDeviceType(QStringLiteral("Archive")));
    QCOMPARE(report.deviceType(), QStringLiteral("PDFFile"));
}

QTEST_MAIN(TestReportDefinition)
#include "tst_report_definition.moc"
