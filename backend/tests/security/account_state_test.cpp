// An account's state counts on every path at once: a deactivated account is
// banned (no sign-in, no refresh) and the tokens of its sessions are refused
// at once on the table interface, procedures, edge actions, storage, the
// signed-in user and realtime; reactivation lets him sign in anew. A signed
// out session's token is refused alike, and a changed role takes effect
// without waiting for the token to run out.
#include "realtime/phoenix_client.h"
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace account_state_test {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

struct Firm {
    Firm() = default;
    explicit Firm(const TestBackend::Options& options) : b(options) {}

    TestBackend b;
    TestUser manager = b.createUser("manager", {}, {}, "Müdür Bey");
    TestUser tech = b.createUser("technician", {}, {}, "Teknisyen Ali",
                                 QJsonObject{{"phone", "05321112233"}, {"identity_number", "11111111110"}});
    TestUser customer = b.createUser("buildingManager", {}, {}, "Yönetici Ayşe",
                                     QJsonObject{{"phone", "05329998877"}, {"identity_number", "22222222220"}});
    Session managerSession = b.signIn(manager);

    QString value(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(b.sql(sql, params).scalar());
    }
    // The technician form's save: the account's active switch, through customer-operations updateUser.
    void setActive(const TestUser& who, bool active)
    {
        const QJsonObject data{{"id", who.id}, {"email", who.email}, {"name", who.name}, {"role", who.role},
                               {"isActive", active}};
        const Response r = b.request("POST", "/functions/v1/customer-operations",
                                     json({{"action", "updateUser"}, {"data", data}}), b.headersFor(managerSession));
        ASSERT_EQ(r.json()["success"], true) << r.body.toStdString();
    }
    Response signIn(const TestUser& who)
    {
        return b.request("POST", "/auth/v1/token?grant_type=password",
                         json({{"email", who.email}, {"password", who.password}}), b.anonHeaders());
    }
    Response refresh(const Session& s)
    {
        return b.request("POST", "/auth/v1/token?grant_type=refresh_token",
                         json({{"refresh_token", QString::fromLatin1(s.refreshToken)}}), b.anonHeaders());
    }
    // What the rows an old token might touch hold, whole.
    QString state()
    {
        return value("SELECT md5(concat_ws('|', (SELECT string_agg(t::text, ',' ORDER BY t::text) FROM "
                     "public.technician_notes t), (SELECT string_agg(p::text, ',' ORDER BY p::text) FROM public.profiles p), "
                     "(SELECT count(*) FROM storage.objects)))");
    }
};

// One thread and one database session for each kind of work: each request
// meets what the ones before it left in its session.
TestBackend::Options oneSessionEach()
{
    TestBackend::Options one;
    one.dbWorkers = 1;
    one.listeners = 1;
    one.realtimeCheckConnections = 1;
    return one;
}

// The names of the buildings a channel hears of until the one named last.
QStringList buildingsUntil(PhoenixClient& socket, const QString& topic, const QString& last)
{
    QStringList seen;
    while (!seen.contains(last)) {
        const QJsonObject m = socket.nextEvent(topic, "postgres_changes");
        if (m.isEmpty())
            return seen << "<none>";
        seen << m["payload"]["data"]["record"]["name"].toString();
    }
    return seen;
}

// Each path a token can take, with what counts as being let in.
struct Path {
    const char* name;
    std::function<Response(Firm&, const Session&)> call;
    std::function<bool(const Response&)> admitted;
};

const Path kPaths[] = {
    {"table read of the customers' phones",
     [](Firm& f, const Session& s) {
         return f.b.request("GET", "/rest/v1/profiles?select=phone,identity_number&role=eq.buildingManager", {},
                            f.b.headersFor(s));
     },
     [](const Response& r) { return r.status == 200 && !r.json().toArray().isEmpty(); }},
    {"table write of a note",
     [](Firm& f, const Session& s) {
         Headers h = f.b.headersFor(s);
         h.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
         return f.b.request("POST", "/rest/v1/technician_notes",
                            json({{"technician_id", s.userId}, {"title", "Not"}, {"content", "eski jeton"}}), h);
     },
     [](const Response& r) { return r.status < 300; }},
    {"procedure",
     [](Firm& f, const Session& s) {
         return f.b.request("POST", "/rest/v1/rpc/get_technicians_only", "{}", f.b.headersFor(s));
     },
     [](const Response& r) { return r.status == 200 && !r.json().toArray().isEmpty(); }},
    {"edge action",
     [](Firm& f, const Session& s) {
         return f.b.request("POST", "/functions/v1/customer-operations",
                            json({{"action", "getCustomers"}, {"data", QJsonObject()}}), f.b.headersFor(s));
     },
     [](const Response& r) { return r.status == 200 && r.json()["success"] == true; }},
    {"edge action whose own statements check the account",
     [](Firm& f, const Session& s) {
         return f.b.request("POST", "/functions/v1/building-operations",
                            json({{"action", "getAllBuildings"}, {"data", QJsonObject()}}), f.b.headersFor(s));
     },
     [](const Response& r) { return r.status == 200 && r.json()["success"] == true; }},
    {"storage upload",
     [](Firm& f, const Session& s) {
         Headers h = f.b.headersFor(s);
         h.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/jpeg")));
         static int n = 0;
         return f.b.request("POST", QStringLiteral("/storage/v1/object/issue-photos/note_1/%1.jpg").arg(++n), "\xFF\xD8\xFF jpeg", h);
     },
     [](const Response& r) { return r.status == 200; }},
    {"signed-in user",
     [](Firm& f, const Session& s) { return f.b.request("GET", "/auth/v1/user", {}, f.b.headersFor(s)); },
     [](const Response& r) { return r.status == 200; }},
};

// The message of the next error the server reports on a channel.
QString nextError(PhoenixClient& socket, const QString& topic)
{
    return socket
        .next([&](const QJsonObject& m) {
            return m["topic"].toString() == topic && m["event"].toString() == "system" &&
                   m["payload"]["status"].toString() == "error";
        })["payload"]["message"]
        .toString();
}

// Whether a fresh socket may join a table stream with the token.
bool realtimeJoins(Firm& f, const Session& s)
{
    PhoenixClient client(f.b);
    return client.join("realtime:check", changesOf("buildings"), s.accessToken)["payload"]["status"].toString() == "ok";
}

} // namespace account_state_test

