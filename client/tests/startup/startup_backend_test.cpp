/*
 * Runs the program's start-up sequence against a real local backend and checks what it logs and
 * which page it shows. A fixture writes an environment file into a temporary program folder and
 * hands the sequence options that keep session, preferences and encryption key in memory. The test
 * goes through this twice, with edge functions that answer their ping and with ones that answer
 * without success, and reads the captured log for order and counts. The backend client is shared
 * by the whole process, so the fixture takes it down before the next pass begins.
 */
#include "startup_fixture.h"

#include "app/edge_function_probe.h"
#include "functions/function_registry.h"
#include "app/elevator_app.h"
#include "app/program_window.h"
#include "app/startup_sequence.h"
#include "components/brand_logo.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "screens/auth/onboarding_screen.h"
#include "screens/auth/splash_screen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using startup_test::TestBackend;

namespace {

// Both strings come by value, so the coroutine owns them and can move them on. The session storage
// is new at each call, so no session of an earlier pass is restored.
QCoro::Task<void> startupBackendInMemory(QString url, QString anonKey)
{
    BackendClientOptions options;
    options.autoRefreshToken = false;
    BackendClient::initialize(std::move(url), std::move(anonKey), options, std::make_shared<MemorySessionStorage>());
    co_return;
}

// The program's start-up on the test backend: its environment file, its
// registry and its window; the device side in memory.
struct StartedProgram {
    // The members are built in this order: encryption takes a reference to the preferences and so
    // must come after them, and the constructor body needs the server's address.
    TestBackend server;
    QTemporaryDir program;
    QTemporaryDir working;
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::unique_ptr<EncryptionService> encryption = startup_test::memoryEncryption(*preferences);
    ServiceLocator registry;
    std::unique_ptr<ProgramWindow> window = std::make_unique<ProgramWindow>();

