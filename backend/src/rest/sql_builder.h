#pragma once

#include "db/pg.h"
#include "rest/planner.h"

#include <QJsonArray>

namespace backend::rest {

// How one column of a read's rows is written into its JSON object: the
// database's text form as a string, as a number or boolean, as it is (JSON
// made by the database), or a timestamp turned from ISO into JSON form.
enum class JsonKind : quint8 { String, Number, Boolean, Raw, Timestamp, TimestampTz };

struct RowColumn {
    QByteArray key;  // the object's key, written: "name":
    JsonKind kind = JsonKind::Raw;
};

struct BuiltQuery {
    QByteArray sql;
    PgParams params;
    bool countFromCommand = false;  // a write without representation: rows affected, no result set
    // When set, the query gives the rows themselves, one column per key, and
    // rowsJson() writes them; otherwise one row: (JSON text, number of rows).
    QList<RowColumn> rowColumns;
};

// A read: the rows, written by rowsJson(), except a count-only read, which
// gives (JSON text, 1), with single the one object. isoDates: the session writes dates and times in ISO
// form, so they can be written into JSON without the database's help.
BuiltQuery buildRead(const PlanNode& root, bool single, bool isoDates);

// The rows of a read as the database's json_agg writes them: a list of
// objects, or with single the one object (empty when there is not exactly one).
QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single);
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
