#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class AuthProvider;
class CustomButton;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

struct TechnicianReassignDeps {
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    DataCacheService* cache = nullptr;
    AuthProvider* auth = nullptr;
};

// The primary technician hands his building to another building manager:
// the other customers to search and choose from, then one backend step moves
// the building and its contracts, logs the move and sets both customers'
// activity; the feed records the change. Closes with true once done.
class TechnicianReassignBuildingManagerScreen : public Screen {
    Q_OBJECT
public:
    TechnicianReassignBuildingManagerScreen(Building building, TechnicianReassignDeps deps, QWidget* parent = nullptr);
    ~TechnicianReassignBuildingManagerScreen() override;

    OwnedTask<void> loadCustomers();
    void filterCustomers(const QString& text);
    // Selects the customer, or clears the choice when it is the chosen one.
    void chooseCustomer(const Customer& customer);
    // The move and its feed entry finish when the screen is left meanwhile.
    OwnedTask<void> reassignManager();
    // The feed entry of the change; failures are only logged.
    static QCoro::Task<void> recordManagerReassignmentActivity(EdgeFunctionService* functions, std::optional<User> user,
                                                               QString buildingId, QString buildingName, QString oldName,
                                                               QString newName);

    const QList<Customer>& customers() const { return m_customers; }
    const QList<Customer>& shownCustomers() const { return m_shown; }
    const std::optional<Customer>& selected() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    bool isReassigning() const { return m_reassigning; }
    CustomButton* reassignButton() const { return m_button; }
    QLabel* emptyText() const { return m_empty; }

protected:
    void onFirstFrame() override;

private:
    // The building handed on and the change recorded, by no screen's task.
    static QCoro::Task<void> handOver(std::shared_ptr<CustomerService> service, EdgeFunctionService* functions,
                                      std::optional<User> user, Building building, Customer current, Customer chosen);
    void build();
    void redraw();

    Building m_building;
    TechnicianReassignDeps m_deps;
    std::shared_ptr<CustomerService> m_service;
    QList<Customer> m_customers;
    QList<Customer> m_shown;
    bool m_loading = true;
    bool m_reassigning = false;
    std::optional<Customer> m_selected;
    QString m_search;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QScrollArea* m_listView = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QWidget* m_emptyView = nullptr;
    QLabel* m_empty = nullptr;
    CustomButton* m_button = nullptr;
};
