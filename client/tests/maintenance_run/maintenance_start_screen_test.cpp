// The running maintenance on the demo firm through the real local backend:
// the start, the saved running state and the pause, the continuing and paused
// visits, the mark question, parts, the completion with its issue, note and
// recurring problems, the corrections of a completed visit, and the backend's
// refusals.
#include "maintenance_run/maintenance_run_world.h"

#include "components/app_dialog.h"
#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "screens/issues/assigned_issues_screen.h"
#include "screens/onsite/maintenance_actions_screen.h"
#include "screens/onsite/onsite_kit.h"
#include "services/core/backend_errors.h"
#include "services/create_check.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/saved_version.h"
#include "support/first_answers.h"
#include "support/other_program.h"
#include "support/widget_finders.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "support/transfer_timeout.h"
#include "services/interfaces/i_maintenance_service.h"
#include "utils/firm_time.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using namespace run_test;
using Mark = MaintenanceRunState::Mark;

namespace {

void shot(QWidget* w, const QString& name)
{
    for (int i = 0; i < 4; ++i) {
        uitest::settle();
        QTest::qWait(30);
    }
    w->grab().save(shotPath(name));
}

// Types text as a keyboard with Turkish letters does: one key event per letter.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

QPushButton* buttonNamed(QWidget* root, const char* name)
{
    return root->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// An assigned visit is started when the page opens; the running state the
// page saves comes back from the record, and going to the background pauses it.
TEST(MaintenanceStart, StartsSavesAndPausesAnAssignedVisit)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id);
    EXPECT_EQ(screen->title(), QStringLiteral("Bakım Devam Ediyor"));
    QJsonObject stored = w.row(id);
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("inProgress"));
    EXPECT_EQ(stored.value("technician_id").toString(), w.technicianId());
    EXPECT_FALSE(stored.value("start_time").isNull());
    EXPECT_EQ(w.count("SELECT count(*) FROM public.notifications WHERE related_id = '" + id.toUtf8() + "'") > 0, true);
    shot(&w.navigator, "maintenance_start_running.png");

    // a mark on an unmarked item needs no question
    screen->markBox("FOTOSEL", Mark::unsuitable)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->descriptionField("FOTOSEL") != nullptr; }));
    screen->descriptionField("FOTOSEL")->setPlainText("Sensör kirli");
    screen->solvedBox("FOTOSEL")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->solutionField("FOTOSEL") != nullptr; }));
    screen->solutionField("FOTOSEL")->setPlainText("Temizlendi");
    test::shownChild<QPlainTextEdit>(screen, "runNotesField")->setPlainText("Yağlama yapıldı");
    screen->partNameField()->setText("Halat");
    screen->partQuantityField()->setText("2");
    screen->unitBox()->setCurrentText("mt.");
    buttonNamed(screen->content(), "runAddPart")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->runState().parts().size() == 1; }));
    EXPECT_EQ(screen->unitBox()->currentText(), QStringLiteral("ad."));
    shot(&w.navigator, "maintenance_start_marked.png");
    if (auto* area = qobject_cast<QScrollArea*>(screen->content()->parentWidget()->parentWidget())) {
        QScrollBar* scroll = area->verticalScrollBar();
        uitest::settle();
        scroll->setValue(scroll->maximum());
        shot(&w.navigator, "maintenance_start_bottom.png");
        scroll->setValue(scroll->maximum() / 2);
        shot(&w.navigator, "maintenance_start_middle.png");
    }

    test::waitFor(screen->saveMaintenanceState(false));
    stored = w.row(id);
    const QJsonObject state = stored.value("current_checklist_state").toObject();
    EXPECT_EQ(state, screen->runState().stateMap());
    EXPECT_TRUE(state.value("FOTOSEL").toObject().value("isUnsuitable").toBool());
    EXPECT_EQ(state.value("FOTOSEL").toObject().value("solutionNotes").toString(), QStringLiteral("Temizlendi"));
    EXPECT_EQ(state.value("__replacedParts").toArray().first().toObject().value("unit").toString(), QStringLiteral("mt."));
    EXPECT_EQ(stored.value("current_notes").toString(), QStringLiteral("Yağlama yapıldı"));
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("inProgress"));

    w.lifecycle.report(AppLifecycleState::paused);
    ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("paused"); }));
    EXPECT_FALSE(w.row(id).value("last_paused_at").isNull());
    ASSERT_TRUE(waitUntil([&] { return screen->maintenance()->status == MaintenanceStatus::PAUSED; }));
    EXPECT_EQ(screen->title(), QStringLiteral("Bakım"));
}

