/*
 * Drives SupabaseAuthService through sign-in, profile reading, account creation and password
 * changes against the fixture's backend, and judges it by returned users, exact error texts,
 * database rows, call counts and captured log lines. A test first creates its accounts, then sets
 * faults, canned answers or cache entries, and only then acts through the service. Errors are
 * compared as whole sentences where the user is to see them, so a changed wording fails here.
 * Sign-in can leave profile fetches running in the background, which is why tests wait for
 * pendingProfileFetches() to reach zero before they count calls or end.
 */
#include "operations_fixture.h"

#include "services/core/refusal_error.h"
#include "services/supabase/supabase_auth_service.h"
#include "utils/phone_auth_helper.h"

using namespace ops_test;

namespace {

const QString kCreated = QStringLiteral("2025-03-01T08:00:00Z");

class AuthServiceTest : public OperationsTest {
protected:
    // Handed to the constructor on the first service() call, so a test that wants other timeouts
    // has to set them before its first login or other service call.
    SupabaseAuthService::Options options;
    // Null until service() has run. The waits in the tests dereference it directly, so they may
    // stand only after a call that went through service(). As a member of the derived class it is
    // destroyed before anything the base class holds.
    std::unique_ptr<SupabaseAuthService> auth;

    // Builds the service on first use and not during set-up, so that the test body can still
    // change the options. Later calls return the same object, which keeps its session and pending
    // fetches across the steps of one test.
    SupabaseAuthService& service()
    {
        if (!auth)
            auth = std::make_unique<SupabaseAuthService>(*client, edge, cache, nullptr, nullptr, options);
        return *auth;
    }

    void TearDown() override
    {
        // background profile fetches of sign-in events end before the clients go
        if (auth)
            spinUntil([this] { return auth->pendingProfileFetches() == 0; });
    }

    // Blocks until the sign-in is finished. A failed sign-in leaves as an exception, which the
    // tests turn into text with errorOf.
    User login(const TestUser& user) { return test::waitFor(service().login(user.email, user.password)); }
};

// Needs no fixture, because profileToUser is static and works on the JSON and the two strings
// alone.
TEST(SignInProfileMapping, ReadsRolesExactlyAndRefusesValuesOfTheWrongKind)
{
    // The smallest profile that converts. It has no role, is_active, building_ids or phone, so the
    // cases below can add one key and blame the outcome on that key.
    const QJsonObject base{
        {"email", "profil@test.local"}, {"name", "Ayşe"}, {"created_at", kCreated}, {"updated_at", kCreated}};
    // Works on a copy, so cases do not affect each other. A default QJsonValue() is null and not
    // undefined: with("email", QJsonValue()) keeps the key and gives it a null value, and just an
    // undefined value takes the key out.
    const auto with = [&base](const char* key, const QJsonValue& value) {
        QJsonObject o = base;
        if (value.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), value);
        return o;
    };
    // Role names match by exact case. Anything else, "Manager" and "admin" included, becomes
    // buildingManager, so an unknown text never yields the manager or technician role.
    const struct {
        const char* name;
        QJsonObject profile;
        UserRole role;
    } roles[] = {
        {"technician", with("role", "technician"), UserRole::technician},
        {"manager", with("role", "manager"), UserRole::manager},
        {"building manager", with("role", "buildingManager"), UserRole::buildingManager},
        {"capitalised Manager", with("role", "Manager"), UserRole::buildingManager},
        {"admin", with("role", "admin"), UserRole::buildingManager},
        {"empty", with("role", ""), UserRole::buildingManager},
        {"absent", base, UserRole::buildingManager},
    };
    for (const auto& c : roles) {
        // The base profile carries no id, so the expected "auth-id" can only come from the second
        // argument.
        const User user = SupabaseAuthService::profileToUser(c.profile, "auth-id", "auth@test.local");
        EXPECT_EQ(user.role, c.role) << c.name;
        EXPECT_EQ(user.id, "auth-id") << c.name;
    }

