/*
 * Checks who may read and change which rows, by comparing what signed-in users, the anonymous key
 * and the service key get from the table interface with what the database holds. Firm fills a
 * fresh backend with two customers' data, and the counts and names expected further down follow
 * from its inserts, so a row added there shifts them. Requests go through the server as a given
 * session, while b.sql() reads the tables directly to see what really changed. Two tests ask the
 * PostgreSQL catalog instead, so they cover new tables and functions without being edited.
 */
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace backend::testing;

namespace {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Two customers with a building, an elevator, a maintenance, an issue, a
// contract and a notification each; staff of each role.
struct Firm {
    TestUser manager, tech, otherTech, customerA, customerB;
    QString buildingA, buildingB;

    // The order follows the references: users first, then the buildings that name them as manager,
    // then the elevators in those buildings, then the maintenances and issues on those elevators.
    // The database makes the building ids, so they are kept for later requests, while the
    // elevators get the fixed ids E-A and E-B that the tests write straight into URLs.
    explicit Firm(TestBackend& b)
    {
        manager = b.createUser("manager");
        tech = b.createUser("technician");
        otherTech = b.createUser("technician");
        customerA = b.createUser("buildingManager");
        customerB = b.createUser("buildingManager");
        buildingA = b.sql("INSERT INTO buildings (name, manager_id) VALUES ('A Apt', $1) RETURNING id", {customerA.id.toUtf8()}).text(0, 0);
        buildingB = b.sql("INSERT INTO buildings (name, manager_id) VALUES ('B Apt', $1) RETURNING id", {customerB.id.toUtf8()}).text(0, 0);
        b.sql("INSERT INTO elevators (id, building_id, serial_number) VALUES ('E-A', $1, 'SA'), ('E-B', $2, 'SB')",
              {buildingA.toUtf8(), buildingB.toUtf8()});
        // $1 is used twice: both maintenances belong to tech, and otherTech has none.
        b.sql("INSERT INTO maintenances (elevator_id, technician_id) VALUES ('E-A', $1), ('E-B', $1)", {tech.id.toUtf8()});
        b.sql("INSERT INTO issues (elevator_id, title) VALUES ('E-A', 'a'), ('E-B', 'b')");
        b.sql("INSERT INTO contracts (customer_id, building_id, title) VALUES ($1, $2, 'ca'), ($3, $4, 'cb')",
              {customerA.id.toUtf8(), buildingA.toUtf8(), customerB.id.toUtf8(), buildingB.toUtf8()});
        // The manager gets no notification, which is why his count in WhoSeesWhichRows is 0.
        b.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'for a'), ($2, 'other', 'for b'), "
              "($3, 'other', 'for the tech')",
              {customerA.id.toUtf8(), customerB.id.toUtf8(), tech.id.toUtf8()});
        b.sql("INSERT INTO technician_notes (technician_id, title) VALUES ($1, 'mine'), ($2, 'theirs')",
              {tech.id.toUtf8(), otherTech.id.toUtf8()});
    }
};

// Counts the rows the session is shown. The status is checked here because a refusal's body is no
// array and would count as 0 rows, passing for a caller who simply sees nothing.
int rowCount(TestBackend& b, const Session& s, const QString& table)
{
    const Response r = b.request("GET", "/rest/v1/" + table + "?select=*", {}, b.headersFor(s));
    EXPECT_EQ(r.status, 200) << table.toStdString() << ": " << r.body.toStdString();
    return int(r.json().toArray().size());
}

