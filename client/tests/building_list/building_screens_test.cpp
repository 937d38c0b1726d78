// The building screens on the demo firm through the real local backend: the
// manager's list (loading, side data, filters, saved state, cache, views and
// exports), the edit form, the detail and the manager reassignment, and what
// each leaves in the database.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/detail_card.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/progress_dialog.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "documents/document_assets.h"
#include "layouts/desktop_page_header.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
#include "documents_reports/xlsx_reader.h"
#include "platform/core/file_facilities.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_detail_screen.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/edit_building_screen.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "screens/technicians/technician_form_screen.h"
#include "screens/technicians/technicians_pages.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "services/saved_version.h"
#include "ui/pull_gesture.h"
#include "models/city_data_helper.h"
#include "utils/firm_time.h"
#include "support/widget_finders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QRegularExpression>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// Takes the place of the save dialog in the exports. It answers with a path inside folder and
// leaves the writing to the exporter, so a test can open the written file under folder plus the
// proposed name. The length of proposed tells how often a dialog was asked for, which is how the
// tests prove that a failed export stops earlier.
struct SavePicker : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        // The name is noted before the cancel check, so a cancelled dialog counts as offered too.
        // A test that compares the length of proposed has to take its baseline after such a
        // cancel.
        proposed.append(name);
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// The signed-in manager's world with the parts the building screens need on top of HomeWorld. The
// screens built from it hold raw pointers to routes, technicians, auth and save, so a test
// declares the world first and its screens afterwards; locals are destroyed in reverse order, and
// the screens are gone before what they point to.
struct BuildingWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;
    QTemporaryDir dir;
    SavePicker save;

    // Prepares state that is reached through static functions and so outlives a single world: the
    // kept building list, the asset root and the city data file. The kept list is dropped first,
    // because a copy left by an earlier test would otherwise be shown in place of this world's
    // demo data.
    BuildingWorld()
    {
        BuildingListStore::copy().forget();
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
        save.folder = dir.path();
        signIn("manager");
    }
    // Drops the kept list again and takes the asset root back, so that whatever runs next in the
    // same process starts without this world's buildings. The body runs before the members and the
    // base are destroyed.
    ~BuildingWorld()
    {
        BuildingListStore::copy().forget();
        DocumentAssets::setRoot(QString());
    }

    // The regular wiring from the registry with two parts replaced: the world's own technician
    // provider, so that a test can change technicians through the very object the list uses, and
    // the picker instead of a real dialog. The returned struct carries pointers into the world and
    // must not outlive it.
    BuildingListDeps deps()
    {
        BuildingListDeps d = buildingListDeps(b.registry);
        d.technicians = technicians.get();
        d.exports.dialog = &save;
        return d;
    }
    // Builds and shows the desktop list at a fixed size. With navigate a new visit to the
    // buildings route is made first; without it the screen is built on the entry that is current
    // already, so it finds the state a previous list left there. Loading is still running on
    // return, so callers wait for settled().
    std::unique_ptr<ActiveBuildingsScreen> list(bool navigate = true)
    {
        if (navigate)
            routes.navigateTo(ManagerRoute::buildings);
        auto screen = std::make_unique<ActiveBuildingsScreen>(
            deps(), true, ScreenContext::desktopScreen(&routes, ManagerRoute::buildings, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    // True when neither the buildings, nor a refresh, nor the technicians, nor the periodic
    // summaries are being loaded. It says nothing about what was loaded, so where the content
    // matters the tests add a condition of their own, such as a non-empty list or an expected
    // size.
    static bool settled(const ActiveBuildingsScreen& s)
    {
        return !s.isLoading() && !s.isRefreshing() && !s.store().isLoadingTechnicians() && !s.side().periodicLoading;
    }
    // Reads one building through the service, in the form the screens are given it. The condition
    // is pasted into the SQL text, so it has to be a literal written in the test. Ordering by name
    // with LIMIT 1 makes the choice repeatable: an UPDATE whose subselect uses the same condition
    // and order hits the same building.
    Building buildingWhere(const QByteArray& where)
    {
        const QString id = b.server.sql("SELECT id::text FROM public.buildings WHERE " + where + " ORDER BY name LIMIT 1")
                               .text(0, 0);
        return test::waitFor(b.registry.get<BuildingService>().getBuilding(id, false));
    }
    // The message now on show in the widget, or an empty string when there is no bar, so a missing
    // message fails a comparison instead of crashing the test.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    BuildingDetailDeps detailDeps()
    {
        BuildingDetailDeps d = buildingDetailDeps(b.registry);
        d.technicians = technicians.get();
        d.auth = auth.get();
        return d;
    }
    ReassignDeps reassignDeps()
    {
        // The leading :: is needed. Inside the class the plain name finds this member function,
        // which takes no argument and hides the free function of the same name.
        ReassignDeps d = ::reassignDeps(b.registry);
        d.auth = auth.get();
        return d;
    }
    // The two data checks stand beside the flags because a screen that has not begun to load has
    // its flags down as well. They also let the tests dereference elevators() and
    // recentMaintenances() once this has returned true.
    static bool detailSettled(const BuildingDetailScreen& s)
    {
        return s.elevators() && !s.isLoadingData() && !s.isRefreshing() && s.recentMaintenances() &&
               !s.isLoadingHistory();
    }
    // Builds the detail in either form and returns it after the first load. The desktop form works
    // on the shared routes, the small one is a plain page with no route stack. The wait is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // timeout the caller gets the screen as it stands.
    std::unique_ptr<BuildingDetailScreen> detail(const Building& building, bool desktop)
    {
        auto screen = std::make_unique<BuildingDetailScreen>(
            building, detailDeps(),
            desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::buildings, &b.registry)
                    : ScreenContext::page(&b.registry));
        screen->resize(desktop ? 1400 : 420, desktop ? 1000 : 900);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return detailSettled(*screen); }, 20000));
        return screen;
    }
    // The value of the card row with that label.
    static QString value(QWidget* screen, const QString& label)
    {
        for (InfoRow* row : screen->findChildren<InfoRow*>())
            if (row->label() == label)
                return row->value();
        // The text names the missing label, so a failed comparison shows that the row was absent
        // and not that its value was wrong.
        return QStringLiteral("<no row %1>").arg(label);
    }
    static QString label(QWidget* screen, const char* name)
    {
        QLabel* found = screen->findChild<QLabel*>(name);
        return found ? found->text() : QStringLiteral("<none>");
    }
};

// Replaces the opener of links while it is set as the shared one. Addresses are recorded only when
// opening works, so after works is set to false the list keeps its length. The shared pointer
// refers to a local of the test and has to be put back to nullptr before that local ends.
struct DetailOpener : UrlOpener {
    bool works = true;
    QList<QUrl> opened;
    bool canOpen(const QUrl&) const override { return works; }
    bool open(const QUrl& url) override
    {
        if (works)
            opened.append(url);
        return works;
    }
};

// Saves a picture of the widget for a person to look at. The tests compare no pixels, and the
// result of the saving is not checked.
void shot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

} // namespace

