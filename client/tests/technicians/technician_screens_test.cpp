// Technician management on the demo firm through the real local backend:
// the state holder's cache and account operations, the list with its
// figures, views, saved state and exports, the form with its uniqueness
// checks, and the detail in both forms; what each leaves in the database.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "components/grouped_table.h"
#include "layouts/snack_bar.h"
#include "components/app_bars.h"
#include "components/toggle_switch.h"
#include "documents/document_assets.h"
#include "navigation/navigation_stack_manager.h"
#include "providers/building_provider.h"
#include "providers/technician_provider.h"
#include "screens/technicians/technician_detail_screen.h"
#include "screens/technicians/technician_form_screen.h"
#include "screens/technicians/technician_list_screen.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/validators.h"
#include "screens/technicians/technicians_pages.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/firm_time.h"
#include "widgets/technician/technician_detail_skeleton.h"

#include "support/first_answers.h"
#include "support/transfer_timeout.h"
#include "support/widget_finders.h"
#include "utils/logger.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace home_test;

namespace {

// The technician form's controls as the manager finds them: a field by its
// key, the active switch and the save button by their names.
FormTextField* formField(QWidget* form, const QString& key) { return test::shownChild<FormTextField>(form, key); }
ToggleSwitch* activeSwitchOf(QWidget* form) { return test::shownChild<ToggleSwitch>(form, QStringLiteral("activeSwitch")); }
QPushButton* saveButtonOf(QWidget* form) { return test::shownChild<QPushButton>(form, QStringLiteral("saveButton")); }

// Fixture for the tests below: it adds to HomeWorld the two providers the screens share, an export
// folder and a log of opened pages. deps() hands the providers out as raw pointers, so a world has
// to outlive the screens built from it; the tests declare it first.
struct TechnicianWorld : HomeWorld {
    // Removed together with the world, so exported files have to be looked at before the test
    // ends.
    QTemporaryDir dir;
    // Both providers stay null until the constructor body has signed in and fetched their services
    // from the registry.
    std::unique_ptr<TechnicianProvider> technicians;
    std::unique_ptr<BuildingProvider> buildings;
    // Names of the pages asked for through deps().page, oldest first.
    QStringList pushed;

    // heldInFront goes on to HomeWorld; the test that delays or loses answers passes true and then
    // works through b.held.
    explicit TechnicianWorld(bool heldInFront = false) : HomeWorld(heldInFront)
    {
        // The list screen keeps its figures in static state that outlives a screen. Left from an
        // earlier world, they would belong to another database and make settled() true too early,
        // so they are emptied at both ends of a world.
        TechnicianListScreen::clearScreenCache();
        // The asset root is process-wide too. It is built from an environment variable; with the
        // variable unset the root becomes "/client".
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        signIn("manager");
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
        buildings = std::make_unique<BuildingProvider>(b.registry.get<IBuildingService>());
    }
    // Puts the two process-wide settings back before the members and HomeWorld go, so that
    // whatever runs next in the same process does not inherit them.
    ~TechnicianWorld()
    {
        TechnicianListScreen::clearScreenCache();
        DocumentAssets::setRoot(QString());
    }
    // Starts from the registry's own dependencies and swaps in this world's providers, the
    // temporary export folder and a stub for pages. The page callback captures this, so the result
    // must not be used once the world is gone.
    TechnicianScreenDeps deps()
    {
        TechnicianScreenDeps d = technicianScreenDeps(b.registry);
        d.technicians = technicians.get();
        d.buildingList = buildings.get();
        d.exports.programFolder = dir.path();
        // Records which page would open and returns a stub in its place; the arguments of the page
        // are ignored.
        d.page = [this](const QString& screen, const QVariantMap&) {
            pushed.append(screen);
            return stubPage(screen);
        };
        return d;
    }
    // Bound to routes, so a screen built with it moves the stack that current() reads.
    // ScreenContext::page, used for the small form, is given only the registry.
    ScreenContext desktop() { return ScreenContext::desktopScreen(&routes, ManagerRoute::technicians, &b.registry); }
    // Shows the list at 1500 by 1000 for the desktop form or 420 by 860 for the small one. It does
    // not wait for the data: callers wait on settled() before they read figures.
    std::unique_ptr<TechnicianListScreen> list(bool desktopForm = true)
    {
        // Has to come before the screen is built, because the desktop list finds its saved view
        // state on the current navigation entry.
        routes.navigateTo(ManagerRoute::technicians);
        auto screen = std::make_unique<TechnicianListScreen>(deps(), desktopForm ? desktop() : ScreenContext::page(&b.registry));
        screen->resize(desktopForm ? 1500 : 420, desktopForm ? 1000 : 860);
        screen->show();
        return screen;
    }
    // The two flags alone could both be false before loading has begun, so the due figures must be
    // there as well. On data where due stays empty, a wait on this runs out.
    static bool settled(const TechnicianListScreen& s)
    {
        return !s.isBusy() && !s.isStatisticsLoading() && !TechnicianListScreen::statistics().due.isEmpty();
    }
    // Gives an empty string when no bar is shown, so a comparison with "" checks that nothing was
    // reported.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // Reads only the first column of the first row, which is why queries for several columns join
    // them with '|' in SQL. In SQL one NULL part makes the whole joined text NULL, so an optional
    // column needs coalesce.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    // Meant for a name that one profile carries; with several, the first row returned decides.
    QString idOf(const QString& name) { return text("SELECT id::text FROM public.profiles WHERE name = $1", {name.toUtf8()}); }
    // Asks for a fresh load and returns a copy of the entry, so a later change of the account does
    // not show in it. The load also refills the provider that the world's screens share. An
    // unknown name records a failure and yields a default technician, and the test runs on.
    Technician loaded(const QString& name)
    {
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(test::waitFor(technicians->loadTechnicians(true)));
        for (const Technician& t : technicians->technicians())
            if (t.name == name)
                return t;
        ADD_FAILURE() << "no technician " << name.toStdString();
        return {};
    }
    // Can be null, so waits test the pointer before they ask for its screen type.
    const NavigationEntry* current() const { return routes.stack().currentEntry(); }
    // The technician's form, its active switch turned and saved, as the manager does it.
    void flipActiveAndSave(const Technician& shown)
    {
        // The form starts from the snapshot passed in, so the click inverts shown.isActive and not
        // what the database holds by now. A caller that flips twice has to pass a snapshot with
        // the new state.
        TechnicianFormScreen form(deps(), shown, ScreenContext::page(&b.registry));
        form.resize(420, 860);
        form.show();
        EXPECT_TRUE(waitUntil([&] { return form.canSave(); }));
        activeSwitchOf(&form)->click();
        test::waitFor(form.saveTechnician());
    }
    // Replaces the text by key presses, so the field's own formatting and checks run as they do
    // for a user: ten phone digits gain a leading 0, "deniz ak" becomes "Deniz Ak". The ASSERT
    // leaves only this helper; the calling test goes on.
    static void type(FormTextField* field, const QString& value)
    {
        ASSERT_TRUE(field) << "no such field on the screen";
        // Cleared with selection and Backspace because QLineEdit::setText does not emit
        // textEdited, which a real edit does.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), value);
    }
    // Takes the first row with this label. Without one it returns a marker that names the label,
    // so the failed comparison tells a missing row from an empty value.
    static QString value(QWidget* screen, const QString& label)
    {
        for (InfoRow* row : screen->findChildren<InfoRow*>())
            if (row->label() == label)
                return row->value();
        return QStringLiteral("<no row %1>").arg(label);
    }
};

// A picture for people to look at: it is compared with nothing and the result of save is dropped,
// so an unwritten file fails no test. grab does render the widget, so its painting runs.
void technicianShot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

} // namespace

