/*
 * Takes one command line, hands it to the matching command and turns what goes wrong into an exit
 * code. run first lets useDemoSettings point CORVANTA_CONFIG at the demo database's own settings,
 * then calls init-demo, sql or a command from another header; a line that begins with an option
 * goes to the desktop, with bind passed as a callback. Both sides of the role password meet in
 * demoSettingsFile: init-demo writes to the path it gives, and later commands look there. An
 * unusable value travels as BadOption and ends as exit code 2, other exceptions as 1.
 */
#include "host_commands.h"

#include "check_command.h"
#include "contabil_command.h"
#include "desktop.h"
#include "espelho_command.h"
#include "host_options.h"
#include "library_loader.h"
#include "relatorio_precos_command.h"
#include "soap_command.h"
#include "sql_console.h"

#include <corvanta/core/format.h>
#include <corvanta/core/settingsfile.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/i18n/language.h>

#include <demo_database.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::host {

namespace {

// The text is UTF-8, so it must pass through fromUtf8, as usoCompleto does. Nothing ties it to the
// lists given to parse below: an option added to a command needs its line here as well.
const char* const kUsage =
    "Uso:\n"
    "  corvanta-host init-demo --db ARQUIVO [--size small|medium|large]\n"
    "      cria e preenche um banco de demonstração\n"
    "  corvanta-host --db ARQUIVO [--language N] [--company N] [--user NOME (padrão QUENO)] [--library "
    "ARQUIVO]\n"
    "      carrega a biblioteca, vincula-a à conexão (DBSync), mostra o vínculo e a libera (LibExit)\n"
    "  corvanta-host sql --db ARQUIVO \"INSTRUÇÃO\" [--param nome=valor ...] [--timeout SEGUNDOS]\n"
    "      executa uma instrução SQL (dialeto Oracle) e lista as linhas separadas por tabulação;\n"
    "      com --timeout, a instrução que passar desse tempo é cancelada (sem limite por padrão);\n"
    "      o tipo do valor é deduzido (inteiro, número com vírgula, data dd/mm/aaaa, texto) ou\n"
    "      dado em nome:tipo=valor com tipo integer, float, text, date ou null\n"
    "  corvanta-host soap [--interface NOME | --type NAMESPACE NOME_XML]\n"
    "      mostra as interfaces e os tipos de serviço registrados pela biblioteca\n"
    "  corvanta-host soap wsdl --interface NOME --url URL\n"
    "      escreve o WSDL da interface, com o serviço no endereço URL\n"
    "  corvanta-host soap call --interface NOME --operation OPERACAO --url URL [--param nome=valor ...]\n"
    "                          [--param-xml nome=@arquivo.xml ...] [--timeout S] [--dry-run]\n"
    "      chama a operação e mostra o resultado decodificado (com --dry-run, só a requisição);\n"
    "      sai com 1 numa falha SOAP ou de transporte\n";

// Joins the general text with the usage constants that the other commands keep beside their own
// code. The result goes to out when run shows the help and to err after bad arguments.
QString usoCompleto() {
    return QString::fromUtf8(kUsage) + QString::fromUtf8(kEspelhoUsage) +
           QString::fromUtf8(kRelatorioPrecosUsage) + QString::fromUtf8(kContabilUsage) +
           QString::fromUtf8(kCheckUsage);
}

// A demo database's role password, made by init-demo when the installation's settings give none.
QString novaSenhaDoPapel() {
    QByteArray bytes(18, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), int(bytes.size() / 4));
    // The URL-safe alphabet holds letters, digits, '-' and '_', and the '=' padding is left out,
    // so the password can stand after role_password= in the settings file without quoting.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Keeps the demo database's own settings (its role password) where demoSettingsFile() finds them:
// a folder and a file only this user can read.
void guardaConfiguracaoDemo(const QString& banco, const QString& senha) {
    // The path must come from demoSettingsFile, because useDemoSettings computes it again from
    // --db to find this file.
    const QString arquivo = demoSettingsFile(banco);
    const QString pasta = QFileInfo(arquivo).absolutePath();
    // mkpath also succeeds when the folder is already there, and chmod then brings it to 0700 in
    // either case. The parent folders keep the mode they have.
    if (!QDir().mkpath(pasta) || ::chmod(QFile::encodeName(pasta).constData(), 0700) != 0)
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta %1 para a senha do banco de demonstração")
                .arg(pasta)
                .toStdString());
    // The two-argument form of arg fills both places in one pass. With chained calls, a database
    // path that itself contains "%2" would have the password put into it.
    QString texto = QStringLiteral("; Configurações do banco de demonstração %1, feitas pelo init-demo.\n"
                                   "[database]\nserver_name=sqlite:%1\nrole_name=QUENO_USER\n"
                                   "role_password=%2\n")
                        .arg(banco, senha);
    // O_TRUNC lets a second init-demo on the same path replace the earlier settings. O_NOFOLLOW
    // makes open fail when the name is a symbolic link, so the password is not written to the
    // place a link points to.
    const int fd = ::open(QFile::encodeName(arquivo).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const QByteArray dados = texto.toUtf8();
    // The mode passed to open applies to a newly created file, so fchmod brings an existing one to
    // 0600 before the password goes in. The chain stops at the first step that fails, and a write
    // shorter than the text counts as a failure.
    bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0 &&
              ::write(fd, dados.constData(), size_t(dados.size())) == dados.size();
    // fsync stands first in the expression so that it runs even when ok is already false. The
    // close below is reached whenever open succeeded, which keeps the descriptor from leaking, and
    // its result counts because a delayed write error can show up there.
    if (fd >= 0)
        ok = (::fsync(fd) == 0) && ok;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        // The reason is taken before QFile::remove, whose own system call could change errno. The
        // removal keeps a half-written settings file from being picked up by a later command.
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(arquivo);
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a senha do banco de demonstração em "
                                                "%1: %2")
                                     .arg(arquivo, motivo)
                                     .toStdString());
    }
}

