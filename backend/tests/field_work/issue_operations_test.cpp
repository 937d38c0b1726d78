/*
 * Drives the issue-operations function over callAction and checks both the JSON reply and the rows
 * left in the database. A test first builds a TestBackend, then a FieldFirm on top of it, which
 * supplies the sessions, buildings and elevators that the cases refer to. Issues are put straight
 * into the table with firm.issue, so a test can begin from a status that the actions themselves
 * would reach only after several calls. Several tests keep one issue through a chain of calls, and
 * there the order of the calls matters, since a later step relies on the state left by the earlier
 * one.
 */
#include "field_firm.h"

using namespace fieldwork;

namespace {
const QString kIssueOps = QStringLiteral("issue-operations");
}

// The same two reads run for four callers, and the differences in the replies come from the
// caller's session alone, as no filter is passed. Elevator E-A is customer A's and E-B is customer
// B's.
TEST(IssueOperations, ReadsShowEachCallerTheIssuesTheirRowRulesAllow)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString a = firm.issue("E-A", "Kapı açılmıyor");
    const QString b = firm.issue("E-B", "Motor sesi");
    // Resolved and archived, so it shows in the full list but not in the active count. Customer B
    // therefore has two rows on E-B and an active count of 1, and the manager has three rows and a
    // count of 2.
    firm.issue("E-B", "Eski arıza", "status, is_archived", {"resolved", "true"});

    const struct {
        const char* who;
        // A reference into the firm, not a copy, so the firm has to outlive the table.
        const Session& session;
        // An empty list does not mean that no issue is expected. It switches the check from exact
        // ids to a minimum of two rows.
        QStringList all;
        int activeCount;
    } cases[] = {
        {"manager", firm.managerSession, {}, 2},
        {"technician", firm.techSession, {}, 2},
        {"customer A", firm.customerASession, {a}, 1},
        {"customer B", firm.customerBSession, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Response all = callAction(backend, c.session, kIssueOps, "getAllIssues");
        // A failed ASSERT leaves the whole test, so the callers after the failing one are not
        // tried.
        ASSERT_EQ(all.status, 200) << all.body.toStdString();
        const QJsonArray issues = all.json()["issues"].toArray();
        if (!c.all.isEmpty())
            EXPECT_EQ(idsOf(issues), c.all);
        else
            EXPECT_GE(issues.size(), 2);
        const Response count = callAction(backend, c.session, kIssueOps, "getActiveIssueCount");
        EXPECT_EQ(count.json()["count"].toInt(), c.activeCount);
    }
    // an issue of another customer's building is "not found" for a customer
    const Response other = callAction(backend, firm.customerASession, kIssueOps, "getIssue", {{"issueId", b}});
    EXPECT_TRUE(refused(other)) << other.body.toStdString();
    // The whole object is compared, so the refusal may carry nothing beyond these two keys, such
    // as a hint that the issue exists under another customer.
    EXPECT_EQ(other.json().toObject(), (QJsonObject{{"success", false}, {"error", "Arıza bulunamadı"}}));
    // rows carry the elevator's serial number, address and district
    const QJsonObject own =
        callAction(backend, firm.customerASession, kIssueOps, "getIssue", {{"issueId", a}}).json()["issue"].toObject();
    EXPECT_EQ(own["_elevator_serial_number"], "SA");
    EXPECT_EQ(own["_elevator_address"], "Adres A");
    EXPECT_EQ(own["_elevator_district"], "Kadıköy");
}

