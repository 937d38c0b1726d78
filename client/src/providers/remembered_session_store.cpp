/*
 * Keeps one sign-in record as encrypted JSON in the preferences and turns it back into a snapshot
 * at a later start. Saving, renewing and migrating each build or change a record and hand it to
 * store, which encrypts and writes it. readSnapshot goes the other way, through checks of
 * onboarding, installation, device, required fields and age, and erases a record that fails one of
 * the last three. prepare may run first to do the decryption early; its result waits in
 * m_prepared, which store and clear drop so that no outdated copy lingers.
 */
#include "providers/remembered_session_store.h"

#include "platform/core/preferences.h"
#include "providers/auth_log.h"
#include "services/security/encryption_service.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonDocument>

namespace {

// A text value of the record, none for an absent, null or non-text one.
std::optional<QString> rememberedText(const QJsonObject& record, const char* key)
{
    const QJsonValue value = record.value(QLatin1String(key));
    // No conversion is tried: a number 42 in the record gives none, not "42".
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Writes an explicit null for none, so the key is in the record either way; rememberedText reads
// that null back as none.
QJsonValue rememberedOptional(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Both services are kept as references and must outlive the store.
RememberedSessionStore::RememberedSessionStore(Preferences& preferences, EncryptionService& encryption, ClockFn clock)
    : m_preferences(preferences), m_encryption(encryption), m_clock(std::move(clock))
{
}

QString RememberedSessionStore::timeText(const QDateTime& time)
{
    return DateTimeUtils::toIso(time);
}

QCoro::Task<std::optional<StoredSessionSnapshot>> RememberedSessionStore::readSnapshot(bool wantToken)
{
    const QString encryptedName = QString::fromLatin1(encryptedKey);
    // C++ does not allow co_await inside a catch handler, so a failed decryption is only noted
    // here and the key reset is awaited after the try block.
    bool resetKey = false;
    std::optional<StoredSessionSnapshot> snapshot;
    try {
        // An unset flag counts as not seen. This returns before anything is changed, so a stored
        // record survives an unfinished onboarding.
        if (m_preferences.getBool(QString::fromLatin1(onboardingSeenKey)) != true)
            co_return std::nullopt;
        // The flag reads the other way round from its name: unset or true means a fresh
        // installation, false means an earlier read has already been here. The first read clears
        // the record, writes false and gives none; the next one finds false and goes on.
        const std::optional<bool> installed = m_preferences.getBool(QString::fromLatin1(appInstalledKey));
        if (!installed || *installed) {
            AuthLog::info(QStringLiteral("Fresh installation detected, clearing restored session data"));
            clear();
            m_preferences.setBool(QString::fromLatin1(appInstalledKey), false);
            co_return std::nullopt;
        }

        // This has to come before the encrypted text is fetched: the migration may write that
        // text, and the same call then reads it and puts it through the checks below. A legacy
        // value that cannot be had as text becomes an empty string, which yields no record and is
        // just removed.
        if (m_preferences.contains(QString::fromLatin1(legacyKey))) {
            AuthLog::info(QStringLiteral("Found old unencrypted session while reading snapshot"));
            migrateOldSession(m_preferences.getText(QString::fromLatin1(legacyKey)).value_or(QString()));
        }
        const std::optional<QString> encrypted = m_preferences.getText(encryptedName);
        if (!encrypted)
            co_return std::nullopt;

        QJsonObject record;
        try {
            record = decryptRecord(*encrypted);
        } catch (const std::exception& e) {
            AuthLog::error(QStringLiteral("Failed to decrypt session data for snapshot"), e);
            resetKey = true;
        }
        if (!resetKey) {
            const auto drop = [this] { clear(); };
            const std::optional<QString> storedDevice = rememberedText(record, "deviceId");
            // A record without a device id passes; only a different id is rejected. If the stored
            // id was lost, deviceId() makes a new one, and a record bound to the old id is dropped
            // here.
            if (storedDevice && *storedDevice != deviceId()) {
                AuthLog::warning(QStringLiteral("Device ID mismatch detected while reading session snapshot"));
                drop();
                co_return std::nullopt;
            }
            // The login type decides which field holds the identifier. A record that names no type
            // is read as an e-mail one, and so is one with a type other than "phone".
            const QString loginType = rememberedText(record, "loginType").value_or(QStringLiteral("email"));
            const std::optional<QString> identifier =
                rememberedText(record, loginType == QLatin1String("phone") ? "phone" : "email");
            const std::optional<QString> timestamp = rememberedText(record, "timestamp");
            if (!identifier || identifier->isEmpty() || !timestamp) {
                AuthLog::warning(QStringLiteral("Saved session missing identifier/timestamp"));
                drop();
                co_return std::nullopt;
            }
            const std::optional<QDateTime> savedAt = DateTimeUtils::parseIso(*timestamp);
            if (!savedAt || !savedAt->isValid()) {
                AuthLog::warning(QStringLiteral("Invalid timestamp in saved session"));
                drop();
                co_return std::nullopt;
            }
            // Whole days, with the remainder cut off: 30 days and 23 hours are 2,674,800 seconds,
            // which gives 30 and still passes. The record expires once 31 full days have gone by.
            const qint64 ageDays = savedAt->secsTo(m_clock()) / 86400;
            if (ageDays > kMaxAgeDays) {
                AuthLog::info(QStringLiteral("Saved session snapshot expired (%1 days old)").arg(ageDays));
                drop();
                co_return std::nullopt;
            }
            // A form of earlier versions kept the password: it goes now, and
            // what is left serves the login screen only.
            if (record.contains(QStringLiteral("password"))) {
                record.remove(QStringLiteral("password"));
                // A failed write throws to the outer handler, so no snapshot is given out while
                // the password is still stored. The write also drops the prepared copy, and a
                // token wanted below is then decrypted afresh.
                store(record);
                AuthLog::info(QStringLiteral("Removed the stored password from the saved session"));
            }

            StoredSessionSnapshot found;
            if (wantToken) {
                // A record without a token is no error: refreshToken just stays empty. A token
                // that cannot be decrypted discards the whole record but, unlike an unreadable
                // record, does not reset the key.
                if (const std::optional<QString> token = rememberedText(record, "refreshToken")) {
                    try {
                        found.refreshToken = decryptToken(*token);
                    } catch (const std::exception& e) {
                        AuthLog::error(QStringLiteral("Failed to decrypt the sign-in token of the saved session"), e);
                        drop();
                        co_return std::nullopt;
                    }
                }
            }
            found.info.identifier = *identifier;
            found.info.loginType = loginType;
            found.info.displayName = rememberedText(record, "displayName");
            // Falls back to "name", a key that save() does not write, so records in another form
            // still show a name.
            if (!found.info.displayName)
                found.info.displayName = rememberedText(record, "name");
            found.info.role = rememberedText(record, "role");
            found.userId = rememberedText(record, "userId");
            snapshot = std::move(found);
        } else {
            // The unreadable record is erased before the key is reset below. If the erasing
            // throws, the outer handler returns and the reset is not reached.
            clear();
        }
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error reading saved session snapshot"), e);
        co_return std::nullopt;
    }
    if (resetKey) {
        // What the old key made cannot be read again: start with a new key.
        co_await m_encryption.resetEncryptionKey();
        AuthLog::info(QStringLiteral("Encryption key reset completed"));
        co_return std::nullopt;
    }
    // The prepared copy holds the token in clear, so it leaves memory once a read has succeeded.
    m_prepared.reset();
    co_return snapshot;
}

void RememberedSessionStore::prepare()
{
    m_prepared.reset();
    try {
        const std::optional<QString> encrypted = m_preferences.getText(QString::fromLatin1(encryptedKey));
        if (!encrypted)
            return;
        // Filled as a local and moved into the member only when complete: if the token fails to
        // decrypt, the record is given up with it and m_prepared stays empty. Each encrypted text
        // is kept beside its result for the later comparison.
        Prepared prepared{*encrypted, m_encryption.decryptSessionData(*encrypted), {}, {}};
        if (const std::optional<QString> token = rememberedText(prepared.record, "refreshToken")) {
            prepared.tokenText = *token;
            prepared.token = m_encryption.decryptPassword(*token);
        }
        m_prepared = std::move(prepared);
    } catch (const std::exception&) {
        // the read decrypts again and reports the failure itself
        m_prepared.reset();
    }
}

std::optional<QString> RememberedSessionStore::preparedRole() const
{
    return m_prepared ? rememberedText(m_prepared->record, "role") : std::nullopt;
}

QJsonObject RememberedSessionStore::decryptRecord(const QString& encrypted)
{
    // Comparing the encrypted texts shows whether the prepared record still belongs to what is
    // stored, without decrypting anything.
    if (m_prepared && m_prepared->encrypted == encrypted)
        return m_prepared->record;
    return m_encryption.decryptSessionData(encrypted);
}

QString RememberedSessionStore::decryptToken(const QString& encrypted)
{
    // token is tested as well as the text, because a record without a token leaves tokenText empty
    // and has no result to give.
    if (m_prepared && m_prepared->token && m_prepared->tokenText == encrypted)
        return *m_prepared->token;
    return m_encryption.decryptPassword(encrypted);
}

void RememberedSessionStore::save(const RememberedSession& session)
{
    const bool phone = session.loginType == QLatin1String("phone");
    // The clock is read once, so both stamps of a new record are equal. readSnapshot measures the
    // age from "timestamp".
    const QString now = timeText(m_clock());
    QJsonObject record;
    // This choice must agree with "loginType" below, which readSnapshot uses to find the field
    // again. A type other than "phone" is written as "email" in both places.
    record.insert(phone ? QStringLiteral("phone") : QStringLiteral("email"), session.identifier);
    record.insert(QStringLiteral("refreshToken"), m_encryption.encryptPassword(session.refreshToken));
    record.insert(QStringLiteral("timestamp"), now);
    record.insert(QStringLiteral("lastActivity"), now);
    record.insert(QStringLiteral("version"), QLatin1String(phone ? phoneVersion : emailVersion));
    record.insert(QStringLiteral("deviceId"), deviceId());
    record.insert(QStringLiteral("userId"), rememberedOptional(session.userId));
    record.insert(QStringLiteral("loginType"), phone ? QStringLiteral("phone") : QStringLiteral("email"));
    record.insert(QStringLiteral("displayName"), rememberedOptional(session.displayName));
    record.insert(QStringLiteral("role"),
                  session.role ? QJsonValue(toWire(*session.role)) : QJsonValue(QJsonValue::Null));
    store(record);
}

// Changes the stored record instead of building a new one, so fields it does not set, such as the
// user id and role, survive; save() starts from an empty object.
bool RememberedSessionStore::renew(const std::optional<QString>& refreshToken)
{
    if (!m_preferences.contains(QString::fromLatin1(encryptedKey)))
        return false;
    QJsonObject record = decryptStored();
    const QString now = timeText(m_clock());
    record.insert(QStringLiteral("timestamp"), now);
    record.insert(QStringLiteral("lastActivity"), now);
    // An empty token counts as none given, and the token already in the record is kept.
    if (refreshToken && !refreshToken->isEmpty())
        record.insert(QStringLiteral("refreshToken"), m_encryption.encryptPassword(*refreshToken));
    store(record);
    return true;
}

void RememberedSessionStore::clear()
{
    m_prepared.reset();
    m_preferences.remove(QString::fromLatin1(encryptedKey));
    m_preferences.remove(QString::fromLatin1(legacyKey));
}

QString RememberedSessionStore::deviceId()
{
    const QString key = QString::fromLatin1(deviceIdKey);
    try {
        if (const std::optional<QString> stored = m_preferences.getText(key); stored && !stored->isEmpty())
            return *stored;
        const QString made = EncryptionService::generateSecureToken();
        // An id that was not stored would be different on the next call, and records bound to it
        // would be dropped as foreign. A failed write is therefore an error and leads to the
        // fallback below.
        if (!m_preferences.setText(key, made))
            throw AppException(QStringLiteral("The device id could not be stored"));
        return made;
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error getting device ID"), e);
    }
    // The fallback is a fixed text, so a record saved under it still matches in a later read that
    // also falls back.
    return QStringLiteral("unknown_device");
}

void RememberedSessionStore::migrateOldSession(const QString& legacyText)
{
    try {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(legacyText.toUtf8(), &parseError);
        const std::optional<QString> email =
            document.isObject() ? rememberedText(document.object(), "email") : std::nullopt;
        // An encrypted record that already exists wins, and the legacy one is then only removed.
        // Malformed text gives no JSON object, hence no e-mail, and ends the same way.
        if (email && !email->isEmpty() && !m_preferences.contains(QString::fromLatin1(encryptedKey))) {
            const QString now = timeText(m_clock());
            QJsonObject record;
            record.insert(QStringLiteral("email"), *email);
            // The age counts from the migration, as no time is read from the legacy text. No
            // refresh token is written either.
            record.insert(QStringLiteral("timestamp"), now);
            record.insert(QStringLiteral("lastActivity"), now);
            record.insert(QStringLiteral("version"), QLatin1String(emailVersion));
            record.insert(QStringLiteral("deviceId"), deviceId());
            record.insert(QStringLiteral("userId"), QJsonValue::Null);
            record.insert(QStringLiteral("loginType"), QStringLiteral("email"));
            record.insert(QStringLiteral("displayName"), QJsonValue::Null);
            record.insert(QStringLiteral("role"), QJsonValue::Null);
            store(record);
            AuthLog::info(QStringLiteral("Successfully migrated old session to encrypted storage"));
        }
    } catch (const std::exception& e) {
        AuthLog::error(QStringLiteral("Error migrating old session"), e);
    }
    // It held the password in clear text: it goes in every case.
    m_preferences.remove(QString::fromLatin1(legacyKey));
}

void RememberedSessionStore::store(const QJsonObject& record)
{
    m_prepared.reset();
    // The encryption runs before setText is entered, so if it throws, the text already stored is
    // unchanged.
    if (!m_preferences.setText(QString::fromLatin1(encryptedKey), m_encryption.encryptSessionData(record)))
        throw AppException(QStringLiteral("The remembered session could not be stored"));
}

// Decrypts what is stored now and does not use the prepared copy. A missing text throws here,
// where readSnapshot would give none.
QJsonObject RememberedSessionStore::decryptStored()
{
    const std::optional<QString> encrypted = m_preferences.getText(QString::fromLatin1(encryptedKey));
    if (!encrypted)
        throw AppException(QStringLiteral("No remembered session is stored"));
    return m_encryption.decryptSessionData(*encrypted);
}
