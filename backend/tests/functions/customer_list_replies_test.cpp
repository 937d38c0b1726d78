// The customer lists, built by the database in one statement: each row is the
// customer's profile as the table holds it with the buildings he manages, as
// the tables hold them, in name order, and only what the caller may see.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// The action gets an empty data object, so what is listed depends on the action and the caller
// alone. The whole response is returned so that a failed check can print its body.
Response callAction(TestBackend& backend, const Session& session, const QString& action)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", QJsonObject{}}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/customer-operations", body, backend.headersFor(session));
}

// The row as the table holds it, every value as the database turns it into json.
QJsonObject tableRow(TestBackend& backend, const char* table, const QString& id)
{
    // to_jsonb takes every column, so a column added to the table is expected in the reply as
    // well. The table's name can't be a bound parameter and is joined into the text; the id is
    // bound.
    return QJsonDocument::fromJson(
               backend
                   .sql(QByteArray("SELECT to_jsonb(t)::text FROM public.") + table + " t WHERE t.id = $1::uuid",
                        {id.toUtf8()})
                   .text(0, 0)
                   .toUtf8())
        .object();
}

} // namespace

TEST(CustomerListReplies, EachRowIsTheProfileWithItsBuildingsAsTheTablesHoldThem)
{
    TestBackend backend;
    const TestUser manager = backend.createUser("manager");
    const TestUser technician = backend.createUser("technician");
    const TestUser zeynep = backend.createUser("buildingManager", {}, {}, "Zeynep Arslan");
    const TestUser ahmet = backend.createUser("buildingManager", {}, {}, "Ahmet Çelik",
                                              QJsonObject{{"is_active", false}, {"status", "inactive"}});
    const TestUser none = backend.createUser("buildingManager", {}, {}, "Burak Ak");
    // The last argument is pasted as SQL and becomes is_active. The decimal latitude and the
    // creation time with microseconds and an offset would show up a reply that formats values in
    // its own way.
    const auto building = [&](const char* name, const TestUser& owner, const char* extra) {
        return backend
            .sql(QByteArray("INSERT INTO public.buildings (name, manager_id, district, latitude, is_active, "
                            "created_at) VALUES ($1, $2::uuid, 'KADIKÖY', 40.963420, ") +
                     extra + ", '2026-03-04T05:06:07.123456+03') RETURNING id::text",
                 {QByteArray(name), owner.id.toUtf8()})
            .text(0, 0);
    };
    // his buildings in name order, whatever the order they were made in
    const QString zambak = building("Zambak", zeynep, "true");
    // This building is inactive but still expected under getActiveCustomers: that action leaves
    // out inactive customers, not their buildings.
    const QString akasya = building("Akasya", zeynep, "false");
    const QString lale = building("Lale", ahmet, "true");
    // Her profile names one building, while manager_id gives her two. The expected rows hold both,
    // so the list must go by manager_id.
    backend.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
                {zambak.toUtf8(), zeynep.id.toUtf8()});

    // The rows stand in the order expected, by customer name: Ahmet, Burak, Zeynep. Burak has no
    // building and must come with an empty array, not be left out.
    struct Case {
        const char* action;
        const TestUser* caller;
        QList<std::pair<const TestUser*, QStringList>> rows;
    } cases[] = {
        {"getCustomers", &manager, {{&ahmet, {lale}}, {&none, {}}, {&zeynep, {akasya, zambak}}}},
        {"getActiveCustomers", &manager, {{&none, {}}, {&zeynep, {akasya, zambak}}}},
        {"getCustomers", &technician, {{&ahmet, {lale}}, {&none, {}}, {&zeynep, {akasya, zambak}}}},
        {"getCustomers", &zeynep, {{&zeynep, {akasya, zambak}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " as " + c.caller->role.toStdString());
        const Response r = callAction(backend, backend.signIn(*c.caller), c.action);
        ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        const QJsonArray rows = r.json()["customers"].toArray();
        // The loop reads c.rows at the same index, so a differing count has to stop the test here.
        ASSERT_EQ(rows.size(), c.rows.size()) << r.body.toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto& [customer, buildings] = c.rows[i];
            QJsonObject expected = tableRow(backend, "profiles", customer->id);
            QJsonArray expectedBuildings;
            for (const QString& id : buildings)
                expectedBuildings.append(tableRow(backend, "buildings", id));
            expected.insert("buildings", expectedBuildings);
            // Whole objects are compared, so a missing key, an extra key or another order of the
            // buildings fails.
            EXPECT_EQ(rows[i].toObject(), expected) << customer->id.toStdString();
        }
    }
}
