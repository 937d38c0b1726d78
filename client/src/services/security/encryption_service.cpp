/*
 * Encrypts and decrypts text, session objects and passwords with one AES-256 key held in memory,
 * and makes random tokens. The constructor derives a key from a phrase, so encryption works at
 * once; initializeAsync then swaps in a persistent key from the key store, from the preferences,
 * or newly made. When loading or saving a key throws, the derived key takes over again. The
 * session and password methods go through encryptText and decryptText, which read whatever key is
 * current, so text decrypts only under the key that was current when it was encrypted.
 */
#include "services/security/encryption_service.h"

#include "platform/core/preferences.h"
#include "utils/logger.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QStringDecoder>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

QString& encryptionPhraseSlot()
{
    // Set to the default on first use and kept for the run. The instance reads it once, when it is
    // built.
    static QString phrase = EncryptionService::defaultFallbackPhrase();
    return phrase;
}

QString encryptionOpenSslError()
{
    // Takes the oldest entry off OpenSSL's error queue, so a second call reports the next one; 0
    // means the queue is empty.
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("OpenSSL failure");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

QByteArray encryptionRandomBytes(int count)
{
    // The buffer starts with undefined contents, which is acceptable because it is returned only
    // when RAND_bytes reports that it filled it.
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw EncryptionException(QStringLiteral("secure random generator failed: ") + encryptionOpenSslError());
    return bytes;
}

// AES-256 in counter mode; the same operation encrypts and decrypts.
QByteArray encryptionAesCtr(const QByteArray& key, const QByteArray& vector, const QByteArray& input)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context)
        throw EncryptionException(QStringLiteral("cipher unavailable: ") + encryptionOpenSslError());
    // One spare block leaves room for whatever the cipher calls may write; the excess is cut off
    // below by the lengths they report.
    QByteArray output(input.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_256_ctr(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(vector.constData())) == 1 &&
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(output.data()), &length,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) == 1 &&
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(output.data()) + length, &finalLength) == 1;
    // Freed before the result is looked at, so the failing path releases the context too.
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        throw EncryptionException(QStringLiteral("cipher failed: ") + encryptionOpenSslError());
    output.truncate(length + finalLength);
    return output;
}

