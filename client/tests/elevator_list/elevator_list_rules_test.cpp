// The elevator list's filters, sorts and texts on small hand-made lists.
#include "providers/lists/elevator_list_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

namespace R = ElevatorListRules;

namespace {

// Fixed clock handed to every filterAndSort call, so results do not depend on the day the tests
// run. March matters: the season cases hang on month 3, and the warranty and sort dates are
// offsets from this instant.
const QDateTime kNow = FirmTime::wallTime(QDate(2026, 3, 10), QTime(12, 0));

// Builds a record whose building and serial texts end in its own id, so a search for "bina b" can
// hit only the record with id "b". District and creation time are the same for all; a test that
// filters or sorts on them must set them itself.
Elevator elevator(const QString& id, const QString& name)
{
    Elevator e;
    e.id = id;
    e.name = name;
    e.buildingName = QStringLiteral("Bina ") + id;
    e.buildingId = QStringLiteral("b-") + id;
    e.serialNumber = QStringLiteral("SN-") + id;
    e.district = QStringLiteral("Bornova");
    e.createdAt = kNow.addDays(-100);
    return e;
}

// Keeps the list's order, so comparing the result with an expected list checks sorting as well as
// membership.
QStringList ids(const QList<Elevator>& list)
{
    QStringList out;
    for (const Elevator& e : list)
        out.append(e.id);
    return out;
}

} // namespace

TEST(ElevatorListRules, StatusAndSeasonFilters)
{
    // Each name is the capital of its id, and the default sort is by name ascending. The input
    // order a, p, o, n, s, e must therefore come back as a, e, n, o, p, s.
    Elevator active = elevator("a", "A");
    Elevator passive = elevator("p", "P");
    passive.isActive = false;
    Elevator broken = elevator("o", "O");
    // Second way to count as inactive: isActive is left untouched here, yet the status text alone
    // moves the record from the active list to the inactive one.
    broken.status = "outOfService";
    Elevator noMonths = elevator("n", "N");
    noMonths.maintenanceMonths = QList<int>{0};
    Elevator summer = elevator("s", "S");
    // June and July leave out March, so this record is out of season at kNow. It still appears
    // under the active filter: being out of season does not make an elevator inactive.
    summer.maintenanceMonths = QList<int>{6, 7};
    Elevator emptyList = elevator("e", "E");
    emptyList.maintenanceMonths = QList<int>{};
    const QList<Elevator> all{active, passive, broken, noMonths, summer, emptyList};
    struct Case {
        ElevatorStatusFilter filter;
        QStringList expected;
    } cases[] = {
        {ElevatorStatusFilter::all, {"a", "e", "n", "o", "p", "s"}},
        {ElevatorStatusFilter::active, {"a", "e", "n", "s"}},
        {ElevatorStatusFilter::inactive, {"o", "p"}},
        // [0] is out of season every month; no list and an empty list never are
        {ElevatorStatusFilter::outOfSeason, {"n", "s"}},
    };
    for (const Case& c : cases) {
        R::Filters f;
        f.status = c.filter;
        EXPECT_EQ(ids(R::filterAndSort(all, f, {}, kNow)), c.expected) << int(c.filter);
    }
}

