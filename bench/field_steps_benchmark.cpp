// The technician's field steps against the local backend with the demo firm,
// the device's position given at once (about 33 m from the building): a
// scanned label up to the on-site page, "Bakımı Tamamla" (the completion page's
// confirmation, with one item made an issue and one kept as a note) and
// "ÇÖZÜMÜ TAMAMLA" (the resolution's submission). Each step runs in process
// as the program runs it; the setup of each round (a fresh maintenance or
// issue, the page opened) is outside the timing. Run through bench/field_steps.sh.
#include "issue_resolution/resolve_issue_world.h"

#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/maintenance_run/maintenance_run_deps.h"
#include "screens/maintenance_run/maintenance_run_state.h"
#include "screens/qr/qr_scanner_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/qr_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

using namespace resolve_test;

// One world for every step: a backend, the demo firm, its first technician.
ResolveWorld& world()
{
    static ResolveWorld* w = new ResolveWorld;
    return *w;
}

void BM_ScanToOnSitePage(benchmark::State& state)
{
    ResolveWorld& w = world();
    w.b.server.sql("UPDATE public.elevators SET status = 'operational' WHERE id = $1", {w.elevatorId.toUtf8()});
    MemoryPreferences prefs;
    QrSessionProvider::Deps sessionDeps;
    sessionDeps.preferences = &prefs;
    sessionDeps.functions = &w.b.registry.get<EdgeFunctionService>();
    QrSessionProvider session(sessionDeps);
    Elevator elevator;
    elevator.id = w.elevatorId;
    QRService qr(w.b.registry.get<BackendClient>());
    const QString payload = QCoro::waitFor(qr.generateQRData(elevator));
    const User user = *w.auth->currentUser();
    int reached = 0;
    for (auto _ : state) {
        QRScanDeps deps;
        deps.session = &session;
        deps.functions = &w.b.registry.get<EdgeFunctionService>();
        deps.elevators = &w.b.registry.get<IElevatorService>();
        deps.client = &w.b.registry.get<BackendClient>();
        deps.qr = {&w.b.registry.get<GoogleMapsService>(), &w.b.registry.get<IElevatorService>(),
                   &w.b.registry.get<ISystemConfigurationService>(), &w.b.registry.get<EdgeFunctionService>()};
        deps.location = &w.device;
        deps.onSitePage = [](const QVariantMap&) { return stubPage(QStringLiteral("ElevatorActionsScreen")); };
        reached += QCoro::waitFor(QRScannerService::openLink(w.navigator.top(), user, deps, payload)) ? 1 : 0;
        state.PauseTiming();
        while (w.navigator.depth() > 1)
            w.navigator.pop();
        QCoro::waitFor(session.endSession());
        uitest::settle();
        state.ResumeTiming();
    }
    state.counters["reached"] = reached;
}
BENCHMARK(BM_ScanToOnSitePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_MaintenanceCompletion(benchmark::State& state)
{
    ResolveWorld& w = world();
    MaintenanceRunDeps deps = MaintenanceRunDeps::fromRegistry(w.b.registry);
    deps.lifecycle = &w.lifecycle;
    deps.connectivity = nullptr;
    deps.signedInUser = [&w] { return w.auth->currentUser(); };
    int completed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = w.text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, "
                                  "is_periodic, start_time) VALUES ($1, now(), 'inProgress', $2::uuid, false, now()) "
                                  "RETURNING id::text",
                                  {w.elevatorId.toUtf8(), w.technicianId.toUtf8()});
        MaintenanceHandOver handOver{.maintenanceId = id, .elevatorId = w.elevatorId, .elevatorName = "A Blok",
                                     .buildingName = "Moda Sitesi"};
        for (const QString& title : MaintenanceRunState::standardTitles()) {
            ChecklistItem item;
            item.title = title;
            const bool unsuitable = title == QStringLiteral("FOTOSEL") || title == QStringLiteral("KABİN BUTONU");
            item.isSuitable = !unsuitable;
            item.isUnsuitable = unsuitable;
            handOver.checklist.append(item);
        }
        auto* page = new MaintenanceCompletionConfirmationScreen(handOver, deps, ScreenContext::page(&w.b.registry));
        w.navigator.push(page);
        page->setOption(QStringLiteral("FOTOSEL"), QStringLiteral("create_issue"));
        uitest::settle();
        state.ResumeTiming();
        QCoro::waitFor(page->confirmCompletion());
        state.PauseTiming();
        completed += w.text("SELECT status FROM public.maintenances WHERE id = $1::uuid", {id.toUtf8()}) ==
                     QStringLiteral("completed");
        while (w.navigator.depth() > 1)
            w.navigator.pop();
        uitest::settle();
        state.ResumeTiming();
    }
    state.counters["completed"] = completed;
}
BENCHMARK(BM_MaintenanceCompletion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_ResolutionSubmit(benchmark::State& state)
{
    ResolveWorld& w = world();
    int submitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = w.newIssue("inProgress");
        ResolveIssueScreen* screen = w.open(id);
        screen->notesField()->setPlainText(QStringLiteral("Kapı kontağı değiştirildi"));
        state.ResumeTiming();
        QCoro::waitFor(screen->submitForApproval());
        state.PauseTiming();
        submitted += w.status(id) != QStringLiteral("inProgress");
        while (w.navigator.depth() > 1)
            w.navigator.pop();
        uitest::settle();
        state.ResumeTiming();
    }
    state.counters["submitted"] = submitted;
}
BENCHMARK(BM_ResolutionSubmit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::pair<const char*, const char*> defaults[] = {
        {"QORIN_SOURCE_DIR", QORIN_BENCH_SOURCE_DIR},
        {"QORIN_BUILD_DIR", QORIN_BENCH_BUILD_DIR},
    };
    for (const auto& [name, value] : defaults)
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QorinBench"));
    QApplication::setApplicationName(QStringLiteral("qorin-field-steps"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
