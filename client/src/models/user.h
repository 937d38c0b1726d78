#pragma once

#include "enums/user_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// An account of the profiles table with its role.
struct User {
    QString id;
    QString email;
    QString name;
    QString phone;
    UserRole role = UserRole::technician;
    QStringList buildingIds;
    std::optional<QString> token;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString password;
    QString identityNumber;
    QString certificateNumber;

    // A profiles row or an edge-function user object. A failing row is logged
    // without its secrets, then the error is raised again.
    static User fromJson(const QJsonObject& row);
    // snake_case keys; token only when there is one; the password never.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<QString> email;
        std::optional<QString> password;
    };
    User copyWith(const Changes& changes) const;
};
