// The managers' note screens over the demo firm: the launcher, the view of
// the technicians' notes and agenda, and the assignment form.
#include <QToolButton>
#include "notes_world.h"
#include "agenda_walk.h"

#include "components/agenda_calendar.h"
#include "components/busy_button.h"
#include "layouts/snack_bar.h"
#include "providers/route_provider.h"
#include "screens/notes/create_note_screen.h"
#include "screens/notes/manager_note_assignment_screen.h"
#include "screens/notes/manager_technician_notes_view_screen.h"
#include "screens/notes/note_kit.h"
#include "screens/notes/note_modules_screen.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_user_service.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "utils/firm_time.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace notes_test;

namespace {

// Fixture for the managers' note screens: it signs a manager in and looks up two different
// technicians, so that tests can tell one person's notes from another's. The tests build a screen
// either for the desktop, where it works with the routes, or as a page on the navigator, wait
// until its loading flags clear, drive it through its methods and widgets, and compare the outcome
// with the database.
struct ManagerWorld : NotesWorld {
    const DemoAccount& manager = signIn("manager");
    QString managerId = idOf(manager);
    QString techId = idOf(account("technician"));
    QString otherTechId = idOf(account("technician", 1));

    // Collects the services from the registry in the order of the fields of Deps. The sign-in
    // state is a callback holding the given value, so passing false makes the form see nobody
    // signed in while the world's manager still is.
    ManagerNoteAssignmentScreen::Deps deps(bool signedIn = true)
    {
        return {&b.registry.get<IUserService>(), &b.registry.get<IBuildingService>(), &b.registry.get<IElevatorService>(),
                &b.registry.get<EdgeFunctionService>(), [signedIn] { return signedIn; }};
    }
    // Waits for a message bar to appear and returns its text. If none comes, the empty string
    // makes the caller's comparison fail instead of a null pointer being used.
    QString snack(QWidget* screen)
    {
        SnackBar* bar = nullptr;
        waitUntil([&] { return (bar = SnackBar::currentIn(screen)) != nullptr; });
        return bar ? bar->message() : QString();
    }
};

} // namespace

TEST(NoteModules, EntriesNavigateOnTheDesktopAndPushOnSmallScreens)
{
    ManagerWorld w;
    NoteModulesScreen desktop(ScreenContext::desktopScreen(&w.routes, ManagerRoute::noteModules, &w.b.registry));
    desktop.resize(1000, 500);
    const struct {
        int entry;
        ManagerRoute route;
    } cases[] = {{0, ManagerRoute::noteAssignment}, {1, ManagerRoute::noteHistory}, {2, ManagerRoute::noteReports}};
    // On the desktop an entry changes the current route and pushes no page, so the same screen
    // object can open all three in turn.
    for (const auto& c : cases) {
        desktop.openEntry(c.entry);
        EXPECT_EQ(w.routes.currentRoute(), c.route);
    }
    w.shot(&desktop, "note_modules_desktop.png");

    QStringList pushed;
    // The second argument stands in for the page factory: it records the requested name and
    // returns a stub, so the real assignment form is not built here.
    auto* page = new NoteModulesScreen(ScreenContext::page(&w.b.registry), [&](const QString& screen) {
        pushed << screen;
        return stubPage(screen);
    });
    w.show(page);
    page->openEntry(0);
    EXPECT_EQ(pushed, QStringList{"ManagerNoteAssignmentScreen"});
    w.navigator.pop(true);
    // The launcher being on top again shows that the entry was laid over it and did not replace
    // it.
    EXPECT_EQ(w.navigator.top(), page);
    w.shot(&w.navigator, "note_modules_small.png");
}

