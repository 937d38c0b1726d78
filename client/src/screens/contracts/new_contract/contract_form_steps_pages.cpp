/*
 * Registers the customer and building steps, both built by one template that supplies the form and
 * the backend client. A form found in the arguments is shared with whoever passed it; otherwise
 * the step receives a private one.
 */
#include "screens/contracts/new_contract/contract_form_steps_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/customer_info_step.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"

namespace {

// The page's form, or none.
ContractFormProvider* contractStepFormOf(const QVariantMap& args)
{
    // An object of another type gives null too, and the step is then treated as opened without a
    // form.
    return qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
}

// Null for a missing registry or an unregistered client, so get() is called just for a service
// known to be there.
BackendClient* contractStepClientOf(ServiceLocator* registry)
{
    return registry && registry->isRegistered<BackendClient>() ? &registry->get<BackendClient>() : nullptr;
}

// A step opened without a form gets a fresh one of its own, gone with the step.
template <typename Step>
QWidget* contractStepPage(const QVariantMap& args, ServiceLocator* registry)
{
    ContractFormProvider* form = contractStepFormOf(args);
    ContractFormProvider* own = nullptr;
    if (!form) {
        EdgeFunctionService* edge = registry && registry->isRegistered<EdgeFunctionService>()
                                        ? &registry->get<EdgeFunctionService>()
                                        : nullptr;
        form = own = new ContractFormProvider(nullptr, edge);
    }
    // The constructor needs the form, so a private form exists before its step and gets its parent
    // afterwards. A form from the arguments keeps the owner it has.
    auto* step = new Step(form, contractStepClientOf(registry));
    if (own)
        own->setParent(step);
    return step;
}

} // namespace

void registerContractFormStepScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("CustomerInfoStep"), [](const ScreenBuild& b) -> QWidget* {
        return contractStepPage<CustomerInfoStep>(b.args.values(), b.context.services);
    });
    pages.addPage(QStringLiteral("BuildingInfoStep"), [](const ScreenBuild& b) -> QWidget* {
        return contractStepPage<BuildingInfoStep>(b.args.values(), b.context.services);
    });
}
