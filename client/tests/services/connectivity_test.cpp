/*
 * Drives two connectivity services through a scripted platform and checks their answers, signals
 * and log lines, then runs the system platform itself. The internet question is settled in two
 * steps: the connection kinds first, and a host look-up only when some kind other than none is
 * present. The helper instead keeps a flag fed by two sources, the platform's reports and the
 * reachability of a backend client it watches. What the fake should answer is set before the call
 * that reads it, and log captures and signal spies are in place before the events they must
 * record.
 */
#include "platform/core/connectivity_platform.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/connectivity_helper_service.h"
#include "services/connectivity_service.h"
#include "support/backend_testing.h"
#include "support/fake_connectivity.h"
#include "support/manual_timers.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <stdexcept>

namespace {

using K = ConnectionKind;

using test::FakeConnectivity;

TEST(ConnectivityServiceTest, InternetNeedsAConnectionKindAndAUsableAddress)
{
    struct Case {
        const char* name;
        QList<ConnectionKind> kinds;
        // Left empty, nothing is queued in the fake. The cases written that way which reach the
        // look-up expect success, so the fake's own answer must be a usable address.
        std::optional<HostLookupResult> lookup;
        bool expected;
        // Kept apart from the expected answer because false has two causes: without a kind the
        // service stops before the look-up, while a failed or empty look-up still leaves the host
        // in lookedUp.
        bool looksUp;
        const char* logLine;
    };
    // A none entry does not cancel a real kind beside it: {None, None} ends at the kinds, {None,
    // Ethernet} goes on to the look-up. Any real kind will do here, VPN and Bluetooth included,
    // which is wider than the helper's flag further down.
    const Case cases[] = {
        {"no kinds", {}, {}, false, false, "[WARNING] No network connectivity detected"},
        {"only none", {K::None, K::None}, {}, false, false, "[WARNING] No network connectivity detected"},
        {"wifi", {K::Wifi}, {}, true, true, "[INFO] Internet access verified"},
        {"vpn alone still looks up", {K::Vpn}, {}, true, true, "[INFO] Internet access verified"},
        {"bluetooth alone still looks up", {K::Bluetooth}, {}, true, true, "[INFO] Internet access verified"},
        {"none beside ethernet", {K::None, K::Ethernet}, {}, true, true, "[INFO] Internet access verified"},
        {"look-up fails", {K::Ethernet}, FakeConnectivity::socketFailure(), false, true,
         "[WARNING] No internet access - SocketException: Host not found"},
        {"no address", {K::Wifi}, HostLookupResult{}, false, true,
         "[WARNING] Internet lookup succeeded but no valid address"},
        {"first address empty", {K::Wifi}, HostLookupResult{{QHostAddress()}, {}, {}}, false, true,
         "[WARNING] Internet lookup succeeded but no valid address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnectivity platform;
        platform.kinds = c.kinds;
        if (c.lookup)
            platform.lookups.push_back(*c.lookup);
        ConnectivityService service(platform, QStringLiteral("backend.local"));
        LogCapture log;
        EXPECT_EQ(test::waitFor(service.hasInternetConnection()), c.expected);
        // One entry shows that the service asked exactly once, and for the host given to its
        // constructor.
        EXPECT_EQ(platform.lookedUp, c.looksUp ? QStringList{"backend.local"} : QStringList{});
        // The whole list is compared, so a second log line would fail the case too.
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.logLine)});
    }
}

// The failure has to be turned into an answer inside the service. If it came out through waitFor
// as an exception, the test would end before the log is looked at.
TEST(ConnectivityServiceTest, PlatformFailureAnswersFalse)
{
    FakeConnectivity platform;
    platform.failCheck = true;
    ConnectivityService service(platform, QStringLiteral("h"));
    LogCapture log;
    EXPECT_FALSE(test::waitFor(service.hasInternetConnection()));
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR] Error checking connectivity")));
}

