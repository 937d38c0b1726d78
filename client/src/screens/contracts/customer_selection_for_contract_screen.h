#pragma once

#include "layouts/screen.h"
#include "models/customer.h"
#include "screens/contracts/existing_customer_contract_screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CustomerService;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The technician's choice of an existing customer for a contract on a further
// building: the active customers with search, one card each; a tap opens the
// wizard for that customer on a page of its own.
class CustomerSelectionForContractScreen : public Screen {
    Q_OBJECT
public:
    CustomerSelectionForContractScreen(QString technicianId, CustomerContractPageDeps deps,
                                       const ScreenContext& context, QWidget* parent = nullptr);
    ~CustomerSelectionForContractScreen() override;

    OwnedTask<void> loadCustomers();
    void filterCustomers(const QString& text);
    void selectCustomer(const Customer& customer);

    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const QList<Customer>& shownCustomers() const { return m_shown; }
    const QList<Customer>& allCustomers() const { return m_all; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    // The content shown now: "loading", "error", "none", "noMatch" or "list".
    QString contentState() const;
    // The cards built so far, in list order.
    QList<QWidget*> cards() const;

    // The customer a search text shows (the list's test, kept apart for reuse).
    static bool matches(const Customer& customer, const QString& text);

protected:
    void onFirstFrame() override;

private:
    void redraw();
    void buildMoreCards();
    QWidget* buildCustomerCard(const Customer& customer);

    QString m_technicianId;
    CustomerContractPageDeps m_deps;
    std::shared_ptr<CustomerService> m_ownCustomers;
    CustomerService* m_customers = nullptr;
    QList<Customer> m_all;
    QList<Customer> m_shown;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_errorText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_cards = nullptr;
    int m_built = 0;
};
