/*
 * Carries the messages of the attached channels over one WebSocket and keeps that socket open
 * while a channel wants to be joined. Outgoing messages pass through push(), which sends them or
 * parks them in m_outbox until onConnected() flushes it. Incoming text goes through onText() and
 * channelFor() to the channel it belongs to. A failed open, a close and a missed heartbeat end in
 * handleLoss(), which tells the channels and schedules the next open. The client keeps raw
 * pointers to channels that their callers own.
 */
#include "services/core/realtime_client.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/realtime_table_stream.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QUrlQuery>

// The backend is kept by reference and must outlive the client. Both timers are only set up here:
// the heartbeat starts in onConnected(), the reconnect timer in handleLoss().
RealtimeClient::RealtimeClient(BackendClient& backend, Options options, QObject* parent)
    : QObject(parent), m_backend(backend), m_options(std::move(options))
{
    // handleLoss() indexes this list with size - 1 as the upper bound, so it must hold at least
    // one wait.
    if (m_options.reconnectAfterMs.isEmpty())
        m_options.reconnectAfterMs = {1000};
    m_heartbeat.setInterval(m_options.heartbeatIntervalMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    // One wait leads to one attempt; the next wait is chosen only when that attempt is lost too.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::openSocket);
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    // Qt 6.4 names the error signal error(); errorOccurred came later
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &RealtimeClient::onSocketError);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    connect(&m_backend.auth(), &AuthClient::authStateChanged, this, &RealtimeClient::onAuthChanged);
}

RealtimeClient::~RealtimeClient()
{
    // channels outliving the client turn inert
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* channel : channels)
        channel->m_client = nullptr;
    m_channels.clear();
    // Signals are cut before the abort, so closing the socket cannot call back into a client that
    // is being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl url(m_backend.url() + QStringLiteral("/realtime/v1/websocket"));
    // The socket follows the backend's own scheme: https becomes wss, anything else ws.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QUrlQuery query;
    // Encoded before it is added, because QUrlQuery leaves characters such as "+" as they are, and
    // a server may read those as a space.
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(m_backend.anonKey())));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

// Falls back to the anonymous key both without a session and with a session whose token is empty,
// so a join does not go out with an empty token because of the session.
QString RealtimeClient::accessToken() const
{
    const std::optional<BackendSession> session = m_backend.auth().currentSession();
    return session && !session->accessToken.isEmpty() ? session->accessToken : m_backend.anonKey();
}

std::unique_ptr<RealtimeChannel> RealtimeClient::channel(const QString& name, RealtimeChannelConfig config)
{
    // The constructor is private and open to this class as a friend, which std::make_unique could
    // not use.
    return std::unique_ptr<RealtimeChannel>(new RealtimeChannel(this, name, std::move(config)));
}

std::unique_ptr<TableStreamSubscription> RealtimeClient::openTableStream(const TableStreamQuery& query)
{
    // a topic of its own: a second join of one topic replaces the first
    const QString name = QStringLiteral("public:%1:stream-%2").arg(query.table).arg(++m_streamCounter);
    return std::make_unique<RealtimeTableStream>(*this, name, query);
}

namespace {

// Ties a channel's lifetime to the handle the caller holds: dropping the handle destroys the
// channel, which leaves its topic. After unsubscribe() the channel object stays until then.
class ChangeChannelSubscription : public RealtimeSubscription {
public:
    explicit ChangeChannelSubscription(std::unique_ptr<RealtimeChannel> channel) : m_channel(std::move(channel)) {}
    void unsubscribe() override
    {
        if (m_channel)
            m_channel->unsubscribe();
    }

private:
    std::unique_ptr<RealtimeChannel> m_channel;
};

} // namespace

std::unique_ptr<RealtimeSubscription> RealtimeClient::subscribeToChanges(const QString& channelName,
                                                                         const PostgresChangesFilter& changes,
                                                                         ChangeHandler onChange)
{
    return followChanges(channelName, changes, std::move(onChange), {});
}

