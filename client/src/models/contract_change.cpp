/*
 * Reads an entry of a contract's change history and words it as a Turkish sentence, a date and an
 * icon name. fromMap checks the row's fixed fields and keeps the details as a raw map, so a detail
 * of the wrong kind comes to light only when getFormattedMessage reads it. That method picks a
 * sentence by change type and leaves the choice among alternative detail keys to the helpers above
 * it. The deployment defaults are shared by the whole process and read while a sentence is built,
 * so they have to be set before the first message is shown.
 */
#include "models/contract_change.h"

#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

namespace {
// Holds the one shared copy, created at the first call. It is returned by reference so that
// setDeploymentDefaults can assign through it.
ContractChange::DeploymentDefaults& changeDeploymentDefaults()
{
    static ContractChange::DeploymentDefaults defaults;
    return defaults;
}

// A detail in its text form, or the fallback when absent or null. A null
// without fallback prints as "null", as the history has always shown it.
QString detailText(const QJsonObject& d, const char* key, const QString& fallback = QStringLiteral("null"))
{
    return Json::text(Json::pick(d, {key}), fallback);
}

// The caller must have checked that elevator_info is present, because the optional is dereferenced
// without a test. A missing part becomes an empty text, but the space between the two stays.
QString joinedElevatorInfo(const QJsonObject& d)
{
    const QJsonObject info = *Json::optionalObject(d, "elevator_info");
    return detailText(info, "manufacturer", QString()) + QLatin1Char(' ') + detailText(info, "model", QString());
}

// Tries the nested map, then the flat manufacturer and model, then the plain name. The flat pair
// is used only when both are given, so a lone manufacturer falls through to elevator_name.
QString changeElevatorName(const QJsonObject& d)
{
    if (Json::optionalObject(d, "elevator_info"))
        return joinedElevatorInfo(d);
    if (Json::given(d, "elevator_manufacturer") && Json::given(d, "elevator_model"))
        return detailText(d, "elevator_manufacturer") + QLatin1Char(' ') + detailText(d, "elevator_model");
    return Json::textOr(d, "elevator_name", QStringLiteral("Bilinmeyen Asansör"));
}

// Differs from changeElevatorName after the nested map: it goes straight to entity_name and does
// not look at the flat manufacturer and model.
QString changeElevatorInfoName(const QJsonObject& d)
{
    if (Json::optionalObject(d, "elevator_info"))
        return joinedElevatorInfo(d);
    return detailText(d, "entity_name", QStringLiteral("Bilinmeyen Asansör"));
}

// Prefers the serial number and shows the elevator's id when there is none, so the entry can still
// be traced to an elevator.
QString changeElevatorSerial(const QJsonObject& d)
{
    if (auto serial = Json::optionalText(d, "serial_number"))
        return *serial;
    return Json::textOr(d, "elevator_id", QStringLiteral("Bilinmeyen Asansör"));
}

// Goes from the most direct name to the vaguest. The configured fallback name appears only when an
// id proves that some building is meant; with no id either, the plain word "Bina" is left.
QString changeBuildingName(const QJsonObject& d)
{
    if (auto name = Json::optionalText(d, "building_name"))
        return *name;
    if (auto name = Json::optionalText(d, "entity_name"))
        return *name;
    if (const auto info = Json::optionalObject(d, "building_info"))
        if (auto name = Json::optionalText(*info, "name"))
            return *name;
    if (Json::given(d, "building_id"))
        return changeDeploymentDefaults().fallbackBuildingName;
    return QStringLiteral("Bina");
}

// A count in the details takes precedence, as a number or as text: "4" gives 4, and a text that is
// no number gives 0 without trying the building rule. That rule applies only when the details hold
// neither.
qint64 changeElevatorCount(const QJsonObject& d)
{
    const QJsonValue count = Json::pick(d, {"elevator_count"});
    if (Json::isInteger(count))
        return count.toInteger();
    if (count.isString()) {
        bool ok = false;
        const qint64 parsed = count.toString().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    const QString& sixId = changeDeploymentDefaults().sixElevatorBuildingId;
    const auto buildingId = Json::text(Json::pick(d, {"building_id"}));
    // The emptiness test keeps an unset default from matching a building_id that is itself an
    // empty text.
    return !sixId.isEmpty() && buildingId == sixId ? 6 : 0;
}

// Needs both fees, since half a comparison would print "null" on one side. The texts "1000" and
// "1200" give ": 1000₺ → 1200₺"; otherwise nothing is added and the sentence ends before the
// colon.
QString feeChange(const QJsonObject& d)
{
    if (Json::given(d, "original_fee") && Json::given(d, "new_fee"))
        return QStringLiteral(": ") + detailText(d, "original_fee") + QStringLiteral("₺ → ") + detailText(d, "new_fee") +
               QStringLiteral("₺");
    return {};
}

// Adds the code in brackets only when it is given: name "ABC" with code "17" gives "ABC (17)",
// without a code just "ABC".
QString transferParty(const QJsonObject& d, const char* nameKey, const char* codeKey)
{
    QString party = detailText(d, nameKey, QStringLiteral("Bilinmeyen Müşteri"));
    if (Json::given(d, codeKey))
        party += QStringLiteral(" (") + detailText(d, codeKey) + QLatin1Char(')');
    return party;
}
} // namespace

// Replaces both values together, so a caller that wants to change one should start from
// deploymentDefaults(). Entries read earlier are affected too, because their messages are built
// anew at each call.
void ContractChange::setDeploymentDefaults(const DeploymentDefaults& defaults)
{
    changeDeploymentDefaults() = defaults;
}

ContractChange::DeploymentDefaults ContractChange::deploymentDefaults()
{
    return changeDeploymentDefaults();
}

// Raises instead of filling in defaults, so an object that is returned has an id, a type, a time
// and a details map.
ContractChange ContractChange::fromMap(const QJsonObject& row)
{
    ContractChange c;
    c.m_id = Json::requireText(row, "id");
    // Called for the check alone: the contract id, like created_by below, must be a text for the
    // row to be accepted, but it is not kept.
    Json::requireText(row, "contract_id");
    c.m_changeType = Json::requireText(row, "change_type");
    Json::requireText(row, "created_by");
    c.m_createdAt = Json::requireIsoDateTime(row, "created_at");
    const QJsonValue details = row.value(QStringLiteral("change_details"));
    // An absent key gives an undefined value, which is no object either, so it fails here just as
    // a null or a list does.
    if (!details.isObject())
        Json::throwWrongKind("change_details", "a map", details);
    c.m_changeDetails = details.toObject();
    return c;
}

// Converts the same instant to another zone and leaves m_createdAt as it is. The day can change
// with it: 21:30 UTC in a zone three hours ahead shows as 00:30 of the next day.
QString ContractChange::getFormattedDate() const
{
    // shown in the firm's zone, whatever the device's
    return m_createdAt.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Tests the type against each known name in turn and returns at the first match. A new type needs
// a branch here and an entry in getIconName, or it shows as an unknown change with the general
// icon. Where detailText gets no fallback, a missing detail prints as "null"; an empty fallback
// leaves a gap instead.
QString ContractChange::getFormattedMessage() const
{
    const QJsonObject& d = m_changeDetails;
    const QString& t = m_changeType;
    if (t == QLatin1String("building_added")) {
        QString message = QStringLiteral("Yapı kartı eklendi: ") + detailText(d, "building_name", QStringLiteral("Yeni Bina")) +
                          QStringLiteral(" (") + detailText(d, "elevator_count", QStringLiteral("1")) +
                          QStringLiteral(" asansör");
        // The fee is optional, so the bracket is closed only after it. The texts "A Blok", "2" and
        // "500" give "Yapı kartı eklendi: A Blok (2 asansör, 500 ₺/ay)".
        if (Json::given(d, "monthly_fee"))
            message += QStringLiteral(", ") + detailText(d, "monthly_fee") + QStringLiteral(" ₺/ay");
        return message + QLatin1Char(')');
    }
    if (t == QLatin1String("contract_renewed"))
        return QStringLiteral("Sözleşme yenilendi") + feeChange(d);
    if (t == QLatin1String("fee_updated"))
        return QStringLiteral("Ücret güncellendi") + feeChange(d);
    if (t == QLatin1String("elevator_added"))
        return QStringLiteral("Asansör eklendi: ") + detailText(d, "elevator_manufacturer", QString()) +
               QLatin1Char(' ') + detailText(d, "elevator_model", QString());
    if (t == QLatin1String("elevator_removed"))
        return QStringLiteral("Asansör çıkarıldı: ") + changeElevatorName(d);
    if (t == QLatin1String("elevator_replaced"))
        return QStringLiteral("Asansör değiştirildi: ") + detailText(d, "old_elevator_name", QString()) +
               QStringLiteral(" → ") + detailText(d, "new_elevator_name", QString());
    if (t == QLatin1String("maintenance_status_changed"))
        return QStringLiteral("Bakım durumu değişti: ") + changeElevatorName(d) + QStringLiteral(", ") +
               detailText(d, "old_status", QString()) + QStringLiteral(" → ") + detailText(d, "new_status", QString());
    if (t == QLatin1String("elevator_added_outside_contract"))
        return QStringLiteral("Sözleşme dışı asansör eklendi: ") + detailText(d, "elevator_manufacturer", QString()) +
               QLatin1Char(' ') + detailText(d, "elevator_model", QString());
    if (t == QLatin1String("elevator_removed_from_maintenance"))
        return QStringLiteral("Asansör bakım dışı bırakıldı: ") + changeElevatorName(d);
    // Prints the stored count as it stands, with "0" when absent. The rule for the configured
    // building in changeElevatorCount does not apply to this type.
    if (t == QLatin1String("building_removed_from_maintenance"))
        return QStringLiteral("Bina ve ") + detailText(d, "elevator_count", QStringLiteral("0")) +
               QStringLiteral(" asansör bakım dışı bırakıldı: ") +
               detailText(d, "building_name", QStringLiteral("Bilinmeyen Bina"));
    if (t == QLatin1String("elevator_maintenance_activated"))
        return QStringLiteral("Asansör bakım kapsamına alındı: ") + changeElevatorInfoName(d);
    if (t == QLatin1String("elevator_maintenance_deactivated"))
        return QStringLiteral("Asansör bakım kapsamından çıkarıldı: ") + changeElevatorInfoName(d);
    // The two types differ only in their opening words. The count comes from changeElevatorCount,
    // so it is a number even when the details hold none.
    if (t == QLatin1String("building_deactivated") || t == QLatin1String("building_reactivated"))
        return (t == QLatin1String("building_deactivated") ? QStringLiteral("Bina deaktif edildi: ")
                                                            : QStringLiteral("Bina yeniden aktif edildi: ")) +
               changeBuildingName(d) + QStringLiteral(" (") + QString::number(changeElevatorCount(d)) +
               QStringLiteral(" asansör)");
    if (t == QLatin1String("elevator_price_updated")) {
        // This change_type is a key inside the details and gives the direction of the price; it is
        // not the entry's own type in m_changeType. Only the exact text "increase" reads as a
        // rise.
        const bool rise = Json::pick(d, {"change_type"}) == QJsonValue(QStringLiteral("increase"));
        return QStringLiteral("Asansör fiyatı güncellendi (") +
               (rise ? QStringLiteral("Artış") : QStringLiteral("İndirim")) + QStringLiteral("): ") +
               changeElevatorSerial(d) + QStringLiteral(", ") + detailText(d, "old_price") + QStringLiteral(" TL → ") +
               detailText(d, "new_price") + QStringLiteral(" TL");
    }
    // The four dates are printed as stored, without the conversion or layout of getFormattedDate.
    if (t == QLatin1String("contract_dates_updated"))
        return QStringLiteral("Sözleşme tarihleri güncellendi: ") + detailText(d, "old_start_date") +
               QStringLiteral(" → ") + detailText(d, "new_start_date") + QStringLiteral(" | ") +
               detailText(d, "old_end_date") + QStringLiteral(" → ") + detailText(d, "new_end_date") +
               QStringLiteral(" (Sebep: ") + detailText(d, "reason", QStringLiteral("Belirtilmemiş")) +
               QStringLiteral(", ") + detailText(d, "affected_elevators_count", QStringLiteral("0")) +
               QStringLiteral(" asansör etkilendi)");
    if (t == QLatin1String("transferred"))
        return QStringLiteral("Sözleşme transfer edildi: ") +
               transferParty(d, "old_customer_name", "old_customer_code") + QStringLiteral(" → ") +
               transferParty(d, "new_customer_name", "new_customer_code") + QStringLiteral(" (İşlemi yapan: ") +
               detailText(d, "transferred_by_name", QStringLiteral("Sistem")) + QLatin1Char(')');
    return QStringLiteral("Bilinmeyen değişiklik");
}

// The table is built once, at the first call, and shared by all entries. A type that is not listed
// gets "info", in line with the unknown change text of getFormattedMessage.
QString ContractChange::getIconName() const
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("building_added"), QStringLiteral("add_business")},
        {QStringLiteral("contract_renewed"), QStringLiteral("refresh")},
        {QStringLiteral("fee_updated"), QStringLiteral("attach_money")},
        {QStringLiteral("elevator_added"), QStringLiteral("add_circle")},
        {QStringLiteral("elevator_removed"), QStringLiteral("remove_circle")},
        {QStringLiteral("elevator_replaced"), QStringLiteral("swap_horiz")},
        {QStringLiteral("maintenance_status_changed"), QStringLiteral("build")},
        {QStringLiteral("elevator_added_outside_contract"), QStringLiteral("add_circle_outline")},
        {QStringLiteral("elevator_removed_from_maintenance"), QStringLiteral("cancel")},
        {QStringLiteral("building_removed_from_maintenance"), QStringLiteral("domain_disabled")},
        {QStringLiteral("elevator_maintenance_activated"), QStringLiteral("add_circle")},
        {QStringLiteral("elevator_maintenance_deactivated"), QStringLiteral("remove_circle")},
        {QStringLiteral("building_deactivated"), QStringLiteral("domain_disabled")},
        {QStringLiteral("building_reactivated"), QStringLiteral("add_circle")},
        {QStringLiteral("elevator_price_updated"), QStringLiteral("attach_money")},
        {QStringLiteral("contract_dates_updated"), QStringLiteral("edit_calendar")},
        {QStringLiteral("transferred"), QStringLiteral("swap_horiz")},
    };
    return icons.value(m_changeType, QStringLiteral("info"));
}
