// One building's completed maintenances through the real local backend: what
// is loaded, the filters the backend applies, the local search and sort, the
// view state kept per building, a failed load and its reload, and a building
// manager's reach.
#include "home/home_world.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "navigation/navigation_stack_manager.h"
#include "layouts/page_navigator.h"
#include "screens/maintenance/building_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "services/import/xlsx_sheet_reader.h"
#include "support/held_replies.h"
#include "support/widget_finders.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace home_test;

namespace {

// Adds to the signed-in world one chosen building, the screen's dependencies and a direct database
// count to hold the screen against. A test sets the building first, through pickBuilding or by
// hand, because completed() filters by it.
struct BuildingHistoryWorld : HomeWorld {
    using HomeWorld::HomeWorld;
    QString building;
    // Ids handed to the detail page factory, in the order the pages were asked for.
    QStringList pushed;
    // Exports are written here, and QTemporaryDir removes the folder when the world is destroyed.
    QTemporaryDir dir;

    // the demo building with the most completed maintenances
    void pickBuilding()
    {
        building = b.server.sql("SELECT e.building_id::text FROM public.maintenances m JOIN public.elevators e ON "
                                "e.id = m.elevator_id WHERE m.status = 'completed' GROUP BY e.building_id "
                                "ORDER BY count(*) DESC LIMIT 1").text(0, 0);
    }
    // The extra text is pasted onto the end of the WHERE clause, so it must begin with " AND". The
    // count runs against the database at each call and therefore follows rows a test adds.
    qint64 completed(const QByteArray& extra = {})
    {
        return count("SELECT count(*) FROM public.maintenances m JOIN public.elevators e ON e.id = m.elevator_id "
                     "WHERE m.status = 'completed' AND e.building_id::text = '" + building.toUtf8() + "'" + extra);
    }
    MaintenanceHistoryDeps deps()
    {
        // Starts from the registry's real dependencies and replaces two: the export folder, and
        // the detail page, which becomes a stub that records its id. The lambda captures this, so
        // the world has to outlive the screens built from it.
        MaintenanceHistoryDeps d = maintenanceHistoryDeps(b.registry);
        d.exports.programFolder = dir.path();
        d.detailPage = [this](const QString& id) {
            pushed.append(id);
            return stubPage(QStringLiteral("MaintenanceDetailScreen"));
        };
        return d;
    }
    // Each call builds a new screen on the shared routes, which is how a later screen can pick up
    // the state an earlier one left there.
    std::unique_ptr<BuildingMaintenanceHistoryScreen> desktop(const QString& id)
    {
        auto s = std::make_unique<BuildingMaintenanceHistoryScreen>(
            id, deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::buildings, &b.registry));
        s->resize(1500, 950);
        s->show();
        return s;
    }
    static bool settled(const BuildingMaintenanceHistoryScreen& s) { return !s.isLoading(); }
};

// Gives an empty string when no bar is showing, so a wait on a message simply goes on until one
// appears.
QString bmhSnack(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w);
    return bar ? bar->message() : QString();
}

} // namespace

