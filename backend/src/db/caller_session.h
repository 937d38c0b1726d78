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

} // namespace backend
