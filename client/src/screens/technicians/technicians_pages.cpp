#include "screens/technicians/technicians_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/technicians/technician_detail_screen.h"
#include "screens/technicians/technician_form_screen.h"
#include "screens/technicians/technician_list_screen.h"
#include "screens/technicians/technician_screen_deps.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "services/manager_notification_service.h"

namespace {

// A record, else the provider's technician of a given id; none for a new one.
std::optional<Technician> technicianArgument(const StateReader& args, const TechnicianScreenDeps& deps)
{
    if (auto record = args.record<Technician>(QStringLiteral("technician")))
        return record;
    const QString id = args.text(QStringLiteral("technicianId")).value_or(QString());
    if (!id.isEmpty() && deps.technicians)
        return deps.technicians->getTechnicianById(id);
    return std::nullopt;
}

QWidget* technicianDetailFor(const StateReader& args, TechnicianScreenDeps deps, const ScreenContext& context)
{
    std::optional<Technician> record = args.record<Technician>(QStringLiteral("technician"));
    QString id = args.text(QStringLiteral("technicianId")).value_or(QString());
    if (id.isEmpty() && record)
        id = record->id;
    return new TechnicianDetailScreen(std::move(deps), id, record, context);
}

} // namespace

TechnicianScreenDeps technicianScreenDeps(ServiceLocator& registry)
{
    TechnicianScreenDeps deps;
    deps.users = &registry.get<IUserService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.buildings = &registry.get<IBuildingService>();
    deps.client = &registry.get<BackendClient>();
    deps.maintenances = registry.tryGet<MaintenanceService>();
    deps.issues = registry.tryGet<IIssueService>();
    deps.activities = registry.tryGet<ManagerNotificationService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.technicians = &app->technicianProvider();
        deps.buildingList = &app->buildingProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

void registerTechnicianDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("TechnicianListScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new TechnicianListScreen(technicianScreenDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("TechnicianDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return technicianDetailFor(StateReader(b.args.values()), technicianScreenDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("TechnicianFormScreen"), [](const ScreenBuild& b) -> QWidget* {
        TechnicianScreenDeps deps = technicianScreenDeps(*b.context.services);
        std::optional<Technician> technician = technicianArgument(StateReader(b.args.values()), deps);
        return new TechnicianFormScreen(std::move(deps), std::move(technician), b.context);
    });
}

void registerTechnicianPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("TechnicianListScreen"), [r](const QVariantMap&) -> QWidget* {
        return new TechnicianListScreen(technicianScreenDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianDetailScreen"), [r](const QVariantMap& args) -> QWidget* {
        return technicianDetailFor(StateReader(args), technicianScreenDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianFormScreen"), [r](const QVariantMap& args) -> QWidget* {
        TechnicianScreenDeps deps = technicianScreenDeps(*r);
        std::optional<Technician> technician = technicianArgument(StateReader(args), deps);
        return new TechnicianFormScreen(std::move(deps), std::move(technician), ScreenContext::page(r));
    });
}
