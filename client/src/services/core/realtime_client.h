#pragma once

#include "services/core/realtime_change_channels.h"
#include "services/core/realtime_channel.h"
#include "services/core/realtime_table_streams.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <memory>

class BackendClient;
enum class AuthChangeEvent;

struct RealtimeClientOptions {
    int heartbeatIntervalMs = 30'000;
    int joinTimeoutMs = 10'000;
    // waits before opening a lost socket again, the last one repeated
    QList<int> reconnectAfterMs{1000, 2000, 5000, 10'000};
};

// The realtime side of the backend client: one WebSocket to
// "/realtime/v1/websocket" speaking the Phoenix channel protocol (vsn 1.0.0)
// as the hosted service does. Channels join with the signed-in session's
// access token (the anonymous key without one) and get every new token after
// a refresh. A heartbeat every heartbeatIntervalMs keeps the socket alive; one
// left unanswered until the next closes it. A lost socket is opened again
// while channels want to be joined.
//
//   auto channel = client.realtime().channel("public:buildings");
//   channel->onPostgresChanges({.table = "buildings"}, [](const QJsonObject& change) { ... });
//   channel->subscribe([](RealtimeSubscribeStatus status, const auto& error) { ... });
class RealtimeClient : public QObject, public IRealtimeTableStreams, public IRealtimeChangeChannels {
    Q_OBJECT
public:
    using Options = RealtimeClientOptions;

    explicit RealtimeClient(BackendClient& backend, Options options = {}, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // A channel on the topic "realtime:" + name, not yet joined.
    std::unique_ptr<RealtimeChannel> channel(const QString& name, RealtimeChannelConfig config = {});

    // A stream of a table's rows: an initial read plus every change after it.
    std::unique_ptr<TableStreamSubscription> openTableStream(const TableStreamQuery& query) override;
    std::unique_ptr<RealtimeSubscription> subscribeToChanges(const QString& channelName,
                                                             const PostgresChangesFilter& changes,
                                                             ChangeHandler onChange) override;
    std::unique_ptr<RealtimeSubscription> followChanges(const QString& channelName, const PostgresChangesFilter& changes,
                                                        ChangeHandler onChange, std::function<void()> onJoined) override;

    BackendClient& backend() { return m_backend; }
    QUrl socketUrl() const;
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The token channels join with.
    QString accessToken() const;
    const Options& options() const { return m_options; }

signals:
    void socketOpened();
    void socketLost(const QString& reason);

private:
    friend class RealtimeChannel;

    void attach(RealtimeChannel* channel);
    void detach(RealtimeChannel* channel);
    // Sends now or once the socket is open; returns the message's ref.
    QString push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& joinRef = {});
    QString nextRef();
    void ensureConnected();
    void openSocket();
    void onConnected();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void handleLoss(const QString& reason);
    void noteUnansweredOpen();
    void onText(const QString& text);
    void sendHeartbeat();
    void onAuthChanged(AuthChangeEvent event);
    RealtimeChannel* channelFor(const QString& topic, const QString& joinRef) const;

    BackendClient& m_backend;
    Options m_options;
    QWebSocket m_socket;
    bool m_socketActive = false;  // open() called and the socket not lost since
    bool m_opened = false;        // the socket of the last open() connected
    QTimer m_heartbeat;
    QString m_pendingHeartbeat;   // ref of the heartbeat not answered yet
    QTimer m_reconnect;
    int m_reconnectTries = 0;
    QStringList m_outbox;         // messages waiting for the socket
    QList<RealtimeChannel*> m_channels;
    quint64 m_ref = 0;
    quint64 m_streamCounter = 0;
};
