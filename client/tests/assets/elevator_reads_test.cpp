/*
 * Runs the elevator reads of SupabaseElevatorService against a test backend and checks both what
 * they return and which requests they made. The fixture fills the tables, signs in as a manager
 * and clears the request record. Each test then makes a function fail, refuse or answer oddly,
 * waits for a read, and compares ids, names or failure texts. Request counts show the route taken:
 * the function, a table read or another function. Counts run from the last clearRequests, while
 * faults stay until they are cleared or replaced, so the order of steps within a test matters.
 */
#include "asset_backend.h"

#include "services/core/backend_errors.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/wait_for.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Keeps the order of the list, so it serves the checks where order counts; the other checks
// compare through sortedIds.
QStringList elevatorIds(const QList<Elevator>& elevators)
{
    QStringList ids;
    for (const Elevator& e : elevators)
        ids.append(e.id);
    return ids;
}

// A customer's building with a block and four elevators (one out of
// service, one out of maintenance), a second building, and a technician
// who has both buildings on the profile.
class ElevatorReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        customer = b.server.createUser("buildingManager");
        building =
            b.addRow("buildings", {{"name", "Çınar Apartmanı"}, {"district", "Kadıköy"}, {"manager_id", customer.id}});
        other = b.addRow("buildings", {{"name", "Lale Sitesi"}});
        const QString block = b.addRow("blocks", {{"building_id", building}, {"name", "A Blok"}});
        labelled = b.addRow("elevators", {{"building_id", building},
                                          {"block_id", block},
                                          {"custom_label", "Ana"},
                                          {"serial_number", "4521"},
                                          {"label_color", "green"}});
        unlabelled = b.addRow("elevators", {{"building_id", building}, {"serial_number", "4522"}});
        stopped =
            b.addRow("elevators", {{"building_id", building}, {"custom_label", "Servis"}, {"status", "outOfService"}});
        excluded = b.addRow("elevators",
                            {{"building_id", building}, {"custom_label", "Yük"}, {"include_in_maintenance", false}});
        elsewhere = b.addRow("elevators", {{"building_id", other}, {"custom_label", "Lale 1"}});
        technician = b.server.createUser("technician");
        // The read by technician falls back on this list of buildings when its function gives no
        // answer, so both buildings have to be on it for elsewhere to be found.
        b.server.sql("UPDATE public.profiles SET building_ids = ARRAY[$1, $2] WHERE id = $3::uuid",
                     {building.toUtf8(), other.toUtf8(), technician.id.toUtf8()});
        b.signIn("manager");
        // Drops the requests made while setting up and signing in; tests that expect no request,
        // or exactly one, count from here.
        b.server.clearRequests();
    }

    // Declared before the service, which is built from its client and functions: members are built
    // in this order and destroyed in reverse.
    AssetBackend b;
    SupabaseElevatorService elevators{b.client, b.functions};
    backend::testing::TestUser customer, technician;
    QString building, other, labelled, unlabelled, stopped, excluded, elsewhere;
};

} // namespace

TEST_F(ElevatorReadsTest, SingleElevatorOrTheNotFoundElevator)
{
    const Elevator e = test::waitFor(elevators.getElevator(labelled));
    EXPECT_EQ(e.id, labelled);
    EXPECT_EQ(e.buildingName, "Çınar Apartmanı");
    EXPECT_EQ(e.district, "Kadıköy");
    // Made from the block name and the serial number; the custom label "Ana" does not appear in
    // it.
    EXPECT_EQ(e.name, "A Blok Asansör 4521");
    EXPECT_EQ(e.labelColor, LabelColor::green);

    const QString missingId = "missing-elevator";
    const Elevator missing = test::waitFor(elevators.getElevatorById(missingId));
    // An unknown id does not fail the read. The result carries the id that was asked for, and the
    // name is what marks it as not found.
    EXPECT_EQ(missing.id, missingId);
    EXPECT_EQ(missing.name, "Error: Elevator Not Found");
    // a read the server did not answer is no elevator that is not there (its
    // empty building gave a false reason further on): it fails, saying so
    b.failAction("elevator-operations", "getElevator");
    EXPECT_TRUE(failureText(elevators.getElevatorById(labelled)).contains(NoAnswerText::serverFailure(500)));
}