// How the opening treats each status and saved state.
TEST(MaintenanceStart, ContinuesOrRestartsByStatusAndSavedState)
{
    RunWorld w;
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray columns;
        QByteArray values;
        MaintenanceStatus after;
        const char* clockPrefix;
        bool startRewritten;
    };
    const Case cases[] = {
        {"running with 125 s", "inProgress", ", elapsed_time_seconds, start_time",
         ", 125, '2020-01-01T10:00:00Z'", MaintenanceStatus::IN_PROGRESS, "00:02:0", false},
        {"running with nothing", "inProgress", ", start_time", ", '2020-01-01T10:00:00Z'",
         MaintenanceStatus::IN_PROGRESS, "00:00:0", false},
        {"paused with nothing", "paused", ", start_time", ", '2020-01-01T10:00:00Z'", MaintenanceStatus::IN_PROGRESS,
         "00:00:0", true},
        // opened again, a paused visit runs again from where its clock stood
        {"paused with state", "paused", ", elapsed_time_seconds, current_notes, start_time",
         ", 3600, 'yarım kaldı', '2020-01-01T10:00:00Z'", MaintenanceStatus::IN_PROGRESS, "01:00:0", false},
    };
    for (const Case& c : cases) {
        const QString id = w.newMaintenance(c.status, c.columns, c.values);
        auto* screen = w.open(id);
        EXPECT_EQ(screen->maintenance()->status, c.after) << c.name;
        EXPECT_TRUE(screen->elapsedTimeText().startsWith(QLatin1String(c.clockPrefix)))
            << c.name << " " << screen->elapsedTimeText().toStdString();
        EXPECT_TRUE(screen->isClockRunning()) << c.name;
        EXPECT_EQ(screen->title(), QStringLiteral("Bakım Devam Ediyor")) << c.name;
        EXPECT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("inProgress"); }))
            << c.name;
        const bool rewritten = !w.row(id).value("start_time").toString().startsWith(QLatin1String("2020"));
        EXPECT_EQ(rewritten, c.startRewritten) << c.name;
        if (QByteArray(c.values).contains("yarım kaldı")) {
            EXPECT_EQ(test::shownChild<QPlainTextEdit>(screen, "runNotesField")->toPlainText(), QStringLiteral("yarım kaldı"));
        }
        w.navigator.pop();
        uitest::settle();
    }
}

// A marked item asks before it changes; "İptal Et" keeps the mark.
TEST(MaintenanceStart, ChangingAMarkAsksFirst)
{
    RunWorld w;
    auto* screen = w.open(w.newMaintenance("assigned"));
    screen->markBox("KAT BUTONLARI", Mark::suitable)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->runState().has("KAT BUTONLARI", Mark::suitable); }));
    screen->markBox("KAT BUTONLARI", Mark::unsuitable)->click();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Değişikliği Onayla"));
    EXPECT_TRUE(dialog->findChild<QLabel*>() != nullptr);
    bool found = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        found |= l->text() == QStringLiteral("Bu öğenin durumunu \"Uygun\" iken \"Uygun Değil\" olarak değiştirmek "
                                             "istediğinizden emin misiniz?");
    EXPECT_TRUE(found);
    answer(dialog, "İptal Et");
    uitest::settle();
    EXPECT_TRUE(screen->runState().has("KAT BUTONLARI", Mark::suitable));
    screen->markBox("KAT BUTONLARI", Mark::unsuitable)->click();
    answer(openDialog(), "Evet");
    ASSERT_TRUE(waitUntil([&] { return screen->runState().has("KAT BUTONLARI", Mark::unsuitable); }));
    EXPECT_FALSE(screen->runState().has("KAT BUTONLARI", Mark::suitable));
}

// The completion button refuses while items are unmarked and saves nothing.
TEST(MaintenanceStart, CompletionNeedsEveryItemMarked)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id);
    const QStringList titles = screen->runState().titles();
    for (int i = 0; i < 27; ++i) {
        screen->markBox(titles.at(i), Mark::suitable)->click();
        ASSERT_TRUE(waitUntil([&] { return screen->runState().markOf(titles.at(i)).has_value(); }));
    }
    buttonNamed(screen->content(), "runAction")->click();
    ASSERT_TRUE(waitUntil([&] { return !snackText(screen).isEmpty(); }));
    EXPECT_EQ(snackText(screen),
              QStringLiteral("Lütfen tüm kontrol listesi maddelerini işaretleyin (2 madde işaretlenmemiş)"));
    EXPECT_TRUE(w.row(id).value("current_checklist_state").isNull());
    EXPECT_EQ(w.navigator.top(), screen);
}

// The whole completion: one issue for the items set to it, one note and the
// recurring problems for the others, the visit completed, and the page stack
// back at its first page. A first attempt that fails at the completion call
// is retried without a second issue or note.
namespace {

// The completion fails at its last step, on the edge action and on the table.
void refuseCompletions(RunWorld& w)
{
    w.b.server.answerAction("maintenance-operations", "completeMaintenance",
                            {{"success", false}, {"error", "geçici hata"}});
    w.b.server.sql("CREATE FUNCTION internal.refuse_completion_for_test() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN IF NEW.status = 'completed' THEN RAISE EXCEPTION 'geçici hata'; END IF; RETURN NEW; END $$");
    w.b.server.sql("CREATE TRIGGER refuse_completion_for_test BEFORE UPDATE ON public.maintenances FOR EACH ROW "
                   "EXECUTE FUNCTION internal.refuse_completion_for_test()");
}

void allowCompletions(RunWorld& w)
{
    w.b.server.sql("DROP TRIGGER refuse_completion_for_test ON public.maintenances");
    w.b.server.restoreFunction("maintenance-operations");
}

} // namespace

