/*
 * Drives the storage endpoints of a test backend over HTTP and checks the answers against the
 * files on disk and the rows of storage.objects. Each test builds its own StorageFixture, whose
 * members start the backend, create a manager and a technician and sign both in, so the tests can
 * begin with uploads. Ordinary requests go through backend.request, with the session's headers
 * extended by with(). Keys whose exact spelling matters go through rawRequest, which writes to a
 * socket. Inside a test the steps build on each other: later counts, listings and reads depend on
 * the uploads and removals before them.
 */
#include "support/backend_testing.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Taking a QJsonObject lets a call write the body as a braced list: json({{"expiresIn", 60}})
// gives {"expiresIn":60}.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The first bytes of a JPEG photo: the photo and chat buckets take files by their kind.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0", 4);

// The headers come in by value, so the caller's list stays as it was and can be reused. The
// additions go to the end, and a name that is already there is not looked for or replaced.
Headers with(Headers headers, const QList<QPair<QByteArray, QByteArray>>& more)
{
    headers.append(more);
    return headers;
}

// Every file under a folder with its content, to see what a request touched.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // A QMap is ordered by key, so two snapshots compare equal whatever order the iterator met the
    // files in.
    QMap<QString, QByteArray> files;
    // Without Hidden and System, a dot file written by a request would go unnoticed. Only files
    // are recorded, so an empty folder leaves no entry.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // The key is the path relative to root. A file that cannot be opened still gets an entry,
        // with "?" as its content, so its appearing or vanishing shows in a comparison.
        files.insert(QDir(root).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return files;
}

// A request sent byte for byte, so no client library tidies the path first.
Response rawRequest(TestBackend& backend, const QByteArray& method, const QByteArray& path, const Headers& headers,
                    const QByteArray& body = {})
{
    // Writes the request line, headers and body by hand, then collects the answer until it is
    // complete. Only status and body of the Response are filled in, so a caller cannot check
    // answer headers through this path.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, backend.server().port());
    if (!socket.waitForConnected(backend::testing::kPatienceMs))
        return {};
    // The path goes between method and version unchanged: "..", "%2e" and "//" reach the server as
    // written. Connection: close asks the server to hang up after its answer, which is one of the
    // ways the loop below ends.
    QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // The length is sent for an empty body too, as 0, and the blank line after it closes the
    // headers. It has to come after the caller's headers, since anything following the blank line
    // counts as body.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // Ends when the peer closes, when ten seconds have passed, or at the break once the whole body
    // is in. processEvents keeps this thread's event loop turning while it waits, which a blocking
    // read would not do.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        answer += socket.readAll();
        const int end = answer.indexOf("\r\n\r\n");
        if (end > 0) {
            // Header names are case-insensitive, so the search runs on a lowercased copy;
            // positions stay the same in both. The match must lie before the blank line, or the
            // same words inside a body would be taken for the header.
            const int lengthAt = answer.toLower().indexOf("content-length:");
            if (lengthAt > 0 && lengthAt < end) {
                // 15 is the length of "content-length:". For "Content-Length: 42" the cut runs
                // from there to the line end and gives " 42", which trimmed is 42.
                const int length = answer.mid(lengthAt + 15, answer.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
                // The body starts 4 bytes after end, past the blank line's "\r\n\r\n". With end at
                // 100 and a length of 42 the answer is complete at 146 bytes.
                if (answer.size() >= end + 4 + length)
                    break;
            }
        }
    }
    // Picks up what is still buffered when the loop ends, for instance after the peer has closed.
    answer += socket.readAll();
    Response r;
    // "HTTP/1.1 " takes 9 characters, so the three after it are the status: "HTTP/1.1 400 Bad
    // Request" gives 400. An empty answer gives 0, which no expected status matches.
    r.status = answer.mid(9, 3).toInt();
    r.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return r;
}

// Counts the files lying directly in the folder and does not enter subfolders. A folder that does
// not exist counts as 0.
int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// The order of the members matters: they are initialised from top to bottom, so the backend exists
// before users are created on it, and the users before they sign in. Destruction runs the other
// way round, so the backend goes last.
struct StorageFixture {
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser technician = backend.createUser("technician");
    Session managerSession = backend.signIn(manager);
    Session technicianSession = backend.signIn(technician);