// ---------------------------------------------------------------- holder

TEST(TechnicianProvider, KeepsALoadFor600SecondsAndNeverKeepsAnEmptyOne)
{
    // The steps build on each other: the first load fills the cache, later ones change the
    // database directly and read from the list's size whether the provider asked again.
    TechnicianWorld w;
    TechnicianProvider& p = *w.technicians;
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    // The provider lists passive technicians too, so this count of active ones matches only while
    // the demo data holds no passive technician.
    EXPECT_EQ(p.technicians().size(), w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active"));
    EXPECT_TRUE(p.isCacheValid());
    const Technician ahmet = w.loaded("Ahmet Kaya");
    EXPECT_EQ(ahmet.identifyNumber, "10000000146");
    EXPECT_EQ(ahmet.certificateNumber, "TSE-ASN-2019-0411");
    EXPECT_FALSE(ahmet.primaryBuildingIds.isEmpty());

    // A technician added behind the holder's back: not seen within 600 s, seen after.
    w.b.server.createUser("technician", "yeni.tek@firma.test", {}, "Yeni Teknisyen");
    // Taken from the provider and not from the database, which already has one technician more.
    const int before = int(p.technicians().size());
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    EXPECT_EQ(p.technicians().size(), before);
    // At 599 seconds the list is still answered from the cache, and that answer must not renew its
    // age: the one second added next brings it to 600, which already counts as expired.
    p.ageCache(599);
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    EXPECT_EQ(p.technicians().size(), before);
    p.ageCache(1);
    EXPECT_FALSE(p.isCacheValid());
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    EXPECT_EQ(p.technicians().size(), before + 1);

    // Unknown id on a filled list: none, nothing loaded.
    EXPECT_FALSE(p.getTechnicianById("yok").has_value());
    EXPECT_EQ(p.getTechnicianById(ahmet.id)->name, "Ahmet Kaya");

    // An empty answer (which the service also gives for a failure) is not kept as valid.
    w.b.server.sql("UPDATE public.profiles SET role = 'manager' WHERE role = 'technician'");
    // Without this the list loaded just above would still be valid and would be returned with its
    // old entries.
    p.clearCache();
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    EXPECT_TRUE(p.technicians().isEmpty());
    // The next load therefore asks again, and a passing failure does not hide the technicians for
    // 600 seconds.
    EXPECT_FALSE(p.isCacheValid());
    EXPECT_TRUE(p.activeTechnicians().isEmpty());
}

// Follows one account through creation, change and refusals and compares the provider's list with
// the profiles table. Later steps use the stored id and the changed e-mail, so their order
// matters.
TEST(TechnicianProvider, AccountsAreCreatedAndChangedWhollyAndRefusalsPassOn)
{
    TechnicianWorld w;
    TechnicianProvider& p = *w.technicians;
    ASSERT_TRUE(test::waitFor(p.loadTechnicians()));
    const Technician fresh = Technician::create({.certificateNumber = "BLG-1",
                                                 .email = "cem.oz@firma.test",
                                                 .identifyNumber = "12345678950",
                                                 .name = "Cem Öz",
                                                 .phone = "5331112233"});
    // waitFor passes on the exception of a failed call, so a refused creation ends the test here
    // without an assertion of its own.
    test::waitFor(p.addTechnician(fresh));
    const QString stored = w.text("SELECT id::text FROM public.profiles WHERE email = 'cem.oz@firma.test'");
    ASSERT_FALSE(stored.isEmpty());
    // The list entry carries the backend's id, not the client's.
    ASSERT_TRUE(p.getTechnicianById(stored).has_value());
    EXPECT_FALSE(p.getTechnicianById(fresh.id).has_value());
    // The phone was given as ten digits and is stored with a 0 in front.
    EXPECT_EQ(w.text("SELECT role || '|' || phone || '|' || identity_number || '|' || certificate_number FROM public.profiles "
                     "WHERE id = $1::uuid",
                     {stored.toUtf8()}),
              "technician|05331112233|12345678950|BLG-1");
    EXPECT_FALSE(p.isLoading());

    // Name and identity number are saved with the rest.
    Technician changed = p.getTechnicianById(stored)->copyWith(
        {.email = "cem.oz2@firma.test", .identifyNumber = "23456789138", .isActive = false, .name = "Cem Özkan"});
    // copyWith keeps what is not named, above all the stored id: updateTechnician finds the entry
    // by it.
    test::waitFor(p.updateTechnician(changed));
    EXPECT_EQ(w.text("SELECT name || '|' || identity_number || '|' || email || '|' || is_active::text FROM public.profiles "
                     "WHERE id = $1::uuid",
                     {stored.toUtf8()}),
              "Cem Özkan|23456789138|cem.oz2@firma.test|false");

    // An id the list does not hold is refused before the backend is asked.
    Technician stranger = fresh;
    // A well-formed id, so the refusal comes from the list not holding it and not from its form.
    stranger.id = "00000000-0000-0000-0000-000000000001";
    // The count of calls is taken before and compared after; equal numbers prove that no request
    // went out.
    const int asked = w.b.calls("customer-operations", "updateUser");
    // Caught by hand because the wording of the message is checked, not just that something is
    // thrown.
    try {
        test::waitFor(p.updateTechnician(stranger));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(Logger::errorText(e), "Exception: Güncellenecek teknisyen bulunamadı");
    }
    EXPECT_EQ(w.b.calls("customer-operations", "updateUser"), asked);
    // The flag has to fall on the failing path as well as after a success.
    EXPECT_FALSE(p.isLoading());

    // A taken e-mail fails the creation and leaves the list as it was.
    const int size = int(p.technicians().size());
    // Uses the address the update above gave the first account; the phone is new and the identity
    // number empty, so the e-mail is what clashes.
    Technician twin = Technician::create({.email = "cem.oz2@firma.test", .identifyNumber = "", .name = "İkiz", .phone = "05339998877"});
    EXPECT_ANY_THROW(test::waitFor(p.addTechnician(twin)));
    EXPECT_EQ(p.technicians().size(), size);

    // A transfer refused before any call answers success false and does not reload.
    const QJsonObject refused = test::waitFor(p.transferBuildingsBulk({}, stored, stored));
    // This refusal comes as an answer with an error text, not as an exception like those of add
    // and update, so a caller has to read "success".
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
}

// ------------------------------------------------------------------ list

TEST(TechnicianListScreen, ListsTheActiveTechniciansWithTheMonthsFiguresInEachView)
{
    TechnicianWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));
    const qint64 active = w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician' AND is_active");
    EXPECT_EQ(screen->filteredTechnicians().size(), active);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Teknisyen").arg(active));
    // The building and completed figures are the database's own counts.
    const QString ahmet = w.idOf("Ahmet Kaya");
    const TechnicianListRules::Statistics& s = TechnicianListScreen::statistics();
    // A building belongs to a technician as its primary one or through his building_ids. The OR
    // counts a building linked both ways once, and passive buildings are left out.
    EXPECT_EQ(s.buildings.value(ahmet),
              w.count("SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.status = 'active' AND (b.primary_technician_id = '" +
                      ahmet.toUtf8() + "' OR b.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" +
                      ahmet.toUtf8() + "'))"));
    // The month is half open: the day in from counts and the one in to does not, so a maintenance
    // at the first instant of next month belongs to that month alone.
    const auto [from, to] = TechnicianListRules::monthBounds(FirmTime::today());
    EXPECT_EQ(s.completed.value(ahmet),
              w.count("SELECT count(*) FROM public.maintenances WHERE technician_id = '" + ahmet.toUtf8() +
                      "' AND is_periodic AND status = 'completed' AND date >= firm.instant('" + from.toUtf8() +
                      "') AND date < firm.instant('" + to.toUtf8() + "')"));
    technicianShot(screen.get(), "technician_list_desktop_table.png");

    // The button toggles; the second click further down ends the grouping before the cards are
    // shown.
    screen->groupingButton("groupByStatus")->click();
    screen->chooseStatus(TechnicianStatusFilter::all);
    // The number of groups depends on whether the data holds passive technicians, so only the
    // lower bound is fixed.
    EXPECT_GE(screen->groupedView()->groupCount(), 1);
    technicianShot(screen.get(), "technician_list_desktop_grouped.png");
    screen->groupingButton("groupByStatus")->click();
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    // Grouping applies to the table, so the card view takes its button away.
    EXPECT_FALSE(screen->groupingButton("groupByStatus")->isVisible());
    technicianShot(screen.get(), "technician_list_desktop_cards.png");

    // The empty state takes the place of the cards as well, not only of the table.
    screen->setSearch("zzzz-yok");
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Teknisyen");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());

    // A return within 30 minutes asks nothing again.
    screen.reset();
    // Requests for maintenances tell whether the figures were counted again. The figures
    // themselves outlive the first screen in static state.
    const int reads = int(w.b.server.tableRequests("maintenances").size());
    auto again = w.list();
    // The kept figures can make settled() true at once, before a needless request would have gone
    // out. The pause gives such a request time to show in the count.
    QTest::qWait(300);
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*again); }));
    EXPECT_EQ(w.b.server.tableRequests("maintenances").size(), reads);
}

