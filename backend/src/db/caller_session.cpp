#include "db/caller_session.h"

namespace backend {

std::vector<PgResult> runAsCaller(PgConnection& connection, const Identity& identity, const QByteArray& method,
                                  const QByteArray& path, const std::vector<PgStatement>& statements, bool commit)
{
    std::vector<PgStatement> all;
    all.reserve(statements.size() + 2);
    // Statements of one pipeline run in one transaction up to its sync, and
    // the settings below end with it; an open transaction needs its BEGIN.
    if (!commit)
        all.push_back({"BEGIN", {}});
    all.push_back({"SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                   "set_config('request.method', $3, true), set_config('request.path', $4, true)",
                   {identity.databaseRole(), identity.claimsJson.isEmpty() ? QByteArray("{}") : identity.claimsJson,
                    method, path}});
    all.insert(all.end(), statements.begin(), statements.end());
    std::vector<PgResult> results;
    try {
        results = connection.pipeline(all);
    } catch (...) {
        connection.resetTransaction();
        throw;
    }
    // drop the results of BEGIN and the settings
    const qsizetype skip = commit ? 1 : 2;
    return std::vector<PgResult>(results.begin() + skip, results.begin() + skip + qsizetype(statements.size()));
}

} // namespace backend
