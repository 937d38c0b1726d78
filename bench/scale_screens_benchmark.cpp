// The main screens of the program on a large firm beside the demo firm: the
// time from opening each main list screen (and the manager's and the
// technician's home) to its first rows, the program's resident memory after
// a walk over all of them, and each main list scrolled down to its last row
// (at most 10,000 rows) by dragging its scroll bar to the foot again and
// again: the time from each end reached to the next page or range on screen,
// and the memory as the rows pass.
//
// Each sample is a fresh process of this program, as main starts it, with
// the session remembered by an earlier sign-in on that "device". A manager
// process waits for the dashboard's figures and for the start's preloading
// to end, opens one screen through the route provider and reports when the
// screen shows its first rows; the homes are timed from the moment their
// screen exists. Samples of the two firms are taken in turn (demo, large,
// demo, large...), so both see the same machine.
//
// Run: bench/scale_screens.sh (builds with -DQORIN_BUILD_BENCH=ON, starts a
//      backend with the demo firm and one with the large firm, runs this
//      program, stops both).
#include "app/elevator_app.h"
#include "components/list_screen.h"
#include "layouts/app_form.h"
#include "models/manager_route.h"
#include "navigation/navigation_entry.h"
#include "providers/route_provider.h"
#include "screens/home/manager_home_screen.h"
#include "screens/home/technician_home_screen.h"
#include "services/data_preloader_service.h"

#include "demo_accounts.h"
#include "program_child.h"
#include "support/list_gestures.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

namespace {

// ------------------------------------------------------------ the screens

struct MainScreen {
    const char* name;
    ManagerRoute route;
    QString screenType;
    const char* widgetClass;  // the screen's class, to find it in the body
};

const QList<MainScreen>& managerScreens()
{
    static const QList<MainScreen> screens{
        {"elevators", ManagerRoute::elevators, ScreenTypes::list, "ElevatorListScreen"},
        {"buildings", ManagerRoute::buildings, ScreenTypes::list, "ActiveBuildingsScreen"},
        {"customers", ManagerRoute::customers, ScreenTypes::list, "CustomerListScreen"},
        {"maintenance_history", ManagerRoute::maintenance, ScreenTypes::history, "MaintenanceHistoryScreen"},
        {"pending_maintenances", ManagerRoute::maintenance, ScreenTypes::pendingMaintenance, "PendingMaintenanceScreen"},
        {"active_issues", ManagerRoute::issues, ScreenTypes::activeIssues, "ActiveIssuesScreen"},
        {"issue_history", ManagerRoute::issues, ScreenTypes::history, "IssueHistoryScreen"},
        {"contracts", ManagerRoute::reports, ScreenTypes::contracts, "ContractsListScreen"},
        {"technicians", ManagerRoute::technicians, ScreenTypes::list, "TechnicianListScreen"},
        {"activity_feed", ManagerRoute::recentActivities, ScreenTypes::list, "RecentActivitiesScreen"},
    };
    return screens;
}

const QStringList& allScreenNames()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("manager_dashboard")};
        for (const MainScreen& s : managerScreens())
            list << QString::fromLatin1(s.name);
        list << QStringLiteral("technician_home");
        return list;
    }();
    return names;
}

// ------------------------------------------------------------ the children

using bench::RunningProgram;
using bench::residentMiB;

template <typename W>
W* shown(const char* className = nullptr)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (W* w : top->findChildren<W*>())
            if (w->isVisible() && (!className || qstrcmp(w->metaObject()->className(), className) == 0))
                return w;
    return nullptr;
}

