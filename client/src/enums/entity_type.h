#pragma once

#include "enums/enum_names.h"

// Kind of entity in an activation or deactivation record.
enum class EntityType { customer };

template <>
struct EnumNames<EntityType> {
    static constexpr const char* type = "EntityType";
    static constexpr std::array names{"customer"};
};

template <>
struct EnumWires<EntityType> {
    static constexpr const auto& wires = EnumNames<EntityType>::names;
};
