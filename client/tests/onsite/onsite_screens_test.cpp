// The work at an elevator over the demo firm on the real backend: the
// on-site page with its session and location gate, the maintenance and issue
// pages with their pull, the note dialog and the read-only elevator detail,
// with pictures.
#include "home/home_world.h"

#include "layouts/page_navigator.h"
#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "screens/elevator/elevator_detail_screen.h"
#include "screens/onsite/elevator_actions_screen.h"
#include "screens/onsite/onsite_pages.h"
#include "screens/onsite/elevator_note_edit_dialog.h"
#include "screens/onsite/issue_actions_screen.h"
#include "screens/onsite/maintenance_actions_screen.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/maintenance_service.h"
#include "services/periodic_maintenance_service.h"
#include "ui/pull_gesture.h"
#include "support/small_screen_checks.h"
#include "support/first_answers.h"
#include "support/transfer_timeout.h"
#include "utils/firm_time.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace home_test;

namespace {

// Tests a technician's work at an elevator: the pure rules of the texts and months first, then the
// pages against the real backend. OnSiteWorld picks one elevator of the signed-in technician, puts
// it into a known state by SQL and builds each page with stub pages behind its links, so a test
// sees where a click leads from the pushed names and their arguments. A session has two sides that
// are set apart from each other: scanned() fills the program's own, serverSession() the backend's
// row. Both, like any change of the data, must be set before the page that reads them opens.
struct OnSiteWorld : HomeWorld {
    const DemoAccount& tech = signIn("technician");
    // These fields feed each other in the order of their declaration: the phone gives the
    // technician's id, that the elevator, and that the building. Reordering them would run a query
    // with an id that is not there yet.
    QString techId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {tech.phone.toUtf8()}).text(0, 0);
    // ORDER BY makes the choice the same in each run; LIMIT 1 alone could pick another elevator
    // from time to time.
    QString elevatorId = b.server
                             .sql("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                  "WHERE b.primary_technician_id = $1::uuid AND e.is_active ORDER BY e.id LIMIT 1",
                                  {techId.toUtf8()})
                             .text(0, 0);
    QString buildingId =
        b.server.sql("SELECT building_id::text FROM public.elevators WHERE id = $1", {elevatorId.toUtf8()}).text(0, 0);
    // Declared before the session, which keeps a pointer to it, and the session before the
    // navigator, whose pages point to the session. Members are destroyed in reverse order, so
    // whatever is pointed to goes last.
    MemoryPreferences prefs;
    std::unique_ptr<QrSessionProvider> session;
    PageNavigator navigator;
    // page() adds to this list and to pushedArgs together, so the last entry of one belongs to the
    // last entry of the other as long as neither is cleared alone.
    QStringList pushed;
    QList<QVariantMap> pushedArgs;

    // The member initialisers have run by now, so the ids can be used. The statements bring
    // whatever the demo data holds for this elevator to one starting point; the tests then change
    // just the one thing they are about.
    explicit OnSiteWorld(bool heldInFront = false) : HomeWorld(heldInFront)
    {
        // in service all months, green, located and confirmed, no maintenances yet
        b.server.sql("UPDATE public.elevators SET status = 'active', label_color = 'green', maintenance_months = NULL, "
                     "include_in_maintenance = true, notes = NULL WHERE id = $1",
                     {elevatorId.toUtf8()});
        // The coordinates and the confirmation are what the location gate asks for, so by default
        // the gate is open and a test closes it by taking the confirmation back.
        b.server.sql("UPDATE public.buildings SET latitude = 41.0, longitude = 29.0, is_confirmed = true WHERE id = $1::uuid",
                     {buildingId.toUtf8()});
        b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1", {elevatorId.toUtf8()});
        // The config remembers the last completed month on its own, so deleting the maintenances
        // alone would not make the month open again.
        b.server.sql("UPDATE public.periodic_maintenance_configs SET last_completed_month = NULL, "
                     "last_completed_year = NULL WHERE elevator_id = $1",
                     {elevatorId.toUtf8()});
        QrSessionProvider::Deps deps;
        deps.preferences = &prefs;
        deps.functions = &b.registry.get<EdgeFunctionService>();
        session = std::make_unique<QrSessionProvider>(deps);
        navigator.resize(412, 900);
        // A page at the bottom of the stack, so that popping the page under test has something to
        // return to.
        navigator.push(stubPage("TechnicianHomeScreen"));
        navigator.QWidget::show();
    }
    // The body of a destructor runs before the members go, so the window is hidden while the
    // session and the other members its pages use still exist.
    ~OnSiteWorld() { navigator.hide(); }

