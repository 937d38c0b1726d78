#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

// Strict readers for record fields: a value of the wrong kind is a TypeError,
// a date text that is no ISO-8601 date a FormatError (utils/record_errors.h).
// "Absent" means missing or null. The key only names the field in the message.
namespace JsonRead {

// The kind of a value as messages name it: "null", "bool", "int", "double",
// "String", "List", "Map".
QString kindName(const QJsonValue& value);
[[noreturn]] void throwKind(const QString& key, const char* expected, const QJsonValue& value);

bool isAbsent(const QJsonValue& value);

// A value with the key it was read from.
struct Field {
    QJsonValue value;
    QString key;
    bool absent() const { return isAbsent(value); }
};
Field at(const QJsonObject& row, const char* key);
// The first present key among keys (named after the first key when none is).
Field first(const QJsonObject& row, std::initializer_list<const char*> keys);

QString text(const Field& field);
std::optional<QString> optText(const Field& field);

bool boolean(const Field& field);
std::optional<bool> optBool(const Field& field);

// A JSON number without fraction; a real is a TypeError.
qint64 integer(const Field& field);
std::optional<qint64> optInt(const Field& field);

// Any JSON number, as a real.
std::optional<double> optNumber(const Field& field);

// A text holding an ISO-8601 date-time.
QDateTime isoDate(const Field& field);
std::optional<QDateTime> optIsoDate(const Field& field);

std::optional<QJsonObject> optObject(const Field& field);
std::optional<QJsonArray> optArray(const Field& field);
// A list whose every element is a text / a JSON integer.
std::optional<QStringList> optTextList(const Field& field);
std::optional<QList<int>> optIntList(const Field& field);

// Lenient readers of numbers and dates that several records share.
// Integer: integers as they are, reals cut toward zero, texts parsed; else 0.
qint64 looseInt(const QJsonValue& value);
// Real: numbers, texts parsed as reals; else 0.
double looseReal(const QJsonValue& value);
// Date: a text parsed as ISO-8601, an integer as time since the epoch in local
// time (above 10^12 milliseconds, else seconds); anything else none.
std::optional<QDateTime> looseDate(const QJsonValue& value);

} // namespace JsonRead
