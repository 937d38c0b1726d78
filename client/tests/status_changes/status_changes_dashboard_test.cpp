// The status-change dashboard on the demo firm through the real local
// backend, signed in as a manager: the period's figures and lists, the
// period limits, the yearly view's requests, the saved view state, the way
// to a change's detail, the exports and the small-screen page.
#include "status_changes/status_world.h"

#include "components/data_table.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "layouts/screen_builders.h"
#include "screens/status_changes/entity_status_detail_screen.h"
#include "support/picture_checks.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>

#include <functional>

using namespace status_test;
namespace Rules = StatusChangeRules;

namespace {

// Reads the value of the visible tile with this label; tiles of a hidden tab are passed over. When
// no tile matches, the returned text equals none of the expected values, so the failed comparison
// itself prints "(no figure)".
QString figureOf(QWidget* root, const QString& label)
{
    for (QWidget* tile : root->findChildren<QWidget*>("statusFigure"))
        if (tile->isVisible() && tile->property("label").toString() == label)
            return tile->property("value").toString();
    return "(no figure)";
}

// Returns the one table that can be seen now, or null. The tests call it inside waitUntil() after
// a tab change, where null means that the new tab is not up yet.
DataTableView* tableOf(QWidget* root)
{
    for (auto* view : root->findChildren<DataTableView*>("statusTable"))
        if (view->isVisible())
            return view;
    return nullptr;
}

// Reads a cell by its column key, so the checks don't depend on the order of the columns. The view
// must not be null and the row must exist; callers check rowCount() first.
QString cellText(DataTableView* view, int row, const QString& key)
{
    DataTableModel* model = view->tableModel();
    const int column = model->modelColumnOf(key);
    return model->data(model->index(row, column), DataTableModel::cellRole).value<TableCell>().text;
}

// The days the period rules are walked at: months, years and a leap day end
// or begin there, and the history two months back crosses a year in January
// and February.
const QDate kDays[] = {QDate(2026, 12, 29), QDate(2027, 1, 1),  QDate(2027, 1, 31), QDate(2027, 2, 1),
                       QDate(2027, 2, 28),  QDate(2028, 2, 29), QDate(2027, 3, 31)};

void click(StatusChangesDashboard& s, const char* name)
{
    QPushButton* b = s.button(QString::fromLatin1(name));
    // A failed ASSERT leaves only this helper, not the calling test, so the name is printed to
    // tell which button was missing.
    ASSERT_TRUE(b) << name;
    b->click();
}

// Each of the days with its clock set to it, a firm whose history lies in the
// two months before it, and the desktop dashboard opened on it.
void atEachDay(const std::function<void(const QDate&, StatusWorld&, StatusChangesDashboard&)>& check)
{
    // The walk includes days that addMonths() has to shorten: two months before 2027-01-31 is
    // 2026-11-30. A fatal failure inside check() ends that day only, and the loop goes on with the
    // next.
    for (const QDate& today : kDays) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // The clock is set before the world and the dashboard are made, so both start from the day
        // under test. As the first local it is also destroyed last, after the dashboard and the
        // world.
        FirmTime::FixedNow clock(FirmTime::wallTime(today, QTime(10, 0)));
        StatusWorld w;
        auto s = w.desktop();
        // The requests of the opening load are dropped here, so a check counts only what its own
        // clicks cause.
        w.b.server.clearRequests();
        check(today, w, *s);
    }
}

// Sums the monthly fees straight from the database, so an expected figure doesn't rest on the
// client's own arithmetic. A building without elevators gives 0 through coalesce.
double feesOfBuilding(StatusWorld& w, const char* id)
{
    return w.b.server.sql(QByteArray("SELECT coalesce(sum(monthly_maintenance_fee), 0) FROM public.elevators "
                                     "WHERE building_id = '") + id + "'").text(0, 0).toDouble();
}

} // namespace

