// The technician home over the demo firm: how the month's figures are read
// and reused, the notes' lists, the sign-out on the back action, the QR
// session's question, the pull that reloads it all, and a picture of the
// home.
#include "home_world.h"

#include "components/common_header.h"
#include "layouts/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "functions/function_registry.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "screens/home/technician_home_screen.h"
#include "services/chat/chat_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/manager_notification_service.h"
#include "utils/date_time_utils.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"
#include "widgets/app_navigation_drawer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

using namespace home_test;

namespace {

// Puts a signed-in demo technician on top of HomeWorld and replaces the QR session, the scanner
// and the page factory with stubs that count or record what the home asks for. The services stay
// those of the world's registry, so figures and notes come from the test database. The lambdas
// handed out by deps() hold this world's address, so a home or a data object made from them must
// not outlive it.
struct TechnicianWorld : HomeWorld {
    QString technicianId;
    // The session the home sees. Tests assign it directly, and the home learns of a change when it
    // next asks through qrSession, for instance on a redraw.
    TechnicianQrSession qr;
    int scans = 0;
    int endedSessions = 0;
    // One entry per page asked for: the screen's name, a space and the technicianId argument. A
    // page opened without that argument leaves a trailing space, as in "AssignedIssuesScreen ".
    QStringList pushed;

    // Signs in first, then finds the profile by the phone of the account that signIn returns. The
    // id is kept as text because it serves both as an SQL parameter and as the expected page
    // argument.
    TechnicianWorld() { technicianId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1",
                                                    {signIn("technician").phone.toUtf8()})
                                           .text(0, 0); }

    // Builds a fresh set on each call, so a test may alter its copy without touching another's.
    // The chat source is not set here; the unread count test adds it itself. The clock is the
    // world's, so advancing it ages the figures a data object has read.
    TechnicianHomeDeps deps()
    {
        TechnicianHomeDeps d;
        TechnicianHomeSources& s = d.sources;
        ServiceLocator& r = b.registry;
        s.maintenances = &r.get<IMaintenanceService>();
        s.issues = &r.get<IIssueService>();
        s.elevators = &r.get<IElevatorService>();
        s.buildings = &r.get<IBuildingService>();
        s.notes = &r.get<ITechnicianNoteService>();
        s.feed = &r.get<ManagerNotificationService>();
        s.functions = &r.get<EdgeFunctionService>();
        s.client = &r.get<BackendClient>();
        s.auth = auth.get();
        s.clock = b.clock.fn();
        d.qrSession = [this] { return qr; };
        // The lambda is no coroutine itself: it passes on the task of a member function. The
        // coroutine therefore depends on the world staying alive and not on the lambda object or
        // its captures.
        d.endQrSession = [this]() -> QCoro::Task<void> { return endSession(); };
        d.scanQr = [this](QWidget*) -> QCoro::Task<void> { return scan(); };
        d.page = [this](const QString& screen, const QVariantMap& args) {
            pushed.append(screen + QLatin1Char(' ') + args.value(QStringLiteral("technicianId")).toString());
            return stubPage(screen);
        };
        d.loginPage = [] { return stubPage(QStringLiteral("LoginScreen")); };
        return d;
    }
    // Ends without suspending and resets the session, so the next qrSession call returns a default
    // one, as after a real end of the session.
    QCoro::Task<void> endSession()
    {
        ++endedSessions;
        qr = {};
        co_return;
    }
    QCoro::Task<void> scan()
    {
        ++scans;
        co_return;
    }
    // Leaves the technician with one report, for the current month, or with none when reportData
    // is null. Rows of every month are deleted first, so a case never sees the report of the case
    // before it. The year and month come from the database's own now(), not from the world's
    // clock.
    void setReport(const char* reportData)
    {
        b.server.sql("DELETE FROM public.technician_monthly_reports WHERE technician_id = $1::uuid",
                     {technicianId.toUtf8()});
        if (reportData)
            b.server.sql("INSERT INTO public.technician_monthly_reports (technician_id, report_year, report_month, "
                         "report_data) VALUES ($1::uuid, firm.year_of(now()), firm.month_of(now()), "
                         "$2::jsonb)",
                         {technicianId.toUtf8(), QByteArray(reportData)});
    }
    // Tells a real read of the statistics from a reused one: the count rises when the load reaches
    // the backend and stays when the kept figures serve.
    int buildingCalls() const { return b.calls("building-operations", "getTechnicianBuildingStatistics"); }
    // The action answers this reply, in a form a hosted backend may give and the local one never does.
    void answerWith(const QString& function, const QString& action, const QJsonObject& reply)
    {
        // Works on copies of the standard function and action and swaps the handler alone, so the
        // function's other actions go on answering as before. Both names must exist in the
        // standard registry, because the results of find are dereferenced unchecked.
        backend::EdgeFunction changed = *backend::FunctionRegistry::standard()->find(function);
        backend::Action next = *changed.find(action);
        // The reply is captured by value, since the handler is called long after this method's
        // argument is gone.
        next.handler = [reply](backend::FunctionCall&) { return reply; };
        changed.action(action, next);
        b.server.server().registerFunction(changed);
    }

