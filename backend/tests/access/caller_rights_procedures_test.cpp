// Procedures that run with the caller's rights are the fallbacks of edge
// actions: the row rules and guards decide them, so on the procedure path a
// lower role is refused what the action beside it refuses him and nothing is
// written, while the role the action admits still gets through.
#include "procedure_cases.h"

#include <QDateTime>
#include <QUuid>

using namespace access_test;

namespace {

// Every row these procedures can touch, whole, so that any written column shows.
QByteArray firmRows()
{
    // Builds one query that returns a hash for each table, joined by ' | '. Rows are sorted by
    // their own text before hashing, so the order in which the database returns them does not
    // matter, and the coalesce gives an empty table a hash too; concat_ws would otherwise skip its
    // null and shift the later positions. When two results differ, the position names the table:
    // the third hash is issue_maintenance_links.
    QByteArray sql = "SELECT concat_ws(' | '";
    // A procedure that writes to a table not listed here could do so unnoticed, so a new procedure
    // may need its tables added. The activity log is among them, which means that a refused call
    // may not leave an entry there either.
    for (const char* table :
         {"public.issues", "public.maintenances", "public.issue_maintenance_links", "public.technician_notes",
          "public.issue_photos", "public.maintenance_photos", "public.related_issues", "public.replaced_parts",
          "public.notifications", "public.device_tokens", "public.elevators", "public.contracts",
          "public.contract_changes", "public.profiles", "public.manager_notification_logs", "internal.activity_log"})
        sql += QByteArray(", (SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY t::text), '')) FROM ") + table +
            " t)";
    return sql + ")";
}

// A read refused, or one that finds nothing of anyone else's.
bool nothingFound(const Response& r)
{
    // The raw body is compared, so only these exact answers count as empty: false when no device
    // was turned off, [] for a list without rows, 0 for a count.
    return procedureRefused(r) || r.body == "false" || r.body == "[]" || r.body == "0";
}

// How much an allowed call answered: the rows of a list, the keys of an object, else the answer itself.
QString answerSize(const Response& r)
{
    // Lets one expected text serve answers of different shapes. A list of one contract gives "1",
    // the dashboard object with seven keys gives "7", and a bare true is returned as "true".
    const QJsonValue answer = r.json();
    if (answer.isArray())
        return QString::number(answer.toArray().size());
    if (answer.isObject())
        return QString::number(answer.toObject().size());
    return QString::fromUtf8(r.body);
}

// Refusal demands an error. Nothing also accepts an empty answer, for procedures where the row
// rules hide other people's rows and the call ends normally without finding any.
enum class Expect { Refusal, Nothing };

} // namespace

