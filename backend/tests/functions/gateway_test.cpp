/*
 * Posts JSON to the backend's function gateway and checks what it does around actions: routing,
 * error replies, identity, roles, injected faults and large bodies. A test starts its own
 * TestBackend, and those that need controlled handlers call addProbe first, which registers a
 * function whose actions report the caller, demand a role, throw, or read rows. Requests then go
 * through post with headers that are either anonymous or taken from a signed-in session, and the
 * reply's status and JSON body are compared. Faults set on a backend stay in force until cleared,
 * so the order of steps inside the fault test matters.
 */
#include "functions/sql_json.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The default of 30 seconds suits small bodies; the large upload test passes its own longer limit.
Response post(TestBackend& backend, const QString& function, const QByteArray& body, const Headers& headers,
              int timeoutMs = 30000)
{
    return backend.request("POST", "/functions/v1/" + function, body, headers, timeoutMs);
}

// Ping is the one action these tests expect to work with the anonymous key, so this body serves
// wherever no session should matter.
const QByteArray kPing = R"({"action": "ping", "data": {}})";

// A function of the test's own, to show what the gateway does around actions.
void addProbe(TestBackend& backend)
{
    backend::EdgeFunction probe(QStringLiteral("probe-operations"));
    backend::Action whoami;
    // Identity comes from call.identity while echo comes from call.data, so one reply shows both
    // what the gateway established and what the caller merely sent.
    whoami.handler = [](backend::FunctionCall& call) {
        return backend::success({{"userId", call.identity.userId},
                                 {"role", call.identity.appRole},
                                 {"echo", call.data.value("value")}});
    };
    probe.action(QStringLiteral("whoami"), whoami);
    backend::Action managersOnly;
    // The only probe action with a role list. The others leave it empty, and a technician can call
    // whoami that way.
    managersOnly.roles = {QStringLiteral("manager")};
    managersOnly.handler = [](backend::FunctionCall&) { return backend::success({{"done", true}}); };
    probe.action(QStringLiteral("managersOnly"), managersOnly);
    backend::Action refuse;
    // The return type must be spelled out: a lambda that only throws would deduce void, unlike the
    // other handlers, which return an object.
    refuse.handler = [](backend::FunctionCall&) -> QJsonObject { throw backend::FunctionError(QStringLiteral("Bina bulunamadı"), 404); };
    probe.action(QStringLiteral("refuse"), refuse);
    backend::Action users;
    users.handler = [](backend::FunctionCall& call) {
        // The role is bound as $1 and not pasted into the SQL, so request data can't change the
        // statement.
        return backend::success({{"users", backend::jsonRows(call.db, "SELECT id, role, is_active, created_at FROM profiles "
                                                                       "WHERE role = $1 ORDER BY name",
                                                             {call.data.value("role").toString().toUtf8()})}});
    };
    probe.action(QStringLiteral("users"), users);
    // Registration comes last, once the probe has its four actions.
    backend.server().registerFunction(probe);
}
} // namespace

TEST(FunctionGateway, EveryFunctionOfTheProgramAnswersPing)
{
    TestBackend backend;
    const QStringList names{
        "building-operations", "contract-operations", "customer-operations", "elevator-operations",
        "issue-operations", "maintenance-operations", "manager-operations", "periodic-operations",
        "photo-operations", "report-operations", "system-configuration-operations", "technician-notes-operations",
        "media-operations", "chat-operations", "coordinate-operations", "message-template-operations",
        "technician-location-operations", "bulk-import-operations", "upload-contract-file",
        "send-push-notifications", "google-maps-operations"};
    for (const QString& name : names) {
        // the start-up probe sends the anonymous key, no user token
        const Response r = post(backend, name, kPing, backend.anonHeaders());
        EXPECT_EQ(r.status, 200) << name.toStdString() << ": " << r.body.toStdString();
        // Comparing the whole object means that an extra member in the ping reply fails the test
        // as well as a missing one.
        EXPECT_EQ(r.json().toObject(), (QJsonObject{{"success", true}})) << name.toStdString();
    }
    // This function also accepts the action's name under "operation". The loop above already
    // pinged it with "action", so both keys are covered.
    EXPECT_EQ(post(backend, "google-maps-operations", R"({"operation": "ping"})", backend.anonHeaders()).status, 200);
}

