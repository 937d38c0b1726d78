// The building manager's home over the demo firm: the first frame without a
// user, the three newest activities of the manager's own buildings, the
// greeting without a name, and the sign-out that back asks for.
#include "home_world.h"

#include "components/common_header.h"
#include "layouts/page_navigator.h"
#include "screens/home/building_admin_home_screen.h"
#include "services/manager_notification_service.h"
#include "services/notification_service.h"

#include <QLabel>

using namespace home_test;

namespace {

// Adds to the demo world what the screen is built from, with stub labels in place of the other
// pages, so the tests can check navigation by name.
struct AdminWorld : HomeWorld {
    // One entry for each page asked for: the screen's name, a blank and the customerId argument,
    // which is empty text when the argument is missing.
    QStringList pushed;

    BuildingAdminHomeDeps deps()
    {
        BuildingAdminHomeDeps d;
        d.notifications = &b.registry.get<NotificationService>();
        d.feed = &b.registry.get<ManagerNotificationService>();
        d.auth = auth.get();
        // The lambda keeps a pointer to this world, so the world has to outlive the home that is
        // given these deps.
        d.page = [this](const QString& screen, const QVariantMap& args) {
            pushed.append(screen + QLatin1Char(' ') + args.value(QStringLiteral("customerId")).toString());
            return stubPage(screen);
        };
        d.loginPage = [] { return stubPage(QStringLiteral("LoginScreen")); };
        return d;
    }
};

} // namespace

TEST(BuildingAdminHome, ShowsTheThreeNewestActivitiesOfTheManagersOwnBuildings)
{
    AdminWorld w;
    const DemoAccount& admin = w.signIn("buildingManager");
    const QString userId = w.auth->currentUser()->id;
    // Declared after the world and so destroyed before it, while the services and the list behind
    // the page factory still exist.
    PageNavigator navigator;
    auto* home = new BuildingAdminHomeScreen(w.deps());
    EXPECT_EQ(home->shownState(), "noUser") << "the first frame, before the load";
    navigator.push(home);
    navigator.resize(412, 880);
    navigator.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return home->shownState() == "content" && !home->recentActivities().isEmpty(); }));
    EXPECT_EQ(home->currentUserId(), userId);

    // The feed is scoped by the backend to the buildings this customer manages.
    const backend::PgResult own = w.b.server.sql(
        "SELECT a.id::text FROM internal.activity_log a WHERE a.building_id IN "
        "(SELECT id FROM public.buildings WHERE manager_id = $1::uuid) ORDER BY a.created_at DESC, a.id LIMIT 3",
        {userId.toUtf8()});
    // Order counts in the comparison below. The id in the query breaks ties of created_at, so both
    // sides agree on which three come first.
    QStringList expected;
    for (int i = 0; i < own.rows(); ++i)
        expected.append(own.text(i, 0));
    QStringList shown;
    for (const ManagerActivityItem& item : home->recentActivities())
        shown.append(item.id);
    EXPECT_EQ(shown, expected) << admin.name.toStdString();
    // The drawn rows are counted too, as the list held by the screen doesn't prove that they
    // reached the page.
    EXPECT_EQ(home->content()->findChildren<QWidget*>(QStringLiteral("homeActivityRow")).size(), expected.size());
    QTest::qWait(100);
    ASSERT_TRUE(home->grab().save(shotPath("building_manager_home.png")));

    // Each module passes the signed-in customer's id.
    home->openEntry(QStringLiteral("Asansör Listesi"));
    EXPECT_EQ(w.pushed.last(), "ElevatorListScreen " + userId);
    navigator.pop();

    // Back asks; "İptal" keeps the home, "Çıkış Yap" ends on the login page alone.
    EXPECT_FALSE(navigator.maybePop());
    answer(openDialog(), QStringLiteral("İptal"));
    // Lets the events of the answer run, so a wrong sign-out would have happened before the
    // checks.
    QTest::qWait(20);
    EXPECT_EQ(navigator.top(), home);
    EXPECT_TRUE(w.auth->isSignedIn());
    // The task is held and not awaited yet: it ends only after the dialog is answered, and that
    // click comes from the next line.
    QCoro::Task<void> leaving = home->handleLogout();
    answer(openDialog(), QStringLiteral("Çıkış Yap"));
    test::waitFor(std::move(leaving));
    EXPECT_FALSE(w.auth->isSignedIn());
    // A depth of one means the login page replaced the home, so there is no page to go back to.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top()->objectName(), "LoginScreen");
}

TEST(BuildingAdminHome, ACustomerWithoutANameIsGreetedAsAValuedCustomer)
{
    AdminWorld w;
    w.signIn("buildingManager");
    w.b.server.sql("UPDATE public.profiles SET name = '' WHERE id = $1::uuid", {w.auth->currentUser()->id.toUtf8()});
    // The SQL changes the stored profile only; the signed-in user must be read again before the
    // home is built from it.
    test::waitFor(w.auth->refreshUser());
    BuildingAdminHomeScreen home(w.deps());
    home.resize(412, 880);
    home.show();
    ASSERT_TRUE(waitUntil([&] { return home.shownState() == "content"; }));
    QStringList texts;
    for (QLabel* label : home.header()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Değerli Müşterimiz")) << texts.join(" | ").toStdString();
}
