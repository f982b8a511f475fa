// The reference host under bad input and a failing machine: bad option values, a library that cannot
// be loaded, a full disk, a standard output that cannot be written, a database that cannot be cleaned
// up, runs without a display.

#include "../library/demo_fixture.h"
#include "host_run.h"

#include <espelho_command.h>
#include <host_commands.h>

#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/device.h>
#include <corvanta/textprint/escp.h>
#include <corvanta/ui/printdialog.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace corvanta;

namespace {

// The system's reasons as the user reads them, in Portuguese whatever the locale.
QString reason(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Não há espaço livre no dispositivo");
    case EFBIG:
        return QStringLiteral("O arquivo é grande demais");
    case ENOENT:
        return QStringLiteral("Arquivo ou pasta não encontrado");
    }
    return QStringLiteral("?");
}

int linhas(const QString& db, const QString& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &h);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

void executa(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &h);
    QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

const QString kSessao = QStringLiteral("select count(*) from QUENO__QUENO_SESSION where NAME like '*BDE*%'");
const QString kSelecao = QStringLiteral("select count(*) from QUENO__CLAUSULA_IN where CHAVE = 1");

} // namespace

class TestHostRobustez : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void sessionRowsLeftByAFailedLoad();
    void libraryWithoutLibExitReportedOnce();
    void badCompany_data();
    void badCompany();
    void paramWithoutName_data();
    void paramWithoutName();
    void offscreenRunsDoNotWaitForAPerson_data();
    void offscreenRunsDoNotWaitForAPerson();
    void outToADevice();
    void fullDisk_data();
    void fullDisk();
    void fileOnAFullDisk_data();
    void fileOnAFullDisk();
    void selectionIsTheRunsOwn();
    void standardOutputThatCannotBeWritten();

private:
    QStringList espelho(const QString& db, const QStringList& extra) const {
        return QStringList{QStringLiteral("espelho"),  QStringLiteral("--db"),    db,
                           QStringLiteral("--layout"), QStringLiteral("morvine"), QStringLiteral("--notas"),
                           QStringLiteral("1001")} +
               extra;
    }
    DemoFixture demo_;
};

void TestHostRobustez::initTestCase() {
    demo_.make();
    // Runs that print through the library's own call, as the command does: nobody answers a dialog.
    ui::setPrintDialogResponder([](const ui::PrintDialogRequest&) { return true; });
    qputenv("CORVANTA_PATCH_LIBRARY",
            (qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so"))
                .toLocal8Bit());
}

void TestHostRobustez::sessionRowsLeftByAFailedLoad() {
    const QString db = demo_.fresh();
    const Resultado falha =
        roda({QStringLiteral("--db"), db, QStringLiteral("--language"), QStringLiteral("3"),
              QStringLiteral("--library"), QStringLiteral("/nao/existe.so")});
    QCOMPARE(falha.rc, 1);
    QVERIFY2(falha.err.contains(QStringLiteral("Não foi possível carregar a biblioteca")),
             qPrintable(falha.err));
    QCOMPARE(linhas(db, kSessao), 0);

    const Resultado certo =
        roda({QStringLiteral("--db"), db, QStringLiteral("--language"), QStringLiteral("2")});
    QCOMPARE(certo.rc, 0);
    QVERIFY2(certo.out.contains(QStringLiteral("Idioma ativo: 2 ")), qPrintable(certo.out));
    QVERIFY2(certo.out.contains(QStringLiteral("Parâmetros recebidos pela biblioteca: 4\n")),
             qPrintable(certo.out));
    QCOMPARE(linhas(db, kSessao), 0);
}

void TestHostRobustez::libraryWithoutLibExitReportedOnce() {
    const QString db = demo_.fresh();
    const Resultado r = roda(
        {QStringLiteral("--db"), db, QStringLiteral("--library"), QStringLiteral(LIBRARY_WITHOUT_LIBEXIT)});
    QCOMPARE(r.rc, 1);
    QCOMPARE(r.err.count(QStringLiteral("não exporta LibExit")), 1);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(!r.out.contains(QStringLiteral("vinculada")), qPrintable(r.out));
    QCOMPARE(linhas(db, kSessao), 0);
}

void TestHostRobustez::badCompany_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("message");
    for (const char* command : {"bind", "espelho"}) {
        QTest::addRow("%s, letters", command) << command << "abc"
                                              << "Código de empresa inválido: abc";
        QTest::addRow("%s, too large", command) << command << "99999999999999999999999"
                                                << "Código de empresa inválido: 99999999999999999999999";
        QTest::addRow("%s, fraction", command) << command << "1,5"
                                               << "Código de empresa inválido: 1,5";
        QTest::addRow("%s, unknown", command) << command << "77"
                                              << "Empresa não cadastrada: 77";
    }
}

