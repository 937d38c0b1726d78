#include "auth/sign_in_guard.h"

#include <QDateTime>

#include <algorithm>

namespace backend {

namespace {
// Keys that saw no attempt for a while are dropped once this many are held.
constexpr qsizetype kPruneAbove = 10000;
} // namespace

SignInGuard::SignInGuard(SignInLimits limits) : m_limits(limits)
{
    m_longestWindowMs = qint64(std::max(m_limits.windowSeconds, m_limits.nonceIntervalSeconds)) * 1000;
}

void SignInGuard::setClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

qint64 SignInGuard::nowMs() const
{
    std::lock_guard lock(m_mutex);
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 SignInGuard::heldFor(std::initializer_list<Limit> limits) const
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    qint64 longest = 0;
    for (const Limit& limit : limits) {
        const auto found = m_attempts.constFind(limit.key);
        if (found == m_attempts.constEnd() || limit.most <= 0)
            continue;
        // the attempts inside the window, newest last
        const std::deque<qint64>& times = *found;
        const auto first = std::lower_bound(times.begin(), times.end(), now - limit.windowMs + 1);
        const qint64 inside = qint64(times.end() - first);
        if (inside < limit.most)
            continue;
        // free once the attempt that makes the count the limit leaves the window
        const qint64 freeAt = *(times.end() - limit.most) + limit.windowMs;
        longest = std::max(longest, (freeAt - now + 999) / 1000);
    }
    return longest;
}

void SignInGuard::count(std::initializer_list<QString> keys)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    for (const QString& key : keys) {
        std::deque<qint64>& times = m_attempts[key];
        // a clock set back by a test keeps the list in order
        times.push_back(times.empty() ? now : std::max(now, times.back()));
        while (!times.empty() && times.front() <= now - m_longestWindowMs)
            times.pop_front();
    }
    if (m_attempts.size() > kPruneAbove && now - m_prunedAt > 1000)
        prune(now);
}

void SignInGuard::forget(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_attempts.remove(key);
}

void SignInGuard::prune(qint64 now) const
{
    m_prunedAt = now;
    for (auto it = m_attempts.begin(); it != m_attempts.end();) {
        if (it->empty() || it->back() <= now - m_longestWindowMs)
            it = m_attempts.erase(it);
        else
            ++it;
    }
}

QString SignInGuard::addressKey(const QHostAddress& address)
{
    // an IPv4 client seen through an IPv6 socket is the same client
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return QStringLiteral("address:") + (mapped ? QHostAddress(v4).toString() : address.toString());
}

} // namespace backend
