/*
 * Fills the page table with builders for the pages of work at an elevator, and opens the on-site
 * page from a label link. A builder reads the navigation arguments and, for the work pages, fills
 * a deps struct with services from the ServiceLocator and the scan session from the ScreenHost.
 * Pages reach one another through callbacks in that struct, which call ScreenHost::createPage()
 * with a page name. The scan path ends in the same table: onSiteScanDeps() names
 * "ElevatorActionsScreen", so registerOnSiteScreens() has to run before a scan or
 * openOnSiteFromLink() can open it.
 */
#include "screens/onsite/onsite_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/navigation_record.h"
#include "layouts/page_routes.h"
#include "providers/auth_provider.h"
#include "providers/qr_session_provider.h"
#include "screens/elevator/elevator_detail_screen.h"
#include "screens/onsite/elevator_actions_screen.h"
#include "screens/onsite/issue_actions_screen.h"
#include "screens/onsite/maintenance_actions_screen.h"
#include "screens/qr/coordinate_correction_dialog.h"
#include "services/cache/cache_manager_service.h"
#include "services/coordinate_service.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/service_locator.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/technician_location_service.h"
#include "layouts/page_navigator.h"
#include "utils/logger.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/maintenance_service.h"
#include "services/periodic_maintenance_service.h"

namespace {

// A missing key gives an empty string, because an invalid QVariant converts to one.
QString onSiteText(const QVariantMap& args, const char* key) { return args.value(QString::fromLatin1(key)).toString(); }

// Each caller makes its own coordinate client.
QCoro::Task<bool> onSiteCoordinatesUpdatable(ServiceLocator* registry, QString buildingId)
{
    // A local of the coroutine, so it lives in the frame until the awaited answer is in;
    // buildingId is taken by value for the same reason. The cache is optional: with no
    // CacheManagerService registered the client gets a null pointer.
    CoordinateService coordinates(registry->get<BackendClient>(), registry->isRegistered<CacheManagerService>()
                                                                       ? &registry->get<CacheManagerService>()
                                                                       : nullptr);
    const CoordinateEligibilityResponse answer = co_await coordinates.canUpdateCoordinates(buildingId);
    // Both flags must hold, so a request that did not succeed counts as "not updatable" whatever
    // canUpdate says.
    co_return answer.success && answer.canUpdate;
}

// The scan and the home name the permission "canPerformMaintenance".
bool onSitePermission(const QVariantMap& args)
{
    // "hasMaintenancePermission" wins whenever it is present, even when it is false: with it false
    // and "canPerformMaintenance" true the result is false. With neither key the result is true.
    if (args.contains(QStringLiteral("hasMaintenancePermission")))
        return args.value(QStringLiteral("hasMaintenancePermission")).toBool();
    return args.value(QStringLiteral("canPerformMaintenance"), true).toBool();
}

} // namespace

// Both hooks keep the registry pointer, so the registry must outlive the deps and the page they
// are moved into. The coordinate client is built anew each time the check runs, not here.
void setOnSiteCoordinateHooks(ElevatorActionsDeps& deps, ServiceLocator* registry)
{
    // A plain lambda that hands its capture to a coroutine function as an argument. Were the
    // lambda itself the coroutine, it would read `registry` through the closure object, which may
    // be gone after a suspension.
    deps.canUpdateCoordinates = [registry](QString buildingId) {
        return onSiteCoordinatesUpdatable(registry, std::move(buildingId));
    };
    deps.correctCoordinates = [registry](QWidget* parent, Building building, QString elevatorId) {
        return CoordinateCorrectionDialog::open(parent, std::move(building), std::move(elevatorId),
                                                CoordinateCorrectionDialog::Deps{.services = registry});
    };
}

