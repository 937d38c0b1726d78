#pragma once

#include "enums/enum_names.h"

// How an issue and a maintenance are linked.
enum class LinkType { issueDetected, repair, verification };

template <>
struct EnumNames<LinkType> {
    static constexpr const char* type = "LinkType";
    static constexpr std::array names{"issueDetected", "repair", "verification"};
};

template <>
struct EnumWires<LinkType> {
    static constexpr std::array wires{"issue_detected", "repair", "verification"};
};

// Exact wire form; any other text is an AppException "Unknown link type: <text>".
inline LinkType linkTypeFromWire(const QString& wire)
{
    return enumFromWireOrThrow<LinkType>(wire, "Unknown link type: ");
}
