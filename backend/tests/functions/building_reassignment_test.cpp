// A building handed to another building manager in one step (the move, its
// contracts and their log, both customers' activity with its history) and
// the managers' feed entry of it: what each changes, that a failure half-way
// changes nothing, and that the procedure path refuses whom the action does.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace building_reassignment_test {

// Sends an action with its data to a function and keeps only the reply object; the tests look at
// success and error, never at the HTTP status. A reply that is no JSON object becomes an empty
// one.
QJsonObject reassignCall(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                       const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

// Calls a database procedure directly, past the function and its checks. The arguments are the
// body itself, with no action envelope, and the whole response is returned so that a failed
// assertion can print the raw body.
Response reassignProcedure(TestBackend& backend, const Session& session, const QString& name, const QJsonObject& args)
{
    Headers headers = backend.headersFor(session);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return backend.request("POST", "/rest/v1/rpc/" + name, QJsonDocument(args).toJson(QJsonDocument::Compact), headers);
}

QString reassignDump(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Çınar (two contracts, one elevator) belongs to Ayşe; Can is the new manager.
struct ReassignFirm {
    // The order of these members matters, since each one is initialised from those above it; the
    // building comes last because it needs both the backend and Ayşe's id.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Mehmet Yönetici");
    TestUser technicianUser = backend.createUser("technician", {}, {}, "Ali Usta");
    // The two customer codes are looked for in the log rows, where they show which side is the old
    // and which the new customer.
    TestUser ayse = backend.createUser("buildingManager", {}, {}, "Ayşe Kaya", {{"customer_code", "C-1"}});
    TestUser can = backend.createUser("buildingManager", {}, {}, "Can Demir",
                                      {{"customer_code", "C-2"}, {"phone", "05329998877"}});
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session customer = backend.signIn(ayse);
    // Calls a member function while the object is still being built. That works because building()
    // only touches the backend, which is already constructed at this point.
    QString cinar = building("Çınar", ayse.id);

    ReassignFirm()
    {
        // One running and one expired contract: the move has to take both along, not only the
        // active one.
        backend.sql("INSERT INTO public.contracts (building_id, customer_id, status) VALUES ($1::uuid, $2::uuid, 'active'), "
                    "($1::uuid, $2::uuid, 'expired')",
                    {cinar.toUtf8(), ayse.id.toUtf8()});
        // Stored without a manager_name. The successful move must fill it in, and the failed one
        // must leave it NULL.
        backend.sql("INSERT INTO public.elevators (id, building_id) VALUES ('E-1', $1::uuid)", {cinar.toUtf8()});
    }
    // Also used by single cases to give a customer a second building, which decides whether his
    // activity changes.
    QString building(const QString& name, const QString& managerId)
    {
        return text("INSERT INTO public.buildings (name, manager_id) VALUES ($1, $2::uuid) RETURNING id::text",
                    {name.toUtf8(), managerId.toUtf8()});
    }
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return backend.sql(sql, params).text(0, 0); }
    // Joins the flag and the status into one text such as "true active", so a change that reaches
    // only one of the two columns is noticed.
    QString activity(const QString& id)
    {
        return text("SELECT is_active::text || ' ' || status FROM public.profiles WHERE id = $1::uuid", {id.toUtf8()});
    }
    // Both customers are parameters, because some tests name a giving customer who is not the real
    // one, or the same customer twice.
    QJsonObject reassign(const Session& as, const QString& from, const QString& to)
    {
        return reassignCall(backend, as, "customer-operations", "reassignBuildingManager",
                          {{"buildingId", cinar}, {"oldCustomerId", from}, {"newCustomerId", to},
                           {"transferReason", "Yapi yoneticisi degisikligi"}});
    }
};

} // namespace building_reassignment_test

using namespace building_reassignment_test;

