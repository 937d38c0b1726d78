/*
 * Drives the manager dashboard against a test server and checks its figures, its cache and what it
 * answers when reads fail. The fixture stacks the real services over one client, one edge caller
 * and one cache, and ManagerService gathers from them. The tests write rows with server.sql, ask
 * through test::waitFor and compare the JSON object that comes back, while the recorded calls and
 * the log show which way a figure took. The stats object is kept in the shared cache, so a test
 * that changes the data or the server between two asks must clear the cache first, unless the ask
 * before it failed and stored nothing. A last test checks the currency format without a server.
 */
#include "field_fixture.h"

#include "services/block_service.h"
#include "services/building_service.h"
#include "services/maintenance_service.h"
#include "services/manager_service.h"
#include "services/supabase/supabase_block_service.h"
#include "services/supabase/supabase_building_service.h"
#include "services/supabase/supabase_contract_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "services/supabase/supabase_entity_status_service.h"
#include "services/supabase/supabase_issue_service.h"
#include "services/supabase/supabase_maintenance_service.h"
#include "services/supabase/supabase_periodic_maintenance_service.h"
#include "services/supabase/supabase_user_service.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

using namespace field_test;

namespace {

// The members are built in the order they are declared, and later ones take earlier ones: issues
// holds the address of elevators, buildings needs blocks, and dashboard takes nearly all of them.
// Moving a declaration above something it uses would hand over an object that is not built yet.
class DashboardTest : public FieldTest {
protected:
    SupabaseElevatorService elevators{*client, edge};
    SupabaseCustomerService customers{*client, edge, cache};
    SupabaseIssueService issues{*client, edge, &elevators};
    SupabaseMaintenanceService maintenanceBackend{*client, edge};
    MaintenanceService maintenances{maintenanceBackend, elevators, edge, *client, nullptr, false};
    SupabaseBlockService blockBackend{*client, edge};
    BlockService blocks{cache, blockBackend};
    SupabaseBuildingService buildingBackend{*client, edge, elevators};
    BuildingService buildings{cache, buildingBackend, blocks, elevators, edge};
    SupabaseContractService contracts{*client, edge, elevators};
    SupabasePeriodicMaintenanceService periodic{*client};
    SupabaseEntityStatusService entityStatus{*client, edge};
    SupabaseUserService users{*client, edge};
    ManagerService dashboard{{elevators, customers, issues, maintenances, buildings, contracts, periodic, entityStatus,
                              users, edge, cache, *client}};

    // Read once when the fixture is built, so the rows of a test are placed around one instant.
    // The dashboard reads its own clock a little later, which is why the contract dates below
    // carry some spare seconds or hours.
    QDateTime now = FirmTime::now();
    QDateTime monthStart = FirmTime::monthStart(now.date().year(), now.date().month());

    static QByteArray utc(const QDateTime& t) { return DateTimeUtils::toUtcIso(t).toUtf8(); }

    // The title is written to document_number as well, so one string names the row. The contract
    // is active and belongs to building A; createdAt decides whether it counts as opened this
    // month and endsAt whether it counts as upcoming.
    void addContract(const QString& title, const QDateTime& createdAt, const QDateTime& endsAt)
    {
        server.sql("INSERT INTO public.contracts (document_number, title, status, building_id, created_by, created_at, "
                   "contract_end_date) VALUES ($1, $1, 'active', $2::uuid, $3::uuid, $4, $5)",
                   {title.toUtf8(), buildingA.toUtf8(), manager.id.toUtf8(), utc(createdAt), utc(endsAt)});
    }
    // The length is exact and the end always lies one minute before now: for 5400 seconds the
    // start is 91 minutes ago and the end 1 minute ago. The record is therefore already finished
    // when the dashboard asks.
    void addCompletedMaintenance(int seconds)
    {
        const QDateTime start = now.addSecs(-seconds - 60);
        server.sql("INSERT INTO public.maintenances (elevator_id, status, start_time, end_time) "
                   "VALUES ('E-A', 'completed', $1, $2)",
                   {utc(start), utc(start.addSecs(seconds))});
    }

