/*
 * Puts the two screens of the paper-contract import into the page table and builds the stepper's
 * options from loosely typed arguments. The customer choice uses one builder for both layouts. The
 * stepper has one builder for the desktop, which shares ownership of the form in the build data,
 * and one for a pushed page, which uses the form found in its arguments. Both screens get
 * contractImportPage, so they can open further pages by name.
 */
#include "screens/contracts/contract_import_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/state_reader.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/contract_import_stepper_screen.h"
#include "screens/contracts/customer_selection_import_screen.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"

namespace {

QWidget* contractImportPage(const QString& screen, const QVariantMap& args)
{
    ScreenHost* app = ScreenHost::current();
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
    // An explicit fromExistingCustomer wins, then hasCustomerId, then the presence of an id:
    // arguments holding only customerId "c7" give true, but adding fromExistingCustomer false
    // gives false.
    o.fromExistingCustomer = a.flag(QStringLiteral("fromExistingCustomer"))
                                 .value_or(a.flag(QStringLiteral("hasCustomerId")).value_or(o.customerId.has_value()));
    o.managerId = a.text(QStringLiteral("managerId")).value_or(QString());
    o.form = qobject_cast<ContractFormProvider*>(form);
    // The keeper goes along only when the cast gave a form; otherwise both stay empty and the
    // screen makes its own form.
    if (o.form)
        o.formKeeper = std::move(keeper);
    o.page = contractImportPage;
    return o;
}

} // namespace

void registerContractImportScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("CustomerSelectionImportScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CustomerSelectionImportScreen(b.args.text(QStringLiteral("managerId")).value_or(QString()), b.context,
                                                 contractImportPage);
    });
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("ContractImportStepperScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* {
            return new ContractImportStepperScreen(importStepperOptions(b.args.values(), b.contractForm.get(), b.contractForm),
                                                   b.context);
        },
        // the opener's form, or one of the page's own
        .page = [](const ScreenBuild& b) -> QWidget* {
            return new ContractImportStepperScreen(
                importStepperOptions(b.args.values(), ContractWizardStep::formOf(b.args.values())), b.context);
        }});
}
