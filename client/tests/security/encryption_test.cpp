/*
 * Checks how passwords and session records are encrypted and where the key for it is kept. The
 * service takes its key from a key store, moves one found in the preferences there, makes a new
 * one when none is usable, and works with a key derived from a phrase when the store fails. The
 * tests put a key store in memory under the service, set keys and failures before initialising it,
 * and tell which key is in use by what another service or a prepared text can decrypt. The last
 * two tests run the stores themselves, with real files and their access rights.
 */
#include "platform/core/preferences.h"
#include "services/security/encryption_service.h"
#include "services/security/key_store.h"
#include "utils/logger.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The key store of a test: a value in memory, reads or writes can fail.
class MemoryKeyStore : public KeyStore {
public:
    std::optional<QString> value;
    bool failRead = false;
    // Covers removal as well as writing, so a store that refuses one refuses both.
    bool failWrite = false;
    int writes = 0;

    // The exception is thrown inside the coroutine and reaches the caller when the task is
    // awaited, as it would from a real store that answers late.
    QCoro::Task<std::optional<QString>> read() override
    {
        if (failRead)
            throw AppException(QStringLiteral("store unreadable"));
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return std::optional<QString>(value);
    }
    // The text is taken by value because a coroutine may run on after the caller's argument is
    // gone. A refused write throws before the value changes, so the old key stays.
    QCoro::Task<void> write(QString keyText) override
    {
        if (failWrite)
            throw AppException(QStringLiteral("store refuses writes"));
        ++writes;
        value = keyText;
        co_return;
    }
    QCoro::Task<void> remove() override
    {
        if (failWrite)
            throw AppException(QStringLiteral("store refuses writes"));
        value.reset();
        co_return;
    }
};

// A service over a store that the test keeps looking at.
struct Fixture {
    // Declared before the service, which keeps working with this object, and therefore destroyed
    // after it.
    MemoryPreferences preferences;
    // Points into the store that the service owns; valid as long as the service lives.
    MemoryKeyStore* store = nullptr;
    std::unique_ptr<EncryptionService> service;

    // Puts the service together without initialising it, so a test can still set preferences or
    // failures that the initialisation is to meet. No stored key means an empty store.
    explicit Fixture(std::optional<QString> storedKey = std::nullopt,
                     QString phrase = EncryptionService::defaultFallbackPhrase())
    {
        auto owned = std::make_unique<MemoryKeyStore>();
        owned->value = storedKey;
        // Taken before the ownership moves to the service; afterwards the local pointer is empty.
        store = owned.get();
        service = std::make_unique<EncryptionService>(preferences, std::move(owned), phrase);
    }
    void initialize() { test::waitFor(service->initializeAsync()); }
};

// A service holding only the fallback key of a phrase.
std::unique_ptr<EncryptionService> fallbackOnly(const QString& phrase = EncryptionService::defaultFallbackPhrase())
{
    // Static because the service returned here outlives this call and needs the preferences to do
    // so too. It is never initialised, so it stays on the key of the phrase.
    static MemoryPreferences unused;
    return std::make_unique<EncryptionService>(unused, std::make_unique<MemoryKeyStore>(), phrase);
}

QByteArray decoded(const QString& text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

bool isKeyText(const std::optional<QString>& text)
{
    // Qt's default decoding skips characters that are not base64, so the size alone proves little.
    // Encoding the bytes again and comparing also requires the text to be in its exact standard
    // form.
    return text && decoded(*text).size() == 32 && decoded(*text).toBase64() == text->toLatin1();
}

// Made outside this program (openssl enc -aes-256-ctr over the PKCS#7-padded
// text) with the key 00 01 .. 1f and the vector a0 a1 .. af.
const QString vectorKey = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
const QString vectorPassword = QStringLiteral("oKGfb3ZwkirgliknwL1uf0v4f6ZeiMkizGTF0QZnUV+Hh8q9XWFeDaTA1HEcTmoC");
const QString vectorSession = QStringLiteral(
    "oKGio6SlpqeoqaqrrK2ur6e9ZJAX0RAvNWmc4GBlhZOYtIVRDS7nQYKkm+UKEv+96YqX0Z8I625XlCL4j5KBcw==");
// Even an empty text has ciphertext: 16 bytes of vector and one full block of padding.
const QString vectorEmpty = QStringLiteral("oKGio6SlpqeoqaqrrK2ur8yPEe1mqGwdH1v4lRsb/PA=");

} // namespace