TEST(MaintenanceStart, CompletesWithOneIssueOneNoteAndNoDuplicatesOnRetry)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    w.dropCoordinates(id);
    auto* screen = w.open(id);
    const QString elevator = w.row(id).value("elevator_id").toString();
    markAllSuitable(screen);
    for (const QString& title : {QStringLiteral("FOTOSEL"), QStringLiteral("KABİN BUTONU")}) {
        screen->markBox(title, Mark::unsuitable)->click();
        answer(openDialog(), "Evet");
        ASSERT_TRUE(waitUntil([&] { return screen->runState().has(title, Mark::unsuitable); }));
    }
    buttonNamed(screen->content(), "runAction")->click();
    MaintenanceCompletionConfirmationScreen* done = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        done = qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top());
        return done != nullptr;
    }));
    EXPECT_EQ(done->unsuitableItems().size(), 2);
    EXPECT_EQ(done->option("FOTOSEL"), QStringLiteral("note_only"));
    done->setOption("FOTOSEL", "create_issue");
    done->setSeverity(IssueSeverity::HIGH);
    shot(&w.navigator, "maintenance_completion_items.png");

    // the first attempt fails at the completion itself, on both paths
    refuseCompletions(w);
    test::waitFor(done->confirmCompletion());
    EXPECT_FALSE(done->isProcessing());
    EXPECT_EQ(w.navigator.top(), done);
    allowCompletions(w);

    test::waitFor(done->confirmCompletion());
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; }));
    const QJsonObject stored = w.row(id);
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("completed"));
    const QJsonArray checklist = stored.value("checklist_json").toArray();
    ASSERT_EQ(checklist.size(), 29);
    int options = 0;
    for (const QJsonValue& item : checklist)
        if (item.toObject().value("title") == QStringLiteral("FOTOSEL"))
            options += item.toObject().value("issue_handling_option") == QStringLiteral("create_issue");
    EXPECT_EQ(options, 1);
    const QByteArray m = id.toUtf8();
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"), 1);
    EXPECT_EQ(w.text("SELECT severity FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"),
              QStringLiteral("high"));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE maintenance_id = '" + m + "'"), 1);
    EXPECT_TRUE(w.text("SELECT content FROM public.technician_notes WHERE maintenance_id = '" + m + "'")
                    .contains(QStringLiteral("- KABİN BUTONU")));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.elevator_persistent_issues WHERE elevator_id = '" +
                      elevator.toUtf8() + "' AND checklist_item_title = 'KABİN BUTONU'"),
              1);
}

// What the technician wrote of each unsolved item goes with it into the issue
// and the note, and the issue is his: it stands in his assigned issues.
TEST(MaintenanceStart, HandedOnItemsKeepTheirDescriptionsAndTheIssueIsTheFindersOwn)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    w.dropCoordinates(id);
    auto* screen = w.open(id);
    markAllSuitable(screen);
    const QList<std::pair<QString, QString>> found{{QStringLiteral("FOTOSEL"), QStringLiteral("Sensör camı kırık")},
                                                   {QStringLiteral("KABİN BUTONU"), QStringLiteral("Buton basılı kalıyor")}};
    for (const auto& [title, description] : found) {
        screen->markBox(title, Mark::unsuitable)->click();
        answer(openDialog(), "Evet");
        ASSERT_TRUE(waitUntil([&] { return screen->runState().has(title, Mark::unsuitable); }));
        QPlainTextEdit* field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (field = OnSiteKit::itemControl<QPlainTextEdit>(screen->content(), "runDescription", title)) != nullptr;
        }));
        typeInto(field, description);
    }
    buttonNamed(screen->content(), "runAction")->click();
    MaintenanceCompletionConfirmationScreen* done = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (done = qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top())); }));
    QWidget* fotosel = OnSiteKit::itemControl<QWidget>(done, "doneItem", "FOTOSEL");
    ASSERT_TRUE(fotosel);
    QTest::mouseClick(fotosel->findChild<QPushButton*>("doneCreateIssue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done->option("FOTOSEL") == QStringLiteral("create_issue"); }));
    QTest::mouseClick(done->findChild<QPushButton*>("doneConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; }));

    const QByteArray m = id.toUtf8();
    EXPECT_EQ(w.text("SELECT description FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"),
              QStringLiteral("Bakım sırasında tespit edilen sorunlar:\n- FOTOSEL: Sensör camı kırık"));
    EXPECT_EQ(w.text("SELECT technician_id::text FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"),
              w.technicianId());
    EXPECT_TRUE(w.text("SELECT content FROM public.technician_notes WHERE maintenance_id = '" + m + "'")
                    .contains(QStringLiteral("\n- KABİN BUTONU: Buton basılı kalıyor\n")));

    AssignedIssuesDeps deps;
    deps.backend = &w.b.registry.get<IIssueService>();
    deps.auth = w.auth.get();
    deps.card.elevators = &w.b.registry.get<IElevatorService>();
    deps.card.buildings = &w.b.registry.get<IBuildingService>();
    AssignedIssuesScreen assigned(deps);
    assigned.resize(420, 900);
    assigned.show();
    ASSERT_TRUE(waitUntil([&] { return !assigned.isLoading(); }));
    const QString issueId =
        w.text("SELECT id::text FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'");
    EXPECT_TRUE(std::any_of(assigned.assignedIssues().cbegin(), assigned.assignedIssues().cend(),
                            [&](const Issue& i) { return i.id == issueId; }));
}

// The completion's keys belong to the maintenance: a partial failure, Back and
// a second completion page write one issue and one note. A completion left to
// run after its page was closed stops the running page's clock and auto-save
// when it ends.
TEST(MaintenanceStart, ASecondCompletionPageKeepsOneIssueAndNoteAndAFinishedOneStopsThePage)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    w.dropCoordinates(id);
    auto* screen = w.open(id, false, 400);
    markAllSuitable(screen);
    for (const QString& title : {QStringLiteral("FOTOSEL"), QStringLiteral("KABİN BUTONU")}) {
        screen->markBox(title, Mark::unsuitable)->click();
        answer(openDialog(), "Evet");
        ASSERT_TRUE(waitUntil([&] { return screen->runState().has(title, Mark::unsuitable); }));
    }
    const auto completionPage = [&] {
        buttonNamed(screen->content(), "runAction")->click();
        MaintenanceCompletionConfirmationScreen* page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            page = qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top());
            return page != nullptr;
        }));
        if (page)
            page->setOption("FOTOSEL", "create_issue");
        return page;
    };

    // the issue and the note are written, the completion itself fails; Back
    MaintenanceCompletionConfirmationScreen* first = completionPage();
    ASSERT_TRUE(first);
    refuseCompletions(w);
    test::waitFor(first->confirmCompletion());
    const QByteArray m = id.toUtf8();
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"), 1);
    w.navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return w.navigator.top() == screen && !screen->isLoading(); }));
    EXPECT_TRUE(screen->isClockRunning());
    EXPECT_TRUE(screen->isAutoSaving());
    allowCompletions(w);

    // a new page completes; the technician leaves it while it runs
    MaintenanceCompletionConfirmationScreen* second = completionPage();
    ASSERT_TRUE(second);
    QCoro::connect(second->confirmCompletion(), &w.navigator, [] {});
    w.navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QStringLiteral("completed"); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isClockRunning() && !screen->isAutoSaving() && !screen->isLoading(); }));
    ASSERT_TRUE(screen->maintenance());
    EXPECT_EQ(screen->maintenance()->status, MaintenanceStatus::COMPLETED);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.issues WHERE detected_during_maintenance_id = '" + m + "'"), 1);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.technician_notes WHERE maintenance_id = '" + m + "'"), 1);
}

