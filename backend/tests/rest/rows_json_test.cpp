/*
 * Checks that the JSON a read of fx_kinds returns equals, byte for byte, what PostgreSQL's
 * json_agg writes for the same rows. The fixture schema and kKindsSql fill the table, and kCases
 * pairs a request query with a SQL statement for the same rows. expectSameAsDatabase sends the
 * query through getKinds, runs the statement through databaseJson and compares the two texts. Both
 * tests run the same cases, the second on a database whose sessions write dates in another style.
 * A pair has to agree in column names, column order and row order, since a difference in text
 * alone fails.
 */
#include "rest/rest_fixture.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Values whose JSON form is easy to get wrong: escapes, numbers that are no
// JSON numbers, dates before the common era and past 9999, endless times,
// arrays, enums, domains, JSON kept as written.
const char* const kKindsSql = R"sql(
CREATE TYPE public.fx_mood AS ENUM ('calm', 'tense "x"');
CREATE DOMAIN public.fx_short AS text CHECK (length(VALUE) < 40);
CREATE TABLE public.fx_kinds (
    id integer PRIMARY KEY,
    t text, v varchar(20), c char(4), u uuid,
    i2 smallint, i8 bigint, n numeric(12,3), nf numeric, r real, d double precision,
    b boolean, j json, jb jsonb,
    dt date, ts timestamp, tz timestamptz, iv interval,
    arr text[], nums integer[], mood public.fx_mood, short public.fx_short,
    person_id integer REFERENCES public.fx_people (id)
);
ALTER TABLE public.fx_kinds ENABLE ROW LEVEL SECURITY;
CREATE POLICY fx_kinds_all ON public.fx_kinds FOR ALL TO authenticated USING (true);
INSERT INTO public.fx_kinds VALUES
 (1, E'quote " back \\ tab \t nl \n cr \r bell \x07 unit \x1f', 'Çağrı İş', 'ab', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',
  -32768, 9223372036854775807, 12.5, 'NaN', 'Infinity', '-Infinity',
  true, '{"a" : [1,  2]}', '{"b": {"c": null}, "a": 1.50}',
  '2024-02-29', '2024-05-01 10:00:00.123456', '2024-05-01 10:00:00+03', '1 day 02:00',
  '{"x,y", NULL, "z\"q"}', '{1,NULL,3}', 'tense "x"', 'kısa', 1),
 (2, '', '', '', NULL, 0, 0, 0, '-0.0001', '1e+30', 1.5e-7,
  false, 'null', '[]', '0044-03-15 BC', '0001-01-01 00:00:00 BC', '10000-01-01 00:00:00+00', '-3 mons',
  '{}', '{}', 'calm', '', 2),
 (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, 'infinity', '-infinity', 'infinity', NULL, NULL, NULL, NULL, NULL, NULL),
 (4, '🙂 emoji', 'x', 'y', 'ffffffff-ffff-ffff-ffff-ffffffffffff', 1, -1, -0.5, '1.0e3', '0.1', 3.141592653589793,
  true, '"s"', '"s"', '1999-12-31', '1999-12-31 23:59:59.5', '1999-12-31 23:59:59.999999+00', '00:00:01',
  '{""}', '{0}', 'calm', 'x', NULL);
-- arrays of every kind the rows are written with, nested, with bounds, with
-- elements that the array text quotes or escapes
ALTER TABLE public.fx_kinds
    ADD COLUMN texts text[], ADD COLUMN bools boolean[], ADD COLUMN nn numeric[], ADD COLUMN reals real[],
    ADD COLUMN dts date[], ADD COLUMN tss timestamp[], ADD COLUMN tzs timestamptz[], ADD COLUMN jbs jsonb[],
    ADD COLUMN js json[], ADD COLUMN us uuid[], ADD COLUMN vs varchar(10)[], ADD COLUMN cs char(3)[],
    ADD COLUMN grid integer[], ADD COLUMN moods public.fx_mood[];
UPDATE public.fx_kinds SET
    texts = ARRAY[E'back\\slash', '{brace}', 'com,ma', 'sp ace', 'NULL', 'null', '', E'tab\there', E'bell\x07',
                  '"quoted"', 'çğü 🙂', E'nl\n'],
    bools = '{t,f,NULL}', nn = '{1.5,NaN,-0.0001,1e+30,Infinity,-Infinity}', reals = '{0.1,Infinity,-Infinity,NaN,1e+30}',
    dts = '{2024-02-29,"0044-03-15 BC",infinity,NULL}',
    tss = '{"2024-05-01 10:00:00.123456","0001-01-01 00:00:00 BC",-infinity}',
    tzs = '{"2024-05-01 10:00:00+03","10000-01-01 00:00:00+00",infinity,"1999-12-31 23:59:59.5+05:30"}',
    jbs = ARRAY['{"b": {"c": null}, "a": 1.50}'::jsonb, '[]', 'null', '"s \\ q"', NULL],
    js = ARRAY['{"a" : [1,  2]}'::json, '"x"', NULL], us = '{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11,NULL}',
    vs = '{Çağrı,"",NULL}', cs = '{a,bc,NULL}', grid = '{{1,2},{3,NULL}}', moods = '{calm,"tense \"x\""}'
WHERE id = 1;
UPDATE public.fx_kinds SET texts = '{}', bools = '{}', nn = '{}', reals = '{}', dts = '{}', tss = '{}', tzs = '{}',
    jbs = '{}', js = '{}', us = '{}', vs = '{}', cs = '{}', grid = '[0:1]={7,8}', moods = '{}'
