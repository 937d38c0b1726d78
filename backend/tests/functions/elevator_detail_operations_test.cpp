// The changes the elevator detail makes: who may change an elevator and which
// of its data, on the edge actions and on the table alike; writes that hold
// only the changed keys; the photo gallery's limits and the bytes' own type;
// what a building's deactivation does.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace detail_ops_test {

// The function's name is a parameter because the tests reach elevator, photo and building
// operations through the same envelope of action and data.
QJsonObject actAs(TestBackend& backend, const Session& session, const QString& function, const QString& action,
                       const QJsonObject& data)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
    return backend.request("POST", "/functions/v1/" + function, body, backend.headersFor(session)).json().toObject();
}

QString text(const QJsonObject& reply) { return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)); }

// A firm with one customer's building of two elevators, the three roles and a
// second technician.
struct DetailFirm {
    // Built from top to bottom: the building needs the customer's id, and newElevator() needs the
    // building, so the two elevators must stay last.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager");
    TestUser technicianUser = backend.createUser("technician");
    TestUser otherTechnicianUser = backend.createUser("technician");
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session technician = backend.signIn(technicianUser);
    Session otherTechnician = backend.signIn(otherTechnicianUser);
    Session customer = backend.signIn(customerUser);
    QString building = backend
                           .sql("INSERT INTO public.buildings (name, manager_id) VALUES ('Çınar', $1::uuid) "
                                "RETURNING id::text",
                                {customerUser.id.toUtf8()})
                           .text(0, 0);
    QString elevator = newElevator();
    QString secondElevator = newElevator();

    // The database gives the identifier. The tests compare against the fixed values, the fee of
    // 1000 and "7001", "Kone" and "M1", so a change here has to be made there too.
    QString newElevator()
    {
        return backend
            .sql("INSERT INTO public.elevators (building_id, monthly_maintenance_fee, manufacturer, model, "
                 "serial_number, has_warranty) VALUES ($1::uuid, 1000, 'Kone', 'M1', '7001', false) RETURNING id",
                 {building.toUtf8()})
            .text(0, 0);
    }
    // The expression is pasted in as SQL and put in brackets, so the cast to text covers all of
    // it: a condition joined with OR comes back as "true" or "false".
    QString column(const QString& id, const QByteArray& expression)
    {
        return backend.sql("SELECT (" + expression + ")::text FROM public.elevators WHERE id = $1", {id.toUtf8()})
            .text(0, 0);
    }
    // Leaves the status and times to the table's defaults. The extra text is a raw SET list and
    // applies to every session the user has, not just the one made here.
    void openSession(const TestUser& user, const QString& elevatorId, const QByteArray& extra = "")
    {
        backend.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                    {user.id.toUtf8(), elevatorId.toUtf8()});
        if (!extra.isEmpty())
            backend.sql("UPDATE public.qr_sessions SET " + extra + " WHERE user_id = $1::uuid", {user.id.toUtf8()});
    }
    // A direct change of the table as the session's user: the HTTP status.
    Response patch(const Session& session, const QString& id, const QJsonObject& values)
    {
        // Asks for the changed rows in the answer, so that a caller can tell a real change from a
        // 200 that touched no row.
        Headers headers = backend.headersFor(session);
        headers.append(qMakePair(QByteArray("prefer"), QByteArray("return=representation")));
        return backend.request("PATCH", "/rest/v1/elevators?id=eq." + id,
                               QJsonDocument(values).toJson(QJsonDocument::Compact), headers);
    }
};

} // namespace detail_ops_test

using namespace detail_ops_test;

