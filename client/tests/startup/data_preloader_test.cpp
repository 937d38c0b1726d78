/*
 * Runs the preloader against a test backend holding known rows, one role at a time, and checks
 * which lists land in the cache, under which keys and for how long. Each test builds a
 * PreloadWorld, signs an account in, adds its rows and only then preloads, since the lists are
 * fetched at that moment. The outcome is read back from the cache, the captured log and the
 * backend's count of calls per action. Time passes only by advancing the backend's clock, so
 * lifetimes of hours are checked without waiting.
 */
#include "startup_fixture.h"

#include "models/building.h"
#include "models/contract.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "services/core/auth_client.h"

#include <gtest/gtest.h>

using startup_test::StartupBackend;
using startup_test::TestUser;

namespace {

// The role is passed in rather than taken from the account, and it decides which lists are loaded.
// Give the role the account was created with, or the preload asks for lists that do not belong to
// the signed-in user.
User preloadUserOf(const TestUser& account, UserRole role)
{
    User user;
    user.id = account.id;
    user.name = account.name;
    user.email = account.email;
    user.role = role;
    return user;
}

// A signed-in account of the role with the preloader ready.
struct PreloadWorld {
    StartupBackend b;
    // Borrowed from the registry inside b, so it is valid only as long as this world.
    DataPreloaderService* preloader = nullptr;

    PreloadWorld()
    {
        // The order matters: setup() comes before anything is taken from the registry, and
        // initialize() must run before the first preload. It may run only once per preloader, so
        // tests must not call it again; a second call throws AppException.
        b.setup();
        preloader = &b.registry.get<DataPreloaderService>();
        preloader->initialize(b.registry);
    }
    TestUser signIn(const QString& role, const QJsonObject& profile = {})
    {
        const TestUser account = b.server.createUser(role, {}, {}, {}, profile);
        test::waitFor(b.client->auth().signInWithPassword(account.email, account.password));
        return account;
    }
    QString building(const QJsonObject& columns) { return b.addRow(QStringLiteral("buildings"), columns); }
    // An inactive building can still hold an active elevator: the flag here belongs to the
    // elevator's own row and is independent of the building's.
    QString elevator(const QString& buildingId, bool active = true)
    {
        return b.addRow(QStringLiteral("elevators"), {{"building_id", buildingId}, {"is_active", active}});
    }
    // An empty optional means the key has no live entry, whether never written or expired. A list
    // of size 0 means the preloader stored "nothing found". Several tests rest on that difference,
    // so do not fold the two together.
    template <typename T>
    std::optional<QList<T>> cached(const QString& key)
    {
        return b.cache().get<QList<T>>(key);
    }
};

// Sorted because the order of a cached list is not part of what is checked. The expected ids must
// be sorted as well before comparing.
QStringList preloadIdsOf(const QList<Elevator>& elevators)
{
    QStringList ids;
    for (const Elevator& e : elevators)
        ids.append(e.id);
    ids.sort();
    return ids;
}

} // namespace

