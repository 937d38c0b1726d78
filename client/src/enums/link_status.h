#pragma once

#include "enums/enum_names.h"

// Progress of an issue-maintenance link.
enum class LinkStatus { pending, inProgress, completed, failed };

template <>
struct EnumNames<LinkStatus> {
    static constexpr const char* type = "LinkStatus";
    static constexpr std::array names{"pending", "inProgress", "completed", "failed"};
};

template <>
struct EnumWires<LinkStatus> {
    static constexpr std::array wires{"pending", "in_progress", "completed", "failed"};
};

// Exact wire form; any other text is an AppException "Unknown link status: <text>".
inline LinkStatus linkStatusFromWire(const QString& wire)
{
    return enumFromWireOrThrow<LinkStatus>(wire, "Unknown link status: ");
}
