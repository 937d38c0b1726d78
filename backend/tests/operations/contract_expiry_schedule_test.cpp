#include "schedule/contract_expiry_schedule.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace backend::testing;
using namespace std::chrono_literals;

namespace {

// Polls until the condition holds, with a deadline far above a busy machine's delays.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

} // namespace

// No program runs here: only the backend's own schedule calls the check.
TEST(ContractExpirySchedule, TheBackendExpiresContractsAndSendsTheirNoticesOnItsOwn)
{
    TestBackend backend;
    const TestUser manager = backend.createUser("manager");
    const TestUser customer = backend.createUser("buildingManager");
    const QByteArray building =
        backend.sql("INSERT INTO buildings (name, manager_id) VALUES ('Gül Apt', $1) RETURNING id", {customer.id.toUtf8()})
            .scalar();
    const auto contract = [&](const QByteArray& status, const QByteArray& end) {
        return backend
            .sql("INSERT INTO contracts (customer_id, building_id, title, status, contract_end_date) "
                 "VALUES ($1, $2, 'Bakım', $3, now() + $4::interval) RETURNING id",
                 {customer.id.toUtf8(), building, status, end})
            .scalar();
    };
    const QByteArray ended = contract("active", "-2 days");
    const QByteArray running = contract("active", "30 days");
    const auto statusOf = [&](const QByteArray& id) {
        return backend.sql("SELECT status FROM contracts WHERE id = $1", {id}).scalar();
    };

    backend::ContractExpirySchedule schedule(backend.server().config().database, 300ms);
    schedule.start();
    ASSERT_TRUE(eventually([&] { return statusOf(ended) == "expired"; }));
    EXPECT_EQ(statusOf(running), "active");
    const auto notices = backend.sql("SELECT user_id::text, title FROM notifications "
                                     "WHERE type = 'contractExpired' AND related_id = $1 ORDER BY title DESC",
                                     {ended});
    ASSERT_EQ(notices.rows(), 2);
    EXPECT_EQ(notices.text(0, 0), customer.id);
    EXPECT_EQ(notices.text(0, 1), "Sözleşmeniz Sona Erdi");
    EXPECT_EQ(notices.text(1, 0), manager.id);

    // the next tick takes the contract that has ended since, and tells nobody twice
    const QByteArray suspended = contract("suspended", "-1 hour");
    ASSERT_TRUE(eventually([&] { return statusOf(suspended) == "expired"; }));
    schedule.stop();
    EXPECT_EQ(backend.sql("SELECT count(*) FROM notifications WHERE type = 'contractExpired'").scalar(), "4");
    EXPECT_EQ(statusOf(running), "active");
}

namespace {

// A firm with a contract that ended two days ago, one still running and one
// that expired long since; two active managers and one deactivated.
struct ExpiryFirm {
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    TestUser customer = backend.createUser("buildingManager");
    TestUser technician = backend.createUser("technician");
    TestUser secondManager = backend.createUser("manager");
    TestUser passiveManager = backend.createUser("manager");
    QByteArray building = backend.sql("INSERT INTO buildings (name, manager_id) VALUES ('Gül Apartmanı', $1) RETURNING id",
                                      {customer.id.toUtf8()})
                              .scalar();
    QByteArray ended = contract("active", "-2 days");
    QByteArray running = contract("active", "30 days");
    QByteArray endedEarlier = contract("expired", "-40 days");

    ExpiryFirm()
    {
        backend.sql("UPDATE profiles SET is_active = false WHERE id = $1::uuid", {passiveManager.id.toUtf8()});
    }
    QByteArray contract(const QByteArray& status, const QByteArray& end)
    {
        return backend
            .sql("INSERT INTO contracts (customer_id, building_id, title, status, contract_end_date) "
                 "VALUES ($1, $2, 'Bakım', $3, now() + $4::interval) RETURNING id",
                 {customer.id.toUtf8(), building, status, end})
            .scalar();
    }
    QByteArray state()
    {
        return backend
            .sql("SELECT (SELECT string_agg(id || status, ',' ORDER BY id) FROM contracts) || ' ' || "
                 "(SELECT count(*) FROM notifications)")
            .scalar();
    }
    // One run as the server runs it: its own connection, as the database's owner.
    QJsonObject run()
    {
        backend::PgConnection db(backend.server().config().database);
        return backend::ContractExpirySchedule::runOnce(db);
    }
};

} // namespace

