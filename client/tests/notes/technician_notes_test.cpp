// The technician's note screens over the demo firm: the list with its
// filters and completion marks, the detail, the editor and the agenda with
// its pull.
#include "notes_world.h"
#include "agenda_walk.h"
#include "support/small_screen_checks.h"

#include "components/agenda_calendar.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "screens/notes/note_kit.h"
#include "screens/notes/technician_agenda_screen.h"
#include "screens/notes/technician_notes_screen.h"
#include "services/interfaces/i_technician_note_service.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace notes_test;

namespace {

// Members are set up in the order they stand: the technician signs in first, then techId is read
// from that account. Swapping the two lines would read the id through a reference not yet bound.
// The constructors come from NotesWorld unchanged.
struct TechWorld : NotesWorld {
    using NotesWorld::NotesWorld;
    const DemoAccount& tech = signIn("technician");
    QString techId = idOf(tech);

    // Writes the row straight into the table, so the call counts of the notes function stay
    // untouched. The columns text has no leading comma and must name its columns in the same order
    // and number as values.
    QString addNote(const QString& title, const QByteArray& columns = {}, const backend::PgParams& values = {})
    {
        backend::PgParams params{techId.toUtf8(), title.toUtf8()};
        params.append(values);
        QByteArray placeholders;
        // $1 and $2 are the technician and the title, so the extra values start at $3. Two values
        // give ", $3, $4", and none leaves the statement with its two fixed columns.
        for (int i = 0; i < values.size(); ++i)
            placeholders += ", $" + QByteArray::number(i + 3);
        return text("INSERT INTO public.technician_notes (technician_id, title" + (columns.isEmpty() ? "" : ", " + columns) +
                        ") VALUES ($1::uuid, $2" + placeholders + ") RETURNING id::text",
                    params);
    }
    // Reads the row as it is stored now, with the column names as JSON keys, so a test can hand a
    // screen a current note or compare a note before and after a save.
    TechnicianNote note(const QString& id)
    {
        const QString row = text("SELECT to_jsonb(n)::text FROM public.technician_notes n WHERE id = $1::uuid", {id.toUtf8()});
        return TechnicianNote::fromJson(QJsonDocument::fromJson(row.toUtf8()).object());
    }
    // Waits for a bar to appear, as the message may come after the call that causes it. When the
    // wait ends without one the text is empty, so the caller's comparison fails instead of reading
    // through a null pointer.
    QString snack(QWidget* screen)
    {
        SnackBar* bar = nullptr;
        waitUntil([&] { return (bar = SnackBar::currentIn(screen)) != nullptr; });
        return bar ? bar->message() : QString();
    }
};

// Builds a note in memory only. The title doubles as the id, so titles within one list should
// differ. A larger createdDaysAgo means an older note, and a due day is set to 10:00 on the firm's
// clock.
TechnicianNote listNote(const QString& title, std::optional<QString> content, TechnicianNotePriority priority,
                        std::optional<QDate> due, int createdDaysAgo, bool completed = false)
{
    TechnicianNote n;
    n.id = title;
    n.title = title;
    n.content = std::move(content);
    n.priority = priority;
    if (due)
        n.dueDate = FirmTime::wallTime(*due, QTime(10, 0));
    n.createdAt = FirmTime::now().addDays(-createdDaysAgo);
    n.isCompleted = completed;
    return n;
}

// Keeps the order of the notes, so comparing the result checks the sorting as well as which notes
// are there.
QStringList titlesOf(const QList<TechnicianNote>& notes)
{
    QStringList titles;
    for (const TechnicianNote& n : notes)
        titles << n.title;
    return titles;
}

} // namespace

