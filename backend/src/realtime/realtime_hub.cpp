/*
 * Serves Phoenix channels over WebSockets: clients join topics, exchange broadcasts and presence,
 * and receive database changes. Sockets live on a few threads of their own, while clients and
 * channels are kept on the hub's thread, and the two sides reach each other through posted calls.
 * A frame goes through onFrame and onMessage to the handler of its event, and answers return
 * through sendText or sendBinary. Database changes arrive in onChanges, are grouped by dispatch,
 * checked on pooled connections and handed straight to the sockets. start() must run before
 * upgrade(), and leave() is where a channel ends while the hub runs.
 */
#include "realtime/realtime_hub.h"

#include "realtime/presence_identity.h"

#include "auth/jwt.h"
#include "realtime/change_listener.h"
#include "realtime/socket_host.h"
#include "realtime/thread_priority.h"
#include "util/handoff.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QThread>
#include <QUuid>
#include <QWebSocket>
#include <QTcpSocket>

#include <utility>

#include <pthread.h>

namespace backend::realtime {

// Owned by its client's channels map; the hub's m_channels holds a bare pointer to it under the
// serial. leave() takes it out of both, so a Channel* must not be used after leave() or
// shutDown().
struct RealtimeHub::Channel {
    quint64 serial = 0;
    Client* client = nullptr;
    QString topic;
    QJsonValue joinRef;
    Identity identity;
    qint64 expiresAtMs = 0;  // when the channel's token runs out; 0: never
    QTimer expiry;
    QList<ChangeBinding> bindings;
    // Fixed at the join. Two channels of a topic with the same key show up as one presence entry
    // with two metas.
    QString presenceKey;
    bool broadcastSelf = false;
    bool broadcastAck = false;
    bool isPrivate = false;   // config.private: let in by the row rules of realtime.messages
    ChannelRights rights;     // of a private channel, as they stood at its join
    QString presenceRef;      // of the tracked meta; empty while not tracking
    QJsonObject presenceMeta;
    // read by the socket's thread before each change event of the channel
    std::shared_ptr<std::atomic<bool>> joined = std::make_shared<std::atomic<bool>>(true);
};

// Made in accept() and used on the hub's thread from adopt() on. Callbacks from the socket carry
// the serial and look the client up again, since it may have been dropped before they run.
struct RealtimeHub::Client {
    quint64 serial = 0;
    QWebSocket* socket = nullptr;  // on its listener's thread; deleted later, when the client is dropped
    Protocol protocol = Protocol::V1;
    QByteArray apiKey;
    std::unique_ptr<QTimer> heartbeat;  // made on the hub's thread
    std::map<QString, std::unique_ptr<Channel>> channels;  // by topic
    SocketHost* host = nullptr;  // on the socket's thread
    // Raised by dispatch() when it reserves numbers for coming changes, so the parts of one change
    // can be matched in whatever order they finish.
    quint64 changes = 0;         // numbered for this socket so far
};

namespace {

// Texts of the hosted service that the program's realtime supervisor tells apart.
QString expiredText(qint64 secondsAgo)
{
    // A token with exp 1000 seen at 1042 gives "42 seconds ago"; a negative difference is shown as
    // 0.
    return QStringLiteral("Token has expired %1 seconds ago").arg(std::max<qint64>(0, secondsAgo));
}

const QString kInvalidJoinToken = QStringLiteral("Invalid JWT Token");
const QString kEndedSession = QStringLiteral("Invalid JWT Token: the session has ended");
const QString kChangedAccount = QStringLiteral("Invalid JWT Token: the account's rights have changed");
const QString kInvalidNewToken = QStringLiteral("Received an invalid access token from client");

// The channel name inside a topic ("realtime:public:buildings" -> "public:buildings").
QString subTopic(const QString& topic)
{
    // The prefix is 9 characters long; a topic without it is returned whole.
    return topic.startsWith(QLatin1String("realtime:")) ? topic.mid(9) : topic;
}

// Runs f on the socket's thread (at once when that is this one).
template <typename F>
void onSocketThread(QWebSocket* socket, F f)
{
    postTo(socket, std::move(f), Qt::AutoConnection);
}

// Closes with a code and reason; a peer that never answers the close is cut off.
void closeSocket(QWebSocket* socket, QWebSocketProtocol::CloseCode code, const QString& reason)
{
    // The timer has the socket as its context, so it is dropped if the socket is deleted within
    // the five seconds.
    onSocketThread(socket, [socket, code, reason] {
        socket->close(code, reason);
        QTimer::singleShot(5000, socket, &QWebSocket::abort);
    });
}

// Where the events of a change for one channel go, as the channel stood when
// the change came.
struct Recipient {
    // Copied out of the channel because the checks run on other threads, where the channel may
    // already be gone; the shared joined flag still tells that it has left.
    quint64 client = 0;
    SocketHost* host = nullptr;
    Protocol protocol = Protocol::V1;
    QString topic;
    QJsonValue joinRef;  // as pushes carry it: 2.0.0 only
    std::shared_ptr<const std::atomic<bool>> joined;
};

// Some of the subscribers of changes that came together, whose checks run on
// a connection of their own. Their events go to the sockets' threads as soon
// as these are done, without waiting for the other parts; each socket puts
// the parts of a change together and keeps its changes in order.
struct ChangePart {
    struct Socket {
        SocketHost* host = nullptr;
        quint64 firstSequence = 0;  // of the first change; the others follow on
        int parts = 1;              // of each change that carry events for the socket
    };
    QList<ChangeTarget> targets;
    std::shared_ptr<TableAccessCache> tableAccess;
    QHash<quint64, Recipient> recipients;  // by channel
    QHash<quint64, Socket> sockets;        // by client

