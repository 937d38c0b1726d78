#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "providers/lists/issue_history_rules.h"
#include "screens/issues/issue_list_views.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class BuildingIssueStore;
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
    int elevatorLookups() const;

    void loadResolvedIssues();
    void chooseUrgentOnly(bool urgentOnly);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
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
    void declareList();
    QList<ListColumn<Issue>> listColumns();
    void restoreState();
    void showBody();
    void buildDesktop();
    void buildSmallScreen();
    QWidget* buildErrorView();

    QString m_buildingId;
    BuildingIssueStore* m_store = nullptr;
    std::function<QWidget*(const QString&)> m_detailPage;

    IssueHistoryRules::BuildingFilters m_filters;
    // The screen's own value and views beside the shared ones (the resolved
    // issues are the model's rows; no technician value, no date chip).
    ListValue<bool>* m_urgent = nullptr;
    QLabel* m_dateLine = nullptr;
};
