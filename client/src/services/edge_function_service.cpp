/*
 * Calls backend functions by name and turns replies, refusals and failures into one kind of JSON
 * result map. A call first renews the session token if needed, then builds the headers, sends the
 * request and sorts the outcome. A 401 or 403 goes to handleUnauthorized, which may refresh the
 * session and enter call() again with a higher retry count. The role header comes from the token's
 * claims through a small cache tied to the user. Callers read a failed result with refusalText,
 * isNoAnswerResult or throwRefusal.
 */
#include "services/edge_function_service.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "utils/async_sleep.h"
#include "utils/json_utils.h"

#include <QJsonDocument>

namespace {

const QString kSessionExpired = QStringLiteral("Session expired - re-authentication required");

// The requiresReauth flag is what throwRefusal later reads to tell a lost session from an ordinary
// refusal.
QJsonObject reauthResult(const QString& error, const QJsonObject& details)
{
    return QJsonObject{{QStringLiteral("error"), error},
                       {QStringLiteral("requiresReauth"), true},
                       {QStringLiteral("details"), details}};
}

QJsonObject detailsOr(const DecodedBody& body, const QString& message)
{
    if (body.isJsonObject())
        return body.json.toObject();
    return QJsonObject{{QStringLiteral("message"), message}};
}

// A reply body for the log; JSON objects with secrets blanked out.
QString loggableBody(const DecodedBody& body)
{
    return body.isJsonObject() ? Json::redactedText(body.json.toObject()) : body.textForm();
}

// Header names compare without regard to case.
void removeHeader(QMap<QString, QString>& headers, const QString& name)
{
    // keys() returns a separate list, so removing entries during the loop doesn't disturb it.
    for (const QString& key : headers.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            headers.remove(key);
}

QString jsonTypeName(const DecodedBody& body)
{
    switch (body.kind) {
    case DecodedBody::Kind::Bytes:
        return QStringLiteral("bytes");
    case DecodedBody::Kind::Stream:
        return QStringLiteral("stream");
    case DecodedBody::Kind::Text:
        return QStringLiteral("text");
    case DecodedBody::Kind::Json:
        break;
    }
    // Objects and text are handled by successResult before it asks for a name, so neither has one
    // here.
    if (body.json.isArray())
        return QStringLiteral("list");
    if (body.json.isDouble())
        return QStringLiteral("number");
    if (body.json.isBool())
        return QStringLiteral("boolean");
    return QStringLiteral("null");
}

// A 4xx other than an authorisation failure: the function's refusal, read
// as the same result map a refusal answered with 200 gives.
QJsonObject refusalResult(const FunctionException& e)
{
    // A body that is no object starts from an empty map. For a 409 with {"message":"Taken"} the
    // result keeps message and gains success false, error "Taken" and status 409.
    QJsonObject result = e.details().isJsonObject() ? e.details().json.toObject() : QJsonObject{};
    QString words = EdgeFunctionService::refusalText(result, {});
    if (words.isEmpty() && !e.details().isJsonObject())
        words = e.details().textForm().trimmed();
    // Last resort for a body without usable words: the reason phrase, or the exception's message
    // if that is empty too.
    if (words.isEmpty())
        words = e.reasonPhrase().isEmpty() ? e.message() : e.reasonPhrase();
    // These inserts replace keys of the same name from the body, so a caller can rely on their
    // types.
    result.insert(QStringLiteral("success"), false);
    result.insert(QStringLiteral("error"), words);
    result.insert(QStringLiteral("status"), e.status());
    return result;
}

} // namespace

EdgeFunctionService::EdgeFunctionService(BackendClient& client, ClockFn clock)
    : m_client(client), m_clock(std::move(clock))
{
}

// Forces the next request to read the role from the token again. Without it, a changed role of the
// same user shows only once the cache has aged out.
void EdgeFunctionService::clearRoleCache()
{
    m_cachedRole.reset();
    m_cachedRoleUserId.clear();
    m_roleCachedAt.reset();
}

QCoro::Task<QJsonObject> EdgeFunctionService::callFunction(QString functionName, QJsonObject body,
                                                           QMap<QString, QString> headers, bool useAuthToken,
                                                           int retryCount)
{
    co_return (co_await call(std::move(functionName), std::move(body), std::move(headers), useAuthToken, retryCount,
                             false))
        .result;
}

// Sends with the session token and a retry count of 0. The reply may come back as unparsed bytes,
// which resultOfJson turns into a result map when the caller wants it.
QCoro::Task<EdgeFunctionService::UnreadResult> EdgeFunctionService::callFunctionUnread(QString functionName,
                                                                                       QJsonObject body)
{
    return call(std::move(functionName), std::move(body), {}, true, 0, true);
}

QJsonObject EdgeFunctionService::resultOfJson(const QByteArray& json)
{
    return successResult(DecodedBody::decode(json, QStringLiteral("application/json")));
}

QCoro::Task<EdgeFunctionService::UnreadResult> EdgeFunctionService::call(QString functionName, QJsonObject body,
                                                                         QMap<QString, QString> headers,
                                                                         bool useAuthToken, int retryCount,
                                                                         bool leaveUnread)
{
    // Built apart from the caller's headers, which must stay unchanged for a possible retry.
    QMap<QString, QString> requestHeaders;
    try {
        // The outcome is not checked: after a failed renewal the request still goes out, and the
        // server's reply decides what happens next.
        if (useAuthToken)
            co_await refreshTokenIfNeeded();

        requestHeaders.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        // Caller headers come second so that they can replace the default content type under the
        // same key.
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            requestHeaders.insert(it.key(), it.value());
        // Read after the renewal above, because an earlier copy could still hold the old access
        // token.
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        if (useAuthToken && session) {
            // A caller's own Authorization in any letter case is removed first, so that a single
            // one is sent, carrying the session's token.
            removeHeader(requestHeaders, QStringLiteral("Authorization"));
            requestHeaders.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + session->accessToken);
            // Only the exact key fixes the role; a key in other letter case gives way
            // to the token's role (header names are one name on the wire).
            if (!headers.contains(QStringLiteral("X-User-Role"))) {
                if (const std::optional<QString> role = userRoleFromSession()) {
                    removeHeader(requestHeaders, QStringLiteral("X-User-Role"));
                    requestHeaders.insert(QStringLiteral("X-User-Role"), *role);
                }
            }
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Unexpected error in function call"), e);
        // A failure while preparing ends here as an error map, and no request is sent.
        co_return QJsonObject{{QStringLiteral("error"), Logger::errorText(e)}};
    }

    // The outcome is carried out of the try block in these variables because C++ doesn't allow
    // co_await inside a catch handler, and handling a 401 or 403 has to suspend.
    std::optional<FunctionResponse> response;
    std::optional<FunctionException> refused;
    std::optional<QJsonObject> refusal;
    QString failure;
    QString logged;
    bool noAnswer = false;
    try {
        response = co_await m_client.invokeFunction(functionName, body, requestHeaders, leaveUnread);
    } catch (const FunctionException& e) {
        // 401 and 403 may be cured by a new token; any other 4xx is the function's own answer.
        // Other statuses, such as 500, fall through to the plain error map.
        if (e.status() == 401 || e.status() == 403)
            refused = e;
        else if (e.status() >= 400 && e.status() < 500)
            refusal = refusalResult(e);
        failure = Logger::errorText(e);
        logged = Logger::logText(e);
        noAnswer = isNoAnswer(e);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
        logged = Logger::logText(e);
        noAnswer = isNoAnswer(e);
    }

    // Raw bytes are handed on only if the client left some; otherwise the decoded data is used,
    // even when leaveUnread was set.
    if (response && !response->unread.isEmpty()) {
        UnreadResult unread;
        unread.json = std::move(response->unread);
        co_return unread;
    }
    if (response)
        co_return successResult(response->data);
    // Passes the caller's headers, not requestHeaders: the latter hold the refused token and a
    // role that the retry would take for the caller's own choice.
    if (refused)
        co_return co_await handleUnauthorized(functionName, body, headers, useAuthToken, retryCount,
                                              refused->status(), refused->details(), leaveUnread);
    logError(QStringLiteral("Error invoking function ") + functionName, logged);
    logError(QStringLiteral("Error details: ") + logged);
    if (refusal)
        co_return *refusal;
    QJsonObject result{{QStringLiteral("error"), failure}};
    // Marks the result for isNoAnswerResult, so that a caller can tell a request without an answer
    // from one that was answered with an error.
    if (noAnswer)
        result.insert(kNoAnswer, true);
    co_return result;
}

bool EdgeFunctionService::isNoAnswerResult(const QJsonObject& result)
{
    return result.value(kNoAnswer).toBool(false);
}

// Looks under "error" first, then "message", and descends into objects: {"error":{"message":"Not
// found"}} gives "Not found", and {"error":" ","message":"Busy"} gives "Busy".
QString EdgeFunctionService::refusalText(const QJsonObject& result, const QString& fallback)
{
    for (const char* key : {"error", "message"}) {
        const QJsonValue v = result.value(QLatin1String(key));
        if (v.isString() && !v.toString().trimmed().isEmpty())
            return v.toString();
        if (v.isObject()) {
            // The empty fallback makes "nothing found inside" visible, so the loop can still try
            // the next key.
            const QString inner = refusalText(v.toObject(), {});
            if (!inner.isEmpty())
                return inner;
        }
    }
    return fallback;
}

// Always throws and doesn't check whether the result is a failure, so call it only after that is
// known. The exception type separates a needed sign-in from a refusal.
void EdgeFunctionService::throwRefusal(const QJsonObject& result, const QString& fallback, const QString& prefix)
{
    const QString words = prefix + refusalText(result, fallback);
    if (result.value(QStringLiteral("requiresReauth")).toBool(false))
        throw AppException(words);
    throw RefusalError(words);
}

// Makes a map of any successful body: an object stays as it is, text goes under "message", and
// other JSON, such as an array or a number, under "data".
QJsonObject EdgeFunctionService::successResult(const DecodedBody& body)
{
    if (body.isJsonObject())
        return body.json.toObject();
    if (body.isText()) {
        logInfo(QStringLiteral("Response is string: ") + body.asText());
        return QJsonObject{{QStringLiteral("message"), body.asText()}};
    }
    logInfo(QStringLiteral("Unexpected response type: ") + jsonTypeName(body));
    if (body.kind == DecodedBody::Kind::Json)
        return QJsonObject{{QStringLiteral("data"), body.json}};
    // raw bytes travel as Base64 text: a JSON map holds no bytes
    return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(body.bytes.toBase64())}};
}

