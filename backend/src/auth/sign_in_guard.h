#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>

namespace backend {

// How many attempts of each kind are let through in a window, per account (or
// phone number) and per client address.
struct SignInLimits {
    int windowSeconds = 900;
    int failedSignInsPerAccount = 5;
    int failedSignInsPerAddress = 20;
    int resetsPerNumber = 3;         // password resets by phone, asked (known numbers or not)
    int resetsPerAddress = 10;
    int nonceRequestsPerAccount = 3; // re-authentication nonces sent
    int nonceIntervalSeconds = 60;   // at most one per this many seconds
    int wrongNoncesPerAccount = 5;   // then the nonce is void
};

// Counts attempts by key ("sign-in:<e-mail>", "address:<ip>"...) in a sliding
// window, in memory, shared by every thread of the server. A key over its
// limit is held back until its oldest counted attempt leaves the window;
// other keys are not touched, so nobody else's attempts wait. The clock can
// be set (tests move it on instead of waiting).
class SignInGuard {
public:
    using Clock = std::function<qint64()>;  // milliseconds since the epoch

    struct Limit {
        QString key;
        int most = 0;
        qint64 windowMs = 0;
    };

    explicit SignInGuard(SignInLimits limits = {});

    const SignInLimits& limits() const { return m_limits; }
    void setClock(Clock clock);
    qint64 nowMs() const;

    // Seconds until every limit lets an attempt through again; 0 when all do now.
    qint64 heldFor(std::initializer_list<Limit> limits) const;
    // One attempt more under each key.
    void count(std::initializer_list<QString> keys);
    // Forgets a key's attempts (a successful sign-in of the account).
    void forget(const QString& key);

    static QString addressKey(const QHostAddress& address);
    Limit perWindow(const QString& key, int most) const { return {key, most, qint64(m_limits.windowSeconds) * 1000}; }

private:
    void prune(qint64 now) const;

    SignInLimits m_limits;
    mutable std::mutex m_mutex;
    Clock m_clock;
    qint64 m_longestWindowMs = 0;
    mutable QHash<QString, std::deque<qint64>> m_attempts;
    mutable qint64 m_prunedAt = 0;
};

} // namespace backend
