#include "startup_fixture.h"

#include "services/core/auth_client.h"
#include "services/edge_function_service.h"
#include "services/session_manager_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "utils/phone_auth_helper.h"
#include "utils/role_utils.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTest>

using startup_test::StartupBackend;
using startup_test::TestBackend;
using startup_test::TestUser;

namespace {

const QString kAuthPhone = QStringLiteral("0532 123 45 67");
const QString kAuthPassword = QStringLiteral("Gizli-Sifre-1");

TestBackend::Options authBackendOptions(int accessTokenSeconds = 3600)
{
    TestBackend::Options options;
    // A used refresh token is refused at once (no grace period for replays).
    options.refreshReuseSeconds = 0;
    options.accessTokenSeconds = accessTokenSeconds;
    return options;
}

// A technician who signs in by phone, an authentication holder over the
// registry, and the device of a program that has started before.
struct AuthWorld {
    StartupBackend b;
    TestUser technician;
    std::unique_ptr<AuthProvider> auth;

    explicit AuthWorld(int accessTokenSeconds = 3600) : b(authBackendOptions(accessTokenSeconds))
    {
        b.registerQuickAuthService();
        b.setup();
        b.startedBefore();
        technician = b.server.createUser("technician", PhoneAuthHelper::phoneToAuthEmail("05321234567"),
                                         kAuthPassword, QStringLiteral("Teknisyen Ali"));
        auth = std::make_unique<AuthProvider>(b.registry, b.authOptions());
    }
    ~AuthWorld()
    {
        settle();
        auth.reset();
    }
    void settle() { b.settle(); }
    bool signIn(bool remember = true)
    {
        const bool ok = test::waitFor(auth->loginWithPhone(kAuthPhone, kAuthPassword, remember));
        settle();
        return ok;
    }
    bool remembered() const { return b.preferences->contains(QStringLiteral("auth_session_data_encrypted")); }
    QJsonObject record() const
    {
        return b.encryption->decryptSessionData(*b.preferences->getText(QStringLiteral("auth_session_data_encrypted")));
    }
    QString rememberedToken() const { return b.encryption->decryptPassword(record().value("refreshToken").toString()); }
    std::optional<BackendSession> clientSession() const { return b.client->auth().currentSession(); }
    // Whether the backend still takes a refresh token.
    bool tokenWorks(const QString& token)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"refresh_token", token}}).toJson(QJsonDocument::Compact);
        return b.server.request("POST", "/auth/v1/token?grant_type=refresh_token", body, b.server.anonHeaders())
                   .status == 200;
    }
    void cutNetwork(bool cut)
    {
        b.client->network().setProxy(cut ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)
                                         : QNetworkProxy(QNetworkProxy::NoProxy));
    }
    // The next start of the program on this device: the backend client holds
    // no session of its own any more.
    void nextStart() { b.client->auth().forgetSession(); }
};

} // namespace