    // The server's counting gone: the figures come from the lists.
    void dropServerFigures()
    {
        // The schema is reloaded after the drop so that the REST side no longer works from a
        // description that still holds the function. Call this before the ask it should affect; a
        // stats object already in the cache would hide it.
        server.sql("DROP FUNCTION public.get_manager_dashboard_figures(timestamptz)");
        server.reloadSchema();
    }

    // Two red or yellow elevators among ten with a configuration, three of them done this month.
    void addPeriodicElevators()
    {
        // D-1 is red, D-2 yellow and the rest blue, while D-1 to D-3 are done this month, so the
        // two groups overlap. The periodic figure takes both off in full: 10 - 2 - 3 = 5.
        for (int i = 1; i <= 10; ++i) {
            const QByteArray id = "D-" + QByteArray::number(i);
            server.sql("INSERT INTO public.elevators (id, building_id, label_color) VALUES ($1, $2::uuid, $3)",
                       {id, buildingA.toUtf8(), i == 1 ? "red" : i == 2 ? "yellow" : "blue"});
            // Month and year are set together or are both NULL; a NULL pair stands for a
            // configuration that was never completed.
            server.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id, last_completed_month, "
                       "last_completed_year) VALUES ($1, $2, $3)",
                       {id, i <= 3 ? backend::PgParam(QByteArray::number(now.date().month())) : backend::PgParam(),
                        i <= 3 ? backend::PgParam(QByteArray::number(now.date().year())) : backend::PgParam()});
        }
    }
};

} // namespace

TEST_F(DashboardTest, TheFiguresOfTheMonthInOneObjectKeptForFiveMinutes)
{
    // An inactive technician beside the two active ones of the fixture: activeTechnicians must
    // stay 2.
    createUser("technician", {{"is_active", false}}, {}, {}, "Eski Teknisyen");
    server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 1234.5 WHERE id = 'E-A'");
    server.sql("UPDATE public.elevators SET has_warranty = true, warranty_end_date = now() + interval '10 days' "
               "WHERE id = 'E-B'");
    addPeriodicElevators();
    // Two open issues and a resolved one: faultyElevators counts the open 2,
    // reportedIssuesThisMonth all 3 and resolvedIssuesThisMonth 1.
    addIssue("E-A", "Açık bir");
    addIssue("E-B", "Açık iki");
    addIssue("E-B", "Çözülmüş", {{"status", "resolved"}});
    server.sql("INSERT INTO public.maintenances (elevator_id, status) VALUES ('E-A', 'scheduled'), ('E-B', 'assigned')");
    // 90 and 30 minutes average to 60, hence avgMaintenanceHours 1.0 and two completed
    // maintenances.
    addCompletedMaintenance(90 * 60);
    addCompletedMaintenance(30 * 60);
    // Four contracts around two limits. Opened this month means created strictly after the month's
    // first instant, so the first counts and the second does not. Upcoming means ending in 1 to 30
    // whole days: 30 days and an hour counts, 31 days and an hour is too far, two hours is 0 whole
    // days, and three days ago is past. The spare hour keeps the first from slipping to 29 whole
    // days before the dashboard reads its clock.
    addContract("after the month start", monthStart.addSecs(1), now.addDays(30).addSecs(3600));
    addContract("at the month start", monthStart, now.addDays(31).addSecs(3600));
    addContract("ends later today", monthStart.addMonths(-2), now.addSecs(7200));
    addContract("ended", monthStart.addMonths(-2), now.addDays(-3));
    // Only the history says that building B was closed; its row in buildings is left as it was.
    // That is why closedMaintenance becomes 1 while activeBuildings and totalBuildings both stay
    // 2.
    server.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, previous_is_active, new_is_active, "
               "changed_at) VALUES ($1, 'building', true, false, now())",
               {buildingB.toUtf8()});
    // Asked from the service itself, so that closedMaintenance is compared with the source it
    // should agree with. The check for 1 further down keeps two equal zeros from passing.
    const int deactivatedBuildings =
        test::waitFor(entityStatus.getMonthlyDeactivationStats(now.date().year(), now.date().month()))
            .value("building");

    // The elevator figures of 12 are the fixture's E-A and E-B plus the ten D rows. The fee total
    // is E-A's 1234.5 alone, in the Turkish form.
    const QJsonObject stats = test::waitFor(dashboard.getDashboardStatsLightweight());
    const QJsonObject expected{
        {"activeElevators", 12},
        {"activeCustomers", 2},
        {"activeBuildings", 2},
        {"activeTechnicians", 2},
        {"pendingMaintenance", 2},
        {"faultyElevators", 2},
        {"openedMaintenance", 1},
        {"closedMaintenance", deactivatedBuildings},
        {"upcomingContracts", 1},
        {"scheduledMaintenance", 2},
        {"periodicChecks", 5},
        {"totalBuildings", 2},
        {"totalElevators", 12},
        {"totalCollection", "₺1.234,50"},
        {"completedMaintenancesThisMonth", 2},
        {"reportedIssuesThisMonth", 3},
        {"resolvedIssuesThisMonth", 1},
        {"warrantyExpiringSoon", 1},
        {"newBuildingsThisMonth", 2},
        {"avgMaintenanceHours", 1.0},
    };
    // Comparing key by key names the figure that differs. The loop looks only at expected keys, so
    // the comparison of the key lists after it is what catches an extra one, such as a marker for
    // unread figures.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(stats.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(stats.keys(), expected.keys());
    EXPECT_EQ(deactivatedBuildings, 1);

    // With the record of calls emptied, an equal object and no path at all show that the second
    // answer came from the cache.
    calls.clear();
    EXPECT_EQ(test::waitFor(dashboard.getDashboardStatsLightweight()), stats);
    EXPECT_TRUE(calls.paths().isEmpty()) << calls.paths().join('\n').toStdString();
}

