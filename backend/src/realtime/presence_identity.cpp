/*
 * Decides whose name a presence entry carries. On the chat topic the key and the payload's userId
 * come from the caller's identity; on other topics the client's key and payload pass through
 * unchanged.
 */
#include "realtime/presence_identity.h"

namespace backend::realtime {

bool presenceKeyedByUser(const QString& topic)
{
    return topic == QLatin1String("realtime:chat_presence");
}

std::optional<QString> presenceKeyFor(const QString& topic, const Identity& identity, const QString& requested)
{
    if (!presenceKeyedByUser(topic))
        return requested;
    if (!identity.isUser() || identity.userId.isEmpty())
        return std::nullopt;
    // the chat is the staff's: building managers do not show up in it
    if (identity.appRole != QLatin1String("technician") && identity.appRole != QLatin1String("manager"))
        return std::nullopt;
    return identity.userId;
}

QJsonObject trackedPayload(const QString& topic, const Identity& identity, QJsonObject payload)
{
    // insert replaces a value already there, so a userId the client sent is overwritten.
    if (presenceKeyedByUser(topic))
        payload.insert(QStringLiteral("userId"), identity.userId);
    return payload;
}

} // namespace backend::realtime
