/*
 * Builds the request bodies for edge functions and sorts their replies into success, refusal and
 * no answer. The query functions only look at the reply, while the throwing ones turn a failed
 * reply into an exception: a plain AppException when there was no answer, otherwise a refusal that
 * carries the backend's words. No state is kept.
 */
#include "services/supabase/edge_reply.h"

#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace EdgeReply {

// An empty search leaves the key out altogether, while the other keys are written every time and
// replace any of the same name already in data. Offset and limit go in unchecked.
void addRange(QJsonObject& data, const QString& search, const QString& orderBy, bool ascending, int offset, int limit)
{
    if (!search.isEmpty())
        data.insert(QStringLiteral("search"), search);
    data.insert(QStringLiteral("orderBy"), orderBy);
    data.insert(QStringLiteral("ascending"), ascending);
    data.insert(QStringLiteral("offset"), offset);
    data.insert(QStringLiteral("limit"), limit);
    data.insert(QStringLiteral("count"), true);
}

QJsonObject body(const QString& action, const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

// Only a JSON true counts: the text "true", the number 1 and a missing key all read as false.
bool succeeded(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("success")).toBool(false);
}

// An empty array, an empty text or 0 still counts as a payload; only missing or null does not.
bool succeededWith(const QJsonObject& reply, const QString& key)
{
    const QJsonValue payload = reply.value(key);
    return succeeded(reply) && !payload.isUndefined() && !payload.isNull();
}

// Not the opposite of succeeded: a reply without "success", or with a text there, is neither
// succeeded nor refused.
bool refused(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("success")) == QJsonValue(false);
}

bool answered(const QJsonObject& reply)
{
    return !EdgeFunctionService::isNoAnswerResult(reply);
}

namespace {

// A service's prefix is for its log; the screens get the backend's words alone.
[[noreturn]] void throwRefusalInItsWords(const QJsonObject& reply, const QString& fallback, const QString& prefix)
{
    // Without a prefix there is nothing to keep apart, and a session to renew must stay
    // recognisable, so both go to throwRefusal.
    if (prefix.isEmpty() || reply.value(QStringLiteral("requiresReauth")).toBool(false))
        EdgeFunctionService::throwRefusal(reply, fallback, prefix);
    const QString words = EdgeFunctionService::refusalText(reply, fallback);
    // With prefix "List: " and words "No access", the first text is "List: No access" and the
    // second "No access".
    throw WrappedRefusal(prefix + words, words, true);
}

} // namespace

// True means go on, false means nothing answered and the caller may choose another way; a refusal
// leaves by exception, so no return follows the last call.
bool succeededElseNoAnswer(const QJsonObject& reply, const QString& fallback, const QString& prefix)
{
    if (succeeded(reply))
        return true;
    if (EdgeFunctionService::isNoAnswerResult(reply))
        return false;
    throwRefusalInItsWords(reply, fallback, prefix);
}


// Does not check for success, so call it only once the reply is known to have failed.
void throwFailure(const QJsonObject& reply, const QString& fallback, const QString& prefix)
{
    if (EdgeFunctionService::isNoAnswerResult(reply))
        throw AppException(prefix + errorText(reply, fallback));
    throwRefusalInItsWords(reply, fallback, prefix);
}

// Takes prefix before fallback, the reverse of throwFailure; both are QString, so swapped
// arguments still compile.
void throwWrappedFailure(const QJsonObject& reply, const QString& prefix, const QString& fallback)
{
    const QString text = errorText(reply, fallback);
    // a session to renew is no refusal: a plain failure, as throwRefusal has it
    if (EdgeFunctionService::isNoAnswerResult(reply) || reply.value(QStringLiteral("requiresReauth")).toBool(false))
        throw AppException(prefix + text);
    throw WrappedRefusal(prefix + text, EdgeFunctionService::refusalText(reply, text));
}

bool has(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// Looks at "error" alone, whatever "success" says; an empty text there counts as an error.
bool hasError(const QJsonObject& reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    return !error.isUndefined() && !error.isNull();
}

// The fallback serves only a missing or null error; an empty text is returned as it is. Objects
// and arrays become one-line JSON, such as {"code":42}.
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
    // Numbers and booleans remain: 404 gives "404", true gives "true".
    return error.toVariant().toString();
}

} // namespace EdgeReply
