/*
 * Runs SupabaseMaintenanceService against a test backend and checks both what it returns and what
 * the tables hold afterwards. Most operations ask the maintenance-operations function first and
 * turn to the tables or a database procedure when it fails with 500 or 503; the tests bring that
 * about with failAction. A refusal sent with 200 or 400 is a final answer, so those tests also
 * count calls to prove that the second road was not tried. A technician with an on-site session is
 * signed in at the start, and tests about other roles sign in again on the same client.
 */
#include "operations_fixture.h"

#include "services/core/realtime_client.h"
#include "services/realtime_connection_manager.h"
#include "services/supabase/supabase_maintenance_service.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

#include <QTimeZone>

using namespace ops_test;

namespace {

const QString kMaintenanceFunction = QStringLiteral("maintenance-operations");

QStringList idsOf(const QList<Maintenance>& list)
{
    QStringList ids;
    for (const Maintenance& m : list)
        ids.append(m.id);
    return ids;
}

// Takes its list by value, so a temporary can be passed and the caller's own list keeps its order.
// It is used where the order of a result is not part of what is checked.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Members are initialised in the order they are declared, and all of them before SetUp runs. The
// building must therefore stand before the elevator that takes its id, and the users must exist
// before SetUp signs one of them in.
class MaintenanceServiceTest : public OperationsTest {
protected:
    TestUser manager = createUser("manager", {}, {}, {}, "Merve Yönetici");
    TestUser technician = createUser("technician", {}, {}, {}, "Tolga Teknisyen");
    TestUser customer = createUser("buildingManager", {}, {}, {}, "Ayşe Yönetici");
    QString building = insertBuilding("Güneş Sitesi");
    QString elevator = insertElevator(building);
    SupabaseMaintenanceService maintenances{*client, edge};

    void SetUp() override
    {
        // Tests that need the manager or the customer call signIn again later. The service keeps
        // using the same client, so its next calls go out as the new user.
        signIn(technician);
        onSite(elevator);
    }

    // The technician's on-site session on the elevator, as the scan of its label
    // opens it: the backend starts a periodic maintenance only inside it.
    void onSite(const QString& elevatorId)
    {
        server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                   {technician.id.toUtf8(), elevatorId.toUtf8()});
    }

    // A photo of the visit's folder, as media-operations stores it.
    QString photo(const QString& maintenanceId, const QString& name) const
    {
        return server.baseUrl() + "/storage/v1/object/public/issue-photos/maintenances/" + maintenanceId + "/" + name;
    }

    // A periodic record as the on-site screen builds it.
    Maintenance periodicRecord(const QString& elevatorId, std::optional<int> month = 3, std::optional<int> year = 2025)
    {
        Maintenance m;
        // The id is made here and not by the backend. A direct insert keeps it, while a reply of
        // the start function may bring another id that replaces it.
        m.id = Uuid::v4();
        m.elevatorId = elevatorId;
        m.date = FirmTime::now();
        m.createdAt = m.date;
        m.updatedAt = m.date;
        m.status = MaintenanceStatus::PENDING;
        m.description = QStringLiteral("Aylık Periyodik Bakım - Mart 2025");
        m.technicianId = technician.id;
        m.technicianName = technician.name;
        m.isPeriodic = true;
        // With the defaults this is March 2025, whatever the day of the test run. Passing nullopt
        // for both turns off the client's own search for an earlier visit of the month, which
        // leaves that check to the backend.
        m.maintenanceMonth = month;
        m.maintenanceYear = year;
        // An empty list is a set value, which differs from leaving the field without one.
        m.replacedParts = QJsonArray();
        return m;
    }

    // Month 3 and year 2025 stay in the record although it is no longer periodic. The test of
    // addMaintenance relies on that to show that neither is sent for a regular visit.
    Maintenance regularRecord(const QString& elevatorId)
    {
        Maintenance m = periodicRecord(elevatorId);
        m.isPeriodic = false;
        m.description = QStringLiteral("Kapı arızası kontrolü");
        return m;
    }
};

// Reads ------------------------------------------------------------------------------

TEST_F(MaintenanceServiceTest, AllMaintenancesComeWithTheirElevatorAndReachTheChangeStream)
{
    // The January row goes in before the February one, so the expected newest-first order cannot
    // come from the order of insertion.
    const QString older =
        insertMaintenance(elevator, {{"date", "2025-01-10T09:00:00Z"}, {"technician_id", technician.id}});
    const QString newer = insertMaintenance(elevator, {{"date", "2025-02-10T09:00:00Z"}});
    QList<Maintenance> streamed;
    QObject listener;
    // Listening starts before the read, because the list is expected to reach the stream as part
    // of getMaintenances itself.
    maintenances.maintenanceChanges().listen(&listener, [&streamed](const QList<Maintenance>& l) { streamed = l; });

    const QList<Maintenance> list = test::waitFor(maintenances.getMaintenances());
    EXPECT_EQ(idsOf(list), (QStringList{newer, older}));
    EXPECT_EQ(idsOf(streamed), idsOf(list));
    EXPECT_EQ(list.last().technicianName, "Tolga Teknisyen") << "from the joined technician";
    EXPECT_EQ(list.first().elevatorName, "A Blok Asansör 1");
    EXPECT_EQ(list.first().buildingName, "Güneş Sitesi");
    // The raw rows are kept by maintenance id with their joined objects whole, so fields such as
    // the elevator's serial number and the building's district can be looked up there.
    const QJsonObject raw = maintenances.rawMaintenanceRows().value(newer);
    EXPECT_EQ(raw.value("elevators").toObject().value("serial_number"), "SN-1");
    EXPECT_EQ(raw.value("elevators").toObject().value("buildings").toObject().value("district"), "Kadıköy");

    server.faults().failAction(kMaintenanceFunction, "getAllMaintenances", "Fonksiyon hatası", 500);
    // Without this the check after the fallback could pass on the list left over from the first
    // read.
    streamed.clear();
    const QList<Maintenance> fallback = test::waitFor(maintenances.getMaintenances());
    EXPECT_EQ(idsOf(fallback), (QStringList{newer, older}));
    EXPECT_EQ(idsOf(streamed), idsOf(fallback));
    EXPECT_EQ(idsOf(maintenances.currentMaintenances()), idsOf(fallback));
}

