#include "services/entity_status_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>

EntityStatusService::EntityStatusService(BackendClient& client) : m_client(client) {}

OwnedTask<int> EntityStatusService::getActivatedBuildingCount(QDateTime since, QString technicianId)
{
    co_return co_await buildingCount(since, technicianId, true);
}

OwnedTask<int> EntityStatusService::getDeactivatedBuildingCount(QDateTime since, QString technicianId)
{
    co_return co_await buildingCount(since, technicianId, false);
}

OwnedTask<int> EntityStatusService::buildingCount(QDateTime since, QString technicianId, bool activated)
{
    try {
        const QJsonArray changes = co_await m_client.from("entity_status_history")
                                       .select("id, entity_id")
                                       .eq("entity_type", "building")
                                       .eq("new_is_active", activated)
                                       .eq("previous_is_active", !activated)
                                       .gte("changed_at", DateTimeUtils::toIso(since))
                                       .lte("changed_at", DateTimeUtils::toIso(FirmTime::now()))
                                       .rows();
        QJsonArray buildingIds;
        for (const QJsonValue& row : changes) {
            const QJsonValue id = row.toObject().value("entity_id");
            if (id.isString())
                buildingIds.append(id);
        }
        if (buildingIds.isEmpty())
            co_return 0;
        const QJsonArray buildings = co_await m_client.from("buildings")
                                         .select("id")
                                         .eq("primary_technician_id", technicianId)
                                         .inList("id", buildingIds)
                                         .rows();
        co_return int(buildings.size());
    } catch (const std::exception& e) {
        Logger::error((activated ? QStringLiteral("Error getting activated building count: ")
                                 : QStringLiteral("Error getting deactivated building count: ")) +
                      Logger::errorText(e));
        co_return 0;
    }
}
