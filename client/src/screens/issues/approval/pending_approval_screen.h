#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "screens/issues/approval/approval_rules.h"
#include "screens/issues/approval/pending_approval_card.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class CardGridView;
class DataTableView;
class GroupedTableView;
class IIssueService;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
template <typename Row>
class ListPresenter;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

struct PendingApprovalDeps {
    IIssueService* issues = nullptr;
    PendingApprovalCard::Deps card;
    // Small screen: the approval page of an issue (ordinary or found during
    // a maintenance); none: nothing opens.
    std::function<QWidget*(const Issue& issue)> approvalPage;
};

// The managers' list of issues whose resolution waits for approval: the
// issues of the live issue feed that are pending and not archived, filters,
// sort, paging by 50 on the desktop, table / card / grouped views with a
// column choice, the saved view state in the screen's own navigation entry
// (desktop), and the opening of the matching approval screen. Without the
// desktop flag it is the small-screen page with its title bar and filter
// dialog.
class PendingApprovalScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    PendingApprovalScreen(PendingApprovalDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~PendingApprovalScreen() override;

    // State.
    const QList<Issue>& pendingIssues() const;
    const QList<Issue>& filteredIssues() const { return m_filtered; }
    const ApprovalRules::PendingFilters& filters() const { return m_filters; }
    bool isLoading() const;
    const std::optional<QString>& errorMessage() const;
    bool isListView() const;
    bool groupByBuilding() const;
    int displayedIssueCount() const;
    const QVariantMap& columnVisibility() const;
    QVariantMap savedState() const;

    // Loading and the controls.
    void loadPendingIssues();
    void setSearch(const QString& text);
    void chooseUrgency(const std::optional<QString>& urgency);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseCategory(const std::optional<QString>& category);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void resetFilters();
    void setListView(bool listView);
    void toggleGroupByBuilding();
    void setColumnVisible(const QString& key, bool visible);
    void onScroll();
    void handleIssueApproval(const Issue& issue);

    AppDialog* showFilterDialog();
    AppDialog* showDateRangeDialog();
    QDialog* showColumnVisibilityDialog();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    QWidget* shownBody() const;
    QWidget* errorView() const { return m_errorView; }
    QLabel* errorText() const { return m_errorText; }
    DataTableView* tableView() const;
    RowTableModel<Issue>* tableModel() const;
    CardGridView* gridView() const;
    RowCardModel<Issue>* gridModel() const;
    GroupedTableView* groupedView() const;
    CardGridView* mobileList() const;
    RowCardModel<Issue>* mobileModel() const;
    PendingApprovalCard* cards() const { return m_cards; }
    QComboBox* filterBox(const QString& name) const;
    QLabel* filterBadge() const { return m_filterBadge; }
    QWidget* dateChip() const { return m_dateChip; }
    QLabel* dateChipText() const { return m_dateChipText; }

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    OwnedTask<void> fetchAll();
    void applyList(const QList<Issue>& issues);
    void declareList();
    void restoreState();
    void saveState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildEmptyView();
    PendingApprovalDeps m_deps;
    std::optional<QString> m_ownEntry;
    quint64 m_subscription = 0;
    bool m_subscribed = false;
    int m_loadSeq = 0;

    ApprovalRules::PendingFilters m_filters;
    // The rows that pass, kept from the model's last change (callers hold on to them).
    QList<Issue> m_filtered;
    // The list: its declared values and its views (the pending issues are its rows).
    ListModel<Issue>* m_model = nullptr;
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_urgency = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<std::optional<QString>>* m_category = nullptr;
    ListValue<QString>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    ListScreenView* m_list = nullptr;
    PendingApprovalCard* m_cards = nullptr;
    ListPresenter<Issue>* m_views = nullptr;
    QPushButton* m_dateButton = nullptr;
    int m_mobileCardHeight = 120;
    QToolButton* m_viewButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_filterBadge = nullptr;
    QWidget* m_dateChip = nullptr;
    QLabel* m_dateChipText = nullptr;
};
