#pragma once

#include "platform/core/connectivity_platform.h"

#include <QCoroTask>
#include <QObject>

// The program's one observable "connected" flag, fed by the platform's
// connectivity changes. Only wifi, mobile and ethernet count as connected.
class ConnectivityHelperService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
public:
    explicit ConnectivityHelperService(ConnectivityPlatform& platform, QObject* parent = nullptr);

    // The process-wide instance over the shared platform source.
    static ConnectivityHelperService& instance();

    // Reads the current kinds, sets the flag, then follows every change.
    QCoro::Task<void> initialize();

    bool isConnected() const { return m_connected; }

signals:
    void connectedChanged(bool connected);

private:
    void apply(const QList<ConnectionKind>& kinds);
    void onStreamError(const QString& message);

    ConnectivityPlatform& m_platform;
    bool m_connected = true;
    bool m_following = false;
};
