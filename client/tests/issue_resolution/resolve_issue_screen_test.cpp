// The issue resolution on the demo firm through the real local backend: the
// opening (session start, its fallback, restoring saved work, maintenance-found
// issues), the saves and the pause, leaving, the editing controls and the
// submission with its location check.
#include "issue_resolution/resolve_issue_world.h"

#include "components/app_dialog.h"
#include "components/busy_button.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace resolve_test;
using Mark = IssueResolutionState::Mark;

namespace {

// Settles the layout and waits 30 ms, four times over, so that pending repaints and short
// animations have at least 120 ms to finish before the widget is drawn into the picture.
void resolveShot(QWidget* w, const QString& name)
{
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    w->grab().save(shotPath(name));
}

// Finds a button by its object name. The result is null when the root is null or nothing matches,
// and the tests click it unchecked, so the name has to exist on the page.
QPushButton* resolveButton(QWidget* root, const char* name)
{
    return root ? root->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Scrolls to a share of the full range, 0 for the top and 1.0 for the end. The content's parent is
// the scroll area's viewport and the area itself is one step further up; with another nesting the
// cast fails and nothing moves.
void resolveScrollTo(ResolveIssueScreen* screen, double fraction)
{
    if (auto* area = qobject_cast<QScrollArea*>(screen->content()->parentWidget()->parentWidget())) {
        // The scroll bar's maximum is right only once the content has been laid out.
        uitest::settle();
        area->verticalScrollBar()->setValue(int(area->verticalScrollBar()->maximum() * fraction));
    }
}

// Saved work in the form stateMap writes, but with a single item and no media entry, so restoring
// has to cope with a partial map. The tests place it between single quotes in SQL, so it must not
// contain one itself.
const QByteArray kSavedState = R"({"FOTOSEL":{"isSuitable":false,"isUnsuitable":true,"isNotApplicable":false,)"
                               R"("description":"kirli","isSolved":true,"solutionNotes":"silindi"},)"
                               R"("__replacedParts":[{"name":"Sensör","quantity":2,"unit":"ad."}],)"
                               R"("__currentNotes":"yarım kaldı"})";

} // namespace

// Which openings move the issue into work: only a faulty one without saved
// work, once; the session's fallback writes the row itself, but a refusal is
// the answer.
TEST(ResolveIssueOpening, SessionStartsOnlyForAFaultyIssueWithoutSavedWork)
{
    ResolveWorld w;
    // A row whose after equals its status expects the opening to leave the issue alone. The last
    // row makes the function answer 500 and still expects inProgress, which then has to come from
    // the page's own write to the table.
    const struct {
        const char* name;
        QByteArray status;
        QByteArray columns;
        QByteArray values;
        const char* fault; // an injected failure of the action
        const char* after;
    } cases[] = {
        {"faulty", "reported", "", "", nullptr, "inProgress"},
        {"faulty with saved work", "reported", ", current_checklist_state", ", '{\"__currentNotes\":\"x\"}'", nullptr,
         "reported"},
        {"in progress", "inProgress", "", "", nullptr, "inProgress"},
        {"faulty, function down", "reported", "", "", "500", "inProgress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = w.newIssue(c.status, c.columns, c.values);
        // The fault has to be in place before the page opens, because opening is what starts the
        // session.
        if (c.fault)
            w.b.server.faults().failAction("issue-operations", "startIssueSession", "Function down", 500);
        // Read before the opening, so that the comparison below can tell a newly written start
        // time from the one the row already had.
        const QString startBefore = w.row(id).value("start_time").toString();
        auto* screen = w.open(id);
        QSignalSpy started(screen, &ResolveIssueScreen::sessionStarted);
        // An expected change can be waited for. An unexpected one cannot, so the other rows give a
        // stray write 300 ms to show itself before the status is read.
        if (QByteArray(c.after) != c.status)
            ASSERT_TRUE(waitUntil([&] { return w.status(id) == QLatin1String(c.after); }));
        else
            QTest::qWait(300);
        EXPECT_EQ(w.status(id), QString::fromLatin1(c.after));
        // Status and start time go together: a started session writes a new time, and an opening
        // that starts none must leave the old one untouched.
        if (QByteArray(c.after) != c.status)
            EXPECT_NE(w.row(id).value("start_time").toString(), startBefore);
        else
            EXPECT_EQ(w.row(id).value("start_time").toString(), startBefore);
        // Both the fault and the page have to go before the next row, or they would act on its
        // issue as well.
        w.b.server.faults().clearAll();
        w.navigator.pop();
        uitest::settle();
    }

    // someone else's faulty issue: refused by the function, and no table write behind it
    const QString other = w.text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND id <> $1::uuid LIMIT 1",
                                 {w.technicianId.toUtf8()});
    const QString foreign = w.newIssue("reported");
    // The issue is created the usual way and then handed over in the table, so that its technician
    // is no longer the one this world works as.
    w.b.server.sql("UPDATE public.issues SET technician_id = $2::uuid WHERE id = $1::uuid",
                   {foreign.toUtf8(), other.toUtf8()});
    w.open(foreign);
    // Nothing is meant to change, so there is no condition to wait for. The time lets both the
    // refusal and a wrong fallback write take place before the status is read.
    QTest::qWait(500);
    EXPECT_EQ(w.status(foreign), QStringLiteral("reported"));
}

// What the page opens with: the parts, the notes, the default or the
// maintenance's checklist, and saved work (the paused one first).
TEST(ResolveIssueOpening, RestoresPartsChecklistAndSavedWork)
{
    ResolveWorld w;
    // The parts note is plain text and no JSON list, so it has to open as one part carrying the
    // text as its name.
    const QString plain = w.newIssue("inProgress", ", replaced_parts_notes, resolution_notes",
                                     ", 'Kilit değişti', 'Önceki not'");
    auto* screen = w.open(plain);
    EXPECT_EQ(screen->title(), QStringLiteral("Arıza Çözümü"));
    EXPECT_EQ(screen->resolution().titles().size(), 29);
    ASSERT_EQ(screen->resolution().parts().size(), 1);
    EXPECT_EQ(screen->resolution().parts().first().name, QStringLiteral("Kilit değişti"));
    EXPECT_EQ(screen->notesField()->toPlainText(), QStringLiteral("Önceki not"));
    resolveShot(&w.navigator, "resolve_issue_opened.png");
    // nothing makes the page wider than the phone (a long id wraps)
    EXPECT_LE(screen->content()->minimumSizeHint().width(), 430);
    w.navigator.pop();

    // In the second row the two columns hold different notes, "eski" in the current work and
    // "yarım kaldı" in the paused one, so the text on the page tells which column was used.
    const struct {
        const char* name;
        QByteArray columns;
        QByteArray values;
        const char* notes;
    } saved[] = {
        {"current work", ", current_checklist_state", ", '" + kSavedState + "'", "yarım kaldı"},
        {"paused work wins", ", current_checklist_state, paused_checklist_state",
         ", '{\"__currentNotes\":\"eski\"}', '" + kSavedState + "'", "yarım kaldı"},
    };
    for (const auto& c : saved) {
        SCOPED_TRACE(c.name);
        const QString id = w.newIssue("inProgress", c.columns, c.values);
        auto* s = w.open(id);
        EXPECT_EQ(s->notesField()->toPlainText(), QString::fromUtf8(c.notes));
        EXPECT_TRUE(s->resolution().has("FOTOSEL", Mark::unsuitable));
        // The description field is there because the saved mark is unsuitable, and the solution
        // field below because the item was also saved as solved. Their presence alone already
        // shows that the marks reached the page.
        ASSERT_TRUE(s->descriptionField("FOTOSEL"));
        EXPECT_EQ(s->descriptionField("FOTOSEL")->toPlainText(), QStringLiteral("kirli"));
        ASSERT_TRUE(s->solutionField("FOTOSEL"));
        EXPECT_EQ(s->solutionField("FOTOSEL")->toPlainText(), QStringLiteral("silindi"));
        ASSERT_EQ(s->resolution().parts().size(), 1);
        // This issue has no parts of its own, so the quantity 2 can only come from the saved work.
        EXPECT_EQ(s->resolution().parts().first().quantity, 2);
        w.navigator.pop();
        uitest::settle();
    }
}

// An issue found during a maintenance: its problems come marked, without
// boxes and with a read-only description; a missing maintenance says so and
// falls back to the default list.
TEST(ResolveIssueOpening, MaintenanceFoundIssueShowsTheMaintenanceProblems)
{
    ResolveWorld w;
    // One unsuitable and one suitable item, so that the test sees a problem and an ordinary row
    // side by side. The statement returns the new id, which links the issue to this visit.
    const QString visit = w.text(
        "INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic, checklist) "
        "VALUES ($1, '2025-03-05', 'completed', $2::uuid, false, "
        "'[{\"title\":\"FOTOSEL\",\"is_unsuitable\":true,\"description\":\"Sensör kırık\"},"
        "{\"title\":\"FREN ve BALATALARI\",\"is_suitable\":true}]') RETURNING id::text",
        {w.elevatorId.toUtf8(), w.technicianId.toUtf8()});
    const QString id = w.newIssue("inProgress", ", detected_during_maintenance_id", ", '" + visit.toUtf8() + "'");
    auto* screen = w.open(id);
    EXPECT_EQ(screen->title(), QStringLiteral("Bakım Arızası Çözümü"));
    ASSERT_TRUE(screen->maintenance().has_value());
    // The two titles of the visit replace the default list of 29 and keep their order.
    EXPECT_EQ(screen->resolution().titles(), (QStringList{"FOTOSEL", "FREN ve BALATALARI"}));
    EXPECT_TRUE(screen->resolution().isMaintenanceProblem("FOTOSEL"));
    // A problem's row has no mark boxes at all, so the lookup gives null. The other row keeps its
    // boxes, and suitable comes ticked from the maintenance.
    EXPECT_EQ(screen->markBox("FOTOSEL", Mark::suitable), nullptr);
    ASSERT_TRUE(screen->markBox("FREN ve BALATALARI", Mark::suitable));
    EXPECT_TRUE(screen->markBox("FREN ve BALATALARI", Mark::suitable)->isChecked());
    ASSERT_TRUE(screen->descriptionField("FOTOSEL"));
    EXPECT_TRUE(screen->descriptionField("FOTOSEL")->isReadOnly());
    EXPECT_EQ(screen->descriptionField("FOTOSEL")->toPlainText(), QStringLiteral("Sensör kırık"));
    // The info rows carry label and value as properties, so the date is found by its label. It is
    // shown without leading zeros: 2025-03-05 becomes 5.3.2025.
    QString dated;
    for (QWidget* row : screen->content()->findChildren<QWidget*>(QStringLiteral("resolveInfoRow")))
        if (row->property("label").toString() == QStringLiteral("Bakım Tarihi"))
            dated = row->property("value").toString();
    EXPECT_EQ(dated, QStringLiteral("5.3.2025"));
    // the problem can only be marked solved, with solution notes
    screen->solvedBox("FOTOSEL")->click();
    // The solution field appears only after the tick has been handled, so it has to be waited for
    // before text can be set.
    ASSERT_TRUE(waitUntil([&] { return screen->solutionField("FOTOSEL") != nullptr; }));
    screen->solutionField("FOTOSEL")->setPlainText("Sensör değişti");
    resolveShot(&w.navigator, "resolve_issue_maintenance_found.png");
    w.navigator.pop();
    uitest::settle();

    // a maintenance that cannot be read (its id names none)
    Issue lost = w.issue(w.newIssue("inProgress"));
    // The id is changed on this Issue object and not in the table. That is why the page is built
    // by hand here: w.open takes an id and not an Issue.
    lost.detectedDuringMaintenanceId = QStringLiteral("6f1c2d4e-8a9b-4c3d-9e2f-1a2b3c4d5e6f");
    ResolveIssueDeps d = ResolveIssueDeps::fromRegistry(w.b.registry);
    d.lifecycle = &w.lifecycle;
    d.connectivity = nullptr;
    auto* fallback = new ResolveIssueScreen(lost, d, ScreenContext::page(&w.b.registry));
    w.navigator.push(fallback);
    // Being ready is not enough. The failed read must have ended too, since the fallback list and
    // the message are checked right after.
    ASSERT_TRUE(waitUntil([&] { return fallback->isReady() && !fallback->isLoading(); }));
    EXPECT_EQ(fallback->resolution().titles().size(), 29);
    // Only the beginning is compared, because the rest is the text of the error itself.
    EXPECT_TRUE(snackText(fallback).startsWith(QStringLiteral("Bakım verisi yüklenirken hata: "))) << snackText(fallback).toStdString();
}

// The periodic save of an issue in work writes the whole saved work; an issue
// this page moved into work is not auto-saved; the background pauses both,
// but never a resolved issue nor while the leave question is open.
TEST(ResolveIssueSaving, AutoSaveAndPauseByStatus)
{
    ResolveWorld w;
    const QString running = w.newIssue("inProgress");
    auto* screen = w.open(running, 200);
    screen->notesField()->setPlainText("Kilit yağlandı");
    // Any first save satisfies this wait, even one that began before the text was typed. The next
    // wait therefore looks for the notes themselves.
    ASSERT_TRUE(waitUntil([&] { return w.row(running).value("current_checklist_state").isObject(); }));
    ASSERT_TRUE(waitUntil([&] {
        return w.row(running).value("current_checklist_state").toObject().value("__currentNotes") == "Kilit yağlandı";
    }));
    const QJsonObject state = w.row(running).value("current_checklist_state").toObject();
    // One entry for each of the 29 default titles plus parts, notes and media: unmarked items are
    // saved too.
    EXPECT_EQ(state.size(), 29 + 3);
    EXPECT_TRUE(state.value("__replacedParts").isArray());
    EXPECT_TRUE(state.value("__currentMedia").isArray());
    // An auto-save stores the work but must not move the issue out of its status.
    EXPECT_EQ(w.status(running), QStringLiteral("inProgress"));
    // between two auto-saves (a request while one runs is dropped)
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    // Reports the app going to the background. The page has to pause the issue without asking, as
    // nobody is there to answer.
    w.lifecycle.report(AppLifecycleState::paused);
    ASSERT_TRUE(waitUntil([&] { return w.status(running) == QLatin1String("paused"); }));
    // Paused work is kept in a column of its own, apart from the one the auto-save writes.
    EXPECT_EQ(w.row(running).value("paused_checklist_state").toObject().value("__currentNotes"), "Kilit yağlandı");
    w.navigator.pop();
    uitest::settle();

    // The first row starts as reported, is moved into work by the opening and still has to end
    // paused. The other two rows expect the status they began with.
    const struct {
        const char* name;
        QByteArray status;
        AppLifecycleState event;
        const char* after;
    } cases[] = {
        {"faulty, never auto-saved, detached pauses", "reported", AppLifecycleState::detached, "paused"},
        {"resolved is never paused", "resolved", AppLifecycleState::paused, "resolved"},
        {"resumed does nothing", "inProgress", AppLifecycleState::resumed, "inProgress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = w.newIssue(c.status);
        auto* s = w.open(id, 150);
        QSignalSpy saves(s, &ResolveIssueScreen::stateSaved);
        // Leaves time for an unwanted auto-save to happen. It has to come before the lifecycle
        // event, so that a save made by the pause is not mistaken for one.
        QTest::qWait(700);
        if (c.status == "reported") {
            EXPECT_TRUE(w.row(id).value("current_checklist_state").isNull());
            EXPECT_EQ(saves.count(), 0);
        }
        w.lifecycle.report(c.event);
        // The QByteArray makes this a comparison of text; two plain C strings would be compared by
        // address.
        if (QByteArray(c.after) == "paused") {
            EXPECT_TRUE(waitUntil([&] { return w.status(id) == QLatin1String("paused"); }));
        }
        // Also gives the rows that expect no pause time to show a wrong one before the status is
        // read.
        QTest::qWait(300);
        EXPECT_EQ(w.status(id), QString::fromLatin1(c.after));
        w.navigator.pop();
        uitest::settle();
    }
}

// Leaving asks first: "İptal" stays and saves nothing, a background event
// while asked saves nothing, "Çıkış Yap ve Duraklat" pauses and closes; a
// pause that fails on both paths tells so and stays.
TEST(ResolveIssueSaving, LeavingPausesOrSaysWhyNot)
{
    ResolveWorld w;
    const QString id = w.newIssue("inProgress");
    auto* screen = w.open(id);
    QSignalSpy saves(screen, &ResolveIssueScreen::stateSaved);

    // maybePop lets the page ask first, whereas the plain pop used by the other tests closes it
    // without a question.
    w.navigator.maybePop();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Arıza Çözümünden Çıkış"));
    // The question is still open here. The page must ignore the event, or work would be paused
    // before the user has decided.
    w.lifecycle.report(AppLifecycleState::paused);
    QTest::qWait(200);
    EXPECT_EQ(saves.count(), 0);
    answer(dialog, "İptal");
    uitest::settle();
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(w.status(id), QStringLiteral("inProgress"));

    // the function refuses the pause: final, in its own words; the table is not asked
    w.b.server.faults().failAction("issue-operations", "pauseIssue", "Arıza başka teknisyende", 400);
    w.navigator.maybePop();
    answer(openDialog(), "Çıkış Yap ve Duraklat");
    ASSERT_TRUE(waitUntil([&] { return snackText(screen).startsWith(QStringLiteral("Hata: ")); })) << snackText(screen).toStdString();
    // The message is put together from the general prefix, the page's own sentence and the
    // function's words, which here name the reason.
    EXPECT_EQ(snackText(screen), QStringLiteral("Hata: Arıza duraklatılırken bir hata oluştu: Arıza başka teknisyende"));
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(w.status(id), QStringLiteral("inProgress"));

    // the pause fails on the function and on the table
    w.b.server.faults().failAction("issue-operations", "pauseIssue", "Function down", 500);
    w.b.server.sql("CREATE FUNCTION internal.refuse_pause_for_test() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN RAISE EXCEPTION 'pause refused for test'; END $$");
    // Fires only for updates that set the status to paused; other writes to the issue still go
    // through while it is in place.
    w.b.server.sql("CREATE TRIGGER refuse_pause_for_test BEFORE UPDATE ON public.issues FOR EACH ROW "
                   "WHEN (NEW.status = 'paused') EXECUTE FUNCTION internal.refuse_pause_for_test()");
    w.navigator.maybePop();
    answer(openDialog(), "Çıkış Yap ve Duraklat");
    // Compared in full: after a failure on both paths the user gets the general sentence alone,
    // without the text of the function or the database.
    ASSERT_TRUE(waitUntil([&] { return snackText(screen) == QStringLiteral("Hata: Arıza duraklatılırken bir hata oluştu"); }))
        << snackText(screen).toStdString();
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(w.status(id), QStringLiteral("inProgress"));

    // Only the trigger is dropped, and the injected fault is not cleared before the end of the
    // test. With the table open again the same answer has to succeed.
    w.b.server.sql("DROP TRIGGER refuse_pause_for_test ON public.issues");
    w.navigator.maybePop();
    answer(openDialog(), "Çıkış Yap ve Duraklat");
    // A depth of 1 means that the page is gone and only the navigator's first screen is left. That
    // must happen after the pause, so the status can be read at once.
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; }));
    EXPECT_EQ(w.status(id), QStringLiteral("paused"));
    EXPECT_TRUE(w.row(id).value("paused_checklist_state").isObject());
    w.b.server.faults().clearAll();
}

