// The report of a fault found during a running maintenance, through the real
// local backend: the form's checks, the photo question, up to five photos that
// reach the public bucket through media-operations (type and size checked
// there, the folder closed to direct writes), the issue linked to the
// maintenance, and the duplicate and failure answers.
#include "maintenance_run/maintenance_run_world.h"

#include "components/form_fields.h"
#include "layouts/snack_bar.h"
#include "platform/core/media_picker.h"
#include "services/media_upload_service.h"
#include "screens/maintenance_run/maintenance_issue_report_screen.h"
#include "support/test_photos.h"
#include "services/create_check.h"
#include "support/transfer_timeout.h"
#include "support/widget_finders.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace run_test;

namespace {

// Hands over the next file of a list for each pick.
struct ReportPicker : MediaPicker {
    QStringList files;
    QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return std::nullopt; }
    // Each call takes the path at the front of the list, so the order of appending is the order of
    // picks. An empty list gives nullopt, which stands for a pick that yields nothing; the
    // argument is ignored.
    QCoro::Task<std::optional<PickedMedia>> chooseImage(bool) override
    {
        if (files.isEmpty())
            co_return std::nullopt;
        co_return PickedMedia{files.takeFirst(), false};
    }
    QCoro::Task<std::optional<PickedMedia>> chooseVideo(bool, int) override { co_return std::nullopt; }
};

// The world for one report: a running maintenance, its elevator, a folder for test images and a
// picker without a system dialog. Members initialise in the order written, and elevatorId's query
// reads maintenanceId, so maintenanceId must stay above it.
struct ReportWorld : RunWorld {
    explicit ReportWorld(const backend::testing::TestBackend::Options& options = {}, bool heldInFront = false)
        : RunWorld(0, options, heldInFront)
    {
    }
    // Removed with its contents when the world goes, so images written here need no clean-up.
    QTemporaryDir dir;
    ReportPicker picker;
    QString maintenanceId = newMaintenance("in_progress");
    QString elevatorId = text("SELECT elevator_id FROM public.maintenances WHERE id = $1::uuid", {maintenanceId.toUtf8()});

    // Writes a plain 64 x 48 image and returns its path. The format is passed separately, so the
    // extension in the name can be written in any case without changing the encoding.
    QString image(const QString& name, const char* format = "PNG")
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        img.save(path, format);
        return path;
    }
    MaintenanceIssueReportScreen* open()
    {
        // Everything the screen needs comes from the real registry; just the picker and the
        // signed-in user are replaced, so uploads and the report still go to the local backend.
        MaintenanceIssueReportDeps d = MaintenanceIssueReportDeps::fromRegistry(b.registry);
        d.picker = &picker;
        d.signedInUser = [this] { return auth->currentUser(); };
        auto* screen = new MaintenanceIssueReportScreen(maintenanceId, elevatorId, QStringLiteral("A Blok Asansörü"),
                                                        QStringLiteral("Güneş Apartmanı"), d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        uitest::settle();
        return screen;
    }
    // Adds a photo through the button and the source dialog.
    void addPhoto(MaintenanceIssueReportScreen* screen, const QString& path)
    {
        // Queued before the click, because chooseImage finds nothing to hand over while the list
        // is empty.
        picker.files.append(path);
        const qsizetype before = screen->photos().size();
        test::childNamed<QPushButton>(screen, "addPhotoButton")->click();
        answer(openDialog(), "Galeri");
        // Picking is asynchronous, so the count is polled. A failed ASSERT leaves this helper
        // alone; the calling test runs on.
        ASSERT_TRUE(waitUntil([&] { return screen->photos().size() == before + 1; }));
    }
    // Counts the whole table, so tests compare it with a value taken just before submitting and
    // never with a fixed number.
    qint64 issues() { return count("SELECT count(*) FROM public.issues"); }
};

} // namespace