    // The session a successful scan leaves behind.
    void scanned(const QString& elevator)
    {
        session->validateSession(elevator, QString("Moda Sitesi"), QString("A Blok Asansör"), tech.name, techId);
        session->startMaintenanceSession(true);
    }
    QWidget* page(const QString& screen, const QVariantMap& args)
    {
        pushed.append(screen);
        pushedArgs.append(args);
        return stubPage(screen);
    }
    // Takes no parameters, so callers join ids into the statement and cast them where the column
    // is a uuid. It answers the first cell alone, as text, which is why counts are compared with
    // "0" and "1".
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }
    // The session the scan opened on the backend (after the label's code and the location check there).
    void serverSession()
    {
        b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                     {techId.toUtf8(), elevatorId.toUtf8()});
    }

    // Pushes the page and waits for its load, so callers can read it at once. The result of the
    // wait is not passed on: a load that never ends shows in the checks of the caller.
    MaintenanceActionsScreen* maintenancePage(bool permission = true)
    {
        MaintenanceActionsDeps d;
        d.maintenances = &b.registry.get<IMaintenanceService>();
        d.elevators = &b.registry.get<IElevatorService>();
        d.periodic = &b.registry.get<PeriodicMaintenanceService>();
        d.auth = &b.registry.get<IAuthService>();
        d.session = session.get();
        d.maintenancePage = [this](const QVariantMap& args) { return page("MaintenanceStartScreen", args); };
        auto* screen = new MaintenanceActionsScreen(elevatorId, "Moda Sitesi", permission, d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        waitUntil([&] { return !screen->isLoading(); });
        return screen;
    }
    // Works like maintenancePage(), including the wait for the first load, after which the issue
    // list can be counted.
    IssueActionsScreen* issuePage()
    {
        IssueActionsDeps d;
        d.issues = &b.registry.get<IIssueService>();
        d.elevators = &b.registry.get<IElevatorService>();
        d.cache = &b.registry.get<DataCacheService>();
        d.session = session.get();
        d.detailPage = [this](const QVariantMap& args) { return page("IssueDetailScreen", args); };
        // This callback is given the issue itself where the other two get a map, so the map is
        // made here. An issue without an id gives an empty text.
        d.resolvePage = [this](const Issue& issue) { return page("ResolveIssueScreen", {{"issueId", issue.id.value_or("")}}); };
        d.reportPage = [this](const QVariantMap& args) { return page("ReportIssueScreen", args); };
        auto* screen = new IssueActionsScreen(elevatorId, "Moda Sitesi", d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        waitUntil([&] { return !screen->isLoading(); });
        return screen;
    }
    bool startedToStart = false;
    // Read once by actionsPage(), so it has to be set before that call; changing it later has no
    // effect on a page already open.
    bool coordinateHooks = false;
    // Does not wait for the load as the other two do, since this page may close itself when the
    // session does not fit. A caller that expects this must not use the returned pointer
    // unguarded.
    ElevatorActionsScreen* actionsPage(const QString& elevator)
    {
        ElevatorActionsDeps d;
        d.elevators = &b.registry.get<IElevatorService>();
        d.cache = &b.registry.get<DataCacheService>();
        d.maintenances = &b.registry.get<MaintenanceService>();
        d.buildings = &b.registry.get<BuildingService>();
        d.functions = &b.registry.get<EdgeFunctionService>();
        d.session = session.get();
        d.currentUser = [this] { return auth->currentUser(); };
        d.page = [this](const QString& screen, const QVariantMap& args) { return page(screen, args); };
        d.toStart = [this](QWidget*) { startedToStart = true; };
        // Adds to the deps in place and so must come before the screen is built with them. Without
        // the flag the page offers no correction of the coordinates.
        if (coordinateHooks)
            setOnSiteCoordinateHooks(d, &b.registry);
        auto* screen = new ElevatorActionsScreen(elevator, "Moda Sitesi", true, d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        return screen;
    }
};

// Searches the whole tree below root and answers null both for an unknown name and for a widget of
// another type. Tests use the null as "is not on the page", so a renamed widget would make an
// EXPECT_FALSE pass without meaning.
template <typename W = QWidget>
W* named(QWidget* root, const QString& name)
{
    return root->findChild<W*>(name);
}

QStringList labelTexts(QWidget* root)
{
    // pieces added to a shown page appear with the next turn of the loop
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QStringList texts;
    // isVisibleTo(root) asks whether a label would show if root did, so the texts of a page
    // covered by another can be read too, while labels hidden inside the page are left out.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root))
            texts << l->text();
    return texts;
}

// Builds a periodic maintenance with just the fields the month rules look at. An empty month, year
// or end stands for a value the row does not have.
Maintenance periodicAt(const QString& id, std::optional<int> month, std::optional<int> year, QDateTime date,
                       std::optional<QDateTime> end, MaintenanceStatus status = MaintenanceStatus::COMPLETED)
{
    Maintenance m;
    m.id = id;
    m.isPeriodic = true;
    m.status = status;
    m.maintenanceMonth = month;
    m.maintenanceYear = year;
    m.date = date;
    m.endTime = end;
    return m;
}

} // namespace

TEST(OnSiteRules, TextsOfTheViews)
{
    using std::chrono::milliseconds;
    // Hours run on past a day: 25 hours, 3 minutes and 9 seconds give 25:03:09, not 01:03:09.
    // Parts of a second are cut off, not rounded, so 59999 ms is still 00:00:59.
    const struct {
        milliseconds duration;
        QString text;
    } clocks[] = {{milliseconds(0), "00:00:00"}, {milliseconds((25 * 3600 + 3 * 60 + 9) * 1000), "25:03:09"},
                  {milliseconds(59999), "00:00:59"}, {milliseconds(3600 * 1000), "01:00:00"}};
    for (const auto& c : clocks)
        EXPECT_EQ(ElevatorActionsScreen::formatDuration(c.duration), c.text);

    // The limit of 100 belongs to the whole texts: 100 characters stay as they are, and 101 become
    // the first 100 and three dots.
    EXPECT_EQ(ElevatorActionsScreen::notePreview(QString(100, 'a')), QString(100, 'a'));
    EXPECT_EQ(ElevatorActionsScreen::notePreview(QString(101, 'a')), QString(100, 'a') + "...");
    EXPECT_EQ(ElevatorActionsScreen::formatDate(std::nullopt), "Hiç yapılmadı");
    // Day and month are written without leading zeros.
    EXPECT_EQ(ElevatorActionsScreen::formatDate(FirmTime::wallTime(QDate(2025, 3, 5), QTime(12, 0))), "5/3/2025");
    EXPECT_EQ(elevator::ElevatorDetailScreen::formatDate(std::nullopt), "Belirtilmemiş");
}

TEST(OnSiteRules, PeriodicMaintenanceOfTheMonth)
{
    const QDateTime march = FirmTime::wallTime(QDate(2025, 3, 10), QTime(10, 0));
    const QDateTime april = FirmTime::wallTime(QDate(2025, 4, 2), QTime(10, 0));
    // its own month, else its end's, else its date's
    EXPECT_EQ(MaintenanceActionsScreen::periodOf(periodicAt("a", 6, 2024, march, april)), std::make_pair(6, 2024));
    // With no month of its own the end counts before the date: begun in March and ended in April,
    // it belongs to April.
    EXPECT_EQ(MaintenanceActionsScreen::periodOf(periodicAt("b", std::nullopt, std::nullopt, march, april)),
              std::make_pair(4, 2025));
    EXPECT_EQ(MaintenanceActionsScreen::periodOf(periodicAt("c", std::nullopt, std::nullopt, march, std::nullopt)),
              std::make_pair(3, 2025));

    // newest completed periodic first by end, else date; others never count
    Maintenance regular = periodicAt("regular", 4, 2025, april.addDays(5), april.addDays(5));
    // Its end on 7 April is the latest of all, so it would win if the periodic mark were not
    // looked at.
    regular.isPeriodic = false;
    // Each entry guards one rule. "running" has the latest date but is not completed; "new" has
    // the same date as "old" and wins by its end in April; the list is not sorted, so its order
    // cannot help.
    const QList<Maintenance> recent{periodicAt("old", 3, 2025, march, march),
                                    periodicAt("running", 4, 2025, april.addDays(9), std::nullopt, MaintenanceStatus::IN_PROGRESS),
                                    regular, periodicAt("new", 4, 2025, march, april)};
    EXPECT_EQ(MaintenanceActionsScreen::newestCompletedPeriodic(recent)->id, "new");
    EXPECT_FALSE(MaintenanceActionsScreen::newestCompletedPeriodic({regular}).has_value());
}

TEST(OnSiteRules, MaintenanceStatusOfTheReadOnlyDetail)
{
    const QDate may(2025, 5, 20);
    const auto elevatorWith = [](bool included, LabelColor label, std::optional<QList<int>> months) {
        Elevator e;
        e.includeInMaintenance = included;
        e.labelColor = label;
        e.maintenanceMonths = months;
        return e;
    };
    // The rules are tried in order: not included, then the label, then the month. Without a list
    // each month counts, while a list must hold the current one: in May, {5} is inside, and {3, 6}
    // and {0} are outside.
    const struct {
        Elevator e;
        QString text;
    } cases[] = {
        {elevatorWith(false, LabelColor::yellow, std::nullopt), "Bakım Dışı"}, // first rule wins
        {elevatorWith(true, LabelColor::red, std::nullopt), "Etiket Nedeniyle Bakım Dışı"},
        {elevatorWith(true, LabelColor::green, std::nullopt), "Bakım Kapsamında"},
        {elevatorWith(true, LabelColor::blue, QList<int>{0}), "Bakım Ayı Dışında"},
        {elevatorWith(true, LabelColor::green, QList<int>{3, 6}), "Bakım Ayı Dışında"},
        {elevatorWith(true, LabelColor::green, QList<int>{5}), "Bakım Kapsamında"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elevator::ElevatorDetailScreen::maintenanceStatus(c.e, may).text, c.text);

    Elevator e;
    e.lastMaintenance = FirmTime::wallTime(QDate(2024, 5, 3), QTime(10, 0));
    // The year is compared as well as the month: May 2024 does not complete May 2025.
    EXPECT_FALSE(elevator::ElevatorDetailScreen::currentMonthMaintenanceCompleted(e, may)) << "same month, last year";
    e.lastPeriodicControl = FirmTime::wallTime(QDate(2025, 5, 1), QTime(10, 0));
    // A periodic control in the month is enough by itself; the last maintenance is still the one
    // of the year before.
    EXPECT_TRUE(elevator::ElevatorDetailScreen::currentMonthMaintenanceCompleted(e, may));
}

// Goes through the start from the waiting card to the row in the table and back to the page, and
// checks that the id given to the next page is that of the stored visit.
TEST(OnSiteMaintenance, StartsThePeriodicMaintenanceOfTheMonthAndOpensIt)
{
    OnSiteWorld w;
    w.serverSession();
    w.scanned(w.elevatorId);
    MaintenanceActionsScreen* screen = w.maintenancePage();
    // The world's constructor removed all maintenances of this elevator, so nothing can have
    // closed the month.
    EXPECT_TRUE(screen->monthOpen());
    EXPECT_TRUE(labelTexts(screen).contains("Periyodik Bakım Bekleniyor"));
    EXPECT_TRUE(labelTexts(screen).contains("Son tamamlanan periyodik bakım bilgisi bulunamadı."));
    ASSERT_TRUE(screen->grab().save(shotPath("onsite_maintenance_actions.png")));

    auto* start = named<QPushButton>(screen, "startButton");
    ASSERT_TRUE(start);
    start->click();
    ASSERT_TRUE(waitUntil([&] { return w.pushed.contains("MaintenanceStartScreen"); }));
    const QString id = w.pushedArgs.last().value("maintenanceId").toString();
    EXPECT_FALSE(w.pushedArgs.last().value("isEditMode").toBool());
    // Joins the id the page passed on with elevator, technician and the periodic mark, so a row
    // made for someone else or of the other kind gives 0.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.maintenances WHERE id = '" + id.toUtf8() + "'::uuid AND is_periodic "
                     "AND elevator_id = '" + w.elevatorId.toUtf8() + "' AND technician_id = '" + w.techId.toUtf8() + "'::uuid"),
              "1");

    // back from the running maintenance: it is the open one now, no second start
    w.navigator.pop();
    // Coming back makes the page load again, and this takes time; the wait therefore asks for the
    // active maintenance too and not just for an idle page, which it may still be before the
    // reload begins.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->activeMaintenance().has_value(); }));
    EXPECT_EQ(screen->activeMaintenance()->id, id);
    EXPECT_FALSE(named<QPushButton>(screen, "startButton"));
    EXPECT_TRUE(named<QPushButton>(screen, "continueButton"));
}

