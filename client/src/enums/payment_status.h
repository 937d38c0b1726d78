#pragma once

#include "enums/enum_names.h"

// Payment state of an approved issue; stored as the bare name.
enum class PaymentStatus { free, paid, unpaid };

template <>
struct EnumNames<PaymentStatus> {
    static constexpr const char* type = "PaymentStatus";
    static constexpr std::array names{"free", "paid", "unpaid"};
};

template <>
struct EnumWires<PaymentStatus> {
    static constexpr const auto& wires = EnumNames<PaymentStatus>::names;
};
