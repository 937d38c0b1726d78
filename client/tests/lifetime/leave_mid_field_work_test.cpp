// The technician's and the manager's work at the elevators, its page left
// at every moment of it: what was started is written to its end (or, left
// before anything was written, waits for the next visit); it never stops
// half-written.
#include "lifetime_world.h"

#include "maintenance_run/maintenance_run_world.h"

#include "components/busy_button.h"
#include "components/form_fields.h"
#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "screens/issue_resolution/resolve_issue_screen.h"
#include "screens/maintenance/single_maintenance_screen.h"
#include "screens/onsite/maintenance_actions_screen.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/periodic_maintenance_service.h"
#include "support/widget_finders.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace lifetime_test;

namespace {

// The signed-in technician's id and one active elevator of a building he
// looks after, where his scan opened a session on the backend.
struct TechnicianAtElevator {
    QString technician;
    // Elevator ids are plain text in the queries, bound without a cast, while user, visit and
    // issue ids are cast to uuid.
    QString elevator;
};

// Signs the technician in first, because both statements below are bound to the current user's id.
TechnicianAtElevator technicianAtElevator(LeaveWorld& w)
{
    w.signIn("technician");
    const QString technician = w.auth->currentUser()->id;
    // Ordering by id before taking one row makes the choice repeatable: the same data gives the
    // same elevator on every run.
    const QString elevator = w.text("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                    "WHERE b.primary_technician_id = $1::uuid AND e.is_active ORDER BY e.id LIMIT 1",
                                    {technician.toUtf8()});
    w.text("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2) RETURNING id::text",
           {technician.toUtf8(), elevator.toUtf8()});
    return {technician, elevator};
}

// A new issue of the technician on the elevator.
QString newIssue(LeaveWorld& w, const TechnicianAtElevator& at, const QByteArray& status)
{
    // The status is the caller's choice because it decides which path the page takes: "inProgress"
    // for an issue ready to be resolved, "reported" for one whose opening must still start the
    // work. The new row's id is returned.
    return w.text("INSERT INTO public.issues (elevator_id, title, description, building_name, status, severity, "
                  "technician_id) VALUES ($1, 'Kapı kapanmıyor', 'Kilit', 'Moda Sitesi', $2, 'high', $3::uuid) "
                  "RETURNING id::text",
                  {at.elevator.toUtf8(), status, at.technician.toUtf8()});
}

} // namespace

