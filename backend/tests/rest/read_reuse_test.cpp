#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {
Response getPeople(TestBackend& backend, const QString& query, const Headers& extra = {})
{
    Headers headers = backend.serviceHeaders();
    headers += extra;
    return backend.request("GET", QStringLiteral("/rest/v1/fx_people?") + query, {}, headers);
}
} // namespace

// Reads are built once per shape and kept: whatever differs between two
// requests (a value, a header, the catalogue) must still give its own answer.
TEST(RestReadReuse, EachRequestGetsItsOwnAnswer)
{
    TestBackend backend(restFixture());
    const Headers object{{"Accept", "application/vnd.pgrst.object+json"}};
    const Headers counted{{"Prefer", "count=exact"}};
    const Headers ranged{{"Range", "1-2"}};
    struct Case {
        QString query;
        Headers headers;
        int status;
        QByteArray range;  // Content-Range
        QByteArray body;
    };
    const QList<Case> cases = {
        {"select=id&id=eq.1", {}, 200, "0-0/*", R"([{"id":1}])"},
        {"select=id&id=eq.2", {}, 200, "0-0/*", R"([{"id":2}])"},
        {"select=id&id=eq.1", object, 200, "0-0/*", R"({"id":1})"},
        {"select=id&id=eq.9", object, 406, "", ""},
        {"select=id&order=id", counted, 200, "0-4/5", R"([{"id":1}, 
 {"id":2}, 
 {"id":3}, 
 {"id":4}, 
 {"id":5}])"},
        {"select=id&order=id", ranged, 200, "1-2/*", R"([{"id":2}, 
 {"id":3}])"},
        {"select=id&order=id&limit=1", {}, 200, "0-0/*", R"([{"id":1}])"},
        {"select=id&order=id&limit=1&offset=3", {}, 200, "3-3/*", R"([{"id":4}])"},
    };
    // Statements are kept per listener thread and requests reach the threads
    // as the kernel spreads connections: enough rounds that every thread
    // answers each case from kept statements after another case was kept.
    for (int round = 0; round < 12; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.query + QStringLiteral(" round %1").arg(round)).toStdString());
            const Response r = getPeople(backend, c.query, c.headers);
            EXPECT_EQ(r.status, c.status) << r.body.constData();
            if (c.status >= 300)
                continue;
            EXPECT_EQ(r.header("content-range"), c.range);
            EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
        }
    }
}

TEST(RestReadReuse, ACatalogueChangeIsSeenByTheNextRead)
{
    TestBackend backend(restFixture());
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(getPeople(backend, "id=eq.1").json().toArray().first().toObject().size(), 6);
    backend.sql("ALTER TABLE public.fx_people ADD COLUMN nickname text DEFAULT 'Ayşecik'");
    backend.reloadSchema();
    for (int i = 0; i < 8; ++i) {
        const QJsonObject row = getPeople(backend, "id=eq.1").json().toArray().first().toObject();
        EXPECT_EQ(row.size(), 7);
        EXPECT_EQ(row.value("nickname").toString(), QStringLiteral("Ayşecik"));
    }
}