    // The null e-mail falls back to the address passed as third argument. The keys missing from
    // the profile take their defaults: active, no buildings, empty phone.
    const User defaults = SupabaseAuthService::profileToUser(with("email", QJsonValue()), "id", "auth@test.local");
    EXPECT_TRUE(defaults.isActive);
    EXPECT_EQ(defaults.email, "auth@test.local");
    EXPECT_TRUE(defaults.buildingIds.isEmpty());
    EXPECT_EQ(defaults.phone, "");

    // A value of the wrong kind is refused, not converted or defaulted: the text "true" does not
    // count as a boolean, and one number among the building ids fails the whole profile instead of
    // being skipped.
    const struct {
        const char* name;
        QJsonObject profile;
    } refused[] = {
        {"no created_at", with("created_at", QJsonValue())},
        {"unreadable updated_at", with("updated_at", "dün")},
        {"name a number", with("name", 7)},
        {"is_active a text", with("is_active", "true")},
        {"building_ids a text", with("building_ids", "b-1")},
        {"building_ids with a number", with("building_ids", QJsonArray{"b-1", 2})},
    };
    for (const auto& c : refused)
        EXPECT_THROW(SupabaseAuthService::profileToUser(c.profile, "id", "auth@test.local"), std::exception) << c.name;
}

TEST_F(AuthServiceTest, SignInYieldsTheProfileOfEachRole)
{
    int n = 0;
    for (const QString role : {"technician", "manager", "buildingManager"}) {
        // Gives each account its own number: n is raised first and padded to two digits, so the
        // three roles get 05321112201, 05321112202 and 05321112203.
        const TestUser account = createUser(
            role, {{"phone", QStringLiteral("053211122%1").arg(++n, 2, 10, QLatin1Char('0'))}, {"building_ids", QJsonArray{"b-1", "b-2"}}});
        const User user = login(account);
        EXPECT_EQ(toWire(user.role), role);
        EXPECT_EQ(user.id, account.id);
        EXPECT_EQ(user.email, account.email);
        EXPECT_EQ(user.buildingIds, (QStringList{"b-1", "b-2"}));
        EXPECT_TRUE(user.isActive);
        // Ends the session so that the next role signs in from a signed-out state.
        test::waitFor(service().logout());
    }
}

