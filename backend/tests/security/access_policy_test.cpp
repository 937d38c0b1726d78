// One policy per table, whatever the path: each role tries what its edge
// actions refuse through the table interface and the procedures directly, and
// is refused; what the actions allow still passes.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace backend::testing;
using backend::PgParam;

// named: the files of this folder are built as one unit
namespace access_policy {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The people, rows and sessions the tests act on. Which building, issue or visit belongs to whom
// decides what a policy should allow, so a change here can shift expected values in several tests.
struct Firm {
    // The manager, tech and customerA act; otherManager, otherTech and customerB have no session
    // here and serve as targets or as the other party of a change.
    TestUser manager, otherManager, tech, otherTech, customerA, customerB;
    QByteArray buildingA, buildingB;
    // Named from the point of view of tech: his own, his colleague's, one without a technician,
    // and one of his own that is already resolved.
    QByteArray issueMine, issueOther, issueFree, issueResolved;
    QByteArray visitMine, visitOther, visitFree;
    // Attempts hold pointers to these sessions, so the Firm has to outlive the list that is run.
    Session managerS, techS, customerS;

    // The users come first because the rows below refer to their ids, and the buildings come
    // before the elevators and contracts that need theirs.
    explicit Firm(TestBackend& b)
    {
        manager = b.createUser("manager");
        otherManager = b.createUser("manager");
        tech = b.createUser("technician");
        otherTech = b.createUser("technician");
        customerA = b.createUser("buildingManager");
        customerB = b.createUser("buildingManager");
        // The manager_id of a building is a customer with the role buildingManager, not the firm's
        // manager of the same struct.
        buildingA = b.sql("INSERT INTO buildings (name, manager_id) VALUES ('A Apt', $1) RETURNING id",
                          {customerA.id.toUtf8()}).scalar();
        buildingB = b.sql("INSERT INTO buildings (name, manager_id) VALUES ('B Apt', $1) RETURNING id",
                          {customerB.id.toUtf8()}).scalar();
        // The customer's link to building A is stored twice, as the building's manager_id and in
        // his own building_ids. The profile test checks that he cannot change the second.
        b.sql("UPDATE profiles SET building_ids = ARRAY[$1] WHERE id = $2", {buildingA, customerA.id.toUtf8()});
        // This makes tech a technician who serves building A. otherTech gets no building, which
        // the last test needs for the technician a customer must not reach.
        b.sql("UPDATE profiles SET building_ids = ARRAY[$1] WHERE id = $2", {buildingA, tech.id.toUtf8()});
        // The issues and visits below go to E-A. E-B starts without visits, so a count of visits
        // there runs from 0 to 1 when one is planned.
        b.sql("INSERT INTO elevators (id, building_id, serial_number) VALUES ('E-A', $1, 'SA'), ('E-B', $2, 'SB')",
              {buildingA, buildingB});
        // The transfer tests find this contract by its title, since its customer is the very value
        // that changes.
        b.sql("INSERT INTO contracts (customer_id, building_id, title, status) VALUES ($1, $2, 'ca', 'active')",
              {customerA.id.toUtf8(), buildingA});
        // A default PgParam is passed for no technician; the check then reads the column as "-".
        // The title is the same on the four issues, and one attempt counts on that.
        const auto issue = [&b](const PgParam& technician, const QByteArray& status) {
            return b.sql("INSERT INTO issues (elevator_id, title, technician_id, status) "
                         "VALUES ('E-A', 'Kapı', $1::uuid, $2) RETURNING id", {technician, status}).scalar();
        };
        issueMine = issue(tech.id.toUtf8(), "reported");
        issueOther = issue(otherTech.id.toUtf8(), "reported");
        // The unassigned issue is already in work, so pausing it can be tried without starting it
        // first.
        issueFree = issue(PgParam(), "inProgress");
        issueResolved = issue(tech.id.toUtf8(), "resolved");
        // The resolved issue also gets costs and an approval, so the attempt on it meets a
        // finished job and not just a status.
        b.sql("UPDATE issues SET parts_cost = 100, total_cost = 100, is_manager_approved = true WHERE id = $1",
              {issueResolved});
        // Three visits, at E-A and without notes. A check of notes therefore reads "-" until an
        // attempt writes some.
        const auto visit = [&b](const PgParam& technician) {
            return b.sql("INSERT INTO maintenances (elevator_id, technician_id) VALUES ('E-A', $1::uuid) RETURNING id",
                         {technician}).scalar();
        };
        visitMine = visit(tech.id.toUtf8());
        visitOther = visit(otherTech.id.toUtf8());
        visitFree = visit(PgParam());
        managerS = b.signIn(manager);
        techS = b.signIn(tech);
        customerS = b.signIn(customerA);
    }
};

// One request by one person and what the database should hold afterwards. The check is SQL read
// outside the caller's session, so the result does not depend on what the caller may see.
struct Attempt {
    const char* name;
    // Points into the Firm of the test and owns nothing.
    const Session* who;
    QByteArray method;
    QString path;
    // An empty object means that the request is sent without a body, as for a delete.
    QJsonObject body;
    QByteArray check;     // a scalar read by the owner afterwards
    QByteArray expected;  // its value: unchanged for a refusal, the change for an allowed one
    // Decides whether the reply is looked at too: for a refusal the stored value alone counts.
    bool allowed;
};

// The attempts run in list order on one database, and nothing is reset between them. An expected
// value may therefore come from an attempt further up.
void run(TestBackend& b, const std::vector<Attempt>& attempts)
{
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        // Each request also claims to come from a manager in its role header. A technician or
        // customer has to be refused in spite of it, so a policy that went by the header would
        // fail here.
        const Response r = b.request(a.method, a.path, a.body.isEmpty() ? QByteArray() : json(a.body),
                                     b.headersFor(*a.who) + Headers{{"X-User-Role", "manager"}});
        // The status of a refusal is left open, because refusals differ by path: a transfer
        // procedure, for example, answers 200 with success false. What counts is that the value
        // did not change.
        if (a.allowed) {
            EXPECT_TRUE(r.status >= 200 && r.status < 300) << r.status << " " << r.body.toStdString();
            if (r.json().isObject()) {
                // A procedure can report a failure inside a 2xx reply. A reply without a success
                // key passes, since an absent value is not equal to false.
                EXPECT_NE(r.json()["success"], QJsonValue(false)) << r.body.toStdString();
            }
        }
        // Runs for refusals and allowed changes alike: the expected value is the old one for the
        // first and the new one for the second. The reply is printed because a failure here often
        // has its reason there.
        EXPECT_EQ(b.sql(a.check).scalar(), a.expected) << r.status << " " << r.body.toStdString();
    }
}

