// The building list's rules without a backend: fee rows and prices, the
// filters and sorts, the periodic texts, the export rows and names, and the
// building detail's grouping and maintenance block.
#include "components/grouped_table.h"
#include "screens/manager/building_detail_screen.h"
#include "providers/lists/building_list_rules.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace BR = BuildingListRules;

namespace {

// The status defaults to active because a default filter lists active buildings only; a test has
// to ask for an inactive one explicitly.
Building building(const QString& id, const QString& name, const QString& district = {},
                  const QString& status = QStringLiteral("active"))
{
    Building b;
    b.id = id;
    b.name = name;
    b.district = district;
    b.status = status;
    return b;
}

// Keeps the order of the list, so comparing names checks the filter and the sort in one step.
QStringList namesOf(const QList<Building>& list)
{
    QStringList names;
    for (const Building& b : list)
        names.append(b.name);
    return names;
}

} // namespace

// The dot groups thousands and the comma marks decimals, so "₺1.250,50" is 1250.5. The currency
// sign and blanks are skipped, and a text without a number gives 0 instead of an error.
TEST(BuildingListRules, PriceTextsReadAsLira)
{
    const struct {
        QString text;
        double value;
    } cases[] = {{"₺1.250,50", 1250.5}, {"750", 750}, {"₺12.500,00", 12500}, {" ₺ 3,5 ", 3.5}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BR::parsePriceString(c.text), c.value) << c.text.toStdString();
}

TEST(BuildingListRules, FeeRowsFillFeesCountsAndContacts)
{
    // One SideData collects all the rows below and is then read by the contact cells, so the order
    // of the calls is part of the test: b1 keeps the name inserted here.
    BR::SideData side;
    side.managerNames.insert("b1", "Eski");
    // The count arrives as a fraction and is rounded, not cut: 2.6 becomes 3.
    BR::applyFeeRow("b1", {{"totalPriceValue", 4500}, {"elevatorCountValue", 2.6}, {"managerName", ""}}, side);
    EXPECT_DOUBLE_EQ(side.fees.value("b1"), 4500);
    EXPECT_EQ(side.elevatorCounts.value("b1"), 3);
    EXPECT_EQ(side.managerNames.value("b1"), "Eski"); // an empty name leaves the entry

    // This row has no numeric price, so the text one is parsed, and the active elevator count
    // stands in for the missing count.
    BR::applyFeeRow("b2", {{"totalPrice", "₺1.250,50"}, {"activeElevatorCount", 4}, {"managerPhone", "0555"}}, side);
    EXPECT_DOUBLE_EQ(side.fees.value("b2"), 1250.5);
    EXPECT_EQ(side.elevatorCounts.value("b2"), 4);
    EXPECT_EQ(side.managerPhones.value("b2"), "0555");

    BR::applyFeeRow("b3", {{"elevatorCount", "x7"}}, side);
    // The default of -1 tells a stored 0 from a missing entry, which would read as 0 without it.
    EXPECT_DOUBLE_EQ(side.fees.value("b3", -1), 0); // stored even when 0
    EXPECT_EQ(side.elevatorCounts.value("b3", -1), 0);
    BR::applyFeeRow("b4", {}, side);
    // A row without any count leaves no entry, unlike the unreadable "x7" above, which stores 0.
    // The difference matters because a missing entry lets other code fall back to the building's
    // own elevators.
    EXPECT_FALSE(side.elevatorCounts.contains("b4"));

    // The contact cells read the snapshot first, then the building's manager, else "-".
    Building held;
    held.id = "b1";
    held.manager = Customer{};
    held.manager->fullName = "Ayşe Aydın";
    held.manager->phone = "05421000021";
    Building bare;
    bare.id = "b2";
    Building unknown;
    unknown.id = "b9";
    // The array holds references, so the three buildings must outlive it. Name and phone fall back
    // separately: b1 takes its name from the side data, "Eski", but its phone from the building's
    // manager, since no phone was stored for it.
    const struct {
        const Building& building;
        const char* name;
        const char* phone;
    } cells[] = {{held, "Eski", "05421000021"}, {bare, "-", "0555"}, {unknown, "-", "-"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.building.id.toStdString());
        EXPECT_EQ(BR::managerName(c.building, side), QString::fromUtf8(c.name));
        EXPECT_EQ(BR::managerPhone(c.building, side), QString::fromUtf8(c.phone));
    }
}

