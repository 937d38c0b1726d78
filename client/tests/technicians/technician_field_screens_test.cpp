// The technician pages and the two building moves on the demo firm through
// the real local backend: the building assignment in both forms, the bulk
// transfer dialog, the technician's profile with its password change, the
// list of buildings and the elevators with their expandable cards; what each
// leaves in the database.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/filter_widgets.h"
#include "components/form_field.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/buildings/expandable_building_card.h"
#include "screens/chat/new_conversation_dialog.h"
#include "screens/notes/manager_note_assignment_screen.h"
#include "screens/technicians/building_assignment_screen.h"
#include "screens/technicians/expandable_elevator_card.h"
#include "screens/technicians/technician_building_transfer_dialog.h"
#include "screens/technicians/technician_buildings_list_screen.h"
#include "screens/technicians/technician_elevators_screen.h"
#include "screens/technicians/technician_profile_screen.h"
#include "screens/technicians/technician_screen_deps.h"
#include "screens/technicians/technicians_pages.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/firm_time.h"

#include "support/password_prompt_answer.h"
#include "support/widget_finders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace home_test;

namespace {

// Plays the link opener for the route tests: it keeps the URLs it was handed, in order, and lets
// one position succeed. With opensAt = 2 the first two calls return false and the third true, so a
// caller that stops at its first success leaves three entries in tried.
struct FieldRouteOpener : UrlOpener {
    QList<QUrl> tried;
    int opensAt = 0; // index of the first link that opens; -1: none opens
    // Says yes to whatever is asked, so a caller that checks before opening still goes on to
    // open(), where the attempt is recorded.
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        tried.append(url);
        // The append comes first, so the size already counts this call: for opensAt = 0 the first
        // call compares 1 with 0 + 1 and succeeds. The position counts from the last clearing of
        // tried, so a test that wants a second run must empty the list as well as set opensAt.
        return opensAt >= 0 && tried.size() == opensAt + 1;
    }
};

// The signed-in world of these tests, with its own technician and building providers. Screens get
// plain pointers into it through deps(), so it has to outlive them: the tests declare it before
// the navigator or dialog, which is then destroyed first.
struct FieldWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;
    std::unique_ptr<BuildingProvider> buildings;
    QStringList pushed;
    FieldRouteOpener urls;

    // Signs in before the providers are made. The index picks among the accounts of the role; most
    // tests leave it at 0, and the one about a technician without elevators passes 2 to get
    // another technician.
    explicit FieldWorld(const QString& role, int index = 0)
    {
        signIn(role, index);
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
        buildings = std::make_unique<BuildingProvider>(b.registry.get<IBuildingService>());
    }
    // Starts from what the registry offers, then puts this world's own objects in place. The
    // struct is returned by value but its pointers are shared, so two screens of one test work on
    // the same technician and building lists.
    TechnicianScreenDeps deps()
    {
        TechnicianScreenDeps d = technicianScreenDeps(b.registry);
        d.technicians = technicians.get();
        d.buildingList = buildings.get();
        d.auth = auth.get();
        d.urls = &urls;
        // Records which page was asked for and hands back a stub, so a test can check navigation
        // without building the real page. The arguments are dropped. It captures this, so the
        // world must stay where it is while a screen holds the function.
        d.page = [this](const QString& screen, const QVariantMap&) {
            pushed.append(screen);
            return stubPage(screen);
        };
        return d;
    }
    // Gives the first column of the first row, so a query should select one value. Values go in as
    // parameters ($1) rather than into the SQL text.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    // Finds a profile by its display name, which works as long as the name is unique in the demo
    // data. The name is passed as UTF-8 because many of them hold Turkish letters.
    QString idOf(const QString& name) { return text("SELECT id::text FROM public.profiles WHERE name = $1", {name.toUtf8()}); }
    QString buildingId(const QString& name)
    {
        return text("SELECT id::text FROM public.buildings WHERE name = $1", {name.toUtf8()});
    }
    // The names of the buildings in a technician's list, sorted.
    QString listOf(const QString& technician)
    {
        // Reads the assignment from the technician's side, his building_ids, while other checks
        // read primary_technician_id on the building; a move has to change both. The coalesce
        // turns "no buildings" into an empty string, so a contains() check on it is simply false.
        // Names are joined by a comma without a space.
        return text("SELECT coalesce(string_agg(b.name, ',' ORDER BY b.name), '') FROM public.buildings b "
                    "WHERE b.id::text = ANY ((SELECT building_ids FROM public.profiles WHERE name = $1)::text[])",
                    {technician.toUtf8()});
    }
    // Reads of the buildings table by a list of ids.
    int buildingsByIdReads() const
    {
        // Counts in the server's record of requests. A filter starting with "in." is a read by a
        // list of ids; a read of one building by another operator is not counted, so the result
        // tells a single prefetch from many small reads.
        int reads = 0;
        for (const auto& r : b.server.requests())
            if (r.path == QStringList{"rest", "v1", "buildings"} && r.queryValue("id").startsWith("in."))
                ++reads;
        return reads;
    }
    QString snack(QWidget* w) const
    {
        // An empty result means either that no bar is up or that it has no text. Callers that wait
        // for a message therefore wait for a non-empty or an exact one.
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // A small-screen page on a page stack, shown.
    template <typename T>
    T* onStack(PageNavigator& nav, T* page)
    {
        // The label goes on the stack first, so the page lies at depth 2 and its closing shows as
        // nav.depth() == 1, which the tests wait for. Without it the page would be the bottom of
        // the stack.
        nav.resize(420, 860);
        // The qualified call runs QWidget's own show(), whatever PageNavigator declares under that
        // name.
        nav.QWidget::show();
        nav.push(new QLabel(QStringLiteral("home")));
        nav.push(page);
        return page;
    }
};

// After the page's slide-in and the last layout pass.
void fieldShot(QWidget* w, const QString& name)
{
    // qWait keeps the event loop running for half a second, so animation steps and delayed layouts
    // take place before the picture is taken. The picture is for people to look at; no expectation
    // compares it.
    QTest::qWait(500);
    w->grab().save(shotPath(name));
}

