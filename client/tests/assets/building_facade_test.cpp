/*
 * Runs the BuildingService facade over the real building, block and elevator services, which share
 * one cache and one signed-in client. Each test calls the facade and then checks the result
 * against the number of function calls and the cache keys left behind. Cache expiry is tested by
 * moving the fixture's clock, not by waiting. Failures are compared as the full sentences a screen
 * would show, which differ between a refusal, a function that gives no answer and a table fallback
 * that fails as well.
 */
#include "asset_backend.h"

#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_errors.h"
#include "services/supabase/supabase_block_service.h"
#include "services/supabase/supabase_building_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

namespace {

// Drops the result so that tasks of different types fit into one table of functions returning
// Task<void>. A failure still passes through the co_await to the caller.
template <typename T> QCoro::Task<void> discarded(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// A manager, one building with a block and an elevator, and the facade over
// the real backend services with a cache on a clock of the test's own.
class BuildingFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created on the server only; the client is signed in later, as the manager and not as
        // this customer.
        const auto customer = b.server.createUser("buildingManager", {}, {}, "Kemal Demir");
        building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}, {"manager_id", customer.id}});
        // Has no manager_id, for the case where a building exists but its manager does not.
        bare = b.addRow("buildings", {{"name", "Yönetimsiz Han"}});
        b.addRow("blocks", {{"building_id", building}, {"name", "A Blok"}});
        b.addRow("elevators", {{"building_id", building}, {"custom_label", "A Blok Asansör 1"}});
        b.signIn("manager");
        b.server.clearRequests();
    }

    // Counts building-operations only; elevator reads belong to another function and are counted
    // with b.calls.
    int reads(const char* action) const { return b.calls("building-operations", action); }

    AssetBackend b;
    // The cache asks for the time through a lambda that reads this member, so a test ages every
    // entry by assigning a later value.
    QDateTime now = FirmTime::now();
    DataCacheService cache{[this] { return now; }};
    SupabaseElevatorService elevators{b.client, b.functions};
    // Takes the elevator service, and the facade takes all of the objects above it, so this
    // declaration order must be kept.
    SupabaseBuildingService buildings{b.client, b.functions, elevators};
    SupabaseBlockService blockBackend{b.client, b.functions};
    BlockService blocks{cache, blockBackend};
    BuildingService facade{cache, buildings, blocks, elevators, b.functions};
    QString building, bare;
};

} // namespace

TEST_F(BuildingFacadeTest, KeepsABuildingFor600Seconds)
{
    EXPECT_EQ(test::waitFor(facade.getBuilding(building)).name, "Çınar Apartmanı");
    // 599 seconds after the first read the entry is still valid; the 2 seconds added below make
    // 601, past the limit of 600.
    now = now.addSecs(599);
    test::waitFor(facade.getBuilding(building));
    EXPECT_EQ(reads("getBuildingDetails"), 1);
    now = now.addSecs(2);
    test::waitFor(facade.getBuilding(building));
    // The cached read at 599 seconds did not extend the entry's life, otherwise it would still be
    // valid at 601.
    EXPECT_EQ(reads("getBuildingDetails"), 2);

    // without the cache: always read, and nothing is left behind
    test::waitFor(facade.getBuilding(building, false));
    test::waitFor(facade.getBuilding(building, false));
    // Two calls from before plus one for each uncached read.
    EXPECT_EQ(reads("getBuildingDetails"), 4);
    // The read at 601 seconds had stored an entry again, so an uncached read also removes what it
    // finds.
    EXPECT_FALSE(cache.contains("building_details_" + building));

    // a customer's buildings likewise
    test::waitFor(facade.getActiveBuildingsByCustomer(b.row("buildings", building).value("manager_id").toString()));
    test::waitFor(facade.getActiveBuildingsByCustomer(b.row("buildings", building).value("manager_id").toString()));
    // The customer id comes from b.row, which reads by SQL and adds nothing to this count.
    EXPECT_EQ(reads("getActiveBuildingsByCustomer"), 1);

    // and a building's active elevators, through the elevator service
    EXPECT_EQ(test::waitFor(facade.getActiveElevatorsByBuilding(building)).size(), 1);
    test::waitFor(facade.getActiveElevatorsByBuilding(building));
    EXPECT_EQ(b.calls("elevator-operations", "getActiveElevatorsByBuilding"), 1);
    // This key holds the active elevators. The full load below keeps its own list under
    // building_elevators_, so removing one does not affect the other.
    EXPECT_TRUE(cache.contains("elevators_building_" + building));
}