TEST_F(AuthServiceTest, DeactivatedAccountIsSignedOutAgain)
{
    const TestUser account = createUser("technician", {{"is_active", false}});
    const QString failure = errorOf([&] { login(account); });
    EXPECT_EQ(failure, "Exception: Hesabınız pasif durumdadır. Lütfen yöneticinizle iletişime geçin.");
    // The password was right, so the refusal comes from the profile's is_active. No session may be
    // left over from the password step.
    EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(AuthServiceTest, WrongPasswordNamesTheBackendsReason)
{
    const TestUser account = createUser("manager");
    const QString failure = errorOf([&] { test::waitFor(service().login(account.email, "yanlis-sifre")); });
    // Sign-in by e-mail passes the backend's own words on behind a prefix, whereas the phone
    // sign-in below answers a wrong password with a fixed sentence.
    EXPECT_EQ(failure, "Exception: Login failed: Invalid login credentials");
}

TEST_F(AuthServiceTest, PhoneSignInTakesTheNumberAsTypedAndExplainsFailures)
{
    // The account lives under the address that phoneToAuthEmail derives from the number. Sign-in
    // by phone must arrive at the same address from whatever spelling is typed.
    const TestUser account =
        createUser("technician", {}, PhoneAuthHelper::phoneToAuthEmail("05321234567"), "dogru-sifre");
    const TestUser passive = createUser("technician", {{"is_active", false}},
                                        PhoneAuthHelper::phoneToAuthEmail("05329876543"), "dogru-sifre");
    // The first three spellings reduce to one number and must reach the same account. "12345"
    // fails on its format even with a right password. A deactivated account tells its state only
    // to someone who has the password; with a wrong one the answer is the same as for an active
    // account.
    const struct {
        const char* phone;
        const char* password;
        const char* failure; // none: signs in
    } cases[] = {
        {"05321234567", "dogru-sifre", nullptr},
        {"0532 123 45 67", "dogru-sifre", nullptr},
        {"(0532) 123-45-67", "dogru-sifre", nullptr},
        {"05321234567", "yanlis", "Exception: Telefon numarası veya şifre hatalı."},
        {"12345", "dogru-sifre", "Exception: Geçersiz telefon numarası formatı. Lütfen 05xxxxxxxxx formatında girin."},
        // the right password of a deactivated account learns why, as the e-mail sign-in does
        {"05329876543", "dogru-sifre", "Exception: Hesabınız pasif durumdadır. Lütfen yöneticinizle iletişime geçin."},
        {"05329876543", "yanlis", "Exception: Telefon numarası veya şifre hatalı."},
    };
    for (const auto& c : cases) {
        if (!c.failure) {
            const User user = test::waitFor(service().loginWithPhone(c.phone, c.password));
            EXPECT_EQ(user.id, account.id) << c.phone;
            test::waitFor(service().logout());
        } else {
            EXPECT_EQ(errorOf([&] { test::waitFor(service().loginWithPhone(c.phone, c.password)); }), c.failure)
                << c.phone;
        }
    }
}

TEST_F(AuthServiceTest, RefusedProfileReplyFailsWithoutRetrying)
{
    const TestUser account = createUser("manager");
    // Status 200 makes this a reply that arrived and reports a failure, as opposed to a lost or
    // late answer, which is what gets retried.
    server.faults().failAction("customer-operations", "getUser", "Profil okunamadı", 200);
    LogCapture log;
    const QString failure = errorOf([&] { login(account); });
    EXPECT_TRUE(failure.startsWith("Exception: Failed to fetch user profile: ")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("Failed to fetch profile via Edge Function: Profil okunamadı"))
        << failure.toStdString();
    EXPECT_FALSE(log.contains("Profile fetch attempt")) << "a reply that arrives is not retried";
}

TEST_F(AuthServiceTest, AProfileWithoutItsCreationTimeFailsFirstWrappedThenFromTheCache)
{
    const TestUser account = createUser("manager");
    // The reply succeeds but lacks created_at, so the fetch works and the conversion to a User
    // fails.
    answerWith("customer-operations", "getUser",
               {{"success", true}, {"user", QJsonObject{{"email", account.email}, {"name", "Ad"}, {"role", "manager"}}}});
    const QString first = errorOf([&] { login(account); });
    EXPECT_TRUE(first.startsWith("Exception: Failed to fetch user profile: ")) << first.toStdString();
    EXPECT_TRUE(first.contains("created_at"));
    // A background fetch still running could add a call after the clear below and spoil the count
    // of zero.
    spinUntil([this] { return auth->pendingProfileFetches() == 0; });

    calls.clear();
    // The second sign-in finds the stored profile and fails on the same missing key, but without
    // the fetch prefix, since nothing was fetched.
    const QString cached = errorOf([&] { login(account); });
    EXPECT_FALSE(cached.contains("Failed to fetch user profile")) << cached.toStdString();
    EXPECT_TRUE(cached.contains("created_at"));
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 0) << "the unreadable profile stays cached";
}

TEST_F(AuthServiceTest, UnreadableCachedProfileFailsWithTheBareConversionFailure)
{
    const TestUser account = createUser("manager");
    // Placed under the account's key before the first sign-in, so the profile comes from the cache
    // and the function is never asked.
    cache.set(SupabaseAuthService::profileCacheKey(account.id), QJsonObject{{"name", "Eksik"}, {"role", "manager"}},
              SupabaseAuthService::kProfileCacheLifetime);
    const QString failure = errorOf([&] { login(account); });
    EXPECT_FALSE(failure.contains("Failed to fetch user profile")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("created_at")) << failure.toStdString();
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 0);
}