TEST(BuildingListRules, TotalPriceAddsVatOnlyWhenTheContractExcludesIt)
{
    Elevator a;
    a.monthlyMaintenanceFee = 1000;
    Elevator b;
    b.monthlyMaintenanceFee = 500;
    Contract excluded;
    excluded.contractDetails = {{"contractInfo", QJsonObject{{"includeVAT", false}}}};
    Contract silent;
    silent.contractDetails = {{"contractInfo", QJsonObject{{"other", 1}}}};
    // The contract says VAT is not included, so 20 percent is added: (1000 + 500) * 1.2 = 1800.
    EXPECT_DOUBLE_EQ(BR::calculateTotalPrice({a, b}, {excluded}), 1800);
    // A contract that does not mention VAT adds nothing. It stands first, so the second contract's
    // exclusion has no effect and the sum stays 1500.
    EXPECT_DOUBLE_EQ(BR::calculateTotalPrice({a, b}, {silent, excluded}), 1500); // the first contract decides
    EXPECT_DOUBLE_EQ(BR::calculateTotalPrice({a, b}, {}), 1500);
    EXPECT_DOUBLE_EQ(BR::calculateTotalPrice({}, {excluded}), 0);
}

TEST(BuildingListRules, FiltersSearchTurkishAndPeriodicStates)
{
    QList<Building> list{building("1", "Gül Apt.", "Şişli"), building("2", "Lale", "Kadıköy"),
                         building("3", "Menekşe", "Urla", "inactive"), building("4", "Zambak", "Urla")};
    // Written without Turkish letters on purpose. The search "sisli" must find the first building
    // by its district "Şişli" and this one by its address.
    list[1].address = "Sisli Cad. 5";
    BR::SideData side;
    BR::Filters f;
    f.search = "sisli";
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Gül Apt.", "Lale"}));
    f = {};
    // A default filter hides the inactive Menekşe and sorts by name, so resetting f also resets
    // the status to active.
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Gül Apt.", "Lale", "Zambak"}));
    f.status = BuildingStatusFilter::inactive;
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Menekşe"}));

    // 1: 0 of 0; 2: done 3 of 2; 4: 1 of 3; 3 has no entry.
    f = {};
    f.status = BuildingStatusFilter::all;
    // Each pair is done, then total. "Completed" needs a total above 0 and done at or above it, so
    // 3 of 2 passes while 0 of 0 does not. "Not completed" takes the rest, including the building
    // without an entry.
    side.periodic = {{"1", {0, 0}}, {"2", {3, 2}}, {"4", {1, 3}}};
    f.maintenance = PeriodicMaintenanceFilter::completed;
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Lale"}));
    f.maintenance = PeriodicMaintenanceFilter::notCompleted;
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Gül Apt.", "Menekşe", "Zambak"}));
    // While the figures load, a building without an entry is let through the completed filter, so
    // Menekşe joins Lale. Gül Apt. has an entry of 0 of 0 and stays out.
    side.periodicLoading = true;
    f.maintenance = PeriodicMaintenanceFilter::completed;
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Lale", "Menekşe"}));
}

TEST(BuildingListRules, SortsByCharacterCodesCountsAndDates)
{
    QList<Building> list{building("1", "zeytin"), building("2", "Şimşek"), building("3", "Zambak"), building("4", "Akasya")};
    // This building has no entry in the side data, so its three ids supply the count.
    list[0].elevatorIds = {"a", "b", "c"};
    list[3].createdAt = FirmTime::wallTime(QDate(2020, 1, 1), QTime(0, 0));
    list[1].createdAt = FirmTime::wallTime(QDate(2021, 1, 1), QTime(0, 0));
    BR::SideData side;
    side.elevatorCounts.insert("3", 5);
    BR::Filters f;
    // The order is by character code and not by the Turkish alphabet: capitals before small
    // letters, and "Ş" (U+015E) after "z" (U+007A).
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)), (QStringList{"Akasya", "Zambak", "zeytin", "Şimşek"}));
    f.sortBy = BuildingSort::elevatorCount;
    f.ascending = false;
    // Descending counts are 5 for Zambak and 3 for zeytin. The other two both have 0, so only the
    // first two places are compared.
    EXPECT_EQ(namesOf(BR::filterAndSort(list, f, side)).mid(0, 2), (QStringList{"Zambak", "zeytin"}));
    // Urla appears twice in the input and once in the result. By character code "Ç" comes after
    // "U", which puts Çiğli last.
    EXPECT_EQ(BR::districtsOf({building("1", "a", "Urla"), building("2", "b", "Çiğli"), building("3", "c", "Bornova"),
                               building("4", "d", "Urla")}),
              (QStringList{"Bornova", "Urla", "Çiğli"}));
    // The building without a district comes last in the input, yet its empty key forms the first
    // group: groups are ordered by key, and rows without one are kept.
    const auto groups = groupRows<Building>({building("1", "a", "Urla"), building("2", "b", "Çiğli"), building("3", "c", "")},
                                            [](const Building& b) { return b.district; });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key, "");
    EXPECT_EQ(groups[2].key, "Çiğli");
}

