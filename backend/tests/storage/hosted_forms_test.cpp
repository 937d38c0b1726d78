// The storage interface in the wire forms of the hosted service's own
// client: multipart uploads, signed links of any name (one or several,
// downloads), object info and HEAD, move and copy, signed uploads, buckets.
#include "server/raw_connection.h"
#include "support/backend_testing.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Compact form leaves out the indentation and line breaks that QJsonDocument writes by default.
QByteArray jsonBytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A key with spaces and Turkish letters, as contract PDFs and photos are named.
const QString kTurkishKey = QStringLiteral("2025-06/Ağrı Şube sözleşmesi (İkinci).pdf");

// Each segment percent-encoded once, as a client puts a key into a path.
QString keyPath(const QString& key)
{
    // The key is split before it is encoded because toPercentEncoding turns a slash into %2F,
    // which would merge the segments into one. Letters are encoded as their UTF-8 bytes.
    // "2025-06/blob file" becomes "2025-06/blob%20file"; passing that result in again gives
    // "2025-06/blob%2520file", since the percent sign is itself encoded, and the signed link test
    // relies on this.
    QStringList parts;
    for (const QString& part : key.split(QLatin1Char('/')))
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    return parts.join(QLatin1Char('/'));
}

// A multipart/form-data body as the client library's FormData sends a File or Blob.
QByteArray formData(const QByteArray& boundary, const QByteArray& bytes, const QByteArray& type,
                    const QByteArray& cacheControl)
{
    QByteArray body;
    // Null and empty differ here: a null value leaves the field out of the form, while an empty
    // but non-null one would send the field with nothing in it.
    if (!cacheControl.isNull())
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n" + cacheControl +
                "\r\n";
    // The file part has an empty field name, so a reader of the form has to know it by its
    // filename parameter.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n";
    if (!type.isEmpty())
        body += "Content-Type: " + type + "\r\n";
    // The empty line ends the part's headers, even when no Content-Type was written. The line
    // break in front of the closing boundary belongs to the boundary and not to the file, so what
    // is stored must equal `bytes` exactly. The boundary must not occur inside `bytes`, as nothing
    // here checks for it.
    body += "\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return body;
}

// A backend with one signed-in user for each of three roles. Members are initialised in the order
// they are declared, so the backend must come first, then the users, then the sessions that sign
// them in. On destruction the backend goes last. Each test builds its own, so objects stored by
// one test do not show in the counts of another.
struct StorageFirm {
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    TestUser buildingManager = backend.createUser("buildingManager");
    Session managerSession = backend.signIn(manager);
    Session technicianSession = backend.signIn(technician);
    Session buildingManagerSession = backend.signIn(buildingManager);

    // Sends the bytes as the plain request body, declared as a PDF whatever they are. The reply is
    // returned unchecked, so a test that needs the object to be there has to assert the status
    // itself. Uploads with another type or as a form build their request by hand.
    Response put(const Session& s, const QString& bucket, const QString& key, const QByteArray& bytes,
                 const QByteArray& method = "POST")
    {
        Headers h = backend.headersFor(s);
        h.emplaceBack("Content-Type", "application/pdf");
        return backend.request(method, "/storage/v1/object/" + bucket + "/" + keyPath(key), bytes, h);
    }
    // Reads with the rights of the given session, so the reply is an error when that user may not
    // see the object.
    Response get(const Session& s, const QString& bucket, const QString& key)
    {
        return backend.request("GET", "/storage/v1/object/" + bucket + "/" + keyPath(key), {}, backend.headersFor(s));
    }
    // The path starts below /storage/v1, the same base that the returned signed links leave out.
    Response post(const Session& s, const QString& path, const QJsonObject& body)
    {
        return backend.request("POST", "/storage/v1" + path, jsonBytes(body), backend.headersFor(s));
    }
    // Asks the database and not the listing route, so it shows the rows themselves whoever may
    // read them over HTTP. The result is sorted by name; the tests' keys begin with different
    // months, which settles their order, and expected lists must be written in that order.
    QStringList keys(const QString& bucket)
    {
        const backend::PgResult r = backend.sql("SELECT name FROM storage.objects WHERE bucket_id = $1 ORDER BY name",
                                       {bucket.toUtf8()});
        QStringList out;
        for (int i = 0; i < r.rows(); ++i)
            out.append(r.text(i, 0));
        return out;
    }
    // Counts the files lying directly in the bucket's directory, without going into
    // subdirectories, although the keys contain slashes. A directory that does not exist counts as
    // 0. Compared with keys(), it shows bytes left on disk without a row, or rows whose bytes are
    // gone.
    int files(const QString& bucket) const
    {
        return int(QDir(backend.dataDir() + "/storage/" + bucket).entryList(QDir::Files).size());
    }
};

