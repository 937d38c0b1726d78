#include "platform/core/preferences.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/preferences_session_storage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

TEST(SessionStorageTest, RememberedSessionIsRestoredAndItsFileIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("session.ini"));
    const QString url = QStringLiteral("http://abc.backend.example:9");
    const QJsonObject stored{{"access_token", "a.b.c"}, {"refresh_token", "r-1"}, {"expires_at", 1'750'000'000},
                             {"expires_in", 3600},      {"token_type", "bearer"},
                             {"user", QJsonObject{{"id", "u-1"}, {"email", "t@example.com"}}}};
    {
        auto storage = std::make_shared<PreferencesSessionStorage>(std::make_shared<SettingsPreferences>(file), file);
        BackendClient client(url, QStringLiteral("anon"), {false, true}, storage);
        EXPECT_EQ(client.auth().storageKey(), QStringLiteral("sb-abc-auth-token"));
        EXPECT_FALSE(client.auth().currentSession());
        storage->write(client.auth().storageKey(), QString::fromUtf8(QJsonDocument(stored).toJson()));
    }
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());

    auto storage = std::make_shared<PreferencesSessionStorage>(std::make_shared<SettingsPreferences>(file), file);
    BackendClient client(url, QStringLiteral("anon"), {false, true}, storage);
    const std::optional<BackendSession> session = client.auth().currentSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->accessToken, "a.b.c");
    EXPECT_EQ(session->refreshToken, "r-1");
    EXPECT_EQ(session->expiresAt, 1'750'000'000);
    EXPECT_EQ(session->user.id, "u-1");
    EXPECT_EQ(session->user.email, "t@example.com");

    // a client that keeps sessions for the run only neither reads nor writes the file
    BackendClient transient(url, QStringLiteral("anon"), {false, false});
    EXPECT_FALSE(transient.auth().currentSession());
}

TEST(SessionStorageTest, UnreadableRememberedSessionIsForgotten)
{
    auto preferences = std::make_shared<MemoryPreferences>();
    auto storage = std::make_shared<PreferencesSessionStorage>(preferences);
    const QString url = QStringLiteral("http://127.0.0.1:9");
    storage->write(QStringLiteral("sb-127-auth-token"), QStringLiteral("{\"refresh_token\": \"r\"}"));
    BackendClient client(url, QStringLiteral("anon"), {false, true}, storage);
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_FALSE(preferences->contains(QStringLiteral("sb-127-auth-token")));
}

} // namespace
