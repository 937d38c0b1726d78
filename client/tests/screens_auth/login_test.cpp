/*
 * Drives the sign-in page against a running backend, from the form rules to the page that opens
 * after a sign-in. Accounts are created on the server or through the program's services, the page
 * is filled in like a user would, and the test then waits for the manager home, a snack or a
 * dialog. An account to be offered for one-tap sign-in is remembered before the page opens or
 * loaded into the open page by hand. Failures are staged by stopping the server, closing its
 * database or sending the client through a proxy, and are undone before a sign-in is expected to
 * succeed.
 */
#include "screens_fixture.h"

#include "server/raw_connection.h"

#include "components/form_field.h"
#include "layouts/page_routes.h"
#include "platform/core/app_version.h"
#include "providers/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/contact/contact_screen.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "support/held_replies.h"
#include "support/transfer_timeout.h"
#include "support/login_controls.h"
#include "utils/phone_auth_helper.h"

#include <QCheckBox>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpServer>

using namespace screens_test;

namespace {

// A phone keeps its first three and last two digits, so "0532 100 00 01" shows as 053***01, while
// a short one shows two digits at most and no ending. Other identifiers are trimmed first: "ab@cd"
// has five characters and shows two at each end, "a@b." has four and shows only its first. Blank
// input gives a general phrase, so the panel text has no gap.
TEST(LoginRules, MaskedIdentifiers)
{
    const struct {
        QString identifier;
        bool phone;
        QString shown;
    } cases[] = {
        {"05321000001", true, "053***01"},
        {"0532 100 00 01", true, "053***01"},
        {"1234", true, "12***"},
        {"12", true, "12***"},
        {"7", true, "7***"},
        {"   ", true, "kayıtlı hesap"},
        {"", false, "kayıtlı hesap"},
        {"ayse@firma.test", false, "ay***st"},
        {"a@b.", false, "a***"},
        {"  ab@cd  ", false, "ab***cd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginScreen::maskIdentifier(c.identifier, c.phone), c.shown) << c.identifier.toStdString();
}

// The form wants eleven digits with a leading 0 once separators are dropped: "0 (532) 100-00-01"
// passes, "5321000001" has ten and "053210000011" has twelve. This is looser than the rule of the
// reset screen, which refuses landlines in the form. For passwords the limit is tested on both
// sides, with five characters refused and six accepted.
TEST(LoginRules, FormMessages)
{
    const struct {
        QString text;
        QString message;
    } phones[] = {
        {"", "Telefon numarası gerekli"},
        {"05321000001", ""},
        {"0 (532) 100-00-01", ""},
        {"0212 444 00 00", ""}, // a landline passes the form; the sign-in refuses it
        {"5321000001", "Geçerli bir Türk telefon numarası girin (0xxxxxxxxxx)"},
        {"+905321000001", "Geçerli bir Türk telefon numarası girin (0xxxxxxxxxx)"},
        {"053210000011", "Geçerli bir Türk telefon numarası girin (0xxxxxxxxxx)"},
    };
    for (const auto& c : phones)
        EXPECT_EQ(LoginScreen::validatePhone(c.text), c.message) << c.text.toStdString();
    EXPECT_EQ(LoginScreen::validatePassword(""), "Şifre gerekli");
    EXPECT_EQ(LoginScreen::validatePassword("12345"), "Şifre en az 6 karakter olmalı");
    EXPECT_EQ(LoginScreen::validatePassword("123456"), "");
}

class LoginScreenTest : public BackendScreensTest {
protected:
    // Follows the page opened last and turns null when that page is deleted. Tests that open a
    // second page reuse it.
    QPointer<LoginScreen> screen;

    void SetUp() override
    {
        BackendScreensTest::SetUp();
        // The home is only a label with an object name, which is what onManagerHome looks for.
        // This keeps the tests apart from the real home page and what it would load.
        PageRoutes::shared().add(QString::fromLatin1(PageRoutes::managerHome), [] {
            auto* page = new QLabel(QStringLiteral("manager home"));
            page->setObjectName(QStringLiteral("managerHome"));
            return page;
        });
    }
    void TearDown() override
    {
        // The route table is shared beyond this fixture, so the entry is taken out again before
        // the base is torn down.
        PageRoutes::shared().remove(QString::fromLatin1(PageRoutes::managerHome));
        BackendScreensTest::TearDown();
    }

    // Registers the account under the address derived from its number, not one of its own, and
    // passes the number along as extra data. The password is stored as given, so a test can sign
    // in with the same two strings.
    TestUser phoneUser(const QString& role, const QString& phone, const QString& password,
                       const QString& name = QStringLiteral("Murat Yılmaz"))
    {
        return server.createUser(role, PhoneAuthHelper::phoneToAuthEmail(phone), password, name,
                                 QJsonObject{{"phone", phone}});
    }
    // Shows a new page and returns without waiting for a saved account to appear. Tests that need
    // the panel wait for showsSavedAccount themselves.
    LoginScreen* openLogin(QSize size = {1600, 900})
    {
        screen = new LoginScreen(auth, LoginScreenServices{&contacts, nullptr, nullptr});
        showPage(screen, size);
        return screen;
    }
    // Sets the remember box on each call, so a tick left from an earlier attempt does not carry
    // over. It returns after the click, with the outcome still open.
    void signInWith(const QString& phone, const QString& password, bool remember = false)
    {
        test::login::phone(screen)->setText(phone);
        test::login::password(screen)->setText(password);
        test::login::rememberMe(screen)->setChecked(remember);
        click(screen->signInButton());
    }
    // A remembered manager offered on a page whose one-tap sign-in waits 300 ms at most.
    bool offerSavedAccountWaitingBriefly()
    {
        phoneUser("manager", "05321000001", "Qorin-Demo-7");
        rememberAccount("05321000001", "Qorin-Demo-7");
        screen = new LoginScreen(auth, LoginScreenServices{.contacts = &contacts,
                                                           .savedSignInLimit = std::chrono::milliseconds(300)});
        showPage(screen, {1600, 900});
        // Hands the result back instead of asserting here, because a fatal assertion needs a
        // function returning void. Callers wrap the call in ASSERT_TRUE.
        return waitUntil([this] { return screen->showsSavedAccount(); });
    }
    bool onManagerHome() const { return pages->top() && pages->top()->objectName() == QLatin1String("managerHome"); }
    // Counts recorded requests by path alone, so any kind of token request counts, not just those
    // with a password.
    int signInRequests()
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path.join('/') == QLatin1String("auth/v1/token") ? 1 : 0;
        return n;
    }
};

TEST_F(LoginScreenTest, ManagerSignsInByPhoneAndLandsOnTheManagerHome)
{
    const TestUser manager = phoneUser("manager", "05321000001", "Qorin-Demo-7");
    openLogin();
    // typed with spaces and surrounding blanks: the digits sign in
    signInWith("  0532 100 00 01 ", " Qorin-Demo-7 ");
    // Checked straight after the click, before any wait lets the answer in.
    EXPECT_TRUE(screen->isLoading());
    EXPECT_TRUE(test::login::loadingOverlay(screen)->isVisible());
    ASSERT_TRUE(waitUntil([this] { return onManagerHome(); }));
    EXPECT_EQ(pages->depth(), 1); // the sign-in page is gone, not under the home
    // The lines below read through the optional, so an empty one has to end the test here.
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->id, manager.id);
    EXPECT_EQ(auth.currentUser()->role, UserRole::manager);
    EXPECT_FALSE(auth.savedSessionInfo().has_value()); // remember-me was off
}

TEST_F(LoginScreenTest, WrongPasswordAndRefusedNumbersShowTheServiceMessage)
{
    phoneUser("manager", "05321000001", "Qorin-Demo-7");
    openLogin();
    // A wrong password and an unknown number share one message, so the page does not reveal
    // whether a number has an account. The landline gets past the form and is refused by the
    // sign-in itself, hence the different text.
    const struct {
        const char* name;
        QString phone;
        QString password;
        QString message;
    } cases[] = {
        {"wrong password", "05321000001", "yanlis-sifre", "Telefon numarası veya şifre hatalı."},
        {"unknown number", "05559998877", "Qorin-Demo-7", "Telefon numarası veya şifre hatalı."},
        {"landline", "0212 444 00 00", "Qorin-Demo-7",
         "Geçersiz telefon numarası formatı. Lütfen 05xxxxxxxxx formatında girin."},
    };
    // The attempts run one after another on the same page, so each case also depends on the one
    // before having given back a usable form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signInWith(c.phone, c.password);
        ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
        EXPECT_EQ(snackText(screen), c.message);
        EXPECT_EQ(snackKind(screen), SnackKind::error);
        EXPECT_FALSE(test::login::loadingOverlay(screen)->isVisible());
        EXPECT_TRUE(screen->signInButton()->isEnabled());
        EXPECT_EQ(screen->signInButton()->text(), "Giriş Yap");
        EXPECT_FALSE(auth.currentUser().has_value());
    }
    EXPECT_EQ(pages->top(), screen.data());
}

