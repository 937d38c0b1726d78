/*
 * Calls the fixture's SQL functions by POST to /rest/v1/rpc/ and checks the status and the reply.
 * Each test starts its own TestBackend from the fixture and goes through call() with the headers
 * of the caller it wants. The tests cover arguments and result shapes, then refusals and their
 * error codes, then the identity a function sees while it runs.
 */
#include "rest/rest_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {
// The body is a JSON object whose keys are the function's parameter names. It is sent as given, so
// a test can also pass one that is not an object.
Response call(TestBackend& backend, const QString& name, const QByteArray& body, const Headers& headers)
{
    return backend.request("POST", "/rest/v1/rpc/" + name, body, headers);
}
} // namespace

TEST(RestRpc, NamedParametersAndResultShapes)
{
    TestBackend backend(restFixture());
    const Headers headers = backend.serviceHeaders();
    // With b left out fx_add answers 11 for a = 1, so the function's default of 10 fills the gap.
    // The replies cover a bare number, an array, a list with one row and a list with none.
    const struct {
        const char* name;
        QByteArray body;
        int status;
        QByteArray reply;
    } cases[] = {
        {"fx_add", R"({"a": 1, "b": 2})", 200, "3"},
        {"fx_add", R"({"a": 1})", 200, "11"},
        {"fx_names", R"({"ids": [3, 1]})", 200, R"(["Ayşe","Cem"])"},
        {"fx_summary", R"({"place": "İzmir"})", 200, R"([{"people":2,"best":30}])"},
        {"fx_people_in", R"({"place": "Nowhere"})", 200, "[]"},
    };
    for (const auto& c : cases) {
        const Response r = call(backend, c.name, c.body, headers);
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.body.toStdString();
        // QJsonDocument parses no bare number at the top level: "3" would give a null document on
        // both sides, and unequal numbers would pass. In brackets it becomes [3], and whitespace
        // stops mattering.
        EXPECT_EQ(QJsonDocument::fromJson("[" + r.body + "]"), QJsonDocument::fromJson("[" + c.reply + "]"))
            << c.name << ": " << r.body.toStdString();
    }
    const Response rows = call(backend, "fx_people_in", R"({"place": "İzmir"})", headers);
    EXPECT_EQ(idsOf(rows.json()), (QList<int>{1, 3}));

    // A 204 carries no body, so the effect is read back from the table: x starts at 1 in the
    // fixture, and 1 + 4 gives 5.
    EXPECT_EQ(call(backend, "fx_bump", R"({"code_name": "x", "amount": 4})", headers).status, 204);
    EXPECT_EQ(backend.sql("SELECT qty FROM fx_codes WHERE code = 'x'").scalar(), "5");
}

TEST(RestRpc, UnknownNamesAndFailures)
{
    TestBackend backend(restFixture());
    const Headers headers = backend.serviceHeaders();
    // A function is looked up by its name and its argument names together, so an unknown c or a
    // missing a is a 404 just like an unknown name. Once it is found, a bad value or an exception
    // raised inside is a 400 with PostgreSQL's own code: 22P02 for text that is no integer, P0001
    // for a raised exception.
    const struct {
        const char* name;
        QByteArray body;
        int status;
        const char* code;
    } cases[] = {
        {"fx_missing", "{}", 404, "PGRST202"},
        {"fx_add", R"({"a": 1, "c": 2})", 404, "PGRST202"},
        {"fx_add", R"({"b": 2})", 404, "PGRST202"},
        {"fx_add", R"({"a": "one"})", 400, "22P02"},
        {"fx_add", "[1]", 400, "PGRST102"},
        {"fx_fail", R"({"reason": "closed"})", 400, "P0001"},
    };
    for (const auto& c : cases) {
        const Response r = call(backend, c.name, c.body, headers);
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.body.toStdString() << ": " << r.body.toStdString();
        EXPECT_EQ(r.json().toObject().value("code").toString(), c.code) << c.name;
    }
    EXPECT_EQ(call(backend, "fx_fail", R"({"reason": "closed"})", headers).json().toObject().value("message").toString(),
              "refused: closed");
}

TEST(RestRpc, RunsAsTheCaller)
{
    TestBackend backend(restFixture());
    const TestUser tech = backend.createUser("technician");
    const Session session = backend.signIn(tech);

    const QJsonObject asUser = call(backend, "fx_caller", "{}", backend.headersFor(session)).json().toObject();
    EXPECT_EQ(asUser.value("db_role").toString(), "authenticated");
    EXPECT_EQ(asUser.value("sub").toString(), tech.id);
    EXPECT_EQ(asUser.value("app_role").toString(), "technician");

    // the role header is only a hint: it grants nothing
    const QJsonObject hinted = call(backend, "fx_caller", "{}", backend.headersFor(session) + Headers{{"X-User-Role", "manager"}})
                                   .json()
                                   .toObject();
    EXPECT_EQ(hinted.value("app_role").toString(), "technician");

    const QJsonObject anonymous = call(backend, "fx_caller", "{}", backend.anonHeaders()).json().toObject();
    EXPECT_EQ(anonymous.value("db_role").toString(), "anon");
    // isNull is false for a key that is absent, so the function has to return sub as an explicit
    // null.
    EXPECT_TRUE(anonymous.value("sub").isNull());
}
