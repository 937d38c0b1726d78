// The full activity feed over the demo firm and one older month of work:
// pages of 20 as the list reaches its end, the type, entity and date
// filters, and the desktop's saved state after leaving and coming back.
#include "home_world.h"
#include "support/list_gestures.h"

#include "components/date_picker_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/master_desktop_layout.h"
#include "screens/home/activity_filter_dialog.h"
#include "screens/home/home_pages.h"
#include "screens/home/recent_activities_screen.h"
#include "services/manager_notification_service.h"
#include "utils/firm_time.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace home_test;

namespace {

struct FeedWorld : HomeWorld {
    // Row g is dated 45 days and g hours back, so row 1 is the newest and no two share a time.
    // Multiples of 3 are resolved issues, 15 in all. Rows 5, 17 and 29 are blocks, which leaves 42
    // the feed can show, more than two pages of 20.
    FeedWorld()
    {
        // A month of older work, three of it about blocks, which the feed leaves out.
        b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message, "
                     "created_at) SELECT CASE WHEN g % 3 = 0 THEN 'issueResolved' ELSE 'maintenanceCompleted' END, "
                     "CASE WHEN g IN (5, 17, 29) THEN 'block' WHEN g % 2 = 0 THEN 'elevator' ELSE 'building' END, "
                     "'Kayıt ' || g, 'Eski işlem ' || g, 'Geçen ayın işi ' || g, "
                     "now() - interval '45 days' - g * interval '1 hour' FROM generate_series(1, 45) g");
        signIn("manager");
    }
    ManagerNotificationService& feed() { return b.registry.get<ManagerNotificationService>(); }
    // One entry per request the server recorded, in the order of its record. A request without an
    // offset would read as 0, because toInt gives 0 for a missing value.
    QList<int> requestedOffsets() const
    {
        QList<int> offsets;
        for (const QJsonObject& call : b.server.functionCalls("manager-operations", "getFilteredActivities"))
            offsets.append(call.value("data").toObject().value("offset").toInt());
        return offsets;
    }
    // The ids the database holds for the feed, newest first, without blocks.
    QStringList feedIds(const QByteArray& where = "true")
    {
        // The condition is joined with AND, so one that contains OR needs its own parentheses. The
        // id settles the order of rows with the same time, which the comparisons with the screen
        // depend on.
        const backend::PgResult r =
            b.server.sql("SELECT id::text FROM internal.activity_log WHERE entity_type <> 'block' AND " + where +
                         " ORDER BY created_at DESC, id");
        QStringList ids;
        for (int i = 0; i < r.rows(); ++i)
            ids.append(r.text(i, 0));
        return ids;
    }
};

// Keeps the screen's order, so comparing with the database ids checks the sorting as well as the
// selection.
QStringList shownIds(const RecentActivitiesScreen& screen)
{
    QStringList ids;
    for (const ManagerActivityItem& item : screen.activities())
        ids.append(item.id);
    return ids;
}

// Says only that no load is running. Where a test must see one particular result, it pairs this
// with the change it expects, such as a new offset, filter or request.
bool loaded(const RecentActivitiesScreen& screen) { return !screen.isLoading(); }

} // namespace