// A sign-in that the server could not answer says so, in the words of what
// failed, not as a fault of the number or the password; the same sign-in goes
// through once the server serves again, the backend never restarted.
TEST_F(LoginScreenTest, ASignInTheServerCannotAnswerNamesTheServer)
{
    phoneUser("manager", "05321000001", "Qorin-Demo-7");
    openLogin();
    // Listens but never reads or answers. Used as the client's proxy, it leaves a request hanging
    // until the transfer timeout ends it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Filled only for the case without an answer and emptied when that case is mended, so the
    // other cases run with the normal timeout. Like the listener, it is declared before the table
    // because the functions there hold references to both.
    std::optional<test::ShortTransferTimeout> shortWait;
    const struct {
        const char* name;
        std::function<void()> cut;
        std::function<void()> mend;
        QString message;
    } cases[] = {
        {"the backend does not run", [&] { server.stop(); }, [&] { server.restart(); },
         "Giriş yapılamadı. Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edip tekrar deneyin."},
        {"its database is down", [&] { server.closeDatabase(); }, [&] { server.reopenDatabase(); },
         "Giriş yapılamadı. Sunucu şu anda isteği yerine getiremiyor (hata 503). Lütfen biraz sonra tekrar deneyin."},
        {"it takes the request and never answers",
         [&] {
             // Half a second replaces the usual transfer timeout, so the test does not have to sit
             // through the full wait.
             shortWait.emplace(std::chrono::milliseconds(500));
             client->network().setProxy(
                 QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), silent.serverPort()));
         },
         [&] {
             // Takes the client off the silent proxy, so that later requests reach the backend
             // again.
             cutNetwork(false);
             shortWait.reset();
         },
         "Giriş yapılamadı. Sunucu zamanında yanıt vermedi. Lütfen tekrar deneyin."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.cut();
        signInWith("05321000001", "Qorin-Demo-7");
        ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
        EXPECT_EQ(snackText(screen), c.message);
        EXPECT_EQ(snackKind(screen), SnackKind::error);
        EXPECT_TRUE(screen->signInButton()->isEnabled());
        EXPECT_FALSE(auth.currentUser().has_value());
        // Mended only after the checks, so the failure lasts for the whole attempt and the next
        // case starts with a serving backend.
        c.mend();
    }
    // Same page and same input as in the failed attempts: nothing has to be reopened after an
    // outage.
    signInWith("05321000001", "Qorin-Demo-7");
    EXPECT_TRUE(waitUntil([this] { return onManagerHome(); }));
}

