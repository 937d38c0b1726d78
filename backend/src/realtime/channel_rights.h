#pragma once

#include "auth/identity.h"
#include "db/pg.h"

#include <QString>

namespace backend::realtime {

// What a caller may do on a private channel, as the row rules of
// realtime.messages say for its topic (the channel's name without "realtime:").
struct ChannelRights {
    bool receiveBroadcast = false;
    bool receivePresence = false;
    bool sendBroadcast = false;
    bool sendPresence = false;

    bool mayJoin() const { return receiveBroadcast || receivePresence; }
};

// The rights of a caller without a user: the service may do all, the anonymous key nothing.
ChannelRights rightsWithoutUser(const Identity& caller);

// Asks the rules in a transaction that is rolled back: a trial row of each
// extension, added with the service's rights, must be visible to the caller
// for him to receive, and one he adds himself must pass for him to send.
// Callers without a user as rightsWithoutUser. Throws DbError.
ChannelRights privateChannelRights(PgConnection& db, const Identity& caller, const QString& subTopic);

// The refusals, in the hosted service's words.
QString readRefusal(const QString& subTopic);
QString writeRefusal(const QString& subTopic);

} // namespace backend::realtime
