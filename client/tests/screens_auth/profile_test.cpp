/*
 * Runs the profile screens for managers and customers against a test backend and compares what
 * they show with what the database holds. The common fixture creates an account whose sign-in
 * address is derived from its phone number and signs in through the auth provider; the two
 * fixtures built on it open a screen and press its buttons. Data the screen should show on opening
 * must be in the database before openProfile. Changes are then checked by the message shown, the
 * stored row and a sign-in made outside the program. Server faults are injected to slow an action
 * down or to make it fail.
 */
#include "screens_fixture.h"

#include "support/other_program.h"
#include "support/password_prompt_answer.h"

#include "theme/app_colors.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/toggle_switch.h"
#include "layouts/page_routes.h"
#include "providers/auth_provider.h"
#include "screens/profile/customer_profile_screen.h"
#include "screens/profile/manager_profile_screen.h"
#include "screens/profile/profile_screen.h"
#include "services/customer_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "services/supabase/supabase_customer_service.h"
#include "services/user_settings_service.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include <chrono>

using namespace screens_test;
using namespace std::chrono_literals;

namespace {

TEST(ProfileRules, CreationDateHasNoLeadingZeros)
{
    // The day comes before the month and neither is padded, so 5 March 2025 gives 5/3/2025.
    EXPECT_EQ(ManagerProfileScreen::formatDate(FirmTime::wallTime(QDate(2025, 3, 5), QTime(10, 0))), "5/3/2025");
    EXPECT_EQ(ManagerProfileScreen::formatDate(FirmTime::wallTime(QDate(2024, 12, 31), QTime(10, 0))), "31/12/2024");
}

class ProfileTest : public BackendScreensTest {
protected:
    // Each of these three is built from the one before it, so their order of declaration matters.
    SupabaseCustomerService customerBackend{*client, edge, cache};
    CustomerService customers{customerBackend, edge, cache};
    UserSettingsService settings{customers};


    // Creates the account and signs the program in with it. The returned user keeps the sign-in
    // address and password of this moment, so after a phone or password change its fields still
    // hold the old values. The login is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    TestUser signedIn(const QString& role, const QString& phone, const QString& password, const QString& name,
                      QJsonObject profile = {})
    {
        profile.insert("phone", phone);
        const TestUser user = server.createUser(role, PhoneAuthHelper::phoneToAuthEmail(phone), password, name, profile);
        EXPECT_TRUE(test::waitFor(auth.loginWithPhone(phone, password, false)));
        return user;
    }
    // Reads the stored row straight from the database, so what the program has cached cannot hide
    // a missing write. Text that does not parse as an object gives an empty one.
    QJsonObject profileRow(const QString& id)
    {
        return QJsonDocument::fromJson(
                   server.sql("SELECT to_jsonb(p)::text FROM public.profiles p WHERE id = $1::uuid", {id.toUtf8()})
                       .scalar())
            .object();
    }
    // This is the address in the auth table, which is separate from the contact address in the
    // profile row. Several tests depend on telling the two apart.
    QString signInEmail(const QString& id)
    {
        return sqlText("SELECT email FROM auth.users WHERE id = $1::uuid", {id.toUtf8()});
    }
    // Asks the server for a token directly instead of going through the program's client, so the
    // program's own session is not replaced. Anything but status 200 counts as a refusal.
    bool passwordWorks(const QString& email, const QString& password)
    {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson(QJsonDocument::Compact);
        return server.request("POST", "/auth/v1/token?grant_type=password", body, server.anonHeaders()).status == 200;
    }
};

class ManagerProfileTest : public ProfileTest {
protected:
    TestUser manager;
    QPointer<ManagerProfileScreen> screen;

    // The account must be signed in before this is called. It returns once the settings have been
    // loaded. A failed ASSERT leaves only this helper, and the calling test goes on.
    void openProfile()
    {
        screen = new ManagerProfileScreen(auth, settings, authService, ScreenContext{true, nullptr, std::nullopt});
        showPage(screen, {1340, 900});
        ASSERT_TRUE(waitUntil([this] { return screen->hasSettings(); }));
    }
    // Also suits presses that are refused at once, since the wait ends immediately when the screen
    // is not busy. Presses that open the password prompt use click, so the test can answer it
    // first.
    void press(BusyButton* button)
    {
        click(button);
        ASSERT_TRUE(waitUntil([this] { return !screen->isBusy(); }));
    }
};

