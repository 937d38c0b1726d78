// The managers' issue creation wizard through the real local backend: the
// building-manager search (local for one character, the procedure from two,
// its failure falling back to the local filter), the checks of each step,
// the primary technician proposed, the issue stored for the technician with
// "Acil Durum" forcing the high severity, the saved state of the desktop
// form and the small screen's refresh.
#include "issue_create/issue_create_world.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/form_fields.h"
#include "components/issue_severity_picker.h"
#include "components/manager_search_field.h"
#include "components/pull_to_refresh.h"
#include "components/stepper.h"
#include "navigation/navigation_stack_manager.h"
#include "screens/issues/issue_create_screen.h"
#include "support/manager_search_gestures.h"
#include "ui/pull_gesture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

using namespace issue_create_test;

namespace {

// Screens opened here call back into this object through lambdas that capture `this`, so it has to
// outlive them; the tests declare it before the screen pointer and keep it to the end of the
// scope.
struct WizardWorld : CreateWorld {
    // Read each time the screen asks for the user, not copied at opening; false makes the screen
    // see no user although auth still has one.
    bool signedIn = true;
    // Names of the screens built through the page dependency, in the order they were asked for. A
    // test can compare the whole list, so a second, unwanted navigation shows up too.
    QStringList replacedBy;

    // Returns only once the first load has ended, so callers can use the lists at once. The wait
    // is an EXPECT because gtest's ASSERT macros need a function that returns void.
    CreateIssueScreen* open(bool desktop)
    {
        CreateIssueDeps d = CreateIssueDeps::fromRegistry(b.registry);
        // Both replacements must be in place before the screen is constructed, as it receives the
        // finished deps.
        d.signedInUser = [this] { return signedIn ? auth->currentUser() : std::nullopt; };
        d.page = [this](const QString& screen, const QVariantMap&) {
            replacedBy.append(screen);
            return stubPage(screen);
        };
        // The desktop form is tied to the issues route in `routes`, where its saved state lives
        // and where its navigation is checked; the page form gets the registry alone and moves on
        // through `d.page`.
        const ScreenContext context = desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::issues, &b.registry)
                                              : ScreenContext::page(&b.registry);
        auto* screen = new CreateIssueScreen(d, context);
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoadingData(); }));
        uitest::settle();
        return screen;
    }
    // A building manager with an active building holding at least one active elevator:
    // manager id, e-mail, building id, building name.
    QStringList target()
    {
        // The elevator conditions guarantee that the wizard can get past step 1 with this
        // building. Ordering by name before LIMIT 1 lets repeated calls settle on the same row
        // while the names differ and the data stays as it is.
        const backend::PgResult r = b.server.sql(
            "SELECT p.id::text, p.email, bl.id::text, bl.name FROM public.profiles p "
            "JOIN public.buildings bl ON bl.manager_id = p.id WHERE p.role = 'buildingManager' AND p.is_active "
            "AND bl.is_active AND EXISTS (SELECT 1 FROM public.elevators e WHERE e.building_id = bl.id AND e.is_active "
            "AND e.status <> 'outOfService' AND e.include_in_maintenance) "
            "ORDER BY p.name, bl.name LIMIT 1");
        return {r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3)};
    }
    // The index is an offset from zero in name order: 0 is the first active technician, 1 the
    // second, which gives a test two different people to tell a proposal from a choice.
    QString technician(int index = 0)
    {
        return text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY name OFFSET $1::int LIMIT 1",
                    {QByteArray::number(index)});
    }
    // Takes the list from target(), of which only the id and the e-mail are used. The name is read
    // from the database because the list carries the building's name, not the manager's.
    User manager(const QStringList& t)
    {
        User u;
        u.id = t[0];
        u.email = t[1];
        u.name = text("SELECT name FROM public.profiles WHERE id = $1::uuid", {t[0].toUtf8()});
        u.role = UserRole::buildingManager;
        return u;
    }
    void type(CreateIssueScreen* s, const QString& text) { test::typeIntoManagerSearch(s->managerSearch(), text); }
    // Manager, building and its first elevator chosen on step 1.
    QString chooseUpToElevator(CreateIssueScreen* s, const QStringList& t)
    {
        // The order is fixed: the manager's choice loads the buildings and the building's choice
        // loads the elevators, so each step waits for the list the next one picks from.
        s->selectManager(manager(t));
        EXPECT_TRUE(waitUntil([&] { return !s->isLoading() && !s->buildings().isEmpty(); }));
        s->chooseBuilding(t[2]);
        EXPECT_TRUE(waitUntil([&] { return !s->isLoading() && !s->elevators().isEmpty(); }));
        // first() needs a filled list, which is why the wait before it asks for elevators and not
        // just for the end of loading. The id is returned so that a test can count this elevator's
        // issues.
        const QString elevator = s->elevators().first().id;
        s->chooseElevator(elevator);
        return elevator;
    }
};

} // namespace

