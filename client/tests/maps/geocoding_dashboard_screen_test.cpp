// The geocoding dashboard on the demo firm through the real local backend:
// the small-screen cards and menu, the desktop statistics, table, grouping
// and column choice, the building dialogs and their writes, bulk geocoding,
// the reset and cache tools and the QR distance setting; what the screen
// shows and what the database then holds.
#include "home/home_world.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "screens/maps/geocoding_dashboard_screen.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "support/widget_finders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

using namespace home_test;

namespace {

// Takes the place of the shared opener, so no browser starts. A refused address is recorded like
// an opened one, so the size of the list is the number of attempts.
struct GeoOpener : UrlOpener {
    QList<QUrl> opened;
    int failFirst = 0;
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        // The counter is compared before it is lowered. With failFirst = 1 the first call sees 1
        // and fails, the second sees 0 and succeeds. It goes on falling below zero, so a test sets
        // it afresh before each run that needs failures.
        return failFirst-- <= 0;
    }
};

// Declare the world before the screens of a test: they are then destroyed first, while the
// services, the routes and the opener they point to still exist.
struct DashWorld : HomeWorld {
    GeoOpener opener;

    DashWorld()
    {
        UrlOpener::setShared(&opener);
        signIn("manager");
    }
    // The shared pointer refers to a member of this object, so it must be cleared before the
    // member goes; a later test would otherwise open links through a dead opener.
    ~DashWorld() { UrlOpener::setShared(nullptr); }

    GeocodingDashboardScreen::Deps deps()
    {
        // These are bare pointers into the registry, valid as long as the world lives.
        return {&b.registry.get<BackendClient>(), &b.registry.get<EdgeFunctionService>(), {}};
    }
    // The dashboard's own reads of the buildings: the building service's live
    // list reads them too, after each change the test makes.
    int dashboardReads()
    {
        // The two readers of the table are told apart by their column list: a request counts when
        // its select names geocoding_source.
        const QList<backend::testing::RecordedRequest> reads = b.server.tableRequests("buildings");
        return int(std::count_if(reads.begin(), reads.end(), [](const backend::testing::RecordedRequest& r) {
            return r.queryValue("select").contains("geocoding_source");
        }));
    }
    // Covers the three loads of the dashboard together. Static, so that a wait can use it with the
    // screen alone.
    static bool idle(GeocodingDashboardScreen& s)
    {
        const GeocodingDashboardData& d = s.data();
        return !d.isLoading() && !d.isLoadingStatistics() && !d.isLoadingQrDistance();
    }
    // The loads start on the first frame, not at show(): idle before them
    // would be the defaults'.
    bool opened(GeocodingDashboardScreen& s, int readsBefore) { return dashboardReads() > readsBefore && idle(s); }
    // Returns a screen whose opening loads are done, so a test can compare figures at once. A
    // timeout is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<GeocodingDashboardScreen> desktop()
    {
        // The route is set before the screen is built, so the context's routes already stand on
        // the dashboard.
        routes.navigateTo(ManagerRoute::geocodingDashboard);
        auto s = std::make_unique<GeocodingDashboardScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::geocodingDashboard, &b.registry));
        const int before = dashboardReads();
        s->resize(1400, 1000);
        s->show();
        EXPECT_TRUE(waitUntil([&] { return opened(*s, before); }));
        // With the pause at 0 a bulk run goes through its buildings without waiting in between.
        s->data().setBulkPause(0);
        return s;
    }
    // The small-screen counterpart of desktop(): the dashboard lies on top of a stub page in a
    // phone-sized navigator. The screen comes back through the pointer argument and is to be used
    // while the returned navigator is held.
    std::unique_ptr<PageNavigator> page(GeocodingDashboardScreen** screen)
    {
        auto nav = std::make_unique<PageNavigator>();
        nav->resize(412, 860);
        nav->push(stubPage("SystemToolsModulesScreen"));
        *screen = new GeocodingDashboardScreen(deps(), ScreenContext::page(&b.registry));
        nav->push(*screen);
        const int before = dashboardReads();
        // The qualified name calls QWidget's own show(), whatever PageNavigator declares under
        // that name.
        nav->QWidget::show();
        EXPECT_TRUE(waitUntil([&] { return opened(**screen, before); }));
        (*screen)->data().setBulkPause(0);
        return nav;
    }
    // A building of the test with its coordinate fields.
    QString addBuilding(const QString& name, const QString& district, const char* lat, const char* lng,
                        const char* confirmed = "false", const char* confidence = nullptr, const char* lastUpdateDays = nullptr)
    {
        // A null pointer is bound as SQL NULL. For the last argument that makes the whole
        // subtraction NULL, so the building has no last update; "183" gives the moment 183 days
        // ago. The address is made from the name, and the id comes back as text for the later
        // queries.
        return b.server
            .sql("INSERT INTO public.buildings (name, address, district, province, latitude, longitude, is_confirmed, "
                 "geocoding_confidence, last_coordinate_update) VALUES ($1, $2, $3, 'İzmir', $4::float8, $5::float8, "
                 "$6::boolean, $7::float8, now() - ($8::text || ' days')::interval) RETURNING id::text",
                 {name.toUtf8(), (name + " Sok. 1").toUtf8(), district.toUtf8(),
                  lat ? backend::PgParam(QByteArray(lat)) : backend::PgParam(),
                  lng ? backend::PgParam(QByteArray(lng)) : backend::PgParam(), QByteArray(confirmed),
                  confidence ? backend::PgParam(QByteArray(confidence)) : backend::PgParam(),
                  lastUpdateDays ? backend::PgParam(QByteArray(lastUpdateDays)) : backend::PgParam()})
            .text(0, 0);
    }
    // The statement takes the id as $1, and one cell comes back. Tests that check several columns
    // therefore join them into one text within the SQL.
    QString value(const QByteArray& sql, const QString& id)
    {
        return b.server.sql(sql, {id.toUtf8()}).text(0, 0);
    }
    // Without a message the result is an empty string, so comparisons inside a wait simply stay
    // false until a message appears.
    static QString snack(QWidget* w)
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // Dialogs can open some time after the action that asks for them, so this polls the top-level
    // windows. Hidden ones are passed over, as a closed dialog may still await its deletion. The
    // result is null after the timeout, so check it before use.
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
    // Keeps the order of the dialog's actions, so an expected list fixes the order of the buttons
    // as well as their presence.
    static QStringList actionTexts(AppDialog* d)
    {
        QStringList out;
        for (QPushButton* b : d->actions())
            out.append(b->text());
        return out;
    }
    static void shot(QWidget* w, const QString& name)
    {
        uitest::settle();
        w->grab().save(shotPath(name));
    }
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the signal
    // is sent by hand after the index is set. ASSERT needs a void function and leaves this helper
    // alone: the calling test goes on after a missing entry.
    static void choose(QComboBox* box, const QVariant& data)
    {
        const int index = box->findData(data);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Gives a copy of what the screen holds at this moment, so ask again after a reload. A missing
    // id fails the test and yields an empty building. Within a wait, test idle() first, so that
    // the lookup runs on a finished list.
    Building building(GeocodingDashboardScreen& s, const QString& id)
    {
        for (const Building& b : s.data().buildings())
            if (b.id == id)
                return b;
        ADD_FAILURE() << "no building " << id.toStdString();
        return {};
    }
};