    // Runs on a thread of the check pool. deliverChanges gives a list of deliveries for each
    // change, in the order of the changes, and these are encoded here for the client's protocol,
    // so the socket's thread gets finished frames. The thread's name is set once per thread and
    // just fits the 15 characters Linux allows.
    void run(PgConnection& db, const QList<QJsonObject>& changes) const
    {
        // told apart from the other database threads in top and ps
        thread_local const bool named = pthread_setname_np(pthread_self(), "realtime checks") == 0;
        (void)named;
        const QList<QList<ChangeDelivery>> deliveries = deliverChanges(db, changes, targets, tableAccess.get());
        // every socket of the part hears of every change, with events or without
        QHash<SocketHost*, QList<SocketChange>> byHost;
        // With firstSequence 5 and three changes, i runs from 0 to 2 and the socket gets the
        // numbers 5, 6 and 7.
        for (qsizetype i = 0; i < changes.size(); ++i) {
            QHash<quint64, QList<ChangeFrame>> frames;  // by client
            for (const ChangeDelivery& delivery : deliveries.value(i)) {
                const Recipient to = recipients.value(delivery.channel);
                frames[to.client].append({to.joined, encodeText(to.protocol, to.topic,
                                                                QStringLiteral("postgres_changes"), delivery.payload,
                                                                QJsonValue::Null, to.joinRef)});
            }
            // A client without frames for this change still gets an entry with its number and an
            // empty list, so its numbers have no gaps and the part can be counted.
            for (auto it = sockets.cbegin(); it != sockets.cend(); ++it)
                byHost[it->host].append(
                    {it.key(), it->firstSequence + quint64(i), it->parts, frames.value(it.key())});
        }
        // One posted call per host carries the whole batch for its sockets.
        for (auto it = byHost.begin(); it != byHost.end(); ++it)
            postTo(it.key(), [host = it.key(), changes = std::move(it.value())] { host->deliver(changes); });
    }
};

// Changes that came together are checked together while they follow one table
// the same way, up to this many: one round trip and one hand-off for them all.
constexpr qsizetype kMostChangesTogether = 32;

// A wanted count above 0 is taken as it is. Otherwise it comes from the cores: with perCores 4 and
// most 4, 2 cores give 0, raised to 1; 8 cores give 2; 32 cores give 8, cut to 4.
int fromCores(int wanted, int perCores, int most)
{
    return wanted > 0 ? wanted : std::clamp(QThread::idealThreadCount() / perCores, 1, most);
}

QString newPresenceRef()
{
    // 9 bytes make exactly 12 base64 characters, so the ref carries no padding.
    QByteArray bytes(9, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

RealtimeHub::RealtimeHub(QByteArray conninfo, QByteArray jwtSecret, SchemaSource schema, HubOptions options,
                         QObject* parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_secret(std::move(jwtSecret)), m_schema(std::move(schema)),
      m_options(options), m_identities(m_secret)
{
}

// Takes things down in a fixed order: no new sockets, no further checks, then the clients, the
// hosts and at last the threads, whose event loops are needed until then to run the earlier steps.
RealtimeHub::~RealtimeHub()
{
    // sockets still in their handshake find no hub
    for (SocketHost* host : m_hosts)
        runOnThreadAndWait(host, [host] { host->stopTaking(); });
    // no change is sent after this; those handed over already go out first
    if (m_checks)
        m_checks->shutdown();
    // The copy keeps the clients alive after the map is cleared.
    const auto clients = m_clients.values();
    m_clients.clear();
    for (const auto& client : clients) {
        // Cleared without leave(), so no phx_close or presence_diff goes out while the hub ends.
        client->channels.clear();
        QWebSocket* socket = client->socket;
        auto end = [socket, host = client->host, id = client->serial] {
            host->remove(id);
            socket->abort();
            delete socket;
        };
        // A thread that waits for its own event loop would never go on, so on the socket's thread
        // the work is done directly.
        if (socket->thread() == QThread::currentThread())
            end();
        else
            runOnThreadAndWait(socket, end);
    }
    // Hosts are deleted on their own threads, while those still run an event loop, because a
    // QObject is to be destroyed in the thread it lives in.
    for (SocketHost* host : m_hosts)
        runOnThreadAndWait(host, [host] { delete host; });
    for (const auto& thread : m_socketThreads) {
        // quit ends the event loop and wait blocks until the thread is done, as a QThread must not
        // be destroyed while it runs.
        thread->quit();
        thread->wait();
    }
}

// The order matters: the streamed tables, the socket hosts and the check pool are there before the
// listener can bring the first change.
void RealtimeHub::start()
{
    // before the threads below are made: they inherit it
    if (m_options.deliveryNice != 0 && !setThreadNice(m_options.deliveryNice))
        qInfo("realtime: changes are delivered at the table interface's priority (no right to nice %d)",
              m_options.deliveryNice);
    reloadStreamedTables();
    for (int i = fromCores(m_options.socketThreads, 4, 4); i > 0; --i) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("realtime sockets"));
        SocketHost::Hooks hooks;
        // Runs accept() in the calling thread, while the other two hooks post to the hub's thread,
        // where the clients are kept.
        hooks.upgraded = [this](SocketHost& at, std::unique_ptr<QWebSocket> socket) { accept(at, std::move(socket)); };
        hooks.received = [this](quint64 id, const QByteArray& frame, bool binary) {
            postTo(this, [this, id, frame, binary] { onFrame(id, frame, binary); });
        };
        // The client is looked up by its id once the call reaches the hub's thread, since it may
        // have been dropped in the meantime.
        hooks.disconnected = [this](quint64 id) {
            postTo(this, [this, id] {
                if (const auto client = m_clients.value(id))
                    drop(client.get());
            });
        };
        // No parent is given, since Qt does not move an object that has one to another thread.
        auto* host = new SocketHost(std::move(hooks));
        host->moveToThread(thread.get());
        thread->start();
        m_hosts.push_back(host);
        m_socketThreads.push_back(std::move(thread));
    }
    // more than a change's parts, so under load a change's checks need not
    // wait for the one before it to finish
    m_checkConnections = fromCores(m_options.checkConnections, 2, 8);
    m_checks = std::make_unique<DbPool>(m_conninfo, m_checkConnections);
    m_listener = std::make_unique<ChangeListener>(m_conninfo, "realtime_changes");
    // Connected before start(), so no notification comes in without a receiver.
    connect(m_listener.get(), &ChangeListener::notified, this, &RealtimeHub::onChanges);
    m_listener->start();
}

// Refills the set of tables that can announce changes: those with a trigger named
// realtime_changes. Entries have the form "schema.table", the same form join() builds to look up a
// binding's table.
void RealtimeHub::reloadStreamedTables()
{
    PgConnection db(m_conninfo);
    const PgResult r = db.exec("SELECT n.nspname || '.' || c.relname FROM pg_trigger t "
                               "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE t.tgname = 'realtime_changes'");
    m_streamedTables.clear();
    for (int i = 0; i < r.rows(); ++i)
        m_streamedTables.insert(r.text(i, 0));
}

// Hands connections to the hosts in turn: with two hosts the counter values 0, 1 and 2 pick the
// first, the second and the first again. start() must have made a host before this, as the modulo
// needs a count above 0.
void RealtimeHub::upgrade(QTcpSocket* socket)
{
    SocketHost* host = m_hosts[m_nextHost++ % m_hosts.size()];
    // An object with a parent cannot change threads. After the move the socket belongs to the
    // host's thread, so the handshake is posted there.
    socket->setParent(nullptr);
    socket->moveToThread(host->thread());
    postTo(host, [host, socket] { host->handshake(socket); });
}

// Checks the query of an upgraded socket and turns the socket into a client. The apikey must be a
// valid token that stands for no user; a user's own token is refused as a key. If key and version
// are both wrong, the key is reported.
void RealtimeHub::accept(SocketHost& host, std::unique_ptr<QWebSocket> owned)
{
    // From here nothing owns the socket automatically: a refused one deletes itself on disconnect,
    // an accepted one is deleted by drop() or by the hub's destructor.
    QWebSocket* socket = owned.release();
    const QUrlQuery query(socket->requestUrl());
    const QByteArray apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
    const QString vsn = query.queryItemValue(QStringLiteral("vsn"));
    QString refusal;
    try {
        if (m_identities.fromToken(apiKey, QDateTime::currentSecsSinceEpoch()).isUser())
            refusal = QStringLiteral("Invalid API key");
    } catch (const IdentityError&) {
        refusal = apiKey.isEmpty() ? QStringLiteral("No API key found in request") : QStringLiteral("Invalid API key");
    }
    const std::optional<Protocol> protocol = protocolOf(vsn);
    if (refusal.isEmpty() && !protocol)
        refusal = QStringLiteral("Unsupported protocol version ") + vsn;
    if (!refusal.isEmpty()) {
        // closed once the upgrade has settled; a handshake cannot be refused here
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(0, socket, [socket, refusal] {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal);
        });
        QTimer::singleShot(5000, socket, &QWebSocket::abort);  // a peer that never answers the close
        return;
    }

    auto client = std::make_shared<Client>();
    client->serial = m_nextClient++;
    client->socket = socket;
    client->host = &host;
    client->protocol = *protocol;
    client->apiKey = apiKey;
    // Qt turns larger incoming messages away itself, before they could reach onFrame().
    socket->setMaxAllowedIncomingMessageSize(quint64(m_options.maxMessageBytes));
    // Watched here, before the socket reads anything more; the hub takes the
    // frames on its thread, after the client is adopted (queued first).
    host.watch(client->serial, socket);
    postTo(this, [this, client] { adopt(client); });
}

// Runs on the hub's thread and finishes the client there, as a QTimer works in the thread it lives
// in. The heartbeat is single shot and onFrame() starts it anew, so it fires after
// heartbeatTimeoutMs without a frame.
void RealtimeHub::adopt(const std::shared_ptr<Client>& client)
{
    client->heartbeat = std::make_unique<QTimer>();
    client->heartbeat->setSingleShot(true);
    client->heartbeat->setInterval(m_options.heartbeatTimeoutMs);
    QWebSocket* socket = client->socket;
    connect(client->heartbeat.get(), &QTimer::timeout, this, [socket] {
        closeSocket(socket, QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
    });
    m_clients.insert(client->serial, client);
    client->heartbeat->start();
    // gone before it was adopted
    onSocketThread(socket, [this, socket, id = client->serial] {
        // The state is read on the socket's thread and the drop goes back to the hub's. If the
        // disconnected hook has posted a drop as well, the second one finds no client and does
        // nothing.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            postTo(this, [this, id] {
                if (const auto client = m_clients.value(id))
                    drop(client.get());
            }, Qt::AutoConnection);
    });
}

// Ends a client and its channels. A second call for a client already taken out of the map returns
// at once.
void RealtimeHub::drop(Client* client)
{
    const auto found = m_clients.find(client->serial);
    if (found == m_clients.end())
        return;
    // The map may hold the last reference, and client is still used below.
    const std::shared_ptr<Client> keep = found.value();
    m_clients.erase(found);
    // leave() erases from client->channels, so the pointers are collected before the first channel
    // goes.
    QList<Channel*> channels;
    for (const auto& [topic, channel] : client->channels)
        channels.append(channel.get());
    // The connection is ending, so the client gets no phx_close; other members still get the
    // presence_diff of what it tracked.
    for (Channel* channel : channels)
        leave(channel, false);
    client->heartbeat->stop();
    // The host and the socket belong to the socket's thread, so neither is touched here: one step
    // is posted there and deleteLater defers the other.
    postTo(client->host, [host = client->host, id = client->serial] { host->remove(id); });
    client->socket->deleteLater();
}

// While one of these lives, frames for its client are collected in m_held and go out in one
// hand-off at its end, in their order; frames for other clients are not delayed. There is a single
// m_holdingFor, so two of these must not overlap.
RealtimeHub::HeldFrames::HeldFrames(RealtimeHub& hub, Client* client) : m_hub(hub)
{
    m_hub.m_holdingFor = client;
}

RealtimeHub::HeldFrames::~HeldFrames()
{
    Client* client = m_hub.m_holdingFor;
    m_hub.m_holdingFor = nullptr;
    if (m_hub.m_held.isEmpty())
        return;
    // exchange leaves m_held empty for the next holder while the frames travel to the socket's
    // thread. The client must still exist here, though the channel that caused the frames need
    // not.
    onSocketThread(client->socket, [socket = client->socket, frames = std::exchange(m_hub.m_held, {})] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        for (const auto& [binary, frame] : frames) {
            if (binary)
                socket->sendBinaryMessage(frame);
            else
                socket->sendTextMessage(QString::fromUtf8(frame));
        }
    });
}