    // Declared last so that it is destroyed first: the pages it holds go while the session, the
    // counters and the services their callbacks use are still there.
    PageNavigator navigator;
    // The home on a phone once its month's figures are read; null when they never are.
    TechnicianHomeScreen* openHome()
    {
        // The page is handed to the navigator and tests keep a plain pointer, valid while the page
        // is on the stack. The width of 412 selects the narrow layout, which the tests of the
        // header and of the missing last operation rely on.
        auto* home = new TechnicianHomeScreen(deps());
        navigator.push(home);
        navigator.resize(412, 880);
        navigator.QWidget::show();
        // The whole first load, not only its figures: a read still on its
        // way would land after what a test does next.
        return waitUntil([home] { return home->data().statisticsTime.has_value() && BackendClient::requestsInFlight() == 0; },
                         test::kPatienceMs)
                   ? home
                   : nullptr;
    }
};

} // namespace

TEST(TechnicianHome, TheMonthsCompletedFiguresComeFromTheReportOrFromCountingTheMaintenances)
{
    TechnicianWorld w;
    // An empty completed value means the fallback is expected. A report row that exists is final
    // even when its count is unusable: "yedi" and a missing key both give 0 rather than a count of
    // the maintenances. Only the absence of the row leads to counting.
    const struct {
        const char* name;
        const char* report; // none: no row
        std::optional<int> completed; // none: counted from the maintenances
    } cases[] = {
        {"a report with a count", R"({"completed_maintenances": "7"})", 7},
        {"a count that is no number", R"({"completed_maintenances": "yedi"})", 0},
        {"a report without the key", R"({"other": 1})", 0},
        {"no report", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.setReport(c.report);
        // A new object for each case, because figures read by an earlier one would be reused and
        // the changed report never looked at.
        TechnicianHomeData data(w.deps().sources);
        LogCapture log;
        test::waitFor(data.loadStatistics());
        // The log line is the sign that the fallback ran, so it has to appear exactly in the case
        // without a report. The capture is set up before the load for that reason.
        EXPECT_EQ(log.contains("Could not get monthly report, falling back"), !c.completed.has_value());
        if (c.completed) {
            EXPECT_EQ(data.completedPeriodic, *c.completed);
        } else {
            EXPECT_TRUE(data.cachedMaintenances) << "the counted list is kept for the other figures";
        }
        EXPECT_TRUE(data.statisticsTime);
        EXPECT_GT(data.duePeriodic, 0) << "the demo technician has elevators due this month";
        EXPECT_GT(data.activeBuildingCount, 0);
        EXPECT_TRUE(log.contains(QStringLiteral("Final statistics: Buildings: %1,").arg(data.activeBuildingCount)));
    }
}

// A building count in a form the home cannot read (a hosted backend's text,
// a fraction) defaults that figure alone: the month's periodic figures and
// the maintenance count stay what they are with a good count.
TEST(TechnicianHome, AMalformedBuildingCountDefaultsOnlyTheBuildingFigure)
{
    TechnicianWorld w;
    // A fixed report pins the completed figure to 3, so that figure does not depend on which
    // visits the demo data holds.
    w.setReport(R"({"completed_maintenances": "3"})");
    TechnicianHomeData good(w.deps().sources);
    test::waitFor(good.loadStatistics());
    // Counts in SQL, apart from the program's own code, the active buildings that are on the
    // profile's list or have the technician as their primary one. A building that meets both
    // conditions counts once.
    const qint64 buildings = w.count(
        "SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.status = 'active' AND b.id IN "
        "(SELECT tb.id FROM public.buildings tb WHERE tb.id::text IN (SELECT unnest(building_ids) FROM public.profiles "
        "WHERE id = '" + w.technicianId.toUtf8() + "') OR tb.primary_technician_id = '" + w.technicianId.toUtf8() + "')");
    ASSERT_GT(buildings, 0);
    EXPECT_EQ(good.activeBuildingCount, buildings);
    EXPECT_EQ(good.completedPeriodic, 3);
    ASSERT_GT(good.duePeriodic, 0);
    // Text "7", the fraction 7.5 and the array [7] each come close to a valid count. The expected
    // 0 shows that none of them is converted, rounded or unwrapped to 7.
    for (const QJsonValue& malformed : {QJsonValue(QStringLiteral("7")), QJsonValue(7.5), QJsonValue(QJsonArray{7})}) {
        // The value is wrapped in an array because a JSON document takes an object or an array at
        // its top, not a bare text or number.
        SCOPED_TRACE(QJsonDocument(QJsonArray{malformed}).toJson(QJsonDocument::Compact).toStdString());
        w.answerWith("building-operations", "getTechnicianBuildingStatistics",
                     {{"success", true}, {"buildingsCount", malformed}});
        TechnicianHomeData data(w.deps().sources);
        test::waitFor(data.loadStatistics());
        EXPECT_EQ(data.activeBuildingCount, 0);
        EXPECT_EQ(data.completedPeriodic, good.completedPeriodic);
        EXPECT_EQ(data.duePeriodic, good.duePeriodic);
        EXPECT_EQ(data.maintenanceCount, good.maintenanceCount);
        EXPECT_TRUE(data.statisticsTime);
    }
}

// The figures and the last operation of a full load read the technician's
// own maintenances once between them; a failed read fails both (a later ask
// reads again).
TEST(TechnicianHome, AFullLoadReadsTheTechniciansMaintenancesOnce)
{
    TechnicianWorld w;
    // Without a report the figures have to be counted from the maintenances, so both they and the
    // last operation need the same list. That makes the single call below meaningful.
    w.setReport(nullptr);
    const QString action = QStringLiteral("getMaintenancesByTechnician");
    {
        TechnicianHomeData data(w.deps().sources);
        test::waitFor(data.loadAll(3, true));
        EXPECT_EQ(w.b.calls("maintenance-operations", action), 1);
        EXPECT_TRUE(data.cachedMaintenances);
        EXPECT_GT(data.duePeriodic, 0);
        EXPECT_TRUE(data.lastOperationId) << "the demo technician has completed visits";
    }
    w.b.server.faults().failAction("maintenance-operations", action, "Yetki yok", 400);  // a refusal: no fallback
    // A second object, since the first already holds the list and would not have to meet the
    // failing read.
    TechnicianHomeData data(w.deps().sources);
    LogCapture log;
    test::waitFor(data.loadAll(3, true));
    EXPECT_FALSE(data.cachedMaintenances);
    EXPECT_EQ(data.duePeriodic, 0) << "the figures failed with the read";
    EXPECT_TRUE(log.contains("Error loading last operation"));
}

// Without a report the month's completed periodic maintenances of the
// technician's due elevators are counted, each status as the program reads it.
TEST(TechnicianHome, WithoutAReportTheMonthsPeriodicVisitsOfTheDueElevatorsAreCounted)
{
    TechnicianWorld w;
    w.setReport(nullptr);
    const QDateTime now = w.b.clock.fn()();
    const int month = now.toTimeZone(FirmTime::zone()).date().month();
    const QDateTime monthStart = FirmTime::monthStart(now.date().year(), now.date().month());
    // two of the technician's elevators due this month, neither red nor yellow, their periodic visits of this month and the last removed
    const auto due =
        w.b.server.sql("SELECT e.id FROM public.elevators e JOIN public.buildings tb ON tb.id = e.building_id "
                       "WHERE (tb.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = $1::uuid) "
                       "OR tb.primary_technician_id = $1::uuid) AND e.is_active AND e.include_in_maintenance "
                       "AND (e.maintenance_months IS NULL OR (NOT 0 = ANY (e.maintenance_months) "
                       "AND (cardinality(e.maintenance_months) = 0 OR $2::integer = ANY (e.maintenance_months)))) "
                       "AND coalesce(e.label_color, 'green') NOT IN ('red', 'yellow') ORDER BY e.id LIMIT 2",
                       {w.technicianId.toUtf8(), QByteArray::number(month)});
    ASSERT_EQ(due.rows(), 2) << "the demo technician has elevators due this month";
    // Clears the two elevators from the start of last month on. A visit already there could
    // otherwise decide the outcome instead of the rows inserted below, including the one dated
    // just before this month.
    for (int i = 0; i < due.rows(); ++i)
        w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1 AND is_periodic AND date >= $2::timestamptz",
                       {due.text(i, 0).toUtf8(), DateTimeUtils::toUtcIso(monthStart.addMonths(-1)).toUtf8()});
    // The baseline is taken after the removal. The technician's other elevators may have completed
    // visits too; comparing against this figure cancels them out, so the test needs no absolute
    // number.
    TechnicianHomeData before(w.deps().sources);
    test::waitFor(before.loadStatistics());
    // one periodic visit of an elevator a month
    const struct {
        // The row in the result of the query above, 0 or 1, not an elevator's id.
        int elevator;
        const char* status;
        bool periodic;
        QDateTime at;
        bool counts;
    } visits[] = {
        {0, "completed", true, now.addSecs(-60), true},
        {1, "Completed", true, now.addSecs(-120), true},
        {0, "completed", true, monthStart.addSecs(-60), false},
        {1, "completed", false, now.addSecs(-60), false},
    };
    int counted = 0;
    for (const auto& v : visits) {
        // The stored month and year follow the visit's own day in the firm's zone, not today's. If
        // the month began on 1 May, the third visit would fall on 30 April at 23:59 and be stored
        // with month 4.
        const QDate day = v.at.toTimeZone(FirmTime::zone()).date();
        w.b.server.sql("INSERT INTO public.maintenances (elevator_id, status, is_periodic, date, maintenance_month, "
                       "maintenance_year) VALUES ($1, $2, $3, $4, $5, $6)",
                       {due.text(v.elevator, 0).toUtf8(), QByteArray(v.status), QByteArray(v.periodic ? "true" : "false"),
                        DateTimeUtils::toUtcIso(v.at).toUtf8(), QByteArray::number(day.month()),
                        QByteArray::number(day.year())});
        counted += v.counts ? 1 : 0;
    }
    // The object used for the baseline would return its kept figures here, so a new one does the
    // second read. The first two visits count, the capital letter in "Completed" making no
    // difference; last month's and the non-periodic one do not, so the figure must rise by 2.
    TechnicianHomeData data(w.deps().sources);
    test::waitFor(data.loadStatistics());
    EXPECT_EQ(data.completedPeriodic, before.completedPeriodic + counted);
}