TEST_F(ElevatorReadsTest, ListsAndTheirFallbacks)
{
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevators())),
              sortedList({labelled, unlabelled, stopped, excluded, elsewhere}));
    // Leaves out stopped for its status and excluded for its include_in_maintenance flag, so two
    // of the five rows go.
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getActiveElevators())), sortedList({labelled, unlabelled, elsewhere}));
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevatorsByBuilding(building))),
              sortedList({labelled, unlabelled, stopped, excluded}));
    // The customer is tied to the elevators through the building's manager_id; the second building
    // has none, so elsewhere is not in this list.
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getCustomerElevators(customer.id))),
              sortedList({labelled, unlabelled, stopped, excluded}));
    EXPECT_EQ(b.server.tableRequests("elevators").size(), 0);

    // a refusal, with 200 or 400, is final: its words, no other read
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("elevator-operations", "getActiveElevators", "Asansörler okunamaz", status);
        b.failAction("elevator-operations", "getElevatorsByBuilding", "Asansörler okunamaz", status);
        b.server.clearRequests();
        // This read puts its own words before the server's, while the two reads by building pass
        // the refusal on unchanged.
        EXPECT_EQ(failureText(elevators.getActiveElevators()), "Failed to get active elevators: Asansörler okunamaz");
        EXPECT_EQ(failureText(elevators.getElevatorsByBuilding(building)), "Asansörler okunamaz");
        // The refusal set for getElevatorsByBuilding shows up here too: both methods call the same
        // action.
        EXPECT_EQ(failureText(elevators.getBuildingElevators(building)), "Asansörler okunamaz");
        EXPECT_EQ(b.calls("elevator-operations", "getElevators"), 0);
        EXPECT_EQ(b.server.tableRequests("elevators").size(), 0);
    }
    b.server.faults().clearAll();
    b.server.clearRequests();

    b.failAction("elevator-operations", "getActiveElevators");
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getActiveElevators())), sortedList({labelled, unlabelled, elsewhere}));
    b.failAction("elevator-operations", "getElevatorsByBuilding");
    const QList<Elevator> direct = test::waitFor(elevators.getElevatorsByBuilding(building));
    EXPECT_EQ(sortedIds(direct), sortedList({labelled, unlabelled, stopped, excluded}));
    EXPECT_EQ(direct[0].buildingName, "Çınar Apartmanı");
    // Counted over both fallbacks above. One request means that just one of them read the
    // elevators table and the other got its rows another way.
    EXPECT_EQ(b.server.tableRequests("elevators").size(), 1);

    // getElevators has no fallback
    b.failAction("elevator-operations", "getElevators", "Bakımda", 200);
    EXPECT_EQ(failureText(elevators.getElevators()), "Exception: Failed to get elevators: Bakımda");
    b.server.faults().clearAll();
    // A success without a list under "elevators" is a failure of format, not an empty result.
    b.answerAction("elevator-operations", "getElevators", {{"success", true}});
    EXPECT_EQ(failureText(elevators.getElevators()), "Exception: Invalid response format from Edge Function");

    b.failAction("customer-operations", "getCustomerElevators");
    // Unlike the reads above, this one turns a function failure into an empty list, so its caller
    // sees no difference from a customer without elevators.
    EXPECT_TRUE(test::waitFor(elevators.getCustomerElevators(customer.id)).isEmpty());
}

TEST_F(ElevatorReadsTest, BuildingElevatorsFromTheTableInLabelOrder)
{
    b.failAction("elevator-operations", "getElevatorsByBuilding");
    const QList<Elevator> rows = test::waitFor(elevators.getBuildingElevators(building));
    // labels descending, the unlabelled elevator last; the block names the labelled one
    EXPECT_EQ(elevatorIds(rows), (QStringList{excluded, stopped, labelled, unlabelled}));
    EXPECT_EQ(rows[2].name, "A Blok Asansör 4521");
    EXPECT_EQ(rows[3].buildingName, "Çınar Apartmanı");
    const auto read = b.server.tableRequests("elevators");
    ASSERT_EQ(read.size(), 1);
    // PostgreSQL puts nulls first in a descending sort, so without nullslast the unlabelled
    // elevator would lead the list.
    EXPECT_EQ(read[0].queryValue("order"), "custom_label.desc.nullslast");

    // the active ones on fallback leave out the stopped and the excluded elevator
    b.failAction("elevator-operations", "getActiveElevatorsByBuilding");
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getActiveElevatorsByBuilding(building))),
              sortedList({labelled, unlabelled}));
    // a fallback that fails is a failure, not an empty list
    b.server.sql("ALTER TABLE public.elevators RENAME TO elevators_away");
    const QString failed = failureText(elevators.getActiveElevatorsByBuilding(building));
    // 42P01 is PostgreSQL's code for an undefined table. Finding it in the text shows that the
    // fallback did reach the table and that its error was passed on.
    EXPECT_TRUE(failed.contains("42P01")) << failed.toStdString();
    b.server.sql("ALTER TABLE public.elevators_away RENAME TO elevators");
    // a refusal is final
    b.server.faults().clearAll();
    b.answerAction("elevator-operations", "getActiveElevatorsByBuilding", {{"success", false}, {"error", "Bakımda"}});
    b.server.clearRequests();
    // The reply came, but with success false, so the table is not asked although it has its name
    // back and could answer.
    EXPECT_EQ(failureText(elevators.getActiveElevatorsByBuilding(building)), "Bakımda");
    EXPECT_TRUE(b.server.tableRequests("elevators").isEmpty());
}

