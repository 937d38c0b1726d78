/*
 * Registers the manager's elevator list, detail and edit screens by name, and gathers the services
 * the list needs. A builder runs when its page is opened: it reads the arguments by key, takes the
 * services from the context and returns a new widget.
 */
#include "screens/manager/manager_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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

// The pointers are borrowed from the registry, so its services must outlive the screen. The clock
// stays unset, which makes the list use the firm's time.
ElevatorListDeps elevatorListDeps(ServiceLocator& registry)
{
    ElevatorListDeps deps;
    deps.elevators = &registry.get<IElevatorService>();
    deps.cache = &registry.get<DataCacheService>();
    deps.buildings = &registry.get<BuildingService>();
    deps.periodic = &registry.get<PeriodicMaintenanceService>();
    deps.qr = &registry.get<QRService>();
    // Without a host there are no technicians and no detail page to push; the list itself still
    // works.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.technicians = &app->technicianProvider();
        // The key "elevator" must match the one the detail screen's registration requires below.
        deps.detailPage = [app](const Elevator& elevator) {
            // The manager's detail, in its desktop form, as the frame builds it.
            return app->createPage(QStringLiteral("ElevatorDetailScreen"),
                                   {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)},
                                    {QStringLiteral("isDesktop"), true}});
        };
    }
    return deps;
}

void registerManagerScreens(ScreenPages& pages)
{
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("ElevatorListScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            return new ElevatorListScreen(elevatorListDeps(*b.context.services), b.args.text(QStringLiteral("customerId")),
                                          true, b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            // Opened as a page, the list takes its layout from the opener; with no flag it is the
            // small-screen one.
            return new ElevatorListScreen(elevatorListDeps(*b.context.services), b.args.text(QStringLiteral("customerId")),
                                          b.args.flag(QStringLiteral("isDesktop")).value_or(false), b.context);
        }});
    // As pages the two run in their own frame with an app bar, whatever the opener's flag says.
    pages.addBoth(QStringLiteral("ElevatorDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        // The record is required here, unlike the list's optional customerId, as there is nothing
        // to show without an elevator.
        return new ElevatorDetailScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
    pages.addBoth(QStringLiteral("EditElevatorScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EditElevatorScreen(b.args.requireRecord<Elevator>(QStringLiteral("elevator")), b.context);
    });
}
