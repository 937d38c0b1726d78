#include "field_fixture.h"

#include "services/core/backend_errors.h"
#include "services/supabase/supabase_elevator_service.h"
#include "services/supabase/supabase_issue_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

using namespace field_test;

namespace {

// One name for the failures, recordings and prepared answers below, so that they all meet the
// function the service calls. Some call counts search for the same text.
const QString kBackendIssueOps = QStringLiteral("issue-operations");

// Adds the issue service to the signed-in firm of the base fixture, together with the elevator
// service and the table streams it is given.
class IssueBackendTest : public FieldTest {
protected:
    // Initialised from *client while the fixture is being constructed, so the client has to exist
    // before SetUp runs.
    SupabaseElevatorService elevators{*client, edge};
    // A pointer, because the service is built only in SetUp. It is declared after elevators and
    // therefore destroyed before it, which matters because it is given that object's address.
    std::unique_ptr<SupabaseIssueService> service;

    void SetUp() override
    {
        // The base goes first: it inserts E-A and E-B and signs the manager in, so the service is
        // built on a client that already has a session.
        FieldTest::SetUp();
        service = std::make_unique<SupabaseIssueService>(*client, edge, &elevators, &streams);
    }

    // For checks of which issues came back, not of their order. The open issues range compares
    // order and so collects its titles by itself.
    static QStringList titlesOf(const QList<Issue>& issues)
    {
        QStringList titles;
        for (const Issue& i : issues)
            titles.append(i.title);
        // Expected lists have to be written in this order too. QString sorts by code unit, not by
        // the Turkish alphabet, so a title starting with Ç or Ş comes after one starting with Z.
        titles.sort();
        return titles;
    }

    // The lists the live issue list hands out from now on.
    std::shared_ptr<QList<QList<Issue>>> listen()
    {
        // Shared with the callback, which goes on appending after this method has returned. Each
        // delivery becomes one entry, so a test clears the outer list and spins until it is no
        // longer empty to catch the next one.
        auto lists = std::make_shared<QList<QList<Issue>>>();
        service->issueStream()->listen(nullptr, [lists](const QList<Issue>& l) { lists->append(l); });
        return lists;
    }
};

} // namespace

TEST_F(IssueBackendTest, ReadsFallBackToTheTableWithTheJoinedNames)
{
    // The stored names differ on purpose from the profile (Tolga Teknisyen) and the building
    // (Çınar Apt.), so a returned name tells which source it came from. Motor has a name but no
    // technician_id, which covers the case without a profile.
    addIssue("E-A", "Kapı", {{"technician_id", technician.id}, {"technician_name", "Eski Ad"}, {"building_name", "Eski"}});
    addIssue("E-B", "Motor", {{"technician_name", "Sahipsiz Ad"}});
    // the function's rows keep their own columns
    QList<Issue> issues = test::waitFor(service->getAllIssues());
    ASSERT_EQ(titlesOf(issues), (QStringList{"Kapı", "Motor"}));
    for (const Issue& i : issues)
        EXPECT_EQ(i.technicianName, i.title == "Kapı" ? QString("Eski Ad") : QString("Sahipsiz Ad"));

    // The star fails every action. No status is given, and the log line below shows it arrives as
    // a 500, which counts as no answer and so lets the service read the table.
    server.faults().failAction(kBackendIssueOps, "*", "Fonksiyon çöktü");
    LogCapture log;
    issues = test::waitFor(service->getAllIssues());
    EXPECT_TRUE(log.contains("SupabaseIssueService - Edge Function gave no answer for getAllIssues, falling back to "
                             "direct query: " + NoAnswerText::serverFailure(500)));
    ASSERT_EQ(issues.size(), 2);
    for (const Issue& i : issues) {
        SCOPED_TRACE(i.title.toStdString());
        if (i.title == "Kapı") {
            EXPECT_EQ(i.technicianName, "Tolga Teknisyen") << "the profile's name replaces the column";
            EXPECT_EQ(i.buildingName, "Çınar Apt.") << "the elevator's building replaces the column";
            EXPECT_EQ(i.elevatorSerialNumber, "SN-A");
            EXPECT_EQ(i.elevatorAddress, "Moda Cad. 1");
            EXPECT_EQ(i.elevatorDistrict, "Kadıköy");
        } else {
            EXPECT_EQ(i.technicianName, std::nullopt) << "no profile: no name, whatever the column holds";
        }
    }
    // The reads are lambdas so that they run in the loop below, while the function still fails.
    // The count is turned into a one-element list to share the comparison; it is 2 because both
    // issues keep their initial status, which counts as active.
    const struct {
        const char* name;
        std::function<QStringList()> read;
        QStringList titles;
    } fallbacks[] = {
        {"history", [&] { return titlesOf(test::waitFor(service->getIssueHistory("E-B"))); }, {"Motor"}},
        {"technician", [&] { return titlesOf(test::waitFor(service->getTechnicianIssues(technician.id))); }, {"Kapı"}},
        {"count", [&] { return QStringList{QString::number(test::waitFor(service->getActiveIssueCount()))}; }, {"2"}},
    };
    for (const auto& f : fallbacks)
        EXPECT_EQ(f.read(), f.titles) << f.name;
}

