/*
 * Runs the program's root view in RootWorld, against a test server and without a real sign-in, and
 * follows it from the splash to the page it chooses. The splash tests vary the app form, the
 * remembered account and the silent update check, then look at the navigator's top page, the
 * requests sent and the log. The root view tests cover the route table, the services started with
 * the view, the maps fallback and the width of the phone pages. Preferences, accounts and options
 * have to be set before start(), because the splash begins its work there.
 */
#include "root_world.h"

#include "components/connectivity_banner.h"
#include "providers/route_provider.h"
#include "layouts/page_routes.h"
#include "layouts/screen_pages.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/onboarding_screen.h"
#include "screens/auth/splash_screen.h"
#include "screens/home/manager_home_screen.h"
#include "services/core/backend_client.h"
#include "utils/firm_time.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maps/map_utils.h"
#include "platform/core/file_facilities.h"
#include "support/small_screen_checks.h"
#include "support/wait_for.h"
#include "utils/async_sleep.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>

using startup_test::RootWorld;

namespace {

// A silent update check that finds nothing, once the app holds a user.
QCoro::Task<bool> untilSignedIn(ElevatorApp** app)
{
    // Takes the address of a pointer because the check is set up before the app exists; the test
    // fills the pointer in after start(). Gives up after 3000 waits of 10 ms, at least 30 seconds,
    // and reports no dialog in either case.
    for (int i = 0; i < 3000 && !(*app && (*app)->authProvider().isSignedIn()); ++i)
        co_await Async::sleep(std::chrono::milliseconds(10));
    co_return false;
}

// A silent update check that answers once the test lets it.
QCoro::Task<bool> heldUntil(const bool* released, bool dialogShown)
{
    // Both ends of the wait give the same answer: after 6000 waits of 10 ms, at least a minute, it
    // no longer waits for the release. The flag is read through its address, so it has to outlive
    // the task.
    for (int i = 0; i < 6000 && !*released; ++i)
        co_await Async::sleep(std::chrono::milliseconds(10));
    co_return dialogShown;
}

} // namespace

