/*
 * Declares the screen of one conversation, with its state split between two owners. What belongs
 * to the conversation itself (messages, names, presence, typing and their timers) sits in the
 * ConversationStore behind m_store, and the getters for it only forward. The screen keeps what
 * belongs to its input and widgets: whether there is text, whether a send is running, and the
 * recording that waits to be sent. Sending text, a file or audio runs as a private coroutine.
 */
#pragma once

#include "layouts/screen.h"
#include "models/chat_message.h"
#include "models/user.h"
#include "services/chat/conversation_store.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <optional>

// These types appear here only as pointers, so their names are enough; a source file that calls
// into them has to include their headers itself.
class ChatMessageItem;
class ChatStorageService;
class WaitingMessageItem;
class IconButton;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TypingIndicatorBubble;
class VoiceRecordButton;
class QDialog;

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

    const ChatScreenArgs& args() const { return m_store->args(); }
    bool isLoading() const { return m_store->isLoading(); }
    bool isSending() const { return m_isSending; }
    bool isGroup() const { return m_store->isGroup(); }
    bool hasText() const { return m_hasText; }
    bool isTyping() const { return m_store->isTyping(); }
    // The const references here and below reach into the store without a copy. Take a copy of what
    // is needed later, for example across a co_await, as the store may have changed by then.
    const QList<ChatMessage>& messages() const { return m_store->messages(); }
    const std::optional<User>& otherUser() const { return m_store->otherUser(); }
    bool isOtherUserOnline() const { return m_store->isOtherUserOnline(); }
    const std::optional<QString>& typingUserId() const { return m_store->typingUserId(); }
    const QHash<QString, QString>& participantNames() const { return m_store->participantNames(); }
    const std::optional<QString>& pendingAudioPath() const { return m_pendingAudioPath; }
    int pendingAudioDuration() const { return m_pendingAudioDuration; }
    bool shouldShowTypingIndicator() const { return m_store->shouldShowTypingIndicator(); }

    // The message rows and the typing bubble, for tests and screenshots.
    QList<ChatMessageItem*> rows() const;
    // The own messages that wait in the offline queue, oldest first.
    QList<WaitingMessageItem*> waitingRows() const;
    // A plain pointer that does not keep the bubble alive, and null as long as none has been made.
    TypingIndicatorBubble* typingBubble() const { return m_typingBubble; }
    QTimer* typingTimer() const { return m_store->typingTimer(); }
    QTimer* typingIndicatorTimer() const { return m_store->typingIndicatorTimer(); }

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
    void redrawTyping();
    void onSenderNamed(const QString& senderId, const QString& name);
    void onTextChanged();
    void scrollToBottom();
    void setSending(bool sending);

    // The text is taken by value so that the coroutine holds its own copy; a reference could point
    // to a string that is gone once the first co_await has returned to the caller.
    OwnedTask<void> sendText(QString text);
    OwnedTask<void> sendFile(QString label);
    OwnedTask<void> sendAudio();

    // The one pointer here without a default value: the constructor has to set it before a getter
    // that forwards to it is called.
    ConversationStore* m_store;
    ChatService* m_chat = nullptr;
    ChatStorageService* m_storage = nullptr;

    bool m_hasText = false;
    bool m_isSending = false;
    // No recording is told by the missing value, so test the optional before reading the path; the
    // duration beside it is a plain number that starts at 0.
    std::optional<QString> m_pendingAudioPath;
    int m_pendingAudioDuration = 0;
    bool m_programEdit = false;
    bool m_followBottom = true;

    QLabel* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_online = nullptr;
    IconButton* m_phone = nullptr;
    QStackedWidget* m_area = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    // A hash keeps no order, so the order of the rows on screen cannot be read from it.
    QHash<QString, ChatMessageItem*> m_rows;
    QHash<QString, WaitingMessageItem*> m_waitingRows;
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
