// Starting work at an elevator, on every path a caller has: the periodic
// maintenance needs the caller's own on-site session (opened by the scan with
// the label's code and a location check), a label that is neither red nor
// yellow and a month not yet done; putting a reported issue into work needs
// the session. The QR distance setting keeps its range on every path.
#include "access_firm.h"

using namespace access_test;

namespace {

// The exact texts matter: a case names the rule that must answer, so a start refused for another
// reason fails the test.
const QString kNoSession = QStringLiteral("QR oturumu geçersiz. Lütfen asansör QR kodunu tekrar tarayın.");
const QString kRed = QStringLiteral("Kırmızı etiketli asansörlerde periyodik bakım başlatılamaz");
const QString kYellow = QStringLiteral("Sarı etiketli asansörlerde periyodik bakım başlatılamaz");
const QString kMonthDone = QStringLiteral("Bu asansör için bu ay periyodik bakım zaten gerçekleştirilmiş.");

// Three ways to end up with a maintenance in progress: asking the action, inserting a row that is
// already in progress, and moving a planned row into progress.
enum class Path { Action, TableInsert, PlannedStart };
const char* pathName(Path p)
{
    switch (p) {
    case Path::Action: return "startPeriodicMaintenance";
    case Path::TableInsert: return "maintenances insert";
    case Path::PlannedStart: return "planned maintenance update";
    }
    // Reached just for a value outside the enum; the switch returns for the three named ones.
    return "";
}

// One set of conditions, run on all three paths. To add a rule, add a row that breaks that rule
// alone and names its text.
struct PeriodicCase {
    const char* name;
    const char* who;         // tech, manager, customer
    const char* label;       // label_color of E-A
    const char* sessionOn;   // elevator of the caller's session, none when null
    bool monthDone;          // the month's completion already recorded
    std::optional<QString> error;  // none: allowed; empty: refused whatever the text
};

} // namespace