TEST(TechnicianNotesList, SortsFiltersAndCountsAsTheListPromises)
{
    // The notes were created 3, 1 and 2 days ago, so newest first reads armut, Çatı, Zeytin. armut
    // has neither content nor a due date, which makes it the edge case for the search and for both
    // due date orders.
    const QList<TechnicianNote> notes{
        listNote("Zeytin", "xAbx", TechnicianNotePriority::low, QDate(2026, 5, 3), 3),
        listNote("armut", std::nullopt, TechnicianNotePriority::urgent, std::nullopt, 1, true),
        listNote("Çatı", "tel", TechnicianNotePriority::high, QDate(2026, 5, 1), 2),
    };
    // By code unit Z (0x5A) comes before a (0x61) and Ç (0xC7) comes last, unlike a Turkish
    // alphabetical order. The search "ab" finds "xAbx", so case is ignored. An empty filter means
    // newest first with nothing left out.
    const struct {
        const char* name;
        NoteListFilter filter;
        QStringList titles;
    } cases[] = {
        {"newest first", {}, {"armut", "Çatı", "Zeytin"}},
        {"titles by code unit", {.sort = NoteSort::titleAsc}, {"Zeytin", "armut", "Çatı"}},
        {"due soonest, none last", {.sort = NoteSort::dueDateAsc}, {"Çatı", "Zeytin", "armut"}},
        {"due latest, none last", {.sort = NoteSort::dueDateDesc}, {"Zeytin", "Çatı", "armut"}},
        {"priority high to low", {.sort = NoteSort::priorityDesc}, {"armut", "Çatı", "Zeytin"}},
        {"content search", {.search = "ab"}, {"Zeytin"}},
        {"pending only", {.status = NoteStatusFilter::incomplete}, {"Çatı", "Zeytin"}},
        {"completed only", {.status = NoteStatusFilter::completed}, {"armut"}},
        {"priority chosen", {.priority = TechnicianNotePriority::high}, {"Çatı"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titlesOf(c.filter.apply(notes)), c.titles);
    }
    // Search, priority and category count one each, which makes 3. A sort order hides no note, so
    // on its own it leaves the count at 0.
    NoteListFilter three{.search = "a", .priority = TechnicianNotePriority::low, .category = TechnicianNoteCategory::issue};
    EXPECT_EQ(three.activeCount(), 3);
    EXPECT_EQ(NoteListFilter{.sort = NoteSort::titleDesc}.activeCount(), 0);
}

TEST(TechnicianNotesList, LoadsTogglesAndShowsFailures)
{
    TechWorld w;
    const QString late = w.addNote("Geciken kontrol", "content", {"Kapı sensörü"});
    // The due date is set in a second statement because it is an SQL expression, while addNote
    // passes its values as parameters. One hour before the server's now makes the note overdue.
    w.b.server.sql("UPDATE public.technician_notes SET due_date = now() - interval '1 hour' WHERE id = $1::uuid",
                   {late.toUtf8()});
    auto* screen = new TechnicianNotesScreen(w.techId, w.b.registry.get<ITechnicianNoteService>(), w.pageMaker(),
                                             ScreenContext::page(&w.b.registry));
    w.show(screen);
    waitUntil([&] { return !screen->isLoading(); });
    // With no filter set the list must show each stored note of the technician, those of the demo
    // firm included, so the expected number is asked from the database.
    EXPECT_EQ(screen->shownNotes().size(),
              w.count("SELECT count(*) FROM public.technician_notes WHERE technician_id = '" + w.techId.toUtf8() + "'"));
    w.shot(&w.navigator, "notes_list_small.png");

    // the completion mark completes, the list reloads
    const int row = int(titlesOf(screen->shownNotes()).indexOf("Geciken kontrol"));
    // indexOf gives -1 when the title is missing, and the test must stop before that is used as a
    // row.
    ASSERT_GE(row, 0);
    const QRect card = screen->listView()->cardRect(row);
    // The click goes to the list's viewport, 28 pixels left of and 26 below the card's top right
    // corner. This offset has to follow the completion mark if the card's layout changes.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, card.topRight() + QPoint(-28, 26));
    // The stored value turns true before the screen has read the list again, so the wait for the
    // database is followed by one for the reload.
    waitUntil([&] { return w.text("SELECT is_completed::text FROM public.technician_notes WHERE id = $1::uuid",
                                  {late.toUtf8()}) == "true"; });
    waitUntil([&] { return !screen->isLoading(); });

    // a refusal keeps the card and says why
    w.b.server.faults().failAction("technician-notes-operations", "markAsIncomplete", "Kayıt kilitli", 200);
    // The note is read fresh and is completed by now, so the toggle asks for markAsIncomplete, the
    // action set to fail. A copy from before the click would ask for the other action and miss the
    // fault.
    test::waitFor(screen->toggleCompletion(w.note(late)));
    EXPECT_EQ(w.snack(screen), "Hata: Failed to mark note as incomplete: Exception: Kayıt kilitli");
    // The refused change must not reach the table: the note is still completed.
    EXPECT_EQ(w.text("SELECT is_completed::text FROM public.technician_notes WHERE id = $1::uuid", {late.toUtf8()}), "true");

    // the search narrows; the empty view tells the two cases apart
    screen->searchField()->setText("yok-böyle-not");
    // Nothing is waited for after the text is set, so the search has to work at once on the notes
    // already loaded.
    EXPECT_TRUE(screen->shownNotes().isEmpty());
    EXPECT_EQ(screen->emptyText(), "Arama kriterlerinize uygun not bulunamadı.");
    // A search text counts as an active filter, which is why the badge shows although no other
    // filter is chosen.
    EXPECT_TRUE(screen->badge()->isVisibleTo(screen));
    // The reset has to empty the search field too, not only the filter behind it, or the field
    // would show a search that no longer applies.
    screen->resetFilters();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_FALSE(screen->resetButton()->isVisibleTo(screen));

    w.b.server.faults().failAction("technician-notes-operations", "getNotes", "Function down", 200);
    // A load still running is left to end first, so that the one started next is the one that
    // meets the fault.
    waitUntil([&] { return !screen->isLoading(); });
    test::waitFor(screen->loadNotes());
    // Both conditions are needed: the end of loading alone would also be true before the error has
    // arrived.
    waitUntil([&] { return !screen->isLoading() && !screen->errorText().isEmpty(); });
    EXPECT_EQ(screen->errorText(), "Failed to get technician notes: Exception: Function down");
    w.shot(&w.navigator, "notes_list_error_small.png");
}

TEST(NoteDetail, ShowsTheStoredDataAndChangesTheNote)
{
    TechWorld w;
    // Ten columns take ten values, $3 to $12. The values are picked for the detail's edge cases: a
    // colour with no label of its own, a warranty switched off and a repeat of every second week.
    const QString id = w.addNote(
        "Yirmi bir karakterli b", "content, add_to_agenda, scheduled_date, start_time, end_time, is_recurring, "
                                  "recurring_pattern, related_building_info, related_elevator_info, related_customer_info",
        {"", "true", "2026-05-02", "09:30", "11:00", "true", R"({"type": "weekly", "interval": 2})",
         R"({"name": "Moda Sitesi", "address": "Moda Cd. 1", "district": "Kadıköy", "city": "İstanbul"})",
         R"({"name": "A Blok", "capacity": 630, "label_color": "purple", "has_warranty": false, "include_in_maintenance": true})",
         R"({"company_name": "Moda Yönetim", "phone": "02160000000"})"});
    auto* detail = new NoteDetailScreen(w.note(id), w.techId, w.b.registry.get<EdgeFunctionService>(), w.pageMaker(),
                                        ScreenContext::page(&w.b.registry));
    // A stub lies under the detail so that there is a page to return to when the detail closes
    // itself.
    w.navigator.push(stubPage("TechnicianNotesScreen"));
    QVariant result;
    // The callback receives what the page is closed with. Until then result stays an invalid
    // QVariant, so a page that never closes cannot pass for one that returned true.
    w.navigator.push(detail, [&](const QVariant& r) { result = r; });
    w.navigator.QWidget::show();
    // Titles of up to 20 characters stay whole. This one has 22, so its first 17 are kept and
    // three dots bring it back to 20; the next has exactly 20 and is not cut.
    EXPECT_EQ(NoteDetailScreen::barTitle("Yirmi bir karakterli b"), "Yirmi bir karakte...");
    EXPECT_EQ(NoteDetailScreen::barTitle("Tam yirmi karakter!!"), "Tam yirmi karakter!!");
    // The note belongs to the signed-in technician and is still open, so all three entries are
    // offered, with edit first.
    EXPECT_EQ(detail->menuKeys(), (QStringList{"edit", "complete", "delete"}));
    QStringList rows;
    // The rows are read through their label and value properties, so a row widget has to keep its
    // object name and both properties for this check to find it.
    for (QWidget* r : detail->content()->findChildren<QWidget*>("noteInfoRow"))
        rows << r->property("label").toString() + "=" + r->property("value").toString();
    // Weekly with an interval of 2 reads "Her 2 haftada", the capacity 630 gains its unit, and the
    // colour "purple" falls back to "Bilinmiyor" instead of showing the raw word.
    for (const char* expected : {"Tekrarlama=Her 2 haftada", "Başlangıç Saati=09:30", "Kapasite=630 kg",
                                 "Etiket Rengi=Bilinmiyor", "Bakım Kapsamında=Evet", "Şirket=Moda Yönetim"})
        EXPECT_TRUE(rows.contains(expected)) << expected << " in " << rows.join(", ").toStdString();
    // The rows are joined so that the label is found wherever it stands. has_warranty is false, so
    // the warranty row is left out altogether; the completion row is missing because the note is
    // not completed.
    EXPECT_FALSE(rows.join(",").contains("Garanti Durumu"));
    EXPECT_FALSE(rows.join(",").contains("Tamamlanma"));
    w.shot(&w.navigator, "note_detail_small.png");

    // A pattern without a type counts as daily, and the type "yearly" gets the general text for a
    // special repeat.
    EXPECT_EQ(NoteDetailScreen::recurrenceText(QJsonObject{}), "Her gün");
    EXPECT_EQ(NoteDetailScreen::recurrenceText(QJsonObject{{"type", "yearly"}}), "Özel tekrarlama");
    // The end day itself no longer counts: a warranty ending tomorrow is active, one ending today
    // is not.
    EXPECT_TRUE(NoteDetailScreen::warrantyActive(FirmTime::today().addDays(1).toString(Qt::ISODate), FirmTime::now()));
    EXPECT_FALSE(NoteDetailScreen::warrantyActive(FirmTime::today().toString(Qt::ISODate), FirmTime::now()));

    // a refused delete without a text keeps the page and says so
    w.b.server.faults().failAction("technician-notes-operations", "deleteNote", "", 200);
    test::waitFor(detail->deleteNote());
    // The fault carries an empty message, so the part after "Exception: " is the detail's own
    // fallback text.
    EXPECT_EQ(w.snack(detail), "Not silinirken hata: Exception: Not silinemedi");
    EXPECT_EQ(w.navigator.top(), detail);
    w.b.server.faults().clearAll();
    test::waitFor(detail->toggleCompletion());
    // A successful toggle closes the detail with true, which tells the page below that the note
    // has changed.
    EXPECT_EQ(result, QVariant(true));
    EXPECT_EQ(w.text("SELECT is_completed::text FROM public.technician_notes WHERE id = $1::uuid", {id.toUtf8()}), "true");

    // another's note: no edit entry
    TechnicianNote managers = w.note(id);
    // Only the copy in memory changes its type; the stored row stays as it was. The type alone
    // decides here, since the technician is the same as before.
    managers.noteType = TechnicianNoteType::managerAssigned;
    NoteDetailScreen other(managers, w.techId, w.b.registry.get<EdgeFunctionService>(), {}, ScreenContext::page(&w.b.registry));
    EXPECT_EQ(other.menuKeys(), (QStringList{"complete", "delete"}));
}

// The backend stores a new note but its answer is lost on the way: the
// editor checks the same note again under its own key instead of telling
// the technician to try again, and the note is stored once.
TEST(NoteEditor, ANewNoteWhoseAnswerWasLostIsCheckedAndStoredOnce)
{
    TechWorld w(true);
    auto* editor = new CreateNoteScreen(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(),
                                        ScreenContext::page(&w.b.registry));
    w.navigator.push(stubPage("TechnicianNotesScreen"));
    QVariant result;
    w.navigator.push(editor, [&](const QVariant& r) { result = r; });
    w.navigator.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !editor->isLoading(); }));
    QTest::keyClicks(titleField(editor, "noteTitle"), "Kapi yaglamasi");
    // Set up only after the form has loaded, so the one answer that gets lost belongs to the save
    // and not to a request made while loading.
    w.b.held->loseAnswersTo("POST /functions/v1/technician-notes-operations", 1);
    QTest::mouseClick(test::named<BusyButton>(editor, "noteSave"), Qt::LeftButton);
    // The result becomes valid only when the editor closes. If it stays open, the failure prints
    // the message shown to the technician.
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); })) << w.snack(editor).toStdString();
    EXPECT_EQ(result, QVariant(true));
    // Read this together with the count of calls below: two requests reached the function, yet one
    // row exists, so the second was recognised as the same note.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.technician_notes WHERE title = 'Kapi yaglamasi'"), "1");
    EXPECT_EQ(w.b.calls("technician-notes-operations", "createNote"), 2) << "the lost one and its check";
}