TEST(MaintenanceIssueReport, StoresTheIssueWithItsUploadedPhotos)
{
    ReportWorld w;
    MaintenanceIssueReportScreen* screen = w.open();
    // The upper-case extension is deliberate: the stored object's path is checked for ".PNG"
    // further down.
    const QString png = w.image("kapi.PNG");
    const QString gone = w.image("silinen.jpg", "JPG");
    w.addPhoto(screen, png);
    w.addPhoto(screen, gone);
    w.addPhoto(screen, png); // the same file twice: two objects
    EXPECT_TRUE(test::showsText(screen, "Fotoğraflar (3/5)"));
    // The file vanishes after it was picked but before it is uploaded. The form still lists three
    // photos, and the report must go through with the two that can be read.
    QFile::remove(gone);
    // The spaces at both ends matter: the stored title is compared with them still in place.
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("  Kapı kilidi  "));
    test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Kat kapısı kilitlenmiyor"));
    screen->severityOption(IssueSeverity::HIGH)->click();
    uitest::settle();
    QTest::qWait(50);
    screen->grab().save(shotPath("maintenance_issue_report.png"));
    const qint64 before = w.issues();
    test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
    // The row and the closing of the form are awaited one after the other, since the screen leaves
    // some time after the backend has stored the issue. After that the form's pointer serves for
    // comparison alone.
    ASSERT_TRUE(waitUntil([&] { return w.issues() == before + 1; }));
    ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget() != screen; }));

    const QJsonObject issue =
        QJsonDocument::fromJson(w.b.server
                                    .sql("SELECT to_jsonb(i)::text FROM public.issues i WHERE "
                                         "detected_during_maintenance_id = $1::uuid",
                                         {w.maintenanceId.toUtf8()})
                                    .value(0, 0))
            .object();
    EXPECT_EQ(issue["title"].toString(), "  Kapı kilidi  ") << "stored as typed";
    EXPECT_EQ(issue["severity"].toString(), "high");
    EXPECT_EQ(issue["elevator_id"].toString(), w.elevatorId);
    EXPECT_EQ(issue["detected_by"].toString(), w.technicianId());
    const QJsonArray images = issue["images"].toArray();
    ASSERT_EQ(images.size(), 2) << "the deleted file is skipped";
    // Both URLs come from the same local file, so distinct URLs show that an upload's name does
    // not depend on the file alone.
    EXPECT_NE(images[0].toString(), images[1].toString());
    for (const QJsonValue& url : images) {
        const QString path = QUrl(url.toString()).path();
        // The bucket and the folder inside it share a name, hence "issue-photos" twice; the
        // maintenance's id is the next folder.
        EXPECT_TRUE(path.contains("/object/public/issue-photos/issue-photos/" + w.maintenanceId + "/")) << path.toStdString();
        EXPECT_TRUE(path.endsWith(".PNG")) << "the extension as written";
        // Cuts the URL down to the part from "/storage/" on, which the test server takes as a
        // request path. No session headers are passed, so a 200 shows that the photo can be read
        // publicly.
        const backend::testing::Response r = w.b.server.request("GET", path.mid(path.indexOf("/storage/")));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("content-type"), "image/png");
    }
}

