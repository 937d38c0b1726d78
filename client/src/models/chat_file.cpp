/*
 * Writes an uploaded file's details as a snake_case map in which a missing thumbnail or message id
 * appears as null instead of being left out.
 */
#include "models/chat_file.h"

#include "utils/json_utils.h"

QJsonObject ChatFile::toJson() const
{
    return QJsonObject{
        {QStringLiteral("file_url"), fileUrl},
        {QStringLiteral("thumbnail_url"), Json::orNull(thumbnailUrl)},
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("file_size"), fileSize},
        {QStringLiteral("file_mime_type"), fileMimeType},
        {QStringLiteral("file_type"), chatFileTypeToWire(fileType)},
        {QStringLiteral("message_id"), Json::orNull(messageId)},
    };
}