TEST(StatusChangesDashboard, LastMonthShowsItsFiguresListsAndTotals)
{
    StatusWorld w;
    auto s = w.desktop();
    const QDate today = FirmTime::today();
    EXPECT_EQ(s->currentYear(), today.year());
    EXPECT_EQ(s->currentMonth(), today.month());
    EXPECT_FALSE(s->isYearlyView());
    // The oldest change lies on the 5th of the month two back. Run on 31 March, addMonths(-2)
    // gives 31 January, and adding 5 - 31 = -26 days gives 5 January.
    EXPECT_EQ(s->firstDataDate().date(), today.addMonths(-2).addDays(5 - today.addMonths(-2).day()));
    EXPECT_TRUE(s->detailedActivations().isEmpty()) << "nothing changed this month";
    EXPECT_TRUE(picture::shownTexts(s.get()).contains("Henüz durum değişikliği bulunamadı"));
    EXPECT_EQ(figureOf(s.get(), "Net Değişim"), "₺0.00");
    w.shot(s.get(), "status_changes_desktop_empty.png");

    // one month back: the arrow reloads with that month's four requests
    w.b.server.clearRequests();
    click(*s, "statusMonthBack");
    w.settled(*s);
    EXPECT_EQ(w.rpcCalls(), 4);
    // Last month holds two activations, a building and a single elevator, and one deactivated
    // building. The counts by kind, the fees and the three table rows below all follow from these.
    ASSERT_EQ(s->detailedActivations().size(), 2);
    ASSERT_EQ(s->detailedDeactivations().size(), 1);
    EXPECT_EQ(s->activationStats().value("building"), 1);
    EXPECT_EQ(s->activationStats().value("elevator"), 1);
    EXPECT_EQ(s->deactivationStats().value("building"), 1);
    // An activated building brings in the fees of all its elevators, while an activated elevator
    // brings in only its own, so the expected sum has two parts.
    const double added = feesOfBuilding(w, "b0000000-0000-4000-8000-000000000001") +
                         w.b.server.sql("SELECT monthly_maintenance_fee FROM public.elevators WHERE id = 'E-000000105'")
                             .text(0, 0).toDouble();
    const double removed = feesOfBuilding(w, "b0000000-0000-4000-8000-000000000002");
    // The figure puts activations before the bar and deactivations after it: one building came and
    // one went. The single elevator row counts under its own kind, and the elevators inside the
    // buildings are not counted here.
    EXPECT_EQ(figureOf(s.get(), "Binalar"), "+1|1");
    EXPECT_EQ(figureOf(s.get(), "Asansörler"), "+1|0");
    EXPECT_EQ(figureOf(s.get(), "Bakıma Eklenen"), Rules::plainMoney(added));
    EXPECT_EQ(figureOf(s.get(), "Bakımdan Çıkan"), Rules::plainMoney(removed));
    EXPECT_EQ(figureOf(s.get(), "Net Değişim"), Rules::plainMoney(added - removed));
    const Rules::Period last{today.addMonths(-1).year(), today.addMonths(-1).month(), false};
    EXPECT_TRUE(picture::shownTexts(s.get()).contains(Rules::periodText(last) + " Durum Değişiklikleri"));

    // the recent changes: newest first, numbered, each row with its side
    DataTableView* table = tableOf(s.get());
    ASSERT_TRUE(table);
    // The overview joins both sides in one table: 2 activations + 1 deactivation = 3 rows.
    ASSERT_EQ(table->tableModel()->rowCount(), 3);
    EXPECT_EQ(cellText(table, 0, "name"), "Bağdat Apartmanı");
    EXPECT_EQ(cellText(table, 0, "status"), "Pasif");
    EXPECT_EQ(cellText(table, 1, "name"), "Levent Panorama");
    EXPECT_EQ(cellText(table, 1, "kind"), "Asansör");
    // An elevator's own row concerns one elevator; the building's row further down shows the
    // number of elevators in it, 3.
    EXPECT_EQ(cellText(table, 1, "elevators"), "1");
    EXPECT_EQ(cellText(table, 2, "name"), "Moda Sitesi");
    EXPECT_EQ(cellText(table, 2, "elevators"), "3");
    EXPECT_EQ(cellText(table, 2, "status"), "Aktif");
    EXPECT_EQ(cellText(table, 2, "customer"),
              w.b.server.sql("SELECT p.name FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id "
                             "WHERE b.id = 'b0000000-0000-4000-8000-000000000001'").text(0, 0));
    w.shot(s.get(), "status_changes_desktop_overview.png");

    // the deactivations tab: its figures, its own table with the reason, no reload
    w.b.server.clearRequests();
    s->tabBar()->setCurrentIndex(2);
    // Both conditions are needed: the index may already have changed while the tab's table is not
    // yet visible.
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 2 && tableOf(s.get()); }));
    // Changing the tab must use the lists already loaded, so no request may go out.
    EXPECT_EQ(w.rpcCalls(), 0);
    EXPECT_TRUE(picture::shownTexts(s.get()).contains("Deaktivasyon Özeti"));
    EXPECT_EQ(figureOf(s.get(), "Toplam Ücret"), Rules::plainMoney(removed));
    EXPECT_TRUE(picture::shownTexts(s.get()).contains(Rules::periodText(last) + " Deaktivasyon Listesi"));
    // The tab has a table of its own, so the pointer to the overview's table can't be used for the
    // checks that follow.
    table = tableOf(s.get());
    ASSERT_EQ(table->tableModel()->rowCount(), 1);
    EXPECT_EQ(cellText(table, 0, "reason"), "Sözleşme yenilenmedi");
    w.shot(s.get(), "status_changes_desktop_deactivations.png");
    s->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 1 && tableOf(s.get()); }));
    EXPECT_TRUE(picture::shownTexts(s.get()).contains("Aktivasyon Özeti"));
    EXPECT_EQ(tableOf(s.get())->tableModel()->rowCount(), 2);
    // modelColumnOf() answers -1 for a key the table lacks: a reason is shown for deactivations
    // only.
    EXPECT_EQ(tableOf(s.get())->tableModel()->modelColumnOf("reason"), -1);
}