TEST(BuildingListScreen, ManagerListShowsActiveBuildingsWithFeesCountsAndThisMonthsSummary)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    // The expected number is asked from the database, not written down, so the test holds for
    // whatever number of active buildings the demo data has, as long as there is one.
    const qint64 active = w.count("SELECT count(*) FROM public.buildings WHERE status = 'active'");
    ASSERT_GT(active, 0);
    EXPECT_EQ(screen->filteredBuildings().size(), active);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Yapı").arg(active));
    // Fees and counts come from one snapshot; each listed building has its summary.
    EXPECT_GE(w.b.calls("building-operations", "getExportData"), 1);
    for (const Building& b : screen->buildings()) {
        // contains() is asked instead of the value, because reading a missing key from a map
        // yields a default that looks like a real zero. A building without fees must still have
        // its entry.
        EXPECT_TRUE(screen->side().fees.contains(b.id)) << b.name.toStdString();
        EXPECT_TRUE(screen->side().periodic.contains(b.id)) << b.name.toStdString();
    }
    const Building first = screen->filteredBuildings().first();
    // An elevator counts here when it is active, not out of service and included in maintenance.
    // With four elevators, one of them out of service and one excluded from maintenance, the list
    // has to say 2.
    EXPECT_EQ(screen->side().elevatorCounts.value(first.id),
              w.b.server.sql("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid AND is_active "
                             "AND status <> 'outOfService' AND include_in_maintenance",
                             {first.id.toUtf8()}).text(0, 0).toInt());
    shot(screen.get(), "building_list_desktop_table.png");

    // The Turkish letters stand: the card's title and a building without a
    // technician in the table.
    EXPECT_TRUE(test::showsText(screen.get(), "Yapılar"));
    {
        // The row is changed behind the application's back, so the screen still holds the old
        // technician. The refresh button further down is what brings the change in; the search by
        // itself merely narrows the data already loaded.
        w.b.server.sql("UPDATE public.buildings SET primary_technician_id = NULL WHERE id = $1::uuid", {first.id.toUtf8()});
        screen->setSearch(first.name);
        ASSERT_TRUE(waitUntil([&] { return screen->filteredBuildings().size() >= 1; }));
        ASSERT_TRUE(test::buttonWithTip(screen.get(), "Yenile"));
        test::buttonWithTip(screen.get(), "Yenile")->click();
        // Settled alone might describe the moment before the refresh has begun. The empty
        // technician id on the first building proves that the list was read again.
        ASSERT_TRUE(waitUntil([&] {
            return BuildingWorld::settled(*screen) && !screen->filteredBuildings().isEmpty() &&
                   screen->filteredBuildings().first().primaryTechnicianId.isEmpty();
        }, 20000));
        // The whole first row is collected as text, so the check does not depend on which column
        // holds the technician, and a failure prints the complete row.
        QAbstractItemModel* cells = screen->listView()->table()->model();
        QStringList shownRow;
        for (int c = 0; c < cells->columnCount(); ++c)
            shownRow.append(cells->index(0, c).data().toString());
        EXPECT_TRUE(shownRow.contains("Atanmamış")) << shownRow.join('|').toStdString();
        // The search is cleared because the steps below compare the list with counts over the
        // whole table.
        screen->setSearch("");
    }

    // A district narrows without a reload; a status reloads.
    const int loads = w.b.calls("building-operations", "getActiveBuildings");
    // The test takes entry 1 and leaves entry 0 alone, so the box needs at least two entries.
    QComboBox* districts = screen->filterBox("district");
    ASSERT_GT(districts->count(), 1);
    const QString district = districts->itemText(1);
    districts->setCurrentIndex(1);
    // Qt sends activated when a user picks an entry, not when the index is set by code, so the
    // signal is sent by hand. The index is set first, so a handler that reads the box finds the
    // new district.
    emit districts->activated(1);
    for (const Building& b : screen->filteredBuildings())
        EXPECT_EQ(b.district, district);
    // The unchanged call count shows that the district was applied to the buildings already loaded
    // and the backend was not asked.
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), loads);
    // The district goes first. If it stayed, the filtered list would be smaller than the table and
    // the comparison with the count of all buildings would fail.
    screen->chooseDistrict(std::nullopt);
    screen->chooseStatus(BuildingStatusFilter::all);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) &&
                                       screen->buildings().size() == w.count("SELECT count(*) FROM public.buildings"); },
                          20000));
    EXPECT_EQ(screen->filteredBuildings().size(), w.count("SELECT count(*) FROM public.buildings"));
    screen->chooseStatus(BuildingStatusFilter::active);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && screen->buildings().size() == active; }, 20000));

    // Grouped by district: every building, one group per district.
    QAbstractButton* byDistrict = test::buttonWithTip(screen.get(), "İlçeye Göre Grupla");
    ASSERT_TRUE(byDistrict);
    byDistrict->click();
    // coalesce puts the buildings without a district into one group of their own. For districts A,
    // A and NULL it gives 2 groups, while a plain count(DISTINCT district) skips the NULL and
    // gives 1.
    EXPECT_EQ(screen->groupedView()->groupCount(),
              w.count("SELECT count(DISTINCT coalesce(district, '')) FROM public.buildings WHERE status = 'active'"));
    shot(screen.get(), "building_list_desktop_grouped.png");
    // A second click on the same button switches the grouping off, so that the card view is the
    // one on show after the next line.
    byDistrict->click();
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    shot(screen.get(), "building_list_desktop_cards.png");

    // Nothing matches: the empty state with a zero badge.
    screen->setSearch("zzzz-yok");
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Yapı");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());
    shot(screen.get(), "building_list_desktop_empty.png");
    screen->setSearch("");

    // A technician's buildings opened over the kept list: his filter, no reload.
    ASSERT_FALSE(screen->side().technicians.isEmpty());
    const QString technician = screen->side().technicians.first().id;
    const int fetched = w.b.calls("building-operations", "getActiveBuildings");
    w.routes.navigateToActiveBuildingsWithTechnician(technician);
    // The argument map is empty, so the technician has to come from the route entry made on the
    // line before. This is the path of a list that is still alive when it is opened again for a
    // technician.
    screen->applyArguments({});
    EXPECT_EQ(screen->filters().technicianId, technician);
    for (const Building& b : screen->filteredBuildings())
        EXPECT_EQ(b.primaryTechnicianId, technician);
    // The buildings were loaded already, so taking over the technician's filter must not cost
    // another fetch.
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), fetched);
}

// A technician deactivated through his form stays the technician of his
// buildings until they are handed on: the open list follows at once and
// names him on each of them, marked as deactivated, not as unassigned.
TEST(BuildingListScreen, ADeactivatedTechnicianIsNamedOnHisBuildingsAsPassive)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    const QString ahmet = w.b.server.sql("SELECT id::text FROM public.profiles WHERE name = 'Ahmet Kaya'").text(0, 0);
    const qint64 his = w.count("SELECT count(*) FROM public.buildings WHERE status = 'active' AND primary_technician_id = '" +
                               ahmet.toUtf8() + "'");
    ASSERT_GT(his, 0);
    DataTableView* table = screen->listView()->table();
    // Counts the rows whose technician cell shows exactly the given text. The column is looked up
    // by its key, so moving columns does not matter, and the comparison adds 1 or 0. An exact
    // match keeps the plain name apart from the name with the passive mark.
    const auto named = [&](const QString& name) {
        DataTableModel* model = table->tableModel();
        const int column = model->modelColumnOf("technician");
        int n = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            n += model->data(model->index(row, column), DataTableModel::cellRole).value<TableCell>().text == name;
        return n;
    };
    // The starting point: his buildings carry the plain name. Without this check the later count
    // could not show that the text has changed.
    ASSERT_EQ(named("Ahmet Kaya"), his);

    TechnicianScreenDeps deps = technicianScreenDeps(w.b.registry);
    // The form gets the same provider as the open list. What the save changes in it can then reach
    // the list; with a provider of its own the form would change data the list does not look at.
    deps.technicians = w.technicians.get();
    // The provider is filled first, because the lookup by id two lines below reads from the
    // technicians it holds.
    ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians(true)));
    const std::optional<Technician> shown = w.technicians->getTechnicianById(ahmet);
    ASSERT_TRUE(shown);
    TechnicianFormScreen form(deps, *shown, ScreenContext::page(&w.b.registry));
    form.resize(420, 860);
    form.show();
    ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
    test::shownChild<ToggleSwitch>(&form, QStringLiteral("activeSwitch"))->click();
    test::waitFor(form.saveTechnician());
    EXPECT_EQ(w.b.server.sql("SELECT is_active::text || '|' || status FROM public.profiles WHERE id = $1::uuid",
                             {ahmet.toUtf8()}).text(0, 0),
              "false|inactive");
    // The deactivation must leave the assignment in the database alone. If the backend had cleared
    // it, the list would be right to show the buildings as unassigned, and the next expectation
    // would test something else.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE status = 'active' AND primary_technician_id = '" +
                      ahmet.toUtf8() + "'"),
              his)
        << "the database still gives them to him";
    // No refresh button is pressed between the save and this wait, so the new text can come only
    // from the list reacting to the change by itself.
    EXPECT_TRUE(waitUntil([&] { return named("Ahmet Kaya (Pasif)") == his; })) << "the list follows without a refresh";
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen); }, 20000));
    shot(screen.get(), "building_list_desktop_passive_technician.png");
}

TEST(BuildingListScreen, AReturnWithinHalfAnHourShowsTheCopyAndTheViewAsItWasLeft)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    // The sort, its direction, the grouping and the maintenance filter are moved away from what a
    // fresh list shows, so finding them again later proves they were kept. One toggle ends in
    // descending order, which is why ascending is expected to be false afterwards.
    screen->chooseSort(BuildingSort::elevatorCount);
    screen->toggleSortDirection();
    QAbstractButton* byDistrict = test::buttonWithTip(screen.get(), "İlçeye Göre Grupla");
    ASSERT_TRUE(byDistrict);
    byDistrict->click();
    screen->chooseMaintenance(PeriodicMaintenanceFilter::notCompleted);
    // Copied before the screen is destroyed, since its size is compared with that of the second
    // screen.
    const QList<Building> before = screen->filteredBuildings();
    screen->leave();
    screen.reset();

    const int loads = w.b.calls("building-operations", "getActiveBuildings");
    // The two counters are kept apart because the kept copy covers the buildings but not their
    // periodic summaries. On return the first number has to stand still while the second has to
    // grow.
    const int summaries = w.b.calls("building-operations", "getPeriodicSummaryForBuildings");
    // No navigation this time: the new screen stands on the entry the first one left, which is
    // where the view's state is found.
    auto again = w.list(false);
    // Checked without a wait: the copy and the restored view have to be there as soon as the
    // screen is shown, before a backend answer could have arrived.
    EXPECT_TRUE(again->store().isShowingCachedData());
    EXPECT_FALSE(again->buildings().isEmpty());
    EXPECT_EQ(again->filters().sortBy, BuildingSort::elevatorCount);
    EXPECT_FALSE(again->filters().ascending);
    EXPECT_TRUE(again->isGrouped("groupByDistrict"));
    EXPECT_EQ(again->filters().maintenance, PeriodicMaintenanceFilter::notCompleted);
    // The counter is part of the condition because a list shown from the copy may count as settled
    // before the request for the summaries has gone out. With the maintenance filter on, the
    // filtered size is meaningful only once they are there.
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*again) &&
                                       w.b.calls("building-operations", "getPeriodicSummaryForBuildings") > summaries; },
                          20000));
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), loads);
    EXPECT_EQ(again->filteredBuildings().size(), before.size());

    // The refresh fetches again.
    test::waitFor(again->refreshData());
    // Exactly one more fetch: an explicit refresh goes past the copy even though that copy is
    // still fresh, and does not ask twice.
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), loads + 1);
}

