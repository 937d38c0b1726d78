#pragma once

#include "enums/enum_names.h"

// How two issues are related.
enum class RelationshipType { sameProblem, relatedCause, followUp };

template <>
struct EnumNames<RelationshipType> {
    static constexpr const char* type = "RelationshipType";
    static constexpr std::array names{"sameProblem", "relatedCause", "followUp"};
};

template <>
struct EnumWires<RelationshipType> {
    static constexpr std::array wires{"same_problem", "related_cause", "follow_up"};
};

// Exact wire form; any other text is an AppException "Unknown relationship type: <text>".
inline RelationshipType relationshipTypeFromWire(const QString& wire)
{
    return enumFromWireOrThrow<RelationshipType>(wire, "Unknown relationship type: ");
}