// Called on the hub's thread. The text is held while a HeldFrames is active for this client, else
// posted to the socket's thread, where it is dropped if the connection is no longer open.
void RealtimeHub::sendText(Client* client, const QByteArray& text)
{
    if (client == m_holdingFor) {
        m_held.append({false, text});
        return;
    }
    onSocketThread(client->socket, [socket = client->socket, text] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->sendTextMessage(QString::fromUtf8(text));
    });
}

// Follows the same path as sendText(); the flag stored with a held frame tells the two kinds apart
// when they are sent, so text and binary frames keep their common order.
void RealtimeHub::sendBinary(Client* client, const QByteArray& frame)
{
    if (client == m_holdingFor) {
        m_held.append({true, frame});
        return;
    }
    onSocketThread(client->socket, [socket = client->socket, frame] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->sendBinaryMessage(frame);
    });
}

void RealtimeHub::send(Client* client, const QString& topic, const QString& event, const QByteArray& payloadJson,
                       const QJsonValue& ref, const QJsonValue& joinRef)
{
    sendText(client, encodeText(client->protocol, topic, event, payloadJson, ref, joinRef));
}

void RealtimeHub::reply(Client* client, const QString& topic, const QJsonValue& ref, const QJsonValue& joinRef,
                        bool ok, const QJsonObject& response)
{
    send(client, topic, QStringLiteral("phx_reply"),
         jsonText(QJsonObject{{"status", ok ? "ok" : "error"}, {"response", response}}), ref, joinRef);
}