TEST_F(ElevatorReadsTest, IdsInChunksOf500)
{
    EXPECT_TRUE(test::waitFor(elevators.getElevatorsByIds({})).isEmpty());
    // An empty list of ids is settled without any request, not even one with an empty chunk.
    EXPECT_TRUE(b.server.requests().isEmpty());

    // 1 + 999 + 1 = 1001 ids, which makes chunks of 500, 500 and 1. The two ids that exist are the
    // first and the last, so the outer chunks each give one elevator.
    QStringList ids{labelled};
    for (int i = 1; i < 1000; ++i)
        ids.append(QStringLiteral("absent-%1").arg(i));
    ids.append(elsewhere);
    const QList<Elevator> found = test::waitFor(elevators.getElevatorsByIds(ids));
    // Ids that are not found are simply left out, where getElevatorById would give a not-found
    // elevator, and the results follow the order of the chunks.
    EXPECT_EQ(elevatorIds(found), (QStringList{labelled, elsewhere}));
    const QList<QJsonObject> calls = b.server.functionCalls("elevator-operations", "getElevatorsByIds");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].value("data").toObject().value("elevatorIds").toArray().size(), 500);
    EXPECT_EQ(calls[1].value("data").toObject().value("elevatorIds").toArray().size(), 500);
    EXPECT_EQ(calls[2].value("data").toObject().value("elevatorIds").toArray(), QJsonArray{elsewhere});
}

// A chunk that gets no answer is read from the table under its row rules,
// the other chunks as the function gave them; a refused chunk fails the read
// with its words.
TEST_F(ElevatorReadsTest, AChunkWithoutAnAnswerIsReadFromTheTableAndARefusedOneIsFinal)
{
    // Shared by the test and the handler, which holds its own copies of the pointers. They are
    // atomic because the handler may run on another thread than the test.
    auto answered = std::make_shared<std::atomic<int>>(0);
    auto refuse = std::make_shared<std::atomic<bool>>(false);
    const auto standard = backend::FunctionRegistry::standard();
    // A bare pointer found through the registry, so the handler captures standard beside it. Calls
    // that are not meant to fail are passed on to this real action.
    const backend::Action* real = standard->find("elevator-operations")->find("getElevatorsByIds");
    b.handleAction("elevator-operations", "getElevatorsByIds",
                   [answered, refuse, real, standard](backend::FunctionCall& call) -> QJsonObject {
                       // Counts the calls and picks out the second one. The test sets the count
                       // back to zero before its second round, so that the same call is hit again.
                       if (++*answered == 2) {
                           if (*refuse)
                               return QJsonObject{{"success", false}, {"error", "Zaman aşımı"}};
                           throw backend::FunctionError("Gateway Timeout", 504);
                       }
                       return real->handler(call);
                   });
    // 501 ids make two chunks: 500 with labelled at index 7, and then elsewhere alone.
    QStringList ids;
    for (int i = 0; i < 500; ++i)
        ids.append(i == 7 ? labelled : QStringLiteral("absent-%1").arg(i));
    ids.append(elsewhere);
    b.server.clearRequests();
    const QList<Elevator> found = test::waitFor(elevators.getElevatorsByIds(ids));
    EXPECT_EQ(elevatorIds(found), (QStringList{labelled, elsewhere}));
    // One elevator comes from the function and one from the table, yet both have their block or
    // building name filled in.
    EXPECT_EQ(found[0].name, "A Blok Asansör 4521");
    EXPECT_EQ(found[1].buildingName, "Lale Sitesi");
    EXPECT_EQ(b.server.tableRequests("elevators").size(), 1);
    // The unanswered chunk is read in one table request, not id by id through getElevator.
    EXPECT_EQ(b.calls("elevator-operations", "getElevator"), 0);

    *answered = 0;
    *refuse = true;
    b.server.clearRequests();
    EXPECT_EQ(failureText(elevators.getElevatorsByIds(ids)), "Failed to get elevators by IDs: Zaman aşımı");
    EXPECT_TRUE(b.server.tableRequests("elevators").isEmpty());
}

