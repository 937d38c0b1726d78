#pragma once

#include "components/list_screen.h"
#include "components/progress_dialog.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/customer.h"
#include "screens/customers/customer_list_rules.h"
#include "screens/customers/customer_screen_deps.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDialog;
class CardGridView;
class CustomerService;
class DataTableView;
class GroupedTableView;

class QComboBox;
class QToolButton;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

// The managers' list of all customers: a process-wide copy that a returning
// manager sees at once and that is fetched again silently, the buildings of
// customers that came without them, the change stream, the filters and sorts
// with the saved view state, the table (plain or grouped by district) with
// its column choice, the card grid, the small-screen list and the exports.
class CustomerListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;
    static constexpr int kCacheSeconds = 1800;

    CustomerListScreen(CustomerScreenDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~CustomerListScreen() override;

    static void clearScreenCache();
    static void ageScreenCache(int seconds);
    static bool hasScreenCache();

    // State.
    const QList<Customer>& customers() const { return m_customers; }
    QList<Customer> filteredCustomers() const;
    const CustomerListRules::Filters& filters() const { return m_filters; }
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isShowingCachedData() const { return m_showingCachedData; }
    bool isHydrating() const { return m_isHydrating; }
    bool isListView() const { return m_isListView; }
    bool groupByDistrict() const { return m_groupByDistrict; }
    int displayedCount() const { return m_displayedCount; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }

    // Loading.
    QCoro::Task<void> loadCustomers(bool allowRetry = true, bool forceRefresh = false, bool silent = false);
    QCoro::Task<void> refreshData();
    QCoro::Task<void> hydrateCustomerJoins(QList<Customer> customers);

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseStatus(CustomerStatusFilter status);
    void chooseSort(CustomerSort sort);
    void toggleSortDirection();
    void resetFilters();
    void setListView(bool listView);
    void toggleGroupByDistrict();
    void showCustomerDetails(const Customer& customer);
    void addCustomer();
    void handleMenuAction(const QString& value);
    QDialog* showColumnVisibilityDialog();
    AppDialog* showFilterDialog();

    // Exports.
    QCoro::Task<void> exportToExcel();
    QCoro::Task<void> exportToPdf();
    ProgressDialog* exportProgress() const { return m_exportDialog.data(); }

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Customer>* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    CardGridView* gridView() const { return m_gridView; }
    RowCardModel<Customer>* gridModel() const { return m_gridModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Customer>* mobileModel() const { return m_mobileModel; }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    QToolButton* directionButton() const { return m_directionButton; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* columnsButton() const { return m_columnsButton; }
    QToolButton* filterButton() const { return m_filterButton; }
    QToolButton* viewButton() const { return m_viewButton; }
    QToolButton* addButton() const { return m_addButton; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cache;
    static Cache& cache();

    QDateTime now() const;
    void bindViewState();
    void restoreCachedData();
    void cacheCurrentData();
    void updateDistricts();
    void startLoad(bool allowRetry, bool forceRefresh, bool silent);
    void scheduleSilentRefresh();
    QCoro::Task<void> exportList(bool excel);
    void saveState();
    void redraw();
    void buildDesktop();
    void buildSmallScreen();
    void fillDesktopFilters();
    void syncShownCount();

    CustomerScreenDeps m_deps;
    std::unique_ptr<CustomerService> m_service;

    QList<Customer> m_customers;
    QStringList m_districts;
    CustomerListRules::Filters m_filters;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    bool m_silentRefreshScheduled = false;
    bool m_isHydrating = false;
    bool m_showingCachedData = false;

    bool m_isListView = true;
    bool m_groupByDistrict = false;
    int m_displayedCount = kPage;
    QVariantMap m_columnVisibility;
    ViewStateBinding m_state;
    bool m_restoring = false;
    QPointer<ProgressDialog> m_exportDialog;

    ListScreenView* m_list = nullptr;
    RowTableModel<Customer>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Customer>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Customer>> m_groupRows;
    QHash<QString, QComboBox*> m_boxes;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    QToolButton* m_addButton = nullptr;
    RowCardModel<Customer>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
};
