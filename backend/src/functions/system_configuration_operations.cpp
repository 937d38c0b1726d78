#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <cmath>

#include <QJsonArray>

namespace backend::functions {

namespace configuration_ops {

const QLatin1String kQrDistanceKey("qr_location_max_distance_meters");

// The QR distance as its text: whole metres from 100 to 5000, sent as a
// number or its text (the table's guard holds the same range).
QJsonValue qrDistance(const QJsonValue& value)
{
    bool number = value.isDouble();
    const double metres = number ? value.toDouble() : value.toString().trimmed().toDouble(&number);
    if (!number || metres != std::floor(metres) || metres < 100 || metres > 5000)
        refuse(QStringLiteral("value must be whole metres from 100 to 5000"));
    return QString::number(qint64(metres));
}

// Writes a setting as the caller, creating it when missing; an empty
// description keeps the one the setting has.
QJsonValue storeConfiguration(FunctionCall& call, const QString& key, const QJsonValue& value,
                              const std::optional<QString>& description)
{
    return jsonAsCaller(call,
                         "INSERT INTO public.system_configurations AS c (key, value, description, updated_by) "
                         "VALUES ($1, $2::jsonb, nullif($3, ''), $4::uuid) "
                         "ON CONFLICT (key) DO UPDATE SET value = excluded.value, "
                         "description = coalesce(excluded.description, c.description), updated_by = excluded.updated_by, "
                         "updated_at = now() RETURNING to_jsonb(c)",
                         {textParam(key), jsonParam(value), textParam(description), actorParam(call)});
}

// One setting: the row and its stored value.
QJsonObject getSystemConfiguration(FunctionCall& call)
{
    const QString key = requiredText(call.data, "key");
    const QJsonValue row =
        jsonAsCaller(call, "SELECT to_jsonb(c) FROM public.system_configurations c WHERE c.key = $1", {textParam(key)});
    if (!row.isObject())
        return success(); // no such setting: the callers apply their defaults
    return success({{"configuration", row}, {"value", row.toObject().value("value")}});
}

// Writes a setting as text (or a switch as its flag).
QJsonObject setSystemConfiguration(FunctionCall& call)
{
    const QString key = requiredText(call.data, "key").trimmed();
    QJsonValue value = call.data.value("value");
    // The QR distance is sent as whole metres; it is kept as text like every
    // setting, within what the dashboard offers.
    if (key == kQrDistanceKey)
        value = qrDistance(value);
    // a switch (the e-mail master switch) is kept as the flag it was sent as
    if (!value.isString() && !value.isBool())
        refuse(QStringLiteral("value must be a text"));
    return success({{"configuration", storeConfiguration(call, key, value, optionalText(call.data, "description"))}});
}

// Any JSON value under a key (the test data of the messaging screens).
QJsonObject updateSystemConfiguration(FunctionCall& call)
{
    const QString key = requiredText(call.data, "key").trimmed();
    if (key.isEmpty())
        refuse(QStringLiteral("key must not be empty"));
    QJsonValue value = call.data.value("value");
    if (value.isUndefined())
        refuse(QStringLiteral("value is required"));
    if (key == kQrDistanceKey)
        value = qrDistance(value);
    return success({{"configuration", storeConfiguration(call, key, value, optionalText(call.data, "description"))}});
}

// The kind switches of one channel: the keys the program knows, nothing else.
const QStringList& messageKinds(bool sms)
{
    static const QStringList kinds{"periodic_maintenance_start", "periodic_maintenance_complete",
                                   "single_maintenance_start",   "single_maintenance_complete",
                                   "issue_start",                "issue_complete",
                                   "issue_approval",             "issue_cost_update",
                                   "new_customer_contract",      "existing_customer_new_building",
                                   "existing_customer_new_elevator", "contract_renewal"};
    static const QStringList smsKeys = [] {
        QStringList keys;
        for (const QString& k : kinds)
            keys.append("sms_" + k + "_enabled");
        return keys;
    }();
    static const QStringList emailKeys = [] {
        QStringList keys;
        for (const QString& k : kinds)
            if (k != QLatin1String("issue_cost_update"))
                keys.append("email_" + k + "_enabled");
        return keys;
    }();
    return sms ? smsKeys : emailKeys;
}

QJsonObject typeConfigurations(FunctionCall& call, bool sms)
{
    const QJsonValue rows = jsonAsCaller(
        call, "SELECT coalesce(jsonb_object_agg(c.key, c.value), '{}'::jsonb) FROM public.system_configurations c "
              "WHERE c.key = ANY(string_to_array($1, ','))",
        {textParam(messageKinds(sms).join(','))});
    return success({{"configurations", rows.isObject() ? rows : QJsonValue(QJsonObject())}});
}

QJsonObject setTypeConfiguration(FunctionCall& call, bool sms)
{
    const QString key = requiredText(call.data, sms ? "smsType" : "emailType");
    if (!messageKinds(sms).contains(key))
        refuse(QStringLiteral("Unknown message type: ") + key);
    const bool enabled = requiredFlag(call.data, "enabled");
    return success({{"configuration", storeConfiguration(call, key, enabled, std::nullopt)}});
}

QJsonObject getAllSmsTypeConfigurations(FunctionCall& call) { return typeConfigurations(call, true); }
QJsonObject getAllEmailTypeConfigurations(FunctionCall& call) { return typeConfigurations(call, false); }
QJsonObject setSmsTypeConfiguration(FunctionCall& call) { return setTypeConfiguration(call, true); }
QJsonObject setEmailTypeConfiguration(FunctionCall& call) { return setTypeConfiguration(call, false); }

QJsonObject updateContactInfo(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    for (const char* key : {"phone", "email", "address", "working_hours"})
        if (!d.value(QLatin1String(key)).isString())
            refuse(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
    QJsonValue accounts = d.value("bank_accounts");
    if (accounts.isUndefined() || accounts.isNull())
        accounts = QJsonArray();
    if (!accounts.isArray())
        refuse(QStringLiteral("bank_accounts must be a list"));
    QJsonArray clean;
    for (const QJsonValue& account : accounts.toArray()) {
        const QJsonObject a = account.toObject();
        if (!account.isObject() || !a.value("bank_name").isString() || !a.value("iban").isString())
            refuse(QStringLiteral("Each bank account needs a bank_name and an iban text"));
        clean.append(QJsonObject{{"bank_name", a.value("bank_name")}, {"iban", a.value("iban")}});
    }
    const PgParams params{textParam(d.value("phone").toString()), textParam(d.value("email").toString()),
                          textParam(d.value("address").toString()), textParam(d.value("working_hours").toString()),
                          jsonParam(clean)};
    // the table holds the firm's one row; a missing row is made again, once:
    // the same save sent again while the first still runs waits for it
    CallerTransaction tx(call);
    holdCreate(call, "company_contact", QStringLiteral("firm"));
    QJsonValue row = jsonAsCaller(call,
                                   "UPDATE public.company_contact c SET phone = $1, email = $2, address = $3, "
                                   "working_hours = $4, bank_accounts = $5::jsonb, updated_at = now() "
                                   "WHERE c.id = (SELECT id FROM public.company_contact ORDER BY created_at LIMIT 1) "
                                   "RETURNING to_jsonb(c)",
                                   params);
    if (!row.isObject())
        row = jsonAsCaller(
            call,
            "INSERT INTO public.company_contact AS c (phone, email, address, working_hours, bank_accounts) "
            "VALUES ($1, $2, $3, $4, $5::jsonb) RETURNING to_jsonb(c)",
            params);
    tx.commit();
    return success({{"contact", row}});
}

} // namespace configuration_ops

void registerSystemConfigurationOperations(FunctionRegistry& registry)
{
    using namespace configuration_ops;
    EdgeFunction function(QStringLiteral("system-configuration-operations"));
    function.action("getSystemConfiguration", makeAction(getSystemConfiguration))
        .action("setSystemConfiguration", makeAction(setSystemConfiguration, kManagers))
        .action("updateContactInfo", makeAction(updateContactInfo, kManagers))
        .action("updateSystemConfiguration", makeAction(updateSystemConfiguration, kManagers))
        .action("getAllSmsTypeConfigurations", makeAction(getAllSmsTypeConfigurations, kManagers))
        .action("getAllEmailTypeConfigurations", makeAction(getAllEmailTypeConfigurations, kManagers))
        .action("setSmsTypeConfiguration", makeAction(setSmsTypeConfiguration, kManagers))
        .action("setEmailTypeConfiguration", makeAction(setEmailTypeConfiguration, kManagers));
    registry.add(std::move(function));
}

} // namespace backend::functions