    // The key is put into the address as given, so the caller percent-encodes it. Passing headers
    // replaces the whole default list instead of adding to it: a call that gives only a
    // Content-Type sends no cache-control.
    Response upload(const Session& s, const QString& bucket, const QString& encodedKey, const QByteArray& bytes,
                    const QList<QPair<QByteArray, QByteArray>>& headers = {{"Content-Type", "application/pdf"},
                                                                          {"cache-control", "max-age=3600"}},
                    const QByteArray& method = "POST")
    {
        return backend.request(method, "/storage/v1/object/" + bucket + "/" + encodedKey, bytes,
                               with(backend.headersFor(s), headers));
    }
    // Takes the key in the same encoded form as upload, so one string can serve for storing and
    // reading back.
    Response download(const Session& s, const QString& bucket, const QString& encodedKey)
    {
        return backend.request("GET", "/storage/v1/object/" + bucket + "/" + encodedKey, {}, backend.headersFor(s));
    }
    // The folder on disk, for counting the files a bucket really holds apart from what the API
    // reports.
    QString bucketFolder(const QString& bucket) const { return backend.dataDir() + "/storage/" + bucket; }
};

} // namespace

// Takes three objects through their whole life. The counts further down rest on exactly these
// uploads: two under 2025-06 and one under 2025-07.
TEST(Storage, UploadDownloadListDelete)
{
    StorageFixture f;
    const QByteArray pdf = "%PDF-1.4 Sözleşme ₺\n";
    // The key travels as percent-encoded UTF-8: %C4%9F is ğ, %C3%A7 is ç and %C4%B1 is ı. The
    // answer's Key must be the decoded name with the bucket in front.
    Response r = f.upload(f.managerSession, "contracts", "2025-06/A%C4%9Fa%C3%A7l%C4%B1_-_5-6-2025.pdf", pdf);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["Key"].toString(), QString::fromUtf8("contracts/2025-06/Ağaçlı_-_5-6-2025.pdf"));
    EXPECT_FALSE(r.json()["Id"].toString().isEmpty());
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/b.pdf", "%PDF-b").status, 200);
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-07/c.pdf", "%PDF-c").status, 200);

    r = f.download(f.managerSession, "contracts", "2025-06/A%C4%9Fa%C3%A7l%C4%B1_-_5-6-2025.pdf");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body, pdf);
    EXPECT_EQ(r.header("content-type"), "application/pdf");
    EXPECT_EQ(r.header("cache-control"), "max-age=3600");

    // the top level holds two folders; a folder holds its objects with their metadata
    r = f.backend.request("POST", "/storage/v1/object/list/contracts", json({{"prefix", ""}}),
                          f.backend.headersFor(f.managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QJsonArray items = r.json().toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject()["name"].toString(), "2025-06");
    // A null id is what marks a listed entry as a folder rather than a stored object.
    EXPECT_TRUE(items[0].toObject()["id"].isNull());
    EXPECT_EQ(items[1].toObject()["name"].toString(), "2025-07");
    r = f.backend.request("POST", "/storage/v1/object/list/contracts",
                          json({{"prefix", "2025-06"}, {"sortBy", QJsonObject{{"column", "name"}, {"order", "desc"}}}}),
                          f.backend.headersFor(f.managerSession));
    items = r.json().toArray();
    ASSERT_EQ(items.size(), 2) << r.body.toStdString();
    // Descending order puts "b.pdf" ahead of the name starting with "A", so the order asked for
    // was applied.
    EXPECT_EQ(items[0].toObject()["name"].toString(), "b.pdf");
    // "%PDF-b" is 6 bytes long.
    EXPECT_EQ(items[0].toObject()["metadata"].toObject()["size"].toInt(), 6);
    EXPECT_EQ(items[0].toObject()["metadata"].toObject()["mimetype"].toString(), "application/pdf");
    EXPECT_EQ(items[1].toObject()["name"].toString(), QString::fromUtf8("Ağaçlı_-_5-6-2025.pdf"));
    // The capital "B" has to find "b.pdf", so the search ignores case; the other name in the
    // folder has no b at all. The prefix carries a trailing slash here and must name the same
    // folder as "2025-06" did above.
    r = f.backend.request("POST", "/storage/v1/object/list/contracts", json({{"prefix", "2025-06/"}, {"search", "B"}}),
                          f.backend.headersFor(f.managerSession));
    EXPECT_EQ(r.json().toArray().size(), 1) << r.body.toStdString();

    // Three objects from two key folders give three files directly in the bucket's folder, so the
    // folders of a key are not folders on disk.
    EXPECT_EQ(filesIn(f.bucketFolder("contracts")), 3);
    r = f.backend.request("DELETE", "/storage/v1/object/contracts/2025-06/b.pdf", {},
                          f.backend.headersFor(f.managerSession));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(f.download(f.managerSession, "contracts", "2025-06/b.pdf").status, 404);
    // Removing the same object again answers 404, not a second success.
    EXPECT_EQ(f.backend.request("DELETE", "/storage/v1/object/contracts/2025-06/b.pdf", {},
                                f.backend.headersFor(f.managerSession)).status,
              404);
    // several at once, as the client library removes them
    r = f.backend.request("DELETE", "/storage/v1/object/contracts",
                          json({{"prefixes", QJsonArray{"2025-07/c.pdf", "2025-07/missing.pdf"}}}),
                          f.backend.headersFor(f.managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // A missing key does not fail the whole request. The answer lists just the objects that were
    // removed, here one of the two asked for.
    ASSERT_EQ(r.json().toArray().size(), 1);
    EXPECT_EQ(r.json().toArray()[0].toObject()["name"].toString(), "2025-07/c.pdf");
    EXPECT_EQ(filesIn(f.bucketFolder("contracts")), 1);  // the files of removed objects are gone
}

// Stores one key four times: a plain POST creates it, a second is refused, then a POST with
// x-upsert and a PUT each replace it.
TEST(Storage, UpsertReplacesOnlyWhenAsked)
{
    StorageFixture f;
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/x.pdf", "%PDF-first").status, 200);

    Response r = f.upload(f.managerSession, "contracts", "2025-06/x.pdf", "%PDF-second");
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    EXPECT_EQ(r.json()["error"].toString(), "Duplicate");
    // The refused upload must leave the stored bytes alone, so the content is read back and not
    // just the status checked.
    EXPECT_EQ(f.download(f.managerSession, "contracts", "2025-06/x.pdf").body, "%PDF-first");

    r = f.upload(f.managerSession, "contracts", "2025-06/x.pdf", "%PDF-third",
                 {{"Content-Type", "application/pdf"}, {"cache-control", "max-age=60"}, {"x-upsert", "true"}});
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    r = f.download(f.managerSession, "contracts", "2025-06/x.pdf");
    EXPECT_EQ(r.body, "%PDF-third");
    // Replacing takes over the new request's metadata as well: the first upload was stored with
    // max-age=3600.
    EXPECT_EQ(r.header("cache-control"), "max-age=60");

    // PUT replaces without the x-upsert header.
    r = f.upload(f.managerSession, "contracts", "2025-06/x.pdf", "%PDF-fourth", {{"Content-Type", "application/pdf"}}, "PUT");
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(f.download(f.managerSession, "contracts", "2025-06/x.pdf").body, "%PDF-fourth");
    // one object, one file: replaced versions do not pile up
    EXPECT_EQ(filesIn(f.bucketFolder("contracts")), 1);
    // scalar() is compared as text, hence "1" in quotes. Together with the file count this shows
    // that row and file were both replaced rather than added.
    EXPECT_EQ(f.backend.sql("SELECT count(*) FROM storage.objects").scalar(), "1");
}

// Covers the two ways of reading without a session: a signed address for a private bucket and the
// public address of a public one.
TEST(Storage, SignedAddressesAndPublicReads)
{
    StorageFixture f;
    ASSERT_EQ(f.upload(f.managerSession, "chat-files", "x", "%PDF-x").status, 403);  // no conversation of theirs
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/s.pdf", "%PDF-signed bytes").status, 200);
    Response r = f.backend.request("POST", "/storage/v1/object/sign/contracts/2025-06/s.pdf", json({{"expiresIn", 60}}),
                                   f.backend.headersFor(f.managerSession));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The address comes back without the "/storage/v1" part, so each request below puts that in
    // front.
    const QString signedPath = r.json()["signedURL"].toString();
    ASSERT_TRUE(signedPath.startsWith("/object/sign/contracts/2025-06/s.pdf?token=")) << signedPath.toStdString();

    // a plain GET, no key and no session
    r = f.backend.request("GET", "/storage/v1" + signedPath);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body, "%PDF-signed bytes");

    // Everything after the first "token=", for reuse on the address of another object.
    const QString token = signedPath.section("token=", 1);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Asks the storage object directly for an address dated 120 seconds back with a life of 60. It
    // ran out 60 seconds ago, so the test need not wait for an expiry.
    const QString expired = f.backend.server().storage().signedPath("contracts", "2025-06/s.pdf", 60, now - 120, {});
    // Every row must give 400 with its own message, which tells a token that is too old from one
    // made for another object and from one with a bad signature. The manager's access token is
    // refused too: being allowed to read the object does not turn a session token into a signed
    // address.
    const struct {
        const char* name;
        QString path;
        const char* message;
    } refused[] = {
        {"expired", "/storage/v1" + expired, "jwt expired"},
        {"another object", "/storage/v1/object/sign/contracts/2025-06/other.pdf?token=" + token,
         "The url do not match the signature"},
        {"tampered", "/storage/v1" + signedPath.left(signedPath.size() - 2) + "xx", "invalid signature"},
        {"no token", "/storage/v1/object/sign/contracts/2025-06/s.pdf", "invalid signature"},
        {"an access token", "/storage/v1/object/sign/contracts/2025-06/s.pdf?token=" + f.managerSession.accessToken,
         "invalid signature"},
    };
    for (const auto& c : refused) {
        r = f.backend.request("GET", c.path);
        EXPECT_EQ(r.status, 400) << c.name << ": " << r.body.toStdString();
        EXPECT_EQ(r.json()["message"].toString().toStdString(), c.message) << c.name;
        EXPECT_NE(r.body, "%PDF-signed bytes") << c.name;
    }
    // signing needs the right to read the object
    const TestUser customer = f.backend.createUser("buildingManager");
    r = f.backend.request("POST", "/storage/v1/object/sign/contracts/2025-06/s.pdf", json({{"expiresIn", 60}}),
                          f.backend.headersFor(f.backend.signIn(customer)));
    EXPECT_EQ(r.status, 404) << r.body.toStdString();

    // issue photos are public: a plain GET of the public address; contracts are not
    ASSERT_EQ(f.upload(f.technicianSession, "issue-photos", "note_1/p.jpg", "\xFF\xD8\xFF jpeg",
                       {{"Content-Type", "image/jpeg"}, {"cache-control", "3600"}}).status,
              200);
    r = f.backend.request("GET", "/storage/v1/object/public/issue-photos/note_1/p.jpg");
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body, "\xFF\xD8\xFF jpeg");
    EXPECT_EQ(r.header("content-type"), "image/jpeg");
    // The upload sent a bare "3600"; it is served as "max-age=3600". A value that already has the
    // max-age form comes back unchanged, as the tests above show.
    EXPECT_EQ(r.header("cache-control"), "max-age=3600");
    // The object exists, yet the public address answers 404 because its bucket is not public.
    r = f.backend.request("GET", "/storage/v1/object/public/contracts/2025-06/s.pdf");
    EXPECT_EQ(r.status, 404) << r.body.toStdString();
    EXPECT_NE(r.body, "%PDF-signed bytes");
}

