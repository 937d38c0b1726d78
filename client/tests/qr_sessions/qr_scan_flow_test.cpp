// The scan at the elevator through the real backend with the demo firm: a
// label PDF of the export, rendered and shown to the scanner, opens the
// on-site page and the session; a forged code, a device too far away and
// another technician's session are refused. Also the validation's gates,
// the maps client's reading and the position upload.
#include "home/home_world.h"

#include "documents/document_assets.h"
#include "documents/qr_label_pdf.h"
#include "documents_reports/document_reading.h"
#include "layouts/page_navigator.h"
#include "platform/core/device_location.h"
#include "platform/ui/qr_camera.h"
#include "providers/qr_session_provider.h"
#include "screens/qr/qr_scanner_service.h"
#include "screens/qr/qr_scanner_view.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/qr_service.h"
#include "services/technician_location_service.h"
#include "support/test_photos.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include <QDialog>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// Members are initialised in the order they are declared, and each lookup leans on the one before:
// the sign-in gives the phone, the phone the profile id, that id the elevator, and the elevator
// its coordinates. Moving one up would run its query with a value not yet set. The session holder
// comes after the preferences it points to, so it is destroyed first.
struct ScanWorld : HomeWorld {
    const DemoAccount& tech = signIn("technician");
    QString techId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {tech.phone.toUtf8()}).text(0, 0);
    // an operational elevator of the technician's buildings with a located building
    QString elevatorId =
        b.server
            .sql("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                 "WHERE b.primary_technician_id = $1::uuid AND e.is_active "
                 "AND b.latitude IS NOT NULL ORDER BY e.id LIMIT 1",
                 {techId.toUtf8()})
            .text(0, 0);
    double lat = b.server.sql("SELECT b.latitude::text FROM public.elevators e JOIN public.buildings b ON b.id = "
                              "e.building_id WHERE e.id = $1", {elevatorId.toUtf8()}).text(0, 0).toDouble();
    double lng = b.server.sql("SELECT b.longitude::text FROM public.elevators e JOIN public.buildings b ON b.id = "
                              "e.building_id WHERE e.id = $1", {elevatorId.toUtf8()}).text(0, 0).toDouble();
    FixedDeviceLocation device;
    MemoryPreferences prefs;
    GoogleMapsService maps{b.registry.get<BackendClient>(), b.server.baseUrl(), &device};
    std::unique_ptr<QrSessionProvider> session;
    QRServiceSources sources;

    ScanWorld()
    {
        // in service in the field forms' word (the registry writes "active")
        b.server.sql("UPDATE public.elevators SET status = 'operational' WHERE id = $1", {elevatorId.toUtf8()});
        device.setPosition(lat + 0.0003, lng); // about 33 m from the building
        QrSessionProvider::Deps deps;
        deps.preferences = &prefs;
        deps.functions = &b.registry.get<EdgeFunctionService>();
        session = std::make_unique<QrSessionProvider>(deps);
        sources = {&maps, &b.registry.get<IElevatorService>(), &b.registry.get<ISystemConfigurationService>(),
                   &b.registry.get<EdgeFunctionService>()};
    }
    // Returns a copy, so a test may change the role of its user without touching the signed-in
    // one.
    User user() const { return *auth->currentUser(); }
    // The label's payload as the manager who prints it has it (a technician
    // learns it only by scanning the label).
    QString payload()
    {
        // The request goes straight to the endpoint under the manager's own headers, not through
        // the registry's client, which serves the technician's session.
        const DemoAccount& m = account("manager");
        const backend::testing::Session printer = b.server.signIn({QString(), m.email, m.password, m.role, m.name});
        const QJsonObject body{{"action", "generateQRCode"}, {"data", QJsonObject{{"elevatorId", elevatorId}}}};
        return b.server
            .request("POST", "/functions/v1/elevator-operations", QJsonDocument(body).toJson(QJsonDocument::Compact),
                     b.server.headersFor(printer))
            .json()["qrData"]
            .toString();
    }
    qint64 liveSessions(const QString& userId)
    {
        // Counts one user's rows only, so the session planted for another technician in the
        // refusal test does not raise the number.
        return count("SELECT count(*) FROM public.qr_sessions WHERE status = 'active' AND user_id = '" +
                     userId.toUtf8() + "'::uuid");
    }
};

