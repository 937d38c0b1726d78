#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 reading and writing of instants: a text with "Z" or an offset is
// that moment, one without is the firm's wall time (Istanbul), never UTC and
// never the machine's zone. Values read are held in the firm's zone, so their
// date and digits are the firm's; values written carry their offset.
namespace DateTimeUtils {

// Accepts "2025-03-07T17:05:09.120Z", offsets (+03:00, +00), a blank instead of
// "T", any number of fraction digits and a plain date (the firm's midnight).
std::optional<QDateTime> parseIso(const QString& text);
// The same, an invalid value for a text that does not parse.
QDateTime parseIsoOrInvalid(const QString& text);

// The moment as ISO-8601 in UTC with milliseconds and "Z", however it is held
// (FirmTime::toWire).
QString toIso(const QDateTime& value);

// The same (kept for the callers that name UTC).
QString toUtcIso(const QDateTime& value);

// Only the date, "yyyy-MM-dd".
QString toIsoDate(const QDate& value);

} // namespace DateTimeUtils
