#pragma once

#include "db/pg.h"
#include "rest/planner.h"

#include <QJsonArray>

namespace backend::rest {

struct BuiltQuery {
    QByteArray sql;
    PgParams params;
    bool countFromCommand = false;  // a write without representation: rows affected, no result set
};

// Reads give one row: (JSON text, number of rows). With single the JSON is
// the one object, or NULL when there is not exactly one row.
BuiltQuery buildRead(const PlanNode& root, bool single);
// SELECT count(*) of the rows the read would give without limit and offset.
BuiltQuery buildCount(const PlanNode& root);

struct WriteChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    const TableInfo* table = nullptr;
    QStringList columns;          // insert/update: checked column names
    QByteArray bodyJson;          // insert: JSON array of objects; update: one object
    QList<Condition> filters;     // update/delete
    QStringList conflictColumns;  // insert with upsert
    bool mergeDuplicates = false;
    bool ignoreDuplicates = false;
};

// The write; with representation it answers (JSON text, rows) shaped by the
// select tree, otherwise nothing (see countFromCommand).
BuiltQuery buildWrite(const WriteChange& change, const PlanNode* representation, bool single);

} // namespace backend::rest
