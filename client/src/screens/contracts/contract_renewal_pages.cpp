#include "screens/contracts/contract_renewal_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/state_reader.h"
#include "screens/contracts/contract_renewal_screen.h"

void registerContractRenewalScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ContractRenewalScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContractRenewalScreen(b.args.requireRecord<Contract>(QStringLiteral("contract")), {}, b.context);
    });
}
