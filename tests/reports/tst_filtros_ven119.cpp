// The saved filters of the price tables report: how a value is found in the file, how the section is
// written back among other settings, and that a failed write leaves the old file as it was.

#include <reports/FiltrosVEN119.h>

#include <corvanta/core/outputfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace corvanta;

namespace {

// An absent or unopenable file gives a marker text instead of empty bytes, so a comparison can
// tell a lost file from an empty one.
QByteArray ler(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so a second call on the same path replaces the content, and without the
// Text flag CR LF bytes reach the disk as given. The data is flushed when f goes out of scope. A
// failing QVERIFY leaves just this helper; the calling test runs on.
void gravarArquivo(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The tests that need files make their own
// temporary folder, so they don't depend on one another's files.
class TestFiltrosVen119 : public QObject {
    Q_OBJECT
private slots:
    void valueLookup_data();
    void valueLookup();
    void writeSection_data();
    void writeSection();
    void failedWriteKeepsTheOldFile();
    void userFolderIsPrivate();
    void unreadableFileReadsAsNothing();
    void otherSectionsKeepEveryByte();
    void hostileFiles_data();
    void hostileFiles();
};

void TestFiltrosVen119::valueLookup_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::newRow("in its section") << QByteArray("[FILTROS_VEN119]\nTABELA1=12\n") << "TABELA1"
                                    << "12";
    QTest::newRow("in another section") << QByteArray("[OUTRA]\nQUEBRA=1\n") << "QUEBRA"
                                        << "1";
    QTest::newRow("key in other case") << QByteArray("[X]\ntabela2=7\n") << "TABELA2"
                                       << "7";
    // Lookup goes by line order and not by section: ORDEM=1 stands before the header and wins over
    // the ORDEM=0 inside the section.
    QTest::newRow("first line wins") << QByteArray("ORDEM=1\n[FILTROS_VEN119]\nORDEM=0\n") << "ORDEM"
                                     << "1";
    // The longer key comes first on purpose: a match by prefix would return 9 here instead of 3.
    QTest::newRow("prefix of a longer key") << QByteArray("TABELA10=9\nTABELA1=3\n") << "TABELA1"
                                            << "3";
    // The key is all the text before the sign, so "TABELA1 " with its blank is another key. The
    // result is empty, just as for a missing key.
    QTest::newRow("blank before the sign") << QByteArray("TABELA1 =3\n") << "TABELA1"
                                           << "";
    // Only the line end goes, CR included; the blanks around the 4 belong to the value.
    QTest::newRow("value kept as written") << QByteArray("TABELA1= 4 \r\n") << "TABELA1"
                                           << " 4 ";
    QTest::newRow("missing key") << QByteArray("[FILTROS_VEN119]\nTABELA1=1\n") << "ORDEM"
                                 << "";
    QTest::newRow("accents in UTF-8") << QByteArray("TABELA1=Pre\xc3\xa7o\n") << "TABELA1"
                                      << "Preço";
}

void TestFiltrosVen119::valueLookup() {
    QFETCH(QByteArray, texto);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QCOMPARE(reports::FiltrosSalvos::deTexto(texto).valor(chave), valor);
}

void TestFiltrosVen119::writeSection_data() {
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QByteArray>("depois");
    QTest::newRow("new file") << QByteArray() << QByteArray("[FILTROS_VEN119]\nTABELA1=5\nQUEBRA=1\n");
    // Existing keys are replaced where they stand, so QUEBRA stays ahead of TABELA1 although the
    // caller passes them the other way round. EXTRA, which the caller does not pass, is kept.
    QTest::newRow("other sections and keys stay")
        << QByteArray("[GERAL]\nA=1\n\n[FILTROS_VEN119]\nEXTRA=x\nQUEBRA=0\nTABELA1=2\n\n[FIM]\nB=2\n")
        << QByteArray("[GERAL]\nA=1\n\n[FILTROS_VEN119]\nEXTRA=x\nQUEBRA=1\nTABELA1=5\n\n[FIM]\nB=2\n");
    QTest::newRow("section added at the end")
        << QByteArray("[GERAL]\nA=1\n")
        << QByteArray("[GERAL]\nA=1\n\n[FILTROS_VEN119]\nTABELA1=5\nQUEBRA=1\n");
    // The header is matched without regard to case and keeps its spelling, while the key line is
    // rewritten with the caller's spelling. QUEBRA is not there yet and is added after it.
    QTest::newRow("section and key in other case") << QByteArray("[filtros_ven119]\ntabela1=9\n")
                                                   << QByteArray("[filtros_ven119]\nTABELA1=5\nQUEBRA=1\n");
    // Saving is stricter than lookup: valor would find TABELA1=8 in the other section, but a save
    // must not change it there.
    QTest::newRow("same key in another section untouched")
        << QByteArray("[OUTRA]\nTABELA1=8\n")
        << QByteArray("[OUTRA]\nTABELA1=8\n\n[FILTROS_VEN119]\nTABELA1=5\nQUEBRA=1\n");
}

void TestFiltrosVen119::writeSection() {
    QFETCH(QByteArray, antes);
    QFETCH(QByteArray, depois);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("FILTROS_VEN119.ini"));
    // An empty "antes" means that no file exists before the save, not that an empty one does.
    if (!antes.isEmpty())
        gravarArquivo(arquivo, antes);
    reports::gravarSecaoIni(
        arquivo, QStringLiteral("FILTROS_VEN119"),
        {{QStringLiteral("TABELA1"), QStringLiteral("5")}, {QStringLiteral("QUEBRA"), QStringLiteral("1")}});
    QCOMPARE(ler(arquivo), depois);
    // A value never spans lines: a line break in it cannot plant a key of its own.
    reports::gravarSecaoIni(arquivo, QStringLiteral("FILTROS_VEN119"),
                            {{QStringLiteral("TABELA1"), QStringLiteral("1\nQUEBRA=9")}});
    // The second save passes only TABELA1, so QUEBRA must still be 1 from the first. Written raw,
    // the break would put a QUEBRA=9 line right after TABELA1, and where that comes before
    // QUEBRA=1 the first-line rule would return 9.
    QCOMPARE(reports::FiltrosSalvos::ler(arquivo)->valor(QStringLiteral("QUEBRA")), QStringLiteral("1"));
}

// A disk that fills up while the file is written: the error reaches the caller, the old file stays.
void TestFiltrosVen119::failedWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("FILTROS_VEN119.ini"));
    const QByteArray antigo("[FILTROS_VEN119]\nTABELA1=1\n");
    gravarArquivo(arquivo, antigo);
    // The size limit and the signal handler below belong to the whole process, so both are saved
    // here and put back before any check can leave the function.
    rlimit salvo{};
    ::getrlimit(RLIMIT_FSIZE, &salvo);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with an error that the code under test can report.
    auto anterior = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = salvo;
    // The old file has 27 bytes and fits; the new text needs 17 for the header and 209 for the key
    // line, 226 in all, and does not. Only the soft limit is lowered, so it can be raised again
    // without privileges.
    limite.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limite);
    bool falhou = false;
    try {
        reports::gravarSecaoIni(arquivo, QStringLiteral("FILTROS_VEN119"),
                                {{QStringLiteral("TABELA1"), QString(200, QLatin1Char('9'))}});
    } catch (const core::FileError&) {
        falhou = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &salvo);
    std::signal(SIGXFSZ, anterior);
    QVERIFY(falhou);
    QCOMPARE(ler(arquivo), antigo);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("FILTROS_VEN119.ini")});
}

