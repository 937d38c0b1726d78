/*
 * Drives the media upload service against a local backend: a scripted picker hands over queued
 * files, the service sends them through the media-operations function, and the tests check the
 * returned medium, the recorded calls, the database rows and the bucket. MediaFixture owns that
 * chain, and a file has to be offered before the pick that takes it. The service acts for
 * whichever user last signed in through the fixture's program, so tests switch users on the same
 * client. One test posts to the function directly, and the last one drives the real picker dialog
 * without a backend.
 */
#include "infra/infra_fixture.h"
#include "support/test_photos.h"

#include "components/media_source_dialog.h"
#include "functions/function_registry.h"
#include "platform/ui/desktop_platform.h"
#include "services/edge_function_service.h"
#include "services/media_upload_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace infra_test;

namespace {

// Uploads near the size limits are bodies of 20 MB and more, which the local
// backend's HTTP server reads slowly on a busy machine (many copies of the body):
// minutes, not seconds, are what only a failing run waits out.
constexpr int kLargeBodyPatienceMs = 240000;

// Member order is construction order: program needs server, functions needs the client inside
// program, and media needs functions and the address of picker. Moving a member above one it uses
// would hand it an object that does not exist yet. Destruction runs the other way, so the service
// goes first and the server outlives its client.
struct MediaFixture {
    TestBackend server;
    SignedIn program{server};
    EdgeFunctionService functions{program.client};
    ScriptedPicker picker;
    MediaUploadService media{functions, &picker};
    Folders folders;
    QString issueId;
    QString maintenanceId;

    // An issue and a maintenance refer to an elevator, and the elevator to a building, so the rows
    // are inserted from the building down and each returned id feeds the next insert.
    MediaFixture()
    {
        const QByteArray building = server.sql("INSERT INTO public.buildings (name) VALUES ('Lale') RETURNING id::text").scalar();
        // Kept as the bytes the query returned, because it only goes back as a parameter below.
        // The issue and maintenance ids become strings, since tests pass them to the service and
        // compare them.
        const QByteArray elevator =
            server.sql("INSERT INTO public.elevators (building_id) VALUES ($1::uuid) RETURNING id", {building}).scalar();
        issueId = QString::fromUtf8(
            server.sql("INSERT INTO public.issues (elevator_id, title) VALUES ($1, 'Kapı') RETURNING id::text", {elevator})
                .scalar());
        maintenanceId = QString::fromUtf8(
            server.sql("INSERT INTO public.maintenances (elevator_id) VALUES ($1) RETURNING id::text", {elevator}).scalar());
    }

    // A file the picker hands over as its own temporary copy: a real photo of
    // that size for a photo's name, else bytes of that length.
    void offer(const QString& name, qint64 size, bool temporaryCopy = true)
    {
        // Tests rebuild this path from the folder and the name to see whether the file is still
        // there after an attempt.
        const QString path = folders.temporary + "/" + name;
        const QString suffix = QFileInfo(name).suffix().toLower();
        // Compared in lower case, so KABIN.MOV counts as mov and is written as a recording.
        const bool photo = suffix == "jpg" || suffix == "jpeg" || suffix == "png";
        // Each pick takes one entry from the front, so two offers serve two picks in the order
        // offered.
        picker.files.push_back(
            PickedMedia{photo ? test::writePhoto(path, size) : test::writeRecording(path, size), temporaryCopy});
    }
    void offerBroken(const QString& name, test::BrokenPhoto kind)
    {
        picker.files.push_back(PickedMedia{test::writeBrokenPhoto(folders.temporary + "/" + name, kind), true});
    }
    // Calls for issues come first and calls for maintenances after them, whatever order they were
    // sent in.
    QList<QJsonObject> uploads() const
    {
        QList<QJsonObject> out = server.functionCalls("media-operations", "uploadIssueMedia");
        out += server.functionCalls("media-operations", "uploadMaintenanceMedia");
        return out;
    }
};

// A plain GET that carries no session of the program. The status is not checked: an error reply
// yields its own body, so the caller has to compare what comes back.
QByteArray fetch(const QString& url)
{
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent, and going first it would delete an object the unique_ptr still owns.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    spinUntil([&] { return reply->isFinished(); });
    return reply->readAll();
}

} // namespace

