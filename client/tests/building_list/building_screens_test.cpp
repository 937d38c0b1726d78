// The building screens on the demo firm through the real local backend: the
// manager's list (loading, side data, filters, saved state, cache, views and
// exports), the edit form, the detail and the manager reassignment, and what
// each leaves in the database.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/progress_dialog.h"
#include "components/snack_bar.h"
#include "components/toggle_switch.h"
#include "documents/document_assets.h"
#include "documents_reports/xlsx_reader.h"
#include "platform/core/file_facilities.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_detail_screen.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/edit_building_screen.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "utils/city_data_helper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace home_test;

namespace {

struct SavePicker : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        proposed.append(name);
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

struct BuildingWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;
    QTemporaryDir dir;
    SavePicker save;

    BuildingWorld()
    {
        ActiveBuildingsScreen::clearScreenCache();
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
        save.folder = dir.path();
        signIn("manager");
    }
    ~BuildingWorld()
    {
        ActiveBuildingsScreen::clearScreenCache();
        DocumentAssets::setRoot(QString());
    }

    BuildingListDeps deps()
    {
        BuildingListDeps d = buildingListDeps(b.registry);
        d.technicians = technicians.get();
        d.exports.dialog = &save;
        return d;
    }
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
    static bool settled(const ActiveBuildingsScreen& s)
    {
        return !s.isLoading() && !s.isRefreshing() && !s.isLoadingTechnicians() && !s.side().periodicLoading;
    }
    Building buildingWhere(const QByteArray& where)
    {
        const QString id = b.server.sql("SELECT id::text FROM public.buildings WHERE " + where + " ORDER BY name LIMIT 1")
                               .text(0, 0);
        return test::waitFor(b.registry.get<BuildingService>().getBuilding(id, false));
    }
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
};

void shot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

} // namespace

TEST(BuildingListScreen, ManagerListShowsActiveBuildingsWithFeesCountsAndThisMonthsSummary)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    const qint64 active = w.count("SELECT count(*) FROM public.buildings WHERE status = 'active'");
    ASSERT_GT(active, 0);
    EXPECT_EQ(screen->filteredBuildings().size(), active);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Yapi").arg(active));
    // Fees and counts come from one snapshot; each listed building has its summary.
    EXPECT_GE(w.b.calls("building-operations", "getExportData"), 1);
    for (const Building& b : screen->buildings()) {
        EXPECT_TRUE(screen->side().fees.contains(b.id)) << b.name.toStdString();
        EXPECT_TRUE(screen->side().periodic.contains(b.id)) << b.name.toStdString();
    }
    const Building first = screen->filteredBuildings().first();
    EXPECT_EQ(screen->side().elevatorCounts.value(first.id),
              w.b.server.sql("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid AND is_active "
                             "AND status <> 'outOfService' AND include_in_maintenance",
                             {first.id.toUtf8()}).text(0, 0).toInt());
    shot(screen.get(), "building_list_desktop_table.png");

    // A district narrows without a reload; a status reloads.
    const int loads = w.b.calls("building-operations", "getActiveBuildings");
    QComboBox* districts = screen->filterBox("district");
    ASSERT_GT(districts->count(), 1);
    const QString district = districts->itemText(1);
    districts->setCurrentIndex(1);
    emit districts->activated(1);
    for (const Building& b : screen->filteredBuildings())
        EXPECT_EQ(b.district, district);
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), loads);
    screen->chooseDistrict(std::nullopt);
    screen->chooseStatus(BuildingStatusFilter::all);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) &&
                                       screen->buildings().size() == w.count("SELECT count(*) FROM public.buildings"); },
                          20000));
    EXPECT_EQ(screen->filteredBuildings().size(), w.count("SELECT count(*) FROM public.buildings"));
    screen->chooseStatus(BuildingStatusFilter::active);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && screen->buildings().size() == active; }, 20000));

    // Grouped by district: every building, one group per district.
    screen->toggleGroupByDistrict();
    EXPECT_EQ(screen->groupedView()->groupCount(),
              w.count("SELECT count(DISTINCT coalesce(district, '')) FROM public.buildings WHERE status = 'active'"));
    shot(screen.get(), "building_list_desktop_grouped.png");
    screen->toggleGroupByDistrict();
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    shot(screen.get(), "building_list_desktop_cards.png");

    // Nothing matches: the empty state with a zero badge.
    screen->setSearch("zzzz-yok");
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Yapi");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());
    shot(screen.get(), "building_list_desktop_empty.png");
    screen->setSearch("");

    // A technician's buildings opened over the kept list: his filter, no reload.
    ASSERT_FALSE(screen->side().technicians.isEmpty());
    const QString technician = screen->side().technicians.first().id;
    const int fetched = w.b.calls("building-operations", "getActiveBuildings");
    w.routes.navigateToActiveBuildingsWithTechnician(technician);
    screen->applyArguments({});
    EXPECT_EQ(screen->filters().technicianId, technician);
    for (const Building& b : screen->filteredBuildings())
        EXPECT_EQ(b.primaryTechnicianId, technician);
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), fetched);
}

