// The dashboard's background refresher: change detection, busy flags and the
// two timers that exist only after a manual refresh.
#include "services/background_dashboard_service.h"
#include "support/manual_timers.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Only the identifier and the creation time are set. Two calls with the same id give items stamped
// at different moments, which lets the tests show that the refresher compares ids and not times.
ManagerActivityItem refresherItem(const QString& id)
{
    ManagerActivityItem item;
    item.id = id;
    item.createdAt = QDateTime::currentDateTimeUtc();
    return item;
}

QList<ManagerActivityItem> refresherItems(const QStringList& ids)
{
    QList<ManagerActivityItem> items;
    for (const QString& id : ids)
        items.append(refresherItem(id));
    return items;
}

// Sources whose answers the test sets, optionally held until released.
struct FakeSources {
    // One figure by default, so a successful first update leaves something other than an empty
    // object in the service.
    QJsonObject stats{{"activeBuildings", 1}};
    QList<ManagerActivityItem> activities;
    bool failStats = false;
    bool failActivities = false;
    bool holdStats = false;
    bool holdActivities = false;
    int statsCalls = 0;
    int activityCalls = 0;

    // Takes a pointer so that each pass reads the flag afresh; a bool by value would never see the
    // release. With the flag false it returns without suspending, and while held it polls every
    // millisecond, which needs a running event loop.
    static QCoro::Task<void> waitWhile(const bool* held)
    {
        while (*held)
            co_await QCoro::sleepFor(1ms);
    }
    // The task keeps the raw pointer across its suspension, so the FakeSources must outlive every
    // fetch begun on it.
    static QCoro::Task<QJsonObject> statsOf(FakeSources* f)
    {
        // Counted before the wait, so a fetch that is still held already shows in the number of
        // calls.
        ++f->statsCalls;
        co_await waitWhile(&f->holdStats);
        // Failure flag and answer are both read after the release, so a test may change them while
        // the fetch is held.
        if (f->failStats)
            throw std::runtime_error("stats down");
        co_return QJsonObject(f->stats);
    }
    static QCoro::Task<QList<ManagerActivityItem>> activitiesOf(FakeSources* f)
    {
        ++f->activityCalls;
        co_await waitWhile(&f->holdActivities);
        if (f->failActivities)
            throw std::runtime_error("feed down");
        co_return QList<ManagerActivityItem>(f->activities);
    }
    // The two lambdas capture this, so the object must stay at its address for as long as the
    // service may call them.
    DashboardSources sources()
    {
        DashboardSources s;
        s.stats = [this] { return statsOf(this); };
        s.activities = [this] { return activitiesOf(this); };
        return s;
    }
};

class RefresherTest : public ::testing::Test {
protected:
    // The order of these members matters: the service's initialiser uses fake and timers, so both
    // must be declared before it. They are then also destroyed after it.
    FakeSources fake;
    test::ManualTimers timers;
    std::unique_ptr<BackgroundDashboardService> service = std::make_unique<BackgroundDashboardService>(
        fake.sources(), BackgroundDashboardService::kDefaultInterval, timers.factory());
    int notifications = 0;

    void SetUp() override
    {
        QObject::connect(service.get(), &BackgroundDashboardService::changed, [this] { ++notifications; });
    }
    // Until both updates have ended.
    void settle()
    {
        // ASSERT_TRUE only leaves settle() itself; after a timeout the calling test still runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isUpdatingStats() && !service->isUpdatingActivities(); },
                                    test::kPatienceMs));
    }
};

} // namespace

