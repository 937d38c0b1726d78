// The coordinate correction dialog of a demo technician at his building,
// through the real backend: the points it starts from, typed and tapped
// points, the checks before sending, the confirmation, the saved building,
// the backend's refusal, geocoding from the building's own place, and the
// map's load time-out.
#include "home/home_world.h"
#include "services/maps/map_tile_settings.h"
#include "support/local_tile_server.h"
#include "support/widget_finders.h"

#include "components/app_dialog.h"
#include "layouts/snack_bar.h"
#include "platform/core/device_location.h"
#include "screens/qr/coordinate_correction_dialog.h"
#include "services/building_service.h"

#include <QLineEdit>

using namespace home_test;

namespace {

// The initialisers run in the order the members are declared and lean on one another: the sign-in
// gives the phone, the phone the technician's id, that the elevator, and that the building. Moving
// one above the value it uses would read a member not yet set.
struct CorrectionWorld : HomeWorld {
    const DemoAccount& tech = signIn("technician");
    QString techId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {tech.phone.toUtf8()}).text(0, 0);
    // The elevator's building must have this technician as its primary one and a latitude on
    // record. The order by id makes the pick the same for the same data.
    QString elevatorId = b.server
                             .sql("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                  "WHERE b.primary_technician_id = $1::uuid AND b.latitude IS NOT NULL ORDER BY e.id "
                                  "LIMIT 1",
                                  {techId.toUtf8()})
                             .text(0, 0);
    QString buildingId =
        b.server.sql("SELECT building_id::text FROM public.elevators WHERE id = $1", {elevatorId.toUtf8()}).text(0, 0);
    // The dialogs get this object's address, so it has to outlive them. The tests declare the
    // world before any dialog, which makes the dialogs go first.
    FixedDeviceLocation device;
    QWidget host;

    CorrectionWorld()
    {
        // The row ties the technician to the elevator whose id the dialog later sends as
        // qrSessionId.
        b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                     {techId.toUtf8(), elevatorId.toUtf8()});
        host.resize(600, 900);
        host.show();
    }
    // The switch is static and would carry over into later tests. Setting it back here covers a
    // test that an ASSERT ends early as well.
    ~CorrectionWorld() { CoordinateMapView::setReportsCreation(true); }
    Building building()
    {
        return test::waitFor(b.registry.get<BuildingService>().getBuilding(buildingId, false));
    }
    // The column name is pasted into the statement, because a placeholder can stand for a value
    // but not for a name. Pass a fixed column name here, as the tests do.
    double stored(const char* column)
    {
        return b.server.sql("SELECT " + QByteArray(column) + "::text FROM public.buildings WHERE id = $1::uuid",
                            {buildingId.toUtf8()})
            .text(0, 0)
            .toDouble();
    }
    // Returns once the dialog's loading has ended, which says nothing of the map; tests that need
    // it wait for mapLoaded() themselves. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value. The time-out of 30 seconds keeps a slow map from
    // counting as failed unless a test asks for less.
    std::unique_ptr<CoordinateCorrectionDialog> open(const Building& building,
                                                     std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        auto dialog = std::make_unique<CoordinateCorrectionDialog>(
            building, elevatorId, CoordinateCorrectionDialog::Deps{&b.registry, &device, timeout}, &host);
        dialog->show();
        EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }
};

QStringList ccMarkerIds(const CoordinateCorrectionDialog& d)
{
    QStringList ids;
    for (const MapMarker& m : d.markers())
        ids.append(m.id);
    // Sorted, so the tests don't depend on the order in which the dialog builds its markers;
    // expected lists must be alphabetical.
    ids.sort();
    return ids;
}

// updateCoordinates() is suspended while its confirmation is open, so the test looks for that
// window among the top-level ones until it shows. Null comes back if it doesn't show in time, and
// callers assert on it before use.
AppDialog* ccConfirmation()
{
    AppDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppDialog*>(t); d && d->isVisible() && d->objectName() == "ccConfirmation")
                found = d;
        return found != nullptr;
    });
    return found;
}

// The coordinate fields as the technician finds them.
QLineEdit* latitudeField(const auto& d) { return test::shown<QLineEdit>(d, "ccLatitude"); }
QLineEdit* longitudeField(const auto& d) { return test::shown<QLineEdit>(d, "ccLongitude"); }

