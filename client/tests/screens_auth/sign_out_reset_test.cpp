// A sign-out leaves nothing of the user's navigation to the next one on the
// same computer: the next manager starts on the dashboard, with a stack of one
// entry and the feed's default filters.
#include "startup/root_world.h"

#include "components/app_dialog.h"
#include "components/form_field.h"
#include "support/login_controls.h"
#include "providers/route_provider.h"
#include "screens/auth/login_screen.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/recent_activities_screen.h"
#include "seed/demo_seed.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using startup_test::RootWorld;

namespace {

// Seeding is also what puts the accounts into the world's database, through a connection of its
// own, so this has to run before the first sign-in. The list keeps the order of the seed, so its
// first two entries are two different managers.
QList<backend::seed::DemoAccount> managersOf(RootWorld& w)
{
    backend::PgConnection db(w.b.server.server().config().database);
    const auto seeded = backend::seed::seedDemoFirm(db, w.b.server.server().users());
    QList<backend::seed::DemoAccount> managers;
    for (const backend::seed::DemoAccount& a : seeded.value())
        if (a.role == QLatin1String("manager"))
            managers.append(a);
    return managers;
}

// Looks through the top-level windows of the application, since the test holds no pointer to the
// dialog; null while none is visible.
AppDialog* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AppDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// True means the manager's home page is on top after the click. A login page that does not appear
// in time, or a sign-in that leads elsewhere, gives false.
bool signInOnTheLoginPage(RootWorld& w, const backend::seed::DemoAccount& account)
{
    if (!QTest::qWaitFor([&] { return qobject_cast<LoginScreen*>(w.app->navigator()->top()) != nullptr; }, test::kPatienceMs))
        return false;
    auto* login = qobject_cast<LoginScreen*>(w.app->navigator()->top());
    test::login::phone(login)->setText(account.phone);
    test::login::password(login)->setText(account.password);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    return QTest::qWaitFor([&] { return qobject_cast<ManagerHomeScreen*>(w.app->navigator()->top()) != nullptr; }, test::kPatienceMs);
}

// Null when another page is on top or the home page shows another body, so callers poll it and
// look it up afresh instead of keeping the pointer across navigation.
RecentActivitiesScreen* shownFeed(RootWorld& w)
{
    auto* home = qobject_cast<ManagerHomeScreen*>(w.app->navigator()->top());
    return home ? qobject_cast<RecentActivitiesScreen*>(home->frame()->body()) : nullptr;
}

} // namespace

TEST(SignOutReset, TheNextManagerFindsTheDefaultRouteAndFilters)
{
    RootWorld w;
    const QList<backend::seed::DemoAccount> managers = managersOf(w);
    ASSERT_GE(managers.size(), 2);
    w.b.startedBefore();
    w.start(w.options(AppForm::desktop)).show();
    ASSERT_TRUE(w.waitForStartPage());
    ASSERT_TRUE(signInOnTheLoginPage(w, managers[0]));
    RouteProvider& routes = w.app->routeProvider();

    // The first manager leaves the feed with a search and an entity filter.
    routes.navigateTo(ManagerRoute::buildings);
    // Going by way of the buildings page gives the stack a third entry: dashboard, buildings,
    // feed.
    routes.navigateToRecentActivities();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFeed(w) && !shownFeed(w)->isLoading(); }, test::kPatienceMs));
    shownFeed(w)->chooseEntityType(QStringLiteral("elevator"));
    shownFeed(w)->searchField()->setText(QStringLiteral("Eski"));
    // The feed saves its state with a delay. Without waiting for it, the later check that no state
    // is left could pass simply because none had been saved.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QVariantMap> saved = routes.getStateForRoute(ManagerRoute::recentActivities);
            return saved && saved->value(QStringLiteral("search_text")).toString() == QLatin1String("Eski");
        }, test::kPatienceMs))
        << "the feed saves its search into its entry";
    ASSERT_GE(routes.stack().entries().size(), 3);

    auto* home = qobject_cast<ManagerHomeScreen*>(w.app->navigator()->top());
    // The logout is a coroutine that waits for the answer to its dialog. Blocking on it here would
    // never end, because the click that answers comes from this same test; connecting an empty
    // continuation lets it run on in the event loop.
    QCoro::connect(home->handleLogout(), home, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog() != nullptr; }, test::kPatienceMs));
    QTest::mouseClick(shownDialog()->action(QStringLiteral("Çıkış Yap")), Qt::LeftButton);
    // The navigation is checked right after the user is gone, with no further wait, so the reset
    // must be complete by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.app->authProvider().currentUser(); }, test::kPatienceMs));

    // Nothing of the first manager's way is left before anyone signs in again.
    EXPECT_EQ(routes.currentRoute(), ManagerRoute::dashboard);
    ASSERT_EQ(routes.stack().entries().size(), 1);
    EXPECT_EQ(routes.stack().currentEntry()->route(), ManagerRoute::dashboard);
    EXPECT_FALSE(routes.getStateForRoute(ManagerRoute::recentActivities));

    ASSERT_TRUE(signInOnTheLoginPage(w, managers[1]));
    // The home page looks alike for both managers; the phone number proves that the second one is
    // signed in.
    EXPECT_EQ(w.app->authProvider().currentUser()->phone, managers[1].phone);
    EXPECT_EQ(routes.currentRoute(), ManagerRoute::dashboard);
    EXPECT_EQ(shownFeed(w), nullptr) << "the dashboard, not a screen of the previous user";

    routes.navigateToRecentActivities();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFeed(w) && !shownFeed(w)->isLoading(); }, test::kPatienceMs));
    // The text in the field and the filter used for the query are separate values, so an empty
    // field alone would not show that the filter was reset.
    EXPECT_EQ(shownFeed(w)->searchField()->text(), QString());
    EXPECT_EQ(shownFeed(w)->currentFilter().searchTerm.value_or(QString()), QString());
    EXPECT_FALSE(shownFeed(w)->currentFilter().entityType);
    // Opening the feed from the dashboard adds one entry to one; entries kept from the first
    // manager would make it more.
    EXPECT_EQ(routes.stack().entries().size(), 2) << "the dashboard and the feed, nothing of before";
}