// A screen sends the keys its user changed; a price and an inclusion changed
// meanwhile by someone else stay.
TEST(ElevatorDetailOperations, AnUpdateChangesOnlyTheKeysItHolds)
{
    DetailFirm f;
    // The fee goes from 1000 to 1500 through its own action, so the update that follows can be
    // caught writing an old price back.
    ASSERT_EQ(actAs(f.backend, f.manager, "elevator-operations", "updateElevatorPrice",
                         {{"elevatorId", f.elevator}, {"newPrice", 1500}, {"reason", "yıllık fiyat artışı"},
                          {"changeType", "increase"}})
                  .value("success"),
              true);
    f.backend.sql("UPDATE public.elevators SET include_in_maintenance = false, maintenance_months = '{3,4}', "
                  "off_season_fee_policy = 'discount', off_season_discounted_fee = 200 WHERE id = $1",
                  {f.elevator.toUtf8()});

    const QJsonObject reply = actAs(f.backend, f.manager, "elevator-operations", "updateElevator",
                                         {{"id", f.elevator}, {"labelColor", "red"}, {"hasGear", true}});
    ASSERT_EQ(reply.value("success"), true) << text(reply).toStdString();
    // The cast fixes two decimals, so the text compared doesn't depend on how the column stores
    // the fee.
    EXPECT_EQ(f.column(f.elevator, "monthly_maintenance_fee::numeric(10,2)"), "1500.00");
    EXPECT_EQ(f.column(f.elevator, "include_in_maintenance"), "false");
    EXPECT_EQ(f.column(f.elevator, "maintenance_months"), "{3,4}");
    // Joined with ||, a null on either side would make the whole text null, so "discount200"
    // proves that neither value was cleared.
    EXPECT_EQ(f.column(f.elevator, "off_season_fee_policy || off_season_discounted_fee::int"), "discount200");
    EXPECT_EQ(f.column(f.elevator, "serial_number || manufacturer || model"), "7001KoneM1");
    EXPECT_EQ(f.column(f.elevator, "label_color"), "red");
    // hasGear has no column of its own here: it is read as a key inside the
    // technical_specifications JSON, and ->> gives it as text.
    EXPECT_EQ(f.column(f.elevator, "technical_specifications ->> 'hasGear'"), "true");

    // Null clears what may be cleared: the months dialog's "every month".
    ASSERT_EQ(actAs(f.backend, f.manager, "elevator-operations", "updateElevator",
                         {{"id", f.elevator}, {"maintenanceMonths", QJsonValue()}, {"offSeasonFeePolicy", QJsonValue()},
                          {"offSeasonDiscountedFee", QJsonValue()}})
                  .value("success"),
              true);
    // A key sent as null clears its column, while a key left out, as in the first update, keeps
    // it. coalesce turns each null into the visible word 'yok'.
    EXPECT_EQ(f.column(f.elevator, "coalesce(maintenance_months::text, 'yok') || coalesce(off_season_fee_policy, 'yok')"),
              "yokyok");
    // The fee wasn't among the keys, so clearing the off-season values must not touch it.
    EXPECT_EQ(f.column(f.elevator, "monthly_maintenance_fee::int"), "1500");
}

