#pragma once

#include "enums/user_role.h"
#include "services/maps/building_map_rules.h"
#include "utils/owned_task.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class BackendClient;
class EdgeFunctionService;

// The buildings a map draws, as markers of those with confirmed
// coordinates, with the districts they lie in, the map's centre (the one
// building the map was opened at, or their mean) and the month's periodic
// maintenance summary of each. A load that finds no marker leaves the ones
// held before; the screen shows its loading and its messages.
class BuildingMapStore : public QObject {
    Q_OBJECT
public:
    struct Deps {
        BackendClient* client = nullptr;
        EdgeFunctionService* functions = nullptr;
    };
    enum class Outcome {
        shown,   // new markers are held
        empty,   // nothing to draw (none found, none with coordinates, or no role to read them)
        failed,  // the read failed: `failure` says why
    };

    explicit BuildingMapStore(Deps deps, QObject* parent = nullptr);

    // The desktop's confirmed buildings from the table; the small screen's as
    // its user reads them (a manager the active buildings, a technician
    // through the building action), centred at `focus` when it is among them.
    OwnedTask<Outcome> load(bool desktop, std::optional<UserRole> role, std::optional<QString> focus);
    // The summaries of the held buildings, the markers marked with them; false when none came.
    OwnedTask<bool> loadStatuses(bool desktop);

    bool isLoading() const { return m_loading; }
    bool isLoadingStatuses() const { return m_loadingStatuses; }
    const QList<BuildingMapMarker>& markers() const { return m_markers; }
    const std::optional<GeoPoint>& center() const { return m_center; }
    const std::optional<BuildingMapMarker>& focused() const { return m_focused; }
    const QStringList& districts() const { return m_districts; }
    const MaintenanceStatuses& statuses() const { return m_statuses; }
    const QString& failure() const { return m_failure; }

private:
    OwnedTask<QList<Building>> readMobileBuildings(UserRole role);
    // A load that made no marker ends here.
    Outcome endEmpty(const QString& warning, bool fallbackCenter);
    void hold(const QList<BuildingMapMarker>& markers, std::optional<GeoPoint> center);

    Deps m_deps;
    bool m_loading = true;
    bool m_loadingStatuses = false;
    QList<BuildingMapMarker> m_markers;
    std::optional<GeoPoint> m_center;
    std::optional<BuildingMapMarker> m_focused;
    QStringList m_districts;
    MaintenanceStatuses m_statuses;
    QString m_failure;
};
