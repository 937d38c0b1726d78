// A small program of the tests: it signs in against a running local backend,
// holds one running maintenance page, ticks one item suitable each interval and
// reports on standard output what it loaded and what each save wrote, until it
// is killed. Settings from the environment:
//   QORIN_CHILD_URL, QORIN_CHILD_ANON_KEY, QORIN_CHILD_PHONE, QORIN_CHILD_PASSWORD,
//   QORIN_CHILD_MAINTENANCE, QORIN_MAINTENANCE_AUTOSAVE_SECONDS.
#include "startup/startup_fixture.h"

#include "app/screen_areas.h"
#include "layouts/page_navigator.h"
#include "screens/maintenance_run/maintenance_start_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <cstdio>

namespace {

// Flushes after each line because standard output to a pipe is normally buffered in blocks, and
// lines still in the buffer would be lost when the process is killed.
void childSay(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Counts the items that carry a mark of whichever kind: has_value() adds 1 or 0 per title. It
// reads the screen's live state, while the SAVED line below counts from the JSON that was saved.
int childMarked(const MaintenanceRunState& state)
{
    int n = 0;
    for (const QString& title : state.titles())
        n += state.markOf(title).has_value();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerScreenAreas();
    const QString url = qEnvironmentVariable("QORIN_CHILD_URL");
    const QString anonKey = qEnvironmentVariable("QORIN_CHILD_ANON_KEY");

    // Declared before the registry and the auth provider, which are given pointers or references
    // to these locals. Locals are destroyed in reverse order, so what is borrowed outlives its
    // users.
    auto sessions = std::make_shared<MemorySessionStorage>();
    auto preferences = std::make_shared<MemoryPreferences>();
    std::unique_ptr<EncryptionService> encryption = startup_test::memoryEncryption(*preferences);
    startup_test::TestClock clock;
    AppLifecycleSource lifecycle;
    ServiceLocator registry;
    BackendClientOptions clientOptions;
    clientOptions.autoRefreshToken = false;
    auto client = std::make_shared<BackendClient>(url, anonKey, clientOptions, sessions);
    registry.registerOwned<BackendClient>(client);
    registry.registerOwned<DataCacheService>(std::make_shared<DataCacheService>(clock.fn()));
    // Built from the cache service fetched out of the registry, so the cache must be registered
    // first.
    registry.registerOwned<DataPreloaderService>(
        std::make_shared<DataPreloaderService>(registry.get<DataCacheService>(), clock.fn()));
    registry.registerInstance<EncryptionService>(*encryption);
    registry.registerOwned<StorageService>(std::make_shared<StorageService>(*client));
    test::waitFor(setupServiceLocator(registry, false, anonKey, url));

    AuthProviderOptions options;
    options.clock = clock.fn();
    options.preferences = preferences.get();
    options.lifecycle = &lifecycle;
    AuthProvider auth(registry, options);
    // On a failed sign-in the child prints one line and leaves with code 2 before a page is built,
    // so no LOADED line follows.
    if (!test::waitFor(auth.loginWithPhone(qEnvironmentVariable("QORIN_CHILD_PHONE"),
                                           qEnvironmentVariable("QORIN_CHILD_PASSWORD"), false))) {
        childSay(QStringLiteral("FAILED sign-in"));
        return 2;
    }

    PageNavigator navigator;
    navigator.resize(430, 900);
    auto* home = new QWidget;
    navigator.push(home);
    MaintenanceRunDeps deps = MaintenanceRunDeps::fromRegistry(registry);
    deps.lifecycle = &lifecycle;
    deps.connectivity = nullptr;
    // Asks the provider at each call instead of keeping a copy of the user, so a later change of
    // user is seen.
    deps.signedInUser = [&auth] { return auth.currentUser(); };
    auto* screen = new MaintenanceStartScreen(qEnvironmentVariable("QORIN_CHILD_MAINTENANCE"), false, deps,
                                              ScreenContext::page(&registry));
    navigator.push(screen);
    navigator.QWidget::show();

    QTimer edits;
    // Ticks at half the save interval, so marks keep changing between saves: with autoSaveMs at
    // 2000 an item is ticked every 1000 ms.
    edits.setInterval(deps.autoSaveMs / 2);
    QObject::connect(&edits, &QTimer::timeout, screen, [screen] {
        for (const QString& title : screen->runState().titles())
            if (!screen->runState().markOf(title)) {
                // click() toggles the box and emits its signals as a user's click would. At most
                // one unmarked title is handled per tick. If it has no box, the same title is
                // tried again next time, and once everything is marked a tick does nothing.
                if (QCheckBox* box = screen->markBox(title, MaintenanceRunState::Mark::suitable))
                    box->click();
                break;
            }
    });
    // Ticking starts only after the load. The line gives status, elapsed seconds, then marks, and
    // status falls back to PENDING when there is no maintenance.
    QObject::connect(screen, &MaintenanceStartScreen::loadFinished, screen, [screen, &edits] {
        childSay(QStringLiteral("LOADED %1 %2 %3")
                     .arg(toWire(screen->maintenance() ? screen->maintenance()->status : MaintenanceStatus::PENDING))
                     .arg(screen->runState().baseElapsedSeconds)
                     .arg(childMarked(screen->runState())));
        edits.start();
    });
    // the marks of what the save wrote (the page may have more by the time it answers)
    QObject::connect(screen, &MaintenanceStartScreen::stateSaved, screen,
                     [](qint64 elapsed, bool, const QJsonObject& state) {
                         // An item counts once however many of its three flags are true: one
                         // suitable, one unsuitable and one with no flag set give 2. Here marks
                         // come before the elapsed time, the reverse of the LOADED line.
                         int marks = 0;
                         for (auto it = state.begin(); it != state.end(); ++it) {
                             const QJsonObject item = it.value().toObject();
                             marks += item.value("isSuitable").toBool() || item.value("isUnsuitable").toBool() ||
                                 item.value("isNotApplicable").toBool();
                         }
                         childSay(QStringLiteral("SAVED %1 %2").arg(marks).arg(elapsed));
                     });
    return app.exec();
}
