#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;
typedef struct pg_conn PGconn;

namespace backend::realtime {

// LISTENs on one notification channel with a connection of its own, driven by
// the event loop of its thread (no blocking waits). A lost connection is
// opened again a second later; notifications sent meanwhile are lost.
class ChangeListener : public QObject {
    Q_OBJECT
public:
    ChangeListener(QByteArray conninfo, QByteArray channel, QObject* parent = nullptr);
    ~ChangeListener() override;

    // Connects and listens; throws DbError when the first connection fails.
    void start();
    bool isListening() const;

signals:
    // What one read brought, in the order sent: under load often several.
    void notified(const QList<QByteArray>& payloads);

private:
    void connectAndListen();
    void readNotifications();
    void dropConnection();

    QByteArray m_conninfo;
    QByteArray m_channel;
    PGconn* m_conn = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_retry;
};

} // namespace backend::realtime
