// The elevator list on the demo firm through the real local backend: what the
// manager's desktop list and the building manager's small-screen page show,
// what the filters, the saved view state and the screen cache do, and what a
// failing backend leaves on screen.
#include "home/home_world.h"
#include "support/list_gestures.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "layouts/snack_bar.h"
#include "layouts/screen_builders.h"
#include "providers/technician_provider.h"
#include "screens/manager/elevator_list_screen.h"
#include "screens/manager/manager_pages.h"
#include "services/interfaces/i_user_service.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace home_test;

namespace {

// The screen cache behind ElevatorListStore::copy() outlives a single screen, so the world empties
// it when it starts and again when it ends. Without that, a test would open on rows left by the
// test before it. Between two screens of one world the cache is left alone on purpose: the cache
// and view state tests depend on finding it filled.
struct ListWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;

    ListWorld()
    {
        ElevatorListStore::copy().forget();
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
    }
    // The destructor's body runs before the members and HomeWorld are torn down, so the cache is
    // emptied while the backend world still stands.
    ~ListWorld() { ElevatorListStore::copy().forget(); }

    // Takes the registry's usual dependencies and puts this world's own technician provider among
    // them. The pointer is borrowed, so the world has to outlive each screen built from it; the
    // tests declare the world first for that reason.
    ElevatorListDeps deps()
    {
        ElevatorListDeps d = elevatorListDeps(b.registry);
        d.technicians = technicians.get();
        return d;
    }
    // Opens the list as the manager's frame does, on the elevators route. View state saved on that
    // route by an earlier screen stays in `routes`, which is how a second call within one test
    // opens with the first one's filters. The caller owns the screen and calls leave() before
    // opening the next one.
    std::unique_ptr<ElevatorListScreen> desktop()
    {
        routes.navigateTo(ManagerRoute::elevators);
        // The empty second argument leaves the list unrestricted; the building manager's page
        // passes a user id there and false after it.
        auto screen = std::make_unique<ElevatorListScreen>(
            deps(), std::nullopt, true, ScreenContext::desktopScreen(&routes, ManagerRoute::elevators, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    // True once nothing is running or waiting to run. The scheduled silent refresh has to be asked
    // about separately: a screen filled from the cache is not loading, and would count as finished
    // before its reload had even begun. Technicians and periodic status have loading flags of
    // their own, so a finished list alone does not mean that the side data is there.
    static bool settled(const ElevatorListScreen& s)
    {
        return !s.isLoading() && !s.isRefreshing() && !s.store().isSilentRefreshScheduled() && !s.store().isLoadingTechnicians() &&
               !s.side().periodicLoading;
    }
    // Counts what the list shows under its default status filter. `where` is pasted into the SQL
    // as it stands and is joined with AND, so the default "true" changes nothing. A row whose
    // status is null is not counted, because the comparison with 'outOfService' then gives null.
    qint64 activeElevators(const QByteArray& where = "true")
    {
        return count("SELECT count(*) FROM public.elevators WHERE is_active AND status <> 'outOfService' AND " + where);
    }
};

// Saves a picture of a screen or a dialog. Only a list screen has a redraw to flush; for a dialog
// the cast gives null and just the pending events are handled.
void shot(QWidget* w, const QString& name)
{
    if (auto* screen = qobject_cast<ElevatorListScreen*>(w))
        screen->flushRedraw();
    QCoreApplication::processEvents(); // pending layouts first
    w->grab().save(shotPath(name));
}

} // namespace

// Walks one screen through its filters, views and dialogs. The steps build on each other: each
// filter is put back before the next count is compared with the database.
TEST(ElevatorListScreen, ManagerDesktopListShowsTheFirmsActiveElevatorsWithTheirSideData)
{
    ListWorld w;
    w.signIn("manager");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*screen); }, test::kPatienceMs));
    // The tests read filteredRows() straight after a change, but flush the redraw before they look
    // at the table, card or group models.
    screen->flushRedraw();

    const qint64 active = w.activeElevators();
    // An empty firm would let the comparisons below pass with zero on both sides.
    ASSERT_GT(active, 0);
    EXPECT_EQ(screen->filteredRows().size(), active);
    EXPECT_EQ(screen->tableModel()->filteredCount(), active);
    // The table holds one page at first: with a page of 50, a firm with 30 elevators shows 30 rows
    // and one with 110 shows 50.
    EXPECT_EQ(screen->tableModel()->shownCount(), std::min<qint64>(active, ElevatorListScreen::kPage));
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Asansör").arg(active));

    // Fees, building names and technicians as the database holds them.
    const QString some = screen->filteredRows().first().id;
    // The query turns a missing fee into 0, so the check holds whichever elevator the sort puts
    // first.
    EXPECT_DOUBLE_EQ(screen->side().fees.value(some),
                     w.b.server.sql("SELECT coalesce(monthly_maintenance_fee, 0) FROM public.elevators WHERE id = $1",
                                    {some.toUtf8()}).text(0, 0).toDouble());
    // The join counts elevators, not buildings: a building with a technician and three elevators
    // adds three. Status is not asked about, so the map has to cover the inactive elevators as
    // well.
    const qint64 withTechnician = w.count(
        "SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
        "WHERE b.primary_technician_id IS NOT NULL");
    EXPECT_EQ(screen->side().technicianOf.size(), withTechnician);
    EXPECT_FALSE(screen->store().buildingNames().isEmpty());
    EXPECT_FALSE(screen->side().activeTechnicians.isEmpty());

    // This month's periodic status: every listed elevator has an entry.
    for (const Elevator& e : screen->elevators())
        EXPECT_TRUE(screen->side().periodicDone.contains(e.id)) << e.id.toStdString();
    shot(screen.get(), "elevator_list_desktop_table.png");

    // A district from the drop-down narrows the list to that district's elevators.
    QComboBox* districts = screen->filterBox("district");
    // Guards the index 1 used below.
    ASSERT_GT(districts->count(), 1);
    const QString district = districts->itemText(1);
    districts->setCurrentIndex(1);
    // Qt sends activated() only when a user picks an item, not when code sets the index, so the
    // test sends the signal itself after moving the box.
    emit districts->activated(1);
    // The building's district decides; the elevator's own is used only where the building has
    // none. The query has to follow the same order or the counts differ for elevators whose two
    // districts disagree.
    EXPECT_EQ(screen->filteredRows().size(),
              w.b.server.sql("SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                             "WHERE e.is_active AND e.status <> 'outOfService' AND coalesce(b.district, e.district) = $1",
                             {district.toUtf8()}).text(0, 0).toLongLong());
    screen->resetFilters();
    EXPECT_EQ(screen->filteredRows().size(), active);

    // Status "Tümü" brings back the inactive ones.
    screen->chooseStatus(ElevatorStatusFilter::all);
    EXPECT_EQ(screen->filteredRows().size(), w.count("SELECT count(*) FROM public.elevators"));
    // The group counts further down are taken over active elevators, so the status filter goes
    // back first.
    screen->chooseStatus(ElevatorStatusFilter::active);

    // Views: cards, and the tables grouped by building and district.
    screen->setListView(false);
    screen->flushRedraw();
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    shot(screen.get(), "elevator_list_desktop_cards.png");
    screen->setListView(true);
    screen->groupingButton("groupByBuilding")->click();
    screen->flushRedraw();
    ASSERT_TRUE(screen->groupedView()->isVisibleTo(screen.get()));
    // Distinct buildings of the listed elevators only: a building whose elevators are all inactive
    // gets no group.
    const qint64 buildings = w.count("SELECT count(DISTINCT building_id) FROM public.elevators "
                                     "WHERE is_active AND status <> 'outOfService'");
    EXPECT_EQ(screen->groupedView()->groupCount(), buildings);
    shot(screen.get(), "elevator_list_desktop_by_building.png");
    screen->groupingButton("groupByDistrict")->click();
    screen->flushRedraw();
    // The two groupings exclude each other: choosing the district switched the building grouping
    // off without a click on its own button.
    EXPECT_FALSE(screen->isGrouped("groupByBuilding"));
    EXPECT_TRUE(screen->isGrouped("groupByDistrict"));
    {
        // One group per district, titled with it, in text order.
        QStringList districtsShown, expected;
        for (int g = 0; g < screen->groupedView()->groupCount(); ++g)
            districtsShown << screen->groupedView()->groupTitle(g);
        // The expected titles come from the rows themselves, each district taken once.
        for (const Elevator& e : screen->filteredRows())
            if (!expected.contains(e.district))
                expected << e.district;
        // QString's own order compares character codes, not the Turkish alphabet: a name starting
        // with Ç (U+00C7) sorts after one starting with Z (U+005A). The group titles are expected
        // in this same order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(districtsShown, expected);
        // The building groups are gone from the picture, not only from the lists.
        int visibleCards = 0;
        // findChildren also returns hidden cards, so each one is asked whether it shows, which
        // adds 1 or 0. Building cards still visible after the switch would push the sum above the
        // group count.
        for (QWidget* card : screen->groupedView()->findChildren<QWidget*>(QStringLiteral("groupCard")))
            visibleCards += card->isVisibleTo(screen->groupedView());
        EXPECT_EQ(visibleCards, screen->groupedView()->groupCount());
    }
    shot(screen.get(), "elevator_list_desktop_by_district.png");
    // A second click on the active grouping switches it off. List view was chosen before the
    // grouping, so the plain table comes back rather than the cards.
    screen->groupingButton("groupByDistrict")->click();
    screen->flushRedraw();
    EXPECT_EQ(screen->listView()->shownView(), static_cast<QWidget*>(screen->listView()->tableScroll()));

    // "Yenile" sits in the elevators card's heading.
    ASSERT_TRUE(screen->listView()->refreshButton());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("listResultsPanel"))->isAncestorOf(screen->listView()->refreshButton()));

    // The column choice changes the table while its dialog is open.
    screen->columnsButton()->click();
    // The click returns while the dialog is still open, so the chooser can be found among the
    // screen's children and used as a user would.
    auto* chooser = screen->findChild<ColumnChooserDialog*>();
    ASSERT_TRUE(chooser);
    QDialog* columns = chooser;
    const int before = screen->tableModel()->columnCount();
    chooser->toggle("fee");
    screen->flushRedraw();
    // The column leaves the model altogether instead of being hidden in the view: the count drops
    // by one and the lookup of "fee" gives -1.
    EXPECT_EQ(screen->tableModel()->columnCount(), before - 1);
    EXPECT_EQ(screen->tableModel()->modelColumnOf("fee"), -1);
    EXPECT_FALSE(chooser->shown("fee"));
    EXPECT_TRUE(chooser->shown("name"));
    ASSERT_TRUE(chooser->findChild<QPushButton*>(QStringLiteral("closeButton")));
    EXPECT_EQ(chooser->findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), "Kapat");
    shot(columns, "elevator_list_column_dialog.png");
    columns->close();

    // The read-only months dialog of a row.
    Elevator withMonths = screen->filteredRows().first();
    withMonths.maintenanceMonths = QList<int>{3, 4};
    withMonths.offSeasonFeePolicy = "discount";
    withMonths.offSeasonDiscountedFee = 150;
    QDialog* months = screen->showMaintenanceMonthsDialog(withMonths);
    ASSERT_TRUE(months);
    EXPECT_TRUE(months->findChild<QLabel*>("month3")->property("chosen").toBool());
    EXPECT_FALSE(months->findChild<QLabel*>("month5")->property("chosen").toBool());
    EXPECT_TRUE(months->findChild<QWidget*>("feePolicyPanel"));
    shot(months, "elevator_list_months_dialog.png");
    {
        // Every month's chip stands whole inside the dialog: the row wraps, nothing is cut.
        const QRect inside = months->rect();
        for (int m = 1; m <= 12; ++m) {
            auto* chip = months->findChild<QLabel*>(QStringLiteral("month%1").arg(m));
            // The chip's position is translated into the dialog's coordinates, since a chip may
            // sit inside nested widgets. In a dialog 400 wide, a chip at x 380 that is 50 wide
            // would end at 429 and fail.
            const QRect place(chip->mapTo(months, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(chip->isVisibleTo(months) && inside.contains(place)) << m;
            // A chip can lie inside the dialog and still be squeezed; narrower than its size hint,
            // its text would no longer fit.
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << m;
        }
    }
    months->close();
}

// One screen saves its view state, a second reads it back, and then hand-written states with
// unknown or partial values are opened. All of them use the same route object, so the order of the
// blocks matters.
TEST(ElevatorListScreen, SavedViewStateComesBackAndBrokenValuesFallBack)
{
    ListWorld w;
    w.signIn("manager");
    {
        auto screen = w.desktop();
        ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*screen); }, test::kPatienceMs));
        screen->chooseSort(ElevatorSort::fee);
        screen->toggleSortDirection();
        screen->chooseLabel(LabelColor::yellow);
        screen->setListView(false);
        screen->setColumnVisible("status", false);
        // The screen leaves its route before it is destroyed, and the state is read from the route
        // only after that.
        screen->leave();
    }
    const std::optional<QVariantMap> saved = w.routes.getStateForRoute(ManagerRoute::elevators);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("sortBy"), "fee");
    // The sort is saved as text and the label as a number, 3 for yellow. The cases below offer
    // values outside both sets.
    EXPECT_EQ(saved->value("selectedLabelColor"), 3);
    EXPECT_EQ(saved->value("isListView"), false);
    {
        // Nothing is waited for in this block: the filters, the columns and the cached rows have
        // to be in place as soon as the screen has been opened.
        auto screen = w.desktop();
        EXPECT_EQ(screen->filters().sortBy, ElevatorSort::fee);
        EXPECT_FALSE(screen->filters().ascending);
        EXPECT_EQ(screen->filters().label, LabelColor::yellow);
        EXPECT_FALSE(screen->isListView());
        EXPECT_FALSE(screen->columnVisibility().value("status").toBool());
        // Served from the screen cache at once.
        EXPECT_FALSE(screen->isLoading());
        EXPECT_TRUE(screen->store().isShowingCachedData());
        screen->leave();
    }
    // The first case has an unknown sort text and an unknown label number, which fall back to
    // sorting by name and to no label. The second saves a column map without "status", which then
    // stays shown. The third hides it, and that choice is kept.
    struct Case {
        QVariantMap state;
        ElevatorSort sort;
        std::optional<LabelColor> label;
        bool statusShown;
    } cases[] = {
        {{{"sortBy", "nameAsc"}, {"selectedLabelColor", 7}}, ElevatorSort::name, std::nullopt, true},
        {{{"columnVisibility", QVariantMap{{"name", true}}}}, ElevatorSort::name, std::nullopt, true},
        {{{"columnVisibility", QVariantMap{{"status", false}}}}, ElevatorSort::name, std::nullopt, false},
    };
    for (const Case& c : cases) {
        w.routes.navigateTo(ManagerRoute::elevators);
        // The three keys are emptied before the case's own state is laid over them. The second
        // case names neither a sort nor a label, so values from the first could otherwise still be
        // there and blur its result.
        w.routes.updateCurrentState(QVariantMap{{"sortBy", QVariant()}, {"selectedLabelColor", QVariant()},
                                                {"columnVisibility", QVariant()}});
        w.routes.updateCurrentState(c.state);
        // The screen is neither shown nor waited for; the checks read only what its constructor
        // took from the route.
        auto screen = std::make_unique<ElevatorListScreen>(
            w.deps(), std::nullopt, true, ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevators, &w.b.registry));
        EXPECT_EQ(screen->filters().sortBy, c.sort);
        EXPECT_EQ(screen->filters().label, c.label);
        EXPECT_EQ(screen->columnVisibility().value("status").toBool(), c.statusShown);
        // No case names "building", so finding it shows that a saved column map is completed with
        // the known columns instead of replacing them.
        EXPECT_TRUE(screen->columnVisibility().contains("building"));
        screen->leave();
    }
}

