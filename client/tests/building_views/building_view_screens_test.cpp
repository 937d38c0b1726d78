// The field building views on the demo firm through the real local backend:
// the technician's buildings with this period's summary, the building card,
// the technician's building detail and what only the primary technician is
// offered, his reassignment of a building manager and what it leaves in the
// database, and the building manager's buildings and building detail.
#include "components/detail_card.h"
#include "home/home_world.h"

#include "components/custom_button.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/technician_provider.h"
#include "screens/buildings/expandable_building_card.h"
#include "screens/buildings/my_building_detail_screen.h"
#include "screens/buildings/my_buildings_screen.h"
#include "screens/manager/edit_building_screen.h"
#include "screens/manager/reassign_building_manager_screen.h"
#include "components/toggle_switch.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/customer_service.h"
#include "services/maintenance_service.h"
#include "layouts/snack_bar.h"
#include "ui/pull_gesture.h"
#include "components/app_bars.h"
#include "support/widget_finders.h"

#include <QDeadlineTimer>
#include <QImage>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUuid>
#include <QPushButton>

using namespace home_test;

namespace {

// Stands in for the system's link opener: it writes down each link it is given and reports success
// for at most one of them, so a test can decide which link in a sequence works and then see how
// many were tried.
struct ViewOpener : UrlOpener {
    QList<QUrl> tried;
    int opensAt = 1; // index of the first link that opens; -1: none opens
    // Every link is reported as openable, so a link is passed over only because open() returned
    // false.
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        // The link is added before the comparison, so the size already counts it. With opensAt 1
        // the first call compares 1 with 2 and fails, the second compares 2 with 2 and opens.
        // Clearing the list starts the count again from the first link.
        tried.append(url);
        return opensAt >= 0 && tried.size() == opensAt + 1;
    }
};

// The signed-in world these tests share, with what the screens need taken from its registry. The
// functions it hands out capture this object, so it must outlive the screens that hold them; the
// tests declare it before any navigator or screen, which makes it the last to be destroyed.
struct ViewWorld : HomeWorld {
    std::unique_ptr<TechnicianProvider> technicians;
    // Names of the pages that were asked for, oldest first. Both the list's and the detail's page
    // functions append here and nothing clears it, so a test that opens pages in a loop must
    // compare with an earlier size or look at the last entry.
    QStringList pushed;

    // The base class is built before this body runs, so the registry is ready when the provider
    // asks it for the user service.
    ViewWorld() { technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>()); }

    QString userId() const { return auth->currentUser() ? auth->currentUser()->id : QString(); }
    // Gives the first column of the first row. The test is on null and not on empty: an empty but
    // non-null string is still bound as $1, while the default argument runs the statement with no
    // parameter at all. The updates sent through here end in RETURNING 1 so that they too have a
    // cell to read.
    QString text(const QByteArray& sql, const QString& param = {})
    {
        return param.isNull() ? b.server.sql(sql).text(0, 0) : b.server.sql(sql, {param.toUtf8()}).text(0, 0);
    }
    std::function<QWidget*(const QString&, const QVariantMap&)> stubPages()
    {
        // The arguments are dropped and only the name is kept. A test that needs the arguments
        // replaces this function with its own.
        return [this](const QString& name, const QVariantMap&) {
            pushed.append(name);
            return stubPage(name);
        };
    }
    MyBuildingsDeps listDeps()
    {
        // What the technician's list works with. The building manager's list reads from other
        // sources and has its dependencies filled in within its own test.
        MyBuildingsDeps d;
        d.buildings = &b.registry.get<BuildingService>();
        d.functions = &b.registry.get<EdgeFunctionService>();
        d.auth = auth.get();
        d.detailPage = [this](const Building& building) {
            // The id is joined to the name so that the entry also tells which building was opened.
            pushed.append("TechnicianBuildingDetailScreen:" + building.id);
            return stubPage("TechnicianBuildingDetailScreen");
        };
        return d;
    }
    MyBuildingDetailDeps detailDeps()
    {
        MyBuildingDetailDeps d;
        d.buildings = &b.registry.get<BuildingService>();
        d.blocks = &b.registry.get<BlockService>();
        d.elevators = &b.registry.get<IElevatorService>();
        d.cache = &b.registry.get<DataCacheService>();
        d.maintenances = &b.registry.get<MaintenanceService>();
        d.issues = &b.registry.get<IIssueService>();
        d.auth = auth.get();
        d.page = stubPages();
        return d;
    }
};

// The technician's detail opens on a building's id alone.
Building buildingWithId(const QString& id)
{
    // Everything but the id keeps its default, so any name, manager or address the page shows must
    // come from its own read and not from what it was given.
    Building b;
    b.id = id;
    return b;
}

// The picture once the page stands still: views added to a shown page appear
// in the next turns of the event loop, later on a busy machine.
void viewShot(QWidget* w, const QString& name)
{
    // Grabs the widget every 100 ms until two pictures in a row are equal, at most for about five
    // seconds. When the time runs out the latest picture is saved all the same, so a page that
    // keeps moving gives a picture and doesn't hold up the test.
    QImage last = w->grab().toImage();
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // qWait runs the event loop while it waits; a plain sleep would keep late views from ever
        // being laid out, and two equal pictures would then prove nothing.
        QTest::qWait(100);
        const QImage now = w->grab().toImage();
        if (now == last)
            break;
        last = now;
    }
    last.save(shotPath(name));
}

} // namespace