TEST(CreateIssueScreen, ManagerSearchIsLocalForOneCharacterAsksTheProcedureFromTwoAndFallsBack)
{
    WizardWorld w;
    const QStringList t = w.target();
    ASSERT_FALSE(t[0].isEmpty());
    // The manager already has at least one active building, so three more give him four or more,
    // one beyond the three that a result line leaves out of its count.
    for (int i = 0; i < 3; ++i)
        w.b.server.sql("INSERT INTO public.buildings (name, manager_id, is_active) VALUES ($1, $2::uuid, true)",
                       {QStringLiteral("Ek Yapı %1").arg(i).toUtf8(), t[0].toUtf8()});
    CreateIssueScreen* s = w.open(true);
    ManagerSearchField* search = s->managerSearch();
    // the empty field offers every active building manager at once
    w.type(s, QString());
    EXPECT_TRUE(search->isListShown());
    EXPECT_EQ(search->filteredManagers().size(), s->buildingManagers().size());

    w.type(s, t[1].left(1));
    // Longer than the 300 ms in which typing is gathered into one search, so a search wrongly
    // started by the single character would have been counted by now.
    QTest::qWait(450);
    EXPECT_EQ(search->remoteSearches(), 0);
    for (const User& m : search->filteredManagers())
        EXPECT_TRUE(m.name.toLower().contains(t[1].left(1).toLower()) || m.email.toLower().contains(t[1].left(1).toLower()));

    // The whole e-mail is typed, and the wait ends when the answer holds an entry for this
    // manager; the count of one then covers all the characters together.
    w.type(s, t[1]);
    ASSERT_TRUE(waitUntil([&] { return search->managerBuildings().contains(t[0]); }));
    EXPECT_EQ(search->remoteSearches(), 1) << "several characters within 300 ms give one search";
    const int named = int(search->managerBuildings().value(t[0]).size());
    ASSERT_GE(named, 4);
    const QStringList lines = search->listLines();
    // The e-mail finds the manager's line. The iterator is checked against end() with an ASSERT
    // because the next check dereferences it.
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(t[1]); });
    ASSERT_NE(line, lines.end());
    // The suffix counts the buildings beyond the first three: four buildings give " (+1)", five
    // give " (+2)".
    EXPECT_TRUE(line->endsWith(QStringLiteral(" (+%1)").arg(named - 3))) << line->toStdString();
    w.shot(s, "create_issue_search.png");

    // a row of another shape fails the search: the local filter is used, with no message
    w.b.server.sql("CREATE OR REPLACE FUNCTION public.search_managers_with_buildings(search_query text) "
                   "RETURNS TABLE (manager_id text, manager_name text, manager_email text, buildings jsonb) "
                   "LANGUAGE sql AS $$ SELECT NULL::text, 'x', 'y', '[]'::jsonb $$");
    // Two characters is the shortest text that goes to the procedure, so the count rises from 1 to
    // 2 although the replaced function returns an unusable row.
    w.type(s, t[1].left(2));
    ASSERT_TRUE(waitUntil([&] { return search->remoteSearches() == 2; }));
    // The count alone does not show that the answer was handled, so some time is left for the
    // failure to arrive before the list is read.
    QTest::qWait(200);
    uitest::settle();
    // The typed text is the start of the manager's own e-mail, so the local filter must find him;
    // the row from the replaced function has a null id and could not match.
    EXPECT_TRUE(std::any_of(search->filteredManagers().begin(), search->filteredManagers().end(),
                            [&](const User& m) { return m.id == t[0]; }));
    EXPECT_TRUE(snackOf(s).isEmpty());
}