TEST(DataPreloader, ManagerListsAreCachedForTheirLifetimes)
{
    PreloadWorld w;
    const TestUser manager = w.signIn("manager");
    w.b.server.createUser("technician");
    w.b.server.createUser("technician");
    const TestUser customer = w.b.server.createUser("buildingManager");
    const QString building = w.building({{"name", "Çınar Apt."}, {"manager_id", customer.id}});
    w.building({{"name", "Lale Sitesi"}});
    w.building({{"name", "Eski Han"}, {"is_active", false}});
    // Starting 30 days ago and ending a year after that, the contract is running at the time of
    // the test.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    w.b.addRow("contracts", {{"title", "Bakım Sözleşmesi"},
                             {"document_number", "SZL-1"},
                             {"building_id", building},
                             {"customer_id", customer.id},
                             {"created_by", manager.id},
                             {"status", "active"},
                             {"contract_start_date", start.toString(Qt::ISODate)},
                             {"contract_end_date", start.addYears(1).toString(Qt::ISODate)}});

    // Capturing starts after the rows are in place and before the preload, whose opening line is
    // among those checked.
    LogCapture log;
    test::waitFor(w.preloader->preloadEssentialData(preloadUserOf(manager, UserRole::manager)));

    EXPECT_TRUE(log.contains("[INFO] DataPreloaderService - Starting data preloading for user: " + manager.name +
                             " (UserRole.manager)"));
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 2 technicians and 1 building managers"));
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 1 active customers"));
    // Three buildings were added, but "Eski Han" is inactive, which leaves two.
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 2 active buildings"));
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 1 contracts")) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains("🏁 Performance session complete: DataPreloader - UserRole.manager"));
    EXPECT_TRUE(log.contains("  ├─ Manager data: "));
    EXPECT_TRUE(w.preloader->hasPreloaded());
    EXPECT_FALSE(w.preloader->isPreloading());

    struct Entry {
        QString key;
        int size;
        // In seconds: 7200 is two hours for the user and building lists, 900 is fifteen minutes
        // for contracts.
        int lifetime;
    };
    const Entry entries[] = {
        {"preload_all_technicians", 2, 7200},      {"preload_all_building_managers", 1, 7200},
        {"preload_all_active_customers", 1, 7200}, {"all_active_buildings", 2, 7200},
        {"all_contracts", 1, 900},
    };
    // Returns -1 for a missing entry so that it cannot be mistaken for an empty list. The cache is
    // read by element type, so the key picks the type; keys not named here are read as lists of
    // User, and a new entry of another type needs its own branch.
    auto size = [&](const Entry& e) -> int {
        if (e.key == "preload_all_active_customers")
            return w.cached<Customer>(e.key) ? int(w.cached<Customer>(e.key)->size()) : -1;
        if (e.key == "all_active_buildings")
            return w.cached<Building>(e.key) ? int(w.cached<Building>(e.key)->size()) : -1;
        if (e.key == "all_contracts")
            return w.cached<Contract>(e.key) ? int(w.cached<Contract>(e.key)->size()) : -1;
        return w.cached<User>(e.key) ? int(w.cached<User>(e.key)->size()) : -1;
    };
    for (const Entry& e : entries)
        EXPECT_EQ(size(e), e.size) << e.key.toStdString();
    // One second past the contracts' 900: all_contracts must now give -1, while the four lists
    // with 7200 keep their sizes.
    w.b.clock.advance(901);
    for (const Entry& e : entries)
        EXPECT_EQ(size(e), e.lifetime > 901 ? e.size : -1) << e.key.toStdString() << " after 901 s";
    // Advances add up: 901 + 6299 = 7200 seconds since the preload. An entry still counts at
    // exactly its lifetime and is gone one second later.
    w.b.clock.advance(7200 - 901);
    EXPECT_EQ(size(entries[0]), 2) << "still there at 7200 s";
    w.b.clock.advance(1);
    for (const Entry& e : entries)
        EXPECT_EQ(size(e), -1) << e.key.toStdString() << " after 7201 s";

    // The services are bound once.
    LogCapture again;
    EXPECT_THROW(w.preloader->initialize(w.b.registry), AppException);
    EXPECT_TRUE(again.contains("[ERROR] DataPreloaderService - Initialization failed"));
}

