/*
 * Enters the notification screens in the page table under fixed names, each with a function that
 * builds the screen on request. Services are fetched when a screen is built, not at registration,
 * and come from the build context.
 */
#include "screens/notifications/notification_pages.h"

#include "layouts/page_navigator.h"
#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "providers/auth_provider.h"
#include "screens/notifications/messaging_operations_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/notifications/send_technician_notification_screen.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/message_template_service.h"
#include "services/notification_helper_service.h"
#include "services/notification_service.h"

namespace {

void openNotificationHistory()
{
    // The host is looked up at the time of the call, as a plain function carries no context.
    // Without a host or navigator the request does nothing.
    ScreenHost* app = ScreenHost::current();
    if (app && app->navigator())
        app->navigator()->push(app->createPage(QStringLiteral("ManagerNotificationHistoryScreen")));
}

SendTechnicianNotificationScreen::Deps sendNotificationDeps(ServiceLocator& r)
{
    // The values follow the field order of Deps. The pointers refer to objects got from the
    // locator, so those must outlive the screen.
    return {&r.get<NotificationHelperService>(), &r.get<BackendClient>(), &r.get<EdgeFunctionService>(),
            &openNotificationHistory};
}

MessagingOperationsScreen::Deps messagingDeps(ServiceLocator& r)
{
    return {&r.get<EdgeFunctionService>(), &r.get<MessageTemplateService>()};
}

} // namespace

void registerNotificationScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("NotificationsScreen"), [](const ScreenBuild& b) -> QWidget* {
        // Nobody may be signed in; the screen then receives an empty id instead of a dereferenced
        // empty optional.
        const std::optional<User>& user = ScreenPages::hostOf(b)->authProvider().currentUser();
        return new NotificationsScreen(user ? std::optional<QString>(user->id) : std::nullopt,
                                       b.context.service<NotificationService>(), b.context);
    });
    pages.addBoth(QStringLiteral("SendTechnicianNotificationScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SendTechnicianNotificationScreen(sendNotificationDeps(*b.context.services), b.context);
    });
    // openNotificationHistory asks for this page by the same text, so both must change together.
    pages.addPage(QStringLiteral("ManagerNotificationHistoryScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ManagerNotificationHistoryScreen(b.context.service<BackendClient>(), b.context);
    });
    pages.addBoth(QStringLiteral("SmsOperationsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SmsOperationsScreen(messagingDeps(*b.context.services),
                                       b.context.service<ISystemConfigurationService>(), b.context);
    });
    pages.addBoth(QStringLiteral("EmailOperationsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EmailOperationsScreen(messagingDeps(*b.context.services), b.context);
    });
}
