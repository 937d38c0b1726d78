#pragma once

#include "models/chat_conversation.h"
#include "models/chat_file.h"
#include "models/chat_message.h"
#include "services/core/base_service.h"
#include "services/core/realtime_table_streams.h"
#include "utils/app_exception.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class BackendReachability;
class ChatOfflineQueue;
struct QueuedChatFile;
struct QueuedChatMessage;
class ConnectivityPlatform;
class ConnectivityService;
class EdgeFunctionService;
class Preferences;
enum class AuthChangeEvent;

// The id of the client's signed-in user, read afresh; none without a session.
std::optional<QString> sessionUserIdOf(BackendClient& client);

// What the chat service runs on besides the backend client; every facility
// left out is the program's shared one (tests hand in their own).
struct ChatServiceOptions {
    ConnectivityPlatform* connectivity = nullptr;
    QString lookupHost;                          // the configured host when empty
    Preferences* preferences = nullptr;
    IRealtimeTableStreams* streams = nullptr;    // none: no live updates
    IRealtimeChannelSupervisor* supervisor = nullptr;
};

// A file message as it is sent: the uploaded file's address and facts.
struct ChatFileMessage {
    QString conversationId;
    QString fileUrl;
    QString fileName;
    qint64 fileSize = 0;
    QString fileMimeType;
    QString messageType;                 // image, video, file, audio
    std::optional<QString> thumbnailUrl;
};

// The failure of a send whose message went into the offline queue: it goes
// out later, so the sender must not offer it again. Its message is what the
// user reads (the offline notice, or the failure's own text).
class ChatMessageQueued : public AppException {
public:
    using AppException::AppException;
};

// The chat's one road to the backend (edge function chat-operations) and its
// live lists: the signed-in user's conversations and the messages of each
// open conversation, with the last known messages of each conversation kept
// on the device for the user who read them (gone when he signs out).
// Failures reach callers as exceptions carrying the message to show.
class ChatService : public QObject, public BaseService {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    // The newest messages of an open conversation kept as it goes on (what
    // its screen shows, and the cache holds): a long talk keeps no more.
    static constexpr int kKeptMessages = 200;
    static inline const QString kFunction = QStringLiteral("chat-operations");
    static inline const QString kCacheKey = QStringLiteral("chat_messages_cache");
    static inline const QString kConversationsChannel = QStringLiteral("chat_conversations_stream");
    static inline const QString kQueuedText = QStringLiteral("Offline - Message queued for later");
    static inline const QString kQueuedBehindText = QStringLiteral("Queued behind the messages still waiting");

    ChatService(BackendClient& client, EdgeFunctionService& functions, ChatServiceOptions options = {},
                QObject* parent = nullptr);
    ~ChatService() override;

    OwnedTask<QList<ChatConversation>> getConversations();
    // Starts a fetch (not awaited) and gives the stream every list goes out on.
    BroadcastChannel<QList<ChatConversation>>& getConversationsStream();

    // Fresh from the backend; the cached list when the backend cannot answer.
    OwnedTask<QList<ChatMessage>> getMessages(QString conversationId);
    // Starts getMessages (not awaited) and hands the listener each list of
    // that conversation's messages; lists without any of them are skipped.
    // The id is for cancelMessagesListener. onLoaded gets what that first
    // load found once it has ended, also when that is no message at all.
    quint64 getMessagesStream(const QString& conversationId, QObject* context,
                              std::function<void(const QList<ChatMessage>&)> onMessages,
                              std::function<void(const QList<ChatMessage>&)> onLoaded = {});
    void cancelMessagesListener(quint64 id) { m_messages.cancel(id); }
    // Every emission of every conversation.
    BroadcastChannel<QList<ChatMessage>>& messageStream() { return m_messages; }
    void unsubscribeFromMessages(const QString& conversationId);
    bool isSubscribedToMessages(const QString& conversationId) const { return m_messageStreams.contains(conversationId); }

    OwnedTask<ChatMessage> sendMessage(QString content, QString conversationId);
    OwnedTask<ChatMessage> sendFileMessage(ChatFileMessage message);
    OwnedTask<void> markAsRead(QString conversationId);
    // createId: the id the device made for a new conversation; the same id
    // sent again (the first answer lost) finds the one the first send made.
    OwnedTask<ChatConversation> createOrGetOneToOneConversation(QString otherUserId, QString createId = {});
    OwnedTask<ChatConversation> createGroup(QString name, QStringList participantIds,
                                              std::optional<QString> description = std::nullopt, QString createId = {});
    // conversation (map), participants (list), currentUserRole, currentUserMuted
    OwnedTask<QVariantMap> getGroupInfo(QString conversationId);
    OwnedTask<void> deleteConversation(QString conversationId);
    OwnedTask<void> leaveGroup(QString conversationId);
    OwnedTask<bool> muteConversation(QString conversationId, bool mute);