TEST(Splash, HomeOfEachRoleInEachForm)
{
    // Tells the login page why it is shown, so that it can be told apart from an ordinary visit to
    // it.
    const QVariantMap denied{{"accessDenied", true}};
    struct Case {
        UserRole role;
        AppForm form;
        StartTarget target;
    };
    // The form makes no difference to a manager. A technician and a building manager have homes on
    // the small screen only; on the desktop both are sent to the login page with the denied
    // argument.
    const Case cases[] = {
        {UserRole::manager, AppForm::desktop, {"ManagerHomeScreen", {}, true}},
        {UserRole::technician, AppForm::desktop, {"LoginScreen", denied, false}},
        {UserRole::buildingManager, AppForm::desktop, {"LoginScreen", denied, false}},
        {UserRole::manager, AppForm::smallScreen, {"ManagerHomeScreen", {}, true}},
        {UserRole::technician, AppForm::smallScreen, {"TechnicianHomeScreen", {}, true}},
        {UserRole::buildingManager, AppForm::smallScreen, {"BuildingAdminHomeScreen", {}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumTextForm(c.role).toStdString() + (c.form == AppForm::desktop ? " desktop" : " small"));
        // Asked of the class itself, so this table needs neither a window nor a server.
        EXPECT_EQ(SplashScreen::homeFor(c.role, c.form), c.target);
    }
}

TEST(Splash, StartRoutingByOnboardingSessionAndRole)
{
    struct Case {
        const char* name;
        AppForm form;
        bool startedBefore;
        // The role of the account that is remembered on the device; none means that no account is
        // made at all.
        std::optional<QString> rememberedRole;
        QString screen;
        bool accessDenied;
        QString logLine;
    };
    // The first case remembers a manager on purpose: the onboarding has to win over a session that
    // would otherwise lead to the manager home.
    const Case cases[] = {
        {"first start: the onboarding, no session check", AppForm::desktop, false, QString("manager"),
         "OnboardingScreen", false, {}},
        {"nothing remembered: the login page", AppForm::desktop, true, std::nullopt, "LoginScreen", false, {}},
        {"remembered manager on the desktop: the manager home", AppForm::desktop, true, QString("manager"),
         "ManagerHomeScreen", false, "[INFO] SplashScreen - Navigating to home screen for role: UserRole.manager"},
        {"remembered technician on the desktop: access denied", AppForm::desktop, true, QString("technician"),
         "LoginScreen", true,
         "[WARNING] SplashScreen - The desktop program admits managers only: UserRole.technician goes to the login "
         "screen's access-denied path"},
        {"remembered building manager on the desktop: access denied", AppForm::desktop, true,
         QString("buildingManager"), "LoginScreen", true, {}},
        {"remembered technician on the small screen: the technician home", AppForm::smallScreen, true,
         QString("technician"), "TechnicianHomeScreen", false, {}},
        {"remembered building manager on the small screen: its home", AppForm::smallScreen, true,
         QString("buildingManager"), "BuildingAdminHomeScreen", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootWorld w;
        if (c.startedBefore)
            w.b.startedBefore();
        // The account has to exist on the server and be remembered under the same number, or the
        // session could not be traded for a user.
        if (c.rememberedRole) {
            w.account(*c.rememberedRole, "05321234567");
            w.remember("05321234567");
        }
        // Forgets the requests made while preparing the account, so the check for getUser calls at
        // the end sees those of the start alone.
        w.b.server.clearRequests();
        LogCapture log;
        ElevatorApp& app = w.start(w.options(c.form));
        // Looked at straight after start(), before the test waits for anything, since the splash
        // is replaced later.
        ASSERT_TRUE(qobject_cast<SplashScreen*>(app.navigator()->top())) << "the splash is the first page";
        ASSERT_TRUE(w.waitForStartPage()) << log.lines().join('\n').toStdString();
        EXPECT_EQ(w.startPageName(), c.screen);
        // The arguments can be read only from a pending page; where there is none, the page name
        // has to suffice.
        if (w.pendingPage()) {
            EXPECT_EQ(w.pendingPage()->args().value("accessDenied").toBool(), c.accessDenied);
        }
        // A depth of 1 also means there is no way back to the splash.
        EXPECT_EQ(app.navigator()->depth(), 1) << "the start page replaced the splash";
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().contains(c.logLine)) << log.lines().join('\n').toStdString();
        }
        if (!c.startedBefore) {
            EXPECT_TRUE(w.b.server.functionCalls("customer-operations", "getUser").isEmpty())
                << "no session check before the onboarding";
        }
    }
}

TEST(Splash, SignedInUserGoesHomeAndAnUpdateDialogHoldsTheSplash)
{
    {
        SCOPED_TRACE("a user is held already");
        RootWorld w;
        w.b.startedBefore();
        w.account("manager", "05329876543");
        ElevatorAppOptions options = w.options();
        // The splash decides only once the sign-in made meanwhile has landed,
        // however slow the machine.
        ElevatorApp* started = nullptr;
        // Captures the pointer's address, not its value, which is still null at this point.
        options.silentUpdateCheck = [&started](QWidget*) { return untilSignedIn(&started); };
        ElevatorApp& app = w.start(options);
        // Lets the update check see the sign-in; until this line it just goes on waiting.
        started = &app;
        // The splash is still held by the update check while this sign-in runs, so it meets a user
        // who is already there and no remembered session is involved.
        ASSERT_TRUE(test::waitFor(app.authProvider().loginWithPhone("05329876543", "Gizli-Sifre-1", false)));
        ASSERT_TRUE(w.waitForStartPage());
        EXPECT_EQ(w.startPageName(), "ManagerHomeScreen");
    }
    {
        SCOPED_TRACE("an update dialog decides");
        RootWorld w;
        // The device is not marked as started before, so without the dialog the onboarding would
        // follow. That makes the stop visible as the update check's doing.
        ElevatorAppOptions options = w.options();
        int checks = 0;
        // An answer of true means that a dialog was shown and that it decides how to go on.
        options.silentUpdateCheck = [&checks](QWidget*) -> QCoro::Task<bool> {
            ++checks;
            co_return true;
        };
        LogCapture log;
        ElevatorApp& app = w.start(options);
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("SplashScreen - Update dialog shown, stopping navigation"); }, test::kPatienceMs));
        // Leaves time for a second check or a late page change, which the two lines below would
        // then notice.
        QTest::qWait(100);
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(qobject_cast<SplashScreen*>(app.navigator()->top())) << "the splash stays";
    }
}

