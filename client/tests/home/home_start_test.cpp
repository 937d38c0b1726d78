// The splash leads a remembered user of each role to the real home of the
// role, and the manager's dashboard then shows the backend's figures.
#include "screens/contracts/contracts_list_customer_screen.h"
#include "screens/manager/elevator_list_screen.h"
#include "startup/root_world.h"

#include "navigation/page_titles.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/home/building_admin_home_screen.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/technician_home_screen.h"
#include "components/app_dialog.h"
#include "components/app_bars.h"

#include <QLabel>

using startup_test::RootWorld;

TEST(HomeStart, ARememberedUserOfEachRoleReachesTheHomeOfTheRole)
{
    const struct {
        const char* role;
        const char* phone;
        AppForm form;
        std::function<bool(QWidget*)> isHome;
    } cases[] = {
        {"manager", "05321110001", AppForm::desktop,
         [](QWidget* page) {
             auto* home = qobject_cast<ManagerHomeScreen*>(page);
             return home && !home->dashboardStats().isEmpty();
         }},
        {"technician", "05321110002", AppForm::smallScreen,
         [](QWidget* page) { return qobject_cast<TechnicianHomeScreen*>(page) != nullptr; }},
        {"buildingManager", "05321110003", AppForm::smallScreen,
         [](QWidget* page) {
             auto* home = qobject_cast<BuildingAdminHomeScreen*>(page);
             return home && home->shownState() == QStringLiteral("content");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        RootWorld w;
        w.b.startedBefore();
        w.account(QString::fromUtf8(c.role), QString::fromUtf8(c.phone));
        w.remember(QString::fromUtf8(c.phone));
        ElevatorApp& app = w.start(w.options(c.form));
        app.resize(c.form == AppForm::desktop ? QSize(1400, 900) : QSize(412, 880));
        app.show();
        ASSERT_TRUE(w.waitForStartPage());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.isHome(app.navigator()->top()); }, test::kPatienceMs))
            << app.navigator()->top()->metaObject()->className() << " signed in: " << app.authProvider().isSignedIn();
    }
}

// A page of the small-screen form whose screen is not built yet still leads
// back: the bar shows the entry's Turkish title and a back button, and Escape
// and Alt+Left go back as that button does.
TEST(HomeStart, UnbuiltSmallScreenPagesHaveTheirTitleAndLeadBack)
{
    RootWorld w;
    w.b.startedBefore();
    w.account(QStringLiteral("buildingManager"), QStringLiteral("05321110003"));
    w.remember(QStringLiteral("05321110003"));
    ElevatorApp& app = w.start(w.options(AppForm::smallScreen));
    app.resize(412, 880);
    app.show();
    ASSERT_TRUE(w.waitForStartPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<BuildingAdminHomeScreen*>(app.navigator()->top()); }, test::kPatienceMs));
    auto* home = qobject_cast<BuildingAdminHomeScreen*>(app.navigator()->top());

    // "Bildirimler" is built: its back button leads home
    home->openEntry(QStringLiteral("Bildirimler"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<NotificationsScreen*>(app.navigator()->top()); }, test::kPatienceMs));
    QWidget* notifications = app.navigator()->top();
    ASSERT_NE(notifications->findChild<QWidget*>(QStringLiteral("appBarBack")), nullptr);
    QTest::mouseClick(notifications->findChild<QWidget*>(QStringLiteral("appBarBack")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.navigator()->top() == home; }, test::kPatienceMs));

    // a key with no page of its own (the scanner opens as a dialog): its title in the bar, a back button, no page key shown
    app.navigator()->push(app.createPage(QStringLiteral("QRScannerScreen")));
    auto* page = qobject_cast<PendingScreen*>(app.navigator()->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screenName(), QLatin1String("QRScannerScreen"));
    auto* bar = page->findChild<AppBarBase*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), PageTitles::of(QStringLiteral("QRScannerScreen")));
    ASSERT_NE(page->findChild<QWidget*>(QStringLiteral("appBarBack")), nullptr);
    for (QLabel* label : page->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(QLatin1String("Screen"))) << label->text().toStdString();
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("appBarBack")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.navigator()->top() == home; }, test::kPatienceMs));
    EXPECT_EQ(app.navigator()->depth(), 1);
    // the contracts are built: "Doküman" opens the building manager's own, Alt+Left leads back
    home->openEntry(QStringLiteral("Doküman"));
    auto* contracts = qobject_cast<CustomerContractsScreen*>(app.navigator()->top());
    ASSERT_NE(contracts, nullptr);
    ASSERT_NE(contracts->findChild<QWidget*>(QStringLiteral("appBarBack")), nullptr);
    QTest::keyClick(contracts, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.navigator()->top() == home; }, test::kPatienceMs));
    // the elevator list is built: the entry opens the customer's list page
    home->openEntry(QStringLiteral("Asansör Listesi"));
    auto* list = qobject_cast<ElevatorListScreen*>(app.navigator()->top());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->findChild<QWidget*>(QStringLiteral("appBarBack")), nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.navigator()->top() == home; }, test::kPatienceMs));
    // on the first page Escape does nothing: the home stays and asks nothing
    QTest::keyClick(home, Qt::Key_Escape);
    EXPECT_EQ(app.navigator()->top(), home);
    EXPECT_TRUE(home->findChildren<AppDialog*>().isEmpty());
}