// The label PDF of the export holding the payload, rendered to an image.
QImage labelImage(const QString& payload, const QString& name)
{
    // The root is needed only while the fonts are loaded and the page composed, and is reset
    // before the function goes on, since it is a static setting that would otherwise stay for
    // later code.
    DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    QrLabelPdf::Page page{.ok = true, .payload = payload, .name = "A Blok Asansör", .code = "KOD-1",
                          .serialNumber = "7001", .buildingName = "Moda Sitesi"};
    const QByteArray bytes = QrLabelPdf::compose({page}, QrLabelPdf::loadFonts());
    DocumentAssets::setRoot(QString());
    const QString pdf = documents_test::artifactDir() + "/" + name + ".pdf";
    QFile file(pdf);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns an image.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before rendering so that the buffered bytes are on disk when the page is read from
    // the path.
    file.close();
    return documents_test::pageImage(pdf, 1, name, 100);
}

// A page stack of the home and one page above it, and a scan running on it.
struct ScanRun {
    PageNavigator navigator;
    // Null until the scan asks for a camera through the factory below, and null again once the
    // camera's parent has deleted it.
    QPointer<ImageFileQrCamera> camera;
    QVariantMap opened;
    // Two levels: the outer one is empty while the scan runs, the inner one is empty when it ended
    // without a code. A successful scan therefore holds a payload, a closed scanner holds an empty
    // optional, and has_value() on the outer one means only that the scan is over.
    std::optional<std::optional<QString>> result;

    ScanRun(ScanWorld& w)
    {
        navigator.resize(420, 820);
        navigator.push(stubPage("TechnicianHomeScreen"));
        navigator.push(stubPage("MaintenanceSelectionScreen"));
        navigator.QWidget::show();
        QRScanDeps deps;
        deps.session = w.session.get();
        deps.functions = &w.b.registry.get<EdgeFunctionService>();
        deps.elevators = &w.b.registry.get<IElevatorService>();
        deps.client = &w.b.registry.get<BackendClient>();
        deps.qr = w.sources;
        deps.location = &w.device;
        // Keeps the arguments for the test to inspect and puts a stub in place of the real page.
        // This callback and the next hold a pointer to the ScanRun, so the object must stay where
        // it was built until the scan is over.
        deps.onSitePage = [this](const QVariantMap& args) {
            opened = args;
            return stubPage("ElevatorActionsScreen");
        };
        deps.camera = [this](QObject* parent) {
            camera = new ImageFileQrCamera(parent);
            return camera.data();
        };
        // The scan is a coroutine; it goes on in the event loop after the constructor returns, and
        // its outcome is stored when it ends.
        QCoro::connect(QRScannerService::scanQR(navigator.top(), w.user(), deps), &navigator,
                       [this](std::optional<QString> code) { result = code; });
    }
    // Ends a scan that is still open, as after a failed ASSERT, and then waits for its outcome:
    // the callbacks and the result slot belong to this object and must not be used once it is
    // gone. With a result already there, the wait ends at once.
    ~ScanRun()
    {
        if (QRScannerService::view())
            QRScannerService::view()->handleClose();
        waitUntil([&] { return result.has_value(); });
    }
    // True once the view exists, reports itself ready and the factory has made the camera; the
    // tests feed images through that pointer, so they must wait for it first. False when the wait
    // runs out.
    bool scannerReady() const
    {
        return waitUntil([&] { return QRScannerService::view() && QRScannerService::view()->isReady() && camera; });
    }
};

} // namespace

