/*
 * Checks reads through the table interface: filters, order, column selection, embedded tables,
 * single objects and counts. The helpers turn a readable query into an encoded GET with service
 * headers, and each test starts its own backend on the shared fixture, so no test depends on
 * another. Most expectations are lists of row ids, which makes the known fixture rows the key to
 * reading the tables of cases.
 */
#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {
// Lets the cases be written as plain text. The query is split at "&" and each part at its first
// "=", so a value may hold "=" but not "&", and each part needs a "=" of its own.
QString encoded(const QString& query)
{
    // keep the query's own separators; encode what a client library would
    QString out;
    for (const QString& part : query.split(QLatin1Char('&'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (!out.isEmpty())
            out += QLatin1Char('&');
        // The listed characters have a meaning in filters and selects and are left alone; others,
        // such as a space, a backslash or a non-ASCII letter, are encoded. "city=eq.İzmir" becomes
        // "city=eq.%C4%B0zmir".
        out += QString::fromUtf8(QUrl::toPercentEncoding(part.left(eq))) + QLatin1Char('=') +
               QString::fromUtf8(QUrl::toPercentEncoding(part.mid(eq + 1), "(),.*:!\"{}"));
    }
    return out;
}

Response get(TestBackend& backend, const QString& table, const QString& query, const Headers& extra = {})
{
    Headers headers = backend.serviceHeaders();
    headers += extra;
    // One arg call fills both places, so the percent signs of the encoded query are not read as
    // further markers.
    return backend.request("GET", QStringLiteral("/rest/v1/%1?%2").arg(table, encoded(query)), {}, headers);
}
} // namespace

TEST(RestFilters, EveryOperator)
{
    TestBackend backend(restFixture());
    // Row 2 has a null score, and SQL comparisons with null are not true, so gt, lt and even
    // not.in leave it out; isdistinct treats null as a value and keeps it. In the same way row 4,
    // with a null city, needs is.null to be found. An empty in list is valid and matches nothing.
    // Quotes in a list protect a comma, so "Ece, \"Jr\"" is one name. "*" stands for SQL's "%" in
    // like and ilike.
    const struct {
        const char* query;
        QList<int> ids;
    } cases[] = {
        {"id=eq.2", {2}},
        {"id=neq.2", {1, 3, 4, 5}},
        {"score=gt.20", {1, 5}},
        {"score=gte.20", {1, 4, 5}},
        {"score=lt.20", {3}},
        {"score=lte.20", {3, 4}},
        {"name=like.*e*", {1, 3, 4, 5}},
        {"name=ilike.b*", {2}},
        {"name=match.^[AB]", {1, 2}},
        {"name=imatch.^d", {4}},
        {"city=in.(Ankara,Bursa)", {2, 5}},
        {"name=in.(\"Ece, \\\"Jr\\\"\",Cem)", {3, 5}},
        {"city=in.()", {}},
        {"city=is.null", {4}},
        {"city=not.is.null", {1, 2, 3, 5}},
        {"active=is.false", {3}},
        {"score=not.in.(10,20)", {1, 5}},
        {"score=isdistinct.10", {1, 2, 4, 5}},
        {"tags=cs.{a}", {1, 4}},
        {"tags=cd.{a,b,c}", {1, 2, 3, 4, 5}},
        {"tags=ov.{c}", {4, 5}},
        {"id=gte.2&id=lte.4", {2, 3, 4}},
        {"city=eq.İzmir&score=gt.15", {1}},
        {"or=(city.eq.Ankara,score.gt.35)", {2, 5}},
        {"or=(city.eq.İzmir,and(score.is.null,active.is.true))", {1, 2, 3}},
        {"not.or=(city.eq.İzmir,city.is.null)", {2, 5}},
        {"and=(city.eq.İzmir,active.is.true)", {1}},
        {"or=(name.ilike.\"*ece, *\")", {5}},
        {"or=(score.not.lt.25,id.eq.3)", {1, 3, 5}},
    };
    for (const auto& c : cases) {
        const Response r = get(backend, "fx_people", QStringLiteral("select=id&order=id&") + QString::fromUtf8(c.query));
        ASSERT_EQ(r.status, 200) << c.query << ": " << r.body.toStdString();
        EXPECT_EQ(idsOf(r.json()), c.ids) << c.query;
    }
}

// Each mistake must give the status and code that a client of the hosted interface would branch
// on, in an error object of a fixed form.
TEST(RestFilters, MistakesGetTheHostedCodes)
{
    TestBackend backend(restFixture());
    // PGRST200 means that no relation joins the two tables, and PGRST201, with status 300, that
    // more than one does: fx_sites refers to fx_people as owner and as caretaker. PGRST108 is a
    // filter on an embed the select does not name. 22P02 is PostgreSQL's code for a text, here
    // "abc", that the column's type cannot read.
    const struct {
        const char* table;
        const char* query;
        int status;
        const char* code;
    } cases[] = {
        {"fx_nothing", "select=*", 404, "PGRST205"},
        {"fx_people", "select=id,nope", 400, "42703"},
        {"fx_people", "nope=eq.1", 400, "42703"},
        {"fx_people", "order=nope.asc", 400, "42703"},
        {"fx_people", "id=about.1", 400, "PGRST100"},
        {"fx_people", "id=eq", 400, "PGRST100"},
        {"fx_people", "id=eq.abc", 400, "22P02"},
        {"fx_people", "city=is.maybe", 400, "PGRST100"},
        {"fx_people", "or=(id.eq.1", 400, "PGRST100"},
        {"fx_people", "limit=-1", 400, "PGRST100"},
        {"fx_people", "select=id,fx_units(label)", 400, "PGRST200"},
        {"fx_sites", "select=id,fx_people(name)", 300, "PGRST201"},
        {"fx_sites", "select=id&fx_units.floor=eq.1", 400, "PGRST108"},
    };
    for (const auto& c : cases) {
        const Response r = get(backend, c.table, QString::fromUtf8(c.query));
        EXPECT_EQ(r.status, c.status) << c.table << "?" << c.query << ": " << r.body.toStdString();
        const QJsonObject error = r.json().toObject();
        EXPECT_EQ(error.value("code").toString(), c.code) << c.query;
        // Only the presence of these keys is checked, since details and hint may be null for some
        // mistakes.
        EXPECT_TRUE(error.contains("message") && error.contains("details") && error.contains("hint")) << c.query;
    }
    // the ambiguity lists the hints that would settle it
    const QJsonObject ambiguous = get(backend, "fx_sites", "select=id,fx_people(name)").json().toObject();
    EXPECT_TRUE(ambiguous.value("hint").toString().contains("fx_people!fx_sites_owner_id_fkey"));
    // One entry for each candidate relation, the owner's and the caretaker's.
    EXPECT_EQ(ambiguous.value("details").toArray().size(), 2);
}

TEST(RestOrder, DirectionsAndNulls)
{
    TestBackend backend(restFixture());
    // Without a nulls option the PostgreSQL rule holds: null counts as larger than any value, so
    // row 2 comes first in descending order and last in ascending order. In the last case rows 1
    // and 3 share a city, and id.desc puts 3 before 1.
    const struct {
        const char* order;
        QList<int> ids;
    } cases[] = {
        {"score.desc", {2, 5, 1, 4, 3}},
        {"score.desc.nullslast", {5, 1, 4, 3, 2}},
        {"score.asc", {3, 4, 1, 5, 2}},
        {"score.asc.nullsfirst", {2, 3, 4, 1, 5}},
        {"city.asc,id.desc", {2, 5, 3, 1, 4}},
    };
    for (const auto& c : cases) {
        const Response r = get(backend, "fx_people", QStringLiteral("select=id&order=") + QString::fromUtf8(c.order));
        EXPECT_EQ(idsOf(r.json()), c.ids) << c.order;
    }
}

TEST(RestSelect, ColumnsAliasesAndCasts)
{
    TestBackend backend(restFixture());
    const Response r = get(backend, "fx_people", "select=who:name,score::text,tags&id=eq.1");
    ASSERT_EQ(r.status, 200);
    const QJsonObject row = r.json().toArray().first().toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order in the select.
    EXPECT_EQ(row.keys(), (QStringList{"score", "tags", "who"}));
    EXPECT_EQ(row.value("who").toString(), QStringLiteral("Ayşe"));
    // toString gives an empty text for a JSON number, so this passes only if the cast to text took
    // effect.
    EXPECT_EQ(row.value("score").toString(), "30");
    EXPECT_EQ(row.value("tags").toArray(), (QJsonArray{"a", "b"}));
    // "*" is every column, in table order
    const QJsonObject all = get(backend, "fx_people", "id=eq.2").json().toArray().first().toObject();
    // A missing key would be undefined, not null, so this also shows that null columns are sent.
    EXPECT_TRUE(all.value("score").isNull());
    EXPECT_EQ(all.size(), 6);
}

TEST(RestEmbed, HintsAliasesAndColumnNames)
{
    TestBackend backend(restFixture());
    // fx_sites has two foreign keys to fx_people, so each embed must say which it means. The first
    // hint names the constraint and the second the column; the aliases keep the two results apart.
    const Response r = get(backend, "fx_sites",
                           "select=name,owner:fx_people!fx_sites_owner_id_fkey(name),"
                           "keeper:fx_people!caretaker_id(name,city)&order=id");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonArray rows = r.json().toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject().value("owner").toObject().value("name").toString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(rows[0].toObject().value("keeper").toObject().value("city").toString(), "Ankara");
    // A site without a caretaker stays in the result with a null in place of the object.
    EXPECT_TRUE(rows[1].toObject().value("keeper").isNull());
    EXPECT_EQ(rows[2].toObject().value("keeper").toObject().value("name").toString(), "Deniz");

    // a foreign key column names the relation, as in profiles:technician_id(name)
    const Response byColumn = get(backend, "fx_sites", "select=name,person:caretaker_id(name)&id=eq.12");
    EXPECT_EQ(byColumn.json().toArray().first().toObject().value("person").toObject().value("name").toString(), "Deniz");

    // the other direction: sites that a person owns
    const Response owned = get(backend, "fx_people", "select=id,fx_sites!owner_id(name)&id=eq.1");
    const QJsonArray sites = owned.json().toArray().first().toObject().value("fx_sites").toArray();
    // Followed from the person's side the same key can lead to several sites, so the embed is an
    // array here.
    EXPECT_EQ(sites.size(), 2);
}

TEST(RestEmbed, ChildrenWithOrderFilterInnerAndCount)
{
    TestBackend backend(restFixture());
    // Options prefixed with the embed's name act on the child rows, while the bare order=id sorts
    // the sites.
    const Response children =
        get(backend, "fx_sites", "select=id,fx_units(label)&fx_units.order=label.desc&fx_units.floor=not.is.null&order=id");
    ASSERT_EQ(children.status, 200) << children.body.toStdString();
    const QJsonArray rows = children.json().toArray();
    ASSERT_EQ(rows.size(), 3);
    // The site has three units, as the count below shows, and the floor filter leaves two of them.
    EXPECT_EQ(rows[0].toObject().value("fx_units").toArray(), (QJsonArray{QJsonObject{{"label", "A2"}}, QJsonObject{{"label", "A1"}}}));
    // A filter on children does not drop their parent: a site with none left keeps its row, with
    // an empty array.
    EXPECT_EQ(rows[2].toObject().value("fx_units").toArray(), QJsonArray{});

    const Response limited = get(backend, "fx_sites", "select=id,fx_units(id)&fx_units.order=id&fx_units.limit=1&id=eq.10");
    EXPECT_EQ(idsOf(limited.json().toArray().first().toObject().value("fx_units")), QList<int>{100});

    // !inner keeps only the sites that have a matching unit
    const Response inner = get(backend, "fx_sites", "select=id,fx_units!inner(label)&fx_units.floor=gte.2&order=id");
    EXPECT_EQ(idsOf(inner.json()), (QList<int>{10, 11}));
    const Response innerOne = get(backend, "fx_units", "select=id,fx_sites!inner(name)&fx_sites.region=eq.Ege");
    // The same rule from the child's side: units whose site lies outside the region are dropped,
    // not returned with a null site.
    EXPECT_EQ(idsOf(innerOne.json()), QList<int>{102});

    const Response counted = get(backend, "fx_sites", "select=id,fx_units(count)&order=id");
    const QJsonArray counts = counted.json().toArray();
    // The count arrives as an array with one object, as other child embeds do, and a site without
    // units still gets a 0.
    EXPECT_EQ(counts[0].toObject().value("fx_units").toArray().first().toObject().value("count").toInt(), 3);
    EXPECT_EQ(counts[2].toObject().value("fx_units").toArray().first().toObject().value("count").toInt(), 0);
}

TEST(RestEmbed, Nested)
{
    TestBackend backend(restFixture());
    const Response r =
        get(backend, "fx_units", "select=label,fx_sites(name,owner:fx_people!fx_sites_owner_id_fkey(name,city))&id=eq.102");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // From unit to site and from site to owner there is one row at most, so both levels are
    // objects.
    const QJsonObject site = r.json().toArray().first().toObject().value("fx_sites").toObject();
    EXPECT_EQ(site.value("name").toString(), "South");
    EXPECT_EQ(site.value("owner").toObject().value("city").toString(), "Ankara");
}

TEST(RestSingle, ExactlyOneRowOrPgrst116)
{
    TestBackend backend(restFixture());
    const Headers object{{"Accept", "application/vnd.pgrst.object+json"}};
    // Null details mark the case that succeeds. Zero rows and two rows are refused with the same
    // status and code, and only the details tell them apart.
    const struct {
        const char* query;
        int status;
        const char* details;
    } cases[] = {
        {"id=eq.1", 200, nullptr},
        {"id=eq.99", 406, "The result contains 0 rows"},
        {"city=eq.İzmir", 406, "The result contains 2 rows"},
    };
    for (const auto& c : cases) {
        const Response r = get(backend, "fx_people", QString::fromUtf8(c.query), object);
        EXPECT_EQ(r.status, c.status) << c.query;
        if (c.details) {
            EXPECT_EQ(r.json().toObject().value("code").toString(), "PGRST116");
            EXPECT_EQ(r.json().toObject().value("details").toString(), c.details);
        } else {
            EXPECT_EQ(r.json().toObject().value("name").toString(), QStringLiteral("Ayşe"));
            EXPECT_TRUE(r.header("content-type").startsWith("application/vnd.pgrst.object+json"));
        }
    }
}

TEST(RestCount, ExactCountsRangesAndTheCountAggregate)
{
    TestBackend backend(restFixture());
    const Headers exact{{"Prefer", "count=exact"}};
    const Response page = get(backend, "fx_people", "select=id&order=id&limit=2&offset=1", exact);
    // 206 says that the page is a part of a known total: offset 1 and limit 2 give rows 1-2 of 5,
    // counted from 0. Without the count, as in the uncounted read below, the total is "*" and the
    // status stays 200.
    EXPECT_EQ(page.status, 206);
    EXPECT_EQ(page.header("content-range"), "1-2/5");
    EXPECT_EQ(idsOf(page.json()), (QList<int>{2, 3}));

    const Response all = get(backend, "fx_people", "select=id&city=eq.İzmir", exact);
    EXPECT_EQ(all.status, 200);
    EXPECT_EQ(all.header("content-range"), "0-1/2");

    const Response uncounted = get(backend, "fx_people", "select=id&order=id&limit=2&offset=1");
    EXPECT_EQ(uncounted.status, 200);
    EXPECT_EQ(uncounted.header("content-range"), "1-2/*");

    const Response none = get(backend, "fx_people", "select=id&id=eq.99", exact);
    EXPECT_EQ(none.header("content-range"), "*/0");
    // The count is needed for this: an offset of 10 can be judged out of range only against the
    // total of 5.
    EXPECT_EQ(get(backend, "fx_people", "select=id&offset=10", exact).status, 416);

    const Response aggregate = get(backend, "fx_people", "select=count&city=eq.İzmir");
    EXPECT_EQ(aggregate.json().toArray(), (QJsonArray{QJsonObject{{"count", 2}}}));
    // Sent directly because the helper above always uses GET. The range must describe the five
    // rows although no body follows.
    const Response head = backend.request("HEAD", "/rest/v1/fx_people?select=id", {},
                                          backend.serviceHeaders() + Headers{{"Prefer", "count=exact"}});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-range"), "0-4/5");
    EXPECT_TRUE(head.body.isEmpty());

    const Response ranged = get(backend, "fx_people", "select=id&order=id", {{"Range", "3-4"}});
    // Range counts from 0 and includes both ends, so 3-4 is the fourth and fifth row.
    EXPECT_EQ(idsOf(ranged.json()), (QList<int>{4, 5}));
}
