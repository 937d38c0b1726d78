/*
 * Reads one row of the activity feed and tells its age in Turkish words. The shared fields are
 * read by the base, and the user's name is looked for in several places.
 */
#include "models/manager_activity_item.h"

#include "utils/json_strict.h"

namespace {
// Looks for the first name that is given. When user_info is an object its answer is final: with
// neither name nor full_name in it the result is none, and the row's own created_by_name and
// user_name are not tried.
std::optional<QString> activityUserName(const QJsonObject& row)
{
    const QJsonValue info = row.value(QStringLiteral("user_info"));
    if (info.isObject()) {
        const QJsonObject user = info.toObject();
        if (auto name = Json::optionalText(user, "name"))
            return name;
        return Json::optionalText(user, "full_name");
    }
    if (auto name = Json::optionalText(row, "created_by_name"))
        return name;
    return Json::optionalText(row, "user_name");
}
} // namespace

ManagerActivityItem ManagerActivityItem::fromJson(const QJsonObject& row)
{
    ManagerActivityItem item;
    item.readCommonFields(row);
    // kept by no field, but a value of another kind fails the row
    Json::optionalText(row, "related_id");
    Json::optionalText(row, "related_type");
    // Read here as well because activityUserName may return before it reaches these two keys, and
    // their kind would then go unchecked.
    Json::optionalText(row, "created_by_name");
    Json::optionalText(row, "user_name");
    item.userName = activityUserName(row);
    return item;
}

QString ManagerActivityItem::getRelativeTime() const
{
    return getRelativeTime(QDateTime::currentDateTimeUtc());
}

QString ManagerActivityItem::getRelativeTime(const QDateTime& now) const
{
    // Both times are compared as instants, so their time zones need not match. 150 seconds give 2
    // minutes, since each division drops the rest.
    const qint64 elapsedMs = createdAt.msecsTo(now);
    const qint64 seconds = elapsedMs / 1000; // truncates toward zero
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    // A stamp a second or more ahead of now reads as just now. Half a second ahead is truncated to
    // 0 and shows as 0 seconds.
    if (seconds < 0)
        return QStringLiteral("Az önce");
    if (seconds < 60)
        return QStringLiteral("%1 saniye önce").arg(seconds);
    if (minutes < 60)
        return QStringLiteral("%1 dakika önce").arg(minutes);
    if (hours < 24)
        return QStringLiteral("%1 saat önce").arg(hours);
    if (days < 30)
        return QStringLiteral("%1 gün önce").arg(days);
    // A month counts as 30 days and a year as 365, so 45 days give 1 month, 364 days give 12
    // months and 365 days give 1 year.
    if (days < 365)
        return QStringLiteral("%1 ay önce").arg(days / 30);
    return QStringLiteral("%1 yıl önce").arg(days / 365);
}
