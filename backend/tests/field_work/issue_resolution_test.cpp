// The technician's resolution of an issue on every path: the session start
// through issue-operations and the table, the submission through the
// procedure and the table (the assigned technician only, at the building, his
// own name, times within the work), and the paused work taken over on resume.
#include "field_firm.h"

#include <QDateTime>

using namespace fieldwork;

namespace {

const QString kResolveOps = QStringLiteral("issue-operations");

Headers resolveJsonHeaders(TestBackend& b, const Session& s)
{
    return b.headersFor(s) + Headers{{"Content-Type", "application/json"}};
}

// Writes straight to the issues table over the REST path and bypasses the actions, so what is
// refused here is refused by the database's own rules.
Response resolvePatch(TestBackend& b, const Session& s, const QString& id, const QJsonObject& columns)
{
    return b.request("PATCH", "/rest/v1/issues?id=eq." + id, QJsonDocument(columns).toJson(QJsonDocument::Compact),
                     resolveJsonHeaders(b, s));
}

// The field's stamp: the current instant, with its offset.
QString resolveStamp(qint64 offsetSeconds = 0)
{
    // Formatted from a UTC time, so the text ends in Z and cannot be taken for the firm's local
    // time. A negative offset lies in the past: -540 is nine minutes ago.
    return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString(Qt::ISODateWithMs);
}

// Reports a device position for elevator E-A. Only the latitude varies; the longitude is fixed at
// the 29.0 that the submission test gives to building A.
Response resolveLocationCheck(TestBackend& b, const Session& s, double lat)
{
    return b.request("POST", "/functions/v1/google-maps-operations",
                     QJsonDocument(QJsonObject{{"operation", "validate_location"},
                                               {"elevatorId", "E-A"},
                                               {"deviceLatitude", lat},
                                               {"deviceLongitude", 29.0}})
                         .toJson(),
                     resolveJsonHeaders(b, s));
}

} // namespace

// The session moves only a faulty issue into work, makes an unassigned one the
// caller's and keeps the moment; the table path refuses the same callers.
TEST(IssueResolution, SessionStartsOnlyAFaultyIssueOfTheCaller)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QByteArray tech = firm.tech.id.toUtf8();
    const QByteArray other = firm.otherTech.id.toUtf8();
    firm.onSite(firm.tech, "E-A");
    const struct {
        const char* name;
        const Session& session;
        QByteArray columns;
        PgParams values;
        // An asterisk stands for a refusal whose wording is not checked, while any other text must
        // match exactly.
        const char* error; // none: started
    } cases[] = {
        {"unassigned faulty", firm.techSession, "status", {"reported"}, nullptr},
        {"own faulty", firm.techSession, "status, technician_id", {"reported", tech}, nullptr},
        {"manager on any", firm.managerSession, "status, technician_id", {"reported", other}, nullptr},
        {"someone else's", firm.techSession, "status, technician_id", {"reported", other}, "Bu arıza size atanmamış"},
        {"already in work", firm.techSession, "status, technician_id", {"inProgress", tech},
         "Yalnızca arızalı durumdaki bir arıza çalışmaya alınabilir"},
        {"paused", firm.techSession, "status, technician_id", {"paused", tech},
         "Yalnızca arızalı durumdaki bir arıza çalışmaya alınabilir"},
        {"building manager", firm.customerASession, "status", {"reported"}, "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new issue for each case, so a session started in one case cannot affect the next.
        const QString id = firm.issue("E-A", c.name, c.columns, c.values);
        const QString before = firm.value("SELECT status FROM issues WHERE id = $1", {id.toUtf8()});
        const Response r = callAction(backend, c.session, kResolveOps, "startIssueSession", {{"issueId", id}});
        if (!c.error) {
            ASSERT_EQ(r.status, 200) << r.body.toStdString();
            EXPECT_EQ(r.json()["success"], true);
            // Folds four checks into one string: the status, a technician being set, the moment
            // the work started being set, and a start time less than 60 seconds away from the
            // database's clock. A null start_time would turn the whole string null and fail the
            // comparison.
            EXPECT_EQ(firm.value("SELECT status || ' ' || (technician_id IS NOT NULL) || ' ' || (work_started_at IS NOT "
                                 "NULL) || ' ' || (abs(extract(epoch FROM start_time - now())) "
                                 "< 60) FROM issues WHERE id = $1",
                                 {id.toUtf8()}),
                      "inProgress true true true");
            continue;
        }
        EXPECT_EQ(r.json()["success"], false) << r.body.toStdString();
        if (QByteArray(c.error) != "*") {
            EXPECT_EQ(r.json()["error"].toString(), QString::fromUtf8(c.error));
        }
        // Read from the table because a refusal in the reply would not show whether the status had
        // been changed all the same.
        EXPECT_EQ(firm.value("SELECT status FROM issues WHERE id = $1", {id.toUtf8()}), before);
    }
    EXPECT_EQ(callAction(backend, firm.techSession, kResolveOps, "startIssueSession",
                         {{"issueId", "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f"}})
                  .json()["error"],
              "Arıza bulunamadı");
    // the table path: someone else's issue stays as it was
    const QString foreign = firm.issue("E-A", "başkasının", "status, technician_id", {"reported", other});
    // The reply is not looked at. What counts is that the row still says reported, whether the
    // write was answered with an error or simply matched no row.
    resolvePatch(backend, firm.techSession, foreign, {{"status", "inProgress"}, {"start_time", resolveStamp()}});
    EXPECT_EQ(firm.value("SELECT status FROM issues WHERE id = $1", {foreign.toUtf8()}), "reported");
}

