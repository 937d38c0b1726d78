// Every path that writes maintenances and issues stores its rows as the
// program reads them: the demo data, the edge actions, the procedures and the
// table writes the program falls back to when an action gives no answer. Each
// row written through a path is read back by the program's reader with no
// column taken for its default, and shown by the list screen of its kind.
#include "home/home_world.h"

#include "enums/link_type.h"
#include "functions/fault_injection.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "screens/issues/active_issues_screen.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/maintenance_service.h"
#include "utils/firm_time.h"
#include "utils/row_reading.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>

using namespace home_test;

namespace {

// One world serves all the paths of a test, so a path sees the rows written before it and any
// fault still set on the server. A path that sets a fault therefore has to clear it before the
// next one starts.
struct OperationsWorld : HomeWorld {
    QTemporaryDir dir;
    QString managerId, technicianId, technicianName;

    // The manager is signed in and stays the acting user. The technician is only a profile read
    // from the database, whose id and name go into the records.
    OperationsWorld()
    {
        signIn(QStringLiteral("manager"));
        // Read after the sign-in, as the id is taken from the current user; without one it stays
        // empty.
        managerId = auth->currentUser() ? auth->currentUser()->id : QString();
        // Id and name come from one row, so they belong to the same person, and the order by name
        // gives the same technician on each run over the same data.
        const backend::PgResult t = b.server.sql("SELECT id::text, name FROM public.profiles WHERE role = 'technician' "
                                                 "AND is_active ORDER BY name LIMIT 1");
        technicianId = t.text(0, 0);
        technicianName = t.text(0, 1);
    }
    // Covers a path that ends between setting its fault and clearing it. This destructor runs
    // before the one of HomeWorld, so the server is still there to be called.
    ~OperationsWorld() { b.server.faults().clearAll(); }

    QStringList ids(const QByteArray& sql) { return column(sql); }
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    IMaintenanceService& maintenances() { return b.registry.get<IMaintenanceService>(); }
    // The concrete service, through which the paths call createMaintenance and
    // createMaintenanceByManager; starting, assigning and completing go through the interface.
    MaintenanceService& planner() { return b.registry.get<MaintenanceService>(); }
    IIssueService& issues() { return b.registry.get<IIssueService>(); }
    // An elevator in service, each call another; for a periodic visit one whose visit this month is still to come.
    QString elevatorFor(bool periodic)
    {
        // Any visit of the month rules the elevator out, periodic or not and whatever its status.
        // Month and year are compared together, so a visit in May of last year does not rule it
        // out this May.
        const QByteArray due = periodic ? "AND NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = e.id "
                                          "AND m.maintenance_month = firm.month_of(now()) "
                                          "AND m.maintenance_year = firm.year_of(now())) "
                                        : "";
        // The ids already given out go in as one Postgres array literal: "{}" on the first call,
        // which excludes nothing, then "{a,b}" after a and b were handed out. The coalesce keeps
        // elevators without a label colour, since NULL NOT IN (...) is not true and would drop
        // them.
        const QString id = b.server.sql(
            "SELECT e.id FROM public.elevators e WHERE e.is_active AND e.status = 'active' AND e.include_in_maintenance "
            "AND lower(coalesce(e.label_color, '')) NOT IN ('red', 'yellow') " + due +
            "AND NOT (e.id = ANY($1::text[])) ORDER BY e.id LIMIT 1",
            {"{" + used.join(',').toUtf8() + "}"}).text(0, 0);
        // A non-fatal check, as gtest's ASSERT macros cannot be used in a function that returns a
        // value; the path goes on with an empty id.
        EXPECT_FALSE(id.isEmpty()) << "no elevator left for the path";
        // Noted at once, so the next call in this world cannot return the same elevator, even when
        // the visit for this one is never stored.
        used.append(id);
        return id;
    }
    QStringList used;

