/*
 * Checks a MaintenanceService over the test backend: how it loads and streams its list, when a
 * read falls back to another one, and what creating a maintenance does. The fixture signs in a
 * manager and supplies a building with a green elevator; rows are inserted directly and read back
 * through the facade. Faults are set per action of the server function, and the record of requests
 * shows which way an answer came, which the result alone cannot tell. Creations are followed to
 * the stored row and to the hooks they ran.
 */
#include "operations_fixture.h"

#include "services/core/query_builder.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/maintenance_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "services/supabase/supabase_maintenance_service.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

using namespace ops_test;

namespace {

const QString kFacadeFunction = QStringLiteral("maintenance-operations");

// Records the hooks it is asked to run (the note bridge is built elsewhere).
class MaintenanceHookRecorder : public ISystemIntegrationHooks {
public:
    QCoro::Task<void> onIssueUpdated(Issue) override { co_return; }
    QCoro::Task<void> onIssueAssigned(Issue) override { co_return; }
    QCoro::Task<void> onManagerCreatedIssue(Issue, QString) override { co_return; }
    QCoro::Task<void> onMaintenanceAssigned(Maintenance maintenance) override
    {
        assigned.append(maintenance.id);
        co_return;
    }
    QCoro::Task<void> onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId) override
    {
        // Joins the two ids with a slash, so one entry shows which record was announced for which
        // manager.
        managerCreated.append(maintenance.id + QLatin1Char('/') + managerUserId);
        co_return;
    }
    QStringList assigned;
    QStringList managerCreated;
};

class MaintenanceFacadeTest : public OperationsTest {
protected:
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");
    TestUser technician = createUser("technician", {}, {}, {}, "Tolga Teknisyen");
    // Declaration order counts: members are initialised from top to bottom, and the elevator below
    // needs the building's id.
    QString building = insertBuilding();
    QString green = insertElevator(building, "green");
    SupabaseMaintenanceService backendMaintenances{*client, edge};
    SupabaseElevatorService elevators{*client, edge};
    MaintenanceHookRecorder hooks;
    std::unique_ptr<MaintenanceService> facade;

    void SetUp() override
    {
        signIn(manager);
        // Built only after the sign-in, so the facade starts with the manager's session. The first
        // test leaves the last argument at its default and gets a facade that loads its list on
        // its own.
        facade =
            std::make_unique<MaintenanceService>(backendMaintenances, elevators, edge, *client, &hooks, false);
    }

    // An assigned visit dated now. No id is set, so the one a test reads afterwards comes from the
    // creation, and without a technician the assigned hook has nobody to run for.
    Maintenance record(const QString& elevatorId, std::optional<QString> technicianId = std::nullopt)
    {
        Maintenance m;
        m.elevatorId = elevatorId;
        m.date = FirmTime::now();
        m.status = MaintenanceStatus::ASSIGNED;
        m.technicianId = technicianId;
        return m;
    }
};

TEST_F(MaintenanceFacadeTest, TheFirstLoadFillsTheListAndItsStream)
{
    // The row has to exist before the service is built: the load starts without being asked, and a
    // later row could miss it.
    const QString id = insertMaintenance(green);
    MaintenanceService loading(backendMaintenances, elevators, edge, *client, &hooks);
    QList<Maintenance> streamed;
    QObject listener;
    loading.maintenanceStream().listen(&listener, [&streamed](const QList<Maintenance>& l) { streamed = l; });
    // The load is still running when the constructor returns, so the test spins until it has
    // finished before it reads the list.
    ASSERT_TRUE(spinUntil([&] { return loading.initialLoadFinished(); }));
    ASSERT_EQ(loading.maintenances().size(), 1);
    EXPECT_EQ(loading.maintenances().first().id, id);
    EXPECT_EQ(streamed.size(), 1);
}

