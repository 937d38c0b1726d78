/*
 * Sends requests to the /auth/v1 endpoints of a TestBackend and checks the status, the reply body
 * and the claims inside the access tokens. Each test builds its own backend and accounts, then
 * signs in by password through signInWith or opens a ready Session with backend.signIn, whose
 * refresh token goes to refresh. The helpers hand back the plain Response without asserting
 * anything, so refusals are checked the same way as successes. Steps within a test depend on their
 * order, because a refresh, a password change or a logout alters what the next request may do.
 */
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// The braced pairs callers write convert to a QJsonObject, so a request body can stand inline in
// the call.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Goes out with the anon headers, not those of a session: the token in the body alone tells which
// session to renew. fromLatin1 turns each byte into one character, so an ASCII token reaches the
// JSON unchanged.
Response refresh(TestBackend& backend, const QByteArray& token)
{
    return backend.request("POST", "/auth/v1/token?grant_type=refresh_token",
                           json({{"refresh_token", QString::fromLatin1(token)}}), backend.anonHeaders());
}

// The email is sent exactly as given, so the tests that mix upper and lower case rely on the
// backend to match the two.
Response signInWith(TestBackend& backend, const QString& email, const QString& password)
{
    return backend.request("POST", "/auth/v1/token?grant_type=password",
                           json({{"email", email}, {"password", password}}), backend.anonHeaders());
}

} // namespace

// The account is created with a mixed-case address and signs in with the lower-case one; the email
// claim must come back in lower case. The top-level role claim is "authenticated" for the
// signed-in user, while the profile's role stands in both metadata objects.
TEST(AuthPasswordGrant, TokenCarriesTheProfileRole)
{
    TestBackend backend;
    const TestUser tech = backend.createUser("technician", "Tech.One@Example.com", "secret-1");
    const Response r = signInWith(backend, "tech.one@example.com", "secret-1");
    // Ends the test on a refusal, since everything below reads fields that only a granted sign-in
    // carries.
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject reply = r.json().toObject();
    EXPECT_EQ(reply.value("token_type").toString(), "bearer");
    EXPECT_EQ(reply.value("expires_in").toInt(), 3600);
    EXPECT_FALSE(reply.value("refresh_token").toString().isEmpty());
    EXPECT_EQ(reply.value("user").toObject().value("id").toString(), tech.id);

    const QJsonObject claims = tokenClaims(reply.value("access_token").toString().toUtf8());
    EXPECT_EQ(claims.value("sub").toString(), tech.id);
    EXPECT_EQ(claims.value("role").toString(), "authenticated");
    EXPECT_EQ(claims.value("email").toString(), "tech.one@example.com");
    EXPECT_EQ(claims.value("app_metadata").toObject().value("role").toString(), "technician");
    EXPECT_EQ(claims.value("user_metadata").toObject().value("role").toString(), "technician");
    // JSON numbers are read as doubles, which hold whole seconds of this size exactly, so the
    // subtraction below gives exactly 3600 and expires_at can be compared with exp for equality.
    const qint64 iat = qint64(claims.value("iat").toDouble());
    EXPECT_EQ(qint64(claims.value("exp").toDouble()) - iat, 3600);
    EXPECT_EQ(qint64(reply.value("expires_at").toDouble()), qint64(claims.value("exp").toDouble()));
    // the password is kept only as a bcrypt hash
    EXPECT_TRUE(backend.sql("SELECT encrypted_password FROM auth.users WHERE id = $1", {tech.id.toUtf8()})
                    .scalar()
                    .startsWith("$2b$"));
}