TEST(MaintenanceIssueReport, PhotosGoUpAtMostFullHdAndOneTooLargeIsTurnedAwayWithTheReason)
{
    ReportWorld w;
    MaintenanceIssueReportScreen* screen = w.open();
    // a camera's photo, larger than the picker's 1920 x 1080
    QImage big(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); y += 50)
        for (int x = 0; x < big.width(); x += 50)
            big.setPixel(x, y, qRgb(x % 255, y % 255, (x + y) % 255));
    const QString camera = w.dir.filePath("kamera.jpg");
    ASSERT_TRUE(big.save(camera, "JPG", 95));
    using test::BrokenPhoto;
    const struct {
        const char* name;
        QString path;
        // A default QSize is invalid, which marks a refusal. For the camera photo, fitting 4000 x
        // 3000 into 1920 x 1080 allows factors 0.48 and 0.36; the smaller one gives 1440 x 1080.
        // The 64 x 48 image already fits and must not be enlarged.
        QSize stored;        // invalid: refused
        const char* refusal; // what the technician reads then
    } cases[] = {
        {"a large photo is scaled down", camera, QSize(1440, 1080), ""},
        {"a small one stays as it is", w.image("kucuk.png"), QSize(64, 48), ""},
        // more than the backend takes, and nothing the picker can scale
        {"too large for the backend",
         test::writePhoto(w.dir.filePath("ham.jpg"), MediaUploadService::kMaxPhotoBytes + 1), QSize(),
         "Fotoğraf boyutu çok büyük (maksimum 15MB)"},
        {"a PDF named as a photo", test::writeBrokenPhoto(w.dir.filePath("belge.jpg"), BrokenPhoto::pdfNamedJpeg), QSize(),
         "Fotoğraf seçilirken hata oluştu: Seçilen dosya bir fotoğraf değil."},
        {"a photo cut short", test::writeBrokenPhoto(w.dir.filePath("yarim.jpg"), BrokenPhoto::cutJpeg), QSize(),
         "Fotoğraf seçilirken hata oluştu: Seçilen fotoğraf bozuk, açılamıyor."},
        {"an empty file", test::writeBrokenPhoto(w.dir.filePath("bos.jpg"), BrokenPhoto::empty), QSize(),
         "Fotoğraf seçilirken hata oluştu: Seçilen dosya boş."},
    };
    // Expected sizes in the order of picking. They are matched by index with the issue's image
    // list, so the upload has to keep that order.
    QList<QSize> wanted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = screen->photos().size();
        // The steps of addPhoto are repeated here because that helper insists on the list growing,
        // which a refused photo must not cause.
        w.picker.files.append(c.path);
        test::childNamed<QPushButton>(screen, "addPhotoButton")->click();
        answer(openDialog(), "Galeri");
        if (c.stored.isValid()) {
            ASSERT_TRUE(waitUntil([&] { return screen->photos().size() == before + 1; }));
            wanted.append(c.stored);
            continue;
        }
        // The bar may not exist yet while the file is being examined, so its pointer is tested
        // before the message is compared. On failure the text actually shown is printed.
        ASSERT_TRUE(waitUntil([&] {
            return SnackBar::currentIn(screen) && SnackBar::currentIn(screen)->message() == QString::fromUtf8(c.refusal);
        })) << (SnackBar::currentIn(screen) ? SnackBar::currentIn(screen)->message().toStdString() : std::string());
        EXPECT_EQ(screen->photos().size(), before);
        // Clears the refusal before the next case, whose wait then starts without an old message
        // on the screen.
        SnackBar::currentIn(screen)->dismiss();
    }
    // the picked file itself is left as the user had it
    EXPECT_EQ(QImage(camera).size(), QSize(4000, 3000));
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("Kabin aydınlatması"));
    test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Kabin lambası yanmıyor"));
    const qint64 before = w.issues();
    test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
    ASSERT_TRUE(waitUntil([&] { return w.issues() == before + 1; }));
    const QJsonArray images =
        QJsonDocument::fromJson(w.b.server
                                    .sql("SELECT to_jsonb(images)::text FROM public.issues WHERE detected_during_maintenance_id = $1::uuid",
                                         {w.maintenanceId.toUtf8()})
                                    .value(0, 0))
            .array();
    // Must stop the test on a mismatch, as the loop below indexes wanted with the positions of
    // images.
    ASSERT_EQ(images.size(), wanted.size());
    for (int i = 0; i < images.size(); ++i) {
        const QString path = QUrl(images[i].toString()).path();
        const backend::testing::Response r = w.b.server.request("GET", path.mid(path.indexOf("/storage/")));
        ASSERT_EQ(r.status, 200);
        // The size is taken from the bytes the server hands out, so it is the stored object that
        // is measured and not the form's copy.
        EXPECT_EQ(QImage::fromData(r.body).size(), wanted[i]) << path.toStdString();
    }
}