TEST_F(LoginScreenTest, FormRefusesBeforeAnyRequest)
{
    openLogin();
    // Requests made while the page opened are dropped, so the count below covers only the two
    // refused forms.
    server.clearRequests();
    // Both inputs are wrong on purpose, ten digits without the leading 0 and five characters, to
    // show that the two fields report together and not one at a time.
    signInWith("532 100 00 01", "12345");
    EXPECT_EQ(test::login::phone(screen)->errorText(), "Geçerli bir Türk telefon numarası girin (0xxxxxxxxxx)");
    EXPECT_EQ(test::login::password(screen)->errorText(), "Şifre en az 6 karakter olmalı");
    signInWith("", "");
    EXPECT_EQ(test::login::phone(screen)->errorText(), "Telefon numarası gerekli");
    EXPECT_EQ(test::login::password(screen)->errorText(), "Şifre gerekli");
    // Leaves time for a request sent by mistake to arrive before zero is taken as the result.
    pause(50);
    EXPECT_EQ(signInRequests(), 0);
    EXPECT_FALSE(screen->isLoading());

    // the eye shows and hides the password
    EXPECT_EQ(test::login::password(screen)->lineEdit()->echoMode(), QLineEdit::Password);
    test::login::password(screen)->eyeAction()->trigger();
    EXPECT_EQ(test::login::password(screen)->lineEdit()->echoMode(), QLineEdit::Normal);
}

TEST_F(LoginScreenTest, TechnicianOnTheDesktopIsShownTheAccessDeniedDialogAndSignedOut)
{
    phoneUser("technician", "05331000011", "Teknik-Sifre-1", "Ahmet Kaya");
    openLogin();
    // Signs in with remember-me on, so that a session is stored before the role is turned away.
    // Without it the later check that nothing stays remembered would prove little.
    signInWith("05331000011", "Teknik-Sifre-1", true);
    ASSERT_TRUE(waitUntil([this] { return openDialog(screen) != nullptr; }));
    AppDialog* dialog = openDialog(screen);
    EXPECT_EQ(dialog->title(), "Erişim Kısıtlı");
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_TRUE(showsText(dialog, "Bu masaüstü uygulaması sadece yöneticiler için tasarlanmıştır."));
    EXPECT_TRUE(showsText(dialog, "Giriş yapan: Teknisyen"));
    EXPECT_TRUE(showsText(dialog, "Mobil uygulamayı kullanarak sistemin size uygun olan bölümlerine erişebilirsiniz."));
    // The sign-in counts as running while the dialog is up. Loading ends only after the button,
    // and the test uses that as the sign that the sign-out is done.
    EXPECT_TRUE(screen->isLoading());

    // Escape does not close it
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());

    click(dialog->action("Tamam"));
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_FALSE(auth.savedSessionInfo().has_value()); // the session remembered at this sign-in is forgotten
    // The client holds a session apart from the provider's user, so both have to be empty for a
    // full sign-out.
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_EQ(pages->top(), screen.data());
    EXPECT_FALSE(screen->showsSavedAccount());
}