// Counts the getElevators calls that reach the backend: each reopening has to cost exactly one,
// whether the cached copy is fresh or old.
TEST(ElevatorListScreen, ScreenCacheShowsTheListAtOnceAndReloadsSilentlyOnce)
{
    ListWorld w;
    w.signIn("manager");
    {
        auto first = w.desktop();
        ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*first); }, test::kPatienceMs));
        first->leave();
    }
    // Taken after the first screen has settled, so its own loads are left out of the comparison.
    const int loadsBefore = w.b.calls("elevator-operations", "getElevators");
    auto again = w.desktop();
    EXPECT_FALSE(again->isLoading());
    EXPECT_TRUE(again->store().isShowingCachedData());
    EXPECT_FALSE(again->filteredRows().isEmpty());
    // The cached mark has to go as well, so the wait ends only when the backend's answer has
    // replaced the copy.
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*again) && !again->store().isShowingCachedData(); }, test::kPatienceMs));
    EXPECT_EQ(w.b.calls("elevator-operations", "getElevators"), loadsBefore + 1);

    // An old copy (31 minutes) is shown too, with one silent full load.
    again->leave();
    again.reset();
    // Ages the copy by 1860 seconds without waiting. The old copy still spares the user the
    // loading state, and the total of two calls shows that one reload was enough.
    ElevatorListStore::copy().age(31 * 60);
    auto old = w.desktop();
    EXPECT_FALSE(old->isLoading());
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*old) && !old->store().isShowingCachedData(); }, test::kPatienceMs));
    EXPECT_EQ(w.b.calls("elevator-operations", "getElevators"), loadsBefore + 2);
    old->leave();
}

