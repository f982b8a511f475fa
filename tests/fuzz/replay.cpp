// Replays one fuzz target's seed corpus and saved crashers with the normal compiler: every input is a
// row. Inputs under known/ are faults found and not fixed yet: they are listed and skipped.

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class TestFuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzReplay::replay_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("known");
    const QDir root(QStringLiteral(FUZZ_INPUTS_DIR));
    int rows = 0;
    for (const char* folder : {"corpus", "crashers", "known"}) {
        const QDir dir(root.filePath(QLatin1String(folder) + QLatin1Char('/') + QLatin1String(FUZZ_TARGET)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name == QLatin1String("README.md"))
                continue;
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + name))
                << dir.filePath(name) << (qstrcmp(folder, "known") == 0);
            ++rows;
        }
    }
    // A target without seeds would pass without replaying anything.
    QVERIFY2(rows > 0, "no corpus for " FUZZ_TARGET);
}

void TestFuzzReplay::replay() {
    QFETCH(QString, file);
    QFETCH(bool, known);
    if (known)
        QSKIP("a known fault that is not fixed yet (see tests/fuzz/README.md)");
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray data = f.readAll();
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                    std::size_t(data.size())),
             0);
}

QTEST_MAIN(TestFuzzReplay)
#include "replay.moc"
