// The maintenance hub and the managers' extra-maintenance wizard through the
// real local backend: tiles by form, the building-manager search (local for
// one character, the procedure from two, refused to others than managers),
// locked elevators, the checks of each step, one maintenance per chosen
// elevator under the wizard's id, and a retry that stores nothing twice.
#include "home/home_world.h"
#include "components/manager_search_field.h"
#include "support/small_screen_checks.h"

#include "components/busy_button.h"
#include "layouts/snack_bar.h"
#include "components/form_fields.h"
#include "components/stepper.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_stack_manager.h"
#include "screens/maintenance/maintenance_modules_screen.h"
#include "screens/maintenance/single_maintenance_screen.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

#include <QApplication>
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/manager_search_gestures.h"
#include "support/widget_finders.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>

using namespace home_test;

namespace {

// A signed-in manager with a real window for the wizard's pages. Tests open the wizard with open()
// or openFor(), drive it through its own methods, and then read the backend's tables to see what
// was stored.
struct WizardWorld : HomeWorld {
    PageNavigator navigator;
    QStringList created;

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit WizardWorld(bool heldInFront = false) : HomeWorld(heldInFront)
    {
        signIn("manager");
        navigator.resize(1200, 1000);
        // The page at the bottom of the stack: with nothing else opened the navigator counts 1,
        // and a pop after a test's page comes back here.
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.QWidget::show();
        navigator.activateWindow();
        // Widgets get keyboard focus only in an active window, so the tests that type must not
        // start before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&navigator));
    }
    // The first column of the first row, for queries that ask for a single value.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }

    // Builds the wizard on the registry's real services and replaces just two dependencies: who is
    // signed in, and the pages it opens, which become stubs. It returns once the first loading has
    // ended, so callers can use the screen at once.
    SingleMaintenanceScreen* open(const QString& id, bool desktop)
    {
        SingleMaintenanceDeps d = SingleMaintenanceDeps::fromRegistry(b.registry);
        // Asks at each call and does not keep a copy of the user. The lambda holds this world's
        // pointer, so the world must outlive the screen.
        d.signedInUser = [this] { return auth->currentUser(); };
        d.page = [](const QString& screen, const QVariantMap&) { return stubPage(screen); };
        // The desktop form gets the route provider, so its moves can be read from routes; the page
        // form is built without one.
        const ScreenContext context = desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::maintenance, &b.registry)
                                              : ScreenContext::page(&b.registry);
        auto* screen = new SingleMaintenanceScreen(id, d, context);
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        uitest::settle();
        return screen;
    }
    // The desktop wizard with the building manager of target (managerWithBuilding) chosen and his buildings read.
    SingleMaintenanceScreen* openFor(const QString& id, const QStringList& target)
    {
        SingleMaintenanceScreen* s = open(id, true);
        User manager;
        // target holds id, email and building id in that order. The email also stands in for the
        // name, since this way in goes past the search field.
        manager.id = target[0];
        manager.email = target[1];
        manager.name = target[1];
        s->selectManager(manager);
        // Both conditions count: the end of loading alone would not show that this manager's
        // buildings have arrived.
        EXPECT_TRUE(waitUntil([&] { return !s->isLoading() && !s->buildings().isEmpty(); }));
        return s;
    }
    // A building manager of the demo with an active building of at least `elevators` active elevators.
    QStringList managerWithBuilding(int elevators)
    {
        const backend::PgResult r = b.server.sql(
            "SELECT p.id::text, p.email, bl.id::text FROM public.profiles p JOIN public.buildings bl ON bl.manager_id = p.id "
            "WHERE p.role = 'buildingManager' AND p.is_active AND bl.is_active AND "
            "(SELECT count(*) FROM public.elevators e WHERE e.building_id = bl.id AND e.is_active) >= $1::int "
            "ORDER BY p.name LIMIT 1",
            {QByteArray::number(elevators)});
        return {r.text(0, 0), r.text(0, 1), r.text(0, 2)};
    }
    void type(SingleMaintenanceScreen* s, const QString& text)
    {
        test::typeIntoManagerSearch(s->findChild<ManagerSearchField*>(), text);
    }
    // Leaves out periodic maintenances, so the demo's regular plan cannot change the expected
    // numbers.
    qint64 maintenancesOf(const QString& elevatorId)
    {
        return count("SELECT count(*) FROM public.maintenances WHERE NOT is_periodic AND elevator_id = '" +
                     elevatorId.toUtf8() + "'");
    }
};