// "Periyodik Bakım Başlat", the page left after each of the start's answers
// (the configuration, the month's check, the creation): the month's periodic
// maintenance of the elevator is made each time, once.
TEST(LeavingMidWork, APeriodicMaintenanceStartLeftAtAnyMomentMakesTheMonthsMaintenanceOnce)
{
    LeaveWorld w;
    const auto [technician, elevator] = technicianAtElevator(w);
    ASSERT_FALSE(elevator.isEmpty());
    // Puts the elevator into a known state instead of relying on the seeded row. Once is enough,
    // since the rounds below reset only the maintenance and configuration rows.
    w.text("UPDATE public.elevators SET status = 'active', label_color = 'green', maintenance_months = NULL, "
           "include_in_maintenance = true WHERE id = $1 RETURNING id",
           {elevator.toUtf8()});
    // the scan's session in the program
    MemoryPreferences prefs;
    QrSessionProvider::Deps sessionDeps;
    // The dependencies are raw pointers, so the preferences are declared before the session and
    // are destroyed after it.
    sessionDeps.preferences = &prefs;
    sessionDeps.functions = &w.b.registry.get<EdgeFunctionService>();
    QrSessionProvider session(sessionDeps);
    // Uses the same user and elevator as the qr_sessions row inserted by technicianAtElevator, and
    // comes before the maintenance session is started on it.
    session.validateSession(elevator, QString("Moda Sitesi"), QString("A Blok Asansör"), w.auth->currentUser()->name,
                            technician);
    session.startMaintenanceSession(true);
    MaintenanceActionsDeps deps;
    deps.maintenances = &w.b.registry.get<IMaintenanceService>();
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.periodic = &w.b.registry.get<PeriodicMaintenanceService>();
    deps.auth = &w.b.registry.get<IAuthService>();
    // One session serves all rounds; it lives in the test's scope and so outlasts the pages that
    // point to it.
    deps.session = &session;
    // The page that follows a successful start is a stub, so a real run page adds no requests of
    // its own to those being held.
    deps.maintenancePage = [](const QVariantMap&) { return stubPage("MaintenanceStartScreen"); };
    const QDate today = FirmTime::today();
    // A count rather than an existence check: "0" means the start was lost, "2" that it was made
    // twice. The parameters travel as text, hence the casts to int.
    const QByteArray monthly = "SELECT count(*) FROM public.maintenances WHERE elevator_id = $1 AND is_periodic "
                               "AND maintenance_month = $2::int AND maintenance_year = $3::int";
    const backend::PgParams ofThisMonth{elevator.toUtf8(), QByteArray::number(today.month()), QByteArray::number(today.year())};

    // The first callback opens a fresh page and brings it to the click; the second judges the
    // database once that page is left. The list returned names the requests that were waiting at
    // those moments, and the last expectation searches it.
    const QStringList leftWhile = w.leaveAtEachAnswer(
        [&](int) -> QWidget* {
            // the month open again: no maintenance, no configuration
            w.text("DELETE FROM public.maintenances WHERE elevator_id = $1 RETURNING id::text", {elevator.toUtf8()});
            // Without this reset, a configuration made in an earlier round would satisfy the count
            // of 1 below even if the current start had written none.
            w.text("DELETE FROM public.periodic_maintenance_configs WHERE elevator_id = $1 RETURNING elevator_id",
                   {elevator.toUtf8()});
            auto* page = new MaintenanceActionsScreen(elevator, "Moda Sitesi", true, deps, ScreenContext::page(&w.b.registry));
            page->resize(420, 900);
            page->show();
            // The page's own loading must be finished before the hold; otherwise its answers would
            // be held too, and the start button might not be usable yet.
            EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && page->monthOpen(); }));
            auto* start = page->findChild<QPushButton*>(QStringLiteral("startButton"));
            EXPECT_TRUE(start);
            w.hold();
            // EXPECT_TRUE does not end the callback, so a missing button is recorded as a failure
            // and must still not be dereferenced.
            if (start)
                start->click();
            return page;
        },
        [&](int, const QString& waitedFor) {
            EXPECT_TRUE(w.until(monthly, "1", ofThisMonth)) << "left while " << waitedFor.toStdString();
            // Read once, without waiting: the start deals with the configuration before it creates
            // the maintenance, so when the maintenance row exists this one must exist as well.
            EXPECT_EQ(w.number("SELECT count(*) FROM public.periodic_maintenance_configs WHERE elevator_id = $1",
                               {elevator.toUtf8()}),
                      1);
        });
    // Keeps the test from passing emptily: if no round was left during the creation call, the
    // checks above would say nothing about that moment.
    EXPECT_FALSE(leftWhile.filter("maintenance-operations").isEmpty())
        << "the page was left while the creation waited; left while: " << leftWhile.join(", ").toStdString();
}

