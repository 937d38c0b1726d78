/*
 * Drives an IssueService over the test backend and checks what its callers depend on: the copy of
 * the issue list it keeps, the stream that announces changes to that copy, the hooks it runs and
 * the messages its failures carry. A test changes issues through the facade, then compares the
 * lists a listener heard, the recorded hook calls and the stored row. Rows put in directly,
 * through addIssue or SQL, stay unknown to the copy once it has been read, and some tests build on
 * that gap.
 */
#include "field_fixture.h"

#include "services/interfaces/i_system_integration_hooks.h"
#include "services/issue_service.h"
#include "services/supabase/supabase_issue_service.h"

using namespace field_test;

namespace {

const QString kFacadeIssueOps = QStringLiteral("issue-operations");

// Stands in for the note bridge of assignments (built with the notes screens):
// remembers which hook ran for which issue.
class RecordingHooks : public ISystemIntegrationHooks {
public:
    // One entry per hook run, in order, such as "updated:" and the title. The fixture has its own
    // calls, which counts requests to the backend, so hooks.calls and plain calls are two
    // different records.
    QStringList calls;
    QCoro::Task<void> onIssueUpdated(Issue issue) override
    {
        calls.append("updated:" + issue.title);
        co_return;
    }
    QCoro::Task<void> onIssueAssigned(Issue issue) override
    {
        calls.append("assigned:" + issue.title);
        co_return;
    }
    QCoro::Task<void> onManagerCreatedIssue(Issue issue, QString managerUserId) override
    {
        calls.append("managerCreated:" + issue.title + ":" + managerUserId);
        co_return;
    }
    QCoro::Task<void> onMaintenanceAssigned(Maintenance) override { co_return; }
    QCoro::Task<void> onManagerCreatedMaintenance(Maintenance, QString) override { co_return; }
};

class IssueFacadeTest : public FieldTest {
protected:
    SupabaseIssueService backendService{*client, edge};
    RecordingHooks hooks;
    // Members are destroyed in reverse order of declaration, so the facade must come after the
    // backend service and the hooks it works with: it then goes before them.
    std::unique_ptr<IssueService> facade = std::make_unique<IssueService>(backendService, &hooks);

    // What one listener has received. All lists are kept, not just the last, so a test can count
    // emissions as well as read them.
    struct Heard {
        QList<QList<Issue>> lists;
        bool done = false;
    };
    // The handlers hold the Heard by value of its shared pointer, so it lives as long as the
    // stream keeps them. No receiver object is given, so the subscription is not tied to the
    // lifetime of one.
    std::shared_ptr<Heard> listen(IssueService& service)
    {
        auto heard = std::make_shared<Heard>();
        service.issueStream()->listen(
            nullptr, [heard](const QList<Issue>& l) { heard->lists.append(l); }, {}, [heard] { heard->done = true; });
        return heard;
    }
    static QStringList titles(const QList<Issue>& issues)
    {
        QStringList list;
        for (const Issue& i : issues)
            list.append(i.title);
        return list;
    }
};

} // namespace

TEST_F(IssueFacadeTest, TheFirstListenerGetsTheReadListLaterOnesOnlyLaterChanges)
{
    addIssue("E-A", "Kapı");
    auto first = listen(*facade);
    ASSERT_TRUE(spinUntil([&] { return !first->lists.isEmpty(); }));
    EXPECT_EQ(titles(first->lists.first()), QStringList{"Kapı"});
    auto second = listen(*facade);
    // The list is already there when the second listener joins. The wait gives a wrongly repeated
    // list time to arrive before its absence is checked.
    spinFor(100);
    EXPECT_TRUE(second->lists.isEmpty());

    const Issue created = test::waitFor(facade->createIssue(Issue{.elevatorId = "E-B", .title = "Motor"}));
    // No spinning here: the changed list must be out by the time createIssue is done. ASSERT ends
    // the test if it is not, before first() would read an empty list.
    ASSERT_EQ(second->lists.size(), 1);
    // The new issue goes to the end of the copy. The extra parentheses are for the macro, which
    // would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ(titles(second->lists.first()), (QStringList{"Kapı", "Motor"}));
    // the issue handed back and the one in the list carry the id it is stored under
    ASSERT_TRUE(created.id);
    EXPECT_EQ(rowOf("issues", *created.id)["title"], "Motor");
    EXPECT_EQ(second->lists.first().last().id, created.id);

    // a new stream: the old listeners hear the end, the next first listener gets the copy with the change
    facade->refreshStream();
    EXPECT_TRUE(first->done);
    // Forgets the requests of the steps above, so that the zero below speaks for the third
    // listener alone.
    calls.clear();
    auto third = listen(*facade);
    ASSERT_EQ(third->lists.size(), 1) << "no read: the copy at once";
    EXPECT_EQ(titles(third->lists.first()), (QStringList{"Kapı", "Motor"}));
    EXPECT_EQ(calls.count("issue-operations"), 0);
}

