#pragma once

#include "utils/app_exception.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Strict readers for records whose rows must hold values of one kind. A key is
// "given" when it exists with a non-null value; absent and null read alike.
// A value of the wrong kind raises JsonTypeError, an unreadable text
// JsonFormatError; both name the key so a log line points at the column.
namespace Json {

class JsonTypeError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override;
};

class JsonFormatError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override;
};

// "text", "integer", "real number", "flag", "list", "map", "null", "absent".
QString kindName(const QJsonValue& value);
[[noreturn]] void throwWrongKind(const char* key, const char* expected, const QJsonValue& value);

bool given(const QJsonObject& row, const char* key);

// While one lives (on this thread), the readers below give a value of the
// wrong kind its nearest reading instead of failing: a number's text for a
// text, a text's number for a number, the fallback otherwise (an empty text,
// 0, now for a required date, none for an optional value). Each such value is
// noted, so the caller can log the row. Row lists read this way: one row with
// a null or oddly typed column must not fail the whole list.
class Tolerance {
public:
    Tolerance();
    ~Tolerance();
    Tolerance(const Tolerance&) = delete;
    Tolerance& operator=(const Tolerance&) = delete;

    // "'speed' must be a number, got text", one line per value read with its fallback.
    const QStringList& faults() const { return m_faults; }
    // The innermost living tolerance, or none.
    static Tolerance* current();
    void note(QString fault) { m_faults.append(std::move(fault)); }

private:
    Tolerance* m_outer;
    QStringList m_faults;
};

// Under a Tolerance: notes the fault and gives true (the caller takes its
// fallback); false otherwise (the caller fails).
bool tolerate(const QString& fault);

// Under a Tolerance: notes the wrong kind and returns (the caller then uses
// its fallback). Otherwise throws JsonTypeError.
void wrongKind(const char* key, const char* expected, const QJsonValue& value);

// Texts
QString requireText(const QJsonObject& row, const char* key);
std::optional<QString> optionalText(const QJsonObject& row, const char* key);
QString textOr(const QJsonObject& row, const char* key, const QString& fallback);

// Flags
bool flagOr(const QJsonObject& row, const char* key, bool fallback);
std::optional<bool> optionalFlag(const QJsonObject& row, const char* key);

// Whole numbers: a JSON number without fraction.
qint64 requireInteger(const QJsonObject& row, const char* key);
std::optional<qint64> optionalInteger(const QJsonObject& row, const char* key);

// ISO-8601 texts (DateTimeUtils::parseIso); a text that does not parse is a format error.
QDateTime requireIsoDateTime(const QJsonObject& row, const char* key);
std::optional<QDateTime> optionalIsoDateTime(const QJsonObject& row, const char* key);
QDateTime parseIsoOrThrow(const QString& text, const char* key);

// Maps and lists: the value when given, none when absent or null.
std::optional<QJsonObject> optionalObject(const QJsonObject& row, const char* key);
std::optional<QJsonArray> optionalArray(const QJsonObject& row, const char* key);

} // namespace Json
