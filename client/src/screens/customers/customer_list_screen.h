#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "components/progress_dialog.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/customer.h"
#include "providers/lists/customer_list_rules.h"
#include "screens/customers/customer_screen_deps.h"
#include "providers/lists/customer_list_store.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDialog;

// The managers' list of all customers: its rows are its store's (the copy a
// returning manager sees at once, the buildings of customers that came
// without them, the change stream); the filters and sorts with the saved view
// state, the table (plain or grouped by district) with its column choice, the
// card grid, the small-screen list and the exports.
class CustomerListScreen : public Screen, public ListScreenHandles<Customer> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    CustomerListScreen(CustomerScreenDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~CustomerListScreen() override;

    // State.
    const QList<Customer>& customers() const;
    QList<Customer> filteredCustomers() const;
    const CustomerListRules::Filters& filters() const { return m_filters; }
    // The rows are the store's.
    CustomerListStore& store() const { return *m_store; }

    // "Yenile": the copy is no longer served.
    OwnedTask<void> refreshData();

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseStatus(CustomerStatusFilter status);
    void chooseSort(CustomerSort sort);
    void toggleSortDirection();
    void setListView(bool listView);
    void showCustomerDetails(const Customer& customer);
    void addCustomer();
    QDialog* showColumnVisibilityDialog();
    AppDialog* showFilterDialog();

    // Exports.
    OwnedTask<void> exportToExcel();
    OwnedTask<void> exportToPdf();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QDateTime now() const;
    void declareList();
    QList<ListColumn<Customer>> listColumns();
    void startLoad(bool allowRetry, bool forceRefresh, bool silent);
    OwnedTask<void> exportList(bool excel);
    void saveState();
    void buildDesktop();
    void buildSmallScreen();

    CustomerScreenDeps m_deps;
    CustomerListStore* m_store = nullptr;
    CustomerListRules::Filters m_filters;

    // The list: its declared values and its views.
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_district = nullptr;
    ListValue<CustomerSort>* m_sort = nullptr;
    ListValue<CustomerStatusFilter>* m_status = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
};