// Opens an existing demo database on the default session; the caller owns the connection. SQLite
// by default creates a file that is missing, so the path is checked first and a mistyped one ends
// in a message that tells how to create it, with exit code 1 from run.
std::unique_ptr<db::Connection> abreDemo(const QString& path) {
    if (!QFileInfo::exists(path))
        throw std::runtime_error(
            QStringLiteral("Banco de dados não encontrado: %1. Crie-o com: corvanta-host init-demo --db %1")
                .arg(path)
                .toStdString());
    demo::installServerRoutines();
    return db::openSqlite(&db::Session::defaultSession(), path);
}

// Creates the database first and stores its password second, so the settings file is written for a
// database that exists. The options are checked before anything touches the disk.
int initDemo(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o = parse(args, {QStringLiteral("db"), QStringLiteral("size")});
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || !o.positional.isEmpty()) {
        err << (o.error.isEmpty() ? QStringLiteral("init-demo exige --db ARQUIVO") : o.error) << "\n"
            << usoCompleto();
        return 2;
    }
    demo::DemoOptions opts;
    const QString size = o.value(QStringLiteral("size"), QStringLiteral("small"));
    if (size == QLatin1String("small"))
        opts.size = demo::Size::Small;
    else if (size == QLatin1String("medium"))
        opts.size = demo::Size::Medium;
    else if (size == QLatin1String("large"))
        opts.size = demo::Size::Large;
    else {
        err << QStringLiteral("Tamanho inválido: %1 (use small, medium ou large)\n").arg(size);
        return 2;
    }
    // The installation's role password when its settings give one; else the demo makes its own and keeps
    // it for this database, so that a newcomer needs no change to a system file.
    QString problema;
    // Tells a settings file that is absent, which is normal for a newcomer and passes without a
    // word, from one that exists but could not be read, which gets the warning below.
    bool semArquivo = false;
    const QString configuracao = hostSettingsFile();
    opts.rolePassword = core::SettingsFile::read(configuracao, &problema, &semArquivo)
                            .value(QStringLiteral("database"), QStringLiteral("role_password"));
    if (!problema.isEmpty() && !semArquivo)
        err << QStringLiteral("Aviso: as configurações da instalação não puderam ser lidas (%1); o banco de "
                              "demonstração terá uma senha própria.\n")
                   .arg(problema);
    // The flag is kept because rolePassword is filled in on the next line. Later it decides
    // whether the password must be stored: one that came from the installation's settings is
    // already kept there.
    const bool senhaPropria = opts.rolePassword.isEmpty();
    if (senhaPropria)
        opts.rolePassword = novaSenhaDoPapel();
    // Made absolute because this text goes into server_name in the settings file, where a relative
    // path would depend on the folder a later command is started from.
    const QString banco = QFileInfo(o.value(QStringLiteral("db"))).absoluteFilePath();
    demo::createDemoDatabase(o.value(QStringLiteral("db")), opts);
    if (senhaPropria) {
        // Database and password stand or fall together: when the settings cannot be kept, the new
        // database is removed and the same exception goes on to run, which prints it and returns
        // 1.
        try {
            guardaConfiguracaoDemo(banco, opts.rolePassword);
        } catch (...) {
            // A database whose role password is lost could never be used.
            QFile::remove(banco);
            throw;
        }
        out << QStringLiteral("Senha da função QUENO_USER guardada em %1 (somente este usuário a lê).\n")
                   .arg(demoSettingsFile(banco));
    }
    out << QStringLiteral("Banco de demonstração criado: %1\n").arg(o.value(QStringLiteral("db")));
    return 0;
}