// Gives an empty text when no snack bar is up, so callers can compare or search it without a null
// check.
QString wizardSnack(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

} // namespace

TEST(MaintenanceModulesScreen, DesktopTilesMoveTheRoutePagesArePushedWithFreshIds)
{
    WizardWorld w;
    MaintenanceModulesScreen desktop(ScreenContext::desktopScreen(&w.routes, ManagerRoute::maintenance, &w.b.registry));
    // The expected screens in tile order: entry 0 is the pending list, 1 the creation, 2 the
    // history.
    const QStringList types{ScreenTypes::pendingMaintenance, ScreenTypes::create, ScreenTypes::history};
    for (int i = 0; i < 3; ++i) {
        desktop.openEntry(i);
        EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::maintenance);
        ASSERT_TRUE(w.routes.stack().currentEntry());
        EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), types[i]);
    }
    EXPECT_EQ(w.navigator.count(), 1) << "the desktop pushes no page";

    QStringList screens;
    QStringList ids;
    // This factory stands in for the real pages: it records the screen asked for and any
    // maintenance id, then returns a stub for the navigator to push.
    auto* page = new MaintenanceModulesScreen(ScreenContext::page(&w.b.registry),
                                              [&](const QString& screen, const QVariantMap& args) {
                                                  screens.append(screen);
                                                  if (args.contains("maintenanceId"))
                                                      ids.append(args.value("maintenanceId").toString());
                                                  return stubPage(screen);
                                              });
    w.navigator.push(page);
    // Entry 1 is opened twice to get two ids to compare. Each pop brings the modules page back to
    // the top before the next tile.
    for (int i : {0, 1, 1, 2}) {
        page->openEntry(i);
        w.navigator.pop();
    }
    EXPECT_EQ(screens, (QStringList{"PendingMaintenanceScreen", "SingleMaintenanceScreen", "SingleMaintenanceScreen",
                                    "MaintenanceHistoryScreen"}));
    // Four pages are opened but only the two creations carry an id. This is an ASSERT because the
    // next lines index both.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    // QUuid::fromString gives a null id for text that is not a UUID, so this checks the format as
    // well.
    EXPECT_FALSE(QUuid::fromString(ids[0]).isNull());
    uitest::settle();
    // The pause lets timers and late layout work run, and the second settle takes in what they
    // caused before the picture is taken.
    QTest::qWait(50);
    uitest::settle();
    page->grab().save(shotPath("maintenance_modules_page.png"));
    desktop.resize(900, 400);
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    // This instance was never shown or pushed; grab() still lays it out and renders it at the size
    // given above.
    desktop.grab().save(shotPath("maintenance_modules_desktop.png"));
}

// "Bakım Oluştur" opens on its first step with the step's button right under
// the search, on white: no block the height of a later step above the button,
// on the desktop and on the phone.
TEST(SingleMaintenanceScreen, TheFirstStepOpensWithItsButtonUnderItAndNoEmptyBlock)
{
    // Each form gets a new world, so the phone's 412 by 880 window never affects the desktop's
    // 1200 by 1000 one.
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "phone");
        WizardWorld w;
        if (!desktop)
            w.navigator.resize(412, 880);
        SingleMaintenanceScreen* s = w.open(Uuid::v4(), desktop);
        uitest::settle();
        QWidget* next = s->stepper()->nextButton();
        auto* search = s->findChild<ManagerSearchField*>();
        ASSERT_TRUE(next && search);
        // Both edges are mapped into the screen's coordinates, as the two widgets may have
        // different parents. With the search ending at 300 and the button starting at 380 the gap
        // is 80 and passes; a start at 420 gives 120 and fails.
        const int searchBottom = search->mapTo(s, QPoint(0, search->height())).y();
        const int buttonTop = next->mapTo(s, QPoint(0, 0)).y();
        EXPECT_LT(buttonTop - searchBottom, 120) << "an empty block between the step and its button";
        // the step stands on its card's white (the desktop) or the page, not on a grey fill
        if (desktop) {
            const QImage shot = s->grab().toImage();
            // The probe lies 8 pixels under the middle of the search field, just outside the field
            // itself, so it reads the colour of what the step stands on.
            const QPoint below(search->mapTo(s, QPoint(search->width() / 2, search->height() + 8)));
            EXPECT_EQ(QColor(shot.pixel(below)), QColor(Qt::white)) << QColor(shot.pixel(below)).name().toStdString();
        }
        s->grab().save(shotPath(desktop ? "single_maintenance_opened_desktop.png" : "single_maintenance_opened_small.png"));
        if (!desktop) {
            EXPECT_TRUE(smallscreen::fitsItsWidth(&w.navigator));
        }
    }
}

