#include "services/maps/building_map_rules.h"

#include "services/maps/map_utils.h"
#include "utils/date_time_utils.h"

#include <QJsonValue>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace BuildingMapRules {

namespace {

QString mapRowText(const QJsonObject& row, const char* key, bool* ok)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        *ok = false;
    return v.toString();
}

int mapCount(const QJsonValue& v)
{
    return v.isDouble() ? int(std::trunc(v.toDouble())) : 0;
}

} // namespace

QString label(BuildingMapRules::BuildingStatusFilter value)
{
    switch (value) {
    case BuildingMapRules::BuildingStatusFilter::all:
        return QStringLiteral("Tümü");
    case BuildingMapRules::BuildingStatusFilter::active:
        return QStringLiteral("Aktif");
    case BuildingMapRules::BuildingStatusFilter::inactive:
        return QStringLiteral("Pasif");
    }
    return {};
}

QString label(BuildingMapRules::PeriodicMaintenanceFilter value)
{
    switch (value) {
    case BuildingMapRules::PeriodicMaintenanceFilter::all:
        return QStringLiteral("Tümü");
    case BuildingMapRules::PeriodicMaintenanceFilter::completed:
        return QStringLiteral("Yapıldı");
    case BuildingMapRules::PeriodicMaintenanceFilter::notCompleted:
        return QStringLiteral("Yapılmadı");
    }
    return {};
}

GeoPoint greatCircleCenter(const GeoBounds& bounds)
{
    const auto norm = [](double lng) { return std::remainder(lng, 360.0); };
    const double lat1 = qDegreesToRadians(bounds.southWest.latitude);
    const double lat2 = qDegreesToRadians(bounds.northEast.latitude);
    const double lng1 = qDegreesToRadians(norm(bounds.southWest.longitude));
    const double dLng = qDegreesToRadians(norm(bounds.northEast.longitude) - norm(bounds.southWest.longitude));
    const double bx = std::cos(lat2) * std::cos(dLng);
    const double by = std::cos(lat2) * std::sin(dLng);
    const double lat = std::atan2(std::sin(lat1) + std::sin(lat2), std::sqrt(std::pow(std::cos(lat1) + bx, 2) + by * by));
    const double lng = lng1 + std::atan2(by, std::cos(lat1) + bx);
    return {qRadiansToDegrees(lat), norm(qRadiansToDegrees(lng))};
}

GeoPoint turkeyCenter() { return greatCircleCenter(kTurkeyBounds); }

std::optional<BuildingMapMarker> markerFromRow(const QJsonObject& row)
{
    const QJsonValue lat = row.value(QLatin1String("latitude"));
    const QJsonValue lng = row.value(QLatin1String("longitude"));
    if (!lat.isDouble() || !lng.isDouble())
        return std::nullopt;
    bool ok = true;
    BuildingMapMarker m;
    m.id = mapRowText(row, "id", &ok);
    m.name = mapRowText(row, "name", &ok);
    m.address = mapRowText(row, "address", &ok);
    m.province = mapRowText(row, "province", &ok);
    m.district = mapRowText(row, "district", &ok);
    m.primaryTechnicianId = mapRowText(row, "primary_technician_id", &ok);
    const QJsonValue active = row.value(QLatin1String("is_active"));
    if (active.isBool())
        m.isActive = active.toBool();
    else if (!active.isUndefined() && !active.isNull())
        ok = false;
    if (!ok || m.id.isEmpty())
        return std::nullopt;
    m.latitude = lat.toDouble();
    m.longitude = lng.toDouble();
    return m;
}

std::optional<BuildingMapMarker> markerFromBuilding(const Building& b)
{
    if (!b.latitude || !b.longitude || !b.isConfirmed.value_or(false))
        return std::nullopt;
    return BuildingMapMarker{b.id,        b.name,        b.address,      b.province,          b.district,
                             *b.latitude, *b.longitude, std::nullopt, b.primaryTechnicianId, b.isActive};
}

std::optional<GeoPoint> meanCenter(const QList<BuildingMapMarker>& markers)
{
    if (markers.isEmpty())
        return std::nullopt;
    double lat = 0;
    double lng = 0;
    for (const BuildingMapMarker& m : markers) {
        lat += m.latitude;
        lng += m.longitude;
    }
    return GeoPoint{lat / markers.size(), lng / markers.size()};
}

MaintenanceStatuses parseSummaries(const QJsonObject& summaries)
{
    MaintenanceStatuses out;
    for (auto it = summaries.begin(); it != summaries.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        out.insert(it.key(), {mapCount(entry.value(QLatin1String("completed"))),
                              mapCount(entry.value(QLatin1String("total")))});
    }
    return out;
}

QList<BuildingMapMarker> withMaintenance(const QList<BuildingMapMarker>& markers, const MaintenanceStatuses& statuses)
{
    QList<BuildingMapMarker> out = markers;
    for (BuildingMapMarker& m : out) {
        const auto it = statuses.constFind(m.id);
        if (it != statuses.constEnd())
            m.isMaintenanceCompleted = it->total >= 1 && it->completed == it->total;
    }
    return out;
}

