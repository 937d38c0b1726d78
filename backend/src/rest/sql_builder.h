#pragma once

#include "db/pg.h"
#include "rest/json_rows.h"
#include "rest/planner.h"

#include <QJsonArray>

namespace backend::rest {

struct BuiltQuery {
    QByteArray sql;
    PgParams params;
    bool countFromCommand = false;  // a write without representation: rows affected, no result set
    // When set, the query gives the rows themselves, one column per key, and
    // rowsJson() writes them; otherwise one row: (JSON text, number of rows).
    QList<RowColumn> rowColumns;
};

// Where a read takes its top-level rows from when that is not its table: a
// procedure's result, as a query over its own parameters ($1, ...), which
// come before the read's.
struct RowSource {
    QByteArray sql;
    PgParams params;
};

// A read: the rows, written by rowsJson(), except a count-only read, which
// gives (JSON text, 1), with single the one object. isoDates: the session
// writes dates and times in ISO form, so they need not be written by the database.
BuiltQuery buildRead(const PlanNode& root, bool single, bool isoDates, const RowSource* source = nullptr);
// SELECT count(*) of the rows the read would give without limit and offset.
BuiltQuery buildCount(const PlanNode& root, const RowSource* source = nullptr);
// The read's rows as CSV lines without the header, as the hosted interface
// writes them (each row's record text): one row (text, number of rows).
BuiltQuery buildCsv(const PlanNode& root, const RowSource* source = nullptr);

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
