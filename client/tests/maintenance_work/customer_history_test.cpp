// The building manager's own maintenance history through the real local backend.
#include "home/home_world.h"
#include "support/range_days.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/date_picker_dialog.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "screens/maintenance/customer_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "utils/firm_time.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace home_test;

namespace {

// Checks what a building manager sees of his own maintenance history: newest first, searched, cut
// to a date range, refreshed by pulling, and empty for another customer. CustomerWorld signs the
// manager in, writes maintenances straight into the database and puts the screen on a page
// navigator. The tests then compare what the screen shows with counts or notes known from the
// database side. Rows meant for the first load have to be written before open(), and nothing on
// the screen is judged until fetched() holds.
struct CustomerWorld : HomeWorld {
    PageNavigator navigator;
    QStringList pushed;
    QString ownId;

    CustomerWorld()
    {
        // The sign-in comes first because its account's phone is the key to the profile id. open()
        // and the SQL helpers all build on ownId, so it has to be set before a test calls them.
        const DemoAccount& a = signIn("buildingManager");
        ownId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = '" + a.phone.toUtf8() + "'").text(0, 0);
    }
    CustomerMaintenanceHistoryScreen* open(const QString& customerId)
    {
        // The dependencies are the real ones from the registry; just the detail page is swapped
        // for a stub that records the id it was asked for. The lambda writes into this world, so
        // the world must outlive the screen.
        CustomerMaintenanceHistoryDeps d = customerMaintenanceHistoryDeps(b.registry);
        d.detailPage = [this](const QString& id) {
            pushed.append(id);
            return stubPage(QStringLiteral("MaintenanceDetailScreen"));
        };
        auto* screen = new CustomerMaintenanceHistoryScreen(customerId, d, ScreenContext::page(&b.registry));
        // A page goes underneath first, so popping the history screen has something to return to.
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.push(screen);
        navigator.resize(430, 900);
        navigator.QWidget::show();
        return screen;
    }
    qint64 own(const QByteArray& extra = {})
    {
        // The extra text is appended to the WHERE clause, so it has to start with " AND" and use
        // the aliases m, e and b of this query.
        return count("SELECT count(*) FROM public.maintenances m JOIN public.elevators e ON e.id = m.elevator_id "
                     "JOIN public.buildings b ON b.id = e.building_id WHERE b.manager_id = '" + ownId.toUtf8() + "'" + extra);
    }
    QString ownElevator()
    {
        // Without an ORDER BY this may be any of the manager's elevators, which is enough: the
        // history is counted per manager, not per elevator.
        return b.server.sql("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                            "WHERE b.manager_id = '" + ownId.toUtf8() + "' LIMIT 1").text(0, 0);
    }
    void addMaintenance(const QDateTime& at, const QString& notes)
    {
        // The insert names no technician, so the tests find these rows by their notes or by their
        // date.
        b.server.sql("INSERT INTO public.maintenances (elevator_id, status, date, notes) VALUES ('" + ownElevator().toUtf8() +
                     "', 'completed', '" + at.toString(Qt::ISODate).toUtf8() + "', '" + notes.toUtf8() + "')");
    }
};

// The last condition tells "answered" from "not asked yet". It must also hold for an answer
// without rows, because the test with another customer's id waits on it and then expects an empty
// list.
bool fetched(const CustomerMaintenanceHistoryScreen& s) { return !s.isLoading() && !s.isFetching() && s.maintenances(); }

} // namespace

// Goes through one screen from first load to detail page, so the steps build on each other: the
// range is cleared before the searches, the search before the pull, and the counts taken early are
// compared again later.
TEST(CustomerMaintenanceHistory, OwnMaintenancesNewestFirstSearchedAndRanged)
{
    CustomerWorld w;
    // The range lies three years back because the check below expects exactly one note in it,
    // which needs those days to be free of other maintenances.
    const QDate first = FirmTime::today().addYears(-3);
    const QDate last = first.addDays(2);
    // the range's edges: its first midnight is outside, its last minute inside
    w.addMaintenance(FirmTime::wallTime(first, QTime(0, 0)), QStringLiteral("sınır başı"));
    // The capitals in the last word are for the search for "kapi" further down, which is typed in
    // small letters.
    w.addMaintenance(FirmTime::wallTime(last, QTime(23, 59)), QStringLiteral("sınır sonu KAPI"));
    w.addMaintenance(FirmTime::wallTime(last.addDays(1), QTime(0, 0)), QStringLiteral("sonrası"));
    CustomerMaintenanceHistoryScreen* screen = w.open(w.ownId);
    ASSERT_TRUE(waitUntil([&] { return fetched(*screen); }));
    // Counted after the three inserts, so more than 3 means the manager also has maintenances that
    // this test did not write.
    const qint64 all = w.own();
    ASSERT_GT(all, 3);
    EXPECT_EQ(screen->shownMaintenances().size(), all);
    const QList<Maintenance> shown = screen->shownMaintenances();
    // Neighbours are compared with "greater or equal", so two maintenances at the same moment are
    // allowed in either order.
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1].date, shown[i].date);
    // The elevators are looked up apart from the maintenances, so fetched() alone does not mean
    // they have arrived for the picture.
    ASSERT_TRUE(waitUntil([&] { return !screen->elevatorCache().isEmpty(); }));
    uitest::settle();
    w.navigator.grab().save(shotPath("customer_maintenance_history.png"));

    // The range works on the rows already loaded, which is why the checks follow without a wait.
    // With days D to D+2, the row at D+2 23:59 stays and the one at D+3 00:00 goes.
    screen->setDateRange(first, last);
    EXPECT_TRUE(screen->rangeChip()->isVisibleTo(screen));
    // A row without notes goes in as an empty string instead of being skipped, so a stray
    // maintenance in the range would still make the lists differ.
    QStringList notes;
    for (const Maintenance& m : screen->shownMaintenances())
        notes.append(m.notes.value_or(QString()));
    EXPECT_EQ(notes, (QStringList{"sınır sonu KAPI"}));

    // the search by technician name or notes, case ignored; nothing new is fetched
    screen->setDateRange(std::nullopt, std::nullopt);
    EXPECT_FALSE(screen->rangeChip()->isVisibleTo(screen));
    // Compared twice: it must be unchanged after the searches and higher after the pull.
    const int fetches = screen->fetches();
    // Each query is paired with the SQL that should count the same rows. The SQL looks at one
    // column, while the search covers both notes and technician name, so a pair holds as long as
    // no row matches in the other column alone.
    const struct {
        QString query;
        QByteArray sql;
    } cases[] = {
        {QStringLiteral("sınır"), " AND m.notes LIKE '%sınır%'"},
        {QStringLiteral("kapi"), " AND m.notes ILIKE '%kapi%'"},
        {QStringLiteral("AHMET"), " AND lower(m.technician_name) LIKE '%ahmet%'"},
    };
    for (const auto& c : cases) {
        screen->setSearch(c.query);
        EXPECT_EQ(screen->shownMaintenances().size(), w.own(c.sql)) << c.query.toStdString();
    }
    EXPECT_EQ(screen->fetches(), fetches);
    screen->setSearch(QStringLiteral("hiç-böyle-bir-not-yok"));
    EXPECT_TRUE(screen->listView()->mobileEmptyText()->isVisibleTo(screen));
    EXPECT_EQ(screen->listView()->mobileEmptyText()->text(), QStringLiteral("Bakım kaydı bulunamadı"));
    // The search has to be empty again, or the count after the pull would cover just the matching
    // rows.
    screen->setSearch(QString());

    // pulling the cards fetches anew and shows what the backend gained
    w.addMaintenance(FirmTime::now().addSecs(3600), QStringLiteral("yeni"));
    PullToRefresh* pull = PullToRefresh::of(screen->cards());
    ASSERT_TRUE(pull);
    uitest::dragDown(screen->cards()->viewport());
    // Loading must already be on when the gesture returns. Otherwise the wait below could be met
    // by the old, finished state before the new fetch began.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([&] { return fetched(*screen) && !pull->isRefreshing(); }));
    const QList<Maintenance> refreshed = screen->shownMaintenances();
    // The earlier count plus the one row added since.
    EXPECT_EQ(refreshed.size(), all + 1);
    EXPECT_TRUE(std::any_of(refreshed.begin(), refreshed.end(),
                            [](const Maintenance& m) { return m.notes == QStringLiteral("yeni"); }));
    EXPECT_GT(screen->fetches(), fetches);

    emit screen->cards()->cardClicked(0);
    // The size is asserted before first() is called, which needs a list that is not empty.
    ASSERT_EQ(w.pushed.size(), 1);
    EXPECT_EQ(w.pushed.first(), screen->shownMaintenances().first().id);
}