// The submission on both paths: who may submit, the location at a located
// building, the name and the two times.
TEST(IssueResolution, SubmissionIsTheAssignedTechniciansAtTheBuilding)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Gives building A a position, so that presence at it can be required. The check at latitude
    // 41.0 matches it exactly, while the one at 41.5 is half a degree off, some 55 kilometres.
    firm.b.sql("UPDATE buildings SET latitude = 41.0, longitude = 29.0 WHERE id = $1", {firm.buildingA.toUtf8()});
    const QByteArray tech = firm.tech.id.toUtf8();
    const QByteArray other = firm.otherTech.id.toUtf8();
    // a check far away does not count; the technician's own at the building does
    ASSERT_EQ(resolveLocationCheck(backend, firm.techSession, 41.5).status, 200);

    // the start nine minutes back, inside the ten the database allows before
    // the work began: ten minutes back, a submission within a millisecond of
    // putting the issue in work fell just outside (the stamps are whole
    // milliseconds, the database's moment is not)
    const auto submit = [&](const Session& s, const QString& id, QJsonObject extra) {
        QJsonObject args{{"p_issue_id", id},           {"p_resolution_notes", "Kontak değişti"},
                         {"p_elevator_id", "E-A"},     {"p_building_name", "A Apt"},
                         {"p_end_time", resolveStamp()}, {"p_start_time", resolveStamp(-540)}};
        // An argument from the case replaces the default of the same name, since insert overwrites
        // an existing key. A case therefore states only what differs from a valid submission.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            args.insert(it.key(), it.value());
        return callRpc(backend, s, "submit_issue_for_approval_rpc", args);
    };
    // Creates the issue as reported and puts it in work with a separate update, so that it enters
    // work through a change of status. An empty technician leaves it unassigned.
    const auto inWork = [&](const char* title, const QByteArray& technician) {
        const QString id = technician.isEmpty() ? firm.issue("E-A", title, "status", {"reported"})
                                                : firm.issue("E-A", title, "status, technician_id", {"reported", technician});
        firm.b.sql("UPDATE issues SET status = 'inProgress' WHERE id = $1", {id.toUtf8()});
        return id;
    };

    // no check at the building yet: refused on both paths
    const QString early = inWork("erken", tech);
    // The far check was answered with 200 too, so that status says the check was processed and not
    // that the technician is at the building. The submission is what has to tell the two apart.
    EXPECT_EQ(submit(firm.techSession, early, {}).status, 403);
    EXPECT_GE(resolvePatch(backend, firm.techSession, early, {{"status", "PendingApproval"}}).status, 400);
    EXPECT_EQ(firm.value("SELECT status FROM issues WHERE id = $1", {early.toUtf8()}), "inProgress");

    // From here on the technician has a check at the building, and the cases below rely on it.
    // Neither the other technician nor the manager makes one in this test.
    ASSERT_EQ(resolveLocationCheck(backend, firm.techSession, 41.0).status, 200);
    const struct {
        const char* name;
        const Session& session;
        QByteArray technician; // empty: unassigned
        // Stamps in this column are taken when the table is built, a little before the case runs.
        // The wrong ones are off by wide margins so that this delay does not matter: two hours
        // ahead, five minutes after the end, a whole day before the work.
        QJsonObject extra;
        // 403 is expected where the person, his name or his presence is wrong, and 400 where a
        // time is.
        int status;
    } cases[] = {
        {"own issue", firm.techSession, tech, {{"p_technician_name", "Teknisyen Ali"}}, 200},
        {"own issue without a name", firm.techSession, tech, {}, 200},
        {"unassigned becomes his", firm.techSession, {}, {}, 200},
        {"someone else's", firm.techSession, other, {}, 403},
        {"no check of his own", firm.otherTechSession, {}, {}, 403},
        {"another name", firm.techSession, tech, {{"p_technician_name", "Teknisyen Veli"}}, 403},
        {"end long ago", firm.techSession, tech, {{"p_end_time", "2026-03-01T13:00:00Z"}}, 400},
        {"end in the future", firm.techSession, tech, {{"p_end_time", resolveStamp(7200)}}, 400},
        {"start after the end", firm.techSession, tech, {{"p_start_time", resolveStamp(300)}}, 400},
        {"start before the work", firm.techSession, tech, {{"p_start_time", resolveStamp(-86400)}}, 400},
        {"manager anywhere", firm.managerSession, other, {{"p_end_time", resolveStamp()}}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = inWork(c.name, c.technician);
        const Response r = submit(c.session, id, c.extra);
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // In SQL a null joined to a string makes the whole result null, so the two columns that
        // may be empty are turned into empty strings first.
        const QString stored = firm.value("SELECT status || '|' || coalesce(technician_id::text, '') || '|' || "
                                          "coalesce(technician_name, '') FROM issues WHERE id = $1",
                                          {id.toUtf8()});
        if (c.status != 200) {
            // A refused submission must leave the issue in work, so the technician can correct it
            // and send it again.
            EXPECT_TRUE(stored.startsWith("inProgress|")) << stored.toStdString();
            continue;
        }
        EXPECT_TRUE(stored.startsWith("PendingApproval|")) << stored.toStdString();
        // The manager's submission is left out because the issue belongs to someone else there.
        // For the technician, the same id and name are expected whether he sent his name, left it
        // out or took over an unassigned issue.
        if (c.session.accessToken == firm.techSession.accessToken) {
            EXPECT_EQ(stored, "PendingApproval|" + firm.tech.id + "|Teknisyen Ali");
        }
    }

    // the table path after the procedure: the same checks on the technician fields
    const QString done = inWork("sonra", tech);
    ASSERT_EQ(submit(firm.techSession, done, {}).status, 200);
    const struct {
        const char* name;
        QJsonObject columns;
        bool accepted;
    } writes[] = {
        {"own fields", {{"technician_id", firm.tech.id}, {"technician_name", "Teknisyen Ali"},
                        {"start_time", resolveStamp(-300)}, {"end_time", resolveStamp()}}, true},
        {"another name", {{"technician_name", "Müdür Bey"}}, false},
        {"handed to another", {{"technician_id", firm.otherTech.id}}, false},
        {"end back-dated", {{"end_time", "2025-01-01T00:00:00Z"}}, false},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // The whole row as text, so a write that changed any column at all would be noticed, and
        // not just one to the column the case sends.
        const QString before = firm.value("SELECT to_jsonb(i)::text FROM issues i WHERE id = $1", {done.toUtf8()});
        const Response r = resolvePatch(backend, firm.techSession, done, w.columns);
        if (w.accepted) {
            // Any status below 300 will do, as a table write may succeed with or without a body.
            EXPECT_LT(r.status, 300) << r.body.toStdString();
            continue;
        }
        EXPECT_EQ(firm.value("SELECT to_jsonb(i)::text FROM issues i WHERE id = $1", {done.toUtf8()}), before)
            << r.body.toStdString();
    }
}

