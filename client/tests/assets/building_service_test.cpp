/*
 * Runs SupabaseBuildingService against the backend that AssetBackend provides and checks both what
 * callers get and which requests were sent. The question that returns in most tests is the path of
 * a call: the edge function is asked first, and for some calls the table steps in, but just when
 * the function gave no answer. failAction and answerAction set the outcome of one action, which
 * holds for later calls until it is replaced or cleared; the recorded requests then show whether
 * the table was touched. The last test drives the live list through fake channels and a fake
 * supervisor.
 */
#include "asset_backend.h"
#include "realtime_fakes.h"

#include "services/core/backend_errors.h"
#include "services/supabase/supabase_building_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A small firm: a building manager with two active buildings, one of them a
// technician's, and an inactive building; a manager signed in.
class BuildingServiceTest : public ::testing::Test {
protected:
    // The order matters: the building rows need the customer's id, and the technician's profile
    // needs the ids of the rows.
    void SetUp() override
    {
        // These profile fields come back through the manager tests, so a change here has to be
        // made there too.
        customer = b.server.createUser(
            "buildingManager", {}, {}, "Ayşe Yılmaz",
            {{"customer_code", "C-7"}, {"phone", "05321234567"}, {"identity_number", "12345678901"}});
        technician = b.server.createUser("technician");
        first = b.addRow("buildings", {{"name", "Çınar Apartmanı"},
                                       {"district", "Kadıköy"},
                                       {"province", "İstanbul"},
                                       {"manager_id", customer.id},
                                       {"tax_number", "1234567890"}});
        // The status is "pending" but the building is not switched off. It counts as active for
        // getActiveBuildings, yet drops out where the status must be "active", so this row tells
        // the two meanings apart.
        second = b.addRow("buildings", {{"name", "Lale Sitesi"}, {"manager_id", customer.id}, {"status", "pending"}});
        // It has no manager_id, which makes it the case for a building without a manager as well
        // as the inactive one.
        closed = b.addRow("buildings", {{"name", "Eski Han"}, {"is_active", false}, {"status", "inactive"}});
        // The profile lists all three buildings, the closed one too, so a read that starts from
        // the profile has to filter by itself.
        b.server.sql("UPDATE public.profiles SET building_ids = ARRAY[$1, $2, $3] WHERE id = $4::uuid",
                     {first.toUtf8(), second.toUtf8(), closed.toUtf8(), technician.id.toUtf8()});
        // The id of this user is expected later as changed_by in the status history.
        manager = b.signIn("manager");
    }

    // Members are initialised in the order they are declared, so the backend and the elevator
    // service have to stand before the building service that is built from them.
    AssetBackend b;
    SupabaseElevatorService elevators{b.client, b.functions};
    SupabaseBuildingService buildings{b.client, b.functions, elevators};
    backend::testing::TestUser customer, technician, manager;
    QString first, second, closed;
};

} // namespace

TEST_F(BuildingServiceTest, ReadsThroughTheFunctionAndTheTable)
{
    // The lists are compared by sorted ids, so this test says nothing about the order the service
    // returns.
    const QList<Building> active = test::waitFor(buildings.getActiveBuildings());
    EXPECT_EQ(sortedIds(active), sortedList({first, second}));
    const auto cinar = std::find_if(active.begin(), active.end(), [&](const Building& x) { return x.id == first; });
    // Fatal, because the lines below dereference the iterator.
    ASSERT_NE(cinar, active.end());
    EXPECT_EQ(cinar->name, "Çınar Apartmanı");
    EXPECT_EQ(cinar->taxNumber, QString("1234567890"));
    ASSERT_TRUE(cinar->manager);
    EXPECT_EQ(cinar->manager->fullName, "Ayşe Yılmaz");
    EXPECT_EQ(cinar->manager->customerCode, "C-7");

    EXPECT_EQ(sortedIds(test::waitFor(buildings.getBuildings())), sortedList({first, second, closed}));
    // This read goes by the status text, so the pending building is not in it.
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getBuildingsByStatus("inactive"))), QStringList{closed});
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getBuildingsByIds({second, closed}))), sortedList({second, closed}));
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getActiveBuildingsByCustomer(customer.id))),
              sortedList({first, second}));
    EXPECT_EQ(test::waitFor(buildings.getBuilding(first)).district, "Kadıköy");
    EXPECT_EQ(test::waitFor(buildings.getBuildingDetails(closed)).status, "inactive");

    // The reads above were recorded too; without clearing them the check for no requests could not
    // hold. An empty id list is answered without asking the backend at all.
    b.server.clearRequests();
    EXPECT_TRUE(test::waitFor(buildings.getBuildingsByIds({})).isEmpty());
    EXPECT_TRUE(b.server.requests().isEmpty());
}

