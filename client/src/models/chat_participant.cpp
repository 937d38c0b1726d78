/*
 * Reads and writes one conversation member, using the lenient time reader of the chat messages.
 */
#include "models/chat_participant.h"

#include "models/chat_message.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

ChatParticipant ChatParticipant::fromJson(const QJsonObject& row)
{
    ChatParticipant p;
    // Absent ids become empty texts instead of errors, so a row without them still gives a
    // participant; readChatParticipants() relies on this for elements that are not maps.
    p.conversationId = Json::textOr(row, "conversation_id", QString());
    p.userId = Json::textOr(row, "user_id", QString());
    p.role = chatParticipantRoleFromWire(Json::text(Json::pick(row, {"role"}), QString()));
    p.joinedAt = chatLenientTime(row, "joined_at").value_or(FirmTime::now());
    // Stays none when absent, unlike joinedAt, so that an unknown reading time is not taken for
    // the present moment.
    p.lastReadAt = chatLenientTime(row, "last_read_at");
    p.unreadCount = Json::optionalInteger(row, "unread_count").value_or(0);
    p.isMuted = Json::flagOr(row, "is_muted", false);
    return p;
}

QJsonObject ChatParticipant::toJson() const
{
    return QJsonObject{
        {QStringLiteral("conversation_id"), conversationId},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("role"), chatParticipantRoleToWire(role)},
        {QStringLiteral("joined_at"), DateTimeUtils::toIso(joinedAt)},
        {QStringLiteral("last_read_at"), Json::orNull(lastReadAt)},
        {QStringLiteral("unread_count"), unreadCount},
        {QStringLiteral("is_muted"), isMuted},
    };
}