// "GÜNCELLEMEYİ KAYDET" on a completed visit, the page left after each of the
// save's answers: the corrected record and the building manager's notice
// are both written each time.
TEST(LeavingMidWork, ACorrectionOfACompletedVisitLeftAtAnyMomentIsSavedAndAnnounced)
{
    LeaveWorld w;
    const auto [technician, elevator] = technicianAtElevator(w);
    const QString manager = w.text("SELECT b.manager_id::text FROM public.elevators e JOIN public.buildings b ON "
                                   "b.id = e.building_id WHERE e.id = $1",
                                   {elevator.toUtf8()});
    ASSERT_FALSE(manager.isEmpty()) << "the elevator's building has a manager to tell";
    MaintenanceRunDeps deps = MaintenanceRunDeps::fromRegistry(w.b.registry);
    deps.connectivity = nullptr;
    // The user is looked up at each call rather than copied here. The lambda refers to the world,
    // which is declared first and outlives the dependencies.
    deps.signedInUser = [&w] { return w.auth->currentUser(); };
    // Matches on the visit, the recipient and the exact title, so other notices to the same
    // manager are not counted.
    const QByteArray announced = "SELECT count(*) FROM public.notifications WHERE related_id = $1 AND user_id = $2::uuid "
                                 "AND title = 'Periyodik bakım güncellendi'";
    // Shared by the three callbacks: the first stores the round's visit here, the other two read
    // it.
    QString visit;
    const QStringList leftWhile = w.leaveAtEachAnswer(
        [&](int k) -> QWidget* {
            // Each round gets a new visit, so a notice from an earlier round, tied to another
            // related_id, cannot satisfy this one. The old note 'eski' differs from any text the
            // round waits for.
            visit = w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic, notes) "
                           "VALUES ($1, now(), 'completed', $2::uuid, false, 'eski') RETURNING id::text",
                           {elevator.toUtf8(), technician.toUtf8()});
            auto* page = new MaintenanceStartScreen(visit, true, deps, ScreenContext::page(&w.b.registry));
            page->resize(430, 1600);
            page->show();
            EXPECT_TRUE(waitUntil([&] { return page->isLoaded() && !page->isLoading(); }));
            run_test::markAllSuitable(page);
            // The round number makes the text unique: round 2 writes "düzeltme 2", and only that
            // value counts as saved.
            test::shownChild<QPlainTextEdit>(page, "runNotesField")->setPlainText(QStringLiteral("düzeltme %1").arg(k));
            w.hold();
            // The save is called directly, not through its button. The page is the context of the
            // empty callback, which therefore does not run once the page is gone; the outcome is
            // read from the database instead.
            QCoro::connect(page->saveCompletedMaintenanceEdits(), page, [] {});
            return page;
        },
        [&](int k, const QString& waitedFor) {
            EXPECT_TRUE(w.until("SELECT notes FROM public.maintenances WHERE id = $1::uuid",
                                QStringLiteral("düzeltme %1").arg(k), {visit.toUtf8()}))
                << "left while " << waitedFor.toStdString();
            EXPECT_TRUE(w.until(announced, "1", {visit.toUtf8(), manager.toUtf8()}))
                << "left while " << waitedFor.toStdString();
        },
        [&](int k) {
            // True only when both writes are in the database. A saved note without its notice
            // still gives false, so the record alone does not count as a finished save.
            return w.text("SELECT notes FROM public.maintenances WHERE id = $1::uuid", {visit.toUtf8()}) ==
                       QStringLiteral("düzeltme %1").arg(k) &&
                   w.text(announced, {visit.toUtf8(), manager.toUtf8()}) == QLatin1String("1");
        });
    // Two is the least that covers both writes, one moment for the record and one for the notice.
    EXPECT_GE(leftWhile.size(), 2) << "the page was left while the record and the notice waited; left while: "
                                   << leftWhile.join(", ").toStdString();
}

