#pragma once

#include "enums/enum_names.h"

#include <QtGlobal>

// State of an issue. Stored as "reported", "inProgress", "paused",
// "PendingApproval" (capital P) and "resolved".
enum class IssueStatus { faulty, inProgress, paused, pendingApproval, resolved };

template <>
struct EnumNames<IssueStatus> {
    static constexpr const char* type = "IssueStatus";
    static constexpr std::array names{"faulty", "inProgress", "paused", "pendingApproval", "resolved"};
};

template <>
struct EnumWires<IssueStatus> {
    static constexpr std::array wires{"reported", "inProgress", "paused", "PendingApproval", "resolved"};
};

// The stored text and the older spellings (case counts); anything else is
// faulty, with a warning in the log.
IssueStatus issueStatusFromJson(const QString& text);
QString displayName(IssueStatus status);
// Colour of the status chips, ARGB.
quint32 backgroundColor(IssueStatus status);