TEST(BuildingListScreen, ExportsWriteTheWholeListAndAFailedBatchWritesNothing)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    const int total = int(screen->filteredBuildings().size());

    test::waitFor(screen->exportToExcel());
    ASSERT_EQ(w.save.proposed.size(), 1);
    // The name carries the chosen status and the firm's date of today. On 5 March 2026 it is
    // "Aktif_Yapilar_Durum_ Aktif_05_03_2026.xlsx"; the blank after "Durum_" belongs to it.
    EXPECT_EQ(w.save.proposed.first(),
              "Aktif_Yapilar_Durum_ Aktif_" + FirmTime::today().toString("dd_MM_yyyy") + ".xlsx");
    EXPECT_EQ(w.snack(screen.get()), "Excel dosyası başarıyla kaydedildi");
    const xlsx::Workbook book = xlsx::read(w.dir.path() + "/" + w.save.proposed.first());
    const xlsx::Sheet& sheet = book.sheets.first();
    EXPECT_EQ(sheet.text("A1"), "Yapı Adı");
    // One heading row and one row for each listed building: 12 buildings give 13 rows. The file is
    // read back from disk, so this covers the writing and not merely the success message.
    EXPECT_EQ(sheet.rowCount(), total + 1);

    test::waitFor(screen->exportToPdf());
    EXPECT_EQ(w.snack(screen.get()), "PDF dosyası başarıyla kaydedildi");
    EXPECT_TRUE(QFile::exists(w.dir.path() + "/" + w.save.proposed.last()));

    w.save.cancel = true;
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(w.snack(screen.get()), "Excel kaydetme iptal edildi");
    w.save.cancel = false;

    // A batch the backend does not deliver: an error, and no save dialog at all.
    const int offered = int(w.save.proposed.size());
    w.b.server.faults().failAction("building-operations", "getExportData", "Function down", 200);
    // Both exports fetch their data before they ask where to save. A failed fetch therefore ends
    // with a message, and the user is not asked for a place for a file that will not be written.
    test::waitFor(screen->exportToExcel());
    EXPECT_TRUE(w.snack(screen.get()).startsWith("Hata: Veri alınırken hata oluştu: ")) << w.snack(screen.get()).toStdString();
    test::waitFor(screen->exportToPdf());
    EXPECT_TRUE(w.snack(screen.get()).startsWith("PDF export hatası: Veri alınırken hata oluştu: "));
    EXPECT_EQ(w.save.proposed.size(), offered);
    // The fault has to go before the next step, which is about an empty list and would otherwise
    // run with a failing backend.
    w.b.server.faults().clearAll();

    screen->setSearch("zzzz-yok");
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(w.snack(screen.get()), "Çıktı alınacak yapi bulunamadı");
    EXPECT_EQ(w.save.proposed.size(), offered);
}

TEST(BuildingListScreen, SmallScreenListAndItsFilterDialog)
{
    BuildingWorld w;
    // Built here and not through list(), which makes the desktop form: false chooses the small
    // layout, and the page context has no route stack behind it.
    auto screen = std::make_unique<ActiveBuildingsScreen>(w.deps(), false, ScreenContext::page(&w.b.registry));
    screen->resize(420, 860);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    // The small list starts with at most 50 rows: 120 filtered buildings give 50, 12 give 12. The
    // type is spelled out because std::min needs both arguments to be of one type.
    EXPECT_EQ(screen->mobileModel()->rowCount(), std::min<qsizetype>(50, screen->filteredBuildings().size()));
    // The active status the screen starts with does not count as a filter. Once the status is
    // changed to all buildings further down, the count is 1.
    EXPECT_EQ(screen->activeFilterCount(), 0);
    shot(screen.get(), "building_list_small_list.png");
    // The view switch: two cards a row, then one row a line again.
    auto* viewSwitch = screen->findChild<QToolButton*>("viewMode");
    ASSERT_TRUE(viewSwitch);
    // Two cards share a line when their tops agree and the second begins past the first one's
    // right edge. QRect::right() is left + width - 1, so a card at 10 with a width of 190 ends at
    // 199 and the next may begin at 200. The height separates cards from the 104 high rows.
    const auto twoARow = [&] {
        const QRect first = screen->mobileList()->cardRect(0);
        const QRect second = screen->mobileList()->cardRect(1);
        return first.top() == second.top() && second.left() > first.right() && first.height() == 150;
    };
    viewSwitch->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isListView() && twoARow(); }));
    shot(screen.get(), "building_list_small_cards.png");
    viewSwitch->click();
    ASSERT_TRUE(waitUntil([&] { return screen->isListView() && !twoARow(); }));
    EXPECT_EQ(screen->mobileList()->cardRect(0).height(), 104);
    EXPECT_GT(screen->mobileList()->cardRect(1).top(), screen->mobileList()->cardRect(0).bottom());
    // Leaves the card view on for the dialog steps; these look at filters and loaded buildings,
    // which do not depend on the view.
    viewSwitch->click();

    // "Iptal" keeps every filter; "Uygula" hands the choices over and reloads.
    AppDialog* dialog = screen->showFilterDialog();
    // The dialog works on choices of its own until it is answered. Entry 0 of the box stands for
    // all statuses, which the applied answer below confirms; as elsewhere the signal is sent by
    // hand because setting the index does not send it.
    auto* status = dialog->findChild<QComboBox*>("status");
    ASSERT_TRUE(status);
    status->setCurrentIndex(0);
    emit status->activated(0);
    answer(dialog, "Iptal");
    EXPECT_EQ(screen->filters().status, BuildingStatusFilter::active);
    // The dialog is opened anew and its box looked up again, since the earlier pointer belongs to
    // the dialog that was answered.
    dialog = screen->showFilterDialog();
    status = dialog->findChild<QComboBox*>("status");
    status->setCurrentIndex(0);
    emit status->activated(0);
    answer(dialog, "Uygula");
    EXPECT_EQ(screen->filters().status, BuildingStatusFilter::all);
    EXPECT_EQ(screen->activeFilterCount(), 1);
    // The status reaches the backend, so the wait is for the number of all buildings and not just
    // for a quiet screen.
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) &&
                                       screen->buildings().size() == w.count("SELECT count(*) FROM public.buildings"); },
                          20000));
}

TEST(EditBuildingScreen, TheStatusSwitchAloneAndAClearedTaxNumberAreSaved)
{
    BuildingWorld w;
    // The demo data writes provinces as the province list does (capitals).
    w.b.server.sql("UPDATE public.buildings SET tax_number = '1234567890' "
                   "WHERE id = (SELECT id FROM public.buildings WHERE status = 'active' ORDER BY name LIMIT 1)");
    // Picks the row updated just above, as the condition, the order and the limit are the same. It
    // is read after the update, so the tax number is in the record the form starts from.
    const Building stored = w.buildingWhere("status = 'active'");
    ASSERT_TRUE(stored.taxNumber);
    w.routes.navigateToEditBuilding(stored);
    auto screen = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                       ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings,
                                                                                    &w.b.registry));
    screen->resize(1300, 800);
    screen->show();
    // The province list arrives after the form is shown. The button is looked at afterwards, so
    // the check also covers that filling the place fields does not count as a change of the
    // user's.
    ASSERT_TRUE(waitUntil([&] { return !CityDataHelper::getCityNames().isEmpty(); }, 10000));
    BusyButton* save = test::shownChild<BusyButton>(screen.get(), "saveButton");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->label(), "Henüz Değişiklik Yapılmadı");
    shot(screen.get(), "building_edit_desktop.png");

    // Only the switch: the save goes through and the building is inactive.
    ToggleSwitch* status = test::shownChild<ToggleSwitch>(screen.get(), "statusSwitch");
    ASSERT_TRUE(status);
    status->click();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->label(), "Değişiklikleri Kaydet");
    // A demo building that breaks a form rule would make the save return false without a reason.
    // The other branch fails the test with the rule's messages, so bad demo data is not mistaken
    // for a broken save.
    if (screen->validate().isEmpty()) {
        EXPECT_TRUE(test::waitFor(screen->saveChanges()));
        // The two columns are joined without a separator: false and inactive become
        // "falseinactive". Both have to change together, since the switch stands for the flag and
        // for the status.
        EXPECT_EQ(w.b.server.sql("SELECT is_active::text || status FROM public.buildings WHERE id = $1::uuid",
                                 {stored.id.toUtf8()}).text(0, 0),
                  "falseinactive");
        // Saved: the detail of the saved record opens.
        ASSERT_TRUE(w.routes.stack().currentEntry());
        EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::detail);
    } else {
        ADD_FAILURE() << "demo building fails validation: " << screen->validate().join(", ").toStdString();
    }
}

