#pragma once

#include "enums/user_role.h"
#include "models/building.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The data rules of the two building maps (desktop and small screen): the
// marker records, the month's periodic-maintenance state, the filters, the
// search, the technician positions and the colours and texts drawn from them.

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

struct GeoBounds {
    GeoPoint southWest;
    GeoPoint northEast;
    bool contains(const GeoPoint& p) const
    {
        return p.latitude >= southWest.latitude && p.latitude <= northEast.latitude &&
               p.longitude >= southWest.longitude && p.longitude <= northEast.longitude;
    }
};

// One building on a map.
struct BuildingMapMarker {
    QString id;
    QString name;
    QString address;
    QString province;
    QString district;
    double latitude = 0;
    double longitude = 0;
    // none: no summary known for the building
    std::optional<bool> isMaintenanceCompleted;
    QString primaryTechnicianId; // empty: none
    bool isActive = true;

    bool operator==(const BuildingMapMarker&) const = default;
};

// One technician position on a map.
struct TechnicianLocationMarker {
    QString technicianId;
    QString name;
    double latitude = 0;
    double longitude = 0;
    QDateTime timestamp;
    std::optional<double> accuracy;
};

struct MaintenanceSummary {
    int completed = 0;
    int total = 0;
    bool operator==(const MaintenanceSummary&) const = default;
};
using MaintenanceStatuses = QHash<QString, MaintenanceSummary>;

namespace BuildingMapRules {

// The maps' own filter enumerations (the lists have theirs).
enum class BuildingStatusFilter { all, active, inactive };
enum class PeriodicMaintenanceFilter { all, completed, notCompleted };

inline constexpr GeoBounds kTurkeyBounds{{35.8, 25.0}, {42.3, 45.0}};
inline constexpr GeoPoint kFallbackCenter{38.4237, 27.1428};
inline constexpr int kMinZoom = 5;
inline constexpr int kMaxZoom = 18;
inline constexpr int kInitialZoom = 11;
inline constexpr int kFitDelayMs = 300;
inline constexpr int kSearchListLimit = 10;

QString label(BuildingMapRules::BuildingStatusFilter value);
QString label(BuildingMapRules::PeriodicMaintenanceFilter value);

// The great-circle midpoint of the two corners of the bounds.
GeoPoint greatCircleCenter(const GeoBounds& bounds);
GeoPoint turkeyCenter();

// A desktop row of the buildings query; none: the row is skipped.
std::optional<BuildingMapMarker> markerFromRow(const QJsonObject& row);
// A small-screen building; none: no coordinates or not confirmed.
std::optional<BuildingMapMarker> markerFromBuilding(const Building& building);
// The arithmetic mean of the markers' positions (none for no markers).
std::optional<GeoPoint> meanCenter(const QList<BuildingMapMarker>& markers);

// The summaries of a reply's "summaries" map; entries of other shapes are skipped.
MaintenanceStatuses parseSummaries(const QJsonObject& summaries);
// Markers with their flag set from the summaries; others unchanged.
QList<BuildingMapMarker> withMaintenance(const QList<BuildingMapMarker>& markers, const MaintenanceStatuses& statuses);

struct FilterState {
    bool desktop = true;
    BuildingMapRules::BuildingStatusFilter status = BuildingMapRules::BuildingStatusFilter::active;
    std::optional<QString> district;
    std::optional<QString> technicianId;
    BuildingMapRules::PeriodicMaintenanceFilter periodic = BuildingMapRules::PeriodicMaintenanceFilter::all;
    bool isLoadingMaintenance = false;
};
bool passes(const BuildingMapMarker& marker, const FilterState& filters, const MaintenanceStatuses& statuses);
QList<BuildingMapMarker> applyFilters(const QList<BuildingMapMarker>& markers, const FilterState& filters,
                                      const MaintenanceStatuses& statuses);
// How many filters differ from the defaults (the technician layer counts for managers only).
int activeFilterCount(const FilterState& filters, bool showTechnicians, bool isManager);

// Markers whose name, address, district or province contains the text
// (lower-cased, trimmed; no folding of Turkish letters). Empty text: none.
QList<BuildingMapMarker> search(const QList<BuildingMapMarker>& markers, const QString& text);

// The sorted distinct districts of the markers (empty ones left out).
QStringList districts(const QList<BuildingMapMarker>& markers);

// Staleness: more than 4 whole minutes old.
bool isStale(const QDateTime& timestamp, const QDateTime& now);
// A position row; none when the coordinates or the time stamp cannot be read.
std::optional<TechnicianLocationMarker> locationFromRow(const QJsonObject& row, const QString& name);

QColor buildingMarkerColor(const BuildingMapMarker& marker, std::optional<UserRole> role, const QString& userId);
QColor technicianMarkerColor(const TechnicianLocationMarker& marker, const QDateTime& now);

// "Yapıldı (3/3)", "Yapılmadı (2/3)", "Kontrol ediliyor" or "0/0".
QString periodicMaintenanceText(const std::optional<MaintenanceSummary>& summary, bool isLoadingMaintenance);

// The shortest decimal text that reads back as the number; a whole number keeps ".0".
QString shortestDecimal(double value);
// The four route links tried in order by the small-screen map.
QList<QUrl> routeLinks(double latitude, double longitude);

} // namespace BuildingMapRules
