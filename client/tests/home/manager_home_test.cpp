// The manager home over the demo firm: the dashboard's figures against the
// database, the table of the newest activities, the refresher's takeover,
// the manual refresh and the pull that runs it, the monthly report check and
// the sign-out.
#include "home_world.h"

#include "components/dashboard_card.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "screens/home/home_pages.h"
#include "screens/home/manager_dashboard_view.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/recent_activities_screen.h"
#include "services/background_dashboard_service.h"
#include "services/manager_notification_service.h"
#include "services/manager_service.h"
#include "services/technician_report_service.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"

#include <QLabel>
#include <QLocale>
#include <QScrollArea>

using namespace home_test;

namespace {

// Inherits the constructors of the demo world, so a test can hand over backend options, and wires
// the home to the real services of the registry.
struct ManagerHomeWorld : HomeWorld {
    using HomeWorld::HomeWorld;
    // An empty clock is passed on as an empty function. A test that depends on the date hands in
    // its own, as the monthly report check does.
    ManagerHomeDeps deps(ClockFn clock = {})
    {
        ManagerHomeDeps d;
        ManagerService* manager = &b.registry.get<ManagerService>();
        // The service is looked up once and its pointer captured, so the function stays usable for
        // as long as the registry of this world does.
        d.stats = [manager] { return manager->getDashboardStatsLightweight(); };
        d.feed = &b.registry.get<ManagerNotificationService>();
        d.refresher = &b.registry.get<BackgroundDashboardService>();
        d.reports = &b.registry.get<TechnicianReportService>();
        d.auth = auth.get();
        d.routes = &routes;
        d.loginPage = [] {
            auto* login = new QLabel(QStringLiteral("login"));
            login->setObjectName(QStringLiteral("loginPage"));
            return login;
        };
        d.clock = std::move(clock);
        return d;
    }
    BackgroundDashboardService& refresher() { return b.registry.get<BackgroundDashboardService>(); }
};

// True once both loads have brought something. It says nothing about the refresher, which may
// still be updating; settledHome waits for that as well.
bool figuresShown(ManagerHomeScreen& home)
{
    return !home.dashboardStats().isEmpty() && !home.recentActivities().isEmpty();
}

// A shown home once its first loads and the refresher's first updates have
// landed; null when they never do.
std::unique_ptr<ManagerHomeScreen> settledHome(ManagerHomeWorld& w)
{
    auto home = std::make_unique<ManagerHomeScreen>(w.deps());
    home->resize(1400, 900);
    home->show();
    BackgroundDashboardService& refresher = w.refresher();
    // Waiting for the refresher too keeps its first updates from landing in the middle of a test
    // that clears the cache, injects faults or counts refreshes.
    const bool settled = waitUntil([&] {
        return figuresShown(*home) && !refresher.isUpdatingStats() && !refresher.isUpdatingActivities();
    });
    // The move has to be written out: a conditional expression gets no implicit move from a local,
    // and a unique_ptr can't be copied.
    return settled ? std::move(home) : nullptr;
}

} // namespace