// Sends keys that must not be accepted through every kind of request, then compares the whole data
// folder and the table with their state before.
TEST(Storage, KeysThatTryToLeaveTheBucketAreRefused)
{
    StorageFixture f;
    // something to aim at: the secrets beside the storage folder, and a file of another bucket
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/keep.pdf", "%PDF-keep").status, 200);
    QDir().mkpath(f.backend.dataDir() + "/storage");
    // Sits directly in the data folder, two levels above the bucket's own folder
    // storage/contracts. A key resolved as "../../sentinel" from there would hit exactly this
    // file.
    QFile sentinel(f.backend.dataDir() + "/sentinel");
    ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
    sentinel.write("untouched");
    sentinel.close();
    // Taken after the sentinel is closed, so its bytes are written out, and before the first bad
    // key is sent.
    const QMap<QString, QByteArray> before = snapshot(f.backend.dataDir());

    // The keys stay percent-encoded because the check has to hold for the decoded form:
    // "..%2F..%2Fsentinel" is one segment on the wire but "../../sentinel" once decoded. The one
    // starting with 2025-06 needs a third "..", to climb out of that folder first. %7F is DEL and
    // %C2%85 is the UTF-8 form of U+0085, a control character outside ASCII.
    const char* keys[] = {
        "..%2F..%2Fsentinel",               // an encoded slash inside one segment
        "%2e%2e/%2e%2e/sentinel",
        "2025-06/%2e%2e/%2e%2e/%2e%2e/sentinel",
        "%2E%2E",
        "%2Fsentinel",                      // absolute
        "%2F%2Ftmp%2Fx",
        "2025-06//x.pdf",                   // empty segment
        "2025-06/",                         // trailing slash: empty last segment
        "2025-06/%2e/x.pdf",
        "2025-06/a%00b.pdf",                // control characters
        "2025-06/a%0D%0AX-Injected:%201.pdf",
        "2025-06/a%7Fb.pdf",
        "2025-06/a%C2%85b.pdf",
        "..%5C..%5Csentinel",               // backslashes
        "2025-06/a%5Cb.pdf",
    };
    // The manager may write to this bucket and x-upsert allows replacing, so neither missing
    // rights nor an existing object can be the reason for a refusal. The attempts below keep a
    // pointer to this list, so it must outlive them.
    const Headers manager = with(f.backend.headersFor(f.managerSession), {{"Content-Type", "text/plain"}, {"x-upsert", "true"}});
    for (const char* key : keys) {
        // The 15 keys each go through six requests, 90 in all, so a route that handles its key
        // differently from the others is noticed.
        const struct {
            QByteArray method, path;
            const Headers* headers;
        } attempts[] = {
            {"POST", QByteArray("/storage/v1/object/contracts/") + key, &manager},
            {"PUT", QByteArray("/storage/v1/object/contracts/") + key, &manager},
            {"GET", QByteArray("/storage/v1/object/contracts/") + key, &manager},
            {"DELETE", QByteArray("/storage/v1/object/contracts/") + key, &manager},
            {"GET", QByteArray("/storage/v1/object/public/issue-photos/") + key, &manager},
            {"POST", QByteArray("/storage/v1/object/sign/contracts/") + key, &manager},
        };
        for (const auto& attempt : attempts) {
            // Signing expects a JSON body, so it gets a well-formed one and the key is left as the
            // only thing to object to. The others carry "evil", which would show up in the
            // snapshot if it were stored.
            const Response r = rawRequest(f.backend, attempt.method, attempt.path, *attempt.headers,
                                          attempt.method == "POST" && attempt.path.contains("/sign/") ? R"({"expiresIn":60})"
                                                                                                         : "evil");
            EXPECT_EQ(r.status, 400) << attempt.method.constData() << " " << attempt.path.constData() << ": "
                                     << r.body.toStdString();
            // A 400 can have other causes; the error name ties the refusal to the key.
            EXPECT_TRUE(r.body.contains("InvalidKey")) << attempt.path.constData();
        }
    }
    // a key longer than 1024 bytes
    EXPECT_EQ(f.upload(f.managerSession, "contracts", QString(1100, 'k'), "evil").status, 400);
    // plain dot segments, sent as they stand
    for (const char* path : {"/storage/v1/object/contracts/../../../sentinel", "/storage/v1/object/contracts/./../x",
                             "/storage/v1/object/contracts/2025-06/../../../../sentinel"}) {
        // The exact status is left open here: anything but 200 will do, and the comparison below
        // shows that nothing was written.
        const Response r = rawRequest(f.backend, "POST", path, manager, "evil");
        EXPECT_NE(r.status, 200) << path << ": " << r.body.toStdString();
    }

    // Compares names and contents of all files, so a new file, a lost one or a changed byte
    // anywhere in the data folder fails the test.
    EXPECT_EQ(snapshot(f.backend.dataDir()), before);
    // string_agg joins all names with commas, so an extra row would show as a second name.
    EXPECT_EQ(f.backend.sql("SELECT string_agg(name, ',') FROM storage.objects").scalar(), "2025-06/keep.pdf");
}

