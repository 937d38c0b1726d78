#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "screens/issues/issue_history_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class CardGridView;
class DataTableView;
class IElevatorService;
class IIssueService;
class QComboBox;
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

// The resolved issues of one building: loaded whole, filtered and sorted
// locally, elevator names looked up once per elevator, the desktop table paged
// by 50 and the view state kept with the building's id (desktop). Without the
// desktop flag it is the small-screen page with its app bar and filter dialog.
class BuildingIssueHistoryScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    BuildingIssueHistoryScreen(QString buildingId, IIssueService& issues, IElevatorService* elevators,
                               const ScreenContext& context,
                               std::function<QWidget*(const QString& issueId)> detailPage = {}, QWidget* parent = nullptr);

    const QString& buildingId() const { return m_buildingId; }
    const QList<Issue>& loadedIssues() const;
    QList<Issue> filteredIssues() const;
    const IssueHistoryRules::BuildingFilters& filters() const { return m_filters; }
    bool isLoading() const;
    const std::optional<QString>& errorMessage() const;
    bool isListView() const;
    int displayedIssueCount() const;
    // The elevator name shown for an issue: "Yükleniyor..." until the lookup answers.
    QString elevatorName(const QString& elevatorId) const;
    int elevatorLookups() const { return m_lookups; }

    void loadResolvedIssues();
    void setSearch(const QString& text);
    void chooseUrgentOnly(bool urgentOnly);
    void chooseCategory(const std::optional<QString>& category);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void resetFilters();
    void setListView(bool listView);
    void showMore();
    void openIssue(const Issue& issue);
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    QWidget* shownBody() const;
    QLabel* errorText() const { return m_errorText; }
    RowTableModel<Issue>* tableModel() const;
    RowCardModel<Issue>* gridModel() const;
    RowCardModel<Issue>* mobileModel() const;
    CardGridView* mobileList() const;
    QComboBox* filterBox(const QString& name) const;
    QPushButton* dateButton() const { return m_dateButton; }
    QLabel* filterBadge() const { return m_filterBadge; }
    QLabel* dateLine() const { return m_dateLine; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> load();
    OwnedTask<void> lookUpElevator(QString elevatorId);
    void declareList();
    QList<ListColumn<Issue>> listColumns();
    void restoreState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildErrorView();
    void askNames(const QList<Issue>& issues);

    QString m_buildingId;
    IIssueService& m_service;
    IElevatorService* m_elevators;
    std::function<QWidget*(const QString&)> m_detailPage;

    QHash<QString, QString> m_elevatorNames;
    QSet<QString> m_asking;
    int m_lookups = 0;

    IssueHistoryRules::BuildingFilters m_filters;
    // The list: its declared values and its views (the resolved issues are its rows).
    ListModel<Issue>* m_model = nullptr;
    ListValue<QString>* m_search = nullptr;
    ListValue<bool>* m_urgent = nullptr;
    ListValue<std::optional<QString>>* m_category = nullptr;
    ListValue<QString>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;

    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    ListScreenView* m_list = nullptr;
    ListPresenter<Issue>* m_views = nullptr;
    QPushButton* m_dateButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_filterBadge = nullptr;
    QLabel* m_dateLine = nullptr;
};
