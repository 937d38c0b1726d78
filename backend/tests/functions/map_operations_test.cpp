// What the building maps read from the backend: every building for a
// technician's map, this month's periodic summary for both maps' staff, and
// the technicians' positions, which only managers read (table and feed).
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace map_ops_test {

// Drops the HTTP status and keeps the JSON object, so the tests read success and error from the
// body. A reply that is not an object comes back empty.
QJsonObject mapCall(TestBackend& backend, const Session& session, const QJsonObject& body)
{
    return backend
        .request("POST", "/functions/v1/building-operations", QJsonDocument(body).toJson(QJsonDocument::Compact),
                 backend.headersFor(session))
        .json()
        .toObject();
}

// Declaration order matters here as well: users come after the backend, sessions after users, and
// the first building needs customerUser's id.
struct MapFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser techUser = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser otherTechUser = backend.createUser("technician", {}, {}, "Veli Usta");
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session tech = backend.signIn(techUser);
    Session otherTech = backend.signIn(otherTechUser);
    Session customer = backend.signIn(customerUser);
    QString active = backend
                         .sql("INSERT INTO public.buildings (name, latitude, longitude, is_confirmed, manager_id) "
                              "VALUES ('Akasya', 38.42, 27.14, true, $1::uuid) RETURNING id::text",
                              {customerUser.id.toUtf8()})
                         .text(0, 0);
    // Inactive and without coordinates or a manager, so it shows whether a query filters on any of
    // these.
    QString passive = backend
                          .sql("INSERT INTO public.buildings (name, is_active) VALUES ('Begonya', false) "
                               "RETURNING id::text")
                          .text(0, 0);

    // The members are ready before this body runs, so both technicians' ids exist. The second
    // position has no accuracy, which the column allows.
    MapFirm()
    {
        backend.sql("INSERT INTO public.technician_locations (technician_id, latitude, longitude, accuracy) "
                    "VALUES ($1::uuid, 38.4, 27.1, 12), ($2::uuid, 38.5, 27.2, NULL)",
                    {techUser.id.toUtf8(), otherTechUser.id.toUtf8()});
    }
    // Counts the rows this session can read. A refusal whose reply is not an array also counts as
    // 0, so hidden rows and a rejected request look the same here.
    int visiblePositions(const Session& s)
    {
        return backend.request("GET", "/rest/v1/technician_locations?select=technician_id", {}, backend.headersFor(s))
            .json()
            .toArray()
            .size();
    }
};

} // namespace map_ops_test

using namespace map_ops_test;

TEST(MapOperations, TheTechniciansMapGetsEveryBuildingWithoutData)
{
    MapFirm f;
    // The request has no data member at all, and the action must accept that.
    const QJsonObject reply = mapCall(f.backend, f.tech, {{"action", "getAllBuildings"}});
    ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
    QStringList names;
    for (const QJsonValue& b : reply.value("buildings").toArray())
        names.append(b.toObject().value("name").toString());
    // inactive buildings too: the map itself keeps the active ones
    EXPECT_EQ(names, (QStringList{"Akasya", "Begonya"}));
    const QJsonObject first = reply.value("buildings").toArray().first().toObject();
    EXPECT_DOUBLE_EQ(first.value("latitude").toDouble(), 38.42);
    EXPECT_TRUE(first.value("is_confirmed").toBool());

    const QJsonObject refused = mapCall(f.backend, f.customer, {{"action", "getAllBuildings"}});
    // The default of true makes a reply without a success member fail the test instead of passing
    // as a refusal.
    EXPECT_FALSE(refused.value("success").toBool(true));
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
}

TEST(MapOperations, BothMapsStaffReadThePeriodicSummary)
{
    MapFirm f;
    // every technician reads it, for his own buildings and the others'
    f.backend.sql("UPDATE public.buildings SET primary_technician_id = $2::uuid WHERE id = $1::uuid",
                  {f.active.toUtf8(), f.techUser.id.toUtf8()});
    const Session otherTech = f.backend.signIn(f.otherTechUser);
    const QJsonObject body{{"action", "getPeriodicSummaryForBuildings"},
                           {"data", QJsonObject{{"buildingIds", QJsonArray{f.active}}}}};
    // A list of pointers, so the loop uses the existing sessions without copying them.
    for (const Session* s : std::initializer_list<const Session*>{&f.manager, &f.tech, &otherTech}) {
        const QJsonObject reply = mapCall(f.backend, *s, body);
        ASSERT_TRUE(reply.value("success").toBool());
        // A building with no periodic work still gets an entry with two zeros; it is not left out
        // of summaries.
        EXPECT_EQ(reply.value("summaries").toObject().value(f.active).toObject(),
                  (QJsonObject{{"completed", 0}, {"total", 0}}));
    }
    const QJsonObject refused = mapCall(f.backend, f.customer, body);
    EXPECT_FALSE(refused.value("success").toBool(true));
}

TEST(MapOperations, OnlyManagersReadTechnicianPositions)
{
    MapFirm f;
    const struct {
        const char* who;
        const Session* session;
        int rows;
    } cases[] = {
        {"manager", &f.manager, 2},
        {"technician, own row included", &f.tech, 0},
        {"building manager", &f.customer, 0},
    };
    // The fixture stores two positions, so the manager sees 2. The technician sees 0 even though
    // one of the rows is his own.
    for (const auto& c : cases)
        EXPECT_EQ(f.visiblePositions(*c.session), c.rows) << c.who;
    // nor can a technician change another's position through the table
    f.backend.request("PATCH", "/rest/v1/technician_locations?technician_id=eq." + f.otherTechUser.id.toUtf8(),
                      R"({"latitude": 1})", f.backend.headersFor(f.tech));
    EXPECT_EQ(f.backend.sql("SELECT latitude::text FROM public.technician_locations WHERE technician_id = $1::uuid",
                            {f.otherTechUser.id.toUtf8()})
                  .text(0, 0),
              "38.5");
}
