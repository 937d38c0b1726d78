// The table interface and procedures in the forms the hosted service's own
// client sends: JSON paths, text search, CSV, counts on writes, and
// procedure results shaped as table reads (also by GET and HEAD).
#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// A query value percent-encoded as the client's URLSearchParams sends it.
QString queryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// The first list is taken by value, so a caller's `user` headers stay as they were. Entries are
// appended, not replaced: a name already in the list would then be sent twice.
Headers plus(Headers headers, const Headers& more)
{
    headers.append(more);
    return headers;
}

// A body that is not a JSON object, or has no "code", gives an empty string. A check against an
// expected code then fails with a readable message, and the procedure test can ask simply whether
// a code is there.
QString restCode(const Response& r) { return r.json().toObject().value("code").toString(); }

} // namespace

// Reads fx_docs through paths into its JSON column, then updates through the same kind of filter,
// then sends paths that must be refused. The reads come first because the PATCH changes a row they
// share.
TEST(RestHostedForms, JsonPathsSelectFilterAndOrder)
{
    TestBackend backend(restFixture());
    const Headers user = backend.headersFor(backend.signIn(backend.createUser("manager")));
    // The floors in the fixture are 3, 12 and 7 for rows 1 to 3 and a JSON null for row 4, which
    // explains the comparisons. As text, "3", "12" and "7" are all below "8", so three rows match.
    // As JSON, 12 is not below 8, while a JSON null sorts below every number, so the cast case
    // also needs gt.0 to keep row 4 out.
    const struct {
        const char* name;
        QString query;
        QByteArray expected;
    } cases[] = {
        {"text of a key, under its own name", "select=id,data->>kind&data->>kind=eq." + queryValue("bakım") + "&order=id",
         R"([{"id":1,"kind":"bakım"},{"id":3,"kind":"bakım"}])"},
        {"JSON of a key as JSON, filtered and ordered by it", "select=id,data->floor&data->floor=gt.5&order=data->floor.desc",
         R"([{"id":2,"floor":12},{"id":3,"floor":7}])"},
        {"a nested key with an alias", "select=id,owner:data->owner->>name&data->owner->>name=eq." + queryValue("Şule Güneş"),
         R"([{"id":1,"owner":"Şule Güneş"}])"},
        {"an array element", "select=first:data->tags->>0&id=eq.1", R"([{"first":"kabin"}])"},
        {"a whole object", "select=data->owner&id=eq.2", R"([{"owner":{"name":"Ömer Çelik"}}])"},
        // a JSON null is a value for ->, no value for ->>
        {"->> of a JSON null is null", "select=id&data->>floor=is.null&order=id", R"([{"id":4}])"},
        {"-> of a JSON null is not", "select=id&data->floor=is.null&order=id", R"([])"},
        {"in a logic tree", "select=id&or=(data->>kind.eq." + queryValue("arıza") + ",id.eq.4)&order=id",
         R"([{"id":2},{"id":4}])"},
        // ->> compares texts ("12" < "8"), -> compares JSON values
        {"with a cast, compared as JSON", "select=id,floor:data->>floor::int&data->floor=lt.8&data->floor=gt.0&order=id",
         R"([{"id":1,"floor":3},{"id":3,"floor":7}])"},
        {"compared as text", "select=id&data->>floor=lt.8&order=id", R"([{"id":1},{"id":2},{"id":3}])"},
    };
    // The status is asserted, so one refused read ends the whole test and the PATCH below is not
    // reached. A wrong body only records a failure and the next case still runs.
    for (const auto& c : cases) {
        const Response r = backend.request("GET", "/rest/v1/fx_docs?" + c.query, {}, user);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        // Both sides are parsed before they are compared, so key order and spacing do not matter.
        // Array order does, which is why the cases with several rows ask for an order.
        EXPECT_EQ(QJsonDocument::fromJson(r.body), QJsonDocument::fromJson(c.expected)) << c.name << ": " << r.body.toStdString();
    }

    // a write takes the same filters
    const Response patch = backend.request("PATCH", "/rest/v1/fx_docs?data->>kind=eq." + queryValue("arıza"),
                                           R"({"body": "onarıldı"})",
                                           plus(user, {{"Prefer", "count=exact"}}));
    EXPECT_EQ(patch.status, 204) << patch.body.toStdString();
    // The result is read by SQL, past the interface under test. The single id "2" shows that the
    // path filter limited the update; an ignored filter would have listed further ids.
    EXPECT_EQ(backend.sql("SELECT string_agg(id::text, ',') FROM fx_docs WHERE body = 'onarıldı'").scalar(), "2");

    // Two sources of codes meet here. PGRST100 means the request text could not be parsed, while
    // 42703 is PostgreSQL's own code for an undefined column and is passed on unchanged.
    const struct {
        const char* name;
        QString query;
        int status;
        const char* code;
    } refusals[] = {
        {"a path without a key", "select=data->", 400, "PGRST100"},
        {"a path on an unknown column", "select=nodata->>a", 400, "42703"},
        {"a filter on an unknown column", "nodata->>a=eq.1", 400, "42703"},
    };
    for (const auto& c : refusals) {
        const Response r = backend.request("GET", "/rest/v1/fx_docs?" + c.query, {}, user);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(restCode(r), c.code) << c.name;
    }
}