// Two forms opened on one building: the first saves a new maintenance
// number; the second, read before that and changed only in its address, is
// refused with the reason instead of putting the old number back, and takes
// the newer values on the user's word, after which its address is saved
// beside the first one's number.
TEST(EditBuildingScreen, AFormReadBeforeAnotherSaveIsRefusedAndTakesTheNewerValues)
{
    BuildingWorld w;
    // One record serves both forms, so both start from the same saved version. That is what makes
    // the second one outdated as soon as the first has been saved.
    const Building stored = w.buildingWhere("status = 'active'");
    const auto open = [&] {
        auto screen = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                           ScreenContext::page(&w.b.registry));
        screen->resize(430, 900);
        screen->show();
        return screen;
    };
    const std::unique_ptr<EditBuildingScreen> first = open();
    const std::unique_ptr<EditBuildingScreen> second = open();
    ASSERT_TRUE(waitUntil([&] { return !CityDataHelper::getCityNames().isEmpty(); }, 10000));
    // The column name is pasted into the SQL because an identifier cannot be a bound parameter;
    // the id is bound. Each call asks the database afresh, which lets the waits below poll it.
    const auto column = [&](const char* name) {
        return w.b.server.sql("SELECT " + QByteArray(name) + " FROM public.buildings WHERE id = $1::uuid",
                              {stored.id.toUtf8()})
            .text(0, 0);
    };
    // A real click, so it has an effect only on an enabled button and follows the user's path. It
    // does not wait for the save; the tests watch the database or the dialog for the outcome.
    const auto save = [](EditBuildingScreen* screen) {
        QTest::mouseClick(test::shownChild<BusyButton>(screen, "saveButton"), Qt::LeftButton);
    };

    QLineEdit* number = test::shownChild<QLineEdit>(first.get(), "maintenanceNumber");
    ASSERT_TRUE(number);
    number->selectAll();
    QTest::keyClicks(number, "BK-777");
    save(first.get());
    // The first save must have reached the database before the second is sent. Otherwise the
    // second form might still hold the current version and would rightly be accepted.
    ASSERT_TRUE(waitUntil([&] { return column("maintenance_number") == "BK-777"; }));

    auto* address = test::shownChild<QPlainTextEdit>(second.get(), "address");
    ASSERT_TRUE(address);
    address->moveCursor(QTextCursor::End);
    QTest::keyClicks(address, " Kat 2");
    save(second.get());
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Kayıt Değişti");
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.join('\n').contains(SavedVersion::changedLead)) << texts.join(" | ").toStdString();
    EXPECT_EQ(column("maintenance_number"), "BK-777") << "the stale form put the old number back";
    // The refusal covers the whole record: the second form's address was not written either,
    // although nobody else had touched that field.
    EXPECT_EQ(column("address"), stored.address);

    answer(dialog, "Güncel Değerleri Yükle");
    QLineEdit* secondNumber = test::shownChild<QLineEdit>(second.get(), "maintenanceNumber");
    ASSERT_TRUE(waitUntil([&] { return secondNumber->text() == "BK-777"; }));
    // Loading the newer values replaced the text typed before, so it is typed again. Had the first
    // text been kept, the address would end in " Kat 2 Kat 2" and the wait below would run out.
    address->moveCursor(QTextCursor::End);
    QTest::keyClicks(address, " Kat 2");
    save(second.get());
    ASSERT_TRUE(waitUntil([&] { return column("address") == stored.address + " Kat 2"; }));
    EXPECT_EQ(column("maintenance_number"), "BK-777");
}

TEST(EditBuildingScreen, OpenedFromTheDetailItHoldsItsPlaceAndTheSaveLeavesListThenDetail)
{
    BuildingWorld w;
    const Building stored = w.buildingWhere("status = 'active'");
    ASSERT_FALSE(stored.province.isEmpty());
    ASSERT_FALSE(stored.district.isEmpty());
    const std::unique_ptr<MasterDesktopLayout> shown = w.desktopFrame({1500, 950});
    MasterDesktopLayout& frame = *shown;
    // The argument is a null pointer whose type alone matters: it lets the compiler deduce T,
    // because explicit template arguments are awkward to give to a lambda. The result is null
    // while the frame shows a screen of another type. The body is asked anew on each call, as
    // navigation replaces it.
    const auto body = [&frame]<typename T>(T*) { return qobject_cast<T*>(frame.body()); };
    const auto detail = [&] { return body(static_cast<BuildingDetailScreen*>(nullptr)); };
    const auto form = [&] { return body(static_cast<EditBuildingScreen*>(nullptr)); };

    w.routes.navigateTo(ManagerRoute::buildings);
    // The anchor for the stack checks at the end. With the list at index n the detail is at n + 1
    // and the form comes after it.
    const int listIndex = w.routes.stack().currentIndex();
    w.routes.navigateToBuildingDetail(stored);
    ASSERT_TRUE(waitUntil([&] { return detail() && BuildingWorld::detailSettled(*detail()); }, 20000));
    detail()->editBuilding();

    // The detail's own saved state stays with the detail: the form opens with the stored place.
    ASSERT_TRUE(waitUntil([&] { return form() && !CityDataHelper::getCityNames().isEmpty(); }, 10000));
    // Lets work that was queued when the provinces arrived run before the fields are read.
    QCoreApplication::processEvents();
    EditBuildingScreen* edit = form();
    EXPECT_EQ(edit->selectedProvince().value_or("<none>"), stored.province);
    EXPECT_EQ(edit->selectedDistrict().value_or("<none>"), stored.district);
    auto* province = test::shownChild<QComboBox>(edit, "province");
    auto* district = test::shownChild<QComboBox>(edit, "district");
    ASSERT_TRUE(province && district);
    EXPECT_EQ(province->currentText(), stored.province);
    EXPECT_EQ(district->currentText(), stored.district);
    frame.grab().save(shotPath("building_edit_from_detail.png"));

    // A failed check shows its message; changing the field takes it away.
    QLineEdit* name = test::shownChild<QLineEdit>(edit, "name");
    ASSERT_TRUE(name);
    name->clear();
    // A typed key counts as an edit by the user, while clear() and setText() do not send
    // textEdited. The blank is typed and removed so that the field has been edited and is empty
    // when it is checked.
    QTest::keyClicks(name, " ");
    name->clear();
    EXPECT_FALSE(edit->validate().isEmpty());
    QLabel* nameError = edit->findChild<QLabel*>("nameError");
    // isVisibleTo(edit) asks whether the label would be seen inside the form, whatever the state
    // of the windows around it.
    EXPECT_TRUE(nameError->isVisibleTo(edit));
    name->setText(stored.name);
    // setText() leaves the cursor at the end, so the typed text is appended and the name becomes
    // the stored one plus " Yeni", which is also what the database check expects.
    QTest::keyClicks(name, " Yeni");
    EXPECT_FALSE(nameError->isVisibleTo(edit));
    edit->chooseProvince(std::nullopt);
    EXPECT_FALSE(edit->validate().isEmpty());
    QLabel* provinceError = edit->findChild<QLabel*>("provinceError");
    EXPECT_TRUE(provinceError->isVisibleTo(edit));
    // The province goes first, because choosing another one clears the district. In the other
    // order the district chosen here would be lost.
    edit->chooseProvince(stored.province);
    edit->chooseDistrict(stored.district);
    EXPECT_FALSE(provinceError->isVisibleTo(edit));
    EXPECT_FALSE(edit->findChild<QLabel*>("districtError")->isVisibleTo(edit));

    // Saved: the saved record's detail stands where the old one was; Back leads to the list.
    QAbstractButton* save = test::shownChild<BusyButton>(edit, "saveButton");
    ASSERT_TRUE(save);
    save->click();
    ASSERT_TRUE(waitUntil([&] { return detail() && BuildingWorld::detailSettled(*detail()); }, 20000));
    EXPECT_EQ(w.b.server.sql("SELECT name || '/' || province || '/' || district FROM public.buildings WHERE id = $1::uuid",
                             {stored.id.toUtf8()}).text(0, 0),
              stored.name + " Yeni/" + stored.province + "/" + stored.district);
    EXPECT_EQ(detail()->building().name, stored.name + " Yeni");
    // The saved record's detail takes the place of the old one. With the list at index 3 the
    // current index is 4 and the stack has 5 entries, so neither the form nor a second detail is
    // left for Back or Forward to reach.
    EXPECT_EQ(w.routes.stack().currentIndex(), listIndex + 1);
    EXPECT_EQ(w.routes.stack().entries().size(), listIndex + 2);
    emit frame.header()->backClicked();
    ASSERT_TRUE(waitUntil([&] { return !detail() && !form(); }));
    EXPECT_EQ(w.routes.stack().currentIndex(), listIndex);
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::list);
}