TEST(MediaUpload, SizeLimitsAndKindsDecideWhatIsSent)
{
    // The limits count binary megabytes: 15 * 1024 * 1024 = 15,728,640 and 100 * 1024 * 1024 =
    // 104,857,600. A photo of exactly the limit passes, one byte more does not.
    const qint64 photoLimit = 15'728'640;
    const qint64 videoLimit = 104'857'600;
    // contentType is compared only for files that are sent and refusal only for those that are
    // not, so each row leaves the other one empty.
    const struct Case {
        const char* name;
        const char* file;
        qint64 size;
        MediaSource source;
        bool sent;
        const char* contentType;
        MediaType type;
        const char* refusal; // logged when not sent
    } cases[] = {
        {"a photo of exactly the limit", "kapi.jpg", photoLimit, MediaSource::galleryPhoto, true, "image/jpeg",
         MediaType::photo, ""},
        {"a photo one byte over", "kapi.png", photoLimit + 1, MediaSource::cameraPhoto, false, "", MediaType::photo,
         "Fotoğraf boyutu çok büyük (maksimum 15MB)"},
        {"a video one byte over", "kabin.mp4", videoLimit + 1, MediaSource::galleryVideo, false, "", MediaType::video,
         "Video boyutu çok büyük (maksimum 100MB)"},
        {"a video in capitals", "KABIN.MOV", 2048, MediaSource::cameraVideo, true, "video/quicktime", MediaType::video, ""},
        // a camera photo of 30 MB is refused with the limit it passes
        {"a photo of 30 MB", "kamera.jpg", 30LL * 1024 * 1024, MediaSource::cameraPhoto, false, "", MediaType::photo,
         "Fotoğraf boyutu çok büyük (maksimum 15MB)"},
        {"an empty video", "bos.mp4", 0, MediaSource::galleryVideo, false, "", MediaType::video, "Seçilen dosya boş."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend and picker for each case, so that uploads() counts this case's calls alone
        // and no file of an earlier case is left in the queue.
        MediaFixture f;
        const TestUser technician = f.program.as("technician");
        f.offer(c.file, c.size);
        const QString path = f.folders.temporary + "/" + c.file;
        LogCapture log;
        if (!c.sent) {
            // the reason reaches the page
            EXPECT_EQ(ops_test::errorOf([&] {
                          test::waitFor(f.media.pickMediaAndUpload("Maintenance media", f.maintenanceId, false, c.source,
                                                                   technician.id),
                                        kLargeBodyPatienceMs);
                      }),
                      QString::fromUtf8(c.refusal));
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.refusal)));
            EXPECT_TRUE(log.contains("[ERROR] MediaUploadService - Error picking and uploading media"));
            // No call reached the function, so the refusal came from the program itself before
            // anything was sent.
            EXPECT_TRUE(f.uploads().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(path)); // the picker's copy goes after every attempt
            continue;
        }
        const std::optional<MaintenanceMedia> medium =
            test::waitFor(f.media.pickMediaAndUpload("Maintenance media", f.maintenanceId, false, c.source, technician.id),
                          kLargeBodyPatienceMs);
        // Has to be an ASSERT, as the checks below dereference the medium.
        ASSERT_TRUE(medium.has_value());
        EXPECT_EQ(medium->mediaType, c.type);
        // The size matches the offered file to the byte, so a photo has to arrive as it was
        // picked. Re-encoding it on the way would show here and in the fetch further down.
        EXPECT_EQ(medium->fileSize, c.size);
        EXPECT_EQ(medium->entityId, f.maintenanceId);
        EXPECT_FALSE(medium->isForIssue);
        EXPECT_EQ(medium->uploadedBy, technician.id);
        EXPECT_EQ(medium->description, "Maintenance media");
        EXPECT_FALSE(QFileInfo::exists(path));

        const QList<QJsonObject> calls = f.uploads();
        ASSERT_EQ(calls.size(), 1);
        const QJsonObject data = calls[0]["data"].toObject();
        EXPECT_EQ(data["contentType"].toString(), c.contentType);
        EXPECT_EQ(data["maintenanceId"].toString(), f.maintenanceId);
        // isNull() is false for a missing key, which reads as undefined, so both keys have to be
        // present with an explicit null.
        EXPECT_TRUE(data["componentType"].isNull());
        EXPECT_TRUE(data["checklistItemId"].isNull());
        const QString extension = QFileInfo(QString::fromUtf8(c.file)).suffix().toLower();
        // The stored name is 36 characters of hex digits and hyphens, the length of a written
        // UUID, plus the extension in lower case. KABIN.MOV thus ends in .mov and keeps nothing
        // else of its name.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}\\." + extension + "$").match(data["fileName"].toString()).hasMatch())
            << data["fileName"].toString().toStdString();
        // the stored row and the file behind its address
        EXPECT_EQ(f.server.sql("SELECT media_type FROM public.maintenance_photos WHERE id = $1::uuid", {medium->id.toUtf8()})
                      .scalar(),
                  c.type == MediaType::video ? "video" : "image");
        EXPECT_EQ(fetch(medium->photoUrl).size(), c.size);
        // The log speaks of a photo where the database row says image; a video is called video in
        // both.
        EXPECT_TRUE(log.contains(QStringLiteral("MediaUploadService - Successfully uploaded %1: %2")
                                     .arg(c.type == MediaType::video ? "video" : "photo", medium->id)));
    }
}

