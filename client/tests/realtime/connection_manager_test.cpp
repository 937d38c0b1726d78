/*
 * Drives the realtime connection supervisor through failure and recovery, first on fakes alone and
 * then with real table streams from a test server. Errors go in through handleError or a stream's
 * failed signal. What comes out is read from the timers that run, the captured log, the messages
 * on the overlay and the number of times each channel was made again. The supervisor's waits stand
 * still until a test ends them, so a test has to end a wait before it can expect the re-creation
 * behind it. Only the server's answers take real time, and the tests spin the event loop for
 * those.
 */
#include "realtime/realtime_fixture.h"

#include "layouts/global_error_dialog.h"
#include "components/realtime_error_presenter.h"
#include "services/core/auth_client.h"
#include "services/core/backend_errors.h"
#include "services/core/backend_reachability.h"
#include "services/realtime_connection_manager.h"
#include "support/fake_connectivity.h"
#include "support/manual_timers.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace realtime_test;
using test::FakeConnectivity;
using test::ManualTimer;
using test::ManualTimers;
using K = ConnectionKind;

namespace {

// The overlay as the supervisor asks for it.
class RecordingPresenter : public IRealtimeErrorPresenter {
public:
    // Claims a view at all times, so the manager gets as far as showing the message. The case
    // without a view is tested by swapping this presenter for another one or for null.
    bool hasContext() const override { return true; }
    void showRealtimeError(const QString& message, std::function<void()> onRetry) override
    {
        // Appended, not overwritten, so a test can tell a message shown once from one shown again.
        messages.append(message);
        // Only the latest retry is kept. It is empty until something was shown, and calling an
        // empty std::function throws, which is why the tests assert it before they call it.
        retry = std::move(onRetry);
    }
    QStringList messages;
    std::function<void()> retry;
};

// The supervisor on a clock of the test's own: each of its waits is a timer
// that runs only when the test fires it.
struct Supervised {
    // The manager is handed pointers to connectivity and lifecycle and gets its timers from the
    // third member. All three are declared before it so that they are destroyed after it.
    FakeConnectivity connectivity;
    AppLifecycleSource lifecycle;
    ManualTimers timers;
    std::unique_ptr<RealtimeConnectionManager> manager;
    // Shared with the manager, so the test can still read the messages after the view context was
    // replaced.
    std::shared_ptr<RecordingPresenter> overlay = std::make_shared<RecordingPresenter>();

    // The fakes-only tests leave auth null. The server tests pass the program's own auth client,
    // which the refresh of an expired token needs.
    explicit Supervised(AuthClient* auth = nullptr)
    {
        RealtimeConnectionManagerOptions options;
        options.connectivity = &connectivity;
        options.lookupHost = QStringLiteral("backend.local");
        options.lifecycle = &lifecycle;
        options.auth = auth;
        // The manager's timers are made in this object's list, where waits() and elapse() find
        // them.
        options.timers = timers.factory();
        manager = std::make_unique<RealtimeConnectionManager>(options);
        manager->setViewContext(overlay);
        spinFor(20); // the first connectivity check
    }
    // Returns once the handling is finished, so timers, log and overlay can be checked on the very
    // next line.
    void error(const QString& channel, const QString& text) { test::waitFor(manager->handleError(channel, RealtimeError::of(text))); }

    // The waits that run now, in the order they began, in milliseconds.
    QList<int> waits() const
    {
        QList<int> out;
        // A timer can be alive without running, for example after stop(), and must not count as a
        // wait.
        for (ManualTimer* t : timers.alive())
            if (t->isActive())
                out.append(int(t->interval().count()));
        return out;
    }
    // Ends the first running wait of that length; false when none runs.
    bool elapse(int ms)
    {
        // Matches by the timer's full length, not by time left. With waits of 1000, 2000 and 3000
        // running, elapse(2000) ends the second whether or not the first has ended. It returns
        // right after firing, because the callback may start or drop timers and the list in hand
        // would be out of date.
        for (ManualTimer* t : timers.alive())
            if (t->isActive() && t->interval().count() == ms) {
                t->fire();
                // Deferred deletions normally wait for the event loop. Delivering them here clears
                // away what the callback released before the test looks again.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return true;
            }
        return false;
    }
    // Waits (for the real server's answers) until a wait of that length runs, then ends it.
    bool elapseOnceStarted(int ms, int timeoutMs = test::kPatienceMs)
    {
        // The wait for its start is real time, the wait itself takes none. If it does not start
        // within timeoutMs, nothing is fired and the result is false.
        return spinUntil([&] { return waits().contains(ms); }, timeoutMs) && elapse(ms);
    }
};

// A channel owner whose re-creation the test watches; it fails while told to.
struct Owner {
    int runs = 0;
    bool failing = false;
    // The function holds a pointer to this Owner, so the Owner has to stay in place for as long as
    // the manager can call it.
    std::function<void()> recreate()
    {
        return [this] {
            // Counted before the throw, so failed attempts are in the number too.
            ++runs;
            if (failing)
                throw AppException(QStringLiteral("channel could not be made"));
        };
    }
};

// Gives back whole lines in the order logged, so a caller can compare the exact text, the order
// and the number of repeats at once.
QStringList linesWith(const LogCapture& log, const QString& fragment)
{
    QStringList out;
    for (const QString& line : log.lines())
        if (line.contains(fragment))
            out.append(line);
    return out;
}

// Holds both a subscribe failure and a closed socket. It counts as curable, and its overlay
// sentence is the one for a lost subscription.
const QString kLostSocket =
    QStringLiteral("RealtimeSubscribeException(status: channelError, details: WebSocket closed (code 1006))");

} // namespace

