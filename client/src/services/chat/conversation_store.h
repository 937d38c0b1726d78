#pragma once

#include "models/chat_message.h"
#include "models/user.h"
#include "services/chat/chat_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class IUserService;
class PresenceService;
class QTimer;

struct ChatScreenArgs {
    QString conversationId;
    QString conversationTitle = QStringLiteral("Konuşma");
    std::optional<QString> otherUserId;
    std::optional<QString> otherUserName;
    bool isGroup = false;
};

// What one conversation holds while it is open: its messages as the message
// stream delivers them, what waits of the signed-in user's own (queued, or
// sent and not yet delivered), the other side (a one-to-one talk's other
// member and his presence, a group's member names) and who types.
class ConversationStore : public QObject {
    Q_OBJECT
public:
    struct Deps {
        ChatService* chat = nullptr;
        PresenceService* presence = nullptr;
        IUserService* users = nullptr;
    };

    ConversationStore(ChatScreenArgs args, Deps deps, QObject* parent = nullptr);
    ~ConversationStore() override;

    // The streams, the queue's and the sending's changes, the other side's
    // load and the read marks; once the views that show them stand.
    void start();
    // The listeners end; loads that answer later change nothing shown.
    void leave();

    const ChatScreenArgs& args() const { return m_args; }
    std::optional<QString> me() const;
    bool isLoading() const { return m_isLoading; }
    bool isGroup() const { return m_isGroup; }
    bool isTyping() const { return m_isTyping; }
    const QList<ChatMessage>& messages() const { return m_messages; }
    const std::optional<QString>& lastMessageId() const { return m_lastMessageId; }
    const std::optional<User>& otherUser() const { return m_otherUser; }
    bool isOtherUserOnline() const { return m_isOtherUserOnline; }
    const std::optional<QString>& typingUserId() const { return m_typingUserId; }
    const QHash<QString, QString>& participantNames() const { return m_participantNames; }
    bool shouldShowTypingIndicator() const;
    // The name the typing row shows, when known.
    std::optional<QString> typingName() const;
    // A group member's name as known, else "Kullanıcı" while it is looked up.
    QString senderName(const QString& senderId);
    // What waits now, oldest first (sent, then on its way, then queued).
    QList<QJsonObject> refreshWaiting();

    QTimer* typingTimer() const { return m_typingTimer; }
    QTimer* typingIndicatorTimer() const { return m_typingIndicatorTimer; }

    // The signed-in user typed (a text in the field), or stopped.
    void userTyped();
    void stopTyping();
    void markAsReadBackground();
    static QCoro::Task<void> markAsRead(QPointer<ChatService> chat, QString conversationId);

signals:
    // The rows to show changed; latestIsNew: the newest came just now.
    void listChanged(bool latestIsNew);
    // A message newer than the shown ones came.
    void latestArrived();
    void headerChanged();
    void typingChanged();
    void senderNamed(const QString& senderId, const QString& name);

private:
    void onMessages(QList<ChatMessage> list);
    void onTyping(const QMap<QString, QString>& typing);
    void onPresence();
    void onQueueSent(const QString& clientMessageId);
    void lookUpName(const QString& senderId);

    OwnedTask<void> loadOtherUser();
    OwnedTask<void> loadFromConversation(QString me);
    OwnedTask<void> lookUpSender(QString senderId);
    OwnedTask<void> fetchOtherUser(QString userId);

    ChatScreenArgs m_args;
    ChatService* m_chat = nullptr;
    PresenceService* m_presence = nullptr;
    IUserService* m_users = nullptr;
    ChatNotificationService m_notifications;
    quint64 m_messagesListener = 0;
    quint64 m_typingListener = 0;
    quint64 m_presenceListener = 0;
    bool m_left = false;

    QList<ChatMessage> m_messages;
    int m_lastMessageCount = 0;
    std::optional<QString> m_lastMessageId;
    bool m_isLoading = true;
    std::optional<QString> m_typingUserId;
    bool m_isFirstTypingEvent = true;
    bool m_isTyping = false;
    std::optional<User> m_otherUser;
    bool m_isOtherUserOnline = false;
    bool m_isGroup = false;
    QHash<QString, QString> m_participantNames;
    QList<QJsonObject> m_lastWaiting;
    // Sent by the queue; shown as waiting until the stream delivers them.
    QList<QJsonObject> m_sentWaiting;
    QTimer* m_typingTimer;
    QTimer* m_typingIndicatorTimer;
};