// Splits "nome:tipo=valor" and converts the value. For "preco:float=12,50" the name is preco, the
// type float and the value 12,50; plain "preco=12,50" gives the same result by deduction. An empty
// Variant is also the proper result for a null, so the caller must test problem, not the returned
// value, to learn of a failure.
core::Variant typedValue(const QString& text, QString* name, QString* problem) {
    // The first '=' separates, so a value may contain more of them: "filtro=a=b" gives the name
    // filtro and the value "a=b".
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *problem = QStringLiteral("Parâmetro sem '=': %1").arg(text);
        return {};
    }
    QString left = text.left(eq);
    const QString value = text.mid(eq + 1);
    QString type;
    // The colon is looked for to the left of '=' alone, so "hora=10:30" has no type and its value
    // stays whole.
    const int colon = left.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        type = left.mid(colon + 1).toLower();
        left = left.left(colon);
    }
    if (left.isEmpty()) {
        *problem = QStringLiteral("Parâmetro sem nome antes do '=': %1").arg(text);
        return {};
    }
    *name = left;
    // Deduction looks at the shape of the text, not at whether it converts. A value with the shape
    // of a date that strToDate refuses is therefore reported as invalid and does not fall back to
    // text; for that, the caller writes nome:text=valor.
    if (type.isEmpty()) {
        static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
        static const QRegularExpression decimal(QStringLiteral("^-?\\d+,\\d+$"));
        static const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
        if (integer.match(value).hasMatch())
            type = QStringLiteral("integer");
        else if (decimal.match(value).hasMatch())
            type = QStringLiteral("float");
        else if (date.match(value).hasMatch())
            type = QStringLiteral("date");
        else
            type = QStringLiteral("text");
    }
    if (type == QLatin1String("null"))
        return {};
    // An empty text becomes a null, in line with Oracle, where an empty string is NULL.
    if (type == QLatin1String("text"))
        return value.isEmpty() ? core::Variant() : core::Variant(value);
    if (type == QLatin1String("integer")) {
        if (auto v = core::strToInt(value))
            return core::Variant(*v);
    } else if (type == QLatin1String("float")) {
        if (auto v = core::strToFloat(value))
            return core::Variant(*v);
    } else if (type == QLatin1String("date")) {
        // A date is bound as midnight of that day, so comparing it for equality with a column that
        // carries a time of day finds just the rows at 00:00.
        if (auto d = core::strToDate(value))
            return core::Variant(core::localDateTime(*d, QTime(0, 0)));
    } else {
        *problem = QStringLiteral("Tipo de parâmetro desconhecido: %1").arg(type);
        return {};
    }
    *problem = QStringLiteral("Valor inválido para %1 do tipo %2: %3").arg(left, type, value);
    return {};
}

