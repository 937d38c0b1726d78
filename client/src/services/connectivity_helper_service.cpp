/*
 * Combines two inputs, the device's connection kinds and the backend's reachability, into one
 * connected flag plus the reason when the backend is at fault. Both inputs end in update, which
 * compares the new values with the stored ones and signals only differences. Until watchBackend is
 * called, the device alone decides.
 */
#include "services/connectivity_helper_service.h"

#include "services/core/backend_reachability.h"
#include "utils/logger.h"

ConnectivityHelperService::ConnectivityHelperService(ConnectivityPlatform& platform, QObject* parent)
    : QObject(parent), m_platform(platform)
{
}

ConnectivityHelperService& ConnectivityHelperService::instance()
{
    // Allocated once and never deleted, so it stays valid while other statics are torn down at
    // exit.
    static ConnectivityHelperService* shared = new ConnectivityHelperService(ConnectivityPlatform::shared());
    return *shared;
}

OwnedTask<void> ConnectivityHelperService::initialize()
{
    try {
        const QList<ConnectionKind> kinds = co_await m_platform.checkConnectivity();
        apply(kinds);
        // A repeated call refreshes the flag without connecting twice. If the check throws,
        // nothing is connected yet and a later call can still do it.
        if (!m_following) {
            connect(&m_platform, &ConnectivityPlatform::connectivityChanged, this, &ConnectivityHelperService::apply);
            connect(&m_platform, &ConnectivityPlatform::connectivityError, this,
                    &ConnectivityHelperService::onStreamError);
            m_following = true;
        }
        Logger::info(QStringLiteral("ConnectivityHelperService initialized"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error initializing ConnectivityHelperService"), e);
    }
}

void ConnectivityHelperService::watchBackend(BackendReachability& backend)
{
    BackendReachability::follow(this, m_backend, backend, [this](bool) { update(); });
    connect(&backend, &BackendReachability::lateChanged, this, [this] { emit serverLateChanged(isServerLate()); });
    update();
}

bool ConnectivityHelperService::isServerLate() const
{
    // Late only counts while the server is the reason for being offline, so a device without
    // network reports false here.
    return m_serverUnreachable && m_backend && m_backend->isLate();
}

void ConnectivityHelperService::apply(const QList<ConnectionKind>& kinds)
{
    m_deviceConnected = kinds.contains(ConnectionKind::Wifi) || kinds.contains(ConnectionKind::Mobile) ||
                        kinds.contains(ConnectionKind::Ethernet);
    update();
}

void ConnectivityHelperService::update()
{
    // With wifi up and the backend gone, serverUnreachable turns true and connected false. If wifi
    // then drops too, serverUnreachable returns to false while connected stays false, so only the
    // first block signals.
    const bool backendAnswers = !m_backend || m_backend->isReachable();
    const bool serverUnreachable = m_deviceConnected && !backendAnswers;
    if (serverUnreachable != m_serverUnreachable) {
        // Stored before the signals, because isServerLate reads it.
        m_serverUnreachable = serverUnreachable;
        emit serverLateChanged(isServerLate());
        emit serverUnreachableChanged(serverUnreachable);
    }
    const bool connected = m_deviceConnected && backendAnswers;
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
    Logger::info(QStringLiteral("Internet connection status changed: ") +
                 (connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected")));
    if (connected)
        Logger::info(QStringLiteral("Internet connection restored"));
    else
        Logger::warning(QStringLiteral("Internet connection lost"));
}

void ConnectivityHelperService::onStreamError(const QString& message)
{
    Logger::error(QStringLiteral("Connectivity stream error"), message);
}