TEST(AccountState, ADeactivatedAccountIsOutOnEveryPathAtOnceAndInAgainWhenReactivated)
{
    using namespace account_state_test;
    Firm f(oneSessionEach());
    const Session old = f.b.signIn(f.tech);
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.admitted(p.call(f, old))) << "an active technician is let in";
    }
    // a socket joined before the deactivation
    PhoenixClient socket(f.b);
    ASSERT_EQ(socket.join("realtime:buildings", changesOf("buildings"), old.accessToken)["payload"]["status"], "ok");

    f.setActive(f.tech, false);

    EXPECT_EQ(f.signIn(f.tech).json()["error_code"], "user_banned") << "the right password learns of the ban";
    EXPECT_EQ(f.refresh(old).status, 400);
    const QString before = f.state();
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        const Response r = p.call(f, old);
        EXPECT_FALSE(p.admitted(r)) << r.status << " " << r.body.toStdString();
        EXPECT_TRUE(r.status == 401 || r.status == 403) << r.status << " " << r.body.toStdString();
    }
    EXPECT_EQ(f.state(), before) << "the old token wrote nothing";
    EXPECT_EQ(nextError(socket, "realtime:buildings"), "Invalid JWT Token: the session has ended");
    EXPECT_FALSE(socket.nextEvent("realtime:buildings", "phx_close").isEmpty());
    EXPECT_FALSE(realtimeJoins(f, old));

    f.setActive(f.tech, true);
    const Response again = f.signIn(f.tech);
    ASSERT_EQ(again.status, 200) << again.body.toStdString();
    const Session fresh = f.b.signIn(f.tech);
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.admitted(p.call(f, fresh))) << "reactivated, he is let in anew";
        EXPECT_FALSE(p.admitted(p.call(f, old))) << "the session the deactivation ended stays ended";
    }
    EXPECT_TRUE(realtimeJoins(f, fresh));
}

