#pragma once

#include "services/core/base_service.h"
#include "utils/interval_timer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class BackendClient;

// Has the backend run its contract-expiry procedure once at start and then
// every 24 hours while the program runs, when there is anything to check.
// What a signed-out start cannot see is decided again after each sign-in.
// One shared instance, held by the service registry. Outcomes go to the log.
class ContractExpiryService : public QObject, public BaseService {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{86'400'000};

    explicit ContractExpiryService(BackendClient& client, std::chrono::milliseconds interval = kDefaultInterval,
                                   IntervalTimerFactory timers = systemIntervalTimers(), QObject* parent = nullptr);

    // Decides once whether checks are worth running and starts them; never fails.
    OwnedTask<void> initialize();
    // At least one active manager and one active or suspended contract; false on any failure.
    OwnedTask<bool> shouldEnableAutomaticChecks();
    // One check now and one each interval; a second call does nothing.
    void startAutomaticChecks();
    // The procedure's reply (none when it answers none); fails with a Turkish message.
    OwnedTask<std::optional<QJsonObject>> runDailyContractExpiryCheck();

    bool isRunning() const { return bool(m_timer); }

private:
    OwnedTask<std::optional<QJsonObject>> performDailyCheck();
    OwnedTask<void> decideAfterSignIn();

    BackendClient& m_client;
    std::chrono::milliseconds m_interval;
    IntervalTimerFactory m_timers;
    std::unique_ptr<IntervalTimer> m_timer;
    bool m_deciding = false;
};
