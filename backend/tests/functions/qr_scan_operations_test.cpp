// The scan of an elevator's label on the backend: the location check in the
// token user's name, the label's code, the on-site session it opens and who
// may end it, and the technicians' positions; the table paths refuse what
// the actions refuse.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace qr_scan_test {

// Moda Cad. in Kadıköy; 0.001 degree of latitude is about 111 m.
constexpr double kLat = 40.98214;
// The checks that are to be measured vary only the latitude and keep this longitude, so the
// expected metres follow from the latitude alone.
constexpr double kLng = 29.02583;

// A firm with one building, two labelled elevators and a signed-in user of each kind the tests
// need. Members are built in the order written: the building takes the customer's id, and the
// elevators need both the backend and the building.
struct ScanFirm {
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser techUser = backend.createUser("technician", {}, {}, QStringLiteral("Ali Usta"));
    TestUser otherUser = backend.createUser("technician", {}, {}, QStringLiteral("Veli Usta"));
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session tech = backend.signIn(techUser);
    Session other = backend.signIn(otherUser);
    Session customer = backend.signIn(customerUser);
    // Ten significant digits keep the coordinates whole. The default of six would store 40.9821
    // for 40.98214, some 4 m off, and the case that expects a distance of 0 to 1 m would fail.
    QString building = backend
                           .sql("INSERT INTO public.buildings (name, manager_id, latitude, longitude) "
                                "VALUES ('Moda', $1::uuid, $2::float8, $3::float8) RETURNING id::text",
                                {customerUser.id.toUtf8(), QByteArray::number(kLat, 'g', 10),
                                 QByteArray::number(kLng, 'g', 10)})
                           .text(0, 0);
    // The two codes differ only in their last character, which the label test uses to try a near
    // miss.
    QString elevator = newElevator("c0de01");
    QString second = newElevator("c0de02");

    ScanFirm()
    {
        // Sets the firm's limit to 200 m whether or not the key is already there, so the tests do
        // not lean on a seeded value.
        backend.sql("INSERT INTO public.system_configurations (key, value) VALUES "
                    "('qr_location_max_distance_meters', '200') ON CONFLICT (key) DO UPDATE SET value = '200'");
    }
    // Adds an elevator to the firm's building with the code as the verify parameter of its label's
    // link, and returns the id the database gave it. The status is operational, so a refused
    // session has some other cause unless a test changes it.
    QString newElevator(const char* code)
    {
        return backend
            .sql("INSERT INTO public.elevators (building_id, monthly_maintenance_fee, serial_number, status, qr_code) "
                 "VALUES ($1::uuid, 1000, '7001', 'operational', "
                 "'https://qr.qorinasansor.app/asansor-qr?id=x&verify=' || $2) RETURNING id",
                 {building.toUtf8(), QByteArray(code)})
            .text(0, 0);
    }
    // Takes the whole body because the functions differ in shape: elevator-operations wants
    // {action, data}, while the location functions read their fields from the top level. Only the
    // JSON reply is returned, not the status.
    QJsonObject call(const Session& s, const QString& function, const QJsonObject& body)
    {
        return backend
            .request("POST", "/functions/v1/" + function, QJsonDocument(body).toJson(QJsonDocument::Compact),
                     backend.headersFor(s))
            .json()
            .toObject();
    }
    QJsonObject act(const Session& s, const QString& action, const QJsonObject& data)
    {
        return call(s, "elevator-operations", {{"action", action}, {"data", data}});
    }
    // Sends a location check for an elevator, with extra fields added or put in place of the
    // defaults. The buildingId is the firm's building whichever elevator is given. A check that is
    // carried out also leaves an event, which the session tests rely on, so some callers ignore
    // the reply.
    QJsonObject check(const Session& s, const QString& elevatorId, double lat, double lng, QJsonObject extra = {})
    {
        // Asks for 1000 m, more than the firm's 200, so even a plain check depends on the server
        // holding to its own limit.
        QJsonObject body{{"operation", "validate_location"}, {"elevatorId", elevatorId}, {"buildingId", building},
                         {"deviceLatitude", lat},             {"deviceLongitude", lng},  {"maxDistanceMeters", 1000}};
        // insert replaces a key that is present: an extra maxDistanceMeters of 30 takes the place
        // of 1000.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return call(s, "google-maps-operations", body);
    }
    // Asks for a session with the label's code. Entry location and validation id are sent as null,
    // so the request carries no proof of place; the opening hangs on the check recorded earlier
    // for the same user.
    QJsonObject start(const Session& s, const QString& elevatorId, const QString& code)
    {
        return act(s, "startQRSession", {{"elevatorId", elevatorId},
                                         {"deviceInfo", QJsonObject{{"platform", "windows"}, {"version", "test"}}},
                                         {"entryLocation", QJsonValue::Null},
                                         {"qrValidationId", QJsonValue::Null},
                                         {"verificationCode", code}});
    }
    qint64 count(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return backend.sql(sql, params).text(0, 0).toLongLong();
    }
};

