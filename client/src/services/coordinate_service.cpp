#include "services/coordinate_service.h"

#include "services/core/backend_client.h"
#include "utils/logger.h"

#include <QJsonObject>

#include <cmath>

namespace {

QJsonObject coordinateStatisticsRequest()
{
    return {{"action", "getCoordinateStatistics"}, {"data", QJsonObject{}}};
}

} // namespace

QCoro::Task<std::optional<QHash<QString, int>>> CoordinateService::getCoordinateStatistics()
{
    try {
        const FunctionResponse reply =
            co_await m_client.invokeFunction(QStringLiteral("coordinate-operations"), coordinateStatisticsRequest());
        if (reply.status != 200) {
            Logger::error(QStringLiteral("Failed to get coordinate statistics: ") + QString::number(reply.status));
            co_return std::nullopt;
        }
        const QJsonObject body = reply.data.json.toObject();
        if (!body.value("success").toBool()) {
            Logger::error(QStringLiteral("Coordinate statistics request failed: ") + body.value("error").toString());
            co_return std::nullopt;
        }
        QHash<QString, int> counts;
        const QJsonObject stats = body.value("statistics").toObject();
        for (auto it = stats.begin(); it != stats.end(); ++it)
            counts.insert(it.key(), it.value().isDouble() ? int(std::trunc(it.value().toDouble())) : 0);
        co_return counts;
    } catch (...) {
        Logger::error(QStringLiteral("Error getting coordinate statistics: "), std::current_exception());
        co_return std::nullopt;
    }
}
