#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

// Readers that complete utils/json_strict.h for records: rows that spell a
// column in snake_case or camelCase, numbers of any kind, typed lists, and
// the lenient number and date rules several records share. Errors are the
// Json::JsonTypeError / Json::JsonFormatError of json_strict.h.
namespace JsonRead {

// The first of keys that the row gives (present and not null); the first key
// when it gives none, so a required read names that key in its error.
const char* firstKey(const QJsonObject& row, std::initializer_list<const char*> keys);

// Any JSON number, as a real; none when absent or null.
std::optional<double> optionalNumber(const QJsonObject& row, const char* key);
// A list whose every element is a text / a JSON integer; none when absent or null.
std::optional<QStringList> optionalTextList(const QJsonObject& row, const char* key);
std::optional<QList<int>> optionalIntList(const QJsonObject& row, const char* key);

// Integer: integers as they are, reals cut toward zero, texts parsed; else 0.
qint64 looseInt(const QJsonValue& value);
// Real: numbers, texts parsed as reals; else 0.
double looseReal(const QJsonValue& value);
// Date: a text parsed as ISO-8601, an integer as time since the epoch in local
// time (above 10^12 milliseconds, else seconds); anything else none.
std::optional<QDateTime> looseDate(const QJsonValue& value);

} // namespace JsonRead
