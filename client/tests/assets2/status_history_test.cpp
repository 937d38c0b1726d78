/*
 * Runs the entity status services against a test backend and compares their answers with rows put
 * into the database by plain SQL. The fixture empties the history before a test, and its helpers
 * write history rows and monthly snapshots past the service, so an expected figure depends on the
 * seeded rows alone. A test seeds, signs in as a role, waits for the asynchronous call and then
 * checks the result, the stored row, the log or the requests sent. One service object serves a
 * whole test and remembers the snapshot it read, so the order of the activation and deactivation
 * calls matters.
 */
#include "assets2_fixture.h"

#include "services/entity_status_service.h"
#include "services/supabase/supabase_entity_status_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

namespace {

using assets2_test::Assets2Test;
using backend::testing::TestUser;

// Spells out all four kinds, zeros included. An expected counts(1, 0, 0, 0) therefore equals only
// a result that also carries its zero entries and has no further kind in it.
EntityStatusCounts counts(int customer, int building, int block, int elevator)
{
    return {{"customer", customer}, {"building", building}, {"block", block}, {"elevator", elevator}};
}

class StatusHistoryTest : public Assets2Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a snapshot remembered by this
    // service lasts through one test and never reaches the next.
    SupabaseEntityStatusService service{client, functions};

    // Runs once per test, after the base fixture is built. Only the history is emptied here; a
    // test that swaps snapshots has to delete them itself.
    StatusHistoryTest() { server.sql("DELETE FROM public.entity_status_history"); }

    // A history row at a Turkish wall time ("2025-06-15 10:00").
    void change(const QByteArray& type, const QByteArray& entityId, bool activation, const QByteArray& when,
                const QByteArray& name = "Kayıt")
    {
        // AT TIME ZONE reads the plain timestamp as Istanbul time and turns it into an absolute
        // moment. With Turkey at UTC+3, "2025-07-01 00:10" becomes 2025-06-30 21:10 UTC, which is
        // how the tests reach the gap between a Turkish and a UTC month. The previous flag is the
        // opposite of the new one, so a row is a real change.
        server.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_is_active, "
                   "new_is_active, changed_at) VALUES ($1, $2, $3, $4::boolean, $5::boolean, "
                   "$6::timestamp AT TIME ZONE 'Europe/Istanbul')",
                   {entityId, type, name, activation ? "false" : "true", activation ? "true" : "false", when});
    }
    // The statistics are handed over as JSON text and cast to jsonb by the database. The detailed
    // deactivations are fixed to an empty array, so a test that reads them from a snapshot made
    // here must expect an empty list.
    void snapshot(int year, int month, bool finalized, const QByteArray& activations, const QByteArray& deactivations,
                  const QByteArray& detailedActivations = "[]")
    {
        server.sql("INSERT INTO public.monthly_status_snapshots (snapshot_year, snapshot_month, is_finalized, "
                   "activation_stats, deactivation_stats, detailed_activations, detailed_deactivations) "
                   "VALUES ($1::int, $2::int, $3::boolean, $4::jsonb, $5::jsonb, $6::jsonb, '[]'::jsonb)",
                   {QByteArray::number(year), QByteArray::number(month), finalized ? "true" : "false", activations,
                    deactivations, detailedActivations});
    }
};