TEST_F(IssueFacadeTest, CreationsKeepTheirIdsAndRunTheirHooks)
{
    // An empty id counts as none and is replaced by a new one, while a given id must be kept.
    // Creation by a manager differs in the hook it runs and in the manager being stored as
    // detected_by.
    const struct {
        const char* name;
        std::optional<QString> id;
        bool byManager;
    } cases[] = {
        {"no id", std::nullopt, false},
        {"empty id", QString(), false},
        {"own id", "2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b", false},
        {"manager, no id", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.calls.clear();
        // The case name doubles as the title, so it reappears in the stored row and in the hook
        // record: the first case gives "assigned:no id".
        const Issue issue{.id = c.id, .elevatorId = "E-A", .title = c.name, .technicianId = technician.id};
        const Issue created = c.byManager ? test::waitFor(facade->createIssueByManager(issue, manager.id))
                                          : test::waitFor(facade->createIssue(issue));
        ASSERT_TRUE(created.id && !created.id->isEmpty());
        if (c.id && !c.id->isEmpty()) {
            EXPECT_EQ(created.id, c.id);
        }
        const QJsonObject row = rowOf("issues", *created.id);
        EXPECT_EQ(row["title"], c.name);
        EXPECT_TRUE(created.createdAt.has_value());
        if (c.byManager) {
            EXPECT_EQ(row["detected_by"], manager.id);
            // Comparing the whole list shows that this hook runs alone: the issue has a
            // technician, yet the assigned hook does not run as well.
            EXPECT_EQ(hooks.calls, QStringList{QStringLiteral("managerCreated:%1:%2").arg(c.name, manager.id)});
        } else {
            EXPECT_EQ(hooks.calls, QStringList{QStringLiteral("assigned:") + c.name});
        }
    }
    // without a technician no hook runs
    hooks.calls.clear();
    test::waitFor(facade->createIssue(Issue{.elevatorId = "E-A", .title = "Sahipsiz"}));
    EXPECT_TRUE(hooks.calls.isEmpty());

    // the same report sent again (its first answer lost) finds the stored one: no second row
    const Issue again{.id = "2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b", .elevatorId = "E-A", .title = "own id"};
    // An id already stored is no error: createIssue hands back the issue under it and the count
    // stays at 1. This relies on the "own id" case above having stored it.
    const Issue found = test::waitFor(facade->createIssue(again));
    EXPECT_EQ(found.id, again.id);
    EXPECT_EQ(sqlText("SELECT count(*) FROM issues WHERE id = '2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b'"), "1");
}

TEST_F(IssueFacadeTest, ACreationWithoutACopyEmitsAnEmptyList)
{
    test::waitFor(client->auth().signOut());
    auto heard = listen(*facade);
    // signed out, the function refuses the read and no table read follows it
    ASSERT_TRUE(spinUntil([&] {
        return facade->issueListCopy() || calls.count(kFacadeIssueOps) > 0 || calls.count("/rest/v1/issues") > 0;
    }));
    // The wait above can end as soon as the request is counted, so its answer gets another 200 ms
    // to be handled before the checks that nothing came of it.
    spinFor(200);
    EXPECT_FALSE(facade->issueListCopy()) << "the first read failed";
    EXPECT_EQ(calls.count("/rest/v1/issues"), 0) << "a refusal is not fallen back from";
    EXPECT_TRUE(heard->lists.isEmpty()) << "its error never reaches the listeners";
    signIn(manager);
    test::waitFor(facade->createIssue(Issue{.elevatorId = "E-A", .title = "Kapı"}));
    // With no copy to append the new issue to, the listener hears an empty list, not one holding
    // only Kapı.
    ASSERT_EQ(heard->lists.size(), 1);
    EXPECT_TRUE(heard->lists.first().isEmpty());
}

TEST_F(IssueFacadeTest, UpdatesChooseTheHookByTheEarlierTechnician)
{
    const QString same = addIssue("E-A", "Aynı", {{"technician_id", technician.id}});
    const QString changed = addIssue("E-A", "Değişen", {{"technician_id", technician.id}});
    const QString unknown = addIssue("E-A", "Bilinmeyen");
    auto heard = listen(*facade);
    ASSERT_TRUE(spinUntil([&] { return facade->issueListCopy().has_value(); }));

    // The earlier technician comes from the facade's copy. A change of notes alone runs the
    // updated hook, a switch to otherTechnician the assigned one.
    test::waitFor(facade->updateIssue(same, {{"current_notes", "not"}}));
    test::waitFor(facade->updateIssue(changed, {{"technician_id", otherTechnician.id}}));
    // an issue the backend's list lacks: no earlier technician to compare with
    answerWith(kFacadeIssueOps, "getAllIssues", {{"success", true}, {"issues", QJsonArray()}});
    // A second facade has a copy of its own, so it meets the canned empty list while the first
    // still holds all three issues. Both share one recorder, so the order below spans the two.
    IssueService fresh(backendService, &hooks);
    test::waitFor(fresh.updateIssue(unknown, {{"technician_id", technician.id}}));
    EXPECT_EQ(hooks.calls, (QStringList{"updated:Aynı", "assigned:Değişen", "assigned:Bilinmeyen"}));
    EXPECT_EQ(heard->lists.last().size(), 3);
    for (const Issue& i : heard->lists.last())
        if (i.title == "Aynı") {
            EXPECT_EQ(i.currentNotes, "not") << "the copy holds the update";
        }
}

TEST_F(IssueFacadeTest, WorkStepsBringTheIssueIntoTheCopyOrNot)
{
    auto heard = listen(*facade);
    ASSERT_TRUE(spinUntil([&] { return facade->issueListCopy().has_value(); }));
    // Added after the copy was read, so the backend knows this issue and the facade does not.
    const QString later = addIssue("E-A", "Sonradan", {{"status", "inProgress"}});
    heard->lists.clear();
    test::waitFor(facade->pauseIssue(later, "{}"));
    EXPECT_TRUE(heard->lists.isEmpty()) << "a pause of an issue missing from the copy changes nothing";
    test::waitFor(facade->updateStatus(later));
    ASSERT_EQ(heard->lists.size(), 1);
    EXPECT_EQ(titles(heard->lists.first()), QStringList{"Sonradan"}) << "a start of work appends it";
    EXPECT_EQ(heard->lists.first().first().status, IssueStatus::inProgress);
    // submitted by the technician: approvals act on issues waiting for them
    sqlText("UPDATE issues SET status = 'PendingApproval' WHERE id = '" + later.toUtf8() + "' RETURNING id");
    // The issue is in the copy by now, so each facade call from here on shows in the last list
    // heard.
    test::waitFor(facade->approveIssue(later, 10, 20, QString("Tamam"), PaymentStatus::paid));
    EXPECT_EQ(heard->lists.last().first().status, IssueStatus::resolved);
    // The new costs replace those of the approval: 1 + 2 gives the stored total of 3.0, with
    // nothing left of 10 and 20.
    test::waitFor(facade->updateApprovedIssueCosts(later, std::nullopt, std::nullopt, "[]", 1, 2));
    EXPECT_EQ(heard->lists.last().first().storedTotalCost, 3.0);
    test::waitFor(facade->deleteIssueWithCascade(later, manager.id));
    // The list heard before this step still held the issue, so an empty one can only come from a
    // new emission after the deletion.
    EXPECT_TRUE(heard->lists.last().isEmpty());
}

TEST_F(IssueFacadeTest, FailuresBecomeTurkishMessages)
{
    test::waitFor(client->auth().signOut());
    const QString id = "6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f";
    const struct {
        const char* name;
        // Wrapped in a lambda so that the call runs inside errorOf, which returns the failure's
        // message. Run directly, the first failure would end the test.
        std::function<void()> run;
        const char* message; // the whole text, or its beginning when it ends in ": "
    } cases[] = {
        {"all", [&] { test::waitFor(facade->getAllIssues()); }, "Arızalar getirilirken bir hata oluştu"},
        {"one", [&] { test::waitFor(facade->getIssueById(id)); }, "Arıza bilgileri getirilirken bir hata oluştu"},
        {"count", [&] { test::waitFor(facade->getActiveIssueCount()); }, "Aktif arıza sayısı alınırken bir hata oluştu"},
        {"linked", [&] { test::waitFor(facade->getIssuesLinkedToMaintenance(id)); },
         "Bakıma bağlı arızalar alınırken bir hata oluştu"},
        {"links", [&] { test::waitFor(facade->getMaintenanceLinks(id)); },
         "Arızanın bakım ilişkileri alınırken bir hata oluştu"},
        {"update", [&] { test::waitFor(facade->updateIssue(id, {{"title", "x"}})); },
         "Arıza güncellenirken bir hata oluştu: "},
        {"status", [&] { test::waitFor(facade->updateStatus(id)); }, "Arıza durumu güncellenirken bir hata oluştu"},
        {"pause", [&] { test::waitFor(facade->pauseIssue(id, "{}")); }, "Arıza duraklatılırken bir hata oluştu"},
        {"resume", [&] { test::waitFor(facade->resumeIssue(id)); }, "Arıza devam ettirilirken bir hata oluştu"},
        {"approve", [&] { test::waitFor(facade->approveIssue(id, 1, 2)); }, "Arıza onaylanırken bir hata oluştu"},
        {"costs", [&] { test::waitFor(facade->updateApprovedIssueCosts(id, {}, {}, "[]", 1, 2)); },
         "Arıza maliyeti güncellenirken bir hata oluştu"},
        {"delete", [&] { test::waitFor(facade->deleteIssueWithCascade(id, manager.id)); },
         "Arıza silinirken bir hata oluştu: "},
        {"from maintenance", [&] { test::waitFor(facade->createIssueFromMaintenance(Issue{.elevatorId = "E-A"}, id)); },
         "Bakım sırasında arıza oluştururken bir hata oluştu: "},
    };
    for (const auto& c : cases) {
        const QString error = errorOf(c.run);
        // A message ending in ": " is followed by the cause, so the error must begin with it and
        // be longer. The others must match whole, so a cause added to one of them fails the check.
        if (QString(c.message).endsWith(": "))
            EXPECT_TRUE(error.startsWith(c.message) && error.size() > QString(c.message).size())
                << c.name << ": " << error.toStdString();
        else
            EXPECT_EQ(error, c.message) << c.name;
    }
    // Unlike the methods in the table, this one gives 0 when signed out instead of failing, so a
    // zero does not prove that there are no resolved issues.
    EXPECT_EQ(test::waitFor(facade->getResolvedTechnicianIssueCount(technician.id)), 0);
    // the building-name change only logs
    LogCapture log;
    // Neither call may throw, since waitFor would carry the failure out of the test. The empty
    // name is skipped with a log line; the second name is tried and its failure logged.
    test::waitFor(facade->updateIssueBuildingName(id, QString()));
    EXPECT_TRUE(log.contains("IssueService - Attempted to update issue " + id + " with empty building name, skipping update"));
    test::waitFor(facade->updateIssueBuildingName(id, "Yeni Ad"));
    EXPECT_TRUE(log.contains("IssueService - Error updating building name for issue"));
}

TEST_F(IssueFacadeTest, ResolvedCountAndTheStreamAfterACreationInAMaintenance)
{
    addIssue("E-A", "Bir", {{"technician_id", technician.id}, {"status", "resolved"}});
    addIssue("E-A", "İki", {{"technician_id", technician.id}, {"status", "inProgress"}});
    addIssue("E-B", "Üç", {{"technician_id", otherTechnician.id}, {"status", "resolved"}});
    // Only Bir counts: İki is not resolved and Üç belongs to the other technician.
    EXPECT_EQ(test::waitFor(facade->getResolvedTechnicianIssueCount(technician.id)), 1);

    auto before = listen(*facade);
    ASSERT_TRUE(spinUntil([&] { return !before->lists.isEmpty(); }));
    const QString maintenance = sqlText("INSERT INTO public.maintenances (elevator_id) VALUES ('E-A') RETURNING id");
    // The paused status passed in is not kept; the row is stored as reported.
    const Issue created = test::waitFor(
        facade->createIssueFromMaintenance(Issue{.elevatorId = "E-A", .title = "Bakımda", .status = IssueStatus::paused},
                                           maintenance));
    EXPECT_EQ(rowOf("issues", *created.id)["status"], "reported") << "created as faulty";
    EXPECT_TRUE(before->done) << "the stream is made anew";
    auto after = listen(*facade);
    // The new stream starts at once with the old copy: three issues, without Bakımda, although its
    // row is stored.
    ASSERT_EQ(after->lists.size(), 1);
    EXPECT_EQ(after->lists.first().size(), 3) << "the copy is not changed by it";
}
