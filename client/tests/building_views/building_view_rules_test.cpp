// What the field building views work out from their records: the chip of the
// period's maintenance, the lists' filters and orders, the summary answer,
// the grouping by block, the month's periodic count, the recent histories,
// the warranty chip, the technician a building manager sees and the route links.
#include "screens/buildings/building_view_rules.h"
#include "services/maps/map_utils.h"
#include "utils/firm_time.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace BVR = BuildingViewRules;

namespace {

// The quotes keep an empty text, or blanks at its ends, visible in printed output.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The id is built into the address, so "Gül Sk. 2" belongs to building 2 alone and a search can
// single it out. The elevator ids only have to give the right count: id "1" with two elevators
// gets "10" and "11". Without a date, createdAt stays invalid.
Building viewBuilding(const QString& id, const QString& name, const QString& district = QStringLiteral("Bornova"),
                      int elevators = 0, const QDateTime& created = {})
{
    Building b;
    b.id = id;
    b.name = name;
    b.district = district;
    b.address = QStringLiteral("Gül Sk. ") + id;
    for (int i = 0; i < elevators; ++i)
        b.elevatorIds.append(id + QString::number(i));
    b.createdAt = created;
    return b;
}

// Reduces a list to its names in the order given, so one comparison checks both which buildings
// were kept and how they were sorted.
QStringList viewNames(const QList<Building>& list)
{
    QStringList names;
    for (const Building& b : list)
        names.append(b.name);
    return names;
}

// By default a green elevator that is included in maintenance and has never been maintained; tests
// pass only what their rule looks at.
Elevator viewElevator(const QString& id, std::optional<QString> block, LabelColor label = LabelColor::green,
                      bool included = true, std::optional<QDateTime> last = std::nullopt)
{
    Elevator e;
    e.id = id;
    e.blockId = std::move(block);
    e.labelColor = label;
    e.includeInMaintenance = included;
    e.lastMaintenance = last;
    return e;
}

} // namespace

TEST(BuildingViewRules, TheMaintenanceChipDecidesExcludedFirstThenOutOfMaintenanceThenDone)
{
    // The first matching rule wins. Excluded beats even 3 of 3 done; a total of 0 means out of
    // maintenance even with 5 completed; then completed >= total is done, so 5 of 4 counts as done
    // and keeps its real numbers in the text.
    struct Case {
        int completed, total;
        bool excluded;
        QString text;
    } cases[] = {
        {3, 3, true, "Bakıma Dahil Değil"}, {0, 2, true, "Bakıma Dahil Değil"},
        {0, 0, false, "Bakım Dışı"},        {5, 0, false, "Bakım Dışı"},
        {4, 4, false, "Tamamlandı (4/4)"},  {5, 4, false, "Tamamlandı (5/4)"},
        {2, 5, false, "Bakım Gerekli (2/5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BVR::maintenanceChip(c.completed, c.total, c.excluded).text, c.text) << c.completed << "/" << c.total;
}

TEST(BuildingViewRules, ThePeriodicFilterReadsTheSummaryAndIgnoresTheExcludedFlag)
{
    const QList<Building> all{viewBuilding("a", "Done"), viewBuilding("b", "None due"), viewBuilding("c", "No summary"),
                              viewBuilding("d", "Open")};
    // "c" has no entry on purpose. Required means that something is still open, as with 0 of 2; 4
    // of 4, 0 of 0 and a missing entry all fall on the other side. The summaries carry no excluded
    // flag, so the filter cannot depend on one.
    const QHash<QString, BVR::PeriodicSummary> summaries{{"a", {4, 4}}, {"b", {0, 0}}, {"d", {0, 2}}};
    BVR::ListFilters f;
    f.periodic = BVR::PeriodicMaintenanceFilter::required;
    EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, &summaries)), (QStringList{"Open"}));
    f.periodic = BVR::PeriodicMaintenanceFilter::notRequired;
    // Sorted by name although no order was chosen: "No summary" comes before "None due" because a
    // blank sorts before a letter.
    EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, &summaries)), (QStringList{"Done", "No summary", "None due"}));
    // Without summaries (the building manager's list) the choice plays no part.
    EXPECT_EQ(BVR::filterAndSort(all, f, nullptr).size(), 4);
}