// The editing controls: the mark question, the solved box, parts with their
// unit and quantity, and the parts' removal.
TEST(ResolveIssueEditing, MarksPartsAndTheirQuestions)
{
    ResolveWorld w;
    const QString id = w.newIssue("inProgress");
    auto* screen = w.open(id);
    const QString item = QStringLiteral("FOTOSEL");

    // unmarked: at once
    screen->markBox(item, Mark::notApplicable)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->resolution().has(item, Mark::notApplicable); }));
    // marked: asked, and "İptal Et" keeps it
    screen->markBox(item, Mark::suitable)->click();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Değişikliği Onayla"));
    // The question has to name both states in words, the current "Yok" and the wanted "Uygun". It
    // is looked for among the dialog's labels by its full text.
    bool asked = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        asked |= l->text() ==
            QStringLiteral("Bu öğenin durumunu \"Yok\" iken \"Uygun\" olarak değiştirmek istediğinizden emin misiniz?");
    EXPECT_TRUE(asked);
    answer(dialog, "İptal Et");
    // After the refusal the box is looked up again and checked for null rather than kept from
    // before. It has to be ticked once more, since the click on the other box must leave no trace.
    ASSERT_TRUE(waitUntil([&] { return screen->markBox(item, Mark::notApplicable) &&
                                       screen->markBox(item, Mark::notApplicable)->isChecked(); }));
    EXPECT_FALSE(screen->resolution().has(item, Mark::suitable));
    // "Evet" changes it; unsuitable opens the description and the solved box
    screen->markBox(item, Mark::unsuitable)->click();
    answer(openDialog(), "Evet");
    ASSERT_TRUE(waitUntil([&] { return screen->descriptionField(item) != nullptr; }));
    // The marks exclude each other: accepting unsuitable takes the earlier not applicable away.
    EXPECT_FALSE(screen->resolution().has(item, Mark::notApplicable));
    screen->descriptionField(item)->setPlainText("Sensör kirli");
    screen->solvedBox(item)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->solutionField(item) != nullptr; }));
    screen->solutionField(item)->setPlainText("Temizlendi");
    // unticking solved hides the notes but keeps their text
    screen->solvedBox(item)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->solutionField(item) == nullptr; }));
    // The field is gone but the text lives on in the resolution, so ticking solved again does not
    // cost the user what was typed.
    EXPECT_EQ(screen->resolution().solution(item), QStringLiteral("Temizlendi"));
    screen->solvedBox(item)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->solutionField(item) != nullptr; }));

    // Quantities as a user may type them: "3" is taken as it is, while "abc" and an empty field
    // both become 1 instead of blocking the part.
    const struct {
        const char* name;
        const char* quantity;
        const char* unit;
        int expected;
    } parts[] = {{"Halat", "3", "m", 3}, {"Buton", "abc", "kg", 1}, {"Yağ", "", "lt", 1}};
    for (const auto& p : parts) {
        screen->partNameField()->setText(QString::fromUtf8(p.name));
        screen->partQuantityField()->setText(QString::fromUtf8(p.quantity));
        screen->unitBox()->setCurrentText(QString::fromUtf8(p.unit));
        // Counted before the click, so that the wait below sees exactly one more part whatever the
        // earlier rows added.
        const int before = int(screen->resolution().parts().size());
        resolveButton(screen->content(), "resolveAddPart")->click();
        ASSERT_TRUE(waitUntil([&] { return screen->resolution().parts().size() == before + 1; })) << p.name;
        EXPECT_EQ(screen->resolution().parts().last().quantity, p.expected) << p.name;
        EXPECT_EQ(screen->resolution().parts().last().unit, QString::fromUtf8(p.unit));
        // the unit stays chosen for the next part, the fields are cleared
        EXPECT_EQ(screen->unitBox()->currentText(), QString::fromUtf8(p.unit));
        EXPECT_TRUE(screen->partNameField()->text().isEmpty());
    }
    // The number of units on offer, still four after the additions: choosing a unit must not add
    // entries to the box.
    EXPECT_EQ(screen->unitBox()->count(), 4);
    // no name: told, nothing added
    resolveButton(screen->content(), "resolveAddPart")->click();
    // The name field is empty because the last successful addition cleared it, so the click above
    // has nothing to add.
    ASSERT_TRUE(waitUntil([&] { return snackText(screen) == QStringLiteral("Lütfen malzeme adı girin"); }));
    EXPECT_EQ(screen->resolution().parts().size(), 3);
    screen->notesField()->setPlainText("Sensör temizlendi, kapı ayarlandı");
    resolveShot(&w.navigator, "resolve_issue_marked.png");
    resolveScrollTo(screen, 1.0);
    resolveShot(&w.navigator, "resolve_issue_bottom.png");

    // Index 1 is Buton, the second of Halat, Buton and Yağ. Removing it moves Yağ up to index 1,
    // which shows that the button took its own part and not the first or last.
    screen->content()->findChildren<QToolButton*>(QStringLiteral("resolveRemovePart")).at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->resolution().parts().size() == 2; }));
    EXPECT_EQ(screen->resolution().parts().at(1).name, QStringLiteral("Yağ"));
}

