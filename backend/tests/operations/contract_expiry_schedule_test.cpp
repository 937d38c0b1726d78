#include "schedule/contract_expiry_schedule.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
