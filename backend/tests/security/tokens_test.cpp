/*
 * Checks how bad tokens are refused, first through HTTP requests to a test backend and then on the
 * identity resolver itself. The first test alters the claims or the signature of one real
 * session's token and sends the results, with a few bad headers, to four interfaces. The second
 * signs a token of its own and passes the time in with each call, so expiry is tested without
 * waiting. Its calls build on each other, because a token remembered from one call may be met
 * again in the next.
 */
#include "auth/identity.h"
#include "auth/jwt.h"
#include "support/backend_testing.h"

#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Base64url without padding, the form a JWT's parts are written in. It is needed to put together
// by hand the tokens that the signing helpers wouldn't produce.
QByteArray b64(const QByteArray& data) { return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); }

// One way to present a bad credential. The headers are sent exactly as given, so an attempt that
// is about the bearer token has to bring a good apikey itself.
struct Attempt {
    const char* name;
    Headers headers;
    const char* text;  // what the reply must say
};

// Where a token is checked, and how each interface phrases the failure.
struct Target {
    const char* method;
    const char* path;
    QByteArray body;
};

// Joins the three fields a reason may stand in, so one check serves every interface. A missing
// field is left empty: a reply with just msg reads "||JWT expired".
QString replyText(const Response& r)
{
    const QJsonObject o = r.json().toObject();
    return o.value("message").toString() + "|" + o.value("error").toString() + "|" + o.value("msg").toString();
}

} // namespace