// The row rules' caller id and app role: the server sets them beside the
// claims; claims set without them (by hand, in SQL) still decide alone.
TEST(SecurityRowRules, TheCallersIdAndRoleComeFromTheClaimsWhenNotSetBeside)
{
    TestBackend b;
    // No user with this id is created: the functions asked below answer from the request's
    // settings.
    const QByteArray id = "6f1c1c56-3c1f-4c55-9a52-0d0f6f4c9a11";
    // The claims hold two roles: "authenticated" at the top and "manager" inside app_metadata. The
    // app role expected below is the inner one.
    const QByteArray manager = json({{"sub", QString::fromUtf8(id)}, {"role", "authenticated"},
                                     {"app_metadata", QJsonObject{{"role", "manager"}}}});
    // sub and appRole are given together or not at all: the loop tests only sub and then reads
    // both.
    struct Case {
        const char* name;
        QByteArray claims;
        std::optional<QByteArray> sub, appRole;  // set beside the claims when given
        QByteArray uid, role;                     // "-" for none
    };
    const std::vector<Case> cases{
        {"claims alone", manager, std::nullopt, std::nullopt, id, "manager"},
        {"claims with both beside", manager, id, "manager", id, "manager"},
        {"claims with empty ones beside", manager, "", "", id, "manager"},
        {"anonymous claims", R"({"role":"anon"})", "", "", "-", "-"},
        {"no claims", "", std::nullopt, std::nullopt, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument of set_config, true, keeps a setting only until the transaction ends.
        // Without BEGIN each setting would be gone before the SELECT that reads it, and the
        // ROLLBACK keeps one case's claims from reaching the next. This relies on b.sql() staying
        // on one connection.
        b.sql("BEGIN");
        b.sql("SELECT set_config('request.jwt.claims', $1, true)", {c.claims});
        if (c.sub)
            b.sql("SELECT set_config('request.jwt.sub', $1, true), set_config('request.jwt.app_role', $2, true)",
                  {*c.sub, *c.appRole});
        // coalesce turns a null into "-", so "no caller" can be compared like any other answer.
        const auto answer = b.sql("SELECT coalesce(auth.uid()::text, '-'), coalesce(auth.app_role(), '-')");
        b.sql("ROLLBACK");
        EXPECT_EQ(answer.value(0, 0), c.uid);
        EXPECT_EQ(answer.value(0, 1), c.role);
    }
}

} // namespace

TEST(SecurityRowRules, EveryTableHasRowLevelSecurity)
{
    TestBackend backend;
    // Looks at ordinary and partitioned tables of the public schema and gathers the names of those
    // without row-level security, so a failure says which table to mend. It tells only that the
    // rules are switched on, not what they allow; the tests below check that on examples.
    const QByteArray open = backend.sql(
        "SELECT coalesce(string_agg(c.relname, ', '), '') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND NOT c.relrowsecurity").scalar();
    EXPECT_EQ(open, "") << "tables without row-level security";
    // and the server's own tables are not reachable through the table interface at all
    for (const char* path : {"/rest/v1/users", "/rest/v1/refresh_tokens", "/rest/v1/outbox", "/rest/v1/schema_migrations"})
        EXPECT_EQ(backend.request("GET", path, {}, backend.serviceHeaders()).status, 404) << path;
}

// Functions run with their owner's rights bypass the row rules, and PUBLIC may
// execute every function unless a migration revokes it. The anonymous key
// may run none of them.
TEST(SecurityRowRules, AnonymousCallersRunNoPrivilegedProcedure)
{
    TestBackend backend;
    // prosecdef marks a function that runs with its owner's rights. has_function_privilege also
    // counts what anon gets through PUBLIC, so a new function of this kind whose migration forgets
    // the REVOKE is listed here by name.
    const QByteArray open = backend.sql(
        "SELECT coalesce(string_agg(p.proname, ', ' ORDER BY p.proname), '') FROM pg_proc p "
        "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.prosecdef "
        "AND has_function_privilege('anon', p.oid, 'EXECUTE')").scalar();
    EXPECT_EQ(open, "") << "owner-rights procedures the anonymous key may run";
}

TEST(SecurityRowRules, WhoSeesWhichRows)
{
    TestBackend backend;
    Firm firm(backend);
    const Session manager = backend.signIn(firm.manager);
    const Session tech = backend.signIn(firm.tech);
    const Session customerA = backend.signIn(firm.customerA);

    // Each number is a count of Firm's rows. Most tables hold one row for each customer, so the
    // staff see 2 and customer A sees 1. The five profiles are the manager, two technicians and
    // two customers; customer A sees his own and the manager's. Of the two technician notes, the
    // manager sees both and tech only the one titled 'mine'.
    const struct {
        const char* table;
        int manager, technician, customer;
    } cases[] = {
        {"buildings", 2, 2, 1},
        {"elevators", 2, 2, 1},
        {"maintenances", 2, 2, 1},
        {"issues", 2, 2, 1},
        {"contracts", 2, 0, 1},           // a technician: those of the buildings he serves, none here
        {"notifications", 0, 1, 1},       // only one's own, whatever the role
        {"technician_notes", 2, 1, 0},
        {"profiles", 5, 5, 2},            // a customer: itself and the managers; no technician serves his buildings here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowCount(backend, manager, c.table), c.manager) << c.table << " as manager";
        EXPECT_EQ(rowCount(backend, tech, c.table), c.technician) << c.table << " as technician";
        EXPECT_EQ(rowCount(backend, customerA, c.table), c.customer) << c.table << " as building manager";
    }
    // asking for the other customer's rows by id gives nothing
    const Response other = backend.request("GET", "/rest/v1/buildings?id=eq." + firm.buildingB, {},
                                           backend.headersFor(customerA) + Headers{{"X-User-Role", "manager"}});
    EXPECT_EQ(other.json().toArray().size(), 0);
    // Asks for the elevator with its building embedded, so a join must not bring the other
    // customer's row in either.
    const Response otherElevator = backend.request("GET", "/rest/v1/elevators?select=id,buildings(name)&id=eq.E-B", {},
                                                   backend.headersFor(customerA));
    EXPECT_EQ(otherElevator.json().toArray().size(), 0);
}