// The splash's steps come in their order: the wait, the update check, the
// onboarding flag, then the remembered session's sign-in. During the wait the
// remembered session is only read and its token traded (with the profile);
// nobody is held, preloaded or shown until the update check has answered, so
// an update dialog that holds the splash leaves nobody signed in, and the
// trade's answer still chooses the page. A trade older than its lifetime is
// not taken: the sign-in trades again.
TEST(Splash, TheRememberedSignInWaitsForTheUpdateCheckWhoseDialogStillDecides)
{
    // Each case holds the update check open, looks at the state during the hold, and then releases
    // it with its own answer.
    const struct {
        const char* name;
        bool updateDialog;
        // The token request still succeeds; it is the profile request after it that is answered
        // with an error.
        bool profileFails;
        bool heldPastTheTradesLife;
        QString startPage;  // empty: the splash stays
        // Counts the first trade during the wait too, so 2 means that one more followed the
        // release.
        int trades;         // token requests in all
    } cases[] = {
        {"no update: the remembered manager's home", false, false, false, "ManagerHomeScreen", 1},
        {"an update dialog: the splash stays and nobody signs in", true, false, false, {}, 1},
        {"a remembered session that fails: the login page", false, true, false, "LoginScreen", 1},
        {"a check that outlives the trade: traded again", false, false, true, "ManagerHomeScreen", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootWorld w;
        w.b.startedBefore();
        w.account("manager", "05324445566");
        w.remember("05324445566");
        // Set before start(), because the profile is fetched together with the trade, while the
        // splash is still waiting.
        if (c.profileFails)
            w.b.server.answerAction("customer-operations", "getUser", {{"success", false}, {"error", "profile store down"}});
        // what happens, in order: the update check's ask and answer, each token request
        QStringList steps;
        // Connected before the app starts, so the first token request can't be missed.
        QObject::connect(w.b.client, &BackendClient::requestSent, w.b.client,
                         [&steps](const QNetworkRequest& request, const QByteArray&) {
                             if (request.url().path() == "/auth/v1/token")
                                 steps.append("trade");
                         });
        ElevatorAppOptions options = w.options();
        // Seconds added to the real time. Raising it ages the prepared trade at once, with no need
        // to wait for its lifetime to pass.
        qint64 later = 0;
        options.auth.clock = [&later] { return FirmTime::now().addSecs(later); };
        bool released = false;
        // Notes its own beginning and end among the token requests, so that one list shows the
        // order of them all.
        options.silentUpdateCheck = [&](QWidget*) -> QCoro::Task<bool> {
            steps.append("update check");
            const bool shown = co_await heldUntil(&released, c.updateDialog);
            steps.append("update answered");
            co_return shown;
        };
        LogCapture log;
        ElevatorApp& app = w.start(options);
        // Waits for both without regard to their order; the comparison with the list below is what
        // fixes it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.contains("update check") && steps.contains("trade"); },
                                    test::kPatienceMs));
        // the trade's answer lands while the check is held
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.b.client->auth().currentUser().has_value(); }, test::kPatienceMs));
        // Lets work already under way finish, so the checks that nobody is signed in are not
        // passed merely by looking too early.
        w.settle();
        EXPECT_EQ(steps, (QStringList{"trade", "update check"})) << "the token traded during the wait";
        // Two holders differ here on purpose: the backend client already has the user of the
        // trade, while the auth provider, which the pages go by, has none.
        EXPECT_FALSE(app.authProvider().isSignedIn()) << "but nobody held before the update check";
        EXPECT_FALSE(log.contains("Attempting automatic phone login"));
        EXPECT_FALSE(log.contains("Starting background data preloading"));
        // One second past the lifetime is enough to make the trade too old. The clock has to move
        // before the release, or the sign-in could still take the first trade.
        if (c.heldPastTheTradesLife)
            later = AuthProvider::kPreparedSignInLifetime.count() + 1;
        released = true;
        // The dialog case ends in this branch: there is no start page to wait for, only the
        // absence of one to confirm.
        if (c.startPage.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("SplashScreen - Update dialog shown, stopping navigation"); },
                                        test::kPatienceMs));
            // Gives a sign-in or a preload wrongly started after the answer the time to show
            // itself.
            w.settle();
            EXPECT_EQ(steps, (QStringList{"trade", "update check", "update answered"}));
            EXPECT_FALSE(app.authProvider().isSignedIn());
            EXPECT_FALSE(log.contains("Starting background data preloading"));
            EXPECT_TRUE(qobject_cast<SplashScreen*>(app.navigator()->top())) << "the splash stays";
            // A manager home may already exist here, made ahead behind the splash; existing is
            // allowed, being shown is not.
            for (const ManagerHomeScreen* home : app.findChildren<ManagerHomeScreen*>()) {
                EXPECT_TRUE(home->isHidden()) << "a home built ahead stays behind it";
            }
            continue;
        }
        ASSERT_TRUE(w.waitForStartPage());
        EXPECT_EQ(w.startPageName(), c.startPage);
        EXPECT_EQ(app.navigator()->depth(), 1);
        // Of the cases that reach this line only the failed profile leaves nobody signed in.
        EXPECT_EQ(app.authProvider().isSignedIn(), !c.profileFails);
        EXPECT_EQ(app.navigator()->currentWidget(), app.navigator()->top()) << "the chosen page is the one shown";
        if (c.profileFails) {
            // Waited for, as the home need not be gone at the moment the login page appears.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !app.findChild<ManagerHomeScreen*>(); }, test::kPatienceMs))
                << "a home built ahead goes";
        }
        EXPECT_EQ(steps.count("trade"), c.trades);
        // Compares the first three steps only, since a repeated trade may follow them. With the
        // outlived trade the list is trade, update check, update answered, trade.
        EXPECT_EQ(steps.mid(0, 3), (QStringList{"trade", "update check", "update answered"}));
        w.b.server.restoreFunction("customer-operations");
    }
}