    // A visit the technician made, as the program's record of it.
    Maintenance visit(const QString& elevatorId, bool periodic)
    {
        // The record describes a visit already under way. A path that wants an assigned or a
        // pending one changes the status and takes out the fields such a visit does not have yet.
        Maintenance m;
        m.elevatorId = elevatorId;
        m.date = FirmTime::now();
        // Copied from the date and not read from the clock again, so date, planned time and start
        // are the same instant.
        m.scheduledDate = m.date;
        m.status = MaintenanceStatus::IN_PROGRESS;
        m.startTime = m.date;
        m.technicianId = technicianId;
        m.technicianName = technicianName;
        m.description = QStringLiteral("Aylık bakım");
        m.isPeriodic = periodic;
        // Month and year are fields of their own beside the date, and they are what elevatorFor()
        // looks at when it searches for an elevator without a visit this month.
        m.maintenanceMonth = FirmTime::today().month();
        m.maintenanceYear = FirmTime::today().year();
        return m;
    }
    // The technician starts the visit (a visit not under way is completed by nobody) and completes it.
    void complete(const QString& maintenanceId)
    {
        // Waited for before the completion is sent, as the completion depends on the new status. A
        // visit sent as IN_PROGRESS gets the same status once more, which lets one helper serve
        // visits created in different states.
        test::waitFor(maintenances().updateMaintenanceState(maintenanceId, std::nullopt, MaintenanceStatus::IN_PROGRESS, {}));
        // One item with exactly one of its three answers true, so the completed row holds a
        // checklist that is not empty.
        const QJsonArray checklist{QJsonObject{{"title", "Makine dairesi kontrolü"}, {"is_suitable", true},
                                               {"is_unsuitable", false}, {"is_not_applicable", false}}};
        const QJsonArray parts{QJsonObject{{"name", "Kapı kontağı"}, {"quantity", 1}, {"unit", "ad."}}};
        // The call is the same whether the action answers or not: completedByTheProcedure() only
        // sets a fault before it, and the service chooses the way.
        test::waitFor(maintenances().completeMaintenance(maintenanceId, checklist, QStringLiteral("Sorun yok."),
                                                         QStringLiteral("Halatlar ölçülecek."), {}, parts));
    }
    // Without an answer from the action (a 5xx): the program falls back.
    void withoutAnswer(const QString& function, const QString& action)
    {
        // The fault is set for one action of one function, so a path can let a single step fail
        // and have the others answered. Clearing is broader: clearAll() removes every fault at
        // once.
        b.server.faults().failAction(function, action, QStringLiteral("Function down"), 503);
    }
};

// Maintenances -------------------------------------------------------------------------

using MaintenancePath = std::function<QStringList(OperationsWorld&)>;

// Has to be the first path of its test. It takes the three latest completed visits whoever wrote
// them, and the visits of the other paths are dated now, so run later it would return those in
// place of the demo data.
QStringList seededVisits(OperationsWorld& w)
{
    return w.ids("SELECT id::text FROM public.maintenances WHERE status = 'completed' ORDER BY date DESC, id LIMIT 3");
}

// started with the action, completed with the action
QStringList startedAndCompleted(OperationsWorld& w)
{
    // elevatorFor(true) goes with a periodic visit: the elevator must not have a visit in the
    // month that visit() puts into the record.
    const Maintenance started = test::waitFor(w.maintenances().createPeriodicMaintenance(w.visit(w.elevatorFor(true), true)));
    EXPECT_FALSE(started.id.isEmpty());
    w.complete(started.id);
    return {started.id};
}

// created by the manager with the action, completed by the procedure
QStringList completedByTheProcedure(OperationsWorld& w)
{
    Maintenance assigned = w.visit(w.elevatorFor(false), false);
    assigned.status = MaintenanceStatus::ASSIGNED;
    // An assigned visit has not begun, so the start time set by visit() is removed; complete()
    // later moves the visit to IN_PROGRESS.
    assigned.startTime.reset();
    const Maintenance created = test::waitFor(w.planner().createMaintenanceByManager(assigned, w.managerId));
    // Set after the visit was created and for the completion alone, so the creation is still
    // answered by its action.
    w.withoutAnswer("maintenance-operations", "completeMaintenance");
    w.complete(created.id);
    // Left in place, the fault would also send the next path's completion to the procedure, and
    // that path is there to complete with the action.
    w.b.server.faults().clearAll();
    return {created.id};
}

// inserted into the table, assigned by the procedure, completed with the action
QStringList insertedAndAssignedByTheProcedure(OperationsWorld& w)
{
    Maintenance planned = w.visit(w.elevatorFor(false), false);
    planned.status = MaintenanceStatus::PENDING;
    planned.startTime.reset();
    // Id and name are both taken out, so the technician that the test later finds on this visit
    // can only have come from the assignment below.
    planned.technicianId.reset();
    planned.technicianName.reset();
    // With createMaintenance failing, the service writes the row into the table itself.
    w.withoutAnswer("maintenance-operations", "createMaintenance");
    const Maintenance created = test::waitFor(w.planner().createMaintenance(planned));
    // Each step gets its own fault: the one for the creation is removed before the one for the
    // assignment is set, and that one is removed before complete(), which is to be answered by the
    // action.
    w.b.server.faults().clearAll();
    w.withoutAnswer("maintenance-operations", "assignMaintenance");
    test::waitFor(w.maintenances().assignMaintenance(created.id, w.technicianId, w.technicianName));
    w.b.server.faults().clearAll();
    w.complete(created.id);
    return {created.id};
}

// Issues -------------------------------------------------------------------------------

QStringList seededIssues(OperationsWorld& w)
{
    // The oldest open issues come first, so issues reported by other paths a moment ago sort
    // behind the demo data.
    return w.ids("SELECT id::text FROM public.issues WHERE status IN ('reported', 'inProgress', 'paused') "
                 "AND NOT is_archived ORDER BY reported_at, id LIMIT 3");
}

// Builds the issue without storing it and leaves its id unset. The title is also the key by which
// two of the paths find their row again, so each path needs a title of its own.
Issue fault(OperationsWorld& w, const QString& title)
{
    // Id and building name are read from one row, so they agree. The same elevator comes back on
    // each call; unlike the visits, the issues here can share one.
    const backend::PgResult e = w.b.server.sql("SELECT id, building_name FROM public.elevators WHERE is_active "
                                               "AND status = 'active' ORDER BY id LIMIT 1");
    Issue i;
    i.elevatorId = e.text(0, 0);
    i.buildingName = e.text(0, 1);
    i.title = title;
    i.description = title + QStringLiteral(": kabin kapısı geç kapanıyor.");
    i.technicianId = w.technicianId;
    i.technicianName = w.technicianName;
    i.category = QStringLiteral("Kapı");
    i.severity = IssueSeverity::MEDIUM;
    i.detectedBy = QStringLiteral("technician");
    i.isUrgent = true;
    return i;
}

QStringList reportedWithTheAction(OperationsWorld& w)
{
    test::waitFor(w.issues().addIssue(fault(w, QStringLiteral("Eylemle bildirilen arıza"))));
    // The result of addIssue() is not used, so the row is looked up by its title. The text must
    // stay equal to the one given to fault(), or the path counts as having written nothing.
    return w.ids("SELECT id::text FROM public.issues WHERE title = 'Eylemle bildirilen arıza'");
}

QStringList insertedIntoTheTable(OperationsWorld& w)
{
    // The failing createIssue makes the service insert the row into the table; the fault is
    // cleared before the next path reports its issue.
    w.withoutAnswer("issue-operations", "createIssue");
    test::waitFor(w.issues().addIssue(fault(w, QStringLiteral("Tabloya yazılan arıza"))));
    w.b.server.faults().clearAll();
    return w.ids("SELECT id::text FROM public.issues WHERE title = 'Tabloya yazılan arıza'");
}

QStringList foundDuringAMaintenance(OperationsWorld& w)
{
    // The visit has to be in the demo data, as no path of the issue test creates one. Which visit
    // it is does not matter, but with none the empty id would fail the ::uuid cast in the next
    // query.
    const QString maintenance = w.text("SELECT id::text FROM public.maintenances WHERE status = 'inProgress' LIMIT 1");
    Issue i = fault(w, QStringLiteral("Bakımda bulunan arıza"));
    // Replaces the elevator chosen by fault() with the one of the visit, so that the issue and the
    // maintenance it was found in name the same elevator.
    i.elevatorId = w.text("SELECT elevator_id FROM public.maintenances WHERE id = $1::uuid", {maintenance.toUtf8()});
    i.detectedDuringMaintenanceId = maintenance;
    const Issue created = test::waitFor(w.issues().createIssueFromMaintenance(i, maintenance, LinkType::issueDetected));
    // An issue that comes back without an id gives an empty list, which writeThrough() reports as
    // a path that wrote nothing.
    return created.id ? QStringList{*created.id} : QStringList{};
}

// Runs the paths in the order of the list, all in the same world, and returns the ids under each
// path's name. Callers name the Path type themselves, since it cannot be deduced from a braced
// list.
template <typename Path>
QList<std::pair<const char*, QStringList>> writeThrough(OperationsWorld& w,
                                                        const std::vector<std::pair<const char*, Path>>& paths)
{
    QList<std::pair<const char*, QStringList>> written;
    for (const auto& [name, write] : paths) {
        // Adds the path's name to each failure until the end of the turn, including those raised
        // inside the path's own helpers.
        SCOPED_TRACE(name);
        const QStringList ids = write(w);
        // Not fatal, so the remaining paths still run. It is needed here because the loops at the
        // end of the tests have nothing to check for an empty list and would pass over it.
        EXPECT_FALSE(ids.isEmpty()) << "the path wrote nothing";
        written.append({name, ids});
    }
    return written;
}

// For records whose id is optional, such as Issue; a missing id becomes an empty string, so the
// list keeps one entry per record.
template <typename Record>
QStringList recordIds(const QList<Record>& records)
{
    QStringList out;
    for (const Record& r : records)
        out.append(r.id.value_or(QString()));
    return out;
}

// Maintenance holds its id as a plain string, without value_or(). The compiler prefers this
// overload to the template for a list of maintenances.
QStringList recordIds(const QList<Maintenance>& records)
{
    QStringList out;
    for (const Maintenance& r : records)
        out.append(r.id);
    return out;
}

} // namespace