TEST(BuildingViewRules, SearchDistrictAndTheFiveOrders)
{
    const QDateTime t0 = FirmTime::wallTime(QDate(2024, 1, 1), QTime(9, 0));
    // Names, dates and elevator counts are mixed so that the input order matches none of the
    // expected ones; a sort that did nothing would fail each row.
    const QList<Building> all{viewBuilding("1", "Zafer Apt.", "Bornova", 2, t0.addDays(2)),
                              viewBuilding("2", "Çamlık Sitesi", "Karşıyaka", 12, t0),
                              viewBuilding("3", "Atlas", "Bornova", 5, t0.addDays(1))};
    struct Case {
        BVR::BuildingSort sort;
        QStringList names;
    } orders[] = {
        {BVR::BuildingSort::nameAsc, {"Atlas", "Zafer Apt.", "Çamlık Sitesi"}},
        {BVR::BuildingSort::nameDesc, {"Çamlık Sitesi", "Zafer Apt.", "Atlas"}},
        {BVR::BuildingSort::dateAsc, {"Çamlık Sitesi", "Atlas", "Zafer Apt."}},
        {BVR::BuildingSort::dateDesc, {"Zafer Apt.", "Atlas", "Çamlık Sitesi"}},
        {BVR::BuildingSort::elevatorCount, {"Çamlık Sitesi", "Atlas", "Zafer Apt."}},
    };
    for (const Case& c : orders) {
        BVR::ListFilters f;
        f.sort = c.sort;
        EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, nullptr)), c.names) << int(c.sort);
    }
    BVR::ListFilters f;
    // No name contains "BORN"; both matches come from the district Bornova, found regardless of
    // case.
    f.search = QStringLiteral("BORN");
    EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, nullptr)), (QStringList{"Atlas", "Zafer Apt."}));
    // Matches the address, again regardless of case; only building 2 has this one.
    f.search = QStringLiteral("gül sk. 2");
    EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, nullptr)), (QStringList{"Çamlık Sitesi"}));
    // Cleared so that the next result comes from the district alone.
    f.search.clear();
    f.district = QStringLiteral("Karşıyaka");
    EXPECT_EQ(viewNames(BVR::filterAndSort(all, f, nullptr)), (QStringList{"Çamlık Sitesi"}));
    // Bornova occurs twice among the buildings but is listed once.
    EXPECT_EQ(BVR::districtsOf(all), (QStringList{"Bornova", "Karşıyaka"}));
}

TEST(BuildingViewRules, TheSummaryAnswerGivesEveryAskedBuildingAnEntry)
{
    const QStringList ids{"a", "b"};
    // One well-formed entry, whose count is written as 1.0, next to entries the reader has to cope
    // with: "x" was not asked for and has no completed, "b" is text instead of an object, and its
    // excluded flag is text instead of a boolean.
    const QJsonObject good{{"success", true},
                           {"summaries", QJsonObject{{"a", QJsonObject{{"completed", 1.0}, {"total", 3}}},
                                                     {"x", QJsonObject{{"total", 2}}},
                                                     {"b", "not a map"}}},
                           {"excludedBuildings", QJsonObject{{"a", true}, {"b", "yes"}}}};
    const BVR::SummaryTables t = BVR::readSummaryAnswer(good, ids);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.summaries.value("a").completed, 1);
    EXPECT_EQ(t.summaries.value("a").total, 3);
    EXPECT_EQ(t.summaries.value("b").total, 0);
    // An entry nobody asked for is kept, with 0 for the number it lacks.
    EXPECT_EQ(t.summaries.value("x").total, 2);
    EXPECT_EQ(t.summaries.value("x").completed, 0);
    EXPECT_TRUE(t.excluded.value("a"));
    // The fallback of true makes this a check that the entry exists: a missing "b" would answer
    // true, while an unreadable flag is stored as false.
    EXPECT_FALSE(t.excluded.value("b", true));
    // Three answers that cannot be used: summaries of the wrong type, success false, and an error
    // without either key. Each must still give both asked buildings zeros and a false flag, so
    // callers can look them up, with valid telling this apart from a real answer of zeros.
    for (const QJsonObject& bad : {QJsonObject{{"success", true}, {"summaries", QJsonArray{}}},
                                   QJsonObject{{"success", false}, {"summaries", QJsonObject{}}},
                                   QJsonObject{{"error", "down"}}}) {
        const BVR::SummaryTables none = BVR::readSummaryAnswer(bad, ids);
        EXPECT_FALSE(none.valid);
        EXPECT_EQ(none.summaries.size(), 2);
        EXPECT_EQ(none.summaries.value("a").total, 0);
        EXPECT_FALSE(none.excluded.value("a", true));
    }
}

