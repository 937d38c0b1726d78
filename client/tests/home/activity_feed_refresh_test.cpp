// The small-screen feed's refresh action in its app bar.
#include "home_world.h"

#include "screens/home/recent_activities_screen.h"
#include "services/manager_notification_service.h"

using namespace home_test;

TEST(ActivityFeedPage, TheAppBarRefreshLoadsTheFirstPageAgain)
{
    HomeWorld w;
    w.signIn("manager");
    auto& feed = w.b.registry.get<ManagerNotificationService>();
    RecentActivitiesScreen page(feed, ScreenContext::page(&w.b.registry));
    page.resize(412, 880);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading(); }));
    const auto calls = [&] { return w.b.server.functionCalls("manager-operations", "getFilteredActivities"); };
    const qsizetype before = calls().size();
    ASSERT_GE(before, 1);
    const QStringList shown = [&] {
        QStringList ids;
        for (const ManagerActivityItem& item : page.activities())
            ids.append(item.id);
        return ids;
    }();

    // A new activity since the page opened shows up after the refresh.
    w.b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message) "
                   "VALUES ('maintenanceCompleted', 'elevator', 'Yeni', 'Yeni işlem', 'Az önce')");
    QWidget* refresh = page.refreshAction();
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(refresh->isVisible());
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calls().size() == before + 1 && !page.isLoading(); }));
    EXPECT_EQ(calls().last().value("data").toObject().value("offset").toInt(), 0);
    ASSERT_FALSE(page.activities().isEmpty());
    EXPECT_EQ(page.activities().first().title, "Yeni işlem");
    EXPECT_FALSE(shown.contains(page.activities().first().id));
}
