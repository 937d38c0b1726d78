#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/session_storage.h"
#include "services/session_expiry_handler.h"
#include "services/session_manager_service.h"
#include "support/manual_timers.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct RecordingExpiryHandler : ISessionExpiryHandler, TaskOwner {
    int calls = 0;
    OwnedTask<void> handleSessionExpiry() override
    {
        ++calls;
        co_return;
    }
};

// A backend client that holds a remembered session but whose backend cannot be
// reached (nothing listens on port 9): every refresh fails.
struct OfflineClient {
    std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
    std::unique_ptr<BackendClient> client;

    explicit OfflineClient(std::optional<qint64> expiresAt, QString refreshToken = QStringLiteral("r-1"))
    {
        const QString url = QStringLiteral("http://127.0.0.1:9");
        QJsonObject session{{"access_token", "a.b.c"}, {"refresh_token", refreshToken}, {"token_type", "bearer"},
                            {"user", QJsonObject{{"id", "u-1"}}}};
        if (expiresAt)
            session.insert("expires_at", *expiresAt);
        BackendClient probe(url, QStringLiteral("anon"), {false, false});
        storage->write(probe.auth().storageKey(), QString::fromUtf8(QJsonDocument(session).toJson()));
        client = std::make_unique<BackendClient>(url, QStringLiteral("anon"), BackendClientOptions{false, true}, storage);
    }
};

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'750'000'000);

