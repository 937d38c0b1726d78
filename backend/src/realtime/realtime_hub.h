#pragma once

#include "auth/identity.h"
#include "db/db_pool.h"
#include "realtime/change_delivery.h"
#include "realtime/channel_rights.h"
#include "realtime/change_filter.h"
#include "realtime/phoenix_wire.h"
#include "rest/schema_cache.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpSocket;
class QThread;
class QWebSocket;

namespace backend::realtime {

class ChangeListener;
class SocketHost;

struct HubOptions {
    // A socket that sends nothing (heartbeats included) for this long is closed.
    int heartbeatTimeoutMs = 60000;
    int maxChannelsPerSocket = 100;
    // A larger message from a client closes its socket (1009, too big).
    int maxMessageBytes = 1 << 20;
    // Threads the sockets are served on, and connections a change's checks
    // are spread over; 0: from the number of cores.
    int socketThreads = 0;
    int checkConnections = 0;
    // Nice value of the threads a change passes on its way to the sockets
    // (the hub's, the sockets' and the checks'): under a busy table interface
    // it waits less for a core at each. Lowering it needs the right to; without
    // that they stay as they are. 0: left alone.
    int deliveryNice = -10;
};

// /realtime/v1/websocket: the Phoenix channel protocol (vsn 1.0.0 and 2.0.0,
// see phoenix_wire.h) as the hosted realtime service speaks it: phx_join
// with config.postgres_changes, broadcast and presence; phx_reply,
// phx_leave, phx_close, heartbeat, access_token; postgres_changes events;
// system messages. Row changes come from the change trigger through LISTEN;
// each is checked as each subscriber, its subscribers' checks spread over
// several connections, and its events are made and sent off the hub's
// thread; changes that arrive together are checked together; each socket
// numbers its changes so they arrive in order (see SocketHost). Broadcast and presence live in memory.
//
// Sockets are served on socket threads of the hub's own, from the handshake
// on; their signals reach the hub queued, and everything sent to them is
// queued to their thread. All state of the hub is touched on the hub's
// thread only.
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    using SchemaSource = std::function<std::shared_ptr<const SchemaCache>()>;

    RealtimeHub(QByteArray conninfo, QByteArray jwtSecret, SchemaSource schema, HubOptions options = {},
                QObject* parent = nullptr);
    ~RealtimeHub() override;

    // Starts listening for row changes, on the hub's thread (which takes the
    // delivery's nice value, as do the threads made here); throws DbError.
    void start();
    // Takes a connection whose WebSocket handshake is still unread, on its
    // own thread (a listener's); it moves to one of the socket threads.
    void upgrade(QTcpSocket* socket);
    // Reads again which tables send their changes (after migrations at run time).
    void reloadStreamedTables();

    int socketCount() const { return int(m_clients.size()); }

    // A broadcast sent over HTTP (/realtime/v1/api/broadcast), already let
    // through: to every channel of the topic of the same kind (public or private).
    struct ApiBroadcast {
        QString subTopic;   // the channel's name without "realtime:"
        QString event;
        QJsonValue payload;
        std::optional<QByteArray> binaryPayload;
        bool isPrivate = false;
    };
    // From any thread; delivered on the hub's.
    void broadcastFromApi(QList<ApiBroadcast> messages);

private:
    struct Channel;
    struct Client;

    // A freshly upgraded socket, on its host's thread.
    void accept(SocketHost& host, std::unique_ptr<QWebSocket> socket);
    void adopt(const std::shared_ptr<Client>& client);
    void onFrame(quint64 clientId, const QByteArray& frame, bool binary);
    void onMessage(Client* client, const WireMessage& message);
    void onChanges(const QList<QByteArray>& payloads);
    // The channels of an account whose session ended or whose rights changed
    // are looked at again: an ended session closes them, a new role makes the
    // client join again under it.
    void onAccountChange(const QString& userId, const QString& sessionId);
    // The identity a channel's token stands for as the account is now;
    // throws IdentityError (an ended session), DbError (no answer).
    Identity currentIdentity(const Identity& identity);
    // Changes of one table and kind, in their order, to their subscribers' checks.
    void dispatch(const QList<QJsonObject>& changes);
    void join(Client* client, const QString& topic, const QJsonObject& payload, const QJsonValue& ref,
              const QJsonValue& joinRef);
    void leave(Channel* channel, bool tellClient);
    void updateToken(Channel* channel, const QJsonObject& payload);
    void broadcast(Channel* channel, const WireMessage& message);
    // One broadcast ({type, event, payload}) to the channels of a topic that
    // may receive it (not to skip).
    void deliver(const QString& topic, bool isPrivate, const QJsonObject& payload,
                 const std::optional<QByteArray>& binaryPayload, const Channel* skip);
    // The caller's rights on a private channel, asked on the hub's connection; throws DbError.
    ChannelRights channelRights(const Identity& identity, const QString& subTopic);
    void presence(Channel* channel, const QJsonObject& payload, const QJsonValue& ref);
    void scheduleExpiry(Channel* channel);
    void shutDown(Channel* channel, const QString& message);
    void drop(Client* client);

    // Holds what is sent to one client until the end of the scope, then
    // hands it to the socket's thread in one piece (a join's reply and the
    // messages after it reach the peer together, as from one thread).
    class HeldFrames {
    public:
        HeldFrames(RealtimeHub& hub, Client* client);
        ~HeldFrames();

    private:
        RealtimeHub& m_hub;
    };
    void sendText(Client* client, const QByteArray& text);
    void sendBinary(Client* client, const QByteArray& frame);
    void send(Client* client, const QString& topic, const QString& event, const QByteArray& payloadJson,
              const QJsonValue& ref, const QJsonValue& joinRef);
    void reply(Client* client, const QString& topic, const QJsonValue& ref, const QJsonValue& joinRef, bool ok,
               const QJsonObject& response);
    void push(Channel* channel, const QString& event, const QJsonObject& payload);
    void push(Channel* channel, const QString& event, const QByteArray& payloadJson);
    void pushSystem(Channel* channel, const QString& extension, bool ok, const QString& message);
    void presenceDiff(const QString& topic, bool isPrivate, const QJsonObject& joins, const QJsonObject& leaves);
    QJsonObject presenceState(const QString& topic, bool isPrivate) const;
    // The channels of a topic of one kind: public and private channels of one name are apart.
    QList<Channel*> channelsOf(const QString& topic, bool isPrivate) const;

    QByteArray m_conninfo;
    QByteArray m_secret;
    SchemaSource m_schema;
    HubOptions m_options;
    IdentityResolver m_identities;
    std::unique_ptr<ChangeListener> m_listener;
    std::unique_ptr<DbPool> m_checks;
    std::unique_ptr<PgConnection> m_accounts;  // on the hub's thread: the sessions of joining channels
    std::shared_ptr<TableAccessCache> m_tableAccess = newTableAccessCache();  // for all the check connections
    int m_checkConnections = 1;
    std::vector<std::unique_ptr<QThread>> m_socketThreads;
    std::vector<SocketHost*> m_hosts;  // one on each socket thread, deleted there
    std::atomic<unsigned> m_nextHost{0};
    QSet<QString> m_streamedTables;  // "schema.table"
    QHash<quint64, std::shared_ptr<Client>> m_clients;  // by serial
    std::atomic<quint64> m_nextClient{1};
    QHash<quint64, Channel*> m_channels;
    quint64 m_nextChannel = 1;
    int m_nextBinding = 1;
    Client* m_holdingFor = nullptr;
    QList<QPair<bool, QByteArray>> m_held;  // binary?, frame
};

} // namespace backend::realtime
