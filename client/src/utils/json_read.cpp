#include "utils/json_read.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"
#include "utils/record_errors.h"

namespace JsonRead {

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return Json::isInteger(value) ? QStringLiteral("int") : QStringLiteral("double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    }
    return QStringLiteral("null");
}

void throwKind(const QString& key, const char* expected, const QJsonValue& value)
{
    throw TypeError(QStringLiteral("'%1' must be %2, got %3").arg(key, QLatin1String(expected), kindName(value)));
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

Field at(const QJsonObject& row, const char* key)
{
    return Field{row.value(QLatin1StringView(key)), QString::fromLatin1(key)};
}

Field first(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue v = row.value(QLatin1StringView(key));
        if (!isAbsent(v))
            return Field{v, QString::fromLatin1(key)};
    }
    return Field{QJsonValue(QJsonValue::Undefined), keys.size() ? QString::fromLatin1(*keys.begin()) : QString()};
}

QString text(const Field& f)
{
    if (!f.value.isString())
        throwKind(f.key, "a text", f.value);
    return f.value.toString();
}

std::optional<QString> optText(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    return text(f);
}

bool boolean(const Field& f)
{
    if (!f.value.isBool())
        throwKind(f.key, "a boolean", f.value);
    return f.value.toBool();
}

std::optional<bool> optBool(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    return boolean(f);
}

qint64 integer(const Field& f)
{
    if (!Json::isInteger(f.value))
        throwKind(f.key, "an integer", f.value);
    return f.value.toInteger();
}

std::optional<qint64> optInt(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    return integer(f);
}

std::optional<double> optNumber(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    if (!f.value.isDouble())
        throwKind(f.key, "a number", f.value);
    return f.value.toDouble();
}

QDateTime isoDate(const Field& f)
{
    const QString t = text(f);
    const auto parsed = DateTimeUtils::parseIso(t);
    if (!parsed)
        throw FormatError(QStringLiteral("Invalid date format for '%1': %2").arg(f.key, t));
    return *parsed;
}

std::optional<QDateTime> optIsoDate(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    return isoDate(f);
}

std::optional<QJsonObject> optObject(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    if (!f.value.isObject())
        throwKind(f.key, "a map", f.value);
    return f.value.toObject();
}

std::optional<QJsonArray> optArray(const Field& f)
{
    if (f.absent())
        return std::nullopt;
    if (!f.value.isArray())
        throwKind(f.key, "a list", f.value);
    return f.value.toArray();
}

std::optional<QStringList> optTextList(const Field& f)
{
    const auto list = optArray(f);
    if (!list)
        return std::nullopt;
    QStringList result;
    result.reserve(list->size());
    for (const QJsonValue& item : *list)
        result.append(text(Field{item, f.key + QStringLiteral("[]")}));
    return result;
}

std::optional<QList<int>> optIntList(const Field& f)
{
    const auto list = optArray(f);
    if (!list)
        return std::nullopt;
    QList<int> result;
    result.reserve(list->size());
    for (const QJsonValue& item : *list)
        result.append(int(integer(Field{item, f.key + QStringLiteral("[]")})));
    return result;
}

qint64 looseInt(const QJsonValue& value)
{
    return Json::integer(value).value_or(0);
}

double looseReal(const QJsonValue& value)
{
    return Json::real(value).value_or(0.0);
}

std::optional<QDateTime> looseDate(const QJsonValue& value)
{
    if (value.isString())
        return DateTimeUtils::parseIso(value.toString());
    if (Json::isInteger(value)) {
        const qint64 n = value.toInteger();
        constexpr qint64 millisecondsAbove = 1'000'000'000'000;
        return n > millisecondsAbove ? QDateTime::fromMSecsSinceEpoch(n) : QDateTime::fromSecsSinceEpoch(n);
    }
    return std::nullopt;
}

} // namespace JsonRead