QStringList comboTexts(QComboBox* box)
{
    // A null box gives an empty list, because the loop condition tests the pointer before it reads
    // the count. A missing combo box thus shows up as a failed expectation on the texts instead of
    // a crash.
    QStringList out;
    for (int i = 0; box && i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// ------------------------------------------------------ building assignment

// The pre-selection takes the building's current technician only when he
// really is a technician; the offered list holds him only while he is chosen.
TEST(BuildingAssignment, PreselectsOnlyATechnicianAndOffersTheOthers)
{
    FieldWorld w("manager");
    const QString moda = w.buildingId("Moda Sitesi");
    const QString ahmet = w.idOf("Ahmet Kaya");
    // One opening of the screen: the two ids it is given, the technician it should then have
    // chosen, and what it should show. buildingId is optional because the constructor takes it so;
    // all the cases here pass one.
    struct Case {
        const char* name;
        QString technicianId;
        std::optional<QString> buildingId;
        std::optional<QString> preselected;
        QString shownState; // object name of the empty state; empty: the form
    };
    // The building manager's id exists in the profiles but not among the technicians, the next id
    // exists nowhere, and the empty one stands for no technician; all three must end without a
    // choice. The last case has no building to show, so it expects the empty state instead of the
    // form.
    const Case cases[] = {
        {"the current technician", ahmet, moda, ahmet, {}},
        {"a building manager's id", w.idOf("Ayşe Aydın"), moda, std::nullopt, {}},
        {"an unknown id", QStringLiteral("00000000-0000-4000-8000-00000000dead"), moda, std::nullopt, {}},
        {"no technician", QString(), moda, std::nullopt, {}},
        {"a building not in the list", QString(), QStringLiteral("00000000-0000-4000-8000-00000000beef"), std::nullopt,
         QStringLiteral("noBuildingState")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageNavigator nav;
        auto* screen = w.onStack(nav, new BuildingAssignmentScreen(w.deps(), c.technicianId, c.buildingId,
                                                                   ScreenContext::page(&w.b.registry)));
        // The provider's list is shared by all cases, so from the second case on its half of the
        // condition is met at once. The settle() that follows lets what is still under way finish
        // before anything is read.
        ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !w.technicians->technicians().isEmpty(); }));
        w.b.settle();
        if (!c.shownState.isEmpty()) {
            // Without a building there is no form, so technicianChoice() must be null here. The
            // checks below read that combo box, which is why this case leaves the loop early.
            ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(c.shownState) != nullptr; }));
            EXPECT_EQ(screen->selectedTechnicianId(), c.preselected);
            EXPECT_FALSE(screen->technicianChoice());
            continue;
        }
        // the form is built once the buildings are in too, later on a busy machine
        ASSERT_TRUE(waitUntil([&] { return screen->technicianChoice() != nullptr; }));
        EXPECT_EQ(screen->selectedTechnicianId(), c.preselected);
        const QStringList offered = comboTexts(screen->technicianChoice());
        // The entry is looked up as the name followed by " (", and exactly one match counts as
        // offered. A duplicate entry would give 2, make this false and fail the comparison in the
        // case with a pre-selected technician.
        const bool ahmetOffered = offered.filter(QStringLiteral("Ahmet Kaya (")).size() == 1;
        EXPECT_EQ(ahmetOffered, c.preselected.has_value()) << offered.join('|').toStdString();
        // The combo box holds no extra entry. With four technicians it shows four while the
        // current one is chosen and three when he is left out, so this also catches another
        // technician going missing.
        EXPECT_EQ(offered.size(), int(w.technicians->technicians().size()) - (ahmetOffered ? 0 : 1));
        EXPECT_EQ(screen->completeButton()->isEnabled(), c.preselected.has_value());
        if (c.preselected) {
            // Choosing someone else has two effects: the building's current technician drops out
            // of the offer, because he is listed only while chosen, and the form now counts as
            // changed, which is what makes the back button ask.
            screen->chooseTechnician(w.idOf("Mehmet Çelik"));
            EXPECT_TRUE(comboTexts(screen->technicianChoice()).filter(QStringLiteral("Ahmet Kaya (")).isEmpty());
            EXPECT_TRUE(screen->hasUnsavedChanges());
        }
    }
}

// A deactivated technician cannot sign in: he is offered for no new work,
// wherever a manager picks a technician for it.
TEST(NewWork, ADeactivatedTechnicianIsOfferedForNone)
{
    FieldWorld w("manager");
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE name = 'Burak Şahin'");
    const QString moda = w.buildingId("Moda Sitesi");
    // Each case opens its own screen inside a function and returns the names it offers. The
    // navigator or parent widget is local to that function, so the texts are copied out before the
    // screen goes away.
    const struct {
        const char* name;
        std::function<QStringList()> offered;
    } cases[] = {
        {"building assignment",
         [&] {
             PageNavigator nav;
             auto* screen = w.onStack(nav, new BuildingAssignmentScreen(w.deps(), w.idOf("Ahmet Kaya"), moda,
                                                                        ScreenContext::page(&w.b.registry)));
             // EXPECT is used in these functions because the ASSERT macros return without a value
             // and so do not compile in a function that returns a list. A timeout is reported and
             // the function goes on to return whatever is offered.
             EXPECT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->technicianChoice() != nullptr; }));
             return comboTexts(screen->technicianChoice());
         }},
        {"note assignment",
         [&] {
             PageNavigator nav;
             ManagerNoteAssignmentScreen::Deps d{&w.b.registry.get<IUserService>(), &w.b.registry.get<IBuildingService>(),
                                                 &w.b.registry.get<IElevatorService>(),
                                                 &w.b.registry.get<EdgeFunctionService>(), [] { return true; }};
             auto* form = w.onStack(nav, new ManagerNoteAssignmentScreen(d, ScreenContext::page(&w.b.registry)));
             EXPECT_TRUE(waitUntil([&] { return !form->isLoading(); }));
             // The combo box is looked up whether it is shown or not. If it is missing, comboTexts
             // turns the null into an empty list and the first expectation in the loop below
             // fails.
             return comboTexts(test::named<QComboBox>(form, "assignTechnician"));
         }},
        {"a new conversation",
         [&] {
             QWidget opener;
             auto* dialog = new NewConversationDialog(ScreenContext::page(&w.b.registry), &opener);
             dialog->show();
             EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
             QStringList names;
             for (const User& u : dialog->shownUsers())
                 names.append(u.name);
             return names;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList offered = c.offered();
        // This positive check gives the next one its meaning: an empty list would also not contain
        // the deactivated technician. With an active colleague present, his absence shows that he
        // was left out and not that nothing was loaded.
        EXPECT_FALSE(offered.filter(QStringLiteral("Mehmet Çelik")).isEmpty()) << offered.join('|').toStdString();
        EXPECT_TRUE(offered.filter(QStringLiteral("Burak Şahin")).isEmpty()) << offered.join('|').toStdString();
    }
}

// Completing writes the building and both technicians' lists; on the small
// screen the page closes with true, on the desktop the building list opens.
TEST(BuildingAssignment, CompletingMovesTheBuildingAndBothListsFollow)
{
    FieldWorld w("manager");
    const QString moda = w.buildingId("Moda Sitesi");
    ASSERT_TRUE(w.listOf("Ahmet Kaya").contains("Moda Sitesi"));
    PageNavigator nav;
    QVariant result;
    // The stack is set up by hand instead of through onStack, because this push also takes a
    // callback for the value the page closes with.
    nav.resize(420, 860);
    nav.QWidget::show();
    nav.push(new QLabel(QStringLiteral("home")));
    auto* screen = new BuildingAssignmentScreen(w.deps(), w.idOf("Ahmet Kaya"), moda, ScreenContext::page(&w.b.registry));
    nav.push(screen, [&result](const QVariant& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->selectedTechnicianId().has_value(); }));
    fieldShot(&nav, "technician_building_assignment_mobile.png");

    // nothing chosen: the operation refuses by itself
    QPointer<BuildingAssignmentScreen> guard(screen);
    // An empty id clears the choice. The operation is then called directly, since the button is
    // disabled without a chosen technician and a click on it would not reach the refusal.
    screen->chooseTechnician(QString());
    test::waitFor(screen->completeAssignments());
    EXPECT_EQ(w.snack(&nav), "Lütfen bir teknisyen seçin");

    screen->chooseTechnician(w.idOf("Mehmet Çelik"));
    screen->completeButton()->click();
    // The page may be destroyed as soon as it closes. The QPointer then turns null, and checking
    // it first ends the wait; screen itself is not used again after this.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull() || nav.depth() == 1; }));
    EXPECT_EQ(result, QVariant(true));
    // The assignment is kept in two places, so both are read from the database: the building's
    // primary technician here, and the two technicians' lists below, where the building must have
    // left one and joined the other.
    EXPECT_EQ(w.text("SELECT p.name FROM public.buildings b JOIN public.profiles p ON p.id = b.primary_technician_id "
                     "WHERE b.id = $1::uuid",
                     {moda.toUtf8()}),
              "Mehmet Çelik");
    EXPECT_FALSE(w.listOf("Ahmet Kaya").contains("Moda Sitesi"));
    EXPECT_TRUE(w.listOf("Mehmet Çelik").contains("Moda Sitesi"));
    // The page that reported success is closed by now, so the message is looked for from the
    // navigator's window. It may come up a little after the page has gone, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return w.snack(nav.window()) == "Teknisyen ataması başarıyla tamamlandı"; }));

    // the desktop form, with the edge action failing: the table fallback moves the building back and the lists
    // follow it; the technician's own step then fails, is shown, and nothing is undone
    w.b.server.faults().failAction("building-operations", "updateBuildingTechnician");
    // The route is set to this screen before the failing run. The later check that it is unchanged
    // then shows that a failed completion does not open the building list.
    w.routes.navigateTo(ManagerRoute::buildingAssignment);
    auto desktop = std::make_unique<BuildingAssignmentScreen>(
        w.deps(), w.idOf("Mehmet Çelik"), moda, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildingAssignment, &w.b.registry));
    desktop->resize(1200, 800);
    desktop->show();
    ASSERT_TRUE(waitUntil([&] { return !desktop->isBusy() && desktop->selectedTechnicianId().has_value(); }));
    fieldShot(desktop.get(), "technician_building_assignment_desktop.png");
    desktop->chooseTechnician(w.idOf("Ahmet Kaya"));
    // waitFor rethrows what a task throws, so coming back normally means the screen dealt with the
    // failure itself and turned it into the message checked next.
    test::waitFor(desktop->completeAssignments());
    EXPECT_TRUE(w.snack(desktop.get()).startsWith("Hata: ")) << w.snack(desktop.get()).toStdString();
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::buildingAssignment);
    // After the failure the new choice is still selected, so the same press can be repeated. The
    // lists have already followed the move, as the next two checks show: a failed completion here
    // does not mean an unchanged database.
    EXPECT_EQ(desktop->selectedTechnicianId(), w.idOf("Ahmet Kaya"));
    EXPECT_TRUE(w.listOf("Ahmet Kaya").contains("Moda Sitesi"));
    EXPECT_FALSE(w.listOf("Mehmet Çelik").contains("Moda Sitesi"));
    // without the fault the same press completes and opens the building list
    w.b.server.faults().clearAll();
    // The building already belongs to the chosen technician from the failed run. The second
    // completion must cope with that, go through and lead to the building list.
    desktop->completeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w.routes.currentRoute() == ManagerRoute::buildings; }));
    EXPECT_TRUE(w.listOf("Ahmet Kaya").contains("Moda Sitesi"));
}