// Rows on screen: a view of the screen with rows, or the kit's list with
// rows built.
bool hasFirstRows(QWidget* screen)
{
    for (const ListScreenView* list : screen->findChildren<ListScreenView*>())
        if (list->isVisible() && list->state().shown > 0)
            return true;
    for (const QAbstractItemView* view : screen->findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            return true;
    return false;
}

// Runs the event loop until done() or the time-out; the milliseconds it took.
double waitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The manager home up to its figures and the start's preloading ended (a
// screen opened after them is timed on its own); the milliseconds from the
// home's screen existing to its figures, -1 when they took over a minute.
double managerHomeReady(bool& homeShown)
{
    ManagerHomeScreen* home = nullptr;
    homeShown = waitUntil([&] { return (home = shown<ManagerHomeScreen>()) != nullptr; }) >= 0;
    if (!homeShown)
        return -1;
    QPointer<ManagerHomeScreen> guard(home);
    const double figures = waitUntil([&] { return !guard || !guard->dashboardStats().isEmpty(); }, 60000);
    waitUntil([] { return !DataPreloaderService::instance().isPreloading(); }, 60000);
    return guard ? figures : -1;
}

double openScreen(const MainScreen& screen)
{
    ElevatorApp* root = ElevatorApp::instance();
    if (!root)
        return -1;
    QElapsedTimer clock;
    clock.start();
    root->routeProvider().navigateTo(screen.route, screen.screenType);
    QWidget* opened = nullptr;
    if (waitUntil([&] { return (opened = shown<QWidget>(screen.widgetClass)) != nullptr; }) < 0)
        return -1;
    QPointer<QWidget> guard(opened);
    if (waitUntil([&] { return guard && hasFirstRows(guard); }) < 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// The shown list of an opened screen taken to its last row (10,000 at
// most), a drag of its bar to the foot at a time: "page NAME MS" for each
// next page or range (from the end reached to the rows on screen) and
// "memory NAME ROWS MIB" at the start and after each 1,000 rows.
void scrollToLast(const MainScreen& screen)
{
    QWidget* opened = shown<QWidget>(screen.widgetClass);
    ListScreenView* list = nullptr;
    if (opened)
        for (ListScreenView* l : opened->findChildren<ListScreenView*>())
            if (l->isVisible())
                list = l;
    if (!list) {
        say(QStringLiteral("failed scroll %1").arg(QLatin1String(screen.name)));
        return;
    }
    const QString name = QLatin1String(screen.name);
    QElapsedTimer clock;
    qint64 reachedAt = -1;
    QObject::connect(list, &ListScreenView::nearEnd, list, [&] {
        if (reachedAt < 0)
            reachedAt = clock.nsecsElapsed();
    });
    const auto rows = [list] { return list->state().shown; };
    say(QStringLiteral("memory %1 %2 %3").arg(name).arg(rows()).arg(residentMiB()));
    int nextMemory = 1000;
    int stuck = 0;
    while (list->state().hasMore && rows() < 10000 && stuck < 3) {
        QScrollBar* bar = list->scrollBar();
        if (!bar)
            break;
        const int before = rows();
        reachedAt = -1;
        clock.start();
        test::dragToFoot(bar);
        const double waited = waitUntil([&] { return rows() > before && !list->state().reading; }, 30000);
        if (waited < 0 || reachedAt < 0) {
            ++stuck;
            continue;
        }
        stuck = 0;
        QCoreApplication::processEvents(); // the new rows drawn
        say(QStringLiteral("page %1 %2").arg(name).arg(double(clock.nsecsElapsed() - reachedAt) / 1e6));
        if (rows() >= nextMemory) {
            say(QStringLiteral("memory %1 %2 %3").arg(name).arg(rows()).arg(residentMiB()));
            nextMemory += 1000;
        }
    }
    say(QStringLiteral("reached %1 %2 %3").arg(name).arg(rows()).arg(list->state().total));
}

// One manager screen, all of them and the memory after ("walk"), or one
// scrolled to its last row ("scroll:NAME").
int managerChild(int argc, char** argv, const QString& folder, const QString& which)
{
    QApplication app(argc, argv);
    bench::nameApplication(AppForm::desktop);
    RunningProgram program(folder, AppForm::desktop);
    bool homeShown = false;
    const double home = managerHomeReady(homeShown);
    if (!homeShown) {
        say(QStringLiteral("failed manager_home"));
        return 1;
    }
    if (which == QLatin1String("manager_dashboard"))
        say(home < 0 ? QStringLiteral("failed manager_dashboard") : QStringLiteral("screen manager_dashboard %1").arg(home));
    const bool scrolls = which.startsWith(QLatin1String("scroll:"));
    const QString chosen = scrolls ? which.mid(7) : which;
    for (const MainScreen& screen : managerScreens()) {
        if (chosen != QLatin1String("walk") && chosen != QLatin1String(screen.name))
            continue;
        const double ms = openScreen(screen);
        say(ms < 0 ? QStringLiteral("failed %1").arg(QLatin1String(screen.name))
                   : QStringLiteral("screen %1 %2").arg(QLatin1String(screen.name)).arg(ms));
        if (scrolls && ms >= 0)
            scrollToLast(screen);
    }
    if (which == QLatin1String("walk")) {
        waitUntil([] { return false; }, 3000);  // idle: what a user leaving it open sees
        say(QStringLiteral("rss %1").arg(residentMiB()));
    }
    return 0;
}

int technicianChild(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    bench::nameApplication(AppForm::smallScreen);
    RunningProgram program(folder, AppForm::smallScreen);
    TechnicianHomeScreen* home = nullptr;
    if (waitUntil([&] { return (home = shown<TechnicianHomeScreen>()) != nullptr; }) < 0) {
        say(QStringLiteral("failed technician_home"));
        return 1;
    }
    QPointer<TechnicianHomeScreen> guard(home);
    const double ms = waitUntil([&] { return !guard || (guard->data().statisticsTime.has_value() && !guard->isBusy()); });
    say(ms < 0 || !guard ? QStringLiteral("failed technician_home") : QStringLiteral("screen technician_home %1").arg(ms));
    return 0;
}

// ------------------------------------------------------------- the driver

// The samples of one program on one firm.
struct Series {
    std::map<QString, std::vector<double>> samples;  // milliseconds by screen
    std::vector<double> rss;
    std::map<QString, std::vector<double>> pages;    // milliseconds of each next page, by screen
    std::map<QString, std::vector<std::pair<int, double>>> memory; // rows shown and MiB, by screen
    std::map<QString, std::pair<int, int>> reached;  // rows reached and the list's count, by screen
};

struct Program {
    QString suffix;  // "" for this program, "_baseline" for BENCH_BASELINE_PROGRAM
    QString path;
};

struct Firm {
    QString name;                  // "demo", "large"
    QString folder;                // assets/.env of its backend
    std::unique_ptr<QTemporaryDir> manager, technician;  // the two "devices"
    std::map<QString, Series> series;                    // by program suffix
};

struct Driver {
    QString self;
    QList<Program> programs;
    std::vector<std::unique_ptr<Firm>> firms;
    int rounds = 3;
};

Driver& driver()
{
    static Driver d;
    return d;
}

QProcessEnvironment childEnvironment(const QTemporaryDir& device)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), bench::desktopOffscreenPlatform(device.path()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), device.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), device.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), device.path());
    return env;
}