// A technician changes the technical data of an elevator only inside his own
// live session on it, and never its warranty or billing; a building manager
// changes nothing. The table says the same as the edge action.
TEST(ElevatorDetailOperations, TheEditRuleHoldsOnTheActionAndOnTheTable)
{
    DetailFirm f;
    const struct {
        const char* name;
        const Session* caller;
        // Empty for no session. Otherwise the session belongs to the first technician, whoever the
        // caller is, which is how the other technician comes to meet a session that isn't his.
        const char* session; // where the technician's session stands
        // Holds one key, in the action's spelling, because rowOf below translates only the first
        // key it finds.
        QJsonObject change;
        bool allowed;
    } cases[] = {
        {"a technician without a session", &f.technician, "", {{"brand", "Otis"}}, false},
        {"a technician inside his session", &f.technician, "own", {{"brand", "Otis"}}, true},
        {"a technician on another elevator's session", &f.technician, "other elevator", {{"brand", "Otis"}}, false},
        {"a technician whose session ended", &f.technician, "ended", {{"brand", "Otis"}}, false},
        {"a technician whose session lapsed", &f.technician, "lapsed", {{"brand", "Otis"}}, false},
        {"another technician's session", &f.otherTechnician, "own", {{"brand", "Otis"}}, false},
        {"a technician changing the warranty", &f.technician, "own", {{"hasWarranty", true}}, false},
        {"a technician changing the months", &f.technician, "own", {{"maintenanceMonths", QJsonArray{1}}}, false},
        {"a technician changing the fee", &f.technician, "own", {{"monthlyMaintenanceFee", 1}}, false},
        {"a building manager", &f.customer, "", {{"brand", "Otis"}}, false},
        {"a building manager changing the months", &f.customer, "", {{"maintenanceMonths", QJsonArray{1}}}, false},
        {"a manager", &f.manager, "", {{"brand", "Otis"}}, true},
        // the last maintenance is the completion's record, or a manager's
        {"a technician recording the last maintenance", &f.technician, "",
         {{"lastMaintenance", "2026-12-01T10:00:00Z"}}, false},
        {"a technician recording the last maintenance inside his session", &f.technician, "own",
         {{"lastMaintenance", "2026-12-01T10:00:00Z"}}, false},
        {"a manager recording the last maintenance", &f.manager, "", {{"lastMaintenance", "2026-12-01T10:00:00Z"}},
         true},
    };
    // the table's names of the same changes
    const auto rowOf = [](const QJsonObject& change) {
        // A change has a single key, so the first one is the whole change.
        const QString key = change.begin().key();
        if (key == "brand")
            return QJsonObject{{"manufacturer", change.value(key)}};
        if (key == "hasWarranty")
            return QJsonObject{{"has_warranty", change.value(key)}};
        if (key == "monthlyMaintenanceFee")
            return QJsonObject{{"monthly_maintenance_fee", change.value(key)}};
        if (key == "lastMaintenance")
            return QJsonObject{{"last_maintenance_date", change.value(key)}};
        // What remains is maintenanceMonths. A case with a new key needs a branch above, or its
        // value would be sent as months.
        return QJsonObject{{"maintenance_months", change.value(key)}};
    };
    for (const auto& c : cases) {
        // Each case runs once through the edge action and once straight on the table, with the
        // same result expected from both.
        for (const bool onTable : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onTable ? " on the table" : " on the action"));
            // Every run starts without sessions, since one left by the run before could allow what
            // this case expects to be refused.
            f.backend.sql("DELETE FROM public.qr_sessions");
            // Back to the values that the stored check below compares with. A change allowed in
            // one run would otherwise look like a change made in the next.
            f.backend.sql("UPDATE public.elevators SET manufacturer = 'Kone', has_warranty = false, "
                          "monthly_maintenance_fee = 1000, maintenance_months = NULL, last_maintenance_date = NULL");
            // As a QByteArray the comparisons below go by the characters, not by the address of
            // the literal.
            const QByteArray where = c.session;
            // An ended session has the status and an end time. A lapsed one is still marked active
            // without an end and differs only in its last activity in 2020, so that case tests the
            // idle limit alone.
            if (where == "own" || where == "ended" || where == "lapsed")
                f.backend.sql("INSERT INTO public.qr_sessions (user_id, elevator_id, status, ended_at, last_activity_at) "
                              "VALUES ($1::uuid, $2, $3, $4::timestamptz, $5::timestamptz)",
                              {f.technicianUser.id.toUtf8(), f.elevator.toUtf8(),
                               where == "ended" ? "ended" : "active",
                               where == "ended" ? std::optional<QByteArray>("now") : std::nullopt,
                               where == "lapsed" ? "2020-01-01T00:00:00Z" : "now"});
            // The session is live but on the second elevator, while the change is asked for the
            // first.
            if (where == "other elevator")
                f.openSession(f.technicianUser, f.secondElevator);

            bool changed = false;
            if (onTable) {
                const Response r = f.patch(*c.caller, f.elevator, rowOf(c.change));
                // A status of 200 isn't enough: the answer must also hold the one changed row,
                // since an update that matches no row can succeed too.
                changed = r.status == 200 && r.json().toArray().size() == 1;
                if (!c.allowed) {
                    EXPECT_FALSE(changed) << r.status << " " << r.body.toStdString();
                }
            } else {
                // A copy, because the cases are const and the same change is used on both paths.
                // The table path names the elevator in its URL, the action wants it as a key.
                QJsonObject data = c.change;
                data.insert("id", f.elevator);
                const QJsonObject reply = actAs(f.backend, *c.caller, "elevator-operations", "updateElevator", data);
                changed = reply.value("success").toBool();
                if (!c.allowed) {
                    EXPECT_FALSE(reply.value("error").toString().isEmpty()) << text(reply).toStdString();
                }
            }
            EXPECT_EQ(changed, c.allowed);
            // Asks the table itself whether any of the five columns left its starting value, so a
            // reply that says refused after writing, or says done without writing, is caught.
            const bool stored = f.column(f.elevator, "manufacturer <> 'Kone' OR has_warranty OR "
                                                     "monthly_maintenance_fee <> 1000 OR maintenance_months IS NOT NULL "
                                                     "OR last_maintenance_date IS NOT NULL") ==
                                "true";
            EXPECT_EQ(stored, c.allowed);
        }
    }
}