TEST(AuthPasswordGrant, WrongCredentialsAreRefusedAlike)
{
    TestBackend backend;
    const TestUser user = backend.createUser("manager", "boss@example.com", "right-one");
    // One case for each way to fail: a known account with a wrong password, an unknown account
    // with a password that is right elsewhere, and an empty password.
    const struct {
        const char* email;
        const char* password;
    } cases[] = {{"boss@example.com", "wrong-one"}, {"nobody@example.com", "right-one"}, {"boss@example.com", ""}};
    for (const auto& c : cases) {
        const Response r = signInWith(backend, c.email, c.password);
        EXPECT_EQ(r.status, 400) << c.email << " / " << c.password;
        EXPECT_FALSE(r.json().toObject().contains("access_token"));
    }
    // Whole reply objects are compared below, not just msg, so a field that differed between the
    // two refusals, or from one request to the next, would fail the test.
    const QJsonObject wrong = signInWith(backend, "boss@example.com", "wrong-one").json().toObject();
    const QJsonObject unknown = signInWith(backend, "nobody@example.com", "right-one").json().toObject();
    EXPECT_EQ(wrong.value("msg").toString(), "Invalid login credentials");
    EXPECT_EQ(wrong, unknown);  // nothing tells a wrong password from an unknown account
}

TEST(AuthPasswordGrant, ThePhoneFormSignsInTheAccountOfThatNumber)
{
    TestBackend backend;
    // an account opened with a mobile number signs in under the address its number makes
    const TestUser user =
        backend.createUser("technician", "05321234567@telefon.qorinasansor.app", "telefon-sifre-1");
    // Shares its password with the first account, so a sign-in that went by password without
    // regard to the number could land here; the id checks below tell the two apart.
    const TestUser other = backend.createUser("technician", "diger@example.com", "telefon-sifre-1");
    // Same endpoint and grant as signInWith, with phone in place of email.
    const auto byPhone = [&backend](const QString& phone, const QString& password) {
        return backend.request("POST", "/auth/v1/token?grant_type=password",
                               json({{"phone", phone}, {"password", password}}), backend.anonHeaders());
    };
    // A null code marks a case that must succeed. The first five spellings come down to the same
    // ten digits, 5321234567, once spaces, brackets, dashes and a leading 0, 90 or +90 are set
    // aside. An empty field is refused as validation_failed, whereas a filled-in number that
    // matches no account gets the same code as a wrong password.
    const struct {
        const char* phone;
        const char* password;
        int status;
        const char* code;  // error_code of a refusal
    } cases[] = {
        {"05321234567", "telefon-sifre-1", 200, nullptr},
        {"+905321234567", "telefon-sifre-1", 200, nullptr},
        {"905321234567", "telefon-sifre-1", 200, nullptr},
        {"5321234567", "telefon-sifre-1", 200, nullptr},
        {"0 (532) 123-45-67", "telefon-sifre-1", 200, nullptr},
        {"05321234567", "yanlis-sifre", 400, "invalid_credentials"},
        {"05329999999", "telefon-sifre-1", 400, "invalid_credentials"},  // nobody's number
        {"02121234567", "telefon-sifre-1", 400, "invalid_credentials"},  // no mobile number
        {"", "telefon-sifre-1", 400, "validation_failed"},
        {"05321234567", "", 400, "validation_failed"},
    };
    for (const auto& c : cases) {
        const Response r = byPhone(QString::fromUtf8(c.phone), QString::fromUtf8(c.password));
        EXPECT_EQ(r.status, c.status) << c.phone << ": " << r.body.toStdString();
        const QJsonObject reply = r.json().toObject();
        if (c.code) {
            EXPECT_EQ(reply.value("error_code").toString(), c.code) << c.phone;
            EXPECT_FALSE(reply.contains("access_token")) << c.phone;
            continue;
        }
        EXPECT_EQ(reply.value("user").toObject().value("id").toString(), user.id) << c.phone;
        EXPECT_NE(reply.value("user").toObject().value("id").toString(), other.id) << c.phone;
    }
    // a wrong password by phone and an unknown number are told apart by nothing
    EXPECT_EQ(byPhone("05321234567", "yanlis-sifre").json(), byPhone("05329999999", "telefon-sifre-1").json());
}

