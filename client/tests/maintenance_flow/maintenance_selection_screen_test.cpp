// The technician's maintenance list through the real local backend with the
// demo firm: the five requests of a load and the 300 s reuse, the groups and
// figures, filters and search, the change stream, the building-name lookups
// with their fallback, what selecting an entry opens, and the list's pull.
#include "maintenance_run/maintenance_run_world.h"

#include "components/filter_widgets.h"
#include "screens/maintenance_run/maintenance_selection_screen.h"
#include "services/maintenance_service.h"
#include "support/widget_finders.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"

#include <QLineEdit>
#include <QSet>
#include <QScrollArea>

using namespace run_test;

namespace {

// The buildings a technician serves, as the backend decides it.
const QByteArray kServedBuildings =
    "(SELECT tb.id FROM public.buildings tb WHERE tb.id::text IN "
    "(SELECT unnest(building_ids) FROM public.profiles WHERE id = $1::uuid) OR tb.primary_technician_id = $1::uuid)";

struct SelectionWorld : RunWorld {
    QStringList opened;
    QList<QVariantMap> openedArgs;
    QStringList locationUpdates;

    MaintenanceSelectionDeps selectionDeps()
    {
        MaintenanceSelectionDeps d = MaintenanceSelectionDeps::fromRegistry(b.registry);
        d.signedInUser = [this] { return auth->currentUser(); };
        d.triggerLocationUpdate = [this](const QString& id) { locationUpdates.append(id); };
        d.page = [this](const QString& screen, const QVariantMap& args) {
            opened.append(screen);
            openedArgs.append(args);
            return stubPage(screen);
        };
        return d;
    }
    MaintenanceSelectionScreen* openList()
    {
        auto* screen = new MaintenanceSelectionScreen(selectionDeps(), ScreenContext::page(&b.registry));
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->fullLoads() > 0 && !screen->isLoading(); }));
        uitest::settle();
        return screen;
    }
    // The technician's elevators as the backend gives them to him.
    QStringList technicianElevators()
    {
        QStringList ids;
        const backend::PgResult r =
            b.server.sql("SELECT e.id::text FROM public.elevators e WHERE e.is_active AND e.building_id IN " +
                             kServedBuildings +
                             " AND NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = e.id "
                             "AND m.is_periodic AND m.maintenance_year = firm.year_of(now()) "
                             "AND m.maintenance_month = firm.month_of(now())) ORDER BY e.id",
                         {technicianId().toUtf8()});
        for (int i = 0; i < r.rows(); ++i)
            ids.append(r.text(i, 0));
        return ids;
    }
};

int shownVirtual(MaintenanceSelectionScreen* s)
{
    int n = 0;
    for (const Maintenance& m : s->filteredMaintenances())
        n += TechnicianMaintenanceListData::isVirtual(m) ? 1 : 0;
    return n;
}

} // namespace