// Back with an unsaved choice asks first; "İptal" stays, "Çık" leaves.
TEST(BuildingAssignment, BackWithAnUnsavedChoiceAsksFirst)
{
    FieldWorld w("manager");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new BuildingAssignmentScreen(w.deps(), QString(), w.buildingId("Levent Plaza"),
                                                               ScreenContext::page(&w.b.registry)));
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->technicianChoice(); }));
    // handleBack() returns true when the screen keeps the back step for itself to ask, and false
    // when leaving may go on.
    EXPECT_FALSE(screen->handleBack()); // nothing chosen: leaves at once
    screen->chooseTechnician(w.idOf("Burak Şahin"));
    // The order matters: after the first answer the page is still open with its unsaved choice, so
    // it can be asked again. The second answer closes it, and screen must not be used after that.
    for (const char* button : {"İptal", "Çık"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(screen->handleBack());
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Değişiklikler Kaydedilmedi");
        answer(dialog, QString::fromUtf8(button));
        // Lets the answered dialog close and the waiting code act on the answer. Otherwise the
        // next round could still find the old dialog open.
        QTest::qWait(50);
    }
    EXPECT_TRUE(waitUntil([&] { return nav.depth() == 1; }));
}

// ------------------------------------------------------------ bulk transfer

// Search, select all under a filter, the target list, the two refusals and
// the transfer itself with the figures of the backend.
TEST(TechnicianBuildingTransfer, SelectsUnderAFilterAndMovesBuildingsWithTheirElevators)
{
    FieldWorld w("manager");
    // getTechnicianById looks in the provider's loaded list, so the load has to be done before the
    // source technician is fetched for the dialog.
    ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians(true)));
    const std::optional<Technician> mehmet = w.technicians->getTechnicianById(w.idOf("Mehmet Çelik"));
    ASSERT_TRUE(mehmet);
    auto dialog = std::make_unique<TechnicianBuildingTransferDialog>(w.deps(), *mehmet);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    // The expected number is worked out from the demo data, not written in. A building counts when
    // it names him as primary technician or stands in his list; one for which both hold is still
    // one row and counts once.
    const qint64 active = w.count(
        "SELECT count(*) FROM public.buildings WHERE is_active AND (primary_technician_id = '" + mehmet->id.toUtf8() +
        "' OR id::text = ANY ((SELECT building_ids FROM public.profiles WHERE id = '" + mehmet->id.toUtf8() + "')::text[]))");
    ASSERT_GE(active, 2);
    EXPECT_EQ(dialog->allBuildings().size(), active);
    QStringList targets;
    // The source technician must be missing among the targets, as a transfer to himself would move
    // nothing; another technician must be there, which also shows that the list was filled.
    for (const Technician& t : dialog->targetTechnicians())
        targets << t.name;
    EXPECT_FALSE(targets.contains("Mehmet Çelik"));
    EXPECT_TRUE(targets.contains("Ahmet Kaya"));
    fieldShot(dialog.get(), "technician_building_transfer.png");
    // the dialog's controls as the manager finds them
    const auto label = [&dialog](const char* name) { return test::shownChild<QLabel>(dialog.get(), name); };
    auto* search = test::shownChild<QLineEdit>(dialog.get(), "transferSearch");
    auto* transfer = test::shownChild<QPushButton>(dialog.get(), "transferButton");
    ASSERT_TRUE(search && transfer);

    // a search that matches nothing, then one that matches a part
    search->setText("zzz");
    // the message comes up with the list's next paint
    ASSERT_TRUE(waitUntil([&] { return label("transferListMessage") != nullptr; }));
    EXPECT_EQ(label("transferListMessage")->text(), "Arama kriterlerine uygun yapı bulunamadı");
    // The first figure is what the search leaves and the second is all the buildings of the
    // technician, so a search without a match reads 0 of all of them.
    EXPECT_EQ(label("transferFilteredText")->text(), QStringLiteral("Filtrelenmiş: 0/%1").arg(active));
    search->setText("çankaya");
    // The search must match at least one building and not all of them. Only then do the next steps
    // show that select-all takes what the filter leaves and not the whole list.
    const int filtered = int(dialog->filteredBuildings().size());
    ASSERT_GE(filtered, 1);
    ASSERT_LT(filtered, active);
    test::shownChild<QCheckBox>(dialog.get(), "transferSelectAll")->click();
    EXPECT_EQ(dialog->selectedBuildings().size(), filtered);
    // Emptying the search brings the other buildings back into view but must not change the
    // selection. With 5 buildings and 2 matches, 2 stay selected, the select-all state stays on,
    // and its text reads 2/5 although not all are chosen.
    search->setText(QString());
    EXPECT_EQ(dialog->selectedBuildings().size(), filtered);
    EXPECT_TRUE(dialog->selectAll());
    EXPECT_EQ(label("transferSelectAllText")->text(), QStringLiteral("Tümünü Seç (%1/%2)").arg(filtered).arg(active));
    // The summary's elevators are the sum of the selected buildings' elevator ids, so the expected
    // figure is added up from the same selection the dialog holds.
    int elevators = 0;
    for (const Building& b : dialog->selectedBuildings())
        elevators += int(b.elevatorIds.size());
    EXPECT_EQ(label("transferSummary")->text(), QStringLiteral("%1 yapı, %2 asansör seçildi").arg(filtered).arg(elevators));

    // no target yet
    test::waitFor(dialog->performTransfer());
    // Buildings are selected but no target is. The refusal comes before the confirmation question:
    // an open question would keep the task waiting for an answer that nobody gives here.
    EXPECT_EQ(w.snack(dialog.get()), "Lütfen hedef teknisyen seçin");

    // a refusal without a text keeps the dialog open
    w.b.server.faults().failAction("building-operations", "transferTechnicianBuildingsBulk", QString(), 200);
    dialog->chooseTarget(w.idOf("Burak Şahin"));
    // The click only opens the confirmation; the request goes out after the answer. The dialog
    // keeps its selection and target through the refusal, so the second attempt below needs no new
    // choices.
    transfer->click();
    answer(openDialog(), QStringLiteral("Transfer Et"));
    // the refused transfer has ended (the button takes taps again)
    ASSERT_TRUE(waitUntil([&] {
        // All three conditions are needed. The message about the missing target may still be up,
        // so a non-empty snack alone would not prove that this transfer has ended; the button must
        // also be free again before it is clicked a second time.
        return !dialog->isBusy() && !requestRunning(transfer) && !w.snack(dialog.get()).isEmpty();
    }));
    EXPECT_TRUE(dialog->isVisible());
    w.b.server.faults().clearAll();

    // The ids are noted before the transfer, so the database checks afterwards do not depend on
    // what the dialog still holds once it has been accepted.
    QStringList moved;
    for (const Building& b : dialog->selectedBuildings())
        moved << b.id;
    transfer->click();
    answer(openDialog(), QStringLiteral("Transfer Et"));
    ASSERT_TRUE(waitUntil([&] { return dialog->result() == QDialog::Accepted; }));
    for (const QString& id : moved) {
        EXPECT_EQ(w.text("SELECT p.name FROM public.buildings b JOIN public.profiles p ON p.id = b.primary_technician_id "
                         "WHERE b.id = $1::uuid",
                         {id.toUtf8()}),
                  "Burak Şahin");
        // Counts the building's elevators that do not belong to the new technician. IS DISTINCT
        // FROM also counts an elevator with no technician at all, which a plain <> would pass over
        // because a comparison with NULL is not true.
        EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators WHERE building_id = '" + id.toUtf8() +
                          "' AND technician_id IS DISTINCT FROM '" + w.idOf("Burak Şahin").toUtf8() + "'"),
                  0);
    }
    // The source's own list must have shrunk by exactly the moved buildings: with 5 before and 2
    // moved, 3 ids remain. This relies on his list holding just the active buildings counted at
    // the start.
    EXPECT_EQ(w.count("SELECT cardinality(building_ids) FROM public.profiles WHERE id = '" + mehmet->id.toUtf8() + "'"),
              active - filtered);
}