TEST_F(ManagerProfileTest, ShowsTheAccountAndNoSignOut)
{
    manager = signedIn("manager", "05321000001", "Qorin-Demo-7", "");
    // (a deactivated account has no session left, so its own profile is never shown)
    server.sql("UPDATE public.profiles SET created_at = '2025-03-05 09:00:00+00', name = '' WHERE id = $1",
               {manager.id.toUtf8()});
    // The provider read the user at login, before the row was changed above, so it has to read it
    // again for the screen to get the new date and the empty name.
    test::waitFor(auth.refreshUser());
    openProfile();
    EXPECT_EQ(screen->infoValue("İsim"), "Belirtilmemiş");
    EXPECT_EQ(screen->infoValue("Telefon"), "05321000001");
    EXPECT_EQ(screen->infoValue("Rol"), "Yönetici");
    EXPECT_EQ(screen->infoValue("Hesap Oluşturma"), "5/3/2025");
    EXPECT_EQ(screen->phoneField()->lineEdit()->placeholderText(), "05321000001");
    // Looks for a button by its tooltip and then by its name, so sign-out is ruled out in both
    // forms.
    EXPECT_EQ(buttonWithTip(screen, "Çıkış Yap"), nullptr);
    EXPECT_EQ(buttonNamed(screen, "Çıkış Yap"), nullptr);
}

