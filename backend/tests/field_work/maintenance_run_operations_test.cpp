// The running maintenance's backend: the elevator's recurring problems, the
// completion note written once per completion key, the issue written once per
// id, the location proof of a technician's completion (function and table),
// and no way back from completed.
#include "field_firm.h"

using namespace fieldwork;

namespace {

// Inserts the visit with plain SQL, so it exists before the actions under test have run, and hands
// back the new id through RETURNING. The technician's id travels as text and is cast to uuid in
// the statement. The completion test passes "paused" to get a second open visit on one elevator.
QString runVisit(FieldFirm& firm, const QString& elevator, const QString& technician, const char* status = "inProgress")
{
    return firm.value("INSERT INTO maintenances (elevator_id, status, technician_id) VALUES ($1, $2, $3::uuid) "
                      "RETURNING id",
                      {elevator.toUtf8(), QByteArray(status), technician.toUtf8()});
}

QByteArray patchHeadersJson() { return "application/json"; }

// A failed action, whatever its status: success false with the text shown.
bool failedAction(const Response& r)
{
    // Both halves count. An answer without a "success" key yields an undefined value, which does
    // not equal false, so a reply of another shape is not taken for a failed action; and a failure
    // with an empty error text does not pass either.
    return r.json()["success"] == false && !r.json()["error"].toString().isEmpty();
}

} // namespace

// Reports one title twice, reads it back through the load action, then tries writes that must be
// refused. The row count at the end ties the parts together: it is 1 if the second report raised
// the first row's counter and the refused writes stored nothing.
TEST(MaintenanceRunOperations, RecurringProblemsAreRecordedAndLoadedAsUnsuitableLines)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString ops = QStringLiteral("maintenance-operations");
    const QString visit = runVisit(firm, "E-A", firm.tech.id);
    // The same title on the same elevator goes in twice, which must raise detection_count to 2 on
    // one row. detectedBy carries the other technician's id, so the created_by check can tell the
    // session's user from the one the body names.
    for (int i = 0; i < 2; ++i) {
        const Response r = callAction(backend, firm.techSession, ops, "upsertPersistentIssue",
                                      {{"elevatorId", "E-A"},
                                       {"checklistItemTitle", "FOTOSEL"},
                                       {"detectedBy", firm.otherTech.id},
                                       {"maintenanceId", visit}});
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    EXPECT_EQ(firm.value("SELECT detection_count FROM elevator_persistent_issues WHERE elevator_id = 'E-A'"), "2");
    // the detecting user is the token's, not the body's
    EXPECT_EQ(firm.value("SELECT created_by FROM elevator_persistent_issues WHERE elevator_id = 'E-A'"), firm.tech.id);

    const Response loaded =
        callAction(backend, firm.techSession, ops, "loadMaintenanceWithPersistentIssues", {{"elevatorId", "E-A"}});
    ASSERT_EQ(loaded.status, 200) << loaded.body.toStdString();
    const QJsonArray items = loaded.json()["persistentChecklistItems"].toArray();
    // One line for two reports: the list holds the problem, not its detections.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()["title"], "FOTOSEL");
    EXPECT_EQ(items.first()["is_unsuitable"], true);
    // E-B had no report, so its list is empty. This shows that the load goes by elevator and does
    // not hand out what was recorded on E-A.
    EXPECT_TRUE(callAction(backend, firm.techSession, ops, "loadMaintenanceWithPersistentIssues", {{"elevatorId", "E-B"}})
                    .json()["persistentChecklistItems"]
                    .toArray()
                    .isEmpty());

    // Each row is a call that must store nothing. The visit belongs to firm.tech on E-A, so the
    // rows naming it break one side of that pairing at a time: another technician with the right
    // elevator, then the right technician with E-B. A title of one blank counts as no title.
    // Sessions are held by pointer so that a row refers to the fixture's own.
    const struct {
        const char* name;
        const Session* session;
        QJsonObject data;
    } refusals[] = {
        {"a building manager", &firm.customerASession, {{"elevatorId", "E-A"}, {"checklistItemTitle", "X"}}},
        {"no title", &firm.techSession, {{"elevatorId", "E-A"}, {"checklistItemTitle", " "}}},
        {"unknown elevator", &firm.techSession, {{"elevatorId", "YOK"}, {"checklistItemTitle", "X"}}},
        {"another technician, naming the visit", &firm.otherTechSession,
         {{"elevatorId", "E-A"}, {"checklistItemTitle", "X"}, {"maintenanceId", visit}}},
        {"his visit named for another elevator", &firm.techSession,
         {{"elevatorId", "E-B"}, {"checklistItemTitle", "X"}, {"maintenanceId", visit}}},
        {"no visit named", &firm.techSession, {{"elevatorId", "E-A"}, {"checklistItemTitle", "X"}}},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        const Response r = callAction(backend, *c.session, ops, "upsertPersistentIssue", c.data);
        // The refusal may come as a failed action or as a plain HTTP error; the test accepts both
        // forms and leaves it to the count below to show that nothing was written.
        EXPECT_TRUE(refused(r) || r.status >= 400) << r.body.toStdString();
    }
    EXPECT_EQ(firm.value("SELECT count(*) FROM elevator_persistent_issues"), "1");
}

