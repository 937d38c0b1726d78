#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/http_types.h"
#include "rest/schema_cache.h"

namespace backend::rest {

// GET/HEAD/POST/PATCH/DELETE /rest/v1/<table> for an already identified
// caller, on a database thread. Failures come back as error replies.
HttpReply handleTable(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                      const QString& table, PgConnection& connection);

} // namespace backend::rest