// A refusal of a read, with 200 or 400, is final: its words reach the
// caller and no table is read in its place.
TEST_F(IssueBackendTest, ARefusedReadIsNotFallenBackFrom)
{
    const QString id = addIssue("E-A", "Kapı", {{"technician_id", technician.id}});
    // Every read here has to end in an error, so the results are dropped and only the message and
    // the calls are checked.
    const struct {
        const char* name;
        std::function<void()> read;
    } reads[] = {
        {"all", [&] { test::waitFor(service->getAllIssues()); }},
        {"one", [&] { test::waitFor(service->getIssueById(id)); }},
        {"building", [&] { test::waitFor(service->getIssuesByBuilding(buildingA)); }},
        {"history", [&] { test::waitFor(service->getIssueHistory("E-A")); }},
        {"technician", [&] { test::waitFor(service->getTechnicianIssues(technician.id)); }},
        {"count", [&] { test::waitFor(service->getActiveIssueCount()); }},
        {"open range", [&] { test::waitFor(service->getOpenIssues({})); }},
    };
    // The status decides between a refusal and a missing answer: 200 and 400 carry the function's
    // decision, while the 500 of the test above opens the way to the table.
    for (int status : {200, 400}) {
        server.faults().failAction(kBackendIssueOps, "*", "Arızalar okunamaz", status);
        for (const auto& r : reads) {
            SCOPED_TRACE(std::string(r.name) + " " + std::to_string(status));
            calls.clear();
            EXPECT_EQ(errorOf(r.read), "Arızalar okunamaz");
            // The prefix stands for the whole table interface, so a read of any table would be
            // counted, not just one of the issues. The calls are cleared before each read to keep
            // the count its own.
            EXPECT_EQ(calls.count("/rest/v1/"), 0);
        }
    }
}