// Decides between signing in again, one more attempt and a plain authorization error. Parameters
// are taken by value because they must outlive the refresh and the wait.
QCoro::Task<EdgeFunctionService::UnreadResult>
EdgeFunctionService::handleUnauthorized(QString functionName, QJsonObject body, QMap<QString, QString> callerHeaders,
                                        bool useAuthToken, int retryCount, int status, DecodedBody replyBody,
                                        bool leaveUnread)
{
    logWarning(QStringLiteral("Got unauthorized response (%1): %2").arg(status).arg(loggableBody(replyBody)));

    const QString bodyText = replyBody.textForm();
    static const char* const sessionMarkers[] = {"Invalid token", "missing sub claim", "Authentication required",
                                                 "invalid claim"};
    bool sessionRelated = false;
    // The search runs over the body's text form, so a marker counts wherever it stands. The match
    // is case-sensitive, and a single hit is enough.
    if (!bodyText.isEmpty())
        for (const char* marker : sessionMarkers)
            sessionRelated = sessionRelated || bodyText.contains(QLatin1String(marker), Qt::CaseSensitive);
    // Such a reply asks for a new sign-in at once, without trying a refresh.
    if (sessionRelated) {
        logWarning(QStringLiteral("Session-related authentication error detected: ") + loggableBody(replyBody));
        co_return reauthResult(kSessionExpired, detailsOr(replyBody, QStringLiteral("Session expired")));
    }

    // A refresh makes sense only if the call carried the session's token and that session can
    // still be renewed.
    if (useAuthToken && m_client.auth().currentSession() && !isSessionCompletelyInvalid()) {
        // Bounds the mutual recursion with call(): starting from 0, the first request is followed
        // by at most kMaxAuthRetries repeats.
        if (retryCount >= kMaxAuthRetries) {
            logWarning(QStringLiteral("Max retries reached (%1)").arg(kMaxAuthRetries));
            co_return reauthResult(
                QStringLiteral("Max authentication retries reached"),
                QJsonObject{{QStringLiteral("message"), QStringLiteral("Authentication failed after multiple attempts")}});
        }
        const int attempt = retryCount + 1;
        logInfo(QStringLiteral("Trying to refresh token (attempt %1)").arg(attempt));
        std::optional<BackendSession> refreshed;
        QString refreshFailure;
        bool refreshThrew = false;
        try {
            refreshed = co_await m_client.auth().refreshSession();
        } catch (const std::exception& e) {
            refreshThrew = true;
            refreshFailure = Logger::errorText(e);
        }
        // A refresh that throws and one that returns no session both end in a new sign-in; only
        // the details differ.
        if (refreshThrew) {
            logError(QStringLiteral("Token refresh failed with error"), refreshFailure);
            co_return reauthResult(kSessionExpired, QJsonObject{{QStringLiteral("message"),
                                                                 QStringLiteral("Token refresh error: ") + refreshFailure}});
        }
        if (!refreshed) {
            logWarning(QStringLiteral("Token refresh failed - no session returned"));
            co_return reauthResult(kSessionExpired,
                                   QJsonObject{{QStringLiteral("message"), QStringLiteral("Token refresh failed")}});
        }
        logInfo(QStringLiteral("Token refreshed, retrying function call (attempt %1)").arg(attempt));
        co_await Async::sleep(kRetryWait);
        // The raised count goes along, and call() rebuilds the headers from the refreshed session.
        co_return co_await call(functionName, body, callerHeaders, useAuthToken, attempt, leaveUnread);
    }

    logWarning(QStringLiteral("Returning authorization error"));
    // Reached when no token was used or the session can't be renewed. A still usable session gives
    // false here, which throwRefusal treats as an ordinary refusal.
    const bool invalid = isSessionCompletelyInvalid();
    co_return QJsonObject{{QStringLiteral("error"), QStringLiteral("Authorization failed: %1").arg(status)},
                          {QStringLiteral("requiresReauth"), invalid},
                          {QStringLiteral("details"), detailsOr(replyBody, QStringLiteral("Unknown error"))}};
}

