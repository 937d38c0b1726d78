/*
 * Calls the procedures for issues, notifications and periodic maintenances, and PATCHes the issue
 * and maintenance tables, then checks both the answer and the rows left in the database. Each test
 * builds its own TestBackend and then a FieldFirm on top of it, whose sessions are the callers and
 * whose ids fill the arguments. Refusals are checked by status code and, where a write could have
 * slipped through, by reading the data back with SQL. The steps inside a test share one database,
 * so many depend on the state an earlier step left and cannot be reordered freely.
 */
#include "field_firm.h"

#include <QDateTime>

using namespace fieldwork;

TEST(IssueProcedures, ResolutionWithPartsKeepsWhatIsNotGivenAndIsForManagersOnly)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The remark and the payment status are set here and left out of the arguments below, so
    // finding them unchanged at the end proves that an omitted argument does not blank its column.
    // The issue starts as PendingApproval because resolving is refused from a state that is not
    // waiting for approval.
    const QString issue = firm.issue("E-A", "Kapı", "manager_remarks, payment_status, status",
                                     {"İlk not", "paid", "PendingApproval"});
    // The replaced parts travel as JSON text inside a string, not as a JSON array. The sums agree
    // with each other: one lock at 40 makes parts of 40, and 40 plus labour of 60 makes the total
    // of 100.
    const QJsonObject args{{"p_issue_id", issue},
                           {"p_replaced_parts", R"([{"name":"Kilit","quantity":1,"price":40}])"},
                           {"p_parts_cost", 40},
                           {"p_labor_cost", 60},
                           {"p_total_cost", 100}};
    // The refused call goes first and with the same arguments. Had it resolved the issue, the
    // manager's call after it would no longer find one waiting for approval.
    const Response refused = callRpc(backend, firm.techSession, "issue_update_with_parts", args);
    EXPECT_EQ(refused.status, 403) << refused.body.toStdString();

    const Response done = callRpc(backend, firm.managerSession, "issue_update_with_parts", args);
    ASSERT_EQ(done.status, 204) << done.body.toStdString();
    // A boolean selected as a column of its own arrives in PostgreSQL's short text form, hence the
    // "t" expected for the approval flag and for the test on resolved_at.
    const auto row = backend.sql("SELECT status, manager_remarks, payment_status, total_cost::text, is_manager_approved, "
                                 "resolved_at IS NOT NULL FROM issues WHERE id = $1",
                                 {issue.toUtf8()});
    EXPECT_EQ(row.text(0, 0), "resolved");
    EXPECT_EQ(row.text(0, 1), "İlk not");
    EXPECT_EQ(row.text(0, 2), "paid");
    EXPECT_EQ(row.text(0, 3), "100");
    EXPECT_EQ(row.text(0, 4), "t");
    EXPECT_EQ(row.text(0, 5), "t");

    // Inserting under an existing key replaces its value in the copy, so this call differs from
    // the successful one in the id alone and the 404 can come from nothing else.
    QJsonObject unknown = args;
    unknown.insert("p_issue_id", "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f");
    const Response missing = callRpc(backend, firm.managerSession, "issue_update_with_parts", unknown);
    EXPECT_EQ(missing.status, 404) << missing.body.toStdString();
}