TEST(TechnicianHome, TheFiguresAreReusedForFiveMinutesUnlessAllAreZero)
{
    TechnicianWorld w;
    w.setReport(R"({"completed_maintenances": "1"})");
    TechnicianHomeData data(w.deps().sources);
    test::waitFor(data.loadStatistics());
    const int calls = w.buildingCalls();
    ASSERT_EQ(calls, 1);
    // Steps to either side of the limit: at 299 s the figures are still reused, and two seconds
    // more make them 301 s old, which forces a read. That read also starts a new period.
    w.b.clock.advance(299);
    test::waitFor(data.loadStatistics());
    EXPECT_EQ(w.buildingCalls(), calls) << "reused";
    w.b.clock.advance(2);
    test::waitFor(data.loadStatistics());
    EXPECT_EQ(w.buildingCalls(), calls + 1) << "older than 300 s";
    // Figures that are all zero are never reused.
    data.completedPeriodic = data.duePeriodic = data.activeBuildingCount = 0;
    // The clock has not moved since the last read, so age cannot be what causes this call; the
    // three zeros are.
    test::waitFor(data.loadStatistics());
    EXPECT_EQ(w.buildingCalls(), calls + 2);
}

TEST(TechnicianHome, NotesOfTodayIncludeTheOverdueOnesAndCompletedNotesCountNowhere)
{
    TechnicianWorld w;
    w.b.server.sql("DELETE FROM public.technician_notes WHERE technician_id = $1::uuid", {w.technicianId.toUtf8()});
    // The test's clock: today 15:00; the times lie hours away from midnight,
    // whichever way the stored times are read.
    *w.b.clock.now = FirmTime::wallTime(FirmTime::today(), QTime(15, 0));
    const QDateTime today = FirmTime::wallTime(FirmTime::today(), QTime(0, 0));
    // With the clock at 15:00, "dün" is due yesterday at noon and "bu sabah" today at 09:00. The
    // latter has passed but is not overdue, because the line is drawn at midnight. "yarın" and the
    // undated "süresiz" are pending without belonging to today, and "bitmiş" would be overdue were
    // it not completed.
    const struct {
        const char* title;
        std::optional<QDateTime> due;
        bool completed;
    } notes[] = {
        {"dün", today.addSecs(-12 * 3600), false},
        {"bu sabah", today.addSecs(9 * 3600), false},
        {"yarın", today.addDays(1).addSecs(12 * 3600), false},
        {"süresiz", std::nullopt, false},
        {"bitmiş", today.addDays(-3), true},
    };
    // A note without a due date is sent as an empty text, which NULLIF turns into NULL before the
    // cast; an empty text cannot be cast to a timestamp.
    for (const auto& n : notes)
        w.b.server.sql("INSERT INTO public.technician_notes (technician_id, title, content, due_date, is_completed) "
                       "VALUES ($1::uuid, $2, 'not', NULLIF($3, '')::timestamptz, $4::boolean)",
                       {w.technicianId.toUtf8(), QByteArray(n.title),
                        n.due ? n.due->toUTC().toString(Qt::ISODate).toUtf8() : QByteArray(),
                        n.completed ? "true" : "false"});
    TechnicianHomeData data(w.deps().sources);
    test::waitFor(data.loadNoteData(true));
    QStringList todayTitles;
    for (const TechnicianNote& n : data.todayNotes)
        todayTitles.append(n.title);
    // Sorted so that the check concerns which notes are listed and not the order in which the home
    // puts them.
    todayTitles.sort();
    EXPECT_EQ(todayTitles, (QStringList{"bu sabah", "dün"}));
    EXPECT_EQ(data.overdueNoteCount, 1) << "only what was due before today's midnight";
    EXPECT_EQ(data.pendingNoteCount, 4);
    EXPECT_EQ(data.pendingNotes.size(), 4);
}