// The child's lines "screen NAME MS" and "rss MIB".
QStringList runChild(const QString& program, const QTemporaryDir& device, const QStringList& arguments,
                     int timeoutMs = 300000)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(device));
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program, arguments);
    if (!child.waitForFinished(timeoutMs))
        child.kill();
    QStringList lines;
    for (const QByteArray& raw : child.readAllStandardOutput().split('\n'))
        if (raw.startsWith("screen ") || raw.startsWith("rss ") || raw.startsWith("failed ") || raw.startsWith("page ") ||
            raw.startsWith("memory ") || raw.startsWith("reached "))
            lines << QString::fromUtf8(raw);
    return lines;
}

void take(Series& series, const QString& who, const QStringList& lines)
{
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("screen"))
            series.samples[parts.value(1)].push_back(parts.value(2).toDouble());
        else if (parts.value(0) == QLatin1String("rss"))
            series.rss.push_back(parts.value(1).toDouble());
        else if (parts.value(0) == QLatin1String("page"))
            series.pages[parts.value(1)].push_back(parts.value(2).toDouble());
        else if (parts.value(0) == QLatin1String("memory"))
            series.memory[parts.value(1)].push_back({parts.value(2).toInt(), parts.value(3).toDouble()});
        else if (parts.value(0) == QLatin1String("reached"))
            series.reached[parts.value(1)] = {parts.value(2).toInt(), parts.value(3).toInt()};
        else
            std::cerr << who.toStdString() << ": " << line.toStdString() << "\n";
    }
}