// Takes one passive technician through filter, grouping, detail and form on a single world; the
// steps rely on the filter the one before has left.
TEST(TechnicianListScreen, EveryTechnicianIsListedAndAPassiveOneIsOpenedAndReactivated)
{
    TechnicianWorld w;
    const QString burak = w.idOf("Burak Şahin");
    // Changed directly in the database before the list exists, so its first load already finds him
    // passive.
    w.b.server.sql("UPDATE public.profiles SET is_active = false WHERE id = $1::uuid", {burak.toUtf8()});
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));
    const qint64 all = w.count("SELECT count(*) FROM public.profiles WHERE role = 'technician'");
    EXPECT_EQ(w.technicians->technicians().size(), all);
    // One technician of the whole set is passive: out of 6, the three filters would list 5, 1 and
    // 6.
    const struct {
        TechnicianStatusFilter filter;
        qint64 listed;
        bool withBurak;
    } cases[] = {
        {TechnicianStatusFilter::active, all - 1, false},
        {TechnicianStatusFilter::inactive, 1, true},
        {TechnicianStatusFilter::all, all, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.filter));
        screen->chooseStatus(c.filter);
        const QList<Technician> shown = screen->filteredTechnicians();
        EXPECT_EQ(shown.size(), c.listed);
        EXPECT_EQ(std::any_of(shown.begin(), shown.end(), [&](const Technician& t) { return t.id == burak; }), c.withBurak);
        EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Teknisyen").arg(c.listed));
    }
    // grouped with "Tümü": the active ones, then "Pasif Teknisyenler"
    screen->groupingButton("groupByStatus")->click();
    // The last case left the filter on all, and the two groups rest on that: active technicians
    // alone would fill only one.
    EXPECT_EQ(screen->groupedView()->groupCount(), 2);
    technicianShot(screen.get(), "technician_list_desktop_grouped_passive.png");
    screen->groupingButton("groupByStatus")->click();

    // the passive technician opens, and his form turns him active again
    screen->chooseStatus(TechnicianStatusFilter::inactive);
    screen->openTechnician(screen->filteredTechnicians().first());
    // The detail shares the list's route; only the screen type of the entry tells the two apart.
    EXPECT_EQ(w.current()->route(), ManagerRoute::technicians);
    EXPECT_EQ(w.current()->screenType(), "detail");
    const Technician passive = screen->filteredTechnicians().first();
    // Opening him has only moved the navigation stack here. The screen itself is built by hand
    // from the list's copy of him.
    TechnicianDetailScreen detail(w.deps(), passive.id, passive, w.desktop());
    detail.resize(1400, 1000);
    detail.show();
    ASSERT_TRUE(waitUntil([&] { return !detail.isLoading() && !detail.isLoadingFigures(); }));
    EXPECT_EQ(TechnicianWorld::value(&detail, "Ad Soyad"), "Burak Şahin");
    EXPECT_EQ(TechnicianWorld::value(&detail, "Durum"), "Pasif");
    technicianShot(&detail, "technician_detail_passive.png");
    TechnicianFormScreen form(w.deps(), passive, ScreenContext::page(&w.b.registry));
    form.resize(420, 860);
    form.show();
    EXPECT_FALSE(activeSwitchOf(&form)->isChecked());
    // Burak has no identity number: his form saves without one, inventing none
    EXPECT_EQ(formField(&form, "identifyNumber")->labelView()->text(), "TC Kimlik Numarası");
    TechnicianWorld::type(formField(&form, "email"), "burak.sahin@firma.test");
    ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
    activeSwitchOf(&form)->click();
    test::waitFor(form.saveTechnician());
    // Active state is held in two columns, and the save has to bring both along. nullif and
    // coalesce turn an empty and a NULL identity number into the same "yok", as both mean that
    // there is none.
    EXPECT_EQ(w.text("SELECT is_active::text || '|' || status || '|' || coalesce(nullif(identity_number, ''), 'yok') "
                     "FROM public.profiles WHERE id = $1::uuid",
                     {burak.toUtf8()}),
              "true|active|yok");
}

