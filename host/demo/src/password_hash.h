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

//! Today's recommended cost of PBKDF2-HMAC-SHA256 for a password hash.
constexpr int kRecommendedIterations = 600000;

//! The cost of new hashes in this process (kRecommendedIterations unless changed). A weaker cost is for
//! tests only, where thousands of hashes would otherwise take minutes; 0 restores the recommended one.
void setHashIterations(int iterations);
int hashIterations();

//! Hashes password with a fresh random salt, at hashIterations().
PasswordHash hashPassword(const QString& password);
//! True when password hashes to stored (compared in constant time), whatever cost stored was made with.
bool verifyPassword(const QString& password, const PasswordHash& stored);
//! PBKDF2-HMAC-SHA256 with a 32-byte result.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

} // namespace corvanta::host::demo
