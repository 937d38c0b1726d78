#include "screens/technicians/technicians_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/technicians/building_assignment_screen.h"
#include "screens/technicians/technician_building_transfer_dialog.h"
#include "screens/technicians/technician_buildings_list_screen.h"
#include "screens/technicians/technician_detail_screen.h"
#include "screens/technicians/technician_elevators_screen.h"
#include "screens/technicians/technician_profile_screen.h"
#include "screens/technicians/technician_form_screen.h"
#include "screens/technicians/technician_list_screen.h"
#include "screens/technicians/technician_screen_deps.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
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

QWidget* buildingAssignmentFor(const StateReader& args, TechnicianScreenDeps deps, const ScreenContext& context)
{
    std::optional<QString> building = args.text(QStringLiteral("buildingId"));
    if (building && building->isEmpty())
        building.reset();
    return new BuildingAssignmentScreen(std::move(deps), args.text(QStringLiteral("technicianId")).value_or(QString()),
                                        std::move(building), context);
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
    deps.authService = registry.tryGet<IAuthService>();
    deps.functions = registry.tryGet<EdgeFunctionService>();
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.technicians = &app->technicianProvider();
        deps.buildingList = &app->buildingProvider();
        deps.auth = &app->authProvider();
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
    builders.add(QStringLiteral("BuildingAssignmentScreen"), [](const ScreenBuild& b) -> QWidget* {
        return buildingAssignmentFor(StateReader(b.args.values()), technicianScreenDeps(*b.context.services), b.context);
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
    app.setPageFactory(QStringLiteral("BuildingAssignmentScreen"), [r](const QVariantMap& args) -> QWidget* {
        return buildingAssignmentFor(StateReader(args), technicianScreenDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianBuildingTransferDialog"), [r](const QVariantMap& args) -> QWidget* {
        TechnicianScreenDeps deps = technicianScreenDeps(*r);
        std::optional<Technician> technician = technicianArgument(StateReader(args), deps);
        if (!technician)
            return nullptr;
        return new TechnicianBuildingTransferDialog(std::move(deps), std::move(*technician));
    });
    app.setPageFactory(QStringLiteral("TechnicianProfileScreen"), [r](const QVariantMap&) -> QWidget* {
        return new TechnicianProfileScreen(technicianScreenDeps(*r));
    });
    app.setPageFactory(QStringLiteral("TechnicianBuildingsListScreen"), [r](const QVariantMap&) -> QWidget* {
        return new TechnicianBuildingsListScreen(technicianScreenDeps(*r));
    });
    app.setPageFactory(QStringLiteral("TechnicianElevatorsScreen"), [r](const QVariantMap&) -> QWidget* {
        return new TechnicianElevatorsScreen(technicianScreenDeps(*r));
    });
    app.setPageFactory(QStringLiteral("TechnicianStatisticsScreen"), [](const QVariantMap&) -> QWidget* {
        return new TechnicianAnnouncementScreen(QStringLiteral("İstatistiklerim"), QStringLiteral("bar_chart"));
    });
    app.setPageFactory(QStringLiteral("TechnicianAppGuideScreen"), [](const QVariantMap&) -> QWidget* {
        return new TechnicianAnnouncementScreen(QStringLiteral("Uygulama Rehberi"), QStringLiteral("menu_book"));
    });
}