// Covers two writes that a client may send again after losing the answer: the note, recognised by
// its idempotencyKey, and the issue, recognised by the id the client chose. In both cases the
// repeat must succeed and add no row.
TEST(MaintenanceRunOperations, CompletionNoteAndIssueAreWrittenOnce)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString visit = runVisit(firm, "E-A", firm.tech.id);
    const QString notes = QStringLiteral("technician-notes-operations");
    const QJsonObject note{{"technicianId", firm.tech.id},
                           {"title", "Bakım Sırasında Tespit Edilen Sorunlar - A Apt"},
                           {"content", "- FOTOSEL"},
                           {"noteType", "system_generated"},
                           {"category", "maintenance"},
                           {"elevatorId", "E-A"},
                           {"maintenanceId", visit},
                           {"sourceMaintenanceChecklistItems", QJsonArray{QJsonObject{{"title", "FOTOSEL"}}}},
                           {"relatedBuildingInfo", QJsonObject{{"name", "A Apt"}}},
                           {"idempotencyKey", "key-1"}};
    const Response first = callAction(backend, firm.techSession, notes, "createNote", note);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The very same body again, key-1 included. The repeat has to answer 200 with the first note's
    // id, not with a conflict, so that a client which repeats a call can carry on as if the first
    // had been answered.
    const Response retry = callAction(backend, firm.techSession, notes, "createNote", note);
    ASSERT_EQ(retry.status, 200) << retry.body.toStdString();
    EXPECT_EQ(retry.json()["note"]["id"], first.json()["note"]["id"]);
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_notes WHERE maintenance_id = $1", {visit.toUtf8()}), "1");
    EXPECT_EQ(first.json()["note"]["related_building_info"]["name"], "A Apt");
    // a technician writes no note in another's name
    QJsonObject forged = note;
    forged["technicianId"] = firm.otherTech.id;
    // A fresh key is needed here. With key-1 the call could be answered as a repeat of the stored
    // note, and the check would say nothing about the forged technicianId.
    forged["idempotencyKey"] = "key-2";
    EXPECT_TRUE(refused(callAction(backend, firm.techSession, notes, "createNote", forged)));

    // The id is fixed by the caller and sent with both calls below; it is what lets the second
    // call be known as the same issue.
    const QString issueId = QStringLiteral("5b0e8a52-1d6a-4a8e-9a55-0c2f3f1e7a01");
    const QJsonObject args{{"issue_data", QJsonObject{{"id", issueId}, {"elevator_id", "E-A"}, {"title", "Bakım sırasında"},
                                                      {"description", "- FOTOSEL"}}},
                           {"maintenance_id", visit},
                           {"link_type", "issue_detected"}};
    for (int i = 0; i < 2; ++i) {
        const Response r = callRpc(backend, firm.techSession, "create_issue_from_maintenance", args);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    EXPECT_EQ(firm.value("SELECT count(*) FROM issues WHERE detected_during_maintenance_id = $1", {visit.toUtf8()}), "1");
    // The link row is counted apart from the issue: a repeat that found the issue but linked it
    // again would still pass the count above and fail here.
    EXPECT_EQ(firm.value("SELECT count(*) FROM issue_maintenance_links WHERE maintenance_id = $1", {visit.toUtf8()}), "1");
}

