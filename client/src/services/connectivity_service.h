#pragma once

#include "platform/core/connectivity_platform.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// Answers on demand whether the internet is reachable: a connection kind is
// reported and a name look-up of a public host succeeds. Users create their
// own instance; all share the platform's connectivity source.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityService(QObject* parent = nullptr);
    ConnectivityService(ConnectivityPlatform& platform, QString lookupHost, QObject* parent = nullptr);

    // The host looked up: the setting CONNECTIVITY_CHECK_HOST of the environment
    // file (a machine without internet names its backend host), else a public name.
    static constexpr const char* lookupHostSetting = "CONNECTIVITY_CHECK_HOST";
    static QString configuredLookupHost();
    static void setConfiguredLookupHost(const QString& host);

    OwnedTask<bool> hasInternetConnection();
    OwnedTask<bool> verifyInternetAccess();
    OwnedTask<bool> isInternetStable();

signals:
    // The platform's connection kinds; a list equal to the previous one is left out.
    void connectivityChanged(const QList<ConnectionKind>& kinds);

private:
    void forward(const QList<ConnectionKind>& kinds);

    ConnectivityPlatform& m_platform;
    QString m_lookupHost;
    QList<ConnectionKind> m_lastKinds;
    bool m_haveLast = false;
};
