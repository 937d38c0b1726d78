/*
 * Checks that contact details tolerate a missing or null IBAN and a bank account list of the wrong
 * kind, while the four text fields must be present and be strings. Each failing row is a valid row
 * with one key replaced or removed, so one place accounts for the result.
 */
#include "models/contact_info.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>

TEST(ContactInfo, RowAccountsAndMap)
{
    const QJsonObject row = rows::parse(R"({"phone": "0212", "email": "info@x", "address": "İstanbul",
        "working_hours": "Hafta içi 09-18\nCumartesi 10-14",
        "bank_accounts": [{"bank_name": "Banka", "iban": "TR00"}, {"bank_name": "İkinci", "iban": null}]})");
    const ContactInfo info = ContactInfo::fromJson(row);
    ASSERT_EQ(info.bankAccounts.size(), 2);
    // A null IBAN is read as an empty string and written back as one, so toJson does not restore
    // the null.
    EXPECT_EQ(info.bankAccounts[1].iban, "");
    EXPECT_EQ(info.workingHours, "Hafta içi 09-18\nCumartesi 10-14");
    EXPECT_EQ(info.toJson(), rows::with(row, "bank_accounts",
                                        QJsonArray{QJsonObject{{"bank_name", "Banka"}, {"iban", "TR00"}},
                                                   QJsonObject{{"bank_name", "İkinci"}, {"iban", ""}}}));

    // Null, a string and an object each give an empty list instead of an exception, and that list
    // is written as [] rather than null.
    for (const QJsonValue& accounts : {QJsonValue(QJsonValue::Null), QJsonValue("TR00"), QJsonValue(QJsonObject())}) {
        const ContactInfo none = ContactInfo::fromJson(rows::with(row, "bank_accounts", accounts));
        EXPECT_TRUE(none.bankAccounts.isEmpty());
        EXPECT_EQ(none.toJson().value("bank_accounts"), QJsonArray());
    }
}

TEST(ContactInfo, WrongKinds)
{
    EXPECT_EQ(BankAccount::fromJson(rows::parse(R"({"bank_name": "B"})")).iban, "");
    EXPECT_THROW(BankAccount::fromJson(rows::parse(R"({"iban": 123})")), Json::JsonTypeError);
    const QJsonObject row = rows::parse(R"({"phone": "0212", "email": "e", "address": "a", "working_hours": "w"})");
    for (const char* key : {"phone", "email", "address", "working_hours"}) {
        EXPECT_THROW(ContactInfo::fromJson(rows::with(row, key, 5)), Json::JsonTypeError) << key;
        EXPECT_THROW(ContactInfo::fromJson(rows::without(row, key)), Json::JsonTypeError) << key;
    }
}