// A customer taken into maintenance writes a row for the customer, one for
// its building and one for each elevator, all concerning the same elevators:
// the month's additions count each elevator's fee once, as the database holds
// it, and the figures count the rows of each kind.
TEST(StatusChangesDashboard, ACustomersActivationCountsEachElevatorsFeeOnce)
{
    StatusWorld w;
    const QByteArray building = "b0000000-0000-4000-8000-000000000001";
    const QByteArray customer =
        w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = '" + building + "'").text(0, 0).toUtf8();
    // The rows are put into the current month, for which the world itself has no changes, so the
    // dashboard shows them as it opens and every figure comes from this test's rows.
    const QByteArray when = wallTime(0, 1, "00:01");
    w.change("customer", customer, "Moda Yönetimi", true, when);
    w.change("building", building, "Moda Sitesi", true, when);
    const backend::PgResult elevators =
        w.b.server.sql("SELECT id, custom_label FROM public.elevators WHERE building_id = '" + building + "' ORDER BY id");
    // Row 0 is read again below for the deactivation. With a second elevator present, the month's
    // removal concerns only a part of what was added.
    ASSERT_GE(elevators.rows(), 2);
    for (int i = 0; i < elevators.rows(); ++i)
        w.change("elevator", elevators.text(i, 0).toUtf8(), elevators.text(i, 1).toUtf8(), true, when);
    // a deactivation of one elevator of the same building this month, counted on its own side
    w.change("elevator", elevators.text(0, 0).toUtf8(), elevators.text(0, 1).toUtf8(), false, wallTime(0, 1, "00:02"));

    // The dashboard is opened only after all rows are written, because its first load is the one
    // being checked.
    auto s = w.desktop();
    // the database's figures of the month: the activated elevators each once, the rows by kind
    const QByteArray month = "changed_at >= date_trunc('month', now() AT TIME ZONE 'Europe/Istanbul') "
                             "AT TIME ZONE 'Europe/Istanbul'";
    // The UNIONs join the elevators reached by their own row, by their building's row and by their
    // customer's row, and drop duplicates. An elevator with a fee of 100 that is reached all three
    // ways adds 100, not 300. The month begins at midnight Istanbul time, whatever the session's
    // time zone.
    const double added = w.b.server.sql(
        "SELECT coalesce(sum(e.monthly_maintenance_fee), 0) FROM public.elevators e WHERE e.id IN ("
        "SELECT h.entity_id FROM public.entity_status_history h WHERE h.new_is_active AND " + month +
        " AND h.entity_type = 'elevator' UNION SELECT x.id FROM public.elevators x JOIN public.entity_status_history h "
        "ON h.entity_type = 'building' AND x.building_id::text = h.entity_id WHERE h.new_is_active AND " + month +
        " UNION SELECT x.id FROM public.elevators x JOIN public.buildings b ON b.id = x.building_id "
        "JOIN public.entity_status_history h ON h.entity_type = 'customer' AND b.manager_id::text = h.entity_id "
        "WHERE h.new_is_active AND " + month + ")").text(0, 0).toDouble();
    // This elevator was activated and deactivated in the same month. Its fee stays in the added
    // sum and also stands in the removed one, and only the net figure sets them against each
    // other.
    const double removed = w.b.server.sql("SELECT monthly_maintenance_fee FROM public.elevators WHERE id = '" +
                                          elevators.text(0, 0).toUtf8() + "'").text(0, 0).toDouble();
    // With a sum of 0 the comparisons below would hold even if no fee were counted at all.
    ASSERT_GT(added, 0);
    // Counts history rows, not elevators: the building's activation is one row however many
    // elevators it has.
    const auto rowsOf = [&](const char* kind, bool active) {
        return w.count("SELECT count(*) FROM public.entity_status_history WHERE entity_type = '" + QByteArray(kind) +
                       "' AND new_is_active = " + (active ? "true" : "false") + " AND " + month);
    };
    EXPECT_EQ(figureOf(s.get(), "Bakıma Eklenen"), Rules::plainMoney(added)) << "each elevator's fee once";
    EXPECT_EQ(figureOf(s.get(), "Bakımdan Çıkan"), Rules::plainMoney(removed));
    EXPECT_EQ(figureOf(s.get(), "Net Değişim"), Rules::plainMoney(added - removed));
    // The customer row belongs to neither figure. With one building activated and none deactivated
    // the text is "+1|0".
    EXPECT_EQ(figureOf(s.get(), "Binalar"), QStringLiteral("+%1|%2").arg(rowsOf("building", true)).arg(rowsOf("building", false)));
    EXPECT_EQ(figureOf(s.get(), "Asansörler"),
              QStringLiteral("+%1|%2").arg(rowsOf("elevator", true)).arg(rowsOf("elevator", false)));
    // the rows still name every elevator they concern; the fee stands on the widest change
    double listed = 0;
    // All the rows cover the same elevators, so the customer row carries the whole fee and the
    // building and elevator rows carry 0. Adding up the list then gives the month's sum without
    // counting an elevator twice.
    for (const QJsonObject& row : s->detailedActivations()) {
        listed += row.value("fee").toDouble();
        if (row.value("entity_type").toString() != "customer") {
            EXPECT_EQ(row.value("fee").toDouble(), 0) << row.value("entity_type").toString().toStdString();
        }
    }
    // The two sums are added up separately, one here and one in the database, so the comparison
    // allows for floating-point rounding.
    EXPECT_DOUBLE_EQ(listed, added);
    s->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 1 && tableOf(s.get()); }));
    EXPECT_EQ(figureOf(s.get(), "Toplam Ücret"), Rules::plainMoney(added));
    w.shot(s.get(), "status_changes_desktop_customer_activation.png");
}