TEST(BuildingMaintenanceHistory, ListsTheBuildingsCompletedMaintenancesWithServerFiltersAndLocalSearch)
{
    BuildingHistoryWorld w;
    w.signIn("manager");
    w.pickBuilding();
    ASSERT_FALSE(w.building.isEmpty());
    const qint64 all = w.completed();
    // With no completed visits the size checks below would hold for an empty screen and prove
    // nothing.
    ASSERT_GT(all, 0);
    // a visit of the building that is not completed stays out
    w.b.server.sql("INSERT INTO public.maintenances (elevator_id, status, date, notes) SELECT e.id, 'paused', now(), "
                   "'duraklayan' FROM public.elevators e WHERE e.building_id::text = '" + w.building.toUtf8() + "' LIMIT 1");
    w.routes.navigateToIssueHistory();
    auto screen = w.desktop(w.building);
    ASSERT_TRUE(waitUntil([&] { return BuildingHistoryWorld::settled(*screen) && !screen->elevatorCache().isEmpty(); }));
    EXPECT_EQ(screen->maintenances().size(), all);
    for (const Maintenance& m : screen->maintenances())
        EXPECT_EQ(m.status, MaintenanceStatus::COMPLETED);
    const QList<Maintenance> shown = screen->filteredMaintenances();
    // Newest first; visits with equal dates may stand in either order.
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1].date, shown[i].date);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("Toplam %1 bakım").arg(all));
    // each elevator's name is looked up on its own: wait for the first row's
    EXPECT_TRUE(waitUntil([&] { return screen->elevatorName(shown.first().elevatorId) != "Yükleniyor..."; }));
    uitest::settle();
    screen->grab().save(shotPath("building_maintenance_history_desktop_table.png"));
    screen->setListView(false);
    uitest::settle();
    screen->grab().save(shotPath("building_maintenance_history_desktop_cards.png"));
    screen->setListView(true);

    // the type goes to the backend; the rows match the database's own count
    const struct {
        std::optional<QString> type;
        QByteArray sql;
    } types[] = {
        {QStringLiteral("periodic"), " AND m.is_periodic"},
        {QStringLiteral("repair"), " AND NOT m.is_periodic"},
        {QStringLiteral("all"), ""},
    };
    for (const auto& c : types) {
        // Waiting on the size alone could pass on the old rows, for instance when a filter matches
        // as many visits as the one before. The load counter must rise as well. The last round
        // chooses "all", which leaves the list unfiltered for the date step.
        const int before = screen->loads();
        screen->chooseType(c.type);
        ASSERT_TRUE(waitUntil([&] { return screen->loads() > before && screen->maintenances().size() == w.completed(c.sql); }))
            << c.type.value_or("none").toStdString();
    }
    EXPECT_EQ(screen->filterBox("type")->currentText(), "Tümü");

    // the whole chosen last day counts
    const Maintenance newest = screen->filteredMaintenances().first();
    // the firm's day of the visit, not the machine's
    const QDateTime day = FirmTime::wallTime(FirmTime::dateOf(newest.date), QTime(0, 0));
    // Both bounds are the same midnight. For a visit at 14:30 an end bound read as an instant
    // would shut it out; it has to stand for the whole day.
    screen->setDates(day, day);
    // Both halves are needed: all_of is true for an empty list, so any_of makes sure the newest
    // visit is really there, and all_of then rules out visits of other days.
    ASSERT_TRUE(waitUntil([&] {
        const QList<Maintenance> list = screen->maintenances();
        return std::any_of(list.begin(), list.end(), [&](const Maintenance& m) { return m.id == newest.id; }) &&
               std::all_of(list.begin(), list.end(),
                           [&](const Maintenance& m) { return FirmTime::dateOf(m.date) == day.date(); });
    }));
    screen->clearFilters();
    ASSERT_TRUE(waitUntil([&] { return screen->maintenances().size() == all; }));

    // the search: technician name or notes, case ignored, nothing reloaded
    const int loads = screen->loads();
    // The first query is the technician's name in capitals, checked against a count that lowers
    // both sides and looks in name and notes alike. The second matches nothing, so its expected
    // count is 0.
    const struct {
        QString query;
        QByteArray sql;
    } searches[] = {
        {newest.technicianName.value_or("x").toUpper(),
         " AND (lower(m.technician_name) LIKE lower('%" + newest.technicianName.value_or("x").toUtf8() +
             "%') OR lower(m.notes) LIKE lower('%" + newest.technicianName.value_or("x").toUtf8() + "%'))"},
        {QStringLiteral("hiç-böyle-bir-not-yok"), " AND false"},
    };
    for (const auto& c : searches) {
        // The result is read straight after setText with no wait, so the search has to take effect
        // synchronously.
        screen->listView()->searchField()->setText(c.query);
        EXPECT_EQ(screen->filteredMaintenances().size(), w.completed(c.sql)) << c.query.toStdString();
        // The shown count stands at one page after each search, even when there are no matches,
        // because it is a paging limit and not the number of rows found.
        EXPECT_EQ(screen->displayedMaintenanceCount(), BuildingMaintenanceHistoryScreen::kPage);
    }
    EXPECT_EQ(screen->loads(), loads);
    screen->listView()->searchField()->clear();

    // sorting by technician: a missing name first when ascending
    screen->chooseSort("technician");
    // Choosing a sort column leaves the direction descending, so one toggle makes it ascending.
    screen->toggleSortDirection();
    // The comparison reads a missing name as an empty string, which sorts before every other text.
    const QList<Maintenance> byName = screen->filteredMaintenances();
    for (int i = 1; i < byName.size(); ++i)
        EXPECT_LE(byName[i - 1].technicianName.value_or(QString()), byName[i].technicianName.value_or(QString()));

    // a row opens the building's maintenance detail inside the buildings area
    emit screen->findChild<DataTableView*>("buildingMaintenanceTable")->rowClicked(0);
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("selectedMaintenanceId").toString(), byName.first().id);
}

