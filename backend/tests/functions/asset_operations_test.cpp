/*
 * Checks the building, elevator, photo and configuration actions against a small firm that each
 * test builds afresh as an AssetFirm. Most tests are tables of cases sent through callAction,
 * which yields the reply's JSON object, and they compare the success flag, the error text or the
 * stored row. Cases in one test share the same database rows and run in order, so an earlier case
 * can change what a later one finds. The procedure test posts to the rpc endpoint directly
 * instead, because it needs the HTTP status.
 */
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Wraps the action name and its data in the envelope the functions expect and returns the reply as
// an object. The HTTP status is lost here, and a reply that is not a JSON object becomes an empty
// one, in which success reads as false and the error as empty text.
QJsonObject callAction(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                       const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

// Needs a statement with a RETURNING clause, since the result is the first column of the first
// row. The ids are handed on as text, and later statements cast them back to uuid where the column
// needs it.
QString insertRow(TestBackend& backend, const QByteArray& sql, const backend::PgParams& params = {})
{
    return backend.sql(sql, params).text(0, 0);
}

// Two customers with a building each, a block, an elevator, a photo and the three kinds of staff.
struct AssetFirm {
    // Members are initialised in the order they are declared, and each initialiser uses earlier
    // ones: users need the backend, sessions need users, buildings need their owners, and the
    // photo needs the elevator. Moving a member above something it uses would read an object that
    // is not built yet.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser technicianUser = backend.createUser("technician");
    TestUser customerUser = backend.createUser("buildingManager");
    // Has no session here; this user exists to own the second building, the one the first customer
    // must not see.
    TestUser otherCustomerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(customerUser);
    QString building = insertRow(backend,
                                 "INSERT INTO public.buildings (name, manager_id) VALUES ('Çınar', $1::uuid) "
                                 "RETURNING id::text",
                                 {customerUser.id.toUtf8()});
    QString foreignBuilding = insertRow(backend,
                                        "INSERT INTO public.buildings (name, manager_id) VALUES ('Lale', $1::uuid) "
                                        "RETURNING id::text",
                                        {otherCustomerUser.id.toUtf8()});
    QString block =
        insertRow(backend, "INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'A') RETURNING id::text",
                  {building.toUtf8()});
    // Starts in the building but without a block, which leaves the block assignment as a real
    // change for the tests.
    QString elevator = insertRow(backend,
                                 "INSERT INTO public.elevators (building_id, monthly_maintenance_fee) "
                                 "VALUES ($1::uuid, 1000) RETURNING id",
                                 {building.toUtf8()});
    QString photo = insertRow(backend,
                              "INSERT INTO public.elevator_photos (elevator_id, photo_url) VALUES ($1, 'u') "
                              "RETURNING id::text",
                              {elevator.toUtf8()});
};

} // namespace