QString profile(const TestUser& u) { return "/rest/v1/profiles?id=eq." + u.id; }
QString issueAt(const QByteArray& id) { return "/rest/v1/issues?id=eq." + QString::fromUtf8(id); }
QString visitAt(const QByteArray& id) { return "/rest/v1/maintenances?id=eq." + QString::fromUtf8(id); }
// Builds the check for one column. Null reads as "-", which keeps it apart from an empty text, and
// the cast makes a boolean read as "true" or "false" where PostgreSQL's plain output is "t" or
// "f". The column name is pasted into the statement, so it has to be a real one.
QByteArray issueValue(const QByteArray& column, const QByteArray& id)
{
    return "SELECT coalesce(" + column + "::text, '-') FROM issues WHERE id = '" + id + "'";
}
QByteArray visitValue(const QByteArray& column, const QByteArray& id)
{
    return "SELECT coalesce(" + column + "::text, '-') FROM maintenances WHERE id = '" + id + "'";
}
// The same for a profile. An array column comes out in PostgreSQL's array text, so a single
// building reads as its id in braces.
QByteArray profileValue(const QByteArray& column, const TestUser& u)
{
    return "SELECT coalesce(" + column + "::text, '-') FROM profiles WHERE id = '" + u.id.toUtf8() + "'";
}