TEST_F(IssueBackendTest, OneIssueRecoversItsChecklistFromTheMaintenance)
{
    // Four keys, of which two become checklist items: Kapı kilidi and Halat hold an object with a
    // suitability flag. The __replacedParts object and the plain text under Not have to be left
    // out.
    const QString maintenance = sqlText(
        "INSERT INTO public.maintenances (elevator_id, current_checklist_state) VALUES ('E-A', "
        "'{\"Kapı kilidi\": {\"is_unsuitable\": true}, \"__replacedParts\": {\"x\": 1}, \"Not\": \"metin\", "
        "\"Halat\": {\"is_suitable\": true}}') RETURNING id");
    // The issue has no checklist of its own, only the id of the maintenance it was found in; that
    // id is the way to the state above.
    const QString id = addIssue("E-A", "Bakımda bulundu",
                                {{"detected_during_maintenance_id", maintenance}, {"technician_name", "Kendi Adı"}});
    // Only getIssue fails, which sends the read to the table, where the recovery takes place.
    server.faults().failAction(kBackendIssueOps, "getIssue");
    const Issue issue = test::waitFor(service->getIssueById(id));
    ASSERT_TRUE(issue.checklistItems);
    QStringList titles;
    for (const ChecklistItem& item : *issue.checklistItems)
        titles.append(item.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Halat", "Kapı kilidi"}));
    EXPECT_EQ(issue.technicianName, "Kendi Adı") << "the recovered copy is built from the row as read";
    EXPECT_EQ(rowOf("issues", id)["checklist_items"].toArray().size(), 2) << "the row is updated";
    // The recovered items are stored by now. Reading again must give the same two, not add them a
    // second time.
    EXPECT_EQ(test::waitFor(service->getIssueById(id)).checklistItems->size(), 2);

    // no issue anywhere: the table's failure reaches the caller
    const QString error = errorOf([&] { test::waitFor(service->getIssueById("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f")); });
    // PGRST116 is PostgREST's code for a read that wanted exactly one row and did not get it. The
    // function still gives no answer here, so this is the table's own error.
    EXPECT_TRUE(error.contains("PGRST116")) << error.toStdString();
}

TEST_F(IssueBackendTest, BuildingIssuesComeFromTheBuildingsElevatorsWhenTheFunctionFails)
{
    addIssue("E-A", "Kapı");
    addIssue("E-B", "Motor");
    // A building without elevators has no elevator ids to look for, so its answer is known to be
    // empty before any issue is read.
    const QString empty = sqlText("INSERT INTO public.buildings (name) VALUES ('Boş') RETURNING id");
    EXPECT_EQ(titlesOf(test::waitFor(service->getIssuesByBuilding(buildingA))), QStringList{"Kapı"});

    // Only the building's action fails; getAllIssues still works. The fallback can therefore ask
    // the function for all issues and keep those on the building's elevators: of Kapı on E-A and
    // Motor on E-B, building A keeps Kapı.
    server.faults().failAction(kBackendIssueOps, "getIssuesByBuilding");
    calls.clear();
    EXPECT_EQ(titlesOf(test::waitFor(service->getIssuesByBuilding(buildingA))), QStringList{"Kapı"});
    EXPECT_EQ(calls.count("issue-operations"), 2) << "the building's read, then all issues";
    calls.clear();
    EXPECT_TRUE(test::waitFor(service->getIssuesByBuilding(empty)).isEmpty());
    EXPECT_EQ(calls.count("issue-operations"), 1) << "no issue read for a building without elevators";
    EXPECT_EQ(calls.count("/rest/v1/issues"), 0);
}

TEST_F(IssueBackendTest, ResolvedIssueFiltersSendOnlyWhatIsGiven)
{
    // The recording passes each call on to the real handler, so the reads still succeed while the
    // data they sent can be looked at.
    auto seen = recordData(kBackendIssueOps, "getResolvedIssues");
    const QDateTime start = FirmTime::wallTime(QDate(2026, 3, 1), QTime(0, 0));
    // Empty texts count as not given, just like absent ones. urgentOnly is the exception: it is
    // sent in every case, even when false.
    const struct {
        const char* name;
        ResolvedIssueFilter filter;
        QStringList keys;
    } cases[] = {
        {"nothing", {}, {"urgentOnly"}},
        {"empty texts", {.category = "", .elevatorId = "", .technicianId = ""}, {"urgentOnly"}},
        {"dates", {.endDate = start.addMonths(1), .startDate = start}, {"endDate", "startDate", "urgentOnly"}},
        {"all", {.category = "kapı", .elevatorId = "E-A", .technicianId = technician.id, .urgentOnly = true},
         {"category", "elevatorId", "technicianId", "urgentOnly"}},
    };
    for (const auto& c : cases) {
        seen->clear();
        test::waitFor(service->getResolvedIssuesFiltered(c.filter));
        // Has to stop the test when it fails, because first() needs a list that is not empty.
        ASSERT_EQ(seen->size(), 1) << c.name;
        // QJsonObject gives its keys in sorted order, so the expected keys are written
        // alphabetically, whatever the order of the filter's fields.
        EXPECT_EQ(seen->first().keys(), c.keys) << c.name;
    }
    // The list is cleared at the start of each round, so what is left here is the call of the last
    // case, the one that sets urgentOnly.
    EXPECT_EQ(seen->first()["urgentOnly"], true);
    // no fallback: the function's failure reaches the caller
    server.faults().failAction(kBackendIssueOps, "getResolvedIssues", "Filtre hatası", 400);
    EXPECT_TRUE(errorOf([&] { test::waitFor(service->getResolvedIssuesFiltered({})); }).contains("Filtre hatası"));
}

TEST_F(IssueBackendTest, MaintenanceLinksAndTheIssuesOfAMaintenance)
{
    const QString maintenance = sqlText("INSERT INTO public.maintenances (elevator_id) VALUES ('E-A') RETURNING id");
    const QString kapi = addIssue("E-A", "Kapı", {{"technician_id", technician.id}});
    addIssue("E-A", "Bağsız");
    // Only Kapı is linked. Bağsız sits on the same elevator without a link, so a read that went by
    // the maintenance's elevator would return both.
    server.sql("INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id) VALUES ($1::uuid, $2::uuid)",
               {kapi.toUtf8(), maintenance.toUtf8()});
    const QList<Issue> linked = test::waitFor(service->getIssuesLinkedToMaintenance(maintenance));
    ASSERT_EQ(titlesOf(linked), QStringList{"Kapı"});
    EXPECT_EQ(linked.first().technicianName, "Tolga Teknisyen");
    EXPECT_TRUE(test::waitFor(service->getIssuesLinkedToMaintenance(
                                  sqlText("INSERT INTO public.maintenances (elevator_id) VALUES ('E-B') RETURNING id")))
                    .isEmpty());

    // a link the reader refuses stays visible as a placeholder
    server.sql("INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id, link_type) "
               "VALUES ($1::uuid, $2::uuid, 'tamir')",
               {kapi.toUtf8(), maintenance.toUtf8()});
    LogCapture log;
    const QList<IssueMaintenanceLink> links = test::waitFor(service->getMaintenanceLinks(kapi));
    ASSERT_EQ(links.size(), 2);
    EXPECT_TRUE(log.contains("SupabaseIssueService - Error parsing issue-maintenance link: "));
    // Both links pass the same checks. The first has the type the table gives by default; the
    // second, stored as 'tamir', is logged and comes back as issueDetected with its two ids kept,
    // so no link drops out of the list.
    for (const IssueMaintenanceLink& link : links) {
        EXPECT_EQ(link.issueId, kapi);
        EXPECT_EQ(link.maintenanceId, maintenance);
        EXPECT_EQ(link.linkType, LinkType::issueDetected);
    }
}

TEST_F(IssueBackendTest, TheLiveListShowsEachUserTheirOwnRowsWithTechnicianNames)
{
    addIssue("E-A", "Kapı", {{"technician_id", technician.id}});
    addIssue("E-B", "Motor");
    auto lists = listen();
    // Nothing has been delivered yet, so this first list comes from a read the service makes
    // itself when someone starts to listen.
    ASSERT_TRUE(spinUntil([&] { return !lists->isEmpty(); })) << "the first read";
    EXPECT_EQ(titlesOf(lists->first()), (QStringList{"Kapı", "Motor"}));
    ASSERT_EQ(streams.live("issues"), 1);

    // customer A's stream: only A's issue, each row read again with its name
    switchTo(customerA);
    // Cleared after the change of user, so that lists gathered before it do not count. The
    // delivery then reads the table as customer A, whose building holds only E-A.
    lists->clear();
    streams.deliver("issues");
    ASSERT_TRUE(spinUntil([&] { return !lists->isEmpty(); }));
    ASSERT_EQ(titlesOf(lists->first()), QStringList{"Kapı"});
    EXPECT_EQ(lists->first().first().technicianName, "Tolga Teknisyen");

    // a row with an odd value is listed with its reading; an error reaches the listeners
    QStringList errors;
    // A second listener with an empty list callback, there just for the errors; the first one goes
    // on collecting lists.
    service->issueStream()->listen(nullptr, {}, [&](const QString& e) { errors.append(e); });
    lists->clear();
    // This row exists only in the delivery, so it has to be listed from the delivered values
    // alone. Its id is the number 5 and is read as the text "5".
    streams.deliverRows("issues", QJsonArray{QJsonObject{{"title", "kimliksiz"}, {"id", 5}}});
    ASSERT_TRUE(spinUntil([&] { return !lists->isEmpty(); }));
    ASSERT_EQ(titlesOf(lists->first()), QStringList{"kimliksiz"});
    EXPECT_EQ(lists->first().first().id, std::optional<QString>("5"));
    streams.fail("issues", "kanal koptu");
    // Checked without spinning: fail emits the signal on the spot, and the error has to reach the
    // listener before that call returns.
    EXPECT_EQ(errors, QStringList{"kanal koptu"});

    // the program's own changes bring a fresh list
    switchTo(manager);
    lists->clear();
    // No delivery follows this call, so the new list can only come from the service refreshing
    // after its own write. last() takes the newest list in case more than one arrives.
    test::waitFor(service->addIssue(Issue{.elevatorId = "E-B", .title = "Işık"}));
    ASSERT_TRUE(spinUntil([&] { return !lists->isEmpty(); }));
    EXPECT_EQ(titlesOf(lists->last()), (QStringList{"Işık", "Kapı", "Motor"}));
}

TEST_F(IssueBackendTest, ResolutionTakesOneProcedureForPricedPartsOrTheTwoSteps)
{
    const QString priced = R"([{"name":"Kilit","quantity":1,"price":40}])";
    // issue_update_with_parts is used only when priced parts and a payment status come together;
    // otherwise force_update_issue_status is called. The total is parts plus labour, 40 + 60 =
    // 100, with a missing cost counting as 0, unless a total is given: 7 then wins over a parts
    // cost of 1.
    const struct {
        const char* name;
        QJsonObject changes;
        const char* procedure;
        double total;
    } cases[] = {
        {"priced parts and a payment status",
         {{"status", "resolved"}, {"parts_cost", 40}, {"labor_cost", 60}, {"replaced_parts_notes", priced},
          {"payment_status", "paid"}},
         "rpc/issue_update_with_parts", 100},
        {"priced parts without a payment status",
         {{"status", "resolved"}, {"parts_cost", 40}, {"replaced_parts_notes", priced}}, "rpc/force_update_issue_status",
         40},
        {"no costs at all", {{"status", "resolved"}}, "rpc/force_update_issue_status", 0},
        {"a total given", {{"status", "resolved"}, {"parts_cost", 1}, {"total_cost", 7}}, "rpc/force_update_issue_status",
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh issue for each case, awaiting approval and already carrying a remark, so that
        // the check on kept remarks has something to lose.
        const QString id = addIssue("E-A", c.name, {{"manager_remarks", "Önceki not"}, {"status", "PendingApproval"}});
        calls.clear();
        const Issue updated = test::waitFor(service->updateIssue(id, c.changes));
        EXPECT_EQ(calls.count(c.procedure), 1);
        // Together with the count above, this shows that the expected procedure was called once
        // and no other one was. The function is not failing here: a resolution takes the
        // procedures anyway.
        EXPECT_EQ(calls.count("rpc/"), 1);
        EXPECT_EQ(updated.status, IssueStatus::resolved);
        EXPECT_EQ(updated.storedTotalCost, c.total);
        EXPECT_EQ(updated.managerRemarks, "Önceki not") << "remarks not given keep the earlier ones";
        EXPECT_EQ(updated.isManagerApproved, true);
    }
}

TEST_F(IssueBackendTest, StandardUpdatesRenameAndKeepWhatTheChangeDoesNotName)
{
    const QString id = addIssue("E-A", "Kapı",
                                {{"technician_id", technician.id}, {"building_manager_id", customerA.id},
                                 {"building_name", "Çınar Apt."}});
    // The change says photos and the issue gives them back as images. The technician and the
    // building manager are not named, so they must stay, and the updated_at sent along must not be
    // stored.
    Issue updated = test::waitFor(service->updateIssue(
        id, {{"photos", QJsonArray{"a.jpg"}}, {"resolution", "Kilit değişti"}, {"updated_at", "2000-01-01T00:00:00"}}));
    EXPECT_EQ(updated.images, QStringList{"a.jpg"});
    EXPECT_EQ(updated.resolution, "Kilit değişti");
    EXPECT_EQ(updated.technicianId, technician.id);
    EXPECT_EQ(updated.buildingManagerId, customerA.id);
    EXPECT_GT(updated.updatedAt->date().year(), 2000) << "the service stamps the time itself";

    // A default QJsonValue is null. A key that is present with null clears the column, while an
    // absent key leaves it alone, as the update above showed.
    updated = test::waitFor(service->updateIssue(id, {{"technician_id", QJsonValue()}}));
    EXPECT_EQ(updated.technicianId, std::nullopt) << "a change naming the technician as null removes it";

    // a resolution the procedures refuse (a technician) ends in the standard update, which refuses it too
    switchTo(technician);
    LogCapture log;
    const QString refused =
        errorOf([&] { test::waitFor(service->updateIssue(id, {{"status", "resolved"}, {"current_notes", "x"}})); });
    EXPECT_TRUE(log.contains("SupabaseIssueService - Direct SQL approach failed, falling back to standard update"));
    EXPECT_EQ(refused, "Arıza getirilirken veya güncellenirken bir veritabanı hatası oluştu: only managers set an "
                       "issue resolved");
    // Neither part of the refused change may remain: the status is the one the issue started with,
    // and the note sent with it was not stored.
    EXPECT_EQ(rowOf("issues", id)["status"], "reported");
    EXPECT_EQ(rowOf("issues", id)["current_notes"], QJsonValue(QJsonValue::Null));

    // an issue the function does not know: its refusal, in its own words
    EXPECT_EQ(errorOf([&] { test::waitFor(service->updateIssue("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f", {{"title", "x"}})); }),
              "Arıza bulunamadı");
}

TEST_F(IssueBackendTest, WorkStepsGoThroughTheFunctionThenTheTable)
{
    const QString id = addIssue("E-A", "Kapı");
    const QString state = R"({"Kapı": {"is_suitable": true}})";
    // Each round closes one more route. With the function failing the table is used; with table
    // writes refused as well, only a procedure can set the status. The trigger looks at the
    // request path, so it lets procedures through.
    const struct {
        const char* name;
        bool failFunction;
        bool refuseTable;
    } paths[] = {{"function", false, false}, {"table", true, false}, {"procedure", true, true}};
    // The issue and the faults carry over from round to round: the second round starts from the
    // paused issue the first one left, and the third still has the failing function of the second.
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        if (p.failFunction)
            server.faults().failAction(kBackendIssueOps, "*");
        if (p.refuseTable)
            refuseTableWrites("issues");
        test::waitFor(service->updateStatus(id, IssueStatus::inProgress));
        EXPECT_EQ(rowOf("issues", id)["status"], "inProgress");
        EXPECT_FALSE(rowOf("issues", id)["start_time"].isNull());
        if (p.refuseTable)
            break; // pause and resume have no procedure
        test::waitFor(service->pauseIssue(id, state));
        EXPECT_EQ(rowOf("issues", id)["status"], "paused");
        EXPECT_EQ(rowOf("issues", id)["paused_checklist_state"].toObject().keys(), QStringList{"Kapı"});
        test::waitFor(service->resumeIssue(id));
        const QJsonObject row = rowOf("issues", id);
        EXPECT_EQ(row["status"], "inProgress");
        // Resuming moves the state: what was saved at the pause becomes the current state, and the
        // paused copy is emptied.
        EXPECT_EQ(row["current_checklist_state"].toObject().keys(), QStringList{"Kapı"});
        EXPECT_TRUE(row["paused_checklist_state"].isNull());
        // an empty state: an empty object to the function, none in the table
        test::waitFor(service->pauseIssue(id, QString()));
        EXPECT_EQ(rowOf("issues", id)["paused_checklist_state"],
                  p.failFunction ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject()));
    }
    // The function and the table writes are both still refused here, so an error about the text
    // itself shows that the state is parsed before the table is asked to store it.
    EXPECT_TRUE(errorOf([&] { test::waitFor(service->pauseIssue(id, "{kırık")); }).contains("not JSON"));
}

