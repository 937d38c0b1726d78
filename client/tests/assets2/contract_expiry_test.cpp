#include "assets2_fixture.h"

#include "services/contract_expiry_service.h"
#include "schedule/contract_expiry_schedule.h"
#include "support/manual_timers.h"
#include "utils/logger.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using assets2_test::Assets2Test;
using backend::testing::TestUser;
using namespace std::chrono_literals;

class ContractExpiryTest : public Assets2Test {
protected:
    QString gul = building("Gül Apartmanı", &customer, &technician);

    int checksSent() const { return sentCount("/rpc/daily_contract_expiry_check"); }
    // The checks that ended, as the log tells it: answered, or refused by the
    // backend (which runs the job itself and lets no caller start it).
    static int checksAnswered(const LogCapture& log)
    {
        return int(log.lines().filter("Daily check completed").size() +
                   log.lines().filter("Error during daily check").size());
    }
    // Waits until n checks have ended (each logs its outcome).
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
    // the backend lets no program start its job: each check is a logged failure, never an error to the user
    EXPECT_EQ(int(log.lines().filter("[ERROR] ContractExpiryService - Error during daily check").size()), 3);
}

// The job is the server's: the program's call is refused and changes
// nothing, its run fails with the Turkish message (the daily check swallows
// it), and the contract expires when the server's own run comes.
TEST_F(ContractExpiryTest, TheProgramsCheckIsRefusedAndTheServersRunExpiresTheContract)
{
    const QString ended = contract(gul, "contract_end_date = now() - interval '2 days'");
    const auto state = [this] {
        return sqlText("SELECT (SELECT string_agg(status, ',') FROM public.contracts) || ' ' || "
                       "(SELECT count(*) FROM public.notifications)");
    };
    for (const TestUser* user : std::initializer_list<const TestUser*>{nullptr, &manager, &technician, &customer}) {
        SCOPED_TRACE(user ? user->email.toStdString() : "nobody signed in");
        if (user)
            signIn(*user);
        else
            signOut();
        ContractExpiryService expiry(client);
        LogCapture log;
        try {
            test::waitFor(expiry.runDailyContractExpiryCheck());
            ADD_FAILURE() << "no failure";
        } catch (const AppException& e) {
            EXPECT_TRUE(e.message().startsWith("Günlük sözleşme kontrolü başarısız: PostgrestException("))
                << e.message().toStdString();
        }
        EXPECT_EQ(log.lines().value(0), "[ERROR] ContractExpiryService - Error running daily check");
        EXPECT_EQ(state(), "active 0");
    }

    // the daily check itself swallows it
    ContractExpiryService expiry(client);
    LogCapture log;
    expiry.startAutomaticChecks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("[ERROR] ContractExpiryService - Error during daily check"); },
                                test::kPatienceMs));

    backend::PgConnection db(server.server().config().database);
    EXPECT_EQ(backend::ContractExpirySchedule::runOnce(db).value("expired_contracts_updated"), 1);
    EXPECT_EQ(state(), "expired 2") << "the customer and the manager are told";
    Q_UNUSED(ended);
}

// Against a backend that lets a program start the check (a hosted one may):
// a successful reply is logged with its figures, an unsuccessful one is a
// warning and no error, and each tick calls again.
TEST_F(ContractExpiryTest, RepliesAreLoggedByTheirOutcomeAndEachTickCallsAgain)
{
    contract(gul);
    const struct {
        const char* reply;
        const char* line;
    } cases[] = {
        {R"({"success": true, "expired_contracts_updated": 2, "notifications_sent": 5})",
         "[INFO] ContractExpiryService - Daily check completed successfully: 2 contracts updated, 5 notifications sent"},
        {R"({"success": false, "error": "kilitli"})",
         R"([WARNING] ContractExpiryService - Daily check completed with issues: {"error":"kilitli","success":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replaceProcedure("public.daily_contract_expiry_check()",
                         "CREATE FUNCTION public.daily_contract_expiry_check() RETURNS jsonb LANGUAGE sql AS $$ SELECT '" +
                             QByteArray(c.reply) + "'::jsonb $$",
                         "anon, authenticated");
        test::ManualTimers timers;
        ContractExpiryService expiry(client, ContractExpiryService::kDefaultInterval, timers.factory());
        LogCapture log;
        expiry.startAutomaticChecks();
        waitForChecks(log, 1);
        timers.fireAll();
        waitForChecks(log, 2);
        EXPECT_EQ(int(log.lines().filter(QString::fromUtf8(c.line)).size()), 2);
        EXPECT_FALSE(log.contains("[ERROR]"));
    }
}

} // namespace
