#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ProgramWindow;
class ServiceLocator;

// What start-up has found once the backend client step is done.
struct StartupState {
    QHash<QString, QString> environment;
    QString supabaseUrl;
    QString supabaseAnonKey;
    // True only when the backend client library's own initialisation completed.
    bool initializedSupabase = false;
};

// Where start-up looks for its files, and the steps that other parts of the
// program provide. A step left empty says so in the log and is skipped.
struct StartupOptions {
    // The folder of the program binary; its "assets" folder holds the
    // environment file "assets/.env".
    QString programFolder;
    // The folder searched for ".env" when the assets have none.
    QString workingFolder;

    // Route state factories; gives their number.
    std::function<int()> initializeScreenStates;
    // Push messaging start-up; gives whether the push platform is ready.
    std::function<QCoro::Task<bool>()> initializePush;
    // Date formatting data; fails with an exception.
    std::function<QCoro::Task<void>()> initializeDateFormatting;
    // The backend client library with URL and anonymous key; fails with an exception.
    std::function<QCoro::Task<void>(QString url, QString anonKey)> initializeBackendClient;

    // The service registry to fill; null: the program's.
    ServiceLocator* registry = nullptr;
    // The root view over the filled registry.
    std::function<QWidget*(ServiceLocator& registry)> makeRootView;

    // The program's folders and the steps available in this build.
    static StartupOptions defaults();
};

// The fixed start-up sequence of the program.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // Every step is done: the root view runs in the window.
        Completed,
        // A fatal failure; the error view runs in the window.
        Failed,
    };

    StartupSequence(ProgramWindow& window, StartupOptions options, QObject* parent = nullptr);

    // The program entry's work: runs the sequence and, on a fatal failure,
    // logs it and runs the error view in the window.
    OwnedTask<Outcome> run();

    // The whole sequence up to the root view; fails with the exception that
    // stops start-up.
    OwnedTask<StartupState> initializeApp();
    // Its steps up to the backend client.
    OwnedTask<StartupState> prepareBackend();

    // Environment file names tried, in order.
    static constexpr const char* assetsEnvironmentFile = "assets/.env";
    static constexpr const char* rootEnvironmentFile = ".env";

    ServiceLocator& registry() const;

private:
    void configureWindow();
    QHash<QString, QString> loadEnvironment();

    QPointer<ProgramWindow> m_window;
    StartupOptions m_options;
};
