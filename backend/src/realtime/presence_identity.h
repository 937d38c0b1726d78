#pragma once

#include "auth/identity.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace backend::realtime {

// Channels whose presence stands for a signed-in person: there presence is
// keyed by the token's user and the payload's userId is that user, whatever
// the client asks for, so nobody shows up online or typing as someone else.
bool presenceKeyedByUser(const QString& topic);

// The key of the channel's presence: the user for such a channel (none for a
// caller without a user or who is no staff member, who may not join it),
// else the requested key.
std::optional<QString> presenceKeyFor(const QString& topic, const Identity& identity, const QString& requested);

// The tracked payload as the hub keeps it.
QJsonObject trackedPayload(const QString& topic, const Identity& identity, QJsonObject payload);

} // namespace backend::realtime
