/*
 * Collects the customer screens' dependencies from the service registry and registers, by screen
 * name, the builders that make those screens. A builder is a lambda that resolves the dependencies
 * on each call and returns a new widget, so no screen is made during registration. Where desktop
 * and page share one lambda the screen is the same in both; the add form gets separate ones
 * because it closes differently after a save.
 */
#include "screens/customers/customer_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "screens/customers/add_customer_screen.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/edit_customer_screen.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"

CustomerScreenDeps customerScreenDeps(ServiceLocator& registry)
{
    CustomerScreenDeps deps;
    deps.customers = &registry.get<ICustomerService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    deps.cache = &registry.get<DataCacheService>();
    deps.client = &registry.get<BackendClient>();
    // Without a current host, auth stays null and page stays empty, so callers have to handle
    // both. The exports and clock members keep their defaults in either case.
    if (ScreenHost* host = ScreenHost::current()) {
        deps.auth = &host->authProvider();
        deps.page = ScreenHost::pageMakerOf(host);
    }
    return deps;
}

void registerCustomerScreens(ScreenPages& pages)
{
    // The build's context must carry a services pointer, as it is dereferenced here. The lambda
    // captures nothing, so the builders below can hold their own copies of it.
    const auto deps = [](const ScreenBuild& b) { return customerScreenDeps(*b.context.services); };
    const auto list = [deps](const ScreenBuild& b) -> QWidget* { return new CustomerListScreen(deps(b), b.context); };
    pages.add(ScreenPages::Plain{.name = QStringLiteral("CustomerListScreen"), .desktop = list, .page = list});
    // The desktop's form stays after a save; a pushed page goes back with the new customer unless told otherwise.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("AddCustomerScreen"),
        .desktop = [deps](const ScreenBuild& b) -> QWidget* { return new AddCustomerScreen(deps(b), false, b.context); },
        .page = [deps](const ScreenBuild& b) -> QWidget* {
            return new AddCustomerScreen(deps(b), b.args.flag(QStringLiteral("returnAfterAdd")).value_or(true), b.context);
        }});
    const auto detail = [deps](const ScreenBuild& b) -> QWidget* {
        // The customer record is a required argument, while a missing technicianId becomes an
        // empty string.
        return new CustomerDetailScreen(deps(b), b.args.requireRecord<Customer>(QStringLiteral("customer")),
                                        b.args.text(QStringLiteral("technicianId")).value_or(QString()), b.context);
    };
    pages.add(ScreenPages::Plain{.name = QStringLiteral("CustomerDetailScreen"), .desktop = detail, .page = detail});
    const auto edit = [deps](const ScreenBuild& b) -> QWidget* {
        return new EditCustomerScreen(deps(b), b.args.requireRecord<Customer>(QStringLiteral("customer")), b.context);
    };
    pages.add(ScreenPages::Plain{.name = QStringLiteral("EditCustomerScreen"), .desktop = edit, .page = edit});
    pages.add(ScreenPages::Plain{.name = QStringLiteral("TechnicianAddCustomerScreen"), .page = [deps](const ScreenBuild& b) -> QWidget* {
        // the technician's page closes with true once the customer is saved
        return new AddCustomerScreen(deps(b), true, b.context, AddCustomerBy::technician);
    }});
}