TEST(TechnicianHome, TheHomeShowsItsFiguresAndAsksBeforeLeavingOrScanningAgain)
{
    TechnicianWorld w;
    PageNavigator& navigator = w.navigator;
    TechnicianHomeScreen* home = w.openHome();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->isWide());
    const QString figures = QStringLiteral("%1/%2").arg(home->data().completedPeriodic).arg(home->data().duePeriodic);
    // Looks the labels up again at each poll, so it holds no pointer to a label that a redraw may
    // have replaced. The text sought joins the two periodic figures, for example "3/12" for 3
    // completed of 12 due.
    const auto figuresShown = [&] {
        for (QLabel* value : home->content()->findChildren<QLabel*>(QStringLiteral("statValue")))
            if (value->text() == figures)
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(figuresShown, test::kPatienceMs)) << figures.toStdString();
    EXPECT_FALSE(home->content()->findChild<QWidget*>(QStringLiteral("lastOperationItem"))) << "wide layout only";
    ASSERT_TRUE(home->grab().save(shotPath("technician_home.png")));

    // Each entry pushes its page, those of the technician's own with his id.
    const struct {
        const char* entry;
        const char* page;
        bool withId;
    } entries[] = {
        {"Bakım İşlemleri", "MaintenanceSelectionScreen", false}, {"Arıza İşlemleri", "AssignedIssuesScreen", false},
        {"Notlarım", "TechnicianNotesScreen", true},              {"Ajanda", "TechnicianAgendaScreen", true},
        {"Sözleşmeler", "ContractsScreen", true},                 {"Mesajlaşma", "ChatListScreen", false},
        {"Tüm Modüller", "TechnicianModulesScreen", false},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        home->openEntry(QString::fromUtf8(e.entry));
        ASSERT_FALSE(w.pushed.isEmpty());
        // takeLast also empties the record, so an entry that pushes nothing fails the check before
        // it in the next round instead of passing on an old name. The pop afterwards returns to
        // the home.
        EXPECT_EQ(w.pushed.takeLast(), QString::fromUtf8(e.page) + ' ' + (e.withId ? w.technicianId : QString()));
        navigator.pop();
    }
    home->openEntry(QStringLiteral("QR Tarayıcı"));
    EXPECT_EQ(w.scans, 1);
    // Set back so that the counts below concern the running session alone.
    w.scans = 0;

    // Back never leaves the home: it asks to sign out; "İptal" keeps everything.
    EXPECT_FALSE(navigator.maybePop());
    AppDialog* leaveQuestion = openDialog();
    ASSERT_TRUE(leaveQuestion);
    answer(leaveQuestion, QStringLiteral("İptal"));

    // The sign-in check must see the settled outcome of the answer, so it waits until the home is
    // no longer busy.
    ASSERT_TRUE(waitUntil([&] { return !home->isBusy(); }));
    EXPECT_TRUE(w.auth->isSignedIn());

    // A running session: the question first; dismissed, nothing is scanned.
    w.qr = {.state = TechnicianQrSession::State::maintenanceActive, .elevatorId = "E-1", .activeMaintenanceId = "m-1"};
    // The session was changed without the home being told; the redraw makes it ask again and show
    // the fault report button.
    home->redraw();
    EXPECT_TRUE(home->content()->findChild<QPushButton*>(QStringLiteral("reportIssueButton")));
    // The task runs at once as far as the question, so the dialog is already open when the call
    // returns. The task is kept and awaited after the answer; awaiting it first would wait for a
    // dialog nobody closes.
    QCoro::Task<void> scanning = home->scanQRCode();
    AppDialog* question = openDialog();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Aktif Oturum");
    question->reject();
    test::waitFor(std::move(scanning));
    EXPECT_EQ(w.scans, 0);
    EXPECT_EQ(w.endedSessions, 0);
    scanning = home->scanQRCode();
    answer(openDialog(), QStringLiteral("Devam Et"));
    test::waitFor(std::move(scanning));
    // Going on ends the old session once and then scans once. The dismissal before it left both
    // counts at 0, so these values belong to this answer alone.
    EXPECT_EQ(w.endedSessions, 1);
    EXPECT_EQ(w.scans, 1);
    EXPECT_FALSE(home->isBusy());

    // Confirmed: signed out, the login page alone.
    QCoro::Task<void> leaving = home->handleLogout();
    answer(openDialog(), QStringLiteral("Çıkış Yap"));
    test::waitFor(std::move(leaving));
    EXPECT_FALSE(w.auth->isSignedIn());
    // The login page replaces the whole stack, the home included, so the home pointer is not used
    // from here on.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top()->objectName(), "LoginScreen");
}

