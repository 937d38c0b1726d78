// Coordinates corrected on site and the managers' log of scan locations:
// who may correct which building and when, what a correction stores, the
// table paths that must not get around it, the local geocoder, and the
// filtered log with its embedded names.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace coordinate_ops_test {

// The point every test starts from. Offsets added to it are degrees of latitude, where 0.001 is
// about 111 m. It has seven significant digits, so it survives the 12-digit text form used for
// inserting and comparing it.
constexpr double kCoordLat = 40.14791;
constexpr double kCoordLng = 26.40301;

// Fresh data for one test. Member order matters: initialisers run in declaration order, so the
// backend must exist before the users, the users before their sessions and the buildings, and the
// buildings before their elevators. Moving a member up would make it read one that is not yet
// constructed.
struct CoordinateFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser techUser = backend.createUser("technician", {}, {}, QStringLiteral("Ali Usta"));
    // Belongs to neither building at first: both rows name techUser as primary technician. Tests
    // that need this user linked to a building do so themselves.
    TestUser otherUser = backend.createUser("technician", {}, {}, QStringLiteral("Veli Usta"));
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session tech = backend.signIn(techUser);
    Session other = backend.signIn(otherUser);
    Session customer = backend.signIn(customerUser);
    QString building = newBuilding("Kordon", "Atatürk Cad. 5", "Merkez", "Çanakkale", kCoordLat, kCoordLng);
    // Lies in another province, so a session or scan here can never pass for one at the first
    // building.
    QString farBuilding = newBuilding("Bornova", "Kazım Dirik 1", "Bornova", "İzmir", 38.46, 27.22);
    QString elevator = newElevator(building);
    QString farElevator = newElevator(farBuilding);

    // Goes straight to the table, past the rules under test. Both links are fixed: manager_id is
    // the customer, who has the buildingManager role and not the manager role, and the primary
    // technician is techUser. Values travel as text and are cast in the SQL. Returns the new id.
    QString newBuilding(const char* name, const char* address, const char* district, const char* province, double lat,
                        double lng)
    {
        return backend
            .sql("INSERT INTO public.buildings (name, address, district, province, manager_id, latitude, longitude, "
                 "primary_technician_id) VALUES ($1, $2, $3, $4, $5::uuid, $6::float8, $7::float8, $8::uuid) "
                 "RETURNING id::text",
                 {QByteArray(name), QByteArray(address), QByteArray(district), QByteArray(province),
                  customerUser.id.toUtf8(), QByteArray::number(lat, 'g', 12), QByteArray::number(lng, 'g', 12),
                  techUser.id.toUtf8()})
            .text(0, 0);
    }
    // Every elevator gets the same serial number, so tests must tell them apart by the returned
    // id.
    QString newElevator(const QString& buildingId)
    {
        return backend
            .sql("INSERT INTO public.elevators (building_id, status, serial_number) VALUES ($1::uuid, 'operational', "
                 "'7001') RETURNING id",
                 {buildingId.toUtf8()})
            .text(0, 0);
    }
    // Stores a session without a scan. The age is a Postgres interval subtracted from now(), so "9
    // hours" yields a session last active nine hours ago, with no waiting in the test.
    void openSession(const TestUser& user, const QString& elevatorId, const char* age = "0 minutes")
    {
        backend.sql("INSERT INTO public.qr_sessions (user_id, elevator_id, last_activity_at) "
                    "VALUES ($1::uuid, $2, now() - $3::interval)",
                    {user.id.toUtf8(), elevatorId.toUtf8(), QByteArray(age)});
    }
    // Drops the HTTP status and keeps the body only, so tests judge a call by its "success" field.
    // A body that is not an object turns into an empty one, whose "success" reads as false.
    QJsonObject call(const Session& s, const QString& function, const QJsonObject& body)
    {
        return backend
            .request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                     backend.headersFor(s))
            .json()
            .toObject();
    }
    // Wraps the arguments in the action and data envelope that coordinate-operations takes. The
    // geocoder's body is flat, so its test uses call() directly.
    QJsonObject act(const Session& s, const QString& action, const QJsonObject& data)
    {
        return call(s, "coordinate-operations", {{"action", action}, {"data", data}});
    }
    // qrSessionId carries an elevator id, not the id of a qr_sessions row. The reason is always
    // null here; a test that needs one builds the body itself and uses act().
    QJsonObject update(const Session& s, const QString& buildingId, double lat, double lng, double deviceLat,
                       double deviceLng, const QString& elevatorId)
    {
        return act(s, "updateBuildingCoordinates",
                   {{"buildingId", buildingId},
                    {"newLatitude", lat},
                    {"newLongitude", lng},
                    {"technicianDeviceLat", deviceLat},
                    {"technicianDeviceLng", deviceLng},
                    {"qrSessionId", elevatorId},
                    {"changeReason", QJsonValue::Null}});
    }
    // First column of the first row as text, so counts are compared with strings such as "2".
    // Several queries join columns with || to check them at once; a null in any of them would make
    // the whole result null, hence the coalesce and IS NOT NULL in those queries.
    QString scalar(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return backend.sql(sql, params).text(0, 0);
    }
};