namespace detail_ops_test {

QByteArray pngBytes(qsizetype size)
{
    // The eight bytes of the PNG signature, with the length given so that exactly these are taken.
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    // Filled up so that the result has exactly the size asked for: 200 gives 8 and 192 more. The
    // size must be at least 8. No real image follows the signature, so the first bytes alone mark
    // the type.
    bytes.append(QByteArray(size - bytes.size(), 'p'));
    return bytes;
}

// The name and the type say JPEG by default while the tests mostly send PNG bytes, so an upload
// that trusted either would store the wrong type.
QJsonObject upload(DetailFirm& f, const Session& session, const QString& elevator, const QByteArray& bytes,
                   const QString& fileName = "foto.jpg", const QString& contentType = "image/jpeg")
{
    return actAs(f.backend, session, "photo-operations", "uploadElevatorPhoto",
                      {{"elevatorId", elevator},
                       {"fileBase64", QString::fromLatin1(bytes.toBase64())},
                       {"fileName", fileName},
                       {"contentType", contentType},
                       {"description", QJsonValue()}});
}

} // namespace detail_ops_test

// The bytes decide the type, not the name; 5 MiB and five photos are the
// limits, on the action and on the table.
TEST(ElevatorDetailOperations, PhotoUploadsReadTheBytesAndKeepTheLimits)
{
    DetailFirm f;
    // A text named .jpg is no photo.
    const QJsonObject notImage = upload(f, f.manager, f.elevator, QByteArray(2000, 'a'));
    EXPECT_EQ(notImage.value("success"), false);
    EXPECT_TRUE(notImage.value("error").toString().startsWith("Dosya bir fotoğraf değil")) << text(notImage).toStdString();

    // PNG bytes sent as image/jpeg are stored and served as PNG.
    const QJsonObject png = upload(f, f.manager, f.elevator, pngBytes(5242880));
    // 5242880 is 5 times 1024 times 1024, so a file of exactly the limit is accepted. The printed
    // reply is cut to 400 characters.
    ASSERT_EQ(png.value("success"), true) << text(png).left(400).toStdString();
    const QJsonObject photo = png.value("photo").toObject();
    EXPECT_EQ(photo.value("elevator_id"), f.elevator);
    EXPECT_EQ(photo.value("file_size").toInteger(), 5242880);
    EXPECT_EQ(photo.value("uploaded_by"), f.managerUser.id);
    const QString url = photo.value("photo_url").toString();
    EXPECT_TRUE(url.endsWith(".png")) << url.toStdString();
    // Only the path of the stored address is used, as the request goes to this test's own backend,
    // and no session's headers are sent with it.
    const Response served = f.backend.request("GET", QUrl(url).path());
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.header("content-type"), "image/png");
    EXPECT_EQ(served.body.size(), 5242880);

    // One byte more is refused before anything is stored.
    const QJsonObject tooLarge = upload(f, f.manager, f.elevator, pngBytes(5242881));
    // 5242881 bytes: the limit is counted on the decoded file, as its base64 text is about a third
    // longer and would have failed the upload before.
    EXPECT_EQ(tooLarge.value("error"), "Fotoğraf boyutu çok büyük (maksimum 5MB)");

    // A building manager adds no photo, on the action or the table.
    EXPECT_EQ(upload(f, f.customer, f.elevator, pngBytes(100)).value("success"), false);
    Headers headers = f.backend.headersFor(f.customer);
    const Response tableInsert = f.backend.request(
        "POST", "/rest/v1/elevator_photos",
        QJsonDocument(QJsonObject{{"elevator_id", f.elevator}, {"photo_url", "x"}, {"uploaded_by", f.customerUser.id}})
            .toJson(QJsonDocument::Compact),
        headers);
    // The row goes to the table directly, where the action's check doesn't help, so the table has
    // to refuse a building manager itself.
    EXPECT_GE(tableInsert.status, 400);

    // A technician fills the gallery; the sixth is refused on both paths.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(upload(f, f.technician, f.elevator, pngBytes(200)).value("success"), true) << i;
    // The manager's photo and the technician's four. The text file, the large file and the
    // building manager's two tries must have left no row.
    EXPECT_EQ(f.backend.sql("SELECT count(*) FROM public.elevator_photos WHERE elevator_id = $1", {f.elevator.toUtf8()})
                  .text(0, 0),
              "5");
    EXPECT_EQ(upload(f, f.technician, f.elevator, pngBytes(200)).value("error"),
              "Maksimum fotoğraf sayısına ulaşıldı (5). Lütfen önce bir fotoğraf silin.");
    const Response sixth = f.backend.request(
        "POST", "/rest/v1/elevator_photos",
        QJsonDocument(QJsonObject{{"elevator_id", f.elevator}, {"photo_url", "x"}, {"uploaded_by", f.technicianUser.id}})
            .toJson(QJsonDocument::Compact),
        f.backend.headersFor(f.technician));
    // The same limit past the action: a sixth row written straight to the table is refused as
    // well.
    EXPECT_GE(sixth.status, 400) << sixth.body.toStdString();

    // Deleting: a building manager never; a technician his own; then the gallery has room again.
    const QString mine = f.backend
                             .sql("SELECT id::text FROM public.elevator_photos WHERE uploaded_by = $1::uuid LIMIT 1",
                                  {f.technicianUser.id.toUtf8()})
                             .text(0, 0);
    // The building manager tries first, while the photo still exists. After the technician's
    // deletion his refusal would prove nothing.
    EXPECT_EQ(actAs(f.backend, f.customer, "photo-operations", "deleteElevatorPhoto", {{"photoId", mine}})
                  .value("success"),
              false);
    EXPECT_EQ(actAs(f.backend, f.technician, "photo-operations", "deleteElevatorPhoto", {{"photoId", mine}})
                  .value("success"),
              true);
    // Five less the deleted one leaves four, so this upload fits again.
    EXPECT_EQ(upload(f, f.technician, f.elevator, pngBytes(200)).value("success"), true);
}

