// The coordinate client against the real backend with the demo firm: the
// technician's correction in his session, the refusals and failures that
// come back as results, the cache it drops, and the strict reading of the
// replies.
#include "home/home_world.h"

#include "services/cache/cache_manager_service.h"
#include "services/cache/data_cache_service.h"
#include "services/coordinate_service.h"
#include "services/core/backend_client.h"

#include <QJsonDocument>

#include <memory>

using namespace home_test;

namespace {

// The members build on one another in the order they are declared, from the sign-in to the
// building's coordinates and the service. lat and lng are read once and stay the starting point of
// the test; they don't follow a saved correction, for which stored() asks the database.
struct CoordinateWorld : HomeWorld {
    const DemoAccount& tech = signIn("technician");
    QString techId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {tech.phone.toUtf8()}).text(0, 0);
    QString elevatorId = b.server
                             .sql("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                  "WHERE b.primary_technician_id = $1::uuid AND b.latitude IS NOT NULL ORDER BY e.id "
                                  "LIMIT 1",
                                  {techId.toUtf8()})
                             .text(0, 0);
    QString buildingId =
        b.server.sql("SELECT building_id::text FROM public.elevators WHERE id = $1", {elevatorId.toUtf8()}).text(0, 0);
    double lat = b.server.sql("SELECT latitude::text FROM public.buildings WHERE id = $1::uuid", {buildingId.toUtf8()})
                     .text(0, 0)
                     .toDouble();
    double lng = b.server.sql("SELECT longitude::text FROM public.buildings WHERE id = $1::uuid", {buildingId.toUtf8()})
                     .text(0, 0)
                     .toDouble();
    // An instance of the world's own, put together from the registry's client and cache manager.
    // What it drops is therefore seen through the registry's cache.
    CoordinateService service{b.registry.get<BackendClient>(), &b.registry.get<CacheManagerService>()};

    // Clearing the last update lifts the waiting period that a saved correction starts, and the
    // new row gives the technician a session for the elevator. Call it again before a second
    // correction in the same test, or the backend refuses it for the period.
    void openSession()
    {
        b.server.sql("UPDATE public.buildings SET last_coordinate_update = NULL WHERE id = $1::uuid",
                     {buildingId.toUtf8()});
        b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                     {techId.toUtf8(), elevatorId.toUtf8()});
    }
    // The same point is given twice, as the new place and as the device's position, so the
    // distance between them is zero and can't be the cause of a refusal. Without a reason the
    // optional stays empty.
    CoordinateUpdateRequest request(double newLat, std::optional<QString> reason = std::nullopt) const
    {
        return {buildingId, newLat, lng, newLat, lng, elevatorId, reason};
    }
    // The value "x" has no meaning; the tests ask only whether the entry is still there. Ten
    // minutes keep it from expiring during a test, so a missing entry means it was dropped.
    void cacheBuilding()
    {
        b.registry.get<DataCacheService>().set<QString>("building_details_" + buildingId, QStringLiteral("x"),
                                                        std::chrono::minutes(10));
    }
    bool buildingCached()
    {
        return b.registry.get<DataCacheService>().get<QString>("building_details_" + buildingId).has_value();
    }
    // Rounded to six decimals in the database, so it can be compared as text with
    // QString::number(value, 'f', 6).
    QString stored()
    {
        return b.server.sql("SELECT round(latitude::numeric, 6)::text FROM public.buildings WHERE id = $1::uuid",
                            {buildingId.toUtf8()})
            .text(0, 0);
    }
};