// BENCH_SCREENS: a comma-separated choice of the screens (and "walk"); unset: all.
bool sampled(const QString& screen)
{
    static const QStringList chosen = qEnvironmentVariable("BENCH_SCREENS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return chosen.isEmpty() || chosen.contains(screen);
}

// Every screen of every firm with every program in turn, round by round;
// then each main list scrolled to its end once ("scroll" in BENCH_SCREENS).
void sampleAll()
{
    Driver& d = driver();
    // BENCH_SCROLL: a comma-separated choice of the lists to scroll (all).
    const QStringList scrolled = qEnvironmentVariable("BENCH_SCROLL").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (sampled(QStringLiteral("scroll")))
        for (const MainScreen& screen : managerScreens())
            for (auto& firm : d.firms)
                for (const Program& program : std::as_const(d.programs)) {
                    if (!scrolled.isEmpty() && !scrolled.contains(QLatin1String(screen.name)))
                        continue;
                    take(firm->series[program.suffix], firm->name + program.suffix,
                         runChild(program.path, *firm->manager,
                                  {QStringLiteral("--child-manager"), firm->folder,
                                   QStringLiteral("scroll:") + QLatin1String(screen.name)},
                                  900000));
                }
    for (int round = 0; round < d.rounds; ++round) {
        for (const QString& screen : allScreenNames() + QStringList{QStringLiteral("walk")}) {
            if (!sampled(screen))
                continue;
            for (auto& firm : d.firms) {
                for (const Program& program : std::as_const(d.programs)) {
                    Series& series = firm->series[program.suffix];
                    const QString who = firm->name + program.suffix;
                    if (screen == QLatin1String("technician_home"))
                        take(series, who,
                             runChild(program.path, *firm->technician, {QStringLiteral("--child-technician"), firm->folder}));
                    else
                        take(series, who,
                             runChild(program.path, *firm->manager, {QStringLiteral("--child-manager"), firm->folder, screen}));
                }
            }
        }
    }
}

// The goals each figure is printed beside (the large firm's).
constexpr double kFirstRowsGoalMs = 300;
constexpr double kNextRangeGoalMs = 200;
constexpr double kMemoryPerThousandRowsGoalMiB = 2;
constexpr double kRssAfterWalkGoalMiB = 200;

void registerResults()
{
    for (const QString& screen : allScreenNames()) {
        if (!sampled(screen))
            continue;
        for (auto& firm : driver().firms) {
          for (auto& [suffix, series] : firm->series) {
            const std::vector<double> samples = series.samples[screen];
            const std::string name =
                "BM_FirstRows/" + screen.toStdString() + "/" + firm->name.toStdString() + suffix.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [samples](benchmark::State& state) {
                size_t i = 0;
                for (auto _ : state) {
                    if (samples.empty()) {
                        state.SkipWithError("no sample: the screen never showed rows");
                        break;
                    }
                    state.SetIterationTime(samples[i++ % samples.size()] / 1000.0);
                }
                state.counters["goal_ms"] = kFirstRowsGoalMs;
            })->UseManualTime()->Iterations(std::max<int64_t>(1, int64_t(samples.size())))->Unit(benchmark::kMillisecond);
          }
        }
    }
    // Each next page or range of a main list scrolled to its end: its mean
    // time, the slowest, the rows reached of the list's count, and the memory
    // from the first page to the last (and per 1,000 rows passed).
    for (const MainScreen& screen : managerScreens()) {
        if (!sampled(QStringLiteral("scroll")))
            break;
        const QString key = QLatin1String(screen.name);
        for (auto& firm : driver().firms) {
          for (auto& [suffix, series] : firm->series) {
            const std::vector<double> pages = series.pages[key];
            const auto memory = series.memory[key];
            const auto reached = series.reached.count(key) ? series.reached[key] : std::pair<int, int>{-1, -1};
            const std::string name =
                "BM_NextPageToTheLastRow/" + key.toStdString() + "/" + firm->name.toStdString() + suffix.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [pages, memory, reached](benchmark::State& state) {
                size_t i = 0;
                for (auto _ : state) {
                    if (pages.empty()) {
                        state.SetIterationTime(0);
                        continue;
                    }
                    state.SetIterationTime(pages[i++ % pages.size()] / 1000.0);
                }
                double slowest = 0;
                for (double p : pages)
                    slowest = std::max(slowest, p);
                state.counters["pages"] = double(pages.size());
                state.counters["slowest_ms"] = slowest;
                state.counters["rows_reached"] = reached.first;
                state.counters["rows_listed"] = reached.second;
                state.counters["goal_ms"] = kNextRangeGoalMs;
                state.counters["goal_MiB_per_1000_rows"] = kMemoryPerThousandRowsGoalMiB;
                if (memory.size() >= 2) {
                    const double rows = memory.back().first - memory.front().first;
                    state.counters["rss_first_MiB"] = memory.front().second;
                    state.counters["rss_last_MiB"] = memory.back().second;
                    state.counters["MiB_per_1000_rows"] = rows > 0 ? (memory.back().second - memory.front().second) * 1000 / rows : 0;
                }
            })->UseManualTime()->Iterations(std::max<int64_t>(1, int64_t(pages.size())))->Unit(benchmark::kMillisecond);
          }
        }
    }
    for (auto& firm : driver().firms) {
      if (!sampled(QStringLiteral("walk")))
          break;
      for (auto& [suffix, series] : firm->series) {
        const std::vector<double> rss = series.rss;
        const std::string name = "BM_RssAfterWalk/" + firm->name.toStdString() + suffix.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [rss](benchmark::State& state) {
            double sum = 0;
            for (auto _ : state)
                for (double r : rss)
                    sum += r;
            state.counters["rss_MiB"] = rss.empty() ? -1 : sum / double(rss.size()) / double(state.iterations());
            state.counters["goal_MiB"] = kRssAfterWalkGoalMiB;
        })->Iterations(1);
      }
    }
}