TEST_F(MaintenanceServiceTest, TheLiveTableReplacesTheCurrentListAndIsSupervised)
{
    // Declared before the service that receives its address, so it is destroyed after it.
    RealtimeConnectionManager supervisor;
    SupabaseMaintenanceService live{*client, edge, &client->realtime(), &supervisor};
    // Building the service is enough to register the channel; no read has been made yet.
    EXPECT_TRUE(supervisor.registeredChannels().contains("maintenances_stream"));
    QList<QStringList> heard;
    QObject listener;
    live.maintenanceChanges().listen(&listener, [&heard](const QList<Maintenance>& l) { heard.append(idsOf(l)); });

    const QString first = insertMaintenance(elevator);
    // The wait looks at the last list heard, so an earlier emission, for example an empty list
    // from before the insert, neither ends it nor fails the test.
    ASSERT_TRUE(spinUntil([&] { return !heard.isEmpty() && heard.last() == QStringList{first}; }));
    EXPECT_EQ(idsOf(live.currentMaintenances()), QStringList{first});

    // a row with an unreadable checklist item is listed without that item, and logged
    LogCapture log;
    const QString second =
        insertMaintenance(elevator, {{"checklist_json", QJsonArray{QJsonObject{{"description", "başlıksız"}}}}});
    ASSERT_TRUE(spinUntil([&] { return idsOf(live.currentMaintenances()).contains(second); }));
    EXPECT_TRUE(idsOf(live.currentMaintenances()).contains(first));
    // convertFromJson on its own throws on a checklist item it cannot read. The live list reads
    // such a row with defaults instead, so one bad row does not take the others off the screen,
    // and the log line is the trace that it happened.
    EXPECT_TRUE(log.contains("read with defaults")) << log.lines().join('\n').toStdString();
}