TEST(BuildingViewRules, ElevatorsGroupByBlockInListOrder)
{
    Block a;
    a.id = "A";
    a.name = "A Blok";
    Block b;
    b.id = "B";
    b.name = "B Blok";
    // The list mixes the kinds: two elevators in B with others between them, one in A, one with no
    // block id, one with an empty id, and one whose block is not in the list.
    const QList<Elevator> elevators{viewElevator("1", "B"), viewElevator("2", std::nullopt), viewElevator("3", "A"),
                                    viewElevator("4", QString()), viewElevator("5", "gone"), viewElevator("6", "B")};
    // The five groups are the three blocks in the order given, then the elevators without a block,
    // then those of unknown blocks. The third block has no id set, and elevator 4 with its empty
    // block id must still not land in it.
    const QList<BVR::ElevatorGroup> groups = BVR::groupByBlock({a, b, Block{}}, elevators);
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[0].block->name, "A Blok");
    EXPECT_EQ(groups[0].elevators.size(), 1);
    // Elevators keep their list order inside a group, so 1 comes before 6.
    EXPECT_EQ(groups[1].elevators.first().id, "1");
    EXPECT_EQ(groups[1].elevators.last().id, "6");
    EXPECT_TRUE(groups[2].elevators.isEmpty()); // a block without elevators keeps its entry
    EXPECT_FALSE(groups[3].block);
    EXPECT_EQ(groups[3].elevators.size(), 2); // no block id or an empty one
    EXPECT_EQ(BVR::groupTitle(groups[3]), "Bloksuz Asansörler");
    // "gone" names no loaded block: listed last, not lost
    EXPECT_TRUE(groups[4].unknownBlock);
    ASSERT_EQ(groups[4].elevators.size(), 1);
    EXPECT_EQ(groups[4].elevators.first().id, "5");
    EXPECT_EQ(BVR::groupTitle(groups[4]), "Diğer Asansörler");
    // The two extra groups appear only when they have elevators; with no input there is no group
    // at all.
    EXPECT_TRUE(BVR::groupByBlock({}, {}).isEmpty());
}

TEST(BuildingViewRules, TheMonthsPeriodicMaintenanceByEachPagesRule)
{
    const QDate today(2026, 3, 15);
    const QDateTime thisMonth = FirmTime::wallTime(QDate(2026, 3, 2), QTime(10, 0));
    const QDateTime lastYear = FirmTime::wallTime(QDate(2025, 3, 20), QTime(10, 0));
    // Each elevator tests one point: 1 is done this month, 2 was done in the same month a year
    // ago, 3 and 4 have colours that only one of the two rules accepts, and 5 is green but left
    // out of maintenance.
    const QList<Elevator> mixed{viewElevator("1", {}, LabelColor::blue, true, thisMonth),
                                viewElevator("2", {}, LabelColor::green, true, lastYear),
                                viewElevator("3", {}, LabelColor::red, true, thisMonth),
                                viewElevator("4", {}, LabelColor::yellow, true),
                                viewElevator("5", {}, LabelColor::green, false)};
    const BVR::PeriodicView technician = BVR::periodicView(mixed, today, BVR::Eligibility::blueAndGreen);
    EXPECT_EQ(technician.state, BVR::PeriodicState::counted);
    // Elevators 1 and 2 count. Number 5 has the right colour but is not included, so this rule
    // needs both conditions.
    EXPECT_EQ(technician.eligible, 2);
    EXPECT_EQ(technician.maintained, 1);
    EXPECT_EQ(technician.remaining, 1); // same month of last year is still to do
    EXPECT_FALSE(technician.complete);
    EXPECT_EQ(technician.periodLabel, "Mart 2026");
    const BVR::PeriodicView customer = BVR::periodicView(mixed, today, BVR::Eligibility::includedInService);
    // Here the colour plays no part: 1 to 4 are eligible, and 1 and 3 have been maintained this
    // month.
    EXPECT_EQ(customer.eligible, 4);
    EXPECT_EQ(customer.maintained, 2);
    // An empty optional means the elevators are not loaded yet, which must stay distinct from the
    // loaded but empty list below.
    EXPECT_EQ(BVR::periodicView(std::nullopt, today, BVR::Eligibility::blueAndGreen).state, BVR::PeriodicState::notLoaded);
    EXPECT_EQ(BVR::periodicView(QList<Elevator>{}, today, BVR::Eligibility::blueAndGreen).state,
              BVR::PeriodicState::noElevators);
    // The blue elevator is not included, so under the technician's rule nothing is eligible, while
    // the other rule still counts the red and the yellow one.
    const QList<Elevator> redOnly{viewElevator("1", {}, LabelColor::red), viewElevator("2", {}, LabelColor::yellow),
                                  viewElevator("3", {}, LabelColor::blue, false)};
    EXPECT_EQ(BVR::periodicView(redOnly, today, BVR::Eligibility::blueAndGreen).state, BVR::PeriodicState::noneEligible);
    EXPECT_EQ(BVR::periodicView(redOnly, today, BVR::Eligibility::includedInService).eligible, 2);
    const QList<Elevator> done{viewElevator("1", {}, LabelColor::blue, true, thisMonth)};
    EXPECT_TRUE(BVR::periodicView(done, today, BVR::Eligibility::blueAndGreen).complete);
}

