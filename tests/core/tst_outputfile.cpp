// Files written for the user: replaced only once complete, devices and pipes written as streams and
// never replaced, every write checked (a full disk is an error with the system's reason, and no file
// is left behind).

#include <corvanta/core/outputfile.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using corvanta::core::FileError;
using corvanta::core::OutputFile;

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

bool isCharacterDevice(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// A file that cannot be opened gives a marker text, not an empty array, so a missing file is not
// taken for an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Files larger than limit bytes cannot be written while it lives (as on a disk that is full).
class FileSizeLimit {
public:
    // Lowers the soft limit alone; the hard limit stays as it was, so the destructor can raise the
    // soft one again without privileges.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write fails with EFBIG instead, the error the writer must report.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        l.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    // The limit goes back up before the old handler returns, so the low limit is not in force
    // while the signal could end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

// One temporary folder serves the whole object. Several tests compare the folder's complete
// listing, so a test removes the files it made, or the next would find names it does not expect.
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
    void chainOfLinksWritesTheFinalTarget();
    void readOnlyTargetIsRefused();
    void staleTemporariesOfAKilledWriterAreRemoved();
    void killedWriterLeavesTheOldFileOrTheNewOne();

private:
    // Temporary files start with a dot, hence Hidden; System adds pipes and links that lead
    // nowhere. Subfolders are not listed. QDir sorts by name, so the result can be compared with a
    // list written in order.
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
    // With a mask of 022 this expects 0666 & ~022 = 0644. A file put in place with the 0600 usual
    // for temporary files would fail here.
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    QCOMPARE(leftovers(), QStringList{QStringLiteral("novo.txt")});
    QFile::remove(path);
}

void TestOutputFile::replacesExistingFileKeepingItsMode() {
    const QString path = dir_.filePath(QStringLiteral("velho.txt"));
    OutputFile::write(path, "antigo");
    // 0640 is not what a new file gets under the common mask 022, so finding it afterwards shows
    // that it was carried over from the old file.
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
    // A rename over the link's own name would turn the link into a plain file and leave "antigo"
    // in the file it points to.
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
    // Opening a pipe for writing waits until someone opens it for reading, so the reader needs its
    // own thread. Its reading ends when the writer closes the pipe.
    std::thread reader([&] { received = readAll(fifo); });
    // More than the 65536 bytes a Linux pipe holds by default, so the data cannot go in at one
    // stroke: the writer has to continue as the reader drains it.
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
    // The empty name has no place marker, and arg() on such a string prints a warning.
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
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so a full disk is tried
    // without filling one.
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
    // All three sizes pass the limit of 4096. 6000 bytes could still fit in a writer's buffer and
    // fail at the last flush; 3000000 are more than a usual buffer takes, so the error comes while
    // writing.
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
        // The limit holds for the whole process, so this block ends before the checks, and the
        // previous content above is written before it starts.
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
        QFile f(out.temporaryPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dados");
        // Closed before commit(): until then the five bytes may still sit in QFile's buffer and
        // would be missing from the file put in place.
        f.close();
        // Until it is put in place the content has no name in the folder.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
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
    // The results of write and close are not looked at: the error has to come from commit(),
    // although the bytes went through another file object.
    f.write("dados");
    f.close();
    QVERIFY_THROWS_EXCEPTION(FileError, out.commit());
    QVERIFY(isCharacterDevice("/dev/full"));
}

void TestOutputFile::uncommittedLeavesNothing() {
    const QString path = dir_.filePath(QStringLiteral("abandonado.pdf"));
    {
        OutputFile out(path);
        // Declared after out, so it is destroyed first: "metade" is flushed and the file closed
        // before out goes away uncommitted.
        QFile f(out.temporaryPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("metade");
    }
    QVERIFY(leftovers().isEmpty());
}

void TestOutputFile::chainOfLinksWritesTheFinalTarget() {
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    const QString real = dir_.filePath(QStringLiteral("sub/real.txt"));
    const QString l2 = dir_.filePath(QStringLiteral("l2"));
    const QString l1 = dir_.filePath(QStringLiteral("l1"));
    OutputFile::write(real, "antigo");
    QVERIFY(QFile::link(QStringLiteral("sub/real.txt"), l2)); // relative, as ln -s makes it
    // l1 leads to l2 by an absolute path, and l2 to sub/real.txt by one relative to the folder of
    // the link, not to the working folder, so both kinds are followed in one write.
    QVERIFY(QFile::link(l2, l1));
    OutputFile::write(l1, "novo");
    QVERIFY(QFileInfo(l1).isSymLink());
    QVERIFY(QFileInfo(l2).isSymLink());
    QCOMPARE(readAll(real), QByteArray("novo"));
    // A link to a file not made yet makes it.
    QFile::remove(real);
    OutputFile::write(l1, "criado");
    QCOMPARE(readAll(real), QByteArray("criado"));
    QVERIFY(QFileInfo(l2).isSymLink());
    // A loop of links is refused.
    const QString a = dir_.filePath(QStringLiteral("a")), b = dir_.filePath(QStringLiteral("b"));
    QVERIFY(QFile::link(a, b) && QFile::link(b, a));
    QVERIFY_THROWS_EXCEPTION(FileError, OutputFile::write(a, "x"));
    for (const QString& f : {l1, l2, real, a, b})
        QFile::remove(f);
    QDir(dir_.path()).rmdir(QStringLiteral("sub"));
}

void TestOutputFile::readOnlyTargetIsRefused() {
    const QString path = dir_.filePath(QStringLiteral("somente-leitura.txt"));
    OutputFile::write(path, "guardado");
    // A rename needs write permission on the folder, not on the file it replaces, so mode 0444
    // alone would not stop the replacement: the writer has to look at it and refuse.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    try {
        OutputFile::write(path, "novo");
        QFAIL("gravou um arquivo somente leitura");
    } catch (const FileError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\": o arquivo é somente leitura")
                     .arg(path));
    }
    QCOMPARE(readAll(path), QByteArray("guardado"));
    ::chmod(QFile::encodeName(path).constData(), 0644);
    QFile::remove(path);
}

