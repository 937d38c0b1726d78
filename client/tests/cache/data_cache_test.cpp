/*
 * Exercises DataCacheService: expiry, typed reads, fetching on a miss, eviction near capacity and
 * removal by prefix. The cache takes its time from a clock the test moves, so an hour's lifetime
 * passes at once and the age of each entry is known to the millisecond. Eviction goes by the time
 * of writing or last reading, so those tests step the clock between operations. Coroutine results
 * are obtained through test::waitFor.
 */
#include "services/cache/data_cache_service.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = FirmTime::wallTime(QDate(2025, 3, 1), QTime(12, 0));
    ClockFn fn()
    {
        // The function captures a pointer to this object, so the cache sees later changes to the
        // time. The clock must therefore stay in place and outlive the cache, which the fixture
        // ensures by declaring it first.
        return [this] { return now; };
    }
    void advance(std::chrono::milliseconds by) { now = now.addMSecs(by.count()); }
};

class DataCacheTest : public ::testing::Test {
protected:
    ManualClock clock;
    DataCacheService cache{clock.fn()};

    // Fills the cache with keys k0..k(n-1), each written one millisecond after the last.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            cache.set(QStringLiteral("k%1").arg(i), i, 3600s);
            // Distinct times give a strict age order with k0 the oldest. The last step leaves the
            // clock one millisecond past the final write.
            clock.advance(1ms);
        }
    }
};

TEST_F(DataCacheTest, ExpiryIsCheckedOnRead)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds ttl;
        std::chrono::milliseconds readAfter;
        bool returned;
    };
    // An entry expires only after its lifetime, not at its end: with 300 s, a read at 300000 ms
    // returns the value and one at 300001 ms does not. By the same rule a zero lifetime lasts
    // until the clock moves.
    const Case cases[] = {
        {"zero lifetime, clock unmoved", 0ms, 0ms, true},
        {"zero lifetime, clock moved on", 0ms, 1ms, false},
        {"exact instant of expiry", 300s, 300s, true},
        {"a moment after expiry", 300s, 300001ms, false},
        {"well inside the lifetime", 120s, 60s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock runs on from case to case without a reset; only the time since the entry was
        // set matters.
        cache.clearAll();
        cache.set(QStringLiteral("key"), QStringLiteral("value"), c.ttl);
        clock.advance(c.readAfter);
        const std::optional<QString> read = cache.get<QString>(QStringLiteral("key"));
        EXPECT_EQ(read.has_value(), c.returned);
        // an expired entry is removed by the read that finds it expired
        EXPECT_EQ(cache.contains(QStringLiteral("key")), c.returned);
    }
}

TEST_F(DataCacheTest, ReadOfAnotherTypeFails)
{
    cache.set(QStringLiteral("rows"), QJsonArray{1, 2}, 60s);
    EXPECT_THROW(cache.get<QString>(QStringLiteral("rows")), CacheTypeMismatch);
    // The mismatched read leaves the entry in place, still readable as its own type.
    EXPECT_EQ(cache.get<QJsonArray>(QStringLiteral("rows"))->size(), 2);
}

TEST_F(DataCacheTest, GetOrFetchStoresFetchedValuesButNotNothingOrFailures)
{
    int fetches = 0;
    // The captures live in the function object, not in the coroutine, so the object has to outlive
    // each task it starts.
    std::function<QCoro::Task<int>()> fetchNumber = [&fetches]() -> QCoro::Task<int> {
        ++fetches;
        co_return 42;
    };
    EXPECT_EQ(test::waitFor(cache.getOrFetch<int>(QStringLiteral("n"), fetchNumber, 60s)), 42);
    // The second call finds the stored 42 and does not run the fetch, so the count stays at 1.
    EXPECT_EQ(test::waitFor(cache.getOrFetch<int>(QStringLiteral("n"), fetchNumber, 60s)), 42);
    EXPECT_EQ(fetches, 1);

    // a stored "nothing" is a miss, so every call fetches again
    int nothingFetches = 0;
    std::function<QCoro::Task<std::optional<QString>>()> fetchNothing =
        [&nothingFetches]() -> QCoro::Task<std::optional<QString>> {
        ++nothingFetches;
        co_return std::nullopt;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(test::waitFor(cache.getOrFetch<std::optional<QString>>(QStringLiteral("none"), fetchNothing, 60s)));
    EXPECT_EQ(nothingFetches, 3);

    // The unreachable co_return is what makes this lambda a coroutine. Without it the exception
    // would leave the plain call itself instead of arriving through the awaited task.
    std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("backend down");
        co_return 0;
    };
    EXPECT_THROW(test::waitFor(cache.getOrFetch<int>(QStringLiteral("f"), failing, 60s)), std::runtime_error);
    EXPECT_FALSE(cache.contains(QStringLiteral("f")));
}