// The three kinds exclude each other: an expired token must not also ask for a plain reconnection,
// since it needs a refresh first, and a permission failure or an empty error asks for neither.
TEST(RealtimeConnectionManager, TellsCurableExpiredAndOtherErrorsApart)
{
    enum Kind { Curable, Expired, Other };
    const QString subscribeFailure = QStringLiteral("RealtimeSubscribeException(status: channelError, details: %1)");
    // The sentence is chosen apart from the kind. An expired token inside a subscribe failure gets
    // m1, while the bare text "JWT expired" gets m3, although both are Expired.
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
        {"a read that got no answer", RealtimeError::of(NoAnswerText::unreachable), Curable, m3},
        {"a read the server could not serve", RealtimeError::of(NoAnswerText::serverFailure(503)), Curable, m3},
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

// The owner throws on each attempt, and each throw starts the next, longer wait. The first error
// starts 1000; ending it makes runs 1 and starts 4000; and so on until the end of 32000 makes runs
// 5 and starts nothing. The 61 seconds of waiting pass at once.
TEST(RealtimeConnectionManager, BacksOffOneFourEightSixteenThirtyTwoSecondsThenShowsTheOverlayOnce)
{
    Supervised s;
    Owner owner;
    owner.failing = true;
    s.manager->registerChannel("maintenances_stream", owner.recreate());
    LogCapture log;
    s.error("maintenances_stream", kLostSocket);
    for (int wait : {1000, 4000, 8000, 16000, 32000}) {
        // Compares the whole list, so a second timer running beside the expected one would fail
        // here as well.
        EXPECT_EQ(s.waits(), QList<int>{wait});
        ASSERT_TRUE(s.elapse(wait));
    }
    EXPECT_EQ(owner.runs, 5);
    EXPECT_TRUE(s.waits().isEmpty()); // no sixth
    // Comparing all the lines together also proves that no attempt was scheduled twice or left
    // out.
    EXPECT_EQ(linesWith(log, "Scheduling reconnection for"),
              (QStringList{"[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 1) in 1s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 2) in 4s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 3) in 8s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 4) in 16s",
                           "[INFO] RealtimeConnectionManager - Scheduling reconnection for maintenances_stream (attempt 5) in 32s"}));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Fast reconnection for maintenances_stream (app active, network available)"));
    EXPECT_EQ(linesWith(log, "[ERROR] RealtimeConnectionManager - Reconnection failed for maintenances_stream").size(), 5);
    // the failure outlasted every attempt: the user is told, once
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - Max reconnection attempts reached for maintenances_stream"));
    EXPECT_EQ(s.overlay->messages.size(), 1);
    // Once the attempts are spent, a further error of the same channel neither starts a wait nor
    // shows a second message. Otherwise a dead channel would keep reopening the overlay.
    s.error("maintenances_stream", kLostSocket);
    EXPECT_TRUE(s.waits().isEmpty());
    EXPECT_EQ(s.overlay->messages.size(), 1);

    // the overlay's retry resets the count and tries at once
    owner.failing = false;
    ASSERT_TRUE(s.overlay->retry);
    s.overlay->retry();
    // Five attempts from the back-off and one from the retry, which ran without any timer being
    // ended.
    EXPECT_EQ(owner.runs, 6);
    EXPECT_EQ(s.manager->attemptCount(), 0);
    EXPECT_FALSE(s.manager->isReconnecting());
}

// The fault of a lost backend: the channel is made again at once, and fails
// again as soon as it tries to join. Making it is no success; only its join
// ends the back-off.
TEST(RealtimeConnectionManager, AChannelThatFailsAgainAfterItWasMadeBacksOffUntilItJoins)
{
    Supervised s;
    Owner owner;
    s.manager->registerChannel("maintenances_stream", owner.recreate());
    LogCapture log;
    s.error("maintenances_stream", kLostSocket);
    // The owner does not throw here, so each attempt makes the channel, and the error reported
    // afterwards stands for its failed join. If making the channel reset the count, the second
    // round would find 1000 again instead of 4000.
    for (int wait : {1000, 4000, 8000}) {
        EXPECT_EQ(s.waits(), QList<int>{wait});
        ASSERT_TRUE(s.elapse(wait));
        s.error("maintenances_stream", kLostSocket); // the new channel fails to join
    }
    EXPECT_EQ(owner.runs, 3);
    // The attempt still waiting is counted as well: three have run, and the fourth waits its 16
    // seconds.
    EXPECT_EQ(s.manager->attemptCount(), 4);
    EXPECT_TRUE(linesWith(log, "Successfully reconnected").isEmpty());

    ASSERT_TRUE(s.elapse(16000));
    // This call is what ends the back-off: it logs the success and sets the count back to 0.
    // Without it, the next error would find the count still raised and not start at 1000.
    s.manager->channelJoined("maintenances_stream");
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Successfully reconnected maintenances_stream"));
    EXPECT_EQ(s.manager->attemptCount(), 0);
    // the next failure starts afresh
    s.error("maintenances_stream", kLostSocket);
    EXPECT_EQ(s.waits(), QList<int>{1000});
}

TEST(RealtimeConnectionManager, ChannelsThatFailWhileAnAttemptIsPendingAreMadeAgainWithIt)
{
    Supervised s;
    // They are registered in this order, but below the chat channel reports its error first, so
    // that the two orders can be told apart.
    Owner maintenances, notifications, notes, chat;
    s.manager->registerChannel("maintenances_stream", maintenances.recreate());
    s.manager->registerChannel("notifications_stream", notifications.recreate());
    s.manager->registerChannel("technician_notes_stream", notes.recreate());
    s.manager->registerChannel("chat_conversations_stream", chat.recreate());
    // one lost socket: every channel reports it
    for (const char* name : {"chat_conversations_stream", "maintenances_stream", "notifications_stream", "technician_notes_stream"})
        s.error(name, kLostSocket);
    EXPECT_EQ(s.waits(), QList<int>{1000}); // one timer for all
    // The pending channels are listed in the order of their registration, not of their errors.
    EXPECT_EQ(s.manager->pendingChannels(), (QStringList{"maintenances_stream", "notifications_stream",
                                                          "technician_notes_stream", "chat_conversations_stream"}));
    EXPECT_TRUE(s.overlay->messages.isEmpty());
    ASSERT_TRUE(s.elapse(1000));
    // One timer made all four again, each once, though each had reported its own error.
    for (const Owner* o : {&maintenances, &notifications, &notes, &chat})
        EXPECT_EQ(o->runs, 1);
    EXPECT_TRUE(s.waits().isEmpty());
}

// In both cases the user is told at once and no attempt is scheduled: one error is of a kind that
// a new connection does not cure, the other could be cured but there is no network.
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
        // Set directly, without report(), so no change is announced. The case without network
        // passes only if the manager looks the connectivity up while it handles the error.
        s.connectivity.kinds = c.kinds;
        Owner owner;
        s.manager->registerChannel("notifications_stream", owner.recreate());
        LogCapture log;
        s.error("notifications_stream", c.error);
        EXPECT_EQ(s.overlay->messages, QStringList{c.message});
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
        EXPECT_TRUE(s.waits().isEmpty());
        EXPECT_EQ(owner.runs, 0);

        s.connectivity.kinds = {K::Wifi};
        test::waitFor(s.manager->resumeConnections()); // brings the network flag back
        for (ManualTimer* t : s.timers.alive())
            t->stop(); // the resume's own re-creation is not what this looks at
        ASSERT_TRUE(s.overlay->retry);
        s.overlay->retry();
        // The resume's timer was stopped before it could run, so this one run belongs to the retry
        // alone.
        EXPECT_EQ(owner.runs, 1);
        EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Force reconnecting all channels"));
    }
}