TEST_F(DashboardTest, TwoAsksAtOnceShareOneComputation)
{
    // the home and the background refresher ask together at start
    const auto counts = recordData("maintenance-operations", "getMaintenancesFiltered");
    // A QCoro task starts running when it is called, not when it is awaited, so both asks are
    // under way before waitFor turns the event loop. Waiting for the first before making the
    // second would test the cache instead of the sharing.
    QCoro::Task<QJsonObject> first = dashboard.getDashboardStatsLightweight();
    QCoro::Task<QJsonObject> second = dashboard.getDashboardStatsLightweight();
    const QJsonObject a = test::waitFor(std::move(first));
    const QJsonObject b = test::waitFor(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["activeElevators"], 2);
    // one count of the waiting maintenances, the server's; no maintenance's state comes here
    EXPECT_EQ(counts->size(), 1);
    // This path is the fallback that reads the statuses and counts them in the program; it must
    // stay unused while the server's count answers.
    EXPECT_EQ(calls.count("/rest/v1/maintenances?select=status"), 0) << calls.paths().join('\n').toStdString();
}

TEST_F(DashboardTest, AFailedBaseReadGivesTheFailureObjectAndIsNotKept)
{
    // Both ways to the pending count have to be shut. With the function alone failing, the program
    // would read the statuses from the table and still have its figure, so the read of the table
    // is revoked as well.
    server.faults().failAction("maintenance-operations", "*");
    server.sql("REVOKE SELECT ON public.maintenances FROM authenticated");
    const QJsonObject failed = test::waitFor(dashboard.getDashboardStatsLightweight());
    EXPECT_TRUE(failed.value(QLatin1String(ManagerService::kUnreadKey)).toString().startsWith("Panel rakamları okunamadı"))
        << "zeros that say nothing of why";
    // The failure object is smaller than the full one: base figures at zero and the reason,
    // without the average length. Its absence from the cache is what lets the next ask try again
    // at once.
    EXPECT_EQ(failed.size(), 15);
    EXPECT_EQ(failed["totalCollection"], "₺0,00");
    EXPECT_FALSE(failed.contains("avgMaintenanceHours"));
    EXPECT_FALSE(cache.contains(ManagerService::kStatsKey));

    // Both obstacles are lifted, and no cache clearing is needed because the failed ask stored
    // nothing. The 2 are the fixture's own elevators.
    server.sql("GRANT SELECT ON public.maintenances TO authenticated");
    server.faults().clearAll();
    EXPECT_EQ(test::waitFor(dashboard.getDashboardStatsLightweight())["activeElevators"], 2) << "tried again";
}

