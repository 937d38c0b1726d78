// Chat files: the validator's kinds, limits and formats, and uploads through
// the backend into the conversation's folder of the chat bucket.
#include "chat_fixture.h"

#include "support/test_photos.h"

#include "services/chat/chat_storage_service.h"

#include "platform/core/media_picker.h"
#include "utils/app_exception.h"
#include "support/one_file_picker.h"
#include "tools/test_videos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace chat_test;

namespace {

// A file of the given size (sparse: only the length matters to the checks).
QString makeFile(QTemporaryDir& dir, const QString& name, qint64 size, const QByteArray& bytes = {})
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // EXPECT is used here because a fatal ASSERT returns without a value, which a function
    // returning QString cannot do.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // When bytes are given they decide the length and size is ignored. Without them the file is
    // size zero bytes long, so size 0 leaves an existing but empty file. QFile closes on return,
    // before a check reads the path.
    if (!bytes.isEmpty())
        file.write(bytes);
    else
        file.resize(size);
    return path;
}

// Plays a user who closes the image picker without choosing: the coroutine completes normally with
// no path, so the upload itself has to turn that into an error.
QCoro::Task<std::optional<QString>> pickNothing(ChatFilePickers::ImageRequest)
{
    co_return std::nullopt;
}

} // namespace

// Runs the path check over a table placed on the edges of the limits. A PDF of 20 * 1024 * 1024 =
// 20'971'520 bytes passes and one byte more is refused; a video of exactly 50 * 1024 * 1024 =
// 52'428'800 bytes passes; photos and audio are refused at 10 * 1024 * 1024 + 1 = 10'485'761.
TEST(ChatFileValidator, KindsLimitsAndFormats)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 size;
        const char* mime; // "" for none, "-" for the one the extension gives
        const char* expected; // "" for accepted
    } cases[] = {
        {"FOTO.JPG", 4096, "-", ""},
        {"arsiv.tar.gz", 100, "-", "Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir."},
        {"teklif.pdf", 20'971'520, "-", ""},
        {"buyuk.pdf", 20'971'521, "-", "PDF boyutu çok büyük. Maksimum 20MB olmalıdır."},
        {"video.mp4", 52'428'800, "-", ""},
        {"klip.mov", 10, "video/mov", ""},
        {"resim.png", 10'485'761, "-", "Fotoğraf boyutu çok büyük. Maksimum 10MB olmalıdır."},
        {"resim.png", 10, "application/pdf", "Geçersiz fotoğraf formatı"},
        {"adsiz", 4096, "image/png", ""},
        // a photo must open: its bytes are read, not its name
        {"sifirlar.jpg", 100, "-", "Seçilen dosya bir fotoğraf değil."},
        {"bos.png", 0, "-", "Seçilen dosya boş."},
        {"adsiz2", 10, "", "Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir."},
        {"ses.m4a", 10'485'761, "-", "Ses dosyası boyutu çok büyük. Maksimum 10MB olmalıdır."},
    };
    for (const auto& c : cases) {
        // Accepted PDFs and videos stay zero-filled, since their content is not checked here.
        // Refused photos are zeros too, which fixes the order of the checks: the oversized
        // resim.png must fail on its size and the one declared as a PDF on its format, before the
        // unreadable bytes are noticed.
        SCOPED_TRACE(c.name);
        // what is accepted as a photo is one, padded to its size
        const bool photo = !*c.expected && (QByteArray(c.name).endsWith(".JPG") || QByteArray(c.name) == "adsiz");
        const QString path = photo ? test::writePhoto(dir.filePath(QString::fromUtf8(c.name)), c.size)
                                   : makeFile(dir, QString::fromUtf8(c.name), c.size);
        // Stays empty for a row with "", so the validator gets no type at all. With adsiz2 the
        // name has no extension to fall back on either, and the file is refused as unsupported.
        std::optional<QString> mime;
        if (QByteArray(c.mime) == "-")
            mime = ChatFileValidator::getMimeTypeFromExtension(path);
        else if (*c.mime)
            mime = QString::fromUtf8(c.mime);
        // The validator returns an error text or nothing. Nothing becomes an empty string here,
        // which compares equal to the "" of an accepted row.
        EXPECT_EQ(ChatFileValidator::validateFile(path, mime).value_or(QString()), QString::fromUtf8(c.expected));
    }
    // The name has a supported extension but was never created in the directory, so the missing
    // file is what gets reported.
    EXPECT_EQ(ChatFileValidator::validateFile(dir.filePath("yok.pdf"), std::nullopt), "Dosya bulunamadı");

    // The check on bytes in memory has only a name to judge by. It has its own text for an empty
    // recording and shares the audio limit with the path check.
    EXPECT_FALSE(ChatFileValidator::validateFileBytes(QByteArray(5000, 'a'), "voice_1.m4a").has_value());
    EXPECT_FALSE(ChatFileValidator::validateFileBytes(QByteArray(10, 'a'), "not.txt").has_value());
    EXPECT_EQ(ChatFileValidator::validateFileBytes(QByteArray(), "voice_2.m4a"), "Ses kaydı boş.");
    EXPECT_EQ(ChatFileValidator::validateFileBytes(QByteArray(10, 'a'), "foto.png"), "Geçersiz fotoğraf formatı");
    EXPECT_EQ(ChatFileValidator::validateFileBytes(QByteArray(10'485'761, 'a'), "v.m4a"),
              "Ses dosyası boyutu çok büyük. Maksimum 10MB olmalıdır.");

    // Units step at 1024, not 1000: 1023 is still shown in bytes, and 1'572'864 / 1'048'576 gives
    // 1.5 MB.
    EXPECT_EQ(ChatFileValidator::formatFileSize(1023), "1023 B");
    EXPECT_EQ(ChatFileValidator::formatFileSize(1024), "1.0 KB");
    EXPECT_EQ(ChatFileValidator::formatFileSize(1'572'864), "1.5 MB");
    EXPECT_EQ(ChatFileValidator::formatFileSize(1'048'576), "1.0 MB");
    // Only the forward slash separates folders, so a path with backslashes comes back whole.
    EXPECT_EQ(ChatFileValidator::fileNameOf("C:\\belgeler\\a.pdf"), "C:\\belgeler\\a.pdf");
    EXPECT_EQ(ChatFileValidator::fileNameOf("/tmp/x/a.pdf"), "a.pdf");
    EXPECT_EQ(ChatFileValidator::getMimeTypeFromExtension("a.MP3"), "audio/mpeg");
    EXPECT_FALSE(ChatFileValidator::getMimeTypeFromExtension("a.exe").has_value());
}