TEST(EncryptionService, RoundTripKeepsTheStoredForm)
{
    Fixture f;
    f.initialize();
    // The plain lengths 0, 1, 15, 16 and 17 lie around the border of a 16-byte block; the last two
    // texts have characters of several bytes.
    const QString texts[] = {
        "", "a", "123456789012345", "1234567890123456", "12345678901234567", "Şifre: ığüşöç İ", "🔒 parola 🔑",
    };
    for (const QString& plain : texts) {
        const QString first = f.service->encryptPassword(plain);
        const QString second = f.service->encryptPassword(plain);
        EXPECT_NE(first, second) << "a fresh vector per encryption";
        // Counted in UTF-8 bytes, because that is what gets padded; the number of characters would
        // be too small for the last two texts.
        const qsizetype n = plain.toUtf8().size();
        // 16 bytes of vector, then the text padded to the next full block, with a whole block
        // added when it already fits. 15 bytes give 16 + 16 * 1 = 32, and 16 bytes give 16 + 16 *
        // 2 = 48.
        EXPECT_EQ(decoded(first).size(), 16 + 16 * (n / 16 + 1)) << plain.toStdString();
        EXPECT_EQ(f.service->decryptPassword(first), plain);
        EXPECT_EQ(f.service->decryptPassword(second), plain);
    }

    // The password is encrypted on its own before the record is, so reading it back takes two
    // steps. The other values cover a number, a flag, a list, a nested object and a null that must
    // survive as a null.
    const QJsonObject session{{"email", "teknisyen@qorin.com"},
                              {"password", f.service->encryptPassword("gizli")},
                              {"remember", true},
                              {"savedAt", 1765800000},
                              {"roles", QJsonArray{"technician"}},
                              {"profile", QJsonObject{{"name", "Ayşe Yılmaz"}, {"phone", QJsonValue()}}}};
    const QString sealed = f.service->encryptSessionData(session);
    EXPECT_EQ(f.service->decryptSessionData(sealed), session);
    EXPECT_EQ(f.service->decryptPassword(f.service->decryptSessionData(sealed)["password"].toString()), "gizli");
}

TEST(EncryptionService, ReadsTextsMadeElsewhereWithTheSameKey)
{
    Fixture f(vectorKey);
    f.initialize();
    EXPECT_EQ(f.service->decryptPassword(vectorPassword), QString::fromUtf8("Gizli parola: şifre123"));
    EXPECT_EQ(f.service->decryptPassword(vectorEmpty), "");
    EXPECT_EQ(f.service->decryptSessionData(vectorSession),
              (QJsonObject{{"email", "teknisyen@qorin.com"}, {"password", "x"}}));
}

TEST(EncryptionService, WrongKeyAndDamagedTextsFail)
{
    Fixture writer;
    writer.initialize();
    Fixture reader;
    reader.initialize();
    // Both stores began empty and each service made its own key; if the keys were equal, the
    // failures expected below would mean nothing.
    ASSERT_NE(writer.store->value, reader.store->value);

    const QString password = writer.service->encryptPassword("uzun bir parola, birden fazla blok kaplayan metin");
    // Counter mode yields bytes under any key, so the exception has to come from a check of the
    // decrypted result.
    EXPECT_THROW(reader.service->decryptPassword(password), EncryptionException);
    const QString session = writer.service->encryptSessionData({{"email", "a@b.co"}, {"password", "p"}});
    EXPECT_THROW(reader.service->decryptSessionData(session), EncryptionException);

    QByteArray flipped = decoded(password);
    // The password has 49 bytes and is padded to 64 with fifteen bytes of value 15. In counter
    // mode a flipped bit of the ciphertext flips the same bit of the text, so the last byte
    // becomes 14 while the bytes before it still say 15, and the padding no longer agrees with
    // itself.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x01);
    // In order: nothing at all, no base64, base64 without its closing sign, a vector with no
    // ciphertext after it, 24 bytes after the vector, which is no multiple of 16, and the flipped
    // padding byte. Each must end in the service's own exception type.
    const QString damaged[] = {
        "",
        "bu base64 değil",
        "oKGio6SlpqeoqaqrrK2ur8yPEe1mqGwdH1v4lRsb/PA",  // padding cut off
        QString::fromLatin1(QByteArray(16, 'x').toBase64()),
        QString::fromLatin1(QByteArray(40, 'x').toBase64()),
        QString::fromLatin1(flipped.toBase64()),
    };
    for (const QString& text : damaged)
        EXPECT_THROW(writer.service->decryptPassword(text), EncryptionException) << text.toStdString();

    // Readable texts that are no session record.
    EXPECT_THROW(writer.service->decryptSessionData(writer.service->encryptPassword("merhaba")), EncryptionException);
    // This one is valid JSON but a list, so it gets past the parser and has to fail because a
    // record must be an object.
    EXPECT_THROW(writer.service->decryptSessionData(writer.service->encryptPassword("[1,2]")), EncryptionException);
}