TEST(TechnicianHome, TheUnreadChatCountComesFromTheConversationsAndFollowsNewMessages)
{
    TechnicianWorld w;
    const QByteArray manager = w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'manager' LIMIT 1").scalar();
    const QByteArray conversation =
        w.b.server.sql("INSERT INTO public.chat_conversations (created_by) VALUES ($1::uuid) RETURNING id::text", {manager})
            .scalar();
    w.b.server.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) "
                   "VALUES ($1::uuid, $2::uuid), ($1::uuid, $3::uuid)",
                   {conversation, manager, w.technicianId.toUtf8()});
    // Inserts the message row directly, with the manager as sender. The test never writes the
    // technician's unread_count itself; it expects the count to follow from the insert.
    const auto say = [&](const char* text) {
        w.b.server.sql("INSERT INTO public.chat_messages (conversation_id, sender_id, content) VALUES ($1::uuid, $2::uuid, $3)",
                       {conversation, manager, QByteArray(text)});
    };
    say("Günaydın");
    say("Bugün Kadıköy'e gider misin?");
    // the demo firm's own conversations count as well
    const int unread = w.b.server.sql("SELECT coalesce(sum(unread_count), 0)::int FROM public.chat_conversation_participants "
                                      "WHERE user_id = $1::uuid",
                                      {w.technicianId.toUtf8()})
                           .text(0, 0)
                           .toInt();
    ASSERT_GE(unread, 2);

    TechnicianHomeDeps deps = w.deps();
    // Added to this test's own copy of the dependencies, as deps() leaves the chat source out.
    deps.sources.chat = &w.b.registry.get<ChatService>();
    TechnicianHomeData data(deps.sources);
    test::waitFor(data.loadUnreadMessages());
    EXPECT_EQ(data.unreadMessageCount, unread);

    // the subscription keeps it current; a new message raises it
    data.unreadMessageCount = 0;
    // The count was set to 0 just before, so its return can only come from the subscription and
    // not from the earlier load. With 2 unread it goes 0, 2 and, after "Acil!", 3, which is why at
    // least two changes are expected.
    int redraws = 0;
    QObject::connect(&data, &TechnicianHomeData::changed, [&] { ++redraws; });
    data.subscribeToConversations();
    ASSERT_TRUE(waitUntil([&] { return data.unreadMessageCount == unread; }, test::kPatienceMs));
    say("Acil!");
    EXPECT_TRUE(waitUntil([&] { return data.unreadMessageCount == unread + 1; }, test::kPatienceMs));
    EXPECT_GE(redraws, 2);
}