TEST(MaintenanceSelectionScreen, LoadsTogetherReusesForFiveMinutesAndOrdersTheList)
{
    SelectionWorld w;
    // an extra visit of the technician, so that both lists hold something
    const QString extra = w.newMaintenance("assigned");
    w.b.server.clearRequests();
    MaintenanceSelectionScreen* screen = w.openList();

    // the five requests of one load
    EXPECT_EQ(w.b.server.functionCalls("maintenance-operations", "getPendingMaintenancesForTechnician").size(), 1);
    EXPECT_EQ(w.b.server.functionCalls("maintenance-operations", "getActiveTechnicianMaintenances").size(), 1);
    EXPECT_EQ(w.b.server.functionCalls("maintenance-operations", "getMaintenancesFiltered").size(), 1);
    EXPECT_EQ(w.b.server.functionCalls("periodic-operations", "getTechnicianElevatorMaintenanceStatus").size(), 1);
    EXPECT_EQ(w.b.server.functionCalls("elevator-operations", "getActiveElevatorsByTechnician").size(), 1);

    const QList<Maintenance>& shown = screen->filteredMaintenances();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().id, extra) << "the assigned extra visit leads";
    // real entries first, then placeholders; the first periodic entry's number counts everything above it
    bool seenVirtual = false;
    for (const Maintenance& m : shown) {
        if (TechnicianMaintenanceListData::isVirtual(m))
            seenVirtual = true;
        else
            EXPECT_FALSE(seenVirtual) << "a stored visit after a placeholder: " << m.id.toStdString();
    }
    EXPECT_EQ(screen->cards().size(), shown.size());
    for (int i = 0; i < screen->cards().size(); ++i)
        if (shown.at(i).isPeriodic) {
            ASSERT_TRUE(screen->cards().at(i)->numberBadge());
            EXPECT_EQ(screen->cards().at(i)->numberBadge()->text(), QString::number(i + 1));
            break;
        }
    // every placeholder of the overviews is shown from the first load on, but
    // not beside a stored periodic visit of its elevator
    QSet<QString> withVisit;
    for (const Maintenance& m : screen->data().periodic)
        if (!TechnicianMaintenanceListData::isVirtual(m))
            withVisit.insert(m.elevatorId);
    int expectedVirtual = 0;
    for (const PeriodicMaintenanceOverview& o : screen->data().overviews)
        expectedVirtual += withVisit.contains(o.elevatorId) ? 0 : 1;
    EXPECT_EQ(shownVirtual(screen), expectedVirtual);
    // the location update after the first frame, once, for the technician
    EXPECT_EQ(w.locationUpdates, QStringList{w.technicianId()});
    const QString month = QLocale(QLocale::Turkish, QLocale::Turkey).toString(FirmTime::today(), "MMMM yyyy");
    EXPECT_TRUE(test::showsText(screen, month + " Periyodik Bakım Özeti"));
    const auto& d = screen->data();
    const QString rate = d.monthlyTotal < 1 ? QStringLiteral("0.0")
                                            : QString::number(100.0 * d.monthlyCompleted / d.monthlyTotal, 'f', 1);
    EXPECT_EQ(screen->rateText(), rate);

    // within 300 s the refresh fetches nothing
    ASSERT_FALSE(screen->data().periodic.isEmpty());
    ASSERT_FALSE(screen->data().assigned.isEmpty());
    w.b.server.clearRequests();
    test::waitFor(screen->loadData());
    EXPECT_EQ(screen->fullLoads(), 1);
    EXPECT_TRUE(w.b.server.functionCalls("maintenance-operations").isEmpty());
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    screen->grab().save(shotPath("maintenance_selection_list.png"));
}

TEST(MaintenanceSelectionScreen, GroupsFollowMonthsAndLabels)
{
    SelectionWorld w;
    const QStringList elevators = w.technicianElevators();
    ASSERT_GE(elevators.size(), 2) << "the demo technician has elevators still to do this month";
    MaintenanceSelectionScreen* before = w.openList();
    const int excludedBefore = before->data().monthlyExcluded;
    const int totalBefore = before->data().monthlyTotal;
    w.navigator.pop();

    // one never due ([0]) and one red-labelled but due (empty months)
    w.b.server.sql("UPDATE public.elevators SET maintenance_months = '{0}', label_color = 'green' WHERE id = $1",
                   {elevators.at(0).toUtf8()});
    w.b.server.sql("UPDATE public.elevators SET maintenance_months = '{}', label_color = 'red' WHERE id = $1",
                   {elevators.at(1).toUtf8()});
    MaintenanceSelectionScreen* screen = w.openList();
    const auto overviewOf = [&](const QString& id) -> std::optional<PeriodicMaintenanceOverview> {
        for (const auto& o : screen->data().overviews)
            if (o.elevatorId == id)
                return o;
        return std::nullopt;
    };
    const auto never = overviewOf(elevators.at(0));
    const auto red = overviewOf(elevators.at(1));
    // whether they were counted before depends on the demo; their new places do not
    ASSERT_TRUE(never.has_value());
    EXPECT_FALSE(never->maintenanceRequired);
    ASSERT_TRUE(red.has_value());
    EXPECT_TRUE(red->maintenanceRequired);
    EXPECT_GE(screen->data().monthlyExcluded, 2);
    EXPECT_LE(screen->data().monthlyTotal, totalBefore);
    Q_UNUSED(excludedBefore);
    // the off-season placeholder's card says so
    for (ExpandableMaintenanceCard* card : screen->cards())
        if (card->maintenance().elevatorId == elevators.at(0) && card->isVirtual()) {
            EXPECT_TRUE(card->offSeasonLine() && !card->offSeasonLine()->isHidden());
        }

    // "Bekleyen" keeps only placeholders, red and off-season ones included
    screen->setStatusFilter(QStringLiteral("pending_periodic"));
    EXPECT_EQ(shownVirtual(screen), screen->filteredMaintenances().size());
    const auto shownIds = [&] {
        QStringList ids;
        for (const Maintenance& m : screen->filteredMaintenances())
            ids.append(m.elevatorId);
        return ids;
    };
    EXPECT_TRUE(shownIds().contains(elevators.at(0)));
    EXPECT_TRUE(shownIds().contains(elevators.at(1)));
    // the label filter on top: red placeholders only
    screen->setLabelFilter(LabelColor::red);
    EXPECT_TRUE(shownIds().contains(elevators.at(1)));
    EXPECT_FALSE(shownIds().contains(elevators.at(0)));
    for (const Maintenance& m : screen->filteredMaintenances())
        EXPECT_EQ(screen->data().labelColors.value(m.elevatorId), LabelColor::red);
    // filters alone emptying the list: "Bakım bulunmuyor"
    screen->setStatusFilter(QStringLiteral("in_progress"));
    uitest::settle();
    EXPECT_TRUE(screen->emptyView()->isVisible());
    EXPECT_EQ(screen->emptyTitle()->text(), "Bakım bulunmuyor");
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    screen->grab().save(shotPath("maintenance_selection_empty.png"));
}

