// The resolved-issue histories on the demo firm through the real local
// backend: the firm's history (cache, filters that reach the backend, views,
// saved state, failures), one building's history and a building manager's own.
#include "home/home_world.h"
#include "support/list_gestures.h"
#include "support/widget_finders.h"
#include "issue_lists/issue_card_categories.h"

#include <QScrollArea>
#include <QScrollBar>

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "navigation/navigation_stack_manager.h"
#include "screens/issues/building_issue_history_screen.h"
#include "screens/issues/customer_issue_history_screen.h"
#include "screens/issues/issue_history_screen.h"
#include "providers/lists/issue_list_rules.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_errors.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "utils/firm_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace home_test;

namespace {

// Adds to the home world one elevator with its building, to which the tests attach issues, and
// builders for both forms of the firm's history screen. Screens read through the world's registry
// and routes, so a test must close them before the world ends.
struct HistoryWorld : HomeWorld {
    QString elevator;
    QString building;
    bool onHistoryRoute = false;

    HistoryWorld()
    {
        // The store is shared by the whole process and outlives a world. It is emptied here and
        // again in the destructor, so that no test opens on a list another one read.
        IssueHistoryStore::copy().forget();
        // Ordered by id so that the same elevator is picked on each run over the same data; the
        // building is then looked up from it, which keeps the two matching.
        elevator = b.server.sql("SELECT id::text FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
        building = b.server.sql("SELECT building_id::text FROM public.elevators WHERE id::text = $1", {elevator.toUtf8()})
                       .text(0, 0);
    }
    ~HistoryWorld() { IssueHistoryStore::copy().forget(); }

    QString addIssue(const QString& title, const QString& status, const QJsonObject& more = {})
    {
        QJsonObject row{{"elevator_id", elevator}, {"title", title}, {"status", status}, {"building_name", "Test Apt"}};
        // insert() replaces the value of a key that is already there, so a caller can override a
        // default, as the tests do with building_name.
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return b.addRow("issues", row);
    }
    // Counts the requests that reached the server's function. The tests compare it before and
    // after a step to tell a list taken from the cache from one that was read.
    int resolvedCalls() const { return static_cast<int>(b.server.functionCalls("issue-operations", "getResolvedIssues").size()); }

    std::unique_ptr<IssueHistoryScreen> desktop()
    {
        // The route is entered once per world. A later screen then opens on the same entry and
        // finds the view state the earlier one saved there.
        if (!onHistoryRoute) {
            routes.navigateToIssueHistory();
            onHistoryRoute = true;
        }
        auto screen = std::make_unique<IssueHistoryScreen>(
            b.registry.get<IIssueService>(), ScreenContext::desktopScreen(&routes, ManagerRoute::issues, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    std::unique_ptr<IssueHistoryScreen> small()
    {
        // This context is given the registry but no routes, so this form has no saved state to
        // restore.
        auto screen = std::make_unique<IssueHistoryScreen>(b.registry.get<IIssueService>(), ScreenContext::page(&b.registry));
        screen->resize(420, 860);
        screen->show();
        return screen;
    }
    // Both flags are needed: an old cached list is shown with isLoading() already false while
    // isRefreshing() still covers the read behind it.
    static bool settled(const IssueHistoryScreen& s) { return !s.isLoading() && !s.isRefreshing(); }
    // Every issue of the list, as the server counts it.
    static int total(const IssueHistoryScreen& s) { return s.listView()->state().total; }
    // Gives an empty string when no bar is showing, so a comparison fails with a readable text
    // instead of a null pointer.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
};

void shot(QWidget* w, const QString& name)
{
    // Lets the event loop run briefly so that pending layout and paint events are handled before
    // the widget is grabbed.
    QTest::qWait(50);
    w->grab().save(shotPath(name));
}

// Keeps the order of the list, so comparing the result for equality checks the order as well as
// the titles.
QStringList titlesOf(const QList<Issue>& issues)
{
    QStringList titles;
    for (const Issue& i : issues)
        titles.append(i.title);
    return titles;
}

} // namespace

TEST(IssueHistoryScreen, ManagerSeesTheResolvedIssuesInEveryDesktopView)
{
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Kabin - Kapı Arızası", "resolved",
               {{"is_urgent", true}, {"fault_category", "Kapı"}, {"technician_name", "Ali Usta"},
                {"start_time", "2026-03-10T08:00:00Z"}, {"end_time", "2026-03-11T10:10:00Z"}, {"labor_cost", 1250.5},
                {"images", QJsonArray{"a.jpg", "b.jpg"}}});
    w.addIssue("Açık arıza", "reported");
    // With the costly issue these make at least 121 resolved ones, so two full ranges of 50 still
    // leave rows unread. The remainder by 3 spreads them evenly, 40 each, over "B Apt", "A Apt"
    // and an empty name.
    for (int n = 0; n < 120; ++n)
        w.addIssue(QString("Seri %1").arg(n, 3, 10, QChar('0')), "resolved",
                   {{"building_name", n % 3 == 0 ? "B Apt" : n % 3 == 1 ? "A Apt" : ""}});
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen) && HistoryWorld::total(*screen) > 120; }));
    // Counted in the database rather than written as 121, because the demo firm can have resolved
    // issues of its own.
    const qint64 resolved = w.count("SELECT count(*) FROM public.issues WHERE status = 'resolved'");
    EXPECT_EQ(HistoryWorld::total(*screen), resolved);
    // The total speaks for the whole list while the rows held are the first range; the badge shows
    // the former and the loading text both.
    EXPECT_EQ(screen->resolvedIssues().size(), 50);
    for (const Issue& i : screen->resolvedIssues())
        EXPECT_EQ(i.status, IssueStatus::resolved);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Çözülmüş Arıza").arg(resolved));
    EXPECT_EQ(screen->tableModel()->shownCount(), 50);
    EXPECT_EQ(screen->listView()->loadingText()->text(), QString("50 / %1 arıza yüklendi").arg(resolved));
    shot(screen.get(), "issue_history_desktop_table.png");

    // Fifty more at the end of the scroll range.
    test::dragToFoot(screen->listView()->tableScroll()->verticalScrollBar());
    // Checked before the wait: the shown count moves to 100 as soon as the foot is reached, and
    // the 50 further rows arrive afterwards.
    EXPECT_EQ(screen->displayedCount(), 100);
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    EXPECT_EQ(screen->resolvedIssues().size(), 100);
    // Cards and table draw on the same loaded rows, so the switch keeps all 100. The loading tile
    // is there because the total is above 100.
    screen->setListView(false);
    EXPECT_EQ(screen->gridModel()->itemCount(), 100);
    EXPECT_TRUE(screen->gridModel()->hasLoadingTile());
    EXPECT_FALSE(screen->groupButton()->isVisible());
    screen->listView()->searchField()->setText("Kabin");
    // A new search starts again from the first range, so the shown count drops from 100 to 50 at
    // once, before any answer.
    EXPECT_EQ(screen->displayedCount(), 50);
    shot(screen.get(), "issue_history_desktop_cards.png");

    // Grouped: groups in code-unit order, the empty name first; numbers run on.
    screen->listView()->searchField()->setText("Seri");
    screen->setListView(true);
    screen->toggleGroupByBuilding();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    // The names "", "A Apt" and "B Apt" give three groups. Grouping divides the rows already read,
    // so the group tables together hold the 50 of the first range and not the 120 that match.
    ASSERT_EQ(screen->groupedView()->groupCount(), 3);
    int rows = 0;
    for (int g = 0; g < screen->groupedView()->groupCount(); ++g)
        rows += screen->groupedView()->table(g)->model()->rowCount();
    EXPECT_EQ(rows, 50);
    shot(screen.get(), "issue_history_desktop_grouped.png");

    // The table cells of the costly, urgent issue.
    screen->toggleGroupByBuilding();
    screen->listView()->searchField()->setText("Kapı Arızası");
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    // Stops the test here if the search gave nothing, since first() on an empty list is undefined.
    ASSERT_EQ(screen->filteredIssues().size(), 1);
    // Held as a copy because the list it comes from is replaced by the searches below, and its id
    // is needed again at the end.
    const Issue costly = screen->filteredIssues().first();
    // The stored end is 10:10 UTC and the cell says 13:10, so the time is moved to the firm's
    // zone, three hours ahead, before it is written.
    EXPECT_EQ(IssueHistoryRules::dateCell(costly), "11.03.2026 13:10") << "the end in the firm's zone";
    EXPECT_DOUBLE_EQ(costly.totalCost(), 1250.5);

    // Hiding every offered column leaves the cost.
    for (const QString& key : IssueHistoryRules::columnKeys())
        if (key != "cost")
            screen->setColumnVisible(key, false);
    screen->setColumnVisible("cost", true);
    EXPECT_TRUE(screen->columnVisibility().value("cost").toBool());
    shot(screen.get(), "issue_history_desktop_cost_only.png");

    // "Filtreleri Temizle" keeps the view and the columns, ungroups.
    screen->toggleGroupByBuilding();
    screen->chooseSort("technician");
    screen->resetFilters();
    EXPECT_FALSE(screen->groupByBuilding());
    EXPECT_TRUE(screen->isListView());
    // The building column was hidden in the loop above and must stay hidden, since the reset
    // concerns the filters and not the layout of the table.
    EXPECT_FALSE(screen->columnVisibility().value("building").toBool());
    EXPECT_EQ(screen->filters().sortBy, "date");
    EXPECT_TRUE(screen->filters().search.isEmpty());

    // Nothing matches: the empty state under a zero badge.
    screen->listView()->searchField()->setText("zzzz-yok");
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Çözülmüş Arıza");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());

    // A row opens the issue's detail route.
    screen->listView()->searchField()->setText("Kapı Arızası");
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    // The signal is sent directly, with no click to aim. Row 0 is the costly issue because the
    // search leaves that one row.
    emit screen->tableView()->rowClicked(0);
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->screenType(), "detail");
    EXPECT_EQ(entry->screenData().value("selectedIssueId").toString(), *costly.id);
}