// Runs each text search operator against the body column of the same few rows, so the cases can be
// read against each other: rows 1 and 3 hold "kapı", and in row 3 "sensörü" follows it directly.
TEST(RestHostedForms, TextSearchOperators)
{
    TestBackend backend(restFixture());
    const Headers user = backend.headersFor(backend.signIn(backend.createUser("manager")));
    // The name in parentheses is the text search configuration. "simple" does no stemming, so it
    // suits the cases about word order and exclusion, where the phrase finds row 3, its reverse
    // finds nothing and "-sensörü" leaves row 1. The Turkish configuration reduces words to stems,
    // so "arızası" can match another form of the word.
    const struct {
        const char* name;
        QString filter;
        QList<int> ids;
    } cases[] = {
        {"to_tsquery in Turkish, which finds word forms", "body=fts(turkish)." + queryValue("kapı"), {1, 3}},
        {"plain words, all of them", "body=plfts(turkish)." + queryValue("motor arızası"), {2}},
        {"a phrase, in order", "body=phfts(simple)." + queryValue("kapı sensörü"), {3}},
        {"a phrase out of order", "body=phfts(simple)." + queryValue("sensörü kapı"), {}},
        {"a web search with an exclusion", "body=wfts(simple)." + queryValue("kapı -sensörü"), {1}},
        {"negated", "body=not.fts(simple)." + queryValue("kapı"), {2, 4}},
        {"the default configuration", "body=fts.motor", {2}},
        {"in a logic tree", "or=(body.fts(simple).motor,id.eq.4)", {2, 4}},
    };
    for (const auto& c : cases) {
        const Response r = backend.request("GET", "/rest/v1/fx_docs?select=id&order=id&" + c.filter, {}, user);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        // The ids are compared as an ordered list, which is why the request above fixes order=id
        // for each case.
        EXPECT_EQ(idsOf(r.json()), c.ids) << c.name << ": " << r.body.toStdString();
    }
    // the configuration is a value, never SQL
    const Response unknown = backend.request("GET", "/rest/v1/fx_docs?body=fts(" + queryValue("x');--") + ").a", {}, user);
    EXPECT_EQ(unknown.status, 400) << unknown.body.toStdString();
    // 42704 is PostgreSQL's code for an undefined object: the text with the quote was looked up as
    // a configuration name and not found. Had it become part of the statement, a syntax error,
    // 42601, would be the likely answer.
    EXPECT_EQ(restCode(unknown), "42704");
}

TEST(RestHostedForms, CsvWhenAskedAndSwitchedOffMediaTypesRefused)
{
    TestBackend backend(restFixture());
    const Headers csv = plus(backend.headersFor(backend.signIn(backend.createUser("manager"))),
                                    {{"Accept", "text/csv"}});
    // Row 5 shows the quoting: the name Ece, "Jr" holds a comma and quotes, so it is wrapped and
    // its quotes are doubled. {a,b} is wrapped for its comma and {b} is not. Row 4 has a null
    // city, hence two commas in a row. The last row has no line end, an empty result is a lone
    // line end without column names, and booleans come as t and f.
    const struct {
        const char* name;
        QString path;
        QByteArray expected;
    } cases[] = {
        {"quoted where a value needs it, null as nothing", "/rest/v1/fx_people?select=id,name,city,tags&order=id",
         "id,name,city,tags\n1,Ayşe,İzmir,\"{a,b}\"\n2,Bora,Ankara,{b}\n3,Cem,İzmir,{}\n4,Deniz,,\"{a,c}\"\n"
         "5,\"Ece, \"\"Jr\"\"\",Bursa,{c}"},
        {"aliases and a range", "/rest/v1/fx_people?select=no:id,score&score=not.is.null&order=score.desc&limit=2",
         "no,score\n5,40\n1,30"},
        {"no rows", "/rest/v1/fx_people?id=eq.99", "\n"},
        {"a procedure's rows", "/rest/v1/rpc/fx_people_in?place=" + queryValue("İzmir") + "&select=name,active",
         "name,active\nAyşe,t\nCem,f"},
    };
    for (const auto& c : cases) {
        const Response r = backend.request("GET", c.path, {}, csv);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(r.header("content-type"), "text/csv; charset=utf-8") << c.name;
        // Unlike the JSON cases this compares bytes, so quoting, line ends and column order are
        // all part of what is checked.
        EXPECT_EQ(r.body, c.expected) << c.name;
    }
    // query plans and GeoJSON are off, as on the hosted interface by default
    for (const QByteArray& accept : {QByteArray("application/vnd.pgrst.plan+text; for=\"application/json\"; options=;"),
                                    QByteArray("application/geo+json")}) {
        const Response r = backend.request("GET", "/rest/v1/fx_people?select=id", {},
                                           plus(backend.anonHeaders(), {{"Accept", accept}}));
        EXPECT_EQ(r.status, 406) << accept.toStdString();
        EXPECT_EQ(restCode(r), "PGRST107") << accept.toStdString();
    }
}

