/*
 * Drives the session diagnostics page against the local backend and compares its rows, texts and
 * buttons with the real state of the sign-in, the preferences and the client. A test prepares the
 * device first, by signing in or writing preferences, and then opens the page, which loads its
 * texts asynchronously. The page, the provider and the session monitor share one client, so a
 * button's effect can be checked behind the page as well as on it. The monitor reads its time from
 * a member of the test class, which lets a token expire without waiting.
 */
#include "screens_fixture.h"

#include "platform/core/preferences.h"
#include "providers/auth_provider.h"
#include "screens/admin/session_debug_screen.h"
#include "services/session_manager_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "utils/phone_auth_helper.h"

#include <QTimer>

using namespace screens_test;

namespace {

using Rows = QList<std::pair<QString, QString>>;

// The first row with the label wins. A missing row gives a marker text instead of an empty string,
// so it cannot be mistaken for a row whose value is empty.
QString rowValue(const Rows& rows, const QString& label)
{
    for (const auto& [key, value] : rows)
        if (key == label)
            return value;
    return QStringLiteral("<no row>");
}

class SessionDebugTest : public BackendScreensTest {
protected:
    Preferences& preferences = *world.preferences;
    // the monitor's clock can be moved to see an expired token
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The function reads the member at each call, so assigning a new time later takes effect at
    // once. The time is declared before the monitor and therefore has its value when the monitor
    // is built.
    SessionManagerService sessions{*client, [this] { return now; }};
    // The window owns the page; this pointer turns null when the page is deleted with it.
    QPointer<SessionDebugScreen> screen;

    // "Checking..." stands in the text until the stored data has been read, so waiting for it to
    // go makes the page ready for comparison.
    void openDebug()
    {
        screen = new SessionDebugScreen(auth, sessions, preferences);
        showPage(screen, {420, 860});
        ASSERT_TRUE(waitUntil([this] { return screen->savedSessionText() != "Checking..."; }));
    }
    // The last argument of the sign-in asks for the session to be remembered, which is what the
    // tests on saved and restored sessions build on.
    void signInManager()
    {
        world.startedBefore();
        server.createUser("manager", PhoneAuthHelper::phoneToAuthEmail("05321000001"), "Qorin-Demo-7", "Murat",
                          QJsonObject{{"phone", "05321000001"}});
        ASSERT_TRUE(test::waitFor(auth.loginWithPhone("05321000001", "Qorin-Demo-7", true)));
    }
};

TEST_F(SessionDebugTest, SignedOutShowsNoneAndNoSession)
{
    openDebug();
    const Rows authRows = screen->rows("Authentication Status");
    // Comparing the whole list fixes the order and the number of the rows too, not just their
    // values.
    EXPECT_EQ(authRows,
              (Rows{{"Authenticated", "❌ No"}, {"User ID", "None"}, {"User Email", "None"}, {"User Role", "None"},
                    {"Error", "None"}}));
    EXPECT_EQ(screen->rows("Session Status"), (Rows{{"isValid", "false"}, {"error", "No session found"}}));
    // The line break and the six spaces at the end belong to the expected text.
    EXPECT_EQ(screen->savedSessionText(),
              "Encrypted Session: ❌ Not found\nOld Session: ✅ Clean\nOnboarding: ❌ Not completed\n      ");
    EXPECT_EQ(screen->refreshTimer()->interval(), 2000);
    EXPECT_TRUE(screen->refreshTimer()->isActive());
}

TEST_F(SessionDebugTest, SignedInRowsFollowTheMonitorsOrderAndAnExpiredTokenReadsExpired)
{
    signInManager();
    preferences.setBool("has_seen_onboarding", true);
    // The old session entry is written before the page opens, because the text is compared below
    // without a further wait.
    preferences.setText("auth_session_data", "{\"email\": \"a@b.c\", \"password\": \"x\"}");
    openDebug();
    const Rows authRows = screen->rows("Authentication Status");
    EXPECT_EQ(rowValue(authRows, "Authenticated"), "✅ Yes");
    EXPECT_EQ(rowValue(authRows, "User Role"), "UserRole.manager");
    EXPECT_EQ(rowValue(authRows, "User Email"), auth.currentUser()->email);

    Rows status = screen->rows("Session Status");
    QStringList keys;
    for (const auto& [key, value] : status)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"isValid", "hasRefreshToken", "consecutiveFailures", "lastSuccessfulCheck",
                                 "expiresAt", "minutesUntilExpiry", "isExpired", "needsRefresh"}));
    EXPECT_EQ(rowValue(status, "isValid"), "true");
    // Nothing has made the monitor check the session yet, so the time of the last check is shown
    // as the word null.
    EXPECT_EQ(rowValue(status, "lastSuccessfulCheck"), "null");
    EXPECT_TRUE(rowValue(status, "minutesUntilExpiry").endsWith(" minutes"));
    EXPECT_TRUE(screen->savedSessionText().contains("Old Session: ⚠️ Found (needs migration)"));
    EXPECT_TRUE(screen->savedSessionText().contains("Onboarding: ✅ Completed"));

    // Moving the clock two hours on has to pass the token's expiry. The rows are read straight
    // after loadSessionInfo, so that call must have refreshed them by the time it returns.
    now = now.addSecs(2 * 3600);
    screen->loadSessionInfo();
    status = screen->rows("Session Status");
    EXPECT_EQ(rowValue(status, "minutesUntilExpiry"), "Expired");
    EXPECT_EQ(rowValue(status, "isExpired"), "true");
}