// The first case leaves both statuses blank and expects "active" and "inactive", in line with the
// flags set below. The second gives statuses that contradict those flags and expects them to be
// stored as given, so a text that is present is not overruled by its flag.
TEST_F(StatusHistoryTest, RecordedChangesAreNormalisedAndKeepTheirAuthor)
{
    // the primary technician records the changes of his building's customer, once they happened
    building("Çınar Apartmanı", &customer, &technician);
    signIn(technician);
    struct Case {
        const char* previousStatus;
        const char* newStatus;
        const char* name;
        const char* notes;
        const char* storedPrevious;
        const char* storedNew;
        const char* storedName;
        const char* storedNotes; // "" for none
    } cases[] = {
        {" ", "", "  ", "  bina devredildi  ", "active", "inactive", "Unknown Entity", "bina devredildi"},
        {"inactive", "active", "Ayşe Yılmaz", "", "inactive", "active", "Ayşe Yılmaz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName);
        // A single row is asserted further down, so the row of the previous case has to go first.
        // The UPDATE that follows must not add a history row either, or the count would be two.
        server.sql("DELETE FROM public.entity_status_history");
        // the deactivation itself, which its record stands for
        server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {customer.id.toUtf8()});
        // No entity type and no author are set on the change. The row must still read "customer"
        // and name the signed-in technician, so neither depends on the caller filling it in.
        EntityStatusChange change;
        change.entityId = customer.id;
        change.entityName = c.name;
        change.previousStatus = c.previousStatus;
        change.newStatus = c.newStatus;
        change.notes = c.notes;
        change.previousIsActive = true;
        change.newIsActive = false;
        // Read back as text and parsed again before it is compared, so key order and spacing in
        // the stored JSON do not matter.
        change.changedFields = QJsonObject{{"is_active", false}};
        LogCapture log;
        test::waitFor(service.recordStatusChange(change));
        // coalesce makes missing notes and empty notes read the same, so the second case accepts
        // either way of storing "no notes".
        const auto row = server.sql("SELECT previous_status, new_status, entity_name, coalesce(notes, ''), entity_type, "
                                    "changed_by, previous_is_active, new_is_active, changed_fields::text "
                                    "FROM public.entity_status_history");
        ASSERT_EQ(row.rows(), 1);
        EXPECT_EQ(row.text(0, 0), c.storedPrevious);
        EXPECT_EQ(row.text(0, 1), c.storedNew);
        EXPECT_EQ(row.text(0, 2), c.storedName);
        EXPECT_EQ(row.text(0, 3), c.storedNotes);
        EXPECT_EQ(row.text(0, 4), "customer");
        EXPECT_EQ(row.text(0, 5), technician.id);
        // PostgreSQL writes booleans as "t" and "f". Joined, "tf" means previously active and now
        // inactive; the flags are stored unchanged even in the second case, where the texts say
        // the reverse.
        EXPECT_EQ(row.text(0, 6) + row.text(0, 7), "tf");
        EXPECT_EQ(assets2_test::jsonObject(row.value(0, 8)), change.changedFields);
        // The complete list of lines is compared, so one extra log line fails the test. The first
        // line must already show the normalised name and statuses, for example "Unknown Entity"
        // and not the two blanks that were passed in.
        EXPECT_EQ(log.lines(),
                  (QStringList{QStringLiteral("[INFO] SupabaseEntityStatusService - Recording status change: Entity %1 "
                                              "(%2) from %3 to %4")
                                   .arg(customer.id, c.storedName, c.storedPrevious, c.storedNew),
                               "[INFO] SupabaseEntityStatusService - Successfully recorded status change for customer " +
                                   customer.id + " via Edge Function"}));
    }
}

