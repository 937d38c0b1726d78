// The building maps on the demo firm through the real local backend: the
// managers' desktop map and the small-screen map of managers and
// technicians, their filters, search, counters, technician positions (live),
// building dialogs and routes; and the tile map's grid without a tile server.
#include "support/local_tile_server.h"
#include "support/widget_finders.h"
#include "home/home_world.h"

#include "components/app_dialog.h"
#include "layouts/snack_bar.h"
#include "components/tile_map_view.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/technician_provider.h"
#include "screens/maps/elevator_map_screen.h"
#include "services/core/backend_client.h"
#include "services/core/realtime_change_channels.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maps/map_tile_settings.h"
#include "services/realtime_connection_manager.h"
#include "utils/firm_time.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace home_test;

namespace {

// Stands in for the system's URL opener: it records each attempt, failed ones included, so that
// tests can check both the order and the number of links tried.
struct MapOpener : UrlOpener {
    QList<QUrl> opened;
    int failFirst = 0; // this many attempts fail
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        // The counter is compared before it is lowered. With failFirst at 1 the first call fails
        // and the second succeeds; after that it goes below zero and the calls keep succeeding.
        return failFirst-- <= 0;
    }
};

// A signed-in user with the services a map screen needs. The screens get plain pointers into this
// object, so a test declares its world before the screen, which is then destroyed first.
struct MapWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;
    MapOpener opener;

    explicit MapWorld(const QString& role)
    {
        UrlOpener::setShared(&opener);
        signIn(role);
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
    }
    // The shared opener points at a member of this object, so it has to be cleared before the
    // member goes away.
    ~MapWorld() { UrlOpener::setShared(nullptr); }

    // Each call builds a fresh set, so a test can change one entry, such as the supervisor, before
    // creating its screen. Pages that the map opens are replaced by stubs named after the screen.
    ElevatorMapScreen::Deps deps()
    {
        ElevatorMapScreen::Deps d;
        d.client = &b.registry.get<BackendClient>();
        d.functions = &b.registry.get<EdgeFunctionService>();
        d.auth = auth.get();
        d.technicians = technicians.get();
        d.realtime = b.registry.tryGet<IRealtimeChangeChannels>();
        d.page = [](const QString& screen, const QVariantMap&) { return stubPage(screen); };
        return d;
    }
    // Buildings, maintenance summaries and technician positions load separately, so all three
    // flags must be down.
    static bool idle(const ElevatorMapScreen& s)
    {
        return !s.isLoading() && !s.isLoadingMaintenance() && !s.isLoadingTechnicians();
    }
    std::unique_ptr<ElevatorMapScreen> desktop()
    {
        // The route is set first, because the screen is created for this route and takes the same
        // router in its context.
        routes.navigateTo(ManagerRoute::elevatorMap);
        auto s = std::make_unique<ElevatorMapScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::elevatorMap, &b.registry));
        s->resize(1400, 900);
        s->show();
        // Waiting for the summaries as well makes sure that the markers carry their flags when a
        // test reads them. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value; after a timeout the screen is still returned.
        EXPECT_TRUE(waitUntil([&] { return idle(*s) && !s->maintenanceStatuses().isEmpty(); }));
        return s;
    }
    // Puts the map on top of a stub home page, so there is a page to fall back to when the map
    // closes or refuses the user. The screen is handed out as a plain pointer that is good only
    // while the page exists.
    std::unique_ptr<PageNavigator> page(ElevatorMapScreen** screen, std::optional<QString> buildingId = {})
    {
        auto nav = std::make_unique<PageNavigator>();
        nav->resize(412, 860);
        nav->push(stubPage("TechnicianHomeScreen"));
        *screen = new ElevatorMapScreen(deps(), ScreenContext::page(&b.registry), std::move(buildingId));
        nav->push(*screen);
        // The qualified name calls the widget's own show, whatever PageNavigator declares under
        // that name.
        nav->QWidget::show();
        return nav;
    }
    // Counts in the database what the map should show, so the expected numbers follow the demo
    // data and are not fixed in the tests.
    int confirmedActive()
    {
        return int(count("SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL AND longitude IS NOT NULL "
                         "AND is_confirmed AND is_active"));
    }
    void shot(QWidget* w, const QString& name)
    {
        // the camera is fitted a moment after each load
        QTest::qWait(700);
        uitest::settle();
        w->grab().save(shotPath(name));
    }
    // Waits for a visible dialog of this name. Dialogs that were closed but still exist are passed
    // over, and a timeout returns null, so callers check the result before using it.
    static AppDialog* dialogNamed(const QString& name)
    {
        AppDialog* found = nullptr;
        waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible() && d->objectName() == name)
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Collects the texts of labels first and then of buttons, at any depth and whether visible or
    // not. Empty texts are left out.
    static QStringList texts(QWidget* w)
    {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                out.append(l->text());
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->text().isEmpty())
                out.append(b->text());
        return out;
    }
    // An empty string means that no message is on display, so callers can compare without a null
    // check.
    static QString snack(QWidget* w)
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
};

