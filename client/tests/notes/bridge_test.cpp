// The assignment bridge over the demo firm: the notes and notifications it
// writes for issues and maintenances, and its wiring behind the facades.
#include "notes_world.h"

#include "models/issue.h"
#include "models/maintenance.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/issue_service.h"
#include "services/system_integration_service.h"
#include "utils/firm_time.h"

using namespace notes_test;

namespace {

// Fixture for the bridge tests: it signs a manager in, reads the ids the tests need from the demo
// firm and fetches the hooks from the registry. Most tests insert a row, hand the matching model
// to a hook, wait for it and read the written note back with SQL. Members are initialised in the
// order they are declared, so signIn must stay above managerId, and elevatorId above buildingName,
// whose query binds it.
struct BridgeWorld : NotesWorld {
    const DemoAccount& manager = signIn("manager");
    QString managerId = idOf(manager);
    QString techId = idOf(account("technician"));
    // The inner join drops elevators without a building, and ORDER BY with LIMIT 1 gives the same
    // elevator on each run over the same data.
    QString elevatorId = text("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                              "WHERE e.is_active AND b.address <> '' ORDER BY e.id LIMIT 1");
    QString buildingName = text("SELECT b.name FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                "WHERE e.id = $1",
                                {elevatorId.toUtf8()});
    ISystemIntegrationHooks& hooks = b.registry.get<ISystemIntegrationHooks>();

    // Inserts a row and returns a model carrying its id, so that a note can refer to an issue that
    // exists. Urgency and severity are set on the model alone and are not written to the row.
    Issue issue(bool urgent, std::optional<IssueSeverity> severity)
    {
        const QString id = text("INSERT INTO public.issues (elevator_id, title, description, technician_id) "
                                "VALUES ($1, 'Kapı kilitli', 'Kat kapısı açılmıyor', $2::uuid) RETURNING id::text",
                                {elevatorId.toUtf8(), techId.toUtf8()});
        Issue i;
        i.id = id;
        i.elevatorId = elevatorId;
        i.title = "Kapı kilitli";
        i.description = "Kat kapısı açılmıyor";
        i.technicianId = techId;
        i.isUrgent = urgent;
        i.severity = severity;
        i.createdAt = FirmTime::now();
        return i;
    }
    // Reads one value from the newest note of the issue. The column is joined into the statement
    // because SQL cannot bind a column name as a parameter, which also lets a caller pass an
    // expression such as related_issue_info->>'status'.
    QString noteValue(const QString& issueId, const QByteArray& column)
    {
        return text("SELECT " + column + "::text FROM public.technician_notes WHERE issue_id = $1::uuid "
                    "ORDER BY created_at DESC LIMIT 1",
                    {issueId.toUtf8()});
    }
};

} // namespace

TEST(NoteBridge, PrioritiesFollowTheUrgencyAndTheDaysLeft)
{
    // A fixed noon makes the hours below independent of the day the test runs.
    const QDateTime now = FirmTime::wallTime(QDate(2026, 6, 15), QTime(12, 0));
    const struct {
        // Offset from now; a negative value is a maintenance whose time has passed.
        qint64 hours;
        const char* priority;
    } maintenances[] = {{36, "urgent"}, {73, "high"}, {7 * 24 + 1, "medium"}, {8 * 24 + 1, "low"}, {-5, "urgent"}, {1, "urgent"}};
    // The cases step over the day limits: 36 hours is a day and a half and urgent, 73 is one hour
    // past three days and high, 169 is one hour past seven days and medium, 193 is one hour past
    // eight days and low. Five hours overdue is urgent as well.
    for (const auto& c : maintenances)
        EXPECT_EQ(SystemIntegrationService::maintenancePriority(now.addSecs(c.hours * 3600), now), c.priority) << c.hours;

    // The urgent flag outranks the severity: LOW with the flag gives urgent, LOW without it
    // medium. A missing severity is treated like LOW.
    const struct {
        bool urgent;
        std::optional<IssueSeverity> severity;
        const char* priority;
    } issues[] = {{true, IssueSeverity::LOW, "urgent"},    {false, IssueSeverity::CRITICAL, "urgent"},
                  {false, IssueSeverity::HIGH, "urgent"},  {false, IssueSeverity::MEDIUM, "high"},
                  {false, IssueSeverity::LOW, "medium"},   {false, std::nullopt, "medium"}};
    for (const auto& c : issues) {
        Issue i;
        i.isUrgent = c.urgent;
        i.severity = c.severity;
        EXPECT_EQ(SystemIntegrationService::issuePriority(i), c.priority);
    }
}

TEST(NoteBridge, AssignedIssuesBecomeNotesAndUrgentOnesGoOnTodaysAgenda)
{
    BridgeWorld w;
    // LOW severity would give medium, so the urgent priority expected below can come from the flag
    // alone.
    const Issue urgent = w.issue(true, IssueSeverity::LOW);
    // The hook works asynchronously; the note can be read once its future has finished.
    test::waitFor(w.hooks.onIssueAssigned(urgent));
    EXPECT_EQ(w.noteValue(*urgent.id, "note_type"), "system_generated");
    EXPECT_EQ(w.noteValue(*urgent.id, "priority"), "urgent");
    EXPECT_EQ(w.noteValue(*urgent.id, "add_to_agenda"), "true");
    EXPECT_EQ(w.noteValue(*urgent.id, "scheduled_date"), FirmTime::today().toString(Qt::ISODate));
    EXPECT_EQ(w.noteValue(*urgent.id, "start_time"), "08:00");
    EXPECT_EQ(w.noteValue(*urgent.id, "title"), "Arıza: " + w.buildingName);
    const QString content = w.noteValue(*urgent.id, "content");
    EXPECT_TRUE(content.startsWith("Arıza bildirimi atandı.\n\n🔴 Başlık: Kapı kilitli\n")) << content.toStdString();
    EXPECT_TRUE(content.endsWith("\n🚨 ACİL ARIZA - Derhal müdahale gereklidir!\n")) << content.toStdString();
    EXPECT_EQ(w.noteValue(*urgent.id, "related_issue_info->>'status'"), "Arızalı");

    // MEDIUM without the flag gives a high priority, yet the note stays off the agenda and has no
    // start time: a high priority is not enough for an agenda entry.
    const Issue medium = w.issue(false, IssueSeverity::MEDIUM);
    test::waitFor(w.hooks.onIssueAssigned(medium));
    EXPECT_EQ(w.noteValue(*medium.id, "priority"), "high");
    EXPECT_EQ(w.noteValue(*medium.id, "add_to_agenda"), "false");
    EXPECT_EQ(w.noteValue(*medium.id, "start_time"), "");

    // an update line goes onto the newest note of the issue only
    w.b.server.sql("UPDATE public.technician_notes SET created_at = now() - interval '1 day' WHERE issue_id = $1::uuid",
                   {medium.id->toUtf8()});
    // A second assignment writes a second note. The first was moved back a day, so which of the
    // two is newest does not hang on a small time difference.
    test::waitFor(w.hooks.onIssueAssigned(medium));
    Issue progressed = medium;
    progressed.status = IssueStatus::inProgress;
    test::waitFor(w.hooks.onIssueUpdated(progressed));
    // The pattern has no closing %, so the status line must end the content. A count of 1 shows
    // that the older note was left alone.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE issue_id = '" + medium.id->toUtf8() +
                      "' AND content LIKE '%🔄 Güncelleme: %⚡ Durum: Devam Ediyor'"),
              1);
    // an issue that never had a note gets none
    const Issue bare = w.issue(false, std::nullopt);
    test::waitFor(w.hooks.onIssueUpdated(bare));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE issue_id = '" + bare.id->toUtf8() + "'"), 0);
}

