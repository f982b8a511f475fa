// corvanta-host check: the installation settings as a plant's administrator checks them.
#include "check_command.h"

#include <demo_database.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvanta::host;

namespace {
// Written into the test's odbc.ini as the driver, and looked up by the ODBC rows to decide whether
// they can run.
const char* const kOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// Holds ';' and '#', which often start a comment in ini files: a reader that cut the value there
// would send the wrong password, and the role would not be activated.
const QString kRolePassword = QStringLiteral("Papel;Secreto#1");
const QString kUserPassword = QStringLiteral("SenhaDoUsuario9");
} // namespace

// initTestCase runs once and prepares the demo database and the ODBC source; check then runs once
// per row of check_data, and each row rewrites the settings file in the shared temporary
// directory.
class TestCheckCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();
    void badArguments();

private:
    QString write(const QString& name, const QString& text, QFile::Permissions perms);
    QTemporaryDir dir_;
    QString demo_;
};

// Returns a path, so it cannot use QVERIFY, which leaves a function with a plain return; a file
// that cannot be opened aborts the whole test program instead.
QString TestCheckCommand::write(const QString& name, const QString& text, QFile::Permissions perms) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
    f.close();
    // Set explicitly after writing, so the mode the check sees does not depend on the umask or on
    // the file left by the previous row.
    f.setPermissions(perms);
    return path;
}

void TestCheckCommand::initTestCase() {
    QVERIFY(dir_.isValid());
    demo_ = dir_.filePath(QStringLiteral("demo.db"));
    // The database is created with the same role password that the rows put in place of %2, so
    // "Errada" is refused and %2 is accepted.
    demo::createDemoDatabase(demo_, {demo::Size::Small, kRolePassword});
    demo::installServerRoutines();
    // A user data source of the test's own, on SQLite's ODBC driver.
    const QString odbcIni =
        write(QStringLiteral("odbc.ini"),
              QStringLiteral("[CORVANTA_TESTE]\nDriver=%1\nDatabase=%2\n")
                  .arg(QString::fromLatin1(kOdbcDriver), dir_.filePath(QStringLiteral("o.db"))),
              QFile::ReadOwner | QFile::WriteOwner);
    // unixODBC reads the user's data sources from the file named here, so the machine's own
    // odbc.ini has no part in the result.
    qputenv("ODBCINI", QFile::encodeName(odbcIni));
}

// In the settings, %1 stands for the demo database's path, %2 for the role password and %3 for the
// user password. The expected texts are fragments that must all appear in the report, in any
// order.
void TestCheckCommand::check_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("private_");
    QTest::addColumn<bool>("needsOdbc");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("embedded database, everything usable")
        << QStringLiteral("[database]\nserver_name=sqlite:%1\nrole_name=QUENO_USER\nrole_password=%2\n")
        << true << false << 0
        << QStringList{QStringLiteral("[OK] permissões 0600"), QStringLiteral("[OK] banco SQLite"),
                       QStringLiteral("[OK] papel QUENO_USER ativado"),
                       QStringLiteral("Configuração utilizável.")};
    // No role_name is given, yet the report must speak of QUENO_USER, so this row also fixes the
    // default role. ORA-01979 is Oracle's error for a missing or invalid role password.
    QTest::newRow("wrong role password")
        << QStringLiteral("[database]\nserver_name=sqlite:%1\nrole_password=Errada\n") << true << false << 1
        << QStringList{QStringLiteral("[FALHA] papel QUENO_USER não ativado: "), QStringLiteral("ORA-01979")};
    // The connection itself succeeds; the exit code is 1 because the role cannot be activated.
    QTest::newRow("good ODBC data source")
        << QStringLiteral("[database]\nserver_name=CORVANTA_TESTE\nuser_name=queno\npassword=%3\n"
                          "role_password=%2\n")
        << true << true << 1
        << QStringList{QStringLiteral("[OK] fonte de dados ODBC \"CORVANTA_TESTE\" conectada"),
                       QStringLiteral("[OK] password presente (não mostrada)"),
                       // SQLite's driver does not know Oracle's roles: the database's own answer is shown.
                       QStringLiteral("[FALHA] papel QUENO_USER não ativado")};
    // This name is not in the test's odbc.ini, but the row still needs the driver manager, so it
    // is marked as an ODBC row.
    QTest::newRow("missing ODBC data source")
        << QStringLiteral(
               "[database]\nserver_name=NAO_EXISTE\nuser_name=queno\npassword=%3\nrole_password=%2\n")
        << true << true << 1
        << QStringList{QStringLiteral("[FALHA] fonte de dados ODBC \"NAO_EXISTE\" inacessível")};
    // The database and the password are good here, so the exit code of 1 comes from the file's
    // mode alone.
    QTest::newRow("readable by others")
        << QStringLiteral("[database]\nserver_name=sqlite:%1\nrole_password=%2\n") << false << false << 1
        << QStringList{QStringLiteral("[FALHA] o arquivo pode ser lido por outros usuários"),
                       QStringLiteral("(modo 0644): use chmod 600")};
    // All three failures are expected in one report: the check goes on after the first missing
    // piece.
    QTest::newRow("keys missing") << QStringLiteral("[outra]\nx=1\n") << true << false << 1
                                  << QStringList{QStringLiteral("[FALHA] seção [database] ausente ou vazia"),
                                                 QStringLiteral("[FALHA] server_name ausente"),
                                                 QStringLiteral("[FALHA] role_password ausente")};
    QTest::newRow("database file missing")
        << QStringLiteral("[database]\nserver_name=sqlite:/nao/existe.db\nrole_password=%2\n") << true
        << false << 1
        << QStringList{
               QStringLiteral("[FALHA] banco SQLite \"/nao/existe.db\" inacessível: arquivo não encontrado")};
}