// The folder is the user's own; what someone else left in its place is not used.
void TestFiltrosVen119::userFolderIsPrivate() {
    QTemporaryDir tmp;
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString pasta = reports::pastaTemporariaUsuario();
    QVERIFY(pasta.startsWith(tmp.path()));
    QVERIFY(pasta.endsWith(QLatin1Char('/')));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pasta).constData(), &st), 0);
    // The mask drops the file type bits, leaving read, write and search for the owner alone.
    QCOMPARE(st.st_mode & 0777, 0700u);
    // A link in its place, or a folder open to others, is refused.
    QDir(pasta).removeRecursively();
    // The link leads to an existing folder of the same user, so following it would find nothing
    // wrong; the link itself has to be noticed. The final slash is cut because the link's name
    // must not end in one.
    QVERIFY(QFile::link(tmp.path(), pasta.chopped(1)));
    QCOMPARE(reports::pastaTemporariaUsuario(), QString());
    QFile::remove(pasta.chopped(1));
    // The mode given by mkdir depends on the umask, so chmod sets 0777 explicitly.
    QVERIFY(QDir().mkdir(pasta));
    ::chmod(QFile::encodeName(pasta).constData(), 0777);
    QCOMPARE(reports::pastaTemporariaUsuario(), QString());
    qputenv("TMPDIR", antes);
}

void TestFiltrosVen119::unreadableFileReadsAsNothing() {
    QTemporaryDir dir;
    QVERIFY(!reports::FiltrosSalvos::ler(dir.filePath(QStringLiteral("nada.ini"))));
    QVERIFY(!reports::FiltrosSalvos::ler(dir.path()));
    QVERIFY(!reports::FiltrosSalvos::ler(QString()));
}