void RealtimeHub::push(Channel* channel, const QString& event, const QJsonObject& payload)
{
    push(channel, event, jsonText(payload));
}

void RealtimeHub::push(Channel* channel, const QString& event, const QByteArray& payloadJson)
{
    // 1.0.0 pushes carry no join_ref; 2.0.0 clients check it against their join
    const QJsonValue joinRef = channel->client->protocol == Protocol::V2 ? channel->joinRef : QJsonValue();
    // The ref is null because a push answers no request.
    send(channel->client, channel->topic, event, payloadJson, QJsonValue::Null, joinRef);
}

void RealtimeHub::pushSystem(Channel* channel, const QString& extension, bool ok, const QString& message)
{
    push(channel, QStringLiteral("system"),
         QJsonObject{{"extension", extension},
                     {"status", ok ? "ok" : "error"},
                     {"message", message},
                     {"channel", subTopic(channel->topic)}});
}

// Private and public channels of the same topic are kept apart, so neither hears the other. The
// result is a list of its own, found by going through the channels of all clients.
QList<RealtimeHub::Channel*> RealtimeHub::channelsOf(const QString& topic, bool isPrivate) const
{
    QList<Channel*> out;
    for (Channel* channel : m_channels)
        if (channel->topic == topic && channel->isPrivate == isPrivate)
            out.append(channel);
    return out;
}

void RealtimeHub::onFrame(quint64 clientId, const QByteArray& frame, bool binary)
{
    const auto client = m_clients.value(clientId);
    if (!client)
        return;  // dropped meanwhile
    // Any frame counts as a sign of life, even one that cannot be decoded.
    client->heartbeat->start();
    // A binary frame under 1.0.0 leaves this empty and is ignored.
    std::optional<WireMessage> message;
    if (!binary)
        message = decodeText(client->protocol, frame);
    else if (client->protocol == Protocol::V2)
        message = decodeBinary(frame);
    if (!message)
        return;  // not a message of this protocol
    onMessage(client.get(), *message);
}

// Routes a message by its topic and event. A heartbeat belongs to no channel and a join has none
// yet, so both are handled before the lookup; the other events need a joined topic.
void RealtimeHub::onMessage(Client* client, const WireMessage& message)
{
    const QString& topic = message.topic;
    const QString& event = message.event;
    const QJsonObject payload = message.payload.toObject();
    const QJsonValue& ref = message.ref;
    const QJsonValue& joinRef = message.joinRef;

    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        reply(client, topic, ref, joinRef, true, {});
        return;
    }
    if (event == QLatin1String("phx_join")) {
        join(client, topic, payload, ref, joinRef);
        return;
    }
    const auto found = client->channels.find(topic);
    if (found == client->channels.end()) {
        reply(client, topic, ref, joinRef, false, {{"reason", "unmatched topic"}});
        return;
    }
    Channel* channel = found->second.get();
    if (event == QLatin1String("phx_leave")) {
        // Answered before the leave, which then sends no phx_close: the reply already tells the
        // client.
        reply(client, topic, ref, joinRef, true, {});
        leave(channel, false);
    } else if (event == QLatin1String("access_token")) {
        updateToken(channel, payload);
    } else if (event == QLatin1String("broadcast")) {
        broadcast(channel, message);
    } else if (event == QLatin1String("presence")) {
        presence(channel, payload, ref);
    } else {
        reply(client, topic, ref, joinRef, false, {{"reason", QStringLiteral("unknown event: ") + event}});
    }
}

