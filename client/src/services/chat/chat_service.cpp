/*
 * Carries chat between the app and one backend function: requests go through call(), and answers
 * return to the caller or go out on the two broadcast channels, m_conversations and m_messages.
 * The conversation list comes from two sources, the full reply kept in m_known and plain realtime
 * rows, which publishConversationRows merges under the filter of shownToMe. Messages are read
 * cache first, then from the backend, then from one realtime stream per conversation. Sending runs
 * through send(), which either gets an answer or hands the message to the offline queue, and
 * m_sending holds what is between the two. The signed-in user decides the cache key, the stream
 * filter and the sender of an item, so onAuthChanged resets the shared state when the user
 * changes. A coroutine here can outlive the service, hence the QPointer checks after a wait.
 */
#include "services/chat/chat_service.h"

#include "platform/core/connectivity_platform.h"
#include "platform/core/preferences.h"
#include "services/chat/chat_offline_queue.h"
#include "services/chat/chat_storage_service.h"
#include "services/connectivity_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/row_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace {

// Turns the `error` of a reply into text whatever its JSON type: a string as it is, an object as
// compact JSON, a number such as 404 as "404". A null gives an empty string, so callers test for
// the key with contains() and not for the text.
QString chatErrorOf(const QJsonObject& reply)
{
    const QJsonValue error = reply.value(QString::fromUtf8("error"));
    if (error.isString())
        return error.toString();
    if (error.isObject())
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    return error.toVariant().toString();
}

// Strict on purpose of the type: a missing `success`, the string "true" or the number 1 counts as
// not succeeded.
bool chatSucceeded(const QJsonObject& reply)
{
    const QJsonValue s = reply.value(QString::fromUtf8("success"));
    return s.isBool() && s.toBool();
}

QJsonObject chatIdData(const QString& conversationId)
{
    QJsonObject data;
    data.insert(QString::fromUtf8("conversationId"), conversationId);
    return data;
}

// One id per message the user sends, made when the message is built. Later attempts from the queue
// take the stored id instead of calling this again.
QString newChatMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// A session with an empty user id counts as no session, so no cache key, stream filter or sender
// is built from an empty id.
std::optional<QString> sessionUserIdOf(BackendClient& client)
{
    const std::optional<BackendSession> session = client.auth().currentSession();
    if (!session || session->user.id.isEmpty())
        return std::nullopt;
    return session->user.id;
}

// The options parameter is moved from here, so m_preferences is bound from m_options and not from
// the parameter. That needs m_options to be declared before m_preferences in the class.
ChatService::ChatService(BackendClient& client, EdgeFunctionService& functions, ChatServiceOptions options,
                         QObject* parent)
    : QObject(parent), m_client(client), m_functions(functions), m_options(std::move(options)),
      m_preferences(m_options.preferences ? *m_options.preferences : Preferences::instance())
{
    // The missing options are filled in place before the ConnectivityService is built, because
    // offlineQueue() later passes the same two fields to the queue.
    if (!m_options.connectivity)
        m_options.connectivity = &ConnectivityPlatform::shared();
    if (m_options.lookupHost.isEmpty())
        m_options.lookupHost = ConnectivityService::configuredLookupHost();
    m_connectivity = std::make_unique<ConnectivityService>(*m_options.connectivity, m_options.lookupHost);

    // Sets m_userId, which onAuthChanged compares with, so it runs before that signal is
    // connected.
    openConversationStreams();
    if (m_options.supervisor) {
        // The callback stays with the supervisor and may be called after this service is gone; the
        // guarded pointer then makes it do nothing.
        QPointer<ChatService> self(this);
        m_options.supervisor->registerChannel(kConversationsChannel, [self] {
            if (self)
                self->reinitializeConversationStreams();
        });
    }
    connect(&m_client.auth(), &AuthClient::authStateChanged, this, &ChatService::onAuthChanged);
    // A constructor can't wait, so the task is started and its result dropped. It sends what an
    // earlier run left in the queue.
    [[maybe_unused]] auto flushing = flushWhenOnline();
}

ChatService::~ChatService() = default;

std::optional<QString> ChatService::signedInUserId() const
{
    return sessionUserIdOf(m_client);
}

BackendReachability& ChatService::backendReachability()
{
    return m_client.reachability();
}

// Built on first use and kept, so send(), queueFile() and the flush at start share one queue and
// see the same waiting items.
ChatOfflineQueue& ChatService::offlineQueue()
{
    if (!m_queue)
        m_queue = std::make_unique<ChatOfflineQueue>(*this, *m_options.connectivity, m_options.lookupHost,
                                                     m_preferences);
    return *m_queue;
}

OwnedTask<void> ChatService::flushWhenOnline()
{
    // The service may be destroyed while the lookup runs, so it is tested again before the queue
    // is touched.
    QPointer<ChatService> self(this);
    const bool online = co_await m_connectivity->hasInternetConnection();
    if (self && online)
        co_await self->offlineQueue().processQueue();
}

// The parameters are taken by value so that the coroutine owns them across its wait. Marking c1 as
// read sends {"action": "markAsRead", "data": {"conversationId": "c1"}}.
OwnedTask<QJsonObject> ChatService::call(QString action, QJsonObject data)
{
    QJsonObject body;
    body.insert(QString::fromUtf8("action"), action);
    body.insert(QString::fromUtf8("data"), data);
    co_return co_await m_functions.callFunction(kFunction, body);
}

