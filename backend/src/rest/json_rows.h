#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace backend {

class PgResult;

// How a read writes one column's text form into its JSON object, the way
// the database's json_agg would: as a string, as a number (quoted when it is
// none, such as NaN), as true or false, as it is (JSON already), a date, or
// an ISO timestamp in JSON's form. ByDatabase: the database writes it
// (arrays, enums, domains, composites, casts).
enum class JsonKind : quint8 { String, Number, Boolean, Raw, Date, Timestamp, TimestampTz, ByDatabase };

// The kind for a column type as format_type() names it.
JsonKind jsonKindOf(const QString& type);
// Dates and timestamps are written here only when the session gives them in ISO form.
inline bool needsIsoDates(JsonKind kind)
{
    return kind == JsonKind::Date || kind == JsonKind::Timestamp || kind == JsonKind::TimestampTz;
}

// An object key as the database writes it: "name":
QByteArray jsonKey(const QString& name);

struct RowColumn {
    QByteArray key;  // written key, with its colon
    JsonKind kind = JsonKind::Raw;
};

// The rows as json_agg writes them: a list of objects, or with single the
// one object (empty when there is not exactly one row).
QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single);

} // namespace backend