TEST(QrScanFlow, TheExportedLabelScannedAtTheBuildingOpensTheOnSitePageAndTheSession)
{
    ScanWorld w;
    ASSERT_FALSE(w.elevatorId.isEmpty());
    const QString payload = w.payload();
    const QImage label = labelImage(payload, "qr_scan_label");
    ASSERT_FALSE(label.isNull());

    ScanRun run(w);
    ASSERT_TRUE(run.scannerReady());
    QRScannerService::dialog()->grab().save(shotPath("qr_scanner_dialog.png"));
    run.camera->feedImage(label);
    ASSERT_TRUE(waitUntil([&] { return run.result.has_value(); }));
    EXPECT_EQ(run.result->value_or(""), payload);

    // the on-site page is the only one above the home
    EXPECT_EQ(run.navigator.depth(), 2);
    // Two pages were there before the scan, so a depth of 2 means that MaintenanceSelectionScreen
    // made way for the new page.
    EXPECT_EQ(run.navigator.top()->objectName(), "ElevatorActionsScreen");
    EXPECT_EQ(run.opened.value("elevatorId").toString(), w.elevatorId);
    EXPECT_TRUE(run.opened.value("canPerformMaintenance").toBool());

    QrSessionProvider& s = *w.session;
    EXPECT_EQ(s.sessionState(), QRSessionState::maintenanceActive);
    EXPECT_EQ(s.userId().value_or(""), w.techId);
    ASSERT_TRUE(s.serverSessionId());
    // Joining both columns checks user and elevator in one comparison; with no active row the text
    // could not match.
    EXPECT_EQ(w.b.server.sql("SELECT user_id::text || elevator_id FROM public.qr_sessions WHERE id = $1::uuid AND "
                             "status = 'active'", {s.serverSessionId()->toUtf8()}).text(0, 0),
              w.techId + w.elevatorId);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.qr_location_events WHERE is_valid AND user_id = '" +
                      w.techId.toUtf8() + "'::uuid"),
              1);

    // a scan while the session stands opens its elevator without the camera
    ScanRun again(w);
    ASSERT_TRUE(waitUntil([&] { return again.result.has_value(); }));
    // No label was read this time, so the result is the elevator id of the session and not a
    // payload as above.
    EXPECT_EQ(again.result->value_or(""), w.elevatorId);
    EXPECT_FALSE(again.camera);

    // ending the session ends the backend's record too
    const QString server = *s.serverSessionId();
    // The id was copied first because the row has to be looked up after the holder has ended its
    // session.
    test::waitFor(s.endSession());
    EXPECT_EQ(w.b.server.sql("SELECT status FROM public.qr_sessions WHERE id = $1::uuid", {server.toUtf8()}).text(0, 0),
              "ended");
    EXPECT_FALSE(w.prefs.contains("qr_session_data"));
}

TEST(QrScanFlow, AForgedCodeAFarDeviceAndAnotherTechniciansSessionAreRefused)
{
    const struct {
        const char* name;
        // Gets the genuine payload and returns what the label will hold; it may also change the
        // device or the database to bring about the refusal.
        std::function<QString(ScanWorld&, const QString& payload)> prepare; // the text on the label
        const char* title;
        const char* text;         // part of the dialog's text
        bool scannerClosesAfter;  // the location errors close the scanner with the dialog
    } cases[] = {
        {"forged code",
         [](ScanWorld&, const QString& p) { return QString(p).replace(QRegularExpression("verify=[^&]+"), "verify=deadbeef"); },
         "Geçersiz QR Kod", "doğrulama kodu geçersiz", false},
        {"too far",
         [](ScanWorld& w, const QString& p) {
             // 0.02 degrees of latitude is about 2.2 km, well over the 200 m named in the dialog.
             w.device.setPosition(w.lat + 0.02, w.lng);
             return p;
         },
         "Konum Çok Uzak", "İzin verilen mesafe: 200m", true},
        {"another technician's session",
         [](ScanWorld& w, const QString& p) {
             // Any technician but the one scanning will do; ordering by name makes the pick the
             // same on every run.
             w.b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) SELECT id, $1 FROM public.profiles "
                            "WHERE role = 'technician' AND id <> $2::uuid ORDER BY name LIMIT 1",
                            {w.elevatorId.toUtf8(), w.techId.toUtf8()});
             return p;
         },
         "Aktif Oturum Mevcut", "tarafından aktif bir oturum bulunmaktadır", false},
        // an elevator that is there but out of service is not called missing
        {"out of service",
         [](ScanWorld& w, const QString& p) {
             w.b.server.sql("UPDATE public.elevators SET status = 'maintenance' WHERE id = $1", {w.elevatorId.toUtf8()});
             return p;
         },
         "Asansör Devre Dışı", "Bu asansör şu anda devre dışıdır.", false},
    };
    for (const auto& c : cases) {
        ScanWorld w;
        // The payload is fetched before prepare runs, as it is its argument, so the out-of-service
        // label is still made while the elevator is operational.
        const QString label = c.prepare(w, w.payload());
        // c refers into the array, so this difference is the case's index, 0 to 3; iterating by
        // value would break it.
        const QImage image = labelImage(label, QString("qr_scan_%1").arg(&c - cases));
        ScanRun run(w);
        ASSERT_TRUE(run.scannerReady()) << c.name;
        run.camera->feedImage(image);
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(dialog->title(), QString::fromUtf8(c.title)) << c.name;
        // The texts are spread over the dialog's labels; joined, they can be searched without
        // knowing which one holds the wanted part.
        QString shown;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            shown += l->text() + "\n";
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.text))) << c.name << shown.toStdString();
        dialog->grab().save(shotPath(QString("qr_scan_refused_%1.png").arg(&c - cases)));
        if (&c == &cases[1])
            QRScannerService::dialog()->grab().save(shotPath("qr_scanner_banner.png"));
        answer(dialog, "Tamam");
        if (c.scannerClosesAfter) {
            // The scan is over, but with the inner optional empty: closed without a code.
            ASSERT_TRUE(waitUntil([&] { return run.result.has_value(); })) << c.name;
            EXPECT_FALSE(run.result->has_value()) << c.name;
        } else {
            // the scanner stays open and reads the next label
            auto* view = QRScannerService::dialog() ? QRScannerService::dialog()->findChild<QRScannerView*>() : nullptr;
            ASSERT_TRUE(view) << c.name;
            EXPECT_TRUE(waitUntil([&] { return !view->isProcessing(); }, 2000)) << c.name;
            EXPECT_FALSE(run.result.has_value()) << c.name << " the scanner stays open";
        }
        // Whatever the reason for the refusal, it must leave the holder without a session, the
        // technician without an active row and the page stack as it was.
        EXPECT_FALSE(w.session->isSessionActive()) << c.name;
        EXPECT_EQ(w.liveSessions(w.techId), 0) << c.name;
        EXPECT_EQ(run.navigator.top()->objectName(), "MaintenanceSelectionScreen") << c.name;
    }
}