TEST(EncryptionService, KeyNeverLandsInThePreferences)
{
    // One state of the store before the initialisation, with the log line, the kind of key and the
    // store content expected after it. Log lines that end in a colon leave the error detail behind
    // it unchecked.
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool failRead;
        bool failWrite;
        const char* logLine;
        bool usesFallback;
        bool storeHoldsAKey;
    };
    // Proper base64 of 16 bytes, so it decodes without an error and is refused for its length
    // alone.
    const QString shortKey = QString::fromLatin1(QByteArray(16, '\x07').toBase64());
    const Case cases[] = {
        {"empty store", std::nullopt, false, false, "[INFO] EncryptionService - Created and saved new persistent key",
         false, true},
        {"stored key", vectorKey, false, false, "[INFO] EncryptionService - Using existing persistent key", false, true},
        {"16-byte key", shortKey, false, false, "[WARNING] EncryptionService - Invalid key length: 16, regenerating",
         false, true},
        {"bad base64", QStringLiteral("%%%"), false, false, "[ERROR] EncryptionService - Error decoding saved key: ",
         false, true},
        {"store refuses writes", std::nullopt, false, true, "[ERROR] EncryptionService - Error generating new key: ",
         true, false},
        {"store unreadable", std::nullopt, true, false, "[ERROR] EncryptionService - Error in async initialization: ",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.stored);
        f.store->failRead = c.failRead;
        f.store->failWrite = c.failWrite;
        // Started after the service was built, so the captured lines come from the initialisation
        // and what follows it.
        LogCapture log;
        f.initialize();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(f.preferences.contains(EncryptionService::legacyPreferenceKey));
        // In the two failing cases the store began empty and nothing could be written, so no key
        // may be found in it.
        EXPECT_EQ(isKeyText(f.store->value), c.storeHoldsAKey);
        if (c.stored && isKeyText(c.stored)) {
            EXPECT_EQ(f.store->value, c.stored) << "a good key is kept";
        }
        if (c.stored && !isKeyText(c.stored)) {
            EXPECT_NE(f.store->value, c.stored) << "a bad key is replaced";
        }

        // The key in use cannot be read from the service. A text that a service with just the
        // fallback key can open shows that the store's key was not used, and a failure to open it
        // shows the opposite.
        const QString sealed = f.service->encryptPassword("parola");
        if (c.usesFallback)
            EXPECT_EQ(fallbackOnly()->decryptPassword(sealed), "parola");
        else
            EXPECT_THROW(fallbackOnly()->decryptPassword(sealed), EncryptionException);

        log.clear();
        // This holds for the failing cases too: once initialised on the fallback key, the service
        // does not try the store again here.
        f.initialize();
        EXPECT_TRUE(log.lines().isEmpty()) << "a second initialisation returns at once";
    }
}

