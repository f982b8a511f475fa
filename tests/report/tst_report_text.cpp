// The layout's text widths against Qt's own measure of the same font at the same resolution: equal to
// the last bit, whether a text is measured from the tables of advances and kerning pairs or by Qt.

#include <text_p.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

using namespace corvanta::report;

namespace {

// The layout measures at 1200 dots per inch and gives millimetres.
constexpr double kMmPerDot = 25.4 / 1200;

// Texts of every Latin-1 printing character, the same ones on every run.
QStringList randomLatin1(quint32 seed, int count) {
    QRandomGenerator random(seed);
    QString chars;
    for (char16_t c = 0x20; c < 0x100; ++c)
        if ((c < 0x7f || c >= 0xa0) && c != 0xad)
            chars += QChar(c);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString s;
        for (int n = 1 + random.bounded(24); n > 0; --n)
            s += chars.at(random.bounded(int(chars.size())));
        texts << s;
    }
    return texts;
}

const QStringList kReportTexts{"Relatório Múltiplas Tabelas Preço",
                               "Produto cárneo resfriado número 12",
                               "1.234,5000",
                               "-2,0000",
                               "AVATAR Tw To Ty LT P. Y. \"V\" 'W'",
                               "Família: 1 - Família 1",
                               "CÂMARA FRIA 01 - RESFRIADOS",
                               "KG",
                               "",
                               " leading and trailing ",
                               "Ação, coração, pão; ÀÉÎÕÜ ç ñ ß ÿ",
                               "Emissão 15/12/2026 22:38"};

} // namespace

class TestReportText : public QObject {
    Q_OBJECT

private slots:
    void widthsAreQtsOwn_data();
    void widthsAreQtsOwn();
    void latin1ShapedInPairs_data();
    void latin1ShapedInPairs();
};

void TestReportText::widthsAreQtsOwn_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QStringList>("texts");
    const QStringList mixed = kReportTexts + randomLatin1(26, 400);
    QTest::newRow("Arial 8") << "Arial" << 8.0 << false << false << mixed;
    QTest::newRow("Arial 16 bold") << "Arial" << 16.0 << true << false << mixed;
    QTest::newRow("Arial 7.3137 italic (a shrunk number's size)")
        << "Arial" << 7.3137 << false << true << mixed;
    QTest::newRow("Times New Roman 10") << "Times New Roman" << 10.0 << false << false << mixed;
    QTest::newRow("Courier New 9 bold") << "Courier New" << 9.0 << true << false << mixed;
    // Ligatures: "ffw" is one glyph and its neighbours in DejaVu Sans, which pairs alone cannot give.
    QTest::newRow("DejaVu Sans, ligatures")
        << "DejaVu Sans" << 8.0 << false << false
        << (QStringList{"Óèffwýí[Ôªÿhõ_é", "staffwork office affluent", "ffi ffl fi fl"} + mixed);
    // Outside Latin-1, tabs and soft hyphens: Qt measures them.
    QTest::newRow("Arial, other characters") << "Arial" << 8.0 << false << false
                                             << (QStringList{"Preço € 10", "Ωμέγα", "tab\tinside",
                                                             "soft\u00adhyphen", "emoji \U0001F600", "a\nb"} +
                                                 mixed);
}

void TestReportText::widthsAreQtsOwn() {
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QStringList, texts);
    if (!QFontDatabase::families().contains(family) && family == QLatin1String("DejaVu Sans"))
        QSKIP("DejaVu Sans is not installed");
    Font font;
    font.name = family;
    font.size = size;
    font.bold = bold;
    font.italic = italic;
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const QFontMetricsF reference(toQFont(font), &device);
    TextMeasurer measure;
    // Twice over: the first texts are measured by Qt, the rest from the tables they filled.
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            const double expected = reference.horizontalAdvance(text) * kMmPerDot;
            const double got = measure.width(font, text);
            QVERIFY2(got == expected, qPrintable(QLatin1Char('\'') + text + QLatin1String("': ") +
                                                 QString::number(got, 'g', 17) + QLatin1String(" mm, Qt ") +
                                                 QString::number(expected, 'g', 17)));
        }
        // A memo's lines break where Qt's widths break them.
        const QString memo = texts.mid(0, 40).join(QLatin1Char(' '));
        for (const QString& line : measure.wrap(font, memo, 40))
            QVERIFY2(line.size() <= 1 || reference.horizontalAdvance(line) * kMmPerDot <= 40,
                     qPrintable(line));
    }
}

void TestReportText::latin1ShapedInPairs_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("inPairs");
    QTest::addColumn<QString>("notInPairs");
    QTest::newRow("Arial: kerning pairs only") << "Arial"
                                               << "AVTo1,çÇ ÿ~"
                                               << "";
    QTest::newRow("Courier New: no kerning") << "Courier New"
                                             << "AVTo1,çÇ ÿ~"
                                             << "";
    QTest::newRow("DejaVu Sans: f joins the letters after it") << "DejaVu Sans"
                                                               << ""
                                                               << "f";
}

void TestReportText::latin1ShapedInPairs() {
    QFETCH(QString, family);
    QFETCH(QString, inPairs);
    QFETCH(QString, notInPairs);
    if (!QFontDatabase::families().contains(family) && family == QLatin1String("DejaVu Sans"))
        QSKIP("DejaVu Sans is not installed");
    Font font;
    font.name = family;
    const std::bitset<256> local = pairLocalLatin1(toQFont(font));
    for (QChar c : inPairs)
        QVERIFY2(local.test(c.unicode()), qPrintable(QString(c)));
    for (QChar c : notInPairs)
        QVERIFY2(!local.test(c.unicode()), qPrintable(QString(c)));
    // Control characters and the soft hyphen are always Qt's to measure.
    QVERIFY(!local.test('\t') && !local.test(0xad) && !local.test(0x85));
}

QTEST_MAIN(TestReportText)
#include "tst_report_text.moc"