QString coordReplyText(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace coordinate_ops_test

using namespace coordinate_ops_test;

// The cases share one firm and run in order, and the order carries meaning. The six refusals must
// leave no trace, or "on site" would fail; its success then starts the waiting period that refuses
// the next case, and the manager comes last to show that the period does not bind him.
TEST(CoordinateOperations, OnlyATechnicianOnSiteNearTheNewPointOrAManagerMayCorrect)
{
    CoordinateFirm f;
    f.openSession(f.techUser, f.elevator);
    // An active session, but on the other building. Two cases use it: one names the far elevator
    // honestly, the other names this building's elevator without having a session there.
    f.openSession(f.otherUser, f.farElevator);
    // a session gone quiet for 9 hours no longer counts
    const TestUser lapsedUser = f.backend.createUser("technician");
    const Session lapsed = f.backend.signIn(lapsedUser);
    f.openSession(lapsedUser, f.elevator, "9 hours");
    // the building stands in their lists too; a fourth technician's list holds none of it
    f.backend.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id IN ($2::uuid, $3::uuid)",
                  {f.building.toUtf8(), f.otherUser.id.toUtf8(), lapsedUser.id.toUtf8()});
    // Has a live session on the right elevator and lacks only the link to the building, so the
    // refusal can come from nothing else. The two users above are the reverse: linked to the
    // building, but without a current session on it.
    const TestUser strangerUser = f.backend.createUser("technician");
    const Session stranger = f.backend.signIn(strangerUser);
    f.openSession(strangerUser, f.elevator);
    // Serves as the new point in every case and as the device position in most, which puts the
    // device at distance zero. The far device is at +0.045, so 0.044 degrees or roughly 4.9 km
    // away.
    const double nearLat = kCoordLat + 0.001; // about 111 m north
    const struct {
        const char* name;
        const Session* session;
        QString elevator;
        // Only the latitude varies; device and new point share a longitude. The manager's 0.0 puts
        // the device on the equator, thousands of kilometres off, and must not matter.
        double deviceLat;
        bool ok;
        const char* error; // part of the refusal
    } cases[] = {
        {"building manager", &f.customer, f.elevator, nearLat, false, "Permission denied"},
        {"a technician at the building that is not his", &stranger, f.elevator, nearLat, false,
         "yalnızca binanın teknisyeni"},
        {"no session on this building", &f.other, f.farElevator, nearLat, false, "aktif bir QR oturumunuz yok"},
        {"session elsewhere, names this elevator", &f.other, f.elevator, nearLat, false, "aktif bir QR oturumunuz yok"},
        {"lapsed session", &lapsed, f.elevator, nearLat, false, "aktif bir QR oturumunuz yok"},
        {"device 5 km from the new point", &f.tech, f.elevator, kCoordLat + 0.045, false, "uzakta"},
        {"on site", &f.tech, f.elevator, nearLat, true, ""},
        {"again inside the period", &f.tech, f.elevator, nearLat, false, "ay sonra"},
        {"manager anywhere", &f.manager, QString(), 0.0, true, ""},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = f.update(*c.session, f.building, nearLat, kCoordLng, c.deviceLat, kCoordLng, c.elevator);
        EXPECT_EQ(reply.value("success").toBool(), c.ok) << c.name << coordReplyText(reply).toStdString();
        if (!c.ok) {
            // The fragments hold Turkish letters, so they are decoded as UTF-8 before the search.
            // Matching the text proves that the case was refused for its own reason and not for an
            // earlier one.
            EXPECT_TRUE(reply.value("error").toString().contains(QString::fromUtf8(c.error)))
                << c.name << coordReplyText(reply).toStdString();
        }
    }
    // Two of the nine cases succeed, and a refused one must not write to the log.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM public.building_coordinate_changes"), "2");
    // The manager named no elevator, so his row holds a null there. Without coalesce the joined
    // text would be null and string_agg would skip the row.
    EXPECT_EQ(f.scalar("SELECT string_agg(change_type || ':' || coalesce(elevator_id, '-'), ',' ORDER BY created_at) "
                       "FROM public.building_coordinate_changes"),
              "technician_update:" + f.elevator + ",manager_update:-");
    // Reads as confirmed, two corrections, and a date set: the manager's correction counts on the
    // building just like the technician's.
    EXPECT_EQ(f.scalar("SELECT is_confirmed::text || coordinate_update_count::text || "
                       "(last_coordinate_update IS NOT NULL)::text FROM public.buildings WHERE id = $1::uuid",
                       {f.building.toUtf8()}),
              "true2true");
}

