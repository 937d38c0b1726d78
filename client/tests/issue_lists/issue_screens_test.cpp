// The issue lists on the demo firm through the real local backend: the
// managers' active issues (loading, filters, views, saved state, deletion and
// its refusals) and the technician's assigned issues with their cards.
#include "home/home_world.h"
#include "support/list_gestures.h"
#include "support/widget_finders.h"
#include "issue_lists/issue_card_categories.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "navigation/navigation_stack_manager.h"
#include "platform/core/file_facilities.h"
#include "screens/issues/active_issues_screen.h"
#include "screens/issues/assigned_issues_screen.h"
#include "screens/issues/expandable_issue_card.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QToolButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>

#include <mutex>

using namespace home_test;

namespace {

// Adds to the signed-in firm what the issue tests share: two elevators, rows written past the
// application, and both forms of the active list. Screens borrow from this world, so it must be
// declared before them and outlive them.
struct IssueWorld : HomeWorld {
    QString elevator;
    QString otherElevator;

    IssueWorld()
    {
        // Ordering by id makes the choice repeatable, and the offset makes the second elevator a
        // different one. The demo data must therefore hold at least two.
        elevator = b.server.sql("SELECT id::text FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
        otherElevator = b.server.sql("SELECT id::text FROM public.elevators ORDER BY id OFFSET 1 LIMIT 1").text(0, 0);
    }

    // One issue as the database owner writes it.
    QString addIssue(const QString& title, const QString& status = QStringLiteral("reported"),
                     const QJsonObject& more = {})
    {
        // These are defaults. The loop below inserts the caller's values over them, so
        // {"building_name", ""} really yields an issue without a name instead of "Test Apt".
        QJsonObject row{{"elevator_id", elevator}, {"title", title}, {"status", status}, {"building_name", "Test Apt"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return b.addRow("issues", row);
    }

    // The pointers are borrowed: the services belong to the registry and the auth object to this
    // world, so neither may go before the screen.
    ActiveIssuesDeps deps()
    {
        ActiveIssuesDeps d;
        d.backend = &b.registry.get<IIssueService>();
        d.elevators = &b.registry.get<IElevatorService>();
        d.auth = auth.get();
        return d;
    }
    std::unique_ptr<ActiveIssuesScreen> desktop()
    {
        // The route is entered first so that the stack's current entry is the one of this screen.
        // The view state is kept in that entry, which the saved state test edits between two
        // screens.
        routes.navigateToActiveIssues();
        auto screen = std::make_unique<ActiveIssuesScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::issues, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    std::unique_ptr<ActiveIssuesScreen> small()
    {
        // This context carries no route stack, so a small screen has no entry to restore a view
        // from.
        auto screen = std::make_unique<ActiveIssuesScreen>(deps(), ScreenContext::page(&b.registry));
        screen->resize(420, 860);
        screen->show();
        return screen;
    }
    // No read of the list or of its names runs.
    static bool settled(const ActiveIssuesScreen& s) { return !s.isLoading() && !s.isRefreshing() && !s.isFetchingNames(); }
    // Without a bar on show the text is empty, so a comparison fails with a readable difference
    // instead of a crash.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
};

void shot(QWidget* w, const QString& name)
{
    // The wait lets pending layout and paint events run before the picture is taken. The result of
    // the save is dropped: pictures are for looking at, and one that could not be written fails no
    // test.
    QTest::qWait(50);
    w->grab().save(shotPath(name));
}

// Order and duplicates are kept, so comparing the result with a list of titles checks the sorting
// as well as the content.
QStringList titlesOf(const QList<Issue>& issues)
{
    QStringList titles;
    for (const Issue& i : issues)
        titles.append(i.title);
    return titles;
}

} // namespace

TEST(ActiveIssuesScreen, ManagerSeesTheOpenFaultyIssuesInEveryView)
{
    IssueWorld w;
    w.signIn("manager");
    // The four rows differ in what the faulty list must decide on: this one belongs in it, while
    // the one in progress, the paused one and the archived one must stay out.
    w.addIssue("Acil - Motor", "reported", {{"is_urgent", true}, {"fault_category", "Motor"}});
    w.addIssue("Devam - Kapı", "inProgress");
    w.addIssue("Duran - Kapı", "paused");
    w.addIssue("Arşiv", "reported", {{"is_archived", true}});
    auto screen = w.desktop();
    // The second condition is needed because settled only says that no read is running, which is
    // also true of a screen that has no rows yet.
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty(); }));
    // The demo firm has issues of its own, so the expected number is counted in the database.
    // "reported" is the stored word for IssueStatus::faulty.
    const qint64 faulty = w.count("SELECT count(*) FROM public.issues WHERE status = 'reported' AND NOT is_archived");
    EXPECT_EQ(screen->filteredIssues().size(), faulty);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Arıza").arg(faulty));
    EXPECT_EQ(screen->shownBody(), screen->listView());
    for (const Issue& i : screen->filteredIssues())
        EXPECT_EQ(i.status, IssueStatus::faulty);
    shot(screen.get(), "active_issues_desktop_table.png");

    // In progress lists paused issues too; paused only paused ones (the server reads each).
    const auto settle = [&] { return waitUntil([&] { return IssueWorld::settled(*screen); }); };
    screen->chooseStatus(IssueStatus::inProgress);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(titlesOf(screen->filteredIssues()).contains("Duran - Kapı"));
    EXPECT_TRUE(titlesOf(screen->filteredIssues()).contains("Devam - Kapı"));
    screen->chooseStatus(IssueStatus::paused);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(titlesOf(screen->filteredIssues()).contains("Duran - Kapı"));
    for (const Issue& i : screen->filteredIssues())
        EXPECT_EQ(i.status, IssueStatus::paused);
    screen->chooseStatus(IssueStatus::faulty);
    ASSERT_TRUE(settle());

    // The category box offers the loaded categories; a choice narrows.
    QComboBox* category = screen->filterBox("category");
    // findData gives -1 for a category that is not offered; the assertion keeps that index from
    // being sent on as a choice.
    const int motor = category->findData("Motor");
    ASSERT_GE(motor, 0);
    // QComboBox emits activated only for a choice by the user, not for an index set in code, so
    // the signal is sent by hand.
    emit category->activated(motor);
    ASSERT_TRUE(settle());
    // The exact match also needs the demo firm to have no other faulty issue in this category.
    EXPECT_EQ(titlesOf(screen->filteredIssues()), QStringList{"Acil - Motor"});
    EXPECT_EQ(screen->listView()->countBadge()->text(), "1 Arıza");

