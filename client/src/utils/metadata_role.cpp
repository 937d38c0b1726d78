/*
 * Looks up the entry by its exact key and returns a text unchanged, even an empty one; null counts
 * as absent and isn't logged.
 */
#include "utils/metadata_role.h"

#include "utils/logger.h"

#include <QJsonValue>

std::optional<QString> metadataRole(const QJsonObject& metadata)
{
    const QJsonValue role = metadata.value(QStringLiteral("role"));
    if (role.isString())
        return role.toString();
    if (!role.isUndefined() && !role.isNull())
        Logger::error(QStringLiteral("Error loading current user role"), QStringLiteral("role is not text"));
    return std::nullopt;
}