// Unticking select-all clears everything, also what the filter hides; an
// empty source shows the empty text and refuses the transfer.
TEST(TechnicianBuildingTransfer, UntickingSelectAllClearsHiddenChoicesToo)
{
    FieldWorld w("manager");
    ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians(true)));
    auto dialog = std::make_unique<TechnicianBuildingTransferDialog>(w.deps(), *w.technicians->getTechnicianById(w.idOf("Ahmet Kaya")));
    // This dialog is not shown, yet shownChild still finds its controls: isVisibleTo asks whether
    // a widget would be visible if the window were, and not whether it is on the screen now.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    ASSERT_GE(dialog->allBuildings().size(), 2);
    // Two buildings are chosen first, then the search is set to the name of one of them, which
    // takes buildings with other names out of the view. Clearing must empty the whole selection
    // and not just the part the search leaves.
    dialog->toggleBuilding(dialog->allBuildings()[0]);
    dialog->toggleBuilding(dialog->allBuildings()[1]);
    test::shownChild<QLineEdit>(dialog.get(), "transferSearch")->setText(dialog->allBuildings()[0].name);
    dialog->toggleSelectAll(false);
    EXPECT_TRUE(dialog->selectedBuildings().isEmpty());

    // This technician exists only in memory and no building refers to his id, so the dialog loads
    // an empty list without any change to the demo data.
    Technician nobody;
    nobody.id = QStringLiteral("00000000-0000-4000-8000-00000000abcd");
    nobody.name = QStringLiteral("Boş Teknisyen");
    auto empty = std::make_unique<TechnicianBuildingTransferDialog>(w.deps(), nobody);
    ASSERT_TRUE(waitUntil([&] { return !empty->isBusy(); }));
    QLabel* message = test::shownChild<QLabel>(empty.get(), "transferListMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Bu teknisyene ait aktif yapı bulunmuyor");
    test::waitFor(empty->performTransfer());
    // No target is chosen here either, yet the message asks for buildings. That fixes the order of
    // the checks: the selection comes first, then the target.
    EXPECT_EQ(w.snack(empty.get()), "Lütfen transfer edilecek yapıları seçin");
}

// ---------------------------------------------------------------- profile