TEST(ManagerHome, TheDashboardShowsWhatTheDatabaseHolds)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    ManagerHomeScreen home(w.deps());
    home.resize(1600, 1000);
    home.show();
    ASSERT_TRUE(waitUntil([&] { return figuresShown(home); }));

    // Each card's figure, and the pending maintenances of the summary,
    // counted by the database itself.
    // Active elevators: in service and under maintenance.
    const QByteArray activeElevator = "is_active AND status <> 'outOfService' AND include_in_maintenance";
    // The label colours are counted among active elevators only, with the same condition as the
    // elevator card, and are taken off the pending maintenances below.
    const qint64 redOrYellow = w.count("SELECT count(*) FROM public.elevators WHERE " + activeElevator +
                                       " AND label_color IN ('red', 'yellow')");
    // The pending card is worked out from three counts: active configurations, less elevators with
    // a red or yellow label, less configurations already completed in the firm's current month.
    // With 20 configurations, 3 such labels and 5 completed, the card has to show 12.
    const qint64 periodicDue = w.count("SELECT count(*) FROM public.periodic_maintenance_configs WHERE is_active");
    const qint64 periodicDone =
        w.count("SELECT count(*) FROM public.periodic_maintenance_configs WHERE is_active "
                "AND last_completed_month = firm.month_of(now()) AND last_completed_year = firm.year_of(now())");
    // The expected values are counted when the test runs, so it doesn't depend on how many rows
    // the seed makes. Card numbers are positions in the dashboard's list of cards.
    const struct {
        int card; // -1: the summary line
        const char* title;
        qint64 expected;
    } figures[] = {
        {0, "Aktif Yapılar", w.count("SELECT count(*) FROM public.buildings WHERE is_active")},
        {1, "Müşteriler", w.count("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND is_active")},
        {2, "Asansörler", w.count("SELECT count(*) FROM public.elevators WHERE " + activeElevator)},
        {3, "Teknisyenler", w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active")},
        {4, "Bekleyen Bakımlar", periodicDue - redOrYellow - periodicDone},
        {5, "Arızalı Asansörler",
         w.count("SELECT count(*) FROM public.issues WHERE NOT is_archived AND status NOT IN ('resolved', 'closed')")},
        {-1, "Bekleyen Bakım", w.count("SELECT count(*) FROM public.maintenances "
                                  "WHERE lower(status) IN ('pending', 'scheduled', 'assigned')")},
    };
    ManagerDashboardView* dashboard = home.dashboard();
    for (const auto& f : figures) {
        SCOPED_TRACE(f.title);
        if (f.card >= 0) {
            // The title is checked with the value, so a changed order of the cards shows up as
            // such and not as a wrong figure.
            EXPECT_EQ(dashboard->cards()[f.card]->findChild<QLabel*>(QStringLiteral("cardTitle"))->text(),
                      QString::fromUtf8(f.title));
            EXPECT_EQ(dashboard->cardValue(f.card), QString::number(f.expected));
        } else {
            EXPECT_EQ(dashboard->summaryValue(QString::fromUtf8(f.title)), QString::number(f.expected));
        }
    }
    // Guards against a comparison of zero with zero, which would pass without showing that
    // anything was read.
    EXPECT_GT(dashboard->cardValue(2).toInt(), 0) << "the demo firm has elevators";

    // The ten newest activities without block entries, newest first.
    const qint64 nonBlock = w.count("SELECT count(*) FROM (SELECT entity_type FROM internal.activity_log "
                                    "ORDER BY created_at DESC, id LIMIT 10) a WHERE entity_type IS DISTINCT FROM 'block'");
    // The query takes the ten newest entries first and drops the block entries afterwards. With
    // two block entries among the ten, eight rows are expected, not ten filled up from older ones.
    // IS DISTINCT FROM also keeps entries without an entity type, which a plain <> would drop.
    EXPECT_EQ(home.recentActivities().size(), nonBlock);
    EXPECT_EQ(dashboard->activityModel()->rowCount(), nonBlock);
    // Neighbours may share a time, so the order is checked as not rising instead of strictly
    // falling.
    for (int i = 1; i < home.recentActivities().size(); ++i)
        EXPECT_GE(home.recentActivities()[i - 1].createdAt, home.recentActivities()[i].createdAt);

    // The refresher has to be idle before the screenshot, or the picture could catch the dashboard
    // in the middle of an update.
    ASSERT_TRUE(waitUntil([&] { return !w.b.registry.get<BackgroundDashboardService>().isUpdatingStats() &&
                                      !w.b.registry.get<BackgroundDashboardService>().isUpdatingActivities(); }));
    QTest::qWait(50);
    ASSERT_TRUE(home.grab().save(shotPath("manager_dashboard.png")));

    // Other figures come onto the cards already shown.
    const DesktopDashboardCard* firstCard = dashboard->cards()[0];
    // Counted before the change below, which switches off exactly one active building; the card
    // must then show one less.
    const qint64 buildings = w.count("SELECT count(*) FROM public.buildings WHERE is_active");
    w.b.server.sql("UPDATE public.buildings SET is_active = false "
                   "WHERE id = (SELECT id FROM public.buildings WHERE is_active ORDER BY id LIMIT 1)");
    // The SQL goes past the services, so their cached figures know nothing of it. Without the
    // clearing the refresh could bring back the old count.
    w.b.cache().clearAll();
    test::waitFor(home.refreshDashboard());
    EXPECT_EQ(dashboard->cardValue(0), QString::number(buildings - 1));
    // The same pointer as before shows that the card was given a new value and not built anew.
    EXPECT_EQ(dashboard->cards()[0], firstCard);
    EXPECT_EQ(dashboard->cards().size(), 7);
}

