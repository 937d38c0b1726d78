#pragma once

#include "enums/chat_enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One member of a chat conversation.
struct ChatParticipant {
    QString conversationId;
    QString userId;
    ChatParticipantRole role = ChatParticipantRole::member;
    QDateTime joinedAt;
    std::optional<QDateTime> lastReadAt;
    qint64 unreadCount = 0;
    bool isMuted = false;

    // Raises Json::JsonTypeError for ids, unread_count or is_muted of another kind.
    static ChatParticipant fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
};
