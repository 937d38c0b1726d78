/*
 * Sends read actions to one edge function and turns the replies into activity records or the
 * details of one notification. A public read names its action, data and expected key; payloadOf
 * makes the call, checks the reply and returns the value under that key, which is then mapped to
 * records. Failures travel as exceptions: payloadOf logs and throws, and the public read logs once
 * more with its own context before passing the same exception on.
 */
#include "services/supabase/supabase_manager_notification_service.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"

namespace {
const QString kManagerFunction = QStringLiteral("manager-operations");
const QString kActivitiesMissing = QStringLiteral("Edge Function response does not contain activities data");
} // namespace

// Takes its texts by value so that they live in the coroutine frame: key, failurePrefix and
// missingLog are read after the co_await, when references to a caller's temporaries could dangle.
QCoro::Task<QJsonValue> SupabaseManagerNotificationService::payloadOf(QString action, QJsonObject data, QString key,
                                                                      QString failurePrefix, QString missingLog)
{
    const QJsonObject body = EdgeReply::body(action, data);
    const QJsonObject reply = co_await m_functions.callFunction(kManagerFunction, body);
    // Runs before the key check, so a refused reply that also lacks the key is reported with its
    // error text, not as a format problem.
    if (EdgeReply::hasError(reply) || EdgeReply::refused(reply)) {
        const QString error = EdgeReply::errorText(reply, EdgeReply::kUnsuccessful);
        logError(QStringLiteral("Error from Edge Function: ") + error);
        throw AppException(failurePrefix + error);
    }
    // The array from toUtf8 lives until the whole condition is evaluated, so the pointer holds
    // during the call. missingLog goes to the log only; the exception carries the general sentence
    // without failurePrefix.
    if (!EdgeReply::has(reply, key.toUtf8().constData())) {
        logError(missingLog);
        throw AppException(QStringLiteral("Invalid response format from Edge Function"));
    }
    co_return reply.value(key);
}

QList<ManagerActivityItem> SupabaseManagerNotificationService::itemsOf(const QJsonValue& list)
{
    return EdgeReply::recordsOf<ManagerActivityItem>(list, &ManagerActivityItem::fromJson,
                                                     QStringLiteral("ManagerActivityItem"));
}

// With limit 20, offset 40 and only searchTerm "abc" set, the result is limit 20, offset 40,
// searchTerm "abc"; unset values get no key at all.
QJsonObject SupabaseManagerNotificationService::filteredData(const std::optional<ActivityFilter>& filter, int limit,
                                                             int offset)
{
    QJsonObject data{{QStringLiteral("limit"), limit}, {QStringLiteral("offset"), offset}};
    if (!filter)
        return data;
    if (filter->startDate)
        data.insert(QStringLiteral("startDate"), DateTimeUtils::toIso(*filter->startDate));
    if (filter->endDate)
        data.insert(QStringLiteral("endDate"), DateTimeUtils::toIso(*filter->endDate));
    // The braced list deduces one element type, so the four fields must share a type; one of
    // another type needs its own branch, as the dates have.
    for (const auto& [key, value] :
         {std::pair{"notificationType", filter->notificationType}, std::pair{"entityType", filter->entityType},
          std::pair{"searchTerm", filter->searchTerm}, std::pair{"technicianId", filter->technicianId}}) {
        if (value && !value->isEmpty())
            data.insert(QLatin1String(key), *value);
    }
    return data;
}

QCoro::Task<QList<ManagerActivityItem>> SupabaseManagerNotificationService::getRecentActivities()
{
    try {
        const QJsonValue list =
            co_await payloadOf(QStringLiteral("getRecentActivities"), {}, QStringLiteral("activities"),
                               QStringLiteral("Failed to get recent activities: "), kActivitiesMissing);
        co_return itemsOf(list);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting recent activities"), e);
        throw;
    }
}

QCoro::Task<QList<ManagerActivityItem>> SupabaseManagerNotificationService::getFilteredActivities(
    std::optional<ActivityFilter> filter, int limit, int offset)
{
    try {
        const QJsonObject data = filteredData(filter, limit, offset);
        const QJsonValue list =
            co_await payloadOf(QStringLiteral("getFilteredActivities"), data, QStringLiteral("activities"),
                               QStringLiteral("Failed to get filtered activities: "), kActivitiesMissing);
        co_return itemsOf(list);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting filtered activities"), e);
        throw;
    }
}

QCoro::Task<NotificationDetail> SupabaseManagerNotificationService::getNotificationDetails(QString notificationId)
{
    try {
        const QJsonObject data{{QStringLiteral("notificationId"), notificationId}};
        const QJsonValue details =
            co_await payloadOf(QStringLiteral("getNotificationDetails"), data, QStringLiteral("details"),
                               QStringLiteral("Failed to get notification details: "),
                               QStringLiteral("Edge Function response does not contain notification details"));
        // toObject turns anything but an object into an empty one, so without this check a list or
        // null would reach fromJson as an empty record.
        if (!details.isObject())
            throw AppException(QStringLiteral("Invalid response format from Edge Function"));
        co_return NotificationDetail::fromJson(details.toObject());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting notification details"), e);
        throw;
    }
}