TEST_F(ManagerProfileTest, PhoneAndEmailChangesPersistAndTheSignInFollowsThePhone)
{
    manager = signedIn("manager", "05321000001", "Qorin-Demo-7", "Murat Yılmaz");
    openProfile();

    // an empty field: a message and no request
    server.clearRequests();
    click(screen->phoneButton());
    EXPECT_EQ(snackText(screen), "Lütfen telefon numarası giriniz");
    click(screen->emailButton());
    EXPECT_EQ(snackText(screen), "Lütfen e-posta adresi giriniz");
    // The request log was cleared before the two clicks, so an empty list shows that neither of
    // them reached the server.
    EXPECT_TRUE(server.functionCalls("customer-operations", "updateProfile").isEmpty());

    // the phone signs him in: it asks for his password; cancelled or wrong, nothing changes
    server.sql("UPDATE auth.sessions SET created_at = now() - interval '2 days', proved_at = now() - interval '2 days'");
    // Typed with spaces: the profile row keeps them as typed, while the sign-in address has to
    // equal the one built from the bare digits 05329998877.
    screen->phoneField()->setText("0532 999 88 77");
    click(screen->phoneButton());
    ASSERT_TRUE(test::answerPasswordPrompt(screen, std::nullopt));
    EXPECT_FALSE(screen->isBusy());
    // After a cancelled prompt the button has to come to rest before it is clicked again.
    ASSERT_TRUE(waitUntil([this] { return !requestRunning(screen->phoneButton()); }));
    click(screen->phoneButton());
    ASSERT_TRUE(test::answerPasswordPrompt(screen, QStringLiteral("yanlis-sifre")));
    // An earlier message may still be showing, so this polls for the expected text instead of
    // reading it once.
    ASSERT_TRUE(waitUntil([this] { return snackText(screen) == "Mevcut şifre hatalı."; })) << snackText(screen).toStdString();
    EXPECT_EQ(screen->phoneField()->text(), "0532 999 88 77");
    EXPECT_EQ(profileRow(manager.id)["phone"].toString(), "05321000001");

    ASSERT_TRUE(waitUntil([this] { return !requestRunning(screen->phoneButton()); }));
    click(screen->phoneButton());
    ASSERT_TRUE(test::answerPasswordPrompt(screen, QStringLiteral("Qorin-Demo-7")));
    ASSERT_TRUE(waitUntil([this] { return snackText(screen) == "Telefon numarası güncellendi"; }))
        << snackText(screen).toStdString();
    EXPECT_EQ(screen->phoneField()->text(), "");
    EXPECT_EQ(profileRow(manager.id)["phone"].toString(), "0532 999 88 77");
    // The placeholder shows the stored number and changes only after the save has come back to the
    // screen, hence the wait.
    ASSERT_TRUE(waitUntil([this] { return screen->phoneField()->lineEdit()->placeholderText() == "0532 999 88 77"; }));
    EXPECT_EQ(screen->infoValue("Telefon"), "0532 999 88 77");
    // he signs in with the new number from now on, not the old one
    const QString byNewPhone = PhoneAuthHelper::phoneToAuthEmail("05329998877");
    EXPECT_EQ(signInEmail(manager.id), byNewPhone);
    EXPECT_TRUE(passwordWorks(byNewPhone, "Qorin-Demo-7"));
    // manager still holds the address derived from the first number, so this is the old sign-in.
    EXPECT_FALSE(passwordWorks(manager.email, "Qorin-Demo-7"));

    // one action at a time: the others wait while it runs
    server.faults().delayAction("customer-operations", "updateProfile", 300ms);
    screen->emailField()->setText("murat@firma.test");
    click(screen->emailButton());
    // The answer is held back for 300 ms, which keeps the action running long enough for these
    // checks right after the click.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->phoneButton()->isEnabled());
    EXPECT_FALSE(screen->passwordButton()->isEnabled());
    EXPECT_FALSE(screen->currentPasswordField()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return !screen->isBusy(); }));
    server.faults().clearAll();
    EXPECT_EQ(snackText(screen), "E-posta adresi güncellendi");
    EXPECT_EQ(profileRow(manager.id)["email"].toString(), "murat@firma.test");
    EXPECT_EQ(profileRow(manager.id)["role"].toString(), "manager");
    EXPECT_EQ(signInEmail(manager.id), byNewPhone); // signing in stays with the phone
    ASSERT_TRUE(waitUntil([this] { return screen->emailField()->lineEdit()->placeholderText() == "murat@firma.test"; }));

    // a refused write keeps the typed text
    server.faults().failAction("customer-operations", "updateProfile");
    // Failing the action alone would not be enough, because the save then falls back to writing
    // the table directly. Without the UPDATE right that way is closed as well.
    server.sql("REVOKE UPDATE ON public.profiles FROM authenticated");
    screen->emailField()->setText("baska@firma.test");
    press(screen->emailButton());
    EXPECT_EQ(snackText(screen), "E-posta adresi güncellenirken bir hata oluştu");
    EXPECT_EQ(screen->emailField()->text(), "baska@firma.test");
    EXPECT_EQ(profileRow(manager.id)["email"].toString(), "murat@firma.test");
}

