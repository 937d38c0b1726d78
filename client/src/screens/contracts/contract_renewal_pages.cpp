#include "screens/contracts/contract_renewal_pages.h"

#include "app/elevator_app.h"
#include "navigation/state_reader.h"
#include "screens/contracts/contract_renewal_screen.h"

void registerContractRenewalPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ContractRenewalScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        return new ContractRenewalScreen(a.requireRecord<Contract>(QStringLiteral("contract")), {},
                                         ScreenContext::page(r));
    });
}