// Both failures have to reach the caller as an AppException with the same opening words, whether
// the user is refused or the function reports an error of its own.
TEST_F(StatusHistoryTest, RecordingFailsForARefusalAndForAFunctionError)
{
    struct Case {
        const char* name;
        const TestUser* user;
        const char* fault; // nullptr: none
        const char* messageStart;
    } cases[] = {
        {"a building manager may not record", &customer, nullptr,
         "Failed to record status change: Permission denied"},
        {"the function answers an error", &manager, "Kayıt yazılamadı", "Failed to record status change: Kayıt yazılamadı"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        // The fault is bound to one action of one function. The refused customer needs none,
        // because the refusal comes from the backend's own permission check.
        if (c.fault)
            server.faults().failAction("customer-operations", "recordEntityStatusChange", c.fault, 200);
        EntityStatusChange change;
        change.entityId = customer.id;
        LogCapture log;
        try {
            test::waitFor(service.recordStatusChange(change));
            // Reached only when the call returns normally. ADD_FAILURE records the failure without
            // leaving the test, so the log check and the clean-up below still run.
            ADD_FAILURE() << "no failure";
        } catch (const AppException& e) {
            // Only the start is compared, which leaves room for details after the message.
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << e.message().toStdString();
        }
        EXPECT_TRUE(log.contains("[ERROR] SupabaseEntityStatusService - Error recording status change: Exception: "
                                 "Failed to record status change: "));
        // Faults stay installed until they are cleared; without this a case added after the
        // failing one would inherit its error.
        server.faults().clearAll();
    }
    // Counted once after both cases: neither the refusal nor the function error may leave a row
    // behind.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.entity_status_history"), "0");
}

TEST_F(StatusHistoryTest, MonthlyFiguresComeFromAFinalSnapshotOtherwiseFromTheHistory)
{
    // live history of June 2025: one customer activation, two elevator
    // deactivations, a kind the figures do not know, and a change of July
    change("customer", "c-1", true, "2025-06-03 09:00");
    change("elevator", "E-1", false, "2025-06-10 12:00");
    // 23:30 on the last day is 20:30 UTC, still inside June, so both elevator rows count and the
    // live figure is 2.
    change("elevator", "E-2", false, "2025-06-30 23:30");
    change("contract", "k-1", true, "2025-06-11 12:00");
    // In UTC this moment is 30 June 21:10. Months cut by UTC would report one building activation
    // for June, and the expected counts(1, 0, 0, 0) would fail.
    change("building", "b-1", true, "2025-07-01 00:10");
    // In the final snapshot the building count of -2 is expected as 2, and kinds the JSON leaves
    // out are 0. A count of 2.5 is taken as 0 and not rounded. The 9s of the snapshot that is not
    // final must be ignored in favour of the live rows.
    struct Case {
        const char* name;
        bool snapshot;
        bool finalized;
        const char* activationStats;
        const char* deactivationStats;
        EntityStatusCounts activations;
        EntityStatusCounts deactivations;
        bool readsProcedures;
    } cases[] = {
        {"final snapshot", true, true, R"({"building": 3})", R"({"building": -2, "elevator": 1})", counts(0, 3, 0, 0),
         counts(0, 2, 0, 1), false},
        {"count that is no whole number", true, true, R"({"building": 2.5})", R"({"block": 2.5})", counts(0, 0, 0, 0),
         counts(0, 0, 0, 0), false},
        {"snapshot not final", true, false, R"({"building": 9})", R"({"building": 9})", counts(1, 0, 0, 0),
         counts(0, 0, 0, 2), true},
        {"no snapshot", false, false, "", "", counts(1, 0, 0, 0), counts(0, 0, 0, 2), true},
    };
    signIn(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves at most one snapshot for June 2025 per case; without it the "no snapshot" case
        // would still find the one before it.
        server.sql("DELETE FROM public.monthly_status_snapshots");
        if (c.snapshot)
            snapshot(2025, 6, c.finalized, c.activationStats, c.deactivationStats);
        sent.clear();
        // Activations must be asked first. That call reads the snapshot afresh, while the
        // deactivation call may answer from the remembered one; in reverse order a case could get
        // the deactivations of the case before it.
        EXPECT_EQ(test::waitFor(service.getMonthlyActivationStats(2025, 6)), c.activations);
        EXPECT_EQ(test::waitFor(service.getMonthlyDeactivationStats(2025, 6)), c.deactivations);
        // One procedure call for each of the two figures when the history is used, none when a
        // final snapshot answers. The counts cover this case alone because the sent list was
        // cleared above.
        EXPECT_EQ(sentCount("/rpc/get_monthly_activation_stats_v2") + sentCount("/rpc/get_monthly_deactivation_stats_v3"),
                  c.readsProcedures ? 2 : 0);
    }
}

TEST_F(StatusHistoryTest, AMonthsSnapshotIsReadOnceForItsFourFigures)
{
    snapshot(2025, 5, true, R"({"customer": 1})", R"({"customer": 1})",
             R"([{"entity_type": "customer", "entity_name": "Ayşe"}])");
    signIn(manager);
    LogCapture log;
    // Reads and remembers the snapshot; the three calls after it are answered from memory, which
    // is why one request in total is expected below.
    test::waitFor(service.getMonthlyActivationStats(2025, 5));
    test::waitFor(service.getMonthlyDeactivationStats(2025, 5));
    const QList<QJsonObject> detailed = test::waitFor(service.getDetailedActivations(2025, 5));
    EXPECT_TRUE(test::waitFor(service.getDetailedDeactivations(2025, 5)).isEmpty());
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_EQ(detailed.first().value("entity_name"), "Ayşe");
    EXPECT_EQ(sentCount("/rest/v1/monthly_status_snapshots"), 1);
    EXPECT_TRUE(log.contains("[INFO] SupabaseEntityStatusService - Found snapshot for 2025-5, finalized: true"));
    EXPECT_TRUE(log.contains("[INFO] SupabaseEntityStatusService - Using finalized snapshot for detailed activations 2025-5"));

    // a month without snapshot is remembered as such until activations are asked again
    test::waitFor(service.getMonthlyDeactivationStats(2025, 4));
    // The deactivation call before this one looked for April and found nothing. This one must not
    // look again, so the total rises from 1 to 2 and not to 3.
    test::waitFor(service.getDetailedDeactivations(2025, 4));
    EXPECT_EQ(sentCount("/rest/v1/monthly_status_snapshots"), 2);
    // May was read before, yet asking for activations reads it again. This is what lets a caller
    // see a snapshot that has changed in the meantime.
    test::waitFor(service.getMonthlyActivationStats(2025, 5));
    EXPECT_EQ(sentCount("/rest/v1/monthly_status_snapshots"), 3);
    EXPECT_TRUE(log.contains("[INFO] SupabaseEntityStatusService - No snapshot found for 2025-4"));
}

TEST_F(StatusHistoryTest, ProcedureCountsAreTakenAsTheyComeExceptDeactivationSigns)
{
    // The replacement returns a negative count and two rows for the same kind. The elevator's -5
    // becomes 5, and the later building row replaces the earlier one: 4, not the sum of 5. No
    // snapshot is stored in this test, so the procedure is what answers.
    replaceProcedure("public.get_monthly_deactivation_stats_v3(integer, integer)",
                     "CREATE FUNCTION public.get_monthly_deactivation_stats_v3(p_year integer, p_month integer) "
                     "RETURNS TABLE (entity_type text, count integer) LANGUAGE sql AS "
                     "$$ VALUES ('elevator', -5), ('building', 1), ('building', 4) $$");
    signIn(manager);
    EXPECT_EQ(test::waitFor(service.getMonthlyDeactivationStats(2025, 6)), counts(0, 4, 0, 5));
}

TEST_F(StatusHistoryTest, DetailedChangesOfAMonthDescribeTheBuildingTheyConcern)
{
    const QString gul = building("Gül Apartmanı", &customer, &technician);
    elevator("E-10", gul, 1500);
    elevator("E-11", gul, 750.5);
    // Emptied again after the building and elevators are set up, so that only the four rows below
    // can appear in the results.
    server.sql("DELETE FROM public.entity_status_history");
    change("building", gul.toUtf8(), false, "2025-12-31 23:30", "Gül Apartmanı");
    // Midnight on 1 December is 2025-11-30 21:00 UTC, exactly the start of the period checked at
    // the end of this test, so the start belongs to the month.
    change("elevator", "E-11", true, "2025-12-01 00:00");
    // This is 2025-12-31 21:30 UTC, half an hour past the period's end, though still December by
    // UTC. The November row is one minute before the start, at 20:59 UTC.
    change("building", gul.toUtf8(), false, "2026-01-01 00:30"); // January
    change("building", gul.toUtf8(), false, "2025-11-30 23:59"); // November
    signIn(manager);

    const QList<QJsonObject> deactivations = test::waitFor(service.getDetailedDeactivations(2025, 12));
    ASSERT_EQ(deactivations.size(), 1);
    const QJsonObject row = deactivations.first();
    EXPECT_EQ(row.value("entity_type"), "building");
    EXPECT_EQ(row.value("building_name"), "Gül Apartmanı");
    EXPECT_EQ(row.value("customer_name"), "Ayşe Yılmaz");
    EXPECT_EQ(row.value("technician_name"), "Usta Ali");
    EXPECT_EQ(row.value("province"), "İstanbul");
    EXPECT_EQ(row.value("elevator_count"), 2);
    // A building's row carries the sum of its elevators' fees: 1500 + 750.5 = 2250.5.
    EXPECT_DOUBLE_EQ(row.value("fee").toDouble(), 2250.5);
    EXPECT_EQ(row.value("elevators").toArray().size(), 2);

    const QList<QJsonObject> activations = test::waitFor(service.getDetailedActivations(2025, 12));
    ASSERT_EQ(activations.size(), 1);
    EXPECT_EQ(activations.first().value("entity_id"), "E-11");
    EXPECT_EQ(activations.first().value("activated_elevator_count"), 1);
    // An elevator's row carries its own fee only, not the 2250.5 of its building.
    EXPECT_DOUBLE_EQ(activations.first().value("fee").toDouble(), 750.5);

    struct Period {
        int year, month;
        const char* start;
        const char* end;
    } periods[] = {{2025, 12, "2025-11-30T21:00:00.000Z", "2025-12-31T21:00:00.000Z"},
                   {2025, 6, "2025-05-31T21:00:00.000Z", "2025-06-30T21:00:00.000Z"}};
    // Turkey stays at UTC+3 all year, so a month starts at 21:00 UTC on the day before in winter
    // and in summer alike. Both functions are static and need no signed-in user.
    for (const Period& p : periods) {
        EXPECT_EQ(SupabaseEntityStatusService::periodStart(p.year, p.month), p.start);
        EXPECT_EQ(SupabaseEntityStatusService::periodEnd(p.year, p.month), p.end);
    }
}

// The figures name customers with their phones: the managers' report. A
// technician and a customer are refused and see neutral figures.
TEST_F(StatusHistoryTest, OnlyManagersReadTheFigures)
{
    // With one activation stored, a zero for the other roles can only come from the refusal and
    // not from an empty table.
    change("customer", "c-1", true, "2025-06-03 09:00");
    signIn(customer);
    EXPECT_EQ(test::waitFor(service.getMonthlyActivationStats(2025, 6)), counts(0, 0, 0, 0));
    EXPECT_TRUE(test::waitFor(service.getDetailedActivations(2025, 6)).isEmpty());
    EXPECT_EQ(test::waitFor(service.getFirstStatusChangeDate()), std::nullopt);
    signIn(technician);
    EXPECT_EQ(test::waitFor(service.getMonthlyActivationStats(2025, 6)), counts(0, 0, 0, 0));
    EXPECT_TRUE(test::waitFor(service.getDetailedActivations(2025, 6)).isEmpty());
    // The same service object is used for all three users, so this also shows that the zeros given
    // to the customer and the technician are not handed on to the manager.
    signIn(manager);
    EXPECT_EQ(test::waitFor(service.getMonthlyActivationStats(2025, 6)), counts(1, 0, 0, 0));
    EXPECT_EQ(test::waitFor(service.getDetailedActivations(2025, 6)).size(), 1);
}

TEST_F(StatusHistoryTest, FailuresGiveNeutralFiguresAfterAnErrorLine)
{
    // The manager is allowed to read the figures, so the errors below come from the replaced
    // procedures and not from a refusal.
    signIn(manager);
    replaceProcedure("public.get_detailed_activations_v17(timestamp, timestamp)", {});
    replaceProcedure("public.get_monthly_activation_stats_v2(integer, integer)", {});
    LogCapture log;
    // The caller gets zeros and an empty list instead of an exception; the error line in the log
    // is what tells a failure from a month without changes.
    EXPECT_EQ(test::waitFor(service.getMonthlyActivationStats(2025, 6)), counts(0, 0, 0, 0));
    EXPECT_TRUE(test::waitFor(service.getDetailedActivations(2025, 6)).isEmpty());
    EXPECT_TRUE(log.contains("[ERROR] SupabaseEntityStatusService - Error getting monthly activation stats: "
                             "PostgrestException("));
    EXPECT_TRUE(log.contains("[ERROR] SupabaseEntityStatusService - Error getting detailed activations: "
                             "PostgrestException("));
}

TEST_F(StatusHistoryTest, FirstChangeDateIsTheEarliestRecorded)
{
    signIn(manager);
    LogCapture log;
    // An empty history is a normal answer: no date and an information line, not an error.
    EXPECT_EQ(test::waitFor(service.getFirstStatusChangeDate()), std::nullopt);
    EXPECT_TRUE(log.contains("[INFO] SupabaseEntityStatusService - No status change records found"));
    change("building", "b-2", true, "2025-03-01 12:00");
    // Inserted after the row of March 2025 but earlier in time, so the result cannot rest on
    // insertion order. 08:30 in Turkey is the 05:30 UTC expected below.
    change("building", "b-1", true, "2024-11-05 08:30");
    const std::optional<QDateTime> first = test::waitFor(service.getFirstStatusChangeDate());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toUTC(), QDateTime(QDate(2024, 11, 5), QTime(5, 30), Qt::UTC));
}

