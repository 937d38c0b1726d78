/*
 * Finds a caller's rights on a private channel by letting the database's row rules decide on trial
 * rows, in a transaction that is reset whether the check succeeds or throws. Callers without a
 * user are answered without a query. The statements run in a fixed order, and their results are
 * read by position.
 */
#include "realtime/channel_rights.h"

#include "db/caller_session.h"

namespace backend::realtime {

ChannelRights rightsWithoutUser(const Identity& caller)
{
    return caller.isService() ? ChannelRights{true, true, true, true} : ChannelRights{};
}

ChannelRights privateChannelRights(PgConnection& db, const Identity& caller, const QString& subTopic)
{
    if (!caller.isUser())
        return rightsWithoutUser(caller);
    ChannelRights rights;
    const QByteArray topic = subTopic.toUtf8();
    const QByteArray role = caller.databaseRole();
    std::vector<PgResult> results;
    try {
        // The third argument of set_config keeps topic and role local to the transaction. The
        // caller's role must be set back before the last two statements, or they would answer for
        // the service. Their results are numbers 4 and 5, so a statement added before them shifts
        // both indexes.
        results = runAsCaller(
            db, caller, "GET", "/realtime/v1/websocket",
            {{"SELECT set_config('realtime.topic', $1, true)", {topic}},
             // the trial rows go in with the service's rights, then the caller looks
             {"SELECT set_config('role', 'service_role', true)", {}},
             {"INSERT INTO realtime.messages (topic, extension, private) VALUES ($1, 'broadcast', true), "
              "($1, 'presence', true) RETURNING id",
              {topic}},
             {"SELECT set_config('role', $1, true)", {role}},
             {"SELECT extension FROM realtime.messages WHERE topic = $1 AND private", {topic}},
             {"SELECT logic.realtime_may_send($1, 'broadcast'), logic.realtime_may_send($1, 'presence')", {topic}}},
            false);
    } catch (...) {
        db.resetTransaction();
        throw;
    }
    db.resetTransaction();  // nothing of the check stays
    const PgResult& visible = results[4];
    // Rows already stored for the topic may show up beside the trial ones; they merely set the
    // same flags again.
    for (int r = 0; r < visible.rows(); ++r) {
        if (visible.value(r, 0) == "broadcast")
            rights.receiveBroadcast = true;
        else if (visible.value(r, 0) == "presence")
            rights.receivePresence = true;
    }
    // Booleans arrive in PostgreSQL's text form, "t" or "f".
    rights.sendBroadcast = results[5].value(0, 0) == "t";
    rights.sendPresence = results[5].value(0, 1) == "t";
    return rights;
}

QString readRefusal(const QString& subTopic)
{
    return QStringLiteral("Unauthorized: You do not have permissions to read from this Channel topic: ") + subTopic;
}

QString writeRefusal(const QString& subTopic)
{
    return QStringLiteral("Unauthorized: You do not have permissions to write to this Channel topic: ") + subTopic;
}

} // namespace backend::realtime