// Reads the titles from the model, so a hidden column is expected to be gone from the model and
// not merely made invisible in the view.
QStringList headerTitles(DataTableView* view)
{
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out.append(view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return out;
}

} // namespace

TEST(GeocodingDashboardScreen, TheSmallScreenListsEveryBuildingAsACardByItsCoordinateState)
{
    DashWorld w;
    w.addBuilding("Yarım Konum", "Konak", "38.4", nullptr);
    w.addBuilding("Onaylı Konumsuz", "Konak", nullptr, nullptr, "true");
    // Sixty more rows go past the 50 of a desktop page. The number is padded to two digits, "Seri
    // 00" to "Seri 59", so name order and number order agree.
    for (int i = 0; i < 60; ++i)
        w.addBuilding(QStringLiteral("Seri %1").arg(i, 2, 10, QLatin1Char('0')), "Buca", "38.39", "27.17");
    GeocodingDashboardScreen* s = nullptr;
    auto nav = w.page(&s);
    const int total = int(w.count("SELECT count(*) FROM public.buildings"));
    // the small screen shows them all: the 50-row page is the desktop table's
    EXPECT_EQ(s->mobileModel()->itemCount(), total);
    EXPECT_EQ(test::named<CommonFilterDropdown>(s, "geocodingStatus")->shownText(), "Tümü");
    EXPECT_EQ(test::named<CommonFilterDropdown>(s, "geocodingSort")->shownText(), "Sıralama");
    DashWorld::shot(nav.get(), "geocoding_dashboard_mobile.png");

    // a latitude alone and a confirmation without coordinates both wait
    test::named<CommonFilterDropdown>(s, "geocodingStatus")->choose(int(GeocodingFilter::pending));
    // One row is left because the server narrows on a missing latitude: "Yarım Konum" has one and
    // does not arrive, although the device's own filter would count it as pending. The
    // confirmation of "Onaylı Konumsuz" does not take it out.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && s->mobileModel()->itemCount() == 1; }));
    EXPECT_EQ(s->mobileModel()->row(0).name, "Onaylı Konumsuz");
    EXPECT_EQ(test::named<CommonFilterDropdown>(s, "geocodingStatus")->shownText(), "Bekleyen");
    test::named<CommonFilterDropdown>(s, "geocodingStatus")->choose(int(GeocodingFilter::all));
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && s->mobileModel()->itemCount() == total; }));

    // the search narrows after its pause, without asking the backend
    const int reads = w.dashboardReads();
    // Guards the comparison below: if the request filter matched nothing, 0 == 0 would prove
    // nothing about the search.
    ASSERT_GT(reads, 0);
    // Real key events go through the search bar's own handling, including its pause, which a
    // direct call to the data object would skip.
    QTest::keyClicks(s->listView()->searchBar()->findChild<QLineEdit*>(), "zzzz yok");
    ASSERT_TRUE(waitUntil([&] { return s->mobileModel()->itemCount() == 0; }));
    EXPECT_EQ(w.dashboardReads(), reads);
    DashWorld::shot(nav.get(), "geocoding_dashboard_mobile_empty.png");

    // "Filtreleri Temizle" of the menu clears the search and reloads
    QCoro::waitFor(s->handleMenuAction(QStringLiteral("reset_filters")));
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && s->mobileModel()->itemCount() == total; }));
    EXPECT_TRUE(s->data().searchQuery().isEmpty());

    // a tap on a card opens the building's dialog
    const QRect first = s->mobileList()->cardRect(0);
    // The click goes to the viewport and not to the list widget, because the viewport is what
    // receives the mouse events of a scroll area.
    QTest::mouseClick(s->mobileList()->viewport(), Qt::LeftButton, {}, first.center());
    AppDialog* detail = DashWorld::dialogNamed("geocodingDetailDialog");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), s->mobileModel()->row(0).name);
    DashWorld::shot(detail, "geocoding_dashboard_mobile_detail.png");
    detail->reject();
}