TEST(DataPreloader, TechnicianBuildingsAndOneBatchOfTheirElevators)
{
    PreloadWorld w;
    const TestUser technician = w.signIn("technician");
    const QString withTwo = w.building({{"name", "A Blok"}, {"primary_technician_id", technician.id}});
    const QString empty = w.building({{"name", "B Blok"}, {"primary_technician_id", technician.id}});
    const QString closed =
        w.building({{"name", "C Blok"}, {"primary_technician_id", technician.id}, {"is_active", false}});
    const QString other = w.building({{"name", "Başkasının"}});
    const QStringList twoIds = {w.elevator(withTwo), w.elevator(withTwo)};
    w.elevator(closed);
    w.elevator(other);

    LogCapture log;
    test::waitFor(w.preloader->preloadEssentialData(preloadUserOf(technician, UserRole::technician)));

    // Three buildings name this technician, but "C Blok" is inactive and drops out.
    EXPECT_EQ(w.cached<Building>("preload_buildings_user_" + technician.id)->size(), 2);
    QStringList expected = twoIds;
    expected.sort();
    EXPECT_EQ(preloadIdsOf(*w.cached<Elevator>("elevators_building_" + withTwo)), expected);
    ASSERT_TRUE(w.cached<Elevator>("elevators_building_" + empty)) << "a building without elevators gets an empty list";
    EXPECT_TRUE(w.cached<Elevator>("elevators_building_" + empty)->isEmpty());
    EXPECT_FALSE(w.b.cache().contains("elevators_building_" + closed)) << "outside the technician's list";
    EXPECT_FALSE(w.b.cache().contains("elevators_building_" + other));
    // Two buildings, yet one request: the elevators come in a single batch and are then split into
    // one cache entry per building. A return to one request per building would show up in the
    // second count.
    EXPECT_EQ(w.b.calls("elevator-operations", "getElevatorsByTechnicianBatch"), 1);
    EXPECT_EQ(w.b.calls("elevator-operations", "getActiveElevatorsByBuilding"), 0);
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 2 buildings for technician"));
    // The batch brings three elevators: two of "A Blok" and one of the closed "C Blok". The last
    // is counted here but gets no cache entry, because entries are made only for the two listed
    // buildings.
    EXPECT_TRUE(log.contains("DataPreloaderService - Batch loaded 3 elevators for 2 buildings in single query"));
    EXPECT_TRUE(log.contains("⏱️ Load users (technicians): "));
    EXPECT_TRUE(log.contains("⏱️ Fetch elevators (BATCH: 1 API call): "));
    EXPECT_TRUE(w.cached<User>("preload_all_technicians"));
}

TEST(DataPreloader, TechnicianWithoutBuildingsMakesNoElevatorCall)
{
    PreloadWorld w;
    const TestUser technician = w.signIn("technician");
    test::waitFor(w.preloader->preloadEssentialData(preloadUserOf(technician, UserRole::technician)));
    // The empty list is stored all the same, so a reader can tell "no buildings" from "not
    // loaded".
    ASSERT_TRUE(w.cached<Building>("preload_buildings_user_" + technician.id));
    EXPECT_TRUE(w.cached<Building>("preload_buildings_user_" + technician.id)->isEmpty());
    EXPECT_EQ(w.b.calls("elevator-operations", "getElevatorsByTechnicianBatch"), 0);
}

TEST(DataPreloader, BuildingManagerBuildingsWithEachBuildingsElevators)
{
    PreloadWorld w;
    const TestUser customer = w.signIn("buildingManager");
    const QString first = w.building({{"name", "Gül Apt."}, {"manager_id", customer.id}});
    const QString second = w.building({{"name", "Papatya Apt."}, {"manager_id", customer.id}});
    const QString elevator = w.elevator(first);

    LogCapture log;
    test::waitFor(w.preloader->preloadEssentialData(preloadUserOf(customer, UserRole::buildingManager)));

    // This role's buildings have a key of their own, buildings_customer_ plus the id, unlike the
    // technician's preload_buildings_user_. The elevator entries use the same key form for both
    // roles.
    EXPECT_EQ(w.cached<Building>("buildings_customer_" + customer.id)->size(), 2);
    EXPECT_EQ(preloadIdsOf(*w.cached<Elevator>("elevators_building_" + first)), QStringList{elevator});
    EXPECT_TRUE(w.cached<Elevator>("elevators_building_" + second)->isEmpty());
    EXPECT_TRUE(log.contains("DataPreloaderService - Cached 2 buildings for customer"));
    EXPECT_TRUE(log.contains("  ├─ Building manager data: "));
    EXPECT_FALSE(w.b.cache().contains("preload_all_technicians")) << "building managers preload no user lists";
}

