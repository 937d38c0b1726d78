/*
 * Checks how blocks are read, created and cached, first by mapping single rows, then through
 * SupabaseBlockService, then through the BlockService facade. A test sets the function's reply or
 * fault, runs the task and then counts function calls and table requests to prove which path was
 * taken. The rule under test is that a function giving no answer (a 500 or a timeout) is replaced
 * by direct table access, while a refusal (success false or a 400) goes to the caller. Faults and
 * replies stay in force until replaced or cleared, so the steps within a test depend on their
 * order.
 */
#include "asset_backend.h"

#include "services/block_service.h"
#include "services/cache/data_cache_service.h"
#include "services/supabase/supabase_block_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/transfer_timeout.h"
#include "support/wait_for.h"
#include "services/core/backend_errors.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing names also checks the sorting.
QStringList blockNames(const QList<Block>& blocks)
{
    QStringList names;
    for (const Block& b : blocks)
        names.append(b.name);
    return names;
}

class BlockServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}});
        // A building without blocks, for telling an empty result from a failed one.
        empty = b.addRow("buildings", {{"name", "Boş Arsa"}});
        blockA = b.addRow("blocks", {{"building_id", building}, {"name", "A Blok"}});
        // The explicit false is what the table read checks later; A Blok leaves the column to its
        // default.
        b.addRow("blocks", {{"building_id", building}, {"name", "B Blok"}, {"is_in_maintenance", false}});
        // Inactive, so it must be missing from the lists whichever path delivers them.
        b.addRow("blocks", {{"building_id", building}, {"name", "Eski Blok"}, {"is_active", false}});
        // the building's primary technician: the field staff who may open a block in it
        const backend::testing::TestUser technician = b.signIn("technician");
        // Runs after signIn because it needs the new user's id, and as SQL so that it does not
        // depend on what the technician may change.
        b.server.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid WHERE id = $2::uuid",
                     {technician.id.toUtf8(), building.toUtf8()});
        // Drops what the setup itself caused, so the counts in each test start at zero.
        b.server.clearRequests();
    }

    // The services below are constructed from this backend and the cache, so both must stay
    // declared before them.
    AssetBackend b;
    DataCacheService cache;
    SupabaseBlockService backend{b.client, b.functions};
    BlockService blocks{cache, backend};
    QString building, empty, blockA;
};

} // namespace