// Only a read that got no answer goes to the table; a refusal, with 200 or
// 400, is final and its words reach the caller.
TEST_F(BuildingServiceTest, FallsBackToTheTableOnlyWhenTheFunctionGivesNoAnswer)
{
    // A refusal can arrive as a 200 whose body carries the error or as a 400. Both must be treated
    // alike, so the same checks run for each.
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("building-operations", "getActiveBuildings", "Binalar okunamaz", status);
        // getBuilding and getBuildingDetails both call this action, so a single fault reaches both
        // methods.
        b.failAction("building-operations", "getBuildingDetails", "Bina okunamaz", status);
        b.server.clearRequests();
        EXPECT_EQ(failureText(buildings.getActiveBuildings()), "Binalar okunamaz");
        EXPECT_EQ(failureText(buildings.getBuilding(second)), "Bina okunamaz");
        EXPECT_EQ(failureText(buildings.getBuildingDetails(first)), "Bina okunamaz");
        EXPECT_EQ(b.tableReads("buildings"), 0);
    }
    // Without a text and a status the action fails as a server error, which counts as no answer.
    // These faults replace the refusals left by the loop.
    b.failAction("building-operations", "getActiveBuildings");
    b.failAction("building-operations", "getBuildingDetails");
    b.server.clearRequests();
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getActiveBuildings())), sortedList({first, second}));
    EXPECT_EQ(test::waitFor(buildings.getBuilding(second)).name, "Lale Sitesi");
    EXPECT_EQ(test::waitFor(buildings.getBuildingDetails(first)).name, "Çınar Apartmanı");
    // Three calls, each with one table read after its failed function call: 3 in total.
    EXPECT_EQ(b.tableReads("buildings"), 3);

    // a building that is not there fails in the table read too
    const QString missing = failureText(buildings.getBuilding("00000000-0000-4000-8000-000000000000"));
    // PGRST116 is PostgREST's code for a request for a single row that did not find exactly one.
    // The function is still failing here, so the code can come from the table read alone.
    EXPECT_TRUE(missing.contains("PGRST116")) << missing.toStdString();
}

