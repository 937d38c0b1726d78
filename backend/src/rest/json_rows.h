#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace backend {

class PgResult;

// How a read writes one column's text form into its JSON object, the way
// the database's json_agg would: as a string, as a number (quoted when it is
// none, such as NaN), as true or false, as it is (JSON already), a date, an
// ISO timestamp in JSON's form, or an array of one of these. ByDatabase: the
// database writes it (enums, domains, composites, casts, other arrays).
enum class JsonKind : quint8 { String, Number, Boolean, Raw, Date, Timestamp, TimestampTz, Array, ByDatabase };

// How a column of a type, as format_type() names it, is written: its kind,
// and for an array the kind of its elements.
struct ColumnJson {
    JsonKind kind = JsonKind::ByDatabase;
    JsonKind element = JsonKind::ByDatabase;
};
ColumnJson columnJsonOf(const QString& type);
// The kind for a type that is no array.
JsonKind jsonKindOf(const QString& type);
// Dates and timestamps are written here only when the session gives them in ISO form.
inline bool needsIsoDates(JsonKind kind)
{
    return kind == JsonKind::Date || kind == JsonKind::Timestamp || kind == JsonKind::TimestampTz;
}
inline bool needsIsoDates(ColumnJson json)
{
    return needsIsoDates(json.kind) || (json.kind == JsonKind::Array && needsIsoDates(json.element));
}

// An object key as the database writes it: "name":
QByteArray jsonKey(const QString& name);

struct RowColumn {
    QByteArray key;  // written key, with its colon
    JsonKind kind = JsonKind::Raw;
    JsonKind element = JsonKind::ByDatabase;  // of an array
};

// The rows as json_agg writes them: a list of objects, or with single the
// one object (empty when there is not exactly one row).
QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single);

} // namespace backend