TEST_F(IssueBackendTest, AddingAnIssueGivesItAnIdAndRefusesADuplicate)
{
    auto seen = recordData(kBackendIssueOps, "createIssue");
    test::waitFor(service->addIssue(Issue{.elevatorId = "E-A", .title = "Kapı"}));
    ASSERT_EQ(seen->size(), 1);
    // Taken from the data of the call, not from the answer: the id is made before sending, which
    // is what allows a report to be sent again under the same id.
    const QString id = seen->first()["id"].toString();
    EXPECT_TRUE(Uuid::standardForm(id)) << id.toStdString();
    EXPECT_EQ(rowOf("issues", id)["title"], "Kapı");

    // the same report sent again (its first answer lost) finds the stored one;
    // a second fault with the same title is a new one
    test::waitFor(service->addIssue(Issue{.id = id, .elevatorId = "E-A", .title = "Kapı"}));
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.issues"), "1");
    test::waitFor(service->addIssue(Issue{.elevatorId = "E-A", .title = "Kapı"}));
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.issues WHERE title = 'Kapı'"), "2");
    // The prepared answer reports a duplicate without saying which issue it is, so the message has
    // to put bilinmiyor where the id would stand.
    answerWith(kBackendIssueOps, "createIssue", {{"success", false}, {"isDuplicate", true}});
    EXPECT_EQ(errorOf([&] { test::waitFor(service->addIssue(Issue{.elevatorId = "E-A", .title = "Yeni"})); }),
              "Exception: Bu ariza zaten bildirilmis. Issue ID: bilinmiyor");

    // the function down: stored directly; an empty id is sent as it is
    server.faults().failAction(kBackendIssueOps, "createIssue");
    // With a given id and no answer from the function, the row must be stored under that very id.
    test::waitFor(service->addIssue(Issue{.id = "2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b", .elevatorId = "E-B", .title = "Motor"}));
    EXPECT_EQ(rowOf("issues", "2b4f6c8e-1a3d-4e5f-8a9b-0c1d2e3f4a5b")["title"], "Motor");
    // An absent id is filled in, but an empty one is passed on, and the database refuses it
    // because an empty text is not a uuid.
    const QString empty = errorOf([&] { test::waitFor(service->addIssue(Issue{.id = "", .elevatorId = "E-B", .title = "Boş"})); });
    EXPECT_TRUE(empty.contains("uuid")) << empty.toStdString();
}

