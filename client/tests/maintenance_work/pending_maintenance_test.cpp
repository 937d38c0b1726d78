// The managers' pending list and the assignment screen on the demo firm
// through the real local backend.
#include "home/home_world.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/filter_widgets.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "documents/excel_export.h"
#include "layouts/page_navigator.h"
#include "screens/maintenance/maintenance_assignment_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "screens/maintenance/pending_maintenance_screen.h"
#include "support/list_gestures.h"
#include "support/widget_finders.h"
#include "utils/firm_time.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>

using namespace home_test;

namespace {

// Checks the managers' list of waiting maintenances and the screen that assigns a technician to
// one of them, against a local backend and its database. PendingWorld signs a manager in and
// builds the list either as a desktop screen or as a page on a navigator, with the real assignment
// screen behind it. The tests change filters, rows or the backend itself, wait until the list has
// settled, and compare it with counts from SQL. This condition decides what counts as waiting on
// the SQL side, and its text starts with the column name so that a table alias can be put in
// front.
const QByteArray kWaiting = "status IN ('pending', 'scheduled', 'assigned')";

// Holds what the screens reach back into: the export folder, the navigator and the list of opened
// detail pages. The callbacks made in deps() capture this object, so a screen must not outlive it;
// the tests declare the world first and the screen after it.
struct PendingWorld : HomeWorld {
    // Takes the exported workbooks and is removed together with the world, so a test finds no
    // files but its own.
    QTemporaryDir dir;
    PageNavigator navigator;
    QStringList pushedDetails;

    PendingWorld() { signIn("manager"); }

    PendingMaintenanceDeps deps()
    {
        // Starts from the registry's real dependencies and replaces just what a test has to watch
        // or redirect.
        PendingMaintenanceDeps d = pendingMaintenanceDeps(b.registry);
        d.exports.programFolder = dir.path();
        d.detailPage = [this](const QString& id) {
            pushedDetails.append(id);
            return stubPage(QStringLiteral("MaintenanceDetailScreen"));
        };
        // The assignment page is the real screen on the same registry, so an assignment made there
        // is written to the same database the list reads from.
        d.assignmentPage = [this](const QString& id) {
            return new MaintenanceAssignmentScreen(id, maintenanceAssignmentDeps(b.registry),
                                                   ScreenContext::page(&b.registry));
        };
        d.navigator = [this] { return &navigator; };
        return d;
    }
    std::unique_ptr<PendingMaintenanceScreen> desktop()
    {
        // The screen gets the world's routes, which is where it saves and finds its view state. A
        // test that needs a saved entry must navigate to the pending list before calling this.
        auto screen = std::make_unique<PendingMaintenanceScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::maintenance, &b.registry));
        screen->resize(1400, 1000);
        screen->show();
        return screen;
    }
    PendingMaintenanceScreen* page()
    {
        auto* screen = new PendingMaintenanceScreen(deps(), ScreenContext::page(&b.registry));
        // The stub lies below the list, so the list is not the bottom page of the navigator.
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.push(screen);
        navigator.resize(430, 900);
        navigator.QWidget::show();
        return screen;
    }
    qint64 waiting(const QByteArray& extra = {})
    {
        // The extra text continues the WHERE clause and may use m for the maintenance, e for the
        // elevator and b for the building.
        return count("SELECT count(*) FROM public.maintenances m JOIN public.elevators e ON e.id = m.elevator_id "
                     "JOIN public.buildings b ON b.id = e.building_id WHERE m." + kWaiting + extra);
    }
};

// The tests wait for this directly after changing a filter. That works as long as the change
// raises one of the two flags before it returns; otherwise the old state would pass as the new
// one.
bool settled(const PendingMaintenanceScreen& s) { return !s.isLoading() && !s.isBusy(); }