TEST(AuthProvider, PhoneSignInRemembersTheRefreshTokenAndTheNextStartSignsInWithIt)
{
    AuthWorld w;
    ASSERT_TRUE(w.signIn());
    ASSERT_TRUE(w.auth->currentUser());
    EXPECT_EQ(w.auth->currentUser()->role, UserRole::technician);
    EXPECT_TRUE(w.auth->isSessionCheckRunning());

    const QJsonObject record = w.record();
    EXPECT_EQ(record.value("phone").toString(), kAuthPhone);
    EXPECT_EQ(record.value("loginType").toString(), "phone");
    EXPECT_EQ(record.value("version").toString(), "4.1");
    EXPECT_EQ(record.value("userId").toString(), w.technician.id);
    EXPECT_EQ(record.value("role").toString(), "technician");
    EXPECT_FALSE(record.contains("password"));
    const QString firstToken = w.rememberedToken();
    EXPECT_EQ(firstToken, w.clientSession()->refreshToken);
    for (const QVariant& value : w.b.preferences->values())
        EXPECT_FALSE(value.toString().contains(kAuthPassword)) << "the password is kept nowhere";
    EXPECT_EQ(w.auth->savedSessionInfo(),
              (SavedSessionInfo{kAuthPhone, "phone", QString("Teknisyen Ali"), QString("technician")}));

    // The next start: a refresh-token sign-in, which rotates the token.
    w.nextStart();
    w.auth.reset();
    w.auth = std::make_unique<AuthProvider>(w.b.registry, w.b.authOptions());
    EXPECT_FALSE(w.auth->currentUser());
    LogCapture log;
    EXPECT_TRUE(test::waitFor(w.auth->checkSavedSession()));
    w.settle();
    ASSERT_TRUE(w.auth->currentUser());
    EXPECT_EQ(w.auth->currentUser()->id, w.technician.id);
    EXPECT_TRUE(log.contains("[INFO] AuthProvider - Attempting automatic phone login for: " + kAuthPhone));
    EXPECT_TRUE(log.contains("[INFO] AuthProvider - Automatic login successful"));
    EXPECT_NE(w.rememberedToken(), firstToken);
    EXPECT_EQ(w.rememberedToken(), w.clientSession()->refreshToken) << "the record follows the rotation";
    EXPECT_FALSE(w.tokenWorks(firstToken)) << "a used token is spent";
}