TEST(StatusChangesDashboard, PeriodControlsStopAtTheFirstChangeAndAtToday)
{
    atEachDay([](const QDate& today, StatusWorld& w, StatusChangesDashboard& s) {
        // at today's month and year the forward arrows do nothing and load nothing
        click(s, "statusMonthForward");
        click(s, "statusYearForward");
        // Pending events are run first, so that a request started by the clicks would show in the
        // count.
        uitest::settle();
        EXPECT_EQ(w.rpcCalls(), 0);
        EXPECT_EQ(s.currentMonth(), today.month());
        // back to the first change's month, then no further
        click(s, "statusMonthBack");
        w.settled(s);
        click(s, "statusMonthBack");
        w.settled(s);
        const QDate first = today.addMonths(-2);
        EXPECT_EQ(s.currentYear(), first.year());
        EXPECT_EQ(s.currentMonth(), first.month());
        // The oldest month holds a single activation, which shows that the list was loaded for
        // that month and not left over from the one before.
        EXPECT_EQ(s.detailedActivations().size(), 1);
        // The counter already holds the requests of the two steps, so the refused click is checked
        // by the count staying the same.
        const int calls = w.rpcCalls();
        click(s, "statusMonthBack");
        uitest::settle();
        EXPECT_EQ(s.currentMonth(), first.month());
        EXPECT_EQ(w.rpcCalls(), calls);
        // "Bu Ay" from the yearly view comes back to today's month view
        click(s, "statusViewToggle");
        w.settled(s);
        EXPECT_TRUE(s.isYearlyView());
        EXPECT_FALSE(s.button("statusMonthBack")) << "the month stepper is hidden in the yearly view";
        // Year and month must both come back: on 1 January 2027 the dashboard stands in 2026 at
        // this point.
        click(s, "statusThisMonthButton");
        w.settled(s);
        EXPECT_FALSE(s.isYearlyView());
        EXPECT_EQ(s.currentYear(), today.year());
        EXPECT_EQ(s.currentMonth(), today.month());
        // the desktop controls save no state of their own
        EXPECT_FALSE(w.routes.getCurrentNavigationState().value_or(QVariantMap()).contains("currentYear"));
    });
}