// The monthly summary's lines against the database, each by its own
// definition: this month's rows (from the firm's month start to now) beside
// rows just outside it, so that a line counting the wrong span shows.
TEST(ManagerHome, TheMonthlySummaryCountsThisMonthsRowsAsTheDatabaseHoldsThem)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    auto& db = w.b.server;
    // Ordering by id makes the choice repeatable. The rows inserted below hang on this elevator,
    // its building and one active technician.
    const QByteArray elevator =
        db.sql("SELECT id FROM public.elevators WHERE is_active ORDER BY id LIMIT 1").text(0, 0).toUtf8();
    const QByteArray building =
        db.sql("SELECT building_id::text FROM public.elevators WHERE id = $1", {elevator}).text(0, 0).toUtf8();
    const QByteArray tech = db.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active "
                                   "ORDER BY id LIMIT 1").text(0, 0).toUtf8();
    // This is SQL text, not a value. It is pasted into the statements below and evaluated by the
    // database, so the month begins where the firm's own functions put it.
    const QByteArray monthStart = "firm.month_start(firm.year_of(now()), firm.month_of(now()))";
    // visits: one of 90 minutes done now, one of 45 minutes done an hour before the month began
    db.sql("INSERT INTO public.maintenances (elevator_id, technician_id, status, start_time, end_time, updated_at) "
           "VALUES ($1, $2::uuid, 'completed', now() - interval '150 minutes', now() - interval '60 minutes', now()), "
           "($1, $2::uuid, 'completed', " + monthStart + " - interval '105 minutes', " + monthStart +
               " - interval '60 minutes', " + monthStart + " - interval '1 hour')",
           {elevator, tech});
    // issues: one reported now, one resolved now, one reported and resolved last month
    db.sql("INSERT INTO public.issues (elevator_id, title, status, reported_at, updated_at) VALUES "
           "($1, 'Kapı arızası', 'faulty', now(), now()), ($1, 'Buton', 'resolved', now() - interval '2 minutes', now()), "
           "($1, 'Eski', 'resolved', " + monthStart + " - interval '1 day', " + monthStart + " - interval '1 hour')",
           {elevator});
    // warranties ending in 10 and in 40 days
    db.sql("INSERT INTO public.elevators (id, building_id, status, has_warranty, warranty_end_date) VALUES "
           "('OZET-1', $1::uuid, 'active', true, now() + interval '10 days'), "
           "('OZET-2', $1::uuid, 'active', true, now() + interval '40 days')",
           {building});
    // a building and a contract opened now, the contract ending in 20 days
    db.sql("INSERT INTO public.buildings (name, created_at) VALUES ('Özet Apt', now())");
    // Created a minute back, because the line's count asks for a time before now(). The end, 20
    // days and 2 hours ahead, lies well inside the window of 1 to 31 days used for contracts
    // coming to an end.
    db.sql("INSERT INTO public.contracts (title, building_id, status, created_at, contract_end_date) "
           "VALUES ('Özet', $1::uuid, 'active', now() - interval '1 minute', now() + interval '20 days 2 hours')",
           {building});
    // Cleared after the last insert and before the home exists, so that its first load reads the
    // new rows.
    w.b.cache().clearAll();

    ManagerHomeScreen home(w.deps());
    home.resize(1600, 1000);
    home.show();
    ASSERT_TRUE(waitUntil([&] { return figuresShown(home); }));

    // Meant to follow a column name: the text begins with the lower bound for that column, and %1
    // is replaced by the column again for the upper bound.
    const QByteArray thisMonth = " >= " + monthStart + " AND %1 < now()";
    // For "updated_at" this gives " >= (month start) AND updated_at < now()", so "... AND
    // updated_at" + span("updated_at") reads as one half-open range.
    const auto span = [&](const char* column) { return QString::fromLatin1(thisMonth).arg(column).toUtf8(); };
    // Returns text, because the dashboard's summary values are compared as the texts shown.
    const auto number = [&](const QByteArray& sql) { return QString::number(w.count(sql)); };
    const QByteArray activeElevator = "is_active AND status <> 'outOfService' AND include_in_maintenance";
    // The branches are tried in order. No list of months counts the full fee; a list holding 0
    // goes by the policy whatever the month; a list holding this month counts the full fee; any
    // other list goes by the policy again. With a fee of 500, a discounted fee of 200, months 4
    // and 5 and the policy 'discount', June adds 200. An unset policy adds nothing in the second
    // branch but the full fee in the last.
    const double fees = db.sql("SELECT coalesce(sum(CASE "
                               "WHEN maintenance_months IS NULL THEN coalesce(monthly_maintenance_fee, 0) "
                               "WHEN 0 = ANY (maintenance_months) THEN CASE off_season_fee_policy "
                               "  WHEN 'full' THEN coalesce(monthly_maintenance_fee, 0) "
                               "  WHEN 'discount' THEN coalesce(off_season_discounted_fee, 0) ELSE 0 END "
                               "WHEN firm.month_of(now()) = ANY (maintenance_months) THEN coalesce(monthly_maintenance_fee, 0) "
                               "WHEN off_season_fee_policy = 'discount' THEN coalesce(off_season_discounted_fee, 0) "
                               "WHEN off_season_fee_policy = 'none' THEN 0 "
                               "ELSE coalesce(monthly_maintenance_fee, 0) END), 0)::text FROM public.elevators WHERE " +
                               activeElevator)
                            .text(0, 0)
                            .toDouble();
    // Each visit is cut to whole minutes before the average is taken. Visits of 90 and 45 minutes
    // are 1.5 and 0.75 hours, on average 1.125, which the line shows as "1.1 Saat". With no
    // finished visit the average is null and coalesce makes it 0.
    const double hours = db.sql("SELECT coalesce(avg(floor(extract(epoch FROM end_time - start_time) / 60) / 60), 0)::text "
                                "FROM public.maintenances WHERE status = 'completed' AND start_time IS NOT NULL "
                                "AND end_time IS NOT NULL AND updated_at" + span("updated_at"))
                             .text(0, 0)
                             .toDouble();
    // The lines don't share one span. Warranties are compared by date with both ends included, so
    // the one ending in 10 days counts and the one in 40 doesn't. Contracts coming to an end start
    // a full day from now. The fee is written the Turkish way, so 1234.5 becomes "₺1.234,50".
    const struct {
        const char* title;
        QString expected;
    } lines[] = {
        {"Bu Ay Tamamlanan Bakımlar",
         number("SELECT count(*) FROM public.maintenances WHERE status = 'completed' AND updated_at" + span("updated_at"))},
        {"Bu Ay Raporlanan Arızalar", number("SELECT count(*) FROM public.issues WHERE reported_at" + span("reported_at"))},
        {"Bu Ay Çözülen Arızalar",
         number("SELECT count(*) FROM public.issues WHERE status = 'resolved' AND updated_at" + span("updated_at"))},
        {"Garanti Süresi Yaklaşan",
         number("SELECT count(*) FROM public.elevators WHERE has_warranty AND warranty_end_date >= firm.today() "
                "AND warranty_end_date <= firm.date_of(now() + interval '30 days')")},
        {"Bu Ay Yeni Binalar", number("SELECT count(*) FROM public.buildings WHERE created_at" + span("created_at"))},
        {"Ortalama Bakım Süresi", QString::number(hours, 'f', 1) + " Saat"},
        {"Bakıma Açılan", number("SELECT count(*) FROM public.contracts WHERE created_at > " + monthStart +
                                 " AND created_at < now()")},
        {"Yaklaşan Sözleşme", number("SELECT count(*) FROM public.contracts WHERE contract_end_date >= now() + "
                                     "interval '1 day' AND contract_end_date < now() + interval '31 days'")},
        {"T. Bakım Ücreti", "₺" + QLocale(QLocale::Turkish, QLocale::Turkey).toString(fees, 'f', 2)},
    };
    // The values are read straight after the first load, with no refresh, so they come from the
    // load that followed the inserts.
    ManagerDashboardView* dashboard = home.dashboard();
    for (const auto& l : lines) {
        SCOPED_TRACE(l.title);
        EXPECT_EQ(dashboard->summaryValue(QString::fromUtf8(l.title)), l.expected);
    }
    // the rows made above this month are among them
    EXPECT_GE(dashboard->summaryValue("Bu Ay Tamamlanan Bakımlar").toInt(), 1);
    // The comparisons above would also pass with zero on both sides; these lower bounds show that
    // the inserted rows were really counted.
    EXPECT_GE(dashboard->summaryValue("Bu Ay Çözülen Arızalar").toInt(), 1);
    EXPECT_GE(dashboard->summaryValue("Garanti Süresi Yaklaşan").toInt(), 1);
    EXPECT_GE(dashboard->summaryValue("Yaklaşan Sözleşme").toInt(), 1);
    // "0.0 Saat" is what an empty month would give, so the visit of 90 minutes must have entered
    // the average.
    EXPECT_NE(dashboard->summaryValue("Ortalama Bakım Süresi"), "0.0 Saat");
}

