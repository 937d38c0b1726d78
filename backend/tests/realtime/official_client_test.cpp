// The realtime socket as the hosted service's own JavaScript client speaks
// it. The client comes from the npm registry into a folder of the build
// (never into the repository) the first time a test needs it, exactly as
// js-client/package-lock.json names it: every package at its version, its
// bytes checked against the lock's hash, no install scripts run.
#include "rest/rest_fixture.h"
#include "support/backend_testing.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Holds package.json and the lock file in the source tree. It is only read from; installClient()
// copies both files to clientDir() and installs there.
QString lockDir() { return QStringLiteral(QORIN_BACKEND_TEST_DIR "/realtime/js-client"); }

QString clientDir() { return QStringLiteral(QORIN_JS_CLIENT_DIR); }

// An exitCode of -1 stands for a program that crashed or was killed, so a comparison with 0 covers
// those as well.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end while the event loop turns.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tells the scripts where the client was installed, as they live in the source tree and not
    // beside it.
    env.insert(QStringLiteral("QORIN_JS_CLIENT_DIR"), clientDir());
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started never emits finished, so the error signal has to end the
    // loop too; the timer covers one that hangs.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    ProgramRun run;
    // Still running here means that the timer or an error ended the loop. Killing and waiting lets
    // the output be read below and keeps the process from outliving this function.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "timed out; ";
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    // Appended, so that a timeout note set above stays in front.
    run.err += process.readAllStandardError() + process.errorString().toUtf8();
    return run;
}

// Installs the client once per build folder; other test processes wait on the lock.
QString installClient()
{
    // Returns an empty string on success and the reason otherwise. The folder must exist first,
    // because the lock file lies inside it.
    QDir().mkpath(clientDir());
    QLockFile lock(clientDir() + QStringLiteral("/.install.lock"));
    // Zero turns off expiry by age. Qt otherwise treats a lock as stale after 30 seconds, while an
    // install may take up to 280, and a second process could then start installing into the same
    // folder.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return QStringLiteral("cannot lock the client folder");
    QByteArray wanted;
    for (const char* name : {"package.json", "package-lock.json"}) {
        QFile from(lockDir() + QLatin1Char('/') + QLatin1String(name));
        if (!from.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + from.fileName();
        const QByteArray text = from.readAll();
        // Both files joined become the content of the marker, so a change in either one leads to a
        // new install.
        wanted += text;
        QFile to(clientDir() + QLatin1Char('/') + QLatin1String(name));
        if (to.open(QIODevice::ReadOnly) && to.readAll() == text)
            continue;
        // The file may still be open for reading from the comparison above, and an open file
        // cannot be opened again for writing.
        to.close();
        if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate) || to.write(text) != text.size())
            return QStringLiteral("cannot write ") + to.fileName();
    }
    const QString marker = clientDir() + QStringLiteral("/.installed");
    QFile done(marker);
    // The marker is written after npm has succeeded, so a failed or interrupted install is run
    // again the next time.
    if (done.open(QIODevice::ReadOnly) && done.readAll() == wanted)
        return {};
    done.close();
    // npm ci installs exactly what the lock file lists and fails if package.json disagrees with
    // it, which is why both files are copied first.
    const ProgramRun npm = runProgram(QStringLiteral("npm"),
                                      {QStringLiteral("ci"), QStringLiteral("--ignore-scripts"), QStringLiteral("--no-audit"),
                                       QStringLiteral("--no-fund"), QStringLiteral("--loglevel=error"),
                                       QStringLiteral("--prefix"), clientDir()},
                                      280000);
    if (npm.exitCode != 0)
        return QStringLiteral("npm ci failed: ") + QString::fromUtf8(npm.err);
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate) || done.write(wanted) != wanted.size())
        return QStringLiteral("cannot write ") + marker;
    return {};
}

} // namespace