// An answer is never routed around, also one the program cannot use: it
// fails with what it said, and the table is not read.
TEST_F(BuildingServiceTest, SingleBuildingAnswersThatAreNoBuildingFail)
{
    // The real row is used so that the first case carries a usable building and fails for nothing
    // but its null success.
    const QJsonObject stored =
        b.sqlJson("SELECT to_jsonb(b) FROM public.buildings b WHERE id = $1::uuid", {first.toUtf8()}).toObject();
    // The two methods word a missing building differently, so each case holds one expected text
    // per method. Where success is not true they agree.
    struct {
        const char* name;
        QJsonObject reply;
        const char* details;  // getBuildingDetails' failure
        const char* building; // getBuilding's failure
    } const cases[] = {
        {"building without success", {{"success", QJsonValue()}, {"building", stored}},
         "Edge function returned unsuccessful result", "Edge function returned unsuccessful result"},
        {"success without building", {{"success", true}}, "Exception: Invalid response format from Edge Function",
         "Exception: Invalid building in Edge Function response"},
        {"refusal without error", {{"success", false}}, "Edge function returned unsuccessful result",
         "Edge function returned unsuccessful result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.answerAction("building-operations", "getBuildingDetails", c.reply);
        b.server.clearRequests();
        EXPECT_EQ(failureText(buildings.getBuildingDetails(first)), c.details);
        EXPECT_EQ(failureText(buildings.getBuilding(first)), c.building);
        // Even for a reply with success true and no building, the table, which does hold this row,
        // is left alone.
        EXPECT_EQ(b.tableReads("buildings"), 0);
    }
}

TEST_F(BuildingServiceTest, CustomerBuildingsFailWithoutFallback)
{
    // The refusal gets a prefix here, unlike in getActiveBuildings, where the function's words
    // arrive bare.
    b.failAction("building-operations", "getActiveBuildingsByCustomer", "Müşteri bulunamadı", 200);
    EXPECT_EQ(failureText(buildings.getActiveBuildingsByCustomer(customer.id)),
              "Failed to get active buildings: Müşteri bulunamadı");
    // The refusal is taken away first, so that the next call meets the prepared answer.
    b.server.faults().clearAll();
    b.answerAction("building-operations", "getActiveBuildingsByCustomer", {{"success", true}});
    EXPECT_EQ(failureText(buildings.getActiveBuildingsByCustomer(customer.id)),
              "Exception: Invalid response format from Edge Function");
    // an element that is no building is left out, the others are listed
    b.answerAction("building-operations", "getActiveBuildingsByCustomer",
                   {{"success", true}, {"buildings", QJsonArray{"not a building", QJsonObject{{"id", "b9"}, {"name", "Lale"}}}}});
    const QList<Building> listed = test::waitFor(buildings.getActiveBuildingsByCustomer(customer.id));
    // Fatal, because the next line reads element 0. The array held a text and an object, and the
    // object alone became a building.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, "b9");
    // The requests were not cleared in this test, so the count covers all three calls.
    EXPECT_EQ(b.tableReads("buildings"), 0);
}

TEST_F(BuildingServiceTest, TechnicianBuildingsFromTheFunctionOrTheProfile)
{
    // The technician is now tied to the first building in two places, the building's own column
    // and the profile's list, so both paths have something to find.
    b.server.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid WHERE id = $2::uuid",
                 {technician.id.toUtf8(), first.toUtf8()});
    // the function takes buildings with the status "active" only
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getActiveBuildingsByTechnician(technician.id))), QStringList{first});

    b.failAction("building-operations", "getActiveBuildingsByTechnician");
    // the fallback reads the profile's buildings; only the active ones, and the
    // status filter only for the active read
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getActiveBuildingsByTechnician(technician.id))), QStringList{first});
    // The profile lists three ids. The active read drops the closed and the pending building and
    // leaves one; this read drops the closed one alone and leaves two.
    EXPECT_EQ(sortedIds(test::waitFor(buildings.getBuildingsByTechnician(technician.id))), sortedList({first, second}));
    const QList<backend::testing::RecordedRequest> reads = b.server.tableRequests("buildings");
    ASSERT_FALSE(reads.isEmpty());
    // The ids above are sorted by the test, so the order the service asks for can be seen only in
    // the query itself.
    EXPECT_EQ(reads.last().queryValue("order"), "name.desc.nullslast");

    // no buildings on the profile: no table read at all
    const backend::testing::TestUser newcomer = b.server.createUser("technician");
    // The action still fails from above, so this call takes the profile path. The one getUser call
    // shows that the profile was read and found empty.
    b.server.clearRequests();
    EXPECT_TRUE(test::waitFor(buildings.getActiveBuildingsByTechnician(newcomer.id)).isEmpty());
    EXPECT_EQ(b.calls("customer-operations", "getUser"), 1);
    EXPECT_EQ(b.tableReads("buildings"), 0);
    // a failing profile read is a failure, not an empty list
    b.failAction("customer-operations", "getUser");
    // With no answer the text is the general server failure behind "Exception: "; with a refusal,
    // as below, the function's own words come through unchanged.
    EXPECT_EQ(failureText(buildings.getBuildingsByTechnician(technician.id)),
              "Exception: " + NoAnswerText::serverFailure(500));
    b.failAction("customer-operations", "getUser", "Profil okunamaz", 400);
    EXPECT_EQ(failureText(buildings.getBuildingsByTechnician(technician.id)), "Profil okunamaz");

    // the function's refusal is final: neither the profile nor the table is read
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("building-operations", "getActiveBuildingsByTechnician", "Teknisyen yok", status);
        b.server.clearRequests();
        // The profile action is still set to fail with other words, so a call that strayed there
        // would show in the text as well as in the count.
        EXPECT_EQ(failureText(buildings.getActiveBuildingsByTechnician(technician.id)), "Teknisyen yok");
        EXPECT_EQ(b.calls("customer-operations", "getUser"), 0);
        EXPECT_EQ(b.tableReads("buildings"), 0);
    }
}