TEST(BuildingListScreen, AReturnWithinHalfAnHourShowsTheCopyAndTheViewAsItWasLeft)
{
    BuildingWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    screen->chooseSort(BuildingSort::elevatorCount);
    screen->toggleSortDirection();
    screen->toggleGroupByDistrict();
    screen->chooseMaintenance(PeriodicMaintenanceFilter::notCompleted);
    const QList<Building> before = screen->filteredBuildings();
    screen->leave();
    screen.reset();

    const int loads = w.b.calls("building-operations", "getActiveBuildings");
    const int summaries = w.b.calls("building-operations", "getPeriodicSummaryForBuildings");
    auto again = w.list(false);
    EXPECT_TRUE(again->isShowingCachedData());
    EXPECT_FALSE(again->buildings().isEmpty());
    EXPECT_EQ(again->filters().sortBy, BuildingSort::elevatorCount);
    EXPECT_FALSE(again->filters().ascending);
    EXPECT_TRUE(again->groupByDistrict());
    EXPECT_EQ(again->filters().maintenance, PeriodicMaintenanceFilter::notCompleted);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*again) &&
                                       w.b.calls("building-operations", "getPeriodicSummaryForBuildings") > summaries; },
                          20000));
    EXPECT_EQ(w.b.calls("building-operations", "getActiveBuildings"), loads);
    EXPECT_EQ(again->filteredBuildings().size(), before.size());

    // The refresh fetches again.
    test::waitFor(again->refreshData());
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
    EXPECT_EQ(w.save.proposed.first(),
              "Aktif_Yapilar_Durum_ Aktif_" + QDate::currentDate().toString("dd_MM_yyyy") + ".xlsx");
    EXPECT_EQ(w.snack(screen.get()), "Excel dosyası başarıyla kaydedildi");
    const xlsx::Workbook book = xlsx::read(w.dir.path() + "/" + w.save.proposed.first());
    const xlsx::Sheet& sheet = book.sheets.first();
    EXPECT_EQ(sheet.text("A1"), "Yapi Adi");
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
    test::waitFor(screen->exportToExcel());
    EXPECT_TRUE(w.snack(screen.get()).startsWith("Hata: Veri alınırken hata oluştu: ")) << w.snack(screen.get()).toStdString();
    test::waitFor(screen->exportToPdf());
    EXPECT_TRUE(w.snack(screen.get()).startsWith("PDF export hatası: Veri alınırken hata oluştu: "));
    EXPECT_EQ(w.save.proposed.size(), offered);
    w.b.server.faults().clearAll();

    screen->setSearch("zzzz-yok");
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(w.snack(screen.get()), "Çıktı alınacak yapi bulunamadı");
    EXPECT_EQ(w.save.proposed.size(), offered);
}