TEST(SingleMaintenanceScreen, ManagerSearchIsLocalForOneCharacterAndAsksTheProcedureFromTwo)
{
    WizardWorld w;
    const QStringList target = w.managerWithBuilding(1);
    ASSERT_FALSE(target[0].isEmpty());
    // five buildings for the manager: the line names three and counts the others
    for (int i = 0; i < 4; ++i)
        w.b.server.sql("INSERT INTO public.buildings (name, manager_id, is_active) VALUES ($1, $2::uuid, true)",
                       {QStringLiteral("Ek Yapı %1").arg(i).toUtf8(), target[0].toUtf8()});
    SingleMaintenanceScreen* s = w.open(Uuid::v4(), true);
    EXPECT_EQ(s->stepper()->nextButton()->isEnabled(), true);

    w.type(s, target[1].left(1));
    EXPECT_TRUE(waitUntil([&] { return s->isManagerListShown(); }));
    ASSERT_TRUE(waitUntil([&] { return !s->filteredManagers().isEmpty(); })) << s->managerListLines().join("|").toStdString();
    // A search sent after a typing delay would not show at once, so the test waits 400 ms before
    // it requires that none was sent.
    QTest::qWait(400);
    EXPECT_EQ(s->remoteSearches(), 0);
    // The local filter may match the name or the email, whatever the case; each manager left in
    // the list must match in one of them.
    for (const User& m : s->filteredManagers())
        EXPECT_TRUE(m.name.toLower().contains(target[1].left(1).toLower()) ||
                    m.email.toLower().contains(target[1].left(1).toLower()));
    EXPECT_TRUE(std::any_of(s->filteredManagers().begin(), s->filteredManagers().end(),
                            [&](const User& m) { return m.id == target[0]; }));

    w.type(s, target[1]);
    // The count of searches can rise before the answer is there, so the wait also asks for this
    // manager's buildings.
    ASSERT_TRUE(waitUntil([&] { return s->remoteSearches() > 0 && s->managerBuildings().contains(target[0]); }));
    const QList<Building> named = s->managerBuildings().value(target[0]);
    ASSERT_GE(named.size(), 5);
    const QStringList lines = s->managerListLines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(target[1]); });
    ASSERT_NE(line, lines.end());
    // Three names are written out and the rest are counted: five buildings end the line with "
    // (+2)".
    EXPECT_TRUE(line->endsWith(QStringLiteral(" (+%1)").arg(named.size() - 3))) << line->toStdString();
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    s->grab().save(shotPath("single_maintenance_search.png"));

    // the procedure answers managers only
    const backend::testing::TestUser technician = w.b.server.createUser("technician");
    // The query has two characters, the length the procedure is asked from, so the refusal is
    // about the role and not about a short text.
    const backend::testing::Response refused =
        w.b.server.request("POST", "/rest/v1/rpc/search_managers_with_buildings", R"({"search_query":"ab"})",
                           w.b.server.headersFor(w.b.server.signIn(technician)));
    EXPECT_NE(refused.status, 200) << refused.body.toStdString();
    // wildcards are plain text
    const backend::testing::TestUser manager = w.b.server.createUser("manager");
    // As a LIKE pattern "%%" would match every name. An empty answer with status 200 shows that
    // the signs were searched for literally.
    const backend::testing::Response literal =
        w.b.server.request("POST", "/rest/v1/rpc/search_managers_with_buildings", R"({"search_query":"%%"})",
                           w.b.server.headersFor(w.b.server.signIn(manager)));
    EXPECT_EQ(literal.status, 200) << literal.body.toStdString();
    EXPECT_TRUE(literal.json().toArray().isEmpty());
}

// The kit's search holds the choice: a tapped line takes the manager and
// reads his buildings; the clear button or an emptied text drops both.
TEST(SingleMaintenanceScreen, ATappedManagerBringsHisBuildingsAndClearingOrEmptyingTheTextDropsThem)
{
    WizardWorld w;
    const QStringList target = w.managerWithBuilding(1);
    // managerWithBuilding gives no name, and the gestures need the one the list shows.
    const QString name = w.text("SELECT name FROM public.profiles WHERE id = $1::uuid", {target[0].toUtf8()});
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        SingleMaintenanceScreen* s = w.open(Uuid::v4(), desktop);
        // (its first step checks the building and the elevators, the search is checked at the save)
        test::checkManagerChoiceGestures(s, name, target[1], {});
        // Choosing and clearing a manager must not move the wizard on.
        EXPECT_EQ(s->currentStep(), 0);
        w.navigator.pop();
    }
}