TEST_F(MaintenanceFacadeTest, BatchStatusAsksTheServerOnceAndFallsBackPerElevator)
{
    const QString withRepair = insertElevator(building, "blue");
    const QString periodicOnly = insertElevator(building, "blue");
    const QString pausedOnly = insertElevator(building, "blue");
    insertMaintenance(withRepair, {{"status", "scheduled"}});
    insertMaintenance(periodicOnly, {{"status", "inProgress"}, {"is_periodic", true}});
    insertMaintenance(pausedOnly, {{"status", "paused"}});
    // A scheduled visit that is not periodic gives true. A periodic one in progress, a paused one
    // and an elevator without visits give false. Every id asked for has an entry, so one left out
    // of the answer fails the comparison.
    const QHash<QString, bool> expected{{withRepair, true}, {periodicOnly, false}, {pausedOnly, false}, {green, false}};
    const QStringList ids{withRepair, periodicOnly, pausedOnly, green};

    calls.clear();
    // With no ids there is nothing to ask: the answer is empty and no request goes out.
    EXPECT_TRUE(test::waitFor(facade->checkBatchMaintenanceStatus({})).isEmpty());
    EXPECT_EQ(calls.paths().size(), 0);

    EXPECT_EQ(test::waitFor(facade->checkBatchMaintenanceStatus(ids)), expected);
    EXPECT_EQ(calls.count("/functions/v1/maintenance-operations"), 1);

    // a refusal, with 200 or 400, is final: its words, and no reads in its place
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction(kFacadeFunction, "checkBatchMaintenanceStatus", "Toplu kontrol yapılamaz", status);
        // Cleared in each round, so the count of table reads belongs to this refused call alone.
        calls.clear();
        EXPECT_EQ(errorOf([&] { test::waitFor(facade->checkBatchMaintenanceStatus(ids)); }), "Toplu kontrol yapılamaz");
        EXPECT_EQ(calls.count("/rest/v1/"), 0);
    }

    // A 500 is taken as no answer rather than as a refusal, so the facade works out the same
    // result itself, with a read for each of the four elevators.
    server.faults().failAction(kFacadeFunction, "checkBatchMaintenanceStatus", "Sunucu hatası", 500);
    LogCapture log;
    EXPECT_EQ(test::waitFor(facade->checkBatchMaintenanceStatus(ids)), expected) << "one read per elevator";
    EXPECT_TRUE(log.contains("Edge Function batch check got no answer, falling back to parallel RPC: "));
    EXPECT_TRUE(log.contains("Parallel RPC maintenance check complete: 4 elevators"));

    // signed out, the function's refusal of the caller is final too
    test::waitFor(client->auth().signOut());
    calls.clear();
    // Only the fact of a failure is checked, not its words: the marker is what errorOf gives when
    // nothing was thrown.
    EXPECT_NE(errorOf([&] { test::waitFor(facade->checkBatchMaintenanceStatus(ids)); }), "<no failure>");
    EXPECT_EQ(calls.count("/rest/v1/"), 0);
}

TEST_F(MaintenanceFacadeTest, AverageTimeCountsWholeMinutesOfCompletedVisits)
{
    // 1 h 30 min 59 s counts as 90 minutes, the seconds being dropped. With the 30 minutes of the
    // next visit the average is (90 + 30) / 2 = 60 minutes, returned as 1.0 hours.
    insertMaintenance(green,
                      {{"technician_id", technician.id},
                       {"status", "completed"},
                       {"start_time", "2025-03-01T08:00:00Z"},
                       {"end_time", "2025-03-01T09:30:59Z"}});
    insertMaintenance(green,
                      {{"technician_id", technician.id},
                       {"status", "completed"},
                       {"start_time", "2025-03-02T08:00:00Z"},
                       {"end_time", "2025-03-02T08:30:00Z"}});
    // Completed but without an end time, so it is left out rather than counted as zero: (90 + 30 +
    // 0) / 3 would give 40 minutes.
    insertMaintenance(
        green, {{"technician_id", technician.id}, {"status", "completed"}, {"start_time", "2025-03-03T08:00:00Z"}});
    // Has both times but is still in progress. Counting its 12 hours would lift the average to (90
    // + 30 + 720) / 3 = 280 minutes.
    insertMaintenance(green,
                      {{"technician_id", technician.id},
                       {"status", "inProgress"},
                       {"start_time", "2025-03-04T08:00:00Z"},
                       {"end_time", "2025-03-04T20:00:00Z"}});
    EXPECT_DOUBLE_EQ(test::waitFor(facade->calculateAverageMaintenanceTime(technician.id)), 1.0);
    // The manager has no visits, and the average over none is 0.0 rather than an error.
    EXPECT_DOUBLE_EQ(test::waitFor(facade->calculateAverageMaintenanceTime(manager.id)), 0.0);
}

