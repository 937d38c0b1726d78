/*
 * Runs one open chat conversation: its messages, its unsent items, who is typing, and the name and
 * presence of the other user. `start` subscribes to the message, typing and presence streams and
 * to the offline queue, and each handler updates members and then signals the view.
 * `refreshWaiting` merges what is sent, being sent and queued into one list, matched to delivered
 * messages by client message id. User lookups run as background tasks that fill in the header or
 * the sender names when they finish. `leave` undoes the subscriptions and clears the service
 * pointers, which later calls check for.
 */
#include "services/chat/conversation_store.h"

#include "services/chat/chat_format.h"
#include "services/chat/chat_offline_queue.h"
#include "services/chat/presence_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

ConversationStore::ConversationStore(ChatScreenArgs args, Deps deps, QObject* parent)
    : QObject(parent), m_args(std::move(args)), m_chat(deps.chat), m_presence(deps.presence), m_users(deps.users)
{
    m_isGroup = m_args.isGroup;
    // Restarted on every keystroke: three seconds without one counts as having stopped typing.
    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
    m_typingTimer->setInterval(3000);
    connect(m_typingTimer, &QTimer::timeout, this, &ConversationStore::stopTyping);
    // Hides the other side's typing indicator after five seconds without a new typing event. Its
    // timeout is connected in `onTyping`, because the slot depends on who is typing.
    m_typingIndicatorTimer = new QTimer(this);
    m_typingIndicatorTimer->setSingleShot(true);
    m_typingIndicatorTimer->setInterval(5000);

    // The header shows the given name at once when both id and name came.
    if (!m_isGroup && m_args.otherUserId && !m_args.otherUserId->isEmpty() && m_args.otherUserName &&
        !m_args.otherUserName->isEmpty()) {
        // Only id and name are known at this point. The role and the times merely fill the struct
        // until `fetchOtherUser` replaces the whole object with the loaded user.
        User provisional;
        provisional.id = *m_args.otherUserId;
        provisional.name = *m_args.otherUserName;
        provisional.role = UserRole::technician;
        provisional.createdAt = provisional.updatedAt = FirmTime::now();
        m_otherUser = provisional;
    }
}

// Covers an owner that did not call `leave`. The flag keeps the teardown from running a second
// time.
ConversationStore::~ConversationStore()
{
    if (!m_left)
        leave();
}

std::optional<QString> ConversationStore::me() const
{
    // Gives no user once `leave` has cleared the pointer, so methods that start with this check
    // stop there by themselves.
    return m_chat ? m_chat->signedInUserId() : std::nullopt;
}

void ConversationStore::start()
{
    // Streams: messages (the cached list first, then the loaded one), typing, presence.
    QPointer<ConversationStore> self(this);
    // Two callbacks: the first takes each delivered list, the second the outcome of the load. An
    // empty load does not go through `onMessages`, which would replace messages already shown with
    // nothing; it only ends the loading state.
    m_messagesListener = m_chat->getMessagesStream(
        m_args.conversationId, this, [self](const QList<ChatMessage>& list) { if (self) self->onMessages(list); },
        [self](const QList<ChatMessage>& loaded) {
            // A conversation without messages ends its loading too.
            if (!self)
                return;
            if (loaded.isEmpty()) {
                if (self->m_isLoading) {
                    self->m_isLoading = false;
                    emit self->listChanged(false);
                }
            } else {
                self->onMessages(loaded);
            }
        });
    m_typingListener = m_presence->getTypingStream().listen(
        this, [self](const PresenceService::TypingMap& typing) { if (self) self->onTyping(typing); });
    m_presenceListener =
        m_presence->getPresenceStream().listen(this, [self](const PresenceService::PresenceMap&) { if (self) self->onPresence(); });
    m_notifications.setConversationActive(m_args.conversationId);
    // what the offline queue holds of this conversation shows as waiting
    ChatOfflineQueue& queue = m_chat->offlineQueue();
    connect(&queue, &ChatOfflineQueue::changed, this, [this] { emit listChanged(false); });
    connect(&queue, &ChatOfflineQueue::itemSent, this, &ConversationStore::onQueueSent);
    // and what is on its way there, from the moment it is sent
    connect(m_chat, &ChatService::sendingChanged, this, [this] { emit listChanged(false); });
    // The signal covers all conversations, hence the id check. The item is kept so that the
    // message stays visible between the end of its sending and its arrival in the message stream;
    // `refreshWaiting` drops it after that.
    connect(m_chat, &ChatService::sendingArrived, this, [this](const QJsonObject& item) {
        if (item.value(QStringLiteral("conversationId")).toString() == m_args.conversationId)
            m_sentWaiting.append(item);
    });
    // Besides telling whether anything waits, this call fills `m_lastWaiting`, which `onQueueSent`
    // needs to find an item by its id.
    if (!refreshWaiting().isEmpty())
        emit listChanged(false);
    QCoro::connect(loadOtherUser(), this, [] {});
    markAsReadBackground();
    markAsReadBackground(); // the environment's first run
}

