/*
 * Registers the wizard itself and its PDF step, turning loosely typed page arguments into the
 * inputs and services their constructors take. The stepper also receives a factory through which
 * it builds its other steps by name from the same host. A form passed in the arguments is shared,
 * while one made here belongs to the screen.
 */
#include "screens/contracts/new_contract/contract_stepper_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/state_reader.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/contract_stepper_screen.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/user_service.h"

namespace {

// The returned factory keeps the plain host pointer, so it must not be called once that host is
// gone.
ContractStepperDeps contractStepperDeps(ScreenHost* app)
{
    ContractStepperDeps deps;
    // a step the page table does not know is an empty view, not a page of its name
    deps.page = [app](const QString& screen, const QVariantMap& args) -> QWidget* {
        QWidget* page = app->createPage(screen, args);
        if (qobject_cast<ContractWizardStep*>(page))
            return page;
        // The rejected page was handed to no one else, so it is deleted here; for a null page the
        // delete does nothing.
        delete page;
        return nullptr;
    };
    return deps;
}

} // namespace

void registerContractStepperScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ContractStepperScreen"), [](const ScreenBuild& b) -> QWidget* {
        const QVariantMap& args = b.args.values();
        ContractStepperScreen::Inputs inputs;
        inputs.existingCustomerId = b.args.text(QStringLiteral("existingCustomerId"));
        // The stepper asks only whether an id is present. An empty text left in place would count
        // as a known customer and remove the customer step.
        if (inputs.existingCustomerId && inputs.existingCustomerId->isEmpty())
            inputs.existingCustomerId.reset();
        inputs.isExistingCustomer = args.value(QStringLiteral("isExistingCustomer")).toBool();
        inputs.technicianId = b.args.text(QStringLiteral("technicianId")).value_or(QString());
        auto* form = qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
        // Made without a parent because the screen that will own it does not exist yet.
        ContractFormProvider* own =
            form ? nullptr : new ContractFormProvider(nullptr, &b.context.service<EdgeFunctionService>());
        auto* screen = new ContractStepperScreen(inputs, form ? form : own, contractStepperDeps(ScreenPages::hostOf(b)),
                                                 b.context);
        // a form the page made lives and goes with the page
        if (own)
            own->setParent(screen);
        return screen;
    });
    pages.addPage(QStringLiteral("ContractPdfStep"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        const QVariantMap& args = b.args.values();
        ContractPdfStepDeps deps;
        // The edge functions are fetched with get(), while the client and the user service go
        // through tryGet() and may be absent.
        deps.functions = &r->get<EdgeFunctionService>();
        deps.client = r->tryGet<BackendClient>();
        deps.users = r->tryGet<UserService>();
        // The stepper builds its own PDF step directly, so this entry serves a PDF step opened by
        // name.
        return new ContractPdfStep(qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args)),
                                   args.value(QStringLiteral("originalTechnicianId")).toString(), deps);
    });
}