TEST(AccountState, ADeactivatedCustomerOrManagerIsBannedAlikeWhateverPathDeactivatedHim)
{
    using namespace account_state_test;
    Firm f;
    const TestUser otherManager = f.b.createUser("manager");
    const struct {
        const char* name;
        const TestUser& who;
        QByteArray deactivation;
    } cases[] = {
        {"a customer, by the table interface", f.customer, "PATCH"},
        {"a manager, by the table interface", otherManager, "PATCH"},
        {"a customer, by the edge action", f.customer, "action"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = f.b.signIn(c.who);
        if (c.deactivation == "PATCH") {
            const Response r = f.b.request("PATCH", "/rest/v1/profiles?id=eq." + c.who.id, json({{"is_active", false}}),
                                           f.b.headersFor(f.managerSession));
            ASSERT_LT(r.status, 300) << r.body.toStdString();
        } else {
            f.setActive(c.who, false);
        }
        EXPECT_EQ(f.signIn(c.who).json()["error_code"], "user_banned");
        EXPECT_EQ(f.refresh(s).status, 400);
        EXPECT_EQ(f.b.request("GET", "/rest/v1/profiles?select=id", {}, f.b.headersFor(s)).status, 401);
        f.setActive(c.who, true);
        EXPECT_EQ(f.signIn(c.who).status, 200);
    }
}

TEST(AccountState, ASignedOutSessionsTokenIsRefusedOnEveryPath)
{
    using namespace account_state_test;
    Firm f(oneSessionEach());
    const Session signedOut = f.b.signIn(f.tech);
    const Session other = f.b.signIn(f.tech);  // his session on another device
    PhoenixClient socket(f.b);
    ASSERT_EQ(socket.join("realtime:buildings", changesOf("buildings"), signedOut.accessToken)["payload"]["status"],
              "ok");
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.admitted(p.call(f, signedOut))) << "before the sign-out";
    }
    ASSERT_EQ(f.b.request("POST", "/auth/v1/logout", {}, f.b.headersFor(signedOut)).status, 204);

    const QString before = f.state();
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        const Response r = p.call(f, signedOut);
        EXPECT_FALSE(p.admitted(r)) << r.status << " " << r.body.toStdString();
    }
    EXPECT_EQ(f.state(), before) << "the signed-out token wrote nothing";
    for (const Path& p : kPaths) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.admitted(p.call(f, other))) << "his other session goes on";
    }
    EXPECT_EQ(nextError(socket, "realtime:buildings"), "Invalid JWT Token: the session has ended");
    EXPECT_FALSE(realtimeJoins(f, signedOut));
    EXPECT_TRUE(realtimeJoins(f, other));
}

TEST(AccountState, AChangedRoleTakesEffectWithTheTokenHeHolds)
{
    using namespace account_state_test;
    Firm f(oneSessionEach());  // the reads after the change meet what those before it found
    const Session s = f.b.signIn(f.tech);
    PhoenixClient socket(f.b);
    ASSERT_EQ(socket.join("realtime:buildings", changesOf("buildings"), s.accessToken)["payload"]["status"], "ok");
    // a staff action, and the other customers' rows
    const auto customers = [&] {
        return f.b.request("POST", "/functions/v1/customer-operations",
                           json({{"action", "getActiveBuildingManagers"}, {"data", QJsonObject()}}), f.b.headersFor(s));
    };
    const auto phones = [&] {
        return f.b.request("GET", "/rest/v1/profiles?select=id&role=eq.buildingManager&id=neq." + f.tech.id, {},
                           f.b.headersFor(s));
    };
    // staff only, a check its statements make where they decide the role
    const auto buildings = [&] {
        return f.b.request("POST", "/functions/v1/building-operations",
                           json({{"action", "getAllBuildings"}, {"data", QJsonObject()}}), f.b.headersFor(s));
    };
    ASSERT_EQ(customers().json()["success"], true);
    ASSERT_EQ(phones().json().toArray().size(), 1);
    ASSERT_EQ(buildings().json()["success"], true);
    ASSERT_EQ(buildings().json()["success"], true);  // as kept

    const Response demoted = f.b.request("PATCH", "/rest/v1/profiles?id=eq." + f.tech.id,
                                         json({{"role", "buildingManager"}}), f.b.headersFor(f.managerSession));
    ASSERT_LT(demoted.status, 300) << demoted.body.toStdString();
    ASSERT_EQ(f.value("SELECT role FROM public.profiles WHERE id = $1::uuid", {f.tech.id.toUtf8()}), "buildingManager");

    // the token still says technician; the server goes by the profile
    EXPECT_NE(customers().json()["success"], true) << customers().body.toStdString();
    EXPECT_TRUE(phones().json().toArray().isEmpty()) << phones().body.toStdString();
    const Response refused = buildings();
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["error"], "Permission denied: getAllBuildings is not allowed for this role")
        << refused.body.toStdString();
    EXPECT_EQ(nextError(socket, "realtime:buildings"), "Invalid JWT Token: the account's rights have changed");
    // his session goes on: a refresh hands him a token of the new role
    const Response refreshed = f.refresh(s);
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(tokenClaims(refreshed.json()["access_token"].toString().toUtf8()).value("app_metadata")["role"],
              "buildingManager");
}