// A desktop card's "Tür:" is the category the issue stores, as the small
// screen's card and the table name it, even when the building's name holds
// a "-"; only an issue that stores none takes the title's.
TEST(IssueHistoryScreen, TheDesktopCardsNameTheStoredCategory)
{
    HistoryWorld w;
    w.signIn("manager");
    // Declared outside the callback so that it owns the last screen built and keeps it alive for
    // the picture taken after the check. Each call of the callback replaces the previous screen.
    std::unique_ptr<IssueHistoryScreen> screen;
    issue_cards::checkCardCategories(w, "resolved", [&] { return (screen = w.desktop()).get(); },
                                    [](const IssueHistoryScreen& s) { return HistoryWorld::settled(s); });
    shot(screen.get(), "issue_history_desktop_card_category.png");
}

TEST(IssueHistoryScreen, TheCacheServesOnlyTheFiltersItsListWasReadWith)
{
    // Follows one shared cached list through six reads. The expected call count rises by one at
    // each step that must ask the server, so an unwanted or absent request shows up at the step
    // that caused it.
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Acil çözülen", "resolved", {{"is_urgent", true}});
    w.addIssue("Sakin çözülen", "resolved", {{"is_urgent", false}});
    auto first = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*first) && !first->resolvedIssues().isEmpty(); }));
    EXPECT_EQ(w.resolvedCalls(), 1);
    // The server filters: a narrower filter reads the list again.
    first->chooseUrgentOnly(true);
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*first) && w.resolvedCalls() == 2; }));
    // Looks at the request itself: a list filtered on the client would show the same titles
    // without having sent the condition.
    EXPECT_EQ(w.b.server.functionCalls("issue-operations", "getResolvedIssues").last()["data"].toObject()["urgentOnly"], true);
    EXPECT_FALSE(titlesOf(first->filteredIssues()).contains("Sakin çözülen"));
    EXPECT_TRUE(titlesOf(first->filteredIssues()).contains("Acil çözülen"));
    // The screen is left and destroyed before the next one opens on the same route entry; the next
    // one's urgentOnly shows that the choice was kept there.
    first->leave();
    first.reset();

    // Within 300 s the next opening under the same restored filter takes the
    // cache and asks nothing.
    w.addIssue("Sonra eklenen", "resolved", {{"is_urgent", true}});
    auto second = w.desktop();
    EXPECT_TRUE(second->filters().urgentOnly);
    EXPECT_TRUE(second->hasCachedData());
    EXPECT_FALSE(second->isLoading());
    // There is no event to wait for when nothing should happen, so a stray request is given 200 ms
    // to appear.
    QTest::qWait(200);
    EXPECT_EQ(w.resolvedCalls(), 2);
    EXPECT_FALSE(titlesOf(second->resolvedIssues()).contains("Sonra eklenen"));

    // A refresh goes to the backend; widening the filter reads the rows the
    // narrower list lacks.
    second->loadResolvedIssues(true);
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*second) && w.resolvedCalls() == 3; }));
    EXPECT_TRUE(titlesOf(second->resolvedIssues()).contains("Sonra eklenen"));
    // A list read for urgent issues does not contain the calm ones, so dropping the filter cannot
    // be answered from the rows at hand and costs a fourth call.
    second->chooseUrgentOnly(false);
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*second) && w.resolvedCalls() == 4; }));
    EXPECT_TRUE(titlesOf(second->filteredIssues()).contains("Sakin çözülen"));
    second->leave();
    second.reset();

    // An old cache shows at once and is read again in the background.
    IssueHistoryStore::copy().age(301);
    auto third = w.desktop();
    // The old rows are on screen immediately and nothing counts as loading; the fifth call is the
    // refresh that runs behind them.
    EXPECT_FALSE(third->isLoading());
    EXPECT_FALSE(third->resolvedIssues().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*third) && w.resolvedCalls() == 5; }));
    third->leave();
    third.reset();

    // A cache read with other filters is not shown for these.
    w.routes.updateCurrentState({{"showUrgentOnly", true}});
    auto fourth = w.desktop();
    EXPECT_FALSE(fourth->hasCachedData());
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*fourth) && w.resolvedCalls() == 6; }));
    for (const Issue& i : fourth->resolvedIssues())
        EXPECT_TRUE(i.isUrgent);
}

