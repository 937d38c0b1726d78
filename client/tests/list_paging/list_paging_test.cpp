// Every list screen on the list firm, each view taken to its last row the way
// the user does (the wheel, the scroll bar, the End key): the rows the list
// holds (or the server counts) are all reached, page by page or range by
// range, and the counts and footers say what is shown and what is to come.
// One table of cases per kind of view: the desktop's table, card grid and
// grouped table, and the small screen's list.
#include "list_firm_world.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contract_card_list.h"
#include "screens/issues/issue_modules_screen.h"
#include "screens/maintenance/maintenance_modules_screen.h"
#include "support/list_gestures.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <iostream>

using namespace list_paging_test;
using test::Gesture;

namespace {

// One list screen of the desktop: how the manager opens it, the rows it holds
// (as the database counts them) and the texts of its counts.
struct DesktopList {
    // Both the key that desktopList() looks a row up by and the name shown in failure traces and
    // in the printed report.
    const char* screen;
    // Goes through the program's route provider, as the manager's own navigation does. It takes
    // the world as an argument and captures nothing, so one shared table serves every world that a
    // test builds.
    std::function<void(ListFirmWorld&)> open;
    // Run against the same database the program reads, so the expected number comes from the
    // seeded rows and not from the screen under test.
    QByteArray count;
    QString badge;  // with the count
    // %1 takes the rows shown and %2 the rows held: with 50 of 120 elevators the text is "50 / 120
    // asansör yüklendi". It is empty for PendingMaintenanceScreen, which for that reason must stay
    // out of the plain table test, where the footer is compared.
    QString footer; // with the shown and the whole count
};

// Counts the rows of one table that belong to the list site, reached through their elevator and
// its building. The table is joined under the alias r, so a condition has to name its columns as
// r.status and the like.
QByteArray ofListSite(const QByteArray& table, const QByteArray& where)
{
    // The condition is appended after an AND as it stands. AND binds tighter than OR, so a
    // condition with an OR in it needs its own parentheses, or it would count rows of other
    // buildings too.
    return "SELECT count(*) FROM public." + table + " r JOIN public.elevators e ON e.id = r.elevator_id "
           "JOIN public.buildings b ON b.id = e.building_id WHERE b.name = 'Liste Sitesi' AND " + where;
}

const QList<DesktopList>& desktopLists()
{
    // Built at the first call and kept for the whole run, which is why desktopList() can hand out
    // references into it.
    static const QList<DesktopList> lists{
        {"ElevatorListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::elevators); },
         "SELECT count(*) FROM public.elevators WHERE is_active AND status <> 'outOfService'", "%1 Asansör",
         "%1 / %2 asansör yüklendi"},
        {"ActiveBuildingsScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::buildings); },
         "SELECT count(*) FROM public.buildings WHERE status = 'active'", "%1 Yapı", "%1 / %2 yapı yüklendi"},
        {"CustomerListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::customers); },
         "SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active", "%1 Müşteri",
         "%1 / %2 müşteri yüklendi"},
        {"TechnicianListScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::technicians); },
         "SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active", "%1 Teknisyen",
         "%1 / %2 teknisyen yüklendi"},
        {"ContractsListScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateTo(ManagerRoute::reports, ScreenTypes::contracts); },
         "SELECT count(*) FROM public.contracts", "%1 Sözleşme", "%1 / %2 sözleşme yüklendi"},
        {"PendingApprovalScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToPendingApproval(); },
         "SELECT count(*) FROM public.issues WHERE status = 'PendingApproval'", "%1 arıza bulundu", "%1 / %2 arıza yüklendi"},
        {"MaintenanceHistoryScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToMaintenanceHistory(); },
         "SELECT count(*) FROM public.maintenances WHERE status IN ('completed', 'paused')", "%1 Bakım",
         "%1 / %2 bakım yüklendi"},
        {"BuildingMaintenanceHistoryScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateToBuildingMaintenanceHistory(w.building(w.listSite())); },
         ofListSite("maintenances", "r.status = 'completed'"), "Toplam %1 bakım", "%1 / %2 bakım yüklendi"},
        {"PendingMaintenanceScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToPendingMaintenance(); },
         "SELECT count(*) FROM public.maintenances WHERE status IN ('scheduled', 'assigned')", "%1 Bakım", {}},
        {"ActiveIssuesScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToActiveIssues(); },
         "SELECT count(*) FROM public.issues WHERE status = 'reported'", "%1 Arıza", "%1 / %2 arıza yüklendi"},
        {"IssueHistoryScreen", [](ListFirmWorld& w) { w.app->routeProvider().navigateToIssueHistory(); },
         "SELECT count(*) FROM public.issues WHERE status = 'resolved'", "%1 Çözülmüş Arıza", "%1 / %2 arıza yüklendi"},
        {"BuildingIssueHistoryScreen",
         [](ListFirmWorld& w) { w.app->routeProvider().navigateToBuildingIssueHistory(w.building(w.listSite())); },
         ofListSite("issues", "r.status = 'resolved'"), "Toplam %1 arıza", "%1 / %2 arıza yüklendi"},
    };
    return lists;
}

const DesktopList& desktopList(const char* screen)
{
    // The names are C strings, so they are wrapped in a QByteArray to compare their characters; a
    // plain == would compare two pointers.
    for (const DesktopList& l : desktopLists())
        if (QByteArray(l.screen) == screen)
            return l;
    // A misspelt name in a case table ends up here. The exception ends the test at once with the
    // name in its message, so a screen cannot drop out of the run unnoticed.
    throw std::runtime_error(std::string("no list ") + screen);
}

// The rows a desktop list holds, opened afresh as the manager opens it; the badge says so.
struct Opened {
    // Null when the list did not open or load. Callers test this before anything else and go on to
    // the next screen.
    ListScreenView* list = nullptr;
    int held = 0;
};
// Common start of the three desktop tests: takes the route, waits for the new list, then checks
// its total and its badge against the database. The view mode is left as the screen opens it; each
// test switches to the one it needs.
Opened openDesktop(ListFirmWorld& w, const DesktopList& l)
{
    l.open(w);
    Opened o;
    // The world remembers the last list it gave out and waits for a different one. Two cases in a
    // row must therefore lead to different list views, or this wait runs out and gives null.
    o.list = w.desktopList();
    // settled() also asks for a total above zero, so a list that loads but comes up empty is
    // reported here as not loaded.
    if (!o.list || !settled(o.list)) {
        ADD_FAILURE() << "the list did not load";
        return {};
    }
    // Read once the list has settled, so that both numbers describe the same rows. A page is 50
    // rows, hence more than 100 means at least three pages: the way to the end has to fetch or
    // show more than once.
    o.held = int(w.count(l.count));
    EXPECT_GT(o.held, 100) << "the list firm holds more than two pages";
    EXPECT_EQ(o.list->state().total, o.held);
    EXPECT_EQ(o.list->countBadge()->text(), l.badge.arg(o.held));
    return o;
}

// Whether the last of `rows` items laid out in `view` is in sight at the end.
bool lastInSight(QAbstractScrollArea* area, QWidget* item, const QRect& rect)
{
    // mapTo() needs the area's viewport to be the item itself or one of its ancestors. In the card
    // tests the item is that viewport, so the rectangle stays as it is; in the table test it is
    // carried from the table up into the scroll area around it.
    const QRect inArea(item->mapTo(area->viewport(), rect.topLeft()), rect.size());
    // Any overlap counts: a last row cut in half by the lower edge is in sight, one that lies
    // wholly below it is not.
    return area->viewport()->rect().intersects(inArea);
}

void report(const char* screen, const char* view, Gesture g, int held, int reached)
{
    // std::endl flushes every line, so the lines printed so far are kept even if a later case
    // brings the run down.
    std::cout << "[paging] " << screen << " | " << view << " | " << test::gestureName(g).toStdString() << " | held "
              << held << " | reached " << reached << std::endl;
}

// Column 0 carries the running number, counted from 1. The row at index 119 should read "120",
// which shows that pages added later go on counting from the ones before them.
QString numberOf(DataTableModel* model, int row) { return model->index(row, 0).data(Qt::DisplayRole).toString(); }

} // namespace