TEST(ElevatorListRules, WarrantyFilters)
{
    // The names "1" to "5" fix the order under the default name sort, so "soon" is expected before
    // "later".
    Elevator none = elevator("none", "1");
    Elevator expiring = elevator("soon", "2");
    expiring.hasWarranty = true;
    // Upper edge of the expiring window: 30 days and 3 hours ahead still counts as expiring, while
    // the 31 days of the next record do not. A comparison against exactly kNow plus 30 days would
    // lose this one.
    expiring.warrantyEnd = kNow.addDays(30).addSecs(3 * 3600);
    Elevator later = elevator("later", "3");
    later.hasWarranty = true;
    later.warrantyEnd = kNow.addDays(31);
    Elevator expired = elevator("gone", "4");
    expired.hasWarranty = true;
    expired.warrantyEnd = kNow.addDays(-1);
    Elevator noEnd = elevator("noend", "5");
    // Warranty flag set but no end date: the record is expected among the expired ones, and not
    // under hasWarranty.
    noEnd.hasWarranty = true;
    const QList<Elevator> all{none, expiring, later, expired, noEnd};
    struct Case {
        WarrantyFilter filter;
        QStringList expected;
    } cases[] = {
        {WarrantyFilter::hasWarranty, {"soon", "later"}},
        {WarrantyFilter::noWarranty, {"none"}},
        {WarrantyFilter::warrantyExpired, {"gone", "noend"}},
        {WarrantyFilter::warrantyExpiring, {"soon"}},
    };
    for (const Case& c : cases) {
        R::Filters f;
        f.warranty = c.filter;
        EXPECT_EQ(ids(R::filterAndSort(all, f, {}, kNow)), c.expected) << int(c.filter);
    }
}

TEST(ElevatorListRules, SearchDistrictLabelTechnicianAndPeriodic)
{
    Elevator a = elevator("a", "Ana Asansör");
    a.serialNumber = "XK-77";
    a.labelColor = LabelColor::red;
    Elevator b = elevator("b", "Yan");
    b.district = "Konak";
    R::SideData side;
    // Only "a" has a technician and only "b" has a periodic entry. The missing entry for "a" must
    // read as not done, which is why the notCompleted case expects it.
    side.technicianOf.insert("a", "t1");
    side.periodicDone.insert("b", true);
    const QList<Elevator> all{a, b};
    struct Case {
        const char* what;
        // Each case changes one field of a fresh Filters, so a failure points at that single
        // criterion. The trailing blank case works because a trimmed "yan" would equal the whole
        // name of "b" in lower case.
        std::function<void(R::Filters&)> set;
        QStringList expected;
    } cases[] = {
        {"serial in upper case by a lower-case query", [](R::Filters& f) { f.search = "xk-7"; }, {"a"}},
        {"building name", [](R::Filters& f) { f.search = "bina b"; }, {"b"}},
        {"a trailing blank is kept", [](R::Filters& f) { f.search = "yan "; }, {}},
        {"district exactly", [](R::Filters& f) { f.district = "Konak"; }, {"b"}},
        {"label", [](R::Filters& f) { f.label = LabelColor::red; }, {"a"}},
        {"technician", [](R::Filters& f) { f.technicianId = "t1"; }, {"a"}},
        {"technician without map entry", [](R::Filters& f) { f.technicianId = "t9"; }, {}},
        {"periodic done", [](R::Filters& f) { f.maintenance = PeriodicMaintenanceFilter::completed; }, {"b"}},
        {"periodic not done", [](R::Filters& f) { f.maintenance = PeriodicMaintenanceFilter::notCompleted; }, {"a"}},
    };
    for (const Case& c : cases) {
        R::Filters f;
        c.set(f);
        EXPECT_EQ(ids(R::filterAndSort(all, f, side, kNow)), c.expected) << c.what;
    }
}