// The page names are the keys that createPage() calls pass, here and in onSiteScanDeps(); renaming
// one means changing its callers too.
void registerOnSiteScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ElevatorActionsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        // The callbacks below outlive this call, so they copy the `root` pointer and never refer
        // to `b` or `args`.
        ScreenHost* root = ScreenPages::hostOf(b);
        const QVariantMap& args = b.args.values();
        ElevatorActionsDeps deps;
        deps.elevators = &r->get<IElevatorService>();
        deps.cache = &r->get<DataCacheService>();
        deps.maintenances = &r->get<MaintenanceService>();
        deps.buildings = &r->get<BuildingService>();
        deps.functions = &r->get<EdgeFunctionService>();
        deps.session = &root->qrSessionProvider();
        // Asks the provider at each call instead of storing a user, so a change of sign-in while
        // the page is open is seen.
        deps.currentUser = [root] { return root->authProvider().currentUser(); };
        deps.page = [root](const QString& screen, const QVariantMap& pageArgs) { return root->createPage(screen, pageArgs); };
        deps.toStart = [](QWidget* from) { PageRoutes::shared().resetTo(from, QString::fromLatin1(PageRoutes::splash)); };
        // Has to come before the deps are moved into the page; hooks set afterwards would not
        // reach it.
        setOnSiteCoordinateHooks(deps, r);
        return new ElevatorActionsScreen(onSiteText(args, "elevatorId"), onSiteText(args, "buildingName"),
                                         onSitePermission(args), std::move(deps), b.context);
    });
    pages.addPage(QStringLiteral("MaintenanceActionsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        const QVariantMap& args = b.args.values();
        MaintenanceActionsDeps deps;
        deps.maintenances = &r->get<IMaintenanceService>();
        deps.elevators = &r->get<IElevatorService>();
        deps.periodic = &r->get<PeriodicMaintenanceService>();
        deps.auth = &r->get<IAuthService>();
        deps.session = &root->qrSessionProvider();
        deps.maintenancePage = [root](const QVariantMap& pageArgs) {
            return root->createPage(QStringLiteral("MaintenanceStartScreen"), pageArgs);
        };
        return new MaintenanceActionsScreen(onSiteText(args, "elevatorId"), onSiteText(args, "buildingName"),
                                            onSitePermission(args), std::move(deps), b.context);
    });
    pages.addPage(QStringLiteral("IssueActionsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        const QVariantMap& args = b.args.values();
        IssueActionsDeps deps;
        deps.issues = &r->get<IIssueService>();
        deps.elevators = &r->get<IElevatorService>();
        deps.cache = &r->get<DataCacheService>();
        deps.session = &root->qrSessionProvider();
        deps.detailPage = [root](const QVariantMap& pageArgs) { return root->createPage(QStringLiteral("IssueDetailScreen"), pageArgs); };
        // The issue travels inside the argument map as a wrapped record; a plain map value would
        // not do for a reader that unwraps it, as the elevator detail builder below does with its
        // own argument.
        deps.resolvePage = [root](const Issue& issue) {
            return root->createPage(QStringLiteral("ResolveIssueScreen"), {{QStringLiteral("issue"), NavigationRecords::wrap(issue)}});
        };
        deps.reportPage = [root](const QVariantMap& pageArgs) {
            return root->createPage(QStringLiteral("ReportIssueScreen"), pageArgs);
        };
        // Unlike the elevator and maintenance pages, this one is given no permission argument.
        return new IssueActionsScreen(onSiteText(args, "elevatorId"), onSiteText(args, "buildingName"), std::move(deps),
                                      b.context);
    });
    pages.addPage(QStringLiteral("elevator/ElevatorDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        // unwrap() gives nothing when the argument holds no Elevator; the page is then built on a
        // default-constructed one instead of failing.
        const std::optional<Elevator> elevator =
            NavigationRecords::unwrap<Elevator>(b.args.values().value(QStringLiteral("elevator")));
        return new elevator::ElevatorDetailScreen(elevator.value_or(Elevator()), b.context.service<BlockService>(), b.context);
    });
}

// The result keeps pointers to the services and to the host, so both parameters must outlive it,
// including any scan still running with it.
QRScanDeps onSiteScanDeps(ScreenHost& host, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ScreenHost* root = &host;
    QRScanDeps deps;
    deps.session = &root->qrSessionProvider();
    deps.functions = &r->get<EdgeFunctionService>();
    deps.elevators = &r->get<IElevatorService>();
    deps.client = &r->get<BackendClient>();
    // Reuses deps.elevators and deps.functions, so those two must be assigned above this line;
    // otherwise the QR service would be given null pointers.
    deps.qr = QRServiceSources{&r->get<GoogleMapsService>(), deps.elevators, &r->get<ISystemConfigurationService>(),
                               deps.functions};
    // The one optional service here: tryGet() returns a pointer that may be null, while the get()
    // calls above expect the service to be registered.
    deps.locations = r->tryGet<TechnicianLocationService>();
    deps.onSitePage = [root](const QVariantMap& args) { return root->createPage(QStringLiteral("ElevatorActionsScreen"), args); };
    return deps;
}

// The link is taken by value, since the coroutine still needs it after its caller has returned.
QCoro::Task<void> openOnSiteFromLink(ScreenHost* app, QString link)
{
    // The user is copied into the frame and so stays valid during the await. Without a signed-in
    // user, a navigator or a page on top of it, the link is dropped without a message or a log
    // line.
    const std::optional<User> user = app->authProvider().currentUser();
    PageNavigator* navigator = app->navigator();
    if (!user || !navigator || !navigator->top())
        co_return;
    QRScanDeps deps = onSiteScanDeps(*app, app->registry());
    const bool reached = co_await QRScannerService::openLink(navigator->top(), *user, std::move(deps), link);
    // False covers every outcome that did not reach the page; the log gets the outcome, not the
    // link itself.
    Logger::info(QStringLiteral("QR deep link ") + (reached ? QStringLiteral("opened the on-site page") : QStringLiteral("refused")));
}
