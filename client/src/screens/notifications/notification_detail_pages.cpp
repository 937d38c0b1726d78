#include "screens/notifications/notification_detail_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "screens/notifications/notification_detail_screen.h"

namespace {

NotificationDetailsDeps notificationDetailDeps()
{
    NotificationDetailsDeps deps;
    deps.currentUser = []() -> std::optional<User> {
        ElevatorApp* app = ElevatorApp::instance();
        return app ? app->authProvider().currentUser() : std::nullopt;
    };
    deps.page = [](const QString& screen, const QVariantMap& args) -> QWidget* {
        ElevatorApp* app = ElevatorApp::instance();
        return app ? app->createPage(screen, args) : nullptr;
    };
    return deps;
}

// {"notificationId": id}, or the notification itself under "notification".
QString notificationDetailId(const QVariantMap& args)
{
    const QString id = args.value(QStringLiteral("notificationId")).toString();
    return id.isEmpty() ? NavigationRecords::idOf(args.value(QStringLiteral("notification"))) : id;
}

} // namespace

void registerNotificationDetailPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("NotificationDetailsScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new NotificationDetailsScreen(notificationDetailId(args), notificationDetailDeps(), ScreenContext::page(r));
    });
}

void registerNotificationDetailDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("NotificationDetailsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenContext context = b.context;
        if (!context.services)
            if (ElevatorApp* app = ElevatorApp::instance())
                context.services = &app->registry();
        return new NotificationDetailsScreen(notificationDetailId(b.args.values()), notificationDetailDeps(), context);
    });
}