TEST(GeocodingDashboardScreen, TheDesktopTableGrowsByPagesGroupsByDistrictAndHidesColumns)
{
    DashWorld w;
    // Of the numbers 1 to 127, 42 are divisible by 3 and get an empty district; the other 85 get
    // "Buca". None has coordinates. The three-digit padding keeps the names in number order.
    w.b.server.sql("INSERT INTO public.buildings (name, address, district, province) SELECT 'Blok ' || "
                   "lpad(n::text, 3, '0'), 'Cad. ' || n, CASE WHEN n % 3 = 0 THEN '' ELSE 'Buca' END, 'İzmir' "
                   "FROM generate_series(1, 127) n");
    auto s = w.desktop();
    const int total = int(w.count("SELECT count(*) FROM public.buildings"));
    // The page steps, the badge and the group totals below rest on 137, which is these 127 and the
    // 10 demo buildings, so another total stops the test here.
    ASSERT_EQ(total, 137);
    EXPECT_EQ(s->statisticText("Toplam Yapı"), "137");
    EXPECT_EQ(s->statisticText("Bekleyen"), "127");
    EXPECT_EQ(s->statisticText("Doğrulandı"), QString::number(w.count(
                                                   "SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL AND is_confirmed")));
    EXPECT_EQ(s->listView()->countBadge()->text(), "137 Yapı");
    EXPECT_EQ(s->tableModel()->shownCount(), 50);
    EXPECT_EQ(s->listView()->loadingText()->text(), "50 / 137 yapı yüklendi");
    EXPECT_EQ(headerTitles(s->tableView()),
              (QStringList{"#", "Yapı Adı", "İlçe", "Adres", "Durum", "Enlem", "Boylam", "Geocoding Tarihi", "Kaynak",
                           "Son Güncelleme", "Güncelleme Sayısı"}));
    DashWorld::shot(s.get(), "geocoding_dashboard_desktop.png");

    // scrolling to the end adds pages of 50 until all are shown; no more
    // scrolling once the page is there, or the next scroll takes the next page
    for (int expected : {100, 137}) {
        QScrollBar* bar = s->listView()->tableScroll()->verticalScrollBar();
        ASSERT_TRUE(waitUntil([&] {
            if (s->tableModel()->shownCount() < expected)
                bar->setValue(bar->maximum());
            // Both counts are compared: the rows in the table's model and the number the data
            // object says is displayed.
            return s->tableModel()->shownCount() == expected && s->data().displayedCount() >= expected;
        })) << expected << " shown " << s->tableModel()->shownCount();
    }
    EXPECT_FALSE(s->listView()->loadingRow()->isVisible());

    // grouped by district: every building, the unnamed district first, numbers running on
    s->groupButton()->click();
    EXPECT_EQ(s->data().displayedCount(), 50);
    GroupedTableView* groups = s->groupedView();
    ASSERT_GE(groups->groupCount(), 2);
    EXPECT_EQ(groups->groupTitle(0), "");
    EXPECT_EQ(groups->groupCountText(0), "42 yapı");
    int rows = 0;
    for (int g = 0; g < groups->groupCount(); ++g)
        rows += groups->table(g)->model()->rowCount();
    EXPECT_EQ(rows, 137);
    // The first group ends at number 42, so the first row of the second one shows 43 and does not
    // start again at 1.
    EXPECT_EQ(groups->table(1)->model()->data(groups->table(1)->model()->index(0, 0), Qt::DisplayRole).toString(), "43");
    DashWorld::shot(s.get(), "geocoding_dashboard_desktop_grouped.png");

    // every column hidden: only "#" is left, and a row still opens the dialog
    for (const QString& key : GeocodingDashboardScreen::columnKeys())
        s->setColumnVisible(key, false);
    s->groupButton()->click();
    EXPECT_EQ(headerTitles(s->tableView()), QStringList{"#"});
    // The signal is sent directly, so this checks what the screen does with a row's click and not
    // the mouse handling of the table.
    emit s->tableView()->rowClicked(0);
    AppDialog* detail = DashWorld::dialogNamed("geocodingDetailDialog");
    ASSERT_TRUE(detail);
    detail->reject();
    for (const QString& key : GeocodingDashboardScreen::columnKeys())
        s->setColumnVisible(key, true);

    // "Filtreleri Temizle" keeps grouping and columns, the filter goes back to "Tümü"
    s->groupButton()->click();
    DashWorld::choose(s->statusBox(), int(GeocodingFilter::pending));
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && s->data().buildings().size() == 127; }));
    s->listView()->resetButton()->click();
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && s->data().buildings().size() == 137; }));
    EXPECT_TRUE(s->groupByDistrict());
    EXPECT_EQ(s->data().selectedFilter(), GeocodingFilter::all);
    QDialog* chooser = s->showColumnVisibilityDialog();
    DashWorld::shot(chooser, "geocoding_dashboard_columns.png");
    chooser->close();
}