// A start sent again finds the visit its first send made, whichever path
// made it: after an answer that came too late (the program gave up and went
// to the table) and after one that was lost (the connection broke and the
// start went again), one visit of the month opens; a refusal makes none and
// goes nowhere else.
TEST(OnSiteMaintenance, AStartSentAgainFindsTheVisitItsFirstSendMade)
{
    using test::FirstAnswer;
    for (const auto& c : test::firstAnswers()) {
        SCOPED_TRACE(c.name);
        // With true the program talks to the backend through b.held, which can keep back, lose or
        // release its answers.
        OnSiteWorld w(true);
        // Shortens the time the program waits for an answer, so that the late case gives up after
        // 1.5 seconds. It is declared after the world and so ends before it, in each round.
        const test::ShortTransferTimeout patience(std::chrono::milliseconds(1500));
        w.serverSession();
        w.scanned(w.elevatorId);
        MaintenanceActionsScreen* screen = w.maintenancePage();
        auto* start = named<QPushButton>(screen, "startButton");
        ASSERT_TRUE(start);
        if (c.answer == FirstAnswer::refused)
            w.b.server.faults().failAction("maintenance-operations", "startPeriodicMaintenance",
                                           "Bu asansörde bakım başlatılamaz", 400);
        // Must follow the opening of the page. Opening it reads through the same function, and one
        // of those requests would otherwise take the first answer meant for the start.
        test::answerFirstAs(*w.b.held, c.answer, QStringLiteral("POST /functions/v1/maintenance-operations"));
        // Empties the list of requests, so that what it holds later was caused by the click and
        // not by the load of the page.
        w.b.held->clearSeen();
        QTest::mouseClick(start, Qt::LeftButton);
        if (c.answer == FirstAnswer::late) {
            // the program gives up on the function and looks at the table
            ASSERT_TRUE(waitUntil([&] { return w.b.held->seen().contains("GET /rest/v1/maintenances"); }));
            // The first answer is let go only when the program is already reading the table, which
            // makes it late for certain and not by chance of timing.
            w.b.held->releaseAll();
        }
        // Ends without a closing condition on purpose of reuse: the checks below run it as it is
        // and once more with further conditions added to its end.
        const QByteArray visits = "SELECT count(*) FROM public.maintenances WHERE is_periodic AND elevator_id = '" +
                                  w.elevatorId.toUtf8() + "'";
        if (c.answer == FirstAnswer::refused) {
            // Searches the whole window, since the message does not have to be inside the page,
            // and filter() accepts it as part of a longer text.
            ASSERT_TRUE(waitUntil([&] { return !labelTexts(w.navigator.window()).filter("Bu asansörde bakım başlatılamaz").isEmpty(); }));
            EXPECT_FALSE(w.b.held->seen().contains("POST /rest/v1/maintenances")) << "a refusal goes to no table";
            EXPECT_EQ(w.text(visits), "0");
            EXPECT_FALSE(w.pushed.contains("MaintenanceStartScreen"));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return w.pushed.contains("MaintenanceStartScreen"); }))
            << labelTexts(w.navigator.window()).join('|').toStdString();
        // The sum of the matter: the start may have been sent twice or by two paths, and still one
        // visit exists.
        EXPECT_EQ(w.text(visits), "1");
        const QString id = w.pushedArgs.last().value("maintenanceId").toString();
        EXPECT_EQ(w.text(visits + " AND id = '" + id.toUtf8() + "'::uuid AND technician_id = '" + w.techId.toUtf8() +
                         "'::uuid AND status = 'inProgress'"),
                  "1");
    }
}