// Compact JSON of a reply, for failure messages.
QString replyText(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace qr_scan_test

using namespace qr_scan_test;

// Each case is one check by the same technician, so the events can be counted at the end: one for
// each case, whatever its verdict.
TEST(QrScanOperations, TheLocationCheckMeasuresFromTheBuildingAndRecordsItForTheTokensUser)
{
    ScanFirm f;
    // The distance bounds leave room for the way the earth is modelled: 0.0005 degree is about 56
    // m, expected in 50 to 60, and 0.003 degree about 333 m, expected in 320 to 345. The last lies
    // under the 1000 m a client may ask for but over the firm's 200.
    const struct {
        const char* name;
        double lat;
        QJsonObject extra;
        bool valid;
        int minDistance, maxDistance;
    } cases[] = {
        {"beside the building", kLat + 0.0005, {}, true, 50, 60},
        {"a kilometre away", kLat + 0.009, {}, false, 990, 1010},
        // a client cannot widen the firm's limit of 200 m
        {"wider limit asked", kLat + 0.003, {{"maxDistanceMeters", 100000}}, false, 320, 345},
        // a tighter one holds
        {"tighter limit asked", kLat + 0.0005, {{"maxDistanceMeters", 30}}, false, 50, 60},
        // the body's userId names nobody: the event is the token's
        {"another user named", kLat, {{"userId", f.otherUser.id}}, true, 0, 1},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = f.check(f.tech, f.elevator, c.lat, kLng, c.extra);
        // success says the check was carried out, isValid what it found; a position too far away
        // is still a successful reply.
        ASSERT_TRUE(reply.value("success").toBool()) << c.name << replyText(reply).toStdString();
        EXPECT_EQ(reply.value("isValid").toBool(), c.valid) << c.name;
        const QJsonValue distance = reply.value("distance");
        // The distance must be a whole number of metres. toInt gives 0 for a fraction, so 55.6
        // would be compared with 0 and fail; isDouble is needed because a missing or text value
        // would give 0 on both sides.
        EXPECT_TRUE(distance.isDouble() && distance.toDouble() == double(distance.toInt())) << c.name;
        EXPECT_GE(distance.toInt(), c.minDistance) << c.name;
        EXPECT_LE(distance.toInt(), c.maxDistance) << c.name;
    }
    // All five, the three invalid ones included: a failed check is recorded too.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.qr_location_events WHERE user_id = $1::uuid", {f.techUser.id.toUtf8()}),
              5);
    EXPECT_EQ(f.count("SELECT count(*) FROM public.qr_location_events WHERE user_id = $1::uuid", {f.otherUser.id.toUtf8()}),
              0);
    // Only the check beside the building and the one that names another user are within their
    // limits.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.qr_location_events WHERE is_valid"), 2);
}