TEST(AuthRefresh, RotatesAndRefusesAReusedToken)
{
    TestBackend::Options options;
    // With no reuse window, the second use of a token counts as reuse at once. Under the default
    // window it would be answered with the new token, as ParallelRefreshesShareTheNewToken checks.
    options.refreshReuseSeconds = 0;
    TestBackend backend(options);
    const TestUser user = backend.createUser("technician");
    const Session first = backend.signIn(user);
    // Opened before the reuse below, to show that the penalty falls on one session and not on the
    // user.
    const Session other = backend.signIn(user);

    const Response r1 = refresh(backend, first.refreshToken);
    ASSERT_EQ(r1.status, 200) << r1.body.toStdString();
    const QByteArray second = r1.json().toObject().value("refresh_token").toString().toUtf8();
    EXPECT_NE(second, first.refreshToken);
    EXPECT_EQ(tokenClaims(r1.json().toObject().value("access_token").toString().toUtf8()).value("sub").toString(),
              first.userId);

    // the first token again: someone else may have it, so the whole session ends
    const Response reused = refresh(backend, first.refreshToken);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json().toObject().value("msg").toString(), "Invalid Refresh Token: Already Used");
    // This token has not been used before, so its refusal can only come from the end of the
    // session, not from having been spent.
    const Response afterReuse = refresh(backend, second);
    EXPECT_EQ(afterReuse.status, 400) << "the rotated token must die with its session";

    EXPECT_EQ(refresh(backend, "not-a-token").status, 400);
    // another session of the same user is untouched
    EXPECT_EQ(refresh(backend, other.refreshToken).status, 200);
}

// The two calls run one after the other; what stands for the parallel case is that the second
// presents a token the first has already spent, within the window. Both callers must get the same
// successor, or one would be left with a token that does not continue the chain.
TEST(AuthRefresh, ParallelRefreshesShareTheNewToken)
{
    TestBackend backend;  // reuse window of 10 s
    const Session s = backend.signIn(backend.createUser("manager"));
    const Response a = refresh(backend, s.refreshToken);
    const Response b = refresh(backend, s.refreshToken);
    ASSERT_EQ(a.status, 200);
    ASSERT_EQ(b.status, 200) << b.body.toStdString();
    const QByteArray tokenA = a.json().toObject().value("refresh_token").toString().toUtf8();
    EXPECT_EQ(b.json().toObject().value("refresh_token").toString().toUtf8(), tokenA);
    // and the chain goes on from there
    EXPECT_EQ(refresh(backend, tokenA).status, 200);
}

TEST(AuthRefresh, TokenFollowsAChangedProfileRole)
{
    TestBackend backend;
    const TestUser user = backend.createUser("technician");
    const Session s = backend.signIn(user);
    // Changed after the sign-in and straight in the table, so "manager" in the new token proves
    // that the refresh reads the profile again instead of copying the old claims.
    backend.sql("UPDATE public.profiles SET role = 'manager' WHERE id = $1", {user.id.toUtf8()});
    const Response r = refresh(backend, s.refreshToken);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(tokenClaims(r.json().toObject().value("access_token").toString().toUtf8())
                  .value("app_metadata").toObject().value("role").toString(),
              "manager");
}