// --- conversations ---------------------------------------------------------

OwnedTask<QList<ChatConversation>> ChatService::getConversations()
{
    // Reads the full list, the one source here of members, unread counts and last messages. A
    // failure is thrown to the caller; refreshQuietly is the variant for callers that don't wait.
    QPointer<ChatService> self(this);
    try {
        const QJsonObject reply = co_await call(QString::fromUtf8("getConversations"), {});
        if (reply.contains(QString::fromUtf8("error"))) {
            const QString error = chatErrorOf(reply);
            if (self)
                logError(QString::fromUtf8("Error getting conversations: ") + error);
            throw AppException(error);
        }
        const QJsonValue list = reply.value(QString::fromUtf8("conversations"));
        // A reply with neither an error nor a usable list gives the caller an empty list, but
        // m_known and the channel keep what they had, so the shown list is not wiped.
        if (!chatSucceeded(reply) || !list.isArray())
            co_return QList<ChatConversation>{};
        const QList<ChatConversation> conversations =
            RowReading::readAll(list.toArray(), &ChatConversation::fromJson, QStringLiteral("ChatConversation"));
        // With the service gone, the caller still gets the list he waited for; just the shared
        // state is left alone.
        if (self) {
            // Replaced as a whole, so a conversation missing from the new list is no longer known.
            // It is filled before the broadcast, so a listener that sets off a republish meets the
            // new records.
            m_known.clear();
            for (const ChatConversation& conversation : conversations)
                m_known.insert(conversation.id, conversation);
            m_conversations.add(conversations);
        }
        co_return conversations;
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error getting conversations"), e);
        throw;
    }
}

// Returns the channel at once and starts a load beside it. The list arrives through the channel; a
// failed load reaches the log and not the listener.
BroadcastChannel<QList<ChatConversation>>& ChatService::getConversationsStream()
{
    [[maybe_unused]] auto fetch = refreshQuietly(QPointer<ChatService>(this));
    return m_conversations;
}

// A load whose failure the load itself has logged.
QCoro::Task<void> ChatService::refreshQuietly(QPointer<ChatService> self)
{
    if (!self)
        co_return;
    // The callers in this class drop the task, so nobody could catch the exception; it ends here.
    try {
        co_await self->getConversations();
    } catch (const std::exception&) {
    }
}

void ChatService::openConversationStreams()
{
    // Remembers whose streams these are. It is set before the early return, so it also becomes
    // empty when nobody is signed in, and onAuthChanged can tell a change of user from a repeated
    // event.
    m_userId = signedInUserId();
    // without a user there is nothing the streams could show
    if (!m_options.streams || !m_userId)
        return;
    // The query names no user, as a conversation row is matched to him later, in shownToMe,
    // through his memberships.
    m_conversationStream = m_options.streams->openTableStream(TableStreamQuery{QString::fromUtf8("chat_conversations")});
    connect(m_conversationStream.get(), &TableStreamSubscription::rowsChanged, this, &ChatService::onConversationRows);
    // A failure of this stream also goes to the supervisor, whose registered callback opens both
    // streams again. The participant stream below just logs its failures.
    connect(m_conversationStream.get(), &TableStreamSubscription::failed, this, [this](const QString& error) {
        logError(QString::fromUtf8("Conversation subscription error"), error);
        if (m_options.supervisor)
            m_options.supervisor->handleRealtimeError(kConversationsChannel, error);
    });

    TableStreamQuery participants{QString::fromUtf8("chat_conversation_participants")};
    // A membership row is identified by conversation and user together, so both columns form the
    // key.
    participants.primaryKey = {QString::fromUtf8("conversation_id"), QString::fromUtf8("user_id")};
    participants.filterColumn = QString::fromUtf8("user_id");
    participants.filterValue = *m_userId;
    m_participantStream = m_options.streams->openTableStream(participants);
    connect(m_participantStream.get(), &TableStreamSubscription::rowsChanged, this, &ChatService::onParticipantRows);
    connect(m_participantStream.get(), &TableStreamSubscription::failed, this,
            [this](const QString& error) { logError(QString::fromUtf8("Participant subscription error"), error); });
}

// Both streams are dropped before opening, since openConversationStreams returns early without a
// user: after a sign-out these resets are what ends the old user's streams.
void ChatService::reinitializeConversationStreams()
{
    logInfo(QString::fromUtf8("Reinitializing chat realtime subscriptions"));
    m_conversationStream.reset();
    m_participantStream.reset();
    openConversationStreams();
}

void ChatService::onConversationRows(const QJsonArray& rows)
{
    if (m_options.supervisor)
        m_options.supervisor->channelJoined(kConversationsChannel);
    // The raw rows are kept, not the parsed list, so that onParticipantRows can run the filter
    // again when a membership changes without a new conversation event.
    m_conversationRows = rows;
    publishConversationRows();
}

