#include "db/caller_session.h"

namespace backend {

namespace {
// The settings of a caller's statements. A user's rights come from the session
// his token names, looked up here in the same statement: an ended session, a
// banned account or an inactive profile is refused (refuse) or, for the
// realtime checks that share one transaction, stands for nobody (no id, no
// role); the role is the profile's as it is now. What an earlier lookup of
// this connection found stands in for the lookup while the account epoch
// reads as it did then (auth.account_epochs), as this statement sees it. The
// last column is that epoch, for the connection to keep beside the answer.
PgStatement settingsOf(PgConnection& connection, const Identity& identity, const QByteArray& method,
                       const QByteArray& path, bool refuse)
{
    const QByteArray claims = identity.claimsJson.isEmpty() ? QByteArray("{}") : identity.claimsJson;
    // the id and app role beside the claims spare the row rules a parse of
    // the claims for each row they check
#define SETTINGS_OF(sub, appRole)                                                                                  \
    "SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "                            \
    "set_config('request.method', $3, true), set_config('request.path', $4, true), "                               \
    "set_config('request.jwt.sub', " sub ", true), set_config('request.jwt.app_role', " appRole ", true)"
    // no account to look up
    if (!identity.isUser())
        return {SETTINGS_OF("CASE WHEN $6::text IS NULL THEN '00000000-0000-0000-0000-000000000000' ELSE $5 END",
                            "coalesce($6, '-')") ", NULL",
                {identity.databaseRole(), claims, method, path, identity.userId.toUtf8(), identity.appRole.toUtf8()}};
    PgParam keptEpoch, keptRole;
    if (const auto kept = connection.accounts().find(identity.userId, identity.sessionId, AccountMemo::nowMs())) {
        keptEpoch = QByteArray::number(kept->epoch);
        keptRole = kept->role;
    }
    // a user named without a session keeps the role he was given
#define USER_SETTINGS(appRole)                                                                                     \
    SETTINGS_OF("CASE WHEN c.role IS NULL THEN '00000000-0000-0000-0000-000000000000' ELSE $5 END", appRole)       \
    ", c.epoch FROM (SELECT x.epoch, CASE WHEN $7 = '' THEN $6 WHEN $9::bigint = x.epoch THEN $10 "                \
    "ELSE auth.request_role(nullif($5, '')::uuid, nullif($7, '')::uuid, $8::boolean) END AS role "                 \
    "FROM " ACCOUNT_EPOCH_OF("CASE WHEN $7 <> '' THEN nullif($5, '')::uuid END") " x) c"
    PgStatement settings{USER_SETTINGS("coalesce(c.role, '-')"),
                         {identity.databaseRole(), claims, method, path, identity.userId.toUtf8(),
                          identity.appRole.toUtf8(), identity.sessionId.toUtf8(), refuse ? "true" : "false", keptEpoch,
                          keptRole}};
    // an edge action's own role check, made where the role is decided
    if (!identity.statementRoles.isEmpty()) {
        settings.sql = USER_SETTINGS("CASE WHEN c.role = ANY (string_to_array($11, ',')) THEN c.role "
                                     "ELSE auth.refuse_role($12) END");
        settings.params.push_back(identity.statementRoles);
        settings.params.push_back(identity.statementRefusal);
    }
#undef USER_SETTINGS
#undef SETTINGS_OF
    return settings;
}

// Keeps what the settings statement found for a user's session.
void keepAccountState(PgConnection& connection, const Identity& identity, const PgResult& settings)
{
    if (identity.isUser() && settings.rows() == 1)
        connection.accounts().take(identity.userId, identity.sessionId, settings.value(0, 5), settings.value(0, 6),
                                   AccountMemo::nowMs());
}

std::vector<PgResult> runPipeline(PgConnection& connection, const std::vector<PgStatement>& all)
{
    try {
        return connection.pipeline(all);
    } catch (...) {
        connection.resetTransaction();
        throw;
    }
}
} // namespace

std::vector<std::vector<PgResult>> runAsCallers(PgConnection& connection, const QByteArray& method,
                                                const QByteArray& path, const std::vector<CallerStatements>& callers)
{
    std::vector<PgStatement> all;
    for (const CallerStatements& caller : callers) {
        all.push_back(settingsOf(connection, *caller.identity, method, path, false));
        all.insert(all.end(), caller.statements.begin(), caller.statements.end());
    }
    const std::vector<PgResult> results = runPipeline(connection, all);
    std::vector<std::vector<PgResult>> out;
    size_t next = 0;
    for (const CallerStatements& caller : callers) {
        keepAccountState(connection, *caller.identity, results[next]);
        ++next;  // the settings
        out.emplace_back(results.begin() + qsizetype(next), results.begin() + qsizetype(next + caller.statements.size()));
        next += caller.statements.size();
    }
    return out;
}

std::vector<PgResult> runAsCaller(PgConnection& connection, const Identity& identity, const QByteArray& method,
                                  const QByteArray& path, const std::vector<PgStatement>& statements, bool commit)
{
    std::vector<PgStatement> all;
    all.reserve(statements.size() + 2);
    // Statements of one pipeline run in one transaction up to its sync, and
    // the settings below end with it; an open transaction needs its BEGIN.
    if (!commit)
        all.push_back({"BEGIN", {}});
    all.push_back(settingsOf(connection, identity, method, path, true));
    all.insert(all.end(), statements.begin(), statements.end());
    const std::vector<PgResult> results = runPipeline(connection, all);
    // drop the results of BEGIN and the settings
    const qsizetype skip = commit ? 1 : 2;
    keepAccountState(connection, identity, results[size_t(skip - 1)]);
    return std::vector<PgResult>(results.begin() + skip, results.begin() + skip + qsizetype(statements.size()));
}

} // namespace backend