// The four issues are made so that a filter that is ignored, or applied the wrong way round,
// changes the set of ids. The archived row belongs in the building's list, yet the technician's
// list leaves out both it and the resolved one, although all three issues on E-A are assigned to
// him.
TEST(IssueOperations, SelectionsByBuildingElevatorTechnicianAndResolution)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QByteArray tech = firm.tech.id.toUtf8();
    const QString open = firm.issue("E-A", "Açık", "technician_id", {tech});
    const QString archived = firm.issue("E-A", "Arşiv", "technician_id, is_archived", {tech, "true"});
    // This issue and the next are the two resolved ones, and they differ in urgency, category,
    // technician and month. Any one of the getResolvedIssues filters therefore separates them:
    // March 10 lies before the window that opens on April 1, and May 10 lies inside it.
    const QString urgent =
        firm.issue("E-A", "Acil", "technician_id, status, is_urgent, fault_category, resolved_at, end_time",
                   {tech, "resolved", "true", "kapı", "2026-03-10T10:00:00Z", "2026-03-10T10:00:00Z"});
    const QString calm = firm.issue("E-B", "Sakin", "status, fault_category, resolved_at, end_time",
                                    {"resolved", "motor", "2026-05-10T10:00:00Z", "2026-05-10T10:00:00Z"});
    const struct {
        const char* action;
        QJsonObject data;
        QStringList ids;
    } cases[] = {
        {"getIssuesByBuilding", {{"buildingId", firm.buildingA}}, {open, archived, urgent}},
        {"getIssueHistory", {{"elevatorId", "E-B"}}, {calm}},
        {"getIssuesByTechnician", {{"technicianId", firm.tech.id}}, {open}},
        {"getResolvedIssues", {{"urgentOnly", false}}, {urgent, calm}},
        {"getResolvedIssues", {{"urgentOnly", true}}, {urgent}},
        {"getResolvedIssues", {{"urgentOnly", false}, {"category", "motor"}}, {calm}},
        {"getResolvedIssues", {{"urgentOnly", false}, {"technicianId", firm.tech.id}}, {urgent}},
        {"getResolvedIssues",
         {{"urgentOnly", false}, {"startDate", "2026-04-01T00:00:00"}, {"endDate", "2026-06-01T00:00:00"}},
         {calm}},
    };
    for (const auto& c : cases) {
        // The action name alone would not tell the cases apart, since getResolvedIssues occurs
        // five times, so the arguments go into the trace as well.
        SCOPED_TRACE(std::string(c.action) + " " + QJsonDocument(c.data).toJson(QJsonDocument::Compact).toStdString());
        const Response r = callAction(backend, firm.managerSession, kIssueOps, c.action, c.data);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        QStringList expected = c.ids;
        // Put in string order so that the table can list the ids in any order. What idsOf returns
        // has to be in string order too for the two lists to match, so nothing is said here about
        // the order of the reply.
        expected.sort();
        EXPECT_EQ(idsOf(r.json()["issues"].toArray()), expected);
    }
}

