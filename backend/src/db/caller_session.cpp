#include "db/caller_session.h"

namespace backend {

namespace {
PgStatement settingsOf(const Identity& identity, const QByteArray& method, const QByteArray& path)
{
    // the id and app role beside the claims spare the row rules a parse of
    // the claims for each row they check
    return {"SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
            "set_config('request.method', $3, true), set_config('request.path', $4, true), "
            "set_config('request.jwt.sub', $5, true), set_config('request.jwt.app_role', $6, true)",
            {identity.databaseRole(), identity.claimsJson.isEmpty() ? QByteArray("{}") : identity.claimsJson, method,
             path, identity.userId.toUtf8(), identity.appRole.toUtf8()}};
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
        all.push_back(settingsOf(*caller.identity, method, path));
        all.insert(all.end(), caller.statements.begin(), caller.statements.end());
    }
    const std::vector<PgResult> results = runPipeline(connection, all);
    std::vector<std::vector<PgResult>> out;
    size_t next = 0;
    for (const CallerStatements& caller : callers) {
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
    all.push_back(settingsOf(identity, method, path));
    all.insert(all.end(), statements.begin(), statements.end());
    const std::vector<PgResult> results = runPipeline(connection, all);
    // drop the results of BEGIN and the settings
    const qsizetype skip = commit ? 1 : 2;
    return std::vector<PgResult>(results.begin() + skip, results.begin() + skip + qsizetype(statements.size()));
}

} // namespace backend