TEST(ManagerNotesView, ReadsOneTechniciansNotesAndEveryAgenda)
{
    ManagerWorld w;
    const QDate day = FirmTime::today().addDays(3);
    // Three agenda notes on one day: an open one of the first technician with a due date already
    // past, and an open and a completed one of the second. The day list is expected to hold the
    // two open ones.
    w.b.server.sql("INSERT INTO public.technician_notes (technician_id, title, content, add_to_agenda, scheduled_date, "
                   "due_date, is_completed) VALUES ($1::uuid, 'Birinci ajanda', 'Uzun içerik tam gösterilir', true, $3::date, "
                   "now() - interval '1 day', false), ($2::uuid, 'İkinci ajanda', NULL, true, $3::date, NULL, false), "
                   "($2::uuid, 'Biten ajanda', NULL, true, $3::date, NULL, true)",
                   {w.techId.toUtf8(), w.otherTechId.toUtf8(), day.toString(Qt::ISODate).toUtf8()});
    auto* view = new ManagerTechnicianNotesViewScreen(w.b.registry.get<EdgeFunctionService>(),
                                                      ScreenContext::desktopScreen(&w.routes, ManagerRoute::noteHistory, &w.b.registry));
    view->resize(1100, 800);
    view->show();
    // The technicians and the notes have separate loading flags, and both must clear before the
    // lists are compared.
    waitUntil([&] { return !view->isLoadingTechnicians() && !view->isLoading(); });
    ASSERT_TRUE(view->errorMessage().isEmpty()) << view->errorMessage().toStdString();
    EXPECT_EQ(view->technicians().size(), w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active"));

    // The box keeps the technician's id as item data. findData returns -1 when it is absent, hence
    // the check before the index is used.
    const int index = view->technicianBox()->findData(w.techId);
    ASSERT_GE(index, 0);
    view->chooseTechnician(index);
    // The check for a non-empty list keeps the wait from ending before the chosen technician's
    // notes have arrived.
    waitUntil([&] { return !view->isLoading() && !view->technicianNotes().isEmpty(); });
    EXPECT_EQ(view->technicianNotes().size(),
              w.count("SELECT count(*) FROM public.technician_notes WHERE technician_id = '" + w.techId.toUtf8() + "'"));
    w.shot(view, "notes_view_notes_desktop.png");

    view->tabs()->setCurrentIndex(1);
    view->selectDay(day);
    QStringList titles;
    for (const TechnicianNote& n : view->dayNotes())
        titles << view->technicianName(n.technicianId) + " - " + n.title;
    // Notes of both technicians appear although one was chosen on the first tab, so that choice
    // does not narrow the agenda. The completed note is missing, and the calendar's dots count the
    // same two.
    EXPECT_EQ(titles, (QStringList{"Ahmet Kaya - Birinci ajanda", view->technicianName(w.otherTechId) + " - İkinci ajanda"}));
    EXPECT_EQ(view->calendar()->dotsOn(day), 2);
    // An id that belongs to no technician gets a fallback name instead of an empty one.
    EXPECT_EQ(view->technicianName("00000000-0000-4000-8000-000000000000"), "Bilinmeyen Teknisyen");
    // The word occurs in the content of the first note and not in its title, and with a capital
    // letter, so the search must cover the content and ignore case.
    view->searchField()->setText("uzun");
    EXPECT_EQ(view->dayNotes().size(), 1);
    view->searchField()->clear();
    EXPECT_EQ(view->dayNotes().size(), 2);
    w.shot(view, "notes_view_agenda_desktop.png");

    // a failed agenda load: the retry brings the agenda back too
    w.b.server.faults().failAction("technician-notes-operations", "getManagerAgendaNotes", "", 200);
    test::waitFor(view->loadAgendaNotes());
    EXPECT_EQ(view->errorMessage(), "Ajanda notları yüklenirken hata oluştu: Exception: Ajanda notları yüklenemedi");
    // The fault has to go before the retry, or the retry would meet it again.
    w.b.server.faults().clearAll();
    view->retry();
    // Waits for the message to go as well as both flags, since the flags may still be clear at the
    // moment the retry is called.
    waitUntil([&] { return view->errorMessage().isEmpty() && !view->isLoading() && !view->isLoadingTechnicians(); });
    EXPECT_EQ(view->dayNotes().size(), 2);

    auto* small = new ManagerTechnicianNotesViewScreen(w.b.registry.get<EdgeFunctionService>(), ScreenContext::page(&w.b.registry));
    w.show(small);
    waitUntil([&] { return !small->isLoadingTechnicians() && !small->isLoading(); });
    w.shot(&w.navigator, "notes_view_small.png");
    // This view was never pushed onto the navigator and has no parent, so the test deletes it
    // itself.
    delete view;
}

// Each press of the format button moves to the format it names, and the
// arrows page by what is shown; the selected day's week stays in view at the
// dates where weeks cross months, years and a leap day.
TEST(ManagerNotesView, TheAgendaCalendarShowsAMonthTwoWeeksOrAWeek)
{
    ManagerWorld w;
    // Pictures are taken for the first date alone; the later rounds would write to the same file
    // names.
    bool shots = true;
    for (const QDate& today : agendaDays()) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // The clock must be fixed before the view is built, because the calendar starts on today's
        // date, as checked below.
        FirmTime::FixedNow clock(FirmTime::wallTime(today, QTime(10, 0)));
        const QDate day = today.addDays(3);
        // The world is shared by all rounds, so these notes pile up in the table from one date to
        // the next.
        w.b.server.sql("INSERT INTO public.technician_notes (technician_id, title, add_to_agenda, scheduled_date, is_completed) "
                       "VALUES ($1::uuid, 'Haftanın işi', true, $2::date, false)",
                       {w.techId.toUtf8(), day.toString(Qt::ISODate).toUtf8()});
        auto* view = new ManagerTechnicianNotesViewScreen(
            w.b.registry.get<EdgeFunctionService>(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::noteHistory, &w.b.registry));
        view->resize(1100, 800);
        view->show();
        waitUntil([&] { return !view->isLoadingTechnicians() && !view->isLoading(); });
        view->tabs()->setCurrentIndex(1);
        AgendaCalendar* calendar = view->calendar();
        EXPECT_EQ(calendar->selectedDate(), today);
        // the day three days on may be on next month's page, as the user finds it
        chooseDay(calendar, day);
        // Counted from the table and not assumed to be 1, because the day may already hold open
        // agenda notes from the demo firm or an earlier round.
        const int onDay = w.count("SELECT count(*) FROM public.technician_notes WHERE add_to_agenda AND NOT is_completed "
                                  "AND scheduled_date = '" + day.toString(Qt::ISODate).toUtf8() + "'");
        EXPECT_EQ(view->dayNotes().size(), onDay);
        // The callback runs for the formats the walk visits and checks that the view follows the
        // calendar.
        walkTheFormats(calendar, day, onDay, [&](AgendaCalendar::Format format) {
            EXPECT_EQ(view->calendarFormat(), format);
            // The shorter formats must really take less room than a month, not just show fewer
            // filled rows.
            if (format != AgendaCalendar::Format::month) {
                EXPECT_LT(calendar->height(), 330);
            }
            if (shots)
                w.shot(view, format == AgendaCalendar::Format::month  ? "notes_view_agenda_month.png"
                             : format == AgendaCalendar::Format::week ? "notes_view_agenda_week.png"
                                                                      : "notes_view_agenda_two_weeks.png");
        });
        shots = false;
        // Deleted inside the round, while the fixed clock is still in force and before the next
        // view is made.
        delete view;
    }
}

