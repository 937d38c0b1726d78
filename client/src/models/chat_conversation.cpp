/*
 * Turns a conversation row into a ChatConversation and back. fromJson() reads the row's own
 * fields, then leaves the nested participants, last message and unread count to the helpers, which
 * fill in keys that nested rows may lack. A missing id fails the whole conversation, while a bad
 * last message costs only that message. unreadCount() later chooses between the count given in the
 * row and the one held by the first participant.
 */
#include "models/chat_conversation.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>

namespace {
QJsonObject chatObjectOrEmpty(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The joined key wins whenever it is present, even as an empty list; "participants", the key
// toJson() writes, is read only without it.
QList<ChatParticipant> readChatParticipants(const QJsonObject& row)
{
    QList<ChatParticipant> result;
    const QJsonValue embedded = Json::pick(row, {"chat_conversation_participants"});
    if (!embedded.isUndefined()) {
        if (embedded.isArray()) {
            // An element that is not a map is read as an empty one, so it still yields a
            // participant, with empty ids and default values.
            for (const QJsonValue& item : embedded.toArray())
                result.append(ChatParticipant::fromJson(chatObjectOrEmpty(item)));
        } else if (embedded.isObject()) {
            result.append(ChatParticipant::fromJson(embedded.toObject()));
        }
        return result;
    }
    const QJsonValue listed = Json::pick(row, {"participants"});
    if (!listed.isArray())
        return result;
    const QJsonValue conversationId = Json::pick(row, {"id"});
    for (const QJsonValue& item : listed.toArray()) {
        // Listed participants may leave out the conversation they belong to, so the row's id is
        // copied in: {"user_id": "u1"} in row "c1" gets conversation_id "c1".
        QJsonObject copy = chatObjectOrEmpty(item);
        if (!copy.contains(QStringLiteral("conversation_id")) && !conversationId.isUndefined())
            copy.insert(QStringLiteral("conversation_id"), conversationId);
        result.append(ChatParticipant::fromJson(copy));
    }
    return result;
}

QString chatValueText(const QJsonValue& value)
{
    if (value.isObject())
        return Json::redactedText(value.toObject());
    return Json::text(value, QStringLiteral("null"));
}

std::optional<ChatMessage> readChatLastMessage(const QJsonObject& row)
{
    const QJsonValue value = Json::pick(row, {"last_message"});
    if (value.isUndefined())
        return std::nullopt;
    // Errors stay inside this function, including the wrong-kind error raised just below, so the
    // rest of the conversation can still be read.
    try {
        if (!value.isObject())
            Json::throwWrongKind("last_message", "a map", value);
        QJsonObject copy = value.toObject();
        const QJsonValue id = copy.value(QStringLiteral("id"));
        // A map without an id counts as no message and is not logged as an error.
        if (id.isUndefined() || id.isNull())
            return std::nullopt;
        // Only keys the copy lacks are filled: a key present with null stays null.
        const auto fill = [&copy](const QString& key, const QJsonValue& v) {
            if (!copy.contains(key))
                copy.insert(key, v);
        };
        const QJsonValue conversationId = Json::pick(row, {"id"});
        if (!conversationId.isUndefined())
            fill(QStringLiteral("conversation_id"), conversationId);
        // ChatMessage::fromJson() requires a sender_id, so the conversation's creator stands in
        // when the message names none.
        const QJsonValue createdBy = Json::pick(row, {"created_by"});
        if (!createdBy.isUndefined())
            fill(QStringLiteral("sender_id"), createdBy);
        const QJsonValue ownCreated = Json::pick(copy, {"created_at"});
        // Without this the reader would put the current time in updatedAt; the message's own
        // creation time is preferred.
        fill(QStringLiteral("updated_at"),
             ownCreated.isUndefined() ? QJsonValue(DateTimeUtils::toIso(FirmTime::now())) : ownCreated);
        fill(QStringLiteral("message_type"), QStringLiteral("text"));
        return ChatMessage::fromJson(copy);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error parsing last_message: ") + Logger::errorText(error));
        Logger::error(QStringLiteral("Last message data: ") + chatValueText(value));
        return std::nullopt;
    }
}

std::optional<qint64> readChatUnreadCount(const QJsonObject& row)
{
    const QJsonValue value = Json::pick(row, {"unread_count"});
    if (value.isUndefined())
        return std::nullopt;
    // Counts may also come as text: "7" gives 7, while "abc" or an empty text gives none, which
    // lets unreadCount() fall back to the participants.
    if (Json::isInteger(value))
        return value.toInteger();
    bool ok = false;
    const qint64 parsed = Json::text(value, QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}
} // namespace

ChatConversation ChatConversation::fromJson(const QJsonObject& row)
{
    ChatConversation c;
    c.id = Json::requireText(row, "id");
    c.type = chatConversationTypeFromWire(Json::text(Json::pick(row, {"type"}), QString()));
    c.name = Json::optionalText(row, "name");
    c.createdBy = Json::requireText(row, "created_by");
    // A missing or unparsable time becomes the moment of reading, so reading the same row twice
    // can give different values.
    c.createdAt = chatLenientTime(row, "created_at").value_or(FirmTime::now());
    c.updatedAt = chatLenientTime(row, "updated_at").value_or(FirmTime::now());
    c.lastMessageAt = chatLenientTime(row, "last_message_at");
    c.lastMessageId = Json::optionalText(row, "last_message_id");
    c.participants = readChatParticipants(row);
    c.lastMessage = readChatLastMessage(row);
    c.givenUnreadCount = readChatUnreadCount(row);
    return c;
}

QJsonObject ChatConversation::toJson() const
{
    QJsonArray participantMaps;
    for (const ChatParticipant& p : participants)
        participantMaps.append(p.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), chatConversationTypeToWire(type)},
        {QStringLiteral("name"), Json::orNull(name)},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("last_message_at"), Json::orNull(lastMessageAt)},
        {QStringLiteral("last_message_id"), Json::orNull(lastMessageId)},
        {QStringLiteral("participants"), participantMaps},
        {QStringLiteral("last_message"), lastMessage ? QJsonValue(lastMessage->toJson()) : QJsonValue()},
    };
}

qint64 ChatConversation::unreadCount() const
{
    // Tests presence, not value: a given 0 is returned even if the first participant has 5 unread.
    if (givenUnreadCount)
        return *givenUnreadCount;
    return participants.isEmpty() ? 0 : participants.first().unreadCount;
}
