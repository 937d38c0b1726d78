/*
 * Drives RememberedSessionStore against preferences, a key and a clock held in memory, and checks
 * what it writes, hands back and throws away. RememberedDevice is the shared setup: its store, its
 * encryption and its direct edits work on one MemoryPreferences, so a test can save through the
 * store, alter the text behind it and read again. Outcomes are taken from the snapshot returned,
 * from whether the encrypted record is still there, and from the log lines. A read can itself
 * delete or rewrite the record, so the order of save, change, read and check matters.
 */
#include "startup_fixture.h"

#include "providers/remembered_session_store.h"
#include "utils/date_time_utils.h"

#include <gtest/gtest.h>

using startup_test::TestClock;

namespace {

// Also searched for as plain text in all the preferences, so it has to stay a string that no other
// saved value contains.
const QString kRememberedToken = QStringLiteral("refresh-token-7d1c9e");

// The device side of remembered sessions: preferences, key and clock in memory.
struct RememberedDevice {
    // The order of these four members matters: they are built from top to bottom, encryption takes
    // preferences, and store takes all three before it.
    TestClock clock;
    MemoryPreferences preferences;
    std::unique_ptr<EncryptionService> encryption = startup_test::memoryEncryption(preferences);
    RememberedSessionStore store{preferences, *encryption, clock.fn()};

    // A new device is already past its first start; without these marks a read would refuse or
    // drop whatever a test saves.
    RememberedDevice() { startedBefore(); }
    void startedBefore()
    {
        // Both marks count at a read. The install mark has three states: false means a known
        // installation, while a missing mark and true both count as a fresh one and cost the
        // session. Writing false is therefore not the same as leaving the mark out.
        preferences.setBool(QStringLiteral("has_seen_onboarding"), true);
        preferences.setBool(QStringLiteral("is_app_installed"), false);
    }
    void saveEmailSession()
    {
        store.save({QStringLiteral("ayse@firma.example"), QStringLiteral("email"), kRememberedToken,
                    QStringLiteral("user-1"), QStringLiteral("Ayşe Yılmaz"), UserRole::manager});
    }
    bool stored() const { return preferences.contains(QStringLiteral("auth_session_data_encrypted")); }
    // Opens the outer encryption only, so the refresh token inside is still encrypted. The stored
    // text is dereferenced unchecked: call it only while stored() is true.
    QJsonObject record() const
    {
        return encryption->decryptSessionData(*preferences.getText(QStringLiteral("auth_session_data_encrypted")));
    }
    // Edits the record behind the store's back, with the same key, so the store meets a text that
    // decrypts well but that it did not write. Needs a stored record, as record() does.
    void rewrite(const std::function<void(QJsonObject&)>& change)
    {
        QJsonObject r = record();
        change(r);
        preferences.setText(QStringLiteral("auth_session_data_encrypted"), encryption->encryptSessionData(r));
    }
    // Waits until the store's task has finished, so the deletions and log lines of the read can be
    // checked right after it.
    std::optional<StoredSessionSnapshot> read(bool wantToken = true)
    {
        return test::waitFor(store.readSnapshot(wantToken));
    }
    // Every text the preferences hold, for looking for secrets.
    QString everything() const
    {
        // Takes keys as well as values, one "key=value" line per entry, so a secret is found under
        // whatever name it was kept.
        QString all;
        for (auto it = preferences.values().cbegin(); it != preferences.values().cend(); ++it)
            all += it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char('\n');
        return all;
    }
};

} // namespace