// The caller must keep the returned handle, since it owns the channel. onJoined runs after each
// successful join, including those after a lost socket, so it suits reading again what was missed
// in between. Other outcomes are not passed on to the caller.
std::unique_ptr<RealtimeSubscription> RealtimeClient::followChanges(const QString& channelName,
                                                                    const PostgresChangesFilter& changes,
                                                                    ChangeHandler onChange, std::function<void()> onJoined)
{
    std::unique_ptr<RealtimeChannel> channel = this->channel(channelName);
    channel->onPostgresChanges(changes, std::move(onChange));
    const QString topic = channel->topic();
    channel->subscribe([topic, onJoined](RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>&) {
        if (status != RealtimeSubscribeStatus::subscribed)
            return;
        Logger::info(QStringLiteral("Realtime - subscribed to ") + topic);
        if (onJoined)
            onJoined();
    });
    return std::make_unique<ChangeChannelSubscription>(std::move(channel));
}

void RealtimeClient::attach(RealtimeChannel* channel)
{
    m_channels.append(channel);
}

void RealtimeClient::detach(RealtimeChannel* channel)
{
    m_channels.removeAll(channel);
}

// Refs are counted per client, not per channel, so replies to different channels' messages don't
// share a number. The first one is "1".
QString RealtimeClient::nextRef()
{
    return QString::number(++m_ref);
}

QString RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload,
                             const QString& joinRef)
{
    // A join uses its join ref as its own ref as well, so both fields of the message carry the
    // same number; other messages get a fresh ref.
    const QString ref = event == QLatin1String("phx_join") && !joinRef.isEmpty() ? joinRef : nextRef();
    QJsonObject message{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    if (!joinRef.isEmpty())
        message.insert("join_ref", joinRef);
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    if (isConnected())
        m_socket.sendTextMessage(text);
    else {
        // The ref is returned for a queued message too, though it has not been sent yet. If the
        // socket is lost before it opens, handleLoss() drops the queue.
        m_outbox.append(text);
        ensureConnected();
    }
    return ref;
}

void RealtimeClient::ensureConnected()
{
    // a channel joining now does not wait for the back-off of a lost socket
    m_reconnect.stop();
    openSocket();
}

void RealtimeClient::openSocket()
{
    // Covers a socket still connecting as well as an open one, so several channels joining at once
    // cause a single open().
    if (m_socketActive)
        return;
    m_socketActive = true;
    m_opened = false;
    m_socket.open(socketUrl());
}

void RealtimeClient::onConnected()
{
    m_backend.reachability().noteAnswered();
    m_opened = true;
    // The next loss starts again with the shortest wait of the list.
    m_reconnectTries = 0;
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    Logger::info(QStringLiteral("Realtime - connected"));
    // Messages queued while connecting go out first, in the order they were pushed; channels that
    // lost an earlier socket join after them.
    const QStringList waiting = m_outbox;
    m_outbox.clear();
    for (const QString& text : waiting)
        m_socket.sendTextMessage(text);
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* channel : channels)
        if (channel->m_rejoinWanted)
            channel->join();
    emit socketOpened();
}

void RealtimeClient::onDisconnected()
{
    const int code = int(m_socket.closeCode());
    const QString reason = m_socket.closeReason();
    handleLoss(reason.isEmpty() ? QStringLiteral("WebSocket closed (code %1)").arg(code)
                                : QStringLiteral("WebSocket closed (code %1: %2)").arg(code).arg(reason));
}

void RealtimeClient::onSocketError(QAbstractSocket::SocketError)
{
    // a connection that never opened ends here without a disconnected signal
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        handleLoss(QStringLiteral("WebSocket connection failed: ") + m_socket.errorString());
}

// Reports the backend as unreachable only for an open that never connected. A working connection
// that drops later still has m_opened set and returns at once.
void RealtimeClient::noteUnansweredOpen()
{
    if (m_opened)
        return;
    switch (m_socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        m_backend.reachability().noteNoAnswer(m_socket.errorString());
        break;
    default:
        break;
    }
}