// A body that is no JSON object, or one without the member, gives an empty string here and in
// serviceCode, so a comparison fails without a crash. The bucket test uses this to expect no code
// at all from routes that are not offered.
QString errorName(const Response& r) { return r.json().toObject().value("error").toString(); }
QString serviceCode(const Response& r) { return r.json().toObject().value("code").toString(); }

} // namespace

TEST(StorageHostedForms, MultipartUploadsStoreTheFilePartWithItsTypeAndCacheControl)
{
    StorageFirm f;
    const QByteArray pdf = "%PDF-1.4\nSözleşme ₺ 1.250,00\n%%EOF\n";
    // The rows run in order against one backend and build on each other: the second is refused
    // because the first stored the key, and the third and fourth replace what the first left.
    // Moving a row changes what the later ones should answer.
    const struct {
        const char* name;
        QByteArray method;
        QByteArray upsert;       // x-upsert header; empty: none
        QByteArray partType;     // the file part's Content-Type; empty: none
        QByteArray cacheControl; // the form's cacheControl field; null: none
        QString key;
        int status;
        QByteArray storedType;
        QByteArray storedCache;
    } cases[] = {
        {"a new file", "POST", "false", "application/pdf", "3600", kTurkishKey, 200, "application/pdf", "max-age=3600"},
        {"the same name again", "POST", "false", "application/pdf", "3600", kTurkishKey, 409, {}, {}},
        {"the same name with upsert", "POST", "true", "application/pdf", "60", kTurkishKey, 200, "application/pdf",
         "max-age=60"},
        {"an update", "PUT", {}, "application/pdf", "120", kTurkishKey, 200, "application/pdf", "max-age=120"},
        // the contracts bucket names its kinds: an untyped file is stored as what its bytes are
        {"a blob without a type or cache", "POST", "false", {}, QByteArray(), QStringLiteral("2025-06/blob file"), 200,
         "application/pdf", "no-cache"},
    };
    // Numbers the uploads from 1, giving each its own boundary and its own last bytes. The third
    // row's file ends in 3, so reading back a file that ends in 1 would mean that the upsert
    // answered 200 but kept the old version.
    int version = 0;
    for (const auto& c : cases) {
        const QByteArray boundary = "----formdata-undici-0" + QByteArray::number(++version);
        const QByteArray bytes = pdf + QByteArray::number(version);
        Headers h = f.backend.headersFor(f.managerSession);
        h.emplaceBack("Content-Type", "multipart/form-data; boundary=" + boundary);
        // The header is left out when the row has none. The PUT row shows that an update replaces
        // an existing object without asking for an upsert.
        if (!c.upsert.isEmpty())
            h.emplaceBack("x-upsert", c.upsert);
        const Response r = f.backend.request(c.method, "/storage/v1/object/contracts/" + keyPath(c.key),
                                             formData(boundary, bytes, c.partType, c.cacheControl), h);
        // Stops the test at the first wrong status, because the following rows depend on what this
        // one stored.
        ASSERT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        // A refused upload has no stored result to read back, so only its error name is checked
        // before the next row.
        if (c.status != 200) {
            EXPECT_EQ(errorName(r), "Duplicate") << c.name;
            continue;
        }
        // The reply names the object with its bucket in front and the key decoded, although the
        // request path carried it percent-encoded.
        EXPECT_EQ(r.json().toObject()["Key"].toString(), "contracts/" + c.key) << c.name;
        const Response got = f.get(f.managerSession, "contracts", c.key);
        EXPECT_EQ(got.body, bytes) << c.name << ": the envelope was stored";
        // Both headers come from what was stored with the object. The form's plain number of
        // seconds returns as a directive, "60" as "max-age=60", and an upload without the field is
        // served as "no-cache".
        EXPECT_EQ(got.header("content-type"), c.storedType) << c.name;
        EXPECT_EQ(got.header("cache-control"), c.storedCache) << c.name;
    }
    // one file per stored object: replaced versions went with their rows
    EXPECT_EQ(f.files("contracts"), 2);

    // a form without a file part stores nothing
    Headers h = f.backend.headersFor(f.managerSession);
    // Both malformed bodies below are written by hand with the boundary b and share this header.
    h.emplaceBack("Content-Type", "multipart/form-data; boundary=b");
    const Response none = f.backend.request("POST", "/storage/v1/object/contracts/2025-06/none.pdf",
                                            "--b\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n--b--\r\n", h);
    EXPECT_EQ(none.status, 400) << none.body.toStdString();
    EXPECT_EQ(serviceCode(none), "InvalidRequest");
    // The file part begins properly but the closing "--b--" never comes, as when an upload breaks
    // off. It has to be refused as a whole, not stored up to the point where the data ends.
    const Response broken = f.backend.request("POST", "/storage/v1/object/contracts/2025-06/none.pdf",
                                              "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"x\"\r\n\r\nno end", h);
    EXPECT_EQ(broken.status, 400) << broken.body.toStdString();
    EXPECT_FALSE(f.keys("contracts").contains("2025-06/none.pdf"));
    // Still the two files from the table: the contract, written three times under one key, and the
    // blob. Counting files as well as keys also catches bytes that were written to disk before the
    // form was refused.
    EXPECT_EQ(f.files("contracts"), 2);
}

