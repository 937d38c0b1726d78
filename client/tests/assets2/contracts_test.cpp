/*
 * Runs the contract service and its caching facade against a test server and database, and checks
 * what they return, what they send and which rows they leave behind. The fixture seeds two
 * buildings, three elevators and three contracts, one of which replaces another, and each test
 * starts from those rows. A test signs a user in, then lets the real contract-operations function
 * answer, sets a reply for one action, or makes that action fail. Replies and faults outlast a
 * single call, so the order of steps within a test matters.
 */
#include "assets2_fixture.h"

#include "services/cache/data_cache_service.h"
#include "services/core/backend_errors.h"
#include "services/core/refusal_error.h"
#include "services/contract_service.h"
#include "services/supabase/supabase_contract_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <functional>

namespace {

using assets2_test::Assets2Test;
using assets2_test::failureOf;
using backend::testing::TestUser;

// Keeps the order of the list, so a comparison with an expected QStringList checks the sorting as
// well as the membership.
QStringList idsOf(const QList<Contract>& contracts)
{
    QStringList ids;
    for (const Contract& c : contracts)
        ids.append(c.id);
    return ids;
}


// Holds the seeded rows that the expected values below are counted from. Adding a contract, an
// elevator or a link here changes list sizes, fee sums and notice counts in several tests at once.
class ContractsTest : public Assets2Test {
protected:
    // C++ builds members in the order they are declared, and each service is handed the ones above
    // it: contracts takes elevators, and the facade takes contracts and cache. Reordering these
    // lines would pass on objects that are not built yet.
    SupabaseElevatorService elevators{client, functions};
    SupabaseContractService contracts{client, functions, elevators};
    DataCacheService cache;
    ContractService facade{client, functions, contracts, cache};

    // These initialisers run before the constructor body, which needs both building ids for its
    // elevators and contracts. Gül has a manager and a technician, while Lale has neither, so a
    // customer's own reads must leave Lale out.
    QString gul = building("Gül Apartmanı", &customer, &technician);
    QString lale = building("Lale Sitesi", nullptr, nullptr);
    QString older;  // Gül, created first, covers E-1 and (no longer) E-2
    QString newer;  // Gül, replaces the older one
    QString laleContract;

    // The order of inserts follows the references between rows: the newer contract embeds the id
    // of the older one, and a link needs its contract and its elevator to exist. The second
    // argument of contract() is a list of SQL assignments.
    ContractsTest()
    {
        // The fees differ so that a sum tells which elevators went into it: 1000 can only be E-1
        // alone, while E-1 and E-2 together would give 1500.
        elevator("E-1", gul, 1000);
        elevator("E-2", gul, 500);
        elevator("E-3", lale, 800);
        // The only contract written by the technician, which makes it the single hit of the author
        // reads. Its creation time of two days ago puts it last in lists sorted newest first.
        older = contract(gul, "created_at = now() - interval '2 days', created_by = '" + technician.id.toUtf8() + "'");
        newer = contract(gul, "created_at = now() - interval '1 day', original_contract_id = '" + older.toUtf8() +
                                  "', contract_start_date = now() - interval '10 days'");
        // With no customer, this contract appears in a manager's list but not in the customer's.
        // It also has no original contract, which the renewal case without an original relies on.
        laleContract = contract(lale, "customer_id = NULL, building_name = 'Lale'");
        link(older, "E-1");
        // The inactive link separates two rules: the older contract does not list E-2 among its
        // elevators in the role read, yet a search by elevator E-2 still finds the contract.
        link(older, "E-2", "inactive");
        link(newer, "E-1");
        link(newer, "E-2");
        link(laleContract, "E-3");
    }
};

TEST_F(ContractsTest, ReadsThroughTheFunctionAsTheCallerMaySee)
{
    signIn(manager);
    const QList<Contract> all = test::waitFor(contracts.getContracts());
    // Newest creation time first: Lale's contract is made without an explicit time, the newer one
    // is a day old and the older one two days. The index checks below depend on this order, so
    // at(2) is the older contract.
    EXPECT_EQ(idsOf(all), (QStringList{laleContract, newer, older}));
    EXPECT_EQ(all.at(2).elevatorIds, QStringList{"E-1"});
    EXPECT_EQ(all.at(1).elevatorIds, (QStringList{"E-1", "E-2"}));
    EXPECT_EQ(all.at(2).buildingName, "Gül Apartmanı");
    // the role read carries no data at all
    const QList<QJsonObject> bodies = server.functionCalls("contract-operations", "getContractsByRole");
    // Stops the test before first() is called on an empty list. The count has to be taken here,
    // because the customer case in the table below calls getContracts again and would raise it to
    // 2.
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first(), (QJsonObject{{"action", "getContractsByRole"}}));