void TestCheckCommand::check() {
    QFETCH(QString, settings);
    QFETCH(bool, private_);
    QFETCH(bool, needsOdbc);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    // A machine without the driver skips these rows instead of failing them.
    if (needsOdbc && !QFileInfo::exists(QString::fromLatin1(kOdbcDriver)))
        QSKIP("SQLite ODBC driver not installed");
#if defined(__SANITIZE_ADDRESS__)
    // SQLite's ODBC driver keeps a data source's settings after it is unloaded, which the leak
    // checker would blame on this test; the normal build runs these rows.
    if (needsOdbc)
        QSKIP("SQLite's ODBC driver leaks a data source's settings under the leak checker");
#endif
    // Mode 0600 for a private row and 0644 otherwise, the two modes named in the expected texts.
    const QFile::Permissions perms =
        private_ ? (QFile::ReadOwner | QFile::WriteOwner)
                 : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The markers are replaced by name because few rows hold all three. QString::arg fills the
    // lowest marker present, so in the NAO_EXISTE row, which has just %2 and %3, the database path
    // would land in role_password.
    const QString ini = write(QStringLiteral("corvanta.ini"),
                              QString(settings)
                                  .replace(QStringLiteral("%1"), demo_)
                                  .replace(QStringLiteral("%2"), kRolePassword)
                                  .replace(QStringLiteral("%3"), kUserPassword),
                              perms);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = checkCommand({QStringLiteral("--config"), ini}, out, err);
    out.flush();
    QCOMPARE(rc, exitCode);
    // Failures found by the check belong to the report on out; the error stream stays empty even
    // when the exit code is 1.
    QVERIFY2(errText.isEmpty(), qPrintable(errText));
    for (const QString& e : expected)
        QVERIFY2(outText.contains(e), qPrintable(QStringLiteral("'%1' not in:\n%2").arg(e, outText)));
    // Whatever goes wrong, a password never reaches the report.
    QVERIFY(!outText.contains(kRolePassword));
    QVERIFY(!outText.contains(kUserPassword));
    // Catches a partial leak as well: "Secreto#1", left after a split at the semicolon, would pass
    // the comparison with the whole password.
    QVERIFY(!outText.contains(QStringLiteral("Secreto")));
    // A check never creates the database it was pointed at.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nao/existe.db")));
}

// Exit code 2 means the command line was wrong, while 1 means the check ran and found a failure.
void TestCheckCommand::badArguments() {
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The option is known but its value is missing.
    QCOMPARE(checkCommand({QStringLiteral("--config")}, out, err), 2);
    QCOMPARE(checkCommand({QStringLiteral("--senha"), QStringLiteral("x")}, out, err), 2);
    err.flush();
    QVERIFY(errText.contains(QStringLiteral("Opção desconhecida: --senha")));
    const QString missing = dir_.filePath(QStringLiteral("nenhum.ini"));
    // A path that does not exist is a finding, so it appears in the report and gives 1; the check
    // must not create the file either.
    QCOMPARE(checkCommand({QStringLiteral("--config"), missing}, out, err), 1);
    out.flush();
    QVERIFY(outText.contains(QStringLiteral("[FALHA] arquivo não encontrado")));
    QVERIFY(!QFileInfo::exists(missing));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
