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
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/i18n/language.h>

#include <demo_database.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <memory>

namespace corvanta::host {

namespace {

const char* const kUsage =
    "Uso:\n"
    "  corvanta-host init-demo --db ARQUIVO [--size small|medium|large]\n"
    "      cria e preenche um banco de demonstração\n"
    "  corvanta-host --db ARQUIVO [--language N] [--company N] [--user NOME (padrão QUENO)] [--library "
    "ARQUIVO]\n"
    "      carrega a biblioteca, vincula-a à conexão (DBSync), mostra o vínculo e a libera (LibExit)\n"
    "  corvanta-host sql --db ARQUIVO \"INSTRUÇÃO\" [--param nome=valor ...]\n"
    "      executa uma instrução SQL (dialeto Oracle) e lista as linhas separadas por tabulação;\n"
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

QString usoCompleto() {
    return QString::fromUtf8(kUsage) + QString::fromUtf8(kEspelhoUsage) +
           QString::fromUtf8(kRelatorioPrecosUsage) + QString::fromUtf8(kContabilUsage) +
           QString::fromUtf8(kCheckUsage);
}

QString rolePasswordSetting() {
    return core::SettingsFile::read(hostSettingsFile())
        .value(QStringLiteral("database"), QStringLiteral("role_password"));
}

std::unique_ptr<db::Connection> abreDemo(const QString& path) {
    if (!QFileInfo::exists(path))
        throw std::runtime_error(
            QStringLiteral("Banco de dados não encontrado: %1. Crie-o com: corvanta-host init-demo --db %1")
                .arg(path)
                .toStdString());
    demo::installServerRoutines();
    return db::openSqlite(&db::Session::defaultSession(), path);
}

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
    opts.rolePassword = rolePasswordSetting();
    if (opts.rolePassword.isEmpty()) {
        err << QStringLiteral(
                   "A senha do papel QUENO_USER não está configurada: defina role_password na seção "
                   "[database] de %1\n")
                   .arg(hostSettingsFile());
        return 1;
    }
    demo::createDemoDatabase(o.value(QStringLiteral("db")), opts);
    out << QStringLiteral("Banco de demonstração criado: %1\n").arg(o.value(QStringLiteral("db")));
    return 0;
}

core::Variant typedValue(const QString& text, QString* name, QString* problem) {
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *problem = QStringLiteral("Parâmetro sem '=': %1").arg(text);
        return {};
    }
    QString left = text.left(eq);
    const QString value = text.mid(eq + 1);
    QString type;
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
    if (type == QLatin1String("text"))
        return value.isEmpty() ? core::Variant() : core::Variant(value);
    if (type == QLatin1String("integer")) {
        if (auto v = core::strToInt(value))
            return core::Variant(*v);
    } else if (type == QLatin1String("float")) {
        if (auto v = core::strToFloat(value))
            return core::Variant(*v);
    } else if (type == QLatin1String("date")) {
        if (auto d = core::strToDate(value))
            return core::Variant(QDateTime(*d, QTime(0, 0)));
    } else {
        *problem = QStringLiteral("Tipo de parâmetro desconhecido: %1").arg(type);
        return {};
    }
    *problem = QStringLiteral("Valor inválido para %1 do tipo %2: %3").arg(left, type, value);
    return {};
}

int sql(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o = parse(args, {QStringLiteral("db"), QStringLiteral("param")});
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || o.positional.size() != 1) {
        err << (o.error.isEmpty() ? QStringLiteral("sql exige --db ARQUIVO e uma instrução") : o.error)
            << "\n"
            << usoCompleto();
        return 2;
    }
    auto conn = abreDemo(o.value(QStringLiteral("db")));
    db::Database database(QStringLiteral("corvanta_host_sql"));
    database.attach(conn.get());
    db::Query q(QStringLiteral("corvanta_host_sql"));
    q.setSql(o.positional.first());
    for (const QString& given : o.all(QStringLiteral("param"))) {
        QString name, problem;
        const core::Variant v = typedValue(given, &name, &problem);
        if (!problem.isEmpty()) {
            err << problem << "\n";
            return 2;
        }
        q.paramByName(name).setValue(v);
    }
    if (!retornaLinhas(q.sqlText())) {
        q.execSql();
        return 0;
    }
    q.open();
    out << q.fieldNames().join(QLatin1Char('\t')) << "\n";
    QStringList cells;
    while (!q.eof()) {
        cells.clear();
        for (int i = 0; i < q.fieldCount(); ++i) {
            QString text = q.field(i).asString();
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.remove(QLatin1Char('\r'));
            cells << text;
        }
        out << cells.join(QLatin1Char('\t')) << "\n";
        q.next();
    }
    return 0;
}

int bind(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Options o =
        parse(args, {QStringLiteral("db"), QStringLiteral("language"), QStringLiteral("company"),
                     QStringLiteral("user"), QStringLiteral("library")});
    if (!o.error.isEmpty() || !o.has(QStringLiteral("db")) || !o.positional.isEmpty()) {
        err << (o.error.isEmpty() ? QStringLiteral("Informe --db ARQUIVO") : o.error) << "\n"
            << usoCompleto();
        return 2;
    }
    const QString path = QFileInfo(o.value(QStringLiteral("db"))).absoluteFilePath();
    auto conn = abreDemo(path);
    // The demo knows its users; QUENO is the one allowed every company.
    const QString user = o.value(QStringLiteral("user"), QStringLiteral("QUENO"));
    db::sqlite::setUserName(user);
    const QString company = o.value(QStringLiteral("company"), QStringLiteral("1"));
    const qint64 companyNumber = companyCode(conn.get(), company);
    setHostCompany(conn.get(), double(companyNumber));
    const SessionParameters session(
        conn.get(), {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + path},
                     {QStringLiteral("USER NAME"), user},
                     {QStringLiteral("LANGUAGE"), o.value(QStringLiteral("language"), QStringLiteral("1"))},
                     {QStringLiteral("DEFAULT COMPANY"), QString::number(companyNumber)}});

    PatchLibrary lib;
    const QString libPath = libraryPath(o.value(QStringLiteral("library")));
    lib.load(libPath);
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
    q.close();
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

std::unique_ptr<db::Connection> openDemo(const QString& path) {
    return abreDemo(path);
}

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