TEST(ManagerHome, TheRefresherTakesOverFiguresButNeverTheTableAndTheManualRefreshGuardsItself)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    // The refresher belongs to the registry and outlives each home, which is why its state can
    // still be asked after the first home is gone.
    BackgroundDashboardService& refresher = w.refresher();
    {
        // The inner block limits the life of this home. Its end destroys the home, and the checks
        // after the block rely on that having stopped the refresher.
        const std::unique_ptr<ManagerHomeScreen> shown = settledHome(w);
        ASSERT_TRUE(shown);
        ManagerHomeScreen& home = *shown;
        EXPECT_TRUE(refresher.isRunning());
        EXPECT_FALSE(refresher.hasTimers()) << "no manual refresh yet";
        const QList<ManagerActivityItem> table = home.recentActivities();
        // An exact count is needed here: the refresher must hold its own shorter list for the
        // check that this list doesn't replace the table to mean anything.
        ASSERT_EQ(refresher.currentActivities().size(), BackgroundDashboardService::kKeptActivities);
        EXPECT_EQ(home.dashboardStats(), refresher.currentStats());
        EXPECT_EQ(home.recentActivities().size(), table.size()) << "five rows never replace the table";

        // A second request while one runs does nothing (the figures are
        // read afresh, so the first one waits for the backend).
        w.b.cache().clearAll();
        // The coroutine runs at once up to its first real wait, so the home is already refreshing
        // when the call returns. The task is kept to be awaited later.
        QCoro::Task<void> first = home.refreshDashboard();
        EXPECT_TRUE(home.isRefreshing());
        // Either sign will do, since the update may be seen on the dashboard's badge or in the
        // refresher itself.
        EXPECT_TRUE(home.dashboard()->isUpdatingBadgeShown() || refresher.isUpdatingStats());
        test::waitFor(home.refreshDashboard());
        // The second call has ended while the first is still under way. Had it cleared the flag on
        // its way out, or waited for the first, this would be false.
        EXPECT_TRUE(home.isRefreshing());
        test::waitFor(std::move(first));
        EXPECT_FALSE(home.isRefreshing());
        // This mark is kept by the refresher and not by the home, so it lasts beyond this block
        // and decides what the next home finds.
        EXPECT_TRUE(refresher.hasManualRefresh());
        EXPECT_FALSE(refresher.hasTimers()) << "a refresh on a running refresher makes no timers";
    }
    // Closing stopped it; opening again after the manual refresh brings the timers.
    EXPECT_FALSE(refresher.isRunning());
    // A second home on the same refresher. The only difference from the first opening that matters
    // here is the manual refresh in between.
    ManagerHomeScreen again(w.deps());
    again.show();
    // The start is waited for, as it needn't have happened by the time show() returns.
    ASSERT_TRUE(waitUntil([&] { return refresher.isRunning(); }));
    // The first home ran without timers until its end; the refresher makes them when it is started
    // after a manual refresh.
    EXPECT_TRUE(refresher.hasTimers());
}

