#pragma once

#include "enums/enum_names.h"

// What a month without maintenance costs: the monthly fee, the discounted
// off-season fee, or nothing.
enum class OffSeasonFeePolicy { full, discount, none };

template <>
struct EnumNames<OffSeasonFeePolicy> {
    static constexpr const char* type = "OffSeasonFeePolicy";
    static constexpr std::array names{"full", "discount", "none"};
};

template <>
struct EnumWires<OffSeasonFeePolicy> {
    static constexpr const auto& wires = EnumNames<OffSeasonFeePolicy>::names;
};
