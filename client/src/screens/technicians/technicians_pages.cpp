#include "screens/technicians/technicians_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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
    if (ScreenHost* host = ScreenHost::current()) {
        deps.technicians = &host->technicianProvider();
        deps.buildingList = &host->buildingProvider();
        deps.auth = &host->authProvider();
        deps.page = ScreenHost::pageMakerOf(host);
    }
    return deps;
}

void registerTechnicianScreens(ScreenPages& pages)
{
    // A desktop body and a page: the build's context is the frame's or a page's.
    const auto both = [&pages](const QString& name, std::function<QWidget*(const ScreenBuild&)> build) {
        pages.add(ScreenPages::Plain{.name = name, .desktop = build, .page = build});
    };
    const auto page = [&pages](const QString& name, std::function<QWidget*(const ScreenBuild&)> build) {
        pages.add(ScreenPages::Plain{.name = name, .page = std::move(build)});
    };
    const auto deps = [](const ScreenBuild& b) { return technicianScreenDeps(*b.context.services); };
    both(QStringLiteral("TechnicianListScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return new TechnicianListScreen(deps(b), b.context); });
    both(QStringLiteral("TechnicianDetailScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return technicianDetailFor(b.args, deps(b), b.context); });
    both(QStringLiteral("TechnicianFormScreen"), [deps](const ScreenBuild& b) -> QWidget* {
        TechnicianScreenDeps d = deps(b);
        std::optional<Technician> technician = technicianArgument(b.args, d);
        return new TechnicianFormScreen(std::move(d), std::move(technician), b.context);
    });
    both(QStringLiteral("BuildingAssignmentScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return buildingAssignmentFor(b.args, deps(b), b.context); });
    page(QStringLiteral("TechnicianBuildingTransferDialog"), [deps](const ScreenBuild& b) -> QWidget* {
        TechnicianScreenDeps d = deps(b);
        std::optional<Technician> technician = technicianArgument(b.args, d);
        if (!technician)
            return nullptr;
        return new TechnicianBuildingTransferDialog(std::move(d), std::move(*technician));
    });
    page(QStringLiteral("TechnicianProfileScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return new TechnicianProfileScreen(deps(b)); });
    page(QStringLiteral("TechnicianBuildingsListScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return new TechnicianBuildingsListScreen(deps(b)); });
    page(QStringLiteral("TechnicianElevatorsScreen"),
         [deps](const ScreenBuild& b) -> QWidget* { return new TechnicianElevatorsScreen(deps(b)); });
    page(QStringLiteral("TechnicianStatisticsScreen"), [](const ScreenBuild&) -> QWidget* {
        return new TechnicianAnnouncementScreen(QStringLiteral("İstatistiklerim"), QStringLiteral("bar_chart"));
    });
    page(QStringLiteral("TechnicianAppGuideScreen"), [](const ScreenBuild&) -> QWidget* {
        return new TechnicianAnnouncementScreen(QStringLiteral("Uygulama Rehberi"), QStringLiteral("menu_book"));
    });
}
