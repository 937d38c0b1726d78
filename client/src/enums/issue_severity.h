#pragma once

#include "enums/enum_names.h"

// Severity of an issue; stored in lower case.
enum class IssueSeverity { LOW, MEDIUM, HIGH, CRITICAL };

template <>
struct EnumNames<IssueSeverity> {
    static constexpr const char* type = "IssueSeverity";
    static constexpr std::array names{"LOW", "MEDIUM", "HIGH", "CRITICAL"};
};

template <>
struct EnumWires<IssueSeverity> {
    static constexpr std::array wires{"low", "medium", "high", "critical"};
};

// The exact stored text (case counts); anything else is MEDIUM.
IssueSeverity issueSeverityFromString(const QString& text);
QString displayName(IssueSeverity severity);