TEST(StatusChangesDashboard, TheYearAsksEachMonthUpToTodayAndSumsThem)
{
    // The picture is taken on the first day only, since each day would write to the same file
    // name.
    bool shot = true;
    atEachDay([&shot](const QDate& today, StatusWorld& w, StatusChangesDashboard& s) {
        click(s, "statusViewToggle");
        w.settled(s);
        ASSERT_TRUE(s.isYearlyView());
        // The yearly view sends the four requests of a month view once for each month so far: on
        // 31 March 2027 that is 3 of this procedure and 12 in all, on 1 January 1 and 4.
        EXPECT_EQ(w.rpcCalls("get_detailed_activations_v17"), today.month()) << "no month after today's";
        EXPECT_EQ(w.rpcCalls(), 4 * today.month());
        // the months' counts are summed and their lists run on
        const bool lastInYear = today.addMonths(-1).year() == today.year();
        const bool firstInYear = today.addMonths(-2).year() == today.year();
        EXPECT_EQ(s.detailedActivations().size(), (lastInYear ? 2 : 0) + (firstInYear ? 1 : 0));
        EXPECT_EQ(s.activationStats().value("building"), (lastInYear ? 1 : 0) + (firstInYear ? 1 : 0));
        EXPECT_EQ(s.activationStats().value("elevator"), lastInYear ? 1 : 0);
        if (lastInYear && firstInYear) {
            // The months' lists are joined from the oldest on, so the single activation of two
            // months back stands first.
            EXPECT_EQ(s.detailedActivations().first().value("building_name").toString(), "Levent Plaza") << "months in order";
        }
        // The summed map keeps its four entries even where no month has a change, as in January.
        EXPECT_EQ(s.activationStats().size(), 4);
        EXPECT_TRUE(picture::shownTexts(&s).contains(QString::number(today.year()) + " Durum Değişiklikleri"));
        if (shot)
            w.shot(&s, "status_changes_desktop_yearly.png");
        shot = false;

        // a past year: all twelve months, when the history reaches it (in
        // January and February), else the year stays
        w.b.server.clearRequests();
        click(s, "statusYearBack");
        w.settled(s);
        // On 31 January 2027 the history begins in November 2026, so the step back is allowed. On
        // 31 March 2027 it begins in January of the same year, and the arrow must do nothing.
        if (today.addMonths(-2).year() < today.year()) {
            EXPECT_EQ(s.currentYear(), today.year() - 1);
            EXPECT_EQ(w.rpcCalls("get_monthly_deactivation_stats_v3"), 12);
            // In January both history months lie in the past year, which gives 2 + 1 = 3 rows; in
            // February only the older one does, which gives 1.
            const bool lastInPast = today.addMonths(-1).year() < today.year();
            EXPECT_EQ(s.detailedActivations().size(), (lastInPast ? 2 : 0) + 1);
        } else {
            EXPECT_EQ(s.currentYear(), today.year());
            EXPECT_EQ(w.rpcCalls(), 0);
        }
    });
}

TEST(StatusChangesDashboard, AFailingProcedureShowsZerosNotAnError)
{
    StatusWorld w;
    // Renaming the function makes the calls to its old name fail, while the other three procedures
    // go on answering. It is done before the dashboard opens, so the first load meets the failure
    // too.
    w.b.server.sql("ALTER FUNCTION public.get_detailed_activations_v17(timestamp, timestamp) RENAME TO gone_v17");
    auto s = w.desktop();
    click(*s, "statusMonthBack");
    w.settled(*s);
    EXPECT_TRUE(s->errorMessage().isEmpty());
    EXPECT_TRUE(s->detailedActivations().isEmpty()) << "the failed list is empty";
    EXPECT_EQ(s->detailedDeactivations().size(), 1) << "the other requests still load";
    // The counts come from a request of their own and so outlive the failed list; the fee figure
    // below is built from the list's rows and falls to zero.
    EXPECT_EQ(s->activationStats().value("building"), 1);
    EXPECT_EQ(figureOf(s.get(), "Bakıma Eklenen"), "₺0.00");
}