TEST(SessionManagerTest, ReauthIsTriggeredByTheFlagOrKnownErrorTexts)
{
    struct Case {
        QJsonObject result;
        bool expected;
    };
    const Case cases[] = {
        {{{"requiresReauth", true}}, true},
        {{{"error", "JWT expired"}}, true},
        {{{"error", "jwt expired"}}, false},
        {{{"error", "AuthSessionMissingException(message: Auth session missing!, statusCode: 400)"}}, true},
        {{{"error", "Session expired - re-authentication required"}, {"requiresReauth", false}}, true},
        {{{"error", "x missing sub claim"}}, true},
        {{{"error", "invalid token"}}, false},
        {{{"error", "Authorization failed: 403"}, {"requiresReauth", false}}, false},
        {{{"success", false}}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionManagerService::shouldTriggerReauth(c.result), c.expected)
            << QJsonDocument(c.result).toJson(QJsonDocument::Compact).toStdString();
}

TEST(SessionManagerTest, HandleAuthErrorSignsOutOnlyWhenAsked)
{
    OfflineClient offline(kNow.toSecsSinceEpoch() + 3600);
    RecordingExpiryHandler handler;
    SessionManagerService monitor(*offline.client, [] { return kNow; }, 1h);
    monitor.setExpiryHandler(&handler);
    monitor.startSessionMonitoring();

    test::waitFor(monitor.handleAuthError(QJsonObject{{"error", "jwt expired"}}));
    EXPECT_EQ(handler.calls, 0);
    EXPECT_TRUE(monitor.isMonitoring());

    // an answer to a session that has ended since ends nothing
    ASSERT_FALSE(monitor.currentAccessToken().isEmpty());
    for (const QString& sentWith : {QString(), QStringLiteral("an-earlier-token")}) {
        test::waitFor(monitor.handleAuthError(QJsonObject{{"error", "JWT expired"}}, sentWith));
        EXPECT_EQ(handler.calls, 0) << sentWith.toStdString();
        EXPECT_TRUE(monitor.isMonitoring());
    }

    LogCapture log;
    test::waitFor(monitor.handleAuthError(QJsonObject{{"error", "JWT expired"}}));
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(log.lines(), (QStringList{"[WARNING] SessionManagerService - Authentication error requires re-auth: JWT expired",
                                        "[WARNING] SessionManagerService - Handling session expiry"}));
}

TEST(SessionManagerTest, StatusReportsExpiryInWholeMinutes)
{
    {
        BackendClient none(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {false, false});
        SessionManagerService monitor(none, [] { return kNow; });
        EXPECT_EQ(monitor.getSessionStatus(), (QJsonObject{{"isValid", false}, {"error", "No session found"}}));
    }
    struct Case {
        qint64 expiresIn;
        qint64 minutes;
        bool expired;
        bool needsRefresh;
    };
    const Case cases[] = {{-30, 0, true, true}, {-61, -1, true, true}, {599, 9, false, true}, {600, 10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        OfflineClient offline(kNow.toSecsSinceEpoch() + c.expiresIn);
        SessionManagerService monitor(*offline.client, [] { return kNow; });
        const QJsonObject status = monitor.getSessionStatus();
        EXPECT_EQ(status["isValid"], true);
        EXPECT_EQ(status["hasRefreshToken"], true);
        EXPECT_EQ(status["consecutiveFailures"], 0);
        EXPECT_TRUE(status["lastSuccessfulCheck"].isNull());
        EXPECT_EQ(status["minutesUntilExpiry"].toInteger(), c.minutes);
        EXPECT_EQ(status["isExpired"], c.expired);
        EXPECT_EQ(status["needsRefresh"], c.needsRefresh);
        EXPECT_TRUE(status["expiresAt"].toString().endsWith(QLatin1Char('Z'))); // an instant with its offset
    }
    OfflineClient noExpiry(std::nullopt, QString());
    SessionManagerService monitor(*noExpiry.client, [] { return kNow; });
    const QJsonObject status = monitor.getSessionStatus();
    EXPECT_EQ(status["hasRefreshToken"], false);
    EXPECT_FALSE(status.contains("expiresAt"));
    EXPECT_FALSE(status.contains("isExpired"));
}

// Starts the monitor, gives its timer one tick and waits until that check has
// logged one of the given fragments, then stops it.
QStringList firstCheck(SessionManagerService& monitor, test::ManualTimers& timers, const QStringList& endings)
{
    LogCapture log;
    monitor.startSessionMonitoring();
    timers.fireAll();
    const bool done = QTest::qWaitFor(
        [&] {
            for (const QString& ending : endings)
                if (log.contains(ending))
                    return true;
            return false;
        },
        test::kPatienceMs);
    monitor.stopSessionMonitoring();
    EXPECT_TRUE(done);
    return log.lines();
}

TEST(SessionManagerTest, RefreshesBelowTenMinutesLeft)
{
    struct Case {
        qint64 left;
        const char* firstLine;
    };
    const Case cases[] = {
        {600, nullptr},
        {3600, nullptr},
        {599, "[INFO] SessionManagerService - Token expires in 9 minutes, attempting refresh"},
        {-180, "[WARNING] SessionManagerService - Token has expired 3 minutes ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        OfflineClient offline(kNow.toSecsSinceEpoch() + c.left);
        QDateTime clock = kNow;
        test::ManualTimers timers;
        SessionManagerService monitor(*offline.client, [&clock] { return clock; },
                                      SessionManagerService::kDefaultCheckInterval, timers.factory());
        // with ten minutes or more left a check refreshes nothing and logs nothing
        if (!c.firstLine) {
            LogCapture log;
            monitor.startSessionMonitoring();
            ASSERT_EQ(timers.active(), 1);
            EXPECT_EQ(timers.alive().first()->interval(), 3min);
            // a check counts as a success: the last success moves to the clock's new time
            const QJsonValue atStart = monitor.getSessionStatus()["lastSuccessfulCheck"];
            clock = kNow.addSecs(-60); // a minute more left, still no refresh
            timers.fireAll();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const QJsonValue last = monitor.getSessionStatus()["lastSuccessfulCheck"];
                    return last.isString() && last != atStart;
                },
                test::kPatienceMs));
            monitor.stopSessionMonitoring();
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
            continue;
        }
        const QStringList lines = firstCheck(monitor, timers, {QStringLiteral("Session check failure")});
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.firstLine));
        // the backend is unreachable here, so the refresh counts as a failure
        EXPECT_TRUE(lines.contains(QStringLiteral("[ERROR] SessionManagerService - Error refreshing token via Supabase")));
        EXPECT_TRUE(lines.contains(QStringLiteral("[WARNING] SessionManagerService - Session check failure 1/3")));
    }
}

