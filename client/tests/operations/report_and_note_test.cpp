/*
 * Tests the monthly reports and the technician notes at two layers: the Supabase services, which
 * throw with the cause in the text, and the facades above them. The report facade turns a failed
 * generation into false and an unreadable record into an empty result plus a log line, while the
 * note facade passes the failure on. Tests change a row or an answer, make the call as a given
 * user, and then check the result, the stored row and the log. The note stream is fed by hand
 * through fakes instead of a live connection.
 */
#include "field_fixture.h"

#include "assets/realtime_fakes.h"
#include "services/supabase/supabase_technician_note_service.h"
#include "services/supabase/supabase_technician_report_service.h"
#include "services/technician_note_service.h"
#include "services/technician_report_service.h"
#include "utils/firm_time.h"

using namespace field_test;

namespace {

const QString kReportOps = QStringLiteral("report-operations");
const QString kNoteOps = QStringLiteral("technician-notes-operations");

class ReportTest : public FieldTest {
protected:
    // Declared before the facade, which is constructed from it.
    SupabaseTechnicianReportService reportBackend{*client, edge};
    TechnicianReportService reports{reportBackend};
};

} // namespace

// The order of steps counts here: what is missing is read before it is generated, and the switch
// to a technician comes last because the steps before it need a caller who may generate reports.
TEST_F(ReportTest, GeneratedReportsAreReadBackAndTheGenerationIsRecorded)
{
    EXPECT_FALSE(test::waitFor(reports.getLastReportGenerationInfo()));
    LogCapture quiet;
    // The same read one layer lower, to see that the backend service itself treats a missing
    // record as an ordinary state.
    EXPECT_FALSE(test::waitFor(reportBackend.getLastReportGenerationInfo()));
    EXPECT_FALSE(quiet.contains("[ERROR]")) << "no record yet is not an error";
    EXPECT_FALSE(test::waitFor(reports.getFirstReportDate())) << "no report yet";

    EXPECT_TRUE(test::waitFor(reports.generateMonthlyReports(2026, 3)));
    const QList<TechnicianMonthlyReport> month = test::waitFor(reports.getReportsByMonth(2026, 3));
    // An ASSERT, because the next line indexes both entries.
    ASSERT_EQ(month.size(), 2);
    QStringList names{month[0].technicianName, month[1].technicianName};
    // Sorted so that the check does not depend on the order in which reports are listed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Oya Teknisyen", "Tolga Teknisyen"}));
    const std::optional<QJsonObject> info = test::waitFor(reports.getLastReportGenerationInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["year"], 2026);
    EXPECT_EQ((*info)["month"], 3);
    // With March 2026 as the sole month generated, the first report date is midnight of 1 March in
    // the firm's wall time.
    EXPECT_EQ(test::waitFor(reports.getFirstReportDate()), FirmTime::wallTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(test::waitFor(reports.getTechnicianReportByMonth(technician.id, 2026, 3)));
    EXPECT_EQ(test::waitFor(reports.getTechnicianReports(technician.id)).size(), 1);

    // a month without a report: none, and no failure is logged
    LogCapture log;
    // Must stay ahead of the generation for April below, which would give this read something to
    // find.
    EXPECT_FALSE(test::waitFor(reports.getTechnicianReportByMonth(technician.id, 2026, 4)));
    EXPECT_FALSE(log.contains("[ERROR]"));

    EXPECT_TRUE(test::waitFor(reports.generateTechnicianMonthlyReport(technician.id, 2026, 4)));
    EXPECT_TRUE(test::waitFor(reports.generatePreviousMonthReports()));
    // From here the same calls are made by a technician: generation gives false, and of the two
    // March reports just one is readable.
    switchTo(technician);
    EXPECT_FALSE(test::waitFor(reports.generatePreviousMonthReports())) << "for managers only";
    EXPECT_FALSE(test::waitFor(reports.generateMonthlyReports(2026, 3)));
    EXPECT_EQ(test::waitFor(reports.getReportsByMonth(2026, 3)).size(), 1) << "a technician reads their own only";
}

// Covers the reading of replies first, then failures around a generation that itself succeeds,
// then odd values in what is read back.
TEST_F(ReportTest, RepliesCountAsDoneOnlyWithoutErrorAndWithSuccess)
{
    // In the first case success is true and an error is present as well: the error wins and its
    // words are used. The second has no error text, so a fixed sentence stands in.
    const struct {
        const char* name;
        QJsonObject reply;
        const char* failure;
    } cases[] = {
        {"error and success", {{"success", true}, {"error", "Rapor kilitli"}},
         "Exception: Failed to generate monthly reports: Rapor kilitli"},
        {"success false", {{"success", false}}, "Exception: Edge Function returned unsuccessful result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(kReportOps, "generateMonthlyReports", c.reply);
        // One reply, two layers: the service throws the message, the facade answers false.
        EXPECT_EQ(errorOf([&] { test::waitFor(reportBackend.generateMonthlyReports(2026, 3)); }), c.failure);
        EXPECT_FALSE(test::waitFor(reports.generateMonthlyReports(2026, 3)));
    }
    // The generation record lives in this table, so a failed generation must leave it empty.
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.system_configurations"), "0") << "no generation recorded";

    // the record failing does not fail the generation
    server.faults().clearAll();
    backend::testing::TestBackend& b = server;
    // Taken from PUBLIC and authenticated alike, since a grant left to either would still let the
    // signed-in caller run the procedure. Recording then fails while the generation is answered
    // with success.
    b.sql("REVOKE EXECUTE ON FUNCTION public.update_report_generation_info(integer, integer, text) FROM PUBLIC, authenticated");
    answerWith(kReportOps, "generateMonthlyReports", {{"success", true}});
    LogCapture log;
    EXPECT_TRUE(test::waitFor(reports.generateMonthlyReports(2026, 3)));
    EXPECT_TRUE(log.contains("Error updating last report generation info"));

    // QJsonValue() is an explicit null: no date is a valid answer and gives an empty result.
    answerWith(kReportOps, "getFirstReportDate", {{"success", true}, {"firstReportDate", QJsonValue()}});
    EXPECT_FALSE(test::waitFor(reports.getFirstReportDate()));
    // a report row of odd values is listed with their defaults and logged
    answerWith(kReportOps, "getReportsByMonth", {{"success", true}, {"reports", QJsonArray{QJsonObject{{"id", 1}}}}});
    // Cleared so that the check below cannot match a line logged by an earlier step.
    log.clear();
    EXPECT_EQ(test::waitFor(reports.getReportsByMonth(2026, 3)).size(), 1);
    EXPECT_TRUE(log.contains("TechnicianMonthlyReport - row integer read with defaults"));
    // The stored value is the JSON string "x" where an object with year and month is expected. The
    // key is still free, because the recording above was refused. Unlike a missing record, this
    // one leaves an error line in the log.
    server.sql("INSERT INTO public.system_configurations (key, value) VALUES ('last_monthly_report_generation', '\"x\"')");
    log.clear();
    EXPECT_FALSE(test::waitFor(reports.getLastReportGenerationInfo()));
    EXPECT_TRUE(log.contains("Error fetching last report generation info"));
}

// Technician notes ------------------------------------------------------------------------------

namespace {

// The supervisor and the streams are fakes handed to the service by address. The supervisor is
// declared first so that it exists before the service and outlives it.
class NoteTest : public FieldTest {
protected:
    FakeRealtimeSupervisor supervisor;
    SupabaseTechnicianNoteService noteBackend{*client, edge, &streams, &supervisor};
    TechnicianNoteService notes{noteBackend};

    // Writes straight to the table, so a note can be given to any technician whoever is signed in.
    // extraColumns and extraValues must match in number and order.
    QString addNote(const TestUser& owner, const QString& title, const QByteArray& extraColumns = {},
                    const backend::PgParams& extraValues = {})
    {
        backend::PgParams params{owner.id.toUtf8(), title.toUtf8()};
        params.append(extraValues);
        QByteArray values = "$1::uuid, $2";
        // $1 and $2 are the owner and the title, so extras start at $3: two extra values give
        // "$1::uuid, $2, $3, $4".
        for (int i = 0; i < extraValues.size(); ++i)
            values += ", $" + QByteArray::number(i + 3);
        return sqlText("INSERT INTO public.technician_notes (technician_id, title" +
                           (extraColumns.isEmpty() ? QByteArray() : ", " + extraColumns) + ") VALUES (" + values +
                           ") RETURNING id",
                       params);
    }
};

} // namespace

// Takes a note through a full read and write, where a time zone slip on either side would show as
// a shifted time.
TEST_F(NoteTest, AnUpdateWritesTheTimesBackWhereTheyWere)
{
    const QString id = addNote(technician, "Randevu", "due_date, reminder_datetime",
                               {"2026-03-01T12:00:00Z", "2026-03-01T09:30:00Z"});
    switchTo(technician);
    const QList<TechnicianNote> read = test::waitFor(noteBackend.getTechnicianNotes(technician.id));
    ASSERT_EQ(read.size(), 1);
    // The note is edited as it was read, with both times untouched, so what is stored afterwards
    // shows whether reading and writing agree.
    TechnicianNote note = read.first();
    note.title = "Randevu (güncel)";
    note.priority = TechnicianNotePriority::urgent;
    note.category = TechnicianNoteCategory::reminder;
    test::waitFor(notes.updateNote(note));
    const QJsonObject row = rowOf("technician_notes", id);
    EXPECT_EQ(row["title"], "Randevu (güncel)");
    EXPECT_EQ(row["priority"], "urgent");
    EXPECT_EQ(row["category"], "reminder");
    // 12:00Z went in and 12:00+00:00 must come out: the same moment, printed with its offset.
    EXPECT_EQ(row["due_date"], "2026-03-01T12:00:00+00:00") << "not moved by three hours";
    EXPECT_EQ(row["reminder_datetime"], "2026-03-01T09:30:00+00:00");

    // a note without times sends both as null
    auto seen = recordData(kNoteOps, "updateNote");
    // Recording began after the first update, so seen will hold exactly the next one.
    note.dueDate.reset();
    note.reminderDateTime.reset();
    test::waitFor(notes.updateNote(note));
    ASSERT_EQ(seen->size(), 1);
    // Both halves are needed: the key has to be sent, and sent as null. The last check shows that
    // the null reached the table and cleared the old time.
    EXPECT_TRUE(seen->first().contains("dueDate") && seen->first()["dueDate"].isNull());
    EXPECT_TRUE(seen->first().contains("reminderDateTime") && seen->first()["reminderDateTime"].isNull());
    EXPECT_TRUE(rowOf("technician_notes", id)["due_date"].isNull());
}

// Messages are built in layers: the operation's sentence, then "Exception: ", then the cause in
// the backend's words.
TEST_F(NoteTest, FailuresNameTheOperationAndTheCause)
{
    const QString id = addNote(technician, "Not");
    const QString other = addNote(otherTechnician, "Başkasının");
    switchTo(technician);
    TechnicianNote note = test::waitFor(noteBackend.getTechnicianNotes(technician.id)).first();
    const struct {
        const char* name;
        std::function<void()> run;
        QString message;
    } cases[] = {
        {"another's notes", [&] { test::waitFor(noteBackend.getTechnicianNotes(otherTechnician.id)); },
         "Failed to get technician notes: Exception: Başka bir teknisyenin notları görüntülenemez"},
        {"another's note",
         [&] {
             // A copy that differs in its id alone, so the refusal can have no other reason.
             // Another's note is answered as not found, for updating and for completing.
             TechnicianNote theirs = note;
             theirs.id = other;
             test::waitFor(noteBackend.updateNote(theirs));
         },
         "Failed to update note: Exception: Not bulunamadı"},
        {"complete another's", [&] { test::waitFor(noteBackend.completeNote(other)); },
         "Failed to complete note: Exception: Not bulunamadı"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.run), c.message) << c.name;

    // No error text in the reply: the fixed sentence takes the place of the cause, so it appears
    // twice in the message.
    answerWith(kNoteOps, "updateNote", {{"success", false}});
    EXPECT_EQ(errorOf([&] { test::waitFor(notes.updateNote(note)); }),
              "Failed to update note: Exception: Failed to update note");
    // With an error text, that text is the cause.
    answerWith(kNoteOps, "markAsIncomplete", {{"success", false}, {"error", "kilitli"}});
    EXPECT_EQ(errorOf([&] { test::waitFor(noteBackend.markAsIncomplete(id)); }),
              "Failed to mark note as incomplete: Exception: kilitli");

    // The refused calls leave the note usable: completing it afterwards works and is stored.
    test::waitFor(noteBackend.completeNote(id));
    EXPECT_EQ(rowOf("technician_notes", id)["is_completed"], true);
}

// Reads by issue go to the backend; the stream part below is driven by the fakes.
TEST_F(NoteTest, NotesOfAnIssueAndTheStreamOfTheTable)
{
    const QString issue = addIssue("E-A", "Kapı");
    // created_at is given explicitly, so the expected order, newest first, does not hang on how
    // fast the rows are written.
    addNote(technician, "Eski", "issue_id, created_at", {issue.toUtf8(), "2026-01-01T00:00:00Z"});
    addNote(technician, "Yeni", "issue_id, created_at", {issue.toUtf8(), "2026-02-01T00:00:00Z"});
    // Belongs to no issue, so it must stay out of the list. It is also the third row that the
    // stream has to leave out later.
    addNote(otherTechnician, "Başkasının");
    QStringList titles;
    for (const TechnicianNote& n : test::waitFor(notes.getNotesByIssue(issue)))
        titles.append(n.title);
    EXPECT_EQ(titles, (QStringList{"Yeni", "Eski"}));
    EXPECT_TRUE(test::waitFor(notes.getNotesByIssue(addIssue("E-B", "Motor"))).isEmpty());

    // The service has registered its stream with the supervisor by the time it is constructed;
    // nothing is listening yet.
    ASSERT_TRUE(supervisor.registered.contains("technician_notes_stream"));
    // Held by a shared pointer, which the listener keeps too. It notes the length of each list
    // that arrives.
    auto lists = std::make_shared<QList<int>>();
    noteBackend.noteStream()->listen(nullptr, [lists](const QList<TechnicianNote>& l) { lists->append(int(l.size())); });
    switchTo(technician);
    // The table holds three notes, two of them the technician's, so the list that arrives has two.
    streams.deliver("technician_notes");
    EXPECT_EQ(*lists, QList<int>{2}) << "a technician's stream holds their own notes";
    // These rows are handed over in place of the table's. The second has nothing but an id and is
    // still listed, hence two again.
    streams.deliverRows("technician_notes", QJsonArray{QJsonObject{{"id", "n"}, {"technician_id", technician.id},
                                                                   {"title", "t"}},
                                                       QJsonObject{{"id", "m"}}});
    EXPECT_EQ(*lists, (QList<int>{2, 2})) << "a row without its columns is listed with their defaults";
    EXPECT_EQ(noteBackend.currentList().size(), 2);
    // A stream failure reaches the supervisor with the stream's name in front.
    streams.fail("technician_notes", "jwt expired");
    EXPECT_EQ(supervisor.errors, QStringList{"technician_notes_stream: jwt expired"});
}