TEST(ConnectivityServiceTest, StabilityNeedsOneOfTwoChecksHalfASecondApart)
{
    struct Case {
        const char* name;
        // Used up in order, one for each check, so "second passes" means a failed first check
        // followed by a good one.
        std::vector<HostLookupResult> lookups;
        bool stable;
        const char* logLine;
    };
    const Case cases[] = {
        {"second passes", {FakeConnectivity::socketFailure(), FakeConnectivity::resolved()}, true,
         "[INFO] Internet connection is stable (1/2 checks passed)"},
        {"both pass", {FakeConnectivity::resolved(), FakeConnectivity::resolved()}, true,
         "[INFO] Internet connection is stable (2/2 checks passed)"},
        {"both fail", {FakeConnectivity::socketFailure(), FakeConnectivity::socketFailure()}, false,
         "[WARNING] Internet connection is unstable (0/2 checks passed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnectivity platform;
        platform.lookups.assign(c.lookups.begin(), c.lookups.end());
        ConnectivityService service(platform, QStringLiteral("h"));
        LogCapture log;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(test::waitFor(service.isInternetStable()), c.stable);
        // Holds for "both pass" as well: a good first check does not cut the pause short. There is
        // only a lower bound, so a slow machine cannot fail it.
        EXPECT_GE(elapsed.elapsed(), 500);
        EXPECT_EQ(platform.lookedUp.size(), 2);
        // Only the closing summary is compared; what the single checks log before it is left open.
        EXPECT_EQ(log.lines().last(), QString::fromUtf8(c.logLine)) << log.lines().join("\n").toStdString();
    }
}

// Lists are compared with their order. Of the five reports, {Wifi}, {Wifi, Vpn} and {Vpn, Wifi}
// are signalled and the two exact repeats are dropped, which makes three. The very first report
// counts as a change.
TEST(ConnectivityServiceTest, ChangeStreamLeavesOutRepeatedLists)
{
    FakeConnectivity platform;
    ConnectivityService service(platform, QStringLiteral("h"));
    QSignalSpy spy(&service, &ConnectivityService::connectivityChanged);
    platform.report({K::Wifi});
    platform.report({K::Wifi});
    platform.report({K::Wifi, K::Vpn});
    platform.report({K::Vpn, K::Wifi});
    platform.report({K::Vpn, K::Wifi});
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy.at(2).at(0).value<QList<ConnectionKind>>(), (QList<ConnectionKind>{K::Vpn, K::Wifi}));
}

TEST(ConnectivityHelperTest, FlagCountsOnlyWifiMobileAndEthernet)
{
    struct Case {
        QList<ConnectionKind> kinds;
        bool connected;
    };
    // One counting kind in the list is enough, so {Vpn, Mobile} is connected while {Vpn} alone is
    // not.
    const Case cases[] = {
        {{K::Wifi}, true},      {{K::Mobile}, true},         {{K::Ethernet}, true},
        {{K::Vpn}, false},      {{K::Bluetooth}, false},     {{K::Other}, false},
        {{K::None}, false},     {{}, false},                 {{K::Vpn, K::Mobile}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.connected));
        FakeConnectivity platform;
        platform.kinds = c.kinds;
        ConnectivityHelperService helper(platform);
        // The flag is already true before this call, so the false cases are only meaningful once
        // initialize has finished.
        test::waitFor(helper.initialize());
        EXPECT_EQ(helper.isConnected(), c.connected);
    }
}

TEST(ConnectivityHelperTest, FollowsChangesAndIgnoresRepeats)
{
    FakeConnectivity platform;
    platform.kinds = {K::Ethernet};
    ConnectivityHelperService helper(platform);
    EXPECT_TRUE(helper.isConnected()); // before initialize
    // Attached before initialize so that a signal sent during the start would be seen. Ethernet
    // agrees with the flag's first value, hence none is expected.
    QSignalSpy spy(&helper, &ConnectivityHelperService::connectedChanged);
    LogCapture log;
    test::waitFor(helper.initialize());
    EXPECT_EQ(log.lines(), QStringList{"[INFO] ConnectivityHelperService initialized"});
    EXPECT_EQ(spy.size(), 0);

    log.clear();
    platform.report({K::Vpn});
    EXPECT_FALSE(helper.isConnected());
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] Internet connection status changed: Disconnected",
                                        "[WARNING] Internet connection lost"}));

    log.clear();
    // These lists differ from each other and from {Vpn}, yet the flag stays false. Repeats are
    // judged by the flag, not by the list, unlike in connectivityChanged.
    platform.report({K::Bluetooth});
    platform.report({K::None});
    EXPECT_TRUE(log.lines().isEmpty());

    platform.report({K::Wifi});
    EXPECT_TRUE(helper.isConnected());
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] Internet connection status changed: Connected",
                                        "[INFO] Internet connection restored"}));
    // Four reports, two signals: {Vpn} turned the flag off and {Wifi} turned it on.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_EQ(spy.at(1).at(0).toBool(), true);
}