TEST(ActivityFeed, PagesTwentyRowsAtATimeAsTheListReachesItsEnd)
{
    FeedWorld w;
    const QStringList all = w.feedIds();
    // Counts the block rows too, unlike the ids above. More than 40 rows make at least three
    // pages.
    const qint64 total = w.count("SELECT count(*) FROM internal.activity_log");
    ASSERT_GT(total, 40);
    RecentActivitiesScreen screen(w.feed(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities));
    screen.resize(1400, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return loaded(screen); }));
    // The offset counts the rows read, blocks included, while the list holds only those shown. A
    // page with one block row moves the offset by 20 and adds 19 rows, so the next line compares
    // as many ids as are on the screen.
    EXPECT_EQ(screen.offset(), 20);
    EXPECT_TRUE(screen.hasMore());
    EXPECT_EQ(shownIds(screen), all.mid(0, screen.activities().size()));

    // Each time the table stands at its very end, one more page.
    int pages = 1;
    while (screen.hasMore()) {
        QScrollBar* bar = screen.scrollBar();
        ASSERT_TRUE(bar);
        // Without a scroll range there is no foot to drag to, so the table has to be laid out with
        // its rows first.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "20 rows are taller than the table";
        const int before = screen.offset();
        test::dragToFoot(bar);
        // The offset must have moved as well, since the screen also counts as loaded before the
        // drag has started a request.
        ASSERT_TRUE(waitUntil([&] { return screen.offset() != before && loaded(screen); })) << before;
        ++pages;
        // Ends the loop if hasMore never turns false. It also limits the log to 200 rows for this
        // test.
        ASSERT_LE(pages, 10);
    }
    // The last page may be short, and the offset then grows by the rows it held: with 53 rows it
    // goes 20, 40, 53, while the requests ask from 0, 20 and 40.
    EXPECT_EQ(screen.offset(), total);
    EXPECT_EQ(shownIds(screen), all) << "every row but the block ones, newest first";
    QList<int> expectedOffsets;
    for (int i = 0; i < pages; ++i)
        expectedOffsets.append(i * 20);
    EXPECT_EQ(w.requestedOffsets(), expectedOffsets);

    // At the end nothing more is asked for.
    test::wheelDown(qobject_cast<QAbstractScrollArea*>(screen.listView()->shownView()));
    test::pressEnd(test::clickFocus(screen.listView()->shownView()));
    // Leaves time for an unwanted request to reach the server before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(w.requestedOffsets().size(), pages);
}

TEST(ActivityFeed, NarrowsByTypeEntityAndDateRange)
{
    FeedWorld w;
    RecentActivitiesScreen desktop(w.feed(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities));
    desktop.resize(1400, 900);
    desktop.show();
    ASSERT_TRUE(waitUntil([&] { return loaded(desktop); }));

    // The steps build on each other: each starts from the filters the previous one left, so its
    // condition describes all that is in force, not just the new choice.
    const struct {
        const char* name;
        std::function<void()> choose;
        QByteArray where;
    } steps[] = {
        {"category issue, type issueResolved",
         [&] {
             // The category comes first because changing it clears the chosen type, as the third
             // step shows. The category by itself does not narrow the rows: under maintenance the
             // expected set is all building rows, whatever their type.
             desktop.chooseCategory(QStringLiteral("issue"));
             desktop.chooseNotificationType(QStringLiteral("issueResolved"));
         },
         "notification_type = 'issueResolved'"},
        {"and the entity building",
         [&] { desktop.chooseEntityType(QStringLiteral("building")); },
         "notification_type = 'issueResolved' AND entity_type = 'building'"},
        {"the category maintenance drops the issue type",
         [&] { desktop.chooseCategory(QStringLiteral("maintenance")); },
         "entity_type = 'building'"},
        {"all entity types", [&] { desktop.chooseEntityType(std::nullopt); }, "true"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.choose();
        ASSERT_TRUE(waitUntil([&] { return loaded(desktop); }));
        const QStringList expected = w.feedIds(step.where);
        ASSERT_FALSE(expected.isEmpty());
        // Compares the first page only. Block rows are dropped after the page is read, so in the
        // step without an entity the newest 20 rows must include none, or fewer would be shown.
        EXPECT_EQ(shownIds(desktop), expected.mid(0, 20));
    }
    EXPECT_EQ(desktop.selectedCategory(), QStringLiteral("maintenance"));
    EXPECT_FALSE(desktop.currentFilter().notificationType);

    // Block entries stay out of the feed under the "Blok" choice too: the
    // request asks for them, none is shown.
    desktop.chooseCategory(std::nullopt);
    desktop.chooseEntityType(QStringLiteral("block"));
    // The filter is checked too, so that the empty list below belongs to this choice and not to
    // the one before.
    ASSERT_TRUE(waitUntil([&] { return loaded(desktop) && desktop.currentFilter().entityType == QStringLiteral("block"); }));
    // Proves that there are block rows to leave out; otherwise an empty list would say nothing.
    ASSERT_GT(w.count("SELECT count(*) FROM internal.activity_log WHERE entity_type = 'block'"), 0);
    EXPECT_TRUE(desktop.activities().isEmpty());
    desktop.chooseEntityType(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return loaded(desktop); }));

    // The small screen's dialog: the last 30 days leave the older month out
    // (the demo firm's buildings are older; three are added this month).
    w.b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message, "
                   "created_at) SELECT 'buildingAdded', 'building', 'Yeni Bina ' || g, 'Bina Eklendi', "
                   "'Yeni Bina ' || g || ' binası eklendi.', now() - g * interval '1 day' FROM generate_series(1, 3) g");
    RecentActivitiesScreen page(w.feed(), ScreenContext::page());
    page.resize(412, 880);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return loaded(page); }));
    page.showFilterDialog();
    auto* dialog = qobject_cast<ActivityFilterDialog*>(openDialog());
    ASSERT_TRUE(dialog);
    dialog->setDateRange(ActivityFilterDialog::QuickRange::last30Days);
    const int building = dialog->entityBox()->findData(QStringLiteral("building"));
    dialog->entityBox()->setCurrentIndex(building);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it itself.
    emit dialog->entityBox()->activated(building);
    dialog->apply();
    ASSERT_TRUE(waitUntil([&] { return page.currentFilter().startDate.has_value() && loaded(page); }));
    // One day narrower than the dialog's range, which keeps the expectation off its edge. It holds
    // as long as no building row is dated between the two limits; the three added above are 1 to 3
    // days old.
    const QStringList recent = w.feedIds("entity_type = 'building' AND created_at > now() - interval '29 days'");
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(shownIds(page), recent.mid(0, 20));
    for (const ManagerActivityItem& item : page.activities())
        EXPECT_EQ(item.entityType, "building");
    page.grab().save(shotPath("activity_feed_small_screen.png"));
}