// A technician completes at a building with coordinates only after his own
// fresh location check there; the table path says the same. No completed
// visit goes back to running or paused on either path.
TEST(MaintenanceRunOperations, CompletionNeedsTheLocationAndCompletedStaysCompleted)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Gives the building a position at 41.0 / 29.0. The device checks below keep the longitude at
    // 29.0 and change the latitude alone, so the distance comes from that one number.
    firm.b.sql("UPDATE buildings SET latitude = 41.0, longitude = 29.0 WHERE id = $1", {firm.buildingA.toUtf8()});
    const QString ops = QStringLiteral("maintenance-operations");
    // One visit for each path, both on E-A, so that a single location check can serve the two
    // completions while neither path's success hides the other's failure.
    const QString byFunction = runVisit(firm, "E-A", firm.tech.id);
    const QString byTable = runVisit(firm, "E-A", firm.tech.id, "paused");

    // No location check has been made yet, so this call and the table PATCH after it must both be
    // refused, and the count then shows that no visit slipped through to completed.
    Response r = callAction(backend, firm.techSession, ops, "completeMaintenance", {{"maintenanceId", byFunction}});
    EXPECT_TRUE(failedAction(r)) << r.body.toStdString();
    const Headers headers = backend.headersFor(firm.techSession) + Headers{{"Content-Type", patchHeadersJson()}};
    r = backend.request("PATCH", "/rest/v1/maintenances?id=eq." + byTable, R"({"status":"completed"})", headers);
    EXPECT_GE(r.status, 400) << r.body.toStdString();
    EXPECT_EQ(firm.value("SELECT count(*) FROM maintenances WHERE status = 'completed'"), "0");

    // a check far away does not count; one at the building does
    const auto check = [&](double lat) {
        return backend.request("POST", "/functions/v1/google-maps-operations",
                               QJsonDocument(QJsonObject{{"operation", "validate_location"},
                                                         {"elevatorId", "E-A"},
                                                         {"deviceLatitude", lat},
                                                         {"deviceLongitude", 29.0}})
                                   .toJson(),
                               headers);
    };
    // The far check itself answers 200: it is a valid question with a negative result, and the
    // refusal comes at completion. 41.5 lies half a degree of latitude from the building, roughly
    // 55 km.
    ASSERT_EQ(check(41.5).status, 200);
    EXPECT_TRUE(
        failedAction(callAction(backend, firm.techSession, ops, "completeMaintenance", {{"maintenanceId", byFunction}})));
    // From here on the same calls that failed above must succeed. Their only new input is this
    // check at the building's own latitude, so the order far, refused, near, accepted has to be
    // kept.
    ASSERT_EQ(check(41.0).status, 200);
    r = callAction(backend, firm.techSession, ops, "completeMaintenance", {{"maintenanceId", byFunction}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    r = backend.request("PATCH", "/rest/v1/maintenances?id=eq." + byTable, R"({"status":"completed"})", headers);
    EXPECT_LT(r.status, 300) << r.body.toStdString();
    // Two completed rows: byFunction through the action and byTable through the PATCH. The state
    // checks that follow build on both being completed.
    EXPECT_EQ(firm.value("SELECT count(*) FROM maintenances WHERE status = 'completed'"), "2");

    for (const char* status : {"inProgress", "paused"}) {
        SCOPED_TRACE(status);
        EXPECT_TRUE(failedAction(callAction(backend, firm.techSession, ops, "updateMaintenanceState",
                                            {{"maintenanceId", byFunction}, {"status", status}})));
        // The body is put together from pieces; for "paused" it reads {"status":"paused"}. The
        // status names hold no characters that would need escaping in JSON.
        r = backend.request("PATCH", "/rest/v1/maintenances?id=eq." + byTable,
                            QByteArray(R"({"status":")") + status + "\"}", headers);
        EXPECT_GE(r.status, 400) << r.body.toStdString();
    }
    // a manager's correction of a completed visit is still a change of its texts, not of its state
    r = backend.request("PATCH", "/rest/v1/maintenances?id=eq." + byTable, R"({"notes":"düzeltme"})",
                        backend.headersFor(firm.managerSession) + Headers{{"Content-Type", "application/json"}});
    EXPECT_LT(r.status, 300) << r.body.toStdString();
    // Still 2 after the refused changes and the manager's edit, so neither visit left the
    // completed state.
    EXPECT_EQ(firm.value("SELECT count(*) FROM maintenances WHERE status = 'completed'"), "2");
}

// A range of the filtered list: the rows of each range follow the last one's
// in the list's order, and the count is of every row the caller may see, so a
// customer learns nothing of other buildings' work from it.
TEST(MaintenanceRunOperations, ARangeOfTheFilteredListIsTheCallersInItsOrderWithTheCallersCount)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString ops = QStringLiteral("maintenance-operations");
    // five completed visits on E-A a day apart, three on E-B
    QStringList onA;
    // Prepending while the days run from 1 to 5 leaves the ids newest first, day 5 at the front
    // and day 1 at the back. The date text has a fixed zero before the day, so "2026-03-0" and 5
    // give 2026-03-05; the loop must stay within single digits.
    for (int day = 1; day <= 5; ++day)
        onA.prepend(firm.value("INSERT INTO maintenances (elevator_id, status, technician_id, date) "
                               "VALUES ('E-A', 'completed', $1::uuid, $2::timestamptz) RETURNING id",
                               {firm.tech.id.toUtf8(), QByteArray("2026-03-0") + QByteArray::number(day) + "T10:00:00Z"}));
    // These rows name no technician, which the "no technician" search relies on. They lie at 12:00
    // and E-A's at 10:00, so no two visits share an instant and the order by date is unambiguous.
    for (int day = 1; day <= 3; ++day)
        firm.value("INSERT INTO maintenances (elevator_id, status, date) VALUES ('E-B', 'completed', $1::timestamptz) "
                   "RETURNING id",
                   {QByteArray("2026-03-0") + QByteArray::number(day) + "T12:00:00Z"});
    const auto ids = [](const Response& r) {
        QStringList out;
        for (const QJsonValue& m : r.json()["maintenances"].toArray())
            out.append(m["id"].toString());
        return out;
    };
    const struct {
        const char* who;
        const Session* session;
        QJsonObject data;
        // The caller's total after the search but before the range. It stays 8 (five on E-A, three
        // on E-B) for the manager even past the end, and is 5 for customer A, who may not see
        // E-B's visits.
        int count;
        // What the range itself returns. Of 8 visits with a limit of 3, offset 6 leaves 2 rows and
        // offset 9 none. For the search "%", 0 rows are expected because a pattern's wildcard
        // would have matched all 8.
        int rows;
    } cases[] = {
        {"manager, first range", &firm.managerSession, {{"limit", 3}, {"offset", 0}, {"count", true}}, 8, 3},
        {"manager, last range", &firm.managerSession, {{"limit", 3}, {"offset", 6}, {"count", true}}, 8, 2},
        {"manager, past the end", &firm.managerSession, {{"limit", 3}, {"offset", 9}, {"count", true}}, 8, 0},
        {"manager, E-B's searched", &firm.managerSession,
         {{"limit", 50}, {"search", "b apt"}, {"count", true}}, 3, 3},
        {"manager, no technician", &firm.managerSession,
         {{"limit", 50}, {"search", "BİLİNMEYEN"}, {"count", true}}, 3, 3},
        {"manager, a percent sign is a letter", &firm.managerSession, {{"limit", 50}, {"search", "%"}, {"count", true}}, 0, 0},
        {"customer A", &firm.customerASession, {{"limit", 2}, {"offset", 0}, {"count", true}}, 5, 2},
        {"customer B searching A's", &firm.customerBSession, {{"limit", 50}, {"search", "a apt"}, {"count", true}}, 0, 0},
    };
    for (const auto& c : cases) {
        const Response r = callAction(backend, *c.session, ops, "getMaintenancesFiltered", c.data);
        ASSERT_TRUE(r.json()["success"].toBool()) << c.who << ": " << r.body.toStdString();
        // A missing totalCount reads as -1, so the cases that expect 0 cannot pass on an answer
        // that carries no count.
        EXPECT_EQ(r.json()["totalCount"].toInt(-1), c.count) << c.who;
        EXPECT_EQ(ids(r).size(), c.rows) << c.who;
    }
    // customer A's ranges, one after the other, are his visits newest first
    QStringList ranges;
    // Offsets 0, 2 and 4 bring 2, 2 and 1 visits. Comparing the joined list with onA shows a row
    // repeated or lost at a range's edge as well as a wrong order.
    for (int offset = 0; offset < 5; offset += 2)
        ranges += ids(callAction(backend, firm.customerASession, ops, "getMaintenancesFiltered",
                                 {{"limit", 2}, {"offset", offset}}));
    EXPECT_EQ(ranges, onA);
    // oldest first when asked, and an order the list does not know is refused
    const Response oldest = callAction(backend, firm.customerASession, ops, "getMaintenancesFiltered",
                                       {{"limit", 1}, {"ascending", true}});
    EXPECT_EQ(ids(oldest), QStringList{onA.last()});
    const Response unknown = callAction(backend, firm.managerSession, ops, "getMaintenancesFiltered",
                                        {{"limit", 1}, {"orderBy", "id; DROP TABLE maintenances"}});
    EXPECT_FALSE(unknown.json()["success"].toBool()) << unknown.body.toStdString();
}

