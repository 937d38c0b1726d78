#include "screens/contracts/contract_details_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "screens/contracts/contract_details_screen.h"

ContractDetailsDeps contractDetailsDeps()
{
    ContractDetailsDeps deps;
    if (ElevatorApp* app = ElevatorApp::instance()) {
        deps.auth = &app->authProvider();
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

void registerContractDetailDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ContractDetailsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContractDetailsScreen(b.args.requireRecord<Contract>(QStringLiteral("contract")), contractDetailsDeps(),
                                         b.context);
    });
}

void registerContractDetailPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ContractDetailsScreen"), [r](const QVariantMap& args) -> QWidget* {
        const StateReader a(args);
        // a pushed page is the small-screen form, whatever the opener passes
        return new ContractDetailsScreen(a.requireRecord<Contract>(QStringLiteral("contract")), contractDetailsDeps(),
                                         ScreenContext::page(r));
    });
}