TEST(AuthProvider, ARememberedSessionThatCannotSignInIsDroppedOnlyWhenRefused)
{
    struct Case {
        const char* name;
        std::function<void(AuthWorld&)> breakIt;
        std::function<void(AuthWorld&)> mendIt;
        bool kept;
    };
    const Case cases[] = {
        {"the backend refuses the token (the session was revoked)",
         [](AuthWorld& w) {
             const QByteArray bearer = "Bearer " + w.clientSession()->accessToken.toUtf8();
             w.nextStart();
             w.b.server.request("POST", "/auth/v1/logout", {},
                                {{"apikey", w.b.server.anonKey()}, {"Authorization", bearer}});
         },
         nullptr, false},
        {"the profile cannot be read",
         [](AuthWorld& w) {
             w.nextStart();
             w.b.cache().clearAll(); // the profile of the first sign-in is cached
             w.b.server.answerAction("customer-operations", "getUser",
                                     {{"success", false}, {"error", "profile store down"}});
         },
         [](AuthWorld& w) { w.b.server.restoreFunction("customer-operations"); }, true},
        {"no network",
         [](AuthWorld& w) {
             w.nextStart();
             w.cutNetwork(true);
         },
         [](AuthWorld& w) { w.cutNetwork(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthWorld w;
        ASSERT_TRUE(w.signIn());
        w.auth.reset();
        w.auth = std::make_unique<AuthProvider>(w.b.registry, w.b.authOptions());
        c.breakIt(w);
        LogCapture log;
        EXPECT_FALSE(test::waitFor(w.auth->checkSavedSession()));
        w.settle();
        EXPECT_FALSE(w.auth->currentUser());
        EXPECT_TRUE(w.auth->errorMessage());
        EXPECT_EQ(w.remembered(), c.kept);
        EXPECT_EQ(log.contains("Automatic login failed but preserving saved session for manual retry"), c.kept);
        if (c.mendIt) {
            c.mendIt(w);
            EXPECT_TRUE(test::waitFor(w.auth->checkSavedSession())) << "the kept session works once it can";
            w.settle();
            EXPECT_TRUE(w.auth->currentUser());
        }
    }
}

TEST(AuthProvider, SignOutClearsTheDeviceEvenWhenTheBackendCannotBeTold)
{
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "backend reachable" : "backend unreachable");
        AuthWorld w;
        ASSERT_TRUE(w.signIn());
        const QString token = w.clientSession()->refreshToken;
        w.b.cache().set(QStringLiteral("all_active_buildings"), 1, std::chrono::seconds(600));
        if (!reachable) {
            w.cutNetwork(true);
        }
        LogCapture log;
        test::waitFor(w.auth->logout());
        EXPECT_FALSE(w.auth->currentUser());
        EXPECT_FALSE(w.auth->savedSessionInfo());
        EXPECT_FALSE(w.remembered());
        EXPECT_FALSE(w.clientSession()) << "the device holds no session";
        EXPECT_FALSE(w.b.cache().contains("all_active_buildings"));
        EXPECT_FALSE(w.auth->isSessionCheckRunning());
        EXPECT_FALSE(w.b.registry.get<SessionManagerService>().isMonitoring());
        EXPECT_EQ(log.contains("[ERROR] AuthProvider - Logout failed"), !reachable);
        EXPECT_FALSE(w.auth->errorMessage());
        w.cutNetwork(false);
        if (reachable) {
            EXPECT_FALSE(w.tokenWorks(token)) << "the backend ended the session";
        }
    }
}

TEST(AuthProvider, SignInWithoutRememberMeForgetsAndOneCheckRuns)
{
    AuthWorld w;
    ASSERT_TRUE(w.signIn(true));
    ASSERT_TRUE(w.remembered());
    ASSERT_TRUE(w.signIn(false));
    EXPECT_FALSE(w.remembered());
    EXPECT_FALSE(w.auth->savedSessionInfo());
    EXPECT_EQ(w.auth->findChildren<QTimer*>().size(), 1) << "one check timer after two sign-ins";
    EXPECT_TRUE(w.auth->isSessionCheckRunning());

    // A failed sign-in leaves the held user and sets the message.
    const std::optional<User> before = w.auth->currentUser();
    EXPECT_FALSE(test::waitFor(w.auth->loginWithPhone(kAuthPhone, "yanlis", true)));
    EXPECT_EQ(w.auth->currentUser()->id, before->id);
    EXPECT_EQ(w.auth->errorMessage(), QString("Exception: Telefon numarası veya şifre hatalı."));

    test::waitFor(w.auth->logout());
    EXPECT_FALSE(w.auth->isSessionCheckRunning());
    EXPECT_TRUE(w.auth->findChildren<QTimer*>().isEmpty());
}

TEST(AuthProvider, RoleChecksAnswerForTheUserTheHolderKeeps)
{
    AuthWorld w;
    EXPECT_FALSE(RoleUtils::hasRole("technician")) << "nobody signed in";
    ASSERT_TRUE(w.signIn(false));
    EXPECT_TRUE(RoleUtils::hasRole("technician"));
    EXPECT_TRUE(RoleUtils::hasRole("Technician"));
    EXPECT_FALSE(RoleUtils::hasRole("manager"));
    EXPECT_FALSE(RoleUtils::hasRoleContaining("manager"));

    test::waitFor(w.auth->logout());
    EXPECT_FALSE(RoleUtils::hasRole("technician"));

    // a building manager's role contains "manager", his exact role does not equal it
    const TestUser admin = w.b.server.createUser("buildingManager", PhoneAuthHelper::phoneToAuthEmail("05329876543"),
                                                 kAuthPassword, QStringLiteral("Yönetici Ayşe"));
    ASSERT_TRUE(test::waitFor(w.auth->loginWithPhone("05329876543", kAuthPassword, false)));
    EXPECT_TRUE(RoleUtils::hasRole("buildingManager"));
    EXPECT_TRUE(RoleUtils::hasRoleContaining("manager"));
    EXPECT_FALSE(RoleUtils::hasRole("manager"));
    w.settle();
    w.auth.reset();
    EXPECT_FALSE(RoleUtils::hasRole("buildingManager")) << "the holder is gone";
}

TEST(AuthProvider, TheSessionMonitorSignsOutThroughTheHolder)
{
    AuthWorld w;
    ASSERT_TRUE(w.signIn());
    LogCapture log;
    QJsonObject reply{{"error", "JWT expired"}, {"requiresReauth", true}};
    test::waitFor(w.b.registry.get<SessionManagerService>().handleAuthError(reply));
    EXPECT_TRUE(log.contains("[WARNING] AuthProvider - Session expired, forcing logout"));
    EXPECT_FALSE(w.auth->currentUser());
    EXPECT_FALSE(w.remembered());
    EXPECT_EQ(w.auth->errorMessage(), QString("Oturum süresi doldu. Lütfen tekrar giriş yapın."));
    EXPECT_FALSE(w.auth->isSessionCheckRunning());
}

TEST(AuthProvider, TheMinuteCheckRenewsRestoresOrEndsTheSession)
{
    struct Case {
        const char* name;
        int accessTokenSeconds;
        bool remember;
        bool dropLocalSession;
        bool signedInAfter;
        QString logLine;
    };
    const Case cases[] = {
        {"token with less than 10 minutes left", 300, true, false, true,
         "[INFO] AuthProvider - Token refreshed successfully"},
        {"token with an hour left: nothing to do", 3600, true, false, true, {}},
        {"session gone, remembered session signs in again", 3600, true, true, true,
         "[INFO] AuthProvider - Session restored successfully"},
        // The user stays until the session monitor gives the session up.
        {"session gone, nothing remembered", 3600, false, true, true,
         "[WARNING] AuthProvider - Session lost, attempting restore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthWorld w(c.accessTokenSeconds);
        ASSERT_TRUE(w.signIn(c.remember));
        const QString before = w.clientSession()->refreshToken;
        if (c.dropLocalSession) {
            w.nextStart();
        }
        LogCapture log;
        test::waitFor(w.auth->checkAndRefreshSession());
        w.settle();
        EXPECT_EQ(w.auth->isSignedIn(), c.signedInAfter) << log.lines().join('\n').toStdString();
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().contains(c.logLine)) << log.lines().join('\n').toStdString();
        }
        if (c.accessTokenSeconds == 300) {
            EXPECT_TRUE(log.contains("[INFO] AuthProvider - Token near expiry, refreshing..."));
            EXPECT_NE(w.clientSession()->refreshToken, before);
            EXPECT_EQ(w.rememberedToken(), w.clientSession()->refreshToken) << "the record holds the renewed token";
        }
        if (c.accessTokenSeconds == 3600 && !c.dropLocalSession) {
            EXPECT_EQ(w.clientSession()->refreshToken, before);
        }
    }

    // The check runs by itself at the holder's interval.
    AuthWorld w(300);
    AuthProviderOptions options = w.b.authOptions();
    options.checkInterval = std::chrono::milliseconds(50);
    w.auth.reset();
    w.auth = std::make_unique<AuthProvider>(w.b.registry, options);
    ASSERT_TRUE(w.signIn());
    LogCapture log;
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("Token refreshed successfully"); }, 10000));
}