TEST(BuildingMaintenanceHistory, TheViewStateComesBackOnlyForTheSameBuilding)
{
    BuildingHistoryWorld w;
    w.signIn("manager");
    w.pickBuilding();
    w.routes.navigateToIssueHistory();
    auto screen = w.desktop(w.building);
    ASSERT_TRUE(waitUntil([&] { return BuildingHistoryWorld::settled(*screen); }));
    screen->chooseSort("elevator");
    screen->toggleSortDirection();
    screen->setListView(false);
    screen->listView()->searchField()->setText("kapı");
    screen->setDates(FirmTime::wallTime(QDate(2025, 3, 1), QTime(0, 0)), FirmTime::wallTime(QDate(2025, 3, 10), QTime(0, 0)));
    // The state is taken while the screen is alive and stored in the current route entry, where
    // the next screen looks for it.
    const QVariantMap saved = screen->viewState();
    EXPECT_EQ(saved.value("buildingId").toString(), w.building);
    EXPECT_EQ(saved.value("searchText").toString(), "kapı");
    w.routes.updateCurrentState(saved);
    // The first screen is gone before the second is built, so what comes back can have come
    // through the route entry alone.
    screen.reset();

    auto again = w.desktop(w.building);
    // These values are read without waiting for a load: restoring is finished by the time
    // desktop() returns.
    EXPECT_EQ(again->filters().search, "kapı");
    EXPECT_EQ(again->listView()->searchField()->text(), "kapı");
    EXPECT_EQ(again->filters().sortBy, "elevator");
    EXPECT_TRUE(again->filters().sortAscending);
    EXPECT_FALSE(again->isListView());
    EXPECT_EQ(again->filters().endDate, FirmTime::wallTime(QDate(2025, 3, 10), QTime(0, 0)));

    // another building opens clean; a saved technician is never taken back
    const QString other = w.b.server.sql("SELECT id::text FROM public.buildings WHERE id::text <> $1 LIMIT 1",
                                         {w.building.toUtf8()}).text(0, 0);
    // The route entry still holds the first building's state at this point; the differing
    // buildingId is what keeps it from being applied.
    auto foreign = w.desktop(other);
    EXPECT_TRUE(foreign->filters().search.isEmpty());
    EXPECT_EQ(foreign->filters().sortBy, "date");
    EXPECT_TRUE(foreign->isListView());
    // This hand-made state carries a technician and a parts filter together. The parts filter
    // coming back shows that the state was read, so the missing technician was dropped and not
    // merely overlooked.
    w.routes.updateCurrentState({{"buildingId", w.building}, {"selectedTechnicianId", "t-1"}, {"partsReplacedFilter", "with_parts"}});
    auto restored = w.desktop(w.building);
    EXPECT_FALSE(restored->filters().technicianId.has_value());
    EXPECT_EQ(restored->filters().partsReplaced, "with_parts");
}