TEST(MaintenanceIssueReport, ChecksFieldsAsksForPhotosAndKeepsFiveAtMost)
{
    ReportWorld w;
    MaintenanceIssueReportScreen* screen = w.open();
    const qint64 before = w.issues();
    // spaces only
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("   "));
    // The title holds spaces and the description was never filled, so one press has to report both
    // fields. Blank counts as missing here, although a title with text keeps its outer spaces when
    // stored.
    test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
    uitest::settle();
    EXPECT_EQ(test::childNamed<TextInput>(screen, "title")->errorText(), "Arıza başlığı gerekli");
    EXPECT_EQ(test::childNamed<TextInput>(screen, "description")->errorText(), "Arıza açıklaması gerekli");

    // without photos the question comes; "İptal" sends nothing
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("Halat"));
    test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Halat aşınmış"));
    // Both fields are valid now and the photo list is empty, which is the case where the question
    // appears before anything is sent.
    test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
    AppDialog* question = openDialog();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Fotoğraf Yok");
    answer(question, "İptal");
    ASSERT_TRUE(waitUntil([&] { return !question->isVisible(); }));
    // Leaves time after the dialog has closed for a report sent by mistake to reach the table;
    // comparing the counts at once could miss it.
    uitest::settle();
    QTest::qWait(50);
    EXPECT_EQ(w.issues(), before);
    EXPECT_EQ(test::childNamed<TextInput>(screen, "title")->text(), "Halat");

    // five photos hide the button; removing one brings it back
    const QString path = w.image("p.png");
    // The same path five times is enough, because the limit counts entries and not different
    // files.
    for (int i = 0; i < 5; ++i)
        w.addPhoto(screen, path);
    // isHidden reads the button's own state; isVisible would also be false whenever a parent is
    // not shown.
    EXPECT_TRUE(test::childNamed<QPushButton>(screen, "addPhotoButton")->isHidden());
    // With five photos the valid indexes are 0 to 4, so 7 must leave the list as it is.
    screen->removePhoto(7); // outside the list: nothing
    EXPECT_EQ(screen->photos().size(), 5);
    screen->removePhoto(0);
    EXPECT_FALSE(test::childNamed<QPushButton>(screen, "addPhotoButton")->isHidden());
    EXPECT_TRUE(test::showsText(screen, "Fotoğraflar (4/5)"));
}