TEST(OnSiteMaintenance, RefusesTheStartWithoutItsConditions)
{
    const struct {
        const char* name;
        const char* label;
        bool session;
        QString message;
    } cases[] = {
        {"red label", "red", true, "Kırmızı etiketli asansörlerde periyodik bakım başlatılamaz"},
        {"yellow label", "yellow", true, "Sarı etiketli asansörlerde periyodik bakım başlatılamaz"},
        {"no session on this elevator", "green", false, "QR oturumu geçersiz. Lütfen asansör QR kodunu tekrar tarayın."},
    };
    for (const auto& c : cases) {
        OnSiteWorld w;
        w.b.server.sql("UPDATE public.elevators SET label_color = $2 WHERE id = $1", {w.elevatorId.toUtf8(), c.label});
        if (c.session)
            w.scanned(w.elevatorId);
        MaintenanceActionsScreen* screen = w.maintenancePage();
        // A red or yellow label blocks the button itself. The missing session does not: there the
        // button stays enabled and the refusal comes after the press.
        const bool blocked = QString(c.label) != "green";
        EXPECT_EQ(named<QWidget>(screen, "labelWarning") != nullptr, blocked) << c.name;
        auto* start = named<QPushButton>(screen, "startButton");
        ASSERT_TRUE(start) << c.name;
        EXPECT_EQ(start->isEnabled(), !blocked) << c.name;
        // the action refuses by itself as well
        QMetaObject::invokeMethod(start, [start] { emit start->clicked(); });
        // contains() compares whole label texts, so the message must appear exactly as written in
        // the table of cases.
        ASSERT_TRUE(waitUntil([&] { return labelTexts(w.navigator.window()).contains(c.message); })) << c.name;
        EXPECT_EQ(w.text("SELECT count(*) FROM public.maintenances WHERE elevator_id = '" + w.elevatorId.toUtf8() + "'"), "0")
            << c.name;
        EXPECT_FALSE(w.pushed.contains("MaintenanceStartScreen")) << c.name;
    }
}