    StartedProgram()
    {
        // QFile creates no folders, so opening the file would fail without this step.
        QDir().mkpath(program.path() + "/assets");
        QFile env(program.path() + "/assets/.env");
        EXPECT_TRUE(env.open(QIODevice::WriteOnly));
        // The release address points at the test server too, so the update check during start-up
        // stays on the local backend.
        env.write("SUPABASE_URL=" + server.baseUrl().toUtf8() + "\nSUPABASE_ANON_KEY=" + server.anonKey() + "\n" +
                  "UPDATE_RELEASE_URL=" + server.baseUrl().toUtf8() + "/repos/qorin/Qorin-Release/releases/latest\n");
        // Closing writes out the buffered text; start-up opens the file by its path and has to
        // find it whole.
        env.close();
        registry.registerInstance<EncryptionService>(*encryption);
    }
    ~StartedProgram()
    {
        // The order matters: the view was built with a reference to the registry and a plain
        // pointer to the preferences, so the window goes before both. The shared client goes last,
        // after the services that were registered around it.
        window.reset();
        registry.reset();
        BackendClient::resetShared();
    }
    StartupOptions options()
    {
        StartupOptions o = StartupOptions::defaults();
        o.programFolder = program.path();
        o.workingFolder = working.path();
        o.initializeBackendClient = &startupBackendInMemory;
        o.registry = &registry;
        // The lambda keeps this, so the StartedProgram must outlive the sequence that calls it;
        // the test declares p before the sequence for that reason.
        o.makeRootView = [this](ServiceLocator& r) -> QWidget* {
            ElevatorAppOptions root;
            root.preferences = preferences.get();
            root.auth.preferences = preferences.get();
            root.fontFolder = QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts";
            BrandLogo::setAssetRoot(QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client");
            return new ElevatorApp(r, root);
        };
        return o;
    }
    // Null while the window has no view or one of another type, which the test checks before it
    // uses the navigator.
    ElevatorApp* root() const { return qobject_cast<ElevatorApp*>(window->view()); }
};

// Compares whole lines, not parts of them, and gives -1 when the line is absent at or after from.
qsizetype startupLineAt(const QStringList& lines, const QString& line, qsizetype from = 0)
{
    return lines.indexOf(line, from);
}

} // namespace

TEST(StartupOnBackend, LogsTheChecklistProbesSixFunctionsAndShowsTheSplash)
{
    struct Case {
        const char* name;
        bool answersPing;
    };
    const Case cases[] = {{"every function answers", true}, {"no function answers with success", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedProgram p;
        if (!c.answersPing) {
            // ping answers anybody, as the standard one does, but without success
            for (const QString& function : EdgeFunctionProbe::functionNames()) {
                // Takes a copy of the standard function and replaces its ping alone, so the other
                // actions stay as they were. This has to happen before the sequence runs and sends
                // its probes.
                backend::EdgeFunction changed = *backend::FunctionRegistry::standard()->find(function);
                backend::Action unanswered;
                // The probes carry no user, so a ping that required one would be refused before
                // this handler could answer.
                unanswered.requiresUser = false;
                unanswered.handler = [](backend::FunctionCall&) { return QJsonObject{{"success", false}}; };
                changed.action("ping", unanswered);
                p.server.server().registerFunction(changed);
            }
        }
        StartupSequence startup(*p.window, p.options());
        // Starts before run(), so the first lines of the checklist are captured as well.
        LogCapture log;
        ASSERT_EQ(test::waitFor(startup.run()), StartupSequence::Outcome::Completed) << log.lines().join('\n').toStdString();

        // The root view runs with the splash as its first page.
        ASSERT_NE(p.root(), nullptr);
        EXPECT_EQ(p.window->windowTitle(), "Elevator App");
        // Checked before the waits below let the event loop run on, since the splash later gives
        // way to the onboarding.
        EXPECT_TRUE(qobject_cast<SplashScreen*>(p.root()->navigator()->top()));
        if (c.answersPing) {
            p.window->resize(1600, 900);
            p.window->show();
            QTest::qWait(50);
            const QString shots = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/screenshots";
            QDir().mkpath(shots);
            EXPECT_TRUE(p.window->grab().save(shots + "/splash.png"));
        }

        // The rule closes the availability summary. The probes may still be under way when run()
        // completes, so its arrival tells that the answers are in.
        const QString rule(41, QLatin1Char('='));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().contains("[INFO] " + rule); }, test::kPatienceMs))
            << log.lines().join('\n').toStdString();
        const QStringList lines = log.lines();
        const QStringList checklist{
            "[INFO] Initializing Supabase...",
            "[INFO] Supabase initialized successfully",
            "[INFO] Setting up service locator - SECURE MODE (no service keys)",
            "[INFO] Registered Supabase URL in service locator",
            "[INFO] Registered Supabase Anon Key in service locator",
            "[INFO] Registered Supabase client in service locator",
            "[INFO] Registered EdgeFunctionService in service locator",
            "[INFO] PeriodicControlService registered",
            "[INFO] Registered DataCacheService in service locator",
            "[INFO] Registered DataPreloaderService in service locator",
            "[INFO] Registered CacheManagerService in service locator",
            "[INFO] Registered BackgroundDashboardService in service locator",
            "[INFO] Registered AppUpdateService in service locator",
            "[INFO] Registered SessionManagerService in service locator",
            "[INFO] Registered ContractExpiryService in service locator",
            "[INFO] Registered ElevatorPersistentIssueService in service locator",
            "[INFO] Registered ConnectivityHelperService in service locator",
            "[INFO] Registered StorageService in service locator",
            "[INFO] Using initialized Supabases instance",
            "[INFO] Critical services verified",
            "[INFO] All services registered successfully in service locator",
            "[INFO] ==== EDGE FUNCTION AVAILABILITY CHECK ====",
        };
        qsizetype at = 0;
        for (const QString& line : checklist) {
            // Searching on from the last find proves the order while letting other lines stand in
            // between.
            const qsizetype found = startupLineAt(lines, line, at);
            ASSERT_GE(found, 0) << line.toStdString() << "\n" << lines.join('\n').toStdString();
            at = found;
        }
        const qsizetype summary = startupLineAt(lines, "[INFO] ==== EDGE FUNCTION AVAILABILITY CHECK ====");
        for (const QString& function : EdgeFunctionProbe::functionNames()) {
            SCOPED_TRACE(function.toStdString());
            const QString available = "[INFO] ✅ Edge Function " + function + " is available";
            if (c.answersPing) {
                // Once when its answer comes, once in the summary.
                EXPECT_EQ(lines.count(available), 2);
                // An absent line would give -1 and pass here, but the count of two above has
                // already ruled that out.
                EXPECT_LT(startupLineAt(lines, available), summary);
                EXPECT_GT(startupLineAt(lines, available, summary), summary);
            } else {
                // The handler gives no error text with its refusal, hence "Unknown error".
                EXPECT_EQ(lines.count("[ERROR] ❌ Edge Function " + function + " returns error: Unknown error"), 1)
                    << lines.filter("Edge Function").join('\n').toStdString();
                EXPECT_GT(startupLineAt(lines, "[WARNING] ❌ Edge Function " + function + " is NOT available"), summary);
                EXPECT_EQ(lines.count(available), 0);
            }
        }
        // The summary keeps the list order and ends with the rule.
        EXPECT_EQ(lines[summary + 7], "[INFO] " + rule);
        EXPECT_TRUE(lines[summary + 1].contains("customer-operations"));
        EXPECT_TRUE(lines[summary + 6].contains("report-operations"));
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(QString::fromLatin1(p.server.anonKey()))) << "the anonymous key is never logged";
        // The probes go out without a user's token.
        for (const QJsonObject& body : p.server.functionCalls("customer-operations", "ping"))
            EXPECT_EQ(body, (QJsonObject{{"action", "ping"}, {"data", QJsonObject()}}));

        // A first start goes on to the onboarding, after the update check found nothing newer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<OnboardingScreen*>(p.root()->navigator()->top()); }, test::kPatienceMs));
        // Asks the live log, not the copy in lines, because the update check can end after that
        // copy was taken.
        EXPECT_TRUE(log.contains("AppUpdateHelper - ✅ No updates available - App ready to use"))
            << log.lines().join('\n').toStdString();
    }
}