// The same table row holds columns its owner may change, such as the phone, and columns he may
// not, such as the role. The attempts therefore go column by column for each role, on the caller's
// own profile and on those of others.
TEST(AccessPolicy, Profiles)
{
    TestBackend b;
    Firm f(b);
    // Read before the attempts and used twice, for the table path and for the edge action after
    // it, so both are held to the same starting value.
    const QByteArray techBuildings = b.sql(profileValue("building_ids", f.tech)).scalar();
    // The list is built completely before the first request is sent. The values read by SQL inside
    // it, such as a colleague's name or a customer's status, are therefore those from before any
    // attempt.
    run(b, {
        {"a manager keeps his own role", &f.managerS, "PATCH", profile(f.manager), {{"role", "buildingManager"}},
         profileValue("role", f.manager), "manager", false},
        {"a manager does not deactivate himself", &f.managerS, "PATCH", profile(f.manager), {{"is_active", false}},
         profileValue("is_active", f.manager), "true", false},
        {"a manager deactivates another manager", &f.managerS, "PATCH", profile(f.otherManager),
         {{"is_active", false}}, profileValue("is_active", f.otherManager), "false", true},
        {"a manager changes a technician's role", &f.managerS, "PATCH", profile(f.otherTech), {{"role", "manager"}},
         profileValue("role", f.otherTech), "manager", true},
        {"a technician keeps his buildings", &f.techS, "PATCH", profile(f.tech), {{"building_ids", QJsonArray{}}},
         profileValue("building_ids", f.tech), techBuildings, false},
        {"a technician keeps his role", &f.techS, "PATCH", profile(f.tech), {{"role", "manager"}},
         profileValue("role", f.tech), "technician", false},
        {"a technician keeps his activity", &f.techS, "PATCH", profile(f.tech), {{"is_active", false}},
         profileValue("is_active", f.tech), "true", false},
        {"a technician changes his own phone", &f.techS, "PATCH", profile(f.tech), {{"phone", "05320000001"}},
         profileValue("phone", f.tech), "05320000001", true},
        {"a technician changes no customer", &f.techS, "PATCH", profile(f.customerA), {{"phone", "05320000002"}},
         profileValue("phone", f.customerA), "-", false},
        {"a technician changes no colleague", &f.techS, "PATCH", profile(f.otherTech), {{"name", "X"}},
         profileValue("name", f.otherTech), b.sql(profileValue("name", f.otherTech)).scalar(), false},
        {"a customer keeps his status", &f.customerS, "PATCH", profile(f.customerA), {{"status", "inactive"}},
         profileValue("status", f.customerA), b.sql(profileValue("status", f.customerA)).scalar(), false},
        {"a customer keeps his buildings", &f.customerS, "PATCH", profile(f.customerA),
         {{"building_ids", QJsonArray{QString::fromUtf8(f.buildingB)}}}, profileValue("building_ids", f.customerA),
         "{" + f.buildingA + "}", false},
        {"a customer does not deactivate himself", &f.customerS, "PATCH", profile(f.customerA),
         {{"is_active", false}}, profileValue("is_active", f.customerA), "true", false},
        {"a customer changes his SMS switch", &f.customerS, "PATCH", profile(f.customerA),
         {{"sms_notification", false}}, profileValue("sms_notification", f.customerA), "false", true},
        {"a customer changes no other customer", &f.customerS, "PATCH", profile(f.customerB),
         {{"phone", "05320000003"}}, profileValue("phone", f.customerB), "-", false},
    });
    // the edge action beside the table says the same
    const Response viaFunction = b.request(
        "POST", "/functions/v1/customer-operations",
        json({{"action", "updateProfileById"},
              {"data", QJsonObject{{"userId", f.tech.id}, {"profileData", QJsonObject{{"building_ids", QJsonArray{}}}}}}}),
        b.headersFor(f.techS));
    // The function takes the same change to the same column by the same technician. It has to say
    // so in its reply, and the line below makes sure that the stored buildings did not change
    // either.
    EXPECT_EQ(viaFunction.json()["success"], false) << viaFunction.body.toStdString();
    EXPECT_EQ(b.sql(profileValue("building_ids", f.tech)).scalar(), techBuildings);
}