// The submission: empty notes stop it at the field; the location check stops
// it with its dialogs; near the building (or at one without coordinates) it
// is sent, the technician recorded, and the page closes with true.
TEST(ResolveIssueSubmission, ChecksTheFormAndTheLocationThenSubmits)
{
    ResolveWorld w;
    // The plain text opens as one part named Kontak with quantity 1 and unit "ad."; at the end of
    // the test it must be stored as a JSON list.
    const QString id = w.newIssue("inProgress", ", replaced_parts_notes", ", 'Kontak'");
    QVariant result;
    ResolveIssueDeps d = ResolveIssueDeps::fromRegistry(w.b.registry);
    d.lifecycle = &w.lifecycle;
    d.connectivity = nullptr;
    auto* screen = new ResolveIssueScreen(w.issue(id), d, ScreenContext::page(&w.b.registry));
    // The callback catches what the page hands back on closing. The page is built and pushed by
    // hand for its sake.
    w.navigator.push(screen, [&result](const QVariant& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return screen->isReady(); }));

    // empty notes: the field's message, nothing sent
    screen->submitButton()->click();
    auto* error = screen->content()->findChild<QLabel*>(QStringLiteral("resolveNotesError"));
    ASSERT_TRUE(waitUntil([&] { return error && error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Lütfen çözüm açıklaması girin"));
    screen->notesField()->setPlainText("Kontak değişti");
    // Leaves one item unsuitable, described and unsolved, so that the stored checklist has
    // something to show at the end.
    screen->markBox("KAT BUTONLARI", Mark::unsuitable)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->descriptionField("KAT BUTONLARI") != nullptr; }));
    screen->descriptionField("KAT BUTONLARI")->setPlainText("Buton basmıyor");

    // The rows build on one another, because arrange changes the same device. The second has to
    // turn the location service on again after the first, and the third relies on it still being
    // on.
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* title;
        const char* text;
    } refusals[] = {
        {"location off", [&] { w.device.serviceEnabled = false; }, "Konum Servisleri Kapalı",
         "Arızayı tamamlamak için cihazınızın konum servislerini açmanız gerekiyor."},
        {"too far", [&] { w.device.serviceEnabled = true; w.device.setPosition(w.lat + 0.1, w.lng); },
         "Konum Çok Uzak", "Arızayı tamamlamak için asansörün bulunduğu binaya daha yakın olmanız gerekiyor."},
        {"no position", [&] { w.device.position.reset(); }, "Konum Doğrulama Hatası",
         "Konum bilgisi alınamadı. İnternet bağlantınızı kontrol edin ve tekrar deneyin."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        r.arrange();
        screen->submitButton()->click();
        // The page stays as it was between the rows, so the same form is submitted again each time
        // and stops at a different point of the location check.
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), QString::fromUtf8(r.title));
        bool said = false;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            said |= l->text() == QString::fromUtf8(r.text);
        EXPECT_TRUE(said);
        // Being too far away is the refusal that also shows a distance, so the extra widget is
        // looked for in this row alone.
        if (QByteArray(r.name) == "too far") {
            resolveShot(dialog, "resolve_issue_too_far.png");
            EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("workLocationDistance")));
        }
        answer(dialog, "Tamam");
        uitest::settle();
        // A refused submission must leave the issue in work, or the next row would no longer start
        // from the same state.
        EXPECT_EQ(w.status(id), QStringLiteral("inProgress"));
    }

    // at the building: sent
    w.device.setPosition(w.lat + 0.0003, w.lng);
    screen->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; }));
    // True tells the caller that the issue was submitted and not merely left.
    EXPECT_EQ(result, QVariant(true));
    const QJsonObject stored = w.row(id);
    // Submitting does not close the issue: it goes on to wait for an approval.
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("PendingApproval"));
    EXPECT_EQ(stored.value("resolution_notes").toString(), QStringLiteral("Kontak değişti"));
    EXPECT_EQ(stored.value("technician_id").toString(), w.technicianId);
    EXPECT_EQ(stored.value("technician_name").toString(),
              w.text("SELECT name FROM public.profiles WHERE id = $1::uuid", {w.technicianId.toUtf8()}));
    // The column holds text, so the JSON is parsed before comparing; this keeps key order and
    // spacing out of the check.
    EXPECT_EQ(QJsonDocument::fromJson(stored.value("replaced_parts_notes").toString().toUtf8()).array(),
              (QJsonArray{QJsonObject{{"name", "Kontak"}, {"quantity", 1}, {"unit", "ad."}}}));
    const QJsonArray checklist = stored.value("checklist_items").toArray();
    // The whole default list is stored, although only one item was marked.
    EXPECT_EQ(checklist.size(), 29);
    for (const QJsonValue& v : checklist)
        if (v.toObject().value("title") == "KAT BUTONLARI") {
            EXPECT_EQ(v.toObject().value("description"), "Buton basmıyor");
            // An unsuitable item that was not solved stores false and not null, while its solution
            // notes stay null.
            EXPECT_EQ(v.toObject().value("is_solved"), false);
            EXPECT_TRUE(v.toObject().value("solution_notes").isNull());
        }
    EXPECT_FALSE(stored.value("start_time").isNull());
    EXPECT_FALSE(stored.value("end_time").isNull());
}