TEST(ListPaging, DesktopTablesReachTheirLastRow)
{
    const struct {
        const char* screen;
        Gesture gesture;
    } cases[] = {
        {"ElevatorListScreen", Gesture::wheel},          {"ActiveBuildingsScreen", Gesture::scrollbar},
        {"CustomerListScreen", Gesture::endKey},         {"TechnicianListScreen", Gesture::wheel},
        {"ContractsListScreen", Gesture::scrollbar},     {"PendingApprovalScreen", Gesture::endKey},
        {"MaintenanceHistoryScreen", Gesture::wheel},    {"BuildingMaintenanceHistoryScreen", Gesture::scrollbar},
        {"ActiveIssuesScreen", Gesture::endKey},         {"IssueHistoryScreen", Gesture::scrollbar},
        {"BuildingIssueHistoryScreen", Gesture::wheel},
    };
    // One world serves all cases, so the program, its session and its list stores carry over from
    // screen to screen. The cases run in the given order, and each starts from what the one before
    // it left.
    ListFirmWorld w(AppForm::desktop, "manager");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const DesktopList& l = desktopList(c.screen);
        const Opened o = openDesktop(w, l);
        // openDesktop() has already recorded the failure, so only this screen is skipped. The
        // ASSERT lines further down are stricter: they leave the test function, and the remaining
        // screens are not run.
        if (!o.list)
            continue;
        ASSERT_EQ(o.list->state().mode, ListScreenView::Mode::table);
        DataTableView* table = o.list->table();
        EXPECT_EQ(table->model()->rowCount(), 50) << "the first page";
        // isVisibleTo() asks whether the row is hidden below the list, whatever the state of the
        // window around it.
        EXPECT_TRUE(o.list->loadingRow()->isVisibleTo(o.list));
        EXPECT_EQ(o.list->loadingText()->text(), l.footer.arg(50).arg(o.held));
        // An EXPECT, so that a failed scroll still goes on to print and compare how many rows were
        // reached.
        EXPECT_TRUE(test::scrollToLast(o.list, c.gesture)) << test::gestureName(c.gesture).toStdString();
        const int reached = table->model()->rowCount();
        report(c.screen, "table", c.gesture, o.held, reached);
        EXPECT_EQ(reached, o.held);
        EXPECT_EQ(numberOf(table->tableModel(), reached - 1), QString::number(o.held)) << "numbered on to the last";
        // The table lies inside the list's own scroll area, and it is this outer area that decides
        // what is in sight. Checking against the table's viewport alone would say nothing about
        // that.
        EXPECT_TRUE(lastInSight(o.list->tableScroll(), table->viewport(), table->visualRect(table->model()->index(reached - 1, 0))));
        EXPECT_FALSE(o.list->loadingRow()->isVisibleTo(o.list)) << "no footer once every row is shown";
        EXPECT_EQ(o.list->countBadge()->text(), l.badge.arg(o.held));
    }
}

