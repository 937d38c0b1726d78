#pragma once

#include "enums/chat_enums.h"
#include "models/chat_message.h"
#include "models/chat_participant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A one-to-one or group conversation with its participants and last message.
struct ChatConversation {
    QString id;
    ChatConversationType type = ChatConversationType::oneToOne;
    std::optional<QString> name;
    QString createdBy;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastMessageAt;
    std::optional<QString> lastMessageId;
    QList<ChatParticipant> participants;
    std::optional<ChatMessage> lastMessage;
    std::optional<qint64> givenUnreadCount; // not written

    // Raises Json::JsonTypeError for id, created_by, name, last_message_id or a
    // participant of another kind; an unreadable last message is dropped.
    static ChatConversation fromJson(const QJsonObject& row);
    QJsonObject toJson() const;

    // The given count, else the first participant's, else 0.
    qint64 unreadCount() const;
};
