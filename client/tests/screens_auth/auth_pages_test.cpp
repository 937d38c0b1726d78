// The sign-in and profile pages as the root view opens them: the start
// routing to the sign-in page in both forms, a demo manager's phone sign-in
// onto the manager home route, the pages the homes push by name and the
// desktop frame's builders.
#include "startup/root_world.h"

#include "components/app_dialog.h"
#include "components/form_field.h"
#include "support/login_controls.h"
#include "layouts/screen_builders.h"
#include "screens/admin/session_debug_screen.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/onboarding_screen.h"
#include "screens/contact/contact_info_screen.h"
#include "screens/contact/contact_screen.h"
#include "screens/profile/manager_profile_screen.h"
#include "screens/profile/profile_screen.h"
#include "seed/demo_seed.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using startup_test::RootWorld;

namespace {

// Seeds the demo firm over a database connection of its own and returns the first account whose
// role matches. Callers use it once for each RootWorld and before w.start, so the account exists
// when the sign-in page asks for it. An unknown role gives a non-fatal failure and an empty
// account, so the test runs on and also fails at its sign-in.
backend::seed::DemoAccount seededAccount(RootWorld& w, const QString& role)
{
    backend::PgConnection db(w.b.server.server().config().database);
    const QList<backend::seed::DemoAccount> accounts = backend::seed::seedDemoFirm(db, w.b.server.server().users()).value();
    for (const backend::seed::DemoAccount& a : accounts)
        if (a.role == role)
            return a;
    ADD_FAILURE() << "no demo account of " << role.toStdString();
    return {};
}

// Null while any other page is on top, because qobject_cast gives null for a foreign class. That
// makes it usable both for fetching the page and as a condition to wait on.
LoginScreen* loginPage(RootWorld& w)
{
    return qobject_cast<LoginScreen*>(w.app->navigator()->top());
}

// Returns right after the click, without waiting for the answer. Callers have to wait for the home
// page or for the dialog before they check anything.
void signInOn(LoginScreen* login, const QString& phone, const QString& password)
{
    test::login::phone(login)->setText(phone);
    test::login::password(login)->setText(password);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
}

// The search covers hidden descendants too, so the visibility test keeps a dialog that is closed
// but still a child of the page from counting as open. Null means that no dialog is showing.
AppDialog* openDialogOf(QWidget* page)
{
    for (AppDialog* dialog : page->findChildren<AppDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// The desktop's access-denied dialog opens; after "Tamam" nobody is signed in,
// nothing is remembered and the sign-in page stays.
void expectDeniedAndForgotten(RootWorld& w, LoginScreen* login)
{
    // A failed ASSERT leaves only this helper, not the test that called it. Both callers therefore
    // make this call their last step, with nothing after it that relies on the outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(login) != nullptr; }, test::kPatienceMs));
    AppDialog* dialog = openDialogOf(login);
    EXPECT_EQ(dialog->title(), "Erişim Kısıtlı");
    QTest::mouseClick(dialog->action(QStringLiteral("Tamam")), Qt::LeftButton);
    // The click only closes the question; the checks below are about what follows it, so they wait
    // until the page has stopped loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isLoading(); }, test::kPatienceMs));
    w.settle();
    EXPECT_FALSE(w.app->authProvider().currentUser());
    // One caller remembered a session before the start and the other ticked the remember box, so
    // in both cases a missing key says something about the refusal.
    EXPECT_FALSE(w.b.preferences->contains(QStringLiteral("auth_session_data_encrypted")));
    EXPECT_EQ(w.app->navigator()->top(), login);
}

} // namespace

TEST(AuthPages, ADemoManagerSignsInByPhoneOntoTheManagerHomeRoute)
{
    // Each form gets a RootWorld of its own, so the second pass cannot find the user whom the
    // first one signed in.
    for (const AppForm form : {AppForm::desktop, AppForm::smallScreen}) {
        SCOPED_TRACE(form == AppForm::desktop ? "desktop" : "small screen");
        RootWorld w;
        const backend::seed::DemoAccount manager = seededAccount(w, QStringLiteral("manager"));
        // Without this the start would open the onboarding instead of the sign-in page, as the
        // onboarding test below shows by leaving the call out.
        w.b.startedBefore();
        w.start(w.options(form)).show();
        ASSERT_TRUE(w.waitForStartPage());
        LoginScreen* login = loginPage(w);
        ASSERT_NE(login, nullptr) << w.startPageName().toStdString();
        signInOn(login, manager.phone, manager.password);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.startPageName() == QLatin1String("ManagerHomeScreen"); }, test::kPatienceMs));
        EXPECT_EQ(w.app->navigator()->depth(), 1) << "the sign-in page is replaced, not kept under the home";
        // Has to be an ASSERT: the next line dereferences the user and must not run when there is
        // none.
        ASSERT_TRUE(w.app->authProvider().currentUser());
        EXPECT_EQ(w.app->authProvider().currentUser()->phone, manager.phone);
    }
}