TEST(NoteEditor, SavesNewAndEditedNotesWithTheirAgendaSettings)
{
    TechWorld w;
    auto* editor = new CreateNoteScreen(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(),
                                        ScreenContext::page(&w.b.registry));
    w.navigator.push(stubPage("TechnicianNotesScreen"));
    QVariant result;
    w.navigator.push(editor, [&](const QVariant& r) { result = r; });
    w.navigator.QWidget::show();
    waitUntil([&] { return !editor->isLoading(); });
    ASSERT_TRUE(editor->loadError().isEmpty()) << editor->loadError().toStdString();

    // a blank title is refused and nothing is sent
    titleField(editor, "noteTitle")->setText("   ");
    test::waitFor(editor->save());
    EXPECT_TRUE(lineNamed(editor, "noteTitleError")->isVisibleTo(editor));
    // No call was counted, so the blank title stops the save before any request. Three spaces
    // count as blank.
    EXPECT_EQ(w.b.calls("technician-notes-operations", "createNote"), 0);

    // the building's elevators follow the building
    const QString buildingA = w.text("SELECT b.id::text FROM public.buildings b WHERE b.primary_technician_id = $1::uuid "
                                     "AND EXISTS (SELECT 1 FROM public.elevators e WHERE e.building_id = b.id) ORDER BY b.name LIMIT 1",
                                     {w.techId.toUtf8()});
    editor->chooseBuilding(buildingA);
    // The query picks a building that has at least one elevator, so an empty list means the choice
    // did not load them. The check also guards first(), which needs a non-empty list.
    ASSERT_FALSE(editor->buildingElevators().isEmpty());
    editor->chooseElevator(editor->buildingElevators().first().id);
    EXPECT_TRUE(editor->noteBody()["relatedElevatorInfo"].isObject());
    // Taking the building away must clear the elevator and its copied details as well, or the note
    // would name an elevator without its building.
    editor->chooseBuilding(std::nullopt);
    EXPECT_TRUE(editor->noteBody()["elevatorId"].isNull());
    EXPECT_TRUE(editor->noteBody()["relatedElevatorInfo"].isNull());

    // The spaces around the title are trimmed on saving; the later queries find the note by the
    // bare title.
    titleField(editor, "noteTitle")->setText("  Yağlama  ");
    agendaOf(editor)->setAgenda(true); // on the agenda, but no day chosen
    // A text that is no number leaves the interval at 1, so a repeat keeps a usable step.
    agendaOf(editor)->setIntervalText("iki");
    EXPECT_EQ(agendaOf(editor)->interval, 1);
    w.shot(&w.navigator, "note_editor_small.png");
    test::waitFor(editor->save());
    EXPECT_EQ(result, QVariant(true));
    // The shared end of the queries below. It finds the note by title, so no other note in this
    // world may have the same one.
    const QByteArray stored = "FROM public.technician_notes WHERE title = 'Yağlama'";
    EXPECT_EQ(w.text("SELECT add_to_agenda::text " + stored), "true");
    // A day that was never chosen is stored as NULL, not filled in with today. coalesce turns it
    // into a word that can be told apart from an empty text.
    EXPECT_EQ(w.text("SELECT coalesce(scheduled_date::text, 'none') " + stored), "none");
    EXPECT_EQ(w.text("SELECT content " + stored), "");

    // an edit off the agenda: today's date, all day; the start time stays as stored
    const QString id = w.text("SELECT id::text " + stored);
    // The start time and the reminder are set in the table, as the editor above set neither. They
    // give the edit something it has to carry through unchanged.
    w.b.server.sql("UPDATE public.technician_notes SET start_time = '07:15', reminder_datetime = now() WHERE id = $1::uuid",
                   {id.toUtf8()});
    // Read after the update, so it holds the new start time and reminder. It is both the note
    // being edited and the measure for the reminder at the end.
    const TechnicianNote before = w.note(id);
    CreateNoteScreen edit(w.techId, before, w.b.registry.get<EdgeFunctionService>(), ScreenContext::page(&w.b.registry));
    waitUntil([&] { return !edit.isLoading(); });
    EXPECT_EQ(edit.noteBody()["startTime"], "07:15");
    // The reminder is sent in UTC, marked by the Z. Sent without a zone, the moment could shift on
    // its way through the backend.
    EXPECT_TRUE(edit.noteBody()["reminderDateTime"].toString().endsWith("Z"));
    agendaOf(&edit)->setAgenda(false);
    test::waitFor(edit.save());
    // The same note had no date before, so today's date was put in by this save.
    EXPECT_EQ(w.text("SELECT scheduled_date::text " + stored), FirmTime::today().toString(Qt::ISODate));
    EXPECT_EQ(w.text("SELECT is_all_day::text " + stored), "true");
    EXPECT_EQ(w.note(id).reminderDateTime, before.reminderDateTime);

    // a failed load offers a retry that loads again
    w.b.server.faults().failAction("building-operations", "getActiveBuildingsByTechnician", "", 200);
    CreateNoteScreen broken(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(), ScreenContext::page(&w.b.registry));
    waitUntil([&] { return !broken.isLoading(); });
    // The fault has no text of its own, so the message after "Exception: " is the fallback for the
    // buildings.
    EXPECT_EQ(broken.loadError(), "Veriler yüklenirken hata oluştu: Exception: Buildings could not be loaded");
    w.b.server.faults().clearAll();
    // The same screen loads again once the fault is gone, and a success has to wipe the earlier
    // error.
    test::waitFor(broken.loadData());
    EXPECT_TRUE(broken.loadError().isEmpty());
}