TEST(SingleMaintenanceScreen, CreatesOneMaintenancePerElevatorAndARetryStoresNothingTwice)
{
    WizardWorld w;
    const QStringList target = w.managerWithBuilding(3);
    ASSERT_FALSE(target[0].isEmpty()) << "a demo building with three elevators";
    // Sorting by id fixes which elevator plays which part below: 0 is created first, 1 is red, 2
    // is locked. The query above guarantees three rows.
    const backend::PgResult rows = w.b.server.sql(
        "SELECT id FROM public.elevators WHERE building_id = $1::uuid AND is_active ORDER BY id", {target[2].toUtf8()});
    const QStringList elevators{rows.text(0, 0), rows.text(1, 0), rows.text(2, 0)};
    // All three start green, so that only the one made red further down can stop the creation.
    for (const QString& e : elevators)
        w.b.server.sql("UPDATE public.elevators SET label_color = 'green' WHERE id = $1", {e.toUtf8()});
    // the third one already has a waiting extra maintenance: locked
    w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = ANY($1::text[]) AND NOT is_periodic",
                   {("{" + elevators.join(",") + "}").toUtf8()});
    w.b.server.sql("INSERT INTO public.maintenances (elevator_id, date, status, is_periodic) VALUES ($1, now(), 'assigned', false)",
                   {elevators[2].toUtf8()});
    // the second one is red: its creation fails the first time
    w.b.server.sql("UPDATE public.elevators SET label_color = 'red' WHERE id = $1", {elevators[1].toUtf8()});

    // The test keeps the wizard's id so that it can later find the maintenance stored under it.
    const QString wizardId = Uuid::v4();
    SingleMaintenanceScreen* s = w.openFor(wizardId, target);
    // "Devam" without a building
    test::waitFor(s->stepper()->next());
    // The refused step is seen in two ways: the wizard stays on step 0 and the error label names
    // what is missing.
    EXPECT_EQ(s->currentStep(), 0);
    EXPECT_TRUE(test::childNamed<QLabel>(s, "stepErrors")->text().contains("Lütfen bir bina seçin"));
    s->chooseBuilding(target[2]);
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading() && s->shownElevators().size() >= 3; }));
    // The waiting maintenance inserted above locks this elevator, and its line tells the user why.
    EXPECT_TRUE(s->isLocked(elevators[2]));
    EXPECT_EQ(s->elevatorStatusLine(elevators[2])->text(), "Bu asansöre zaten bakım atanmış");
    test::waitFor(s->stepper()->next());
    EXPECT_TRUE(test::childNamed<QLabel>(s, "stepErrors")->text().contains("Lütfen en az bir asansör seçin"));
    // the elevator search as typed, whatever the case, then emptied again
    const qsizetype all = s->shownElevators().size();
    QLineEdit* elevatorSearch = nullptr;
    // The field is recognised by its placeholder, so a change of that text must be made here too.
    for (QLineEdit* field : s->findChildren<QLineEdit*>())
        if (field->placeholderText() == "Kimlik no, marka veya model ile ara...")
            elevatorSearch = field;
    ASSERT_NE(elevatorSearch, nullptr);
    // Capitals on purpose: "GEN2" must find the model "Gen2 Life", and nothing else in this
    // building.
    QTest::keyClicks(elevatorSearch, "GEN2");
    ASSERT_EQ(s->shownElevators().size(), 1);
    EXPECT_EQ(s->shownElevators().first().model, "Gen2 Life");
    elevatorSearch->selectAll();
    QTest::keyClick(elevatorSearch, Qt::Key_Backspace);
    EXPECT_EQ(s->shownElevators().size(), all);
    // "Tümünü Seç" skips the locked one
    s->setSelectAll(true);
    QStringList chosen;
    for (const Elevator& e : s->selectedElevators())
        chosen.append(e.id);
    EXPECT_FALSE(chosen.contains(elevators[2]));
    // One less than the shown elevators, for the locked one: with three shown, two are chosen and
    // the badge reads "2/2".
    const int selectable = int(s->shownElevators().size()) - 1;
    EXPECT_EQ(test::childNamed<QLabel>(s, "elevatorBadge")->text(), QStringLiteral("%1/%2").arg(chosen.size()).arg(selectable));
    // only the first two, in this order
    s->setSelectAll(false);
    s->setElevatorChosen(elevators[0], true);
    s->setElevatorChosen(elevators[1], true);
    s->setElevatorChosen(elevators[2], true); // locked: ignored
    ASSERT_EQ(s->selectedElevators().size(), 2);
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    s->grab().save(shotPath("single_maintenance_step1.png"));
    ASSERT_TRUE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(s->currentStep(), 1);
    EXPECT_EQ(test::childNamed<QLabel>(s, "selectedCount")->text(), "2 asansör bakım için seçildi");
    // The missing date is already marked here, but it does not hold the user back: the next step
    // still opens.
    EXPECT_FALSE(test::childNamed<QLabel>(s, "dateError")->isHidden());
    s->descriptionField()->setText(QStringLiteral("123456789")); // nine characters
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    s->grab().save(shotPath("single_maintenance_step2.png"));
    // The short description and the missing date pass this step as well; they are refused at the
    // save, from step 2.
    ASSERT_TRUE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(s->currentStep(), 2);
    // no date, a short description: refused
    EXPECT_FALSE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(w.maintenancesOf(elevators[0]), 0);
    s->descriptionField()->setText(QStringLiteral("Kapı ayarı yapılacak"));
    s->setDate(FirmTime::today().addDays(3));
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    s->grab().save(shotPath("single_maintenance_step3.png"));

    // the red one stops the loop after the first was stored
    EXPECT_FALSE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(w.maintenancesOf(elevators[0]), 1);
    EXPECT_EQ(w.maintenancesOf(elevators[1]), 0);
    // The wizard's own id goes to the first elevator's maintenance, so the second one needs an id
    // of its own.
    EXPECT_EQ(w.text("SELECT elevator_id FROM public.maintenances WHERE id = $1::uuid", {wizardId.toUtf8()}), elevators[0]);
    EXPECT_TRUE(wizardSnack(s).startsWith("Hata: ")) << wizardSnack(s).toStdString();

    // after the label is mended the retry adds only the second one, under a new id
    w.b.server.sql("UPDATE public.elevators SET label_color = 'green' WHERE id = $1", {elevators[1].toUtf8()});
    // The same wizard is pressed again with its choice unchanged. It must pass over the elevator
    // already done: one maintenance each, not two and one.
    EXPECT_TRUE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(w.maintenancesOf(elevators[0]), 1) << "no second maintenance for the first elevator";
    EXPECT_EQ(w.maintenancesOf(elevators[1]), 1);
    const QString secondId = w.text("SELECT id::text FROM public.maintenances WHERE elevator_id = $1 AND NOT is_periodic",
                                    {elevators[1].toUtf8()});
    EXPECT_NE(secondId, wizardId);
    // The expected status follows the screen: with a technician selected the maintenance is
    // "assigned", without one it is "pending".
    const QString expectedStatus = s->selectedTechnician() ? "assigned" : "pending";
    EXPECT_EQ(w.text("SELECT status FROM public.maintenances WHERE id = $1::uuid", {secondId.toUtf8()}), expectedStatus);
    // Only the beginning is compared, so text stored after the typed description does not fail the
    // test.
    EXPECT_TRUE(w.text("SELECT description FROM public.maintenances WHERE id = $1::uuid", {wizardId.toUtf8()})
                    .startsWith("Kapı ayarı yapılacak"));
    ASSERT_TRUE(w.routes.stack().currentEntry());
    // A complete save moves the desktop's route to the pending list.
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::pendingMaintenance);
}