bool setUpFirm(const QString& name, const QString& envFile, const QString& accounts)
{
    auto firm = std::make_unique<Firm>();
    firm->name = name;
    firm->manager = std::make_unique<QTemporaryDir>();
    firm->technician = std::make_unique<QTemporaryDir>();
    firm->folder = firm->manager->filePath(QStringLiteral("program"));
    QDir().mkpath(firm->folder + QStringLiteral("/assets"));
    QFile::copy(envFile, firm->folder + QStringLiteral("/assets/.env"));
    // each "device" signs its account in once
    auto signIn = [&](const QTemporaryDir& device, const QString& role, const QString& form) {
        QString phone, password;
        if (!readDemoAccount(accounts, role, phone, password))
            return false;
        QProcess first;
        first.setProcessEnvironment(childEnvironment(device));
        first.setStandardErrorFile(QProcess::nullDevice());
        first.start(driver().self, {QStringLiteral("--prepare"), firm->folder, form, phone, password});
        return first.waitForFinished(120000) && first.exitCode() == 0;
    };
    if (!signIn(*firm->manager, QStringLiteral("manager"), QStringLiteral("desktop")) ||
        !signIn(*firm->technician, QStringLiteral("technician"), QStringLiteral("small")))
        return false;
    driver().firms.push_back(std::move(firm));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = bench::argumentList(argc, argv);
    if (args.value(1) == QLatin1String("--child-manager"))
        return managerChild(1, argv, args.value(2), args.value(3));
    if (args.value(1) == QLatin1String("--child-technician"))
        return technicianChild(1, argv, args.value(2));
    if (args.value(1) == QLatin1String("--prepare"))
        return bench::signInOnce(1, argv, args.value(2),
                                 args.value(3) == QLatin1String("small") ? AppForm::smallScreen : AppForm::desktop,
                                 args.value(4), args.value(5));

    // Driver: BENCH_ENV_FILE and BENCH_ACCOUNTS (the demo firm's backend),
    // BENCH_LARGE_ENV_FILE and BENCH_LARGE_ACCOUNTS (the large firm's);
    // BENCH_ROUNDS samples of each screen (3); BENCH_SCREENS, the screens
    // to sample (all); BENCH_BASELINE_PROGRAM, an
    // older build of this program whose samples are taken in turn with this
    // one's (named ..._baseline).
    QCoreApplication core(argc, argv);
    Driver& d = driver();
    d.self = QCoreApplication::applicationFilePath();
    d.programs.append({QString(), d.self});
    if (!qEnvironmentVariableIsEmpty("BENCH_BASELINE_PROGRAM"))
        d.programs.append({QStringLiteral("_baseline"), qEnvironmentVariable("BENCH_BASELINE_PROGRAM")});
    d.rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 3;
    if (!setUpFirm(QStringLiteral("demo"), qEnvironmentVariable("BENCH_ENV_FILE"), qEnvironmentVariable("BENCH_ACCOUNTS")) ||
        !setUpFirm(QStringLiteral("large"), qEnvironmentVariable("BENCH_LARGE_ENV_FILE"),
                   qEnvironmentVariable("BENCH_LARGE_ACCOUNTS"))) {
        std::cerr << "the demo accounts could not sign in (bench/scale_screens.sh sets the environment)\n";
        return 2;
    }
    sampleAll();
    registerResults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
