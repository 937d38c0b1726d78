#pragma once

#include "components/list_screen.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/contract.h"
#include "screens/contracts/contracts_list_deps.h"
#include "screens/contracts/contracts_list_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <optional>

class AppDialog;
class CardGridView;
class ContractListBody;
class CustomSearchBar;
class DataTableView;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

// Every contract the signed-in user may see (the backend decides by the
// token's role): search, status and warranty filters, sort, the saved view
// state; on the desktop a filter card over a table or card grid that grows
// by pages of 50, on the small screen a red search header over expandable
// cards. Managers get the entry to a new contract, which on the desktop only
// explains that it needs the mobile device.
class ContractsListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    ContractsListScreen(ContractsListDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ContractsListScreen() override;

    // State.
    const QList<Contract>& contracts() const { return m_contracts; }
    QList<Contract> filteredContracts() const;
    const ContractsListRules::Filters& filters() const { return m_filters; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    bool isListView() const { return m_isListView; }
    int displayedCount() const { return m_displayedCount; }
    const std::optional<QString>& currentUserRole() const { return m_role; }

    // Actions.
    QCoro::Task<void> loadContracts(bool forceRefresh = false);
    QCoro::Task<void> refreshData();
    void setSearch(const QString& text);
    void chooseStatus(ContractsListRules::ContractStatusFilter status);
    void chooseWarranty(ContractsListRules::WarrantyFilter warranty);
    void chooseSort(ContractsListRules::ContractSort sort);
    void toggleSortDirection();
    void setListView(bool listView);
    void resetFilters();
    AppDialog* showFilterDialog();
    void viewContract(const Contract& contract);
    void createNewContract();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Contract>* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    CardGridView* gridView() const { return m_gridView; }
    RowCardModel<Contract>* gridModel() const { return m_gridModel; }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    QToolButton* directionButton() const { return m_directionButton; }
    QPushButton* newContractButton() const { return m_newContract; }
    // Small screen.
    ContractListBody* mobileList() const { return m_body; }
    CustomSearchBar* mobileSearch() const { return m_mobileSearch; }
    QToolButton* filterButton() const { return m_filterButton; }
    QLabel* filterBadge() const { return m_filterBadge; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* floatingAddButton() const { return m_fab; }
    QWidget* mobileBody() const;

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindViewState();
    void filtersChanged();
    void restoreState();
    void syncShownCount();
    void saveState();
    void redraw();
    void redrawDesktop(const QList<Contract>& filtered);
    void redrawMobile(const QList<Contract>& filtered);
    void fillDesktopFilters();
    void buildDesktop();
    void buildSmallScreen();
    void loadCurrentUserRole();
    void showMobileRequiredDialog();
    void startLoad(bool forceRefresh);

    ContractsListDeps m_deps;
    QList<Contract> m_contracts;
    ContractsListRules::Filters m_filters;
    bool m_loading = true;
    bool m_refreshing = false;
    std::optional<QString> m_error;
    bool m_isListView = true;
    int m_displayedCount = kPage;
    std::optional<QString> m_role;
    bool m_restoring = false;
    ViewStateBinding m_state;

    ListScreenView* m_list = nullptr;
    RowTableModel<Contract>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Contract>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    QHash<QString, QComboBox*> m_boxes;
    QToolButton* m_directionButton = nullptr;
    QPushButton* m_newContract = nullptr;

    CustomSearchBar* m_mobileSearch = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_filterBadge = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_fab = nullptr;
    ContractListBody* m_body = nullptr;
};