// Makes the checks that can refuse the join first, then replies ok, registers the channel and
// pushes presence_state and the system messages. Until the registration the new channel lives in a
// local unique_ptr, so an early return leaves nothing of it behind.
void RealtimeHub::join(Client* client, const QString& topic, const QJsonObject& payload, const QJsonValue& ref,
                       const QJsonValue& joinRef)
{
    const HeldFrames held(*this, client);
    auto refuse = [&](const QString& reason) { reply(client, topic, ref, joinRef, false, {{"reason", reason}}); };
    if (topic.isEmpty())
        return refuse(QStringLiteral("a topic is required"));
    // Leaving first also frees the old channel's place, so a rejoin passes the limit below even
    // when the socket is full. The old channel is gone even if the new join is then refused.
    if (const auto existing = client->channels.find(topic); existing != client->channels.end())
        leave(existing->second.get(), true);  // a second join replaces the first
    if (int(client->channels.size()) >= m_options.maxChannelsPerSocket)
        return refuse(QStringLiteral("Too many channels"));

    QByteArray token = payload.value("access_token").toString().toUtf8();
    // A join without a token of its own goes by the API key the socket was opened with.
    if (token.isEmpty())
        token = client->apiKey;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Verified here first because an expired token gets a text of its own with the seconds;
    // fromToken below turns a token it cannot accept into an error.
    const jwt::Verified verified = jwt::verify(token, m_secret, now);
    if (verified.status == jwt::Status::Expired)
        return refuse(expiredText(now - qint64(verified.claims.value("exp").toDouble())));
    Identity identity;
    try {
        identity = m_identities.fromToken(token, now);
    } catch (const IdentityError&) {
        return refuse(kInvalidJoinToken);
    }
    // For a user the token alone is not enough: the session is looked up in the database, and a
    // lookup that fails refuses the join too.
    try {
        identity = currentIdentity(identity);
    } catch (const IdentityError&) {
        return refuse(kEndedSession);
    } catch (const DbError& e) {
        qWarning("realtime: cannot look up a joining session: %s", e.what());
        return refuse(QStringLiteral("The session cannot be checked now"));
    }

    const QJsonObject config = payload.value("config").toObject();
    const bool isPrivate = config.value("private").toBool();
    ChannelRights rights;
    // Asked once and kept in channel->rights; later broadcasts and tracking read that copy instead
    // of the database.
    if (isPrivate) {
        try {
            rights = channelRights(identity, subTopic(topic));
        } catch (const DbError& e) {
            qWarning("realtime: cannot check a private channel's rules: %s", e.what());
            return refuse(QStringLiteral("The channel's rules cannot be checked now"));
        }
        if (!rights.mayJoin())
            return refuse(readRefusal(subTopic(topic)));
    }
    QList<ChangeBinding> bindings;
    const QJsonValue changes = config.value("postgres_changes");
    // Missing or null means no change bindings; another value that is not a list is refused. One
    // entry that cannot be parsed refuses the whole join.
    if (!changes.isUndefined() && !changes.isNull()) {
        if (!changes.isArray())
            return refuse(QStringLiteral("postgres_changes must be a list"));
        for (const QJsonValue& entry : changes.toArray()) {
            QString reason;
            auto binding = parseBinding(entry, &reason);
            if (!binding)
                return refuse(reason);
            // The counter runs on across clients and channels, and numbers spent on a join that is
            // refused later are not used again.
            binding->id = m_nextBinding++;
            bindings.append(*binding);
        }
    }

    auto channel = std::make_unique<Channel>();
    channel->serial = m_nextChannel++;
    channel->client = client;
    channel->topic = topic;
    // A join without a join_ref is known by its own ref from here on, in phx_close and in pushes
    // under 2.0.0.
    channel->joinRef = joinRef.isUndefined() || joinRef.isNull() ? ref : joinRef;
    channel->identity = identity;
    const QJsonObject broadcastConfig = config.value("broadcast").toObject();
    channel->broadcastSelf = broadcastConfig.value("self").toBool();
    channel->broadcastAck = broadcastConfig.value("ack").toBool();
    channel->isPrivate = isPrivate;
    channel->rights = rights;
    const std::optional<QString> presenceKey =
        presenceKeyFor(topic, identity, config.value("presence").toObject().value("key").toString());
    if (!presenceKey)
        return refuse(identity.isUser() ? QStringLiteral("Only staff may join this channel")
                                        : QStringLiteral("Sign in to join this channel"));
    channel->presenceKey = *presenceKey;
    // A client that asked for no key gets a random one, so it does not share a presence entry with
    // other such clients.
    if (channel->presenceKey.isEmpty())
        channel->presenceKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    channel->expiry.setSingleShot(true);
    Channel* raw = channel.get();
    // raw stays valid in the handler, as the timer is a member of the channel and goes with it.
    // The time is checked again because a far expiry is reached in steps of a day.
    connect(&channel->expiry, &QTimer::timeout, this, [this, raw] {
        if (QDateTime::currentMSecsSinceEpoch() >= raw->expiresAtMs)
            shutDown(raw, expiredText((QDateTime::currentMSecsSinceEpoch() - raw->expiresAtMs) / 1000));
        else
            scheduleExpiry(raw);
    });

    QJsonArray accepted;
    for (const ChangeBinding& binding : bindings)
        accepted.append(binding.toJson());
    // Sent before the bindings are tested, so the answer lists what was asked for, including
    // bindings dropped below.
    reply(client, topic, ref, joinRef, true, {{"postgres_changes", accepted}});

    // bindings the server cannot serve are reported and dropped; the channel stays
    const auto schema = m_schema();
    QStringList problems;
    // Without a schema nothing can be tested, so each binding fails with subscribeFailure. With
    // one, the table must also be among the streamed tables, as it needs the trigger to announce
    // its changes.
    for (const ChangeBinding& binding : bindings) {
        std::optional<QString> problem =
            schema ? bindingProblem(binding, *schema) : std::optional<QString>(subscribeFailure(binding));
        if (!problem && !m_streamedTables.contains(binding.schema + QLatin1Char('.') + binding.table))
            problem = subscribeFailure(binding);
        if (problem)
            problems.append(*problem);
        else
            channel->bindings.append(binding);
    }
    // m_channels borrows the pointer while the client's map takes ownership. From here on
    // broadcasts, presence diffs and changes can reach the channel.
    m_channels.insert(raw->serial, raw);
    client->channels.emplace(topic, std::move(channel));

    // The channel tracks nothing yet, so it does not appear in its own first state.
    push(raw, QStringLiteral("presence_state"), presenceState(topic, isPrivate));
    for (const QString& problem : problems)
        pushSystem(raw, QStringLiteral("postgres_changes"), false, problem);
    // One join can bring both problem messages and this success, when some of its bindings were
    // accepted.
    if (!raw->bindings.isEmpty())
        pushSystem(raw, QStringLiteral("postgres_changes"), true, QStringLiteral("Subscribed to PostgreSQL"));
    // exp is in seconds and expiresAtMs in milliseconds: exp 1000 becomes 1000000. A token without
    // exp gives 0, which means never.
    raw->expiresAtMs = qint64(identity.claims.value("exp").toDouble()) * 1000;
    scheduleExpiry(raw);
}