// A planned visit opened by its technician, the page left after each of the
// opening's answers: the visit is either still planned (left before the
// start) or started whole, with its technician, its start time and its
// announcement.
TEST(LeavingMidWork, AVisitStartLeftAtAnyMomentIsStartedWholeOrNotAtAll)
{
    LeaveWorld w;
    const auto [technician, elevator] = technicianAtElevator(w);
    MaintenanceRunDeps deps = MaintenanceRunDeps::fromRegistry(w.b.registry);
    deps.connectivity = nullptr;
    deps.signedInUser = [&w] { return w.auth->currentUser(); };
    QString visit;
    // Counts the rounds in which the visit did start, so that the test cannot pass with every
    // visit still planned.
    int started = 0;
    w.leaveAtEachAnswer(
        [&](int) -> QWidget* {
            // start_time and technician_name are left out, so an untouched visit reads
            // "assigned/false/false" in the state query below.
            visit = w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic) "
                           "VALUES ($1, now(), 'assigned', $2::uuid, false) RETURNING id::text",
                           {elevator.toUtf8(), technician.toUtf8()});
            // The hold comes before the page is built because here the opening itself is under
            // test. For the same reason nothing waits for loading to end: it cannot end while its
            // answers are held.
            w.hold();
            auto* page = new MaintenanceStartScreen(visit, false, deps, ScreenContext::page(&w.b.registry));
            page->resize(430, 1600);
            page->show();
            return page;
        },
        [&](int, const QString& waitedFor) {
            SCOPED_TRACE("left while " + waitedFor.toStdString());
            // Joins three facts into one string so they are compared together. A visit with status
            // and start time but no technician name reads "inProgress/true/false", which matches
            // neither accepted state.
            const QByteArray state = "SELECT status || '/' || (start_time IS NOT NULL) || '/' || "
                                     "(technician_name IS NOT NULL) FROM public.maintenances WHERE id = $1::uuid";
            const QString whole = QStringLiteral("inProgress/true/true");
            // The result is ignored on purpose: running out the 3 seconds is legitimate when the
            // page was left before the start. The state is read again below and judged there.
            waitUntil([&] { return w.text(state, {visit.toUtf8()}) == whole; }, 3000);
            const QString now = w.text(state, {visit.toUtf8()});
            if (now == QLatin1String("assigned/false/false"))
                return;  // left before the start: the next opening starts it
            ++started;
            EXPECT_EQ(now, whole);
            // Asks for at least one announcement, without naming a recipient, so the number of
            // people told does not matter.
            EXPECT_TRUE(w.until("SELECT (count(*) > 0)::text FROM public.notifications WHERE related_id = $1 AND "
                                "type = 'maintenanceStarted'",
                                "true", {visit.toUtf8()}))
                << "the start is announced";
        });
    EXPECT_GT(started, 1) << "the page was left during the start's writes";
}

// A resolution submitted for approval, the page left after each of the
// submission's answers (the place check's, the name's, the procedure's, the
// technician's columns): the issue waits for approval each time, and the
// technician's columns are written after the procedure even without the page.
TEST(LeavingMidWork, AResolutionSubmissionLeftAtAnyMomentWaitsForApprovalWithItsTechnician)
{
    LeaveWorld w;
    const TechnicianAtElevator at = technicianAtElevator(w);
    // no coordinates: the place check asks no device position
    w.text("UPDATE public.buildings b SET latitude = NULL, longitude = NULL FROM public.elevators e "
           "WHERE e.id = $1 AND b.id = e.building_id RETURNING b.id::text",
           {at.elevator.toUtf8()});
    ResolveIssueDeps deps = ResolveIssueDeps::fromRegistry(w.b.registry);
    deps.connectivity = nullptr;
    QString issue;
    QStringList leftWhile = w.leaveAtEachAnswer(
        [&](int) -> QWidget* {
            // A new issue is needed each round, as the submission moves the previous one on to
            // PendingApproval.
            issue = newIssue(w, at, "inProgress");
            // The page takes a whole record, not an id, so the issue is read through the service
            // first, before any answer is held.
            const Issue record = test::waitFor(w.b.registry.get<IIssueService>().getIssueById(issue));
            auto* page = new ResolveIssueScreen(record, deps, ScreenContext::page(&w.b.registry));
            page->resize(430, 1700);
            page->show();
            EXPECT_TRUE(waitUntil([&] { return page->isReady() && !page->isLoading(); }));
            page->notesField()->setPlainText("Kilit değişti");
            // Forgets the requests of loading and of earlier rounds. The order check below
            // searches this list from the start, and an old procedure call followed by an old
            // PATCH would satisfy it.
            w.held().clearSeen();
            w.hold();
            page->submitButton()->click();
            return page;
        },
        [&](int, const QString& waitedFor) {
            SCOPED_TRACE("left while " + waitedFor.toStdString());
            EXPECT_TRUE(w.until("SELECT status FROM public.issues WHERE id = $1::uuid", "PendingApproval", {issue.toUtf8()}));
            const auto afterProcedure = [&] {
                const QStringList& seen = w.held().seen();
                // A list search with a regular expression must match the whole entry, which is why
                // the pattern is open at both ends.
                const qsizetype procedure = seen.indexOf(QRegularExpression(".*submit_issue_for_approval_rpc.*"));
                // Compares the first procedure call with the last PATCH. For PATCH, procedure,
                // PATCH the positions are 1 and 2, so it holds; for PATCH, procedure they are 1
                // and 0, so it does not. Without the test for -1, a PATCH at position 0 would pass
                // with no procedure call at all.
                return procedure >= 0 && seen.lastIndexOf(QRegularExpression("PATCH /rest/v1/issues.*")) > procedure;
            };
            // Waits, because the PATCH may be sent only after the page has been left and the
            // procedure's answer let go.
            EXPECT_TRUE(waitUntil(afterProcedure))
                << "the technician's columns follow the procedure; seen: " << w.held().seen().join(", ").toStdString();
        });
    EXPECT_FALSE(leftWhile.filter("submit_issue_for_approval_rpc").isEmpty())
        << "left while: " << leftWhile.join(", ").toStdString();
}