TEST_F(ManagerProfileTest, PasswordChangeChecksTheCurrentPasswordFirst)
{
    manager = signedIn("manager", "05321000001", "Qorin-Demo-7", "Murat Yılmaz");
    // a session signed in long ago, as a remembered one is: the backend takes
    // the change only with the current password the screen sends along
    server.sql("UPDATE auth.sessions SET created_at = now() - interval '2 days', proved_at = now() - interval '2 days'");
    openProfile();
    // Each row departs from an acceptable change in one respect, so the message shows which check
    // stopped it. The second row, for example, has the right current password and a long enough
    // new one, and only the last character of the repetition differs.
    const struct {
        const char* name;
        QString current;
        QString password;
        QString repeat;
        QString message;
    } refused[] = {
        {"no repetition", "Qorin-Demo-7", "Yeni-Sifre-8", "", "Lütfen yeni şifre ve tekrarını giriniz"},
        {"one character apart", "Qorin-Demo-7", "Yeni-Sifre-8", "Yeni-Sifre-9", "Yeni şifreler eşleşmiyor"},
        {"no current password", "", "Yeni-Sifre-8", "Yeni-Sifre-8", "Şifre değiştirilirken bir hata oluştu"},
        {"wrong current password", "yanlis", "Yeni-Sifre-8", "Yeni-Sifre-8", "Mevcut şifre hatalı."},
        // the backend's rule: a one-character password goes there and its refusal is shown
        {"too short for the backend", "Qorin-Demo-7", "x", "x", "Şifre en az 6 karakter olmalı."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // All three fields are filled again in each round, so no row depends on what the refusal
        // before it left behind.
        screen->currentPasswordField()->setText(c.current);
        screen->newPasswordField()->setText(c.password);
        screen->repeatPasswordField()->setText(c.repeat);
        press(screen->passwordButton());
        EXPECT_EQ(snackText(screen), c.message);
        EXPECT_EQ(snackKind(screen) == SnackKind::success, false);
        // A refusal is complete only if the old password still signs in.
        EXPECT_TRUE(passwordWorks(manager.email, "Qorin-Demo-7"));
    }

    // his session on another device: the change ends it, not the program's
    const TestUser elsewhere{manager.id, manager.email, "Qorin-Demo-7", "manager", {}};
    const backend::testing::Session other = server.signIn(elsewhere);
    // Asks the server whether it still accepts this session's token.
    const auto works = [&](const backend::testing::Session& s) {
        return server.request("GET", "/auth/v1/user", {}, server.headersFor(s)).status == 200;
    };
    // Without this check first, the refusal expected after the change could come from a session
    // that never worked.
    ASSERT_TRUE(works(other));
    screen->currentPasswordField()->setText("Qorin-Demo-7");
    screen->newPasswordField()->setText("Yeni-Sifre-8");
    screen->repeatPasswordField()->setText("Yeni-Sifre-8");
    press(screen->passwordButton());
    EXPECT_EQ(snackText(screen), "Şifre başarıyla değiştirildi");
    EXPECT_FALSE(works(other)) << "the other device's session ended";
    EXPECT_TRUE(test::waitFor(auth.refreshUser())) << "the program's goes on";
    // A successful change empties all three fields, so no password stays on the screen.
    EXPECT_EQ(screen->currentPasswordField()->text(), "");
    EXPECT_EQ(screen->newPasswordField()->text(), "");
    EXPECT_EQ(screen->repeatPasswordField()->text(), "");
    EXPECT_TRUE(passwordWorks(manager.email, "Yeni-Sifre-8"));
    EXPECT_FALSE(passwordWorks(manager.email, "Qorin-Demo-7"));
    EXPECT_TRUE(auth.currentUser().has_value()); // still signed in
}

// Accounts in these tests have the building manager role. customer must be filled by signedIn
// before a building is added, since its id is written as the building's owner.
class CustomerProfileTest : public ProfileTest {
protected:
    TestUser customer;
    QPointer<CustomerProfileScreen> screen;

    CustomerProfileScreen::Services services() { return {settings, customers, authService}; }
    void openProfile()
    {
        screen = new CustomerProfileScreen(auth, services());
        showPage(screen, {420, 860});
        // The customer record and the settings are loaded separately, and the tests read both.
        ASSERT_TRUE(waitUntil([this] { return screen->customer().has_value() && screen->hasSettings(); }));
    }
    // Takes the common button class because the notification switches are pressed through it too.
    void press(QAbstractButton* button)
    {
        click(button);
        ASSERT_TRUE(waitUntil([this] { return !screen->isBusy(); }));
    }
    // Writes the elevator ids as a PostgreSQL array literal: "Moda Sitesi B" with 2 elevators
    // gives {e-Moda Sitesi B-0,e-Moda Sitesi B-1}, and 0 elevators give {}, an empty array. The
    // ids are not quoted, so a name must not contain a comma, brace, quote or backslash.
    void addBuilding(const QString& name, int elevators)
    {
        QStringList ids;
        for (int i = 0; i < elevators; ++i)
            ids.append(QStringLiteral("e-%1-%2").arg(name).arg(i));
        server.sql("INSERT INTO public.buildings (name, address, district, manager_id, elevator_ids) "
                   "VALUES ($1, 'Cad. 1', 'Kadıköy', $2::uuid, $3::text[])",
                   {name.toUtf8(), customer.id.toUtf8(), ("{" + ids.join(',') + "}").toUtf8()});
    }
};

TEST_F(CustomerProfileTest, CardCountsBuildingsAndElevators)
{
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın",
                        QJsonObject{{"customer_code", ""}});
    // The buildings go in before the screen opens, because it counts what it loads then: two rows
    // with 3 + 2 elevators give the 2 and 5 below.
    addBuilding("Moda Sitesi A", 3);
    addBuilding("Moda Sitesi B", 2);
    openProfile();
    EXPECT_EQ(screen->infoValue("İsim"), "Ayşe Aydın");
    EXPECT_EQ(screen->infoValue("Müşteri Kodu"), "Atanmamış");
    EXPECT_EQ(screen->infoValue("Toplam Bina"), "2");
    EXPECT_EQ(screen->infoValue("Toplam Asansör"), "5");
    EXPECT_EQ(screen->infoValue("Hesap Durumu"), "Aktif");
    EXPECT_EQ(screen->infoColor("Hesap Durumu"), AppColors::success);
    // The account was created without a value for this setting, so the switch being on is the
    // default.
    EXPECT_TRUE(screen->smsSwitch()->isChecked());
}

