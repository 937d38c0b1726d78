// The small-screen feed's refresh: the action in its app bar and the pull on its list.
#include "home_world.h"

#include "components/card_grid.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "screens/home/recent_activities_screen.h"
#include "services/manager_notification_service.h"
#include "support/widget_finders.h"

using namespace home_test;

TEST(ActivityFeedPage, TheAppBarRefreshAndThePullLoadTheFirstPageAgain)
{
    HomeWorld w;
    w.signIn("manager");
    auto& feed = w.b.registry.get<ManagerNotificationService>();
    RecentActivitiesScreen page(feed, ScreenContext::page(&w.b.registry));
    page.resize(412, 880);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading(); }));
    // Asks the server's record again on each use, so its size and last entry include requests made
    // since the previous use.
    const auto calls = [&] { return w.b.server.functionCalls("manager-operations", "getFilteredActivities"); };
    ASSERT_GE(calls().size(), 1);
    auto* refresh = test::shownChild<QWidget>(&page, "appBarRefresh");
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(refresh->isVisible());
    PullToRefresh* pull = PullToRefresh::of(page.listView()->mobileList());
    ASSERT_TRUE(pull);

    const struct {
        const char* way;
        std::function<void()> run;
    } ways[] = {
        {"the app bar's refresh", [&] { QTest::mouseClick(refresh, Qt::LeftButton); }},
        {"a pull on the list", [&] { uitest::dragDown(page.listView()->mobileList()->viewport()); }},
    };
    // Numbers the titles, "Yeni işlem 1" and then "Yeni işlem 2", so the second way cannot pass on
    // the row added for the first.
    int round = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const qsizetype before = calls().size();
        QStringList shown;
        for (const ManagerActivityItem& item : page.activities())
            shown.append(item.id);
        // A new activity since the last load shows up after the refresh.
        const QByteArray title = "Yeni işlem " + QByteArray::number(++round);
        w.b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message) "
                       "VALUES ('maintenanceCompleted', 'elevator', 'Yeni', $1, 'Az önce')",
                       {title});
        way.run();
        // Waits for exactly one more request: with 1 before, the count must become 2. The pull
        // indicator must also have gone, so that the next round starts from a list at rest.
        ASSERT_TRUE(waitUntil([&] { return calls().size() == before + 1 && !page.isLoading() && !pull->isRefreshing(); }));
        // Offset 0 shows that the first page was read again and not the next one.
        EXPECT_EQ(calls().last().value("data").toObject().value("offset").toInt(), 0);
        ASSERT_FALSE(page.activities().isEmpty());
        EXPECT_EQ(page.activities().first().title, QString::fromUtf8(title));
        // The id was not among those shown before, so the row on top came with this refresh.
        EXPECT_FALSE(shown.contains(page.activities().first().id));
    }
}
