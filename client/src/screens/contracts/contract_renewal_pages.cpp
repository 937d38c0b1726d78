/*
 * Registers a builder under the renewal screen's class name; it runs when that page is opened and
 * hands the contract from the arguments, with the storage service, to a new screen.
 */
#include "screens/contracts/contract_renewal_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/state_reader.h"
#include "screens/contracts/contract_renewal_screen.h"
#include "services/core/service_locator.h"
#include "services/storage_service.h"

void registerContractRenewalScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ContractRenewalScreen"), [](const ScreenBuild& b) -> QWidget* {
        // the registry's file store (the program's shared one)
        ContractRenewalDeps deps;
        // Without a registry in the context the storage stays null.
        deps.storage = b.context.services ? b.context.services->tryGet<StorageService>() : nullptr;
        return new ContractRenewalScreen(b.args.requireRecord<Contract>(QStringLiteral("contract")), std::move(deps),
                                         b.context);
    });
}