// The range is chosen in its dialog: a day on each tile, and "Uygula" takes
// nothing until both are chosen.
TEST(CustomerMaintenanceHistory, TheRangeDialogTakesBothDaysThroughItsTiles)
{
    CustomerWorld w;
    const QDate first = FirmTime::today().addYears(-3);
    const QDate last = first.addDays(2);
    // With the range D to D+2, this row lies at noon on D+1 and is kept; the next one, at noon on
    // D+3, is not.
    w.addMaintenance(FirmTime::wallTime(first.addDays(1), QTime(12, 0)), QStringLiteral("aralıkta"));
    w.addMaintenance(FirmTime::wallTime(last.addDays(1), QTime(12, 0)), QStringLiteral("sonrası"));
    CustomerMaintenanceHistoryScreen* screen = w.open(w.ownId);
    ASSERT_TRUE(waitUntil([&] { return fetched(*screen); }));
    auto* rangeButton = screen->findChild<QToolButton*>(QStringLiteral("dateRangeButton"));
    ASSERT_TRUE(rangeButton);
    rangeButton->click();
    AppDialog* dialog = nullptr;
    // The assignment inside the condition is intended: the lookup is repeated until the dialog
    // exists, and the pointer is kept for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<AppDialog*>(QStringLiteral("customerRangeDialog"))); }));
    EXPECT_TRUE(dialog->findChildren<QPushButton*>().size() >= 4) << "two tiles, İptal and Uygula";
    QPushButton* apply = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        EXPECT_NE(b->text(), QStringLiteral("Temizle"));
        if (b->text() == QStringLiteral("Uygula"))
            apply = b;
    }
    ASSERT_TRUE(apply);
    // Presses a tile, waits for its calendar and picks the day. An ASSERT in here leaves just the
    // lambda, not the test.
    const auto pickOn = [&](const char* tile, const QDate& day) {
        dialog->findChild<QPushButton*>(QString::fromLatin1(tile))->click();
        DatePickerDialog* picker = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (picker = dialog->findChild<DatePickerDialog*>()); }));
        picker->pick(day);
        // Runs the pending deletions now, so that the next findChild() cannot return the calendar
        // that was just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    pickOn("startTile", first);
    apply->click();
    ASSERT_TRUE(dialog->isVisible()) << "one day is no range";
    EXPECT_FALSE(screen->rangeChip()->isVisibleTo(screen));
    pickOn("endTile", last);
    // The end of the text is compared, so whatever stands on the tile before the date does not
    // matter.
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("endTile"))->text().endsWith(last.toString("dd.MM.yyyy")));
    // The dialog may be deleted as it closes. QPointer turns null then, so the wait can ask about
    // it either way.
    QPointer<AppDialog> closing(dialog);
    apply->click();
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    EXPECT_TRUE(screen->rangeChip()->isVisibleTo(screen));
    QStringList notes;
    for (const Maintenance& m : screen->shownMaintenances())
        notes.append(m.notes.value_or(QString()));
    EXPECT_EQ(notes, QStringList{QStringLiteral("aralıkta")});
}