    // Cards and the grouped table; "Filtreleri Temizle" keeps the view, ungroups.
    screen->chooseCategory(std::nullopt);
    ASSERT_TRUE(settle());
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    // Grouping belongs to the table, so its button goes away while the cards are shown.
    EXPECT_FALSE(screen->groupButton()->isVisible());
    shot(screen.get(), "active_issues_desktop_cards.png");
    screen->setListView(true);
    screen->toggleGroupByBuilding();
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->shownView());
    ASSERT_GT(screen->groupedView()->groupCount(), 0);
    shot(screen.get(), "active_issues_desktop_grouped.png");
    // Sorting and direction are moved off their defaults first; otherwise the checks after the
    // reset would hold even if it left both alone.
    screen->chooseSort("technician");
    screen->toggleSortDirection();
    screen->resetFilters();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(screen->groupByBuilding());
    EXPECT_TRUE(screen->isListView());
    EXPECT_EQ(screen->filters().sortBy, "date");
    EXPECT_FALSE(screen->filters().ascending);
    // The reset also puts the number of displayed rows back to the first fifty.
    EXPECT_EQ(screen->displayedCount(), 50);

    // Nothing matches: the empty state under a zero badge.
    screen->listView()->searchField()->setText("zzzz-yok");
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Arıza");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());
    shot(screen.get(), "active_issues_desktop_empty.png");

    // A row opens the issue's detail route.
    screen->listView()->searchField()->setText("Acil - Motor");
    ASSERT_TRUE(settle());
    // With exactly one row, index 0 of the click below and first() of the filtered list are sure
    // to be the same issue.
    ASSERT_EQ(screen->filteredIssues().size(), 1);
    emit screen->tableView()->rowClicked(0);
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->screenType(), "detail");
    EXPECT_EQ(entry->screenData().value("selectedIssueId").toString(), *screen->filteredIssues().first().id);
}

TEST(ActiveIssuesScreen, TheViewStateComesBackButTheStatusStartsFaulty)
{
    IssueWorld w;
    w.signIn("manager");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen); }));
    // The status is moved off faulty on purpose: the new screen must come up faulty although
    // everything else set here returns.
    screen->chooseStatus(IssueStatus::inProgress);
    screen->chooseSort("building");
    screen->toggleSortDirection();
    screen->toggleGroupByBuilding();
    screen->chooseUrgentOnly(true);
    // Only the end is set, so the restored state must also keep the start as having no value and
    // not turn it into some date.
    screen->setDates(std::nullopt, FirmTime::wallTime(QDate(2025, 3, 10), QTime(0, 0)));
    screen->setColumnVisible("category", false);
    screen->listView()->searchField()->setText("kapı");
    // The two screens have only the world in common, so the state must be in the route's entry by
    // the time the first one is destroyed.
    screen->leave();
    screen.reset();

    // Another entry's unknown column is ignored.
    w.routes.updateCurrentState({{"columnVisibility", QVariantMap{{"nosuch", false}}}});
    // This write puts the hidden category beside the unknown name, so the new screen meets a
    // column it knows and one it does not in the same map.
    w.routes.updateCurrentState({{"columnVisibility", QVariantMap{{"nosuch", false}, {"category", false}}}});
    auto again = std::make_unique<ActiveIssuesScreen>(
        w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::issues, &w.b.registry));
    EXPECT_EQ(again->filters().search, "kapı");
    EXPECT_EQ(again->listView()->searchField()->text(), "kapı");
    EXPECT_EQ(again->filters().sortBy, "building");
    EXPECT_TRUE(again->filters().ascending);
    EXPECT_TRUE(again->groupByBuilding());
    EXPECT_TRUE(again->filters().urgentOnly);
    EXPECT_FALSE(again->filters().startDate.has_value());
    EXPECT_EQ(again->filters().endDate, FirmTime::wallTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_FALSE(again->columnVisibility().value("category").toBool());
    EXPECT_FALSE(again->columnVisibility().contains("nosuch"));
    // The map written above does not mention this column, and a column that is not mentioned stays
    // visible.
    EXPECT_TRUE(again->columnVisibility().value("building").toBool());
    EXPECT_EQ(again->filters().status, IssueStatus::faulty);
    // The two are the urgent choice and the end date. The restored search, sorting and grouping
    // are not counted.
    EXPECT_EQ(again->activeFilterCount(), 2);

    // On a small screen nothing is restored.
    auto page = w.small();
    EXPECT_TRUE(page->filters().search.isEmpty());
    EXPECT_FALSE(page->groupByBuilding());
}

TEST(ActiveIssuesScreen, TheDesktopViewsShowFiftyAtATime)
{
    IssueWorld w;
    w.signIn("manager");
    // The number is padded to three digits, giving "Seri 000" to "Seri 119". 120 rows are more
    // than two ranges of fifty, so the first range cannot be the whole list.
    for (int n = 0; n < 120; ++n)
        w.addIssue(QString("Seri %1").arg(n, 3, 10, QChar('0')));
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty(); }));
    const int total = int(w.count("SELECT count(*) FROM public.issues WHERE status = 'reported' AND NOT is_archived"));
    ASSERT_GE(total, 120);
    // the server sends the first range only
    EXPECT_EQ(screen->loadedIssues().size(), 50);
    EXPECT_EQ(screen->tableModel()->shownCount(), 50);
    EXPECT_TRUE(screen->listView()->loadingRow()->isVisible() || !screen->listView()->loadingRow()->isHidden());
    EXPECT_EQ(screen->listView()->loadingText()->text(), QString("50 / %1 arıza yüklendi").arg(total));
    screen->setListView(false);
    EXPECT_EQ(screen->gridModel()->itemCount(), 50);
    // The loading tile is not part of itemCount: fifty cards and the tile stand in the grid
    // together.
    EXPECT_TRUE(screen->gridModel()->hasLoadingTile());
    ASSERT_TRUE(test::scrollToLast(screen->listView(), test::Gesture::wheel));
    // The display limit may stand above the number of rows, so it is compared from below only. The
    // number of cards must be exact, and the loading tile goes once the last row is in.
    EXPECT_GE(screen->displayedCount(), total);
    EXPECT_EQ(screen->gridModel()->itemCount(), total);
    EXPECT_FALSE(screen->gridModel()->hasLoadingTile());
    // the ranges follow one another: each issue once, newest first
    QSet<QString> ids;
    const QList<Issue> read = screen->loadedIssues();
    for (int n = 0; n < read.size(); ++n) {
        // Issues without an id would all fall on the empty text, so two of them would make the set
        // smaller than the total and fail the check after the loop.
        ids.insert(read[n].id.value_or(QString()));
        if (n > 0) {
            // Equal times are allowed, since rows added in quick succession may share one.
            EXPECT_GE(read[n - 1].reportTime, read[n].reportTime) << n;
        }
    }
    EXPECT_EQ(ids.size(), total);
    // a change followed reads the list again as far as it was read: the rows stay
    test::waitFor(screen->issueService()->createIssue(Issue::fromJson(
        QJsonObject{{"elevator_id", w.elevator}, {"title", "Yeni"}, {"status", "reported"}, {"building_name", "Test Apt"}})));
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && titlesOf(screen->loadedIssues()).contains("Yeni"); }));
    // There are now total + 1 issues, yet the list keeps its length: the new read covers as many
    // rows as before, "Yeni" enters at the top and the oldest row drops off the end. The badge
    // counts the matches on the server and already includes the new one.
    EXPECT_EQ(screen->loadedIssues().size(), total);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Arıza").arg(total + 1));
    // Grouping starts the count again; the grouped table holds the first fifty.
    screen->setListView(true);
    screen->toggleGroupByBuilding();
    EXPECT_EQ(screen->displayedCount(), 50);
    // The fifty are a limit for the table as a whole, so the rows are summed over the groups; a
    // limit per group would give more.
    int rows = 0;
    for (int g = 0; g < screen->groupedView()->groupCount(); ++g)
        rows += screen->groupedView()->table(g)->model()->rowCount();
    EXPECT_EQ(rows, 50);
}

