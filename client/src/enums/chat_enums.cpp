#include "enums/chat_enums.h"

QString chatConversationTypeToWire(ChatConversationType type)
{
    return type == ChatConversationType::group ? QStringLiteral("group") : QStringLiteral("one_to_one");
}

ChatConversationType chatConversationTypeFromWire(const QString& text)
{
    return text.toLower() == QLatin1String("group") ? ChatConversationType::group : ChatConversationType::oneToOne;
}

QString chatMessageTypeToWire(ChatMessageType type)
{
    switch (type) {
    case ChatMessageType::image:
        return QStringLiteral("image");
    case ChatMessageType::video:
        return QStringLiteral("video");
    case ChatMessageType::file:
        return QStringLiteral("file");
    case ChatMessageType::audio:
        return QStringLiteral("audio");
    case ChatMessageType::text:
        break;
    }
    return QStringLiteral("text");
}

ChatMessageType chatMessageTypeFromWire(const QString& text)
{
    const QString lower = text.toLower();
    for (ChatMessageType type : {ChatMessageType::image, ChatMessageType::video, ChatMessageType::file,
                                 ChatMessageType::audio})
        if (lower == chatMessageTypeToWire(type))
            return type;
    return ChatMessageType::text;
}

QString chatParticipantRoleToWire(ChatParticipantRole role)
{
    return role == ChatParticipantRole::admin ? QStringLiteral("admin") : QStringLiteral("member");
}

ChatParticipantRole chatParticipantRoleFromWire(const QString& text)
{
    return text.toLower() == QLatin1String("admin") ? ChatParticipantRole::admin : ChatParticipantRole::member;
}

QString chatFileTypeToWire(ChatFileType type)
{
    switch (type) {
    case ChatFileType::video:
        return QStringLiteral("video");
    case ChatFileType::file:
        return QStringLiteral("file");
    case ChatFileType::audio:
        return QStringLiteral("audio");
    case ChatFileType::image:
        break;
    }
    return QStringLiteral("image");
}

ChatFileType chatFileTypeFromWire(const QString& text)
{
    const QString lower = text.toLower();
    for (ChatFileType type : {ChatFileType::video, ChatFileType::file, ChatFileType::audio})
        if (lower == chatFileTypeToWire(type))
            return type;
    return ChatFileType::image;
}
