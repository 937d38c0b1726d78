#pragma once

#include "components/app_dialog.h"
#include "models/building.h"
#include "platform/core/device_location.h"
#include "screens/qr/coordinate_map_view.h"
#include "services/coordinate_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class CircularProgress;
class CustomButton;
class EdgeFunctionService;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class ServiceLocator;

// The technician's correction of a building's coordinates during his QR
// session: a map with the stored, the device and the chosen point, typed
// coordinates or the device position, an optional reason, a confirmation
// with the distance, then the correction through the coordinate service.
// A building without coordinates is first geocoded from its own address.
class CoordinateCorrectionDialog : public AppDialog {
    Q_OBJECT
public:
    struct Deps {
        ServiceLocator* services = nullptr; // backend client, edge functions, cache manager
        DeviceLocation* location = nullptr; // none: the program's
        std::chrono::milliseconds mapTimeout{30000};
    };

    // The entry of the on-site screen: opens the dialog over parent (a tap
    // outside does not close it) and completes with true once the
    // coordinates were saved, false when it closed any other way.
    static QCoro::Task<bool> open(QWidget* parent, Building building, QString elevatorId, Deps deps);

    CoordinateCorrectionDialog(Building building, QString elevatorId, Deps deps, QWidget* parent = nullptr);
    ~CoordinateCorrectionDialog() override;

    // "12.35 kilometre" from 1000 m up, else "999.9 metre".
    static QString distanceText(double metres);
    // The building's search for the geocoder: its own district and province.
    static QJsonObject geocodeRequest(const Building& building);

    bool isLoading() const { return m_isLoading; }
    bool isUpdating() const { return m_isUpdating; }
    bool mapLoaded() const { return m_mapLoaded; }
    bool mapLoadError() const { return m_mapLoadError; }
    std::optional<MapPoint> selectedLocation() const { return m_selectedLocation; }
    std::optional<MapPoint> buildingLocation() const { return m_buildingLocation; }
    std::optional<MapPoint> technicianLocation() const { return m_technicianLocation; }
    QList<MapMarker> markers() const { return m_markers; }
    CoordinateMapView* mapView() const { return m_map; }
    // The dialog's own message line (its red or green notes).
    QString lastMessage() const { return m_lastMessage; }
    // Whether the coordinates were saved.
    bool saved() const { return m_saved; }

    void useCurrentLocation();
    void chooseReason(const QString& reason);
    OwnedTask<void> updateCoordinates();
    // The correction written by no dialog's task, the service kept until it ends (its cache step).
    static QCoro::Task<CoordinateUpdateResponse> writeCoordinates(std::shared_ptr<CoordinateService> coordinates,
                                                                  CoordinateUpdateRequest request);
    void retryMapLoad();

signals:
    void initialized();

private:
    OwnedTask<void> initializeLocation();
    OwnedTask<void> performAutomaticGeocoding();
    OwnedTask<bool> showConfirmationDialog(double latitude, double longitude);
    void buildBody();
    void rebuildMap();
    void updateMarkers();
    void onCoordinateTextChanged();
    void onMapTap(MapPoint point);
    void onMapCreated();
    void startMapLoadTimeout();
    void writeFields(double latitude, double longitude);
    void showMessage(const QString& text, bool error, int durationMs = 4000);

    Building m_building;
    QString m_elevatorId;
    Deps m_deps;
    // shared with a correction that outlives the dialog
    std::shared_ptr<CoordinateService> m_coordinates;
    EdgeFunctionService* m_functions = nullptr;
    DeviceLocation* m_location = nullptr;

    std::optional<DevicePosition> m_currentPosition;
    bool m_isLoading = true;
    bool m_isUpdating = false;
    std::optional<QString> m_selectedReason;
    std::optional<MapPoint> m_selectedLocation;
    std::optional<MapPoint> m_buildingLocation;
    std::optional<MapPoint> m_technicianLocation;
    QList<MapMarker> m_markers;
    bool m_mapLoadError = false;
    bool m_mapLoaded = false;
    bool m_saved = false;
    bool m_listening = false;
    QString m_lastMessage;

    QStackedWidget* m_stack = nullptr;
    QStackedWidget* m_mapStack = nullptr;
    QWidget* m_mapHolder = nullptr;
    QPointer<CoordinateMapView> m_map;
    QWidget* m_mapVeil = nullptr;
    QWidget* m_navButtons = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QComboBox* m_reason = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};