const QString kModa = "b0000000-0000-4000-8000-000000000001";

// Picks an entry as a user would. Setting the index from code does not emit activated, so the
// signal is sent by hand; otherwise a screen listening to it would not notice the choice.
void chooseData(QComboBox* box, const QVariant& data)
{
    const int index = box->findData(data);
    // findData returns -1 for a value that is not in the box. The assertion leaves this helper
    // only, and the calling test goes on.
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

TEST(ElevatorMapScreen, TheManagersDesktopMapDrawsConfirmedBuildingsTechniciansAndCounters)
{
    MapWorld w("manager");
    auto s = w.desktop();
    // The tests meet three views: 0 while buildings load, 1 when no building is left to show, and
    // 2 for the map.
    EXPECT_EQ(s->currentView(), 2);
    // the default status filter hides inactive buildings; the load keeps them
    EXPECT_EQ(s->filteredMarkers().size(), w.confirmedActive());
    EXPECT_EQ(test::named<QLabel>(s, "mapBuildingCount")->text(), QString::number(w.confirmedActive()));
    // The positions load apart from the buildings, so the test waits for the three technicians of
    // the demo firm.
    ASSERT_TRUE(waitUntil([&] { return s->technicianMarkers().size() == 3; }));
    EXPECT_TRUE(s->isSubscribed());
    EXPECT_TRUE(s->technicianCounter()->isVisible());
    // the summaries flag every building the backend knows
    for (const BuildingMapMarker& m : s->buildingMarkers())
        EXPECT_TRUE(m.isMaintenanceCompleted.has_value()) << m.name.toStdString();
    // technicians are drawn above the buildings, over the tiles of the tile server
    const QList<TileMapView::Marker>& drawn = s->mapView()->markers();
    // The map draws the filtered buildings plus the three technicians, not everything that was
    // loaded.
    ASSERT_EQ(drawn.size(), s->filteredMarkers().size() + 3);
    // Keys of technicians start with "t:" and those of buildings with "b:". The last marker in the
    // list is painted on top.
    EXPECT_TRUE(drawn.last().key.startsWith("t:"));
    ASSERT_TRUE(waitUntil([&] { return s->mapView()->loadedTileCount() > 0; }));
    EXPECT_TRUE(s->mapView()->requestedUrls().first().toString().startsWith(LocalTileServer::shared()->baseUrl()));
    // The server keeps the header of its last request, which shows that the agent text really goes
    // out with the tiles.
    EXPECT_EQ(LocalTileServer::shared()->lastUserAgent(), MapTiles::userAgent());
    // the camera was fitted inside the limits
    EXPECT_GE(s->mapView()->zoom(), 5);
    EXPECT_LE(s->mapView()->zoom(), 18);

    s->toggleFilterPanel();
    w.shot(s.get(), "elevator_map_desktop.png");
    s->toggleSearch();
    // Typed in capitals to show that the field searches without regard to case, as the rules do.
    test::named<QLineEdit>(s, "mapSearchField")->setText("MODA");
    ASSERT_EQ(s->searchResults().size(), 1);
    EXPECT_EQ(s->searchResults().first().id, kModa);
    w.shot(s.get(), "elevator_map_desktop_search.png");
}

TEST(ElevatorMapScreen, AFailedBuildingLoadSaysSoInRedOnBothForms)
{
    // The two forms are built in different ways but must report the same failure, so each pass
    // makes its own world and screen.
    for (const bool desktop : {true, false}) {
        MapWorld w("manager");
        // the managers' read of the buildings is refused
        w.b.server.sql("REVOKE SELECT ON public.buildings FROM authenticated");
        // On the desktop the test owns the screen, on the small screen the navigator holds it; s
        // points to it in both cases. Both owners are declared after the world and so are
        // destroyed before it.
        std::unique_ptr<ElevatorMapScreen> owned;
        std::unique_ptr<PageNavigator> nav;
        ElevatorMapScreen* s = nullptr;
        if (desktop) {
            w.routes.navigateTo(ManagerRoute::elevatorMap);
            owned = std::make_unique<ElevatorMapScreen>(
                w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevatorMap, &w.b.registry));
            owned->resize(1400, 900);
            owned->show();
            s = owned.get();
        } else {
            nav = w.page(&s);
        }
        // The end of loading and the message are awaited together, since the message is read right
        // below.
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading() && SnackBar::currentIn(s); })) << desktop;
        SnackBar* bar = SnackBar::currentIn(s);
        EXPECT_TRUE(bar->message().startsWith("Binalar yüklenirken bir hata oluştu: ")) << bar->message().toStdString();
        EXPECT_EQ(bar->kind(), SnackKind::error);
        EXPECT_TRUE(s->buildingMarkers().isEmpty());
        // The cast gives both branches of the conditional a common type, QWidget, which the two
        // classes share as a base.
        w.shot(desktop ? static_cast<QWidget*>(s) : nav.get(),
               desktop ? "elevator_map_load_failed_desktop.png" : "elevator_map_load_failed_small.png");
        // The right is given back so that the refusal does not outlast this pass.
        w.b.server.sql("GRANT SELECT ON public.buildings TO authenticated");
    }
}