TEST(Splash, ASlowSessionCheckEndsOnTheLoginPageAndTheSignInStillLands)
{
    RootWorld w;
    w.b.startedBefore();
    w.account("manager", "05321112233");
    w.remember("05321112233");
    // The profile takes 2.5 seconds against a limit of 1 second, which leaves about 1.5 seconds
    // between the login page and the late sign-in. Bringing the two numbers closer would make the
    // check that nobody is signed in yet depend on the machine's speed.
    w.b.server.faults().delayAction("customer-operations", "getUser", std::chrono::milliseconds(2500));
    ElevatorAppOptions options = w.options();
    options.splashSessionLimit = std::chrono::milliseconds(1000);
    LogCapture log;
    ElevatorApp& app = w.start(options);
    ASSERT_TRUE(w.waitForStartPage());
    EXPECT_EQ(w.startPageName(), "LoginScreen");
    EXPECT_TRUE(log.contains("[WARNING] SplashScreen - Session check timed out after 1s"));
    // Has to come before the wait below, which lets the delayed answer arrive.
    EXPECT_FALSE(app.authProvider().isSignedIn());
    // The sign-in that was started goes on and lands after the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.authProvider().isSignedIn(); }, test::kPatienceMs));
    w.b.server.faults().clearAll();
}

// The manager's home made behind the splash, ahead of the sign-in, asks for
// its figures as soon as the remembered session is back: they are on their
// way before the home is shown, not asked at its first frame.
TEST(Splash, AHomeMadeBehindTheSplashAsksForItsFiguresBeforeItIsShown)
{
    RootWorld w;
    w.b.startedBefore();
    w.account("manager", "05321114455");
    w.remember("05321114455");
    ElevatorApp* started = nullptr;
    // Three states: empty while the figures have not been asked for, then whether the home was
    // visible at the first request.
    std::optional<bool> shownAtAsk;
    QObject::connect(w.b.client, &BackendClient::requestSent, w.b.client,
                     [&](const QNetworkRequest& request, const QByteArray&) {
                         // Only the first request for the figures counts; later ones, made when
                         // the home is already shown, must not overwrite the answer.
                         if (shownAtAsk || request.url().path() != "/rest/v1/rpc/get_manager_dashboard_figures")
                             return;
                         // Requests can go out inside start(), before the pointer is filled in,
                         // hence the test for null.
                         auto* home = started ? started->findChild<ManagerHomeScreen*>() : nullptr;
                         shownAtAsk = home && home->isVisible();
                     });
    ElevatorAppOptions options = w.options();
    // the way on waits until the splash has made the home behind it
    bool released = false;
    // Holding the check keeps the splash on top, so the home can be made but not yet shown.
    options.silentUpdateCheck = [&released](QWidget*) { return heldUntil(&released, false); };
    ElevatorApp& app = w.start(options);
    started = &app;
    app.resize(1400, 900);
    // Needed for the measurement: a widget counts as visible only when its window is shown, so
    // with a hidden window the home would look unseen at each request.
    app.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.findChild<ManagerHomeScreen*>() != nullptr; }, test::kPatienceMs));
    EXPECT_FALSE(shownAtAsk) << "nobody signed in yet: the made home asks nothing";
    released = true;
    // Waits for the figures as well as for the page, so the request has been sent and answered
    // before the result is judged.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* home = qobject_cast<ManagerHomeScreen*>(app.navigator()->top());
            return home && !home->dashboardStats().isEmpty();
        },
        test::kPatienceMs));
    // Without a request there would be no value to look at, so the test stops here instead of
    // dereferencing an empty one.
    ASSERT_TRUE(shownAtAsk.has_value());
    EXPECT_FALSE(*shownAtAsk) << "the figures were asked only once the home was shown";
}

