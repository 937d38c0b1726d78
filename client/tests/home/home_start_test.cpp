// The splash leads a remembered user of each role to the real home of the
// role, and the manager's dashboard then shows the backend's figures.
#include "startup/root_world.h"

#include "screens/home/building_admin_home_screen.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/technician_home_screen.h"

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
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.isHome(app.navigator()->top()); }, 10000))
            << app.navigator()->top()->metaObject()->className() << " signed in: " << app.authProvider().isSignedIn();
    }
}