bool passes(const BuildingMapMarker& m, const FilterState& f, const MaintenanceStatuses& statuses)
{
    if (!f.desktop || f.status == BuildingMapRules::BuildingStatusFilter::active) {
        if (!m.isActive)
            return false;
    } else if (f.status == BuildingMapRules::BuildingStatusFilter::inactive && m.isActive) {
        return false;
    }
    if (f.district && m.district != *f.district)
        return false;
    if (f.technicianId && (m.primaryTechnicianId.isEmpty() || m.primaryTechnicianId != *f.technicianId))
        return false;
    if (f.periodic == BuildingMapRules::PeriodicMaintenanceFilter::all)
        return true;
    const auto it = statuses.constFind(m.id);
    if (it == statuses.constEnd())
        return f.isLoadingMaintenance || f.periodic == BuildingMapRules::PeriodicMaintenanceFilter::notCompleted;
    if (it->total < 1)
        return false;
    return f.periodic == BuildingMapRules::PeriodicMaintenanceFilter::completed ? it->completed >= it->total : it->completed < it->total;
}

QList<BuildingMapMarker> applyFilters(const QList<BuildingMapMarker>& markers, const FilterState& filters,
                                      const MaintenanceStatuses& statuses)
{
    QList<BuildingMapMarker> out;
    for (const BuildingMapMarker& m : markers)
        if (passes(m, filters, statuses))
            out.append(m);
    return out;
}

int activeFilterCount(const FilterState& f, bool showTechnicians, bool isManager)
{
    int n = 0;
    n += f.district.has_value();
    n += f.technicianId.has_value();
    n += f.desktop && f.status != BuildingMapRules::BuildingStatusFilter::active;
    n += f.periodic != BuildingMapRules::PeriodicMaintenanceFilter::all;
    n += isManager && !showTechnicians;
    return n;
}

QList<BuildingMapMarker> search(const QList<BuildingMapMarker>& markers, const QString& text)
{
    const QString query = text.trimmed().toLower();
    QList<BuildingMapMarker> out;
    if (query.isEmpty())
        return out;
    for (const BuildingMapMarker& m : markers)
        if (m.name.toLower().contains(query) || m.address.toLower().contains(query) ||
            m.district.toLower().contains(query) || m.province.toLower().contains(query))
            out.append(m);
    return out;
}

QStringList districts(const QList<BuildingMapMarker>& markers)
{
    QSet<QString> seen;
    for (const BuildingMapMarker& m : markers)
        if (!m.district.isEmpty())
            seen.insert(m.district);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

bool isStale(const QDateTime& timestamp, const QDateTime& now) { return timestamp.secsTo(now) / 60 > 4; }

std::optional<TechnicianLocationMarker> locationFromRow(const QJsonObject& row, const QString& name)
{
    const QJsonValue lat = row.value(QLatin1String("latitude"));
    const QJsonValue lng = row.value(QLatin1String("longitude"));
    const QDateTime time = DateTimeUtils::parseIsoOrInvalid(row.value(QLatin1String("timestamp")).toString());
    const QString id = row.value(QLatin1String("technician_id")).toString();
    if (!lat.isDouble() || !lng.isDouble() || !time.isValid() || id.isEmpty())
        return std::nullopt;
    TechnicianLocationMarker m{id, name, lat.toDouble(), lng.toDouble(), time, std::nullopt};
    if (const QJsonValue a = row.value(QLatin1String("accuracy")); a.isDouble())
        m.accuracy = a.toDouble();
    return m;
}

QColor buildingMarkerColor(const BuildingMapMarker& m, std::optional<UserRole> role, const QString& userId)
{
    const QColor green(0xFF4CAF50);
    const QColor red(0xFF97001F);
    const bool done = m.isMaintenanceCompleted.value_or(false);
    if (role == UserRole::technician && (m.primaryTechnicianId.isEmpty() || m.primaryTechnicianId != userId)) {
        if (!done)
            return QColor(0xFF9E9E9E);
        QColor faded = green;
        faded.setAlphaF(0.5);
        return faded;
    }
    return done ? green : red;
}

QColor technicianMarkerColor(const TechnicianLocationMarker& m, const QDateTime& now)
{
    return isStale(m.timestamp, now) ? QColor(0xFF9E9E9E) : QColor(0xFF2196F3);
}

QString periodicMaintenanceText(const std::optional<MaintenanceSummary>& s, bool isLoadingMaintenance)
{
    if (s && s->total != 0)
        return (s->completed < s->total ? QStringLiteral("Yapılmadı") : QStringLiteral("Yapıldı")) +
               QStringLiteral(" (%1/%2)").arg(s->completed).arg(s->total);
    return isLoadingMaintenance ? QStringLiteral("Kontrol ediliyor") : QStringLiteral("0/0");
}

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QList<QUrl> routeLinks(double latitude, double longitude)
{
    const QString point = shortestDecimal(latitude) + QLatin1Char(',') + shortestDecimal(longitude);
    const QString web = QStringLiteral("https://") + MapUtils::webHost();
    const QString second = QStringLiteral("https://") + MapUtils::secondWebHost();
    return {QUrl(web + QStringLiteral("/maps/dir/?api=1&destination=") + point + QStringLiteral("&travelmode=driving")),
            QUrl(web + QStringLiteral("/maps?q=") + point + QStringLiteral("&z=17")),
            QUrl(web + QStringLiteral("/maps/search/") + point), QUrl(second + QStringLiteral("/?q=") + point)};
}

} // namespace BuildingMapRules
