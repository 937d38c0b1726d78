#include "realtime/realtime_fixture.h"

#include "components/global_error_dialog.h"
#include "components/realtime_error_presenter.h"
#include "services/core/auth_client.h"
#include "services/core/backend_errors.h"
#include "services/realtime_connection_manager.h"
#include "support/fake_connectivity.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace realtime_test;
using test::FakeConnectivity;
using K = ConnectionKind;

namespace {

constexpr double kScale = 0.01; // 1 s of the supervisor is 10 ms here

// The overlay as the supervisor asks for it.
class RecordingPresenter : public IRealtimeErrorPresenter {
public:
    bool hasContext() const override { return true; }
    void showRealtimeError(const QString& message, std::function<void()> onRetry) override
    {
        messages.append(message);
        retry = std::move(onRetry);
    }
    QStringList messages;
    std::function<void()> retry;
};

struct Supervised {
    FakeConnectivity connectivity;
    AppLifecycleSource lifecycle;
    std::unique_ptr<RealtimeConnectionManager> manager;
    std::shared_ptr<RecordingPresenter> overlay = std::make_shared<RecordingPresenter>();

    explicit Supervised(AuthClient* auth = nullptr, double scale = kScale)
    {
        RealtimeConnectionManagerOptions options;
        options.connectivity = &connectivity;
        options.lookupHost = QStringLiteral("backend.local");
        options.lifecycle = &lifecycle;
        options.auth = auth;
        options.timerScale = scale;
        manager = std::make_unique<RealtimeConnectionManager>(options);
        manager->setViewContext(overlay);
        spinFor(20); // the first connectivity check
    }
    void error(const QString& channel, const QString& text) { test::waitFor(manager->handleError(channel, RealtimeError::of(text))); }
};

// A channel owner whose re-creation the test watches: each run is noted with
// the time since the start; it fails while told to.
struct Owner {
    QElapsedTimer clock;
    QList<qint64> runs;
    bool failing = false;
    Owner() { clock.start(); }
    std::function<void()> recreate()
    {
        return [this] {
            runs.append(clock.elapsed());
            if (failing)
                throw AppException(QStringLiteral("channel could not be made"));
        };
    }
};

QStringList linesWith(const LogCapture& log, const QString& fragment)
{
    QStringList out;
    for (const QString& line : log.lines())
        if (line.contains(fragment))
            out.append(line);
    return out;
}

} // namespace

TEST(RealtimeConnectionManager, TellsCurableExpiredAndOtherErrorsApart)
{
    enum Kind { Curable, Expired, Other };
    const QString subscribeFailure = QStringLiteral("RealtimeSubscribeException(status: channelError, details: %1)");
    const QString m1 = "Gerçek zamanlı güncellemeler geçici olarak kesintide. Sayfa yenilenerek devam edebilirsiniz.";
    const QString m2 = "Bağlantı beklenmedik şekilde kesildi. Otomatik olarak yeniden bağlanmaya çalışılıyor.";
    const QString m3 = "Bağlantı problemi yaşanıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.";
    const struct Case {
        const char* name;
        RealtimeError error;
        Kind kind;
        QString message;
    } cases[] = {
        {"a lost socket", RealtimeError::of(subscribeFailure.arg("WebSocket closed (code 1006)")), Curable, m1},
        {"an unexpected close", RealtimeError::of(QStringLiteral("WebSocketChannelException: 1005")), Curable, m2},
        {"a time-out", RealtimeError::of(QStringLiteral("TimeoutException after 0:00:10")), Curable, m3},
        {"network words in any case", RealtimeError::of(QStringLiteral("NETWORK is unreachable")), Curable, m3},
        {"a token that ran out", RealtimeError::of(subscribeFailure.arg("Token has expired 12 seconds ago")), Expired, m1},
        {"JWT expired", RealtimeError::of(QStringLiteral("JWT expired")), Expired, m3},
        {"an invalid JWT over the socket", RealtimeError::of(subscribeFailure.arg("Invalid JWT Token")), Expired, m1},
        {"a subscription refused over its token", RealtimeError::of(subscribeFailure.arg("bad jwt claims")), Expired, m1},
        {"a query refused over its token",
         RealtimeError::of(PostgrestException("token refused", "PGRST301", {}, {}, 401)), Expired, m3},
        {"a permission failure", RealtimeError::of(QStringLiteral("permission denied for table buildings")), Other, m3},
        {"no error at all", RealtimeError::none(), Other, m3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RealtimeConnectionManager::isJwtExpirationError(c.error), c.kind == Expired);
        EXPECT_EQ(RealtimeConnectionManager::shouldAttemptReconnection(c.error), c.kind == Curable);
        EXPECT_EQ(RealtimeConnectionManager::userMessageFor(c.error), c.message);
    }
}