// The rows are taken as the user's whole set of memberships: the map is built anew, and a
// conversation without a row drops out of it.
void ChatService::onParticipantRows(const QJsonArray& rows)
{
    logDebug(QString::fromUtf8("Realtime participant update detected, refreshing conversations"));
    // Conversation id to the time it was hidden. An invalid time means not hidden, so {"c1":
    // invalid, "c2": 10:00} says that c1 is shown and c2 was deleted at 10:00.
    QHash<QString, QDateTime> memberships;
    for (const QJsonValue& row : rows) {
        const QJsonObject participant = row.toObject();
        const QString conversationId = participant.value(QString::fromUtf8("conversation_id")).toString();
        if (!conversationId.isEmpty())
            memberships.insert(conversationId, chatLenientTime(participant, "hidden_at").value_or(QDateTime()));
    }
    // an unread count or a read mark changes no list; a membership or a delete does
    const bool changed = !m_memberships || *m_memberships != memberships;
    // Moved only after the comparison above. The first delivery counts as a change because
    // m_memberships is still unset then.
    m_memberships = std::move(memberships);
    // Without conversation rows there is nothing to filter, and publishing would replace the shown
    // list with an empty one.
    if (changed && !m_conversationRows.isEmpty())
        publishConversationRows();
    // Runs even when the memberships are the same: a changed unread count is seen just through a
    // new full list.
    [[maybe_unused]] auto refresh = refreshQuietly(QPointer<ChatService>(this));
}

// The memberships go back to unset, not to an empty map. Unset lets shownToMe fall back on the
// known list, while an empty map would hide each conversation.
void ChatService::forgetConversations()
{
    m_known.clear();
    m_conversationRows = {};
    m_memberships.reset();
}

// Whether a conversation row belongs in the user's list: what his memberships
// say once they are read (a one-to-one talk he deleted stays out until a newer
// message, as in the full list), before that only what the full list held.
bool ChatService::shownToMe(const ChatConversation& conversation, bool known) const
{
    if (!m_memberships)
        return known;
    // Once memberships are read they outrank the known list: a conversation the user has left is
    // hidden even if the last full list still held it.
    const auto membership = m_memberships->constFind(conversation.id);
    if (membership == m_memberships->cend())
        return false;
    const QDateTime& hiddenAt = *membership;
    // With hiddenAt at 10:00, a last message of 09:50 or of exactly 10:00 keeps the conversation
    // out, and one of 10:05 brings it back. A hidden conversation without a last message time
    // stays out.
    return !hiddenAt.isValid() || (conversation.lastMessageAt && *conversation.lastMessageAt > hiddenAt);
}

// Builds the shown list from the stored rows, the memberships and m_known, so it can be called
// again whenever one of them changes.
void ChatService::publishConversationRows()
{
    try {
        // The list is emitted after the loop, so if reading a row throws, nothing goes out and
        // listeners keep the previous list.
        QList<ChatConversation> conversations;
        for (const QJsonValue& row : std::as_const(m_conversationRows)) {
            ChatConversation conversation = ChatConversation::fromJson(row.toObject());
            const auto known = m_known.constFind(conversation.id);
            if (!shownToMe(conversation, known != m_known.cend()))
                continue;
            // a plain row has no members, last message or unread count: the
            // last full record's stand until the next full list
            if (known != m_known.cend()) {
                conversation.participants = known->participants;
                conversation.givenUnreadCount = known->givenUnreadCount;
                // The old message body is kept just while the row still points to it. If the row
                // names m8 and the known record holds m7, showing m7's text would be wrong, so the
                // body is left as the row gave it.
                if (conversation.lastMessageId == known->lastMessageId)
                    conversation.lastMessage = known->lastMessage;
            }
            conversations.append(std::move(conversation));
        }
        logDebug(QString::fromUtf8("Realtime conversation update: %1 conversations").arg(conversations.size()));
        m_conversations.add(conversations);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error processing conversation update"), e);
    }
}

// Another user's session sees nothing of the last one's chat: its streams,
// cached messages and lists go when the user changes.
void ChatService::onAuthChanged(AuthChangeEvent event)
{
    // The user stays the same in these two events, so streams, cache and lists are kept.
    if (event == AuthChangeEvent::TokenRefreshed || event == AuthChangeEvent::UserUpdated)
        return;
    const std::optional<QString> now = signedInUserId();
    if (event == AuthChangeEvent::SignedOut || !now) {
        // The cache key comes from m_userId because the session may already be gone. It must be
        // read before reinitializeConversationStreams below, which overwrites m_userId with the
        // current state.
        if (m_userId)
            m_preferences.remove(cacheKeyFor(*m_userId));
        m_messageStreams.clear();
        forgetConversations();
        reinitializeConversationStreams();
        // The new streams deliver nothing without a user, so the empty list is sent by hand to
        // clear what listeners still show.
        m_conversations.add({});
        return;
    }
    // Covers a first sign-in and a switch of users. A repeated sign-in event for the same user
    // finds equal ids and leaves the running streams alone.
    if (now != m_userId) {
        m_messageStreams.clear();
        forgetConversations();
        reinitializeConversationStreams();
    }
}

// --- messages --------------------------------------------------------------

QList<ChatMessage> ChatService::cachedMessages(const QString& conversationId) const
{
    // The cache belongs to a user, so without a session there is no key to read and the answer is
    // an empty list.
    const std::optional<QString> user = signedInUserId();
    if (!user)
        return {};
    try {
        const std::optional<QString> stored = m_preferences.getText(cacheKeyFor(*user));
        if (!stored)
            return {};
        // One stored text holds an object of conversation id to message array. Text that is not
        // valid JSON parses to an empty object and so ends as an empty list, without an exception.
        const QJsonValue entry = QJsonDocument::fromJson(stored->toUtf8()).object().value(conversationId);
        QList<ChatMessage> messages;
        for (const QJsonValue& row : entry.toArray())
            messages.append(ChatMessage::fromJson(row.toObject()));
        return messages;
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error loading messages from cache"), e);
        return {};
    }
}

