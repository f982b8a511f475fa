/*
 * Runs the `check` command, which reads the installation's settings file, tries the connection and
 * the role it describes, and writes one report line per finding. The file is examined first, then
 * its values, then the database, and the role last, because each stage needs the one before it.
 * Findings go through one report object, whose flag decides the closing sentence and the exit
 * code. Missing settings do not stop the run, so one pass can show several problems; a file that
 * is missing or cannot be read does.
 */
#include "check_command.h"

#include "host_commands.h"
#include "host_options.h"

#include <corvanta/core/settingsfile.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/role.h>

#include <demo_database.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <pwd.h>

namespace corvanta::host {

const char* const kCheckUsage =
    "  corvanta-host check [--config ARQUIVO]\n"
    "      verifica as configurações da instalação: permissões do arquivo, chaves, fonte de dados\n"
    "      ODBC (ou arquivo SQLite) e papel; nunca mostra senhas\n";

namespace {

// Writes each finding at once and remembers whether one of them was a failure. The flag only goes
// from true to false, so a later success cannot hide an earlier failure, and a warning leaves it
// alone. The stream is held by reference and must outlive the report.
class Relatorio {
public:
    explicit Relatorio(QTextStream& out) : out_(out) {}
    void ok(const QString& text) { out_ << "  [OK] " << text << "\n"; }
    void falha(const QString& text) {
        out_ << "  [FALHA] " << text << "\n";
        ok_ = false;
    }
    void aviso(const QString& text) { out_ << "  [AVISO] " << text << "\n"; }
    bool tudoCerto() const { return ok_; }

private:
    QTextStream& out_;
    bool ok_ = true;
};

// Falls back to the number when the uid has no account entry, for example a file left by a deleted
// user. The name is copied at once because getpwuid returns storage that later calls may
// overwrite.
QString dono(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// A driver's message may quote what it was given; a password never reaches the report.
QString semSenhas(QString text, const QStringList& secrets) {
    // Line breaks become spaces so that a message of several lines still takes one line of the
    // report.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An empty secret must be skipped: QString::replace with an empty search string matches at
    // every position and would scatter asterisks through the message.
    for (const QString& s : secrets)
        if (!s.isEmpty())
            text.replace(s, QStringLiteral("***"));
    return text;
}

// The result tells the caller whether to go on, not whether the mode is good: a mode that is too
// open is recorded as a failure but still returns true, so the settings get checked as well.
bool permissoesSeguras(const QString& path, Relatorio& r) {
    // The keyword struct is needed because stat also names the function. That function follows
    // symbolic links, so the type, mode and owner are those of the target.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        r.falha(QStringLiteral("não foi possível ler as permissões do arquivo"));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        r.falha(QStringLiteral("não é um arquivo comum"));
        return false;
    }
    // Four octal digits padded with zeros, as chmod takes them: 0644 prints as "0644". Its group
    // and other bits, 044, are not zero, so it fails below, while 0600 passes.
    const QString modo = QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        r.falha(
            QStringLiteral("o arquivo pode ser lido por outros usuários além de %1 (modo %2): use chmod 600")
                .arg(dono(st.st_uid), modo));
        return true;
    }
    r.ok(QStringLiteral("permissões %1, legível só por %2").arg(modo, dono(st.st_uid)));
    return true;
}

struct InstallationSettings {
    bool hasDatabaseSection = false;
    QString serverName, userName, password, roleName, rolePassword;
};

InstallationSettings readInstallationSettings(const QString& path) {
    const core::SettingsFile ini = core::SettingsFile::read(path);
    const QString db = QStringLiteral("database");
    InstallationSettings s;
    // One known key is enough to count the section as present; a [database] header with none of
    // these five keys is reported as missing.
    for (const char* key : {"server_name", "user_name", "password", "role_name", "role_password"})
        s.hasDatabaseSection = s.hasDatabaseSection || ini.contains(db, QString::fromLatin1(key));
    s.serverName = ini.value(db, QStringLiteral("server_name"));
    s.userName = ini.value(db, QStringLiteral("user_name"));
    s.password = ini.value(db, QStringLiteral("password"));
    s.roleName = ini.value(db, QStringLiteral("role_name"));
    // The default is filled in here, so the report and the role statement both use it when the
    // file names no role.
    if (s.roleName.isEmpty())
        s.roleName = QStringLiteral("QUENO_USER");
    s.rolePassword = ini.value(db, QStringLiteral("role_password"));
    return s;
}

} // namespace