TEST(BuildingViewRules, RecentHistoriesKeepTheFiveNewestOfTheirStatus)
{
    QList<Maintenance> maintenances;
    // Ids 0 to 6 fall on 1 to 7 January, oldest first, so the newest-first result cannot come from
    // the input order. Six are completed and five are kept: 5 down to 1, with 0 dropped for its
    // age.
    for (int i = 0; i < 7; ++i) {
        Maintenance m;
        m.id = QString::number(i);
        m.date = FirmTime::wallTime(QDate(2026, 1, 1 + i), QTime(9, 0));
        m.status = i == 6 ? MaintenanceStatus::PENDING : MaintenanceStatus::COMPLETED;
        maintenances.append(m);
    }
    const QList<Maintenance> kept = BVR::recentMaintenances(maintenances);
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept.first().id, "5"); // the pending one (newest) is never listed
    EXPECT_EQ(kept.last().id, "1");

    Issue older;
    older.id = QStringLiteral("old");
    older.status = IssueStatus::resolved;
    older.reportTime = FirmTime::wallTime(QDate(2026, 1, 1), QTime(9, 0));
    older.endTime = FirmTime::wallTime(QDate(2026, 1, 3), QTime(9, 0));
    // This issue has no end time, so its report time of 5 January counts, which is newer than the
    // other's end on 3 January and puts it first. Without that fallback it could not be placed by
    // date.
    Issue byReport = older;
    byReport.id = QStringLiteral("report");
    byReport.endTime.reset();
    byReport.reportTime = FirmTime::wallTime(QDate(2026, 1, 5), QTime(9, 0));
    // Copies the dates of the resolved issue, so only its status can keep it out of the list.
    Issue open = older;
    open.id = QStringLiteral("open");
    open.status = IssueStatus::inProgress;
    const QList<Issue> issues = BVR::recentIssues({older, open, byReport});
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(*issues.first().id, "report");
}

