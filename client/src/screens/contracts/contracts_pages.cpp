#include "screens/contracts/contracts_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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
    if (ScreenHost* host = ScreenHost::current())
        deps.page = ScreenHost::pageMakerOf(host);
    return deps;
}

void registerContractListScreens(ScreenPages& pages)
{
    const auto list = [](const ScreenBuild& b) -> QWidget* {
        return new ContractsListScreen(contractsListDeps(*b.context.services), b.context);
    };
    pages.add(ScreenPages::Plain{.name = QStringLiteral("ContractsListScreen"), .desktop = list, .page = list});
    pages.add(ScreenPages::Plain{.name = QStringLiteral("ContractsScreen"), .page = [](const ScreenBuild& b) -> QWidget* {
        return new ContractsScreen(contractsListDeps(*b.context.services),
                                   b.args.text(QStringLiteral("technicianId")).value_or(QString()), b.context);
    }});
    pages.add(ScreenPages::Plain{.name = QStringLiteral("CustomerContractsScreen"), .page = [](const ScreenBuild& b) -> QWidget* {
        return new CustomerContractsScreen(contractsListDeps(*b.context.services),
                                           b.args.text(QStringLiteral("customerId")).value_or(QString()), b.context);
    }});
}
