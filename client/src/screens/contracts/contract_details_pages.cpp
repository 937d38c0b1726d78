/*
 * Registers the contract details page and builds the dependencies each new screen receives. They
 * are gathered when a page is created, not at registration.
 */
#include "screens/contracts/contract_details_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "screens/contracts/contract_details_screen.h"

ContractDetailsDeps contractDetailsDeps()
{
    ContractDetailsDeps deps;
    // Without a current host the result stays default-constructed.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.auth = &app->authProvider();
        // Keeps the raw host pointer, so the host must outlive calls to this function.
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

void registerContractDetailScreens(ScreenPages& pages)
{
    // a pushed page is the small-screen form, whatever the opener passes
    pages.addBoth(QStringLiteral("ContractDetailsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContractDetailsScreen(b.args.requireRecord<Contract>(QStringLiteral("contract")), contractDetailsDeps(),
                                         b.context);
    });
}