// The fault is set only after a good first load, so just the refresh meets it and there are rows
// to keep.
TEST(ElevatorListScreen, AFailingLoadShowsItsMessageAndKeepsTheList)
{
    ListWorld w;
    w.signIn("manager");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*screen); }, test::kPatienceMs));
    const int shown = screen->filteredRows().size();
    w.b.server.faults().failAction("elevator-operations", "getElevators", "Function down", 500);
    // waitFor passes on an exception from the task, so getting past this line shows that
    // refreshData() handles the failure itself and turns it into a message.
    test::waitFor(screen->refreshData());
    SnackBar* bar = SnackBar::currentIn(screen.get());
    ASSERT_TRUE(bar);
    // Only the fixed beginning is compared; what follows is the text of the error.
    EXPECT_TRUE(bar->message().startsWith("Asansörler yüklenirken hata: ")) << bar->message().toStdString();
    EXPECT_EQ(bar->kind(), SnackKind::error);
    EXPECT_EQ(screen->filteredRows().size(), shown);
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(screen->isRefreshing());
    w.b.server.faults().clearAll();
    screen->leave();
}

// The page is opened with the manager's own id and outside the desktop frame, and the backend's
// tables are then asked who manages each loaded elevator.
TEST(ElevatorListScreen, BuildingManagerSeesOnlyHisOwnElevatorsOnTheSmallScreen)
{
    ListWorld w;
    w.signIn("buildingManager");
    ASSERT_TRUE(w.auth->currentUser());
    const QString managerId = w.auth->currentUser()->id;
    auto page = std::make_unique<ElevatorListScreen>(w.deps(), managerId, false, ScreenContext::page(&w.b.registry));
    page->resize(420, 860);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*page); }, test::kPatienceMs));
    page->flushRedraw();
    const qint64 own = w.b.server.sql(
        "SELECT count(*) FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
        "WHERE b.manager_id = $1::uuid AND e.is_active AND e.status <> 'outOfService'",
        {managerId.toUtf8()}).text(0, 0).toLongLong();
    ASSERT_GT(own, 0);
    EXPECT_EQ(page->mobileModel()->itemCount(), own);
    // A matching count could still hide a swapped row, so the owner of every loaded elevator is
    // looked up one by one.
    for (const Elevator& e : page->elevators())
        EXPECT_EQ(w.b.server.sql("SELECT b.manager_id::text FROM public.elevators e JOIN public.buildings b "
                                 "ON b.id = e.building_id WHERE e.id = $1", {e.id.toUtf8()}).text(0, 0),
                  managerId);
    shot(page.get(), "elevator_list_small_screen.png");

    // The label drop-down; its first item removes the filter again.
    CommonFilterDropdown* label = page->mobileDropdown("label");
    ASSERT_TRUE(label);
    // Item 0 stands for no label, so a colour's item is its number plus one: yellow, saved as 3,
    // is item 4.
    label->choose(1 + int(page->elevators().first().labelColor));
    EXPECT_EQ(page->filters().label, page->elevators().first().labelColor);
    label->choose(0);
    page->flushRedraw();
    EXPECT_FALSE(page->filters().label);
    EXPECT_EQ(page->mobileModel()->itemCount(), own);

    // No match: the empty text.
    page->setSearch("zzzz-yok");
    page->flushRedraw();
    EXPECT_EQ(page->mobileModel()->itemCount(), 0);
    EXPECT_TRUE(page->listView()->mobileEmptyText()->isVisibleTo(page.get()));
    EXPECT_EQ(page->listView()->mobileEmptyText()->text(), "Asansör bulunamadı");
}