TEST_F(CustomerProfileTest, WhileTheProfileLoadsNothingCanBePressed)
{
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın");
    server.faults().delayAction("customer-operations", "getCustomerBuildings", 400ms);
    // Opened by hand, since openProfile would return only after the loading that this test looks
    // at.
    screen = new CustomerProfileScreen(auth, services());
    showPage(screen, {420, 860});
    ASSERT_TRUE(waitUntil([this] { return screen->isBusy(); }));
    EXPECT_TRUE(showsText(screen, "Profil bilgileri yükleniyor..."));
    // Only the reading of the buildings is delayed, yet each control has to stay disabled until
    // the whole profile is there.
    EXPECT_FALSE(screen->emailButton()->isEnabled());
    EXPECT_FALSE(screen->passwordButton()->isEnabled());
    EXPECT_FALSE(screen->smsSwitch()->isEnabled());
    EXPECT_FALSE(screen->emailSwitch()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return screen->customer().has_value() && !screen->isBusy(); }, test::kPatienceMs));
    EXPECT_TRUE(screen->smsSwitch()->isEnabled());
}

// The contact e-mail is the profile's: he goes on signing in with his phone.
TEST_F(CustomerProfileTest, EmailChangeMovesTheContactAddressAndKeepsThePhoneSignIn)
{
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın");
    openProfile();
    screen->emailField()->setText("ayse@site.test");
    press(screen->emailButton());
    EXPECT_EQ(snackText(screen), "E-posta adresi güncellendi");
    EXPECT_EQ(profileRow(customer.id)["email"].toString(), "ayse@site.test");
    // customer.email is the address derived from the phone at creation, so this shows that the
    // sign-in did not move with the contact address.
    EXPECT_EQ(signInEmail(customer.id), customer.email);
    EXPECT_TRUE(passwordWorks(PhoneAuthHelper::phoneToAuthEmail("05421000021"), "Musteri-Sifre-1"));
    EXPECT_EQ(screen->infoValue("E-posta"), "ayse@site.test");
    EXPECT_EQ(screen->emailField()->text(), "");
}

TEST_F(CustomerProfileTest, AnAddressOfAnotherAccountIsRefusedAndNothingMoves)
{
    server.createUser("technician", "alinmis@site.test");
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın");
    // Taken from the database before the attempt, so the later comparison does not depend on what
    // a new account gets as its contact address.
    const QString before = profileRow(customer.id)["email"].toString();
    openProfile();
    screen->emailField()->setText("alinmis@site.test"); // another account signs in with it
    press(screen->emailButton());
    EXPECT_EQ(snackText(screen), "E-posta adresi güncellenirken bir hata oluştu");
    EXPECT_EQ(snackKind(screen), SnackKind::error);
    EXPECT_EQ(profileRow(customer.id)["email"].toString(), before);
    EXPECT_EQ(signInEmail(customer.id), customer.email);
    // The refused address stays in the field, so it can be corrected instead of typed again.
    EXPECT_EQ(screen->emailField()->text(), "alinmis@site.test");
}

