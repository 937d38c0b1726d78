/*
 * Collects the services the building screens depend on and enters those screens in the page table.
 * The deps functions read the registry and, where a ScreenHost exists, add its providers and page
 * makers. registerBuildingScreens stores lambdas that call them when a page is built, so services
 * are looked up at opening time and not at registration. The lambdas take the building and the
 * flags from the navigation arguments.
 */
#include "screens/manager/building_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/navigation_record.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_detail_screen.h"
#include "screens/manager/edit_building_screen.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "services/cache/data_cache_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/building_service.h"
#include "services/contract_service.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"

// Contracts come through tryGet as a plain pointer, so the list must cope with having none;
// buildings and functions are fetched with get and their addresses kept, so the registry's objects
// must outlive the screen.
BuildingListDeps buildingListDeps(ServiceLocator& registry)
{
    BuildingListDeps deps;
    deps.buildings = &registry.get<BuildingService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.contracts = registry.tryGet<ContractService>();
    // Without a current ScreenHost the technicians and both page makers are left as
    // BuildingListDeps initialises them.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.technicians = &app->technicianProvider();
        // Holds the host as a raw pointer, so the callback must not be called after the host is
        // gone. The argument names have to match what the page table's builder reads: "building"
        // is the key required below.
        deps.detailPage = [app](const Building& building) {
            return app->createPage(QStringLiteral("BuildingDetailScreen"),
                                   {{QStringLiteral("building"), NavigationRecords::wrap(building)},
                                    {QStringLiteral("isDesktop"), false}});
        };
        deps.mapPage = [app] { return app->createPage(QStringLiteral("ElevatorMapScreenMobile")); };
    }
    return deps;
}

BuildingDetailDeps buildingDetailDeps(ServiceLocator& registry)
{
    BuildingDetailDeps deps;
    deps.buildings = &registry.get<BuildingService>();
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.issues = &registry.get<IIssueService>();
    // The providers and the page maker belong to the host, so they are filled in only when there
    // is one.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.technicians = &app->technicianProvider();
        deps.auth = &app->authProvider();
        deps.page = ScreenHost::pageMakerOf(app);
    }
    return deps;
}

ReassignDeps reassignDeps(ServiceLocator& registry)
{
    ReassignDeps deps;
    deps.customers = &registry.get<ICustomerService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.cache = &registry.get<DataCacheService>();
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        deps.page = ScreenHost::pageMakerOf(app);
    }
    return deps;
}

// The names are the keys that createPage callers use, as detailPage does with
// "BuildingDetailScreen"; renaming one here means renaming it there too.
void registerBuildingScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("BuildingDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new BuildingDetailScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                        buildingDetailDeps(*b.context.services), b.context);
    });
    // Two builders because only the pushed page can hide the status box: it reads "withStatus" and
    // shows the box when the flag is absent. The desktop uses the shorter constructor, which shows
    // it.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("EditBuildingScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            return new EditBuildingScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                          &b.context.service<BuildingService>(), b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            return new EditBuildingScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                          &b.context.service<BuildingService>(), b.context,
                                          b.args.flag(QStringLiteral("withStatus")).value_or(true));
        }});
    pages.addBoth(QStringLiteral("ReassignBuildingManagerScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ReassignBuildingManagerScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                                 reassignDeps(*b.context.services), b.context);
    });
    // The desktop builder fixes the desktop form and passes no technician; the page reads both
    // from its arguments, with a missing "isDesktop" counting as true.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("ActiveBuildingsScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            return new ActiveBuildingsScreen(buildingListDeps(*b.context.services), true, b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            return new ActiveBuildingsScreen(buildingListDeps(*b.context.services),
                                             b.args.flag(QStringLiteral("isDesktop")).value_or(true), b.context,
                                             b.args.text(QStringLiteral("technicianId")));
        }});
}