// Leaving the completion page resumes the clock and the auto-save.
TEST(MaintenanceStart, LeavingTheCompletionPageResumes)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id, false, 400);
    markAllSuitable(screen);
    buttonNamed(screen->content(), "runAction")->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top()); }));
    shot(&w.navigator, "maintenance_completion_no_issues.png");
    w.navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    QSignalSpy saved(screen, &MaintenanceStartScreen::stateSaved);
    ASSERT_TRUE(waitUntil([&] { return saved.count() > 0; }));
    EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("inProgress"));
}

// The backend goes away during the work: "Çıkış Yap ve Duraklat" keeps the
// page and says why, "BAKIMI TAMAMLA" does not go on over a state it could
// not write; after the backend's return the completion starts from a written
// state whose working time is the clock's.
TEST(MaintenanceStart, WithTheBackendDownLeavingAndCompletingKeepTheWorkAndSaySo)
{
    RunWorld w;
    const QString id = w.newMaintenance("inProgress", ", elapsed_time_seconds", ", 3600");
    auto* screen = w.open(id);
    markAllSuitable(screen);
    QSignalSpy saved(screen, &MaintenanceStartScreen::stateSaved);

    w.b.server.stop();
    w.navigator.maybePop();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Bakımdan Çıkış"));
    answer(dialog, "Çıkış Yap ve Duraklat");
    ASSERT_TRUE(waitUntil([&] { return !snackText(screen).isEmpty(); }));
    EXPECT_EQ(snackText(screen), QStringLiteral("Bakım duraklatılamadı: ") + NoAnswerText::unreachable);
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(screen->maintenance()->status, MaintenanceStatus::IN_PROGRESS);

    buttonNamed(screen->content(), "runAction")->click();
    ASSERT_TRUE(waitUntil([&] { return snackText(screen).startsWith(QStringLiteral("Hata: ")); }));
    EXPECT_EQ(snackText(screen), QStringLiteral("Hata: Bakım kaydedilemedi: ") + NoAnswerText::unreachable);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(w.navigator.top(), screen);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(w.row(id).value("elapsed_time_seconds").toInt(), 3600);

    w.b.server.restart();
    buttonNamed(screen->content(), "runAction")->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top()); }));
    ASSERT_EQ(saved.count(), 1);
    const qint64 clock = saved.at(0).at(0).toLongLong();
    EXPECT_GE(clock, 3600);
    EXPECT_EQ(w.row(id).value("elapsed_time_seconds").toInt(), clock);
    EXPECT_EQ(w.row(id).value("current_checklist_state").toObject(), screen->runState().stateMap());
}

// Edit mode: corrections of a completed visit are written and answer true;
// nothing is started, nothing paused, and today's recurring problems leave
// its checklist alone.
TEST(MaintenanceStart, EditModeSavesCorrectionsOnly)
{
    RunWorld w;
    const QString id = w.newMaintenance("completed", ", checklist_json, notes",
                                        ", '[{\"title\": \"FOTOSEL\", \"is_suitable\": true}]'::jsonb, 'eski'");
    const QString elevator = w.row(id).value("elevator_id").toString();
    w.b.server.sql("INSERT INTO public.elevator_persistent_issues (elevator_id, checklist_item_title) VALUES ($1, "
                   "'KAT BUTONLARI')",
                   {elevator.toUtf8()});
    QVariant result;
    MaintenanceRunDeps d = w.deps();
    auto* screen = new MaintenanceStartScreen(id, true, d, ScreenContext::page(&w.b.registry));
    w.navigator.push(screen, [&](const QVariant& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded() && !screen->isLoading(); }));
    EXPECT_EQ(screen->title(), QStringLiteral("Bakım"));
    EXPECT_EQ(screen->elapsedTimeText(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(screen->runState().has("KAT BUTONLARI", Mark::unsuitable));
    EXPECT_TRUE(screen->runState().has("FOTOSEL", Mark::suitable));
    shot(&w.navigator, "maintenance_start_edit_mode.png");
    w.lifecycle.report(AppLifecycleState::paused);
    uitest::settle();
    EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("completed"));

    markAllSuitable(screen);
    test::shownChild<QPlainTextEdit>(screen, "runNotesField")->setPlainText("düzeltildi");
    buttonNamed(screen->content(), "runAction")->click();
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }));
    EXPECT_TRUE(result.toBool());
    const QJsonObject stored = w.row(id);
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("completed"));
    EXPECT_EQ(stored.value("notes").toString(), QStringLiteral("düzeltildi"));
    EXPECT_EQ(stored.value("checklist_json").toArray().size(), 29);
}

