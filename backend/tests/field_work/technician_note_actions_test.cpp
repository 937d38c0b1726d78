/*
 * Exercises the technician note actions end to end: each test builds its own TestBackend and
 * FieldFirm, sends requests under a chosen session through callAction, and judges the JSON reply.
 * Bodies come from noteBody, and a test changes just the keys it is about. Where a reply alone
 * cannot show what was stored, the test counts rows with SQL, so the titles double as search keys
 * and have to stay distinct between the steps of a test. The last test does the same for photos,
 * through a different function.
 */
#include "field_firm.h"

using namespace fieldwork;

namespace {

const QString kNotesFunction = QStringLiteral("technician-notes-operations");

// Request keys are camelCase, while the tests read the reply in snake_case, so a key renamed here
// needs its counterpart checked there. Empty fields are sent as explicit JSON nulls and not left
// out. The due date (1 May) and the agenda date (2 May) differ on purpose: the agenda windows
// below can tell from this which of the two is filtered on.
QJsonObject noteBody(const QString& technician, const QString& title)
{
    return {{"technicianId", technician},
            {"title", title},
            {"content", "içerik"},
            {"noteType", "personal"},
            {"priority", "high"},
            {"category", "reminder"},
            {"buildingId", QJsonValue()},
            {"elevatorId", QJsonValue()},
            {"dueDate", "2026-05-01T12:00:00.000"},
            {"reminderDateTime", QJsonValue()},
            {"addToAgenda", true},
            {"scheduledDate", "2026-05-02"},
            {"startTime", "09:30"},
            {"endTime", QJsonValue()},
            {"isAllDay", false},
            {"isRecurring", true},
            {"recurringPattern", QJsonObject{{"type", "weekly"}, {"interval", 2}}},
            {"agendaStatus", "scheduled"},
            {"photos", QJsonArray{"https://x/1.jpg"}},
            {"relatedBuildingInfo", QJsonObject{{"name", "A Apt"}}},
            {"relatedElevatorInfo", QJsonValue()},
            {"relatedCustomerInfo", QJsonObject{{"customer_code", "C1"}}}};
}

// Goes to the table endpoint and not through the note function, so it shows which rules the table
// itself keeps. The Prefer header asks for the inserted row back, and callers take a quoted "id"
// in the text as proof of an insert. A column such as "technician_id" does not match that search,
// because no quote stands directly before its id. The HTTP status is dropped.
QString postNote(TestBackend& b, const Session& s, const QJsonObject& row)
{
    return QString::fromUtf8(b.request("POST", "/rest/v1/technician_notes", QJsonDocument(row).toJson(),
                                       b.headersFor(s) + Headers{{"Prefer", "return=representation"}})
                                 .body);
}

} // namespace

