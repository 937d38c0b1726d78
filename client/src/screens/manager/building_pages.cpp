#include "screens/manager/building_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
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

BuildingListDeps buildingListDeps(ServiceLocator& registry)
{
    BuildingListDeps deps;
    deps.buildings = &registry.get<BuildingService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.contracts = registry.tryGet<ContractService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.technicians = &app->technicianProvider();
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
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.technicians = &app->technicianProvider();
        deps.auth = &app->authProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

ReassignDeps reassignDeps(ServiceLocator& registry)
{
    ReassignDeps deps;
    deps.customers = &registry.get<ICustomerService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.cache = &registry.get<DataCacheService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.auth = &app->authProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

void registerBuildingDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("BuildingDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new BuildingDetailScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                        buildingDetailDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("EditBuildingScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EditBuildingScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                      &b.context.service<BuildingService>(), b.context);
    });
    builders.add(QStringLiteral("ReassignBuildingManagerScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ReassignBuildingManagerScreen(b.args.requireRecord<Building>(QStringLiteral("building")),
                                                 reassignDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("ActiveBuildingsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ActiveBuildingsScreen(buildingListDeps(*b.context.services), true, b.context);
    });
}

void registerBuildingPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ActiveBuildingsScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new ActiveBuildingsScreen(buildingListDeps(*r), a.flag(QStringLiteral("isDesktop")).value_or(true),
                                         ScreenContext::page(r), a.text(QStringLiteral("technicianId")));
    });
    app.setPageFactory(QStringLiteral("BuildingDetailScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new BuildingDetailScreen(a.requireRecord<Building>(QStringLiteral("building")), buildingDetailDeps(*r),
                                        ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("EditBuildingScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new EditBuildingScreen(a.requireRecord<Building>(QStringLiteral("building")), &r->get<BuildingService>(),
                                      ScreenContext::page(r), a.flag(QStringLiteral("withStatus")).value_or(true));
    });
    app.setPageFactory(QStringLiteral("ReassignBuildingManagerScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new ReassignBuildingManagerScreen(a.requireRecord<Building>(QStringLiteral("building")), reassignDeps(*r),
                                                 ScreenContext::page(r));
    });
}