TEST(EditBuildingScreen, FieldRulesValidationResetAndAnotherBuildingsState)
{
    BuildingWorld w;
    // Gives the building a place whose two names are in the province list in capitals. The part on
    // letter case further down relies on exactly these two names.
    w.b.server.sql("UPDATE public.buildings SET province = 'İZMİR', district = 'BORNOVA' "
                   "WHERE id = (SELECT id FROM public.buildings WHERE status = 'active' ORDER BY name LIMIT 1)");
    Building stored = w.buildingWhere("status = 'active'");
    // Set in the local record only; the database keeps what it had. The form works from the record
    // it is given, and this test does not save successfully, so the two need not agree.
    stored.taxNumber = "555";
    auto screen = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                       ScreenContext::page(&w.b.registry));
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !CityDataHelper::getCityNames().isEmpty(); }, 10000));

    // Typing the stored value back keeps the flag; "Temizle" clears it.
    QLineEdit* name = test::shownChild<QLineEdit>(screen.get(), "name");
    QLineEdit* maintenance = test::shownChild<QLineEdit>(screen.get(), "maintenanceNumber");
    QLineEdit* tax = test::shownChild<QLineEdit>(screen.get(), "taxNumber");
    QAbstractButton* save = test::shownChild<BusyButton>(screen.get(), "saveButton");
    ASSERT_TRUE(name && maintenance && tax && save);
    QTest::keyClicks(name, "x");
    EXPECT_TRUE(screen->changesMade());
    // After Backspace the text equals the stored one again, and the form still counts as changed:
    // the flag remembers that something was edited and does not compare values. A reset is what
    // takes it back.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(screen->changesMade());
    screen->resetForm();
    EXPECT_FALSE(screen->changesMade());
    EXPECT_FALSE(save->isEnabled());
    screen->chooseType(stored.type); // the same type counts
    EXPECT_TRUE(screen->changesMade());

    // Another province always clears the district.
    const QStringList provinces = CityDataHelper::getCityNames();
    ASSERT_GT(provinces.size(), 1);
    // A province that differs from the stored one: the first of the list, or the second when the
    // first is the stored one. That is why at least two are required.
    const QString other = provinces.first() == stored.province ? provinces[1] : provinces.first();
    screen->chooseProvince(other);
    EXPECT_FALSE(screen->selectedDistrict());
    EXPECT_EQ(screen->districtChoices(), CityDataHelper::getDistrictsByCity(other));
    EXPECT_TRUE(screen->validate().contains("İlçe seçiniz"));

    // Blank required fields stop the save before anything is sent.
    screen->resetForm();
    name->setText("   ");
    maintenance->setText("");
    const int sent = w.b.calls("building-operations", "updateBuilding");
    // Marks the form as changed, so that what stops the save is the blank fields and not a form
    // without changes.
    screen->chooseType(stored.type);
    EXPECT_FALSE(test::waitFor(screen->saveChanges()));
    // The check runs before anything is sent, which the return value alone would not show: a
    // refusal by the backend gives false as well.
    EXPECT_EQ(w.b.calls("building-operations", "updateBuilding"), sent);
    EXPECT_TRUE(screen->findChild<QLabel*>("nameError")->isVisibleTo(screen.get()));

    // A blank tax number clears the stored one; the name keeps its spaces.
    screen->resetForm();
    name->setText(" " + stored.name + " ");
    tax->setText("  ");
    // The record is put together from the fields without sending it, so the rules can be read
    // directly: a tax number of blanks becomes no value, while the spaces around the name stay.
    const Building updated = screen->updatedRecord();
    EXPECT_FALSE(updated.taxNumber);
    EXPECT_EQ(updated.name, " " + stored.name + " ");
    shot(screen.get(), "building_edit_small.png");

    // Stored names that differ from the list only in letter case still select.
    Building odd = stored;
    odd.province = "İzmir";
    odd.district = "Bornova";
    // The service is null because this form and the two others built this way below are only
    // looked at and not saved.
    EditBuildingScreen oddScreen(odd, nullptr, ScreenContext::page(&w.b.registry));
    // Upper-casing without regard to Turkish turns "İzmir" into "İZMIR" with a dotless I, which is
    // not "İZMİR". The match therefore has to follow the Turkish pair i and İ to find the entry.
    ASSERT_TRUE(waitUntil([&] { return oddScreen.selectedProvince() == QString("İZMİR"); }, 10000));
    EXPECT_EQ(oddScreen.selectedDistrict().value_or(QString()), "BORNOVA");
    // A province that is not in the list selects nothing, and the district goes with it even
    // though its own name is a real one.
    odd.province = "Atlantis";
    EditBuildingScreen unknown(odd, nullptr, ScreenContext::page(&w.b.registry));
    ASSERT_TRUE(waitUntil([&] { return !unknown.selectedProvince(); }, 10000));
    EXPECT_FALSE(unknown.selectedDistrict());

    // A saved state of another building is not taken.
    w.routes.navigateToEditBuilding(stored);
    // The current entry now holds a state that names another building. Taking it would put "Başka"
    // into this building's form, and a save would write it to the wrong record.
    w.routes.updateCurrentState({{"buildingId", "other"}, {"name", "Başka"}});
    EditBuildingScreen desktop(stored, nullptr, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    desktop.show();
    // A saved state is taken up after the screen is shown, so the event loop gets its turn first.
    // Reading the field at once could pass before a wrong state had been applied.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QLineEdit* desktopName = test::shownChild<QLineEdit>(&desktop, "name");
    ASSERT_TRUE(desktopName);
    EXPECT_EQ(desktopName->text(), stored.name);
}

namespace {

// The periodic calendar's rows as shown: each month's name and its "done/counted".
QList<std::pair<QString, QString>> calendarRows(AppDialog* calendar)
{
    // Matches a label that is nothing but two numbers around a slash, such as 2/3. The anchors
    // keep out longer texts that merely contain such a pair.
    static const QRegularExpression count(QStringLiteral("^\\d+/\\d+$"));
    QList<std::pair<QString, QString>> rows;
    for (QFrame* row : calendar->findChildren<QFrame*>("calendarRow")) {
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        QString done;
        for (QLabel* l : labels)
            if (count.match(l->text()).hasMatch())
                done = l->text();
        // The first label of the row is taken as the month's name. A row without a count keeps an
        // empty second part, so it still appears and the number of rows stays right.
        rows.append({labels.isEmpty() ? QString() : labels.first()->text(), done});
    }
    return rows;
}

// The calendar as the manager opens it from the detail, its rows read, closed again.
QList<std::pair<QString, QString>> openCalendar(BuildingDetailScreen& screen)
{
    auto* button = screen.findChild<QToolButton*>("calendarButton");
    // EXPECT with an early return replaces ASSERT, which a function with a return value cannot
    // use. The empty list returned then fails the callers' check for twelve rows before they index
    // into it.
    EXPECT_TRUE(button);
    if (!button)
        return {};
    QTest::mouseClick(button, Qt::LeftButton);
    AppDialog* calendar = openDialog();
    EXPECT_TRUE(calendar);
    if (!calendar)
        return {};
    const auto rows = calendarRows(calendar);
    answer(calendar, "Kapat");
    // Waits for the dialog to close, so that the next openDialog() does not come upon this one.
    waitUntil([&] { return !calendar->isVisible(); });
    return rows;
}

// The expected heading of a calendar row: 1 January 2027 gives "Ocak 2027". The day must be a
// valid date, since month() is 0 for an invalid one and the index would then be -1.
QString monthTitle(const QDate& day)
{
    static const char* const names[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs",  "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    return QString::fromUtf8(names[day.month() - 1]) + " " + QString::number(day.year());
}

} // namespace

// The periodic calendar starts at the firm's month of today and runs back
// over the year's end; a visit just after the firm's midnight of the 1st (the
// day before in UTC) is that month's, one just before it the month before's.
TEST(BuildingDetailScreen, ThePeriodicCalendarCountsVisitsInTheFirmsMonths)
{
    BuildingWorld w;
    const Building building = w.buildingWhere(
        "status = 'active' AND is_active AND id IN (SELECT building_id FROM public.elevators WHERE include_in_maintenance)");
    const QString elevator = w.b.server.sql("SELECT id FROM public.elevators WHERE building_id = $1::uuid ORDER BY id LIMIT 1",
                                            {building.id.toUtf8()}).text(0, 0);
    // The moments at which month arithmetic tends to slip: both sides of a new year, the last day
    // of a long and of a short month, a leap day, and half past midnight on a 1st. At 00:30 on 1
    // January 2027 in the firm's time the UTC date is still 31 December 2026.
    const QDateTime nows[] = {
        FirmTime::wallTime(QDate(2026, 12, 29), QTime(10, 0)), FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 30)),
        FirmTime::wallTime(QDate(2027, 1, 31), QTime(10, 0)),  FirmTime::wallTime(QDate(2027, 2, 28), QTime(10, 0)),
        FirmTime::wallTime(QDate(2028, 2, 29), QTime(10, 0)),  FirmTime::wallTime(QDate(2027, 3, 1), QTime(0, 30)),
        FirmTime::wallTime(QDate(2027, 3, 31), QTime(10, 0)),
    };
    for (const QDateTime& now : nows) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        // The fixed clock holds for one turn of the loop. It has to be set before a screen is
        // built, and the screen is dropped at the end of the turn while the clock still stands.
        FirmTime::FixedNow clock(now);
        // Counting back starts from the 1st, because a day such as the 31st does not exist in the
        // month before and would be moved.
        const QDate first(now.date().year(), now.date().month(), 1);
        // one periodic visit an elevator a month: the two months are the test's
        w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1 AND is_periodic AND "
                       "((date >= $2::timestamptz AND date < $3::timestamptz) OR make_date(maintenance_year, maintenance_month, 1) "
                       "IN ($4::date, $5::date))",
                       {elevator.toUtf8(), FirmTime::toWire(FirmTime::dayStart(first.addMonths(-1))).toUtf8(),
                        FirmTime::toWire(FirmTime::dayStart(first.addMonths(1))).toUtf8(),
                        first.addMonths(-1).toString(Qt::ISODate).toUtf8(), first.toString(Qt::ISODate).toUtf8()});
        auto screen = w.detail(building, true);
        // The baseline is read after the two months have been emptied for this elevator. The
        // building's other elevators may still have visits in them, so the later checks expect one
        // more than before and not a fixed number.
        const auto before = openCalendar(*screen);
        ASSERT_EQ(before.size(), 12);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(before[i].first, monthTitle(first.addMonths(-i))) << i;
        // the month's first minutes and the last minutes of the month before
        for (const QDateTime& visit : {FirmTime::wallTime(first, QTime(0, 10)), FirmTime::wallTime(first.addDays(-1), QTime(23, 50))})
            w.b.server.sql("INSERT INTO public.maintenances (elevator_id, date, status, is_periodic, start_time, end_time) "
                           "VALUES ($1, $2::timestamptz, 'completed', true, $2::timestamptz, $2::timestamptz + interval '5 minutes')",
                           {elevator.toUtf8(), FirmTime::toWire(visit).toUtf8()});
        screen = w.detail(building, true);
        const auto after = openCalendar(*screen);
        ASSERT_EQ(after.size(), 12);
        // Takes the number before the slash: "2/3" gives 2.
        const auto done = [](const QString& count) { return count.section('/', 0, 0).toInt(); };
        EXPECT_EQ(done(after[0].second), done(before[0].second) + 1) << "this month's first minutes";
        EXPECT_EQ(done(after[1].second), done(before[1].second) + 1) << "the month before's last minutes";
        // The other ten rows are compared as whole texts, so a visit that slipped into a wrong
        // month, or a changed second number, would show here.
        for (int i = 2; i < 12; ++i)
            EXPECT_EQ(after[i].second, before[i].second) << i;
        screen.reset();
    }
}