// With three days left the difference is 259200000 ms, cut to 86400000: the timer fires after one
// day, the handler sees that the channel is not due and calls this again. An expiry already past
// gives 0 and fires at the next turn of the event loop.
void RealtimeHub::scheduleExpiry(Channel* channel)
{
    channel->expiry.stop();
    if (channel->expiresAtMs <= 0)
        return;
    // timers hold at most about 24 days: wake up daily and look again
    const qint64 wait = std::clamp<qint64>(channel->expiresAtMs - QDateTime::currentMSecsSinceEpoch(), 0, 86400000);
    channel->expiry.start(int(wait));
}

// Ends a channel from the server's side: the reason goes out as a system message and phx_close
// follows. The channel is destroyed on return.
void RealtimeHub::shutDown(Channel* channel, const QString& message)
{
    pushSystem(channel, QStringLiteral("system"), false, message);
    leave(channel, true);
}

void RealtimeHub::leave(Channel* channel, bool tellClient)
{
    // Copied out because the erase below destroys the channel, and the presence_diff is sent after
    // it.
    Client* client = channel->client;
    const QString topic = channel->topic;
    const bool tracked = !channel->presenceRef.isEmpty();
    const QString key = channel->presenceKey;
    const QJsonObject meta = channel->presenceMeta;
    const bool isPrivate = channel->isPrivate;
    // Change events for the channel may already be on their way through other threads; the flag
    // lets the socket's thread hold back those not yet sent.
    channel->joined->store(false, std::memory_order_release);
    if (tellClient)
        send(client, topic, QStringLiteral("phx_close"), "{}", channel->joinRef, channel->joinRef);
    // Taken out before the diff, so the leaver is not among its receivers.
    m_channels.remove(channel->serial);
    client->channels.erase(topic);  // destroys the channel
    if (tracked)
        presenceDiff(topic, isPrivate, {}, QJsonObject{{key, QJsonObject{{"metas", QJsonArray{meta}}}}});
}

// Replaces the identity and the expiry of a channel that stays joined. A token or session that
// cannot be confirmed closes the channel, and those paths return at once because shutDown() has
// destroyed it.
void RealtimeHub::updateToken(Channel* channel, const QJsonObject& payload)
{
    const QByteArray token = payload.value("access_token").toString().toUtf8();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const jwt::Verified verified = jwt::verify(token, m_secret, now);
    if (verified.status == jwt::Status::Expired)
        return shutDown(channel, expiredText(now - qint64(verified.claims.value("exp").toDouble())));
    try {
        channel->identity = m_identities.fromToken(token, now);
    } catch (const IdentityError&) {
        return shutDown(channel, kInvalidNewToken);
    }
    try {
        channel->identity = currentIdentity(channel->identity);
    } catch (const IdentityError&) {
        return shutDown(channel, kEndedSession);
    } catch (const DbError& e) {
        qWarning("realtime: cannot look up a channel's session: %s", e.what());
        return shutDown(channel, QStringLiteral("The session cannot be checked now"));
    }
    // Taken from the new token, so the channel can outlast the one it joined with.
    channel->expiresAtMs = qint64(channel->identity.claims.value("exp").toDouble()) * 1000;
    scheduleExpiry(channel);
}

void RealtimeHub::broadcast(Channel* channel, const WireMessage& message)
{
    const QJsonObject payload = message.payload.toObject();
    if (payload.value("type").toString() != QLatin1String("broadcast") || !payload.value("event").isString()) {
        reply(channel->client, channel->topic, message.ref, channel->joinRef, false,
              {{"reason", "a broadcast needs type \"broadcast\" and an event"}});
        return;
    }
    // Without the ack option a refused sender is told nothing.
    if (channel->isPrivate && !channel->rights.sendBroadcast) {
        if (channel->broadcastAck)
            reply(channel->client, channel->topic, message.ref, channel->joinRef, false,
                  {{"reason", writeRefusal(subTopic(channel->topic))}});
        return;
    }
    // With no channel to skip, the sender gets its own broadcast too.
    deliver(channel->topic, channel->isPrivate, payload, message.binaryPayload,
            channel->broadcastSelf ? nullptr : channel);
    if (channel->broadcastAck)
        reply(channel->client, channel->topic, message.ref, channel->joinRef, true, {});
}

// Sends a broadcast to the topic's channels of the same privacy, in the form each protocol knows:
// a binary frame for 2.0.0, text for 1.0.0.
void RealtimeHub::deliver(const QString& topic, bool isPrivate, const QJsonObject& payload,
                          const std::optional<QByteArray>& binaryPayload, const Channel* skip)
{
    // each form is made once, for however many receivers
    const bool binary = binaryPayload.has_value();
    const QString userEvent = payload.value("event").toString();
    const QJsonValue userPayload = payload.value("payload");
    QByteArray v1Text, v2Text, v2Frame;
    for (Channel* other : channelsOf(topic, isPrivate)) {
        // The receiving right is looked at for private channels alone; public ones get the
        // broadcast without it.
        if (other == skip || (other->isPrivate && !other->rights.receiveBroadcast))
            continue;
        Client* to = other->client;
        if (to->protocol == Protocol::V2) {
            // Empty before this call means not made yet, empty after it means the names did not
            // fit. A JSON payload then goes as text, while a binary one is not sent.
            if (v2Frame.isEmpty())
                v2Frame = encodeBroadcastFrame(topic, userEvent, binary ? *binaryPayload : jsonText(userPayload), !binary);
            if (!v2Frame.isEmpty()) {
                sendBinary(to, v2Frame);
            } else if (!binary) {
                // names too long for the frame: as text
                if (v2Text.isEmpty())
                    v2Text = encodeText(Protocol::V2, topic, QStringLiteral("broadcast"), jsonText(payload),
                                        QJsonValue::Null, QJsonValue::Null);
                sendText(to, v2Text);
            }
        } else if (!binary) {
            // 1.0.0 has no form for a binary payload
            if (v1Text.isEmpty())
                v1Text = encodeText(Protocol::V1, topic, QStringLiteral("broadcast"), jsonText(payload),
                                    QJsonValue::Null, QJsonValue());
            sendText(to, v1Text);
        }
    }
}