// Tries the cheapest way first: the local check, then a wait for the automatic refresh, then a
// refresh of its own. Exceptions are logged and become false.
QCoro::Task<bool> EdgeFunctionService::refreshTokenIfNeeded()
{
    try {
        // Tested before the wait, which would be wasted on a session that needs a new sign-in.
        if (isSessionCompletelyInvalid()) {
            logWarning(QStringLiteral("Session is completely invalid, requires re-authentication"));
            co_return false;
        }
        if (isTokenValid())
            co_return true;
        // time for the client's own automatic refresh
        co_await Async::sleep(kAutoRefreshWait);
        if (isTokenValid())
            co_return true;
        logWarning(QStringLiteral("Token still invalid after auto-refresh wait, attempting manual refresh"));
        try {
            const std::optional<BackendSession> refreshed = co_await m_client.auth().refreshSession();
            if (!refreshed) {
                logWarning(QStringLiteral("Manual token refresh failed"));
                co_return false;
            }
            logInfo(QStringLiteral("Manual token refresh successful"));
            co_return true;
        } catch (const std::exception& e) {
            logError(QStringLiteral("Error in manual token refresh"), e);
            co_return false;
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Unexpected error in token validation"), e);
    }
    co_return false;
}

// Asks for more than an unexpired token: it must have enough time left, and a session without an
// expiry time counts as not valid.
bool EdgeFunctionService::isTokenValid()
{
    try {
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        if (!session)
            return false;
        if (!session->expiresAt) {
            logWarning(QStringLiteral("Session missing expiresAt field"));
            return false;
        }
        const qint64 left = *session->expiresAt - m_clock().toSecsSinceEpoch();
        if (left < 0) {
            logWarning(QStringLiteral("Token has already expired %1 minutes ago").arg(-left / 60));
            return false;
        }
        // Integer division drops the seconds: 659 s left gives 10 and false, 660 s gives 11 and
        // true.
        return left / 60 > 10;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error checking token validity"), e);
        return false;
    }
}

// True when a refresh is pointless: no session, a token missing, or an expiry too long past. A
// merely expired token gives false, and so does a missing expiry time.
bool EdgeFunctionService::isSessionCompletelyInvalid()
{
    try {
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        if (!session)
            return true;
        if (session->accessToken.isEmpty()) {
            logWarning(QStringLiteral("Session missing access token"));
            return true;
        }
        if (session->refreshToken.isEmpty()) {
            logWarning(QStringLiteral("Session missing refresh token"));
            return true;
        }
        if (session->expiresAt) {
            const qint64 since = m_clock().toSecsSinceEpoch() - *session->expiresAt;
            // Whole hours must exceed 1, so the limit is two hours: 7199 s past expiry gives 1 and
            // can still be refreshed, 7200 s gives 2 and can't.
            if (since > 0 && since / 3600 > 1) {
                logWarning(QStringLiteral("Token expired too long ago (%1 hours), needs re-auth").arg(since / 3600));
                return true;
            }
        }
        return false;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error checking session validity"), e);
        return true;
    }
}

// Gives the role claim of the access token, or nothing if it can't be read, in which case call()
// adds no role header.
std::optional<QString> EdgeFunctionService::userRoleFromSession()
{
    const std::optional<BackendSession> session = m_client.auth().currentSession();
    if (!session) {
        m_cachedRole.reset();
        m_roleCachedAt.reset();
        return std::nullopt;
    }
    const QDateTime now = m_clock();
    // The user id is compared as well as the age, so that a role cached for one user isn't sent
    // for the next one who signs in.
    if (m_cachedRole && m_roleCachedAt && m_roleCachedAt->secsTo(now) < kRoleCacheLifetime.count() &&
        m_cachedRoleUserId == session->user.id)
        return m_cachedRole;

    const QStringList parts = session->accessToken.split(QLatin1Char('.'));
    // A JWT has three parts divided by dots; the claims are in the middle one.
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    // JWT parts use the URL alphabet without padding, so they are mapped to standard Base64 and
    // filled up to a multiple of 4: 42 characters get two equals signs, 43 get one.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    // Aborting on a bad character makes a damaged payload fail here instead of being decoded with
    // that character skipped.
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    QJsonParseError parseError{};
    const QJsonDocument claims = decoded ? QJsonDocument::fromJson(*decoded, &parseError) : QJsonDocument();
    if (!decoded || parseError.error != QJsonParseError::NoError || !claims.isObject()) {
        logError(QStringLiteral("Error parsing JWT for role"));
        return std::nullopt;
    }
    // A missing app_metadata reads as an empty object, so the role is then undefined and fails the
    // string test below.
    const QJsonValue role = claims.object().value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("role"));
    if (!role.isString())
        return std::nullopt;
    // Role, user and time are stored together and only after a successful read, since the cache
    // test above needs all three to match.
    m_cachedRole = role.toString();
    m_cachedRoleUserId = session->user.id;
    m_roleCachedAt = now;
    return m_cachedRole;
}