// Runs the same move from three starting points. What happens to the building, contracts, elevator
// and log is the same each time; only the customers' activity differs.
TEST(BuildingReassignment, MovesTheBuildingLogsItAndSetsBothCustomersActivity)
{
    struct Case {
        const char* name;
        // These three flags describe the state before the move, and the two texts below what
        // activity() must answer for each customer after it.
        bool newActive;
        bool newHasAnother;
        bool oldKeepsAnother;
        QString newAfter;
        QString oldAfter;
    };
    const QList<Case> cases{
        {"inactive new manager with only this building is activated; old one left without buildings", false, false,
         false, "true active", "false inactive"},
        // the firm's rule: an inactive customer with other buildings is left as he is
        {"inactive new manager with another building stays inactive", false, true, false, "false inactive",
         "false inactive"},
        {"active new manager is left alone; old one keeps another building", true, false, true, "true active",
         "true active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new firm for each case, because the move changes the building's owner and the
        // customers' activity for good.
        ReassignFirm f;
        if (!c.newActive)
            f.backend.sql("UPDATE public.profiles SET is_active = false, status = 'inactive' WHERE id = $1::uuid",
                          {f.can.id.toUtf8()});
        if (c.newHasAnother)
            f.building("Lale", f.can.id);
        if (c.oldKeepsAnother)
            f.building("Papatya", f.ayse.id);

        const QJsonObject reply = f.reassign(f.manager, f.ayse.id, f.can.id);
        ASSERT_TRUE(reply.value("success").toBool()) << reassignDump(reply).toStdString();
        EXPECT_EQ(f.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), f.can.id);
        // Counts the expired contract as well as the active one.
        EXPECT_EQ(f.text("SELECT count(*) FROM public.contracts WHERE customer_id = $1::uuid", {f.can.id.toUtf8()}), "2");
        // The elevator holds the manager's name as a copy of its own, which goes stale unless the
        // move updates it.
        EXPECT_EQ(f.text("SELECT manager_name FROM public.elevators WHERE id = 'E-1'"), "Can Demir");
        EXPECT_EQ(f.activity(f.can.id), c.newAfter);
        EXPECT_EQ(f.activity(f.ayse.id), c.oldAfter);
        // True only when the move itself changed him. In the first case he goes from inactive to
        // active; in the second he stays inactive and in the third he was active before, so both
        // must answer false.
        EXPECT_EQ(reply.value("newCustomer").toObject().value("activated").toBool(), c.newAfter == "true active" && !c.newActive);
        EXPECT_EQ(reply.value("oldCustomer").toObject().value("deactivated").toBool(), c.oldAfter == "false inactive");

        // One log row per contract, the performer from the token.
        EXPECT_EQ(reply.value("loggedChanges").toInt(), 2);
        // The filter holds everything a log row must say, so the count reaches 2 only if both rows
        // have the right performer, by id and by name, and the right codes on the right sides.
        EXPECT_EQ(f.text("SELECT count(*) FROM public.contract_changes WHERE change_type = 'customer_transfer' "
                         "AND created_by = $1::uuid AND change_details->>'performed_by_name' = 'Mehmet Yönetici' "
                         "AND change_details->>'old_customer_code' = 'C-1' AND change_details->>'new_customer_code' = 'C-2'",
                         {f.managerUser.id.toUtf8()}),
                  "2");
        // Each change of activity has its history row, and no other row is written.
        const int changes = (c.newAfter == "true active" && !c.newActive ? 1 : 0) + (c.oldAfter == "false inactive" ? 1 : 0);
        EXPECT_EQ(f.text("SELECT count(*) FROM public.entity_status_history WHERE entity_type = 'customer' "
                         "AND changed_by = $1::uuid",
                         {f.managerUser.id.toUtf8()})
                      .toInt(),
                  changes);
    }
}