TEST_F(DashboardTest, FailedContractsLeaveTheMonthlyFiguresUnreadAndKeepTheRest)
{
    server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 1000 WHERE id IN ('E-A', 'E-B')");
    addPeriodicElevators();
    // This maintenance and the issue after it would give figures other than zero. That they still
    // read 0 below shows that the monthly group falls as a whole when the contracts cannot be
    // read, not just the two contract figures.
    addCompletedMaintenance(60 * 60);
    addIssue("E-A", "Açık");
    server.faults().failAction("contract-operations", "getContractsByRole");
    dropServerFigures(); // the contracts are read only when the server cannot count them
    LogCapture log;
    const QJsonObject stats = test::waitFor(dashboard.getDashboardStatsLightweight());
    EXPECT_TRUE(log.contains("[WARNING] Some lightweight calculations failed, using defaults: "));
    for (const char* zero : {"openedMaintenance", "upcomingContracts", "periodicChecks", "closedMaintenance",
                             "completedMaintenancesThisMonth", "reportedIssuesThisMonth", "resolvedIssuesThisMonth",
                             "warrantyExpiringSoon", "newBuildingsThisMonth"})
        EXPECT_EQ(stats[zero], 0) << zero;
    EXPECT_EQ(stats["avgMaintenanceHours"], 0.0);
    // The base figures are gathered apart from the monthly ones and survive: 2 + 10 elevators, one
    // open issue, and 2 x 1000 in fees.
    EXPECT_EQ(stats["activeElevators"], 12);
    EXPECT_EQ(stats["faultyElevators"], 1);
    EXPECT_EQ(stats["totalCollection"], "₺2.000,00");
    // The zeros above look like real figures, so the object also lists the keys that were not
    // read. The comparison is of lists, so the order of the keys counts too.
    QStringList unread;
    for (const QJsonValue& key : stats[QLatin1String(ManagerService::kUnreadFiguresKey)].toArray())
        unread << key.toString();
    EXPECT_EQ(unread, QStringList({"openedMaintenance", "upcomingContracts", "periodicChecks", "closedMaintenance",
                                   "completedMaintenancesThisMonth", "reportedIssuesThisMonth",
                                   "resolvedIssuesThisMonth", "warrantyExpiringSoon", "newBuildingsThisMonth",
                                   "avgMaintenanceHours"}));
    EXPECT_TRUE(stats[QLatin1String(ManagerService::kPartlyUnreadKey)].toString().startsWith(QStringLiteral("Bazı panel rakamları okunamadı: Sunucu")));
    // The two markers exclude each other: kUnreadKey goes with a failed base read,
    // kPartlyUnreadKey with an object whose base figures are good.
    EXPECT_FALSE(stats.contains(QLatin1String(ManagerService::kUnreadKey))) << "the figures read are shown";
    EXPECT_FALSE(cache.contains(ManagerService::kStatsKey)) << "a partial object is asked again next time";
}