// Going back into work from a pause, on any path, takes the paused work over
// as the current work and clears the paused state.
TEST(IssueResolution, ResumingTakesThePausedWorkOver)
{
    TestBackend backend;
    FieldFirm firm(backend);
    const QByteArray tech = firm.tech.id.toUtf8();
    // The note in this state differs from the one the issue starts with, so the final value tells
    // which state became the current one.
    const QJsonObject paused{{"FOTOSEL", QJsonObject{{"isSuitable", true}}}, {"__currentNotes", "yarım"}};
    const struct {
        const char* name;
        // The three ways back into work behind one signature. The lambdas hold references to the
        // backend and the firm, which live until the end of the test.
        std::function<Response(const QString&)> resume;
    } paths[] = {
        {"resumeIssue",
         [&](const QString& id) { return callAction(backend, firm.techSession, kResolveOps, "resumeIssue", {{"issueId", id}}); }},
        {"updateIssueStatus",
         [&](const QString& id) {
             return callAction(backend, firm.techSession, kResolveOps, "updateIssueStatus",
                               {{"issueId", id}, {"status", "inProgress"}});
         }},
        {"table", [&](const QString& id) { return resolvePatch(backend, firm.techSession, id, {{"status", "inProgress"}}); }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // Starts with an older current state. If resuming merely cleared the pause, that old note
        // would still be there at the end.
        const QString id = firm.issue("E-A", p.name, "status, technician_id, current_checklist_state",
                                      {"inProgress", tech, R"({"__currentNotes":"eski"})"});
        // The pause goes through the same action for all three paths, so a difference in the
        // outcome can come only from the way of resuming.
        const Response pause = callAction(backend, firm.techSession, kResolveOps, "pauseIssue",
                                          {{"issueId", id}, {"checklistState", paused}});
        ASSERT_EQ(pause.json()["success"], true) << pause.body.toStdString();
        const Response r = p.resume(id);
        EXPECT_LT(r.status, 300) << r.body.toStdString();
        // Read from the table instead of the reply, because the three paths do not answer in the
        // same form. A current state without the note would make the joined string null and fail
        // the check.
        EXPECT_EQ(firm.value("SELECT status || ' ' || (paused_checklist_state IS NULL) || ' ' || "
                             "(current_checklist_state ->> '__currentNotes') FROM issues WHERE id = $1",
                             {id.toUtf8()}),
                  "inProgress true yarım");
    }
}
