/*
 * Checks internet access in two stages, first the platform's connection kinds and then a name
 * look-up, and forwards the platform's connectivity changes without repeats. isInternetStable runs
 * hasInternetConnection twice, which in turn relies on verifyInternetAccess. Failures are logged
 * and answered with false, so callers need no error handling for an offline device.
 */
#include "services/connectivity_service.h"

#include "utils/logger.h"

#include "utils/async_sleep.h"

#include <chrono>

ConnectivityService::ConnectivityService(QObject* parent)
    : ConnectivityService(ConnectivityPlatform::shared(), configuredLookupHost(), parent)
{
}

ConnectivityService::ConnectivityService(ConnectivityPlatform& platform, QString lookupHost, QObject* parent)
    : QObject(parent), m_platform(platform), m_lookupHost(std::move(lookupHost))
{
    connect(&m_platform, &ConnectivityPlatform::connectivityChanged, this, &ConnectivityService::forward);
}

namespace {
// A function-local static is built on first use, so the setting can be written whatever the order
// of static initialisation.
QString& connectivityLookupHost()
{
    static QString host;
    return host;
}
} // namespace

// Read when the default constructor runs, so a host set later reaches only instances created after
// that. A blank or whitespace-only setting falls back to the public name.
QString ConnectivityService::configuredLookupHost()
{
    const QString host = connectivityLookupHost().trimmed();
    return host.isEmpty() ? QStringLiteral("example.com") : host;
}

void ConnectivityService::setConfiguredLookupHost(const QString& host)
{
    connectivityLookupHost() = host;
}

void ConnectivityService::forward(const QList<ConnectionKind>& kinds)
{
    // m_haveLast lets the very first list through even when it is empty and so equal to the
    // initial m_lastKinds.
    if (m_haveLast && kinds == m_lastKinds)
        return;
    m_lastKinds = kinds;
    m_haveLast = true;
    emit connectivityChanged(kinds);
}

OwnedTask<bool> ConnectivityService::hasInternetConnection()
{
    try {
        const QList<ConnectionKind> kinds = co_await m_platform.checkConnectivity();
        // Stays true for an empty list, which therefore counts as no network. A list of None and
        // Wifi turns it false and goes on to the look-up.
        bool onlyNone = true;
        for (ConnectionKind kind : kinds)
            onlyNone = onlyNone && kind == ConnectionKind::None;
        if (onlyNone) {
            Logger::warning(QStringLiteral("No network connectivity detected"));
            co_return false;
        }
        co_return co_await verifyInternetAccess();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error checking connectivity"), e);
    }
    co_return false;
}

OwnedTask<bool> ConnectivityService::verifyInternetAccess()
{
    try {
        const HostLookupResult result = co_await m_platform.lookupHost(m_lookupHost);
        switch (result.failure) {
        // A socket failure is what being offline normally looks like, so it is logged as a
        // warning; other failures are logged as errors.
        case HostLookupResult::Failure::Socket:
            Logger::warning(QStringLiteral("No internet access - SocketException: ") + result.message);
            co_return false;
        case HostLookupResult::Failure::Other:
            Logger::error(QStringLiteral("Error verifying internet access"), result.message);
            co_return false;
        case HostLookupResult::Failure::None:
            break;
        }
        // An answer without addresses, or with a null first one, does not count as access.
        if (!result.addresses.isEmpty() && !result.addresses.first().isNull()) {
            Logger::info(QStringLiteral("Internet access verified"));
            co_return true;
        }
        Logger::warning(QStringLiteral("Internet lookup succeeded but no valid address"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error verifying internet access"), e);
    }
    co_return false;
}

OwnedTask<bool> ConnectivityService::isInternetStable()
{
    constexpr int checks = 2;
    int passed = 0;
    for (int i = 0; i < checks; ++i) {
        // The pause goes between the checks only, so the second one sees the network half a second
        // after the first has finished.
        if (i > 0)
            co_await Async::sleep(std::chrono::milliseconds(500));
        if (co_await hasInternetConnection())
            ++passed;
    }
    const QString ending = QStringLiteral("%1/%2 checks passed)").arg(passed).arg(checks);
    // One pass is enough: 1/2 returns true, and only 0/2 returns false.
    if (passed >= 1) {
        Logger::info(QStringLiteral("Internet connection is stable (") + ending);
        co_return true;
    }
    Logger::warning(QStringLiteral("Internet connection is unstable (") + ending);
    co_return false;
}
