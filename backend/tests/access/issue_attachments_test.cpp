// The rows that hang on an issue or a visit (media, links to maintenances,
// related issues, replaced parts) are written on every path as the actions
// beside them write them: a technician adds media only to his own field work
// and removes only his own, links only the issue he reports from his own
// visit; the rest is the office's.
#include "access_firm.h"

using namespace access_test;

namespace {

// Gives the technician and his colleague one issue and one visit each, all on elevator E-A, so
// only technician_id tells own work from the colleague's.
struct AttachmentFirm : AccessFirm {
    QString myIssue = issue(tech);
    QString colleaguesIssue = issue(otherTech);
    QString myVisit = visit(tech);
    QString colleaguesVisit = visit(otherTech);
    // Must stay below colleaguesIssue, whose id it uses. The url 'u' is how later checks find this
    // row, and the row is why a refused upload to the colleague's issue expects a count of 1, not
    // 0.
    QString colleaguesPhoto = value("INSERT INTO public.issue_photos (issue_id, photo_url, uploaded_by) VALUES "
                                    "($1::uuid, 'u', $2::uuid) RETURNING id",
                                    {colleaguesIssue.toUtf8(), otherTech.id.toUtf8()});

    QString issue(const TestUser& who)
    {
        // Inserted by SQL and not through an action, so the starting rows do not depend on the
        // rules under test.
        return value("INSERT INTO public.issues (elevator_id, title, technician_id, status) VALUES ('E-A', 'Kapı', "
                     "$1::uuid, 'inProgress') RETURNING id",
                     {who.id.toUtf8()});
    }
    QString visit(const TestUser& who)
    {
        return value("INSERT INTO public.maintenances (elevator_id, technician_id, status) VALUES ('E-A', $1::uuid, "
                     "'inProgress') RETURNING id",
                     {who.id.toUtf8()});
    }
    // key is the name the action gives the owner's id, issueId or maintenanceId; the rest of the
    // body is the same for both.
    QJsonObject media(const char* key, const QString& owner) const
    {
        return {{key, owner}, {"fileName", "kapi.jpg"}, {"contentType", "image/jpeg"},
                {"fileBase64", QString::fromLatin1(QByteArray("\xff\xd8\xff\xe0 foto").toBase64())},
                {"description", "Kapı"}};
    }
};

} // namespace