// Text that isn't valid JSON gives an empty object here and not an error, so a typing mistake in a
// test's string would be read as an empty reply.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(CoordinateService, ATechnicianInHisSessionCorrectsTheBuildingAndTheCacheIsDropped)
{
    CoordinateWorld w;
    ASSERT_FALSE(w.elevatorId.isEmpty());
    w.openSession();
    const CoordinateEligibilityResponse before = test::waitFor(w.service.canUpdateCoordinates(w.buildingId));
    EXPECT_TRUE(before.success && before.canUpdate);

    // The entry has to exist before the call, or its absence afterwards would prove nothing.
    w.cacheBuilding();
    const CoordinateUpdateResponse done =
        test::waitFor(w.service.updateBuildingCoordinates(w.request(w.lat + 0.0002, QStringLiteral("GPS hatası"))));
    ASSERT_TRUE(done.success) << done.error.value_or("-").toStdString();
    EXPECT_FALSE(w.buildingCached());
    EXPECT_EQ(w.stored(), QString::number(w.lat + 0.0002, 'f', 6));
    ASSERT_TRUE(done.newCoordinates);
    EXPECT_DOUBLE_EQ(done.newCoordinates->value("latitude"), w.lat + 0.0002);
    EXPECT_TRUE(done.coordinateChangeId && !done.coordinateChangeId->isEmpty());

    // the backend's period now refuses: a result with its text, nothing dropped
    const CoordinateEligibilityResponse after = test::waitFor(w.service.canUpdateCoordinates(w.buildingId));
    // Being told to wait is a valid answer: success is true while canUpdate is false. Right after
    // a correction the whole period of six months is left.
    EXPECT_TRUE(after.success);
    EXPECT_FALSE(after.canUpdate);
    EXPECT_EQ(after.monthsRemaining, 6);
    // The saved correction dropped the entry, so it is put back to show that a refused one leaves
    // it alone.
    w.cacheBuilding();
    const CoordinateUpdateResponse refused = test::waitFor(w.service.updateBuildingCoordinates(w.request(w.lat)));
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.error && refused.error->contains("ay sonra")) << refused.error.value_or("-").toStdString();
    EXPECT_TRUE(w.buildingCached());
    EXPECT_EQ(w.stored(), QString::number(w.lat + 0.0002, 'f', 6));

    // the call sent the seven keys, the reason as null when none
    w.b.server.clearRequests();
    // Lifts the period that refused the call above, so this one can be sent without meeting it
    // again. The requests are cleared just before, which is why exactly one call is expected.
    w.openSession();
    test::waitFor(w.service.updateBuildingCoordinates(w.request(w.lat)));
    const QList<QJsonObject> calls = w.b.server.functionCalls("coordinate-operations", "updateBuildingCoordinates");
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject data = calls.first().value("data").toObject();
    EXPECT_EQ(data.keys().size(), 7);
    // isNull() is false for a key that is missing, so this shows that the key is sent and holds
    // null, in line with the count of seven.
    EXPECT_TRUE(data.value("changeReason").isNull());
    EXPECT_EQ(data.value("qrSessionId"), QJsonValue(w.elevatorId));
}

TEST(CoordinateService, ACorrectionStartedByADialogThatClosesFinishesWithItsCacheDrop)
{
    CoordinateWorld w;
    w.openSession();
    w.cacheBuilding();
    // the dialog's own service: it goes with the dialog while the call is on its way
    auto own = std::make_unique<CoordinateService>(w.b.registry.get<BackendClient>(),
                                                   &w.b.registry.get<CacheManagerService>());
    // The task starts at once and is suspended when the service is destroyed on the next line.
    // After that point the coroutine must not touch members of the service; the client and cache
    // manager it needs live on in the registry.
    QCoro::Task<CoordinateUpdateResponse> running = own->updateBuildingCoordinates(w.request(w.lat + 0.0003));
    own.reset();
    const CoordinateUpdateResponse done = test::waitFor(std::move(running));
    ASSERT_TRUE(done.success) << done.error.value_or("-").toStdString();
    EXPECT_EQ(w.stored(), QString::number(w.lat + 0.0003, 'f', 6));
    // The drop comes after the reply, so it is the step that would be lost if the work ended with
    // the service.
    EXPECT_FALSE(w.buildingCached());
}

TEST(CoordinateService, FailuresOfTheCallComeBackAsResults)
{
    CoordinateWorld w;
    w.openSession();
    // The 204 row expects a fixed text; for 400 and 500 it is enough that the status number
    // appears somewhere in the error.
    const struct {
        const char* name;
        int status;
        const char* error; // the update's error text holds it
    } cases[] = {
        {"204", 204, "Service error: 204"},
        {"400", 400, "400"},
        {"500", 500, "500"},
    };
    for (const auto& c : cases) {
        // The "*" makes the fault cover every action of the function, so the update, the
        // eligibility check, the statistics and the reset below all meet the same status.
        w.b.server.faults().failAction("coordinate-operations", "*", "kaputt", c.status);
        w.cacheBuilding();
        const CoordinateUpdateResponse update = test::waitFor(w.service.updateBuildingCoordinates(w.request(w.lat)));
        EXPECT_FALSE(update.success) << c.name;
        EXPECT_TRUE(update.error && update.error->contains(QString::fromLatin1(c.error)))
            << c.name << update.error.value_or("-").toStdString();
        // A failed call changed nothing in the building, so the cached entry must stay.
        EXPECT_TRUE(w.buildingCached()) << c.name;
        const CoordinateEligibilityResponse check = test::waitFor(w.service.canUpdateCoordinates(w.buildingId));
        // The two flags are joined by "or", so the check passes only if both are false: a failed
        // check must never read as permission.
        EXPECT_FALSE(check.success || check.canUpdate) << c.name;
        EXPECT_FALSE(test::waitFor(w.service.getCoordinateStatistics()).has_value()) << c.name;
        const CoordinateUpdateResponse reset = test::waitFor(w.service.resetCoordinateUpdatePeriod(w.buildingId));
        EXPECT_FALSE(reset.success) << c.name;
        EXPECT_TRUE(reset.error.has_value()) << c.name;
    }
    // Without this the refusals below could come from the fault still in place and not from the
    // technician's role.
    w.b.server.faults().clearAll();

    // a technician is refused the managers' actions
    EXPECT_FALSE(test::waitFor(w.service.getCoordinateStatistics()).has_value());
    const CoordinateUpdateResponse reset = test::waitFor(w.service.resetCoordinateUpdatePeriod(w.buildingId));
    EXPECT_FALSE(reset.success);

    // replies of the wrong kind: the eligibility reads as not allowed
    const struct {
        const char* name;
        QJsonObject reply;
    } odd[] = {
        {"months 2.5", {{"canUpdate", true}, {"monthsRemaining", 2.5}}},
        {"last update no date", {{"canUpdate", true}, {"lastUpdate", "dün"}}},
        {"can update text", {{"canUpdate", "true"}}},
    };
    for (const auto& o : odd) {
        w.b.server.answerAction("coordinate-operations", "canUpdateCoordinates", o.reply);
        const CoordinateEligibilityResponse r = test::waitFor(w.service.canUpdateCoordinates(w.buildingId));
        EXPECT_FALSE(r.success || r.canUpdate) << o.name;
        EXPECT_TRUE(r.error.has_value()) << o.name;
    }
    // An empty reply is no failure. The missing canUpdate reads as false, so silence on the matter
    // doesn't allow an update.
    w.b.server.answerAction("coordinate-operations", "canUpdateCoordinates", {});
    const CoordinateEligibilityResponse bare = test::waitFor(w.service.canUpdateCoordinates(w.buildingId));
    EXPECT_TRUE(bare.success);
    EXPECT_FALSE(bare.canUpdate);
}