// A periodic visit done on the month's first or last day is that month's:
// the list counts it as done and no longer offers its elevator, at the days
// where months, years and a leap day end (the firm's day, whatever UTC's is).
TEST(MaintenanceSelectionScreen, AVisitOnTheMonthsFirstOrLastDayCountsForThatMonth)
{
    SelectionWorld w;
    const QString elevator = w.text(
        "SELECT e.id FROM public.elevators e WHERE e.technician_id = $1::uuid AND e.is_active AND e.include_in_maintenance "
        "AND e.label_color IN ('green', 'blue') AND cardinality(e.maintenance_months) = 12 ORDER BY e.id LIMIT 1",
        {w.technicianId().toUtf8()});
    ASSERT_FALSE(elevator.isEmpty());
    const struct {
        QDateTime now;
        QDateTime visit;
    } days[] = {
        {FirmTime::wallTime(QDate(2026, 12, 31), QTime(18, 0)), FirmTime::wallTime(QDate(2026, 12, 31), QTime(10, 0))},
        {FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 30)), FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 10))},
        {FirmTime::wallTime(QDate(2027, 1, 31), QTime(18, 0)), FirmTime::wallTime(QDate(2027, 1, 31), QTime(10, 0))}, // a Sunday
        {FirmTime::wallTime(QDate(2027, 2, 1), QTime(9, 0)), FirmTime::wallTime(QDate(2027, 2, 1), QTime(8, 0))},    // a Monday
        {FirmTime::wallTime(QDate(2027, 2, 28), QTime(18, 0)), FirmTime::wallTime(QDate(2027, 2, 28), QTime(10, 0))},
        {FirmTime::wallTime(QDate(2028, 2, 29), QTime(23, 30)), FirmTime::wallTime(QDate(2028, 2, 29), QTime(23, 0))},
        {FirmTime::wallTime(QDate(2027, 3, 31), QTime(18, 0)), FirmTime::wallTime(QDate(2027, 3, 31), QTime(10, 0))},
    };
    for (const auto& day : days) {
        SCOPED_TRACE(day.now.toString(Qt::ISODate).toStdString());
        FirmTime::FixedNow clock(day.now);
        const QByteArray month = QByteArray::number(day.visit.date().month());
        const QByteArray year = QByteArray::number(day.visit.date().year());
        w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1 AND maintenance_month = $2::int "
                       "AND maintenance_year = $3::int",
                       {elevator.toUtf8(), month, year});
        MaintenanceSelectionScreen* before = w.openList();
        const int doneBefore = before->data().monthlyCompleted;
        w.navigator.pop();
        const QString visit = w.text(
            "INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic, maintenance_month, "
            "maintenance_year, start_time, end_time) VALUES ($1, $2::timestamptz, 'completed', $3::uuid, true, $4::int, "
            "$5::int, $2::timestamptz, $2::timestamptz + interval '20 minutes') RETURNING id::text",
            {elevator.toUtf8(), FirmTime::toWire(day.visit).toUtf8(), w.technicianId().toUtf8(), month, year});
        MaintenanceSelectionScreen* screen = w.openList();
        EXPECT_EQ(screen->data().monthlyCompleted, doneBefore + 1);
        bool listed = false;
        for (const Maintenance& m : screen->data().periodic)
            listed = listed || m.id == visit;
        EXPECT_TRUE(listed) << "the done visit is in the month's list";
        for (const PeriodicMaintenanceOverview& o : screen->data().overviews)
            EXPECT_NE(o.elevatorId, elevator) << "the elevator is still offered";
        w.navigator.pop();
    }
}