// A manager, in a program of his own, corrects the next visit's notes of a
// completed visit while its correction page is open; the page, read before
// and changed only in its notes, is refused with the reason instead of
// putting the old next-visit notes back, on the action and on the table
// write it falls back to when the action gets no answer, and takes the newer
// values on the user's word, after which its notes are saved beside his.
TEST(MaintenanceStart, ACorrectionReadBeforeAnotherProgramsSaveIsRefusedAndTakesTheNewerValues)
{
    for (const bool tablePath : {false, true}) {
        SCOPED_TRACE(tablePath ? "the table write after an action that got no answer" : "the action");
        RunWorld w;
        const QString id = w.newMaintenance("completed", ", checklist_json, notes, next_maintenance_notes",
                                            ", '[{\"title\": \"FOTOSEL\", \"is_suitable\": true}]'::jsonb, "
                                            "'eski', 'eski sonraki'");
        QVariant result;
        auto* screen = new MaintenanceStartScreen(id, true, w.deps(), ScreenContext::page(&w.b.registry));
        w.navigator.push(screen, [&](const QVariant& r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded() && !screen->isLoading(); }));

        test::OtherProgram manager(w.b.server, w.account("manager").phone, w.account("manager").password);
        const QJsonObject corrected = manager.action(
            "maintenance-operations", "updateMaintenance",
            {{"maintenanceId", id}, {"next_maintenance_notes", "Yönetici: halat değişecek"}});
        ASSERT_EQ(corrected.value("success"), QJsonValue(true)) << QJsonDocument(corrected).toJson().toStdString();

        if (tablePath)
            w.b.server.faults().failAction("maintenance-operations", "updateMaintenance", "hung", 503);
        markAllSuitable(screen);
        test::shownChild<QPlainTextEdit>(screen, "runNotesField")->setPlainText("düzeltildi");
        buttonNamed(screen->content(), "runAction")->click();
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog) << snackText(screen).toStdString();
        EXPECT_EQ(dialog->title(), "Kayıt Değişti");
        EXPECT_EQ(w.row(id).value("next_maintenance_notes").toString(), "Yönetici: halat değişecek")
            << "the stale page put the old next-visit notes back";
        EXPECT_EQ(w.row(id).value("notes").toString(), "eski");
        EXPECT_FALSE(result.isValid()) << "the page stays";
        w.b.server.faults().clearAll();

        answer(dialog, "Güncel Değerleri Yükle");
        ASSERT_TRUE(waitUntil([&] {
            auto* next = test::shownChild<QPlainTextEdit>(screen, "runNextNotesField");
            return next && next->toPlainText() == "Yönetici: halat değişecek" && !screen->isLoading();
        })) << "the page shows the newer values";
        EXPECT_EQ(test::shownChild<QPlainTextEdit>(screen, "runNotesField")->toPlainText(), "eski");
        markAllSuitable(screen);
        test::shownChild<QPlainTextEdit>(screen, "runNotesField")->setPlainText("düzeltildi");
        buttonNamed(screen->content(), "runAction")->click();
        ASSERT_TRUE(waitUntil([&] { return result.isValid(); })) << snackText(screen).toStdString();
        const QJsonObject stored = w.row(id);
        EXPECT_EQ(stored.value("notes").toString(), "düzeltildi");
        EXPECT_EQ(stored.value("next_maintenance_notes").toString(), "Yönetici: halat değişecek");
        EXPECT_EQ(stored.value("status").toString(), "completed");
    }
}

// A completed visit is never written back to running or paused, neither
// through the function nor through the table.
TEST(MaintenanceStart, BackendRefusesReopeningACompletedVisit)
{
    RunWorld w;
    const QString id = w.newMaintenance("completed");
    IMaintenanceService& service = w.b.registry.get<IMaintenanceService>();
    for (const MaintenanceStatus status : {MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::PAUSED}) {
        EXPECT_ANY_THROW(test::waitFor(service.updateMaintenanceState(id, FirmTime::now(), status, {})));
        EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("completed"));
    }
    const backend::testing::Session session = w.b.server.signIn(
        backend::testing::TestUser{.email = w.technician.email, .password = w.technician.password});
    const auto reply = w.b.server.request("PATCH", "/rest/v1/maintenances?id=eq." + id, R"({"status":"paused"})",
                                          w.b.server.headersFor(session) +
                                              backend::testing::Headers{{"Content-Type", "application/json"}});
    EXPECT_GE(reply.status, 400);
    EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("completed"));
}

