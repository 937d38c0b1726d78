/*
 * Sends edge function calls to a test backend, and to a canned HTTP server where the exact content
 * type and body matter, and compares both the result map and the requests that left the client.
 * Going out, the service chooses the bearer and the role header and may refresh the session first.
 * Coming back, it sorts replies into successes, refusals, ended sessions and calls without an
 * answer. Injected faults stay in the server until they are cleared or replaced, so retries meet
 * them again. restoreSession replaces the client, so services and spies are made after it.
 */
#include "canned_http_server.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/session_storage.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "support/transfer_timeout.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include "functions/fault_injection.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>

namespace {

using backend::testing::TestBackend;
using backend::testing::TestUser;

// The action matters to the tests: injected faults are matched by the function's name together
// with "ping".
const QJsonObject kPing{{"action", "ping"}, {"data", QJsonObject()}};
const QString kFunction = QStringLiteral("building-operations");

// What left the client: the requests' paths and their headers.
struct Traffic {
    QSignalSpy spy;
    // Counting starts here, so requests sent before the object is built, such as those of a
    // sign-in, are left out.
    explicit Traffic(BackendClient& client) : spy(&client, &BackendClient::requestSent) {}

    // The index must lie below spy.size(); there is no check for it here.
    QNetworkRequest at(int i) const { return spy.at(i).at(0).value<QNetworkRequest>(); }
    // Finds the text anywhere in the path, while lastFunctionCall wants it at the start.
    int count(const QString& pathPart) const
    {
        int n = 0;
        for (int i = 0; i < spy.size(); ++i)
            n += at(i).url().path().contains(pathPart) ? 1 : 0;
        return n;
    }
    // Searches from the newest request backwards, since the service may also have sent token
    // refreshes. With no function call on record the answer is an empty request, whose headers all
    // read as empty.
    QNetworkRequest lastFunctionCall() const
    {
        for (int i = int(spy.size()) - 1; i >= 0; --i)
            if (at(i).url().path().startsWith(QLatin1String("/functions/v1/")))
                return at(i);
        return {};
    }
};

class EdgeFunctionTest : public ::testing::Test {
protected:
    // The order of these members matters. makeClient reads the server and the storage, and
    // createUser needs the server, so both stand above what uses them. Destruction runs the other
    // way round, so the client goes before the server.
    TestBackend server;
    // Shared with each client made here, so the session survives when a client is replaced;
    // restoreSession depends on that.
    std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
    std::unique_ptr<BackendClient> client = makeClient();
    TestUser manager = server.createUser(QStringLiteral("manager"));
    TestUser technician = server.createUser(QStringLiteral("technician"));

    std::unique_ptr<BackendClient> makeClient()
    {
        return std::make_unique<BackendClient>(server.baseUrl(), QString::fromLatin1(server.anonKey()),
                                               BackendClientOptions{false, true}, storage);
    }

    void signIn(const TestUser& user)
    {
        test::waitFor(client->auth().signInWithPassword(user.email, user.password));
    }

    // Rewrites the remembered session (its expiry or tokens) and starts a
    // client over it, as a restarted program would.
    void restoreSession(const std::function<void(QJsonObject&)>& change)
    {
        // Needs a session already stored under this key, so signIn has to come first.
        const QString key = client->auth().storageKey();
        QJsonObject session = QJsonDocument::fromJson(storage->read(key)->toUtf8()).object();
        change(session);
        // Written back before makeClient runs, because the new client takes its session from the
        // storage.
        storage->write(key, QString::fromUtf8(QJsonDocument(session).toJson()));
        client = makeClient();
    }

