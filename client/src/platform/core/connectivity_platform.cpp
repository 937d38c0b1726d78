/*
 * Reports how the machine is connected and resolves host names without blocking. currentKinds()
 * asks Qt's network service when it has a usable answer and otherwise derives the kinds from the
 * network interfaces. A timer and the service's signals both lead to publishIfChanged(), which
 * compares with the last published list and emits only on a difference. Look-ups run as coroutines
 * that an awaiter resumes from the event loop, so a running event loop is needed for both.
 */
#include "platform/core/connectivity_platform.h"

#include <QHostInfo>
#include <QNetworkInformation>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// Returns a reference to the pointer, so that setShared() can assign through it and shared() can
// read it.
ConnectivityPlatform*& sharedOverride()
{
    static ConnectivityPlatform* platform = nullptr;
    return platform;
}

// Suspends a coroutine until QHostInfo answers. The awaiter may be copied by
// the task's promise, so its state lives behind a shared pointer.
struct HostLookupAwaiter {
    // The context is the receiver of the look-up's answer, and info carries that answer from the
    // callback to await_resume().
    struct State {
        QObject context;
        QHostInfo info;
    };
    QString host;
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        std::shared_ptr<State> shared = state;
        // The callback holds its own copy of the pointer, which keeps the context and info alive
        // until the answer has come, whatever happens to the awaiter's copies.
        QHostInfo::lookupHost(host, &shared->context, [shared, waiting](const QHostInfo& answer) {
            shared->info = answer;
            // Resume outside this callback: the coroutine may end and destroy the
            // context whose slot is still running.
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
        });
    }
    QHostInfo await_resume() const { return state->info; }
};

ConnectionKind kindOfMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectionKind::Ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectionKind::Mobile;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectionKind::Wifi;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectionKind::Bluetooth;
    default:
        return ConnectionKind::Other;
    }
}

// Point-to-point, Phonet and WiMAX interfaces count as mobile, and virtual ones as VPN. Types
// without a case of their own become Other, so a usable interface is not lost.
ConnectionKind kindOfInterface(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet:
        return ConnectionKind::Ethernet;
    case QNetworkInterface::Wifi:
        return ConnectionKind::Wifi;
    case QNetworkInterface::Ppp:
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216:
        return ConnectionKind::Mobile;
    case QNetworkInterface::Virtual:
        return ConnectionKind::Vpn;
    default:
        return ConnectionKind::Other;
    }
}

} // namespace

QString connectionKindName(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::Wifi:
        return QStringLiteral("wifi");
    case ConnectionKind::Mobile:
        return QStringLiteral("mobile");
    case ConnectionKind::Ethernet:
        return QStringLiteral("ethernet");
    case ConnectionKind::Vpn:
        return QStringLiteral("vpn");
    case ConnectionKind::Bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectionKind::Other:
        return QStringLiteral("other");
    case ConnectionKind::None:
        break;
    }
    return QStringLiteral("none");
}

ConnectivityPlatform& ConnectivityPlatform::shared()
{
    if (ConnectivityPlatform* fake = sharedOverride())
        return *fake;
    // Created on first use and never deleted; while a fake is installed, this line is not reached.
    static SystemConnectivityPlatform* system = new SystemConnectivityPlatform;
    return *system;
}

// Only later calls of shared() see the change. References and signal connections obtained earlier
// stay with the previous object, so install a fake before the code under test connects.
void ConnectivityPlatform::setShared(ConnectivityPlatform* platform)
{
    sharedOverride() = platform;
}