// The last active elevator's building: the building closes, its elevators
// leave maintenance, and its customer's account closes without another active
// building.
TEST(ElevatorDetailOperations, DeactivatingABuildingDoesWhatTheDialogPromises)
{
    DetailFirm f;
    const QJsonObject refused = actAs(f.backend, f.customer, "building-operations", "deactivateBuilding",
                                           {{"buildingId", f.building}, {"deactivationReason", "fesih"}});
    // Even the building's own customer may not close it. He asks first, while the building is
    // still active, so a wrongly granted request would show here.
    EXPECT_EQ(refused.value("success"), false);
    const QJsonObject reply = actAs(f.backend, f.manager, "building-operations", "deactivateBuilding",
                                         {{"buildingId", f.building}, {"deactivationReason", "Sözleşme feshedildi"}});
    ASSERT_EQ(reply.value("success"), true) << text(reply).toStdString();
    EXPECT_EQ(f.backend.sql("SELECT is_active::text FROM public.buildings WHERE id = $1::uuid", {f.building.toUtf8()})
                  .text(0, 0),
              "false");
    // Counts over the whole building, so the second elevator has to leave maintenance together
    // with the first.
    EXPECT_EQ(f.backend
                  .sql("SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid AND include_in_maintenance",
                       {f.building.toUtf8()})
                  .text(0, 0),
              "0");
    // The reason was sent once for the building and must also be found on its elevator.
    EXPECT_EQ(f.column(f.elevator, "deactivation_reason"), "Sözleşme feshedildi");
    // This was the customer's one building, so nothing active is left to keep his account open.
    EXPECT_EQ(f.backend.sql("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {f.customerUser.id.toUtf8()})
                  .text(0, 0),
              "false");
}
