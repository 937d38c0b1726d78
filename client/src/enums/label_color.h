#pragma once

#include "enums/enum_names.h"

#include <QtGlobal>

// The coloured label of an elevator; red and yellow ones are left out of
// periodic maintenance.
enum class LabelColor { red, blue, green, yellow };

template <>
struct EnumNames<LabelColor> {
    static constexpr const char* type = "LabelColor";
    static constexpr std::array names{"red", "blue", "green", "yellow"};
};

template <>
struct EnumWires<LabelColor> {
    static constexpr const auto& wires = EnumNames<LabelColor>::names;
};

QString displayName(LabelColor color);
// The dot colour of the label as ARGB.
quint32 dotColor(LabelColor color);
// Exact bare name (case counts); anything else is green.
LabelColor labelColorFromName(const QString& name);
// Whether periodic maintenance is refused for the label.
bool isExcludedFromPeriodicMaintenance(LabelColor color);