TEST(ElevatorListRules, SortOrders)
{
    Elevator a = elevator("a", "Beta");
    a.lastMaintenance = kNow.addDays(-5);
    // Must not decide the fee order: with 300 the ascending result would be b, c, a, but the 50
    // from the side data puts "a" first, ahead of 100 and 200.
    a.monthlyMaintenanceFee = 300;
    a.createdAt = kNow.addDays(-1);
    // This record gets no lastMaintenance, so it has to come last in both directions; the
    // descending result is not simply the ascending one reversed.
    Elevator b = elevator("b", "Alfa");
    b.monthlyMaintenanceFee = 100;
    b.createdAt = kNow.addDays(-3);
    Elevator c = elevator("c", "Çınar");
    c.lastMaintenance = kNow.addDays(-50);
    c.monthlyMaintenanceFee = 200;
    c.createdAt = kNow.addDays(-2);
    R::SideData side;
    side.fees.insert("a", 50); // the fee map wins over the record's own fee
    const QList<Elevator> all{a, b, c};
    struct Case {
        ElevatorSort sort;
        bool ascending;
        // The six cases expect the six different orders of three ids, so sorting by the wrong key
        // or in the wrong direction cannot pass by chance.
        QStringList expected;
    } cases[] = {
        {ElevatorSort::name, true, {"b", "a", "c"}}, // code units: "Ç" after "B"
        {ElevatorSort::date, true, {"b", "c", "a"}},
        {ElevatorSort::lastMaintenance, true, {"c", "a", "b"}},
        {ElevatorSort::lastMaintenance, false, {"a", "c", "b"}}, // never maintained stays last
        {ElevatorSort::fee, true, {"a", "b", "c"}},
        {ElevatorSort::fee, false, {"c", "b", "a"}},
    };
    for (const Case& k : cases) {
        R::Filters f;
        f.sortBy = k.sort;
        f.ascending = k.ascending;
        EXPECT_EQ(ids(R::filterAndSort(all, f, side, kNow)), k.expected) << int(k.sort) << k.ascending;
    }
}

TEST(ElevatorListRules, MonthsSummaryAndStatusTexts)
{
    struct Case {
        // No value and an empty list both mean every month. A list holding only 0 or 13 names no
        // real month and reads as no maintenance at all. Two months are written by name, four as a
        // count, and all twelve collapse to the same text as no list.
        std::optional<QList<int>> months;
        QString summary;
        QString status; // in March, included in maintenance
    } cases[] = {
        {std::nullopt, "Tüm Aylar", "Bakımda"},
        {QList<int>{}, "Tüm Aylar", "Bakımda"},
        {QList<int>{0}, "Bakım Yok", "Bakım Ayı Dışı"},
        {QList<int>{13}, "Bakım Yok", "Bakım Ayı Dışı"},
        {QList<int>{1, 7}, "Oca, Tem", "Bakım Ayı Dışı"},
        {QList<int>{1, 2, 3, 4}, "4 ay", "Bakımda"},
        {QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "Tüm Aylar", "Bakımda"},
    };
    for (const Case& c : cases) {
        Elevator e = elevator("x", "X");
        e.maintenanceMonths = c.months;
        EXPECT_EQ(R::monthsSummary(e), c.summary);
        EXPECT_EQ(R::maintenanceStatus(e, 3).text, c.status) << c.summary.toStdString();
    }
    Elevator out = elevator("y", "Y");
    // No month list is set, so the season cannot be the cause: the flag alone gives "Bakım Dışı",
    // a different text from the out-of-season "Bakım Ayı Dışı".
    out.includeInMaintenance = false;
    EXPECT_EQ(R::maintenanceStatus(out, 3).text, "Bakım Dışı");
    EXPECT_EQ(R::feePolicyText(std::nullopt), "Belirlenmemiş (Tam Ücret)");
    EXPECT_EQ(R::feePolicyText(QString("discount")), "İndirimli Ücret Alınır");
    EXPECT_EQ(R::periodicColumnTitle(3), "P. Bakım (03)");

    R::SideData side;
    // While loading, an id without an entry shows as being checked, but a known result is shown at
    // once. Only when loading has ended does the same missing entry mean not done.
    side.periodicLoading = true;
    side.periodicDone.insert("done", true);
    EXPECT_EQ(R::periodicStatus("other", side).text, "Kontrol ediliyor");
    EXPECT_EQ(R::periodicStatus("done", side).text, "Yapıldı");
    side.periodicLoading = false;
    EXPECT_EQ(R::periodicStatus("other", side).text, "Yapılmadı");
}