TEST(RealtimeConnectionManager, WithoutAViewContextOnlyWarns)
{
    Supervised s;
    s.manager->setViewContext(nullptr);
    LogCapture log;
    // A permission failure goes straight to the overlay, with no back-off before it, so the
    // missing view shows at once.
    s.error("technician_notes_stream", "permission denied");
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - No context available for showing error dialog"));
    EXPECT_TRUE(s.overlay->messages.isEmpty());

    // a presenter whose view has gone counts as none
    s.manager->setViewContext(std::make_shared<RealtimeErrorOverlayPresenter>(nullptr));
    // Without this the first warning would still be in the log, and the second check would pass on
    // it.
    log.clear();
    s.error("technician_notes_stream", "permission denied");
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - No context available for showing error dialog"));
}

TEST(RealtimeConnectionManager, TheOverlayIsTheProgramsOneErrorCardAndItsRetryReconnects)
{
    // The timing is static and therefore shared with other tests in the process, which is why it
    // is reset at the end.
    GlobalErrorDialog::setTiming(5000, 20);
    QWidget window;
    window.resize(800, 600);
    window.show();
    Supervised s;
    // Replaces the recording presenter with the real one, so the retry below goes through an
    // actual button.
    s.manager->setViewContext(std::make_shared<RealtimeErrorOverlayPresenter>(&window));
    Owner owner;
    s.manager->registerChannel("chat_presence", owner.recreate());

    // Being offline makes the next error show the card at once. On a working network the same
    // error would start a wait of one second.
    s.connectivity.report({K::None});
    s.error("chat_presence", kLostSocket);
    RealtimeErrorOverlay* overlay = GlobalErrorDialog::current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->message(),
              "Gerçek zamanlı güncellemeler geçici olarak kesintide. Sayfa yenilenerek devam edebilirsiniz.");
    s.error("chat_presence", "permission denied");
    EXPECT_EQ(GlobalErrorDialog::current(), overlay); // one at a time

    // The return of the network also starts its own wait of two seconds. The test does not end it,
    // so the single run below comes from the click.
    s.connectivity.report({K::Wifi});
    QTest::mouseClick(overlay->findChild<QPushButton*>("overlayRetry"), Qt::LeftButton);
    EXPECT_EQ(owner.runs, 1);
    // The card does not have to be gone when the click returns, so its end is awaited.
    EXPECT_TRUE(spinUntil([] { return GlobalErrorDialog::current() == nullptr; }, 10000));
    GlobalErrorDialog::resetTiming();
}

