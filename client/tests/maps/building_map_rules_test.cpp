// The building maps' data rules: markers from rows, the month's maintenance
// state and its filters, the search, staleness, the colours and texts, the
// links of the outside map service and the tile arithmetic.
#include "support/local_tile_server.h"
#include "services/maps/building_map_rules.h"
#include "services/maps/map_tile_settings.h"
#include "services/maps/map_utils.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace Rules = BuildingMapRules;

namespace {

// The name repeats the id and the markers share one position, so cases differ just in the fields a
// test passes or sets afterwards. An empty technician means that nobody is assigned.
BuildingMapMarker mapMarker(const QString& id, bool active = true, const QString& district = "Konak",
                            const QString& technician = {})
{
    BuildingMapMarker m;
    m.id = id;
    m.name = id;
    m.district = district;
    m.isActive = active;
    m.primaryTechnicianId = technician;
    m.latitude = 38.4;
    m.longitude = 27.1;
    return m;
}

// Keeps the order of the markers, so comparing two id lists also checks that filters and search do
// not reorder the rows.
QStringList idsOf(const QList<BuildingMapMarker>& markers)
{
    QStringList ids;
    for (const auto& m : markers)
        ids.append(m.id);
    return ids;
}

} // namespace

TEST(BuildingMapRules, TheViewStartsAtTheGreatCircleMiddleOfTurkey)
{
    const GeoPoint c = Rules::turkeyCenter();
    // The tolerance of a thousandth of a degree is about 110 metres in latitude.
    EXPECT_NEAR(c.latitude, 39.4789, 1e-3);
    EXPECT_NEAR(c.longitude, 34.5346, 1e-3);
}

TEST(BuildingMapRules, DesktopRowsBecomeMarkersOrAreSkipped)
{
    // A row needs both coordinates as numbers. An absent or null name is accepted, but a name or
    // is_active of another type drops the whole row. For dropped rows the last column is a filler
    // that is not compared.
    const struct {
        const char* name;
        QJsonObject row;
        bool kept;
        bool active;
    } cases[] = {
        {"full row", {{"id", "a"}, {"name", "A"}, {"latitude", 38.4}, {"longitude", 27.1}, {"is_active", false}}, true, false},
        {"absent is_active reads as true", {{"id", "a"}, {"latitude", 38.4}, {"longitude", 27.1}}, true, true},
        {"null texts become empty", {{"id", "a"}, {"name", QJsonValue()}, {"latitude", 38.4}, {"longitude", 27.1}}, true, true},
        {"no longitude", {{"id", "a"}, {"latitude", 38.4}}, false, true},
        {"coordinate as text", {{"id", "a"}, {"latitude", "38.4"}, {"longitude", 27.1}}, false, true},
        {"name of the wrong type", {{"id", "a"}, {"name", 5}, {"latitude", 38.4}, {"longitude", 27.1}}, false, true},
        {"is_active of the wrong type", {{"id", "a"}, {"latitude", 38.4}, {"longitude", 27.1}, {"is_active", "evet"}}, false, true},
    };
    for (const auto& c : cases) {
        const auto m = Rules::markerFromRow(c.row);
        EXPECT_EQ(m.has_value(), c.kept) << c.name;
        // The marker is read when the row was both expected and kept, so a wrong result is
        // reported by the check above and an empty optional is not dereferenced.
        if (m && c.kept) {
            EXPECT_EQ(m->isActive, c.active) << c.name;
            // The row says nothing about maintenance, so the flag stays unset until
            // withMaintenance joins the summaries to the markers.
            EXPECT_FALSE(m->isMaintenanceCompleted.has_value()) << c.name;
        }
    }
}