TEST_F(MaintenanceFacadeTest, BuildingListFallsBackToTheFullListWhenTheBackendHasNone)
{
    const QString id = insertMaintenance(green);
    calls.clear();
    EXPECT_EQ(test::waitFor(facade->getMaintenancesByBuilding(building)).size(), 1);
    // The first read already found the visit, so the building's elevators were not needed.
    EXPECT_EQ(calls.count("/functions/v1/elevator-operations"), 0);

    // an empty answer goes on to the full list, filtered by the building's elevators
    const QString quiet = insertBuilding("Sessiz Bina");
    // An elevator without visits makes the first read come back empty. The final result is empty
    // too, so the elevator request is the only sign that the second way was taken.
    insertElevator(quiet, "green");
    calls.clear();
    EXPECT_TRUE(test::waitFor(facade->getMaintenancesByBuilding(quiet)).isEmpty());
    EXPECT_EQ(calls.count("/functions/v1/elevator-operations"), 1) << "the building's elevators were read";
    EXPECT_EQ(id.size(), 36);

    test::waitFor(client->auth().signOut());
    // A failed read is reported as an error and not as an empty list. This sentence is spelt
    // without Turkish letters and is compared as it stands.
    EXPECT_EQ(errorOf([&] { test::waitFor(facade->getMaintenancesByBuilding(building)); }),
              "Bakimlar yuklenirken bir hata olustu");
}

TEST_F(MaintenanceFacadeTest, RecentAndFilteredListsComeFromTheServer)
{
    QStringList ids;
    // Days 1 and 3 are completed, days 2 and 4 scheduled. The recent list holds three of the four,
    // newest first, so the last id added leads it.
    for (int day = 1; day <= 4; ++day)
        ids.append(insertMaintenance(green,
                                     {{"date", QStringLiteral("2025-03-0%1T09:00:00Z").arg(day)},
                                      {"status", day % 2 ? "completed" : "scheduled"},
                                      {"technician_id", technician.id}}));
    const QList<Maintenance> recent = test::waitFor(facade->getRecentMaintenancesByElevator(green));
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent.first().id, ids.last());

    // Has to be in place before the request whose data it collects.
    const auto seen = recordData(kFacadeFunction, "getMaintenancesFiltered");
    MaintenanceFilters filters;
    filters.elevatorId = green;
    // Both the single status and the list are set, and the list wins; PENDING is sent as
    // "scheduled". From 2 March on that matches days 2 and 4, while COMPLETED would match day 3
    // alone.
    filters.status = MaintenanceStatus::COMPLETED;
    filters.statuses = QList<MaintenanceStatus>{MaintenanceStatus::PENDING, MaintenanceStatus::ASSIGNED};
    const QList<Maintenance> filtered = test::waitFor(facade->getMaintenancesFiltered(
        FirmTime::wallTime(QDate(2025, 3, 2), QTime(0, 0)), std::nullopt, technician.id, filters));
    ASSERT_EQ(seen->size(), 1);
    EXPECT_EQ(seen->first().value("status"), (QJsonArray{"scheduled", "assigned"}));
    EXPECT_EQ(filtered.size(), 2) << "the scheduled ones from the 2nd on";

    server.faults().failAction(kFacadeFunction, "getMaintenancesByElevatorAdvanced", "Sunucu hatası", 500);
    // The cause follows the sentence, so only the beginning is compared.
    const QString failure = errorOf([&] { test::waitFor(facade->getRecentMaintenancesByElevator(green)); });
    EXPECT_TRUE(failure.startsWith("Son bakımlar yüklenirken bir hata oluştu: ")) << failure.toStdString();
}

