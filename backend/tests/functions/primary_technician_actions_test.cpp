// What a building's primary technician may do to his building that other
// technicians and building managers may not (edit it, open a block, add an
// elevator outside the contract, hand it to another building manager and
// record that in the feed), on the edge actions and on the table and
// procedure paths alike; and the periodic summary a technician reads of
// the buildings he serves.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace primary_technician_test {

// Posts one edge action in the {action, data} envelope and hands back only the reply's JSON
// object. The HTTP status is dropped, so callers judge by the success and error fields. A body
// that is not a JSON object comes back as an empty one, which is why the tests choose their toBool
// default with care.
QJsonObject primaryCall(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                        const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

// Posts to a table or procedure path and keeps the whole Response, since a refusal there is mostly
// read from the status and not from a success field.
Response primaryPost(TestBackend& backend, const Session& session, const QString& path, const QJsonObject& body)
{
    Headers headers = backend.headersFor(session);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // By the PostgREST convention this asks for the written row in the reply, so a write that
    // wrongly succeeds shows its row in the failure message.
    headers.append(QPair<QByteArray, QByteArray>("Prefer", "return=representation"));
    return backend.request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

// Compact JSON text of a reply, for the messages of failed expectations.
QString primaryDump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Çınar: Ali is its primary technician, Ayşe its building manager, with an
// active contract and one elevator; Lale: another building Ali does not serve.
struct PrimaryFirm {
    // The members are built in the order they stand: the backend first, then the users, their
    // sessions, and the rows that take the users' ids. Moving a member above one it reads would
    // use it before it exists.
    TestBackend backend;
    TestUser ali = backend.createUser("technician", {}, {}, "Ali Usta");
    TestUser veli = backend.createUser("technician", {}, {}, "Veli Usta");
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya", {{"customer_code", "C-1"}});
    TestUser can = backend.createUser("buildingManager", {}, {}, "Can Demir", {{"customer_code", "C-2"}});
    Session primary = backend.signIn(ali);
    Session other = backend.signIn(veli);
    Session customer = backend.signIn(ayse);
    // Names both people on the one building: Ayşe as manager_id and Ali as primary_technician_id.
    // The tests turn on that second column, which is what sets Ali apart from Veli.
    QString cinar = text("INSERT INTO public.buildings (name, manager_id, primary_technician_id) "
                         "VALUES ('Çınar', $1::uuid, $2::uuid) RETURNING id::text",
                         {ayse.id.toUtf8(), ali.id.toUtf8()});
    QString lale = text("INSERT INTO public.buildings (name, manager_id) VALUES ('Lale', $1::uuid) RETURNING id::text",
                        {can.id.toUtf8()});
    // Needs cinar and ayse already set. The contract's customer is the building's manager, so a
    // later change of customer_id can be told from the starting state.
    QString contract = text("INSERT INTO public.contracts (building_id, customer_id, status) "
                            "VALUES ($1::uuid, $2::uuid, 'active') RETURNING id::text",
                            {cinar.toUtf8(), ayse.id.toUtf8()});

    PrimaryFirm()
    {
        backend.sql("INSERT INTO public.elevators (id, building_id) VALUES ('E-1', $1::uuid)", {cinar.toUtf8()});
        // The false flag matters to the summary test: Lale's one elevator is outside maintenance
        // while E-1 keeps the column's default.
        backend.sql("INSERT INTO public.elevators (id, building_id, include_in_maintenance) VALUES ('E-2', $1::uuid, false)",
                    {lale.toUtf8()});
    }
    // First column of the first row, so the SQL given here should yield a single value; ids are
    // cast to text in the queries.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    qint64 count(const QByteArray& sql, const backend::PgParams& params = {}) { return text(sql, params).toLongLong(); }

    // One set of elevator fields shared by the edge action and the stored procedure, so both paths
    // are tried with the same input. It names no block: the block name is empty and is_new_block
    // is false.
    QJsonObject elevatorData() const
    {
        return {{"manufacturer", "DORMIKAN"}, {"model", "QORIN"}, {"serial_number", "S-1"}, {"capacity_kg", 630},
                {"capacity_persons", 8}, {"floors_served", 6}, {"elevator_type", "passenger"},
                {"technical_specifications", QJsonObject{{"monthly_maintenance_fee", 1500}}},
                {"custom_block_name", ""}, {"is_new_block", false}};
    }
};

// Runs each case first as Veli and as Ayşe, who must be refused, then with the same data as Ali,
// who must succeed. Because the input is known to be acceptable, a refusal can only be down to who
// asked. The database is read at the end, after all the cases.
TEST(PrimaryTechnicianActions, OnlyThePrimaryTechnicianChangesHisBuildingAmongTheFieldStaff)
{
    PrimaryFirm f;
    const QString reassignActivity = "manager_reassignment";
    struct Case {
        const char* what;
        QString function;
        QString action;
        QJsonObject data;
    };
    // The order counts: reassign stands last because it takes the building from Ayşe, and the
    // earlier cases are meant to meet her as its present manager.
    const QList<Case> cases{
        {"edit", "building-operations", "updateBuilding", {{"id", f.cinar}, {"name", "Çınar Sitesi"}}},
        {"block", "building-operations", "createBlock",
         {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"buildingId", f.cinar}, {"name", "A Blok"},
          {"floorCount", 5}}},
        {"elevator", "elevator-operations", "addElevatorOutsideContract",
         {{"buildingId", f.cinar}, {"existingContractId", f.contract}, {"elevatorData", f.elevatorData()}}},
        {"activity", "manager-operations", "createActivity",
         {{"entity_id", f.cinar}, {"entity_type", "building"}, {"entity_name", "Çınar"},
          {"activity_type", reassignActivity}, {"title", "Bina Yöneticisi Değiştirildi"},
          {"metadata", QJsonObject{{"technician_info", QJsonObject{{"id", f.veli.id}, {"name", "Veli"}}}}}}},
        {"reassign", "customer-operations", "reassignBuildingManager",
         {{"buildingId", f.cinar}, {"oldCustomerId", f.ayse.id}, {"newCustomerId", f.can.id}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ayşe is tried as well as Veli: managing the building as its customer does not give the
        // primary technician's rights.
        for (const Session* refused : {&f.other, &f.customer}) {
            const QJsonObject reply = primaryCall(f.backend, *refused, c.function, c.action, c.data);
            // The default of true makes a reply without a success field fail here, so an empty or
            // malformed reply does not pass for a refusal.
            EXPECT_FALSE(reply.value("success").toBool(true)) << primaryDump(reply).toStdString();
            EXPECT_FALSE(reply.value("error").toString().isEmpty());
        }
        const QJsonObject reply = primaryCall(f.backend, f.primary, c.function, c.action, c.data);
        // Here the default is false, so a missing field fails too.
        EXPECT_TRUE(reply.value("success").toBool()) << primaryDump(reply).toStdString();
    }
    EXPECT_EQ(f.text("SELECT name FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), "Çınar Sitesi");
    // One block after three attempts: the two refused calls left nothing behind.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.blocks WHERE building_id = $1::uuid", {f.cinar.toUtf8()}), 1);
    // E-1 from the fixture plus the one Ali added makes 2; a refused call that had still written
    // its elevator would make it 3 or more.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid", {f.cinar.toUtf8()}), 2);
    EXPECT_EQ(f.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), f.can.id);
    // The contract moved with the building, and the old customer, left
    // without a building, is inactive.
    EXPECT_EQ(f.text("SELECT customer_id::text FROM public.contracts WHERE id = $1::uuid", {f.contract.toUtf8()}),
              f.can.id);
    EXPECT_EQ(f.text("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {f.ayse.id.toUtf8()}), "false");
    // The feed names the signed-in technician, not the one the request named.
    EXPECT_EQ(f.text("SELECT related_data->'technician_info'->>'id' FROM internal.activity_log "
                     "WHERE notification_type = 'manager_reassignment' ORDER BY created_at DESC LIMIT 1"),
              f.ali.id);
    // Lale is not Ali's: he may not touch it.
    const QJsonObject lale =
        primaryCall(f.backend, f.primary, "building-operations", "updateBuilding", {{"id", f.lale}, {"name", "X"}});
    // Lale has no primary technician at all, so being one elsewhere is not enough.
    EXPECT_FALSE(lale.value("success").toBool(true));
}

// Tries the same changes without the edge actions, through the tables and procedures, so that the
// rule cannot be passed by choosing another path. The second half turns to Ali and checks which
// columns he may edit there.
TEST(PrimaryTechnicianActions, TheTableAndProcedurePathsRefuseWhomTheActionsRefuse)
{
    PrimaryFirm f;
    for (const Session* session : {&f.other, &f.customer}) {
        const Response block = primaryPost(f.backend, *session, "/rest/v1/blocks",
                                           {{"building_id", f.cinar}, {"name", "Z Blok"}});
        EXPECT_GE(block.status, 400) << block.body.toStdString();
        const Response add = primaryPost(f.backend, *session, "/rest/v1/rpc/add_elevator_outside_contract_final_fix_v8",
                                         {{"building_id_param", f.cinar}, {"block_id_param", QJsonValue()},
                                          {"admin_user_id_param", ""}, {"elevator_data", f.elevatorData()}});
        EXPECT_GE(add.status, 400) << add.body.toStdString();
        // This one is judged by its body, not its status: an error reply without a success field
        // counts as refused, as does an explicit false.
        const Response reassign = primaryPost(f.backend, *session, "/rest/v1/rpc/reassign_building_manager",
                                              {{"building_id", f.cinar}, {"from_customer_id", f.ayse.id},
                                               {"to_customer_id", f.can.id}});
        EXPECT_FALSE(reassign.json().toObject().value("success").toBool(false)) << reassign.body.toStdString();
    }
    EXPECT_EQ(f.count("SELECT count(*) FROM public.blocks"), 0);
    // Only the fixture's E-1 and E-2; the refused procedure calls added none.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.elevators"), 2);
    EXPECT_EQ(f.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), f.ayse.id);
    // The primary technician's table edit keeps to the record: who manages
    // or serves the building stays the managers' to change.
    Headers headers = f.backend.headersFor(f.primary);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // The id filter keeps the PATCH to Çınar alone. The address is an ordinary field of the
    // record, so this edit is accepted.
    const Response rename = f.backend.request("PATCH", "/rest/v1/buildings?id=eq." + f.cinar, R"({"address":"Gül Sk. 2"})",
                                              headers);
    EXPECT_LT(rename.status, 300) << rename.body.toStdString();
    // Same person, same row and same headers as the edit before; only the column differs, so the
    // refusal is about manager_id itself.
    const Response takeOver = f.backend.request("PATCH", "/rest/v1/buildings?id=eq." + f.cinar,
                                                QJsonDocument(QJsonObject{{"manager_id", f.can.id}}).toJson(), headers);
    EXPECT_GE(takeOver.status, 400) << takeOver.body.toStdString();
    EXPECT_EQ(f.text("SELECT address FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), "Gül Sk. 2");
    // Read back as well as judged by status, to show that the refused PATCH changed nothing.
    EXPECT_EQ(f.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), f.ayse.id);
}

// The firm's buildings list shows every building's state to a technician
// too: his own and another's alike, as to a manager.
TEST(PrimaryTechnicianActions, StaffReadThePeriodicSummaryOfEveryBuilding)
{
    PrimaryFirm f;
    const Session manager = f.backend.signIn(f.backend.createUser("manager", {}, {}, "Mehmet"));
    // The cast gives both elements one type: a braced list in a range-for needs that, and
    // &f.primary alone would be a pointer to a non-const Session.
    for (const Session* staff : {static_cast<const Session*>(&f.primary), &manager}) {
        const QJsonObject reply = primaryCall(f.backend, *staff, "building-operations",
                                              "getPeriodicSummaryForBuildings",
                                              {{"buildingIds", QJsonArray{f.cinar, f.lale}}});
        // Stops the test here, as the checks below would only read absent fields.
        ASSERT_TRUE(reply.value("success").toBool()) << primaryDump(reply).toStdString();
        EXPECT_TRUE(reply.value("summaries").toObject().contains(f.cinar));
        EXPECT_TRUE(reply.value("summaries").toObject().contains(f.lale));
        // Lale's only elevator is left out of maintenance
        EXPECT_EQ(reply.value("excludedBuildings").toObject(), (QJsonObject{{f.cinar, false}, {f.lale, true}}));
    }
}

} // namespace primary_technician_test