TEST_F(MaintenanceServiceTest, EachReadGivesTheSameRowsByFunctionAndByTable)
{
    const QString other = insertElevator(building, "blue", "B Blok Asansör 1");
    // The four rows are laid out so that each read in the table below has something to leave out.
    // Two visits stand on each elevator, the completed one has no technician, and the technician's
    // three differ in status: the active read must give running and paused, the pending read just
    // the assigned one.
    const QString running = insertMaintenance(elevator, {{"technician_id", technician.id}, {"status", "inProgress"}});
    const QString paused = insertMaintenance(elevator, {{"technician_id", technician.id}, {"status", "paused"}});
    const QString waiting = insertMaintenance(other, {{"technician_id", technician.id}, {"status", "assigned"}});
    const QString done = insertMaintenance(other, {{"status", "completed"}});

    // Each case keeps a callable and not a finished task, because it is read four times: once by
    // the function, once by the table and once for each of the two refusals.
    const struct {
        const char* action;
        std::function<QCoro::Task<QList<Maintenance>>()> read;
        QStringList expected;
        bool refusalReachesTheCaller; // else the read ends in an empty list
    } cases[] = {
        {"getMaintenancesByTechnician", [&] { return maintenances.getMaintenancesByTechnician(technician.id); },
         sorted({running, paused, waiting}), true},
        {"getMaintenancesByStatusesAndElevator",
         [&] {
             return maintenances.getMaintenancesByStatusesAndElevator(
                 {MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::COMPLETED}, elevator);
         },
         {running}, true},
        {"getActiveTechnicianMaintenances", [&] { return maintenances.getActiveTechnicianMaintenances(technician.id); },
         sorted({running, paused}), true},
        {"getPendingMaintenancesForTechnician",
         [&] { return maintenances.getPendingMaintenancesForTechnician(technician.id); },
         {waiting}, true},
        {"getRecentMaintenancesForElevator", [&] { return maintenances.getRecentMaintenancesForElevator(other, 20); },
         sorted({waiting, done}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(idsOf(test::waitFor(c.read()))), c.expected) << c.action << " by the function";
        server.faults().failAction(kMaintenanceFunction, c.action, "Fonksiyon hatası", 500);
        EXPECT_EQ(sorted(idsOf(test::waitFor(c.read()))), c.expected) << c.action << " by the table";
        // a refusal, with 200 or 400, is final: no table read in its place
        for (int status : {200, 400}) {
            server.faults().failAction(kMaintenanceFunction, c.action, "Bakımlar okunamaz", status);
            // Cleared right before the read, so the count below covers this one refused call and
            // not the table read made a few lines above.
            calls.clear();
            const QString refused = errorOf([&] { test::waitFor(c.read()); });
            // For the recent list the flag is false: its read swallows the refusal and returns an
            // empty list, so the text must not show up in what errorOf gives back. The other four
            // reads must pass it on.
            EXPECT_EQ(refused.contains("Bakımlar okunamaz"), c.refusalReachesTheCaller)
                << c.action << " " << status << ": " << refused.toStdString();
            EXPECT_EQ(calls.count("/rest/v1/maintenances"), 0) << c.action << " " << status;
        }
        // The next case, and the reads by building after the loop, begin with no failure set.
        server.faults().clearAll();
    }
    // A building's maintenances are gathered over both of its elevators, whatever their status or
    // technician. A building without elevators gives an empty list and no error.
    EXPECT_EQ(sorted(idsOf(test::waitFor(maintenances.getMaintenancesByBuilding(building)))),
              sorted({running, paused, waiting, done}));
    EXPECT_TRUE(test::waitFor(maintenances.getMaintenancesByBuilding(insertBuilding("Boş Bina"))).isEmpty());
}

// The server keeps the waiting maintenances as the program reads their
// statuses: the same rows as the whole list kept to PENDING and ASSIGNED.
TEST_F(MaintenanceServiceTest, TheWaitingOnesAreTheWholeListsWaitingOnes)
{
    // The expected ids are picked with the program's own maintenanceStatusFromString, so the
    // server's filter is measured against the client's reading of the same spelling. Of the
    // fourteen spellings six count as waiting: the two of scheduled, the two of assigned, pending,
    // and the unknown "bilinmeyen", which reads as PENDING.
    QStringList expected;
    for (const char* status : {"scheduled", "assigned", "pending", "Assigned", "SCHEDULED", "bilinmeyen", "inProgress",
                               "in_progress", "paused", "completed", "Completed", "canceled", "cancelled", "postponed"}) {
        const QString id = insertMaintenance(elevator, {{"status", status}});
        const MaintenanceStatus read = maintenanceStatusFromString(status);
        if (read == MaintenanceStatus::PENDING || read == MaintenanceStatus::ASSIGNED)
            expected.append(id);
    }
    expected = sorted(expected);
    // A fixed number holds the loop in place. If the reading of a status changed, the expected
    // list would change with it, and server and client could go on agreeing on the wrong rows.
    ASSERT_EQ(expected.size(), 6);
    calls.clear();
    EXPECT_EQ(sorted(idsOf(test::waitFor(maintenances.getWaitingMaintenances()))), expected) << "by the function";
    // A single request has to bring both statuses; one read for each status would make this two.
    EXPECT_EQ(calls.paths().size(), 1) << "one read of the waiting ones";
    EXPECT_EQ(server.functionCalls(kMaintenanceFunction, "getMaintenancesFiltered").size(), 1);
    // With the filtered read failing, the service fetches the whole list and keeps the waiting
    // ones itself, so both roads must end in the same six rows.
    server.faults().failAction(kMaintenanceFunction, "getMaintenancesFiltered", "Fonksiyon hatası", 500);
    EXPECT_EQ(sorted(idsOf(test::waitFor(maintenances.getWaitingMaintenances()))), expected) << "from the whole list";
    server.faults().clearAll();
}

TEST_F(MaintenanceServiceTest, OneMaintenanceAndItsFailures)
{
    const QString id = insertMaintenance(elevator, {{"current_notes", "yarım kaldı"}});
    EXPECT_EQ(test::waitFor(maintenances.getMaintenance(id)).currentNotes, "yarım kaldı");
    server.faults().failAction(kMaintenanceFunction, "getMaintenance", "Fonksiyon hatası", 500);
    // The same text as before, now read from the table because the function answers 500.
    EXPECT_EQ(test::waitFor(maintenances.getMaintenance(id)).currentNotes, "yarım kaldı");
    // The function still fails here, so the unknown id is looked up in the table, and the failure
    // comes back inside the service's own message. The function's refusal further down has no such
    // text in front of it.
    const QString missing = errorOf([&] { test::waitFor(maintenances.getMaintenance(Uuid::v4())); });
    EXPECT_TRUE(missing.startsWith("Exception: Bakım kaydı getirilirken bir hata oluştu: ")) << missing.toStdString();
    // the function's refusal is final, in its own words
    server.faults().failAction(kMaintenanceFunction, "getMaintenance", "Bakım okunamaz", 400);
    calls.clear();
    EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.getMaintenance(id)); }), "Bakım okunamaz");
    EXPECT_EQ(calls.count("/rest/v1/maintenances"), 0);

    // a recent-list read whose function and table both fail is an empty list
    server.faults().failAction(kMaintenanceFunction, "getRecentMaintenancesForElevator", "Fonksiyon hatası", 500);
    // Signing out is what makes the table read fail, while the fault takes care of the function.
    // Both roads are then closed, and the recent list still answers with an empty list.
    test::waitFor(client->auth().signOut());
    EXPECT_TRUE(test::waitFor(maintenances.getRecentMaintenancesForElevator(elevator, 20)).isEmpty());
}

TEST_F(MaintenanceServiceTest, LastCompletedChecklist)
{
    // An elevator without a completed visit gives an empty optional, which is not a failure.
    EXPECT_FALSE(test::waitFor(maintenances.getLastCompletedChecklist(elevator)));
    insertMaintenance(elevator,
                      {{"status", "completed"},
                       {"checklist_json", QJsonArray()},
                       {"notes", "Her şey yolunda"},
                       {"end_time", "2025-03-01T10:00:00Z"}});
    const std::optional<QJsonObject> last = test::waitFor(maintenances.getLastCompletedChecklist(elevator));
    ASSERT_TRUE(last);
    // An empty stored checklist comes back as an empty list, so a finished visit without items can
    // be told from no finished visit at all.
    EXPECT_EQ(last->value("checklist"), QJsonArray());
    EXPECT_EQ(last->value("notes"), "Her şey yolunda");
    // QJsonObject::value returns Undefined for a missing key, and isNull is false for that. The
    // key must therefore be in the object with a null value.
    EXPECT_TRUE(last->value("nextMaintenanceNotes").isNull());
    // Comparing the beginning leaves open how the fraction and the zone are written after the
    // seconds.
    EXPECT_TRUE(last->value("lastMaintenanceDate").toString().startsWith("2025-03-01T10:00:00"));

    server.faults().failAction(kMaintenanceFunction, "getLastCompletedChecklist", "Fonksiyon hatası", 500);
    // This read does not turn to the table. A completed visit is stored and could be found there,
    // yet the server error must reach the caller as a MaintenanceException.
    try {
        test::waitFor(maintenances.getLastCompletedChecklist(elevator));
        ADD_FAILURE() << "no failure";
    } catch (const MaintenanceException& e) {
        EXPECT_TRUE(e.toString().startsWith("Son kontrol listesi alınırken hata oluştu: "))
            << e.toString().toStdString();
    }
}

// Creation ------------------------------------------------------------------------------