TEST(BuildingListRules, PeriodicCellTextsAndColours)
{
    BR::SideData side;
    // Pairs of done and total. "c" has more done than planned and must still read as done, with
    // its real numbers.
    side.periodic = {{"a", {1, 3}}, {"b", {2, 2}}, {"c", {3, 2}}, {"d", {0, 0}}};
    const struct {
        QString id;
        bool loading;
        QString text;
        QRgb colour;
    } cases[] = {{"a", false, "Yapılmadı (1/3)", 0xFFF44336}, {"b", false, "Yapıldı (2/2)", 0xFF4CAF50},
                 {"c", false, "Yapıldı (3/2)", 0xFF4CAF50},  {"d", false, "0/0", 0xFF757575},
                 {"x", true, "Kontrol ediliyor", 0xFF757575}, {"x", false, "0/0", 0xFF757575}};
    for (const auto& c : cases) {
        // Set for every case, because the flag stays in the shared side data. The id "x" has no
        // entry: it reads as being checked while loading and as "0/0" afterwards, the same as a
        // real 0 of 0.
        side.periodicLoading = c.loading;
        EXPECT_EQ(BR::periodicText(c.id, side), c.text);
        EXPECT_EQ(BR::periodicColor(c.id, side).rgba(), c.colour) << c.id.toStdString();
    }
    EXPECT_EQ(BR::periodicColumnTitle(12), "P. Bakım (Aralık)");
    // Blanks around the word are dropped before the first letter is raised. A small "i" must
    // become the dotted "İ" of Turkish, not "I".
    EXPECT_EQ(BR::capitalizeText(" şubat "), "Şubat");
    EXPECT_EQ(BR::capitalizeText("i"), "İ");
    EXPECT_EQ(BR::capitalizeText(""), "");

    Building b = building("a", "A");
    b.elevatorIds = {"1", "2", "3"};
    // A fresh SideData without a count or a fee: the count comes from the building's three ids,
    // and the price in brackets appears only once a fee is stored.
    BR::SideData fees;
    EXPECT_EQ(BR::countWithFee(b, fees), "3 Asansör");
    fees.fees.insert("a", 4500);
    EXPECT_EQ(BR::countWithFee(b, fees), "3 Asansör (₺4500.00)");
    // A status that is neither active nor inactive: the table shows it as passive, while the badge
    // shows the raw text.
    b.status = "archived";
    EXPECT_EQ(BR::tableStatus(b).text, "Pasif");
    EXPECT_EQ(BR::badgeStatus(b).text, "archived");
}