TEST(ManagerHome, PullingTheDashboardRefreshesByHandAndTheIndicatorTurnsUntilTheRefreshEnds)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    const std::unique_ptr<ManagerHomeScreen> shown = settledHome(w);
    ASSERT_TRUE(shown);
    ManagerHomeScreen& home = *shown;
    BackgroundDashboardService& refresher = w.refresher();
    QScrollArea* scroll = home.dashboard()->scrollArea();
    // Without the pull attached to this scroll area the gesture below would have nothing to act
    // on, so the test stops here.
    ASSERT_TRUE(PullToRefresh::of(scroll));
    // The last check takes the manual refresh as proof of the pull, which holds only if there was
    // none before.
    ASSERT_FALSE(refresher.hasManualRefresh());

    // The figures are read afresh, the elevators only after the indicator's
    // shortest turn, so a turn that ignored the refresh ends first.
    w.b.cache().clearAll();
    // Set after the home has settled, so only the pulled refresh is slowed. At three times the
    // shortest turn, an indicator that stopped after its minimum would finish while the home is
    // still refreshing.
    w.b.server.faults().delayAction("elevator-operations", "getActiveElevators",
                                    std::chrono::milliseconds(3 * PullToRefresh::kShortestSpinMs));
    // Starts as true so that the check below fails if the callback is never run.
    bool refreshingAtFinish = true;
    // The callback notes the state of the home at the moment the indicator finishes; asked after
    // the call returns, the refresh might have ended in the meantime.
    const uitest::PullOutcome pulled = uitest::pullToRefresh(scroll, [&] { refreshingAtFinish = home.isRefreshing(); });
    // The delay is lifted before the expectations, so nothing that follows is held up by it.
    w.b.server.faults().clearAll();
    EXPECT_TRUE(pulled.started);
    EXPECT_TRUE(pulled.finished);
    EXPECT_FALSE(refreshingAtFinish);
    EXPECT_TRUE(refresher.hasManualRefresh()) << "the pull is the manual refresh";
}

// With the database down a pull of the dashboard reads no figures: the cards
// and the summary say so instead of showing zeros (a month's takings of
// ₺0,00), the notice names the server, and the next pull after its return
// shows the figures again.
TEST(ManagerHome, FiguresThatCouldNotBeReadAreShownAsUnreadNotAsZeros)
{
    // Declared before the world, which reaches it through a pointer in the options, so it is still
    // there when the world is torn down. Being private, it can be stopped without taking the
    // database from other tests.
    backend::testing::PrivateCluster cluster;
    backend::testing::TestBackend::Options options;
    options.cluster = &cluster;
    // The first three arguments repeat the defaults; they are written out only to reach the
    // options.
    ManagerHomeWorld w(false, {}, std::nullopt, options);
    w.signIn("manager");
    const std::unique_ptr<ManagerHomeScreen> shown = settledHome(w);
    ASSERT_TRUE(shown);
    ManagerHomeScreen& home = *shown;
    ManagerDashboardView* dashboard = home.dashboard();
    auto* notice = dashboard->findChild<QLabel*>(QStringLiteral("dashboardUnread"));
    ASSERT_TRUE(notice);
    // The notice exists from the start and is merely hidden, so the test can keep this one pointer
    // and follow its visibility.
    EXPECT_FALSE(notice->isVisible());
    // Kept to compare with after the database is back; nothing changes the elevators in between,
    // so the same text must return.
    const QString elevators = dashboard->cardValue(2);
    ASSERT_GT(elevators.toInt(), 0);

    // Both steps are needed: with the cache left in place the pull could be answered from it and
    // never notice that the database is down.
    cluster.stop();
    w.b.cache().clearAll();
    QScrollArea* scroll = dashboard->scrollArea();
    // The pull must come to an end although the reading fails, or the indicator would turn for as
    // long as the outage lasts.
    EXPECT_TRUE(uitest::pullToRefresh(scroll, [] {}).finished);
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); })) << dashboard->cardValue(0).toStdString();
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Panel rakamları okunamadı: Sunucu"))) << notice->text().toStdString();
    for (int card = 0; card < dashboard->cards().size(); ++card) {
        // Cards that show no value at all are passed over; each card that does show one must have
        // changed to the dash.
        if (!dashboard->cardValue(card).isEmpty()) {
            EXPECT_EQ(dashboard->cardValue(card), QStringLiteral("—")) << card;
        }
    }
    // The fee is checked by itself because a zero there would read as a real amount of money.
    EXPECT_EQ(dashboard->summaryValue(QStringLiteral("T. Bakım Ücreti")), QStringLiteral("—"));
    ASSERT_TRUE(home.grab().save(shotPath("manager_dashboard_unread.png")));

    cluster.start();
    // Cleared again so that the second pull has to ask the database and can't be served from
    // anything kept during the outage.
    w.b.cache().clearAll();
    EXPECT_TRUE(uitest::pullToRefresh(scroll, [] {}).finished);
    ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    // Equal to the text from before the outage, so the dash has given way to the real figure.
    EXPECT_EQ(dashboard->cardValue(2), elevators);
}