TEST(StorageHostedForms, SignedLinksCarryTheKeyAsItIsAndServeDownloads)
{
    StorageFirm f;
    const QByteArray pdf = "%PDF-1.4 imzalı\n";
    ASSERT_EQ(f.put(f.managerSession, "contracts", kTurkishKey, pdf).status, 200);
    // The request path carries the key percent-encoded, while the link in the reply carries it
    // decoded; the checks below depend on that difference.
    Response r = f.post(f.managerSession, "/object/sign/contracts/" + keyPath(kTurkishKey), {{"expiresIn", 600}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString signedUrl = r.json().toObject()["signedURL"].toString();
    // the key as it is: the client encodes the whole address once
    ASSERT_TRUE(signedUrl.startsWith("/object/sign/contracts/" + kTurkishKey + "?token=")) << signedUrl.toStdString();
    // Takes all that follows the first "?token=". The same cut is made wherever a test needs the
    // token of a link.
    const QString token = signedUrl.section(QStringLiteral("?token="), 1);
    // The returned link lacks the /storage/v1 prefix, so it is added here. `once` is the address a
    // client should send, with a space as %20; `twice` has it as %2520, which decodes to a key
    // containing the characters %20.
    const QString once = "/storage/v1/object/sign/contracts/" + keyPath(kTurkishKey) + "?token=" + token;
    const QString twice = "/storage/v1/object/sign/contracts/" + keyPath(keyPath(kTurkishKey)) + "?token=" + token;

    // An empty disposition means that the header must be absent or empty, so the file opens in
    // place. The bare option asks for a download but gives no file name. With a name, the header
    // repeats it percent-encoded in both filename and filename*, which keeps the Turkish letters
    // out of the raw header.
    const struct {
        const char* name;
        QString query;
        QByteArray disposition;
    } downloads[] = {
        {"inline", "", {}},
        {"a download under its own name", "&download", "attachment;"},
        {"a download under a Turkish name", "&download=" + QString::fromLatin1(QUrl::toPercentEncoding("Sözleşme Ağrı.pdf")),
         "attachment; filename=S%C3%B6zle%C5%9Fme%20A%C4%9Fr%C4%B1.pdf; "
         "filename*=UTF-8''S%C3%B6zle%C5%9Fme%20A%C4%9Fr%C4%B1.pdf;"},
    };
    for (const auto& d : downloads) {
        // Sent without any headers: the token in the address is all that grants the read.
        r = f.backend.request("GET", once + d.query);
        ASSERT_EQ(r.status, 200) << d.name << ": " << r.body.toStdString();
        EXPECT_EQ(r.body, pdf) << d.name;
        EXPECT_EQ(r.header("content-disposition"), d.disposition) << d.name;
    }
    // a public read and a download with the user's token take the option too
    r = f.backend.request("GET", "/storage/v1/object/authenticated/contracts/" + keyPath(kTurkishKey) + "?download=a.pdf",
                          {}, f.backend.headersFor(f.managerSession));
    // Here the session grants the read and the option stands first in the query. A plain ASCII
    // name is written in both forms too, just as the Turkish one is.
    EXPECT_EQ(r.header("content-disposition"), "attachment; filename=a.pdf; filename*=UTF-8''a.pdf;");

    // an address encoded twice names another key
    r = f.backend.request("GET", twice);
    // The token was made for the key as stored. After one decoding this address still holds
    // percent signs, so it names a different key and the signature does not fit it.
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(serviceCode(r), "InvalidSignature");
    EXPECT_NE(r.body, pdf);
}

TEST(StorageHostedForms, SeveralSignedLinksAtOnceAnswerEachPathInOrder)
{
    StorageFirm f;
    ASSERT_EQ(f.put(f.managerSession, "contracts", kTurkishKey, "%PDF-1.4 a").status, 200);
    ASSERT_EQ(f.put(f.managerSession, "contracts", "2025-07/b.pdf", "%PDF-1.4 b").status, 200);
    // Two of the four paths exist, one is missing and one tries to climb out of the bucket. The
    // good and bad ones alternate, so an answer that dropped or sorted entries would not match the
    // expected list.
    const QJsonObject body{{"expiresIn", 60},
                           {"paths", QJsonArray{"2025-07/b.pdf", "2025-07/missing.pdf", kTurkishKey, "../x"}}};
    const QString denied = QStringLiteral("Either the object does not exist or you do not have access to it");

    Response r = f.post(f.managerSession, "/object/sign/contracts", body);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonArray links = r.json().toArray();
    // The loop below reads four entries by index, so a shorter answer has to stop the test here.
    ASSERT_EQ(links.size(), 4);
    const struct {
        QString path;
        bool signedOk;
        QByteArray bytes;
    } expected[] = {{"2025-07/b.pdf", true, "%PDF-1.4 b"}, {"2025-07/missing.pdf", false, {}},
                    {kTurkishKey, true, "%PDF-1.4 a"}, {"../x", false, {}}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject link = links[i].toObject();
        EXPECT_EQ(link["path"].toString(), expected[i].path);
        if (!expected[i].signedOk) {
            // A path that fails does not fail the call: the reply is 200 and the entry carries the
            // error. The missing key and "../x" get the same words, so the caller cannot tell the
            // reasons apart.
            EXPECT_EQ(link["error"].toString(), denied) << i;
            // The member has to be present with the value null. A missing member would read as
            // undefined, for which isNull() is false; the same holds for the error of a signed
            // entry.
            EXPECT_TRUE(link["signedURL"].isNull()) << i;
            continue;
        }
        EXPECT_TRUE(link["error"].isNull()) << i;
        const QString address = link["signedURL"].toString();
        ASSERT_TRUE(address.startsWith("/object/sign/contracts/" + expected[i].path + "?token=")) << address.toStdString();
        const QString token = address.section(QStringLiteral("?token="), 1);
        const Response file = f.backend.request(
            "GET", "/storage/v1/object/sign/contracts/" + keyPath(expected[i].path) + "?token=" + token);
        // The two files differ in their last letter, so this also shows that each link leads to
        // its own object and not to its neighbour's.
        EXPECT_EQ(file.body, expected[i].bytes) << i;
    }

    // a caller who may read none of them gets no address, only the same error
    r = f.post(f.buildingManagerSession, "/object/sign/contracts", body);
    // The call itself succeeds, and all four entries read alike. The two existing files are
    // answered just as the missing one is, so the building manager does not learn that they are
    // there.
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    for (const QJsonValue& link : r.json().toArray()) {
        EXPECT_TRUE(link.toObject()["signedURL"].isNull());
        EXPECT_EQ(link.toObject()["error"].toString(), denied);
    }
    // refused calls keep the storage service's error shape
    const struct {
        const char* name;
        QJsonObject body;
        QString bucket;
        int status;
        const char* code;
    } refusals[] = {
        {"no paths", {{"expiresIn", 60}}, "contracts", 400, "InvalidRequest"},
        {"no lifetime", {{"paths", QJsonArray{"a"}}}, "contracts", 400, "InvalidRequest"},
        {"no such bucket", body, "nosuch", 404, "NoSuchBucket"},
    };
    // These requests fail as a whole, unlike a bad path inside the list. The first two rows each
    // leave out one required member; the last sends a complete body to a bucket that does not
    // exist.
    for (const auto& c : refusals) {
        r = f.post(f.managerSession, "/object/sign/" + c.bucket, c.body);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(serviceCode(r), c.code) << c.name;
        // The body repeats the HTTP status as a string, "404" and not 404. toString() gives an
        // empty string for a JSON number, so a change of type fails here.
        EXPECT_EQ(r.json().toObject()["statusCode"].toString(), QString::number(c.status)) << c.name;
        EXPECT_FALSE(r.json().toObject()["message"].toString().isEmpty()) << c.name;
    }
}

TEST(StorageHostedForms, ObjectInfoAndHeadTellAnObjectFromAMissingOne)
{
    StorageFirm f;
    const QByteArray pdf = "%PDF-1.4 bilgi";
    ASSERT_EQ(f.put(f.managerSession, "contracts", kTurkishKey, pdf).status, 200);
    const QString infoPath = "/storage/v1/object/info/contracts/" + keyPath(kTurkishKey);
    // The plain and the authenticated info routes must describe the object in the same way.
    for (const QString& path : {infoPath, "/storage/v1/object/info/authenticated/contracts/" + keyPath(kTurkishKey)}) {
        const Response r = f.backend.request("GET", path, {}, f.backend.headersFor(f.managerSession));
        ASSERT_EQ(r.status, 200) << path.toStdString() << ": " << r.body.toStdString();
        const QJsonObject info = r.json().toObject();
        EXPECT_EQ(info["name"].toString(), kTurkishKey);
        EXPECT_EQ(info["bucket_id"].toString(), "contracts");
        // The size is counted in bytes of content, 14 for this text.
        EXPECT_EQ(info["size"].toInt(), pdf.size());
        EXPECT_EQ(info["content_type"].toString(), "application/pdf");
        // Compared with the header of a real download, so a client can use the value from either
        // source to see whether its copy is current.
        EXPECT_EQ(info["etag"].toString(), f.get(f.managerSession, "contracts", kTurkishKey).header("etag"));
        EXPECT_FALSE(info["id"].toString().isEmpty());
        EXPECT_FALSE(info["last_modified"].toString().isEmpty());
    }
    // HEAD answers the object's headers, its length among them, and no bytes
    RawConnection connection(f.backend.server().port());
    ASSERT_TRUE(connection.connected());
    // A raw connection is used because the bytes on the wire matter here and the same connection
    // has to carry a second request.
    connection.send("HEAD", ("/storage/v1/object/contracts/" + keyPath(kTurkishKey)).toUtf8(),
                    f.backend.headersFor(f.managerSession), {});
    const RawReply head = connection.nextReply(kPatienceMs, true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.value("content-type"), "application/pdf");
    // The length is that of the file a GET would send, although no body follows it in a HEAD
    // reply.
    EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(pdf.size()));
    // Goes out on the connection that has just answered the HEAD. Had file bytes followed those
    // headers, they would be read as the start of this reply and the status would not be 404.
    connection.send("GET", "/storage/v1/object/info/contracts/2025-06/yok.pdf", f.backend.headersFor(f.managerSession), {});
    EXPECT_EQ(connection.nextReply().status, 404) << "the HEAD reply carried bytes";

    // what a client tells apart: a missing key, a missing bucket, a key the caller may not see
    const struct {
        const char* name;
        QString path;
        const Session* who;
        int status;
        const char* code;
    } misses[] = {
        {"a missing key", "/storage/v1/object/info/contracts/2025-06/yok.pdf", &f.managerSession, 404, "NoSuchKey"},
        {"a missing bucket", "/storage/v1/object/info/nosuch/a.pdf", &f.managerSession, 404, "NoSuchBucket"},
        {"a key the caller may not see", infoPath, &f.buildingManagerSession, 404, "NoSuchKey"},
        {"a key with a backslash", "/storage/v1/object/info/contracts/a%5Cb", &f.managerSession, 400,
         "InvalidKey"},
    };
    // The building manager asks for an object that exists and gets the same status and code as for
    // a missing key. The backslash, sent as %5C, is refused as a malformed key with 400 before the
    // question of existence matters.
    for (const auto& m : misses) {
        const Response r = f.backend.request("GET", m.path, {}, f.backend.headersFor(*m.who));
        EXPECT_EQ(r.status, m.status) << m.name << ": " << r.body.toStdString();
        EXPECT_EQ(serviceCode(r), m.code) << m.name;
    }
}

TEST(StorageHostedForms, MoveAndCopyFollowEachSidesRules)
{
    StorageFirm f;
    // a technician adds a contract file (staff may) and reads his own, but only managers remove one
    ASSERT_EQ(f.put(f.technicianSession, "contracts", kTurkishKey, "%PDF-1.4 taşınacak").status, 200);
    ASSERT_EQ(f.put(f.managerSession, "contracts", "2025-07/dolu.pdf", "%PDF-1.4 dolu").status, 200);
    const QString copied = QStringLiteral("2025-08/Kopya dosya ğüşiöç.pdf");
    const QString moved = QStringLiteral("2025-09/Taşındı.pdf");
    // The bucket's keys at the start, in the order keys() returns them; each refused step must
    // leave exactly these.
    const QStringList before{kTurkishKey, QStringLiteral("2025-07/dolu.pdf")};
    // The five refusals come first, so they all meet the same two objects. The copy comes before
    // the move because both start from the same source key, which the move takes away.
    const struct {
        const char* name;
        const Session* who;
        const char* route;
        QJsonObject body;
        int status;
        // Null for the steps that succeed, whose replies carry no code to compare.
        const char* code;
        QStringList contracts;  // the bucket's keys afterwards
    } steps[] = {
        {"a move by one who may not remove the source", &f.technicianSession, "move",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}, {"destinationKey", moved}}, 403, "AccessDenied", before},
        {"a copy of a file the caller cannot see", &f.buildingManagerSession, "copy",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}, {"destinationKey", copied}}, 404, "NoSuchKey", before},
        {"a copy onto an existing file", &f.managerSession, "copy",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}, {"destinationKey", "2025-07/dolu.pdf"}}, 409,
         "KeyAlreadyExists", before},
        {"a copy out of a missing source", &f.managerSession, "copy",
         {{"bucketId", "contracts"}, {"sourceKey", "yok.pdf"}, {"destinationKey", copied}}, 404, "NoSuchKey", before},
        {"a copy without a destination", &f.managerSession, "copy",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}}, 400, "InvalidRequest", before},
        {"a manager's copy", &f.managerSession, "copy",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}, {"destinationKey", copied}}, 200, nullptr,
         before + QStringList{copied}},
        {"a manager's move", &f.managerSession, "move",
         {{"bucketId", "contracts"}, {"sourceKey", kTurkishKey}, {"destinationKey", moved}}, 200, nullptr,
         {QStringLiteral("2025-07/dolu.pdf"), copied, moved}},
    };
    for (const auto& s : steps) {
        // Taken anew for each step, so the check below measures what this step did and not what
        // earlier ones added.
        const int filesBefore = f.files("contracts");
        const Response r = f.post(*s.who, QStringLiteral("/object/") + s.route, s.body);
        EXPECT_EQ(r.status, s.status) << s.name << ": " << r.body.toStdString();
        if (s.code) {
            EXPECT_EQ(serviceCode(r), s.code) << s.name;
        }
        // After the copy the list has three keys, from months 06, 07 and 08. After the move it
        // still has three, but 06 is gone and 09 is new.
        EXPECT_EQ(f.keys("contracts"), s.contracts) << s.name;
        // a refused step leaves no file behind; a copy adds one, a move none
        EXPECT_EQ(f.files("contracts"), filesBefore + (s.status == 200 && QByteArray(s.route) == "copy" ? 1 : 0))
            << s.name;
    }
    // The copy was made before the move, and both must still hold the technician's text. A copy
    // that shared its file with the source could lose it when the source is moved or removed.
    EXPECT_EQ(f.get(f.managerSession, "contracts", moved).body, "%PDF-1.4 taşınacak");
    EXPECT_EQ(f.get(f.managerSession, "contracts", copied).body, "%PDF-1.4 taşınacak");
    // the copy is its maker's, the moved file still its uploader's
    EXPECT_EQ(f.backend.sql("SELECT owner::text FROM storage.objects WHERE name = $1", {copied.toUtf8()}).scalar(),
              f.manager.id.toUtf8());
    // The technician uploaded the source and the manager carried out both steps, so the two owners
    // differ only if a copy makes a new object and a move keeps the old one.
    EXPECT_EQ(f.backend.sql("SELECT owner::text FROM storage.objects WHERE name = $1", {moved.toUtf8()}).scalar(),
              f.technician.id.toUtf8());

    // into another bucket, by its own rules: the photos take a photographed page, not the PDF
    const Response pdfCopy = f.post(f.managerSession, "/object/copy",
                                    {{"bucketId", "contracts"},
                                     {"sourceKey", moved},
                                     {"destinationBucket", "issue-photos"},
                                     {"destinationKey", "note_1/taşındı.pdf"}});
    // The caller may read the source, so the refusal comes from the file type that the destination
    // bucket accepts. The earlier steps name no destination bucket and therefore stay in the
    // source's own.
    EXPECT_EQ(pdfCopy.status, 415) << pdfCopy.body.toStdString();
    // A header list of its own, since put() declares each upload to be a PDF.
    Headers jpeg = f.backend.headersFor(f.managerSession);
    jpeg.emplaceBack("Content-Type", "image/jpeg");
    ASSERT_EQ(f.backend.request("POST", "/storage/v1/object/contracts/2025-09/sayfa.jpg",
                                QByteArray("\xFF\xD8\xFF\xE0", 4) + "sayfa", jpeg)
                  .status,
              200);
    const Response other = f.post(f.managerSession, "/object/copy",
                                  {{"bucketId", "contracts"},
                                   {"sourceKey", "2025-09/sayfa.jpg"},
                                   {"destinationBucket", "issue-photos"},
                                   {"destinationKey", "note_1/taşındı.jpg"}});
    ASSERT_EQ(other.status, 200) << other.body.toStdString();
    // The reply names the destination bucket, not the one the copy was read from.
    EXPECT_EQ(other.json().toObject()["Key"].toString(), QString::fromUtf8("issue-photos/note_1/taşındı.jpg"));
    // Exactly one key: the refused PDF left no row in this bucket.
    EXPECT_EQ(f.keys("issue-photos"), QStringList{QString::fromUtf8("note_1/taşındı.jpg")});
}