// Every case is sent by all three callers, and the allowed list decides which outcome is right. A
// new action needs just one row here, with data that is valid for the firm, because an invalid
// request would fail for permitted roles too.
TEST(AssetOperations, ChangesCheckTheCallersRole)
{
    AssetFirm f;
    const QJsonObject buildingEdit{{"id", f.building}, {"name", "Çınar 2"}, {"type", "office"}};
    const QJsonObject elevatorEdit{{"id", f.elevator}, {"labelColor", "green"}, {"includeInMaintenance", true}};
    struct {
        const char* function;
        const char* action;
        QJsonObject data;
        QStringList allowed; // of manager, technician, customer
    } const cases[] = {
        {"building-operations", "updateBuilding", buildingEdit, {"manager", "technician"}},
        {"building-operations",
         "updateBuildingTechnician",
         {{"buildingId", f.building}, {"technicianId", QJsonValue()}},
         {"manager"}},
        {"building-operations",
         "createBlock",
         {{"id", "{ID}"}, {"buildingId", f.building}, {"name", "B"}, {"floorCount", 3}},
         {"manager", "technician"}},
        {"elevator-operations", "updateElevator", elevatorEdit, {"manager"}},
        {"elevator-operations",
         "updateElevatorPrice",
         {{"elevatorId", f.elevator}, {"newPrice", 1200}, {"reason", "yıllık artış"}, {"changeType", "increase"}},
         {"manager"}},
        {"elevator-operations",
         "toggleElevatorMaintenanceClient",
         {{"elevatorId", f.elevator}, {"enableMaintenance", true}, {"deactivationReason", ""}},
         {"manager"}},
        {"elevator-operations",
         "updateElevatorNotes",
         {{"elevatorId", f.elevator}, {"notes", "not"}},
         {"manager", "technician"}},
        {"elevator-operations",
         "assignElevatorToBlockDirect",
         {{"elevatorId", f.elevator}, {"blockId", f.block}, {"blockName", "A"}},
         {"manager", "technician"}},
        {"elevator-operations",
         "addElevatorOutsideContract",
         {{"buildingId", f.building}, {"elevatorData", QJsonObject{{"capacity_kg", 450}}}},
         {"manager", "technician"}},
        {"photo-operations",
         "updateElevatorPhotoDescription",
         {{"photoId", f.photo}, {"description", "d"}},
         {"manager"}},
        {"system-configuration-operations", "setSystemConfiguration", {{"key", "k"}, {"value", "v"}}, {"manager"}},
        {"system-configuration-operations",
         "updateContactInfo",
         {{"phone", "1"}, {"email", "e"}, {"address", "a"}, {"working_hours", "w"}},
         {"manager"}},
    };
    // Within a case the customer goes first and the manager last. Nothing is rolled back between
    // callers, so the data must still be acceptable when a second permitted role sends it again.
    const std::pair<const char*, const Session*> callers[] = {
        {"customer", &f.customer}, {"technician", &f.technician}, {"manager", &f.manager}};
    // the technician stands at the elevator: its shared note is his to change there
    f.backend.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                  {f.technicianUser.id.toUtf8(), f.elevator.toUtf8()});
    for (const auto& c : cases) {
        // The technician serves Çınar as its primary technician (the technician
        // assignment case clears it): the field staff who may change it; other
        // technicians are refused, see the primary technician's tests.
        f.backend.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid WHERE id = $2::uuid",
                      {f.technicianUser.id.toUtf8(), f.building.toUtf8()});
        for (const auto& [role, session] : callers) {
            SCOPED_TRACE(std::string(c.action) + " as " + role);
            // A copy, so that filling in the placeholder leaves the case itself unchanged for the
            // next caller.
            QJsonObject data = c.data;
            // Block creation succeeds for both the technician and the manager, and an id already
            // in use is refused. With one fixed id the manager's call would fail as a duplicate,
            // so each call gets a new one.
            if (data.value("id") == "{ID}")
                data.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces));
            const QJsonObject reply = callAction(f.backend, *session, c.function, c.action, data);
            const bool allowed = c.allowed.contains(role);
            // A missing flag reads as false, so this line alone would accept an empty reply as a
            // refusal. The check below therefore also asks for an error text.
            EXPECT_EQ(reply.value("success").toBool(), allowed) << QJsonDocument(reply).toJson().toStdString();
            if (!allowed) {
                EXPECT_FALSE(reply.value("error").toString().isEmpty());
            }
        }
    }
}

TEST(AssetOperations, BuildingManagersReadOnlyTheirOwnBuildings)
{
    AssetFirm f;
    const QJsonArray seen =
        callAction(f.backend, f.customer, "building-operations", "getActiveBuildings", {}).value("buildings").toArray();
    // Two buildings exist, so a count of 1 shows the filter at work. It is an ASSERT because the
    // next lines index the first entry.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].toObject().value("id"), f.building);
    // the joined manager is the customer's own profile
    EXPECT_EQ(seen[0].toObject().value("manager").toObject().value("id"), f.customerUser.id);

    // The building exists, but the answer is that it was not found, so the customer does not learn
    // of it. The whole object is compared, which means an extra field in the reply would fail the
    // test too.
    const QJsonObject foreign = callAction(f.backend, f.customer, "building-operations", "getBuildingDetails",
                                           {{"buildingId", f.foreignBuilding}});
    EXPECT_EQ(foreign, (QJsonObject{{"success", false}, {"error", "Building not found"}}));
    // Naming another customer's id must not widen the view. That customer owns Lale, so a list
    // filtered by the given id alone would contain it.
    EXPECT_TRUE(callAction(f.backend, f.customer, "building-operations", "getActiveBuildingsByCustomer",
                           {{"customerId", f.otherCustomerUser.id}})
                    .value("buildings")
                    .toArray()
                    .isEmpty());
    // a technician reads every active building of the firm, as a manager does
    const auto idsOf = [](const QJsonArray& rows) {
        QStringList ids;
        for (const QJsonValue& row : rows)
            ids.append(row.toObject().value("id").toString());
        return ids;
    };
    const QStringList all =
        idsOf(callAction(f.backend, f.manager, "building-operations", "getActiveBuildings", {}).value("buildings").toArray());
    // Without this check, two empty lists would compare as equal and the test would pass with
    // nothing read.
    EXPECT_TRUE(all.contains(f.building));
    EXPECT_EQ(idsOf(callAction(f.backend, f.technician, "building-operations", "getActiveBuildings", {})
                        .value("buildings")
                        .toArray()),
              all);
}

