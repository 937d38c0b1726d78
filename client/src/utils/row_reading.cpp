/*
 * Counts and logs the rows that did not read cleanly. The counters are atomic, so reads on several
 * threads lose no increment, and they only grow: a row read twice with defaults counts twice.
 */
#include "utils/row_reading.h"

#include <atomic>

namespace RowReading {

namespace {
std::atomic<int> tolerantCount{0};
std::atomic<int> skippedCount{0};
} // namespace

int tolerantReads() { return tolerantCount.load(); }
int skippedRows() { return skippedCount.load(); }

QString rowName(const QJsonObject& row)
{
    const QJsonValue id = row.value(QLatin1String("id"));
    // A missing or non-text id is named by its JSON kind, so the log line always has something in
    // the row's place.
    return id.isString() ? id.toString() : Json::kindName(id);
}

void logTolerant(const QString& what, const QJsonObject& row, const QString& failure, const QStringList& faults)
{
    ++tolerantCount;
    Logger::warning(QStringLiteral("⚠️ %1 - row %2 read with defaults (%3): %4")
                        .arg(what, rowName(row), failure, faults.join(QStringLiteral("; "))));
}

void logSkipped(const QString& what, const QJsonObject& row, const QString& failure)
{
    // An element that is no map is counted here as well; readAll passes an empty row for it.
    ++skippedCount;
    Logger::error(QStringLiteral("%1 - row %2 left out: %3").arg(what, rowName(row), failure));
}

} // namespace RowReading
