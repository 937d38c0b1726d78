#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 reading and writing with the conventions of the stored rows:
// a text with "Z" or an offset is a UTC moment, one without is local wall time;
// writing keeps milliseconds and adds "Z" only for a UTC value.
namespace DateTimeUtils {

// Accepts "2025-03-07T17:05:09.120Z", offsets (+03:00, +00), a blank instead of
// "T", any number of fraction digits and a plain date. Offsets become UTC.
std::optional<QDateTime> parseIso(const QString& text);

// The moment as ISO-8601 with milliseconds: "...Z" when held as UTC, no suffix
// for local time.
QString toIso(const QDateTime& value);

// The moment as UTC ISO-8601 with milliseconds and "Z".
QString toUtcIso(const QDateTime& value);

// Only the date, "yyyy-MM-dd".
QString toIsoDate(const QDate& value);

} // namespace DateTimeUtils
