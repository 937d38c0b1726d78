#include "services/core/realtime_channel.h"

#include "services/core/realtime_client.h"
#include "utils/logger.h"

#include <QSet>

QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status)
{
    switch (status) {
    case RealtimeSubscribeStatus::subscribed:
        return QStringLiteral("subscribed");
    case RealtimeSubscribeStatus::channelError:
        return QStringLiteral("channelError");
    case RealtimeSubscribeStatus::timedOut:
        return QStringLiteral("timedOut");
    case RealtimeSubscribeStatus::closed:
        return QStringLiteral("closed");
    }
    return {};
}

RealtimeSubscribeException::RealtimeSubscribeException(RealtimeSubscribeStatus status, QString details)
    : AppException(details), m_status(status), m_details(std::move(details))
{
}

QString RealtimeSubscribeException::toString() const
{
    return QStringLiteral("RealtimeSubscribeException(status: %1, details: %2)")
        .arg(realtimeSubscribeStatusName(m_status), m_details);
}

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString name, RealtimeChannelConfig config)
    : m_client(client), m_topic(QStringLiteral("realtime:") + name), m_config(std::move(config))
{
    m_joinTimeout.setSingleShot(true);
    connect(&m_joinTimeout, &QTimer::timeout, this, [this] {
        if (m_state != State::joining)
            return;
        m_state = State::errored;
        m_rejoinWanted = false;
        report(RealtimeSubscribeStatus::timedOut,
               RealtimeSubscribeException(RealtimeSubscribeStatus::timedOut,
                                          QStringLiteral("No answer to the join of %1 in time").arg(m_topic)));
    });
    if (m_client)
        m_client->attach(this);
}

RealtimeChannel::~RealtimeChannel()
{
    unsubscribe();
    if (m_client)
        m_client->detach(this);
}

RealtimeChannel& RealtimeChannel::onPostgresChanges(const PostgresChangesFilter& filter, PayloadHandler handler)
{
    m_changes.append(ChangeBinding{filter, std::move(handler), -1});
    return *this;
}

RealtimeChannel& RealtimeChannel::onBroadcast(const QString& event, PayloadHandler handler)
{
    m_broadcasts.append({event, std::move(handler)});
    return *this;
}

RealtimeChannel& RealtimeChannel::onPresenceSync(std::function<void()> handler)
{
    m_presenceSync = std::move(handler);
    return *this;
}

RealtimeChannel& RealtimeChannel::onPresenceJoin(PresenceHandler handler)
{
    m_presenceJoin = std::move(handler);
    return *this;
}

RealtimeChannel& RealtimeChannel::onPresenceLeave(PresenceHandler handler)
{
    m_presenceLeave = std::move(handler);
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback)
{
    m_statusCallback = std::move(callback);
    if (m_state == State::joining || m_state == State::joined)
        return;
    join();
}

void RealtimeChannel::unsubscribe()
{
    m_statusCallback = {};
    m_joinTimeout.stop();
    m_rejoinWanted = false;
    if (m_client && (m_state == State::joining || m_state == State::joined) && m_client->isConnected())
        m_client->push(m_topic, QStringLiteral("phx_leave"), {}, m_joinRef);
    m_state = State::closed;
    m_joinRef.clear();
}

QJsonObject RealtimeChannel::joinPayload() const
{
    QJsonArray changes;
    for (const ChangeBinding& binding : m_changes) {
        QJsonObject entry{{"event", binding.filter.event}, {"schema", binding.filter.schema}};
        if (!binding.filter.table.isEmpty())
            entry.insert("table", binding.filter.table);
        if (!binding.filter.filter.isEmpty())
            entry.insert("filter", binding.filter.filter);
        changes.append(entry);
    }
    const QJsonObject config{{"broadcast", QJsonObject{{"ack", m_config.broadcastAck}, {"self", m_config.broadcastSelf}}},
                             {"presence", QJsonObject{{"key", m_config.presenceKey}}},
                             {"postgres_changes", changes},
                             {"private", false}};
    return QJsonObject{{"config", config}, {"access_token", m_client ? m_client->accessToken() : QString()}};
}

void RealtimeChannel::join()
{
    if (!m_client)
        return;
    m_state = State::joining;
    m_rejoinWanted = false;
    m_joinRefused = false;
    m_pendingCloseReason.clear();
    for (ChangeBinding& binding : m_changes)
        binding.serverId = -1;
    // the join's own ref is its join_ref: replies and closes of this join carry it
    const QString ref = m_client->nextRef();
    m_joinRef = ref;
    m_client->push(m_topic, QStringLiteral("phx_join"), joinPayload(), ref);
    m_joinTimeout.start(m_client->options().joinTimeoutMs);
}