// Posts to the hub's thread, so the caller may be on another one. The sub topic gets its prefix
// back, "public:buildings" becoming "realtime:public:buildings", and no channel is skipped because
// none is the sender.
void RealtimeHub::broadcastFromApi(QList<ApiBroadcast> messages)
{
    postTo(this, [this, messages = std::move(messages)] {
        for (const ApiBroadcast& m : messages)
            deliver(QStringLiteral("realtime:") + m.subTopic, m.isPrivate,
                    QJsonObject{{"type", "broadcast"}, {"event", m.event}, {"payload", m.payload}}, m.binaryPayload,
                    nullptr);
    });
}

// A caller without a user needs no database. For a user the lookup goes over m_accounts, which is
// opened at first need and shared with currentIdentity(); it runs on the hub's thread, so other
// work there waits for it.
ChannelRights RealtimeHub::channelRights(const Identity& identity, const QString& topicName)
{
    if (!identity.isUser())
        return rightsWithoutUser(identity);
    if (!m_accounts)
        m_accounts = std::make_unique<PgConnection>(m_conninfo);
    try {
        m_accounts->ensureConnected();
        return privateChannelRights(*m_accounts, identity, topicName);
    } catch (const DbError&) {
        m_accounts.reset();  // opened again for the next one
        throw;
    }
}

void RealtimeHub::presence(Channel* channel, const QJsonObject& payload, const QJsonValue& ref)
{
    const QString event = payload.value("event").toString();
    const QString key = channel->presenceKey;
    if (event == QLatin1String("track")) {
        if (channel->isPrivate && !channel->rights.sendPresence) {
            reply(channel->client, channel->topic, ref, channel->joinRef, false,
                  {{"reason", writeRefusal(subTopic(channel->topic))}});
            return;
        }
        QJsonObject meta = trackedPayload(channel->topic, channel->identity, payload.value("payload").toObject());
        const QString presenceRef = newPresenceRef();
        // Inserted after the client's payload is in place, so a phx_ref the client sent is
        // replaced.
        meta.insert("phx_ref", presenceRef);
        QJsonObject leaves;
        // Tracking again replaces the earlier meta: the diff reports the old one under leaves and
        // the new one under joins, and phx_ref_prev ties the two together.
        if (!channel->presenceRef.isEmpty()) {
            meta.insert("phx_ref_prev", channel->presenceRef);
            leaves.insert(key, QJsonObject{{"metas", QJsonArray{channel->presenceMeta}}});
        }
        channel->presenceRef = presenceRef;
        channel->presenceMeta = meta;
        reply(channel->client, channel->topic, ref, channel->joinRef, true, {});
        // The tracking channel is itself among the receivers and gets its reply before the diff.
        presenceDiff(channel->topic, channel->isPrivate, QJsonObject{{key, QJsonObject{{"metas", QJsonArray{meta}}}}},
                     leaves);
    } else if (event == QLatin1String("untrack")) {
        // Untracking when nothing is tracked is answered ok as well, but makes no diff.
        reply(channel->client, channel->topic, ref, channel->joinRef, true, {});
        if (channel->presenceRef.isEmpty())
            return;
        // The diff reports this copy, as the channel's own meta is cleared before it goes out.
        const QJsonObject meta = channel->presenceMeta;
        channel->presenceRef.clear();
        channel->presenceMeta = {};
        presenceDiff(channel->topic, channel->isPrivate, {}, QJsonObject{{key, QJsonObject{{"metas", QJsonArray{meta}}}}});
    } else {
        reply(channel->client, channel->topic, ref, channel->joinRef, false,
              {{"reason", QStringLiteral("unknown presence event: ") + event}});
    }
}

void RealtimeHub::presenceDiff(const QString& topic, bool isPrivate, const QJsonObject& joins, const QJsonObject& leaves)
{
    for (Channel* channel : channelsOf(topic, isPrivate))
        push(channel, QStringLiteral("presence_diff"), QJsonObject{{"joins", joins}, {"leaves", leaves}});
}

// Groups the tracked metas by key: on the chat topic, a user joined from two devices is one entry
// with two metas. Channels that track nothing do not appear.
QJsonObject RealtimeHub::presenceState(const QString& topic, bool isPrivate) const
{
    QHash<QString, QJsonArray> metas;
    for (Channel* channel : channelsOf(topic, isPrivate))
        if (!channel->presenceRef.isEmpty())
            metas[channel->presenceKey].append(channel->presenceMeta);
    QJsonObject state;
    for (auto it = metas.cbegin(); it != metas.cend(); ++it)
        state.insert(it.key(), QJsonObject{{"metas", it.value()}});
    return state;
}