TEST_F(AuthServiceTest, ProfileFetchThatNeverAnswersIsTriedTwiceThenFails)
{
    // Two attempts of 300 ms with a pause of 100 ms end after about 700 ms, well before the answer
    // delayed by 1500 ms, so neither attempt can succeed. Keep the delay above that sum when
    // changing these values.
    options.profileFetchTimeout = std::chrono::milliseconds(300);
    options.profileRetryDelay = std::chrono::milliseconds(100);
    const TestUser account = createUser("manager");
    server.faults().delayAction("customer-operations", "getUser", std::chrono::milliseconds(1500));
    LogCapture log;
    const QString failure = errorOf([&] { login(account); });
    EXPECT_TRUE(failure.startsWith("Exception: Failed to fetch user profile: TimeoutException after"))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains("Edge function call timed out"));
    EXPECT_TRUE(log.contains("Profile fetch attempt 1 failed"));
    EXPECT_TRUE(log.contains("Profile fetch attempt 2 failed"));
    EXPECT_TRUE(log.contains("All profile fetch attempts failed after 2 attempts"));
    // the abandoned calls still answer later; let them before the clients go
    spinUntil([this] { return auth->pendingProfileFetches() == 0; });
    // Longer than the 1500 ms delay, so even a call started just before this point has been
    // answered when the spin ends.
    spinFor(1800);
}

// The sign-in itself went through and the profile read after it got no
// answer in time: the phone sign-in names the slow server.
TEST_F(AuthServiceTest, APhoneSignInWhoseProfileNeverArrivesNamesTheSlowServer)
{
    // Same timings as in the test before: both attempts run out before the delayed answer arrives.
    options.profileFetchTimeout = std::chrono::milliseconds(300);
    options.profileRetryDelay = std::chrono::milliseconds(100);
    createUser("technician", {}, PhoneAuthHelper::phoneToAuthEmail("05321234567"), "dogru-sifre");
    server.faults().delayAction("customer-operations", "getUser", std::chrono::milliseconds(1500));
    EXPECT_EQ(errorOf([&] { test::waitFor(service().loginWithPhone("05321234567", "dogru-sifre")); }),
              "Exception: Giriş yapılamadı. Sunucu zamanında yanıt vermedi. Lütfen tekrar deneyin.");
    spinUntil([this] { return auth->pendingProfileFetches() == 0; });
    spinFor(1800);
}

TEST_F(AuthServiceTest, ProfileIsCachedAcrossSignInsAndSignOutDropsOnlyTheUnknownKey)
{
    const TestUser account = createUser("technician");
    login(account);
    spinUntil([this] { return auth->pendingProfileFetches() == 0; });
    // Sign-out is expected to remove this entry. Its lifetime of 60 seconds makes sure that it
    // does not simply expire first.
    cache.set(SupabaseAuthService::profileCacheKey("unknown"), QJsonObject(), std::chrono::seconds(60));
    test::waitFor(service().logout());
    EXPECT_FALSE(cache.contains(SupabaseAuthService::profileCacheKey("unknown")));
    EXPECT_TRUE(cache.contains(SupabaseAuthService::profileCacheKey(account.id)));

    // From here the count covers the second sign-in alone; zero calls show that the profile kept
    // through the sign-out was used.
    calls.clear();
    login(account);
    spinUntil([this] { return auth->pendingProfileFetches() == 0; });
    EXPECT_EQ(calls.count("/functions/v1/customer-operations"), 0);
}

TEST_F(AuthServiceTest, CurrentUserCarriesTheSignInEmail)
{
    // Without a session the result is an empty optional, not an exception.
    EXPECT_FALSE(test::waitFor(service().getCurrentUser()));
    const TestUser account = createUser("manager");
    signIn(account);
    // Changes the profile row only, so the two addresses differ and the check below can tell which
    // one the user carries: that of the sign-in.
    server.sql("UPDATE public.profiles SET email = 'baska@test.local' WHERE id = $1::uuid", {account.id.toUtf8()});
    const std::optional<User> user = test::waitFor(service().getCurrentUser());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, account.email);
    EXPECT_EQ(user->role, UserRole::manager);

    // The earlier call succeeded, so an empty result now shows that the profile is asked for
    // again. The session survives the missing profile; only the user is absent.
    server.faults().failAction("customer-operations", "getUser", "yok", 404);
    EXPECT_FALSE(test::waitFor(service().getCurrentUser()));
    ASSERT_TRUE(service().getCurrentSession());
    EXPECT_EQ(service().getCurrentSession()->user.id, account.id);
}