TEST(SecurityRowRules, AnonymousKeyReadsOnlyWhatSignInNeeds)
{
    TestBackend backend;
    // Two settings are stored, one that the anonymous key may read and one that it may not, so the
    // filter has something to hold back.
    backend.sql("INSERT INTO system_configurations (key, value) VALUES ('app_latest_version_windows', '{\"version\": \"1.2.0\"}'), "
                "('sms_sending_enabled', '\"true\"')");
    Firm firm(backend);
    const Headers anon = backend.anonHeaders();
    EXPECT_EQ(backend.request("GET", "/rest/v1/company_contact?select=phone", {}, anon).status, 200);
    const Response configs = backend.request("GET", "/rest/v1/system_configurations?select=key", {}, anon);
    // Compares the whole list, so any further key that becomes readable without signing in fails
    // here, not only sms_sending_enabled.
    EXPECT_EQ(configs.json().toArray(), (QJsonArray{QJsonObject{{"key", "app_latest_version_windows"}}}));
    for (const char* table : {"buildings", "profiles", "elevators", "notifications", "issues"}) {
        const Response r = backend.request("GET", QStringLiteral("/rest/v1/%1?select=*").arg(table), {}, anon);
        // Without a signed-in user these tables are refused outright with 401, unlike a signed-in
        // customer, who gets 200 and fewer rows.
        EXPECT_EQ(r.status, 401) << table << ": " << r.body.toStdString();
    }
    EXPECT_EQ(backend.request("PATCH", "/rest/v1/company_contact", json({{"phone", "1"}}), anon).status, 401);
}

TEST(SecurityRowRules, RoleHeaderGrantsNothing)
{
    TestBackend backend;
    Firm firm(backend);
    const Session tech = backend.signIn(firm.tech);
    const Session customer = backend.signIn(firm.customerA);
    const Headers asManager{{"X-User-Role", "manager"}};
    // t and c are named variables because the table below keeps pointers to them; they have to
    // outlive the loop.
    const Headers t = backend.headersFor(tech) + asManager;
    const Headers c = backend.headersFor(customer) + asManager;

    // The two kinds of answer show how a rule stopped the caller. A new row, or a new value on his
    // own profile, that the rules do not accept is an error, 403. A change to rows he may not
    // change finds nothing to work on and ends in 204, as if it had succeeded. The DELETE has no
    // filter, so it would take both maintenances if it were allowed.
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        const Headers* headers;
        int status;
    } attempts[] = {
        {"technician creates a building", "POST", "/rest/v1/buildings", json({{"name", "X"}}), &t, 403},
        {"technician makes itself manager", "PATCH", "/rest/v1/profiles?id=eq." + firm.tech.id, json({{"role", "manager"}}), &t, 403},
        {"technician changes the contract", "PATCH", "/rest/v1/contracts?title=eq.ca", json({{"status", "cancelled"}}), &t, 204},
        {"customer reactivates itself", "PATCH", "/rest/v1/profiles?id=eq." + firm.customerA.id, json({{"is_active", false}}), &c, 403},
        {"customer reports an issue", "POST", "/rest/v1/issues", json({{"elevator_id", "E-A"}, {"title", "x"}}), &c, 403},
        {"customer renames a building", "PATCH", "/rest/v1/buildings?id=eq." + firm.buildingA, json({{"name", "Mine"}}), &c, 204},
        {"technician reads others' notes", "PATCH", "/rest/v1/technician_notes?title=eq.theirs", json({{"title", "x"}}), &t, 204},
        {"technician deletes a maintenance", "DELETE", "/rest/v1/maintenances", {}, &t, 204},
    };
    for (const auto& a : attempts) {
        const Response r = backend.request(a.method, a.path, a.body, *a.headers);
        EXPECT_EQ(r.status, a.status) << a.name << ": " << r.body.toStdString();
    }
    // none of it changed anything (the 204s above matched no row the caller may change)
    EXPECT_EQ(backend.sql("SELECT count(*) FROM buildings").scalar(), "2");
    EXPECT_EQ(backend.sql("SELECT role FROM profiles WHERE id = $1", {firm.tech.id.toUtf8()}).scalar(), "technician");
    // Firm gives the contract no status, so this is the value the database filled in, and not the
    // "cancelled" the technician sent.
    EXPECT_EQ(backend.sql("SELECT status FROM contracts WHERE title = 'ca'").scalar(), "pending_signatures");
    // The customer tried to set false, so a change would show as 'f'.
    EXPECT_EQ(backend.sql("SELECT is_active FROM profiles WHERE id = $1", {firm.customerA.id.toUtf8()}).scalar(), "t");
    EXPECT_EQ(backend.sql("SELECT name FROM buildings WHERE id = $1", {firm.buildingA.toUtf8()}).scalar(), "A Apt");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM technician_notes WHERE title = 'theirs'").scalar(), "1");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM maintenances").scalar(), "2");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM issues").scalar(), "2");
}