TEST(TechnicianProfile, ValidatorsFollowTheirPatterns)
{
    using P = TechnicianProfileScreen;
    // check is a plain function pointer, so the validators have to stay static functions taking
    // one text. The confirmation check takes two and is tested after the table.
    struct Case {
        const char* value;
        QString (*check)(const QString&);
        const char* expected;
    };
    // An empty expected text means the value is accepted. Phones pass only in the form 05 and nine
    // more digits, without spaces or country code. For e-mails, endings of two and four letters
    // pass while one of five, an address without @ and Turkish letters do not. Passwords turn
    // valid between five and six characters.
    const Case cases[] = {
        {"", &P::validatePhone, "Telefon numarası gerekli"},
        {"5321234567", &P::validatePhone, "Geçerli bir telefon numarası girin (05XXXXXXXXX)"},
        {"0532 123 45 67", &P::validatePhone, "Geçerli bir telefon numarası girin (05XXXXXXXXX)"},
        {"+905321234567", &P::validatePhone, "Geçerli bir telefon numarası girin (05XXXXXXXXX)"},
        {"05321234567", &P::validatePhone, ""},
        {"", &P::validateEmail, "E-posta adresi gerekli"},
        {"ahmet@firma.test", &P::validateEmail, ""},
        {"ahmet@firma.co", &P::validateEmail, ""},
        {"ahmet@firma.local", &P::validateEmail, "Geçerli bir e-posta adresi girin"},
        {"ahmet.firma.com", &P::validateEmail, "Geçerli bir e-posta adresi girin"},
        {"çağrı@firma.com", &P::validateEmail, "Geçerli bir e-posta adresi girin"},
        {"", &P::validatePassword, "Şifre gerekli"},
        {"12345", &P::validatePassword, "Şifre en az 6 karakter olmalı"},
        {"123456", &P::validatePassword, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.check(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.value;
    // The first argument is the repeated password, the second the new one. An empty repetition
    // differs from the password too, so its own message shows that emptiness is checked before
    // equality.
    EXPECT_EQ(P::validateConfirmPassword("", "abcdef"), "Şifre tekrarı gerekli");
    EXPECT_EQ(P::validateConfirmPassword("abcdeg", "abcdef"), "Şifreler eşleşmiyor");
    EXPECT_EQ(P::validateConfirmPassword("abcdef", "abcdef"), "");
}

// The view, the edit that writes phone, e-mail and certificate only, and the
// password change that checks the current password first.
TEST(TechnicianProfile, SavesTheEditableFieldsAndChangesThePasswordAfterTheCheck)
{
    FieldWorld w("technician");
    const DemoAccount& me = w.account("technician");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianProfileScreen(w.deps()));
    // a face's fields as the technician finds them, by their names
    const auto field = [screen](const char* name) { return test::shownChild<FormTextField>(screen, name); };
    // The identity number is waited for because it comes with the technician record. The name
    // alone would not prove that the record has arrived, as the screen can fill it from the
    // signed-in user.
    ASSERT_TRUE(waitUntil([&] { return screen->shownText("profileIdentityValue") == "10000000146"; }));
    EXPECT_EQ(screen->shownText("profileName"), "Ahmet Kaya");
    EXPECT_EQ(screen->shownText("profileIdentityValue"), "10000000146");
    EXPECT_EQ(screen->shownText("profileCertificateValue"), "TSE-ASN-2019-0411");
    fieldShot(&nav, "technician_profile_view.png");

    // The field helper finds just what is visible and looks again at each call. It therefore has
    // to be asked after the face has changed, and pointers from an earlier face should not be
    // kept.
    screen->setFace(TechnicianProfileScreen::Face::edit);
    ASSERT_TRUE(field("profileNameField") && field("profileIdentityField") && field("profilePhoneField") &&
                field("profileEmailField") && field("profileCertificateField"));
    EXPECT_EQ(field("profileIdentityField")->text(), "10000000146");
    EXPECT_TRUE(field("profileNameField")->lineEdit()->isReadOnly());
    // The leading 0 is missing, so the validator stops the save. The task ends by itself, which
    // also shows that no password is asked for while a field is wrong.
    field("profilePhoneField")->setText("5339998877");
    test::waitFor(screen->saveProfile());
    EXPECT_EQ(field("profilePhoneField")->errorText(), "Geçerli bir telefon numarası girin (05XXXXXXXXX)");
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::edit);
    field("profilePhoneField")->setText("05339998877");
    field("profileCertificateField")->setText("TSE-ASN-2026-0001");
    // The phone is now right and the e-mail lacks a dot and an ending, so this save stops at the
    // second validator, again before the password question.
    field("profileEmailField")->setText("ahmet.kaya@qorin");
    test::waitFor(screen->saveProfile());
    EXPECT_EQ(field("profileEmailField")->errorText(), "Geçerli bir e-posta adresi girin");
    field("profileEmailField")->setText("ahmet.kaya@qorin-demo.com");
    fieldShot(&nav, "technician_profile_edit.png");
    // the new phone is what he signs in with: it asks for his password, and a wrong one changes nothing
    {
        // The save is started but not awaited yet: it stops at the password prompt, and waiting
        // for it first would block before the answer could be given. Once answered, the task is
        // moved into waitFor, which runs it to its end.
        OwnedTask<void> save = screen->saveProfile();
        ASSERT_TRUE(test::answerPasswordPrompt(screen, QStringLiteral("yanlis-sifre")));
        test::waitFor(std::move(save));
    }
    EXPECT_EQ(w.snack(screen), "Profil güncellenirken hata oluştu: Mevcut şifre hatalı.");
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::edit);
    {
        // The fields kept their values after the wrong password, so the same save is started again
        // with nothing typed anew.
        OwnedTask<void> save = screen->saveProfile();
        ASSERT_TRUE(test::answerPasswordPrompt(screen, me.password));
        test::waitFor(std::move(save));
    }
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::view) << w.snack(screen).toStdString();
    // One string compares five columns. The phone, e-mail and certificate must be the new ones,
    // while the name and identity number must be as before.
    EXPECT_EQ(w.text("SELECT concat_ws('/', name, phone, email, certificate_number, identity_number) FROM public.profiles "
                     "WHERE name = 'Ahmet Kaya'"),
              "Ahmet Kaya/05339998877/ahmet.kaya@qorin-demo.com/TSE-ASN-2026-0001/10000000146");

    // the password: a wrong current one changes nothing, the right one changes
    // it, also in a session signed in long ago (the backend takes it with the current one)
    w.b.server.sql("UPDATE auth.sessions SET created_at = now() - interval '2 days', proved_at = now() - interval '2 days'");
    screen->setFace(TechnicianProfileScreen::Face::password);
    ASSERT_TRUE(field("currentPasswordField") && field("newPasswordField") && field("repeatPasswordField"));
    // Two things are wrong at once, the current password and the repetition. Only the repetition
    // is reported at first, since it can be checked without the backend; the wrong password comes
    // out once the repetition is corrected.
    field("currentPasswordField")->setText("yanlis-sifre");
    field("newPasswordField")->setText("yeni-sifre-1");
    field("repeatPasswordField")->setText("yeni-sifre-2");
    test::waitFor(screen->changePassword());
    EXPECT_EQ(field("repeatPasswordField")->errorText(), "Şifreler eşleşmiyor");
    field("repeatPasswordField")->setText("yeni-sifre-1");
    fieldShot(&nav, "technician_profile_password.png");
    test::waitFor(screen->changePassword());
    EXPECT_TRUE(w.snack(screen).startsWith("Şifre değiştirilirken hata oluştu: ")) << w.snack(screen).toStdString();
    EXPECT_TRUE(w.snack(screen).contains("Mevcut şifre hatalı.")) << w.snack(screen).toStdString();
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::password);
    // A refused change leaves the face and its fields as they were, so the user corrects only the
    // current password and sends the same new one again.
    EXPECT_EQ(field("currentPasswordField")->text(), "yanlis-sifre");
    field("currentPasswordField")->setText(me.password);
    test::waitFor(screen->changePassword());
    EXPECT_EQ(w.snack(screen), "Şifre başarıyla değiştirildi");
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::view);
    // Opening the face again after a successful change must give an empty field, so the old
    // password does not stay behind in the form.
    screen->setFace(TechnicianProfileScreen::Face::password);
    ASSERT_TRUE(field("currentPasswordField"));
    EXPECT_TRUE(field("currentPasswordField")->text().isEmpty());
    w.b.settle();
    // A second provider signs in from scratch, so the new number and password are tested against
    // the backend and not against what the screen or the first session remembers.
    AuthProvider again(w.b.registry, w.b.authOptions());
    // he signs in with his new number from now on
    EXPECT_TRUE(test::waitFor(again.loginWithPhone(QStringLiteral("05339998877"), QStringLiteral("yeni-sifre-1"), false)));
}

// A signed-in user without a technician record: the fields keep the user's
// values and a save names the missing record.
TEST(TechnicianProfile, WithoutATechnicianRecordTheSaveSaysSo)
{
    FieldWorld w("buildingManager");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianProfileScreen(w.deps()));
    screen->setFace(TechnicianProfileScreen::Face::edit);
    const auto field = [screen](const char* name) { return test::shownChild<FormTextField>(screen, name); };
    ASSERT_TRUE(field("profileNameField") && field("profilePhoneField") && field("profileEmailField"));
    EXPECT_EQ(field("profileNameField")->text(), w.auth->currentUser()->name);
    // Both values are valid on purpose: the save has to get past the validators to reach the point
    // where the technician record is looked up and found missing.
    field("profilePhoneField")->setText("05551112233");
    field("profileEmailField")->setText("ayse@firma.com");
    test::waitFor(screen->saveProfile());
    EXPECT_EQ(w.snack(screen), "Profil güncellenirken hata oluştu: Teknisyen bulunamadı");
    EXPECT_EQ(screen->face(), TechnicianProfileScreen::Face::edit);

    // The announcement page takes only a title and an icon; its text is fixed. That is why the
    // text is checked on the first of the two pages.
    auto guide = std::make_unique<TechnicianAnnouncementScreen>("Uygulama Rehberi", "menu_book");
    guide->resize(420, 860);
    guide->show();
    EXPECT_EQ(guide->findChild<QLabel*>("announcementText")->text(), "Bu özellik gelecek güncellemede aktif edilecektir.");
    fieldShot(guide.get(), "technician_app_guide.png");
    auto stats = std::make_unique<TechnicianAnnouncementScreen>("İstatistiklerim", "bar_chart");
    stats->resize(420, 860);
    stats->show();
    fieldShot(stats.get(), "technician_statistics.png");
}

// ----------------------------------------------------------- buildings list

