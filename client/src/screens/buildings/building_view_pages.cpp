/*
 * Fills the page table with builders for the field building views and the add-elevator screen,
 * keyed by screen name. A builder takes its services from the build's context, puts their
 * addresses in the screen's dependency struct and returns a new screen. The list screens open
 * their details through callbacks that go back to the current ScreenHost with a screen name and
 * arguments, so the keys a callback writes must match those the target builder reads. The
 * technician's detail page is opened with an id alone, the building manager's with a whole wrapped
 * Building.
 */
#include "screens/buildings/building_view_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "screens/buildings/add_outside_elevator_screen.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_block_service.h"
#include "services/interfaces/i_contract_service.h"
#include "navigation/navigation_record.h"
#include "navigation/state_reader.h"
#include "screens/buildings/my_building_detail_screen.h"
#include "screens/buildings/my_buildings_screen.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"

namespace {

QWidget* buildingViewPage(const QString& screen, const QVariantMap& args)
{
    // The host is looked up at the moment of the call. Without a current one the result is null,
    // so code that opens a page through here has to cope with getting none.
    ScreenHost* app = ScreenHost::current();
    return app ? app->createPage(screen, args) : nullptr;
}

AddOutsideElevatorDeps addElevatorDeps(ServiceLocator& r)
{
    // The struct keeps addresses of the locator's services and does not own them, so they must
    // live as long as the screen that uses them.
    AddOutsideElevatorDeps deps;
    deps.blocks = &r.get<IBlockService>();
    deps.contracts = &r.get<IContractService>();
    deps.elevators = &r.get<IElevatorService>();
    deps.backend = &r.get<BackendClient>();
    return deps;
}

// What the building's detail reads on either side; each side adds its own.
MyBuildingDetailDeps detailDeps(ServiceLocator& r)
{
    // Leaves maintenances, issues, auth and technicians unset: the technician's builder below adds
    // the first three, the building manager's the last.
    MyBuildingDetailDeps deps;
    deps.buildings = &r.get<BuildingService>();
    deps.blocks = &r.get<BlockService>();
    deps.elevators = &r.get<IElevatorService>();
    deps.cache = &r.get<DataCacheService>();
    // Handed over as a function, so the detail screen can open further pages by name without this
    // code listing them.
    deps.page = buildingViewPage;
    return deps;
}

} // namespace

void registerBuildingViewScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("TechnicianBuildingsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        MyBuildingsDeps deps;
        deps.buildings = &r->get<BuildingService>();
        deps.functions = &r->get<EdgeFunctionService>();
        deps.auth = &ScreenPages::hostOf(b)->authProvider();
        // This callback and detailPage capture nothing, so they stay valid after the builder has
        // returned and its ScreenBuild is gone.
        deps.card.mapPage = [](const QString& buildingId) {
            return buildingViewPage(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), buildingId}});
        };
        deps.detailPage = [](const Building& building) {
            return buildingViewPage(QStringLiteral("TechnicianBuildingDetailScreen"),
                                    {{QStringLiteral("buildingId"), building.id}});
        };
        return new MyBuildingsScreen(MyBuildingsOf::technician, std::move(deps));
    });
    pages.addPage(QStringLiteral("TechnicianBuildingDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        MyBuildingDetailDeps deps = detailDeps(*b.context.services);
        deps.maintenances = &b.context.services->get<MaintenanceService>();
        deps.issues = &b.context.services->get<IIssueService>();
        deps.auth = &ScreenPages::hostOf(b)->authProvider();
        // Only the id is filled in; the other fields of this Building keep their defaults when the
        // screen starts. A missing argument gives an empty id and the page is still built.
        Building building;
        building.id = b.args.text(QStringLiteral("buildingId")).value_or(QString());
        return new MyBuildingDetailScreen(MyBuildingsOf::technician, std::move(building), std::move(deps));
    });
    pages.addPage(QStringLiteral("CustomerBuildingsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        MyBuildingsDeps deps;
        deps.customers = &r->get<ICustomerService>();
        deps.functions = &r->get<EdgeFunctionService>();
        deps.cache = &r->get<DataCacheService>();
        deps.technicians = &ScreenPages::hostOf(b)->technicianProvider();
        // The whole record travels under "building", the key that the CustomerBuildingDetailScreen
        // builder reads. Renaming it on one side breaks the step from list to detail.
        deps.detailPage = [](const Building& building) {
            return buildingViewPage(QStringLiteral("CustomerBuildingDetailScreen"),
                                    {{QStringLiteral("building"), NavigationRecords::wrap(building)}});
        };
        // A missing customer id becomes an empty string and does not stop the page from being
        // built.
        deps.customerId = b.args.text(QStringLiteral("customerId")).value_or(QString());
        return new MyBuildingsScreen(MyBuildingsOf::buildingManager, std::move(deps));
    });
    pages.addPage(QStringLiteral("CustomerBuildingDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        MyBuildingDetailDeps deps = detailDeps(*b.context.services);
        deps.technicians = &ScreenPages::hostOf(b)->technicianProvider();
        // Unlike the ids above, the record has no fallback value here, so whoever opens this page
        // must pass "building".
        return new MyBuildingDetailScreen(MyBuildingsOf::buildingManager, b.args.requireRecord<Building>(QStringLiteral("building")),
                                          std::move(deps));
    });
    // the managers' reassignment in the field's look
    pages.addPage(QStringLiteral("TechnicianReassignBuildingManagerScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ReassignBuildingManagerScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                                 reassignDeps(*b.context.services), b.context, ReassignBy::technician);
    });
    // Reads the same "building" record as the reassignment and the building manager's detail, so
    // one wrapped record serves all three.
    pages.addBoth(QStringLiteral("AddOutsideElevatorScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new AddOutsideElevatorScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                            addElevatorDeps(*b.context.services), b.context);
    });
}