TEST(RealtimeConnectionManager, PauseCancelsThePendingAttemptAndResumeRecreatesEachChannelASecondApart)
{
    Supervised s;
    Owner first, second, third;
    s.manager->registerChannel("maintenances_stream", first.recreate());
    s.manager->registerChannel("notifications_stream", second.recreate());
    s.manager->registerChannel("chat_presence", third.recreate());
    // Registering a known name again adds no second entry. The resume below therefore starts three
    // waits, not four, and maintenances_stream is still the first.
    s.manager->registerChannel("maintenances_stream", first.recreate()); // keeps its place

    s.error("notifications_stream", kLostSocket);
    EXPECT_EQ(s.waits(), QList<int>{1000});
    s.lifecycle.report(AppLifecycleState::paused);
    EXPECT_FALSE(s.manager->isAppActive());
    EXPECT_TRUE(s.waits().isEmpty()); // the pending attempt was cancelled

    s.lifecycle.report(AppLifecycleState::inactive); // nothing
    s.lifecycle.report(AppLifecycleState::hidden);   // nothing
    EXPECT_FALSE(s.manager->isAppActive());
    s.lifecycle.report(AppLifecycleState::resumed);
    // The waits are not there as soon as the resume is reported, so the loop spins until all three
    // run.
    ASSERT_TRUE(spinUntil([&] { return s.waits().size() == 3; }));
    EXPECT_TRUE(s.manager->isAppActive());
    // The waits run side by side, all counted from the resume: the first registered channel after
    // 1000, the second after 2000, the third after 3000.
    EXPECT_EQ(s.waits(), (QList<int>{1000, 2000, 3000}));
    ASSERT_TRUE(s.elapse(1000));
    EXPECT_EQ(std::tuple(first.runs, second.runs, third.runs), std::tuple(1, 0, 0));
    ASSERT_TRUE(s.elapse(2000));
    ASSERT_TRUE(s.elapse(3000));
    EXPECT_EQ(std::tuple(first.runs, second.runs, third.runs), std::tuple(1, 1, 1));

    // a later error is scheduled again: the cancelled attempt left nothing pending
    s.error("notifications_stream", kLostSocket);
    // A channel still marked as pending after the pause would be taken as already waiting, and no
    // timer would start for it.
    EXPECT_EQ(s.waits(), QList<int>{1000});
}