TEST(DataPreloader, RepeatsAfterFiveMinutesOrAClearedCacheOnly)
{
    PreloadWorld w;
    const TestUser manager = w.signIn("manager");
    const User user = preloadUserOf(manager, UserRole::manager);
    const User someoneElse = preloadUserOf(w.b.server.createUser("manager"), UserRole::manager);
    // Each manager preload that really runs asks for this once, so the count tells how many ran.
    auto reads = [&] { return w.b.calls("customer-operations", "getUsersByRole"); };

    // A second call while one runs is dropped at once.
    QCoro::Task<void> running = w.preloader->preloadEssentialData(user);
    // A QCoro task starts running when called and returns at its first suspension, so the preload
    // is already under way here without having been awaited.
    EXPECT_TRUE(w.preloader->isPreloading());
    test::waitFor(w.preloader->preloadEssentialData(someoneElse));
    // The task can only be moved, not copied. Waiting for it here makes sure the first preload has
    // finished before the clock is touched.
    test::waitFor(std::move(running));
    EXPECT_EQ(reads(), 1);

    struct Step {
        const char* name;
        qint64 advanceSeconds;
        bool clearFirst;
        int readsAfter;
    };
    // The steps build on each other: the clock is not reset and readsAfter is the running total.
    // 299 + 1 = 300 seconds after the first preload the second one runs, so the limit itself
    // already allows it. The last step stays at 3 because the preload just before it began a new
    // waiting time.
    const Step steps[] = {
        {"4 min 59 s later, another user: nothing", 299, false, 1},
        {"5 min after the preload: again", 1, false, 2},
        {"at once after clearing the cache: again", 0, true, 3},
        {"at once after that: nothing", 0, false, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        w.b.clock.advance(s.advanceSeconds);
        if (s.clearFirst) {
            LogCapture log;
            w.preloader->clearCache();
            // The whole list is compared, so one more line from clearCache(), or another order,
            // fails the test.
            EXPECT_EQ(log.lines(), QStringList({"[INFO] DataPreloaderService - Auto-refresh stopped",
                                                "[INFO] DataPreloaderService - Cache cleared"}));
            EXPECT_FALSE(w.b.cache().contains("preload_all_technicians"));
            EXPECT_TRUE(w.b.cache().contains("all_active_buildings")) << "kept by the preloader's own clearing";
            EXPECT_TRUE(w.b.cache().contains("all_contracts"));
        }
        // Always the other user: the waiting time is shared by all users of the preloader, not
        // kept for each one.
        test::waitFor(w.preloader->preloadEssentialData(someoneElse));
        EXPECT_EQ(reads(), s.readsAfter);
    }
}

TEST(DataPreloader, AFailedBuildingManagerListLeavesTheTechnicianListOutToo)
{
    PreloadWorld w;
    const TestUser manager = w.signIn("manager");
    w.b.server.createUser("technician");
    // Only this one action is made to fail; the technician just created could still be fetched.
    w.b.server.answerAction("customer-operations", "getActiveBuildingManagers",
                            {{"success", false}, {"error", "list unavailable"}});
    LogCapture log;
    test::waitFor(w.preloader->preloadEssentialData(preloadUserOf(manager, UserRole::manager)));
    EXPECT_TRUE(log.contains("[ERROR] DataPreloaderService - Failed to preload users"));
    // The two user lists are stored together or not at all, so a failure of one never leaves the
    // other in the cache alone.
    EXPECT_FALSE(w.b.cache().contains("preload_all_technicians"));
    EXPECT_FALSE(w.b.cache().contains("preload_all_building_managers"));
    EXPECT_TRUE(w.b.cache().contains("preload_all_active_customers")) << "the other loads go on";
    EXPECT_TRUE(w.preloader->hasPreloaded()) << "a preload with failed loads still counts";
}
