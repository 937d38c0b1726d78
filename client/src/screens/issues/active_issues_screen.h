#pragma once

#include "components/list_screen.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/issue.h"
#include "screens/issues/issue_list_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class AuthProvider;
class CardGridView;
class DataTableView;
class GroupedTableView;
class IElevatorService;
class IIssueService;
class IssueService;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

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

// The managers' list of open issues: its own issue facade with an immediate
// read and the facade's stream, building names looked up for issues stored
// without one, filters, sort, paging by 50, the table / card / grouped views
// with a column choice, deletion after a question, and the saved view state
// (desktop). Without the desktop flag it is the small-screen page with its
// app bar, filter dialog and card or compact list.
class ActiveIssuesScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    ActiveIssuesScreen(ActiveIssuesDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ActiveIssuesScreen() override;

    // State.
    const QList<Issue>& loadedIssues() const { return m_issuesLoaded; }
    QList<Issue> filteredIssues() const;
    const IssueListRules::Filters& filters() const { return m_filters; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    bool isFetchingNames() const { return m_fetchingNames; }
    const QHash<QString, QString>& buildingNameCache() const { return m_nameCache; }
    bool isListView() const { return m_isListView; }
    bool groupByBuilding() const { return m_groupByBuilding; }
    int displayedIssueCount() const { return m_displayedCount; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }
    int activeFilterCount() const { return IssueListRules::activeFilterCount(m_filters); }
    IssueService* issueService() const { return m_service.get(); }

    // Loading.
    void setupStream();
    void forceRefresh();
    // The error view's "Yeniden Dene".
    void retry();

    // The controls.
    void setSearch(const QString& text);
    void chooseStatus(IssueStatus status);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseUrgentOnly(bool urgentOnly);
    void chooseCategory(const std::optional<QString>& category);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void resetFilters();
    void setListView(bool listView);
    void toggleGroupByBuilding();
    void setColumnVisible(const QString& key, bool visible);
    void showMore();
    void openIssue(const Issue& issue);
    bool mayDelete(const Issue& issue) const;

    // Dialogs and the deletion.
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();
    QDialog* showColumnVisibilityDialog();
    AppDialog* showDeleteConfirmationDialog(const Issue& issue);
    QCoro::Task<void> deleteIssue(Issue issue);
    void handleMenuAction(const QString& value);
    // The small-screen card menu's entries for an issue ("view", "resolve", "delete").
    QStringList cardMenuEntries(const Issue& issue) const;
    void chooseCardMenuEntry(const Issue& issue, const QString& value);

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    QWidget* loadingView() const { return m_loadingView; }
    QWidget* errorView() const { return m_errorView; }
    QLabel* errorText() const { return m_errorText; }
    QWidget* shownBody() const;
    DataTableView* tableView() const { return m_tableView; }
    RowTableModel<Issue>* tableModel() const { return m_tableModel; }
    CardGridView* gridView() const { return m_gridView; }
    RowCardModel<Issue>* gridModel() const { return m_gridModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Issue>* mobileModel() const { return m_mobileModel; }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    QPushButton* dateButton() const { return m_dateButton; }
    QToolButton* directionButton() const { return m_directionButton; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* columnsButton() const { return m_columnsButton; }
    QToolButton* filterButton() const { return m_filterButton; }
    QLabel* filterBadge() const { return m_filterBadge; }
    QToolButton* viewButton() const { return m_viewButton; }
    QWidget* dateChip() const { return m_dateChip; }
    QLabel* dateChipText() const { return m_dateChipText; }
    // The delete button's place in a desktop card and the menu's in a small-screen card.
    static QRect cardDeleteRect(const QRect& card);
    static QRect cardMenuRect(const QRect& card);

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    QCoro::Task<void> immediateDataFetch();
    QCoro::Task<void> fetchBuildingNames(QList<Issue> issues);
    void scheduleNames(const QList<Issue>& issues);
    void bindViewState();
    void saveState();
    void redraw();
    void buildDesktop();
    void buildSmallScreen();
    void buildErrorView();
    void fillDesktopFilters();
    void syncShownCount();
    QString dateRangeText() const;

    ActiveIssuesDeps m_deps;
    std::shared_ptr<IssueService> m_service;
    quint64 m_subscription = 0;
    bool m_subscribed = false;

    QList<Issue> m_issuesLoaded;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QHash<QString, QString> m_nameCache;
    bool m_fetchingNames = false;
    bool m_deleting = false;
    // Reads in order of their start: an older read that ends later is
    // dropped, and so is the stream's first list when a read started after
    // the subscription has already been shown.
    int m_fetchSeq = 0;
    int m_appliedSeq = 0;
    int m_listenSeq = 0;
    bool m_firstStreamPending = false;

    IssueListRules::Filters m_filters;
    bool m_isListView = true;
    bool m_groupByBuilding = false;
    QVariantMap m_columnVisibility;
    int m_displayedCount = kPage;
    ViewStateBinding m_state;
    bool m_restoring = false;

    // Views.
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    ListScreenView* m_list = nullptr;
    RowTableModel<Issue>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Issue>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Issue>> m_groupRows;
    QHash<QString, QComboBox*> m_boxes;
    QPushButton* m_dateButton = nullptr;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    RowCardModel<Issue>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
    QToolButton* m_viewButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_filterBadge = nullptr;
    QWidget* m_dateChip = nullptr;
    QLabel* m_dateChipText = nullptr;
};
