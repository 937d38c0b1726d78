#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class LoaderOverlay;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

struct ReassignDeps {
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    DataCacheService* cache = nullptr;
    AuthProvider* auth = nullptr;
    // Pages pushed off the desktop frame, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};

// Who hands the building on: a manager (the desktop body, or a page pushed
// from his building detail) or the building's primary technician (a page of
// the field form in its own look, without the way to a new customer; its
// customers load when the page is first shown).
enum class ReassignBy { manager, technician };

// Hands a building to another building manager: the searchable list of the
// other customers, one chosen (or a new one created), then one backend step
// moves the building and its contracts, logs the move, activates the new
// customer and deactivates the old one when no building is left to him; the
// feed records the change and who made it. A page closes with true once
// done, the desktop goes back.
class ReassignBuildingManagerScreen : public Screen {
    Q_OBJECT
public:
    ReassignBuildingManagerScreen(Building building, ReassignDeps deps, const ScreenContext& context,
                                  ReassignBy by = ReassignBy::manager, QWidget* parent = nullptr);
    ~ReassignBuildingManagerScreen() override;

    const QList<Customer>& allCustomers() const { return m_all; }
    const QList<Customer>& shownCustomers() const { return m_shown; }
    const std::optional<Customer>& selected() const { return m_selected; }
    bool isLoadingCustomers() const { return m_loading; }
    const QString& searchText() const { return m_search; }

    OwnedTask<void> loadCustomers();
    void filterCustomers(const QString& text);
    // Selects the customer, or clears the choice when it is the chosen one.
    void chooseCustomer(const Customer& customer);
    // The move and its feed entry finish when the screen is left meanwhile.
    OwnedTask<void> reassignManager();
    // The feed entry of the change, under who made it; failures are only logged.
    static QCoro::Task<void> recordManagerReassignmentActivity(EdgeFunctionService* functions, std::optional<User> user,
                                                               ReassignBy by, QString buildingId, QString buildingName,
                                                               QString oldName, QString newName);
    void createNewManager();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onArgumentsChanged(const QVariantMap& args) override;

private:
    void redraw();
    void fillList();
    void fillCards();
    void restoreStateFromNavigation();
    QLineEdit* buildSearchField(const QString& hint);
    QWidget* buildDesktopForm();
    QWidget* buildMobileBody();
    QWidget* buildList();
    QWidget* buildFieldPage();
    // The building handed on and the change recorded, by no screen's task.
    static QCoro::Task<void> handOver(std::shared_ptr<CustomerService> service, EdgeFunctionService* functions,
                                      std::optional<User> user, ReassignBy by, Building building, Customer current,
                                      Customer chosen);

    ReassignBy m_by;
    Building m_building;
    ReassignDeps m_deps;
    std::shared_ptr<CustomerService> m_service;
    QList<Customer> m_all;
    QList<Customer> m_shown;
    std::optional<Customer> m_selected;
    bool m_loading = true;
    bool m_reassigning = false;
    QString m_search;

    QLineEdit* m_searchField = nullptr;
    QListWidget* m_listView = nullptr;   // the manager's rows
    QVBoxLayout* m_cardColumn = nullptr; // the technician's cards
    QPushButton* m_button = nullptr;
    QPushButton* m_newButton = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_count = nullptr;
    QStackedLayout* m_listStack = nullptr;
    QWidget* m_listPane = nullptr;
    QWidget* m_emptyPane = nullptr;
    QWidget* m_loadingPane = nullptr;
    QStackedLayout* m_pageStack = nullptr; // desktop: progress or form
    LoaderOverlay* m_overlay = nullptr;    // manager's small screen
};
