// Pictures of the screens into the build folder's "screenshots", to look at
// against their layouts; each picture must show the texts a user needs.
#include "screens_fixture.h"
#include "support/picture_checks.h"

#include "platform/core/app_version.h"
#include "providers/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "components/form_field.h"
#include "screens/contact/contact_info_screen.h"
#include "services/supabase/supabase_auth_service.h"
#include "platform/core/preferences.h"
#include "screens/admin/session_debug_screen.h"
#include "screens/auth/onboarding_screen.h"
#include "screens/profile/customer_profile_screen.h"
#include "screens/profile/manager_profile_screen.h"
#include "services/customer_service.h"
#include "services/session_manager_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "services/user_settings_service.h"
#include "utils/phone_auth_helper.h"
#include "screens/contact/contact_screen.h"

#include <QJsonArray>

using namespace screens_test;

namespace {

// Each picture starts from the same company contact record in the test's own database, so the
// texts a picture is checked for are known beforehand. A test brings a screen into the right
// state, waits until its loading has ended and calls save for the window that showPage made last.
class ScreenPictures : public BackendScreensTest {
protected:
    // The base set-up comes first because it installs the theme, fonts and logo that the pictures
    // show. The statement is an UPDATE, so it changes a contact row that exists already and
    // inserts none. The doubled backslashes reach the database as \n inside E'' strings, which
    // turns them into real line breaks in the address and the working hours.
    void SetUp() override
    {
        BackendScreensTest::SetUp();
        server.sql("UPDATE public.company_contact SET phone = '0216 555 12 34', email = 'bilgi@qorin-demo.local', "
                   "address = E'Bağdat Cad. No: 10\\nKadıköy / İstanbul', "
                   "working_hours = E'Pazartesi - Cumartesi\\n09:00 - 18:00', "
                   "bank_accounts = '[{\"bank_name\": \"Ziraat Bankası\", \"iban\": \"TR12 0001 0000 0000 1111 2222 33\"},"
                   "{\"bank_name\": \"Garanti BBVA\", \"iban\": \"TR45 0006 2000 0000 3333 4444 55\"}]'");
    }
    void save(const QString& name, const QStringList& mustShow)
    {
        pause(1300); // entrance animations
        const QImage picture = window->grab().toImage();
        // The checks on the content do not stop the test, so a picture that lacks a text is still
        // written and can be looked at.
        EXPECT_TRUE(picture::notBlank(picture)) << name.toStdString();
        EXPECT_TRUE(picture::shows(window.get(), mustShow)) << name.toStdString();
        EXPECT_TRUE(picture.save(shotPath(name)));
    }
};

TEST_F(ScreenPictures, ContactPage)
{
    auto* screen = new ContactScreen(contacts);
    showPage(screen, {420, 860});
    // The contact data arrives asynchronously; a picture taken while the screen is loading would
    // lack the phone number and the address that save looks for.
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
    save("contact_small.png", {"0216 555 12 34", "bilgi@qorin-demo.local"});
}

TEST_F(ScreenPictures, ContactEditorBothForms)
{
    signIn(server.createUser("manager"));
    for (bool desktop : {true, false}) {
        // The form is chosen by this flag and the window size is set separately, so both have to
        // change together: true goes with 1340 x 860, false with 420 x 860.
        ScreenContext context;
        context.desktop = desktop;
        auto* editor = new ContactInfoScreen(contacts, context);
        showPage(editor, desktop ? QSize(1340, 860) : QSize(420, 860));
        ASSERT_TRUE(waitUntil([editor] { return !editor->isBusy(); }));
        save(desktop ? "contact_editor_desktop.png" : "contact_editor_small.png", {"Ziraat Bankası", "Garanti BBVA"});
    }
}

TEST_F(ScreenPictures, SignInPageBothWidthsAndTheResetPage)
{
    for (const auto& [size, name] : {std::pair{QSize(1600, 900), QStringLiteral("login_desktop.png")},
                                     std::pair{QSize(420, 860), QStringLiteral("login_small.png")}}) {
        auto* screen = new LoginScreen(auth, LoginScreenServices{&contacts, nullptr, nullptr});
        showPage(screen, size);
        save(name, {"Hoş Geldiniz", "Telefon Numarası", "Şifre", "Giriş Yap", "Şifremi Unuttum"});
    }
    // the remembered account and the form's messages
    server.createUser("manager", PhoneAuthHelper::phoneToAuthEmail("05321000001"), "Qorin-Demo-7", "Murat Yılmaz");
    // The account must exist before this call, which signs in with the session remembered, signs
    // out again keeping that session, and clears the cache. Nobody is signed in afterwards, but
    // the next login page finds a saved account to offer.
    rememberAccount("05321000001", "Qorin-Demo-7");
    auto* saved = new LoginScreen(auth, LoginScreenServices{&contacts, nullptr, nullptr});
    showPage(saved, {1600, 900});
    ASSERT_TRUE(waitUntil([saved] { return saved->showsSavedAccount(); }));
    save("login_saved_account.png", {"Murat Yılmaz"});
    // Without this the next login page would find the remembered account again, and the picture
    // needs the empty form whose two required fields are reported.
    auth.clearRememberedSession();
    auto* invalid = new LoginScreen(auth, LoginScreenServices{&contacts, nullptr, nullptr});
    showPage(invalid, {420, 860});
    click(invalid->signInButton());
    save("login_small_invalid.png", {"Telefon numarası gerekli", "Şifre gerekli"});

    auto* reset = new ForgotPasswordScreen(auth);
    showPage(reset, {420, 860});
    save("forgot_password_small.png", {"Şifremi Unuttum", "Şifremi Sıfırla", "Giriş Ekranına Dön"});
    // 0212 is a landline prefix, so the click has to end in the message that landlines get no SMS
    // instead of a reset.
    reset->phoneField()->setText("0212 444 00 00");
    click(reset->resetButton());
    save("forgot_password_landline.png", {"Sabit hatlara SMS gönderilemez."});
}

TEST_F(ScreenPictures, ProfilesDiagnosticsAndOnboarding)
{
    SupabaseCustomerService customerBackend(*client, edge, cache);
    CustomerService customers(customerBackend, edge, cache);
    UserSettingsService settings(customers);

    // The sign-in address is derived from the phone number with the same helper as in the other
    // tests, which lets loginWithPhone find the account by number alone.
    server.createUser("manager", PhoneAuthHelper::phoneToAuthEmail("05321000001"), "Qorin-Demo-7", "Murat Yılmaz",
                      QJsonObject{{"phone", "05321000001"}});
    ASSERT_TRUE(test::waitFor(auth.loginWithPhone("05321000001", "Qorin-Demo-7", false)));
    auto* manager = new ManagerProfileScreen(auth, settings, authService, ScreenContext{true, nullptr, std::nullopt});
    showPage(manager, {1340, 900});
    ASSERT_TRUE(waitUntil([manager] { return manager->hasSettings(); }));
    save("manager_profile_desktop.png", {"Murat Yılmaz"});

    SessionManagerService sessions(*client);
    showPage(new SessionDebugScreen(auth, sessions, *world.preferences), {420, 860});
    save("session_debug_small.png", {"Authentication Status", "Session Status"});
    // The manager's session ends here so that the customer's sign-in below starts with nobody
    // signed in.
    test::waitFor(auth.logout());

    const TestUser customer =
        server.createUser("buildingManager", PhoneAuthHelper::phoneToAuthEmail("05421000021"), "Musteri-Sifre-1",
                          "Ayşe Aydın", QJsonObject{{"phone", "05421000021"}, {"customer_code", "CUST101"}});
    // The building is tied to the customer through manager_id, which is why the created user is
    // kept: its id is passed as the parameter $1.
    server.sql("INSERT INTO public.buildings (name, address, district, manager_id, elevator_ids) "
               "VALUES ('Moda Sitesi', 'Cad. 1', 'Kadıköy', $1::uuid, '{e1,e2,e3}')",
               {customer.id.toUtf8()});
    ASSERT_TRUE(test::waitFor(auth.loginWithPhone("05421000021", "Musteri-Sifre-1", false)));
    auto* profile = new CustomerProfileScreen(auth, {settings, customers, authService});
    showPage(profile, {420, 1400});
    // The customer record and the settings are separate conditions, and the picture waits for
    // both.
    ASSERT_TRUE(waitUntil([profile] { return profile->customer().has_value() && profile->hasSettings(); }));
    save("customer_profile_small.png", {"Ayşe Aydın"});

    showPage(new OnboardingScreen(*world.preferences), {420, 860});
    save("onboarding_small.png", {"Kolay Bakım Takibi"});
}

} // namespace
