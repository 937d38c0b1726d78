#include "screens/maps/map_pages.h"

#include "screens/maps/geocoding_dashboard_screen.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "services/core/backend_client.h"
#include "services/core/realtime_change_channels.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/realtime_connection_manager.h"
#include "services/technician_location_service.h"

ElevatorMapScreen::Deps elevatorMapDeps(ServiceLocator& registry)
{
    ElevatorMapScreen::Deps deps;
    deps.client = &registry.get<BackendClient>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.realtime = registry.tryGet<IRealtimeChangeChannels>();
    deps.supervisor = &RealtimeConnectionManager::instance();
    deps.locations = registry.tryGet<TechnicianLocationService>();
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        deps.technicians = &app->technicianProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

GeocodingDashboardScreen::Deps geocodingDashboardDeps(ServiceLocator& registry)
{
    return {&registry.get<BackendClient>(), &registry.get<EdgeFunctionService>(), {}};
}

void registerMapScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("GeocodingDashboardScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new GeocodingDashboardScreen(geocodingDashboardDeps(*b.context.services), b.context);
    });
    pages.addDesktop(QStringLiteral("ElevatorMapScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ElevatorMapScreen(elevatorMapDeps(*b.context.services), b.context);
    });
    pages.addPage(QStringLiteral("ElevatorMapScreenMobile"), [](const ScreenBuild& b) -> QWidget* {
        std::optional<QString> id = b.args.text(QStringLiteral("buildingId"));
        if (id && id->isEmpty())
            id.reset();
        return new ElevatorMapScreen(elevatorMapDeps(*b.context.services), b.context, id);
    });
}