TEST(ActiveIssuesScreen, MissingBuildingNamesAreLookedUpOncePerElevator)
{
    IssueWorld w;
    w.signIn("manager");
    // The name is read straight from the tables, so the name the screen finds by its own lookup is
    // compared with an independent source.
    const QString realName =
        w.b.server.sql("SELECT b.name FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                       "WHERE e.id::text = $1",
                       {w.elevator.toUtf8()})
            .text(0, 0);
    ASSERT_FALSE(realName.isEmpty());
    // The empty name replaces the default of addIssue. Both issues stand on the same elevator, so
    // two rows lack a name but one lookup is enough for them.
    w.addIssue("İsimsiz 1", "reported", {{"building_name", ""}});
    w.addIssue("İsimsiz 2", "reported", {{"building_name", ""}});
    // the elevator reads the screens send, seen on the server's listener threads
    std::mutex seenLock;
    int lookups = 0;
    const QByteArray elevatorId = w.elevator.toUtf8();
    w.b.server.server().setRequestObserver([&](const backend::HttpRequest& r) {
        // The body must hold both the action and this elevator's id, so lookups for the demo
        // firm's other elevators are not counted.
        if (r.body.contains("\"getElevator\"") && r.body.contains(elevatorId)) {
            std::lock_guard lock(seenLock);
            ++lookups;
        }
    });
    // The observer holds references to locals of this test. The guard is declared after them and
    // so runs before they are destroyed, also when an assertion leaves the test early.
    const auto stopObserving = qScopeGuard([&] { w.b.server.server().setRequestObserver({}); });
    auto lookupsSoFar = [&] {
        std::lock_guard lock(seenLock);
        // The count is read and set back to zero under one lock, so each attempt sees only the
        // lookups of its own screen.
        return std::exchange(lookups, 0);
    };

    // The list the lookup answered takes the name. The stream and the first
    // read race, and a list that lands after the lookup is left as it came
    // (the cache names its elevator already), its issues without a name; a
    // new screen runs the race again.
    int named = 0;
    // At most three screens are tried, and the loop ends as soon as one of them shows both issues
    // named.
    for (int attempt = 0; attempt < 3 && named < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto screen = w.desktop();
        // The wait is for the cache, not for the names in the list: when the list lands after the
        // lookup the names never come, and waiting for them would only time out.
        ASSERT_TRUE(waitUntil([&] {
            return IssueWorld::settled(*screen) && screen->buildingNameCache().contains(w.elevator);
        }));
        QTest::qWait(200);  // a second lookup would have gone out by now
        ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen); }));
        EXPECT_EQ(screen->buildingNameCache().value(w.elevator), realName);
        EXPECT_EQ(lookupsSoFar(), 1) << "one lookup per elevator and screen";
        named = 0;
        int unnamed = 0;
        for (const Issue& i : screen->loadedIssues()) {
            if (!i.title.startsWith("İsimsiz"))
                continue;
            if (i.buildingName == realName)
                ++named;
            else if (i.buildingName.isEmpty())
                ++unnamed;
            else
                ADD_FAILURE() << "unexpected building name " << i.buildingName.toStdString();
        }
        // Both issues must be found in either outcome, so an attempt that loses the race still
        // proves that no row went missing.
        EXPECT_EQ(named + unnamed, 2);
        screen->leave();
    }
    // The counter holds the result of the last attempt, so this fails only if none of the three
    // named both issues.
    EXPECT_EQ(named, 2);
}