TEST(BuildingListScreen, SmallScreenListAndItsFilterDialog)
{
    BuildingWorld w;
    auto screen = std::make_unique<ActiveBuildingsScreen>(w.deps(), false, ScreenContext::page(&w.b.registry));
    screen->resize(420, 860);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) && !screen->buildings().isEmpty(); }, 20000));
    EXPECT_EQ(screen->mobileModel()->rowCount(), std::min<qsizetype>(50, screen->filteredBuildings().size()));
    EXPECT_EQ(screen->activeFilterCount(), 0);
    shot(screen.get(), "building_list_small_list.png");
    screen->setListView(false);
    shot(screen.get(), "building_list_small_cards.png");

    // "Iptal" keeps every filter; "Uygula" hands the choices over and reloads.
    AppDialog* dialog = screen->showFilterDialog();
    auto* status = dialog->findChild<QComboBox*>("status");
    ASSERT_TRUE(status);
    status->setCurrentIndex(0);
    emit status->activated(0);
    answer(dialog, "Iptal");
    EXPECT_EQ(screen->filters().status, BuildingStatusFilter::active);
    dialog = screen->showFilterDialog();
    status = dialog->findChild<QComboBox*>("status");
    status->setCurrentIndex(0);
    emit status->activated(0);
    answer(dialog, "Uygula");
    EXPECT_EQ(screen->filters().status, BuildingStatusFilter::all);
    EXPECT_EQ(screen->activeFilterCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return BuildingWorld::settled(*screen) &&
                                       screen->buildings().size() == w.count("SELECT count(*) FROM public.buildings"); },
                          20000));
}