TEST(StatusChangesDashboard, ARowOpensItsDetailAndTheWayBackKeepsPeriodTabAndScroll)
{
    StatusWorld w;
    auto s = w.desktop();
    click(*s, "statusMonthBack");
    w.settled(*s);
    s->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 1 && tableOf(s.get()); }));
    DataTableView* table = tableOf(s.get());
    ASSERT_TRUE(table);
    // The signal is emitted directly in place of a mouse click. The activations are listed newest
    // first, so row 1 is the building, after the elevator in row 0.
    emit table->rowClicked(1);
    ASSERT_TRUE(w.routes.stack().currentEntry());
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::entityStatusDetail);
    const QVariantMap data = w.routes.stack().currentEntry()->screenData();
    EXPECT_EQ(data.value("selectedEntityStatus").toMap().value("entity_name").toString(), "Moda Sitesi");
    EXPECT_EQ(data.value("isEntityStatusActivation").toBool(), true);

    // the frame builds the detail from that entry
    std::shared_ptr<ScreenBuilders> builders = ScreenBuilders::withServices(w.b.registry);
    ScreenBuild build;
    build.context = ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry);
    // The navigation entry and the screen's arguments use different keys: selectedEntityStatus is
    // handed over as statusChange and isEntityStatusActivation as isActivation.
    build.args = StateReader({{"statusChange", data.value("selectedEntityStatus")}, {"isActivation", true}});
    std::unique_ptr<QWidget> built(builders->build("EntityStatusDetailScreen", build));
    auto* detail = qobject_cast<EntityStatusDetailScreen*>(built.get());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->showsElevators());
    detail->resize(1400, 900);
    detail->show();
    EXPECT_TRUE(picture::shownTexts(detail).contains("Aktive Edilen Asansörler"));
    EXPECT_TRUE(picture::shownTexts(detail).contains("KON-2016-44781"));
    w.shot(detail, "entity_status_detail_desktop.png");
    // The detail was built with a context that points to the world's routes, so it is released
    // before the test navigates on.
    built.reset();

    // back: a new dashboard opens on the saved period and tab
    s->leave();
    s.reset();
    ASSERT_TRUE(w.routes.navigateBack());
    // With false the dashboard opens on the entry that is already current, so the saved state is
    // not replaced by a fresh entry.
    auto back = w.desktop(false);
    const QDate last = FirmTime::today().addMonths(-1);
    EXPECT_EQ(back->currentYear(), last.year());
    EXPECT_EQ(back->currentMonth(), last.month());
    EXPECT_EQ(back->tabIndex(), 1);
    // Today's month has no changes, so two rows can only come from last month.
    EXPECT_EQ(back->detailedActivations().size(), 2) << "the first load fetched the restored period";
}

TEST(StatusChangesDashboard, RestoringTakesOnlyValidKeys)
{
    StatusWorld w;
    const QDate today = FirmTime::today();
    // The third case shows the order of reading: the year is taken, the text in place of the flag
    // stops the restore, and the valid tab after it is never reached. A missing year or a tab
    // outside 0 to 2 is merely skipped.
    const struct {
        const char* name;
        QVariantMap state;
        int year;
        bool yearly;
        int tab;
    } cases[] = {
        {"a tab beyond the three keeps the first", {{"currentYear", today.year() - 1}, {"tabIndex", 3}}, today.year() - 1, false, 0},
        {"without the year the current one stays", {{"isYearlyView", true}, {"tabIndex", 2}}, today.year(), true, 2},
        {"a flag of another kind stops the restore", {{"currentYear", today.year() - 1}, {"isYearlyView", "evet"}, {"tabIndex", 2}},
         today.year() - 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own routes, so no state passes from one to the next. They are declared
        // before the dashboard that points to them and are therefore destroyed after it.
        RouteProvider routes;
        routes.navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges);
        routes.updateCurrentState(c.state);
        auto s = w.desktop(false, &routes);
        // The saved year is taken as it stands. For most of the year the year before has no
        // history and the arrow would refuse it, but restoring does not apply that limit.
        EXPECT_EQ(s->currentYear(), c.year);
        EXPECT_EQ(s->isYearlyView(), c.yearly);
        EXPECT_EQ(s->tabIndex(), c.tab);
        s->leave();
    }
    // a fresh entry (the hub or the sidebar again) opens on today's month, not on the last visit's
    {
        auto first = w.desktop();
        click(*first, "statusMonthBack");
        w.settled(*first);
        first->tabBar()->setCurrentIndex(2);
        ASSERT_TRUE(waitUntil([&] { return first->tabIndex() == 2; }));
        first->leave();
    }
    // Going to another screen first makes the next opening a new visit. The state left by the
    // dashboard above must not be found again.
    w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::modules);
    auto fresh = w.desktop();
    EXPECT_EQ(fresh->currentMonth(), today.month());
    EXPECT_EQ(fresh->tabIndex(), 0);
    fresh->leave();

    // a pushed page neither reads nor writes the navigation state
    StatusChangesDashboard* page = nullptr;
    w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges);
    // A year three back is placed in the current entry as bait: the page would show it if it read
    // the state.
    w.routes.updateCurrentState({{"currentYear", today.year() - 3}});
    auto nav = w.page(&page);
    EXPECT_EQ(page->currentYear(), today.year());
    page->tabBar()->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return page->tabIndex() == 2; }));
    // The state set above is still there, so the optional holds a value, and the missing tabIndex
    // shows that the page wrote nothing into it.
    EXPECT_FALSE(w.routes.getCurrentNavigationState()->contains("tabIndex"));
}