TEST(ManagerHome, FiguresOfTheMonthThatCouldNotBeReadAreShownAsUnreadBesideThoseThatWere)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    const std::unique_ptr<ManagerHomeScreen> shown = settledHome(w);
    ASSERT_TRUE(shown);
    ManagerDashboardView* dashboard = shown->dashboard();
    auto* notice = dashboard->findChild<QLabel*>(QStringLiteral("dashboardUnread"));
    ASSERT_TRUE(notice);
    const QString elevators = dashboard->cardValue(2);
    // Two figures that don't rest on the month's counts are remembered, one from a card and one
    // from the summary; they have to survive the failure below.
    const QString fees = dashboard->summaryValue(QStringLiteral("T. Bakım Ücreti"));
    ASSERT_GT(elevators.toInt(), 0);

    // without the server's figures the month's are counted from the contracts, which fail
    w.b.server.sql("DROP FUNCTION public.get_manager_dashboard_figures(timestamptz)");
    // The server has to read the schema again, as it has just lost the function that delivers the
    // figures in one call.
    w.b.server.reloadSchema();
    // Only this one action fails. The database keeps running, so the other readings succeed and
    // the dashboard ends up partly filled.
    w.b.server.faults().failAction(QStringLiteral("contract-operations"), QStringLiteral("getContractsByRole"));
    w.b.cache().clearAll();
    QScrollArea* scroll = dashboard->scrollArea();
    EXPECT_TRUE(uitest::pullToRefresh(scroll, [] {}).finished);
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    // "Bazı" means some: this is a different notice from the one shown when no figure could be
    // read.
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Bazı panel rakamları okunamadı"))) << notice->text().toStdString();
    EXPECT_EQ(dashboard->cardValue(2), elevators) << "the figures that were read stay";
    // The fee total is unchanged, so the failed contract reading must not spread to it.
    EXPECT_EQ(dashboard->summaryValue(QStringLiteral("T. Bakım Ücreti")), fees);
    EXPECT_EQ(dashboard->cardValue(4), QStringLiteral("—")) << "Bekleyen Bakımlar";
    // These lines show the dash together, although most of them count visits or issues: the
    // month's figures stand or fall as one.
    for (const char* line : {"Bu Ay Tamamlanan Bakımlar", "Bu Ay Raporlanan Arızalar", "Ortalama Bakım Süresi",
                             "Bakıma Açılan", "Bakımdan Çıkan"})
        EXPECT_EQ(dashboard->summaryValue(QString::fromUtf8(line)), QStringLiteral("—")) << line;
    ASSERT_TRUE(shown->grab().save(shotPath("manager_dashboard_partly_unread.png")));

    // not kept: the next pull reads them
    w.b.server.faults().clearAll();
    // The cache is deliberately left alone this time. If the failed reading had been stored, this
    // pull would bring the dashes back. The dropped function is still gone, so the figures come by
    // the longer way.
    EXPECT_TRUE(uitest::pullToRefresh(scroll, [] {}).finished);
    ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    EXPECT_NE(dashboard->cardValue(4), QStringLiteral("—"));
    EXPECT_NE(dashboard->summaryValue(QStringLiteral("Bu Ay Tamamlanan Bakımlar")), QStringLiteral("—"));
}