// What the backend's own triggers write about issues and maintenances reads
// with names: the entity types "issue" and "maintenance" and the type
// "issueCreated" are known to the table and offered by the entity filter.
TEST(ActivityFeed, IssueAndMaintenanceActivitiesReadWithTheirNames)
{
    FeedWorld w;
    const QString elevator = w.b.server.sql("SELECT id FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
    w.b.server.sql("INSERT INTO public.issues (elevator_id, title, description, status) "
                   "VALUES ($1, 'Kapı kapanmıyor', 'Kat kapısı kilitlenmiyor', 'faulty')", {elevator.toUtf8()});
    // Only the issue itself was inserted, so a log row of this kind shows that the database wrote
    // the activity.
    ASSERT_GT(w.count("SELECT count(*) FROM internal.activity_log WHERE entity_type = 'issue' AND "
                      "notification_type = 'issueCreated'"),
              0);
    ASSERT_GT(w.count("SELECT count(*) FROM internal.activity_log WHERE entity_type = 'maintenance'"), 0);
    RecentActivitiesScreen screen(w.feed(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities));
    screen.resize(1500, 900);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return loaded(screen); }));
    const struct {
        const char* entity;
        const char* label;
    } kinds[] = {{"issue", "Arıza"}, {"maintenance", "Bakım"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.entity);
        const int choice = screen.entityBox()->findData(QString::fromLatin1(k.entity));
        // findData gives -1 for an entry that is missing, so any index from 0 up means the filter
        // offers it.
        ASSERT_GE(choice, 0) << "the entity filter offers it";
        EXPECT_EQ(screen.entityBox()->itemText(choice), QString::fromUtf8(k.label));
        screen.chooseEntityType(QString::fromLatin1(k.entity));
        ASSERT_TRUE(waitUntil([&] { return screen.currentFilter().entityType == QString::fromLatin1(k.entity) && loaded(screen); }));
        ASSERT_FALSE(screen.activities().isEmpty());
        DataTableModel* model = screen.tableModel();
        // With equal counts, the loops below cover a table row for each activity the screen holds.
        ASSERT_EQ(model->rowCount(), screen.activities().size());
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString text = model->index(row, column).data().toString();
                // "Bilinmeyen" is Turkish for unknown. Each cell is tested, so neither an entity
                // nor a type may fall back to a text starting with it.
                EXPECT_FALSE(text.startsWith("Bilinmeyen")) << "row " << row << ": " << text.toStdString();
            }
        if (QString::fromLatin1(k.entity) == "issue")
            screen.grab().save(shotPath("activity_feed_desktop_issues.png"));
    }
}

