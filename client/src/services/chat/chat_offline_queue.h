#pragma once

#include "platform/core/connectivity_platform.h"
#include "services/core/base_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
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
};

// The chat messages whose sending failed, kept on the device (preference
// chat_offline_queue, oldest first) and sent again through the chat service
// when the network is back. An item is sent only while its own sender is
// signed in; another user's items wait for their owner's session.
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
    bool isProcessing() const { return m_processing; }

private:
    OwnedTask<void> flush();
    OwnedTask<void> sendItem(QJsonObject item);
    void writeItems(const QJsonArray& items);

    ChatService& m_chat;
    Preferences& m_preferences;
    std::unique_ptr<ConnectivityService> m_connectivity;
    bool m_processing = false;
};