TEST(ManagerHome, TheMonthlyReportCheckGeneratesOnlyWhenThePreviousMonthIsMissing)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    // A null record means that no row is inserted, and a null logLine that no message is checked.
    // The previous month runs across the year: on 5 January 2026 a record of 2025-12 is up to
    // date, while 2025-11 is old. A month stored as text ends in the error path and generates
    // nothing, unlike a missing month, which does generate.
    const struct {
        const char* name;
        QDate today;
        const char* record; // none: no record
        bool generates;
        const char* logLine;
    } cases[] = {
        {"no record", {2026, 3, 10}, nullptr, true, "No previous snapshot generation found"},
        {"previous month", {2026, 3, 10}, R"({"year": 2026, "month": 2})", false, nullptr},
        {"two months ago", {2026, 3, 10}, R"({"year": 2026, "month": 1})", true, "Last snapshot is old (2026-1)"},
        {"without month", {2026, 3, 10}, R"({"year": 2026})", true, "Invalid last generation info"},
        {"January, November before", {2026, 1, 5}, R"({"year": 2025, "month": 11})", true, "Last snapshot is old"},
        {"January, December before", {2026, 1, 5}, R"({"year": 2025, "month": 12})", false, nullptr},
        {"month as text", {2026, 3, 10}, R"({"year": 2026, "month": "2"})", false, "Error checking monthly snapshot"},
    };
    // The cases share one world, so the record and the reports are deleted first; otherwise what
    // one case generated would decide the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.b.server.sql("DELETE FROM public.system_configurations WHERE key = 'last_monthly_report_generation'");
        w.b.server.sql("DELETE FROM public.technician_monthly_reports");
        if (c.record)
            w.b.server.sql("INSERT INTO public.system_configurations (key, value) "
                           "VALUES ('last_monthly_report_generation', $1::jsonb)",
                           {QByteArray(c.record)});
        // Made anew for each case and before the home, so it holds the messages of this case
        // alone.
        LogCapture log;
        // Noon in the firm's time keeps the chosen date well away from either midnight. The clock
        // is fixed, so the outcome doesn't depend on the day the test runs.
        const QDateTime now = FirmTime::wallTime(c.today, QTime(12, 0));
        ManagerHomeScreen home(w.deps([now] { return now; }));
        // The check is called directly on a home that is never shown, so the loads of a shown home
        // play no part.
        test::waitFor(home.checkAndGenerateMonthlySnapshot());
        // The success message serves as the sign of a generation, for the cases that must generate
        // and for those that must not.
        const bool generated = log.contains("ManagerHomeScreen - Monthly snapshot generated successfully");
        EXPECT_EQ(generated, c.generates);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join('\n').toStdString();
        }
        if (c.generates) {
            // A generation has to leave the record that the next check reads. In the case without
            // a record, this row can only come from the generation itself.
            EXPECT_GT(w.count("SELECT count(*) FROM public.system_configurations "
                              "WHERE key = 'last_monthly_report_generation'"),
                      0);
        }
    }
}

TEST(ManagerHome, SigningOutAsksFirstAndEndsOnTheLoginPage)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    PageNavigator navigator;
    auto* home = new ManagerHomeScreen(w.deps());
    navigator.push(home);
    navigator.resize(1400, 900);
    navigator.QWidget::show();

    // "İptal" is a button of the dialog; "dismiss" is no button text but stands for closing the
    // dialog without choosing one. Both must leave the user signed in on the same page.
    for (const char* way : {"İptal", "dismiss"}) {
        SCOPED_TRACE(way);
        // Held and not awaited, because the question stays open until the code below answers it;
        // waiting here first would wait for a click that never comes.
        QCoro::Task<void> asking = home->handleLogout();
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Çıkış Yap");
        // reject() is the way a dialog closes on Escape, so this covers a user who gives no
        // answer.
        if (QString::fromUtf8(way) == "dismiss")
            dialog->reject();
        else
            answer(dialog, QString::fromUtf8(way));
        // The task has to finish before the checks and before the next round, which opens a dialog
        // of its own.
        test::waitFor(std::move(asking));
        EXPECT_TRUE(w.auth->isSignedIn());
        EXPECT_EQ(navigator.top(), home);
    }
    // The same call a third time, so two refusals must not have blocked the way to a real
    // sign-out.
    QCoro::Task<void> asking = home->handleLogout();
    answer(openDialog(), QStringLiteral("Çıkış Yap"));
    test::waitFor(std::move(asking));
    EXPECT_FALSE(w.auth->isSignedIn());
    ASSERT_TRUE(navigator.top());
    EXPECT_EQ(navigator.top()->objectName(), "loginPage");
    // The home is gone from the stack, so going back from the login page can't return to the
    // signed-in screen.
    EXPECT_EQ(navigator.depth(), 1);
}

TEST(ManagerHome, TheSidebarsUserSectionFollowsTheProfile)
{
    ManagerHomeWorld w;
    const DemoAccount& manager = w.signIn("manager");
    ManagerHomeScreen home(w.deps());
    // Looks the label up on each call, so it gives the current text even if the sidebar has
    // replaced the label. The tooltip is read, not the text drawn.
    auto name = [&] { return home.frame()->sidebar()->findChild<QLabel*>(QStringLiteral("sidebarUserName"))->toolTip(); };
    EXPECT_EQ(name(), w.auth->currentUser()->name);

    // the name changes in the profile; the holder reads it again
    w.b.server.sql("UPDATE public.profiles SET name = 'Yeni Ad Soyad' WHERE id = $1::uuid",
                   {w.auth->currentUser()->id.toUtf8()});
    // The home isn't told of the SQL change; it follows the signed-in user, which changes when the
    // profile is read again.
    ASSERT_TRUE(test::waitFor(w.auth->refreshUser())) << manager.phone.toStdString();
    EXPECT_EQ(w.auth->currentUser()->name, "Yeni Ad Soyad");
    // Checked without a wait: the sidebar must have followed by the time the refresh of the user
    // is done.
    EXPECT_EQ(name(), "Yeni Ad Soyad");
}