TEST(WritePaths, MaintenancesOfEveryPathReadWithoutDefaultsAndShowInTheHistory)
{
    OperationsWorld w;
    const auto written = writeThrough<MaintenancePath>(w, {
        {"demo data", seededVisits},
        {"start and completion actions", startedAndCompleted},
        {"completion procedure", completedByTheProcedure},
        {"table insert and assignment procedure", insertedAndAssignedByTheProcedure},
    });
    // Taken after all the writing, so only the readings from here on are counted: the service's
    // list and the screen. The counters are compared with these values and not with zero, as they
    // may already have counted earlier readings.
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();

    const QList<Maintenance> read = test::waitFor(w.maintenances().getMaintenances());
    MaintenanceHistoryStore::copy().forget();
    MaintenanceHistoryDeps deps = maintenanceHistoryDeps(w.b.registry);
    // Points the exports at the temporary folder, which is removed together with the world.
    deps.exports.programFolder = w.dir.path();
    auto history = std::make_unique<MaintenanceHistoryScreen>(
        deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::maintenance, &w.b.registry));
    history->resize(1500, 1000);
    history->show();
    // Both conditions are needed: a screen that has not begun to load is not loading either, and
    // only the rows show that the load is over.
    ASSERT_TRUE(waitUntil([&] { return !history->isLoading() && !history->maintenances().isEmpty(); }, 30000));
    // The filtered list and not the loaded one: a visit has to pass the filter the history opens
    // with to count as shown.
    const QStringList shown = recordIds(history->filteredMaintenances());

    for (const auto& [name, ids] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : ids) {
            EXPECT_TRUE(shown.contains(id)) << "maintenance " << id.toStdString() << " is not in the history";
            for (const Maintenance& m : read)
                if (m.id == id) {
                    // Holds for each path: the demo visits were selected as completed, and the
                    // others went through complete(). The end time is never set by visit(), so it
                    // comes from the completion.
                    EXPECT_EQ(m.status, MaintenanceStatus::COMPLETED) << id.toStdString();
                    EXPECT_TRUE(m.endTime.has_value()) << id.toStdString();
                    EXPECT_TRUE(m.technicianId.has_value()) << id.toStdString();
                    EXPECT_FALSE(m.elevatorId.isEmpty()) << id.toStdString();
                }
        }
    }
    // nothing any path stored needed a default to be read
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    // A row the reader leaves out would be missing from the list read above and so escape the
    // field checks; this count makes it visible.
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
    MaintenanceHistoryStore::copy().forget();
}