TEST(FunctionGateway, FailuresCarrySuccessFalseAndAnError)
{
    TestBackend backend;
    addProbe(backend);
    // A signed-in manager is used so that a missing token or role can't produce the error before
    // the failure being tested.
    const Session manager = backend.signIn(backend.createUser("manager"));
    // The last two malformed bodies differ on purpose: one is cut-off JSON, the other is valid
    // JSON whose top level is an array. Both must give the same message, while an object without
    // an action gets its own.
    const struct {
        const char* function;
        QByteArray body;
        int status;
        const char* error;
    } cases[] = {
        {"no-such-operations", kPing, 404, "Requested function was not found"},
        {"building-operations", R"({"action": "teleport", "data": {}})", 400, "Unknown action: teleport"},
        {"building-operations", R"({"data": {}})", 400, "Missing action"},
        {"building-operations", R"({"action": "ping", )", 400, "Invalid JSON body: expected an object"},
        {"building-operations", R"([1, 2])", 400, "Invalid JSON body: expected an object"},
        {"probe-operations", R"({"action": "refuse"})", 404, "Bina bulunamadı"},
    };
    for (const auto& c : cases) {
        const Response r = post(backend, c.function, c.body, backend.headersFor(manager));
        EXPECT_EQ(r.status, c.status) << c.function << " " << c.body.toStdString();
        // Comparing with QJsonValue(false) is stricter than toBool(), which would also return
        // false if the member were missing.
        EXPECT_EQ(r.json().toObject().value("success"), QJsonValue(false)) << r.body.toStdString();
        // The expected text is held as UTF-8 bytes, and the Turkish message has letters outside
        // ASCII, so it is decoded explicitly before comparing.
        EXPECT_EQ(r.json().toObject().value("error").toString(), QString::fromUtf8(c.error)) << r.body.toStdString();
    }
    // The function exists, so 405 here is about the method and not the route.
    EXPECT_EQ(backend.request("GET", "/functions/v1/building-operations", {}, backend.anonHeaders()).status, 405);
}

TEST(FunctionGateway, CallerComesFromTheTokenOnly)
{
    TestBackend backend;
    addProbe(backend);
    const TestUser tech = backend.createUser("technician");
    const Session session = backend.signIn(tech);

    // The body claims another userId and the request adds a manager role header. Neither may show
    // up in the reply; only value, which the handler reads from the data, comes back.
    const QByteArray whoami = json({{"action", "whoami"}, {"data", QJsonObject{{"value", "ş"}, {"userId", "someone-else"}}}});
    const QJsonObject me = post(backend, "probe-operations", whoami,
                                backend.headersFor(session) + Headers{{"X-User-Role", "manager"}})
                               .json()
                               .toObject();
    EXPECT_EQ(me.value("userId").toString(), tech.id);
    EXPECT_EQ(me.value("role").toString(), "technician");
    EXPECT_EQ(me.value("echo").toString(), QStringLiteral("ş"));

    // The same forged header is tried against an action that really checks the role.
    const Response refused = post(backend, "probe-operations", R"({"action": "managersOnly"})",
                                  backend.headersFor(session) + Headers{{"X-User-Role", "manager"}});
    EXPECT_EQ(refused.status, 400) << "a role refusal must not look like a bad token (the program would retry)";
    EXPECT_EQ(refused.json().toObject().value("success"), QJsonValue(false));

    // actions other than ping need a signed-in user
    const Response anonymous = post(backend, "probe-operations", R"({"action": "whoami"})", backend.anonHeaders());
    // Compare with the refusal above: no user gives 401, a known user with the wrong role gives
    // 400.
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.json().toObject().value("error").toString(), "Authentication required");

    const Session boss = backend.signIn(backend.createUser("manager"));
    // A real manager gets through, which shows that the earlier refusal came from the role and not
    // from the request's form.
    EXPECT_EQ(post(backend, "probe-operations", R"({"action": "managersOnly"})", backend.headersFor(boss)).json()
                  .toObject().value("done"), QJsonValue(true));
}

