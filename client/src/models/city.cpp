/*
 * Reads and writes provinces, and makes them usable as hash keys identified by name and plate
 * code.
 */
#include "models/city.h"

#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QHashFunctions>

City City::fromJson(const QJsonObject& map)
{
    City c;
    c.name = Json::requireText(map, "name");
    c.plateCode = Json::requireText(map, "plateCode");
    const auto districts = JsonRead::optionalTextList(map, "districts");
    // Raises before the list is dereferenced below; a missing list is an error too.
    if (!districts)
        Json::throwWrongKind("districts", "a list of texts", map.value(QLatin1String("districts")));
    c.districts = *districts;
    return c;
}

QJsonObject City::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("plateCode"), plateCode},
                       {QStringLiteral("districts"), Json::array(districts)}};
}

QString City::toString() const
{
    // The three texts are put in with one arg() call, so a "%2" inside a name is not replaced.
    return QStringLiteral("City(name: %1, plateCode: %2, districts: %3)")
        .arg(name, plateCode, QString::number(districts.size()));
}

// Must use no field that operator== ignores, or equal cities could hash differently.
size_t qHash(const City& city, size_t seed)
{
    return qHash(city.name, seed) ^ qHash(city.plateCode, seed);
}
