#pragma once

#include "services/core/base_service.h"
#include "services/core/http_body.h"
#include "services/core/refusal_error.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

class BackendClient;

// The one road to the backend's edge functions: makes sure the access token is
// fresh, adds the authorisation and role headers, posts the call and turns every
// outcome into a result map. It never throws; failures come back with `error`,
// those that need a new sign-in with `requiresReauth` true, and those for want
// of an answer (no reply, a 5xx; isNoAnswer) with `noAnswer` true. A refusal
// with a 4xx comes back like one with a 200: `success` false, `error` the
// function's own words, and `status`.
class EdgeFunctionService : public BaseService {
public:
    static constexpr int kMaxAuthRetries = 3;
    static constexpr std::chrono::seconds kRoleCacheLifetime{300};
    static constexpr std::chrono::milliseconds kAutoRefreshWait{2000};
    static constexpr std::chrono::milliseconds kRetryWait{500};
    static inline const QString kNoAnswer = QStringLiteral("noAnswer");

    // The one decision every service makes on a result that is no success:
    // true when the call got no answer, and only then may the caller queue
    // or retry it, or fall back to the tables; an answer that says no
    // (`success` false, a 4xx) is final.
    static bool isNoAnswerResult(const QJsonObject& result);
    // The answer's own words for the user: `error`, else `message`, else fallback.
    static QString refusalText(const QJsonObject& result, const QString& fallback);
    // Throws for an answer that is no success: a RefusalError in the
    // function's words (after prefix); for an expired session (requiresReauth)
    // the plain failure, as the sign-in handling has its own words for it.
    [[noreturn]] static void throwRefusal(const QJsonObject& result, const QString& fallback,
                                          const QString& prefix = {});

    explicit EdgeFunctionService(BackendClient& client, ClockFn clock = systemClock());

    QCoro::Task<QJsonObject> callFunction(QString functionName, QJsonObject body, QMap<QString, QString> headers = {},
                                          bool useAuthToken = true, int retryCount = 0);

    // callFunction's outcome, with a success's JSON map left as its text in
    // `json` (result then empty), so a long reply can be read off the UI thread.
    struct UnreadResult {
        UnreadResult(QJsonObject r = {}) : result(std::move(r)) {}
        QByteArray json;
        QJsonObject result;
    };
    QCoro::Task<UnreadResult> callFunctionUnread(QString functionName, QJsonObject body);
    // The result callFunction gives for a success whose body is this JSON text.
    QJsonObject resultOfJson(const QByteArray& json);

    // Forgets the cached role, its user and its time.
    void clearRoleCache();

    // The client the calls go through, for a caller's own way round a function.
    BackendClient& backend() const { return m_client; }

private:
    QCoro::Task<bool> refreshTokenIfNeeded();
    bool isTokenValid();
    bool isSessionCompletelyInvalid();
    std::optional<QString> userRoleFromSession();
    QJsonObject successResult(const DecodedBody& body);
    QCoro::Task<UnreadResult> call(QString functionName, QJsonObject body, QMap<QString, QString> headers,
                                   bool useAuthToken, int retryCount, bool leaveUnread);
    QCoro::Task<UnreadResult> handleUnauthorized(QString functionName, QJsonObject body,
                                                 QMap<QString, QString> callerHeaders, bool useAuthToken,
                                                 int retryCount, int status, DecodedBody replyBody, bool leaveUnread);

    BackendClient& m_client;
    ClockFn m_clock;
    std::optional<QString> m_cachedRole;
    QString m_cachedRoleUserId;
    std::optional<QDateTime> m_roleCachedAt;
};
