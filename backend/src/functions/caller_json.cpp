/*
 * Runs one statement through runAsCaller under the function's own path and turns its first scalar
 * into a JSON value by way of parsedJson.
 */
#include "functions/caller_json.h"

#include "db/caller_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace backend {

QJsonValue parsedJson(const QByteArray& text)
{
    if (text.isEmpty())
        return QJsonValue::Null;
    // fromJson gives a null document for malformed text, so that case passes both checks and ends
    // as null too.
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue::Null;
}

QJsonValue jsonAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    const std::vector<PgResult> results =
        runAsCaller(call.db, call.identity, "POST", "/functions/v1/" + call.function.toUtf8(), {{sql, params}});
    return parsedJson(results.at(0).scalar());
}

} // namespace backend