// A faulty issue opened while the issue function is down, the page left
// after each of the opening's answers (the function's failure and the
// fallback's among them): the issue is in work each time the session was asked.
TEST(LeavingMidWork, AnIssueSessionLeftBeforeItsFallbackStillPutsTheIssueInWork)
{
    LeaveWorld w;
    const TechnicianAtElevator at = technicianAtElevator(w);
    // Set outside the rounds and cleared only at the end, so the opening has to reach its
    // fallback, a direct PATCH of the issue.
    w.b.server.faults().failAction("issue-operations", "startIssueSession", "Function down", 500);
    // The page's photo list is read beside the session; held, it would take
    // the session's turn in the order the answers are let go.
    w.held().neverHold(QStringLiteral("POST /functions/v1/media-operations"));
    ResolveIssueDeps deps = ResolveIssueDeps::fromRegistry(w.b.registry);
    deps.connectivity = nullptr;
    QString issue;
    int asked = 0;
    const QStringList leftWhile = w.leaveAtEachAnswer(
        [&](int) -> QWidget* {
            issue = newIssue(w, at, "reported");
            const Issue record = test::waitFor(w.b.registry.get<IIssueService>().getIssueById(issue));
            // The call counter runs on across rounds, so its value before the opening is kept. If
            // it stood at 2 and is still 2 after the page is left, this round never asked for the
            // session.
            asked = w.b.calls("issue-operations", "startIssueSession");
            // Taken after the record was fetched, so that fetch is not mistaken for the opening's
            // first request.
            const int requests = w.held().requestCount();
            w.hold();
            auto* page = new ResolveIssueScreen(record, deps, ScreenContext::page(&w.b.registry));
            page->resize(430, 1700);
            page->show();
            // The opening must have a request under way before the page is handed back; otherwise
            // it could be left with nothing started.
            EXPECT_TRUE(waitUntil([&] { return w.held().requestCount() > requests; })) << "the opening asks";
            return page;
        },
        [&](int, const QString& waitedFor) {
            SCOPED_TRACE("left while " + waitedFor.toStdString());
            // Only an unchanged counter excuses an issue that is not in work, and then it must
            // still be exactly as reported. Once the session was asked for, the failure of the
            // function is no excuse.
            if (w.b.calls("issue-operations", "startIssueSession") == asked) {
                // left before the session was asked: the next opening asks it
                EXPECT_EQ(w.text("SELECT status FROM public.issues WHERE id = $1::uuid", {issue.toUtf8()}), "reported");
                return;
            }
            EXPECT_TRUE(w.until("SELECT status FROM public.issues WHERE id = $1::uuid", "inProgress", {issue.toUtf8()}));
        },
        [&](int) {
            return w.text("SELECT status FROM public.issues WHERE id = $1::uuid", {issue.toUtf8()}) ==
                   QLatin1String("inProgress");
        });
    // Both halves must have been interrupted at least once: the failing function call here, and
    // the fallback's PATCH in the next expectation.
    EXPECT_FALSE(leftWhile.filter("issue-operations").isEmpty()) << "left while: " << leftWhile.join(", ").toStdString();
    EXPECT_FALSE(leftWhile.filter("PATCH /rest/v1/issues").isEmpty()) << "left while: " << leftWhile.join(", ").toStdString();
    w.b.server.faults().clearAll();
}

