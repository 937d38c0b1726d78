/*
 * Builds a User from a JSON row, writes it back as JSON and makes changed copies. fromJson reads
 * the fields in turn and passes building ids and the active flag through local helpers that accept
 * more than one form. An error on the way ends the parse: the row is logged in redacted form and
 * the same exception goes on to the caller. toJson leaves the password out, so its output cannot
 * restore a complete User.
 */
#include "models/user.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

namespace {

// building_ids come as a JSON list or as the database's array literal "{a,\"b\"}".
QStringList userBuildingIds(const QJsonObject& row)
{
    const QJsonValue v = Json::pick(row, {"building_ids"});
    if (v.isArray()) {
        QStringList ids;
        for (const QJsonValue& item : v.toArray()) {
            if (item.isString())
                ids.append(item.toString());
            else
                Json::wrongKind("building_ids", "a list of texts", item);
        }
        return ids;
    }
    // A value that is neither list nor text, such as a number or null, gives an empty list.
    if (!v.isString())
        return {};
    const QString text = v.toString();
    // Text without the outer braces is taken whole as a single id.
    if (!(text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))))
        return {text};
    QStringList ids;
    // Cutting the braces off {a,"b"} leaves a,"b"; the split, trim and quote removal below turn
    // that into the ids a and b.
    const QString inner = text.mid(1, text.size() - 2);
    if (inner.isEmpty())
        return ids;
    for (const QString& piece : inner.split(QLatin1Char(','))) {
        QString id = piece.trimmed();
        id.remove(QLatin1Char('"'));
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// A missing or null flag falls through to active. Text counts as active only when it reads "true"
// in any letter case.
bool userIsActive(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString())
        return v.toString().toLower() == QLatin1String("true");
    return true;
}

} // namespace

User User::fromJson(const QJsonObject& row)
{
    try {
        User u;
        u.id = Json::requireText(row, "id");
        u.email = Json::requireText(row, "email");
        u.name = Json::requireText(row, "name");
        u.phone = Json::textOr(row, "phone", QString());
        u.role = userRoleFromProfileText(Json::text(Json::pick(row, {"role"}), QString()));
        u.buildingIds = userBuildingIds(row);
        u.token = Json::optionalText(row, "token");
        u.isActive = userIsActive(row.value(QLatin1String("is_active")));
        // Read once, so a row lacking both times gets the same instant for each.
        const QDateTime now = FirmTime::now();
        u.createdAt = Json::optionalIsoDateTime(row, "created_at").value_or(now);
        u.updatedAt = Json::optionalIsoDateTime(row, "updated_at").value_or(now);
        u.password = Json::textOr(row, "password", QString());
        u.identityNumber = Json::textOr(row, "identity_number", QString());
        u.certificateNumber = Json::textOr(row, "certificate_number", QString());
        return u;
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("Error parsing User from JSON: ") + Logger::errorText(e));
        Logger::print(QStringLiteral("JSON data: ") + Json::redactedText(row));
        // A bare throw passes on the original exception with its own type, not a copy cut down to
        // std::exception.
        throw;
    }
}

QJsonObject User::toJson() const
{
    QJsonObject map{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("role"), toWire(role)},
        {QStringLiteral("building_ids"), Json::array(buildingIds)},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("identity_number"), identityNumber},
        {QStringLiteral("certificate_number"), certificateNumber},
    };
    if (token)
        map.insert(QStringLiteral("token"), *token);
    return map;
}

// An unset change keeps the present value, while a set but empty text replaces it.
User User::copyWith(const Changes& changes) const
{
    User u = *this;
    u.email = changes.email.value_or(email);
    u.password = changes.password.value_or(password);
    return u;
}
