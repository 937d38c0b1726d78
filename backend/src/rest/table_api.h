#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/http_types.h"
#include "rest/schema_cache.h"
#include "rest/sql_builder.h"

#include <memory>
#include <optional>
#include <vector>

namespace backend::rest {

struct PlanNode;
struct TableRequest;

// A read's statements and what its reply needs of the plan.
struct PlannedRead {
    BuiltQuery read;
    std::optional<BuiltQuery> count;  // with Prefer: count=exact
    bool single = false;
    bool csv = false;                 // Accept: text/csv
    QByteArray csvHeader;
    bool countOnly = false;
    qint64 offset = 0;
};

// The statements of a planned read, of a table or (with source) of other rows.
std::shared_ptr<const PlannedRead> planReadOf(const PlanNode& plan, const TableRequest& parsed, bool isoDates,
                                              const RowSource* source);
// Runs a planned read as the caller (after the statements before, whose
// results are dropped) and answers it as the table interface does: JSON,
// one object or CSV, Content-Range, 206 and 416, no body for HEAD.
HttpReply answerRead(const PlannedRead& planned, const Identity& identity, const QByteArray& method,
                     const QByteArray& path, const std::vector<PgStatement>& before, PgConnection& connection);

// GET/HEAD/POST/PATCH/DELETE /rest/v1/<table> for an already identified
// caller, on a database thread. Failures come back as error replies.
HttpReply handleTable(const SchemaCache& schema, const Identity& identity, const HttpRequest& request,
                      const QString& table, PgConnection& connection);

} // namespace backend::rest