TEST(AuthProvider, PausingRenewsTheRememberedSessionAndResumingRestoresIt)
{
    AuthWorld w;
    ASSERT_TRUE(w.signIn());
    const QString savedAt = w.record().value("timestamp").toString();
    w.b.clock.advance(10 * 86400);
    w.b.lifecycle.report(AppLifecycleState::paused);
    EXPECT_NE(w.record().value("timestamp").toString(), savedAt);
    EXPECT_EQ(w.record().value("timestamp").toString(), RememberedSessionStore::timeText(*w.b.clock.now));

    // Signed out but remembered (the session was lost): coming back signs in;
    // a window that only gets the focus back is no return from the background.
    w.b.lifecycle.report(AppLifecycleState::resumed);
    w.settle();
    test::waitFor(w.auth->performLogout(true));
    ASSERT_FALSE(w.auth->isSignedIn());
    ASSERT_TRUE(w.remembered());
    w.b.lifecycle.report(AppLifecycleState::inactive);
    w.b.lifecycle.report(AppLifecycleState::resumed);
    QTest::qWait(300);
    EXPECT_FALSE(w.auth->isSignedIn()) << "focus changes restore nothing";
    w.b.lifecycle.report(AppLifecycleState::hidden);
    w.b.lifecycle.report(AppLifecycleState::resumed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.auth->isSignedIn(); }, 10000));
    w.settle();

    // Without a remembered session a pause writes nothing.
    ASSERT_TRUE(w.signIn(false));
    w.b.lifecycle.report(AppLifecycleState::paused);
    EXPECT_FALSE(w.remembered());
}
