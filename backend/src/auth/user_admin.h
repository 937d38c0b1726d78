#pragma once

#include "db/pg.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace backend {

// The internal user operation: creates and changes accounts (sign-in data
// plus the profile row) for edge functions, demo data and tests. Not an HTTP
// endpoint. Throws ApiError (422 for a taken e-mail or a weak password).
class UserAdmin {
public:
    explicit UserAdmin(int bcryptCost) : m_cost(bcryptCost) {}

    struct NewUser {
        QString email;
        QString password;
        QString role;          // technician, manager, buildingManager
        QString name;
        QString phone;
        QJsonObject profile;   // further profiles columns (snake_case)
    };

    // Returns the new user's id.
    QString createUser(PgConnection& db, const NewUser& user) const;
    // Changes e-mail and/or password of an account (the profile is left alone).
    void updateUser(PgConnection& db, const QString& userId, const std::optional<QString>& email,
                    const std::optional<QString>& password) const;

    static void checkPassword(const QString& password);
    static QString normalisedEmail(const QString& email);  // lower case; throws for a malformed address

    int bcryptCost() const { return m_cost; }

private:
    int m_cost;
};

} // namespace backend