TEST(TechnicianHome, PullingTheColumnReloadsEverythingAndTheIndicatorTurnsUntilTheLoadEnds)
{
    TechnicianWorld w;
    TechnicianHomeScreen* home = w.openHome();
    ASSERT_TRUE(home);
    // Anything still running must end first, or the number of faults taken as the starting point
    // could change on its own.
    w.b.settle();
    auto* pull = home->findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    EXPECT_TRUE(pull->host()->isAncestorOf(home->content())) << "the content column pulls";
    EXPECT_FALSE(pull->host()->isAncestorOf(home->scaffold()->appBar()));

    // A new fault of the technician; its read answers only after the
    // indicator's shortest turn, so a turn that ignored the load ends first.
    const int before = home->data().activeIssueCount;
    w.b.server.sql("INSERT INTO public.issues (elevator_id, title, description, status, technician_id) "
                   "SELECT id, 'yeni', 'Kapı kapanmıyor', 'faulty', $1::uuid FROM public.elevators ORDER BY id LIMIT 1",
                   {w.technicianId.toUtf8()});
    w.b.server.faults().delayAction("issue-operations", "getIssuesByTechnician",
                                    std::chrono::milliseconds(3 * PullToRefresh::kShortestSpinMs));
    // Forgets the requests of the first load, so the single getNotes call counted at the end
    // belongs to the pull.
    w.b.server.clearRequests();
    // Starts at the old number, so the test also fails if the callback at the indicator's finish
    // never runs.
    int atFinish = before;
    const uitest::PullOutcome pulled =
        uitest::pullToRefresh(pull->host(), [&] { atFinish = home->data().activeIssueCount; });
    w.b.server.faults().clearAll();
    EXPECT_TRUE(pulled.started);
    EXPECT_TRUE(pulled.finished);
    EXPECT_EQ(atFinish, before + 1) << "the indicator stops only when the full load has ended";
    // the full load: the notes are read again as well
    EXPECT_EQ(w.b.calls("technician-notes-operations", "getNotes"), 1);
}

