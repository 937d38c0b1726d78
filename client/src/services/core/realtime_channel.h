#pragma once

#include "services/core/realtime_change_channels.h"
#include "utils/app_exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class RealtimeClient;

// How a subscription of a channel turned out, as the channel reports it to
// its owner: joined, failed, no answer in time, or closed by the server.
enum class RealtimeSubscribeStatus { subscribed, channelError, timedOut, closed };

QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status);

// The failure of a channel subscription. Its text form,
// "RealtimeSubscribeException(status: channelError, details: ...)", names the
// kind and carries the server's own words (the supervisor reads both).
class RealtimeSubscribeException : public AppException {
public:
    RealtimeSubscribeException(RealtimeSubscribeStatus status, QString details);
    RealtimeSubscribeStatus status() const { return m_status; }
    const QString& details() const { return m_details; }
    QString toString() const override;

private:
    RealtimeSubscribeStatus m_status;
    QString m_details;
};

struct RealtimeChannelConfig {
    bool broadcastSelf = false; // our own broadcasts come back to us
    bool broadcastAck = false;  // the server confirms each broadcast
    QString presenceKey;        // empty: the server picks one
};

// One channel of the realtime service (a Phoenix topic "realtime:<name>"):
// postgres changes of tables, broadcast messages and presence. Made by
// RealtimeClient::channel(); destroying it leaves the topic. Handlers are set
// before subscribe(). A channel that loses the socket reports channelError
// and joins again by itself when the client's socket is back; one the server
// closes (an expired token, a replacing join) stays closed.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    enum class State { closed, joining, joined, errored };

    using StatusCallback =
        std::function<void(RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error)>;
    using PayloadHandler = std::function<void(const QJsonObject& payload)>;
    // key, the metas the key has now, the metas that joined or left
    using PresenceHandler =
        std::function<void(const QString& key, const QJsonArray& currentMetas, const QJsonArray& changedMetas)>;

    ~RealtimeChannel() override;

    const QString& topic() const { return m_topic; }
    State state() const { return m_state; }

    // The payload of a change: {schema, table, commit_timestamp, eventType,
    // new, old, errors}; new and old are empty objects where the change has none.
    RealtimeChannel& onPostgresChanges(const PostgresChangesFilter& filter, PayloadHandler handler);
    // The whole broadcast message {type, event, payload}; event "*" takes every one.
    RealtimeChannel& onBroadcast(const QString& event, PayloadHandler handler);
    RealtimeChannel& onPresenceSync(std::function<void()> handler);
    RealtimeChannel& onPresenceJoin(PresenceHandler handler);
    RealtimeChannel& onPresenceLeave(PresenceHandler handler);

    // Joins (opening the client's socket when needed); callback hears every
    // outcome, also those of later joins after a lost socket.
    void subscribe(StatusCallback callback = {});
    // Leaves; no callback runs afterwards.
    void unsubscribe();

    // false while the channel is not joined
    bool sendBroadcast(const QString& event, const QJsonObject& payload);
    bool track(const QJsonObject& meta);
    bool untrack();
    // key -> metas
    const QMap<QString, QJsonArray>& presenceState() const { return m_presence; }

private:
    friend class RealtimeClient;

    struct ChangeBinding {
        PostgresChangesFilter filter;
        PayloadHandler handler;
        int serverId = -1;
    };

    RealtimeChannel(RealtimeClient* client, QString name, RealtimeChannelConfig config);

    void join();
    QJsonObject joinPayload() const;
    void handleMessage(const QString& event, const QJsonObject& payload, const QJsonValue& ref);
    void handleJoinReply(const QJsonObject& payload);
    void handleSystem(const QJsonObject& payload);
    void handleServerClose();
    void socketLost(const QString& reason);
    void sendAccessToken(const QString& token);
    void fail(RealtimeSubscribeStatus status, const QString& details);
    void report(RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error);
    void dispatchChange(const QJsonObject& payload);
    void dispatchBroadcast(const QJsonObject& payload);
    void applyPresenceState(const QJsonObject& payload);
    void applyPresenceDiff(const QJsonObject& joins, const QJsonObject& leaves);
    bool pushEvent(const QString& event, const QJsonObject& payload);

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    RealtimeChannelConfig m_config;
    State m_state = State::closed;
    bool m_rejoinWanted = false;   // joins again when the socket is back
    bool m_joinRefused = false;    // joins again with the next token
    QString m_joinRef;
    QString m_pendingCloseReason;  // a system error the server sent before closing
    QTimer m_joinTimeout;
    StatusCallback m_statusCallback;
    QList<ChangeBinding> m_changes;
    QList<std::pair<QString, PayloadHandler>> m_broadcasts;
    std::function<void()> m_presenceSync;
    PresenceHandler m_presenceJoin;
    PresenceHandler m_presenceLeave;
    QMap<QString, QJsonArray> m_presence;
};