TEST(WritePaths, IssuesOfEveryPathReadWithoutDefaultsAndShowInTheActiveList)
{
    using IssuePath = std::function<QStringList(OperationsWorld&)>;
    OperationsWorld w;
    const auto written = writeThrough<IssuePath>(w, {
        {"demo data", seededIssues},
        {"report action", reportedWithTheAction},
        {"table insert", insertedIntoTheTable},
        {"procedure of an issue found during a maintenance", foundDuringAMaintenance},
    });
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();

    const QList<Issue> read = test::waitFor(w.issues().getAllIssues());
    ActiveIssuesDeps deps;
    // The screen gets bare pointers into the world. The world is declared before it and so
    // destroyed after it, an order that has to stay.
    deps.backend = &w.issues();
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.auth = w.auth.get();
    w.routes.navigateToActiveIssues();
    auto active = std::make_unique<ActiveIssuesScreen>(
        deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::issues, &w.b.registry));
    active->resize(1500, 1000);
    active->show();
    ASSERT_TRUE(waitUntil([&] { return !active->isLoading() && !active->loadedIssues().isEmpty(); }, 30000));
    // the list shows one status at a time: the reported ones first
    QStringList shown;
    // The ids of both rounds are added up, so an issue counts as shown when it appears under
    // either status.
    for (IssueStatus status : {IssueStatus::faulty, IssueStatus::inProgress}) {
        active->chooseStatus(status);
        // the server reads each status's range
        ASSERT_TRUE(waitUntil([&] { return !active->isLoading() && !active->isRefreshing() && !active->isFetchingNames(); }));
        // Read only after the wait; earlier the screen could still hold the rows of the status
        // chosen before.
        shown += recordIds(active->filteredIssues());
    }

    for (const auto& [name, ids] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : ids) {
            EXPECT_TRUE(shown.contains(id)) << "issue " << id.toStdString() << " is not in the active list";
            for (const Issue& i : read)
                if (i.id == id) {
                    EXPECT_FALSE(i.title.isEmpty()) << id.toStdString();
                    EXPECT_FALSE(i.elevatorId.isEmpty()) << id.toStdString();
                    EXPECT_FALSE(i.buildingName.isEmpty()) << id.toStdString();
                }
        }
    }
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
}
