#pragma once

#include <QString>

// Chat enumerations. Readers take any value as lower-cased text and fall back
// to the first value; writers give the lower-case wire string.
enum class ChatConversationType { oneToOne, group };
enum class ChatMessageType { text, image, video, file, audio };
enum class ChatParticipantRole { member, admin };
enum class ChatFileType { image, video, file, audio };

QString chatConversationTypeToWire(ChatConversationType type);
ChatConversationType chatConversationTypeFromWire(const QString& text);

QString chatMessageTypeToWire(ChatMessageType type);
ChatMessageType chatMessageTypeFromWire(const QString& text);

QString chatParticipantRoleToWire(ChatParticipantRole role);
ChatParticipantRole chatParticipantRoleFromWire(const QString& text);

QString chatFileTypeToWire(ChatFileType type);
ChatFileType chatFileTypeFromWire(const QString& text);
