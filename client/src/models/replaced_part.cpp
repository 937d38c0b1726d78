#include "models/replaced_part.h"

#include "utils/json_read.h"

QStringList ReplacedPart::units()
{
    return {QStringLiteral("ad."), QStringLiteral("mt."), QStringLiteral("kg."), QStringLiteral("lt.")};
}

ReplacedPart ReplacedPart::fromJson(const QJsonObject& map)
{
    ReplacedPart part;
    part.name = JsonRead::optText(JsonRead::at(map, "name")).value_or(QString());
    part.quantity = int(JsonRead::optInt(JsonRead::at(map, "quantity")).value_or(0));
    part.unit = JsonRead::optText(JsonRead::at(map, "unit")).value_or(defaultUnit());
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
    return name + QStringLiteral(" - ") + QString::number(quantity) + QLatin1Char(' ') + unit;
}
