// Process start to a usable manager dashboard with the demo data, beside the
// time a bare Qt window takes to show on the same machine.
//
// Each iteration starts a fresh process of this program and times it from
// the start until the process reports, through its standard output, that
// the dashboard's figures (or the bare window) have been painted. The
// dashboard process is the program's own start-up (registry, root view,
// splash, the remembered manager session, the manager home) against the
// local backend; a first process signs the demo manager in and remembers
// the session, as an earlier run of the program would have. The dashboard
// process also reports when, from the start, it entered main, had its
// application object, showed the splash, saw the splash choose the way on
// and showed the home: the counters split the time between those points.
//
// Run: bench/dashboard_start.sh (builds with -DQORIN_BUILD_BENCH=ON, starts
//      the local backend with its demo data, runs this program, stops it).
#include "app/elevator_app.h"
#include "app/program_window.h"
#include "app/startup_sequence.h"
#include "layouts/app_form.h"
#include "platform/core/preferences.h"
#include "platform/ui/desktop_platform.h"
#include "providers/auth_provider.h"
#include "screens/home/manager_dashboard_view.h"
#include "screens/auth/splash_screen.h"
#include "screens/home/manager_home_screen.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "utils/logger.h"

#include "demo_accounts.h"
#include "program_child.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kShown = "shown";
// The driver's steady clock when it started the child, in nanoseconds.
constexpr const char* kStartVariable = "BENCH_START_NS";

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds since the driver started this process; -1 without its clock.
double sinceProcessStart()
{
    static const qint64 start = qEnvironmentVariable(kStartVariable).toLongLong();
    return start > 0 ? double(steadyNanoseconds() - start) / 1e6 : -1;
}

// ------------------------------------------------------------ the children

class FirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("%s\n", kShown);
                std::fflush(stdout);
                qApp->quit();
            });
        }
    }

private:
    bool m_done = false;
};

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}

using bench::RunningProgram;

ManagerHomeScreen* shownHome()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* home = top->findChild<ManagerHomeScreen*>(); home && home->isVisible())
            return home;
    return nullptr;
}

SplashScreen* shownSplash()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* splash = top->findChild<SplashScreen*>(); splash && splash->isVisible())
            return splash;
    return nullptr;
}

// The moments of one start, in milliseconds from the process start.
struct StartMarks {
    double main = -1;
    double application = -1;
    double splash = -1;
    double chosen = -1;
    double home = -1;
    QPointer<SplashScreen> seenSplash;

    void look()
    {
        if (splash < 0) {
            seenSplash = shownSplash();
            if (seenSplash)
                splash = sinceProcessStart();
        }
        // The splash replaces itself once it has chosen; it may be gone by the next look.
        if (splash >= 0 && chosen < 0 && (!seenSplash || seenSplash->chosenTarget()))
            chosen = sinceProcessStart();
        if (home < 0 && shownHome())
            home = sinceProcessStart();
    }
    QByteArray text() const
    {
        return QStringLiteral("main=%1 application=%2 splash=%3 chosen=%4 home=%5")
            .arg(main)
            .arg(application)
            .arg(splash)
            .arg(chosen)
            .arg(home)
            .toUtf8();
    }
};

// BENCH_TRACE_FILE: the child writes there, each with its moment from the
// process start, its log lines, its requests as they leave and as their
// answers come, and the marks as they are seen.
class StartTrace {
public:
    StartTrace() : m_file(qEnvironmentVariable("BENCH_TRACE_FILE"))
    {
        if (m_file.fileName().isEmpty() || !m_file.open(QIODevice::Append | QIODevice::Text))
            return;
        Logger::setSink([this](const QString& line) { write(line); });
    }
    ~StartTrace()
    {
        if (m_file.isOpen())
            Logger::setSink({});
    }
    bool on() const { return m_file.isOpen(); }
    void write(const QString& line)
    {
        if (on())
            m_file.write(QStringLiteral("%1 %2\n").arg(sinceProcessStart(), 8, 'f', 1).arg(line).toUtf8());
    }
    // The shared backend client's requests, once it exists.
    void watchRequests()
    {
        if (!on() || m_watching || !BackendClient::isInitialized())
            return;
        m_watching = true;
        BackendClient& client = BackendClient::shared();
        QObject::connect(&client, &BackendClient::requestSent, &client,
                         [this](const QNetworkRequest& request, const QByteArray& method) {
                             write(QStringLiteral("-> ") + QString::fromLatin1(method) + QLatin1Char(' ') +
                                   request.url().path());
                         });
        QObject::connect(&client.network(), &QNetworkAccessManager::finished, &client, [this](QNetworkReply* reply) {
            write(QStringLiteral("<- %1 ").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) +
                  reply->url().path());
        });
    }