TEST(QrScanFlow, TheValidationRefusesAtEachGate)
{
    ScanWorld w;
    const QString payload = w.payload();
    QRService qr(w.b.registry.get<BackendClient>(), w.sources);
    // A short pause keeps a validation that tries again from holding up the test.
    qr.retryPause = std::chrono::milliseconds(10);
    // One world serves all cases, so what a case writes to the database stays for those after it,
    // and the order matters. The building manager comes with an unreadable text and still gets
    // unauthorizedRole, which shows that the role is checked before the format.
    const struct {
        const char* name;
        std::function<void(ScanWorld&, User&)> prepare;
        QString text;
        std::optional<QRError> error; // none: valid
    } cases[] = {
        {"at the building", [](ScanWorld&, User&) {}, payload, std::nullopt},
        {"building manager with garbage", [](ScanWorld&, User& u) { u.role = UserRole::buildingManager; }, "çöp",
         QRError::unauthorizedRole},
        {"garbage", [](ScanWorld&, User&) {}, "çöp", QRError::invalidFormat},
        {"unknown elevator", [](ScanWorld&, User&) {}, "https://qr.qorinasansor.app/asansor-qr?id=E-YOK&verify=1",
         QRError::unknownElevator},
        {"service off", [](ScanWorld& w, User&) { w.device.serviceEnabled = false; }, payload,
         QRError::locationServiceDisabled},
        {"denied for ever", [](ScanWorld& w, User&) { w.device.permission = LocationPermission::deniedForever; }, payload,
         QRError::locationPermissionDenied},
        {"no position", [](ScanWorld& w, User&) { w.device.position.reset(); }, payload, QRError::locationValidationFailed},
        {"elevator out of service",
         [](ScanWorld& w, User&) {
             w.b.server.sql("UPDATE public.elevators SET status = 'maintenance' WHERE id = $1", {w.elevatorId.toUtf8()});
         },
         payload, QRError::elevatorOutOfService},
        {"in service as the registry writes it",
         [](ScanWorld& w, User&) {
             // Undoes the 'maintenance' of the case before; the next case relies on that too, for
             // with the status good only is_active can refuse it.
             w.b.server.sql("UPDATE public.elevators SET status = 'active' WHERE id = $1", {w.elevatorId.toUtf8()});
         },
         payload, std::nullopt},
        {"taken out of the registry's active ones",
         [](ScanWorld& w, User&) {
             w.b.server.sql("UPDATE public.elevators SET is_active = false WHERE id = $1", {w.elevatorId.toUtf8()});
         },
         payload, QRError::elevatorOutOfService},
    };
    for (const auto& c : cases) {
        // prepare may have changed any of these, so each round starts with the service on, the
        // permission given and the device at the building. The elevator's row is not reset here.
        w.device.serviceEnabled = true;
        w.device.permission = LocationPermission::whileInUse;
        w.device.setPosition(w.lat, w.lng);
        User user = w.user();
        c.prepare(w, user);
        if (!c.error) {
            EXPECT_TRUE(test::waitFor(qr.validateQR(c.text, user))) << c.name;
            continue;
        }
        try {
            test::waitFor(qr.validateQR(c.text, user));
            ADD_FAILURE() << c.name << " passed";
        } catch (const QRException& e) {
            EXPECT_EQ(int(e.error()), int(*c.error)) << c.name << " " << e.toString().toStdString();
        }
    }
    // two attempts without an answer: the maps function fails both
    w.b.server.sql("UPDATE public.elevators SET status = 'operational' WHERE id = $1", {w.elevatorId.toUtf8()});
    w.device.setPosition(w.lat, w.lng);
    w.b.server.faults().failAction("google-maps-operations", "validate_location", "down", 500);
    EXPECT_THROW(test::waitFor(qr.validateQR(payload, w.user())), QRException);
    w.b.server.faults().clearAll();

    // Numbers and numeric texts are taken, and a fraction is rounded: 749.6 gives 750, not 749. A
    // text that is no number, a boolean or null falls back to 1000.
    const struct {
        QJsonValue value;
        int limit;
    } limits[] = {{"750", 750}, {749.6, 750}, {"abc", 1000}, {true, 1000}, {300, 300}, {QJsonValue::Null, 1000}};
    for (const auto& l : limits)
        EXPECT_EQ(qrDistanceLimitOf(l.value), l.limit);
}