TEST(TechnicianNoteActions, CreateStoresTheWholeBodyAndTheAgendaReadsItBack)
{
    TestBackend backend;
    FieldFirm firm(backend);
    Response r = callAction(backend, firm.techSession, kNotesFunction, "createNote", noteBody(firm.tech.id, "Halat"));
    // An ASSERT, because the rest of the test reads the note and later edits and deletes it by its
    // id.
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    const QJsonObject note = r.json()["note"].toObject();
    EXPECT_EQ(note["scheduled_date"], "2026-05-02");
    EXPECT_EQ(note["start_time"], "09:30");
    EXPECT_EQ(note["is_recurring"], true);
    EXPECT_EQ(note["recurring_pattern"].toObject()["interval"], 2);
    EXPECT_EQ(note["photos"].toArray(), QJsonArray{"https://x/1.jpg"});
    EXPECT_EQ(note["related_customer_info"].toObject()["customer_code"], "C1");
    // The body says 12:00 with no zone and the reply says 09:00 UTC, so the input was read as
    // local time three hours ahead of UTC.
    EXPECT_EQ(note["due_date"], "2026-05-01T09:00:00+00:00") << "a time without a zone is the firm's";
    EXPECT_TRUE(note["assigned_by"].isNull());

    // a second note off the agenda (the editor still sends today's date)
    QJsonObject off = noteBody(firm.tech.id, "Ajandasız");
    // Keeps the same scheduled date of 2 May, so the flag alone must hold this note out of the
    // agenda. If the flag were ignored, the first two windows below would count 2 and not 1.
    off["addToAgenda"] = false;
    ASSERT_TRUE(callAction(backend, firm.techSession, kNotesFunction, "createNote", off).json()["success"].toBool());

    // The second window ends on the scheduled day itself and must still count it. The third ends
    // on 1 May, the day of the due date, and must count 0; a filter on the due date would return
    // the note there.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        int count;
    } windows[] = {{"inside", "2026-04-01", "2026-06-01", 1}, {"end day included", "2026-04-01", "2026-05-02", 1},
                   {"before", "2026-01-01", "2026-05-01", 0}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        r = callAction(backend, firm.techSession, kNotesFunction, "getAgendaNotes",
                       {{"technicianId", firm.tech.id}, {"startDate", w.from}, {"endDate", w.to}});
        ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
        EXPECT_EQ(r.json()["notes"].toArray().size(), w.count);
    }
    // The owner has just got a note for this very window, so the refusal comes from the session
    // and not from the dates.
    EXPECT_TRUE(refused(callAction(backend, firm.otherTechSession, kNotesFunction, "getAgendaNotes",
                                   {{"technicianId", firm.tech.id}, {"startDate", "2026-04-01"}, {"endDate", "2026-06-01"}})));
    // A start date that cannot be parsed is refused, not treated as an open bound.
    EXPECT_TRUE(refused(callAction(backend, firm.techSession, kNotesFunction, "getAgendaNotes",
                                   {{"technicianId", firm.tech.id}, {"startDate", "dün"}, {"endDate", "2026-06-01"}})));

    // the editor's save replaces the agenda values; the delete removes the note
    QJsonObject edit = noteBody(firm.tech.id, "Halat (yeni)");
    // The edit sends the full body again with the id added. The null start time has to clear the
    // stored 09:30 and the empty array has to clear the stored photo, so neither may be taken as
    // "leave unchanged".
    edit["id"] = note["id"];
    edit["addToAgenda"] = false;
    edit["startTime"] = QJsonValue();
    edit["photos"] = QJsonArray();
    r = callAction(backend, firm.techSession, kNotesFunction, "updateNote", edit);
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(r.json()["note"]["title"], "Halat (yeni)");
    EXPECT_EQ(r.json()["note"]["add_to_agenda"], false);
    EXPECT_TRUE(r.json()["note"]["start_time"].isNull());
    EXPECT_EQ(r.json()["note"]["photos"].toArray().size(), 0);

    // The stranger's attempt comes first, while the note still exists. The owner's successful
    // delete right after it then also shows that the refused call removed nothing.
    EXPECT_TRUE(refused(callAction(backend, firm.otherTechSession, kNotesFunction, "deleteNote", {{"id", note["id"]}})));
    r = callAction(backend, firm.techSession, kNotesFunction, "deleteNote", {{"id", note["id"]}});
    EXPECT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_notes WHERE id = $1", {note["id"].toString().toUtf8()}), "0");
    // Deleting the same id again must report that the note was not found, not succeed silently.
    r = callAction(backend, firm.techSession, kNotesFunction, "deleteNote", {{"id", note["id"]}});
    EXPECT_EQ(r.json()["error"], "Not bulunamadı");
}