TEST(IssueHistoryScreen, AFailedLoadShowsItsErrorWithARetryInBothForms)
{
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Çözülen", "resolved");
    // The fault must be set before the screen is built, because building and showing it starts the
    // first load.
    w.b.server.faults().failAction("issue-operations", "getResolvedIssues", "Function down", 503);
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen) && screen->errorMessage().has_value(); }));
    EXPECT_EQ(screen->shownBody(), screen->errorView());
    // a 503 is no answer: the sentence for it, not the reply's class-named form
    EXPECT_TRUE(screen->errorText()->text().contains(NoAnswerText::serverFailure(503)))
        << screen->errorText()->text().toStdString();
    shot(screen.get(), "issue_history_desktop_error.png");
    // Opened while the fault is still active, so the small form meets the same failure in a load
    // of its own.
    auto page = w.small();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*page) && page->errorMessage().has_value(); }));
    EXPECT_EQ(page->shownBody(), page->errorView());
    EXPECT_TRUE(page->errorText()->text().startsWith("Hata: "));
    shot(page.get(), "issue_history_small_error.png");
    // Redraws ask nothing more; the retry does.
    const int calls = w.resolvedCalls();
    page->setListView(false);
    screen->setColumnVisible("category", false);
    EXPECT_EQ(w.resolvedCalls(), calls);
    // The fault has to go before the click, or the retry would fail like the first load and the
    // wait below would run out.
    w.b.server.faults().clearAll();
    screen->findChild<QPushButton*>("historyRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen) && !screen->errorMessage(); }));
    EXPECT_EQ(screen->shownBody(), screen->listView());
    EXPECT_TRUE(titlesOf(screen->resolvedIssues()).contains("Çözülen"));
}