    // The queue's sends: never queued again; the message keeps the id it was
    // queued with, so a resend after a lost reply stores nothing twice.
    OwnedTask<ChatMessage> sendQueuedText(QString content, QString conversationId, QString clientMessageId);
    OwnedTask<ChatMessage> sendQueuedFile(ChatFileMessage message, QString clientMessageId);

    // A file whose upload found no server: it waits in the queue (its copy
    // there) and goes out in its turn, as a message of the given type.
    OwnedTask<void> queueFile(QString conversationId, QueuedChatFile file, QString messageType);
    // The queue's upload of a waiting file, under the message's client id.
    OwnedTask<ChatFile> uploadQueuedFile(QString conversationId, QByteArray bytes, QString fileName,
                                         std::optional<QString> mimeType, QString clientMessageId);

    // The offline queue, made on first need.
    ChatOfflineQueue& offlineQueue();
    // The device cache of the signed-in user's conversation (empty without one).
    QList<ChatMessage> cachedMessages(const QString& conversationId) const;
    // The preference holding a user's message cache.
    static QString cacheKeyFor(const QString& userId) { return kCacheKey + QLatin1Char('_') + userId; }
    std::optional<QString> signedInUserId() const;
    // Whether the backend answers (the queue flushes when it comes back).
    BackendReachability& backendReachability();
    // The sender's messages on their way in this conversation (sent, not
    // answered yet), oldest first, in the offline queue's item form: a
    // conversation shows them as waiting at once.
    QList<QJsonObject> sendingItems(const QString& conversationId, const QString& senderId) const;

signals:
    // A message started or ended its way (sendingItems changed).
    void sendingChanged();
    // A message on its way reached the backend (its sendingItems form).
    void sendingArrived(const QJsonObject& item);

private:
    struct Outgoing {
        QJsonObject data;
        bool file = false;
        bool fromQueue = false;
        std::optional<ChatFileMessage> fileMessage;
        QString content;
        std::optional<QDateTime> sentAt;  // once it is on its way
    };
    QueuedChatMessage queuedOf(const Outgoing& outgoing) const;
    void endWay(const QString& clientMessageId);

    void openConversationStreams();
    void reinitializeConversationStreams();
    void onConversationRows(const QJsonArray& rows);
    void onParticipantRows(const QJsonArray& rows);
    void publishConversationRows();
    bool shownToMe(const ChatConversation& conversation, bool known) const;
    void forgetConversations();
    void subscribeToMessages(const QString& conversationId);
    void onMessageRows(const QString& conversationId, const QJsonArray& rows);
    void writeCache(const QString& conversationId, const QList<ChatMessage>& messages);
    void onAuthChanged(AuthChangeEvent event);
    OwnedTask<ChatMessage> send(Outgoing outgoing);
    OwnedTask<void> queue(Outgoing outgoing);
    OwnedTask<QJsonObject> call(QString action, QJsonObject data);
    OwnedTask<void> conversationAction(QString action, QString conversationId, QString failure, QString done);
    OwnedTask<void> flushWhenOnline();
    static QCoro::Task<void> refreshQuietly(QPointer<ChatService> self);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    ChatServiceOptions m_options;
    Preferences& m_preferences;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<ChatOfflineQueue> m_queue;
    BroadcastChannel<QList<ChatConversation>> m_conversations;
    BroadcastChannel<QList<ChatMessage>> m_messages;
    QHash<QString, std::shared_ptr<TableStreamSubscription>> m_messageStreams;
    std::unique_ptr<TableStreamSubscription> m_conversationStream;
    std::unique_ptr<TableStreamSubscription> m_participantStream;
    std::optional<QString> m_userId; // whose conversations the streams follow
    // The last full records, for what a plain conversation row lacks.
    QHash<QString, ChatConversation> m_known;
    // The conversation stream's last rows: every conversation the user may
    // read, also a one-to-one talk he deleted (the other member keeps it).
    QJsonArray m_conversationRows;
    // The user's own memberships as the participant stream last gave them:
    // conversation id and when he deleted it (null: never); none before the
    // stream's first read.
    std::optional<QHash<QString, QDateTime>> m_memberships;
    QList<QJsonObject> m_sending;
};

// The set of conversations a conversation screen has open.
class ChatNotificationService {
public:
    void setConversationActive(const QString& conversationId) { m_active.insert(conversationId); }
    void setConversationInactive(const QString& conversationId) { m_active.remove(conversationId); }
    bool isConversationActive(const QString& conversationId) const { return m_active.contains(conversationId); }
    void dispose() { m_active.clear(); }

private:
    QSet<QString> m_active;
};
