#pragma once

#include "enums/chat_enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Chat times are read leniently: the value's text form parsed as ISO-8601,
// none when it is absent or does not parse.
std::optional<QDateTime> chatLenientTime(const QJsonObject& row, const char* key);

// One chat message. The device caches store toJson() and read it back with fromJson().
struct ChatMessage {
    QString id;
    QString conversationId;
    QString senderId;
    std::optional<QString> content;
    ChatMessageType messageType = ChatMessageType::text;
    std::optional<QString> fileUrl;
    std::optional<QString> fileName;
    std::optional<qint64> fileSize; // bytes
    std::optional<QString> fileMimeType;
    std::optional<QString> thumbnailUrl;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    // The sender's own id of the message (what a queued message is known by
    // before the backend stores it); read from rows, not kept in the caches.
    std::optional<QString> clientMessageId;

    // Raises Json::JsonTypeError for ids, optional texts or file_size of another kind.
    static ChatMessage fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
};