// A status can be changed by a plain table update and by two procedures, so the same refusals are
// tried on each way in. What a technician may do depends on whose issue it is and on the status he
// asks for.
TEST(AccessPolicy, IssuesAndTheirStatusProcedures)
{
    TestBackend b;
    Firm f(b);
    // at the elevator: a reported issue goes into work only inside the technician's session
    b.sql("INSERT INTO qr_sessions (user_id, elevator_id) VALUES ($1::uuid, 'E-A')", {f.tech.id.toUtf8()});
    const QString rpc = QStringLiteral("/rest/v1/rpc/");
    // The ids are kept as bytes, and a JSON value needs a string.
    const auto id = [](const QByteArray& i) { return QString::fromUtf8(i); };
    // The order carries the state of issueMine: reported, then inProgress by the technician,
    // paused and PendingApproval through the procedures, then resolved and paid by the manager. A
    // refusal in between expects the status reached so far, so an entry cannot be moved alone.
    // issueOther stays reported throughout, which is why the manager cannot resolve it. The count
    // of 5 for the title Kapı is the four issues of the Firm plus the one just reported.
    run(b, {
        {"a technician starts his own issue", &f.techS, "PATCH", issueAt(f.issueMine), {{"status", "inProgress"}},
         issueValue("status", f.issueMine), "inProgress", true},
        {"a technician starts no colleague's issue", &f.techS, "PATCH", issueAt(f.issueOther),
         {{"status", "inProgress"}}, issueValue("status", f.issueOther), "reported", false},
        {"a technician pauses an unassigned issue", &f.techS, "PATCH", issueAt(f.issueFree), {{"status", "paused"}},
         issueValue("status", f.issueFree), "paused", true},
        {"a technician hands no issue to a colleague", &f.techS, "PATCH", issueAt(f.issueFree),
         {{"technician_id", f.otherTech.id}}, issueValue("technician_id", f.issueFree), "-", false},
        {"a technician does not resolve", &f.techS, "PATCH", issueAt(f.issueMine), {{"status", "resolved"}},
         issueValue("status", f.issueMine), "inProgress", false},
        {"a technician does not approve", &f.techS, "PATCH", issueAt(f.issueMine), {{"is_manager_approved", true}},
         issueValue("is_manager_approved", f.issueMine), "false", false},
        {"a technician sets no payment status", &f.techS, "PATCH", issueAt(f.issueMine), {{"payment_status", "free"}},
         issueValue("payment_status", f.issueMine), "-", false},
        {"a technician sets no costs", &f.techS, "PATCH", issueAt(f.issueMine), {{"labor_cost", 500}},
         issueValue("labor_cost", f.issueMine), "-", false},
        {"a technician writes no manager remarks", &f.techS, "PATCH", issueAt(f.issueMine),
         {{"manager_remarks", "onaylandı"}}, issueValue("manager_remarks", f.issueMine), "-", false},
        {"a technician leaves a resolved issue alone", &f.techS, "PATCH", issueAt(f.issueResolved),
         {{"resolution_notes", "x"}}, issueValue("resolution_notes", f.issueResolved), "-", false},
        {"force_update_issue_status: no resolving", &f.techS, "POST", rpc + "force_update_issue_status",
         {{"issue_id", id(f.issueMine)}, {"new_status", "resolved"}}, issueValue("status", f.issueMine), "inProgress",
         false},
        {"force_update_issue_status: no colleague's issue", &f.techS, "POST", rpc + "force_update_issue_status",
         {{"issue_id", id(f.issueOther)}, {"new_status", "inProgress"}}, issueValue("status", f.issueOther),
         "reported", false},
        {"direct_update_issue_status: no colleague's issue", &f.techS, "POST", rpc + "direct_update_issue_status",
         {{"issue_id", id(f.issueOther)}, {"new_status", "inProgress"}, {"new_updated_at", QJsonValue()},
          {"new_start_time", "2026-03-01T09:00:00"}},
         issueValue("status", f.issueOther), "reported", false},
        {"direct_update_issue_status: his own into a pause", &f.techS, "POST", rpc + "direct_update_issue_status",
         {{"issue_id", id(f.issueMine)}, {"new_status", "paused"}, {"new_updated_at", QJsonValue()},
          {"new_start_time", QJsonValue()}},
         issueValue("status", f.issueMine), "paused", true},
        {"force_update_issue_status: his own for approval", &f.techS, "POST", rpc + "force_update_issue_status",
         {{"issue_id", id(f.issueMine)}, {"new_status", "PendingApproval"}}, issueValue("status", f.issueMine),
         "PendingApproval", true},
        {"issue_update_with_parts is the managers'", &f.techS, "POST", rpc + "issue_update_with_parts",
         {{"p_issue_id", id(f.issueMine)}, {"p_replaced_parts", "[]"}, {"p_parts_cost", 1}, {"p_labor_cost", 1},
          {"p_total_cost", 2}},
         issueValue("status", f.issueMine), "PendingApproval", false},
        {"a technician reports no approved issue", &f.techS, "POST", "/rest/v1/issues",
         {{"elevator_id", "E-A"}, {"title", "onaylı"}, {"is_manager_approved", true}},
         "SELECT count(*) FROM issues WHERE title = 'onaylı'", "0", false},
        {"a technician reports none for a colleague", &f.techS, "POST", "/rest/v1/issues",
         {{"elevator_id", "E-A"}, {"title", "başkasına"}, {"technician_id", f.otherTech.id}},
         "SELECT count(*) FROM issues WHERE title = 'başkasına'", "0", false},
        {"a technician reports a fault", &f.techS, "POST", "/rest/v1/issues",
         {{"elevator_id", "E-A"}, {"title", "Kapı"}, {"technician_id", f.tech.id}, {"total_cost", 0}},
         "SELECT count(*) FROM issues WHERE title = 'Kapı'", "5", true},
        {"a customer changes no issue", &f.customerS, "PATCH", issueAt(f.issueOther), {{"title", "x"}},
         issueValue("title", f.issueOther), "Kapı", false},
        {"a customer reports none directly", &f.customerS, "POST", "/rest/v1/issues",
         {{"elevator_id", "E-A"}, {"title", "müşteri"}}, "SELECT count(*) FROM issues WHERE title = 'müşteri'", "0",
         false},
        {"a manager resolves no issue that waits for no approval", &f.managerS, "POST", rpc + "force_update_issue_status",
         {{"issue_id", id(f.issueOther)}, {"new_status", "resolved"}}, issueValue("status", f.issueOther), "reported",
         false},
        {"a manager resolves through the procedure", &f.managerS, "POST", rpc + "force_update_issue_status",
         {{"issue_id", id(f.issueMine)}, {"new_status", "resolved"}}, issueValue("status", f.issueMine), "resolved",
         true},
        {"a manager approves through the table", &f.managerS, "PATCH", issueAt(f.issueMine),
         {{"is_manager_approved", true}, {"payment_status", "paid"}, {"labor_cost", 250}},
         issueValue("payment_status", f.issueMine), "paid", true},
    });
}