void RealtimeChannel::handleMessage(const QString& event, const QJsonObject& payload, const QJsonValue& ref)
{
    if (event == QLatin1String("phx_reply")) {
        if (ref.toString() == m_joinRef && m_state == State::joining)
            handleJoinReply(payload);
        else if (payload.value("status").toString() == QLatin1String("error"))
            Logger::warning(QStringLiteral("Realtime - %1 refused a message: %2")
                                .arg(m_topic, payload.value("response").toObject().value("reason").toString()));
    } else if (event == QLatin1String("postgres_changes")) {
        dispatchChange(payload);
    } else if (event == QLatin1String("broadcast")) {
        dispatchBroadcast(payload);
    } else if (event == QLatin1String("presence_state")) {
        applyPresenceState(payload);
    } else if (event == QLatin1String("presence_diff")) {
        applyPresenceDiff(payload.value("joins").toObject(), payload.value("leaves").toObject());
    } else if (event == QLatin1String("system")) {
        handleSystem(payload);
    } else if (event == QLatin1String("phx_close")) {
        handleServerClose();
    } else if (event == QLatin1String("phx_error")) {
        fail(RealtimeSubscribeStatus::channelError, QStringLiteral("The server reported an error on %1").arg(m_topic));
    }
}

void RealtimeChannel::handleJoinReply(const QJsonObject& payload)
{
    m_joinTimeout.stop();
    const QJsonObject response = payload.value("response").toObject();
    if (payload.value("status").toString() != QLatin1String("ok")) {
        QString reason = response.value("reason").toString();
        if (reason.isEmpty())
            reason = QStringLiteral("The join of %1 was refused").arg(m_topic);
        m_state = State::errored;
        m_joinRefused = true;
        report(RealtimeSubscribeStatus::channelError,
               RealtimeSubscribeException(RealtimeSubscribeStatus::channelError, reason));
        return;
    }
    // the server numbers the bindings in the order they were sent
    const QJsonArray accepted = response.value("postgres_changes").toArray();
    bool matches = accepted.size() == m_changes.size();
    for (int i = 0; matches && i < m_changes.size(); ++i) {
        const QJsonObject server = accepted.at(i).toObject();
        const PostgresChangesFilter& mine = m_changes[i].filter;
        matches = server.value("event").toString() == mine.event && server.value("schema").toString() == mine.schema &&
                  server.value("table").toString() == mine.table &&
                  server.value("filter").toString() == mine.filter;
        m_changes[i].serverId = server.value("id").toInt(-1);
    }
    if (!matches) {
        const StatusCallback callback = m_statusCallback;
        unsubscribe();
        m_state = State::errored;
        if (callback)
            callback(RealtimeSubscribeStatus::channelError,
                     RealtimeSubscribeException(RealtimeSubscribeStatus::channelError,
                                                QStringLiteral("mismatch between server and client bindings for postgres changes")));
        return;
    }
    m_state = State::joined;
    report(RealtimeSubscribeStatus::subscribed, std::nullopt);
}

void RealtimeChannel::handleSystem(const QJsonObject& payload)
{
    if (payload.value("status").toString() != QLatin1String("error"))
        return;
    const QString message = payload.value("message").toString();
    if (payload.value("extension").toString() == QLatin1String("postgres_changes")) {
        // the server cannot follow a table: the channel stays, its changes do not come
        fail(RealtimeSubscribeStatus::channelError, message);
        return;
    }
    // the server is about to close the channel (a token that ran out)
    m_pendingCloseReason = message;
}

void RealtimeChannel::handleServerClose()
{
    m_joinTimeout.stop();
    const State before = m_state;
    m_state = State::closed;
    m_rejoinWanted = false;
    m_joinRef.clear();
    if (before == State::closed)
        return;
    if (!m_pendingCloseReason.isEmpty()) {
        const QString reason = m_pendingCloseReason;
        m_pendingCloseReason.clear();
        report(RealtimeSubscribeStatus::channelError,
               RealtimeSubscribeException(RealtimeSubscribeStatus::channelError, reason));
        return;
    }
    report(RealtimeSubscribeStatus::closed, std::nullopt);
}

void RealtimeChannel::socketLost(const QString& reason)
{
    if (m_state != State::joining && m_state != State::joined)
        return;
    m_joinTimeout.stop();
    m_state = State::errored;
    m_rejoinWanted = true;
    report(RealtimeSubscribeStatus::channelError,
           RealtimeSubscribeException(RealtimeSubscribeStatus::channelError, reason));
}

void RealtimeChannel::fail(RealtimeSubscribeStatus status, const QString& details)
{
    report(status, RealtimeSubscribeException(status, details));
}

void RealtimeChannel::report(RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>& error)
{
    if (error)
        Logger::warning(QStringLiteral("Realtime - %1: %2").arg(m_topic, error->toString()));
    // a copy: the callback may unsubscribe or destroy the owner's state
    const StatusCallback callback = m_statusCallback;
    if (callback)
        callback(status, error);
}