TEST(CoordinateOperations, ACorrectionRepliesWithTheOldAndNewPointsAndStoresTheDevice)
{
    CoordinateFirm f;
    f.openSession(f.techUser, f.elevator);
    // The device stands 0.0001 degrees from the new point and 0.0004 from the old one, about 11 m
    // against 44 m, so the stored distance shows which of the two was measured.
    QJsonObject data{{"buildingId", f.building},       {"newLatitude", kCoordLat + 0.0005},
                     {"newLongitude", kCoordLng},            {"technicianDeviceLat", kCoordLat + 0.0004},
                     {"technicianDeviceLng", kCoordLng},     {"qrSessionId", f.elevator},
                     {"changeReason", "GPS hatası"}};
    const QJsonObject reply = f.act(f.tech, "updateBuildingCoordinates", data);
    ASSERT_TRUE(reply.value("success").toBool()) << coordReplyText(reply).toStdString();
    // The old point has to come from the building as it was before the write; reading it
    // afterwards would return the new one.
    EXPECT_DOUBLE_EQ(reply.value("oldCoordinates").toObject().value("latitude").toDouble(), kCoordLat);
    EXPECT_DOUBLE_EQ(reply.value("newCoordinates").toObject().value("latitude").toDouble(), kCoordLat + 0.0005);
    const QString id = reply.value("coordinateChangeId").toString();
    // The returned id must lead to the log row itself. The 11 is the distance from device to new
    // point in whole metres.
    EXPECT_EQ(f.scalar("SELECT change_reason || '|' || device_distance_meters || '|' || user_id "
                       "FROM public.building_coordinate_changes WHERE id = $1::uuid",
                       {id.toUtf8()}),
              "GPS hatası|11|" + f.techUser.id);

    // bad arguments are refused with a clear text and change nothing
    const struct {
        // Each entry spoils one key of a request that is otherwise valid: a latitude above 90, a
        // longitude below -180, a number sent as a string, and an id that is not a uuid.
        const char* key;
        QJsonValue value;
    } bad[] = {{"newLatitude", 90.5}, {"newLongitude", -181}, {"newLatitude", "40"}, {"buildingId", "x"}};
    for (const auto& b : bad) {
        // A fresh copy each round, so that one bad value does not linger into the next case.
        QJsonObject wrong = data;
        wrong.insert(b.key, b.value);
        // Sent as the manager because the technician has just made a correction and would be
        // refused for the waiting period, which would hide whether the argument was checked.
        const QJsonObject refused = f.act(f.manager, "updateBuildingCoordinates", wrong);
        EXPECT_FALSE(refused.value("success").toBool()) << b.key;
        EXPECT_FALSE(refused.value("error").toString().isEmpty()) << b.key;
    }
    EXPECT_EQ(f.scalar("SELECT count(*) FROM public.building_coordinate_changes"), "1");
}