// Seven conditions on three paths make 21 rounds on one firm. Each round first resets the
// maintenances, the month's record, the label and the sessions, then starts the work and looks at
// what is in the table.
TEST(OnsiteStart, PeriodicMaintenanceStartsOnlyInsideTheSessionOnAnOpenMonthAndAGoodLabel)
{
    AccessFirm f;
    // The label and month cases run inside a session on E-A, so the session rule cannot be what
    // refuses them. The last case breaks no rule and shows that the same setup does let work
    // start.
    const PeriodicCase cases[] = {
        {"technician without a session", "tech", "green", nullptr, false, kNoSession},
        {"technician in a session on another elevator", "tech", "green", "E-B", false, kNoSession},
        {"red label inside the session", "tech", "red", "E-A", false, kRed},
        {"yellow label inside the session", "tech", "yellow", "E-A", false, kYellow},
        {"month already done", "tech", "green", "E-A", true, kMonthDone},
        {"customer", "customer", "green", nullptr, false, QString()},
        {"technician inside the session", "tech", "green", "E-A", false, std::nullopt},
    };
    // Month and year come from the database in Istanbul time, not from the test machine's clock.
    // At 22:30 UTC on 31 January it is already 1 February in Istanbul, so a UTC month would be 1
    // where 2 is needed.
    const QByteArray month = f.value("SELECT extract(month FROM now() AT TIME ZONE 'Europe/Istanbul')::int").toUtf8();
    const QByteArray year = f.value("SELECT extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int").toUtf8();
    for (const PeriodicCase& c : cases) {
        for (const Path path : {Path::Action, Path::TableInsert, Path::PlannedStart}) {
            SCOPED_TRACE(std::string(c.name) + " / " + pathName(path));
            // An allowed round leaves a row in progress. Without this delete the next path would
            // count two where the test expects one.
            f.b.sql("DELETE FROM public.maintenances");
            f.b.sql("DELETE FROM public.periodic_maintenance_configs");
            // Set in each round because the label outlives the case: after the yellow one, the
            // following cases need green again.
            f.b.sql("UPDATE public.elevators SET label_color = $1 WHERE id = 'E-A'", {QByteArray(c.label)});
            // Comes before the opening below, so a session from the round before cannot let this
            // one through.
            f.endQrSessions();
            const bool technician = QByteArray(c.who) == "tech";
            // Session and user are picked by the same flag, so the technician_id sent to the table
            // is the caller's own.
            const Session& s = technician ? f.techSession : f.customerASession;
            const TestUser& user = technician ? f.tech : f.customerA;
            if (c.sessionOn)
                f.openQrSession(s, c.sessionOn);
            // The month counts as done through the elevator's last completed month and year, not
            // through a finished maintenance row.
            if (c.monthDone)
                f.b.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id, last_completed_month, "
                        "last_completed_year) VALUES ('E-A', $1::int, $2::int)",
                        {month, year});
            QString planned;
            // The planned row is written directly in the database with no technician and as
            // scheduled, so it exists before the caller acts and is not yet counted as started. On
            // the other two paths the id stays empty and unused.
            if (path == Path::PlannedStart)
                planned = f.value("INSERT INTO public.maintenances (elevator_id, status, is_periodic, "
                                  "maintenance_month, maintenance_year) VALUES ('E-A', 'scheduled', true, $1::int, "
                                  "$2::int) RETURNING id",
                                  {month, year});

            Response r;
            // The action is given the elevator alone, while the table paths send the technician
            // and the status themselves. The rules therefore have to hold below the action too, or
            // the table paths would get past them.
            if (path == Path::Action)
                r = f.action(s, "maintenance-operations", "startPeriodicMaintenance", {{"elevatorId", "E-A"}});
            else if (path == Path::TableInsert)
                r = f.table(s, "POST", "maintenances",
                            {{"elevator_id", "E-A"}, {"technician_id", user.id}, {"status", "inProgress"},
                             {"is_periodic", true}, {"maintenance_month", month.toInt()},
                             {"maintenance_year", year.toInt()}});
            else
                r = f.table(s, "PATCH", "maintenances?id=eq." + planned,
                            {{"technician_id", user.id}, {"status", "inProgress"},
                             {"start_time", "2026-01-05T10:00:00+03:00"}});

            // The count is of this caller's rows in progress. A planned row that was refused stays
            // scheduled without a technician and does not count.
            const QString started = f.value("SELECT count(*) FROM public.maintenances WHERE status = 'inProgress' "
                                            "AND technician_id = $1::uuid",
                                            {user.id.toUtf8()});
            // This asks whether an error is set at all, not whether it has text. The customer's
            // empty string is a set value, so his case goes on to the refusal checks; std::nullopt
            // alone means allowed.
            if (!c.error) {
                EXPECT_LT(r.status, 300) << bodyOf(r);
                // A table answer carries no "success" field, so the test rules out false and does
                // not ask for true.
                EXPECT_NE(r.json()["success"], false) << bodyOf(r);
                EXPECT_EQ(started, "1");
                continue;
            }
            // Checked before the message, because a refusal that still left work in progress is a
            // failure whatever it says.
            EXPECT_EQ(started, "0") << bodyOf(r);
            const QString error = *c.error;
            if (path == Path::Action) {
                // a customer is refused by the gateway's role check
                EXPECT_TRUE(refusedWith(r, error) || (error.isEmpty() && r.status == 400)) << bodyOf(r);
            } else if (error.isEmpty()) {
                // An update whose row is hidden from the caller by the row rules is not an error:
                // the answer is a success with an empty list. Both forms count as refused, and the
                // count above confirms that nothing started.
                EXPECT_TRUE(r.status >= 400 || r.json().toArray().isEmpty()) << bodyOf(r);
            } else {
                EXPECT_TRUE(tableRefusedWith(r, error)) << bodyOf(r);
            }
        }
    }
}

