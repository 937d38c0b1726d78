#pragma once

#include "platform/core/connectivity_platform.h"

#include <QHostAddress>
#include <QStringList>

#include <deque>
#include <stdexcept>

namespace test {

// The platform's connectivity as a test scripts it: the connection kinds it
// reports, their changes, and the answers of name look-ups.
class FakeConnectivity : public ConnectivityPlatform {
public:
    QList<ConnectionKind> kinds{ConnectionKind::Wifi};
    bool failCheck = false;
    std::deque<HostLookupResult> lookups; // answered in order; empty: one address
    QStringList lookedUp;

    OwnedTask<QList<ConnectionKind>> checkConnectivity() override
    {
        if (failCheck)
            throw std::runtime_error("platform gone");
        co_return QList<ConnectionKind>(kinds); // a copy: g++ 12 moves from a co_returned member
    }

    OwnedTask<HostLookupResult> lookupHost(QString host) override
    {
        lookedUp.append(host);
        if (lookups.empty())
            co_return resolved();
        HostLookupResult next = lookups.front();
        lookups.pop_front();
        co_return next;
    }

    void report(QList<ConnectionKind> now)
    {
        kinds = now;
        emit connectivityChanged(now);
    }

    static HostLookupResult resolved() { return {{QHostAddress(QStringLiteral("127.0.0.1"))}, {}, {}}; }
    static HostLookupResult socketFailure()
    {
        return {{}, HostLookupResult::Failure::Socket, QStringLiteral("Host not found")};
    }
};

} // namespace test