void RealtimeChannel::sendAccessToken(const QString& token)
{
    if (m_state == State::joined)
        pushEvent(QStringLiteral("access_token"), QJsonObject{{"access_token", token}});
}

bool RealtimeChannel::pushEvent(const QString& event, const QJsonObject& payload)
{
    if (!m_client || m_state != State::joined)
        return false;
    m_client->push(m_topic, event, payload, m_joinRef);
    return true;
}

void RealtimeChannel::dispatchChange(const QJsonObject& payload)
{
    const QJsonObject data = payload.value("data").toObject();
    QSet<int> ids;
    for (const QJsonValue& id : payload.value("ids").toArray())
        ids.insert(id.toInt());
    const QJsonObject change{{"schema", data.value("schema")},
                             {"table", data.value("table")},
                             {"commit_timestamp", data.value("commit_timestamp")},
                             {"eventType", data.value("type")},
                             {"new", data.value("record").isObject() ? data.value("record") : QJsonObject()},
                             {"old", data.value("old_record").isObject() ? data.value("old_record") : QJsonObject()},
                             {"errors", data.value("errors")}};
    // copies: a handler may change the channel
    const QList<ChangeBinding> bindings = m_changes;
    for (const ChangeBinding& binding : bindings)
        if (binding.serverId >= 0 && ids.contains(binding.serverId) && binding.handler)
            binding.handler(change);
}

void RealtimeChannel::dispatchBroadcast(const QJsonObject& payload)
{
    const QString event = payload.value("event").toString();
    const auto handlers = m_broadcasts;
    for (const auto& [wanted, handler] : handlers)
        if ((wanted == QLatin1String("*") || wanted == event) && handler)
            handler(payload);
}

bool RealtimeChannel::sendBroadcast(const QString& event, const QJsonObject& payload)
{
    return pushEvent(QStringLiteral("broadcast"),
                     QJsonObject{{"type", "broadcast"}, {"event", event}, {"payload", payload}});
}

bool RealtimeChannel::track(const QJsonObject& meta)
{
    return pushEvent(QStringLiteral("presence"), QJsonObject{{"type", "presence"}, {"event", "track"}, {"payload", meta}});
}

bool RealtimeChannel::untrack()
{
    return pushEvent(QStringLiteral("presence"), QJsonObject{{"type", "presence"}, {"event", "untrack"}});
}

namespace {

QString presenceRefOf(const QJsonValue& meta)
{
    return meta.toObject().value("phx_ref").toString();
}

QJsonArray metasOf(const QJsonValue& entry)
{
    return entry.toObject().value("metas").toArray();
}

} // namespace

void RealtimeChannel::applyPresenceState(const QJsonObject& payload)
{
    const QMap<QString, QJsonArray> before = m_presence;
    m_presence.clear();
    for (auto it = payload.constBegin(); it != payload.constEnd(); ++it)
        m_presence.insert(it.key(), metasOf(it.value()));
    for (auto it = m_presence.cbegin(); it != m_presence.cend(); ++it)
        if (!before.contains(it.key()) && m_presenceJoin)
            m_presenceJoin(it.key(), it.value(), it.value());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!m_presence.contains(it.key()) && m_presenceLeave)
            m_presenceLeave(it.key(), {}, it.value());
    if (m_presenceSync)
        m_presenceSync();
}

void RealtimeChannel::applyPresenceDiff(const QJsonObject& joins, const QJsonObject& leaves)
{
    // the metas of a key but those whose presence refs are among changed
    const auto without = [](const QJsonArray& metas, const QJsonArray& changed) {
        QSet<QString> refs;
        for (const QJsonValue& meta : changed)
            refs.insert(presenceRefOf(meta));
        QJsonArray out;
        for (const QJsonValue& meta : metas)
            if (!refs.contains(presenceRefOf(meta)))
                out.append(meta);
        return out;
    };
    for (auto it = joins.constBegin(); it != joins.constEnd(); ++it) {
        const QJsonArray joined = metasOf(it.value());
        QJsonArray current = without(m_presence.value(it.key()), joined);
        for (const QJsonValue& meta : joined)
            current.append(meta);
        m_presence.insert(it.key(), current);
        if (m_presenceJoin)
            m_presenceJoin(it.key(), current, joined);
    }
    for (auto it = leaves.constBegin(); it != leaves.constEnd(); ++it) {
        const QJsonArray left = metasOf(it.value());
        const QJsonArray remaining = without(m_presence.value(it.key()), left);
        if (remaining.isEmpty())
            m_presence.remove(it.key());
        else
            m_presence.insert(it.key(), remaining);
        if (m_presenceLeave)
            m_presenceLeave(it.key(), remaining, left);
    }
    if (m_presenceSync)
        m_presenceSync();
}
