/*
 * Checks the current session at each timer tick, refreshes it when it is about to end, and forces
 * a sign-out when checks keep failing. Each check ends in countSuccess or countFailure, which
 * share the failure counter; reaching the limit leads to handleSessionExpiry, which stops the
 * timer and then calls the expiry handler. handleAuthError takes the same way out at once when a
 * reply shows that the user has to sign in again. Times come from the injected clock and are
 * compared in whole seconds.
 */
#include "services/session_manager_service.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/session_expiry_handler.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

SessionManagerService::SessionManagerService(BackendClient& client, ClockFn clock,
                                             std::chrono::milliseconds checkInterval, IntervalTimerFactory timers,
                                             QObject* parent)
    : QObject(parent), m_client(client), m_clock(std::move(clock)), m_checkInterval(checkInterval),
      m_timers(std::move(timers))
{
}

void SessionManagerService::startSessionMonitoring()
{
    // A second start changes nothing: the running timer and its failure count stay.
    if (m_timer)
        return;
    m_consecutiveFailures = 0;
    // The start itself counts as a good check, so the status has a time to show before the first
    // tick.
    m_lastSuccessfulCheck = m_clock();
    m_timer = m_timers();
    connect(m_timer.get(), &IntervalTimer::timeout, this, [this] { checkSessionExpiry(); });
    m_timer->start(m_checkInterval);
}

void SessionManagerService::stopSessionMonitoring()
{
    m_timer.reset();
    m_consecutiveFailures = 0;
    m_lastSuccessfulCheck.reset();
}

