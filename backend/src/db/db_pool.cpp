/*
 * Runs queued jobs on a fixed set of threads, each owning one PgConnection. submit() appends under
 * m_mutex and wakes workers; workerLoop() takes jobs from the front and runs them outside the
 * lock. Once m_stopping is set, new submissions are silently dropped.
 */
#include "db/db_pool.h"

#include <algorithm>

namespace backend {

namespace {
thread_local DbPool* currentPool = nullptr;
} // namespace

DbPool* DbPool::current() { return currentPool; }

int DbPool::freeWorkers()
{
    std::lock_guard lock(m_mutex);
    // With 3 workers waiting and 1 job queued this gives 2; a longer queue is clamped to 0.
    return m_stopping ? 0 : std::max(0, m_waiting - int(m_jobs.size()));
}

DbPool::DbPool(QByteArray conninfo, int workers) : m_conninfo(std::move(conninfo))
{
    if (workers < 1)
        workers = 1;
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { workerLoop(); });
}

DbPool::~DbPool() { shutdown(); }

void DbPool::submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DbPool::submit(std::vector<Job> jobs)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        for (Job& job : jobs)
            m_jobs.push_back(std::move(job));
    }
    for (size_t i = 0; i < jobs.size(); ++i)
        m_wake.notify_one();
}

void DbPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // Joined without holding m_mutex, which workers need to leave their wait; a job already
    // running finishes first.
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void DbPool::workerLoop()
{
    currentPool = this;
    PgConnection connection(m_conninfo);
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // A woken worker stays counted until it holds the lock again, while its job is still
            // queued, so the two cancel out in freeWorkers().
            ++m_waiting;
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            --m_waiting;
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A job reports its own failures; anything escaping here must not kill the worker.
        try {
            job(connection);
        } catch (...) {
        }
        // Rolls back a transaction the job left open, so the next job starts outside one.
        connection.resetTransaction();
    }
}

} // namespace backend
