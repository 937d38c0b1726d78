// Who an issue is about comes from the token and the database: a
// technician naming another customer's building manager as reporter and
// building manager stores himself and the elevator's own customer, on every
// creation path, and that other customer never gets to read the issue.
#include "access_firm.h"

using namespace access_test;

// One forged row goes through four ways of creating an issue, and the stored ids are then read
// straight from the database, so the test does not depend on what each reply chooses to show.
TEST(IssuePeople, TheReporterIsTheCallerAndTheBuildingManagerTheElevatorsOnEveryPath)
{
    AccessFirm f;
    // The visit belongs to the same technician who makes the call, so the maintenance path has a
    // record of his own to create the issue from. The other cases leave it unused.
    const QString maintenance =
        f.value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES ('E-A', $1::uuid, "
                "'inProgress') RETURNING id",
                {f.tech.id.toUtf8()});
    // Elevator E-A is customer A's while both forged ids are customer B's, so a stored copy of
    // either one breaks the comparison below.
    const QJsonObject forged{{"elevator_id", "E-A"},
                             {"title", "Kapı arızası"},
                             {"detected_by", f.customerB.id},
                             {"building_manager_id", f.customerB.id}};
    const struct {
        const char* path;
        const Session& who;
        // This must be the user behind the session in the same row, because his id is the expected
        // reporter. Both references point into the fixture, which outlives the array.
        const TestUser& caller;
    } cases[] = {{"createIssue", f.techSession, f.tech},
                 {"create_issue_from_maintenance", f.techSession, f.tech},
                 {"issues table", f.techSession, f.tech},
                 {"issues table by a manager", f.managerSession, f.manager}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Response r;
        const QString path = QString::fromUtf8(c.path);
        // The label also picks the route: the first two names must match exactly, and anything
        // else, here both "issues table" rows, is posted to the table.
        if (path == "createIssue")
            r = f.action(c.who, "issue-operations", "createIssue", forged);
        else if (path == "create_issue_from_maintenance")
            r = f.rpc(c.who, "create_issue_from_maintenance", {{"issue_data", forged}, {"maintenance_id", maintenance}});
        else
            r = f.table(c.who, "POST", "issues", forged);
        ASSERT_LT(r.status, 300) << bodyOf(r);
        // The loop empties the table after each case, so the newest issue is the one this case has
        // just made.
        const QString id = f.value("SELECT id FROM public.issues ORDER BY created_at DESC, id LIMIT 1");
        // In SQL a null on either side makes the whole joined text null, so a missing reporter or
        // building manager cannot pass as a match.
        EXPECT_EQ(f.value("SELECT detected_by || ' ' || building_manager_id FROM public.issues WHERE id = $1::uuid",
                          {id.toUtf8()}),
                  c.caller.id + " " + f.customerA.id);
        const Response seen = f.b.request("GET", "/rest/v1/issues?id=eq." + id, {}, f.b.headersFor(f.customerBSession));
        EXPECT_EQ(seen.json().toArray().size(), 0) << bodyOf(seen);
        // Links are cleared before the issues, and the empty table lets the query after the loop
        // read its single row without a WHERE clause.
        f.b.sql("DELETE FROM public.issue_maintenance_links");
        f.b.sql("DELETE FROM public.issues");
    }
    // a report that names no reporter (the office's) stays without one
    const Response unnamed = f.table(f.managerSession, "POST", "issues", {{"elevator_id", "E-B"}, {"title", "Ofis"}});
    ASSERT_EQ(unnamed.status, 201) << bodyOf(unnamed);
    // An absent reporter is turned into '-', since a null would swallow the building manager too.
    // E-B gives customer B, although the request named nobody.
    EXPECT_EQ(f.value("SELECT coalesce(detected_by, '-') || ' ' || building_manager_id FROM public.issues"),
              "- " + f.customerB.id);
}

// A later change keeps both; a moved elevator brings its own building manager.
TEST(IssuePeople, ChangesKeepTheReporterAndFollowTheElevator)
{
    AccessFirm f;
    const QString id = f.value("INSERT INTO public.issues (elevator_id, title, detected_by, building_manager_id) "
                               "VALUES ('E-A', 'Kapı', $1, $2::uuid) RETURNING id",
                               {f.tech.id.toUtf8(), f.customerA.id.toUtf8()});
    // Two forged columns travel with one permitted change. The answer is still 200 and the
    // description is stored, so the forged values are dropped without failing the whole request.
    const Response patched = f.table(f.techSession, "PATCH", "issues?id=eq." + id,
                                     {{"detected_by", f.otherTech.id}, {"building_manager_id", f.customerB.id},
                                      {"description", "Kapı kapanmıyor"}});
    ASSERT_EQ(patched.status, 200) << bodyOf(patched);
    EXPECT_EQ(f.value("SELECT detected_by || ' ' || building_manager_id || ' ' || description FROM public.issues"),
              f.tech.id + " " + f.customerA.id + " Kapı kapanmıyor");
    // Only the elevator is sent. The building manager goes from customer A to customer B as a
    // result of the move, not because the request named him.
    const Response moved = f.table(f.managerSession, "PATCH", "issues?id=eq." + id, {{"elevator_id", "E-B"}});
    ASSERT_EQ(moved.status, 200) << bodyOf(moved);
    EXPECT_EQ(f.value("SELECT building_manager_id::text FROM public.issues"), f.customerB.id);
}