// The office starts no maintenance at the elevator's side: a manager needs
// no session, but the label and the month hold for him too.
TEST(OnsiteStart, AManagersStartKeepsTheLabelAndMonthRules)
{
    // No session is opened anywhere in this test, so the start on E-B succeeds without one and the
    // refusal on E-A can be traced to its label.
    AccessFirm f;
    f.b.sql("UPDATE public.elevators SET label_color = 'red' WHERE id = 'E-A'");
    EXPECT_TRUE(refusedWith(f.action(f.managerSession, "maintenance-operations", "startPeriodicMaintenance",
                                     {{"elevatorId", "E-A"}}),
                            kRed));
    const Response started = f.action(f.managerSession, "maintenance-operations", "startPeriodicMaintenance",
                                      {{"elevatorId", "E-B"}});
    EXPECT_TRUE(started.json()["success"].toBool()) << bodyOf(started);
    // the planned maintenances of the office are its own to write
    const Response planned =
        f.table(f.managerSession, "POST", "maintenances",
                {{"elevator_id", "E-A"}, {"status", "scheduled"}, {"is_periodic", true}, {"maintenance_month", 1},
                 {"maintenance_year", 2030}});
    // E-A is still red here, so the 201 shows that the label stops a start and not the planning of
    // a later month.
    EXPECT_EQ(planned.status, 201) << bodyOf(planned);
}

// The session the check asks for is the one the scan opened, and only while it lasts.
TEST(OnsiteStart, AnEndedOrLapsedSessionNoLongerCounts)
{
    AccessFirm f;
    f.openQrSession(f.techSession, "E-A");
    // The session row stays and just its last activity moves back, so the check has to weigh age
    // and not mere existence. The update has no condition and hits all sessions, so it must run
    // before the colleague's is opened.
    f.b.sql("UPDATE public.qr_sessions SET last_activity_at = now() - interval '9 hours'");
    EXPECT_TRUE(refusedWith(
        f.action(f.techSession, "maintenance-operations", "startPeriodicMaintenance", {{"elevatorId", "E-A"}}),
        kNoSession));
    // a colleague's live session is not the caller's
    f.openQrSession(f.otherTechSession, "E-A");
    // Now the table holds the caller's own lapsed session and a colleague's fresh one on the same
    // elevator. Owner and age must be satisfied by one and the same session.
    EXPECT_TRUE(refusedWith(
        f.action(f.techSession, "maintenance-operations", "startPeriodicMaintenance", {{"elevatorId", "E-A"}}),
        kNoSession));
    EXPECT_EQ(f.value("SELECT count(*) FROM public.maintenances"), "0");
}

// Five callers try four ways each of putting an issue into work. The verdict is the status stored
// afterwards; the message is compared just where the technician's refusal has a known text.
TEST(OnsiteStart, AReportedIssueGoesIntoWorkOnlyInsideTheSession)
{
    AccessFirm f;
    enum class Way { StartAction, StatusAction, Table, Procedure };
    const struct {
        const char* name;
        const Session& who;
        const char* sessionOn;
        bool allowed;
    } cases[] = {
        {"technician without a session", f.techSession, nullptr, false},
        {"technician in a session on another elevator", f.techSession, "E-B", false},
        {"technician inside the session", f.techSession, "E-A", true},
        {"manager from the office", f.managerSession, nullptr, true},
        {"customer", f.customerASession, nullptr, false},
    };
    for (const auto& c : cases) {
        for (const Way way : {Way::StartAction, Way::StatusAction, Way::Table, Way::Procedure}) {
            SCOPED_TRACE(std::string(c.name) + " / way " + std::to_string(int(way)));
            f.endQrSessions();
            if (c.sessionOn)
                f.openQrSession(c.who, c.sessionOn);
            // A new issue in each round, so the status always starts as reported. The older ones
            // can stay, because the check below reads by id.
            const QString issue =
                f.value("INSERT INTO public.issues (elevator_id, title, status) VALUES ('E-A', 'Kapı', 'reported') "
                        "RETURNING id");
            Response r;
            switch (way) {
            case Way::StartAction:
                r = f.action(c.who, "issue-operations", "startIssueSession", {{"issueId", issue}});
                break;
            case Way::StatusAction:
                r = f.action(c.who, "issue-operations", "updateIssueStatus",
                             {{"issueId", issue}, {"status", "inProgress"}});
                break;
            case Way::Table:
                r = f.table(c.who, "PATCH", "issues?id=eq." + issue, {{"status", "inProgress"}});
                break;
            case Way::Procedure:
                // The two times are sent as explicit JSON nulls, so the call still names all four
                // parameters of the procedure.
                r = f.rpc(c.who, "direct_update_issue_status",
                          {{"issue_id", issue}, {"new_status", "inProgress"}, {"new_updated_at", QJsonValue()},
                           {"new_start_time", QJsonValue()}});
                break;
            }
            // Read from the table and not from the answer, since an update that touched no row can
            // still come back without an error.
            const QString status = f.value("SELECT status FROM public.issues WHERE id = $1::uuid", {issue.toUtf8()});
            EXPECT_EQ(status, c.allowed ? "inProgress" : "reported") << bodyOf(r);
            // The addresses are compared because who is a reference into f: equal addresses mean
            // the technician's own session. The customer is held to the unchanged status alone, as
            // is the status action for the technician.
            if (!c.allowed && &c.who == &f.techSession) {
                if (way == Way::StartAction) {
                    EXPECT_TRUE(refusedWith(r, kNoSession)) << bodyOf(r);
                } else if (way != Way::StatusAction) {
                    EXPECT_TRUE(tableRefusedWith(r, kNoSession)) << bodyOf(r);
                }
            }
        }
    }
}

