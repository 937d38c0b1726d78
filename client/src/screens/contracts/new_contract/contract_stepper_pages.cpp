#include "screens/contracts/new_contract/contract_stepper_pages.h"

#include "app/elevator_app.h"
#include "navigation/state_reader.h"
#include "providers/contract_form_provider.h"
#include "screens/contracts/new_contract/contract_stepper_screen.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/user_service.h"

namespace {

ContractStepperDeps contractStepperDeps(ElevatorApp* app)
{
    ContractStepperDeps deps;
    // a step the page table does not know is an empty view, not a page of its name
    deps.page = [app](const QString& screen, const QVariantMap& args) -> QWidget* {
        QWidget* page = app->createPage(screen, args);
        if (qobject_cast<ContractWizardStep*>(page))
            return page;
        delete page;
        return nullptr;
    };
    return deps;
}

} // namespace

void registerContractStepperPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* a = &app;
    app.setPageFactory(QStringLiteral("ContractStepperScreen"), [r, a](const QVariantMap& args) -> QWidget* {
        const StateReader state(args);
        ContractStepperScreen::Inputs inputs;
        inputs.existingCustomerId = state.text(QStringLiteral("existingCustomerId"));
        if (inputs.existingCustomerId && inputs.existingCustomerId->isEmpty())
            inputs.existingCustomerId.reset();
        inputs.isExistingCustomer = args.value(QStringLiteral("isExistingCustomer")).toBool();
        inputs.technicianId = state.text(QStringLiteral("technicianId")).value_or(QString());
        auto* form = qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
        ContractFormProvider* own = form ? nullptr : new ContractFormProvider(nullptr, &r->get<EdgeFunctionService>());
        auto* screen = new ContractStepperScreen(inputs, form ? form : own, contractStepperDeps(a), ScreenContext::page(r));
        // a form the page made lives and goes with the page
        if (own)
            own->setParent(screen);
        return screen;
    });
    app.setPageFactory(QStringLiteral("ContractPdfStep"), [r](const QVariantMap& args) -> QWidget* {
        ContractPdfStepDeps deps;
        deps.functions = &r->get<EdgeFunctionService>();
        deps.client = r->tryGet<BackendClient>();
        deps.users = r->tryGet<UserService>();
        return new ContractPdfStep(qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args)),
                                   args.value(QStringLiteral("originalTechnicianId")).toString(), deps);
    });
}