TEST_F(CustomerProfileTest, RefusedProfileWriteChangesNeitherAddress)
{
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın");
    openProfile();
    server.faults().failAction("customer-operations", "updateProfile");
    // Closes the direct table write that follows a failed action, so the save has no way left to
    // succeed.
    server.sql("REVOKE UPDATE ON public.profiles FROM authenticated");
    screen->emailField()->setText("ayse@site.test");
    press(screen->emailButton());
    EXPECT_EQ(snackText(screen), "E-posta adresi güncellenirken bir hata oluştu");
    // The save must not move the sign-in address when the profile row could not be written.
    EXPECT_EQ(signInEmail(customer.id), customer.email);
    EXPECT_NE(profileRow(customer.id)["email"].toString(), "ayse@site.test");
    EXPECT_TRUE(passwordWorks(customer.email, "Musteri-Sifre-1"));
}

TEST_F(CustomerProfileTest, NotificationSwitchesStoreTheirValue)
{
    // The two settings start with opposite values, so a screen that mixed them up would fail the
    // next two checks.
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın",
                        QJsonObject{{"sms_notification", true}, {"email_notification", false}});
    openProfile();
    ASSERT_TRUE(screen->smsSwitch()->isChecked());
    ASSERT_FALSE(screen->emailSwitch()->isChecked());

    press(screen->smsSwitch());
    EXPECT_EQ(snackText(screen), "SMS bildirimleri kapatıldı");
    EXPECT_FALSE(profileRow(customer.id)["sms_notification"].toBool());
    // The settings are read again after a save, and the switch is compared once they are back.
    ASSERT_TRUE(waitUntil([this] { return screen->hasSettings(); }));
    EXPECT_FALSE(screen->smsSwitch()->isChecked());

    press(screen->emailSwitch());
    EXPECT_EQ(snackText(screen), "E-posta bildirimleri açıldı");
    EXPECT_TRUE(profileRow(customer.id)["email_notification"].toBool());

    // refused: the switch goes back to the stored value
    server.faults().failAction("customer-operations", "updateProfile");
    server.sql("REVOKE UPDATE ON public.profiles FROM authenticated");
    // The stored value is off at this point. The press turns the switch on, the save is refused,
    // and the switch has to end up off again.
    press(screen->smsSwitch());
    EXPECT_EQ(snackText(screen), "SMS bildirim ayarı güncellenirken bir hata oluştu");
    ASSERT_TRUE(waitUntil([this] { return !screen->smsSwitch()->isChecked(); }));
    EXPECT_FALSE(profileRow(customer.id)["sms_notification"].toBool());
}

