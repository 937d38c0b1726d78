#pragma once

#include "services/core/base_service.h"
#include "utils/clock.h"
#include "utils/interval_timer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class BackendClient;
class ISessionExpiryHandler;

// Watches the signed-in session in the background: refreshes it when less than
// 10 minutes are left (or it has expired), and after three failed checks in a
// row signs the user out through the session expiry handler.
class SessionManagerService : public QObject, public BaseService {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultCheckInterval{180'000};
    static constexpr int kMaxConsecutiveFailures = 3;

    explicit SessionManagerService(BackendClient& client, ClockFn clock = systemClock(),
                                   std::chrono::milliseconds checkInterval = kDefaultCheckInterval,
                                   IntervalTimerFactory timers = systemIntervalTimers(), QObject* parent = nullptr);

    // The authentication state holder, once it exists.
    void setExpiryHandler(ISessionExpiryHandler* handler) { m_expiryHandler = handler; }
    ISessionExpiryHandler* expiryHandler() const { return m_expiryHandler; }

    void startSessionMonitoring();
    void stopSessionMonitoring();
    // sentWith: the access token the failed request went out with; an answer
    // to a session that has ended since (signed out, another user signed in)
    // ends nothing.
    OwnedTask<void> handleAuthError(QJsonObject result, std::optional<QString> sentWith = std::nullopt);
    // The token requests go out with now; empty without a session.
    QString currentAccessToken() const;
    static bool shouldTriggerReauth(const QJsonObject& result);
    QJsonObject getSessionStatus();

    bool isMonitoring() const { return bool(m_timer); }
    int consecutiveFailures() const { return m_consecutiveFailures; }

private:
    OwnedTask<void> checkSessionExpiry();
    OwnedTask<void> attemptTokenRefresh();
    OwnedTask<void> handleSessionExpiry();
    void countSuccess();
    void countFailure();

    BackendClient& m_client;
    ClockFn m_clock;
    std::chrono::milliseconds m_checkInterval;
    IntervalTimerFactory m_timers;
    ISessionExpiryHandler* m_expiryHandler = nullptr;
    std::unique_ptr<IntervalTimer> m_timer;
    bool m_checkRunning = false;
    int m_consecutiveFailures = 0;
    std::optional<QDateTime> m_lastSuccessfulCheck;
};