TEST(BuildingDetailScreen, ShowsTheBuildingItsPeopleHistoryAndElevatorGroupsAndOpensItsPages)
{
    BuildingWorld w;
    const Building building =
        w.buildingWhere("status = 'active' AND is_active AND manager_id IS NOT NULL AND primary_technician_id IS NOT NULL "
                        "AND id IN (SELECT building_id FROM public.elevators)");
    // Every elevator without a block: one group, "Bloksuz Asansörler".
    w.b.server.sql("UPDATE public.elevators SET block_id = NULL WHERE building_id = $1::uuid", {building.id.toUtf8()});
    w.routes.navigateToBuildingDetail(building);
    auto screen = w.detail(building, true);
    const qint64 elevators = w.count("SELECT count(*) FROM public.elevators WHERE building_id = '" + building.id.toUtf8() + "'");
    ASSERT_EQ(screen->elevators()->size(), elevators);
    int grouped = 0;
    for (const BlockGroup& g : screen->groups())
        grouped += int(g.elevators.size());
    // Compares the sum over the groups with the database, so an elevator that is dropped or listed
    // in two groups changes the total.
    EXPECT_EQ(grouped, elevators);
    ASSERT_FALSE(screen->groups().isEmpty());
    EXPECT_FALSE(screen->groups().last().block);
    EXPECT_EQ(screen->findChildren<QWidget*>("elevatorTile").size(), elevators);
    const QList<QLabel*> headers = screen->findChildren<QLabel*>("blockHeader");
    // One heading for each block and one for the elevators without a block: a building with 2
    // blocks shows 3. The blocks keep their headings although the update above left them without
    // elevators.
    ASSERT_EQ(headers.size(), screen->blocks()->size() + 1);
    EXPECT_EQ(headers.last()->text(), "Bloksuz Asansörler");
    // The building's blocks are left without elevators and say so.
    EXPECT_EQ(screen->findChildren<QLabel*>("emptyBlock").size(), screen->blocks()->size());
    for (const Maintenance& m : *screen->recentMaintenances())
        EXPECT_EQ(m.status, MaintenanceStatus::COMPLETED);
    for (const Issue& i : *screen->recentIssues())
        EXPECT_EQ(i.status, IssueStatus::resolved);
    EXPECT_LE(screen->recentMaintenances()->size(), 3);
    EXPECT_EQ(w.value(screen.get(), "Bina Durumu"), "Aktif");
    EXPECT_EQ(w.value(screen.get(), "Blok Sayısı"), QString::number(screen->blocks()->size()));
    EXPECT_EQ(w.value(screen.get(), "Ad Soyad"), building.manager->fullName);
    EXPECT_TRUE(screen->findChild<QLabel*>("technicianName"));
    for (const char* button : {"deactivateButton", "editButton", "reassignButton", "assignTechnicianButton",
                               "addElevatorButton", "removeTechnicianButton"})
        EXPECT_TRUE(screen->findChild<QAbstractButton*>(button)) << button;
    shot(screen.get(), "building_detail_desktop.png");
    EXPECT_EQ(screen->viewState().value("buildingId").toString(), building.id);

    // The calendar: twelve months of this building's periodic records.
    QCoro::connect(screen->showPeriodicMaintenanceCalendar(), screen.get(), [] {});
    AppDialog* calendar = openDialog();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->objectName(), "periodicCalendarDialog");
    const bool anyPeriodic = w.count("SELECT count(*) FROM public.maintenances m JOIN public.elevators e ON e.id = "
                                     "m.elevator_id WHERE m.is_periodic AND e.building_id = '" +
                                     building.id.toUtf8() + "'") > 0;
    // A building with no periodic record shows no rows at all, rather than twelve empty ones.
    EXPECT_EQ(calendar->findChildren<QFrame*>("calendarRow").size(), anyPeriodic ? 12 : 0);
    calendar->grab().save(shotPath("building_detail_calendar.png"));
    answer(calendar, "Kapat");

    // Each action takes the manager to its page.
    struct Step {
        const char* button;
        ManagerRoute route;
        QString screenType;
    };
    for (const Step& step : {Step{"editButton", ManagerRoute::buildings, ScreenTypes::edit},
                             Step{"reassignButton", ManagerRoute::reassignBuildingManager, ScreenTypes::reassign},
                             Step{"assignTechnicianButton", ManagerRoute::buildingAssignment, ScreenTypes::assignment},
                             Step{"addElevatorButton", ManagerRoute::addOutsideElevator, ScreenTypes::create}}) {
        // There is no way back between the steps. The test owns the screen, so it stays usable
        // while the route stack grows, and each check looks at the entry on top.
        screen->findChild<QAbstractButton*>(step.button)->click();
        EXPECT_EQ(w.routes.currentRoute(), step.route) << step.button;
        EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), step.screenType) << step.button;
    }
    screen->openMaintenanceHistory();
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::maintenanceHistory);
    screen->openIssueHistory();
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::issueHistory);
    screen->navigateToCustomerDetail();
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::customers);
    // The entry carries the signed-in manager's own id under this key.
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("technicianId").toString(), w.auth->currentUser()->id);
    screen->openElevator(screen->elevators()->first());
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::elevators);

    // The address opens the map search at the building's coordinates; a map
    // that cannot be opened says so.
    DetailOpener opener;
    UrlOpener::setShared(&opener);
    test::waitFor(screen->openAddressNavigation());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().toString().contains("/maps/search/")) << opener.opened.first().toString().toStdString();
    EXPECT_EQ(w.snack(screen.get()), building.name + " koordinatları Google Maps'te açıldı");
    opener.works = false;
    test::waitFor(screen->openAddressNavigation());
    // the link that would not open is the log's, not the user's
    EXPECT_EQ(w.snack(screen.get()), "Navigasyon başlatılırken hata oluştu: Harita uygulaması açılamadı");
    // Put back before opener goes out of scope, since the shared pointer would otherwise point to
    // a destroyed object.
    UrlOpener::setShared(nullptr);

    // The technician leaves the building, without a question.
    const QString technician = building.primaryTechnicianId;
    screen->findChild<QAbstractButton*>("removeTechnicianButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>("noTechnician") != nullptr; }, 20000));
    EXPECT_EQ(w.snack(screen.get()), "Teknisyen başarıyla kaldırıldı");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE primary_technician_id IS NOT NULL AND id = '" +
                      building.id.toUtf8() + "'"),
              0);
    // The link is stored on both sides, in the building's column and in the list on the
    // technician's profile, and both have to go. The boolean is not cast to text here, so
    // PostgreSQL's short form "f" is expected where casts elsewhere give "false".
    EXPECT_EQ(w.b.server.sql("SELECT $2 = ANY (building_ids) FROM public.profiles WHERE id = $1::uuid",
                             {technician.toUtf8(), building.id.toUtf8()}).text(0, 0),
              "f");
    EXPECT_EQ(screen->findChild<QAbstractButton*>("assignTechnicianButton")->text(), "Teknisyen Ata");
}

TEST(BuildingDetailScreen, DeactivationAsksForAReasonAndLeavesAPassiveBuildingWithoutItsActions)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("status = 'active' AND is_active AND primary_technician_id IS NOT NULL");
    w.routes.navigateToBuildingDetail(building);
    auto screen = w.detail(building, true);
    const int history = int(screen->recentMaintenances()->size());

    // A blank reason stops at the dialog; a failing backend reports and keeps the building.
    QCoro::connect(screen->showDeactivateDialog(), screen.get(), [] {});
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->findChild<QPlainTextEdit*>("deactivationReason")->setPlainText("   ");
    answer(dialog, "Deaktif Et");
    EXPECT_EQ(w.snack(screen.get()), "Lütfen deaktivasyon sebebi giriniz");
    // The dialog stays open after a blank reason, so it can be corrected in place; the next
    // attempt below uses the same dialog.
    EXPECT_TRUE(dialog->isVisible());
    dialog->grab().save(shotPath("building_detail_deactivate.png"));
    w.b.server.faults().failAction("building-operations", "deactivateBuilding", "Function down", 200);
    dialog->findChild<QPlainTextEdit*>("deactivationReason")->setPlainText("  Bina satıldı  ");
    answer(dialog, "Deaktif Et");
    ASSERT_TRUE(waitUntil([&] { return w.snack(screen.get()).startsWith("Bina deaktif edilirken hata oluştu: "); }, 20000));
    // The loading flag has to come down on the failing path too, or the screen would stay busy
    // after the message.
    EXPECT_FALSE(screen->isLoadingData());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE is_active AND id = '" + building.id.toUtf8() + "'"), 1);
    w.b.server.faults().clearAll();

    // Sent trimmed; the reloaded building is passive.
    test::waitFor(screen->deactivate("  Bina satıldı  "));
    EXPECT_EQ(w.b.server.sql("SELECT is_active::text || ' ' || deactivation_reason FROM public.buildings WHERE id = $1::uuid",
                             {building.id.toUtf8()}).text(0, 0),
              "false Bina satıldı");
    EXPECT_FALSE(screen->isLoadingData());
    EXPECT_EQ(w.value(screen.get(), "Bina Durumu"), "Pasif");
    for (const char* gone : {"deactivateButton", "reassignButton", "assignTechnicianButton", "addElevatorButton"})
        EXPECT_FALSE(screen->findChild<QAbstractButton*>(gone)) << gone;
    // Removing the technician is still offered on a passive building, while the actions that would
    // give it a manager, a technician or an elevator are gone.
    for (const char* kept : {"editButton", "removeTechnicianButton"})
        EXPECT_TRUE(screen->findChild<QAbstractButton*>(kept)) << kept;
    // A reload leaves the recent history as it was.
    EXPECT_EQ(screen->recentMaintenances()->size(), history);
}