TEST(OnSiteMaintenance, AFailedFirstLoadOffersARetryNotACompletedMonth)
{
    OnSiteWorld w;
    w.scanned(w.elevatorId);
    // The function and the table are both closed, because the program turns to the table when the
    // function gives no answer. With one of them open the load could still succeed.
    w.b.server.faults().failAction("maintenance-operations", "getMaintenancesByStatusesAndElevator");
    w.b.server.sql("REVOKE SELECT ON public.maintenances FROM authenticated");
    MaintenanceActionsScreen* screen = w.maintenancePage();
    EXPECT_TRUE(named<QWidget>(screen, "loadFailedCard"));
    // An empty result after a failure must not be read as a month already done, or the technician
    // would skip a due maintenance.
    EXPECT_FALSE(labelTexts(screen).contains("Periyodik Bakım Tamamlandı"));
    EXPECT_FALSE(named<QPushButton>(screen, "startButton"));

    // Both ways are opened again before the retry is pressed, so that the second load can succeed.
    w.b.server.sql("GRANT SELECT ON public.maintenances TO authenticated");
    w.b.server.faults().clearAll();
    named<QPushButton>(screen, "retryButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && named<QWidget>(screen, "periodicCard"); }));
    EXPECT_TRUE(labelTexts(screen).contains("Periyodik Bakım Bekleniyor"));
}

TEST(OnSiteMaintenance, ACompletedPeriodicMaintenanceOfThisMonthIsEditedNotStarted)
{
    OnSiteWorld w;
    w.scanned(w.elevatorId);
    // Taken from the firm's clock and not from the machine's, since near midnight at the end of a
    // month the two can name different months, and the row would then not count for the current
    // one.
    const QDate today = FirmTime::today();
    // Month and year travel as text and are cast to int in the statement. The row carries
    // everything that closes the month: completed, periodic, and this month and year.
    w.b.server.sql("INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, end_time, status, "
                   "is_periodic, maintenance_month, maintenance_year, notes) VALUES ($1, $2::uuid, 'Ali Usta', now(), now(), "
                   "'completed', true, $3::int, $4::int, 'Kapı ayarı yapıldı')",
                   {w.elevatorId.toUtf8(), w.techId.toUtf8(), QByteArray::number(today.month()), QByteArray::number(today.year())});
    MaintenanceActionsScreen* screen = w.maintenancePage();
    EXPECT_FALSE(screen->monthOpen());
    const QStringList texts = labelTexts(screen);
    EXPECT_TRUE(texts.contains("Periyodik Bakım Tamamlandı"));
    EXPECT_TRUE(texts.contains("Kapı ayarı yapıldı"));
    EXPECT_FALSE(named<QPushButton>(screen, "startButton"));
    ASSERT_TRUE(named<QPushButton>(screen, "editButton"));

    // without the permission: a warning, and neither button
    MaintenanceActionsScreen* denied = w.maintenancePage(false);
    // Looked up below the second page, not the window: the first page is still in the stack under
    // it and has an edit button of its own.
    EXPECT_TRUE(named<QWidget>(denied, "permissionWarning"));
    EXPECT_FALSE(named<QPushButton>(denied, "editButton"));
}

TEST(OnSiteIssues, ListsTheOpenIssuesOfTheElevatorWithTheirSteps)
{
    OnSiteWorld w;
    const QString other = w.text("SELECT id FROM public.elevators WHERE id <> '" + w.elevatorId.toUtf8() + "' LIMIT 1");
    // The demo issues of this elevator go first, so that the counts below are exactly those of the
    // rows inserted next.
    w.b.server.sql("DELETE FROM public.issues WHERE elevator_id = $1", {w.elevatorId.toUtf8()});
    // Of the five rows three are open and on this elevator. 'd' is resolved and 'e' belongs to
    // another elevator, so neither may be listed.
    w.b.server.sql("INSERT INTO public.issues (elevator_id, title, description, status, fault_category) VALUES "
                   "($1, 'a', 'Kapı kapanmıyor', 'faulty', 'Kapı'), ($1, 'b', 'Motor sesi', 'paused', NULL), "
                   "($1, 'c', 'Buton', 'pendingApproval', 'Elektrik'), ($1, 'd', 'Eski', 'resolved', NULL), "
                   "($2, 'e', 'Başka asansör', 'faulty', NULL)",
                   {w.elevatorId.toUtf8(), other.toUtf8()});
    w.scanned(w.elevatorId);
    // scanned() has already moved the session on to maintenance work. Validating once more takes
    // it back to the validated state, from which the load of this page turns it into the issue
    // state.
    w.session->validateSession(w.elevatorId, QString("Moda Sitesi"), QString("A Blok Asansör"), w.tech.name, w.techId);
    IssueActionsScreen* screen = w.issuePage();
    ASSERT_EQ(screen->issues().size(), 3);
    const QStringList texts = labelTexts(screen);
    EXPECT_TRUE(texts.contains("Aktif Arızalar (3)"));
    for (const char* t : {"Arızalı", "Duraklatıldı", "Çözüm Onay Bekliyor", "Çözüm onay bekliyor", "Belirtilmemiş"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_FALSE(texts.contains("Eski"));
    EXPECT_FALSE(texts.contains("Başka asansör"));
    // One button for each step: the faulty issue can be fixed and the paused one resumed, while
    // the one waiting for approval offers neither.
    EXPECT_EQ(screen->findChildren<QPushButton*>("fixButton").size(), 1);
    EXPECT_EQ(screen->findChildren<QPushButton*>("resumeButton").size(), 1);
    // a validated session turns into the issue state with the load
    EXPECT_TRUE(waitUntil([&] { return w.session->sessionState() == QRSessionState::issueActive; }));
    ASSERT_TRUE(screen->grab().save(shotPath("onsite_issue_actions.png")));

    named<QPushButton>(screen, "reportButton")->click();
    ASSERT_TRUE(waitUntil([&] { return w.pushed.contains("ReportIssueScreen"); }));
    EXPECT_EQ(w.pushedArgs.last().value("elevatorId").toString(), w.elevatorId);
    EXPECT_EQ(w.pushedArgs.last().value("buildingName").toString(), "Moda Sitesi");
}

// "Kategori" of an open issue is the one the issue's detail shows: the
// stored category, else the one its title names.
TEST(OnSiteIssues, EachIssueNamesTheCategoryItsDetailShows)
{
    OnSiteWorld w;
    w.b.server.sql("DELETE FROM public.issues WHERE elevator_id = $1", {w.elevatorId.toUtf8()});
    // The first title has a hyphen inside the building's name. Cutting a title at a bare hyphen
    // would give "Park Sitesi", which a check below rules out; the second has no stored category
    // and must yield "Motor" from its title.
    w.b.server.sql("INSERT INTO public.issues (elevator_id, title, description, status, fault_category) VALUES "
                   "($1, 'Arıza: Kent-Park Sitesi - Kapı Arızası', 'Kapı kapanmıyor', 'faulty', 'Kapı Arızası'), "
                   "($1, 'Arıza: Moda Sitesi - Motor', 'Motor sesi', 'paused', NULL)",
                   {w.elevatorId.toUtf8()});
    w.scanned(w.elevatorId);
    w.session->validateSession(w.elevatorId, QString("Moda Sitesi"), QString("A Blok Asansör"), w.tech.name, w.techId);
    IssueActionsScreen* screen = w.issuePage();
    ASSERT_EQ(screen->issues().size(), 2);
    const QStringList texts = labelTexts(screen);
    for (const char* t : {"Kapı Arızası", "Motor"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_FALSE(texts.contains("Park Sitesi"));
    // Neither issue may fall back to the text for an unknown category, as one has it stored and
    // the other in its title.
    EXPECT_FALSE(texts.contains("Belirtilmemiş"));
}

// The resume button is offered in both cases; who may continue is decided after the press. The
// table is read afterwards to see that a refusal left the issue paused and an accepted one moved
// it to inProgress.
TEST(OnSiteIssues, APausedIssueIsContinuedOnlyByItsTechnicianOrAManager)
{
    const struct {
        const char* name;
        bool pausedByMe;
        bool resumes;
    } cases[] = {{"paused by me", true, true}, {"paused by another technician", false, false}};
    for (const auto& c : cases) {
        OnSiteWorld w;
        const QString other =
            w.text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND id <> '" + w.techId.toUtf8() + "'::uuid LIMIT 1");
        w.b.server.sql("DELETE FROM public.issues WHERE elevator_id = $1", {w.elevatorId.toUtf8()});
        // RETURNING hands back the id of the new row, so the later checks follow this one issue
        // and need no search by title.
        const QString issue = w.text("INSERT INTO public.issues (elevator_id, title, description, status, paused_by) VALUES ('" +
                                     w.elevatorId.toUtf8() + "', 'a', 'Motor sesi', 'paused', '" +
                                     (c.pausedByMe ? w.techId : other).toUtf8() + "'::uuid) RETURNING id::text");
        w.scanned(w.elevatorId);
        IssueActionsScreen* screen = w.issuePage();
        auto* resume = named<QPushButton>(screen, "resumeButton");
        ASSERT_TRUE(resume) << c.name;
        resume->click();
        if (c.resumes) {
            ASSERT_TRUE(waitUntil([&] { return w.pushed.contains("ResolveIssueScreen"); })) << c.name;
            EXPECT_EQ(w.pushedArgs.last().value("issueId").toString(), issue);
            EXPECT_EQ(w.text("SELECT status FROM public.issues WHERE id = '" + issue.toUtf8() + "'::uuid"), "inProgress");
        } else {
            // Compares the beginning only, because the reason that follows the colon is not part
            // of this test.
            ASSERT_TRUE(waitUntil([&] {
                for (const QString& t : labelTexts(w.navigator.window()))
                    if (t.startsWith("Arıza devam ettirilirken hata oluştu: "))
                        return true;
                return false;
            })) << c.name;
            EXPECT_FALSE(w.pushed.contains("ResolveIssueScreen")) << c.name;
            EXPECT_EQ(w.text("SELECT status FROM public.issues WHERE id = '" + issue.toUtf8() + "'::uuid"), "paused") << c.name;
        }
    }
}

TEST(OnSitePages, APullLoadsThePageAgainAndTheIndicatorTurnsUntilTheLoadEnds)
{
    // Each page's pull runs its load: what the backend gains meanwhile shows
    // once the indicator stops. The page's read answers only after the
    // indicator's shortest turn, so a turn that ignored the load ends first.
    const struct {
        const char* name;
        std::function<Screen*(OnSiteWorld&)> open;
        const char* slowFunction;
        const char* slowAction;
        const char* added; // SQL with the elevator ($1) and the technician ($2)
        std::function<bool(Screen*)> showsIt;
    } cases[] = {
        {"maintenance actions", [](OnSiteWorld& w) -> Screen* { return w.maintenancePage(); }, "maintenance-operations",
         "getMaintenancesByStatusesAndElevator",
         "INSERT INTO public.maintenances (elevator_id, technician_id, date, status, is_periodic) "
         "VALUES ($1, $2::uuid, now(), 'assigned', false)",
         [](Screen* s) { return static_cast<MaintenanceActionsScreen*>(s)->activeMaintenance().has_value(); }},
        {"issue actions", [](OnSiteWorld& w) -> Screen* { return w.issuePage(); }, "issue-operations", "getAllIssues",
         "INSERT INTO public.issues (elevator_id, title, description, status, technician_id) "
         "VALUES ($1, 'yeni', 'Kapı kapanmıyor', 'faulty', $2::uuid)",
         [](Screen* s) { return static_cast<IssueActionsScreen*>(s)->issues().size() == 1; }},
    };
    // In each row the cast in showsIt fits the page its own open function builds, so the two must
    // be changed together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnSiteWorld w;
        w.b.server.sql("DELETE FROM public.issues WHERE elevator_id = $1", {w.elevatorId.toUtf8()});
        w.scanned(w.elevatorId);
        Screen* page = c.open(w);
        // Shows that the page does not hold the entry before the pull; otherwise the check at the
        // end would pass without any reload.
        ASSERT_FALSE(c.showsIt(page));
        auto* pull = page->findChild<PullToRefresh*>();
        ASSERT_TRUE(pull);
        // Lets the freshly opened page come to rest before the gesture, so that the pull starts
        // from a settled layout.
        uitest::settle();

        w.b.server.sql(c.added, {w.elevatorId.toUtf8(), w.techId.toUtf8()});
        // Three times the shortest turn leaves a clear gap: an indicator that stops by its own
        // clock would do so after one third of the delay, with the new entry not yet loaded.
        w.b.server.faults().delayAction(c.slowFunction, c.slowAction,
                                        std::chrono::milliseconds(3 * PullToRefresh::kShortestSpinMs));
        bool shownAtFinish = false;
        // The state is noted inside the callback, not after the call returns. Read later, an entry
        // that arrived after the indicator had stopped would look like a success.
        const uitest::PullOutcome pulled = uitest::pullToRefresh(pull->host(), [&] { shownAtFinish = c.showsIt(page); });
        w.b.server.faults().clearAll();
        EXPECT_TRUE(pulled.started);
        EXPECT_TRUE(pulled.finished);
        EXPECT_TRUE(shownAtFinish);
    }
}

TEST(OnSiteNote, SavesTheTrimmedNoteOnlyWhenItChanged)
{
    OnSiteWorld w;
    w.serverSession();  // the note is changed at the elevator
    w.b.server.sql("UPDATE public.elevators SET notes = 'Kapı sensörü zayıf' WHERE id = $1", {w.elevatorId.toUtf8()});
    // Shared ownership, because the dialog runs as a coroutine beyond the call that opens it and
    // the service must live as long as it may still save.
    auto elevators =
        std::make_shared<ElevatorService>(w.b.registry.get<DataCacheService>(), w.b.registry.get<IElevatorService>());
    // Two layers with two meanings: the outer one is filled when the dialog has ended, the inner
    // one is its answer, which may itself be empty.
    std::optional<std::optional<QString>> result;
    // The dialog is opened without waiting for it, since the test has to go on to type and click.
    // The navigator is the context object, so the result is not delivered after it is gone.
    QCoro::connect(ElevatorNoteEditDialog::edit(&w.navigator, w.elevatorId, "Kapı sensörü zayıf", "A Blok Asansör", elevators),
                   &w.navigator, [&](std::optional<QString> r) { result = r; });
    ElevatorNoteEditDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = w.navigator.window()->findChild<ElevatorNoteEditDialog*>()) != nullptr; }));
    // Saving depends on the trimmed text differing from the stored note. Added spaces and a line
    // break are no change, while emptying the field is one, as this removes the note. The third
    // row goes back to the old text and must disable the button again.
    const struct {
        QString text;
        bool canSave;
    } edits[] = {{"  Kapı sensörü zayıf \n", false}, {"", true}, {"Kapı sensörü zayıf", false}, {"Yeni not", true}};
    for (const auto& e : edits) {
        dialog->field()->setPlainText(e.text);
        EXPECT_EQ(dialog->saveButton()->isEnabled(), e.canSave) << e.text.toStdString();
    }
    dialog->field()->setPlainText(QString(1200, 'x'));
    // 1200 characters are put in at once, and the field must cut them to its limit even when they
    // are not typed.
    EXPECT_EQ(dialog->field()->toPlainText().size(), ElevatorNoteEditDialog::kMaxLength);
    // over the phone's window the dialog keeps inside it, its content whole
    EXPECT_LE(dialog->width(), w.navigator.window()->width());
    EXPECT_TRUE(smallscreen::fitsItsWidth(dialog));
    ASSERT_TRUE(dialog->grab().save(shotPath("onsite_note_dialog.png")));

    dialog->field()->setPlainText("  Halat değişecek  ");
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // The answer carries the trimmed text, and so does the column checked next; the caller can
    // show the result without reading the elevator again.
    EXPECT_EQ(*result, std::optional<QString>("Halat değişecek"));
    EXPECT_EQ(w.text("SELECT notes FROM public.elevators WHERE id = '" + w.elevatorId.toUtf8() + "'"), "Halat değişecek");
}