TEST(RealtimeConnectionManager, ConnectivityLossCancelsAndItsReturnRecreatesAllChannels)
{
    Supervised s;
    Owner first, second;
    s.manager->registerChannel("buildings_channel", first.recreate());
    s.manager->registerChannel("customers_profiles", second.recreate());
    LogCapture log;

    s.error("buildings_channel", kLostSocket);
    s.connectivity.report({K::Bluetooth}); // bluetooth alone: no network
    EXPECT_TRUE(log.contains("[WARNING] RealtimeConnectionManager - Network connectivity lost"));
    EXPECT_FALSE(s.manager->isNetworkAvailable());
    // The loss took away the one-second attempt that the error had started, and with it the
    // reconnecting state.
    EXPECT_FALSE(s.manager->isReconnecting());
    EXPECT_TRUE(s.waits().isEmpty());

    s.connectivity.report({K::Wifi});
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Network connectivity restored"));
    // The return does not make the channels at once. One shared wait of two seconds comes first,
    // and only its end starts the waits of the single channels.
    EXPECT_EQ(s.waits(), QList<int>{2000});
    ASSERT_TRUE(s.elapse(2000));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Force reconnecting all channels after network restoration"));
    // The first channel waits 500 and each later one 200 more, in the order of registration; four
    // channels would give 500, 700, 900 and 1100.
    EXPECT_EQ(s.waits(), (QList<int>{500, 700}));
    ASSERT_TRUE(s.elapse(500));
    ASSERT_TRUE(s.elapse(700));
    // The second channel had reported no error and is made again all the same. The first ran once
    // and not twice, because its earlier attempt had been cancelled.
    EXPECT_EQ(std::pair(first.runs, second.runs), std::pair(1, 1));
    s.connectivity.report({K::Wifi}); // the same kinds again change nothing
    EXPECT_TRUE(s.waits().isEmpty());
}

// A device on a working network whose backend does not answer: the attempts
// back off as for any lost channel (the backend's loss cancels nothing), the
// overlay at their end names the server rather than the internet, and the
// backend's return re-creates every channel.
TEST(RealtimeConnectionManager, ABackendThatDoesNotAnswerIsBackedOffAndItsReturnRecreatesAllChannels)
{
    Supervised s;
    BackendReachability backend;
    // The probes get a list of their own, so their timers do not turn up in s.waits() and upset
    // the exact comparisons below.
    ManualTimers probes;
    backend.setTimers(probes.factory());
    s.manager->watchBackend(backend);
    Owner first, second;
    first.failing = true;
    s.manager->registerChannel("maintenances_stream", first.recreate());
    s.manager->registerChannel("chat_presence", second.recreate());
    LogCapture log;

    backend.noteNoAnswer(QStringLiteral("Connection refused"));
    EXPECT_TRUE(s.manager->isNetworkAvailable()); // the device's network is there
    s.error("maintenances_stream", kLostSocket);
    for (int wait : {1000, 4000, 8000, 16000, 32000}) {
        EXPECT_EQ(s.waits(), QList<int>{wait});
        ASSERT_TRUE(s.elapse(wait));
    }
    EXPECT_EQ(first.runs, 5);
    EXPECT_TRUE(s.waits().isEmpty()); // no sixth
    // The missing backend was not taken for a missing network at any point. That would have ended
    // the back-off at the first error.
    EXPECT_FALSE(log.contains("No network connectivity"));
    // The last failure here is the exception thrown by recreate(), not the lost socket, so the
    // general sentence would apply and the one about the server takes its place. In the next test
    // the lost socket itself is reported each time and keeps its own sentence.
    EXPECT_EQ(s.overlay->messages, QStringList{RealtimeConnectionManager::serverUnreachableMessage});

    first.failing = false;
    // From here it goes as after a return of the network: a shared wait of 2000, then 500 and 700
    // for the two channels.
    backend.noteAnswered();
    ASSERT_TRUE(s.elapse(2000));
    ASSERT_TRUE(s.elapse(500));
    ASSERT_TRUE(s.elapse(700));
    // Six is the five failed attempts plus this one. The second channel had not failed and is made
    // again for the first time.
    EXPECT_EQ(std::pair(first.runs, second.runs), std::pair(6, 1));
    EXPECT_EQ(s.manager->attemptCount(), 0);
}