TEST(IssueProcedures, OnlyManagersSetTheApprovalFlag)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString issue = firm.issue("E-A", "Kapı", "status", {"PendingApproval"});
    // The technician must come before the manager: both cases patch the same issue, and the
    // manager's success resolves it. The sessions are held by reference, which works because firm
    // outlives the array.
    const struct {
        const char* who;
        const Session& session;
        int status;
    } cases[] = {{"technician", firm.techSession, 403}, {"manager", firm.managerSession, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Asking for the representation makes a successful PATCH answer 200 with the row; the
        // PATCH further down without that header answers 204.
        const Response r = backend.request("PATCH", "/rest/v1/issues?id=eq." + issue,
                                           R"({"is_manager_approved": true, "status": "resolved"})",
                                           backend.headersFor(c.session) + Headers{{"Prefer", "return=representation"}});
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
    }
    // the work columns of an open issue stay open to technicians; a resolved one is the managers'
    const QString open = firm.issue("E-A", "Motor");
    const Response work = backend.request("PATCH", "/rest/v1/issues?id=eq." + open, R"({"current_notes": "not"})",
                                          backend.headersFor(firm.techSession));
    EXPECT_EQ(work.status, 204) << work.body.toStdString();
    EXPECT_EQ(firm.value("SELECT current_notes FROM issues WHERE id = $1", {open.toUtf8()}), "not");
    // This is the issue the manager's case resolved in the loop above. The same body from the same
    // technician was accepted a moment ago on the open issue, so the state of the record alone
    // makes the difference.
    const Response late = backend.request("PATCH", "/rest/v1/issues?id=eq." + issue, R"({"current_notes": "not"})",
                                          backend.headersFor(firm.techSession));
    EXPECT_EQ(late.status, 403) << late.body.toStdString();
}