// The job is the server's alone: nobody starts it through the procedure
// path, whoever he is, and nothing changes when one tries.
TEST(ContractExpirySchedule, NoCallerStartsTheJob)
{
    ExpiryFirm f;
    const struct {
        const char* name;
        Headers headers;
    } callers[] = {
        {"anonymous", f.backend.anonHeaders()},
        {"manager", f.backend.headersFor(f.backend.signIn(f.manager))},
        {"technician", f.backend.headersFor(f.backend.signIn(f.technician))},
        {"building manager", f.backend.headersFor(f.backend.signIn(f.customer))},
        {"service key", f.backend.serviceHeaders()},
    };
    const QByteArray before = f.state();
    for (const auto& c : callers) {
        SCOPED_TRACE(c.name);
        const Response r = f.backend.request("POST", "/rest/v1/rpc/daily_contract_expiry_check", "{}", c.headers);
        EXPECT_GE(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(f.state(), before);
    }
}

// What a run does: the contracts whose end has passed expire and each is
// announced once, to its customer and the active managers; a later run the
// same day finds nothing, and a contract set running again by hand expires
// again without a second notice.
TEST(ContractExpirySchedule, ARunExpiresEndedContractsAndAnnouncesEachOnce)
{
    ExpiryFirm f;
    EXPECT_EQ(f.run(), (QJsonObject{{"success", true}, {"expired_contracts_updated", 1}, {"notifications_sent", 3}}));
    const auto statusOf = [&](const QByteArray& id) {
        return f.backend.sql("SELECT status FROM contracts WHERE id = $1", {id}).scalar();
    };
    EXPECT_EQ(statusOf(f.ended), "expired");
    EXPECT_EQ(statusOf(f.running), "active");
    const auto notices = f.backend.sql("SELECT user_id::text, title, message, related_id, related_type FROM notifications "
                                       "WHERE type = 'contractExpired' ORDER BY title DESC, user_id");
    ASSERT_EQ(notices.rows(), 3);
    EXPECT_EQ(notices.text(0, 0), f.customer.id);
    EXPECT_EQ(notices.text(0, 1), "Sözleşmeniz Sona Erdi");
    EXPECT_EQ(notices.text(0, 2), "Gül Apartmanı binası için bakım sözleşmeniz sona erdi.");
    EXPECT_EQ(notices.text(0, 3), QString::fromUtf8(f.ended));
    EXPECT_EQ(notices.text(0, 4), "contract");
    QStringList managers{notices.text(1, 0), notices.text(2, 0)};
    managers.sort();
    QStringList expected{f.manager.id, f.secondManager.id};
    expected.sort();
    EXPECT_EQ(managers, expected) << "the deactivated manager is told nothing";

    EXPECT_EQ(f.run(), (QJsonObject{{"success", true}, {"expired_contracts_updated", 0}, {"notifications_sent", 0}}));
    f.backend.sql("UPDATE contracts SET status = 'active' WHERE id = $1", {f.ended});
    EXPECT_EQ(f.run(), (QJsonObject{{"success", true}, {"expired_contracts_updated", 1}, {"notifications_sent", 0}}));
    EXPECT_EQ(f.backend.sql("SELECT count(*) FROM notifications").scalar(), "3");
}

// Runs that overlap (a slow one still going at the next tick, or two
// servers on one database) take turns: each contract is expired and
// announced once.
TEST(ContractExpirySchedule, OverlappingRunsTakeTurns)
{
    ExpiryFirm f;
    for (int i = 0; i < 2; ++i)
        f.contract("suspended", "-1 day");
    std::vector<std::future<QJsonObject>> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(std::async(std::launch::async, [&f] { return f.run(); }));
    int updated = 0;
    int sent = 0;
    for (auto& run : runs) {
        const QJsonObject summary = run.get();
        updated += summary.value("expired_contracts_updated").toInt();
        sent += summary.value("notifications_sent").toInt();
    }
    EXPECT_EQ(updated, 3);
    EXPECT_EQ(sent, 9);  // the customer and the two active managers, once for each contract
    EXPECT_EQ(f.backend.sql("SELECT count(*) FROM notifications").scalar(), "9");
}
