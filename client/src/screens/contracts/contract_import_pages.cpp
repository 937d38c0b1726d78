#include "screens/contracts/contract_import_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/state_reader.h"
#include "providers/contract_form_provider.h"
#include "screens/contracts/contract_import_stepper_screen.h"
#include "screens/contracts/customer_selection_import_screen.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"

namespace {

QWidget* contractImportPage(const QString& screen, const QVariantMap& args)
{
    ElevatorApp* app = ElevatorApp::instance();
    return app ? app->createPage(screen, args) : nullptr;
}

ContractImportStepperScreen::Options importStepperOptions(const QVariantMap& args, QObject* form,
                                                          std::shared_ptr<QObject> keeper = {})
{
    const StateReader a(args);
    ContractImportStepperScreen::Options o;
    const std::optional<QString> customer = a.text(QStringLiteral("customerId"));
    if (customer && !customer->isEmpty())
        o.customerId = *customer;
    o.fromExistingCustomer = a.flag(QStringLiteral("fromExistingCustomer"))
                                 .value_or(a.flag(QStringLiteral("hasCustomerId")).value_or(o.customerId.has_value()));
    o.managerId = a.text(QStringLiteral("managerId")).value_or(QString());
    o.form = qobject_cast<ContractFormProvider*>(form);
    if (o.form)
        o.formKeeper = std::move(keeper);
    o.page = contractImportPage;
    return o;
}

} // namespace

void registerContractImportDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("CustomerSelectionImportScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CustomerSelectionImportScreen(StateReader(b.args.values()).text(QStringLiteral("managerId")).value_or(QString()),
                                                 b.context, contractImportPage);
    });
    builders.add(QStringLiteral("ContractImportStepperScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContractImportStepperScreen(importStepperOptions(b.args.values(), b.contractForm.get(), b.contractForm), b.context);
    });
}

void registerContractImportPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("CustomerSelectionImportScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new CustomerSelectionImportScreen(StateReader(args).text(QStringLiteral("managerId")).value_or(QString()),
                                                 ScreenContext::page(r), contractImportPage);
    });
    app.setPageFactory(QStringLiteral("ContractImportStepperScreen"), [r](const QVariantMap& args) -> QWidget* {
        // the opener's form, or one of the page's own
        return new ContractImportStepperScreen(importStepperOptions(args, ContractWizardStep::formOf(args)),
                                               ScreenContext::page(r));
    });
}
