// The technician list's rules without views: narrowing, ordering, the
// figures' texts and what the exports write.
#include "screens/technicians/technician_detail_screen.h"
#include "providers/lists/technician_list_rules.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

namespace TLR = TechnicianListRules;

namespace {

// Sets the seven fields these tests rely on; anything else in Technician keeps its default. A null
// created time is accepted, and the export test passes one.
Technician rulesTechnician(const QString& id, const QString& name, const QString& email, const QString& phone, bool active,
                           const QDateTime& created)
{
    Technician t;
    t.id = id;
    t.name = name;
    t.email = email;
    t.phone = phone;
    t.isActive = active;
    t.createdAt = created;
    return t;
}

// List order, name order and registration order all differ, so a filterAndSort that skips its sort
// cannot pass. By date the order is ahmet, Burak, Mehmet, Zeki. Burak is the sole inactive entry,
// and only he and Mehmet have phones starting with 05331. New entries can change the expected
// lists below.
QList<Technician> rulesFixture()
{
    const QDateTime base = FirmTime::wallTime(QDate(2025, 1, 1), QTime(9, 0));
    return {rulesTechnician("1", "Mehmet", "mehmet@firma.test", "05331000012", true, base.addDays(2)),
            rulesTechnician("2", "ahmet", "AHMET@firma.test", "05441000011", true, base),
            rulesTechnician("3", "Burak", "burak@firma.test", "05331000013", false, base.addDays(1)),
            rulesTechnician("4", "Zeki", "zeki@firma.test", "05551000014", true, base.addDays(3))};
}

// Keeps the order of the list, so comparing names checks both which technicians remain and how
// they are sorted. This needs the fixture names to stay distinct.
QStringList rulesNames(const QList<Technician>& list)
{
    QStringList names;
    for (const Technician& t : list)
        names.append(t.name);
    return names;
}

} // namespace

