#pragma once

#include "enums/enum_names.h"

// State of a maintenance. Stored as "scheduled", "assigned", "inProgress",
// "paused", "completed", "canceled".
enum class MaintenanceStatus { PENDING, ASSIGNED, IN_PROGRESS, PAUSED, COMPLETED, CANCELLED };

template <>
struct EnumNames<MaintenanceStatus> {
    static constexpr const char* type = "MaintenanceStatus";
    static constexpr std::array names{"PENDING", "ASSIGNED", "IN_PROGRESS", "PAUSED", "COMPLETED", "CANCELLED"};
};

template <>
struct EnumWires<MaintenanceStatus> {
    static constexpr std::array wires{"scheduled", "assigned", "inProgress", "paused", "completed", "canceled"};
};

// Read regardless of case, with the older spellings; anything else is PENDING.
MaintenanceStatus maintenanceStatusFromString(const QString& text);
QString displayName(MaintenanceStatus status);

// A manager closes a visit by hand when its technician left it paused or
// still running (a device that crashed or was lost mid-visit).
inline bool manuallyCompletable(MaintenanceStatus status)
{
    return status == MaintenanceStatus::PAUSED || status == MaintenanceStatus::IN_PROGRESS;
}
