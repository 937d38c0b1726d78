/*
 * Declares a screen that keeps the contracts it loaded apart from the ones left after narrowing,
 * so that a new search or status can work on the full list again. The screen starts in the loading
 * state, and the views are reached through plain pointers that are null until they are built.
 */
#pragma once

#include "layouts/screen.h"
#include "models/contract.h"
#include "screens/contracts/contracts_list_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class AppDialog;
class ContractListBody;
class CustomSearchBar;
class QToolButton;

// "Sözleşmelerim": a building manager's own contracts, searched by title,
// document number and building and filtered by status.
class CustomerContractsScreen : public Screen {
    Q_OBJECT
public:
    CustomerContractsScreen(ContractsListDeps deps, QString customerId, const ScreenContext& context,
                            QWidget* parent = nullptr);

    OwnedTask<void> loadContracts();
    void applyFilters();
    void setStatusFilter(const QString& status);
    AppDialog* showFilterDialog();

    // Hands out a reference to the member, not a copy: its content changes with the screen and it
    // must not outlive it.
    const QList<Contract>& contracts() const { return m_contracts; }
    const QList<Contract>& filteredContracts() const { return m_filtered; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    const QString& statusFilter() const { return m_status; }

    // Views (tests).
    CustomSearchBar* searchBar() const { return m_search; }
    QToolButton* filterButton() const { return m_filterButton; }
    ContractListBody* body() const { return m_body; }

protected:
    void onFirstFrame() override;

private:
    void redraw();
    void openContract(const Contract& contract);

    ContractsListDeps m_deps;
    QString m_customerId;
    QList<Contract> m_contracts;
    QList<Contract> m_filtered;
    bool m_loading = true;
    std::optional<QString> m_error;
    // The text "all" is the one ContractsListRules::customerContracts takes as no narrowing by
    // status.
    QString m_status = QStringLiteral("all");

    CustomSearchBar* m_search = nullptr;
    QToolButton* m_filterButton = nullptr;
    ContractListBody* m_body = nullptr;
};
