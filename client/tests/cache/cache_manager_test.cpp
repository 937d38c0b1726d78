/*
 * Checks which cache entries CacheManagerService drops for an entity type and id, using a real
 * DataCacheService and a preloader that merely counts its calls. The fixture's removedBy refills
 * the cache with a fixed list of keys, invalidates one type and id, and returns the keys that have
 * gone, so a test notices both missing and excess removals. The tests also compare exact log text,
 * so a change to a key name, a prefix or a message in the service has to be matched here.
 */
#include "services/cache/cache_manager_service.h"
#include "services/cache/data_cache_service.h"
#include "services/cache/data_preloader_interface.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace std::chrono_literals;

namespace {

struct FakePreloader : IDataPreloader {
    int clears = 0;
    void clearCache() override { ++clears; }
};

// Keys a facade of every kind could hold, ids 1, 10, 1x and 2.
const QStringList kAllKeys = {
    "building_details_1", "building_details_2", "building_blocks_1", "building_elevators_1",
    "building_elevators_2", "elevators_building_1", "elevators_building_10", "elevators_building_2",
    "all_active_buildings", "buildings_customer_1", "buildings_customer_10", "buildings_customer_1x",
    "buildings_customer_2", "buildings_technician_7", "preload_buildings_user_7", "elevator_1", "elevator_2",
    "all_elevators", "user_profile_1", "technician_1", "preload_all_technicians", "preload_all_building_managers",
    "all_users", "users_role_manager", "customer_1", "customer_2", "customer_buildings_1", "customer_buildings_2",
    "preload_all_active_customers", "all_customers", "issue_1", "issues_elevator_3", "active_issues",
    "pending_issues", "maintenance_1", "maintenances_tech_3", "pending_maintenances", "completed_maintenances",
    "contract_1", "contracts_customer_2", "all_contracts", "active_contracts", "expired_contracts", "block_1"};

class CacheManagerTest : public ::testing::Test {
protected:
    // The manager is built from the cache and the preloader, so both must be declared before it:
    // members are constructed in this order and destroyed in reverse.
    DataCacheService cache;
    FakePreloader preloader;
    CacheManagerService manager{cache, &preloader};

    QStringList removedBy(const QString& type, const QString& id)
    {
        // The table test calls this once per case on one fixture, so each call starts again from
        // the full key list; the 600 s lifetime keeps expiry out of the result.
        cache.clearAll();
        for (const QString& key : kAllKeys)
            cache.set(key, 1, 600s);
        manager.invalidateEntityCache(type, id);
        // The result follows the order of kAllKeys, not the order of removal, and expected lists
        // must be written in that same order to compare equal.
        QStringList removed;
        for (const QString& key : kAllKeys)
            if (!cache.contains(key))
                removed.append(key);
        return removed;
    }
};

TEST_F(CacheManagerTest, EachEntityTypeDropsItsKeys)
{
    // The label is the name that appears in the log, which can differ from the type: technician
    // and building_manager both log User and drop the same keys.
    struct Case {
        const char* type;
        const char* label;
        QStringList removed;
    };
    // How widely an id reaches differs by key family. For building 1, building_details_2 stays,
    // yet elevators_building_10 goes along with elevators_building_1, and buildings_customer_2
    // goes although its id is not 1. For customer 1, buildings_customer_10 and
    // buildings_customer_1x go while buildings_customer_2 stays.
    const Case cases[] = {
        {"building", "Building",
         {"building_details_1", "building_blocks_1", "building_elevators_1", "elevators_building_1",
          "elevators_building_10", "all_active_buildings", "buildings_customer_1", "buildings_customer_10",
          "buildings_customer_1x", "buildings_customer_2", "buildings_technician_7", "preload_buildings_user_7"}},
        {"BuIlDiNg", "Building",
         {"building_details_1", "building_blocks_1", "building_elevators_1", "elevators_building_1",
          "elevators_building_10", "all_active_buildings", "buildings_customer_1", "buildings_customer_10",
          "buildings_customer_1x", "buildings_customer_2", "buildings_technician_7", "preload_buildings_user_7"}},
        {"elevator", "Elevator",
         {"building_elevators_1", "building_elevators_2", "elevators_building_1", "elevators_building_10",
          "elevators_building_2", "elevator_1", "all_elevators"}},
        {"technician", "User",
         {"user_profile_1", "technician_1", "preload_all_technicians", "preload_all_building_managers", "all_users",
          "users_role_manager"}},
        {"building_manager", "User",
         {"user_profile_1", "technician_1", "preload_all_technicians", "preload_all_building_managers", "all_users",
          "users_role_manager"}},
        {"customer", "Customer",
         {"buildings_customer_1", "buildings_customer_10", "buildings_customer_1x", "customer_1",
          "customer_buildings_1", "preload_all_active_customers", "all_customers"}},
        {"issue", "Issue", {"issue_1", "issues_elevator_3", "active_issues", "pending_issues"}},
        {"maintenance", "Maintenance",
         {"maintenance_1", "maintenances_tech_3", "pending_maintenances", "completed_maintenances"}},
        {"contract", "Contract",
         {"contract_1", "contracts_customer_2", "all_contracts", "active_contracts", "expired_contracts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case needs its own capture because neighbours expect the same line: the message
        // from the building case would otherwise also satisfy the BuIlDiNg case.
        LogCapture log;
        EXPECT_EQ(removedBy(QString::fromUtf8(c.type), QStringLiteral("1")), c.removed);
        EXPECT_TRUE(log.contains(QStringLiteral("[INFO] CacheManagerService - %1 cache invalidated: 1")
                                     .arg(QString::fromUtf8(c.label))));
    }
}

TEST_F(CacheManagerTest, UnknownTypeRemovesNothingAndWarns)
{
    LogCapture log;
    // The key block_1 is among those stored, so an empty result also shows that an unknown type is
    // not simply used as a key prefix.
    EXPECT_TRUE(removedBy(QStringLiteral("block"), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] CacheManagerService - Unknown entity type: block")));
}

TEST_F(CacheManagerTest, ClearAllEmptiesTheCacheAndResetsThePreloader)
{
    LogCapture log;
    // One entry is stored first, since a size of zero would prove nothing on an empty cache.
    cache.set(QStringLiteral("all_active_buildings"), 1, 600s);
    manager.clearAllCaches();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(preloader.clears, 1);
    // This compares the whole captured log, so the warning must come before the info line, and one
    // more line captured on this path would fail the test.
    EXPECT_EQ(log.lines(), (QStringList{"[WARNING] CacheManagerService - Clearing ALL caches",
                                        "[INFO] CacheManagerService - All caches cleared"}));
}

} // namespace
