/*
 * Registers five issue screens by name, each with the function that builds it from a ScreenBuild.
 * The helpers above the registration gather what a screen needs: services from the registry, and
 * page factories that go through the current ScreenHost. Those factories are handed over as
 * callbacks, so a screen can open a detail, resolve or map page by an id or an issue without
 * knowing the host. Screens with separate desktop and page builders differ mainly in which of
 * these callbacks and shared data they receive.
 */
#include "screens/issues/issue_pages.h"

#include "providers/qr_session_provider.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/navigation_record.h"
#include "providers/qr_session_control.h"
#include "screens/issues/active_issues_screen.h"
#include "screens/issues/assigned_issues_screen.h"
#include "screens/issues/building_issue_history_screen.h"
#include "screens/issues/customer_issue_history_screen.h"
#include "screens/issues/issue_history_screen.h"
#include "services/customer_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"

namespace {

// The services are passed as plain pointers into the registry, so they have to outlive the screen.
// Without a current host, auth and both page factories keep their defaults.
ActiveIssuesDeps activeIssuesDeps(ServiceLocator& registry)
{
    ActiveIssuesDeps deps;
    deps.backend = &registry.get<IIssueService>();
    deps.elevators = &registry.get<IElevatorService>();
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        // The host is captured as a raw pointer and used only when a page is opened, so it must
        // still exist then.
        deps.detailPage = [app](const QString& issueId) {
            return app->createPage(QStringLiteral("IssueDetailScreen"),
                                   {{QStringLiteral("issueId"), issueId}, {QStringLiteral("onSite"), false},
                                    {QStringLiteral("isDesktop"), false}});
        };
        // The resolve page gets the whole issue, wrapped to fit the argument map, where the detail
        // page gets only the id.
        deps.resolvePage = [app](const Issue& issue) {
            return app->createPage(QStringLiteral("ResolveIssueScreen"),
                                   {{QStringLiteral("issue"), NavigationRecords::wrap(issue)}});
        };
    }
    return deps;
}

// Fills the screen's own needs (backend, auth) and, under `card`, those of its issue cards. The QR
// session and the host are looked up independently, so either may be missing without affecting the
// other.
AssignedIssuesDeps assignedIssuesDeps(ServiceLocator& registry)
{
    AssignedIssuesDeps deps;
    deps.backend = &registry.get<IIssueService>();
    deps.card.elevators = &registry.get<IElevatorService>();
    deps.card.buildings = &registry.get<IBuildingService>();
    // The QR session holder tells whether a session runs, on which elevator and
    // whether it allows issue work.
    if (QrSessionProvider* qr = registry.tryGet<QrSessionProvider>())
        deps.card.qrSession = [qr] {
            // Read from the provider at each call, so the answer is the session's state at that
            // moment and not the one at construction.
            return IssueCardQrSession{qr->isSessionActive(), qr->elevatorId(), qr->hasIssuePermission()};
        };
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        deps.card.detailPage = [app](const QString& issueId) {
            return app->createPage(QStringLiteral("IssueDetailScreen"),
                                   {{QStringLiteral("issueId"), issueId}, {QStringLiteral("onSite"), false},
                                    {QStringLiteral("isDesktop"), false}});
        };
        deps.card.mapPage = [app](const QString& buildingId) {
            return app->createPage(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), buildingId}});
        };
    }
    return deps;
}

// The issue detail pushed over a small-screen history, without the repair actions.
std::function<QWidget*(const QString&)> historyDetailPage()
{
    // Looked up when the history is built, not when a detail is opened; the returned function
    // keeps using this host.
    ScreenHost* app = ScreenHost::current();
    if (!app)
        return {};
    // An id of "42" opens IssueDetailScreen with issueId "42" and both onSite and isDesktop false.
    return [app](const QString& issueId) {
        return app->createPage(QStringLiteral("IssueDetailScreen"),
                               {{QStringLiteral("issueId"), issueId}, {QStringLiteral("onSite"), false},
                                {QStringLiteral("isDesktop"), false}});
    };
}

} // namespace

// The builders run later, once for each screen built, and read the registry from the context they
// are given; its `services` pointer must be set by then. The names are the keys other screens ask
// for, so renaming one here means changing its callers too.
void registerIssueScreens(ScreenPages& pages)
{
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("ActiveIssuesScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            ActiveIssuesDeps deps = activeIssuesDeps(*b.context.services);
            // Only the desktop form takes the issues of the build; the page form leaves this field
            // at its default.
            deps.issues = b.issues;
            return new ActiveIssuesScreen(std::move(deps), b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            return new ActiveIssuesScreen(activeIssuesDeps(*b.context.services), b.context);
        }});
    // The small-screen histories push the issue detail without the repair actions.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("IssueHistoryScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            // No detail factory is passed here, unlike in the page form below.
            return new IssueHistoryScreen(b.context.service<IIssueService>(), b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            return new IssueHistoryScreen(b.context.service<IIssueService>(), b.context, historyDetailPage());
        }});
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("BuildingIssueHistoryScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            // A missing buildingId becomes an empty string. The elevator service is optional here:
            // tryGet is used, where the issue service is requested outright.
            return new BuildingIssueHistoryScreen(b.args.text(QStringLiteral("buildingId")).value_or(QString()),
                                                  b.context.service<IIssueService>(),
                                                  b.context.services->tryGet<IElevatorService>(), b.context);
        },
        // args: buildingId (text)
        .page = [](const ScreenBuild& b) -> QWidget* {
            // A key absent from the map gives an invalid QVariant, whose toString is empty, so a
            // missing id ends as it does in the desktop form.
            return new BuildingIssueHistoryScreen(b.args.values().value(QStringLiteral("buildingId")).toString(),
                                                  b.context.service<IIssueService>(),
                                                  b.context.services->tryGet<IElevatorService>(), b.context,
                                                  historyDetailPage());
        }});
    // args: customerId (text): the signed-in building manager's id
    pages.addPage(QStringLiteral("CustomerIssueHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        CustomerIssueHistoryDeps deps;
        // Each screen gets a CustomerService of its own, held by shared pointer and built over the
        // three registered services.
        deps.customers = std::make_shared<CustomerService>(r->get<ICustomerService>(), r->get<EdgeFunctionService>(),
                                                           r->get<DataCacheService>());
        deps.elevators = r->tryGet<IElevatorService>();
        deps.detailPage = historyDetailPage();
        return new CustomerIssueHistoryScreen(b.args.values().value(QStringLiteral("customerId")).toString(),
                                              std::move(deps));
    });
    pages.addPage(QStringLiteral("AssignedIssuesScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        auto* screen = new AssignedIssuesScreen(assignedIssuesDeps(*r));
        // The QR reader in the deps only answers when asked; this connection is what tells the
        // screen that the session changed. With the screen as receiver, Qt drops the connection
        // when the screen is destroyed, so the longer-lived provider never calls a dead one.
        if (QrSessionProvider* qr = r->tryGet<QrSessionProvider>())
            QObject::connect(qr, &QrSessionProvider::changed, screen, &AssignedIssuesScreen::qrSessionChanged);
        return screen;
    });
}