// Splits the notifications into runs of the same table and type and dispatches them in order. Two
// inserts into A and one into B make two dispatches; 40 changes of one kind make one of 32 and one
// of 8.
void RealtimeHub::onChanges(const QList<QByteArray>& payloads)
{
    if (!m_checks)
        return;
    QList<QJsonObject> together;
    QString followed;  // "schema.table type" of those together
    for (const QByteArray& payload : payloads) {
        // Unreadable JSON gives an empty object, which has no schema and is skipped below.
        QJsonObject change = QJsonDocument::fromJson(payload).object();
        if (change.contains("account")) {
            // in order: the changes before it go out under the rights they had
            if (!together.isEmpty())
                dispatch(together);
            together.clear();
            onAccountChange(change.value("account").toString(), change.value("session").toString());
            continue;
        }
        const QString schema = change.value("schema").toString();
        const QString table = change.value("table").toString();
        const QString type = change.value("type").toString();
        if (schema.isEmpty() || table.isEmpty() || type.isEmpty())
            continue;
        const QString kind = schema + QLatin1Char('.') + table + QLatin1Char(' ') + type;
        if (!together.isEmpty() && (kind != followed || together.size() >= kMostChangesTogether)) {
            dispatch(together);
            together.clear();
        }
        followed = kind;
        together.append(std::move(change));
    }
    if (!together.isEmpty())
        dispatch(together);
}

// Looks up how a user's identity stands now; an identity without a user comes back unchanged. An
// IdentityError passes through and keeps the connection open, while a DbError closes it before
// going on to the caller.
Identity RealtimeHub::currentIdentity(const Identity& identity)
{
    if (!identity.isUser())
        return identity;
    if (!m_accounts)
        m_accounts = std::make_unique<PgConnection>(m_conninfo);
    try {
        m_accounts->ensureConnected();
        return IdentityResolver::current(identity, *m_accounts);
    } catch (const DbError&) {
        m_accounts.reset();  // opened again for the next one
        throw;
    }
}

// Closes the channels whose session has ended or whose role has changed. An empty sessionId means
// every session of the user.
void RealtimeHub::onAccountChange(const QString& userId, const QString& sessionId)
{
    // shutDown() takes channels out of m_channels, so they are collected before the first one is
    // closed.
    QList<Channel*> affected;
    for (Channel* channel : std::as_const(m_channels))
        if (channel->identity.isUser() && channel->identity.userId == userId &&
            (sessionId.isEmpty() || channel->identity.sessionId == sessionId))
            affected.append(channel);
    for (Channel* channel : affected) {
        // The holder keeps the client and not the channel, which shutDown() may destroy before the
        // holder ends.
        const HeldFrames held(*this, channel->client);
        try {
            const Identity now = currentIdentity(channel->identity);
            if (now.appRole != channel->identity.appRole)
                shutDown(channel, kChangedAccount);
        } catch (const IdentityError&) {
            shutDown(channel, kEndedSession);
        } catch (const DbError& e) {
            // When the database gives no answer the channel is closed rather than kept on rights
            // that may have ended.
            qWarning("realtime: cannot look up a changed account: %s", e.what());
            shutDown(channel, QStringLiteral("The session cannot be checked now"));
        }
    }
}

// Finds the channels that follow these changes and hands their checks to the pool in parts.
// onChanges() sees to it that the list is not empty and has one schema, table and type, so the
// first change stands for the whole list.
void RealtimeHub::dispatch(const QList<QJsonObject>& changes)
{
    const QJsonObject& first = changes.front();
    const QString schema = first.value("schema").toString();
    const QString table = first.value("table").toString();
    const QString type = first.value("type").toString();
    const quint64 count = quint64(changes.size());
    QList<ChangeTarget> targets;
    std::shared_ptr<TableAccessCache> tableAccess;
    QHash<quint64, Recipient> recipients;  // by channel
    QHash<quint64, quint64> sequences;     // by client: of the first change
    for (Channel* channel : m_channels) {
        ChangeTarget target{channel->serial, channel->topic, channel->identity, {}};
        for (const ChangeBinding& binding : channel->bindings)
            if (binding.schema == schema && binding.table == table && binding.wants(type))
                target.bindings.append(binding);
        if (target.bindings.isEmpty())
            continue;
        Client* client = channel->client;
        const bool v2 = client->protocol == Protocol::V2;
        recipients.insert(channel->serial,
                          {client->serial, client->host, client->protocol, channel->topic,
                           v2 ? channel->joinRef : QJsonValue(), channel->joined});
        // Numbers are reserved once per client, however many of its channels follow the table.
        // With client->changes at 7 and three changes, the first gets 8 and the count moves on to
        // 10. This happens on the hub's thread, so the numbers follow the order of arrival,
        // whichever part finishes first.
        if (!sequences.contains(client->serial)) {
            sequences.insert(client->serial, client->changes + 1);
            client->changes += count;
        }
        targets.append(std::move(target));
    }
    // No numbers have been taken at this point, as a client needs a target to have any reserved.
    if (targets.isEmpty())
        return;
    const QList<QList<ChangeTarget>> groups = splitByCaller(targets, m_checkConnections);
    std::vector<ChangePart> parts(size_t(groups.size()));
    QHash<quint64, int> partsOf;  // by client
    for (size_t i = 0; i < parts.size(); ++i) {
        ChangePart& part = parts[i];
        part.targets = groups[qsizetype(i)];
        part.tableAccess = m_tableAccess;
        for (const ChangeTarget& target : part.targets) {
            const Recipient& to = recipients[target.channel];
            part.recipients.insert(target.channel, to);
            // A client whose channels fall into two groups is entered in both parts, and partsOf
            // counts 2 for it. The 0 stands in until the groups have all been gone through and the
            // total is known.
            if (!part.sockets.contains(to.client)) {
                part.sockets.insert(to.client, {to.host, sequences.value(to.client), 0});
                ++partsOf[to.client];
            }
        }
    }
    std::vector<DbPool::Job> jobs;
    for (ChangePart& part : parts) {
        for (auto it = part.sockets.begin(); it != part.sockets.end(); ++it)
            it->parts = partsOf.value(it.key());
        // Each job takes its part and a copy of the list, since the caller clears its own list
        // after dispatch() returns while the jobs run on other threads.
        jobs.push_back([part = std::move(part), changes](PgConnection& db) { part.run(db, changes); });
    }
    m_checks->submit(std::move(jobs));
}

} // namespace backend::realtime