// The customer's profile is open on this device while his other device
// saves a new contact address and its e-mail switch. The SMS switch pressed
// here then writes the SMS setting alone, on the action and on the table
// write it falls back to when the action gets no answer: the other device's
// values stay, and the screen shows them after the save.
TEST_F(CustomerProfileTest, ASwitchPressedAfterAnotherDevicesSaveKeepsThatSave)
{
    customer = signedIn("buildingManager", "05421000031", "Musteri-Sifre-1", "Ayşe Aydın",
                        QJsonObject{{"sms_notification", false}, {"email_notification", true}});
    openProfile();
    // A second sign-in to the same account with its own session, which plays the other device.
    test::OtherProgram other(server, "05421000031", "Musteri-Sifre-1");
    // The second round starts from the values the first one leaves. The e-mail switch goes from on
    // to off and back to on, while the SMS switch goes from off to on and back to off.
    const struct {
        const char* path;
        QString otherEmail;
        bool otherEmailSwitch;
        bool sms;
    } rounds[] = {{"the action", "ikinci@cihaz.test", false, true},
                  {"the table write after an action that got no answer", "ucuncu@cihaz.test", true, false}};
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.path);
        // Both switches must start opposite to their targets, otherwise the round would pass
        // without a change.
        ASSERT_EQ(screen->smsSwitch()->isChecked(), !r.sms);
        ASSERT_EQ(screen->emailSwitch()->isChecked(), !r.otherEmailSwitch);
        // Taken before either device saves, as the reference for the columns that neither of them
        // may touch.
        const QJsonObject before = profileRow(customer.id);
        // Sends only the contact address and the e-mail switch, so the SMS setting is left for
        // this screen to write.
        const QJsonObject saved = other.action(
            "customer-operations", "updateProfile",
            {{"userId", customer.id},
             {"profileData", QJsonObject{{"email", r.otherEmail}, {"email_notification", r.otherEmailSwitch}}}});
        ASSERT_EQ(saved.value("success"), QJsonValue(true)) << QJsonDocument(saved).toJson().toStdString();
        ASSERT_EQ(screen->emailSwitch()->isChecked(), !r.otherEmailSwitch) << "this screen still shows what it read";

        // Wrapping the path in QByteArray compares its text; two plain char pointers would be
        // compared by address.
        if (QByteArray(r.path) != "the action")
            server.faults().failAction("customer-operations", "updateProfile", "hung", 503);
        press(screen->smsSwitch());
        EXPECT_EQ(snackText(screen), r.sms ? "SMS bildirimleri açıldı" : "SMS bildirimleri kapatıldı");
        QJsonObject after = profileRow(customer.id);
        EXPECT_EQ(after.value("sms_notification").toBool(), r.sms);
        EXPECT_EQ(after.value("email"), r.otherEmail) << "the other device's address was put back";
        EXPECT_EQ(after.value("email_notification").toBool(), r.otherEmailSwitch)
            << "the other device's switch was put back";
        // The two saves may change these four columns. They are taken out so that the loop can
        // require everything else in the row to be as it was.
        for (const char* key : {"sms_notification", "email", "email_notification", "updated_at"})
            after.remove(QLatin1String(key));
        for (auto it = after.begin(); it != after.end(); ++it)
            EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
        // The e-mail switch was not pressed here, so it can reach the other device's value only
        // when the screen reads the settings again after its save.
        EXPECT_TRUE(waitUntil([&] {
            return screen->hasSettings() && screen->emailSwitch()->isChecked() == r.otherEmailSwitch;
        })) << "the screen shows the newer values";
        // The action has to answer again before the next round, in which the other device saves
        // through it first.
        server.faults().clearAll();
    }
}

TEST_F(CustomerProfileTest, SignOutLeavesOnlyTheSignInPage)
{
    // Sign-out leads to this route, so it must be registered before the button is clicked.
    PageRoutes::shared().add(QString::fromLatin1(PageRoutes::login), [] {
        auto* page = new QLabel(QStringLiteral("sign-in page"));
        page->setObjectName(QStringLiteral("signInPage"));
        return page;
    });
    customer = signedIn("buildingManager", "05421000021", "Musteri-Sifre-1", "Ayşe Aydın");
    // A home page lies under the profile, so the stack is two deep before sign-out. Dropping only
    // the top page would bring this one back instead of the sign-in page.
    showPage(new QLabel(QStringLiteral("building manager home")), {420, 860});
    auto* chooser = new ProfileScreen(auth, services());
    pages->push(chooser);
    // The chooser has made the customer's screen by the time its constructor returns, so no wait
    // is needed.
    ASSERT_NE(chooser->customerProfile(), nullptr);
    screen = chooser->customerProfile();
    ASSERT_TRUE(waitUntil([this] { return screen->customer().has_value(); }));
    // Uses click because press would go on asking the screen whether it is busy, and sign-out
    // removes that screen.
    click(buttonWithTip(screen, "Çıkış Yap"));
    EXPECT_EQ(pages->depth(), 1);
    EXPECT_EQ(pages->top()->objectName(), "signInPage");
    // The sign-in page is there directly after the click, while the sign-out itself finishes later
    // and has to be awaited.
    ASSERT_TRUE(waitUntil([this] { return !auth.currentUser().has_value(); }));
    EXPECT_FALSE(client->auth().currentSession().has_value());
    // The registry outlives the test, so the route is taken out again.
    PageRoutes::shared().remove(QString::fromLatin1(PageRoutes::login));
}

TEST_F(CustomerProfileTest, ChooserWithoutASignedInUser)
{
    // No account is signed in here, so the chooser has no role to go by and must show its message
    // instead of creating a profile screen.
    auto* chooser = new ProfileScreen(auth, services());
    showPage(chooser, {420, 860});
    EXPECT_TRUE(showsText(chooser, "Kullanıcı bilgisi bulunamadı"));
    EXPECT_EQ(chooser->customerProfile(), nullptr);
}

} // namespace