TEST(IssueProcedures, StatusChangesCreationFromMaintenanceAndSubmission)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString issue = firm.issue("E-A", "Kapı");
    const QString maintenance = firm.value("INSERT INTO maintenances (elevator_id) VALUES ('E-A') RETURNING id");
    firm.onSite(firm.tech, "E-A");

    // resolving is the managers'
    EXPECT_EQ(callRpc(backend, firm.techSession, "force_update_issue_status", {{"issue_id", issue}, {"new_status", "resolved"}})
                  .status,
              403);
    // Joined to text with ||, a boolean is spelled out as "true" or "false", unlike the "t" of a
    // plain boolean column. The unchanged pair shows that the refused call wrote neither the
    // status nor the time.
    EXPECT_EQ(firm.value("SELECT status || ' ' || (resolved_at IS NOT NULL) FROM issues WHERE id = $1", {issue.toUtf8()}),
              "reported false");
    // This step also prepares the submission further down, which is accepted from an issue in work
    // and refused from a reported one.
    EXPECT_EQ(callRpc(backend, firm.techSession, "direct_update_issue_status",
                      {{"issue_id", issue},
                       {"new_status", "inProgress"},
                       {"new_updated_at", "2026-03-01T10:00:00"},
                       {"new_start_time", "2026-03-01T10:00:00"}})
                  .status,
              204);
    // The time was sent without a zone and is taken as local time three hours ahead of UTC: 10:00
    // goes in and 07:00+00 is stored.
    EXPECT_EQ(firm.value("SELECT status || ' ' || start_time FROM issues WHERE id = $1", {issue.toUtf8()}),
              "inProgress 2026-03-01 07:00:00+00");
    // Status names are matched with their case. The technician gets 403 for "resolved" but 400 for
    // "Resolved", which is no known status at all.
    const Response badStatus =
        callRpc(backend, firm.techSession, "force_update_issue_status", {{"issue_id", issue}, {"new_status", "Resolved"}});
    EXPECT_EQ(badStatus.status, 400);
    EXPECT_TRUE(badStatus.json()["message"].toString().contains("unknown issue status"));

    // The caller chooses the id of the new issue, and the checks below expect the stored row to
    // keep it.
    const QString created = "2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b";
    const Response fromMaintenance =
        callRpc(backend, firm.techSession, "create_issue_from_maintenance",
                {{"issue_data", QJsonObject{{"id", created}, {"elevator_id", "E-A"}, {"title", "Bakımda bulundu"},
                                            {"status", "reported"}, {"checklist_items", QJsonArray{}}}},
                 {"maintenance_id", maintenance},
                 {"link_type", "issue_detected"}});
    ASSERT_EQ(fromMaintenance.status, 200) << fromMaintenance.body.toStdString();
    EXPECT_EQ(fromMaintenance.json()["id"], created);
    // The maintenance is recorded twice, on the issue itself and in a link row, and both must name
    // the same pair.
    EXPECT_EQ(fromMaintenance.json()["detected_during_maintenance_id"], maintenance);
    // No argument names the creator, so comparing created_by with the technician's id shows that
    // it was taken from the session.
    EXPECT_EQ(firm.value("SELECT issue_id || ' ' || link_type || ' ' || (created_by = $2) FROM issue_maintenance_links "
                         "WHERE maintenance_id = $1",
                         {maintenance.toUtf8(), firm.tech.id.toUtf8()}),
              created + " issue_detected true");
    // a building manager reports nothing, an unknown maintenance stores nothing
    EXPECT_EQ(callRpc(backend, firm.customerASession, "create_issue_from_maintenance",
                      {{"issue_data", QJsonObject{{"elevator_id", "E-A"}}}, {"maintenance_id", maintenance}})
                  .status,
              403);
    EXPECT_EQ(callRpc(backend, firm.techSession, "create_issue_from_maintenance",
                      {{"issue_data", QJsonObject{{"elevator_id", "E-A"}}},
                       {"maintenance_id", "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f"}})
                  .status,
              404);
    // The two are the issue made at the start and the one created from the maintenance. Had either
    // refused call stored its row before failing, the count would be higher.
    EXPECT_EQ(firm.value("SELECT count(*) FROM issues"), "2");

    // Parts and checklist are sent as JSON text in strings, while the images are a real JSON
    // array.
    const Response submitted = callRpc(
        backend, firm.techSession, "submit_issue_for_approval_rpc",
        {{"p_issue_id", issue},
         {"p_resolution_notes", "Kilit değişti"},
         {"p_replaced_parts_notes", R"([{"name":"Kilit","quantity":1,"unit":"ad."}])"},
         {"p_images", QJsonArray{"https://x/1.jpg", "https://x/2.jpg"}},
         {"p_checklist_items", R"([{"title":"Kapı","is_suitable":true}])"},
         {"p_elevator_id", "E-A"},
         {"p_building_name", "A Apt"},
         // the field's stamps of now and a minute ago: the backend takes no other times
         {"p_end_time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
         {"p_start_time", QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate)}});
    ASSERT_EQ(submitted.status, 200) << submitted.body.toStdString();
    EXPECT_EQ(submitted.json()["status"], "PendingApproval");
    EXPECT_EQ(submitted.json()["images"], (QJsonArray{"https://x/1.jpg", "https://x/2.jpg"}));
    // The checklist went in as text and comes back as a parsed array, so a client can read it
    // without decoding it a second time.
    EXPECT_EQ(submitted.json()["checklist_items"], (QJsonArray{QJsonObject{{"title", "Kapı"}, {"is_suitable", true}}}));
    // The text is cut off and is not valid JSON, which must come back as the caller's mistake. The
    // issue has to remain PendingApproval after it, since the manager's resolution below starts
    // from that state.
    EXPECT_EQ(callRpc(backend, firm.techSession, "submit_issue_for_approval_rpc",
                      {{"p_issue_id", issue}, {"p_checklist_items", "{kırık"}})
                  .status,
              400);
    EXPECT_EQ(callRpc(backend, firm.managerSession, "force_update_issue_status",
                      {{"issue_id", issue}, {"new_status", "resolved"}})
                  .status,
              204);
    // The manager's call carried no time, so resolved_at is filled in by the backend when the
    // status becomes resolved.
    EXPECT_EQ(firm.value("SELECT status || ' ' || (resolved_at IS NOT NULL) FROM issues WHERE id = $1", {issue.toUtf8()}),
              "resolved true");
}

