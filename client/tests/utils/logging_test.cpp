/*
 * Checks the exact log lines of Logger, BaseService and PerformanceLogger, as LogCapture collects
 * them. The measured work is a pair of coroutines, one that answers and one that throws, and both
 * suspend first so that result and error arrive through the event loop. test::waitFor() drives
 * them to the end and passes the error on.
 */
#include "services/core/base_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/performance_logger.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

namespace {

// The expected prefix is this class name, without the unnamed namespace around it.
class SupabaseBlockService : public BaseService {};

QCoro::Task<int> answerLater(int value)
{
    // The timer lives in the coroutine frame and so outlasts the suspension.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    co_await timer;
    co_return value;
}

QCoro::Task<int> failLater()
{
    // Waiting first makes the error come after a suspension and not during the starting call.
    co_await answerLater(0);
    throw AppException(QStringLiteral("kırık"));
}

} // namespace

TEST(Logger, ErrorLinesDependOnTheErrorObject)
{
    LogCapture log;
    Logger::error(QStringLiteral("a"));
    // An empty optional and a null exception_ptr add no second line.
    Logger::error(QStringLiteral("b"), std::optional<QString>());
    Logger::error(QStringLiteral("c"), std::exception_ptr());
    EXPECT_EQ(log.lines(), (QStringList{"[ERROR] a", "[ERROR] b", "[ERROR] c"}));

    log.clear();
    // An AppException is written with "Exception: " in front, a standard exception with its what()
    // text alone.
    Logger::error(QStringLiteral("d"), AppException(QStringLiteral("Bina bulunamadı")));
    Logger::error(QStringLiteral("e"), std::runtime_error("boom"));
    EXPECT_EQ(log.lines(), (QStringList{"[ERROR] d", "Exception: Bina bulunamadı", "[ERROR] e", "boom"}));
}

TEST(Logger, PrefixesAndDroppedDebug)
{
    LogCapture log;
    Logger::info(QStringLiteral("i"));
    Logger::warning(QStringLiteral("w"));
    Logger::debug(QStringLiteral("never"));
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] i", "[WARNING] w"}));
}

TEST(BaseService, PrefixIsTheConcreteClassName)
{
    LogCapture log;
    SupabaseBlockService service;
    service.logInfo(QStringLiteral("hazır"));
    service.logDebug(QStringLiteral("gizli"));
    service.logError(QStringLiteral("hata"), std::runtime_error("x"));
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] SupabaseBlockService - hazır", "[ERROR] SupabaseBlockService - hata", "x"}));
}

TEST(PerformanceLogger, TrackReturnsResultAndRethrows)
{
    LogCapture log;
    EXPECT_EQ(test::waitFor(PerformanceLogger::track(QStringLiteral("yük"), [] { return answerLater(7); })), 7);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[INFO] ⏱️ yük: "));
    EXPECT_TRUE(log.lines()[0].endsWith("ms"));

    log.clear();
    // The error is logged and then reaches the caller with its type unchanged.
    EXPECT_THROW(test::waitFor(PerformanceLogger::track(QStringLiteral("bozuk"), [] { return failLater(); })),
                 AppException);
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("[ERROR] ❌ bozuk failed after "));
    EXPECT_EQ(log.lines()[1], "Exception: kırık");
}

TEST(PerformanceLogger, SessionListsOnlyFinishedSteps)
{
    LogCapture log;
    auto empty = PerformanceLogger::startSession(QStringLiteral("boş"));
    empty.end();
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "[INFO] 🏁 Performance session complete: boş");
    EXPECT_TRUE(log.lines()[1].startsWith("[INFO]   └─ TOTAL: "));

    log.clear();
    auto session = PerformanceLogger::startSession(QStringLiteral("açılış"));
    EXPECT_EQ(test::waitFor(session.trackStep(QStringLiteral("binalar"), [] { return answerLater(1); })), 1);
    EXPECT_THROW(test::waitFor(session.trackStep(QStringLiteral("asansörler"), [] { return failLater(); })),
                 AppException);
    // This is the first line since the clear: neither starting the session nor the successful step
    // logged anything.
    EXPECT_TRUE(log.lines()[0].startsWith("[ERROR] ❌ Session step failed: asansörler after "));
    log.clear();
    session.end();
    // Heading, one step and total. The failed step was reported when it failed and is left out of
    // the list.
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.lines()[1].startsWith("[INFO]   ├─ binalar: "));
    const QString total = log.lines()[2];
    log.clear();
    session.end();
    // The total is fixed by the first end(), so ending again repeats it instead of measuring on.
    EXPECT_EQ(log.lines()[2], total);
}