// The kit's search holds the choice: a tapped line takes the manager and
// reads his buildings; the clear button or an emptied text drops both.
TEST(CreateIssueScreen, ATappedManagerBringsHisBuildingsAndClearingOrEmptyingTheTextDropsThem)
{
    WizardWorld w;
    const QStringList t = w.target();
    // Both forms run in one world; the pop at the end of each round takes the first screen away
    // before the second is opened.
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        CreateIssueScreen* s = w.open(desktop);
        // The gestures come from a shared helper, which knows nothing of the wizard; the lambda
        // adds the wizard's own rule that next() refuses to leave step 1.
        test::checkManagerChoiceGestures(s, w.manager(t).name, t[1], [s] { EXPECT_FALSE(QCoro::waitFor(s->stepper()->next())); });
        EXPECT_EQ(s->currentStep(), 0);
        w.navigator.pop();
    }
}

TEST(CreateIssueScreen, EachStepChecksItsFieldsBeforeGoingOn)
{
    WizardWorld w;
    const QStringList t = w.target();
    CreateIssueScreen* s = w.open(true);
    EXPECT_FALSE(s->findChild<PullToRefresh*>()) << "the desktop offers no refresh";
    // step 1 with nothing, then with a text that names no chosen manager
    struct Case {
        const char* name;
        QString text;
        QString message;
    };
    for (const Case& c : {Case{"no text", "", "Lütfen bir bina yöneticisi arayın veya seçin"},
                          Case{"a text only", "abc", "Lütfen listeden bir yönetici seçin."}}) {
        SCOPED_TRACE(c.name);
        s->managerSearch()->setText(c.text);
        // waitFor runs the event loop until the coroutine ends and hands over its bool: false
        // means the step was not left.
        EXPECT_FALSE(QCoro::waitFor(s->stepper()->next()));
        EXPECT_EQ(s->currentStep(), 0);
        // The field's message differs between an empty text and a text without a choice, while the
        // snack bar below shows the same general sentence for both.
        EXPECT_EQ(s->managerSearch()->field()->errorText(), c.message);
        EXPECT_EQ(snackOf(s), "Lütfen bu adımdaki tüm zorunlu alanları doldurun.");
    }
    // a building without active elevators offers no elevator choice
    const QString empty = w.b.addRow("buildings", {{"name", "Boş Yapı"}, {"manager_id", t[0]}, {"is_active", true}});
    s->selectManager(w.manager(t));
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading() && !s->buildings().isEmpty(); }));
    s->chooseBuilding(empty);
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
    // isVisibleTo(s) asks whether the field would show if the screen did, so the result does not
    // depend on the window being on display.
    EXPECT_FALSE(s->elevatorField()->isVisibleTo(s));
    EXPECT_FALSE(QCoro::waitFor(s->stepper()->next()));
    EXPECT_EQ(s->currentStep(), 0);

    // Starts again from the manager, which replaces the choice of the empty building with one that
    // has an elevator.
    w.chooseUpToElevator(s, t);
    EXPECT_FALSE(s->elevatorCard()->isHidden());
    w.shot(s, "create_issue_step1.png");
    ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
    EXPECT_EQ(s->currentStep(), 1);
    EXPECT_FALSE(s->buildingCard()->isHidden());
    struct Step2 {
        const char* name;
        QString description;
        QString category;
        QString descriptionError;
        QString categoryError;
        bool goesOn;
    };
    // The minimum length counts blanks: nine digits fail, ten spaces pass without a description
    // error. Only the last row may go on, because the rows before it need the wizard to stay on
    // step 2.
    const QList<Step2> step2{
        {"nothing", "", "", "Lütfen sorun açıklaması girin", "Lütfen bir kategori seçin", false},
        {"nine characters", "123456789", "Kapı Arızası", "Açıklama en az 10 karakter olmalıdır", "", false},
        {"ten spaces", "          ", "", "", "Lütfen bir kategori seçin", false},
        {"ten spaces and a category", "          ", "Kapı Arızası", "", "", true},
    };
    for (const Step2& c : step2) {
        SCOPED_TRACE(c.name);
        s->descriptionField()->setText(c.description);
        if (c.category.isEmpty()) {
            // The value is emptied first and edited() emitted after it, so whoever listens to the
            // signal reads the empty category.
            s->categoryField()->setValue(QVariant());
            emit s->categoryField()->edited();
        } else {
            s->setCategory(c.category);
        }
        EXPECT_EQ(QCoro::waitFor(s->stepper()->next()), c.goesOn);
        EXPECT_EQ(s->descriptionField()->errorText(), c.descriptionError);
        EXPECT_EQ(s->categoryField()->errorText(), c.categoryError);
    }
    EXPECT_EQ(s->currentStep(), 2);
    // "Geri" goes back without a check
    s->stepper()->backButton()->click();
    EXPECT_EQ(s->currentStep(), 1);
}