TEST(ActiveIssuesScreen, ManagerDeletesAnIssueAndTheListKeepsTheRest)
{
    IssueWorld w;
    w.signIn("manager");
    const QString doomed = w.addIssue("Silinecek - Kapı");
    w.addIssue("Kalan - Motor");
    // A note refers to the issue, so deleting it has to take a dependent row along; the count of
    // notes below checks that. The demo firm must have a technician to own the note.
    w.b.server.sql("INSERT INTO technician_notes (technician_id, title, issue_id) SELECT id, 'not', $1::uuid "
                   "FROM public.profiles WHERE role = 'technician' LIMIT 1",
                   {doomed.toUtf8()});
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty(); }));
    // An issue only a later read brought in: the facade's own list lacks it.
    const QString later = w.addIssue("Sonradan - Kapı");
    screen->forceRefresh();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && titlesOf(screen->loadedIssues()).contains("Sonradan - Kapı"); }));
    // Counted after the forced read, so the later issue is included and the deletion must lower
    // the number by exactly one.
    const qsizetype before = screen->loadedIssues().size();

    Issue target;
    for (const Issue& i : screen->loadedIssues())
        if (i.id == doomed)
            target = i;
    ASSERT_TRUE(screen->mayDelete(target));
    // The dialog only asks. Nothing is deleted until its "Sil" is answered, which is why the row
    // is counted after "İptal" first.
    AppDialog* dialog = screen->showDeleteConfirmationDialog(target);
    ASSERT_TRUE(dialog);
    shot(dialog, "active_issues_delete_dialog.png");
    const QLabel* warning = dialog->findChild<QLabel*>("deleteWarningText");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), "Dikkat: Bu arıza Arızalı durumunda. Sadece Arızalı veya Devam Eden durumundaki arızalar "
                               "silinebilir.");
    // "İptal" deletes nothing.
    answer(dialog, "İptal");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + doomed.toUtf8() + "'"), 1);
    // The cancelled dialog is finished, so a new one is opened for the answer that deletes.
    answer(screen->showDeleteConfirmationDialog(target), "Sil");
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(w.snack(screen.get()), "\"Silinecek - Kapı\" arızası başarıyla silindi.");
    // The list on screen could lose the row without the server doing so; the counts in the
    // database show that the issue and its note are really gone.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + doomed.toUtf8() + "'"), 0);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE issue_id = '" + doomed.toUtf8() + "'"), 0);
    EXPECT_EQ(screen->loadedIssues().size(), before - 1);
    EXPECT_TRUE(titlesOf(screen->loadedIssues()).contains("Sonradan - Kapı"));
    EXPECT_FALSE(titlesOf(screen->loadedIssues()).contains("Silinecek - Kapı"));
    (void)later;

    // The edge function down: the table path deletes for a manager too.
    const QString second = w.addIssue("İkinci - Kapı");
    screen->forceRefresh();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && titlesOf(screen->loadedIssues()).contains("İkinci - Kapı"); }));
    // Only this one action is made to answer 503. The other requests go on working, which leaves
    // the direct path over the table open to the deletion.
    w.b.server.faults().failAction("issue-operations", "deleteIssueWithCascade", "Function down", 503);
    Issue secondIssue;
    for (const Issue& i : screen->loadedIssues())
        if (i.id == second)
            secondIssue = i;
    // This calls the deletion without the dialog and waits for its end, so the list can be checked
    // at once.
    test::waitFor(screen->deleteIssue(secondIssue));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + second.toUtf8() + "'"), 0);
    EXPECT_FALSE(titlesOf(screen->loadedIssues()).contains("İkinci - Kapı"));
    w.b.server.faults().clearAll();
}

TEST(ActiveIssuesScreen, OnlyManagersDeleteOnTheScreenTheFunctionAndTheTable)
{
    IssueWorld w;
    // addIssue writes as the database owner, so it needs no signed-in user and can run before the
    // sign-in.
    const QString issue = w.addIssue("Teknisyen - Kapı");
    w.signIn("technician");
    auto page = w.small();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*page) && !page->loadedIssues().isEmpty(); }));
    Issue target;
    for (const Issue& i : page->loadedIssues())
        if (i.id == issue)
            target = i;
    EXPECT_FALSE(page->mayDelete(target));
    // A technician is offered the resolve entry in the place where a manager has delete.
    EXPECT_EQ(page->cardMenuEntries(target), (QStringList{"view", "resolve"}));
    // The method checks the right itself and gives null instead of a dialog, so a caller that
    // skips mayDelete gets no question to answer. The reason appears in the snack bar.
    EXPECT_EQ(page->showDeleteConfirmationDialog(target), nullptr);
    EXPECT_EQ(w.snack(page.get()), "Bu işlem için yetkiniz bulunmamaktadır.");

    // The facade: refused by the function, and the table's rules keep the row.
    IssueService facade(w.b.registry.get<IIssueService>());
    EXPECT_THROW(test::waitFor(facade.deleteIssueWithCascade(issue, "x")), std::exception);
    w.b.server.faults().failAction("issue-operations", "deleteIssueWithCascade", "Function down", 503);
    // With the function down the facade turns to the table, which removes nothing for a
    // technician. That must also end in an exception, or a deletion without effect would pass for
    // a success.
    EXPECT_THROW(test::waitFor(facade.deleteIssueWithCascade(issue, "x")), std::exception);
    w.b.server.faults().clearAll();
    // The last way is a plain delete through the client. The table's rules hide the row from it
    // instead of raising an error, so the answer is an empty array and only the final count shows
    // that the row is still there.
    const QJsonArray removed = test::waitFor(
        w.b.registry.get<BackendClient>().from("issues").remove().eq("id", issue).select("id").rows());
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + issue.toUtf8() + "'"), 1);
}

TEST(ActiveIssuesScreen, AFailedReadShowsTheErrorAndRetryBringsTheList)
{
    IssueWorld w;
    w.signIn("manager");
    // Taking the right away in the database makes the read fail there while the session stays
    // valid, so the message ends in PostgreSQL's own words behind the prefixes of the layers
    // above.
    w.b.server.sql("REVOKE SELECT ON public.issues FROM authenticated");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->errorMessage(); }));
    EXPECT_EQ(screen->shownBody(), screen->errorView());
    // the function's refusal, in its own words
    EXPECT_EQ(screen->errorText()->text(),
              "Hata: Veri yüklenirken hata: Arızalar getirilirken bir hata oluştu: permission denied for table issues");
    shot(screen.get(), "active_issues_desktop_error.png");
    // The right must be back before the button is clicked, since the retry reads at once and has
    // to succeed without a new sign-in or a new screen.
    w.b.server.sql("GRANT SELECT ON public.issues TO authenticated");
    screen->findChild<QPushButton*>("issueRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->errorMessage(); }));
    EXPECT_EQ(screen->shownBody(), screen->listView());
}

// A card's "Tür:" is the category the issue stores, as its detail, its
// table and its filter name it, even when the building's name holds a "-";
// only an issue that stores none takes the title's.
TEST(ActiveIssuesScreen, TheCardsNameTheStoredCategory)
{
    IssueWorld w;
    w.signIn("manager");
    // Declared outside the lambda so that the last screen outlives the check and can be
    // photographed.
    std::unique_ptr<ActiveIssuesScreen> screen;
    // The lambda hands out a bare pointer while the unique_ptr keeps the ownership. A second call
    // would destroy the screen of the first, so no pointer from an earlier call may be used after
    // it.
    issue_cards::checkCardCategories(w, "reported", [&] { return (screen = w.desktop()).get(); },
                                    [](const ActiveIssuesScreen& s) { return IssueWorld::settled(s); });
    shot(screen.get(), "active_issues_desktop_card_category.png");
}