// Replaces one conversation's messages and keeps the others by reading the whole object, changing
// one entry and writing it back. There is no wait between the read and the write, so two
// coroutines on this thread can't overwrite each other's entry.
void ChatService::writeCache(const QString& conversationId, const QList<ChatMessage>& messages)
{
    const std::optional<QString> user = signedInUserId();
    if (!user)
        return;
    const QString key = cacheKeyFor(*user);
    QJsonObject all = QJsonDocument::fromJson(m_preferences.getText(key).value_or(QString::fromUtf8("{}")).toUtf8()).object();
    QJsonArray list;
    for (const ChatMessage& message : messages)
        list.append(message.toJson());
    all.insert(conversationId, list);
    if (!m_preferences.setText(key, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact))))
        logError(QString::fromUtf8("Error caching messages"), QString::fromUtf8("the preference was not written"));
    else
        logDebug(QString::fromUtf8("Cached %1 messages for conversation: %2").arg(messages.size()).arg(conversationId));
}

// Gives the cached list to the channel first, then asks the backend. Failures of the request don't
// reach the caller as exceptions; he gets the cached messages instead.
OwnedTask<QList<ChatMessage>> ChatService::getMessages(QString conversationId)
{
    QPointer<ChatService> self(this);
    const QList<ChatMessage> cached = cachedMessages(conversationId);
    // An empty cache is not announced, as it can't be told apart from a conversation not loaded
    // yet.
    if (!cached.isEmpty()) {
        logDebug(QString::fromUtf8("Loaded %1 messages from cache").arg(cached.size()));
        m_messages.add(cached);
    }
    bool failed = false;
    try {
        QJsonObject data;
        data.insert(QString::fromUtf8("conversationId"), conversationId);
        data.insert(QString::fromUtf8("limit"), kPageSize);
        data.insert(QString::fromUtf8("before"), QJsonValue(QJsonValue::Null));
        const QJsonObject reply = co_await call(QString::fromUtf8("getMessages"), data);
        if (!self)
            co_return cached;
        // An error reply is answered with the list read at the start, and no stream is opened.
        if (reply.contains(QString::fromUtf8("error"))) {
            logError(QString::fromUtf8("Error getting messages: ") + chatErrorOf(reply));
            co_return cached;
        }
        const QJsonValue list = reply.value(QString::fromUtf8("messages"));
        if (chatSucceeded(reply) && list.isArray()) {
            const QList<ChatMessage> messages =
                RowReading::readAll(list.toArray(), &ChatMessage::fromJson, QStringLiteral("ChatMessage"));
            // The fetched list goes to the cache and the caller but not to m_messages. Channel
            // listeners hear of new messages from the stream opened next, whose rows then replace
            // this cache entry.
            writeCache(conversationId, messages);
            subscribeToMessages(conversationId);
            co_return messages;
        }
    } catch (const std::exception& e) {
        if (self)
            logError(QString::fromUtf8("Error getting messages"), e);
        failed = true;
    }
    // The cache is read again, because realtime rows or a change of user may have altered it while
    // the request ran.
    if (failed && self)
        co_return cachedMessages(conversationId);
    // Reached when the service is gone after a failure, or when the reply had no error but no
    // usable list either.
    co_return cached;
}

// Listens for one conversation on the shared channel and starts its load. The returned id is the
// channel's id for the listener.
quint64 ChatService::getMessagesStream(const QString& conversationId, QObject* context,
                                       std::function<void(const QList<ChatMessage>&)> onMessages,
                                       std::function<void(const QList<ChatMessage>&)> onLoaded)
{
    // listening first: the cached list goes out before getMessages first waits
    const quint64 id = m_messages.listen(context, [conversationId, onMessages](const QList<ChatMessage>& messages) {
        // The channel carries the messages of several conversations, so an emission for another
        // one leaves this list empty and is not passed on. An empty conversation is therefore
        // reported through onLoaded alone.
        QList<ChatMessage> mine;
        for (const ChatMessage& message : messages)
            if (message.conversationId == conversationId)
                mine.append(message);
        if (!mine.isEmpty())
            onMessages(mine);
    });
    // The result is tied to the context object, or to the service if there is none, so the
    // callback doesn't run after its receiver is destroyed.
    if (onLoaded)
        QCoro::connect(getMessages(conversationId), context ? context : this,
                       [onLoaded](const QList<ChatMessage>& loaded) { onLoaded(loaded); });
    else
        [[maybe_unused]] auto loading = getMessages(conversationId);
    return id;
}

// Opens the realtime stream of one conversation. getMessages calls it after each successful load,
// so it has to cope with a stream that is already there.
void ChatService::subscribeToMessages(const QString& conversationId)
{
    if (!m_options.streams)
        return;
    // The old stream is dropped before the new one is opened, which keeps at most one stream for a
    // conversation.
    m_messageStreams.remove(conversationId);
    logInfo(QString::fromUtf8("Subscribing to realtime messages for conversation: ") + conversationId);
    TableStreamQuery query{QString::fromUtf8("chat_messages")};
    query.filterColumn = QString::fromUtf8("conversation_id");
    query.filterValue = conversationId;
    query.orderColumn = QString::fromUtf8("created_at");
    query.ascending = true;
    query.newest = kKeptMessages;
    std::shared_ptr<TableStreamSubscription> stream = m_options.streams->openTableStream(query);
    // The id is captured by value, since the handlers run long after this call has returned.
    connect(stream.get(), &TableStreamSubscription::rowsChanged, this,
            [this, conversationId](const QJsonArray& rows) { onMessageRows(conversationId, rows); });
    connect(stream.get(), &TableStreamSubscription::failed, this, [this, conversationId](const QString& error) {
        logError(QString::fromUtf8("Message subscription error for ") + conversationId, error);
    });
    // Stored last: the move empties the local pointer, which the two connects above still need.
    m_messageStreams.insert(conversationId, std::move(stream));
    logInfo(QString::fromUtf8("Realtime subscription started for: ") + conversationId);
}