TEST_F(MaintenanceServiceTest, PeriodicStartThroughTheFunction)
{
    Maintenance record = periodicRecord(elevator);
    // A record that is not periodic is turned away before anything is sent, which the empty call
    // list proves. The message has two layers: the inner exception says why, the outer one which
    // operation failed.
    record.isPeriodic = false;
    calls.clear();
    EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.createPeriodicMaintenance(record)); }),
              "Exception: Periyodik bakım oluşturulurken bir hata oluştu: Exception: This method should only be used "
              "for periodic maintenances");
    EXPECT_EQ(calls.paths().size(), 0);

    const Maintenance created = test::waitFor(maintenances.createPeriodicMaintenance(periodicRecord(elevator)));
    // The record went out as PENDING without a start time. The function starts the visit at once,
    // so the returned record must be taken from the reply and not from what was sent.
    EXPECT_EQ(created.status, MaintenanceStatus::IN_PROGRESS);
    EXPECT_EQ(created.technicianId, technician.id) << "the technician comes from the token";
    EXPECT_TRUE(created.isPeriodic);
    EXPECT_TRUE(created.startTime);
    EXPECT_EQ(idsOf(maintenances.currentMaintenances()), QStringList{created.id});

    // the same month again by the same technician (a start sent again): the visit he has under way
    const Maintenance again = test::waitFor(maintenances.createPeriodicMaintenance(
        periodicRecord(elevator, created.maintenanceMonth, created.maintenanceYear)));
    // Month and year were taken from the first reply, so the second start asks for the month that
    // was really stored. Getting the same id back lets a client repeat a start whose reply was
    // lost without opening a second visit.
    EXPECT_EQ(again.id, created.id);
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenances"), "1");
}

TEST_F(MaintenanceServiceTest, PeriodicStartRepliesWithoutARow)
{
    // The reply holds an id but no row, so the service builds the record from the one it sent: the
    // description stays, the id becomes "yeni-id" and the status is set to IN_PROGRESS.
    answerWith(kMaintenanceFunction, "startPeriodicMaintenance", {{"success", true}, {"maintenanceId", "yeni-id"}});
    const Maintenance record = periodicRecord(elevator);
    Maintenance created = test::waitFor(maintenances.createPeriodicMaintenance(record));
    EXPECT_EQ(created.id, "yeni-id");
    EXPECT_EQ(created.status, MaintenanceStatus::IN_PROGRESS);
    EXPECT_EQ(created.description, record.description);

    answerWith(kMaintenanceFunction, "startPeriodicMaintenance", {{"success", true}});
    created = test::waitFor(maintenances.createPeriodicMaintenance(record));
    // With no id in the reply either, the one made on the client stands.
    EXPECT_EQ(created.id, record.id);
}

TEST_F(MaintenanceServiceTest, PeriodicFallbackChecksTheMonthOfTheRecord)
{
    server.faults().failAction(kMaintenanceFunction, "startPeriodicMaintenance", "Fonksiyon hatası", 500);
    // The earlier visit is cancelled and still blocks March 2025: the check goes by elevator,
    // month and year, not by status. The message gives the found id and the status as it is
    // spelled in the table, "canceled".
    const QString cancelled = insertMaintenance(
        elevator,
        {{"is_periodic", true}, {"maintenance_month", 3}, {"maintenance_year", 2025}, {"status", "canceled"}});
    const QString failure =
        errorOf([&] { test::waitFor(maintenances.createPeriodicMaintenance(periodicRecord(elevator))); });
    EXPECT_EQ(failure,
              "Exception: Periyodik bakım oluşturulurken bir hata oluştu: Exception: A periodic maintenance "
              "already exists for this elevator/month: " +
                  cancelled + " (canceled)");
    // The refusal comes before the insert, so the cancelled row is still the one row in the table.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenances"), "1");

    // without month and year no check is made; the direct insert goes in
    const QString second = insertElevator(building, "green", "B Blok Asansör 1");
    // SetUp opened a session for the first elevator, and a periodic visit needs one on its own
    // elevator.
    onSite(second);
    // The second function is made to fail as well, so the record has to reach the table by the
    // direct insert.
    server.faults().failAction(kMaintenanceFunction, "createMaintenance", "Fonksiyon hatası", 500);
    calls.clear();
    const Maintenance record = periodicRecord(second, std::nullopt, std::nullopt);
    const Maintenance created = test::waitFor(maintenances.createPeriodicMaintenance(record));
    EXPECT_EQ(created.id, record.id);
    // The direct insert stores the record as given, so it stays PENDING with its own id;
    // IN_PROGRESS is what the start function makes of it.
    EXPECT_EQ(created.status, MaintenanceStatus::PENDING);
    // A request filtered by month would mean that the client had searched for an earlier visit.
    EXPECT_EQ(calls.count("maintenance_month=eq"), 0);
    EXPECT_EQ(maintenanceRow(record.id).value("elevator_id"), second);
}

TEST_F(MaintenanceServiceTest, TheBackendRefusesASecondPeriodicMaintenanceOfAMonthWhateverTheClientChecks)
{
    // With both functions failing, the two starts below go straight to the table, where the
    // backend has to refuse the second one itself.
    server.faults().failAction(kMaintenanceFunction, "startPeriodicMaintenance", "Fonksiyon hatası", 500);
    server.faults().failAction(kMaintenanceFunction, "createMaintenance", "Fonksiyon hatası", 500);
    // an all-year elevator, and records without month and year: the client checks nothing
    test::waitFor(maintenances.createPeriodicMaintenance(periodicRecord(elevator, std::nullopt, std::nullopt)));
    const QString failure = errorOf([&] {
        test::waitFor(maintenances.createPeriodicMaintenance(periodicRecord(elevator, std::nullopt, std::nullopt)));
    });
    // The backend's refusal carries the same sentence as the client's own check. The service puts
    // its text in front, hence the search inside the message.
    EXPECT_TRUE(failure.contains("A periodic maintenance already exists for this elevator/month"))
        << failure.toStdString();
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenances WHERE is_periodic"), "1");

    // a non-periodic maintenance of the same month is not held back
    test::waitFor(maintenances.addMaintenance(regularRecord(elevator)));
    // The periodic visit and the regular one are both stored, so the rule looks at periodic rows
    // alone.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenances"), "2");
}

