// Several hosts at once on one demo database, as several users of a plant work: each run's invoice
// selection, session parameters and accounting inconsistencies are its own, so every output is exactly
// what the same run gives alone.

#include "../library/demo_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

struct Execucao {
    QStringList args;
    QString saida; // --out file, empty when the output is the standard output
};

QByteArray resultado(QProcess& p, const Execucao& e) {
    QByteArray r = "rc=" + QByteArray::number(p.exitCode()) + "\n" + p.readAllStandardOutput() + "\n--\n" +
                   p.readAllStandardError();
    if (!e.saida.isEmpty()) {
        QFile f(e.saida);
        r += "\n--\n" + (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>"));
        f.close();
        QFile::remove(e.saida);
    }
    // The server's clock and the time some layouts print are the moment's, not the run's content.
    static const QRegularExpression hora(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    return QString::fromUtf8(r).replace(hora, QStringLiteral("hh:mm:ss")).toUtf8();
}

} // namespace

class TestHostConcorrencia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void runsAtOnceGiveWhatEachGivesAlone();

private:
    QString host() const {
        return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/bin/corvanta-host");
    }
    // Process k's run: its own invoices and layout, its own language, or an accounting that fails.
    Execucao execucao(int processo, int vez) const;
    DemoFixture demo_;
    QTemporaryDir saidas_;
    QString db_;
};

void TestHostConcorrencia::initTestCase() {
    demo_.make();
    db_ = demo_.fresh();
    qputenv("CORVANTA_PATCH_LIBRARY",
            (qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so"))
                .toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

Execucao TestHostConcorrencia::execucao(int processo, int vez) const {
    static const char* const notas[] = {"1001,1002", "1003", "1004,1005,1006", "1007"};
    static const char* const layouts[] = {"morvine", "perusa", "calvendo", "selbrano"};
    Execucao e;
    switch ((processo + vez) % 3) {
    case 0:
        e.saida = saidas_.filePath(QStringLiteral("p%1.txt").arg(processo));
        e.args = QStringList{QStringLiteral("espelho"),
                             QStringLiteral("--db"),
                             db_,
                             QStringLiteral("--layout"),
                             QString::fromLatin1(layouts[processo]),
                             QStringLiteral("--notas"),
                             QString::fromLatin1(notas[processo]),
                             QStringLiteral("--device"),
                             QStringLiteral("text"),
                             QStringLiteral("--out"),
                             e.saida};
        break;
    case 1:
        e.args = QStringList{QStringLiteral("--db"), db_, QStringLiteral("--language"),
                             QString::number(processo % 3 + 1)};
        break;
    default:
        e.args = QStringList{QStringLiteral("contabilizar"), QStringLiteral("--db"), db_,
                             QStringLiteral("--nota"), QStringLiteral("13")};
        break;
    }
    return e;
}

void TestHostConcorrencia::runsAtOnceGiveWhatEachGivesAlone() {
    constexpr int kProcessos = 4;
    constexpr int kComandos = 3;
    constexpr int kVezes = 50 * kComandos; // each process runs each of the three commands 50 times
    // Each process's run of each command alone first: the reference (a run's output depends only on them).
    std::vector<std::vector<QByteArray>> sozinho(kProcessos, std::vector<QByteArray>(kComandos));
    for (int p = 0; p < kProcessos; ++p)
        for (int v = 0; v < kComandos; ++v) {
            const Execucao e = execucao(p, v);
            QProcess proc;
            proc.start(host(), e.args);
            QVERIFY(proc.waitForFinished(60000));
            QByteArray& r = sozinho[size_t(p)][size_t((p + v) % kComandos)];
            r = resultado(proc, e);
            // Every command really ran: the espelho printed, the binding read its 4 parameters, the
            // accounting listed its inconsistency.
            QVERIFY2(r.contains("Parâmetros recebidos pela biblioteca: 4") ||
                         (r.startsWith("rc=0") && !e.saida.isEmpty() && r.size() > 2000) ||
                         r.contains("CTB_ONLINE"),
                     r.constData());
        }
    // Then the four processes at once, each running its sequence.
    std::vector<std::unique_ptr<QProcess>> procs(kProcessos);
    std::vector<int> vez(kProcessos, 0);
    std::vector<Execucao> atual(kProcessos);
    int diferentes = 0;
    QStringList relato;
    auto inicia = [&](int p) {
        atual[size_t(p)] = execucao(p, vez[size_t(p)]);
        procs[size_t(p)] = std::make_unique<QProcess>();
        procs[size_t(p)]->start(host(), atual[size_t(p)].args);
    };
    for (int p = 0; p < kProcessos; ++p)
        inicia(p);
    for (int ativos = kProcessos; ativos > 0;) {
        for (int p = 0; p < kProcessos; ++p) {
            QProcess* proc = procs[size_t(p)].get();
            if (!proc || !proc->waitForFinished(20))
                continue;
            const QByteArray r = resultado(*proc, atual[size_t(p)]);
            if (r != sozinho[size_t(p)][size_t((p + vez[size_t(p)]) % kComandos)]) {
                ++diferentes;
                relato << QStringLiteral("processo %1, vez %2:\n%3")
                              .arg(p)
                              .arg(vez[size_t(p)])
                              .arg(QString::fromUtf8(r));
            }
            if (++vez[size_t(p)] < kVezes) {
                inicia(p);
            } else {
                procs[size_t(p)].reset();
                --ativos;
            }
        }
    }
    QVERIFY2(diferentes == 0,
             qPrintable(
                 QStringLiteral("%1 de %2 execuções diferentes:\n").arg(diferentes).arg(kProcessos * kVezes) +
                 relato.mid(0, 5).join(QStringLiteral("\n====\n"))));
}

QTEST_GUILESS_MAIN(TestHostConcorrencia)
#include "tst_host_concorrencia.moc"