TEST(NotificationProcedures, MarkingAllReadTouchesOnlyTheCallersOwn)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Two unread rows for the caller and one for a colleague, so a procedure that ignored the user
    // would mark three.
    backend.sql("INSERT INTO notifications (user_id, type, title) VALUES ($1, 'other', 'a'), ($1, 'other', 'b'), "
                "($2, 'other', 'c')",
                {firm.tech.id.toUtf8(), firm.otherTech.id.toUtf8()});
    const Response own = callRpc(backend, firm.techSession, "mark_all_notifications_as_read", {{"p_user_id", firm.tech.id}});
    EXPECT_EQ(own.status, 200) << own.body.toStdString();
    // The body is a bare JSON number, the count of rows marked.
    EXPECT_EQ(own.body, "2");
    const Response other =
        callRpc(backend, firm.techSession, "mark_all_notifications_as_read", {{"p_user_id", firm.otherTech.id}});
    EXPECT_EQ(other.status, 403) << other.body.toStdString();
    // Ordering by title fixes the order of the joined text. The "c=false" covers both calls: the
    // first must not reach the colleague's row, and the refused second must not either.
    EXPECT_EQ(firm.value("SELECT string_agg(title || '=' || is_read, ',' ORDER BY title) FROM notifications"),
              "a=true,b=true,c=false");
}

TEST(NotificationProcedures, PushPreferenceFollowsTheRecipientAndTheSwitches)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The cases cover two spellings at once. A switch may be stored as the JSON string "false" or
    // as the boolean false, and both turn it off. A type may come with the NotificationType prefix
    // or without it, while the key of its switch uses the bare name, as in
    // push_maintenanceStarted_enabled.
    const struct {
        const char* name;
        QByteArray setupSql;
        QString user;
        const char* type;
        bool send;
    } cases[] = {
        {"nothing switched off", "", firm.tech.id, "NotificationType.maintenanceStarted", true},
        {"unknown recipient", "", "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f", "NotificationType.other", false},
        {"inactive recipient", "UPDATE profiles SET is_active = false WHERE role = 'technician'", firm.tech.id,
         "NotificationType.other", false},
        {"push switched off", "INSERT INTO system_configurations (key, value) VALUES ('push_notifications_enabled', '\"false\"')",
         firm.manager.id, "NotificationType.other", false},
        {"the type switched off",
         "INSERT INTO system_configurations (key, value) VALUES ('push_maintenanceStarted_enabled', 'false')",
         firm.manager.id, "NotificationType.maintenanceStarted", false},
        {"another type still on",
         "INSERT INTO system_configurations (key, value) VALUES ('push_maintenanceStarted_enabled', 'false')",
         firm.manager.id, "issueApproved", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case before the next one. Without the delete, the general push
        // switch set to off in the fourth case would still be there in the last one, which expects
        // true.
        backend.sql("UPDATE profiles SET is_active = true");
        backend.sql("DELETE FROM system_configurations");
        if (!c.setupSql.isEmpty())
            backend.sql(c.setupSql);
        // The caller is a customer asking about somebody else, so the answer has to follow the
        // recipient named in the arguments, not the session.
        const Response r = callRpc(backend, firm.customerASession, "should_send_notification",
                                   {{"p_user_id", c.user}, {"p_notification_type", c.type}, {"p_channel", "push"}});
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(r.body, c.send ? "true" : "false");
    }
    // The user id is not a valid uuid, yet the answer is 401: a caller without a session is turned
    // away before the arguments matter.
    EXPECT_EQ(backend.request("POST", "/rest/v1/rpc/should_send_notification",
                              R"({"p_user_id": "x", "p_notification_type": "other", "p_channel": "push"})",
                              backend.anonHeaders())
                  .status,
              401);
}