// Runs one statement with bound parameters. The locals are declared in the order connection,
// database, query, and C++ destroys them in reverse, so the query goes before the alias it uses
// and the alias before the connection. Keep that order when adding to this function.
int sql(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o = parse(args, {QStringLiteral("db"), QStringLiteral("param"), QStringLiteral("timeout")});
    // Exactly one positional argument is accepted, so a statement whose words are not quoted in
    // the shell is refused here and not run in part.
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || o.positional.size() != 1) {
        err << (o.error.isEmpty() ? QStringLiteral("sql exige --db ARQUIVO e uma instrução") : o.error)
            << "\n"
            << usoCompleto();
        return 2;
    }
    // Zero stands for no limit and is what setStatementTimeout receives without --timeout. A zero
    // typed by the user is refused, so the limit cannot be switched off by mistake.
    int limite = 0;
    if (o.has(QStringLiteral("timeout"))) {
        bool ok = false;
        limite = o.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || limite <= 0) {
            err << QStringLiteral("Tempo limite inválido: %1 (informe um número inteiro de segundos maior "
                                  "que zero)\n")
                       .arg(o.value(QStringLiteral("timeout")));
            return 2;
        }
    }
    auto conn = abreDemo(o.value(QStringLiteral("db")));
    conn->setStatementTimeout(limite);
    db::Database database(QStringLiteral("corvanta_host_sql"));
    database.attach(conn.get());
    // Finds its connection by this alias, which must be the name given to the Database above.
    db::Query q(QStringLiteral("corvanta_host_sql"));
    q.setSql(o.positional.first());
    // Parameters are looked up by name in the statement, so setSql has to come first. A bad value
    // returns 2 before anything is executed.
    for (const QString& given : o.all(QStringLiteral("param"))) {
        QString name, problem;
        const core::Variant v = typedValue(given, &name, &problem);
        if (!problem.isEmpty()) {
            err << problem << "\n";
            return 2;
        }
        q.paramByName(name).setValue(v);
    }
    // A statement without rows is executed and prints nothing; its success shows in exit code 0
    // alone.
    if (!retornaLinhas(q.sqlText())) {
        q.execSql();
        return 0;
    }
    q.open();
    // The names are printed before the first row is looked at, so an empty result still gives the
    // header line.
    out << q.fieldNames().join(QLatin1Char('\t')) << "\n";
    QStringList cells;
    while (!q.eof()) {
        cells.clear();
        for (int i = 0; i < q.fieldCount(); ++i) {
            QString text = q.field(i).asString();
            // Tabs and line breaks inside a value would be taken for column and row separators. A
            // cell holding "a", CR, LF, "b" comes out as "a b".
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.remove(QLatin1Char('\r'));
            cells << text;
        }
        out << cells.join(QLatin1Char('\t')) << "\n";
        q.next();
    }
    return 0;
}

// Goes through one full life of the library on the host's connection: load, dbSync, some queries
// through the library's alias as proof, unload. User and company are settled before the load, so a
// bad value is refused without touching the library.
int bind(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o =
        parse(args, {QStringLiteral("db"), QStringLiteral("language"), QStringLiteral("company"),
                     QStringLiteral("user"), QStringLiteral("library")});
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || !o.positional.isEmpty()) {
        err << (o.error.isEmpty() ? QStringLiteral("Informe --db ARQUIVO") : o.error) << "\n"
            << usoCompleto();
        return 2;
    }
    // The absolute path serves both the connection and the SERVER NAME parameter below, in the
    // same "sqlite:" form that init-demo writes as server_name.
    const QString path = QFileInfo(o.value(QStringLiteral("db"))).absoluteFilePath();
    auto conn = abreDemo(path);
    // The demo knows its users; QUENO is the one allowed every company.
    const QString user = o.value(QStringLiteral("user"), QStringLiteral("QUENO"));
    db::sqlite::setUserName(user);
    const QString company = o.value(QStringLiteral("company"), QStringLiteral("1"));
    // The order matters: companyCode proves that the company exists, checkUserAccess that the user
    // may see it, and setHostCompany makes it current only after both have passed.
    const qint64 companyNumber = companyCode(conn.get(), company);
    checkUserAccess(conn.get(), user, companyNumber);
    setHostCompany(conn.get(), double(companyNumber));
    // A named local, so it lives until the function returns. It is declared after conn and before
    // lib, and is therefore destroyed after the library object and before the connection.
    const SessionParameters session(
        conn.get(), {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path},
                     {QStringLiteral("USER NAME"), user},
                     {QStringLiteral("LANGUAGE"), o.value(QStringLiteral("language"), QStringLiteral("1"))},
                     {QStringLiteral("DEFAULT COMPANY"), QString::number(companyNumber)}});

    PatchLibrary lib;
    const QString libPath = libraryPath(o.value(QStringLiteral("library")));
    lib.load(libPath);
    // A failed binding is handled here so that the library is unloaded and the message says which
    // step failed; left to run, it would appear without that context. The exit code is 1 either
    // way.
    try {
        lib.dbSync(conn.get());
    } catch (const std::exception& e) {
        err << QStringLiteral("A biblioteca não pôde ser vinculada: %1\n").arg(QString::fromUtf8(e.what()));
        lib.unload();
        return 1;
    }
    out << QStringLiteral("Biblioteca vinculada: %1\n").arg(libPath);
    // What the library now sees through its own alias, on the host's connection.
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
    q.open();
    const qint64 empresa = q.fieldByName(QStringLiteral("EMPRESA")).asInteger();
    q.setSql(QStringLiteral("select RAZAO_SOCIAL from QUENO_FIS.EMPRESA where CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(double(empresa));
    q.open();
    out << QStringLiteral("Empresa atual: %1 - %2\n")
               .arg(empresa)
               .arg(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    out << QStringLiteral("Relógio do servidor: %1\n")
               .arg(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                                         q.fieldByName(QStringLiteral("Data")).asDateTime()));
    q.setSql(QStringLiteral("SELECT calculo_faturamento FROM QUENO.CONFIG_QUENO"));
    q.open();
    out << QStringLiteral("Configuração calculo_faturamento: %1\n").arg(q.field(0).asString());
    // q itself lives until the function returns, so its cursor is closed by hand before
    // lib.unload.
    q.close();
    // Both lookups are made while the library is still bound, and the pointers are not used after
    // unload. Either may be null, in which case the lines below print 0 or "?".
    const db::Database* data = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    const i18n::LanguageDispatcher* idioma =
        i18n::LanguageDispatcher::find(QStringLiteral("siLangDispatcher_Main"));
    out << QStringLiteral("Idioma ativo: %1 (%2)\n")
               .arg(idioma ? idioma->activeLanguage() : 0)
               .arg(idioma ? idioma->activeLanguageName() : QStringLiteral("?"));
    out << QStringLiteral("Parâmetros recebidos pela biblioteca: %1\n").arg(data ? data->params().size() : 0);
    lib.unload();
    out << QStringLiteral("Biblioteca liberada (LibExit).\n");
    return 0;
}

} // namespace

