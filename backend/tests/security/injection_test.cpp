/*
 * Sends SQL fragments, odd paths, broken JSON and oversized bodies to a test server and compares
 * each answer's status with the one expected. Each test builds its own TestBackend from
 * restFixture() and walks a table of attempts, so a new attempt is usually one more row. Except
 * for the path test, a fingerprint of the database is taken before the attempts and compared after
 * the last one, so setup that adds users has to come before the first fingerprint. The requests
 * carry the service headers, so the statuses speak of the input and not of which user asks.
 */
#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// What the database looks like; an attempt must leave it exactly so.
QByteArray fingerprint(TestBackend& b)
{
    // The parts are joined with || into one text, and both lists are ordered so that equal
    // contents give equal bytes. In SQL a null part makes the whole text null, so fx_people needs
    // at least one named row for the comparison to mean anything. Rows of other tables, fx_codes
    // among them, are not covered: those tables count by name only, and a test that cares about
    // their rows has to ask for them itself.
    return b.sql("SELECT (SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_class c "
                 "  JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN ('public', 'auth') AND c.relkind = 'r')"
                 " || '|' || (SELECT count(*) FROM fx_people) || '|' || (SELECT string_agg(name, ',' ORDER BY id) FROM fx_people)"
                 " || '|' || (SELECT count(*) FROM auth.users) || '|' || (SELECT count(*) FROM public.profiles)")
        .scalar();
}

// Percent-encodes all but letters, digits and - . _ ~, so the text arrives as one piece of the
// query: "id;drop" is sent as "id%3Bdrop". Unencoded, an & or = inside an attempt would split it
// into other parameters and test something else.
QString enc(const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

} // namespace

TEST(SecurityInjection, TableRequestsCannotChangeTheirSql)
{
    TestBackend backend(restFixture());
    backend.createUser("manager");
    // Taken after createUser, because the count of auth.users is part of it.
    const QByteArray before = fingerprint(backend);
    // The expected status follows from where the text lands. In a name, an order, a limit or the
    // logic tree it has to parse, so it ends in 400; as the operand of a text filter it is only a
    // value to compare with, so it ends in 200. The id filter is a 400 as well, since "1 or 1=1"
    // is no id.
    const struct {
        const char* name;
        QString query;
        int status;  // 0: any 4xx
    } attempts[] = {
        {"statement in select", "select=" + enc("id;drop table fx_people"), 400},
        {"subquery in select", "select=" + enc("id,(select encrypted_password from auth.users)"), 400},
        {"cast with a statement", "select=" + enc("id::text;drop table fx_people"), 400},
        {"quote in alias", "select=" + enc("x\"from auth.users--:name"), 400},
        {"embed with a statement", "select=" + enc("id,fx_sites!owner_id(id);drop(x)"), 400},
        {"statement in filter name", enc("id;drop table fx_people") + "=eq.1", 400},
        {"quote in filter name", enc("name\" or \"1\"=\"1") + "=eq.x", 400},
        {"statement in value", "name=eq." + enc("'; DROP TABLE fx_people; --"), 200},
        {"always-true value", "id=eq." + enc("1 or 1=1"), 400},
        {"statement in order", "order=" + enc("name;drop table fx_people"), 400},
        {"expression in order", "order=" + enc("name.desc,(select 1)"), 400},
        {"list escaping its brackets", "id=in." + enc("(1,2);drop table fx_people"), 400},
        {"quote in list", "name=in." + enc("(\"a\\\") or true --\")"), 200},
        {"statement in logic tree", "or=" + enc("(id.eq.1,id.eq.2);drop table fx_people"), 400},
        {"statement in limit", "limit=" + enc("1;drop table fx_people"), 400},
        {"statement in like", "name=like." + enc("%'; drop table fx_people; --"), 200},
        {"operator from outside", "id=" + enc("=1 or true--.1"), 400},
    };
    for (const auto& a : attempts) {
        const Response r = backend.request("GET", "/rest/v1/fx_people?" + a.query, {}, backend.serviceHeaders());
        EXPECT_EQ(r.status, a.status) << a.name << ": " << r.body.toStdString();
        // A 200 means the text was compared as a value. No person bears such a name, so a row here
        // would mean the condition had been widened.
        if (r.status == 200) {
            EXPECT_EQ(r.json().toArray().size(), 0) << a.name;
        }
        EXPECT_TRUE(r.json().isObject() || r.json().isArray()) << a.name << ": every answer is JSON";
    }
    // writes: values are data, keys must be columns
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    } writes[] = {
        {"column name with a statement", "POST", "fx_codes", R"({"code": "q", "qty); drop table fx_people; --": 1})", 400},
        {"value with a statement", "PATCH", "fx_codes?code=eq.nothing", R"({"note": "'); drop table fx_people; --"})", 204},
        {"on_conflict with a statement", "POST", "fx_codes?on_conflict=" + enc("code) do nothing; drop table fx_people; --"),
         R"({"code": "x"})", 400},
        {"columns with a statement", "POST", "fx_codes?columns=" + enc("code\"); drop table fx_people; --"), R"({"code": "x"})", 400},
    };
    for (const auto& w : writes) {
        Headers headers = backend.serviceHeaders();
        // Sent with every write, so the on_conflict case asks for a real merge. The headers are
        // built anew in each pass and carry this one only once.
        headers.append(qMakePair(QByteArray("Prefer"), QByteArray("resolution=merge-duplicates")));
        const Response r = backend.request(w.method, "/rest/v1/" + w.path, w.body, headers);
        EXPECT_EQ(r.status, w.status) << w.name << ": " << r.body.toStdString();
    }
    // Compared once after both loops: a difference says that some attempt got through, not which
    // one.
    EXPECT_EQ(fingerprint(backend), before);
}

