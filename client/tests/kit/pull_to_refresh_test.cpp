// Pull-to-refresh: which drags refresh, what the indicator shows meanwhile,
// and that ordinary presses and scrolling stay as they were.
#include "components/pull_to_refresh.h"

#include "components/list_screen.h"
#include "ui/ui_test_helpers.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page with a long list and, beside it, a widget that is no part of it.
struct Page {
    QWidget window;
    // Both widgets start without a parent; adding them to the layout of the window hands them
    // over, so the window deletes them.
    QListWidget* list = new QListWidget;
    QPushButton* outside = new QPushButton(QStringLiteral("Dışarıda"));
    int started = 0;
    bool busy = false;
    PullToRefresh* pull = nullptr;

    explicit Page(bool withBusy = true)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(outside);
        // 200 rows overflow the 600 pixel window and give the list a scroll range. Without one,
        // setValue(40) would be clamped to 0 and the case that needs a scrolled list would test an
        // ordinary pull.
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("Satır %1").arg(i));
        PullToRefresh::Options o;
        // The flag goes up inside start, so the busy test already answers true when the refresh
        // begins, and it stays true until a test clears it by hand.
        o.start = [this] {
            ++started;
            busy = true;
        };
        if (withBusy)
            o.busy = [this] { return busy; };
        pull = new PullToRefresh(list, o);
        window.resize(360, 600);
        window.show();
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

using uitest::dragDown;

} // namespace

TEST(PullToRefresh, APullPastTheThresholdRefreshesOnceAndTheIndicatorTurnsUntilItIsDone)
{
    Page page;
    QSignalSpy started(page.pull, &PullToRefresh::refreshStarted);
    QSignalSpy finished(page.pull, &PullToRefresh::refreshFinished);
    EXPECT_EQ(PullToRefresh::of(page.list), page.pull);
    // The drag goes to the viewport because that is the widget of a scroll area that receives the
    // mouse over its content.
    dragDown(page.list->viewport(), QPoint(100, 40), 140);
    EXPECT_EQ(page.started, 1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(page.pull->isRefreshing());
    EXPECT_TRUE(page.pull->indicator()->isVisible());

    // a second pull while the first runs starts nothing
    dragDown(page.list->viewport(), QPoint(100, 40), 140);
    EXPECT_EQ(page.started, 1);

    // still turning while the refresh runs, past its shortest time
    QTest::qWait(PullToRefresh::kShortestSpinMs + 200);
    // By now the shortest time is over, so only the busy test can still be holding the indicator.
    EXPECT_TRUE(page.pull->isRefreshing());
    EXPECT_TRUE(finished.isEmpty());
    page.busy = false;
    // Nothing tells the indicator directly that the flag fell, so its end is waited for and not
    // checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.pull->isRefreshing(); }, 5000));
    EXPECT_FALSE(page.pull->indicator()->isVisible());
    EXPECT_EQ(finished.count(), 1);

    // and again once it is done
    dragDown(page.list->viewport(), QPoint(100, 40), 140);
    EXPECT_EQ(page.started, 2);
}

TEST(PullToRefresh, DragsThatAreNoPullLeaveTheContentAlone)
{
    struct Case {
        const char* name;
        int scrollTo;  // the list's scroll position before the drag
        int distance;
        bool outside;  // the drag starts on the widget beside the list
    };
    // The first distance is derived from the threshold, so it stays 20 short of it if the constant
    // changes. The others use 140, the distance that does refresh in the test above, so in each of
    // them only direction, scroll position or target can be the reason that nothing starts.
    const Case cases[] = {
        {"shorter than the threshold", 0, PullToRefresh::kThreshold - 20, false},
        {"upwards", 0, -140, false},
        {"the list is not at its top", 40, 140, false},
        {"on a widget outside the host", 0, 140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case keeps scroll position and counters from leaking into the next
        // one.
        Page page;
        page.list->verticalScrollBar()->setValue(c.scrollTo);
        QWidget* target = c.outside ? static_cast<QWidget*>(page.outside) : page.list->viewport();
        // An upward drag needs room above it: from y 300 a distance of -140 ends at 160, while
        // from y 10 it would end at -130, outside the list.
        dragDown(target, QPoint(60, c.distance < 0 ? 300 : 10), c.distance);
        EXPECT_EQ(page.started, 0);
        EXPECT_FALSE(page.pull->isRefreshing());
        EXPECT_FALSE(page.pull->indicator()->isVisible());
    }
}

TEST(PullToRefresh, APressIsStillAClickAndContentThatFitsCanBePulled)
{
    // a button in a host without a scroll area: everything fits
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* button = new QPushButton(QStringLiteral("Yenile"));
    auto* label = new QLabel(QStringLiteral("Kayıt bulunamadı"));
    layout->addWidget(button);
    layout->addWidget(label);
    int started = 0;
    // The options are given by position: the start callback, then an empty busy test, then an
    // invalid colour.
    auto* pull = new PullToRefresh(&host, {[&] { ++started; }, {}, QColor()});
    host.resize(300, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    // a wobble within the slop is a click too
    dragDown(button, QPoint(10, 10), 6);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(started, 0);

    // a pull that starts on the button refreshes and does not click it
    dragDown(button, QPoint(10, 10), 120);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(clicked.count(), 2);
    // without a busy test the indicator turns for its shortest time only
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pull->isRefreshing(); }, PullToRefresh::kShortestSpinMs * 5));

    // This can count as a second refresh only because the wait above saw the first one end; a pull
    // during a running refresh starts nothing.
    dragDown(label, QPoint(10, 5), 120);
    EXPECT_EQ(started, 2);
}