TEST_F(RefresherTest, TimersComeOnlyWithTheNextStartAfterAManualRefresh)
{
    service->startBackgroundUpdates();
    settle();
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->hasTimers()) << "no manual refresh yet";
    EXPECT_EQ(timers.made(), 0) << "nothing runs by itself";

    test::waitFor(service->manualRefresh());
    EXPECT_TRUE(service->hasManualRefresh());
    EXPECT_FALSE(service->hasTimers()) << "a refresh on a running refresher makes no timers";
    EXPECT_EQ(timers.made(), 0);

    // The record of the manual refresh survives the stop, which is why the start that follows
    // makes timers although the first start made none.
    service->stopBackgroundUpdates();
    EXPECT_FALSE(service->isRunning());
    service->startBackgroundUpdates();
    EXPECT_TRUE(service->hasTimers());
    ASSERT_EQ(timers.active(), 2);
    for (test::ManualTimer* timer : timers.alive())
        EXPECT_EQ(timer->interval(), 180min);
    // The start runs an update of each kind itself. It must end before the ticks are counted, or a
    // tick would find its kind busy and fetch nothing.
    settle();
    // each tick is one update of each kind
    for (int tick = 1; tick <= 2; ++tick) {
        // Differences are compared because the two starts and the refresh have already fetched.
        const int stats = fake.statsCalls;
        const int activities = fake.activityCalls;
        timers.fireAll();
        settle();
        EXPECT_EQ(fake.statsCalls - stats, 1) << "the statistics timer ticks";
        EXPECT_EQ(fake.activityCalls - activities, 1) << "the activities timer ticks";
    }

    service->stopBackgroundUpdates();
    EXPECT_FALSE(service->hasTimers());
    EXPECT_EQ(timers.active(), 0) << "stopping removes both timers";
}

TEST_F(RefresherTest, AManualRefreshOnAStoppedRefresherStartsItWithTimers)
{
    // The refresh fetches once, then starts the stopped service, which fetches again: 1 + 1 = 2
    // calls.
    test::waitFor(service->manualRefresh());
    EXPECT_TRUE(service->isRunning());
    EXPECT_TRUE(service->hasTimers());
    EXPECT_EQ(service->interval(), BackgroundDashboardService::kDefaultInterval);
    EXPECT_EQ(timers.active(), 2);
    settle();
    EXPECT_EQ(fake.statsCalls, 2) << "the refresh's own update and the start's";
}

TEST_F(RefresherTest, StartingTwiceAndStoppingWhenStoppedDoNothing)
{
    LogCapture log;
    service->stopBackgroundUpdates();
    EXPECT_TRUE(log.lines().isEmpty());
    service->startBackgroundUpdates();
    service->startBackgroundUpdates();
    settle();
    // Counts whole log lines, so a second start that logged again would give 2.
    EXPECT_EQ(log.lines().count("[INFO] BackgroundDashboardService - Background updates started (every 180 minutes)"), 1);
    EXPECT_EQ(fake.statsCalls, 1);
    EXPECT_EQ(fake.activityCalls, 1);
    service->stopBackgroundUpdates();
    EXPECT_TRUE(log.contains("[INFO] BackgroundDashboardService - Background updates stopped"));
}

TEST_F(RefresherTest, StatisticsChangeOnlyInTheSixComparedFigures)
{
    LogCapture log;
    fake.stats = {{"activeBuildings", 3}, {"faultyElevators", 0}, {"completedMaintenancesThisMonth", 1}};
    test::waitFor(service->updateStatsInBackground());
    EXPECT_EQ(service->currentStats(), fake.stats) << "the first answer is always new";
    EXPECT_TRUE(log.contains("[INFO] BackgroundDashboardService - Stats changes: activeBuildings: null → 3, "
                             "faultyElevators: null → 0"))
        << log.lines().join('\n').toStdString();

    struct Case {
        const char* what;
        QJsonObject answer;
        bool stored;
    };
    // The cases build on each other, since each is compared with what the previous ones left
    // stored. The fourth turns faultyElevators from 0 to 2 and replaces the whole object; the
    // fifth then drops activeBuildings, and going from 3 to absent counts as a change.
    const QList<Case> cases{
        {"a monthly figure only", {{"activeBuildings", 3}, {"faultyElevators", 0}, {"completedMaintenancesThisMonth", 9}}, false},
        {"3 as a real number", {{"activeBuildings", 3.0}, {"faultyElevators", 0}}, false},
        {"a missing figure against null", {{"activeBuildings", 3}, {"faultyElevators", 0}, {"activeCustomers", QJsonValue()}}, false},
        {"an active figure", {{"activeBuildings", 3}, {"faultyElevators", 2}}, true},
        {"a figure gone", {{"faultyElevators", 2}}, true},
    };
    for (const Case& c : cases) {
        const QJsonObject before = service->currentStats();
        // Without this, the "Stats changes" line of an earlier answer would still be found.
        log.clear();
        fake.stats = c.answer;
        test::waitFor(service->updateStatsInBackground());
        // An answer that isn't stored leaves the whole old object in place: after the first case
        // the monthly figure is still 1, not 9.
        EXPECT_EQ(service->currentStats(), c.stored ? c.answer : before) << c.what;
        EXPECT_EQ(log.contains("Stats changes: "), c.stored) << c.what;
    }
}

