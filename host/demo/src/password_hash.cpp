/*
 * Derives and checks role password hashes with OpenSSL's PBKDF2. hashPassword stores the iteration
 * count and salt beside the hash, so verifyPassword can repeat the same derivation after the
 * process-wide cost has changed.
 */
#include "password_hash.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <atomic>
#include <stdexcept>

namespace corvanta::host::demo {

namespace {
constexpr int kSaltBytes = 16;
// Atomic, so one thread may change the cost while another is hashing.
std::atomic<int> g_iterations{kRecommendedIterations};
} // namespace

void setHashIterations(int iterations) {
    g_iterations = iterations > 0 ? iterations : kRecommendedIterations;
}

int hashIterations() {
    return g_iterations;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 falhou");
    return out;
}

PasswordHash hashPassword(const QString& password) {
    PasswordHash h;
    h.iterations = hashIterations();
    h.salt.resize(kSaltBytes);
    // Fills the 16 salt bytes as four 32-bit words from the system's random source, so kSaltBytes
    // must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), kSaltBytes / 4);
    h.hash = pbkdf2Sha256(password.toUtf8(), h.salt, h.iterations);
    return h;
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
    // A record without a cost or a hash matches no password.
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    const QByteArray h = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations);
    if (h.size() != stored.hash.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first one.
    unsigned char diff = 0;
    for (int i = 0; i < h.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ stored.hash[i]);
    return diff == 0;
}

} // namespace corvanta::host::demo
