// The live checks of the new-contract form: whether a tax number is already
// carried by another building (with that building's name), and that these
// answers, like the phone and identity checks, go to staff only, while a
// building manager's own table reads show him no other customer's building.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace contract_form_checks_test {

// Posts the action envelope and keeps only the JSON object of the reply. The HTTP status is lost,
// so tests judge by the fields.
QJsonObject formCheckCall(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                          const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

QString formCheckDump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Ayşe owns the data that the checks look up, while the signed-in customer is Can, who has no
// building. Whatever he learns about the tax number, phone or identity number would therefore be
// someone else's.
struct FormCheckFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya",
                                       {{"phone", "0532 111 22 33"}, {"identity_number", "10000000146"}});
    TestUser can = backend.createUser("buildingManager", {}, {}, "Can Demir");
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(can);

    FormCheckFirm()
    {
        // Runs after all members are initialised, so ayse.id is ready. The tax number is stored
        // with a space on each side, so a lookup for the plain digits succeeds only if the stored
        // value is trimmed as well as the typed one.
        backend.sql("INSERT INTO public.buildings (name, manager_id, tax_number) VALUES ('Çınar Sitesi', $1::uuid, "
                    "' 1234567890 ')",
                    {ayse.id.toUtf8()});
    }
};

} // namespace contract_form_checks_test

using namespace contract_form_checks_test;

TEST(ContractFormChecks, TaxNumberAnswersWithTheBuildingThatCarriesIt)
{
    FormCheckFirm f;
    struct Case {
        QString number;
        bool unique;
    } cases[] = {{"1234567890", false}, {" 1234567890", false}, {"1234567891", true}, {"9123", true}};
    // "1234567890" and " 1234567890" must both find the stored ' 1234567890 '. "1234567891"
    // differs in the last digit and is free, and the short "9123" is answered as unique, not
    // rejected for its length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        for (const Session* as : {&f.manager, &f.technician}) {
            const QJsonObject reply = formCheckCall(f.backend, *as, "building-operations", "validateTaxNumberUniqueness",
                                                    {{"taxNumber", c.number}});
            ASSERT_TRUE(reply.value("success").toBool()) << formCheckDump(reply).toStdString();
            // Comparing QJsonValues demands a real boolean. With toBool(), a missing isUnique
            // would read as false and the taken numbers would pass unnoticed.
            EXPECT_EQ(reply.value("isUnique"), QJsonValue(c.unique));
            // For a free number the name must be absent altogether, not merely empty.
            if (c.unique)
                EXPECT_FALSE(reply.contains("existingBuildingName"));
            else
                EXPECT_EQ(reply.value("existingBuildingName").toString(), QStringLiteral("Çınar Sitesi"));
        }
    }
    // a missing or empty number is a clear error
    for (const QJsonObject& data : {QJsonObject{}, QJsonObject{{"taxNumber", "  "}}, QJsonObject{{"taxNumber", 5}}}) {
        const QJsonObject reply =
            formCheckCall(f.backend, f.manager, "building-operations", "validateTaxNumberUniqueness", data);
        // A missing "success" also reads as false here, so the check for error text below is what
        // demands a proper answer.
        EXPECT_FALSE(reply.value("success").toBool()) << formCheckDump(reply).toStdString();
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
}

TEST(ContractFormChecks, UniquenessChecksAreForStaffOnly)
{
    FormCheckFirm f;
    struct Case {
        const char* function;
        const char* action;
        const char* key;
        // These values match Ayşe's records, the phone apart from its spacing, so an unguarded
        // check would have something to reveal.
        const char* value;
    } cases[] = {
        {"building-operations", "validateTaxNumberUniqueness", "taxNumber", "1234567890"},
        {"customer-operations", "validatePhoneUniqueness", "phone", "05321112233"},
        {"customer-operations", "validateIdentityNumberUniqueness", "identityNumber", "10000000146"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QJsonObject refused = formCheckCall(f.backend, f.customer, c.function, c.action, {{c.key, c.value}});
        EXPECT_FALSE(refused.value("success").toBool()) << formCheckDump(refused).toStdString();
        EXPECT_FALSE(refused.value("error").toString().isEmpty());
        // Tests for the keys and not their values, because even a false would answer the question
        // asked.
        EXPECT_FALSE(refused.contains("existingBuildingName"));
        EXPECT_FALSE(refused.contains("exists"));
        EXPECT_FALSE(refused.contains("isUnique"));
    }

    // The table path tells a building manager no more: another customer's
    // building, its tax number and the other customer's numbers stay hidden.
    const Headers headers = f.backend.headersFor(f.customer);
    // The %20 on each side reproduces the stored spaces. An eq filter compares the exact value, so
    // without them the result would be empty even if the row were visible, and the test would
    // prove nothing.
    const QJsonValue buildings =
        f.backend.request("GET", "/rest/v1/buildings?select=name&tax_number=eq.%201234567890%20", {}, headers).json();
    // An error object turned into an array would be empty too, so this makes sure that the read
    // worked and really returned no rows.
    EXPECT_TRUE(buildings.isArray());
    EXPECT_TRUE(buildings.toArray().isEmpty()) << QJsonDocument(buildings.toArray()).toJson().toStdString();
    const QJsonValue people = f.backend
                                  .request("GET", "/rest/v1/profiles?select=id&identity_number=eq.10000000146", {},
                                           headers)
                                  .json();
    // Looser than for buildings: either an error reply or an empty list will do, as long as no
    // profile row comes back.
    EXPECT_TRUE(!people.isArray() || people.toArray().isEmpty())
        << QJsonDocument(people.toArray()).toJson().toStdString();
}
