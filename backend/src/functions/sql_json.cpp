/*
 * Has PostgreSQL build a query's rows as JSON text and parses that into Qt values.
 */
#include "functions/sql_json.h"

#include <QJsonDocument>

namespace backend {

QJsonArray jsonRows(PgConnection& db, const QByteArray& sql, const PgParams& params)
{
    // json_agg gives NULL for no rows, hence the empty list.
    const QByteArray json =
        db.exec("SELECT coalesce(json_agg(_row), '[]')::text FROM (" + sql + ") AS _row", params).scalar();
    return QJsonDocument::fromJson(json).array();
}

std::optional<QJsonObject> jsonRow(PgConnection& db, const QByteArray& sql, const PgParams& params)
{
    // Fetches every matching row before taking the first.
    const QJsonArray rows = jsonRows(db, sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject();
}

} // namespace backend