TEST(ListPaging, DesktopCardGridsReachTheirLastCard)
{
    const struct {
        const char* screen;
        Gesture gesture;
        bool whole; // the grid shows every held row (the server's still come at its end)
    } cases[] = {
        {"ElevatorListScreen", Gesture::scrollbar, false},       {"ActiveBuildingsScreen", Gesture::endKey, false},
        {"CustomerListScreen", Gesture::wheel, false},           {"TechnicianListScreen", Gesture::scrollbar, false},
        {"ContractsListScreen", Gesture::endKey, false},         {"PendingApprovalScreen", Gesture::wheel, false},
        {"MaintenanceHistoryScreen", Gesture::endKey, true},     {"BuildingMaintenanceHistoryScreen", Gesture::wheel, true},
        {"PendingMaintenanceScreen", Gesture::scrollbar, true},  {"ActiveIssuesScreen", Gesture::wheel, false},
        {"IssueHistoryScreen", Gesture::endKey, false},          {"BuildingIssueHistoryScreen", Gesture::scrollbar, true},
    };
    ListFirmWorld w(AppForm::desktop, "manager");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const Opened o = openDesktop(w, desktopList(c.screen));
        if (!o.list)
            continue;
        // Some lists may have no such button. They have to come up as a grid by themselves, or the
        // wait below runs out and ends the test.
        if (o.list->gridButton())
            o.list->gridButton()->click();
        ASSERT_TRUE(waitUntil([&] { return o.list->state().mode == ListScreenView::Mode::grid; }));
        CardGridView* grid = o.list->grid();
        auto* cards = static_cast<CardListModel*>(grid->model());
        // Even a grid that shows every held row can begin with one page, when the screen itself
        // has so far only got that much. With 120 in total and 120 shown this is false and 120
        // cards are expected; with 50 shown it is true and 50 are expected, plus the loading tile.
        const bool fromServer = o.list->state().total > o.list->state().shown && c.whole;
        EXPECT_EQ(cards->itemCount(), c.whole && !fromServer ? o.held : 50);
        EXPECT_EQ(cards->hasLoadingTile(), cards->itemCount() < o.held) << "a tile while more are to come";
        EXPECT_TRUE(test::scrollToLast(o.list, c.gesture)) << test::gestureName(c.gesture).toStdString();
        const int reached = cards->itemCount();
        report(c.screen, "card grid", c.gesture, o.held, reached);
        EXPECT_EQ(reached, o.held);
        EXPECT_FALSE(cards->hasLoadingTile());
        // The grid is its own scroll area here, so it serves both as the area and, through its
        // viewport, as the item.
        EXPECT_TRUE(lastInSight(grid, grid->viewport(), grid->cardRect(reached - 1)));
        EXPECT_EQ(o.list->countBadge()->text(), desktopList(c.screen).badge.arg(o.held));
    }
}