TEST(AuthPages, TheOnboardingHandsOverToTheSignInPage)
{
    RootWorld w;
    // No startedBefore call comes ahead of this start, so it counts as the first one on the device
    // and leads to the onboarding.
    w.start(w.options(AppForm::smallScreen));
    ASSERT_TRUE(w.waitForStartPage());
    auto* onboarding = qobject_cast<OnboardingScreen*>(w.app->navigator()->top());
    ASSERT_NE(onboarding, nullptr) << w.startPageName().toStdString();
    QPushButton* skip = nullptr;
    // The button is found by its visible label, so a change of that text has to be made here too.
    // If none carries it, skip stays null and the ASSERT below ends the test before the click.
    for (QPushButton* button : onboarding->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("ATLA"))
            skip = button;
    ASSERT_NE(skip, nullptr);
    QTest::mouseClick(skip, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginPage(w) != nullptr; }, test::kPatienceMs)) << w.startPageName().toStdString();
    EXPECT_EQ(w.app->navigator()->depth(), 1);
}

TEST(AuthPages, ARememberedTechnicianOnTheDesktopMeetsTheAccessDeniedDialogAndIsSignedOut)
{
    RootWorld w;
    w.b.startedBefore();
    // The account and its remembered session share the phone number and must both exist before the
    // start. Nothing is typed in this test: the refusal has to come from the start itself
    // restoring the session.
    w.account(QStringLiteral("technician"), QStringLiteral("05331000011"));
    w.remember(QStringLiteral("05331000011"));
    w.start(w.options(AppForm::desktop)).show();
    ASSERT_TRUE(w.waitForStartPage());
    LoginScreen* login = loginPage(w);
    ASSERT_NE(login, nullptr) << w.startPageName().toStdString();
    expectDeniedAndForgotten(w, login);
}

TEST(AuthPages, PagesByNameAndTheDesktopFramesBuilders)
{
    RootWorld w;
    ElevatorApp& app = w.start(w.options(AppForm::smallScreen));
    // Each name is paired with the meta object of the class expected for it. Comparing the
    // pointers demands exactly that class; a subclass has a meta object of its own and would fail.
    const struct {
        QString screen;
        const QMetaObject* made;
    } pages[] = {
        {"LoginScreen", &LoginScreen::staticMetaObject},
        {"ForgotPasswordScreen", &ForgotPasswordScreen::staticMetaObject},
        {"ProfileScreen", &ProfileScreen::staticMetaObject},
        {"ContactScreen", &ContactScreen::staticMetaObject},
        {"ContactInfoScreen", &ContactInfoScreen::staticMetaObject},
        {"SessionDebugScreen", &SessionDebugScreen::staticMetaObject},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.screen.toStdString());
        // The page is never pushed onto the navigator, so the unique_ptr deletes it at the end of
        // each pass.
        std::unique_ptr<QWidget> page(app.createPage(p.screen));
        EXPECT_EQ(page->metaObject(), p.made);
    }
    std::unique_ptr<QWidget> editorPage(app.createPage(QStringLiteral("ContactInfoScreen")));
    EXPECT_FALSE(qobject_cast<ContactInfoScreen*>(editorPage.get())->isDesktop()) << "the system tools push a page";
    // The same screen is reached by its route path here, which goes through createRoutePage and
    // not through the lookup by name used above.
    std::unique_ptr<QWidget> debug(app.createRoutePage(QStringLiteral("/admin/session-debug")));
    EXPECT_NE(qobject_cast<SessionDebugScreen*>(debug.get()), nullptr);

    // the desktop frame's bodies of the profile and contact routes
    for (const auto& [screen, route] : {std::pair{QStringLiteral("ManagerProfileScreen"), ManagerRoute::managerProfile},
                                        std::pair{QStringLiteral("ContactInfoScreen"), ManagerRoute::contactInfo}}) {
        SCOPED_TRACE(screen.toStdString());
        ScreenBuild build{{}, ScreenContext::desktopScreen(&app.routeProvider(), route), nullptr};
        std::unique_ptr<QWidget> body(ScreenBuilders::desktop().build(screen, build));
        ASSERT_NE(body, nullptr);
        // className() includes any namespace, so this comparison with the bare screen name holds
        // only while these classes stay in the global one.
        EXPECT_EQ(QString::fromLatin1(body->metaObject()->className()), screen);
        // ContactInfoScreen is checked in both shapes: made by name above it is not a desktop
        // page, built for the frame here it is.
        EXPECT_TRUE(static_cast<Screen*>(body.get())->isDesktop());
    }
}

