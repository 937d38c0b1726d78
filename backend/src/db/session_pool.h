#pragma once

#include "db/pg.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace backend {

// Database sessions shared by the threads that answer requests. The session
// given back last is handed out first, so steady traffic keeps to the same
// few warm sessions (their catalogue caches, compiled procedures and prepared
// statements) whichever thread takes the request; a new session is opened
// only when every open one is in use. Opening one costs a login and a cold
// cache, far more than the request itself.
class PgSessionPool {
public:
    PgSessionPool(QByteArray conninfo, int maxSessions);
    PgSessionPool(const PgSessionPool&) = delete;
    PgSessionPool& operator=(const PgSessionPool&) = delete;

    class Lease {
    public:
        Lease(Lease&& other) noexcept : m_pool(other.m_pool), m_session(std::move(other.m_session)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        PgConnection& operator*() const { return *m_session; }
        PgConnection* operator->() const { return m_session.get(); }

    private:
        friend class PgSessionPool;
        Lease(PgSessionPool& pool, std::unique_ptr<PgConnection> session)
            : m_pool(pool), m_session(std::move(session))
        {
        }
        PgSessionPool& m_pool;
        std::unique_ptr<PgConnection> m_session;
    };

    // An idle session (the one used last), a new one, or, when all are in
    // use, the first one given back.
    Lease acquire();
    // Adds a session that is already open (the one the server started with).
    void adopt(std::unique_ptr<PgConnection> session);

    int sessionCount() const;
    int idleCount() const;

private:
    void giveBack(std::unique_ptr<PgConnection> session);

    QByteArray m_conninfo;
    int m_max;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<PgConnection>> m_idle;  // the last one is the warmest
    int m_count = 0;
};

} // namespace backend
