#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "providers/lists/issue_list_rules.h"
#include "screens/issues/issue_list_views.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class AuthProvider;
class IssueBuildingNames;
class OpenIssueStore;
class IElevatorService;
class IIssueService;
class IssueService;

// What the active issues list reads and writes through.
struct ActiveIssuesDeps {
    // The backend issue service the screen's own facade stands on.
    IIssueService* backend = nullptr;
    // A facade made for this screen; none: the screen makes one over `backend`.
    std::shared_ptr<IssueService> issues;
    IElevatorService* elevators = nullptr;
    AuthProvider* auth = nullptr;
    // Pages pushed off the desktop frame; none: nothing opens.
    std::function<QWidget*(const QString& issueId)> detailPage;
    std::function<QWidget*(const Issue& issue)> resolvePage;
};

// The managers' list of open issues: the ranges its store reads (the server
// filters, searches, sorts and counts; building names of issues stored
// without one looked up), paging by 50, the table / card / grouped views
// with a column choice, deletion after a question, and the saved view state
// (desktop). Without the desktop flag it is the small-screen page with its
// app bar, filter dialog and card or compact list.
class ActiveIssuesScreen : public Screen, public IssueViews::IssueListParts {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    ActiveIssuesScreen(ActiveIssuesDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ActiveIssuesScreen() override;

    // State.
    // The open issues read: not archived, neither resolved nor waiting for approval.
    const QList<Issue>& loadedIssues() const;
    const QList<Issue>& choiceRows() const;
    QList<Issue> filteredIssues() const;
    const IssueListRules::Filters& filters() const { return m_filters; }
    bool isFetchingNames() const;
    const QHash<QString, QString>& buildingNameCache() const;
    int activeFilterCount() const { return IssueListRules::activeFilterCount(m_filters); }
    IssueService* issueService() const;

    // Loading.
    void setupStream();
    void forceRefresh();
    // A value the server applies changed: the first range again, the rows on show meanwhile.
    void reloadList();
    // The error view's "Yeniden Dene".
    void retry();

    // The controls.
    void chooseStatus(IssueStatus status);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseUrgentOnly(bool urgentOnly);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void openIssue(const Issue& issue);
    bool mayDelete(const Issue& issue) const;

    // Dialogs and the deletion.
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();
    QDialog* showColumnVisibilityDialog();
    AppDialog* showDeleteConfirmationDialog(const Issue& issue);
    OwnedTask<void> deleteIssue(Issue issue);
    void handleMenuAction(const QString& value);
    // The small-screen card menu's entries for an issue ("view", "resolve", "delete").
    QStringList cardMenuEntries(const Issue& issue) const;
    void chooseCardMenuEntry(const Issue& issue, const QString& value);

    // The delete button's place in a desktop card and the menu's in a small-screen card.
    static QRect cardDeleteRect(const QRect& card);
    static QRect cardMenuRect(const QRect& card);

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void declareList();
    QList<ListColumn<Issue>> listColumns();
    void saveState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildErrorView();
    ActiveIssuesDeps m_deps;
    OpenIssueStore* m_store = nullptr;
    std::unique_ptr<ListTarget<Issue>> m_loadTarget;

    IssueListRules::Filters m_filters;
    // The screen's own values beside the shared ones.
    ListValue<IssueStatus>* m_status = nullptr;
    ListValue<bool>* m_urgent = nullptr;
};