TEST(RealtimeOfficialClient, ABroadcastComesBackToItsSenderExactlyWhenItJoinedWithSelf)
{
    // Comes before the backend, so a failed install ends the test without starting one.
    const QString installFailure = installClient();
    ASSERT_TRUE(installFailure.isEmpty()) << installFailure.toStdString();
    TestBackend backend;
    const Session manager = backend.signIn(backend.createUser("manager"));
    const struct {
        const char* vsn;
        bool self;
    } cases[] = {{"1.0.0", true}, {"2.0.0", true}, {"1.0.0", false}, {"2.0.0", false}};
    // Numbers the rooms room-1 to room-4, one per case, so a late broadcast from one case cannot
    // be heard in the next.
    int n = 0;
    for (const auto& c : cases) {
        const QString label = QStringLiteral("vsn %1, self %2").arg(QLatin1String(c.vsn)).arg(c.self);
        const ProgramRun run = runProgram(
            QStringLiteral("node"),
            {QStringLiteral(QORIN_BACKEND_TEST_DIR "/realtime/official_client_broadcast.mjs"), backend.baseUrl(),
             QString::fromUtf8(backend.anonKey()), QString::fromUtf8(manager.accessToken),
             QStringLiteral("room-%1").arg(++n), QString::fromLatin1(c.vsn),
             c.self ? QStringLiteral("true") : QStringLiteral("false")},
            60000);
        ASSERT_EQ(run.exitCode, 0) << label.toStdString() << ": " << run.out.toStdString() << run.err.toStdString();
        // The result is the last line of the output, so the script may print others before it.
        // Trimming first matters: with a trailing newline the last part of the split would be
        // empty.
        const QJsonObject result = QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();
        EXPECT_EQ(result["sendStatus"].toString(), "ok") << label.toStdString();
        // Expected in all four cases. It shows that the broadcast did go out, so a sender that
        // hears nothing is due to self being off and not to a lost message.
        EXPECT_TRUE(result["listenerHeard"].toBool()) << label.toStdString();
        EXPECT_EQ(result["senderHeardItself"].toBool(), c.self) << label.toStdString();
        if (c.self) {
            const QJsonObject received = result["received"].toObject();
            EXPECT_EQ(received["event"].toString(), "ping") << label.toStdString();
            EXPECT_EQ(received["payload"].toObject(), (QJsonObject{{"n", 1}, {"place", "Kadıköy"}})) << label.toStdString();
        }
    }
}