TEST(GeocodingDashboardScreen, TheDetailDialogOffersWhatTheBuildingsStateAllows)
{
    DashWorld w;
    const QString unconfirmed = w.addBuilding("Açık Konum", "Konak", "38.41", "27.13", "false");
    const QString pending = w.addBuilding("Konumsuz", "Konak", nullptr, nullptr);
    // 100 days are 100 / 30.44 = 3.3 months, inside the six-month period; the 183 days of the next
    // building are 6.01 months, just outside it. The two differ otherwise in name and point alone.
    const QString recent = w.addBuilding("Yeni Düzeltme", "Konak", "38.42", "27.14", "true", "0.9", "100");
    const QString old = w.addBuilding("Eski Düzeltme", "Konak", "38.43", "27.15", "true", "0.9", "183");
    auto s = w.desktop();
    // The button lists are exact and in order. Geocoding is offered where there are no
    // coordinates, the map where there are some, and lifting the restriction just for the recent
    // correction. An empty status stands for a missing label or an empty one.
    const struct {
        QString id;
        QStringList actions;
        QString status;
    } cases[] = {
        {unconfirmed, {"Kapat", "Koordinat Düzenle", "Haritada Aç"}, "Konum henüz onaylanmadı"},
        {pending, {"Kapat", "Geocoding Yap", "Koordinat Düzenle"}, ""},
        {recent, {"Kapat", "Koordinat Düzenle", "Haritada Aç", "6 Ay Kısıtını Kaldır"}, "Konum manuel olarak onaylandı"},
        {old, {"Kapat", "Koordinat Düzenle", "Haritada Aç"}, "Konum manuel olarak onaylandı"},
    };
    for (const auto& c : cases) {
        AppDialog* d = s->showBuildingDetailDialog(w.building(*s, c.id));
        EXPECT_EQ(DashWorld::actionTexts(d), c.actions) << c.id.toStdString();
        auto* text = d->findChild<QLabel*>("geocodingStatusText");
        EXPECT_EQ(text ? text->text() : QString(), c.status);
        if (c.id == recent)
            DashWorld::shot(d, "geocoding_dashboard_detail.png");
        d->reject();
    }

    // ticking "Adres doğru" confirms the location at once
    AppDialog* d = s->showBuildingDetailDialog(w.building(*s, unconfirmed));
    auto* check = d->findChild<QCheckBox*>("addressConfirmed");
    ASSERT_TRUE(check);
    check->click();
    // The text changes within the click, before the write has been confirmed. The database is
    // therefore read after the wait for the message, not here.
    EXPECT_EQ(d->findChild<QLabel*>("geocodingStatusText")->text(), "Konum manuel olarak onaylandı");
    ASSERT_TRUE(waitUntil([&] { return DashWorld::snack(s.get()) == "Açık Konum konumu onaylandı"; }));
    EXPECT_EQ(w.value("SELECT is_confirmed::text FROM public.buildings WHERE id = $1::uuid", unconfirmed), "true");
    EXPECT_TRUE(w.building(*s, unconfirmed).isConfirmed.value_or(false));
    d->reject();

    // lifting the period: asked first, then the backend's reset and a reload
    d = s->showBuildingDetailDialog(w.building(*s, recent));
    d->action("6 Ay Kısıtını Kaldır")->click();
    // The click opens a question on top of the detail dialog, and the reset goes ahead with this
    // answer.
    answer(openDialog(), "Kısıtı Kaldır");
    ASSERT_TRUE(waitUntil(
        [&] { return DashWorld::snack(s.get()) == "Yeni Düzeltme için koordinat güncelleme kısıtı kaldırıldı"; }));
    // The message and the reload are waited for separately, since the message alone does not say
    // that the list already holds the new row.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && !w.building(*s, recent).lastCoordinateUpdate; }));
    EXPECT_EQ(w.value("SELECT (last_coordinate_update IS NULL)::text FROM public.buildings WHERE id = $1::uuid", recent),
              "true");

    // the map links: a failed first link gives way to the next one
    w.opener.failFirst = 1;
    QCoro::waitFor(s->openInGoogleMaps(w.building(*s, unconfirmed)));
    ASSERT_EQ(w.opener.opened.size(), 2);
    EXPECT_EQ(w.opener.opened[1].path(), "/maps");
    EXPECT_EQ(w.opener.opened[1].query(), "q=38.41,27.13&z=17");
    // The message prints six decimals while the link carries the number in its short form, 38.41.
    EXPECT_EQ(DashWorld::snack(s.get()), "Açık Konum konumu açıldı (38.410000, 27.130000)");
    // The earlier run left the counter at -1, so it is set again. Four refusals are enough for the
    // links tried here, and the message then gives the coordinates to use by hand.
    w.opener.failFirst = 4;
    QCoro::waitFor(s->openInGoogleMaps(w.building(*s, unconfirmed)));
    EXPECT_EQ(DashWorld::snack(s.get()), "Google Maps açılırken hata oluştu. Koordinatlar: 38.41, 27.13");
}