// Checks the three fates of an elevator in the figures: due, left out of maintenance, or
// red-labelled and counted in neither.
TEST(TechnicianListScreen, LeftOutElevatorsAreCountedApartFromTheDueOnes)
{
    TechnicianWorld w;
    const QString ahmetId = w.idOf("Ahmet Kaya");
    const QByteArray ahmet = ahmetId.toUtf8();
    // Kept without ORDER BY so it serves as an IN list, as a counted subquery and, with an order
    // and a limit appended, to pick a single elevator.
    const QByteArray his = "SELECT e.id FROM public.elevators e WHERE e.is_active AND e.building_id IN (SELECT tb.id FROM "
                           "public.buildings tb WHERE tb.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" +
                           ahmet + "') OR tb.primary_technician_id = '" + ahmet + "')";
    // Every elevator due this month, then one left out of maintenance and one red-labelled.
    w.b.server.sql("UPDATE public.elevators SET include_in_maintenance = true, label_color = 'green', maintenance_months = NULL "
                   "WHERE id IN (" + his + ")");
    const qint64 all = w.count("SELECT count(*) FROM (" + his + ") x");
    // The next two updates take the first and the last elevator by id. With fewer than two they
    // would hit the same row and the expected figures would not hold.
    ASSERT_GE(all, 2);
    w.b.server.sql("UPDATE public.elevators SET include_in_maintenance = false WHERE id = (" + his + " ORDER BY e.id LIMIT 1)");
    w.b.server.sql("UPDATE public.elevators SET label_color = 'red' WHERE id = (" + his + " ORDER BY e.id DESC LIMIT 1)");
    // Opened only after the database is prepared, because figures once counted are kept.
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));
    const TechnicianListRules::Statistics& s = TechnicianListScreen::statistics();
    // With 5 elevators, one left out and one red: due 5 - 2 = 3, excluded 1, total 3 + 1 = 4. The
    // red one is missing from the total too.
    EXPECT_EQ(s.due.value(ahmetId), all - 2);
    EXPECT_EQ(s.excluded.value(ahmetId), 1);
    EXPECT_EQ(TechnicianListRules::totalElevators(s, ahmetId), all - 1);
}

// Three screens in turn share one navigation entry: the first leaves its state there, the second
// reads it, the third meets values it cannot use.
TEST(TechnicianListScreen, TheViewStateComesBackAndBadValuesFallBack)
{
    TechnicianWorld w;
    {
        auto screen = w.list();
        ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));
        // The values chosen differ from what the list falls back to, such as nameAsc for the sort
        // and active for the status, so one that failed to come back would show.
        screen->chooseSort(TechnicianSort::nameDesc);
        screen->chooseStatus(TechnicianStatusFilter::all);
        screen->setSearch("a");
        screen->setListView(false);
        screen->leave();
    }
    {
        // Built directly, since list() would navigate again. The state is read in the constructor,
        // so the checks need neither show nor a wait.
        auto screen = std::make_unique<TechnicianListScreen>(w.deps(), w.desktop());
        EXPECT_EQ(screen->filters().sortBy, TechnicianSort::nameDesc);
        EXPECT_EQ(screen->filters().status, TechnicianStatusFilter::all);
        EXPECT_EQ(screen->filters().search, "a");
        EXPECT_FALSE(screen->isListView());
        EXPECT_EQ(screen->listView()->searchText(), "a");
    }
    // An unknown sort name and a column map with only two entries, written over the state the
    // first screen left.
    w.routes.updateCurrentState({{"sortBy", "yok"}, {"columnVisibility", QVariantMap{{"name", false}, {"email", true}}}});
    auto screen = std::make_unique<TechnicianListScreen>(w.deps(), w.desktop());
    EXPECT_EQ(screen->filters().sortBy, TechnicianSort::nameAsc);
    // The saved map is completed and not replaced: the hidden name column stays hidden, buildings,
    // absent from the map, comes back visible, and the result holds 8 entries.
    EXPECT_FALSE(screen->columnVisibility().value("name").toBool());
    EXPECT_TRUE(screen->columnVisibility().value("buildings").toBool());
    EXPECT_EQ(screen->columnVisibility().size(), 8);
}

// One small screen goes through filter dialog, bar menu and exports; the filters carry over from
// step to step until the menu resets them.
TEST(TechnicianListScreen, SmallScreenListFiltersAtOnceAndExportsWriteTheFiles)
{
    TechnicianWorld w;
    auto screen = w.list(false);
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));
    EXPECT_EQ(screen->mobileModel()->itemCount(), screen->filteredTechnicians().size());
    technicianShot(screen.get(), "technician_list_small.png");
    // the filter button beside the search shows the count of filters
    QAbstractButton* filterButton = test::buttonWithTip(screen.get(), "Filtreleme Seçenekleri");
    ASSERT_TRUE(filterButton);

    AppDialog* dialog = screen->showFilterDialog();
    auto* status = dialog->findChild<QComboBox*>("status");
    ASSERT_TRUE(status);
    // QComboBox emits activated only for a user's choice, not when code sets the index, so the
    // test emits it itself.
    emit status->activated(status->findText("Pasif"));
    answer(dialog, "İptal");
    // Applied at once and kept after "İptal".
    EXPECT_EQ(screen->filters().status, TechnicianStatusFilter::inactive);
    // Counts the filters that differ from the default: passive status makes 1, a search text makes
    // 2. The default status active counts for nothing, and after a reset the text is empty, not
    // "0".
    EXPECT_EQ(filterButton->text(), "1");
    screen->setSearch("x");
    EXPECT_EQ(filterButton->text(), "2");

    // The bar's menu: its four entries, and each runs the list's own action.
    auto* bar = screen->findChild<AppBarBase*>();
    ASSERT_TRUE(bar);
    QStringList keys;
    for (const MenuEntry& e : bar->menuEntries())
        keys.append(e.key);
    // Comparing the lists fixes the order of the entries as well as their presence.
    EXPECT_EQ(keys, QStringList({"refresh", "reset_filters", "print", "export"}));
    bar->chooseMenuEntry("reset_filters");
    EXPECT_EQ(screen->filters().status, TechnicianStatusFilter::active);
    EXPECT_TRUE(screen->filters().search.isEmpty());
    EXPECT_TRUE(filterButton->text().isEmpty());
    // "Yenile" counts the figures again past the kept ones.
    bar->chooseMenuEntry("refresh");
    // Read at once, with no wait between: choosing the entry has to empty the figures right away,
    // or the wait that follows would be satisfied by the old ones.
    EXPECT_TRUE(TechnicianListScreen::statistics().due.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return TechnicianWorld::settled(*screen); }));

    // Excel into the dated folder, PDF through the fallback folder; no "paylaşıldı".
    bar->chooseMenuEntry("export");
    ASSERT_TRUE(waitUntil([&] { return w.snack(screen.get()) == "Excel dosyası başarıyla oluşturuldu"; }));
    QStringList files;
    // Searches the subfolders and keeps only file names, so the check does not depend on what the
    // dated folder is called.
    for (QDirIterator it(w.dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QFileInfo(it.next()).fileName());
    // The expected name carries the status filter, back at Aktif after the reset, and the firm's
    // day as dd_MM_yyyy; the blank after "Durum_" belongs to it.
    EXPECT_TRUE(files.contains("Teknisyenler_Durum_ Aktif_" + FirmTime::today().toString("dd_MM_yyyy") + ".xlsx")) << files.join(", ").toStdString();

    screen->setSearch("zzzz-yok");
    // With nothing to print the export ends in a message and not in an exception, which waitFor
    // would pass on.
    test::waitFor(screen->exportToPdf());
    EXPECT_EQ(w.snack(screen.get()), "Çıktı alınacak teknisyen bulunamadı");
}