TEST(QrScanFlow, TheMapsClientReadsItsRepliesStrictly)
{
    // A whole distance is needed: 37.5 is refused, not rounded, and "yes" is not taken for true. A
    // reply without a distance still reads, as 0.
    const struct {
        const char* json;
        bool reads;
        bool valid;
        int distance;
    } cases[] = {
        {R"({"success":true,"isValid":true,"distance":37})", true, true, 37},
        {R"({"success":true,"isValid":false})", true, false, 0},
        {R"({"success":true,"isValid":true,"distance":37.5})", false, false, 0},
        {R"({"success":true,"isValid":"yes","distance":3})", false, false, 0},
    };
    for (const auto& c : cases) {
        const QJsonObject o = QJsonDocument::fromJson(c.json).object();
        if (!c.reads) {
            EXPECT_THROW(LocationValidationResult::fromJson(o), Json::JsonFormatError) << c.json;
            continue;
        }
        const LocationValidationResult r = LocationValidationResult::fromJson(o);
        EXPECT_EQ(r.isValid, c.valid) << c.json;
        EXPECT_EQ(r.distance, c.distance) << c.json;
    }
    EXPECT_EQ(NavigationUrls::fromJson(QJsonObject{{"web", "w"}}).ios, "");

    // a position that takes longer than the guard gives no answer and posts nothing
    ScanWorld w;
    // The position takes 1000 ms against a guard of 200 ms, so the guard runs out first.
    w.maps.positionGuard = std::chrono::milliseconds(200);
    w.device.delay = std::chrono::milliseconds(1000);
    EXPECT_FALSE(test::waitFor(w.maps.validateQRLocation(w.elevatorId, {}, w.techId, 200)));
    EXPECT_EQ(w.b.calls("google-maps-operations", "validate_location"), 0);
    w.device.delay = std::chrono::milliseconds(0);
    const std::optional<NavigationUrls> links = test::waitFor(w.maps.getNavigationUrls("Moda Cad. No:112", "İstanbul"));
    ASSERT_TRUE(links);
    EXPECT_TRUE(links->web.contains("Moda%20Cad.")) << links->web.toStdString();
}