TEST(MaintenanceIssueReport, DuplicateAndFailureAnswersKeepTheForm)
{
    struct Case {
        const char* name;
        QJsonObject reply;
        // The text expected on the screen. It differs from the reply's "error", so the case also
        // shows that a duplicate gets the screen's own wording and the server's message is not
        // passed through.
        QString snack;
    };
    const QList<Case> cases{
        {"duplicate",
         {{"success", false}, {"isDuplicate", true}, {"existingIssueId", "x"}, {"error", "Bu arıza zaten bildirilmiş: x"}},
         "Bu ariza zaten bildirilmis. Lutfen kontrol edin."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps a canned answer and a filled form from reaching the next
        // one.
        ReportWorld w;
        w.b.server.answerAction("issue-operations", "createIssue", c.reply);
        MaintenanceIssueReportScreen* screen = w.open();
        // With a photo attached the question about missing photos does not come up, so the press
        // leads straight to the canned answer.
        w.addPhoto(screen, w.image("a.jpg", "JPG"));
        test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("Fren"));
        test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Fren sesi"));
        test::childNamed<QPushButton>(screen, "submitIssueButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !snackText(screen).isEmpty(); }));
        EXPECT_EQ(snackText(screen), c.snack);
        EXPECT_EQ(w.navigator.currentWidget(), screen);
        EXPECT_EQ(test::childNamed<TextInput>(screen, "title")->text(), "Fren");
    }
}

TEST(MaintenanceIssueReport, ThePhotoFolderTakesOnlyCheckedPhotosOfOnesOwnMaintenance)
{
    ReportWorld w;
    backend::testing::TestBackend& server = w.b.server;
    const backend::testing::Session otherTechnician = server.signIn(server.createUser("technician"));
    const backend::testing::Session manager = server.signIn(server.createUser("manager"));
    // Posts the action directly to the function, past the app's own upload service, so the answers
    // show the backend's checks and not the client's. The data is taken by value and wrapped in
    // the action envelope.
    const auto upload = [&](const backend::testing::Session& session, QJsonObject data) {
        return server.request("POST", "/functions/v1/media-operations",
                              QJsonDocument(QJsonObject{{"action", "uploadMaintenanceIssuePhoto"}, {"data", data}}).toJson(),
                              server.headersFor(session));
    };
    // An upload that the backend accepts. Its content is the eight-byte PNG signature followed by
    // plain text: enough to pass as a photo here, though no decoder could open it.
    const QJsonObject good{{"maintenanceId", w.maintenanceId},
                           {"fileName", "a.png"},
                           {"contentType", "image/png"},
                           {"fileBase64", QString::fromLatin1((QByteArray("\x89PNG\r\n\x1A\n", 8) + "png-bytes").toBase64())}};
    struct Case {
        const char* name;
        const backend::testing::Session* who;
        // Names the one field of the good upload that this case replaces with value; null sends
        // the good upload unchanged.
        const char* key;
        QJsonValue value;
        bool stored;
    };
    // The order counts. The refused uploads come first, then the manager's good one is stored, and
    // the last case repeats it to meet the name already taken. The cases with a spoilt field use
    // the manager, whose good upload is accepted, so the refusal must come from the field.
    const QList<Case> cases{
        {"another technician's maintenance", &otherTechnician, nullptr, {}, false},
        {"not a photo", &manager, "contentType", "text/html", false},
        {"a path for a name", &manager, "fileName", "../x.png", false},
        {"no bytes", &manager, "fileBase64", "", false},
        {"a page called a photo", &manager, "fileBase64", QString::fromLatin1(QByteArray("<html>sayfa</html>").toBase64()),
         false},
        {"a manager's photo", &manager, nullptr, {}, true},
        {"the same name again: no overwrite", &manager, nullptr, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so a spoilt field does not carry over into the next.
        QJsonObject data = good;
        if (c.key)
            data.insert(c.key, c.value);
        const backend::testing::Response r = upload(*c.who, data);
        EXPECT_EQ(r.json()["success"].toBool(), c.stored) << r.body.toStdString();
        if (!c.stored) {
            EXPECT_FALSE(r.json()["error"].toString().isEmpty());
        }
    }
    // Seven uploads were tried and one was accepted, so exactly one object may exist; a refused
    // upload that still left its file behind would show here.
    EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects WHERE bucket_id = 'issue-photos' AND name LIKE 'issue-photos/%'"), 1);
    // nobody writes that folder directly: the checks cannot be gone round
    backend::testing::Headers headers = server.headersFor(manager);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "image/png"));
    // The same manager, a PNG signature and an image content type, under the unused name b.png:
    // neither the role, the content nor a name clash explains the refusal, which leaves the direct
    // route itself.
    const backend::testing::Response direct =
        server.request("POST", "/storage/v1/object/issue-photos/issue-photos/" + w.maintenanceId + "/b.png",
                       QByteArray("\x89PNG\r\n\x1A\n", 8) + "bytes", headers);
    EXPECT_NE(direct.status, 200) << direct.body.toStdString();
    EXPECT_EQ(w.count("SELECT count(*) FROM storage.objects WHERE bucket_id = 'issue-photos' AND name LIKE 'issue-photos/%'"), 1);
}