TEST(BuildingDetailScreen, SmallScreenPushesItsPagesAndReloadsWhenTheyCloseWithAChange)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("status = 'active' AND is_active AND manager_id IS NOT NULL "
                                              "AND id IN (SELECT building_id FROM public.elevators)");
    PageNavigator pages;
    pages.resize(420, 900);
    QStringList pushed;
    BuildingDetailDeps deps = w.detailDeps();
    // Stands in for the making of pages: it notes the requested name and returns a stub. The test
    // thus sees which page would open, in which order, without loading the real ones.
    deps.page = [&pushed](const QString& name, const QVariantMap&) {
        pushed.append(name);
        return stubPage(name);
    };
    auto* page = new BuildingDetailScreen(building, deps, ScreenContext::page(&w.b.registry));
    pages.push(page);
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::detailSettled(*page); }, 20000));
    EXPECT_FALSE(page->findChildren<QWidget*>("elevatorCard").isEmpty());
    EXPECT_TRUE(page->findChildren<QWidget*>("elevatorTile").isEmpty());
    pages.grab().save(shotPath("building_detail_small.png"));

    // Edit: a reload only on true; technician assignment: a reload whatever the result.
    const int loads = w.b.calls("building-operations", "getBuildingDetails");
    page->editBuilding();
    ASSERT_EQ(pushed.last(), "EditBuildingScreen");
    pages.pop();
    // Gives a wrongly started reload the chance to send its request, so that the unchanged count
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.b.calls("building-operations", "getBuildingDetails"), loads);
    page->editBuilding();
    pages.pop(true);
    ASSERT_TRUE(waitUntil([&] { return w.b.calls("building-operations", "getBuildingDetails") > loads; }, 20000));
    // The reload must be over before the next baseline is taken. A request still on its way could
    // otherwise be taken for the effect of the assignment page.
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::detailSettled(*page); }, 20000));
    const int afterEdit = w.b.calls("building-operations", "getBuildingDetails");
    page->navigateToBuildingAssignment();
    EXPECT_EQ(pushed.last(), "BuildingAssignmentScreen");
    pages.pop();
    ASSERT_TRUE(waitUntil([&] { return w.b.calls("building-operations", "getBuildingDetails") > afterEdit; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::detailSettled(*page); }, 20000));
    // Pointers to member functions, since the five actions are treated alike: open, then close
    // without a result. Their order here is the order of names in the list compared at the end.
    for (auto open : {&BuildingDetailScreen::reassignManager, &BuildingDetailScreen::navigateToCustomerDetail,
                      &BuildingDetailScreen::addElevator, &BuildingDetailScreen::openMaintenanceHistory,
                      &BuildingDetailScreen::openIssueHistory}) {
        (page->*open)();
        pages.pop();
    }
    page->openElevator(page->elevators()->first());
    // The complete sequence is compared, so a page opened twice or an unexpected one fails as
    // well. The edit form appears twice because it was closed once without and once with a change.
    EXPECT_EQ(pushed, (QStringList{"EditBuildingScreen", "EditBuildingScreen", "BuildingAssignmentScreen",
                                   "ReassignBuildingManagerScreen", "CustomerDetailScreen", "AddOutsideElevatorScreen",
                                   "BuildingMaintenanceHistoryScreen", "BuildingIssueHistoryScreen",
                                   "ElevatorDetailScreen"}));
}

TEST(BuildingDetailScreen, APullReadsTheBuildingPastTheCacheOnBothFormsAndTurnsUntilItIsRead)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("status = 'active' AND is_active AND id IN (SELECT building_id FROM public.elevators)");
    w.routes.navigateToBuildingDetail(building);
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        auto screen = w.detail(building, desktop);
        // The building is in the cache: a load that may use it asks nobody.
        const int reads = w.b.calls("building-operations", "getBuildingDetails");
        // Shows that the cache can answer for this building. Only then does a backend call after
        // the pull prove that the pull goes past the cache.
        ASSERT_TRUE(test::waitFor(screen->refreshBuildingData(true)));
        ASSERT_EQ(w.b.calls("building-operations", "getBuildingDetails"), reads);
        const qsizetype histories = w.b.server.tableRequests("maintenances").size();

        auto* pull = screen->findChild<PullToRefresh*>();
        ASSERT_TRUE(pull);
        // Empty until the indicator has finished, then holds whether the screen was still loading
        // at that very moment. Asking later would miss an indicator that stopped too early.
        std::optional<bool> loadingAtTheEnd;
        QObject::connect(pull, &PullToRefresh::refreshFinished, screen.get(),
                         [&] { loadingAtTheEnd = screen->isRefreshing() || screen->isLoadingData(); });
        // longer than the indicator's shortest turn
        w.b.server.faults().delayAction("building-operations", "getBuildingDetails", std::chrono::milliseconds(1500));
        uitest::pullDown(pull->host());
        // Waits for the request to arrive, while its answer is held back by the delay. The three
        // checks that follow look at the screen in between.
        ASSERT_TRUE(waitUntil([&] { return w.b.calls("building-operations", "getBuildingDetails") > reads; }, 20000));
        // The shown data stays under its badge while it is read again.
        EXPECT_TRUE(screen->isRefreshing());
        EXPECT_TRUE(screen->findChild<QLabel*>("refreshBadge")->isVisible());
        EXPECT_TRUE(pull->indicator()->isVisible());
        ASSERT_TRUE(waitUntil([&] { return loadingAtTheEnd.has_value(); }, 20000));
        EXPECT_FALSE(*loadingAtTheEnd) << "the indicator stopped before the building was read";
        EXPECT_FALSE(pull->indicator()->isVisible());
        EXPECT_EQ(w.b.calls("building-operations", "getBuildingDetails"), reads + 1);
        // the recent history is not read again
        EXPECT_EQ(w.b.server.tableRequests("maintenances").size(), histories);
        // The delay must not reach the second turn, where detail() loads a screen of its own.
        w.b.server.faults().clearAll();
    }
}

