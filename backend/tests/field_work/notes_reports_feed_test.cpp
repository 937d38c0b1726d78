/*
 * Runs the technician's notes, the monthly reports, the periodic overview and the activity feed
 * against a test backend, with a FieldFirm fixture supplying the users, buildings and elevators.
 * The tests share a pattern: rows are set up by SQL or as a signed-in user, an action is called
 * with a chosen session, and the answer is compared with what that role may see. Refused calls are
 * often followed by a look at the database, since an error answer alone would not show that
 * nothing was written. Each test builds its own backend and firm, so none relies on rows left by
 * another.
 */
#include "field_firm.h"

using namespace fieldwork;

// Gives both technicians one note and then reads, updates, completes and reopens as firm.tech. The
// other's note serves as the probe throughout: it must not be listed, changed or completed by him,
// while the manager may read it.
TEST(TechnicianNotesOperations, TechniciansReadAndChangeTheirOwnNotesOnly)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString mine = firm.value("INSERT INTO technician_notes (technician_id, title) VALUES ($1, 'Benim') RETURNING id",
                                    {firm.tech.id.toUtf8()});
    const QString theirs = firm.value(
        "INSERT INTO technician_notes (technician_id, title) VALUES ($1, 'Onun') RETURNING id", {firm.otherTech.id.toUtf8()});
    const QString notes = QStringLiteral("technician-notes-operations");

    Response r = callAction(backend, firm.techSession, notes, "getNotes", {{"technicianId", firm.tech.id}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The comparison is with a list of one id, so an extra note in the answer fails just as a
    // missing one does.
    EXPECT_EQ(idsOf(r.json()["notes"].toArray()), QStringList{mine});
    r = callAction(backend, firm.techSession, notes, "getNotes", {{"technicianId", firm.otherTech.id}});
    // Asking for a colleague's notes is refused with a text and not answered with an empty list;
    // the report action further down behaves the other way.
    EXPECT_TRUE(refused(r));
    EXPECT_EQ(r.json()["error"], "Başka bir teknisyenin notları görüntülenemez");
    r = callAction(backend, firm.managerSession, notes, "getNotes", {{"technicianId", firm.otherTech.id}});
    EXPECT_EQ(idsOf(r.json()["notes"].toArray()), QStringList{theirs});
    // The customer is turned away altogether, even though the technician named is a valid one with
    // a note to show.
    EXPECT_EQ(callAction(backend, firm.customerASession, notes, "getNotes", {{"technicianId", firm.tech.id}}).status, 400);

    // Sets the optional fields together. The default QJsonValue is a JSON null, so
    // reminderDateTime is sent as an explicit null and not left out.
    const QJsonObject update{{"id", mine},
                             {"title", "Yeni başlık"},
                             {"content", "içerik"},
                             {"priority", "urgent"},
                             {"category", "reminder"},
                             {"dueDate", "2026-03-01T12:00:00.000Z"},
                             {"reminderDateTime", QJsonValue()}};
    r = callAction(backend, firm.techSession, notes, "updateNote", update);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["note"]["priority"], "urgent");
    EXPECT_EQ(r.json()["note"]["category"], "reminder");
    // The time went in as 12:00:00.000Z and comes back without the milliseconds and with a numeric
    // offset. It is the same instant in the database's spelling, so a comparison with the text
    // that was sent would fail.
    EXPECT_EQ(r.json()["note"]["due_date"], "2026-03-01T12:00:00+00:00");
    // isNull() is false for an absent key, so the answer has to contain the field with a null in
    // it.
    EXPECT_TRUE(r.json()["note"]["reminder_datetime"].isNull());

    // The error texts are compared in full, so changing a message on the backend breaks these
    // rows. Another technician's note is reported as not found, the same words a missing note
    // would suit, which keeps its existence out of the answer.
    const struct {
        const char* name;
        QJsonObject data;
        const char* error;
    } refusals[] = {
        {"another technician's note", {{"id", theirs}, {"title", "x"}}, "Not bulunamadı"},
        {"unknown priority", {{"id", mine}, {"title", "x"}, {"priority", "acil"}}, "Unknown priority: acil"},
        {"no title", {{"id", mine}, {"title", ""}}, "title is required"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        const Response bad = callAction(backend, firm.techSession, notes, "updateNote", c.data);
        EXPECT_TRUE(refused(bad)) << bad.body.toStdString();
        EXPECT_EQ(bad.json()["error"], c.error);
    }
    // The refused update carried the title "x"; the stored title shows that it was turned down
    // before writing.
    EXPECT_EQ(firm.value("SELECT title FROM technician_notes WHERE id = $1", {theirs.toUtf8()}), "Onun");

    r = callAction(backend, firm.techSession, notes, "completeNote", {{"id", mine}});
    EXPECT_EQ(r.json()["note"]["is_completed"], true);
    // Completing sets the flag and the time together and reopening clears both, so a reopened note
    // does not keep the time of its earlier completion.
    EXPECT_FALSE(r.json()["note"]["completed_at"].isNull());
    r = callAction(backend, firm.techSession, notes, "markAsIncomplete", {{"id", mine}});
    EXPECT_EQ(r.json()["note"]["is_completed"], false);
    EXPECT_TRUE(r.json()["note"]["completed_at"].isNull());
    EXPECT_TRUE(refused(callAction(backend, firm.techSession, notes, "completeNote", {{"id", theirs}})));
}

// Sets up one technician's March 2026, has the manager generate the month, and checks the figures
// against those rows. The reading rules and the bad arguments come next, on the generated reports,
// so the generation has to stay ahead of them.
TEST(ReportOperations, ManagersGenerateAndEachReaderSeesTheReportsTheyMay)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString reports = QStringLiteral("report-operations");
    backend.sql("UPDATE elevators SET label_color = 'red', monthly_maintenance_fee = 750 WHERE id = 'E-A'");
    const QString issue = firm.issue("E-A", "Kapı", "technician_id, status, resolved_at",
                                     {firm.tech.id.toUtf8(), "resolved", "2026-03-05T10:00:00Z"});
    // Two locks at 40 make the 80 expected as total_parts_cost below; a sum that ignored the
    // quantity would give 40.
    backend.sql("INSERT INTO replaced_parts (issue_id, name, quantity, unit_price) VALUES ($1, 'Kilit', 2, 40)",
                {issue.toUtf8()});
    // Two visits in March, one completed and one still scheduled. That is why the report must show
    // 1 completed maintenance out of 2 in total.
    backend.sql("INSERT INTO maintenances (elevator_id, technician_id, status, date) VALUES "
                "('E-A', $1, 'completed', '2026-03-02'), ('E-A', $1, 'scheduled', '2026-03-20')",
                {firm.tech.id.toUtf8()});

    // A technician may not start the generation. The call comes before the manager's, when there
    // is no report yet.
    EXPECT_EQ(callAction(backend, firm.techSession, reports, "generateMonthlyReports", {{"year", 2026}, {"month", 3}}).status,
              400);
    Response r = callAction(backend, firm.managerSession, reports, "generateMonthlyReports", {{"year", 2026}, {"month", 3}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Two reports, although the rows set up above all belong to firm.tech: a technician without
    // work in the month is counted too.
    EXPECT_EQ(r.json()["generatedCount"], 2);

    r = callAction(backend, firm.managerSession, reports, "getTechnicianReportByMonth",
                   {{"technicianId", firm.tech.id}, {"year", 2026}, {"month", 3}});
    const QJsonObject report = r.json()["report"].toObject();
    EXPECT_EQ(report["technician_name"], "Teknisyen Ali");
    const QJsonObject data = report["report_data"].toObject();
    // One building and one elevator, with the 750 set on E-A as the whole fee: the totals cover
    // this technician's share and not the firm's E-B.
    EXPECT_EQ(data["total_buildings"], 1);
    EXPECT_EQ(data["total_elevators"], 1);
    EXPECT_EQ(data["total_monthly_fee"], 750);
    EXPECT_EQ(data["label_color_counts"]["red"], 1);
    EXPECT_EQ(data["resolved_issues_count"], 1);
    EXPECT_EQ(data["completed_maintenances"], 1);
    EXPECT_EQ(data["total_maintenances"], 2);
    EXPECT_EQ(data["monthly_parts_summary"]["total_parts_cost"], 80);
    EXPECT_EQ(data["resolved_issues_with_parts"][0]["parts"][0]["name"], "Kilit");

    // a technician reads only their own
    r = callAction(backend, firm.techSession, reports, "getReportsByMonth", {{"year", 2026}, {"month", 3}});
    // The second argument makes idsOf collect technician_id in place of the row's id, so the check
    // reads: exactly one report, and it is his.
    EXPECT_EQ(idsOf(r.json()["reports"].toArray(), "technician_id"), QStringList{firm.tech.id});
    r = callAction(backend, firm.techSession, reports, "getTechnicianReports", {{"technicianId", firm.otherTech.id}});
    // Here a foreign technicianId gives an empty list without an error check, unlike getNotes,
    // which refuses the same kind of question.
    EXPECT_TRUE(r.json()["reports"].toArray().isEmpty());
    r = callAction(backend, firm.managerSession, reports, "getTechnicianReportByMonth",
                   {{"technicianId", firm.tech.id}, {"year", 2026}, {"month", 4}});
    // April was not generated. The key must still be there with a null value; contains() tells
    // that apart from an answer that lacks the key.
    EXPECT_TRUE(r.json().toObject().contains("report"));
    EXPECT_TRUE(r.json()["report"].isNull());
    // March 2026 is the one month generated so far, and it is given as its first day at midnight.
    EXPECT_EQ(callAction(backend, firm.managerSession, reports, "getFirstReportDate").json()["firstReportDate"],
              "2026-03-01T00:00:00");
    // This test stores no contract, and having none is answered with null and not with an error.
    EXPECT_TRUE(callAction(backend, firm.managerSession, reports, "getFirstContractDate").json()["firstContractDate"].isNull());
    // The manager's own id is an existing user but not a technician's, so no report can be
    // generated for it.
    EXPECT_TRUE(refused(callAction(backend, firm.managerSession, reports, "generateTechnicianMonthlyReport",
                                   {{"technicianId", firm.manager.id}, {"year", 2026}, {"month", 3}})));
    // Three ways to get the month wrong: the month missing, 13 beyond the range, and the year as a
    // string. "2026" in quotes is refused and not converted to a number.
    for (const QJsonObject& bad : {QJsonObject{{"year", 2026}}, QJsonObject{{"year", 2026}, {"month", 13}},
                                   QJsonObject{{"year", "2026"}, {"month", 3}}})
        EXPECT_TRUE(refused(callAction(backend, firm.managerSession, reports, "getReportsByMonth", bad)));

    // the previous month for everybody, recorded as the last generation
    EXPECT_EQ(callRpc(backend, firm.techSession, "generate_previous_month_reports").status, 403);
    r = callRpc(backend, firm.managerSession, "generate_previous_month_reports");
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    // The previous month depends on the day the test runs, so the stored value is checked for its
    // two keys and not for fixed numbers.
    const QString info = firm.value("SELECT value::text FROM system_configurations WHERE key = 'last_monthly_report_generation'");
    EXPECT_TRUE(info.contains("\"year\"") && info.contains("\"month\"")) << info.toStdString();
    // Records a generation explicitly, with known numbers, and answers 204 because there is
    // nothing to return. The same configuration key is then read again, so 3/2026 shows that the
    // earlier entry was replaced.
    EXPECT_EQ(callRpc(backend, firm.managerSession, "update_report_generation_info",
                      {{"p_year", 2026}, {"p_month", 3}, {"p_date", "2026-04-01T09:00:00"}})
                  .status,
              204);
    EXPECT_EQ(firm.value("SELECT value->>'month' || '/' || (value->>'year') FROM system_configurations "
                         "WHERE key = 'last_monthly_report_generation'"),
              "3/2026");
}

// Reports are the generation's figures: the table path stores, changes and
// removes nothing, for managers as for technicians, and the row stays as generated.
TEST(ReportOperations, NoOneWritesReportRowsThroughTheTableInterface)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The legitimate way to a report row comes first: one generated for March 2026. The writes
    // below are then tried against it.
    ASSERT_EQ(callAction(backend, firm.managerSession, "report-operations", "generateTechnicianMonthlyReport",
                         {{"technicianId", firm.tech.id}, {"year", 2026}, {"month", 3}})
                  .status,
              200);
    const QString id = firm.value("SELECT id FROM technician_monthly_reports WHERE technician_id = $1",
                                  {firm.tech.id.toUtf8()});
    const QString before = firm.value("SELECT report_data::text FROM technician_monthly_reports WHERE id = $1",
                                      {id.toUtf8()});
    // The forged row is for April, not March, so a clash with the generated report cannot be what
    // stops the insert. The 99 contracts are a figure the generation did not produce.
    const QByteArray forged = QJsonDocument(QJsonObject{{"technician_id", firm.tech.id},
                                                        {"technician_name", "Sahte"},
                                                        {"report_year", 2026},
                                                        {"report_month", 4},
                                                        {"report_data", QJsonObject{{"contracts_count", 99}}}})
                                  .toJson();
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
    } writes[] = {
        {"insert", "POST", "/rest/v1/technician_monthly_reports", forged},
        {"update", "PATCH", "/rest/v1/technician_monthly_reports?id=eq." + id, R"({"report_data": {"contracts_count": 99}})"},
        {"delete", "DELETE", "/rest/v1/technician_monthly_reports?id=eq." + id, {}},
    };
    // Both roles try the three writes, six attempts in all. The manager, who may generate reports,
    // is held to the same rule on the table path.
    for (const Session* session : {&firm.managerSession, &firm.techSession})
        for (const auto& w : writes) {
            SCOPED_TRACE(w.name);
            const Response r = backend.request(w.method, w.path, w.body, backend.headersFor(*session));
            EXPECT_GE(r.status, 400) << r.body.toStdString();
        }
    // One row rules out a stored insert and a successful delete; the comparison of report_data
    // after it rules out the update.
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_monthly_reports"), "1");
    EXPECT_EQ(firm.value("SELECT report_data::text FROM technician_monthly_reports WHERE id = $1", {id.toUtf8()}), before);
    // reading stays as it was
    const Response read = backend.request("GET", "/rest/v1/technician_monthly_reports?select=id", {},
                                          backend.headersFor(firm.managerSession));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.json().toArray().size(), 1);
}

