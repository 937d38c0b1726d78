#include "screens/maps/map_pages.h"

#include "screens/maps/geocoding_dashboard_screen.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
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
    if (ElevatorApp* app = ElevatorApp::instance()) {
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

void registerMapDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("GeocodingDashboardScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new GeocodingDashboardScreen(geocodingDashboardDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("ElevatorMapScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ElevatorMapScreen(elevatorMapDeps(*b.context.services), b.context);
    });
}

void registerMapPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("GeocodingDashboardScreen"), [r](const QVariantMap&) -> QWidget* {
        return new GeocodingDashboardScreen(geocodingDashboardDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ElevatorMapScreenMobile"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        std::optional<QString> id = a.text(QStringLiteral("buildingId"));
        if (id && id->isEmpty())
            id.reset();
        return new ElevatorMapScreen(elevatorMapDeps(*r), ScreenContext::page(r), id);
    });
}
