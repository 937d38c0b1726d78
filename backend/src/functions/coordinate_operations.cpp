#include "functions/all_functions.h"
#include "functions/function_support.h"

namespace backend::functions {

namespace coordinate_ops {

// The coordinate figures of the geocoding dashboard (managers): how many
// coordinate corrections technicians made in all, and how many confirmed
// buildings are still inside the six months (of 30.44 days) after their last
// correction.
QJsonObject getCoordinateStatistics(FunctionCall& call)
{
    const QJsonValue statistics = jsonAsService(
        call,
        "SELECT jsonb_build_object("
        "'technician_updates', coalesce(sum(b.coordinate_update_count), 0)::int, "
        "'restricted_buildings', (count(*) FILTER (WHERE b.is_confirmed AND b.last_coordinate_update IS NOT NULL "
        "    AND extract(epoch FROM now() - b.last_coordinate_update) / 86400 / 30.44 < 6))::int, "
        "'confirmed_buildings', (count(*) FILTER (WHERE b.is_confirmed))::int) "
        "FROM public.buildings b");
    return success({{"statistics", statistics.isObject() ? statistics : QJsonObject{}}});
}

} // namespace coordinate_ops

void registerCoordinateOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("coordinate-operations"));
    function.action("getCoordinateStatistics", makeAction(coordinate_ops::getCoordinateStatistics, kManagers));
    registry.add(std::move(function));
}

} // namespace backend::functions
