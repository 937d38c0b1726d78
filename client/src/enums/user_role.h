#pragma once

#include "enums/enum_names.h"

// Role of a profile; the wire form is the bare name.
enum class UserRole { technician, manager, buildingManager };

template <>
struct EnumNames<UserRole> {
    static constexpr const char* type = "UserRole";
    static constexpr std::array names{"technician", "manager", "buildingManager"};
};

template <>
struct EnumWires<UserRole> {
    static constexpr const auto& wires = EnumNames<UserRole>::names;
};

// The role of a stored role text, tolerant of the spellings in old rows.
UserRole userRoleFromProfileText(const QString& text);

// The role as screens name it: "Teknisyen", "Yönetici", "Bina Yöneticisi".
QString userRoleLabel(UserRole role);
