// Writes into the shared data cache the way the facades do, through the
// 4,500-entry eviction threshold.
#include "services/cache/data_cache_service.h"
#include "utils/logger.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace std::chrono_literals;

namespace {

QStringList makeKeys(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("elevators_building_%1").arg(i));
    return keys;
}

// 10,000 insertions of distinct keys into an empty cache: six evictions.
void BM_TenThousandInsertions(benchmark::State& state)
{
    const QStringList keys = makeKeys(10000);
    Logger::setSink([](const QString&) {});
    for (auto _ : state) {
        DataCacheService cache;
        for (const QString& key : keys)
            cache.set(key, key, 7200s);
        benchmark::DoNotOptimize(cache.size());
    }
    Logger::setSink({});
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_TenThousandInsertions)->Unit(benchmark::kMillisecond);

// The same insertions with a read of a recent key after each write, so the
// access order changes all the time.
void BM_TenThousandInsertionsWithReads(benchmark::State& state)
{
    const QStringList keys = makeKeys(10000);
    Logger::setSink([](const QString&) {});
    for (auto _ : state) {
        DataCacheService cache;
        for (int i = 0; i < keys.size(); ++i) {
            cache.set(keys[i], keys[i], 7200s);
            benchmark::DoNotOptimize(cache.get<QString>(keys[i / 2]));
        }
    }
    Logger::setSink({});
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_TenThousandInsertionsWithReads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