TEST(BuildingListRules, ExportRowsFollowTheColumnRules)
{
    // The domain is static state shared by the whole test program. It must be set before the rows
    // are built, and it is cleared near the end so that later tests do not inherit it.
    PhoneAuthHelper::setDisplayDomain("telefon.qorin.local");
    // An address in the display domain is hidden as "-", whatever its letter case. The question
    // marks are put back as the letters they replaced, "?1.500,00" becoming "₺1.500,00". The
    // number 6 and the text "2" are both accepted and joined as "6/2".
    const QStringList full = BR::exportRow({{"buildingName", "Gül"},
                                            {"technicianName", "Ali Veli Yılmaz"},
                                            {"managerEmail", "05321112233@TELEFON.qorin.local"},
                                            {"warrantyInfo", "Asans?r garantisi bitmi?"},
                                            {"floorInfo", 6},
                                            {"elevatorCount", "2"},
                                            {"unitPrice", "?1.500,00"},
                                            {"totalPrice", "₺3.000,00"},
                                            {"managerPhone", "0555"}});
    EXPECT_EQ(full, (QStringList{"Gül", "Ali Y.", "-", "Asansör garantisi bitmiş", "", "6/2", "₺1.500,00", "₺3.000,00",
                                 "", "", "", "0555"}));
    // the export read's own "Atanmamis" is shown with its dotless ı
    const QStringList empty = BR::exportRow({{"technicianName", "Atanmamis"}, {"managerEmail", ""}});
    EXPECT_EQ(empty, (QStringList{"", "Atanmamış", "", "Bilinmiyor", "", "0/0", "₺0,00", "₺0,00", "", "", "", ""}));
    EXPECT_EQ(BR::exportRow({})[1], "Atanmamış");
    // A name of one word is returned untouched, blanks included. With several words the first is
    // kept and the last is cut to its initial, so "Ali Veli Yılmaz" gives "Ali Y.".
    EXPECT_EQ(BR::formatTechnicianName(" Ahmet  "), " Ahmet  ");
    EXPECT_EQ(BR::formatTechnicianName("Ayşe Kaya"), "Ayşe K.");
    EXPECT_EQ(BR::formatEmail("a@b.com"), "a@b.com");
    PhoneAuthHelper::setDisplayDomain(QString());
    // Both header lists have as many entries as an export row has cells; a column added to one has
    // to be added to the others.
    EXPECT_EQ(BR::excelHeaders().size(), 12);
    EXPECT_EQ(BR::pdfHeaders().size(), 12);
    EXPECT_EQ(BR::pdfColumnWidths().size(), 11);
}

TEST(BuildingListRules, FilterSummaryAndFileName)
{
    BR::Filters f;
    // The default status filter is listed too, since it does hide buildings. Only the "all" status
    // set further down leaves that part out.
    EXPECT_EQ(BR::filterInfo(f, {}), "Durum: Aktif");
    // The date is written as day, month and year, and the filter text goes into the name as it is,
    // with its colon and blank.
    EXPECT_EQ(BR::fileStem(BR::filterInfo(f, {}), QDate(2026, 12, 14)), "Aktif_Yapilar_Durum: Aktif_14_12_2026");
    Technician t;
    t.id = "t1";
    t.name = "Ali";
    f.search = "gül";
    f.district = "Urla";
    f.technicianId = "t1";
    f.status = BuildingStatusFilter::all;
    f.maintenance = PeriodicMaintenanceFilter::notCompleted;
    f.sortBy = BuildingSort::elevatorCount;
    EXPECT_EQ(BR::filterInfo(f, {t}), "Arama: gül, İlçe: Urla, Teknisyen: Ali, Bakim: Yapılmadı, Siralama: Asansör Sayısı");
    // An id that is not in the given technicians has no name to show, so the whole part is left
    // out and the raw id is not printed.
    f.technicianId = "unknown";
    EXPECT_FALSE(BR::filterInfo(f, {t}).contains("Teknisyen"));
}

TEST(BuildingDetailRules, ElevatorsGroupUnderTheirBlocksAndNoneIsDropped)
{
    Block a;
    a.id = "A";
    a.name = "A Blok";
    Block empty;
    empty.id = "E";
    empty.name = "Boş";
    // The block is optional so that the test can tell no block, an empty block id and an id no
    // block has.
    const auto elevator = [](const QString& id, std::optional<QString> block) {
        Elevator e;
        e.id = id;
        e.blockId = block;
        return e;
    };
    // Blocks come first, in the given order and even when empty, then the elevators without a
    // block, then those naming an unknown one. Here that is A with 1 and 5, E with none, a group
    // with 2 and 3, and a group with 4.
    const QList<BlockGroup> groups = BuildingDetailScreen::buildBlocksAndElevatorsData(
        {a, empty}, {elevator("1", "A"), elevator("2", std::nullopt), elevator("3", ""), elevator("4", "GONE"),
                     elevator("5", "A")});
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].block->id, "A");
    EXPECT_EQ(groups[0].elevators.size(), 2);
    EXPECT_TRUE(groups[1].elevators.isEmpty());
    // No value and an empty string both mean "no block", so they share this group. It is not
    // marked as unknown, which is what sets it apart from the last one.
    EXPECT_FALSE(groups[2].block);
    EXPECT_EQ(groups[2].elevators.size(), 2);
    EXPECT_FALSE(groups[2].unknownBlock);
    EXPECT_TRUE(groups[3].unknownBlock);
    ASSERT_EQ(groups[3].elevators.size(), 1);
    EXPECT_EQ(groups[3].elevators[0].id, "4");
    // Blocks without elevators and no group without a block.
    EXPECT_EQ(BuildingDetailScreen::buildBlocksAndElevatorsData({a}, {}).size(), 1);
}