TEST(CreateIssueScreen, CreatesTheIssueForTheTechnicianWithAcilDurumStoredHigh)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool urgent;
        IssueSeverity severity;
        QString storedSeverity;
    };
    const QList<Case> cases{
        {"urgent over critical", true, true, IssueSeverity::CRITICAL, "high"},
        {"critical, nobody signed in", false, false, IssueSeverity::CRITICAL, "critical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the signed-in flag, the routes and the screen of one
        // case out of the next.
        WizardWorld w;
        w.signedIn = c.signedIn;
        const QStringList t = w.target();
        const QString primary = w.technician(0);
        // Written before the screen opens and reads the building, since the proposal checked below
        // comes from this column.
        w.b.server.sql("UPDATE public.buildings SET primary_technician_id = $1::uuid WHERE id = $2::uuid",
                       {primary.toUtf8(), t[2].toUtf8()});
        // an elevator without its building's name takes the chosen building's
        w.b.server.sql("UPDATE public.elevators SET building_name = '' WHERE building_id = $1::uuid", {t[2].toUtf8()});
        // Puts the wizard on the route stack first, so the check at the end can see the current
        // entry become the active issues.
        w.routes.navigateToCreateIssue();
        CreateIssueScreen* s = w.open(true);
        const QString elevator = w.chooseUpToElevator(s, t);
        EXPECT_EQ(s->selectedTechnicianId(), primary) << "the building's technician is proposed";
        // choosing the manager again keeps what does not hang on him
        s->setUrgent(c.urgent);
        s->setCategory("Motor Arızası");
        s->descriptionField()->setText("Motor aşırı ısınıyor");
        s->setSeverity(c.severity);
        // Choosing even the same manager drops the building and the elevator, as both hang on him;
        // technician, urgency, category, description and severity must survive.
        s->selectManager(w.manager(t));
        EXPECT_FALSE(s->selectedBuildingId());
        EXPECT_FALSE(s->selectedElevatorId());
        EXPECT_EQ(s->selectedTechnicianId(), primary);
        EXPECT_EQ(s->isUrgent(), c.urgent);
        EXPECT_EQ(s->selectedCategory(), QStringLiteral("Motor Arızası"));
        EXPECT_EQ(s->selectedSeverity(), c.severity);
        EXPECT_EQ(s->descriptionField()->text(), "Motor aşırı ısınıyor");
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        // Building and elevator were dropped by the second choice, so without this step 1 would
        // not let the wizard go on.
        w.chooseUpToElevator(s, t);
        ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
        if (c.urgent)
            w.shot(s, "create_issue_step2.png");
        ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
        ASSERT_EQ(s->currentStep(), 2);
        EXPECT_FALSE(s->primaryTechnicianCard()->isHidden());
        // Differs from the proposed technician, so the stored id shows that the user's choice is
        // saved and not the building's default.
        const QString other = w.technician(1);
        s->chooseTechnician(other);
        EXPECT_FALSE(s->primaryTechnicianCard()->isHidden()) << "shown whoever is chosen";
        if (c.urgent)
            w.shot(s, "create_issue_step3.png");
        // Counted just before the submission, so the wait can look for exactly one more issue on
        // this elevator, whatever was there already.
        const qint64 before = w.issuesOf(elevator);
        // On the last step next() submits. Its result is not used; the database row and the snack
        // bar tell the outcome.
        QCoro::waitFor(s->stepper()->next());
        ASSERT_TRUE(waitUntil([&] { return w.issuesOf(elevator) == before + 1 && !s->isLoading(); })) << snackOf(s).toStdString();
        // The newest row for the elevator is the one just stored. coalesce turns a missing id into
        // an empty text, which is what the case without a signed-in user expects for detected_by.
        const backend::PgResult r = w.b.server.sql(
            "SELECT title, building_name, severity, is_urgent::text, coalesce(technician_id::text, ''), "
            "coalesce(building_manager_id::text, ''), coalesce(detected_by::text, ''), fault_category, status, description "
            "FROM public.issues WHERE elevator_id = $1 ORDER BY created_at DESC LIMIT 1",
            {elevator.toUtf8()});
        EXPECT_EQ(r.text(0, 0), "Arıza: " + t[3] + " - Motor Arızası");
        // The elevator's own building_name was emptied above, so this text can only come from the
        // chosen building.
        EXPECT_EQ(r.text(0, 1), t[3]);
        // Urgency wins over the chosen severity: CRITICAL with the box ticked is stored as "high",
        // CRITICAL without it as "critical".
        EXPECT_EQ(r.text(0, 2), c.storedSeverity);
        EXPECT_EQ(r.text(0, 4), other);
        EXPECT_EQ(r.text(0, 5), t[0]);
        EXPECT_EQ(r.text(0, 6), c.signedIn ? w.auth->currentUser()->id : QString());
        EXPECT_EQ(r.text(0, 7), QStringLiteral("Motor Arızası"));
        EXPECT_EQ(r.text(0, 8), QStringLiteral("reported"));
        EXPECT_EQ(r.text(0, 9), QStringLiteral("Motor aşırı ısınıyor"));
        EXPECT_EQ(snackOf(s), "Arıza kaydı başarıyla oluşturuldu");
        ASSERT_TRUE(w.routes.stack().currentEntry());
        EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::activeIssues);
    }
}