// The range at the days that break calendars, the clock set to each: the
// calendar opens on the firm's today and goes no further (at 00:30 on the
// 1st the UTC day is still the month before), the day before is taken by the
// keys across the month's or the year's end, and the range holds those two
// firm days whole and nothing of the day before them.
TEST(CustomerMaintenanceHistory, TheRangeTakesTheFirmsDaysAtMonthAndYearEnds)
{
    CustomerWorld w;
    int n = 0;
    for (const test::RangeDay& d : test::rangeDays()) {
        SCOPED_TRACE(d.name);
        // Lives for one pass of the loop, and is set before the rows and the screen so that both
        // work with the same "today".
        const FirmTime::FixedNow clock(FirmTime::wallTime(d.day, d.time));
        // The space at the end belongs to the marker: without it "gün1" would also be the start of
        // "gün10". Rows of earlier passes stay in the database, and this prefix keeps them apart.
        const QString marker = QStringLiteral("gün%1 ").arg(++n);
        const QDate yesterday = d.day.addDays(-1);
        // For 1 January the three rows are 30 December 23:50, 31 December 00:10 and 1 January
        // 00:10. The range starts on 31 December, so the first, twenty minutes before the second,
        // must fall out.
        w.addMaintenance(FirmTime::wallTime(yesterday.addDays(-1), QTime(23, 50)), marker + "önceki gece");
        w.addMaintenance(FirmTime::wallTime(yesterday, QTime(0, 10)), marker + "dün sabah");
        w.addMaintenance(FirmTime::wallTime(d.day, QTime(0, 10)), marker + "bugün");
        CustomerMaintenanceHistoryScreen* screen = w.open(w.ownId);
        ASSERT_TRUE(waitUntil([&] { return fetched(*screen); }));
        screen->findChild<QToolButton*>(QStringLiteral("dateRangeButton"))->click();
        AppDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<AppDialog*>(QStringLiteral("customerRangeDialog"))); }));
        // a tile's calendar, and its day taken by the keys: Left moves a day back
        const auto takeByKeys = [&](const char* tile, int daysBack) {
            dialog->findChild<QPushButton*>(QString::fromLatin1(tile))->click();
            DatePickerDialog* picker = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (picker = dialog->findChild<DatePickerDialog*>()); }));
            // The steps to the left count from the selected day, so it has to be today before any
            // key is sent.
            EXPECT_EQ(picker->calendar()->selectedDate(), d.day);
            EXPECT_EQ(picker->calendar()->maximumDate(), d.day);
            // The keys go to the table inside QCalendarWidget, which Qt gives this object name.
            auto* view = picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
            ASSERT_TRUE(view);
            for (int i = 0; i < daysBack; ++i)
                QTest::keyClick(view, Qt::Key_Left);
            // One step back from 1 January must show month 12, so the calendar has to turn its
            // page with the selection.
            EXPECT_EQ(picker->calendar()->monthShown(), d.day.addDays(-daysBack).month());
            QTest::keyClick(view, Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        takeByKeys("startTile", 1);
        takeByKeys("endTile", 0);
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("startTile"))->text().endsWith(yesterday.toString("dd.MM.yyyy")));
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("endTile"))->text().endsWith(d.day.toString("dd.MM.yyyy")));
        QPointer<AppDialog> closing(dialog);
        answer(dialog, QStringLiteral("Uygula"));
        ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
        QStringList notes;
        // The notes are optional, so they are tested before they are read. The expected order is
        // newest first, as on the screen.
        for (const Maintenance& m : screen->shownMaintenances())
            if (m.notes && m.notes->startsWith(marker))
                notes.append(*m.notes);
        EXPECT_EQ(notes, (QStringList{marker + "bugün", marker + "dün sabah"}));
        w.navigator.pop();
    }
}

// Another customer's history is refused on the backend: nothing shows.
TEST(CustomerMaintenanceHistory, AnotherCustomersHistoryShowsNothing)
{
    CustomerWorld w;
    // a customer whose buildings do have maintenances
    const QString other = w.b.server.sql("SELECT b.manager_id::text FROM public.buildings b JOIN public.elevators e "
                                         "ON e.building_id = b.id JOIN public.maintenances m ON m.elevator_id = e.id "
                                         "WHERE b.manager_id IS NOT NULL AND b.manager_id <> '" + w.ownId.toUtf8() +
                                         "' LIMIT 1").text(0, 0);
    ASSERT_FALSE(other.isEmpty());
    CustomerMaintenanceHistoryScreen* screen = w.open(other);
    // The refusal reaches the screen as a finished fetch without rows, so the same wait serves
    // here.
    ASSERT_TRUE(waitUntil([&] { return fetched(*screen); }));
    EXPECT_TRUE(screen->shownMaintenances().isEmpty());
    EXPECT_EQ(screen->listView()->mobileEmptyText()->text(), QStringLiteral("Bakım kaydı bulunamadı"));
    EXPECT_TRUE(screen->listView()->mobileEmptyIcon()->isVisibleTo(screen));
}
