/*
 * Fills the page table with builders for the sign-in, profile, contact and diagnostics pages.
 * Registering creates no screen: each entry is a lambda that, when called, takes what its screen
 * needs from the service registry or the screen host and returns the new widget. The profile page
 * also needs a CustomerService, which profileCustomerService adds to the registry if it is not
 * there yet.
 */
#include "screens/auth/auth_pages.h"

#include "firebase/firebase_messaging_service.h"
#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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

// The check keeps an existing registration, so repeated calls neither replace it nor add a second
// one. The parameter must be the long-lived registry itself, because the factory keeps a reference
// to it.
CustomerService& profileCustomerService(ServiceLocator& r)
{
    if (!r.isRegistered<CustomerService>())
        r.registerLazySingleton<CustomerService>([&r] {
            // The three dependencies are looked up when the factory runs, not when it is
            // registered. They must be registered by the time of the get below.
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

void registerAuthScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("LoginScreen"), [](const ScreenBuild& b) -> QWidget* {
        ServiceLocator* r = b.context.services;
        ScreenHost* root = ScreenPages::hostOf(b);
        // ContactService is fetched with get, the messaging and device-token services with tryGet,
        // which leaves it to LoginScreen to cope with one that is not registered.
        auto* login = new LoginScreen(root->authProvider(),
                                      LoginScreenServices{&r->get<ContactService>(), r->tryGet<FirebaseMessagingService>(),
                                                          r->tryGet<SimplifiedDeviceTokenService>(), root->form()});
        // A missing argument reads as false, so the page opens normally unless the caller
        // explicitly passed the access-denied flag.
        if (b.args.values().value(QString::fromLatin1(SplashScreen::accessDeniedArgument)).toBool())
            login->openWithAccessDenied();
        return login;
    });
    pages.addPage(QStringLiteral("ForgotPasswordScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ForgotPasswordScreen(ScreenPages::hostOf(b)->authProvider());
    });
    pages.addPage(QStringLiteral("SessionDebugScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenHost* root = ScreenPages::hostOf(b);
        // The session monitor comes from the build context, while the sign-in state and the
        // preferences come from the host, so the screen shows the same objects the host works
        // with.
        return new SessionDebugScreen(root->authProvider(), b.context.service<SessionManagerService>(), root->preferences());
    });
    pages.addPage(QStringLiteral("ProfileScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ProfileScreen(ScreenPages::hostOf(b)->authProvider(), customerProfileServices(*b.context.services));
    });
    pages.addPage(QStringLiteral("ContactScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ContactScreen(b.context.service<ContactService>());
    });
    // The managers' profile reaches the running root view's holder when it is built.
    pages.addDesktop(QStringLiteral("ManagerProfileScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenHost* root = ScreenPages::hostOf(b);
        // Without a host there is no registry to take services from, so the builder returns no
        // widget; its callers have to expect nullptr. The contact editor below follows the same
        // rule.
        if (!root)
            return nullptr;
        ServiceLocator& r = root->registry();
        return new ManagerProfileScreen(root->authProvider(), r.get<UserSettingsService>(), r.get<IAuthService>(),
                                        b.context);
    });
    // the system tools push the editor as a page of its own
    pages.addBoth(QStringLiteral("ContactInfoScreen"), [](const ScreenBuild& b) -> QWidget* {
        ScreenHost* root = ScreenPages::hostOf(b);
        return root ? new ContactInfoScreen(root->registry().get<ContactService>(), b.context) : nullptr;
    });
}
