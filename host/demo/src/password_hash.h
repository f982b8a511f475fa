#pragma once

#include <QByteArray>
#include <QString>

namespace corvanta::host::demo {

//! A role password as the database keeps it: PBKDF2-HMAC-SHA256 of the UTF-8 password.
struct PasswordHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

//! Hashes password with a fresh random salt.
PasswordHash hashPassword(const QString& password);
//! True when password hashes to stored (compared in constant time).
bool verifyPassword(const QString& password, const PasswordHash& stored);
//! PBKDF2-HMAC-SHA256 with a 32-byte result.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

} // namespace corvanta::host::demo