TEST(BuildingMaintenanceHistory, TheSmallScreenShowsAFailureAndItsRefreshReloads)
{
    BuildingHistoryWorld w;
    w.signIn("manager");
    w.pickBuilding();
    // Set before the screen exists, because its first load starts without any call from the test.
    w.b.server.faults().failAction("maintenance-operations", "getMaintenancesFiltered", "Function down", 503);
    PageNavigator navigator;
    auto* page = new BuildingMaintenanceHistoryScreen(w.building, w.deps(), ScreenContext::page(&w.b.registry));
    // Gives the history a page beneath it, so it is not the navigator's first page.
    navigator.push(stubPage("buildingDetail"));
    navigator.push(page);
    navigator.resize(430, 900);
    navigator.QWidget::show();
    // The first load's failure is announced with a "Hata: " prefix, while the failed reloads
    // further down show a fixed sentence.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && bmhSnack(page).startsWith("Hata: "); }));
    EXPECT_TRUE(page->maintenances().isEmpty());
    w.b.server.faults().clearAll();
    page->loadMaintenances();
    ASSERT_TRUE(waitUntil([&] { return page->maintenances().size() == w.completed(); }));
    ASSERT_TRUE(waitUntil([&] { return !page->elevatorCache().isEmpty(); }));
    EXPECT_EQ(page->mobileModel()->itemCount(), w.completed());

    // a pull loads again; one that fails keeps the list and tells why
    CardGridView* list = page->listView()->mobileList();
    PullToRefresh* pull = PullToRefresh::of(list);
    ASSERT_TRUE(pull);
    // Taken just before the pull, so the check for one more call proves that a single drag causes
    // exactly one read.
    const int reads = w.b.calls("maintenance-operations", "getMaintenancesFiltered");
    uitest::dragDown(list->viewport());
    // Checked without a wait: the refresh has to be running as soon as the drag returns.
    EXPECT_TRUE(pull->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return !pull->isRefreshing(); }));
    EXPECT_EQ(w.b.calls("maintenance-operations", "getMaintenancesFiltered"), reads + 1);
    w.b.server.faults().failAction("maintenance-operations", "getMaintenancesFiltered", "Function down", 503);
    uitest::dragDown(list->viewport());
    ASSERT_TRUE(waitUntil([&] {
        return !pull->isRefreshing() && bmhSnack(page) == QStringLiteral("Bakım geçmişi yüklenirken hata oluştu");
    }));
    // The failed pull must not empty the list, unlike the failed first load above, which had no
    // rows to keep.
    EXPECT_EQ(page->maintenances().size(), w.completed());
    w.b.server.faults().clearAll();

    // the badge counts a technician, a date bound and a type other than "all"
    const struct {
        std::optional<QString> type;
        bool endOnly;
        QString badge;
    } badges[] = {{QStringLiteral("all"), false, ""}, {QStringLiteral("repair"), false, "1"}, {QStringLiteral("repair"), true, "2"}};
    // The rows build up: "all" without dates hides the badge, "repair" shows 1, and "repair" with
    // an end date shows 2. The start date stays unset throughout.
    for (const auto& c : badges) {
        page->chooseType(c.type);
        page->setDates(std::nullopt, c.endOnly ? std::optional<QDateTime>(FirmTime::now()) : std::nullopt);
        // isVisibleTo asks whether the label would show if the page did, so the result does not
        // depend on the windows around it.
        EXPECT_EQ(test::childNamed<QLabel>(page, "filterBadge")->isVisibleTo(page), !c.badge.isEmpty());
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(test::childNamed<QLabel>(page, "filterBadge")->text(), c.badge);
        }
        // Holds for the third row too, where an end date is set: one bound alone does not bring up
        // the date line.
        EXPECT_FALSE(test::childNamed<QLabel>(page, "dateLine")->isVisibleTo(page));
    }
    // Undoes the last badge row, so the pictures and the failed reload below start from the full
    // list.
    page->chooseType(QStringLiteral("all"));
    page->setDates(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return page->maintenances().size() == w.completed(); }));
    uitest::settle();
    navigator.grab().save(shotPath("building_maintenance_history_small_list.png"));
    page->setListView(false);
    uitest::settle();
    navigator.grab().save(shotPath("building_maintenance_history_small_cards.png"));

    // a reload that fails keeps the list
    w.b.server.faults().failAction("maintenance-operations", "getMaintenancesFiltered", "Function down", 503);
    const qsizetype kept = page->maintenances().size();
    page->loadMaintenances();
    ASSERT_TRUE(waitUntil([&] { return bmhSnack(page) == "Bakım geçmişi yüklenirken hata oluştu"; }));
    EXPECT_EQ(page->maintenances().size(), kept);
    w.b.server.faults().clearAll();

    // On this screen the click goes through the detailPage dependency, so the id lands in pushed;
    // the desktop screen was checked through its route entry instead.
    emit page->findChild<CardGridView*>("buildingMaintenanceList")->cardClicked(0);
    ASSERT_EQ(w.pushed.size(), 1);
    EXPECT_EQ(w.pushed.first(), page->filteredMaintenances().first().id);
}

