#pragma once

#include "layouts/screen.h"
#include "models/customer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "services/contracts/contract_form_provider.h"
class CustomerService;
class EdgeFunctionService;
class QLabel;
class QStackedLayout;

// What the two pages of a contract for an existing customer take besides the
// registry: the customer selection and the page it opens for the chosen one.
struct CustomerContractPageDeps {
    CustomerService* customers = nullptr; // a service of its own over the registry when none
    // Builds the page opened next: the selection's "ExistingCustomerContractScreen", that
    // page's wizard ("ContractStepperScreen", an empty view standing in when it gives none).
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;

    // The customer service given, or one over the registry kept in `own` for the page.
    CustomerService* customerService(const ScreenContext& context, std::shared_ptr<CustomerService>& own) const;
};

// The page that opens the new-contract wizard for an existing customer: it
// loads the customer, has the backend confirm the customer's data are fit
// for a contract, fills the contract form with the customer and then shows
// the wizard without its customer step.
class ExistingCustomerContractScreen : public Screen {
    Q_OBJECT
public:
    // `form` is the page's contract form; without one the page makes its own.
    ExistingCustomerContractScreen(QString customerId, QString technicianId, ContractFormProvider* form,
                                   CustomerContractPageDeps deps, const ScreenContext& context,
                                   QWidget* parent = nullptr);
    ~ExistingCustomerContractScreen() override;

    OwnedTask<void> loadCustomer();

    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    std::optional<Customer> customer() const { return m_customer; }
    bool isFormFilled() const { return m_formFilled; }
    ContractFormProvider* form() const { return m_form; }
    // The wizard once shown.
    QWidget* wizard() const { return m_wizard; }

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> validateCustomerData(QString customerId);
    void initializeProvider();
    void showWizard();
    void redraw();

    QString m_customerId;
    QString m_technicianId;
    QPointer<ContractFormProvider> m_form;
    CustomerContractPageDeps m_deps;
    std::shared_ptr<CustomerService> m_ownCustomers;
    CustomerService* m_customers = nullptr;
    EdgeFunctionService* m_functions = nullptr;
    bool m_loading = true;
    bool m_started = false;
    bool m_formFilled = false;
    std::optional<QString> m_error;
    std::optional<Customer> m_customer;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_wizardHost = nullptr;
    QPointer<QWidget> m_wizard;
};