// The technician leaves a running visit with "Çıkış Yap ve Duraklat" and
// comes back to it through the on-site page's "Bakıma Devam Et": the visit
// is in progress again, its clock runs on from the seconds saved at the
// pause, and its auto-save keeps writing it as in progress.
TEST(MaintenanceStart, APausedVisitContinuedFromTheOnSitePageRunsAndSavesAgain)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned", ", elapsed_time_seconds", ", 600");
    const QString elevator = w.row(id).value("elevator_id").toString();
    w.b.server.sql("UPDATE public.elevators SET label_color = 'green' WHERE id = $1", {elevator.toUtf8()});
    w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1 AND id <> $2::uuid",
                   {elevator.toUtf8(), id.toUtf8()});
    auto* first = w.open(id);
    first->markBox("FOTOSEL", Mark::suitable)->click();
    ASSERT_TRUE(waitUntil([&] { return first->runState().has("FOTOSEL", Mark::suitable); }));
    w.navigator.maybePop();
    answer(openDialog(), "Çıkış Yap ve Duraklat");
    ASSERT_TRUE(waitUntil([&] { return w.navigator.depth() == 1; })); // left once the pause is written
    EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("paused"));
    const int pausedAt = w.row(id).value("elapsed_time_seconds").toInt();
    EXPECT_GE(pausedAt, 600);

    MemoryPreferences prefs;
    QrSessionProvider::Deps sessionDeps;
    sessionDeps.preferences = &prefs;
    QrSessionProvider session(sessionDeps);
    session.validateSession(elevator, QString("Bina"), QString("Asansör"), w.technician.name, w.technicianId());
    session.startMaintenanceSession(true);
    MaintenanceStartScreen* resumed = nullptr;
    MaintenanceActionsDeps d;
    d.maintenances = &w.b.registry.get<IMaintenanceService>();
    d.elevators = &w.b.registry.get<IElevatorService>();
    d.periodic = &w.b.registry.get<PeriodicMaintenanceService>();
    d.auth = &w.b.registry.get<IAuthService>();
    d.session = &session;
    d.maintenancePage = [&](const QVariantMap& args) {
        MaintenanceRunDeps run = w.deps();
        run.autoSaveMs = 300;
        resumed = new MaintenanceStartScreen(args.value("maintenanceId").toString(), false, run,
                                             ScreenContext::page(&w.b.registry));
        return resumed;
    };
    auto* onSite = new MaintenanceActionsScreen(elevator, "Bina", true, d, ScreenContext::page(&w.b.registry));
    w.navigator.push(onSite);
    ASSERT_TRUE(waitUntil([&] { return !onSite->isLoading() && onSite->findChild<QPushButton*>("continueButton"); }));
    onSite->findChild<QPushButton*>("continueButton")->click();
    ASSERT_TRUE(waitUntil([&] { return resumed && resumed->isLoaded() && !resumed->isLoading(); }));

    EXPECT_EQ(resumed->title(), QStringLiteral("Bakım Devam Ediyor"));
    EXPECT_EQ(resumed->maintenance()->status, MaintenanceStatus::IN_PROGRESS);
    EXPECT_TRUE(resumed->runState().has("FOTOSEL", Mark::suitable));
    EXPECT_TRUE(resumed->isClockRunning());
    EXPECT_TRUE(resumed->isAutoSaving());
    const QString shownAtOpen = resumed->elapsedTimeText();
    EXPECT_TRUE(shownAtOpen >= MaintenanceRunState::elapsedText(pausedAt)) << shownAtOpen.toStdString();
    ASSERT_TRUE(waitUntil([&] { return resumed->elapsedTimeText() != shownAtOpen; })); // the clock moves
    ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("inProgress"); }));
    // an auto-save a little later writes the running visit with its time grown
    QSignalSpy saved(resumed, &MaintenanceStartScreen::stateSaved);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty() && saved.last().at(0).toLongLong() > pausedAt; }));
    EXPECT_FALSE(saved.last().at(1).toBool());
    EXPECT_EQ(w.row(id).value("status").toString(), QStringLiteral("inProgress"));
    EXPECT_GT(w.row(id).value("elapsed_time_seconds").toInt(), pausedAt);
    shot(&w.navigator, "maintenance_resumed_running.png");
}

// A visit the program paused when it went to the background runs again,
// and is written so, when the technician comes back to its page.
TEST(MaintenanceStart, ComingBackFromTheBackgroundRunsThePausedVisitAgain)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id, false, 300);
    w.lifecycle.report(AppLifecycleState::paused);
    ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("paused"); }));
    ASSERT_TRUE(waitUntil([&] { return screen->maintenance()->status == MaintenanceStatus::PAUSED; }));
    EXPECT_FALSE(screen->isClockRunning());
    w.lifecycle.report(AppLifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("inProgress"); }));
    EXPECT_EQ(screen->maintenance()->status, MaintenanceStatus::IN_PROGRESS);
    EXPECT_EQ(screen->title(), QStringLiteral("Bakım Devam Ediyor"));
    EXPECT_TRUE(screen->isClockRunning());
    QSignalSpy saved(screen, &MaintenanceStartScreen::stateSaved);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_FALSE(saved.last().at(1).toBool());
}