// Sets up one customer with a building, contract, elevator and issue, a second with nothing, a
// chat and a technician who works the issue. A table of requests then states who may do what in
// each bucket.
TEST(Storage, EachBucketHasItsOwnRules)
{
    StorageFixture f;
    const TestUser customerA = f.backend.createUser("buildingManager");
    const TestUser customerB = f.backend.createUser("buildingManager");
    const Session a = f.backend.signIn(customerA);
    const Session b = f.backend.signIn(customerB);
    // A's contract names its file; B has none
    const QByteArray building =
        f.backend.sql("INSERT INTO buildings (name, manager_id) VALUES ('A Apt', $1) RETURNING id", {customerA.id.toUtf8()})
            .scalar();
    // file_path is the bucket name followed by the key. This row is what lets customer A read
    // 2025-06/a.pdf; b.pdf is stored as well but no contract names it.
    f.backend.sql("INSERT INTO contracts (customer_id, building_id, title, file_path) VALUES ($1, $2, 'a', $3)",
                  {customerA.id.toUtf8(), building, QByteArray("contracts/2025-06/a.pdf")});
    // a conversation of the manager and the technician
    const QByteArray conversation =
        f.backend.sql("INSERT INTO chat_conversations (created_by) VALUES ($1) RETURNING id", {f.manager.id.toUtf8()})
            .scalar();
    f.backend.sql("INSERT INTO chat_conversation_participants (conversation_id, user_id) VALUES ($1, $2), ($1, $3)",
                  {conversation, f.manager.id.toUtf8(), f.technician.id.toUtf8()});
    // The first folder of a chat key is the conversation's id, which ties the file to its
    // participants.
    const QString chatKey = QString::fromLatin1(conversation) + "/voice.m4a";
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/a.pdf", "%PDF-a").status, 200);
    ASSERT_EQ(f.upload(f.managerSession, "contracts", "2025-06/b.pdf", "%PDF-b").status, 200);
    ASSERT_EQ(f.upload(f.technicianSession, "chat-files", chatKey, kJpeg + "voice", {{"Content-Type", "image/jpeg"}}).status, 200);
    // an issue of A's elevator that the technician works, and its photo
    f.backend.sql("INSERT INTO elevators (id, building_id) VALUES ('E-A', $1::uuid)", {building});
    const QString issue = QString::fromUtf8(
        f.backend.sql("INSERT INTO issues (elevator_id, title, technician_id) VALUES ('E-A', 'Kapı', $1::uuid) "
                      "RETURNING id",
                      {f.technician.id.toUtf8()})
            .scalar());
    const QString photo = "issues/" + issue + "/p.jpg";
    ASSERT_EQ(f.upload(f.technicianSession, "issue-photos", photo, kJpeg + "p", {{"Content-Type", "image/jpeg"}}).status, 200);
    ASSERT_EQ(f.upload(f.technicianSession, "elevator-photos", "E-A/kabin.jpg", kJpeg + "kabin", {{"Content-Type", "image/jpeg"}}).status, 200);

    // A technician who is neither in the conversation nor on the issue, so the role by itself is
    // put to the test.
    const TestUser outsider = f.backend.createUser("technician");
    const Session o = f.backend.signIn(outsider);
    // Built by hand from the anonymous key, with no sign-in and no user behind it.
    const Session anon{f.backend.anonKey(), {}, {}, {}};
    // Refused reads and removals answer 404, as if the object were not there, while refused writes
    // answer 403. The rows run in order and some change what is stored, so their order matters:
    // the technician stores t.pdf before reading it, and the manager removes the issue photo only
    // after the rows that read it or try to replace or remove it.
    const struct {
        const char* who;
        const Session* session;
        const char* method;
        QString bucket, key;
        int status;
    } cases[] = {
        {"customer reads their contract", &a, "GET", "contracts", "2025-06/a.pdf", 200},
        {"customer reads another's contract", &a, "GET", "contracts", "2025-06/b.pdf", 404},
        {"other customer reads it", &b, "GET", "contracts", "2025-06/a.pdf", 404},
        // a technician reads the files of his buildings' contracts and those he stored himself
        {"technician reads a contract of no building of his", &f.technicianSession, "GET", "contracts",
         "2025-06/b.pdf", 404},
        {"technician writes a contract", &f.technicianSession, "POST", "contracts", "2025-06/t.pdf", 200},
        {"technician reads the contract he stored", &f.technicianSession, "GET", "contracts", "2025-06/t.pdf", 200},
        {"customer writes a contract", &a, "POST", "contracts", "2025-06/c.pdf", 403},
        {"customer replaces their contract", &a, "PUT", "contracts", "2025-06/a.pdf", 403},
        {"technician removes a contract", &f.technicianSession, "DELETE", "contracts", "2025-06/b.pdf", 404},
        {"anonymous key reads a contract", &anon, "GET", "contracts", "2025-06/a.pdf", 404},
        {"anonymous key writes a contract", &anon, "POST", "contracts", "2025-06/n.pdf", 403},
        {"participant reads a chat file", &f.managerSession, "GET", "chat-files", chatKey, 200},
        {"outsider reads a chat file", &o, "GET", "chat-files", chatKey, 404},
        {"outsider writes into the conversation", &o, "POST", "chat-files", QString::fromLatin1(conversation) + "/x", 403},
        {"participant removes another's file", &f.managerSession, "DELETE", "chat-files", chatKey, 404},
        // an issue's photos are read as the issue is, and written by those who work it
        {"customer reads his issue's photo", &a, "GET", "issue-photos", photo, 200},
        {"other customer reads it", &b, "GET", "issue-photos", photo, 404},
        {"customer adds an issue photo", &a, "POST", "issue-photos", "issues/" + issue + "/q.jpg", 403},
        {"another technician adds one to the issue", &o, "POST", "issue-photos", "issues/" + issue + "/q.jpg", 403},
        {"another technician replaces the photo", &o, "PUT", "issue-photos", photo, 403},
        {"a technician writes a folder of no issue", &o, "POST", "issue-photos", "issues/m/q.jpg", 403},
        {"the issue's technician adds one", &f.technicianSession, "POST", "issue-photos", "issues/" + issue + "/r.jpg",
         200},
        // a maintenance's fault photos come only through media-operations, which checks them
        {"technician writes the maintenance report folder", &f.technicianSession, "POST", "issue-photos",
         "issue-photos/m/q.jpg", 403},
        // an elevator's photos are read as the elevator is
        {"customer reads his elevator's photo", &a, "GET", "elevator-photos", "E-A/kabin.jpg", 200},
        {"other customer reads it", &b, "GET", "elevator-photos", "E-A/kabin.jpg", 404},
        {"a technician stores a photo of no elevator", &o, "POST", "elevator-photos", "YOK/kabin.jpg", 403},
        {"another technician replaces it", &o, "PUT", "elevator-photos", "E-A/kabin.jpg", 403},
        {"technician removes an issue photo", &f.technicianSession, "DELETE", "issue-photos", photo, 404},
        {"manager removes an issue photo", &f.managerSession, "DELETE", "issue-photos", photo, 200},
        {"sender removes their chat file", &f.technicianSession, "DELETE", "chat-files", chatKey, 200},
        {"unknown bucket", &f.managerSession, "GET", "photos", "a.jpg", 404},
    };
    for (const auto& c : cases) {
        // a file of the bucket's kind, so the bucket's rules decide
        const bool pdf = c.bucket == QLatin1String("contracts");
        // GET and DELETE go out without a body. Writes carry bytes that match the Content-Type set
        // below: PDF for contracts, JPEG for the other buckets.
        const QByteArray body = QByteArray(c.method) == "GET" || QByteArray(c.method) == "DELETE"
                                    ? QByteArray()
                                    : (pdf ? QByteArray("%PDF-new") : kJpeg + "new");
        const Response r =
            f.backend.request(c.method, "/storage/v1/object/" + c.bucket + "/" + c.key, body,
                              with(f.backend.headersFor(*c.session),
                                   {{"Content-Type", pdf ? QByteArray("application/pdf") : QByteArray("image/jpeg")}}));
        EXPECT_EQ(r.status, c.status) << c.who << ": " << r.body.toStdString();
    }
    EXPECT_EQ(f.download(f.managerSession, "contracts", "2025-06/a.pdf").body, "%PDF-a");  // refused writes changed nothing

    // a bad token is refused before anything else
    const Response r = f.backend.request("GET", "/storage/v1/object/contracts/2025-06/a.pdf", {},
                                         {{"apikey", f.backend.anonKey()}, {"Authorization", "Bearer not.a.token"}});
    // The apikey sent along is the anonymous key used above, and it does not make up for the bad
    // bearer token: the answer is 401, not the 404 that the anonymous session got for this same
    // file.
    EXPECT_EQ(r.status, 401) << r.body.toStdString();
    EXPECT_EQ(r.json()["message"].toString(), "Invalid token");
}