// The server keeps what each database session's account check found; with
// one thread and one session for each kind of work, every request below
// meets what the ones before it kept. A change made in the database itself,
// by no path of ours, voids it for the very next request on every path.
TEST(AccountState, WhatTheServerKeptOfAnAccountIsVoidAtOnceWhateverChangedItInTheDatabase)
{
    using namespace account_state_test;
    const struct {
        const char* name;
        QByteArray change;  // $1 the account (or, bySession, the session)
        QByteArray undo;    // none: the session stays ended
        bool socketStays;   // the server hears of the change only through the checks
        bool bySession;
    } cases[] = {
        {"a ban", "UPDATE auth.users SET banned_until = 'infinity' WHERE id = $1::uuid",
         "UPDATE auth.users SET banned_until = NULL WHERE id = $1::uuid", true, false},
        {"a profile made inactive", "UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {}, false, false},
        {"an ended session", "UPDATE auth.sessions SET revoked_at = now() WHERE id = $1::uuid", {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Firm f(oneSessionEach());
        const Session s = f.b.signIn(f.tech);
        PhoenixClient socket(f.b);
        ASSERT_EQ(socket.join("realtime:buildings", changesOf("buildings"), s.accessToken)["payload"]["status"], "ok");
        // the manager's socket hears of each building after the check that also decided the technician's
        PhoenixClient witness(f.b);
        ASSERT_EQ(witness.join("realtime:buildings", changesOf("buildings"), f.managerSession.accessToken)["payload"]["status"],
                  "ok");
        for (int round = 0; round < 2; ++round)
            for (const Path& p : kPaths) {
                SCOPED_TRACE(p.name);
                ASSERT_TRUE(p.admitted(p.call(f, s)));
            }
        f.b.sql("INSERT INTO public.buildings (name) VALUES ('önce')");
        ASSERT_EQ(buildingsUntil(socket, "realtime:buildings", "önce"), QStringList{"önce"});

        const backend::PgParams who{(c.bySession ? s.sessionId : f.tech.id).toUtf8()};
        f.b.sql(c.change, who);
        const QString before = f.state();
        for (const Path& p : kPaths) {
            SCOPED_TRACE(p.name);
            const Response r = p.call(f, s);
            EXPECT_FALSE(p.admitted(r)) << r.status << " " << r.body.toStdString();
        }
        EXPECT_EQ(f.state(), before) << "nothing was written with the old answer";
        f.b.sql("INSERT INTO public.buildings (name) VALUES ('sırasında')");
        ASSERT_EQ(buildingsUntil(witness, "realtime:buildings", "sırasında"), (QStringList{"önce", "sırasında"}));
        if (c.undo.isEmpty())
            continue;

        f.b.sql(c.undo, who);
        for (const Path& p : kPaths) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(p.admitted(p.call(f, s))) << "undone, the session counts again";
        }
        if (c.socketStays) {
            f.b.sql("INSERT INTO public.buildings (name) VALUES ('sonra')");
            EXPECT_EQ(buildingsUntil(socket, "realtime:buildings", "sonra"), QStringList{"sonra"})
                << "the building made while he was out never reached him";
        }
    }
}

// The number a sign-out or ban moves is the account's own: while one account's
// sign-out has not committed yet, the others sign in, sign out and are
// deactivated without waiting for it, and his own new sign-in does not wait either.
TEST(AccountState, ASignOutStillOpenHoldsUpNoOtherAccountsSignInOrSignOut)
{
    using namespace account_state_test;
    Firm f;
    const Session tech = f.b.signIn(f.tech);
    const Session customer = f.b.signIn(f.customer);
    backend::PgConnection open(testClusterConninfo() + " dbname=" + f.b.databaseName().toUtf8());
    open.exec("BEGIN");
    open.exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1::uuid", {tech.sessionId.toUtf8()});

    EXPECT_EQ(f.signIn(f.manager).status, 200);
    EXPECT_EQ(f.signIn(f.tech).status, 200) << "a sign-in adds a session and moves no number";
    EXPECT_EQ(f.b.request("POST", "/auth/v1/logout", {}, f.b.headersFor(customer)).status, 204);
    f.setActive(f.customer, false);
    EXPECT_EQ(f.b.request("GET", "/auth/v1/user", {}, f.b.headersFor(tech)).status, 200)
        << "his sign-out counts once it commits";

    open.exec("COMMIT");
    EXPECT_EQ(f.b.request("GET", "/auth/v1/user", {}, f.b.headersFor(tech)).status, 403);
}