// Read range by range to its end, each sort, filter and search gives the
// whole list in the order the history's rules give it over every resolved
// issue the caller may see, and the server's count is its length; a building
// manager's list and count are his own issues'.
TEST(IssueHistoryScreen, RangesReadToTheEndAreTheWholeListInItsOrder)
{
    HistoryWorld w;
    w.signIn("manager");
    const QString technician =
        w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' ORDER BY id LIMIT 1").text(0, 0);
    // 130 of them a minute apart, over three buildings and two technicians
    for (int n = 0; n < 130; ++n) {
        // The remainders mix the properties independently of one another: 33 issues are urgent (n
        // % 4 == 0), 26 are "Kapı" (n % 5 == 0) and 65 have a technician (even n).
        QJsonObject more{{"building_name", QStringList{"Ç Apt", "A Apt", ""}[n % 3]},
                         {"end_time", FirmTime::now().addSecs(-60 * (n + 1)).toUTC().toString(Qt::ISODate)},
                         {"is_urgent", n % 4 == 0},
                         {"fault_category", n % 5 == 0 ? "Kapı" : "Motor"}};
        if (n % 2 == 0) {
            more.insert("technician_id", technician);
            // One technician id appears under two stored names: n = 6 gives "Ümit" and n = 2 gives
            // "Ali". Sorting goes by name, while the technician filter goes by id and must find
            // both.
            more.insert("technician_name", n % 6 == 0 ? "Ümit" : "Ali");
        }
        w.addIssue(QString("Sıra %1").arg(n, 3, 10, QChar('0')), "resolved", more);
    }
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen) && !screen->resolvedIssues().isEmpty(); }));
    ListModel<Issue>* model = screen->listModel();
    // the rules' list over one unpaged read of these issues
    const QList<Issue> every =
        IssueHistoryRules::newestFirst(test::waitFor(w.b.registry.get<IIssueService>().getResolvedIssuesFiltered({})));
    // Rows are compared by id, in order, which also catches two issues changing places or one
    // being read twice.
    const auto ids = [](const QList<Issue>& list) {
        QStringList out;
        for (const Issue& i : list)
            out.append(i.id.value_or(QString()));
        return out;
    };
    // A null category means no category filter. The sizes differ on purpose: "Sıra" alone matches
    // 130 issues and needs three ranges, the technician's 65 need two, "Sıra 1" finds just 100 to
    // 129 in one, and "yok" finds none.
    const struct {
        const char* sort;
        bool ascending;
        bool urgent;
        const char* category;
        bool byTechnician;
        const char* search;
    } cases[] = {
        {"date", false, false, nullptr, false, "Sıra"},
        {"date", true, false, nullptr, false, "sıra"},
        {"technician", true, false, nullptr, false, "Sıra"},
        {"technician", false, true, nullptr, false, "Sıra"},
        {"building", true, false, "Kapı", false, "Sıra"},
        {"building", false, false, nullptr, true, "Sıra"},
        {"nosuch", false, false, nullptr, false, "Sıra 1"},
        {"date", false, false, "yok", false, "Sıra"},
    };
    for (const auto& c : cases) {
        const std::string name = QStringLiteral("%1 %2 %3 %4 %5 '%6'")
                                     .arg(c.sort)
                                     .arg(c.ascending)
                                     .arg(c.urgent)
                                     .arg(c.category ? c.category : "-")
                                     .arg(c.byTechnician)
                                     .arg(QString::fromUtf8(c.search))
                                     .toStdString();
        screen->chooseSort(QString::fromLatin1(c.sort));
        // The direction is settled after the sort key and toggled only if it differs from the
        // case, whatever direction the last step left behind.
        if (screen->filters().ascending != c.ascending)
            screen->toggleSortDirection();
        // The screen carries its filters from case to case, so each case sets all of them,
        // clearing those it does not use.
        screen->chooseUrgentOnly(c.urgent);
        screen->chooseCategory(c.category ? std::optional<QString>(QString::fromUtf8(c.category)) : std::nullopt);
        screen->chooseTechnician(c.byTechnician ? std::optional<QString>(technician) : std::nullopt);
        screen->setSearch(QString::fromUtf8(c.search));
        ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); })) << name;
        // The expected list is built from the filters the screen itself now holds, so the client's
        // rules and the server's answer are compared under one and the same filter.
        const QList<Issue> expected = IssueHistoryRules::filtered(every, screen->filters());
        // Two empty lists would agree on everything and test nothing; an empty expectation is
        // therefore accepted for the "yok" case alone.
        ASSERT_FALSE(expected.isEmpty() && QByteArray(c.category ? c.category : "") != "yok") << name;
        EXPECT_EQ(HistoryWorld::total(*screen), expected.size()) << name;
        EXPECT_EQ(screen->resolvedIssues().size(), std::min<qsizetype>(50, expected.size())) << name;
        // Each End key press should read one more range: 130 rows go 50, 100, 130, and then
        // nothing is unread. The check on 50 * ranges also ends the test if a press adds no rows,
        // so the loop cannot run on forever.
        for (int ranges = 1; model->hasUnreadRows(); ++ranges) {
            ASSERT_EQ(screen->resolvedIssues().size(), 50 * ranges) << name;
            test::pressEnd(screen->listView()->shownView());
            ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); })) << name;
        }
        // Comparing the whole sequence shows that no row was skipped, repeated or misplaced where
        // one range meets the next.
        EXPECT_EQ(ids(screen->resolvedIssues()), ids(expected)) << name;
        EXPECT_FALSE(screen->listView()->state().hasMore) << name;
    }
    // The filters offer every technician and category of the list without its
    // search, though the one issue read has neither technician nor door.
    screen->resetFilters();
    // Issue 1 is odd, so it has no technician, and 1 % 5 is not 0, so its category is "Motor".
    // Choices taken from the rows read would therefore offer next to nothing.
    screen->setSearch(QStringLiteral("Sıra 001"));
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    ASSERT_EQ(screen->resolvedIssues().size(), 1);
    ASSERT_FALSE(screen->resolvedIssues().first().technicianId.has_value());
    // Takes the list by value and sorts its own copy, as the check is about which choices are
    // offered and not about their order.
    auto sorted = [](QList<std::pair<QString, QString>> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(sorted(IssueListRules::technicianChoices(screen->choiceRows(), true)),
              sorted(IssueListRules::technicianChoices(every, true)));
    QStringList categories = IssueListRules::categoryChoices(screen->choiceRows());
    QStringList allCategories = IssueListRules::categoryChoices(every);
    categories.sort();
    allCategories.sort();
    EXPECT_EQ(categories, allCategories);
    QStringList offered;
    for (int i = 0; i < screen->filterBox("technician")->count(); ++i)
        offered.append(screen->filterBox("technician")->itemText(i));
    // Asks whether each technician is in the box rather than comparing the two lists, which leaves
    // room for entries that are not technicians.
    for (const auto& [id, label] : IssueListRules::technicianChoices(every, true))
        EXPECT_TRUE(offered.contains(label)) << label.toStdString();
    screen->leave();
    screen.reset();

    // A building manager's history counts and lists his buildings' issues only.
    IssueHistoryStore::copy().forget();
    w.signIn("buildingManager");
    auto own = w.small();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*own); }));
    const QList<Issue> his = test::waitFor(w.b.registry.get<IIssueService>().getResolvedIssuesFiltered({}));
    // The same call as above, now made by the building manager, must return fewer issues. Without
    // this check the equal counts below would also hold if nothing were restricted.
    EXPECT_LT(his.size(), every.size());
    EXPECT_EQ(HistoryWorld::total(*own), his.size());
    QStringList hisIds = ids(his);
    for (const Issue& i : own->resolvedIssues())
        EXPECT_TRUE(hisIds.contains(i.id.value_or(QString())));
}

