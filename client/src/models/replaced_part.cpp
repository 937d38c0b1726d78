/*
 * Reads and writes a replaced part as a JSON map and renders it as one line of text.
 */
#include "models/replaced_part.h"

#include "utils/json_strict.h"

QStringList ReplacedPart::units()
{
    return {QStringLiteral("ad."), QStringLiteral("mt."), QStringLiteral("kg."), QStringLiteral("lt.")};
}

ReplacedPart ReplacedPart::fromJson(const QJsonObject& map)
{
    ReplacedPart part;
    part.name = Json::textOr(map, "name", QString());
    // An absent quantity becomes 0, and the value read is narrowed to int.
    part.quantity = int(Json::optionalInteger(map, "quantity").value_or(0));
    part.unit = Json::textOr(map, "unit", defaultUnit());
    return part;
}

QJsonObject ReplacedPart::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("unit"), unit}};
}

QString ReplacedPart::toString() const
{
    // Two of a part named "filter" with the default unit give "filter - 2 ad.".
    return name + QStringLiteral(" - ") + QString::number(quantity) + QLatin1Char(' ') + unit;
}
