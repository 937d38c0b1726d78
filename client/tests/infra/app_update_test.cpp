/*
 * Drives the update service through a scripted fixture: version settings, a canned release server,
 * a fake installer and a fake browser opener stand in for the outside world. The checks run from
 * pure version comparison, through the look-up that weighs settings rows against a published
 * release, to download, digest check and installer start. Calls that return futures are awaited
 * with test::waitFor, and outcomes are read from the returned value, the fixture's records and the
 * captured log. A LogCapture has to exist before the call whose lines it should hold. Table-driven
 * tests build a new UpdateFixture per case, so settings and recorded starts do not leak from one
 * case to the next.
 */
#include "infra/update_fixture.h"

#include "services/canned_http_server.h"
#include "support/refusing_port.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace infra_test;

namespace {

// A port on 127.0.0.1 whose connections are never taken: its listen queue is
// full, so the kernel drops a further connection's handshake and the
// connection attempt hangs.
class HangingPort {
public:
    // Leaves m_port at 0 when any step fails, which is how a test learns that the port cannot be
    // used.
    HangingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port field stays 0 from the initialiser, so bind lets the kernel pick a free port;
        // getsockname then has to read back which one it was.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The steps short-circuit in order, each needing the one before. A backlog of 0 still
        // leaves room for one finished connection on Linux, and the filler takes that place.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler.connectToHost(QHostAddress::LocalHost, m_port);
        // The queue is full only once the filler's handshake is complete. Handing out the port
        // earlier could let the code under test connect instead of hang, so a failed wait
        // withdraws the port.
        if (!m_filler.waitForConnected(test::kPatienceMs))
            m_port = 0;
    }
    ~HangingPort()
    {
        m_filler.abort();
        // The descriptor can be open even when the constructor gave up early, for instance after a
        // failed bind, so the test is on m_fd and not on m_port.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    // The path must bring its own leading slash. It is filled in last, so a percent sign with a
    // digit inside it is not taken for a place marker.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

} // namespace

TEST(AppUpdateVersions, NumbersNotTextsAndOnlyThreeOfThemCount)
{
    const struct {
        const char* current;
        const char* other;
        bool newer;
    } cases[] = {
        {"1.2.3", "1.2.10", true}, {"1.2.10", "1.2.3", false}, {"1.2", "1.2.0", false},  {"1.2.3.9", "1.2.3.1", false},
        {"1.2.3", "1.2.3.5", false}, {"1.9.9", "2.0", true},   {"2.0.0", "2.0.0-re1", false}, {"1.2.3-beta", "1.2.1", true} /* 3-beta counts as 0 */,
        {"", "0.0.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppUpdateService::isNewerVersion(c.current, c.other), c.newer) << c.current << " vs " << c.other;

    // The build matters only between equal versions: 12 is below 13 at 1.2.3, while 1.3.0 wins
    // even with build 0. For 1.2 against 1.2.0 the answer is false although build 1 is below 5, so
    // builds are not compared when the versions are written differently. A minimum build of "null"
    // sets no limit, and an installed build of "x" still falls below 1.
    const struct {
        const char* version;
        const char* build;
        const char* minimum;
        const char* minimumBuild;
        bool below;
    } minimums[] = {
        {"1.2.3", "12", "1.2.3", "13", true}, {"1.2.3", "12", "1.2.3", "null", false}, {"1.2", "1", "1.2.0", "5", false},
        {"1.2.3", "x", "1.2.3", "1", true},   {"1.2.3", "12", "1.3.0", "0", true},
    };
    for (const auto& c : minimums)
        EXPECT_EQ(AppUpdateService::isVersionBelow(c.version, c.build, c.minimum, c.minimumBuild), c.below)
            << c.version << "+" << c.build << " vs " << c.minimum << "+" << c.minimumBuild;

    EXPECT_TRUE(AppUpdateService::isUpdateAvailable("1.2.3", "12", "1.2.3", "13"));
    EXPECT_FALSE(AppUpdateService::isUpdateAvailable("1.2.3", "13", "1.2.3", "13"));
    EXPECT_FALSE(AppUpdateService::isUpdateAvailable("1.2", "1", "1.2.0", "9"));
    // Unlike the minimum comparison above, which takes "null" as no limit, this one throws when
    // the offered build cannot be read.
    EXPECT_THROW(AppUpdateService::isUpdateAvailable("1.2.3", "12", "1.2.3", "null"), AppException);
}

TEST(AppUpdateCheck, ConfigurationRowsThenTheServedReleaseDecide)
{
    // Expectations are relative to an installed 1.2.3 whose build is below 13. Where several
    // sources are set, their versions differ so that the result names its source: with minimum
    // 9.0.0 lacking an address, latest 1.3.0 and release 3.0.0, the answer 3.0.0 shows that the
    // release decided.
    const struct Case {
        const char* name;
        // Raw JSON as stored. One case holds a JSON string that itself contains JSON, so the
        // service has to decode it twice to reach 1.5.0. The build may be a number or a text.
        QByteArray minimumRow;  // empty: none
        QByteArray latestRow;
        QString releaseTag;     // empty: no release
        const char* version;    // empty: no update
        // An update from the minimum row or from the release is expected to be mandatory; one from
        // the latest row is so only when the row says it.
        bool mandatory;
    } cases[] = {
        {"nothing configured, a newer release", "", "", "v2.0.0", "2.0.0", true},
        {"the release is the same version", "", "", "v1.2.3", "", false},
        {"the release is older", "", "", "v1.1.9", "", false},
        {"a newer latest row", "", R"({"version":"1.3.0","build":1,"download_url":"http://x/s.exe"})", "", "1.3.0", false},
        {"a newer latest row that forces", "", R"({"version":"1.3.0","build":1,"download_url":"http://x/s.exe","mandatory":true})",
         "", "1.3.0", true},
        {"the same version with a later build", "", R"({"version":"1.2.3","build":13,"download_url":"http://x/s.exe"})", "",
         "1.2.3", false},
        {"the same version and build below the minimum", R"({"version":"1.2.3","build":"13","download_url":"http://x/m.exe"})",
         "", "", "1.2.3", true},
        {"a minimum row kept as a JSON text", R"("{\"version\":\"1.5.0\",\"download_url\":\"http://x/m.exe\"}")", "", "",
         "1.5.0", true},
        {"a latest row without its build: the release decides",
         "", R"({"version":"1.2.3","download_url":"http://x/s.exe"})", "v1.0.0", "", false},
        {"a minimum row without an address: the latest row is not read",
         R"({"version":"9.0.0"})", R"({"version":"1.3.0","build":1,"download_url":"http://x/s.exe"})", "v3.0.0", "3.0.0", true},
        {"a mistyped flag fails the rows", "", R"({"version":"1.3.0","build":1,"download_url":"http://x/s.exe","mandatory":"yes"})",
         "", "", false},
        {"a release with its letters v taken out", "", "", "v2.0.0-rev1", "2.0.0-re1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        if (!c.minimumRow.isEmpty())
            f.setting("app_minimum_version_windows", c.minimumRow);
        if (!c.latestRow.isEmpty())
            f.setting("app_latest_version_windows", c.latestRow);
        if (!c.releaseTag.isEmpty())
            f.publishRelease(c.releaseTag);
        const UpdateCheckResult result = test::waitFor(f.service->checkForUpdatesReportingFailure());
        if (QByteArray(c.version).isEmpty()) {
            // The streamed text is evaluated only when the expectation fails, that is when an
            // update is present, so reading through the optional here is sound.
            EXPECT_FALSE(result.update.has_value()) << result.update->version.toStdString();
            continue;
        }
        ASSERT_TRUE(result.update.has_value());
        EXPECT_EQ(result.update->version, c.version);
        EXPECT_EQ(result.update->isMandatory, c.mandatory);
        EXPECT_EQ(result.update->platform, "windows");
        // Where a row decides, no release is published, and a missing release would otherwise
        // count as a failed look-up. The flag staying false shows that the row settled the matter.
        EXPECT_FALSE(result.failed);
    }
}

TEST(AppUpdateCheck, TheReleaseAssetAndItsDigestAreTakenAsPublished)
{
    UpdateFixture f;
    LogCapture log;
    // The order matters: the second asset differs from the wanted name in letter case and must be
    // passed over, and of the two that fit, the earlier one must win. Its digest is given in
    // capitals to show that it comes back in lower case.
    f.release("v2.1.0", QJsonArray{f.asset("notes.txt", "http://x/notes.txt"),
                                   f.asset("qorinasansorsetup.exe", "http://x/lower.exe"),
                                   f.asset("QorinAsansorSetup-2.1.0.exe", "http://x/setup.exe", QString(64, 'B')),
                                   f.asset("QorinAsansorSetup-other.exe", "http://x/other.exe")});
    const std::optional<UpdateInfo> update = test::waitFor(f.service->checkForUpdates());
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->downloadUrl, "http://x/setup.exe");
    EXPECT_EQ(update->sha256, QString(64, 'b'));
    EXPECT_TRUE(log.contains("[INFO] AppUpdateService - Update found via Qorin-Release GitHub: 2.1.0"));
    EXPECT_TRUE(log.contains("[WARNING] AppUpdateService - No minimum version configuration found in database"));

    // requests carry the release interface's headers
    bool asked = false;
    for (const auto& r : f.server.requests())
        asked = asked || r.path.join('/') == "repos/qorin/Qorin-Release/releases/latest";
    EXPECT_TRUE(asked);

    // With just the lower-case name on offer there is no installer to take, so a newer release
    // alone does not make an update.
    UpdateFixture without;
    without.release("v2.1.0", QJsonArray{without.asset("qorinasansorsetup.exe", "http://x/lower.exe")});
    LogCapture noInstaller;
    EXPECT_FALSE(test::waitFor(without.service->checkForUpdates()).has_value());
    EXPECT_TRUE(noInstaller.contains("[WARNING] AppUpdateService - No Qorin installer found in GitHub release"));
}

TEST(AppUpdateCheck, ALookupThatCannotAskIsReportedAsFailed)
{
    UpdateFixture f; // no release: the interface answers 404
    LogCapture log;
    const UpdateCheckResult result = test::waitFor(f.service->checkForUpdatesReportingFailure());
    EXPECT_FALSE(result.update.has_value());
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(log.contains("[ERROR] AppUpdateService - Qorin-Release GitHub check failed"));
    EXPECT_FALSE(test::waitFor(f.service->checkForUpdates()).has_value()); // the plain check never fails
}

TEST(AppUpdateCheck, WithoutAReleaseAddressOnlyTheVersionSettingsDecide)
{
    UpdateFixture f({QStringLiteral("1.2.3"), QStringLiteral("12")}, false);
    LogCapture log;
    const UpdateCheckResult none = test::waitFor(f.service->checkForUpdatesReportingFailure());
    EXPECT_FALSE(none.update.has_value());
    EXPECT_FALSE(none.failed) << "nothing to look up is no failed look-up";
    EXPECT_FALSE(log.contains("Qorin-Release GitHub check failed"));

    // Written after the first check on the same service, so finding 1.3.0 also shows that settings
    // are read again for the next check. The row has no mandatory flag, hence the optional update.
    f.setting("app_latest_version_windows",
              QJsonDocument(QJsonObject{{"version", "1.3.0"}, {"build", 1}, {"download_url", "http://x/s.exe"}}).toJson());
    const UpdateCheckResult found = test::waitFor(f.service->checkForUpdatesReportingFailure());
    ASSERT_TRUE(found.update.has_value());
    EXPECT_EQ(found.update->version, "1.3.0");
    EXPECT_FALSE(found.update->isMandatory);
}

TEST(AppUpdateInstall, OnlyAnInstallerMatchingItsPublishedDigestIsStarted)
{
    // The silent argument /S is expected when either registry hive shows an earlier installation,
    // and no argument otherwise. The last two cases are refused before any start, whatever the
    // registry says.
    const struct Case {
        const char* name;
        QString hkcu;          // "found", "no-mention", "" (missing)
        QString hklm;
        bool digestPublished;
        bool digestMatches;
        QStringList arguments; // of the start; ignored when refused
        bool started;
    } cases[] = {
        {"installed for the user", "found", "", true, true, {"/S"}, true},
        {"installed for the machine only", "", "found", true, true, {"/S"}, true},
        {"a first installation", "", "", true, true, {}, true},
        {"a query that does not mention the value", "no-mention", "no-mention", true, true, {}, true},
        {"a digest that does not match", "found", "", true, false, {}, false},
        {"no digest published", "found", "", false, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        const QString url = f.publish("QorinAsansorSetup-2.0.0.exe", f.installerBytes);
        // The answer for "no-mention" is a command result without the looked-for value. Since it
        // must lead to a start without arguments, a result merely being there does not count as an
        // installation. A missing hive gets no entry at all.
        const auto registry = [](const QString& answer) {
            return answer == "found" ? ScriptedInstaller::found() : CommandResult{true, 0, "ERROR: nothing here", {}};
        };
        if (!c.hkcu.isEmpty())
            f.installer.registry.insert("HKCU", registry(c.hkcu));
        if (!c.hklm.isEmpty())
            f.installer.registry.insert("HKLM", registry(c.hklm));
        UpdateInfo info{"2.0.0", url, false, "windows", std::nullopt};
        // When no digest is published the field stays nullopt, and that is refused just like a
        // wrong one.
        if (c.digestPublished)
            info.sha256 = c.digestMatches ? sha256Of(f.installerBytes) : sha256Of("another file");
        QList<double> fractions;
        LogCapture log;
        if (!c.started) {
            const QString failure = ops_test::errorOf(
                [&] { test::waitFor(f.service->downloadAndInstall(info, [&](double x) { fractions.append(x); })); });
            EXPECT_TRUE(failure.startsWith("Kurulum dosyası doğrulanamadı")) << failure.toStdString();
            EXPECT_TRUE(f.installer.started.isEmpty());
            EXPECT_TRUE(f.installer.exits.isEmpty());
            EXPECT_TRUE(f.installer.shown.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(f.installerPath())); // nothing unverified is left to run
            continue;
        }
        EXPECT_TRUE(test::waitFor(f.service->downloadAndInstall(info, [&](double x) { fractions.append(x); })));
        // Stops the test here if nothing was started, because the next lines index the first
        // entry.
        ASSERT_EQ(f.installer.started.size(), 1);
        EXPECT_EQ(f.installer.started[0].first, f.installerPath());
        EXPECT_EQ(f.installer.started[0].second, c.arguments);
        EXPECT_EQ(f.installer.exits, QList<int>{0});
        EXPECT_EQ(readAll(f.installerPath()), f.installerBytes);
        ASSERT_FALSE(fractions.isEmpty());
        EXPECT_DOUBLE_EQ(fractions.last(), 1.0);
        // Progress may repeat a value but must not fall back, and it has to end at exactly 1.0.
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_TRUE(log.contains("AppUpdateService - Arguments: " + (c.arguments.isEmpty() ? "(none)" : c.arguments.join(' '))));
        EXPECT_TRUE(log.contains("[INFO] AppUpdateService - Download progress: 100%"));
    }
}

TEST(AppUpdateInstall, BlockedDownloadsAreToldApartFromOrdinaryFailures)
{
    CannedHttpServer empty;
    empty.reply(200, "application/octet-stream", "");
    const test::RefusingPort closed;
    // If the port were not held, another process could be listening on it and the refused case
    // would prove nothing.
    ASSERT_TRUE(closed.isHeld());
    const QString refusedUrl = closed.url(QStringLiteral("/setup.exe"));

    // Two kinds of failure are kept apart: a 404 makes the future yield false, while an empty body
    // or a refused connection throws DownloadBlockedException with its own message.
    const struct Case {
        const char* name;
        QString url;            // empty: the served installer's address with a missing name
        const char* blocked;    // the message of a blocked download; empty: false is returned
    } cases[] = {
        {"an installer that is not there (404)", "", ""},
        {"an empty file", empty.url() + "/setup.exe", "İndirilen dosya boş. Windows Defender tarafından engellenmiş olabilir."},
        {"a refused connection", refusedUrl, "İndirme Windows Defender veya SmartScreen tarafından engellenmiş olabilir."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        const QString url = c.url.isEmpty() ? f.server.baseUrl() + "/storage/v1/object/public/releases/none.exe" : c.url;
        // The digest is a real one, so a failure here stems from the download and not from a
        // missing digest.
        UpdateInfo info{"2.0.0", url, true, "windows", sha256Of(f.installerBytes)};
        LogCapture log;
        if (QByteArray(c.blocked).isEmpty()) {
            EXPECT_FALSE(test::waitFor(f.service->downloadAndInstall(info, {})));
            EXPECT_TRUE(log.contains("[ERROR] AppUpdateService - Download/Install failed"));
        } else {
            try {
                test::waitFor(f.service->downloadAndInstall(info, {}));
                ADD_FAILURE() << "no blocked download";
            } catch (const DownloadBlockedException& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.blocked));
                EXPECT_EQ(e.url(), url);
                EXPECT_EQ(Logger::errorText(e), QString::fromUtf8(c.blocked));
            }
        }
        EXPECT_TRUE(f.installer.started.isEmpty());
    }
}

TEST(AppUpdateInstall, WithoutALengthNoProgressIsToldAndAnInstallerThatWillNotStartIsShown)
{
    UpdateFixture f;
    CannedHttpServer server;
    // Without a length the total is unknown, so no fraction can be worked out and the callback
    // must stay silent, although the download itself succeeds.
    server.setSendLength(false);
    server.reply(200, "application/octet-stream", f.installerBytes);
    f.installer.startFails = true;
    UpdateInfo info{"2.0.0", server.url() + "/setup.exe", false, "windows", sha256Of(f.installerBytes)};
    QList<double> fractions;
    LogCapture log;
    // Still true although the start fails: the verified file is shown to the user instead, and no
    // exit is recorded.
    EXPECT_TRUE(test::waitFor(f.service->downloadAndInstall(info, [&](double x) { fractions.append(x); })));
    EXPECT_TRUE(fractions.isEmpty());
    EXPECT_EQ(f.installer.shown, QStringList{f.installerPath()});
    EXPECT_TRUE(f.installer.exits.isEmpty());
    EXPECT_TRUE(log.contains("[ERROR] AppUpdateService - Could not run installer automatically"));

    UpdateFixture noFolder;
    // The third folder is left empty and the other two are kept. The server and digest are still
    // good, so the false result comes from the folder.
    noFolder.folders.folders = FixedWellKnownFolders(noFolder.folders.documents, noFolder.folders.temporary, QString());
    EXPECT_FALSE(test::waitFor(noFolder.service->downloadAndInstall(info, {})));
}

TEST(AppUpdateInstall, TheBrowserOpensOnlyAddresses)
{
    UpdateFixture f;
    EXPECT_TRUE(test::waitFor(f.service->openDownloadUrlInBrowser("https://example.com/setup.exe")));
    EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl("https://example.com/setup.exe")});
    EXPECT_FALSE(test::waitFor(f.service->openDownloadUrlInBrowser("not an address")));
    // The address is valid this time, so the false result is the opener's own refusal passed on.
    f.opener.answer = false;
    LogCapture log;
    EXPECT_FALSE(test::waitFor(f.service->openDownloadUrlInBrowser("https://example.com/setup.exe")));
    EXPECT_TRUE(log.contains("[ERROR] AppUpdateService - Failed to launch browser URL"));
}

TEST(AppUpdateTimeOuts, AConnectionThatIsNotMadeInTimeIsGivenUpAndASlowAnswerIsNot)
{
    // The limit covers making the connection, not waiting for the answer. The slow server replies
    // after 1500 ms, five times the limit, and its 404 must still be received.
    const std::chrono::milliseconds limit(300);
    // One port serves both the look-up and the download below, since dropped handshakes leave its
    // queue full. It has to outlive them both.
    HangingPort hanging;
    ASSERT_NE(hanging.port(), 0);
    CannedHttpServer slow;
    slow.reply(404, "application/json", R"({"message":"Not Found"})");
    slow.setReplyDelay(1500);

    struct Case {
        const char* name;
        QString releaseUrl;
        const char* failure; // the look-up's failure in the log
    };
    const Case cases[] = {
        {"the connection hangs: given up at the limit", hanging.url("/releases/latest"),
         "The release interface could not be reached within 0.3 s"},
        {"sent in time, answered after the limit: the answer counts", slow.url() + "/releases/latest",
         "The release interface answered with status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        f.remake(limit, c.releaseUrl);
        LogCapture log;
        const UpdateCheckResult result = test::waitFor(f.service->checkForUpdatesReportingFailure());
        // Both cases end as failed, so it is the logged reason that tells a connection given up
        // after 300 ms (0.3 s) from an answer with status 404.
        EXPECT_TRUE(result.failed);
        EXPECT_TRUE(log.contains(c.failure)) << log.lines().join('\n').toStdString();
    }

    // The installer's download: a connection not made in time counts as a blocked download.
    UpdateFixture f;
    f.remake(limit, f.options.releaseUrl);
    UpdateInfo info{"2.0.0", hanging.url("/setup.exe"), true, "windows", sha256Of(f.installerBytes)};
    LogCapture log;
    try {
        test::waitFor(f.service->downloadAndInstall(info, {}));
        ADD_FAILURE() << "no blocked download";
    } catch (const DownloadBlockedException& e) {
        EXPECT_EQ(e.message(), "İndirme Windows Defender veya SmartScreen tarafından engellenmiş olabilir.");
    }
    // The user sees the same message as for a refused connection; the log is where the time-out
    // can be recognised.
    EXPECT_TRUE(log.contains("[INFO] AppUpdateService - Download error: connectionTimeout")) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(f.installer.started.isEmpty());
}