// One run of the script exercises sign-in, storage, queries and realtime, and prints one JSON
// object with an entry per check. The table below holds the expected entries, and the database is
// read at the end to confirm what the client reported.
TEST(OfficialClient, AnAppOnTheHostedClientWorksUnchanged)
{
    const QString installFailure = installClient();
    ASSERT_TRUE(installFailure.isEmpty()) << installFailure.toStdString();
    TestBackend backend(restFixture());
    // a manager whose account was opened with his mobile number, and a building manager
    const TestUser manager = backend.createUser("manager", "05321234567@telefon.qorinasansor.app");
    const TestUser outsider = backend.createUser("buildingManager");
    // The account was created with the number in its form with a leading 0, while the script signs
    // in with the +90 form, so phoneSignIn holds only if the backend matches the two.
    const ProgramRun run = runProgram(
        QStringLiteral("node"),
        {QStringLiteral(QORIN_BACKEND_TEST_DIR "/realtime/official_client_protocols.mjs"), backend.baseUrl(),
         QString::fromUtf8(backend.anonKey()), QStringLiteral("+905321234567"), manager.password, outsider.email,
         outsider.password},
        90000);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject seen = QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();

    // Spaces, brackets and Turkish letters are deliberate parts of this key: it has to come
    // through URLs, JSON and the database unchanged. It is spelled out again in several expected
    // values below, so both must change together.
    const QString key = QStringLiteral("2025-06/Ağrı Şube sözleşmesi (İkinci).pdf");
    // Counted in bytes for the info check: 15 characters, of which ü takes two bytes in UTF-8,
    // make a size of 16.
    const QByteArray latest = "%PDF-1.4 güncel";
    const struct {
        const char* check;
        QByteArray expected;  // JSON
    } checks[] = {
        {"phoneSignIn", R"({"error":null,"signedIn":true})"},
        {"uploadBlob", R"({"error":null,"fullPath":"contracts/2025-06/Ağrı Şube sözleşmesi (İkinci).pdf",)"
                       R"("text":"%PDF-1.4 ilk","type":"application/pdf"})"},
        {"uploadAgain", R"({"status":409,"statusCode":"409","code":"KeyAlreadyExists","message":"The resource already exists"})"},
        {"updateBlob", R"("%PDF-1.4 güncel")"},
        {"signedUrl", R"({"status":200,"text":"%PDF-1.4 güncel"})"},
        {"signedDownload", R"("attachment; filename=Sozlesme%202025.pdf; filename*=UTF-8''Sozlesme%202025.pdf;")"},
        {"signedUrls", R"({"errors":[null,"Either the object does not exist or you do not have access to it"],)"
                       R"("firstText":"%PDF-1.4 güncel","secondUrl":null})"},
        {"info", R"({"error":null,"name":"2025-06/Ağrı Şube sözleşmesi (İkinci).pdf","size":)" +
                     QByteArray::number(latest.size()) + R"(,"contentType":"application/pdf"})"},
        {"exists", "[true,false]"},
        {"copyMove", R"({"copyError":null,"moveError":null,"copiedThere":false,"movedText":"%PDF-1.4 güncel"})"},
        {"signedUpload", R"({"error":null,"fullPath":"contracts/2025-09/İmzalı yükleme.pdf","text":"%PDF-1.4 bağlantıdan"})"},
        {"buckets", R"({"ids":["chat-files","contracts","elevator-photos","issue-photos","releases"],"issuePhotosPublic":true})"},
        {"rpcSingle", R"({"data":{"id":1,"name":"Ayşe"},"error":null})"},
        {"rpcMaybeSingle", R"({"data":null,"error":null})"},
        {"rpcGet", "5"},
        {"rpcHead", R"({"data":null,"count":2,"status":200})"},
        {"rpcGetWrite", R"("25006")"},
        {"jsonPaths", R"({"data":[{"id":3,"kind":"bakım","floor":7},{"id":1,"kind":"bakım","floor":3}],"error":null})"},
        {"textSearch", "[[1,3],[1]]"},
        {"csv", R"("id,name\n1,Ayşe\n5,\"Ece, \"\"Jr\"\"\"")"},
        {"updateCount", "2"},
        {"deleteCount", "1"},
        {"publicJoin", R"({"status":"SUBSCRIBED","message":null})"},
        {"privateJoin", R"({"status":"SUBSCRIBED","message":null})"},
        {"httpSend", R"({"sent":{"success":true},"payload":{"şehir":"İzmir"}})"},
        {"sendFallback", R"({"status":"ok","payload":{"n":2}})"},
        {"privateHttpSend", R"({"sent":{"success":true},"payload":{"n":3}})"},
        {"outsiderPrivateJoin", R"({"status":"CHANNEL_ERROR","message":)"
                                R"("Unauthorized: You do not have permissions to read from this Channel topic: ekip-İzmir"})"},
    };
    for (const auto& c : checks) {
        // QJsonDocument accepts just an object or array at the top, so the expected text is
        // wrapped: 5 is parsed as [5] and taken out again as its first element.
        const QJsonValue expected = QJsonDocument::fromJson("[" + c.expected + "]").array().at(0);
        // Text that does not parse gives Undefined, and so does a check missing from the script's
        // output. Without this line the two would compare as equal and the case would pass.
        ASSERT_FALSE(expected.isUndefined()) << c.check << ": the expected JSON does not parse";
        EXPECT_EQ(seen.value(QLatin1String(c.check)), expected)
            << c.check << ": " << QJsonDocument(QJsonArray{seen.value(QLatin1String(c.check))}).toJson().toStdString();
    }
    // what the app did is what the database holds
    EXPECT_EQ(backend.sql("SELECT string_agg(name, ',' ORDER BY name) FROM storage.objects WHERE bucket_id = 'contracts'")
                  .scalar(),
              (key + ",2025-08/Taşındı.pdf,2025-09/İmzalı yükleme.pdf").toUtf8());
    // The two rows are the ones that updateCount reported, read here straight from the table.
    EXPECT_EQ(backend.sql("SELECT count(*) FROM fx_people WHERE score = 9").scalar(), "2");
    EXPECT_EQ(backend.sql("SELECT qty FROM fx_codes WHERE code = 'y'").scalar(), "2");  // GET wrote nothing
}
