/*
 * Posts maintenance actions to the backend over HTTP as different accounts, then checks the JSON
 * replies and the rows left in public.maintenances. The fixture creates the accounts, two
 * buildings and an elevator in each; tests insert visits straight into the table with the
 * technician and status they need. post() signs the chosen user in and sends the body made by
 * call(), so cases differ in the caller and the action data. Where the text of a refusal is
 * compared, rewording it in the backend breaks the test.
 */
#include "function_calls.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;
using ops_backend_test::call;

namespace {

class MaintenanceActionsTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below run in declaration order and go through
    // backend. For the same reason the buildings stand before the elevators that refer to them.
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    TestUser colleague = backend.createUser("technician");
    TestUser customer = backend.createUser("buildingManager");
    QString ownBuilding =
        text("INSERT INTO public.buildings (name, manager_id) VALUES ('Müşterinin', $1::uuid) RETURNING id",
             {customer.id.toUtf8()});
    // Created without a manager_id, so nothing ties the customer to this building or its elevator.
    QString otherBuilding = text("INSERT INTO public.buildings (name) VALUES ('Başkasının') RETURNING id");
    QString ownElevator =
        text("INSERT INTO public.elevators (building_id) VALUES ($1::uuid) RETURNING id", {ownBuilding.toUtf8()});
    QString otherElevator =
        text("INSERT INTO public.elevators (building_id) VALUES ($1::uuid) RETURNING id", {otherBuilding.toUtf8()});

    QString text(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(backend.sql(sql, params).scalar());
    }
    // An empty technicianId goes out as a default-constructed PgParam, since PostgreSQL cannot
    // cast an empty string to uuid; the visit then belongs to nobody.
    QString maintenance(const QString& elevator, const QString& technicianId, const QString& status)
    {
        return text("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES ($1, $2::uuid, $3) "
                    "RETURNING id",
                    {elevator.toUtf8(),
                     technicianId.isEmpty() ? backend::PgParam() : backend::PgParam(technicianId.toUtf8()),
                     status.toUtf8()});
    }
    // the user's on-site session on the elevator, as a scan of its label opens it
    void onSite(const TestUser& user, const QString& elevator)
    {
        backend.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                    {user.id.toUtf8(), elevator.toUtf8()});
    }
    Response post(const TestUser& user, const QByteArray& body)
    {
        return backend.request("POST", "/functions/v1/maintenance-operations", body,
                               backend.headersFor(backend.signIn(user)));
    }
};

// The cases share two rows and depend on their order. The refused calls must leave theirs paused,
// or the office could not complete it in the last case. The refusal to complete a visit never
// started needs open still scheduled, so it comes before the case that sets it to inProgress.
TEST_F(MaintenanceActionsTest, TechniciansChangeOnlyTheirOwnOrUnassignedVisits)
{
    const QString theirs = maintenance(otherElevator, colleague.id, "paused");
    const QString open = maintenance(otherElevator, {}, "scheduled");
    const struct {
        const char* name;
        const TestUser& user;
        QByteArray body;
        const char* error; // none: allowed
    } cases[] = {
        {"state of a colleague's visit", technician,
         call("updateMaintenanceState", {{"maintenanceId", theirs}, {"status", "inProgress"}}),
         "Bu bakım başka bir teknisyene ait"},
        {"completion of a colleague's visit", technician, call("completeMaintenance", {{"maintenanceId", theirs}}),
         "Bu bakım başka bir teknisyene ait"},
        {"a visit created for a colleague", technician,
         call("createMaintenance", {{"elevator_id", otherElevator}, {"technician_id", colleague.id}}),
         "A technician creates maintenances only for itself"},
        {"manual completion by a technician", colleague,
         call("completeMaintenance", {{"maintenanceId", theirs}, {"isManualCompletion", true}}),
         "Sadece yöneticiler bakımı manuel tamamlayabilir"},
        {"manual completion of a visit that was never started", manager,
         call("completeMaintenance", {{"maintenanceId", open}, {"isManualCompletion", true}}),
         "Sadece devam eden veya duraklatılmış bakımlar manuel tamamlanabilir"},
        {"a customer starting a visit", customer, call("startPeriodicMaintenance", {{"elevatorId", ownElevator}}),
         "Permission denied: startPeriodicMaintenance is not allowed for this role"},
        {"an unassigned visit", technician,
         call("updateMaintenanceState", {{"maintenanceId", open}, {"status", "inProgress"}}), nullptr},
        {"the office's manual completion", manager,
         call("completeMaintenance", {{"maintenanceId", theirs}, {"isManualCompletion", true}}), nullptr},
    };
    for (const auto& c : cases) {
        const Response r = post(c.user, c.body);
        const QJsonObject reply = r.json().toObject();
        if (c.error) {
            // A missing key yields an Undefined value, which differs from false, so a reply
            // without success fails too.
            EXPECT_EQ(reply.value("success"), QJsonValue(false)) << c.name;
            EXPECT_EQ(reply.value("error").toString(), c.error) << c.name;
        } else {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        }
    }
    EXPECT_EQ(text("SELECT status FROM public.maintenances WHERE id = $1::uuid", {theirs.toUtf8()}), "completed");
    // The one row is theirs; a second would mean that the refused createMaintenance had still
    // written its visit for the colleague.
    EXPECT_EQ(text("SELECT count(*) FROM public.maintenances WHERE technician_id = $1::uuid", {colleague.id.toUtf8()}),
              "1");
}

