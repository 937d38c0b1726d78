// A change log is written by the change, in its transaction: the hand-over
// of a building logs itself once, whichever way it is made, and no action
// writes an entry of a hand-over, a status change or an elevator addition
// that did not happen.
#include "access_firm.h"

using namespace access_test;

namespace {

const QByteArray kLogs = "SELECT (SELECT count(*) FROM public.contract_changes) || '/' || "
                         "(SELECT count(*) FROM public.entity_status_history)";

} // namespace

TEST(ChangeLogs, NoActionLogsAChangeThatDidNotHappen)
{
    AccessFirm f;
    const QString contractA = f.value("INSERT INTO public.contracts (title, status, customer_id, building_id) VALUES "
                                      "('A', 'active', $1::uuid, $2::uuid) RETURNING id",
                                      {f.customerA.id.toUtf8(), f.buildingA.toUtf8()});
    // the building came to A's customer long ago, by nobody's action here
    const QJsonObject handOver{{"buildingId", f.buildingA}, {"oldCustomerId", f.customerB.id},
                               {"newCustomerId", f.customerA.id}};
    const struct {
        const char* name;
        std::function<Response()> write;
    } writes[] = {
        {"the primary technician logs a hand-over he never made",
         [&] { return f.action(f.techSession, "customer-operations", "logContractTransferChanges", handOver); }},
        {"a manager logs the same", [&] {
             return f.action(f.managerSession, "customer-operations", "logContractTransferChanges", handOver);
         }},
        {"a manager records a customer's deactivation that did not happen", [&] {
             return f.action(f.managerSession, "customer-operations", "recordEntityStatusChange",
                             {{"entityId", f.customerA.id}, {"entityType", "customer"}, {"previousIsActive", true},
                              {"newIsActive", false}, {"previousStatus", "active"}, {"newStatus", "inactive"}});
         }},
        {"a manager records an elevator leaving maintenance that stays in it", [&] {
             return f.action(f.managerSession, "customer-operations", "recordEntityStatusChange",
                             {{"entityId", "E-A"}, {"entityType", "elevator"}, {"previousIsActive", true},
                              {"newIsActive", false}});
         }},
        {"the primary technician records one of the contract's own elevators as added outside it", [&] {
             return f.rpc(f.techSession, "record_contract_change",
                          {{"contract_id", contractA}, {"change_type", "elevator_added_outside_contract"},
                           {"change_details", QJsonObject{{"elevator_id", "E-A"}}}});
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        const QString before = f.value(kLogs);
        const Response r = w.write();
        EXPECT_TRUE(r.status >= 400 || r.json()["success"] == false) << bodyOf(r);
        EXPECT_EQ(f.value(kLogs), before);
    }

    // a status change that happened is recorded once, and only as what it was
    f.b.sql("UPDATE public.profiles SET is_active = false, status = 'inactive' WHERE id = $1::uuid",
            {f.customerB.id.toUtf8()});
    const QJsonObject deactivation{{"entityId", f.customerB.id}, {"entityType", "customer"}, {"previousIsActive", true},
                                   {"newIsActive", false}, {"previousStatus", "active"}, {"newStatus", "inactive"}};
    const Response recorded =
        f.action(f.managerSession, "customer-operations", "recordEntityStatusChange", deactivation);
    EXPECT_EQ(recorded.json()["success"], true) << bodyOf(recorded);
    EXPECT_EQ(f.action(f.managerSession, "customer-operations", "recordEntityStatusChange", deactivation)
                  .json()["success"],
              false)
        << "a second entry of the same change";
}

TEST(ChangeLogs, AHandOverLogsItselfOnceWhicheverWayItIsMade)
{
    AccessFirm f;
    f.b.sql("INSERT INTO public.contracts (title, status, customer_id, building_id) VALUES "
            "('A1', 'active', $1::uuid, $2::uuid), ('A2', 'expired', $1::uuid, $2::uuid)",
            {f.customerA.id.toUtf8(), f.buildingA.toUtf8()});
    const auto logged = [&](const QString& to) {
        return f.value("SELECT count(*) || '/' || coalesce(min(created_by::text), '') FROM public.contract_changes "
                       "WHERE change_type = 'customer_transfer' AND change_details ->> 'new_customer_id' = $1",
                       {to.toUtf8()});
    };
    // the whole hand-over in one procedure, by the building's primary technician
    const Response moved = f.action(f.techSession, "customer-operations", "reassignBuildingManager",
                                    {{"buildingId", f.buildingA}, {"oldCustomerId", f.customerA.id},
                                     {"newCustomerId", f.customerB.id}, {"transferReason", "Devir"}});
    ASSERT_EQ(moved.json()["success"], true) << bodyOf(moved);
    EXPECT_EQ(moved.json()["loggedChanges"], 2);
    EXPECT_EQ(logged(f.customerB.id), "2/" + f.tech.id);
    EXPECT_EQ(f.value("SELECT change_details ->> 'transfer_reason' FROM public.contract_changes "
                      "WHERE change_type = 'customer_transfer' LIMIT 1"),
              "Devir");
    // the program's later log request confirms what the move wrote and adds nothing
    const Response confirmed = f.action(f.techSession, "customer-operations", "logContractTransferChanges",
                                        {{"buildingId", f.buildingA}, {"oldCustomerId", f.customerA.id},
                                         {"newCustomerId", f.customerB.id}});
    EXPECT_EQ(confirmed.json()["loggedChanges"], 2) << bodyOf(confirmed);
    EXPECT_EQ(logged(f.customerB.id), "2/" + f.tech.id);

    // the move alone, as the procedure the steps of a hand-over call, logs itself too
    const Response back = f.rpc(f.managerSession, "transfer_building_atomic",
                                {{"building_id", f.buildingA}, {"from_customer_id", f.customerB.id},
                                 {"to_customer_id", f.customerA.id}});
    ASSERT_EQ(back.json()["success"], true) << bodyOf(back);
    EXPECT_EQ(logged(f.customerA.id), "2/" + f.manager.id);
}
