#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/edge_function_service.h"
#include "services/id_generator.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

namespace {

class IdGeneratorOfflineTest : public ::testing::Test {
protected:
    void SetUp() override { BackendClient::resetShared(); }
    void TearDown() override
    {
        IdGenerator::setClock({});
        BackendClient::resetShared();
    }
};

TEST_F(IdGeneratorOfflineTest, ElevatorIdFallsBackToTheClock)
{
    struct Case {
        qint64 msSinceEpoch;
        const char* expected;
    };
    const Case cases[] = {
        {1'700'000'012'345, "E-000012345"},
        {1'700'999'999'999, "E-999999999"},
        {1'000'000'000, "E-000000000"},
    };
    for (const Case& c : cases) {
        IdGenerator::setClock([ms = c.msSinceEpoch] { return QDateTime::fromMSecsSinceEpoch(ms); });
        LogCapture log;
        EXPECT_EQ(test::waitFor(IdGenerator::generateElevatorId()), QString::fromUtf8(c.expected));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith(
            QStringLiteral("[WARNING] Failed to generate elevator ID from database: ")));
    }
}

// Without the backend no code is made up: one counted here could be another
// device's.
TEST_F(IdGeneratorOfflineTest, NoCustomerCodeWithoutTheBackend)
{
    BackendClient unreachable(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), {false, false});
    EdgeFunctionService functions(unreachable);
    LogCapture log;
    QString failure;
    try {
        test::waitFor(IdGenerator::generateCustomerCodeAsync(functions));
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    EXPECT_EQ(failure, NoAnswerText::unreachable);
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] Failed to generate customer code from Edge Function: ") +
                             NoAnswerText::unreachable));
}

} // namespace
