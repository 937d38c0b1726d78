#include "screens/contracts/contracts_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "screens/contracts/contracts_list_customer_screen.h"
#include "screens/contracts/contracts_list_hub_screen.h"
#include "screens/contracts/contracts_list_screen.h"
#include "services/contract_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"

ContractsListDeps contractsListDeps(ServiceLocator& registry)
{
    ContractsListDeps deps;
    deps.contracts = &registry.get<ContractService>();
    deps.client = &registry.get<BackendClient>();
    if (ElevatorApp* app = ElevatorApp::instance())
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    return deps;
}

void registerContractListDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ContractsListScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContractsListScreen(contractsListDeps(*b.context.services), b.context);
    });
}

void registerContractListPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ContractsListScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ContractsListScreen(contractsListDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ContractsScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new ContractsScreen(contractsListDeps(*r), a.text(QStringLiteral("technicianId")).value_or(QString()),
                                   ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("CustomerContractsScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new CustomerContractsScreen(contractsListDeps(*r), a.text(QStringLiteral("customerId")).value_or(QString()),
                                           ScreenContext::page(r));
    });
}