// On the phone the header fits its 412 points whatever the session row
// holds: after the program died in a maintenance its session offers the
// session, the maintenance to go on with and a fault report, each button
// whole (they wrap), also once the backend is down and the home is pulled
// again; a long address ends in an ellipsis instead of being cut.
TEST(TechnicianHome, OnThePhoneTheHeaderKeepsItsButtonsWholeAndEndsALongAddressInAnEllipsis)
{
    TechnicianWorld w;
    const QByteArray technician = w.technicianId.toUtf8();
    // Turns the technician's latest maintenance into a running one, and its id goes into the
    // session below. The session thus names a maintenance and an elevator that exist in the
    // database.
    const QString running = w.b.server.sql(
        "UPDATE public.maintenances SET status = 'inProgress', start_time = now() WHERE id = (SELECT id FROM "
        "public.maintenances WHERE technician_id = $1::uuid ORDER BY date DESC LIMIT 1) RETURNING id::text",
        {technician}).text(0, 0);
    const QString elevator = w.b.server.sql("SELECT elevator_id FROM public.maintenances WHERE id = $1::uuid",
                                            {running.toUtf8()}).text(0, 0);
    w.qr = {TechnicianQrSession::State::maintenanceActive, elevator, QStringLiteral("Moda Sitesi"), true, running};
    TechnicianHomeScreen* home = w.openHome();
    ASSERT_TRUE(home);
    // The button has to be there before the backend stops; the test is about keeping the header
    // whole afterwards, not about building it without a backend.
    ASSERT_TRUE(waitUntil([&] { return home->content()->findChild<QPushButton*>("continueMaintenanceButton"); },
                          test::kPatienceMs));
    w.b.server.stop();
    auto* pull = home->findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    uitest::pullToRefresh(pull->host(), [] {});
    ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }, test::kPatienceMs));
    uitest::settle();
    ASSERT_TRUE(w.navigator.grab().save(shotPath("technician_home_session_small.png")));

    auto* header = home->content()->findChild<CommonHeader*>();
    ASSERT_TRUE(header);
    const QRect inside = header->rect();
    const QList<QPushButton*> buttons = header->findChildren<QPushButton*>();
    QStringList labels;
    for (QPushButton* button : buttons) {
        labels.append(button->text());
        SCOPED_TRACE(button->text().toStdString());
        // A width below the size hint would mean a squeezed label. The next check maps the button
        // into the header's coordinates, so one that keeps its width but runs over the edge fails
        // as well.
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_TRUE(inside.contains(QRect(button->mapTo(header, QPoint(0, 0)), button->size())));
    }
    EXPECT_EQ(labels, (QStringList{"Aktif Oturum", "Bakıma Devam Et", "Arıza Bildir"}));
    auto* mail = header->findChild<ElidedLabel*>("headerEmail");
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->text().endsWith("@qorin-demo.example.com")) << mail->text().toStdString();
    // text() keeps the full address while shownLines() gives what is painted, so the address can
    // be whole in the one and end in an ellipsis in the other.
    ASSERT_EQ(mail->shownLines().size(), 1);
    EXPECT_TRUE(mail->shownLines().first().endsWith(QStringLiteral("…"))) << mail->shownLines().first().toStdString();
    // The mapped point is the first pixel past the label, and right() is the header's last pixel:
    // 399 for a header 400 wide. The label must therefore end inside the header.
    EXPECT_LE(mail->mapTo(header, QPoint(mail->width(), 0)).x(), inside.right());
    w.b.server.restart();
}

