/*
 * Calls the database's expiry procedure in rounds on a background thread, until stop() raises
 * m_stopping under the mutex and wakes the sleeper. An exception in a round is logged and the loop
 * goes on to its next wait.
 */
#include "schedule/contract_expiry_schedule.h"

#include "db/pg.h"

#include <QJsonDocument>

#include <exception>

namespace backend {

ContractExpirySchedule::ContractExpirySchedule(QByteArray database, std::chrono::milliseconds interval)
    : m_database(std::move(database)), m_interval(interval)
{
}

ContractExpirySchedule::~ContractExpirySchedule()
{
    stop();
}

void ContractExpirySchedule::start()
{
    if (m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { loop(); });
}

void ContractExpirySchedule::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QJsonObject ContractExpirySchedule::runOnce(PgConnection& db)
{
    return QJsonDocument::fromJson(db.exec("SELECT public.daily_contract_expiry_check()::text").scalar()).object();
}

void ContractExpirySchedule::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The mutex is free while a check runs, so stop() can raise the flag at once and then
        // waits in join().
        lock.unlock();
        try {
            PgConnection db(m_database);
            const QJsonObject summary = runOnce(db);
            qInfo("contract expiry check: %lld contracts expired, %lld notifications sent",
                  qint64(summary.value("expired_contracts_updated").toDouble()),
                  qint64(summary.value("notifications_sent").toDouble()));
        } catch (const std::exception& e) {
            qWarning("contract expiry check failed (tried again at the next one): %s", e.what());
        }
        lock.lock();
        // The predicate is tested before sleeping, so a stop raised during the check ends the loop
        // without a wait.
        m_wake.wait_for(lock, m_interval, [this] { return m_stopping; });
    }
}

} // namespace backend