TEST(CoordinateOperations, EligibilityFollowsTheSessionAndThePeriodWhichAManagerMayLift)
{
    CoordinateFirm f;
    // Asks without changing anything, so it can be repeated between steps to watch the answer
    // move.
    const auto eligible = [&](const Session& s) {
        return f.act(s, "canUpdateCoordinates", {{"buildingId", f.building}});
    };
    // This user is the building's primary technician, so the missing session is what stands in the
    // way.
    EXPECT_FALSE(eligible(f.tech).value("canUpdate").toBool()) << "no session yet";
    f.openSession(f.techUser, f.elevator);
    QJsonObject reply = eligible(f.tech);
    // "success" says the question was answered, "canUpdate" is the answer. A technician who must
    // wait still gets success; the customer further down does not.
    EXPECT_TRUE(reply.value("success").toBool());
    EXPECT_TRUE(reply.value("canUpdate").toBool()) << coordReplyText(reply).toStdString();
    // The point is the one already stored. A correction that moves nothing still starts the
    // period.
    ASSERT_TRUE(f.update(f.tech, f.building, kCoordLat, kCoordLng, kCoordLat, kCoordLng, f.elevator).value("success").toBool());

    reply = eligible(f.tech);
    EXPECT_FALSE(reply.value("canUpdate").toBool());
    // Asked right after the correction, so the whole period of six months is left.
    EXPECT_EQ(reply.value("monthsRemaining"), QJsonValue(6));
    EXPECT_TRUE(reply.value("lastUpdate").isString());
    EXPECT_TRUE(eligible(f.manager).value("canUpdate").toBool());
    EXPECT_FALSE(eligible(f.customer).value("success").toBool());

    // only managers lift the period
    const QJsonObject refused = f.act(f.tech, "resetCoordinateUpdatePeriod", {{"buildingId", f.building}});
    EXPECT_FALSE(refused.value("success").toBool());
    // Asked again because a refused reset must also leave the period in force.
    EXPECT_FALSE(eligible(f.tech).value("canUpdate").toBool());
    const QJsonObject reset = f.act(f.manager, "resetCoordinateUpdatePeriod", {{"buildingId", f.building}});
    EXPECT_TRUE(reset.value("success").toBool()) << coordReplyText(reset).toStdString();
    // The session opened earlier is still current, so lifting the period is enough to make him
    // eligible again.
    EXPECT_TRUE(eligible(f.tech).value("canUpdate").toBool());

    const QJsonObject stats = f.act(f.manager, "getCoordinateStatistics", {});
    ASSERT_TRUE(stats.value("success").toBool());
    // The reset is not counted as a technician's update, and once the period is lifted the
    // building no longer counts as restricted.
    EXPECT_EQ(stats.value("statistics").toObject().value("technician_updates"), QJsonValue(1));
    EXPECT_EQ(stats.value("statistics").toObject().value("restricted_buildings"), QJsonValue(0));
    EXPECT_FALSE(f.act(f.tech, "getCoordinateStatistics", {}).value("success").toBool());
}

TEST(CoordinateOperations, TheTablePathsRefuseWhatTheActionsRefuse)
{
    CoordinateFirm f;
    f.openSession(f.techUser, f.elevator);
    // Needed first: it sets last_coordinate_update, so the patch below has a date to clear, and it
    // leaves exactly one row in the log.
    ASSERT_TRUE(f.update(f.tech, f.building, kCoordLat, kCoordLng, kCoordLat, kCoordLng, f.elevator).value("success").toBool());
    // Tries to move the point and to null the date, which would end the waiting period without a
    // manager.
    const QByteArray patch = R"({"latitude": 1.5, "is_confirmed": true, "last_coordinate_update": null})";
    // The replies are not looked at; what counts is the row read back afterwards.
    for (const Session* s : {&f.tech, &f.customer})
        f.backend.request("PATCH", "/rest/v1/buildings?id=eq." + f.building, patch, f.backend.headersFor(*s));
    EXPECT_EQ(f.scalar("SELECT latitude::text || (last_coordinate_update IS NOT NULL)::text FROM public.buildings "
                       "WHERE id = $1::uuid",
                       {f.building.toUtf8()}),
              QString::number(kCoordLat, 'g', 12) + "true");
    // A forged log entry, posted by a technician who may not reset the period through the action
    // either.
    const QByteArray row = R"({"building_id": ")" + f.building.toUtf8() + R"(", "change_type": "period_reset"})";
    const Response insert =
        f.backend.request("POST", "/rest/v1/building_coordinate_changes", row, f.backend.headersFor(f.tech));
    EXPECT_GE(insert.status, 400);
    // Counts the log rows this session can read through the table path. A reply that is not an
    // array counts as zero.
    const auto visible = [&](const Session& s) {
        return f.backend.request("GET", "/rest/v1/building_coordinate_changes?select=id", {}, f.backend.headersFor(s))
            .json()
            .toArray()
            .size();
    };
    // One row is the correction made above, so the refused insert left nothing behind. The
    // technician does not see even his own correction.
    EXPECT_EQ(visible(f.manager), 1);
    EXPECT_EQ(visible(f.tech), 0);
    EXPECT_EQ(visible(f.customer), 0);
}