// Lays out elevators that differ in their month list, label and config, and compares the overview
// with the due flag written beside each. The list is read twice: complete, then narrowed to what
// is due.
TEST(PeriodicOperations, TechnicianOverviewMarksWhatIsStillDueThisMonth)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Month and year are asked of the database's own functions, not of the test's clock, so test
    // and backend agree on the current month even around a month's end.
    const int month = firm.value("SELECT firm.month_of(now())").toInt();
    const int year = firm.value("SELECT firm.year_of(now())").toInt();
    // The following month, wrapped at the year's end: 3 gives 4 and 12 gives 1. It is within 1 to
    // 12 and differs from the current month.
    const int otherMonth = month % 12 + 1;
    const struct {
        const char* id;
        QByteArray months; // SQL array text, or NULL
        const char* label;
        // completedNow and inactiveConfig steer the setup, required is the expected result. By the
        // rows, no list and an empty list both mean every month, {0} means no month, and a red
        // label, a completion this month or an inactive config takes away the due mark.
        bool completedNow, inactiveConfig, required;
    } elevators[] = {
        {"P-every", "NULL", "blue", false, false, true},
        {"P-empty", "'{}'", "green", false, false, true},
        {"P-this", QByteArray("'{") + QByteArray::number(month) + "}'", "blue", false, false, true},
        {"P-other", QByteArray("'{") + QByteArray::number(otherMonth) + "}'", "blue", false, false, false},
        {"P-never", "'{0}'", "blue", false, false, false},
        {"P-red", "NULL", "red", false, false, false},
        {"P-done", "NULL", "blue", true, false, false},
        {"P-off", "NULL", "blue", false, true, false},
    };
    for (const auto& e : elevators) {
        // The months are joined into the statement because they are SQL text, either NULL or a
        // quoted array; the other values are bound as parameters.
        backend.sql("INSERT INTO elevators (id, building_id, label_color, maintenance_months) VALUES ($1, $2, $3, " +
                        e.months + ")",
                    {e.id, firm.buildingA.toUtf8(), e.label});
        // Just P-done and P-off get a config row. The other elevators have none, so their due mark
        // has to come from the label and the month list alone.
        if (e.completedNow || e.inactiveConfig)
            backend.sql("INSERT INTO periodic_maintenance_configs (elevator_id, is_active, last_completed_month, "
                        "last_completed_year) VALUES ($1, $2, $3, $4)",
                        {e.id, e.inactiveConfig ? "false" : "true", QByteArray::number(month), QByteArray::number(year)});
    }
    const QString periodic = QStringLiteral("periodic-operations");
    // With isRequired false the answer still lists elevators that are not due, which the flags
    // compared below depend on.
    Response r = callAction(backend, firm.techSession, periodic, "getTechnicianElevatorMaintenanceStatus",
                            {{"technicianId", firm.tech.id}, {"isRequired", false}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QHash<QString, bool> required;
    for (const QJsonValue& row : r.json()["elevators"].toArray())
        required.insert(row["elevator_id"].toString(), row["maintenance_required"].toBool());
    // The fallback is the opposite of the expected flag, so an elevator missing from the answer
    // fails the check and does not pass by default.
    for (const auto& e : elevators)
        EXPECT_EQ(required.value(e.id, !e.required), e.required) << e.id;
    EXPECT_TRUE(required.contains("E-A")) << "elevators of the technician's buildings";
    EXPECT_FALSE(required.contains("E-B"));

    r = callAction(backend, firm.techSession, periodic, "getTechnicianElevatorMaintenanceStatus",
                   {{"technicianId", firm.tech.id}, {"isRequired", true}});
    QStringList due = idsOf(r.json()["elevators"].toArray(), "elevator_id");
    // The list is compared as it came, without sorting, so the order by id is checked too. E-A
    // comes from the fixture and is due as well.
    EXPECT_EQ(due, (QStringList{"E-A", "P-empty", "P-every", "P-this"}));
    EXPECT_TRUE(refused(callAction(backend, firm.techSession, periodic, "getTechnicianElevatorMaintenanceStatus",
                                   {{"technicianId", firm.otherTech.id}, {"isRequired", true}})));
}

// A technician's feed, read a page at a time to its end, is his whole feed in
// its order: his work and his own changes, each entry once, entries of one
// instant by their id.
TEST(ManagerOperations, ATechniciansFeedReadByPagesIsHisWholeFeedInOrder)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QByteArray tech = firm.tech.id.toUtf8();
    const QByteArray other = firm.otherTech.id.toUtf8();
    // Who the work belongs to and who acted are varied separately; an empty value means nobody.
    // Six of the eight entries concern the technician, and the third names him on both sides yet
    // must appear once. Three of his share one instant, so small pages cut through them.
    const struct {
        QByteArray technician;
        QByteArray actor;
        const char* at;
    } entries[] = {
        {tech, {}, "2026-11-01T10:00:00Z"},    {{}, tech, "2026-11-01T10:00:00Z"}, {tech, tech, "2026-11-01T10:00:00Z"},
        {other, other, "2026-11-01T10:00:00Z"}, {tech, other, "2026-11-02T10:00:00Z"}, {other, tech, "2026-11-03T10:00:00Z"},
        {tech, {}, "2026-11-03T10:00:00Z"},    {other, {}, "2026-11-02T10:00:00Z"},
    };
    for (const auto& e : entries)
        backend.sql("INSERT INTO internal.activity_log (notification_type, entity_type, title, message, technician_id, "
                    "actor_id, created_at) VALUES ('note', 'issue', 'Kayıt', 'Kayıt', $1::uuid, $2::uuid, $3::timestamptz)",
                    {e.technician.isEmpty() ? backend::PgParam() : backend::PgParam(e.technician),
                     e.actor.isEmpty() ? backend::PgParam() : backend::PgParam(e.actor), QByteArray(e.at)});
    // The expected order is read straight from the table, newest first and then by id, so the
    // action is measured against a separate query.
    const auto whole = backend.sql("SELECT id::text FROM internal.activity_log WHERE technician_id = $1::uuid "
                                   "OR actor_id = $1::uuid ORDER BY created_at DESC, id",
                                   {tech});
    QStringList expected;
    for (int i = 0; i < whole.rows(); ++i)
        expected.append(whole.text(i, 0));
    // Guards the comparisons below: without his six entries, empty pages would equal an empty
    // expectation. More than six are allowed for, in case the fixture logs some.
    ASSERT_GE(expected.size(), 6);
    const QString ops = QStringLiteral("manager-operations");
    const auto ids = [](const Response& r) {
        QStringList list;
        for (const QJsonValue& a : r.json()["activities"].toArray())
            list.append(a["id"].toString());
        return list;
    };
    EXPECT_EQ(ids(callAction(backend, firm.techSession, ops, "getRecentActivities")), expected);
    for (const int size : {1, 2, 3, 50}) {
        QStringList pages;
        // The offset may reach the list's full length, so the reading can go one page past the
        // last entry. With 6 entries and pages of 3 the offsets are 0, 3 and 6, and the last page
        // must add nothing.
        for (int offset = 0; offset <= expected.size(); offset += size) {
            const Response r = callAction(backend, firm.techSession, ops, "getFilteredActivities",
                                          {{"limit", size}, {"offset", offset}});
            ASSERT_EQ(r.status, 200) << r.body.toStdString();
            pages += ids(r);
        }
        EXPECT_EQ(pages, expected) << "pages of " << size;
    }
}