TEST(ElevatorMapScreen, FiltersNarrowTheDrawnBuildingsAndTheBadgeCountsThem)
{
    MapWorld w("manager");
    auto s = w.desktop();
    s->toggleFilterPanel();
    // Taken before any filter is touched: the loaded list, which also holds inactive buildings.
    const int all = int(s->buildingMarkers().size());
    QString district;
    int inDistrict = 0;
    for (const BuildingMapMarker& m : s->filteredMarkers())
        if (m.id == kModa)
            district = m.district;
    // The expected number is counted from the markers before the filter is set, so it does not
    // depend on the filter under test.
    for (const BuildingMapMarker& m : s->filteredMarkers())
        inDistrict += m.district == district;
    ASSERT_FALSE(district.isEmpty());
    chooseData(test::named<QComboBox>(s, "mapDistrictBox"), district);
    EXPECT_EQ(s->filteredMarkers().size(), inDistrict);
    EXPECT_EQ(test::named<QLabel>(s, "mapFilterBadge")->text(), "1");
    // the search follows the filters on the desktop
    s->toggleSearch();
    test::named<QLineEdit>(s, "mapSearchField")->setText("a");
    for (const BuildingMapMarker& m : s->searchResults())
        EXPECT_EQ(m.district, district);

    // The box stores the enum as a number, so the value has to be converted for findData to match
    // it.
    chooseData(test::named<QComboBox>(s, "mapStatusBox"), int(BuildingMapRules::BuildingStatusFilter::all));
    EXPECT_EQ(test::named<QLabel>(s, "mapFilterBadge")->text(), "2");
    // Hiding the technician layer counts as a change for a manager: district, status and layer
    // make three.
    s->setShowTechnicians(false);
    EXPECT_EQ(test::named<QLabel>(s, "mapFilterBadge")->text(), "3");
    EXPECT_FALSE(s->technicianCounter()->isVisible());

    // "Filtreleri Temizle" leaves the status at active; the card stays open
    s->findChild<QPushButton*>("mapClearFilters")->click();
    EXPECT_TRUE(s->filterBody()->isVisible());
    // With nothing changed the badge is hidden instead of showing 0.
    EXPECT_FALSE(test::named<QLabel>(s, "mapFilterBadge")->isVisible());
    EXPECT_EQ(s->filteredMarkers().size(), w.confirmedActive());
    EXPECT_LE(s->filteredMarkers().size(), all);

    // no inactive building: the empty view replaces the map
    chooseData(test::named<QComboBox>(s, "mapStatusBox"), int(BuildingMapRules::BuildingStatusFilter::inactive));
    EXPECT_EQ(s->currentView(), 1);
    w.shot(s.get(), "elevator_map_desktop_empty.png");
    s->findChild<QPushButton*>("mapReloadButton")->click();
    // The click switches to the loading view at once, before any answer arrives, so no waiting is
    // needed here.
    EXPECT_EQ(s->currentView(), 0);
    ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
    EXPECT_EQ(s->currentView(), 1); // the filter holds over the reload
}