TEST(TechnicianNoteActions, ManagersGiveNotesInTheirOwnNameOnly)
{
    TestBackend backend;
    FieldFirm firm(backend);
    QJsonObject body = noteBody(firm.tech.id, "Yönetici notu");
    body["noteType"] = "manager_assigned";
    body["assignedBy"] = firm.otherTech.id; // a hint, never the giver
    Response r = callAction(backend, firm.managerSession, kNotesFunction, "createNote", body);
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    // The giver is taken from the session: the body named the other technician, yet the manager's
    // id is stored.
    EXPECT_EQ(r.json()["note"]["assigned_by"], firm.manager.id);

    QJsonObject bulk = body;
    bulk.remove("technicianId");
    // One technician is listed twice. Three entries with two distinct ids must give two notes,
    // hence the count of 2 below.
    bulk["technicianIds"] = QJsonArray{firm.tech.id, firm.otherTech.id, firm.tech.id};
    r = callAction(backend, firm.managerSession, kNotesFunction, "createBulkNotes", bulk);
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(r.json()["count"], 2);
    // One note from the single create plus two from the bulk make 3, and the query counts a note
    // only if the manager is its giver.
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_notes WHERE title = 'Yönetici notu' AND assigned_by = $1",
                         {firm.manager.id.toUtf8()}),
              "3");

    // a bulk with one id that is no technician writes nothing at all
    bulk["technicianIds"] = QJsonArray{firm.otherTech.id, firm.customerA.id};
    // A fresh title lets the count below see this attempt alone. The valid id stands first in the
    // list, so writing row by row without undoing would leave one note behind.
    bulk["title"] = "Yarım kalmasın";
    r = callAction(backend, firm.managerSession, kNotesFunction, "createBulkNotes", bulk);
    EXPECT_FALSE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(r.json()["error"], "Not yalnızca bir teknisyene verilebilir");
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_notes WHERE title = 'Yarım kalmasın'"), "0");

    const struct {
        const char* name;
        const Session* session;
        const char* action;
        QJsonObject data;
    } refusals[] = {
        {"technician writes a manager's note", &firm.techSession, "createNote", body},
        {"technician writes for another", &firm.techSession, "createNote", noteBody(firm.otherTech.id, "x")},
        {"technician bulk", &firm.techSession, "createBulkNotes", bulk},
        {"technician reads all agendas", &firm.techSession, "getManagerAgendaNotes",
         {{"startDate", "2026-01-01"}, {"endDate", "2026-12-31"}}},
        {"technician reads another's notes", &firm.techSession, "getManagerTechnicianNotes",
         {{"technicianId", firm.otherTech.id}}},
        {"technician lists technicians", &firm.techSession, "getAllTechniciansForManager", {}},
        {"customer reads notes", &firm.customerASession, "getAgendaNotes",
         {{"technicianId", firm.tech.id}, {"startDate", "2026-01-01"}, {"endDate", "2026-12-31"}}},
        {"note for a customer", &firm.managerSession, "createNote", noteBody(firm.customerA.id, "x")},
    };
    // A refusal may arrive as an HTTP error status or as a refused reply with status 200, and both
    // are accepted. Success must be false either way; a body without that key also reads as false.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        const Response bad = callAction(backend, *c.session, kNotesFunction, c.action, c.data);
        EXPECT_TRUE(bad.status != 200 || refused(bad)) << bad.body.toStdString();
        EXPECT_FALSE(bad.json()["success"].toBool());
    }

    // the same rules hold on the table interface
    QJsonObject row{{"technician_id", firm.tech.id}, {"title", "Sahte"}, {"note_type", "manager_assigned"}};
    // The two forged rows each try one route: the first claims the manager's note type without a
    // giver, the second names a giver without the type. Both share a title, so a single count at
    // the end covers them.
    EXPECT_FALSE(postNote(backend, firm.techSession, row).contains("\"id\""));
    row = {{"technician_id", firm.tech.id}, {"title", "Sahte"}, {"assigned_by", firm.manager.id}};
    EXPECT_FALSE(postNote(backend, firm.techSession, row).contains("\"id\""));
    row = {{"technician_id", firm.tech.id}, {"title", "Masa"}, {"note_type", "manager_assigned"},
           {"assigned_by", firm.otherTech.id}};
    // The manager names another technician as giver, but the returned row must carry the manager's
    // own id, as with the function.
    EXPECT_TRUE(postNote(backend, firm.managerSession, row).contains(firm.manager.id));
    EXPECT_EQ(firm.value("SELECT count(*) FROM technician_notes WHERE title = 'Sahte'"), "0");
}