OwnedTask<void> SessionManagerService::checkSessionExpiry()
{
    // A check waits for the refresh and may outlast the interval; a tick that arrives meanwhile is
    // dropped, so one refresh runs at a time from here.
    if (m_checkRunning)
        co_return;
    m_checkRunning = true;
    try {
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        if (!session) {
            logWarning(QStringLiteral("No session found during check"));
            countFailure();
        } else if (!session->expiresAt) {
            logWarning(QStringLiteral("Session missing expiry information"));
            countFailure();
        } else {
            // Negative once the expiry has passed: expiresAt 1000 with the clock at 1090 gives
            // -90, logged as 1 minute ago. Exactly 0 is not yet expired and falls into the branch
            // below; 599 is still refreshed, 600 counts as a success.
            const qint64 left = *session->expiresAt - m_clock().toSecsSinceEpoch();
            if (left < 0) {
                logWarning(QStringLiteral("Token has expired %1 minutes ago").arg(-left / 60));
                logWarning(QStringLiteral("Handling token expiry"));
                co_await attemptTokenRefresh();
            } else if (left < 600) {
                logInfo(QStringLiteral("Token expires in %1 minutes, attempting refresh").arg(left / 60));
                co_await attemptTokenRefresh();
            } else {
                countSuccess();
            }
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error checking session expiry"), e);
        countFailure();
    }
    // Stands after the catch so that a failed check also lets the next tick in; if the flag stayed
    // set, every later check would return at the top.
    m_checkRunning = false;
}

OwnedTask<void> SessionManagerService::attemptTokenRefresh()
{
    std::optional<BackendSession> refreshed;
    try {
        refreshed = co_await m_client.auth().refreshSession();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error refreshing token via Supabase"), e);
        // Counted here and not passed on, because the catch in checkSessionExpiry would count the
        // same failure again.
        countFailure();
        co_return;
    }
    if (refreshed) {
        logInfo(QStringLiteral("Token refreshed successfully via Supabase"));
        countSuccess();
    } else {
        // A refresh that returns no session counts as a failure just like one that throws.
        logWarning(QStringLiteral("Token refresh failed - no session returned"));
        countFailure();
    }
}

void SessionManagerService::countSuccess()
{
    m_consecutiveFailures = 0;
    m_lastSuccessfulCheck = m_clock();
}

void SessionManagerService::countFailure()
{
    // Only failures in a row add up, since a success sets the count back to 0. With a limit of 3
    // the first two log 1/3 and 2/3, and the third ends the session.
    ++m_consecutiveFailures;
    if (m_consecutiveFailures < kMaxConsecutiveFailures) {
        logWarning(QStringLiteral("Session check failure %1/%2").arg(m_consecutiveFailures).arg(kMaxConsecutiveFailures));
        return;
    }
    logError(QStringLiteral("Max consecutive failures reached, forcing session expiry"));
    handleSessionExpiry(); // runs on its own; the check ends meanwhile
}

OwnedTask<void> SessionManagerService::handleSessionExpiry()
{
    logWarning(QStringLiteral("Handling session expiry"));
    // Stopped before the handler is awaited, so no further tick starts a check during the
    // sign-out. Without a handler this is all that happens.
    stopSessionMonitoring();
    try {
        if (m_expiryHandler)
            co_await m_expiryHandler->handleSessionExpiry();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error handling session expiry"), e);
    }
}

bool SessionManagerService::shouldTriggerReauth(const QJsonObject& result)
{
    // The explicit flag decides alone; the error text is searched only when the flag is missing or
    // false.
    if (result.value(QStringLiteral("requiresReauth")).toBool(false))
        return true;
    const QJsonValue error = result.value(QStringLiteral("error"));
    // The error can be any JSON value, so it is wrapped as a decoded body to get a text form that
    // can be searched.
    DecodedBody form;
    form.kind = DecodedBody::Kind::Json;
    form.json = error;
    // A missing or null error gives an empty text, which matches no marker.
    const QString text = error.isUndefined() || error.isNull() ? QString() : form.textForm();
    static const char* const markers[] = {"Session expired",   "re-authentication required",
                                          "AuthSessionMissingException", "missing sub claim",
                                          "Invalid token",     "JWT expired",
                                          "invalid claim"};
    // The case has to match: "JWT expired" is found, "jwt expired" is not.
    for (const char* marker : markers)
        if (text.contains(QLatin1String(marker), Qt::CaseSensitive))
            return true;
    return false;
}

QString SessionManagerService::currentAccessToken() const
{
    const std::optional<BackendSession> session = m_client.auth().currentSession();
    return session ? session->accessToken : QString();
}

OwnedTask<void> SessionManagerService::handleAuthError(QJsonObject result, std::optional<QString> sentWith)
{
    if (!shouldTriggerReauth(result))
        co_return;
    // A request sent with token A whose error arrives when token B is current is ignored, and so
    // is one sent with an empty token. Without sentWith there is nothing to compare, and the error
    // ends the current session.
    if (sentWith && (sentWith->isEmpty() || *sentWith != currentAccessToken())) {
        logInfo(QStringLiteral("Authentication error of an ended session, ignored"));
        co_return;
    }
    const QJsonValue error = result.value(QStringLiteral("error"));
    logWarning(QStringLiteral("Authentication error requires re-auth: ") +
               (error.isString() ? error.toString() : QStringLiteral("null")));
    co_await handleSessionExpiry();
}

QJsonObject SessionManagerService::getSessionStatus()
{
    try {
        const std::optional<BackendSession> session = m_client.auth().currentSession();
        if (!session)
            return QJsonObject{{QStringLiteral("isValid"), false}, {QStringLiteral("error"), QStringLiteral("No session found")}};
        // isValid says only that a session exists: an expired one still reads true here and is
        // told apart by isExpired.
        QJsonObject status{
            {QStringLiteral("isValid"), true},
            {QStringLiteral("hasRefreshToken"), !session->refreshToken.isEmpty()},
            {QStringLiteral("consecutiveFailures"), m_consecutiveFailures},
            {QStringLiteral("lastSuccessfulCheck"),
             m_lastSuccessfulCheck ? QJsonValue(DateTimeUtils::toIso(*m_lastSuccessfulCheck)) : QJsonValue::Null}};
        // Without a known expiry the four fields below are absent, not null.
        if (session->expiresAt) {
            const QDateTime now = m_clock();
            const qint64 left = *session->expiresAt - now.toSecsSinceEpoch();
            status.insert(QStringLiteral("expiresAt"),
                          DateTimeUtils::toIso(QDateTime::fromSecsSinceEpoch(*session->expiresAt)));
            // whole minutes toward zero: 30 s after expiry reads 0
            status.insert(QStringLiteral("minutesUntilExpiry"), qint64(left / 60));
            // The same limits as in checkSessionExpiry: with 0 seconds left isExpired is false and
            // needsRefresh is true.
            status.insert(QStringLiteral("isExpired"), left < 0);
            status.insert(QStringLiteral("needsRefresh"), left < 600);
        }
        return status;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting session status"), e);
        return QJsonObject{{QStringLiteral("isValid"), false}, {QStringLiteral("error"), Logger::errorText(e)}};
    }
}