TEST(CoordinateOperations, GeocodingUsesTheBuildingsOwnPlaceFromTheFirmsData)
{
    CoordinateFirm f;
    // A second building in the same district, 0.01 degrees north and east of the first, so the
    // middle of the two lies at +0.005. With one building, an average could not be told from that
    // building's own point.
    f.newBuilding("Kordon 2", "Atatürk Cad. 9", "Merkez", "Çanakkale", kCoordLat + 0.01, kCoordLng + 0.01);
    const struct {
        const char* name;
        const char* address;
        const char* city;
        const char* state;
        bool found;
        double lat;
    } cases[] = {
        {"same address", "atatürk cad. 5", "Merkez", "Çanakkale", true, kCoordLat},
        {"district middle", "Yeni Sok. 1", "Merkez", "Çanakkale", true, kCoordLat + 0.005},
        {"province middle", "Yeni Sok. 1", "Ezine", "Çanakkale", true, kCoordLat + 0.005},
        // the same district name in another province is not that place: the
        // province's seat stands in when the firm knows no building there
        {"other province", "Atatürk Cad. 5", "Merkez", "Van", true, 38.4891},
        {"letters folded", "Yeni Sok. 1", "Bodrum", "MUGLA", true, 37.2153},
        {"no such province", "Yeni Sok. 1", "Bornova", "Atlantis", false, 0},
    };
    // The cases step down from exact address to district, province and province seat. Ezine has no
    // building, so the province's two are averaged. The last case names Bornova, where the firm
    // does have a building, and still finds nothing because the province is unknown.
    for (const auto& c : cases) {
        const QJsonObject reply = f.call(f.tech, "google-maps-operations",
                                         {{"operation", "geocode"},
                                          {"address", QString::fromUtf8(c.address)},
                                          {"city", QString::fromUtf8(c.city)},
                                          {"state", QString::fromUtf8(c.state)},
                                          {"country", "Turkey"},
                                          {"forceRefresh", false}});
        EXPECT_EQ(reply.value("success").toBool(), c.found) << c.name << coordReplyText(reply).toStdString();
        if (c.found) {
            // An average may differ in the last bits, so a tolerance is used; 1e-9 degrees is
            // about a tenth of a millimetre.
            EXPECT_NEAR(reply.value("latitude").toDouble(), c.lat, 1e-9) << c.name;
        }
    }
    EXPECT_FALSE(f.call(f.customer, "google-maps-operations", {{"operation", "geocode"}, {"address", "x"}})
                     .value("success")
                     .toBool());
}