// Typed key by key, because setText() alone doesn't emit textEdited. The field therefore passes
// through every partial text on the way to the last one.
void ccType(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace

TEST(CoordinateCorrectionDialog, ATypedPointIsConfirmedWithItsDistanceAndSaved)
{
    CorrectionWorld w;
    const Building building = w.building();
    ASSERT_TRUE(building.latitude && building.longitude);
    // 0.0003 degrees of latitude are about 33 metres, so the device and the building get separate
    // points but stay close together. The point typed later, 0.0002 degrees north of the building,
    // is about 11 metres from the device.
    w.device.setPosition(*building.latitude + 0.0003, *building.longitude);
    auto dialog = w.open(building);
    EXPECT_EQ(latitudeField(dialog)->text(), QString::number(*building.latitude, 'f', 6));
    EXPECT_EQ(longitudeField(dialog)->text(), QString::number(*building.longitude, 'f', 6));
    EXPECT_EQ(ccMarkerIds(*dialog), QStringList({"building_location", "technician_location"}));
    ASSERT_TRUE(waitUntil([&] { return dialog->mapLoaded(); }));
    // No point is chosen yet, so the button for it must be missing; further down it must be there.
    EXPECT_FALSE(dialog->findChild<QWidget*>("ccNavSelected"));
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    dialog->grab().save(shotPath("coordinate_correction.png"));
    dialog->mapView()->grab().save(shotPath("coordinate_correction_map.png"));
    EXPECT_EQ(dialog->mapView()->markers().size(), 2);
    EXPECT_TRUE(dialog->mapView()->isVisible());
    EXPECT_GT(dialog->mapView()->height(), 100);
    // a street map of the tile server under the pins, asked as the program names itself
    ASSERT_TRUE(waitUntil([&] { return dialog->mapView()->loadedTileCount() > 0; }));
    EXPECT_EQ(LocalTileServer::shared()->lastUserAgent(), MapTiles::userAgent());

    // a tap on the map chooses the point under it
    CoordinateMapView* map = dialog->mapView();
    // The tap lies off the centre, so it can't pass by giving back the middle of the map. Its
    // point is read before the click, which keeps the expected value free of anything the tap does
    // to the view.
    const QPoint tapAt = QPoint(map->width() / 2 + 60, map->height() / 2 + 20);
    const MapPoint tapped = map->pointAtPosition(tapAt);
    QTest::mouseClick(map, Qt::LeftButton, {}, tapAt);
    EXPECT_EQ(latitudeField(dialog)->text(), QString::number(tapped.latitude, 'f', 6));
    EXPECT_EQ(longitudeField(dialog)->text(), QString::number(tapped.longitude, 'f', 6));
    EXPECT_EQ(ccMarkerIds(*dialog), QStringList({"building_location", "selected_location", "technician_location"}));
    uitest::settle();
    dialog->mapView()->grab().save(shotPath("coordinate_correction_map_tapped.png"));

    // "-" and "." leave the point; a new latitude adds the green marker and button
    const std::optional<MapPoint> before = dialog->selectedLocation();
    ccType(latitudeField(dialog), "-");
    EXPECT_EQ(dialog->selectedLocation(), before);
    const double newLat = *building.latitude + 0.0002;
    // typed with the decimal comma, as a Turkish keyboard gives it
    ccType(latitudeField(dialog), QString::number(newLat, 'f', 6).replace('.', ','));
    EXPECT_EQ(ccMarkerIds(*dialog), QStringList({"building_location", "selected_location", "technician_location"}));
    EXPECT_TRUE(dialog->findChild<QWidget*>("ccNavSelected"));
    dialog->chooseReason("GPS hatası");

    // "İptal" in the confirmation sends nothing and keeps the values
    w.b.server.clearRequests();
    // A QCoro task starts running at once and stops at the confirmation. Keeping the task instead
    // of waiting for it leaves the test free to press the button that lets it go on.
    QCoro::Task<void> first = dialog->updateCoordinates();
    AppDialog* confirm = ccConfirmation();
    ASSERT_TRUE(confirm);
    QStringList texts;
    for (QLabel* l : confirm->findChildren<QLabel*>("ccBoxValue"))
        texts.append(l->text());
    // The third box holds the distance. It ends in "metre" and not "kilometre" because the move is
    // about 22 metres.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[2].endsWith(" metre")) << texts[2].toStdString();
    confirm->grab().save(shotPath("coordinate_correction_confirm.png"));
    confirm->action("İptal")->click();
    // The run has to end before the requests are looked at; an empty list seen earlier could just
    // mean that the call had not gone out yet.
    test::waitFor(std::move(first));
    EXPECT_TRUE(w.b.server.functionCalls("coordinate-operations").isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // The same dialog is sent a second time, which shows that the cancelled run left it usable and
    // its point and reason in place.
    QCoro::Task<void> second = dialog->updateCoordinates();
    confirm = ccConfirmation();
    ASSERT_TRUE(confirm);
    confirm->action("Evet, Doğrula")->click();
    test::waitFor(std::move(second));
    EXPECT_TRUE(dialog->saved()) << dialog->lastMessage().toStdString();
    // The point was typed with six decimals, so the stored value can differ from newLat by the
    // rounding.
    EXPECT_NEAR(w.stored("latitude"), newLat, 1e-6);
    const QJsonObject sent =
        w.b.server.functionCalls("coordinate-operations", "updateBuildingCoordinates").first().value("data").toObject();
    EXPECT_EQ(sent.value("changeReason"), QJsonValue("GPS hatası"));
    // The key is named for a session, but its value is the elevator's id and not the id of the
    // qr_sessions row.
    EXPECT_EQ(sent.value("qrSessionId"), QJsonValue(w.elevatorId));
    EXPECT_EQ(dialog->lastMessage(), building.name + " koordinatları başarıyla güncellendi");
}

TEST(CoordinateCorrectionDialog, WrongFieldsAndARefusalKeepTheDialogOpen)
{
    CorrectionWorld w;
    const Building building = w.building();
    w.device.setPosition(*building.latitude, *building.longitude);
    auto dialog = w.open(building);
    // Each row should stop at its first failing check. "38,4" is a good latitude, so that row's
    // message is about the longitude "27."; likewise "40" passes and 180.1 is refused.
    const struct {
        const char* lat;
        const char* lng;
        QString message;
    } cases[] = {
        {"", "27.1", "Lütfen koordinatları girin"},
        {"-", "27.1", "Enlem sayı olarak okunamadı (örn. 1,6 veya 1.6)"},
        {"38.", "27.1", "Enlem sayı olarak okunamadı (örn. 1,6 veya 1.6)"}, // "." alone is no key of a coordinate
        {"38,4", "27.", "Boylam sayı olarak okunamadı (örn. 1,6 veya 1.6)"},
        {"90.1", "27.1", "Enlem -90 ile 90 arasında olmalıdır"},
        {"40", "180.1", "Boylam -180 ile 180 arasında olmalıdır"},
    };
    for (const auto& c : cases) {
        ccType(latitudeField(dialog), c.lat);
        ccType(longitudeField(dialog), c.lng);
        // Bad input ends the run before any confirmation opens, so the task can be awaited without
        // pressing a button.
        test::waitFor(dialog->updateCoordinates());
        EXPECT_EQ(dialog->lastMessage(), c.message) << c.lat << " " << c.lng;
    }
    // the device is 5 km from the point: the backend refuses and the dialog stays
    ccType(latitudeField(dialog), QString::number(*building.latitude + 0.045, 'f', 6));
    ccType(longitudeField(dialog), QString::number(*building.longitude, 'f', 6));
    QCoro::Task<void> run = dialog->updateCoordinates();
    AppDialog* confirm = ccConfirmation();
    ASSERT_TRUE(confirm);
    confirm->action("Evet, Doğrula")->click();
    test::waitFor(std::move(run));
    EXPECT_FALSE(dialog->saved());
    EXPECT_TRUE(dialog->lastMessage().contains("uzakta")) << dialog->lastMessage().toStdString();
    // The refusal must also end the updating state, or the open dialog could not be used for
    // another try.
    EXPECT_FALSE(dialog->isUpdating());
    EXPECT_NEAR(w.stored("latitude"), *building.latitude, 1e-9);

    // Below 1000 the text is in metres with one decimal, from 1000 on in kilometres with two:
    // 12345 becomes 12.345 and is shown as 12.35.
    EXPECT_EQ(CoordinateCorrectionDialog::distanceText(999.94), "999.9 metre");
    EXPECT_EQ(CoordinateCorrectionDialog::distanceText(1000), "1.00 kilometre");
    EXPECT_EQ(CoordinateCorrectionDialog::distanceText(12345), "12.35 kilometre");
}

TEST(CoordinateCorrectionDialog, WithoutLocationOrCoordinatesItStartsFromWhatItHas)
{
    CorrectionWorld w;
    // A copy that the test edits; the building's row in the database keeps its coordinates. They
    // are saved in lat and lng first, because the latitude is taken out of the copy below.
    Building building = w.building();
    const double lat = *building.latitude;
    const double lng = *building.longitude;

    // location services off: no points at all, and no device position to send
    w.device.serviceEnabled = false;
    auto off = w.open(building);
    EXPECT_EQ(off->lastMessage(), "Konum servisleri etkin değil");
    EXPECT_TRUE(latitudeField(off)->text().isEmpty());
    EXPECT_TRUE(off->markers().isEmpty());
    // Typing a point still works without the location service. The send is what stops, since the
    // request needs the technician's own position.
    ccType(latitudeField(off), "40.1");
    ccType(longitudeField(off), "26.4");
    test::waitFor(off->updateCoordinates());
    EXPECT_EQ(off->lastMessage(), "Teknisyen konumu alınamadı");
    off.reset();

    // no coordinates: geocoded from the building's own district and province
    w.device.serviceEnabled = true;
    w.device.setPosition(lat, lng);
    // Only the latitude goes and the longitude stays, so half a pair must count as no coordinates
    // and lead to geocoding.
    building.latitude.reset();
    const QJsonObject request = CoordinateCorrectionDialog::geocodeRequest(building);
    EXPECT_EQ(request.value("state").toString(), building.province);
    EXPECT_EQ(request.value("city").toString(), building.district.isEmpty() ? building.province : building.district);
    // Cleared right before the opening, so the single maps call counted below belongs to this
    // dialog.
    w.b.server.clearRequests();
    auto geocoded = w.open(building);
    EXPECT_EQ(w.b.server.functionCalls("google-maps-operations").size(), 1);
    // the firm's own building at that address gives the point
    ASSERT_TRUE(geocoded->buildingLocation());
    EXPECT_NEAR(geocoded->buildingLocation()->latitude, lat, 1e-6);
    EXPECT_EQ(latitudeField(geocoded)->text(), QString::number(lat, 'f', 6));
    EXPECT_TRUE(ccMarkerIds(*geocoded).contains("building_location"));
    geocoded.reset();

    // nothing known of the place (not even a province seat): empty fields
    // and only the device's marker
    building.province = "Bilinmeyen İl";
    building.district = "Bilinmeyen İlçe";
    building.address = "Bilinmeyen Sok.";
    auto unknown = w.open(building);
    EXPECT_TRUE(latitudeField(unknown)->text().isEmpty());
    EXPECT_EQ(ccMarkerIds(*unknown), QStringList({"technician_location"}));
}

TEST(CoordinateCorrectionDialog, AMapThatNeverReportsShowsTheRetry)
{
    CorrectionWorld w;
    const Building building = w.building();
    w.device.setPosition(*building.latitude, *building.longitude);
    // Switched off before the dialog opens, so its map can't report in the moment between. The
    // short limit of 300 ms then turns the silence into the load error.
    CoordinateMapView::setReportsCreation(false);
    auto dialog = w.open(building, std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return dialog->mapLoadError(); }));
    EXPECT_FALSE(dialog->mapLoaded());
    dialog->grab().save(shotPath("coordinate_correction_map_error.png"));
    // Reports must be back on before the retry, or the second load would run into the same
    // time-out.
    CoordinateMapView::setReportsCreation(true);
    dialog->retryMapLoad();
    ASSERT_TRUE(waitUntil([&] { return dialog->mapLoaded(); }));
    // The wait is longer than the 300 ms limit, so a timer left running by either load would have
    // fired by now and brought the error back over a loaded map.
    QTest::qWait(400);
    EXPECT_FALSE(dialog->mapLoadError());
}