// ------------------------------------------------------------------ form

TEST(TechnicianFormScreen, ANewTechnicianIsCheckedTypedAndSaved)
{
    TechnicianWorld w;
    ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians()));
    w.routes.navigateToTechnicianForm();
    ScreenContext formContext = w.desktop();
    // Tells the form which entry on the stack is its own. The Back at the end checks that the
    // detail replaced this entry and was not put on top of it.
    formContext.entryId = w.current()->id();
    TechnicianFormScreen form(w.deps(), std::nullopt, formContext);
    form.resize(1200, 800);
    form.show();
    EXPECT_EQ(formField(&form, "phone")->text(), "05");
    // Nothing has been typed yet, so the required fields are still empty.
    EXPECT_FALSE(saveButtonOf(&form)->isEnabled());

    // A phone that belongs to another account is refused by its check.
    TechnicianWorld::type(formField(&form, "phone"), "5331000011");
    EXPECT_EQ(formField(&form, "phone")->text(), "05331000011");
    // The check is answered later by the backend. Its error is read only once done is true, since
    // before that a missing error says nothing.
    ASSERT_TRUE(waitUntil([&] { return form.check(TechnicianFormScreen::Field::phone).done; }));
    EXPECT_TRUE(form.check(TechnicianFormScreen::Field::phone).error.has_value());
    // Typing the phone shows the messages of the other empty fields.
    EXPECT_EQ(formField(&form, "name")->errorText(), "Lütfen ad soyad girin");

    TechnicianWorld::type(formField(&form, "name"), "deniz ak");
    EXPECT_EQ(formField(&form, "name")->text(), "Deniz Ak");
    // Eleven digits, but a TC number does not begin with 0, so the number itself is invalid
    // whoever holds it.
    TechnicianWorld::type(formField(&form, "identifyNumber"), "01234567890");
    ASSERT_TRUE(waitUntil([&] { return form.check(TechnicianFormScreen::Field::identity).done; }));
    EXPECT_EQ(form.check(TechnicianFormScreen::Field::identity).error.value_or(""), "TC kimlik numarası geçersiz");
    // The field drops the dashes. The number passes the TC check digits: odd places sum to 25,
    // even ones to 20, (25 * 7 - 20) mod 10 = 5 is the tenth digit, and the first ten sum to 50,
    // giving 0 as the eleventh.
    TechnicianWorld::type(formField(&form, "identifyNumber"), "123-456-789-50");
    EXPECT_EQ(formField(&form, "identifyNumber")->text(), "12345678950");
    // Takes the place of the refused phone, whose error would otherwise keep the form from saving.
    TechnicianWorld::type(formField(&form, "phone"), "05339990011");
    TechnicianWorld::type(formField(&form, "email"), "deniz.ak@firma.test");
    ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
    technicianShot(&form, "technician_form_desktop_new.png");

    saveButtonOf(&form)->click();
    // where the first password went is said before the detail opens
    AppDialog* told = openDialog();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->objectName(), "firstPasswordDialog");
    answer(told, "Tamam");
    ASSERT_TRUE(waitUntil([&] { return w.current() && w.current()->screenType() == "detail"; }));
    const QString id = w.idOf("Deniz Ak");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(w.text("SELECT phone || '|' || identity_number FROM public.profiles WHERE id = $1::uuid", {id.toUtf8()}),
              "05339990011|12345678950");
    // The entry has to carry the id the backend gave, looked up here by name.
    EXPECT_EQ(w.current()->screenData().value("selectedTechnicianId").toString(), id);
    // the detail took the form's place: Back leads to the list, not to the
    // filled form that would now call its own numbers already registered
    ASSERT_TRUE(w.routes.navigateBack());
    EXPECT_EQ(w.current()->screenType(), "list");
}

// A new technician's first password reaches him by SMS only where an SMS
// can go out; the manager is told where it went, and where none can go out
// he is shown the password once, which opens the account, and the outbox
// holds no copy of it.
TEST(TechnicianFormScreen, TheManagerIsToldWhereTheFirstPasswordWent)
{
    // An SMS needs both a gateway and the sending switched on, so shown is true as soon as one of
    // the two is missing.
    const struct {
        const char* name;
        bool gateway; // a gateway takes the outbox's SMS
        bool smsOn;
        bool shown;   // the password is in the dialog
    } cases[] = {
        {"an SMS goes out", true, true, false},
        {"no SMS gateway", false, true, true},
        {"SMS sending off", true, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each round, so that the gateway row and the setting of one case do not reach
        // the next.
        TechnicianWorld w;
        if (c.gateway)
            w.b.server.sql("INSERT INTO internal.outbox_gateways (channel, name) VALUES ('sms', 'test')");
        // Set in both directions, so the case does not rest on the value the demo data brings. The
        // column is jsonb, for which the bare words true and false are valid values.
        w.b.server.sql("UPDATE public.system_configurations SET value = $1::jsonb WHERE key = 'sms_sending_enabled'",
                       {c.smsOn ? QByteArray("true") : QByteArray("false")});
        ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians()));
        w.routes.navigateToTechnicianForm();
        TechnicianFormScreen form(w.deps(), std::nullopt, w.desktop());
        form.resize(1200, 800);
        form.show();
        // The round's number completes the eleven digits, so the outbox query by recipient looks
        // for this round's phone alone; that works for up to nine cases.
        const QString phone = QStringLiteral("0533999001%1").arg(++n);
        TechnicianWorld::type(formField(&form, "name"), "Deniz Ak");
        TechnicianWorld::type(formField(&form, "identifyNumber"), "12345678950");
        TechnicianWorld::type(formField(&form, "phone"), phone);
        TechnicianWorld::type(formField(&form, "email"), QStringLiteral("deniz%1@firma.test").arg(n));
        ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
        saveButtonOf(&form)->click();
        AppDialog* told = openDialog();
        ASSERT_TRUE(told);
        // The password is shown only this once, so closing the dialog by accident would lose it.
        EXPECT_FALSE(told->isDismissible()) << "closed only by its button";
        // The label texts are joined, so a sentence is found whichever label holds it, and a
        // failure prints the whole wording.
        QString words;
        for (QLabel* label : told->findChildren<QLabel*>())
            words += label->text() + "|";
        auto* secret = told->findChild<QLabel*>("firstPassword");
        EXPECT_EQ(secret != nullptr, c.shown) << words.toStdString();
        // string_agg gives NULL over no rows, which coalesce makes an empty text. Several messages
        // are joined, so a copy of the password in one of them would not go unseen.
        const QString sms = w.text("SELECT coalesce(string_agg(body, ''), '') FROM internal.outbox WHERE recipient = $1",
                                   {phone.toUtf8()});
        if (c.shown) {
            EXPECT_TRUE(words.contains("SMS gönderilemediği için")) << words.toStdString();
            EXPECT_TRUE(sms.isEmpty()) << "no copy in the outbox";
            // Stops before secret is dereferenced; the EXPECT above would let the test run on with
            // a null pointer.
            ASSERT_TRUE(secret);
            technicianShot(told, "technician_first_password.png");
            // The account signs in under an address formed from the phone, not under the e-mail
            // typed in the form.
            const QString address = phone + "@telefon.qorinasansor.app";
            EXPECT_NO_THROW(w.b.server.signIn({{}, address, secret->text(), "technician", "Deniz Ak"}));
        } else {
            EXPECT_TRUE(words.contains("İlk şifre " + phone + " numarasına SMS ile gönderildi")) << words.toStdString();
            EXPECT_TRUE(sms.contains("Geçici şifreniz")) << sms.toStdString();
        }
        answer(told, "Tamam");
        ASSERT_TRUE(waitUntil([&] { return w.current() && w.current()->screenType() == "detail"; }));
    }
}