TEST(RootView, RoutesHoldersThemeAndConnectivity)
{
    RootWorld w;
    w.b.startedBefore();
    // Begins before start(), so the lines written while the view is being built are caught as
    // well.
    LogCapture log;
    ElevatorApp& app = w.start(w.options());
    EXPECT_EQ(ElevatorApp::instance(), &app);
    EXPECT_EQ(app.windowTitle(), "Elevator App");
    EXPECT_EQ(QLocale().language(), QLocale::Turkish);
    // The comparison covers the order too: a new route has to be added here at its place in the
    // list.
    EXPECT_EQ(ElevatorApp::routes(),
              QStringList({"/", "/login", "/onboarding", "/manager/home", "/admin/session-debug"}));
    const std::pair<const char*, const char*> routes[] = {{"/", "SplashScreen"},
                                                          {"/login", "LoginScreen"},
                                                          {"/onboarding", "OnboardingScreen"},
                                                          {"/manager/home", "ManagerHomeScreen"},
                                                          {"/admin/session-debug", "SessionDebugScreen"}};
    for (const auto& [route, screen] : routes)
        EXPECT_EQ(ElevatorApp::screenForRoute(route), screen);
    // Pages made this way are not pushed to the navigator, so the test owns them and deletes them
    // itself.
    std::unique_ptr<QWidget> onboarding(app.createRoutePage("/onboarding"));
    EXPECT_TRUE(qobject_cast<OnboardingScreen*>(onboarding.get())) << "the onboarding exists";
    // Pages hand over by name through the program's table.
    EXPECT_TRUE(PageRoutes::shared().has("/manager/home"));
    std::unique_ptr<QWidget> login(app.createRoutePage("/login"));
    EXPECT_TRUE(qobject_cast<LoginScreen*>(login.get())) << "the sign-in page exists";
    // Compares addresses: the view has to hand out the registry's own service, not a second one.
    EXPECT_EQ(&app.issueService(), &w.b.registry.get<IIssueService>());
    EXPECT_EQ(app.routeProvider().currentRoute(), ManagerRoute::dashboard);

    // The services may finish starting after start() has returned, so their lines are waited for
    // and not expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("ConnectivityHelperService initialized"); }, test::kPatienceMs));
    EXPECT_TRUE(log.lines().contains("[INFO] Web or desktop platform detected, skipping Firebase Messaging initialization"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.lines().contains("[INFO] ContractExpiryService initialized"); },
                                test::kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("Cache manager connected to RealtimeConnectionManager"); }, test::kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.lines().contains("[INFO] RealtimeConnectionManager initialized"); },
                                test::kPatienceMs));

    // The overlay goes over the page now shown.
    ASSERT_TRUE(w.waitForStartPage());
    // Tied to the page on top, so it can be checked only after the splash has been replaced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.overlayContext() == app.navigator()->top(); }, test::kPatienceMs));

    // A banner made by the root view follows the program's connected flag.
    auto* content = new QLabel(QStringLiteral("Bakım"));
    std::unique_ptr<ConnectivityBanner> banner(app.connectivityBanner(content));
    // The starting state is checked first, because the wait after going offline would prove
    // nothing for a banner that began offline.
    EXPECT_TRUE(banner->isConnected());
    w.connectivity.set(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isConnected(); }, test::kPatienceMs));
    EXPECT_EQ(banner->state(), ConnectivityBanner::State::offline);
    w.connectivity.set(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner->isConnected(); }, test::kPatienceMs));

    // Every notification of the holder with an error is reported once.
    log.clear();
    // The account exists, so the sign-in below fails by its password and not for want of a user.
    w.account("manager", "05320000001");
    EXPECT_FALSE(test::waitFor(app.authProvider().loginWithPhone("05320000001", "yanlis", false)));
    // Counts the line exactly: 0 would mean that the error was not reported, 2 that one
    // notification was reported twice.
    EXPECT_EQ(log.lines().count("[WARNING] Main - Auth error: Exception: Telefon numarası veya şifre hatalı."), 1);
}