TEST(IssueHistoryScreen, TheViewStateComesBackFromTheRoute)
{
    HistoryWorld w;
    w.signIn("manager");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*screen); }));
    screen->chooseSort("building");
    screen->toggleSortDirection();
    screen->toggleGroupByBuilding();
    screen->setDates(FirmTime::wallTime(QDate(2026, 3, 1), QTime(0, 0)), FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0)));
    screen->setColumnVisible("category", false);
    screen->listView()->searchField()->setText("kapı");
    // Read right after the last change and before leave(), so the state must be written to the
    // route while the user makes choices, not on closing.
    const QVariantMap saved = w.routes.getCurrentNavigationState().value_or(QVariantMap{});
    EXPECT_EQ(saved.value("searchText").toString(), "kapı");
    EXPECT_EQ(saved.size(), 14);
    screen->leave();
    screen.reset();

    // Puts values into the saved state that a screen would not write. An unknown column is dropped
    // and one that is not named stays visible, but the unknown sort key is kept as it is; the
    // rules then leave the load order.
    w.routes.updateCurrentState({{"columnVisibility", QVariantMap{{"nosuch", false}, {"photos", false}}}, {"sortBy", "nosuch"}});
    auto again = w.desktop();
    EXPECT_EQ(again->filters().search, "kapı");
    EXPECT_EQ(again->listView()->searchField()->text(), "kapı");
    EXPECT_EQ(again->filters().sortBy, "nosuch");
    // True because the direction was toggled after the sort was chosen, so the saved direction
    // comes back although the sort key was replaced since.
    EXPECT_TRUE(again->filters().ascending);
    EXPECT_TRUE(again->groupByBuilding());
    EXPECT_EQ(again->filters().endDate, FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_FALSE(again->columnVisibility().value("photos").toBool());
    EXPECT_FALSE(again->columnVisibility().contains("nosuch"));
    EXPECT_TRUE(again->columnVisibility().value("building").toBool());

    // A page on the small screen restores nothing.
    auto page = w.small();
    EXPECT_TRUE(page->filters().search.isEmpty());
    EXPECT_EQ(page->filters().sortBy, "date");
}

