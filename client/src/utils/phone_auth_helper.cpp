/*
 * Turns a typed phone number into the address used for sign-in: separators are stripped, the form
 * is checked, and the digits are joined to a domain held for the whole process. A domain set later
 * affects only addresses built after that.
 */
#include "utils/phone_auth_helper.h"

#include "utils/logger.h"

#include <QRegularExpression>

namespace {

QString& phoneSignInDomain()
{
    // Set to the default on first use, so no start-up order between source files matters.
    static QString domain = PhoneAuthHelper::defaultSignInDomain();
    return domain;
}

} // namespace

QString PhoneAuthHelper::defaultSignInDomain()
{
    return QStringLiteral("telefon.qorinasansor.app");
}

QString PhoneAuthHelper::signInDomain()
{
    return phoneSignInDomain();
}

void PhoneAuthHelper::setSignInDomain(const QString& domain)
{
    const QString trimmed = domain.trimmed();
    phoneSignInDomain() = trimmed.isEmpty() ? defaultSignInDomain() : trimmed;
}

QString PhoneAuthHelper::cleanPhoneForStorage(const QString& phone)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-()]"));
    QString cleaned = phone;
    cleaned.remove(separators);
    return cleaned;
}

bool PhoneAuthHelper::isValidTurkishPhone(const QString& phone)
{
    static const QRegularExpression mobile(QStringLiteral("^05\\d{9}$"));
    return mobile.match(cleanPhoneForStorage(phone)).hasMatch();
}

QString PhoneAuthHelper::phoneToAuthEmail(const QString& phone)
{
    // Stricter than the storage cleaning, which keeps a plus sign or letters: here only 0-9
    // remain.
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    QString digits = phone;
    digits.remove(nonDigits);
    return digits + QLatin1Char('@') + signInDomain();
}

QString PhoneAuthHelper::generateAuthEmail(const QString& phone)
{
    // "0 (532) 111-22-33" becomes "05321112233", which passes the check and forms the part before
    // the "@".
    const QString cleaned = cleanPhoneForStorage(phone);
    if (!isValidTurkishPhone(cleaned))
        Logger::warning(QStringLiteral("PhoneAuthHelper: Invalid Turkish phone format: ") + phone);
    return phoneToAuthEmail(cleaned);
}