TEST(StorageHostedForms, SignedUploadLinksWriteOnceAsTheSignerStands)
{
    StorageFirm f;
    const QString key = QStringLiteral("2025-06/Yüklenecek dosya.pdf");
    // Asks for the link without sending any file. The manager's right to add the object is what
    // the link will carry.
    Response r = f.backend.request("POST", "/storage/v1/object/upload/sign/contracts/" + keyPath(key), {},
                                   f.backend.headersFor(f.managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString url = r.json().toObject()["url"].toString();
    // As with read links, the key stands decoded and the /storage/v1 prefix is missing, so the
    // address used below is put together again with the key encoded.
    ASSERT_TRUE(url.startsWith("/object/upload/sign/contracts/" + key + "?token=")) << url.toStdString();
    const QByteArray token = url.section(QStringLiteral("?token="), 1).toUtf8();
    const QString address = "/storage/v1/object/upload/sign/contracts/" + keyPath(key) + "?token=" + token;

    // the upload needs no user token: the link is the grant
    Headers raw = f.backend.anonHeaders();
    // These headers belong to no signed-in user, and the misuse cases and the last upload use them
    // again, so each of those stands or falls by its token alone.
    raw.emplaceBack("Content-Type", "application/pdf");
    r = f.backend.request("PUT", address, "%PDF-1.4 imzalı yükleme", raw);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject()["Key"].toString(), "contracts/" + key);
    EXPECT_EQ(f.get(f.managerSession, "contracts", key).body, "%PDF-1.4 imzalı yükleme");
    // The upload came without a user, yet the object belongs to the manager who signed the link.
    // The token therefore has to tell the server who signed it.
    EXPECT_EQ(f.backend.sql("SELECT owner::text FROM storage.objects WHERE name = $1", {key.toUtf8()}).scalar(),
              f.manager.id.toUtf8());

    // the same link again: the object is there and the link made no upsert
    Headers form = f.backend.anonHeaders();
    form.emplaceBack("Content-Type", "multipart/form-data; boundary=zz");
    // The form is complete and the token is the one accepted before, so the conflict comes from
    // the key being taken. Using a link once thus follows from the object's existence.
    r = f.backend.request("PUT", address, formData("zz", "%PDF-1.4 ikinci", "application/pdf", "60"), form);
    EXPECT_EQ(r.status, 409) << r.body.toStdString();

    // tokens are for their key and their purpose only
    ASSERT_EQ(f.put(f.managerSession, "contracts", "2025-06/okunur.pdf", "%PDF-1.4 okunur").status, 200);
    const QString readLink = f.post(f.managerSession, "/object/sign/contracts/2025-06/okunur.pdf", {{"expiresIn", 60}})
                                 .json()
                                 .toObject()["signedURL"]
                                 .toString();
    const QByteArray readToken = readLink.section(QStringLiteral("?token="), 1).toUtf8();
    // The first row has the right purpose but the wrong key, which gives InvalidSignature. The
    // other two have the right key but the wrong purpose, which gives InvalidJWT. The read token
    // is tried on the very key it was made for, so that its purpose is the sole reason to refuse
    // it.
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        const char* code;
    } misuses[] = {
        {"the token on another key", "PUT", "/storage/v1/object/upload/sign/contracts/2025-06/other.pdf?token=" + token,
         "InvalidSignature"},
        {"a read link's token to upload", "PUT",
         "/storage/v1/object/upload/sign/contracts/2025-06/okunur.pdf?token=" + readToken, "InvalidJWT"},
        {"an upload token to read", "GET", "/storage/v1/object/sign/contracts/" + keyPath(key) + "?token=" + token,
         "InvalidJWT"},
    };
    for (const auto& m : misuses) {
        r = f.backend.request(m.method, m.path, "%PDF-1.4 sahte", raw);
        EXPECT_EQ(r.status, 400) << m.name << ": " << r.body.toStdString();
        EXPECT_EQ(serviceCode(r), m.code) << m.name;
    }
    // That key exists, so an accepted read token could have shown itself here as changed content;
    // for the other key, a new row would show it.
    EXPECT_EQ(f.get(f.managerSession, "contracts", "2025-06/okunur.pdf").body, "%PDF-1.4 okunur");
    EXPECT_FALSE(f.keys("contracts").contains("2025-06/other.pdf"));

    // a caller who may not add the file gets no link; a signer signed out since loses his
    r = f.backend.request("POST", "/storage/v1/object/upload/sign/contracts/2025-06/bm.pdf", {},
                          f.backend.headersFor(f.buildingManagerSession));
    // The right to add a file is checked when the link is asked for, so a caller without it is
    // stopped before there is any token.
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_EQ(serviceCode(r), "AccessDenied");
    // A separate sign-in for the technician, which is ended after the link is made and before it
    // is used.
    const Session later = f.backend.signIn(f.technician);
    r = f.backend.request("POST", "/storage/v1/object/upload/sign/contracts/2025-06/t.pdf", {},
                          f.backend.headersFor(later));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The reply also gives the token as a member of its own, so it need not be cut out of the
    // address.
    const QByteArray technicianToken = r.json().toObject()["token"].toString().toUtf8();
    ASSERT_EQ(f.backend.request("POST", "/auth/v1/logout", {}, f.backend.headersFor(later)).status, 204);
    r = f.backend.request("PUT", "/storage/v1/object/upload/sign/contracts/2025-06/t.pdf?token=" + technicianToken,
                          "%PDF-1.4 t", raw);
    // Key and purpose both fit this time, but the session that signed is over. That is answered
    // with 401, where a misused token gets 400.
    EXPECT_EQ(r.status, 401) << r.body.toStdString();
    EXPECT_EQ(serviceCode(r), "InvalidJWT");
    EXPECT_FALSE(f.keys("contracts").contains("2025-06/t.pdf"));
}