TEST(RealtimeConnectionManager, BacksOffOneFourEightSixteenThirtyTwoSecondsThenStopsUntilReset)
{
    Supervised s;
    Owner owner;
    owner.failing = true;
    s.manager->registerChannel("maintenances_stream", owner.recreate());
    LogCapture log;
    s.error("maintenances_stream", "RealtimeSubscribeException(status: channelError, details: WebSocket closed (code 1006))");
    ASSERT_TRUE(spinUntil([&] { return owner.runs.size() == 5; }, 30000));
    spinFor(int(64 * 1000 * kScale)); // room for a sixth that must not come
    EXPECT_EQ(owner.runs.size(), 5);

    EXPECT_EQ(linesWith(log, "Scheduling reconnection for"),
              (QStringList{"[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 1) in 1s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 2) in 4s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 3) in 8s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 4) in 16s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 5) in 32s"}));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Fast reconnection for maintenances_stream (app active, network available)"));
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - Max reconnection attempts reached for maintenances_stream"));
    EXPECT_EQ(linesWith(log, "[ERROR] RealtimeConnectionManager - Reconnection failed for maintenances_stream").size(), 5);
    // each wait at least as long as its step of the back-off
    const qint64 steps[] = {1, 4, 8, 16, 32};
    qint64 before = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(owner.runs[i] - before, qint64(steps[i] * 1000 * kScale) - 1) << "attempt " << i + 1;
        before = owner.runs[i];
    }

    // used up: a new error schedules nothing and shows nothing
    log.clear();
    s.error("maintenances_stream", "WebSocket closed (code 1006)");
    spinFor(50);
    EXPECT_EQ(owner.runs.size(), 5);
    EXPECT_TRUE(s.overlay->messages.isEmpty());
    EXPECT_TRUE(log.contains("Max reconnection attempts reached for maintenances_stream"));

    // the overlay's retry resets the count and tries at once
    owner.failing = false;
    s.manager->forceReconnectAll();
    EXPECT_EQ(owner.runs.size(), 6);
    EXPECT_EQ(s.manager->attemptCount(), 0);
    EXPECT_FALSE(s.manager->isReconnecting());
}

TEST(RealtimeConnectionManager, ASecondErrorWhileOneIsPendingIsRefusedWithoutOverlay)
{
    Supervised s;
    Owner buildings;
    Owner customers;
    s.manager->registerChannel("buildings_channel", buildings.recreate());
    s.manager->registerChannel("customers_profiles", customers.recreate());
    LogCapture log;
    s.error("buildings_channel", "WebSocket closed (code 1006)");
    s.error("customers_profiles", "WebSocket closed (code 1006)");
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - Max reconnection attempts reached for customers_profiles"));
    ASSERT_TRUE(spinUntil([&] { return buildings.runs.size() == 1; }));
    spinFor(50);
    EXPECT_TRUE(customers.runs.isEmpty());
    EXPECT_TRUE(s.overlay->messages.isEmpty());
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Successfully reconnected buildings_channel"));
}