// Needs the service pointers for the cancellations, so they are cleared last. `m_left` is set
// first, and `fetchOtherUser` reads it to discard an answer that comes too late.
void ConversationStore::leave()
{
    m_left = true;
    m_typingTimer->stop();
    m_typingIndicatorTimer->stop();
    if (m_chat) {
        m_chat->cancelMessagesListener(m_messagesListener);
        m_chat->unsubscribeFromMessages(m_args.conversationId);
    }
    if (m_presence) {
        m_presence->getTypingStream().cancel(m_typingListener);
        m_presence->getPresenceStream().cancel(m_presenceListener);
    }
    m_notifications.setConversationInactive(m_args.conversationId);
    m_notifications.dispose();
    m_chat = nullptr;
    m_presence = nullptr;
}

// --- typing ------------------------------------------------------------------------

void ConversationStore::userTyped()
{
    m_typingTimer->stop();
    if (!m_isTyping) {
        m_isTyping = true;
        // While this user types the other's indicator is hidden, so the remembered typist is
        // dropped as well.
        m_typingUserId.reset();
        emit typingChanged();
    }
    if (m_presence)
        QCoro::connect(m_presence->updateTypingStatus(m_args.conversationId, true), this, [] {});
    m_typingTimer->start();
}

// Runs from the timer and can be called directly. The backend is told at once, while the local
// flag falls half a second later, so the other side's indicator does not reappear immediately.
void ConversationStore::stopTyping()
{
    m_typingTimer->stop();
    QPointer<ConversationStore> self(this);
    QTimer::singleShot(500, this, [self] {
        if (self && self->m_isTyping) {
            self->m_isTyping = false;
            emit self->typingChanged();
        }
    });
    if (m_presence)
        QCoro::connect(m_presence->updateTypingStatus(m_args.conversationId, false), this, [] {});
}

bool ConversationStore::shouldShowTypingIndicator() const
{
    const std::optional<QString> user = me();
    return !m_isTyping && user && m_typingUserId && *m_typingUserId != *user;
}

// In a group the name comes from the looked-up participants and is absent until that lookup ends;
// `lookUpSender` then emits `typingChanged` so that it is asked for again.
std::optional<QString> ConversationStore::typingName() const
{
    if (m_isGroup) {
        if (m_typingUserId && m_participantNames.contains(*m_typingUserId))
            return m_participantNames.value(*m_typingUserId);
        return std::nullopt;
    }
    if (m_otherUser)
        return m_otherUser->name;
    return std::nullopt;
}

// Takes a map from conversation id to the id of the user typing there. No entry for this
// conversation, or this user's own id, clears the indicator.
void ConversationStore::onTyping(const QMap<QString, QString>& typing)
{
    const std::optional<QString> user = me();
    if (!user) {
        m_typingIndicatorTimer->stop();
        m_typingUserId.reset();
    } else if (m_isFirstTypingEvent) {
        // The first event received while signed in only clears the state; the indicator can appear
        // from the second one on.
        m_isFirstTypingEvent = false;
        m_typingUserId.reset();
    } else {
        const QString entry = typing.value(m_args.conversationId);
        if ((m_typingUserId && *m_typingUserId == *user) || entry.isEmpty() || entry == *user) {
            m_typingIndicatorTimer->stop();
            m_typingUserId.reset();
        } else {
            // The name is looked up when the typist changes, not on each repeated event.
            if (!m_typingUserId || *m_typingUserId != entry) {
                m_typingUserId = entry;
                lookUpName(entry);
            }
            // The timeout slot captures the typist, so the previous one is removed before a new
            // one is connected; otherwise every event would add another slot.
            m_typingIndicatorTimer->disconnect(this);
            QPointer<ConversationStore> self(this);
            connect(m_typingIndicatorTimer, &QTimer::timeout, this, [self, entry] {
                if (self && self->m_typingUserId == entry) {
                    self->m_typingUserId.reset();
                    emit self->typingChanged();
                }
            });
            // Starting a running timer begins its five seconds again: events at 0 s and 4 s hide
            // the indicator at 9 s.
            m_typingIndicatorTimer->start();
        }
    }
    emit typingChanged();
}