// Sends a series of writes to one backend and checks the range each reports, then the rows left
// behind. The cases depend on their order: the first delete removes the two codes that the insert
// before it added, and the closing SQL sees the sum of them all.
TEST(RestHostedForms, WritesCountTheRowsTheyTouch)
{
    TestBackend backend(restFixture());
    const Headers user = backend.headersFor(backend.signIn(backend.createUser("manager")));
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray prefer;
        int status;
        QByteArray range;
    } cases[] = {
        {"an update", "PATCH", "/rest/v1/fx_people?city=eq." + queryValue("İzmir"), R"({"score": 1})", "count=exact", 204, "0-1/2"},
        {"an update that returns its rows", "PATCH", "/rest/v1/fx_people?id=eq.2", R"({"score": 2})",
         "count=exact,return=representation", 200, "0-0/1"},
        {"an update that matches nothing", "PATCH", "/rest/v1/fx_people?id=eq.99", R"({"score": 2})", "count=exact", 204,
         "*/0"},
        {"an empty update", "PATCH", "/rest/v1/fx_people?id=eq.2", "{}", "count=exact", 204, "*/0"},
        {"an insert", "POST", "/rest/v1/fx_codes", R"([{"code": "ç"}, {"code": "ş"}])", "count=exact", 201, "0-1/2"},
        {"a delete", "DELETE", "/rest/v1/fx_codes?code=in.(ç,ş,yok)", {}, "count=exact", 204, "0-1/2"},
        {"a delete without a count", "DELETE", "/rest/v1/fx_codes?code=eq.x", {}, {}, 204, "0-0/*"},
    };
    for (const auto& c : cases) {
        Headers h = user;
        // A case with an empty preference sends no Prefer header at all, rather than one with an
        // empty value.
        if (!c.prefer.isEmpty())
            h.append({"Prefer", c.prefer});
        const Response r = backend.request(c.method, c.path, c.body, h);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(r.header("content-range"), c.range) << c.name;
        // The reply must name count=exact exactly when it was asked for. This test of emptiness is
        // enough because each non-empty preference in the table includes count=exact; a new case
        // with another preference would need a finer check.
        EXPECT_EQ(r.header("preference-applied").contains("count=exact"), !c.prefer.isEmpty()) << c.name;
    }
    // Before the writes the scores were 30, null, 10, 20 and 40, so a score below 5 can only come
    // from these updates. Row 2 at 2 also shows that the empty update left it alone.
    EXPECT_EQ(backend.sql("SELECT string_agg(id::text || ':' || score, ',' ORDER BY id) FROM fx_people WHERE score < 5").scalar(),
              "1:1,2:2,3:1");
    // "y" is the code no case names: "ç" and "ş" were added and deleted again, and "x" went with
    // the uncounted delete.
    EXPECT_EQ(backend.sql("SELECT string_agg(code, ',' ORDER BY code) FROM fx_codes").scalar(), "y");
}

