// The library loaded, bound, released and unloaded again and again in one process, as a host that
// opens and closes the feature many times does: what a load registers goes with LibExit, and the
// memory of the process stays flat.

#include "demo_fixture.h"

#include <library_loader.h>

#include <corvanta/db/database.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/soap/registry.h>

#include <QFile>
#include <QtTest>

#include <unistd.h>

using namespace corvanta;

namespace {

QString libraryFile() {
    return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so");
}

// Resident memory of this process, in KiB.
qint64 residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

struct Registros {
    size_t interfaces;
    size_t tipos;
    bool operator==(const Registros&) const = default;
};

Registros registros() {
    return {soap::invokableRegistry().interfaces().size(), soap::remotableTypeRegistry().entries().size()};
}

} // namespace

class TestLoadCycle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { demo_.make(); }
    void hundredCycles();

private:
    DemoFixture demo_;
};

void TestLoadCycle::hundredCycles() {
    const QString path = demo_.fresh();
    auto conn = db::openSqlite(&db::Session::defaultSession(), path);
    const Registros antes = registros();
    constexpr int kCiclos = 100;
    constexpr int kAquecimento = 10;
    qint64 memoriaAposAquecimento = 0;
    for (int ciclo = 1; ciclo <= kCiclos; ++ciclo) {
        host::PatchLibrary lib;
        lib.load(libraryFile());
        // Loaded: the four service bindings are registered once, whatever came before.
        QCOMPARE(registros().interfaces, antes.interfaces + 4);
        host::writeSessionParameters(conn.get(), {{QStringLiteral("LANGUAGE"), QStringLiteral("2")}});
        lib.dbSync(conn.get());
        lib.unload();
        QVERIFY2(registros() == antes, qPrintable(QStringLiteral("cycle %1: %2 interfaces, %3 types")
                                                      .arg(ciclo)
                                                      .arg(registros().interfaces)
                                                      .arg(registros().tipos)));
        if (ciclo == kAquecimento)
            memoriaAposAquecimento = residentKiB();
    }
    // The host's connection is still its own and usable.
    auto c = conn->execute(QStringLiteral("select count(*) from QUENO_FIS.EMPRESA"), {});
    QVector<core::Variant> row;
    QVERIFY(c->fetch(row));
    QVERIFY(row[0].toInt() > 0);

    const qint64 crescimento = residentKiB() - memoriaAposAquecimento;
    const double porCiclo = double(crescimento) / (kCiclos - kAquecimento);
    qInfo("resident memory: %lld KiB after %d cycles, %+lld KiB over the next %d (%.1f KiB per cycle)",
          memoriaAposAquecimento, kAquecimento, crescimento, kCiclos - kAquecimento, porCiclo);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine: resident memory is not measured");
#else
    // Unloading used to leave about 900 KiB per cycle behind; allocator noise stays far below 64 KiB.
    QVERIFY2(porCiclo < 64, qPrintable(QStringLiteral("%1 KiB per cycle").arg(porCiclo)));
#endif
}

QTEST_MAIN(TestLoadCycle)
#include "tst_load_cycle.moc"
