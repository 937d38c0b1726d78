#include "services/maps/building_map_store.h"

#include "models/building.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

namespace Rules = BuildingMapRules;

namespace {

const QString kBmsNoConfirmed = QStringLiteral("Koordinatları doğrulanmış bina bulunamadı");

// Request bodies are built outside the coroutines (the compiler mishandles
// literal initialiser lists inside them).
QJsonObject bmsActionBody(const QString& action) { return {{"action", action}}; }
QJsonObject bmsSummaryBody(const QJsonArray& ids)
{
    return {{"action", "getPeriodicSummaryForBuildings"}, {"data", QJsonObject{{"buildingIds", ids}}}};
}
QJsonObject bmsFailureReply(const QString& error) { return {{"success", false}, {"error", error}}; }

} // namespace

BuildingMapStore::BuildingMapStore(Deps deps, QObject* parent) : QObject(parent), m_deps(deps) {}

BuildingMapStore::Outcome BuildingMapStore::endEmpty(const QString& warning, bool fallbackCenter)
{
    if (!warning.isEmpty())
        Logger::warning(warning);
    if (fallbackCenter)
        m_center = Rules::kFallbackCenter;
    m_loading = false;
    return Outcome::empty;
}

void BuildingMapStore::hold(const QList<BuildingMapMarker>& markers, std::optional<GeoPoint> center)
{
    m_center = center;
    m_markers = markers;
    m_districts = Rules::districts(m_markers);
    m_loading = false;
}

OwnedTask<BuildingMapStore::Outcome> BuildingMapStore::load(bool desktop, std::optional<UserRole> role,
                                                            std::optional<QString> focus)
{
    m_loading = true;
    m_failure.clear();
    QList<BuildingMapMarker> markers;
    try {
        if (desktop) {
            const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("buildings"))
                                        .select(QStringLiteral("id, name, address, latitude, longitude, district, "
                                                               "province, is_confirmed, primary_technician_id, is_active"))
                                        .isNotNull(QStringLiteral("latitude"))
                                        .isNotNull(QStringLiteral("longitude"))
                                        .eq(QStringLiteral("is_confirmed"), true)
                                        .order(QStringLiteral("name"), true)
                                        .rows();
            if (rows.isEmpty())
                co_return endEmpty(kBmsNoConfirmed, false);
            for (const QJsonValue& row : rows)
                if (const auto m = Rules::markerFromRow(row.toObject()))
                    markers.append(*m);
            if (markers.isEmpty())
                co_return endEmpty(kBmsNoConfirmed, true);
            hold(markers, Rules::meanCenter(markers));
            co_return Outcome::shown;
        }
        if (!role || (*role != UserRole::technician && *role != UserRole::manager))
            co_return endEmpty({}, false);
        const QList<Building> buildings = co_await readMobileBuildings(*role);
        if (buildings.isEmpty())
            co_return endEmpty(QStringLiteral("Bina bulunamadı"), false);
        for (const Building& b : buildings)
            if (const auto m = Rules::markerFromBuilding(b))
                markers.append(*m);
        if (markers.isEmpty())
            co_return endEmpty(kBmsNoConfirmed, true);
        m_focused.reset();
        if (focus)
            for (const BuildingMapMarker& m : markers)
                if (m.id == *focus) {
                    m_focused = m;
                    break;
                }
        hold(markers, m_focused ? GeoPoint{m_focused->latitude, m_focused->longitude} : *Rules::meanCenter(markers));
        co_return Outcome::shown;
    } catch (const std::exception& e) {
        Logger::error(desktop ? QStringLiteral("Bina haritası yüklenirken hata")
                              : QStringLiteral("Bina haritası (Mobile) yüklenirken hata"),
                      e);
        m_failure = Logger::errorText(e);
    }
    m_loading = false;
    co_return Outcome::failed;
}

OwnedTask<QList<Building>> BuildingMapStore::readMobileBuildings(UserRole role)
{
    QList<Building> buildings;
    if (role == UserRole::technician) {
        QJsonObject reply;
        try {
            reply = co_await m_deps.functions->callFunction(QStringLiteral("building-operations"),
                                                            bmsActionBody(QStringLiteral("getAllBuildings")));
        } catch (const std::exception& e) {
            reply = bmsFailureReply(QString::fromUtf8(e.what()));
        }
        if (reply.value("success").toBool() && reply.value("buildings").isArray()) {
            for (const QJsonValue& row : reply.value("buildings").toArray()) {
                try {
                    const Building b = Building::fromJson(row.toObject());
                    if (b.latitude && b.longitude && b.isConfirmed.value_or(false) && b.isActive)
                        buildings.append(b);
                } catch (...) {
                }
            }
        } else {
            const QString error = reply.value("error").toString();
            Logger::warning(QStringLiteral("Bina haritası (Mobile): Edge function başarısız veya veri yok - ") +
                            (error.isEmpty() ? QStringLiteral("bilinmeyen hata") : error));
        }
        co_return buildings;
    }
    const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("buildings"))
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("is_active"), true)
                                .order(QStringLiteral("name"), true)
                                .rows();
    for (const QJsonValue& row : rows)
        buildings.append(Building::fromJson(row.toObject()));
    co_return buildings;
}

OwnedTask<bool> BuildingMapStore::loadStatuses(bool desktop)
{
    m_loadingStatuses = true;
    QJsonArray ids;
    for (const BuildingMapMarker& m : m_markers)
        ids.append(m.id);
    try {
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(QStringLiteral("building-operations"), bmsSummaryBody(ids));
        if (reply.value("success").toBool() && reply.value("summaries").isObject()) {
            m_statuses = Rules::parseSummaries(reply.value("summaries").toObject());
            m_loadingStatuses = false;
            m_markers = Rules::withMaintenance(m_markers, m_statuses);
            co_return true;
        }
    } catch (...) {
        Logger::error((desktop ? QStringLiteral("Bina haritası: ") : QStringLiteral("Bina haritası (Mobile): ")) +
                      QStringLiteral("Bakım durumları yüklenirken hata"),
                      std::current_exception());
    }
    m_loadingStatuses = false;
    co_return false;
}
