/*
 * Converts a used part with its price between a JSON map and the struct, and renders it as text
 * for display or logs.
 */
#include "models/replaced_part_detail.h"

#include "utils/display_utils.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"

ReplacedPartDetail ReplacedPartDetail::fromJson(const QJsonObject& map)
{
    using JsonRead::optionalNumber;
    ReplacedPartDetail d;
    d.name = Json::textOr(map, "name", QString());
    d.quantity = optionalNumber(map, "quantity").value_or(0);
    // d.unit still holds its initializer "adet" here, which makes that the fallback.
    d.unit = Json::textOr(map, "unit", d.unit);
    d.unitPrice = optionalNumber(map, "unit_price").value_or(0);
    d.isFree = Json::flagOr(map, "is_free", false);
    // Must come after quantity and unitPrice, since the fallback multiplies them: 3 at 12.5 gives
    // 37.5. A given total is kept even when it differs from the product.
    d.total = optionalNumber(map, "total").value_or(d.quantity * d.unitPrice);
    return d;
}

QJsonObject ReplacedPartDetail::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},           {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("unit"), unit},           {QStringLiteral("unit_price"), unitPrice},
                       {QStringLiteral("is_free"), isFree},      {QStringLiteral("total"), total}};
}

QString ReplacedPartDetail::toString() const
{
    return QStringLiteral("ReplacedPartDetail(name: %1, quantity: %2, unit: %3, unitPrice: %4, isFree: %5, total: %6)")
        .arg(name, DisplayUtils::realText(quantity), unit, DisplayUtils::realText(unitPrice),
             isFree ? QStringLiteral("true") : QStringLiteral("false"), DisplayUtils::realText(total));
}
