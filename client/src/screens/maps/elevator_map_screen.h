#pragma once

#include "layouts/screen.h"
#include "models/technician.h"
#include "services/maps/building_map_rules.h"
#include "services/maps/building_map_store.h"
#include "services/maps/technician_position_store.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class BackendClient;
class EdgeFunctionService;
class IRealtimeChangeChannels;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class RealtimeConnectionManager;
class TechnicianLocationService;
class TechnicianProvider;
class TileMapView;

// The building maps: on the desktop the managers' map inside the frame
// (route elevatorMap), as a page the small-screen map of managers and
// technicians, optionally starting at one building. Buildings with confirmed
// coordinates are drawn by their month's periodic-maintenance state,
// technicians' last positions live for managers, with the filter card, the
// search box, the counters and the building dialogs and routes.
class ElevatorMapScreen : public Screen {
    Q_OBJECT
public:
    struct Deps {
        BackendClient* client = nullptr;
        EdgeFunctionService* functions = nullptr;
        AuthProvider* auth = nullptr;
        TechnicianProvider* technicians = nullptr;
        IRealtimeChangeChannels* realtime = nullptr;
        RealtimeConnectionManager* supervisor = nullptr;
        TechnicianLocationService* locations = nullptr;
        // Pages pushed off the desktop frame (building details); none: nothing opens.
        std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
        ClockFn clock;
    };

    ElevatorMapScreen(Deps deps, const ScreenContext& context, std::optional<QString> buildingId = std::nullopt,
                      QWidget* parent = nullptr);
    ~ElevatorMapScreen() override;

    QString channelName() const;

    // State.
    bool isLoading() const { return m_buildings->isLoading(); }
    bool isLoadingMaintenance() const { return m_buildings->isLoadingStatuses(); }
    bool isLoadingTechnicians() const { return m_isLoadingTechnicians; }
    const QList<BuildingMapMarker>& buildingMarkers() const { return m_buildings->markers(); }
    const QList<BuildingMapMarker>& filteredMarkers() const { return m_filteredMarkers; }
    const QList<TechnicianLocationMarker>& technicianMarkers() const { return m_positions->markers(); }
    const std::optional<GeoPoint>& center() const { return m_buildings->center(); }
    const MaintenanceStatuses& maintenanceStatuses() const { return m_buildings->statuses(); }
    const QList<BuildingMapMarker>& searchResults() const { return m_searchResults; }
    bool showSearchResults() const { return m_showSearchResults; }
    const QStringList& districts() const { return m_buildings->districts(); }
    const QList<Technician>& technicians() const { return m_technicians; }
    bool isSubscribed() const { return m_positions->isSubscribed(); }
    const std::optional<BuildingMapMarker>& focusedMarker() const { return m_buildings->focused(); }
    BuildingMapRules::FilterState filters() const;

    // What the controls do.
    OwnedTask<void> loadBuildings();
    void setStatusFilter(BuildingMapRules::BuildingStatusFilter value);
    void setDistrict(const std::optional<QString>& district);
    void setTechnicianFilter(const std::optional<QString>& technicianId);
    void setPeriodicFilter(BuildingMapRules::PeriodicMaintenanceFilter value);
    void setShowTechnicians(bool show);
    void clearFilters();
    void toggleFilterPanel();
    void toggleSearch();
    void performSearch(const QString& text);
    void onSearchResultTapped(const BuildingMapMarker& marker);
    void onMarkerTapped(const BuildingMapMarker& marker);
    void onTechnicianLocationTapped(const TechnicianLocationMarker& marker);
    // A realtime change's new row.
    void handleLocationUpdate(const QJsonObject& row);

    // The map and the parts that carry no name of their own.
    TileMapView* mapView() const { return m_map; }
    QWidget* filterBody() const { return m_filterBody; }
    QWidget* technicianCounter() const { return m_technicianCounterBox; }
    int currentView() const; // 0 loading, 1 empty, 2 map

protected:
    void onFirstFrame() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<UserRole> role() const;
    QString userId() const;
    bool isManager() const { return role() == UserRole::manager; }
    bool isTechnician() const { return role() == UserRole::technician; }
    QDateTime now() const;

    OwnedTask<void> initializeDesktop();
    OwnedTask<void> checkUserRoleAndLoad();
    OwnedTask<void> afterFirstFrame();
    OwnedTask<void> loadMaintenanceStatuses();
    OwnedTask<void> loadTechnicians();
    void startLocationTracking();
    OwnedTask<void> openNavigationForBuilding(BuildingMapMarker marker, bool fromDialog);
    OwnedTask<void> navigateToBuildingDetail(QString buildingId);
    OwnedTask<void> openRouteInGoogleMaps(BuildingMapMarker marker);
    void applyFilters(bool shouldFitBounds = true);
    void scheduleFit();
    void fitBounds();
    void focusOnBuilding(const BuildingMapMarker& marker);
    void closeRefused(const QString& message);

    // The view.
    void refresh();
    void refreshMarkers();
    void refreshFilterCard();
    void refreshSearchBox();
    void refreshCounters();
    void placeOverlays();
    QWidget* buildLoadingView();
    QWidget* buildEmptyView();
    QWidget* buildMapView();
    QWidget* buildFilterPanel();
    QWidget* buildFilterDropdown(const QString& icon, const QString& label, QComboBox* box, QWidget** spinner);
    void showDesktopBuildingDialog(const BuildingMapMarker& marker);
    void showMobileBuildingDialog(const BuildingMapMarker& marker);

    Deps m_deps;
    std::optional<QString> m_buildingId;
    BuildingMapStore* m_buildings = nullptr;
    TechnicianPositionStore* m_positions = nullptr;

    QList<BuildingMapMarker> m_filteredMarkers;
    std::optional<QString> m_selectedDistrict;
    std::optional<QString> m_selectedTechnicianId;
    BuildingMapRules::BuildingStatusFilter m_buildingStatusFilter = BuildingMapRules::BuildingStatusFilter::active;
    BuildingMapRules::PeriodicMaintenanceFilter m_periodicMaintenanceFilter = BuildingMapRules::PeriodicMaintenanceFilter::all;
    bool m_showTechnicians = true;
    bool m_isFilterPanelExpanded = false;
    QList<Technician> m_technicians;
    bool m_isLoadingTechnicians = false;
    QList<BuildingMapMarker> m_searchResults;
    bool m_showSearchResults = false;
    bool m_mapPlaced = false;

    QStackedLayout* m_views = nullptr;
    TileMapView* m_map = nullptr;
    QWidget* m_mapHolder = nullptr;
    QFrame* m_filterCard = nullptr;
    QWidget* m_filterBody = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_arrow = nullptr;
    QComboBox* m_statusBox = nullptr;
    QComboBox* m_districtBox = nullptr;
    QComboBox* m_technicianBox = nullptr;
    QComboBox* m_periodicBox = nullptr;
    QWidget* m_technicianSpinner = nullptr;
    QWidget* m_periodicSpinner = nullptr;
    QPushButton* m_layerSwitch = nullptr;
    QWidget* m_rightColumn = nullptr;
    QFrame* m_searchBox = nullptr;
    QLineEdit* m_searchField = nullptr;
    QPushButton* m_searchClear = nullptr;
    QWidget* m_results = nullptr;
    QPushButton* m_searchButton = nullptr;
    QWidget* m_counterRow = nullptr;
    QLabel* m_buildingCount = nullptr;
    QWidget* m_technicianCounterBox = nullptr;
    QLabel* m_technicianCount = nullptr;
};