TEST(IssueAttachments, EachPathWritesWhatTheActionsBesideItWrite)
{
    // One firm serves all cases, and most checks count rows, so each expected number includes what
    // earlier cases wrote.
    AttachmentFirm f;
    enum class Way { Action, Table, Rpc };
    // The order matters. Refused cases stand before the allowed one that writes the same table:
    // related_issues, replaced_parts, issue_maintenance_links and maintenance_photos each expect 0
    // first and 1 later. Likewise '1/' with the technician's id holds only until the next case
    // adds the u3.jpg row to the same issue.
    const struct {
        const char* name;
        const Session& who;
        Way way;
        QString target;  // the function, the table (with filters), or the procedure
        QString action;  // the action's name, or the table's method
        QJsonObject body;
        // Run after the call to read what is stored, so action, table and procedure are measured
        // in the same way.
        QByteArray check;
        // For a refusal this is the value from before the call: the colleague's medium keeps the
        // count 1 after a refused removal, and its NULL description still reads '-'.
        QString expected;  // unchanged for a refusal
    } cases[] = {
        {"technician adds media to a colleague's issue", f.techSession, Way::Action, "media-operations",
         "uploadIssueMedia", f.media("issueId", f.colleaguesIssue),
         "SELECT count(*) FROM issue_photos WHERE issue_id = '" + f.colleaguesIssue.toUtf8() + "'", "1"},
        {"technician adds media to a colleague's issue on the table", f.techSession, Way::Table, "issue_photos",
         "POST", {{"issue_id", f.colleaguesIssue}, {"photo_url", "u2"}},
         "SELECT count(*) FROM issue_photos WHERE issue_id = '" + f.colleaguesIssue.toUtf8() + "'", "1"},
        {"technician adds media to a colleague's visit", f.techSession, Way::Action, "media-operations",
         "uploadMaintenanceMedia", f.media("maintenanceId", f.colleaguesVisit),
         "SELECT count(*) FROM maintenance_photos", "0"},
        {"technician adds media to his issue", f.techSession, Way::Action, "media-operations", "uploadIssueMedia",
         f.media("issueId", f.myIssue),
         "SELECT count(*) || '/' || min(uploaded_by::text) FROM issue_photos WHERE issue_id = '" + f.myIssue.toUtf8() +
             "'",
         "1/" + f.tech.id},
        {"technician names another uploader on the table", f.techSession, Way::Table, "issue_photos", "POST",
         {{"issue_id", f.myIssue},
          {"photo_url", f.b.baseUrl() + "/storage/v1/object/public/issue-photos/issues/" + f.myIssue + "/u3.jpg"},
          {"uploaded_by", f.otherTech.id}},
         "SELECT uploaded_by::text FROM issue_photos WHERE photo_url LIKE '%/u3.jpg'", f.tech.id},
        {"technician adds media to his visit", f.techSession, Way::Action, "media-operations", "uploadMaintenanceMedia",
         f.media("maintenanceId", f.myVisit), "SELECT count(*) FROM maintenance_photos", "1"},
        {"technician redescribes a colleague's medium", f.techSession, Way::Table,
         "issue_photos?id=eq." + f.colleaguesPhoto, "PATCH", {{"description", "başka"}},
         "SELECT coalesce(description, '-') FROM issue_photos WHERE photo_url = 'u'", "-"},
        {"technician removes a colleague's medium", f.techSession, Way::Action, "media-operations", "deleteIssueMedia",
         {{"mediaId", f.colleaguesPhoto}}, "SELECT count(*) FROM issue_photos WHERE photo_url = 'u'", "1"},
        {"technician removes a colleague's medium on the table", f.techSession, Way::Table,
         "issue_photos?id=eq." + f.colleaguesPhoto, "DELETE", {},
         "SELECT count(*) FROM issue_photos WHERE photo_url = 'u'", "1"},
        {"building manager adds media", f.customerASession, Way::Table, "issue_photos", "POST",
         {{"issue_id", f.myIssue}, {"photo_url", "u4"}}, "SELECT count(*) FROM issue_photos WHERE photo_url = 'u4'",
         "0"},
        {"technician relates two issues", f.techSession, Way::Table, "related_issues", "POST",
         {{"issue_id", f.myIssue}, {"related_issue_id", f.colleaguesIssue}, {"relationship_type", "same"}},
         "SELECT count(*) FROM related_issues", "0"},
        {"manager relates two issues", f.managerSession, Way::Table, "related_issues", "POST",
         {{"issue_id", f.myIssue}, {"related_issue_id", f.colleaguesIssue}, {"relationship_type", "same"}},
         "SELECT count(*) FROM related_issues", "1"},
        {"technician records a replaced part", f.techSession, Way::Table, "replaced_parts", "POST",
         {{"issue_id", f.myIssue}, {"name", "Halat"}}, "SELECT count(*) FROM replaced_parts", "0"},
        {"manager records a replaced part", f.managerSession, Way::Table, "replaced_parts", "POST",
         {{"issue_id", f.myIssue}, {"name", "Halat"}}, "SELECT count(*) FROM replaced_parts", "1"},
        {"technician links his issue to a colleague's visit", f.techSession, Way::Table, "issue_maintenance_links",
         "POST", {{"issue_id", f.myIssue}, {"maintenance_id", f.colleaguesVisit}, {"created_by", f.tech.id}},
         "SELECT count(*) FROM issue_maintenance_links", "0"},
        {"technician reports from a colleague's visit", f.techSession, Way::Rpc, "create_issue_from_maintenance", {},
         {{"issue_data", QJsonObject{{"elevator_id", "E-A"}, {"title", "Fren"}, {"technician_id", f.tech.id}}},
          {"maintenance_id", f.colleaguesVisit}},
         "SELECT count(*) FROM issues WHERE title = 'Fren'", "0"},
        {"technician links his issue to his visit", f.techSession, Way::Table, "issue_maintenance_links", "POST",
         {{"issue_id", f.myIssue}, {"maintenance_id", f.myVisit}, {"created_by", f.tech.id}},
         "SELECT count(*) FROM issue_maintenance_links", "1"},
        {"technician reports from his visit", f.techSession, Way::Rpc, "create_issue_from_maintenance", {},
         {{"issue_data", QJsonObject{{"elevator_id", "E-A"}, {"title", "Fren"}, {"technician_id", f.tech.id}}},
          {"maintenance_id", f.myVisit}},
         "SELECT count(*) FROM issues i JOIN issue_maintenance_links l ON l.issue_id = i.id WHERE i.title = 'Fren'",
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Response r;
        // action has a meaning on two of the paths only: the action's name, or the HTTP method for
        // the table. A procedure is named by target alone, and its cases leave action empty.
        if (c.way == Way::Action)
            r = f.action(c.who, c.target, c.action, c.body);
        else if (c.way == Way::Rpc)
            r = f.rpc(c.who, c.target, c.body);
        else
            r = f.table(c.who, c.action.toUtf8(), c.target, c.body);
        // Looks at the stored result alone and prints the reply on failure. A table write that
        // matches no row and reports no error therefore counts as refused, as long as the data is
        // unchanged.
        EXPECT_EQ(f.value(c.check), c.expected) << bodyOf(r);
    }
    // the uploader removes his own medium, the row and its file
    const QString mine = f.value("SELECT id FROM issue_photos WHERE issue_id = $1::uuid AND photo_url LIKE 'http%'",
                                 {f.myIssue.toUtf8()});
    // Runs in the session that uploaded the medium, the counterpart of the refused
    // deleteIssueMedia case above, where the same technician named his colleague's.
    const Response removed = f.action(f.techSession, "media-operations", "deleteIssueMedia", {{"mediaId", mine}});
    EXPECT_TRUE(removed.json()["success"].toBool()) << bodyOf(removed);
    EXPECT_EQ(f.value("SELECT count(*) FROM issue_photos WHERE id = $1::uuid", {mine.toUtf8()}), "0");
    // Finds files by the issue's id anywhere in the object name, so a file left behind after its
    // row was deleted would still be counted.
    EXPECT_EQ(f.value("SELECT count(*) FROM storage.objects WHERE bucket_id = 'issue-photos' AND name LIKE '%' || $1 "
                      "|| '%'",
                      {f.myIssue.toUtf8()}),
              "0");
}

// The refusals say so: the action with success false and the reason, the
// table with an error (or no row touched), never a quiet success.
TEST(IssueAttachments, RefusedMediaLeaveNoFileBehind)
{
    // A firm of its own, where the colleague's photo is only a row inserted by SQL with no file
    // behind it. Any object found under his issue would thus come from the refused upload.
    AttachmentFirm f;
    const Response refused = f.action(f.techSession, "media-operations", "uploadIssueMedia",
                                      f.media("issueId", f.colleaguesIssue));
    // The reason is checked as well as the refusal, so a call that failed for some other cause,
    // such as a malformed body, does not pass.
    EXPECT_TRUE(refusedWith(refused, "Yalnızca kendi işinize medya ekleyebilirsiniz")) << bodyOf(refused);
    // Checks the storage and not the photo rows: an upload that stored its file first and was
    // refused afterwards would show here as 1.
    EXPECT_EQ(f.value("SELECT count(*) FROM storage.objects WHERE bucket_id = 'issue-photos' AND name LIKE '%' || $1 "
                      "|| '%'",
                      {f.colleaguesIssue.toUtf8()}),
              "0");
    // The medium exists and belongs to the colleague, so the reason expected below is about who
    // may remove it and not about a missing row.
    const Response removal =
        f.action(f.techSession, "media-operations", "deleteIssueMedia", {{"mediaId", f.colleaguesPhoto}});
    EXPECT_TRUE(refusedWith(removal, "Only managers and the uploader may remove this medium")) << bodyOf(removal);
}
