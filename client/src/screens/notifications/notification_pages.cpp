#include "screens/notifications/notification_pages.h"

#include "app/elevator_app.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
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
    ElevatorApp* app = ElevatorApp::instance();
    if (app && app->navigator())
        app->navigator()->push(app->createPage(QStringLiteral("ManagerNotificationHistoryScreen")));
}

SendTechnicianNotificationScreen::Deps sendNotificationDeps(ServiceLocator& r)
{
    return {&r.get<NotificationHelperService>(), &r.get<BackendClient>(), &r.get<EdgeFunctionService>(),
            &openNotificationHistory};
}

MessagingOperationsScreen::Deps messagingDeps(ServiceLocator& r)
{
    return {&r.get<EdgeFunctionService>(), &r.get<MessageTemplateService>()};
}

} // namespace

void registerNotificationPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* root = &app;
    app.setPageFactory(QStringLiteral("NotificationsScreen"), [r, root](const QVariantMap&) -> QWidget* {
        const std::optional<User>& user = root->authProvider().currentUser();
        return new NotificationsScreen(user ? std::optional<QString>(user->id) : std::nullopt, r->get<NotificationService>(),
                                       ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("SendTechnicianNotificationScreen"), [r](const QVariantMap&) -> QWidget* {
        return new SendTechnicianNotificationScreen(sendNotificationDeps(*r), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ManagerNotificationHistoryScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ManagerNotificationHistoryScreen(r->get<BackendClient>(), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("SmsOperationsScreen"), [r](const QVariantMap&) -> QWidget* {
        return new SmsOperationsScreen(messagingDeps(*r), r->get<ISystemConfigurationService>(), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("EmailOperationsScreen"), [r](const QVariantMap&) -> QWidget* {
        return new EmailOperationsScreen(messagingDeps(*r), ScreenContext::page(r));
    });
}

void registerNotificationDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("SendTechnicianNotificationScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SendTechnicianNotificationScreen(sendNotificationDeps(*b.context.services), b.context);
    });
    builders.add(QStringLiteral("SmsOperationsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new SmsOperationsScreen(messagingDeps(*b.context.services),
                                       b.context.service<ISystemConfigurationService>(), b.context);
    });
    builders.add(QStringLiteral("EmailOperationsScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new EmailOperationsScreen(messagingDeps(*b.context.services), b.context);
    });
}
