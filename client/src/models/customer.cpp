/*
 * Converts between JSON rows and Customer values and makes changed copies of them. Reading passes
 * each field through a helper that takes the alternative key names and settles what a missing or
 * odd value becomes: texts and flags fall back quietly, and a bad building is logged and left out.
 * A date that is present but unreadable can throw, and that ends the whole read. Nested buildings
 * are read and written by Building's own fromJson and toJson.
 */
#include "models/customer.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>

namespace {

QString customerText(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    return Json::text(Json::pick(row, keys), QString());
}

// Only a JSON true counts as set. A missing key, a number 1 or the text "true" all give false,
// without a log line or an error.
bool customerFlag(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    const QJsonValue v = Json::pick(row, keys);
    return v.isBool() && v.toBool();
}

// A missing date and an unreadable one are treated differently: the first becomes the current time
// at once, the second throws JsonFormatError unless Json::tolerate accepts it, and only then
// becomes the current time.
QDateTime customerDate(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    const QJsonValue v = Json::pick(row, keys);
    if (v.isUndefined())
        return FirmTime::now();
    const QString text = Json::text(v, QString());
    const auto parsed = DateTimeUtils::parseIso(text);
    if (parsed)
        return *parsed;
    if (!Json::tolerate(QStringLiteral("Invalid date format: ") + text))
        throw Json::JsonFormatError(QStringLiteral("Invalid date format: ") + text);
    return FirmTime::now();
}

QString customerDebugText(const QJsonValue& v)
{
    return v.isObject() ? Json::redactedText(v.toObject()) : Json::text(v, QStringLiteral("null"));
}

QList<Building> customerBuildings(const QJsonObject& row)
{
    QList<Building> buildings;
    const QJsonValue list = row.value(QLatin1String("buildings"));
    // A row without the key is normal and gives an empty list silently; a value of another kind
    // also gives an empty list but is logged below.
    if (list.isUndefined())
        return buildings;
    // Used only to name the customer in the log lines.
    const QString owner = Json::text(row.value(QLatin1String("name")), QStringLiteral("null"));
    if (!list.isArray()) {
        const QString error = QStringLiteral("'buildings' must be a list, got ") + Json::kindName(list);
        Logger::print(QStringLiteral("DEBUG: Error parsing buildings list for customer %1: %2").arg(owner, error));
        Logger::print(QStringLiteral("DEBUG: Buildings data: ") + customerDebugText(list));
        return buildings;
    }
    const QJsonArray items = list.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        // The try sits inside the loop so that one bad entry costs only itself. Positions can
        // shift as a result: if entry 1 of 3 fails, entry 2 ends up at index 1 of the result,
        // while the log uses the source index.
        try {
            // Checked inside the try so that an exception for an entry of the wrong kind is logged
            // and skipped like a failed Building::fromJson.
            if (!item.isObject())
                Json::throwWrongKind("buildings", "a list of maps", item);
            buildings.append(Building::fromJson(item.toObject()));
        } catch (const std::exception& e) {
            Logger::print(QStringLiteral("DEBUG: Error parsing building %1 for customer %2: %3")
                              .arg(QString::number(i), owner, Logger::errorText(e)));
            Logger::print(QStringLiteral("DEBUG: Building data: ") + customerDebugText(item));
        }
    }
    return buildings;
}

} // namespace

Customer Customer::fromJson(const QJsonObject& row)
{
    Customer c;
    c.id = customerText(row, {"id"});
    c.customerCode = customerText(row, {"customerCode", "customer_code"});
    c.buildingName = customerText(row, {"buildingName", "building_name"});
    // The second key here is plain "name", not a snake_case spelling of the first.
    c.fullName = customerText(row, {"fullName", "name"});
    c.isActive = customerFlag(row, {"isActive", "is_active"});
    c.identityNumber = customerText(row, {"identityNumber", "identity_number"});
    c.companyName = customerText(row, {"companyName", "company_name"});
    c.phone = customerText(row, {"phone"});
    c.smsNotification = customerFlag(row, {"smsNotification", "sms_notification"});
    c.emailNotification = customerFlag(row, {"emailNotification", "email_notification"});
    c.email = customerText(row, {"email"});
    c.buildings = customerBuildings(row);
    // When both dates are missing, each call reads the clock itself, so createdAt and updatedAt
    // may differ slightly. Buildings are parsed before this, so their log lines can appear even
    // when a date then throws.
    c.createdAt = customerDate(row, {"createdAt", "created_at"});
    c.updatedAt = customerDate(row, {"updatedAt", "updated_at"});
    c.status = customerText(row, {"status"});
    c.title = customerText(row, {"title"});
    c.isCompany = customerFlag(row, {"isCompany", "is_company"});
    return c;
}

// Feeding the result back to fromJson does not restore the whole customer: emailNotification comes
// back false, and status and title come back empty.
QJsonObject Customer::toJson() const
{
    QJsonArray list;
    for (const Building& b : buildings)
        list.append(b.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("customerCode"), customerCode},
        {QStringLiteral("buildingName"), buildingName},
        {QStringLiteral("fullName"), fullName},
        {QStringLiteral("companyName"), companyName},
        {QStringLiteral("identityNumber"), identityNumber},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("email"), email},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("isCompany"), isCompany},
        {QStringLiteral("smsNotification"), smsNotification},
        {QStringLiteral("buildings"), list},
        {QStringLiteral("createdAt"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updatedAt"), DateTimeUtils::toIso(updatedAt)},
    };
}

// Starts from a full copy, so a field without an entry in Changes carries over. A given but empty
// text is still a change and blanks the field. updatedAt is not advanced here; the caller has to
// pass it.
Customer Customer::copyWith(const Changes& ch) const
{
    Customer c = *this;
    // The given list replaces the old one as a whole; nothing is merged by id.
    if (ch.buildings)
        c.buildings = *ch.buildings;
    c.companyName = ch.companyName.value_or(companyName);
    c.email = ch.email.value_or(email);
    c.emailNotification = ch.emailNotification.value_or(emailNotification);
    c.fullName = ch.fullName.value_or(fullName);
    c.id = ch.id.value_or(id);
    c.identityNumber = ch.identityNumber.value_or(identityNumber);
    c.isActive = ch.isActive.value_or(isActive);
    c.isCompany = ch.isCompany.value_or(isCompany);
    c.phone = ch.phone.value_or(phone);
    c.smsNotification = ch.smsNotification.value_or(smsNotification);
    c.status = ch.status.value_or(status);
    c.title = ch.title.value_or(title);
    c.updatedAt = ch.updatedAt.value_or(updatedAt);
    return c;
}
