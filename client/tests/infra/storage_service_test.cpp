/*
 * Runs the storage service against a local backend, with scripted connectivity, save dialog, URL
 * opener, folders and clock. A contract PDF is written to the documents folder and sent through
 * the upload-contract-file function, with the contracts bucket as the next choice and the local
 * copy as the last; offline it waits in a queue until a connection is reported. Tests set the
 * role, the connection and the time on the fixture before the call that depends on them. Further
 * tests read, save and share files, and one posts to the function directly to settle which keys it
 * accepts.
 */
#include "infra/infra_fixture.h"

#include "services/core/storage_bucket.h"
#include "services/storage_service.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

using namespace infra_test;
using test::FakeConnectivity;
using K = ConnectionKind;

namespace {

// Contains letters outside ASCII, so comparing the bytes also shows that the content passes
// through Base64, the backend and the disk without a change of encoding.
const QByteArray kPdf = "%PDF-1.4\n% sözleşme\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// The service is given the addresses of the members above it, so storage comes last and is
// destroyed first. opener likewise has to precede share, which points to it.
struct StorageFixture {
    TestBackend server;
    SignedIn program{server};
    Folders folders;
    FakeConnectivity connectivity;
    ScriptedSaveDialog saveDialog;
    RecordingUrlOpener opener;
    FolderShareSheet share{&opener};
    // The time the service sees. It explains the expected keys: the month folder 2025-06 and the
    // day written as 5-6-2025.
    QDateTime now{QDate(2025, 6, 5), QTime(14, 30)};
    std::unique_ptr<StorageService> storage;

    StorageFixture()
    {
        StorageServiceOptions options;
        options.connectivity = &connectivity;
        options.folders = &folders.folders;
        options.saveDialog = &saveDialog;
        options.shareSheet = &share;
        // Reads the member at each call, so a test can move the time by assigning now after the
        // service has been built.
        options.clock = [this] { return now; };
        storage = std::make_unique<StorageService>(program.client, options);
    }
    // Reads the bucket with the signed-in client and not through the service, so that a check of
    // what was stored does not lean on the code being tested.
    QByteArray stored(const QString& key)
    {
        return test::waitFor(program.client.storage("contracts").download(key));
    }
    void store(const QString& key, const QByteArray& bytes)
    {
        StorageBucket::UploadOptions options;
        // Storing under a key that is already taken replaces the object instead of failing.
        options.upsert = true;
        test::waitFor(program.client.storage("contracts").upload(key, bytes, options));
    }
};

} // namespace