// Visits follow the same line as issues: a technician writes on his own and on unassigned ones,
// but cannot pass one to a colleague or delete one.
TEST(AccessPolicy, Maintenances)
{
    TestBackend b;
    Firm f(b);
    // Later entries rest on earlier ones. The customer's attempt expects "tamam", the note the
    // technician wrote at the start. The delete expects 4 visits: three from the Firm and the one
    // planned at E-B just before. The manager's handover of visitOther comes last, after the
    // attempt that needs it to be a colleague's.
    run(b, {
        {"a technician notes his own visit", &f.techS, "PATCH", visitAt(f.visitMine), {{"notes", "tamam"}},
         visitValue("notes", f.visitMine), "tamam", true},
        {"a technician notes an unassigned visit", &f.techS, "PATCH", visitAt(f.visitFree), {{"notes", "boş"}},
         visitValue("notes", f.visitFree), "boş", true},
        {"a technician changes no colleague's visit", &f.techS, "PATCH", visitAt(f.visitOther), {{"notes", "x"}},
         visitValue("notes", f.visitOther), "-", false},
        {"a technician hands no visit to a colleague", &f.techS, "PATCH", visitAt(f.visitFree),
         {{"technician_id", f.otherTech.id}}, visitValue("technician_id", f.visitFree), "-", false},
        {"a technician plans none for a colleague", &f.techS, "POST", "/rest/v1/maintenances",
         {{"elevator_id", "E-B"}, {"technician_id", f.otherTech.id}},
         "SELECT count(*) FROM maintenances WHERE elevator_id = 'E-B'", "0", false},
        {"a technician plans one for himself", &f.techS, "POST", "/rest/v1/maintenances",
         {{"elevator_id", "E-B"}, {"technician_id", f.tech.id}},
         "SELECT count(*) FROM maintenances WHERE elevator_id = 'E-B'", "1", true},
        {"a technician deletes none", &f.techS, "DELETE", visitAt(f.visitMine), {},
         "SELECT count(*) FROM maintenances", "4", false},
        {"a customer changes no visit", &f.customerS, "PATCH", visitAt(f.visitMine), {{"notes", "müşteri"}},
         visitValue("notes", f.visitMine), "tamam", false},
        {"a manager hands a visit to a technician", &f.managerS, "PATCH", visitAt(f.visitOther),
         {{"technician_id", f.tech.id}}, visitValue("technician_id", f.visitOther), f.tech.id.toUtf8(), true},
    });
}

