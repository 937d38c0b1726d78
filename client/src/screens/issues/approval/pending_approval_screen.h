#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/own_entry.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "screens/issues/approval/approval_rules.h"
#include "screens/issues/approval/pending_approval_card.h"
#include "screens/issues/issue_list_views.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class IIssueService;
class IssueFeedStore;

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
class PendingApprovalScreen : public Screen, public IssueViews::IssueListParts {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    PendingApprovalScreen(PendingApprovalDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~PendingApprovalScreen() override;

    // State.
    const QList<Issue>& pendingIssues() const;
    const QList<Issue>& filteredIssues() const { return m_filtered; }
    const ApprovalRules::PendingFilters& filters() const { return m_filters; }
    QVariantMap savedState() const;

    // Loading and the controls.
    void loadPendingIssues();
    void chooseUrgency(const std::optional<QString>& urgency);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    // The filters and the view back to the list.
    void resetFilters();
    void handleIssueApproval(const Issue& issue);

    AppDialog* showFilterDialog();
    AppDialog* showDateRangeDialog();

    // Views (tests).
    PendingApprovalCard* cards() const { return m_cards; }

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void applyList(const QList<Issue>& issues);
    void declareList();
    void restoreState();
    void saveState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildEmptyView();
    QWidget* buildDesktopErrorView();
    QWidget* buildMobileErrorView();
    PendingApprovalDeps m_deps;
    OwnEntry m_ownEntry;
    IssueFeedStore* m_store = nullptr;

    ApprovalRules::PendingFilters m_filters;
    // The rows that pass, kept from the model's last change (callers hold on to them).
    QList<Issue> m_filtered;
    // The screen's own value and views beside the shared ones (the pending issues are the model's rows).
    ListValue<std::optional<QString>>* m_urgency = nullptr;
    PendingApprovalCard* m_cards = nullptr;
    int m_mobileCardHeight = 120;
};