TEST(ListPaging, DesktopGroupedTablesGrowToTheirLastRow)
{
    const struct {
        const char* screen;
        // The object name of the button, which findChild() looks for; it is not the text the user
        // sees.
        const char* grouping; // its tool button
        Gesture gesture;
        bool whole;           // every held row is grouped (else the shown page)
        const char* group;    // a group that spans pages, and its pill at the end
        // Null leaves the check of the group's count text out for that screen.
        const char* pill;
    } cases[] = {
        {"ElevatorListScreen", "groupByBuilding", Gesture::endKey, true, "Liste Sitesi", nullptr},
        {"ActiveBuildingsScreen", "groupByDistrict", Gesture::wheel, true, nullptr, nullptr},
        {"CustomerListScreen", "groupByDistrict", Gesture::scrollbar, true, nullptr, nullptr},
        {"TechnicianListScreen", "groupByStatus", Gesture::endKey, true, nullptr, nullptr},
        {"PendingApprovalScreen", "groupByBuilding", Gesture::scrollbar, false, "Liste Sitesi", "60 arıza"},
        {"MaintenanceHistoryScreen", "groupByBuilding", Gesture::wheel, true, "Liste Sitesi", "120 bakım"},
        {"ActiveIssuesScreen", "groupByBuilding", Gesture::endKey, false, "Liste Sitesi", "71 arıza"},
        {"IssueHistoryScreen", "groupByBuilding", Gesture::wheel, false, "Liste Sitesi", "130 arıza"},
    };
    ListFirmWorld w(AppForm::desktop, "manager");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const Opened o = openDesktop(w, desktopList(c.screen));
        if (!o.list)
            continue;
        // Grouping starts from the table view, so a list that opened as cards is switched over
        // first. The switch may take a moment, hence the wait for the tool to become visible
        // before it is clicked.
        if (o.list->listButton())
            o.list->listButton()->click();
        auto* tool = o.list->findChild<QToolButton*>(QString::fromLatin1(c.grouping));
        ASSERT_TRUE(tool) << c.grouping;
        ASSERT_TRUE(waitUntil([&] { return tool->isVisible(); }));
        tool->click();
        ASSERT_TRUE(waitUntil([&] { return o.list->state().mode == ListScreenView::Mode::grouped; }));
        GroupedTableView* grouped = o.list->grouped();
        // Each group has a table of its own, so the rows are summed over all of them. The groups
        // are counted anew at every call, because scrolling can add groups as well as rows.
        const auto rows = [grouped] {
            int n = 0;
            for (int g = 0; g < grouped->groupCount(); ++g)
                n += grouped->table(g)->model()->rowCount();
            return n;
        };
        // As in the card grids: a screen that groups every row it has still begins with 50 when
        // the rest is on the server.
        const bool fromServer = o.list->state().shown < o.held && c.whole;
        EXPECT_EQ(rows(), c.whole && !fromServer ? o.held : 50);
        // Differs from the plain table, whose footer stands there as soon as more rows are to
        // come. Here it must stay hidden at first, even with only 50 of the held rows shown.
        EXPECT_FALSE(o.list->groupedLoadingRow()->isVisibleTo(o.list)) << "no footer while nothing is read";
        EXPECT_TRUE(test::scrollToLast(o.list, c.gesture)) << test::gestureName(c.gesture).toStdString();
        const int reached = rows();
        report(c.screen, "grouped table", c.gesture, o.held, reached);
        EXPECT_EQ(reached, o.held);
        // Guards the index below, which would be -1 without a group.
        ASSERT_GT(grouped->groupCount(), 0);
        DataTableView* last = grouped->table(grouped->groupCount() - 1);
        // With groups of 60 and 50 rows, the second table starts at 61 and its last row reads 110,
        // the held count. A table that began again at 1 would read 50.
        EXPECT_EQ(numberOf(last->tableModel(), last->model()->rowCount() - 1), QString::number(o.held))
            << "numbered on across the groups to the last row";
        if (c.pill) {
            int found = -1;
            for (int g = 0; g < grouped->groupCount(); ++g)
                if (grouped->groupTitle(g) == QString::fromUtf8(c.group))
                    found = g;
            ASSERT_GE(found, 0) << c.group;
            EXPECT_EQ(grouped->groupCountText(found), QString::fromUtf8(c.pill)) << "the group grew with its rows";
        }
        tool->click(); // back to the plain table for the next screen's first look
        // Lets the change of mode arrive before the next case leaves this screen.
        waitUntil([&] { return o.list->state().mode == ListScreenView::Mode::table; });
    }
}

