#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

// Tolerant readers for backend rows. A key is "present" when it exists and is
// not null; the first present key of a list wins (snake_case, then camelCase).
namespace Json {

// The first present value among keys, or an undefined value.
QJsonValue pick(const QJsonObject& row, std::initializer_list<const char*> keys);
bool has(const QJsonObject& row, std::initializer_list<const char*> keys);

// A JSON number without fraction (as parsed; 1.0 and 1 cannot be told apart).
bool isInteger(const QJsonValue& value);

// Text form: texts as they are, numbers as the row prints them (1, 1.5), booleans "true"/"false".
std::optional<QString> text(const QJsonValue& value);
QString text(const QJsonValue& value, const QString& fallback);
// Numbers, or texts that parse as numbers.
std::optional<double> real(const QJsonValue& value);
std::optional<qint64> integer(const QJsonValue& value);
// Booleans, or the texts "true"/"false" (any case).
std::optional<bool> boolean(const QJsonValue& value);
// ISO-8601 texts (see DateTimeUtils::parseIso).
std::optional<QDateTime> dateTime(const QJsonValue& value);
// A list of texts from a JSON array (non-text entries in their text form).
QStringList textList(const QJsonValue& value);
// A list of whole numbers from a JSON array (entries that are not numbers are skipped).
QList<int> intList(const QJsonValue& value);

// Writers
QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<double>& value);
QJsonValue orNull(const std::optional<qint64>& value);
QJsonValue orNull(const std::optional<int>& value);
QJsonValue orNull(const std::optional<bool>& value);
// ISO-8601 with milliseconds ("Z" for UTC values), null when absent/invalid.
QJsonValue orNull(const std::optional<QDateTime>& value);
QJsonArray array(const QStringList& values);
QJsonArray array(const QList<int>& values);

// Compact text of a row for logs, with secrets left out.
QString redactedText(const QJsonObject& row);

} // namespace Json
