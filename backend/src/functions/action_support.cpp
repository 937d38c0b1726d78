/*
 * Runs SQL under the caller's identity and turns request fields into checked values and SQL
 * parameters. The statement helpers build on one another: callerExec hands a single statement to
 * callerRun, and callerRow keeps the first row of callerRows, which has PostgreSQL build the JSON.
 * The field readers throw a FunctionError naming the key. The param overloads turn an absent value
 * into an empty PgParam, which stands for NULL.
 */
#include "functions/action_support.h"

#include "db/caller_session.h"
#include "functions/caller_json.h"

#include <QJsonDocument>
#include <QUuid>

namespace backend::actions {

namespace {
// Function "building-operations" with action "getBlock" gives
// "/functions/v1/building-operations/getBlock".
QByteArray callerPath(const FunctionCall& call)
{
    return "/functions/v1/" + call.function.toUtf8() + "/" + call.action.toUtf8();
}
} // namespace

std::vector<PgResult> callerRun(FunctionCall& call, const std::vector<PgStatement>& statements)
{
    return runAsCaller(call.db, call.identity, "POST", callerPath(call), statements);
}

PgResult callerExec(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // One statement goes in, so the first result is its own.
    return callerRun(call, {{sql, params}}).front();
}

QJsonArray callerRows(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // The query becomes a subquery, so it must be a SELECT without a closing semicolon. json_agg
    // over no rows is NULL; coalesce makes that an empty array.
    return jsonAsCaller(call, "SELECT coalesce(json_agg(_row), '[]')::text FROM (" + sql + ") AS _row", params).toArray();
}

std::optional<QJsonObject> callerRow(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    // The query's whole result is fetched before the first row is kept, and without an ORDER BY it
    // is open which row that is.
    const QJsonArray rows = callerRows(call, sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject();
}

void addActions(EdgeFunction& function, std::initializer_list<NamedAction> actions, const QSet<QString>& roles)
{
    for (const NamedAction& named : actions) {
        Action action;
        action.handler = named.handler;
        action.roles = roles;
        function.action(QLatin1String(named.name), action);
    }
}

QString requireText(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    // Text of spaces alone counts as missing, but accepted text is returned untrimmed.
    if (!value.isString() || value.toString().trimmed().isEmpty())
        throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    return value.toString();
}

QString requireUuid(const QJsonObject& data, const char* key)
{
    const QString text = requireText(data, key);
    if (QUuid::fromString(text).isNull())
        throw FunctionError(QStringLiteral("%1 is not a valid id").arg(QLatin1String(key)));
    return text;
}

std::optional<QString> optionalText(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FunctionError(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
    return value.toString();
}

std::optional<double> optionalNumber(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw FunctionError(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return value.toDouble();
}

std::optional<qint64> optionalWhole(const QJsonObject& data, const char* key)
{
    const std::optional<double> number = optionalNumber(data, key);
    if (!number)
        return std::nullopt;
    // 12.0 survives the trip through qint64 and passes; 12.5 comes back as 12 and is refused.
    if (*number != double(qint64(*number)))
        throw FunctionError(QStringLiteral("%1 must be a whole number").arg(QLatin1String(key)));
    return qint64(*number);
}

bool flag(const QJsonObject& data, const char* key, bool fallback)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw FunctionError(QStringLiteral("%1 must be true or false").arg(QLatin1String(key)));
    return value.toBool();
}

PgParam param(const std::optional<QString>& value)
{
    return value ? PgParam(value->toUtf8()) : PgParam();
}

PgParam param(const std::optional<double>& value)
{
    // 17 significant digits bring a double back unchanged.
    return value ? PgParam(QByteArray::number(*value, 'g', 17)) : PgParam();
}

PgParam param(const QJsonValue& json)
{
    if (json.isUndefined() || json.isNull())
        return PgParam();
    // a one-element list written compactly is "[" + the value + "]"
    const QByteArray list = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // The text "a" becomes ["a"] and then "a" with its quotes; 5 becomes [5] and then 5.
    return list.mid(1, list.size() - 2);
}

} // namespace backend::actions
