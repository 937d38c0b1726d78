#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <cmath>

#include <QJsonArray>

namespace backend::functions {

namespace configuration_ops {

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

// Writes a setting as text, creating it when missing; an empty description
// keeps the one the setting has.
QJsonObject setSystemConfiguration(FunctionCall& call)
{
    const QString key = requiredText(call.data, "key").trimmed();
    QJsonValue value = call.data.value("value");
    // The QR distance is sent as whole metres; it is kept as text like every
    // setting, within what the dashboard offers.
    if (key == QLatin1String("qr_location_max_distance_meters") && value.isDouble()) {
        const double metres = value.toDouble();
        if (metres != std::floor(metres) || metres < 100 || metres > 5000)
            refuse(QStringLiteral("value must be whole metres from 100 to 5000"));
        value = QString::number(qint64(metres));
    }
    if (!value.isString())
        refuse(QStringLiteral("value must be a text"));
    const std::optional<QString> description = optionalText(call.data, "description");
    const QJsonValue row =
        jsonAsService(call,
                      "INSERT INTO public.system_configurations AS c (key, value, description, updated_by) "
                      "VALUES ($1, to_jsonb($2::text), nullif($3, ''), $4::uuid) "
                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value, "
                      "description = coalesce(excluded.description, c.description), updated_by = excluded.updated_by, "
                      "updated_at = now() RETURNING to_jsonb(c)",
                      {textParam(key), textParam(value.toString()), textParam(description), actorParam(call)});
    return success({{"configuration", row}});
}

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
    // the table holds the firm's one row; a missing row is made again
    QJsonValue row = jsonAsService(call,
                                   "UPDATE public.company_contact c SET phone = $1, email = $2, address = $3, "
                                   "working_hours = $4, bank_accounts = $5::jsonb, updated_at = now() "
                                   "WHERE c.id = (SELECT id FROM public.company_contact ORDER BY created_at LIMIT 1) "
                                   "RETURNING to_jsonb(c)",
                                   params);
    if (!row.isObject())
        row = jsonAsService(
            call,
            "INSERT INTO public.company_contact AS c (phone, email, address, working_hours, bank_accounts) "
            "VALUES ($1, $2, $3, $4, $5::jsonb) RETURNING to_jsonb(c)",
            params);
    return success({{"contact", row}});
}

} // namespace configuration_ops

void registerSystemConfigurationOperations(FunctionRegistry& registry)
{
    using namespace configuration_ops;
    EdgeFunction function(QStringLiteral("system-configuration-operations"));
    function.action("getSystemConfiguration", makeAction(getSystemConfiguration))
        .action("setSystemConfiguration", makeAction(setSystemConfiguration, kManagers))
        .action("updateContactInfo", makeAction(updateContactInfo, kManagers));
    registry.add(std::move(function));
}

} // namespace backend::functions