TEST(IssueHistoryScreen, TheSmallScreenListsEveryIssueWithItsFilterMarks)
{
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Kabin - Kapı Arızası", "resolved",
               {{"is_urgent", true}, {"technician_name", "Ali Usta"}, {"fault_category", "Kapı"},
                {"start_time", "2026-03-10T08:00:00Z"}, {"end_time", "2026-03-10T10:05:00Z"}, {"labor_cost", 300},
                {"description", "Kapı kapanmıyor"}, {"resolution_notes", "Kart değiştirildi"}});
    // These ended on 1 February, earlier than the "Kabin" issue. With it they make 61, hence the
    // wait for a total above 60.
    for (int n = 0; n < 60; ++n)
        w.addIssue(QString("Seri %1").arg(n), "resolved", {{"end_time", "2026-02-01T10:00:00Z"}});
    auto page = w.small();
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*page) && HistoryWorld::total(*page) > 60; }));
    EXPECT_EQ(page->mobileModel()->itemCount(), page->filteredIssues().size());

    // A pull within the cache's time asks nothing anew; its indicator turns through the pause.
    PullToRefresh* pull = PullToRefresh::of(page->listView()->mobileList());
    ASSERT_TRUE(pull);
    const int calls = w.resolvedCalls();
    // The clock starts before the gesture, so the 500 ms below is the least time the indicator
    // must stay even though no request is made.
    QElapsedTimer since;
    since.start();
    uitest::dragDown(page->listView()->mobileList()->viewport());
    EXPECT_TRUE(pull->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return !pull->isRefreshing(); }));
    EXPECT_GE(since.elapsed(), 500);
    EXPECT_EQ(w.resolvedCalls(), calls);
    QTest::keyClicks(page->listView()->searchBar()->field(), "Kabin");
    // Typing goes through the real search field, and the filter is waited for instead of being
    // read straight after the last key.
    ASSERT_TRUE(waitUntil([&] { return page->filters().search == "Kabin"; }));
    shot(page.get(), "issue_history_small_list.png");
    page->setListView(false);
    shot(page.get(), "issue_history_small_cards.png");
    page->listView()->searchBar()->field()->selectAll();
    QTest::keyClick(page->listView()->searchBar()->field(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return page->filters().search.isEmpty(); }));

    page->chooseUrgentOnly(true);
    // No start and an end of 10 March 00:00. The issue that ended later that day is still in,
    // because the whole end day counts, and the open start lets the February rows in as well; the
    // urgent filter is what removes them.
    page->setDates(std::nullopt, FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0)));
    // Urgency is one mark and the date range the other, though just one of its two ends is set.
    EXPECT_EQ(page->findChild<QLabel*>("filterBadge")->text(), "2");
    EXPECT_TRUE(page->findChild<QFrame*>("dateChip")->isVisibleTo(page.get()));
    EXPECT_EQ(page->findChild<QLabel*>("dateChipText")->text(), "Başlangıç - 10.03.2026");
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*page); }));
    EXPECT_EQ(titlesOf(page->filteredIssues()), QStringList{"Kabin - Kapı Arızası"});
    // Both filters are taken back first, so that the category is the one condition left for the
    // empty view that follows.
    page->setDates(std::nullopt, std::nullopt);
    page->chooseUrgentOnly(false);

    // Only a category and nothing found: no hint; with a search text, the hint.
    page->chooseCategory(QStringLiteral("yok"));
    ASSERT_TRUE(waitUntil([&] { return HistoryWorld::settled(*page); }));
    EXPECT_EQ(page->listView()->shownView(), page->mobileEmptyView());
    // The category matches nothing, yet the empty view keeps its hint hidden until there is a
    // search text, as the next step shows.
    EXPECT_FALSE(page->mobileEmptyHint()->isVisibleTo(page.get()));
    QTest::keyClicks(page->listView()->searchBar()->field(), "zz");
    ASSERT_TRUE(waitUntil([&] { return page->filters().search == "zz" && HistoryWorld::settled(*page); }));
    EXPECT_TRUE(page->mobileEmptyHint()->isVisibleTo(page.get()));
    shot(page.get(), "issue_history_small_empty.png");
}