// The backend stores the maintenance but every answer is lost, the action's
// and the table write's it falls back to, until the program has checked once
// and given up: the wizard says it is checking, then that the result is not
// known yet (never to try again), and pressing on stores nothing twice.
TEST(SingleMaintenanceScreen, AMaintenanceWhoseAnswersWereLostIsCheckedAndStoredOnce)
{
    // true puts b.held between the program and the backend; without it no answer could be held
    // back.
    WizardWorld w(true);
    const QStringList target = w.managerWithBuilding(1);
    ASSERT_FALSE(target[0].isEmpty());
    const QString elevator = w.text("SELECT id FROM public.elevators WHERE building_id = $1::uuid AND is_active ORDER BY id LIMIT 1",
                                    {target[2].toUtf8()});
    // Clears the two things that would stop this elevator: a red label, which fails the creation,
    // and a waiting extra maintenance, which locks it.
    w.b.server.sql("UPDATE public.elevators SET label_color = 'green' WHERE id = $1", {elevator.toUtf8()});
    w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1 AND NOT is_periodic", {elevator.toUtf8()});

    SingleMaintenanceScreen* s = w.openFor(Uuid::v4(), target);
    s->chooseBuilding(target[2]);
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading() && !s->shownElevators().isEmpty(); }));
    s->setElevatorChosen(elevator, true);
    ASSERT_TRUE(test::waitFor(s->stepper()->next()));
    s->descriptionField()->setText(QStringLiteral("Kapı ayarı yapılacak"));
    s->setDate(FirmTime::today().addDays(3));
    ASSERT_TRUE(test::waitFor(s->stepper()->next()));

    // Both ways of writing are held. With only the action's answer lost, the fallback's answer
    // would tell the wizard the result.
    for (const char* request : {"POST /functions/v1/maintenance-operations", "POST /rest/v1/maintenances"})
        w.b.held->holdAnswersTo(QString::fromLatin1(request));
    QStringList said;
    // Counts the create requests made so far, which loseAnswersWhile uses to follow the program's
    // attempts.
    const auto creates = [&] { return w.b.calls("maintenance-operations", "createMaintenance"); };
    // Started and not awaited, because the press cannot end while its answers are held and the
    // test has to go on and lose them. With s as the context the callback is not run after the
    // screen is gone.
    QCoro::connect(s->stepper()->next(), s, [](bool) {});
    // The function looks at the snack bar on each call and notes a message only when it differs
    // from the last one: A, A, B is kept as A, B. It returns false, ending the loss of answers,
    // once the bar says that the result is not known yet.
    ASSERT_TRUE(test::loseAnswersWhile(*w.b.held, creates, [&] {
        const QString now = wizardSnack(s);
        if (!now.isEmpty() && (said.isEmpty() || said.last() != now))
            said.append(now);
        return !now.contains(QStringLiteral("henüz bilinmiyor"));
    }));
    EXPECT_TRUE(said.contains(CreateCheck::checking)) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.join(' ').contains(QStringLiteral("tekrar deneyin"))) << said.join(" | ").toStdString();
    // Read from the table itself: the row is there although the program never got an answer about
    // it.
    EXPECT_EQ(w.maintenancesOf(elevator), 1) << "the lost create was stored";

    // The first press has to finish before the second, or the two would overlap.
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
    // Now the answers get through. The press succeeds and the count stays at 1, so the wizard
    // recognises the maintenance it had already stored.
    EXPECT_TRUE(test::waitFor(s->stepper()->next()));
    EXPECT_EQ(w.maintenancesOf(elevator), 1) << "pressing on stored a second one";
    ASSERT_TRUE(w.routes.stack().currentEntry());
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::pendingMaintenance);
}

