// The geocoding dashboard's data on the demo firm through the real local
// backend: the filters and sorts on the device, the server's narrowing and
// its literal search, the statistics, the QR distance setting and the
// confirmation of a location; and what the database then holds.
#include "home/home_world.h"

#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/maps/geocoding_dashboard_data.h"

#include <QSignalSpy>

using namespace home_test;

namespace {

// The id is the name too, so names must differ within one list. An omitted argument leaves its
// optional empty, which means "not known": an empty isConfirmed is not the same input as false,
// and an empty date means no correction was recorded.
Building geoBuilding(const QString& name, std::optional<double> lat, std::optional<double> lng,
                     std::optional<bool> confirmed = std::nullopt, std::optional<QDateTime> lastUpdate = std::nullopt)
{
    Building b;
    b.id = name;
    b.name = name;
    b.latitude = lat;
    b.longitude = lng;
    b.isConfirmed = confirmed;
    b.lastCoordinateUpdate = lastUpdate;
    return b;
}

// The order of the list is kept, so comparing with a QStringList checks the sorting and the
// filtering in one step.
QStringList geoNames(const QList<Building>& list)
{
    QStringList out;
    for (const Building& b : list)
        out.append(b.name);
    return out;
}

// The base class is built before data and destroyed after it, so the registry's services outlive
// the object that uses them. The notice lambda holds this, so a world must stay where it was built
// and not be copied or moved.
struct GeoWorld : HomeWorld {
    std::unique_ptr<GeocodingDashboardData> data;
    QList<std::pair<GeocodingDashboardData::NoticeKind, QString>> notices;

    GeoWorld()
    {
        // The sign-in comes before data exists, so its first request already runs as the manager.
        signIn("manager");
        data = std::make_unique<GeocodingDashboardData>(b.registry.get<BackendClient>(),
                                                        b.registry.get<EdgeFunctionService>());
        QObject::connect(data.get(), &GeocodingDashboardData::notice,
                         [this](GeocodingDashboardData::NoticeKind k, const QString& t) { notices.append({k, t}); });
    }
    // This is also true before a load has begun, so it serves as a wait condition only after a
    // call that starts the loads.
    bool idle() const { return !data->isLoading() && !data->isLoadingStatistics() && !data->isLoadingQrDistance(); }
};

} // namespace