TEST_F(MaintenanceServiceTest, AddMaintenanceWritesTheChecklistByBothRoads)
{
    Maintenance record = regularRecord(elevator);
    record.checklist = {ChecklistItem{.title = QStringLiteral("Kabin")},
                        ChecklistItem{.title = QStringLiteral("Kapı")}};
    // Recording has to begin before the call; the list behind the pointer fills as requests go
    // through, and the test reads it afterwards.
    const auto seen = recordData(kMaintenanceFunction, "createMaintenance");
    test::waitFor(maintenances.addMaintenance(record));
    ASSERT_EQ(seen->size(), 1);
    const QJsonObject sent = seen->first();
    // The checklist changes its name on the way: it is sent as maintenance_checklist and stored in
    // the column checklist_json.
    EXPECT_EQ(sent.value("maintenance_checklist").toArray().size(), 2);
    EXPECT_EQ(sent.value("maintenance_type"), "REGULAR");
    EXPECT_TRUE(sent.value("month").isNull()) << "a regular record sends no month, even when it holds one";
    EXPECT_TRUE(sent.value("year").isNull());
    QJsonObject row = maintenanceRow(record.id);
    EXPECT_EQ(row.value("checklist_json").toArray().size(), 2);
    EXPECT_TRUE(row.value("maintenance_month").isNull());

    server.faults().failAction(kMaintenanceFunction, "createMaintenance", "Fonksiyon hatası", 500);
    Maintenance direct = regularRecord(elevator);
    // The same two items go by the second road, so the stored rows can be held to the same
    // expectations.
    direct.checklist = record.checklist;
    test::waitFor(maintenances.addMaintenance(direct));
    row = maintenanceRow(direct.id);
    EXPECT_EQ(row.value("checklist_json").toArray().size(), 2);
    // The direct insert must fill checklist_json and leave the column checklist at null.
    EXPECT_TRUE(row.value("checklist").isNull());
    // Both roads add the new record to the end of the current list, so it grows without another
    // read and keeps the order in which the records were added.
    EXPECT_EQ(idsOf(maintenances.currentMaintenances()), (QStringList{record.id, direct.id}));

    // A missing elevator is refused with two layers of text, because createMaintenance passes
    // through the adding step and puts its own message before that step's.
    Maintenance noElevator = regularRecord(QString());
    EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.createMaintenance(noElevator)); }),
              "Exception: Bakım oluşturulurken bir hata oluştu: Exception: Bakım eklenirken bir hata oluştu: "
              "Asansör ID boş olamaz");
}

// Changes and completion ----------------------------------------------------------------

TEST_F(MaintenanceServiceTest, RunningStateSavesOnlyWhatIsGiven)
{
    const QString id = insertMaintenance(
        elevator, {{"technician_id", technician.id}, {"status", "inProgress"}, {"current_notes", "ilk not"}});
    const auto seen = recordData(kMaintenanceFunction, "updateMaintenanceState");
    test::waitFor(maintenances.updateMaintenanceState(id, std::nullopt, MaintenanceStatus::PAUSED, {}));
    ASSERT_EQ(seen->size(), 1);
    const QJsonObject sent = seen->first();
    // Values that were not given are sent as null and not left out, so the number of keys stays
    // the same for a call that changes the status alone.
    EXPECT_EQ(sent.size(), 9);
    // this copy of the program, which does not take the maintenance over here
    EXPECT_FALSE(sent.value("deviceId").toString().isEmpty());
    EXPECT_EQ(sent.value("claim"), false);
    for (const char* key :
         {"currentChecklistState", "currentNotes", "currentPhotos", "elapsedTimeSeconds", "lastPausedAt"})
        EXPECT_TRUE(sent.value(QLatin1String(key)).isNull()) << key;
    QJsonObject row = maintenanceRow(id);
    EXPECT_EQ(row.value("status"), "paused");
    // A null in the request means "leave this as it is". If it were written as a value, pausing a
    // visit would wipe the technician's notes.
    EXPECT_EQ(row.value("current_notes"), "ilk not");

    server.faults().failAction(kMaintenanceFunction, "updateMaintenanceState", "Fonksiyon hatası", 500);
    // Taken before the direct update, so that the change of updated_at can be seen at the end.
    const QJsonObject before = maintenanceRow(id);
    MaintenanceStateValues values;
    // One value is set and the others stay empty, to show that the direct road writes the 125
    // seconds and the status and leaves the notes alone, as the function does.
    values.elapsedTimeSeconds = 125;
    test::waitFor(maintenances.updateMaintenanceState(id, std::nullopt, MaintenanceStatus::IN_PROGRESS, values));
    row = maintenanceRow(id);
    EXPECT_EQ(row.value("status"), "inProgress");
    EXPECT_EQ(row.value("elapsed_time_seconds"), 125);
    EXPECT_EQ(row.value("current_notes"), "ilk not");
    EXPECT_NE(row.value("updated_at"), before.value("updated_at"));
}