// Two kinds of strictness show in the table. A success or message of the wrong type makes fromJson
// throw, while a bad coordinate map is only left out. One text among the numbers costs the whole
// map, but a null costs just its own entry, so {null, 27} keeps the longitude.
TEST(CoordinateService, TheRepliesAreReadStrictly)
{
    const struct {
        const char* name;
        const char* json;
        bool ok;
        std::optional<QMap<QString, double>> old;
    } updates[] = {
        {"empty map", R"({"success": true, "oldCoordinates": {}})", true, std::nullopt},
        {"a text among numbers", R"({"success": true, "oldCoordinates": {"latitude": 38.4, "longitude": "x"}})", true,
         std::nullopt},
        {"null skipped", R"({"success": true, "oldCoordinates": {"latitude": null, "longitude": 27}})", true,
         QMap<QString, double>{{"longitude", 27.0}}},
        {"not an object", R"({"success": true, "oldCoordinates": [1, 2]})", true, std::nullopt},
        {"success a text", R"({"success": "yes"})", false, std::nullopt},
        {"message a number", R"({"success": true, "message": 3})", false, std::nullopt},
    };
    // Both ways out are checked: a row marked ok fails if it throws, and a row not marked ok fails
    // if it is read without throwing.
    for (const auto& u : updates) {
        try {
            const CoordinateUpdateResponse r = CoordinateUpdateResponse::fromJson(parsed(u.json));
            EXPECT_TRUE(u.ok) << u.name;
            EXPECT_EQ(r.oldCoordinates, u.old) << u.name;
        } catch (const AppException&) {
            EXPECT_FALSE(u.ok) << u.name;
        }
    }
    // A numeric id is taken as its text, 42 as "42". A reply without the success key counts as not
    // successful.
    const CoordinateUpdateResponse ids = CoordinateUpdateResponse::fromJson(parsed(R"({"coordinateChangeId": 42})"));
    EXPECT_EQ(ids.coordinateChangeId, QStringLiteral("42"));
    EXPECT_FALSE(ids.success);

    const CoordinateEligibilityResponse e = CoordinateEligibilityResponse::fromJson(
        parsed(R"({"success": true, "canUpdate": false, "lastUpdate": "2025-03-05T10:00:00Z", "monthsRemaining": 4})"));
    EXPECT_EQ(e.monthsRemaining, 4);
    ASSERT_TRUE(e.lastUpdate);
    // Converted to UTC before the hour is read, so the check doesn't depend on the zone the parsed
    // time is kept in.
    EXPECT_EQ(e.lastUpdate->toUTC().time().hour(), 10);

    CoordinateUpdateRequest request{"b1", 40.1, 26.4, 40.2, 26.5, "e1", std::nullopt};
    // QJsonObject gives its keys sorted, so the expected list is alphabetical and not in the order
    // of the struct's fields.
    EXPECT_EQ(request.toJson().keys(), QStringList({"buildingId", "changeReason", "newLatitude", "newLongitude",
                                                    "qrSessionId", "technicianDeviceLat", "technicianDeviceLng"}));
    EXPECT_TRUE(request.toJson().value("changeReason").isNull());
}