void pendingShot(QWidget* w, const QString& name)
{
    // Three rounds with a pause of 20 ms let work that starts a little later, such as a redraw
    // after a lookup, get into the picture.
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

QString snackText(QWidget* context)
{
    // Without a bar the result is a null string, which makes a comparison with an expected message
    // fail instead of crashing.
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

} // namespace

// Pending and assigned maintenances only, earliest first; district, status
// and the search narrow them, the export writes every row of the filters.
TEST(PendingMaintenance, DesktopLoadsWaitingMaintenancesFiltersSearchesAndExports)
{
    PendingWorld w;
    w.routes.navigateToPendingMaintenance();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    const qint64 all = w.waiting();
    // Keeps the comparisons below from passing on an empty or nearly empty list.
    ASSERT_GT(all, 2);
    // The list is read in portions, so this equality needs the waiting maintenances to fit into
    // the first one.
    EXPECT_EQ(screen->maintenances().size(), all);
    for (int i = 1; i < screen->maintenances().size(); ++i)
        EXPECT_LE(screen->maintenances()[i - 1].date, screen->maintenances()[i].date);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("%1 Bakım").arg(all));
    EXPECT_EQ(screen->cardModel()->itemCount(), all);
    ASSERT_TRUE(waitUntil([&] { return screen->elevatorCache().size() >= 1; }));
    pendingShot(screen.get(), "pending_maintenance_desktop.png");

    // "PENDING" on the screen is wider than the status of that name: it stands for what waits
    // without being assigned. With the three waiting statuses, "<> 'assigned'" leaves pending and
    // scheduled.
    const struct {
        const char* name;
        std::optional<QString> district;
        std::optional<QString> status;
        QByteArray sql;
    } cases[] = {
        {"assigned", std::nullopt, QStringLiteral("ASSIGNED"), " AND m.status = 'assigned'"},
        {"waiting for a technician", std::nullopt, QStringLiteral("PENDING"), " AND m.status <> 'assigned'"},
        {"Kadıköy", QStringLiteral("Kadıköy"), std::nullopt, " AND b.district = 'Kadıköy'"},
        {"Kadıköy, assigned", QStringLiteral("Kadıköy"), QStringLiteral("ASSIGNED"),
         " AND b.district = 'Kadıköy' AND m.status = 'assigned'"},
        {"Maltepe", QStringLiteral("Maltepe"), std::nullopt, " AND b.district = 'Maltepe'"},
    };
    for (const auto& c : cases) {
        // Both filters are set in each pass, also to nothing, so no choice of the case before
        // stays in force. The two calls can start two loads, and the wait covers the later one.
        screen->chooseStatus(c.status);
        screen->chooseDistrict(c.district);
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); })) << c.name;
        EXPECT_EQ(screen->maintenances().size(), w.waiting(c.sql)) << c.name;
        EXPECT_EQ(screen->districtBox()->currentText(), c.district.value_or(QStringLiteral("Tüm İlçeler"))) << c.name;
    }
    screen->chooseDistrict(std::nullopt);
    screen->chooseStatus(std::nullopt);
    // The size is part of the condition, so the wait ends with the full list back and not with the
    // last case's rows.
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && screen->maintenances().size() == all; }));

    // a search that finds nothing: the empty state, yet the export writes every loaded row
    screen->listView()->searchField()->setText(QStringLiteral("hiç-böyle-bir-şey-yok"));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_TRUE(screen->filteredMaintenances().isEmpty());
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("0 Bakım"));
    EXPECT_TRUE(screen->listView()->emptyState()->isVisibleTo(screen.get()));
    pendingShot(screen.get(), "pending_maintenance_desktop_empty.png");
    // The search still finds nothing at this point, while the filters are clear. This is what
    // shows that the export goes by the filters and not by the search.
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(snackText(screen.get()), QStringLiteral("Excel dosyası başarıyla oluşturuldu"));
    QStringList files;
    // Subfolders are searched too, so the test does not depend on where below the folder the
    // export puts its file.
    for (QDirIterator it(w.dir.path(), {"bekleyen_bakimlar_*.xlsx"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files.append(it.next());
    ASSERT_EQ(files.size(), 1);
    // A workbook with headers and no rows gives the size to beat: a larger file means that rows
    // were written although the screen shows none.
    const QByteArray xlsx = ExcelExport::buildListWorkbook({}, PendingMaintenanceRules::excelHeaders());
    EXPECT_GT(QFileInfo(files.first()).size(), xlsx.size());
}

// A slow district load started first must not replace the list of the newer,
// unfiltered load.
TEST(PendingMaintenance, TheNewestFilterWinsOverASupersededLoad)
{
    PendingWorld w;
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    screen->chooseDistrict(QStringLiteral("Maltepe"));
    // There is no wait between the two calls, so the filter is cleared while the load for Maltepe
    // is still under way.
    screen->chooseDistrict(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // let the district load finish its lookups too
    QTest::qWait(500);
    uitest::settle();
    // Maltepe's rows are a part of the waiting ones, so a late answer that replaced the list would
    // show up as a smaller size.
    EXPECT_EQ(screen->maintenances().size(), w.waiting());
    EXPECT_FALSE(screen->filters().district);
}

// The desktop keeps search, district, status and dates in its navigation
// entry; a date text that doesn't parse stops the restore there.
TEST(PendingMaintenance, ViewStateComesBackWithTheEntry)
{
    PendingWorld w;
    // Creates the navigation entry that the screens below save into and restore from.
    w.routes.navigateToPendingMaintenance();
    {
        // The block ends the first screen's life, so the second one can take its state from
        // nowhere but the navigation entry.
        auto screen = w.desktop();
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
        screen->chooseDistrict(QStringLiteral("Kadıköy"));
        screen->chooseStatus(QStringLiteral("PENDING"));
        screen->applyDates(FirmTime::today().addDays(-30), FirmTime::today().addDays(60));
        screen->listView()->searchField()->setText(QStringLiteral("e-"));
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
        // typing saved into the current entry at once
        EXPECT_EQ(w.routes.getCurrentNavigationState()->value("searchText").toString(), QStringLiteral("e-"));
        // Called before the screen is destroyed; the entry is read after it, so what leaving the
        // screen saves is included.
        screen->leave();
    }
    // A copy of the entry, so later updates to the state do not change what is checked here.
    const QVariantMap saved = *w.routes.getCurrentNavigationState();
    EXPECT_EQ(saved.value("selectedDistrict").toString(), QStringLiteral("Kadıköy"));
    EXPECT_EQ(saved.value("selectedStatus").toString(), QStringLiteral("PENDING"));
    EXPECT_TRUE(saved.contains("scrollOffset"));
    {
        auto screen = w.desktop();
        // Checked before any wait: the filters must be back as soon as the screen stands, so that
        // its first load already uses them.
        EXPECT_EQ(screen->filters().district, QStringLiteral("Kadıköy"));
        EXPECT_EQ(screen->filters().status, QStringLiteral("PENDING"));
        EXPECT_EQ(screen->filters().startDate->date(), FirmTime::today().addDays(-30));
        EXPECT_EQ(screen->searchText(), QStringLiteral("e-"));
        EXPECT_EQ(screen->listView()->searchField()->text(), QStringLiteral("e-"));
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
        // The search text "e-" does not count here, since it narrows the filtered list and not the
        // loaded one. The SQL leaves out the end date, so the numbers agree as long as no such
        // maintenance lies more than 60 days ahead.
        EXPECT_EQ(screen->maintenances().size(),
                  w.waiting(" AND b.district = 'Kadıköy' AND m.status <> 'assigned' AND m.date >= firm.day_start(firm.today() - 30)"));
        screen->leave();
    }
    // "dün" is no date. The search text and the district must still be restored, while the end
    // date stays empty although its own text is valid, because the restore stops at the start
    // date.
    w.routes.updateCurrentState({{"searchText", "x"}, {"selectedDistrict", "Üsküdar"}, {"startDate", "dün"},
                                 {"endDate", FirmTime::now().toString(Qt::ISODate)}});
    w.routes.updateCurrentState({{"selectedStatus", QVariant()}});
    auto screen = w.desktop();
    EXPECT_EQ(screen->searchText(), QStringLiteral("x"));
    EXPECT_EQ(screen->filters().district, QStringLiteral("Üsküdar"));
    EXPECT_FALSE(screen->filters().startDate);
    EXPECT_FALSE(screen->filters().endDate);
}

// The small screen: the filter dialog's working values, the badge, the chips
// and the empty state with its hint.
TEST(PendingMaintenance, SmallScreenFilterDialogChipsAndEmptyState)
{
    PendingWorld w;
    PendingMaintenanceScreen* screen = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // Without filters there is nothing to count, so the badge is hidden rather than showing 0.
    EXPECT_FALSE(test::childNamed<QLabel>(screen, "filterBadge")->isVisibleTo(screen));
    ASSERT_TRUE(waitUntil([&] { return !screen->elevatorCache().isEmpty(); }));
    pendingShot(&w.navigator, "pending_maintenance_small.png");

    // pulling the list drops the elevator names and loads again; the indicator stays until it is done
    PullToRefresh* pull = PullToRefresh::of(screen->cards());
    ASSERT_TRUE(pull);
    uitest::dragDown(screen->cards()->viewport());
    // Checked right after the gesture, before events can bring new names in: the cache must be
    // emptied at once and not when the reload ends.
    EXPECT_TRUE(screen->elevatorCache().isEmpty());
    EXPECT_TRUE(pull->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !pull->isRefreshing() && !screen->elevatorCache().isEmpty(); }));

    // Chooses an entry in one of the dialog's boxes as a user would. findData() gives -1 for an
    // unknown value, and the first entry is not accepted either, so the index must be above 0.
    const auto choose = [](AppDialog* dialog, const char* name, const QString& value) {
        auto* box = dialog->findChild<QComboBox*>(name);
        ASSERT_TRUE(box) << name;
        const int i = box->findData(value);
        ASSERT_GT(i, 0) << name;
        box->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the signal is sent by hand.
        emit box->activated(i);
    };
    AppDialog* dialog = screen->showFilterDialog();
    choose(dialog, "districtChoice", QStringLiteral("Kadıköy"));
    // Cancelling drops the dialog's working values, so the district chosen a moment ago must not
    // reach the screen's filters.
    dialog->action(QStringLiteral("İptal"))->click();
    EXPECT_FALSE(screen->filters().district);

    dialog = screen->showFilterDialog();
    choose(dialog, "districtChoice", QStringLiteral("Kadıköy"));
    choose(dialog, "statusChoice", QStringLiteral("ASSIGNED"));
    dialog->action(QStringLiteral("Uygula"))->click();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // One for the district and one for the status.
    EXPECT_EQ(test::childNamed<QLabel>(screen, "filterBadge")->text(), QStringLiteral("2"));
    EXPECT_TRUE(test::childNamed<QWidget>(screen, "districtChip")->isVisibleTo(screen));
    EXPECT_TRUE(test::childNamed<QWidget>(screen, "statusChip")->isVisibleTo(screen));
    EXPECT_FALSE(test::childNamed<QWidget>(screen, "dateChip")->isVisibleTo(screen));
    EXPECT_EQ(screen->maintenances().size(), w.waiting(" AND b.district = 'Kadıköy' AND m.status = 'assigned'"));

    // an end date alone counts on the badge but shows no chip
    test::childNamed<QWidget>(screen, "statusChip")->findChild<QToolButton*>("chipClose")->click();
    screen->applyDates(std::nullopt, FirmTime::today().addDays(60));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // The status went with its chip and the end date came in, so district plus date makes 2 again.
    EXPECT_EQ(test::childNamed<QLabel>(screen, "filterBadge")->text(), QStringLiteral("2"));
    EXPECT_FALSE(test::childNamed<QWidget>(screen, "dateChip")->isVisibleTo(screen));
    // With a start date the range gets its chip; the end date is the same as before, so the start
    // is what makes the difference.
    screen->applyDates(FirmTime::today().addDays(-1), FirmTime::today().addDays(60));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_TRUE(test::childNamed<QWidget>(screen, "dateChip")->isVisibleTo(screen));

    screen->handleMenuAction(QStringLiteral("reset_filters"));
    // Waiting for the full count as well makes sure that the unfiltered rows have arrived, not
    // just that the screen is idle.
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && screen->maintenances().size() == w.waiting(); }));
    EXPECT_FALSE(test::childNamed<QLabel>(screen, "filterBadge")->isVisibleTo(screen));

    QTest::keyClicks(screen->listView()->searchBar()->findChild<QLineEdit*>(), QStringLiteral("zzqx-boyle-yok"));
    ASSERT_TRUE(waitUntil([&] { return screen->filteredMaintenances().isEmpty(); }));
    EXPECT_TRUE(screen->listView()->mobileEmptyIcon()->isVisibleTo(screen));
    EXPECT_EQ(screen->listView()->mobileEmptyText()->text(), QStringLiteral("Bekleyen bakım bulunamadı"));
    EXPECT_TRUE(screen->listView()->mobileEmptyHint()->isVisibleTo(screen));
    pendingShot(&w.navigator, "pending_maintenance_small_empty.png");
    // The search is cleared because the step after it needs a card to open.
    screen->setSearch(QString());
    ASSERT_TRUE(waitUntil([&] { return !screen->filteredMaintenances().isEmpty(); }));

    // a card opens the detail page; closing it reloads with fresh lookups
    emit screen->cards()->cardClicked(0);
    ASSERT_EQ(w.pushedDetails.size(), 1);
    EXPECT_EQ(w.pushedDetails.first(), screen->cardModel()->row(0).id);
    // Read while the detail page is still open. Closing it must raise the number, which shows that
    // the elevators were fetched anew and not taken from the cache.
    const int fetches = screen->elevatorFetches();
    w.navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && screen->elevatorFetches() > fetches; }));
}