// The new-note form on the phone: nothing past its width, the agenda's day
// and time buttons drawn with their texts, and the wheel over a drop-down
// that has no focus scrolls the form and leaves the choice as it was.
TEST(NoteEditor, FitsThePhoneShowsItsDateButtonsAndTheWheelScrollsPastItsDropDowns)
{
    TechWorld w;
    // The width is set before the pages are pushed and shown, so the form is laid out at the
    // phone's width from the start.
    w.navigator.resize(smallscreen::kWidth, 700);
    auto* editor = new CreateNoteScreen(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(),
                                        ScreenContext::page(&w.b.registry));
    w.navigator.push(stubPage("TechnicianNotesScreen"));
    w.navigator.push(editor);
    w.navigator.QWidget::show();
    w.navigator.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the second half of this test
    // depends on the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.navigator));
    waitUntil([&] { return !editor->isLoading(); });
    agendaOf(editor)->setAgenda(true);
    // The agenda is on and not all day, so the day button and both time buttons are on show. The
    // width is checked after this, which includes these rows.
    agendaOf(editor)->setAllDay(false);
    EXPECT_TRUE(smallscreen::fitsItsWidth(&w.navigator));
    for (const char* button : {"plannedDay", "startTime", "endTime"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(smallscreen::drawsItsText(test::named<QPushButton>(editor, button)));
    }
    w.shot(&w.navigator, "note_editor_agenda_small.png");

    auto* priority = test::named<QComboBox>(editor, "notePriority");
    auto* scroll = priority->parentWidget();
    // The form's scroll area is found by climbing from the drop-down, however many containers lie
    // between them. The climb ends at null if there is none.
    while (scroll && !qobject_cast<QScrollArea*>(scroll))
        scroll = scroll->parentWidget();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = static_cast<QScrollArea*>(scroll)->verticalScrollBar();
    // With nothing to scroll the bar could never move, and the check after the wheel would fail
    // for the wrong reason.
    ASSERT_GT(bar->maximum(), 0) << "the form is taller than the phone";
    bar->setValue(0);
    const int chosen = priority->currentIndex();
    // Moves the focus to the editor, since the first wheel event must meet a drop-down without it.
    editor->setFocus();
    const QPoint over = priority->rect().center();
    // An angle of -120 is one notch of a usual mouse wheel, turned down. There is no pixel
    // distance, as with a plain wheel.
    QWheelEvent wheel(QPointF(over), QPointF(priority->mapToGlobal(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the result can be read on the next line. When the drop-down
    // ignores the event, Qt passes it on to the parents until the scroll area takes it.
    QApplication::sendEvent(priority, &wheel);
    EXPECT_EQ(priority->currentIndex(), chosen) << "the priority changed under the wheel";
    EXPECT_GT(bar->value(), 0) << "the form did not scroll";
    // with the focus on it, the drop-down takes the wheel as its own
    priority->setFocus();
    ASSERT_TRUE(priority->hasFocus());
    QWheelEvent again(QPointF(over), QPointF(priority->mapToGlobal(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(priority, &again);
    // One notch down picks the next entry, so this holds only while the form's first choice is not
    // the last one in the list.
    EXPECT_NE(priority->currentIndex(), chosen);
}

TEST(TechnicianAgenda, ShowsTheDaysItemsFiltersAndDeletes)
{
    TechWorld w;
    const QDate day = FirmTime::today().addDays(2);
    // The content has 76 characters, one more than the preview shows, and category and priority
    // match the filter set further down.
    const QString issueNote = w.addNote("Acil arıza", "add_to_agenda, scheduled_date, category, priority, content",
                                        {"true", day.toString(Qt::ISODate).toUtf8(), "issue", "urgent", QByteArray(76, 'x')});
    w.addNote("Yağ kontrolü", "add_to_agenda, scheduled_date, start_time", {"true", day.toString(Qt::ISODate).toUtf8(), "09:30:00"});
    // Same day but off the agenda: it must appear neither in the day's list nor as a dot.
    w.addNote("Ajandasız", "add_to_agenda, scheduled_date", {"false", day.toString(Qt::ISODate).toUtf8()});
    auto* agenda = new TechnicianAgendaScreen(w.techId, w.b.registry.get<EdgeFunctionService>(), w.pageMaker(),
                                              ScreenContext::page(&w.b.registry));
    w.show(agenda);
    waitUntil([&] { return !agenda->isLoading(); });
    ASSERT_TRUE(agenda->errorMessage().isEmpty()) << agenda->errorMessage().toStdString();
    // The window runs from 30 days before to 90 days after the given day: 15 June 2025 gives 16
    // May and 13 September.
    const NoteKit::Window window = NoteKit::agendaWindow(FirmTime::wallTime(QDate(2025, 6, 15), QTime(12, 0)));
    EXPECT_EQ(window.startDate, "2025-05-16");
    EXPECT_EQ(window.endDate, "2025-09-13");

    agenda->selectDay(day);
    // The note without a start time stands before the one at 09:30.
    EXPECT_EQ(titlesOf(agenda->dayNotes()), (QStringList{"Acil arıza", "Yağ kontrolü"}));
    EXPECT_EQ(agenda->calendar()->dotsOn(day), 2);
    // The stored seconds are dropped, and a note without a start time reads "Tüm gün".
    EXPECT_EQ(TechnicianAgendaScreen::startText(agenda->dayNotes()[1]), "09:30");
    EXPECT_EQ(TechnicianAgendaScreen::startText(agenda->dayNotes()[0]), "Tüm gün");
    EXPECT_EQ(TechnicianAgendaScreen::contentPreview(QString(75, 'y')), QString(75, 'y'));
    EXPECT_EQ(TechnicianAgendaScreen::contentPreview(QString(76, 'y')), QString(75, 'y') + "...");
    w.shot(&w.navigator, "agenda_small.png");

    // Values within one group are alternatives: high or urgent passes. The chip counts the chosen
    // values, so it shows 2 although only one note matches.
    agenda->setFilters({.categories = {TechnicianNoteCategory::issue},
                        .priorities = {TechnicianNotePriority::high, TechnicianNotePriority::urgent}});
    EXPECT_EQ(titlesOf(agenda->dayNotes()), QStringList{"Acil arıza"});
    EXPECT_EQ(agenda->chip(1)->text(), "Öncelik (2)");
    EXPECT_EQ(agenda->calendar()->dotsOn(day), 2); // the dots come from every loaded note

    w.b.server.faults().failAction("technician-notes-operations", "deleteNote", "Kilitli", 200);
    test::waitFor(agenda->deleteNote(issueNote));
    EXPECT_EQ(w.snack(agenda), "Not silinirken hata: Exception: Kilitli");
    EXPECT_EQ(agenda->dayNotes().size(), 1);
    w.b.server.faults().clearAll();
    test::waitFor(agenda->deleteNote(issueNote));
    // The filter is still set, so "Yağ kontrolü" stays hidden and the day looks empty once the
    // matching note is gone.
    EXPECT_TRUE(agenda->dayNotes().isEmpty());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE id = '" + issueNote.toUtf8() + "'"), 0);

    w.b.server.faults().failAction("technician-notes-operations", "getAgendaNotes", "", 200);
    test::waitFor(agenda->loadData());
    EXPECT_EQ(agenda->errorMessage(), "Veri yüklenirken hata oluştu: Exception: Notlar yüklenemedi");
    w.b.server.faults().clearAll();
    test::waitFor(agenda->loadData());
    EXPECT_TRUE(agenda->errorMessage().isEmpty());
    // The 1 is "Yağ kontrolü" and the query counts the technician's other agenda notes. It has no
    // date limit, so it agrees only while those notes lie within the days the screen loads.
    EXPECT_EQ(agenda->loadedNotes().size(), 1 + w.count("SELECT count(*) FROM public.technician_notes WHERE technician_id = '" +
                                                        w.techId.toUtf8() + "' AND add_to_agenda AND title <> 'Yağ kontrolü'"));
}

// The technician's agenda opens on the firm's today's month with no format
// button; a day on the next month's page is chosen by the arrow and its click,
// and paging back moves only the page, at the days where months, years and a
// leap day end.
TEST(TechnicianAgenda, TheCalendarPagesToTheChosenDayAtMonthAndYearEnds)
{
    TechWorld w;
    bool shots = true;
    for (const QDate& today : agendaDays()) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // The fixed time must exist before the screen is built, because the calendar takes its
        // today from it. It lasts for one pass of the loop.
        FirmTime::FixedNow clock(FirmTime::wallTime(today, QTime(10, 0)));
        // Three days on is what crosses the ends: 30 December, for example, would lead to 2
        // January and so to another month and year.
        const QDate day = today.addDays(3);
        const QByteArray dayText = day.toString(Qt::ISODate).toUtf8();
        w.addNote("Haftanın işi", "add_to_agenda, scheduled_date", {"true", dayText});
        auto* agenda = new TechnicianAgendaScreen(w.techId, w.b.registry.get<EdgeFunctionService>(), w.pageMaker(),
                                                  ScreenContext::page(&w.b.registry));
        w.show(agenda);
        waitUntil([&] { return !agenda->isLoading(); });
        ASSERT_TRUE(agenda->errorMessage().isEmpty()) << agenda->errorMessage().toStdString();
        AgendaCalendar* calendar = agenda->calendar();
        EXPECT_FALSE(calendar->formatButton() && calendar->formatButton()->isVisible());
        EXPECT_EQ(calendar->selectedDate(), today);
        EXPECT_EQ(agenda->selectedDay(), today);
        EXPECT_EQ(calendar->yearShown(), today.year());
        EXPECT_EQ(calendar->monthShown(), today.month());

        chooseDay(calendar, day);
        EXPECT_EQ(agenda->selectedDay(), day);
        EXPECT_EQ(calendar->yearShown(), day.year());
        EXPECT_EQ(calendar->monthShown(), day.month());
        // All passes share one world and the demo firm may have notes on the same day, so the
        // number is asked from the database. The calendar draws at most kMaxDots of them.
        const int onDay = int(w.count("SELECT count(*) FROM public.technician_notes WHERE add_to_agenda AND technician_id = '" +
                                      w.techId.toUtf8() + "' AND scheduled_date = '" + dayText + "'"));
        EXPECT_EQ(calendar->dotsOn(day), qMin(onDay, AgendaCalendar::kMaxDots));
        EXPECT_TRUE(titlesOf(agenda->dayNotes()).contains("Haftanın işi"));
        if (shots)
            w.shot(&w.navigator, "agenda_small_chosen_day.png");
        shots = false;
        // the arrow back shows the page before and keeps the chosen day's list
        QTest::mouseClick(calendarArrow(calendar, false), Qt::LeftButton);
        // Counted from the first of the month, so a day such as the 31st cannot be shortened on
        // the way. From January this leads to December of the year before.
        const QDate before = QDate(day.year(), day.month(), 1).addMonths(-1);
        EXPECT_EQ(calendar->yearShown(), before.year());
        EXPECT_EQ(calendar->monthShown(), before.month());
        EXPECT_EQ(agenda->selectedDay(), day);
        EXPECT_TRUE(titlesOf(agenda->dayNotes()).contains("Haftanın işi"));
        // Takes this pass's screen away before the next day's screen is shown.
        w.navigator.pop();
    }
}

TEST(TechnicianAgenda, PullingTheContentReloadsQuietly)
{
    // The pull reads the agenda again without the loading or error view; the
    // read answers only after the indicator's shortest turn, so a turn that
    // ignored the reload ends first.
    const struct {
        const char* name;
        const char* refusal; // none: the read succeeds
    } cases[] = {{"a note planned meanwhile", nullptr}, {"a refused read", "Kilitli"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, so neither the added note nor the fault reaches the other one.
        TechWorld w;
        auto* agenda = new TechnicianAgendaScreen(w.techId, w.b.registry.get<EdgeFunctionService>(), w.pageMaker(),
                                                  ScreenContext::page(&w.b.registry));
        w.show(agenda);
        ASSERT_TRUE(waitUntil([&] { return !agenda->isLoading(); }));
        ASSERT_TRUE(agenda->errorMessage().isEmpty()) << agenda->errorMessage().toStdString();
        auto* pull = agenda->findChild<PullToRefresh*>();
        ASSERT_TRUE(pull);
        const qsizetype before = agenda->loadedNotes().size();
        // Added behind the screen's back and after the count was taken, so only a new read can
        // bring it in. Today lies within the agenda's window.
        w.addNote("Yeni plan", "add_to_agenda, scheduled_date", {"true", FirmTime::today().toString(Qt::ISODate).toUtf8()});
        if (c.refusal)
            w.b.server.faults().failAction("technician-notes-operations", "getAgendaNotes", c.refusal, 200);
        else
            w.b.server.faults().delayAction("technician-notes-operations", "getAgendaNotes",
                                            std::chrono::milliseconds(3 * PullToRefresh::kShortestSpinMs));
        // No list can have this size, so if the finish is never reported the comparison below
        // fails.
        qsizetype atFinish = -1;
        bool contentShown = false;
        // pressed in the content's margin: the calendar's own buttons stay out of it
        const uitest::PullOutcome pulled = uitest::pullToRefresh(
            pull->host(),
            [&] {
                // Taken at the moment the indicator ends. Reading the size later would also pass
                // if the notes arrived after the turn was over.
                atFinish = agenda->loadedNotes().size();
                contentShown = pull->host()->isVisible();
            },
            QPoint(6, 24));
        EXPECT_TRUE(pulled.started);
        EXPECT_TRUE(pulled.finished);
        EXPECT_TRUE(contentShown) << "the content view stays";
        EXPECT_FALSE(agenda->isLoading());
        EXPECT_TRUE(agenda->errorMessage().isEmpty());
        if (c.refusal) {
            // A refused read leaves the notes already loaded in place, and its reason goes to the
            // snack bar while errorMessage stays empty.
            EXPECT_EQ(atFinish, before);
            EXPECT_EQ(w.snack(agenda), QStringLiteral("Yenileme hatası: Exception: ") + c.refusal);
        } else {
            EXPECT_EQ(atFinish, before + 1);
        }
        w.b.server.faults().clearAll();
    }
}

// The note's photo buttons take only photos: a sound one is uploaded and
// kept, a file that is no photo, a broken one or an empty one is refused
// with its reason and never uploaded.
TEST(NoteEditor, APhotoIsTakenOnlyWhenItOpens)
{
    using test::BrokenPhoto;
    TechWorld w;
    QTemporaryDir dir;
    test::OneFilePicker picker;
    auto* editor = new CreateNoteScreen(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(),
                                        ScreenContext::page(&w.b.registry));
    w.navigator.push(editor);
    w.navigator.QWidget::show();
    waitUntil([&] { return !editor->isLoading(); });
    // Finds a button by its visible text and gives null if there is none. The cast on the last
    // line is needed because a lambda's returns must all have the same type.
    const auto button = [&](const char* text) {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    // photos is the number held after the pass, not the number added by it: the first pick adds
    // one and the three refused ones leave it at 1.
    const struct {
        const char* button;
        QString path;
        const char* shown;
        int photos;
    } cases[] = {
        {"Galeri", test::writePhoto(dir.filePath("pano.jpg")), "Fotoğraf başarıyla eklendi", 1},
        {"Galeri", test::writeBrokenPhoto(dir.filePath("teklif.jpg"), BrokenPhoto::pdfNamedJpeg),
         "Fotoğraf seçme hatası: Seçilen dosya bir fotoğraf değil.", 1},
        {"Kamera", test::writeBrokenPhoto(dir.filePath("yarim.jpg"), BrokenPhoto::cutJpeg),
         "Fotoğraf seçme hatası: Seçilen fotoğraf bozuk, açılamıyor.", 1},
        {"Galeri", test::writeBrokenPhoto(dir.filePath("bos.jpg"), BrokenPhoto::empty),
         "Fotoğraf seçme hatası: Seçilen dosya boş.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        picker.path = c.path;
        // The bar of the pass before has to go first, or the wait below would end at once on the
        // old message.
        if (SnackBar* bar = SnackBar::currentIn(editor))
            bar->dismiss();
        ASSERT_TRUE(button(c.button));
        button(c.button)->click();
        ASSERT_TRUE(waitUntil([&] { return SnackBar::currentIn(editor) != nullptr; }));
        EXPECT_EQ(SnackBar::currentIn(editor)->message(), QString::fromUtf8(c.shown));
        EXPECT_EQ(editor->photos().size(), c.photos);
    }
    // Four picks, one upload: the three refused files were stopped before any request.
    EXPECT_EQ(w.b.calls("photo-operations", "uploadIssuePhoto"), 1);
}

// The agenda and the list open the same note pages: the round add button the
// editor, an item the detail, each for the signed-in technician; coming back
// reads the notes again (the agenda after an editor only when it saved).
TEST(TechnicianNotePages, TheAddButtonAndAnItemOpenThePagesAndTheReturnReloads)
{
    enum class Kind { agenda, list };
    for (const Kind kind : {Kind::agenda, Kind::list}) {
        SCOPED_TRACE(kind == Kind::agenda ? "agenda" : "list");
        TechWorld w;
        const QByteArray today = FirmTime::today().toString(Qt::ISODate).toUtf8();
        const QString id = w.addNote("Kapı kontrolü", "add_to_agenda, scheduled_date", {"true", today});
        // Exactly one of these two gets set, and screen points to the same object. The helpers
        // below use agenda being null to tell which page is tested.
        TechnicianAgendaScreen* agenda = nullptr;
        TechnicianNotesScreen* list = nullptr;
        Screen* screen = nullptr;
        if (kind == Kind::agenda)
            screen = agenda = new TechnicianAgendaScreen(w.techId, w.b.registry.get<EdgeFunctionService>(), w.pageMaker(),
                                                         ScreenContext::page(&w.b.registry));
        else
            screen = list = new TechnicianNotesScreen(w.techId, w.b.registry.get<ITechnicianNoteService>(), w.pageMaker(),
                                                      ScreenContext::page(&w.b.registry));
        const auto loading = [&] { return agenda ? agenda->isLoading() : list->isLoading(); };
        const auto loadedTitles = [&] { return titlesOf(agenda ? agenda->loadedNotes() : list->shownNotes()); };
        w.show(screen);
        waitUntil([&] { return !loading(); });
        ASSERT_TRUE(loadedTitles().contains("Kapı kontrolü"));

        auto* add = screen->findChild<QToolButton*>(kind == Kind::agenda ? "agendaAddButton" : "notesAddButton");
        ASSERT_NE(add, nullptr);
        // QRect's right() is the last pixel inside, hence the extra 1: on a screen 400 wide a
        // button ending at 383 leaves 16.
        EXPECT_EQ(screen->width() - add->geometry().right() - 1, 16);
        EXPECT_EQ(screen->height() - add->geometry().bottom() - 1, 16);

        // an item: the detail of that note
        if (agenda) {
            // This takes the first item of the day, so the note added above has to be that one;
            // its id is compared below.
            QWidget* item = agenda->dayList()->findChild<QWidget*>("agendaItem");
            ASSERT_NE(item, nullptr);
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(20, 20));
        } else {
            const QRect card = list->listView()->cardRect(int(loadedTitles().indexOf("Kapı kontrolü")));
            QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(20, 20));
        }
        // value() gives an empty text when nothing was pushed, so the check fails cleanly instead
        // of reading outside the list.
        ASSERT_EQ(w.pushed.value(w.pushed.size() - 1), "NoteDetailScreen");
        EXPECT_EQ(w.pushedArgs.last().value("technicianId").toString(), w.techId);
        EXPECT_EQ(NavigationRecords::unwrap<TechnicianNote>(w.pushedArgs.last().value("note"))->id, id);
        // Added while the detail covers the page, so only a read on the return can show it. pop()
        // hands back no result, and the page must read again all the same.
        w.addNote("Detaydan sonra", "add_to_agenda, scheduled_date", {"true", today});
        w.navigator.pop();
        waitUntil([&] { return loadedTitles().contains("Detaydan sonra") && !loading(); });
        EXPECT_TRUE(loadedTitles().contains("Detaydan sonra"));

        // the add button: the editor of a new note
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_EQ(w.pushed.value(w.pushed.size() - 1), "CreateNoteScreen");
        EXPECT_EQ(w.pushedArgs.last().value("technicianId").toString(), w.techId);
        // Without a note among its arguments the editor starts a new one instead of changing an
        // existing one.
        EXPECT_FALSE(w.pushedArgs.last().contains("note"));
        w.addNote("Editörden sonra", "add_to_agenda, scheduled_date", {"true", today});
        // Closes with true, the result the editor gives after a save. The agenda needs it here,
        // unlike on the return from the detail.
        w.navigator.pop(true);
        waitUntil([&] { return loadedTitles().contains("Editörden sonra") && !loading(); });
        EXPECT_TRUE(loadedTitles().contains("Editörden sonra"));
    }
}