// Both note forms take photos one after another and drop the one whose mark
// is clicked; the others stay, in their order, and go with the note.
TEST(ManagerNoteAssignment, BothFormsAddPhotosAndDropTheClickedOne)
{
    ManagerWorld w;
    QTemporaryDir dir;
    test::OneFilePicker picker;
    auto* assignment = new ManagerNoteAssignmentScreen(w.deps(), ScreenContext::page(&w.b.registry));
    auto* editor = new CreateNoteScreen(w.techId, std::nullopt, w.b.registry.get<EdgeFunctionService>(),
                                        ScreenContext::page(&w.b.registry));
    // The two forms share no interface for photos, so each row wraps its own accessors in
    // callbacks and one loop can drive both.
    const struct {
        Screen* screen;
        std::function<bool()> loaded;
        const char* addButton;
        std::function<QStringList()> photos;
        // The photos value of the data the form builds for sending, read without submitting
        // anything.
        std::function<QJsonValue()> sent;
        const char* removed; // the message after the removal; none: the last one stays
    } forms[] = {
        {assignment, [&] { return !assignment->isLoading(); }, "Fotoğraf Ekle", [&] { return assignment->photos(); },
         [&] { return assignment->noteData().value("photos"); }, "Fotoğraf kaldırıldı"},
        {editor, [&] { return !editor->isLoading(); }, "Galeri", [&] { return editor->photos(); }, [&] { return editor->noteBody().value("photos"); }, nullptr},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.addButton);
        w.navigator.push(f.screen);
        w.navigator.QWidget::show();
        ASSERT_TRUE(waitUntil(f.loaded));
        QPushButton* add = nullptr;
        // The button is looked up by its label, which differs between the forms. The label holds
        // Turkish letters, so it is compared as UTF-8.
        for (QPushButton* b : f.screen->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(f.addButton))
                add = b;
        ASSERT_TRUE(add);
        for (const char* name : {"on.jpg", "arka.jpg", "yan.jpg"}) {
            // Clears the bar of the previous photo; otherwise its identical message could satisfy
            // the check for this one.
            if (SnackBar* bar = SnackBar::currentIn(f.screen))
                bar->dismiss();
            // The path must be set before the click, which asks the picker for a file.
            picker.path = test::writePhoto(dir.filePath(QString::fromLatin1(name)));
            const qsizetype before = f.photos().size();
            // click() does nothing on a disabled button, so the test waits until the form accepts
            // another photo.
            ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
            add->click();
            // The photo joins the list after its upload, so the size is awaited and not read
            // straight after the click.
            ASSERT_TRUE(waitUntil([&] { return f.photos().size() == before + 1; }));
            EXPECT_EQ(SnackBar::currentIn(f.screen)->message(), "Fotoğraf başarıyla eklendi");
        }
        const QStringList three = f.photos();
        if (SnackBar* bar = SnackBar::currentIn(f.screen))
            bar->dismiss();
        QList<QToolButton*> marks = f.screen->findChildren<QToolButton*>("removePhoto");
        // Stops the test before marks[1] is used if a mark is missing.
        ASSERT_EQ(marks.size(), 3);
        // Clicking the middle mark tells a removal by position from one that drops the first or
        // the last photo: of 0, 1 and 2, the photos 0 and 2 must remain in that order.
        QTest::mouseClick(marks[1], Qt::LeftButton);
        EXPECT_EQ(f.photos(), (QStringList{three[0], three[2]}));
        EXPECT_EQ(f.screen->findChildren<QToolButton*>("removePhoto").size(), 2);
        // The list on screen and the data to be sent must agree, or a removed photo would still go
        // with the note.
        EXPECT_EQ(f.sent(), QJsonArray::fromStringList({three[0], three[2]}));
        if (f.removed) {
            EXPECT_EQ(SnackBar::currentIn(f.screen)->message(), QString::fromUtf8(f.removed));
        }
        QApplication::processEvents();
    }
    // Three photos in each of two forms make six uploads; removing one causes no further upload.
    EXPECT_EQ(w.b.calls("photo-operations", "uploadIssuePhoto"), 6);
}