// The manager's new-maintenance wizard for two elevators, left after each of
// the creations' answers: both elevators get their maintenance each time,
// never one alone.
TEST(LeavingMidWork, AMaintenanceForTwoElevatorsLeftAtAnyMomentIsMadeForBoth)
{
    LeaveWorld w;
    w.signIn("manager");
    // Picks a building manager to make the maintenance for, who is not the signed-in user's role.
    // The columns are the profile's id, its email and the building's id; the subquery guarantees
    // two active elevators to choose from.
    const backend::PgResult target = w.b.server.sql(
        "SELECT p.id::text, p.email, bl.id::text FROM public.profiles p JOIN public.buildings bl ON bl.manager_id = p.id "
        "WHERE p.role = 'buildingManager' AND p.is_active AND bl.is_active AND "
        "(SELECT count(*) FROM public.elevators e WHERE e.building_id = bl.id AND e.is_active) >= 2 ORDER BY p.name LIMIT 1");
    // Everything below reads row 0, so the test has to stop here if no such building exists.
    ASSERT_EQ(target.rows(), 1);
    // Uses the same active filter as the subquery above, so rows 0 and 1 both exist.
    const backend::PgResult rows = w.b.server.sql(
        "SELECT id FROM public.elevators WHERE building_id = $1::uuid AND is_active ORDER BY id LIMIT 2", {target.value(0, 2)});
    const QStringList elevators{rows.text(0, 0), rows.text(1, 0)};
    // A PostgreSQL array literal, passed as one parameter: ids A and B become {A,B}, which the
    // queries cast to text[].
    const QByteArray both = ("{" + elevators.join(",") + "}").toUtf8();
    w.text("UPDATE public.elevators SET label_color = 'green' WHERE id = ANY($1::text[]) RETURNING id", {both});
    User manager;
    manager.id = target.text(0, 0);
    manager.email = manager.name = target.text(0, 1);
    SingleMaintenanceDeps deps = SingleMaintenanceDeps::fromRegistry(w.b.registry);
    deps.signedInUser = [&w] { return w.auth->currentUser(); };
    deps.page = [](const QString& screen, const QVariantMap&) { return stubPage(screen); };
    // Distinct elevators over all rows, so "2/2" is the only good answer. One elevator alone gives
    // "1/1", the same one twice "1/2", and a repeated creation "2/3".
    const QByteArray madeFor = "SELECT count(DISTINCT elevator_id) || '/' || count(*) FROM public.maintenances "
                               "WHERE elevator_id = ANY($1::text[]) AND NOT is_periodic";
    const QStringList leftWhile = w.leaveAtEachAnswer(
        [&](int k) -> QWidget* {
            // Clears earlier rounds' rows, which would otherwise add to the total; the filter is
            // the one the count uses.
            w.text("DELETE FROM public.maintenances WHERE elevator_id = ANY($1::text[]) AND NOT is_periodic "
                   "RETURNING id::text",
                   {both});
            auto* page = new SingleMaintenanceScreen(Uuid::v4(), deps, ScreenContext::page(&w.b.registry));
            page->resize(1200, 1000);
            page->show();
            EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); }));
            page->selectManager(manager);
            // Every choice in the wizard loads the list for the next, so the buildings must have
            // arrived before one is chosen, and the elevators before they are ticked.
            EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && !page->buildings().isEmpty(); }));
            page->chooseBuilding(target.text(0, 2));
            EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && page->shownElevators().size() >= 2; }));
            for (const QString& e : elevators)
                page->setElevatorChosen(e, true);
            page->descriptionField()->setText(QStringLiteral("Ayrılırken açılan bakım %1").arg(k));
            page->setDate(FirmTime::today().addDays(2));
            // Held only after the selections are complete, so that the answers the page is left at
            // are those of the save.
            w.hold();
            QCoro::connect(page->saveMaintenance(), page, [](bool) {});
            return page;
        },
        [&](int, const QString& waitedFor) {
            EXPECT_TRUE(w.until(madeFor, "2/2", {both})) << "left while " << waitedFor.toStdString();
        });
    // Two creations mean at least two answers to leave at; with fewer, the moment when one
    // elevator has its maintenance and the other does not would go untested.
    EXPECT_GE(leftWhile.size(), 2) << "left between the two creations; left while: " << leftWhile.join(", ").toStdString();
}

