/*
 * Joins a realtime presence channel as the signed-in technician or manager, announces that user
 * again on a timer, and turns channel syncs into two maps sent out on broadcast streams. Data
 * comes in through onSync, which rebuilds the presence map and derives the typing map from it with
 * typingOf. Data goes out through updatePresence and updateTypingStatus, which call the backend
 * function first and then track a payload on the channel. The supervisor, or a sign-in change that
 * makes m_currentUserId differ from m_joinedAs, drops the channel and joins again.
 */
#include "services/chat/presence_service.h"

#include "services/chat/chat_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/realtime_client.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QJsonArray>
#include <QPointer>

PresenceService::PresenceService(BackendClient& client, EdgeFunctionService& functions, PresenceServiceOptions options,
                                 QObject* parent)
    : QObject(parent), m_client(client), m_functions(functions), m_options(options)
{
    // initializePresence dereferences this pointer, so it has to be filled before the call below.
    if (!m_options.realtime)
        m_options.realtime = &m_client.realtime();
    m_currentUserId = sessionUserId();
    connect(&m_client.auth(), &AuthClient::authStateChanged, this, &PresenceService::onAuthChanged);
    // Nobody awaits the beat: updatePresence catches and logs its own failures, and the timer
    // simply brings the next one.
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { [[maybe_unused]] auto beat = updatePresence(); });
    initializePresence();
    if (m_options.supervisor) {
        // The callback is handed to the supervisor, so it holds a guarded pointer: a call after
        // the service is gone does nothing.
        QPointer<PresenceService> self(this);
        m_options.supervisor->registerChannel(kChannel, [self] {
            if (self)
                self->reinitializePresence();
        });
    }
}

// Defined here because the header only forward-declares RealtimeChannel, and the unique_ptr needs
// the full type to delete it.
PresenceService::~PresenceService() = default;

std::optional<QString> PresenceService::sessionUserId() const
{
    // the chat is the staff's: a building manager stays out of its presence
    const std::optional<BackendSession> session = m_client.auth().currentSession();
    // No session gives an empty role, which fails the test below like any other role. The null
    // result then switches off joining, heartbeat calls and typing updates.
    const QString role = session ? session->user.appMetadata.value(QStringLiteral("role")).toString() : QString();
    if (role != QLatin1String("technician") && role != QLatin1String("manager"))
        return std::nullopt;
    return sessionUserIdOf(m_client);
}

QString PresenceService::nowText()
{
    return DateTimeUtils::toIso(FirmTime::now());
}

bool PresenceService::isJoined() const
{
    return m_channel && m_channel->state() == RealtimeChannel::State::joined;
}

QJsonObject PresenceService::basePayload(const QString& userId) const
{
    // The common part of what the join, the heartbeat and the typing update announce;
    // updateTypingStatus adds the conversation to it.
    return {{QString::fromUtf8("userId"), userId}, {QString::fromUtf8("isOnline"), true}, {QString::fromUtf8("lastSeenAt"), nowText()}};
}

void PresenceService::track(const QJsonObject& payload)
{
    if (m_channel)
        m_channel->track(payload);
}

// The channel joins with the signed-in user's token, and the backend keys
// the presence by that user; without one there is nothing to join as.
void PresenceService::initializePresence()
{
    // The old channel is left before another is made under the same name, so the service holds one
    // at a time, and a signed-out user ends up with none.
    if (m_channel) {
        m_channel->unsubscribe();
        m_channel.reset();
    }
    m_joinedAs = sessionUserId();
    if (m_joinedAs) {
        m_channel = m_options.realtime->channel(kChannel);
        m_channel->onPresenceSync([this] { onSync(); });
        QPointer<PresenceService> self(this);
        m_channel->subscribe([self](RealtimeSubscribeStatus status, const std::optional<RealtimeSubscribeException>&) {
            // Announces the user as soon as the join is confirmed, because the first heartbeat
            // comes a full interval later (30 seconds by default). The id is read when the status
            // arrives, since the user may have signed out by then.
            if (self && status == RealtimeSubscribeStatus::subscribed && self->m_currentUserId)
                self->track(self->basePayload(*self->m_currentUserId));
        });
    }
    startHeartbeat();
}

void PresenceService::reinitializePresence()
{
    logInfo(QString::fromUtf8("Reinitializing presence"));
    m_heartbeat.stop();
    initializePresence();
}

void PresenceService::startHeartbeat()
{
    m_heartbeat.stop();
    m_heartbeat.start(m_options.heartbeatMs);
}

void PresenceService::onAuthChanged(AuthChangeEvent)
{
    // An auth change that keeps the same user leaves both ids equal and the channel as it is.
    m_currentUserId = sessionUserId();
    // a presence joined as someone else would go on showing that user
    if (m_currentUserId != m_joinedAs)
        reinitializePresence();
}

OwnedTask<void> PresenceService::updatePresence()
{
    QPointer<PresenceService> self(this);
    const std::optional<QString> user = sessionUserId();
    if (!user)
        co_return;
    try {
        QJsonObject data;
        data.insert(QString::fromUtf8("isOnline"), true);
        QJsonObject body;
        body.insert(QString::fromUtf8("action"), QString::fromUtf8("updatePresence"));
        body.insert(QString::fromUtf8("data"), data);
        co_await m_functions.callFunction(QString::fromUtf8("chat-operations"), body);
        // The service may have been destroyed during the await, so no member, logging included,
        // may be touched before this check.
        if (!self)
            co_return;
        // Reached only when the backend call succeeded; a throw skips the announcement until a
        // later beat.
        if (m_channel) {
            track(basePayload(*user));
            logDebug(QString::fromUtf8("Updated presence: isOnline=true"));
        }
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error updating presence"), e);
    }
}