TEST(MyBuildingsScreen, ListsTheTechniciansBuildingsWithTheSummaryReusedForTenMinutes)
{
    ViewWorld w;
    w.signIn("technician");
    PageNavigator pages;
    pages.resize(420, 900);
    auto* screen = new MyBuildingsScreen(MyBuildingsOf::technician, w.listDeps());
    pages.push(screen);
    // The cast makes the call resolve to QWidget's show(), whatever the navigator itself declares
    // under that name.
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    // The expected number comes from the database and not from a constant, so the demo data may
    // grow. The technician's buildings are the active ones where he is the primary technician or
    // which his profile lists; the join yields one profile row, so a building that meets both
    // conditions still counts once.
    const qint64 expected = w.count(
        "SELECT count(*) FROM public.buildings b JOIN public.profiles p ON p.id = '" + w.userId().toUtf8() +
        "'::uuid WHERE b.is_active AND b.status = 'active' AND (b.primary_technician_id = p.id "
        "OR b.id::text = ANY (p.building_ids))");
    // With no building at all the comparisons below would hold trivially, and taking the first
    // building or card would have nothing to take.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(screen->buildings().size(), expected);
    EXPECT_EQ(screen->cards().size(), expected);
    EXPECT_EQ(screen->summaries().size(), expected);
    // One request covers all the buildings; a request for each card would show up here as a higher
    // number.
    EXPECT_EQ(screen->summaryRequests(), 1);
    // the header's three lists, each with its icon before the text
    for (const char* list : {"districtChoice", "periodicChoice", "sortChoice"})
        EXPECT_TRUE(test::childNamed<QWidget>(test::childNamed<QWidget>(screen, list), "filterIcon")) << list;
    viewShot(&pages, "technician_buildings_small.png");

    // A reload within ten minutes reads the buildings again, not the summaries.
    const int reads = w.b.calls("building-operations", "getActiveBuildingsByTechnician");
    test::waitFor(screen->loadBuildings());
    EXPECT_GT(w.b.calls("building-operations", "getActiveBuildingsByTechnician"), reads);
    EXPECT_EQ(screen->summaryRequests(), 1);
    // Ten minutes are 600 seconds, so 601 puts the summaries just past their time. The next load
    // has to ask again, which takes the count from 1 to 2.
    screen->ageSummaries(601);
    test::waitFor(screen->loadBuildings());
    EXPECT_EQ(screen->summaryRequests(), 2);

    // Search, district, then "Tümü" again.
    const QString district = screen->buildings().first().district;
    screen->chooseDistrict(district);
    for (const Building& b : screen->shownBuildings())
        EXPECT_EQ(b.district, district);
    // No value means no district filter, which is what the list's "Tümü" entry stands for.
    screen->chooseDistrict(std::nullopt);
    EXPECT_EQ(screen->shownBuildings().size(), expected);
    QTest::keyClicks(screen->searchBar()->field(), "zzzz-yok");
    EXPECT_TRUE(screen->shownBuildings().isEmpty());
    EXPECT_EQ(screen->shownBody()->objectName(), "technicianBuildingsEmpty");
    // Both the field's text and the screen's search are emptied, so that the full list is back and
    // there is a first card to click below.
    screen->searchBar()->setText(QString());
    screen->setSearch(QString());

    // The card's detail opens the building's detail; its return reloads the list.
    const int beforeDetail = w.b.calls("building-operations", "getActiveBuildingsByTechnician");
    // The page function runs within the click, so the name can be checked at once. The reload
    // after the return goes through the backend and has to be waited for; the number of reads was
    // taken before the click so that this reload is sure to raise it.
    screen->cards().first()->detailButton()->click();
    ASSERT_FALSE(w.pushed.isEmpty());
    EXPECT_TRUE(w.pushed.last().startsWith("TechnicianBuildingDetailScreen:"));
    pages.pop();
    ASSERT_TRUE(waitUntil(
        [&] { return w.b.calls("building-operations", "getActiveBuildingsByTechnician") > beforeDetail; }, 30000));
}

