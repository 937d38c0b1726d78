#include "assets2_fixture.h"

#include "services/contract_expiry_service.h"
#include "support/manual_timers.h"
#include "utils/logger.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using assets2_test::Assets2Test;
using backend::testing::TestUser;
using namespace std::chrono_literals;

QCoro::Task<void> runCheck(ContractExpiryService* expiry, QList<std::optional<QJsonObject>>* replies)
{
    replies->append(co_await expiry->runDailyContractExpiryCheck());
}

class ContractExpiryTest : public Assets2Test {
protected:
    QString gul = building("Gül Apartmanı", &customer, &technician);

    int checksSent() const { return sentCount("/rpc/daily_contract_expiry_check"); }
    static int checksAnswered(const LogCapture& log) { return int(log.lines().filter("Daily check completed").size()); }
    // Waits until n checks have been answered (each logs its outcome).
    void waitForChecks(const LogCapture& log, int n)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return checksAnswered(log) == n; }, test::kPatienceMs))
            << checksAnswered(log) << " of " << n << " checks answered";
    }
};

TEST_F(ContractExpiryTest, ChecksRunOnlyWhenThereIsAManagerAndAContractToWatch)
{
    struct Case {
        const char* name;
        const char* contractStatus; // nullptr: no contract
        bool managerActive;
        bool signedIn;
        bool enabled;
    } cases[] = {
        {"active contract and manager", "active", true, true, true},
        {"suspended contract", "suspended", true, true, true},
        {"only expired contracts", "expired", true, true, false},
        {"no contract", nullptr, true, true, false},
        {"no active manager", "active", false, true, false},
        {"nobody signed in: nothing can be seen", "active", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.sql("DELETE FROM public.contracts");
        if (c.contractStatus)
            contract(gul, "status = '" + QByteArray(c.contractStatus) + "'");
        server.sql("UPDATE public.profiles SET is_active = $1::boolean WHERE id = $2::uuid",
                   {c.managerActive ? "true" : "false", manager.id.toUtf8()});
        if (c.signedIn)
            signIn(technician);
        else
            signOut();
        ContractExpiryService expiry(client);
        LogCapture log;
        test::waitFor(expiry.initialize());
        EXPECT_EQ(expiry.isRunning(), c.enabled);
        if (c.enabled) {
            waitForChecks(log, 1);
            EXPECT_TRUE(log.contains("[INFO] ContractExpiryService - Service initialized with automatic checks enabled"));
        } else {
            EXPECT_EQ(log.lines().last(), "[INFO] ContractExpiryService - Service initialized but automatic checks "
                                          "disabled (no managers or contracts)");
            // the anonymous key may not read profiles at all
            EXPECT_EQ(log.contains("[ERROR] ContractExpiryService - Error checking if automatic checks should be enabled"),
                      !c.signedIn);
            EXPECT_EQ(checksSent(), 0);
        }
    }
}

TEST_F(ContractExpiryTest, OneCheckAtOnceThenOneEachIntervalAndOnlyOneTimer)
{
    contract(gul);
    signIn(manager);
    test::ManualTimers timers;
    ContractExpiryService expiry(client, ContractExpiryService::kDefaultInterval, timers.factory());
    LogCapture log;
    expiry.startAutomaticChecks();
    expiry.startAutomaticChecks();
    ASSERT_EQ(timers.made(), 1);
    EXPECT_EQ(timers.active(), 1);
    EXPECT_EQ(timers.alive().first()->interval(), 24h);
    waitForChecks(log, 1);
    EXPECT_EQ(checksSent(), 1);
    EXPECT_EQ(log.lines().filter("Starting automatic daily contract expiry checks").size(), 1);
    // each tick of the one timer is one more check, and nothing comes between ticks
    for (int n = 2; n <= 3; ++n) {
        timers.fireAll();
        waitForChecks(log, n);
        EXPECT_EQ(checksSent(), n);
    }
    EXPECT_TRUE(log.contains("[INFO] ContractExpiryService - Daily check completed successfully: 0 contracts updated, "
                             "0 notifications sent"));
}

TEST_F(ContractExpiryTest, ExpiredContractsChangeAndAreAnnouncedOnceWhoeverRunsTheCheck)
{
    const QString ended = contract(gul, "contract_end_date = now() - interval '2 days'");
    const QString running = contract(gul);
    const QString endedEarlier = contract(gul, "contract_end_date = now() - interval '40 days', status = 'expired'");
    const TestUser second = server.createUser("manager");
    server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {second.id.toUtf8()});
    const TestUser third = server.createUser("manager");

    // the first run comes from a program nobody has signed in to
    ContractExpiryService expiry(client);
    const std::optional<QJsonObject> first = test::waitFor(expiry.runDailyContractExpiryCheck());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (QJsonObject{{"success", true}, {"expired_contracts_updated", 1}, {"notifications_sent", 3}}));
    EXPECT_EQ(sqlText("SELECT string_agg(status, ',' ORDER BY status) FROM public.contracts"), "active,expired,expired");
    const auto notices = server.sql("SELECT user_id::text, title, message, related_id, related_type FROM "
                                    "public.notifications WHERE type = 'contractExpired' ORDER BY title DESC");
    ASSERT_EQ(notices.rows(), 3);
    EXPECT_EQ(notices.text(0, 0), customer.id);
    EXPECT_EQ(notices.text(0, 1), "Sözleşmeniz Sona Erdi");
    EXPECT_EQ(notices.text(0, 2), "Gül Apartmanı binası için bakım sözleşmeniz sona erdi.");
    EXPECT_EQ(notices.text(0, 3), ended);
    EXPECT_EQ(notices.text(0, 4), "contract");
    QStringList managers{notices.text(1, 0), notices.text(2, 0)};
    managers.sort();
    QStringList expected{manager.id, third.id};
    expected.sort();
    EXPECT_EQ(managers, expected);

    // every further run of the day, signed in or not, finds nothing to do
    for (const TestUser* user : {&technician, &customer}) {
        signIn(*user);
        EXPECT_EQ(*test::waitFor(expiry.runDailyContractExpiryCheck()),
                  (QJsonObject{{"success", true}, {"expired_contracts_updated", 0}, {"notifications_sent", 0}}));
    }
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications"), "3");

    // set running again by hand on the same day: expired again, but not announced twice
    server.sql("UPDATE public.contracts SET status = 'active' WHERE id = $1::uuid", {ended.toUtf8()});
    EXPECT_EQ(*test::waitFor(expiry.runDailyContractExpiryCheck()),
              (QJsonObject{{"success", true}, {"expired_contracts_updated", 1}, {"notifications_sent", 0}}));
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications"), "3");
    Q_UNUSED(running);
    Q_UNUSED(endedEarlier);
}