TEST(StatusChangesDashboard, ExportsFollowTheTabAndReportWhatWasWritten)
{
    StatusWorld w;
    auto s = w.desktop();
    // The current month is empty, so the export ends with a message before any dialog or file is
    // made. The argument chooses PDF; false means Excel.
    test::waitFor(s->exportShownTab(true));
    EXPECT_EQ(w.snack(s.get()), "Çıktı alınacak durum değişikliği bulunamadı");
    EXPECT_FALSE(s->exportProgress()) << "no dialog for an empty list";

    click(*s, "statusMonthBack");
    w.settled(*s);
    const QDate last = FirmTime::today().addMonths(-1);
    const QString period = Rules::periodText({last.year(), last.month(), false});
    // The file name carries two dates: the period shown and the day of the export. An export of
    // February made on 5 March 2027 ends in 05_03_2027.
    const QString stamp = FirmTime::today().toString("dd_MM_yyyy");
    // An empty file name marks the case in which nothing may be written. In the others the message
    // is only the beginning, and the full path of the file follows it.
    const struct {
        const char* name;
        int tab;
        bool pdf;
        bool cancel;
        QString file;
        QString message;
    } cases[] = {
        {"overview PDF", 0, true, false, period + "_Durum_Degisiklikleri_" + stamp + ".pdf", "PDF kaydedildi: "},
        {"activations workbook", 1, false, false, period + "_Aktivasyonlar_" + stamp + ".xlsx", "Excel kaydedildi: "},
        {"deactivations PDF", 2, true, false, period + "_Deaktivasyonlar_" + stamp + ".pdf", "PDF kaydedildi: "},
        {"a cancelled save dialog", 2, false, true, {}, "Excel kaydedilmedi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied before each case, so the listing afterwards shows exactly what
        // this export wrote.
        for (const QString& f : QDir(w.dir.path()).entryList(QDir::Files))
            QFile::remove(w.dir.filePath(f));
        s->tabBar()->setCurrentIndex(c.tab);
        ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == c.tab; }));
        // Without this the wait below could end at once on the message of the case before.
        w.clearSnack(s.get());
        w.save.cancel = c.cancel;
        c.pdf ? click(*s, "statusPdfButton") : click(*s, "statusExcelButton");
        // The export runs asynchronously. Its end and its message are both awaited, so that
        // neither the folder nor the text is read too early.
        ASSERT_TRUE(waitUntil([&] { return !s->isExporting() && !w.snack(s.get()).isEmpty(); }));
        const QStringList written = QDir(w.dir.path()).entryList(QDir::Files);
        if (c.file.isEmpty()) {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(w.snack(s.get()), c.message);
        } else {
            EXPECT_EQ(written, QStringList{c.file});
            EXPECT_EQ(w.snack(s.get()), c.message + w.dir.filePath(c.file));
            // A size above 1000 bytes rules out an empty or barely begun file; the contents are
            // not looked at.
            EXPECT_GT(QFileInfo(w.dir.filePath(c.file)).size(), 1000);
        }
        EXPECT_FALSE(s->exportProgress());
    }
    w.save.cancel = false;
}

TEST(StatusChangesDashboard, TheProgressDialogCountsTheRowsAndALateCancelStillSaves)
{
    StatusWorld w;
    auto s = w.desktop();
    click(*s, "statusMonthBack");
    w.settled(*s);
    w.clearSnack(s.get());
    // The coroutine runs at once up to its first wait, so the dialog already exists when the call
    // returns. The task is kept so that the test can wait for its end below.
    QCoro::Task<void> run = s->exportOverview(false);
    // the rows are built at once; the dialog then waits for the workbook and its save dialog
    ASSERT_TRUE(s->exportProgress());
    // The overview exports both sides: 2 activations + 1 deactivation = 3 rows.
    EXPECT_EQ(s->exportProgress()->total(), 3);
    EXPECT_EQ(s->exportProgress()->countText(), "3 / 3");
    EXPECT_EQ(s->exportProgress()->message(), "Excel dosyası oluşturuluyor...");
    s->exportProgress()->grab().save(shotPath("status_changes_export_progress.png"));
    // All three rows are done by now, so no row is left before which the mark would be read, and
    // the file is still saved.
    s->exportProgress()->cancel();
    test::waitFor(std::move(run));
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 1) << "the cancel mark is read only before each row";
    EXPECT_TRUE(w.snack(s.get()).startsWith("Excel kaydedildi: "));
}

