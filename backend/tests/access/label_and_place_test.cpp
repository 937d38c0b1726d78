// Presence at an elevator is proved by its label and the place: the label's
// code reaches only those who print labels, on every path a technician or a
// customer reads an elevator by, and a coordinate correction is measured
// from the building's stored position and taken only from its technician.
#include "access_firm.h"

#include "realtime/phoenix_client.h"

using namespace access_test;

namespace {

// Reads the label directly from the database instead of through the interface under test. An
// elevator without a label gives an empty string, so results can be compared as plain text.
QString labelOf(AccessFirm& f, const QString& elevator)
{
    return f.value("SELECT coalesce((SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1), '')",
                   {elevator.toUtf8()});
}

} // namespace

TEST(LabelAndPlace, TheLabelsCodeReachesNoTechnicianOrCustomerByAnyPath)
{
    AccessFirm f;
    // The searches below look for this code. If the fixture's label did not carry it, finding it
    // nowhere would prove nothing.
    ASSERT_TRUE(labelOf(f, "E-A").endsWith("verify=kodA"));
    EXPECT_EQ(f.value("SELECT count(*) FROM public.elevators WHERE qr_code IS NOT NULL"), "0")
        << "the row keeps no payload";
    // With a session open for E-A, the technician's requests below are made as someone present at
    // the elevator, so the code stays hidden even from him there.
    f.openQrSession(f.techSession, "E-A");

    PhoenixClient stream(f.b);
    // The stream is joined before the row is updated further down, because a change made before
    // the subscription would not be delivered to it.
    ASSERT_EQ(stream.join("realtime:public:elevators", changesOf("elevators"), f.techSession.accessToken)["payload"]
                         ["status"],
              "ok");

    const struct {
        const char* name;
        // Each request is kept as a function, so it runs inside the loop under its own trace and
        // its effect on the label is checked before the next one starts.
        std::function<Response()> read;
    } reads[] = {
        {"a technician asks for the label's payload",
         [&] { return f.action(f.techSession, "elevator-operations", "generateQRCode", {{"elevatorId", "E-A"}}); }},
        {"a customer asks for it",
         [&] { return f.action(f.customerASession, "elevator-operations", "generateQRCode", {{"elevatorId", "E-A"}}); }},
        {"a technician reads the elevator by its action",
         [&] { return f.action(f.techSession, "elevator-operations", "getElevator", {{"id", "E-A"}}); }},
        {"a technician reads the firm's elevator list",
         [&] { return f.action(f.techSession, "elevator-operations", "getElevators"); }},
        {"a technician reads the elevators table",
         [&] { return f.b.request("GET", "/rest/v1/elevators?select=*", {}, f.b.headersFor(f.techSession)); }},
        {"a customer reads his elevator from the table",
         [&] { return f.b.request("GET", "/rest/v1/elevators?select=*", {}, f.b.headersFor(f.customerASession)); }},
        {"a technician writes a label code of his own into the row",
         [&] {
             // The written code ends in "benim", not "kodA". An echo of it in the reply is caught
             // by the search for "verify=", and an overwritten label by the comparison after it.
             return f.table(f.techSession, "PATCH", "elevators?id=eq.E-A",
                            {{"qr_code", "https://qr.qorinasansor.app/asansor-qr?id=E-A&verify=benim"}});
         }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        const Response reply = r.read();
        // Two searches are needed: the first finds the known code even without its key, the second
        // finds any other code, such as one newly made for the caller.
        EXPECT_EQ(reply.body.indexOf("kodA"), -1) << bodyOf(reply);
        EXPECT_EQ(reply.body.indexOf("verify="), -1) << bodyOf(reply);
        // Checked after every request, so a read that replaces the label is caught as well as one
        // that shows it.
        EXPECT_TRUE(labelOf(f, "E-A").endsWith("verify=kodA"));
    }
    // the realtime stream carries the row as the table has it
    f.b.sql("UPDATE public.elevators SET notes = 'akış' WHERE id = 'E-A'");
    // The note identifies the event as the one from the update above; only then does the empty
    // code column say something about that row.
    const QJsonObject change = stream.nextEvent("realtime:public:elevators", "postgres_changes");
    EXPECT_EQ(change["payload"]["data"]["record"]["notes"], "akış");
    // The column has to be present with a null. A key left out of the record would be undefined in
    // Qt's JSON, and isNull would be false for it.
    EXPECT_TRUE(change["payload"]["data"]["record"]["qr_code"].isNull());

    // the manager prints the label; the scan's own steps still pass with what it carries
    const Response printed = f.action(f.managerSession, "elevator-operations", "generateQRCode", {{"elevatorId", "E-A"}});
    // The manager gets the existing label back with isNew false, so printing again does not
    // invalidate the label already hanging at the elevator.
    EXPECT_TRUE(printed.json()["qrData"].toString().endsWith("verify=kodA")) << bodyOf(printed);
    EXPECT_EQ(printed.json()["isNew"], false);
    const Response verified = f.action(f.techSession, "elevator-operations", "verifyQRCode",
                                       {{"elevatorId", "E-A"}, {"verificationCode", "kodA"}});
    EXPECT_EQ(verified.json()["valid"], true) << bodyOf(verified);
    // With the row gone, the next request has to make a label. It reports isNew true, and the
    // stored payload must equal the one returned.
    f.b.sql("DELETE FROM internal.elevator_labels WHERE elevator_id = 'E-B'");
    const Response made = f.action(f.managerSession, "elevator-operations", "generateQRCode", {{"elevatorId", "E-B"}});
    EXPECT_EQ(made.json()["isNew"], true) << bodyOf(made);
    EXPECT_EQ(labelOf(f, "E-B"), made.json()["qrData"].toString());
    // Counted again over all elevators, because making a label is the step that could have written
    // the payload into the row.
    EXPECT_EQ(f.value("SELECT count(*) FROM public.elevators WHERE qr_code IS NOT NULL"), "0");
}

TEST(LabelAndPlace, ACorrectionIsMeasuredFromTheStoredPlaceAndTakenOnlyFromTheBuildingsTechnician)
{
    AccessFirm f;
    // The device is reported at the new position itself, so the distance between the two is always
    // zero. Only a comparison with the stored position can tell a small move from a large one.
    const auto correction = [&](double lat, double lng) {
        return QJsonObject{{"buildingId", f.buildingA}, {"newLatitude", lat},       {"newLongitude", lng},
                           {"technicianDeviceLat", lat}, {"technicianDeviceLng", lng}, {"qrSessionId", "E-A"},
                           {"changeReason", QJsonValue::Null}};
    };
    // Position and update time are joined into one text, so a single comparison covers all three.
    // The time may be null before the first correction, and without coalesce that would make the
    // whole text null.
    const QByteArray place = "SELECT latitude || ',' || longitude || ',' || coalesce(last_coordinate_update::text, '') "
                             "FROM public.buildings WHERE id = $1::uuid";
    const QString before = f.value(place, {f.buildingA.toUtf8()});

    // the second technician scanned A's label (he has no building there)
    f.openQrSession(f.otherTechSession, "E-A");
    // A shift of 0.0003 degrees of latitude is about 33 m, well inside the 1000 m limit, and his
    // session is open. What remains to refuse him is that the building is not his.
    EXPECT_TRUE(refusedWith(f.action(f.otherTechSession, "coordinate-operations", "updateBuildingCoordinates",
                                     correction(kLat + 0.0003, kLng)),
                            "Bu binanın koordinatlarını yalnızca binanın teknisyeni düzeltebilir"));
    // The question asked beforehand has to agree with the update itself, otherwise a caller would
    // be offered a change that is then refused.
    const Response notHis =
        f.action(f.otherTechSession, "coordinate-operations", "canUpdateCoordinates", {{"buildingId", f.buildingA}});
    EXPECT_EQ(notHis.json()["canUpdate"], false) << bodyOf(notHis);
    EXPECT_EQ(f.value(place, {f.buildingA.toUtf8()}), before);
    // The other technician's session is ended before the building's own technician opens his for
    // the same elevator.
    f.endQrSessions();
    f.openQrSession(f.techSession, "E-A");

    // The two cases differ in the device position: first it stands at the proposed place, then at
    // the stored one with a reason given. Neither variant may carry the building 5 km away.
    const struct {
        const char* name;
        const Session& who;
        QJsonObject data;
        QString error;
    } attacks[] = {
        {"its own technician moves it 5 km, his device said to stand there", f.techSession,
         correction(kLat + 0.045, kLng), ""},
        {"its own technician moves it 5 km with his device at the building", f.techSession,
         QJsonObject{{"buildingId", f.buildingA}, {"newLatitude", kLat + 0.045}, {"newLongitude", kLng},
                     {"technicianDeviceLat", kLat}, {"technicianDeviceLng", kLng}, {"qrSessionId", "E-A"},
                     {"changeReason", "Bina taşındı"}},
         ""},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.name);
        const Response r = f.action(a.who, "coordinate-operations", "updateBuildingCoordinates", a.data);
        EXPECT_TRUE(refusedWith(r, a.error)) << bodyOf(r);
        // A refusal must leave the position and its update time as they were, and the history
        // without an entry.
        EXPECT_EQ(f.value(place, {f.buildingA.toUtf8()}), before);
        EXPECT_EQ(f.value("SELECT count(*) FROM public.building_coordinate_changes"), "0");
    }
    // One degree of latitude is about 111,195 m, so 0.045 degrees gives 5003.8 m, shown as 5004.
    // The longitude is unchanged and adds nothing.
    EXPECT_TRUE(refusedWith(f.action(f.techSession, "coordinate-operations", "updateBuildingCoordinates",
                                     correction(kLat + 0.045, kLng)),
                            "Yeni konum binanın kayıtlı konumundan 5004 m uzakta; en fazla 1000 m olabilir"));

    // the building's technician, at it, corrects it by a few metres
    const Response his =
        f.action(f.techSession, "coordinate-operations", "canUpdateCoordinates", {{"buildingId", f.buildingA}});
    EXPECT_EQ(his.json()["canUpdate"], true) << bodyOf(his);
    const Response corrected =
        f.action(f.techSession, "coordinate-operations", "updateBuildingCoordinates", correction(kLat + 0.0003, kLng));
    ASSERT_EQ(corrected.json()["success"], true) << bodyOf(corrected);
    // Both sides are cut to five decimals, which hides floating-point noise but still shows the
    // 0.0003 change.
    EXPECT_EQ(f.value("SELECT round(latitude::numeric, 5)::text FROM public.buildings WHERE id = $1::uuid",
                      {f.buildingA.toUtf8()}),
              QString::number(kLat + 0.0003, 'f', 5));
    // and a technician whose list holds the other building corrects that one inside his session there
    f.b.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
            {f.buildingB.toUtf8(), f.otherTech.id.toUtf8()});
    // The list now holds building B alone, and the session moves to E-B to match it. The new
    // position is about 22 m from the stored one.
    f.endQrSessions();
    f.openQrSession(f.otherTechSession, "E-B");
    // The row is written out in full because the helper above is tied to building A and elevator
    // E-A.
    const Response listed = f.action(f.otherTechSession, "coordinate-operations", "updateBuildingCoordinates",
                                     QJsonObject{{"buildingId", f.buildingB}, {"newLatitude", kLat - 0.0002},
                                                 {"newLongitude", kLng}, {"technicianDeviceLat", kLat - 0.0002},
                                                 {"technicianDeviceLng", kLng}, {"qrSessionId", "E-B"},
                                                 {"changeReason", QJsonValue::Null}});
    EXPECT_EQ(listed.json()["success"], true) << bodyOf(listed);
}
