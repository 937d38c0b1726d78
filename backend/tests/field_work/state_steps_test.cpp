// An issue or a visit takes a step only from the state the step acts on, on
// every path the program has (the edge action, the procedures of its
// fallbacks and the table): the others are refused as a conflict with the
// record's present state in Turkish, and the record is left as it was.
#include "field_firm.h"

using namespace fieldwork;

namespace {

// The three ways a client can ask for a step. The same rule has to hold on each, so the cases
// below spread their refusals over them.
enum class Path { action, procedure, table };

// One row of a case table. The call holds no record id, because each record is created only when
// its case runs; the loops add the id to a copy.
struct Step {
    const char* name;
    const char* from;        // the record's state
    Path path;
    QJsonObject call;        // action data, procedure arguments or table change
    const char* target;      // action or procedure name; unused for the table
    QString refusal;         // empty: the step is taken
};

// Sends the step along its path. The function is used by an action alone, and the table and id by
// a table change alone, so for an action or a procedure the caller must already have put the id
// into the step's call.
Response take(TestBackend& b, const Session& who, const QString& function, const QString& table, const QString& id,
              const Step& s)
{
    switch (s.path) {
    case Path::action:
        return callAction(b, who, function, QString::fromLatin1(s.target), s.call);
    case Path::procedure:
        return callRpc(b, who, QString::fromLatin1(s.target), s.call);
    // Leaves the switch for the PATCH below it, which names the record in the filter of its
    // address and sends the call as the changed columns.
    case Path::table:
        break;
    }
    return b.request("PATCH", "/rest/v1/" + table + "?id=eq." + id, QJsonDocument(s.call).toJson(QJsonDocument::Compact),
                     b.headersFor(who));
}

// Edge actions put their words under "error", the procedures and the table under "message". A
// reply with neither gives an empty text, which cannot pass for a refusal, as expectStep compares
// only refusals that have words.
QString errorOf(const Response& r)
{
    const QJsonObject reply = r.json().toObject();
    return reply.value(reply.contains("error") ? "error" : "message").toString();
}

// The step taken or refused, as the case says: a refusal is a 409 with its
// words, and the record keeps its state.
void expectStep(const Response& r, const Step& s, const QString& after)
{
    // Success is any status below 300, since the paths answer differently: a plain PATCH, for
    // example, gives 204. The state is then required to have moved away from where it began.
    if (s.refusal.isEmpty()) {
        EXPECT_LT(r.status, 300) << r.body.toStdString();
        EXPECT_NE(after, QString::fromLatin1(s.from));
        return;
    }
    EXPECT_EQ(r.status, 409) << r.body.toStdString();
    EXPECT_EQ(errorOf(r), s.refusal);
    EXPECT_EQ(after, QString::fromLatin1(s.from));
}

} // namespace