// Takes the delivered rows as the conversation's current messages: they go to the listeners and
// replace its cache entry.
void ChatService::onMessageRows(const QString& conversationId, const QJsonArray& rows)
{
    try {
        QList<ChatMessage> messages;
        for (const QJsonValue& row : rows) {
            ChatMessage message = ChatMessage::fromJson(row.toObject());
            // Deleted messages still arrive as rows with a deletion time. They are left out here,
            // so they vanish from the cache too.
            if (!message.deletedAt)
                messages.append(std::move(message));
        }
        logDebug(QString::fromUtf8("Realtime message update for %1: %2 messages").arg(conversationId).arg(messages.size()));
        m_messages.add(messages);
        writeCache(conversationId, messages);
    } catch (const std::exception& e) {
        logError(QString::fromUtf8("Error processing message update"), e);
    }
}

// Ends the stream by dropping the entry that holds it. The cached messages and the listeners on
// m_messages stay.
void ChatService::unsubscribeFromMessages(const QString& conversationId)
{
    m_messageStreams.remove(conversationId);
}

// --- sending ---------------------------------------------------------------

OwnedTask<ChatMessage> ChatService::sendMessage(QString content, QString conversationId)
{
    // The client message id is made here once and travels in the data, so if send() has to queue
    // the message, the stored item carries the same id.
    Outgoing outgoing;
    outgoing.content = content;
    outgoing.data = {{QString::fromUtf8("conversationId"), conversationId},
                     {QString::fromUtf8("content"), content},
                     {QString::fromUtf8("messageType"), QString::fromUtf8("text")},
                     {QString::fromUtf8("clientMessageId"), newChatMessageId()}};
    co_return co_await send(std::move(outgoing));
}

namespace {

// Shared by the direct and the queued file send, so both produce the same request and differ in
// where the client id comes from. The size is passed as a double, which is exact up to 2^53 bytes;
// a missing thumbnail is sent as an explicit null.
QJsonObject chatFileData(const ChatFileMessage& m, const QString& clientMessageId)
{
    return {{QString::fromUtf8("conversationId"), m.conversationId},
            {QString::fromUtf8("fileUrl"), m.fileUrl},
            {QString::fromUtf8("fileName"), m.fileName},
            {QString::fromUtf8("fileSize"), double(m.fileSize)},
            {QString::fromUtf8("fileMimeType"), m.fileMimeType},
            {QString::fromUtf8("thumbnailUrl"), m.thumbnailUrl ? QJsonValue(*m.thumbnailUrl) : QJsonValue(QJsonValue::Null)},
            {QString::fromUtf8("messageType"), m.messageType},
            {QString::fromUtf8("clientMessageId"), clientMessageId}};
}

} // namespace

OwnedTask<ChatMessage> ChatService::sendFileMessage(ChatFileMessage message)
{
    Outgoing outgoing;
    outgoing.file = true;
    // The data must be built before the message is moved into fileMessage on the next line, or its
    // fields would be empty.
    outgoing.data = chatFileData(message, newChatMessageId());
    outgoing.fileMessage = std::move(message);
    co_return co_await send(std::move(outgoing));
}

OwnedTask<ChatMessage> ChatService::sendQueuedText(QString content, QString conversationId, QString clientMessageId)
{
    Outgoing outgoing;
    // Skips the checks at the start of send(). The item is itself among the waiting ones, so
    // without this flag it would find itself ahead and be queued again instead of sent.
    outgoing.fromQueue = true;
    outgoing.content = content;
    // Carries the id the caller passes in and makes no new one, so a repeated attempt is the same
    // message to the backend.
    outgoing.data = {{QString::fromUtf8("conversationId"), conversationId},
                     {QString::fromUtf8("content"), content},
                     {QString::fromUtf8("messageType"), QString::fromUtf8("text")},
                     {QString::fromUtf8("clientMessageId"), clientMessageId}};
    co_return co_await send(std::move(outgoing));
}

OwnedTask<ChatMessage> ChatService::sendQueuedFile(ChatFileMessage message, QString clientMessageId)
{
    Outgoing outgoing;
    outgoing.fromQueue = true;
    outgoing.file = true;
    // As in sendFileMessage, the data is read from the message before it is moved.
    outgoing.data = chatFileData(message, clientMessageId);
    outgoing.fileMessage = std::move(message);
    co_return co_await send(std::move(outgoing));
}

// The single way from send() into the queue. The service may be gone when this wait ends, so
// callers that go on using it must check first.
OwnedTask<void> ChatService::queue(Outgoing outgoing)
{
    co_await offlineQueue().queueMessage(queuedOf(outgoing));
}