TEST_F(IssueBackendTest, AnIssueFoundInAMaintenanceIsCreatedAndLinkedInOneCall)
{
    const QString maintenance = sqlText("INSERT INTO public.maintenances (elevator_id) VALUES ('E-A') RETURNING id");
    // Done as a technician, so the test also shows that this role may create the issue and its
    // link.
    switchTo(technician);
    const Issue created = test::waitFor(
        service->createIssueFromMaintenance(Issue{.id = "", .elevatorId = "E-A", .title = "Halat"}, maintenance,
                                            LinkType::issueDetected));
    // The optional is tested before it is read, and a failure ends the test here because the lines
    // below dereference the id.
    ASSERT_TRUE(created.id && Uuid::standardForm(*created.id)) << "an empty id gets a new one";
    EXPECT_EQ(rowOf("issues", *created.id)["detected_during_maintenance_id"], maintenance);
    // The link is looked up by maintenance, so the comparison shows both that it exists and that
    // it points to the new issue.
    EXPECT_EQ(sqlText("SELECT issue_id::text FROM public.issue_maintenance_links WHERE maintenance_id = $1::uuid",
                      {maintenance.toUtf8()}),
              *created.id);
}

TEST_F(IssueBackendTest, ApprovalAndCostChangesThroughTheFunctionAndTheirFallbacks)
{
    auto seen = recordData(kBackendIssueOps, "approveIssue");
    const QString first = addIssue("E-A", "Kapı", {{"status", "PendingApproval"}});
    test::waitFor(service->approveIssue(first, {}));
    ASSERT_EQ(seen->size(), 1);
    // With no costs given the total is sent as 0, and the remarks are null, not an empty text.
    EXPECT_EQ(seen->first()["totalCost"], 0);
    EXPECT_TRUE(seen->first()["managerRemarks"].isNull());
    EXPECT_EQ(rowOf("issues", first)["status"], "resolved");

    // down: the resolution path of the update; priced parts without a payment status take the two steps
    server.faults().failAction(kBackendIssueOps, "*");
    const QString second = addIssue("E-A", "Motor", {{"status", "PendingApproval"}, {"manager_remarks", "Eski"}});
    calls.clear();
    // No payment status is given, so this takes the same way as the priced parts without one in
    // the resolution test. The total becomes 10 + 30 = 40, and the old remark stays because no new
    // one is passed.
    test::waitFor(service->approveIssue(second, {.laborCost = 10, .partsCost = 30,
                                                 .replacedPartsNotes = R"([{"name":"Motor","price":30}])"}));
    EXPECT_EQ(calls.count("rpc/force_update_issue_status"), 1);
    EXPECT_EQ(calls.count("rpc/issue_update_with_parts"), 0);
    QJsonObject row = rowOf("issues", second);
    EXPECT_EQ(row["status"], "resolved");
    EXPECT_EQ(row["total_cost"].toDouble(), 40.0);
    EXPECT_EQ(row["manager_remarks"], "Eski");

    // The function is still down. The new costs replace the earlier ones, they are not added to
    // them: 5 + 15 gives 20, where 40 was stored. The issue stays resolved and keeps its remark.
    test::waitFor(service->updateApprovedIssueCosts(
        second, {.paymentStatus = PaymentStatus::paid, .replacedPartsNotes = "[]", .laborCost = 5, .partsCost = 15}));
    row = rowOf("issues", second);
    EXPECT_EQ(row["status"], "resolved");
    EXPECT_EQ(row["total_cost"].toDouble(), 20.0);
    EXPECT_EQ(row["payment_status"], "paid");
    EXPECT_EQ(row["manager_remarks"], "Eski");
}