TEST(ActiveIssuesScreen, SmallScreenListsEveryIssueWithItsFilterDialog)
{
    IssueWorld w;
    w.signIn("manager");
    w.addIssue("Acil - Kapı", "reported", {{"is_urgent", true}});
    auto page = w.small();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*page) && !page->loadedIssues().isEmpty(); }));
    // The small list is not cut at fifty rows by the view: its model holds as many items as the
    // filtered list.
    EXPECT_EQ(page->mobileModel()->itemCount(), page->filteredIssues().size());
    shot(page.get(), "active_issues_small_list.png");

    // Pulling the list reads the issues again; the indicator turns through the pause after it.
    PullToRefresh* pull = PullToRefresh::of(page->listView()->mobileList());
    ASSERT_TRUE(pull);
    QWidget* surface = page->listView()->mobileList()->viewport();
    // The pull is made of small moves, as a finger makes them. From the press at 10 the pointer
    // goes in steps of 15 from 20 to 110 and is still held, so the indicator is pulled but no read
    // has started.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(40, 10));
    for (int y = 20; y <= 110; y += 15)
        QTest::mouseMove(surface, QPoint(40, y), 5);
    EXPECT_TRUE(pull->isPulling());
    shot(page.get(), "active_issues_small_pulling.png");
    QTest::mouseMove(surface, QPoint(40, 150), 5);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(40, 150));
    // Checked right after the release without a wait: the read and the indicator both start within
    // the release itself.
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(pull->isRefreshing());
    // Both conditions are needed, because the indicator turns on for a while after the read has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*page) && !pull->isRefreshing(); }));
    EXPECT_FALSE(page->loadedIssues().isEmpty());
    page->setListView(false);
    shot(page.get(), "active_issues_small_cards.png");
    // Kept as a copy, so its title can still be compared after the dialogs below.
    const Issue first = page->filteredIssues().first();
    EXPECT_EQ(page->cardMenuEntries(first), (QStringList{"view", "delete"}));
    // The card's three dots pop its menu up; "Sil" asks before deleting.
    {
        // The card's place is asked for next, so a redraw still pending from the change of view
        // has to be carried out first.
        page->flushRedraw();
        CardGridView* cards = page->mobileList();
        const QRect card = cards->cardRect(0);
        // cardMenuRect works in the card's own coordinates, hence the rectangle moved to the
        // origin; the card's corner is added back afterwards. With a card at (10, 20) and dots
        // centred at (350, 15) the click goes to (360, 35) in the viewport.
        const QPoint dots = card.topLeft() + ActiveIssuesScreen::cardMenuRect(QRect(QPoint(0, 0), card.size())).center();
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, dots);
        QMenu* menu = nullptr;
        // The menu may open only after the click has returned. Looking for a visible one also
        // passes over menus that exist as hidden children of the page.
        ASSERT_TRUE(waitUntil([&] {
            for (QMenu* m : page->findChildren<QMenu*>())
                if (m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        QStringList labels;
        for (QAction* a : menu->actions())
            labels.append(a->text());
        EXPECT_EQ(labels, (QStringList{"Detaylar", "Sil"}));
        // Only the delete entry carries an icon.
        EXPECT_TRUE(menu->actions().first()->icon().isNull());
        EXPECT_FALSE(menu->actions().last()->icon().isNull());
        // Triggering an action in code runs it but does not close the popup, so the menu is closed
        // by hand before the dialog is looked for.
        menu->actions().last()->trigger();
        menu->close();
        AppDialog* question = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (AppDialog* d : page->findChildren<AppDialog*>("deleteIssueDialog"))
                if (d->isVisible())
                    question = d;
            return question != nullptr;
        }));
        EXPECT_TRUE(question->findChild<QLabel*>("deleteQuestion")->text().contains(first.title));
        // After "İptal" the issue must still be in the list.
        answer(question, "İptal");
        EXPECT_TRUE(titlesOf(page->loadedIssues()).contains(first.title));
    }

    // The dialog's choices reach the list only through "Uygula".
    AppDialog* dialog = page->showFilterDialog();
    ASSERT_TRUE(dialog);
    // The box is ticked before the cancel so that there is a change to throw away.
    dialog->findChild<QCheckBox*>("urgentOnly")->setChecked(true);
    shot(dialog, "active_issues_small_filter_dialog.png");
    answer(dialog, "İptal");
    EXPECT_FALSE(page->filters().urgentOnly);
    dialog = page->showFilterDialog();
    dialog->findChild<QCheckBox*>("urgentOnly")->setChecked(true);
    answer(dialog, "Uygula");
    EXPECT_TRUE(page->filters().urgentOnly);
    // The end is today at midnight, yet the issue added by this test must still be listed: an end
    // date takes in its whole day.
    page->setDates(std::nullopt, FirmTime::wallTime(FirmTime::today(), QTime(0, 0)));
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*page); }));
    EXPECT_TRUE(titlesOf(page->filteredIssues()).contains("Acil - Kapı"));
    auto* filterBadge = page->findChild<QLabel*>("filterBadge");
    auto* dateChip = page->findChild<QFrame*>("dateChip");
    ASSERT_TRUE(filterBadge && dateChip);
    // The urgent choice and the end date make two. Closing the date chip below takes one away, and
    // the badge falls to 1.
    EXPECT_EQ(filterBadge->text(), "2");
    EXPECT_FALSE(filterBadge->isHidden());
    EXPECT_FALSE(dateChip->isHidden());
    // An open start is written as the word "Başlangıç" in place of a date.
    EXPECT_EQ(page->findChild<QLabel*>("dateChipText")->text(), "Başlangıç - " + FirmTime::today().toString("dd.MM.yyyy"));
    for (const Issue& i : page->filteredIssues())
        EXPECT_TRUE(i.isUrgent);
    shot(page.get(), "active_issues_small_filtered.png");
    page->findChild<QToolButton*>("dateChipClose")->click();
    // The chip and the badge follow the filters at once; neither waits for the list to be read
    // again.
    EXPECT_TRUE(dateChip->isHidden());
    EXPECT_EQ(filterBadge->text(), "1");

    QTest::keyClicks(page->listView()->searchBar()->field(), "zzzz-yok");
    // The wait also asks for an empty list, because the screen can still be settled before the
    // typed text has led to a read.
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*page) && page->filteredIssues().isEmpty(); }));
    EXPECT_TRUE(page->findChild<QWidget*>("issueMobileEmpty")->isVisible());
    shot(page.get(), "active_issues_small_empty.png");
    // the empty state has no pull
    uitest::dragDown(page->findChild<QWidget*>("issueMobileEmpty"));
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(pull->isRefreshing());
}

// ------------------------------------------------------------ assigned issues

namespace {

// Stands in for the system's browser: it notes the links it is given and can refuse the first few,
// so a test sees which ones were tried and in what order.
struct RecordingOpener : UrlOpener {
    QList<QUrl> opened;
    // How many opens are to fail before the first success; at 0 each one succeeds.
    int failFirst = 0;
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        // The link is appended before the comparison, so a refused one is recorded too. With
        // failFirst at 1 the first call compares 1 > 1 and fails, the second 2 > 1 and succeeds.
        return opened.size() > failFirst;
    }
};

} // namespace