// Which sentence the overlay shows for what failed.
TEST(RealtimeConnectionManager, TheOverlayNamesWhatFailed)
{
    const QString generic = "Bağlantı problemi yaşanıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.";
    // The sentence about the server replaces only the general one, and only while the device has a
    // network. Offline the general sentence stays, and a lost subscription keeps its own even with
    // the backend away.
    const struct Case {
        const char* name;
        QList<ConnectionKind> kinds;
        bool backendAnswers;
        QString error;
        QString message;
    } cases[] = {
        {"the device is offline", {K::None}, false, "Connection refused", generic},
        {"the backend does not answer", {K::Wifi}, false, "permission denied for table buildings",
         RealtimeConnectionManager::serverUnreachableMessage},
        {"a refusal while both are there", {K::Wifi}, true, "permission denied for table buildings", generic},
        {"a lost subscription while the backend is away", {K::Wifi}, false, kLostSocket,
         "Gerçek zamanlı güncellemeler geçici olarak kesintide. Sayfa yenilenerek devam edebilirsiniz."},
        {"reads that time out while the backend is away", {K::Wifi}, false, "TimeoutException after 0:00:10",
         RealtimeConnectionManager::serverUnreachableMessage},
        {"reads that time out while both are there", {K::Wifi}, true, "TimeoutException after 0:00:10", generic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Supervised s;
        BackendReachability backend;
        ManualTimers probes;
        backend.setTimers(probes.factory());
        s.manager->watchBackend(backend);
        // A backend about which nothing was noted counts as reachable, so the other cases need no
        // call.
        if (!c.backendAnswers)
            backend.noteNoAnswer(QStringLiteral("Connection refused"));
        s.connectivity.kinds = c.kinds;
        Owner owner;
        s.manager->registerChannel("notifications_stream", owner.recreate());
        s.error("notifications_stream", c.error);
        // what can be cured is tried until the attempts are spent, the channel failing again each time
        for (int wait : {1000, 4000, 8000, 16000, 32000}) {
            // No wait runs when the error went straight to the overlay, as for a permission
            // failure or a device offline, and the loop ends in its first round. A time-out goes
            // through all five rounds, and the error reported after the 32000 wait is the one that
            // shows the message.
            if (!s.elapse(wait))
                break;
            s.error("notifications_stream", c.error);
        }
        // Exactly one message in each case, however many errors were reported on the way.
        EXPECT_EQ(s.overlay->messages, QStringList{c.message});
    }
}

// Through the real server ------------------------------------------------------

namespace {

// A service with a long-lived stream, as the maintenance service keeps one:
// it registers the stream with the supervisor, reports its errors there and
// says when it delivers again.
class StreamOwner {
public:
    StreamOwner(RealtimeClient& realtime, RealtimeConnectionManager& supervisor, QString name,
                QString table = QStringLiteral("buildings"), QString column = QStringLiteral("name"))
        : m_realtime(realtime), m_supervisor(supervisor), m_name(std::move(name)), m_table(std::move(table)),
          m_column(std::move(column))
    {
        // The first stream is opened before the registration and outside the callback, so
        // recreations counts only what the supervisor asked for.
        open();
        // The callback keeps a pointer to this owner, so the owner must not change its address.
        // The last test holds its owners through unique_ptr, and its vector can grow without
        // moving them.
        m_supervisor.registerChannel(m_name, [this] {
            ++recreations;
            open();
        });
    }

    void open()
    {
        TableStreamQuery query;
        query.table = m_table;
        query.orderColumn = m_column;
        query.ascending = true;
        // Assigning the new stream destroys the old one along with its connections, so a late
        // failure of the old one can no longer be reported under this name.
        stream = m_realtime.openTableStream(query);
        // Each stream gets a fresh log. What a test reads after a re-creation, rows or failures,
        // therefore belongs to the new stream alone.
        log = std::make_unique<StreamLog>(*stream, m_column);
        QObject::connect(stream.get(), &TableStreamSubscription::failed, &m_context,
                         [this](const QString& error) { m_supervisor.handleRealtimeError(m_name, error); });
        // Delivered rows are the proof of a join. Reporting it right after opening would end the
        // back-off for a stream that may still fail.
        QObject::connect(stream.get(), &TableStreamSubscription::rowsChanged, &m_context,
                         [this] { m_supervisor.channelJoined(m_name); });
    }

    std::unique_ptr<TableStreamSubscription> stream;
    // Declared after the stream it watches, so it is destroyed before it.
    std::unique_ptr<StreamLog> log;
    int recreations = 0;

private:
    // The receiver of both connections. It is destroyed before the stream, which cuts the
    // connections, so nothing the stream still emits while it goes reaches a half-destroyed owner.
    QObject m_context;
    RealtimeClient& m_realtime;
    RealtimeConnectionManager& m_supervisor;
    QString m_name;
    QString m_table;
    QString m_column;
};

RealtimeClientOptions leftToTheSupervisor()
{
    RealtimeClientOptions options;
    // Far longer than the 1.2 seconds after which some of these tests have the server close a
    // silent socket, so the client's heartbeat does not keep that socket open.
    options.heartbeatIntervalMs = 60'000;
    options.reconnectAfterMs = {600'000}; // the client leaves lost sockets to the supervisor here
    return options;
}

} // namespace

TEST(RealtimeSupervision, AStreamIsRecreatedAfterTheServerDropsTheSocket)
{
    TestBackend server(backendOptions(3600, 1200)); // a silent socket is closed after 1.2 s
    Program program(server, leftToTheSupervisor());
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth());
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    // The stream has to deliver once before the server drops it, or the test would look at a
    // failed first join instead of a lost stream.
    ASSERT_TRUE(owner.log->waitForCount(1));

    ASSERT_TRUE(s.elapseOnceStarted(1000));
    EXPECT_EQ(owner.recreations, 1);
    EXPECT_TRUE(log.contains("[ERROR] RealtimeConnectionManager - Channel error: maintenances_stream"));
    EXPECT_TRUE(log.contains("Scheduling reconnection for maintenances_stream (attempt 1) in 1s"));
    // Added only after the re-creation, so its arrival proves that the new stream delivers and was
    // not merely made.
    addBuilding(server, "Kamelya");
    EXPECT_TRUE(owner.log->waitFor("Kamelya", test::kPatienceMs));
    // Logged through rowsChanged and channelJoined, so it can be checked only after rows have
    // arrived.
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Successfully reconnected maintenances_stream"));
}

TEST(RealtimeSupervision, AnExpiredTokenIsRefreshedBeforeTheStreamIsRecreated)
{
    TestBackend server(backendOptions(3));
    Program program(server);
    program.signIn(server.createUser("manager"));
    // Kept to show later that the session really holds another token, beyond what the log says.
    const QString firstToken = program.client->auth().currentSession()->accessToken;
    Supervised s(&program.client->auth());
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    ASSERT_TRUE(owner.log->waitForCount(1));

    // The wait starts only after the token was refreshed, so the stream opened at its end already
    // finds the new one.
    ASSERT_TRUE(s.elapseOnceStarted(1000));
    EXPECT_EQ(owner.recreations, 1);
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - JWT expiration detected, refreshing token before reconnection"));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Token refreshed successfully"));
    EXPECT_TRUE(log.contains("[INFO] RealtimeConnectionManager - Token refreshed, scheduling reconnection for maintenances_stream"));
    EXPECT_NE(program.client->auth().currentSession()->accessToken, firstToken);
    addBuilding(server, "Nergis");
    EXPECT_TRUE(owner.log->waitFor("Nergis", test::kPatienceMs));
    EXPECT_TRUE(owner.log->failures.isEmpty()); // the new stream has not failed
}