// A refusal of the function, with 200 or with 400, is final and its words
// reach the caller; only without an answer does one procedure take the issue
// with its rows, all of them or, when a step is refused, none.
TEST_F(IssueBackendTest, DeletionFallsBackInOneTransactionOnlyWithoutAnAnswer)
{
    const QString id = addIssue("E-A", "Kapı");
    server.sql("INSERT INTO public.technician_notes (technician_id, title, issue_id) VALUES ($1::uuid, 'Not', $2::uuid)",
               {technician.id.toUtf8(), id.toUtf8()});
    server.sql("INSERT INTO public.replaced_parts (issue_id, name) VALUES ($1::uuid, 'Kilit')", {id.toUtf8()});
    // Reads the three tables afresh at each use and gives issues, notes and parts in one text, so
    // "1 1 1" means nothing was deleted and "0 0 0" that everything was.
    const auto counts = [&] {
        return sqlText("SELECT (SELECT count(*) FROM public.issues) || ' ' || (SELECT count(*) FROM "
                       "public.technician_notes) || ' ' || (SELECT count(*) FROM public.replaced_parts)");
    };

    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        server.faults().failAction(kBackendIssueOps, "deleteIssueWithCascade", "Bu arıza silinemez", status);
        calls.clear();
        EXPECT_EQ(errorOf([&] { test::waitFor(service->deleteIssueWithCascade(id)); }), "Bu arıza silinemez");
        EXPECT_EQ(calls.count("rpc/delete_issue_with_cascade"), 0);
        EXPECT_EQ(counts(), "1 1 1");
    }

    // no answer, the issue row refused last: the rows deleted before it come back
    server.faults().failAction(kBackendIssueOps, "deleteIssueWithCascade", "Function down", 503);
    // The trigger refuses the issue row itself, after the rows that hang on it are gone. The
    // exception undoes the whole transaction, so the note and the part must be back as well.
    server.sql("CREATE FUNCTION public.test_keep_issue() RETURNS trigger LANGUAGE plpgsql AS "
               "$$ BEGIN RAISE EXCEPTION 'issue kept for the test'; END $$");
    server.sql("CREATE TRIGGER test_keep BEFORE DELETE ON public.issues FOR EACH ROW "
               "EXECUTE FUNCTION public.test_keep_issue()");
    const QString kept = errorOf([&] { test::waitFor(service->deleteIssueWithCascade(id)); });
    EXPECT_TRUE(kept.startsWith("Arıza cascade silme işlemi başarısız oldu: ")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("issue kept for the test")) << kept.toStdString();
    EXPECT_EQ(counts(), "1 1 1");
    // Without this the manager's deletion at the end would be refused too.
    server.sql("DROP TRIGGER test_keep ON public.issues");

    // a technician: the function's refusal of his role is final; the procedure
    // asked directly leaves the issue and his own note where they are
    switchTo(technician);
    // The 503 set above is still in force, yet the refusal of the role is what comes back. It
    // counts as an answer, so the procedure must not be tried.
    calls.clear();
    EXPECT_EQ(errorOf([&] { test::waitFor(service->deleteIssueWithCascade(id)); }),
              "Permission denied: deleteIssueWithCascade is not allowed for this role");
    EXPECT_EQ(calls.count("rpc/delete_issue_with_cascade"), 0);
    // Calls the procedure past the service, to show that it checks the role itself and does not
    // rely on the function having done so.
    const QString refused = errorOf([&] {
        test::waitFor(client->rpc(QStringLiteral("delete_issue_with_cascade"), QJsonObject{{"issue_id", id}}));
    });
    EXPECT_TRUE(refused.contains("Arıza silinemedi")) << refused.toStdString();
    EXPECT_EQ(counts(), "1 1 1");

    switchTo(manager);
    // The function still fails with 503 for this action, so the manager's deletion goes through
    // the procedure and takes all three rows.
    test::waitFor(service->deleteIssueWithCascade(id));
    EXPECT_EQ(counts(), "0 0 0");
}

