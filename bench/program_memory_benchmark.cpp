// The built program itself under a private X server, against the local
// backend with its demo data, beside a bare Qt window on the same server:
//  - process start to the manager dashboard's figures (the session
//    remembered by an earlier sign-in), beside start to the bare window's
//    first paint;
//  - resident memory (RSS) of the program once idle after the manager has
//    opened every entry of the sidebar, beside the idle bare window's.
// The program is driven as in the end-to-end runs: X input events, and its
// UI probe for what it shows.
//
// Run: bench/program_memory.sh (builds with -DQORIN_BUILD_BENCH=ON, starts
//      the local backend with its demo data, runs this program, stops it).
#include "e2e/e2e_flow.h"

#include "demo_accounts.h"
#include "resident_memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr const char* kProgramShown = "shown";
const QStringList kWindowArguments = {QStringLiteral("-geometry"), QStringLiteral("1600x1360+0+0")};

class ProgramMemoryFirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_done)
            return;
        m_done = true;
        QTimer::singleShot(0, qApp, [] {
            std::printf("%s\n", kProgramShown);
            std::fflush(stdout);
        });
    }

private:
    bool m_done = false;
};

// The bare window stays up after its first paint until it is stopped, so
// that its idle memory can be read.
int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProgramMemoryFirstPaint window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}

struct ProgramMemorySetup {
    QString self, envFile, phone, password;
    std::unique_ptr<e2e::XServer> x;
    QTemporaryDir device;  // the signed-in "device": settings and the remembered session
    bool signedIn = false;
};

ProgramMemorySetup& setup()
{
    static ProgramMemorySetup s;
    return s;
}

using bench::residentMiB;

e2e::ProgramOptions programOptions()
{
    return e2e::ProgramOptions{setup().envFile, kWindowArguments, QString(), setup().device.path()};
}

bool dashboardFigures(const e2e::Screen& screen)
{
    return screen.named(QStringLiteral("desktopSidebar")) &&
           screen.find([](const e2e::Shown& w) { return w.name == QLatin1String("cardValue") && !w.text.isEmpty(); });
}

// Signs the demo manager in once with "Beni Hatırla", as an earlier run of
// the program on this device would have.
void signInOnce(benchmark::State& state)
{
    if (setup().signedIn)
        return;
    e2e::ProgramRun run(*setup().x, programOptions());
    if (!run.start()) {
        state.SkipWithError(run.error().toStdString().c_str());
        return;
    }
    const QString error = e2e::signInSteps(run, setup().phone, setup().password, true);
    if (!error.isEmpty() || !run.waitFor(dashboardFigures)) {
        state.SkipWithError(("the manager could not sign in: " + error).toStdString().c_str());
        return;
    }
    setup().signedIn = true;
}

QProcessEnvironment bareEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), setup().x->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

void BM_BareQtWindow(benchmark::State& state)
{
    double rss = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(bareEnvironment());
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        child.start(setup().self, {QStringLiteral("--bare-window")});
        QByteArray out;
        double shownAt = -1;
        while (shownAt < 0 && child.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            child.waitForReadyRead(10);
            out += child.readAllStandardOutput();
            if (out.contains(kProgramShown))
                shownAt = double(clock.nsecsElapsed()) / 1e9;
        }
        if (shownAt < 0) {
            state.SkipWithError("the bare window never showed");
            break;
        }
        state.SetIterationTime(shownAt);
        QThread::sleep(2);
        rss += residentMiB(child.processId());
        child.terminate();
        child.waitForFinished(10000);
    }
    state.counters["idle_rss_MiB"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ProgramStartToManagerDashboard(benchmark::State& state)
{
    signInOnce(state);
    for (auto _ : state) {
        if (!setup().signedIn)
            break;
        e2e::ProgramRun run(*setup().x, programOptions());
        QElapsedTimer clock;
        clock.start();
        if (!run.start() || !run.waitFor(dashboardFigures)) {
            state.SkipWithError(("no dashboard: " + run.error() + run.screen().texts()).toStdString().c_str());
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ProgramStartToManagerDashboard)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ProgramIdleAfterManagerWalk(benchmark::State& state)
{
    signInOnce(state);
    for (auto _ : state) {
        if (!setup().signedIn)
            break;
        e2e::ProgramRun run(*setup().x, programOptions());
        if (!run.start() || !run.waitFor(dashboardFigures)) {
            state.SkipWithError("no dashboard");
            break;
        }
        dismissUpdateNotice(run);
        auto sidebar = run.waitForWidget([](const e2e::Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
        QElapsedTimer clock;
        clock.start();
        e2e::WalkRecord walk;
        walkSidebar(run, *sidebar, walk);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        run.settle();
        QThread::sleep(5);  // idle: timers and caches as a user leaving it open sees them
        state.counters["idle_rss_MiB"] = residentMiB(run.pid());
        state.counters["entries_opened"] = double(walk.built.size() + walk.empty.size());
    }
}
BENCHMARK(BM_ProgramIdleAfterManagerWalk)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare-window")
        return bareWindow(1, argv);

    // Driver: BENCH_ENV_FILE (the backend's program environment) and
    // BENCH_ACCOUNTS (its demo accounts file).
    QCoreApplication core(argc, argv);
    ProgramMemorySetup& s = setup();
    s.self = QCoreApplication::applicationFilePath();
    s.envFile = qEnvironmentVariable("BENCH_ENV_FILE");
    if (s.envFile.isEmpty() || !readDemoManager(qEnvironmentVariable("BENCH_ACCOUNTS"), s.phone, s.password)) {
        std::cerr << "set BENCH_ENV_FILE and BENCH_ACCOUNTS (bench/program_memory.sh does)\n";
        return 2;
    }
    // the built program beside this benchmark's folder
    if (qEnvironmentVariableIsEmpty("QORIN_BUILD_DIR"))
        qputenv("QORIN_BUILD_DIR", QFile::encodeName(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath()));
    s.x = std::make_unique<e2e::XServer>();
    if (!s.x->running()) {
        std::cerr << "no X server: " << s.x->error().toStdString() << "\n";
        return 3;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.x.reset();
    return 0;
}