// The assignment screen: the holder can't be picked again; another
// technician is written with the status, and the pending list reloads.
TEST(PendingMaintenance, AssignmentFromTheListWritesTheTechnicianAndReloads)
{
    PendingWorld w;
    PendingMaintenanceScreen* list = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    // Any assigned maintenance will do. Its technician is read separately and is the one who must
    // not be offered as a new choice.
    const QString id = w.b.server.sql("SELECT id::text FROM public.maintenances WHERE status = 'assigned' LIMIT 1").text(0, 0);
    const QString holder =
        w.b.server.sql("SELECT technician_id::text FROM public.maintenances WHERE id = '" + id.toUtf8() + "'").text(0, 0);
    // the card's three dots offer "Teknisyen Ata", which opens the assignment
    list->flushRedraw();
    CardGridView* cards = list->cards();
    int row = -1;
    // rowAt() gives null past the last row, which ends the loop. If the id is not found, row stays
    // -1 and the assertion below stops the test.
    for (int i = 0; list->cardModel()->rowAt(i); ++i)
        if (list->cardModel()->rowAt(i)->id == id)
            row = i;
    ASSERT_GE(row, 0);
    // The card has to be inside the viewport before its rectangle is taken, or the click would
    // land outside the visible area.
    cards->scrollTo(cards->model()->index(row, 0));
    const QRect card = cards->cardRect(row);
    // menuRect() is asked for a card at the origin, so the card's own corner is added. For a card
    // at (10, 200) and a menu centre at (380, 20), the click goes to (390, 220).
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                      card.topLeft() + PendingMaintenanceScreen::menuRect(QRect(QPoint(0, 0), card.size())).center());
    QMenu* menu = nullptr;
    // Looks for a visible menu, because a hidden one may also be among the screen's children.
    ASSERT_TRUE(waitUntil([&] {
        for (QMenu* m : list->findChildren<QMenu*>())
            if (m->isVisible())
                menu = m;
        return menu != nullptr;
    }));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Teknisyen Ata");
    EXPECT_FALSE(menu->actions().first()->icon().isNull());
    menu->actions().first()->trigger();
    // trigger() runs the action but does not close the menu, so that is done here.
    menu->close();
    // The cast gives null if any other page is on top, so the assertion also proves which page the
    // menu opened.
    auto* screen = qobject_cast<MaintenanceAssignmentScreen*>(w.navigator.top());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    ASSERT_TRUE(screen->selectedTechnician());
    EXPECT_EQ(screen->selectedTechnician()->id, holder);
    // The screen opens with the current technician selected, and with that selection there is
    // nothing to assign.
    EXPECT_FALSE(screen->assignButton()->isEnabled());
    const auto rows = screen->summaryRows();
    EXPECT_TRUE(rows.contains(qMakePair(QStringLiteral("Durum"), QStringLiteral("Atandı"))));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.first == "Mevcut Teknisyen"; }));
    // the holder's tile takes no tap
    screen->selectTechnician(holder);
    EXPECT_EQ(screen->selectedTechnician()->id, holder);
    // One tile for each technician, the holder's included, although it cannot be tapped.
    EXPECT_EQ(screen->findChildren<QWidget*>("technicianTile").size(), screen->technicians().size());
    pendingShot(&w.navigator, "maintenance_assignment.png");

    QString other;
    QString otherName;
    // Takes the first technician who is not the holder; the name is kept too, because the list is
    // checked by name further down.
    for (const User& u : screen->technicians())
        if (u.id != holder) {
            other = u.id;
            otherName = u.name;
            break;
        }
    ASSERT_FALSE(other.isEmpty());
    screen->selectTechnician(other);
    ASSERT_TRUE(screen->assignButton()->isEnabled());
    QTest::mouseClick(screen->assignButton(), Qt::LeftButton);
    // The assignment screen closes itself after writing, which brings the list back to the top.
    // The list's reload can end later, so it has a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return w.navigator.top() == list; }));
    ASSERT_TRUE(waitUntil([&] {
        for (const Maintenance& m : list->maintenances())
            if (m.id == id)
                return m.technicianName == otherName;
        return false;
    }));
    // Id and status are joined into one text, so a single comparison covers both written columns.
    EXPECT_EQ(w.b.server.sql("SELECT technician_id::text || status FROM public.maintenances WHERE id = '" + id.toUtf8() + "'")
                  .text(0, 0),
              other + "assigned");
}