// Bytes that are no UTF-8 and CR LF line ends, in sections the save does not touch, stay as they were.
void TestFiltrosVen119::otherSectionsKeepEveryByte() {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("FILTROS_VEN119.ini"));
    // The lone \xe3, the \xff\xfe and the broken pair \xc3\x28 would turn into replacement
    // characters if the whole file were decoded to QString and encoded again.
    const QByteArray antes(
        "[GERAL]\r\nNOME=Jo\xe3o \xff\xfe\r\n\r\n[FILTROS_VEN119]\nTABELA1=2\n\n[FIM]\nB=\xc3\x28\n");
    gravarArquivo(arquivo, antes);
    reports::gravarSecaoIni(
        arquivo, QStringLiteral("FILTROS_VEN119"),
        {{QStringLiteral("TABELA1"), QStringLiteral("5")}, {QStringLiteral("ORDEM"), QStringLiteral("1")}});
    QCOMPARE(ler(arquivo),
             QByteArray("[GERAL]\r\nNOME=Jo\xe3o "
                        "\xff\xfe\r\n\r\n[FILTROS_VEN119]\nTABELA1=5\nORDEM=1\n\n[FIM]\nB=\xc3\x28\n"));
    // A new section after CR LF lines ends its lines the same way.
    const QByteArray crlf("[GERAL]\r\nNOME=Jo\xe3o\r\n");
    gravarArquivo(arquivo, crlf);
    reports::gravarSecaoIni(arquivo, QStringLiteral("FILTROS_VEN119"),
                            {{QStringLiteral("TABELA1"), QStringLiteral("5")}});
    QCOMPARE(ler(arquivo), crlf + QByteArray("\r\n[FILTROS_VEN119]\nTABELA1=5\n"));
}

// What may stand at the file's path instead of a file: nothing waits on it, nothing reads it without end,
// and each refusal names the file. Reading and saving are both tried.
void TestFiltrosVen119::hostileFiles_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("gravando");
    QTest::addColumn<QString>("motivo");
    for (bool gravando : {false, true}) {
        const char* acao = gravando ? "save" : "read";
        // Opening a FIFO for reading normally blocks until a writer appears, so a missing check
        // would show as a hanging test rather than a failed comparison.
        QTest::addRow("%s, FIFO without a writer", acao) << "fifo" << gravando << "não é um arquivo comum";
        QTest::addRow("%s, link to a FIFO", acao) << "link-fifo" << gravando << "não é um arquivo comum";
        QTest::addRow("%s, /dev/zero", acao) << "zero" << gravando << "não é um arquivo comum";
        QTest::addRow("%s, folder", acao) << "pasta" << gravando << "é uma pasta";
        QTest::addRow("%s, 5 MiB", acao) << "grande" << gravando << "é grande demais";
    }
}

void TestFiltrosVen119::hostileFiles() {
    QFETCH(QString, tipo);
    QFETCH(bool, gravando);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    QString arquivo = dir.filePath(QStringLiteral("FILTROS_VEN119.ini"));
    const QByteArray nativo = QFile::encodeName(arquivo);
    if (tipo == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(nativo.constData(), 0600), 0);
    } else if (tipo == QLatin1String("link-fifo")) {
        const QString fifo = dir.filePath(QStringLiteral("canal"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, arquivo));
    } else if (tipo == QLatin1String("zero")) {
        arquivo = QStringLiteral("/dev/zero");
    } else if (tipo == QLatin1String("pasta")) {
        QVERIFY(QDir().mkdir(arquivo));
    } else {
        // The file starts with a proper section header, so its size, 5242880 bytes plus the
        // header, is what gets it refused.
        gravarArquivo(arquivo, QByteArray("[FILTROS_VEN119]\n") + QByteArray(5 * 1024 * 1024, 'x'));
    }
    if (!gravando) {
        QString erro;
        QVERIFY(!reports::FiltrosSalvos::ler(arquivo, &erro));
        QVERIFY2(erro.contains(arquivo) && erro.contains(motivo), qPrintable(erro));
        return;
    }
    // Reading reports through the out parameter, saving through FileError. If nothing is thrown,
    // erro stays empty and the check below fails.
    QString erro;
    try {
        reports::gravarSecaoIni(arquivo, QStringLiteral("FILTROS_VEN119"),
                                {{QStringLiteral("TABELA1"), QStringLiteral("5")}});
    } catch (const core::FileError& e) {
        erro = QString::fromUtf8(e.what());
    }
    // The entry count after this is 2 for the link and its FIFO, 0 for /dev/zero, which lies
    // outside the folder, and otherwise 1. QDir::System is needed for FIFOs to be listed.
    QVERIFY2(erro.contains(arquivo) && erro.contains(motivo), qPrintable(erro));
    // Nothing was made beside it.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .size(),
             tipo == QLatin1String("link-fifo") ? 2 : (tipo == QLatin1String("zero") ? 0 : 1));
}

QTEST_GUILESS_MAIN(TestFiltrosVen119)
#include "tst_filtros_ven119.moc"
