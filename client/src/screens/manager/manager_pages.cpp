#include "screens/manager/manager_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/navigation_record.h"
#include "screens/manager/edit_elevator_screen.h"
#include "screens/manager/elevator_detail_screen.h"
#include "screens/manager/elevator_list_screen.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/qr_service.h"

ElevatorListDeps elevatorListDeps(ServiceLocator& registry)
{
    ElevatorListDeps deps;
    deps.elevators = &registry.get<IElevatorService>();
    deps.cache = &registry.get<DataCacheService>();
    deps.buildings = &registry.get<BuildingService>();
    deps.periodic = &registry.get<PeriodicMaintenanceService>();
    deps.qr = &registry.get<QRService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.technicians = &app->technicianProvider();
        deps.detailPage = [app](const Elevator& elevator) {
            // The manager's detail, in its desktop form, as the frame builds it.
            return app->createPage(QStringLiteral("ElevatorDetailScreen"),
                                   {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)},
                                    {QStringLiteral("isDesktop"), true}});
        };
    }
    return deps;
}

void registerManagerDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ElevatorListScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ElevatorListScreen(elevatorListDeps(*b.context.services), b.args.text(QStringLiteral("customerId")),
                                      true, b.context);
    });
    builders.add(QStringLiteral("ElevatorDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ElevatorDetailScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
    builders.add(QStringLiteral("EditElevatorScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EditElevatorScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
}

void registerManagerPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ElevatorListScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new ElevatorListScreen(elevatorListDeps(*r), a.text(QStringLiteral("customerId")),
                                      a.flag(QStringLiteral("isDesktop")).value_or(false), ScreenContext::page(r));
    });
    // As pages the two run in their own frame with an app bar, whatever the opener's flag says.
    app.setPageFactory(QStringLiteral("ElevatorDetailScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new ElevatorDetailScreen(StateReader(args).requireRecord<Elevator>(QStringLiteral("elevator")),
                                        ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("EditElevatorScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new EditElevatorScreen(StateReader(args).requireRecord<Elevator>(QStringLiteral("elevator")),
                                      ScreenContext::page(r));
    });
}