TEST_F(ElevatorReadsTest, TechnicianElevatorsThroughTheFunctionOrTheBuildings)
{
    b.server.sql("UPDATE public.elevators SET is_active = false WHERE id = $1", {excluded.toUtf8()});
    // The elevator out of service stays in this list, unlike in getActiveElevators; the one left
    // out is now inactive as well as excluded from maintenance.
    const QStringList active = sortedList({labelled, unlabelled, stopped, elsewhere});
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevatorsByTechnician(technician.id))), active);
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevatorsByTechnicianBatch(technician.id))), active);

    // a refusal is final
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        b.failAction("elevator-operations", "getActiveElevatorsByTechnician", "Bakımda", status);
        b.server.clearRequests();
        EXPECT_EQ(failureText(elevators.getElevatorsByTechnician(technician.id)), "Bakımda");
        // The profile read is the first step of the building-based way, so zero calls show that it
        // was never begun.
        EXPECT_EQ(b.calls("customer-operations", "getUser"), 0);
    }

    // no answer: the building-based way: the profile, one id read per building, then the batch read
    b.failAction("elevator-operations", "getActiveElevatorsByTechnician", "Bakımda", 503);
    // The words are the same as in the loop above; it is the 503 that makes this no answer instead
    // of a refusal.
    b.server.clearRequests();
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevatorsByTechnician(technician.id))), active);
    EXPECT_EQ(b.calls("customer-operations", "getUser"), 1);
    // One id read for each of the technician's two buildings; the elevators themselves come from
    // the single getElevatorsByIds call.
    EXPECT_EQ(b.server.tableRequests("elevators").size(), 2);
    EXPECT_EQ(b.calls("elevator-operations", "getElevatorsByIds"), 1);

    // the batch read failing falls back to the above
    b.failAction("elevator-operations", "getElevatorsByTechnicianBatch");
    // The 503 set above still stands, so this read passes through both failing functions before
    // the buildings give the result.
    EXPECT_EQ(sortedIds(test::waitFor(elevators.getElevatorsByTechnicianBatch(technician.id))), active);

    // a technician without buildings: empty after the profile read, no table read
    const auto newcomer = b.server.createUser("technician");
    b.server.clearRequests();
    // Goes the building-based way too, under the same 503, and ends there because the profile
    // names no building.
    EXPECT_TRUE(test::waitFor(elevators.getElevatorsByTechnician(newcomer.id)).isEmpty());
    EXPECT_EQ(b.calls("customer-operations", "getUser"), 1);
    EXPECT_TRUE(b.server.tableRequests("elevators").isEmpty());
}

TEST_F(ElevatorReadsTest, BuildingManagersSeeOnlyTheirElevators)
{
    // A backend of its own, since the fixture's is signed in as a manager. The sign-in comes first
    // because the first building needs the user's id as its manager_id.
    AssetBackend own;
    const auto manager = own.signIn("buildingManager");
    const QString mine = own.addRow("buildings", {{"name", "Benim"}, {"manager_id", manager.id}});
    const QString theirs = own.addRow("buildings", {{"name", "Başkası"}});
    const QString myElevator = own.addRow("elevators", {{"building_id", mine}});
    const QString theirElevator = own.addRow("elevators", {{"building_id", theirs}});
    SupabaseElevatorService asCustomer{own.client, own.functions};
    EXPECT_EQ(elevatorIds(test::waitFor(asCustomer.getElevators())), QStringList{myElevator});
    // Another manager's elevator reads exactly like an id that does not exist; the caller gets no
    // sign that the row is there.
    EXPECT_EQ(test::waitFor(asCustomer.getElevator(theirElevator)).name, "Error: Elevator Not Found");
}
