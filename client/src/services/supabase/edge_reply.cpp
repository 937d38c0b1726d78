#include "services/supabase/edge_reply.h"

#include "services/edge_function_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace EdgeReply {

QJsonObject body(const QString& action, const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

bool succeeded(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("success")).toBool(false);
}

bool succeededWith(const QJsonObject& reply, const QString& key)
{
    const QJsonValue payload = reply.value(key);
    return succeeded(reply) && !payload.isUndefined() && !payload.isNull();
}

bool refused(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("success")) == QJsonValue(false);
}

bool answered(const QJsonObject& reply)
{
    return !EdgeFunctionService::isNoAnswerResult(reply);
}

bool succeededElseNoAnswer(const QJsonObject& reply, const QString& fallback, const QString& prefix)
{
    if (succeeded(reply))
        return true;
    if (EdgeFunctionService::isNoAnswerResult(reply))
        return false;
    EdgeFunctionService::throwRefusal(reply, fallback, prefix);
}


void throwFailure(const QJsonObject& reply, const QString& fallback, const QString& prefix)
{
    if (EdgeFunctionService::isNoAnswerResult(reply))
        throw AppException(prefix + errorText(reply, fallback));
    EdgeFunctionService::throwRefusal(reply, fallback, prefix);
}

bool has(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

bool hasError(const QJsonObject& reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    return !error.isUndefined() && !error.isNull();
}

QString errorText(const QJsonObject& reply, const QString& fallback)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        return fallback;
    if (error.isString())
        return error.toString();
    if (error.isObject())
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    if (error.isArray())
        return QString::fromUtf8(QJsonDocument(error.toArray()).toJson(QJsonDocument::Compact));
    return error.toVariant().toString();
}

} // namespace EdgeReply