TEST(MaintenanceSelectionScreen, SearchAndDistrictFilterAfterTheLookups)
{
    SelectionWorld w;
    MaintenanceSelectionScreen* screen = w.openList();
    ASSERT_FALSE(screen->filteredMaintenances().isEmpty());
    const Maintenance first = screen->filteredMaintenances().first();
    const QString building = screen->data().buildingName(first.elevatorId);
    ASSERT_NE(building, "Yükleniyor...");

    // typed into the field: applied 400 ms after the last key
    QTest::keyClicks(screen->searchBar()->field(), building.left(5).toUpper());
    ASSERT_TRUE(waitUntil([&] {
        const QList<Maintenance>& shown = screen->filteredMaintenances();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const Maintenance& m) {
            const auto& d = screen->data();
            const QString q = building.left(5).toLower();
            return d.buildingName(m.elevatorId).toLower().contains(q) || d.elevatorName(m.elevatorId).toLower().contains(q) ||
                   d.address(m.elevatorId).toLower().contains(q) || d.district(m.elevatorId).toLower().contains(q) ||
                   m.elevatorId.contains(q) || m.description.value_or("").toLower().contains(q) ||
                   d.serialNumber(m.elevatorId).toLower().contains(q) || m.notes.value_or("").toLower().contains(q);
        });
    }));
    test::waitFor(screen->applySearch(QStringLiteral("zzzz-yok")));
    uitest::settle();
    EXPECT_EQ(screen->emptyTitle()->text(), "Arama sonucu bulunamadı");
    screen->searchBar()->field()->clear();
    uitest::settle();
    EXPECT_FALSE(screen->filteredMaintenances().isEmpty());

    // a district keeps its own elevators only
    const QString district = screen->data().districts.value(first.elevatorId);
    ASSERT_FALSE(district.isEmpty());
    EXPECT_TRUE(screen->districtChoices().contains(district));
    screen->setDistrictFilter(district);
    for (const Maintenance& m : screen->filteredMaintenances())
        EXPECT_EQ(screen->data().districts.value(m.elevatorId), district);
}

TEST(MaintenanceSelectionScreen, NamesAVisitOfAnElevatorOutsideTheTechniciansBuildings)
{
    SelectionWorld w;
    // a visit of an elevator the technician does not serve: named from the visit's own rows or a lookup
    const QString foreign = w.text("SELECT e.id FROM public.elevators e WHERE e.building_id NOT IN " + kServedBuildings +
                                       " ORDER BY e.id LIMIT 1",
                                   {w.technicianId().toUtf8()});
    ASSERT_FALSE(foreign.isEmpty());
    w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic) "
           "VALUES ($1, now(), 'assigned', $2::uuid, false) RETURNING id::text",
           {foreign.toUtf8(), w.technicianId().toUtf8()});
    const backend::PgResult expected = w.b.server.sql(
        "SELECT bl.name, bl.district, e.serial_number FROM public.elevators e JOIN public.buildings bl ON "
        "bl.id = e.building_id WHERE e.id = $1",
        {foreign.toUtf8()});
    MaintenanceSelectionScreen* screen = w.openList();
    EXPECT_EQ(screen->data().buildingName(foreign), expected.text(0, 0));
    EXPECT_EQ(screen->data().district(foreign), expected.text(0, 1));
    EXPECT_EQ(screen->data().serialNumber(foreign), expected.text(0, 2));
}