TEST_F(DashboardTest, LengthsCountWholeMinutesAndPeriodicFiguresComeFromTheCountWhenTheProcedureFails)
{
    // 3599 seconds are cut to 59 whole minutes before the division, giving 59/60 = 0.983 hours and
    // not 3599/3600.
    addCompletedMaintenance(59 * 60 + 59);
    addPeriodicElevators();
    // Postgres does not let a replacement change a function's return type, hence the drop before
    // the create. The new function runs without an error but answers a plain word, so the fallback
    // has to notice an unusable reply and not only a failed call.
    server.sql("DROP FUNCTION public.get_periodic_maintenance_stats(integer, integer)");
    server.sql("CREATE FUNCTION public.get_periodic_maintenance_stats(p_month integer, p_year integer) RETURNS text "
               "LANGUAGE sql AS $$ SELECT 'bozuk'::text $$");
    server.reloadSchema();
    QJsonObject stats = test::waitFor(dashboard.getDashboardStatsLightweight());
    EXPECT_DOUBLE_EQ(stats["avgMaintenanceHours"].toDouble(), 59.0 / 60.0) << "59 min 59 s count as 59 min";
    EXPECT_EQ(stats["periodicChecks"], 10 - 2 - 3);

    // the counting fails too: the figures are zeros, so only the red and yellow ones are taken off
    cache.clearAll();
    server.sql("REVOKE SELECT ON public.periodic_maintenance_configs FROM authenticated");
    stats = test::waitFor(dashboard.getDashboardStatsLightweight());
    // Nothing holds the result at zero: 0 configurations - 2 red or yellow - 0 done = -2.
    EXPECT_EQ(stats["periodicChecks"], -2);
}