// A building changes hands through two procedures, one for the building and one for its contracts,
// and each has to refuse the wrong caller by itself.
TEST(AccessPolicy, BuildingWritesAndTheTransfers)
{
    TestBackend b;
    Firm f(b);
    const QString rpc = QStringLiteral("/rest/v1/rpc/");
    // One body serves both procedures, since they take the same three ids.
    const QJsonObject move{{"building_id", QString::fromUtf8(f.buildingA)},
                           {"from_customer_id", f.customerA.id},
                           {"to_customer_id", f.customerB.id}};
    // Read as text so that it compares directly with a user's id.
    const QByteArray ownerOfA = "SELECT manager_id::text FROM buildings WHERE id = '" + f.buildingA + "'";
    const QByteArray contractOwner = "SELECT customer_id::text FROM contracts WHERE title = 'ca'";
    // The refusals come first because they expect customerA as the owner; after the manager's move
    // it is customerB. The contracts are moved with the same body when the building already
    // belongs to the receiver, so that call must not insist on the giver still owning it. The
    // rename comes at the end, as the refused ones expect the name A Apt.
    run(b, {
        {"a technician adds no building", &f.techS, "POST", "/rest/v1/buildings", {{"name", "X"}},
         "SELECT count(*) FROM buildings", "2", false},
        {"a technician renames none", &f.techS, "PATCH", "/rest/v1/buildings?id=eq." + f.buildingA,
         {{"name", "Y"}}, "SELECT name FROM buildings WHERE id = '" + f.buildingA + "'", "A Apt", false},
        {"a customer renames not even his own", &f.customerS, "PATCH", "/rest/v1/buildings?id=eq." + f.buildingA,
         {{"name", "Benim"}}, "SELECT name FROM buildings WHERE id = '" + f.buildingA + "'", "A Apt", false},
        {"a technician moves no building", &f.techS, "POST", rpc + "transfer_building_atomic", move, ownerOfA,
         f.customerA.id.toUtf8(), false},
        {"a customer moves no building", &f.customerS, "POST", rpc + "transfer_building_atomic", move, ownerOfA,
         f.customerA.id.toUtf8(), false},
        {"a technician moves no contract", &f.techS, "POST", rpc + "transfer_building_contracts", move,
         contractOwner, f.customerA.id.toUtf8(), false},
        {"a manager moves the building", &f.managerS, "POST", rpc + "transfer_building_atomic", move, ownerOfA,
         f.customerB.id.toUtf8(), true},
        {"a manager moves its contracts", &f.managerS, "POST", rpc + "transfer_building_contracts", move,
         contractOwner, f.customerB.id.toUtf8(), true},
        {"a manager renames it", &f.managerS, "PATCH", "/rest/v1/buildings?id=eq." + f.buildingA, {{"name", "Z"}},
         "SELECT name FROM buildings WHERE id = '" + f.buildingA + "'", "Z", true},
    });
}