// Ten values go through two actions, a table update and a table insert. The limits 100 and 5000
// are themselves allowed, and a number may come as a number or as text.
TEST(OnsiteStart, TheQrDistanceKeepsItsRangeOnEveryPath)
{
    AccessFirm f;
    const QString key = QStringLiteral("qr_location_max_distance_meters");
    const struct {
        const char* name;
        QJsonValue value;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"whole metres", 750, "750"},
        {"whole metres as text", "1200", "1200"},
        {"the least", 100, "100"},
        {"the most", "5000", "5000"},
        {"too near", 50, nullptr},
        {"too far as text", "6000", nullptr},
        {"fraction", 150.5, nullptr},
        {"no number", "uzak", nullptr},
        {"negative", -300, nullptr},
        {"a switch", true, nullptr},
    };
    for (const auto& c : cases) {
        // Way 0 is the set action, 1 the update action, 2 the table update and 3 the table insert;
        // the trace shows these numbers when a check fails.
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(std::string(c.name) + " / way " + std::to_string(way));
            f.b.sql("DELETE FROM public.system_configurations WHERE key = $1", {key.toUtf8()});
            // The starting value 300 is within the range and is none of the values tried, so an
            // accepted write always shows and a refused one leaves 300 behind.
            f.b.sql("INSERT INTO public.system_configurations (key, value) VALUES ($1, '\"300\"')", {key.toUtf8()});
            Response r;
            if (way == 0)
                r = f.action(f.managerSession, "system-configuration-operations", "setSystemConfiguration",
                             {{"key", key}, {"value", c.value}});
            else if (way == 1)
                r = f.action(f.managerSession, "system-configuration-operations", "updateSystemConfiguration",
                             {{"key", key}, {"value", c.value}});
            else if (way == 2)
                r = f.table(f.managerSession, "PATCH", "system_configurations?key=eq." + key, {{"value", c.value}});
            else {
                // The insert needs the key to be free, so the seeded row goes first. After a
                // refusal there is then no row at all, in place of the old value.
                f.b.sql("DELETE FROM public.system_configurations WHERE key = $1", {key.toUtf8()});
                r = f.table(f.managerSession, "POST", "system_configurations", {{"key", key}, {"value", c.value}});
            }
            // The operator takes the top JSON value as text without its quotes, so 750 and "750"
            // read the same. The outer coalesce turns a missing row into 'none'.
            const QString stored =
                f.value("SELECT coalesce((SELECT value #>> '{}' FROM public.system_configurations WHERE key = $1), "
                        "'none')",
                        {key.toUtf8()});
            if (c.stored) {
                EXPECT_LT(r.status, 300) << bodyOf(r);
                EXPECT_NE(r.json()["success"], false) << bodyOf(r);
                EXPECT_EQ(stored, c.stored);
            } else {
                // The table refuses with an error status, while an action may answer normally with
                // "success" set to false; either will do.
                EXPECT_TRUE(r.status >= 400 || r.json()["success"] == false) << bodyOf(r);
                // For 50 metres, ways 0 to 2 must still read 300 and way 3 must read none.
                EXPECT_EQ(stored, way == 3 ? "none" : "300") << bodyOf(r);
            }
        }
    }
}