TEST_F(MaintenanceServiceTest, WholeRecordUpdatesByFunctionAndByTable)
{
    const QString id = insertMaintenance(elevator, {{"technician_id", technician.id}});
    // An update carries the whole record, so the test starts from the stored one and changes a
    // single field. A record put together by hand would write over the other columns.
    Maintenance m = test::waitFor(maintenances.getMaintenance(id));
    m.notes = QStringLiteral("Fonksiyondan");
    test::waitFor(maintenances.updateMaintenance(m));
    EXPECT_EQ(maintenanceRow(id).value("notes"), "Fonksiyondan");

    server.faults().failAction(kMaintenanceFunction, "updateMaintenance", "Fonksiyon hatası", 500);
    // the record as stored now: a copy read before the save above is refused as changed
    m = test::waitFor(maintenances.getMaintenance(id));
    m.notes = QStringLiteral("Tablodan");
    // Set in UTC and expected back as the same hour, which shows that the table road does not
    // shift the time by the firm's offset.
    m.startTime = QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc());
    test::waitFor(maintenances.updateMaintenance(m));
    const QJsonObject row = maintenanceRow(id);
    EXPECT_EQ(row.value("notes"), "Tablodan");
    EXPECT_TRUE(row.value("start_time").toString().startsWith("2025-03-01T08:00:00"));

    // a refusal, with 200 or with 400, is final: the table keeps what it holds
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction(kMaintenanceFunction, "updateMaintenance", "Bu bakım kilitli", status);
        // A new text, so a write that slipped through after the refusal would show in the row,
        // which has to keep "Tablodan".
        m.notes = QStringLiteral("Reddedilen");
        EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.updateMaintenance(m)); }),
                  "Bakım kaydı güncellenirken bir hata oluştu: Bu bakım kilitli");
        EXPECT_EQ(maintenanceRow(id).value("notes"), "Tablodan");
    }

    // a building manager: the function refuses his role, whatever else fails; nothing is written
    server.faults().failAction(kMaintenanceFunction, "updateMaintenance", "Fonksiyon hatası", 500);
    signIn(customer);
    EXPECT_TRUE(errorOf([&] { test::waitFor(maintenances.updateMaintenance(m)); })
                    .startsWith("Bakım kaydı güncellenirken bir hata oluştu: Permission denied"));
    EXPECT_EQ(maintenanceRow(id).value("notes"), "Tablodan");

    test::waitFor(client->auth().signOut());
    // Without a session the test asks just for the service's own text, as the reason after it may
    // differ.
    EXPECT_TRUE(errorOf([&] { test::waitFor(maintenances.updateMaintenance(m)); })
                    .contains("Bakım kaydı güncellenirken bir hata oluştu"));
}

TEST_F(MaintenanceServiceTest, CompletionThroughTheFunction)
{
    // The visit is periodic for March 2025, which gives the completion a month to enter in the
    // elevator's configuration below.
    const QString id = insertMaintenance(elevator,
                                         {{"technician_id", technician.id},
                                          {"status", "inProgress"},
                                          {"is_periodic", true},
                                          {"maintenance_month", 3},
                                          {"maintenance_year", 2025}});
    // The photo addresses lie in this visit's own folder, which is why the row is inserted first
    // and its id used for them.
    test::waitFor(maintenances.completeMaintenance(id, QJsonArray{QJsonObject{{"title", "Kabin"}}},
                                                   QStringLiteral("Tamam"), std::nullopt, {photo(id, "a.jpg"), photo(id, "b.jpg")},
                                                   QJsonArray()));
    const QJsonObject row = maintenanceRow(id);
    EXPECT_EQ(row.value("status"), "completed");
    EXPECT_EQ(row.value("notes"), "Tamam");
    EXPECT_TRUE(row.value("end_time").isString());
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenance_photos WHERE maintenance_id = $1::uuid", {id.toUtf8()}),
              "2");
    // Completion reaches further than the maintenance row: it also stamps the elevator's last
    // maintenance date and, for a periodic visit, the last completed month, here 3/2025.
    EXPECT_FALSE(
        sqlText("SELECT last_maintenance_date FROM public.elevators WHERE id = $1", {elevator.toUtf8()}).isEmpty());
    EXPECT_EQ(
        sqlText("SELECT last_completed_month || '/' || last_completed_year FROM public.periodic_maintenance_configs "
                "WHERE elevator_id = $1",
                {elevator.toUtf8()}),
        "3/2025");
}

TEST_F(MaintenanceServiceTest, DirectCompletionWritesTheTurkishEndStampAndTheMissingPhotos)
{
    server.faults().failAction(kMaintenanceFunction, "completeMaintenance", "Fonksiyon hatası", 500);
    const QString id = insertMaintenance(elevator, {{"technician_id", technician.id}, {"status", "inProgress"}});
    // One photo is already stored, as if an earlier attempt had got that far.
    server.sql("INSERT INTO public.maintenance_photos (maintenance_id, photo_url) VALUES ($1::uuid, $2)",
               {id.toUtf8(), photo(id, "eski.jpg").toUtf8()});
    // a trigger that sets its own end time at the status change
    server.sql("CREATE FUNCTION public.stamp_end() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF NEW.status = 'completed' THEN NEW.end_time := '2000-01-01T00:00:00Z'; END IF; RETURN NEW; END $$");
    // PostgreSQL fires an UPDATE OF trigger when the statement sets that column. An end time
    // written together with the status is thus replaced by the year 2000; a later statement that
    // leaves the status out keeps its value.
    server.sql("CREATE TRIGGER stamp_end BEFORE UPDATE OF status ON public.maintenances FOR EACH ROW "
               "EXECUTE FUNCTION public.stamp_end()");

    // The list holds the stored photo once and a new one twice. Photos already in the table are
    // skipped, while a repeat within the call is kept, which gives eski, yeni, yeni.
    test::waitFor(maintenances.completeMaintenance(id, QJsonArray(), std::nullopt, QStringLiteral("Gelecek ay halat"),
                                                   {photo(id, "eski.jpg"), photo(id, "yeni.jpg"), photo(id, "yeni.jpg")},
                                                   QJsonArray()));
    const QJsonObject row = maintenanceRow(id);
    EXPECT_EQ(row.value("status"), "completed");
    EXPECT_EQ(row.value("next_maintenance_notes"), "Gelecek ay halat");
    const QDateTime end = *DateTimeUtils::parseIso(row.value("end_time").toString());
    // Turning the date into JSON gives ISO text, which parseIso can read; the plain text form of a
    // PostgreSQL timestamp is written differently.
    const QDateTime last = *DateTimeUtils::parseIso(sqlText(
        "SELECT to_json(last_maintenance_date)#>>'{}' FROM public.elevators WHERE id = $1", {elevator.toUtf8()}));
    // The end and the elevator's date may be taken at slightly different moments, so two seconds
    // are allowed. The trigger's year 2000 would be far outside that.
    EXPECT_NEAR(double(last.secsTo(end)), 0.0, 2.0) << "the end is the moment of the completion";
    // The pattern cuts each address down to its file name, which keeps the server's address and
    // the visit's id out of the expected text.
    EXPECT_EQ(sqlText("SELECT string_agg(regexp_replace(photo_url, '^.*/', ''), ',' ORDER BY photo_url) "
                      "FROM public.maintenance_photos WHERE maintenance_id = $1::uuid",
                      {id.toUtf8()}),
              "eski.jpg,yeni.jpg,yeni.jpg");

    // no photos: the photo table is not asked
    const QString bare = insertMaintenance(elevator, {{"technician_id", technician.id}, {"status", "inProgress"}});
    calls.clear();
    test::waitFor(maintenances.completeMaintenance(bare, QJsonArray(), std::nullopt, std::nullopt, {}, QJsonArray()));
    // A completion with an empty photo list has nothing to compare or insert, so a request to this
    // table would be wasted.
    EXPECT_EQ(calls.count("/rest/v1/maintenance_photos"), 0);
}

