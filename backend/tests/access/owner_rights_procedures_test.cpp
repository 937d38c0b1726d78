// Procedures that run with their owner's rights skip the row rules, so each
// checks the caller itself: on the procedure path a lower role is refused
// what the edge actions beside it refuse him, and nothing is written; the
// role they admit still gets through.
#include "procedure_cases.h"

#include <QUuid>

using namespace access_test;

namespace {

// What these procedures can change: who a building belongs to, the
// contracts, the accounts' buildings, the elevators, the messages and logs.
const QByteArray kFirmState =
    "SELECT concat_ws(' | ', "
    "(SELECT string_agg(id || ':' || coalesce(manager_id::text, '-') || ':' || "
    "coalesce(primary_technician_id::text, '-') || ':' || is_active, ',' ORDER BY id) FROM public.buildings), "
    "(SELECT string_agg(id || ':' || coalesce(status, '-') || ':' || coalesce(customer_id::text, '-'), ',' "
    "ORDER BY id) FROM public.contracts), "
    "(SELECT string_agg(id || ':' || is_active || ':' || coalesce(array_to_string(building_ids, ';'), '-'), ',' "
    "ORDER BY id) FROM public.profiles), "
    "(SELECT count(*) FROM public.elevators), (SELECT count(*) FROM public.notifications), "
    "(SELECT count(*) FROM public.contract_changes), (SELECT count(*) FROM internal.activity_log), "
    "(SELECT count(*) FROM public.manager_notification_logs), "
    "(SELECT count(*) FROM public.technician_monthly_reports), "
    "(SELECT count(*) FROM internal.contract_creation_stagings), "
    "(SELECT count(*) FROM internal.contract_renewal_stagings), "
    "(SELECT count(*) FROM public.periodic_maintenance_configs), (SELECT count(*) FROM public.entity_status_history))";

} // namespace