// Two copies of the program on one running maintenance (a second device, or
// a copy that hung): the one that opened it last holds it, and the other's
// saves of its running state (an auto-save, a pause) are refused with the
// reason and change nothing, until that copy opens it again itself.
TEST(MaintenanceRunOperations, ARunningMaintenanceIsHeldByTheCopyThatOpenedItLast)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QString ops = QStringLiteral("maintenance-operations");
    const QString visit = runVisit(firm, "E-A", firm.tech.id);
    // One save as a given copy would send it; claim true stands for opening the visit, false for a
    // later save. The seconds also decide the checklist: 200 stores isSuitable true, 150 stores
    // false, so a stale save that got through would alter more than the time.
    const auto save = [&](const char* copy, bool claim, const char* status, int seconds) {
        return callAction(backend, firm.techSession, ops, "updateMaintenanceState",
                          {{"maintenanceId", visit},
                           {"status", status},
                           {"elapsedTimeSeconds", seconds},
                           {"currentChecklistState", QJsonObject{{"KAPI", QJsonObject{{"isSuitable", seconds > 150}}}}},
                           {"deviceId", copy},
                           {"claim", claim}});
    };
    // Folds status, seconds and holder into one string to compare. held_by goes through coalesce
    // because joining a NULL with || would make the whole result NULL.
    const auto stored = [&] {
        return firm.value("SELECT status || ' ' || elapsed_time_seconds || ' ' || coalesce(held_by, '-') "
                          "FROM maintenances WHERE id = $1::uuid",
                          {visit.toUtf8()});
    };

    ASSERT_EQ(save("kopya-a", true, "inProgress", 100).status, 200);
    ASSERT_EQ(save("kopya-a", false, "inProgress", 120).status, 200) << "its own saves go through";
    // kopya-b claims while kopya-a still holds the visit, and no release comes first: opening is
    // enough to take it over.
    ASSERT_EQ(save("kopya-b", true, "inProgress", 200).status, 200) << "opened on the second device";
    EXPECT_EQ(stored(), "inProgress 200 kopya-b");

    // The whole row as text, so that a change to any column shows, including those that stored()
    // does not read.
    const QString before = firm.value("SELECT to_jsonb(m)::text FROM maintenances m WHERE id = $1::uuid", {visit.toUtf8()});
    for (const char* status : {"inProgress", "paused"}) {
        SCOPED_TRACE(status);
        // This local hides the helper function refused() inside the loop, so the conflict is
        // checked by its 409 status and its text.
        const Response refused = save("kopya-a", false, status, 150);
        EXPECT_EQ(refused.status, 409) << refused.body.toStdString();
        EXPECT_TRUE(refused.json()["error"].toString().startsWith("Bu bakım başka bir cihazda sürdürülüyor"))
            << refused.body.toStdString();
        EXPECT_EQ(firm.value("SELECT to_jsonb(m)::text FROM maintenances m WHERE id = $1::uuid", {visit.toUtf8()}), before)
            << "the stale copy wrote over the newer work";
    }

    // The claim works with the status paused as well, and state and holder change in the same
    // call. The hold has now moved back, which is why kopya-b's next plain save gets the 409.
    ASSERT_EQ(save("kopya-a", true, "paused", 210).status, 200) << "opened there again, it is that copy's";
    EXPECT_EQ(stored(), "paused 210 kopya-a");
    EXPECT_EQ(save("kopya-b", false, "inProgress", 220).status, 409);
}