TEST(StatusChangesDashboard, TheSmallScreenPageHasItsSelectorTabsAndCards)
{
    StatusWorld w;
    StatusChangesDashboard* s = nullptr;
    // The dashboard lives inside the navigation stack that nav holds; s is a plain pointer into it
    // and is valid only as long as that page is.
    auto nav = w.page(&s);
    ASSERT_TRUE(s->findChild<AppBarBase*>());
    EXPECT_EQ(s->findChild<AppBarBase*>()->title(), "Durum Değişiklikleri");
    const QDate today = FirmTime::today();
    EXPECT_EQ(s->button("statusPeriodChip")->text(), Rules::monthName(today.month()) + " " + QString::number(today.year()));
    EXPECT_TRUE(picture::shownTexts(s).contains("Bu dönemde durum değişikliği bulunmamaktadır."));
    w.shot(nav.get(), "status_changes_small_empty.png");

    click(*s, "statusPeriodBack");
    w.settled(*s);
    const QDate last = today.addMonths(-1);
    EXPECT_EQ(s->currentMonth(), last.month());
    EXPECT_EQ(figureOf(s, "Binalar"), "+1|1");
    EXPECT_TRUE(picture::shownTexts(s).contains(Rules::monthName(last.month()) + " " + QString::number(last.year()) +
                                                " Durum Değişiklikleri"));
    w.shot(nav.get(), "status_changes_small_overview.png");

    // the deactivations tab: a red card with the reason; a tap pushes the detail page
    s->tabBar()->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 2; }));
    // findChildren() also returns hidden cards, so pending events are run first to let the former
    // tab's cards go before the new ones are counted.
    uitest::settle();
    const QList<ClickableFrame*> cards = s->findChildren<ClickableFrame*>("statusChangeCard");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->property("title").toString(), "Bağdat Apartmanı");
    EXPECT_TRUE(picture::shownTexts(cards[0]).contains("Sözleşme yenilenmedi"));
    w.shot(nav.get(), "status_changes_small_deactivations.png");
    emit cards[0]->clicked();
    // The dashboard was the second page on the stack, so the pushed detail makes three.
    ASSERT_EQ(nav->depth(), 3);
    auto* detail = qobject_cast<EntityStatusDetailScreen*>(nav->top());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->isActivation());
    ASSERT_TRUE(detail->findChild<AppBarBase*>());
    EXPECT_EQ(detail->findChild<AppBarBase*>()->title(), "Deaktivasyon Detayları");
    w.shot(nav.get(), "entity_status_detail_small_deactivation.png");
    // The detail is taken off again so that the following clicks work on the dashboard as the top
    // page.
    nav->pop();

    // the yearly view: the chip shows the year, the titles name it
    click(*s, "statusPeriodChip");
    w.settled(*s);
    // The year is that of last month, because the page had stepped back before: in January the
    // chip shows the past year.
    EXPECT_EQ(s->button("statusPeriodChip")->text(), QString::number(last.year()));
    EXPECT_TRUE(picture::shownTexts(s).contains(QString::number(last.year()) + " Yılı Deaktivasyon İstatistikleri"));
    s->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return s->tabIndex() == 1; }));
    uitest::settle();
    w.shot(nav.get(), "status_changes_small_activations_yearly.png");
    const QList<ClickableFrame*> activations = s->findChildren<ClickableFrame*>("statusChangeCard");
    // last() must not be called on an empty list, so this check has to end the test if no card is
    // there.
    ASSERT_FALSE(activations.isEmpty());
    emit activations.last()->clicked();
    auto* shown = qobject_cast<EntityStatusDetailScreen*>(nav->top());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isActivation());
    w.shot(nav.get(), "entity_status_detail_small_activation.png");
}

TEST(StatusChangesDashboard, TheHubAndTheFrameReachTheDashboard)
{
    StatusWorld w;
    std::shared_ptr<ScreenBuilders> builders = ScreenBuilders::withServices(w.b.registry);
    ASSERT_TRUE(builders->has("StatusChangesDashboard"));
    ASSERT_TRUE(builders->has("EntityStatusDetailScreen"));
    w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges);
    ScreenBuild build;
    build.context = ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry);
    std::unique_ptr<QWidget> built(builders->build("StatusChangesDashboard", build));
    auto* s = qobject_cast<StatusChangesDashboard*>(built.get());
    ASSERT_TRUE(s);
    // The kind of layout follows from the context the builder was given, here the desktop one.
    EXPECT_TRUE(s->isDesktop());
    // a detail entry without a row is an argument error the frame shows
    ScreenBuild bad = build;
    // The key is present but holds a text where a status row is expected. The builder must refuse
    // it with an exception rather than open a detail with nothing to show.
    bad.args = StateReader({{"statusChange", "x"}});
    EXPECT_THROW(builders->build("EntityStatusDetailScreen", bad), ScreenArgumentError);
}