// Covers the requests that must end in an error instead of a verdict, and shows that none of them
// leaves an event.
TEST(QrScanOperations, TheLocationCheckRefusesWhatItCannotJudge)
{
    ScanFirm f;
    // A building with neither latitude nor longitude, so there is nothing to measure from.
    const QString noPlace = f.backend.sql("INSERT INTO public.buildings (name) VALUES ('Yersiz') RETURNING id::text").text(0, 0);
    const QString placeless =
        f.backend.sql("INSERT INTO public.elevators (building_id, status) VALUES ($1::uuid, 'operational') RETURNING id",
                      {noPlace.toUtf8()})
            .text(0, 0);
    // Each row is wrong in one respect only, and the error text is matched in part to show that
    // this respect was the one refused.
    const struct {
        const char* name;
        const Session* session;
        QString elevator;
        double lat;
        const char* error; // part of the error text
    } cases[] = {
        {"building manager", &f.customer, f.elevator, kLat, "Permission denied"},
        {"unknown elevator", &f.tech, "E-NONE", kLat, "Asansör bulunamadı"},
        {"building without coordinates", &f.tech, placeless, kLat, "konum bilgisi"},
        {"latitude out of range", &f.tech, f.elevator, 91, "deviceLatitude"},
    };
    for (const auto& c : cases) {
        // For the elevator without a place the request still names the firm's building, which has
        // coordinates; the refusal therefore shows that those do not stand in for the missing
        // ones.
        const QJsonObject reply = f.check(*c.session, c.elevator, c.lat, kLng);
        EXPECT_FALSE(reply.value("success").toBool(true)) << c.name;
        EXPECT_TRUE(reply.value("error").toString().contains(QString::fromUtf8(c.error))) << c.name << replyText(reply).toStdString();
    }
    // without a user token (the anonymous key alone) nothing is checked or recorded
    const Response anon = f.backend.request(
        "POST", "/functions/v1/google-maps-operations",
        QJsonDocument(QJsonObject{{"operation", "validate_location"}, {"elevatorId", f.elevator},
                                  {"deviceLatitude", kLat}, {"deviceLongitude", kLng}})
            .toJson(),
        f.backend.anonHeaders());
    EXPECT_FALSE(anon.json().toObject().value("success").toBool(true));
    // Counts the whole table, so it covers the four refused cases as well as the anonymous call.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.qr_location_events"), 0);
    // the table takes no writes of its own
    Headers headers = f.backend.headersFor(f.tech);
    // The row sets is_valid itself. Were it accepted, a technician could record a valid check that
    // the server never measured.
    const Response direct = f.backend.request(
        "POST", "/rest/v1/qr_location_events",
        QJsonDocument(QJsonObject{{"user_id", f.techUser.id}, {"elevator_id", f.elevator}, {"device_latitude", kLat},
                                  {"device_longitude", kLng}, {"max_distance_meters", 200}, {"is_valid", true}})
            .toJson(),
        headers);
    EXPECT_GE(direct.status, 400) << direct.body.toStdString();
    EXPECT_EQ(f.count("SELECT count(*) FROM public.qr_location_events"), 0);
}

// A wrong code is an answer, not an error: success stays true and valid is false. Only an elevator
// with no label to compare with gives an error. No location check is made first, so verifying a
// code does not need one.
TEST(QrScanOperations, TheLabelsCodeIsCheckedAgainstTheStoredOne)
{
    ScanFirm f;
    // c0de02 is a real code but belongs to the second elevator, and c0de0 begins both codes; the
    // comparison must be with this elevator's code and in full.
    const struct {
        const char* name;
        QString elevator;
        QString code;
        bool success, valid;
    } cases[] = {
        {"the label's code", f.elevator, "c0de01", true, true},
        {"another elevator's code", f.elevator, "c0de02", true, false},
        {"empty", f.elevator, "", true, false},
        {"prefix only", f.elevator, "c0de0", true, false},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = f.act(f.tech, "verifyQRCode", {{"elevatorId", c.elevator}, {"verificationCode", c.code}});
        EXPECT_EQ(reply.value("success").toBool(), c.success) << c.name;
        EXPECT_EQ(reply.value("valid").toBool(), c.valid) << c.name << replyText(reply).toStdString();
    }
    // Removes the stored label but keeps the elevator, so the error below is about the label and
    // not about an unknown elevator.
    f.backend.sql("DELETE FROM internal.elevator_labels WHERE elevator_id = $1", {f.second.toUtf8()});
    const QJsonObject unlabelled = f.act(f.tech, "verifyQRCode", {{"elevatorId", f.second}, {"verificationCode", "x"}});
    EXPECT_FALSE(unlabelled.value("success").toBool(true));
    EXPECT_TRUE(unlabelled.value("error").toString().contains("QR etiketi")) << replyText(unlabelled).toStdString();
}