TEST(SecurityRowRules, WhatEachRoleMayDo)
{
    TestBackend backend;
    Firm firm(backend);
    // The sessions are opened up front, and the technician's promotion to manager is the last
    // request, so his calls before it are judged as a technician's.
    const Session tech = backend.signIn(firm.tech);
    const Session customer = backend.signIn(firm.customerA);
    const Session manager = backend.signIn(firm.manager);

    // technicians run the field work and tell managers about it; the last
    // maintenance date is the completion's, not typed in
    EXPECT_EQ(backend.request("POST", "/rest/v1/maintenances", json({{"elevator_id", "E-B"}}), backend.headersFor(tech)).status, 201);
    // Any status from 400 up will do: what matters is that the date is refused, not in which way.
    EXPECT_GE(backend.request("PATCH", "/rest/v1/elevators?id=eq.E-A", json({{"last_maintenance_date", "2026-12-01T10:00:00Z"}}),
                              backend.headersFor(tech)).status, 400);
    // The notification is addressed to the manager, so a technician may write a row for somebody
    // else, although WhoSeesWhichRows shows that he reads only his own.
    EXPECT_EQ(backend.request("POST", "/rest/v1/notifications",
                              json({{"user_id", firm.manager.id}, {"type", "maintenanceStarted"}, {"title", "t"}}),
                              backend.headersFor(tech)).status, 201);
    // customers keep their contact details and read their notifications
    EXPECT_EQ(backend.request("PATCH", "/rest/v1/profiles?id=eq." + firm.customerA.id, json({{"phone", "05551112233"}}),
                              backend.headersFor(customer)).status, 204);
    // The filter goes by title, and 'for a' is the notification Firm made for this customer.
    EXPECT_EQ(backend.request("PATCH", "/rest/v1/notifications?title=eq.for a", json({{"is_read", true}}),
                              backend.headersFor(customer)).status, 204);
    // managers change the registry and the roles
    EXPECT_EQ(backend.request("PATCH", "/rest/v1/profiles?id=eq." + firm.tech.id, json({{"role", "manager"}}),
                              backend.headersFor(manager)).status, 204);

    // Firm's two maintenances and the one the technician added make 3. The reads below are needed
    // because a PATCH that matches no row also answers 204; only the stored values show that the
    // allowed changes took effect.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM maintenances").scalar(), "3");
    EXPECT_EQ(backend.sql("SELECT phone FROM profiles WHERE id = $1", {firm.customerA.id.toUtf8()}).scalar(), "05551112233");
    EXPECT_EQ(backend.sql("SELECT is_read FROM notifications WHERE title = 'for a'").scalar(), "t");
    EXPECT_EQ(backend.sql("SELECT role FROM profiles WHERE id = $1", {firm.tech.id.toUtf8()}).scalar(), "manager");
}
