// Files written for the user: replaced only once complete, devices and pipes written as streams and
// never replaced, every write checked (a full disk is an error with the system's reason, and no file
// is left behind).

#include <corvanta/core/outputfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using corvanta::core::FileError;
using corvanta::core::OutputFile;

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isCharacterDevice(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Files larger than limit bytes cannot be written while it lives (as on a disk that is full).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void newFile();
    void replacesExistingFileKeepingItsMode();
    void linkReplacesTheFileItPointsTo();
    void deviceIsWrittenAsAStream();
    void pipeIsWrittenAsAStream();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void fullDevice();
    void fileTooLargeLeavesNothingBehind_data();
    void fileTooLargeLeavesNothingBehind();
    void writtenByNameThenCommitted();
    void writtenByNameToADevice();
    void uncommittedLeavesNothing();

private:
    QStringList leftovers() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir_;
};

void TestOutputFile::newFile() {
    const QString path = dir_.filePath(QStringLiteral("novo.txt"));
    OutputFile::write(path, "conteúdo\n");
    QCOMPARE(readAll(path), QByteArray("conteúdo\n"));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    QCOMPARE(leftovers(), QStringList{QStringLiteral("novo.txt")});
    QFile::remove(path);
}

void TestOutputFile::replacesExistingFileKeepingItsMode() {
    const QString path = dir_.filePath(QStringLiteral("velho.txt"));
    OutputFile::write(path, "antigo");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    OutputFile::write(path, "novo");
    QCOMPARE(readAll(path), QByteArray("novo"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0640));
    QFile::remove(path);
}

void TestOutputFile::linkReplacesTheFileItPointsTo() {
    const QString file = dir_.filePath(QStringLiteral("alvo.txt"));
    const QString link = dir_.filePath(QStringLiteral("atalho.txt"));
    OutputFile::write(file, "antigo");
    QVERIFY(QFile::link(file, link));
    OutputFile::write(link, "novo");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(file), QByteArray("novo"));
    QFile::remove(link);
    QFile::remove(file);
}

void TestOutputFile::deviceIsWrittenAsAStream() {
    // As root a rename over /dev/null would replace the device itself.
    OutputFile::write(QStringLiteral("/dev/null"), QByteArray(100000, 'x'));
    QVERIFY(isCharacterDevice("/dev/null"));
    QVERIFY(OutputFile(QStringLiteral("/dev/null")).isStream());
}

void TestOutputFile::pipeIsWrittenAsAStream() {
    const QString fifo = dir_.filePath(QStringLiteral("fila"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = readAll(fifo); });
    const QByteArray data(200000, 'p');
    OutputFile::write(fifo, data);
    reader.join();
    QCOMPARE(received, data);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QFile::remove(fifo);
}

void TestOutputFile::refusesWhatIsNotAFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << QStringLiteral("%1") << QStringLiteral("é uma pasta");
    QTest::newRow("missing folder") << QStringLiteral("%1/nao/existe.txt") << reason(ENOENT);
    QTest::newRow("empty name") << QString() << QStringLiteral("Não foi informado o arquivo a gravar");
}

void TestOutputFile::refusesWhatIsNotAFile() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    if (path.contains(QLatin1String("%1")))
        path = path.arg(dir_.path());
    try {
        OutputFile::write(path, "x");
        QFAIL("written");
    } catch (const FileError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    QVERIFY(leftovers().isEmpty());
}

void TestOutputFile::fullDevice() {
    try {
        OutputFile::write(QStringLiteral("/dev/full"), "uma página");
        QFAIL("a full device took the data");
    } catch (const FileError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Não foi possível gravar o arquivo \"/dev/full\": %1").arg(reason(ENOSPC)));
    }
    QVERIFY(isCharacterDevice("/dev/full"));
}

void TestOutputFile::fileTooLargeLeavesNothingBehind_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("existing");
    QTest::newRow("small, new file") << 6000 << false;
    QTest::newRow("large, new file") << 3000000 << false;
    QTest::newRow("existing file stays as it was") << 100000 << true;
}

void TestOutputFile::fileTooLargeLeavesNothingBehind() {
    QFETCH(int, size);
    QFETCH(bool, existing);
    const QString path = dir_.filePath(QStringLiteral("cheio.txt"));
    if (existing)
        OutputFile::write(path, "o arquivo anterior");
    {
        FileSizeLimit limit(4096);
        try {
            OutputFile::write(path, QByteArray(size, 'z'));
            QFAIL("a file over the limit was reported written");
        } catch (const FileError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).endsWith(reason(EFBIG)), e.what());
        }
    }
    if (existing) {
        QCOMPARE(readAll(path), QByteArray("o arquivo anterior"));
        QFile::remove(path);
    }
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
}

void TestOutputFile::writtenByNameThenCommitted() {
    const QString path = dir_.filePath(QStringLiteral("planilha.xlsx"));
    {
        OutputFile out(path);
        QVERIFY(!out.isStream());
        QCOMPARE(QFileInfo(out.temporaryPath()).absolutePath(), QFileInfo(path).absolutePath());
        QFile f(out.temporaryPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dados");
        f.close();
        QVERIFY(!QFile::exists(path));
        out.commit();
    }
    QCOMPARE(readAll(path), QByteArray("dados"));
    QCOMPARE(leftovers(), QStringList{QStringLiteral("planilha.xlsx")});
    QFile::remove(path);
}

void TestOutputFile::writtenByNameToADevice() {
    OutputFile out(QStringLiteral("/dev/full"));
    QVERIFY(out.isStream());
    QFile f(out.temporaryPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("dados");
    f.close();
    QVERIFY_THROWS_EXCEPTION(FileError, out.commit());
    QVERIFY(isCharacterDevice("/dev/full"));
}

void TestOutputFile::uncommittedLeavesNothing() {
    const QString path = dir_.filePath(QStringLiteral("abandonado.pdf"));
    {
        OutputFile out(path);
        QFile f(out.temporaryPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("metade");
    }
    QVERIFY(leftovers().isEmpty());
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
