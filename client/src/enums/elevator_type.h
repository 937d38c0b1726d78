#pragma once

#include "enums/enum_names.h"

// Kind of elevator; rows keep the bare name.
enum class ElevatorType { passenger, freight, service, hospital, residential, panoramic, dumbwaiter, hydraulic, other };

template <>
struct EnumNames<ElevatorType> {
    static constexpr const char* type = "ElevatorType";
    static constexpr std::array names{"passenger",   "freight",   "service",    "hospital", "residential",
                                      "panoramic",   "dumbwaiter", "hydraulic", "other"};
};

template <>
struct EnumWires<ElevatorType> {
    static constexpr const auto& wires = EnumNames<ElevatorType>::names;
};

QString displayName(ElevatorType type);
// Exact bare name (case counts); anything else is passenger.
ElevatorType elevatorTypeFromName(const QString& name);