TEST(TechnicianNoteActions, ManagersReadEveryAgendaAndEachTechniciansNotes)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // Written straight to the table, which lets the test set completion itself. Each technician
    // gets two rows: the first an open and a completed one, the second an open one and one that is
    // off the agenda.
    backend.sql("INSERT INTO technician_notes (technician_id, title, add_to_agenda, scheduled_date, is_completed) VALUES "
                "($1, 'açık', true, '2026-05-02', false), ($1, 'bitmiş', true, '2026-05-03', true), "
                "($2, 'öteki', true, '2026-05-04', false), ($2, 'ajandasız', false, '2026-05-04', false)",
                {firm.tech.id.toUtf8(), firm.otherTech.id.toUtf8()});
    // All four dates lie inside the window. The completed row drops out through includeCompleted
    // and the last one through its agenda flag, which leaves one note from each technician.
    Response r = callAction(backend, firm.managerSession, kNotesFunction, "getManagerAgendaNotes",
                            {{"startDate", "2026-04-01"}, {"endDate", "2026-06-01"}, {"includeCompleted", false}});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    EXPECT_EQ(idsOf(r.json()["notes"].toArray(), "title"), (QStringList{"açık", "öteki"}));

    r = callAction(backend, firm.managerSession, kNotesFunction, "getManagerTechnicianNotes",
                   {{"technicianId", firm.tech.id}, {"includeCompleted", true}, {"limit", 100}});
    EXPECT_EQ(idsOf(r.json()["notes"].toArray(), "title"), (QStringList{"açık", "bitmiş"}));
    // Two notes match, so a limit of 1 must cut the list. The size is checked, not which note
    // remains.
    r = callAction(backend, firm.managerSession, kNotesFunction, "getManagerTechnicianNotes",
                   {{"technicianId", firm.tech.id}, {"includeCompleted", true}, {"limit", 1}});
    EXPECT_EQ(r.json()["notes"].toArray().size(), 1);

    r = callAction(backend, firm.managerSession, kNotesFunction, "getAllTechniciansForManager", {});
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    // The list must hold exactly the two technicians, without the manager or customers.
    // QStringList equality depends on order, so the expected ids are sorted first.
    EXPECT_EQ(idsOf(r.json()["technicians"].toArray()), ([&] {
                  QStringList ids{firm.tech.id, firm.otherTech.id};
                  ids.sort();
                  return ids;
              })());
}

TEST(TechnicianNoteActions, NotePhotosAreStoredByTheirBytesForStaffOnly)
{
    TestBackend backend;
    FieldFirm firm(backend);
    // The eight signature bytes of a PNG followed by filler. It is no complete picture, so the
    // format has to be recognised from the leading bytes.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'x');
    // The file name and the content type both claim JPEG while the bytes say PNG. The stored URL
    // must end in .png, so neither claim decides the extension.
    QJsonObject data{{"issueId", "note_1700000000000"},
                     {"fileBase64", QString::fromLatin1(png.toBase64())},
                     {"fileName", "note_1700000000000_a.jpg"},
                     {"contentType", "image/jpeg"}};
    Response r = callAction(backend, firm.techSession, "photo-operations", "uploadIssuePhoto", data);
    ASSERT_TRUE(r.json()["success"].toBool()) << r.body.toStdString();
    const QString url = r.json()["photoUrl"].toString();
    EXPECT_TRUE(url.contains("/storage/v1/object/public/issue-photos/note_1700000000000/")) << url.toStdString();
    EXPECT_TRUE(url.endsWith(".png")) << url.toStdString();

    // Each case spoils one thing: the first has good image bytes under a bad id, the second a good
    // id over plain text, and the third repeats the accepted upload under a customer's session.
    const struct {
        const char* name;
        const Session* session;
        QJsonObject data;
    } refusals[] = {
        {"a path in the id", &firm.techSession, QJsonObject{{"issueId", "../x"}, {"fileBase64", data["fileBase64"]}}},
        {"not an image", &firm.techSession,
         QJsonObject{{"issueId", "note_1"}, {"fileBase64", QString::fromLatin1(QByteArray("hello").toBase64())}}},
        {"a customer", &firm.customerASession, data},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        const Response bad = callAction(backend, *c.session, "photo-operations", "uploadIssuePhoto", c.data);
        EXPECT_FALSE(bad.json()["success"].toBool()) << bad.body.toStdString();
    }
}

