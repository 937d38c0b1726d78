#include "screens/auth/auth_pages.h"

#include "app/elevator_app.h"
#include "firebase/firebase_messaging_service.h"
#include "layouts/screen_builders.h"
#include "screens/admin/session_debug_screen.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/splash_screen.h"
#include "screens/contact/contact_info_screen.h"
#include "screens/contact/contact_screen.h"
#include "screens/profile/customer_profile_screen.h"
#include "screens/profile/manager_profile_screen.h"
#include "screens/profile/profile_screen.h"
#include "services/cache/data_cache_service.h"
#include "services/contact_service.h"
#include "services/core/service_locator.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/session_manager_service.h"
#include "services/simplified_device_token_service.h"
#include "services/user_settings_service.h"

CustomerService& profileCustomerService(ServiceLocator& r)
{
    if (!r.isRegistered<CustomerService>())
        r.registerLazySingleton<CustomerService>([&r] {
            return std::make_shared<CustomerService>(r.get<ICustomerService>(), r.get<EdgeFunctionService>(),
                                                     r.get<DataCacheService>());
        });
    return r.get<CustomerService>();
}

namespace {

CustomerProfileScreen::Services customerProfileServices(ServiceLocator& r)
{
    return {r.get<UserSettingsService>(), profileCustomerService(r), r.get<IAuthService>()};
}

} // namespace

void registerAuthPages(ElevatorApp& app, ServiceLocator& registry, Preferences& preferences)
{
    ServiceLocator* r = &registry;
    ElevatorApp* root = &app;
    Preferences* device = &preferences;
    app.setPageFactory(QStringLiteral("LoginScreen"), [r, root](const QVariantMap& args) -> QWidget* {
        auto* login = new LoginScreen(root->authProvider(),
                                      LoginScreenServices{&r->get<ContactService>(), r->tryGet<FirebaseMessagingService>(),
                                                          r->tryGet<SimplifiedDeviceTokenService>(), root->form()});
        if (args.value(QString::fromLatin1(SplashScreen::accessDeniedArgument)).toBool())
            login->openWithAccessDenied();
        return login;
    });
    app.setPageFactory(QStringLiteral("ForgotPasswordScreen"), [root](const QVariantMap&) -> QWidget* {
        return new ForgotPasswordScreen(root->authProvider());
    });
    app.setPageFactory(QStringLiteral("SessionDebugScreen"), [r, root, device](const QVariantMap&) -> QWidget* {
        return new SessionDebugScreen(root->authProvider(), r->get<SessionManagerService>(), *device);
    });
    app.setPageFactory(QStringLiteral("ProfileScreen"), [r, root](const QVariantMap&) -> QWidget* {
        return new ProfileScreen(root->authProvider(), customerProfileServices(*r));
    });
    app.setPageFactory(QStringLiteral("ContactScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ContactScreen(r->get<ContactService>());
    });
    // the system tools push the editor as a page of its own
    app.setPageFactory(QStringLiteral("ContactInfoScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ContactInfoScreen(r->get<ContactService>(), ScreenContext::page());
    });
}

void registerAuthDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ManagerProfileScreen"), [](const ScreenBuild& b) -> QWidget* {
        ElevatorApp* root = ElevatorApp::instance();
        if (!root)
            return nullptr;
        ServiceLocator& r = root->registry();
        return new ManagerProfileScreen(root->authProvider(), r.get<UserSettingsService>(), r.get<IAuthService>(),
                                        b.context);
    });
    builders.add(QStringLiteral("ContactInfoScreen"), [](const ScreenBuild& b) -> QWidget* {
        ElevatorApp* root = ElevatorApp::instance();
        return root ? new ContactInfoScreen(root->registry().get<ContactService>(), b.context) : nullptr;
    });
}