TEST(RealtimeConnectionManager, ErrorsItCannotCureShowTheOverlayWithRetry)
{
    const struct Case {
        const char* name;
        QList<ConnectionKind> kinds;
        QString error;
        QString message;
        const char* logLine;
    } cases[] = {
        {"an error of another kind", {K::Wifi}, "permission denied for table buildings",
         "Bağlantı problemi yaşanıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.",
         "[WARNING] RealtimeConnectionManager - Showing user error for: permission denied for table buildings"},
        {"no network", {K::None}, "WebSocket closed (code 1005)",
         "Bağlantı beklenmedik şekilde kesildi. Otomatik olarak yeniden bağlanmaya çalışılıyor.",
         "[WARNING] RealtimeConnectionManager - No network connectivity, not attempting reconnection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Supervised s;
        s.connectivity.kinds = c.kinds;
        Owner owner;
        s.manager->registerChannel("notifications_stream", owner.recreate());
        LogCapture log;
        s.error("notifications_stream", c.error);
        EXPECT_EQ(s.overlay->messages, QStringList{c.message});
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
        spinFor(50);
        EXPECT_TRUE(owner.runs.isEmpty());

        s.connectivity.kinds = {K::Wifi};
        test::waitFor(s.manager->resumeConnections()); // brings the network flag back
        spinFor(30);
        owner.runs.clear();
        ASSERT_TRUE(s.overlay->retry);
        s.overlay->retry();
        EXPECT_EQ(owner.runs.size(), 1);
        EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Force reconnecting all channels"));
    }
}

TEST(RealtimeConnectionManager, WithoutAViewContextOnlyWarns)
{
    Supervised s;
    s.manager->setViewContext(nullptr);
    LogCapture log;
    s.error("technician_notes_stream", "permission denied");
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - No context available for showing error dialog"));
    EXPECT_TRUE(s.overlay->messages.isEmpty());

    // a presenter whose view has gone counts as none
    s.manager->setViewContext(std::make_shared<RealtimeErrorOverlayPresenter>(nullptr));
    log.clear();
    s.error("technician_notes_stream", "permission denied");
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - No context available for showing error dialog"));
}

TEST(RealtimeConnectionManager, TheOverlayIsTheProgramsOneErrorCardAndItsRetryReconnects)
{
    GlobalErrorDialog::setTiming(5000, 20);
    QWidget window;
    window.resize(800, 600);
    window.show();
    Supervised s;
    s.manager->setViewContext(std::make_shared<RealtimeErrorOverlayPresenter>(&window));
    Owner owner;
    s.manager->registerChannel("chat_presence", owner.recreate());

    s.connectivity.report({K::None});
    s.error("chat_presence", "RealtimeSubscribeException(status: channelError, details: WebSocket closed (code 1006))");
    RealtimeErrorOverlay* overlay = GlobalErrorDialog::current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->message(),
              "Gerçek zamanlı güncellemeler geçici olarak kesintide. Sayfa yenilenerek devam edebilirsiniz.");
    s.error("chat_presence", "permission denied");
    EXPECT_EQ(GlobalErrorDialog::current(), overlay); // one at a time

    s.connectivity.report({K::Wifi});
    QTest::mouseClick(overlay->findChild<QPushButton*>("overlayRetry"), Qt::LeftButton);
    EXPECT_EQ(owner.runs.size(), 1);
    EXPECT_TRUE(spinUntil([] { return GlobalErrorDialog::current() == nullptr; }, 10000));
    GlobalErrorDialog::resetTiming();
}