// Reads the service's current map instead of the delivered one, so it can also be called right
// after `m_otherUser` changes. A user missing from the map is offline.
void ConversationStore::onPresence()
{
    if (!m_otherUser || !m_presence)
        return;
    const auto& presence = m_presence->presence();
    const auto found = presence.find(m_otherUser->id);
    m_isOtherUserOnline = found != presence.end() && found->isOnline;
    emit headerChanged();
}

// --- messages and what waits ------------------------------------------------------

void ConversationStore::onMessages(QList<ChatMessage> list)
{
    // The rest of the method takes the last element as the newest message, so the order must be
    // settled first. The stable sort keeps messages with equal times in the order they were
    // delivered.
    std::stable_sort(list.begin(), list.end(),
                     [](const ChatMessage& a, const ChatMessage& b) { return a.createdAt < b.createdAt; });
    // Compares with the last accepted list. After three messages ending in "m3", four messages
    // bring something new, while two that still end in "m3" are a removal: the list is updated
    // without `latestArrived` and without a read mark.
    const bool bringsNew = !list.isEmpty() && (list.size() > m_lastMessageCount || list.last().id != m_lastMessageId);
    // Equal length and equal last id count as the same list, which keeps the cached and the loaded
    // delivery from signalling twice. The loading state must still end here, as this may be the
    // first answer.
    if (list.size() == m_messages.size() && (list.isEmpty() || m_messages.isEmpty() || list.last().id == m_messages.last().id)) {
        if (m_isLoading) {
            m_isLoading = false;
            emit listChanged(false);
        }
        return;
    }
    if (m_isGroup) {
        // Collected in a set so that a sender with many messages is looked up once per delivery.
        QSet<QString> senders;
        for (const ChatMessage& m : list)
            if (!m_participantNames.contains(m.senderId))
                senders.insert(m.senderId);
        for (const QString& sender : senders)
            lookUpName(sender);
    }
    m_lastMessageCount = int(list.size());
    if (!list.isEmpty())
        m_lastMessageId = list.last().id;
    m_messages = list;
    m_isLoading = false;
    emit listChanged(bringsNew);
    if (bringsNew) {
        emit latestArrived();
        markAsReadBackground();
    }
}

// Builds the list of messages not yet in the stream. With "a" delivered, sent [a, b], sending [b,
// c] and queued [c, d], the result is b, c, d: delivered ids drop out, and an id found in two
// sources keeps its first place.
QList<QJsonObject> ConversationStore::refreshWaiting()
{
    m_lastWaiting.clear();
    const std::optional<QString> user = me();
    if (!user)
        return {};
    QSet<QString> delivered;
    for (const ChatMessage& m : std::as_const(m_messages))
        if (m.clientMessageId)
            delivered.insert(*m.clientMessageId);
    const auto idOf = [](const QJsonObject& item) { return item.value(QStringLiteral("clientMessageId")).toString(); };
    // Removed from the member itself, not just from the result: once a message is delivered its
    // kept copy has no further use.
    m_sentWaiting.erase(std::remove_if(m_sentWaiting.begin(), m_sentWaiting.end(),
                                       [&](const QJsonObject& item) { return delivered.contains(idOf(item)); }),
                        m_sentWaiting.end());
    // the sent ones are older than what is on its way, and that than what still waits
    QList<QJsonObject> out = m_sentWaiting;
    for (const QList<QJsonObject>& items : {m_chat->sendingItems(m_args.conversationId, *user),
                                            m_chat->offlineQueue().waitingItems(m_args.conversationId, *user)})
        for (const QJsonObject& item : items)
            if (!delivered.contains(idOf(item)) &&
                std::none_of(out.begin(), out.end(), [&](const QJsonObject& o) { return idOf(o) == idOf(item); }))
                out.append(item);
    m_lastWaiting = out;
    return out;
}

// The signal carries only an id, so the item's content is taken from the last list
// `refreshWaiting` built. It moves to the sent ones and stays visible until the stream delivers
// it; an id that is not in that list adds nothing.
void ConversationStore::onQueueSent(const QString& clientMessageId)
{
    for (const QJsonObject& item : std::as_const(m_lastWaiting))
        if (item.value(QStringLiteral("clientMessageId")).toString() == clientMessageId)
            m_sentWaiting.append(item);
    emit listChanged(false);
}