TEST(EncryptionService, KeyOfEarlierVersionsMovesOutOfThePreferences)
{
    {
        Fixture f;
        // The old key is looked for during the initialisation, so it has to be in place before
        // that.
        f.preferences.setText(EncryptionService::legacyPreferenceKey, vectorKey);
        LogCapture log;
        f.initialize();
        EXPECT_TRUE(log.contains("EncryptionService - Moved persistent key out of the preferences"));
        EXPECT_FALSE(f.preferences.contains(EncryptionService::legacyPreferenceKey));
        EXPECT_EQ(f.store->value, vectorKey);
        // Opening the prepared text shows that the moved key is also the one the service works
        // with, not merely the one it stored.
        EXPECT_EQ(f.service->decryptPassword(vectorPassword), QString::fromUtf8("Gizli parola: şifre123"));
    }
    {
        // The store cannot take it: the key stays where it was and still reads.
        Fixture f;
        f.store->failWrite = true;
        f.preferences.setText(EncryptionService::legacyPreferenceKey, vectorKey);
        LogCapture log;
        f.initialize();
        EXPECT_TRUE(log.contains("[ERROR] EncryptionService - Error moving key out of the preferences: "));
        // The copy in the preferences may go only after the store has taken the key; dropping it
        // here would lose every text encrypted with it.
        EXPECT_EQ(f.preferences.getText(EncryptionService::legacyPreferenceKey), vectorKey);
        EXPECT_EQ(f.service->decryptSessionData(vectorSession)["password"].toString(), "x");
    }
    {
        // A key already in the store wins; the copy in the preferences goes.
        Fixture f(vectorKey);
        // This key has the right length of 32 bytes, so it is passed over because the store
        // already has one and not because it is invalid.
        f.preferences.setText(EncryptionService::legacyPreferenceKey,
                              QString::fromLatin1(QByteArray(32, '\x01').toBase64()));
        f.initialize();
        EXPECT_FALSE(f.preferences.contains(EncryptionService::legacyPreferenceKey));
        EXPECT_EQ(f.service->decryptPassword(vectorEmpty), "");
    }
    {
        // A legacy key of the wrong length is dropped and a new key made.
        Fixture f;
        f.preferences.setText(EncryptionService::legacyPreferenceKey, QString::fromLatin1(QByteArray(16, 'k').toBase64()));
        LogCapture log;
        f.initialize();
        EXPECT_TRUE(log.contains("[WARNING] EncryptionService - Invalid key length: 16, regenerating"));
        EXPECT_FALSE(f.preferences.contains(EncryptionService::legacyPreferenceKey));
        // The wrong key leaves the preferences, and the store ends up with a newly made one of
        // full length.
        EXPECT_TRUE(isKeyText(f.store->value));
    }
}

TEST(EncryptionService, ResetLosesEarlierTexts)
{
    Fixture f;
    f.initialize();
    // A copy, because the reset replaces the value in the store.
    const auto before = f.store->value;
    const QString sealed = f.service->encryptPassword("eski parola ile şifrelenmiş uzun bir metin");
    LogCapture log;
    test::waitFor(f.service->resetEncryptionKey());
    // The capture begins just before the reset, so its first and last lines have to be the start
    // and the end of the reset itself.
    EXPECT_EQ(log.lines().first(), "[INFO] EncryptionService - Resetting encryption key");
    EXPECT_EQ(log.lines().last(), "[INFO] EncryptionService - Key reset completed");
    EXPECT_TRUE(isKeyText(f.store->value));
    EXPECT_NE(f.store->value, before);
    EXPECT_THROW(f.service->decryptPassword(sealed), EncryptionException);
    EXPECT_EQ(f.service->decryptPassword(f.service->encryptPassword("yeni")), "yeni");

    // A store that fails during the reset leaves the fallback key in place.
    f.store->failWrite = true;
    // The failure is logged and does not reach the caller, so the wait returns normally.
    // Afterwards the service must be on the fallback key, not on the one it used before the reset.
    log.clear();
    test::waitFor(f.service->resetEncryptionKey());
    EXPECT_TRUE(log.contains("[ERROR] EncryptionService - Error resetting key: "));
    EXPECT_EQ(fallbackOnly()->decryptPassword(f.service->encryptPassword("yedek")), "yedek");
}