TEST_F(DataCacheTest, EvictsTheLeastRecentlyReadFifthAtThreshold)
{
    LogCapture log;
    fill(4499);
    // The threshold is tested before the new entry goes in: this call finds 4499 entries and
    // evicts nothing, although it leaves 4500.
    cache.set(QStringLiteral("k4499"), 4499, 3600s);
    EXPECT_EQ(cache.size(), 4500);
    EXPECT_FALSE(log.contains(QStringLiteral("evicting")));

    // Reading the oldest ten keys moves them behind every other entry.
    clock.advance(1ms);
    // The step before these reads gives them a later time than the write of k4499; otherwise they
    // would tie with it.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(cache.get<int>(QStringLiteral("k%1").arg(i)));
    // Let every entry expire: expiry plays no part in the choice.
    clock.advance(3601s);

    // This call finds 4500 entries and drops a fifth, 900, before storing the new one: 4500 - 900
    // + 1 = 3601.
    cache.set(QStringLiteral("new"), -1, 3600s);
    EXPECT_EQ(cache.size(), 3601);
    // These entries have expired by now, yet contains still reports them: it tells whether an
    // entry is held, not whether a read would return it.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(cache.contains(QStringLiteral("k%1").arg(i))) << i;
    // the 900 least recently read are k10..k909
    EXPECT_FALSE(cache.contains(QStringLiteral("k10")));
    EXPECT_FALSE(cache.contains(QStringLiteral("k909")));
    EXPECT_TRUE(cache.contains(QStringLiteral("k910")));
    EXPECT_TRUE(cache.contains(QStringLiteral("new")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[WARNING] DataCacheService - Cache near capacity (4500/5000), evicting old entries")));
    // The logged size is taken before the new entry is stored, hence 3600 here against 3601 above.
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] DataCacheService - Evicted 900 entries, cache size now: 3600")));
}

TEST_F(DataCacheTest, ReplacingAKeyAtThresholdAlsoEvicts)
{
    fill(4500);
    // Eviction runs even though the key exists and the cache would not grow. k0 to k899 go, while
    // k4499, the newest, survives and is overwritten, leaving 3600.
    cache.set(QStringLiteral("k4499"), 0, 3600s);
    EXPECT_EQ(cache.size(), 3600);
    EXPECT_EQ(cache.get<int>(QStringLiteral("k4499")), 0);
    EXPECT_FALSE(cache.contains(QStringLiteral("k899")));
    EXPECT_TRUE(cache.contains(QStringLiteral("k900")));
}

TEST_F(DataCacheTest, PatternClearIsAPlainCaseSensitivePrefix)
{
    const QStringList keys = {"buildings_customer_c1", "buildings_customer_c10", "buildings_customer_c1x",
                              "buildings_customer_c2", "BUILDINGS_CUSTOMER_c1", "x_buildings_customer_c1",
                              "buildings_customer_c.*"};
    for (const QString& key : keys)
        cache.set(key, 1, 60s);
    // The prefix does not stop at the end of an id, so c10 and c1x go with c1. The key beginning
    // with x_ stays because a match must start at the first character.
    cache.clearCacheByPattern(QStringLiteral("buildings_customer_c1"));
    QStringList left;
    for (const QString& key : keys)
        if (cache.contains(key))
            left.append(key);
    EXPECT_EQ(left, (QStringList{"buildings_customer_c2", "BUILDINGS_CUSTOMER_c1", "x_buildings_customer_c1",
                                 "buildings_customer_c.*"}));
    cache.remove(QStringLiteral("buildings_customer_c2"));
    cache.remove(QStringLiteral("absent"));
    // Four keys were left; removing one makes three, and removing an absent key changes nothing.
    EXPECT_EQ(cache.size(), 3);
    cache.clearAll();
    EXPECT_EQ(cache.size(), 0);
}

} // namespace