TEST(FunctionGateway, HandlersAnswerRowsAsJson)
{
    TestBackend backend;
    addProbe(backend);
    const TestUser tech = backend.createUser("technician");
    const Session manager = backend.signIn(backend.createUser("manager"));
    const QJsonArray users = post(backend, "probe-operations", R"({"action": "users", "data": {"role": "technician"}})",
                                  backend.headersFor(manager)).json().toObject().value("users").toArray();
    // Only the technician may come back, although the manager was created too. ASSERT stops the
    // test here, because first() must not be called on an empty array.
    ASSERT_EQ(users.size(), 1);
    const QJsonObject row = users.first().toObject();
    EXPECT_EQ(row.value("id").toString(), tech.id);
    EXPECT_EQ(row.value("is_active"), QJsonValue(true));  // booleans stay booleans
    // The suffix shows that the timestamp is written in UTC with an explicit offset.
    EXPECT_TRUE(row.value("created_at").toString().endsWith("+00:00"));
}

TEST(FunctionGateway, InjectedFaultsFailChosenActions)
{
    TestBackend backend;
    addProbe(backend);
    const Session manager = backend.signIn(backend.createUser("manager"));
    // No status is given, and the reply is expected to be 500; the call further down passes 503
    // itself.
    backend.faults().failAction("probe-operations", "whoami", "Edge function unavailable");
    const Response failed = post(backend, "probe-operations", R"({"action": "whoami"})", backend.headersFor(manager));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json().toObject(), (QJsonObject{{"success", false}, {"error", "Edge function unavailable"}}));
    // other actions and functions are untouched
    EXPECT_EQ(post(backend, "probe-operations", kPing, backend.anonHeaders()).status, 200);

    // The star covers all actions of the function, so even ping fails.
    backend.faults().failAction("building-operations", "*", "down", 503);
    EXPECT_EQ(post(backend, "building-operations", kPing, backend.anonHeaders()).status, 503);
    // Clears the faults of both functions: whoami on the probe, failed by name earlier, must
    // answer again too.
    backend.faults().clearAll();
    EXPECT_EQ(post(backend, "building-operations", kPing, backend.anonHeaders()).status, 200);
    EXPECT_EQ(post(backend, "probe-operations", R"({"action": "whoami"})", backend.headersFor(manager)).status, 200);
}

TEST(FunctionGateway, TakesTheTextOfAHundredMebibyteVideo)
{
    TestBackend backend;
    QByteArray body = R"({"action": "ping", "data": {"fileBase64": ")";
    // Base64 turns each 3 bytes into 4 characters, and adding 2 before dividing rounds up. 100 MiB
    // is 104857600 bytes, so (104857600 + 2) / 3 = 34952534 groups, or 139810136 characters.
    body.append(QByteArray((100 * 1024 * 1024 + 2) / 3 * 4, 'A'));
    body.append("\"}}");
    // The body is read once into a buffer of its declared size: half a minute
    // on a very busy machine. Reading that copies it again and again takes
    // minutes and misses the deadline.
    const Response r = post(backend, "media-operations", body, backend.anonHeaders(), 150000);
    // Only the first 200 bytes are printed, so a failure can't flood the log with a huge reply.
    EXPECT_EQ(r.status, 200) << r.body.left(200).toStdString();
}