TEST(SingleMaintenanceScreen, RestoresOnlyItsOwnSavedState)
{
    WizardWorld w;
    w.routes.navigateToCreateMaintenance();
    const QString id = Uuid::v4();
    // The saved state carries the id of the wizard it belongs to, and that id decides who may take
    // it up again.
    w.routes.updateStateForRoute(ManagerRoute::maintenance, {{"maintenanceId", id},
                                                             {"currentStep", 1},
                                                             {"notes", "Eski açıklama metni"},
                                                             {"managerSearch", "Ali"}});
    struct Case {
        const char* name;
        QString id;
        int step;
        QString notes;
    };
    // The same state is offered to both wizards. The one with the saved id continues at step 1
    // with the old notes; the one with a new id must begin at step 0 with an empty description.
    for (const Case& c : {Case{"its own id", id, 1, "Eski açıklama metni"}, Case{"a new id", Uuid::v4(), 0, ""}}) {
        SCOPED_TRACE(c.name);
        SingleMaintenanceScreen* s = w.open(c.id, true);
        ASSERT_TRUE(waitUntil([&] { return s->currentStep() == c.step; }));
        EXPECT_EQ(s->descriptionField()->text(), c.notes);
        // Takes this wizard off the stack before the next case opens its own.
        w.navigator.pop();
    }
    // The page form is opened here just for its picture; the checks above use the desktop form.
    SingleMaintenanceScreen* page = w.open(Uuid::v4(), false);
    page->resize(430, 900);
    uitest::settle();
    QTest::qWait(50);
    uitest::settle();
    page->grab().save(shotPath("single_maintenance_page.png"));
}