TEST(BuildingIssueHistoryScreen, ListsTheBuildingsResolvedIssuesWithElevatorNames)
{
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Yapı çözülen 1", "resolved", {{"end_time", "2026-03-10T10:00:00Z"}, {"is_urgent", true}});
    w.addIssue("Yapı çözülen 2", "resolved", {{"end_time", "2026-03-11T10:00:00Z"}, {"technician_name", "Ali"}});
    w.addIssue("Yapı açık", "inProgress");
    // The expected name is asked from the service the screen is given, and the check that it is
    // not empty keeps two blank names from passing as equal.
    const QString elevatorName = test::waitFor(w.b.registry.get<IElevatorService>().getElevator(w.elevator)).name;
    ASSERT_FALSE(elevatorName.isEmpty());
    w.routes.navigateToIssueHistory();
    BuildingIssueHistoryScreen screen(w.building, w.b.registry.get<IIssueService>(), &w.b.registry.get<IElevatorService>(),
                                      ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    screen.resize(1500, 900);
    screen.show();
    // Two loads are waited for: the issues come first, and elevatorName() answers "Yükleniyor..."
    // until the lookup for that elevator is back.
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && screen.elevatorName(w.elevator) != "Yükleniyor..."; }));
    for (const Issue& i : screen.loadedIssues())
        EXPECT_EQ(i.status, IssueStatus::resolved);
    EXPECT_TRUE(titlesOf(screen.loadedIssues()).contains("Yapı çözülen 1"));
    EXPECT_FALSE(titlesOf(screen.loadedIssues()).contains("Yapı açık"));
    EXPECT_EQ(screen.elevatorName(w.elevator), elevatorName);
    // One lookup per elevator, however many issues it has.
    QSet<QString> elevators;
    for (const Issue& i : screen.loadedIssues())
        elevators.insert(i.elevatorId);
    EXPECT_EQ(screen.elevatorLookups(), elevators.size());
    EXPECT_EQ(screen.listView()->countBadge()->text(), QString("Toplam %1 arıza").arg(screen.filteredIssues().size()));
    shot(&screen, "building_issue_history_desktop_table.png");
    screen.setListView(false);
    shot(&screen, "building_issue_history_desktop_cards.png");
    screen.chooseSort("urgency");
    EXPECT_TRUE(screen.filteredIssues().first().isUrgent);
    screen.resetFilters();
    // The reset keeps the chosen sort here, unlike the firm's history, which goes back to "date".
    // The category returns to "all", which means no filter.
    EXPECT_EQ(screen.filters().sortBy, "urgency");
    EXPECT_EQ(screen.filters().category, "all");
    const QVariantMap saved = screen.viewState();
    EXPECT_EQ(saved.value("buildingId").toString(), w.building);
    EXPECT_EQ(saved.size(), 13);

    // Another building's saved state is ignored; the own one comes back.
    w.routes.updateCurrentState({{"buildingId", "another"}, {"searchText", "kapı"}});
    // This screen is not shown and nothing is awaited: the state is restored while the screen is
    // built. The elevator service can be null, as no names are looked at.
    BuildingIssueHistoryScreen other(w.building, w.b.registry.get<IIssueService>(), nullptr,
                                     ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    EXPECT_TRUE(other.filters().search.isEmpty());
    w.routes.updateCurrentState({{"buildingId", w.building}, {"searchText", "kapı"}, {"displayedIssueCount", 100}});
    BuildingIssueHistoryScreen own(w.building, w.b.registry.get<IIssueService>(), nullptr,
                                   ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    EXPECT_EQ(own.filters().search, "kapı");
    // The number of shown rows is part of the saved state, so the list reopens at 100 and not at
    // the first range.
    EXPECT_EQ(own.displayedCount(), 100);
}

TEST(BuildingIssueHistoryScreen, TheSmallScreenShowsAFailureWithARetryNotAnEmptyHistory)
{
    HistoryWorld w;
    w.signIn("manager");
    w.addIssue("Yapı çözülen", "resolved", {{"end_time", "2026-03-10T10:00:00Z"}, {"technician_name", "Ali"}});
    // The function and its table fallback both fail.
    w.b.server.faults().failAction("issue-operations", "*", "Function down", 503);
    // Takes the table away from the role that signed-in users read with, so the fallback fails
    // with the function. Both causes have to be undone before the retry below can succeed.
    w.b.server.sql("REVOKE SELECT ON public.issues FROM authenticated");
    BuildingIssueHistoryScreen page(w.building, w.b.registry.get<IIssueService>(), &w.b.registry.get<IElevatorService>(),
                                    ScreenContext::page(&w.b.registry));
    page.resize(420, 860);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading() && page.errorMessage().has_value(); }));
    EXPECT_NE(page.shownBody(), page.listView());
    EXPECT_TRUE(page.errorText()->text().startsWith("Hata: "));
    // The failure is told twice: in the body with its retry and in the snack bar.
    EXPECT_TRUE(w.snack(&page).startsWith("Hata: "));
    w.b.server.faults().clearAll();
    w.b.server.sql("GRANT SELECT ON public.issues TO authenticated");
    page.findChild<QPushButton*>("buildingHistoryRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading() && !page.errorMessage() && !page.loadedIssues().isEmpty(); }));
    EXPECT_EQ(page.shownBody(), page.listView());
    // pulling the list loads it again
    const int calls = w.b.calls("issue-operations", "getIssuesByBuilding");
    uitest::dragDown(page.listView()->mobileList()->viewport());
    // The load starts within the gesture, without a turn of the event loop, so it can be checked
    // at once.
    EXPECT_TRUE(page.isLoading());
    // The indicator can outlast the load, so both must have ended before the screen is used
    // further.
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading() && !PullToRefresh::of(page.listView()->mobileList())->isRefreshing(); }));
    EXPECT_EQ(w.b.calls("issue-operations", "getIssuesByBuilding"), calls + 1);
    auto* filterBadge = page.findChild<QLabel*>("filterBadge");
    ASSERT_TRUE(filterBadge);
    page.chooseUrgentOnly(true);
    EXPECT_EQ(filterBadge->text(), "1");
    page.chooseUrgentOnly(false);

    // The filter dialog applies each choice at once; "Temizle" clears the urgency and the dates.
    w.addIssue("Yapı acil", "resolved", {{"end_time", "2026-03-12T10:00:00Z"}, {"is_urgent", true}});
    uitest::dragDown(page.listView()->mobileList()->viewport());
    ASSERT_TRUE(waitUntil([&] { return !page.isLoading() && titlesOf(page.loadedIssues()).contains("Yapı acil"); }));
    // Opens the dialog through its button and returns null if no dialog, or a different one, is
    // open, so the caller's assertion stops the test before the pointer is used.
    const auto openFilters = [&] {
        QTest::mouseClick(test::shownChild<QToolButton>(&page, "filterButton"), Qt::LeftButton);
        AppDialog* dialog = openDialog();
        return dialog && dialog->objectName() == "buildingHistoryFilterDialog" ? dialog : nullptr;
    };
    AppDialog* filters = openFilters();
    ASSERT_TRUE(filters);
    auto* urgent = filters->findChild<QCheckBox*>("urgentOnly");
    ASSERT_TRUE(urgent);
    EXPECT_EQ(urgent->text(), "Sadece Acil Olanlar");
    EXPECT_FALSE(urgent->isChecked());
    // Clicks 8 pixels from the left edge, on the tick box itself, because a stretched check box
    // does not react over the empty part to the right of its text.
    QTest::mouseClick(urgent, Qt::LeftButton, {}, QPoint(8, urgent->height() / 2));
    // The dialog is still open here, so the choice must already apply without "Uygula".
    EXPECT_TRUE(page.filters().urgentOnly);
    EXPECT_EQ(titlesOf(page.filteredIssues()), QStringList{"Yapı acil"});
    EXPECT_EQ(filterBadge->text(), "1");
    // closing keeps the choice, and the next dialog shows it
    answer(filters, "Uygula");
    ASSERT_TRUE(waitUntil([&] { return !filters || !filters->isVisible(); }));
    filters = openFilters();
    ASSERT_TRUE(filters);
    EXPECT_TRUE(filters->findChild<QCheckBox*>("urgentOnly")->isChecked());
    // Dates are set as well while the dialog is open, so that "Temizle" has both the urgency and a
    // range to clear.
    page.setDates(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
    answer(filters, "Temizle");
    EXPECT_FALSE(page.filters().urgentOnly);
    EXPECT_FALSE(page.filters().startDate || page.filters().endDate);
    // Equal sizes show that no condition is left over, including one the two checks above do not
    // name.
    EXPECT_EQ(page.filteredIssues().size(), page.loadedIssues().size());
    shot(&page, "building_issue_history_small_list.png");
    page.setListView(false);
    shot(&page, "building_issue_history_small_cards.png");
}