// Returns 0 when no failure was recorded, 1 when there was one, and 2 for wrong arguments, in
// which case nothing is checked and the usage goes to err.
int checkCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o = parse(args, {QStringLiteral("config")});
    if (!o.error.isEmpty() || !o.positional.isEmpty() ||
        (o.has(QStringLiteral("config")) && o.value(QStringLiteral("config")).isEmpty())) {
        err << (o.error.isEmpty() ? QStringLiteral("check aceita apenas --config ARQUIVO") : o.error) << "\n"
            << QString::fromUtf8(kCheckUsage);
        return 2;
    }
    const QString path =
        o.has(QStringLiteral("config")) ? o.value(QStringLiteral("config")) : hostSettingsFile();
    out << QStringLiteral("Configurações da instalação: %1\n").arg(path);
    Relatorio r(out);
    if (!QFileInfo::exists(path)) {
        r.falha(QStringLiteral("arquivo não encontrado"));
        out << "Configuração com problemas.\n";
        return 1;
    }
    // Either condition ends the run. The inner test adds the unreadable message only when it
    // applies, since the permission check has already reported its own reason for stopping.
    if (!permissoesSeguras(path, r) || !QFileInfo(path).isReadable()) {
        if (!QFileInfo(path).isReadable())
            r.falha(QStringLiteral("o arquivo não pode ser lido por este usuário"));
        out << "Configuração com problemas.\n";
        return 1;
    }

    const InstallationSettings s = readInstallationSettings(path);
    if (!s.hasDatabaseSection)
        r.falha(QStringLiteral("seção [database] ausente ou vazia"));
    if (s.serverName.isEmpty())
        r.falha(QStringLiteral("server_name ausente: informe a fonte de dados ODBC (ou sqlite:ARQUIVO)"));
    else
        r.ok(QStringLiteral("server_name = %1").arg(s.serverName));
    if (s.userName.isEmpty())
        r.aviso(QStringLiteral("user_name ausente: vale o usuário gravado na fonte de dados"));
    else
        r.ok(QStringLiteral("user_name = %1").arg(s.userName));
    if (s.password.isEmpty())
        r.aviso(QStringLiteral("password ausente: vale a senha gravada na fonte de dados"));
    else
        r.ok(QStringLiteral("password presente (não mostrada)"));
    r.ok(QStringLiteral("role_name = %1").arg(s.roleName));
    if (s.rolePassword.isEmpty())
        r.falha(QStringLiteral("role_password ausente"));
    else
        r.ok(QStringLiteral("role_password presente (não mostrada)"));

    const QStringList secrets{s.password, s.rolePassword};
    if (!s.serverName.isEmpty()) {
        // The session is declared before the database that points to it, so it is destroyed after
        // it.
        db::Session session(QStringLiteral("Verificacao"));
        db::Database d(QStringLiteral("Verificacao"), &session);
        d.setParams({QStringLiteral("SERVER NAME=") + s.serverName, QStringLiteral("USER NAME=") + s.userName,
                     QStringLiteral("PASSWORD=") + s.password});
        // Declared outside the try block because the handler also names the path in its message.
        QString sqlitePath;
        const bool sqlite = db::isSqliteSource(s.serverName, &sqlitePath);
        try {
            // A check never creates the database it was pointed at.
            if (sqlite && !QFileInfo::exists(sqlitePath))
                throw db::DatabaseError(QStringLiteral("arquivo não encontrado"));
            // An embedded database answers with the demo's server routines, as the host runs it.
            if (sqlite)
                demo::installServerRoutines();
            d.open();
            r.ok(sqlite ? QStringLiteral("banco SQLite \"%1\" aberto").arg(sqlitePath)
                        : QStringLiteral("fonte de dados ODBC \"%1\" conectada").arg(s.serverName));
        } catch (const std::exception& e) {
            // Both values go into a single arg call, so a "%1" inside the path or the driver's
            // message is not taken for a placeholder.
            r.falha((sqlite ? QStringLiteral("banco SQLite \"%1\" inacessível: %2")
                            : QStringLiteral("fonte de dados ODBC \"%1\" inacessível: %2"))
                        .arg(sqlite ? sqlitePath : s.serverName,
                             semSenhas(QString::fromUtf8(e.what()), secrets)));
        }
        // Without a role password the role is not tried; that absence was already recorded as a
        // failure above, so skipping it cannot turn the result into a success.
        if (d.isConnected() && !s.rolePassword.isEmpty()) {
            try {
                db::Query q(d.databaseName(), &session);
                q.setSql(db::roleStatement(s.roleName, s.rolePassword));
                q.execSql();
                r.ok(QStringLiteral("papel %1 ativado").arg(s.roleName));
            } catch (const std::exception& e) {
                r.falha(QStringLiteral("papel %1 não ativado: %2")
                            .arg(s.roleName, semSenhas(QString::fromUtf8(e.what()), secrets)));
            }
        }
    }
    out << (r.tudoCerto() ? "Configuração utilizável.\n" : "Configuração com problemas.\n");
    return r.tudoCerto() ? 0 : 1;
}

} // namespace corvanta::host