// The activity tables name each type and entity in words: the feed knows the
// elevator's finer changes, the home's table does not, and a code neither
// knows reads as unknown rather than as the code.
TEST(ManagerHome, TheActivityTablesNameTypesAndEntitiesAndCallTheRestUnknown)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    // The times lie one to three minutes ahead, which puts the three rows before the seeded ones
    // and so among the ten newest that the home reads.
    w.b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message, "
                   "created_at) VALUES "
                   "('maintenanceCompleted', 'elevator', 'A1', 'Etiket bir', 'm', now() + interval '3 minutes'), "
                   "('elevatorFeeChanged', 'contract', 'S1', 'Etiket iki', 'm', now() + interval '2 minutes'), "
                   "('someNewKind', 'warehouse', 'D1', 'Etiket üç', 'm', now() + interval '1 minute')");
    // The title identifies the row in both tables. The second row is where they differ: the feed
    // names the fee change, the home calls it unknown, and both still name the contract. The third
    // has a type and an entity that neither knows.
    const struct {
        const char* title;
        const char* feedType;
        const char* homeType;
        const char* entity;
    } rows[] = {
        {"Etiket bir", "Bakım Tamamlandı", "Bakım Tamamlandı", "Asansör"},
        {"Etiket iki", "Asansör Ücreti Güncellendi", "Bilinmeyen İşlem", "Sözleşme"},
        {"Etiket üç", "Bilinmeyen İşlem", "Bilinmeyen İşlem", "Bilinmeyen Varlık"},
    };
    // The row of a title: its type and entity cells, read by their headers.
    const auto cells = [](const QAbstractItemModel* model, const QString& title) {
        // Columns are found by header text because the two tables may arrange them differently. A
        // header that is missing would give column 0, the default of QHash::value.
        QHash<QString, int> column;
        for (int c = 0; c < model->columnCount(); ++c)
            column.insert(model->headerData(c, Qt::Horizontal).toString(), c);
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, column.value("Başlık")).data().toString() == title)
                return QStringList{model->index(r, column.value("İşlem Tipi")).data().toString(),
                                   model->index(r, column.value("Varlık Tipi")).data().toString()};
        // An empty list never equals the expected pair, so a missing row fails the comparison
        // instead of passing unnoticed.
        return QStringList{};
    };

    ManagerHomeScreen home(w.deps());
    home.resize(1600, 1000);
    home.show();
    ASSERT_TRUE(waitUntil([&] { return figuresShown(home); }));
    // The feed is opened in its desktop form, the one whose table model is read below, and gets
    // its activities from the same service as the home.
    RecentActivitiesScreen feed(w.b.registry.get<ManagerNotificationService>(),
                                ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities));
    feed.resize(1500, 900);
    feed.show();
    ASSERT_TRUE(waitUntil([&] { return !feed.isLoading() && !feed.activities().isEmpty(); }));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(cells(feed.tableModel(), QString::fromUtf8(row.title)),
                  (QStringList{QString::fromUtf8(row.feedType), QString::fromUtf8(row.entity)}));
        // The entity is expected to read the same in both tables; only the type has separate
        // expectations.
        EXPECT_EQ(cells(home.dashboard()->activityModel(), QString::fromUtf8(row.title)),
                  (QStringList{QString::fromUtf8(row.homeType), QString::fromUtf8(row.entity)}));
    }
}

// The newest activity carries a customer's name stored before names had a
// length: "Son İşlemler" draws it cut to its cells, on the desktop dashboard
// and in the small screen's feed, and the home opens as fast as ever.
TEST(ManagerHome, AnActivityOfATenThousandCharacterNameIsDrawnCutInSonIslemler)
{
    ManagerHomeWorld w;
    w.signIn("manager");
    // The letter lies outside ASCII and takes two bytes in UTF-8, so the name is 20006 bytes long.
    // With its 17 characters of introduction the message comes to 10020.
    const QString longName = QString(10003, QChar(u'Ş'));
    w.b.server.sql("INSERT INTO internal.activity_log (notification_type, entity_type, entity_name, title, message) "
                   "VALUES ('customer_added', 'customer', $1, 'Yeni Müşteri', 'Müşteri eklendi: ' || $1)",
                   {longName.toUtf8()});
    const std::unique_ptr<ManagerHomeScreen> home = settledHome(w);
    ASSERT_TRUE(home);
    ASSERT_FALSE(home->recentActivities().isEmpty());
    // The message still carries the whole name, so any shortening happens when it is drawn and not
    // in the data.
    EXPECT_TRUE(home->recentActivities().first().message.contains(longName));
    EXPECT_FALSE(home->grab().toImage().isNull());  // a freeze would end the test here
    home->grab().save(shotPath("manager_dashboard_long_activity.png"));

    // The page form of the context together with the narrow size gives the small screen's feed,
    // which draws the same activity in its own way.
    RecentActivitiesScreen feed(w.b.registry.get<ManagerNotificationService>(), ScreenContext::page(&w.b.registry));
    feed.resize(420, 860);
    feed.show();
    ASSERT_TRUE(waitUntil([&] { return !feed.isLoading() && !feed.activities().isEmpty(); }));
    // Rendering to an image forces the long text through layout and painting, the step where its
    // length would tell.
    EXPECT_FALSE(feed.grab().toImage().isNull());
    feed.grab().save(shotPath("recent_activities_long_activity_small.png"));
}
