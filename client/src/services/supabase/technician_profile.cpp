/*
 * Asks the customer-operations edge function for one user and returns the building ids found on
 * that user's record, raising an error when the reply is not a success.
 */
#include "services/supabase/technician_profile.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/json_utils.h"

QCoro::Task<QStringList> technicianProfileBuildingIds(EdgeFunctionService& functions, QString technicianId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getUser"), QJsonObject{{QStringLiteral("userId"), technicianId}});
    const QJsonObject reply = co_await functions.callFunction(QStringLiteral("customer-operations"), body);
    // a read that failed is no empty list
    if (!EdgeReply::succeeded(reply))
        EdgeReply::throwFailure(reply, EdgeReply::kUnsuccessful);
    // A successful reply that holds no user object gives an empty list, not an error.
    const QJsonValue user = reply.value(QLatin1String("user"));
    if (!user.isObject())
        co_return QStringList();
    co_return Json::textList(user.toObject().value(QLatin1String("building_ids")));
}
