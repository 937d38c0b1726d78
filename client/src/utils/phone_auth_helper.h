#pragma once

#include <QString>

// Phone numbers of sign-in: the Turkish mobile form and the pseudo e-mail
// address under which the backend knows an account that signs in by phone.
class PhoneAuthHelper {
public:
    // Environment key of the sign-in pseudo e-mail domain.
    static constexpr const char* signInDomainSetting = "PHONE_AUTH_EMAIL_DOMAIN";
    static QString defaultSignInDomain();
    // The domain in use; an empty value restores the default.
    static QString signInDomain();
    static void setSignInDomain(const QString& domain);

    // Without white space, hyphens and brackets.
    static QString cleanPhoneForStorage(const QString& phone);
    // "05" and exactly nine digits once cleaned.
    static bool isValidTurkishPhone(const QString& phone);
    // Every digit of the number, "@" and the sign-in domain.
    static QString phoneToAuthEmail(const QString& phone);
    // The sign-in address of a number as typed; a malformed number is logged and converted all the same.
    static QString generateAuthEmail(const QString& phone);
};