TEST(RealtimeConnectionManager, PauseCancelsThePendingAttemptAndResumeRecreatesEachChannelASecondApart)
{
    Supervised s;
    Owner first;
    Owner second;
    Owner third;
    s.manager->registerChannel("maintenances_stream", first.recreate());
    s.manager->registerChannel("notifications_stream", second.recreate());
    s.manager->registerChannel("chat_presence", third.recreate());
    s.manager->registerChannel("maintenances_stream", first.recreate()); // keeps its place

    s.error("notifications_stream", "WebSocket closed (code 1006)");
    s.lifecycle.report(AppLifecycleState::paused);
    EXPECT_FALSE(s.manager->isAppActive());
    spinFor(int(3000 * kScale));
    EXPECT_TRUE(second.runs.isEmpty()); // the pending attempt was cancelled

    s.lifecycle.report(AppLifecycleState::inactive); // nothing
    s.lifecycle.report(AppLifecycleState::hidden);   // nothing
    EXPECT_FALSE(s.manager->isAppActive());
    first.clock.restart();
    second.clock.restart();
    third.clock.restart();
    s.lifecycle.report(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return !third.runs.isEmpty(); }, 15000));
    EXPECT_TRUE(s.manager->isAppActive());
    ASSERT_EQ(first.runs.size(), 1);
    ASSERT_EQ(second.runs.size(), 1);
    EXPECT_GE(first.runs[0], qint64(1000 * kScale) - 1);
    EXPECT_LT(first.runs[0], second.runs[0] + 1);
    EXPECT_GE(second.runs[0], qint64(2000 * kScale) - 1);
    EXPECT_GE(third.runs[0], qint64(3000 * kScale) - 1);

    // a later error is scheduled again: the cancelled attempt left nothing pending
    s.error("notifications_stream", "WebSocket closed (code 1006)");
    EXPECT_TRUE(spinUntil([&] { return second.runs.size() == 2; }, 15000));
}

TEST(RealtimeConnectionManager, ConnectivityLossCancelsAndItsReturnRecreatesAllChannels)
{
    Supervised s;
    Owner first;
    Owner second;
    s.manager->registerChannel("buildings_channel", first.recreate());
    s.manager->registerChannel("customers_profiles", second.recreate());
    LogCapture log;

    s.error("buildings_channel", "WebSocket closed (code 1006)");
    s.connectivity.report({K::Bluetooth}); // bluetooth alone: no network
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - Network connectivity lost"));
    EXPECT_FALSE(s.manager->isNetworkAvailable());
    EXPECT_FALSE(s.manager->isReconnecting());
    spinFor(int(2000 * kScale));
    EXPECT_TRUE(first.runs.isEmpty());

    first.clock.restart();
    second.clock.restart();
    s.connectivity.report({K::Wifi});
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Network connectivity restored"));
    ASSERT_TRUE(spinUntil([&] { return !second.runs.isEmpty(); }, 15000));
    ASSERT_EQ(first.runs.size(), 1);
    EXPECT_GE(first.runs[0], qint64(2500 * kScale) - 1);
    EXPECT_GE(second.runs[0], qint64(2700 * kScale) - 1);
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Force reconnecting all channels after network restoration"));
    s.connectivity.report({K::Wifi}); // the same kinds again change nothing
    spinFor(int(3000 * kScale));
    EXPECT_EQ(first.runs.size(), 1);
}

// Through the real server ------------------------------------------------------

namespace {

// A service with a long-lived stream, as the maintenance service keeps one:
// it registers the stream with the supervisor and reports its errors there.
class StreamOwner {
public:
    StreamOwner(RealtimeClient& realtime, RealtimeConnectionManager& supervisor, QString name)
        : m_realtime(realtime), m_supervisor(supervisor), m_name(std::move(name))
    {
        open();
        m_supervisor.registerChannel(m_name, [this] {
            ++recreations;
            open();
        });
    }

    void open()
    {
        TableStreamQuery query;
        query.table = QStringLiteral("buildings");
        query.orderColumn = QStringLiteral("name");
        query.ascending = true;
        stream = m_realtime.openTableStream(query);
        log = std::make_unique<StreamLog>(*stream);
        QObject::connect(stream.get(), &TableStreamSubscription::failed, &m_context,
                         [this](const QString& error) { m_supervisor.handleRealtimeError(m_name, error); });
    }

    std::unique_ptr<TableStreamSubscription> stream;
    std::unique_ptr<StreamLog> log;
    int recreations = 0;

private:
    QObject m_context;
    RealtimeClient& m_realtime;
    RealtimeConnectionManager& m_supervisor;
    QString m_name;
};

} // namespace

