// What the host's commands refuse, with their exit codes and messages: an option given twice, a user
// that may not work on the company, a database file that is no database (left as it was), a time limit
// that is no number, a table number no table can have. Nothing is printed before a refusal.

#include "../library/demo_fixture.h"
#include "host_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

class TestHostRecusas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void databaseFilesThatAreNoDatabase_data();
    void databaseFilesThatAreNoDatabase();
    void statementTimeLimit();

private:
    DemoFixture demo_;
    QTemporaryDir dir_;
    QString db_;
};

void TestHostRecusas::initTestCase() {
    demo_.make();
    db_ = demo_.fresh();
    qputenv("CORVANTA_PATCH_LIBRARY",
            (qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so"))
                .toLocal8Bit());
}

void TestHostRecusas::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("mensagem");
    const QString db = QStringLiteral("@DB@");
    const QStringList espelho{
        QStringLiteral("espelho"),  QStringLiteral("--db"),     db,
        QStringLiteral("--layout"), QStringLiteral("morvine"),  QStringLiteral("--notas"),
        QStringLiteral("1001"),     QStringLiteral("--device"), QStringLiteral("text"),
        QStringLiteral("--out"),    QStringLiteral("/dev/null")};
    const QStringList precos{
        QStringLiteral("relatorio-precos"), QStringLiteral("--db"), db,
        QStringLiteral("--device"),         QStringLiteral("pdf"),  QStringLiteral("--out"),
        QStringLiteral("/dev/null")};
    QTest::newRow("bind, --db twice") << QStringList{QStringLiteral("--db"), db, QStringLiteral("--db"), db}
                                      << 2 << "A opção --db foi informada mais de uma vez";
    QTest::newRow("init-demo, --size twice")
        << QStringList{QStringLiteral("init-demo"), QStringLiteral("--db"),  QStringLiteral("/tmp/x.db"),
                       QStringLiteral("--size"),    QStringLiteral("small"), QStringLiteral("--size"),
                       QStringLiteral("large")}
        << 2 << "A opção --size foi informada mais de uma vez";
    QTest::newRow("espelho, --device twice")
        << espelho + QStringList{QStringLiteral("--device"), QStringLiteral("pdf")} << 2
        << "A opção --device foi informada mais de uma vez";
    QTest::newRow("relatorio-precos, --com-estoque twice")
        << precos + QStringList{QStringLiteral("--tabelas"), QStringLiteral("1"),
                                QStringLiteral("--com-estoque"), QStringLiteral("--com-estoque")}
        << 2 << "A opção --com-estoque foi informada mais de uma vez";
    QTest::newRow("contabilizar, --nota twice")
        << QStringList{QStringLiteral("contabilizar"), QStringLiteral("--db"), db,
                       QStringLiteral("--nota"),       QStringLiteral("1013"), QStringLiteral("--nota"),
                       QStringLiteral("1001")}
        << 2 << "A opção --nota foi informada mais de uma vez";
    QTest::newRow("sql, --timeout twice") << QStringList{QStringLiteral("sql"),
                                                         QStringLiteral("--db"),
                                                         db,
                                                         QStringLiteral("select 1 from dual"),
                                                         QStringLiteral("--timeout"),
                                                         QStringLiteral("1"),
                                                         QStringLiteral("--timeout"),
                                                         QStringLiteral("2")}
                                          << 2 << "A opção --timeout foi informada mais de uma vez";
    QTest::newRow("sql, --timeout 0") << QStringList{QStringLiteral("sql"),
                                                     QStringLiteral("--db"),
                                                     db,
                                                     QStringLiteral("select 1 from dual"),
                                                     QStringLiteral("--timeout"),
                                                     QStringLiteral("0")}
                                      << 2 << "Tempo limite inválido: 0";
    QTest::newRow("sql, --timeout abc") << QStringList{QStringLiteral("sql"),
                                                       QStringLiteral("--db"),
                                                       db,
                                                       QStringLiteral("select 1 from dual"),
                                                       QStringLiteral("--timeout"),
                                                       QStringLiteral("abc")}
                                        << 2 << "Tempo limite inválido: abc";
    for (const char* comando : {"bind", "espelho"}) {
        const QStringList base =
            qstrcmp(comando, "bind") == 0 ? QStringList{QStringLiteral("--db"), db} : espelho;
        QTest::addRow("%s, user unknown", comando)
            << base + QStringList{QStringLiteral("--user"), QStringLiteral("NOBODY")} << 2
            << "Usuário não cadastrado: NOBODY";
        QTest::addRow("%s, user inactive", comando)
            << base + QStringList{QStringLiteral("--user"), QStringLiteral("INATIVO")} << 2
            << "Usuário inativo: INATIVO";
    }
    // EXPEDICAO may see company 3 only; invoice 1001 and the binding's default are company 1's.
    QTest::newRow("bind, user without the company")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("EXPEDICAO")} << 2
        << "O usuário EXPEDICAO não tem acesso à empresa 1";
    QTest::newRow("espelho, user without the company")
        << espelho + QStringList{QStringLiteral("--user"), QStringLiteral("EXPEDICAO")} << 2
        << "O usuário EXPEDICAO não tem acesso à empresa 1";
    QTest::newRow("relatorio-precos, a 60-digit table")
        << precos + QStringList{QStringLiteral("--tabelas"), QString(60, QLatin1Char('9'))} << 1
        << QStringLiteral("Tabela %1 não localizada").arg(QString(60, QLatin1Char('9')));
}