// All calls are made as the manager, so the expected text comes from the data that was sent and
// not from the caller's role.
TEST(AssetOperations, RefusalsSayWhy)
{
    AssetFirm f;
    // Each row is wrong in one respect. A random UUID is well formed but matches no row, so it
    // passes the format check that "kat-3" fails and reaches the lookup. The customer's id does
    // belong to a user, yet not to a technician. Numbers sit right at the limit: a price of 0
    // where it must be greater, and month 13 where 12 is the highest. The block case reuses an
    // existing id under a different building and must still be refused.
    struct {
        const char* function;
        const char* action;
        QJsonObject data;
        const char* error;
    } const cases[] = {
        {"building-operations", "getBuildingDetails", {}, "buildingId is required"},
        {"building-operations", "getBuildingDetails", {{"buildingId", "kat-3"}}, "buildingId is not a valid id"},
        {"building-operations",
         "updateBuildingTechnician",
         {{"buildingId", f.building}, {"technicianId", f.customerUser.id}},
         "Technician not found"},
        {"building-operations", "activateBuilding", {{"buildingId", f.building}}, "Bu yapı zaten aktif"},
        {"building-operations",
         "updateBuilding",
         {{"id", f.building}, {"name", "X"}, {"type", "castle"}},
         "Unknown building type: castle"},
        {"building-operations",
         "createBlock",
         {{"id", f.block}, {"buildingId", f.foreignBuilding}, {"name", "A"}},
         "A block with this id already exists"},
        {"elevator-operations", "getElevator", {{"id", "nope"}}, "Elevator not found"},
        {"elevator-operations",
         "updateElevatorPrice",
         {{"elevatorId", f.elevator}, {"newPrice", 0}, {"reason", "r"}, {"changeType", "increase"}},
         "newPrice must be greater than 0"},
        {"elevator-operations",
         "updateElevator",
         {{"id", f.elevator}, {"maintenanceMonths", QJsonArray{13}}},
         "maintenanceMonths must hold months from 0 to 12"},
        {"elevator-operations",
         "assignElevatorToBlockDirect",
         {{"elevatorId", f.elevator},
          {"blockId", QUuid::createUuid().toString(QUuid::WithoutBraces)},
          {"blockName", "Z"}},
         "Block not found"},
        {"elevator-operations",
         "addElevatorOutsideContract",
         {{"buildingId", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"elevatorData", QJsonObject()}},
         "Building not found"},
        {"elevator-operations",
         "addElevatorOutsideContract",
         {{"buildingId", f.building}, {"elevatorData", QJsonObject{{"capacity_kg", "çok"}}}},
         "capacity_kg must be a number"},
        {"photo-operations",
         "deleteElevatorPhoto",
         {{"photoId", QUuid::createUuid().toString(QUuid::WithoutBraces)}},
         "Photo not found"},
        {"system-configuration-operations",
         "setSystemConfiguration",
         {{"key", "k"}, {"value", 5}},
         "value must be a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const QJsonObject reply = callAction(f.backend, f.manager, c.function, c.action, c.data);
        // Compared as a JSON value and not through toBool, so the reply has to contain an explicit
        // false; a missing key would fail.
        EXPECT_EQ(reply.value("success"), false);
        // The whole message must match. The literals are UTF-8 and some hold Turkish letters,
        // hence the explicit conversion.
        EXPECT_EQ(reply.value("error").toString(), QString::fromUtf8(c.error));
    }
}

TEST(AssetOperations, ProcedureAddsForStaffOnly)
{
    AssetFirm f;
    // Makes the technician the one who serves this building; field staff need that to change it.
    f.backend.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid WHERE id = $2::uuid",
                  {f.technicianUser.id.toUtf8(), f.building.toUtf8()});
    // The same body is sent by both callers and names the manager as admin user. The customer is
    // refused all the same, so the role must come from the session and not from this parameter.
    const QByteArray body = QJsonDocument(QJsonObject{{"building_id_param", f.building},
                                                      {"block_id_param", f.block},
                                                      {"admin_user_id_param", f.managerUser.id},
                                                      {"elevator_data", QJsonObject{{"capacity_kg", 630}}}})
                                .toJson(QJsonDocument::Compact);
    const Response refused = f.backend.request("POST", "/rest/v1/rpc/add_elevator_outside_contract_final_fix_v8", body,
                                               f.backend.headersFor(f.customer));
    EXPECT_EQ(refused.status, 403);
    const Response added = f.backend.request("POST", "/rest/v1/rpc/add_elevator_outside_contract_final_fix_v8", body,
                                             f.backend.headersFor(f.technician));
    ASSERT_EQ(added.status, 200) << added.body.toStdString();
    // The procedure answers with a bare JSON string, not an object or array. Putting brackets
    // around it turns "abc" into ["abc"], a document whose first element can be read.
    const QString id = QJsonDocument::fromJson("[" + added.body + "]").array().at(0).toString();
    // Joins three columns into one text, for instance the block id, then "Asansör", then 630. In
    // SQL a null in any of them makes the whole result null, so all three have to be set. No label
    // was sent, so "Asansör" is what the procedure fills in.
    EXPECT_EQ(f.backend
                  .sql("SELECT block_id::text || ' ' || custom_label || ' ' || capacity_kg FROM public.elevators "
                       "WHERE id = $1",
                       {id.toUtf8()})
                  .text(0, 0),
              f.block + " Asansör 630");
    // the building lists the new elevator
    EXPECT_EQ(f.backend
                  .sql("SELECT $1 = ANY(elevator_ids) FROM public.buildings WHERE id = $2::uuid",
                       {id.toUtf8(), f.building.toUtf8()})
                  .text(0, 0),
              "t");
}

