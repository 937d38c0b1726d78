#include "functions/all_functions.h"
#include "functions/function_support.h"

namespace backend::functions {

namespace maintenance_ops {

// The recurring checklist problems of an elevator, the latest first.
QJsonObject getPersistentIssuesForElevator(FunctionCall& call)
{
    const QString elevatorId = requiredText(call.data, "elevatorId");
    return success({{"persistentIssues",
                     jsonAsCaller(call,
                                  "SELECT coalesce(jsonb_agg(to_jsonb(i) ORDER BY i.last_detected_at DESC, i.id), "
                                  "'[]'::jsonb) FROM public.elevator_persistent_issues i WHERE i.elevator_id = $1",
                                  {textParam(elevatorId)})}});
}

} // namespace maintenance_ops

void registerMaintenanceOperations(FunctionRegistry& registry)
{
    using namespace maintenance_ops;
    EdgeFunction function(QStringLiteral("maintenance-operations"));
    function.action("getPersistentIssuesForElevator", makeAction(getPersistentIssuesForElevator));
    registry.add(std::move(function));
}

} // namespace backend::functions