void ConversationStore::markAsReadBackground()
{
    QCoro::connect(markAsRead(QPointer<ChatService>(m_chat), m_args.conversationId), this, [] {});
}

// Works on its parameters alone and touches no member of the store. The guarded pointer is null
// after `leave` or once the service is gone, and then nothing is sent.
QCoro::Task<void> ConversationStore::markAsRead(QPointer<ChatService> chat, QString conversationId)
{
    try {
        if (chat)
            co_await chat->markAsRead(conversationId);
    } catch (...) {
        // Read marks are best effort.
    }
}

// --- the other user and sender names -----------------------------------------

OwnedTask<void> ConversationStore::loadOtherUser()
{
    try {
        const std::optional<QString> user = me();
        if (!user || m_isGroup)
            co_return;
        const std::optional<QString> other = m_args.otherUserId;
        if (other && !other->isEmpty()) {
            QCoro::connect(fetchOtherUser(*other), this, [] {});
            co_return;
        }
        co_await loadFromConversation(*user);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading other user info"), e);
    }
}

OwnedTask<void> ConversationStore::fetchOtherUser(QString userId)
{
    try {
        const std::optional<User> found = co_await m_users->getUser(userId);
        // left while it was asked: the page lets its services go and keeps no header
        if (found && !m_left) {
            m_otherUser = *found;
            emit headerChanged();
            // The online flag was worked out for the previous user, or not at all, so it is
            // refreshed for the one just loaded.
            onPresence();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading user details"), e);
    }
}

// Used when the conversation was opened without the other user's id. The list may show that it is
// a group after all, so the type is corrected before the members are read.
OwnedTask<void> ConversationStore::loadFromConversation(QString me)
{
    if (!m_chat)
        co_return;
    try {
        const QList<ChatConversation> list = co_await m_chat->getConversations();
        // Ends in the catch below: the text reaches the log, not the user.
        if (list.isEmpty())
            throw AppException(QStringLiteral("Konuşma bulunamadı"));
        // A conversation the list does not hold leaves the header as opened.
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const ChatConversation& c) { return c.id == m_args.conversationId; });
        if (found == list.end())
            co_return;
        const ChatConversation conversation = *found;
        m_isGroup = conversation.type == ChatConversationType::group;
        emit headerChanged();
        if (conversation.participants.isEmpty())
            co_return;
        if (m_isGroup) {
            // Names are gathered aside during the lookups and put in place together, so the view
            // is told once and not per member. Members who are not found are left out.
            QHash<QString, QString> names;
            for (const ChatParticipant& p : conversation.participants) {
                const std::optional<User> u = co_await m_users->getUser(p.userId);
                if (u)
                    names.insert(p.userId, u->name);
            }
            m_participantNames = names;
            emit listChanged(false);
            co_return;
        }
        const std::optional<QString> other = ChatFormat::otherMemberOf(conversation, me);
        const std::optional<User> u = co_await m_users->getUser(*other);
        if (u) {
            m_otherUser = *u;
            emit headerChanged();
            onPresence();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading other user info from conversation"), e);
    }
}

// Answers at once, so it can be called while drawing. An unknown sender gets "Kullanıcı" and a
// lookup is started; `senderNamed` announces the real name when it arrives.
QString ConversationStore::senderName(const QString& senderId)
{
    if (m_participantNames.contains(senderId))
        return m_participantNames.value(senderId);
    lookUpName(senderId);
    return QStringLiteral("Kullanıcı");
}

void ConversationStore::lookUpName(const QString& senderId)
{
    if (m_participantNames.contains(senderId))
        return;
    QCoro::connect(lookUpSender(senderId), this, [] {});
}

OwnedTask<void> ConversationStore::lookUpSender(QString senderId)
{
    try {
        const std::optional<User> u = co_await m_users->getUser(senderId);
        if (!u)
            co_return;
        m_participantNames.insert(senderId, u->name);
        emit senderNamed(senderId, u->name);
        // The indicator may already be showing for this user without a name, so it is told to read
        // `typingName` again.
        if (m_typingUserId == senderId)
            emit typingChanged();
    } catch (...) {
        // A missing name keeps "Kullanıcı".
    }
}