TEST(BuildingViewRules, TheWarrantyChipByTheDaysLeft)
{
    const QDateTime now = FirmTime::wallTime(QDate(2026, 3, 1), QTime(12, 0));
    // Both the flag and an end date are needed for a warranty. What counts is the number of days
    // left: an end one hour from now is already over, 1 to 90 days are shown as a number, and from
    // 91 days on the chip just says that the warranty holds.
    struct Case {
        bool flag;
        std::optional<QDateTime> end;
        QString text;
    } cases[] = {
        {false, now.addDays(200), "Garantisiz"},
        {true, std::nullopt, "Garantisiz"},
        {true, now.addSecs(3600), "Garanti bitti - 01.03.2026"},
        {true, now.addDays(-3), "Garanti bitti - 26.02.2026"},
        {true, now.addDays(1), "🛡️ 1 gün - 02.03.2026"},
        {true, now.addDays(30), "🛡️ 30 gün - 31.03.2026"},
        {true, now.addDays(31), "🛡️ 31 gün - 01.04.2026"},
        {true, now.addDays(90), "🛡️ 90 gün - 30.05.2026"},
        {true, now.addDays(91), "🛡️ Garantili - 31.05.2026"},
    };
    for (const Case& c : cases) {
        Elevator e;
        e.hasWarranty = c.flag;
        e.warrantyEnd = c.end;
        EXPECT_EQ(BVR::warrantyChip(e, now).text, c.text);
    }
    Elevator e;
    e.hasWarranty = true;
    e.warrantyEnd = now.addDays(30);
    // The colour changes at a different limit from the text: 30 days left is still red and 31 is
    // orange, while both show the number of days.
    EXPECT_EQ(BVR::warrantyChip(e, now).color, QColor(0xD3, 0x2F, 0x2F));
    e.warrantyEnd = now.addDays(31);
    EXPECT_EQ(BVR::warrantyChip(e, now).color, QColor(0xF5, 0x7C, 0x00));
    // The yellow label uses the same orange as the warranty chip at 31 days.
    EXPECT_EQ(BVR::labelColour(LabelColor::yellow), QColor(0xF5, 0x7C, 0x00));
}

TEST(BuildingViewRules, TheTechnicianABuildingManagerSees)
{
    Technician ali;
    ali.id = "t1";
    ali.name = "Ali Usta";
    ali.phone = "0532";
    // Four buildings, each derived from an earlier one: a joined technician with a name, one
    // without a name, none joined but an id to look up, and neither of them.
    Building joined = viewBuilding("1", "A");
    joined.primaryTechnicianId = "t1";
    joined.technician = QJsonObject{{"name", "Veli Usta"}};
    Building nameless = joined;
    nameless.technician = QJsonObject{{"phone", "0533"}};
    Building plain = joined;
    plain.technician.reset();
    Building none = plain;
    none.primaryTechnicianId.clear();
    EXPECT_EQ(BVR::technicianLine(joined, {ali}), "Teknisyen: Veli Usta");
    // A joined record without a name means that no technician is shown. The list is not asked
    // instead, although it holds a match for t1.
    EXPECT_EQ(BVR::technicianLine(nameless, {ali}), "Atanmış teknisyen mevcut değil");
    EXPECT_EQ(BVR::technicianLine(plain, {ali}), "Teknisyen: Ali Usta");
    // The id alone is not enough: with no entry for it in the list there is no name to show.
    EXPECT_EQ(BVR::technicianLine(plain, {}), "Atanmış teknisyen mevcut değil");
    EXPECT_EQ(BVR::technicianLine(none, {ali}), "Atanmış teknisyen mevcut değil");
    // The joined record is used as a whole. It has no phone, so the phone stays empty and is not
    // filled in from the list's entry for the same id.
    EXPECT_EQ(BVR::technicianOf(joined, {ali})->phone, "");
    EXPECT_EQ(BVR::technicianOf(plain, {ali})->phone, "0532");
    EXPECT_FALSE(BVR::technicianOf(nameless, {ali}));
}

TEST(BuildingViewRules, TheDrivingRouteLinksInTheOrderTheyAreTried)
{
    // Latitude comes first, then longitude, and each link that carries the pair writes it in that
    // order, joined by a comma.
    const QList<QUrl> links =
        MapUtils::drivingRouteLinks(38.4237, 27.1428, "https://maps.example", "https://short.example");
    ASSERT_EQ(links.size(), 4);
    // The position in the list matters, as the links are tried from the front: directions with
    // driving set, a map at a fixed zoom, a search with the coordinates in the path, and last the
    // second address passed in.
    EXPECT_EQ(links[0].path(), "/maps/dir/");
    EXPECT_EQ(QUrlQuery(links[0]).queryItemValue("destination"), "38.4237,27.1428");
    EXPECT_EQ(QUrlQuery(links[0]).queryItemValue("travelmode"), "driving");
    EXPECT_EQ(QUrlQuery(links[1]).queryItemValue("z"), "17");
    EXPECT_EQ(links[2].path(), "/maps/search/38.4237,27.1428");
    EXPECT_EQ(links[3].host(), "short.example");
    EXPECT_EQ(QUrlQuery(links[3]).queryItemValue("q"), "38.4237,27.1428");
}