// A technician's list holds his own active buildings (the backend decides),
// with the technicians' names, the summary reused for ten minutes, the
// filter dialog and its badge.
TEST(TechnicianBuildingsList, ListsFiltersAndKeepsTheSummaryForTenMinutes)
{
    FieldWorld w("technician");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianBuildingsListScreen(w.deps()));
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    const QString me = w.auth->currentUser()->id;
    // every active building of the firm, not only the signed-in technician's
    const qint64 active = w.count("SELECT count(*) FROM public.buildings b WHERE b.is_active");
    const qint64 own = w.count("SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.primary_technician_id = '" +
                               me.toUtf8() + "'");
    // If all active buildings were his own, the next checks could not tell a list of the whole
    // firm from a list of his buildings.
    ASSERT_GT(active, own);
    EXPECT_EQ(screen->buildings().size(), active);
    EXPECT_EQ(screen->cards().size(), active);
    EXPECT_EQ(screen->technicianName(me), "Ahmet Kaya");
    // the technician filter narrows them to each technician's own
    for (const QString& name : {QStringLiteral("Ahmet Kaya"), QStringLiteral("Burak Şahin")}) {
        SCOPED_TRACE(name.toStdString());
        // The fields not named here keep their defaults, and the previous round's technician is
        // replaced, so the second name is not narrowed further by the first.
        screen->applyFilters({.technician = w.idOf(name)});
        EXPECT_EQ(screen->filteredBuildings().size(),
                  w.count("SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.primary_technician_id = '" +
                          w.idOf(name).toUtf8() + "'"));
    }
    screen->resetFilters();
    // One request covers the load and the filtering above: filters work on the data already held
    // and do not ask the backend again.
    EXPECT_EQ(w.b.calls("building-operations", "getPeriodicSummaryForBuildings"), 1);
    fieldShot(&nav, "technician_buildings_list.png");

    // a reload within ten minutes keeps the counts; an older summary is asked again
    test::waitFor(screen->loadData());
    EXPECT_EQ(w.b.calls("building-operations", "getPeriodicSummaryForBuildings"), 1);
    // Makes the stored summary 601 seconds old, just past the ten minutes (600 s) for which it is
    // reused, so the next load has to ask again and the count goes from 1 to 2.
    screen->ageSummary(601);
    test::waitFor(screen->loadData());
    EXPECT_EQ(w.b.calls("building-operations", "getPeriodicSummaryForBuildings"), 2);

    using S = TechnicianBuildingsListScreen;
    struct Case {
        const char* name;
        S::Filters filters;
        int badge;
    };
    // Taken from a listed building, so the district filter is known to match at least that one.
    const QString district = screen->buildings().first().district;
    // The badge counts the settings that differ from the default: technician, district, periodic
    // state and sort order add one each, so the last case gives 4. The sort counts although it
    // hides nothing.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"a district", {.district = district}, 1},
        {"another technician", {.technician = w.idOf("Burak Şahin")}, 1},
        {"everything", {.technician = me, .district = district, .periodic = S::PeriodicMaintenanceFilter::notCompleted,
                        .sort = S::BuildingsSort::technicianDesc}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->applyFilters(c.filters);
        EXPECT_EQ(screen->filterBadge()->isVisibleTo(screen), c.badge > 0);
        if (c.badge > 0) {
            EXPECT_EQ(screen->filterBadge()->text(), QString::number(c.badge));
        }
        for (const Building& b : screen->filteredBuildings()) {
            // The filter is optional, so it is read only after this check. The loop tests one
            // direction: whatever the list still holds must satisfy the filters that are set.
            if (c.filters.district) {
                EXPECT_EQ(b.district, *c.filters.district);
            }
            if (c.filters.technician) {
                EXPECT_EQ(b.primaryTechnicianId, *c.filters.technician);
            }
            // Not completed means that there is something to do and not all of it is done: 1 of 3
            // stays, 3 of 3 goes, and 0 of 0 goes too because nothing is due there.
            if (c.filters.periodic == S::PeriodicMaintenanceFilter::notCompleted) {
                const auto s = screen->summaries().value(b.id);
                EXPECT_TRUE(s.total > 0 && s.completed < s.total);
            }
        }
    }
    screen->applyFilters({.technician = QStringLiteral("00000000-0000-4000-8000-00000000dead")});
    EXPECT_EQ(screen->shownBody()->objectName(), "buildingsListEmpty");
    // a search text counts for the list but not for the badge
    screen->resetFilters();
    const Building first = screen->buildings().first();
    // Types the start of a real address in lower case, so the search must look at addresses and
    // ignore case. The building it came from has to be found, and the list has to become shorter.
    QTest::keyClicks(screen->searchBar()->field(), first.address.left(6).toLower());
    EXPECT_EQ(screen->filters().search, first.address.left(6).toLower());
    EXPECT_FALSE(screen->filterBadge()->isVisibleTo(screen));
    const QList<Building> found = screen->filteredBuildings();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&first](const Building& b) { return b.id == first.id; }));
    EXPECT_LT(found.size(), screen->buildings().size());

    // the dialog: "İptal" changes nothing, "Uygula" writes its copies
    for (const char* button : {"İptal", "Uygula"}) {
        SCOPED_TRACE(button);
        // The task runs until the dialog waits for its answer. It is kept in a variable so that
        // the dialog can be changed and answered first; only then is it waited for.
        QCoro::Task<void> shown = screen->showFilterDialog();
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        auto* sort = dialog->findChild<QComboBox*>("filterSort");
        ASSERT_TRUE(sort);
        EXPECT_EQ(comboTexts(sort), (QStringList{"İsim (A-Z)", "İsim (Z-A)", "Teknisyen (A-Z)", "Teknisyen (Z-A)"}));
        // The second entry is the name from Z to A, and the third entry of the periodic box set
        // below is "not completed". The checks after the loop read these back as enum values,
        // which ties the order of the entries to the enum.
        sort->setCurrentIndex(1);
        dialog->findChild<QComboBox*>("filterPeriodic")->setCurrentIndex(2);
        if (QString::fromUtf8(button) == "Uygula")
            fieldShot(dialog, "technician_buildings_list_filters.png");
        answer(dialog, QString::fromUtf8(button));
        test::waitFor(std::move(shown));
    }
    EXPECT_EQ(screen->filters().sort, S::BuildingsSort::nameDesc);
    EXPECT_EQ(screen->filters().periodic, S::PeriodicMaintenanceFilter::notCompleted);
    // The changed sort order and the periodic filter make 2. The earlier search text was reset
    // before the dialog opened and would not count in any case.
    EXPECT_EQ(screen->filterBadge()->text(), "2");

    // "Detay" on an opened card brings the building's page, the menu's map the map
    screen->resetFilters();
    // The card is taken after the reset, so it comes from the list as it now stands.
    ExpandableBuildingCard* card = screen->cards().first();
    QTest::mouseClick(card->header(), Qt::LeftButton);
    // The height limit goes back to Qt's maximum once the card is fully open. Clicking earlier
    // could miss the button while the details are still growing.
    ASSERT_TRUE(waitUntil([&] { return card->details()->maximumHeight() == QWIDGETSIZE_MAX; }));
    QTest::mouseClick(card->detailButton(), Qt::LeftButton);
    ASSERT_FALSE(w.pushed.isEmpty());
    EXPECT_EQ(w.pushed.last(), "TechnicianBuildingDetailScreen");
    screen->chooseMenuEntry("map");
    EXPECT_EQ(w.pushed.last(), "ElevatorMapScreenMobile");
}

// Another technician's building due this month shows its own state on the
// technician's list of all buildings, as his own buildings do: "Bakım Gerekli"
// with its counts, not "Bakım Dışı".
TEST(TechnicianBuildingsList, AnotherTechniciansBuildingShowsItsDueMaintenance)
{
    FieldWorld w("technician");
    const QString other = w.idOf("Burak Şahin");
    // Picks a building of the other technician with at least one elevator that really is up for
    // maintenance: active, included, not out of service and with an active configuration. Sorting
    // by name before the LIMIT gives the same building on each run.
    const QString building = w.text(
        "SELECT b.id::text FROM public.buildings b WHERE b.is_active AND b.primary_technician_id = $1::uuid "
        "AND EXISTS (SELECT 1 FROM public.elevators e JOIN public.periodic_maintenance_configs c "
        "            ON c.elevator_id = e.id AND c.is_active WHERE e.building_id = b.id AND e.is_active "
        "            AND e.include_in_maintenance AND e.status <> 'outOfService') ORDER BY b.name LIMIT 1",
        {other.toUtf8()});
    ASSERT_FALSE(building.isEmpty());
    // none of its elevators is done this month
    w.b.server.sql("UPDATE public.periodic_maintenance_configs SET last_completed_month = NULL, last_completed_year = NULL "
                   "WHERE elevator_id IN (SELECT id FROM public.elevators WHERE building_id = $1::uuid)",
                   {building.toUtf8()});
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianBuildingsListScreen(w.deps()));
    // The list and its summary finish separately. Waiting for the list alone could read the card's
    // chip before the counts have arrived.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && !screen->isSummaryLoading(); }));
    ExpandableBuildingCard* card = nullptr;
    for (ExpandableBuildingCard* c : screen->cards())
        if (c->building().id == building)
            card = c;
    ASSERT_TRUE(card);
    // The update above removed the completions, so the first figure must be 0. The total depends
    // on how many elevators the building has, so the text is compared only up to the slash.
    EXPECT_TRUE(card->chipLabel()->text().startsWith("Bakım Gerekli (0/")) << card->chipLabel()->text().toStdString();
    EXPECT_GT(screen->summaries().value(building).total, 0);
}