TEST_F(LoginScreenTest, SavedAccountPanelSignsInWithOneTapOrIsForgotten)
{
    // without a name the panel shows the masked number
    const TestUser nameless = phoneUser("manager", "05321000001", "Qorin-Demo-7");
    // The name is blanked in the database before the account is remembered, so the page finds no
    // name to greet with.
    server.sql("UPDATE public.profiles SET name = '' WHERE id = $1::uuid", {nameless.id.toUtf8()});
    // both accounts exist before anyone signs in: a change of the profiles
    // after a sign-out starts reads of the earlier user's lists
    phoneUser("manager", "05321000002", "Qorin-Demo-8", "Murat Yılmaz");
    rememberAccount("05321000001", "Qorin-Demo-7");
    openLogin();
    ASSERT_TRUE(waitUntil([this] { return screen->showsSavedAccount(); }));
    EXPECT_TRUE(showsText(screen, "Hoş geldiniz"));
    EXPECT_TRUE(showsText(screen, "Kayıtlı hesabınız giriş yapmaya hazır. (053***01) İnternet bağlantınız olduğunda "
                                  "tek dokunuşla giriş yapabilirsiniz."));

    // a name to greet
    rememberAccount("05321000002", "Qorin-Demo-8");
    // The open page still shows the first account. Deleting it makes the next one start from the
    // account remembered last.
    delete screen.data();
    openLogin();
    ASSERT_TRUE(waitUntil([this] { return showsText(screen, "Hoş geldiniz, Murat Yılmaz"); }));
    EXPECT_TRUE(showsText(screen, "Kayıtlı hesabınız giriş yapmaya hazır. İnternet bağlantınız olduğunda tek "
                                  "dokunuşla giriş yapabilirsiniz."));

    // "not you": the form comes back, unticked and empty, and the device forgets the account
    test::login::rememberMe(screen)->setChecked(true);
    test::login::phone(screen)->setText("05321000002");
    click(test::login::clearSaved(screen));
    ASSERT_TRUE(waitUntil([this] { return !screen->showsSavedAccount(); }));
    EXPECT_FALSE(screen->rememberMe());
    EXPECT_EQ(test::login::phone(screen)->text(), "");
    EXPECT_EQ(test::login::password(screen)->text(), "");
    EXPECT_FALSE(auth.savedSessionInfo().has_value());
    // Looks at the stored preference as well, since the provider could report no session while the
    // entry stayed on the device.
    EXPECT_FALSE(world.preferences->contains(QStringLiteral("auth_session_data_encrypted")));

    // one tap with a remembered account
    rememberAccount("05321000002", "Qorin-Demo-8");
    // The page is already open here, so the saved session is loaded by hand. The panel must come
    // back on the same page as soon as that load is done.
    test::waitFor(auth.loadSavedSessionInfo());
    ASSERT_TRUE(screen->showsSavedAccount());
    click(screen->savedSignInButton());
    // While the one-tap sign-in runs, the account it uses cannot be forgotten. This is checked
    // right after the click, before the home opens.
    EXPECT_FALSE(test::login::clearSaved(screen)->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return onManagerHome(); }));
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->name, "Murat Yılmaz");
}

TEST_F(LoginScreenTest, RememberedAccountThatCannotSignInNowStaysOffered)
{
    phoneUser("manager", "05321000001", "Qorin-Demo-7");
    rememberAccount("05321000001", "Qorin-Demo-7");
    openLogin();
    ASSERT_TRUE(waitUntil([this] { return screen->showsSavedAccount(); }));
    // Cut only after the panel is showing, so the failure falls on the sign-in and not on loading
    // the saved account.
    cutNetwork(true);
    click(screen->savedSignInButton());
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }, test::kPatienceMs));
    cutNetwork(false);
    EXPECT_EQ(snackText(screen), "Otomatik giriş yapılamadı. Lütfen bağlantınızı kontrol edin.");
    // A lost connection says nothing about the session itself, so the account stays on offer.
    // Compare the deactivated account further down, which is dropped.
    EXPECT_TRUE(screen->showsSavedAccount());
    EXPECT_TRUE(screen->savedSignInButton()->isEnabled());
    EXPECT_FALSE(auth.currentUser().has_value());
}