TEST(BuildingMapRules, SummariesSetTheFlagAndDriveThePeriodicFilter)
{
    // The summaries arrive as an object keyed by building id. A value that is not an object, such
    // as the array under "bad", is left out and does not spoil the other entries.
    const MaintenanceStatuses statuses = Rules::parseSummaries(
        {{"done", QJsonObject{{"completed", 3}, {"total", 3}}},
         {"partly", QJsonObject{{"completed", 2.9}, {"total", 3}}},
         {"none", QJsonObject{{"completed", 0}, {"total", 0}}},
         {"over", QJsonObject{{"completed", 4}, {"total", 3}}},
         {"bad", QJsonArray{1, 2}}});
    EXPECT_FALSE(statuses.contains("bad"));
    EXPECT_EQ(statuses.value("partly"), (MaintenanceSummary{2, 3}));  // truncated

    // The flag is true when completed equals total and total is above zero, so 3 of 3 is true
    // while 0 of 0 and 4 of 3 are false. A building without a summary keeps an unset flag.
    const QList<BuildingMapMarker> markers = Rules::withMaintenance(
        {mapMarker("done"), mapMarker("partly"), mapMarker("none"), mapMarker("over"), mapMarker("unknown")}, statuses);
    EXPECT_EQ(markers[0].isMaintenanceCompleted, true);
    EXPECT_EQ(markers[1].isMaintenanceCompleted, false);
    EXPECT_EQ(markers[2].isMaintenanceCompleted, false);  // total 0
    EXPECT_EQ(markers[3].isMaintenanceCompleted, false);  // not equal
    EXPECT_FALSE(markers[4].isMaintenanceCompleted.has_value());

    // The filter works by another rule than the flag. "over" with 4 of 3 passes as completed
    // although its flag is false, "none" with 0 of 0 passes neither completed nor notCompleted,
    // and "unknown" counts as not completed once loading has ended.
    const struct {
        BuildingMapRules::PeriodicMaintenanceFilter filter;
        bool loading;
        QStringList expected;
    } cases[] = {
        {BuildingMapRules::PeriodicMaintenanceFilter::all, false, {"done", "partly", "none", "over", "unknown"}},
        {BuildingMapRules::PeriodicMaintenanceFilter::completed, false, {"done", "over"}},
        {BuildingMapRules::PeriodicMaintenanceFilter::notCompleted, false, {"partly", "unknown"}},
        // while the summaries load a building without one passes every filter
        {BuildingMapRules::PeriodicMaintenanceFilter::completed, true, {"done", "over", "unknown"}},
    };
    for (const auto& c : cases) {
        Rules::FilterState f;
        f.periodic = c.filter;
        f.isLoadingMaintenance = c.loading;
        EXPECT_EQ(idsOf(Rules::applyFilters(markers, f, statuses)), c.expected) << int(c.filter) << c.loading;
    }
}