private:
    QFile m_file;
    bool m_watching = false;
};

int dashboard(int argc, char** argv, const QString& folder)
{
    StartMarks marks;
    marks.main = sinceProcessStart();
    QApplication app(argc, argv);
    marks.application = sinceProcessStart();
    StartTrace trace;
    trace.write(QStringLiteral("application"));
    bench::nameApplication(AppForm::desktop);
    RunningProgram program(folder, AppForm::desktop, true);
    trace.write(QStringLiteral("start-up called"));
    trace.watchRequests();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&poll, &marks, &trace] {
        trace.watchRequests();
        const StartMarks before = marks;
        marks.look();
        if (before.splash < 0 && marks.splash >= 0)
            trace.write(QStringLiteral("mark splash"));
        if (before.chosen < 0 && marks.chosen >= 0)
            trace.write(QStringLiteral("mark chosen"));
        if (before.home < 0 && marks.home >= 0)
            trace.write(QStringLiteral("mark home"));
        ManagerHomeScreen* home = shownHome();
        if (!home || home->dashboardStats().isEmpty())
            return;
        poll.stop();
        home->dashboard()->repaint();
        trace.write(QStringLiteral("mark figures"));
        std::printf("%s %s %s\n", kShown, qPrintable(home->dashboard()->cardValue(2)), marks.text().constData());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    poll.start(1);
    return app.exec();
}

// Signs the manager in once and remembers the session on this "device".
int prepare(int argc, char** argv, const QString& folder, const QString& phone, const QString& password)
{
    return bench::signInOnce(argc, argv, folder, AppForm::desktop, phone, password);
}

// ------------------------------------------------------------- the driver

struct BenchSetup {
    QString self;
    QString folder;   // assets/.env of the local backend
    QString phone;
    QString password;
    std::unique_ptr<QTemporaryDir> home; // the device's preferences
};

BenchSetup& setup()
{
    static BenchSetup s;
    return s;
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), bench::desktopOffscreenPlatform(setup().home->path()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), setup().home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), setup().home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), setup().home->path());
    return env;
}

// The "key=value" moments of a child's line "shown".
std::map<std::string, double> marksOf(const QByteArray& out)
{
    std::map<std::string, double> marks;
    const qsizetype at = out.indexOf(kShown);
    const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
    for (const QByteArray& word : line.split(' ')) {
        const qsizetype eq = word.indexOf('=');
        if (eq > 0)
            marks[word.left(eq).toStdString()] = word.mid(eq + 1).toDouble();
    }
    return marks;
}

// Milliseconds from starting the child to its line "shown"; the moments it
// reported into `marks`.
double timeChild(const QStringList& arguments, std::map<std::string, double>* marks = nullptr)
{
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QString::fromLatin1(kStartVariable), QString::number(steadyNanoseconds()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // BENCH_CHILD_WRAPPER: a command each child runs under ("valgrind
    // --tool=callgrind" to count where a start's instructions go); its
    // times are then the wrapper's, not the program's
    QStringList wrapper = QProcess::splitCommand(qEnvironmentVariable("BENCH_CHILD_WRAPPER"));
    if (wrapper.isEmpty()) {
        child.start(setup().self, arguments);
    } else {
        const QString program = wrapper.takeFirst();
        child.start(program, wrapper + QStringList{setup().self} + arguments);
    }
    double shownAt = -1;
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
        if (shownAt < 0 && out.contains(kShown))
            shownAt = double(clock.nsecsElapsed()) / 1e6;
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
    }
    child.waitForFinished(wrapper.isEmpty() ? 30000 : 600000);
    if (shownAt < 0)
        throw std::runtime_error("the child never showed: " + out.toStdString());
    if (marks)
        *marks = marksOf(out);
    return shownAt;
}