// The program sends the name it shows; "<block> Asansör <serial>" is composed
// for display and must not become the elevator's own label.
TEST(AssetOperations, AnUpdateKeepsTheElevatorsOwnLabel)
{
    AssetFirm f;
    // Block A and serial 7001 make the composed name "A Asansör 7001", the value the first case
    // sends back. The stored label differs from it, so an overwrite would show.
    f.backend.sql("UPDATE public.elevators SET custom_label = 'Ana Asansör', name = 'Ana Asansör', block_id = $2::uuid, "
                  "serial_number = '7001' WHERE id = $1",
                  {f.elevator.toUtf8(), f.block.toUtf8()});
    // The order matters, because the label is not reset between cases. The first three must leave
    // it alone; the last one replaces it and would break any of them placed after it.
    const struct {
        const char* name;
        QJsonValue sent;
        const char* label;
    } cases[] = {
        {"the composed display name", "A Asansör 7001", "Ana Asansör"},
        {"no name", QJsonValue(), "Ana Asansör"},
        {"an empty name", "", "Ana Asansör"},
        {"a new name of its own", "Yük Asansörü", "Yük Asansörü"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sends the serial number already stored, so the composed name is the same whether it is
        // built from the old or the new value.
        const QJsonObject reply = callAction(f.backend, f.manager, "elevator-operations", "updateElevator",
                                             {{"id", f.elevator}, {"name", c.sent}, {"serialNumber", "7001"}});
        EXPECT_NE(reply.value("success"), false) << QJsonDocument(reply).toJson().toStdString();
        // Reads the stored column, because the name in a reply may be the composed one.
        EXPECT_EQ(f.backend.sql("SELECT custom_label FROM public.elevators WHERE id = $1", {f.elevator.toUtf8()}).scalar(),
                  c.label);
    }
}
