#pragma once

#include "utils/app_exception.h"
#include "utils/row_reading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Requests to and replies of the edge functions as the backend services use
// them: a body {action, data}, and the tests each operation makes of a reply.
namespace EdgeReply {

// The failure text of a reply that says no without saying why.
inline const QString kUnsuccessful = QStringLiteral("Edge function returned unsuccessful result");

QJsonObject body(const QString& action, const QJsonObject& data);
// The data of a read of one range of a list the server filters, searches,
// sorts and counts: the search (none when empty), the sort, the range and
// the count of all asked for.
void addRange(QJsonObject& data, const QString& search, const QString& orderBy, bool ascending, int offset, int limit);

// `success` is the boolean true.
bool succeeded(const QJsonObject& reply);
// `success` true and the payload key present (not null).
bool succeededWith(const QJsonObject& reply, const QString& key);
// `success` is the boolean false: a refusal, also without an `error`.
bool refused(const QJsonObject& reply);
// The function itself answered (success either way, a 4xx refusal, a refused
// authorisation): the negation of EdgeFunctionService::isNoAnswerResult.
bool answered(const QJsonObject& reply);
// The one test a read with a way round its function makes
// (EdgeFunctionService::isNoAnswerResult decides): true when the call
// succeeded (`success` true; the payload is the caller's to read), false when
// no answer came (the caller may ask the tables instead); an answer that says
// no throws in the function's words, after prefix (throwRefusal).
bool succeededElseNoAnswer(const QJsonObject& reply, const QString& fallback, const QString& prefix = {});
// Throws for a reply that is no success: for want of an answer the plain
// failure (prefix and its text), else the refusal in its own words (throwRefusal).
[[noreturn]] void throwFailure(const QJsonObject& reply, const QString& fallback, const QString& prefix = {});
// Throws for a reply with an `error` or a refusal, in the service's own
// sentence (prefix and the error's text); a refusal keeps the backend's words
// for the screens (WrappedRefusal); a want of an answer, or a session to renew
// (requiresReauth, as throwRefusal), is a plain failure.
[[noreturn]] void throwWrappedFailure(const QJsonObject& reply, const QString& prefix, const QString& fallback = kUnsuccessful);
// The key is present with a value other than null.
bool has(const QJsonObject& reply, const char* key);
// `error` present and not null.
bool hasError(const QJsonObject& reply);
// The text of `error` (other kinds in their JSON form), or fallback without one.
QString errorText(const QJsonObject& reply, const QString& fallback = {});

// The records of a reply's list, read as RowReading reads rows for a list
// (`what` names the record in the log). A value that is not a list fails with
// "Invalid response format from Edge Function".
template <typename T, typename Read>
QList<T> recordsOf(const QJsonValue& list, Read read, const QString& what)
{
    if (!list.isArray())
        throw AppException(QStringLiteral("Invalid response format from Edge Function"));
    return RowReading::readAll(list.toArray(), read, what);
}

} // namespace EdgeReply
