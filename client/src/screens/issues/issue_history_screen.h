#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "providers/lists/issue_history_rules.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_issue_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class QLabel;

// The resolved issues of every elevator. The backend filters, searches, sorts
// and counts them and sends them a range of 50 at a time, the next at the end
// of any view; each change of a filter, the search or the sort reads the list
// again. The ranges read are the store's copy (providers/lists), served for
// 300 s to the same filters; the view state stays in the navigation stack (desktop). Without the
// desktop flag it is the small-screen page with its app bar and filter dialog.
class IssueHistoryScreen : public Screen, public IssueViews::IssueListParts {
    Q_OBJECT
public:
    static constexpr int kPage = 50;
    
    // detailPage: the issue detail pushed over the small-screen page.
    IssueHistoryScreen(IIssueService& issues, const ScreenContext& context,
                       std::function<QWidget*(const QString& issueId)> detailPage = {}, QWidget* parent = nullptr);
    ~IssueHistoryScreen() override;

    // State.
    // The resolved issues read so far, in the list's order.
    const QList<Issue>& resolvedIssues() const;
    // What the technician and category filters offer: drawn by the server from
    // every issue the filters let through, else from the issues read.
    const QList<Issue>& choiceRows() const;
    QList<Issue> filteredIssues() const;
    const IssueHistoryRules::Filters& filters() const { return m_filters; }
    bool isRefreshing() const;
    bool hasCachedData() const { return m_hasCachedData; }
    int activeFilterCount() const { return IssueHistoryRules::activeFilterCount(m_filters); }
    // Loads that reached the backend since the screen opened.
    int backendLoads() const { return m_store->backendLoads(); }

    // Loading.
    void loadResolvedIssues(bool forceRefresh = false, bool silent = false);
    // The small-screen refresh: a load without flags and a pause of 500 ms.
    OwnedTask<void> refreshData();

    // The controls.
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseUrgentOnly(bool urgentOnly);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void openIssue(const Issue& issue);

    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();
    QDialog* showColumnVisibilityDialog();

    // Views (tests).
    ListModel<Issue>* listModel() const { return m_model; }
    QWidget* mobileEmptyView() const { return m_mobileEmpty; }
    QLabel* mobileEmptyHint() const { return m_mobileEmptyHint; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void reloadList();
    void declareList();
    void saveState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildErrorView(bool desktop);
    IssueHistoryStore* m_store = nullptr;
    // What the store loads into: the model.
    std::unique_ptr<ListModelTarget<Issue>> m_loadTarget;
    std::function<QWidget*(const QString&)> m_detailPage;

    bool m_hasCachedData = false;

    IssueHistoryRules::Filters m_filters;
    // The screen's own value and views beside the shared ones.
    ListValue<bool>* m_urgent = nullptr;
    QWidget* m_mobileEmpty = nullptr;
    QLabel* m_mobileEmptyHint = nullptr;
};