TEST(AuthUser, ReadAndChangePasswordAndEmail)
{
    TestBackend backend;
    const TestUser user = backend.createUser("buildingManager", "bm@example.com", "first-pass");
    // Exists only to hold the address that the email_exists case asks for.
    backend.createUser("technician", "taken@example.com", "whatever1");
    const Session s = backend.signIn(user);

    const Response me = backend.request("GET", "/auth/v1/user", {}, backend.headersFor(s));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.json().toObject().value("email").toString(), "bm@example.com");
    EXPECT_EQ(me.json().toObject().value("app_metadata").toObject().value("role").toString(), "buildingManager");

    // These must run before the real change: same_password needs "first-pass" to be the current
    // password. A refusal here leaves the account as it was.
    const struct {
        QJsonObject body;
        int status;
        const char* code;
    } refused[] = {
        {{{"password", "short"}}, 422, "weak_password"},
        {{{"password", "first-pass"}}, 422, "same_password"},
        {{{"email", "taken@example.com"}}, 422, "email_exists"},
        {{{"email", "not an address"}}, 400, "validation_failed"},
    };
    for (const auto& c : refused) {
        const Response r = backend.request("PUT", "/auth/v1/user", json(c.body), backend.headersFor(s));
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        EXPECT_EQ(r.json().toObject().value("error_code").toString(), c.code);
    }

    // One request carries an accepted and an overruled entry: theme is stored, while role is put
    // back to the profile's without failing the call.
    const Response changed = backend.request(
        "PUT", "/auth/v1/user", json({{"password", "second-pass"}, {"data", QJsonObject{{"role", "manager"}, {"theme", "dark"}}}}),
        backend.headersFor(s));
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    // a user cannot give themselves a role through their metadata
    EXPECT_EQ(changed.json().toObject().value("user_metadata").toObject().value("role").toString(), "buildingManager");
    EXPECT_EQ(changed.json().toObject().value("user_metadata").toObject().value("theme").toString(), "dark");
    EXPECT_EQ(signInWith(backend, "bm@example.com", "first-pass").status, 400);
    EXPECT_EQ(signInWith(backend, "bm@example.com", "second-pass").status, 200);

    // Uses the session from before the password change, which therefore has to survive it. The new
    // address is given in mixed case and must sign in in lower case.
    ASSERT_EQ(backend.request("PUT", "/auth/v1/user", json({{"email", "New.Address@Example.com"}}), backend.headersFor(s))
                  .status,
              200);
    EXPECT_EQ(signInWith(backend, "new.address@example.com", "second-pass").status, 200);
    // the profile row is the program's to change
    EXPECT_EQ(backend.sql("SELECT email FROM public.profiles WHERE id = $1", {user.id.toUtf8()}).scalar(), "bm@example.com");
}

TEST(AuthLogout, EndsTheSession)
{
    TestBackend backend;
    const TestUser user = backend.createUser("technician");
    const Session phone = backend.signIn(user);
    const Session desk = backend.signIn(user);

    // Without a scope the logout ends just the session whose headers it carries.
    const Response out = backend.request("POST", "/auth/v1/logout", {}, backend.headersFor(phone));
    EXPECT_EQ(out.status, 204) << out.body.toStdString();
    EXPECT_EQ(refresh(backend, phone.refreshToken).status, 400);
    // The access token was issued moments ago, so the 403 comes from looking up its session, not
    // from expiry.
    const Response me = backend.request("GET", "/auth/v1/user", {}, backend.headersFor(phone));
    EXPECT_EQ(me.status, 403);
    EXPECT_EQ(me.json().toObject().value("error_code").toString(), "session_not_found");
    // the other session stays signed in
    EXPECT_EQ(refresh(backend, desk.refreshToken).status, 200);

    // The global scope reaches sessions other than the caller's: desk was refreshed successfully
    // just above, never logged out itself, and is refused afterwards.
    const Session third = backend.signIn(user);
    EXPECT_EQ(backend.request("POST", "/auth/v1/logout?scope=global", {}, backend.headersFor(third)).status, 204);
    EXPECT_EQ(backend.request("GET", "/auth/v1/user", {}, backend.headersFor(desk)).status, 403);
}

// The second address differs from the first only in case, and "12345" is too short. Both counts
// staying at 1 shows that a refused creation leaves no row behind in either table, so accounts and
// profiles stay paired.
TEST(AuthUserAdmin, RefusesATakenEmailAndAWeakPassword)
{
    TestBackend backend;
    backend.createUser("manager", "one@example.com", "password-1");
    EXPECT_ANY_THROW(backend.createUser("technician", "ONE@example.com", "password-2"));
    EXPECT_ANY_THROW(backend.createUser("technician", "two@example.com", "12345"));
    EXPECT_EQ(backend.sql("SELECT count(*) FROM auth.users").scalar(), "1");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM public.profiles").scalar(), "1");
}
