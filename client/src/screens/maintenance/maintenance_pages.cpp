#include "screens/maintenance/maintenance_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "providers/auth_provider.h"
#include "screens/maintenance/building_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_detail_screen.h"
#include "screens/maintenance/customer_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_assignment_screen.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "screens/maintenance/maintenance_modules_screen.h"
#include "screens/maintenance/single_maintenance_screen.h"
#include "screens/maintenance/pending_maintenance_screen.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/customer_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/maintenance_service.h"
#include "services/media_upload_service.h"
#include "utils/uuid.h"

MaintenanceHistoryDeps maintenanceHistoryDeps(ServiceLocator& registry)
{
    MaintenanceHistoryDeps deps;
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.users = &registry.get<IUserService>();
    deps.elevators = &registry.get<IElevatorService>();
    if (ElevatorApp* app = ElevatorApp::instance())
        deps.detailPage = [app](const QString& id) {
            return app->createPage(QStringLiteral("MaintenanceDetailScreen"),
                                   {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
        };
    return deps;
}

MaintenanceDetailDeps maintenanceDetailDeps(ServiceLocator& registry)
{
    MaintenanceDetailDeps deps;
    deps.maintenances = &registry.get<IMaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    deps.users = &registry.get<IUserService>();
    deps.media = &registry.get<MediaUploadService>();
    deps.issues = &registry.get<IIssueService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.currentUser = app->authProvider().currentUser();
        // the issue detail opens as a page of its own, with its repair actions off
        deps.issuePage = [app](const QString& id) {
            return app->createPage(QStringLiteral("IssueDetailScreen"),
                                   {{QStringLiteral("issueId"), id},
                                    {QStringLiteral("isManager"), false},
                                    {QStringLiteral("showRepairActions"), false},
                                    {QStringLiteral("isDesktop"), false}});
        };
    }
    return deps;
}

MaintenanceAssignmentDeps maintenanceAssignmentDeps(ServiceLocator& registry)
{
    return {&registry.get<IMaintenanceService>(), &registry.get<IUserService>(), &registry.get<IElevatorService>()};
}

PendingMaintenanceDeps pendingMaintenanceDeps(ServiceLocator& registry)
{
    PendingMaintenanceDeps deps;
    deps.maintenances = &registry.get<IMaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.detailPage = [app](const QString& id) {
            return app->createPage(QStringLiteral("MaintenanceDetailScreen"),
                                   {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
        };
        deps.assignmentPage = [app](const QString& id) {
            return app->createPage(QStringLiteral("MaintenanceAssignmentScreen"), {{QStringLiteral("maintenanceId"), id}});
        };
        deps.navigator = [app] { return app->navigator(); };
    }
    return deps;
}

CustomerMaintenanceHistoryDeps customerMaintenanceHistoryDeps(ServiceLocator& registry)
{
    CustomerMaintenanceHistoryDeps deps;
    deps.customers = std::make_shared<CustomerService>(registry.get<ICustomerService>(), registry.get<EdgeFunctionService>(),
                                                       registry.get<DataCacheService>());
    deps.elevators = &registry.get<IElevatorService>();
    if (ElevatorApp* app = ElevatorApp::instance())
        deps.detailPage = [app](const QString& id) {
            return app->createPage(QStringLiteral("MaintenanceDetailScreen"),
                                   {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
        };
    return deps;
}

void registerMaintenanceDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("PendingMaintenanceScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new PendingMaintenanceScreen(pendingMaintenanceDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("MaintenanceHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceHistoryScreen(maintenanceHistoryDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("BuildingMaintenanceHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new BuildingMaintenanceHistoryScreen(b.args.text(QStringLiteral("buildingId")).value_or(QString()),
                                                    maintenanceHistoryDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("MaintenanceDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceDetailScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(QString()),
                                           maintenanceDetailDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("MaintenanceModulesScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new MaintenanceModulesScreen(b.context); });
    builders.add(QStringLiteral("SingleMaintenanceScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SingleMaintenanceScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(Uuid::v4()),
                                           SingleMaintenanceDeps::fromRegistry(*b.context.services), b.context);
    });
}

void registerMaintenancePages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    // As pages both run in their own frame with an app bar, whatever the opener's flag says.
    app.setPageFactory(QStringLiteral("MaintenanceHistoryScreen"), [r](const QVariantMap&) -> QWidget* {
        return new MaintenanceHistoryScreen(maintenanceHistoryDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("PendingMaintenanceScreen"), [r](const QVariantMap&) -> QWidget* {
        return new PendingMaintenanceScreen(pendingMaintenanceDeps(*r), ScreenContext::page(r));
    });
    // one layout everywhere; the pending list pushes it over either form
    app.setPageFactory(QStringLiteral("MaintenanceAssignmentScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new MaintenanceAssignmentScreen(StateReader(args).text(QStringLiteral("maintenanceId")).value_or(QString()),
                                               maintenanceAssignmentDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("CustomerMaintenanceHistoryScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new CustomerMaintenanceHistoryScreen(StateReader(args).text(QStringLiteral("customerId")).value_or(QString()),
                                                    customerMaintenanceHistoryDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("BuildingMaintenanceHistoryScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new BuildingMaintenanceHistoryScreen(StateReader(args).text(QStringLiteral("buildingId")).value_or(QString()),
                                                    maintenanceHistoryDeps(*r), ScreenContext::page(r));
    });
    ElevatorApp* root = &app;
    app.setPageFactory(QStringLiteral("MaintenanceModulesScreen"), [r, root](const QVariantMap&) -> QWidget* {
        return new MaintenanceModulesScreen(ScreenContext::page(r), [root](const QString& screen, const QVariantMap& args) {
            return root->createPage(screen, args);
        });
    });
    app.setPageFactory(QStringLiteral("SingleMaintenanceScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new SingleMaintenanceScreen(StateReader(args).text(QStringLiteral("maintenanceId")).value_or(Uuid::v4()),
                                           SingleMaintenanceDeps::fromRegistry(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("MaintenanceDetailScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new MaintenanceDetailScreen(StateReader(args).text(QStringLiteral("maintenanceId")).value_or(QString()),
                                           maintenanceDetailDeps(*r), ScreenContext::page(r));
    });
}
