#pragma once

// What the benchmarks that start the program in a child process share: the
// program as main starts it, a first sign-in that remembers the session on
// the child's "device" (resident_memory.h: the memory of a process).

#include "app/elevator_app.h"
#include "app/program_window.h"
#include "app/screen_areas.h"
#include "app/startup_sequence.h"
#include "components/media_source_dialog.h"
#include "layouts/app_form.h"
#include "platform/core/preferences.h"
#include "platform/ui/desktop_platform.h"
#include "providers/auth_provider.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"

#include "resident_memory.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <memory>

namespace bench {

// The program as main starts it, with its environment file in `folder`.
struct RunningProgram {
    std::unique_ptr<ProgramWindow> window;
    std::unique_ptr<StartupSequence> startup;

    // updateChecks: the program's own checks for a new version (the splash's
    // silent one, the visible one after the first frame) against the
    // backend's release document, as a user's start has them.
    explicit RunningProgram(const QString& folder, AppForm form = AppForm::desktop, bool updateChecks = false)
    {
        installDesktopPlatform(MediaSourceDialog::question());
        registerScreenAreas();
        window = std::make_unique<ProgramWindow>();
        StartupOptions options = StartupOptions::defaults();
        options.programFolder = folder;
        options.workingFolder = folder;
        options.makeRootView = [form, updateChecks](ServiceLocator& registry) -> QWidget* {
            ElevatorAppOptions root;
            root.form = form;
            root.updateChecks = updateChecks;
            return new ElevatorApp(registry, std::move(root));
        };
        startup = std::make_unique<StartupSequence>(*window, options);
        [[maybe_unused]] auto running = startup->run();
    }
    ~RunningProgram()
    {
        window.reset();
        ServiceLocator::instance().reset();
        BackendClient::resetShared();
    }
};

// The command line as text.
inline QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

inline void nameApplication(AppForm form)
{
    QApplication::setOrganizationName(QStringLiteral("Qorin"));
    QApplication::setApplicationName(QStringLiteral("qorin-asansor"));
    AppForms::setCurrent(form);
}

// Signs the account in once with "Beni Hatırla" and remembers the session on
// this "device", as an earlier run of the program would have; 0 when it did.
inline int signInOnce(int argc, char** argv, const QString& folder, AppForm form, const QString& phone,
                      const QString& password)
{
    QApplication app(argc, argv);
    nameApplication(form);
    Preferences::instance().setBool(QStringLiteral("has_seen_onboarding"), true);
    Preferences::instance().setBool(QStringLiteral("is_app_installed"), false);
    RunningProgram program(folder, form);
    int code = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        ElevatorApp* root = ElevatorApp::instance();
        if (!root)
            return;
        poll.stop();
        QCoro::connect(root->authProvider().loginWithPhone(phone, password, true), &app, [&code](bool ok) {
            code = ok ? 0 : 1;
            QTimer::singleShot(2000, qApp, &QCoreApplication::quit);
        });
    });
    poll.start(10);
    app.exec();
    return code;
}

// The platform a child runs on unless QT_QPA_PLATFORM says otherwise: the
// offscreen one with a screen of a desktop's size (its own is 800 by 800, so
// the program's window would be laid out and drawn at half a desktop's width).
inline QString desktopOffscreenPlatform(const QString& folder)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString path = folder + QStringLiteral("/offscreen-screen.json");
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(R"({"screens":[{"name":"desktop","x":0,"y":0,"width":1920,"height":1080,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    return QStringLiteral("offscreen:configfile=") + path;
}

} // namespace bench