void TestHostRobustez::badCompany() {
    QFETCH(QString, command);
    QFETCH(QString, company);
    QFETCH(QString, message);
    const QString db = demo_.fresh();
    const QStringList extra{QStringLiteral("--company"), company};
    const Resultado r = command == QStringLiteral("bind")
                            ? roda(QStringList{QStringLiteral("--db"), db} + extra)
                            : roda(espelho(db, QStringList{QStringLiteral("--device"), QStringLiteral("text"),
                                                           QStringLiteral("--out"),
                                                           QDir::temp().filePath(QStringLiteral("x.txt"))} +
                                                   extra));
    QCOMPARE(r.rc, 2);
    QCOMPARE(r.err, message + QLatin1Char('\n'));
    QCOMPARE(linhas(db, kSessao), 0);
}

void TestHostRobustez::paramWithoutName_data() {
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "=5"
                             << "Parâmetro sem nome antes do '=': =5";
    QTest::newRow("type but no name") << ":integer=5"
                                      << "Parâmetro sem nome antes do '=': :integer=5";
    QTest::newRow("no '='") << "x5"
                            << "Parâmetro sem '=': x5";
}

void TestHostRobustez::paramWithoutName() {
    QFETCH(QString, param);
    QFETCH(QString, message);
    const Resultado r = roda({QStringLiteral("sql"), QStringLiteral("--db"), demo_.fresh(),
                              QStringLiteral("select :x from dual"), QStringLiteral("--param"), param});
    QCOMPARE(r.rc, 2);
    QCOMPARE(r.err, message + QLatin1Char('\n'));
}

void TestHostRobustez::offscreenRunsDoNotWaitForAPerson_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("contabilizar --janela")
        << QStringList{QStringLiteral("contabilizar"), QStringLiteral("--db"), QStringLiteral("%1"),
                       QStringLiteral("--nota"),       QStringLiteral("13"),   QStringLiteral("--janela")}
        << "contabilizar --janela precisa de uma tela";
    QTest::newRow("espelho preview") << QStringList{QStringLiteral("--device"), QStringLiteral("preview")}
                                     << "--device preview precisa de uma tela";
}

void TestHostRobustez::offscreenRunsDoNotWaitForAPerson() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const QString db = demo_.fresh();
    const Resultado r = args.first() == QStringLiteral("contabilizar")
                            ? roda(args.replaceInStrings(QStringLiteral("%1"), db))
                            : roda(espelho(db, args));
    QCOMPARE(r.rc, 2);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
}

void TestHostRobustez::outToADevice() {
    // As root a file renamed over /dev/null would replace the device.
    for (const char* device : {"text", "escp", "pdf"}) {
        const Resultado r =
            roda(espelho(demo_.fresh(), {QStringLiteral("--device"), QLatin1String(device),
                                         QStringLiteral("--out"), QStringLiteral("/dev/null")}));
        QVERIFY2(r.rc == 0, qPrintable(r.err));
        struct stat st {};
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }
}

void TestHostRobustez::fullDisk_data() {
    QTest::addColumn<QString>("device");
    for (const char* device : {"text", "escp", "pdf"})
        QTest::addRow("%s", device) << device;
}

void TestHostRobustez::fullDisk() {
    QFETCH(QString, device);
    const Resultado r = roda(espelho(demo_.fresh(), {QStringLiteral("--device"), device,
                                                     QStringLiteral("--out"), QStringLiteral("/dev/full")}));
    QCOMPARE(r.rc, 1);
    QCOMPARE(r.err, QStringLiteral("A impressão do espelho falhou: Não foi possível gravar o arquivo "
                                   "\"/dev/full\": %1\n")
                        .arg(reason(ENOSPC)));
    QVERIFY(r.out.isEmpty());
}

