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
    Firm f;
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
    Firm f;
    const Session signedOut = f.b.signIn(f.tech);
    const Session other = f.b.signIn(f.tech);  // his session on another device
    PhoenixClient socket(f.b);
    ASSERT_EQ(socket.join("realtime:buildings", changesOf("buildings"), signedOut.accessToken)["payload"]["status"],
              "ok");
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
    Firm f;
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
    ASSERT_EQ(customers().json()["success"], true);
    ASSERT_EQ(phones().json().toArray().size(), 1);

    const Response demoted = f.b.request("PATCH", "/rest/v1/profiles?id=eq." + f.tech.id,
                                         json({{"role", "buildingManager"}}), f.b.headersFor(f.managerSession));
    ASSERT_LT(demoted.status, 300) << demoted.body.toStdString();
    ASSERT_EQ(f.value("SELECT role FROM public.profiles WHERE id = $1::uuid", {f.tech.id.toUtf8()}), "buildingManager");

    // the token still says technician; the server goes by the profile
    EXPECT_NE(customers().json()["success"], true) << customers().body.toStdString();
    EXPECT_TRUE(phones().json().toArray().isEmpty()) << phones().body.toStdString();
    EXPECT_EQ(nextError(socket, "realtime:buildings"), "Invalid JWT Token: the account's rights have changed");
    // his session goes on: a refresh hands him a token of the new role
    const Response refreshed = f.refresh(s);
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(tokenClaims(refreshed.json()["access_token"].toString().toUtf8()).value("app_metadata")["role"],
              "buildingManager");
}
