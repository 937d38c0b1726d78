#pragma once

#include "models/chat_message.h"
#include "utils/owned_task.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class CircularProgress;
class IconView;
class NetworkImage;

using ImageTapAction = std::function<void(const QString& url)>;

// The downloadable attachment of a file (PDF) or video message: shows whether
// a copy is on the device, downloads it on a tap with its progress into
// "chat_files" of the documents folder, and opens the copy in the system's
// program. Nothing is fetched without a tap.
class ChatAttachmentView : public QFrame {
    Q_OBJECT
public:
    enum class Kind { file, video };
    ChatAttachmentView(ChatMessage message, bool isMe, Kind kind, QWidget* parent = nullptr);

    bool isDownloading() const { return m_downloading; }
    bool isDownloaded() const { return m_downloaded; }
    qreal progress() const { return m_progress; }
    QString statusText() const;
    QString nameText() const;
    QString copyPath() const;
    static QString chatFolder();

    void tap();

signals:
    void stateChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString defaultName() const;
    void refresh();
    void setProgress(qint64 received, qint64 total);
    OwnedTask<void> download();
    void open(const QString& path);
    void say(const QString& text, bool failure);

    ChatMessage m_message;
    bool m_isMe;
    Kind m_kind;
    bool m_checked = false;
    bool m_downloading = false;
    bool m_downloaded = false;
    qreal m_progress = 0.0;
    std::optional<QString> m_path;
    QLabel* m_name = nullptr;
    QLabel* m_status = nullptr;
    IconView* m_icon = nullptr;
    IconView* m_trailing = nullptr;
    CircularProgress* m_spinner = nullptr;
    QProgressBar* m_bar = nullptr;
    NetworkImage* m_thumbnail = nullptr;
};

// The box of one message: own messages in the brand colour on the right,
// others' in white on the left with the sender's avatar in groups.
class MessageBubble : public QFrame {
    Q_OBJECT
public:
    MessageBubble(const ChatMessage& message, bool isMe, int maxWidth, ImageTapAction onImageTap, bool isGroup,
                  std::optional<QString> senderName, QWidget* parent = nullptr);

    QLabel* senderLabel() const { return m_sender; }
    QLabel* avatarLabel() const { return m_avatar; }
    QLabel* textLabel() const { return m_text; }
    QLabel* timeLabel() const { return m_time; }
    QWidget* picture() const { return m_picture; }
    ChatAttachmentView* attachment() const { return m_attachment; }
    QWidget* audio() const { return m_audio; }
    // The note shown for a file whose address is not of our own store.
    QWidget* refusedFile() const { return m_refusedFile; }
    void setSenderName(const QString& name);

private:
    QLabel* m_sender = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_time = nullptr;
    QWidget* m_picture = nullptr;
    ChatAttachmentView* m_attachment = nullptr;
    QWidget* m_audio = nullptr;
    QWidget* m_refusedFile = nullptr;
};

// One row of the message list: the date separator when asked for, then the bubble.
class ChatMessageItem : public QWidget {
    Q_OBJECT
public:
    ChatMessageItem(const ChatMessage& message, bool isMe, bool showDateSeparator, bool isLatest, int maxWidth,
                    ImageTapAction onImageTap, bool isGroup, std::optional<QString> senderName,
                    QWidget* parent = nullptr);

    static bool isSameDay(const QDateTime& a, const QDateTime& b);
    const QString& messageId() const { return m_id; }
    QLabel* dateSeparator() const { return m_separator; }
    MessageBubble* bubble() const { return m_bubble; }
    bool isAnimating() const;

private:
    QString m_id;
    QLabel* m_separator = nullptr;
    MessageBubble* m_bubble = nullptr;
    QPointer<QObject> m_animation;
};

// What a message waiting in the offline queue shows of itself before the
// backend has it: its text, or its file (a photo from the device's own copy).
struct WaitingMessage {
    QString clientMessageId;
    ChatMessageType messageType = ChatMessageType::text;
    QString content;
    QString fileName;
    QString localPath; // empty once uploaded
};

// One own message that waits to go out: the bubble of an own message with
// "Gönderilmeyi bekliyor" and a clock in place of its time.
class WaitingMessageItem : public QWidget {
    Q_OBJECT
public:
    static inline const QString kWaitingText = QStringLiteral("Gönderilmeyi bekliyor");
    WaitingMessageItem(const WaitingMessage& message, int maxWidth, QWidget* parent = nullptr);
    const QString& clientMessageId() const { return m_id; }
    QLabel* textLabel() const { return m_text; }
    QLabel* fileLabel() const { return m_file; }
    QLabel* picture() const { return m_picture; }
    QLabel* stateLabel() const { return m_state; }

private:
    QString m_id;
    QLabel* m_text = nullptr;
    QLabel* m_file = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_state = nullptr;
};

// The extra row at the bottom while another user types: three dots that
// brighten one after the other in a cycle of 1.5 s.
class TypingIndicatorBubble : public QWidget {
    Q_OBJECT
public:
    TypingIndicatorBubble(std::optional<QString> userName, bool isGroup, int maxWidth, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return m_name; }
    // The opacity of dot i at a point of the cycle (0..1).
    static qreal dotOpacity(int dot, qreal cycle);

private:
    QLabel* m_name = nullptr;
    QWidget* m_dots = nullptr;
    qreal m_cycle = 0;
};
