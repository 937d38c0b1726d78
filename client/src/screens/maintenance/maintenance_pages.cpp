/*
 * Fills the page table with the builders of the maintenance screens and gathers the services they
 * work with. A builder runs when its page is asked for: it reads an id from the arguments where
 * the screen needs one, collects a dependency struct from the registry and passes both on with the
 * context. The structs also carry page factories bound to the current root host, so that one
 * screen can open another without knowing how it is built. Without a host those functions stay
 * empty, and a screen has to test them before a call.
 */
#include "screens/maintenance/maintenance_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "providers/auth_provider.h"
#include "screens/maintenance/building_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_detail_screen.h"
#include "screens/maintenance/customer_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_assignment_screen.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "screens/maintenance/maintenance_modules_screen.h"
#include "screens/maintenance/single_maintenance_screen.h"
#include "screens/maintenance/pending_maintenance_screen.h"
#include "services/core/realtime_change_channels.h"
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
#include "services/realtime_connection_manager.h"
#include "utils/uuid.h"

namespace {

// A maintenance's detail as a page of its own (small screen).
std::function<QWidget*(const QString&)> detailPageOf(ScreenHost* app)
{
    // The host is captured as a plain pointer, so the factory must not be called after the host is
    // gone. It goes by the page's registered name, which has to match the string in
    // registerMaintenanceScreens letter for letter.
    return [app](const QString& id) {
        return app->createPage(QStringLiteral("MaintenanceDetailScreen"),
                               {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
    };
}

} // namespace

MaintenanceHistoryDeps maintenanceHistoryDeps(ServiceLocator& registry)
{
    MaintenanceHistoryDeps deps;
    // This struct takes the concrete MaintenanceService, while the detail and the assignment ask
    // the registry for IMaintenanceService. Both types have to be registered before these screens
    // open.
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.users = &registry.get<IUserService>();
    deps.elevators = &registry.get<IElevatorService>();
    // The host is looked up when the struct is collected, not when a row is tapped. A struct made
    // before there is a host keeps an empty detailPage for good.
    if (ScreenHost* app = ScreenHost::current())
        deps.detailPage = detailPageOf(app);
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
    if (ScreenHost* app = ScreenHost::current()) {
        // Read once here, so the screen keeps the user who was signed in when it was built; a
        // later change of user does not reach this struct.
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
    // Filled by position: the order must follow the fields of MaintenanceAssignmentDeps.
    return {&registry.get<IMaintenanceService>(), &registry.get<IUserService>(), &registry.get<IElevatorService>()};
}

PendingMaintenanceDeps pendingMaintenanceDeps(ServiceLocator& registry)
{
    PendingMaintenanceDeps deps;
    deps.maintenances = &registry.get<IMaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    // Asked for with tryGet and stored as it comes, unlike the services around it, whose address
    // is taken from a reference.
    deps.realtime = registry.tryGet<IRealtimeChangeChannels>();
    deps.supervisor = &RealtimeConnectionManager::instance();
    // The pending list gets the maintenance service twice: the interface above and the concrete
    // class here, each in a field of its own.
    deps.pages = &registry.get<MaintenanceService>();
    if (ScreenHost* app = ScreenHost::current()) {
        deps.detailPage = detailPageOf(app);
        deps.assignmentPage = [app](const QString& id) {
            return app->createPage(QStringLiteral("MaintenanceAssignmentScreen"), {{QStringLiteral("maintenanceId"), id}});
        };
        // A function rather than a pointer, so the navigator is the one the host has at the moment
        // of the push, not at the time the screen was built.
        deps.navigator = [app] { return app->navigator(); };
    }
    return deps;
}

CustomerMaintenanceHistoryDeps customerMaintenanceHistoryDeps(ServiceLocator& registry)
{
    CustomerMaintenanceHistoryDeps deps;
    // The one service here that does not come from the registry. Each call makes a new
    // CustomerService on top of registered ones, and the struct shares its ownership, so it lives
    // as long as some copy of the pointer does. The other fields only point at what the registry
    // holds.
    deps.customers = std::make_shared<CustomerService>(registry.get<ICustomerService>(), registry.get<EdgeFunctionService>(),
                                                       registry.get<DataCacheService>());
    deps.elevators = &registry.get<IElevatorService>();
    if (ScreenHost* app = ScreenHost::current())
        deps.detailPage = detailPageOf(app);
    return deps;
}

namespace {

// The maintenance menu; its pages are the root's (the small screen's, also in its manager's frame).
QWidget* maintenanceModules(const ScreenBuild& b)
{
    ScreenHost* root = ScreenPages::hostOf(b);
    // Stays empty when there is no root host; the menu then gets no way to push pages. The id
    // generator is not passed either, so the screen receives its empty default.
    MaintenanceModulesScreen::PageFactory page;
    if (root)
        page = [root](const QString& screen, const QVariantMap& args) { return root->createPage(screen, args); };
    return new MaintenanceModulesScreen(b.context, std::move(page));
}

} // namespace

void registerMaintenanceScreens(ScreenPages& pages)
{
    // As pages the lists and the detail run in their own frame with an app bar, whatever the opener's flag says.
    pages.addBoth(QStringLiteral("PendingMaintenanceScreen"), [](const ScreenBuild& b) -> QWidget* {
        // The services are collected inside the builder, so every opening of the page looks them
        // up afresh, including the current host.
        return new PendingMaintenanceScreen(pendingMaintenanceDeps(*b.context.services), b.context);
    });
    pages.addBoth(QStringLiteral("MaintenanceHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceHistoryScreen(maintenanceHistoryDeps(*b.context.services), b.context);
    });
    pages.addBoth(QStringLiteral("BuildingMaintenanceHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        // A missing id becomes an empty string instead of stopping the build, so the screen is
        // created either way and has to cope with an empty id. The detail, assignment and customer
        // history builders do the same.
        return new BuildingMaintenanceHistoryScreen(b.args.text(QStringLiteral("buildingId")).value_or(QString()),
                                                    maintenanceHistoryDeps(*b.context.services), b.context);
    });
    pages.addBoth(QStringLiteral("MaintenanceDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceDetailScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(QString()),
                                           maintenanceDetailDeps(*b.context.services), b.context);
    });
    pages.addBoth(QStringLiteral("MaintenanceModulesScreen"), maintenanceModules);
    pages.addBoth(QStringLiteral("SingleMaintenanceScreen"), [](const ScreenBuild& b) -> QWidget* {
        // Here a missing id does not become an empty string but a fresh UUID: opened without
        // maintenanceId, the screen works under a new id, and two such openings get two different
        // ones.
        return new SingleMaintenanceScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(Uuid::v4()),
                                           SingleMaintenanceDeps::fromRegistry(*b.context.services), b.context);
    });
    // one layout everywhere; the pending list pushes it over either form
    pages.addPage(QStringLiteral("MaintenanceAssignmentScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceAssignmentScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(QString()),
                                               maintenanceAssignmentDeps(*b.context.services), b.context);
    });
    pages.addPage(QStringLiteral("CustomerMaintenanceHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        // Registered with addPage like the assignment above, while the other screens use addBoth.
        return new CustomerMaintenanceHistoryScreen(b.args.text(QStringLiteral("customerId")).value_or(QString()),
                                                    customerMaintenanceHistoryDeps(*b.context.services), b.context);
    });
}