// Derives the file name from the absolute path of the database, so "demo.db" typed in /tmp and
// "/tmp/demo.db" lead to the same file. A database that is moved or renamed gets another name and
// no longer finds its settings. Changing the hash, its length or its input would do the same to
// every demo database made before.
QString demoSettingsFile(const QString& database) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules treat an empty variable as unset and tell programs to ignore a
    // relative path.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    // The hash turns a path of any length, slashes included, into a plain file name; 32
    // hexadecimal digits keep 128 bits of it.
    const QByteArray chave =
        QCryptographicHash::hash(QFile::encodeName(QFileInfo(database).absoluteFilePath()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return base + QStringLiteral("/corvanta/demo/") + QString::fromLatin1(chave) + QStringLiteral(".ini");
}

// Works on the raw arguments, before a command has parsed them, so a --db without a value is
// passed over here and left for parse to report. The choice is made through the process
// environment, so a second call in the same process finds CORVANTA_CONFIG set and keeps the first
// database's settings.
void useDemoSettings(const QStringList& args) {
    if (!qEnvironmentVariable("CORVANTA_CONFIG").isEmpty())
        return;
    const qsizetype at = args.indexOf(QStringLiteral("--db"));
    if (at < 0 || at + 1 >= args.size())
        return;
    const QString arquivo = demoSettingsFile(args[at + 1]);
    if (QFileInfo::exists(arquivo))
        qputenv("CORVANTA_CONFIG", QFile::encodeName(arquivo));
}

// A path named in CORVANTA_CONFIG is returned without checking that it exists, so a wrong one
// shows up as a read problem and is not replaced by another file. The last path is not checked
// either; initDemo treats an absent file as normal.
QString hostSettingsFile() {
    const QString env = qEnvironmentVariable("CORVANTA_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("corvanta.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral("/etc/corvanta/corvanta.ini");
}

// Makes abreDemo, which is local to this file's unnamed namespace, available to the other
// commands.
std::unique_ptr<db::Connection> openDemo(const QString& path) {
    return abreDemo(path);
}

// Accepts surrounding spaces, so " 12 " gives 12; an empty text, "abc" or "1,5" is refused before
// the database is asked. The number goes in as a bound parameter.
qint64 companyCode(db::Connection* connection, const QString& text) {
    bool ok = false;
    const qint64 code = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw BadOption(QStringLiteral("Código de empresa inválido: %1").arg(text).toStdString());
    auto c = connection->execute(
        QStringLiteral("select count(*) from QUENO_FIS.EMPRESA where CODIGO_EMPRESA = :empresa"),
        {db::BoundParam{QStringLiteral("empresa"), core::Variant(code)}});
    QVector<core::Variant> row;
    if (!c->fetch(row) || row.value(0).toInt() == 0)
        throw BadOption(QStringLiteral("Empresa não cadastrada: %1").arg(code).toStdString());
    return code;
}

// Reads user, state and permission in one row. The checks run from the general to the particular,
// so an inactive user is told so whatever the company. With TODAS_EMPRESAS at 1 the count in
// PERMITIDA does not matter; at any other value, a count of 0 refuses the company. The name is
// raised to upper case in the SQL, so "queno" finds QUENO.
void checkUserAccess(db::Connection* connection, const QString& user, qint64 company) {
    auto c = connection->execute(
        QStringLiteral("select u.ATIVO, u.TODAS_EMPRESAS, (select count(*) from QUENO.USUARIO_EMPRESA e "
                       "where e.USUARIO = u.USUARIO and e.CODIGO_EMPRESA = :empresa) PERMITIDA "
                       "from QUENO.USUARIO u where u.USUARIO = upper(:usuario)"),
        {db::BoundParam{QStringLiteral("empresa"), core::Variant(company)},
         db::BoundParam{QStringLiteral("usuario"), core::Variant(user)}});
    QVector<core::Variant> row;
    if (!c->fetch(row))
        throw BadOption(QStringLiteral("Usuário não cadastrado: %1").arg(user).toStdString());
    if (row.value(0).toInt() != 1)
        throw BadOption(QStringLiteral("Usuário inativo: %1").arg(user).toStdString());
    if (row.value(1).toInt() != 1 && row.value(2).toInt() == 0)
        throw BadOption(
            QStringLiteral("O usuário %1 não tem acesso à empresa %2").arg(user).arg(company).toStdString());
}

// A path from the option or the environment is returned as given, without a test that the file
// exists. The build tree's library wins over the installed one when both are there, and its path
// is also the answer when neither is, so the caller's load has to deal with a missing file.
QString libraryPath(const QString& option) {
    if (!option.isEmpty())
        return option;
    const QString env = qEnvironmentVariable("CORVANTA_PATCH_LIBRARY");
    if (!env.isEmpty())
        return env;
    const QDir here(QCoreApplication::applicationDirPath());
    const QString built = here.filePath(QStringLiteral("../lib/libcorvanta_patch.so"));
#ifdef CORVANTA_INSTALLED_PATCH
    // An installed host keeps the library in its private folder.
    const QString installed = here.filePath(QStringLiteral(CORVANTA_INSTALLED_PATCH));
    if (!QFileInfo::exists(built) && QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
#endif
    return built;
}

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    try {
        if (args.isEmpty() || args.first() == QLatin1String("--help") ||
            args.first() == QLatin1String("-h")) {
            out << usoCompleto();
            return args.isEmpty() ? 2 : 0;
        }
        const QString command = args.first();
        // A demo database made with a role password of its own: the library reads that database's
        // settings, unless the caller named a settings file.
        if (command != QLatin1String("init-demo") && command != QLatin1String("check"))
            useDemoSettings(args);
        if (command == QLatin1String("init-demo"))
            return initDemo(args.mid(1), out, err);
        if (command == QLatin1String("sql"))
            return sql(args.mid(1), out, err);
        if (command == QLatin1String("contabilizar"))
            return contabilCommand(args.mid(1), out, err);
        if (command == QLatin1String("check"))
            return checkCommand(args.mid(1), out, err);
        if (command == QLatin1String("espelho"))
            return espelhoCommand(args.mid(1), out, err);
        if (command == QLatin1String("relatorio-precos"))
            return relatorioPrecosCommand(args.mid(1), out, err);
        if (command == QLatin1String("soap")) {
            // The registrations are made when the library is loaded.
            PatchLibrary lib;
            lib.load(libraryPath(QString()));
            const int rc = soapCommand(args.mid(1), out, err);
            lib.unload();
            return rc;
        }
        // The whole list is passed on, not mid(1), because the first word is itself an option that
        // bind has to parse.
        if (command.startsWith(QLatin1String("--")))
            return executaDesktop(args, out, err, [&] { return bind(args, out, err); });
        err << QStringLiteral("Comando desconhecido: %1\n").arg(command) << usoCompleto();
        return 2;
    } catch (const BadOption& e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

} // namespace corvanta::host
