/*
 * Registers the makers of the home screens and of the pages close to them under the names by which
 * they are opened. Registration builds nothing; when a page is asked for, its maker collects
 * services from the locator and providers from the screen host, puts them into the screen's
 * dependency struct and moves that into the new screen. The screens thus receive borrowed pointers
 * and functions, so the locator, the host and its providers have to outlive them. The manager's
 * home is the special case: its figures are requested ahead of its construction, or at sign-in if
 * nobody is signed in yet.
 */
#include "screens/home/home_pages.h"

#include "services/chat/chat_service.h"

#include "providers/auth_provider.h"
#include "providers/elevator_provider.h"
#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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
QCoro::Task<void> homeOpenScanner(ScreenHost* root, ServiceLocator* r, QWidget* context)
{
    // The user is copied into the coroutine's frame, where it and `deps` stay valid for the whole
    // scan, even if the session changes meanwhile.
    const std::optional<User> user = root->authProvider().currentUser();
    if (!user)
        co_return;
    QRScanDeps deps = onSiteScanDeps(*root, *r);
    co_await QRScannerService::scanQR(context, *user, deps);
}

// A snapshot in the technician home's own type, taken anew at each call. A missing elevator id or
// building name becomes an empty string, while the maintenance id is handed on as the provider
// gives it.
TechnicianQrSession homeQrSession(const QrSessionProvider& qr)
{
    TechnicianQrSession session;
    // Converted by number, so both enums must keep the same states in the same order; a state
    // inserted in one needs the same place in the other.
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
    // No one awaits this task, so an exception would have no receiver; everything is caught here,
    // not only std::exception.
    try {
        co_await manager->getDashboardStatsLightweight();
    } catch (...) {
        // the home asks again and shows its own outcome
    }
}

} // namespace

std::shared_ptr<ScreenBuilders> homeDesktopScreens(ServiceLocator& registry)
{
    return ScreenBuilders::withServices(registry);
}