TEST(QrLocationLogOperations, ManagersReadTheFilteredChecksWithTheirNames)
{
    CoordinateFirm f;
    // This value and the label below are set so that the embedded building and elevator can be
    // recognised in the reply.
    f.backend.sql("UPDATE public.buildings SET geocoding_confidence = 0.65 WHERE id = $1::uuid", {f.building.toUtf8()});
    f.backend.sql("UPDATE public.elevators SET custom_label = 'A1' WHERE id = $1", {f.elevator.toUtf8()});
    // The distance is bound once and used twice: it is stored and also decides is_valid against
    // the limit of 200 m. So 50 and 150 are valid and 4000 is not. The time is given explicitly
    // because the date filters depend on it.
    const auto event = [&](const TestUser& user, const QString& elevatorId, const QString& buildingId, int distance,
                           const char* at) {
        f.backend.sql("INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
                      "device_longitude, distance_meters, max_distance_meters, is_valid, created_at) VALUES "
                      "($1::uuid, $2, $3::uuid, 40.1, 26.4, $4::integer, 200, $4::integer <= 200, $5::timestamptz)",
                      {user.id.toUtf8(), elevatorId.toUtf8(), buildingId.toUtf8(), QByteArray::number(distance),
                       QByteArray(at)});
    };
    event(f.techUser, f.elevator, f.building, 50, "2025-03-01 08:00:00+00");
    event(f.techUser, f.elevator, f.building, 4000, "2025-03-05 20:30:00+00");  // 23:30 in Istanbul
    // Falls on 5 March in UTC but on 6 March in Istanbul. The "end day whole" case expects two
    // events, so the day has to end by local time; by UTC it would be three.
    event(f.otherUser, f.farElevator, f.farBuilding, 150, "2025-03-05 21:30:00+00");  // 00:30 on the 6th
    const auto ask = [&](const Session& s, const QJsonObject& data) {
        return f.call(s, "manager-operations", {{"action", "getQRLocationEvents"}, {"data", data}});
    };
    const struct {
        const char* name;
        QJsonObject data;
        // 1 km drops only the 4000 m scan, the technician filter drops the other technician's one,
        // and a start on 2 March drops the scan of 1 March.
        int count;
    } cases[] = {
        {"within 1 km", {{"maxDistanceMeters", 1000}}, 2},
        {"within 5 km", {{"maxDistanceMeters", 5000}}, 3},
        {"one technician", {{"selectedUserId", f.techUser.id}, {"maxDistanceMeters", 5000}}, 2},
        {"end day whole",
         {{"startDate", "2025-03-01T00:00:00.000"}, {"endDate", "2025-03-05T23:59:59.000"}, {"maxDistanceMeters", 5000}},
         2},
        {"start only", {{"startDate", "2025-03-02T00:00:00.000"}, {"maxDistanceMeters", 5000}}, 2},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = ask(f.manager, c.data);
        ASSERT_TRUE(reply.value("success").toBool()) << c.name << coordReplyText(reply).toStdString();
        EXPECT_EQ(reply.value("events").toArray().size(), c.count) << c.name;
    }
    // The log comes newest first. Within 1 km that leaves the 150 m scan of 5 March in front and
    // the 50 m scan of 1 March at the end.
    const QJsonObject newest = ask(f.manager, {{"maxDistanceMeters", 1000}}).value("events").toArray().first().toObject();
    EXPECT_EQ(newest.value("profiles").toObject().value("name"), QJsonValue("Veli Usta"));
    const QJsonObject oldest = ask(f.manager, {{"maxDistanceMeters", 1000}}).value("events").toArray().last().toObject();
    EXPECT_EQ(oldest.value("elevators").toObject().value("custom_label"), QJsonValue("A1"));
    EXPECT_EQ(oldest.value("buildings").toObject().value("geocoding_confidence"), QJsonValue(0.65));
    EXPECT_EQ(oldest.value("building_id"), QJsonValue(f.building));
    EXPECT_TRUE(oldest.value("is_valid").toBool());

    // A user id that is not a uuid must be refused, not ignored as if no filter were set. The same
    // goes for a distance that is not a whole number.
    EXPECT_FALSE(ask(f.manager, {{"selectedUserId", "1 OR true"}}).value("success").toBool());
    EXPECT_FALSE(ask(f.manager, {{"maxDistanceMeters", 2.5}}).value("success").toBool());
    // The technician is refused although the log holds his own scans.
    for (const Session* s : {&f.tech, &f.customer}) {
        EXPECT_FALSE(ask(*s, {{"maxDistanceMeters", 1000}}).value("success").toBool());
        EXPECT_FALSE(f.call(*s, "manager-operations", {{"action", "getQRLocationUsers"}, {"data", QJsonObject{}}})
                         .value("success")
                         .toBool());
    }
    // Gives the profile a number to hold back, so the check below covers a user who really has
    // one.
    f.backend.sql("UPDATE public.profiles SET identity_number = '12345678901' WHERE id = $1::uuid",
                  {f.techUser.id.toUtf8()});
    const QJsonObject users =
        f.call(f.manager, "manager-operations", {{"action", "getQRLocationUsers"}, {"data", QJsonObject{}}});
    ASSERT_TRUE(users.value("success").toBool());
    QStringList names;
    for (const QJsonValue& u : users.value("users").toArray()) {
        names.append(u.toObject().value("name").toString());
        EXPECT_FALSE(u.toObject().contains("identity_number"));
    }
    // The order of the reply is not part of the check. The list is: the first technician appears
    // once despite two scans, and neither the manager nor the customer appears.
    names.sort();
    EXPECT_EQ(names, QStringList({"Ali Usta", "Veli Usta"}));
}