// A backend that takes the request and never answers: the one-tap sign-in
// gives up after its limit with a message, and the button works again.
TEST_F(LoginScreenTest, ASavedSignInThatGetsNoAnswerEndsWithAMessageAndCanBeRetried)
{
    ASSERT_TRUE(offerSavedAccountWaitingBriefly());
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The request goes to a listener that never replies, so what ends the wait is the 300 ms limit
    // given to the page by the helper.
    client->network().setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), silent.serverPort()));
    click(screen->savedSignInButton());
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }, test::kPatienceMs));
    // This text has "şu anda" where the one for the cut network has not, so the check tells a
    // limit that ran out from a connection that failed.
    EXPECT_EQ(snackText(screen), "Otomatik giriş şu anda yapılamadı. Lütfen bağlantınızı kontrol edin.");
    EXPECT_TRUE(screen->savedSignInButton()->isEnabled());
    EXPECT_FALSE(test::login::loadingOverlay(screen)->isVisible());

    // Back on the direct way to the server, the same button on the same page has to work.
    cutNetwork(false);
    click(screen->savedSignInButton());
    EXPECT_TRUE(waitUntil([this] { return onManagerHome(); }, test::kPatienceMs));
}

// The backend signs the saved account in, but its answer comes after the
// one-tap sign-in stopped waiting: the message first, then the home all the
// same, as the user is signed in.
TEST_F(LoginScreenTest, ASavedSignInAnsweredAfterItsLimitStillOpensTheHome)
{
    ASSERT_TRUE(offerSavedAccountWaitingBriefly());
    // a proxy that passes the request on and keeps its answer back
    test::HeldReplies held(server.baseUrl());
    // Holding starts before the client is sent through the proxy, so the first sign-in answer is
    // already kept back.
    held.hold();
    client->network().setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), QUrl(held.url()).port()));
    click(screen->savedSignInButton());
    // A held reply proves that the backend has already answered. The message that follows is
    // therefore about a late answer, not a missing one.
    ASSERT_TRUE(waitUntil([&] { return held.heldCount() > 0; })) << "the sign-in was answered";
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
    EXPECT_EQ(snackText(screen), "Otomatik giriş şu anda yapılamadı. Lütfen bağlantınızı kontrol edin.");
    EXPECT_FALSE(onManagerHome());

    // The proxy setting applies to future requests, so whatever the page asks for after signing in
    // goes straight to the server. The held answer still arrives over the connection it belongs
    // to.
    cutNetwork(false);
    held.releaseAll();
    EXPECT_TRUE(waitUntil([this] { return onManagerHome(); }));
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->name, "Murat Yılmaz");
}