// The server counts the assets and the contracts with the rules the program
// applies to the lists: both ways give the same figures, case by case.
TEST_F(DashboardTest, TheServersCountsAreTheListsFigures)
{
    const int month = now.date().month();
    // A month that is certain to differ from the current one: June (6) gives 7, and December gives
    // 12 % 12 + 1 = 1.
    const QByteArray other = QByteArray::number(month % 12 + 1);
    const QByteArray thisMonth = QByteArray::number(month);
    // The fixture's elevators must add nothing, so that the total is the sum of the cases below.
    server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 0");
    // Each row is an elevator with a base fee of 100, and fee is what it should add this month. No
    // months column means the full fee. A month list with 0, or without this month, leaves it to
    // the policy: discount takes the discounted fee and none takes 0. A missing policy differs
    // between the two: 0 for {0}, but the full 100 for another month. The last three rows add
    // nothing whatever their fee. The sum is 695.
    const struct {
        const char* name;
        QByteArray months;  // an integer[] literal, or empty for none
        const char* policy;  // nullptr for none
        const char* discounted;
        const char* specs;  // technical_specifications, or nullptr
        const char* label;
        const char* state;  // "", "inactive", "outOfService", "excluded"
        double fee;  // what the month's fee is
    } cases[] = {
        {"no months", "", nullptr, nullptr, nullptr, "blue", "", 100},
        {"every month, full", "{0}", "full", "40", nullptr, "red", "", 100},
        {"every month, discount", "{0}", "discount", "40", nullptr, "blue", "", 40},
        {"every month, no policy", "{0}", nullptr, "40", nullptr, "yellow", "", 0},
        {"this month", "{" + thisMonth + "}", "none", nullptr, nullptr, "green", "", 100},
        {"another month, discount", "{" + other + "}", "discount", "25", nullptr, "blue", "", 25},
        {"another month, none", "{" + other + "}", "none", "25", nullptr, "blue", "", 0},
        {"another month, no policy", "{" + other + "}", nullptr, "25", nullptr, "blue", "", 100},
        {"empty months, discount", "{}", "discount", "30", nullptr, "blue", "", 30},
        {"a fee in the specification too", "", nullptr, nullptr, R"({"monthly_maintenance_fee": 70})", "blue", "", 100},
        {"a specification without a fee", "", nullptr, nullptr, R"({"speed": 1})", "blue", "", 100},
        {"inactive", "", nullptr, nullptr, nullptr, "red", "inactive", 0},
        {"out of service", "", nullptr, nullptr, nullptr, "red", "outOfService", 0},
        {"left out of maintenance", "", nullptr, nullptr, nullptr, "yellow", "excluded", 0},
    };
    int n = 0;
    double expectedFees = 0;
    for (const auto& c : cases) {
        const QByteArray id = "F-" + QByteArray::number(++n);
        // A null pointer becomes SQL NULL, which is not the same as an empty value. The months
        // make the same distinction: an empty literal is stored as NULL, while "{}" is stored as
        // an array without elements.
        const auto orNull = [](const char* v) { return v ? backend::PgParam(QByteArray(v)) : backend::PgParam(); };
        // The state word $8 sets three columns at once: is_active, status and
        // include_in_maintenance. Each of the three special words changes exactly one of them, so
        // a rule that overlooks one column shows up in a case of its own.
        server.sql("INSERT INTO public.elevators (id, building_id, monthly_maintenance_fee, maintenance_months, "
                   "off_season_fee_policy, off_season_discounted_fee, technical_specifications, label_color, is_active, "
                   "status, include_in_maintenance) VALUES ($1, $2::uuid, 100, $3::integer[], $4, $5::numeric, "
                   "$6::jsonb, $7, $8 <> 'inactive', CASE WHEN $8 = 'outOfService' THEN 'outOfService' ELSE 'active' "
                   "END, $8 <> 'excluded')",
                   {id, buildingA.toUtf8(), c.months.isEmpty() ? backend::PgParam() : backend::PgParam(c.months),
                    orNull(c.policy), orNull(c.discounted), orNull(c.specs), QByteArray(c.label), QByteArray(c.state)});
        expectedFees += c.fee;
    }
    // Of the four, one is created strictly after the month start. Two end within 1 to 30 whole
    // days: a day and a minute, and 30 days and an hour. 31 days and a minute is too far, and an
    // hour is 0 whole days.
    addContract("after the month start", monthStart.addSecs(1), now.addDays(1).addSecs(60));
    addContract("at the month start", monthStart, now.addDays(30).addSecs(3600));
    addContract("31 days", monthStart.addMonths(-1), now.addDays(31).addSecs(60));
    addContract("under a day", monthStart.addMonths(-1), now.addSecs(3600));
    // An inactive customer here and an inactive building next: rows that a count without the
    // active filter would take in on one side and not on the other.
    createUser("buildingManager", {{"is_active", false}}, {}, {}, "Pasif Müşteri");
    // made a second ago: the figures count up to the millisecond the dashboard
    // asks at, which on a fast run could come before a row made just now
    server.sql("INSERT INTO public.buildings (name, is_active, created_at) "
               "VALUES ('Kapanmış Yapı', false, now() - interval '1 second')");

    const QJsonObject counted = test::waitFor(dashboard.getDashboardStatsLightweight());
    EXPECT_EQ(counted["totalCollection"], ManagerService::formatCurrency(expectedFees));
    // Of the 14 cases 11 count as active. The elevator left out of maintenance is dropped like the
    // inactive one and the one out of service.
    EXPECT_EQ(counted["activeElevators"], 2 + 11);
    EXPECT_EQ(counted["openedMaintenance"], 1);
    EXPECT_EQ(counted["upcomingContracts"], 2);
    EXPECT_EQ(counted["activeBuildings"], 2);

    // The order matters: the server's figures are taken first, then the cache is emptied and the
    // function dropped, so the second ask has to work from the lists. The log line proves that it
    // did; without it two equal server answers would pass.
    cache.clearAll();
    dropServerFigures();
    LogCapture log;
    const QJsonObject listed = test::waitFor(dashboard.getDashboardStatsLightweight());
    EXPECT_TRUE(log.contains("Dashboard figures from the server failed")) << log.lines().join('\n').toStdString();
    for (auto it = counted.begin(); it != counted.end(); ++it)
        EXPECT_EQ(listed.value(it.key()), it.value()) << it.key().toStdString();
    // An unread marker in the second object would be an extra key, so this also shows that the
    // lists were read completely.
    EXPECT_EQ(listed.keys(), counted.keys());
}