TEST(RealtimeSupervision, AStreamIsRecreatedAfterTheServerDropsTheSocket)
{
    TestBackend server(backendOptions(3600, 1200)); // a silent socket is closed after 1.2 s
    RealtimeClientOptions options;
    options.heartbeatIntervalMs = 60'000;
    options.reconnectAfterMs = {60'000}; // the client leaves it to the supervisor here
    Program program(server, options);
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth(), 0.2);
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    ASSERT_TRUE(owner.log->waitForCount(1));

    ASSERT_TRUE(spinUntil([&] { return owner.recreations == 1; }));
    EXPECT_TRUE(log.contains("[ERROR] RealtimeConnectionManager - Channel error: maintenances_stream"));
    EXPECT_TRUE(log.contains("Scheduling reconnection for maintenances_stream (attempt 1) in 1s"));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Successfully reconnected maintenances_stream"));
    addBuilding(server, "Kamelya");
    EXPECT_TRUE(owner.log->waitFor("Kamelya", test::kPatienceMs));
}

TEST(RealtimeSupervision, AnExpiredTokenIsRefreshedBeforeTheStreamIsRecreated)
{
    TestBackend server(backendOptions(3));
    Program program(server);
    program.signIn(server.createUser("manager"));
    const QString firstToken = program.client->auth().currentSession()->accessToken;
    Supervised s(&program.client->auth(), 0.2);
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    ASSERT_TRUE(owner.log->waitForCount(1));

    ASSERT_TRUE(spinUntil([&] { return owner.recreations == 1; }, 8000));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - JWT expiration detected, refreshing token before reconnection"));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Token refreshed successfully"));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Token refreshed, scheduling reconnection for maintenances_stream"));
    EXPECT_NE(program.client->auth().currentSession()->accessToken, firstToken);
    EXPECT_TRUE(owner.log->failures.isEmpty()); // the new stream has not failed
    addBuilding(server, "Nergis");
    EXPECT_TRUE(owner.log->waitFor("Nergis", test::kPatienceMs));
}

TEST(RealtimeSupervision, AStreamLostWhileOfflineIsRecreatedWhenTheNetworkReturns)
{
    TestBackend server(backendOptions(3600, 1200));
    RealtimeClientOptions options;
    options.heartbeatIntervalMs = 60'000;
    options.reconnectAfterMs = {60'000};
    Program program(server, options);
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth(), 0.2);
    s.connectivity.report({K::None});
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    ASSERT_TRUE(owner.log->waitForCount(1));

    // the server drops the silent socket; offline, the supervisor only tells the user
    ASSERT_TRUE(spinUntil([&] { return !s.overlay->messages.isEmpty(); }));
    EXPECT_TRUE(log.contains("No network connectivity, not attempting reconnection"));
    EXPECT_EQ(owner.recreations, 0);

    addBuilding(server, "Sümbül");
    s.connectivity.report({K::Ethernet});
    ASSERT_TRUE(spinUntil([&] { return owner.recreations == 1; }));
    EXPECT_TRUE(log.contains("Force reconnecting all channels after network restoration"));
    EXPECT_TRUE(owner.log->waitFor("Sümbül", test::kPatienceMs));
}

TEST(RealtimeSupervision, AFocusChangeKeepsTheStreamAndTheChangeMadeMeanwhileArrives)
{
    TestBackend server(backendOptions(3600));
    Program program(server);
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth(), 0.2);
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    ASSERT_TRUE(owner.log->waitForCount(1));

    // the window loses the focus, a row changes, the focus comes back
    s.lifecycle.report(AppLifecycleState::inactive);
    addBuilding(server, "Lale");
    s.lifecycle.report(AppLifecycleState::resumed);
    EXPECT_TRUE(owner.log->waitFor("Lale"));
    EXPECT_TRUE(s.manager->isAppActive());

    // a real return from the background re-creates the stream once; the focus
    // change before it re-created nothing
    s.lifecycle.report(AppLifecycleState::hidden);
    s.lifecycle.report(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return owner.recreations >= 1; }));
    spinFor(600); // three times the staggered delay of one channel
    EXPECT_EQ(owner.recreations, 1);
    addBuilding(server, "Menekşe");
    EXPECT_TRUE(owner.log->waitFor("Lale,Menekşe"));
}