// Goes through refused callers, wrong customers and a failure inside the move, on one and the same
// firm. This works because nothing may change at any step, so each starts from the original state.
TEST(BuildingReassignment, AFailureHalfWayOrARefusalChangesNothing)
{
    ReassignFirm f;
    // Run after every attempt. It looks at each thing a move touches first: the owner, the log,
    // the contracts and the old customer's activity.
    const auto unchanged = [&f] {
        EXPECT_EQ(f.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", {f.cinar.toUtf8()}), f.ayse.id);
        EXPECT_EQ(f.text("SELECT count(*) FROM public.contract_changes"), "0");
        EXPECT_EQ(f.text("SELECT count(*) FROM public.contracts WHERE customer_id = $1::uuid", {f.ayse.id.toUtf8()}), "2");
        EXPECT_EQ(f.activity(f.ayse.id), "true active");
    };

    // Other roles, on the action and on the procedure.
    for (const Session* other : {&f.technician, &f.customer}) {
        const QJsonObject refused = f.reassign(*other, f.ayse.id, f.can.id);
        EXPECT_FALSE(refused.value("success").toBool(true)) << reassignDump(refused).toStdString();
        EXPECT_FALSE(refused.value("error").toString().isEmpty());
        // The same request without the action in between, so the procedure has to check the caller
        // itself.
        const Response direct = reassignProcedure(f.backend, *other, "reassign_building_manager",
                                              {{"building_id", f.cinar}, {"from_customer_id", f.ayse.id},
                                               {"to_customer_id", f.can.id}});
        EXPECT_FALSE(direct.json().toObject().value("success").toBool(true)) << direct.body.toStdString();
        unchanged();
    }

    // A giving customer the building does not belong to, the same customer twice.
    struct Wrong {
        QString from;
        QString to;
    };
    // First Can is named as the giver although the building is Ayşe's, then Ayşe is named as both
    // giver and receiver. Both are sent by a manager, so the role cannot be the reason for the
    // refusal.
    for (const Wrong& w : {Wrong{f.can.id, f.ayse.id}, Wrong{f.ayse.id, f.ayse.id}}) {
        const QJsonObject refused = f.reassign(f.manager, w.from, w.to);
        EXPECT_FALSE(refused.value("success").toBool(true)) << reassignDump(refused).toStdString();
        EXPECT_FALSE(refused.value("error").toString().isEmpty());
        unchanged();
    }

    // The old customer's deactivation fails after the move: the move goes back too.
    f.backend.sql("CREATE FUNCTION public.test_refuse_history() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN RAISE EXCEPTION 'history is down'; END $$");
    f.backend.sql("CREATE TRIGGER test_refuse_history BEFORE INSERT ON public.entity_status_history "
                  "FOR EACH ROW EXECUTE FUNCTION public.test_refuse_history()");
    const QJsonObject failed = f.reassign(f.manager, f.ayse.id, f.can.id);
    EXPECT_FALSE(failed.value("success").toBool(true)) << reassignDump(failed).toStdString();
    EXPECT_FALSE(failed.value("error").toString().isEmpty());
    unchanged();
    // The elevator's name copy has to be rolled back with the rest. The boolean is read without a
    // cast to text, so PostgreSQL writes it as "t" and not "true".
    EXPECT_EQ(f.text("SELECT manager_name IS NULL FROM public.elevators WHERE id = 'E-1'"), "t");
}

// The same entry is tried by the refused roles on both paths, then written by a manager and looked
// up in the building manager's feed.
TEST(BuildingReassignment, TheFeedEntryIsAManagersWithTheTokensAuthor)
{
    ReassignFirm f;
    // The metadata names the technician's id with the name "Sistem" as the acting manager, so the
    // stored entry shows whether the author was taken from here or from the token.
    const QJsonObject data{
        {"entity_id", f.cinar},
        {"entity_type", "building"},
        {"entity_name", "Çınar"},
        {"activity_type", "manager_reassignment"},
        {"title", "Bina Yöneticisi Değiştirildi"},
        {"description", "Çınar yapısının yöneticisi Ayşe Kaya'dan Can Demir'a değiştirildi"},
        {"priority", "normal"},
        {"related_id", f.cinar},
        {"related_type", "building"},
        {"metadata", QJsonObject{{"from_customer", "Ayşe Kaya"},
                                 {"to_customer", "Can Demir"},
                                 {"manager_info", QJsonObject{{"id", f.technicianUser.id}, {"name", "Sistem"}}}}}};
    for (const Session* other : {&f.technician, &f.customer}) {
        const QJsonObject refused = reassignCall(f.backend, *other, "manager-operations", "createActivity", data);
        EXPECT_FALSE(refused.value("success").toBool(true)) << reassignDump(refused).toStdString();
        EXPECT_FALSE(refused.value("error").toString().isEmpty());
        // The procedure takes the fields at the top level; the texts hardly matter, since the role
        // alone must lead to the refusal.
        const Response direct = reassignProcedure(f.backend, *other, "create_activity",
                                              {{"entity_id", f.cinar}, {"entity_type", "building"},
                                               {"entity_name", "x"}, {"activity_type", "manager_reassignment"},
                                               {"title", "x"}, {"description", "x"}});
        EXPECT_FALSE(direct.json().toObject().value("success").toBool(true)) << direct.body.toStdString();
    }
    // Two callers on two paths make four attempts, and none may have left a row behind.
    EXPECT_EQ(f.text("SELECT count(*) FROM internal.activity_log WHERE notification_type = 'manager_reassignment'"), "0");

    const QJsonObject written = reassignCall(f.backend, f.manager, "manager-operations", "createActivity", data);
    ASSERT_TRUE(written.value("success").toBool()) << reassignDump(written).toStdString();
    // Checks the author in two places, the actor column and the manager_info inside the JSON, and
    // that the entry is tied to the building by its id, which is what the request gave as
    // entity_id.
    EXPECT_EQ(f.text("SELECT actor_id::text || ' ' || (related_data #>> '{manager_info,id}') || ' ' || "
                     "(related_data #>> '{manager_info,name}') || ' ' || building_id::text "
                     "FROM internal.activity_log WHERE notification_type = 'manager_reassignment'"),
              f.managerUser.id + " " + f.managerUser.id + " Mehmet Yönetici " + f.cinar);
    // The building's own manager reads it in his feed.
    const QJsonArray feed =
        reassignCall(f.backend, f.customer, "manager-operations", "getRecentActivities", {}).value("activities").toArray();
    // Searches by title instead of taking the first entry, so other activities in the feed do not
    // disturb the test.
    EXPECT_TRUE(std::any_of(feed.begin(), feed.end(), [](const QJsonValue& a) {
        return a.toObject().value("title").toString() == "Bina Yöneticisi Değiştirildi";
    }));

    // An entry about a building that does not exist is refused.
    QJsonObject unknown = data;
    // A well-formed UUID, so the entry can only be refused because no such building exists, not
    // because of the id's format.
    unknown.insert("entity_id", "00000000-0000-4000-8000-000000000000");
    EXPECT_FALSE(reassignCall(f.backend, f.manager, "manager-operations", "createActivity", unknown)
                     .value("success")
                     .toBool(true));
}