// The pending figure counts what the program reads as waiting (scheduled or
// assigned, case aside, and any status it does not know): the server's count,
// and without its answer the statuses read here, give the records' count.
TEST_F(DashboardTest, ThePendingCountIsTheWaitingRecordsCountedOnTheServerOrHere)
{
    // Six of the fifteen spellings are waiting. "pending" and "bekliyor" stand for words the
    // program does not know, which it reads as waiting rather than dropping the record.
    const struct {
        const char* status;
        bool waiting;
    } cases[] = {
        {"scheduled", true},   {"assigned", true},    {"Scheduled", true},   {"ASSIGNED", true},
        {"pending", true},     {"bekliyor", true},    {"inProgress", false}, {"IN_PROGRESS", false},
        {"in_progress", false}, {"paused", false},    {"completed", false},  {"Completed", false},
        {"cancelled", false},  {"canceled", false},   {"postponed", false},
    };
    int waiting = 0;
    for (const auto& c : cases) {
        server.sql("INSERT INTO public.maintenances (elevator_id, status) VALUES ('E-B', $1)", {QByteArray(c.status)});
        // Ties the table to the program's own reading of a status. If maintenanceStatusFromString
        // changes, this fails before the counts do and names the spelling.
        const MaintenanceStatus read = maintenanceStatusFromString(QString::fromLatin1(c.status));
        EXPECT_EQ(read == MaintenanceStatus::PENDING || read == MaintenanceStatus::ASSIGNED, c.waiting) << c.status;
        waiting += c.waiting ? 1 : 0;
    }
    // If everything in the table were waiting, a count without any filter would pass as well.
    const int all = server.sql("SELECT count(*) FROM public.maintenances").scalar().toInt();
    ASSERT_GT(all, waiting) << "finished ones beside the waiting";

    const auto counts = recordData("maintenance-operations", "getMaintenancesFiltered");
    EXPECT_EQ(test::waitFor(maintenances.getPendingMaintenanceCount()), waiting);
    EXPECT_EQ(counts->size(), 1);
    EXPECT_EQ(calls.count("/rest/v1/maintenances?select=status"), 0);

    // no answer from the function: the statuses, counted here
    server.faults().failAction("maintenance-operations", "getMaintenancesFiltered");
    EXPECT_EQ(test::waitFor(maintenances.getPendingMaintenanceCount()), waiting);
    EXPECT_EQ(calls.count("/rest/v1/maintenances?select=status"), 1);

    // a refusal is no want of an answer: no figure, and no other way round it
    calls.clear();
    // The status code makes the difference. The failure above, given without one, led to the
    // fallback; a 403 is an answer, so the call throws and the statuses are not read.
    server.faults().failAction("maintenance-operations", "getMaintenancesFiltered", QStringLiteral("Yetkisiz"), 403);
    EXPECT_THROW(test::waitFor(maintenances.getPendingMaintenanceCount()), std::exception);
    EXPECT_EQ(calls.count("/rest/v1/maintenances?select=status"), 0);
}

TEST_F(DashboardTest, TechniciansAreKeptForHalfAnHour)
{
    EXPECT_EQ(test::waitFor(dashboard.getTechnicians()).size(), 2);
    // A third technician is added behind the cache's back, so an answer of 2 can only be the kept
    // list.
    createUser("technician", {}, {}, {}, "Yeni Teknisyen");
    EXPECT_EQ(test::waitFor(dashboard.getTechnicians()).size(), 2) << "from the cache";
    // The kept list is removed so that the next ask has to read. Signed out, that read gives an
    // empty list, which must not be stored, or it would hide the technicians after the next
    // sign-in.
    cache.remove(ManagerService::kTechniciansKey);
    test::waitFor(client->auth().signOut());
    EXPECT_TRUE(test::waitFor(dashboard.getTechnicians()).isEmpty());
    EXPECT_FALSE(cache.contains(ManagerService::kTechniciansKey));
}

// No fixture is needed, as formatCurrency is called without an object. Dots group the thousands, a
// comma precedes two decimals and the rest is rounded: 12345.678 becomes ₺12.345,68.
TEST(DashboardMoney, TheTurkishFormOfAmounts)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {{0, "₺0,00"},           {1234.5, "₺1.234,50"}, {12345.678, "₺12.345,68"},
                 {1000, "₺1.000,00"},    {999.5, "₺999,50"},    {1234567.891, "₺1.234.567,89"},
                 {0.5, "₺0,50"}};
    for (const auto& c : cases)
        EXPECT_EQ(ManagerService::formatCurrency(c.amount), QString::fromUtf8(c.text)) << c.amount;
}
