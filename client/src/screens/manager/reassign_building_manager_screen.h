#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/customer.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

class AuthProvider;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedLayout;

struct ReassignDeps {
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    DataCacheService* cache = nullptr;
    AuthProvider* auth = nullptr;
};

// Hands a building to another building manager: the searchable list of the
// other customers, one chosen, then the building and its contracts move, the
// move is logged, the new customer is made active and the old one inactive
// once no building is left to him.
class ReassignBuildingManagerScreen : public Screen {
    Q_OBJECT
public:
    ReassignBuildingManagerScreen(Building building, ReassignDeps deps, const ScreenContext& context,
                                  QWidget* parent = nullptr);
    ~ReassignBuildingManagerScreen() override;

    const QList<Customer>& allCustomers() const { return m_all; }
    const QList<Customer>& shownCustomers() const { return m_shown; }
    const std::optional<Customer>& selected() const { return m_selected; }
    bool isLoadingCustomers() const { return m_loading; }
    const QString& searchText() const { return m_search; }

    QCoro::Task<void> loadCustomers();
    void filterCustomers(const QString& text);
    // Selects the customer, or clears the choice when it is the chosen one.
    void chooseCustomer(const Customer& customer);
    QCoro::Task<void> reassignManager();
    // Sends the change log; a refusal is only logged.
    QCoro::Task<void> logContractTransferChanges(QString buildingId, QString buildingName, Customer oldCustomer,
                                                 Customer newCustomer);

    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* customerList() const { return m_listView; }
    QPushButton* reassignButton() const { return m_button; }
    QLabel* emptyText() const { return m_empty; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onArgumentsChanged(const QVariantMap& args) override;

private:
    void redraw();
    void restoreStateFromNavigation();

    Building m_building;
    ReassignDeps m_deps;
    std::unique_ptr<CustomerService> m_service;
    QList<Customer> m_all;
    QList<Customer> m_shown;
    std::optional<Customer> m_selected;
    bool m_loading = true;
    bool m_working = false;
    QString m_search;

    QLineEdit* m_searchField = nullptr;
    QListWidget* m_listView = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_count = nullptr;
    QStackedLayout* m_stack = nullptr;
};