TEST_F(RefresherTest, ActivitiesKeepTheFirstFiveAndChangeByIdentifiersInOrder)
{
    fake.activities = refresherItems({"a", "b", "c", "d", "e", "f", "g"});
    test::waitFor(service->updateActivitiesInBackground());
    QStringList ids;
    for (const ManagerActivityItem& item : service->currentActivities())
        ids.append(item.id);
    EXPECT_EQ(ids, QStringList({"a", "b", "c", "d", "e"}));

    struct Case {
        QStringList answer;
        int extraNotifications; // beyond the start and end of the update
    };
    // Each list is compared with the one kept before it. The "z" is sixth and is cut off before
    // the comparison, so nothing changes; swapping "a" and "b" does count, as does going to an
    // empty list.
    const QList<Case> cases{
        {{"a", "b", "c", "d", "e"}, 0},
        {{"a", "b", "c", "d", "e", "z"}, 0},
        {{"b", "a", "c", "d", "e"}, 1},
        {{}, 1},
        {{"x"}, 1},
    };
    for (const Case& c : cases) {
        fake.activities = refresherItems(c.answer);
        notifications = 0;
        test::waitFor(service->updateActivitiesInBackground());
        // An unchanged list gives 2 signals, a swapped one 2 + 1 = 3.
        EXPECT_EQ(notifications, 2 + c.extraNotifications) << c.answer.join(',').toStdString();
        QStringList shown;
        for (const ManagerActivityItem& item : service->currentActivities())
            shown.append(item.id);
        EXPECT_EQ(shown, c.answer.mid(0, 5));
    }
}

TEST_F(RefresherTest, AFailedFetchKeepsTheValuesAndAlwaysEndsTheBusyState)
{
    // Both kinds are filled first, so that there are values for the failing refresh to keep.
    test::waitFor(service->updateStatsInBackground());
    fake.activities = refresherItems({"a"});
    test::waitFor(service->updateActivitiesInBackground());
    const QJsonObject stats = service->currentStats();

    fake.failStats = true;
    fake.failActivities = true;
    // Differs from the stored figure, so an answer taken over despite the failure would show.
    fake.stats = {{"activeBuildings", 99}};
    LogCapture log;
    notifications = 0;
    test::waitFor(service->manualRefresh());
    EXPECT_EQ(service->currentStats(), stats);
    EXPECT_EQ(service->currentActivities().size(), 1);
    EXPECT_FALSE(service->isUpdatingStats());
    EXPECT_FALSE(service->isUpdatingActivities());
    EXPECT_TRUE(log.contains("[ERROR] BackgroundDashboardService - Error updating stats"));
    EXPECT_TRUE(log.contains("[ERROR] BackgroundDashboardService - Error updating activities"));
    // Two updates with two signals each make 4. It is a lower bound because the refresh also
    // starts the stopped service, whose own updates signal too.
    EXPECT_GE(notifications, 4) << "start and end of each update";
}

TEST_F(RefresherTest, AnUpdateOfAKindThatRunsAlreadyReturnsAtOnce)
{
    fake.holdStats = true;
    bool firstDone = false;
    // Not waited for, as the held fetch would never end. A QCoro task runs at once up to its first
    // suspension, so the busy flag is already set on return.
    QCoro::connect(service->updateStatsInBackground(), service.get(), [&] { firstDone = true; });
    EXPECT_TRUE(service->isUpdatingStats());

    // The manual refresh's own statistics update returns at once: the refresh
    // completes before the running update has delivered.
    fake.stats = {{"activeBuildings", 7}};
    test::waitFor(service->manualRefresh());
    EXPECT_FALSE(firstDone);
    // Neither the refresh nor the start it triggers reached the source again; the one call is the
    // held fetch.
    EXPECT_EQ(fake.statsCalls, 1);
    EXPECT_TRUE(service->currentStats().isEmpty());
    EXPECT_TRUE(service->isUpdatingStats());

    fake.holdStats = false;
    // The callback writes to a local by reference, so the update has to finish before the test
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone; }, test::kPatienceMs));
    // The 7 was set after the fetch began and still arrives, because the fake reads its answer on
    // release.
    EXPECT_EQ(service->currentStats()["activeBuildings"], 7);
    EXPECT_FALSE(service->isUpdatingStats());
}