TEST_F(AuthServiceTest, CreateUserBindsToAnExistingAccountOnlyOfTheSameRole)
{
    const TestUser technician = createUser("technician");
    const TestUser customer = createUser("buildingManager", {}, "musteri@test.local");
    const TestUser manager = createUser("manager", {}, "yonetici@test.local");
    signIn(technician);

    // The new account ends up with two addresses: the profile row keeps the typed one, while the
    // sign-in account gets the one derived from the phone number.
    const std::optional<QString> created = test::waitFor(service().createUser(
        "yeni.musteri@test.local", "Yeni Müşteri", "gecici-sifre", "05321112233", UserRole::buildingManager));
    ASSERT_TRUE(created);
    EXPECT_EQ(profileRow(*created).value("role").toString(), "buildingManager");
    EXPECT_EQ(profileRow(*created).value("email").toString(), "yeni.musteri@test.local");
    // an account with a mobile number signs in by phone, with a password nobody
    // chose: the customer sets his own through the reset by phone
    EXPECT_EQ(server.sql("SELECT email FROM auth.users WHERE id = $1::uuid", {created->toUtf8()}).text(0, 0),
              PhoneAuthHelper::phoneToAuthEmail("05321112233"));
    EXPECT_FALSE(passwordWorks(PhoneAuthHelper::phoneToAuthEmail("05321112233"), "gecici-sifre"))
        << "the technician who opened it does not know its password";

    // Same address and same role: the call returns the existing id and ignores the password it was
    // given.
    EXPECT_EQ(test::waitFor(service().createUser(customer.email, "Ad", "baska-sifre", "", UserRole::buildingManager)),
              customer.id);
    EXPECT_TRUE(passwordWorks(customer.email, customer.password)) << "the existing account keeps its password";

    // The address belongs to a manager while a buildingManager is asked for, so the call fails and
    // names the address. The role in the row must stay as it was.
    const QString conflict = errorOf([&] {
        test::waitFor(service().createUser(manager.email, "Ad", "baska-sifre", "", UserRole::buildingManager));
    });
    EXPECT_EQ(conflict,
              "Exception: This e-mail address belongs to an existing account with another role: " + manager.email);
    EXPECT_EQ(profileRow(manager.id).value("role").toString(), "manager");
}