namespace {
// Refuses the map search page, opens anything else.
struct RootMapOpener : UrlOpener {
    QList<QUrl> opened;
    // Tells the two links apart by what follows "/maps/search/". The first link has the address
    // there and so begins with "Ba", while the fallback goes on with "?api=1&query=" and passes.
    // The text stops before the "ğ" of the street name, so it matches however that letter is
    // encoded.
    bool canOpen(const QUrl& url) const override { return !url.toString().contains("/maps/search/Ba"); }
    bool open(const QUrl& url) override
    {
        // Refuses here as well, so opened lists only the links that passed, even if a caller skips
        // canOpen.
        if (!canOpen(url))
            return false;
        opened.append(url);
        return true;
    }
};
} // namespace

TEST(RootView, AMapSearchThatCantOpenFallsBackToTheMapsFunctionsRouteLink)
{
    RootWorld w;
    w.b.startedBefore();
    RootMapOpener opener;
    // The opener is shared by the whole process and this one lives on the test's stack, so it has
    // to be taken out again at the end.
    UrlOpener::setShared(&opener);
    {
        ElevatorApp& app = w.start(w.options());
        (void)app;
        test::waitFor(MapUtils::openGoogleMapsNavigation(QStringLiteral("Bağdat Cad. No:301"), QStringLiteral("İstanbul")));
        // Only one link got through: the refused one is not recorded, so the entry looked at next
        // is the fallback.
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_TRUE(opener.opened[0].toString().startsWith("https://www.google.com/maps/search/?api=1&query="))
            << opener.opened[0].toString().toStdString();
        int linkCalls = 0;
        // Goes through the calls of the maps function and counts those whose operation asks for a
        // route link; exactly one shows that the fallback was fetched once.
        for (const QJsonObject& call : w.b.server.functionCalls("google-maps-operations", QString()))
            linkCalls += call.value("operation").toString() == "get_navigation_url";
        EXPECT_EQ(linkCalls, 1);
        // Ends the view while the world lives on. The second half below needs the view gone, since
        // the fallback link is obtained through it.
        w.app.reset();
    }
    // Without the view there is no source: the failure says so in Turkish alone.
    try {
        // The same address as before, so the opener refuses the first link again and the missing
        // source is the only difference.
        test::waitFor(MapUtils::openGoogleMapsNavigation(QStringLiteral("Bağdat Cad. No:301"), QStringLiteral("İstanbul")));
        ADD_FAILURE() << "opened without a source";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Exception: Harita uygulaması açılamadı");
    }
    // Has to run before opener goes out of scope, or the shared pointer would be left pointing at
    // a dead object.
    UrlOpener::setShared(nullptr);
}