// What one sender has on its way in one conversation, in the order it was sent. The sender is
// compared too, so an item of another user doesn't hold up this one's messages.
QList<QJsonObject> ChatService::sendingItems(const QString& conversationId, const QString& senderId) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& item : m_sending)
        if (item.value(QString::fromUtf8("conversationId")).toString() == conversationId &&
            item.value(QString::fromUtf8("senderId")).toString() == senderId)
            out.append(item);
    return out;
}

// Takes a message off the list of those on their way, once it is answered or safely in the queue.
// The signal goes out even if no item had that id.
void ChatService::endWay(const QString& clientMessageId)
{
    m_sending.erase(std::remove_if(m_sending.begin(), m_sending.end(),
                                   [&](const QJsonObject& item) {
                                       return item.value(QString::fromUtf8("clientMessageId")).toString() == clientMessageId;
                                   }),
                    m_sending.end());
    emit sendingChanged();
}

// Builds the queue's form from the request data, so the conversation and client id are those the
// backend was or will be asked with.
QueuedChatMessage ChatService::queuedOf(const Outgoing& outgoing) const
{
    QueuedChatMessage item;
    // Unset for a message queued before any attempt; set for one that was on its way, which then
    // keeps its place before later ones.
    item.sentAt = outgoing.sentAt;
    item.conversationId = outgoing.data.value(QString::fromUtf8("conversationId")).toString();
    item.clientMessageId = outgoing.data.value(QString::fromUtf8("clientMessageId")).toString();
    item.senderId = signedInUserId().value_or(QString());
    // A file message here is already uploaded: it has a URL and no localPath, and its content
    // stays empty. A text keeps the default type "text".
    if (outgoing.fileMessage) {
        const ChatFileMessage& f = *outgoing.fileMessage;
        item.messageType = f.messageType;
        item.fileMimeType = f.fileMimeType;
        item.fileName = f.fileName;
        item.fileSize = f.fileSize;
        item.fileUrl = f.fileUrl;
        item.thumbnailUrl = f.thumbnailUrl;
    } else {
        item.content = outgoing.content;
    }
    return item;
}

// Queues a file that has no URL yet: localPath is set in place of fileUrl. It goes straight to the
// queue without passing send(), so its client id is made here.
OwnedTask<void> ChatService::queueFile(QString conversationId, QueuedChatFile file, QString messageType)
{
    QueuedChatMessage item;
    item.conversationId = conversationId;
    item.clientMessageId = newChatMessageId();
    item.senderId = signedInUserId().value_or(QString());
    item.messageType = messageType;
    item.fileName = file.fileName;
    item.fileMimeType = file.mimeType;
    item.fileSize = file.fileSize;
    item.localPath = file.localPath;
    co_await offlineQueue().queueMessage(std::move(item));
}

// The queue holds no EdgeFunctionService of its own; an upload from there goes through the
// service's one.
OwnedTask<ChatFile> ChatService::uploadQueuedFile(QString conversationId, QByteArray bytes, QString fileName,
                                                  std::optional<QString> mimeType, QString clientMessageId)
{
    co_return co_await ChatStorageService::uploadBytes(m_functions, conversationId, bytes, fileName, mimeType,
                                                       clientMessageId);
}

