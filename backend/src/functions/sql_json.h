#pragma once

#include "db/pg.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace backend {

// Rows of a query as JSON built by PostgreSQL (types as the table interface
// gives them: timestamptz with offset, numeric as number, jsonb as JSON).
// sql is a plain SELECT; it is wrapped, so ORDER BY inside is kept.
QJsonArray jsonRows(PgConnection& db, const QByteArray& sql, const PgParams& params = {});
// The first row, or nothing.
std::optional<QJsonObject> jsonRow(PgConnection& db, const QByteArray& sql, const PgParams& params = {});

} // namespace backend
