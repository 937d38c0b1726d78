// The geocoding dashboard's backend: the local geocoder's two reply forms and
// its cache, and the whole-table tools (reset of the coordinates, wipe of the
// cache) that only managers reach, on the table path as on the actions.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace geocoding_dashboard_test {

// Members are initialised in the order they are declared, and that order is needed: users need the
// backend, sessions need users, and newBuilding reads customerUser and techUser. The result is two
// buildings in the same district, one with coordinates and one without.
struct GeoFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser techUser = backend.createUser("technician");
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session tech = backend.signIn(techUser);
    Session customer = backend.signIn(customerUser);
    QString known = newBuilding("Kordon", "Atatürk Cad. 5", "Konak", "İzmir", "38.42", "27.14");
    QString pending = newBuilding("Alsancak", "Kıbrıs Şehitleri Cad. 3", "Konak", "İzmir", nullptr, nullptr);

    // Pass nullptr for both lat and lng to get a building without coordinates. Latitude alone
    // decides the related columns: "38.42" gives source manual, confidence 0.9, confirmed, and an
    // update ten days ago, while null gives NULL for the first two and the date, and false for
    // confirmed.
    QString newBuilding(const char* name, const char* address, const char* district, const char* province,
                        const char* lat, const char* lng)
    {
        return backend
            .sql("INSERT INTO public.buildings (name, address, district, province, manager_id, primary_technician_id, "
                 "latitude, longitude, geocoding_source, geocoding_confidence, is_confirmed, last_coordinate_update) "
                 "VALUES ($1, $2, $3, $4, $5::uuid, $6::uuid, $7::float8, $8::float8, "
                 "CASE WHEN $7 IS NULL THEN NULL ELSE 'manual' END, CASE WHEN $7 IS NULL THEN NULL ELSE 0.9 END, "
                 "$7 IS NOT NULL, CASE WHEN $7 IS NULL THEN NULL ELSE now() - interval '10 days' END) RETURNING id::text",
                 {QByteArray(name), QByteArray(address), QByteArray(district), QByteArray(province),
                  customerUser.id.toUtf8(), techUser.id.toUtf8(), lat ? backend::PgParam(QByteArray(lat)) : backend::PgParam(),
                  lng ? backend::PgParam(QByteArray(lng)) : backend::PgParam()})
            .text(0, 0);
    }
    // Returns the parsed reply without its HTTP status, so callers must judge by the success
    // member. City and district are fixed to the one where the fixture's buildings stand.
    QJsonObject geocode(const Session& s, const char* address, bool forceRefresh)
    {
        const QJsonObject body{{"operation", "geocode"}, {"address", QString::fromUtf8(address)},
                               {"city", QStringLiteral("Konak")}, {"state", QStringLiteral("İzmir")},
                               {"country", "Turkey"}, {"forceRefresh", forceRefresh}};
        return backend
            .request("POST", "/functions/v1/google-maps-operations", QJsonDocument(body).toJson(QJsonDocument::Compact),
                     backend.headersFor(s))
            .json()
            .toObject();
    }
    // Reads the first column of the first row as text, which is why counts are compared with
    // strings such as "1".
    QString scalar(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return backend.sql(sql, params).text(0, 0);
    }
};

} // namespace geocoding_dashboard_test

using namespace geocoding_dashboard_test;

TEST(GeocodingDashboardOperations, GeocodingRepliesInBothFormsAndKeepsItsAnswerUntilAskedAgain)
{
    GeoFirm f;
    // The cache is empty at this point, and the building at this address has no coordinates, so
    // the answer has to be worked out from its neighbour.
    const QJsonObject first = f.geocode(f.manager, "Kıbrıs Şehitleri Cad. 3", false);
    ASSERT_TRUE(first.value("success").toBool()) << QJsonDocument(first).toJson().toStdString();
    const QJsonObject data = first.value("data").toObject();
    // the district's known building stands for the address
    EXPECT_NEAR(first.value("latitude").toDouble(), 38.42, 1e-9);
    // The reply carries the result twice, at the top level and under data, and callers may read
    // either, so both are checked.
    EXPECT_NEAR(data.value("latitude").toDouble(), 38.42, 1e-9);
    EXPECT_NEAR(data.value("longitude").toDouble(), 27.14, 1e-9);
    // A match by district is worth 0.5; the fallback to the province's seat further down is worth
    // only 0.2.
    EXPECT_DOUBLE_EQ(first.value("confidence").toDouble(), 0.5);
    EXPECT_EQ(first.value("formattedAddress").toString(), QStringLiteral("Kıbrıs Şehitleri Cad. 3, Konak/İzmir, Turkey"));
    EXPECT_EQ(data.value("formatted_address"), first.value("formattedAddress"));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM public.geocoding_cache"), "1");

    // Moves the neighbour so that the two sources can be told apart: from here 38.42 can only be
    // the cached answer and 38.5 a newly computed one.
    f.backend.sql("UPDATE public.buildings SET latitude = 38.5 WHERE id = $1::uuid", {f.known.toUtf8()});
    // Lower case without Turkish letters must still find the entry stored under the original
    // spelling, so the cache key ignores both differences.
    const QJsonObject cached = f.geocode(f.manager, "kibris sehitleri cad. 3", false);
    EXPECT_EQ(cached.value("source").toString(), QStringLiteral("cache"));
    EXPECT_NEAR(cached.value("latitude").toDouble(), 38.42, 1e-9);
    const QJsonObject fresh = f.geocode(f.manager, "Kıbrıs Şehitleri Cad. 3", true);
    EXPECT_EQ(fresh.value("source").toString(), QStringLiteral("local"));
    EXPECT_NEAR(fresh.value("latitude").toDouble(), 38.5, 1e-9);
    // The forced refresh replaced the entry for this address; a second row would mean that stale
    // answers pile up.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM public.geocoding_cache"), "1");
    // with nothing known of the province, its seat is the answer
    f.backend.sql("UPDATE public.buildings SET latitude = NULL, longitude = NULL");
    // An address not used before, asked for after the coordinates of both buildings were cleared.
    const QJsonObject seat = f.geocode(f.manager, "Yeni Sok. 9", true);
    EXPECT_NEAR(seat.value("latitude").toDouble(), 38.4237, 1e-9);
    EXPECT_DOUBLE_EQ(seat.value("confidence").toDouble(), 0.2);
    // The building manager's account is refused, although the same request has just worked for the
    // manager.
    EXPECT_FALSE(f.geocode(f.customer, "Yeni Sok. 9", true).value("success").toBool());
}