// Three outcomes: the stored message is returned, ChatMessageQueued is thrown when the message
// waits in the queue, and another exception means it was not sent and is not queued. Callers must
// therefore not treat ChatMessageQueued as a loss.
OwnedTask<ChatMessage> ChatService::send(Outgoing outgoing)
{
    QPointer<ChatService> self(this);
    const QString failure =
        outgoing.file ? QString::fromUtf8("Error sending file message") : QString::fromUtf8("Error sending message");
    try {
        if (!outgoing.fromQueue) {
            const bool online = co_await m_connectivity->hasInternetConnection();
            if (!self)
                throw AppException(QString::fromUtf8("Failed to send message"));
            if (!online) {
                // Queued before the throw, so the item is already stored when the caller learns
                // that it waits.
                co_await queue(outgoing);
                throw ChatMessageQueued(kQueuedText);
            }
            // behind what waits of the sender in this conversation, or is on
            // its way there: messages go out in their order
            const QString conversation = outgoing.data.value(QString::fromUtf8("conversationId")).toString();
            const QString sender = signedInUserId().value_or(QString());
            // Both lists count. If A waits in the queue or is still unanswered and B follows,
            // sending B directly could let it arrive before A. From this test to the append to
            // m_sending a message that is sent directly meets no wait, so two sends can't both
            // find the lists empty.
            if (!offlineQueue().waitingItems(conversation, sender).isEmpty() ||
                !sendingItems(conversation, sender).isEmpty()) {
                co_await queue(outgoing);
                throw ChatMessageQueued(kQueuedBehindText);
            }
            // a server found away (also one that hangs, after its first time-out)
            // is not waited for again: the message waits in the conversation at once
            if (!m_client.reachability().isReachable()) {
                co_await queue(outgoing);
                throw ChatMessageQueued(kQueuedText);
            }
            // on its way: the conversation shows it as waiting until the answer
            outgoing.sentAt = FirmTime::now();
            // Say A goes out at 10:00 and B is sent at 10:01, before A's answer. B finds A here
            // and is queued. If A is answered, the flush below sends B; if not, A is queued with
            // its time of 10:00 and comes before B.
            m_sending.append(ChatOfflineQueue::itemOf(queuedOf(outgoing), *outgoing.sentAt));
            emit sendingChanged();
        }
        const QString clientId = outgoing.data.value(QString::fromUtf8("clientMessageId")).toString();
        const QJsonObject reply = co_await call(QString::fromUtf8("sendMessage"), outgoing.data);
        if (!self)
            throw AppException(QString::fromUtf8("Failed to send message"));
        if (reply.contains(QString::fromUtf8("error"))) {
            const QString error = chatErrorOf(reply);
            logError(failure + QString::fromUtf8(": ") + error);
            // kept only when no answer came, whatever either kind's text says;
            // a refusal is final and goes back to the sender in its own words
            if (!EdgeFunctionService::isNoAnswerResult(reply)) {
                // Taken off the list before throwRefusal leaves the function. Left there, it would
                // make later messages of this conversation queue behind one that is already
                // settled.
                if (!outgoing.fromQueue)
                    endWay(clientId);
                EdgeFunctionService::throwRefusal(reply, error);
            }
            // a queued message that still finds no answer stays where it is;
            // one on its way waits in the queue, before what was sent after it
            if (!outgoing.fromQueue) {
                // Queued first, taken off the list second: in between the message is in both
                // lists, but at no moment in neither, so a message sent meanwhile still sees it
                // ahead.
                co_await queue(outgoing);
                if (self)
                    endWay(clientId);
            }
            throw ChatMessageQueued(error);
        }
        if (!outgoing.fromQueue) {
            // Announced while the item is still listed, with its full data. A directly connected
            // slot runs inside this loop, so it must not add to or remove from m_sending.
            for (const QJsonObject& item : std::as_const(m_sending))
                if (item.value(QString::fromUtf8("clientMessageId")).toString() == clientId)
                    emit sendingArrived(item);
            endWay(clientId);
            // what was sent while it was on its way waits behind it in the queue
            const QString conversation = outgoing.data.value(QString::fromUtf8("conversationId")).toString();
            if (!offlineQueue().waitingItems(conversation, signedInUserId().value_or(QString())).isEmpty()) {
                // Not waited for: the sender gets his own result without waiting for the messages
                // behind it.
                [[maybe_unused]] auto flushing = offlineQueue().processQueue();
            }
        }
        // An answer without an error can still lack the message. It is then reported as a failure
        // and not queued, since the backend did answer.
        const QJsonValue message = reply.value(QString::fromUtf8("message"));
        if (chatSucceeded(reply) && message.isObject())
            co_return ChatMessage::fromJson(message.toObject());
        throw AppException(outgoing.file ? QString::fromUtf8("Failed to send file message")
                                         : QString::fromUtf8("Failed to send message"));
    } catch (const std::exception& e) {
        // Uses the static Logger and not logError, because the service may be gone when an
        // exception arrives here.
        Logger::error(QString::fromUtf8("ChatService - ") + failure, e);
        throw;
    }
}

// --- conversation actions --------------------------------------------------

namespace {

// The reply of an action whose only failure is an `error`.
QCoro::Task<QJsonObject> checkedChatReply(QCoro::Task<QJsonObject> pending, QString errorLine)
{
    // Takes over a request already made and checks just for an `error`; callers that need
    // `success` test it themselves. It is a free function without access to the service, so it
    // also works when the service was destroyed during the wait.
    const QJsonObject reply = co_await std::move(pending);
    if (reply.contains(QString::fromUtf8("error"))) {
        const QString error = chatErrorOf(reply);
        Logger::error(QString::fromUtf8("ChatService - ") + errorLine + QString::fromUtf8(": ") + error);
        throw AppException(error);
    }
    co_return reply;
}

} // namespace

// An action on one conversation, then the list read again.
OwnedTask<void> ChatService::conversationAction(QString action, QString conversationId, QString failure,
                                                  QString done)
{
    QPointer<ChatService> self(this);
    try {
        co_await checkedChatReply(call(action, chatIdData(conversationId)), failure);
        // The action itself has succeeded at this point, so a missing service is a normal end and
        // not an error.
        if (!self)
            co_return;
        logDebug(done + conversationId);
        // Waited for, so when the caller goes on after a success the new list has already been
        // broadcast.
        co_await getConversations();
    } catch (const std::exception& e) {
        Logger::error(QString::fromUtf8("ChatService - ") + failure, e);
        throw;
    }
}

// No coroutine itself: it hands on the task of conversationAction, which owns copies of the
// strings.
OwnedTask<void> ChatService::markAsRead(QString conversationId)
{
    return conversationAction(QString::fromUtf8("markAsRead"), conversationId, QString::fromUtf8("Error marking as read"),
                              QString::fromUtf8("Marked messages as read for conversation: "));
}

OwnedTask<void> ChatService::deleteConversation(QString conversationId)
{
    QPointer<ChatService> self(this);
    // A failed delete throws here and so leaves the cached messages in place. After a success the
    // entry becomes an empty array, which cachedMessages reads as no messages.
    co_await conversationAction(QString::fromUtf8("deleteConversation"), conversationId,
                                QString::fromUtf8("Error deleting conversation"),
                                QString::fromUtf8("Deleted conversation: "));
    // its history is gone for this user: the device keeps none of it either
    if (self)
        writeCache(conversationId, {});
}

OwnedTask<void> ChatService::leaveGroup(QString conversationId)
{
    return conversationAction(QString::fromUtf8("leaveGroup"), conversationId, QString::fromUtf8("Error leaving group"),
                              QString::fromUtf8("Left group: "));
}