TEST(NoteBridge, ManagersWorkNotifiesBothSidesAndGivesAnAllDayAgendaNote)
{
    BridgeWorld w;
    Maintenance m;
    m.id = w.text("INSERT INTO public.maintenances (elevator_id, technician_id, status, date) VALUES ($1, $2::uuid, "
                  "'scheduled', now() + interval '3 days') RETURNING id::text",
                  {w.elevatorId.toUtf8(), w.techId.toUtf8()});
    m.elevatorId = w.elevatorId;
    m.technicianId = w.techId;
    // The model's date comes from the firm's clock, and the agenda date is later compared with
    // this value, not with the date in the row.
    m.date = FirmTime::now().addDays(3);
    m.isPeriodic = true;
    test::waitFor(w.hooks.onManagerCreatedMaintenance(m, w.managerId));
    // Shared tail of the queries below; each puts its own SELECT expression in front.
    const QByteArray note = "FROM public.technician_notes WHERE maintenance_id = '" + m.id.toUtf8() + "'";
    EXPECT_EQ(w.text("SELECT note_type " + note), "manager_assigned");
    EXPECT_EQ(w.text("SELECT assigned_by::text " + note), w.managerId);
    EXPECT_EQ(w.text("SELECT is_all_day::text " + note), "true");
    EXPECT_EQ(w.text("SELECT scheduled_date::text " + note), m.date.date().toString(Qt::ISODate));
    EXPECT_TRUE(w.text("SELECT content " + note).endsWith("🔄 Bu bakım periyodik bakım kategorisindedir.\n"));
    // Filtering by the new maintenance's id keeps other notifications of the technician out of the
    // count.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.notifications WHERE user_id = '" + w.techId.toUtf8() +
                      "' AND title = 'Yeni Ek Bakım' AND related_id = '" + m.id.toUtf8() + "'"),
              1);
    // The manager's own notification has the same related id as the technician's, so the user id
    // tells them apart.
    const QString managerLine = w.text("SELECT message FROM public.notifications WHERE user_id = '" + w.managerId.toUtf8() +
                                       "' AND related_id = '" + m.id.toUtf8() + "'");
    EXPECT_TRUE(managerLine.endsWith(" Periyodik Bakım atamasına atandı.")) << managerLine.toStdString();
    EXPECT_TRUE(managerLine.startsWith("Ahmet Kaya, " + w.buildingName)) << managerLine.toStdString();
}

