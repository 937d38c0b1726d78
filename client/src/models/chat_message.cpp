/*
 * Reads and writes single chat messages, and supplies the lenient time reader that conversations
 * and participants share. Ids are strict and raise an error when missing, while times never fail
 * on a bad format: they fall back to the current time or to none. Absent optional values are
 * written as null, so the keys of the written map do not vary.
 */
#include "models/chat_message.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

std::optional<QDateTime> chatLenientTime(const QJsonObject& row, const char* key)
{
    // Without a default, Json::text() gives an optional, which keeps an absent value apart from a
    // text that has to be parsed.
    const auto text = Json::text(Json::pick(row, {key}));
    if (!text)
        return std::nullopt;
    return DateTimeUtils::parseIso(*text);
}

ChatMessage ChatMessage::fromJson(const QJsonObject& row)
{
    ChatMessage m;
    m.id = Json::requireText(row, "id");
    m.conversationId = Json::requireText(row, "conversation_id");
    m.senderId = Json::requireText(row, "sender_id");
    m.content = Json::optionalText(row, "content");
    m.messageType = chatMessageTypeFromWire(Json::text(Json::pick(row, {"message_type"}), QString()));
    m.fileUrl = Json::optionalText(row, "file_url");
    m.fileName = Json::optionalText(row, "file_name");
    m.fileSize = Json::optionalInteger(row, "file_size");
    m.fileMimeType = Json::optionalText(row, "file_mime_type");
    m.thumbnailUrl = Json::optionalText(row, "thumbnail_url");
    // Each fallback reads the clock itself, so a row lacking both times can end up with slightly
    // different createdAt and updatedAt.
    m.createdAt = chatLenientTime(row, "created_at").value_or(FirmTime::now());
    m.updatedAt = chatLenientTime(row, "updated_at").value_or(FirmTime::now());
    // No fallback to the current time here: a missing deleted_at must stay none, or the message
    // would carry a deletion time.
    m.deletedAt = chatLenientTime(row, "deleted_at");
    m.clientMessageId = Json::optionalText(row, "client_message_id");
    return m;
}

QJsonObject ChatMessage::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("conversation_id"), conversationId},
        {QStringLiteral("sender_id"), senderId},
        {QStringLiteral("content"), Json::orNull(content)},
        {QStringLiteral("message_type"), chatMessageTypeToWire(messageType)},
        {QStringLiteral("file_url"), Json::orNull(fileUrl)},
        {QStringLiteral("file_name"), Json::orNull(fileName)},
        {QStringLiteral("file_size"), Json::orNull(fileSize)},
        {QStringLiteral("file_mime_type"), Json::orNull(fileMimeType)},
        {QStringLiteral("thumbnail_url"), Json::orNull(thumbnailUrl)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("deleted_at"), Json::orNull(deletedAt)},
    };
}