// First the calls that must be refused, each between two snapshots of the firm; then the managers'
// reports; then the admitted roles, which do change data and so come after the refusals. The last
// check compares the procedures tried here with those the database offers, so a new one needs a
// case in one of the two tables.
TEST(OwnerRightsProcedures, EachRefusesTheRolesItsActionsRefuseAndWritesNothing)
{
    AccessFirm f;
    // Both buildings get an active contract, so the refused calls have something real to change: a
    // cancelled or moved contract would show in the snapshot. Contract A serves the refusals and
    // contract B the manager's own cancellation near the end.
    const QString contractA =
        f.value("INSERT INTO public.contracts (title, status, customer_id, building_id) VALUES ('A', 'active', "
                "$1::uuid, $2::uuid) RETURNING id",
                {f.customerA.id.toUtf8(), f.buildingA.toUtf8()});
    const QString contractB =
        f.value("INSERT INTO public.contracts (title, status, customer_id, building_id) VALUES ('B', 'active', "
                "$1::uuid, $2::uuid) RETURNING id",
                {f.customerB.id.toUtf8(), f.buildingB.toUtf8()});
    // The customers' building lists are part of the snapshot. Filling them makes a transfer
    // visible even if it touched just these lists and left the building row alone.
    f.b.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
            {f.buildingA.toUtf8(), f.customerA.id.toUtf8()});
    f.b.sql("UPDATE public.profiles SET building_ids = ARRAY[$1] WHERE id = $2::uuid",
            {f.buildingB.toUtf8(), f.customerB.id.toUtf8()});
    // A fresh id that no staging carries. The staging cases offer it as a new session, and the
    // commit and cleanup cases name it although nothing was staged under it.
    const QString staging = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The same object is sent by the technician, the customer and, at the end, the manager. As he
    // gets through with it, the two refusals cannot come from a bad argument.
    const QJsonObject activity{{"entity_id", f.buildingA}, {"entity_type", "building"}, {"entity_name", "A Apt"},
                               {"activity_type", "buildingUpdated"}, {"title", "Sahte kayıt"},
                               {"description", "d"}, {"priority", "high"}, {"related_id", QJsonValue()},
                               {"related_type", QJsonValue()}, {"metadata", QJsonObject()}};
    const QJsonObject renewal{{"session_id", staging}, {"original_contract_id", contractA},
                              {"new_start_date", "2027-01-01T00:00:00"}, {"new_end_date", "2028-01-01T00:00:00"},
                              {"new_monthly_fee", 1500}, {"new_title", "Yenileme"}, {"contract_details", QJsonObject()},
                              {"pdf_path", "2026-12/a.pdf"}, {"document_number", "SZL-1"},
                              {"sms_notification", false}, {"email_notification", false}};
    // The arguments name the manager as the acting user while a customer or a technician is signed
    // in. The procedure has to go by the session, or naming somebody else in the call would be
    // enough.
    const QJsonObject outsideElevator{{"building_id_param", f.buildingA}, {"block_id_param", QJsonValue()},
                                      {"admin_user_id_param", f.manager.id},
                                      {"elevator_data", QJsonObject{{"id", "E-X"}}},
                                      {"existing_contract_id_param", QJsonValue()}};
    // The argument names must match the procedure's parameters. PostgREST finds a function by its
    // name and the names of its arguments, so a misspelt one is answered with function not found
    // and the caller check never runs.
    const struct {
        const char* name;
        const Session& who;
        const char* procedure;
        QJsonObject args;
    } cases[] = {
        {"a customer takes another customer's building", f.customerASession, "reassign_building_manager",
         {{"building_id", f.buildingB}, {"from_customer_id", f.customerB.id}, {"to_customer_id", f.customerA.id},
          {"transfer_reason", "x"}}},
        {"a technician hands a building he does not serve", f.otherTechSession, "reassign_building_manager",
         {{"building_id", f.buildingA}, {"from_customer_id", f.customerA.id}, {"to_customer_id", f.customerB.id},
          {"transfer_reason", "x"}}},
        {"a customer moves another's building", f.customerASession, "transfer_building_atomic",
         {{"building_id", f.buildingB}, {"from_customer_id", f.customerB.id}, {"to_customer_id", f.customerA.id}}},
        {"a technician moves a building he does not serve", f.otherTechSession, "transfer_building_atomic",
         {{"building_id", f.buildingA}, {"from_customer_id", f.customerA.id}, {"to_customer_id", f.customerB.id}}},
        {"a customer moves another's contracts", f.customerASession, "transfer_building_contracts",
         {{"building_id", f.buildingB}, {"from_customer_id", f.customerB.id}, {"to_customer_id", f.customerA.id}}},
        {"a technician replaces a customer", f.techSession, "transfer_customer_data",
         {{"old_customer_id", f.customerA.id}, {"new_customer_id", f.customerB.id}}},
        {"a customer replaces another", f.customerASession, "transfer_customer_data",
         {{"old_customer_id", f.customerB.id}, {"new_customer_id", f.customerA.id}}},
        {"the primary technician cancels his building's contract", f.techSession, "update_contract_status",
         {{"contract_id", contractA}, {"new_status", "cancelled"}}},
        {"a customer cancels his contract", f.customerASession, "update_contract_status",
         {{"contract_id", contractA}, {"new_status", "cancelled"}}},
        {"a technician writes the activity feed", f.techSession, "create_activity", activity},
        {"a customer writes the activity feed", f.customerASession, "create_activity", activity},
        {"a technician keeps a manager's notification log", f.techSession, "log_manager_notification",
         {{"p_manager_id", f.manager.id}, {"p_notification_type", "sms"}, {"p_title", "t"}, {"p_message", "m"},
          {"p_recipients", "r"}}},
        {"a technician generates the month's reports", f.techSession, "generate_previous_month_reports", {}},
        {"a technician records a report generation", f.techSession, "update_report_generation_info",
         {{"p_year", 2026}, {"p_month", 11}, {"p_date", "2026-12-01"}}},
        {"a customer searches the building managers", f.customerASession, "search_managers_with_buildings",
         {{"search_query", "Yönetici"}}},
        {"a customer draws a document number", f.customerASession, "generate_contract_document_number", {}},
        {"a customer draws a customer code", f.customerASession, "generate_customer_code", {}},
        {"a customer draws an elevator id", f.customerASession, "generate_elevator_id", {}},
        {"a customer adds an elevator outside the contract", f.customerASession,
         "add_elevator_outside_contract_final_fix_v8", outsideElevator},
        {"a technician adds one to a building he does not serve", f.otherTechSession,
         "add_elevator_outside_contract_final_fix_v8", outsideElevator},
        {"a customer stages a contract", f.customerASession, "stage_new_contract",
         {{"session_id", staging}, {"customer", QJsonObject()}, {"building", QJsonObject()},
          {"elevators", QJsonArray()}, {"contract", QJsonObject()}}},
        {"a customer stages a renewal", f.customerASession, "stage_contract_renewal", renewal},
        {"a customer commits a contract", f.customerASession, "commit_staged_contract",
         {{"session_id", staging}}},
        {"a customer commits a renewal", f.customerASession, "commit_staged_renewal", {{"session_id", staging}}},
        {"a customer cleans up a staged contract", f.customerASession, "cleanup_staged_contract",
         {{"session_id", staging}}},
        {"a customer cleans up a staged renewal", f.customerASession, "cleanup_staged_renewal",
         {{"session_id", staging}}},
        {"a customer records a contract change", f.customerASession, "record_contract_change",
         {{"contract_id", contractA}, {"change_type", "contract_renewed"}, {"change_details", QJsonObject()}}},
        {"a technician records a renewal", f.techSession, "record_contract_change",
         {{"contract_id", contractA}, {"change_type", "contract_renewed"},
          {"change_details", QJsonObject{{"new_monthly_fee", 1}}}}},
        {"a technician records an elevator of a building not his", f.otherTechSession, "record_contract_change",
         {{"contract_id", contractA}, {"change_type", "elevator_added_outside_contract"},
          {"change_details", QJsonObject{{"elevator_id", "E-A"}}}}},
        {"a customer opens a periodic configuration", f.customerASession, "setup_periodic_maintenance",
         {{"elevator_id", "E-A"}}},
        {"a technician opens one for an elevator not his", f.otherTechSession, "setup_periodic_maintenance",
         {{"elevator_id", "E-A"}}},
    };
    // Collects the names tried by both loops. Some procedures have several cases, and the set
    // keeps each name once.
    QSet<QString> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        covered.insert(QString::fromLatin1(c.procedure));
        // Taken anew for each case, so a write is reported under the case that made it and not
        // under those that follow.
        const QString before = f.value(kFirmState);
        const Response r = f.rpc(c.who, c.procedure, c.args);
        EXPECT_TRUE(procedureRefused(r)) << bodyOf(r);
        // The refusal in the answer is not enough: owners, statuses, building lists and row counts
        // must be the same as before the call.
        EXPECT_EQ(f.value(kFirmState), before) << bodyOf(r);
    }

    // the status history's figures and lists name customers with their phones:
    // the managers' report, refused to a technician and a customer alike
    f.b.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, previous_is_active, new_is_active, "
            "new_status, changed_at) VALUES ($1, 'building', true, false, 'inactive', now())",
            {f.buildingB.toUtf8()});
    // The range spans a century around the change recorded above with now(), so the detailed lists
    // include it whatever day the test runs.
    const QJsonObject period{{"start_date", "2000-01-01T00:00:00"}, {"end_date", "2100-01-01T00:00:00"}};
    // A fixed month is enough here, because the monthly figures are checked for who may read them
    // and not for their content.
    const QJsonObject month{{"p_year", 2026}, {"p_month", 12}};
    const struct {
        const char* procedure;
        const QJsonObject& args;
    } reads[] = {{"get_detailed_activations_v17", period},
                 {"get_detailed_deactivations_v18", period},
                 {"get_monthly_activation_stats_v2", month},
                 {"get_monthly_deactivation_stats_v3", month}};
    for (const auto& read : reads) {
        covered.insert(QString::fromLatin1(read.procedure));
        // Pointers are used so that both sessions can go through one loop and the trace can tell
        // them apart by address.
        for (const Session* who : {&f.techSession, &f.customerASession}) {
            SCOPED_TRACE(std::string(read.procedure) + (who == &f.techSession ? " as a technician" : " as a customer"));
            const Response r = f.rpc(*who, read.procedure, read.args);
            // The exact text is required, so an error of another kind, such as an unknown
            // parameter, does not pass for a refusal.
            EXPECT_TRUE(tableRefusedWith(r, "Durum değişikliği raporları yalnızca yöneticilere açıktır")) << bodyOf(r);
        }
        // The same arguments work for the manager, which ties the refusals above to the role.
        EXPECT_EQ(f.rpc(f.managerSession, read.procedure, read.args).status, 200) << read.procedure;
    }
    const Response managerRead = f.rpc(f.managerSession, "get_detailed_deactivations_v18", period);
    // The one history row goes from active to inactive, so it is a deactivation and the list must
    // hold exactly that one.
    EXPECT_EQ(managerRead.json().toArray().size(), 1) << bodyOf(managerRead);
    // The name has to be found through building B, since the history row holds just the building's
    // id. It is also proof that these lists carry customer data.
    EXPECT_EQ(managerRead.json().toArray().at(0)["customer_name"], "Yönetici B") << bodyOf(managerRead);

    // the roles the procedures admit get through, so the refusals above are the callers'
    const QString before = f.value(kFirmState);
    // The same building and the same two customers as in the refused case of the second
    // technician. What decides is the session: this technician serves building A.
    const Response primary = f.rpc(f.techSession, "reassign_building_manager",
                                   {{"building_id", f.buildingA}, {"from_customer_id", f.customerA.id},
                                    {"to_customer_id", f.customerB.id}, {"transfer_reason", "Devir"}});
    EXPECT_FALSE(procedureRefused(primary)) << bodyOf(primary);
    // Read from the table, because an answer that is no refusal does not yet prove that the
    // building changed hands.
    EXPECT_EQ(f.value("SELECT manager_id FROM public.buildings WHERE id = $1::uuid", {f.buildingA.toUtf8()}),
              f.customerB.id);
    // Contract B belongs to the building that the handover above left alone, so its status does
    // not depend on that step.
    const Response cancelled =
        f.rpc(f.managerSession, "update_contract_status", {{"contract_id", contractB}, {"new_status", "cancelled"}});
    EXPECT_FALSE(procedureRefused(cancelled)) << bodyOf(cancelled);
    const Response logged = f.rpc(f.managerSession, "create_activity", activity);
    EXPECT_FALSE(procedureRefused(logged)) << bodyOf(logged);
    // The same elevator that the customer and the second technician were refused. The technician
    // who serves it gets one row back, so an empty list would fail here.
    const Response opened = f.rpc(f.techSession, "setup_periodic_maintenance", {{"elevator_id", "E-A"}});
    EXPECT_EQ(opened.json().toArray().size(), 1) << bodyOf(opened);
    // The snapshot was taken before the four admitted calls. If it were still equal, it would be
    // blind to such changes and the equal snapshots of the refused cases would prove nothing.
    EXPECT_NE(f.value(kFirmState), before);

    // every owner-rights procedure a signed-in caller may run is reviewed here,
    // but for a yes/no on a user's message switches, which writes nothing
    EXPECT_EQ(proceduresWithoutCases(f, Rights::Owner, covered, {"should_send_notification"}), "");
}