// The media card's "Ekle" takes a photo only when it opens, and says why it
// does not: a file that is no photo, a broken or empty one, and a camera
// photo over the size the backend keeps.
TEST(MaintenanceStart, TheMediaButtonTakesOnlyPhotosThatOpenAndSaysWhy)
{
    using test::BrokenPhoto;
    struct GalleryPicker : test::OneFilePicker {
        QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return MediaSource::galleryPhoto; }
    } picker;
    RunWorld w;
    QTemporaryDir dir;
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id);
    const struct {
        const char* name;
        QString path;
        const char* shown;
        int media;
    } cases[] = {
        {"a photo", test::writePhoto(dir.filePath("makine.jpg")), "Fotoğraf başarıyla eklendi", 1},
        {"a PDF named as a photo", test::writeBrokenPhoto(dir.filePath("form.jpg"), BrokenPhoto::pdfNamedJpeg),
         "Medya eklenirken hata oluştu: Seçilen dosya bir fotoğraf değil.", 1},
        {"a photo cut short", test::writeBrokenPhoto(dir.filePath("yarim.jpg"), BrokenPhoto::cutJpeg),
         "Medya eklenirken hata oluştu: Seçilen fotoğraf bozuk, açılamıyor.", 1},
        {"an empty file", test::writeBrokenPhoto(dir.filePath("bos.jpg"), BrokenPhoto::empty),
         "Medya eklenirken hata oluştu: Seçilen dosya boş.", 1},
        {"a camera photo of 30 MB", test::writePhoto(dir.filePath("buyuk.jpg"), 30LL * 1024 * 1024),
         "Medya eklenirken hata oluştu: Fotoğraf boyutu çok büyük (maksimum 15MB)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker.path = c.path;
        if (SnackBar* bar = SnackBar::currentIn(screen))
            bar->dismiss();
        QPushButton* add = buttonNamed(screen->content(), "runAddMedia");
        ASSERT_TRUE(add);
        add->click();
        ASSERT_TRUE(waitUntil([&] { return !snackText(screen).isEmpty() && !screen->isLoading(); }));
        EXPECT_EQ(snackText(screen), QString::fromUtf8(c.shown));
        EXPECT_EQ(w.count("SELECT count(*) FROM public.maintenance_photos WHERE maintenance_id = '" + id.toUtf8() + "'"),
                  c.media);
    }
}

// A photo stored while every answer to it is lost, its send's and its
// check's: the page says it is checking, then that the result is not known
// yet (not to try again); picking the same file again finds the medium under
// the id made for it, and the maintenance holds one photo and one file.
TEST(MaintenanceStart, AMediumWhoseAnswersWereLostIsCheckedAndStoredOnce)
{
    struct GalleryPicker : test::OneFilePicker {
        QCoro::Task<std::optional<MediaSource>> chooseSource(QObject*) override { co_return MediaSource::galleryPhoto; }
    } picker;
    RunWorld w(0, {}, true);
    QTemporaryDir dir;
    picker.path = test::writePhoto(dir.filePath("makine.jpg"));
    // the program reaches the backend through the holder: its addresses are the holder's
    w.b.server.sql("INSERT INTO internal.storage_origins (origin) VALUES ($1) ON CONFLICT DO NOTHING",
                   {w.b.held->url().toUtf8()});
    const QString id = w.newMaintenance("assigned");
    auto* screen = w.open(id);
    const QByteArray rows = "SELECT count(*) FROM public.maintenance_photos WHERE maintenance_id = '" + id.toUtf8() + "'";
    const QByteArray files = "SELECT count(*) FROM storage.objects WHERE bucket_id = 'issue-photos' AND name LIKE "
                             "'maintenances/" + id.toUtf8() + "/%'";

    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && buttonNamed(screen->content(), "runAddMedia"); }));
    w.b.held->holdAnswersTo("POST /functions/v1/media-operations");
    QStringList shown;
    QObject::connect(w.b.held.get(), &test::HeldReplies::requestPassed, screen, [&] { shown.append(snackText(screen)); });
    QPushButton* add = buttonNamed(screen->content(), "runAddMedia");
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return w.b.calls("media-operations", "uploadMaintenanceMedia"); },
        [&] { return !CreateCheck::isUnknownText(snackText(screen)); }));
    EXPECT_TRUE(shown.contains(CreateCheck::checking)) << shown.join(" | ").toStdString();
    EXPECT_FALSE(snackText(screen).contains("tekrar deneyin")) << snackText(screen).toStdString();
    EXPECT_EQ(w.count(rows), 1) << "the lost photo was stored";

    if (SnackBar* bar = SnackBar::currentIn(screen))
        bar->dismiss();
    add = buttonNamed(screen->content(), "runAddMedia");
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(waitUntil([&] { return !snackText(screen).isEmpty() && !screen->isLoading(); }));
    EXPECT_EQ(snackText(screen), QStringLiteral("Fotoğraf başarıyla eklendi"));
    EXPECT_EQ(w.count(rows), 1) << "picking the same file again stored a second photo";
    EXPECT_EQ(w.count(files), 1);
}