TEST(ElevatorMapScreen, ALivePositionReplacesTheTechniciansMarkers)
{
    MapWorld w("manager");
    auto s = w.desktop();
    // The subscription must stand before the row is changed, or the update could pass unheard and
    // the wait below would time out.
    ASSERT_TRUE(waitUntil([&] { return s->technicianMarkers().size() == 3 && s->isSubscribed(); }));
    const QString tech = s->technicianMarkers().first().technicianId;
    // Written straight to the database, so the change has to reach the screen through the live
    // channel and not through a call of the test.
    w.b.server.sql("UPDATE public.technician_locations SET latitude = 41.01, \"timestamp\" = now() WHERE technician_id = '" +
                   tech.toUtf8() + "'");
    ASSERT_TRUE(waitUntil([&] {
        for (const TechnicianLocationMarker& m : s->technicianMarkers())
            if (m.technicianId == tech && qFuzzyCompare(m.latitude, 41.01))
                return true;
        return false;
    }));
    // The new position took the place of the old one; had it been appended, there would be four.
    EXPECT_EQ(s->technicianMarkers().size(), 3);
    // an unreadable change leaves the list as it was
    s->handleLocationUpdate({{"technician_id", tech}, {"latitude", "kuzey"}});
    EXPECT_EQ(s->technicianMarkers().size(), 3);
    // an unknown technician is named "Teknisyen"
    s->handleLocationUpdate({{"technician_id", "x-1"}, {"latitude", 38.0}, {"longitude", 27.0},
                             {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    EXPECT_EQ(s->technicianMarkers().last().name, "Teknisyen");
}

TEST(ElevatorMapScreen, TheDesktopDialogsLeadToTheBuildingAndTechnicianDetails)
{
    MapWorld w("manager");
    auto s = w.desktop();
    // The lambda runs at once so that the result can be const. When the building is missing it
    // returns an empty marker, and the check below stops the test.
    const BuildingMapMarker moda = [&] {
        for (const BuildingMapMarker& m : s->filteredMarkers())
            if (m.id == kModa)
                return m;
        return BuildingMapMarker{};
    }();
    ASSERT_EQ(moda.id, kModa);
    // a click on the marker where the map draws it
    const QPointF at = s->mapView()->screenPosition({moda.latitude, moda.longitude});
    // Centres the building at a close zoom. The click position is worked out after this move,
    // because the same coordinates lie elsewhere on the widget for another camera.
    s->mapView()->moveTo({moda.latitude, moda.longitude}, 15);
    QTest::mouseClick(s->mapView(), Qt::LeftButton, {}, s->mapView()->screenPosition({moda.latitude, moda.longitude}).toPoint());
    Q_UNUSED(at);
    AppDialog* dialog = MapWorld::dialogNamed("buildingMapDialog");
    ASSERT_TRUE(dialog);
    const QStringList shown = MapWorld::texts(dialog);
    // Coordinates are shown with six decimals, padded with zeros: 40.98214 becomes 40.982140.
    EXPECT_TRUE(shown.contains("40.982140")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("29.025830"));
    EXPECT_TRUE(shown.contains("Bina Detayları"));
    dialog->grab().save(shotPath("elevator_map_desktop_building_dialog.png"));
    answer(dialog, "Bina Detayları");
    // The desktop dialog leads on through the manager's route, so the router is what tells that
    // the button worked.
    ASSERT_TRUE(waitUntil([&] { return w.routes.currentRoute() == ManagerRoute::buildings; }));

    // The position is 90 seconds old, which is below the five-minute limit, and has no accuracy.
    TechnicianLocationMarker t{"t-1", "Ali Usta", 38.5, 27.1, FirmTime::now().addSecs(-90), std::nullopt};
    s->onTechnicianLocationTapped(t);
    AppDialog* tech = MapWorld::dialogNamed("technicianLocationDialog");
    ASSERT_TRUE(tech);
    const QStringList rows = MapWorld::texts(tech);
    EXPECT_TRUE(rows.contains("38.500000"));
    EXPECT_FALSE(rows.contains("Doğruluk:"));  // no accuracy, no row
    // Closed before the next tap, so that the search by name finds the new dialog and not this
    // one.
    tech->reject();
    t.accuracy = 12.6;
    s->onTechnicianLocationTapped(t);
    tech = MapWorld::dialogNamed("technicianLocationDialog");
    ASSERT_TRUE(tech);
    // Accuracy is rounded to whole metres: 12.6 becomes 13.
    EXPECT_TRUE(MapWorld::texts(tech).contains("13 m"));
    tech->reject();
}

TEST(ElevatorMapScreen, ATechniciansSmallScreenMapColoursHisOwnBuildingsAndOpensRoutes)
{
    MapWorld w("technician");
    ElevatorMapScreen* s = nullptr;
    auto nav = w.page(&s);
    ASSERT_TRUE(waitUntil([&] { return MapWorld::idle(*s) && !s->maintenanceStatuses().isEmpty(); }));
    EXPECT_EQ(s->currentView(), 2);
    // Here the loaded list itself matches the count of active buildings. On the managers' desktop
    // it is the filtered list that does, since inactive ones are loaded there too.
    EXPECT_EQ(s->buildingMarkers().size(), w.confirmedActive());
    // technicians never subscribe nor see positions
    EXPECT_FALSE(s->isSubscribed());
    EXPECT_TRUE(s->technicianMarkers().isEmpty());
    // The switch exists for this role as well but stays hidden, which is why it can be looked up
    // without a null check.
    EXPECT_FALSE(s->findChild<QPushButton*>("mapTechnicianLayerSwitch")->isVisible());

    const QString me = w.auth->currentUser()->id;
    int own = 0;
    for (const TileMapView::Marker& m : s->mapView()->markers()) {
        // Cuts off the two characters of the "b:" prefix, which leaves the building's id.
        const QString id = m.key.mid(2);
        for (const BuildingMapMarker& b : s->buildingMarkers())
            if (b.id == id && b.primaryTechnicianId != me) {
                // Buildings of others are grey, or faded green at half opacity. The limit of 0.6
                // leaves room for rounding in the stored alpha.
                EXPECT_TRUE(m.color == QColor(0xFF9E9E9E) || m.color.alphaF() < 0.6) << b.name.toStdString();
            } else if (b.id == id) {
                ++own;
            }
    }
    // Without this the loop could pass with no building of his own among the markers.
    EXPECT_GT(own, 0);
    w.shot(nav.get(), "elevator_map_mobile_technician.png");

    const BuildingMapMarker first = s->buildingMarkers().first();
    s->onMarkerTapped(first);
    AppDialog* dialog = MapWorld::dialogNamed("buildingMapDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(MapWorld::texts(dialog).contains("Rota"));
    dialog->grab().save(shotPath("elevator_map_mobile_building_dialog.png"));
    // the first link fails: the second one opens
    w.opener.failFirst = 1;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Rota")
            b->click();
    // Both attempts are recorded: the directions link that failed and the plain map link that
    // opened after it.
    ASSERT_TRUE(waitUntil([&] { return w.opener.opened.size() == 2; }));
    EXPECT_TRUE(w.opener.opened[0].toString().contains("/maps/dir/?api=1&destination="));
    EXPECT_TRUE(w.opener.opened[1].toString().contains("&z=17"));
    EXPECT_EQ(MapWorld::snack(s), first.name + " için rota açıldı");
    // every link fails
    w.opener.opened.clear();
    // There are four route links, so four failures use them all up and the error message must
    // follow.
    w.opener.failFirst = 4;
    s->onMarkerTapped(first);
    dialog = MapWorld::dialogNamed("buildingMapDialog");
    ASSERT_TRUE(dialog);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Rota")
            b->click();
    ASSERT_TRUE(waitUntil([&] { return MapWorld::snack(s) == "Google Maps açılırken hata oluştu"; }));
    EXPECT_EQ(w.opener.opened.size(), 4);
}

TEST(ElevatorMapScreen, TheSmallScreenStartsAtTheGivenBuildingOrRefusesOtherRoles)
{
    {
        // Each block has its own world, and the screen of one case is gone before the next user
        // signs in.
        MapWorld w("manager");
        ElevatorMapScreen* s = nullptr;
        auto nav = w.page(&s, kModa);
        ASSERT_TRUE(waitUntil([&] { return MapWorld::idle(*s) && !s->isLoading(); }));
        ASSERT_TRUE(s->focusedMarker());
        // A given building sets the centre to its own coordinates, and the zoom then goes to 15.
        EXPECT_EQ(s->center(), (GeoPoint{40.98214, 29.02583}));
        ASSERT_TRUE(waitUntil([&] { return s->mapView()->zoom() == 15; }));
        ASSERT_TRUE(waitUntil([&] { return s->technicianMarkers().size() == 3; }));
        EXPECT_TRUE(s->technicianCounter()->isVisible());
        w.shot(nav.get(), "elevator_map_mobile_manager.png");
    }
    {
        MapWorld w("manager");
        ElevatorMapScreen* s = nullptr;
        // An id that belongs to no building is not an error: the map loads with no building in
        // focus.
        auto nav = w.page(&s, QString("b0000000-0000-4000-8000-0000000000ff"));
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        EXPECT_FALSE(s->focusedMarker());
        EXPECT_NE(s->center(), (GeoPoint{40.98214, 29.02583}));
    }
    {
        MapWorld w("buildingManager");
        ElevatorMapScreen* s = nullptr;
        auto nav = w.page(&s);
        // A refused role sends the page away by itself, which leaves the stub home page. The
        // screen pointer must not be used after that, so the test looks at the navigator.
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 1; }));
        // The message appears on the page below, since the map that caused it is no longer there.
        EXPECT_EQ(MapWorld::snack(nav->currentWidget()), "Bu ekrana erişim yetkiniz yok");
    }
}

TEST(ElevatorMapScreen, ClosingAMapReleasesOnlyItsOwnChannelName)
{
    // One object for the whole process: names registered here outlive the blocks and the test
    // unless they are taken out again.
    RealtimeConnectionManager& supervisor = RealtimeConnectionManager::instance();
    const QString desktopName = QStringLiteral("technician_locations");
    const QString mobileName = QStringLiteral("technician_locations_mobile");
    {
        // a manager's desktop map registers its name and drops it on closing;
        // the small-screen map's registration stays
        MapWorld w("manager");
        // Registered by hand in place of an open small-screen map; the empty callback is enough
        // because only the name matters.
        supervisor.registerChannel(mobileName, [] {});
        auto deps = w.deps();
        deps.supervisor = &supervisor;
        w.routes.navigateTo(ManagerRoute::elevatorMap);
        auto s = std::make_unique<ElevatorMapScreen>(
            deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevatorMap, &w.b.registry));
        s->show();
        ASSERT_TRUE(waitUntil([&] { return supervisor.registeredChannels().contains(desktopName); }));
        // Destroying the screen is what drops the name, so the checks can follow directly.
        s.reset();
        EXPECT_FALSE(supervisor.registeredChannels().contains(desktopName));
        EXPECT_TRUE(supervisor.registeredChannels().contains(mobileName));
    }
    {
        // a technician's small-screen map holds no channel; closing it still
        // drops the small-screen name, and the desktop name stays
        MapWorld w("technician");
        // The first block dropped this name, so it is registered anew. The small-screen name is
        // still there from that block, and this one relies on it: the blocks must stay in this
        // order.
        supervisor.registerChannel(desktopName, [] {});
        auto deps = w.deps();
        deps.supervisor = &supervisor;
        auto nav = std::make_unique<PageNavigator>();
        nav->push(stubPage("TechnicianHomeScreen"));
        auto* s = new ElevatorMapScreen(deps, ScreenContext::page(&w.b.registry));
        nav->push(s);
        nav->QWidget::show();
        ASSERT_TRUE(waitUntil([&] { return !s->isLoading(); }));
        EXPECT_FALSE(s->isSubscribed());
        nav->pop();
        // Waits because the popped page may be destroyed a little later than the pop itself.
        ASSERT_TRUE(waitUntil([&] { return !supervisor.registeredChannels().contains(mobileName); }));
        EXPECT_TRUE(supervisor.registeredChannels().contains(desktopName));
        // Takes out the name this block added, so the shared object keeps neither name after the
        // test.
        supervisor.unregisterChannel(desktopName);
    }
}