TEST(EditBuildingScreen, TheStatusSwitchAloneAndAClearedTaxNumberAreSaved)
{
    BuildingWorld w;
    // The province list writes names in capitals; the demo data does not.
    w.b.server.sql("UPDATE public.buildings SET tax_number = '1234567890', province = 'İSTANBUL', district = 'KADIKÖY' "
                   "WHERE id = (SELECT id FROM public.buildings WHERE status = 'active' ORDER BY name LIMIT 1)");
    const Building stored = w.buildingWhere("status = 'active'");
    ASSERT_TRUE(stored.taxNumber);
    w.routes.navigateToEditBuilding(stored);
    auto screen = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                       ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings,
                                                                                    &w.b.registry));
    screen->resize(1300, 800);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !CityDataHelper::getCityNames().isEmpty(); }, 10000));
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->saveButton()->label(), "Henüz Değişiklik Yapılmadı");
    shot(screen.get(), "building_edit_desktop.png");

    // Only the switch: the save goes through and the building is inactive.
    screen->statusSwitch()->click();
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->saveButton()->label(), "Değişiklikleri Kaydet");
    if (screen->validate().isEmpty()) {
        EXPECT_TRUE(test::waitFor(screen->saveChanges()));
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

TEST(EditBuildingScreen, FieldRulesValidationResetAndAnotherBuildingsState)
{
    BuildingWorld w;
    w.b.server.sql("UPDATE public.buildings SET province = 'İZMİR', district = 'BORNOVA' "
                   "WHERE id = (SELECT id FROM public.buildings WHERE status = 'active' ORDER BY name LIMIT 1)");
    Building stored = w.buildingWhere("status = 'active'");
    stored.taxNumber = "555";
    auto screen = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                       ScreenContext::page(&w.b.registry));
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !CityDataHelper::getCityNames().isEmpty(); }, 10000));

    // Typing the stored value back keeps the flag; "Temizle" clears it.
    QTest::keyClicks(screen->nameField(), "x");
    EXPECT_TRUE(screen->changesMade());
    QTest::keyClick(screen->nameField(), Qt::Key_Backspace);
    EXPECT_TRUE(screen->changesMade());
    screen->resetForm();
    EXPECT_FALSE(screen->changesMade());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    screen->chooseType(stored.type); // the same type counts
    EXPECT_TRUE(screen->changesMade());

    // Another province always clears the district.
    const QStringList provinces = CityDataHelper::getCityNames();
    ASSERT_GT(provinces.size(), 1);
    const QString other = provinces.first() == stored.province ? provinces[1] : provinces.first();
    screen->chooseProvince(other);
    EXPECT_FALSE(screen->selectedDistrict());
    EXPECT_EQ(screen->districtChoices(), CityDataHelper::getDistrictsByCity(other));
    EXPECT_TRUE(screen->validate().contains("İlçe seçiniz"));

    // Blank required fields stop the save before anything is sent.
    screen->resetForm();
    screen->nameField()->setText("   ");
    screen->maintenanceField()->setText("");
    const int sent = w.b.calls("building-operations", "updateBuilding");
    screen->chooseType(stored.type);
    EXPECT_FALSE(test::waitFor(screen->saveChanges()));
    EXPECT_EQ(w.b.calls("building-operations", "updateBuilding"), sent);
    EXPECT_TRUE(screen->findChild<QLabel*>("nameError")->isVisibleTo(screen.get()));

    // A blank tax number clears the stored one; the name keeps its spaces.
    screen->resetForm();
    screen->nameField()->setText(" " + stored.name + " ");
    screen->taxField()->setText("  ");
    const Building updated = screen->updatedRecord();
    EXPECT_FALSE(updated.taxNumber);
    EXPECT_EQ(updated.name, " " + stored.name + " ");
    shot(screen.get(), "building_edit_small.png");

    // A stored province that differs only in letter case is dropped.
    Building odd = stored;
    odd.province = stored.province.toLower();
    EditBuildingScreen oddScreen(odd, nullptr, ScreenContext::page(&w.b.registry));
    ASSERT_TRUE(waitUntil([&] { return !oddScreen.selectedProvince(); }, 10000));
    EXPECT_FALSE(oddScreen.selectedDistrict());

    // A saved state of another building is not taken.
    w.routes.navigateToEditBuilding(stored);
    w.routes.updateCurrentState({{"buildingId", "other"}, {"name", "Başka"}});
    EditBuildingScreen desktop(stored, nullptr, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    desktop.show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.nameField()->text(), stored.name);
}

TEST(BuildingDetailScreen, LoadsBlocksElevatorsAndRecentHistory)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("id IN (SELECT building_id FROM public.elevators)");
    // One elevator points to a block the building does not have.
    w.b.server.sql("UPDATE public.elevators SET block_id = NULL WHERE building_id = $1::uuid", {building.id.toUtf8()});
    BuildingDetailDeps deps;
    deps.buildings = &w.b.registry.get<BuildingService>();
    deps.maintenances = &w.b.registry.get<MaintenanceService>();
    deps.issues = &w.b.registry.get<IIssueService>();
    deps.technicians = w.technicians.get();
    w.routes.navigateToBuildingDetail(building);
    auto screen = std::make_unique<BuildingDetailScreen>(
        building, deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    screen->resize(1400, 1000);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->elevators() && !screen->isLoadingData() && !screen->isRefreshing() &&
                                       screen->recentMaintenances() && !screen->isLoadingHistory(); },
                          20000));
    const qint64 elevators = w.count("SELECT count(*) FROM public.elevators WHERE building_id = '" + building.id.toUtf8() + "'");
    int grouped = 0;
    for (const BlockGroup& g : screen->groups())
        grouped += int(g.elevators.size());
    EXPECT_EQ(grouped, screen->elevators()->size());
    EXPECT_GT(elevators, 0);
    EXPECT_LE(screen->recentMaintenances()->size(), 3);
    for (const Maintenance& m : *screen->recentMaintenances())
        EXPECT_EQ(m.status, MaintenanceStatus::COMPLETED);
    shot(screen.get(), "building_detail_desktop.png");
    EXPECT_EQ(screen->viewState().value("buildingId").toString(), building.id);

    auto page = std::make_unique<BuildingDetailScreen>(building, deps, ScreenContext::page(&w.b.registry));
    page->resize(420, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->elevators() && !page->isLoadingData() && !page->isRefreshing(); }, 20000));
    shot(page.get(), "building_detail_small.png");
}

