#pragma once

#include "platform/core/connectivity_platform.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class BackendReachability;

// The program's one observable "connected" flag, fed by the platform's
// connectivity changes (only wifi, mobile and ethernet count as connected)
// and by whether the backend answers: a device on a working network whose
// backend is out of reach is offline for the user as well.
class ConnectivityHelperService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
public:
    explicit ConnectivityHelperService(ConnectivityPlatform& platform, QObject* parent = nullptr);

    // The process-wide instance over the shared platform source.
    static ConnectivityHelperService& instance();

    // Reads the current kinds, sets the flag, then follows every change.
    OwnedTask<void> initialize();

    bool isConnected() const { return m_connected; }
    // Offline because the backend does not answer while the device has its
    // network: what the user is told then is the server, not the internet.
    bool isServerUnreachable() const { return m_serverUnreachable; }
    // Unreachable because it did not answer in time (it hangs).
    bool isServerLate() const;
    // Follows the backend's answers too (the registry's client).
    void watchBackend(BackendReachability& backend);

signals:
    // Told before the connected flag that goes with it changes.
    void serverUnreachableChanged(bool unreachable);
    void serverLateChanged(bool late);
    void connectedChanged(bool connected);

private:
    void apply(const QList<ConnectionKind>& kinds);
    void update();
    void onStreamError(const QString& message);

    ConnectivityPlatform& m_platform;
    QPointer<BackendReachability> m_backend;
    bool m_deviceConnected = true;
    bool m_connected = true;
    bool m_serverUnreachable = false;
    bool m_following = false;
};