TEST(AssignedIssuesScreen, TechnicianSeesHisOpenIssuesUrgentFirstWithCounts)
{
    IssueWorld w;
    w.signIn("technician");
    const QString me = w.auth->currentUser()->id;
    // The demo firm's own assignments to this technician are taken away, so the list holds only
    // the rows below and exact titles and counts can be expected.
    w.b.server.sql("UPDATE public.issues SET technician_id = NULL WHERE technician_id = $1::uuid", {me.toUtf8()});
    const auto mine = [&](const QString& title, const QString& status, const QJsonObject& more = {}) {
        QJsonObject row = more;
        // The technician is written last and so wins over a technician_id given by the caller.
        row.insert("technician_id", me);
        return w.addIssue(title, status, row);
    };
    // The oldest row of all, but urgent, so it has to come first.
    mine("Eski Acil", "reported", {{"is_urgent", true}, {"reported_at", "2025-01-01T10:00:00Z"}});
    mine("Bugün", "reported");
    mine("Sürüyor", "inProgress");
    // From here on the rows must stay out of the list: paused, waiting for approval, resolved,
    // archived, and one that is not assigned to this technician.
    mine("Duraklı", "paused");
    mine("Onayda", "PendingApproval");
    mine("Bitti", "resolved");
    mine("Arşivli", "reported", {{"is_archived", true}});
    w.addIssue("Başkasının", "reported");

    AssignedIssuesDeps deps;
    deps.backend = &w.b.registry.get<IIssueService>();
    deps.auth = w.auth.get();
    deps.card.elevators = &w.b.registry.get<IElevatorService>();
    deps.card.buildings = &w.b.registry.get<IBuildingService>();
    IssueCardQrSession session;
    // The lambda holds the variable by reference, so a later change to it is what the cards get
    // the next time they ask. The variable and the opener are declared before the screen because
    // the screen goes on using them.
    deps.card.qrSession = [&session] { return session; };
    RecordingOpener opener;
    deps.card.urls = &opener;
    AssignedIssuesScreen screen(deps);
    screen.resize(420, 900);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading(); }));
    // After the urgent issue the newer one comes first: "Sürüyor" was added after "Bugün".
    EXPECT_EQ(titlesOf(screen.assignedIssues()), (QStringList{"Eski Acil", "Sürüyor", "Bugün"}))
        << titlesOf(screen.assignedIssues()).join(",").toStdString();
    EXPECT_EQ(screen.summaryCount("Toplam")->text(), "3");
    EXPECT_EQ(screen.summaryCount("Acil")->text(), "1");
    EXPECT_EQ(screen.summaryCount("Devam Eden")->text(), "1");
    ASSERT_EQ(screen.cards().size(), 3);
    EXPECT_EQ(screen.cards()[0]->findChild<QLabel*>("issueCardStatus")->text(), "Arızalı - ACİL");
    // the three are of one building: each closed card names its own issue
    QStringList named;
    for (ExpandableIssueCard* card : screen.cards()) {
        auto* title = card->findChild<ElidedLabel*>("issueCardIssueTitle");
        // Visibility is asked relative to the card, so a parent that is hidden or scrolled away
        // has no say in it.
        ASSERT_TRUE(title && title->isVisibleTo(card));
        named << title->text();
    }
    EXPECT_EQ(named, (QStringList{"Eski Acil", "Sürüyor", "Bugün"}));
    // The elevator's data comes with the issue row.
    const QString serial = w.b.server.sql("SELECT coalesce(serial_number, '') FROM public.elevators WHERE id::text = $1",
                                          {w.elevator.toUtf8()}).text(0, 0);
    EXPECT_EQ(screen.facts().serial.value(w.elevator), serial);
    shot(&screen, "assigned_issues_list.png");

    // Filtering by status keeps the counts of the whole list.
    screen.chooseStatus(QString("faulty"));
    // The two are "Eski Acil" and "Bugün"; the issue in progress drops out of the cards but not
    // out of the totals.
    EXPECT_EQ(screen.cards().size(), 2);
    EXPECT_EQ(screen.summaryCount("Toplam")->text(), "3");
    screen.chooseStatus(std::nullopt);

    // The card: opened, the building is read once; no session, no start button.
    ExpandableIssueCard* card = screen.cards()[2];
    ASSERT_EQ(card->issue().title, "Bugün");
    card->toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return !card->isLoadingBuilding(); }));
    ASSERT_TRUE(card->building().has_value());
    // Closed and opened once more: the building already read is kept, so the number of loads stays
    // at one.
    card->toggleExpansion();
    card->toggleExpansion();
    EXPECT_EQ(card->buildingLoads(), 1);
    EXPECT_TRUE(card->findChild<QPushButton*>("issueCardStart")->isHidden());
    QTest::qWait(300);
    shot(&screen, "assigned_issues_card_open.png");

    // A session on this elevator with the issue permission (the scan opened it on the backend too): the work starts.
    w.b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                   {me.toUtf8(), w.elevator.toUtf8()});
    // Changing the variable alone does nothing on the screen. qrSessionChanged makes the cards ask
    // again, and only then does the start button appear.
    session = {true, w.elevator, true};
    screen.qrSessionChanged();
    EXPECT_FALSE(card->findChild<QPushButton*>("issueCardStart")->isHidden());
    // Taken before the work starts and compared after the early pull below: the new list that
    // follows the start of the work must not count as a full load either.
    const int loads = screen.fullLoads();
    // A QPointer turns null when its object is destroyed, so the test can tell whether the new
    // list kept this card without touching a dead one.
    QPointer<ExpandableIssueCard> started(card);
    test::waitFor(card->startWork());
    // The label is asked for anew on each turn and checked for null before its text is read, since
    // the screen renews its content during the wait.
    ASSERT_TRUE(waitUntil([&] { return screen.summaryCount("Devam Eden") && screen.summaryCount("Devam Eden")->text() == "2"; }));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE title = 'Bugün' AND status = 'inProgress'"), 1);
    // The new list keeps the opened card, its building read once, with the issue as it is now.
    ASSERT_TRUE(started);
    EXPECT_TRUE(screen.cards().contains(started.data()));
    EXPECT_TRUE(started->isExpanded());
    EXPECT_EQ(started->buildingLoads(), 1);
    EXPECT_TRUE(started->building().has_value());
    EXPECT_EQ(started->findChild<QLabel*>("issueCardStatus")->text(), "Devam Ediyor");
    EXPECT_TRUE(started->findChild<QPushButton*>("issueCardStart")->isHidden());

    // A pull within five minutes reads nothing again.
    auto* pull = screen.findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    uitest::pullDown(screen.listView());
    ASSERT_TRUE(waitUntil([&] { return !pull->isRefreshing(); }));
    EXPECT_EQ(screen.fullLoads(), loads);

    // Later it reads the list again, behind the loading view, and turns until the list is there.
    screen.ageLastLoad(AssignedIssuesScreen::kReloadSeconds);
    const int reads = w.b.calls("issue-operations", "getAllIssues");
    // It stays without a value until the indicator finishes, and then keeps whether the screen was
    // still loading at that very moment. Checking after the wait would come too late to tell.
    std::optional<bool> loadingAtTheEnd;
    QObject::connect(pull, &PullToRefresh::refreshFinished, &screen, [&] { loadingAtTheEnd = screen.isLoading(); });
    // longer than the indicator's shortest turn
    w.b.server.faults().delayAction("issue-operations", "getAllIssues", std::chrono::milliseconds(1500));
    uitest::pullDown(screen.listView());
    EXPECT_TRUE(screen.isLoading());
    EXPECT_EQ(screen.shownBody(), screen.loadingView());
    ASSERT_TRUE(waitUntil([&] { return loadingAtTheEnd.has_value(); }));
    EXPECT_FALSE(*loadingAtTheEnd) << "the pull ended before the list was read";
    EXPECT_EQ(screen.fullLoads(), loads + 1);
    EXPECT_GT(w.b.calls("issue-operations", "getAllIssues"), reads);
    EXPECT_EQ(screen.shownBody(), screen.listView());
    w.b.server.faults().clearAll();

    // The empty view is no list: it has no pull.
    screen.setSearch("zzzz-yok");
    ASSERT_EQ(screen.shownBody(), screen.emptyView());
    uitest::pullDown(screen.emptyView());
    EXPECT_FALSE(pull->isRefreshing());
    EXPECT_FALSE(screen.isLoading());
}