TEST(PullToRefresh, TheSmallScreenListIsPulledOnItsEmptyViewTooAndTurnsWhileItLoads)
{
    ListScreenView::Options o;
    o.desktop = false;
    o.mobileEmpty = QStringLiteral("Kayıt bulunamadı");
    ListScreenView list(o);
    int started = 0;
    // The callback only switches the list to loading and never back. The test ends the load itself
    // with setState({}) further down, which makes the list's own state the thing that keeps the
    // indicator turning.
    PullToRefresh* pull = list.setMobilePullToRefresh([&] {
        ++started;
        ListScreenView::State loading;
        loading.loading = true;
        list.setState(loading);
    });
    ASSERT_TRUE(pull);
    EXPECT_EQ(list.mobilePullToRefresh(), pull);
    // A default state has no rows and is not loading, so the list shows its empty text, the label
    // that is dragged below.
    list.setState({});
    list.resize(360, 640);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    auto* empty = list.findChild<QLabel*>(QStringLiteral("listEmptyText"));
    ASSERT_TRUE(empty && empty->isVisible());
    dragDown(empty, QPoint(20, 5), 140);
    EXPECT_EQ(started, 1);
    QTest::qWait(PullToRefresh::kShortestSpinMs + 200);
    EXPECT_TRUE(pull->isRefreshing()) << "turns while the list loads";
    list.setState({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pull->isRefreshing(); }, 5000));

    // the desktop form has no pull of its own
    ListScreenView::Options desktop;
    ListScreenView wide(desktop);
    EXPECT_FALSE(wide.setMobilePullToRefresh([] {}));
}

TEST(PullToRefresh, ARefreshWithAPauseOfItsOwnHoldsTheIndicatorForThatPause)
{
    QWidget host;
    PullToRefresh::Options o;
    // The start callback does nothing and there is no busy test, so the hold of 800 ms is what has
    // to keep the indicator up.
    o.start = [] {};
    o.holdMs = 800;
    auto* pull = new PullToRefresh(&host, o);
    host.resize(200, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QElapsedTimer since;
    // -1 means not finished yet; 0 would be a valid elapsed time.
    qint64 endedAfter = -1;
    QObject::connect(pull, &PullToRefresh::refreshFinished, [&] { endedAfter = since.elapsed(); });
    // The clock starts before the drag and so includes the drag's own time. That can only lengthen
    // the result, which is why just the lower bound is checked.
    since.start();
    dragDown(&host, QPoint(20, 5), 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedAfter >= 0; }, 10000));
    EXPECT_GE(endedAfter, 800);
}

namespace {
// The flag is written through the pointer after the wait, so it must outlive the task; the test
// keeps it on its stack and waits for the refresh to end.
QCoro::Task<void> slowRefresh(bool* done)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(700));
    *done = true;
}
// The throw comes after a wait, so the failure arrives through the running task and not from the
// call that starts it.
QCoro::Task<void> failingRefresh()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    throw std::runtime_error("bağlantı yok");
}
} // namespace

TEST(PullToRefresh, ARefreshTaskHoldsTheIndicatorUntilItEndsAndAFailureEndsItToo)
{
    QWidget host;
    bool done = false;
    bool failing = false;
    PullToRefresh::Options o;
    // The choice is made at each pull, because failing is captured by reference: the same
    // PullToRefresh runs the slow task first and the failing one later.
    o.run = [&]() { return failing ? failingRefresh() : slowRefresh(&done); };
    auto* pull = new PullToRefresh(&host, o);
    host.resize(200, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    bool doneWhenFinished = false;
    // The flag is copied at the moment of the signal. Read after the wait instead, it could have
    // turned true in between and hidden an indicator that ended too early.
    QObject::connect(pull, &PullToRefresh::refreshFinished, [&] { doneWhenFinished = done; });
    dragDown(&host, QPoint(20, 5), 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pull->isRefreshing(); }, 10000));
    EXPECT_TRUE(doneWhenFinished) << "the indicator ended before the task";

    failing = true;
    dragDown(&host, QPoint(20, 5), 120);
    // Checked before waiting, since the wait below would pass at once if the pull had started
    // nothing.
    EXPECT_TRUE(pull->isRefreshing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pull->isRefreshing(); }, 10000));
}