TEST(ListPaging, SmallScreenListsReachTheirLastRow)
{
    const struct {
        const char* screen;
        const char* role;
        QVariantMap args;
        QByteArray count;
        Gesture gesture;
        bool paged;        // a page at a time (else every held row, the server's at its end)
        // Compared with 50 as the shown count, so a case that gives a text also expects its list
        // to begin with one page, even where it is not marked as paged.
        const char* footer; // the list's last row while more are to come
    } cases[] = {
        {"ElevatorListScreen", "ayse", {{"isDesktop", false}},
         "SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id JOIN public.profiles p "
         "ON p.id = b.manager_id WHERE p.phone = '05421000021' AND e.is_active AND e.status <> 'outOfService'",
         Gesture::wheel, false, nullptr},
        {"BuildingMaintenanceHistoryScreen", "tech1", {}, ofListSite("maintenances", "r.status = 'completed'"),
         Gesture::endKey, false, nullptr},
        {"BuildingIssueHistoryScreen", "tech1", {}, ofListSite("issues", "r.status = 'resolved'"), Gesture::wheel, false,
         nullptr},
        {"ActiveBuildingsScreen", "manager", {{"isDesktop", false}},
         "SELECT count(*) FROM public.buildings WHERE status = 'active'", Gesture::scrollbar, true, "%1 / %2 yapı yüklendi"},
        {"CustomerListScreen", "manager", {}, "SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active",
         Gesture::endKey, true, "%1 / %2 müşteri yüklendi"},
        {"TechnicianListScreen", "manager", {}, "SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active",
         Gesture::wheel, true, "%1 / %2 teknisyen yüklendi"},
        {"PendingApprovalScreen", "manager", {{"hideAppBar", false}},
         "SELECT count(*) FROM public.issues WHERE status = 'PendingApproval'", Gesture::scrollbar, false, nullptr},
        {"MaintenanceHistoryScreen", "manager", {{"isDesktop", false}},
         "SELECT count(*) FROM public.maintenances WHERE status IN ('completed', 'paused')", Gesture::endKey, false,
         "%1 / %2 bakım yüklendi"},
        {"PendingMaintenanceScreen", "manager", {{"isDesktop", false}},
         "SELECT count(*) FROM public.maintenances WHERE status IN ('scheduled', 'assigned')", Gesture::wheel, false, nullptr},
        {"ActiveIssuesScreen", "manager", {{"isDesktop", false}}, "SELECT count(*) FROM public.issues WHERE status = 'reported'",
         Gesture::scrollbar, false, nullptr},
        {"IssueHistoryScreen", "manager", {{"isDesktop", false}},
         "SELECT count(*) FROM public.issues WHERE status = 'resolved'", Gesture::endKey, false, "%1 / %2 arıza yüklendi"},
    };
    std::unique_ptr<ListFirmWorld> w;
    QString role;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The cases are sorted by role, so the eleven of them need three worlds. A case put out of
        // order still works, at the price of seeding and signing in again.
        if (role != QLatin1String(c.role)) {
            // The old world has to go first. An assignment alone would build the new one while the
            // old still lives, and the old one's destructor would then empty the list stores that
            // both share.
            w.reset();
            w = std::make_unique<ListFirmWorld>(AppForm::smallScreen, QString::fromLatin1(c.role));
            role = QString::fromLatin1(c.role);
        }
        QVariantMap args = c.args;
        // Ids come from the seeded database, so they can only be added here, once a world exists.
        // Of the names in the table, the two building histories start with "Building";
        // ActiveBuildingsScreen does not and gets no id.
        if (QByteArray(c.screen).startsWith("Building"))
            args.insert("buildingId", w->listSite());
        if (QByteArray(c.screen) == "ElevatorListScreen")
            args.insert("customerId", w->accountId("ayse"));
        ListScreenView* list = w->openPage(QString::fromLatin1(c.screen), args);
        ASSERT_TRUE(list);
        ASSERT_TRUE(settled(list));
        const int held = int(w->count(c.count));
        EXPECT_GT(held, 100) << "the list firm holds more than two pages";
        EXPECT_EQ(list->state().total, held);
        CardGridView* cards = list->mobileList();
        auto* model = static_cast<CardListModel*>(cards->model());
        // The counterpart of the desktop's rule: a list that is not paged begins with all its
        // rows, unless the screen has only got part of them yet. With 120 held, a paged list
        // starts at 50, an unpaged one at 120, or at 50 while 70 are still on the server.
        const bool fromServer = list->state().shown < held && !c.paged;
        EXPECT_EQ(model->itemCount(), c.paged || fromServer ? 50 : held);
        if (c.footer) {
            EXPECT_EQ(model->tileText(), QString::fromUtf8(c.footer).arg(50).arg(held)) << "the list ends in its count";
        }
        EXPECT_TRUE(test::scrollToLast(list, c.gesture)) << test::gestureName(c.gesture).toStdString();
        const int reached = model->itemCount();
        report(c.screen, "small-screen list", c.gesture, held, reached);
        EXPECT_EQ(reached, held);
        EXPECT_FALSE(model->hasLoadingTile());
        EXPECT_TRUE(lastInSight(cards, cards->viewport(), cards->cardRect(reached - 1)));
    }
}