TEST(ElevatorListRules, NewestConfigurationDecidesThePeriodicStatus)
{
    // Two configurations share "e1": the older, created 300 days back, was completed in March
    // 2026, the newer, 10 days back, was not. The later createdAt wins, so "e1" is not done.
    PeriodicMaintenanceConfig older("e1", true, {.createdAt = kNow.addDays(-300), .lastCompletedMonth = 3,
                                                 .lastCompletedYear = 2026});
    PeriodicMaintenanceConfig newer("e1", false, {.createdAt = kNow.addDays(-10)});
    PeriodicMaintenanceConfig done("e2", true, {.lastCompletedMonth = 3, .lastCompletedYear = 2026});
    // Right month, wrong year: completion in March 2025 must not count for March 2026.
    PeriodicMaintenanceConfig otherYear("e3", true, {.lastCompletedMonth = 3, .lastCompletedYear = 2025});
    // The service gives newest first; the order must not matter.
    for (const auto& list : {QList<PeriodicMaintenanceConfig>{newer, older, done, otherYear},
                             QList<PeriodicMaintenanceConfig>{older, newer, otherYear, done}}) {
        const QHash<QString, bool> status = R::periodicStatusOf(list, 3, 2026);
        // The fallback is the opposite of the expected value, so a missing key fails the check.
        // "e1" and "e3" must really be in the map with false.
        EXPECT_FALSE(status.value("e1", true));
        EXPECT_TRUE(status.value("e2"));
        EXPECT_FALSE(status.value("e3", true));
    }
}

TEST(ElevatorListRules, ExportRowsFilterInfoAndFileName)
{
    // With an empty name the row falls back to "Asansör " and the first eight characters of the
    // id.
    Elevator e = elevator("12345678-aaaa", "");
    e.serialNumber = "9123";
    e.numberOfStops = 9123;
    e.monthlyMaintenanceFee = 1250;
    e.labelColor = LabelColor::yellow;
    R::SideData side;
    const QStringList row = R::exportRow(e, side, 3);
    // Asserts rather than expects, because the indexing below would run past the end of a shorter
    // row.
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(row[0], "Asansör 12345678");
    EXPECT_EQ(row[3], "Bilinmiyor");
    EXPECT_EQ(row[4], "Sarı Etiket");
    EXPECT_EQ(row[6], "Henüz bakım yapılmadı");
    EXPECT_EQ(row[7], "Bilinmiyor");
    EXPECT_EQ(row[8], "₺1250.00");
    EXPECT_EQ(row[9], "Atanmamış");
    // A fee of 0 in the map is a real value, not a missing one: it overrides the record's 1250 and
    // shows as free.
    side.fees.insert(e.id, 0);
    EXPECT_EQ(R::exportRow(e, side, 3)[8], "Ücretsiz");

    R::Filters f;
    // Untouched filters leave only the sort text. Choosing the status "all" below does add a
    // "Durum" part, so it is not the default.
    EXPECT_EQ(R::filterInfo(f, side), "Sıralama: İsim (Artan)");
    // Holds the two characters the file name must not keep. The info text shows them as typed; in
    // the stem the colon is dropped and the comma becomes an underscore, turning "Arama: a:b,c,"
    // into "Arama ab_c_".
    f.search = "a:b,c";
    f.status = ElevatorStatusFilter::all;
    f.ascending = false;
    // The filter stores only the id "t1"; the name "Ali" in the info text is looked up in this
    // list.
    side.activeTechnicians.append(Technician{});
    side.activeTechnicians.last().id = "t1";
    side.activeTechnicians.last().name = "Ali";
    f.technicianId = "t1";
    const QString info = R::filterInfo(f, side);
    EXPECT_EQ(info, "Arama: a:b,c, Teknisyen: Ali, Durum: Tümü, Sıralama: İsim (Azalan)");
    const QString stem = R::fileStem(info, QDate(2026, 3, 10));
    EXPECT_FALSE(stem.contains(':'));
    EXPECT_FALSE(stem.contains(','));
    EXPECT_TRUE(stem.startsWith("Asansorler_Arama ab_c_"));
    EXPECT_TRUE(stem.endsWith("_10_03_2026"));
}
