// The managers' imports and account actions write as the caller: a row rule
// that closes their table to the caller refuses the action too, and writes
// nothing (a service-rights write would pass it by). Each lower role is
// refused beside them; with the table open the manager's write goes through.
#include "access_firm.h"

#include <QUuid>

#include <functional>

using namespace access_test;

namespace {

QJsonObject importedBuilding()
{
    return {{"buildingName", "İthal Apt"},
            {"technicianName", "TEKNİSYEN ALİ"},
            {"contractStartDate", "01/01/2026"},
            {"contractEndDate", "12/31/2026"},
            {"totalPrice", 1000},
            {"phone", "05551112233"},
            {"managerName", "Yeni Müşteri"},
            {"elevators", QJsonArray{QJsonObject{{"blockName", "A BLOK"}, {"serialNumber", "S-1"}, {"monthlyFee", 1000}}}}};
}

} // namespace

TEST(CallerWrites, TheRowRulesOfTheTableDecideEachImportAndAccountAction)
{
    AccessFirm f;
    f.b.sql("INSERT INTO public.contracts (title, building_id, customer_id) VALUES ('A', $1::uuid, $2::uuid)",
            {f.buildingA.toUtf8(), f.customerA.id.toUtf8()});
    const QString contractId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        QString function, action;
        QJsonObject data;
        const char* table;
        const char* command; // the write the closed rule refuses
        const Session& lower;  // a lower role, refused whatever the table says
        QByteArray check;      // what the write changes, read by the owner
    } cases[] = {
        {"Excel import", "bulk-import-operations", "importMultiExcelData",
         {{"excelData", QJsonArray{importedBuilding()}}}, "buildings", "INSERT", f.techSession,
         // the customer account made for a refused entry goes with it
         "SELECT (SELECT count(*) FROM buildings WHERE name = 'İthal Apt') || '/' || "
         "(SELECT count(*) FROM profiles WHERE phone = '05551112233')"},
        {"contract import's building", "building-operations", "createBuilding",
         {{"name", "Yeni Apt"}, {"managerId", f.customerA.id}}, "buildings", "INSERT", f.techSession,
         "SELECT count(*) FROM buildings WHERE name = 'Yeni Apt'"},
        {"contract import's block", "building-operations", "createOrGetBlock",
         {{"buildingId", f.buildingA}, {"blockName", "C BLOK"}}, "blocks", "INSERT", f.techSession,
         "SELECT count(*) FROM blocks WHERE name = 'C BLOK'"},
        {"contract import's elevator", "elevator-operations", "createElevator",
         {{"id", "E-YENI"}, {"building_id", f.buildingA}, {"serial_number", "S-9"}}, "elevators", "INSERT",
         f.techSession, "SELECT count(*) FROM elevators WHERE id = 'E-YENI'"},
        {"contract import's technician", "building-operations", "assignTechnicianToBuilding",
         {{"buildingId", f.buildingB}, {"technicianId", f.otherTech.id}}, "buildings", "UPDATE", f.techSession,
         "SELECT coalesce(primary_technician_id::text, '-') FROM buildings WHERE name = 'B Apt'"},
        {"contract import's customer", "customer-operations", "updateProfileByEmail",
         {{"id", f.customerA.id}, {"fullName", "Yönetici A2"}}, "profiles", "UPDATE", f.techSession,
         "SELECT name FROM profiles WHERE id = '" + f.customerA.id.toUtf8() + "'"},
        {"contract import's contract", "contract-operations", "saveImportContract",
         {{"id", contractId}, {"customerId", f.customerA.id}, {"buildingId", f.buildingA},
          {"elevatorIds", QJsonArray{"E-A"}}, {"documentNumber", "IMP-1"},
          {"contractStartDate", "2026-01-01T00:00:00"}, {"contractEndDate", "2026-12-31T00:00:00"}},
         "contracts", "INSERT", f.techSession, "SELECT count(*) FROM contracts WHERE document_number = 'IMP-1'"},
        {"another account's phone", "customer-operations", "updateUser",
         {{"id", f.otherTech.id}, {"phone", "05559998877"}}, "profiles", "UPDATE", f.techSession,
         "SELECT coalesce(phone, '-') FROM profiles WHERE id = '" + f.otherTech.id.toUtf8() + "'"},
        {"a whole profile", "customer-operations", "upsertProfile", {{"id", f.customerB.id}, {"name", "Yönetici B2"}},
         "profiles", "UPDATE", f.techSession,
         "SELECT name FROM profiles WHERE id = '" + f.customerB.id.toUtf8() + "'"},
        // (the hand-over log and the status history are written by owner-rights
        // procedures that check the caller: see HistoryWrites)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = f.value(c.check);
        const Response lower = f.action(c.lower, c.function, c.action, c.data);
        EXPECT_EQ(lower.json()["success"], false) << bodyOf(lower);
        EXPECT_EQ(f.value(c.check), before);

        const QByteArray rule = QByteArray(c.command) == "INSERT" ? "WITH CHECK (false)" : "USING (false)";
        f.b.sql("CREATE POLICY closed ON public." + QByteArray(c.table) + " AS RESTRICTIVE FOR " + c.command +
                " TO authenticated " + rule);
        const Response closed = f.action(f.managerSession, c.function, c.action, c.data);
        EXPECT_EQ(closed.json()["success"], false) << bodyOf(closed);
        EXPECT_EQ(f.value(c.check), before);

        f.b.sql("DROP POLICY closed ON public." + QByteArray(c.table));
        const Response open = f.action(f.managerSession, c.function, c.action, c.data);
        EXPECT_EQ(open.json()["success"], true) << bodyOf(open);
        EXPECT_NE(f.value(c.check), before);
    }
    // the imported contract is the manager's own
    EXPECT_EQ(f.value("SELECT created_by::text FROM contracts WHERE contract_source = 'import'"), f.manager.id);
}

