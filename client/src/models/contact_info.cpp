/*
 * Reads and writes the contact details together with their bank accounts. The four contact texts
 * are required, whereas the accounts and the fields within them may be absent.
 */
#include "models/contact_info.h"

#include "utils/json_strict.h"

#include <QJsonArray>

BankAccount BankAccount::fromJson(const QJsonObject& map)
{
    // A missing bank name or IBAN becomes an empty text, so an incomplete account is kept.
    return BankAccount{Json::textOr(map, "bank_name", QString()), Json::textOr(map, "iban", QString())};
}

QJsonObject BankAccount::toJson() const
{
    return QJsonObject{{QStringLiteral("bank_name"), bankName}, {QStringLiteral("iban"), iban}};
}

ContactInfo ContactInfo::fromJson(const QJsonObject& row)
{
    ContactInfo info;
    info.phone = Json::requireText(row, "phone");
    info.email = Json::requireText(row, "email");
    info.address = Json::requireText(row, "address");
    info.workingHours = Json::requireText(row, "working_hours");
    // Anything but a list, including a missing key, gives no accounts and no error. Within a list
    // the rule is stricter: a single element that is not a map fails the whole reading.
    const QJsonValue accounts = row.value(QLatin1String("bank_accounts"));
    if (accounts.isArray()) {
        for (const QJsonValue& account : accounts.toArray()) {
            if (!account.isObject())
                Json::throwWrongKind("bank_accounts", "a list of maps", account);
            info.bankAccounts.append(BankAccount::fromJson(account.toObject()));
        }
    }
    return info;
}

QJsonObject ContactInfo::toJson() const
{
    // With no accounts an empty list is written, not null.
    QJsonArray accounts;
    for (const BankAccount& account : bankAccounts)
        accounts.append(account.toJson());
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("working_hours"), workingHours},
                       {QStringLiteral("bank_accounts"), accounts}};
}