TEST(SessionManagerTest, ThreeConsecutiveFailuresSignOut)
{
    OfflineClient offline(kNow.toSecsSinceEpoch() - 180);
    QDateTime clock = kNow;
    RecordingExpiryHandler handler;
    test::ManualTimers timers;
    SessionManagerService monitor(*offline.client, [&clock] { return clock; },
                                  SessionManagerService::kDefaultCheckInterval, timers.factory());
    monitor.setExpiryHandler(&handler);
    LogCapture log;
    monitor.startSessionMonitoring();
    // One tick, and the check it starts has ended with this many failures.
    const auto tick = [&](int failures) {
        timers.fireAll();
        return QTest::qWaitFor([&] { return monitor.consecutiveFailures() == failures; }, test::kPatienceMs);
    };

    // one failure, then a success in between: the failures must be consecutive
    ASSERT_TRUE(tick(1));
    monitor.startSessionMonitoring(); // a second start keeps the timer and its count
    EXPECT_EQ(timers.made(), 1);
    EXPECT_EQ(monitor.consecutiveFailures(), 1);
    clock = kNow.addSecs(-3600); // an hour left
    ASSERT_TRUE(tick(0));
    EXPECT_TRUE(monitor.getSessionStatus()["lastSuccessfulCheck"].isString());
    EXPECT_EQ(handler.calls, 0);

    clock = kNow;
    ASSERT_TRUE(tick(1));
    ASSERT_TRUE(tick(2));
    EXPECT_EQ(handler.calls, 0);
    timers.fireAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.calls > 0; }, test::kPatienceMs));
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(log.lines().count(QStringLiteral("[WARNING] SessionManagerService - Session check failure 1/3")), 2);
    EXPECT_EQ(log.lines().count(QStringLiteral("[WARNING] SessionManagerService - Session check failure 2/3")), 1);
    EXPECT_TRUE(log.contains(
        QStringLiteral("[ERROR] SessionManagerService - Max consecutive failures reached, forcing session expiry")));
    // stopped: its timer is gone, so no further checks run
    EXPECT_EQ(timers.active(), 0);
}

TEST(SessionManagerBackendTest, SuccessfulRefreshCountsAsSuccess)
{
    backend::testing::TestBackend server;
    const backend::testing::TestUser user = server.createUser(QStringLiteral("technician"));
    BackendClient client(server.baseUrl(), QString::fromLatin1(server.anonKey()), {false, false});
    const BackendSession before = test::waitFor(client.auth().signInWithPassword(user.email, user.password));
    // nine minutes and some seconds before the token runs out
    const QDateTime clock = QDateTime::fromSecsSinceEpoch(*before.expiresAt - 590);
    test::ManualTimers timers;
    SessionManagerService monitor(client, [clock] { return clock; }, SessionManagerService::kDefaultCheckInterval,
                                  timers.factory());
    const QStringList lines = firstCheck(monitor, timers, {QStringLiteral("Token refreshed successfully via Supabase"),
                                                   QStringLiteral("Session check failure")});
    EXPECT_EQ(lines.mid(0, 2),
              (QStringList{"[INFO] SessionManagerService - Token expires in 9 minutes, attempting refresh",
                           "[INFO] SessionManagerService - Token refreshed successfully via Supabase"}));
    EXPECT_NE(client.auth().currentSession()->refreshToken, before.refreshToken);
    EXPECT_EQ(monitor.consecutiveFailures(), 0);
}

} // namespace