TEST(RememberedSession, RecordKeepsTheRefreshTokenEncryptedAndNeverAPassword)
{
    RememberedDevice d;
    d.saveEmailSession();
    // Kept from the first save, to be compared with the text of the second one below.
    const QString firstText = *d.preferences.getText("auth_session_data_encrypted");
    const QJsonObject record = d.record();
    EXPECT_EQ(record.value("email").toString(), "ayse@firma.example");
    EXPECT_EQ(record.value("loginType").toString(), "email");
    EXPECT_EQ(record.value("version").toString(), "4.0");
    EXPECT_EQ(record.value("role").toString(), "manager");
    EXPECT_EQ(record.value("userId").toString(), "user-1");
    EXPECT_EQ(record.value("displayName").toString(), "Ayşe Yılmaz");
    // The record carries the id of the device that made it; a read compares it with the one in the
    // preferences.
    EXPECT_EQ(record.value("deviceId").toString(), *d.preferences.getText("device_id"));
    EXPECT_EQ(record.value("timestamp"), record.value("lastActivity"));
    EXPECT_FALSE(record.contains("password"));
    EXPECT_NE(record.value("refreshToken").toString(), kRememberedToken) << "encrypted once more on its own";
    // Two layers are undone here: record() opened the session data, decryptPassword opens the
    // token within it.
    EXPECT_EQ(d.encryption->decryptPassword(record.value("refreshToken").toString()), kRememberedToken);
    EXPECT_FALSE(d.everything().contains(kRememberedToken));

    const QString deviceId = *d.preferences.getText("device_id");
    EXPECT_EQ(deviceId.size(), 32);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{32}$").match(deviceId).hasMatch());

    // The same values are saved again without advancing the clock, so a different text has to come
    // from the encryption and not from the content.
    d.saveEmailSession();
    EXPECT_NE(*d.preferences.getText("auth_session_data_encrypted"), firstText) << "fresh vectors at each save";
    EXPECT_EQ(*d.preferences.getText("device_id"), deviceId) << "the device id is made once";

    const std::optional<StoredSessionSnapshot> snapshot = d.read();
    // Stops the test here when nothing was read, because the lines below dereference the snapshot.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->info, (SavedSessionInfo{"ayse@firma.example", "email", QString("Ayşe Yılmaz"), QString("manager")}));
    EXPECT_EQ(snapshot->refreshToken, kRememberedToken);
    EXPECT_EQ(snapshot->userId, QString("user-1"));
    EXPECT_FALSE(d.read(false)->refreshToken) << "the summary alone never decrypts the token";
}

TEST(RememberedSession, ReadingDropsWhatMayNotBeUsed)
{
    using Prepare = std::function<void(RememberedDevice&)>;
    // One way to spoil a saved session and what a single read makes of it.
    struct Case {
        const char* name;
        Prepare prepare;
        bool usable;
        // Separate from usable, because the two onboarding cases give nothing and still leave the
        // record in place for later.
        bool keptAfter;
        // Left empty where no particular line is expected; the check is then skipped.
        QString logLine;
    };
    // The age counts in whole days. 30 * 86400 + 3600 seconds is 30 days and one hour, which is
    // still 30 days and accepted; 31 * 86400 seconds is 31 days and dropped. A record without a
    // device id is accepted, but one whose id differs from the device's is not. A missing or
    // unreadable time stamp drops the record, since its age can't be told.
    const Case cases[] = {
        {"a valid session", [](RememberedDevice&) {}, true, true, {}},
        {"before the onboarding: left alone",
         [](RememberedDevice& d) { d.preferences.remove("has_seen_onboarding"); }, false, true, {}},
        {"onboarding not finished: left alone",
         [](RememberedDevice& d) { d.preferences.setBool("has_seen_onboarding", false); }, false, true, {}},
        {"fresh installation (no install mark)", [](RememberedDevice& d) { d.preferences.remove("is_app_installed"); },
         false, false, "[INFO] AuthProvider - Fresh installation detected, clearing restored session data"},
        {"fresh installation (install mark set)",
         [](RememberedDevice& d) { d.preferences.setBool("is_app_installed", true); }, false, false,
         "[INFO] AuthProvider - Fresh installation detected, clearing restored session data"},
        {"exactly 30 days old", [](RememberedDevice& d) { d.clock.advance(30 * 86400 + 3600); }, true, true, {}},
        {"31 days old", [](RememberedDevice& d) { d.clock.advance(31 * 86400); }, false, false,
         "[INFO] AuthProvider - Saved session snapshot expired (31 days old)"},
        {"made on another device", [](RememberedDevice& d) { d.preferences.setText("device_id", QString(32, 'x')); },
         false, false, "[WARNING] AuthProvider - Device ID mismatch detected while reading session snapshot"},
        {"without a device id", [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.remove("deviceId"); }); },
         true, true, {}},
        {"without a time stamp", [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.remove("timestamp"); }); },
         false, false, "[WARNING] AuthProvider - Saved session missing identifier/timestamp"},
        {"without an identifier", [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.remove("email"); }); },
         false, false, "[WARNING] AuthProvider - Saved session missing identifier/timestamp"},
        {"a time stamp that is no time",
         [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.insert("timestamp", "gestern"); }); }, false,
         false, "[WARNING] AuthProvider - Invalid timestamp in saved session"},
        {"a damaged token layer",
         [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.insert("refreshToken", "bm90IGEgdG9rZW4="); }); },
         false, false, "[ERROR] AuthProvider - Failed to decrypt the sign-in token of the saved session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RememberedDevice d;
        d.saveEmailSession();
        c.prepare(d);
        // Begins after the save and the change, so the lines collected come from the read alone.
        LogCapture log;
        EXPECT_EQ(d.read().has_value(), c.usable) << log.lines().join('\n').toStdString();
        // Checked after the read, because it is the read that drops the record.
        EXPECT_EQ(d.stored(), c.keptAfter);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().contains(c.logLine)) << log.lines().join('\n').toStdString();
        }
        // Chosen by the start of the case name, so renaming those two cases would silently skip
        // this part. The read that drops the session also sets the install mark to false, which is
        // why the session saved next survives its own read.
        if (QString(c.name).startsWith("fresh installation")) {
            EXPECT_EQ(d.preferences.getBool("is_app_installed"), false);
            d.saveEmailSession();
            EXPECT_TRUE(d.read()) << "only the first start of the installation drops it";
        }
    }
}