TEST(PeriodicProcedures, MonthFiguresAndTheCompletionRecord)
{
    TestBackend backend;
    FieldFirm firm(backend);
    backend.sql("INSERT INTO elevators (id, building_id) SELECT 'E-' || n, $1 FROM generate_series(1, 3) n",
                {firm.buildingA.toUtf8()});
    // Four configurations are active: E-A, E-B, E-1 and E-2. For March 2026, E-A and E-1 are done,
    // E-B has the right month of the wrong year and E-2 has none, which gives 2 of 4, or 50
    // percent. E-3 has the right month but is inactive, so it counts in neither figure.
    backend.sql("INSERT INTO periodic_maintenance_configs (elevator_id, is_active, last_completed_month, last_completed_year) "
                "VALUES ('E-A', true, 3, 2026), ('E-B', true, 3, 2025), ('E-1', true, 3, 2026), ('E-2', true, NULL, NULL), "
                "('E-3', false, 3, 2026)");
    Response r = callRpc(backend, firm.managerSession, "get_periodic_maintenance_stats", {{"p_month", 3}, {"p_year", 2026}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json(), (QJsonArray{QJsonObject{{"total_elevators", 4}, {"completed_maintenances", 2},
                                                {"completion_rate", 50.0}}}));
    EXPECT_EQ(callRpc(backend, firm.customerASession, "get_periodic_maintenance_stats", {{"p_month", 3}, {"p_year", 2026}})
                  .status,
              403);
    // The manager may read the figures, so the 400 is about the month, which must lie within 1 to
    // 12.
    EXPECT_EQ(callRpc(backend, firm.managerSession, "get_periodic_maintenance_stats", {{"p_month", 13}, {"p_year", 2026}})
                  .status,
              400);

    // completing a periodic maintenance records its month, and an older month never moves it back
    const struct {
        const char* elevator;
        int month, year;
        // What the configuration must hold afterwards, starting from the rows inserted above. E-2
        // had nothing and takes 4/2026. E-A keeps 3/2026 because 2/2026 is older. E-B moves from
        // 3/2025 to 1/2026, since the year is compared before the month. E-3 is recorded although
        // its configuration is inactive.
        const char* recorded;
    } completions[] = {{"E-2", 4, 2026, "4/2026"}, {"E-A", 2, 2026, "3/2026"}, {"E-B", 1, 2026, "1/2026"},
                       {"E-3", 5, 2026, "5/2026"}};
    for (const auto& c : completions) {
        SCOPED_TRACE(c.elevator);
        // The visit is inserted as already under way, because completing one that has not begun is
        // refused.
        const QString id = firm.value("INSERT INTO maintenances (elevator_id, is_periodic, maintenance_month, "
                                      "maintenance_year, status) VALUES ($1, true, $2, $3, 'inProgress') RETURNING id",
                                      {c.elevator, QByteArray::number(c.month), QByteArray::number(c.year)});
        const Response done = backend.request("PATCH", "/rest/v1/maintenances?id=eq." + id, R"({"status": "completed"})",
                                              backend.headersFor(firm.techSession));
        EXPECT_EQ(done.status, 204) << done.body.toStdString();
        EXPECT_EQ(firm.value("SELECT last_completed_month || '/' || last_completed_year FROM "
                             "periodic_maintenance_configs WHERE elevator_id = $1",
                             {c.elevator}),
                  c.recorded);
    }
    // an elevator without a configuration gets one; a maintenance that is not periodic records nothing
    backend.sql("INSERT INTO elevators (id, building_id) VALUES ('E-9', $1), ('E-10', $1)", {firm.buildingA.toUtf8()});
    // These rows are inserted as completed, without a PATCH in between, so the month must be
    // recorded on insert as well as on a change of status.
    backend.sql("INSERT INTO maintenances (elevator_id, is_periodic, status, maintenance_month, maintenance_year) "
                "VALUES ('E-9', true, 'completed', 6, 2026), ('E-10', false, 'completed', 6, 2026)");
    // E-10 has to be absent from the joined text, and E-9 appears with month 6 from a
    // configuration row that did not exist before.
    EXPECT_EQ(firm.value("SELECT string_agg(elevator_id || ':' || last_completed_month, ',') FROM "
                         "periodic_maintenance_configs WHERE elevator_id IN ('E-9', 'E-10')"),
              "E-9:6");
}