// The opening of a technician's account sent again (its answer came too late
// for the program, or was lost) finds the account the first one opened: one
// account, and the manager is shown a first password that opens it; a
// refusal opens none.
TEST(TechnicianFormScreen, AnAccountOpenedAgainIsOpenedOnce)
{
    using test::FirstAnswer;
    for (const auto& c : test::firstAnswers()) {
        SCOPED_TRACE(c.name);
        // true puts the holder in front of the backend; the rest of the round reaches it as
        // b.held.
        TechnicianWorld w(true);
        // Cuts the client's wait for an answer to 1.5 seconds for this round, so a withheld answer
        // soon counts as lost.
        const test::ShortTransferTimeout patience(std::chrono::milliseconds(1500));
        ASSERT_TRUE(test::waitFor(w.technicians->loadTechnicians()));
        w.routes.navigateToTechnicianForm();
        TechnicianFormScreen form(w.deps(), std::nullopt, w.desktop());
        form.resize(1200, 800);
        form.show();
        TechnicianWorld::type(formField(&form, "name"), "Deniz Ak");
        TechnicianWorld::type(formField(&form, "identifyNumber"), "12345678950");
        TechnicianWorld::type(formField(&form, "phone"), "05339990011");
        TechnicianWorld::type(formField(&form, "email"), "deniz.ak@firma.test");
        ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
        const QString opening = QStringLiteral("POST /functions/v1/customer-operations");
        // Set only after canSave() holds. The form's uniqueness checks go to the same function,
        // and one of them would otherwise use up the first answer meant for the opening.
        test::answerFirstAs(*w.b.held, c.answer, opening);
        // Fails the createUser action alone, with status 400 and a message the form is expected to
        // show.
        if (c.answer == FirstAnswer::refused)
            w.b.server.faults().failAction("customer-operations", "createUser", "Hesap açılamaz", 400);
        // Looks for the typed e-mail and for addresses formed from the phone, so an account is
        // counted under whichever of the two it was stored.
        const QByteArray accounts = "SELECT count(*) FROM auth.users WHERE email = 'deniz.ak@firma.test' "
                                    "OR email LIKE '05339990011@%'";
        // Forgets the requests of the uniqueness checks, which use the same path, so that the
        // openings are counted from zero.
        w.b.held->clearSeen();
        QTest::mouseClick(saveButtonOf(&form), Qt::LeftButton);
        // A refusal ends in the snack bar without the password dialog, so the rest of the round
        // does not apply to it.
        if (c.answer == FirstAnswer::refused) {
            ASSERT_TRUE(waitUntil([&] { return !w.snack(&form).isEmpty(); }));
            EXPECT_TRUE(w.snack(&form).contains("Hesap açılamaz")) << w.snack(&form).toStdString();
            EXPECT_EQ(w.text(accounts), "0");
            continue;
        }
        if (c.answer == FirstAnswer::late) {
            // the program gives up and opens it again, which finds the first
            ASSERT_TRUE(waitUntil([&] { return w.b.held->seen().count(opening) >= 2; }));
            // Released only after the second request has been seen, so the first answer really
            // arrives too late.
            w.b.held->releaseAll();
        }
        AppDialog* told = openDialog();
        ASSERT_TRUE(told) << w.snack(&form).toStdString();
        auto* secret = told->findChild<QLabel*>("firstPassword");
        ASSERT_TRUE(secret);
        // Still one account, even in the round where the opening was sent at least twice.
        EXPECT_EQ(w.text(accounts), "1");
        EXPECT_NO_THROW(w.b.server.signIn({{}, "05339990011@telefon.qorinasansor.app", secret->text(), "technician", "Deniz Ak"}))
            << "the password shown opens the account";
        answer(told, "Tamam");
        ASSERT_TRUE(waitUntil([&] { return w.current() && w.current()->screenType() == "detail"; }));
    }
}

// Takes a form that can be saved from the start through a refused and then an accepted number, and
// checks that one save carries name, number and switch together.
TEST(TechnicianFormScreen, EditingAcceptsTheOwnValuesAndSavesTheNameAndStatus)
{
    TechnicianWorld w;
    const Technician burak = w.loaded("Burak Şahin");
    TechnicianFormScreen form(w.deps(), burak, ScreenContext::page(&w.b.registry));
    form.resize(420, 860);
    form.show();
    // Stored values need no check; Burak has no identity number, and none is demanded.
    EXPECT_TRUE(waitUntil([&] { return form.canSave(); }));
    // one typed is checked like any other
    TechnicianWorld::type(formField(&form, "identifyNumber"), "10000000146"); // Ahmet's
    ASSERT_TRUE(waitUntil([&] { return form.check(TechnicianFormScreen::Field::identity).done; }));
    EXPECT_TRUE(form.check(TechnicianFormScreen::Field::identity).error.has_value());
    // One refused field is enough to block the save, though the others are valid.
    EXPECT_FALSE(form.canSave());
    TechnicianWorld::type(formField(&form, "identifyNumber"), "23456789138");
    TechnicianWorld::type(formField(&form, "email"), "burak.sahin@firma.test");
    // His own phone is accepted even though the backend knows it.
    TechnicianWorld::type(formField(&form, "phone"), "05331000013");
    ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
    // Name and switch need no answer from the backend, so the save follows without a second wait.
    TechnicianWorld::type(formField(&form, "name"), "Burak Yildiz");
    activeSwitchOf(&form)->click();
    technicianShot(&form, "technician_form_small_edit.png");
    test::waitFor(form.saveTechnician());
    EXPECT_EQ(w.text("SELECT name || '|' || identity_number || '|' || is_active::text FROM public.profiles WHERE id = $1::uuid",
                     {burak.id.toUtf8()}),
              "Burak Yildiz|23456789138|false");
}

