#include "app/program_window.h"
#include "app/startup_sequence.h"
#include "platform/ui/desktop_platform.h"

#include <QApplication>

namespace {

// Until the service registry and the root view exist, a completed start-up
// ends the program; a failed one leaves the error view open.
QCoro::Task<void> runProgram(StartupSequence* startup)
{
    if (co_await startup->run() == StartupSequence::Outcome::Completed)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qorin"));
    QApplication::setApplicationName(QStringLiteral("qorin-asansor"));
    installDesktopPlatform();

    ProgramWindow window;
    StartupSequence startup(window, StartupOptions::defaults());
    auto running = runProgram(&startup);
    return app.exec();
}
