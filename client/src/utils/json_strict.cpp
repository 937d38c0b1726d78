#include "utils/json_strict.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

namespace Json {

QString JsonTypeError::toString() const
{
    return QStringLiteral("TypeError: ") + message();
}

QString JsonFormatError::toString() const
{
    return QStringLiteral("FormatException: ") + message();
}

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Double:
        return isInteger(value) ? QStringLiteral("integer") : QStringLiteral("real number");
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("map");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("absent");
    }
}

void throwWrongKind(const char* key, const char* expected, const QJsonValue& value)
{
    throw JsonTypeError(QStringLiteral("'%1' must be %2, got %3")
                            .arg(QLatin1String(key), QLatin1String(expected), kindName(value)));
}

namespace {
QJsonValue strictGivenValue(const QJsonObject& row, const char* key)
{
    return pick(row, {key});
}
} // namespace

bool given(const QJsonObject& row, const char* key)
{
    return !strictGivenValue(row, key).isUndefined();
}

QString requireText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (!v.isString())
        throwWrongKind(key, "a text", row.value(QLatin1StringView(key)));
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throwWrongKind(key, "a text", v);
    return v.toString();
}

QString textOr(const QJsonObject& row, const char* key, const QString& fallback)
{
    return optionalText(row, key).value_or(fallback);
}

bool flagOr(const QJsonObject& row, const char* key, bool fallback)
{
    return optionalFlag(row, key).value_or(fallback);
}

std::optional<bool> optionalFlag(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isBool())
        throwWrongKind(key, "a flag", v);
    return v.toBool();
}

qint64 requireInteger(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (!isInteger(v))
        throwWrongKind(key, "an integer", row.value(QLatin1StringView(key)));
    return v.toInteger();
}

std::optional<qint64> optionalInteger(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!isInteger(v))
        throwWrongKind(key, "an integer", v);
    return v.toInteger();
}

QDateTime parseIsoOrThrow(const QString& text, const char* key)
{
    const auto parsed = DateTimeUtils::parseIso(text);
    if (!parsed)
        throw JsonFormatError(QStringLiteral("'%1' is not an ISO-8601 date-time: %2").arg(QLatin1String(key), text));
    return *parsed;
}

QDateTime requireIsoDateTime(const QJsonObject& row, const char* key)
{
    return parseIsoOrThrow(requireText(row, key), key);
}

std::optional<QDateTime> optionalIsoDateTime(const QJsonObject& row, const char* key)
{
    const auto text = optionalText(row, key);
    if (!text)
        return std::nullopt;
    return parseIsoOrThrow(*text, key);
}

std::optional<QJsonObject> optionalObject(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isObject())
        throwWrongKind(key, "a map", v);
    return v.toObject();
}

std::optional<QJsonArray> optionalArray(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isArray())
        throwWrongKind(key, "a list", v);
    return v.toArray();
}

} // namespace Json
