#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One bank account for payments.
struct BankAccount {
    QString bankName;
    QString iban;

    // Missing or null values are empty; a value that is not a text fails.
    static BankAccount fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// The firm's published contact details (the one row of company_contact).
struct ContactInfo {
    QString phone;
    QString email;
    QString address;
    QString workingHours; // may hold line breaks
    QList<BankAccount> bankAccounts;

    // phone, email, address and working_hours must be texts; bank_accounts
    // that is missing or not a list gives no accounts.
    static ContactInfo fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
};