// Both moves check their caller and their three ids alike, before any row is
// read, and say why they refuse.
TEST(AccessPolicy, TheTransfersRefuseBadIdsAndOtherRolesInTheirOwnWords)
{
    TestBackend b;
    Firm f(b);
    const QString building = QString::fromUtf8(f.buildingA);
    // Sent as a key with the value null, not as a key left out, so the procedure is still found by
    // its argument names and can answer in its own words.
    const QJsonValue none = QJsonValue::Null;
    struct Case {
        const char* name;
        const Session* caller;
        // JSON values and not strings, because a case has to be able to pass null.
        QJsonValue buildingId, from, to;
        // One text for each procedure: they differ in the refusal of a role, buildings against
        // contracts, and agree on bad or missing ids.
        QString buildingsError, contractsError;
    };
    // The order of the checks shows in the second case: a customer with three malformed ids is
    // told about his role and not about the ids. The technician of the first case serves building
    // A through his building_ids but is not its primary technician, and that is not enough. The
    // manager's cases then separate a malformed id from a missing one.
    const std::vector<Case> cases{
        {"a technician", &f.techS, building, f.customerA.id, f.customerB.id,
         "Only managers or the building's primary technician may transfer buildings",
         "Only managers or the building's primary technician may transfer contracts"},
        {"a customer, even with bad ids", &f.customerS, "x", "y", "z",
         "Only managers or the building's primary technician may transfer buildings",
         "Only managers or the building's primary technician may transfer contracts"},
        {"a building id that is no uuid", &f.managerS, "not-a-uuid", f.customerA.id, f.customerB.id,
         "Invalid building or customer id", "Invalid building or customer id"},
        {"a receiving id that is no uuid", &f.managerS, building, f.customerA.id, "42",
         "Invalid building or customer id", "Invalid building or customer id"},
        {"no giving customer", &f.managerS, building, none, f.customerB.id,
         "Building and both customers are required", "Building and both customers are required"},
        {"no building", &f.managerS, none, f.customerA.id, f.customerB.id,
         "Building and both customers are required", "Building and both customers are required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = json({{"building_id", c.buildingId}, {"from_customer_id", c.from}, {"to_customer_id", c.to}});
        // Runs both procedures on the same body, each with the text expected from it.
        for (const auto& [procedure, error] : {std::pair{"transfer_building_atomic", c.buildingsError},
                                               std::pair{"transfer_building_contracts", c.contractsError}}) {
            const Response r = b.request("POST", QStringLiteral("/rest/v1/rpc/") + procedure, body, b.headersFor(*c.caller));
            // A refusal by the procedure itself arrives as a normal reply, so the status alone
            // does not tell a caller that nothing was moved.
            EXPECT_EQ(r.status, 200) << procedure << r.body.toStdString();
            // The whole object is compared, so an additional key in the reply would fail as well
            // as a different text.
            EXPECT_EQ(r.json().toObject(), (QJsonObject{{"success", false}, {"error", error}}))
                << procedure << r.body.toStdString();
        }
    }
    // Checked once after the loop: if one of the twelve calls had moved something, the building or
    // the contract would no longer be customerA's.
    EXPECT_EQ(b.sql("SELECT manager_id FROM buildings WHERE id = $1", {f.buildingA}).scalar(), f.customerA.id.toUtf8());
    EXPECT_EQ(b.sql("SELECT count(*) FROM contracts WHERE customer_id = $1", {f.customerA.id.toUtf8()}).scalar(), "1");
}

// Row rules cannot hide columns: a building manager reads the firm's people
// through the profile reader on every path. Of the technicians he reads only
// those serving his buildings, and of them only the name and phone; no other
// technician reaches him at all.
TEST(AccessPolicy, WhatBuildingManagersReadOfTheFirmsPeople)
{
    // Several ways lead to the same profile row. The test reads through each of them and expects
    // the same limits, so a new path to profiles belongs in the list below.
    TestBackend b;
    Firm f(b);
    // The columns that must be hidden are filled first. Otherwise a null in a reply could simply
    // mean that nothing was stored. Both technicians get the same values except for the phone,
    // which tells them apart.
    b.sql("UPDATE profiles SET identity_number = '12345678901', certificate_number = 'SRT-1', tax_number = '9900000000', "
          "phone = CASE WHEN id = $1 THEN '05321112233' ELSE '05321112234' END, title = 'Usta', "
          "company_name = 'Asansör Ltd' WHERE id IN ($1, $2)",
          {f.tech.id.toUtf8(), f.otherTech.id.toUtf8()});
    // Gives the customer a number of his own, so the last check can show that hiding this column
    // from him stops at other people.
    b.sql("UPDATE profiles SET identity_number = '22222222222' WHERE id = $1", {f.customerA.id.toUtf8()});
    // a third technician is only the primary technician of building A
    const TestUser primary = b.createUser("technician");
    // The second way to serve a building: this technician is entered on the building and gets no
    // building_ids, so a rule that looked at building_ids alone would miss him.
    b.sql("UPDATE buildings SET primary_technician_id = $1 WHERE id = $2", {primary.id.toUtf8(), f.buildingA});
    b.sql("UPDATE profiles SET phone = '05329998877', email = 'usta@ornek.com' WHERE id = $1", {primary.id.toUtf8()});
    // The embed path reaches a technician through an issue, so he needs one at the customer's
    // elevator like the other two.
    const QByteArray issuePrimary = b.sql("INSERT INTO issues (elevator_id, title, technician_id, status) "
                                          "VALUES ('E-A', 'Fren', $1::uuid, 'reported') RETURNING id",
                                          {primary.id.toUtf8()}).scalar();
    const auto call = [&](const Session& s, const QString& action, const QJsonObject& data) {
        return b.request("POST", "/functions/v1/customer-operations", json({{"action", action}, {"data", data}}),
                         b.headersFor(s));
    };
    // Any user other than the Firm's two technicians falls through to the issue of the primary
    // technician, so a further technician would need a branch here.
    const auto issueOf = [&](const TestUser& who) {
        return who.id == f.tech.id ? f.issueMine : who.id == f.otherTech.id ? f.issueOther : issuePrimary;
    };
    // Five ways to read one technician's profile, brought to one signature so that the same checks
    // run on each. A reader returns an empty object when the person is not reached, whatever shape
    // the reply had.
    const struct {
        const char* name;
        std::function<QJsonObject(const Session&, const TestUser&)> read;  // the technician's profile as read
    } paths[] = {
        {"table", [&](const Session& s, const TestUser& who) {
             // A filter that matches nothing gives an empty array. Its element 0 is undefined, and
             // toObject turns that into an empty object.
             return b.request("GET", profile(who) + "&select=*", {}, b.headersFor(s)).json()[0].toObject();
         }},
        {"embed", [&](const Session& s, const TestUser& who) {
             // The part before the colon is the key in the reply, the part after it the column
             // that leads to the person. A hidden person leaves null or nothing there, and both
             // become an empty object.
             return b.request("GET", "/rest/v1/issues?select=id,profiles:technician_id(*)&id=eq." + issueOf(who), {},
                              b.headersFor(s)).json()[0]["profiles"].toObject();
         }},
        {"procedure", [&](const Session& s, const TestUser& who) {
             // The procedure is called without an id, so the technician is looked for among the
             // rows it returns.
             for (const QJsonValue& row : b.request("POST", "/rest/v1/rpc/get_technicians_only", "{}", b.headersFor(s))
                                              .json().toArray())
                 if (row["id"] == who.id)
                     return row.toObject();
             // Not being in the list counts the same as not being reached on the other paths.
             return QJsonObject();
         }},
        {"edge action", [&](const Session& s, const TestUser& who) {
             return call(s, "getUser", {{"userId", who.id}}).json()["user"].toObject();
         }},
        {"edge list", [&](const Session& s, const TestUser& who) {
             // Like the procedure, the action returns a list that is searched by id. It asks by
             // role, so the limits have to hold for rows the caller did not name.
             for (const QJsonValue& row : call(s, "getUsersByRole", {{"role", "technician"}}).json()["users"].toArray())
                 if (row["id"] == who.id)
                     return row.toObject();
             return QJsonObject();
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // The cast is needed because primary is const and f.tech is not: without it the list has
        // two pointer types and its element type cannot be deduced.
        for (const TestUser* serving : {static_cast<const TestUser*>(&f.tech), &primary}) {
            SCOPED_TRACE(serving == &f.tech ? "given the building" : "primary technician");
            const QJsonObject asCustomer = p.read(f.customerS, *serving);
            // The name has to come through, which also proves that the row was found. An empty
            // object would fail here.
            EXPECT_EQ(asCustomer["name"], QJsonValue(serving->name));
            EXPECT_EQ(asCustomer["phone"], serving == &f.tech ? "05321112233" : "05329998877");
            // The key has to be there with the value null; an absent key is undefined and does not
            // equal null. Readers of the reply thus find the same columns for each role.
            for (const char* hidden : {"identity_number", "certificate_number", "tax_number", "title", "company_name"})
                EXPECT_EQ(asCustomer[hidden], QJsonValue(QJsonValue::Null)) << hidden;
            // no address: empty on the table paths (the program reads the e-mail as a text), null on the others
            EXPECT_TRUE(asCustomer["email"] == QJsonValue(QJsonValue::Null) || asCustomer["email"] == QJsonValue(""))
                << asCustomer["email"].toString().toStdString();
            // The technician given the building does have one stored, so the empty list shows that
            // even this link is withheld from the customer.
            EXPECT_EQ(asCustomer["building_ids"], QJsonArray());
        }
        // a technician who serves none of his buildings does not reach him
        EXPECT_EQ(p.read(f.customerS, f.otherTech), QJsonObject());
        // The manager reads the technicians in full, including the one the customer cannot reach.
        // The primary technician is left out because no identity number was stored for him.
        for (const TestUser* who : {static_cast<const TestUser*>(&f.tech), static_cast<const TestUser*>(&f.otherTech)}) {
            const QJsonObject asManager = p.read(f.managerS, *who);
            EXPECT_EQ(asManager["identity_number"], "12345678901");
            // The full address as it was created, on the same paths that gave the customer an
            // empty text or null.
            EXPECT_EQ(asManager["email"], QJsonValue(who->email));
        }
    }
    // the firm's managers he still reads with name and e-mail, his own numbers too
    const QJsonArray manager =
        b.request("GET", profile(f.manager) + "&select=name,email", {}, b.headersFor(f.customerS)).json().toArray();
    // Exactly one row with both columns: the limits on technicians must not spread to the
    // managers, whom a customer needs to be able to contact.
    EXPECT_EQ(manager, (QJsonArray{QJsonObject{{"name", f.manager.name}, {"email", f.manager.email}}}));
    // The same column that is null for technicians is readable on his own row, so the rule depends
    // on whose profile it is and not on the column alone.
    EXPECT_EQ(b.request("GET", profile(f.customerA) + "&select=identity_number", {}, b.headersFor(f.customerS)).json(),
              (QJsonArray{QJsonObject{{"identity_number", "22222222222"}}}));
}

} // namespace access_policy
