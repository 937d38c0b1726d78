#include "enums/building_type.h"

QString displayName(BuildingType type)
{
    switch (type) {
    case BuildingType::apartment:
        return QStringLiteral("Apartman");
    case BuildingType::office:
        return QStringLiteral("İş Merkezi");
    case BuildingType::mall:
        return QStringLiteral("AVM");
    case BuildingType::hospital:
        return QStringLiteral("Hastane");
    case BuildingType::hotel:
        return QStringLiteral("Otel");
    case BuildingType::other:
        return QStringLiteral("Diğer");
    }
    return {};
}

BuildingType buildingTypeFromText(const QString& text)
{
    for (BuildingType type : enumValues<BuildingType>())
        if (enumTextForm(type) == text)
            return type;
    return enumFromName<BuildingType>(text, Qt::CaseInsensitive).value_or(BuildingType::apartment);
}
