/*
 * Drives the account actions of a running test backend over HTTP and checks both the reply and
 * what is left in the database. A test builds a request body with call(), sends it under the
 * headers of a manager, a technician, a customer or nobody, and then reads profiles, auth.users
 * and the SMS outbox through SQL. Passwords that leave the backend by SMS are cut out of the
 * stored message text and used for a real sign-in, so the message, the reply and the login are
 * checked against each other. Steps within a test build on each other: later requests rely on the
 * phone, role or outbox rows that earlier ones left.
 */
#include "function_calls.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <functional>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;
using ops_backend_test::call;

namespace {

// Members initialise in the order they are declared, and that order matters here: the backend has
// to exist before it can create users, and the users before they can sign in. GoogleTest builds a
// new fixture object for each test, so a role or phone changed in one test does not carry over
// into the members of the next.
class AccountActionsTest : public ::testing::Test {
protected:
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    // The phone is stored with spaces on purpose. The reset tests ask for the same number as
    // (0532) 111-22-33 and as 05321112233, so they pass when the spelling makes no difference.
    TestUser customer = backend.createUser("buildingManager", {}, {}, {}, {{"phone", "0532 111 22 33"}});
    Session managerSession = backend.signIn(manager);
    Session technicianSession = backend.signIn(technician);
    Session customerSession = backend.signIn(customer);