// The form's active switch is the account's: turned off, the technician can
// neither sign in nor go on with the session he had; turned on again, he signs in.
TEST(TechnicianFormScreen, TheActiveSwitchKeepsADeactivatedTechnicianOutUntilItIsOnAgain)
{
    TechnicianWorld w;
    const backend::testing::TestUser kaan =
        w.b.server.createUser("technician", "kaan.demir@firma.test", {}, "Kaan Demir",
                              QJsonObject{{"phone", "05331000099"}, {"identity_number", "12345678950"}});
    // Opened while the account is still active, so the test can tell a running session from a new
    // sign-in.
    const backend::testing::Session before = w.b.server.signIn(kaan);
    // Asks the token endpoint itself, so a refused sign-in comes back as an HTTP status to compare
    // and not as an exception.
    const auto signsIn = [&] {
        return w.b.server
            .request("POST", "/auth/v1/token?grant_type=password",
                     QJsonDocument(QJsonObject{{"email", kaan.email}, {"password", kaan.password}})
                         .toJson(QJsonDocument::Compact),
                     w.b.server.anonHeaders())
            .status;
    };
    const auto flipAndSave = [&w](const Technician& shown) { w.flipActiveAndSave(shown); };
    const Technician shown = w.loaded("Kaan Demir");
    flipAndSave(shown);
    EXPECT_EQ(w.text("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {kaan.id.toUtf8()}), "false");
    EXPECT_EQ(signsIn(), 400);
    // The session's token was issued before the switch was turned off and is turned away all the
    // same, with 401.
    EXPECT_EQ(w.b.server.request("GET", "/rest/v1/buildings?select=id", {}, w.b.server.headersFor(before)).status, 401);

    // shown still says active, as it was copied before the first save. Passed on unchanged, the
    // form would open with the switch on and the click would turn it off a second time.
    Technician::Changes off;
    off.isActive = false;
    flipAndSave(shown.copyWith(off));
    EXPECT_EQ(w.text("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {kaan.id.toUtf8()}), "true");
    EXPECT_EQ(signsIn(), 200);
}

TEST(TechnicianFormScreen, ACheckThatCannotBeMadeBlocksSavingWithItsMessage)
{
    TechnicianWorld w;
    const Technician mehmet = w.loaded("Mehmet Çelik");
    // Only the identity check fails; the form's other calls are still answered. Set before the
    // form exists, so no earlier check gets through.
    w.b.server.faults().failAction("customer-operations", "validateIdentityNumberUniqueness");
    TechnicianFormScreen form(w.deps(), mehmet, w.desktop());
    form.show();
    // the demo address passes the form's rule: only the identity check below blocks the save
    ASSERT_TRUE(waitUntil([&] { return form.canSave(); }));
    // A number with correct check digits, so the form's own rule lets it pass and the backend is
    // asked.
    TechnicianWorld::type(formField(&form, "identifyNumber"), "23456789138");
    ASSERT_TRUE(waitUntil([&] { return form.check(TechnicianFormScreen::Field::identity).done; }));
    // A failed call still ends the check: done becomes true and the error says that it could not
    // be made. An unanswered check thus counts as refused and not as passed.
    EXPECT_EQ(form.check(TechnicianFormScreen::Field::identity).error.value_or(""), "TC kontrol edilemedi, lütfen tekrar deneyin");
    EXPECT_FALSE(form.canSave());
    // Called directly although canSave() is false: the method looks at the errors itself and
    // reports them.
    test::waitFor(form.saveTechnician());
    EXPECT_EQ(w.snack(&form), "Lütfen hataları düzeltin");
}

// A demo technician saved with his stored e-mail as it is: the seed's
// addresses pass the form's rule, and the save goes through and keeps them.
TEST(TechnicianFormScreen, ADemoTechnicianSavedWithHisStoredEmailUnchangedIsSaved)
{
    // A temporary world that lives only for this statement supplies the names. Technicians without
    // an identity number are left out, since the loop expects a valid one.
    const QStringList names = TechnicianWorld().column("SELECT name FROM public.profiles WHERE role = 'technician' "
                                                       "AND is_active AND coalesce(identity_number, '') <> '' ORDER BY name");
    // With no names the loop would pass without having checked anything.
    ASSERT_GE(names.size(), 2);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TechnicianWorld w;
        const Technician stored = w.loaded(name);
        w.routes.navigateToTechnicianForm();
        TechnicianFormScreen form(w.deps(), stored, w.desktop());
        form.resize(1200, 800);
        form.show();
        EXPECT_EQ(formField(&form, "email")->text(), stored.email);
        ASSERT_TRUE(waitUntil([&] { return form.canSave(); })) << formField(&form, "email")->errorText().toStdString();
        EXPECT_TRUE(TechnicianFormScreen::matchesEmailPattern(stored.email)) << stored.email.toStdString();
        EXPECT_TRUE(Validators::isValidTCIdentityNumber(stored.identifyNumber)) << stored.identifyNumber.toStdString();
        // The one field changed, so the save has something to carry while the e-mail stays as the
        // form loaded it.
        TechnicianWorld::type(formField(&form, "certificateNumber"), "TSE-ASN-2025-0042");
        test::waitFor(form.saveTechnician());
        // An empty text means that no message was shown, neither of an error nor of another kind.
        EXPECT_EQ(w.snack(&form), "");
        EXPECT_TRUE(w.current() && w.current()->screenType() == "detail") << "the save did not end on the detail page";
        EXPECT_EQ(w.text("SELECT email || '|' || certificate_number FROM public.profiles WHERE id = $1::uuid",
                         {stored.id.toUtf8()}),
                  stored.email + "|TSE-ASN-2025-0042");
    }
}

// ---------------------------------------------------------------- detail

TEST(TechnicianDetailScreen, DesktopShowsTheDataFiguresAndBuildings)
{
    TechnicianWorld w;
    const Technician ahmet = w.loaded("Ahmet Kaya");
    w.routes.navigateToTechnicianDetail(ahmet);
    TechnicianDetailScreen screen(w.deps(), ahmet.id, ahmet, w.desktop());
    screen.resize(1400, 1000);
    screen.show();
    // Basic data, figures and activities load separately, so the three flags are awaited together.
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && !screen.isLoadingFigures() && !screen.isLoadingActivities(); }));
    EXPECT_EQ(TechnicianWorld::value(&screen, "Ad Soyad"), "Ahmet Kaya");
    EXPECT_EQ(TechnicianWorld::value(&screen, "Kimlik No"), "10000000146");
    EXPECT_EQ(TechnicianWorld::value(&screen, "Durum"), "Aktif");
    const qint64 activeBuildings = w.count(
        "SELECT count(*) FROM public.buildings b WHERE b.is_active AND b.status = 'active' AND (b.primary_technician_id = '" +
        ahmet.id.toUtf8() + "' OR b.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" + ahmet.id.toUtf8() +
        "'))");
    EXPECT_EQ(TechnicianWorld::value(&screen, "Atanan Yapı"), QString::number(activeBuildings));
    // Counts completed maintenances of any kind and date, unlike the list's figure, which takes
    // only the periodic ones of the current month.
    EXPECT_EQ(screen.completedMaintenances(),
              w.count("SELECT count(*) FROM public.maintenances WHERE technician_id = '" + ahmet.id.toUtf8() + "' AND status = 'completed'"));
    auto* table = screen.findChild<DataTableView*>("buildingsTable");
    ASSERT_TRUE(table);
    // The table stops at five buildings: out of 7 it shows 5, out of 3 it shows 3.
    EXPECT_EQ(table->tableModel()->rowCount(), std::min<qint64>(5, activeBuildings));
    technicianShot(&screen, "technician_detail_desktop.png");

    // A building row opens the building's detail.
    emit table->rowClicked(0);
    EXPECT_EQ(w.current()->route(), ManagerRoute::buildings);
    EXPECT_EQ(w.current()->screenType(), "detail");
}

