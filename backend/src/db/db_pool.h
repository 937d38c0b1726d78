#pragma once

#include "db/pg.h"
#include "util/handoff.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

// Worker threads for database work, one connection each (opened on first
// use). Jobs run off the server thread; their results are handed back to a
// QObject's thread with postTo().
class DbPool {
public:
    DbPool(QByteArray conninfo, int workers);
    ~DbPool();
    DbPool(const DbPool&) = delete;
    DbPool& operator=(const DbPool&) = delete;

    using Job = std::function<void(PgConnection&)>;
    void submit(Job job);
    // Several at once: queued together before any worker is woken.
    void submit(std::vector<Job> jobs);

    // Stops accepting jobs, drops the queued ones and joins the workers.
    void shutdown();

    const QByteArray& conninfo() const { return m_conninfo; }

    // The pool whose worker runs the calling thread (null off its workers).
    static DbPool* current();
    // Workers waiting for a job, less the jobs queued for them: what a job
    // may hand out at once without waiting behind the others.
    int freeWorkers();

    // Runs work(connection) on a worker and then done(result) on the thread
    // of context (dropped when context is gone by then).
    template <typename R>
    void run(QObject* context, std::function<R(PgConnection&)> work, std::function<void(R)> done)
    {
        QPointer<QObject> guard(context);
        submit([guard, work = std::move(work), done = std::move(done)](PgConnection& connection) mutable {
            R result = work(connection);
            if (!guard)
                return;
            postTo(guard.data(),
                   [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        });
    }

private:
    void workerLoop();

    QByteArray m_conninfo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    int m_waiting = 0;  // workers waiting for a job
};

} // namespace backend