TEST(TileMapView, WithoutATileServerTheGridKeepsMarkersPlacedAndClickable)
{
    // An empty host turns tiles off: the map must work from its grid alone and ask for nothing.
    MapTiles::setTileHost({});
    TileMapView map;
    map.resize(600, 400);
    map.setLimits(BuildingMapRules::kTurkeyBounds, 5, 18);
    map.show();
    map.moveTo({38.42, 27.14}, 20);
    // Zoom 20 was asked for, above the upper limit of 18 set just before, so the map stops at 18.
    EXPECT_EQ(map.zoom(), 18);  // the zoom limit holds
    // A marker takes a key, a position, a size, a colour and an icon name. The key is what the
    // click signal carries back.
    map.setMarkers({{"b:1", {38.42, 27.14}, 40, Qt::red, "location_on"}});
    QSignalSpy clicked(&map, &TileMapView::markerClicked);
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.screenPosition({38.42, 27.14}).toPoint());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().toString(), "b:1");
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(5, 5));  // outside the markers: nothing
    // The count still stands at one from the click before, so the corner click sent no signal.
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(map.requestedUrls().isEmpty());
    // the camera stays inside the bounds
    map.moveTo({60.0, 10.0}, 6);
    // The point asked for lies far to the north-west of the bounds. The centre is held inside them
    // and the move is not refused.
    EXPECT_TRUE(BuildingMapRules::kTurkeyBounds.contains(map.center()));
    map.grab().save(shotPath("tile_map_grid.png"));
    // Gives the shared host back to the tests that follow.
    MapTiles::setTileHost(LocalTileServer::shared()->baseUrl());
}