// The extension comes from the content type alone, compared without regard to case and without
// parameters: "Audio/MPEG; charset=binary" gives .mp3. Dots, slashes, backslashes and colons are
// dropped from the id, so "../../x" becomes "x" and cannot lead out of the download folder. A type
// outside the known ones gives no name.
TEST(ChatFileValidator, DownloadsAreNamedByTheirContentTypeAndCleanedId)
{
    const struct {
        const char* id;
        const char* mime;
        const char* expected; // "" for a file that is not opened
    } cases[] = {
        {"3f2c-11", "application/pdf", "chat_3f2c-11.pdf"},
        {"abc", "video/quicktime", "chat_abc.mov"},
        {"abc", "Audio/MPEG; charset=binary", "chat_abc.mp3"},
        {"../../x", "image/png", "chat_x.png"},
        {"a\\b:c", "image/jpeg", "chat_abc.jpg"},
        {"abc", "application/x-msdownload", ""},
        {"abc", "text/html", ""},
        {"abc", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ChatFileValidator::downloadFileName(c.id, c.mime).value_or(QString()), QString::fromUtf8(c.expected));
    }
}

namespace {
// Adds nothing to the fixture; the derived class gives these tests a suite name of their own.
class ChatStorageTest : public ChatTest {};
} // namespace