TEST(TechnicianListRules, NarrowsAndOrdersAsTheOptionAndDirectionSay)
{
    struct Case {
        const char* what;
        // Designated initializers must follow the declaration order of the members, so reordering
        // the fields of Filters can stop these tables compiling.
        TLR::Filters filters;
        QStringList expected;
    };
    // The direction flag is relative to the chosen option: nameDesc with the default direction
    // already gives Z to A, and ascending = false flips it back to A to Z. An empty Filters keeps
    // active technicians only, which is why Burak is missing from the first rows.
    const QList<Case> cases{
        {"active by name, code units (upper case first)", {}, {"Mehmet", "Zeki", "ahmet"}},
        {"İsim (Z-A) lists Z to A", {.sortBy = TechnicianSort::nameDesc}, {"ahmet", "Zeki", "Mehmet"}},
        {"İsim (Z-A) turned round lists A to Z", {.sortBy = TechnicianSort::nameDesc, .ascending = false}, {"Mehmet", "Zeki", "ahmet"}},
        {"A-Z turned round", {.sortBy = TechnicianSort::nameAsc, .ascending = false}, {"ahmet", "Zeki", "Mehmet"}},
        {"registration old to new, all", {.sortBy = TechnicianSort::dateAsc, .status = TechnicianStatusFilter::all},
         {"ahmet", "Burak", "Mehmet", "Zeki"}},
        {"registration new to old", {.sortBy = TechnicianSort::dateDesc, .status = TechnicianStatusFilter::all},
         {"Zeki", "Mehmet", "Burak", "ahmet"}},
        {"inactive only", {.status = TechnicianStatusFilter::inactive}, {"Burak"}},
        {"phone prefix", {.search = "05331", .status = TechnicianStatusFilter::all}, {"Burak", "Mehmet"}},
        {"e-mail ignores case", {.search = "ahmet@FIRMA", .status = TechnicianStatusFilter::all}, {"ahmet"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rulesNames(TLR::filterAndSort(rulesFixture(), c.filters)), c.expected) << c.what;
}

TEST(TechnicianListRules, FiguresTextsShowLoadingOnlyForMissingValues)
{
    TLR::Statistics s;
    s.loading = true;
    // Stored while loading is still true: a value that is present wins over the loading text. Id 2
    // is never stored and stands for the missing case.
    s.store("1", 5, 2, 1, 3);
    EXPECT_EQ(TLR::statisticText(s, s.buildings, "1"), "3");
    EXPECT_EQ(TLR::statisticText(s, s.buildings, "2"), "Yükleniyor...");
    // Remaining is due minus completed: 5 - 2 = 3, shown over the 5 due.
    EXPECT_EQ(TLR::remainingText(s, "1"), "3 / 5");
    EXPECT_EQ(TLR::remainingText(s, "2"), "Yükleniyor...");
    // This one returns a number, so a missing entry counts as 0 even during loading.
    EXPECT_EQ(TLR::totalElevators(s, "2"), 0);
    s.loading = false;
    EXPECT_EQ(TLR::statisticText(s, s.buildings, "2"), "0");
    // More completed than due: not clamped.
    s.store("3", 1, 3, 0, 0);
    EXPECT_EQ(TLR::remainingText(s, "3"), "-2 / 1");
    // The second bound is the first day of the following month, so December has to roll over into
    // the next year.
    EXPECT_EQ(TLR::monthBounds(QDate(2025, 12, 14)), std::make_pair(QString("2025-12-01"), QString("2026-01-01")));
    EXPECT_EQ(TLR::monthBounds(QDate(2026, 3, 1)), std::make_pair(QString("2026-03-01"), QString("2026-04-01")));
}

TEST(TechnicianListRules, ExportsNameTheFiltersAndCutThePdfCells)
{
    struct Case {
        TLR::Filters filters;
        QString info;
    };
    // The default status is named in the text while the default sort is not; status "all" adds
    // nothing, leaving an empty string.
    const QList<Case> cases{{{}, "Durum: Aktif"},
                            {{.status = TechnicianStatusFilter::all}, ""},
                            {{.search = "ali", .sortBy = TechnicianSort::dateDesc, .status = TechnicianStatusFilter::inactive},
                             "Arama: ali, Durum: Pasif, Sıralama: Kayıt (Yeni-Eski)"}};
    for (const Case& c : cases)
        EXPECT_EQ(TLR::filterInfo(c.filters), c.info);
    const QDate day(2026, 12, 16);
    EXPECT_EQ(TLR::excelFileStem("", day), "Teknisyenler_16_12_2026");
    EXPECT_EQ(TLR::excelFileStem("Durum: Aktif", day), "Teknisyenler_Durum: Aktif_16_12_2026");
    EXPECT_EQ(TLR::pdfFileStem("", day), "BELGELER - TEKNİSYEN LİSTESİ - 16.12.26");
    EXPECT_EQ(TLR::pdfTitle("Durum: Aktif"), "Teknisyen Listesi (Durum: Aktif)");
    EXPECT_EQ(TLR::pdfInfoLines(3, "", FirmTime::wallTime(day, QTime(14, 5))),
              QStringList({"Toplam: 3 Teknisyen", "Rapor Tarihi: 16.12.2026 14:05"}));

    TLR::Statistics s;
    // The id must equal that of the technician below, since the rows look their figures up by it.
    s.store("1", 5, 2, 1, 3);
    Technician t = rulesTechnician("1", "Ali", QString(25, 'a'), "+90 533 100 00 12", true, {});
    // An e-mail of 25 characters still fits uncut. The phone loses its +90 and spaces here, while
    // the Excel row keeps it as entered. "2 / 5" puts completed first, unlike the "3 / 5" of
    // remainingText.
    EXPECT_EQ(TLR::pdfRow(t, s), QStringList({"Ali", QString(25, 'a'), "5331000012", "Aktif", "2 / 5", "1", "6", "3"}));
    EXPECT_EQ(TLR::excelRow(t, s)[2], "+90 533 100 00 12");
    // One character over the limit: 22 are kept and three dots added, making 25 again.
    t.email = QString(26, 'b');
    t.phone.clear();
    const QStringList row = TLR::pdfRow(t, s);
    EXPECT_EQ(row[1], QString(22, 'b') + "...");
    EXPECT_EQ(row[2], "-");
}

TEST(TechnicianDetailFigures, AverageDurationsReadAsTheLayoutsSay)
{
    struct Case {
        double value;
        QString text;
    };
    // Values are minutes: 125 = 2 * 60 + 5. A full hour count leaves the minutes out but keeps the
    // trailing space, and zero reads as no data.
    for (const Case& c : QList<Case>{{125, "2 saat 5 dk"}, {120, "2 saat "}, {45, "45 dakika"}, {0, "Veri yok"}})
        EXPECT_EQ(TechnicianDetailScreen::smallScreenAverageText(c.value), c.text) << c.value;
    // Here the values are hours: 0.25 * 60 = 15 minutes, with the hour part dropped when it is
    // zero.
    for (const Case& c : QList<Case>{{1.5, "1s 30dk"}, {0.25, "15dk"}, {0, "Veri yok"}})
        EXPECT_EQ(TechnicianDetailScreen::desktopAverageText(c.value), c.text) << c.value;
}