TEST(MyBuildingsScreen, AFailedSummaryIsShownAsAFailureAndIsAskedAgain)
{
    ViewWorld w;
    w.signIn("technician");
    // Two ways for the summary to fail: an error message that arrives with status 200, and a plain
    // 500. The screen must show both alike. A check of the status alone would take the first one
    // for a good answer.
    struct Case {
        const char* name;
        QString message;
        int status;
        bool retryButton; // recover with the error line's retry, else with the next load
    } cases[] = {{"refused", "Function down", 200, true}, {"transport", "Server error", 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is set before the screen exists, so that its very first load meets it. It
        // names only the summary's action; the buildings are still read, which is why there are
        // cards to look at.
        w.b.server.faults().failAction("building-operations", "getPeriodicSummaryForBuildings", c.message, c.status);
        // Each case gets a new screen, so its request count starts from nothing: one request that
        // fails and one that recovers make the 2 expected at the end.
        auto screen = std::make_unique<MyBuildingsScreen>(MyBuildingsOf::technician, w.listDeps());
        screen->resize(412, 860);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
        ASSERT_FALSE(screen->cards().isEmpty());
        EXPECT_TRUE(screen->summaryFailed());
        // A failed answer leaves no time behind. If it did, the ten-minute rule would treat the
        // failure as fresh and the next load would not ask again.
        EXPECT_FALSE(screen->summaryTime());
        EXPECT_TRUE(test::childNamed<QWidget>(screen.get(), "technicianBuildingsSummaryError")->isVisible());
        // The chip must say that the information is missing; a count such as 0 would pass off an
        // unknown state as a known one.
        for (ExpandableBuildingCard* card : screen->cards())
            EXPECT_EQ(card->chipLabel()->text(), "Bakım Bilgisi Alınamadı");
        // No count is known: a maintenance filter lists no building as needing
        // (or not needing) maintenance and says why, beside the error line.
        for (const auto filter : {BuildingViewRules::PeriodicMaintenanceFilter::required,
                                  BuildingViewRules::PeriodicMaintenanceFilter::notRequired}) {
            screen->choosePeriodicFilter(filter);
            EXPECT_TRUE(screen->shownBuildings().isEmpty());
            EXPECT_EQ(screen->shownBody()->objectName(), "technicianBuildingsSummaryUnknown");
            EXPECT_TRUE(test::childNamed<QWidget>(screen.get(), "technicianBuildingsSummaryError")->isVisible());
        }
        if (c.retryButton)
            viewShot(screen.get(), "technician_buildings_summary_failed_filter.png");
        // Without a maintenance filter no count is needed, so the whole list returns even while
        // the summary is still failed.
        screen->choosePeriodicFilter(BuildingViewRules::PeriodicMaintenanceFilter::all);
        EXPECT_EQ(screen->shownBuildings().size(), screen->buildings().size());
        // Once the function answers, it is asked again.
        w.b.server.faults().clearAll();
        // The retry button only starts the request, so its end is waited for. loadBuildings()
        // hands back something to wait on, and that path shows that an ordinary reload recovers as
        // well, with no press on the error line.
        if (c.retryButton) {
            test::childNamed<QPushButton>(screen.get(), "technicianBuildingsSummaryRetry")->click();
            ASSERT_TRUE(waitUntil([&] { return !screen->summaryFailed(); }, 30000));
        } else {
            test::waitFor(screen->loadBuildings());
        }
        EXPECT_EQ(screen->summaryRequests(), 2);
        EXPECT_TRUE(screen->summaryTime());
        EXPECT_FALSE(test::childNamed<QWidget>(screen.get(), "technicianBuildingsSummaryError")->isVisible());
        for (ExpandableBuildingCard* card : screen->cards())
            EXPECT_NE(card->chipLabel()->text(), "Bakım Bilgisi Alınamadı");
    }
}

TEST(ExpandableBuildingCard, OpensWithItsRowsAndTriesTheRouteLinksInTurn)
{
    ViewWorld w;
    w.signIn("technician");
    // The building is read through the real service because the card shows its manager too, and
    // the check below makes sure one came with it.
    const Building moda = test::waitFor(w.b.registry.get<BuildingService>().getBuildingDetails(
        w.text("SELECT id::text FROM public.buildings WHERE name = 'Moda Sitesi'")));
    ASSERT_TRUE(moda.manager);
    ViewOpener opener;
    ExpandableBuildingCardDeps deps;
    deps.urls = &opener;
    // A confirmation that was never set counts as not confirmed: it gets the same waiting mark as
    // false, and the map and the route stay off.
    struct Case {
        std::optional<bool> confirmed;
        bool enabled;
        QString place;
    } cases[] = {{true, true, " (Doğrulandı)"}, {false, false, " (Bekliyor)"}, {std::nullopt, false, " (Bekliyor)"}};
    for (const Case& c : cases) {
        // Only the copy is changed. The building itself keeps its own confirmation for the opened
        // card further down.
        Building b = moda;
        b.isConfirmed = c.confirmed;
        // The summary pair is what the chip prints: 1 and 3 become "Bakım Gerekli (1/3)", meaning
        // that maintenance is still needed.
        ExpandableBuildingCard card(b, {b.name, b.address, b.district, b.province}, BuildingViewRules::PeriodicSummary{1, 3},
                                    false, std::nullopt, {}, deps);
        EXPECT_TRUE(card.placeLabel()->property("fullText").toString().endsWith(c.place));
        EXPECT_EQ(card.mapButton()->isEnabled(), c.enabled);
        EXPECT_EQ(card.routeButton()->isEnabled(), c.enabled);
        EXPECT_FALSE(card.detailButton()->isEnabled()); // no detail action given
        EXPECT_EQ(card.chipLabel()->text(), "Bakım Gerekli (1/3)");
    }
    // This card is given a technician's name and a detail action, unlike those in the loop. It
    // also keeps the building's own confirmation, so the address row below relies on the demo
    // building being confirmed.
    ExpandableBuildingCard card(moda, {moda.name, moda.address, moda.district, moda.province},
                                BuildingViewRules::PeriodicSummary{3, 3}, false,
                                QStringLiteral("Ali Usta"), [] {}, deps);
    card.resize(400, 300);
    card.show();
    card.toggleExpansion();
    EXPECT_TRUE(card.isExpanded());
    QStringList captions;
    // The captions are compared as a whole list, so a missing row, an extra one or a changed order
    // all fail.
    for (const auto& [caption, value] : card.detailRows())
        captions.append(caption);
    EXPECT_EQ(captions, (QStringList{"Adres", "İlçe/Şehir", "Teknisyen", "Yapı Yöneticisi", "Telefon"}));
    EXPECT_TRUE(card.detailRows().first().second.endsWith(" (Konum Doğrulandı)"));
    // The directions link fails, the map link opens: the other two are not tried.
    test::waitFor(card.openRoute());
    ASSERT_EQ(opener.tried.size(), 2);
    EXPECT_EQ(opener.tried[1].path(), "/maps");
    EXPECT_EQ(SnackBar::currentIn(&card)->message(), moda.name + " için rota açıldı");
    // The opener finds its link by the length of this list, so the list is emptied before a new
    // run. With -1 no link opens, all four are tried and the message turns into the failure.
    opener.tried.clear();
    opener.opensAt = -1;
    test::waitFor(card.openRoute());
    EXPECT_EQ(opener.tried.size(), 4);
    EXPECT_EQ(SnackBar::currentIn(&card)->message(), "Harita uygulaması açılamadı");
    // The details may still be at height 0 right after the toggle, and a card that hasn't begun to
    // open would look still to viewShot(). Waiting for some height first makes sure the picture is
    // of the opening card, and viewShot() then waits for it to settle.
    ASSERT_TRUE(waitUntil([&] { return card.details()->height() > 0; }, 30000));
    viewShot(&card, "expandable_building_card.png");
}

TEST(MyBuildingDetailScreen, ThePrimaryTechnicianIsOfferedAddAndChangeOthersOnlyTheEdit)
{
    ViewWorld w;
    w.signIn("technician");
    // Ordering by name and taking one row gives the same building on each run over the same data.
    // A manager is required because the page's reassignment is about replacing one.
    const QString own = w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid "
                               "AND manager_id IS NOT NULL ORDER BY name LIMIT 1",
                               w.userId());
    // IS DISTINCT FROM also accepts buildings without a primary technician. A plain <> gives null
    // for those and would leave them out.
    const QString other = w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id IS DISTINCT FROM "
                                 "$1::uuid AND manager_id IS NOT NULL ORDER BY name LIMIT 1",
                                 w.userId());
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    struct Case {
        QString id;
        bool primary;
        QString role;
    } cases[] = {{own, true, "Birincil Teknisyen"}, {other, false, "Yardımcı Teknisyen"}};
    // Both cases share one world, so the list of opened pages carries over from the first to the
    // second; the second therefore compares with the size it finds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        PageNavigator pages;
        pages.resize(420, 1400);
        auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::technician, buildingWithId(c.id), w.detailDeps());
        pages.push(screen);
        static_cast<QWidget&>(pages).show();
        // The two loading flags aren't enough: both can be down after the building is read and
        // before its history has begun. Asking for at least one history load closes that gap.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isLoadingHistory() && screen->historyLoads() > 0; },
                              30000));
        ASSERT_TRUE(screen->building());
        EXPECT_EQ(screen->appBar()->title(), screen->building()->name);
        EXPECT_EQ(screen->isPrimaryTechnician(), c.primary);
        EXPECT_TRUE(screen->shownTexts().contains(c.role));
        // The button is looked up and compared with null, so for another technician it must be
        // absent and not merely switched off.
        EXPECT_EQ(screen->button("detailAddElevator") != nullptr, c.primary);
        EXPECT_EQ(screen->button("detailChangeManager") != nullptr, c.primary);
        // The groups hold every elevator that has a loaded block or none.
        const qint64 elevators = w.count("SELECT count(*) FROM public.elevators WHERE building_id = '" + c.id.toUtf8() +
                                         "'::uuid AND is_active");
        EXPECT_EQ(screen->elevators()->size(), elevators);
        ASSERT_TRUE(screen->recentMaintenances());
        EXPECT_LE(screen->recentMaintenances()->size(), 5);
        if (c.primary) {
            viewShot(&pages, "technician_building_detail_small.png");
            const int loads = w.b.calls("building-operations", "getBuildingDetails");
            screen->addElevator();
            EXPECT_EQ(w.pushed.last(), "AddOutsideElevatorScreen");
            pages.pop(); // any result reloads
            ASSERT_TRUE(waitUntil([&] { return w.b.calls("building-operations", "getBuildingDetails") > loads; }, 30000));
            ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
            // Taken only after the reload that followed the first page has ended. Taken earlier,
            // that reload's own read could be mistaken for one caused by the reassignment page.
            const int afterAdd = w.b.calls("building-operations", "getBuildingDetails");
            screen->reassignBuildingManager();
            EXPECT_EQ(w.pushed.last(), "TechnicianReassignBuildingManagerScreen");
            pages.pop(); // no result: no reload
            // Gives queued work a turn, so that a reload wrongly started by the empty return would
            // be counted before the check.
            QCoreApplication::processEvents();
            EXPECT_EQ(w.b.calls("building-operations", "getBuildingDetails"), afterAdd);
        } else {
            const qsizetype before = w.pushed.size();
            // Called directly, since the page has no button for this technician. The method checks
            // the role itself: it opens nothing and only shows the message, while the edit right
            // after it still opens.
            screen->reassignBuildingManager();
            EXPECT_EQ(w.pushed.size(), before);
            EXPECT_EQ(SnackBar::currentIn(screen)->message(), "Sadece birincil teknisyen yönetici değiştirebilir");
            screen->navigateToEditBuilding();
            EXPECT_EQ(w.pushed.last(), "EditBuildingScreen");
        }
    }
}