// The small-screen form is the field form: every role signs in on it and lands
// on its own home, and a remembered session opens that home at the next start.
// The desktop form keeps the managers-only rule and remembers no one it refused.
TEST(AuthPages, EveryDemoRoleSignsInOnTheSmallScreenAndOnlyManagersOnTheDesktop)
{
    const struct {
        const char* role;
        const char* home;
    } roles[] = {
        {"manager", "ManagerHomeScreen"},
        {"technician", "TechnicianHomeScreen"},
        {"buildingManager", "BuildingAdminHomeScreen"},
    };
    for (const auto& r : roles) {
        // Three roles by two settings of the box make six passes, each in a fresh world with its
        // own seeded firm.
        for (const bool remember : {false, true}) {
            SCOPED_TRACE(std::string(r.role) + (remember ? " remembered" : " not remembered"));
            RootWorld w;
            const backend::seed::DemoAccount account = seededAccount(w, QString::fromUtf8(r.role));
            w.b.startedBefore();
            w.start(w.options(AppForm::smallScreen)).show();
            ASSERT_TRUE(w.waitForStartPage());
            LoginScreen* login = loginPage(w);
            ASSERT_NE(login, nullptr) << w.startPageName().toStdString();
            // Set explicitly in both cases, so the test does not depend on how the box stands when
            // the page opens.
            test::login::rememberMe(login)->setChecked(remember);
            signInOn(login, account.phone, account.password);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.startPageName() == QLatin1String(r.home); }, test::kPatienceMs))
                << w.startPageName().toStdString();
            EXPECT_EQ(w.app->navigator()->depth(), 1);
            ASSERT_TRUE(w.app->authProvider().currentUser());
            EXPECT_EQ(w.app->authProvider().currentUser()->phone, account.phone);
            EXPECT_EQ(w.b.preferences->contains(QStringLiteral("auth_session_data_encrypted")), remember);

            // the next start of the program on this device
            w.settle();
            // The old app goes first, then the session held by the client and the cache. The
            // preferences are left alone, so they are what can carry the sign-in over to the next
            // start.
            w.app.reset();
            w.b.client->auth().forgetSession();
            w.b.cache().clearAll();
            w.start(w.options(AppForm::smallScreen)).show();
            ASSERT_TRUE(w.waitForStartPage());
            // For a technician this expects TechnicianHomeScreen when remembered and LoginScreen
            // otherwise. The onboarding does not come back, because startedBefore still holds for
            // this world.
            const QString expected = remember ? QString::fromLatin1(r.home) : QStringLiteral("LoginScreen");
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.startPageName() == expected; }, test::kPatienceMs))
                << w.startPageName().toStdString();
        }
    }

    // The manager is left out here because the first test already signs one in on the desktop.
    for (const char* role : {"technician", "buildingManager"}) {
        SCOPED_TRACE(std::string(role) + " on the desktop");
        RootWorld w;
        const backend::seed::DemoAccount account = seededAccount(w, QString::fromUtf8(role));
        w.b.startedBefore();
        w.start(w.options(AppForm::desktop)).show();
        ASSERT_TRUE(w.waitForStartPage());
        LoginScreen* login = loginPage(w);
        ASSERT_NE(login, nullptr) << w.startPageName().toStdString();
        // Ticked on purpose: with the box clear, an empty store would prove nothing about the
        // refusal.
        test::login::rememberMe(login)->setChecked(true);
        signInOn(login, account.phone, account.password);
        expectDeniedAndForgotten(w, login);
    }
}