TEST(ActivityFeed, TheDesktopFeedComesBackWithItsSearchAndFilters)
{
    FeedWorld w;
    // The options take a plain pointer to the builders, so this shared pointer has to live longer
    // than the frame that uses them.
    std::shared_ptr<ScreenBuilders> builders = homeDesktopScreens(w.b.registry);
    MasterDesktopLayout::Options options;
    options.builders = builders.get();
    MasterDesktopLayout frame(&w.routes, new QLabel(QStringLiteral("dashboard")), std::move(options));
    frame.resize(1500, 900);
    frame.show();

    // Looks at the frame's body anew on each call and gives null while another screen stands
    // there. That is how the test notices both leaving and coming back.
    const auto shownFeed = [&frame]() { return qobject_cast<RecentActivitiesScreen*>(frame.body()); };
    w.routes.navigateToRecentActivities();
    ASSERT_TRUE(waitUntil([&] { return shownFeed() && loaded(*shownFeed()); }));
    RecentActivitiesScreen* first = shownFeed();
    first->chooseCategory(QStringLiteral("maintenance"));
    first->chooseEntityType(QStringLiteral("elevator"));
    first->searchField()->setText(QStringLiteral("Eski"));
    // The search term is awaited in the filter, since setting the text alone does not show that
    // the search has been applied.
    ASSERT_TRUE(waitUntil([&] { return first->currentFilter().searchTerm == QStringLiteral("Eski") && loaded(*first); }));
    const QStringList before = shownIds(*first);
    ASSERT_FALSE(before.isEmpty());

    // Away to the buildings and back by the sidebar's way.
    w.routes.navigateTo(ManagerRoute::buildings);
    // From here on the first screen may be gone, so its pointer is not used again; the ids to
    // compare were copied beforehand.
    ASSERT_TRUE(waitUntil([&] { return !shownFeed(); }));
    w.routes.navigateToRecentActivities();
    ASSERT_TRUE(waitUntil([&] { return shownFeed() && loaded(*shownFeed()); }));
    RecentActivitiesScreen* again = shownFeed();
    EXPECT_EQ(again->searchField()->text(), "Eski");
    EXPECT_EQ(again->currentFilter().entityType, QStringLiteral("elevator"));
    EXPECT_EQ(again->currentFilter().searchTerm, QStringLiteral("Eski"));
    EXPECT_FALSE(again->currentFilter().notificationType);
    EXPECT_EQ(shownIds(*again), before);
    // The same rows as before could still be wrong ones, so they are checked against the database
    // too. The 22 even-numbered rows of the world are all elevators with "Eski işlem" in the
    // title, which already fills the page of 20.
    EXPECT_EQ(shownIds(*again),
              w.feedIds("entity_type = 'elevator' AND strpos(lower(title || ' ' || message), 'eski') > 0").mid(0, 20));
}

// Each date box opens its own calendar, on its day or, while it has none, on
// today; the day taken there is that box's.
TEST(ActivityFeed, EachDateBoxOpensItsCalendarOnItsDay)
{
    FeedWorld w;
    RecentActivitiesScreen page(w.feed(), ScreenContext::page());
    page.resize(412, 880);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return loaded(page); }));
    page.showFilterDialog();
    auto* dialog = qobject_cast<ActivityFilterDialog*>(openDialog());
    ASSERT_TRUE(dialog);
    // Opens the calendar of the named box with a click and waits for it. The result is null if
    // there is no such box or no calendar appears in time.
    const auto calendarOf = [&](const char* box) -> DatePickerDialog* {
        QWidget* tapped = dialog->findChild<QWidget*>(QString::fromLatin1(box));
        if (!tapped)
            return nullptr;
        QTest::mouseClick(tapped, Qt::LeftButton);
        DatePickerDialog* picker = nullptr;
        // Only a visible picker is taken, because one closed earlier may still be among the
        // dialog's children.
        waitUntil([&] {
            for (DatePickerDialog* d : dialog->findChildren<DatePickerDialog*>())
                if (d->isVisible())
                    picker = d;
            return picker != nullptr;
        });
        return picker;
    };
    // Selects the day and confirms it with "Tamam". It returns right after the click, so it does
    // not go on through the buttons of a picker that has just been closed.
    const auto take = [](DatePickerDialog* picker, const QDate& day) {
        picker->calendar()->setSelectedDate(day);
        for (QPushButton* button : picker->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Tamam")) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no Tamam";
    };
    // Today is taken from the firm's clock, not the machine's. Twelve and three days back differ
    // from today and from each other, so a day that ends up in the wrong box is noticed.
    const QDate today = FirmTime::dateOf(FirmTime::now());
    const QDate start = today.addDays(-12);
    const QDate end = today.addDays(-3);

    DatePickerDialog* picker = calendarOf("startBox");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), today);
    take(picker, start);
    ASSERT_TRUE(waitUntil([&] { return dialog->startText() == start.toString("dd/MM/yyyy"); }));
    // "Bitiş" is what the end box reads while it has no day, so taking the start day has left the
    // end untouched.
    EXPECT_EQ(dialog->endText(), "Bitiş");

    picker = calendarOf("endBox");
    ASSERT_TRUE(picker);
    // The start day is set by now, yet the end calendar still opens on today, as its own box is
    // empty.
    EXPECT_EQ(picker->calendar()->selectedDate(), today);
    take(picker, end);
    ASSERT_TRUE(waitUntil([&] { return dialog->endText() == end.toString("dd/MM/yyyy"); }));
    EXPECT_EQ(dialog->startText(), start.toString("dd/MM/yyyy"));

    picker = calendarOf("startBox");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), start);
    // Closes the calendar without taking a day; the texts compared at the end must be unchanged by
    // it.
    QTest::keyClick(picker, Qt::Key_Escape);
    picker = calendarOf("endBox");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), end);
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_EQ(dialog->startText(), start.toString("dd/MM/yyyy"));
    EXPECT_EQ(dialog->endText(), end.toString("dd/MM/yyyy"));
}