TEST_F(LoginScreenTest, AccountsCreatedLaterSignInByPhoneAndKeepTheirEMail)
{
    // a manager opens accounts with addresses of their own through the program's services
    signIn(server.createUser("manager"));
    // Gives each account the same known password, so the sign-ins at the end can use it.
    const auto account = [](const QString& name, const QString& email, const QString& phone, UserRole role) {
        User user;
        user.name = name;
        user.email = email;
        user.phone = phone;
        user.role = role;
        user.password = QStringLiteral("Ilk-Sifre-1");
        return user;
    };
    IUserService& users = world.registry.get<IUserService>();
    test::waitFor(users.addUser(account("Yeni Yönetici", "yeni.yonetici@firma.test", "0532 200 00 01", UserRole::manager)));
    test::waitFor(users.addUser(account("Yeni Teknisyen", "teknik@firma.test", "05332000002", UserRole::technician)));
    // a number that already belongs to someone opens no second account: one person per number
    try {
        // Written with spaces, yet the same digits as the technician's 05332000002 above. The
        // duplicate has to be found by digits, not by comparing the text.
        test::waitFor(users.addUser(account("İkinci Teknisyen", "ikinci@firma.test", "0533 200 00 02", UserRole::technician)));
        ADD_FAILURE() << "a second account on one number";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Bu telefon numarası başka bir hesapta kayıtlı");
    }
    // The refused account must leave no profile behind either.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.profiles WHERE email = 'ikinci@firma.test'"), "0");
    Customer customer;
    customer.fullName = QStringLiteral("Yeni Müşteri");
    customer.email = QStringLiteral("musteri@firma.test");
    customer.phone = QStringLiteral("05422000003");
    test::waitFor(world.registry.get<ICustomerService>().createCustomer(customer));
    // a later change of the technician's address leaves the sign-in by phone alone
    const QString technicianId = sqlText("SELECT id FROM public.profiles WHERE email = 'teknik@firma.test'");
    // Changes only the address, by calling the backend function directly. The technician case
    // below then shows that the phone still signs in.
    const QJsonObject change{{"action", "updateUser"},
                             {"data", QJsonObject{{"id", technicianId}, {"email", "teknik.yeni@firma.test"}}}};
    test::waitFor(edge.callFunction(QStringLiteral("customer-operations"), change));
    // The manager's session has to end before the sign-in page is tried with the new accounts.
    test::waitFor(client->auth().signOut());
    for (const QString email : {"yeni.yonetici@firma.test", "teknik.yeni@firma.test", "musteri@firma.test"})
        EXPECT_EQ(sqlText("SELECT count(*) FROM public.profiles WHERE email = $1", {email.toUtf8()}), "1")
            << email.toStdString() << " stays the profile's address";

    // the customer was told no password: the reset by phone sends one
    ASSERT_TRUE(test::waitFor(auth.resetPasswordWithPhone("05422000003")));
    const QString sms = sqlText("SELECT body FROM internal.outbox WHERE channel = 'sms' AND recipient = '05422000003'");
    // Takes the password out of the SMS text. The group takes a run of non-blank characters and
    // the last full stop of that run stays outside: "Yeni şifreniz Ab3xYz." gives Ab3xYz. Without
    // a match the capture is empty, and the next check stops the test and prints the SMS.
    const QString customerPassword = QRegularExpression(QStringLiteral("Yeni şifreniz (\\S+)\\.")).match(sms).captured(1);
    ASSERT_FALSE(customerPassword.isEmpty()) << sms.toStdString();

    const struct {
        const char* name;
        QString phone;
        QString password;
        QString deniedRole; // empty: the manager home opens
    } cases[] = {
        {"new manager", "0532 200 00 01", "Ilk-Sifre-1", {}},
        {"new technician", "05332000002", "Ilk-Sifre-1", "Teknisyen"},
        {"new customer", "05422000003", customerPassword, "Bina Yöneticisi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openLogin();
        signInWith(c.phone, c.password);
        if (c.deniedRole.isEmpty()) {
            ASSERT_TRUE(waitUntil([this] { return onManagerHome(); })) << snackText(screen).toStdString();
            // Signs out before the next case, which has to start without a user.
            test::waitFor(auth.logout());
            continue;
        }
        ASSERT_TRUE(waitUntil([this] { return openDialog(screen) != nullptr; })) << snackText(screen).toStdString();
        EXPECT_TRUE(showsText(openDialog(screen), "Giriş yapan: " + c.deniedRole));
        click(openDialog(screen)->action("Tamam"));
        // Closing the dialog starts the sign-out. Waiting for the user to be gone keeps it from
        // running into the next case.
        ASSERT_TRUE(waitUntil([this] { return !auth.currentUser().has_value(); }));
    }
}

// An account made without a password signs in with the one it was given,
// and sets one of its own before its home opens; later sign-ins ask nothing.
TEST_F(LoginScreenTest, AnAccountOnItsRandomFirstPasswordSetsItsOwnBeforeTheHomeOpens)
{
    signIn(server.createUser("manager"));
    // The password is left unset, which makes the backend choose one and hand it back in the
    // result of addUser.
    User fresh;
    fresh.name = QStringLiteral("Yeni Yönetici");
    fresh.email = QStringLiteral("ilk.giris@firma.test");
    fresh.phone = QStringLiteral("05322000009");
    fresh.role = UserRole::manager;
    const NewAccount made = test::waitFor(world.registry.get<IUserService>().addUser(fresh));
    test::waitFor(client->auth().signOut());
    // no SMS goes out from this backend: the creating manager was handed the password
    ASSERT_TRUE(made.initialPassword.has_value());
    const QString secret = *made.initialPassword;

    openLogin();
    signInWith("05322000009", secret);
    ASSERT_TRUE(waitUntil([this] { return screen->newPasswordDialog() && screen->newPasswordDialog()->isVisible(); }))
        << snackText(screen).toStdString();
    // The sign-in was accepted, but the home stays closed until a new password is saved, and the
    // dialog cannot be dismissed to get around that.
    EXPECT_FALSE(onManagerHome());
    EXPECT_FALSE(screen->newPasswordDialog()->isDismissible());

    test::login::newPassword(screen)->setText("Kendi-Sifrem-1");
    test::login::newPasswordRepeat(screen)->setText("Kendi-Sifrem-2");
    click(screen->newPasswordDialog()->action("Şifreyi Kaydet"));
    // Read without waiting, as the dialog compares the two entries itself and refuses a mismatch
    // on the spot.
    EXPECT_EQ(test::login::newPasswordRepeat(screen)->errorText(), "Yeni şifreler eşleşmiyor");
    EXPECT_FALSE(onManagerHome());

    test::login::newPasswordRepeat(screen)->setText("Kendi-Sifrem-1");
    click(screen->newPasswordDialog()->action("Şifreyi Kaydet"));
    ASSERT_TRUE(waitUntil([this] { return onManagerHome(); })) << snackText(screen).toStdString();
    // The ? operator asks whether the JSON has the key at all. "false" therefore means that the
    // mark was removed, not merely set to false.
    EXPECT_EQ(sqlText("SELECT (raw_app_meta_data ? 'must_change_password')::text FROM auth.users "
                      "WHERE email = $1",
                      {PhoneAuthHelper::phoneToAuthEmail("05322000009").toUtf8()}),
              "false");
    test::waitFor(auth.logout());

    // the temporary password is gone; his own opens the home at once
    openLogin();
    signInWith("05322000009", secret);
    // On this new page a non-empty snack can only come from this attempt. Waiting for loading to
    // end as well makes sure that the attempt is over.
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading() && !snackText(screen).isEmpty(); }));
    EXPECT_FALSE(onManagerHome());
    // The home has to open with no dialog in between, since the account no longer carries the
    // mark.
    signInWith("05322000009", "Kendi-Sifrem-1");
    ASSERT_TRUE(waitUntil([this] { return onManagerHome(); })) << snackText(screen).toStdString();
}

