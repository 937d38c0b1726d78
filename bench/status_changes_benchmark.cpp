// The status-change dashboard's yearly view of a past year against the local
// backend with its demo data: one load is the first-change date, then the
// four requests of each of the twelve months one after the other (48 procedure
// calls and a snapshot read per month), as the screen makes them. Beside it,
// in the same run, the month view (4 calls) and one single procedure call.
//
// The requests stay one after the other: the dashboard is to make exactly
// these calls in this order, so no batch procedure answers the year in one
// call here; the single call's time shows what such a batch could at best
// save.
//
// Run: bench/status_changes.sh (builds with -DQORIN_BUILD_BENCH=ON, starts
//      the local backend with its demo data, runs this program, stops it).
#include "layouts/screen.h"
#include "providers/route_provider.h"
#include "screens/status_changes/status_changes_dashboard.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/supabase/supabase_entity_status_service.h"

#include "demo_accounts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QNetworkRequest>

#include <iostream>
#include <memory>

namespace {

struct StatusBench {
    BackendClient* client = nullptr;
    std::unique_ptr<EdgeFunctionService> functions;
    std::unique_ptr<SupabaseEntityStatusService> service;
    int requests = 0;
};

StatusBench& bench()
{
    static StatusBench b;
    return b;
}


// The demo manager's e-mail and password from the accounts file ("role e-mail phone password").
std::pair<QString, QString> managerAccount(const QString& file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QStringList parts = QString::fromUtf8(raw).simplified().split(QLatin1Char(' '));
            if (parts.size() == 4 && parts[0] == QLatin1String("manager"))
                return {parts[1], parts[3]};
        }
    return {};
}

// A desktop dashboard whose saved state is the period to load.
struct DashboardOn {
    RouteProvider routes;
    std::unique_ptr<StatusChangesDashboard> screen;

    DashboardOn(int year, bool yearly)
    {
        routes.navigateTo(ManagerRoute::reports, QStringLiteral("statusChanges"));
        routes.updateCurrentState({{QStringLiteral("currentYear"), year}, {QStringLiteral("isYearlyView"), yearly}});
        screen = std::make_unique<StatusChangesDashboard>(StatusChangesDashboard::Deps{bench().service.get(), {}, {}},
                                                          ScreenContext::desktopScreen(&routes, ManagerRoute::reports));
        screen->resize(1400, 900);
        QCoro::waitFor(screen->loadData()); // the opening load, outside the timing
    }
};

void runLoads(benchmark::State& state, int year, bool yearly)
{
    DashboardOn dashboard(year, yearly);
    const int before = bench().requests;
    qint64 loads = 0;
    for (auto _ : state) {
        QCoro::waitFor(dashboard.screen->loadData());
        ++loads;
    }
    state.counters["requests_per_load"] = double(bench().requests - before) / double(std::max<qint64>(loads, 1));
    state.counters["activations"] = double(dashboard.screen->detailedActivations().size());
}

void BM_YearlyViewOfLastYear(benchmark::State& state)
{
    runLoads(state, QDate::currentDate().year() - 1, true);
}
BENCHMARK(BM_YearlyViewOfLastYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonthViewOfThisMonth(benchmark::State& state)
{
    runLoads(state, QDate::currentDate().year(), false);
}
BENCHMARK(BM_MonthViewOfThisMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneDetailedActivationsCall(benchmark::State& state)
{
    const QDate month = QDate::currentDate().addMonths(-1);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(bench().service->getDetailedActivations(month.year(), month.month())));
}
BENCHMARK(BM_OneDetailedActivationsCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString envFile = qEnvironmentVariable("BENCH_ENV_FILE");
    const auto [email, password] = managerAccount(qEnvironmentVariable("BENCH_ACCOUNTS"));
    if (envFile.isEmpty() || email.isEmpty()) {
        std::cerr << "set BENCH_ENV_FILE and BENCH_ACCOUNTS (bench/status_changes.sh does)\n";
        return 2;
    }
    StatusBench& b = bench();
    b.client = &BackendClient::initialize(envValue(envFile, QStringLiteral("SUPABASE_URL")),
                                          envValue(envFile, QStringLiteral("SUPABASE_ANON_KEY")), {false, false});
    QObject::connect(b.client, &BackendClient::requestSent, [](const QNetworkRequest&, const QByteArray&) { ++bench().requests; });
    QCoro::waitFor(b.client->auth().signInWithPassword(email, password));
    b.functions = std::make_unique<EdgeFunctionService>(*b.client);
    b.service = std::make_unique<SupabaseEntityStatusService>(*b.client, *b.functions);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    b.service.reset();
    b.functions.reset();
    BackendClient::resetShared();
    return 0;
}