TEST_F(ChatStorageTest, UploadsLandInTheConversationsFolderAndAreReadBack)
{
    signIn(technician);
    QTemporaryDir dir;
    ChatStorageService storage(edge);
    const QString path = test::writePhoto(dir.filePath("kapı.png"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray png = written.readAll();
    const ChatFile file = test::waitFor(storage.uploadFile(conversation, path));
    EXPECT_EQ(file.fileType, ChatFileType::image);
    EXPECT_EQ(file.fileName, "kapı.png");
    EXPECT_EQ(file.fileSize, png.size());
    EXPECT_EQ(file.fileMimeType, "image/png");
    ASSERT_TRUE(file.messageId.has_value());
    const QUrl url(file.fileUrl);
    EXPECT_TRUE(url.path().startsWith("/storage/v1/object/sign/chat-files/" + conversation + "/"));
    // The signed address is requested as path plus query, because its signature travels in the
    // query. FullyEncoded keeps the percent escapes that a raw request line needs.
    const auto download = server.request("GET", url.path(QUrl::FullyEncoded) + "?" + url.query(QUrl::FullyEncoded));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, png);

    // a voice recording, and the same as a message in the conversation
    const ChatFile voice = test::waitFor(storage.uploadFileFromBytes(test::recordingBytes("m4a", 300), conversation, "voice_1.m4a"));
    EXPECT_EQ(voice.fileType, ChatFileType::audio);
    EXPECT_EQ(voice.fileMimeType, "audio/m4a");
    ChatService& service = makeChat(false);
    // The message repeats the address, name, size and type that the upload returned, so the 300
    // bytes recorded above must come back as the size of the stored message.
    const ChatMessage sent = test::waitFor(service.sendFileMessage(
        {conversation, voice.fileUrl, voice.fileName, voice.fileSize, voice.fileMimeType, "audio", std::nullopt}));
    EXPECT_EQ(sent.messageType, ChatMessageType::audio);
    EXPECT_EQ(sent.fileSize, 300);
}

TEST_F(ChatStorageTest, PickedPhotosAreSentWithinTheAskedSize)
{
    signIn(technician);
    QTemporaryDir dir;
    test::OneFilePicker picker;
    ChatStorageService storage(edge);
    // the picker's scaled copies: others' (earlier runs, other tests) may stand beside them
    const QString copies = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/qorin-picked-photos";
    // Taken before any upload, so that the check at the end of each case reports only folders that
    // appeared since.
    const QStringList othersCopies = QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    struct Case {
        const char* name;
        QSize size;
        const char* format;
        QSize sent;
    };
    // Photos are fitted into 1920 x 1080 with their proportions kept. 4000 x 1000 is bound by its
    // width: 1920 / 4000 = 0.48, so the height is 480. 900 x 2160 is bound by its height: 1080 /
    // 2160 = 0.5, so the width is 450. 800 x 600 already fits and is not enlarged.
    const Case cases[] = {
        {"genis.jpg", {4000, 1000}, "JPEG", {1920, 480}},
        {"uzun.png", {900, 2160}, "PNG", {450, 1080}},
        {"kucuk.png", {800, 600}, "PNG", {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        picker.path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(image.save(picker.path, c.format, 95));
        QFile original(picker.path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray originalBytes = original.readAll();

        const ChatFile file = test::waitFor(storage.uploadPhoto(conversation, ChatFilePickers::ImageSource::gallery));
        EXPECT_EQ(file.fileName, QString::fromUtf8(c.name));
        const QUrl url(file.fileUrl);
        const auto download = server.request("GET", url.path(QUrl::FullyEncoded) + "?" + url.query(QUrl::FullyEncoded));
        ASSERT_EQ(download.status, 200);
        QBuffer buffer;
        buffer.setData(download.body);
        QImageReader reader(&buffer);
        // The buffer has no file name, so the format is recognised from the downloaded bytes:
        // scaling must not turn a PNG into a JPEG. Qt reports format names in lower case.
        EXPECT_EQ(reader.format(), QByteArray(c.format).toLower());
        EXPECT_EQ(reader.size(), c.sent);
        if (c.sent == c.size) {
            EXPECT_EQ(download.body, originalBytes); // a photo within the size goes as it is
        }
        EXPECT_TRUE(QFile::exists(picker.path)); // the user's own file stays
        for (const QString& left : QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(othersCopies.contains(left)) << "the copy is gone: " << left.toStdString();
    }
}

// The limit is inclusive: 600 seconds is uploaded, 700 is refused with the measured length in the
// text.
TEST_F(ChatStorageTest, AVideoLongerThanTenMinutesIsRefusedWithItsLength)
{
    signIn(technician);
    QTemporaryDir dir;
    test::OneFilePicker picker;
    ChatStorageService storage(edge);
    const struct {
        const char* name;
        double seconds;
        QString refusal; // empty: uploaded
    } cases[] = {
        {"kisa.mov", 5, {}},
        {"tam.mov", 600, {}},
        {"uzun.mov", 700, "Video en fazla 600 saniye olabilir (seçilen: 700 saniye)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker.videoPath = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(test::writeVideo(picker.videoPath, c.seconds));
        // Checks the generated video first, so that a wrong length shows up here and not as a
        // puzzling upload result. The tolerance of one second allows for rounding to whole frames.
        const std::optional<double> length = MediaPicker::videoDurationSeconds(picker.videoPath);
        ASSERT_TRUE(length);
        EXPECT_NEAR(*length, c.seconds, 1.0);
        if (c.refusal.isEmpty()) {
            const ChatFile file = test::waitFor(storage.uploadVideo(conversation));
            EXPECT_EQ(file.fileName, QString::fromUtf8(c.name));
            EXPECT_EQ(file.fileType, ChatFileType::video);
            continue;
        }
        try {
            test::waitFor(storage.uploadVideo(conversation));
            // Reached only when nothing was thrown. ADD_FAILURE marks the test as failed without
            // leaving the loop.
            ADD_FAILURE() << "a video longer than the limit was uploaded";
        } catch (const AppException& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_TRUE(QFile::exists(picker.videoPath)); // the user's own file stays
    }
}

TEST_F(ChatStorageTest, FailuresReachTheCallerWithTheirTexts)
{
    signIn(technician);
    QTemporaryDir dir;
    ChatFilePickers pickers;
    // Only the image picker is replaced. The PDF picker keeps its default, which must also end as
    // "nothing chosen" below.
    pickers.pickImage = pickNothing;
    ChatStorageService storage(edge, pickers);
    EXPECT_EQ(errorOf([&] { test::waitFor(storage.uploadPhoto(conversation, ChatFilePickers::ImageSource::gallery)); }),
              "Exception: Fotoğraf seçilmedi");
    EXPECT_EQ(errorOf([&] { test::waitFor(storage.uploadPdf(conversation)); }), "Exception: PDF dosyası seçilmedi");
    EXPECT_EQ(errorOf([&] { test::waitFor(storage.uploadFile(conversation, makeFile(dir, "a.exe", 10))); }),
              "Exception: Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir.");

    // someone else's conversation
    TestUser colleague = createUser("technician");
    // The manager opens this conversation with the colleague, so the signed-in technician is not
    // one of its participants.
    const QString foreign = act(managerSession, "createConversation", {{"otherUserId", colleague.id}})
                                .value("conversation").toObject().value("id").toString();
    // Ten zero bytes named .pdf pass the file checks, so the refusal here is about access to the
    // conversation.
    EXPECT_EQ(errorOf([&] { test::waitFor(storage.uploadFile(foreign, makeFile(dir, "b.pdf", 10))); }),
              "Exception: Bu konuşmaya erişim yetkiniz yok");

    // The prepared answer claims success but carries no file address. The upload must fail instead
    // of returning a file that cannot be opened; the exact text is left open.
    server.answerAction("chat-operations", "uploadChatFile",
                        {{"success", true}, {"fileName", "b.pdf"}, {"fileSize", 10}, {"fileMimeType", "application/pdf"}});
    EXPECT_NE(errorOf([&] { test::waitFor(storage.uploadFile(conversation, makeFile(dir, "c.pdf", 10))); }),
              "<no failure>");
    // A failure without a text of its own must still give the user the general upload message.
    server.answerAction("chat-operations", "uploadChatFile", {{"success", false}});
    EXPECT_EQ(errorOf([&] { test::waitFor(storage.uploadFile(conversation, makeFile(dir, "d.pdf", 10))); }),
              "Exception: Dosya yüklenirken bir hata oluştu");
    // Counts the whole table, not one folder, so an object left by any of the failed uploads above
    // would show.
    EXPECT_EQ(sqlText("SELECT count(*) FROM storage.objects"), "0");
}
