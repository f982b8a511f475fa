#include "password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace corvanta::host::demo {

namespace {
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    // One block is enough: SHA-256 gives the 32 bytes we keep.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

PasswordHash hashPassword(const QString& password) {
    PasswordHash h;
    h.iterations = kIterations;
    h.salt.resize(kSaltBytes);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), kSaltBytes / 4);
    h.hash = pbkdf2Sha256(password.toUtf8(), h.salt, h.iterations);
    return h;
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    const QByteArray h = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations);
    if (h.size() != stored.hash.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < h.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ stored.hash[i]);
    return diff == 0;
}

} // namespace corvanta::host::demo