TEST(OnSiteElevator, OpensOnlyOnTheSessionOfTheScan)
{
    const struct {
        const char* name;
        bool session;
        QString sessionElevator;
    } cases[] = {{"no session", false, ""}, {"session of another elevator", true, "ANOTHER-ELEVATOR"}};
    for (const auto& c : cases) {
        OnSiteWorld w;
        if (c.session)
            w.scanned(c.sessionElevator);
        // A guarded pointer turns null when the page is destroyed, which is what the next line
        // waits for. A plain pointer would dangle at that moment.
        QPointer<ElevatorActionsScreen> screen = w.actionsPage(w.elevatorId);
        ASSERT_TRUE(waitUntil([&] { return !screen; })) << c.name << ": the page closes";
        EXPECT_TRUE(labelTexts(&w.navigator).join("|").contains("aktif QR oturumu bulunamadı")) << c.name;
        // no session of its own was started
        EXPECT_EQ(w.session->elevatorId().value_or(""), c.sessionElevator) << c.name;
    }
}

TEST(OnSiteElevator, AnElevatorOutOfServiceEndsTheSessionAndLeadsHome)
{
    OnSiteWorld w;
    w.b.server.sql("UPDATE public.elevators SET is_active = false WHERE id = $1", {w.elevatorId.toUtf8()});
    w.scanned(w.elevatorId);
    // The returned page is not kept, as it may be gone by the time the way home is taken. The flag
    // set by the toStart callback tells that instead.
    w.actionsPage(w.elevatorId);
    ASSERT_TRUE(waitUntil([&] { return w.startedToStart; }));
    EXPECT_FALSE(w.session->isSessionActive());
    EXPECT_FALSE(w.pushed.contains("MaintenanceActionsScreen"));
}