TEST(ListPaging, TheSmallScreenContractCardsReachTheLastContract)
{
    // The small screen's contracts are expandable cards, built as the list
    // is scrolled towards them: every contract it holds is reached.
    ListFirmWorld w(AppForm::smallScreen, "tech1");
    for (const Gesture gesture : {Gesture::wheel, Gesture::scrollbar, Gesture::endKey}) {
        SCOPED_TRACE(test::gestureName(gesture).toStdString());
        // The answer is not used: this page has a list of its own kind, which is looked up below
        // instead. Opening the page anew for each gesture also drops the cards built by the
        // gesture before.
        w.openPage(QStringLiteral("ContractsListScreen"), {{"isDesktop", false}});
        auto* cards = w.app->navigator()->top()->findChild<ContractCardList*>();
        ASSERT_TRUE(cards);
        ASSERT_TRUE(waitUntil([&] { return cards->contractCount() > 0 && cards->isVisible(); }));
        // Taken from the widget, not from the database, so what is tested is that every contract
        // the list holds gets its card.
        const int held = cards->contractCount();
        EXPECT_GT(held, 100) << "more than two pages of the list firm's contracts";
        EXPECT_LT(int(cards->cards().size()), held) << "built as the list is scrolled";
        // Each turn makes one gesture and then looks at how many cards exist. The limit of 40
        // turns ends the loop when a gesture builds nothing more; the comparison below then fails
        // with the number reached.
        for (int turn = 0; turn < 40 && int(cards->cards().size()) < held; ++turn) {
            if (gesture == Gesture::wheel)
                test::wheelDown(cards);
            else if (gesture == Gesture::scrollbar)
                test::dragToFoot(cards->verticalScrollBar());
            else
                test::pressEnd(test::clickFocus(cards->viewport()));
        }
        // The loop stops as soon as the last card is built, which can be while it still lies below
        // the visible part. One more turn of the wheel brings it into sight for the last check.
        test::wheelDown(cards);
        const int reached = int(cards->cards().size());
        report("ContractsListScreen", "small-screen cards", gesture, held, reached);
        EXPECT_EQ(reached, held);
        QWidget* last = cards->cards().last();
        EXPECT_TRUE(lastInSight(cards, last, last->rect()));
    }
}