// Calls procedures with the query options of a table read, then compares a writing procedure under
// GET and under POST. The last part must stay in that order, since the POST changes the quantity
// that the refused GET has to leave as it was.
TEST(RestHostedForms, ProcedureResultsAreShapedAsTableReads)
{
    TestBackend backend(restFixture());
    const Headers user = backend.headersFor(backend.signIn(backend.createUser("manager")));
    const Headers single = plus(user, {{"Accept", "application/vnd.pgrst.object+json"}});
    const Headers counted = plus(user, {{"Prefer", "count=exact"}});
    const QString izmir = queryValue("İzmir");
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        // Points at one of the header lists built above, which have to outlive the table.
        const Headers* headers;
        int status;
        QByteArray expected;  // JSON; empty: no body
        QByteArray range;     // empty: not looked at
    } cases[] = {
        {"select, filter and order", "POST", "/rest/v1/rpc/fx_people_in?select=id,name&id=gt.0&order=id.desc",
         R"({"place": "İzmir"})", &user, 200, R"([{"id":3,"name":"Cem"},{"id":1,"name":"Ayşe"}])", {}},
        {"limit and single", "POST", "/rest/v1/rpc/fx_people_in?select=name&order=id&limit=1", R"({"place": "İzmir"})",
         &single, 200, R"({"name":"Ayşe"})", {}},
        {"single of two rows", "POST", "/rest/v1/rpc/fx_people_in?select=name", R"({"place": "İzmir"})", &single, 406,
         {}, {}},
        {"a count of a page", "POST", "/rest/v1/rpc/fx_people_in?select=id&order=id&limit=1", R"({"place": "İzmir"})",
         &counted, 206, R"([{"id":1}])", "0-0/2"},
        {"an embed through the rows' foreign keys", "POST",
         "/rest/v1/rpc/fx_people_in?select=id,sites:fx_sites!fx_sites_owner_id_fkey(name)&sites.order=name&id=eq.1",
         R"({"place": "İzmir"})", &user, 200, R"([{"id":1,"sites":[{"name":"East"},{"name":"North"}]}])", {}},
        {"TABLE columns", "POST", "/rest/v1/rpc/fx_summary?select=best", R"({"place": "İzmir"})", &user, 200,
         R"([{"best":30}])", {}},
        {"by GET, arguments in the query", "GET", "/rest/v1/rpc/fx_people_in?place=" + izmir + "&select=id&active=is.true",
         {}, &user, 200, R"([{"id":1}])", {}},
        {"a value by GET", "GET", "/rest/v1/rpc/fx_add?a=1&b=2", {}, &user, 200, "3", {}},
        {"a value by GET, a default left out", "GET", "/rest/v1/rpc/fx_add?a=5", {}, &user, 200, "15", {}},
        // as on the hosted interface, GET takes any procedure and runs it read-only
        {"a volatile procedure that only reads, by GET", "GET", "/rest/v1/rpc/fx_qty?code_name=y", {}, &user, 200, "2", {}},
        {"HEAD with a count", "HEAD", "/rest/v1/rpc/fx_people_in?place=" + izmir, {}, &counted, 200, {}, "0-1/2"},
        {"an unknown column of the result", "POST", "/rest/v1/rpc/fx_people_in?nope=eq.1", R"({"place": "İzmir"})", &user,
         400, {}, {}},
        {"GET without a required argument", "GET", "/rest/v1/rpc/fx_add?b=1", {}, &user, 404, {}, {}},
        {"another method", "PATCH", "/rest/v1/rpc/fx_add", R"({"a": 1})", &user, 405, {}, {}},
    };
    for (const auto& c : cases) {
        const Response r = backend.request(c.method, c.path, c.body, *c.headers);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        if (!c.expected.isEmpty()) {
            // QJsonDocument parses only an object or an array at the top level. A bare value such
            // as 3 would give a null document on both sides, and these would compare equal
            // whatever the reply was. The brackets turn it into [3], so the values are really
            // compared.
            EXPECT_EQ(QJsonDocument::fromJson("[" + r.body + "]"), QJsonDocument::fromJson("[" + c.expected + "]"))
                << c.name << ": " << r.body.toStdString();
        } else if (c.method == "HEAD") {
            EXPECT_TRUE(r.body.isEmpty()) << c.name;
        }
        if (!c.range.isEmpty()) {
            EXPECT_EQ(r.header("content-range"), c.range) << c.name;
        }
        if (c.status >= 400) {
            // The refusals here fix the status but not the code; it is enough that the body
            // carries one.
            EXPECT_FALSE(restCode(r).isEmpty()) << c.name << ": " << r.body.toStdString();
        }
    }

    // GET never writes: a procedure that writes is refused there, and runs by POST
    const Response get = backend.request("GET", "/rest/v1/rpc/fx_take?code_name=x", {}, user);
    EXPECT_EQ(get.status, 405) << get.body.toStdString();
    // 25006 is PostgreSQL's code for a write in a read-only transaction, so the refusal came from
    // the database while the procedure ran, not from a check of how it was declared.
    EXPECT_EQ(restCode(get), "25006");
    EXPECT_EQ(backend.sql("SELECT qty FROM fx_codes WHERE code = 'x'").scalar(), "1");
    const Response post = backend.request("POST", "/rest/v1/rpc/fx_take", R"({"code_name": "x"})", user);
    EXPECT_EQ(post.status, 200) << post.body.toStdString();
    // The quantity was 1 and one is taken, so the procedure returns a bare 0, and the table agrees
    // below.
    EXPECT_EQ(post.body, "0");
    EXPECT_EQ(backend.sql("SELECT qty FROM fx_codes WHERE code = 'x'").scalar(), "0");
}
