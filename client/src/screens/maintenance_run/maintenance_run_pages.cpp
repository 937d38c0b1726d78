/*
 * Collects the services of a running maintenance from the registry and enters three screens in the
 * page table as factories. A factory runs when its page is built: it reads the arguments by key,
 * resolves the dependencies from the context's registry and hands over a new screen. Absent
 * arguments become an empty text or false, so the screens receive no sign that a key was left out.
 * The context's services pointer is dereferenced unchecked and has to be set before a page is
 * built.
 */
#include "screens/maintenance_run/maintenance_run_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/state_reader.h"
#include "providers/auth_provider.h"
#include "screens/maintenance_run/maintenance_issue_report_screen.h"
#include "screens/maintenance_run/maintenance_selection_screen.h"
#include "screens/maintenance_run/maintenance_start_screen.h"
#include "services/connectivity_helper_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/media_upload_service.h"
#include "services/notification_helper_service.h"

// The bundle stores plain addresses of registry services and owns none of them, so they must
// outlive the screen that holds it. The lifecycle source is not set here and keeps its null
// default.
MaintenanceRunDeps MaintenanceRunDeps::fromRegistry(ServiceLocator& registry)
{
    MaintenanceRunDeps deps;
    deps.maintenances = &registry.get<IMaintenanceService>();
    deps.auth = &registry.get<IAuthService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    deps.media = &registry.get<MediaUploadService>();
    deps.notifications = &registry.get<NotificationHelperService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.client = &registry.get<BackendClient>();
    deps.configuration = &registry.get<ISystemConfigurationService>();
    deps.issues = &registry.get<IIssueService>();
    deps.maps = &registry.get<GoogleMapsService>();
    // The one lookup that may come back empty; the others take the address of a reference.
    deps.connectivity = registry.tryGet<ConnectivityHelperService>();
    deps.autoSaveMs = maintenanceAutoSaveIntervalMs();
    // Captures nothing and asks the current host at each call, so a sign-in or sign-out after the
    // page was built is seen. Without a host the answer is an empty optional.
    deps.signedInUser = [] {
        ScreenHost* app = ScreenHost::current();
        return app ? app->authProvider().currentUser() : std::optional<User>();
    };
    return deps;
}

void registerMaintenanceRunScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("MaintenanceStartScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceStartScreen(b.args.text(QStringLiteral("maintenanceId")).value_or(QString()),
                                          b.args.flag(QStringLiteral("isEditMode")).value_or(false),
                                          MaintenanceRunDeps::fromRegistry(*b.context.services), b.context);
    });
    pages.addPage(QStringLiteral("MaintenanceSelectionScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new MaintenanceSelectionScreen(MaintenanceSelectionDeps::fromRegistry(*b.context.services), b.context);
    });
    pages.addPage(QStringLiteral("MaintenanceIssueReportScreen"), [](const ScreenBuild& b) -> QWidget* {
        // Captures the build by reference, which holds because the helper is used only inside this
        // factory call and never stored.
        const auto text = [&b](const char* key) { return b.args.text(QString::fromLatin1(key)).value_or(QString()); };
        return new MaintenanceIssueReportScreen(text("maintenanceId"), text("elevatorId"), text("elevatorName"),
                                                text("buildingName"),
                                                MaintenanceIssueReportDeps::fromRegistry(*b.context.services), b.context);
    });
}