WHERE id = 2;
UPDATE public.fx_kinds SET texts = '{NULL}', bools = '{NULL}', nn = '{NULL}', dts = '{NULL}', tzs = '{NULL}',
    jbs = '{NULL}', grid = '{{{1}},{{2}}}', vs = '[-2:-1]={x,y}'
WHERE id = 4;
)sql";

// The query goes behind the question mark as it stands, so a caller passes it in URL form. Extra
// headers are appended to the service headers, which is how a case asks for a single object.
Response getKinds(TestBackend& backend, const QString& query, const Headers& extra = {})
{
    Headers headers = backend.serviceHeaders();
    headers += extra;
    return backend.request("GET", QStringLiteral("/rest/v1/fx_kinds?") + query, {}, headers);
}

// What the database's own json_agg makes of the same rows.
QByteArray databaseJson(TestBackend& backend, const QByteArray& rows, bool single)
{
    // Taking element 0 of the json array gives the bare object with its text unchanged, where
    // jsonb would reorder keys and drop spaces. Over no rows json_agg yields NULL, so the list
    // form needs the coalesce to give "[]". The separators json_agg puts between rows are part of
    // the comparison too.
    const QByteArray sql = single ? "SELECT (json_agg(_r) -> 0)::text FROM (" + rows + ") AS _r"
                                  : "SELECT coalesce(json_agg(_r), '[]')::text FROM (" + rows + ") AS _r";
    return backend.sql(sql).scalar();
}

// The two texts describe one result twice. A column added to one has to be added to the other at
// the same place and under the same name.
struct Case {
    const char* query;    // the request's query
    const char* rows;     // the same rows in SQL
    // When set, the statement should yield exactly one row, because databaseJson keeps the first
    // element and drops the rest.
    bool single = false;  // asked for as one object
};

// The cases go from whole rows to renamed and cast columns, an embedded row and an empty result.
// The cast matters: 12.5 in numeric(12,3) is stored as 12.500, so n::text has to come out as the
// string "12.500" and not as a number. Rows 3 and 4 have no person_id, so their fx_people is null.
// No row has id 99, so both sides give "[]".
const Case kCases[] = {
    {"select=*&order=id", "SELECT * FROM public.fx_kinds ORDER BY id"},
    {"select=*&id=eq.1", "SELECT * FROM public.fx_kinds WHERE id = 1", true},
    {"select=*&id=eq.3", "SELECT * FROM public.fx_kinds WHERE id = 3", true},
    {"select=name:t,n::text,arr,mood&order=id",
     "SELECT t AS name, n::text AS n, arr, mood FROM public.fx_kinds ORDER BY id"},
    {"select=id,fx_people(name,tags)&order=id",
     "SELECT k.id, (SELECT row_to_json(s) FROM (SELECT p.name, p.tags FROM public.fx_people p "
     "WHERE p.id = k.person_id) s) AS fx_people FROM public.fx_kinds k ORDER BY k.id"},
    {"select=id&id=eq.99", "SELECT id FROM public.fx_kinds WHERE id = 99"},
};

// Shared by both tests, so a case added to kCases is also checked under the other date style.
void expectSameAsDatabase(TestBackend& backend)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        const Response r = getKinds(backend, QString::fromUtf8(c.query),
                               c.single ? Headers{{"Accept", "application/vnd.pgrst.object+json"}} : Headers{});
        // A failed ASSERT returns from this helper alone: the cases after it are skipped, but the
        // calling test goes on with its next line.
        ASSERT_EQ(r.status, 200) << r.body.constData();
        EXPECT_EQ(r.body.toStdString(), databaseJson(backend, c.rows, c.single).toStdString());
    }
}

} // namespace

TEST(RestRowsJson, ReadsWriteTheDatabasesJsonByteForByte)
{
    TestBackend::Options options = restFixture();
    // The order of the setup text matters: fx_kinds references public.fx_people, which the fixture
    // has to create first.
    options.setupSql += kKindsSql;
    TestBackend backend(options);
    expectSameAsDatabase(backend);
}

TEST(RestRowsJson, DatesInAnotherStyleAreWrittenByTheDatabase)
{
    // sessions of this database write dates as "29/02/2024": not ISO
    TestBackend::Options options = restFixture();
    options.setupSql += kKindsSql;
    // ALTER DATABASE takes no expression for the name, so the statement is built with format and
    // run inside a DO block. The setting reaches only sessions opened later, not the one that runs
    // it.
    options.setupSql += "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET datestyle = ''SQL, DMY''', "
                        "current_database()); END $$;";
    TestBackend backend(options);
    // the server's sessions open after the setting, so they write dates this way
    ASSERT_EQ(backend.sql("SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s JOIN pg_database d "
                          "ON d.oid = s.setdatabase WHERE d.datname = current_database()").scalar(),
              "DateStyle=SQL, DMY");
    // PostgreSQL writes dates inside JSON in ISO form whatever the datestyle is, so the expected
    // bytes are the same as in the first test. A date passed on in its plain text form, such as
    // 29/02/2024, would differ.
    expectSameAsDatabase(backend);
    // A fixed text beside the comparison, so the test would also notice if both sides came to
    // write the date another way.
    EXPECT_EQ(getKinds(backend, "select=dt&id=eq.1").body, R"([{"dt":"2024-02-29"}])");
}
