#pragma once

#include <QString>

namespace corvanta::db {

//! The Oracle statement that enables a password-protected role: "SET ROLE name IDENTIFIED BY "pw"".
//! The name must be an identifier and the password goes in as a quoted identifier, so no setting can
//! change the statement; anything else throws DatabaseError without showing the password.
QString roleStatement(const QString& roleName, const QString& rolePassword);

} // namespace corvanta::db