// On a phone a value too long for its line (an e-mail address) breaks inside
// itself and an elevator's chips go on to a second line: the page stays as
// wide as the screen and no row is cut at its edge.
TEST(MyBuildingDetailScreen, OnThePhoneALongAddressAndTheElevatorsChipsWrapSoNoRowIsCutAtTheEdge)
{
    ViewWorld w;
    w.signIn("technician");
    const QString own = w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid "
                               "AND manager_id IS NOT NULL ORDER BY name LIMIT 1",
                               w.userId());
    ASSERT_FALSE(own.isEmpty());
    const QString address = QStringLiteral("zeynep.arslan.site.yonetimi@ornekyonetimhizmetleri.com.tr");
    // text() binds a single parameter and the address takes it, so the building's id is joined
    // into the statement. The update has to come before the screen is made, since the page is to
    // read the long address in its first load.
    w.text("UPDATE public.profiles SET email = $1 WHERE id = (SELECT manager_id FROM public.buildings WHERE id = '" +
               own.toUtf8() + "'::uuid) RETURNING 1",
           address);
    // and every elevator's chips end in a warranty's end
    w.text("UPDATE public.elevators SET has_warranty = true, warranty_end_date = now() + interval '400 days' "
           "WHERE building_id = $1::uuid RETURNING 1",
           own);
    PageNavigator pages;
    pages.resize(412, 1400);
    auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::technician, buildingWithId(own), w.detailDeps());
    pages.push(screen);
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isLoadingHistory() && screen->historyLoads() > 0; },
                          30000));
    // Searches again on each call and keeps no pointer, because the rows appear while the page is
    // being built. Hidden rows are passed over, as they may have no layout to measure.
    const auto addressRow = [&]() -> InfoRow* {
        for (InfoRow* row : screen->findChildren<InfoRow*>())
            if (row->isVisibleTo(screen) && row->value() == address)
                return row;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return addressRow() != nullptr; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<QLabel*>(QStringLiteral("elevatorChip")).isEmpty(); }, 30000));
    QLabel* value = addressRow()->valueLabel();
    // One and a half line heights separate one line from two: at 16 px a line the limit is 24, so
    // one line of about 16 fails and two of about 32 pass. Multiplying before dividing keeps the
    // half in whole numbers.
    EXPECT_TRUE(waitUntil([&] { return value->height() > value->fontMetrics().height() * 3 / 2; }, 10000))
        << "the address stands on one line of " << value->height() << " px";
    for (InfoRow* row : screen->findChildren<InfoRow*>()) {
        if (!row->isVisibleTo(screen))
            continue;
        SCOPED_TRACE(row->label().toStdString());
        // The row's right edge is moved into the navigator's coordinates, where it can be compared
        // with the screen's width. A row that starts at 16 and is 380 wide ends at 396, within
        // 412; at 400 wide it would end at 416 and fail. mapTo() needs the navigator to be an
        // ancestor of the row.
        EXPECT_LE(row->mapTo(&pages, QPoint(row->width(), 0)).x(), pages.width()) << "the row runs past the screen's edge";
    }
    // The chips are measured on their own as well: a row that fits says nothing about a chip that
    // reaches out beyond it.
    for (QLabel* chip : screen->findChildren<QLabel*>(QStringLiteral("elevatorChip"))) {
        SCOPED_TRACE(chip->text().toStdString());
        EXPECT_LE(chip->mapTo(&pages, QPoint(chip->width(), 0)).x(), pages.width()) << "the chip runs past the screen's edge";
    }
}