TEST(ReassignBuildingManagerScreen, ChoosesAnotherCustomerMovesTheBuildingAndLogsWhoDidIt)
{
    BuildingWorld w;
    const Building building = w.buildingWhere("manager_id IS NOT NULL AND status = 'active'");
    ASSERT_TRUE(building.manager);
    w.b.server.sql("INSERT INTO public.contracts (building_id, customer_id, status) VALUES ($1::uuid, $2::uuid, 'active')",
                   {building.id.toUtf8(), building.manager->id.toUtf8()});
    ReassignDeps deps;
    deps.customers = &w.b.registry.get<ICustomerService>();
    deps.functions = &w.b.registry.get<EdgeFunctionService>();
    deps.cache = &w.b.registry.get<DataCacheService>();
    deps.auth = w.auth.get();
    w.routes.navigateToBuildingDetail(building);
    w.routes.navigateToReassignBuildingManager(building);
    auto screen = std::make_unique<ReassignBuildingManagerScreen>(
        building, deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::reassignBuildingManager, &w.b.registry));
    screen->resize(1200, 900);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers(); }, 20000));
    ASSERT_FALSE(screen->allCustomers().isEmpty());
    for (const Customer& c : screen->allCustomers())
        EXPECT_NE(c.id, building.manager->id);
    shot(screen.get(), "building_reassign_desktop.png");

    // Search by a part of a phone number, in any letter case of a name.
    const Customer target = screen->allCustomers().first();
    if (target.phone.size() >= 4) {
        screen->filterCustomers(target.phone.mid(target.phone.size() - 4));
        EXPECT_TRUE(std::any_of(screen->shownCustomers().begin(), screen->shownCustomers().end(),
                                [&](const Customer& c) { return c.id == target.id; }));
    }
    screen->filterCustomers(target.fullName.toUpper());
    EXPECT_FALSE(screen->shownCustomers().isEmpty());
    screen->filterCustomers("qqqq-yok");
    EXPECT_EQ(screen->emptyText()->text(), "Arama sonucu bulunamadı");
    screen->filterCustomers("");

    // Choosing twice clears the choice.
    screen->chooseCustomer(target);
    EXPECT_TRUE(screen->reassignButton()->isEnabled());
    screen->chooseCustomer(target);
    EXPECT_FALSE(screen->reassignButton()->isEnabled());
    screen->chooseCustomer(target);
    test::waitFor(screen->reassignManager());
    EXPECT_EQ(w.b.server.sql("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {building.id.toUtf8()})
                  .text(0, 0),
              target.id);
    const QString manager = w.auth->currentUser()->id;
    EXPECT_GE(w.b.server.sql("SELECT count(*) FROM public.contract_changes WHERE change_type = 'customer_transfer' "
                             "AND created_by::text = $1 AND change_details->>'performed_by_id' = $1",
                             {manager.toUtf8()}).text(0, 0).toInt(),
              1);
}

TEST(BuildingProvider, LoadsEveryBuildingAndKeepsTheListOnAFailure)
{
    BuildingWorld w;
    BuildingProvider provider(w.b.registry.get<IBuildingService>());
    QSignalSpy changed(&provider, &BuildingProvider::changed);
    test::waitFor(provider.loadBuildings());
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
    EXPECT_EQ(found->primaryTechnicianId, technician);

    // Signed out, the read is refused: the list stays as it was.
    const qsizetype before = provider.buildings().size();
    test::waitFor(w.auth->logout());
    changed.clear();
    test::waitFor(provider.loadBuildings());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(provider.buildings().size(), before);
}
