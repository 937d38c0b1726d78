#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "screens/issues/issue_history_rules.h"
#include "screens/issues/issue_list_views.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class IElevatorService;
class IIssueService;
class QLabel;

// The resolved issues of one building: loaded whole, filtered and sorted
// locally, elevator names looked up once per elevator, the desktop table paged
// by 50 and the view state kept with the building's id (desktop). Without the
// desktop flag it is the small-screen page with its app bar and filter dialog.
class BuildingIssueHistoryScreen : public Screen, public IssueViews::IssueListParts {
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
    // The elevator name shown for an issue: "Yükleniyor..." until the lookup answers.
    QString elevatorName(const QString& elevatorId) const;
    int elevatorLookups() const { return m_lookups; }

    void loadResolvedIssues();
    void chooseUrgentOnly(bool urgentOnly);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void resetFilters();
    void openIssue(const Issue& issue);
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();

    // Views (tests).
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
    // The screen's own value and views beside the shared ones (the resolved
    // issues are the model's rows; no technician value, no date chip).
    ListValue<bool>* m_urgent = nullptr;
    QLabel* m_dateLine = nullptr;
};