TEST(BlockRows, MaintenanceFlagsAndRequiredValues)
{
    const QJsonObject base{{"id", "k1"},
                           {"name", "A Blok"},
                           {"building_id", "b1"},
                           {"created_at", "2025-01-02T03:04:05+00:00"},
                           {"updated_at", "2025-01-02T03:04:05+00:00"}};
    // Returns a changed copy of the base row. insert replaces a key that is already there, so
    // {"name", 7} overrides the valid name and leaves the other fields intact.
    const auto with = [&base](const QJsonObject& extra) {
        QJsonObject row = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    // is_in_maintenance decides whenever its key is present, even as null, which reads as false.
    // include_in_maintenance counts only when the newer key is absent, and with neither key the
    // flag is false.
    struct {
        const char* name;
        QJsonObject row;
        bool include;
    } const flags[] = {
        {"the newer key wins when they disagree",
         with({{"is_in_maintenance", false}, {"include_in_maintenance", true}}), false},
        {"only the older key", with({{"include_in_maintenance", true}}), true},
        {"neither key", base, false},
        {"a null newer key still wins", with({{"is_in_maintenance", QJsonValue()}, {"include_in_maintenance", true}}),
         false},
    };
    for (const auto& c : flags) {
        SCOPED_TRACE(c.name);
        const Block block = SupabaseBlockService::mapFromDatabase(c.row);
        EXPECT_EQ(block.includeInMaintenance, c.include);
        // The base row has neither a description nor elevator ids; both must come out empty rather
        // than make the row unreadable.
        EXPECT_EQ(block.description, "");
        EXPECT_TRUE(block.elevatorIds.isEmpty());
    }

    // Four ways to be unreadable: a required time missing, a number as the name, a time that
    // cannot be parsed, and the text "true" where a boolean belongs.
    QJsonObject noDate = base;
    noDate.remove("created_at");
    const QJsonObject unreadable[] = {noDate, with({{"name", 7}}), with({{"updated_at", "yarın"}}),
                                      with({{"include_in_maintenance", "true"}})};
    for (const QJsonObject& row : unreadable)
        EXPECT_THROW(SupabaseBlockService::mapFromDatabase(row), std::exception)
            << Json::redactedText(row).toStdString();
}

TEST_F(BlockServicesTest, ReadsActiveBlocksThroughEitherPath)
{
    // The line is logged while a service is constructed, so the capture must exist first; the
    // fixture's own service was built too early to be seen.
    LogCapture log;
    SupabaseBlockService logged{b.client, b.functions};
    EXPECT_TRUE(log.contains("[INFO] SupabaseBlockService - SupabaseBlockService başlatıldı - Realtime disabled for performance"));

    EXPECT_EQ(blockNames(test::waitFor(backend.getBuildingBlocks(building))), (QStringList{"A Blok", "B Blok"}));
    EXPECT_TRUE(test::waitFor(backend.getBuildingBlocks(empty)).isEmpty());
    // No table read, so both lists above came from the function.
    EXPECT_EQ(b.tableReads("blocks"), 0);

    b.failAction("building-operations", "getBlocksByBuilding");
    // the table read orders by name descending, as the fallback asks
    const QList<Block> fromTable = test::waitFor(backend.getBlocksByBuilding(building));
    EXPECT_EQ(blockNames(fromTable), (QStringList{"B Blok", "A Blok"}));
    // Descending order puts B Blok first, the block stored with is_in_maintenance false.
    EXPECT_FALSE(fromTable[0].includeInMaintenance);
    EXPECT_TRUE(test::waitFor(backend.getBuildingBlocks(empty)).isEmpty());
    // One read for each of the two fallback calls; the empty building needs a table read as well.
    EXPECT_EQ(b.tableReads("blocks"), 2);
}

TEST_F(BlockServicesTest, RepliesThatDecideThePath)
{
    // A real row, so the replies built from it carry every column of the table and differ only
    // where a case changes them.
    const QJsonObject goodRow =
        b.sqlJson("SELECT to_jsonb(k) FROM public.blocks k WHERE id = $1::uuid", {blockA.toUtf8()}).toObject();
    // mapFromDatabase throws on a row like this, but in a function reply it is kept, which is why
    // that case expects the name twice.
    QJsonObject undated = goodRow;
    undated.remove("created_at");
    struct {
        const char* name;
        QJsonObject reply;
        QStringList names;
        int tableReads;
    } const cases[] = {
        {"success without blocks", {{"success", true}}, {}, 0},
        // read with its default time, without a fallback to the table
        {"a row without its creation time",
         {{"success", true}, {"blocks", QJsonArray{goodRow, undated}}},
         {"A Blok", "A Blok"},
         0},
        {"rows as sent", {{"success", true}, {"blocks", QJsonArray{goodRow}}}, {"A Blok"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.answerAction("building-operations", "getBlocksByBuilding", c.reply);
        // Cleared for each case, otherwise a fallback in one case would also count in the next.
        b.server.clearRequests();
        EXPECT_EQ(blockNames(test::waitFor(backend.getBuildingBlocks(building))), c.names);
        EXPECT_EQ(b.tableReads("blocks"), c.tableReads);
    }

    // a refusal is final, also without its own words: no table read
    b.answerAction("building-operations", "getBlocksByBuilding", {{"success", false}});
    b.server.clearRequests();
    EXPECT_EQ(failureText(backend.getBuildingBlocks(building)), "Invalid response from Edge Function");
    b.answerAction("building-operations", "getBlocksByBuilding", {{"success", false}, {"error", "Bakımda"}});
    EXPECT_EQ(failureText(backend.getBuildingBlocks(building)), "Bakımda");
    // Covers both refusals, since the requests were last cleared before the first of them.
    EXPECT_EQ(b.tableReads("blocks"), 0);

    // a failing fallback reaches the caller as the table's own failure
    b.failAction("building-operations", "getBlocksByBuilding");
    // The function already fails, so hiding the table makes the fallback fail too, with
    // PostgreSQL's undefined table code 42P01.
    b.server.sql("ALTER TABLE public.blocks RENAME TO blocks_away");
    try {
        test::waitFor(backend.getBuildingBlocks(building));
        // Records the failure without leaving the test, so the rename below still runs.
        ADD_FAILURE() << "the read did not fail";
    } catch (const PostgrestException& e) {
        EXPECT_EQ(e.code(), "42P01");
    }
    b.server.sql("ALTER TABLE public.blocks_away RENAME TO blocks");
}

TEST_F(BlockServicesTest, OneBlockFromTheFunctionOrTheTable)
{
    EXPECT_EQ(test::waitFor(backend.getBlock(blockA)).name, "A Blok");
    // A 400 counts as a refusal: its message reaches the caller and the table is not asked.
    b.failAction("building-operations", "getBlock", "Blok okunamaz", 400);
    EXPECT_EQ(failureText(backend.getBlock(blockA)), "Blok okunamaz");
    EXPECT_EQ(b.tableReads("blocks"), 0);
    // The default status 500 replaces the 400 and counts as no answer, so the same call now
    // succeeds through the table.
    b.failAction("building-operations", "getBlock");
    EXPECT_EQ(test::waitFor(backend.getBlock(blockA)).buildingId, building);
    EXPECT_EQ(b.tableReads("blocks"), 1);
    // The function still fails here, so the table is asked for an id it does not have; a missing
    // block is an exception, not an empty Block.
    EXPECT_THROW(test::waitFor(backend.getBlock("00000000-0000-4000-8000-000000000000")), PostgrestException);
}

TEST_F(BlockServicesTest, CreatesThroughTheFunctionElseDirectly)
{
    const Block viaFunction = test::waitFor(backend.createBlockWithEdgeFunction(building, 5, "C Blok"));
    EXPECT_EQ(viaFunction.description, "5 katlı blok");
    EXPECT_TRUE(viaFunction.includeInMaintenance);
    QJsonObject row = b.row("blocks", viaFunction.id);
    EXPECT_EQ(row.value("name"), "C Blok");
    EXPECT_EQ(row.value("floor_count"), 5);
    // The client sent no insert of its own, so the row was stored by the function.
    EXPECT_EQ(b.server.tableRequests("blocks", "POST").size(), 0);

    // the function unavailable: stored directly under the id the operation gives back
    b.failAction("building-operations", "createBlock");
    const Block direct = test::waitFor(backend.createBlockWithEdgeFunction(building, 0, "D Blok"));
    EXPECT_EQ(direct.description, "0 katlı blok");
    row = b.row("blocks", direct.id);
    EXPECT_EQ(row.value("name"), "D Blok");
    // The direct insert writes both flags with the same value, so a reader of either column gets
    // the same answer.
    EXPECT_EQ(row.value("is_in_maintenance"), true);
    EXPECT_EQ(row.value("include_in_maintenance"), true);
    // so an elevator can be placed in it at once
    b.server.faults().clearAll();
    const QString elevator = b.addRow("elevators", {{"building_id", building}});
    SupabaseElevatorService elevators{b.client, b.functions};
    EXPECT_TRUE(test::waitFor(elevators.assignElevatorToBlockDirect(elevator, direct.id, "D Blok")));
    // Matching the stored block_id proves that the id handed back by the direct insert is the
    // row's real one.
    EXPECT_EQ(b.row("elevators", elevator).value("block_id"), direct.id);

    // a refusal, also without an error text, is final: no direct insert goes round it
    b.answerAction("building-operations", "createBlock", {{"success", false}});
    EXPECT_EQ(failureText(backend.createBlockWithEdgeFunction(building, 2, "E Blok")),
              "Edge function returned unsuccessful result");
    b.answerAction("building-operations", "createBlock", {{"success", false}, {"error", "Blok adı kullanılıyor"}});
    EXPECT_EQ(failureText(backend.createBlockWithEdgeFunction(building, 2, "E Blok")), "Blok adı kullanılıyor");
    // The one insert is D Blok from the fallback above; the two refused calls added none.
    EXPECT_EQ(b.server.tableRequests("blocks", "POST").size(), 1);
    // The default -1 keeps a missing or non-numeric result from passing as a count of 0.
    EXPECT_EQ(b.sqlJson("SELECT count(*) FROM public.blocks WHERE name = 'E Blok'").toInt(-1), 0);
}

// A function that hangs is a function that did not answer: the block is
// stored directly, once, and the call is not made again; a refusal still
// goes no further.
TEST_F(BlockServicesTest, AHangingFunctionFallsBackOnceARefusalNot)
{
    // The client gives up after 800 ms while the reply is held for 2500 ms, so the call ends as a
    // timeout before the injected error can arrive. The limit must stay clearly below the delay.
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(800));
    b.failAction("building-operations", "createBlock", "Hung", 500, std::chrono::milliseconds(2500));
    const Block stored = test::waitFor(backend.createBlockWithEdgeFunction(building, 4, "F Blok"));
    EXPECT_EQ(b.row("blocks", stored.id).value("name"), "F Blok");
    // A repeated call could create a second block if the slow function finished after all, so
    // exactly one call is expected.
    EXPECT_EQ(b.calls("building-operations", "createBlock"), 1);
    EXPECT_EQ(b.server.tableRequests("blocks", "POST").size(), 1);
    EXPECT_EQ(b.sqlJson("SELECT count(*) FROM public.blocks WHERE name = 'F Blok'").toInt(-1), 1);

    b.failAction("building-operations", "createBlock", "Blok adı kullanılıyor", 400);
    EXPECT_EQ(failureText(backend.createBlockWithEdgeFunction(building, 4, "G Blok")), "Blok adı kullanılıyor");
    // Still the single insert of F Blok; the 400 added none.
    EXPECT_EQ(b.server.tableRequests("blocks", "POST").size(), 1);
    EXPECT_EQ(b.sqlJson("SELECT count(*) FROM public.blocks WHERE name = 'G Blok'").toInt(-1), 0);
}

TEST_F(BlockServicesTest, FacadeKeepsTheListAndAnswersFromIt)
{
    // Before any list has been read there is nothing to answer from, and the lookup gives an empty
    // optional.
    EXPECT_FALSE(blocks.getCachedBlock(building, blockA));
    test::waitFor(blocks.getBuildingBlocks(building));
    test::waitFor(blocks.getBuildingBlocks(building));
    // Two reads, one call: the second was served from the cached list.
    EXPECT_EQ(b.calls("building-operations", "getBlocksByBuilding"), 1);
    b.server.clearRequests();
    const std::optional<Block> cached = blocks.getCachedBlock(building, blockA);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, "A Blok");
    EXPECT_FALSE(blocks.getCachedBlock(building, "elsewhere"));
    // Neither the hit nor the unknown id caused a request, so this lookup works on the cached list
    // alone.
    EXPECT_TRUE(b.server.requests().isEmpty());

    // without the cache: read afresh and the list is no longer kept
    test::waitFor(blocks.getBuildingBlocks(building, false));
    // Counted since clearRequests, so this one call is the uncached read.
    EXPECT_EQ(b.calls("building-operations", "getBlocksByBuilding"), 1);
    EXPECT_FALSE(blocks.getCachedBlock(building, blockA));
    // Reading a single block works without a cached list.
    EXPECT_EQ(test::waitFor(blocks.getBlock(blockA)).name, "A Blok");
}