TEST_F(MaintenanceFacadeTest, CountsAndPassThroughReads)
{
    insertMaintenance(green, {{"status", "scheduled"}});
    insertMaintenance(green, {{"status", "assigned"}, {"technician_id", technician.id}});
    insertMaintenance(green, {{"status", "completed"}});
    // The scheduled and the assigned visit count as pending, the completed one does not.
    EXPECT_EQ(test::waitFor(facade->getPendingMaintenanceCount()), 2);
    // states read as the records read them: any case, and an unknown one is pending
    insertMaintenance(green, {{"status", "Completed"}});
    insertMaintenance(green, {{"status", "ASSIGNED"}});
    insertMaintenance(green, {{"status", "ertelendi"}});
    // "Completed" reads as completed and adds nothing; "ASSIGNED" and the unknown "ertelendi" add
    // one each, so 2 becomes 4.
    EXPECT_EQ(test::waitFor(facade->getPendingMaintenanceCount()), 4);
    // The elevator's list takes in all six rows whatever their state, while the technician's holds
    // the one row that names them.
    EXPECT_EQ(test::waitFor(facade->getMaintenancesByElevator(green)).size(), 6);
    EXPECT_EQ(test::waitFor(facade->getPendingMaintenancesForTechnician(technician.id)).size(), 1);
    // the function's refusal, in its own words, after the sentence
    EXPECT_EQ(errorOf([&] { test::waitFor(facade->getMaintenance(Uuid::v4())); }),
              "Bakım getirilirken bir hata oluştu: Bakım bulunamadı");
}

TEST_F(MaintenanceFacadeTest, CreationIsRefusedOnRedAndYellowLabels)
{
    for (const char* label : {"yellow", "red"}) {
        const QString blocked = insertElevator(building, label);
        LogCapture log;
        // The caller gets just the general sentence; the label and the elevator's id go to the
        // log. The record names a technician, so a creation that went through would also show in
        // hooks.assigned.
        EXPECT_EQ(errorOf([&] { test::waitFor(facade->createMaintenance(record(blocked, technician.id))); }),
                  "Bakım oluşturulurken bir hata oluştu")
            << label;
        EXPECT_TRUE(log.contains(
            QStringLiteral("Attempted to create maintenance on %1 tagged elevator: %2").arg(label, blocked)));
    }
    // An error alone does not prove that nothing was stored, so the table is counted after both
    // attempts.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenances"), "0");
    EXPECT_TRUE(hooks.assigned.isEmpty());
}

TEST_F(MaintenanceFacadeTest, CreationStampsTheRecordAndRunsTheHooks)
{
    const Maintenance created = test::waitFor(facade->createMaintenance(record(green, technician.id)));
    EXPECT_FALSE(created.id.isEmpty());
    // Comparing the whole list shows that the hook ran exactly once and was given the stored
    // record's id.
    EXPECT_EQ(hooks.assigned, QStringList{created.id});
    // The new record joins the facade's own list without the test asking for a reload.
    EXPECT_EQ(facade->maintenances().size(), 1);
    EXPECT_EQ(maintenanceRow(created.id).value("technician_id"), technician.id);

    // A given description is kept and marked as the manager's in brackets; without one, a fixed
    // sentence takes its place.
    const struct {
        const char* name;
        std::optional<QString> description;
        const char* stored;
    } cases[] = {
        {"with a description", QStringLiteral("Kapı ayarı"), "Kapı ayarı (Manager tarafından oluşturuldu)"},
        {"without one", std::nullopt, "Manager tarafından oluşturulan ek bakım"},
    };
    for (const auto& c : cases) {
        Maintenance m = record(green, technician.id);
        m.description = c.description;
        const Maintenance byManager = test::waitFor(facade->createMaintenanceByManager(m, manager.id));
        EXPECT_EQ(maintenanceRow(byManager.id).value("description"), c.stored) << c.name;
        // The recorder keeps the entries of both rounds, so the one with the new id is looked for
        // instead of comparing the whole list.
        EXPECT_TRUE(hooks.managerCreated.contains(byManager.id + "/" + manager.id)) << c.name;
    }
    const Maintenance unassigned = test::waitFor(facade->createMaintenance(record(green)));
    // Looked for by id, because the list still holds the entry of the first creation.
    EXPECT_FALSE(hooks.assigned.contains(unassigned.id));
}

} // namespace