TEST(MyBuildingDetailScreen, TheTechniciansEditHasNoActivePassiveSwitch)
{
    ViewWorld w;
    w.signIn("technician");
    const QString own = w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid "
                               "ORDER BY name LIMIT 1",
                               w.userId());
    // Only the page function is replaced in this copy, to keep the arguments that the shared one
    // drops. The arguments live in this test's scope and are declared before the navigator, so
    // they outlast the screen that writes to them.
    MyBuildingDetailDeps deps = w.detailDeps();
    QVariantMap editArgs;
    deps.page = [&editArgs](const QString& name, const QVariantMap& args) {
        if (name == "EditBuildingScreen")
            editArgs = args;
        return stubPage(name);
    };
    PageNavigator pages;
    pages.resize(420, 900);
    auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::technician, buildingWithId(own), deps);
    pages.push(screen);
    static_cast<QWidget&>(pages).show();
    // The building is asked for as well as the end of loading, since the form further down is made
    // from it.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->building(); }, 30000));
    screen->navigateToEditBuilding();
    ASSERT_TRUE(editArgs.contains("building"));
    // Compared as a QVariant and not through toBool(): a missing entry would also turn into false
    // there, and the check would pass without the page having sent anything.
    EXPECT_EQ(editArgs.value("withStatus"), QVariant(false));
    // the form opened so has no status switch; a manager's has
    for (const bool withStatus : {false, true}) {
        SCOPED_TRACE(withStatus);
        // Navigation above led only to a stub, so the real form is made here, once with each value
        // of the flag. That ties the argument the page sends to what the form then shows.
        EditBuildingScreen form(*screen->building(), &w.b.registry.get<BuildingService>(),
                                ScreenContext::page(&w.b.registry), withStatus);
        form.resize(420, 900);
        form.show();
        EXPECT_EQ(test::shownChild<QAbstractButton>(&form, "statusSwitch") != nullptr, withStatus);
        // The switch's caption must come and go with the switch. findChildren() also returns
        // hidden labels, so visibility is part of the condition.
        bool caption = false;
        for (QLabel* l : form.findChildren<QLabel*>())
            caption = caption || (l->text() == "Bina Durumu" && l->isVisibleTo(&form));
        EXPECT_EQ(caption, withStatus);
        if (!withStatus)
            viewShot(&form, "building_edit_technician.png");
    }
}

TEST(MyBuildingDetailScreen, AFailedLoadShowsTheErrorViewAndTheRetryLoadsAgain)
{
    ViewWorld w;
    w.signIn("technician");
    // A building that isn't there: the building read fails on every path.
    auto screen = std::make_unique<MyBuildingDetailScreen>(
        MyBuildingsOf::technician, buildingWithId(QUuid::createUuid().toString(QUuid::WithoutBraces)), w.detailDeps());
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    EXPECT_TRUE(screen->hasError());
    EXPECT_FALSE(screen->errorMessage().isEmpty());
    EXPECT_FALSE(screen->building());
    // No building was read, so there is no name for the title and the general one stays.
    EXPECT_EQ(screen->appBar()->title(), "Yapı Detayı");
    EXPECT_TRUE(screen->shownTexts().contains("Bina bilgileri yüklenirken hata oluştu"));
    EXPECT_TRUE(screen->shownTexts().contains("Tekrar Dene"));
    EXPECT_TRUE(SnackBar::currentIn(screen.get())->message().startsWith("Bina bilgileri yüklenirken hata oluştu: "));
    // The history is read only after the building, so a failed building read must not start it.
    EXPECT_EQ(screen->historyLoads(), 0);
    const int loads = w.b.calls("building-operations", "getBuildingDetails");
    // only the building's page is pulled, not the error view
    uitest::pullDown(screen->findChild<QWidget*>("technicianBuildingDetailError"));
    // A load started by the pull would need a turn of the event loop to show itself; after this
    // turn the unchanged count means that none was started.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(w.b.calls("building-operations", "getBuildingDetails"), loads);
    screen->findChild<QPushButton*>("detailRetry")->click();
    // The new read is waited for before the end of loading. The other way round, the wait could
    // end on the idle state from before the retry. The building is still missing, so the page ends
    // in the error again.
    ASSERT_TRUE(waitUntil([&] { return w.b.calls("building-operations", "getBuildingDetails") > loads; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    EXPECT_TRUE(screen->hasError());
}

TEST(MyBuildingDetailScreen, APullLoadsTheBuildingAgainBehindTheLoadingViewUntilItsReadsAreDone)
{
    ViewWorld w;
    w.signIn("technician");
    const QString id = w.text("SELECT id::text FROM public.buildings WHERE manager_id IS NOT NULL ORDER BY name LIMIT 1");
    PageNavigator pages;
    pages.resize(420, 900);
    auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::technician, buildingWithId(id), w.detailDeps());
    pages.push(screen);
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->isLoadingHistory() && screen->historyLoads() > 0; },
                          30000));
    auto* pull = screen->findChild<PullToRefresh*>();
    ASSERT_TRUE(pull);
    const int reads = w.b.calls("building-operations", "getBuildingDetails");
    const int histories = screen->historyLoads();
    // Empty until the pull reports its end, then whether the page was still loading at that very
    // moment. One value thus serves both as the sign to go on and as the result to check.
    std::optional<bool> loadingAtTheEnd;
    QObject::connect(pull, &PullToRefresh::refreshFinished, screen,
                     [&] { loadingAtTheEnd = screen->isLoading(); });
    // longer than the indicator's shortest turn
    w.b.server.faults().delayAction("building-operations", "getBuildingDetails", std::chrono::milliseconds(1500));
    uitest::pullDown(pull->host());
    // Checked with no wait in between: the read is delayed by 1500 ms, so the page has to be in
    // its loading state as soon as the gesture is over.
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->content()->isVisible()) << "the loading view takes the page's place at once";
    ASSERT_TRUE(waitUntil([&] { return loadingAtTheEnd.has_value(); }, 30000));
    EXPECT_FALSE(*loadingAtTheEnd) << "the pull ended before the building was read";
    // Exactly one more read: the pull must neither skip the building nor load it twice.
    EXPECT_EQ(w.b.calls("building-operations", "getBuildingDetails"), reads + 1);
    EXPECT_TRUE(screen->content()->isVisible());
    // The history follows the building's read and isn't part of what the pull waits for, so it
    // gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoads() > histories; }, 30000));
    w.b.server.faults().clearAll();
}