// Follows one session from refusal to its end; each step builds on the state the one before it
// left, so the order must be kept. First one condition at a time is missing, then the session
// opens, is defended against the other technician, moves to the second elevator and is closed.
TEST(QrScanOperations, ASessionOpensOnlyWithTheLabelsCodeAndAFreshCheckAtTheBuilding)
{
    ScanFirm f;
    // Counts the user's active sessions only; ended ones stay in the table and are not seen here.
    const auto sessions = [&](const QString& user) {
        return f.count("SELECT count(*) FROM public.qr_sessions WHERE user_id = $1::uuid AND status = 'active'",
                       {user.toUtf8()});
    };
    // no check yet, then a check from too far
    EXPECT_TRUE(f.start(f.tech, f.elevator, "c0de01").value("error").toString().contains("Konum doğrulaması"));
    // About 1 km away, so the event is recorded but not valid, and the correct code on the next
    // line does not help.
    f.check(f.tech, f.elevator, kLat + 0.009, kLng);
    EXPECT_FALSE(f.start(f.tech, f.elevator, "c0de01").value("success").toBool(true));
    // at the building, but with a forged code
    f.check(f.tech, f.elevator, kLat, kLng);
    // The check just made is fresh and at the building, which leaves the code as the only reason
    // to refuse.
    const QJsonObject forged = f.start(f.tech, f.elevator, "forged");
    EXPECT_FALSE(forged.value("success").toBool(true));
    EXPECT_TRUE(forged.value("error").toString().contains("doğrulama kodu geçersiz")) << replyText(forged).toStdString();
    EXPECT_EQ(sessions(f.techUser.id), 0);
    // a check older than a quarter of an hour proves nothing
    f.backend.sql("UPDATE public.qr_location_events SET created_at = now() - interval '20 minutes'");
    // The code is right and the place was right; only the age is wrong, 20 minutes against the 15
    // allowed.
    EXPECT_FALSE(f.start(f.tech, f.elevator, "c0de01").value("success").toBool(true));
    f.check(f.tech, f.elevator, kLat, kLng);
    const QJsonObject opened = f.start(f.tech, f.elevator, "c0de01");
    ASSERT_TRUE(opened.value("success").toBool()) << replyText(opened).toStdString();
    // Kept for later: the other technician tries to end this session, and its status is read after
    // the move.
    const QString first = opened.value("session").toObject().value("id").toString();
    EXPECT_EQ(sessions(f.techUser.id), 1);

    // the other technician sees who holds it and cannot take it
    const QJsonObject seen = f.act(f.other, "checkActiveSession", {{"elevatorId", f.elevator}});
    EXPECT_TRUE(seen.value("hasActiveSession").toBool());
    const QJsonObject held = seen.value("session").toObject();
    EXPECT_EQ(held.value("technician_id").toString(), f.techUser.id);
    EXPECT_EQ(held.value("profiles").toObject().value("name").toString(), "Ali Usta");
    // The default of -1 tells a missing field from a session that has just begun and has lasted 0
    // minutes.
    EXPECT_EQ(held.value("durationMinutes").toInt(-1), 0);
    // The other technician passes his own check first, so the refusal that follows is about who
    // holds the elevator and not about his place.
    f.check(f.other, f.elevator, kLat, kLng);
    EXPECT_TRUE(f.start(f.other, f.elevator, "c0de01").value("error").toString().contains("başka bir kullanıcının"));
    EXPECT_FALSE(f.act(f.other, "endQRSession", {{"sessionId", first}}).value("success").toBool(true));
    EXPECT_EQ(sessions(f.techUser.id), 1);

    // his scan of the second elevator ends the first session
    f.check(f.tech, f.second, kLat, kLng);
    const QJsonObject moved = f.start(f.tech, f.second, "c0de02");
    ASSERT_TRUE(moved.value("success").toBool()) << replyText(moved).toStdString();
    // Still one and not two: the new session opened and the old one closed.
    EXPECT_EQ(sessions(f.techUser.id), 1);
    // The earlier session is kept as a record with its status changed, not deleted.
    EXPECT_EQ(f.backend.sql("SELECT status FROM public.qr_sessions WHERE id = $1::uuid", {first.toUtf8()}).text(0, 0),
              "ended");
    // The first elevator is free again once its holder has moved on. The default of true makes a
    // reply without the field fail.
    EXPECT_FALSE(f.act(f.other, "checkActiveSession", {{"elevatorId", f.elevator}}).value("hasActiveSession").toBool(true));

    // he ends his own; a building manager reaches none of these actions
    const QString current = moved.value("session").toObject().value("id").toString();
    EXPECT_TRUE(f.act(f.tech, "endQRSession", {{"sessionId", current}}).value("success").toBool());
    EXPECT_EQ(sessions(f.techUser.id), 0);
    // The elevator exists and he manages its building, yet his role is refused by each of the
    // three.
    for (const char* action : {"checkActiveSession", "startQRSession", "verifyQRCode"})
        EXPECT_FALSE(f.act(f.customer, action, {{"elevatorId", f.elevator}}).value("success").toBool(true)) << action;
    // nor does the table path open a session
    const Response direct = f.backend.request(
        "POST", "/rest/v1/qr_sessions",
        QJsonDocument(QJsonObject{{"user_id", f.techUser.id}, {"elevator_id", f.elevator}}).toJson(),
        f.backend.headersFor(f.tech));
    // The request uses the technician's own token and his own id, so what is refused is the path
    // itself.
    EXPECT_GE(direct.status, 400);
    EXPECT_EQ(sessions(f.techUser.id), 0);
}

