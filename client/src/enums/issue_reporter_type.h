#pragma once

#include "enums/enum_names.h"

// Who reported an issue.
enum class IssueReporterType { customer };

template <>
struct EnumNames<IssueReporterType> {
    static constexpr const char* type = "IssueReporterType";
    static constexpr std::array names{"customer"};
};