// Goes past the program's client, whose own size check would stop this file before sending, so
// that the function has to refuse it by itself with the same message.
TEST(MediaUpload, TheBackendHoldsToTheLimitsItself)
{
    MediaFixture f;
    const backend::testing::Session technician = f.server.signIn(f.server.createUser("technician"));
    // One byte over the photo limit. Base64 turns each started group of three bytes into four
    // characters, which makes 20,971,524 characters in the request, hence the long patience below.
    const QByteArray oversized(15'728'641, 'x');
    const QJsonObject body{{"action", "uploadIssueMedia"},
                           {"data", QJsonObject{{"issueId", f.issueId},
                                                {"fileName", "a.jpg"},
                                                {"fileBase64", QString::fromLatin1(oversized.toBase64())},
                                                {"contentType", "image/jpeg"}}}};
    const auto reply = f.server.request("POST", "/functions/v1/media-operations",
                                        QJsonDocument(body).toJson(QJsonDocument::Compact), f.server.headersFor(technician),
                                        kLargeBodyPatienceMs);
    // The refusal is read from the reply's body; its HTTP status plays no part in this check.
    EXPECT_EQ(reply.json()["success"].toBool(), false);
    EXPECT_EQ(reply.json()["error"].toString(), "Fotoğraf boyutu çok büyük (maksimum 15MB)");
    EXPECT_TRUE(storedKeys(f.server, "issue-photos").isEmpty());
}

TEST(MediaUpload, NothingPickedUploadsNothingAndTheUsersOwnFileStays)
{
    MediaFixture f;
    const TestUser technician = f.program.as("technician");
    LogCapture log;
    // Nothing was offered, so the picker answers with no file, just as when a user cancels. The
    // service treats that as an empty result with a warning, not as an error.
    EXPECT_FALSE(test::waitFor(f.media.pickMediaAndUpload("Issue resolution media", f.issueId, true,
                                                          MediaSource::galleryVideo, technician.id)));
    EXPECT_TRUE(log.contains("[WARNING] MediaUploadService - No media selected or user cancelled"));
    EXPECT_TRUE(log.contains("[INFO] MediaUploadService - Picking media from source: MediaSource.galleryVideo for entity: " +
                             f.issueId));
    // The source is split into a kind and an origin: galleryVideo becomes chooseVideo with
    // fromCamera false and a maximum of 20 seconds.
    EXPECT_EQ(f.picker.asked, QStringList{"video gallery 20"});

    // The false marks the file as the user's own and not a copy made by the picker. Only such
    // copies may be deleted after an upload.
    f.offer("kendi.jpg", 4096, false);
    const auto medium = test::waitFor(
        f.media.pickMediaAndUpload("Issue resolution media", f.issueId, true, MediaSource::cameraPhoto, technician.id));
    ASSERT_TRUE(medium.has_value());
    EXPECT_TRUE(medium->isForIssue);
    EXPECT_TRUE(QFileInfo::exists(f.folders.temporary + "/kendi.jpg"));
}

TEST(MediaUpload, MediaAreListedAndRemovedByTheirUploaderOrAManager)
{
    MediaFixture f;
    const TestUser uploader = f.program.as("technician");
    f.offer("bir.jpg", 4096);
    f.offer("iki.mp4", 200);
    const auto first = test::waitFor(f.media.pickMediaAndUpload("Issue resolution media", f.issueId, true,
                                                                MediaSource::galleryPhoto, uploader.id));
    const auto second = test::waitFor(f.media.pickMediaAndUpload("Issue resolution media", f.issueId, true,
                                                                 MediaSource::galleryVideo, uploader.id));
    ASSERT_TRUE(first && second);
    QList<MaintenanceMedia> listed = test::waitFor(f.media.getIssueMedia(f.issueId));
    ASSERT_EQ(listed.size(), 2);
    // The list keeps the order of upload: the photo sent first is entry 0, the video entry 1.
    EXPECT_EQ(listed[0].id, first->id);
    EXPECT_EQ(listed[1].mediaType, MediaType::video);
    EXPECT_TRUE(listed[0].isForIssue);
    EXPECT_EQ(listed[0].entityId, f.issueId);
    EXPECT_TRUE(test::waitFor(f.media.getMaintenanceMedia(f.maintenanceId)).isEmpty());
    EXPECT_EQ(storedKeys(f.server, "issue-photos").size(), 2);

    // another technician may not remove them; the uploader and a manager may
    f.program.as("technician");
    // as() created another technician and signed the same client in, so the service now acts for
    // that user. A refused removal comes back as false and is not thrown.
    EXPECT_FALSE(test::waitFor(f.media.deleteIssueMedia(first->id)));
    // Signs in with the kept credentials, since as() would create yet another user who has
    // uploaded nothing.
    test::waitFor(f.program.client.auth().signInWithPassword(uploader.email, uploader.password));
    EXPECT_TRUE(test::waitFor(f.media.deleteIssueMedia(first->id)));
    f.program.as("manager");
    EXPECT_TRUE(test::waitFor(f.media.deleteMedia(second->id, true)));
    EXPECT_TRUE(test::waitFor(f.media.getIssueMedia(f.issueId)).isEmpty());
    // Removing a medium has to take its stored object along with its row: the bucket held two keys
    // above and holds none now.
    EXPECT_TRUE(storedKeys(f.server, "issue-photos").isEmpty());

    // failures are an empty list and no
    LogCapture log;
    EXPECT_TRUE(test::waitFor(f.media.getIssueMedia("not-an-id")).isEmpty());
    EXPECT_FALSE(test::waitFor(f.media.deleteMedia(second->id, false)));
}