namespace {
// A device whose file may not grow past a few hundred bytes while it writes, as on a disk that fills.
class DiscoQuaseCheio : public textprint::Device {
public:
    explicit DiscoQuaseCheio(std::shared_ptr<textprint::Device> device) : device_(std::move(device)) {}
    void output(const textprint::Document& doc) override {
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            device_->output(doc);
        } catch (...) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            throw;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    std::shared_ptr<textprint::Device> device_;
};
} // namespace

void TestHostRobustez::fileOnAFullDisk_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("existing");
    for (const char* device : {"text", "escp", "pdf"}) {
        QTest::addRow("%s, new file", device) << device << false;
        QTest::addRow("%s, earlier file", device) << device << true;
    }
}

void TestHostRobustez::fileOnAFullDisk() {
    QFETCH(QString, device);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("espelho.out"));
    if (existing) {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a impressão anterior");
    }
    host::EspelhoPedido pedido;
    pedido.dbPath = demo_.fresh();
    pedido.layout = QStringLiteral("morvine");
    pedido.notas = {QStringLiteral("1001"), QStringLiteral("1002")};
    std::shared_ptr<textprint::Device> destino;
    if (device == QStringLiteral("text"))
        destino = std::make_shared<textprint::TextDevice>(out);
    else if (device == QStringLiteral("pdf"))
        destino = std::make_shared<textprint::PdfDevice>(out);
    else
        destino = std::make_shared<textprint::EscpDevice>(textprint::EscpDevice::toFile(out));
    try {
        host::imprimeEspelho(pedido, [&](host::FormaEspelhoNotaSaida& forma) {
            forma.RDprint.setPrintDevice(std::make_shared<DiscoQuaseCheio>(destino));
        });
        QFAIL("a print that did not fit on the disk was reported done");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(out, reason(EFBIG)));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{QStringLiteral("espelho.out")} : QStringList());
    if (existing) {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a impressão anterior"));
    }
}

// The invoice selection is the run's own: rows another program wrote are never printed nor removed, and
// another program holding the database's write lock does not stop the run from clearing its own.
void TestHostRobustez::selectionIsTheRunsOwn() {
    const QString db = demo_.fresh();
    executa(db, "insert into QUENO__CLAUSULA_IN (NUMERO, CHAVE) values (999991, 1), (999992, 1)");
    host::EspelhoPedido pedido;
    pedido.dbPath = db;
    pedido.layout = QStringLiteral("morvine");
    pedido.notas = {QStringLiteral("1001")};
    sqlite3* trava = nullptr;
    int travou = -1;
    QStringList avisos;
    const int notas = host::imprimeEspelho(
        pedido,
        [](host::FormaEspelhoNotaSaida& forma) {
            forma.RDprint.setPrintDevice(
                std::make_shared<textprint::TextDevice>(QStringLiteral("/dev/null")));
        },
        [&](host::FormaEspelhoNotaSaida&) {
            // Another program holds the database when the host clears the selection.
            sqlite3_open(QFile::encodeName(db).constData(), &trava);
            travou = sqlite3_exec(trava, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        },
        &avisos);
    sqlite3_exec(trava, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(trava);
    QCOMPARE(travou, SQLITE_OK);
    QCOMPARE(notas, 1);
    QVERIFY2(avisos.isEmpty(), qPrintable(avisos.join(QLatin1Char('\n'))));
    QCOMPARE(linhas(db, kSelecao), 2);
}

void TestHostRobustez::standardOutputThatCannotBeWritten() {
    QProcess host;
    host.setStandardOutputFile(QStringLiteral("/dev/full"));
    host.start(qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/bin/corvanta-host"),
               {QStringLiteral("sql"), QStringLiteral("--db"), demo_.fresh(),
                QStringLiteral("select CODIGO_EMPRESA from QUENO_FIS.EMPRESA")});
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Não foi possível escrever na saída padrão: ") + reason(ENOSPC)),
             qPrintable(err));
}

QTEST_MAIN(TestHostRobustez)
#include "tst_host_robustez.moc"
