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
#include <memory>
#include <optional>

class AuthProvider;
class BuildingService;
class CommonFilterDropdown;
class CustomSearchBar;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class TechnicianProvider;

// Whose buildings: the signed-in technician's (the active buildings given to
// him, each an expandable card with this period's periodic maintenance, which
// the list can be narrowed to) or the building manager's own (each a card
// with its elevator count, place, address and technician).
enum class MyBuildingsOf { technician, buildingManager };

struct MyBuildingsDeps {
    EdgeFunctionService* functions = nullptr;
    // the technician's
    BuildingService* buildings = nullptr;
    AuthProvider* auth = nullptr;
    ExpandableBuildingCardDeps card;
    // the building manager's
    ICustomerService* customers = nullptr;
    DataCacheService* cache = nullptr;
    TechnicianProvider* technicians = nullptr;
    QString customerId;
    // The building's detail page; none: nothing opens.
    std::function<QWidget*(const Building& building)> detailPage;
};

// The signed-in user's buildings: searched, narrowed to a district and sorted;
// a detail left reloads the list.
class MyBuildingsScreen : public Screen {
    Q_OBJECT
public:
    // The summaries are asked again only after this long (or when none came).
    static constexpr int kSummarySeconds = 600;

    MyBuildingsScreen(MyBuildingsOf of, MyBuildingsDeps deps, QWidget* parent = nullptr);
    ~MyBuildingsScreen() override;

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
    // A maintenance filter is chosen while the period's summary could not be read.
    bool maintenanceFilterUnknown() const;
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const { return m_loading; }
    QWidget* shownBody() const;
    CustomSearchBar* searchBar() const { return m_search; }

    // The technician's summaries and cards.
    const QHash<QString, BuildingViewRules::PeriodicSummary>& summaries() const { return m_summaries; }
    const QHash<QString, bool>& excluded() const { return m_excluded; }
    std::optional<QDateTime> summaryTime() const { return m_summaryTime; }
    bool summaryFailed() const { return m_summaryFailed; }
    // Tests: as if the summaries had come this many seconds earlier.
    void ageSummaries(int seconds);
    int summaryRequests() const { return m_summaryRequests; }
    QList<ExpandableBuildingCard*> cards() const { return m_cards; }
    // The building manager's cards: their technician lines, in order.
    QStringList technicianLines() const;

protected:
    void onFirstFrame() override;

private:
    bool forTechnician() const { return m_of == MyBuildingsOf::technician; }
    void build();
    void updateDistricts();
    QWidget* buildSummaryErrorLine();
    void redraw();
    void buildBuildingList();
    void updateTechnicianLines();
    QWidget* managerCard(const Building& building);

    MyBuildingsOf m_of;
    QString m_names; // the prefix of the widgets' names
    MyBuildingsDeps m_deps;
    std::shared_ptr<CustomerService> m_service;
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
    // in place of the list while a maintenance filter is chosen and the summary failed
    QWidget* m_summaryUnknownView = nullptr;
    QWidget* m_listView = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QWidget* m_summaryError = nullptr;
    QPushButton* m_summaryRetry = nullptr;
    QList<ExpandableBuildingCard*> m_cards;
    QList<std::pair<Building, QLabel*>> m_lines;
};