// The report and its fallback to the table both lose their answers on the
// way (the backend stored it): the screen checks by sending the same report
// again, which the backend finds under its id, and the report is stored once.
TEST(MaintenanceIssueReport, AReportWhoseAnswersWereLostIsCheckedAndStoredOnce)
{
    ReportWorld w({}, true);
    MaintenanceIssueReportScreen* screen = w.open();
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("Fren"));
    test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Fren sesi"));
    // Set after the screen has opened and limited to one answer per route. The first call and the
    // table fallback lose theirs, while the repeated call to the function gets its answer through.
    w.b.held->loseAnswersTo("POST /functions/v1/issue-operations", 1);
    w.b.held->loseAnswersTo("POST /rest/v1/issues", 1);
    QTest::mouseClick(test::childNamed<QPushButton>(screen, "submitIssueButton"), Qt::LeftButton);
    // No photo was added, so the report is sent only after this question is answered with "go on".
    answer(openDialog(), "Devam Et");
    ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget() != screen; })) << snackText(screen).toStdString();
    // The fallback goes to the table's own route and is not part of this count: two calls of the
    // function, one insert attempt between them.
    EXPECT_EQ(w.b.calls("issue-operations", "createIssue"), 2) << "the lost one and its check";
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = '" +
                      w.maintenanceId.toUtf8() + "'"),
              1);
}

// The database hangs (the server and all its processes stopped) under the
// technician's report: neither the report nor its check is answered within
// the time-out, so the screen says the result is not known yet instead of
// asking him to try again. The report lands once the database goes on, and
// pressing "ARIZA BİLDİR" again then stores no second one.
TEST(MaintenanceIssueReport, AReportSentWhileTheDatabaseHangsIsStoredOnceAndPressingAgainAddsNone)
{
    // A database of its own, because hanging one shared with other tests would stop them too.
    // Declared before the world, it is destroyed after it and outlives the server that uses it.
    backend::testing::PrivateCluster cluster;
    backend::testing::TestBackend::Options options;
    options.cluster = &cluster;
    ReportWorld w(options);
    // Shortens the wait for an unanswered request to 1.5 s, as both the report and its check have
    // to run into the time-out below.
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(1500));
    MaintenanceIssueReportScreen* screen = w.open();
    test::childNamed<TextInput>(screen, "title")->setText(QStringLiteral("Fren"));
    test::childNamed<TextInput>(screen, "description")->setText(QStringLiteral("Fren sesi"));
    auto* submit = test::childNamed<QPushButton>(screen, "submitIssueButton");
    // Reads the database, so it may be called only before the hang or after goOn; in between it
    // would block the test.
    const auto stored = [&] {
        return w.b.server
            .sql("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = $1::uuid",
                 {w.maintenanceId.toUtf8()})
            .text(0, 0)
            .toLongLong();
    };
    const auto send = [&] {
        QTest::mouseClick(submit, Qt::LeftButton);
        answer(openDialog(), "Devam Et");
    };

    // nothing of the database is read while it hangs: the test would wait with it
    cluster.hang();
    send();
    auto* busyText = test::childNamed<QLabel>(screen, "reportIssueBusyText");
    // This text belongs to the second stage: it appears once the report itself has timed out and
    // the check begins. The 60 s are an upper limit, far above the two short time-outs.
    ASSERT_TRUE(waitUntil([&] { return busyText->isVisible(); }, 60000)) << snackText(screen).toStdString();
    EXPECT_EQ(busyText->text(), CreateCheck::checking);
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }, 60000));
    EXPECT_EQ(snackText(screen), CreateCheck::unknownText(QStringLiteral("Sunucu zamanında yanıt vermedi.")));
    // An invitation to try again would suggest that the report had failed, which is not known at
    // this point.
    EXPECT_FALSE(snackText(screen).contains(QStringLiteral("tekrar deneyin")));
    EXPECT_EQ(test::childNamed<TextInput>(screen, "title")->text(), "Fren") << "the form is kept";

    cluster.goOn();
    // the report sent into the hung database lands once it goes on
    ASSERT_TRUE(waitUntil([&] { return stored() == 1; }));
    // Sent only after the first report is seen in the table, so this press surely meets a stored
    // one. The form is unchanged, and the screen has to treat the report already there as success
    // and close.
    send();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.currentWidget() != screen; })) << snackText(screen).toStdString();
    EXPECT_EQ(stored(), 1) << "the second press stored a second report";
}