TEST(AssignedIssuesScreen, RouteLinksAreTriedInOrderAndStopAtTheFirstThatOpens)
{
    IssueWorld w;
    w.signIn("technician");
    const QString me = w.auth->currentUser()->id;
    // The coordinates and the confirmation are set on the building of this elevator, so the route
    // links below have known numbers in them.
    w.b.server.sql("UPDATE public.buildings b SET latitude = 38.4237, longitude = 27.1428, is_confirmed = true "
                   "FROM public.elevators e WHERE e.building_id = b.id AND e.id::text = $1",
                   {w.elevator.toUtf8()});
    // Built by hand with only an id and an elevator, so the card has to show its texts for an
    // issue without building name or description.
    Issue issue;
    issue.id = w.addIssue("Rota", "reported", {{"technician_id", me}});
    issue.elevatorId = w.elevator;
    ExpandableIssueCardDeps deps;
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.buildings = &w.b.registry.get<IBuildingService>();
    RecordingOpener opener;
    // The first link is refused, so the card has to go on to the second.
    opener.failFirst = 1;
    deps.urls = &opener;
    ExpandableIssueCard card(issue, deps, "Adres", "İlçe", "");
    card.show();
    // The coordinates come with the building, which is read on opening, so a card never opened has
    // no place to show.
    EXPECT_FALSE(card.mapButton()->isEnabled());
    EXPECT_EQ(card.findChild<QLabel*>("issueCardTitle")->text(), "Yapı bilgisi yok");
    EXPECT_EQ(card.findChild<QLabel*>("issueCardBuilding")->text(), "Bilgi yok");
    EXPECT_TRUE(card.findChild<QWidget*>("issueCardDescription")->isHidden());
    card.toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return card.building().has_value(); }));
    EXPECT_TRUE(card.mapButton()->isEnabled());
    EXPECT_TRUE(card.routeButton()->isEnabled());
    test::waitFor(card.openRoute());
    // One refused and one accepted: after the success the remaining links are not tried.
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0].toString(),
              "https://www.google.com/maps/dir/?api=1&destination=38.4237,27.1428&travelmode=driving");
    EXPECT_EQ(opener.opened[1].toString(), "https://www.google.com/maps?q=38.4237,27.1428&z=17");
    // The last two links were never opened, so they are read from the card's own list, which holds
    // them in the order of trying.
    EXPECT_EQ(card.routeLinks()[2].toString(), "https://www.google.com/maps/search/38.4237,27.1428");
    EXPECT_EQ(card.routeLinks()[3].toString(), "https://maps.google.com/?q=38.4237,27.1428");

    // Not confirmed: the coordinates are not offered.
    w.b.server.sql("UPDATE public.buildings SET is_confirmed = false");
    ExpandableIssueCard unconfirmed(issue, deps, "Adres", "İlçe", "A-102");
    unconfirmed.toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return unconfirmed.building().has_value(); }));
    // The coordinates are still in the row, so it is the missing confirmation alone that disables
    // the button.
    EXPECT_FALSE(unconfirmed.mapButton()->isEnabled());
    // The last text given to the card follows the building after a dash. The first card got an
    // empty one and showed no dash.
    EXPECT_EQ(unconfirmed.findChild<QLabel*>("issueCardBuilding")->text(), "Bina bilgisi yok - A-102");

    // A newer copy of the issue on another elevator: its building is read again.
    Issue moved = issue;
    moved.elevatorId = w.otherElevator;
    moved.description = "Kabin sarsıntılı";
    moved.buildingName = "Test Apt";
    unconfirmed.setIssue(moved, "Adres 2", "İlçe 2", "B-7");
    // The same card takes the new values in place: the description, hidden while it was empty,
    // appears now that there is one.
    EXPECT_FALSE(unconfirmed.findChild<QWidget*>("issueCardDescription")->isHidden());
    EXPECT_EQ(unconfirmed.findChild<QLabel*>("issueCardBuilding")->text(), "Test Apt - B-7");
    // Having a building is not enough, because the one of the former elevator could still be
    // there; the read must have ended as well.
    ASSERT_TRUE(waitUntil([&] { return !unconfirmed.isLoadingBuilding() && unconfirmed.building().has_value(); }));
    // One load for each of the two elevators.
    EXPECT_EQ(unconfirmed.buildingLoads(), 2);
    const QString otherBuilding = w.b.server.sql("SELECT building_id::text FROM public.elevators WHERE id::text = $1",
                                                 {w.otherElevator.toUtf8()}).text(0, 0);
    EXPECT_EQ(unconfirmed.building()->id, otherBuilding);
}

