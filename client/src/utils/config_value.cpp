/*
 * Reads loosely typed JSON settings by testing the stored type in turn, with no error raised for a
 * form that does not fit.
 */
#include "utils/config_value.h"

#include <QJsonDocument>

#include <cmath>

namespace ConfigValue {

std::optional<QString> text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers below 1e15 go through qint64 and print plain digits; 1e15 itself falls
        // through and gives "1e+15".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return std::nullopt;
}

bool isOn(const QJsonValue& value, bool whenAbsent, Qt::CaseSensitivity textCase)
{
    // Undefined is a missing key; a stored null passes every test and ends as off.
    if (value.isUndefined())
        return whenAbsent;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return value.toString().compare(QLatin1String("true"), textCase) == 0;
    return false;
}

std::optional<QJsonObject> map(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isString()) {
        // Text that fails to parse gives a null document, and a JSON array is no object: both end
        // as none.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return std::nullopt;
}

} // namespace ConfigValue
