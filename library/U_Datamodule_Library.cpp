/*
 * Sets up the library's database object and holds what depends on its session: role,
 * national-language settings and current company. The constructor fills in the parameters, hooks
 * Database1AfterConnect() to the connection and then checks the translation file. SetEmpresa() and
 * LeParametrosSessao() reach the database by the alias "Data_Base" and let its errors pass to
 * their caller.
 */
#include "U_Datamodule_Library.h"

#include <corvanta/core/format.h>
#include <corvanta/core/regularfile.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/role.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace corvanta::library {

// Server, user and password come from the settings and the rest is fixed. The list carries the
// password in plain text, so it must not be logged. Database1AfterConnect() reads "DEFAULT
// COMPANY" back from the parameters.
QStringList TDataModule_Library::parametrosProjeto(const ConfiguracaoInstalacao& c) {
    return {
        QStringLiteral("SERVER NAME=") + c.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + c.userName,
        QStringLiteral("PASSWORD=") + c.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

TDataModule_Library::TDataModule_Library(QObject* owner, const ConfiguracaoInstalacao& config)
    : QObject(owner), siLangDispatcher_Main(new i18n::LanguageDispatcher(this)),
      Database1(QStringLiteral("Data_Base")), config_(config) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setActiveLanguage(1);
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setLoginPrompt(false);
    Database1.setParams(parametrosProjeto(config_));
    Database1.afterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    // May throw, and then the constructor fails and no module exists.
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // Freeing the module lets go of the host's handle; the host's connection stays open.
    Database1.detach();
    // Must follow detach(), so that it no longer concerns the host's handle.
    Database1.close();
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
    db::Query q(sender.databaseName(), sender.session());
    // The role comes first, so that the QUENO calls below run with the rights it gives.
    q.setSql(db::roleStatement(config_.roleName, config_.rolePassword));
    q.execSql();
    q.setSql(QStringLiteral("BEGIN QUENO.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    q.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"));
    const auto empresa = core::strToFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")));
    // Text that is not a number falls back to company 1.
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa ? *empresa : 1.0);
    q.execSql();
}

void TDataModule_Library::DataModuleCreate() {
    const QString path = pastaExecutavel() + QStringLiteral("/traducaodevexpress.ini");
    // The file is optional: without it localizerFile_ stays empty and localizerLanguage_ stays -1.
    if (!QFileInfo::exists(path))
        return;
    // A regular file of a sane size, or the reason it is not: a FIFO there must not hang the load.
    QByteArray conteudo;
    QString problema;
    if (!core::readRegularFile(path, core::kSmallFileLimit, &conteudo, &problema))
        throw std::runtime_error(QStringLiteral("Arquivo de traduções: %1").arg(problema).toStdString());
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("Arquivo de traduções \"%1\" com formato inválido").arg(path).toStdString());
    const int languages = int(ini.childGroups().size());
    localizerFile_ = path;
    // The index prefers the second group of the file: no groups give -1, one gives 0, and two or
    // more give 1.
    localizerLanguage_ = languages == 0 ? -1 : qMin(1, languages - 1);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

QString TDataModule_Library::LeParametrosSessao() {
    db::Query q(QStringLiteral("Data_Base"));
    // In LIKE only the % is a wildcard here; the asterisks are literal parts of the name.
    q.setSql(QStringLiteral("select * from queno.queno_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString text;
    while (!q.eof()) {
        QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        // A row named "*BDE*SERVER NAME" with the value X becomes "SERVER NAME=X" and CR LF.
        text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("C_VALUE")).asString() +
                QStringLiteral("\r\n");
        q.next();
    }
    q.close();
    // Runs only after every row was read, so a failed read deletes nothing. A second call returns
    // an empty text unless the host has written new rows.
    q.setSql(QStringLiteral("delete queno.queno_session where name like '*BDE*%'"));
    q.execSql();
    return text;
}

} // namespace corvanta::library
