/*
 * Enters the notification detail into the page table under the name "NotificationDetailsScreen".
 * The factory takes the id from the arguments, fills in missing services from the host and hands
 * the screen its callbacks.
 */
#include "screens/notifications/notification_detail_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "screens/notifications/notification_detail_screen.h"

namespace {

// The callbacks look the host up at each call instead of capturing it, so they hold no stale
// pointer; without a host they give nullopt or nullptr.
NotificationDetailsDeps notificationDetailDeps()
{
    NotificationDetailsDeps deps;
    deps.currentUser = []() -> std::optional<User> {
        ScreenHost* app = ScreenHost::current();
        return app ? app->authProvider().currentUser() : std::nullopt;
    };
    deps.page = [](const QString& screen, const QVariantMap& args) -> QWidget* {
        ScreenHost* app = ScreenHost::current();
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

void registerNotificationDetailScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("NotificationDetailsScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenContext context = b.context;
        // Services already in the context win; the host only fills the gap.
        if (!context.services)
            if (ScreenHost* app = ScreenPages::hostOf(b))
                context.services = &app->registry();
        return new NotificationDetailsScreen(notificationDetailId(b.args.values()), notificationDetailDeps(), context);
    });
}
