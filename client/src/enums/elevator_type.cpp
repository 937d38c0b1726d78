#include "enums/elevator_type.h"

QString displayName(ElevatorType type)
{
    switch (type) {
    case ElevatorType::passenger:
        return QStringLiteral("İnsan");
    case ElevatorType::freight:
        return QStringLiteral("Yük");
    case ElevatorType::service:
        return QStringLiteral("Servis");
    case ElevatorType::hospital:
        return QStringLiteral("Hastane");
    case ElevatorType::residential:
        return QStringLiteral("Konut");
    case ElevatorType::panoramic:
        return QStringLiteral("Panoramik");
    case ElevatorType::dumbwaiter:
        return QStringLiteral("Yemek");
    case ElevatorType::hydraulic:
        return QStringLiteral("Hidrolik");
    case ElevatorType::other:
        return QStringLiteral("Diğer");
    }
    return {};
}

ElevatorType elevatorTypeFromName(const QString& name)
{
    return enumFromName<ElevatorType>(name).value_or(ElevatorType::passenger);
}