TEST(BuildingMapRules, StatusDistrictAndTechnicianFiltersTestInOrder)
{
    // Ids a and b are active, p and q inactive. Both districts hold one of each, so a filter that
    // mixes up status and district shows in the result.
    const QList<BuildingMapMarker> markers = {mapMarker("a", true, "Konak", "t1"), mapMarker("p", false, "Konak", "t1"),
                                              mapMarker("b", true, "Bornova"), mapMarker("q", false, "Bornova", "t2")};
    // The filter values are given by position: desktop, status, district, technician. An empty
    // pair of braces stands for the defaults, which are the desktop form with active buildings.
    const struct {
        const char* name;
        Rules::FilterState filters;
        QStringList expected;
    } cases[] = {
        {"desktop default: active", {}, {"a", "b"}},
        {"desktop all", {true, BuildingMapRules::BuildingStatusFilter::all}, {"a", "p", "b", "q"}},
        {"desktop inactive", {true, BuildingMapRules::BuildingStatusFilter::inactive}, {"p", "q"}},
        {"small screen ignores the status filter", {false, BuildingMapRules::BuildingStatusFilter::all}, {"a", "b"}},
        {"district exactly", {true, BuildingMapRules::BuildingStatusFilter::all, QString("Konak")}, {"a", "p"}},
        {"district of another case", {true, BuildingMapRules::BuildingStatusFilter::all, QString("konak")}, {}},
        {"technician", {true, BuildingMapRules::BuildingStatusFilter::all, std::nullopt, QString("t2")}, {"q"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(Rules::applyFilters(markers, c.filters, {})), c.expected) << c.name;
}

TEST(BuildingMapRules, TheBadgeCountsChangedFiltersAndTheLayerForManagersOnly)
{
    Rules::FilterState f;
    // The second argument tells whether the technician layer is shown and the third whether the
    // user is a manager. A hidden layer adds one for a manager and nothing for others.
    EXPECT_EQ(Rules::activeFilterCount(f, true, true), 0);
    EXPECT_EQ(Rules::activeFilterCount(f, false, true), 1);
    EXPECT_EQ(Rules::activeFilterCount(f, false, false), 0);
    f.status = BuildingMapRules::BuildingStatusFilter::all;
    f.district = "Konak";
    f.technicianId = "t";
    f.periodic = BuildingMapRules::PeriodicMaintenanceFilter::completed;
    // Status, district, technician and periodic maintenance add one each; the shown layer adds
    // nothing.
    EXPECT_EQ(Rules::activeFilterCount(f, true, true), 4);
    f.desktop = false;  // no status filter on the small screen
    EXPECT_EQ(Rules::activeFilterCount(f, true, true), 3);
}

TEST(BuildingMapRules, SearchLowerCasesWithoutFoldingTurkishLetters)
{
    // Each marker matches through different fields: a through its district, b through its name,
    // address or district. This shows that the search looks beyond the name.
    BuildingMapMarker a = mapMarker("a");
    a.name = "Işık Apartmanı";
    a.district = "KONAK";
    BuildingMapMarker b = mapMarker("b");
    b.name = "Lale Sitesi";
    b.address = "Gül Sk. 4";
    b.district = "Bornova";
    b.province = "İzmir";
    const QList<BuildingMapMarker> markers{a, b};
    // The query is trimmed and lower-cased before matching, so "KONAK" and "  gül " both find
    // their building. A query of blanks gives an empty list, not all the buildings.
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"   ", {}},
        {"konak", {"a"}},
        {"KONAK", {"a"}},
        {"  gül ", {"b"}},
        {"sitesi", {"b"}},
        // plain lower-casing makes "Işık" "işık": a query with ı does not find it
        {"işık", {"a"}},
        {"ışık", {}},
        {"isik", {}},
        {"bornova", {"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(Rules::search(markers, c.text)), c.expected) << c.text.toStdString();
    // Bornova occurs twice in the input and once in the result, and the empty district of "d" is
    // dropped.
    EXPECT_EQ(Rules::districts({b, a, mapMarker("c", true, "Bornova"), mapMarker("d", true, "")}),
              (QStringList{"Bornova", "KONAK"}));
}

TEST(BuildingMapRules, PositionsGoStaleFromFiveWholeMinutes)
{
    const QDateTime now = QDateTime::fromString("2026-05-01T12:00:00Z", Qt::ISODate);
    // Age is counted in whole minutes: 299 seconds are still four minutes and fresh, while 300
    // seconds make five and are stale.
    const struct {
        int secondsAgo;
        bool stale;
    } cases[] = {{0, false}, {4 * 60 + 59, false}, {5 * 60, true}, {60 * 60, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Rules::isStale(now.addSecs(-c.secondsAgo), now), c.stale) << c.secondsAgo;
        TechnicianLocationMarker t;
        t.timestamp = now.addSecs(-c.secondsAgo);
        // The colour follows the same limit as isStale: grey for a stale position, blue for a
        // fresh one.
        EXPECT_EQ(Rules::technicianMarkerColor(t, now), c.stale ? QColor(0xFF9E9E9E) : QColor(0xFF2196F3));
    }
    // The timestamp carries milliseconds and a numeric offset, and both must be readable. Accuracy
    // is optional, and its absence leaves the field unset without dropping the row.
    const auto row = Rules::locationFromRow(
        {{"technician_id", "t"}, {"latitude", 38.0}, {"longitude", 27.0}, {"timestamp", "2026-05-01T11:58:00.123+00:00"}},
        "Ali");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->accuracy.has_value());
    // This row has no longitude and a timestamp that is not a date, so no marker comes out of it.
    EXPECT_FALSE(Rules::locationFromRow({{"technician_id", "t"}, {"latitude", 38.0}, {"timestamp", "dün"}}, "Ali"));
}

TEST(BuildingMapRules, MarkerColoursFollowTheRoleAndTheOwnBuilding)
{
    BuildingMapMarker own = mapMarker("own", true, "Konak", "me");
    BuildingMapMarker other = mapMarker("other", true, "Konak", "someone");
    BuildingMapMarker none = mapMarker("none");
    QColor faded(0xFF4CAF50);
    // The QColor constructor for a packed value ignores its alpha byte, so the half transparency
    // has to be set separately.
    faded.setAlphaF(0.5);
    // For a technician his own building is green when done and red otherwise, unset included; the
    // others are faded green when done and grey otherwise. A manager, or a user without a role,
    // gets plain green or red whoever the building belongs to.
    const struct {
        BuildingMapMarker marker;
        std::optional<bool> done;
        std::optional<UserRole> role;
        QColor color;
    } cases[] = {
        {own, true, UserRole::technician, QColor(0xFF4CAF50)},
        {own, false, UserRole::technician, QColor(0xFF97001F)},
        {own, std::nullopt, UserRole::technician, QColor(0xFF97001F)},
        {other, true, UserRole::technician, faded},
        {other, false, UserRole::technician, QColor(0xFF9E9E9E)},
        {none, std::nullopt, UserRole::technician, QColor(0xFF9E9E9E)},
        {other, true, UserRole::manager, QColor(0xFF4CAF50)},
        {other, std::nullopt, UserRole::manager, QColor(0xFF97001F)},
        {other, false, std::nullopt, QColor(0xFF97001F)},
    };
    // Taken by value because the table is const and the flag has to be written into the marker
    // before the call.
    for (auto c : cases) {
        c.marker.isMaintenanceCompleted = c.done;
        EXPECT_EQ(Rules::buildingMarkerColor(c.marker, c.role, "me"), c.color) << c.marker.id.toStdString();
    }
}

TEST(BuildingMapRules, ThePeriodicMaintenanceRowText)
{
    // The text calls 4 of 3 done, as the periodic filter does. Without a summary, or with a total
    // of 0, it shows the checking text while loading and "0/0" afterwards.
    const struct {
        std::optional<MaintenanceSummary> summary;
        bool loading;
        const char* text;
    } cases[] = {
        {MaintenanceSummary{3, 3}, false, "Yapıldı (3/3)"},
        {MaintenanceSummary{2, 3}, false, "Yapılmadı (2/3)"},
        {MaintenanceSummary{4, 3}, false, "Yapıldı (4/3)"},
        {MaintenanceSummary{0, 0}, false, "0/0"},
        {MaintenanceSummary{0, 0}, true, "Kontrol ediliyor"},
        {std::nullopt, true, "Kontrol ediliyor"},
        {std::nullopt, false, "0/0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::periodicMaintenanceText(c.summary, c.loading), QString::fromUtf8(c.text)) << c.text;
}

TEST(BuildingMapRules, LinksOfTheOutsideMapService)
{
    // The address, the city and the country are joined with ",+". Blanks inside a part become %20,
    // so the plus signs stay separators.
    EXPECT_EQ(MapUtils::searchUrl("Atatürk Cad. 5", "İzmir").toString(QUrl::FullyEncoded),
              "https://www.google.com/maps/search/Atat%C3%BCrk%20Cad.%205,+%C4%B0zmir,+T%C3%BCrkiye");
    // Brackets, quotes and the asterisk stay as they are, while blanks and non-ASCII letters are
    // percent-encoded.
    EXPECT_EQ(MapUtils::searchUrl("Ada (B) 'Kat' *", "x").path(QUrl::FullyEncoded),
              "/maps/search/Ada%20(B)%20'Kat'%20*,+x,+T%C3%BCrkiye");
    EXPECT_EQ(MapUtils::coordinateSearchUrl(38.4237, 27.1428).path(), "/maps/search/38.4237,27.1428");
    // A whole number keeps one decimal, so 41 is written as 41.0 in the link.
    EXPECT_EQ(MapUtils::coordinateSearchUrl(41, 29).path(), "/maps/search/41.0,29.0");
    // The order matters: the map screen tries the links from the first on and stops at the first
    // that opens.
    const QList<QUrl> route = Rules::routeLinks(41, 27.1428);
    ASSERT_EQ(route.size(), 4);
    EXPECT_EQ(route[0].toString(), "https://www.google.com/maps/dir/?api=1&destination=41.0,27.1428&travelmode=driving");
    EXPECT_EQ(route[1].toString(), "https://www.google.com/maps?q=41.0,27.1428&z=17");
    EXPECT_EQ(route[2].toString(), "https://www.google.com/maps/search/41.0,27.1428");
    EXPECT_EQ(route[3].toString(), "https://maps.google.com/?q=41.0,27.1428");
    // the hosts are settings
    MapUtils::setWebHosts("harita.example", "");
    // The first setting replaces the host of the directions link. The second was given empty, so
    // the fourth link keeps its default host.
    EXPECT_EQ(Rules::routeLinks(38.5, 27.5)[0].host(), "harita.example");
    EXPECT_EQ(Rules::routeLinks(38.5, 27.5)[3].host(), "maps.google.com");
    // The hosts are shared by the whole process; without this reset later tests would get links to
    // the replaced host.
    MapUtils::setWebHosts({}, {});
}

TEST(BuildingMapRules, TilesComeFromTheSettingOnlyInsideTurkey)
{
    // the environment file's value: the shipped server unless it names another
    const struct {
        // A blank value falls back to the shipped server. A bare host gets https in front, while a
        // value with its own scheme keeps it and loses the trailing slash.
        const char* setting;
        const char* url; // of tile 6/36/24; empty: none
    } hosts[] = {{"", "https://tile.openstreetmap.org/6/36/24.png"},
                 {"  ", "https://tile.openstreetmap.org/6/36/24.png"},
                 {"tiles.example", "https://tiles.example/6/36/24.png"},
                 {"http://10.0.0.5:8080/", "http://10.0.0.5:8080/6/36/24.png"}};
    for (const auto& h : hosts) {
        MapTiles::setTileHost(MapTiles::tileHostFromEnvironment(QString::fromLatin1(h.setting)));
        // At zoom 6 the world has 64 columns of 5.625 degrees, so column 36 spans 22.5 to 28.125
        // degrees east. The tile therefore touches western Turkey and is not refused for its
        // place.
        const std::optional<QUrl> url = MapTiles::tileUrl({6, 36, 24});
        ASSERT_TRUE(url) << h.setting;
        EXPECT_EQ(url->toString(), h.url) << h.setting;
    }
    // An empty host given directly means no server at all. The fallback to the shipped server
    // belongs to tileHostFromEnvironment, not to setTileHost.
    MapTiles::setTileHost({});
    EXPECT_FALSE(MapTiles::tileUrl({6, 36, 24}));  // no server: the grid
    MapTiles::setTileHost("tiles.example");
    EXPECT_FALSE(MapTiles::tileUrl({20, 0, 0}));
    // Zoom 3 has eight columns, numbered 0 to 7, so column 8 does not exist.
    EXPECT_FALSE(MapTiles::tileUrl({3, 8, 0}));
    EXPECT_EQ(MapTiles::userAgent(), "QorinTileMap (zir.edozedod.oru)");
    // The host is shared state; the tests that follow expect the local tile server.
    MapTiles::setTileHost(LocalTileServer::shared()->baseUrl());

    // Izmir's tile at zoom 10 is inside; one over the Black Sea's north and
    // one in the Atlantic are not.
    const QPointF izmir = MapTiles::project({38.4237, 27.1428}, 10);
    // The projection gives pixels of the whole world at that zoom, with 256 to a tile. Izmir falls
    // on column 589 and row 393, the fractions cut off.
    const MapTiles::TileKey inside{10, int(izmir.x() / 256), int(izmir.y() / 256)};
    EXPECT_TRUE(MapTiles::inTileArea(inside));
    // Rows count from the north, so 40 less means further north: row 353 lies at about 48 degrees.
    EXPECT_FALSE(MapTiles::inTileArea({10, inside.x, inside.y - 40}));
    // Column 400 of 1024 starts at 400 / 1024 * 360 - 180, which is about 39.4 degrees west.
    EXPECT_FALSE(MapTiles::inTileArea({10, 400, inside.y}));
    // projection round trip
    const GeoPoint back = MapTiles::unproject(izmir, 10);
    EXPECT_NEAR(back.latitude, 38.4237, 1e-9);
    EXPECT_NEAR(back.longitude, 27.1428, 1e-9);
}
