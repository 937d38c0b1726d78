/*
 * Declares the screen for one customer, from viewing the record to editing it and adding a
 * building contract. It is built from a customer record and a technician id, and its longer
 * operations are coroutines returned as OwnedTask.
 */
#pragma once

#include "layouts/screen.h"
#include "models/customer.h"
#include "screens/customers/customer_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class CustomerService;
class QScrollArea;
class DetailPage;
struct DetailMenuEntry;
class QVBoxLayout;

// One customer with its identity, contact, notification and account data and
// its buildings; reloaded from the backend each time it opens.
class CustomerDetailScreen : public Screen {
    Q_OBJECT
public:
    CustomerDetailScreen(CustomerScreenDeps deps, Customer customer, QString technicianId, const ScreenContext& context,
                         QWidget* parent = nullptr);
    ~CustomerDetailScreen() override;

    // The reference points into this screen, so copy the record if it must outlive the screen.
    const Customer& customer() const { return m_customer; }
    bool isLoading() const { return m_isLoading; }
    QScrollArea* scrollArea() const;

    OwnedTask<void> loadCustomer(bool forceReload = false);
    void openBuildingDetail(const Building& building);
    OwnedTask<void> addNewBuildingContract();
    OwnedTask<void> navigateToEditCustomer();
    // The entries of the small-screen menu ("refresh", "edit").
    void handleMenuAction(const QString& value);

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void rebuild();
    QWidget* buildCustomerInfo();
    QWidget* buildBuildings();
    bool mayEdit() const;
    QList<DetailMenuEntry> menu();

    CustomerScreenDeps m_deps;
    Customer m_customer;
    QString m_technicianId;
    // A shared_ptr fixes its deleter when it is created, so the forward declaration of
    // CustomerService is enough here.
    std::shared_ptr<CustomerService> m_service;
    bool m_isLoading = false;
    // Null until assigned, so code that can run earlier must test it.
    DetailPage* m_page = nullptr;
};
