#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/http_types.h"
#include "rest/schema_cache.h"

namespace backend::rest {

// POST /rest/v1/rpc/<name>: calls a procedure of the public schema with the
// body's keys as named parameters, as the caller. The name and the
// parameter names must match the catalogue; values travel as one bound JSON.
HttpReply handleRpc(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                    const QString& name, PgConnection& connection);

} // namespace backend::rest