// The sign-in address follows a changed e-mail only through the owner-rights
// step, which lets a manager move anyone's and a user his own, in the
// caller's transaction as the account actions run it.
TEST(CallerWrites, OnlyAManagerOrTheUserHimselfMovesASignInAddress)
{
    AccessFirm f;
    // as the caller in the session given (none: a request that names no session)
    const auto moveAs = [&f](const TestUser& caller, const char* role, const TestUser& account, const char* email,
                             const QString& session = {}) {
        f.b.sql("BEGIN");
        f.b.sql("SELECT set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true), "
                "set_config('request.jwt.sub', $2, true), set_config('request.jwt.app_role', $3, true)",
                {"{\"sub\":\"" + caller.id.toUtf8() + "\",\"role\":\"authenticated\",\"session_id\":\"" +
                     session.toUtf8() + "\",\"app_metadata\":{\"role\":\"" + role + "\"}}",
                 caller.id.toUtf8(), role});
        try {
            f.b.sql("SELECT logic.move_sign_in_email($1::uuid, $2)", {account.id.toUtf8(), email});
            f.b.sql("COMMIT");
            return true;
        } catch (const std::exception&) {
            f.b.sql("ROLLBACK");
            return false;
        }
    };
    const auto address = [&f](const TestUser& u) {
        return f.value("SELECT email FROM auth.users WHERE id = $1::uuid", {u.id.toUtf8()});
    };
    const QString before = address(f.otherTech);
    EXPECT_FALSE(moveAs(f.tech, "technician", f.otherTech, "baskasi@firma.com"));
    EXPECT_FALSE(moveAs(f.customerA, "buildingManager", f.otherTech, "baskasi@firma.com"));
    EXPECT_EQ(address(f.otherTech), before);
    // his own, only from a session that proved itself moments ago
    const QString own = address(f.tech);
    f.b.sql("UPDATE auth.sessions SET proved_at = now() - interval '3 days' WHERE id = $1::uuid",
            {f.techSession.sessionId.toUtf8()});
    EXPECT_FALSE(moveAs(f.tech, "technician", f.tech, "ali@firma.com", f.techSession.sessionId));
    EXPECT_EQ(address(f.tech), own);
    const Session proved = f.b.signIn(f.tech);
    EXPECT_TRUE(moveAs(f.tech, "technician", f.tech, "ali@firma.com", proved.sessionId));
    EXPECT_EQ(address(f.tech), "ali@firma.com");
    EXPECT_TRUE(moveAs(f.manager, "manager", f.otherTech, "veli@firma.com"));
    EXPECT_EQ(address(f.otherTech), "veli@firma.com");
}

// A building's primary technician records the activity changes of the
// customers of his own hand-over, on the action as on the table; nobody
// else's, only changes that happened, and always in his own name.
TEST(CallerWrites, APrimaryTechnicianRecordsOnlyHisHandOversCustomers)
{
    AccessFirm f;
    const auto record = [&f](const Session& s, const QString& customer) {
        return f.action(s, "customer-operations", "recordEntityStatusChange",
                        {{"entityId", customer}, {"entityType", "customer"}, {"previousIsActive", true},
                         {"newIsActive", false}});
    };
    const auto recorded = [&f](const QString& customer) {
        return f.value("SELECT count(*) || '/' || coalesce(min(changed_by::text), '-') FROM entity_status_history "
                       "WHERE entity_id = $1",
                       {customer.toUtf8()});
    };
    EXPECT_TRUE(record(f.techSession, f.customerB.id).json()["success"] == false);
    EXPECT_EQ(recorded(f.customerB.id), "0/-");
    const Response table = f.table(f.techSession, "POST", "entity_status_history",
                                   {{"entity_id", f.customerB.id}, {"entity_type", "customer"},
                                    {"changed_by", f.tech.id}, {"new_is_active", false}});
    EXPECT_GE(table.status, 400) << bodyOf(table);
    EXPECT_TRUE(record(f.techSession, f.customerA.id).json()["success"] == false) << "A is still active";
    f.b.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {f.customerA.id.toUtf8()});
    EXPECT_TRUE(record(f.techSession, f.customerA.id).json()["success"].toBool());
    EXPECT_EQ(recorded(f.customerA.id), "1/" + f.tech.id);
    f.b.sql("UPDATE public.profiles SET is_active = true WHERE id = $1::uuid", {f.customerA.id.toUtf8()});
    // once A is handed to B, B's old customer is still his hand-over's
    f.b.sql("INSERT INTO public.contracts (id, title, building_id) VALUES "
            "('00000000-0000-0000-0000-00000000000a', 'A', $1::uuid)",
            {f.buildingA.toUtf8()});
    const Response moved = f.action(f.techSession, "customer-operations", "reassignBuildingManager",
                                    {{"buildingId", f.buildingA}, {"oldCustomerId", f.customerA.id},
                                     {"newCustomerId", f.customerB.id}});
    ASSERT_TRUE(moved.json()["success"].toBool()) << bodyOf(moved);
    f.b.sql("DELETE FROM entity_status_history");
    f.b.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {f.customerB.id.toUtf8()});
    EXPECT_TRUE(record(f.techSession, f.customerA.id).json()["success"].toBool());
    EXPECT_TRUE(record(f.techSession, f.customerB.id).json()["success"].toBool());
    EXPECT_TRUE(record(f.otherTechSession, f.customerA.id).json()["success"] == false);
}