TEST(SecurityTokens, BadTokensGetTheTextsTheProgramTellsApart)
{
    TestBackend backend;
    const TestUser user = backend.createUser("technician");
    const Session session = backend.signIn(user);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Starting from a real session's claims means each altered token is wrong only in what was
    // changed, not for an unknown user or session.
    QJsonObject claims = tokenClaims(session.accessToken);

    QJsonObject expiredClaims = claims;
    expiredClaims["exp"] = double(now - 60);
    const QByteArray expired = backend.signToken(expiredClaims);
    const QByteArray otherSecret = backend::jwt::sign(claims, "another-secret-of-at-least-32-bytes!!");
    // Wrong in two ways, and the expected text is "Invalid token": the signature has to be judged
    // before the expiry, or a token signed with another secret would be answered as merely
    // expired.
    const QByteArray forgedAndExpired = backend::jwt::sign(expiredClaims, "another-secret-of-at-least-32-bytes!!");
    // Ends in a dot with nothing after it, the form of an unsigned token: three parts, the last
    // one empty.
    const QByteArray algNone = b64(R"({"alg":"none","typ":"JWT"})") + "." +
                               b64(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".";
    QJsonObject elevated = claims;
    elevated["role"] = "service_role";
    const QList<QByteArray> parts = session.accessToken.split('.');
    // Keeps the old signature, which was made over the old payload, so raising the role to
    // service_role breaks it.
    const QByteArray tampered = parts[0] + "." + b64(QJsonDocument(elevated).toJson(QJsonDocument::Compact)) + "." + parts[2];
    QJsonObject superuser = claims;
    superuser["role"] = "postgres";
    // Signed with the backend's own secret, so the signature holds and the role alone must get it
    // refused.
    const QByteArray wrongRole = backend.signToken(superuser);

    const QByteArray anon = backend.anonKey();
    // The user's token as apikey is properly signed and still in date, so a good signature alone
    // must not make a key. The Basic attempt also carries a good token, under the wrong scheme.
    const Attempt attempts[] = {
        {"no apikey", {{"Authorization", "Bearer " + session.accessToken}}, "No API key found in request"},
        {"forged apikey", {{"apikey", otherSecret}}, "Invalid API key"},
        {"user token as apikey", {{"apikey", session.accessToken}}, "Invalid API key"},
        {"expired", {{"apikey", anon}, {"Authorization", "Bearer " + expired}}, "JWT expired"},
        {"other secret", {{"apikey", anon}, {"Authorization", "Bearer " + otherSecret}}, "Invalid token"},
        {"forged and expired", {{"apikey", anon}, {"Authorization", "Bearer " + forgedAndExpired}}, "Invalid token"},
        {"alg none", {{"apikey", anon}, {"Authorization", "Bearer " + algNone}}, "Invalid token"},
        {"tampered payload", {{"apikey", anon}, {"Authorization", "Bearer " + tampered}}, "Invalid token"},
        {"unknown role", {{"apikey", anon}, {"Authorization", "Bearer " + wrongRole}}, "Invalid token"},
        {"malformed", {{"apikey", anon}, {"Authorization", "Bearer abc.def"}}, "Invalid token"},
        {"not a bearer", {{"apikey", anon}, {"Authorization", "Basic " + session.accessToken}}, "Invalid token"},
    };
    const Target targets[] = {
        {"GET", "/rest/v1/buildings?select=id", {}},
        {"POST", "/rest/v1/rpc/anything", "{}"},
        {"POST", "/functions/v1/building-operations", R"({"action": "ping", "data": {}})"},
        {"GET", "/auth/v1/user", {}},
    };
    // Each of the 11 attempts goes to each of the 4 targets, 44 requests in all.
    for (const Target& t : targets) {
        for (const Attempt& a : attempts) {
            const Response r = backend.request(t.method, t.path, t.body, a.headers);
            EXPECT_EQ(r.status, 401) << t.path << " / " << a.name << ": " << r.body.toStdString();
            EXPECT_TRUE(replyText(r).contains(QString::fromUtf8(a.text)))
                << t.path << " / " << a.name << ": " << r.body.toStdString();
        }
    }
    // the table interface also names the expiry by its code, so the program refreshes
    const Response r = backend.request("GET", "/rest/v1/buildings", {}, {{"apikey", anon}, {"Authorization", "Bearer " + expired}});
    EXPECT_EQ(r.json().toObject().value("code").toString(), "PGRST301");
    // and the real token still works
    EXPECT_EQ(backend.request("GET", "/rest/v1/buildings?select=id", {}, backend.headersFor(session)).status, 200);
}

// Verified tokens are remembered per thread; what a token allows must still
// follow its expiry and the secret of the resolver that asks.
TEST(SecurityTokens, ARememberedTokenStillExpiresAndBelongsToItsSecret)
{
    const QByteArray secret = "first-secret-of-at-least-32-bytes-long";
    const QByteArray other = "second-secret-of-at-least-32-bytes-long";
    // Both resolvers are used on the same thread, so a token remembered for the first is there
    // when the second is asked about it.
    const backend::IdentityResolver first(secret);
    const backend::IdentityResolver second(other);
    const qint64 now = 2000000000;
    // Valid from 1999999990 and expired at 2000000060, measured from the fixed now.
    const QJsonObject claims{{"role", "authenticated"}, {"sub", "00000000-0000-4000-8000-00000000000a"},
                             {"session_id", "00000000-0000-4000-8000-00000000000b"},
                             {"nbf", double(now - 10)}, {"exp", double(now + 60)},
                             {"app_metadata", QJsonObject{{"role", "manager"}}}};
    const QByteArray token = backend::jwt::sign(claims, secret);

    enum class Outcome { Manager, Expired, Invalid };
    struct Use {
        const char* name;
        const backend::IdentityResolver* resolver;
        qint64 at;
        Outcome outcome;
    };
    // The order matters: the first use verifies the token, and the later ones meet it already
    // remembered. At now + 59 it has a second left; at now + 60 the time equals exp and counts as
    // expired; now - 11 is a second before nbf. The last use shows that a refusal doesn't spoil
    // the token for its own resolver.
    const Use uses[] = {
        {"first use", &first, now, Outcome::Manager},
        {"again", &first, now + 59, Outcome::Manager},
        {"at expiry", &first, now + 60, Outcome::Expired},
        {"other secret", &second, now, Outcome::Invalid},
        {"before its start", &first, now - 11, Outcome::Invalid},
        {"still valid after the refusals", &first, now, Outcome::Manager},
    };
    for (const Use& u : uses) {
        // Stays empty when no error is thrown. An empty optional equals no failure, so a token
        // accepted by mistake fails the Expired and Invalid checks.
        std::optional<backend::IdentityFailure> failure;
        backend::Identity identity;
        try {
            identity = u.resolver->fromToken(token, u.at);
        } catch (const backend::IdentityError& e) {
            failure = e.failure();
        }
        switch (u.outcome) {
        case Outcome::Manager:
            EXPECT_FALSE(failure) << u.name;
            // The role comes from app_metadata; the token's outer role is "authenticated".
            EXPECT_EQ(identity.appRole, "manager") << u.name;
            EXPECT_TRUE(identity.isUser()) << u.name;
            break;
        case Outcome::Expired:
            EXPECT_EQ(failure, backend::IdentityFailure::Expired) << u.name;
            break;
        case Outcome::Invalid:
            EXPECT_EQ(failure, backend::IdentityFailure::Invalid) << u.name;
            break;
        }
    }
}