// Standard base64 with padding; anything else is an error.
std::optional<QByteArray> encryptionDecodeBase64(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // toLatin1 replaces characters it cannot represent, so the round trip catches text that the
    // conversion altered.
    if (QString::fromLatin1(latin) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

QString EncryptionService::defaultFallbackPhrase()
{
    return QStringLiteral("QorinAsansorBakimSistemi2025!");
}

// Hashing the phrase with SHA-256 gives 32 bytes whatever its length, and the same phrase gives
// the same key on every start. A failure here is logged and passed on, since without this key
// there is nothing to fall back to.
EncryptionService::EncryptionService(Preferences& preferences, std::unique_ptr<KeyStore> keyStore,
                                     QString fallbackPhrase)
    : m_preferences(preferences), m_keyStore(std::move(keyStore))
{
    try {
        m_fallbackKey = QCryptographicHash::hash(fallbackPhrase.toUtf8(), QCryptographicHash::Sha256);
        if (m_fallbackKey.size() != keyLength)
            throw EncryptionException(QStringLiteral("digest of unexpected length"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("EncryptionService - Failed to create fallback key"), e);
        throw;
    }
    useFallbackKey();
}

EncryptionService& EncryptionService::instance()
{
    static std::unique_ptr<EncryptionService> service =
        std::make_unique<EncryptionService>(Preferences::instance(), FallbackKeyStore::systemDefault(),
                                            encryptionPhraseSlot());
    return *service;
}

// Has to run before the first call of instance(), which copies the phrase into the service; a
// later change does not reach the existing object.
void EncryptionService::setFallbackPhrase(const QString& phrase)
{
    encryptionPhraseSlot() = phrase;
}

void EncryptionService::useFallbackKey()
{
    // Changes the key in memory and leaves the key store and the preferences as they are.
    m_key = m_fallbackKey;
    Logger::info(QStringLiteral("EncryptionService - Using fallback deterministic key"));
}

// Reads the key without removing it; initializeAsync removes it once the key store holds a copy.
// Missing, undecodable or wrongly sized text gives nullopt, which makes the caller create a new
// key.
std::optional<QByteArray> EncryptionService::takeLegacyKey()
{
    const QString text = m_preferences.getText(QString::fromLatin1(legacyPreferenceKey)).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = encryptionDecodeBase64(text);
    if (!decoded) {
        Logger::error(QStringLiteral("EncryptionService - Error decoding saved key: invalid base64 text"));
        return std::nullopt;
    }
    if (decoded->size() != keyLength) {
        Logger::warning(QStringLiteral("EncryptionService - Invalid key length: %1, regenerating").arg(decoded->size()));
        return std::nullopt;
    }
    return decoded;
}

QCoro::Task<void> EncryptionService::initializeAsync()
{
    if (m_initializeStarted)
        co_return;
    // Set before the first co_await, so an overlapping call cannot create a second key. Such a
    // call returns at once, without waiting for the first to finish.
    m_initializeStarted = true;

    const QString legacyKey = QString::fromLatin1(legacyPreferenceKey);
    try {
        // If the read throws, the outer catch selects the fallback key and nothing is written, so
        // a read failure does not replace a stored key.
        const std::optional<QString> stored = co_await m_keyStore->read();
        if (stored && !stored->isEmpty()) {
            const auto decoded = encryptionDecodeBase64(*stored);
            if (decoded && decoded->size() == keyLength) {
                m_key = *decoded;
                Logger::info(QStringLiteral("EncryptionService - Using existing persistent key"));
                // A copy an older version left in the preferences goes.
                if (m_preferences.contains(legacyKey))
                    m_preferences.remove(legacyKey);
                co_return;
            }
            if (decoded)
                Logger::warning(
                    QStringLiteral("EncryptionService - Invalid key length: %1, regenerating").arg(decoded->size()));
            else
                Logger::error(QStringLiteral("EncryptionService - Error decoding saved key: invalid base64 text"));
        } else if (const auto legacy = takeLegacyKey()) {
            // Values stored by earlier versions stay readable: the same key
            // moves into the key store and leaves the preferences.
            QString moveError;
            // The failure is caught here because the outer catch would switch to the fallback key,
            // although the legacy key itself is usable.
            try {
                co_await m_keyStore->write(QString::fromLatin1(legacy->toBase64()));
            } catch (const std::exception& e) {
                moveError = Logger::errorText(e);
            }
            m_key = *legacy;
            // The preferences entry goes only after the write succeeded, so at least one stored
            // copy exists throughout the move.
            if (moveError.isEmpty()) {
                if (!m_preferences.remove(legacyKey))
                    Logger::warning(QStringLiteral("EncryptionService - Could not remove the key from the preferences"));
                Logger::info(QStringLiteral("EncryptionService - Moved persistent key out of the preferences"));
            } else {
                // Left where it was rather than lost; moved on a later start.
                Logger::error(QStringLiteral("EncryptionService - Error moving key out of the preferences: ") +
                              moveError);
            }
            Logger::info(QStringLiteral("EncryptionService - Using existing persistent key"));
            co_return;
        }
        // Reached when the key store holds an unusable entry, in which case the preferences are
        // not tried, or when neither place has a key.
        co_await makeAndSaveNewKey();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("EncryptionService - Error in async initialization: ") + Logger::errorText(e));
        useFallbackKey();
    }
}

// Handles its own key store failures by selecting the fallback key, so the caller sees a normal
// return either way.
QCoro::Task<void> EncryptionService::makeAndSaveNewKey()
{
    QString failure;
    try {
        const QByteArray key = encryptionRandomBytes(keyLength);
        co_await m_keyStore->write(QString::fromLatin1(key.toBase64()));
        // Assigned after the write completes; until then encryption goes on with the previous key.
        m_key = key;
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    if (!failure.isEmpty()) {
        // A key that could not be kept is never used.
        Logger::error(QStringLiteral("EncryptionService - Error generating new key: ") + failure);
        useFallbackKey();
        co_return;
    }
    const QString legacyKey = QString::fromLatin1(legacyPreferenceKey);
    if (m_preferences.contains(legacyKey))
        m_preferences.remove(legacyKey);
    Logger::info(QStringLiteral("EncryptionService - Created and saved new persistent key"));
}

// Discards the stored key before making another, so text encrypted under the old one can no longer
// be decrypted. If the removal throws, no new key is made and the fallback key is used.
QCoro::Task<void> EncryptionService::resetEncryptionKey()
{
    Logger::info(QStringLiteral("EncryptionService - Resetting encryption key"));
    QString failure;
    try {
        co_await m_keyStore->remove();
        m_preferences.remove(QString::fromLatin1(legacyPreferenceKey));
        co_await makeAndSaveNewKey();
        Logger::info(QStringLiteral("EncryptionService - Key reset completed"));
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("EncryptionService - Error resetting key: ") + failure);
        useFallbackKey();
    }
}

// The result is base64 of the random vector followed by the ciphertext. Five ASCII characters are
// padded to 16 bytes, become 32 with the vector, and give 44 characters.
QString EncryptionService::encryptText(const QString& plain) const
{
    if (m_key.size() != keyLength)
        throw EncryptionException(QStringLiteral("EncryptionService not initialized. Call initializeAsync() first."));
    QByteArray padded = plain.toUtf8();
    // Between 1 and vectorLength bytes are added, each holding the count. With blocks of 16, 5
    // bytes get eleven bytes of value 11, and 16 bytes get a whole extra block, so the last byte
    // is a count in every case.
    const int padding = vectorLength - int(padded.size() % vectorLength);
    padded.append(padding, char(padding));
    // Drawn anew per call, because counter mode must not repeat a vector under the same key; equal
    // texts therefore encrypt differently.
    const QByteArray vector = encryptionRandomBytes(vectorLength);
    return QString::fromLatin1((vector + encryptionAesCtr(m_key, vector, padded)).toBase64());
}

QString EncryptionService::decryptText(const QString& encrypted) const
{
    if (m_key.size() != keyLength)
        throw EncryptionException(QStringLiteral("EncryptionService not initialized. Call initializeAsync() first."));
    const auto raw = encryptionDecodeBase64(encrypted);
    if (!raw)
        throw EncryptionException(QStringLiteral("Invalid encrypted text: not base64"));
    // The shortest valid input is the vector plus one padded block, which even an empty text
    // produces. This also guarantees that plain.back() below has a byte to read.
    if (raw->size() < 2 * vectorLength || raw->size() % vectorLength != 0)
        throw EncryptionException(QStringLiteral("Invalid encrypted text: wrong length"));
    const QByteArray plain =
        encryptionAesCtr(m_key, raw->left(vectorLength), raw->mid(vectorLength));
    // The cast keeps bytes from 128 up from turning negative where char is signed.
    const int padding = static_cast<unsigned char>(plain.back());
    bool padded = padding >= 1 && padding <= vectorLength;
    // Every counted byte must repeat the count: a final 3 requires the last three bytes to be 3.
    for (int i = 1; padded && i <= padding; ++i)
        padded = static_cast<unsigned char>(plain.at(plain.size() - i)) == padding;
    if (!padded)
        throw EncryptionException(QStringLiteral("Invalid padding: wrong key or damaged text"));

    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type must stay QString: the decoder converts on this assignment, and hasError() means
    // nothing before it.
    const QString text = decoder(plain.left(plain.size() - padding));
    if (decoder.hasError())
        throw EncryptionException(QStringLiteral("Invalid UTF-8: wrong key or damaged text"));
    return text;
}

QString EncryptionService::encryptSessionData(const QJsonObject& session) const
{
    return encryptText(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
}

QJsonObject EncryptionService::decryptSessionData(const QString& encrypted) const
{
    const QString text = decryptText(encrypted);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw EncryptionException(QStringLiteral("Invalid session data: ") + error.errorString());
    // Valid JSON may also be an array, which parses without error but is no session.
    if (!document.isObject())
        throw EncryptionException(QStringLiteral("Invalid session data: not an object"));
    return document.object();
}

QString EncryptionService::encryptPassword(const QString& password) const
{
    const QString encrypted = encryptText(password);
    // Logs lengths, not the password; 8 ASCII characters are reported as 8 -> 44.
    Logger::debug(QStringLiteral("Password encrypted successfully (length: %1 -> %2)")
                      .arg(password.size())
                      .arg(encrypted.size()));
    return encrypted;
}

QString EncryptionService::decryptPassword(const QString& encrypted) const
{
    return decryptText(encrypted);
}

QString EncryptionService::generateSecureToken()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = 62;
    // Bytes from 248 up are dropped so that every character is equally likely.
    constexpr int usable = 256 - 256 % alphabetSize;
    try {
        QString token;
        while (token.size() < 32) {
            // About 46 of 48 bytes are usable on average, so one round normally fills the 32
            // characters; otherwise the loop draws again.
            const QByteArray bytes = encryptionRandomBytes(48);
            for (const char byte : bytes) {
                const int value = static_cast<unsigned char>(byte);
                // 65 gives 65 % 62 = 3, the letter D, while 250 is skipped. The size test ignores
                // bytes left over once the token is full.
                if (value < usable && token.size() < 32)
                    token += QLatin1Char(alphabet[value % alphabetSize]);
            }
        }
        return token;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to generate secure token"), e);
        throw EncryptionException(QStringLiteral("Token generation failed: ") + Logger::errorText(e));
    }
}
