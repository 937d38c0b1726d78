/*
 * Turns loosely typed JSON values into C++ values and back; a value with no reading gives none or
 * an empty list. A row's value is found by key first, and the undefined value that stands for no
 * match can go straight into a converter, which then gives none as well. The writers go the other
 * way and turn none into JSON null. The last part builds a masked copy of a row for logs, and no
 * state is kept between calls.
 */
#include "utils/json_utils.h"

#include "utils/date_time_utils.h"
#include "utils/display_utils.h"

#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace Json {

// Only undefined and null are passed over, so false, 0 and an empty text still win: {"a_b": null,
// "aB": 0} read with both keys gives 0.
QJsonValue pick(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue v = row.value(QLatin1StringView(key));
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

bool has(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    return !pick(row, keys).isUndefined();
}

bool isInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    // The variant's type shows how the number is stored: a whole number comes out as an integer
    // type, 1.5 as a double.
    const int type = value.toVariant().typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

std::optional<QString> text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Whole numbers don't pass through a double, which would turn 9007199254740993 into
        // 9007199254740992.
        return isInteger(value) ? QString::number(value.toInteger()) : DisplayUtils::realText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here, which is what lets the overload below put its fallback in their
    // place.
    default:
        return std::nullopt;
    }
}

QString text(const QJsonValue& value, const QString& fallback)
{
    return text(value).value_or(fallback);
}

std::optional<double> real(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (value.isDouble()) {
        if (isInteger(value))
            return value.toInteger();
        // The fraction is cut towards zero, so 2.7 gives 2 and -2.7 gives -2. The text "2.7" gives
        // none instead, because toLongLong refuses a fraction.
        const double d = value.toDouble();
        if (std::isfinite(d))
            return qint64(std::trunc(d));
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Numbers have no reading here: 1 and 0 give none, not true and false.
std::optional<bool> boolean(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<QDateTime> dateTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return DateTimeUtils::parseIso(value.toString());
}

QStringList textList(const QJsonValue& value)
{
    QStringList result;
    if (!value.isArray())
        return result;
    // Null entries have no text form and are dropped, so ["a", null, 3] gives "a", "3" and
    // positions may differ from the array's.
    for (const QJsonValue& item : value.toArray())
        if (auto t = text(item))
            result.append(*t);
    return result;
}

QList<int> intList(const QJsonValue& value)
{
    QList<int> result;
    if (!value.isArray())
        return result;
    // A number written as text is skipped here, although integer() would read it: ["5", 5] gives a
    // single 5.
    for (const QJsonValue& item : value.toArray())
        if (item.isDouble())
            result.append(int(item.toInteger()));
    return result;
}

QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The test is for presence, not for the value held, so a given false is written as false and not
// as null.
QJsonValue orNull(const std::optional<bool>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return QJsonValue(QJsonValue::Null);
    return DateTimeUtils::toIso(*value);
}

QJsonArray array(const QStringList& values)
{
    QJsonArray a;
    for (const QString& v : values)
        a.append(v);
    return a;
}

QJsonArray array(const QList<int>& values)
{
    QJsonArray a;
    for (int v : values)
        a.append(v);
    return a;
}

namespace {
bool isSecretKey(const QString& key)
{
    const QString k = key.toLower();
    return k.contains(QLatin1String("password")) || k.contains(QLatin1String("token")) ||
           k.contains(QLatin1String("secret")) || k == QLatin1String("api_key") || k == QLatin1String("apikey");
}

QJsonValue redact(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        // A matching key has its whole value masked, even a nested map; other values are searched
        // further down.
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QStringLiteral("***")) : redact(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(redact(v));
        return out;
    }
    return value;
}
} // namespace

QString redactedText(const QJsonObject& row)
{
    // An object stays an object through redact, so toObject loses nothing here.
    return QString::fromUtf8(QJsonDocument(redact(row).toObject()).toJson(QJsonDocument::Compact));
}

} // namespace Json
