#include <corvanta/db/error.h>
#include <corvanta/db/role.h>

#include <QRegularExpression>

namespace corvanta::db {

QString roleStatement(const QString& roleName, const QString& rolePassword) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    if (!identifier.match(roleName).hasMatch())
        throw DatabaseError(QStringLiteral("Nome de papel inválido nas configurações da instalação"));
    // Oracle takes the role password as an identifier; a quoted identifier keeps any character but '"'.
    if (rolePassword.contains(QLatin1Char('"')))
        throw DatabaseError(QStringLiteral("Senha de papel inválida nas configurações da instalação"));
    return QStringLiteral("SET ROLE ") + roleName + QStringLiteral(" IDENTIFIED BY \"") + rolePassword +
           QLatin1Char('"');
}

} // namespace corvanta::db
