#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "screens/buildings/building_view_rules.h"
#include "screens/buildings/expandable_building_card.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class AuthProvider;
class BuildingService;
class CommonFilterDropdown;
class CustomSearchBar;
class EdgeFunctionService;
class QStackedLayout;
class QVBoxLayout;

struct TechnicianBuildingsDeps {
    BuildingService* buildings = nullptr;
    EdgeFunctionService* functions = nullptr;
    AuthProvider* auth = nullptr;
    ExpandableBuildingCardDeps card;
    // The technician's building detail for a building id; none: nothing opens.
    std::function<QWidget*(const QString& buildingId)> detailPage;
};

// The active buildings given to the signed-in technician, each as an
// expandable card with this period's periodic maintenance; searched,
// narrowed to a district or to what still needs maintenance, and sorted.
class QPushButton;

class TechnicianBuildingsScreen : public Screen {
    Q_OBJECT
public:
    // The summaries are asked again only after this long (or when none came).
    static constexpr int kSummarySeconds = 600;

    TechnicianBuildingsScreen(TechnicianBuildingsDeps deps, QWidget* parent = nullptr);
    ~TechnicianBuildingsScreen() override;

    OwnedTask<void> loadBuildings();
    OwnedTask<void> loadPeriodicMaintenanceSummary(QList<Building> buildings);
    // The error line's retry: the summary alone, asked again.
    OwnedTask<void> retrySummary();

    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void choosePeriodicFilter(BuildingViewRules::PeriodicMaintenanceFilter filter);
    void chooseSort(BuildingViewRules::BuildingSort sort);
    void openDetail(const Building& building);

    const QList<Building>& buildings() const { return m_buildings; }
    QList<Building> shownBuildings() const;
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const { return m_loading; }
    const QHash<QString, BuildingViewRules::PeriodicSummary>& summaries() const { return m_summaries; }
    const QHash<QString, bool>& excluded() const { return m_excluded; }
    std::optional<QDateTime> summaryTime() const { return m_summaryTime; }
    bool summaryFailed() const { return m_summaryFailed; }
    QWidget* summaryErrorLine() const { return m_summaryError; }
    QPushButton* summaryRetryButton() const { return m_summaryRetry; }
    // Tests: as if the summaries had come this many seconds earlier.
    void ageSummaries(int seconds);
    int summaryRequests() const { return m_summaryRequests; }
    QList<ExpandableBuildingCard*> cards() const { return m_cards; }
    QWidget* shownBody() const;
    CustomSearchBar* searchBar() const { return m_search; }
    CommonFilterDropdown* districtChoice() const { return m_districtChoice; }

private:
    void build();
    void updateDistricts();
    QWidget* buildSummaryErrorLine();
    void redraw();
    void buildBuildingList();

    TechnicianBuildingsDeps m_deps;
    QList<Building> m_buildings;
    bool m_loading = true;
    BuildingViewRules::ListFilters m_filters;
    QStringList m_districts;
    QHash<QString, BuildingViewRules::PeriodicSummary> m_summaries;
    std::optional<QDateTime> m_summaryTime;
    QHash<QString, bool> m_excluded;
    int m_summaryRequests = 0;
    bool m_summaryFailed = false;

    CustomSearchBar* m_search = nullptr;
    CommonFilterDropdown* m_districtChoice = nullptr;
    CommonFilterDropdown* m_periodicChoice = nullptr;
    CommonFilterDropdown* m_sortChoice = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_emptyView = nullptr;
    QWidget* m_listView = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QWidget* m_summaryError = nullptr;
    QPushButton* m_summaryRetry = nullptr;
    QList<ExpandableBuildingCard*> m_cards;
};