    QJsonObject call(EdgeFunctionService& edge, QMap<QString, QString> headers = {}, bool useAuthToken = true)
    {
        return test::waitFor(edge.callFunction(kFunction, kPing, headers, useAuthToken));
    }
};

TEST_F(EdgeFunctionTest, RoleHeaderComesFromTheTokenUnlessTheCallerFixesIt)
{
    signIn(manager);
    EdgeFunctionService edge(*client);
    struct Case {
        const char* name;
        QMap<QString, QString> headers;
        const char* wireRole;
    };
    // The caller's key is matched by its exact letters. "X-User-Role" is found and kept, while
    // "x-user-role" is not, so the token's role is set and is the one on the wire. Authorization
    // works the other way: the caller's value gives way to the session's token.
    const Case cases[] = {
        {"from the token", {}, "manager"},
        {"the caller's value is kept", {{"X-User-Role", "technician"}}, "technician"},
        {"a key in other letter case does not stop the token's role", {{"x-user-role", "technician"}}, "manager"},
        {"the caller's Authorization is replaced", {{"Authorization", "Bearer forged"}}, "manager"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so lastFunctionCall cannot pick up the request of the case before.
        Traffic traffic(*client);
        EXPECT_EQ(call(edge, c.headers), (QJsonObject{{"success", true}}));
        const QNetworkRequest sent = traffic.lastFunctionCall();
        EXPECT_EQ(sent.rawHeader("X-User-Role"), c.wireRole);
        EXPECT_EQ(sent.rawHeader("Authorization"), "Bearer " + client->auth().currentSession()->accessToken.toUtf8());
        EXPECT_EQ(sent.rawHeader("apikey"), server.anonKey());
        EXPECT_EQ(sent.rawHeader("Content-Type"), "application/json");
    }
}

TEST_F(EdgeFunctionTest, RoleCacheIsPerUserAndLastsFiveMinutes)
{
    QDateTime now = FirmTime::now();
    // The clock captures the variable by reference, so moving now ages the cached role without any
    // waiting.
    EdgeFunctionService edge(*client, [&now] { return now; });
    // Returns the header that really went out, not what the cache holds.
    const auto wireRole = [&] {
        Traffic traffic(*client);
        call(edge);
        return traffic.lastFunctionCall().rawHeader("X-User-Role");
    };

    signIn(manager);
    EXPECT_EQ(wireRole(), "manager");
    // another user within five minutes: the cached role is not theirs
    test::waitFor(client->auth().signOut());
    signIn(technician);
    EXPECT_EQ(wireRole(), "technician");

    // the role changes in the backend; a new token carries it, the cache not yet
    server.sql("UPDATE public.profiles SET role = 'manager' WHERE id = $1::uuid", {technician.id.toUtf8()});
    test::waitFor(client->auth().refreshSession());
    // The technician's role was cached at the call above. At 299 seconds the cache still answers
    // with the old role. One second later its age is 300, which already counts as expired, so the
    // role comes from the new token. The read at 299 did not start the five minutes again.
    now = now.addSecs(299);
    EXPECT_EQ(wireRole(), "technician");
    now = now.addSecs(1);
    EXPECT_EQ(wireRole(), "manager");

    server.sql("UPDATE public.profiles SET role = 'technician' WHERE id = $1::uuid", {technician.id.toUtf8()});
    test::waitFor(client->auth().refreshSession());
    // The entry made a moment ago, at 300 seconds, still says manager although the newest token
    // says technician. Only clearRoleCache makes the next call read the token again.
    EXPECT_EQ(wireRole(), "manager");
    edge.clearRoleCache();
    EXPECT_EQ(wireRole(), "technician");
}

TEST_F(EdgeFunctionTest, TokenWithoutRoleSendsNoRoleHeader)
{
    signIn(manager);
    // the session the sign-in opened, so that the token names a session that stands
    const QByteArray signedIn = client->auth().currentSession()->accessToken.toUtf8();
    // A JWT is three base64url parts joined by dots; part 1 is the payload, which holds the claims
    // as JSON.
    const QString sessionId =
        QJsonDocument::fromJson(QByteArray::fromBase64(signedIn.split('.').value(1), QByteArray::Base64UrlEncoding))
            .object()
            .value("session_id")
            .toString();
    // Signed by the server, so the backend accepts it. It does have a role claim, "authenticated",
    // and still no X-User-Role is expected: that claim is not taken for the user's role.
    const QByteArray bare = server.signToken(QJsonObject{{"sub", manager.id},
                                                         {"session_id", sessionId},
                                                         {"role", "authenticated"},
                                                         {"exp", QDateTime::currentSecsSinceEpoch() + 3600}});
    // Only the access token is swapped. The stored expiry stays as the sign-in left it, so the
    // call has no reason to refresh and replace the bare token.
    restoreSession([&](QJsonObject& s) { s["access_token"] = QString::fromLatin1(bare); });
    EdgeFunctionService edge(*client);
    Traffic traffic(*client);
    EXPECT_EQ(call(edge)["success"], true);
    EXPECT_FALSE(traffic.lastFunctionCall().hasRawHeader("X-User-Role"));
    // Also shows that a function call was found at all, since an empty request would pass the
    // check for the missing header.
    EXPECT_EQ(traffic.lastFunctionCall().rawHeader("Authorization"), "Bearer " + bare);
}

TEST_F(EdgeFunctionTest, WithoutTheAuthTokenNothingIsRefreshedOrAdded)
{
    signIn(manager);
    // eight minutes left: an ordinary call would refresh first
    restoreSession([](QJsonObject& s) { s["expires_at"] = QDateTime::currentSecsSinceEpoch() + 480; });
    EdgeFunctionService edge(*client);
    server.faults().failAction(kFunction, "ping", "Function refused the call", 401);
    Traffic traffic(*client);
    QElapsedTimer elapsed;
    elapsed.start();
    const QJsonObject result = call(edge, {}, false);
    EXPECT_LT(elapsed.elapsed(), 1500) << "no wait for the automatic refresh";
    EXPECT_EQ(result["error"], "Authorization failed: 401");
    // With useAuthToken off, this flag follows the session: false while the client still has one,
    // true after the sign-out below, for the same 401.
    EXPECT_EQ(result["requiresReauth"], false);
    EXPECT_EQ(result["details"].toObject()["error"], "Function refused the call");
    // A single request means that there was neither a refresh before the call nor a retry after
    // the 401.
    ASSERT_EQ(traffic.spy.size(), 1);
    EXPECT_FALSE(traffic.at(0).hasRawHeader("X-User-Role"));
    // the backend client's own bearer: the session's token
    EXPECT_EQ(traffic.at(0).rawHeader("Authorization"),
              "Bearer " + client->auth().currentSession()->accessToken.toUtf8());

    // signed out, the same refusal asks for a new sign-in
    test::waitFor(client->auth().signOut());
    // The fault set above has not been cleared, so this call meets the same refusal.
    const QJsonObject signedOut = call(edge, {}, false);
    EXPECT_EQ(signedOut["error"], "Authorization failed: 401");
    EXPECT_EQ(signedOut["requiresReauth"], true);
}

TEST_F(EdgeFunctionTest, UnauthorizedRepliesByTheirBody)
{
    struct Case {
        const char* name;
        int status;
        const char* message;
        int refreshes;
        // The first call plus one more after each refresh: 1 + 3 = 4, or just 1 when the reply
        // ends the session at once.
        int posts;
        QString error;
    };
    // The words of the body decide, not the status: a 403 about a missing sub claim ends the
    // session, while a 403 with other words is retried. Letter case counts, so "invalid token"
    // goes through all the retries, whereas "Invalid token" in ForgedTokenAsksForANewSignIn stops
    // at once.
    const Case cases[] = {
        {"session-related 403", 403, "token has missing sub claim", 0, 1, "Session expired - re-authentication required"},
        {"Authentication required", 401, "Authentication required", 0, 1, "Session expired - re-authentication required"},
        {"small letters only are not session-related", 401, "invalid token", 3, 4, "Max authentication retries reached"},
        {"an unrelated refusal", 403, "Function refused the call", 3, 4, "Max authentication retries reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done before Traffic is built, so the sign-in's own requests stay out of the refresh
        // count.
        signIn(manager);
        EdgeFunctionService edge(*client);
        // A new fault for the same function and action takes the place of the earlier one. The
        // second case gets its own words although the first leaves the loop before clearAll.
        server.faults().failAction(kFunction, "ping", c.message, c.status);
        Traffic traffic(*client);
        LogCapture log;
        QElapsedTimer elapsed;
        elapsed.start();
        const QJsonObject result = call(edge);
        EXPECT_EQ(result["error"], c.error);
        EXPECT_EQ(result["requiresReauth"], true);
        EXPECT_EQ(traffic.count("/auth/v1/token"), c.refreshes);
        EXPECT_EQ(traffic.count("/functions/v1/"), c.posts);
        if (c.refreshes == 0) {
            EXPECT_EQ(result["details"].toObject()["error"], c.message);
            continue;
        }
        // After the last retry the details hold a general sentence, no longer the function's
        // words.
        EXPECT_EQ(result["details"], (QJsonObject{{"message", "Authentication failed after multiple attempts"}}));
        // Each attempt waits 500 ms, refreshes the token and posts again. The refreshes succeed
        // but the fault remains, so all three waits are spent.
        EXPECT_GE(elapsed.elapsed(), 1500) << "three waits of 500 ms";
        for (int attempt = 1; attempt <= 3; ++attempt) {
            EXPECT_TRUE(log.contains(QStringLiteral("EdgeFunctionService - Trying to refresh token (attempt %1)").arg(attempt)));
            EXPECT_TRUE(log.contains(
                QStringLiteral("EdgeFunctionService - Token refreshed, retrying function call (attempt %1)").arg(attempt)));
        }
        EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] EdgeFunctionService - Max retries reached (3)")));
        server.faults().clearAll();
    }
}

TEST_F(EdgeFunctionTest, ForgedTokenAsksForANewSignIn)
{
    signIn(manager);
    // The refresh token in the session is left alone, so a refresh would be possible; the count of
    // 0 below shows that none is tried.
    restoreSession([](QJsonObject& s) { s["access_token"] = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.Zm9yZ2Vk"); });
    EdgeFunctionService edge(*client);
    Traffic traffic(*client);
    const QJsonObject result = call(edge);
    EXPECT_EQ(result["error"], "Session expired - re-authentication required");
    EXPECT_EQ(result["requiresReauth"], true);
    // These are the backend's own words, no fault is injected here. They count as session-related,
    // which is why the retries are skipped.
    EXPECT_EQ(result["details"].toObject()["error"], "Invalid token");
    EXPECT_EQ(traffic.count("/auth/v1/token"), 0);
}

TEST_F(EdgeFunctionTest, RefusedRefreshEndsTheRetries)
{
    signIn(manager);
    EdgeFunctionService edge(*client);
    server.faults().failAction(kFunction, "ping", "Function refused the call", 401);
    // Has to follow the sign-in, whose refresh token it revokes. The first post still goes out,
    // its 401 leads to a refresh, and the refusal of that refresh ends the loop instead of using
    // up the three attempts.
    server.sql("UPDATE auth.refresh_tokens SET revoked = true");
    const QJsonObject result = call(edge);
    EXPECT_EQ(result["error"], "Session expired - re-authentication required");
    EXPECT_EQ(result["requiresReauth"], true);
    // Only the start is compared, as the rest is the exception's own text.
    EXPECT_TRUE(result["details"].toObject()["message"].toString().startsWith("Token refresh error: AuthException("))
        << QJsonDocument(result).toJson().toStdString();
}

TEST_F(EdgeFunctionTest, ExpiredTokenIsRefreshedUntilTwoHoursAfterExpiry)
{
    struct Case {
        int minutesAgo;
        bool refreshed;
        const char* logLine;
    };
    // The limit itself is already too late: 119 minutes (7140 s) is refreshed, 120 (7200 s) is
    // not. Time lost while the test runs only makes a session older, so the second case cannot
    // slip under the limit and the first has a minute to spare.
    const Case cases[] = {
        {119, true, "[INFO] EdgeFunctionService - Manual token refresh successful"},
        {120, false, "[WARNING] EdgeFunctionService - Session is completely invalid, requires re-authentication"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        signIn(manager);
        restoreSession([&](QJsonObject& s) {
            s["expires_at"] = QDateTime::currentSecsSinceEpoch() - 60 * c.minutesAgo;
        });
        // Read after restoreSession and before the call, since the call may replace it.
        const QString oldToken = client->auth().currentSession()->accessToken;
        EdgeFunctionService edge(*client);
        Traffic traffic(*client);
        LogCapture log;
        // the tokens themselves are still good, so the call succeeds either way
        EXPECT_EQ(call(edge)["success"], true);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join('\n').toStdString();
        EXPECT_EQ(traffic.count("/auth/v1/token"), c.refreshed ? 1 : 0);
        const QByteArray bearer = traffic.lastFunctionCall().rawHeader("Authorization");
        // Works in both directions: a refreshed call must carry a different bearer, and one
        // without a refresh must carry the old one.
        EXPECT_EQ(bearer == "Bearer " + oldToken.toUtf8(), !c.refreshed);
        test::waitFor(client->auth().signOut());
    }
}

TEST(EdgeFunctionReplyTest, EveryReplyBecomesAResultMap)
{
    CannedHttpServer peer;
    // Nobody signs in on this client, so what is tested is only how replies are read.
    BackendClient client(peer.url(), QStringLiteral("anon"), {false, false});
    EdgeFunctionService edge(client);
    struct Case {
        const char* name;
        int status;
        QByteArray type;
        QByteArray body;
        QJsonObject expected;
    };
    // The content type is looked at before the body: the same JSON object is a map under
    // application/json and a plain string under text/plain. Objects pass through as they are,
    // texts go under "message", and lists, numbers and raw bytes under "data". Bytes travel as
    // base64, so 01 02 becomes "AQI=".
    const Case cases[] = {
        {"an object", 200, "application/json", R"({"success":true,"buildings":[]})",
         {{"success", true}, {"buildings", QJsonArray()}}},
        {"a list", 200, "application/json; charset=utf-8", "[1,2]", {{"data", QJsonArray{1, 2}}}},
        {"empty JSON body", 200, "application/json", "", {{"message", ""}}},
        {"a JSON text", 201, "application/json", R"("hazır")", {{"message", "hazır"}}},
        {"a number", 200, "application/json", "7", {{"data", 7}}},
        {"plain text holding JSON", 200, "text/plain", R"({"success":true})", {{"message", R"({"success":true})"}}},
        {"no content type", 200, "", "tamam", {{"message", "tamam"}}},
        {"raw bytes", 200, "application/octet-stream", "\x01\x02", {{"data", "AQI="}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the call, because the server answers with whatever reply was given to it
        // last.
        peer.reply(c.status, c.type, c.body);
        EXPECT_EQ(test::waitFor(edge.callFunction(kFunction, kPing)), c.expected);
    }

    peer.reply(500, "text/plain", "boom");
    LogCapture log;
    const QJsonObject failed = test::waitFor(edge.callFunction(kFunction, kPing));
    // a 5xx is no answer: the sentence the user reads, and the flag callers decide on
    EXPECT_EQ(failed, (QJsonObject{{"error", NoAnswerText::serverFailure(500)}, {"noAnswer", true}}));
    EXPECT_TRUE(EdgeFunctionService::isNoAnswerResult(failed));
    EXPECT_TRUE(log.contains("[ERROR] EdgeFunctionService - Error invoking function building-operations"));
    EXPECT_TRUE(log.contains("[ERROR] EdgeFunctionService - Error details: FunctionException(status: 500"));
    // a refusal is an answer: with a 4xx it reads like one with a 200, in its own words
    struct Refusal {
        const char* name;
        int status;
        QByteArray type;
        QByteArray body;
        QJsonObject expected;
    };
    // Each refusal ends up with success false, the HTTP status and a text under "error". That text
    // is the body's error if it is a string, the message inside it if it is an object, otherwise
    // the top-level message or the plain text. Other fields stay, so {"message":"zaten var"} keeps
    // its message and gains an error with the same words.
    const Refusal refusals[] = {
        {"the function's words", 400, "application/json", R"({"success":false,"error":"hayır","code":"x"})",
         {{"success", false}, {"error", "hayır"}, {"code", "x"}, {"status", 400}}},
        {"a message only", 409, "application/json", R"({"message":"zaten var"})",
         {{"success", false}, {"error", "zaten var"}, {"message", "zaten var"}, {"status", 409}}},
        {"a nested error", 422, "application/json", R"({"error":{"message":"eksik alan"}})",
         {{"success", false}, {"error", "eksik alan"}, {"status", 422}}},
        {"plain text", 404, "text/plain", "Bulunamadı", {{"success", false}, {"error", "Bulunamadı"}, {"status", 404}}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        peer.reply(r.status, r.type, r.body);
        const QJsonObject refused = test::waitFor(edge.callFunction(kFunction, kPing));
        EXPECT_EQ(refused, r.expected);
        EXPECT_FALSE(EdgeFunctionService::isNoAnswerResult(refused));
    }

    BackendClient unreachable(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {false, false});
    EdgeFunctionService offline(unreachable);
    const QJsonObject unanswered = test::waitFor(offline.callFunction(kFunction, kPing));
    // Has the same shape as the result of a 500, with another sentence. A failed connection
    // therefore reaches the caller as a map and not as an exception.
    EXPECT_EQ(unanswered, (QJsonObject{{"error", NoAnswerText::unreachable}, {"noAnswer", true}}));
}

// The one decision every fallback stands on, against the real backend: only a
// call that got no answer may be routed around; a refusal, with a 200 or a
// 4xx, is final and carries the function's own words.
TEST_F(EdgeFunctionTest, OnlyACallWithoutAnAnswerMayFallBack)
{
    signIn(manager);
    EdgeFunctionService edge(*client);
    struct Case {
        const char* name;
        int status; // 0: the function answers after the caller gave up waiting
        bool noAnswer;
        // What refusalText must return: the function's own words for a refusal, a general sentence
        // for a 5xx, whose body is not passed on.
        QString error;
    };
    const Case cases[] = {
        {"a refusal with 200", 200, false, "Bu işlem için yetkiniz yok"},
        {"a refusal with 400", 400, false, "Bu işlem için yetkiniz yok"},
        {"a refusal with 404", 404, false, "Bu işlem için yetkiniz yok"},
        {"a server failure", 500, true, NoAnswerText::serverFailure(500)},
        {"a gateway failure", 503, true, NoAnswerText::serverFailure(503)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.faults().failAction(kFunction, "ping", "Bu işlem için yetkiniz yok", c.status);
        const QJsonObject result = call(edge);
        EXPECT_EQ(EdgeFunctionService::isNoAnswerResult(result), c.noAnswer);
        // The two helpers must be exact opposites. An answer is not yet a success: the refusal
        // with 200 is answered, and succeeded is still false for it.
        EXPECT_EQ(EdgeReply::answered(result), !c.noAnswer);
        // "yedek" is the text for a result without words of its own. It appears in no case,
        // because each result here has an error.
        EXPECT_EQ(EdgeFunctionService::refusalText(result, "yedek"), c.error);
        EXPECT_FALSE(EdgeReply::succeeded(result));
        server.faults().clearAll();
    }

    // a function that hangs: the caller stops waiting, and whatever it would
    // have said, a refusal too, never reached him
    {
        // Shorter than the 2500 ms the function is held back, so the caller gives up first. The
        // inner block keeps this time-out away from the checks after it.
        const test::ShortTransferTimeout timeout(std::chrono::milliseconds(800));
        // The status makes no difference, since it never arrives: 400 and 500 both end in the
        // time-out sentence.
        for (const int status : {400, 500}) {
            SCOPED_TRACE(status);
            server.faults().failAction(kFunction, "ping", "Bu işlem için yetkiniz yok", status,
                                       std::chrono::milliseconds(2500));
            const QJsonObject hung = call(edge);
            EXPECT_TRUE(EdgeFunctionService::isNoAnswerResult(hung));
            EXPECT_FALSE(EdgeReply::answered(hung));
            EXPECT_EQ(EdgeFunctionService::refusalText(hung, "yedek"), NoAnswerText::timedOut);
        }
        // a refusal inside the time-out stays one
        server.faults().failAction(kFunction, "ping", "Bu işlem için yetkiniz yok", 400);
        EXPECT_FALSE(EdgeFunctionService::isNoAnswerResult(call(edge)));
        server.faults().clearAll();
    }

    // nobody listening: no answer
    BackendClient unreachable(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {false, false});
    EdgeFunctionService offline(unreachable);
    // This client has no session, so the call goes out without asking for the auth token; the
    // missing answer is reported in the same way.
    const QJsonObject lost = test::waitFor(offline.callFunction(kFunction, kPing, {}, false));
    EXPECT_TRUE(EdgeFunctionService::isNoAnswerResult(lost));
    EXPECT_FALSE(EdgeReply::answered(lost));
}

} // namespace