void TestHostRecusas::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, rc);
    QFETCH(QString, mensagem);
    args.replaceInStrings(QStringLiteral("@DB@"), db_);
    const Resultado r = roda(args);
    QCOMPARE(r.rc, rc);
    QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
}

// A 0-byte file and a SQLite file without tables, as each command's database: refused, never made into a
// database, and left byte for byte as it was.
void TestHostRecusas::databaseFilesThatAreNoDatabase_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("motivo");
    const QStringList comandos[] = {
        {QStringLiteral("sql"), QStringLiteral("--db"), QStringLiteral("@DB@"),
         QStringLiteral("select 1 from dual")},
        {QStringLiteral("--db"), QStringLiteral("@DB@")},
        {QStringLiteral("espelho"), QStringLiteral("--db"), QStringLiteral("@DB@"),
         QStringLiteral("--layout"), QStringLiteral("morvine"), QStringLiteral("--notas"),
         QStringLiteral("1001"), QStringLiteral("--device"), QStringLiteral("text")},
        {QStringLiteral("relatorio-precos"), QStringLiteral("--db"), QStringLiteral("@DB@"),
         QStringLiteral("--tabelas"), QStringLiteral("1"), QStringLiteral("--device"), QStringLiteral("pdf"),
         QStringLiteral("--out"), QStringLiteral("/dev/null")},
        {QStringLiteral("contabilizar"), QStringLiteral("--db"), QStringLiteral("@DB@"),
         QStringLiteral("--nota"), QStringLiteral("13")},
    };
    for (const QStringList& c : comandos) {
        // The window's start (and the binding) checks the file first, in words of its own.
        const bool janela = c.first() == QLatin1String("--db");
        QTest::addRow("%s, 0 bytes", qPrintable(c.first()))
            << "vazio" << c << (janela ? "não é um banco de dados SQLite" : "o arquivo está vazio (0 bytes)");
        QTest::addRow("%s, no tables", qPrintable(c.first()))
            << "sem-tabelas" << c << (janela ? "não é do Corvanta" : "o banco de dados está vazio");
    }
}

void TestHostRecusas::databaseFilesThatAreNoDatabase() {
    QFETCH(QString, arquivo);
    QFETCH(QStringList, args);
    QFETCH(QString, motivo);
    const QString path = dir_.filePath(arquivo + QStringLiteral(".db"));
    QFile::remove(path);
    if (arquivo == QLatin1String("vazio")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        QCOMPARE(sqlite3_exec(h, "PRAGMA user_version = 3", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    QFile antes(path);
    QVERIFY(antes.open(QIODevice::ReadOnly));
    const QByteArray bytes = antes.readAll();
    antes.close();
    args.replaceInStrings(QStringLiteral("@DB@"), path);
    const Resultado r = roda(args);
    QCOMPARE(r.rc, 1);
    QVERIFY2(r.err.contains(path) && r.err.contains(motivo), qPrintable(r.err));
    QFile depois(path);
    QVERIFY(depois.open(QIODevice::ReadOnly));
    QCOMPARE(depois.readAll(), bytes);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestHostRecusas::statementTimeLimit() {
    QElapsedTimer relogio;
    relogio.start();
    const Resultado r =
        roda({QStringLiteral("sql"), QStringLiteral("--db"), db_,
              QStringLiteral("select count(*) from queno_ven.item_saida_produto a, "
                             "queno_ven.item_saida_produto b, queno_ven.item_saida_produto c"),
              QStringLiteral("--timeout"), QStringLiteral("1")});
    QCOMPARE(r.rc, 1);
    QVERIFY2(r.err.contains(QStringLiteral("ORA-01013: a instrução passou do tempo limite de 1 s")),
             qPrintable(r.err));
    QVERIFY(relogio.elapsed() < 10000);
}

QTEST_GUILESS_MAIN(TestHostRecusas)
#include "tst_host_recusas.moc"