TEST_F(MaintenanceServiceTest, DirectCompletionRetriesOnceWhenTheUpdateNamesCompletedAt)
{
    server.faults().failAction(kMaintenanceFunction, "completeMaintenance", "Fonksiyon hatası", 500);
    // refused on the first completing update only (a sequence is not rolled back with the refusal)
    server.sql("CREATE SEQUENCE public.refusals");
    // The first completing update draws 1 from the sequence and is refused, the second draws 2 and
    // passes. SECURITY DEFINER runs the function with its owner's rights, so the signed-in
    // technician needs none on the sequence.
    server.sql("CREATE FUNCTION public.refuse_completion() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ "
               "BEGIN IF NEW.status = 'completed' AND nextval('public.refusals') = 1 THEN "
               "RAISE EXCEPTION 'column completed_at is missing'; END IF; RETURN NEW; END $$");
    server.sql("CREATE TRIGGER refuse_completion BEFORE UPDATE ON public.maintenances FOR EACH ROW "
               "EXECUTE FUNCTION public.refuse_completion()");

    const QString once = insertMaintenance(elevator, {{"status", "inProgress"}});
    test::waitFor(maintenances.completeMaintenance(once, QJsonArray(), std::nullopt, std::nullopt, {}, QJsonArray()));
    // The first update was refused, so a completed row proves that a second one was sent.
    EXPECT_EQ(maintenanceRow(once).value("status"), "completed");

    // a refusal that commits nothing comes back on the second try too
    server.sql("CREATE OR REPLACE FUNCTION public.refuse_completion() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN IF NEW.status = 'completed' THEN RAISE EXCEPTION 'column completed_at is missing'; END IF; "
               "RETURN NEW; END $$");
    // The visit above was completed on the shared elevator, so its last maintenance date could no
    // longer show that this completion wrote nothing. A new elevator starts without one.
    const QString untouched = insertElevator(building);
    const QString twice = insertMaintenance(untouched, {{"status", "inProgress"}});
    try {
        test::waitFor(
            maintenances.completeMaintenance(twice, QJsonArray(), std::nullopt, std::nullopt, {photo(twice, "a.jpg")},
                                             QJsonArray()));
        ADD_FAILURE() << "no failure";
    } catch (const MaintenanceException& e) {
        // the refusal in its own words, no class name before them
        EXPECT_EQ(e.toString(), "Bakım tamamlanamadı: column completed_at is missing");
    }
    // The status is still the one from before the call, so neither of the two tries left a part of
    // the completion behind.
    EXPECT_EQ(maintenanceRow(twice).value("status"), "inProgress");
    // nor the elevator's last maintenance nor a photo row is written before the refusal
    EXPECT_EQ(sqlText("SELECT coalesce(last_maintenance_date::text, 'none') FROM public.elevators WHERE id = $1",
                      {untouched.toUtf8()}),
              "none");
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenance_photos WHERE maintenance_id = $1::uuid", {twice.toUtf8()}),
              "0");
}

// A refusal of the completion, with 200 or with 400, is final: its words reach
// the caller and nothing of the completion is written.
TEST_F(MaintenanceServiceTest, ARefusedCompletionWritesNothing)
{
    // The same visit serves both rounds, which works because a refused completion must leave it in
    // progress.
    const QString id = insertMaintenance(elevator, {{"technician_id", technician.id}, {"status", "inProgress"}});
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction(kMaintenanceFunction, "completeMaintenance", "Konum doğrulanmadı", status);
        calls.clear();
        // A photo is passed along although it must not be stored: with an empty list the check on
        // the photo table would pass whatever the service did.
        EXPECT_EQ(errorOf([&] {
                      test::waitFor(maintenances.completeMaintenance(id, QJsonArray(), std::nullopt, std::nullopt,
                                                                     {photo(id, "a.jpg")}, QJsonArray()));
                  }),
                  "Bakım tamamlanamadı: Konum doğrulanmadı");
        // The direct road goes through database procedures, so a count of zero shows that the
        // refusal ended the completion there.
        EXPECT_EQ(calls.count("rpc/"), 0);
        EXPECT_EQ(maintenanceRow(id).value("status"), "inProgress");
        // The coalesce turns a missing date into the word "none", which gives the comparison a
        // definite text.
        EXPECT_EQ(sqlText("SELECT coalesce(last_maintenance_date::text, 'none') FROM public.elevators WHERE id = $1",
                          {elevator.toUtf8()}),
                  "none");
        EXPECT_EQ(sqlText("SELECT count(*) FROM public.maintenance_photos"), "0");
    }
}