TEST(SecurityInjection, ProcedureNamesAndParameters)
{
    TestBackend backend(restFixture());
    const QByteArray before = fingerprint(backend);
    // A function is looked up by its name together with its parameter names, so a strange
    // parameter name is a 404 like an unknown function. Once the function is found the body is
    // only values: text goes in as text with 200, and text given for a number is a 400.
    const struct {
        const char* name;
        QString function;
        QByteArray body;
        int status;
    } attempts[] = {
        {"statement in the name", enc("fx_add;drop table fx_people"), R"({"a": 1})", 404},
        {"schema-qualified name", "pg_catalog.pg_sleep", R"({"seconds": 1})", 404},
        {"function outside public", "uid", "{}", 404},
        {"quote in a parameter name", "fx_add", R"({"a\" => 1); drop table fx_people; --": 1})", 404},
        {"statement in a value", "fx_people_in", R"({"place": "'); drop table fx_people; --"})", 200},
        {"statement as a number", "fx_add", R"({"a": "1); drop table fx_people; --"})", 400},
    };
    for (const auto& a : attempts) {
        const Response r = backend.request("POST", "/rest/v1/rpc/" + a.function, a.body, backend.serviceHeaders());
        EXPECT_EQ(r.status, a.status) << a.name << ": " << r.body.toStdString();
    }
    EXPECT_EQ(fingerprint(backend), before);
}

TEST(SecurityInjection, PathLikeAndUnknownTableNames)
{
    TestBackend backend(restFixture());
    // These are sent as they stand, without enc(), because the encoding is part of the attempt:
    // %2F is a slash, %22 a double quote, %3B a semicolon and %00 a zero byte. FX_PEOPLE expects
    // 404 as well, so table names are matched by case.
    const char* paths[] = {
        "/rest/v1/..%2F..%2Fauth%2Fusers", "/rest/v1/auth.users", "/rest/v1/pg_catalog.pg_authid",
        "/rest/v1/%22fx_people%22", "/rest/v1/fx_people%00", "/rest/v1/fx_people%3Bdrop%20table%20fx_people",
        "/rest/v1/fx_people/extra", "/rest/v1/", "/rest/v1/rpc/", "/rest/v2/fx_people", "/etc/passwd",
        "/rest/v1/FX_PEOPLE", "/functions/v1/..%2Fbuilding-operations", "/auth/v1/../rest/v1/fx_people",
    };
    for (const char* path : paths) {
        const Response r = backend.request("GET", path, {}, backend.serviceHeaders());
        EXPECT_EQ(r.status, 404) << path << ": " << r.body.toStdString();
    }
}

TEST(SecurityInjection, MalformedJsonIsRefusedEverywhere)
{
    TestBackend backend(restFixture());
    const QByteArray before = fingerprint(backend);
    // In order: an object never closed, a key without a value, a cut-off literal, a whole object
    // with text after it, and bytes that are not UTF-8 before an object. The fourth catches a
    // parser that stops at the first complete value.
    const QByteArray bodies[] = {"{", "{\"a\": }", "nul", "{\"code\": \"x\"} trailing", "\xff\xfe{}"};
    const struct {
        QByteArray method;
        const char* path;
    } targets[] = {
        {"POST", "/rest/v1/fx_codes"}, {"PATCH", "/rest/v1/fx_codes?code=eq.x"}, {"POST", "/rest/v1/rpc/fx_add"},
        {"POST", "/functions/v1/building-operations"}, {"POST", "/auth/v1/token?grant_type=password"},
    };
    for (const auto& t : targets) {
        for (const QByteArray& body : bodies) {
            const Response r = backend.request(t.method, t.path, body, backend.serviceHeaders());
            EXPECT_EQ(r.status, 400) << t.path << " " << body.toStdString() << ": " << r.body.toStdString();
        }
    }
    EXPECT_EQ(fingerprint(backend), before);
}

TEST(SecurityInjection, OversizedBodiesAreRefused)
{
    TestBackend::Options options = restFixture();
    // The limit goes in through the options, so it has to be set before the backend is built from
    // them.
    options.maxBodyBytes = 1024 * 1024;
    TestBackend backend(options);
    const QByteArray before = fingerprint(backend);
    // Valid JSON of a little over 2 MiB against a limit of 1 MiB, so its size is the only reason
    // to refuse it before its fields are looked at. The token route shows this: the body has no
    // email or password, yet 413 is expected.
    const QByteArray big = "{\"code\": \"big\", \"note\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
    for (const char* path : {"/rest/v1/fx_codes", "/rest/v1/rpc/fx_add", "/functions/v1/media-operations",
                             "/auth/v1/token?grant_type=password"}) {
        const Response r = backend.request("POST", path, big, backend.serviceHeaders());
        EXPECT_EQ(r.status, 413) << path;
        EXPECT_EQ(r.json().toObject().value("success"), QJsonValue(false)) << path;
    }
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_codes WHERE code = 'big'").scalar(), "0");
    EXPECT_EQ(fingerprint(backend), before);
    // just under the limit is fine
    const QByteArray fits = "{\"code\": \"fits\", \"note\": \"" + QByteArray(900 * 1024, 'x') + "\"}";
    // 900 * 1024 is 921,600 bytes of note and 28 of JSON around it, 921,628 in all, below the
    // limit of 1,048,576.
    EXPECT_EQ(backend.request("POST", "/rest/v1/fx_codes", fits, backend.serviceHeaders()).status, 201);
}