TEST(GeocodingDashboardOperations, OnlyManagersResetCoordinatesOrWipeTheCacheOnTheTablePath)
{
    GeoFirm f;
    // Two rows are put in directly, so a refused wipe leaves exactly 2 and an allowed one leaves
    // 0.
    f.backend.sql("INSERT INTO public.geocoding_cache (query_key, latitude, longitude) VALUES ('a', 1, 2), ('b', 3, 4)");
    const QByteArray reset = R"({"latitude": null, "longitude": null, "geocoded_at": null, "geocoding_source": null,
        "geocoding_confidence": null, "formatted_address": null, "is_confirmed": null})";
    const QString all = "/rest/v1/buildings?id=neq.00000000-0000-0000-0000-000000000000";
    const QString located = "SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL";
    const struct {
        const char* who;
        const Session* session;
        // The manager must stay last: his requests empty both tables, and the refused cases before
        // him need the data still there.
        bool allowed;
    } cases[] = {{"technician", &f.tech, false}, {"building manager", &f.customer, false}, {"manager", &f.manager, true}};
    for (const auto& c : cases) {
        const Response patched = f.backend.request("PATCH", all, reset, f.backend.headersFor(*c.session));
        const Response wiped =
            f.backend.request("DELETE", "/rest/v1/geocoding_cache?id=gt.0", {}, f.backend.headersFor(*c.session));
        // The stored rows decide, not the status, since a request that is refused by row filtering
        // may still report success with nothing changed. One building has coordinates at the
        // start, hence "1".
        EXPECT_EQ(f.scalar(located.toUtf8()), c.allowed ? "0" : "1") << c.who;
        EXPECT_EQ(f.scalar("SELECT count(*) FROM public.geocoding_cache"), c.allowed ? "0" : "2") << c.who;
        if (c.allowed) {
            EXPECT_LT(patched.status, 300) << c.who;
            EXPECT_LT(wiped.status, 300) << c.who;
        }
    }
    // the reset keeps the period of the last correction and its count
    EXPECT_EQ(f.scalar("SELECT (last_coordinate_update IS NOT NULL)::text || coordinate_update_count::text || "
                       "is_confirmed::text FROM public.buildings WHERE id = $1::uuid",
                       {f.known.toUtf8()}),
              "true0false");
}

TEST(GeocodingDashboardOperations, APrimaryTechnicianEditsHisBuildingButNotItsCoordinates)
{
    GeoFirm f;
    // The technician is the primary technician of this building, set by newBuilding, so the row
    // itself is his to edit.
    const auto patch = [&](const QByteArray& body) {
        return f.backend.request("PATCH", "/rest/v1/buildings?id=eq." + f.known, body, f.backend.headersFor(f.tech));
    };
    // The bodies are sent one at a time so that an unguarded column can't hide behind a guarded
    // one; only source and confidence go together.
    const QByteArray refused[] = {R"({"is_confirmed": false})", R"({"latitude": 40.1})",
                                  R"({"geocoding_source": "google", "geocoding_confidence": 0.1})",
                                  R"({"last_coordinate_update": null})", R"({"coordinate_update_count": 5})"};
    for (const QByteArray& body : refused) {
        const Response r = patch(body);
        EXPECT_GE(r.status, 400) << body.toStdString();
        // 42501 is PostgreSQL's code for insufficient privilege, which tells a refusal apart from
        // a malformed request.
        EXPECT_EQ(r.json().toObject().value("code").toString(), QStringLiteral("42501")) << body.toStdString();
    }
    // After all the refusals the row must be as it was created: 38.42, true and manual, joined
    // without separators.
    EXPECT_EQ(f.scalar("SELECT latitude::text || is_confirmed::text || geocoding_source FROM public.buildings "
                       "WHERE id = $1::uuid",
                       {f.known.toUtf8()}),
              "38.42truemanual");
    // Same user, same row, but a column outside the coordinates: this must pass, or the guard
    // would block ordinary edits as well.
    EXPECT_LT(patch(R"({"name": "Kordon Apt."})").status, 300);
    EXPECT_EQ(f.scalar("SELECT name FROM public.buildings WHERE id = $1::uuid", {f.known.toUtf8()}), "Kordon Apt.");
}
