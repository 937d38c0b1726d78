/*
 * Adds four pages to the page table by name: two wizard steps and the two screens that lead an
 * existing customer into the wizard. Each entry is a factory that runs when its page is opened and
 * takes its form, ids and services from that build's arguments and context.
 */
#include "screens/contracts/new_contract/contract_elevator_review_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"

#include "navigation/state_reader.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/customer_selection_for_contract_screen.h"
#include "screens/contracts/existing_customer_contract_screen.h"
#include "screens/contracts/new_contract/steps/contract_review_step.h"
#include "screens/contracts/new_contract/steps/elevator_info_step.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"

namespace {

// Gives null when the arguments hold no form or an object of another type. The null is passed on;
// ExistingCustomerContractScreen then makes a form of its own.
ContractFormProvider* elevatorReviewFormOf(const QVariantMap& args)
{
    return qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
}

} // namespace

void registerContractElevatorReviewScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("ElevatorInfoStep"), [](const ScreenBuild& b) -> QWidget* {
        return new ElevatorInfoStep(elevatorReviewFormOf(b.args.values()));
    });
    pages.addPage(QStringLiteral("ContractReviewStep"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        return new ContractReviewStep(elevatorReviewFormOf(b.args.values()),
                                      {.functions = &r->get<EdgeFunctionService>(), .backend = &r->get<BackendClient>()});
    });
    // The page maker comes from the host that builds this page, so the screen can open its next
    // page by name through the same table.
    pages.addPage(QStringLiteral("CustomerSelectionForContractScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CustomerSelectionForContractScreen(b.args.text(QStringLiteral("technicianId")).value_or(QString()),
                                                      {.page = ScreenHost::pageMakerOf(ScreenPages::hostOf(b))}, b.context);
    });
    pages.addPage(QStringLiteral("ExistingCustomerContractScreen"), [](const ScreenBuild& b) -> QWidget* {
        // A missing id becomes an empty string, not a failure at this point.
        return new ExistingCustomerContractScreen(b.args.text(QStringLiteral("customerId")).value_or(QString()),
                                                  b.args.text(QStringLiteral("technicianId")).value_or(QString()),
                                                  elevatorReviewFormOf(b.args.values()), {.page = ScreenHost::pageMakerOf(ScreenPages::hostOf(b))}, b.context);
    });
}