// "Excel'e Aktar" while the rows' elevator names are still on their way: the
// file waits for them and names every elevator, none "Bilinmeyen".
TEST(BuildingMaintenanceHistory, TheExcelExportWaitsForElevatorNamesStillOnTheirWay)
{
    BuildingHistoryWorld w(true);
    w.signIn("manager");
    w.pickBuilding();
    test::HeldReplies& held = *w.b.held;
    // The hold must be in place before the page is built, or the name requests could be answered
    // before the export is chosen.
    held.holdAnswersTo(QStringLiteral("POST /functions/v1/elevator-operations"));
    PageNavigator navigator;
    auto* page = new BuildingMaintenanceHistoryScreen(w.building, w.deps(), ScreenContext::page(&w.b.registry));
    navigator.push(page);
    navigator.resize(430, 900);
    navigator.QWidget::show();
    // Visits come from another backend function and are not held, so the list fills while the
    // names stay out.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->maintenances().size() == w.completed(); }));
    // A held answer proves the names were really asked for, and the empty cache on the next line
    // proves none has arrived. Together they set up the state this test is about.
    ASSERT_TRUE(waitUntil([&] { return held.heldCount() > 0; }));
    ASSERT_TRUE(page->elevatorCache().isEmpty());

    // The order matters: with releaseAll first, the names could arrive before the export begins
    // and its waiting would go untested.
    page->findChild<CustomAppBar*>()->chooseMenuEntry(QStringLiteral("export_excel"));
    held.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return bmhSnack(page) == QStringLiteral("Excel dosyası başarıyla oluşturuldu"); }));
    QString written;
    // Subfolders are searched as well, so the test does not depend on where below the program
    // folder the file is put.
    QDirIterator it(w.dir.path(), {"yapi_bakim_gecmisi_*.xlsx"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written = it.next();
    ASSERT_FALSE(written.isEmpty());
    const XlsxSheetReader::Sheet sheet = XlsxSheetReader::readFirstSheet(written);
    // One row more than the visits, for the header.
    ASSERT_EQ(sheet.rows.size(), w.completed() + 1);
    // the rows in the list's order, each under its elevator's name
    const QList<Maintenance>& rows = page->maintenances();
    // Starts at 1 to skip the header, so sheet row r belongs to visit r - 1: row 1 holds visit 0.
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        const QString cell = sheet.rows[r].value(0).toString();
        EXPECT_NE(cell, QStringLiteral("Bilinmeyen")) << r;
        EXPECT_EQ(cell, page->elevatorCache().value(rows[r - 1].elevatorId).name) << r;
    }
}

// The backend lets a building manager read only his own buildings' maintenances.
TEST(BuildingMaintenanceHistory, ABuildingManagerSeesOnlyHisOwnBuildings)
{
    BuildingHistoryWorld w;
    const DemoAccount& a = w.signIn("buildingManager");
    // The demo account is known by its phone number, while buildings refer to their manager by
    // profile id.
    const QString me = w.b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {a.phone.toUtf8()}).text(0, 0);
    // The operator is spliced into the text because SQL cannot bind one as a parameter; the
    // manager's id is bound. IS DISTINCT FROM also finds buildings with no manager, which a plain
    // <> would drop because comparing with NULL yields NULL.
    const auto buildingOf = [&](const char* op) {
        return w.b.server.sql(QByteArray("SELECT e.building_id::text FROM public.maintenances m JOIN public.elevators e ON "
                                         "e.id = m.elevator_id JOIN public.buildings b ON b.id = e.building_id WHERE "
                                         "m.status = 'completed' AND b.manager_id ") + op + " $1::uuid LIMIT 1",
                              {me.toUtf8()}).text(0, 0);
    };
    const struct {
        const char* op;
        bool sees;
    } cases[] = {{"=", true}, {"IS DISTINCT FROM", false}};
    for (const auto& c : cases) {
        w.building = buildingOf(c.op);
        // Each building found has at least one completed visit. Without that, an empty screen for
        // the foreign building would say nothing about the manager's reach.
        ASSERT_FALSE(w.building.isEmpty()) << c.op;
        auto s = std::make_unique<BuildingMaintenanceHistoryScreen>(w.building, w.deps(), ScreenContext::page(&w.b.registry));
        s->resize(430, 900);
        s->show();
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        // For the foreign building the database does hold completed visits, so 0 rows on the
        // screen means they were withheld from this account and not that there were none.
        EXPECT_EQ(s->maintenances().size(), c.sees ? w.completed() : 0) << c.op;
    }
}
