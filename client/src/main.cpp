#include "app/deep_link_source.h"
#include "app/elevator_app.h"
#include "app/program_window.h"
#include "app/screen_areas.h"
#include "app/startup_sequence.h"
#include "app/ui_probe.h"
#include "components/media_source_dialog.h"
#include "layouts/app_form.h"
#include "platform/ui/desktop_platform.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qorin"));
    QApplication::setApplicationName(QStringLiteral("qorin-asansor"));

    const QStringList arguments = QCoreApplication::arguments();
    AppForms::setCurrent(AppForms::fromArguments(arguments));

    // A link for a program that already runs goes to it, and this start ends.
    const std::optional<QString> link = DeepLinkSource::linkFromArguments(arguments);
    if (link && DeepLinkSource::sendToRunningInstance(DeepLinkSource::defaultServerName(), *link))
        return 0;
    DeepLinkSource deepLinks;
    deepLinks.setInitialLink(link);
    deepLinks.listen();

    installDesktopPlatform(MediaSourceDialog::question());
    registerScreenAreas();
    UiProbe::startFromEnvironment(&app);

    auto window = std::make_unique<ProgramWindow>();
    StartupOptions options = StartupOptions::defaults();
    options.makeRootView = [&deepLinks](ServiceLocator& registry) -> QWidget* {
        ElevatorAppOptions root;
        root.form = AppForms::current();
        root.deepLinks = &deepLinks;
        return new ElevatorApp(registry, std::move(root));
    };
    StartupSequence startup(*window, options);
    auto running = startup.run();
    const int code = app.exec();

    // The views go before the services they use, the services before the
    // application object.
    window.reset();
    ServiceLocator::instance().reset();
    BackendClient::resetShared();
    return code;
}