TEST(StorageHostedForms, BucketsAreListedAndReadButNotMade)
{
    StorageFirm f;
    Response r = f.backend.request("GET", "/storage/v1/bucket", {}, f.backend.headersFor(f.technicianSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QStringList ids;
    for (const QJsonValue& b : r.json().toArray())
        ids.append(b.toObject()["id"].toString());
    // Without parameters the buckets come in ascending order of id. The extra parentheses keep the
    // macro from splitting the list at its commas.
    EXPECT_EQ(ids, (QStringList{"chat-files", "contracts", "elevator-photos", "issue-photos", "releases"}));

    r = f.backend.request("GET", "/storage/v1/bucket?limit=2&offset=1&sortColumn=id&sortOrder=desc", {},
                          f.backend.headersFor(f.technicianSession));
    ids.clear();
    for (const QJsonValue& b : r.json().toArray())
        ids.append(b.toObject()["id"].toString());
    // Descending, the ids run releases, issue-photos, elevator-photos, contracts, chat-files.
    // Offset 1 skips releases and limit 2 keeps the next two, so the sort has to happen before the
    // page is cut.
    EXPECT_EQ(ids, (QStringList{"issue-photos", "elevator-photos"}));

    r = f.backend.request("GET", "/storage/v1/bucket/issue-photos", {}, f.backend.headersFor(f.technicianSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json().toObject()["name"].toString(), "issue-photos");
    EXPECT_TRUE(r.json().toObject()["public"].toBool());

    const struct {
        const char* name;
        QByteArray method;
        QString path;
        int status;
        const char* code;
    } refusals[] = {
        {"a missing bucket", "GET", "/storage/v1/bucket/nosuch", 404, "NoSuchBucket"},
        {"a new bucket", "POST", "/storage/v1/bucket", 403, "AccessDenied"},
        {"a changed bucket", "PUT", "/storage/v1/bucket/contracts", 403, "AccessDenied"},
        {"an emptied bucket", "POST", "/storage/v1/bucket/contracts/empty", 403, "AccessDenied"},
        {"a removed bucket", "DELETE", "/storage/v1/bucket/contracts", 403, "AccessDenied"},
        {"a bad sort", "GET", "/storage/v1/bucket?sortColumn=owner", 400, "InvalidRequest"},
        // not offered here, and no upload into a bucket named after the route
        {"the second listing form", "POST", "/storage/v1/object/list-v2/contracts", 404, ""},
        {"an image transformation", "GET", "/storage/v1/render/image/authenticated/contracts/a.png", 404, ""},
    };
    // Puts the state into one value: each bucket's id joined to its public flag, as in
    // "issue-photostrue", followed by the number of stored objects. A bucket added, removed or
    // switched between public and private changes it, and so does an object written or deleted.
    const QByteArray before =
        f.backend.sql("SELECT string_agg(id || public::text, ',' ORDER BY id) || (SELECT count(*) FROM storage.objects) "
                      "FROM storage.buckets")
            .scalar();
    for (const auto& c : refusals) {
        // Each row sends the same body, a complete bucket description, so the attempt to make or
        // change a bucket is not refused merely for lacking data. The manager's session is used
        // throughout.
        r = f.backend.request(c.method, c.path, R"({"id":"contracts","name":"contracts","public":true})",
                              f.backend.headersFor(f.managerSession));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.toStdString();
        // For the two routes that are not offered the expected code is empty, which tells their
        // 404 from that of a missing bucket with its NoSuchBucket.
        EXPECT_EQ(serviceCode(r), c.code) << c.name;
    }
    // The same query as before the loop, so one comparison covers all the refused calls. It would
    // catch a call that answered with an error but had already changed something.
    EXPECT_EQ(f.backend.sql("SELECT string_agg(id || public::text, ',' ORDER BY id) || (SELECT count(*) FROM storage.objects) "
                            "FROM storage.buckets")
                  .scalar(),
              before);
}