TEST(RootView, ItsPageNamesAreTheStartPagesAndEveryPageOfThePageTable)
{
    RootWorld w;
    w.b.startedBefore();
    ElevatorApp& app = w.start(w.options(AppForm::smallScreen));
    const QStringList names = app.pageNames();
    // A set drops repeated names, so equal sizes mean that the list had none.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "each name once";
    EXPECT_TRUE(names.contains("SplashScreen"));
    EXPECT_TRUE(names.contains("OnboardingScreen"));
    const ScreenPages& table = ScreenPages::program();
    int pages = 0;
    for (const QString& name : table.names()) {
        SCOPED_TRACE(name.toStdString());
        // Works in both directions: an entry with a page has to be among the names, and an entry
        // without one must not be.
        EXPECT_EQ(names.contains(name), table.hasPage(name)) << "a page-table entry is a page exactly when it has one";
        pages += table.hasPage(name) ? 1 : 0;
    }
    // Keeps the loop from passing on a table that is empty or has no pages.
    EXPECT_GT(pages, 0);
}

// Every page of the program's table that opens without arguments, opened on
// the phone's width for each role that works on the phone: none reaches past
// the window or scrolls sideways, and each date or time button shows its text.
TEST(RootView, EveryPageOpenedOnThePhoneFitsItsWidth)
{
    const struct {
        const char* role;
        const char* phone;
    } roles[] = {{"technician", "05321112201"}, {"buildingManager", "05321112202"}};
    // the manager's desktop screens, which the field roles never open on the phone
    const QStringList desktopOnly{"ManagerHomeScreen", "ActiveBuildingsScreen"};
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        RootWorld w;
        w.b.startedBefore();
        w.account(r.role, r.phone);
        w.remember(r.phone);
        ElevatorApp& app = w.start(w.options(AppForm::smallScreen));
        // the program's phone window: fixed at its size, whatever its pages ask
        app.setFixedSize(smallscreen::kWidth, 880);
        // The button check below goes by isVisible(), which would be false for all of them in a
        // hidden window.
        app.show();
        ASSERT_TRUE(w.waitForStartPage());
        // The pages are opened with the role's user in place, so what they show is measured as
        // that user would see it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.authProvider().isSignedIn(); }, test::kPatienceMs));
        // Collected over all pages and reported together at the end, so one bad page does not hide
        // the others.
        QStringList faults;
        int opened = 0;
        for (const QString& name : app.pageNames()) {
            if (name == "SplashScreen" || desktopOnly.contains(name))
                continue;
            // Turns null by itself when the page is deleted, which a page may do while it is being
            // looked at.
            QPointer<QWidget> page;
            try {
                page = app.createPage(name);
            } catch (const std::exception&) {
                continue;  // a page that needs its record
            }
            if (!page)
                continue;
            // Counted before the page is measured, so pages that close themselves afterwards are
            // included.
            ++opened;
            app.navigator()->push(page);
            // Measures the whole window and not just the page, so it also notices a page that
            // pushes the window's content too wide.
            const ::testing::AssertionResult fits = smallscreen::fitsItsWidth(&app);
            if (!page)
                continue;  // a page without its record closes itself
            if (!fits) {
                faults.append(name + ": " + QString::fromStdString(fits.message()));
                // the page as it stood, for the one who reads the failure
                app.grab().save(QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/phone_width_" +
                                QString::fromLatin1(r.role) + "_" + name + ".png");
            }
            // Looks only at visible buttons of the "field" variant; other buttons and hidden ones
            // are not held to this rule.
            for (QPushButton* button : page->findChildren<QPushButton*>())
                if (button->isVisible() && button->property("variant").toString() == "field" &&
                    !smallscreen::drawsItsText(button))
                    faults.append(name + ": " + button->objectName() + " draws no text");
            // The page may no longer be on top, and popping then would remove another page and
            // upset the pages opened after it.
            if (app.navigator()->top() == page)
                app.navigator()->pop();
            // Lets the closed page's leftover work finish before the next one is opened and
            // measured.
            w.settle();
        }
        // Pages that throw or give nothing are passed over above, so without this minimum the test
        // could succeed having opened hardly a page.
        EXPECT_GT(opened, 5);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}
