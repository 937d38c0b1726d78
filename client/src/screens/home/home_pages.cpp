#include "screens/home/home_pages.h"

#include "services/chat/chat_service.h"

#include "app/elevator_app.h"
#include "providers/elevator_provider.h"
#include "layouts/screen_builders.h"
#include "screens/home/building_admin_home_screen.h"
#include "screens/home/manager_home_screen.h"
#include "services/notification_service.h"
#include "screens/home/module_launchers.h"
#include "screens/home/recent_activities_screen.h"
#include "screens/home/technician_home_screen.h"
#include "layouts/page_navigator.h"
#include "providers/qr_session_provider.h"
#include "screens/qr/qr_scanner_service.h"
#include "screens/onsite/onsite_pages.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/technician_location_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/background_dashboard_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/manager_notification_service.h"
#include "services/manager_service.h"
#include "services/technician_report_service.h"

namespace {

// The scan of an elevator's label, up to its on-site page.
QCoro::Task<void> homeOpenScanner(ElevatorApp* root, ServiceLocator* r, QWidget* context)
{
    const std::optional<User> user = root->authProvider().currentUser();
    if (!user)
        co_return;
    QRScanDeps deps = onSiteScanDeps(*root, *r);
    co_await QRScannerService::scanQR(context, *user, deps);
}

TechnicianQrSession homeQrSession(const QrSessionProvider& qr)
{
    TechnicianQrSession session;
    session.state = TechnicianQrSession::State(int(qr.sessionState()));
    session.elevatorId = qr.elevatorId().value_or(QString());
    session.buildingName = qr.buildingName().value_or(QString());
    session.maintenancePermission = qr.hasMaintenancePermission();
    session.activeMaintenanceId = qr.activeMaintenanceId();
    return session;
}

// Not waited for: the figures land in the manager service's cache.
QCoro::Task<void> startDashboardFigures(ManagerService* manager)
{
    try {
        co_await manager->getDashboardStatsLightweight();
    } catch (...) {
        // the home asks again and shows its own outcome
    }
}

} // namespace

void registerHomeDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("RecentActivitiesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new RecentActivitiesScreen(b.context.service<ManagerNotificationService>(), b.context);
    });
    builders.add(QStringLiteral("AllModulesScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new AllModulesScreen(b.context); });
}

std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry)
{
    return ScreenBuilders::withServices(registry);
}

void registerHomePages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* root = &app;
    std::shared_ptr<ScreenBuilders> desktop = homeDesktopScreens(registry);
    const auto loginPage = [root] { return root->createPage(QStringLiteral("LoginScreen")); };

    app.setPageFactory(QStringLiteral("ManagerHomeScreen"), [r, root, desktop, loginPage](const QVariantMap&) -> QWidget* {
        ManagerHomeDeps deps;
        ManagerService* manager = &r->get<ManagerService>();
        // The figures' requests go out before the home is built, so their
        // answers come while it is; the home's own ask shares them.
        startDashboardFigures(manager);
        deps.stats = [manager] { return manager->getDashboardStatsLightweight(); };
        deps.feed = &r->get<ManagerNotificationService>();
        deps.refresher = &r->get<BackgroundDashboardService>();
        deps.reports = &r->get<TechnicianReportService>();
        deps.auth = &root->authProvider();
        deps.routes = &root->routeProvider();
        deps.loginPage = loginPage;
        deps.builders = desktop.get();
        // The manual refresh reloads the firm's elevator list as well.
        deps.loadElevators = [root] { return root->elevatorProvider().loadElevators(false); };
        return new ManagerHomeScreen(std::move(deps));
    });
    app.setPageFactory(QStringLiteral("RecentActivitiesScreen"), [r](const QVariantMap&) -> QWidget* {
        return new RecentActivitiesScreen(r->get<ManagerNotificationService>(), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianHomeScreen"), [r, root, loginPage](const QVariantMap&) -> QWidget* {
        TechnicianHomeDeps deps;
        TechnicianHomeSources& s = deps.sources;
        s.maintenances = &r->get<IMaintenanceService>();
        s.issues = &r->get<IIssueService>();
        s.elevators = &r->get<IElevatorService>();
        s.buildings = &r->get<IBuildingService>();
        s.notes = &r->get<ITechnicianNoteService>();
        s.feed = &r->get<ManagerNotificationService>();
        s.functions = &r->get<EdgeFunctionService>();
        s.client = &r->get<BackendClient>();
        s.auth = &root->authProvider();
        s.chat = r->tryGet<ChatService>();
        QrSessionProvider* qr = &root->qrSessionProvider();
        deps.qrSession = [qr] { return homeQrSession(*qr); };
        deps.endQrSession = [qr] { return qr->endSession(); };
        deps.watchQrSession = [qr](QObject* receiver, std::function<void()> changed) {
            QObject::connect(qr, &QrSessionProvider::changed, receiver, std::move(changed));
        };
        deps.scanQr = [root, r](QWidget* context) { return homeOpenScanner(root, r, context); };
        deps.page = [root](const QString& screen, const QVariantMap& args) { return root->createPage(screen, args); };
        deps.loginPage = loginPage;
        return new TechnicianHomeScreen(std::move(deps));
    });
    app.setPageFactory(QStringLiteral("BuildingAdminHomeScreen"), [r, root, loginPage](const QVariantMap&) -> QWidget* {
        BuildingAdminHomeDeps deps;
        deps.notifications = &r->get<NotificationService>();
        deps.feed = &r->get<ManagerNotificationService>();
        deps.auth = &root->authProvider();
        deps.page = [root](const QString& screen, const QVariantMap& args) { return root->createPage(screen, args); };
        deps.loginPage = loginPage;
        return new BuildingAdminHomeScreen(std::move(deps));
    });
    app.setPageFactory(QStringLiteral("TechnicianModulesScreen"), [root](const QVariantMap&) -> QWidget* {
        TechnicianModulesScreen::Deps deps;
        deps.auth = &root->authProvider();
        if (auto* locations = root->registry().tryGet<TechnicianLocationService>())
            deps.triggerLocationUpdate = [locations](const QString& id) { locations->triggerLocationUpdate(id); };
        deps.page = [root](const QString& screen, const QVariantMap& args) { return root->createPage(screen, args); };
        return new TechnicianModulesScreen(std::move(deps));
    });
}
