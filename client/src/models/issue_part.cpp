/*
 * Reads a part used on an issue from a loosely typed map and writes it back with quantity and
 * price as JSON numbers. A quantity that came in as the text "3" therefore goes out as the number
 * 3.
 */
#include "models/issue_part.h"

#include "utils/display_utils.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <cmath>

IssuePart IssuePart::fromJson(const QJsonObject& map)
{
    IssuePart part;
    part.name = Json::textOr(map, "name", QString());
    const QJsonValue quantity = map.value(QLatin1String("quantity"));
    // A number loses its fraction toward zero: 2.9 gives 2. A text must hold a whole number, since
    // toInt gives 0 for "2.9" as it does for an empty text.
    if (quantity.isDouble())
        part.quantity = int(std::trunc(quantity.toDouble()));
    else
        part.quantity = Json::text(quantity, QString()).toInt();
    const QJsonValue price = map.value(QLatin1String("price"));
    if (price.isDouble())
        part.price = price.toDouble();
    else
        part.price = Json::text(price, QString()).toDouble();
    part.isPaid = Json::optionalFlag(map, "isPaid");
    part.paymentMethod = Json::optionalText(map, "paymentMethod");
    // A unit that is not a text leaves the field empty, and toJson then leaves the key out rather
    // than writing null.
    if (const QJsonValue unit = map.value(QLatin1String("unit")); unit.isString())
        part.unit = unit.toString();
    return part;
}

QJsonObject IssuePart::toJson() const
{
    QJsonObject map{{QStringLiteral("name"), name},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("price"), price},
                    {QStringLiteral("isPaid"), Json::orNull(isPaid)},
                    {QStringLiteral("paymentMethod"), Json::orNull(paymentMethod)}};
    if (unit)
        map.insert(QStringLiteral("unit"), *unit);
    return map;
}

QString IssuePart::toString() const
{
    return QStringLiteral("IssuePart(name: %1, quantity: %2, price: %3, total: %4)")
        .arg(name, QString::number(quantity), DisplayUtils::realText(price), DisplayUtils::realText(total()));
}