    // The action is named in the body and the caller is known from the headers alone, so the same
    // body can be sent as different users. The status is left to the test to check.
    Response post(const QByteArray& body, const Headers& headers)
    {
        return backend.request("POST", "/functions/v1/customer-operations", body, headers);
    }
    // The column name is joined into the SQL text because a bind parameter can stand for a value
    // but not for an identifier; pass literals from the test here. The id is bound. The cast to
    // text lets one helper serve all column types, with booleans read as "true" or "false".
    QString column(const QString& id, const char* name)
    {
        return QString::fromUtf8(
            backend.sql(QByteArray("SELECT ") + name + "::text FROM public.profiles WHERE id = $1::uuid", {id.toUtf8()})
                .scalar());
    }
};

TEST_F(AccountActionsTest, RolesAndTargetsAreCheckedFromTheToken)
{
    Headers technicianAsManager = backend.headersFor(technicianSession);
    // The token still belongs to the technician; the extra header merely claims the manager role.
    // The cases that use these headers expect the refusals a technician gets, which shows that the
    // claim has no effect.
    technicianAsManager.append(qMakePair(QByteArray("X-User-Role"), QByteArray("manager")));
    // Each row is one request that has to be refused, with the exact error text. The text matters
    // because a request turned down for another reason, such as a missing field, would otherwise
    // pass as a permission check.
    const struct {
        const char* name;
        QByteArray body;
        Headers headers;
        const char* error;
    } refused[] = {
        {"a technician creating a manager",
         call("createUser",
              {{"email", "yeni@test.local"}, {"password", "gecici-1"}, {"name", "Yeni"}, {"role", "manager"}}),
         technicianAsManager, "Only managers may create manager accounts"},
        {"a customer creating an account",
         call("createUser",
              {{"email", "yeni@test.local"}, {"password", "gecici-1"}, {"name", "Yeni"}, {"role", "buildingManager"}}),
         backend.headersFor(customerSession), "Permission denied: createUser is not allowed for this role"},
        {"a technician changing another account", call("updateUser", {{"id", manager.id}, {"name", "Ele Geçirildi"}}),
         technicianAsManager, "Only managers may change other accounts"},
        {"a technician making itself a manager", call("updateUser", {{"id", technician.id}, {"role", "manager"}}),
         technicianAsManager, "Only managers may change a role"},
        {"a technician switching itself off", call("updateUser", {{"id", technician.id}, {"isActive", false}}),
         backend.headersFor(technicianSession), "An account cannot change its own activity"},
        {"a manager demoting itself", call("updateUser", {{"id", manager.id}, {"role", "technician"}}),
         backend.headersFor(managerSession), "An account cannot change its own role"},
        {"a password through updateUser", call("updateUser", {{"id", technician.id}, {"password", "yeni-sifre"}}),
         backend.headersFor(managerSession), "Passwords are not changed by updateUser"},
        {"a customer's own role through updateProfile", call("updateProfile", {{"role", "manager"}}),
         backend.headersFor(customerSession), "An account cannot change its own role"},
        {"a customer's own activity through updateProfile", call("updateProfile", {{"is_active", false}}),
         backend.headersFor(customerSession), "An account cannot change its own activity"},
        {"a technician changing a manager's profile", call("updateProfile", {{"id", manager.id}, {"phone", "1"}}),
         backend.headersFor(technicianSession), "Profile not found or not yours to change"},
        {"a technician writing a profile row", call("upsertProfile", {{"id", technician.id}, {"role", "manager"}}),
         technicianAsManager, "Permission denied: upsertProfile is not allowed for this role"},
        {"a customer listing building managers", call("getActiveBuildingManagers", {}),
         backend.headersFor(customerSession),
         "Permission denied: getActiveBuildingManagers is not allowed for this role"},
        {"no user at all", call("getUser", {{"userId", manager.id}}), backend.anonHeaders(), "Authentication required"},
    };
    // A refusal has three marks: a status other than 200, success set to false, and the expected
    // message. EXPECT rather than ASSERT keeps the loop going, so one failing row does not hide
    // the others.
    for (const auto& c : refused) {
        const Response r = post(c.body, c.headers);
        const QJsonObject reply = r.json().toObject();
        EXPECT_NE(r.status, 200) << c.name;
        EXPECT_EQ(reply.value("success"), QJsonValue(false)) << c.name;
        EXPECT_EQ(reply.value("error").toString(), c.error) << c.name;
    }
    // A refusal in the reply does not prove that nothing was written. These reads come after the
    // whole table, so a change made by any of its requests to these columns shows up here.
    EXPECT_EQ(column(technician.id, "role"), "technician");
    EXPECT_EQ(column(technician.id, "is_active"), "true");
    EXPECT_EQ(column(manager.id, "role"), "manager");
    EXPECT_EQ(column(manager.id, "name"), manager.name);
    EXPECT_EQ(column(customer.id, "role"), "buildingManager");
    // Both createUser rows use the same e-mail, so this one count covers the technician's attempt
    // and the customer's.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM auth.users WHERE email = 'yeni@test.local'").scalar(), "0");
}

TEST_F(AccountActionsTest, ManagersChangeRolesAndEveryoneTheirOwnDetails)
{
    // Role and activity change in one request, which is allowed because the manager acts on
    // another account. The same fields on the caller's own account are refused in the test above.
    Response r = post(call("updateUser", {{"id", technician.id}, {"role", "manager"}, {"isActive", false}}),
                      backend.headersFor(managerSession));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(column(technician.id, "role"), "manager");
    EXPECT_EQ(column(technician.id, "is_active"), "false");

    // No id is sent, so the profile changed is that of the token's owner. The field names here are
    // the column names, unlike the isActive that updateUser takes.
    r = post(call("updateProfile", {{"phone", "05329998877"}, {"sms_notification", false}}),
             backend.headersFor(customerSession));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(column(customer.id, "phone"), "05329998877");
    EXPECT_EQ(column(customer.id, "sms_notification"), "false");

    // the profile answers of a customer leave out other customers
    const TestUser other = backend.createUser("buildingManager");
    // Another customer's account is answered as not found, not as forbidden, so the reply does not
    // confirm that the id exists.
    r = post(call("getUser", {{"userId", other.id}}), backend.headersFor(customerSession));
    EXPECT_EQ(r.status, 404);
    r = post(call("getUsersByRole", {{"role", "buildingManager"}}), backend.headersFor(customerSession));
    const QJsonArray seen = r.json().toObject().value("users").toArray();
    // Two building managers exist by now, the fixture's customer and the one just created, so a
    // list without the filter would hold two. ASSERT stops the test before first() is called on an
    // empty array.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().toObject().value("id").toString(), customer.id);
}

TEST_F(AccountActionsTest, PasswordResetKeepsTheNewPasswordOutOfTheReply)
{
    // Sent without a signed-in user, since someone who has lost his password has no session to
    // offer.
    const Response r =
        backend.request("POST", "/functions/v1/customer-operations",
                        call("resetPasswordWithPhone", {{"phone", "(0532) 111-22-33"}}), backend.anonHeaders());
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject().value("success"), QJsonValue(true));
    // There is no WHERE clause, so this relies on the reset's SMS being the one row in the outbox
    // at this point.
    const QString sms = QString::fromUtf8(backend.sql("SELECT body FROM internal.outbox").scalar());
    // Takes the text after the marker and cuts it at the first full stop: "Yeni şifreniz abc123.
    // ..." gives "abc123". If the wording of the SMS changes, the result is empty, and the next
    // check stops the test. The cut also relies on the password holding no full stop.
    const QString password = sms.section(QStringLiteral("Yeni şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    ASSERT_FALSE(password.isEmpty());
    EXPECT_FALSE(QString::fromUtf8(r.body).contains(password));
    // An accepted reset leaves one row in this table. The next test fills the same table by hand
    // to bring an account to its limit.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.password_resets").scalar(), "1");

    // a malformed number is told so; it says nothing of any account
    for (const char* phone : {"0212 111 22 33", ""}) {
        // One number starts with 02 instead of 05 and the other is empty; both have to end in the
        // same refusal.
        const Response refusal =
            backend.request("POST", "/functions/v1/customer-operations",
                            call("resetPasswordWithPhone", {{"phone", phone}}), backend.anonHeaders());
        // The whole object is compared, so an additional field in the refusal would fail as well.
        EXPECT_EQ(refusal.json().toObject(),
                  (QJsonObject{{"success", false},
                               {"error", "Geçersiz telefon numarası. Lütfen 05xxxxxxxxx formatında girin."}}))
            << phone;
    }
}

// Whatever stands behind a well-formed number (no account, a deactivated one,
// two accounts, an account past its resets of the day, or one that gets its
// SMS), a stranger reads the same answer; only the last is sent an SMS.
TEST_F(AccountActionsTest, PasswordResetAnswersTheSameWhetherOrNotTheNumberHasAnAccount)
{
    backend.createUser("technician", {}, {}, {}, {{"phone", "05341110000"}, {"is_active", false}});
    backend.createUser("technician", {}, {}, {}, {{"phone", "05342220000"}});
    // two accounts on one number, as from before a number had one owner
    const TestUser twin = backend.createUser("buildingManager");
    // The trigger would stand in the way of a second account on the same number, so it is off for
    // the one UPDATE and on again before the resets are requested.
    backend.sql("ALTER TABLE public.profiles DISABLE TRIGGER profiles_phone_has_one_owner");
    // This copy has spaces while the first account was given the number without them. The reset
    // has to take both for one number: if it found just one account, it would send an SMS, and the
    // recipient check at the end would fail.
    backend.sql("UPDATE public.profiles SET phone = '0534 222 00 00' WHERE id = $1::uuid", {twin.id.toUtf8()});
    backend.sql("ALTER TABLE public.profiles ENABLE TRIGGER profiles_phone_has_one_owner");
    const TestUser busy = backend.createUser("technician", {}, {}, {}, {{"phone", "05343330000"}});
    // generate_series(1, 2) yields two rows, so this account has two resets on record and the one
    // requested below would be its third.
    backend.sql("INSERT INTO internal.password_resets (user_id) SELECT $1::uuid FROM generate_series(1, 2)",
                {busy.id.toUtf8()});
    const auto reset = [&](const char* phone) {
        return backend
            .request("POST", "/functions/v1/customer-operations", call("resetPasswordWithPhone", {{"phone", phone}}),
                     backend.anonHeaders())
            .json()
            .toObject();
    };
    // This number belongs to the fixture's active customer, so it is the one case that sends an
    // SMS. Its reply becomes the reference that the other replies are measured against.
    const QJsonObject answered = reset("05321112233");
    EXPECT_EQ(answered, (QJsonObject{{"success", true},
                                     {"message", "Bu numara etkin bir hesaba kayıtlıysa yeni şifreniz SMS ile gönderildi."}}));
    // The last number is written with the country code: +90 534 333 00 00 stands for 05343330000,
    // the account that has used up its resets.
    const struct {
        const char* name;
        const char* phone;
    } others[] = {{"no account", "05551112233"},
                  {"a deactivated account", "05341110000"},
                  {"two accounts", "05342220000"},
                  {"past the resets of the day", "+90 534 333 00 00"}};
    for (const auto& c : others)
        EXPECT_EQ(reset(c.phone), answered) << c.name;
    // string_agg joins the recipients of all outbox rows, so one comparison checks both who got an
    // SMS and that nobody else did. A second message would turn the result into "05321112233,"
    // followed by another number.
    EXPECT_EQ(backend.sql("SELECT string_agg(recipient, ',') FROM internal.outbox").scalar(), "05321112233");
}

// A user created without a password gets a random one by SMS only, and is
// asked for his own at the first sign-in; the one he sets ends the request.
TEST_F(AccountActionsTest, AnAccountWithoutAPasswordGetsARandomOneBySmsAndChangesIt)
{
    // Without a gateway for the sms channel the password would come back in the reply instead, as
    // the next test shows, so this row has to be there before the account is created.
    backend.sql("INSERT INTO internal.outbox_gateways (channel, name) VALUES ('sms', 'test')");
    // The password key is left out altogether, which is what asks for a random one. The identity
    // number is sent so that it can be tried as a password further down.
    Response r = post(call("createUser", {{"email", "usta@test.local"},
                                          {"name", "Yeni Usta"},
                                          {"role", "technician"},
                                          {"phone", "0535 444 55 66"},
                                          {"identityNumber", "12345678901"}}),
                      backend.headersFor(managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject().value("initialPasswordSent"), QJsonValue(true));
    // The phone went in as 0535 444 55 66 and is looked up without spaces, so this also checks the
    // form in which the recipient is stored.
    const QString sms = QString::fromUtf8(
        backend.sql("SELECT body FROM internal.outbox WHERE recipient = '05354445566'").scalar());
    const QString secret = sms.section(QStringLiteral("Geçici şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    // The length check also catches a changed SMS text: without the marker the cut gives an empty
    // string, of size 0 rather than 10.
    ASSERT_EQ(secret.size(), 10) << sms.toStdString();
    EXPECT_FALSE(QString::fromUtf8(r.body).contains(secret));

    // neither the identity number nor the phone opens the account; the SMS password does
    const QString address = QStringLiteral("05354445566@telefon.qorinasansor.app");
    for (const char* guess : {"12345678901", "05354445566"}) {
        const TestUser wrong{{}, address, QString::fromLatin1(guess), "technician", "Yeni Usta"};
        // signIn reports a refused login by throwing, so an exception is the result wanted here.
        EXPECT_THROW(backend.signIn(wrong), std::runtime_error) << guess;
    }
    const TestUser usta{{}, address, secret, "technician", "Yeni Usta"};
    // This session does two jobs: its reply carries the request to change the password, and its
    // token authorises the change that follows.
    const Session first = backend.signIn(usta);
    EXPECT_EQ(first.reply.value("user").toObject().value("app_metadata").toObject().value("must_change_password"),
              QJsonValue(true));
    const Response changed = backend.request("PUT", "/auth/v1/user", R"({"password":"kendi-sifrem-42"})",
                                             backend.headersFor(first));
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    // A new sign-in is needed because the first session keeps the reply it got before the change,
    // with the flag still set.
    const Session later = backend.signIn({{}, address, "kendi-sifrem-42", "technician", "Yeni Usta"});
    // The flag has to be gone, not just false: a QJsonValue is undefined when the key is missing,
    // while a stored false would be a boolean.
    EXPECT_TRUE(later.reply.value("user").toObject().value("app_metadata").toObject().value("must_change_password")
                    .isUndefined());

    // a password given by its creator: no SMS, no request to change it
    r = post(call("createUser", {{"email", "yonetici@test.local"},
                                 {"password", "verilen-sifre-9"},
                                 {"name", "Verilen"},
                                 {"role", "manager"},
                                 {"phone", "05356667788"}}),
             backend.headersFor(managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject().value("initialPasswordSent"), QJsonValue(false));
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.outbox WHERE recipient = '05356667788'").scalar(), "0");
    // Signing in with the creator's password shows that it was kept as given and not replaced by a
    // random one.
    const Session given = backend.signIn({{}, "05356667788@telefon.qorinasansor.app", "verilen-sifre-9", "manager", ""});
    EXPECT_TRUE(given.reply.value("user").toObject().value("app_metadata").toObject().value("must_change_password")
                    .isUndefined());

    // without a password and without a mobile number there is no way to tell him one: refused
    r = post(call("createUser", {{"email", "sabit@test.local"}, {"name", "Sabit"}, {"role", "technician"},
                                 {"phone", "0212 111 22 33"}}),
             backend.headersFor(managerSession));
    // The gateway added above is still in place, so it is the landline number that leads to the
    // refusal. The count below makes sure that no half-made account stays behind.
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.json().toObject().value("error").toString().contains("cep telefonu")) << r.body.toStdString();
    EXPECT_EQ(backend.sql("SELECT count(*) FROM auth.users WHERE email = 'sabit@test.local'").scalar(), "0");
}

// Where no SMS can reach the new account's phone (no gateway takes the
// outbox's SMS, or SMS sending is off), the first password goes to the
// manager who opened the account in the reply alone: not into the outbox,
// and it opens the account. A technician opening a customer's account gets
// none.
TEST_F(AccountActionsTest, WithoutAnSmsTheFirstPasswordGoesToTheCreatingManagerOnly)
{
    // The first password takes one of three ways: by SMS, in the reply, or to nobody. No row has
    // both sent and passwordInReply set, and the last row has neither, because the creator is a
    // technician.
    const struct {
        const char* name;
        bool gateway;
        QByteArray master; // the SMS master switch as stored; empty: none
        bool byManager;
        bool sent;
        bool passwordInReply;
    } cases[] = {
        {"a gateway, sending on", true, "true", true, true, false},
        {"a gateway, no switch stored", true, "", true, true, false},
        {"no gateway", false, "true", true, false, true},
        {"a gateway, sending off", true, "\"false\"", true, false, true},
        {"no gateway, a technician opens a customer's account", false, "true", false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gateway and switch are cleared before being set, because the cases share one database
        // and a row left from the case before would decide this one.
        backend.sql("DELETE FROM internal.outbox_gateways");
        if (c.gateway)
            backend.sql("INSERT INTO internal.outbox_gateways (channel, name) VALUES ('sms', 'test')");
        backend.sql("DELETE FROM public.system_configurations WHERE key = 'sms_sending_enabled'");
        if (!c.master.isEmpty())
            backend.sql("INSERT INTO public.system_configurations (key, value) VALUES ('sms_sending_enabled', $1::jsonb)",
                        {c.master});
        // A number of its own for each case keeps the outbox count apart from earlier cases. With
        // n from 1 to 5 this gives 05357770001 to 05357770005; a tenth case would make the number
        // one digit too long.
        const QString phone = QStringLiteral("0535777000%1").arg(++n);
        // The role created goes with the creator: a manager opens a technician's account, a
        // technician opens a customer's.
        const Response r = post(call("createUser", {{"email", QStringLiteral("yeni%1@test.local").arg(n)},
                                                    {"name", "Yeni"},
                                                    {"role", c.byManager ? "technician" : "buildingManager"},
                                                    {"phone", phone}}),
                                backend.headersFor(c.byManager ? managerSession : technicianSession));
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        const QJsonObject reply = r.json().toObject();
        EXPECT_EQ(reply.value("initialPasswordSent"), QJsonValue(c.sent));
        // An undefined value means that the key is missing from the reply, so a null or an empty
        // string would not pass when no SMS was sent.
        EXPECT_EQ(reply.value("initialPasswordPhone"), c.sent ? QJsonValue(phone) : QJsonValue(QJsonValue::Undefined));
        EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.outbox WHERE recipient = $1", {phone.toUtf8()}).scalar(),
                  c.sent ? "1" : "0");
        const QJsonValue password = reply.value("initialPassword");
        // A missing key is not a string either, so this covers both outcomes. ASSERT ends the test
        // before a sign-in is tried with a password that is not there.
        ASSERT_EQ(password.isString(), c.passwordInReply) << r.body.toStdString();
        if (c.passwordInReply) {
            // The sign-in shows that the password in the reply is the one that was set, and that
            // the account is still asked for a new one, just as after an SMS.
            const Session first = backend.signIn({{}, phone + "@telefon.qorinasansor.app", password.toString(), "technician", "Yeni"});
            EXPECT_EQ(first.reply.value("user").toObject().value("app_metadata").toObject().value("must_change_password"),
                      QJsonValue(true));
        }
    }
}

// The sign-in address of an account that signs in by phone follows the
// profile's phone on every path; the contact e-mail never moves it.
TEST_F(AccountActionsTest, TheSignInAddressFollowsThePhoneNotTheContactEmail)
{
    Response r = post(call("createUser", {{"email", "musteri@test.local"},
                                          {"password", "musteri-sifre-1"},
                                          {"name", "Müşteri"},
                                          {"role", "buildingManager"},
                                          {"phone", "05367778899"}}),
                      backend.headersFor(managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString id = r.json().toObject().value("id").toString();
    // Reads the address from auth.users, the side that sign-in uses, while column(id, "email")
    // reads the contact e-mail from the profile. The test depends on keeping the two apart.
    const auto signInAddress = [&] {
        return QString::fromUtf8(backend.sql("SELECT email FROM auth.users WHERE id = $1::uuid", {id.toUtf8()}).scalar());
    };
    // Id, password and role stay the same and the address alone varies, so whether a sign-in
    // succeeds depends on which phone the account signs in with.
    const auto withPhone = [&](const char* phone) {
        return TestUser{id, QString::fromLatin1(phone) + "@telefon.qorinasansor.app", "musteri-sifre-1",
                        "buildingManager", "Müşteri"};
    };
    Session own = backend.signIn(withPhone("05367778899"));

    // his own contact e-mail: the profile changes, the sign-in stays
    r = post(call("updateProfile", {{"email", "yeni-adres@test.local"}}), backend.headersFor(own));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    r = post(call("updateUser", {{"id", id}, {"email", "baska-adres@test.local"}}), backend.headersFor(managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Both e-mail changes hit the same column, so the manager's later value is the one left.
    EXPECT_EQ(column(id, "email"), "baska-adres@test.local");
    EXPECT_EQ(signInAddress(), "05367778899@telefon.qorinasansor.app");
    // Proves that the old address still opens the account after both e-mail changes, and provides
    // the session for the first phone change below.
    own = backend.signIn(withPhone("05367778899"));

    // a new phone, by the action, by a manager, and by the table: the sign-in follows it
    const struct {
        const char* name;
        std::function<Response()> change;
        const char* phone;
    } paths[] = {
        {"his own profile", [&] { return post(call("updateProfile", {{"phone", "05361112222"}}), backend.headersFor(own)); },
         "05361112222"},
        {"a manager's change",
         [&] { return post(call("updateUser", {{"id", id}, {"phone", "0536 333 44 55"}}), backend.headersFor(managerSession)); },
         "05363334455"},
        {"the table",
         [&] {
             // Goes past the account actions and changes the row through the REST table with the
             // customer's own session, so the address has to follow even when no action is
             // involved.
             return backend.request("PATCH", "/rest/v1/profiles?id=eq." + id, R"({"phone":"05365556677"})",
                                    backend.headersFor(backend.signIn(withPhone("05363334455"))));
         },
         "05365556677"},
    };
    for (const auto& c : paths) {
        const Response changed = c.change();
        // Any status below 300 is accepted because a PATCH on the table need not answer with the
        // 200 that the actions use.
        EXPECT_LT(changed.status, 300) << c.name << changed.body.toStdString();
        // The number is compared without spaces although the manager sent 0536 333 44 55, so the
        // address has to be built from the cleaned form.
        EXPECT_EQ(signInAddress(), QString::fromLatin1(c.phone) + "@telefon.qorinasansor.app") << c.name;
        EXPECT_NO_THROW(backend.signIn(withPhone(c.phone))) << c.name;
    }

    // a number another account signs in with is refused, and nothing moves
    post(call("createUser", {{"email", "diger@test.local"}, {"password", "diger-sifre-1"}, {"name", "Diğer"},
                             {"role", "buildingManager"}, {"phone", "05369990000"}}),
         backend.headersFor(managerSession));
    // The number now belongs to the account created just above. The checks below expect the phone
    // and the address from the third change, 05365556677, so a change to one of them alone would
    // also fail.
    r = post(call("updateUser", {{"id", id}, {"phone", "05369990000"}}), backend.headersFor(managerSession));
    EXPECT_NE(r.status, 200);
    EXPECT_EQ(column(id, "phone"), "05365556677");
    EXPECT_EQ(signInAddress(), "05365556677@telefon.qorinasansor.app");
}

} // namespace