// Makes the location check once and then varies only the elevator's state, so each reply depends
// on that state alone.
TEST(QrScanOperations, AnElevatorOutOfServiceOpensNoSession)
{
    ScanFirm f;
    // This one check serves all three attempts: the two refused starts do not use it up, and the
    // last one opens with it.
    f.check(f.tech, f.elevator, kLat, kLng);
    for (const char* change : {"status = 'maintenance'", "is_active = false"}) {
        // Puts both columns back first; otherwise the second round would still carry the
        // maintenance status and would not show that is_active alone is enough.
        f.backend.sql("UPDATE public.elevators SET status = 'operational', is_active = true WHERE id = $1",
                      {f.elevator.toUtf8()});
        // The changed column differs from round to round and a column name cannot be bound as a
        // parameter, so the fragment is joined into the SQL. It comes from the two literals above.
        f.backend.sql(QByteArray("UPDATE public.elevators SET ") + change + " WHERE id = $1", {f.elevator.toUtf8()});
        const QJsonObject reply = f.start(f.tech, f.elevator, "c0de01");
        EXPECT_TRUE(reply.value("error").toString().contains("devre dışı")) << change << replyText(reply).toStdString();
    }
    // the registry's own word for a running elevator opens one
    f.backend.sql("UPDATE public.elevators SET status = 'active', is_active = true WHERE id = $1", {f.elevator.toUtf8()});
    const QJsonObject reply = f.start(f.tech, f.elevator, "c0de01");
    EXPECT_TRUE(reply.value("success").toBool()) << replyText(reply).toStdString();
}

// A technician's upload replaces his last position, whoever the body names; other roles and
// malformed positions are refused and store nothing.
TEST(QrScanOperations, ATechniciansPositionIsStoredInHisNameOnly)
{
    ScanFirm f;
    // Uploads a complete, valid position with the given fields replaced, so a refused case differs
    // from an accepted one only in what it overrides.
    const auto upload = [&](const Session& s, QJsonObject extra = {}) {
        QJsonObject body{{"action", "updateLocation"}, {"latitude", kLat}, {"longitude", kLng},
                         {"accuracy", 8.5},           {"heading", 90},     {"speed", 1.2}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return f.call(s, "technician-location-operations", body);
    };
    const QJsonObject first = upload(f.tech);
    ASSERT_TRUE(first.value("success").toBool()) << replyText(first).toStdString();
    // Changes the latitude and names the other technician. The new latitude shows below that this
    // upload was stored and not merely accepted.
    const QJsonObject second = upload(f.tech, {{"latitude", kLat + 0.01}, {"technicianId", f.otherUser.id}});
    ASSERT_TRUE(second.value("success").toBool()) << replyText(second).toStdString();
    // One row after two uploads: the second updated the first. Had the body's technicianId been
    // followed, there would be a second row for the other technician.
    EXPECT_EQ(f.count("SELECT count(*) FROM public.technician_locations"), 1);
    // Column 1 is the latitude. Both sides are rounded to five places, 40.99214, so the comparison
    // does not hang on how a float is printed.
    EXPECT_EQ(f.backend.sql("SELECT technician_id::text, round(latitude::numeric, 5)::text, accuracy::text "
                            "FROM public.technician_locations")
                  .text(0, 1),
              QString::number(kLat + 0.01, 'f', 5));
    // The malformed positions come from the other technician, who has no row yet; one wrongly
    // stored would raise the count at the end from 1 to 2.
    const struct {
        const char* name;
        const Session* session;
        QJsonObject extra;
    } refused[] = {
        {"manager", &f.manager, {}},
        {"building manager", &f.customer, {}},
        {"no latitude", &f.other, {{"latitude", QJsonValue::Null}}},
        {"longitude out of range", &f.other, {{"longitude", 200}}},
        {"text accuracy", &f.other, {{"accuracy", "iyi"}}},
    };
    for (const auto& c : refused) {
        const QJsonObject reply = upload(*c.session, c.extra);
        EXPECT_FALSE(reply.value("success").toBool(true)) << c.name;
        EXPECT_FALSE(reply.value("error").toString().isEmpty()) << c.name;
    }
    EXPECT_EQ(f.count("SELECT count(*) FROM public.technician_locations"), 1);
}
