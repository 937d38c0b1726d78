#pragma once

#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Backend rows into records for what a screen shows. A row is read strictly
// first; a row that fails is read again under Json::Tolerance, so its odd
// values take their defaults, and is logged; only a row that cannot be read
// even so is left out (and logged). One bad row never empties a list.
// Reads whose record is written back keep the strict reader.
namespace RowReading {

// Rows read with defaults (and rows left out) since the program started: tests
// read these to tell that every path's rows read cleanly.
int tolerantReads();
int skippedRows();

QString rowName(const QJsonObject& row);
void logTolerant(const QString& what, const QJsonObject& row, const QString& failure, const QStringList& faults);
void logSkipped(const QString& what, const QJsonObject& row, const QString& failure);

template <class Read>
auto read(const QJsonObject& row, Read&& reader, const QString& what)
    -> std::optional<std::decay_t<decltype(reader(row))>>
{
    try {
        return reader(row);
    } catch (const std::exception& strict) {
        const QString failure = Logger::errorText(strict);
        try {
            Json::Tolerance tolerance;
            auto record = reader(row);
            logTolerant(what, row, failure, tolerance.faults());
            return record;
        } catch (const std::exception& e) {
            logSkipped(what, row, failure + QStringLiteral("; ") + Logger::errorText(e));
            return std::nullopt;
        }
    }
}

// One row for a screen: as read() but failing (with the strict reader's
// error) when even the tolerant reading fails.
template <class Read>
auto readOne(const QJsonObject& row, Read&& reader, const QString& what) -> std::decay_t<decltype(reader(row))>
{
    if (auto record = read(row, reader, what))
        return std::move(*record);
    return reader(row); // throws the strict reader's failure
}

// Each element that is a map, read as above; other elements are left out and logged.
template <class Read>
auto readAll(const QJsonArray& rows, Read&& reader, const QString& what)
    -> QList<std::decay_t<decltype(reader(QJsonObject()))>>
{
    QList<std::decay_t<decltype(reader(QJsonObject()))>> out;
    out.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        if (!value.isObject()) {
            logSkipped(what, {}, QStringLiteral("not a map: ") + Json::kindName(value));
            continue;
        }
        if (auto record = read(value.toObject(), reader, what))
            out.append(std::move(*record));
    }
    return out;
}

} // namespace RowReading