// Each way a sign-in fails says what happened, reached as the user reaches
// it: five wrong passwords, then the right one, are held back with the
// minutes to wait (and the owner signs in from another address meanwhile);
// a deactivated account is told so.
TEST_F(LoginScreenTest, EverySignInFailureSaysWhatHappened)
{
    const TestUser held = phoneUser("manager", "05321000001", "Qorin-Demo-7");
    const TestUser passive = phoneUser("manager", "05321000002", "Qorin-Demo-8");
    server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {passive.id.toUtf8()});
    openLogin();
    // Runs one whole attempt and returns the snack it ended with. The wait is a non-fatal check
    // because a lambda that returns a value cannot hold a fatal one.
    const auto attempt = [this](const QString& phone, const QString& password) {
        signInWith(phone, password);
        EXPECT_TRUE(waitUntil([this] { return !screen->isLoading(); }));
        return snackText(screen);
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt("05321000001", "yanlis-sifre"), "Telefon numarası veya şifre hatalı.") << i;
    // The sixth attempt uses the right password and is still held back, so the count is looked at
    // before a correct password can help.
    EXPECT_EQ(attempt("05321000001", "Qorin-Demo-7"), "Çok fazla deneme yapıldı. Lütfen 15 dakika sonra tekrar deneyin.");
    EXPECT_EQ(snackKind(screen), SnackKind::error);
    EXPECT_FALSE(auth.currentUser().has_value());
    // the guesses held this address only: from another the owner's password opens the account
    backend::testing::RawConnection other(server.server().port(), QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(other.connected());
    other.send("POST", "/auth/v1/token?grant_type=password", {{"apikey", server.anonKey()}},
               QJsonDocument(QJsonObject{{"email", held.email}, {"password", "Qorin-Demo-7"}}).toJson());
    EXPECT_EQ(other.next().first, 200);

    // The account is a different one, tried from the page's own address right after the hold. It
    // gets its own message and not the one about too many attempts, so the hold does not cover
    // every account at this address.
    EXPECT_EQ(attempt("05321000002", "Qorin-Demo-8"), "Hesabınız pasif durumdadır. Lütfen yöneticinizle iletişime geçin.");
    EXPECT_EQ(attempt("05321000002", "yanlis-sifre"), "Telefon numarası veya şifre hatalı.")
        << "only the right password learns of the deactivation";
    EXPECT_FALSE(auth.currentUser().has_value());
}

// A remembered account deactivated since: the one tap says so, and the
// device forgets the session the deactivation ended.
TEST_F(LoginScreenTest, ARememberedSignInOfADeactivatedAccountSaysSo)
{
    const TestUser manager = phoneUser("manager", "05321000001", "Qorin-Demo-7");
    rememberAccount("05321000001", "Qorin-Demo-7");
    // Comes after rememberAccount because the session has to be made while the account is still
    // active.
    server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {manager.id.toUtf8()});
    openLogin();
    // The panel is still offered at this point. The deactivation comes to light only when the
    // saved session is used.
    ASSERT_TRUE(waitUntil([this] { return screen->showsSavedAccount(); }));
    click(screen->savedSignInButton());
    ASSERT_TRUE(waitUntil([this] { return !screen->isLoading() && !snackText(screen).isEmpty(); }));
    EXPECT_EQ(snackText(screen), "Hesabınız pasif durumdadır. Lütfen yöneticinizle iletişime geçin.");
    EXPECT_FALSE(auth.currentUser().has_value());
    // The panel may go away slightly after the message appears, so this is waited for and not read
    // at once.
    EXPECT_TRUE(waitUntil([this] { return !screen->showsSavedAccount(); }));
}

