#pragma once

#include "enums/chat_enums.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A file uploaded for a chat message, built from the upload reply.
struct ChatFile {
    QString fileUrl;
    std::optional<QString> thumbnailUrl;
    QString fileName;
    qint64 fileSize = 0; // bytes
    QString fileMimeType;
    ChatFileType fileType = ChatFileType::file;
    std::optional<QString> messageId;

    QJsonObject toJson() const;
};
