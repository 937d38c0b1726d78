/*
 * Hashes and checks passwords through libcrypt's reentrant calls, which work in a zeroed
 * crypt_data of the caller's, and draws random passwords from the system generator.
 */
#include "auth/password.h"

#include "auth/jwt.h"

#include <QRandomGenerator>

#include <crypt.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace backend::password {

QByteArray hash(const QByteArray& password, int cost)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), nullptr, 0, setting, sizeof setting))
        throw std::runtime_error("bcrypt salt generation failed");
    // On the heap because crypt_data takes tens of kilobytes.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_rn(password.constData(), setting, data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*')
        throw std::runtime_error("bcrypt hashing failed");
    return QByteArray(out);
}

bool verify(const QByteArray& password, const QByteArray& storedHash)
{
    if (!storedHash.startsWith("$2"))
        return false;
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    // The stored hash doubles as the setting: crypt_rn takes prefix, cost and salt from it, so
    // hashes made at another cost still verify.
    const char* out = crypt_rn(password.constData(), storedHash.constData(), data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*')
        return false;
    return jwt::constantTimeEquals(QByteArray(out), storedHash);
}

QString readable(int length)
{
    // 56 characters, each drawn independently; a length of 0 gives an empty string.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    return out;
}

} // namespace backend::password
