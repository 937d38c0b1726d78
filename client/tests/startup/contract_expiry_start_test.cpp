// The daily contract check of a program that starts before anyone signs in.
#include "root_world.h"

#include "db/pg.h"
#include "schedule/contract_expiry_schedule.h"
#include "seed/demo_seed.h"
#include "services/contract_expiry_service.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

using startup_test::RootWorld;

namespace {

const QByteArray kCankaya = "d0000000-0000-4000-8000-000000000004";

} // namespace

// Signed out, the program sees neither managers nor contracts, so it cannot
// tell whether checks are worth running; the manager's sign-in decides again
// and starts its daily check, which this backend refuses (the server runs the
// job on its own schedule): the demo contract whose end has passed turns
// expired with its notices at the server's run, not the program's.
TEST(ContractExpiryAtStart, ASignedOutStartChecksOnceAManagerSignsIn)
{
    RootWorld w;
    backend::PgConnection db(w.b.server.server().config().database);
    const QList<backend::seed::DemoAccount> accounts =
        backend::seed::seedDemoFirm(db, w.b.server.server().users()).value();
    w.b.server.sql("UPDATE public.contracts SET contract_end_date = now() - interval '1 day' WHERE id = $1::uuid",
                   {kCankaya});
    w.b.startedBefore();

    LogCapture log;
    ElevatorApp& app = w.start(w.options());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.contains("[INFO] ContractExpiryService - Service initialized but automatic checks disabled "
                                  "(no managers or contracts)"); }, test::kPatienceMs));
    EXPECT_FALSE(w.b.registry.get<ContractExpiryService>().isRunning());

    const auto manager = std::find_if(accounts.begin(), accounts.end(),
                                      [](const backend::seed::DemoAccount& a) { return a.role == "manager"; });
    ASSERT_NE(manager, accounts.end());
    ASSERT_TRUE(test::waitFor(app.authProvider().loginWithPhone(manager->phone, manager->password, false)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log.contains("[ERROR] ContractExpiryService - Error during daily check"); }, test::kPatienceMs))
        << log.lines().filter("ContractExpiryService").join("\n").toStdString();
    EXPECT_TRUE(w.b.registry.get<ContractExpiryService>().isRunning());
    EXPECT_EQ(w.b.server.sql("SELECT status FROM public.contracts WHERE id = $1::uuid", {kCankaya}).scalar(), "active")
        << "the program's call changes nothing";

    EXPECT_EQ(backend::ContractExpirySchedule::runOnce(db).value("expired_contracts_updated"), 1);
    EXPECT_EQ(w.b.server.sql("SELECT status FROM public.contracts WHERE id = $1::uuid", {kCankaya}).scalar(), "expired");
    // the customer and every active manager are told, each once
    const auto notices = w.b.server.sql(
        "SELECT p.role, count(*) FROM public.notifications n JOIN public.profiles p ON p.id = n.user_id "
        "WHERE n.type = 'contractExpired' AND n.related_id = $1 AND n.created_at > now() - interval '1 hour' "
        "GROUP BY p.role ORDER BY p.role",
        {kCankaya});
    ASSERT_EQ(notices.rows(), 2);
    EXPECT_EQ(notices.text(0, 0), "buildingManager");
    EXPECT_EQ(notices.text(0, 1), "1");
    EXPECT_EQ(notices.text(1, 0), "manager");
    EXPECT_EQ(notices.text(1, 1),
              w.b.server.sql("SELECT count(*) FROM public.profiles WHERE role = 'manager' AND is_active").scalar());
}