TEST(ManagerOperations, TheFeedIsScopedByTheCallersRole)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // changes made through the table interface as each user, so the feed knows who acted
    const auto insertIssue = [&](const Session& s, const QString& elevator, const QString& title, const QString& tech) {
        QJsonObject row{{"elevator_id", elevator}, {"title", title}};
        // Without a technician the key is left out of the row altogether, not sent as an empty
        // string.
        if (!tech.isEmpty())
            row.insert("technician_id", tech);
        const Response r = backend.request("POST", "/rest/v1/issues", QJsonDocument(row).toJson(), backend.headersFor(s));
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
    };
    // The feed entries arise from these inserts; nothing is written to the log directly. The third
    // has no technician but was reported by firm.otherTech, so he can see it just through having
    // acted.
    insertIssue(firm.managerSession, "E-A", "A kapı", firm.tech.id);
    insertIssue(firm.managerSession, "E-B", "B motor", "");
    insertIssue(firm.otherTechSession, "E-B", "B ışık", "");
    const QString ops = QStringLiteral("manager-operations");

    // Without data it calls getRecentActivities, with data the filtered action. It keeps issue
    // entries alone, so other entries do not disturb the comparison, and sorts them, so order is
    // not judged here. The sort goes by character code: "B motor" precedes "B ışık" because the
    // dotless ı ranks after m.
    const auto titles = [&](const Session& s, const QJsonObject& data = {}) {
        const Response r = callAction(backend, s, ops, data.isEmpty() ? "getRecentActivities" : "getFilteredActivities",
                                      data);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        QStringList list;
        for (const QJsonValue& a : r.json()["activities"].toArray())
            if (a["entity_type"] == "issue")
                list.append(a["entity_name"].toString());
        list.sort();
        return list;
    };
    const struct {
        const char* who;
        const Session& session;
        QStringList seen;
    } cases[] = {
        {"manager", firm.managerSession, {"A kapı", "B motor", "B ışık"}},
        {"customer A", firm.customerASession, {"A kapı"}},
        {"customer B", firm.customerBSession, {"B motor", "B ışık"}},
        {"technician with A's issue", firm.techSession, {"A kapı"}},
        {"technician who reported B ışık", firm.otherTechSession, {"B ışık"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(c.session), c.seen) << c.who;
    // a filter asking for somebody else's work widens nothing
    EXPECT_EQ(titles(firm.techSession, {{"limit", 20}, {"offset", 0}, {"technicianId", firm.otherTech.id}}), QStringList{});

    const Response all = callAction(backend, firm.managerSession, ops, "getRecentActivities");
    const QJsonArray activities = all.json()["activities"].toArray();
    // Stays empty if the entry is not found, and the checks below then fail on missing fields.
    QJsonObject reported;
    for (const QJsonValue& a : activities)
        if (a["entity_name"] == "B ışık")
            reported = a.toObject();
    EXPECT_EQ(reported["notification_type"], "issueCreated");
    EXPECT_EQ(reported["title"], "Yeni Arıza Bildirimi");
    // The name is that of the user whose session made the insert; the row itself named no
    // technician.
    EXPECT_EQ(reported["user_info"].toObject()["name"], "Teknisyen Veli");
    EXPECT_TRUE(reported["created_at"].toString().endsWith("+00:00"));

    const struct {
        const char* name;
        QJsonObject data;
        // The titles in the sorted order that titles() returns. In the "page" row, the
        // newest-first feed of issues is B ışık, B motor, A kapı, so limit 1 with offset 1 gives B
        // motor. An empty search term filters nothing, and "MOTOR" matches whatever its case.
        QStringList seen;
    } filters[] = {
        {"search term", {{"limit", 20}, {"offset", 0}, {"searchTerm", "MOTOR"}}, {"B motor"}},
        {"empty search term", {{"limit", 20}, {"offset", 0}, {"searchTerm", ""}}, {"A kapı", "B motor", "B ışık"}},
        {"technician", {{"limit", 20}, {"offset", 0}, {"technicianId", firm.tech.id}}, {"A kapı"}},
        {"type", {{"limit", 20}, {"offset", 0}, {"notificationType", "issueResolved"}}, {}},
        {"entity", {{"limit", 20}, {"offset", 0}, {"entityType", "issue"}}, {"A kapı", "B motor", "B ışık"}},
        {"dates", {{"limit", 20}, {"offset", 0}, {"startDate", "2000-01-01T00:00:00"}, {"endDate", "2000-02-01T00:00:00"}},
         {}},
        {"page", {{"limit", 1}, {"offset", 1}, {"entityType", "issue"}}, {"B motor"}},
    };
    for (const auto& f : filters)
        EXPECT_EQ(titles(firm.managerSession, f.data), f.seen) << f.name;
    // A limit of 0 is refused, not read as "no limit" or answered with an empty page.
    EXPECT_TRUE(refused(callAction(backend, firm.managerSession, ops, "getFilteredActivities", {{"limit", 0}})));

    // details: in scope only
    const QString id = reported["id"].toString();
    // The id is taken from the manager's feed, so the refusal that follows for customer A concerns
    // an entry known to exist.
    Response details = callAction(backend, firm.managerSession, ops, "getNotificationDetails", {{"notificationId", id}});
    ASSERT_EQ(details.status, 200) << details.body.toStdString();
    EXPECT_EQ(details.json()["details"]["entity_type"], "issue");
    EXPECT_EQ(details.json()["details"]["user_info"]["id"], firm.otherTech.id);
    details = callAction(backend, firm.customerASession, ops, "getNotificationDetails", {{"notificationId", id}});
    EXPECT_TRUE(refused(details));
    // An entry outside the caller's scope is reported as not found, so the answer does not tell
    // customer A that the id exists.
    EXPECT_EQ(details.json()["error"], "Bildirim bulunamadı");
}