// The reassignment's page as the primary technician and as a manager opens
// it: the other customers, the search, the choice, then the change, made
// once with the button off meanwhile, the page closed with true and the feed
// entry under who made it.
TEST(ReassignBuildingManagerScreen, ThePrimaryTechnicianOrAManagerHandsTheBuildingToAnotherBuildingManager)
{
    // actorKey is the name under which the activity log's entry holds whoever made the change; it
    // differs between the two roles, as does the page's object name.
    struct Case {
        const char* role;
        ReassignBy by;
        const char* actorKey;
        const char* objectName;
    } cases[] = {{"technician", ReassignBy::technician, "technician_info", "technicianReassignBuildingManagerScreen"},
                 {"manager", ReassignBy::manager, "manager_info", "reassignBuildingManagerScreen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Each case has a world of its own, because the two sign in as different users and both
        // change a building's manager.
        ViewWorld w;
        w.signIn(c.role);
        // the technician's own building; any building of a manager
        const QString id =
            c.by == ReassignBy::technician
                ? w.text("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid "
                         "AND manager_id IS NOT NULL ORDER BY name LIMIT 1",
                         w.userId())
                : w.text("SELECT id::text FROM public.buildings WHERE manager_id IS NOT NULL ORDER BY name LIMIT 1");
        const Building building = test::waitFor(w.b.registry.get<BuildingService>().getBuildingDetails(id));
        ASSERT_TRUE(building.manager);
        ReassignDeps deps;
        deps.customers = &w.b.registry.get<ICustomerService>();
        deps.functions = &w.b.registry.get<EdgeFunctionService>();
        deps.cache = &w.b.registry.get<DataCacheService>();
        deps.auth = w.auth.get();
        PageNavigator pages;
        pages.resize(420, 900);
        // A page beneath gives the reassignment somewhere to return to when it closes itself.
        pages.push(stubPage("detail"));
        // Stays invalid until the page is closed with a value, which is what the wait after the
        // change looks at.
        QVariant result;
        auto* screen = new ReassignBuildingManagerScreen(building, deps, ScreenContext::page(&w.b.registry), c.by);
        EXPECT_EQ(screen->objectName(), c.objectName);
        pages.push(screen, [&result](const QVariant& r) { result = r; });
        static_cast<QWidget&>(pages).show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingCustomers(); }, 30000));
        ASSERT_FALSE(screen->allCustomers().isEmpty());
        // The present manager must not be among the choices, since handing the building to him
        // would change nothing.
        for (const Customer& customer : screen->allCustomers())
            EXPECT_NE(customer.id, building.manager->id);
        QAbstractButton* reassign = test::buttonNamed(screen, "Yöneticiyi Değiştir");
        ASSERT_TRUE(reassign);
        EXPECT_FALSE(reassign->isEnabled());
        // the technician's search bar, or the manager's search field
        QLineEdit* search = test::shownChild<QLineEdit>(screen, "customerSearch");
        // Where no field has the technician page's name, the visible line edits are gone through
        // and the last one is kept.
        if (!search)
            for (QLineEdit* line : screen->findChildren<QLineEdit*>())
                if (line->isVisible())
                    search = line;
        ASSERT_TRUE(search);
        QTest::keyClicks(search, "zzzz-yok");
        ASSERT_TRUE(waitUntil([&] { return test::showsText(screen, "Arama sonucu bulunamadı"); }, 10000));
        // Emptied with keys, as a user would do it, so the same signals run as for typing. The
        // list may follow later than the keys, hence the wait for the full number.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        ASSERT_TRUE(waitUntil([&] { return screen->shownCustomers().size() == screen->allCustomers().size(); }, 10000));
        // the first line taps: the technician's card, the manager's row
        const Customer chosen = screen->shownCustomers().first();
        if (c.by == ReassignBy::technician) {
            // Finds the card by the customer's id and not by its place, and anew on each call,
            // because clearing the search may have rebuilt the cards.
            const auto cardOf = [&]() -> ClickableFrame* {
                for (auto* f : screen->findChildren<ClickableFrame*>("reassignCustomerCard"))
                    if (f->property("customerId").toString() == chosen.id && f->isVisible())
                        return f;
                return nullptr;
            };
            ASSERT_TRUE(waitUntil([&] { return cardOf() != nullptr; }, 10000));
            ClickableFrame* card = cardOf();
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        } else {
            auto* list = test::shownChild<QListWidget>(screen, "customerList");
            ASSERT_TRUE(list && list->count() > 0);
            // Item rectangles are given in the viewport's coordinates, so the click goes to the
            // viewport and not to the list. Row 0 must be the first of the shown customers, or the
            // comparison of ids below fails.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        }
        ASSERT_TRUE(screen->selected());
        EXPECT_EQ(screen->selected()->id, chosen.id);
        EXPECT_TRUE(reassign->isEnabled());
        if (c.by == ReassignBy::technician)
            viewShot(&pages, "technician_reassign_small.png");
        // Counted just before the presses, so that exactly one more call at the end proves that
        // two clicks made one change.
        const int sent = w.b.calls("customer-operations", "reassignBuildingManager");
        reassign->click();
        // One run at a time: a second press while the steps run starts nothing.
        reassign->click();
        // Holds directly after the clicks, before any answer can have come: the page marks itself
        // busy within the press, and this is what the second press runs into.
        EXPECT_TRUE(screen->isLoadingCustomers());
        if (c.by == ReassignBy::technician) {
            EXPECT_FALSE(reassign->isEnabled());
        }
        ASSERT_TRUE(waitUntil([&] { return result.isValid(); }, 30000));
        EXPECT_EQ(result, QVariant(true));
        EXPECT_EQ(w.b.calls("customer-operations", "reassignBuildingManager"), sent + 1);
        EXPECT_EQ(w.text("SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid", id), chosen.id);
        // Counts the building's contracts that don't belong to the new manager. IS DISTINCT FROM
        // includes those without a customer, so zero means that every contract went along with the
        // building.
        EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts WHERE building_id = '" + id.toUtf8() +
                          "'::uuid AND customer_id IS DISTINCT FROM '" + chosen.id.toUtf8() + "'::uuid"),
                  0);
        // The key can't be a bound parameter's place in this text, so it is joined in from the
        // table above, giving for example related_data->'technician_info'->>'id'. The newest entry
        // is read, as the building may have been reassigned before.
        EXPECT_EQ(w.text(QByteArray("SELECT related_data->'") + c.actorKey +
                             "'->>'id' FROM internal.activity_log WHERE notification_type = "
                             "'manager_reassignment' AND entity_id = $1 ORDER BY created_at DESC LIMIT 1",
                         id),
                  w.userId());
    }
}