TEST(GeocodingRules, DeviceFiltersAndSorts)
{
    // The rules take the current time as an argument. With a fixed one the six-month edge does not
    // move with the clock: 182 / 30.44 = 5.98 is still restricted, 183 / 30.44 = 6.01 no longer
    // is.
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00", Qt::ISODate);
    const QList<Building> list = {
        geoBuilding("Ceviz", 38.0, 27.0, true, now.addDays(-182)),  // restricted
        geoBuilding("Akasya", 38.0, 27.0, true, now.addDays(-183)),  // 183 / 30.44 >= 6: free again
        geoBuilding("Badem", 38.0, 27.0, false),
        geoBuilding("Dut", std::nullopt, std::nullopt),
        geoBuilding("Elma", 38.0, std::nullopt),  // latitude only
        geoBuilding("Fındık", 38.0, 27.0, true),   // never updated: not restricted
    };
    // Verified, unverified and pending split the six buildings 3 + 1 + 2 with no overlap.
    // Restricted is no fourth part: Ceviz is in it and in verified as well.
    const struct {
        GeocodingFilter filter;
        QStringList expected;
    } cases[] = {
        {GeocodingFilter::all, {"Akasya", "Badem", "Ceviz", "Dut", "Elma", "Fındık"}},
        {GeocodingFilter::verified, {"Akasya", "Ceviz", "Fındık"}},
        {GeocodingFilter::unverified, {"Badem"}},
        // on the device a latitude alone is no coordinates; the server's
        // "latitude is null" narrowing is what keeps Elma out of "Bekleyen"
        {GeocodingFilter::pending, {"Dut", "Elma"}},
        {GeocodingFilter::restricted, {"Ceviz"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geoNames(GeocodingRules::filtered(list, {}, c.filter, GeocodingSort::nameAsc, now)), c.expected)
            << GeocodingRules::label(c.filter).toStdString();

    QList<Building> dated = {geoBuilding("a", 1, 1), geoBuilding("b", 1, 1), geoBuilding("c", 1, 1)};
    dated[0].geocodedAt = now.addDays(-1);
    dated[2].geocodedAt = now.addDays(-10);  // "b" has none: 1900
    // The missing date takes part in the sort as a very old one, so "b" moves from the first place
    // to the last when the direction turns, instead of staying at one end.
    EXPECT_EQ(geoNames(GeocodingRules::filtered(dated, {}, GeocodingFilter::all, GeocodingSort::dateAsc, now)),
              (QStringList{"b", "c", "a"}));
    EXPECT_EQ(geoNames(GeocodingRules::filtered(dated, {}, GeocodingFilter::all, GeocodingSort::dateDesc, now)),
              (QStringList{"a", "c", "b"}));
    EXPECT_EQ(geoNames(GeocodingRules::filtered(dated, {}, GeocodingFilter::all, GeocodingSort::nameDesc, now)),
              (QStringList{"c", "b", "a"}));
    // the search folds Turkish letters and reads the district too
    dated[1].district = "Karşıyaka";
    EXPECT_EQ(geoNames(GeocodingRules::filtered(dated, "KARSIYAKA", GeocodingFilter::all, GeocodingSort::nameAsc, now)),
              (QStringList{"b"}));
}

TEST(GeocodingRules, StoredDistancesAndTheLiteralSearchFilter)
{
    // Numbers and numeric text are read; other text, a boolean and an object fall back to 1000.
    // Halves round away from zero, so 749.5 gives 750 and -749.5 gives -750. The negative case
    // shows that reading does no range check.
    const struct {
        QJsonValue value;
        int metres;
    } cases[] = {{750, 750}, {"750", 750}, {"yedi yüz", 1000}, {749.5, 750}, {-749.5, -750}, {true, 1000},
                 {QJsonObject{}, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(GeocodingRules::qrDistanceOf(c.value), c.metres);
    // The value stands in double quotes so that its comma and parentheses do not end the
    // condition. Inside them a quote becomes \" and a percent sign becomes \\%: one backslash
    // takes the sign's wildcard meaning away, the second keeps the first alive through the
    // quoting. The outer asterisks are the wildcards of the search itself.
    EXPECT_EQ(GeocodingRules::searchFilter("a,b(c)\"d%"),
              "name.ilike.\"*a,b(c)\\\"d\\\\%*\",address.ilike.\"*a,b(c)\\\"d\\\\%*\"");
    EXPECT_EQ(GeocodingRules::label(GeocodingSort::nameAsc), "Sıralama");
    EXPECT_EQ(GeocodingRules::label(GeocodingFilter::restricted), "6 Ay Kısıtlı");
}

TEST(GeocodingDashboardData, OpeningLoadsBuildingsStatisticsAndTheDistance)
{
    GeoWorld w;
    w.data->open();
    ASSERT_TRUE(waitUntil([&] { return w.idle(); }));
    EXPECT_EQ(w.data->buildings().size(), w.count("SELECT count(*) FROM public.buildings"));
    const QHash<QString, int>& s = w.data->statistics();
    EXPECT_EQ(s.value("total"), w.count("SELECT count(*) FROM public.buildings"));
    EXPECT_EQ(s.value("pending"), w.count("SELECT count(*) FROM public.buildings WHERE latitude IS NULL"));
    EXPECT_EQ(s.value("verified"),
              w.count("SELECT count(*) FROM public.buildings WHERE latitude IS NOT NULL AND is_confirmed"));
    // The three states must add up to the total. A confirmed building without a latitude therefore
    // counts once, as pending, as the two queries above have it.
    EXPECT_EQ(s.value("verified") + s.value("unverified") + s.value("pending"), s.value("total"));
    // the backend's coordinate figures join the local ones
    EXPECT_TRUE(s.contains("technician_updates"));
    EXPECT_TRUE(s.contains("restricted_buildings"));
    EXPECT_EQ(w.data->qrLocationMaxDistance(), 200);  // the demo firm's setting

    // a filter change narrows on the server; the search text is taken literally
    w.data->onSearchChanged("  Moda, (Sitesi)  ");
    ASSERT_TRUE(waitUntil([&] { return !w.data->isSearchPending(); }));
    EXPECT_EQ(w.data->searchQuery(), "Moda, (Sitesi)");
    // The reload sends the search along with the filter. "Moda Sitesi" has no comma or
    // parentheses, so a literal reading finds nothing.
    w.data->chooseFilter(GeocodingFilter::verified);
    ASSERT_TRUE(waitUntil([&] { return !w.data->isLoading(); }));
    EXPECT_TRUE(w.data->buildings().isEmpty());
    w.data->onSearchChanged("moda");
    ASSERT_TRUE(waitUntil([&] { return !w.data->isSearchPending(); }));
    // The new text is sent to the server by this explicit load. The verified filter is still
    // chosen, so the one hit has to satisfy both.
    w.data->loadBuildings();
    ASSERT_TRUE(waitUntil([&] { return !w.data->isLoading(); }));
    EXPECT_EQ(geoNames(w.data->buildings()), (QStringList{"Moda Sitesi"}));
}

TEST(GeocodingDashboardData, TheDistanceIsSavedAndAFailureSaysWhy)
{
    GeoWorld w;
    test::waitFor(w.data->updateQrLocationMaxDistance(750));
    EXPECT_EQ(w.data->qrLocationMaxDistance(), 750);
    // The #>> '{}' operator returns a JSON scalar as plain text, so a stored 750 and a stored
    // "750" would both pass: the value is checked, not its JSON type.
    EXPECT_EQ(w.b.server.sql("SELECT value #>> '{}' FROM public.system_configurations WHERE key = "
                             "'qr_location_max_distance_meters'")
                  .text(0, 0),
              "750");
    ASSERT_FALSE(w.notices.isEmpty());
    EXPECT_EQ(w.notices.last().second, "QR konum mesafe ayarı güncellendi (750m)");
    // Loading again replaces the number held in memory with the stored one, which shows that the
    // saved form can be read back.
    test::waitFor(w.data->loadQrLocationDistance());
    EXPECT_EQ(w.data->qrLocationMaxDistance(), 750);

    // out of range: refused, nothing changes
    test::waitFor(w.data->updateQrLocationMaxDistance(99999));
    EXPECT_EQ(w.data->qrLocationMaxDistance(), 750);
    EXPECT_EQ(w.notices.last().first, GeocodingDashboardData::NoticeKind::error);
    EXPECT_TRUE(w.notices.last().second.startsWith("QR konum mesafe ayarı güncellenemedi: ")) << w.notices.last().second.toStdString();
}

TEST(GeocodingDashboardData, ConfirmingALocationWritesTheRowAndTheList)
{
    GeoWorld w;
    test::waitFor(w.data->loadBuildings());
    const QString unconfirmed = "b0000000-0000-4000-8000-000000000005";
    Building target;
    // The copy is a snapshot from before the confirmation and is not updated by it; the
    // technician's attempt below passes the same copy.
    for (const Building& b : w.data->buildings())
        if (b.id == unconfirmed)
            target = b;
    // Without a match target keeps its default id. Stopping here avoids an update aimed at no
    // building.
    ASSERT_EQ(target.id, unconfirmed);
    test::waitFor(w.data->updateAddressVerification(target, true));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE id = '" + unconfirmed.toUtf8() +
                      "' AND is_confirmed AND geocoded_at IS NOT NULL"),
              1);
    // The list in memory has to show the confirmation as well, without a load requested by the
    // test.
    for (const Building& b : w.data->buildings()) {
        if (b.id == unconfirmed) {
            EXPECT_TRUE(b.isConfirmed.value_or(false));
        }
    }
    EXPECT_EQ(w.notices.last().second, "Kızılay İş Merkezi konumu onaylandı");

    // a technician may not: the row is unchanged and the failure is told
    w.signIn("technician");
    test::waitFor(w.data->updateAddressVerification(target, false));
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE id = '" + unconfirmed.toUtf8() + "' AND is_confirmed"), 1);
    EXPECT_EQ(w.notices.last().first, GeocodingDashboardData::NoticeKind::error);
    EXPECT_TRUE(w.notices.last().second.startsWith("Adres doğrulama güncellenirken hata: "));
}