// The flag is cleared first, so a channel that joins from its loss callback can open a new socket,
// and the second signal of the same loss finds nothing to do.
void RealtimeClient::handleLoss(const QString& reason)
{
    if (!m_socketActive)
        return; // both the error and the close of one loss end here
    m_socketActive = false;
    // a socket that could not even open says the backend is out of reach,
    // before the channels report their loss
    noteUnansweredOpen();
    m_heartbeat.stop();
    m_pendingHeartbeat.clear();
    // joins and other messages of the old socket: channels join anew
    m_outbox.clear();
    Logger::warning(QStringLiteral("Realtime - ") + reason);
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* channel : channels)
        channel->socketLost(reason);
    emit socketLost(reason);

    bool wanted = false;
    // Reads the live list rather than the copy above, because the callbacks may have added or
    // removed channels.
    for (RealtimeChannel* channel : m_channels)
        wanted = wanted || channel->m_rejoinWanted;
    if (wanted && !m_reconnect.isActive()) {
        // The index stops at the last entry. With the default waits the tries 0, 1, 2 and 3 wait
        // 1000, 2000, 5000 and 10000 ms, and try 7 still waits 10000 ms.
        const int index = std::min<int>(m_reconnectTries, int(m_options.reconnectAfterMs.size()) - 1);
        ++m_reconnectTries;
        m_reconnect.start(m_options.reconnectAfterMs.at(index));
    }
}

// With the default interval a beat goes out 30 s after connecting; if its reply has not cleared
// m_pendingHeartbeat at 60 s, the socket is closed instead of sending another.
void RealtimeClient::sendHeartbeat()
{
    if (!isConnected())
        return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // the last one got no answer: the connection is dead even if the socket is not
        m_pendingHeartbeat.clear();
        m_socket.close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("heartbeat timeout"));
        return;
    }
    m_pendingHeartbeat = push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
}

// A message with a join ref reaches only the channel whose current join has that ref, so a late
// message of an earlier join is dropped. Without one, a joined or joining channel of the topic
// takes it, the last attached if there are several.
RealtimeChannel* RealtimeClient::channelFor(const QString& topic, const QString& joinRef) const
{
    RealtimeChannel* byTopic = nullptr;
    for (RealtimeChannel* channel : m_channels) {
        if (channel->topic() != topic)
            continue;
        if (!joinRef.isEmpty())
            if (channel->m_joinRef == joinRef)
                return channel;
        if (channel->state() == RealtimeChannel::State::joined || channel->state() == RealtimeChannel::State::joining)
            byTopic = channel;
    }
    return joinRef.isEmpty() ? byTopic : nullptr;
}

void RealtimeClient::onText(const QString& text)
{
    // Text that is not a JSON object yields an empty object, whose empty topic matches no channel,
    // so it is dropped further down.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value("topic").toString();
    const QString event = message.value("event").toString();
    const QJsonValue ref = message.value("ref");
    if (topic == QLatin1String("phoenix")) {
        // Only the reply to the outstanding beat counts; a late reply to an earlier one leaves it
        // pending.
        if (event == QLatin1String("phx_reply") && ref.toString() == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const QString joinRef = message.value("join_ref").toString();
    RealtimeChannel* channel = channelFor(topic, joinRef);
    if (!channel)
        return; // a channel left meanwhile
    channel->handleMessage(event, message.value("payload").toObject(), ref);
}

void RealtimeClient::onAuthChanged(AuthChangeEvent event)
{
    if (event != AuthChangeEvent::TokenRefreshed && event != AuthChangeEvent::SignedIn &&
        event != AuthChangeEvent::SignedOut)
        return;
    // On sign-out the channels are handed whatever accessToken() now gives, which is the anonymous
    // key once the session is gone.
    const QString token = accessToken();
    const QList<RealtimeChannel*> channels = m_channels;
    for (RealtimeChannel* channel : channels)
        channel->sendAccessToken(token);
    // A join the server refused (a remembered token that had run out at the
    // start) is asked again with the new token; nothing else would ask it.
    if (event == AuthChangeEvent::SignedOut)
        return;
    for (RealtimeChannel* channel : channels)
        if (channel->m_joinRefused && channel->m_state == RealtimeChannel::State::errored)
            channel->join();
}