TEST_F(ContractExpiryTest, ChecksStartedAtOnceByManyProgramsTakeTurns)
{
    for (int i = 0; i < 3; ++i)
        contract(gul, "contract_end_date = now() - interval '1 day'");
    ContractExpiryService first(client);
    ContractExpiryService second(client);
    ContractExpiryService third(client);
    QList<std::optional<QJsonObject>> replies;
    // three checks in flight at once, answered by different database workers
    auto a = runCheck(&first, &replies);
    auto b = runCheck(&second, &replies);
    auto c = runCheck(&third, &replies);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 3; }, test::kPatienceMs)) << replies.size() << " of 3 answered";
    int updated = 0;
    int sent = 0;
    for (const std::optional<QJsonObject>& reply : replies) {
        updated += reply->value("expired_contracts_updated").toInt();
        sent += reply->value("notifications_sent").toInt();
    }
    EXPECT_EQ(updated, 3);
    EXPECT_EQ(sent, 6); // the customer and the manager, once for each contract
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.notifications"), "6");
}

TEST_F(ContractExpiryTest, AnUnsuccessfulReplyIsAWarningAndTheNextTickTriesAgain)
{
    contract(gul);
    replaceProcedure("public.daily_contract_expiry_check()",
                     "CREATE FUNCTION public.daily_contract_expiry_check() RETURNS jsonb LANGUAGE sql AS "
                     "$$ SELECT '{\"success\": false, \"error\": \"kilitli\"}'::jsonb $$",
                     "anon, authenticated");
    test::ManualTimers timers;
    ContractExpiryService expiry(client, ContractExpiryService::kDefaultInterval, timers.factory());
    LogCapture log;
    expiry.startAutomaticChecks();
    waitForChecks(log, 1);
    timers.fireAll();
    waitForChecks(log, 2);
    EXPECT_EQ(int(log.lines().filter("Daily check completed with issues").size()), 2);
    EXPECT_TRUE(log.contains(R"([WARNING] ContractExpiryService - Daily check completed with issues: {"error":"kilitli","success":false})"));
    EXPECT_FALSE(log.contains("[ERROR]"));
}

TEST_F(ContractExpiryTest, AFailingProcedureFailsTheRunWithATurkishMessage)
{
    replaceProcedure("public.daily_contract_expiry_check()", {});
    ContractExpiryService expiry(client);
    LogCapture log;
    try {
        test::waitFor(expiry.runDailyContractExpiryCheck());
        ADD_FAILURE() << "no failure";
    } catch (const AppException& e) {
        EXPECT_TRUE(e.message().startsWith("Günlük sözleşme kontrolü başarısız: PostgrestException(")) << e.message().toStdString();
    }
    EXPECT_EQ(log.lines().value(0), "[ERROR] ContractExpiryService - Error running daily check");

    // the daily check itself swallows it
    log.clear();
    expiry.startAutomaticChecks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("[ERROR] ContractExpiryService - Error during daily check"); },
        test::kPatienceMs));
}

} // namespace