// Checks the permission by role and not the effect of the action. One issue serves all the cases,
// and the technician's accepted calls move it along: into work, then paused, then back into work.
// Reordering the cases can make a call fail for its state instead of its role.
TEST(IssueOperations, WhoMayCallWhichAction)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString issue = firm.issue("E-A", "Kapı");
    firm.onSite(firm.tech, "E-A");
    const struct {
        const char* action;
        QJsonObject data;
        // Whether the reply is expected to have status 200 for that role. The manager's rights are
        // not part of this table; the other tests use his session for approval, costs and
        // deletion.
        bool technician, customer;
    } cases[] = {
        {"getAllIssues", {}, true, true},
        {"updateIssueStatus", {{"issueId", issue}, {"status", "inProgress"}}, true, false},
        {"pauseIssue", {{"issueId", issue}, {"checklistState", QJsonObject()}}, true, false},
        {"resumeIssue", {{"issueId", issue}}, true, false},
        {"createIssue", {{"elevator_id", "E-A"}, {"title", "Yeni"}}, true, false},
        {"approveIssue", {{"issueId", issue}}, false, false},
        {"updateApprovedIssueCosts", {{"issueId", issue}}, false, false},
        {"deleteIssueWithCascade", {{"issueId", issue}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The technician calls first and the customer repeats the same request on whatever state
        // that left. For a refused action the issue is unchanged in between.
        const Response asTech = callAction(backend, firm.techSession, kIssueOps, c.action, c.data);
        const Response asCustomer = callAction(backend, firm.customerASession, kIssueOps, c.action, c.data);
        EXPECT_EQ(asTech.status == 200, c.technician) << asTech.body.toStdString();
        EXPECT_EQ(asCustomer.status == 200, c.customer) << asCustomer.body.toStdString();
        for (const Response* r : {&asTech, &asCustomer}) {
            if (r->status != 200) {
                EXPECT_EQ(r->json()["success"], false);
                // The wording matters because the issue is not waiting for approval here, so
                // approveIssue would be turned down for a manager too. The prefix shows that the
                // role was the ground and not the state.
                EXPECT_TRUE(r->json()["error"].toString().startsWith("Permission denied"));
            }
        }
    }
}

// What counts as sending a report again is the id chosen by the caller, and neither the title nor
// the elevator. A client that repeats a request after a lost reply gets the existing issue back,
// while two faults with equal titles stay two issues.
TEST(IssueOperations, CreationStoresTheRowAndRefusesOnlyTheSameReportSentAgain)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString id = "0b7e2c8a-4d8e-4a52-9a55-2f3c1f0e9d11";
    // A row as a client sends it, with its own id and with a nested profiles object among the
    // columns. The creation has to succeed in spite of that object.
    const QJsonObject row{{"id", id},
                          {"elevator_id", "E-A"},
                          {"title", "Kabin titriyor"},
                          {"status", "reported"},
                          {"images", QJsonArray{"a.jpg"}},
                          {"reported_at", "2026-03-01T09:00:00.000"},
                          {"total_cost", 0},
                          {"profiles", QJsonObject{{"name", "yok sayılır"}}}};
    const Response created = callAction(backend, firm.techSession, kIssueOps, "createIssue", row);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    // The id sent by the caller must be kept, because the duplicate cases below depend on finding
    // it again.
    EXPECT_EQ(created.json()["issue"]["id"], id);
    EXPECT_EQ(created.json()["issue"]["images"], (QJsonArray{"a.jpg"}));

    const struct {
        const char* name;
        QJsonObject row;
        // True where the row must be recognised as already stored. Both such cases reuse the id,
        // and one of them has a different elevator and title, which shows that the id alone
        // decides.
        bool duplicate;
    } cases[] = {
        // a second genuine fault with a common title is a new issue
        {"same title, other case and spaces", {{"elevator_id", "E-A"}, {"title", " KABIN titriyor "}}, false},
        {"same title", {{"elevator_id", "E-A"}, {"title", "Kabin titriyor"}}, false},
        {"same id sent again", {{"id", id}, {"elevator_id", "E-A"}, {"title", "Kabin titriyor"}}, true},
        {"same id, other row", {{"id", id}, {"elevator_id", "E-B"}, {"title", "Başka"}}, true},
        {"other elevator", {{"elevator_id", "E-B"}, {"title", "Kabin titriyor"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each case, since the accepted cases before it have added rows.
        const QString before = firm.value("SELECT count(*) FROM issues");
        const Response r = callAction(backend, firm.managerSession, kIssueOps, "createIssue", c.row);
        // A duplicate is answered with 200 as well. A caller has to look at success and
        // isDuplicate to learn that nothing was stored.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        if (c.duplicate) {
            EXPECT_EQ(r.json()["success"], false);
            EXPECT_EQ(r.json()["isDuplicate"], true);
            EXPECT_EQ(r.json()["existingIssueId"], id);
            EXPECT_FALSE(r.json()["error"].toString().isEmpty());
            EXPECT_EQ(firm.value("SELECT count(*) FROM issues"), before);
        } else {
            EXPECT_EQ(r.json()["success"], true);
        }
    }
    // Three rows: the first creation, the title in other case with spaces around it, which lower
    // and btrim bring to the same text, and the plain repeat of the title. The two duplicates
    // added none, and the one on E-B is outside the condition.
    EXPECT_EQ(firm.value("SELECT count(*) FROM issues WHERE elevator_id = 'E-A' AND lower(btrim(title)) = 'kabin titriyor'"),
              "3");
    // bad rows get a clear error and store nothing
    for (const QJsonObject& bad : {QJsonObject{{"title", "asansörsüz"}},
                                   QJsonObject{{"elevator_id", "E-A"}, {"title", "x"}, {"status", "teleported"}},
                                   QJsonObject{{"elevator_id", "E-A"}, {"title", "y"}, {"id", "not-a-uuid"}}}) {
        // The three rows fail for different reasons: no elevator, a status that is not known, and
        // an id that is not a UUID.
        const Response r = callAction(backend, firm.techSession, kIssueOps, "createIssue", bad);
        EXPECT_EQ(r.json()["success"], false) << r.body.toStdString();
        EXPECT_FALSE(r.json()["error"].toString().isEmpty());
    }
}

// Follows one issue from work to pause and back. The checklist state travels with it: the pause
// stores it as the paused state, and the resume moves it to the current state and clears what the
// pause had set.
TEST(IssueOperations, WorkStartsPausesAndResumesWithTheChecklistState)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString issue = firm.issue("E-A", "Kapı");
    // Nested and with a key outside ASCII, so a state that is flattened or wrongly encoded on its
    // way through the database would no longer compare equal.
    const QJsonObject state{{"Kapı kilidi", QJsonObject{{"is_suitable", true}}}};
    firm.onSite(firm.tech, "E-A");

    Response r = callAction(backend, firm.techSession, kIssueOps, "updateIssueStatus",
                            {{"issueId", issue}, {"status", "inProgress"}, {"startTime", "2026-03-01T10:00:00"}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["issue"]["status"], "inProgress");
    // The firm's zone is three hours ahead of UTC, so 10:00 sent without a zone is stored as
    // 07:00+00:00. Read as UTC it would have come back as 10:00.
    EXPECT_EQ(r.json()["issue"]["start_time"], "2026-03-01T07:00:00+00:00") << "a time without a zone is the firm's";

    r = callAction(backend, firm.techSession, kIssueOps, "pauseIssue", {{"issueId", issue}, {"checklistState", state}});
    EXPECT_EQ(r.json()["issue"]["status"], "paused");
    EXPECT_EQ(r.json()["issue"]["paused_checklist_state"], state);
    EXPECT_FALSE(r.json()["issue"]["last_paused_at"].isNull());

    r = callAction(backend, firm.techSession, kIssueOps, "resumeIssue", {{"issueId", issue}});
    EXPECT_EQ(r.json()["issue"]["status"], "inProgress");
    EXPECT_EQ(r.json()["issue"]["current_checklist_state"], state);
    // Both pause columns have to be null again; a leftover state or moment would make the issue
    // look paused while its status says it is in work.
    EXPECT_TRUE(r.json()["issue"]["paused_checklist_state"].isNull());
    EXPECT_TRUE(r.json()["issue"]["last_paused_at"].isNull());

    // The texts tell the kinds of bad input apart: a status that is not known, a well-formed id
    // without a row, an id that cannot be a UUID, and no id at all. They are compared exactly, so
    // changing a message means changing it here too.
    const struct {
        const char* action;
        QJsonObject data;
        const char* error;
    } failures[] = {
        {"updateIssueStatus", {{"issueId", issue}, {"status", "done"}}, "Unknown issue status: done"},
        {"updateIssueStatus", {{"issueId", "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f"}, {"status", "paused"}},
         "Arıza bulunamadı"},
        {"pauseIssue", {{"issueId", "kapı"}}, "issueId is not a valid id"},
        {"resumeIssue", {}, "issueId is required"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.action);
        const Response bad = callAction(backend, firm.techSession, kIssueOps, f.action, f.data);
        EXPECT_TRUE(refused(bad)) << bad.body.toStdString();
        EXPECT_EQ(bad.json()["error"], f.error);
    }
}

// Takes one issue through the approval, a later correction of its costs and a refused second
// approval, then uses two fresh issues for the SMS switches. The outbox is never emptied, so its
// count staying at 1 shows that none of the later steps queued a message.
TEST(IssueOperations, ApprovalKeepsEarlierRemarksAndTellsTheCustomer)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The approval's SMS is expected at this number, so the profile needs it before the approval
    // runs.
    backend.sql("UPDATE profiles SET phone = '05321234567' WHERE id = $1", {firm.customerA.id.toUtf8()});
    // Remarks and payment status are filled in beforehand so that the approval has something it
    // could wrongly overwrite.
    const QString issue = firm.issue("E-A", "Kapı", "manager_remarks, payment_status, status",
                                     {"Parça sipariş edildi", "unpaid", "PendingApproval"});

    // The issue is still waiting for approval, and costs can be corrected only after it is
    // resolved. The same action succeeds further down, once the approval has gone through.
    Response r = callAction(backend, firm.managerSession, kIssueOps, "updateApprovedIssueCosts",
                            {{"issueId", issue}, {"partsCost", 10}, {"laborCost", 5}});
    EXPECT_TRUE(refused(r)) << "costs of an issue that is not resolved";
    EXPECT_EQ(r.json()["error"], "Yalnızca çözülmüş arızaların maliyeti güncellenebilir");

    // Two things are tried at once. The totalCost of 999 contradicts the parts and must lose to
    // 100.5 + 50 = 150.5, and the explicit nulls for remarks and payment status must count as not
    // given, so the stored values stay.
    r = callAction(backend, firm.managerSession, kIssueOps, "approveIssue",
                   {{"issueId", issue}, {"partsCost", 100.5}, {"laborCost", 50}, {"totalCost", 999},
                    {"managerRemarks", QJsonValue()}, {"paymentStatus", QJsonValue()}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject approved = r.json()["issue"].toObject();
    EXPECT_EQ(approved["status"], "resolved");
    EXPECT_EQ(approved["is_manager_approved"], true);
    EXPECT_EQ(approved["total_cost"].toDouble(), 150.5) << "the total is parts plus labour";
    EXPECT_EQ(approved["manager_remarks"], "Parça sipariş edildi");
    EXPECT_EQ(approved["payment_status"], "unpaid");
    const auto sms = backend.sql("SELECT recipient, body FROM internal.outbox WHERE channel = 'sms'");
    // Asserted rather than expected, because the lines below read row 0.
    ASSERT_EQ(sms.rows(), 1);
    EXPECT_EQ(sms.text(0, 0), "05321234567");
    // the approval's own message ("Arıza Onaylama"), with the approved amount
    EXPECT_EQ(sms.text(0, 1),
              "Sayın Yönetici A, A Apt binasındaki SA asansörünün arıza giderme maliyeti onaylanmıştır. Tutar: 150.50 ₺");

    // Now that the issue is resolved the correction is accepted. The total is worked out anew as
    // 10 + 5 = 15, and remarks and payment status that do hold a value replace the earlier ones.
    r = callAction(backend, firm.managerSession, kIssueOps, "updateApprovedIssueCosts",
                   {{"issueId", issue}, {"partsCost", 10}, {"laborCost", 5}, {"paymentStatus", "paid"},
                    {"managerRemarks", "Ödendi"}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["issue"]["total_cost"].toDouble(), 15.0);
    EXPECT_EQ(r.json()["issue"]["payment_status"], "paid");
    EXPECT_EQ(r.json()["issue"]["manager_remarks"], "Ödendi");
    EXPECT_EQ(r.json()["issue"]["status"], "resolved");

    // approved once: a second approval is refused, and tells nobody again
    r = callAction(backend, firm.managerSession, kIssueOps, "approveIssue", {{"issueId", issue}, {"laborCost", 1}});
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    EXPECT_EQ(r.json()["error"], "Bu arıza onaylanamaz: onay beklemiyor (durumu: Çözüldü)");
    // Counts the outbox over all channels, so neither the correction of the costs nor the refused
    // approval may have queued anything.
    EXPECT_EQ(firm.value("SELECT count(*) FROM internal.outbox"), "1");

    // The rejected payment status must leave this issue waiting for approval, because the same
    // issue is approved a few lines below and that call has to return 200.
    const QString next = firm.issue("E-A", "Motor", "status", {"PendingApproval"});
    EXPECT_EQ(callAction(backend, firm.managerSession, kIssueOps, "approveIssue",
                         {{"issueId", next}, {"paymentStatus", "borçlu"}})
                  .json()["error"],
              "Unknown payment status: borçlu");
    // "Arıza Onaylama" switched off: no SMS, though the other kinds (the
    // repair's completion among them) stay on; then SMS as a whole off
    backend.sql("INSERT INTO system_configurations (key, value) VALUES ('sms_issue_approval_enabled', 'false')");
    r = callAction(backend, firm.managerSession, kIssueOps, "approveIssue", {{"issueId", next}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(firm.value("SELECT count(*) FROM internal.outbox"), "1");
    // The switch for this kind of message is removed first, so that the next approval is silenced
    // by the general switch alone.
    backend.sql("DELETE FROM system_configurations WHERE key = 'sms_issue_approval_enabled'");
    backend.sql("INSERT INTO system_configurations (key, value) VALUES ('sms_sending_enabled', 'false')");
    const QString third = firm.issue("E-A", "Işık", "status", {"PendingApproval"});
    r = callAction(backend, firm.managerSession, kIssueOps, "approveIssue", {{"issueId", third}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Still the one message from the first approval, although three issues have been approved by
    // now. The switches hold back the SMS and not the approval.
    EXPECT_EQ(firm.value("SELECT count(*) FROM internal.outbox"), "1");
}

// Places one row in each of four tables that refer to the issue, deletes the issue and expects
// those tables to be empty. The rows made here are the whole content of these tables, so a plain
// count is enough.
TEST(IssueOperations, DeletionTakesEverythingThatRefersToTheIssue)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString issue = firm.issue("E-A", "Kapı");
    const QString other = firm.issue("E-A", "Işık");
    const QString maintenance =
        firm.value("INSERT INTO maintenances (elevator_id) VALUES ('E-A') RETURNING id");
    backend.sql("INSERT INTO issue_maintenance_links (issue_id, maintenance_id) VALUES ($1, $2)",
                {issue.toUtf8(), maintenance.toUtf8()});
    backend.sql("INSERT INTO technician_notes (technician_id, title, issue_id) VALUES ($1, 'not', $2)",
                {firm.tech.id.toUtf8(), issue.toUtf8()});
    // The parameters are swapped on purpose: the other issue is the owner of the link and the
    // deleted one is its target. A deletion that looked only at issue_id would miss this row.
    backend.sql("INSERT INTO related_issues (issue_id, related_issue_id, relationship_type) VALUES ($2, $1, 'same_problem')",
                {issue.toUtf8(), other.toUtf8()});
    backend.sql("INSERT INTO replaced_parts (issue_id, name) VALUES ($1, 'Kilit')", {issue.toUtf8()});

    const Response r = callAction(backend, firm.managerSession, kIssueOps, "deleteIssueWithCascade", {{"issueId", issue}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    for (const char* table : {"issue_maintenance_links", "technician_notes", "related_issues", "replaced_parts"})
        EXPECT_EQ(firm.value(QByteArray("SELECT count(*) FROM ") + table), "0") << table;
    // Joining all the remaining ids into one string checks two things at once: the issue is gone,
    // and the one it was linked to has survived.
    EXPECT_EQ(firm.value("SELECT string_agg(id::text, ',') FROM issues"), other);
    // Repeating the deletion must be refused, since the issue no longer exists.
    EXPECT_TRUE(refused(callAction(backend, firm.managerSession, kIssueOps, "deleteIssueWithCascade", {{"issueId", issue}})));
}

// The open issues are those an open-issue list can show, newest first, each
// caller's own; their filters' choices come from every issue he may see.
TEST(IssueOperations, TheOpenIssuesAreTheListableOnesWithChoicesFromEveryIssue)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The title is also stored as the fault category, so the list of categories in the reply tells
    // which issues contributed to the choices.
    const auto add = [&](const char* elevator, const char* title, const char* status, const char* reported,
                         const char* archived = "false") {
        return firm.issue(elevator, title, "status, reported_at, is_archived, technician_id, technician_name, fault_category",
                          {status, reported, archived, firm.tech.id.toUtf8(), "Ali", title});
    };
    // The four open issues have falling dates, from March 5 down to March 2, so newest first is
    // the order in which they are created here.
    const QString reported = add("E-A", "bildirildi", "reported", "2026-03-05T10:00:00Z");
    const QString working = add("E-B", "çalışılıyor", "inProgress", "2026-03-04T10:00:00Z");
    const QString paused = add("E-A", "duraklatıldı", "paused", "2026-03-03T10:00:00Z");
    // The status spelled in_progress has to be listed as open just like inProgress.
    const QString oldSpelling = add("E-A", "eski yazım", "in_progress", "2026-03-02T10:00:00Z");
    // The four that must stay out are newer than all the open ones. One that slipped in would
    // stand at the head of the list.
    add("E-A", "arşivde", "reported", "2026-03-06T10:00:00Z", "true");
    add("E-A", "onayda", "PendingApproval", "2026-03-07T10:00:00Z");
    add("E-A", "çözüldü", "resolved", "2026-03-08T10:00:00Z");
    add("E-B", "kapandı", "closed", "2026-03-09T10:00:00Z");

    // Keeps the order of the reply, which the newest-first comparison needs.
    const auto ids = [](const Response& r) {
        QStringList out;
        for (const QJsonValue& row : r.json()["issues"].toArray())
            out.append(row["id"].toString());
        return out;
    };
    const struct {
        const char* who;
        const Session* session;
        QStringList open;
        // Newest first as well, and compared as an array, so the order counts. The manager's list
        // has eight entries, one for each issue created above, though only four of them are open.
        QJsonArray categories;
    } cases[] = {
        {"manager", &firm.managerSession, {reported, working, paused, oldSpelling},
         {"kapandı", "çözüldü", "onayda", "arşivde", "bildirildi", "çalışılıyor", "duraklatıldı", "eski yazım"}},
        {"customer A", &firm.customerASession, {reported, paused, oldSpelling},
         {"çözüldü", "onayda", "arşivde", "bildirildi", "duraklatıldı", "eski yazım"}},
        {"customer B", &firm.customerBSession, {working}, {"kapandı", "çalışılıyor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Response r = callAction(backend, *c.session, kIssueOps, "getOpenIssues");
        ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        EXPECT_EQ(ids(r), c.open);
        EXPECT_EQ(r.json()["choices"]["categories"].toArray(), c.categories);
        const QJsonArray technicians = r.json()["choices"]["technicians"].toArray();
        // The same technician is on all the issues but may be offered only once. An entry is
        // itself an array with his id in first place.
        ASSERT_EQ(technicians.size(), 1);
        EXPECT_EQ(technicians[0].toArray().first(), firm.tech.id);
    }
    // each row as the single read has it, less its elevator's columns
    const Response all = callAction(backend, firm.managerSession, kIssueOps, "getOpenIssues");
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_EQ(all.json()["issues"].toArray().size(), 4);
    for (const QJsonValue& row : all.json()["issues"].toArray()) {
        QJsonObject single = callAction(backend, firm.managerSession, kIssueOps, "getIssue", {{"issueId", row["id"]}})
                                 .json()["issue"]
                                 .toObject();
        // The single read adds these three columns from the elevator. They are taken off before
        // the full comparison, so the list must not carry them and must agree on all the rest.
        for (const char* key : {"_elevator_serial_number", "_elevator_address", "_elevator_district"})
            single.remove(QLatin1String(key));
        EXPECT_EQ(row.toObject(), single);
    }
}