TEST(MyBuildingsScreen, TheBuildingManagerSeesHisBuildingsAndTheirTechnicians)
{
    ViewWorld w;
    w.signIn("buildingManager");
    // The building manager's list is given his id and the customer service in place of the
    // building service and the session that the technician's list uses.
    MyBuildingsDeps deps;
    deps.customerId = w.userId();
    deps.customers = &w.b.registry.get<ICustomerService>();
    deps.functions = &w.b.registry.get<EdgeFunctionService>();
    deps.cache = &w.b.registry.get<DataCacheService>();
    deps.technicians = w.technicians.get();
    // Keeps the whole buildings, in the order they were opened, so the id can be compared with the
    // one the list shows first.
    QList<Building> opened;
    deps.detailPage = [&opened](const Building& b) {
        opened.append(b);
        return stubPage("CustomerBuildingDetailScreen");
    };
    PageNavigator pages;
    pages.resize(420, 900);
    auto* screen = new MyBuildingsScreen(MyBuildingsOf::buildingManager, deps);
    pages.push(screen);
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->buildings().isEmpty(); }, 30000));
    // No condition on the state here, unlike the technician's count: each building under his name
    // is expected, an inactive one too.
    EXPECT_EQ(screen->buildings().size(),
              w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + w.userId().toUtf8() + "'::uuid"));
    for (const QString& line : screen->technicianLines())
        EXPECT_TRUE(line.startsWith("Teknisyen: ") || line == "Atanmış teknisyen mevcut değil");
    // the building manager's lists have no icons
    EXPECT_FALSE(test::childNamed<QWidget>(screen, "districtChoice")->findChild<QWidget*>("filterIcon"));
    viewShot(&pages, "customer_buildings_small.png");
    // A search that finds nothing shows the empty page; emptied, all come back.
    QTest::keyClicks(screen->searchBar()->field(), "zzzz-yok");
    EXPECT_EQ(screen->shownBody()->objectName(), "customerBuildingsEmpty");
    screen->searchBar()->field()->selectAll();
    QTest::keyClick(screen->searchBar()->field(), Qt::Key_Backspace);
    ASSERT_EQ(screen->shownBody()->objectName(), "customerBuildingsList");
    // A tapped card opens its building.
    const Building first = screen->shownBuildings().first();
    ClickableFrame* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Takes the first visible card. The check for null keeps that first find from being
        // replaced by later cards in the same pass.
        for (auto* c : screen->findChildren<ClickableFrame*>("customerBuildingCard"))
            if (c->isVisible() && !card)
                card = c;
        return card != nullptr;
    }, 10000));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().id, first.id);
}

