#pragma once

#include "enums/enum_names.h"

// Kind of building. The backend keeps the bare name; a building's own map
// writes the text form "BuildingType.<name>".
enum class BuildingType { apartment, office, mall, hospital, hotel, other };

template <>
struct EnumNames<BuildingType> {
    static constexpr const char* type = "BuildingType";
    static constexpr std::array names{"apartment", "office", "mall", "hospital", "hotel", "other"};
};

template <>
struct EnumWires<BuildingType> {
    static constexpr const auto& wires = EnumNames<BuildingType>::names;
};

QString displayName(BuildingType type);
// The text form ("BuildingType.office"), else a bare name in any case, else apartment.
BuildingType buildingTypeFromText(const QString& text);