// Returns the conversation with the other user and refreshes the list before returning, so the
// list holds it when the caller opens it.
OwnedTask<ChatConversation> ChatService::createOrGetOneToOneConversation(QString otherUserId, QString createId)
{
    QPointer<ChatService> self(this);
    try {
        QJsonObject data;
        data.insert(QString::fromUtf8("otherUserId"), otherUserId);
        data.insert(QString::fromUtf8("type"), QString::fromUtf8("one_to_one"));
        // An empty createId means the caller chose none; the key is then left out and not sent as
        // an empty string.
        if (!createId.isEmpty())
            data.insert(QString::fromUtf8("id"), createId);
        const QJsonObject reply =
            co_await checkedChatReply(call(QString::fromUtf8("createConversation"), data), QString::fromUtf8("Error creating conversation"));
        const QJsonValue conversation = reply.value(QString::fromUtf8("conversation"));
        // Both are required: a success without a conversation object would otherwise be parsed
        // into an empty conversation.
        if (!chatSucceeded(reply) || !conversation.isObject())
            throw AppException(QString::fromUtf8("Failed to create conversation"));
        const ChatConversation created = ChatConversation::fromJson(conversation.toObject());
        // Without the service there is no list to refresh, but the created conversation is still
        // returned.
        if (self)
            co_await getConversations();
        co_return created;
    } catch (const std::exception& e) {
        Logger::error(QString::fromUtf8("ChatService - Error creating conversation"), e);
        throw;
    }
}

// Unlike the one-to-one case, it doesn't read the list again; the list follows through the
// realtime rows or the next full load.
OwnedTask<ChatConversation> ChatService::createGroup(QString name, QStringList participantIds,
                                                       std::optional<QString> description, QString createId)
{
    try {
        QJsonObject data;
        if (!createId.isEmpty())
            data.insert(QString::fromUtf8("id"), createId);
        data.insert(QString::fromUtf8("name"), name);
        data.insert(QString::fromUtf8("participantIds"), QJsonArray::fromStringList(participantIds));
        // A missing description is sent as an explicit null, and so is the avatar, which can't be
        // given here. This differs from the id, whose key is left out.
        data.insert(QString::fromUtf8("description"), description ? QJsonValue(*description) : QJsonValue(QJsonValue::Null));
        data.insert(QString::fromUtf8("avatarUrl"), QJsonValue(QJsonValue::Null));
        const QJsonObject reply =
            co_await checkedChatReply(call(QString::fromUtf8("createGroup"), data), QString::fromUtf8("Error creating group"));
        const QJsonValue conversation = reply.value(QString::fromUtf8("conversation"));
        if (!chatSucceeded(reply) || !conversation.isObject())
            throw AppException(QString::fromUtf8("Failed to create group"));
        co_return ChatConversation::fromJson(conversation.toObject());
    } catch (const std::exception& e) {
        Logger::error(QString::fromUtf8("ChatService - Error creating group"), e);
        throw;
    }
}

OwnedTask<QVariantMap> ChatService::getGroupInfo(QString conversationId)
{
    try {
        const QJsonObject reply =
            co_await checkedChatReply(call(QString::fromUtf8("getGroupInfo"), chatIdData(conversationId)),
                             QString::fromUtf8("Error getting group info"));
        // Wrong or missing types fall back instead of failing: a reply without role and mute state
        // gives "member" and false, and missing participants give an empty list.
        const QJsonValue role = reply.value(QString::fromUtf8("currentUserRole"));
        const QJsonValue muted = reply.value(QString::fromUtf8("currentUserMuted"));
        QVariantMap info;
        info.insert(QString::fromUtf8("conversation"), reply.value(QString::fromUtf8("conversation")).toVariant());
        info.insert(QString::fromUtf8("participants"), reply.value(QString::fromUtf8("participants")).toArray().toVariantList());
        info.insert(QString::fromUtf8("currentUserRole"), role.isString() ? role.toString() : QString::fromUtf8("member"));
        info.insert(QString::fromUtf8("currentUserMuted"), muted.isBool() && muted.toBool());
        co_return info;
    } catch (const std::exception& e) {
        Logger::error(QString::fromUtf8("ChatService - Error getting group info"), e);
        throw;
    }
}

// Returns the state the conversation is in afterwards, which may differ from the one asked for.
OwnedTask<bool> ChatService::muteConversation(QString conversationId, bool mute)
{
    try {
        QJsonObject data = chatIdData(conversationId);
        data.insert(QString::fromUtf8("mute"), mute);
        const QJsonObject reply =
            co_await checkedChatReply(call(QString::fromUtf8("muteConversation"), data), QString::fromUtf8("Error muting conversation"));
        const QJsonValue state = reply.value(QString::fromUtf8("isMuted"));
        // The backend's word counts first: asked to mute, with isMuted false in the reply, the
        // result is false. If the reply has no boolean there, the requested value is taken as
        // done.
        const bool muted = state.isBool() ? state.toBool() : mute;
        Logger::debug(QString::fromUtf8("ChatService - Muted conversation %1: %2")
                          .arg(conversationId, muted ? QString::fromUtf8("true") : QString::fromUtf8("false")));
        co_return muted;
    } catch (const std::exception& e) {
        Logger::error(QString::fromUtf8("ChatService - Error muting conversation"), e);
        throw;
    }
}