// The device keeps its network while the backend goes away: the first
// request that gets no answer makes the program offline, a refusal does not,
// and the probe finds the backend back by itself, which makes it online again.
TEST(ConnectivityHelperTest, ABackendThatDoesNotAnswerReadsAsOfflineUntilItsProbeFindsItBack)
{
    backend::testing::TestBackend server;
    BackendClient client(server.baseUrl(), QString::fromLatin1(server.anonKey()), {false, false});
    test::ManualTimers probes;
    // Installed before the first request, so that a probe started by a lost request lands in this
    // set and runs only when the test fires it.
    client.reachability().setTimers(probes.factory());
    FakeConnectivity platform;
    ConnectivityHelperService helper(platform);
    // The helper watches an object owned by the client. The client is declared first and is
    // therefore destroyed after the helper.
    helper.watchBackend(client.reachability());
    test::waitFor(helper.initialize());
    QSignalSpy spy(&helper, &ConnectivityHelperService::connectedChanged);
    // Answers the HTTP status, or 0 when no answer came; no HTTP reply carries the status 0.
    auto get = [&](const QString& path) {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        try {
            return test::waitFor(client.send(request)).status;
        } catch (const NetworkException& e) {
            EXPECT_EQ(e.toString(), NoAnswerText::unreachable);
            return 0;
        }
    };

    EXPECT_EQ(get(QStringLiteral("/rest/v1/no_such_table")), 404); // a refusal is an answer
    EXPECT_TRUE(helper.isConnected());
    EXPECT_EQ(probes.active(), 0);

    server.stop();
    EXPECT_EQ(get(QStringLiteral("/rest/v1/buildings")), 0);
    EXPECT_FALSE(client.reachability().isReachable());
    EXPECT_FALSE(helper.isConnected());
    ASSERT_EQ(probes.active(), 1); // the probe waits for its turn

    server.restart();
    // Fired again on each pass, because a probe may run before the restarted server accepts
    // connections and then has to take another turn. qWaitFor handles events between the passes,
    // which lets the replies arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        probes.fireAll();
        return helper.isConnected();
    }, test::kPatienceMs));
    EXPECT_EQ(probes.active(), 0);
    // The device's kinds never change here, so both signals come from the backend, and probes that
    // fail in between add none.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_EQ(spy.at(1).at(0).toBool(), true);
}

// An unknown state is not reported as offline: initialize ends normally, logs the error and keeps
// the flag's first value.
TEST(ConnectivityHelperTest, FailedStartLeavesTheFlagTrue)
{
    FakeConnectivity platform;
    platform.failCheck = true;
    ConnectivityHelperService helper(platform);
    LogCapture log;
    test::waitFor(helper.initialize());
    EXPECT_TRUE(helper.isConnected());
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR] Error initializing ConnectivityHelperService")));
}

TEST(SystemConnectivityTest, InterfacesThatAreDownOrLoopbackDoNotCount)
{
    using I = QNetworkInterface;
    // An interface needs both flags to count; the Ethernet case with IsUp alone gives none.
    const auto upRunning = I::InterfaceFlags(I::IsUp | I::IsRunning);
    struct Case {
        QList<SystemConnectivityPlatform::InterfaceState> interfaces;
        QList<ConnectionKind> kinds;
    };
    // No usable interface gives {None}, not an empty list. Two Ethernet interfaces merge into one
    // kind, and the result has its own order: Virtual listed before Wifi still comes out as {Wifi,
    // Vpn}.
    const Case cases[] = {
        {{}, {K::None}},
        {{{upRunning | I::IsLoopBack, I::Loopback}}, {K::None}},
        {{{I::InterfaceFlags(I::IsUp), I::Ethernet}}, {K::None}},
        {{{upRunning, I::Ethernet}, {upRunning, I::Ethernet}}, {K::Ethernet}},
        {{{upRunning, I::Virtual}, {upRunning, I::Wifi}}, {K::Wifi, K::Vpn}},
        {{{upRunning, I::Ppp}}, {K::Mobile}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemConnectivityPlatform::kindsFromInterfaces(c.interfaces), c.kinds);
}

TEST(SystemConnectivityTest, LooksUpNamesThroughTheSystemResolver)
{
    SystemConnectivityPlatform platform;
    const HostLookupResult local = test::waitFor(platform.lookupHost(QStringLiteral("localhost")));
    EXPECT_EQ(local.failure, HostLookupResult::Failure::None);
    ASSERT_FALSE(local.addresses.isEmpty());
    // The resolver may put the IPv4 or the IPv6 loopback address first, so the property is checked
    // and not one address.
    EXPECT_TRUE(local.addresses.first().isLoopback());
    const HostLookupResult literal = test::waitFor(platform.lookupHost(QStringLiteral("127.0.0.1")));
    ASSERT_EQ(literal.addresses.size(), 1);
    EXPECT_EQ(literal.addresses.first(), QHostAddress(QHostAddress::LocalHost));
}

} // namespace
