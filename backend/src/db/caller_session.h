#pragma once

#include "auth/identity.h"
#include "db/pg.h"

#include <vector>

namespace backend {

// Runs statements in one transaction as the caller: the database role of the
// verified token (anon, authenticated, service_role) and its claims in
// request.jwt.claims, so row-level security decides what they may touch.
// Sent as one pipeline. With commit false the transaction stays open for the
// caller to COMMIT or ROLLBACK. Returns the statements' results; throws DbError.
std::vector<PgResult> runAsCaller(PgConnection& connection, const Identity& identity, const QByteArray& method,
                                  const QByteArray& path, const std::vector<PgStatement>& statements,
                                  bool commit = true);

// Several callers' statements in one transaction and one round trip, each
// caller's settings made just before its statements (for read-only checks).
// Returns the results per caller; throws DbError (then none are kept).
struct CallerStatements {
    const Identity* identity = nullptr;
    std::vector<PgStatement> statements;
};
std::vector<std::vector<PgResult>> runAsCallers(PgConnection& connection, const QByteArray& method,
                                                const QByteArray& path, const std::vector<CallerStatements>& callers);

} // namespace backend