// Deactivated through his form, a technician keeps his buildings in the
// database: his detail says how many are still his and offers the bulk
// transfer that hands them on, in both forms.
TEST(TechnicianDetailScreen, ADeactivatedTechniciansBuildingsAreOfferedForHandingOn)
{
    TechnicianWorld w;
    const Technician ahmet = w.loaded("Ahmet Kaya");
    w.flipActiveAndSave(ahmet);
    // Loaded again because the first copy still says active, and the detail is built from the copy
    // it is given.
    const Technician passive = w.loaded("Ahmet Kaya");
    ASSERT_FALSE(passive.isActive);
    // Asks only for b.is_active, without the status condition that the count of assigned buildings
    // has in the test above.
    const qint64 his = w.count(
        "SELECT count(*) FROM public.buildings b WHERE b.is_active AND (b.primary_technician_id = '" + ahmet.id.toUtf8() +
        "' OR b.id::text IN (SELECT unnest(building_ids) FROM public.profiles WHERE id = '" + ahmet.id.toUtf8() + "'))");
    ASSERT_GT(his, 0);
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        // Emptied for each form, or the page opened in the desktop round would satisfy the wait of
        // the small one.
        w.pushed.clear();
        TechnicianDetailScreen screen(w.deps(), passive.id, passive, desktop ? w.desktop() : ScreenContext::page(&w.b.registry));
        screen.resize(desktop ? 1400 : 412, desktop ? 1000 : 1300);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && !screen.isLoadingFigures(); }));
        auto* notice = screen.findChild<QLabel*>("deactivatedNoticeText");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), QStringLiteral("Ahmet Kaya pasif durumda; %1 aktif bina hâlâ ona bağlı. Bu binaları başka bir "
                                                 "teknisyene devredin.")
                                      .arg(his));
        technicianShot(&screen, desktop ? "technician_detail_deactivated_desktop.png" : "technician_detail_deactivated_small.png");
        QPushButton* handOn = test::shownChild<QPushButton>(&screen, QStringLiteral("handOnButton"));
        ASSERT_TRUE(handOn);
        QTest::mouseClick(handOn, Qt::LeftButton);
        // The dialog is asked for through deps().page, so the stub's log shows that it would open.
        EXPECT_TRUE(waitUntil([&] { return w.pushed.contains("TechnicianBuildingTransferDialog"); }))
            << "the existing bulk transfer opens";
    }
    // an active technician's detail offers nothing of the kind
    TechnicianDetailScreen active(w.deps(), w.idOf("Mehmet Çelik"), w.loaded("Mehmet Çelik"), w.desktop());
    active.resize(1400, 1000);
    active.show();
    ASSERT_TRUE(waitUntil([&] { return !active.isLoading() && !active.isLoadingFigures(); }));
    // findChild also finds hidden children, so null means that the notice was not created at all.
    EXPECT_FALSE(active.findChild<QLabel*>("deactivatedNoticeText"));
}

// Four screens or views from one technician: his real data, the loading skeleton, buildings that
// cannot be found, and no buildings.
TEST(TechnicianDetailScreen, SmallScreenShowsTheListOrWhyThereIsNone)
{
    TechnicianWorld w;
    const Technician ahmet = w.loaded("Ahmet Kaya");
    {
        TechnicianDetailScreen screen(w.deps(), ahmet.id, ahmet, ScreenContext::page(&w.b.registry));
        screen.resize(420, 1300);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && !screen.isLoadingFigures(); }));
        EXPECT_TRUE(screen.findChild<QLabel*>("buildingCount"));
        EXPECT_FALSE(screen.findChildren<QPushButton*>("buildingTile").isEmpty());
        technicianShot(&screen, "technician_detail_small.png");
    }
    TechnicianDetailSkeleton skeleton;
    skeleton.resize(420, 820);
    technicianShot(&skeleton, "technician_detail_small_loading.png");
    // Building ids the building list does not know: the warning with their number.
    Technician ghost = ahmet;
    // Only the copy in memory changes. The database still links his real buildings to the same id,
    // so the warning shows that the screen goes by the technician it was given. Two ids make the 2
    // in its text.
    ghost.primaryBuildingIds = {"00000000-0000-0000-0000-0000000000aa", "00000000-0000-0000-0000-0000000000bb"};
    ghost.isActive = false;
    TechnicianDetailScreen screen(w.deps(), ghost.id, ghost, ScreenContext::page(&w.b.registry));
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading(); }));
    auto* warning = screen.findChild<QLabel*>("missingBuildings");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), "Teknisyene 2 bina atanmış fakat binalar bulunamadı. Veri yenileme gerekiyor olabilir.");
    EXPECT_TRUE(screen.findChild<QLabel*>("passiveChip"));
    // No building at all: the empty view.
    Technician none = ahmet;
    // An empty list of ids is no missing data, so the empty view appears and not the warning.
    none.primaryBuildingIds.clear();
    TechnicianDetailScreen empty(w.deps(), none.id, none, ScreenContext::page(&w.b.registry));
    empty.show();
    ASSERT_TRUE(waitUntil([&] { return !empty.isLoading(); }));
    EXPECT_TRUE(empty.findChild<QWidget*>("noBuildings"));
}
