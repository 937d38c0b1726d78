/*
 * Sends inserts, updates and deletes to the fixture tables through /rest/v1/ and checks the
 * status, the returned body and then the table itself by SQL. send() adds the service headers,
 * json() builds the bodies, and kRepresentation asks for the written rows back. Each test has its
 * own backend, so counts such as the two rows of fx_codes start from the fixture. Inside a test
 * the steps build on one another and cannot be reordered freely.
 */
#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {
// Anything that is not an array is written as an object, so a bare number or string would come out
// as "{}". The malformed bodies further down are therefore written as plain text.
QByteArray json(const QJsonValue& v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// The path comes without its /rest/v1/ prefix but with its query, already percent-encoded where
// needed.
Response send(TestBackend& backend, const QByteArray& method, const QString& path, const QByteArray& body,
              const Headers& extra = {})
{
    return backend.request(method, "/rest/v1/" + path, body, backend.serviceHeaders() + extra);
}

// Without this header a write answers with no rows: an insert has an empty body, an update or a
// delete gives 204 in place of 200.
const Headers kRepresentation{{"Prefer", "return=representation"}};
} // namespace

TEST(RestInsert, SingleBulkAndReturnedShape)
{
    TestBackend backend(restFixture());
    const Response one = send(backend, "POST", "fx_codes", json(QJsonObject{{"code", "a"}, {"qty", 5}}), kRepresentation);
    ASSERT_EQ(one.status, 201) << one.body.toStdString();
    // The request left note out and the reply holds "none", so the row is returned as stored, with
    // the column's default filled in. Key order does not matter to this comparison.
    EXPECT_EQ(one.json().toArray(), (QJsonArray{QJsonObject{{"code", "a"}, {"qty", 5}, {"note", "none"}}}));

    const Response bulk = send(backend, "POST", "fx_codes",
                               json(QJsonArray{QJsonObject{{"code", "b"}, {"qty", 1}}, QJsonObject{{"code", "c"}, {"qty", 3}}}));
    EXPECT_EQ(bulk.status, 201);
    EXPECT_TRUE(bulk.body.isEmpty());
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_codes WHERE code IN ('b', 'c')").scalar(), "2");

    // rows with different keys need the columns named; a key a row lacks is null there
    const QByteArray uneven = json(QJsonArray{QJsonObject{{"code", "e"}}, QJsonObject{{"code", "f"}, {"note", "n"}}});
    // This refusal must store nothing: the next line sends the same two codes again, and a row e
    // left behind would turn its 201 into a conflict.
    EXPECT_EQ(send(backend, "POST", "fx_codes", uneven).status, 400);
    EXPECT_EQ(send(backend, "POST", "fx_codes?columns=code,note", uneven).status, 201);
    // Naming a column makes it part of the insert, so the missing key gives null and not the
    // default "none". The coalesce turns that null into a text the check can tell from the
    // default.
    EXPECT_EQ(backend.sql("SELECT coalesce(note, 'NULL') FROM fx_codes WHERE code = 'e'").scalar(), "NULL");

    // the returned rows can embed like a read
    const Response shaped = send(backend, "POST", "fx_units?select=label,fx_sites(name)",
                                 json(QJsonObject{{"id", 200}, {"site_id", 11}, {"label", "B9"}}), kRepresentation);
    EXPECT_EQ(shaped.json().toArray().first().toObject().value("fx_sites").toObject().value("name").toString(), "South");

    const Response single = send(backend, "POST", "fx_codes", json(QJsonObject{{"code", "d"}}),
                                 kRepresentation + Headers{{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(single.json().toObject().value("code").toString(), "d");
}

// The three requests send the same two rows and depend on their order: x is in the fixture with
// quantity 1, z is new.
TEST(RestInsert, UpsertMergesOrIgnoresDuplicates)
{
    TestBackend backend(restFixture());
    const QByteArray rows = json(QJsonArray{QJsonObject{{"code", "x"}, {"qty", 9}}, QJsonObject{{"code", "z"}, {"qty", 3}}});

    const Response conflict = send(backend, "POST", "fx_codes", rows);
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.json().toObject().value("code").toString(), "23505");
    // The fixture has two codes, x and y. The conflict on x also undoes the insert of z, so the
    // count stays 2.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_codes").scalar(), "2") << "a failed bulk insert keeps nothing";

    const Response ignored = send(backend, "POST", "fx_codes", rows, {{"Prefer", "resolution=ignore-duplicates"}});
    EXPECT_EQ(ignored.status, 201);
    // x keeps its 1 although the request said 9. The same request still stores z, which had no
    // duplicate.
    EXPECT_EQ(backend.sql("SELECT qty FROM fx_codes WHERE code = 'x'").scalar(), "1");

    // By now both codes exist, z from the request before, so both rows are merged and both are
    // returned.
    const Response merged = send(backend, "POST", "fx_codes?on_conflict=code", rows,
                                 {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    EXPECT_EQ(merged.status, 201) << merged.body.toStdString();
    EXPECT_EQ(merged.json().toArray().size(), 2);
    // x takes the 9, z holds its 3, and y, which was not in the request, keeps its 2.
    EXPECT_EQ(backend.sql("SELECT string_agg(code || '=' || qty, ',' ORDER BY code) FROM fx_codes").scalar(), "x=9,y=2,z=3");
}

TEST(RestInsert, BadBodiesAreRefused)
{
    TestBackend backend(restFixture());
    // The bodies fail at different stages: an unknown column, JSON cut short, an array of numbers,
    // a bare string, and a value that the database cannot read as a number. The last one therefore
    // carries PostgreSQL's code and not a PGRST one.
    const struct {
        QByteArray body;
        int status;
        const char* code;
    } cases[] = {
        {"{\"code\": \"q\", \"nope\": 1}", 400, "PGRST204"},
        {"{\"code\": ", 400, "PGRST102"},
        {"[1, 2]", 400, "PGRST102"},
        {"\"text\"", 400, "PGRST102"},
        {"{\"code\": \"q\", \"qty\": \"many\"}", 400, "22P02"},
    };
    for (const auto& c : cases) {
        const Response r = send(backend, "POST", "fx_codes", c.body);
        EXPECT_EQ(r.status, c.status) << c.body.toStdString();
        EXPECT_EQ(r.json().toObject().value("code").toString(), c.code) << c.body.toStdString();
    }
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_codes").scalar(), "2");
}

TEST(RestUpdate, FiltersDecideTheRows)
{
    TestBackend backend(restFixture());
    // %C4%B0 is the UTF-8 form of the letter İ. The filter uses city although the select does not
    // return it, so filtering does not depend on the returned columns.
    const Response changed = send(backend, "PATCH", "fx_people?city=eq.%C4%B0zmir&select=id,score",
                                  json(QJsonObject{{"score", 99}}), kRepresentation);
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(changed.json().toArray().size(), 2);
    // Counted over the whole table, which shows that no row outside the filter was changed.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_people WHERE score = 99").scalar(), "2");

    const Response minimal = send(backend, "PATCH", "fx_people?id=eq.2", json(QJsonObject{{"city", "Konya"}}));
    EXPECT_EQ(minimal.status, 204);
    EXPECT_EQ(backend.sql("SELECT city FROM fx_people WHERE id = 2").scalar(), "Konya");

    // a single-object update that matches two rows changes nothing
    const Response two = send(backend, "PATCH", "fx_people?score=eq.99", json(QJsonObject{{"score", 1}}),
                              {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", "return=representation"}});
    // Both rows still hold the 99 of the first step, so the filter matches two where one object
    // was asked for.
    EXPECT_EQ(two.status, 406);
    EXPECT_EQ(two.json().toObject().value("code").toString(), "PGRST116");
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_people WHERE score = 99").scalar(), "2");

    // The name after the exclamation mark is the foreign key to follow, and owner is the key in
    // the reply. The embedded row belongs to the new owner_id, so it is read after the change.
    const Response reshaped = send(backend, "PATCH", "fx_sites?id=eq.11&select=name,owner:fx_people!fx_sites_owner_id_fkey(name)",
                                   json(QJsonObject{{"owner_id", 1}}), kRepresentation);
    EXPECT_EQ(reshaped.json().toArray().first().toObject().value("owner").toObject().value("name").toString(),
              QStringLiteral("Ayşe"));

    EXPECT_EQ(send(backend, "PATCH", "fx_people?id=eq.1", json(QJsonObject{{"nope", 1}})).status, 400);
    // An update takes one object of columns; a list is refused even when it is empty.
    EXPECT_EQ(send(backend, "PATCH", "fx_people?id=eq.1", "[]").status, 400);
}

TEST(RestDelete, RemovesWhatTheFiltersName)
{
    TestBackend backend(restFixture());
    // Both filters have to hold, so one unit of site 10 goes: 103, which has no floor. The reply
    // can still list the row although it is gone.
    const Response gone = send(backend, "DELETE", "fx_units?site_id=eq.10&floor=is.null&select=id", {}, kRepresentation);
    EXPECT_EQ(gone.status, 200);
    EXPECT_EQ(idsOf(gone.json()), QList<int>{103});
    EXPECT_EQ(send(backend, "DELETE", "fx_units?id=in.(100,101)", {}).status, 204);
    // With 103, 100 and 101 removed, 102 is the one unit left.
    EXPECT_EQ(backend.sql("SELECT string_agg(id::text, ',' ORDER BY id) FROM fx_units").scalar(), "102");
    // a row others still reference cannot go
    EXPECT_EQ(send(backend, "DELETE", "fx_sites?id=eq.11", {}).status, 409);
}