// A building without coordinates is not checked; a failing procedure says so
// and keeps everything on the page.
TEST(ResolveIssueSubmission, UnlocatedBuildingAndAFailingProcedure)
{
    ResolveWorld w;
    w.dropCoordinates();
    // With coordinates this device would stop the submission with the location error dialog.
    // Getting past it shows that the check is skipped and not merely passed.
    w.device.position.reset(); // no position is needed
    const QString id = w.newIssue("inProgress");
    auto* screen = w.open(id);
    screen->notesField()->setPlainText("Ayar yapıldı");
    w.b.server.sql("CREATE FUNCTION internal.refuse_submit_for_test() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN RAISE EXCEPTION 'submission refused for test'; END $$");
    // Fires only when the status becomes PendingApproval, so opening the page and saving work are
    // not disturbed and the failure hits the submission itself.
    w.b.server.sql("CREATE TRIGGER refuse_submit_for_test BEFORE UPDATE ON public.issues FOR EACH ROW "
                   "WHEN (NEW.status = 'PendingApproval') EXECUTE FUNCTION internal.refuse_submit_for_test()");
    screen->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return snackText(screen).startsWith(QStringLiteral("Arıza çözümü işlemi sırasında RPC hatası: "));
    })) << snackText(screen).toStdString();
    // The database's own reason has to reach the user behind the page's prefix.
    EXPECT_TRUE(snackText(screen).contains(QStringLiteral("submission refused for test")));
    // The page must have stopped loading before the second attempt below, which uses the same
    // button.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(screen->notesField()->toPlainText(), QStringLiteral("Ayar yapıldı"));
    EXPECT_EQ(w.status(id), QStringLiteral("inProgress"));

    w.b.server.sql("DROP TRIGGER refuse_submit_for_test ON public.issues");
    // The notes are not typed again: the retry sends what the page kept after the failure.
    screen->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; }));
    EXPECT_EQ(w.status(id), QStringLiteral("PendingApproval"));
}