TEST(CustomerIssueHistoryScreen, ABuildingManagerSeesHisOwnIssuesAndIsRefusedAnothers)
{
    HistoryWorld w;
    w.signIn("buildingManager");
    const QString myId = w.auth->currentUser()->id;
    // Picks an elevator in a building this user manages. The world's own elevator is simply the
    // first by id and may stand in someone else's building.
    const QString own = w.b.server.sql("SELECT e.id::text FROM public.elevators e JOIN public.buildings b "
                                       "ON b.id = e.building_id WHERE b.manager_id::text = $1 LIMIT 1",
                                       {myId.toUtf8()})
                            .text(0, 0);
    ASSERT_FALSE(own.isEmpty());
    w.b.addRow("issues", {{"elevator_id", own}, {"title", "Benim arızam"}, {"status", "resolved"},
                          {"fault_category", "Elektrik"}, {"resolution_notes", "Sigorta değişti"}});
    // Any other building manager will do; the check that one exists keeps the refusal test from
    // running with an empty id.
    const QString otherId = w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' "
                                           "AND id::text <> $1 LIMIT 1",
                                           {myId.toUtf8()})
                                .text(0, 0);
    ASSERT_FALSE(otherId.isEmpty());
    // Builds the small screen for a given customer while the signed-in user stays the same, so a
    // refusal can come only from whose history is asked for.
    auto make = [&](const QString& customerId) {
        CustomerIssueHistoryDeps deps;
        deps.customers = std::make_shared<CustomerService>(w.b.registry.get<ICustomerService>(),
                                                           w.b.registry.get<EdgeFunctionService>(),
                                                           w.b.registry.get<DataCacheService>());
        deps.elevators = &w.b.registry.get<IElevatorService>();
        auto screen = std::make_unique<CustomerIssueHistoryScreen>(customerId, deps);
        screen->resize(420, 860);
        screen->show();
        return screen;
    };
    auto mine = make(myId);
    ASSERT_TRUE(waitUntil([&] { return !mine->isLoading() && mine->loadedIssues().has_value(); }));
    EXPECT_TRUE(titlesOf(mine->shownIssues()).contains("Benim arızam"));
    EXPECT_EQ(mine->shownBody(), mine->list());
    // Found by the category or the notes, not by the elevator id.
    const struct {
        QString query;
        bool found;
    } cases[] = {{"elektrik", true}, {"sigorta", true}, {own.toLower(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        mine->searchField()->setText(c.query);
        EXPECT_EQ(titlesOf(mine->shownIssues()).contains("Benim arızam"), c.found);
    }
    // The last query hid the issue, so the field is emptied before the picture and the later
    // steps.
    mine->searchField()->clear();
    shot(mine.get(), "customer_issue_history_small.png");

    // Another customer's history is refused: an error with a retry, and
    // typing asks nothing again.
    auto theirs = make(otherId);
    ASSERT_TRUE(waitUntil([&] { return !theirs->isLoading() && theirs->errorMessage().has_value(); }));
    EXPECT_EQ(theirs->shownBody(), theirs->errorView());
    EXPECT_EQ(theirs->errorText()->text(), "Hata: Müşteri arıza geçmişi getirilirken bir hata oluştu");
    const int asked = theirs->requests();
    theirs->searchField()->setText("a");
    // Nothing should happen, so there is nothing to wait for; the pause gives a request set off by
    // typing the time to show in the count.
    QTest::qWait(100);
    EXPECT_EQ(theirs->requests(), asked);
    shot(theirs.get(), "customer_issue_history_small_error.png");

    // A refresh asks again, and so does a pull on the cards; an issue without an id cannot be opened.
    QCoro::waitFor(mine->refreshData());
    ASSERT_TRUE(waitUntil([&] { return !mine->isLoading() && mine->loadedIssues().has_value(); }));
    EXPECT_EQ(mine->requests(), 2);
    PullToRefresh* pull = PullToRefresh::of(mine->list());
    ASSERT_TRUE(pull);
    uitest::dragDown(mine->list()->viewport());
    // Checked straight after the gesture, so a load must really have begun; the wait below would
    // otherwise be met by the list that is already there.
    EXPECT_TRUE(mine->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !pull->isRefreshing() && !mine->isLoading() && mine->loadedIssues().has_value(); }));
    EXPECT_EQ(mine->requests(), 3);
    // A default issue has no id, so there is no detail to open and the user gets a message
    // instead.
    mine->openIssue(Issue{});
    EXPECT_EQ(w.snack(mine.get()), "Arıza detayları görüntülenemiyor: Geçersiz ID.");
}