// A visit started while the screen was open keeps its status and run data;
// an unknown maintenance shows "Bakım bulunamadı".
TEST(PendingMaintenance, AssignmentKeepsAStartedVisitAndReportsAMissingOne)
{
    PendingWorld w;
    const QByteArray id = w.b.server.sql("SELECT id::text FROM public.maintenances WHERE status = 'scheduled' LIMIT 1").text(0, 0).toUtf8();
    w.navigator.push(stubPage(QStringLiteral("list")));
    auto* screen = new MaintenanceAssignmentScreen(QString::fromUtf8(id), maintenanceAssignmentDeps(w.b.registry),
                                                   ScreenContext::page(&w.b.registry));
    QVariant result;
    // The callback receives the page's result when it closes. Until then the variant is invalid,
    // and that is what the wait below relies on.
    w.navigator.push(screen, [&result](const QVariant& r) { result = r; });
    w.navigator.resize(430, 900);
    w.navigator.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    ASSERT_FALSE(screen->technicians().isEmpty());
    QString pick;
    // The loop runs to the end, but the test for an empty pick keeps the first technician who
    // fits.
    for (const User& u : screen->technicians())
        if (!screen->isAlreadyAssigned(u) && pick.isEmpty())
            pick = u.id;
    ASSERT_FALSE(pick.isEmpty());
    screen->selectTechnician(pick);
    ASSERT_TRUE(screen->assignButton()->isEnabled());
    // Changes the row behind the open screen, which has loaded it as scheduled. It must happen
    // before the click: an assignment that wrote back the loaded status would now undo the start.
    w.b.server.sql("UPDATE public.maintenances SET status = 'inProgress', elapsed_time_seconds = 300 WHERE id = '" + id + "'");
    QTest::mouseClick(screen->assignButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }));
    EXPECT_EQ(result, QVariant(true));
    // Expected is "inProgress/300/" and the new technician's id, so the technician is the one
    // value of the three that the assignment changed.
    EXPECT_EQ(w.b.server.sql("SELECT status || '/' || elapsed_time_seconds || '/' || technician_id FROM public.maintenances "
                             "WHERE id = '" + id + "'").text(0, 0),
              QStringLiteral("inProgress/300/") + pick);

    // The id has the form of a uuid, so the request itself is well formed and the screen has to
    // deal with a maintenance that isn't there.
    auto* missing = new MaintenanceAssignmentScreen(QStringLiteral("00000000-0000-4000-8000-00000000dead"),
                                                    maintenanceAssignmentDeps(w.b.registry),
                                                    ScreenContext::page(&w.b.registry));
    w.navigator.push(missing);
    // A failed load must end the loading state as well, or this wait would run out.
    ASSERT_TRUE(waitUntil([&] { return !missing->isLoading(); }));
    EXPECT_FALSE(missing->maintenance());
    EXPECT_TRUE(missing->findChild<QLabel*>("assignNotFound")->isVisibleTo(missing));
    EXPECT_EQ(snackText(missing), QStringLiteral("Veriler yüklenirken bir hata oluştu"));
}