    // Each read is wrapped in a lambda because a QCoro task starts running as soon as its method
    // is called. The loop can thus sign the user in first and start the request afterwards, under
    // that user's session.
    struct Case {
        const char* name;
        const TestUser* user;
        std::function<QCoro::Task<QList<Contract>>()> read;
        QStringList ids;
    } cases[] = {
        {"by building", &manager, [&] { return contracts.getContractsByBuilding(lale); }, {laleContract}},
        {"by author", &manager, [&] { return contracts.getContractsCreatedBy(technician.id); }, {older}},
        {"by elevator, any link", &technician, [&] { return contracts.getContractsByElevator("E-2"); }, {newer, older}},
        {"a customer sees their own only", &customer, [&] { return contracts.getContracts(); }, {newer, older}},
        {"by customer", &manager, [&] { return facade.getContractsByCustomer(customer.id); }, {newer, older}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        EXPECT_EQ(idsOf(test::waitFor(c.read())), c.ids);
    }
}

// A list is accepted only when the reply has both a true success and a contracts field. An error
// text from the backend ends up inside two prefixes, one from the inner check and one from the
// outer wrapper, and the facade passes the service's message on unchanged.
TEST_F(ContractsTest, RepliesWithoutContractsOrSuccessAreFailures)
{
    signIn(manager);
    struct Case {
        const char* name;
        QJsonObject reply;
        const char* message;
    } cases[] = {
        {"success without contracts", {{"success", true}},
         "Exception: Failed to fetch contracts: Exception: Invalid response format from Edge Function"},
        {"contracts without success", {{"success", false}, {"contracts", QJsonArray()}},
         "Exception: Failed to fetch contracts: Exception: Invalid response format from Edge Function"},
        {"an error", {{"success", false}, {"error", "Veritabanı hatası"}},
         "Exception: Failed to fetch contracts: Exception: Failed to fetch contracts: Veritabanı hatası"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions get the reply, since the calls below go through both of them. The reply
        // also serves more than one call: the service and the facade each read getContractsByRole
        // in the same round.
        server.answerAction("contract-operations", "getContractsByRole", c.reply);
        server.answerAction("contract-operations", "getContractsByBuilding", c.reply);
        EXPECT_EQ(failureOf(contracts.getContracts()), c.message);
        EXPECT_EQ(failureOf(contracts.getContractsByBuilding(gul)), c.message);
        EXPECT_EQ(failureOf(facade.getContracts(false)), c.message);
    }
}

// The elevator that was asked for is not filled in. The read is for E-1, but a row without
// elevatorIds, or with null there, comes back with an empty list, and a row naming E-1 and E-7
// keeps both.
TEST_F(ContractsTest, ElevatorIdsAreTheContractsOwnList)
{
    signIn(manager);
    const QJsonObject row{{"id", "k-1"}, {"document_number", "D"}, {"title", "T"}, {"status", "active"},
                          {"building_id", "b"}, {"created_by", "u"}};
    struct Case {
        const char* name;
        QJsonValue elevatorIds;
        QStringList expected;
    } cases[] = {
        {"missing", QJsonValue::Undefined, {}},
        {"null", QJsonValue::Null, {}},
        {"texts", QJsonArray{"E-1", "E-7"}, {"E-1", "E-7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject object = row;
        // Leaves the key out of the object altogether for the first case, so that a missing key
        // and an explicit null are tested as two different replies.
        if (!c.elevatorIds.isUndefined())
            object.insert("elevatorIds", c.elevatorIds);
        server.answerAction("contract-operations", "getContractsByElevator",
                            {{"success", true}, {"contracts", QJsonArray{object}}});
        const QList<Contract> read = test::waitFor(contracts.getContractsByElevator("E-1"));
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().elevatorIds, c.expected);
    }
}

// The author's contracts: a refusal, with 200 or 400, is final and its words
// reach the caller; only without an answer does the procedure read them.
TEST_F(ContractsTest, AuthorReadFallsBackToTheProcedureOnlyWithoutAnAnswer)
{
    signIn(manager);
    // A failure with status 200 or 400 counts as an answer from the backend, so its text is the
    // whole message and no second source is asked. The 503 further down counts as no answer.
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction("contract-operations", "getContractsCreatedBy", "Sözleşmeler okunamaz", status);
        // Drops the requests recorded so far, so the zero below speaks for this read alone and not
        // for the sign-in or the previous round.
        sent.clear();
        EXPECT_EQ(failureOf(contracts.getContractsCreatedBy(technician.id)), "Sözleşmeler okunamaz");
        EXPECT_EQ(sentCount("/rpc/get_contracts_created_by_user"), 0);
    }
    // This fault stays set to the end of the test, so the table of procedure replies below is also
    // read through the fallback and not through the function.
    server.faults().failAction("contract-operations", "getContractsCreatedBy", "Function down", 503);
    LogCapture log;
    const QList<Contract> fromProcedure = test::waitFor(contracts.getContractsCreatedBy(technician.id));
    EXPECT_EQ(idsOf(fromProcedure), QStringList{older});
    // The procedure returns plain contract rows without link data, so the list is empty here even
    // though the older contract has an active link to E-1. Callers get fewer details on this path
    // than from the function.
    EXPECT_TRUE(fromProcedure.first().elevatorIds.isEmpty());
    EXPECT_TRUE(log.contains("[WARNING] SupabaseContractService - Edge Function gave no answer, falling back to direct "
                             "implementation: " + NoAnswerText::serverFailure(503)))
        << log.lines().join('\n').toStdString();

    // The body becomes the SQL of the replaced procedure, with $1 as the user id. A reply that is
    // no list gives no contracts at all, while a list of 7 and one row gives one contract: the bad
    // item costs only itself. Both leave an error line in the log.
    struct Case {
        const char* name;
        const char* body;
        int count;
        const char* logged;
    } cases[] = {
        {"an object instead of a list", "SELECT jsonb_build_object('id', 'x')", 0,
         "[ERROR] SupabaseContractService - Unexpected response type from RPC get_contracts_created_by_user: map"},
        {"items that are no objects are skipped",
         "SELECT jsonb_build_array(7, (SELECT to_jsonb(c) FROM public.contracts c WHERE c.created_by = $1))", 1,
         "[ERROR] Contract - row absent left out: not a map: integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceProcedure("public.get_contracts_created_by_user(uuid)",
                         "CREATE FUNCTION public.get_contracts_created_by_user(user_id_param uuid) RETURNS jsonb "
                         "LANGUAGE sql AS $$ " + QByteArray(c.body) + " $$");
        // Without this the lines of the earlier reads would still be there, and a message left by
        // a previous round could satisfy the check below.
        log.clear();
        EXPECT_EQ(test::waitFor(contracts.getContractsCreatedBy(technician.id)).size(), c.count);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
    }
}

TEST_F(ContractsTest, ElevatorReadFallsBackToTheTablesOnlyWithoutAnAnswer)
{
    signIn(technician);
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction("contract-operations", "getContractsByElevator", "Sözleşmeler okunamaz", status);
        // Clears the server's record before each refused read, so an empty list of link requests
        // proves that the refusal did not lead on to the tables.
        server.clearRequests();
        EXPECT_EQ(failureOf(contracts.getContractsByElevator("E-2")), "Sözleşmeler okunamaz");
        EXPECT_TRUE(server.tableRequests("contract_elevator_links").isEmpty());
    }
    server.faults().failAction("contract-operations", "getContractsByElevator", "Function down", 503);
    server.clearRequests();
    const QList<Contract> linked = test::waitFor(contracts.getContractsByElevator("E-2"));
    EXPECT_EQ(idsOf(linked), (QStringList{newer, older}));
    // every link counts here, the inactive one too
    EXPECT_EQ(linked.at(1).elevatorIds, (QStringList{"E-1", "E-2"}));
    // Two contracts are found through the links, but they are fetched with a single request. One
    // request for each link would make this count 2.
    EXPECT_EQ(server.tableRequests("contracts").size(), 1);

    // With no links there are no ids to fetch, so the fallback stops after the first step: one
    // request for links, none for contracts, and an empty list as the result.
    server.clearRequests();
    EXPECT_TRUE(test::waitFor(contracts.getContractsByElevator("E-404")).isEmpty());
    EXPECT_EQ(server.tableRequests("contract_elevator_links").size(), 1);
    EXPECT_TRUE(server.tableRequests("contracts").isEmpty());
}

// Only active links count: the older contract gives E-1 and not its inactive E-2. A well-formed id
// that matches no contract gives an empty list and no failure.
TEST_F(ContractsTest, ElevatorsOfAContractAreThoseOfItsActiveLinks)
{
    signIn(manager);
    struct Case {
        QString contractId;
        QStringList elevatorIds;
    } cases[] = {{older, {"E-1"}}, {newer, {"E-1", "E-2"}}, {"6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f", {}}};
    for (const Case& c : cases) {
        QStringList ids;
        for (const Elevator& e : test::waitFor(facade.getElevatorsByContract(c.contractId)))
            ids.append(e.id);
        // The order of the elevators is not part of the rule here, so the ids are sorted before
        // they are compared.
        ids.sort();
        EXPECT_EQ(ids, c.elevatorIds);
    }
}

TEST_F(ContractsTest, ContractListsAreCachedAndARefreshLeavesTheEntry)
{
    signIn(manager);
    test::waitFor(facade.getContracts());
    test::waitFor(facade.getContracts());
    EXPECT_EQ(server.functionCalls("contract-operations", "getContractsByRole").size(), 1);
    // Deletes behind the facade's back, so the cache now differs from the database.
    // getContracts(false) reads the 2 remaining rows without storing them, and the next plain call
    // still returns the 3 cached ones. That makes two function calls in all: the first read and
    // the forced one.
    server.sql("DELETE FROM public.contracts WHERE id = $1::uuid", {laleContract.toUtf8()});
    EXPECT_EQ(test::waitFor(facade.getContracts(false)).size(), 2);
    EXPECT_EQ(test::waitFor(facade.getContracts()).size(), 3); // still the cached list
    EXPECT_EQ(server.functionCalls("contract-operations", "getContractsByRole").size(), 2);

    // Customer lists are cached as well, so the second call sends nothing and the last recorded
    // request is still that of the first call, whose role header is checked below.
    test::waitFor(facade.getContractsByCustomer(customer.id));
    test::waitFor(facade.getContractsByCustomer(customer.id));
    EXPECT_EQ(server.functionCalls("contract-operations", "getContractsByCustomer").size(), 1);
    // the customer read names the building manager's role whoever asks
    EXPECT_EQ(sentRequests.last().rawHeader("X-User-Role"), "buildingManager");

    // Plants one entry for a single contract and one whose key belongs to buildings. Clearing must
    // remove the lists and the single-contract entries, yet leave a key that merely mentions a
    // customer.
    cache.set(QStringLiteral("contract_") + older, 1, std::chrono::seconds(60));
    cache.set(QStringLiteral("buildings_customer_x"), 1, std::chrono::seconds(60));
    facade.clearAllContractsCache();
    EXPECT_FALSE(cache.contains("all_contracts"));
    EXPECT_FALSE(cache.contains("contracts_customer_" + customer.id));
    EXPECT_FALSE(cache.contains("contract_" + older));
    EXPECT_TRUE(cache.contains("buildings_customer_x"));
}

TEST_F(ContractsTest, StatusChangesAreTheManagersAndLeaveTheirMarks)
{
    // Refused changes return false instead of throwing, and must leave all three statuses and the
    // notifications alone. Renewing the newer contract also changes the older one, because
    // original_contract_id points to it: active,active becomes replaced,renewed. Lale's contract
    // has no original, so only its own status moves. Of these changes only the expiry writes a
    // notice.
    struct Case {
        const char* name;
        const TestUser* user;
        QString contractId;
        const char* status;
        bool result;
        const char* statuses; // older, newer, lale afterwards
        int notices;
    } cases[] = {
        {"an unknown status", &manager, older, "suspended", false, "active,active,active", 0},
        {"a technician may not", &technician, older, "expired", false, "active,active,active", 0},
        {"a building manager may not", &customer, older, "cancelled", false, "active,active,active", 0},
        {"no such contract", &manager, "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f", "active", false, "active,active,active", 0},
        {"expired: the customer is told", &manager, older, "expired", true, "expired,active,active", 1},
        {"renewed: the original is replaced", &manager, newer, "renewed", true, "replaced,renewed,active", 0},
        {"renewed without original: only the status", &manager, laleContract, "renewed", true, "active,active,renewed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts with all contracts active and no notices, so the expected text does
        // not depend on the cases before it.
        server.sql("UPDATE public.contracts SET status = 'active'");
        server.sql("DELETE FROM public.notifications");
        signIn(*c.user);
        EXPECT_EQ(test::waitFor(facade.updateContractStatus(c.contractId, c.status)), c.result);
        // The CASE fixes the order of the joined text as older, newer, then the remaining
        // contract. Without it the database could join the statuses in any order.
        EXPECT_EQ(sqlText("SELECT string_agg(status, ',' ORDER BY CASE id WHEN $1::uuid THEN 1 WHEN $2::uuid THEN 2 "
                          "ELSE 3 END) FROM public.contracts",
                          {older.toUtf8(), newer.toUtf8()}),
                  c.statuses);
        EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications").toInt(), c.notices);
        if (c.notices == 0)
            continue;
        const auto notice = server.sql("SELECT user_id::text, type, title, message, related_id, related_type FROM "
                                       "public.notifications");
        EXPECT_EQ(notice.text(0, 0), customer.id);
        EXPECT_EQ(notice.text(0, 2), "Sözleşmeniz Sona Erdi");
        EXPECT_EQ(notice.text(0, 3), "Gül Apartmanı binası için bakım sözleşmeniz sona erdi.");
        EXPECT_EQ(notice.text(0, 4) + "/" + notice.text(0, 5), older + "/contract");
    }
}

TEST_F(ContractsTest, AStatusStaysTheManagersWhateverElseARoleMayEdit)
{
    // a later rule that lets technicians edit contracts does not let them set a status
    server.sql("CREATE POLICY contracts_technician_edit ON public.contracts FOR UPDATE TO authenticated "
               "USING (auth.is_technician()) WITH CHECK (auth.is_technician())");
    signIn(technician);
    const QJsonObject title{{"title", "Yeni başlık"}};
    // The title change has to succeed first: it proves that the added policy really lets this
    // technician write the row. Only then does the refused status change show that a separate rule
    // guards the status.
    test::waitFor(client.from("contracts").update(title).eq("id", older).execute());
    EXPECT_FALSE(test::waitFor(facade.updateContractStatus(older, "cancelled")));
    EXPECT_EQ(sqlText("SELECT title || '/' || status FROM public.contracts WHERE id = $1::uuid", {older.toUtf8()}),
              "Yeni başlık/active");
}

// The notice is built from a fresh read of the contract, and that read fails here. The status is
// already written by then, so the call still returns true, and the only loss is the customer's
// notice: 0 instead of 1.
TEST_F(ContractsTest, AnExpiryStillCountsWhenTheContractCannotBeReadAgain)
{
    signIn(manager);
    server.faults().failAction("contract-operations", "getContract", "Function down", 200);
    EXPECT_TRUE(test::waitFor(facade.updateContractStatus(older, "expired")));
    EXPECT_EQ(sqlText("SELECT status FROM public.contracts WHERE id = $1::uuid", {older.toUtf8()}), "expired");
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications"), "0");
}

// Inserts go straight to the table through the client, so the database rules decide. What counts
// is the pair of sender and type: the technician may write maintenanceStarted to the customer but
// not contractExpired.
TEST_F(ContractsTest, ContractNoticesToOthersAreTheManagersOnly)
{
    struct Case {
        const char* name;
        const TestUser* user;
        const char* type;
        bool allowed;
    } cases[] = {
        {"a technician's contract notice for the customer", &technician, "contractExpired", false},
        {"a technician's notice of the field work", &technician, "maintenanceStarted", true},
        {"a manager's contract notice", &manager, "contractExpired", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        // The related type follows the prefix of the notice type, so contractExpired is sent with
        // contract and maintenanceStarted with maintenance.
        const QJsonObject row{{"type", c.type}, {"user_id", customer.id}, {"title", "t"}, {"message", "m"},
                              {"related_id", older}, {"related_type", QString::fromLatin1(c.type).startsWith("contract")
                                                                          ? "contract" : "maintenance"}};
        // Stays true unless the insert throws, as a row turned away by the database reaches the
        // client as an AppException.
        bool written = true;
        try {
            test::waitFor(client.from("notifications").insert(row).execute());
        } catch (const AppException&) {
            written = false;
        }
        EXPECT_EQ(written, c.allowed);
    }
}

TEST_F(ContractsTest, DatesChangeForTheContractAndItsElevators)
{
    // Starting from expired shows that new dates bring the contract back to active. With the
    // seeded status the later check would pass even if the status were left untouched.
    server.sql("UPDATE public.contracts SET status = 'expired' WHERE id = $1::uuid", {newer.toUtf8()});
    // Only the presence of these entries matters, so their values are placeholders. A confirmed
    // change must drop both the single contract and the list, or the screens would go on showing
    // the old dates.
    cache.set(QStringLiteral("contract_") + newer, 1, std::chrono::seconds(60));
    cache.set(QStringLiteral("all_contracts"), QList<Contract>(), std::chrono::seconds(60));
    signIn(manager);
    const QDate end = FirmTime::today().addYears(1);
    // The start carries a time of 10:00, but the request sends the bare date 2025-06-01. The end
    // date is derived from today, so that the contract is still running whenever the test is run.
    EXPECT_TRUE(test::waitFor(facade.updateContractDates(newer, FirmTime::wallTime(QDate(2025, 6, 1), QTime(10, 0)),
                                                         FirmTime::wallTime(end, QTime(0, 0)), "Uzatma")));
    EXPECT_FALSE(cache.contains("contract_" + newer));
    EXPECT_FALSE(cache.contains("all_contracts"));
    const QJsonObject body = server.functionCalls("contract-operations", "updateContractDates").first();
    EXPECT_EQ(body.value("data").toObject(),
              (QJsonObject{{"contractId", newer}, {"newStartDate", "2025-06-01"},
                           {"newEndDate", end.toString(Qt::ISODate)}, {"reason", "Uzatma"}}));
    EXPECT_EQ(sqlText("SELECT status || ' ' || (contract_start_date AT TIME ZONE 'UTC')::date FROM public.contracts "
                      "WHERE id = $1::uuid",
                      {newer.toUtf8()}),
              "active 2025-06-01");
    // The new end date is copied to the elevators with an active link to this contract, E-1 and
    // E-2. E-3 hangs on Lale's contract and must not be counted.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.elevators WHERE (contract_end_date AT TIME ZONE 'UTC')::date = $1",
                      {end.toString(Qt::ISODate).toUtf8()}),
              "2");

    {
        const auto change = server.sql("SELECT change_type, change_details, created_by::text FROM "
                                       "public.contract_changes WHERE contract_id = $1::uuid",
                                       {newer.toUtf8()});
        ASSERT_EQ(change.rows(), 1);
        EXPECT_EQ(change.text(0, 0), "contract_dates_updated");
        // The change record stores dates in day.month.year form, unlike the ISO dates of the
        // request, along with the number of elevators touched and the reason.
        const QJsonObject details = assets2_test::jsonObject(change.value(0, 1));
        EXPECT_EQ(details.value("new_start_date"), "01.06.2025");
        EXPECT_EQ(details.value("affected_elevators_count"), 2);
        EXPECT_EQ(details.value("reason"), "Uzatma");
        EXPECT_EQ(change.text(0, 2), manager.id);
    }

    // A call can end in two ways without a change: the backend refuses, which throws with its
    // words, or it answers without confirming, which returns false. The technician's case needs
    // the real action, so it comes before the cases that set a reply, as a set reply would stay.
    struct Case {
        const char* name;
        const TestUser* user;
        QJsonObject reply; // empty: the real action
        bool result;
        const char* errorStart; // nullptr: no failure
    } cases[] = {
        {"a technician may not", &technician, {}, false, "Permission denied"},
        {"the backend does not confirm", &manager, {{"success", false}}, false, nullptr},
        {"the backend refuses", &manager, {{"success", false}, {"error", "Tarihler geçersiz"}}, false, "Tarihler geçersiz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        if (!c.reply.isEmpty())
            server.answerAction("contract-operations", "updateContractDates", c.reply);
        // Puts the entry back each round, since the successful change above removed it. It must
        // survive here: a change that did not happen leaves the cached list valid.
        cache.set(QStringLiteral("all_contracts"), QList<Contract>(), std::chrono::seconds(60));
        try {
            EXPECT_EQ(test::waitFor(facade.updateContractDates(newer, FirmTime::now(),
                                                                FirmTime::now().addDays(30), "x")),
                      c.result);
            // Reached only when nothing was thrown, so a case that expects an error text fails
            // here if the call returns quietly. The catch block holds the opposite check.
            EXPECT_EQ(c.errorStart, nullptr);
        } catch (const AppException& e) {
            ASSERT_NE(c.errorStart, nullptr);
            EXPECT_TRUE(e.message().startsWith(c.errorStart)) << e.message().toStdString();
        }
        EXPECT_TRUE(cache.contains("all_contracts"));
    }
}

TEST_F(ContractsTest, WarrantySummaryFromTheBackendsFigures)
{
    signIn(manager);
    // The percentage is rounded to the nearest whole number: 1 of 8 is 12.5 and becomes 13. With 0
    // elevators it is 0, so there is no division by zero, and an empty end date is read as no
    // date.
    struct Case {
        const char* name;
        QJsonObject stats; // empty: no warrantyStats in the reply
        int percentage;
        bool earliest;
    } cases[] = {
        {"8 elevators, 1 with warranty", {{"totalElevators", 8}, {"elevatorsWithWarranty", 1},
                                          {"earliestWarrantyEnd", "2026-03-01T00:00:00Z"}}, 13, true},
        {"no elevators", {{"totalElevators", 0}, {"elevatorsWithWarranty", 0}, {"earliestWarrantyEnd", ""}}, 0, false},
        {"no figures", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject reply{{"success", true}};
        // Without warrantyStats the summary is marked empty and writes an empty JSON object.
        // Figures that are all zero are a different result: that summary is not empty.
        if (!c.stats.isEmpty())
            reply.insert("warrantyStats", c.stats);
        server.answerAction("contract-operations", "getContractWarrantySummary", reply);
        const ContractWarrantyOverview summary = test::waitFor(facade.getContractWarrantySummary(older));
        EXPECT_EQ(summary.empty, c.stats.isEmpty());
        EXPECT_EQ(summary.toJson().isEmpty(), c.stats.isEmpty());
        EXPECT_EQ(summary.warrantyPercentage, c.percentage);
        EXPECT_EQ(summary.earliestWarrantyEnd.has_value(), c.earliest);
    }
    // a figure of the wrong kind is a failure
    server.answerAction("contract-operations", "getContractWarrantySummary",
                        {{"success", true}, {"warrantyStats", QJsonObject{{"totalElevators", "8"}}}});
    // The count arrives as the text "8", which is not converted but reported as a failure.
    // ADD_FAILURE catches the case in which the call returns normally.
    try {
        test::waitFor(facade.getContractWarrantySummary(older));
        ADD_FAILURE() << "no failure";
    } catch (const AppException& e) {
        EXPECT_TRUE(e.message().startsWith("Failed to get warranty summary: ")) << e.message().toStdString();
    }
}

TEST_F(ContractsTest, SpecificationsAndWarrantyComeFromTheContractOrItsElevators)
{
    // The two entries spell their keys differently, one with underscores and one in camelCase, and
    // the second fee is text. Both must be read: 1200.5 plus 300 gives the 1500.5 expected below.
    const QJsonArray specs{QJsonObject{{"serial_number", "S-1"}, {"monthly_fee", 1200.5}, {"has_warranty", true},
                                       {"warranty_end_date", "2026-05-01T00:00:00.000Z"}},
                           QJsonObject{{"serialNumber", "S-2"}, {"monthlyFee", "300"}, {"hasWarranty", false}}};
    server.sql("UPDATE public.contracts SET contract_details = $2::jsonb WHERE id = $1::uuid",
               {newer.toUtf8(), QJsonDocument(QJsonObject{{"elevators", specs}}).toJson()});
    // Gives E-1 a warranty that ends in 2027. The newer contract has its own specifications, so
    // this date must not show up in its summary, whereas the older one is described by E-1 itself.
    server.sql("UPDATE public.elevators SET has_warranty = true, warranty_end_date = '2027-01-01Z' WHERE id = 'E-1'");
    signIn(manager);
    EXPECT_DOUBLE_EQ(test::waitFor(facade.calculateTotalMonthlyFeeFromSpecs(newer)), 1500.5);
    // a contract without specifications is described by its linked elevators
    EXPECT_DOUBLE_EQ(test::waitFor(facade.calculateTotalMonthlyFeeFromSpecs(older)), 1000);

    const ContractWarrantyOverview fromSpecs = test::waitFor(facade.getContractWarrantySummary(newer));
    EXPECT_EQ(fromSpecs.totalElevators, 2);
    EXPECT_EQ(fromSpecs.elevatorsWithWarranty, 1);
    EXPECT_EQ(fromSpecs.warrantyPercentage, 50);
    ASSERT_TRUE(fromSpecs.earliestWarrantyEnd);
    // Compared in UTC, as the stored time is midnight UTC and a zone west of it would show the day
    // before.
    EXPECT_EQ(fromSpecs.earliestWarrantyEnd->toUTC().date(), QDate(2026, 5, 1));
    ASSERT_EQ(fromSpecs.elevatorsWithoutWarrantyList.size(), 1);
    EXPECT_EQ(fromSpecs.elevatorsWithoutWarrantyList.first().serialNumber, "S-2");
    const ContractWarrantyOverview fromElevators = test::waitFor(facade.getContractWarrantySummary(older));
    EXPECT_EQ(fromElevators.totalElevators, 1);
    EXPECT_EQ(fromElevators.hasAnyWarranty, QJsonValue(true));

    // The fee calculation does not pass a failed read on: it returns 0.0, the same value a
    // contract without any fees would give.
    server.faults().failAction("contract-operations", "getContractElevatorSpecs", "Function down", 200);
    EXPECT_DOUBLE_EQ(test::waitFor(facade.calculateTotalMonthlyFeeFromSpecs(newer)), 0.0);
}

// The facade's reads keep their own text, and a refusal keeps the backend's
// words for the screen; a want of an answer carries none.
TEST_F(ContractsTest, AReadRefusalKeepsTheBackendsWords)
{
    signIn(manager);
    // Pairs each read with the action it depends on. The names need not match: the search for the
    // latest replacement goes through getContractsByBuilding.
    struct Read {
        const char* action;
        std::function<void()> read;
    };
    const Read reads[] = {
        {"getContractsByRole", [&] { test::waitFor(facade.getContracts(false)); }},
        {"getContract", [&] { test::waitFor(facade.getContract(older)); }},
        {"getContractWarrantySummary", [&] { test::waitFor(facade.getContractWarrantySummary(older)); }},
        {"getContractElevatorSpecs", [&] { test::waitFor(facade.getContractElevatorSpecs(older)); }},
        {"getContractsByBuilding", [&] { test::waitFor(facade.getLatestReplacementContract(older, gul)); }},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.action);
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(refused ? "refused" : "no answer");
            if (refused)
                server.answerAction("contract-operations", r.action,
                                    {{"success", false}, {"error", "Bu sözleşmeyi görme yetkiniz yok"}});
            else
                server.faults().failAction("contract-operations", r.action, "Function down", 503);
            try {
                r.read();
                ADD_FAILURE() << "no failure";
            } catch (const AppException& e) {
                // The cast gives null for any other kind of failure, which is then compared as an
                // empty text. So a refusal must carry the backend's exact words, and a missing
                // answer must carry none.
                const auto* refusal = dynamic_cast<const RefusalError*>(&e);
                EXPECT_EQ(refusal ? refusal->words() : QString(), refused ? "Bu sözleşmeyi görme yetkiniz yok" : "");
            }
            // Removes both the fault and the set reply, so the next read starts with the real
            // function and is affected only by its own action.
            server.faults().clearAll();
            server.restoreFunction("contract-operations");
        }
    }
}

TEST_F(ContractsTest, OneContractAndItsNewestReplacement)
{
    signIn(manager);
    EXPECT_EQ(test::waitFor(facade.getContract(older)).buildingName, "Gül Apartmanı");
    try {
        test::waitFor(facade.getContract("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f"));
        ADD_FAILURE() << "no failure";
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), "Failed to fetch contract: Exception: Failed to fetch contract: Contract not found");
    }

    // A second contract that replaces the older one. It starts one day ago and the fixture's newer
    // contract ten days ago, so this one is the latest replacement. Nothing names the newer
    // contract as its original, and that search gives nullopt.
    const QString newest = contract(gul, "original_contract_id = '" + older.toUtf8() +
                                             "', contract_start_date = now() - interval '1 day'");
    EXPECT_EQ(test::waitFor(facade.getLatestReplacementContract(older, gul))->id, newest);
    EXPECT_EQ(test::waitFor(facade.getLatestReplacementContract(newer, gul)), std::nullopt);
    // A failed read must not look like a contract without a replacement, so this throws with the
    // facade's sentence in front of the service's message and does not return nullopt.
    server.faults().failAction("contract-operations", "getContractsByBuilding", "Function down", 200);
    try {
        test::waitFor(facade.getLatestReplacementContract(older, gul));
        ADD_FAILURE() << "no failure";
    } catch (const AppException& e) {
        EXPECT_TRUE(e.message().startsWith("Güncel sözleşme bulunamadı: Exception: Failed to fetch contracts: "))
            << e.message().toStdString();
    }
}

} // namespace