TEST(MediaUpload, AReplyWithoutAMediaIdGivesAFreshOne)
{
    MediaFixture f;
    const TestUser technician = f.program.as("technician");
    // Changes a copy, so that the registry's standard function keeps its own action.
    backend::EdgeFunction replaced = *backend::FunctionRegistry::standard()->find("media-operations");
    backend::Action answer;
    // Stores nothing and answers success with a null id, while the address, type and size are
    // filled in.
    answer.handler = [](backend::FunctionCall&) {
        return QJsonObject{{"success", true},
                           {"media", QJsonObject{{"id", QJsonValue::Null}}},
                           {"mediaUrl", "http://127.0.0.1/x.jpg"},
                           {"mediaType", "image"},
                           {"fileSize", 12},
                           {"duration", QJsonValue::Null}};
    };
    // Replaces one action and then registers the function with this fixture's server, which has to
    // happen before the pick that calls it.
    replaced.action("uploadMaintenanceMedia", answer);
    f.server.server().registerFunction(replaced);
    f.offer("a.jpg", 4096);
    const auto medium = test::waitFor(
        f.media.pickMediaAndUpload("Maintenance media", f.maintenanceId, false, MediaSource::galleryPhoto, technician.id));
    ASSERT_TRUE(medium.has_value());
    // The id is made up by the program and cannot be known here, so its UUID form is all that is
    // checked.
    EXPECT_TRUE(Uuid::standardForm(medium->id).has_value());
    EXPECT_EQ(medium->photoUrl, "http://127.0.0.1/x.jpg");
    // A null duration stays an empty value and does not turn into zero seconds.
    EXPECT_FALSE(medium->durationSeconds.has_value());
}

TEST(MediaUpload, ThePickerDialogOffersFourSources)
{
    QWidget window;
    window.show();
    DesktopMediaPicker picker(MediaSourceDialog::question());
    const struct {
        const char* row; // empty: dismissed
        std::optional<MediaSource> expected;
    } cases[] = {
        {"source_cameraPhoto", MediaSource::cameraPhoto},
        {"source_galleryVideo", MediaSource::galleryVideo},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QString rowName = QString::fromLatin1(c.row);
        // Armed before chooseSource is called, because the wait below holds this function until
        // the dialog is answered. The callback fires inside that wait and plays the user.
        QTimer::singleShot(50, [rowName] {
            auto* dialog = QApplication::activeModalWidget() ? qobject_cast<MediaSourceDialog*>(QApplication::activeModalWidget())
                                                             : nullptr;
            // Falls back to the top-level windows when the active modal widget is not the dialog.
            // The visibility test keeps a hidden dialog of an earlier case from being taken.
            if (!dialog)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<MediaSourceDialog*>(w); d && d->isVisible())
                        dialog = d;
            if (!dialog) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            EXPECT_EQ(dialog->windowTitle(), "Medya Kaynağını Seçin");
            QStringList labels;
            // The title, empty texts and texts of up to three characters are dropped, so that what
            // remains is the four rows, which must come in this order.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->text() != "Medya Kaynağını Seçin" && label->text().size() > 3)
                    labels.append(label->text());
            EXPECT_EQ(labels, (QStringList{"Kamera (Fotoğraf)", "Kamera (Video)", "Galeri (Fotoğraf)", "Galeri (Video)"}));
            // Rows are found by object name. An empty name rejects the dialog instead, which has
            // to come back as no source.
            if (rowName.isEmpty())
                dialog->reject();
            else
                QTest::mouseClick(dialog->findChild<QWidget*>(rowName), Qt::LeftButton);
        });
        EXPECT_EQ(test::waitFor(picker.chooseSource(&window), test::kPatienceMs), c.expected);
    }
}