// A note stored before notes had a length (five million characters, one
// long run without a space, and a title of ten thousand): the home lays out
// only its lines' worth of it and draws it cut, once for its width.
TEST(TechnicianHome, AHugeNoteIsDrawnInItsLinesWithoutLayingOutTheRest)
{
    TechnicianWorld w;
    w.b.server.sql("DELETE FROM public.technician_notes WHERE technician_id = $1::uuid", {w.technicianId.toUtf8()});
    // The trigger would not let a text of this length through as it is, so it is off for this one
    // insert and on again right after. The title comes to 6 × 1700 = 10,200 characters.
    w.b.server.sql("ALTER TABLE public.technician_notes DISABLE TRIGGER zz_text_limits");
    w.b.server.sql("INSERT INTO public.technician_notes (technician_id, title, content) "
                   "VALUES ($1::uuid, repeat('Başlık', 1700), repeat('x', 5000000))",
                   {w.technicianId.toUtf8()});
    w.b.server.sql("ALTER TABLE public.technician_notes ENABLE TRIGGER zz_text_limits");
    TechnicianHomeScreen* home = w.openHome();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return !home->findChildren<QWidget*>(QStringLiteral("pendingNote")).isEmpty(); }));
    QWidget* row = home->findChildren<QWidget*>(QStringLiteral("pendingNote")).first();
    const QList<ElidedLabel*> labels = row->findChildren<ElidedLabel*>();
    // The title and the content. The technician's other notes were deleted, so the first row is
    // the huge one.
    ASSERT_EQ(labels.size(), 2);
    // Grabbing paints the page, so the lines read below are those worked out for the real width.
    EXPECT_FALSE(w.navigator.grab().toImage().isNull());
    for (ElidedLabel* label : labels) {
        const QStringList lines = label->shownLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().left(40).toStdString();
        // Adds up the characters kept over all lines of the label. Fewer than 2000 out of
        // 5,000,000 shows that the rest is not held for drawing.
        int shown = 0;
        for (const QString& line : lines)
            shown += int(line.size());
        EXPECT_LT(shown, 2000) << "only what fits is kept to draw";
    }
    uitest::settle();
    QWidget* card = home->findChild<QWidget*>(QStringLiteral("notesCard"));
    ASSERT_TRUE(card);
    card->grab().save(shotPath("technician_home_huge_note.png"));
}