// A failed summary gives every building 0 of 0 and is asked again at the next load.
TEST(TechnicianBuildingsList, AFailedSummaryCountsNothingAndIsAskedAgain)
{
    FieldWorld w("technician");
    // Set before the page is opened, because the page loads its summary by itself as soon as it
    // starts.
    w.b.server.faults().failAction("building-operations", "getPeriodicSummaryForBuildings");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianBuildingsListScreen(w.deps()));
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    ASSERT_FALSE(screen->buildings().isEmpty());
    for (const Building& b : screen->buildings()) {
        EXPECT_EQ(screen->summaries().value(b.id).total, 0);
        // The default passed here is true, so a building without an entry would fail. The check
        // thus asks for a stored false: a failed summary must not mark a building as left out of
        // maintenance.
        EXPECT_FALSE(screen->exclusions().value(b.id, true));
    }
    // A building with 0 of 0 must not pass as completed, although no work is open there; otherwise
    // a failed request would look like finished maintenance.
    screen->applyFilters({.periodic = TechnicianBuildingsListScreen::PeriodicMaintenanceFilter::completed});
    EXPECT_TRUE(screen->filteredBuildings().isEmpty());
    w.b.server.faults().clearAll();
    // The failed request may be in the count already, so the difference is compared: the next load
    // adds exactly one. Nothing is aged here, which shows that a failed summary is not kept for
    // ten minutes like a good one.
    const int before = w.b.calls("building-operations", "getPeriodicSummaryForBuildings");
    test::waitFor(screen->loadData());
    EXPECT_EQ(w.b.calls("building-operations", "getPeriodicSummaryForBuildings"), before + 1);
}

// ---------------------------------------------------------------- elevators