// Assignment: a refusal is final; without an answer one procedure writes the
// technician and the status, and a row the caller may not change is a failure.
TEST_F(MaintenanceServiceTest, AssignmentFallsBackOnlyWithoutAnAnswer)
{
    const QString id = insertMaintenance(elevator, {{"status", "pending"}});
    signIn(manager);
    // The function answers this one without any fault set, as the plain case before the refusals
    // and the fallback.
    test::waitFor(maintenances.assignMaintenance(id, technician.id, technician.name));
    EXPECT_EQ(maintenanceRow(id).value("technician_id"), technician.id);

    const QString waiting = insertMaintenance(elevator, {{"status", "pending"}});
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction(kMaintenanceFunction, "assignMaintenance", "Teknisyen bulunamadı", status);
        calls.clear();
        EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.assignMaintenance(waiting, technician.id, technician.name)); }),
                  "Bakım kaydı güncellenirken bir hata oluştu: Teknisyen bulunamadı");
        // The refusal was about the technician; going on to the procedure would assign him all the
        // same.
        EXPECT_EQ(calls.count("rpc/"), 0);
        EXPECT_TRUE(maintenanceRow(waiting).value("technician_id").isNull());
    }

    // A 503 counts as no answer, just like the 500 used elsewhere, so here the procedure does the
    // assignment.
    server.faults().failAction(kMaintenanceFunction, "assignMaintenance", "Fonksiyon hatası", 503);
    test::waitFor(maintenances.assignMaintenance(waiting, technician.id, technician.name));
    QJsonObject row = maintenanceRow(waiting);
    EXPECT_EQ(row.value("technician_id"), technician.id);
    EXPECT_EQ(row.value("technician_name"), technician.name);
    // The procedure writes the technician's id and name together with the new status, so the visit
    // moves from pending to assigned in one step.
    EXPECT_EQ(row.value("status"), "assigned");

    // a finished visit keeps its status
    const QString done = insertMaintenance(elevator, {{"status", "completed"}});
    test::waitFor(maintenances.assignMaintenance(done, technician.id, technician.name));
    EXPECT_EQ(maintenanceRow(done).value("status"), "completed");

    // a building manager writes nothing, and is not told it was done: the function
    // refuses his role, and the procedure asked directly leaves the row as it is
    const QString other = insertMaintenance(elevator, {{"status", "pending"}});
    signIn(customer);
    EXPECT_TRUE(errorOf([&] { test::waitFor(maintenances.assignMaintenance(other, technician.id, technician.name)); })
                    .startsWith("Bakım kaydı güncellenirken bir hata oluştu: Permission denied"));
    // Calls the procedure without the service, because the function's refusal keeps the service
    // from getting that far. An update that matches no permitted row is no error in SQL, so the
    // procedure has to raise one itself for the caller to learn that nothing was assigned.
    const QString direct = errorOf([&] {
        test::waitFor(client->rpc(QStringLiteral("assign_maintenance_directly"),
                                  QJsonObject{{"maintenance_id", other},
                                              {"technician_id", technician.id},
                                              {"technician_name", technician.name}}));
    });
    EXPECT_TRUE(direct.contains("Bakım atanamadı")) << direct.toStdString();
    row = maintenanceRow(other);
    EXPECT_TRUE(row.value("technician_id").isNull());
    EXPECT_EQ(row.value("status"), "pending");
}

TEST_F(MaintenanceServiceTest, ManualCompletionOfPausedMaintenances)
{
    // only a visit that was started can be closed by hand
    const QString waiting = insertMaintenance(elevator, {{"status", "assigned"}});
    signIn(manager);
    // Recording covers both calls below: the refused one must leave the list empty, and the
    // accepted one must be its first entry.
    const auto seen = recordData(kMaintenanceFunction, "completeMaintenance");
    EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.completeMaintenanceManually(waiting)); }),
              "Exception: Manuel tamamlama başarısız: Exception: Sadece devam eden veya duraklatılmış bakımlar manuel "
              "tamamlanabilir");
    EXPECT_TRUE(seen->isEmpty()) << "the function is not asked";

    // The saved state is keyed by checklist title, apart from __replacedParts, which holds the
    // parts. Of its three keys two must become checklist items, or the parts would turn up as a
    // step of the visit.
    const QJsonObject state{{"__replacedParts", QJsonArray{QJsonObject{{"name", "Halat"}}}},
                            {"Kabin", QJsonObject{{"isSuitable", true}}},
                            {"Kapı", QJsonObject{{"isUnsuitable", true}, {"description", "Sürtüyor"}}}};
    const QString paused = insertMaintenance(elevator, {{"status", "paused"}, {"current_checklist_state", state}});
    test::waitFor(maintenances.completeMaintenanceManually(paused));
    ASSERT_EQ(seen->size(), 1);
    const QJsonArray sent = seen->first().value("maintenance_checklist").toArray();
    ASSERT_EQ(sent.size(), 2);
    // The titles are sorted before they are compared, so the order in which the items are sent is
    // left open.
    QStringList titles{sent.at(0).toObject().value("title").toString(),
                       sent.at(1).toObject().value("title").toString()};
    EXPECT_EQ(sorted(titles), (QStringList{"Kabin", "Kapı"}));
    // This flag tells the function that the visit is being closed by hand and not by the
    // technician on site.
    EXPECT_EQ(seen->first().value("isManualCompletion"), true);
    EXPECT_EQ(maintenanceRow(paused).value("status"), "completed");

    // The reply says that it failed but gives no reason, so the service has to supply its own
    // words, "Bilinmeyen hata", and must not take the reply for a success.
    answerWith(kMaintenanceFunction, "completeMaintenance", {{"success", false}});
    const QString other = insertMaintenance(elevator, {{"status", "paused"}});
    EXPECT_EQ(errorOf([&] { test::waitFor(maintenances.completeMaintenanceManually(other)); }),
              "Exception: Manuel tamamlama başarısız: Exception: Bilinmeyen hata");
}

} // namespace