TEST(RealtimeSupervision, AStreamLostWhileOfflineIsRecreatedWhenTheNetworkReturns)
{
    TestBackend server(backendOptions(3600, 1200));
    Program program(server, leftToTheSupervisor());
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth());
    // Only the supervisor believes the device is offline. The socket to the test server is real
    // and works, so the stream below still opens and delivers.
    s.connectivity.report({K::None});
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    LogCapture log;
    ASSERT_TRUE(owner.log->waitForCount(1));

    // the server drops the silent socket; offline, the supervisor only tells the user
    ASSERT_TRUE(spinUntil([&] { return !s.overlay->messages.isEmpty(); }));
    EXPECT_TRUE(log.contains("No network connectivity, not attempting reconnection"));
    EXPECT_EQ(owner.recreations, 0);

    // Added while no stream listens. It can only arrive with the rows the new stream loads when it
    // opens.
    addBuilding(server, "Sümbül");
    s.connectivity.report({K::Ethernet});
    // First the shared wait after the return of the network, then the 500 of the only registered
    // channel.
    ASSERT_TRUE(s.elapse(2000));
    ASSERT_TRUE(s.elapse(500));
    EXPECT_EQ(owner.recreations, 1);
    EXPECT_TRUE(log.contains("Force reconnecting all channels after network restoration"));
    EXPECT_TRUE(owner.log->waitFor("Sümbül", test::kPatienceMs));
}

TEST(RealtimeSupervision, AFocusChangeKeepsTheStreamAndTheChangeMadeMeanwhileArrives)
{
    TestBackend server(backendOptions(3600));
    Program program(server);
    program.signIn(server.createUser("manager"));
    Supervised s(&program.client->auth());
    StreamOwner owner(*program.realtime, *s.manager, "maintenances_stream");
    ASSERT_TRUE(owner.log->waitForCount(1));

    // the window loses the focus, a row changes, the focus comes back
    s.lifecycle.report(AppLifecycleState::inactive);
    addBuilding(server, "Lale");
    // The app was inactive but not in the background, so this resume re-creates nothing and the
    // row comes through the stream that stayed open.
    s.lifecycle.report(AppLifecycleState::resumed);
    EXPECT_TRUE(owner.log->waitFor("Lale"));
    EXPECT_TRUE(s.manager->isAppActive());

    // a real return from the background re-creates the stream once; the focus
    // change before it re-created nothing
    s.lifecycle.report(AppLifecycleState::hidden);
    s.lifecycle.report(AppLifecycleState::resumed);
    ASSERT_TRUE(s.elapseOnceStarted(1000));
    EXPECT_EQ(owner.recreations, 1);
    // Had the focus change started a re-creation too, its wait would still be running here.
    EXPECT_TRUE(s.waits().isEmpty());
    addBuilding(server, "Menekşe");
    // The new stream starts from the whole table, so the row from before comes first, in the order
    // of the name column.
    EXPECT_TRUE(owner.log->waitFor("Lale,Menekşe"));
}

