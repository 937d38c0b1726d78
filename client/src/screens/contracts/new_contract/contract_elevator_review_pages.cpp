#include "screens/contracts/new_contract/contract_elevator_review_pages.h"

#include "app/elevator_app.h"
#include "navigation/state_reader.h"
#include "providers/contract_form_provider.h"
#include "screens/contracts/customer_selection_for_contract_screen.h"
#include "screens/contracts/existing_customer_contract_screen.h"
#include "screens/contracts/new_contract/steps/contract_review_step.h"
#include "screens/contracts/new_contract/steps/elevator_info_step.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"

namespace {

ContractFormProvider* elevatorReviewFormOf(const QVariantMap& args)
{
    return qobject_cast<ContractFormProvider*>(ContractWizardStep::formOf(args));
}

} // namespace

void registerContractElevatorReviewPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* a = &app;
    const auto page = [a](const QString& screen, const QVariantMap& args) { return a->createPage(screen, args); };
    app.setPageFactory(QStringLiteral("ElevatorInfoStep"), [](const QVariantMap& args) -> QWidget* {
        return new ElevatorInfoStep(elevatorReviewFormOf(args));
    });
    app.setPageFactory(QStringLiteral("ContractReviewStep"), [r](const QVariantMap& args) -> QWidget* {
        return new ContractReviewStep(elevatorReviewFormOf(args),
                                      {.functions = &r->get<EdgeFunctionService>(), .backend = &r->get<BackendClient>()});
    });
    app.setPageFactory(QStringLiteral("CustomerSelectionForContractScreen"), [r, page](const QVariantMap& args) -> QWidget* {
        const StateReader s(args);
        return new CustomerSelectionForContractScreen(s.text(QStringLiteral("technicianId")).value_or(QString()), {.page = page},
                                                      ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ExistingCustomerContractScreen"), [r, page](const QVariantMap& args) -> QWidget* {
        const StateReader s(args);
        return new ExistingCustomerContractScreen(s.text(QStringLiteral("customerId")).value_or(QString()), s.text(QStringLiteral("technicianId")).value_or(QString()),
                                                  elevatorReviewFormOf(args), {.page = page}, ScreenContext::page(r));
    });
}