TEST(GeocodingDashboardScreen, EditingAndGeocodingOneBuildingWriteItsRow)
{
    DashWorld w;
    const QString id = w.addBuilding("Kemeraltı Han", "Konak", nullptr, nullptr);
    auto s = w.desktop();

    // the dialog deletes itself once closed
    QPointer<AppDialog> edit = s->showEditCoordinatesDialog(w.building(*s, id));
    // The fields are found by object name, so renaming them in the dialog breaks this test. Both
    // start empty for a building without coordinates, with an example as the placeholder.
    auto* lat = edit->findChild<QLineEdit*>("latitude");
    auto* lng = edit->findChild<QLineEdit*>("longitude");
    ASSERT_TRUE(lat && lng);
    EXPECT_TRUE(lat->text().isEmpty());
    EXPECT_EQ(lat->placeholderText(), "38.423734");
    // With two commas the text is no number, even with the comma read as a decimal sign. The
    // message belongs to the dialog, which stays open with the input for correction.
    lat->setText("38,4,2");
    lng->setText("27.14");
    edit->action("Kaydet")->click();
    EXPECT_EQ(DashWorld::snack(edit), "Enlem sayı olarak okunamadı (örn. 1,6 veya 1.6)");
    EXPECT_TRUE(edit->isVisible());
    // there is no range check: 123,5 is written as typed, the decimal comma read
    lat->setText("123,5");
    DashWorld::shot(edit, "geocoding_dashboard_edit.png");
    edit->action("Kaydet")->click();
    // The null check stands first: the pointer clears itself when the dialog is deleted, and
    // isVisible() must not be called after that.
    ASSERT_TRUE(waitUntil([&] { return !edit || !edit->isVisible(); }));
    EXPECT_EQ(DashWorld::snack(s.get()), "Kemeraltı Han koordinatları güncellendi\nEnlem: 123.5, Boylam: 27.14");
    // In SQL a NULL joined with || makes the whole text NULL, so this one comparison also proves
    // that none of the five columns is empty. A manual edit counts as confirmed, with a confidence
    // of 0.9.
    EXPECT_EQ(w.value("SELECT latitude || ',' || longitude || ',' || geocoding_source || ',' || geocoding_confidence "
                      "|| ',' || is_confirmed FROM public.buildings WHERE id = $1::uuid",
                      id),
              "123.5,27.14,manual,0.9,true");
    // the correction is counted and written into the building's coordinate
    // history by the manager who made it; the restriction period is not started
    EXPECT_EQ(w.value("SELECT coordinate_update_count || ',' || (last_coordinate_update IS NULL)::text "
                      "FROM public.buildings WHERE id = $1::uuid",
                      id),
              "1,true");
    // concat_ws skips NULLs, so the missing old latitude is turned into "-" to keep its place. The
    // last part is "t" if the row's user has a manager's profile; without such a profile it would
    // be left out. A second history row would show up behind a semicolon.
    EXPECT_EQ(w.value("SELECT string_agg(concat_ws(',', change_type, coalesce(old_latitude::text, '-'), new_latitude, "
                      "new_longitude, user_id = (SELECT id FROM public.profiles WHERE role = 'manager' AND id = "
                      "c.user_id)), ';') FROM public.building_coordinate_changes c WHERE building_id = $1::uuid",
                      id),
              "manager_update,-,123.5,27.14,t");
    // The next step passes on the building as the screen holds it, so the edited point has to be
    // in the list first.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s) && w.building(*s, id).latitude == 123.5; }));

    // geocoding it again: the maps function's point, not confirmed, source "google"
    QCoro::waitFor(s->data().retryGeocodingForBuilding(w.building(*s, id)));
    EXPECT_EQ(DashWorld::snack(s.get()), "Kemeraltı Han için geocoding başarılı!");
    EXPECT_EQ(w.value("SELECT geocoding_source || ',' || is_confirmed || ',' || (geocoding_confidence IS NOT NULL)::text "
                      "|| ',' || (formatted_address IS NOT NULL)::text FROM public.buildings WHERE id = $1::uuid",
                      id),
              "google,false,true,true");
    // a geocoding is no correction: neither counted nor logged
    EXPECT_EQ(w.value("SELECT coordinate_update_count || ',' || (SELECT count(*) FROM public.building_coordinate_changes "
                      "WHERE building_id = $1::uuid) FROM public.buildings WHERE id = $1::uuid",
                      id),
              "1,1");
    const auto geocodes = w.b.server.functionCalls("google-maps-operations");
    ASSERT_FALSE(geocodes.isEmpty());
    // A single geocoding names the building as building_id, while the bulk run's requests are read
    // by buildingId in the next test: the two send different keys. The city sent is the building's
    // district.
    EXPECT_EQ(geocodes.last().value("building_id").toString(), id);
    EXPECT_EQ(geocodes.last().value("forceRefresh"), QJsonValue(true));
    EXPECT_EQ(geocodes.last().value("city").toString(), "Konak");

    // a reply with the point only at its top level writes nothing
    const QString before = w.value("SELECT latitude::text FROM public.buildings WHERE id = $1::uuid", id);
    // From here the geocode action gets this fixed reply. It claims success, yet the point is not
    // where the client looks for it, so it has to end as an error and not as a write of 1, 2.
    w.b.server.answerAction("google-maps-operations", "geocode", {{"success", true}, {"latitude", 1.0}, {"longitude", 2.0}});
    QCoro::waitFor(s->data().retryGeocodingForBuilding(w.building(*s, id)));
    EXPECT_TRUE(DashWorld::snack(s.get()).startsWith("Geocoding sırasında hata: ")) << DashWorld::snack(s.get()).toStdString();
    EXPECT_EQ(w.value("SELECT latitude::text FROM public.buildings WHERE id = $1::uuid", id), before);
    // A refusal without an error text: the message falls back to "Unknown error" and does not end
    // in an empty reason.
    w.b.server.answerAction("google-maps-operations", "geocode", {{"success", false}});
    QCoro::waitFor(s->data().retryGeocodingForBuilding(w.building(*s, id)));
    EXPECT_EQ(DashWorld::snack(s.get()), "Geocoding başarısız: Unknown error");
}