SystemConnectivityPlatform::SystemConnectivityPlatform(QObject* parent) : ConnectivityPlatform(parent)
{
    // The system's network service is reached only once the start is past
    // (loading it holds the start back several milliseconds); until then the
    // interfaces tell.
    QTimer::singleShot(kSystemServiceDelay, this, [this] {
        // Without a backend the object simply goes on with the interface polling, which runs in
        // either case.
        if (!QNetworkInformation::loadDefaultBackend())
            return;
        QNetworkInformation* info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivityPlatform::publishIfChanged);
        connect(info, &QNetworkInformation::transportMediumChanged, this,
                &SystemConnectivityPlatform::publishIfChanged);
        // The service may answer differently from the interfaces used so far, so compare at once
        // instead of waiting for its first signal.
        publishIfChanged();
    });
    // Interfaces coming and going are not signalled; look every few seconds.
    m_poll = new QTimer(this);
    m_poll->setInterval(5000);
    connect(m_poll, &QTimer::timeout, this, &SystemConnectivityPlatform::publishIfChanged);
    m_poll->start();
    // Sets the starting point for comparisons, so the state at start is not announced as a change.
    // The timers fire only from the event loop, after this line has run.
    m_last = currentKinds();
}

// With Ethernet, Wifi and loopback all running, the result is Wifi, Ethernet: loopback is dropped
// and the rest follow the fixed order. Two Ethernet cards give one Ethernet entry.
QList<ConnectionKind> SystemConnectivityPlatform::kindsFromInterfaces(const QList<InterfaceState>& interfaces)
{
    static const ConnectionKind order[] = {ConnectionKind::Wifi, ConnectionKind::Mobile, ConnectionKind::Ethernet,
                                           ConnectionKind::Vpn,  ConnectionKind::Bluetooth, ConnectionKind::Other};
    QList<ConnectionKind> found;
    for (const InterfaceState& state : interfaces) {
        const bool usable = state.flags.testFlag(QNetworkInterface::IsUp) &&
                            state.flags.testFlag(QNetworkInterface::IsRunning) &&
                            !state.flags.testFlag(QNetworkInterface::IsLoopBack) &&
                            state.type != QNetworkInterface::Loopback;
        if (usable)
            found.append(kindOfInterface(state.type));
    }
    // Walking the fixed order removes duplicates and makes the list independent of the order in
    // which the system names its interfaces. Otherwise a mere reordering would look like a change
    // to publishIfChanged().
    QList<ConnectionKind> kinds;
    for (ConnectionKind kind : order)
        if (found.contains(kind))
            kinds.append(kind);
    if (kinds.isEmpty())
        kinds.append(ConnectionKind::None);
    return kinds;
}

QList<ConnectionKind> SystemConnectivityPlatform::currentKinds() const
{
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
        // Checked before the medium, so a service that reports a disconnection gives None even if
        // it still names a medium.
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
            return {ConnectionKind::None};
        // Both answers must be known. With a known medium but unknown reachability, for example,
        // the interfaces decide, and they can yield several kinds where the service yields one.
        if (info->reachability() != QNetworkInformation::Reachability::Unknown &&
            info->transportMedium() != QNetworkInformation::TransportMedium::Unknown)
            return {kindOfMedium(info->transportMedium())};
    }
    QList<InterfaceState> interfaces;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
        interfaces.append({iface.flags(), iface.type()});
    return kindsFromInterfaces(interfaces);
}

void SystemConnectivityPlatform::publishIfChanged()
{
    const QList<ConnectionKind> kinds = currentKinds();
    if (kinds == m_last)
        return;
    // Stored before emitting, so a check that runs while a slot is still busy does not announce
    // the same change again.
    m_last = kinds;
    emit connectivityChanged(kinds);
}

OwnedTask<QList<ConnectionKind>> SystemConnectivityPlatform::checkConnectivity()
{
    co_return currentKinds();
}

// The host is taken by value because the coroutine outlives the caller's statement. A failed
// look-up is returned as a result with the Socket failure, the system's message and no addresses;
// it is not thrown.
OwnedTask<HostLookupResult> SystemConnectivityPlatform::lookupHost(QString host)
{
    // A named awaiter: GCC 12 destroys a braced temporary inside co_await twice.
    HostLookupAwaiter lookup{host};
    const QHostInfo info = co_await lookup;
    HostLookupResult result;
    if (info.error() != QHostInfo::NoError) {
        result.failure = HostLookupResult::Failure::Socket;
        result.message = info.errorString();
        co_return result;
    }
    result.addresses = info.addresses();
    co_return result;
}