TEST_F(BuildingFacadeTest, FullLoadUsesWhatIsCachedAndReadsTheRest)
{
    BuildingFullData first = test::waitFor(facade.loadBuildingFullData(building, true));
    // fromCache is true only when no part had to be read; the partial load further down gives
    // false although two parts came from the cache.
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.building.name, "Çınar Apartmanı");
    ASSERT_EQ(first.blocks.size(), 1);
    EXPECT_EQ(first.blocks[0].name, "A Blok");
    ASSERT_EQ(first.elevators.size(), 1);

    // Leaves the record empty, so the check below can demand that a fully cached load sends no
    // request at all.
    b.server.clearRequests();
    const BuildingFullData cached = test::waitFor(facade.loadBuildingFullData(building, true));
    EXPECT_TRUE(cached.fromCache);
    EXPECT_TRUE(b.server.requests().isEmpty());

    // details and blocks still cached, the elevators not: only they are read
    cache.remove("building_elevators_" + building);
    const BuildingFullData partial = test::waitFor(facade.loadBuildingFullData(building, true));
    EXPECT_FALSE(partial.fromCache);
    EXPECT_EQ(reads("getBuildingDetails"), 0);
    EXPECT_EQ(reads("getBlocksByBuilding"), 0);
    EXPECT_EQ(b.calls("elevator-operations", "getElevatorsByBuilding"), 1);
    // The part that was read is put back, so the next load could be answered from the cache again.
    EXPECT_TRUE(cache.contains("building_elevators_" + building));

    // after an edit every part is read again
    Building edited = first.building;
    // Starts from the loaded building, so only the name differs from what is stored.
    edited.name = "Çınar Apartmanı 2";
    test::waitFor(facade.updateBuilding(edited));
    // Cleared after the update, so its own calls do not mix with those of the load.
    b.server.clearRequests();
    const BuildingFullData fresh = test::waitFor(facade.loadBuildingFullData(building, true));
    EXPECT_EQ(fresh.building.name, "Çınar Apartmanı 2");
    // One call for each of the three parts shows that changing the building also dropped its
    // cached blocks and elevators, not just its details.
    EXPECT_EQ(reads("getBuildingDetails"), 1);
    EXPECT_EQ(reads("getBlocksByBuilding"), 1);
    EXPECT_EQ(b.calls("elevator-operations", "getElevatorsByBuilding"), 1);

    // without the cache the elevators' entry is left as it was, the others dropped
    const auto before = cache.get<QList<Elevator>>("building_elevators_" + building);
    test::waitFor(facade.loadBuildingFullData(building, false));
    EXPECT_FALSE(cache.contains("building_details_" + building));
    EXPECT_FALSE(cache.contains("building_blocks_" + building));
    EXPECT_TRUE(cache.contains("building_elevators_" + building));
    EXPECT_TRUE(before.has_value());
}