TEST(GeocodingDashboardScreen, BulkGeocodingTakesTheBuildingsThatNeedItAndTheToolsAskFirst)
{
    DashWorld w;
    // The four buildings mark the edges of the choice. A confidence of 0.79 is below the limit of
    // 0.8 and is taken; 0.8 itself is not; coordinates with no confidence at all are not; missing
    // coordinates are taken.
    const QString low = w.addBuilding("Düşük Güven", "", "38.40", "27.10", "false", "0.79");
    const QString enough = w.addBuilding("Yeterli Güven", "Konak", "38.40", "27.10", "false", "0.8");
    const QString unknown = w.addBuilding("Güvensiz", "Konak", "38.40", "27.10", "false");
    const QString none = w.addBuilding("Konumsuz", "Konak", nullptr, nullptr);
    auto s = w.desktop();
    QCoro::waitFor(s->handleMenuAction(QStringLiteral("bulk_geocoding")));
    const auto calls = w.b.server.functionCalls("google-maps-operations");
    // Membership is checked instead of an exact list, so demo buildings that meet the same
    // condition do not disturb the test.
    QStringList asked;
    for (const QJsonObject& c : calls)
        asked.append(c.value("buildingId").toString());
    EXPECT_TRUE(asked.contains(low));
    EXPECT_TRUE(asked.contains(none));
    EXPECT_FALSE(asked.contains(enough));
    EXPECT_FALSE(asked.contains(unknown));
    for (const QJsonObject& c : calls)
        if (c.value("buildingId").toString() == low) {
            EXPECT_EQ(c.value("city").toString(), "İzmir"); // neither city nor district
        }
    EXPECT_TRUE(DashWorld::snack(s.get()).startsWith("Toplu geocoding tamamlandı!\nBaşarılı: ")) << DashWorld::snack(s.get()).toStdString();
    // The two columns are joined without a separator, so "googlefalse" is the source "google"
    // followed by an unconfirmed state.
    EXPECT_EQ(w.value("SELECT geocoding_source || is_confirmed::text FROM public.buildings WHERE id = $1::uuid", none),
              "googlefalse");
    EXPECT_FALSE(s->data().isLoading());

    // every building failing: no success, on orange
    w.b.server.answerAction("google-maps-operations", "geocode", {{"success", false}, {"error", "kapalı"}});
    // Counted after the first run, which has changed the rows. In SQL a NULL confidence is not
    // below 0.8, so a building with a point and no confidence stays out here just as it does in
    // the client's choice.
    const int due = int(w.count("SELECT count(*) FROM public.buildings WHERE latitude IS NULL OR geocoding_confidence < 0.8"));
    QCoro::waitFor(s->data().performBulkGeocoding());
    EXPECT_EQ(DashWorld::snack(s.get()), QStringLiteral("Toplu geocoding tamamlandı!\nBaşarılı: 0, Başarısız: %1").arg(due));
    EXPECT_EQ(SnackBar::currentIn(s.get())->kind(), SnackKind::warning);

    // the reset asks, a refusal changes nothing, the answer clears every row
    QCoro::connect(s->handleMenuAction(QStringLiteral("reset_data")), s.get(), [] {});
    QPointer<AppDialog> ask = DashWorld::dialogNamed("geocodingResetDialog");
    ASSERT_TRUE(ask);
    // The dialog cannot be dismissed from outside, so the reset goes on or stops through one of
    // its buttons.
    EXPECT_FALSE(ask->isDismissible());
    DashWorld::shot(ask, "geocoding_dashboard_reset.png");
    answer(ask, "İPTAL ET");
    ASSERT_TRUE(waitUntil([&] { return !ask || !ask->isVisible(); }));
    // Read after the dialog has closed, when the refusal has been handled; the coordinates must
    // still be there.
    EXPECT_GT(w.count("SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL"), 0);
    QCoro::connect(s->handleMenuAction(QStringLiteral("reset_data")), s.get(), [] {});
    // Counted before the answer. The reset is expected to change every building, those without
    // coordinates included, so the whole table is the number in the message.
    const qint64 buildings = w.count("SELECT count(*) FROM public.buildings");
    answer(DashWorld::dialogNamed("geocodingResetDialog"), "KALICI OLARAK SİL");
    // the message counts the rows the backend really changed
    ASSERT_TRUE(waitUntil([&] { return DashWorld::snack(s.get()).startsWith("Tüm geocoding verileri sıfırlandı!"); }));
    EXPECT_EQ(DashWorld::snack(s.get()), QStringLiteral("Tüm geocoding verileri sıfırlandı! (%1 yapı)").arg(buildings));
    // The statistics come from the reload after the reset, so the figures on the screen are
    // compared once the loads have ended.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::idle(*s); }));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL OR is_confirmed OR "
                      "geocoding_source IS NOT NULL"),
              0);
    EXPECT_EQ(s->statisticText("Bekleyen"), s->statisticText("Toplam Yapı"));

    // the cache: asked, then every row deleted and counted; an empty cache says so
    w.b.server.sql("DELETE FROM public.geocoding_cache");
    w.b.server.sql("INSERT INTO public.geocoding_cache (query_key, latitude, longitude) VALUES ('x', 1, 2), ('y', 3, 4)");
    QCoro::connect(s->handleMenuAction(QStringLiteral("clear_cache")), s.get(), [] {});
    answer(openDialog(), "Temizle");
    // The message still showing from the reset begins with "Tüm", so this prefix cannot match too
    // early.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::snack(s.get()).startsWith("Geocoding cache"); }));
    EXPECT_EQ(DashWorld::snack(s.get()), "Geocoding cache temizlendi! (2 kayıt silindi)");
    EXPECT_EQ(w.count("SELECT count(*) FROM public.geocoding_cache"), 0);
    QCoro::connect(s->handleMenuAction(QStringLiteral("clear_cache")), s.get(), [] {});
    answer(openDialog(), "Temizle");
    // Here the prefix would not do: the message of the first clearing also begins with "Geocoding
    // cache" and would end the wait at once. The words looked for occur in the second message
    // alone.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::snack(s.get()).contains("zaten boştu"); }));
    EXPECT_EQ(DashWorld::snack(s.get()), "Geocoding cache zaten boştu; silinecek kayıt yok");
}

