#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "layouts/screen.h"
#include "models/contract.h"
#include "screens/contracts/contracts_list_deps.h"
#include "screens/contracts/contracts_list_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <optional>

class AppDialog;
class ContractListStore;
class ContractListBody;
class CustomSearchBar;
class QLabel;
class QPushButton;
class QToolButton;

// Every contract the signed-in user may see (the backend decides by the
// token's role): search, status and warranty filters, sort, the saved view
// state; on the desktop a filter card over a table or card grid that grows
// by pages of 50, on the small screen a red search header over expandable
// cards. Managers get the entry to a new contract, which on the desktop only
// explains that it needs the mobile device.
class ContractsListScreen : public Screen, public ListScreenHandles<Contract> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    ContractsListScreen(ContractsListDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ContractsListScreen() override;

    // State.
    const QList<Contract>& contracts() const;
    QList<Contract> filteredContracts() const;
    const ContractsListRules::Filters& filters() const { return m_filters; }
    const std::optional<QString>& errorMessage() const;
    const std::optional<QString>& currentUserRole() const { return m_role; }

    // Actions.
    OwnedTask<void> loadContracts(bool forceRefresh = false);
    OwnedTask<void> refreshData();
    void setSearch(const QString& text);
    void chooseStatus(ContractsListRules::ContractStatusFilter status);
    void chooseWarranty(ContractsListRules::WarrantyFilter warranty);
    void chooseSort(ContractsListRules::ContractSort sort);
    void toggleSortDirection();
    AppDialog* showFilterDialog();
    void viewContract(const Contract& contract);
    void createNewContract();

    // The small screen's body (the presenter's views are the desktop's).
    ContractListBody* mobileList() const { return m_body; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void declareList();
    void saveState();
    void redrawMobile();
    void buildDesktop();
    void buildSmallScreen();
    void loadCurrentUserRole();
    void startLoad(bool forceRefresh);

    ContractsListDeps m_deps;
    ContractListStore* m_store = nullptr;
    ContractsListRules::Filters m_filters;
    std::optional<QString> m_role;
    // Several cleared controls report at once: one save for them all.
    bool m_quiet = false;

    // The list: its declared values (both forms) and the desktop's views.
    ListValue<QString>* m_search = nullptr;
    ListValue<ContractsListRules::ContractStatusFilter>* m_status = nullptr;
    ListValue<ContractsListRules::WarrantyFilter>* m_warranty = nullptr;
    ListValue<ContractsListRules::ContractSort>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    QPushButton* m_newContract = nullptr;

    CustomSearchBar* m_mobileSearch = nullptr;
    QLabel* m_filterBadge = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_fab = nullptr;
    ContractListBody* m_body = nullptr;
};