void BM_BareQtWindowShown(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(timeChild({QStringLiteral("--child-bare")}) / 1000.0);
}

// Counters (means, ms): to_main, to_app (the application object), to_splash,
// splash_wait (the splash shown to its choice), to_home (the choice to the
// home shown), to_figures (the home shown to the figures' line); bare, a bare
// window started just before each start, and own, the start less the splash's
// fixed wait (the program's own time), each beside that bare window (x_bare,
// own_x_bare: the mean of the starts' ratios, so that a machine whose speed
// drifts between starts still compares like with like).
void BM_ProcessStartToDashboardFigures(benchmark::State& state)
{
    const double splashWait = double(ElevatorAppOptions{}.splashWait.count());
    std::map<std::string, double> sums;
    for (auto _ : state) {
        std::map<std::string, double> m;
        state.PauseTiming();
        const double bare = timeChild({QStringLiteral("--child-bare")});
        state.ResumeTiming();
        const double shown = timeChild({QStringLiteral("--child-dashboard"), setup().folder}, &m);
        state.SetIterationTime(shown / 1000.0);
        sums["bare"] += bare;
        sums["own"] += shown - splashWait;
        sums["x_bare"] += shown / bare;
        sums["own_x_bare"] += (shown - splashWait) / bare;
        sums["to_main"] += m["main"];
        sums["to_app"] += m["application"];
        sums["to_splash"] += m["splash"];
        sums["splash_wait"] += m["chosen"] - m["splash"];
        sums["to_home"] += m["home"] - m["chosen"];
        sums["to_figures"] += shown - m["home"];
    }
    for (const auto& [name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}
// BENCH_STARTS: the starts of each (10).
void registerStarts()
{
    const int starts = qEnvironmentVariableIsSet("BENCH_STARTS") ? qEnvironmentVariableIntValue("BENCH_STARTS") : 10;
    benchmark::RegisterBenchmark("BM_BareQtWindowShown", BM_BareQtWindowShown)
        ->UseManualTime()->Iterations(std::max(1, starts))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ProcessStartToDashboardFigures", BM_ProcessStartToDashboardFigures)
        ->UseManualTime()->Iterations(std::max(1, starts))->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = bench::argumentList(argc, argv);
    if (args.value(1) == QLatin1String("--child-bare"))
        return bareWindow(argc, argv);
    if (args.value(1) == QLatin1String("--child-dashboard"))
        return dashboard(1, argv, args.value(2));
    if (args.value(1) == QLatin1String("--prepare"))
        return prepare(1, argv, args.value(2), args.value(3), args.value(4));

    // Driver: BENCH_ENV_FILE (the backend's program environment) and
    // BENCH_ACCOUNTS (its demo accounts file).
    QCoreApplication core(argc, argv);
    BenchSetup& s = setup();
    s.self = QCoreApplication::applicationFilePath();
    s.home = std::make_unique<QTemporaryDir>();
    const QString envFile = qEnvironmentVariable("BENCH_ENV_FILE");
    if (envFile.isEmpty() || !readDemoManager(qEnvironmentVariable("BENCH_ACCOUNTS"), s.phone, s.password)) {
        std::cerr << "set BENCH_ENV_FILE and BENCH_ACCOUNTS (bench/dashboard_start.sh does)\n";
        return 2;
    }
    s.folder = s.home->filePath(QStringLiteral("program"));
    QDir().mkpath(s.folder + QStringLiteral("/assets"));
    QFile::copy(envFile, s.folder + QStringLiteral("/assets/.env"));
    QProcess first;
    first.setProcessEnvironment(childEnvironment());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(s.self, {QStringLiteral("--prepare"), s.folder, s.phone, s.password});
    if (!first.waitForFinished(60000) || first.exitCode() != 0) {
        std::cerr << "the demo manager could not sign in\n";
        return 3;
    }
    registerStarts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