TEST_F(BuildingServiceTest, BuildingManagerFromTheFunction)
{
    const std::optional<Customer> found = test::waitFor(buildings.getBuildingManager(first));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, customer.id);
    EXPECT_EQ(found->fullName, "Ayşe Yılmaz");
    EXPECT_EQ(found->customerCode, "C-7");
    EXPECT_EQ(found->phone, "05321234567");
    EXPECT_EQ(found->identityNumber, "12345678901");
    // No title was given when the user was created; this is the same title a manager row without
    // one gets in BuildingRows.
    EXPECT_EQ(found->title, "Site Yöneticisi");

    EXPECT_FALSE(test::waitFor(buildings.getBuildingManager(closed))); // no manager

    // fullName is the name expected, and nullopt means that no manager at all is expected. A
    // missing name still gives a manager called "Unknown", while a name that is no text, or a
    // refusal, discards the manager even though an id is there.
    struct {
        const char* name;
        QJsonObject reply;
        std::optional<QString> fullName;
    } const cases[] = {
        {"no name",
         {{"success", true}, {"manager", QJsonObject{{"hasManager", true}, {"id", "m1"}}}},
         QString("Unknown")},
        {"a name that is not text",
         {{"success", true}, {"manager", QJsonObject{{"id", "m1"}, {"name", 5}}}},
         std::nullopt},
        {"refused", {{"success", false}, {"manager", QJsonObject{{"id", "m1"}}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.answerAction("building-operations", "getBuildingManager", c.reply);
        const std::optional<Customer> read = test::waitFor(buildings.getBuildingManager(first));
        // Turning the customer into an optional name lets one comparison cover both whether a
        // manager came back and what it is called.
        EXPECT_EQ(read ? std::optional(read->fullName) : std::nullopt, c.fullName);
    }
    b.failAction("building-operations", "getBuildingManager");
    // No answer reads as no manager here instead of a failure, so a caller can't tell the two
    // apart from the result.
    EXPECT_FALSE(test::waitFor(buildings.getBuildingManager(first)));
}

TEST_F(BuildingServiceTest, EditSendsTheBuildingAndNothingElse)
{
    // The edit starts from the stored building, so the fields that are not touched below go back
    // as they were read.
    Building edited = test::waitFor(buildings.getBuilding(second));
    edited.name = "Lale Sitesi B";
    edited.district = "Üsküdar";
    edited.province = "İstanbul";
    edited.type = BuildingType::office;
    edited.numberOfFloors = 9;
    // A cleared value and one that is not sent are different things: the checks below want an
    // explicit null for this field, so that the stored number is erased.
    edited.taxNumber.reset();
    edited.taxOffice = "Kadıköy VD";
    edited.isActive = false; // the edit form's status switch
    test::waitFor(buildings.updateBuilding(edited));

    const QList<QJsonObject> sent = b.server.functionCalls("building-operations", "updateBuilding");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject data = sent[0].value("data").toObject();
    // The names change on the way out: district is sent as city and province as state. The test
    // sets neither country nor zipCode, yet both are in the payload.
    EXPECT_EQ(data.value("city"), "Üsküdar");
    EXPECT_EQ(data.value("state"), "İstanbul");
    EXPECT_EQ(data.value("country"), "Turkey");
    EXPECT_EQ(data.value("zipCode"), "00000");
    EXPECT_EQ(data.value("type"), "office");
    // isNull() is false for a missing key, because QJsonObject gives Undefined there, so this
    // proves that the key was sent with a null.
    EXPECT_TRUE(data.value("taxNumber").isNull());
    // The tax office was set on the building and is still left out of the payload. The latitude,
    // which has no value, is left out too instead of being sent as null.
    EXPECT_FALSE(data.contains("taxOffice"));
    EXPECT_FALSE(data.contains("latitude"));

    const QJsonObject row = b.row("buildings", second);
    EXPECT_EQ(row.value("name"), "Lale Sitesi B");
    EXPECT_EQ(row.value("number_of_floors"), 9);
    EXPECT_EQ(row.value("type"), "office");
    EXPECT_TRUE(row.value("tax_number").isNull());
    EXPECT_EQ(data.value("isActive"), false);
    EXPECT_EQ(row.value("is_active"), false);
    // The row started as "pending" and the test changed only the flag, so the stored status
    // followed isActive.
    EXPECT_EQ(row.value("status"), "inactive");
}

TEST_F(BuildingServiceTest, ChangesFailOnErrorsAndOnRefusals)
{
    test::waitFor(buildings.deactivateBuilding(first, "Sözleşme bitti"));
    QJsonObject row = b.row("buildings", first);
    EXPECT_EQ(row.value("is_active"), false);
    EXPECT_EQ(row.value("status"), "inactive");
    EXPECT_EQ(row.value("deactivation_reason"), "Sözleşme bitti");
    test::waitFor(buildings.reactivateBuilding(first));
    EXPECT_EQ(b.row("buildings", first).value("is_active"), true);
    // both changes stand in the building's status history, by the signed-in manager
    EXPECT_EQ(b.sqlJson("SELECT jsonb_agg(jsonb_build_array(new_is_active, changed_by) ORDER BY changed_at) "
                        "FROM public.entity_status_history WHERE entity_id = $1 AND entity_type = 'building'",
                        {first.toUtf8()}),
              (QJsonArray{QJsonArray{false, manager.id}, QJsonArray{true, manager.id}}));

    // run builds the task when it is called. A QCoro task starts running as soon as it is created,
    // so one kept in this table would have sent its request before the reply was in place.
    struct {
        const char* action;
        QJsonObject reply;
        std::function<QCoro::Task<void>()> run;
        QString failure;
    } const cases[] = {
        {"deactivateBuilding",
         {{"success", false}},
         [&] { return buildings.deactivateBuilding(first, "neden"); },
         "Exception: Failed to deactivate building: Edge function returned unsuccessful result"},
        {"deactivateBuilding",
         {{"success", false}, {"error", "Bina kilitli"}},
         [&] { return buildings.deactivateBuilding(first, "neden"); },
         "Exception: Failed to deactivate building: Bina kilitli"},
        {"activateBuilding",
         {{"success", false}},
         [&] { return buildings.reactivateBuilding(first); },
         "Exception: Failed to reactivate building: Edge function returned unsuccessful result"},
        {"updateBuilding",
         {{"success", false}},
         [&] { return buildings.updateBuilding(Building()); },
         "Exception: Failed to update building: Edge function returned unsuccessful result"},
        {"updateBuilding",
         {{"error", "Ad gerekli"}},
         [&] { return buildings.updateBuilding(Building()); },
         "Exception: Failed to update building: Ad gerekli"},
    };
    // The replies are prepared, so the empty Building() used for the updates is never stored. A
    // reply with an error and no success key counts as a refusal as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        b.answerAction("building-operations", c.action, c.reply);
        EXPECT_EQ(failureText(c.run()), c.failure);
    }
    // The last real change was the reactivation, and the refused calls after it must not have
    // moved the flag.
    EXPECT_EQ(b.row("buildings", first).value("is_active"), true);
}

TEST_F(BuildingServiceTest, TechnicianChangeFallsBackToTheTable)
{
    test::waitFor(buildings.updateBuildingTechnician(first, technician.id));
    EXPECT_EQ(b.row("buildings", first).value("primary_technician_id"), technician.id);

    b.failAction("building-operations", "updateBuildingTechnician");
    // nullopt takes the technician off the building. With the function failing, the change has to
    // reach the row through the table.
    test::waitFor(buildings.updateBuildingTechnician(first, std::nullopt));
    const QList<QJsonObject> sent = b.server.functionCalls("building-operations", "updateBuildingTechnician");
    // The failed call is recorded too: sent[0] set the technician, sent[1] is the one that clears
    // it.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].value("data").toObject().value("technicianId").isNull());
    EXPECT_TRUE(b.row("buildings", first).value("primary_technician_id").isNull());
    // The fallback writes with a single PATCH. This count is the base for the check at the end of
    // the test.
    EXPECT_EQ(b.server.tableRequests("buildings", "PATCH").size(), 1);

    // the row rules keep a technician from changing the building: no silent success
    AssetBackend other;
    SupabaseElevatorService otherElevators{other.client, other.functions};
    SupabaseBuildingService asTechnician{other.client, other.functions, otherElevators};
    const QString building = other.addRow("buildings", {{"name", "Papatya"}});
    other.signIn("technician");
    const QString refused = failureText(asTechnician.updateBuildingTechnician(building, std::nullopt));
    // Only the prefix is fixed, since the words after it come from the backend.
    EXPECT_TRUE(refused.startsWith("Failed to update building technician: ")) << refused.toStdString();
    EXPECT_EQ(other.server.tableRequests("buildings", "PATCH").size(), 0) << "a refusal is not routed around";

    // a refusal with 200 or with 400, in the function's words; the table is not asked
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("building-operations", "updateBuildingTechnician", "Teknisyen pasif", status);
        EXPECT_EQ(failureText(buildings.updateBuildingTechnician(first, technician.id)),
                  "Failed to update building technician: Teknisyen pasif");
        // The call asked for a technician, so a column that is still null shows that nothing was
        // written on either path.
        EXPECT_TRUE(b.row("buildings", first).value("primary_technician_id").isNull());
        // Still the one PATCH from the fallback above; the recorded requests were not cleared in
        // between.
        EXPECT_EQ(b.server.tableRequests("buildings", "PATCH").size(), 1);
    }
}