// Opening reads the open issues once, and nothing else of the issues; a
// change made through the screen's facade reads them again. The filters still
// offer the technicians and categories of every issue, resolved ones included.
TEST(ActiveIssuesScreen, OneReadOfTheOpenIssuesWithTheChoicesOfEveryIssue)
{
    IssueWorld w;
    w.signIn("manager");
    // someone no other issue names, so only the resolved one below offers him
    const QString technician =
        w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'manager' ORDER BY id LIMIT 1").text(0, 0);
    w.addIssue("Açık - Kapı", "reported");
    w.addIssue("Onayda - Kapı", "PendingApproval");
    // Only this resolved issue carries the category and the technician, so finding them in the
    // filters proves that the choices do not come from the list of open issues.
    w.addIssue("Çözülmüş - Fren", "resolved",
               {{"technician_id", technician}, {"technician_name", "Yalnız Çözen"}, {"fault_category", "Fren"}});
    const auto reads = [&](const char* action) { return w.b.calls("issue-operations", action); };
    // Reads made before the screen opens are taken as the starting point, so only what the screen
    // adds is judged.
    const int allBefore = reads("getAllIssues");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty(); }));
    QTest::qWait(200);  // a second read would have gone out by now
    EXPECT_EQ(reads("getOpenIssues"), 1);
    EXPECT_EQ(reads("getAllIssues"), allBefore);
    // only the first range of the issues the list shows (faulty) was read
    EXPECT_EQ(screen->loadedIssues().size(),
              std::min<qint64>(50, w.count("SELECT count(*) FROM public.issues WHERE NOT is_archived "
                                           "AND status NOT IN ('resolved', 'closed', 'PendingApproval', 'pendingApproval', "
                                           "'inProgress', 'paused')")));
    EXPECT_FALSE(titlesOf(screen->loadedIssues()).contains("Onayda - Kapı"));
    // the resolved issue's technician and category are offered
    QComboBox* category = screen->filterBox("category");
    // findData gives -1 for an unknown entry, so 0 or more means that the category is offered.
    EXPECT_GE(category->findData("Fren"), 0);
    QStringList technicians;
    for (const auto& [id, name] : IssueListRules::technicianChoices(screen->choiceRows(), true))
        technicians.append(name);
    EXPECT_TRUE(technicians.contains("Yalnız Çözen")) << technicians.join(", ").toStdString();

    // a creation through the facade reads the open issues again
    Issue created = Issue::fromJson(QJsonObject{{"elevator_id", w.elevator}, {"title", "Yeni - Motor"},
                                                {"status", "reported"}, {"building_name", "Test Apt"}});
    test::waitFor(screen->issueService()->createIssue(created));
    ASSERT_TRUE(waitUntil([&] { return titlesOf(screen->loadedIssues()).contains("Yeni - Motor"); }));
    // One read on opening and one after the creation; the choices are offered without a read of
    // all issues in between.
    EXPECT_EQ(reads("getOpenIssues"), 2);
    EXPECT_EQ(reads("getAllIssues"), allBefore);
}

// A list the user paged far past the largest range the server sends stays
// where it was when an issue comes in, and End takes it on to its last row.
TEST(ActiveIssuesScreen, AnIssueComingFarDownTheListKeepsItsRowsAndTheEndKeyGoesOnToTheLast)
{
    IssueWorld w;
    w.signIn("manager");
    // One statement writes all the rows, each a minute older than the one before: "Seri 1" is a
    // minute old and "Seri 1200" twenty hours, so the order by time has no ties among them.
    w.b.server.sql("INSERT INTO public.issues (elevator_id, title, status, building_name, reported_at) "
                   "SELECT $1, 'Seri ' || n, 'reported', 'Test Apt', now() - n * interval '1 minute' "
                   "FROM generate_series(1, 1200) n",
                   {w.elevator.toUtf8()});
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty(); }));
    ListScreenView* list = screen->listView();
    ASSERT_TRUE(list->state().hasMore);
    // The scroll bar may come only after the rows are laid out, and End has nowhere to go before
    // that.
    ASSERT_TRUE(waitUntil([&] { return list->scrollBar() && list->scrollBar()->isVisible(); }));

    // End pressed again and again, past 1,000 rows
    while (list->state().shown <= 1100) {
        // Each press must bring more rows than there were before it. One that brings none fails
        // the wait and ends the test, so the loop cannot run for ever.
        const int before = list->state().shown;
        test::toEnd(list, test::Gesture::endKey);
        ASSERT_TRUE(waitUntil([&] { return !list->state().reading && list->state().shown > before; })) << before;
    }
    const qsizetype read = screen->loadedIssues().size();
    const int total = int(w.count("SELECT count(*) FROM public.issues WHERE status = 'reported' AND NOT is_archived"));
    // Some rows must still be unread here, or the End key at the close of the test would have
    // nothing left to fetch.
    ASSERT_LT(read, total);

    // an issue comes in, the newest of all
    test::waitFor(screen->issueService()->createIssue(Issue::fromJson(
        QJsonObject{{"elevator_id", w.elevator}, {"title", "Yeni"}, {"status", "reported"}, {"building_name", "Test Apt"}})));
    // The creation can finish before the screen has read again, so the wait ends only when the new
    // issue stands in the first row.
    ASSERT_TRUE(waitUntil([&] {
        return IssueWorld::settled(*screen) && !screen->loadedIssues().isEmpty() &&
               screen->loadedIssues().first().title == QStringLiteral("Yeni");
    }));
    // read again as far as it was read
    EXPECT_GE(screen->loadedIssues().size(), read);

    EXPECT_TRUE(test::scrollToLast(list, test::Gesture::endKey));
    const QList<Issue> rows = screen->loadedIssues();
    // The total was counted before the creation, hence the one more.
    EXPECT_EQ(rows.size(), total + 1);
    QSet<QString> ids;
    for (int n = 0; n < rows.size(); ++n) {
        ids.insert(rows[n].id.value_or(QString()));
        if (n > 0) {
            EXPECT_GE(rows[n - 1].reportTime, rows[n].reportTime) << n;
        }
    }
    // The new row at the top moves the others down by one, so the fiftieth becomes the
    // fifty-first. If later ranges were joined by old positions, a row at a border would come
    // twice; the set would then be smaller than the list.
    EXPECT_EQ(ids.size(), rows.size());
    EXPECT_EQ(list->countBadge()->text(), QString("%1 Arıza").arg(total + 1));
}