// A remembered sign-in three days old of an account still on its first
// password: the own-password dialog asks for that password as well (the
// proof the backend takes the change with) and saves, and the home opens.
TEST_F(LoginScreenTest, ARememberedSignInDaysOldSetsItsOwnPasswordWithTheTemporaryOne)
{
    signIn(server.createUser("manager"));
    User fresh;
    fresh.name = QStringLiteral("Yeni Yönetici");
    fresh.email = QStringLiteral("ilk.giris@firma.test");
    fresh.phone = QStringLiteral("05322000009");
    fresh.role = UserRole::manager;
    const NewAccount made = test::waitFor(world.registry.get<IUserService>().addUser(fresh));
    test::waitFor(client->auth().signOut());
    ASSERT_TRUE(made.initialPassword.has_value());
    // Remembers the account while it is still on the password the backend chose, so the saved
    // session leads to the own-password dialog.
    rememberAccount("05322000009", *made.initialPassword);
    // Moves the start and the proof time of the sessions back three days. Changing the rows gives
    // an old session without waiting, and it must happen before the one-tap sign-in uses it.
    server.sql("UPDATE auth.sessions SET created_at = now() - interval '3 days', proved_at = now() - interval '3 days'");

    openLogin();
    ASSERT_TRUE(waitUntil([this] { return screen->showsSavedAccount(); }));
    click(screen->savedSignInButton());
    ASSERT_TRUE(waitUntil([this] { return screen->newPasswordDialog() && screen->newPasswordDialog()->isVisible(); }))
        << snackText(screen).toStdString();
    // The helper below writes into this field, so the test has to stop here if the dialog does not
    // have it.
    ASSERT_NE(test::login::temporaryPassword(screen), nullptr);
    // Fills in all three fields on each call, so the second try does not depend on what the dialog
    // kept after the refusal.
    const auto save = [this](const QString& temporary) {
        test::login::temporaryPassword(screen)->setText(temporary);
        test::login::newPassword(screen)->setText("Kendi-Sifrem-1");
        test::login::newPasswordRepeat(screen)->setText("Kendi-Sifrem-1");
        click(screen->newPasswordDialog()->action("Şifreyi Kaydet"));
    };
    save("yanlis-sifre");
    // This error needs a wait, unlike the mismatch of two new entries, because only the backend
    // can tell that the temporary password is wrong.
    ASSERT_TRUE(waitUntil([this] { return !test::login::temporaryPassword(screen)->errorText().isEmpty(); }));
    EXPECT_EQ(test::login::temporaryPassword(screen)->errorText(), "Mevcut şifre hatalı.");
    EXPECT_FALSE(onManagerHome());

    // The dialog stays usable after the refusal, and the right temporary password then lets the
    // change through.
    save(*made.initialPassword);
    ASSERT_TRUE(waitUntil([this] { return onManagerHome(); })) << test::login::newPassword(screen)->errorText().toStdString();
    EXPECT_EQ(sqlText("SELECT (raw_app_meta_data ? 'must_change_password')::text FROM auth.users WHERE email = $1",
                      {PhoneAuthHelper::phoneToAuthEmail("05322000009").toUtf8()}),
              "false");
}

TEST_F(LoginScreenTest, VersionLineAndTheBarsWayToContactAndPasswordReset)
{
    // The override is an optional within an optional. The outer one says whether an override is in
    // force, the inner one whether it holds a version; this one gives 1.4.0 with build 52, shown
    // as v1.4.0+52.
    AppVersion::overrideForTesting(std::optional<AppVersionInfo>(AppVersionInfo{"1.4.0", "52"}));
    // Built here and not through openLogin, because the text has to be read before the page is
    // shown.
    screen = new LoginScreen(auth, LoginScreenServices{&contacts, nullptr, nullptr});
    EXPECT_EQ(screen->versionText(), "Loading..."); // until the page has been shown
    showPage(screen);
    ASSERT_TRUE(waitUntil([this] { return screen->versionText() == "v1.4.0+52"; }));
    // An override in force with no version in it: the page then falls back to its own fixed text,
    // v1.1.2+31.
    AppVersion::overrideForTesting(std::optional<AppVersionInfo>(std::nullopt));
    // The text has already been loaded on this page, so the fallback needs a new one.
    delete screen.data();
    openLogin();
    ASSERT_TRUE(waitUntil([this] { return screen->versionText() == "v1.1.2+31"; }));
    // An empty outer optional ends the override. It is static, so it would otherwise carry over
    // into later tests of the same process.
    AppVersion::overrideForTesting(std::nullopt);

    click(buttonWithTip(screen, "İletişim"));
    EXPECT_NE(qobject_cast<ContactScreen*>(pages->top()), nullptr);
    // Brings the sign-in page back to the top, so that the reset link is clicked where a user
    // would find it.
    pages->pop();
    click(test::login::forgotPassword(screen));
    EXPECT_NE(qobject_cast<ForgotPasswordScreen*>(pages->top()), nullptr);
}

} // namespace