TEST_F(AuthServiceTest, CreateUserFailuresOfTheFunction)
{
    signIn(createUser("manager"));
    // A conflict over the unique e-mail gives an empty optional; the failures after it throw.
    server.faults().failAction("customer-operations", "createUser",
                               "duplicate key value violates unique constraint \"profiles_email_key\"", 409);
    EXPECT_FALSE(
        test::waitFor(service().createUser("kimse@test.local", "Ad", "gecici-sifre", "", UserRole::buildingManager)));

    server.faults().failAction("customer-operations", "createUser", "Sunucu hatası", 500);
    EXPECT_EQ(errorOf([&] {
                  test::waitFor(
                      service().createUser("kimse@test.local", "Ad", "gecici-sifre", "", UserRole::buildingManager));
              }),
              "Exception: Unable to create user account. Please try again later.");

    // the sentence stays; a refusal carries the backend's words for the screen, no answer none
    struct Case {
        const char* name;
        int status;
        QString words;  // empty: no refusal
    };
    // Both cases send the same words and differ in status alone. With 400 they reach the caller in
    // a RefusalError; with 503 they are dropped, and the caller gets just the general sentence.
    const Case cases[] = {
        {"refused", 400, "Bu telefon numarası başka bir hesaba ait"},
        {"no answer", 503, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.faults().failAction("customer-operations", "createUser", "Bu telefon numarası başka bir hesaba ait",
                                   c.status);
        try {
            test::waitFor(service().createUser("kimse@test.local", "Ad", "gecici-sifre", "", UserRole::buildingManager));
            ADD_FAILURE() << "no failure";
        } catch (const AppException& e) {
            EXPECT_EQ(e.toString(), "Exception: Unable to create user account. Please try again later.");
            // The pointer is null when the exception is no RefusalError. That reads as an empty
            // string and so matches the empty words of the "no answer" case.
            const auto* refusal = dynamic_cast<const RefusalError*>(&e);
            EXPECT_EQ(refusal ? refusal->words() : QString(), c.words);
        }
    }
}

TEST_F(AuthServiceTest, PasswordResetSendsANewPasswordByTextMessageOnly)
{
    // Stored with spaces, asked for with +90 and delivered to 05321112233: the three spellings
    // have to meet in one form for the account to be found.
    const TestUser account = createUser("buildingManager", {{"phone", "0532 111 22 33"}});
    // Has to exist before the reset, since the loop below searches its lines for the new password.
    LogCapture log;
    EXPECT_TRUE(test::waitFor(service().resetPasswordWithPhone("+90 532 111 22 33")));

    const backend::PgResult sms = server.sql("SELECT recipient, body FROM internal.outbox WHERE channel = 'sms'");
    ASSERT_EQ(sms.rows(), 1);
    EXPECT_EQ(sms.text(0, 0), "05321112233");
    const QString body = sms.text(0, 1);
    // Takes the text after "Yeni şifreniz " up to the next full stop: "Yeni şifreniz abcdefghij.
    // ..." gives "abcdefghij". The length check after it catches a changed message text before the
    // password is tried.
    const QString password = body.section(QStringLiteral("Yeni şifreniz "), 1).section(QLatin1Char('.'), 0, 0);
    ASSERT_EQ(password.size(), 10) << body.toStdString();
    EXPECT_TRUE(passwordWorks(account.email, password));
    EXPECT_FALSE(passwordWorks(account.email, account.password));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();

    EXPECT_TRUE(test::waitFor(service().resetPasswordWithPhone("05321112233")));
    // past the day's resets, and a number without an account: the same answer, no SMS
    EXPECT_TRUE(test::waitFor(service().resetPasswordWithPhone("0532 111 22 33")));
    EXPECT_TRUE(test::waitFor(service().resetPasswordWithPhone("05550000000")));
    // Four requests returned true, but only the first two left a message. The caller cannot tell
    // from the result whether a text was sent.
    EXPECT_EQ(sqlText("SELECT count(*) FROM internal.outbox"), "2");

    // A reply that says success is false comes back as false and does not throw.
    answerWith("customer-operations", "resetPasswordWithPhone", {{"success", false}});
    EXPECT_FALSE(test::waitFor(service().resetPasswordWithPhone("05321112233")));
}

TEST_F(AuthServiceTest, PasswordAndEmailChangesOfTheSignedInUser)
{
    EXPECT_EQ(errorOf([&] { test::waitFor(service().changePassword("yeni-sifre-1")); }),
              "Exception: No user logged in");
    const TestUser account = createUser("technician");
    signIn(account);
    test::waitFor(service().changePassword("yeni-sifre-1"));
    EXPECT_TRUE(passwordWorks(account.email, "yeni-sifre-1"));
    // Three characters are below the minimum of six. The sign-in further down still uses
    // "yeni-sifre-1", so the refused change must leave the password alone.
    const QString weak = errorOf([&] { test::waitFor(service().changePassword("123")); });
    EXPECT_EQ(weak, "Exception: Şifre en az 6 karakter olmalı.");

    // The change applies to the sign-in account at once: the new address works with the current
    // password, while the profile row keeps the old address.
    test::waitFor(service().updateUserEmail("yeni.adres@test.local"));
    EXPECT_TRUE(passwordWorks("yeni.adres@test.local", "yeni-sifre-1"));
    EXPECT_EQ(profileRow(account.id).value("email").toString(), account.email) << "the profile row is not touched";
}

} // namespace
