/*
 * Lends out database sessions, one holder at a time, and takes them back when the Lease is
 * destroyed. m_count covers idle and lent sessions together and never falls, so acquire() blocks
 * once the limit is reached and none is idle. The pool must outlive its leases.
 */
#include "db/session_pool.h"

#include <algorithm>

namespace backend {

PgSessionPool::PgSessionPool(QByteArray conninfo, int maxSessions)
    : m_conninfo(std::move(conninfo)), m_max(std::max(1, maxSessions))
{
}

PgSessionPool::Lease::~Lease()
{
    if (m_session)
        m_pool.giveBack(std::move(m_session));
}

PgSessionPool::Lease PgSessionPool::acquire()
{
    std::unique_lock lock(m_mutex);
    m_returned.wait(lock, [this] { return !m_idle.empty() || m_count < m_max; });
    if (!m_idle.empty()) {
        // The most recently returned session is reused first.
        std::unique_ptr<PgConnection> session = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(session));
    }
    // Counted before unlocking, so that concurrent callers cannot open more than m_max between
    // them.
    ++m_count;
    lock.unlock();
    // opened by its first statement, outside the lock
    return Lease(*this, std::make_unique<PgConnection>(m_conninfo));
}

void PgSessionPool::adopt(std::unique_ptr<PgConnection> session)
{
    {
        std::lock_guard lock(m_mutex);
        // Not checked against m_max: adopting into a full pool of 2 makes 3.
        ++m_count;
        m_idle.push_back(std::move(session));
    }
    m_returned.notify_one();
}

void PgSessionPool::giveBack(std::unique_ptr<PgConnection> session)
{
    // nothing of one request's transaction reaches the next
    session->resetTransaction();
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(session));
    }
    m_returned.notify_one();
}

int PgSessionPool::sessionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

int PgSessionPool::idleCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_idle.size());
}

} // namespace backend