TEST(OnSiteElevator, ShowsTheElevatorAndGatesTheWorkByTheLocation)
{
    OnSiteWorld w;
    // With 101 characters the note is one over the length of the preview, so the page must offer
    // to show the whole of it; the text of that offer is among those looked for below.
    w.b.server.sql("UPDATE public.elevators SET notes = $2 WHERE id = $1", {w.elevatorId.toUtf8(), QByteArray(101, 'n')});
    w.scanned(w.elevatorId);
    ElevatorActionsScreen* screen = w.actionsPage(w.elevatorId);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->elevator().has_value(); }));
    EXPECT_TRUE(screen->locationVerified());
    // scanned() had moved the session on to maintenance, so finding it validated shows that the
    // load itself did this.
    EXPECT_EQ(w.session->sessionState(), QRSessionState::validated) << "a load validates the session again";
    const QStringList texts = labelTexts(screen);
    for (const char* t : {"Etiket Rengi", "Yeşil Etiket", "Bakım Bilgileri", "Genel Bilgiler", "Teknik Bilgiler",
                          "Konum Bilgileri", "Son Bakımlar", "Aktif QR Oturumu", "Tüm notu görmek için tıklayın"})
        EXPECT_TRUE(texts.contains(t)) << t;
    ASSERT_TRUE(screen->grab().save(shotPath("onsite_elevator_actions.png")));

    named<QPushButton>(screen, "maintenanceButton")->click();
    ASSERT_TRUE(waitUntil([&] { return w.pushed.contains("MaintenanceActionsScreen"); }));
    EXPECT_TRUE(w.pushedArgs.last().value("hasMaintenancePermission").toBool());
    w.navigator.pop();

    // an unconfirmed building: the buttons only explain why
    w.b.server.sql("UPDATE public.buildings SET is_confirmed = false WHERE id = $1::uuid", {w.buildingId.toUtf8()});
    // The confirmation was changed by SQL behind the page's back, so the page has to load again
    // before the gate can know of it.
    QCoro::waitFor(screen->loadData(true));
    EXPECT_FALSE(screen->locationVerified());
    // The visit to the maintenance page is still in the list; it must go for the check at the end
    // to mean that this button led nowhere.
    w.pushed.clear();
    named<QPushButton>(screen, "issueButton")->click();
    AppDialog* warning = openDialog();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(labelTexts(warning).contains("Bu binanın konum bilgileri henüz doğrulanmamış."));
    // The program's coordinate hooks are not set in this world, so the warning has no correction
    // to offer.
    EXPECT_FALSE(warning->action("Konum Düzelt")) << "the backend allows no correction here";
    // Closes the dialog first, so that the next line is about what follows the answer: still no
    // page.
    answer(warning, "Tamam");
    EXPECT_TRUE(w.pushed.isEmpty());
}