// A read that fails is the feed's failure to show, not an empty feed: the
// snack says so, paging stops, and its button reads the first page again.
TEST(ActivityFeed, AFailedReadSaysSoAndItsButtonReadsTheFirstPageAgain)
{
    // One way to fail: at the first read, with nothing on the screen, or at a further page, with
    // the 20 rows of the first still shown. The button's text differs between the two.
    struct Case {
        const char* name;
        bool firstPage;
        const char* action;
        int rowsAfterFailure;
    };
    // Each case gets a world of its own, so neither requests nor faults carry over.
    for (const Case c : {Case{"first page", true, "Yeniden Dene", 0}, Case{"further page", false, "Yenile", 20}}) {
        SCOPED_TRACE(c.name);
        FeedWorld w;
        // The fault must be in place before the screen is shown, because showing it leads to the
        // first read. For a further page it is set after the first page has arrived.
        if (c.firstPage)
            w.b.server.faults().failAction("manager-operations", "getFilteredActivities", "Function down", 503);
        RecentActivitiesScreen screen(w.feed(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities));
        screen.resize(1400, 700);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return loaded(screen); }));
        if (!c.firstPage) {
            ASSERT_EQ(screen.offset(), 20);
            w.b.server.faults().failAction("manager-operations", "getFilteredActivities", "Function down", 503);
            QScrollBar* bar = screen.scrollBar();
            ASSERT_TRUE(bar);
            ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
            test::dragToFoot(bar);
        }
        SnackBar* snack = nullptr;
        // The snack is fetched inside the condition and kept for the checks below. It is looked up
        // only once loading has ended, since && stops at the first false part.
        ASSERT_TRUE(waitUntil([&] { return loaded(screen) && (snack = SnackBar::currentIn(&screen)); }));
        EXPECT_EQ(snack->message(), "Bildirimler yüklenirken bir hata oluştu.");
        EXPECT_EQ(snack->kind(), SnackKind::error);
        EXPECT_FALSE(screen.hasMore()) << "paging stops at a failure";
        EXPECT_EQ(screen.activities().size(), c.rowsAfterFailure);

        // The fault would hit the next read as well, so it is lifted before the button is pressed.
        w.b.server.faults().clearAll();
        QPushButton* again = nullptr;
        for (QPushButton* button : snack->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8(c.action))
                again = button;
        ASSERT_TRUE(again) << c.action;
        // Counted before the click: the screen already counts as loaded, so only a further request
        // shows that the button did something.
        const int asked = static_cast<int>(w.requestedOffsets().size());
        QTest::mouseClick(again, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return w.requestedOffsets().size() > asked && loaded(screen); }));
        EXPECT_EQ(w.requestedOffsets().last(), 0) << "the first page afresh";
        // The offset is 20 in both cases, also where one page had been read before, so the new
        // read replaced the old paging and did not continue it to 40.
        EXPECT_EQ(screen.offset(), 20);
        EXPECT_TRUE(screen.hasMore());
        EXPECT_EQ(shownIds(screen), w.feedIds().mid(0, screen.activities().size()));
    }
}