TEST(GeocodingDashboardScreen, TheQrDistanceDialogSavesTheChosenStop)
{
    DashWorld w;
    auto s = w.desktop();
    // the stored setting, not the default of 1000 before it loads
    const int stored = int(w.count("SELECT (value #>> '{}')::int FROM public.system_configurations "
                                   "WHERE key = 'qr_location_max_distance_meters'"));
    EXPECT_EQ(s->data().qrLocationMaxDistance(), stored);
    test::buttonNamed(&*s, "QR Mesafe Ayarı")->click();
    AppDialog* d = DashWorld::dialogNamed("qrDistanceDialog");
    ASSERT_TRUE(d);
    auto* slider = d->findChild<QSlider*>("qrDistanceSlider");
    auto* value = d->findChild<QLabel*>("qrDistanceValue");
    EXPECT_EQ(value->text(), QString::number(stored) + " m");
    // The slider's value is in metres, not the index of a stop. Stops lie 100 apart, so 1260 is 40
    // from 1300 and 60 from 1200, and the label shows 1300.
    slider->setValue(300); // the third stop
    EXPECT_EQ(value->text(), "300 m");
    slider->setValue(1260); // between stops: the nearest
    EXPECT_EQ(value->text(), "1300 m");
    // Back to 300 before saving, as the value tried last is the one that "Kaydet" would store.
    slider->setValue(300);
    DashWorld::shot(d, "geocoding_dashboard_qr_distance.png");
    d->action("Kaydet")->click();
    // The message comes after the save, so the wait makes sure that the held value and the stored
    // row below are the new ones.
    ASSERT_TRUE(waitUntil([&] { return DashWorld::snack(s.get()) == "QR konum mesafe ayarı güncellendi (300m)"; }));
    EXPECT_EQ(s->data().qrLocationMaxDistance(), 300);
    EXPECT_EQ(w.b.server.sql("SELECT value #>> '{}' FROM public.system_configurations WHERE key = "
                             "'qr_location_max_distance_meters'")
                  .text(0, 0),
              "300");
    // the data menu holds the three whole-table tools
    QStringList entries;
    // The menu hangs on the button, so its entries can be read without opening it. The comparison
    // also fixes their order.
    for (QAction* a : qobject_cast<QPushButton*>(test::buttonNamed(&*s, "Veri Ayarları"))->menu()->actions())
        entries.append(a->text());
    EXPECT_EQ(entries, (QStringList{"Toplu Geocoding", "Cache Temizle", "Verileri Sıfırla"}));
}