TEST(CreateIssueScreen, DesktopRestoresTheSavedStepAndChoicesUpToAValueOfAnotherKind)
{
    struct Case {
        const char* name;
        QVariantMap state;
        int step;
        std::optional<QString> technician;
        bool urgent;
        std::optional<QString> category;
        IssueSeverity severity;
    };
    // The base state, valid in full; each of the other cases copies it and spoils a single value,
    // so a difference in the result is due to that value.
    const QVariantMap saved{{"currentStep", 1},        {"selectedTechnicianId", "t-1"}, {"selectedBuildingManagerId", "m-1"},
                            {"selectedBuildingId", "b-1"}, {"selectedElevatorId", "e-1"},   {"isUrgent", true},
                            {"selectedCategory", "Kapı Arızası"}, {"selectedSeverity", "LOW"}, {"scrollOffset", 0.0}};
    QVariantMap unknownSeverity = saved;
    // A text of the right kind but with no matching severity does not stop the restore; it only
    // falls back to MEDIUM.
    unknownSeverity["selectedSeverity"] = "BOGUS";
    QVariantMap textStep = saved;
    textStep["currentStep"] = "1";
    QVariantMap textUrgent = saved;
    textUrgent["isUrgent"] = "yes";
    // A value of the wrong kind ends the restore there and keeps what was read before it. The text
    // "1" as step leaves everything at its default; the text "yes" as urgency keeps step 1 and
    // technician t-1 but loses category and severity.
    const QList<Case> cases{
        {"saved on step 2", saved, 1, "t-1", true, "Kapı Arızası", IssueSeverity::LOW},
        {"a severity of no name", unknownSeverity, 1, "t-1", true, "Kapı Arızası", IssueSeverity::MEDIUM},
        {"a step that is a text", textStep, 0, std::nullopt, false, std::nullopt, IssueSeverity::MEDIUM},
        {"an urgency that is a text", textUrgent, 1, "t-1", false, std::nullopt, IssueSeverity::MEDIUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WizardWorld w;
        w.routes.navigateToCreateIssue();
        // The state must be on the route before the screen opens, because the restore happens
        // while it opens.
        w.routes.updateStateForRoute(ManagerRoute::issues, c.state);
        CreateIssueScreen* s = w.open(true);
        EXPECT_EQ(s->currentStep(), c.step);
        EXPECT_EQ(s->selectedTechnicianId(), c.technician);
        EXPECT_EQ(s->isUrgent(), c.urgent);
        EXPECT_EQ(s->urgencyBox()->isChecked(), c.urgent);
        EXPECT_EQ(s->selectedCategory(), c.category);
        EXPECT_EQ(s->selectedSeverity(), c.severity);
        // The saved state has no entry for the description or the search text, so both start empty
        // even on a restored step 2.
        EXPECT_TRUE(s->descriptionField()->text().isEmpty());
        EXPECT_TRUE(s->managerSearch()->text().isEmpty());
        EXPECT_TRUE(s->buildings().isEmpty()) << "the restore loads no list";
        // A building id is restored, but with no list loaded there is no building to show on the
        // card.
        EXPECT_TRUE(s->buildingCard()->isHidden());
        w.navigator.pop();
    }
}

TEST(CreateIssueScreen, SmallScreenRefreshDropsTheBuildingAndTheSubmissionSaysSo)
{
    WizardWorld w;
    const QStringList t = w.target();
    CreateIssueScreen* s = w.open(false);
    s->resize(430, 900);
    w.shot(s, "create_issue_page.png");
    ASSERT_TRUE(s->refreshButton());
    EXPECT_EQ(s->refreshButton()->toolTip(), "Verileri Yenile");
    w.chooseUpToElevator(s, t);
    s->descriptionField()->setText("Kabin ışıkları yanmıyor");
    s->setCategory("Kabin İçi Arıza");
    ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
    ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
    s->chooseTechnician(w.technician(0));
    w.shot(s, "create_issue_page_step3.png");
    // Pulling the step down refreshes past the cache; the indicator turns until the refresh is done.
    auto* pull = s->findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    // The earlier reads are taken as a base, so the check after the pull shows that the refresh
    // asked the backend exactly once more.
    const int reads = w.b.calls("customer-operations", "getActiveBuildingManagers");
    // Empty until the pull ends, which keeps "not finished yet" apart from "finished without a
    // message". The text is taken at the moment of the signal, so an indicator that stops too
    // early is caught with the wrong message.
    std::optional<QString> snackAtTheEnd;
    QObject::connect(pull, &PullToRefresh::refreshFinished, s, [&] { snackAtTheEnd = snackOf(s); });
    // longer than the indicator's shortest turn
    w.b.server.faults().delayAction("customer-operations", "getActiveBuildingManagers", std::chrono::milliseconds(1500));
    uitest::pullDown(pull->host());
    // The delayed answer cannot have come yet, so the screen must still be loading right after the
    // gesture.
    EXPECT_TRUE(s->isLoading());
    ASSERT_TRUE(waitUntil([&] { return snackAtTheEnd.has_value(); }));
    EXPECT_EQ(*snackAtTheEnd, "✅ Veriler başarıyla yenilendi") << "the pull ended before the refresh";
    EXPECT_EQ(w.b.calls("customer-operations", "getActiveBuildingManagers"), reads + 1);
    // The delay would otherwise also slow any later read of the managers in this test.
    w.b.server.faults().clearAll();
    EXPECT_EQ(snackOf(s), "✅ Veriler başarıyla yenilendi");
    EXPECT_FALSE(s->selectedBuildingId());
    EXPECT_FALSE(s->selectedElevatorId());
    EXPECT_TRUE(s->selectedBuildingManagerId());
    // The wizard still stands on step 3 although the refresh dropped the elevator, so the
    // submission itself has to refuse; the message names the elevator and the step stays the same.
    QCoro::waitFor(s->stepper()->next());
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading() && snackOf(s).startsWith("Hata: "); }));
    EXPECT_EQ(snackOf(s), "Hata: Asansör seçilmedi");
    EXPECT_EQ(s->currentStep(), 2);
    // chosen again, the issue is stored and the active issues take the wizard's place
    s->stepper()->backButton()->click();
    s->stepper()->backButton()->click();
    // Two steps back lead to step 1, where building and elevator are chosen anew. Description and
    // category were kept, so both next() calls pass without typing them again.
    const QString elevator = w.chooseUpToElevator(s, t);
    ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
    ASSERT_TRUE(QCoro::waitFor(s->stepper()->next()));
    const qint64 before = w.issuesOf(elevator);
    QCoro::waitFor(s->stepper()->next());
    // Comparing the whole list also proves that no other page was built during the test. The
    // failure text is read through the navigator because the wizard may have been replaced by
    // then.
    ASSERT_TRUE(waitUntil([&] { return w.replacedBy == QStringList{"ActiveIssuesScreen"}; })) << snackOf(&w.navigator).toStdString();
    EXPECT_EQ(w.issuesOf(elevator), before + 1);
    EXPECT_EQ(w.navigator.currentWidget()->objectName(), "ActiveIssuesScreen");
}