TEST(BuildingDetailRules, MaintenanceBlockCountsThisMonthsMaintenances)
{
    const QDate today(2026, 12, 15);
    const auto elevator = [](LabelColor label, bool included, std::optional<QDateTime> last) {
        Elevator e;
        e.labelColor = label;
        e.includeInMaintenance = included;
        e.lastMaintenance = last;
        return e;
    };
    const QDateTime thisMonth = FirmTime::wallTime(QDate(2026, 12, 2), QTime(10, 0));
    // Same month, one year earlier: it must not count as done, so the year has to be compared as
    // well.
    const QDateTime lastYear = FirmTime::wallTime(QDate(2025, 12, 2), QTime(10, 0));
    // An elevator list that is not loaded gives no rows at all, while an empty list gives a row
    // with a message. The dereferences below rely on a list being passed.
    EXPECT_FALSE(BuildingDetailScreen::maintenanceInfo(std::nullopt, today));
    EXPECT_EQ(BuildingDetailScreen::maintenanceInfo(QList<Elevator>{}, today)->first().value, "Bu binada asansör bulunmuyor");
    EXPECT_EQ(BuildingDetailScreen::maintenanceInfo(
                  QList<Elevator>{elevator(LabelColor::red, true, {}), elevator(LabelColor::green, false, {})}, today)
                  ->first()
                  .value,
              "Bakım kapsamında asansör bulunmuyor");
    // The yellow elevator is outside the programme although it was maintained this month. That
    // leaves green and blue: 2 in the programme, 1 done, and 2 - 1 = 1 remaining, shown in orange.
    const auto rows = *BuildingDetailScreen::maintenanceInfo(
        QList<Elevator>{elevator(LabelColor::green, true, thisMonth), elevator(LabelColor::blue, true, lastYear),
                        elevator(LabelColor::yellow, true, thisMonth)},
        today);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value, "Aralık 2026");
    EXPECT_EQ(rows[1].value, "2");
    EXPECT_EQ(rows[2].value, "1");
    EXPECT_EQ(rows[3].value, "1");
    EXPECT_EQ(rows[3].valueColor.rgba(), 0xFFFF9800);
    EXPECT_EQ(rows[4].value, "Devam Ediyor");
    const auto done = *BuildingDetailScreen::maintenanceInfo(QList<Elevator>{elevator(LabelColor::green, true, thisMonth)}, today);
    EXPECT_EQ(done[3].value, "0");
    // With nothing remaining no colour is set, and an invalid QColor stands for that; the green
    // moves to the status row instead.
    EXPECT_FALSE(done[3].valueColor.isValid());
    EXPECT_EQ(done[4].value, "Tüm Bakımlar Tamamlandı");
    EXPECT_EQ(done[4].valueColor.rgba(), 0xFF4CAF50);
}

TEST(BuildingDetailRules, NavigationIconColourFollowsTheGeocoding)
{
    Building b;
    // Coordinates without a confidence value count as a good position and give green. A low
    // confidence of 0.3 turns the icon red although the coordinates are unchanged.
    b.latitude = 38.4;
    b.longitude = 27.1;
    EXPECT_EQ(BuildingDetailScreen::navigationIconColor(b).rgba(), 0xFF4CAF50);
    b.geocodingConfidence = 0.3;
    EXPECT_EQ(BuildingDetailScreen::navigationIconColor(b).rgba(), 0xFFF44336);
    // Without coordinates there is no position to judge, so the icon keeps the app's primary
    // colour.
    Building none;
    EXPECT_EQ(BuildingDetailScreen::navigationIconColor(none), AppColors::primary);
}