TEST_F(SessionDebugTest, ClearAllSessionsSignsOutAndRemovesTheDeviceData)
{
    signInManager();
    // This text is no JSON, so clearing must not depend on being able to read the old entry.
    preferences.setText("auth_session_data", "eski");
    openDebug();
    EXPECT_TRUE(screen->savedSessionText().startsWith("Encrypted Session: ✅ Found"));
    click(screen->actionButton("Clear All Sessions"));
    ASSERT_TRUE(waitUntil([this] { return snackText(screen) == "All sessions cleared"; }));
    EXPECT_EQ(snackKind(screen), SnackKind::success);
    EXPECT_FALSE(preferences.contains("auth_session_data_encrypted"));
    EXPECT_FALSE(preferences.contains("auth_session_data"));
    EXPECT_TRUE(screen->savedSessionText().startsWith("Encrypted Session: ❌ Not found"));
    EXPECT_EQ(rowValue(screen->rows("Authentication Status"), "Authenticated"), "❌ No");
    EXPECT_FALSE(client->auth().currentSession().has_value());
}

TEST_F(SessionDebugTest, RestoreWithoutARememberedSessionSaysSo)
{
    openDebug();
    click(screen->actionButton("Test Session Restore"));
    // Waiting for whatever message comes first lets a wrong one fail in the comparison below,
    // where its text is printed, instead of in a timeout.
    ASSERT_TRUE(waitUntil([this] { return !snackText(screen).isEmpty(); }));
    EXPECT_EQ(snackText(screen), "No session to restore");
    EXPECT_EQ(snackKind(screen), SnackKind::warning);
}

TEST_F(SessionDebugTest, LogoutKeepingTheSessionLeavesTheDeviceDataAndRestoresTheSameUser)
{
    signInManager();
    // The id is copied now because the provider has no current user after the sign-out.
    const QString userId = auth.currentUser()->id;
    openDebug();
    click(screen->actionButton("Logout (Keep Saved Session)"));
    ASSERT_TRUE(waitUntil([this] { return !auth.currentUser().has_value(); }));
    EXPECT_TRUE(screen->savedSessionText().startsWith("Encrypted Session: ✅ Found"));
    click(screen->actionButton("Test Session Restore"));
    ASSERT_TRUE(waitUntil([this] { return snackText(screen) == "Session restored successfully"; }));
    EXPECT_EQ(auth.currentUser()->id, userId);
    EXPECT_EQ(pages->top(), screen.data()); // the page stays open
}

} // namespace