// Builds the screen by name and argument map, as the frame does, instead of calling its
// constructor. A null customerId and inMasterLayout set to true have to give the manager's
// unrestricted list.
TEST(ElevatorListScreen, TheFramesBuilderTableBuildsTheList)
{
    ListWorld w;
    w.signIn("manager");
    auto builders = ScreenBuilders::withServices(w.b.registry);
    ASSERT_TRUE(builders->has("ElevatorListScreen"));
    ScreenBuild build;
    build.args = StateReader(QVariantMap{{"customerId", QVariant()}, {"inMasterLayout", true}});
    build.context = ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevators, &w.b.registry);
    // The builder hands over a bare pointer, so the test takes ownership at once.
    std::unique_ptr<QWidget> built(builders->build("ElevatorListScreen", build));
    auto* screen = qobject_cast<ElevatorListScreen*>(built.get());
    ASSERT_TRUE(screen);
    // Only the rows are compared here, so the side data is not waited for.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isRefreshing(); }, test::kPatienceMs));
    EXPECT_EQ(screen->filteredRows().size(), w.activeElevators());
    screen->leave();
}

TEST(ElevatorListScreen, TableAndCardsShowFiftyRowsAndFiftyMoreNearTheirEnd)
{
    ListWorld w;
    // 110 active copies of a demo elevator beside the firm's own: three pages.
    w.b.server.sql("INSERT INTO public.elevators SELECT (jsonb_populate_record(NULL::public.elevators, to_jsonb(e) || "
                   "jsonb_build_object('id', 'E-PG-' || g, 'name', 'Sayfa ' || lpad(g::text, 3, '0'), "
                   "'serial_number', 'PG-' || g, 'elevator_code', 'PG-' || g, 'qr_code', NULL, 'is_active', true, "
                   "'status', 'active'))).* FROM public.elevators e, generate_series(1, 110) g "
                   "WHERE e.id = 'E-000000101'");
    // Signing in comes after the insert, so that anything loaded during the sign-in already
    // contains the copies.
    w.signIn("manager");
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return ListWorld::settled(*screen); }, test::kPatienceMs));
    const int total = static_cast<int>(w.activeElevators());
    // Between 101 and 150 elevators at 50 a page: the counts 50, 100 and total below hold only if
    // the third page is the last one.
    ASSERT_GT(total, 2 * ElevatorListScreen::kPage);
    ASSERT_LE(total, 3 * ElevatorListScreen::kPage);
    screen->flushRedraw();
    DataTableModel* table = screen->tableModel();
    QScrollBar* page = screen->listView()->tableScroll()->verticalScrollBar();
    // Gives the empty text when the row is hidden, so one comparison checks both its visibility
    // and its words.
    const auto loadingRow = [&] {
        return screen->listView()->loadingRow()->isVisibleTo(screen.get()) ? screen->listView()->loadingText()->text()
                                                                           : QString();
    };
    // The scroll bar's range follows the layout, so events are handled before the drag, or its end
    // would still be that of the shorter list. Handling them again afterwards lets the next page
    // arrive before the counts are read.
    const auto scrollToEnd = [](QScrollBar* bar) {
        QCoreApplication::processEvents(); // the new rows' height first
        test::dragToFoot(bar);
        QCoreApplication::processEvents();
    };

    // The table: 50 rows and the loading row, 50 more each time the page is
    // scrolled near its end, none once every row is shown.
    EXPECT_EQ(table->shownCount(), 50);
    EXPECT_EQ(table->filteredCount(), total);
    EXPECT_EQ(loadingRow(), QString("50 / %1 asansör yüklendi").arg(total));
    scrollToEnd(page);
    EXPECT_EQ(table->shownCount(), 100);
    EXPECT_EQ(loadingRow(), QString("100 / %1 asansör yüklendi").arg(total));
    scrollToEnd(page);
    EXPECT_EQ(table->shownCount(), total);
    EXPECT_FALSE(table->hasMore());
    EXPECT_EQ(loadingRow(), QString());
    // The count grows by whole pages and is not cut to the list's length: with 130 elevators it
    // would be 150 while the table shows 130 rows.
    EXPECT_EQ(screen->displayedCount(), 150);
    // The shown rows are the list in its order, numbered on.
    const QList<Elevator> ordered = screen->filteredRows();
    // The rows on both sides of a page border, and the first and last ones. Numbering runs on
    // across pages, so row 50 shows 51.
    for (int row : {0, 49, 50, total - 1}) {
        EXPECT_EQ(screen->tableModel()->row(row).id, ordered[row].id) << row;
        EXPECT_EQ(table->data(table->index(row, 0), Qt::DisplayRole).toString(), QString::number(row + 1));
    }

    // A new sort starts again at the first page.
    screen->chooseSort(ElevatorSort::fee);
    screen->flushRedraw();
    EXPECT_EQ(table->shownCount(), 50);
    EXPECT_EQ(screen->displayedCount(), 50);

    // The cards: 50 and a loading tile, 50 more when the grid is scrolled near its end.
    screen->setListView(false);
    screen->flushRedraw();
    CardListModel* cards = screen->gridModel();
    EXPECT_EQ(cards->itemCount(), 50);
    EXPECT_TRUE(cards->hasLoadingTile());
    scrollToEnd(screen->gridView()->verticalScrollBar());
    screen->flushRedraw();
    EXPECT_EQ(cards->itemCount(), 100);
    EXPECT_TRUE(cards->hasLoadingTile());
    scrollToEnd(screen->gridView()->verticalScrollBar());
    screen->flushRedraw();
    EXPECT_EQ(cards->itemCount(), total);
    EXPECT_FALSE(cards->hasLoadingTile());
    const QList<Elevator> byFee = screen->filteredRows();
    // The last card exists only once all pages are loaded; its id shows that the pages were added
    // in the list's order.
    EXPECT_EQ(screen->gridModel()->row(total - 1).id, byFee.last().id);
    screen->leave();

    // The count comes back with the saved view state: the list opens with the rows shown before.
    auto again = w.desktop();
    EXPECT_EQ(again->displayedCount(), 150);
    // The cards view was saved along with the count, so the table has to be chosen again. Changing
    // the view leaves the count at 150, and all rows show without scrolling.
    again->setListView(true);
    again->flushRedraw();
    EXPECT_EQ(again->tableModel()->shownCount(), total);
    again->leave();
}