// To be called before one of these names is opened. The makers capture nothing and take all they
// need from the ScreenBuild they are given.
void registerHomeScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("RecentActivitiesScreen"), [](const ScreenBuild& b) -> QWidget* {
        // The same maker serves both forms; the screen gets the build context and can tell from it
        // which one it is in.
        return new RecentActivitiesScreen(b.context.service<ManagerNotificationService>(), b.context);
    });
    pages.addDesktop(QStringLiteral("AllModulesScreen"),
                     [](const ScreenBuild& b) -> QWidget* { return new AllModulesScreen(b.context); });

    pages.addPage(QStringLiteral("ManagerHomeScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        // The desktop bodies the home shows, bound to its registry, live as long as the home.
        std::shared_ptr<ScreenBuilders> desktop = homeDesktopScreens(*r);
        ManagerHomeDeps deps;
        ManagerService* manager = &r->get<ManagerService>();
        // The figures' requests go out before the home is built, so their
        // answers come while it is; the home's own ask shares them.
        const bool signedIn = root->authProvider().isSignedIn();
        if (signedIn)
            startDashboardFigures(manager);
        // Captures the manager pointer, not the builder's locals, since the home calls this long
        // after the builder has returned.
        deps.stats = [manager] { return manager->getDashboardStatsLightweight(); };
        deps.feed = &r->get<ManagerNotificationService>();
        deps.refresher = &r->get<BackgroundDashboardService>();
        deps.reports = &r->get<TechnicianReportService>();
        deps.auth = &root->authProvider();
        deps.routes = &root->routeProvider();
        // The login page is made when it is needed, at logout, and not along with the home.
        deps.loginPage = [root] { return root->createPage(QStringLiteral("LoginScreen")); };
        // Only a bare pointer is handed over; ownership stays with `desktop`, which the connection
        // below keeps alive.
        deps.builders = desktop.get();
        // The manual refresh reloads the firm's elevator list as well.
        deps.loadElevators = [root] { return root->elevatorProvider().loadElevators(false); };
        auto* home = new ManagerHomeScreen(std::move(deps), b.parent);
        // The empty slot exists for its capture: it holds a share of the builders as long as the
        // connection does. QObject emits destroyed() from its own destructor, after the home's
        // destructor has run, so the home can still use the builders while it is torn down.
        QObject::connect(home, &QObject::destroyed, [desktop] {});
        // A home made ahead of the sign-in (behind the splash) asks as soon as
        // a manager's remembered session is back, so that its figures come
        // while the splash ends rather than after its first frame.
        if (!signedIn) {
            AuthProvider* auth = &root->authProvider();
            // The slot has to disconnect itself, but its handle is known only after connect() has
            // returned; the shared object lets the slot read it later. With `home` as the context,
            // the wait also ends if the home is destroyed first.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(auth, &AuthProvider::changed, home, [auth, manager, once] {
                // The order matters: the user is dereferenced only after isSignedIn(). Other roles
                // leave the connection standing, so a manager signing in later still sets off the
                // request.
                if (!auth->isSignedIn() || auth->currentUser()->role != UserRole::manager)
                    return;
                // Disconnected before the request, so that further change signals, such as an
                // edited profile, don't start it again.
                QObject::disconnect(*once);
                startDashboardFigures(manager);
            });
        }
        return home;
    });
    pages.addPage(QStringLiteral("TechnicianHomeScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        TechnicianHomeDeps deps;
        // A reference into `deps`, so the assignments below fill the struct that is moved into the
        // screen at the end.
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
        // tryGet() instead of get(): the chat is optional, and the home has to cope with a null
        // pointer here.
        s.chat = r->tryGet<ChatService>();
        QrSessionProvider* qr = &root->qrSessionProvider();
        deps.qrSession = [qr] { return homeQrSession(*qr); };
        deps.endQrSession = [qr] { return qr->endSession(); };
        // Keeps the permission the session has now and only attaches the maintenance id to it.
        deps.continueInQrSession = [qr](const QString& maintenanceId) {
            qr->startMaintenanceSession(qr->hasMaintenancePermission(), maintenanceId);
        };
        // The receiver is the connection's context, so the watching stops by itself when the
        // receiver is destroyed.
        deps.watchQrSession = [qr](QObject* receiver, std::function<void()> changed) {
            QObject::connect(qr, &QrSessionProvider::changed, receiver, std::move(changed));
        };
        // The widget passed in is the one the scanner opens over; it is supplied at the tap,
        // because the home doesn't exist yet at this point.
        deps.scanQr = [root, r](QWidget* context) { return homeOpenScanner(root, r, context); };
        deps.page = ScreenHost::pageMakerOf(root);
        deps.loginPage = [root] { return root->createPage(QStringLiteral("LoginScreen")); };
        return new TechnicianHomeScreen(std::move(deps));
    });
    pages.addPage(QStringLiteral("BuildingAdminHomeScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        BuildingAdminHomeDeps deps;
        // Both services are taken with get(), as the screen dereferences the feed without asking
        // whether it is there.
        deps.notifications = &r->get<NotificationService>();
        deps.feed = &r->get<ManagerNotificationService>();
        deps.auth = &root->authProvider();
        deps.page = ScreenHost::pageMakerOf(root);
        deps.loginPage = [root] { return root->createPage(QStringLiteral("LoginScreen")); };
        return new BuildingAdminHomeScreen(std::move(deps));
    });
    pages.addPage(QStringLiteral("TechnicianModulesScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenHost* root = ScreenPages::hostOf(b);
        TechnicianModulesScreen::Deps deps;
        deps.auth = &root->authProvider();
        // Without a location service the function stays empty, so the screen has to test it before
        // calling.
        if (auto* locations = root->registry().tryGet<TechnicianLocationService>())
            deps.triggerLocationUpdate = [locations](const QString& id) { locations->triggerLocationUpdate(id); };
        deps.page = ScreenHost::pageMakerOf(root);
        return new TechnicianModulesScreen(std::move(deps));
    });
}