// The open list follows the maintenances: one that comes to wait, one whose
// technician changes and one that is started reach it without a reload; a
// change made while the backend was away is there once it is back, and the
// changes after it arrive as before.
TEST(PendingMaintenance, TheOpenListFollowsChangesAlsoAcrossAnOutage)
{
    PendingWorld w;
    w.routes.navigateToPendingMaintenance();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // The pointer leads into the screen's list, which changes with each update. The tests
    // therefore ask again on every use and never keep it.
    const auto shown = [&](const QString& id) -> const Maintenance* {
        for (const Maintenance& m : screen->maintenances())
            if (m.id == id)
                return &m;
        return nullptr;
    };
    const QString elevator = w.b.server.sql("SELECT id FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
    // Writes to the database directly, past the screen, so the list can learn of the row just by
    // following the changes. The returned id identifies it from then on.
    const auto add = [&](const QByteArray& status) {
        return w.b.server
            .sql("INSERT INTO public.maintenances (elevator_id, date, status, description) VALUES ($1, now(), $2, "
                 "'Kapı ayarı') RETURNING id::text",
                 {elevator.toUtf8(), status})
            .text(0, 0);
    };
    // The SET part is put into the statement as text, the id goes in as a parameter.
    const auto update = [&](const QString& id, const QByteArray& set) {
        w.b.server.sql("UPDATE public.maintenances SET " + set + " WHERE id = $1::uuid", {id.toUtf8()});
    };

    const QString added = add("scheduled");
    ASSERT_TRUE(waitUntil([&] { return shown(added) != nullptr; }));
    update(added, "status = 'assigned', technician_name = 'Mehmet Usta'");
    // shown() is tested for null first, since the row may be missing for a moment while the list
    // is replaced.
    ASSERT_TRUE(waitUntil([&] { return shown(added) && shown(added)->technicianName == QStringLiteral("Mehmet Usta"); }));
    EXPECT_EQ(shown(added)->status, MaintenanceStatus::ASSIGNED);
    update(added, "status = 'inProgress'");
    // inProgress is not one of the waiting statuses, so the row has to leave the list.
    ASSERT_TRUE(waitUntil([&] { return shown(added) == nullptr; }));
    // a running maintenance's saves leave the list alone
    const qsizetype before = screen->maintenances().size();
    update(added, "elapsed_time_seconds = 60");
    EXPECT_EQ(screen->maintenances().size(), before);

    w.b.server.stop();
    // sql() still reaches the database while the backend is stopped, so this row is written with
    // no running backend to report it.
    const QString whileAway = add("scheduled");
    w.b.server.restart();
    // Nothing here tells the screen to reload; it has to notice the return of the backend and
    // catch up by itself.
    ASSERT_TRUE(waitUntil([&] { return shown(whileAway) != nullptr; }));
    // A second change after the restart tells a list that follows again from one that merely
    // reloaded once.
    const QString after = add("assigned");
    ASSERT_TRUE(waitUntil([&] { return shown(after) != nullptr; }));
    // The total catches rows that were lost or doubled during the outage, which looking up single
    // ids would not show.
    EXPECT_EQ(screen->maintenances().size(), w.waiting());
    pendingShot(screen.get(), "pending_maintenance_live.png");
}

// A list the user scrolled far past the largest range the server sends stays
// where it was when a change comes in, and the wheel takes it on to its last row.
TEST(PendingMaintenance, AChangeFarDownTheListKeepsItsRowsAndTheWheelGoesOnToTheEnd)
{
    PendingWorld w;
    const QString elevator = w.b.server.sql("SELECT id FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
    // Row n lies n minutes ahead, so the 1200 rows spread over 20 hours with a date each, and
    // their order among themselves is fixed.
    w.b.server.sql("INSERT INTO public.maintenances (elevator_id, date, status, description) "
                   "SELECT $1, now() + n * interval '1 minute', 'scheduled', 'Seri bakım ' || n "
                   "FROM generate_series(1, 1200) n",
                   {elevator.toUtf8()});
    w.routes.navigateToPendingMaintenance();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    ListScreenView* list = screen->listView();
    // The first read must not bring everything, or there would be nothing to scroll for.
    ASSERT_TRUE(list->state().hasMore);
    // the cards laid out: the bar stands beside them
    ASSERT_TRUE(waitUntil([&] { return list->scrollBar() && list->scrollBar()->isVisible(); }));

    // the wheel turned down to the end again and again, past 1,000 rows
    while (list->state().shown <= 1100) {
        const int before = list->state().shown;
        test::toEnd(list, test::Gesture::wheel);
        ASSERT_TRUE(waitUntil([&] { return !list->state().reading && list->state().shown > before; })) << before;
    }
    const qsizetype read = screen->maintenances().size();
    const int wholeList = int(w.waiting());
    // Rows must still be unread at this point, because the last part checks that the wheel can
    // fetch them after the change.
    ASSERT_LT(read, wholeList);

    // a maintenance comes to wait, the earliest of all
    const QString added = w.b.server
                              .sql("INSERT INTO public.maintenances (elevator_id, date, status, description) "
                                   "VALUES ($1, '1990-01-02 09:00+00', 'pending', 'Kapı ayarı') RETURNING id::text",
                                   {elevator.toUtf8()})
                              .text(0, 0);
    // The list is checked for being empty before first() is called, as it may be while it is read
    // again.
    ASSERT_TRUE(waitUntil([&] {
        return settled(*screen) && !screen->maintenances().isEmpty() && screen->maintenances().first().id == added;
    }));
    // read again as far as it was read
    EXPECT_GE(screen->maintenances().size(), read);

    EXPECT_TRUE(test::scrollToLast(list, test::Gesture::wheel));
    const QList<Maintenance> rows = screen->maintenances();
    EXPECT_EQ(rows.size(), wholeList + 1);
    // A set keeps an id once. If the shift by one had made two portions overlap, it would end up
    // smaller than the list.
    QSet<QString> ids;
    for (int i = 0; i < rows.size(); ++i) {
        ids.insert(rows[i].id);
        if (i > 0) {
            EXPECT_LE(rows[i - 1].date, rows[i].date) << i;
        }
    }
    EXPECT_EQ(ids.size(), rows.size());
    // The badge counts the whole list, with the new row included.
    EXPECT_EQ(list->countBadge()->text(), QStringLiteral("%1 Bakım").arg(wholeList + 1));
}