// The program's hooks ask the backend: an unconfirmed building may be
// corrected only by a technician with a live session on it.
TEST(OnSiteElevator, TheProgramsCoordinateHooksOfferTheCorrectionOnlyWithAServerSession)
{
    const struct {
        const char* name;
        bool serverSession;
    } cases[] = {{"server session on the elevator", true}, {"no server session", false}};
    for (const auto& c : cases) {
        OnSiteWorld w;
        // Has to stand before actionsPage(), which is where the hooks are put into the page's
        // deps.
        w.coordinateHooks = true;
        // Takes back the confirmation and also the date of the last correction, so that an earlier
        // correction in the demo data cannot influence the answer.
        w.b.server.sql("UPDATE public.buildings SET is_confirmed = false, last_coordinate_update = NULL WHERE id = $1::uuid",
                       {w.buildingId.toUtf8()});
        // Removes every session of this technician on the backend, so that the case without one is
        // truly without and the other has exactly the row inserted next.
        w.b.server.sql("DELETE FROM public.qr_sessions WHERE user_id = $1::uuid", {w.techId.toUtf8()});
        if (c.serverSession)
            w.b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                           {w.techId.toUtf8(), w.elevatorId.toUtf8()});
        // The program's own session is there in both cases. They differ in the backend's row
        // alone, so the result shows whose word counts.
        w.scanned(w.elevatorId);
        ElevatorActionsScreen* screen = w.actionsPage(w.elevatorId);
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->elevator().has_value(); })) << c.name;
        EXPECT_FALSE(screen->locationVerified()) << c.name;
        EXPECT_EQ(screen->coordinatesUpdatable(), c.serverSession) << c.name;
        named<QPushButton>(screen, "issueButton")->click();
        AppDialog* warning = openDialog();
        ASSERT_TRUE(warning) << c.name;
        EXPECT_EQ(warning->action("Konum Düzelt") != nullptr, c.serverSession) << c.name;
        // each dialog of the way to the correction stays inside the phone's window
        EXPECT_LE(warning->width(), w.navigator.window()->width()) << c.name;
        EXPECT_TRUE(smallscreen::fitsItsWidth(warning)) << c.name;
        // Without a correction to follow, the warning is answered and the round ends here; the
        // rest is for the case with a session.
        if (!c.serverSession) {
            answer(warning, "Tamam");
            continue;
        }
        warning->grab().save(shotPath("onsite_location_warning_small.png"));
        warning->action("Konum Düzelt")->click();
        QPointer<AppDialog> correction;
        // Warning and correction are both of type AppDialog, so the name tells them apart. The
        // visibility is asked for as well, because a closed dialog can remain a child of the
        // window for a while.
        ASSERT_TRUE(waitUntil([&] {
            for (AppDialog* d : w.navigator.window()->findChildren<AppDialog*>())
                if (d->objectName() == "CoordinateCorrectionDialog" && d->isVisible())
                    correction = d;
            return !correction.isNull();
        }));
        // the warning gave way to it: one dialog over the page, not a stack
        int shown = 0;
        // Counts the visible ones of all dialogs in the window; 2 would mean that the warning is
        // still open underneath.
        for (AppDialog* d : w.navigator.window()->findChildren<AppDialog*>())
            shown += d->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_LE(correction->width(), w.navigator.window()->width());
        EXPECT_TRUE(smallscreen::fitsItsWidth(correction));
        correction->grab().save(shotPath("onsite_coordinate_correction_small.png"));
        // Leaves the correction without saving, so no dialog is open when the world is taken down.
        correction->reject();
    }
}

TEST(OnSiteElevator, ReadOnlyDetailSettlesTheBlockName)
{
    OnSiteWorld w;
    BlockService& blocks = w.b.registry.get<BlockService>();
    // Loaded once and then copied for each case, so the cases differ in label and block id only
    // and change nothing in the database.
    Elevator base = test::waitFor(ElevatorService(w.b.registry.get<DataCacheService>(), w.b.registry.get<IElevatorService>())
                                      .getElevator(w.elevatorId));
    // The label is given where it can name the block: "B Blok Asansör 2" yields "B Blok". A label
    // without a block part and no id means none is assigned, while an id that cannot be resolved
    // has a text of its own.
    const struct {
        const char* name;
        std::optional<QString> label;
        std::optional<QString> blockId;
        QString shown;
    } cases[] = {
        {"from the label", QString("B Blok Asansör 2"), std::nullopt, "B Blok"},
        {"no block", QString("Asansör"), std::nullopt, "Blok Atanmamis"},
        {"unknown block id", std::nullopt, QString("00000000-0000-0000-0000-000000000000"), "Blok Bilgisi Alinamadi"},
    };
    for (const auto& c : cases) {
        Elevator e = base;
        e.rawCustomLabel = c.label;
        e.blockId = c.blockId;
        auto* screen = new elevator::ElevatorDetailScreen(e, blocks, ScreenContext::page(&w.b.registry));
        w.navigator.push(screen);
        // The block's name may need a request, so the page is asked whether it is still settling
        // before the name is read.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingBlock(); })) << c.name;
        EXPECT_EQ(screen->blockName().value_or(""), c.shown) << c.name;
        // One picture is enough, taken where a real block name shows. The name is wrapped in a
        // QString because comparing two plain C strings would compare their addresses.
        if (QString(c.name) == "from the label") {
            ASSERT_TRUE(screen->grab().save(shotPath("onsite_readonly_elevator_detail.png")));
        }
        // Takes the page off again, so that each round starts from the same stack.
        w.navigator.pop();
    }
}