TEST_F(BuildingFacadeTest, FailuresBecomeTheScreensMessages)
{
    // a refusal's own words follow the sentence
    b.failAction("building-operations", "*", "Bakımda", 200);
    // A failure sent with status 200 is a refusal: the function answered and said no, so its text
    // is appended. The action "*" covers all actions of the function.
    EXPECT_EQ(failureText(facade.getActiveBuildingsByCustomer(building)),
              "Aktif müşteri binaları getirilirken bir hata oluştu: Bakımda");
    EXPECT_EQ(failureText(facade.getActiveBuildings()), "Aktif binalar getirilirken bir hata oluştu: Bakımda");
    EXPECT_EQ(failureText(facade.getBuilding(building)), "Bina getirilirken bir hata oluştu: Bakımda");

    // no answer: the sentence and what happened, never the server's own words
    b.failAction("building-operations", "*", "Bakımda", 503);
    b.failAction("elevator-operations", "*", "Bakımda", 503);
    // Built with the same helper that words a server failure, so the expected text follows the
    // status and not the injected message.
    const QString away = QStringLiteral(": ") + NoAnswerText::serverFailure(503);
    EXPECT_EQ(failureText(facade.getActiveBuildingsByCustomer(building)),
              "Aktif müşteri binaları getirilirken bir hata oluştu" + away);
    EXPECT_EQ(failureText(facade.getBuildingsByIds({building})), "Binalar toplu olarak getirilirken bir hata oluştu" + away);

    // with the table gone the fallbacks fail too
    b.server.sql("ALTER TABLE public.buildings RENAME TO buildings_away");
    // The first five cases end in the bare sentence once the table read fails as well.
    // updateBuilding keeps the text for the 503 after its sentence.
    struct {
        std::function<QCoro::Task<void>()> run;
        QString message;
    } const cases[] = {
        {[&] { return discarded(facade.getBuildings()); }, "Binalar getirilirken bir hata oluştu"},
        {[&] { return discarded(facade.getActiveBuildings()); }, "Aktif binalar getirilirken bir hata oluştu"},
        {[&] { return discarded(facade.getBuildingsByStatus("inactive")); },
         "Binalar duruma göre getirilirken bir hata oluştu"},
        {[&] { return discarded(facade.getBuilding(building)); }, "Bina getirilirken bir hata oluştu"},
        {[&] { return discarded(facade.loadBuildingFullData(building, true)); },
         "Building verileri yüklenirken bir hata oluştu"},
        {[&] { return discarded(facade.updateBuilding(Building())); }, "Bina güncellenirken bir hata oluştu" + away},
    };
    // QCoro tasks start as soon as they are called, so the table holds functions and each read
    // begins inside its own trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(failureText(c.run()), c.message);
    }
    // Restored before the technician's case, which is about an unknown profile and not about a
    // missing table.
    b.server.sql("ALTER TABLE public.buildings_away RENAME TO buildings");

    // the technician's buildings without an answer: his profile's, and a
    // profile the backend does not know is its refusal, not an empty list
    EXPECT_EQ(failureText(facade.getActiveBuildingsByTechnician(building)),
              "Teknisyen aktif binaları getirilirken bir hata oluştu: User not found");
}

TEST_F(BuildingFacadeTest, BatchAndManagerReads)
{
    EXPECT_TRUE(test::waitFor(facade.getBuildingsByIds({})).isEmpty());
    // An empty id list is answered without calling the function.
    EXPECT_EQ(reads("getBuildingsByIds"), 0);
    // Must exist before the batch read, whose log line is checked below.
    LogCapture log;
    const QList<Building> both = test::waitFor(facade.getBuildingsByIds({building, bare}));
    EXPECT_EQ(both.size(), 2);
    EXPECT_TRUE(log.contains("[INFO] BuildingService - Fetched 2 buildings in batch query"));
    b.answerAction("building-operations", "getBuildingsByIds", {{"success", false}, {"error", "Geçersiz istek"}});
    // Here the sentence stands alone: the error text in a reply with success false is not
    // appended, unlike the 200 failure in the test above.
    EXPECT_EQ(failureText(facade.getBuildingsByIds({building})), "Binalar toplu olarak getirilirken bir hata oluştu");

    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(test::waitFor(facade.getBuildingManager(building)));
    EXPECT_EQ(test::waitFor(facade.getBuildingManager(building))->fullName, "Kemal Demir");
    // A building without a manager gives an empty optional, not a failure.
    EXPECT_FALSE(test::waitFor(facade.getBuildingManager(bare)));
    b.failAction("building-operations", "getBuildingManager");
    // A failing function also gives an empty optional, so a caller cannot tell it from a building
    // without a manager.
    EXPECT_FALSE(test::waitFor(facade.getBuildingManager(building)));
}

TEST_F(BuildingFacadeTest, ActivationMessagesCarryTheBackendsError)
{
    test::waitFor(facade.deactivateBuilding(building, "Sözleşme bitti"));
    // Read from the database as the owner, so it shows the stored status and not a cached
    // building.
    EXPECT_EQ(b.row("buildings", building).value("status"), "inactive");
    test::waitFor(facade.reactivateBuilding(building));
    EXPECT_EQ(b.row("buildings", building).value("status"), "active");

    // Only deactivateBuilding is made to fail. The building stays active from the step above, and
    // reactivateBuilding keeps its standard behaviour, which the last check relies on.
    b.failAction("building-operations", "deactivateBuilding", "Bina kilitli", 200);
    // The text has three layers: the sentence for the screen, the wrapped exception naming the
    // failed operation, and the backend's own words at the end.
    EXPECT_EQ(failureText(facade.deactivateBuilding(building, "neden")),
              "Bina deaktif hale getirilirken bir hata oluştu: Exception: Failed to deactivate building: Bina kilitli");
    // the function refuses to activate an active building
    EXPECT_EQ(failureText(facade.reactivateBuilding(building)),
              "Bina aktif hale getirilirken bir hata oluştu: Exception: Failed to reactivate building: "
              "Bu yapı zaten aktif");
}