TEST(CallerRightsProcedures, EachRefusesTheRolesItsActionsRefuseAndWritesNothing)
{
    // The rows below are set up once and shared by all the cases. That works because refused calls
    // must change nothing, which is checked after each of them, and because the allowed calls come
    // last.
    AccessFirm f;
    const QByteArray tech = f.tech.id.toUtf8();
    // the technician's work at A: an issue under way, a faulty one, a visit under way, and one nobody has
    const QString issue = f.value("INSERT INTO public.issues (elevator_id, title, technician_id, status) VALUES "
                                  "('E-A', 'Kapı', $1::uuid, 'inProgress') RETURNING id",
                                  {tech});
    // A second issue, kept apart from the first because the allowed calls end by deleting it,
    // while the first goes on to be paused, submitted and resolved.
    const QString faulty = f.value("INSERT INTO public.issues (elevator_id, title, technician_id, status) VALUES "
                                   "('E-A', 'Fren', $1::uuid, 'reported') RETURNING id",
                                   {tech});
    // his own note and photo of it, which the row rules would let him delete alone
    f.b.sql("INSERT INTO public.technician_notes (technician_id, title, issue_id) VALUES ($1::uuid, 'Not', $2::uuid)",
            {tech, faulty.toUtf8()});
    // This note and photo are the only ones inserted here, so the later deletion can be checked by
    // both tables being empty.
    f.b.sql("INSERT INTO public.issue_photos (issue_id, photo_url, uploaded_by) VALUES ($1::uuid, 'a.jpg', $2::uuid)",
            {faulty.toUtf8(), tech});
    const QString visit = f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES "
                                  "('E-A', $1::uuid, 'inProgress') RETURNING id",
                                  {tech});
    // It has no technician, so it can be taken by one; the visit above already belongs to the
    // technician.
    const QString unassigned =
        f.value("INSERT INTO public.maintenances (elevator_id, status) VALUES ('E-A', 'pending') RETURNING id");
    // One notification for each of two people: the customer's gives the count of 1 when he marks
    // his own as read, and the technician's is what a colleague tries to mark.
    f.b.sql("INSERT INTO public.notifications (user_id, type, title) VALUES ($1::uuid, 'issue', 'A'), "
            "($2::uuid, 'issue', 'T')",
            {f.customerA.id.toUtf8(), tech});
    // Two devices because two procedures turn one off, and each needs a token that is still active
    // when its allowed call comes.
    f.b.sql("INSERT INTO public.device_tokens (user_id, token) VALUES ($1::uuid, 'jeton-a'), ($1::uuid, 'jeton-a2')",
            {f.customerA.id.toUtf8()});
    // The customer and the manager who made it are both named, since one reads the contract's
    // changes and the other lists the contracts he created.
    const QString contract =
        f.value("INSERT INTO public.contracts (title, status, customer_id, building_id, created_by) VALUES ('A', "
                "'active', $1::uuid, $2::uuid, $3::uuid) RETURNING id",
                {f.customerA.id.toUtf8(), f.buildingA.toUtf8(), f.manager.id.toUtf8()});
    f.b.sql("INSERT INTO public.contract_changes (contract_id, change_type, created_by) VALUES ($1::uuid, 'x', "
            "$2::uuid)",
            {contract.toUtf8(), f.manager.id.toUtf8()});
    f.b.sql("INSERT INTO public.manager_notification_logs (manager_id, notification_type, title, message, "
            "recipients) VALUES ($1::uuid, 'sms', 't', 'm', 'r')",
            {f.manager.id.toUtf8()});

    // Taken once and reused as the update time, the end of the visit and the dashboard's moment,
    // so the cases do not drift apart while they run.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const auto status = [](const QString& id, const char* to) {
        return QJsonObject{{"issue_id", id}, {"new_status", to}};
    };
    // The empty QJsonValue is sent as a JSON null, so the start time is present in the arguments
    // but has no value.
    const auto direct = [&](const char* to) {
        return QJsonObject{{"issue_id", issue}, {"new_status", to}, {"new_updated_at", now},
                           {"new_start_time", QJsonValue()}};
    };
    // The parts are passed as JSON text inside a string, not as a JSON array. The costs add up, 10
    // + 20 = 30, and the 30 is read back from the issue after the manager's call.
    const QJsonObject priced{{"p_issue_id", issue}, {"p_replaced_parts", R"([{"name":"Kilit","price":10}])"},
                             {"p_parts_cost", 10}, {"p_labor_cost", 20}, {"p_total_cost", 30},
                             {"p_payment_status", "paid"}};
    const QJsonObject submitted{{"p_issue_id", issue}, {"p_resolution_notes", "Onarıldı"}};
    // The new issue's id is drawn once here, so every case that uses these arguments asks for the
    // same id. This holds because just one of them, the technician's own, is let through.
    const QJsonObject fromVisit{{"issue_data", QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                           {"elevator_id", "E-A"}, {"title", "Kapak"}}},
                                {"maintenance_id", visit}, {"link_type", "issue_detected"}};
    // The name sent is the same whichever id is given. The allowed case reads technician_name back
    // and compares it with f.tech.name, so a name made up by the caller should not be what is
    // stored.
    const auto assign = [](const QString& id, const QString& to) {
        return QJsonObject{{"maintenance_id", id}, {"technician_id", to}, {"technician_name", "Teknisyen Veli"}};
    };
    // The photo's address is built from the backend's own base URL and this visit's folder.
    const QJsonObject completion{{"maintenance_id", visit}, {"checklist", QJsonArray()}, {"notes", "Tamam"},
                                 {"next_maintenance_notes", QJsonValue()}, {"photos", QJsonArray{f.b.baseUrl() + "/storage/v1/object/public/issue-photos/maintenances/" + visit + "/b.jpg"}},
                                 {"parts_used", QJsonArray()}, {"end_stamp", now}};
    const QJsonObject customerANotes{{"p_user_id", f.customerA.id}};
    const QJsonObject tokenA{{"p_token", "jeton-a"}};
    const QJsonObject period{{"p_month", 12}, {"p_year", 2026}};

    const Session* const manager = &f.managerSession;
    const Session* const technician = &f.techSession;
    const Session* const colleague = &f.otherTechSession;
    const Session* const customer = &f.customerASession;
    const Session* const stranger = &f.customerBSession;
    // A null session means a call by someone who has not signed in; this is why the cases hold
    // pointers and not references.
    const Session* const nobody = nullptr;
    struct Refusal {
        const char* name;
        const Session* who;
        const char* procedure;
        QJsonObject args;
        // Chosen per case, because some procedures raise an error for the wrong caller and others
        // just find no rows.
        Expect expect;
    };
    // Most procedures are tried by a colleague, by a customer and by nobody, with arguments that
    // also serve the allowed calls further down, so the caller is the difference. Some cases turn
    // on something else: the manager may assign visits but not to a customer, and a technician may
    // take an open visit for himself but not hand it to a colleague.
    const Refusal refusals[] = {
        {"a technician pauses a colleague's issue", colleague, "force_update_issue_status", status(issue, "paused"),
         Expect::Refusal},
        {"a technician resolves his issue without approval", technician, "force_update_issue_status",
         status(issue, "resolved"), Expect::Refusal},
        {"the building's manager resolves its issue", customer, "force_update_issue_status",
         status(issue, "resolved"), Expect::Refusal},
        {"nobody resolves an issue", nobody, "force_update_issue_status", status(issue, "resolved"), Expect::Refusal},
        {"a technician pauses a colleague's issue directly", colleague, "direct_update_issue_status", direct("paused"),
         Expect::Refusal},
        {"the building's manager moves its issue", customer, "direct_update_issue_status", direct("paused"),
         Expect::Refusal},
        {"another firm's customer moves the issue", stranger, "direct_update_issue_status", direct("paused"),
         Expect::Refusal},
        {"nobody moves an issue", nobody, "direct_update_issue_status", direct("paused"), Expect::Refusal},
        {"a technician prices and resolves his issue", technician, "issue_update_with_parts", priced,
         Expect::Refusal},
        {"the building's manager prices its issue", customer, "issue_update_with_parts", priced, Expect::Refusal},
        {"nobody prices an issue", nobody, "issue_update_with_parts", priced, Expect::Refusal},
        {"a technician submits a colleague's issue", colleague, "submit_issue_for_approval_rpc", submitted,
         Expect::Refusal},
        {"a technician submits his issue away from the building", technician, "submit_issue_for_approval_rpc",
         submitted, Expect::Refusal},
        {"the building's manager submits its issue", customer, "submit_issue_for_approval_rpc", submitted,
         Expect::Refusal},
        {"nobody submits an issue", nobody, "submit_issue_for_approval_rpc", submitted, Expect::Refusal},
        {"a technician deletes his issue with his note and photo", technician, "delete_issue_with_cascade",
         {{"issue_id", faulty}}, Expect::Refusal},
        {"the building's manager deletes its issue", customer, "delete_issue_with_cascade", {{"issue_id", faulty}},
         Expect::Refusal},
        {"nobody deletes an issue", nobody, "delete_issue_with_cascade", {{"issue_id", faulty}}, Expect::Refusal},
        {"a technician reports from a colleague's visit", colleague, "create_issue_from_maintenance", fromVisit,
         Expect::Refusal},
        {"the building's manager reports from a visit", customer, "create_issue_from_maintenance", fromVisit,
         Expect::Refusal},
        {"nobody reports from a visit", nobody, "create_issue_from_maintenance", fromVisit, Expect::Refusal},
        {"a technician takes a colleague's visit", colleague, "assign_maintenance_directly",
         assign(visit, f.otherTech.id), Expect::Refusal},
        {"a technician hands his visit to a colleague", technician, "assign_maintenance_directly",
         assign(visit, f.otherTech.id), Expect::Refusal},
        {"a technician hands an open visit to a colleague", technician, "assign_maintenance_directly",
         assign(unassigned, f.otherTech.id), Expect::Refusal},
        {"the manager hands a visit to a customer", manager, "assign_maintenance_directly",
         assign(unassigned, f.customerA.id), Expect::Refusal},
        {"the building's manager assigns a visit", customer, "assign_maintenance_directly", assign(unassigned, f.tech.id),
         Expect::Refusal},
        {"nobody assigns a visit", nobody, "assign_maintenance_directly", assign(unassigned, f.tech.id),
         Expect::Refusal},
        {"a technician completes a colleague's visit", colleague, "complete_maintenance_directly", completion,
         Expect::Refusal},
        {"a technician completes his visit away from the building", technician, "complete_maintenance_directly",
         completion, Expect::Refusal},
        {"the building's manager completes a visit", customer, "complete_maintenance_directly", completion,
         Expect::Refusal},
        {"nobody completes a visit", nobody, "complete_maintenance_directly", completion, Expect::Refusal},
        {"another firm's customer reads the customer's notifications", stranger, "mark_all_notifications_as_read",
         customerANotes, Expect::Refusal},
        {"a technician reads a colleague's notifications", colleague, "mark_all_notifications_as_read",
         {{"p_user_id", f.tech.id}}, Expect::Refusal},
        {"nobody reads notifications", nobody, "mark_all_notifications_as_read", customerANotes, Expect::Refusal},
        {"another firm's customer turns off the customer's device", stranger, "deactivate_device_token", tokenA,
         Expect::Nothing},
        {"nobody turns off a device", nobody, "deactivate_device_token", tokenA, Expect::Nothing},
        {"another firm's customer turns off the device by its token", stranger, "deactivate_device_token_by_token",
         tokenA, Expect::Nothing},
        {"nobody turns off a device by its token", nobody, "deactivate_device_token_by_token", tokenA,
         Expect::Nothing},
        {"a customer reads the firm's dashboard", customer, "get_manager_dashboard_figures", {{"p_now", now}},
         Expect::Refusal},
        {"nobody reads the firm's dashboard", nobody, "get_manager_dashboard_figures", {{"p_now", now}},
         Expect::Refusal},
        {"a customer reads the periodic figures", customer, "get_periodic_maintenance_stats", period,
         Expect::Refusal},
        {"nobody reads the periodic figures", nobody, "get_periodic_maintenance_stats", period, Expect::Refusal},
        {"a technician reads the manager's message log", technician, "get_manager_notification_logs",
         {{"p_manager_id", f.manager.id}}, Expect::Refusal},
        {"a customer reads the manager's message log", customer, "get_manager_notification_logs",
         {{"p_manager_id", f.manager.id}}, Expect::Refusal},
        {"another firm's customer reads the contract's changes", stranger, "get_contract_changes",
         {{"contract_id", contract}}, Expect::Nothing},
        {"nobody reads a contract's changes", nobody, "get_contract_changes", {{"contract_id", contract}},
         Expect::Nothing},
        {"another firm's customer reads the manager's contracts", stranger, "get_contracts_created_by_user",
         {{"user_id_param", f.manager.id}}, Expect::Nothing},
        {"a customer reads the technicians of no building of his", stranger, "get_technicians_only", {},
         Expect::Nothing},
        {"nobody reads the technicians", nobody, "get_technicians_only", {}, Expect::Nothing},
    };
    // Only the text of the query is built here; it is run anew before and after each call.
    const QByteArray rows = firmRows();
    // Filled by the refusal cases alone. A procedure that appears just among the allowed calls
    // would still be reported as lacking cases at the end.
    QSet<QString> covered;
    // The parameter is generic so that it binds to arrays of different lengths: the long table
    // above and the two cases at the building.
    const auto refuseEach = [&](const auto& cases) {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.name);
            covered.insert(QString::fromLatin1(c.procedure));
            // Measured afresh for each case, so rows added between the two rounds of refusals do
            // not count as a change. std::string is used because gtest prints it as readable text
            // when the two differ.
            const std::string before = f.value(rows).toStdString();
            const Response r = callProcedure(f, c.who, c.procedure, c.args);
            EXPECT_TRUE(c.expect == Expect::Refusal ? procedureRefused(r) : nothingFound(r)) << bodyOf(r);
            // Checked even when the answer was a proper refusal, since a procedure could write
            // first and report an error afterwards.
            EXPECT_EQ(f.value(rows).toStdString(), before) << bodyOf(r);
        }
    };
    // This round has to run before the QR session below is opened. The cases "away from the
    // building" depend on the technician not having one yet; after it, his submission and
    // completion are allowed.
    refuseEach(refusals);

    // at the building the technician still completes only a live visit, and only now
    f.openQrSession(f.techSession, "E-A");
    // Assigned to the same technician at the same elevator, so the status is what sets this visit
    // apart from the one he may complete. Later checks on visits select by id and are not
    // disturbed by the extra row.
    const QString cancelled = f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES "
                                      "('E-A', $1::uuid, 'canceled') RETURNING id",
                                      {tech});
    QJsonObject backdated = completion;
    // 3600 seconds is one hour behind the server. These arguments are not used for a refusal but
    // for the allowed completion, which must succeed and still record the present time.
    backdated["end_stamp"] = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs);
    QJsonObject ofCancelled = completion;
    ofCancelled["maintenance_id"] = cancelled;
    // The manager is included to show that the refusal comes from the visit's status: not even the
    // role with the wider rights can complete a cancelled one.
    const Refusal atTheBuilding[] = {
        {"a technician completes his cancelled visit", technician, "complete_maintenance_directly", ofCancelled,
         Expect::Refusal},
        {"the manager completes a cancelled visit", manager, "complete_maintenance_directly", ofCancelled,
         Expect::Refusal},
    };
    refuseEach(atTheBuilding);

    // the roles the actions admit get through, so the refusals above are the callers'; in order,
    // each on what the one before left
    const auto issueOf = [&](const QString& id) {
        // Returns a query, not a result, so it can be run after the call. It reads "paused:-"
        // while the issue has no price and "resolved:30" once priced; without the coalesce a
        // missing cost would make the whole text null.
        return "SELECT status || ':' || coalesce(total_cost::text, '-') FROM public.issues WHERE id = '" + id.toUtf8() +
            "'";
    };
    // Lists both visits as technician and status, ordered by id, with '-' for a visit nobody has.
    // It is placed inside the completion case's query and so runs after that call.
    const QByteArray visits = "SELECT string_agg(coalesce(technician_id::text, '-') || ':' || status, ',' ORDER BY id) "
                              "FROM public.maintenances WHERE id IN ('" + visit.toUtf8() + "', '" +
        unassigned.toUtf8() + "')";
    // The ids are generated, so which visit sorts first is not known in advance. The database
    // therefore builds the expected text with the same ORDER BY: the technician's id with
    // "completed" for his own visit and "assigned" for the one he took. It can be computed before
    // the calls because they do not change the ids.
    const QString visitsAfter = f.value("SELECT string_agg($1::text || ':' || CASE WHEN id = $2::uuid THEN 'completed' "
                                        "ELSE 'assigned' END, ',' ORDER BY id) FROM public.maintenances "
                                        "WHERE id IN ($2::uuid, $3::uuid)",
                                        {tech, visit.toUtf8(), unassigned.toUtf8()});
    // The rows form a chain, so moving one can break the next. The first issue goes from paused to
    // PendingApproval to resolved:30. The deletion expects "1:0:0", one issue left with no notes
    // or photos, and so must come before the report from the visit, which creates another issue.
    // The open visit must be taken before the completion, whose check expects both visits in their
    // final state.
    const struct {
        const char* name;
        const Session* who;
        const char* procedure;
        QJsonObject args;
        QByteArray effect;  // what the call changed, read afterwards; the answer's size when empty
        // Compared as text with either the effect or the answer's size, so counts and booleans are
        // written as "1" and "true".
        QString expected;
    } allowed[] = {
        {"the technician pauses his issue", technician, "direct_update_issue_status", direct("paused"),
         issueOf(issue), "paused:-"},
        {"the technician takes his faulty issue into work", technician, "force_update_issue_status",
         status(faulty, "inProgress"), issueOf(faulty), "inProgress:-"},
        {"the technician submits his issue at the building", technician, "submit_issue_for_approval_rpc", submitted,
         issueOf(issue), "PendingApproval:-"},
        {"the manager prices and resolves it", manager, "issue_update_with_parts", priced, issueOf(issue),
         "resolved:30"},
        {"the manager deletes the faulty issue with its note and photo", manager, "delete_issue_with_cascade",
         {{"issue_id", faulty}},
         "SELECT (SELECT count(*) FROM public.issues) || ':' || (SELECT count(*) FROM public.technician_notes) || "
         "':' || (SELECT count(*) FROM public.issue_photos)",
         "1:0:0"},
        {"the technician reports from his visit", technician, "create_issue_from_maintenance", fromVisit,
         "SELECT count(*) FROM public.issue_maintenance_links WHERE maintenance_id = '" + visit.toUtf8() + "'", "1"},
        {"the technician takes the open visit, under his own name", technician, "assign_maintenance_directly",
         assign(unassigned, f.tech.id),
         "SELECT technician_name FROM public.maintenances WHERE id = '" + unassigned.toUtf8() + "'",
         f.tech.name},
        // a device clock an hour behind neither backdates the visit nor is refused
        {"the technician completes his visit at the building, his clock an hour behind", technician,
         "complete_maintenance_directly", backdated,
         "SELECT (" + visits + ") || ':' || (SELECT (end_time > now() - interval '5 minutes')::text "
         "FROM public.maintenances WHERE id = '" + visit.toUtf8() + "')",
         visitsAfter + QStringLiteral(":true")},
        {"the customer reads his notifications", customer, "mark_all_notifications_as_read", customerANotes, {},
         "1"},
        {"the customer turns off his device", customer, "deactivate_device_token", tokenA, {}, "true"},
        {"the customer turns off his other device by its token", customer, "deactivate_device_token_by_token",
         {{"p_token", "jeton-a2"}}, {}, "true"},
        {"the manager reads the dashboard", manager, "get_manager_dashboard_figures", {{"p_now", now}}, {}, "7"},
        {"the technician reads the periodic figures", technician, "get_periodic_maintenance_stats", period, {}, "1"},
        {"the manager reads his message log", manager, "get_manager_notification_logs",
         {{"p_manager_id", f.manager.id}}, {}, "1"},
        {"the customer reads his contract's changes", customer, "get_contract_changes", {{"contract_id", contract}},
         {}, "1"},
        {"the manager reads the contracts he made", manager, "get_contracts_created_by_user",
         {{"user_id_param", f.manager.id}}, {}, "1"},
        {"the customer reads his building's technician", customer, "get_technicians_only", {}, {}, "1"},
    };
    // Nothing is reset between the calls, so a failure early in the chain can make later ones fail
    // as well; start with the first one reported.
    for (const auto& c : allowed) {
        SCOPED_TRACE(c.name);
        const Response r = callProcedure(f, c.who, c.procedure, c.args);
        // Checked apart from the effect, so a refused call is reported as such and not just as a
        // wrong value.
        EXPECT_FALSE(procedureRefused(r)) << bodyOf(r);
        // A case with an empty expected text would be checked for not being refused and nothing
        // more.
        if (!c.expected.isEmpty()) {
            // Writes are judged by what the database holds afterwards and reads by the answer
            // itself. For the pause the query gives "paused:-", while the customer's notifications
            // have no query and the answer 1 is used.
            EXPECT_EQ((c.effect.isEmpty() ? answerSize(r) : f.value(c.effect)).toStdString(), c.expected.toStdString())
                << bodyOf(r);
        }
    }

    // every caller-rights procedure a signed-in caller may run has its cases here
    EXPECT_EQ(proceduresWithoutCases(f, Rights::Caller, covered), "");
}