TEST(ReassignBuildingManagerScreen, ChoosesAnotherCustomerAndHandsTheBuildingOverInOneStep)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("manager_id IS NOT NULL AND status = 'active'");
    ASSERT_TRUE(building.manager);
    // An active contract between the building and its present manager, so that the handover has at
    // least one contract to move and to log.
    w.b.server.sql("INSERT INTO public.contracts (building_id, customer_id, status) VALUES ($1::uuid, $2::uuid, 'active')",
                   {building.id.toUtf8(), building.manager->id.toUtf8()});
    // Counted before the change and including this building. It decides at the end whether the
    // former manager's account is expected to stay active.
    const qint64 oldBuildings = w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" +
                                        building.manager->id.toUtf8() + "'");
    w.routes.navigateToBuildingDetail(building);
    w.routes.navigateToReassignBuildingManager(building);
    auto screen = std::make_unique<ReassignBuildingManagerScreen>(
        building, w.reassignDeps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reassignBuildingManager, &w.b.registry));
    screen->resize(1200, 900);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers(); }, 20000));
    ASSERT_FALSE(screen->allCustomers().isEmpty());
    // The present manager is left out of the choices, as handing the building to him would change
    // nothing.
    for (const Customer& c : screen->allCustomers())
        EXPECT_NE(c.id, building.manager->id);
    EXPECT_EQ(w.label(screen.get(), "currentManagerValue"), building.manager->fullName);

    // Search by a part of a phone number, in any letter case of a name.
    const Customer target = screen->allCustomers().first();
    // The last four digits: for a number of 11 characters mid() starts at 7. Shorter numbers are
    // skipped because the start would be negative.
    if (target.phone.size() >= 4) {
        screen->filterCustomers(target.phone.mid(target.phone.size() - 4));
        EXPECT_TRUE(std::any_of(screen->shownCustomers().begin(), screen->shownCustomers().end(),
                                [&](const Customer& c) { return c.id == target.id; }));
    }
    // QString::toUpper() follows no locale and turns i into I, not into İ. The search has to find
    // the name written that way too.
    screen->filterCustomers(target.fullName.toUpper());
    EXPECT_FALSE(screen->shownCustomers().isEmpty());
    screen->filterCustomers("qqqq-yok");
    EXPECT_TRUE(test::showsText(screen.get(), "Arama sonucu bulunamadı"));
    screen->filterCustomers("");

    // Choosing twice clears the choice; without one nothing is sent.
    QAbstractButton* reassign = test::buttonNamed(screen.get(), "Yöneticiyi Değiştir");
    ASSERT_TRUE(reassign);
    screen->chooseCustomer(target);
    EXPECT_TRUE(reassign->isEnabled());
    shot(screen.get(), "building_reassign_desktop.png");
    screen->chooseCustomer(target);
    EXPECT_FALSE(reassign->isEnabled());
    // Called directly, because the disabled button cannot start it. The method checks the choice
    // for itself, and the call count shows that it stops before the backend.
    test::waitFor(screen->reassignManager());
    EXPECT_EQ(w.snack(screen.get()), "Lütfen bir yönetici seçin");
    EXPECT_EQ(w.b.calls("customer-operations", "reassignBuildingManager"), 0);

    // "Yeni Müşteri Oluştur" opens the add-customer form that comes back here.
    QAbstractButton* newCustomer = test::buttonNamed(screen.get(), "Yeni Müşteri Oluştur");
    ASSERT_TRUE(newCustomer);
    newCustomer->click();
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::addCustomer);
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("returnAfterAdd").toBool(), true);
    // Returns to this page's entry, so the route check at the end of the test starts from the
    // right place.
    w.routes.navigateBack();

    // A refusal: the red message, nothing changed, the choice kept.
    screen->chooseCustomer(target);
    w.b.server.faults().failAction("customer-operations", "reassignBuildingManager", "Function down", 200);
    test::waitFor(screen->reassignManager());
    EXPECT_EQ(w.snack(screen.get()),
              "Hata: Yönetici değiştirilirken bir sorun oluştu - Bina aktarılırken bir hata oluştu: Function down");
    EXPECT_TRUE(screen->selected());
    EXPECT_EQ(w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {building.id.toUtf8()})
                  .text(0, 0),
              building.manager->id);
    w.b.server.faults().clearAll();

    // The backend's own refusal reads in Turkish: the chosen account stopped
    // being a building manager meanwhile.
    ASSERT_GE(screen->allCustomers().size(), 2);
    const Customer other = screen->allCustomers().at(1);
    // The role is changed after the list was loaded, so the screen still offers the account and
    // the refusal has to come from the backend.
    w.b.server.sql("UPDATE public.profiles SET role = 'technician' WHERE id = $1::uuid", {other.id.toUtf8()});
    screen->chooseCustomer(other);
    reassign->click();
    // The message of the earlier failure may still be on show, so the wait looks for words that
    // appear only in the new one.
    ASSERT_TRUE(waitUntil([&] { return w.snack(screen.get()).contains("hesabı değil"); }, 20000)) << w.snack(screen.get()).toStdString();
    EXPECT_EQ(w.snack(screen.get()), "Hata: Yönetici değiştirilirken bir sorun oluştu - Bina aktarılırken bir hata oluştu: "
                                     "Seçilen hesap bir yapı yöneticisi hesabı değil");
    EXPECT_EQ(w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {building.id.toUtf8()})
                  .text(0, 0),
              building.manager->id);
    w.b.server.sql("UPDATE public.profiles SET role = 'buildingManager' WHERE id = $1::uuid", {other.id.toUtf8()});
    screen->chooseCustomer(target);
    // Choosing a selected customer clears the choice, while choosing a different one replaces it.
    // This makes sure that the change below goes to the target and is not stopped for want of a
    // choice.
    ASSERT_EQ(screen->selected()->id, target.id);

    // The change: the building, its contracts and their log, both customers, the feed.
    test::waitFor(screen->reassignManager());
    EXPECT_EQ(w.snack(screen.get()), building.name + " yapısı başarıyla " + target.fullName + " müşterisine transfer edildi");
    EXPECT_EQ(w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {building.id.toUtf8()})
                  .text(0, 0),
              target.id);
    const QString manager = w.auth->currentUser()->id;
    // One parameter serves both conditions, so created_by is cast to text to compare with it and
    // with the JSON value. At least one row is asked for, since the building may have had further
    // contracts.
    EXPECT_GE(w.b.server.sql("SELECT count(*) FROM public.contract_changes WHERE change_type = 'customer_transfer' "
                             "AND created_by::text = $1 AND change_details->>'performed_by_id' = $1",
                             {manager.toUtf8()}).text(0, 0).toInt(),
              1);
    // The former manager stays active only if another building is left to him: a count of 1 before
    // the change gives "false", 2 gives "true".
    EXPECT_EQ(w.b.server.sql("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid",
                             {building.manager->id.toUtf8()}).text(0, 0),
              oldBuildings > 1 ? "true" : "false");
    EXPECT_EQ(w.b.server.sql("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {target.id.toUtf8()})
                  .text(0, 0),
              "true");
    // Exactly one entry: the two refused attempts above must not have left one in the feed.
    EXPECT_EQ(w.b.server.sql("SELECT count(*) FROM internal.activity_log WHERE notification_type = 'manager_reassignment' "
                             "AND entity_id = $1 AND actor_id = $2::uuid",
                             {building.id.toUtf8(), manager.toUtf8()}).text(0, 0),
              "1");
    // Back to the building's detail.
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::buildings);
}

TEST(ReassignBuildingManagerScreen, SmallScreenFormWithoutAManagerAndWithAFailingFeed)
{
    BuildingWorld w;
    Building building = w.buildingWhere("manager_id IS NOT NULL AND status = 'active'");
    PageNavigator pages;
    pages.resize(420, 860);
    QStringList pushed;
    ReassignDeps deps = w.reassignDeps();
    deps.page = [&pushed](const QString& name, const QVariantMap&) {
        pushed.append(name);
        return stubPage(name);
    };
    // A page underneath, so that the reassignment page has something to return to when it closes
    // itself.
    pages.push(stubPage("BuildingDetailScreen"));
    QVariant result;
    auto* screen = new ReassignBuildingManagerScreen(building, deps, ScreenContext::page(&w.b.registry));
    pages.push(screen, [&result](const QVariant& r) { result = r; });
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers(); }, 20000));
    QAbstractButton* newManager = test::buttonNamed(screen, "Yeni Yönetici");
    QAbstractButton* reassign = test::buttonNamed(screen, "Yöneticiyi Değiştir");
    ASSERT_TRUE(newManager && reassign);
    EXPECT_FALSE(reassign->isEnabled());
    pages.grab().save(shotPath("building_reassign_small.png"));

    // "Yeni Yönetici": the add-customer page; closed with true, the list loads again.
    newManager->click();
    ASSERT_EQ(pushed, QStringList{"AddCustomerScreen"});
    // With the cache emptied before the page closes, the reload cannot be answered from it and has
    // to ask the backend, which makes the loading state visible right after the pop.
    w.b.registry.get<DataCacheService>().clearAll();
    pages.pop(true);
    EXPECT_TRUE(screen->isLoadingCustomers());
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers(); }, 20000));

    // The feed refuses: the change still succeeds and the page closes with true.
    w.b.server.faults().failAction("manager-operations", "createActivity", "Feed down", 200);
    const Customer target = screen->allCustomers().first();
    screen->chooseCustomer(target);
    // The page closes itself on success, so from here on the test reads the result handed to the
    // callback and the database, and no longer uses screen.
    test::waitFor(screen->reassignManager());
    EXPECT_EQ(result.toBool(), true);
    EXPECT_EQ(w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {building.id.toUtf8()})
                  .text(0, 0),
              target.id);
    w.b.server.faults().clearAll();

    // A building without a manager: every customer listed, and a change attempt stops with nothing sent.
    w.b.server.sql("UPDATE public.buildings SET manager_id = NULL WHERE id = $1::uuid", {building.id.toUtf8()});
    // The manager is taken out of the local record as well as the database, because the screen is
    // built from the record it is given.
    building.manager.reset();
    ReassignBuildingManagerScreen orphan(building, deps, ScreenContext::page(&w.b.registry));
    orphan.show();
    ASSERT_TRUE(waitUntil([&] { return !orphan.isLoadingCustomers(); }, 20000));
    CustomerService customers(w.b.registry.get<ICustomerService>(), w.b.registry.get<EdgeFunctionService>(),
                              w.b.registry.get<DataCacheService>());
    // With no present manager there is nobody to leave out, so the number has to equal that of the
    // full customer list read through a service of the test's own.
    EXPECT_EQ(orphan.allCustomers().size(), test::waitFor(customers.getCustomers()).size());
    EXPECT_EQ(w.label(&orphan, "currentManagerValue"), "Mevcut Yönetici: Yönetici Atanmamış");
    const int sent = w.b.calls("customer-operations", "reassignBuildingManager");
    orphan.chooseCustomer(orphan.allCustomers().first());
    // A customer is chosen and the request is still not made: the missing manager is found before
    // sending, which the unchanged call count confirms.
    test::waitFor(orphan.reassignManager());
    EXPECT_EQ(w.snack(&orphan),
              "Bu binaya henüz bir yönetici atanmamış. Önce bir yönetici ataması yapmanız gerekiyor.");
    EXPECT_EQ(w.b.calls("customer-operations", "reassignBuildingManager"), sent);
}

TEST(BuildingProvider, LoadsEveryBuildingAndKeepsTheListOnAFailure)
{
    BuildingWorld w;
    BuildingProvider provider(w.b.registry.get<IBuildingService>());
    QSignalSpy changed(&provider, &BuildingProvider::changed);
    test::waitFor(provider.loadBuildings());
    // One signal when the loading begins and one when it ends, so a view can show both states.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(provider.buildings().size(), w.count("SELECT count(*) FROM public.buildings"));

    // A technician change goes through and the list follows it.
    const Building first = provider.buildings().first();
    const QString technician = w.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' LIMIT 1").text(0, 0);
    test::waitFor(provider.updateBuildingTechnician(first.id, technician));
    const auto found = std::find_if(provider.buildings().begin(), provider.buildings().end(),
                                    [&](const Building& b) { return b.id == first.id; });
    ASSERT_NE(found, provider.buildings().end());
    // Read from the provider's own list without another loadBuildings(), so the change itself must
    // have brought the list up to date.
    EXPECT_EQ(found->primaryTechnicianId, technician);

    // Signed out, the read is refused: the list stays as it was.
    const qsizetype before = provider.buildings().size();
    test::waitFor(w.auth->logout());
    // The spy is emptied so that the next count covers the refused load alone. A failure has to
    // give the same two signals as a success; without the second a view would go on showing the
    // loading state.
    changed.clear();
    test::waitFor(provider.loadBuildings());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(provider.buildings().size(), before);
}