TEST_F(StatusHistoryTest, TechnicianBuildingCountsSinceAMoment)
{
    const QString mine = building("Benim Binam", &customer, &technician);
    const QString other = building("Başka Bina", &customer, nullptr);
    // Midnight of the first day of the current month on the Turkish clock. The rows inserted next
    // name no changed_at and rely on the column's default to fall after this moment.
    const QDateTime monthStart = FirmTime::wallTime(QDate(FirmTime::today().year(), FirmTime::today().month(), 1), QTime(0, 0));
    // Both buildings get a deactivation, but only the first has the technician. His count must be
    // 1, where one that ignored the technician would give 2.
    for (const QString& id : {mine, other})
        server.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, previous_is_active, new_is_active) "
                   "VALUES ($1, 'building', true, false)",
                   {id.toUtf8()});
    // a change before the moment does not count
    server.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, previous_is_active, new_is_active, "
               "changed_at) VALUES ($1, 'building', false, true, $2::timestamptz - interval '1 minute')",
               {mine.toUtf8(), monthStart.toUTC().toString(Qt::ISODate).toUtf8()});
    EntityStatusService counter(client);
    signIn(manager);
    struct Case {
        const char* name;
        bool activated;
        QString technicianId;
        int count;
        bool readsBuildings;
    } cases[] = {
        {"deactivated, the technician's", false, technician.id, 1, true},
        {"deactivated, a technician without buildings", false, manager.id, 0, true},
        {"activated: no history rows", true, technician.id, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        const int n = test::waitFor(c.activated ? counter.getActivatedBuildingCount(monthStart, c.technicianId)
                                                : counter.getDeactivatedBuildingCount(monthStart, c.technicianId));
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(sentCount("/rest/v1/buildings"), c.readsBuildings ? 1 : 0);
    }
    // a failing read counts nothing
    LogCapture log;
    // The text is no UUID, so the query on it fails. The history does hold deactivations here, and
    // the result must still be 0.
    EXPECT_EQ(test::waitFor(counter.getDeactivatedBuildingCount(monthStart, "not-an-id")), 0);
    EXPECT_TRUE(log.lines().last().startsWith("[ERROR] Error getting deactivated building count: PostgrestException("));
}

} // namespace