TEST(ManagerNoteAssignment, GivesNotesToOneOrSeveralTechnicians)
{
    ManagerWorld w;
    auto* form = new ManagerNoteAssignmentScreen(w.deps(), ScreenContext::page(&w.b.registry));
    w.navigator.push(stubPage("NoteModulesScreen"));
    QVariant result;
    // The callback receives the value the form closes with; it stays an invalid QVariant until
    // then.
    w.navigator.push(form, [&](const QVariant& r) { result = r; });
    w.navigator.QWidget::show();
    waitUntil([&] { return !form->isLoading(); });
    ASSERT_FALSE(form->technicians().isEmpty());

    // checks before anything is sent
    titleField(form, "assignTitle")->setText("  ");
    // A title of blanks counts as empty. Both messages must show after one attempt, so the check
    // does not stop at the first mistake.
    test::waitFor(form->submit());
    EXPECT_TRUE(lineNamed(form, "assignTitleError")->isVisibleTo(form));
    EXPECT_TRUE(lineNamed(form, "assignTechnicianError")->isVisibleTo(form));
    EXPECT_EQ(lineNamed(form, "assignTechnicianError")->text(), "Lütfen bir teknisyen seçin");
    EXPECT_EQ(w.b.calls("technician-notes-operations", "createNote"), 0);

    // several technicians, then back to one: the first stays
    form->setSeveralMode(true);
    // The order matters: going back to one technician keeps the first of this list.
    form->setSelected({w.techId, w.otherTechId});
    form->setSeveralMode(false);
    EXPECT_EQ(form->selected(), QStringList{w.techId});

    // the building search folds case the plain way
    QList<Building> buildings{Building{.id = "1", .name = "Göl", .district = "ISPARTA"}, Building{.id = "2", .name = "Deniz"}};
    EXPECT_EQ(NoteKit::BuildingDialog::filtered(buildings, "isp").size(), 1);
    EXPECT_EQ(NoteKit::BuildingDialog::filtered(buildings, "ısp").size(), 0);

    // Picks a building that has at least one elevator, since the elevator list must not be empty
    // for the next choice.
    const QString building = w.text("SELECT b.id::text FROM public.buildings b WHERE EXISTS "
                                    "(SELECT 1 FROM public.elevators e WHERE e.building_id = b.id) ORDER BY b.name LIMIT 1");
    form->chooseBuilding(building);
    ASSERT_FALSE(form->buildingElevators().isEmpty());
    // The elevator is taken from the list that chooseBuilding filled, so the building has to be
    // chosen first.
    form->chooseElevator(form->buildingElevators().first().id);
    titleField(form, "assignTitle")->setText(" Kapı kontrolü ");
    test::named<QPlainTextEdit>(form, "assignContent")->setPlainText("   ");
    agendaOf(form)->setAgenda(true);
    // All day is switched on without a date having been chosen, which lets the checks below tell
    // the two values apart from the agenda status.
    agendaOf(form)->setAllDay(true);
    w.shot(&w.navigator, "note_assignment_small.png");
    const QJsonObject data = form->noteData();
    // Content made of blanks goes out as null and not as spaces. The missing date and the all-day
    // start time are null too, while the agenda status is still scheduled.
    EXPECT_TRUE(data["content"].isNull());
    EXPECT_TRUE(data["scheduledDate"].isNull());
    EXPECT_TRUE(data["startTime"].isNull());
    EXPECT_EQ(data["agendaStatus"], "scheduled");
    test::waitFor(form->submit());
    // True reaches the page below when the form closes after a successful submit.
    EXPECT_EQ(result, QVariant(true));
    // The title was typed with blanks at both ends; finding the row by the bare words shows that
    // they were trimmed.
    const QByteArray stored = "FROM public.technician_notes WHERE title = 'Kapı kontrolü'";
    EXPECT_EQ(w.text("SELECT technician_id::text " + stored), w.techId);
    EXPECT_EQ(w.text("SELECT assigned_by::text " + stored), w.managerId);
    EXPECT_EQ(w.text("SELECT note_type " + stored), "manager_assigned");

    // one technician in the several mode still goes as a bulk; a refusal without a text reads Turkish
    auto* bulk = new ManagerNoteAssignmentScreen(w.deps(), ScreenContext::page(&w.b.registry));
    w.show(bulk);
    waitUntil([&] { return !bulk->isLoading(); });
    bulk->setSeveralMode(true);
    bulk->setSelected({w.otherTechId});
    titleField(bulk, "assignTitle")->setText("Toplu not");
    // The fault is set on the bulk action alone, so the expected message can appear only if a
    // single selection in this mode really takes the bulk way.
    w.b.server.faults().failAction("technician-notes-operations", "createBulkNotes", "", 200);
    test::waitFor(bulk->submit());
    EXPECT_EQ(w.snack(bulk), "Bulk assignment hatası: Not atanamadı");
    w.b.server.faults().clearAll();
    // The second submit enters nothing anew, so the form must have kept its title and selection
    // after the refusal. The count of 1 also shows that the refused attempt stored no note.
    test::waitFor(bulk->submit());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE title = 'Toplu not' AND technician_id = '" +
                      w.otherTechId.toUtf8() + "'"),
              1);

    // nobody signed in: nothing is sent
    ManagerNoteAssignmentScreen nobody(w.deps(false), ScreenContext::page(&w.b.registry));
    waitUntil([&] { return !nobody.isLoading(); });
    nobody.setSelected({w.techId});
    titleField(&nobody, "assignTitle")->setText("Kimsiz");
    // Technician and title are filled in, so the missing sign-in is what holds this submit back.
    test::waitFor(nobody.submit());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE title = 'Kimsiz'"), 0);

    // the desktop form returns to the launcher
    ManagerNoteAssignmentScreen desktop(w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::noteAssignment, &w.b.registry));
    desktop.resize(1100, 900);
    desktop.show();
    waitUntil([&] { return !desktop.isLoading(); });
    w.shot(&desktop, "note_assignment_desktop.png");
    // On the desktop there is no page to pop; closing sets the route back to the launcher.
    desktop.closeScreen();
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::noteModules);
}
