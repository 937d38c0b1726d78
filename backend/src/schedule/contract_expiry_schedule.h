#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace backend {

class PgConnection;

// The backend's own daily contract-expiry check, so contracts expire and
// their notices go out even when no program is open: one check at start,
// then one every interval, on a thread of its own with a connection of its
// own per check (a database that is away at one tick is tried at the next).
// The procedure is idempotent, so the programs' own checks may run as well.
class ContractExpirySchedule {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{std::chrono::hours(24)};

    explicit ContractExpirySchedule(QByteArray database, std::chrono::milliseconds interval = kDefaultInterval);
    ~ContractExpirySchedule();
    ContractExpirySchedule(const ContractExpirySchedule&) = delete;
    ContractExpirySchedule& operator=(const ContractExpirySchedule&) = delete;

    void start();
    // Waits for a check in progress to end.
    void stop();

    // One check on db: the procedure's summary. Throws DbError.
    static QJsonObject runOnce(PgConnection& db);

private:
    void loop();

    QByteArray m_database;
    std::chrono::milliseconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace backend
