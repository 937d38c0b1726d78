// A whole list read in slices at once on the pool's free workers: the text
// is the single read's, as each role sees it, however many slices it takes;
// with no worker free it is the single read.
#include "db/caller_session.h"
#include "db/db_pool.h"
#include "functions/function_support.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace backend;
using namespace backend::functions;
using namespace backend::testing;

namespace {

Identity identityOf(const TestUser& user)
{
    Identity identity;
    identity.role = Identity::Role::Authenticated;
    identity.userId = user.id;
    identity.appRole = user.role;
    identity.claims = {{"sub", user.id}, {"role", "authenticated"}, {"app_metadata", QJsonObject{{"role", user.role}}}};
    identity.claimsJson = QJsonDocument(identity.claims).toJson(QJsonDocument::Compact);
    return identity;
}

QByteArray conninfoOf(const TestBackend& backend)
{
    return testClusterConninfo() + " dbname=" + backend.databaseName().toUtf8();
}

// Two customers' buildings, two of one name, and elevators with the same
// labels in each, so that only the id orders many of them; some with no
// label, and some in a building of no customer.
struct SlicedFirm {
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    TestUser customer = backend.createUser("buildingManager");
    TestUser otherCustomer = backend.createUser("buildingManager");
    PgConnection db{conninfoOf(backend)};

