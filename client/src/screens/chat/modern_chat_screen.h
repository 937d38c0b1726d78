#pragma once

#include "layouts/screen.h"
#include "models/chat_file.h"
#include "models/chat_message.h"
#include "models/user.h"
#include "services/chat/chat_service.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <optional>

class ChatMessageItem;
class ChatStorageService;
class WaitingMessageItem;
class IUserService;
class IconButton;
class PresenceService;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TypingIndicatorBubble;
class VoiceRecordButton;
class BottomSheet;
class QDialog;

struct ChatScreenArgs {
    QString conversationId;
    QString conversationTitle = QStringLiteral("Konuşma");
    std::optional<QString> otherUserId;
    std::optional<QString> otherUserName;
    bool isGroup = false;
};

// One conversation: its messages (newest at the bottom, only as the message
// stream delivers them), the input with attachments and voice messages, the
// other side's typing and presence, and the phone call of a one-to-one
// conversation. On the desktop the page header shows title and phone button.
class ModernChatScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kMaxBubbleWidth = 800;

    ModernChatScreen(ChatScreenArgs args, const ScreenContext& context, QWidget* parent = nullptr);
    ~ModernChatScreen() override;

    const ChatScreenArgs& args() const { return m_args; }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    bool isGroup() const { return m_isGroup; }
    bool hasText() const { return m_hasText; }
    bool isTyping() const { return m_isTyping; }
    const QList<ChatMessage>& messages() const { return m_messages; }
    const std::optional<User>& otherUser() const { return m_otherUser; }
    bool isOtherUserOnline() const { return m_isOtherUserOnline; }
    const std::optional<QString>& typingUserId() const { return m_typingUserId; }
    const QHash<QString, QString>& participantNames() const { return m_participantNames; }
    const std::optional<QString>& pendingAudioPath() const { return m_pendingAudioPath; }
    int pendingAudioDuration() const { return m_pendingAudioDuration; }
    bool shouldShowTypingIndicator() const;

    // The message rows and the typing bubble, for tests and screenshots.
    QList<ChatMessageItem*> rows() const;
    // The own messages that wait in the offline queue, oldest first.
    QList<WaitingMessageItem*> waitingRows() const;
    TypingIndicatorBubble* typingBubble() const { return m_typingBubble; }
    QTimer* typingTimer() const { return m_typingTimer; }
    QTimer* typingIndicatorTimer() const { return m_typingIndicatorTimer; }

    // The user's actions.
    void sendMessage();
    void showFileOptions();
    void chooseFileOption(const QString& label);
    void handleVoiceRecord(const QString& path, int seconds);
    void sendPendingAudio();
    void cancelPendingAudio();
    QDialog* showImageFullScreen(const QString& url);
    void makePhoneCall();
    void stopTyping();

protected:
    void onFirstFrame() override;
    void onLeave() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContent();
    void rebuildInputArea();
    void redrawHeader();
    void redrawList(bool latestIsNew);
    // What waits of the signed-in user here: queued, or sent and not yet delivered.
    QList<QJsonObject> waitingItems();
    void onQueueSent(const QString& clientMessageId);
    void redrawTyping();
    void onTextChanged();
    void onUserEdit();
    void onMessages(QList<ChatMessage> messages);
    void onTyping(const QMap<QString, QString>& typing);
    void onPresence();
    void loadUserInfoForMessage(const QString& senderId);
    void markAsReadBackground();
    void scrollToBottom();
    void setSending(bool sending);
    std::optional<QString> me() const;

    OwnedTask<void> sendText(QString text);
    OwnedTask<void> sendFile(QString label);
    OwnedTask<void> sendAudio();
    OwnedTask<void> loadOtherUser();
    OwnedTask<void> loadFromConversation(QString me);
    OwnedTask<void> lookUpSender(QString senderId);
    OwnedTask<void> fetchOtherUser(QString userId);
    static QCoro::Task<void> markAsRead(QPointer<ChatService> chat, QString conversationId);

    ChatScreenArgs m_args;
    ChatService* m_chat = nullptr;
    ChatStorageService* m_storage = nullptr;
    PresenceService* m_presence = nullptr;
    IUserService* m_users = nullptr;
    ChatNotificationService m_notifications;
    quint64 m_messagesListener = 0;
    quint64 m_typingListener = 0;
    quint64 m_presenceListener = 0;

    bool m_hasText = false;
    QList<ChatMessage> m_messages;
    int m_lastMessageCount = 0;
    std::optional<QString> m_lastMessageId;
    bool m_isLoading = true;
    bool m_isSending = false;
    std::optional<QString> m_typingUserId;
    bool m_isFirstTypingEvent = true;
    bool m_isTyping = false;
    std::optional<User> m_otherUser;
    bool m_isOtherUserOnline = false;
    bool m_isGroup = false;
    QHash<QString, QString> m_participantNames;
    std::optional<QString> m_pendingAudioPath;
    int m_pendingAudioDuration = 0;
    bool m_programEdit = false;
    bool m_followBottom = true;

    QTimer* m_typingTimer;
    QTimer* m_typingIndicatorTimer;
    QLabel* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_online = nullptr;
    IconButton* m_phone = nullptr;
    QStackedWidget* m_area = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QHash<QString, ChatMessageItem*> m_rows;
    QHash<QString, WaitingMessageItem*> m_waitingRows;
    QList<QJsonObject> m_lastWaiting;
    // Sent by the queue; shown as waiting until the stream delivers them.
    QList<QJsonObject> m_sentWaiting;
    TypingIndicatorBubble* m_typingBubble = nullptr;
    QWidget* m_inputArea = nullptr;
    QWidget* m_inputRow = nullptr;
    QPlainTextEdit* m_input = nullptr;
    IconButton* m_attach = nullptr;
    IconButton* m_send = nullptr;
    QWidget* m_sendBusy = nullptr;
    VoiceRecordButton* m_record = nullptr;
    QWidget* m_preview = nullptr;
    IconButton* m_previewSend = nullptr;
    QWidget* m_previewBusy = nullptr;
};