// Both building pages show every elevator: those of a block that is not
// loaded (an inactive one) under "Diğer Asansörler"; and "Blok Sayısı" counts
// the loaded blocks, not the group of elevators without a block.
TEST(BuildingDetailPages, NoElevatorIsLeftOutAndBlocksAreCountedAsBlocks)
{
    for (const bool customerPage : {false, true}) {
        SCOPED_TRACE(customerPage ? "building manager's page" : "technician's page");
        ViewWorld w;
        w.signIn(customerPage ? "buildingManager" : "technician");
        // The building with the most active elevators comes first, because the test needs at least
        // two to spread over blocks. The column is picked from two constants, which can't be bound
        // as a parameter.
        const QString id = w.text(
            QByteArray("SELECT b.id::text FROM public.buildings b WHERE ") +
                (customerPage ? "b.manager_id" : "b.primary_technician_id") +
                " = $1::uuid ORDER BY (SELECT count(*) FROM public.elevators e WHERE e.building_id = b.id AND e.is_active) "
                "DESC, b.name LIMIT 1",
            w.userId());
        ASSERT_FALSE(id.isEmpty());
        const QStringList elevators = [&] {
            QStringList ids;
            const backend::PgResult r = w.b.server.sql(
                "SELECT id FROM public.elevators WHERE building_id = $1::uuid AND is_active ORDER BY id", {id.toUtf8()});
            for (int i = 0; i < r.rows(); ++i)
                ids.append(r.text(i, 0));
            return ids;
        }();
        ASSERT_GE(elevators.size(), 2) << "a building with two elevators";
        // One active and one inactive block are added, so that the building has an elevator group
        // of each kind whatever blocks it had before.
        const QString blockA = w.text("INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, 'Test A Blok') "
                                      "RETURNING id::text",
                                      id);
        const QString oldBlock = w.text("INSERT INTO public.blocks (building_id, name, is_active) VALUES "
                                        "($1::uuid, 'Eski Blok', false) RETURNING id::text",
                                        id);
        // All elevators lose their block first, then the first goes to the active block and the
        // second to the inactive one. With five elevators that leaves one in "Test A Blok", one
        // whose block isn't loaded and three with no block.
        w.b.server.sql("UPDATE public.elevators SET block_id = NULL WHERE building_id = $1::uuid", {id.toUtf8()});
        w.b.server.sql("UPDATE public.elevators SET block_id = $2::uuid WHERE id = $1",
                       {elevators[0].toUtf8(), blockA.toUtf8()});
        w.b.server.sql("UPDATE public.elevators SET block_id = $2::uuid WHERE id = $1",
                       {elevators[1].toUtf8(), oldBlock.toUtf8()});
        // Counted after the inserts, so the new active block is included and the inactive one is
        // not.
        const qint64 activeBlocks =
            w.count("SELECT count(*) FROM public.blocks WHERE is_active AND building_id = '" + id.toUtf8() + "'::uuid");

        PageNavigator pages;
        pages.resize(420, 1600);
        std::optional<QList<BuildingViewRules::ElevatorGroup>> groups;
        // A count that no page can have, so a branch that failed to fill it in could not pass by
        // chance.
        int blockCount = -1;
        QStringList texts;
        if (customerPage) {
            CustomerService customers(w.b.registry.get<ICustomerService>(), w.b.registry.get<EdgeFunctionService>(),
                                      w.b.registry.get<DataCacheService>());
            Building building;
            // The building manager's page is opened with the building as his own list delivers it,
            // so it is picked out of that list by id; the technician's page needs only the id.
            for (const Building& b : test::waitFor(customers.getCustomerBuildings(w.userId())))
                if (b.id == id)
                    building = b;
            MyBuildingDetailDeps deps;
            deps.buildings = &w.b.registry.get<BuildingService>();
            deps.blocks = &w.b.registry.get<BlockService>();
            deps.elevators = &w.b.registry.get<IElevatorService>();
            deps.cache = &w.b.registry.get<DataCacheService>();
            deps.technicians = w.technicians.get();
            deps.page = w.stubPages();
            auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::buildingManager, building, deps);
            pages.push(screen);
            static_cast<QWidget&>(pages).show();
            ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->groups().has_value(); }, 30000));
            groups = screen->groups();
            blockCount = screen->blockCount();
            texts = screen->shownTexts();
        } else {
            auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::technician, buildingWithId(id), w.detailDeps());
            pages.push(screen);
            static_cast<QWidget&>(pages).show();
            ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->groups().has_value(); }, 30000));
            groups = screen->groups();
            blockCount = screen->blockCount();
            texts = screen->shownTexts();
        }
        // Adds up the groups' sizes: with five elevators 1 + 1 + 3 must give 5. An elevator that
        // falls out of the grouping makes the sum smaller, and one shown twice makes it larger.
        qsizetype shown = 0;
        for (const BuildingViewRules::ElevatorGroup& g : *groups)
            shown += g.elevators.size();
        EXPECT_EQ(shown, elevators.size()) << "every elevator is in a group";
        EXPECT_TRUE(texts.contains("Diğer Asansörler"));
        EXPECT_TRUE(texts.contains("Test A Blok"));
        // Two elevators were put into blocks, so the group without a block exists only if there
        // are more than two; with exactly two its heading must not appear.
        EXPECT_EQ(texts.contains("Bloksuz Asansörler"), elevators.size() > 2);
        EXPECT_EQ(blockCount, activeBlocks);
        viewShot(&pages, customerPage ? "customer_building_detail_blocks.png" : "technician_building_detail_blocks.png");
    }
}

TEST(MyBuildingDetailScreen, AReadOnlyPageWithTheTechnicianAndTheElevatorsByBlock)
{
    ViewWorld w;
    w.signIn("buildingManager");
    CustomerService customers(w.b.registry.get<ICustomerService>(), w.b.registry.get<EdgeFunctionService>(),
                              w.b.registry.get<DataCacheService>());
    const QList<Building> own = test::waitFor(customers.getCustomerBuildings(w.userId()));
    ASSERT_FALSE(own.isEmpty());
    // No session, maintenance or issue service is given: the building manager's page has to manage
    // without them.
    MyBuildingDetailDeps deps;
    deps.buildings = &w.b.registry.get<BuildingService>();
    deps.blocks = &w.b.registry.get<BlockService>();
    deps.elevators = &w.b.registry.get<IElevatorService>();
    deps.cache = &w.b.registry.get<DataCacheService>();
    deps.technicians = w.technicians.get();
    deps.page = w.stubPages();
    PageNavigator pages;
    pages.resize(420, 1200);
    auto* screen = new MyBuildingDetailScreen(MyBuildingsOf::buildingManager, own.first(), deps);
    pages.push(screen);
    static_cast<QWidget&>(pages).show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->elevators().has_value(); }, 30000));
    EXPECT_EQ(screen->blockCount(),
              w.count("SELECT count(*) FROM public.blocks WHERE is_active AND building_id = '" + own.first().id.toUtf8() +
                      "'::uuid"));
    EXPECT_TRUE(screen->technician());
    const QStringList texts = screen->shownTexts();
    EXPECT_TRUE(texts.contains("Teknisyen Bilgileri"));
    EXPECT_FALSE(texts.contains("Yönetici Bilgileri"));
    EXPECT_FALSE(texts.contains("Teknisyen Rolü"));
    // The whole content is searched, hidden parts included, so a button that is only out of sight
    // would fail this too.
    EXPECT_TRUE(screen->content()->findChildren<QPushButton*>().isEmpty()); // nothing that changes anything
    viewShot(&pages, "customer_building_detail_small.png");

    // pulling the page down loads the building again
    QWidget* page = screen->findChild<QWidget*>(QStringLiteral("customerBuildingDetailContent"));
    ASSERT_TRUE(page);
    uitest::dragDown(page);
    // The gesture itself must have started the load. Without this check the wait below could pass
    // at once on the page that was already there.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->elevators().has_value(); }, 30000));
    EXPECT_TRUE(screen->shownTexts().contains("Teknisyen Bilgileri"));

    // A failed read keeps the page as it was listed, with no error view (the technician's has one).
    Building gone = own.first();
    // Only the id is changed. The name and the rest stay as listed, so the read finds nothing
    // while the page still has something to show.
    gone.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto* failing = new MyBuildingDetailScreen(MyBuildingsOf::buildingManager, gone, deps);
    pages.push(failing);
    ASSERT_TRUE(waitUntil([&] { return !failing->isLoading(); }, 30000));
    EXPECT_FALSE(failing->hasError());
    EXPECT_TRUE(failing->shownTexts().contains("Teknisyen Bilgileri"));
    EXPECT_TRUE(failing->shownTexts().contains(gone.name));
}