TEST(ListPaging, TheSmallScreenHistoriesOpenFromTheModuleMenus)
{
    // On the small screen a manager's frame shows the maintenance and the
    // issue menus; their history entries push the small screen's history
    // pages, which reach their last row like every small-screen list.
    ListFirmWorld w(AppForm::smallScreen, "manager");
    const struct {
        const char* menu;
        // Captures the world by reference, so the world has to be declared before this table.
        std::function<void()> open;
        const char* entry;
        const char* page;
        QByteArray count;
        Gesture gesture;
    } cases[] = {
        {"MaintenanceModulesScreen", [&w] { w.app->routeProvider().navigateTo(ManagerRoute::maintenance); }, "Bakım Geçmişi",
         "maintenanceHistoryScreen", "SELECT count(*) FROM public.maintenances WHERE status IN ('completed', 'paused')",
         Gesture::wheel},
        {"IssueModulesScreen", [&w] { w.app->routeProvider().navigateTo(ManagerRoute::issues); }, "Arıza Geçmişi",
         "issueHistoryScreen", "SELECT count(*) FROM public.issues WHERE status = 'resolved'", Gesture::scrollbar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        // The case before leaves its history page on the stack. The frame must be on top again,
        // since the menu is looked for among its visible children.
        while (w.app->navigator()->top() != w.home)
            w.app->navigator()->pop();
        c.open();
        QWidget* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Matched by class name, so that one loop serves both menus. The check for visibility
            // leaves out a body the frame still holds but no longer shows.
            for (QWidget* m : w.home->findChildren<QWidget*>())
                if (qstrcmp(m->metaObject()->className(), c.menu) == 0 && m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        QWidget* entry = nullptr;
        for (QLabel* label : menu->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(c.entry) && label->isVisible())
                entry = label;
        ASSERT_TRUE(entry) << c.entry;
        // Clicks the entry itself instead of calling the route provider, so the menu's own
        // connection to the history page is tested too.
        QTest::mouseClick(entry, Qt::LeftButton);
        QWidget* page = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            page = w.app->navigator()->top();
            // The name may sit on the pushed page or on a widget inside it; both are accepted.
            // Until the push has happened the frame is still on top, which the first condition
            // rules out.
            return page != w.home && (page->objectName() == QLatin1String(c.page) ||
                                      page->findChild<QWidget*>(QString::fromLatin1(c.page)));
        }));
        auto* list = page->findChild<ListScreenView*>();
        ASSERT_TRUE(list);
        // The desktop has history lists as well; this makes sure the menu led to the small-screen
        // form, whose mobileList() is read below.
        EXPECT_FALSE(list->isDesktop()) << "the small screen's page";
        ASSERT_TRUE(settled(list));
        const int held = int(w.count(c.count));
        EXPECT_EQ(list->state().total, held);
        ASSERT_TRUE(test::scrollToLast(list, c.gesture));
        const int reached = static_cast<CardListModel*>(list->mobileList()->model())->itemCount();
        report(c.page, "small-screen list from the menu", c.gesture, held, reached);
        EXPECT_EQ(reached, held);
    }
}
