#pragma once

#include <chrono>

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>

class QTimer;

// The kinds of connection the platform can report.
enum class ConnectionKind { Wifi, Mobile, Ethernet, Vpn, Bluetooth, Other, None };

QString connectionKindName(ConnectionKind kind);

// The answer of a name look-up.
struct HostLookupResult {
    enum class Failure { None, Socket, Other };
    QList<QHostAddress> addresses;
    Failure failure = Failure::None;
    QString message;
};

// The platform's connectivity state: the current connection kinds, their
// changes, and the system's name resolution. One per process (shared());
// tests install a fake with setShared().
class ConnectivityPlatform : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual OwnedTask<QList<ConnectionKind>> checkConnectivity() = 0;
    virtual OwnedTask<HostLookupResult> lookupHost(QString host) = 0;

    static ConnectivityPlatform& shared();
    // Replaces the shared source (nullptr restores the system one). Not owned.
    static void setShared(ConnectivityPlatform* platform);

signals:
    void connectivityChanged(const QList<ConnectionKind>& kinds);
    void connectivityError(const QString& message);
};

// QNetworkInformation where a backend answers with a transport medium;
// otherwise the kinds of the interfaces that are up, followed by polling.
class SystemConnectivityPlatform : public ConnectivityPlatform {
    Q_OBJECT
public:
    explicit SystemConnectivityPlatform(QObject* parent = nullptr);
    static constexpr std::chrono::milliseconds kSystemServiceDelay{1000};

    OwnedTask<QList<ConnectionKind>> checkConnectivity() override;
    OwnedTask<HostLookupResult> lookupHost(QString host) override;

    QList<ConnectionKind> currentKinds() const;

    struct InterfaceState {
        QNetworkInterface::InterfaceFlags flags;
        QNetworkInterface::InterfaceType type;
    };
    // Kinds of the running, non-loopback interfaces; [None] when there are none.
    static QList<ConnectionKind> kindsFromInterfaces(const QList<InterfaceState>& interfaces);

private:
    void publishIfChanged();

    QTimer* m_poll = nullptr;
    QList<ConnectionKind> m_last;
};