// Without the function's answer the table gives the same range of the open
// issues and the same count, whatever the status, filters and search.
TEST_F(IssueBackendTest, TheOpenIssuesRangeFromTheTableIsTheFunctionsRange)
{
    // Gives Kapı 0 to Kapı 3, one a day from 1 March. Even numbers are on E-B and odd ones on E-A,
    // the first two have the category Kapı, and only the last is urgent. The distinct times give
    // the ranges a definite order.
    for (int n = 0; n < 4; ++n)
        addIssue(n % 2 ? "E-A" : "E-B", QString("Kapı %1").arg(n),
                 {{"reported_at", QString("2026-03-0%1T10:00:00Z").arg(n + 1)}, {"is_urgent", n == 3},
                  {"fault_category", n < 2 ? "Kapı" : "Motor"}, {"technician_id", technician.id}});
    addIssue("E-A", "Sürüyor", {{"status", "inProgress"}, {"reported_at", "2026-03-05T10:00:00Z"}});
    addIssue("E-A", "Duruyor", {{"status", "paused"}, {"reported_at", "2026-03-06T10:00:00Z"}});
    addIssue("E-A", "Parça", {{"status", "inProgress"}, {"reported_at", "2026-03-07T10:00:00Z"}});
    addIssue("E-A", "Yüzde %", {{"reported_at", "2026-03-08T10:00:00Z"}});
    // This issue and the next must appear in no range: one is archived, the other resolved.
    addIssue("E-A", "Arşiv", {{"is_archived", true}});
    addIssue("E-A", "Çözüldü", {{"status", "resolved"}});
    const auto query = [](IssueStatus status, ResolvedIssueFilter filter, QString search, int offset, int limit) {
        OpenIssuePageQuery q;
        q.status = status;
        q.filter = filter;
        q.search = search;
        q.offset = offset;
        q.limit = limit;
        return q;
    };
    // Used as both start and end of a range. Kapı 1 was reported at 10:00 UTC that day, so it is
    // found only if the end date takes in its whole day and not just its midnight.
    const QDateTime day2 = FirmTime::wallTime(QDate(2026, 3, 2), QTime(0, 0));
    // The count is that of all matches, not of the range. Faulty has 5: the four Kapı issues and
    // Yüzde %. In progress has 3 because paused issues belong to it as well, while asking for
    // paused gives just the one.
    const struct {
        const char* name;
        OpenIssuePageQuery query;
        int count;
    } cases[] = {
        {"faulty, first range", query(IssueStatus::faulty, {}, {}, 0, 2), 5},
        {"faulty, next range", query(IssueStatus::faulty, {}, {}, 2, 2), 5},
        {"in progress", query(IssueStatus::inProgress, {}, {}, 0, 50), 3},
        {"paused", query(IssueStatus::paused, {}, {}, 0, 50), 1},
        {"urgent", query(IssueStatus::faulty, {.urgentOnly = true}, {}, 0, 50), 1},
        {"category and elevator", query(IssueStatus::faulty, {.category = "Kapı", .elevatorId = "E-A"}, {}, 0, 50), 1},
        {"the day whole", query(IssueStatus::faulty, {.endDate = day2, .startDate = day2}, {}, 0, 50), 1},
        {"a search with a wildcard as a letter", query(IssueStatus::faulty, {}, "%", 0, 50), 1},
        {"a search case aside", query(IssueStatus::faulty, {.technicianId = technician.id}, "kapı 2", 0, 50), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the failure the previous case left behind; otherwise the first read would come
        // from the table too and the comparison would prove nothing.
        server.faults().clearAll();
        const IssueListRead fromFunction = test::waitFor(service->getOpenIssues(c.query));
        server.faults().failAction(kBackendIssueOps, "getOpenIssues", "Fonksiyon çöktü");
        const IssueListRead fromTable = test::waitFor(service->getOpenIssues(c.query));
        EXPECT_EQ(fromFunction.total, c.count);
        EXPECT_EQ(fromTable.total, c.count);
        QStringList a, b;
        for (const Issue& i : fromFunction.issues)
            a.append(i.title);
        for (const Issue& i : fromTable.issues)
            b.append(i.title);
        // The titles are compared unsorted, so the table must give the same order as the function,
        // not merely the same issues.
        EXPECT_EQ(a, b);
        // The range holds what is left after the offset, up to the limit: for the second range
        // min(5 - 2, 2) = 2, for paused min(1 - 0, 50) = 1. The offsets in the cases stay below
        // the count, so the difference is positive.
        EXPECT_EQ(a.size(), std::min(c.count - c.query.offset, c.query.limit));
    }
    server.faults().clearAll();
}