// The backend stops while four channels stream and starts again: the
// supervisor tries them all together, waiting 1, 4, 8, 16 and 32 s as each
// attempt finds nothing, then tells the user once; when the backend answers
// again every channel is made anew and delivers.
TEST(RealtimeSupervision, EveryChannelRejoinsAfterTheBackendStopsAndStarts)
{
    TestBackend server(backendOptions(3600));
    Program program(server, leftToTheSupervisor());
    const TestUser manager = server.createUser("manager");
    program.signIn(manager);
    ManualTimers probes;
    // Set before the server stops, so that no probe runs by itself and finds the backend back
    // before the test allows it.
    program.client->reachability().setTimers(probes.factory());
    Supervised s(&program.client->auth());
    s.manager->watchBackend(program.client->reachability());
    const QList<std::pair<const char*, const char*>> channels{{"maintenances_stream", "maintenances"},
                                                              {"notifications_stream", "notifications"},
                                                              {"technician_notes_stream", "technician_notes"},
                                                              {"chat_conversations_stream", "chat_conversations"}};
    std::vector<std::unique_ptr<StreamOwner>> owners;
    for (const auto& [name, table] : channels)
        owners.push_back(std::make_unique<StreamOwner>(*program.realtime, *s.manager, name, table, QStringLiteral("id")));
    for (auto& owner : owners)
        ASSERT_TRUE(owner->log->waitForCount(1));

    server.stop();
    int attempt = 0;
    for (int wait : {1000, 4000, 8000, 16000, 32000}) {
        // The four errors arrive one by one, so the condition below asks for all four channels as
        // well as the one timer. Ending the wait on the first error would leave channels out of
        // the attempt, and their counts would fall behind.
        SCOPED_TRACE(wait);
        // every stream has lost its socket (again) and waits for the one attempt
        ASSERT_TRUE(spinUntil([&] { return s.manager->pendingChannels().size() == 4 && s.waits() == QList<int>{wait}; }))
            << s.manager->pendingChannels().join(',').toStdString();
        // Checked before each wait is ended, the fifth included: the user is not told while an
        // attempt is still to come.
        EXPECT_TRUE(s.overlay->messages.isEmpty());
        ASSERT_TRUE(s.elapse(wait));
        ++attempt;
        for (auto& owner : owners)
            EXPECT_EQ(owner->recreations, attempt);
    }
    // the fifth found nothing either: no sixth, the user is told once
    ASSERT_TRUE(spinUntil([&] { return !s.overlay->messages.isEmpty(); }));
    EXPECT_EQ(s.overlay->messages.size(), 1);
    EXPECT_TRUE(s.waits().isEmpty());
    EXPECT_FALSE(program.client->reachability().isReachable());
    // These logs belong to the streams opened by the fifth attempt, while the server was stopped.
    // They are the measure for the deliveries after the restart.
    std::vector<qsizetype> before;
    for (auto& owner : owners)
        before.push_back(owner->log->deliveries.size());

    server.restart();
    // the probe finds it back
    ASSERT_TRUE(spinUntil([&] {
        // The probe timers do not run by themselves, so they are fired again in each round until
        // one of them gets an answer from the restarted server.
        probes.fireAll();
        return program.client->reachability().isReachable();
    }));
    ASSERT_TRUE(s.elapse(2000));
    // One wait for each channel, 200 apart in the order of registration, after the shared wait of
    // two seconds.
    for (int wait : {500, 700, 900, 1100})
        ASSERT_TRUE(s.elapse(wait));
    for (size_t i = 0; i < owners.size(); ++i) {
        // Five attempts during the outage and one after the return.
        EXPECT_EQ(owners[i]->recreations, 6);
        EXPECT_TRUE(spinUntil([&] { return owners[i]->log->deliveries.size() > before[i]; }))
            << channels[int(i)].first << " delivers nothing after the return";
    }
    // The return and the joins after it leave no attempts counted, so a later failure would begin
    // again at one second.
    EXPECT_EQ(s.manager->attemptCount(), 0);
}