TEST(EncryptionService, FallbackKeyComesFromThePhraseSetting)
{
    // Neither service is initialised and each has its own empty store, so the phrase is all that
    // the first two have in common. Its key must come out the same each time, or texts written on
    // the fallback key could not be read after a restart.
    const auto a = fallbackOnly(QStringLiteral("kurulum ifadesi A"));
    const auto alsoA = fallbackOnly(QStringLiteral("kurulum ifadesi A"));
    const auto b = fallbackOnly(QStringLiteral("kurulum ifadesi B"));
    const QString sealed = a->encryptPassword("ortak parola ile şifrelenmiş metin");
    EXPECT_EQ(alsoA->decryptPassword(sealed), "ortak parola ile şifrelenmiş metin");
    EXPECT_THROW(b->decryptPassword(sealed), EncryptionException);
}

TEST(EncryptionService, SecureTokens)
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{32}$"));
    QSet<QString> tokens;
    // 200 tokens of 32 characters are 6400 draws from 62 characters, about 103 for each, so a
    // character missing by chance is practically impossible.
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = EncryptionService::generateSecureToken();
        EXPECT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
        tokens.insert(token);
        for (const QChar c : token)
            seen.insert(c);
    }
    EXPECT_EQ(tokens.size(), 200);
    EXPECT_EQ(seen.size(), 62) << "every letter and digit can appear";
}

TEST(KeyFileStore, OwnerOnlyFileInAFolderOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither config nor qorin exists yet, so writing has to create both folders.
    const QString path = dir.path() + "/config/qorin/encryption.key";
    KeyFileStore store(path);
    // A missing file counts as no key, not as an error.
    EXPECT_EQ(test::waitFor(store.read()), std::nullopt);

    // The umask belongs to the whole process, so the old value goes back right after the write.
    // With 0 nothing is masked, and the 0600 and 0700 found below must come from the store itself.
    const mode_t previous = ::umask(0); // rights must not depend on the umask
    test::waitFor(store.write(vectorKey));
    ::umask(previous);

    struct stat info {};
    // Stops the test on failure, since the fields compared next would not have been filled in.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/config/qorin").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(test::waitFor(store.read()), vectorKey);
    // A single entry also shows that writing leaves no temporary file behind.
    EXPECT_EQ(QDir(dir.path() + "/config/qorin").entryList(QDir::Files), QStringList{"encryption.key"});

    // A copy with wider rights is narrowed when read and when written over.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_EQ(test::waitFor(store.read()), vectorKey);
    ::stat(QFile::encodeName(path).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::chmod(QFile::encodeName(path).constData(), 0666);
    test::waitFor(store.write(vectorKey));
    ::stat(QFile::encodeName(path).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    test::waitFor(store.remove());
    EXPECT_EQ(test::waitFor(store.read()), std::nullopt);
    // Removing a key that is already gone must not fail.
    test::waitFor(store.remove());
}

TEST(FallbackKeyStore, SecretStoreFirstKeyFileOtherwise)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/encryption.key";
    auto secret = std::make_unique<MemoryKeyStore>();
    // Kept to switch the failures on and off after the combined store has taken ownership.
    MemoryKeyStore* secretView = secret.get();
    FallbackKeyStore store(std::move(secret), std::make_unique<KeyFileStore>(path));

    // No secret store answers: the key goes to the file.
    secretView->failRead = secretView->failWrite = true;
    // The refusal of the first store must not reach the caller as long as the file can take the
    // key.
    test::waitFor(store.write(vectorKey));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(test::waitFor(store.read()), vectorKey);

    // It answers again: a key written there leaves no copy in the file.
    secretView->failRead = secretView->failWrite = false;
    EXPECT_EQ(test::waitFor(store.read()), vectorKey) << "an empty secret store falls through to the file";
    // Differs from the key in the file, so the reads below tell which of the two stores answered.
    const QString other = QString::fromLatin1(QByteArray(32, '\x02').toBase64());
    test::waitFor(store.write(other));
    // An old key left in the file would come back as soon as the secret store failed, and texts
    // encrypted with the new key would not open with it.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(secretView->value, other);
    EXPECT_EQ(test::waitFor(store.read()), other);

    test::waitFor(store.remove());
    EXPECT_EQ(test::waitFor(store.read()), std::nullopt);
}