// The id is taken by value because the coroutine uses it again after the await, when a caller's
// reference could be dangling.
OwnedTask<void> PresenceService::updateTypingStatus(QString conversationId, bool isTyping)
{
    QPointer<PresenceService> self(this);
    const std::optional<QString> user = sessionUserId();
    if (!user)
        co_return;
    m_currentUserId = user;
    try {
        QJsonObject data;
        data.insert(QString::fromUtf8("conversationId"), conversationId);
        data.insert(QString::fromUtf8("isTyping"), isTyping);
        QJsonObject body;
        body.insert(QString::fromUtf8("action"), QString::fromUtf8("updateTypingStatus"));
        body.insert(QString::fromUtf8("data"), data);
        co_await m_functions.callFunction(QString::fromUtf8("chat-operations"), body);
        if (!self)
            co_return;
        QJsonObject payload = basePayload(*user);
        // Stopping sends an explicit null, which presenceText reads the same way as a missing
        // field.
        payload.insert(QString::fromUtf8("typingInConversationId"),
                       isTyping ? QJsonValue(conversationId) : QJsonValue(QJsonValue::Null));
        track(payload);

        const std::optional<QString> typingIn = isTyping ? std::optional<QString>(conversationId) : std::nullopt;
        // The user's own entry is changed locally, as onSync prefers the entry held here to the
        // synced one.
        auto found = m_presence.find(*user);
        if (found != m_presence.end())
            found->typingInConversationId = typingIn;
        else
            m_presence.insert(*user, UserPresence{*user, true, FirmTime::now(), typingIn});
        m_typing = typingOf(m_presence, user);
        m_typingStream.add(m_typing);
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error updating typing status"), e);
    }
}

// Keeps one typist per conversation: the map is walked in user id order and a later insert
// replaces an earlier one. With a and b both typing in c1, the result is c1 to b; when me is b, it
// is c1 to a.
PresenceService::TypingMap PresenceService::typingOf(const PresenceMap& presence, const std::optional<QString>& me) const
{
    TypingMap typing;
    for (auto it = presence.cbegin(); it != presence.cend(); ++it)
        if ((!me || it.key() != *me) && it->typingInConversationId)
            typing.insert(*it->typingInConversationId, it->userId);
    return typing;
}

namespace {

// Missing and null both mean no value. Another type throws, which makes onSync drop the whole sync
// and not just this field.
std::optional<QString> presenceText(const QJsonObject& payload, const char* key)
{
    const QJsonValue v = payload.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw AppException(QString::fromUtf8("%1 of a presence is not a text").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

void PresenceService::onSync()
{
    try {
        if (!m_currentUserId)
            m_currentUserId = sessionUserId();
        const QMap<QString, QJsonArray> state = m_channel ? m_channel->presenceState() : QMap<QString, QJsonArray>{};
        if (state.isEmpty()) {
            logDebug(QString::fromUtf8("Presence sync: empty state"));
            // An empty state clears the user's own entry too, unlike the merge further down.
            m_presence = {};
            m_typing = {};
            m_presenceStream.add(m_presence);
            m_typingStream.add(m_typing);
            return;
        }
        // Built apart from m_presence, so a malformed payload that throws midway leaves the
        // previous maps standing and sends nothing.
        PresenceMap fresh;
        for (auto it = state.cbegin(); it != state.cend(); ++it) {
            if (it->isEmpty())
                continue;
            // When a user has several payloads, only the first is read.
            const QJsonObject payload = it->first().toObject();
            UserPresence presence;
            presence.userId = it.key();
            const QJsonValue online = payload.value(QString::fromUtf8("isOnline"));
            if (!online.isUndefined() && !online.isNull() && !online.isBool())
                throw AppException(QString::fromUtf8("isOnline of a presence is not true or false"));
            // A missing or null flag counts as online.
            presence.isOnline = online.isBool() ? online.toBool() : true;
            if (const std::optional<QString> seen = presenceText(payload, "lastSeenAt")) {
                const QDateTime parsed = DateTimeUtils::parseIsoOrInvalid(*seen);
                // Text that is no valid date just leaves lastSeenAt unset.
                if (parsed.isValid())
                    presence.lastSeenAt = parsed;
            }
            presence.typingInConversationId = presenceText(payload, "typingInConversationId");
            fresh.insert(it.key(), presence);
        }
        // The entry already held for the signed-in user wins over the synced one, so a sync can't
        // undo the typing state set by updateTypingStatus.
        const std::optional<QString> me = m_currentUserId ? m_currentUserId : sessionUserId();
        if (me && m_presence.contains(*me))
            fresh.insert(*me, m_presence.value(*me));
        m_presence = fresh;
        m_presenceStream.add(m_presence);
        m_typing = typingOf(m_presence, me);
        m_typingStream.add(m_typing);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error processing presence update"), e);
    }
}