TEST(MaintenanceSelectionScreen, FollowsTheChangeStreamAndOpensWhatAnEntryIs)
{
    SelectionWorld w;
    MaintenanceSelectionScreen* screen = w.openList();
    const int before = int(screen->data().assigned.size());

    // a manager's new extra visit for this technician reaches the open list
    Maintenance m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.elevatorId = w.text("SELECT e.id FROM public.elevators e WHERE e.is_active AND e.building_id IN " +
                              kServedBuildings + " AND coalesce(e.label_color, 'green') NOT IN ('red', 'yellow') "
                              "ORDER BY e.id LIMIT 1",
                          {w.technicianId().toUtf8()});
    m.date = FirmTime::now();
    m.status = MaintenanceStatus::ASSIGNED;
    m.technicianId = w.technicianId();
    m.isPeriodic = false;
    m.description = QStringLiteral("Kapı kontrolü");
    test::waitFor(w.b.registry.get<MaintenanceService>().createMaintenance(m));
    ASSERT_TRUE(waitUntil([&] { return screen->changeEvents() > 0 && screen->data().assigned.size() == before + 1; }));
    EXPECT_EQ(screen->fullLoads(), 1) << "an event is no full load";

    // a placeholder opens the elevator's read-only detail, a stored visit its maintenance detail
    std::optional<Maintenance> placeholder, stored;
    for (const Maintenance& e : screen->filteredMaintenances()) {
        if (TechnicianMaintenanceListData::isVirtual(e) && !placeholder)
            placeholder = e;
        if (!TechnicianMaintenanceListData::isVirtual(e) && !stored)
            stored = e;
    }
    ASSERT_TRUE(placeholder && stored);
    test::waitFor(screen->selectMaintenance(*placeholder));
    ASSERT_EQ(w.opened.value(0), "elevator/ElevatorDetailScreen");
    w.navigator.pop();
    QCoro::connect(screen->selectMaintenance(*stored), screen, [] {});
    ASSERT_TRUE(waitUntil([&] { return w.opened.size() == 2; }));
    EXPECT_EQ(w.opened.at(1), "MaintenanceDetailScreen");
    EXPECT_EQ(w.openedArgs.at(1).value("maintenanceId").toString(), stored->id);
    EXPECT_FALSE(w.openedArgs.at(1).value("isDesktop").toBool());
    w.navigator.pop(false);
    uitest::settle();
}

TEST(MaintenanceSelectionScreen, PullingTheListLoadsAgainPastTheReuseButTheEmptyViewDoesNotPull)
{
    SelectionWorld w;
    w.newMaintenance("assigned"); // both lists hold something: the reuse applies
    // the service's own first list is in before the screen listens, so no
    // change event's reads can fall among the pulls' requests counted below
    ASSERT_TRUE(waitUntil([&] { return w.b.registry.get<MaintenanceService>().initialLoadFinished(); }));
    QDateTime clock = FirmTime::now();
    MaintenanceSelectionDeps deps = w.selectionDeps();
    deps.now = [&clock] { return clock; };
    auto* screen = new MaintenanceSelectionScreen(deps, ScreenContext::page(&w.b.registry));
    w.navigator.push(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->fullLoads() == 1 && !screen->isLoading(); }));
    uitest::settle();
    ASSERT_EQ(screen->changeEvents(), 0);
    auto* pull = screen->findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    QWidget* list = pull->host();
    ASSERT_TRUE(list->isVisible());

    // within 300 s the pull fetches nothing
    w.b.server.clearRequests();
    uitest::PullOutcome pulled = uitest::pullToRefresh(list);
    EXPECT_TRUE(pulled.started);
    EXPECT_TRUE(pulled.finished);
    EXPECT_EQ(screen->fullLoads(), 1);
    EXPECT_TRUE(w.b.server.functionCalls("maintenance-operations").isEmpty());

    // later it is a full load; the overviews answer only after the
    // indicator's shortest turn, so a turn that ignored the load ends first
    clock = clock.addSecs(MaintenanceSelectionScreen::reuseSeconds + 1);
    w.b.server.faults().delayAction("periodic-operations", "getTechnicianElevatorMaintenanceStatus",
                                    std::chrono::milliseconds(3 * PullToRefresh::kShortestSpinMs));
    int loadsAtFinish = 0;
    pulled = uitest::pullToRefresh(list, [&] { loadsAtFinish = screen->fullLoads(); });
    w.b.server.faults().clearAll();
    EXPECT_TRUE(pulled.started);
    EXPECT_TRUE(pulled.finished);
    EXPECT_EQ(loadsAtFinish, 2);
    EXPECT_EQ(w.b.server.functionCalls("periodic-operations", "getTechnicianElevatorMaintenanceStatus").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));

    // a search that finds nothing shows the empty view, which has no pull
    test::waitFor(screen->applySearch(QStringLiteral("hiçbir bakımda geçmeyen metin")));
    ASSERT_TRUE(screen->emptyView()->isVisible());
    clock = clock.addSecs(MaintenanceSelectionScreen::reuseSeconds + 1);
    QSignalSpy started(pull, &PullToRefresh::refreshStarted);
    uitest::pullDown(screen->emptyView());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(screen->fullLoads(), 2);
}