// Where a killed writer left a named temporary file (a file system without unnamed files), the next
// write into the folder removes it; one a live writer holds, and files of other names, stay.
void TestOutputFile::staleTemporariesOfAKilledWriterAreRemoved() {
    const QString velho = dir_.filePath(QStringLiteral(".relatorio.pdf.corvanta-tmp-Ab3xYz"));
    const QString vivo = dir_.filePath(QStringLiteral(".outro.pdf.corvanta-tmp-Qw9rTy"));
    const QString alheio = dir_.filePath(QStringLiteral(".relatorio.pdf.Ab3xYz"));
    for (const QString& f : {velho, vivo, alheio}) {
        QFile arquivo(f);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("pedaço");
    }
    // A flock belongs to the open file, not to the process, so another open of vivo meets this
    // lock even in the same process. The descriptor plays the live writer until it is closed.
    const int preso = ::open(QFile::encodeName(vivo).constData(), O_RDONLY);
    QVERIFY(preso >= 0);
    QCOMPARE(::flock(preso, LOCK_EX), 0);
    OutputFile::write(dir_.filePath(QStringLiteral("novo.txt")), "x");
    QVERIFY(!QFileInfo::exists(velho));
    QVERIFY(QFileInfo::exists(vivo));
    QVERIFY(QFileInfo::exists(alheio));
    ::close(preso);
    for (const QString& f : leftovers())
        QFile::remove(dir_.filePath(f));
}

// A writer killed at random moments: the path holds the old complete file or the new complete one,
// never a cut one. A temporary file has a name only for the instant between its link and its rename;
// one left from that instant is gone after the next write into the folder.
void TestOutputFile::killedWriterLeavesTheOldFileOrTheNewOne() {
    const QString path = dir_.filePath(QStringLiteral("relatorio.pdf"));
    // Both contents have the same length and one repeated letter each, so a cut or mixed file
    // equals neither.
    const QByteArray antigo(300000, 'a');
    const QByteArray novo(300000, 'n');
    OutputFile::write(path, antigo);
    // A fixed seed repeats the same delays on each run; where the kill falls in the child's work
    // still varies.
    QRandomGenerator aleatorio(20261215);
    int comNome = 0;
    for (int rodada = 0; rodada < 40; ++rodada) {
        const pid_t filho = ::fork();
        QVERIFY(filho >= 0);
        if (filho == 0) {
            // The child writes by name, as a library does, over and over until killed.
            for (;;) {
                // A failing child leaves through _exit, so it runs none of the parent's
                // destructors or exit handlers, which could remove the folder. It then ends with
                // status 3, not by a signal, and WIFSIGNALED below fails the test.
                try {
                    OutputFile out(path);
                    QFile f(out.temporaryPath());
                    if (f.open(QIODevice::WriteOnly)) {
                        for (int i = 0; i < 10; ++i)
                            f.write(novo.constData() + i * 30000, 30000);
                        f.close();
                    }
                    out.commit();
                    OutputFile::write(path, antigo);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        QThread::usleep(aleatorio.bounded(200, 20000));
        ::kill(filho, SIGKILL);
        // Waiting for the child's end before reading makes sure that no writer changes the folder
        // during the checks.
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        QVERIFY(WIFSIGNALED(estado));
        const QByteArray lido = readAll(path);
        QVERIFY2(lido == antigo || lido == novo, qPrintable(QString::number(lido.size())));
        QStringList sobras = leftovers();
        sobras.removeAll(QStringLiteral("outro.txt"));
        // relatorio.pdf is there in each round, so a second name is a temporary file; the
        // comparison adds 0 or 1.
        comNome += sobras.size() > 1;
        for (const QString& f : sobras)
            QVERIFY2(f == QLatin1String("relatorio.pdf") ||
                         f.startsWith(QLatin1String(".relatorio.pdf.corvanta-tmp-")),
                     qPrintable(f));
        OutputFile::write(dir_.filePath(QStringLiteral("outro.txt")), "x");
        QCOMPARE(leftovers(), (QStringList{QStringLiteral("outro.txt"), QStringLiteral("relatorio.pdf")}));
    }
    // The count is reported, not checked: it depends on the moments and on the file system.
    qInfo("40 mortes; %d deixaram um arquivo temporário com nome (removido na gravação seguinte)", comNome);
    QFile::remove(path);
    QFile::remove(dir_.filePath(QStringLiteral("outro.txt")));
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