// What the completion page says when the completion does not go through:
// what failed and why, in the technician's words, with no class name or
// "Exception" in it, whatever kept it from going through.
TEST(MaintenanceStart, AFailedCompletionSaysWhatFailedAndWhyInTurkish)
{
    const struct {
        const char* name;
        std::function<void(RunWorld&)> before; // just before "Bakımı Tamamla"
        std::function<void(RunWorld&, const QString& id)> after;
        const char* shown;
        const char* dialog = ""; // the title when a dialog says it, not the snack bar
        bool databaseHangs = false; // its server and all its processes stopped after `before`
    } cases[] = {
        // the place check is the first to find the server gone, and names it, not the place
        {"the backend is down",
         [](RunWorld& w) { w.b.server.stop(); },
         [](RunWorld& w, const QString&) { w.b.server.restart(); },
         "Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.",
         "Sunucuya Ulaşılamadı"},
        // no false reason from the elevator it could not read ("buildingId is required")
        {"the database hangs",
         [](RunWorld&) {},
         [](RunWorld&, const QString&) {},
         "Sunucu zamanında yanıt vermedi. Lütfen tekrar deneyin.",
         "Sunucuya Ulaşılamadı",
         true},
        {"the completion is held past the wait",
         [](RunWorld& w) {
             w.b.server.faults().delayAction("maintenance-operations", "completeMaintenance", std::chrono::seconds(4));
             // the table's own path hangs as long
             w.b.server.sql("CREATE FUNCTION internal.hold_completion_for_test() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN IF NEW.status = 'completed' THEN PERFORM pg_sleep(4); END IF; RETURN NEW; END $$");
             w.b.server.sql("CREATE TRIGGER hold_completion_for_test BEFORE UPDATE ON public.maintenances FOR EACH ROW "
                            "EXECUTE FUNCTION internal.hold_completion_for_test()");
         },
         // the held writes end before the world does
         [](RunWorld& w, const QString& id) {
             EXPECT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("completed"); }));
         },
         "Hata: Bakım tamamlanamadı: Sunucu zamanında yanıt vermedi. Lütfen tekrar deneyin."},
        {"the backend refuses it",
         [](RunWorld& w) {
             w.b.server.faults().failAction("maintenance-operations", "completeMaintenance", "Konum doğrulanmadı", 400);
         },
         [](RunWorld& w, const QString&) { w.b.server.faults().clearAll(); },
         "Hata: Bakım tamamlanamadı: Konum doğrulanmadı"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ShortTransferTimeout timeout(std::chrono::milliseconds(1500));
        std::optional<backend::testing::PrivateCluster> cluster;
        backend::testing::TestBackend::Options options;
        if (c.databaseHangs)
            options.cluster = &cluster.emplace();
        RunWorld w(0, options);
        const QString id = w.newMaintenance("assigned");
        w.dropCoordinates(id);
        auto* screen = w.open(id);
        markAllSuitable(screen);
        buttonNamed(screen->content(), "runAction")->click();
        MaintenanceCompletionConfirmationScreen* done = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            done = qobject_cast<MaintenanceCompletionConfirmationScreen*>(w.navigator.top());
            return done != nullptr;
        }));
        c.before(w);
        if (cluster)
            cluster->hang();
        done->findChild<QPushButton*>("doneConfirm")->click();
        if (*c.dialog) {
            AppDialog* dialog = openDialog();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->title(), QString::fromUtf8(c.dialog));
            QStringList texts;
            for (QLabel* l : dialog->findChildren<QLabel*>())
                texts.append(l->text());
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << texts.join(" | ").toStdString();
            answer(dialog, "Tamam");
        } else {
            ASSERT_TRUE(waitUntil([&] { return !snackText(done).isEmpty() && !done->isProcessing(); }));
            EXPECT_EQ(snackText(done), QString::fromUtf8(c.shown));
        }
        if (cluster)
            cluster->goOn();
        EXPECT_EQ(w.navigator.top(), done);
        c.after(w, id);
    }
}

// The technician's other device takes the running maintenance over and
// pauses it there with its own notes and time; this copy, left running,
// auto-saves next: the save is refused on the action and on the table write
// it falls back to when the action gets no answer, the other device's pause,
// notes and time stay, and this copy stops its clock and saves and says why.
TEST(MaintenanceStart, AStaleCopysAutoSaveIsRefusedAndTheOtherDevicesWorkStays)
{
    for (const bool tablePath : {false, true}) {
        SCOPED_TRACE(tablePath ? "the table write after an action that got no answer" : "the action");
        RunWorld w;
        const QString id = w.newMaintenance("assigned");
        auto* screen = w.open(id, false, 300);
        ASSERT_TRUE(waitUntil([&] { return w.row(id).value("status").toString() == QLatin1String("inProgress"); }));
        QSignalSpy failed(screen, &MaintenanceStartScreen::saveFailed);

        test::OtherProgram otherDevice(w.b.server, w.technician.phone, w.technician.password);
        const QJsonObject paused =
            otherDevice.action("maintenance-operations", "updateMaintenanceState",
                               {{"maintenanceId", id},
                                {"status", "paused"},
                                {"currentNotes", "İkinci cihazda yağlama yapıldı"},
                                {"elapsedTimeSeconds", 1234},
                                {"lastPausedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                                {"deviceId", "ikinci-cihaz"},
                                {"claim", true}});
        ASSERT_EQ(paused.value("success"), QJsonValue(true)) << QJsonDocument(paused).toJson().toStdString();
        if (tablePath)
            w.b.server.faults().failAction("maintenance-operations", "updateMaintenanceState", "hung", 503);

        QTest::keyClicks(test::shownChild<QPlainTextEdit>(screen, "runNotesField"), "Bu cihazda yazilan");
        ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
        EXPECT_TRUE(failed.first().at(0).toString().startsWith(SavedVersion::heldElsewhereLead))
            << failed.first().at(0).toString().toStdString();
        const QJsonObject stored = w.row(id);
        EXPECT_EQ(stored.value("status").toString(), QStringLiteral("paused"));
        EXPECT_EQ(stored.value("current_notes").toString(), QStringLiteral("İkinci cihazda yağlama yapıldı"));
        EXPECT_EQ(stored.value("elapsed_time_seconds").toInt(), 1234);
        EXPECT_EQ(stored.value("held_by").toString(), QStringLiteral("ikinci-cihaz"));
        EXPECT_FALSE(screen->isAutoSaving());
        EXPECT_FALSE(screen->isClockRunning());
        EXPECT_TRUE(snackText(screen).startsWith(SavedVersion::heldElsewhereLead)) << snackText(screen).toStdString();
        w.b.server.faults().clearAll();
    }
}