TEST(StateSteps, AnIssueTakesOnlyTheStepItsStateAllows)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Puts an issue straight into the wanted state with a technician assigned, so a case need not
    // walk through the steps that normally lead there.
    const auto idOf = [&](const char* state) {
        return firm.issue("E-A", "Kapı", "status, technician_id", {state, firm.tech.id.toUtf8()});
    };
    // Each refusal names the step and then the present state by its Turkish label, so inProgress
    // must appear as "Devam Ediyor". Approving and resolving share one wording, whichever path
    // asks.
    const Step steps[] = {
        {"approving one in work", "inProgress", Path::action, {{"laborCost", 10}}, "approveIssue",
         "Bu arıza onaylanamaz: onay beklemiyor (durumu: Devam Ediyor)"},
        {"approving one approved", "resolved", Path::action, {{"laborCost", 10}}, "approveIssue",
         "Bu arıza onaylanamaz: onay beklemiyor (durumu: Çözüldü)"},
        {"approving one waiting", "PendingApproval", Path::action, {{"laborCost", 10}}, "approveIssue", {}},
        {"resolving a faulty one by the procedure", "reported", Path::procedure, {{"new_status", "resolved"}},
         "force_update_issue_status", "Bu arıza onaylanamaz: onay beklemiyor (durumu: Arızalı)"},
        {"resolving one in work with its parts", "inProgress", Path::procedure,
         {{"p_replaced_parts", R"([{"name":"Kilit","quantity":1,"price":40}])"}, {"p_parts_cost", 40},
          {"p_labor_cost", 0}, {"p_total_cost", 40}},
         "issue_update_with_parts", "Bu arıza onaylanamaz: onay beklemiyor (durumu: Devam Ediyor)"},
        {"approving a paused one through the table", "paused", Path::table,
         {{"is_manager_approved", true}, {"manager_approval_date", "2026-01-05T10:00:00Z"}}, "",
         "Bu arıza onaylanamaz: onay beklemiyor (durumu: Duraklatıldı)"},
        {"pausing a faulty one", "reported", Path::action, {{"checklistState", QJsonObject()}}, "pauseIssue",
         "Bu arıza duraklatılamaz: üzerinde çalışılmıyor (durumu: Arızalı)"},
        {"pausing one in work", "inProgress", Path::action, {{"checklistState", QJsonObject()}}, "pauseIssue", {}},
        {"resuming an approved one through the table", "resolved", Path::table, {{"status", "inProgress"}}, "",
         "Bu arıza çalışmaya alınamaz (durumu: Çözüldü)"},
        {"submitting a faulty one", "reported", Path::table, {{"status", "PendingApproval"}}, "",
         "Bu arıza onaya gönderilemez: üzerinde çalışılmıyor (durumu: Arızalı)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A new issue for each case keeps the cases independent: a step that was taken cannot
        // change where the next one starts.
        const QString id = idOf(s.from);
        // The array is const and the id belongs to this run, so it goes into a copy; expectStep
        // still gets the original row, whose state and refusal are the same.
        Step step = s;
        // the issue's id under the name each path takes it
        if (s.path == Path::action)
            step.call.insert("issueId", id);
        else if (s.path == Path::procedure)
            step.call.insert(QByteArray(s.target) == "issue_update_with_parts" ? "p_issue_id" : "issue_id", id);
        // The manager takes the steps here, so a refusal comes from the state of the issue and not
        // from a missing right.
        const Response r = take(backend, firm.managerSession, "issue-operations", "issues", id, step);
        expectStep(r, s, firm.value("SELECT status FROM issues WHERE id = $1::uuid", {id.toUtf8()}));
        // The status alone would not reveal a half-done approval. The paused case sends the flag
        // and the date without any status, so only this check would notice the flag being set.
        if (!s.refusal.isEmpty()) {
            EXPECT_EQ(firm.value("SELECT is_manager_approved::text FROM issues WHERE id = $1::uuid", {id.toUtf8()}),
                      "false");
        }
    }
    // One count after the loop covers the whole table of cases, since they share a database.
    EXPECT_EQ(firm.value("SELECT count(*) FROM internal.outbox"), "0") << "no customer is told of a refused approval";
}

TEST(StateSteps, AVisitTakesOnlyTheStepItsStateAllows)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Inserts the visit with SQL in any state, including the final ones, which the steps under
    // test could not all reach directly.
    const auto idOf = [&](const char* state) {
        return firm.value("INSERT INTO maintenances (elevator_id, technician_id, status) VALUES ('E-A', $1::uuid, $2) "
                          "RETURNING id",
                          {firm.tech.id.toUtf8(), state});
    };
    // A completed or cancelled visit is final, and its refusal says so without the label in
    // brackets that the others carry. Pausing needs a visit under way, and a paused one may be
    // started again.
    const Step steps[] = {
        {"completing one not begun", "assigned", Path::table, {{"status", "completed"}}, "",
         "Bu bakım tamamlanamaz: başlatılmamış (durumu: Atandı)"},
        {"pausing one waiting", "scheduled", Path::action, {{"status", "paused"}}, "updateMaintenanceState",
         "Bu bakım duraklatılamaz: devam etmiyor (durumu: Bekliyor)"},
        {"planning one under way again", "inProgress", Path::action, {{"status", "assigned"}}, "updateMaintenance",
         "Başlamış bir bakım yeniden planlanamaz (durumu: Devam Ediyor)"},
        {"reopening a completed one", "completed", Path::table, {{"status", "inProgress"}}, "",
         "Bu bakım tamamlanmış; durumu değiştirilemez"},
        {"starting a cancelled one", "canceled", Path::table, {{"status", "inProgress"}}, "",
         "Bu bakım iptal edilmiş; durumu değiştirilemez"},
        {"pausing one under way", "inProgress", Path::action, {{"status", "paused"}}, "updateMaintenanceState", {}},
        {"starting a paused one", "paused", Path::table, {{"status", "inProgress"}}, "", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QString id = idOf(s.from);
        Step step = s;
        // There are no procedure cases for visits, and a table change carries the id in its
        // address, so only an action needs it among its data.
        if (s.path == Path::action)
            step.call.insert("maintenanceId", id);
        const Response r = take(backend, firm.managerSession, "maintenance-operations", "maintenances", id, step);
        // The state is read back from the database instead of the reply, so a refusal that had
        // already written its change would be caught.
        expectStep(r, s, firm.value("SELECT status FROM maintenances WHERE id = $1::uuid", {id.toUtf8()}));
    }
}
