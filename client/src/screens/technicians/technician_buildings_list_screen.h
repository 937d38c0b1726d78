/*
 * Keeps the loaded buildings, technicians, districts and maintenance summaries of one browsing
 * screen beside a single Filters value. filteredBuildings is const and returns a list of its own,
 * so narrowing and sorting leave the loaded list whole for the next choice of filters. Loading
 * runs through owned tasks, with one flag for the busy state and another for the summary, so
 * either can be set without the other.
 */
#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/user.h"
#include "screens/buildings/building_view_rules.h"
#include "screens/technicians/technician_page_parts.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>

#include <optional>

class CustomSearchBar;
class ExpandableBuildingCard;
class QLabel;
class QToolButton;

// The active buildings a technician may browse, with their primary
// technicians, narrowed by text, technician, district and this period's
// periodic maintenance, sorted, each an expandable building card.
class TechnicianBuildingsListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kSummarySeconds = 600;
    enum class BuildingsSort { nameAsc, nameDesc, technicianAsc, technicianDesc };
    enum class PeriodicMaintenanceFilter { all, completed, notCompleted };
    // A list of pairs rather than a map, so the entries keep the order in which they are written
    // and the enum value travels with its text.
    static QList<std::pair<BuildingsSort, QString>> sortLabels();
    static QList<std::pair<PeriodicMaintenanceFilter, QString>> periodicLabels();

    struct Filters {
        QString search;
        // An empty optional is not the same as an optional holding an empty string: test
        // has_value() before comparing, or "no choice" gets mixed up with a chosen value.
        std::optional<QString> technician;
        std::optional<QString> district;
        PeriodicMaintenanceFilter periodic = PeriodicMaintenanceFilter::all;
        BuildingsSort sort = BuildingsSort::nameAsc;
        int activeCount() const;
    };

    explicit TechnicianBuildingsListScreen(TechnicianScreenDeps deps, QWidget* parent = nullptr);
    ~TechnicianBuildingsListScreen() override;

    OwnedTask<void> loadData();
    OwnedTask<void> loadBuildings();
    OwnedTask<void> loadTechnicians();
    // Takes the list by value: a coroutine keeps its own copy of such a parameter, so the list
    // stays valid across suspensions even if m_buildings is replaced meanwhile.
    OwnedTask<void> loadPeriodicMaintenanceSummary(QList<Building> buildings);
    QList<Building> filteredBuildings() const;
    void setSearch(const QString& text);
    // What "Uygula" of the filter dialog writes (the search stays).
    void applyFilters(const Filters& filters);
    void resetFilters();
    void chooseMenuEntry(const QString& key);
    OwnedTask<void> showFilterDialog();

    bool isBusy() const { return m_busy; }
    bool isSummaryLoading() const { return m_summaryLoading; }
    const Filters& filters() const { return m_filters; }
    const QList<Building>& buildings() const { return m_buildings; }
    const QList<User>& technicians() const { return m_technicians; }
    const QStringList& districts() const { return m_districts; }
    const QHash<QString, BuildingViewRules::PeriodicSummary>& summaries() const { return m_summaries; }
    const QHash<QString, bool>& exclusions() const { return m_excluded; }
    // Tests: as if the summary had come this many seconds earlier.
    void ageSummary(int seconds);
    QString technicianName(const QString& id) const;
    // Copies the list but not the cards: the pointers stay usable only as long as the widgets
    // themselves exist, so fetch them again after a redraw.
    QList<ExpandableBuildingCard*> cards() const { return m_cards; }
    CustomSearchBar* searchBar() const { return m_search; }
    QLabel* filterBadge() const { return m_badge; }
    QWidget* shownBody() const;

private:
    void build();
    void updateDistricts();
    void redraw();

    TechnicianScreenDeps m_deps;
    bool m_busy = false;
    QList<Building> m_buildings;
    QList<User> m_technicians;
    Filters m_filters;
    QStringList m_districts;
    QHash<QString, BuildingViewRules::PeriodicSummary> m_summaries;
    bool m_summaryLoading = false;
    std::optional<QDateTime> m_summaryTime;
    QHash<QString, bool> m_excluded;

    CustomSearchBar* m_search = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_badge = nullptr;
    TechnicianPageParts::ListPage m_page;
    QList<ExpandableBuildingCard*> m_cards;
};