TEST(NoteBridge, TheIssueFacadeCallsTheBridgeAndSurvivesItsFailure)
{
    BridgeWorld w;
    Issue i;
    i.elevatorId = w.elevatorId;
    i.title = "Halat sesi";
    i.description = "Kabin hareket ederken ses var";
    i.technicianId = w.techId;
    const Issue stored = test::waitFor(w.b.registry.get<IssueService>().createIssueByManager(i, w.managerId));
    // The id is optional and is dereferenced below, so the test has to stop here if it is missing.
    ASSERT_TRUE(stored.id);
    EXPECT_EQ(w.noteValue(*stored.id, "note_type"), "manager_assigned");
    // The title is built from today's date, for example 15.06.2026 followed by the fixed words,
    // and not from the building as in the notes of onIssueAssigned.
    EXPECT_EQ(w.noteValue(*stored.id, "title"), QLocale(QLocale::Turkish, QLocale::Turkey).toString(FirmTime::today(), "dd.MM.yyyy") +
                                                   " Arıza Ataması");

    // the note function down: the issue is stored all the same
    w.b.server.faults().failAction("technician-notes-operations", "createNote", "Function down", 200);
    i.title = "İkinci arıza";
    const Issue second = test::waitFor(w.b.registry.get<IssueService>().createIssueByManager(i, w.managerId));
    // The create call still has to deliver an id although createNote fails; the two counts then
    // show the issue in its table and no note beside it.
    ASSERT_TRUE(second.id);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE id = '" + second.id->toUtf8() + "'"), 1);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE issue_id = '" + second.id->toUtf8() + "'"), 0);
}

