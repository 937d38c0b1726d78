/*
 * Decides whether contract-expiry checks are worth running and, if so, runs the backend's
 * daily_contract_expiry_check procedure at once and then on a timer. The decision is made by
 * initialize, called directly or after a sign-in, and m_timer being set marks the checks as
 * running. Once started they go on: nothing here resets the timer. Failures of a timed check end
 * in the log, while a direct call of runDailyContractExpiryCheck throws.
 */
#include "services/contract_expiry_service.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "utils/app_exception.h"
#include "utils/json_utils.h"

#include <QJsonArray>
#include <QJsonDocument>

ContractExpiryService::ContractExpiryService(BackendClient& client, std::chrono::milliseconds interval,
                                             IntervalTimerFactory timers, QObject* parent)
    : QObject(parent), m_client(client), m_interval(interval), m_timers(std::move(timers))
{
    // the managers and contracts are visible only to a signed-in user
    connect(&client.auth(), &AuthClient::authStateChanged, this, [this](AuthChangeEvent event) {
        // A sign-in is ignored while checks run or an earlier sign-in is still being decided. A
        // direct initialize() does not set m_deciding, but overlapping decisions still end in one
        // timer, because startAutomaticChecks returns when m_timer is set.
        if (event == AuthChangeEvent::SignedIn && !m_timer && !m_deciding)
            decideAfterSignIn();
    });
}

OwnedTask<void> ContractExpiryService::decideAfterSignIn()
{
    m_deciding = true;
    co_await initialize();
    // Reached after a failed decision too, since initialize catches and logs its exceptions; a
    // later sign-in can then try again.
    m_deciding = false;
}

OwnedTask<void> ContractExpiryService::initialize()
{
    try {
        if (co_await shouldEnableAutomaticChecks()) {
            startAutomaticChecks();
            logInfo(QStringLiteral("Service initialized with automatic checks enabled"));
        } else {
            logInfo(QStringLiteral("Service initialized but automatic checks disabled (no managers or contracts)"));
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error during initialization"), e);
    }
}

OwnedTask<bool> ContractExpiryService::shouldEnableAutomaticChecks()
{
    try {
        // Existence is all that matters here, so one id is enough and limit(1) keeps the reply
        // small however many managers there are.
        const QJsonArray managers =
            co_await m_client.from("profiles").select("id").eq("role", "manager").eq("is_active", true).limit(1).rows();
        const QJsonArray statuses{"active", "suspended"};
        const QJsonArray contracts = co_await m_client.from("contracts")
                                         .select("id")
                                         .inList("status", statuses)
                                         .limit(1)
                                         .rows();
        co_return !managers.isEmpty() && !contracts.isEmpty();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error checking if automatic checks should be enabled"), e);
        co_return false;
    }
}

void ContractExpiryService::startAutomaticChecks()
{
    if (m_timer)
        return;
    logInfo(QStringLiteral("Starting automatic daily contract expiry checks"));
    m_timer = m_timers();
    // checks are not awaited, and one may start while the last still runs
    connect(m_timer.get(), &IntervalTimer::timeout, this, [this] { performDailyCheck(); });
    // The timer first fires after a whole interval, so this call supplies the check at the start.
    performDailyCheck();
    m_timer->start(m_interval);
}

OwnedTask<std::optional<QJsonObject>> ContractExpiryService::performDailyCheck()
{
    try {
        logInfo(QStringLiteral("Performing daily contract expiry check"));
        const std::optional<QJsonObject> reply = co_await runDailyContractExpiryCheck();
        // The comparison is strict: a missing success key or the text "true" does not count and is
        // logged as an issue with the whole reply.
        if (reply && reply->value("success") == QJsonValue(true)) {
            logInfo(QStringLiteral("Daily check completed successfully: %1 contracts updated, %2 notifications sent")
                        .arg(Json::text(reply->value("expired_contracts_updated"), "null"),
                             Json::text(reply->value("notifications_sent"), "null")));
        } else {
            logWarning(QStringLiteral("Daily check completed with issues: ") +
                       (reply ? Json::text(QJsonValue(*reply), "null") : QStringLiteral("null")));
        }
        co_return reply;
    } catch (const std::exception& e) {
        // The timer's handler does not await the result, so the failure has to end here; none is
        // returned in place of a reply.
        logError(QStringLiteral("Error during daily check"), e);
        co_return std::nullopt;
    }
}

OwnedTask<std::optional<QJsonObject>> ContractExpiryService::runDailyContractExpiryCheck()
{
    try {
        const QJsonValue reply = co_await m_client.rpc("daily_contract_expiry_check");
        // No answer is a valid outcome and gives none; another value that is not an object, such
        // as a number or a list, is an error.
        if (reply.isNull() || reply.isUndefined())
            co_return std::nullopt;
        if (!reply.isObject())
            throw AppException(QStringLiteral("daily_contract_expiry_check answered no object"));
        logInfo(QStringLiteral("Daily check result: ") + Json::text(reply, "null"));
        co_return reply.toObject();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error running daily check"), e);
        // The new exception carries the Turkish prefix and the original text, but not the original
        // type.
        throw AppException(QStringLiteral("Günlük sözleşme kontrolü başarısız: ") + Logger::errorText(e));
    }
}
