#include "screens/customers/customer_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "screens/customers/add_customer_screen.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/edit_customer_screen.h"
#include "screens/customers/technician_add_customer_screen.h"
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
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.auth = &app->authProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

void registerCustomerDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("CustomerListScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CustomerListScreen(customerScreenDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("AddCustomerScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new AddCustomerScreen(customerScreenDeps(*b.context.services), false, b.context);
    });
    builders.add(QStringLiteral("CustomerDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CustomerDetailScreen(customerScreenDeps(*b.context.services),
                                        b.args.requireRecord<Customer>(QStringLiteral("customer")),
                                        b.args.text(QStringLiteral("technicianId")).value_or(QString()), b.context);
    });
    builders.add(QStringLiteral("EditCustomerScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EditCustomerScreen(customerScreenDeps(*b.context.services),
                                      b.args.requireRecord<Customer>(QStringLiteral("customer")), b.context);
    });
}

void registerCustomerPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("CustomerListScreen"), [r](const QVariantMap&) -> QWidget* {
        return new CustomerListScreen(customerScreenDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("AddCustomerScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new AddCustomerScreen(customerScreenDeps(*r), a.flag(QStringLiteral("returnAfterAdd")).value_or(true),
                                     ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("CustomerDetailScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new CustomerDetailScreen(customerScreenDeps(*r), a.requireRecord<Customer>(QStringLiteral("customer")),
                                        a.text(QStringLiteral("technicianId")).value_or(QString()), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("EditCustomerScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new EditCustomerScreen(customerScreenDeps(*r), a.requireRecord<Customer>(QStringLiteral("customer")),
                                      ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianAddCustomerScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new TechnicianAddCustomerScreen(customerScreenDeps(*r), a.text(QStringLiteral("technicianId")).value_or(QString()),
                                               ScreenContext::page(r));
    });
}