TEST(TileMapView, TilesAreAskedOnlyInsideTheAreaAndAFailedOneLeavesTheGrid)
{
    // nothing listens there: every tile fails
    MapTiles::setTileHost("127.0.0.1:9");
    TileMapView map;
    map.resize(800, 600);
    map.setLimits(BuildingMapRules::kTurkeyBounds, 5, 18);
    map.show();
    map.moveTo({36.0, 25.2}, 8);  // the south-west corner: part of the view lies outside
    ASSERT_FALSE(map.requestedUrls().isEmpty());
    for (const QUrl& url : map.requestedUrls()) {
        // The path has the form zoom/column/row.png, so it is taken apart to check each request
        // against the tile area.
        const QStringList parts = url.path().split('/', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 3);
        const MapTiles::TileKey key{parts[0].toInt(), parts[1].toInt(), QString(parts[2]).remove(".png").toInt()};
        EXPECT_TRUE(MapTiles::inTileArea(key)) << url.toString().toStdString();
    }
    // Remembered before the second move, so that a repeated request would show as a higher number.
    const int asked = int(map.requestedUrls().size());
    // fewer tiles than the view with its ring holds: the part outside is left out
    EXPECT_LT(int(map.wantedTiles().size()), (800 / 256 + 3) * (600 / 256 + 3));
    map.setMarkers({{"b:1", {36.2, 25.5}, 40, Qt::red, "location_on"}});
    // Leaves time for the connections to be refused; the marker and the grid stay while no tile
    // arrives.
    QTest::qWait(200);
    EXPECT_EQ(map.loadedTileCount(), 0);
    // a failed tile is not asked again
    map.moveTo({36.0, 25.2}, 8);
    EXPECT_EQ(map.requestedUrls().size(), asked);
    MapTiles::setTileHost(LocalTileServer::shared()->baseUrl());
}
