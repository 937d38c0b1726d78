// Handing a maintenance to a technician, and who may read a customer's
// maintenance history.
#include "function_calls.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;
using ops_backend_test::call;

namespace {

// Fixture with one building, managed by customer, and one elevator in it. Visits made by
// maintenance() all hang on that elevator, so in the history test the outcome depends on the
// caller alone; otherCustomer has the same role as customer but no building.
class MaintenanceAssignmentTest : public ::testing::Test {
protected:
    // Comes first because the users, the building and the elevator are created through it, in the
    // order they are declared.
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    // The last argument is the name that an assignment has to copy into technician_name.
    TestUser technician = backend.createUser("technician", {}, {}, QStringLiteral("Ayşe Teknik"));
    TestUser colleague = backend.createUser("technician", {}, {}, QStringLiteral("Mehmet Usta"));
    TestUser customer = backend.createUser("buildingManager");
    TestUser otherCustomer = backend.createUser("buildingManager");
    QString building =
        text("INSERT INTO public.buildings (name, manager_id) VALUES ('Müşterinin', $1::uuid) RETURNING id",
             {customer.id.toUtf8()});
    QString elevator =
        text("INSERT INTO public.elevators (building_id) VALUES ($1::uuid) RETURNING id", {building.toUtf8()});

    QString text(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(backend.sql(sql, params).scalar());
    }
    // The 420 seconds and the checklist entry stand for work already done on the visit. The
    // assignment test looks for both afterwards, so changing them here means changing the
    // expectations there. An empty technicianId leaves the visit unassigned.
    QString maintenance(const QString& technicianId, const QString& status)
    {
        return text("INSERT INTO public.maintenances (elevator_id, technician_id, status, elapsed_time_seconds, "
                    "current_checklist_state) VALUES ($1, $2::uuid, $3, 420, '{\"Kapı\": {\"isSuitable\": true}}') "
                    "RETURNING id",
                    {elevator.toUtf8(),
                     technicianId.isEmpty() ? backend::PgParam() : backend::PgParam(technicianId.toUtf8()),
                     status.toUtf8()});
    }
    // Takes the function's name as well, because these tests call both maintenance-operations and
    // customer-operations.
    Response post(const TestUser& user, const char* function, const QByteArray& body)
    {
        return backend.request("POST", QStringLiteral("/functions/v1/%1").arg(QLatin1String(function)), body,
                               backend.headersFor(backend.signIn(user)));
    }
    // The column name is spliced into the SQL, since an identifier cannot be a bound parameter;
    // pass literals of this file and no outside input. NULL comes back as an empty string.
    QString column(const QString& id, const char* name)
    {
        return text("SELECT coalesce(" + QByteArray(name) + "::text, '') FROM public.maintenances WHERE id = $1::uuid",
                    {id.toUtf8()});
    }
};

// Only the technician columns change; the status becomes assigned only while
// the visit still waits.
TEST_F(MaintenanceAssignmentTest, AssignmentWritesOnlyTheTechnicianAndAWaitingStatus)
{
    const struct {
        const char* name;
        const char* status;
        const char* expectedStatus;
    } cases[] = {
        {"a waiting visit", "pending", "assigned"},
        {"a planned visit", "scheduled", "assigned"},
        {"a visit handed on", "assigned", "assigned"},
        {"a visit started meanwhile", "inProgress", "inProgress"},
        {"a paused visit", "paused", "paused"},
    };
    for (const auto& c : cases) {
        // Every visit starts with the colleague, so finding the technician afterwards shows that
        // the call wrote it, even in the case where the status stays assigned. The insert leaves
        // technician_name out.
        const QString id = maintenance(colleague.id, c.status);
        const Response r = post(manager, "maintenance-operations",
                                call("assignMaintenance", {{"maintenanceId", id}, {"technicianId", technician.id}}));
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(column(id, "technician_id"), technician.id) << c.name;
        EXPECT_EQ(column(id, "technician_name"), "Ayşe Teknik") << c.name;
        EXPECT_EQ(column(id, "status"), c.expectedStatus) << c.name;
        // the run's data stays
        EXPECT_EQ(column(id, "elapsed_time_seconds"), "420") << c.name;
        // Looking for the key alone keeps the check independent of how the database prints the
        // stored JSON.
        EXPECT_TRUE(column(id, "current_checklist_state").contains("Kapı")) << c.name;
    }
}

// The refused cases come first and must leave both visits as they were. The last case lets the
// technician take waiting, which works only while it has no technician, so it cannot move up
// without changing what the others test.
TEST_F(MaintenanceAssignmentTest, AssignmentRefusals)
{
    const QString waiting = maintenance({}, "pending");
    const QString theirs = maintenance(colleague.id, "assigned");
    const struct {
        const char* name;
        const TestUser& user;
        QString maintenanceId;
        QString technicianId;
        const char* error; // none: allowed
    } cases[] = {
        {"a technician handing a visit to a colleague", technician, waiting, colleague.id,
         "A technician cannot hand a maintenance to someone else"},
        {"a technician taking a colleague's visit", technician, theirs, technician.id, "Bu bakım başka bir teknisyene ait"},
        {"a customer", customer, waiting, technician.id,
         "Permission denied: assignMaintenance is not allowed for this role"},
        {"someone who is no technician", manager, waiting, customer.id, "Teknisyen bulunamadı"},
        {"an unknown visit", manager, QStringLiteral("00000000-0000-0000-0000-000000000001"), technician.id,
         "Bakım bulunamadı"},
        {"a technician taking an open visit", technician, waiting, technician.id, nullptr},
    };
    for (const auto& c : cases) {
        const Response r = post(c.user, "maintenance-operations",
                                call("assignMaintenance", {{"maintenanceId", c.maintenanceId}, {"technicianId", c.technicianId}}));
        const QJsonObject reply = r.json().toObject();
        if (c.error) {
            // Refusals are told by the body: success must be present and false, and the text must
            // match in full.
            EXPECT_EQ(reply.value("success"), QJsonValue(false)) << c.name;
            EXPECT_EQ(reply.value("error").toString(), c.error) << c.name;
        } else {
            EXPECT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        }
    }
    // After all cases theirs is still with the colleague, and waiting went to the technician
    // through the one allowed call.
    EXPECT_EQ(column(theirs, "technician_id"), colleague.id);
    EXPECT_EQ(column(waiting, "technician_id"), technician.id);
    // the table path refuses the customer as well
    const QString before = column(theirs, "technician_id");
    // The reply is not looked at; what counts is the stored value. The patch names the technician
    // while the row holds the colleague, so a write that got through would show in the comparison.
    backend.request("PATCH", "/rest/v1/maintenances?id=eq." + theirs,
                    QJsonDocument(QJsonObject{{"technician_id", technician.id}}).toJson(QJsonDocument::Compact),
                    backend.headersFor(backend.signIn(customer)));
    EXPECT_EQ(column(theirs, "technician_id"), before);
}

// A building manager reads only his own history; staff read anyone's.
TEST_F(MaintenanceAssignmentTest, CustomerHistoryIsTheCallersOwnOrAnyForStaff)
{
    // This is the only visit in the database, which makes 1 the full history for the customer
    // himself, the office and the technician.
    maintenance(technician.id, "completed");
    const struct {
        const char* name;
        const TestUser& user;
        QString customerId;
        int count; // -1: refused
    } cases[] = {
        {"the customer himself", customer, customer.id, 1},
        {"another customer", otherCustomer, customer.id, -1},
        {"the office", manager, customer.id, 1},
        {"a technician", technician, customer.id, 1},
    };
    for (const auto& c : cases) {
        const Response r =
            post(c.user, "customer-operations", call("getCustomerMaintenanceHistory", {{"customerId", c.customerId}}));
        const QJsonObject reply = r.json().toObject();
        // A negative count marks a refusal. It is kept apart from 0, which would mean an allowed
        // read that finds nothing.
        if (c.count < 0) {
            EXPECT_EQ(reply.value("success"), QJsonValue(false)) << c.name;
            EXPECT_EQ(reply.value("error").toString(), "Bu müşterinin bakım geçmişine erişim yetkiniz yok") << c.name;
        } else {
            EXPECT_EQ(reply.value("success"), QJsonValue(true)) << c.name << ": " << r.body.toStdString();
            EXPECT_EQ(reply.value("maintenances").toArray().size(), c.count) << c.name;
        }
    }
    // the table path shows the other customer none of these rows either
    const Response rows = backend.request("GET", "/rest/v1/maintenances?select=id&elevator_id=eq." + elevator, {},
                                          backend.headersFor(backend.signIn(otherCustomer)));
    // The filter names the elevator that holds the completed visit, so zero rows means that the
    // visit is hidden from this caller and not that there is none.
    EXPECT_EQ(rows.json().toArray().size(), 0);
}

} // namespace
