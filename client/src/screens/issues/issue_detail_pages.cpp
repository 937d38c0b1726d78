/*
 * Collects the services behind the issue detail and enters the screen in the page table under one
 * name with two builders. Each builder reads its arguments, collects the dependencies anew and
 * returns a new widget. b.context.services is dereferenced directly, so it has to be set before a
 * builder runs.
 */
#include "screens/issues/issue_detail_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "providers/auth_provider.h"
#include "providers/qr_session_provider.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/media_upload_service.h"
#include "services/interfaces/i_system_integration_hooks.h"
#include "services/core/registry_services.h"

IssueDetailDeps issueDetailDeps(ServiceLocator& registry)
{
    IssueDetailDeps deps;
    // A reference into deps, so the calls below fill the struct that is returned.
    IssueDetailStore::Sources& data = deps.data;
    takeServices(registry, data.issues);
    takeOptionalServices(registry, data.hooks);
    takeServices(registry, data.elevators, data.cache, data.customers, data.functions, data.maintenances, data.media,
                 data.client);
    takeOptionalServices(registry, deps.qrSession);
    // With no current ScreenHost, auth and maintenancePage keep their initial values, so code
    // using them has to allow for that.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        // the maintenance of the source opens in its small-screen form over the detail
        deps.maintenancePage = [app](const QString& id) {
            // The host is captured as a plain pointer, so the callback must not be run after the
            // host is gone.
            return app->createPage(QStringLiteral("MaintenanceDetailScreen"),
                                   {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
        };
    }
    return deps;
}

void registerIssueDetailScreens(ScreenPages& pages)
{
    // A pushed page is always the small-screen form; only the on-site issue
    // actions set onSite, which allows the start of the repair.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("IssueDetailScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            // A missing issueId becomes an empty string. The fixed false means the desktop body
            // never counts as on-site.
            return new IssueDetailScreen(b.args.text(QStringLiteral("issueId")).value_or(QString()), false,
                                         issueDetailDeps(*b.context.services), b.context);
        },
        .page = [](const ScreenBuild& b) -> QWidget* {
            // Without an onSite argument the lookup gives an invalid QVariant, which toBool()
            // reads as false.
            return new IssueDetailScreen(b.args.text(QStringLiteral("issueId")).value_or(QString()),
                                         b.args.values().value(QStringLiteral("onSite")).toBool(),
                                         issueDetailDeps(*b.context.services), b.context);
        }});
}
