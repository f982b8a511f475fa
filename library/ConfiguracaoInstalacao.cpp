#include "ConfiguracaoInstalacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace corvanta::library {

QString pastaExecutavel() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

ConfiguracaoInstalacao ConfiguracaoInstalacao::carregar() {
    ConfiguracaoInstalacao c;
    QStringList candidates;
    const QString env = qEnvironmentVariable("CORVANTA_CONFIG");
    if (!env.isEmpty())
        candidates << env;
    candidates << QDir(pastaExecutavel()).filePath(QStringLiteral("corvanta.ini"))
               << QStringLiteral("/etc/corvanta/corvanta.ini");
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("database"));
        c.serverName = ini.value(QStringLiteral("server_name")).toString();
        c.userName = ini.value(QStringLiteral("user_name")).toString();
        c.password = ini.value(QStringLiteral("password")).toString();
        const QString role = ini.value(QStringLiteral("role_name")).toString();
        if (!role.isEmpty())
            c.roleName = role;
        c.rolePassword = ini.value(QStringLiteral("role_password")).toString();
        c.arquivo = path;
        break;
    }
    return c;
}

} // namespace corvanta::library