TEST(RememberedSession, ASessionOfAnotherKeyIsDroppedAndTheKeyMadeAnew)
{
    RememberedDevice d;
    d.saveEmailSession();
    // The key of the installation was replaced (another key store, the same preferences).
    auto other = startup_test::memoryEncryption(d.preferences);
    // Shares the preferences and the clock with d.store but not the key, so it finds the record
    // and can't open it.
    RememberedSessionStore store(d.preferences, *other, d.clock.fn());
    LogCapture log;
    EXPECT_FALSE(test::waitFor(store.readSnapshot(true)));
    // Asking d works here although the other store did the read: both look at the same
    // preferences.
    EXPECT_FALSE(d.stored());
    EXPECT_TRUE(log.contains("[ERROR] AuthProvider - Failed to decrypt session data for snapshot"));
    EXPECT_TRUE(log.contains("[INFO] EncryptionService - Resetting encryption key"));
    EXPECT_TRUE(log.contains("[INFO] AuthProvider - Encryption key reset completed"));
}

TEST(RememberedSession, EarlierFormsLoseTheirPasswordOnTheFirstRead)
{
    struct Case {
        const char* name;
        std::function<void(RememberedDevice&)> prepare;
        // What the login screen could still show; none when the old form held nothing to identify
        // the user by.
        std::optional<QString> identifier;
        QString logLine;
    };
    // The first three cases sit under the clear-text key, the last under the encrypted one. Only a
    // form with an e-mail or a phone number leaves a snapshot; the other two are removed without
    // one.
    const Case cases[] = {
        {"clear-text form with e-mail and password",
         [](RememberedDevice& d) {
             d.preferences.setText("auth_session_data", R"({"email":"eski@firma.example","password":"Acik-Sifre-1"})");
         },
         QString("eski@firma.example"), "[INFO] AuthProvider - Successfully migrated old session to encrypted storage"},
        {"clear-text form without an e-mail",
         [](RememberedDevice& d) { d.preferences.setText("auth_session_data", R"({"password":"Acik-Sifre-1"})"); },
         std::nullopt, "[INFO] AuthProvider - Found old unencrypted session while reading snapshot"},
        {"clear-text form that is not JSON",
         [](RememberedDevice& d) { d.preferences.setText("auth_session_data", "Acik-Sifre-1"); }, std::nullopt,
         "[INFO] AuthProvider - Found old unencrypted session while reading snapshot"},
        {"encrypted form of an earlier version with its password",
         [](RememberedDevice& d) {
             // Made to pass the other checks of a read: two days old, well within 30, and with
             // this device's own id. What remains to be seen is the treatment of its password and
             // of its older field names, phone and name.
             QJsonObject old{{"phone", "0532 123 45 67"},
                             {"password", d.encryption->encryptPassword("Acik-Sifre-1")},
                             {"timestamp", RememberedSessionStore::timeText(d.clock.now->addDays(-2))},
                             {"version", "3.1"},
                             {"deviceId", d.store.deviceId()},
                             {"loginType", "phone"},
                             {"name", "Eski Kullanıcı"}};
             d.preferences.setText("auth_session_data_encrypted", d.encryption->encryptSessionData(old));
         },
         QString("0532 123 45 67"), "[INFO] AuthProvider - Removed the stored password from the saved session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RememberedDevice d;
        c.prepare(d);
        LogCapture log;
        const std::optional<StoredSessionSnapshot> snapshot = d.read();
        EXPECT_TRUE(log.lines().contains(c.logLine)) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(d.preferences.contains("auth_session_data")) << "the clear-text form is gone";
        // Compares the identifier or its absence in one step, so a snapshot where none is expected
        // fails as well.
        EXPECT_EQ(snapshot ? std::optional<QString>(snapshot->info.identifier) : std::nullopt, c.identifier);
        if (snapshot) {
            EXPECT_FALSE(snapshot->refreshToken) << "no credential left to sign in with";
            // The password of the earlier encrypted form was itself encrypted, so the text search
            // below could not find it; the record has to be opened and its fields looked at.
            EXPECT_FALSE(d.record().contains("password"));
        }
        const QString everything = d.everything();
        // Catches a password left in clear text under any key, for example in a copy of the old
        // form.
        EXPECT_FALSE(everything.contains("Acik-Sifre-1"));
        if (c.identifier && d.stored()) {
            EXPECT_FALSE(d.encryption->decryptSessionData(*d.preferences.getText("auth_session_data_encrypted"))
                             .contains("password"));
        }
    }
    // The migrated form keeps its summary for the login screen on later reads.
    RememberedDevice d;
    d.preferences.setText("auth_session_data", R"({"email":"eski@firma.example","password":"Acik-Sifre-1"})");
    // Its result is not needed: this read does the migration, and the next one has to manage with
    // what the migration wrote.
    d.read();
    const std::optional<StoredSessionSnapshot> again = d.read(false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->info.identifier, "eski@firma.example");
    // The old text held no login type; the migration has to supply it.
    EXPECT_EQ(again->info.loginType, "email");
}

TEST(RememberedSession, RenewalMovesTheAgeAndTakesTheNewToken)
{
    RememberedDevice d;
    // Renewing must not create a record: without a saved session it returns false and writes
    // nothing.
    EXPECT_FALSE(d.store.renew(QString("anything"))) << "nothing remembered, nothing made";
    EXPECT_FALSE(d.stored());
    d.saveEmailSession();
    // Each step stays below the 30-day limit while both together, 58 days, exceed it. The read
    // further down can succeed only if the renewal restarted the count.
    d.clock.advance(29 * 86400);
    ASSERT_TRUE(d.store.renew(QString("rotated-token")));
    d.clock.advance(29 * 86400);
    const std::optional<StoredSessionSnapshot> snapshot = d.read();
    ASSERT_TRUE(snapshot) << "58 days after the save, 29 after the renewal";
    EXPECT_EQ(snapshot->refreshToken, QString("rotated-token"));
    // The stored time is that of the renewal: 29 * 86400 = 2505600 seconds before now, not 58
    // days.
    EXPECT_EQ(DateTimeUtils::parseIso(d.record().value("timestamp").toString())->secsTo(*d.clock.now), 29 * 86400);
    ASSERT_TRUE(d.store.renew(std::nullopt));
    EXPECT_EQ(d.read()->refreshToken, QString("rotated-token")) << "a renewal without a token keeps the token";
}

// A session decrypted ahead of its read is what that read gives, only while
// the stored text is the one decrypted; its checks (age, device) still apply.
TEST(RememberedSession, APreparedReadGivesWhatIsStoredAtTheRead)
{
    // Each change falls between prepare() and the read, the gap in which a session decrypted ahead
    // can go out of date.
    const struct {
        const char* name;
        std::function<void(RememberedDevice&)> afterPrepare;
        std::optional<QString> token; // none: nothing usable is read
    } cases[] = {
        {"nothing changed", [](RememberedDevice&) {}, kRememberedToken},
        {"a renewal meanwhile", [](RememberedDevice& d) { d.store.renew(QString("rotated-token")); },
         QString("rotated-token")},
        {"another store wrote it meanwhile",
         [](RememberedDevice& d) { d.rewrite([](QJsonObject& r) { r.insert("refreshToken", QJsonValue()); }); },
         std::nullopt},
        {"removed meanwhile", [](RememberedDevice& d) { d.store.clear(); }, std::nullopt},
        {"grown too old meanwhile", [](RememberedDevice& d) { d.clock.advance(31 * 86400); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RememberedDevice d;
        d.saveEmailSession();
        // Nothing of the prepared session is handed back here; it shows only in what the read
        // gives.
        d.store.prepare();
        c.afterPrepare(d);
        const std::optional<StoredSessionSnapshot> snapshot = d.read();
        // A missing snapshot and a snapshot without a token count the same here: either way there
        // is nothing to sign in with.
        EXPECT_EQ(snapshot ? snapshot->refreshToken : std::nullopt, c.token);
    }
    {
        SCOPED_TRACE("a session of another key: prepared or not, it is dropped");
        RememberedDevice d;
        d.saveEmailSession();
        auto other = startup_test::memoryEncryption(d.preferences);
        RememberedSessionStore store(d.preferences, *other, d.clock.fn());
        // Set up before prepare(), so that its silence can be checked.
        LogCapture log;
        store.prepare();
        EXPECT_TRUE(log.lines().isEmpty()) << "preparing tells nothing";
        EXPECT_TRUE(d.stored()) << "and changes nothing";
        // The loss is reported and carried out by the read, not by the preparation before it.
        EXPECT_FALSE(test::waitFor(store.readSnapshot(true)));
        EXPECT_FALSE(d.stored());
        EXPECT_TRUE(log.contains("[ERROR] AuthProvider - Failed to decrypt session data for snapshot"));
    }
}