TEST(QrScanFlow, ThePositionUploadKeepsItsCooldownAfterSuccessesOnly)
{
    ScanWorld w;
    auto now = std::make_shared<QDateTime>(FirmTime::now());
    TechnicianLocationService locations(w.b.registry.get<EdgeFunctionService>(), &w.device, [now] { return *now; });
    const auto trigger = [&](std::optional<QString> id) {
        std::optional<bool> outcome;
        QObject::connect(&locations, &TechnicianLocationService::updateFinished, &locations,
                         [&outcome](bool uploaded) { outcome = uploaded; }, Qt::SingleShotConnection);
        locations.triggerLocationUpdate(id);
        // No signal is expected for an empty id, so that wait is kept to 200 ms instead of the
        // full patience.
        waitUntil([&] { return outcome.has_value(); }, id && !id->isEmpty() ? test::kPatienceMs : 200);
        return outcome;
    };
    const auto uploads = [&] { return w.b.calls("technician-location-operations", "updateLocation"); };

    EXPECT_FALSE(trigger(QString()).has_value()) << "an empty id does nothing";
    w.b.server.faults().failAction("technician-location-operations", "updateLocation", "down", 500);
    EXPECT_EQ(trigger(w.techId), false);
    w.b.server.faults().clearAll();
    *now = now->addSecs(10);
    EXPECT_EQ(trigger(w.techId), true) << "a failure sets no cooldown";
    // The row holds the position ScanWorld gave the device, 0.0003 degrees north of the building;
    // the small tolerance allows for rounding.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_locations WHERE technician_id = '" + w.techId.toUtf8() +
                      "'::uuid AND abs(latitude - " + QByteArray::number(w.lat + 0.0003, 'f', 6) + ") < 0.000001"),
              1);
    const int before = uploads();
    *now = now->addMSecs(119900);
    EXPECT_EQ(trigger(w.techId), false) << "119.9 s later";
    // The false came from the cooldown, then, and not from a failed post. The refused try does not
    // restart the cooldown either: 119.9 s plus 0.1 s reach 120 s since the success, and the next
    // one goes through.
    EXPECT_EQ(uploads(), before);
    *now = now->addMSecs(100);
    EXPECT_EQ(trigger(w.techId), true) << "120 s later";

    // refused at the question: no position is asked and nothing posted
    TechnicianLocationService fresh(w.b.registry.get<EdgeFunctionService>(), &w.device, [now] { return *now; });
    w.device.permission = LocationPermission::denied;
    w.device.requestAnswer = LocationPermission::denied;
    // Earlier uploads have already raised this counter, so only the difference counts.
    const int asked = w.device.positionRequests;
    EXPECT_FALSE(test::waitFor(fresh.updateLocationOnce()));
    EXPECT_EQ(w.device.positionRequests, asked);
    EXPECT_EQ(w.device.permissionRequests, 1);
}

// A picture chosen for the scanner that is no photo, is broken or shows no
// code says so in the scanner's banner; the scanner stays open for the next.
TEST(QrScanFlow, AChosenPictureWithoutACodeOrBrokenSaysWhy)
{
    using test::BrokenPhoto;
    ScanWorld w;
    QTemporaryDir dir;
    // One scanner serves all cases, so each later case also shows that the refusal before it left
    // the scanner working.
    ScanRun run(w);
    ASSERT_TRUE(run.scannerReady());
    const struct {
        const char* name;
        QString path;
        const char* banner;
    } cases[] = {
        {"a photo without a code", test::writePhoto(dir.filePath("duvar.jpg"), 0, QSize(400, 300)),
         "Seçilen fotoğrafta QR kod bulunamadı. Etiketin tamamının net göründüğü bir fotoğraf seçin."},
        {"a PDF named as a photo", test::writeBrokenPhoto(dir.filePath("etiket.jpg"), BrokenPhoto::pdfNamedJpeg),
         "Seçilen dosya bir fotoğraf değil."},
        {"a photo cut short", test::writeBrokenPhoto(dir.filePath("yarim.jpg"), BrokenPhoto::cutJpeg),
         "Seçilen fotoğraf bozuk, açılamıyor."},
        {"an empty file", test::writeBrokenPhoto(dir.filePath("bos.png"), BrokenPhoto::empty), "Seçilen dosya boş."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = c.path;
        // Takes the place of the file dialog and hands back the prepared path at once.
        run.camera->chooseFile = [chosen](QWidget*) { return chosen; };
        auto* pick = QRScannerService::dialog()->findChild<QPushButton*>("pickQrImageButton");
        ASSERT_TRUE(pick);
        pick->click();
        // The four banners differ, so one left from the previous case cannot satisfy the wait.
        ASSERT_TRUE(waitUntil([&] { return QRScannerService::view()->bannerText() == QString::fromUtf8(c.banner); }))
            << QRScannerService::view()->bannerText().value_or("(none)").toStdString();
        EXPECT_FALSE(run.result.has_value());
    }
    QRScannerService::dialog()->grab().save(shotPath("qr_scanner_picture_refused.png"));
}
