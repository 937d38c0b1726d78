#pragma once

#include "platform/core/connectivity_platform.h"
#include "services/core/base_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ChatService;
class ConnectivityService;
class Preferences;

// One message to queue; the file fields only for file messages.
struct QueuedChatMessage {
    QString content;
    QString conversationId;
    QString messageType = QStringLiteral("text");
    QString senderId;          // only this user's session sends it
    QString clientMessageId;   // kept across every attempt
    std::optional<QString> fileMimeType;
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;
    std::optional<QString> fileUrl;
    std::optional<QString> thumbnailUrl;
    // A file not uploaded yet: the queue's own copy, uploaded before the message.
    std::optional<QString> localPath;
    // When the sender sent it, for one that was on its way before it came
    // here: it waits before what he sent after it.
    std::optional<QDateTime> sentAt;
};

struct QueuedChatFile;

// The chat messages whose sending failed, kept on the device (preference
// chat_offline_queue, oldest first) and sent again through the chat service
// when the network is back. An item is sent only while its own sender is
// signed in; another user's items wait for their owner's session. A file
// whose upload found no server waits as a copy of its own in the queue's
// folder and is uploaded, then sent, in its turn. The conversation shows
// what waits (changed) until the backend has it (sent).
class ChatOfflineQueue : public QObject, public BaseService {
    Q_OBJECT
public:
    static inline const QString kQueueKey = QStringLiteral("chat_offline_queue");

    ChatOfflineQueue(ChatService& chat, ConnectivityPlatform& platform, QString lookupHost, Preferences& preferences,
                     QObject* parent = nullptr);
    ~ChatOfflineQueue() override;

    // Appends the item; when online, flushes and waits for it. Never fails.
    OwnedTask<void> queueMessage(QueuedChatMessage message);
    // Sends what it holds for the signed-in user. Never fails.
    OwnedTask<void> processQueue();

    QJsonArray storedItems() const;
    // The stored form of a message (also of one on its way, as a
    // conversation shows it).
    static QJsonObject itemOf(const QueuedChatMessage& message, const QDateTime& now);
    // What still waits of one sender in one conversation, oldest first.
    QList<QJsonObject> waitingItems(const QString& conversationId, const QString& senderId) const;
    bool isProcessing() const { return m_processing; }

    // A copy of a checked file in the queue's folder, for a later upload.
    static QueuedChatFile keepFile(const QByteArray& bytes, const QString& fileName,
                                   const std::optional<QString>& mimeType);
    static QString folder();

signals:
    // The stored items changed (queued, sent, given up).
    void changed();
    // An item went out; the backend holds it under its client message id.
    void itemSent(const QString& clientMessageId);

private:
    OwnedTask<void> flush();
    OwnedTask<void> flushOnce();
    OwnedTask<void> sendItem(QJsonObject item);
    OwnedTask<QJsonObject> uploadItem(QJsonObject item);
    void writeItems(const QJsonArray& items);
    // The stored item of that client id takes the given values.
    void updateItem(const QString& clientMessageId, const QJsonObject& values);
    static void removeCopy(const QJsonObject& item);

    ChatService& m_chat;
    Preferences& m_preferences;
    std::unique_ptr<ConnectivityService> m_connectivity;
    bool m_processing = false;
    bool m_flushAgain = false;         // asked for while a pass ran
    bool m_lastPassUnanswered = false; // the last pass met no server
};