    SlicedFirm()
    {
        // the customer's two, the other customer's, and one of no customer
        backend.sql("INSERT INTO public.buildings (name, manager_id, district) SELECT 'Lale', m, 'd' || n FROM "
                    "unnest(ARRAY[$1::uuid, $1::uuid, $2::uuid, NULL]) WITH ORDINALITY AS t(m, n)",
                    {customer.id.toUtf8(), otherCustomer.id.toUtf8()});
        backend.sql("INSERT INTO public.blocks (building_id, name) SELECT id, 'A' FROM public.buildings WHERE district = 'd1'");
        // 37 rows: buildings every 4, labels every 3, every 7th with none
        backend.sql(
            "WITH b AS (SELECT id, row_number() OVER (ORDER BY district) - 1 AS n FROM public.buildings) "
            "INSERT INTO public.elevators (id, building_id, block_id, custom_label, notes, last_maintenance_date) "
            "SELECT 'E-' || lpad(((i * 7919) % 1000)::text, 4, '0'), "
            "       (SELECT id FROM b WHERE n = i % 4), "
            "       CASE WHEN i % 5 = 0 THEN (SELECT id FROM public.blocks LIMIT 1) END, "
            "       CASE WHEN i % 7 <> 0 THEN 'Asansör ' || (i % 3) END, "
            "       CASE WHEN i % 2 = 0 THEN E'çift \"tırnak\"\\n' END, "
            "       '2026-03-01T10:00:00+03'::timestamptz + i * interval '1 hour' "
            "FROM generate_series(1, 37) AS i");
    }
};

// Helpers of a reading just done may still be on their way back to the pool.
void waitForFreeWorkers(DbPool& pool, int workers)
{
    for (int i = 0; i < 500 && pool.freeWorkers() < workers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(pool.freeWorkers(), workers);
}

PartedList readAs(SlicedFirm& f, const TestUser& user, DbPool* pool, int maxParts, int minRowsPerPart = 1)
{
    return readListInParts(f.db, identityOf(user), "/functions/v1/elevator-operations", pool,
                           leanElevatorListQuery("true"), maxParts, minRowsPerPart);
}

// Holds the workers it is given until released.
struct BusyWorkers {
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;

    void hold(DbPool& pool, int workers)
    {
        for (int i = 0; i < workers; ++i)
            pool.submit([this](PgConnection&) {
                std::unique_lock lock(mutex);
                ++holding;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == workers; });
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

} // namespace

// Every role's list in 2 to 5 slices, and in more slices than there are
// rows, is its single read to the byte, at as many readings as were asked.
TEST(PartedListReads, SlicesJoinToTheSingleReadForEachRole)
{
    SlicedFirm f;
    DbPool pool(conninfoOf(f.backend), 6);
    const struct {
        const TestUser* user;
        int rows;
    } callers[] = {{&f.manager, 37}, {&f.technician, 37}, {&f.customer, 19}, {&f.otherCustomer, 9}};
    for (const auto& caller : callers) {
        const PartedList single = readAs(f, *caller.user, nullptr, 4);
        ASSERT_EQ(single.parts, 1);
        ASSERT_EQ(QJsonDocument::fromJson(single.json).array().size(), caller.rows) << caller.user->role.toStdString();
        for (const int parts : {2, 3, 5, 7}) {
            waitForFreeWorkers(pool, 6);
            const PartedList parted = readAs(f, *caller.user, &pool, parts);
            EXPECT_EQ(parted.parts, std::min(parts, caller.rows)) << caller.user->role.toStdString() << " " << parts;
            EXPECT_EQ(parted.json, single.json) << caller.user->role.toStdString() << " in " << parts;
        }
    }
    // the single read is the text the list's reply held before it was sliced
    const std::vector<PgResult> before =
        runAsCaller(f.db, identityOf(f.manager), "POST", "/functions/v1/elevator-operations",
                    {{"SELECT (" + leanElevatorListSql("true") + ")::text", {}}});
    EXPECT_EQ(readAs(f, f.manager, nullptr, 1).json, before.front().value(0, 0));

    // a list with no rows, and one too short for two slices of the least size
    waitForFreeWorkers(pool, 6);
    EXPECT_EQ(readListInParts(f.db, identityOf(f.manager), "/", &pool, leanElevatorListQuery("false"), 4, 1).json, "[]");
    EXPECT_EQ(readAs(f, f.manager, &pool, 4, 20).parts, 1);
    waitForFreeWorkers(pool, 6);
    EXPECT_EQ(readAs(f, f.manager, &pool, 4, 18).parts, 2);
}

// With every worker busy the list is the single read and waits for none of
// them; a worker that cannot read its slice leaves it to the reading itself.
TEST(PartedListReads, BusyOrFailingWorkersLeaveTheReadToItsOwnConnection)
{
    SlicedFirm f;
    const QByteArray single = readAs(f, f.manager, nullptr, 4).json;
    {
        DbPool pool(conninfoOf(f.backend), 2);
        BusyWorkers busy;
        busy.hold(pool, 2);
        EXPECT_EQ(pool.freeWorkers(), 0);
        const PartedList read = readAs(f, f.manager, &pool, 4);
        EXPECT_EQ(read.parts, 1);
        EXPECT_EQ(read.json, single);
        busy.release();
    }
    {
        DbPool pool(testClusterConninfo() + " dbname=no_such_database", 3);
        waitForFreeWorkers(pool, 3);
        const PartedList read = readAs(f, f.customer, &pool, 4);
        EXPECT_EQ(read.parts, 4);
        EXPECT_EQ(read.json, readAs(f, f.customer, nullptr, 4).json);
    }
}

// Through the server: a list long enough to be sliced is replied as the
// single read replied it, for the manager and for a customer.
TEST(PartedListReads, TheLongElevatorListRepliesAsTheSingleRead)
{
    SlicedFirm f;
    f.backend.sql("INSERT INTO public.elevators (id, building_id, custom_label) "
                  "SELECT 'L-' || i, (SELECT id FROM public.buildings WHERE manager_id = $1::uuid LIMIT 1), "
                  "       'Blok ' || (i % 10) FROM generate_series(1, 2600) AS i",
                  {f.customer.id.toUtf8()});
    const struct {
        const TestUser* user;
        const char* action;
        QByteArray where;
    } cases[] = {
        {&f.manager, "getElevators", "true"},
        {&f.customer, "getElevators", "true"},
        {&f.manager, "getActiveElevators",
         "e.is_active AND e.status <> 'outOfService' AND e.include_in_maintenance"},
    };
    for (const auto& c : cases) {
        const Session session = f.backend.signIn(*c.user);
        const QByteArray body = QJsonDocument(QJsonObject{{"action", c.action}, {"data", QJsonObject{}}})
                                    .toJson(QJsonDocument::Compact);
        const Response reply =
            f.backend.request("POST", "/functions/v1/elevator-operations", body, f.backend.headersFor(session));
        const std::vector<PgResult> single = runAsCaller(
            f.db, identityOf(*c.user), "POST", "/functions/v1/elevator-operations",
            {{"SELECT json_build_object('success', true, 'elevators', (" + leanElevatorListSql(c.where) + "))::text",
              {}}});
        ASSERT_EQ(reply.status, 200) << c.action;
        EXPECT_GT(reply.body.size(), 2600 * 100) << c.action;
        EXPECT_EQ(reply.body, single.front().value(0, 0)) << c.user->role.toStdString() << " " << c.action;
    }
}