// The maintenance state of a card by its rule, the name and the type text.
TEST(ExpandableElevatorCard, StatusFollowsTheRuleInOrder)
{
    // The moment is fixed and passed in, so the result does not change with the day on which the
    // test runs. The middle of the month leaves room for three days back without leaving June.
    const QDateTime now = FirmTime::wallTime(QDate(2026, 6, 15), QTime(12, 0));
    // An included elevator with a green label, no chosen months and no past maintenance. Most
    // cases change one thing from here, so a failing case points at its rule.
    Elevator base;
    base.labelColor = LabelColor::green;
    base.includeInMaintenance = true;
    struct Case {
        const char* name;
        std::function<void(Elevator&)> change;
        const char* text;
        QRgb color;
    };
    // Seen from 15 June 2026, 12 June counts as done, while 15 May and 15 June 2025 do not: month
    // and year must both match. Months 1 and 7 leave June out, 6 lets it in, and a list with only
    // 0 matches no month. Red, yellow and left out share a text but differ in colour.
    const Case cases[] = {
        {"red label", [](Elevator& e) { e.labelColor = LabelColor::red; }, "Bakıma Dahil Değil", 0xFFF44336},
        {"yellow label", [](Elevator& e) { e.labelColor = LabelColor::yellow; }, "Bakıma Dahil Değil", 0xFFFFC107},
        {"left out", [](Elevator& e) { e.includeInMaintenance = false; }, "Bakıma Dahil Değil", 0xFF9E9E9E},
        {"months hold only 0", [](Elevator& e) { e.maintenanceMonths = QList<int>{0}; }, "Bakım Ayı Değil", 0xFF607D8B},
        {"not this month", [](Elevator& e) { e.maintenanceMonths = QList<int>{1, 7}; }, "Bakım Ayı Değil", 0xFF607D8B},
        {"never maintained", [](Elevator&) {}, "Periyodik Bakım Gerekli", 0xFF9E9E9E},
        {"last month", [&now](Elevator& e) { e.lastMaintenance = now.addMonths(-1); }, "Periyodik Bakım Gerekli", 0xFF9E9E9E},
        {"this month", [&now](Elevator& e) { e.lastMaintenance = now.addDays(-3); }, "Bakım Tamamlandı", 0xFF4CAF50},
        {"this month last year", [&now](Elevator& e) { e.lastMaintenance = now.addYears(-1); }, "Periyodik Bakım Gerekli", 0xFF9E9E9E},
        {"blue label in its month", [&now](Elevator& e) { e.labelColor = LabelColor::blue; e.maintenanceMonths = QList<int>{6}; e.lastMaintenance = now; },
         "Bakım Tamamlandı", 0xFF4CAF50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Elevator e = base;
        c.change(e);
        const auto status = ExpandableElevatorCard::maintenanceStatus(e, now);
        EXPECT_EQ(status.text, QString::fromUtf8(c.text));
        EXPECT_EQ(status.color.rgba(), c.color);
    }
    // The label is first unset, then a null string, and both give the fallback text. The serial
    // number is set throughout to show that it does not stand in for the name.
    Elevator unnamed;
    unnamed.serialNumber = QStringLiteral("9123");
    EXPECT_EQ(ExpandableElevatorCard::elevatorName(unnamed), "Asansör Bilinmiyor");
    unnamed.rawCustomLabel = QString();
    EXPECT_EQ(ExpandableElevatorCard::elevatorName(unnamed), "Asansör Bilinmiyor");
    unnamed.rawCustomLabel = QStringLiteral("A Blok Sol");
    EXPECT_EQ(ExpandableElevatorCard::elevatorName(unnamed), "A Blok Sol");
    EXPECT_EQ(ExpandableElevatorCard::typeText(ElevatorType::dumbwaiter), "Yemek");
}

// The list's filters and orders on a small fixture of elevators.
TEST(TechnicianElevators, FiltersAndSortsAsTheRulesSay)
{
    // An empty label leaves rawCustomLabel unset, as for an elevator that was not given one. The
    // day goes into the creation date in January 2025 and so decides the order by date.
    const auto make = [](const char* label, const char* serial, const char* building, const char* district, LabelColor color, int day) {
        Elevator e;
        if (*label)
            e.rawCustomLabel = QString::fromUtf8(label);
        e.serialNumber = QString::fromUtf8(serial);
        e.buildingName = QString::fromUtf8(building);
        e.district = QString::fromUtf8(district);
        e.labelColor = color;
        e.createdAt = FirmTime::wallTime(QDate(2025, 1, day), QTime(9, 0));
        return e;
    };
    const QList<Elevator> all{make("Sol", "S-3", "Moda Sitesi", "Kadıköy", LabelColor::green, 3),
                              make("", "S-1", "Bağdat Apartmanı", "Kadıköy", LabelColor::red, 1),
                              make("Ana", "S-2", "Levent Plaza", "Beşiktaş", LabelColor::blue, 2)};
    using T = TechnicianElevatorsScreen;
    // Joins the serial numbers in list order, so one comparison checks both which elevators remain
    // and how they are sorted.
    const auto serials = [](const QList<Elevator>& list) {
        QStringList out;
        for (const Elevator& e : list)
            out << e.serialNumber;
        return out.join(',');
    };
    struct Case {
        const char* name;
        T::Filters filters;
        const char* expected;
    };
    // By name the keys are "Ana", "S-1" (the serial in place of the missing label) and "Sol",
    // which gives S-2, S-1, S-3. A filter keeps that default order, so the district returns S-1
    // before S-3 although the fixture lists them the other way round.
    const Case cases[] = {
        {"name A-Z (empty label sorts by serial)", {}, "S-2,S-1,S-3"},
        {"name Z-A", {.sort = T::ElevatorSort::nameDesc}, "S-3,S-1,S-2"},
        {"building A-Z", {.sort = T::ElevatorSort::buildingAsc}, "S-1,S-2,S-3"},
        {"oldest first", {.sort = T::ElevatorSort::dateAsc}, "S-1,S-2,S-3"},
        {"newest first", {.sort = T::ElevatorSort::dateDesc}, "S-3,S-2,S-1"},
        {"search by building name only", {.search = "levent"}, "S-2"},
        {"search by serial", {.search = "s-1"}, "S-1"},
        {"district", {.district = QStringLiteral("Kadıköy")}, "S-1,S-3"},
        {"label matching nothing", {.label = LabelColor::yellow}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serials(T::filterElevators(all, c.filters)), QString::fromUtf8(c.expected)) << c.name;
}

// The technician's elevators through the backend: one building request for
// all of them, the cards take their buildings, the empty texts, the route
// links in order and the detail page.
TEST(TechnicianElevators, LoadsTheTechniciansElevatorsAndPrefetchesTheirBuildingsOnce)
{
    FieldWorld w("technician");
    PageNavigator nav;
    auto* screen = w.onStack(nav, new TechnicianElevatorsScreen(w.deps()));
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    const QString me = w.auth->currentUser()->id;
    ASSERT_FALSE(screen->elevators().isEmpty());
    // Several elevators can share a building, so the ids go into a set; the cache must end up with
    // one entry for each different building.
    QSet<QString> buildingIds;
    for (const Elevator& e : screen->elevators())
        buildingIds.insert(e.buildingId);
    ASSERT_TRUE(waitUntil([&] { return screen->buildingCache().size() == buildingIds.size(); }));
    for (ExpandableElevatorCard* card : screen->cards())
        EXPECT_TRUE(card->building().has_value());
    fieldShot(&nav, "technician_elevators.png");

    ExpandableElevatorCard* card = screen->cards().first();
    card->toggleExpansion();
    // A closed card is held by a small height limit. A limit above 1000 shows that it is opening
    // and nearly free, without waiting for an exact figure.
    ASSERT_TRUE(waitUntil([&] { return card->details()->maximumHeight() > 1000; }));
    fieldShot(&nav, "technician_elevators_card_open.png");
    const Building& building = *card->building();
    // The map needs a confirmed location and coordinates. A building whose confirmation is unset
    // counts as not confirmed.
    EXPECT_EQ(card->mapButton()->isEnabled(), building.isConfirmed.value_or(false) && building.latitude.has_value());
    if (card->routeButton()->isEnabled()) {
        // The first two links fail and the third opens, so the card has to go through its
        // fallbacks in order and stop there. The checks name the three forms one by one, which
        // fixes that order.
        w.urls.opensAt = 2;
        card->openRoute();
        ASSERT_EQ(w.urls.tried.size(), 3);
        EXPECT_TRUE(w.urls.tried[0].toString().contains("/maps/dir/?api=1&destination="));
        EXPECT_TRUE(w.urls.tried[0].toString().endsWith("&travelmode=driving"));
        EXPECT_TRUE(w.urls.tried[1].toString().endsWith("&z=17"));
        EXPECT_TRUE(w.urls.tried[2].toString().contains("/maps/search/"));
        EXPECT_EQ(w.snack(card), building.name + " için rota açıldı");
        w.urls.tried.clear();
        // Now no link opens, so all four are tried before the failure message. The list had to be
        // emptied first, since the opener and the count below both go by its size.
        w.urls.opensAt = -1;
        card->openRoute();
        EXPECT_EQ(w.urls.tried.size(), 4);
        EXPECT_EQ(w.snack(card), "Harita uygulaması açılamadı");
    }
    card->detailButton()->click();
    EXPECT_EQ(w.pushed.last(), "elevator/ElevatorDetailScreen");

    // filters that leave nothing, and then all again
    screen->chooseLabel(LabelColor::yellow);
    // The empty text is only due if the technician has no elevator with that label, so this is
    // read from the loaded data instead of being assumed.
    const bool anyYellow = std::any_of(screen->elevators().begin(), screen->elevators().end(),
                                       [](const Elevator& e) { return e.labelColor == LabelColor::yellow; });
    if (!anyYellow) {
        EXPECT_EQ(screen->emptyText(), "Filtrelere uygun asansör bulunamadı");
    }
    // The text is added to the label filter chosen above, and a match for it is not expected in
    // any case, so the list is empty whatever the labels are.
    QTest::keyClicks(screen->searchBar()->field(), "xyz");
    EXPECT_TRUE(waitUntil([&] { return screen->filters().search == "xyz"; }));
    EXPECT_EQ(screen->emptyText(), "Filtrelere uygun asansör bulunamadı");
    // The menu entry must clear the text in the search field as well as the filters; a text left
    // there would no longer fit the full list shown below it.
    screen->chooseMenuEntry("reset_filters");
    EXPECT_TRUE(screen->searchBar()->text().isEmpty());
    EXPECT_EQ(screen->cards().size(), screen->elevators().size());
    // the cards' buildings came in one read of the buildings table
    EXPECT_EQ(w.buildingsByIdReads(), 1);
}

// A technician without elevators, and a card whose building comes only when
// it is opened; a failed load is retried at the next opening.
TEST(TechnicianElevators, WithoutElevatorsAndABuildingLoadedByTheCard)
{
    FieldWorld w("technician", 2);
    PageNavigator nav;
    // Burak loses every building and elevator he had
    const QByteArray me = w.auth->currentUser()->id.toUtf8();
    // A technician is tied to his work in three places: on the elevators, on the buildings and in
    // his own list of ids. All three are emptied before the screen is opened, so no path can still
    // lead to an elevator.
    w.b.server.sql("UPDATE public.elevators SET technician_id = NULL WHERE technician_id = $1::uuid", {me});
    w.b.server.sql("UPDATE public.buildings SET primary_technician_id = NULL WHERE primary_technician_id = $1::uuid", {me});
    w.b.server.sql("UPDATE public.profiles SET building_ids = '{}' WHERE id = $1::uuid", {me});
    auto* screen = w.onStack(nav, new TechnicianElevatorsScreen(w.deps()));
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(screen->elevators().isEmpty());
    EXPECT_EQ(screen->emptyText(), "Size atanmış asansör bulunamadı");
    EXPECT_TRUE(screen->districts().isEmpty());
    // Without elevators there are no building ids to ask for, so the prefetch must be skipped
    // altogether and not sent with an empty list.
    EXPECT_EQ(w.buildingsByIdReads(), 0);

    Elevator e;
    e.buildingId = w.buildingId("Moda Sitesi");
    e.buildingName = QStringLiteral("Moda Sitesi");
    e.serialNumber = QStringLiteral("X-1");
    // The card is built by itself here and gets just the building service and the link opener. No
    // building is handed over, so it has to fetch one when it is opened.
    ExpandableElevatorCardDeps deps;
    deps.buildings = &w.b.registry.get<IBuildingService>();
    deps.urls = &w.urls;
    ExpandableElevatorCard card(e, [] {}, std::nullopt, deps);
    card.show();
    // Without a building the location is not known, so the map button starts disabled; once the
    // building has come, the button has to follow, as checked below.
    EXPECT_FALSE(card.mapButton()->isEnabled());
    card.toggleExpansion();
    ASSERT_TRUE(waitUntil([&] { return card.building().has_value(); }));
    EXPECT_EQ(card.building()->name, "Moda Sitesi");
    EXPECT_TRUE(card.mapButton()->isEnabled());
    // a building offered later is ignored once one is held
    Building other;
    other.name = QStringLiteral("Başka");
    // The first building the card holds stays. This matters because the screen's prefetch and the
    // card's own load can both deliver one, and the later of them must not replace what is already
    // shown.
    card.offerBuilding(other);
    EXPECT_EQ(card.building()->name, "Moda Sitesi");
}