TEST_F(MaintenanceActionsTest, ReadsFollowTheRowRulesOfTheCaller)
{
    const QString own = maintenance(ownElevator, technician.id, "completed");
    maintenance(otherElevator, technician.id, "completed");
    const Response all = post(customer, call("getAllMaintenances", {}));
    const QJsonArray seen = all.json().toObject().value("maintenances").toArray();
    // Asserted rather than expected, because first() below must not run on an empty array.
    ASSERT_EQ(seen.size(), 1) << all.body.toStdString();
    EXPECT_EQ(seen.first().toObject().value("id").toString(), own);
    EXPECT_EQ(post(manager, call("getAllMaintenances", {})).json().toObject().value("maintenances").toArray().size(),
              2);
    // The batch answers with an entry for both elevators, including the one in the building that
    // the customer does not manage.
    const Response batch =
        post(customer, call("checkBatchMaintenanceStatus", {{"elevatorIds", QJsonArray{ownElevator, otherElevator}}}));
    EXPECT_EQ(batch.json().toObject().value("results").toArray().size(), 2);
}

TEST_F(MaintenanceActionsTest, OnePeriodicStartAMonth)
{
    // Both technicians get a session, so the second call differs from the first in who asks and in
    // the visit that now exists.
    onSite(technician, otherElevator);
    onSite(colleague, otherElevator);
    const Response first = post(technician, call("startPeriodicMaintenance", {{"elevatorId", otherElevator}}));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const QJsonObject row = first.json().toObject().value("maintenance").toObject();
    EXPECT_EQ(row.value("technician_id").toString(), technician.id);
    EXPECT_EQ(row.value("status"), "inProgress");
    EXPECT_TRUE(row.value("description").toString().startsWith("Aylık Periyodik Bakım - "));

    const Response second = post(colleague, call("startPeriodicMaintenance", {{"elevatorId", otherElevator}}));
    EXPECT_EQ(second.json().toObject().value("success"), QJsonValue(false));
    // The message must name the visit started by the first call; anything after the id is left
    // open.
    EXPECT_TRUE(second.json().toObject().value("error").toString().startsWith(
        "A periodic maintenance already exists for this elevator/month: " + row.value("id").toString()));
    EXPECT_EQ(text("SELECT count(*) FROM public.maintenances"), "1");
}

// A periodic maintenance planned for this month is the one the technician
// starts at the elevator; a planned one already under way is not taken over.
TEST_F(MaintenanceActionsTest, APeriodicStartTakesOverThePlannedOneOfTheMonth)
{
    struct Case {
        const char* name;
        const char* status;
        bool begun;
        bool takenOver;
    };
    const Case cases[] = {{"planned, not begun", "scheduled", false, true},
                          {"planned, already begun", "scheduled", true, false},
                          {"assigned to a colleague", "assigned", false, false}};
    // Inserted once before the loop, as the DELETE in each round clears the maintenances and not
    // the sessions.
    onSite(technician, otherElevator);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the planned visit as the sole row, which is why the queries below need no WHERE.
        text("DELETE FROM public.maintenances");
        // Month and year are taken in Istanbul time, which can be ahead of the UTC month: 22:30
        // UTC on 31 January is 01:30 on 1 February there, so the plan belongs to month 2. The CASE
        // has no ELSE, so a visit not begun gets a NULL start_time.
        const QString planned = text(
            "INSERT INTO public.maintenances (elevator_id, technician_id, status, is_periodic, maintenance_month, "
            "maintenance_year, description, start_time) VALUES ($1, $2::uuid, $3, true, "
            "extract(month FROM now() AT TIME ZONE 'Europe/Istanbul')::int, "
            "extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int, 'Planlanan bakım', "
            "CASE WHEN $4 THEN now() END) RETURNING id",
            {otherElevator.toUtf8(), colleague.id.toUtf8(), c.status, c.begun ? "true" : "false"});
        const Response started = post(technician, call("startPeriodicMaintenance", {{"elevatorId", otherElevator}}));
        const QJsonObject reply = started.json().toObject();
        // Holds for all three cases: a takeover reuses the planned row, and a refusal adds none.
        EXPECT_EQ(text("SELECT count(*) FROM public.maintenances"), "1");
        if (!c.takenOver) {
            EXPECT_EQ(reply.value("success"), QJsonValue(false)) << started.body.toStdString();
            EXPECT_EQ(text("SELECT status FROM public.maintenances"), c.status);
            continue;
        }
        ASSERT_EQ(started.status, 200) << started.body.toStdString();
        EXPECT_EQ(reply.value("maintenanceId").toString(), planned);
        // One NULL operand makes the whole concatenation NULL, so a missing technician,
        // description or checklist fails the comparison. The planned description must survive,
        // while technician and status change and start_time is filled.
        EXPECT_EQ(text("SELECT status || ' ' || technician_id || ' ' || description || ' ' || (start_time IS NOT NULL) "
                       "|| ' ' || checklist_json::text FROM public.maintenances"),
                  "inProgress " + technician.id + " Planlanan bakım true []");
    }
}

} // namespace