TEST(StorageService, SanitizesNamesForKeys)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Ağaçlı Sitesi / B:2", "Agacli_Sitesi___B_2"},
        {"ÇĞİÖŞÜçğıöşü", "CGIOSUcgiosu"},
        {"a b/c\\d:e<f>g\"h|i?j*k", "a_b_c_d_e_f_g_h_i_j_k"},
        {"Ünal-Apt.(2) №5 é", "Unal-Apt.(2)_№5_é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StorageService::sanitizeFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(StorageService, AContractFileGoesThroughTheFunctionUnderTheBuildingsDatedName)
{
    StorageFixture f;
    f.program.as("manager");
    LogCapture log;
    const std::optional<ContractFileInfo> info =
        test::waitFor(f.storage->uploadContractFile(kPdf, QString::fromUtf8("Ağaçlı Sitesi / B:2")));
    ASSERT_TRUE(info.has_value());
    // The month folder, the sanitized building name, the separator _-_ and the date as
    // day-month-year without leading zeros.
    EXPECT_EQ(info->pdfPath, "2025-06/Agacli_Sitesi___B_2_-_5-6-2025.pdf");
    EXPECT_EQ(f.stored(info->pdfPath), kPdf);

    const QList<QJsonObject> calls = f.server.functionCalls("upload-contract-file");
    ASSERT_EQ(calls.size(), 1);
    // The whole key goes out as the file name, month folder included.
    EXPECT_EQ(calls[0]["filename"].toString(), info->pdfPath);
    EXPECT_EQ(calls[0]["bucket"].toString(), "contracts");
    EXPECT_EQ(QByteArray::fromBase64(calls[0]["fileBase64"].toString().toLatin1()), kPdf);
    // This function takes its three fields at the top level, unlike media-operations, whose body
    // names an action and nests its data.
    EXPECT_FALSE(calls[0].contains("action"));

    const qint64 ms = f.now.toMSecsSinceEpoch();
    // The marker %2 stands twice and arg() fills both, so the clock's milliseconds appear in the
    // contract's part of the name and again at the end.
    const QString local = QStringLiteral("%1/contracts/2025-06/contract_%2_draft_%2.pdf").arg(f.folders.documents).arg(ms);
    EXPECT_EQ(readAll(local), kPdf);
    EXPECT_TRUE(log.contains("[INFO] PDF saved locally at: " + local));
    EXPECT_TRUE(f.storage->uploadQueue().isEmpty());
}

// A function that fails or answers anything unexpected leads to the bucket, and a bucket that
// refuses leads to the local copy. Even 201, a success in HTTP terms, counts as a failed function
// call. In the last row no fault is injected: the buildingManager role itself is turned away by
// both.
TEST(StorageService, FallsBackToTheBucketAndThenToTheDevice)
{
    const struct Case {
        const char* name;
        const char* role;
        int functionStatus;   // 0: the function works
        QString buildingName;
        bool storedRemotely;
        const char* logLine;
    } cases[] = {
        {"the function fails", "manager", 500, "Lale", true, "[ERROR] Edge function upload error"},
        {"the function answers 201", "technician", 201, "Lale", true, "[ERROR] Edge function upload failed: Status: 201"},
        {"no building name", "manager", 0, "", true, "[INFO] PDF saved locally at: "},
        {"neither may store it", "buildingManager", 0, "Lale", false,
         "[WARNING] Saving contract only locally due to upload failures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageFixture f;
        f.program.as(c.role);
        // The function's calls carry no action, so the fault is set with * in its place.
        if (c.functionStatus)
            f.server.faults().failAction("upload-contract-file", "*", "Injected failure", c.functionStatus);
        LogCapture log;
        const QString local = test::waitFor(f.storage->savePdfLocally(kPdf, "contract_1", "draft"));
        const QString result = test::waitFor(f.storage->uploadPdfToSupabase(local, c.buildingName));
        // With a building the key is 2025-06/Lale_-_5-6-2025.pdf; without one, the local file's
        // own name goes under the month.
        const QString key = c.buildingName.isEmpty() ? "2025-06/" + QFileInfo(local).fileName()
                                                     : "2025-06/" + c.buildingName + "_-_5-6-2025.pdf";
        if (c.storedRemotely) {
            EXPECT_EQ(result, key);
            EXPECT_EQ(f.stored(key), kPdf);
        } else {
            EXPECT_EQ(result, "local://" + local);
            EXPECT_TRUE(storedKeys(f.server, "contracts").isEmpty());
            EXPECT_TRUE(log.contains("[ERROR] All remote upload methods failed for: " + key));
        }
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
        EXPECT_TRUE(f.storage->uploadQueue().isEmpty()); // a local fall-back is not queued
    }
}

TEST(StorageService, TheFunctionTakesOnlyContractKeysOfTheProgramsForm)
{
    TestBackend server;
    const backend::testing::Session manager = server.signIn(server.createUser("manager"));
    const QString pdf = QString::fromLatin1(kPdf.toBase64());
    // Each refused row differs from the accepted form in one field, so the error can be traced to
    // it. error holds only a part of the expected message.
    const struct Case {
        const char* name;
        QJsonObject body;
        int status;
        const char* error;
    } cases[] = {
        {"a contract key", {{"filename", "2025-06/Lale_-_5-6-2025.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 200, ""},
        {"another bucket", {{"filename", "2025-06/x.pdf"}, {"fileBase64", pdf}, {"bucket", "issue-photos"}}, 400,
         "Only the contracts bucket is accepted"},
        {"a climb out", {{"filename", "../x.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"no month 13", {{"filename", "2025-13/x.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"a deeper folder", {{"filename", "2025-06/a/b.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"not a PDF name", {{"filename", "2025-06/x.exe"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"an unclean name", {{"filename", "2025-06/Ağaç Apt.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400,
         "filename must be"},
        {"an absolute key", {{"filename", "/2025-06/x.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"a hidden name", {{"filename", "2025-06/.x.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}, 400, "filename must be"},
        {"not Base64", {{"filename", "2025-06/x.pdf"}, {"fileBase64", "%%%"}, {"bucket", "contracts"}}, 400, "fileBase64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = server.request("POST", "/functions/v1/upload-contract-file",
                                          QJsonDocument(c.body).toJson(QJsonDocument::Compact),
                                          server.headersFor(manager));
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        if (c.status == 200)
            EXPECT_EQ(reply.json()["path"].toString(), c.body["filename"].toString());
        else
            EXPECT_TRUE(reply.json()["error"].toString().contains(QString::fromUtf8(c.error))) << reply.body.toStdString();
    }
    // One server takes all the requests, so a single listing at the end proves that the refused
    // ones stored nothing, in either bucket.
    EXPECT_EQ(storedKeys(server, "contracts"), QStringList{"2025-06/Lale_-_5-6-2025.pdf"});
    EXPECT_TRUE(storedKeys(server, "issue-photos").isEmpty());

    // The body is well formed this time and only the role differs; the refusal still comes as 400.
    const backend::testing::Session customer = server.signIn(server.createUser("buildingManager"));
    const auto refused = server.request(
        "POST", "/functions/v1/upload-contract-file",
        QJsonDocument(QJsonObject{{"filename", "2025-06/y.pdf"}, {"fileBase64", pdf}, {"bucket", "contracts"}}).toJson(),
        server.headersFor(customer));
    EXPECT_EQ(refused.status, 400);
}

TEST(StorageService, AnUploadQueuedOfflineIsStoredUnderItsQueuedKeyWhenTheNetworkReturns)
{
    StorageFixture f;
    f.program.as("manager");
    f.connectivity.kinds = {K::None};
    // The last minute of June in the firm's time, so that two minutes later the month folder of a
    // newly made key would be a different one.
    f.now = FirmTime::wallTime(QDate(2025, 6, 30), QTime(23, 59));
    LogCapture log;
    const std::optional<ContractFileInfo> info = test::waitFor(f.storage->uploadContractFile(kPdf, "Lale"));
    ASSERT_TRUE(info.has_value());
    // value(0) gives an empty entry when nothing is queued, so a missing entry shows as a failed
    // comparison below and not as a crash.
    const QString localName = QFileInfo(f.storage->uploadQueue().value(0).localPath).fileName();
    // Offline, the key is built from the local file's name, and the building name Lale does not
    // appear in it.
    EXPECT_EQ(info->pdfPath, "2025-06/" + localName);
    EXPECT_TRUE(log.contains("[WARNING] Device is offline, queuing upload: "));
    EXPECT_TRUE(log.contains("[INFO] Added to upload queue: " + info->pdfPath));
    EXPECT_TRUE(storedKeys(f.server, "contracts").isEmpty());

    // sent after midnight: the file keeps the key the contract already holds
    f.now = FirmTime::wallTime(QDate(2025, 7, 1), QTime(0, 1));
    // The report of a connection sets the queue going. No task is returned to wait on, so the test
    // watches the bucket.
    f.connectivity.report({K::Wifi});
    ASSERT_TRUE(spinUntil([&] { return !storedKeys(f.server, "contracts").isEmpty(); }));
    // A key made anew at this point would begin with 2025-07, while the contract already holds the
    // one from June.
    EXPECT_EQ(storedKeys(f.server, "contracts"), QStringList{info->pdfPath});
    EXPECT_EQ(f.stored(info->pdfPath), kPdf);
    // The object can be in the bucket before the service has handled the reply, so the log line is
    // awaited before the queue is expected to be empty.
    EXPECT_TRUE(spinUntil([&] { return log.contains("[INFO] Successfully uploaded queued file: " + info->pdfPath); }));
    EXPECT_TRUE(f.storage->uploadQueue().isEmpty());
}

TEST(StorageService, AQueuedFileThatStillCannotBeStoredStaysQueued)
{
    StorageFixture f;
    const TestUser manager = f.program.as("manager");
    f.connectivity.kinds = {K::None};
    // Without a connection the call returns the key under which the file is queued, which is the
    // key it must have at the end.
    const QString queued = test::waitFor(f.storage->uploadPdfToSupabase(
        test::waitFor(f.storage->savePdfLocally(kPdf, "contract_2", "draft"))));
    // Without a session the upload is refused although the network is back, which is the failure
    // this test needs.
    test::waitFor(f.program.client.auth().signOut());

    LogCapture log;
    f.connectivity.report({K::Wifi});
    ASSERT_TRUE(spinUntil([&] { return log.contains("[ERROR] Failed to upload queued file"); }));
    // Checked after the error line, when the attempt is over: the entry must survive it with its
    // key unchanged.
    ASSERT_EQ(f.storage->uploadQueue().size(), 1);
    EXPECT_EQ(f.storage->uploadQueue().first().remotePath, queued);
    f.connectivity.report({K::None}); // nothing is sent without a connection
    EXPECT_EQ(f.storage->uploadQueue().size(), 1);

    test::waitFor(f.program.client.auth().signInWithPassword(manager.email, manager.password));
    f.connectivity.report({K::Ethernet});
    // The report starts a new attempt for the kept entry, now with a session, and both the queue
    // and the bucket have to show its success.
    ASSERT_TRUE(spinUntil([&] { return f.storage->uploadQueue().isEmpty() && !storedKeys(f.server, "contracts").isEmpty(); }));
    EXPECT_EQ(storedKeys(f.server, "contracts"), QStringList{queued});
}

TEST(StorageService, RenewalPdfsGoUnderTheMonthAndTheirGivenName)
{
    StorageFixture f;
    f.program.as("technician");
    // The given name is used as it is, with no building or date added; only the month folder is
    // put in front.
    const std::optional<QString> stored = test::waitFor(f.storage->uploadContractPdf(kPdf, "contract_renewal_R1.pdf"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "2025-06/contract_renewal_R1.pdf");
    EXPECT_EQ(f.stored(*stored), kPdf);
    // The copy in the temporary folder is still there after the upload.
    EXPECT_TRUE(QFileInfo::exists(f.folders.temporary + "/contract_renewal_R1.pdf"));
}

TEST(StorageService, GetPdfOpensOnlyTheProgramsOwnFilesAndFetchesTheRestByKey)
{
    StorageFixture f;
    f.program.as("manager");
    f.store("2025-06/x.pdf", kPdf);
    const QString own = makeFile(f.folders.documents + "/contracts/2025-06/own.pdf", 8, "own file");
    makeFile(f.folders.documents + "/secret.pdf", 6, "secret");
    // Its path contains contracts/2025-06/x.pdf but lies outside the documents folder. Its content
    // differs from the stored object, so the bytes returned tell which of the two was read.
    const QString foreign = makeFile(f.folders.elsewhere("evil/contracts/2025-06/x.pdf"), 4, "evil");
    // Fetched files land in the cache folder under the last part of their key.
    const QString cached = f.folders.documents + "/cache/x.pdf";

    // A path is opened directly only inside the program's contracts folder. Otherwise the part
    // after contracts/ serves as the key, so the foreign file yields the bucket's 2025-06/x.pdf. A
    // path without such a part fails, and so does contracts/../secret.pdf, which starts in the
    // right folder but leads out of it.
    const struct Case {
        const char* name;
        QString path;
        QString result;      // empty: the call fails
        QByteArray bytes;
    } cases[] = {
        {"a bucket path", "contracts/2025-06/x.pdf", cached, kPdf},
        {"a local copy that is gone", "local://" + f.folders.documents + "/contracts/2025-06/x.pdf", cached, kPdf},
        {"a bare key", "2025-06/x.pdf", cached, kPdf},
        {"the program's own file", own, own, "own file"},
        {"a file elsewhere that names the contracts folder", foreign, cached, kPdf},
        {"a file elsewhere", f.folders.elsewhere("evil/other/2025-06/x.pdf"), "", ""},
        {"a climb out of the contracts folder", f.folders.documents + "/contracts/../secret.pdf", "", ""},
        {"a key that is not stored", "2025-06/missing.pdf", "", ""},
    };
    // The file exists, so the failure of its case cannot be put down to a missing file.
    makeFile(f.folders.elsewhere("evil/other/2025-06/x.pdf"), 4, "evil");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share this path, and a copy left by an earlier one could pass for a fresh
        // download.
        QFile::remove(cached);
        LogCapture log;
        if (c.result.isEmpty()) {
            // errorOf gives this text when nothing was thrown, so the check asks for some failure
            // and leaves its wording open.
            EXPECT_NE(ops_test::errorOf([&] { test::waitFor(f.storage->getPdf(c.path)); }), "<no failure>");
            EXPECT_TRUE(log.contains("[ERROR] Error getting PDF"));
            continue;
        }
        EXPECT_EQ(test::waitFor(f.storage->getPdf(c.path)), c.result);
        EXPECT_EQ(readAll(c.result), c.bytes);
    }
    EXPECT_EQ(readAll(foreign), "evil"); // left as it was
}

TEST(StorageService, SavingACopyFallsBackToDownloadsThenToTheTemporaryFolder)
{
    const struct Case {
        const char* name;
        // Cancelling and a failing dialog lead to the same place, since neither may cost the user
        // the copy; the log line tells them apart.
        ScriptedSaveDialog::Answer answer;
        bool downloadsBlocked;
        const char* where; // folder the copy lands in: chosen, downloads, temporary
        const char* logLine;
    } cases[] = {
        {"a chosen place", ScriptedSaveDialog::Answer::choose, false, "chosen", "[INFO] PDF saved through the save dialog: "},
        {"cancelled", ScriptedSaveDialog::Answer::cancel, false, "downloads",
         "[INFO] PDF save cancelled by user, falling back to defaults"},
        {"a failing dialog", ScriptedSaveDialog::Answer::fail, false, "downloads", "[INFO] PDF saved to documents directory: "},
        {"no Downloads folder possible", ScriptedSaveDialog::Answer::cancel, true, "temporary",
         "[INFO] PDF saved to temporary directory: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageFixture f;
        const QString own = makeFile(f.folders.documents + "/contracts/2025-06/Lale.pdf", 5, "Lale!");
        f.saveDialog.answer = c.answer;
        f.saveDialog.chosenPath = f.folders.elsewhere("seçilen.pdf");
        // A plain file of that name keeps the folder from being created, which forces the last
        // step to the temporary folder.
        if (c.downloadsBlocked)
            makeFile(f.folders.documents + "/Downloads", 1, "x"); // a file where the folder would go
        LogCapture log;
        const QString saved = test::waitFor(f.storage->savePdfToCustomLocation(own));
        // The fallback is a Downloads folder inside the documents folder, not the downloads folder
        // that the fixture sets up.
        const QString expected = QString(c.where) == "chosen"      ? f.saveDialog.chosenPath
                                 : QString(c.where) == "downloads" ? f.folders.documents + "/Downloads/Lale.pdf"
                                                                   : f.folders.temporary + "/Lale.pdf";
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(readAll(saved), "Lale!");
        // The dialog is asked once in each case, the failing one included, and is offered the
        // source file's name.
        EXPECT_EQ(f.saveDialog.asked, QStringList{"PDF'yi kaydet|Lale.pdf|pdf"});
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
    }
}

TEST(StorageService, SharingOpensTheFoldersOfTheFileAndAbsentPathsFail)
{
    StorageFixture f;
    const QString own = makeFile(f.folders.documents + "/contracts/2025-06/Lale.pdf", 5, "Lale!");
    test::waitFor(f.storage->sharePdf(own));
    ASSERT_EQ(f.opener.opened.size(), 1);
    // The folder that holds the file is opened, not the file itself.
    EXPECT_EQ(f.opener.opened.first(), QUrl::fromLocalFile(f.folders.documents + "/contracts/2025-06"));

    // Both calls end in the same exception for an absent path, so the log line is what tells which
    // of them was made.
    const struct {
        const char* name;
        std::function<void()> run;
        const char* logLine;
    } absent[] = {
        {"share", [&] { test::waitFor(f.storage->sharePdf(std::nullopt)); }, "[ERROR] Cannot share PDF: filePath is null"},
        {"save", [&] { test::waitFor(f.storage->savePdfToCustomLocation(std::nullopt)); },
         "[ERROR] Cannot save PDF to custom location: filePath is null"},
    };
    for (const auto& c : absent) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(ops_test::errorOf(c.run), "Exception: PDF path is null");
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
    }
}