TEST_F(BuildingServiceTest, LiveListAfterEveryChange)
{
    // Both fakes are declared before the service that gets pointers to them, so they are destroyed
    // after it.
    FakeRealtimeChannels channels;
    FakeRealtimeSupervisor supervisor;
    SupabaseBuildingService live{b.client, b.functions, elevators, &channels, &supervisor};
    // The subscription is made in the constructor, before anyone listens to the stream.
    ASSERT_EQ(channels.live().size(), 1);
    EXPECT_EQ(channels.live()[0].name, "public:buildings");
    EXPECT_EQ(channels.live()[0].changes.table, "buildings");
    EXPECT_EQ(channels.live()[0].changes.event, "*");
    ASSERT_TRUE(supervisor.registered.contains("buildings_channel"));

    // Two listeners on the same stream: each has to receive the list that follows a change.
    QList<QList<Building>> one, two;
    live.buildingStream().listen(nullptr, [&one](const QList<Building>& list) { one.append(list); });
    live.buildingStream().listen(nullptr, [&two](const QList<Building>& list) { two.append(list); });
    channels.reportChange();
    ASSERT_TRUE(waitUntil([&] { return one.size() == 1 && two.size() == 1; }));
    EXPECT_EQ(sortedIds(one[0]), sortedList({first, second, closed}));

    // A burst of changes (a bulk insert) is read twice, not once per change:
    // the read running, then one more that holds the last row.
    const qsizetype reads = b.server.tableRequests("buildings").size();
    for (int i = 0; i < 20; ++i)
        channels.reportChange();
    // The row is added after the twenty signals, when a read may already be under way without it.
    // The signal after it must lead to a read that holds the row.
    const QString late = b.addRow("buildings", {{"name", "Son Gelen"}});
    channels.reportChange();
    // One list from the first change plus two from the burst make three.
    ASSERT_TRUE(waitUntil([&] { return one.size() == 3; }));
    QTest::qWait(300); // room for reads that should not come
    // Twenty-one signals led to two reads. Fewer could lose the last row, more would mean that
    // signals are not gathered while a read runs.
    EXPECT_EQ(b.server.tableRequests("buildings").size(), reads + 2);
    EXPECT_EQ(one.size(), 3);
    EXPECT_TRUE(sortedIds(one.last()).contains(late));

    // re-creating the channel leaves one subscription
    supervisor.registered.value("buildings_channel")();
    supervisor.registered.value("buildings_channel")();
    EXPECT_EQ(channels.live().size(), 1);

    // a failing re-read goes to the supervisor, the stream stays silent
    b.server.sql("ALTER TABLE public.buildings RENAME TO buildings_away");
    channels.reportChange();
    ASSERT_TRUE(waitUntil([&] { return supervisor.errors.size() == 1; }));
    EXPECT_TRUE(supervisor.errors[0].startsWith("buildings_channel: "));
    // The list count stays at three: an empty list sent in place of the error would look to
    // listeners as if the firm had no buildings.
    EXPECT_EQ(one.size(), 3);
    b.server.sql("ALTER TABLE public.buildings_away RENAME TO buildings");
}
