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
    // phoneSignInDomain: the domain of the addresses under which the program
    // signs phone users in (its PHONE_AUTH_EMAIL_DOMAIN).
    UserAdmin(int bcryptCost, QString phoneSignInDomain)
        : m_cost(bcryptCost), m_phoneSignInDomain(std::move(phoneSignInDomain))
    {
    }

    struct NewUser {
        QString email;
        QString password;
        QString role;          // technician, manager, buildingManager
        QString name;
        QString phone;
        QJsonObject profile;   // further profiles columns (snake_case)
        bool mustChangePassword = false;  // asked for a new password at the first sign-in
    };

    // Returns the new user's id. An account with a mobile number signs in by
    // phone: its sign-in address is the number's (phoneSignInAddress), unless
    // another account has that already, and its profile keeps the e-mail it
    // was given.
    QString createUser(PgConnection& db, const NewUser& user) const;
    // The digits of the national mobile number ("05" and nine more; a leading
    // "+90" or a missing "0" is mended), "@" and the phone sign-in domain;
    // none for a number that is not a mobile one.
    std::optional<QString> phoneSignInAddress(const QString& phone) const;
    bool isPhoneSignInAddress(const QString& email) const;
    // Changes e-mail and/or password of an account (the profile is left alone).
    void updateUser(PgConnection& db, const QString& userId, const std::optional<QString>& email,
                    const std::optional<QString>& password) const;

    static void checkPassword(const QString& password);
    static QString normalisedEmail(const QString& email);  // lower case; throws for a malformed address

    int bcryptCost() const { return m_cost; }

private:
    int m_cost;
    QString m_phoneSignInDomain;
};

} // namespace backend
