// The building detail's own rules: this month's periodic badge, the twelve
// months of the periodic calendar, and the texts its cards derive from the
// building.
#include "screens/manager/building_detail_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The id is made from the label and the flag alone, so elevators alike in both share one id. The
// "three of four done" list holds three such green elevators, and its result is right only if
// elevators are counted and not distinct ids.
Elevator detailElevator(bool inMaintenance, LabelColor label, std::optional<QDate> lastMaintenance)
{
    Elevator e;
    e.id = QStringLiteral("e-") + QString::number(qHash(QString::number(int(label)) + (inMaintenance ? "y" : "n")));
    e.includeInMaintenance = inMaintenance;
    e.labelColor = label;
    // Without a date lastMaintenance stays unset, which the badge must treat as not done this
    // month.
    if (lastMaintenance)
        e.lastMaintenance = FirmTime::wallTime(*lastMaintenance, QTime(10, 0));
    return e;
}

// Month and year are the record's own placement and are both optional, so a test can leave out
// either one and see whether the date is used instead.
Maintenance periodicRecord(bool periodic, MaintenanceStatus status, QDate date, std::optional<int> month = std::nullopt,
                           std::optional<int> year = std::nullopt)
{
    Maintenance m;
    m.isPeriodic = periodic;
    m.status = status;
    m.date = FirmTime::wallTime(date, QTime(9, 0));
    m.maintenanceMonth = month;
    m.maintenanceYear = year;
    return m;
}

// A fixed day keeps the results independent of when the tests run.
const QDate kToday(2025, 3, 15);

} // namespace

// An elevator is in the programme when it is included in maintenance and its label is green or
// blue in these cases. The number shown is how many of those have no maintenance in the current
// month; at zero the text changes to "Tamamlandı".
TEST(BuildingDetailRules, PeriodicBadgeCountsOnlyTheProgrammeAndThisMonth)
{
    const QDate thisMonth(2025, 3, 2);
    const QDate lastMonth(2025, 2, 27);
    const QDate lastYear(2024, 3, 10);
    struct Case {
        const char* name;
        // No value means the list has not been loaded, which gives the loading state and no text.
        // An empty list is a loaded building without elevators and has a text of its own.
        std::optional<QList<Elevator>> elevators;
        bool loading;
        QString text;
    };
    // In the fourth case all four elevators are in the programme and three have a date in March
    // 2025, so 4 - 3 = 1 is left. In the fifth, March 2024 matches the month but not the year, and
    // the other elevator has no date, so both are left.
    const QList<Case> cases{
        {"not loaded", std::nullopt, true, QString()},
        {"no elevator", QList<Elevator>{}, false, "Asansör Yok"},
        {"only red, yellow or out of maintenance",
         QList<Elevator>{detailElevator(true, LabelColor::red, thisMonth), detailElevator(true, LabelColor::yellow, {}),
                         detailElevator(false, LabelColor::green, {})},
         false, "Bakımda Asansör Yok"},
        {"three of four done: one left",
         QList<Elevator>{detailElevator(true, LabelColor::green, thisMonth), detailElevator(true, LabelColor::blue, thisMonth),
                         detailElevator(true, LabelColor::green, thisMonth), detailElevator(true, LabelColor::green, lastMonth)},
         false, "1"},
        {"same month of another year is not this month",
         QList<Elevator>{detailElevator(true, LabelColor::green, lastYear), detailElevator(true, LabelColor::green, {})},
         false, "2"},
        {"all in the programme done; red one left aside",
         QList<Elevator>{detailElevator(true, LabelColor::green, thisMonth), detailElevator(true, LabelColor::red, {})},
         false, "Tamamlandı"},
    };
    for (const Case& c : cases) {
        const PeriodicBadge badge = BuildingDetailRules::periodicBadge(c.elevators, kToday);
        EXPECT_EQ(badge.loading, c.loading) << c.name;
        EXPECT_EQ(badge.text, c.text) << c.name;
    }
}

TEST(BuildingDetailRules, CalendarShowsTwelveMonthsNewestFirstWithTheirCompletedRecords)
{
    using S = MaintenanceStatus;
    // Opened in January: back into the previous year.
    const QDate january(2025, 1, 20);
    // Counted per month this gives January 4, December 1 and November 1. The record dated 2
    // January goes to December through its own month 12 and year 2024. The one with month 6 but no
    // year falls back to its date in November, where the record in progress and the repair add
    // nothing.
    const QList<Maintenance> records{
        periodicRecord(true, S::COMPLETED, QDate(2025, 1, 3)),
        periodicRecord(true, S::COMPLETED, QDate(2025, 1, 5)),
        periodicRecord(true, S::COMPLETED, QDate(2025, 1, 9)),
        periodicRecord(true, S::COMPLETED, QDate(2025, 1, 11)), // four records, three elevators: still done
        // the record's own month wins over its date
        periodicRecord(true, S::COMPLETED, QDate(2025, 1, 2), 12, 2024),
        // only one of the two: placed by the date
        periodicRecord(true, S::COMPLETED, QDate(2024, 11, 4), 6, std::nullopt),
        periodicRecord(true, S::IN_PROGRESS, QDate(2024, 11, 6)),
        periodicRecord(false, S::COMPLETED, QDate(2024, 11, 7)), // a repair never counts
        periodicRecord(true, S::COMPLETED, QDate(2024, 1, 7)),   // thirteen months back: not shown
    };
    // Starting from January 2025 and going back eleven months ends at February 2024, so the list
    // has twelve entries and crosses the year. The 3 is the number of elevators each month's count
    // is measured against.
    const QList<PeriodicCalendarMonth> months = BuildingDetailRules::periodicCalendar(records, 3, january);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first().label, "Ocak 2025");
    EXPECT_EQ(months.last().label, "Şubat 2024");
    struct Row {
        int index;
        QString label;
        int completed;
        QString status;
    };
    // The status follows from completed against counted: 4 of 3 is "Tamamlandı", 1 of 3 is
    // "Kısmen" and 0 of 3 is "Yapılmadı". The completed count is not capped at the number of
    // elevators.
    for (const Row& r : {Row{0, "Ocak 2025", 4, "Tamamlandı"}, Row{1, "Aralık 2024", 1, "Kısmen"},
                         Row{2, "Kasım 2024", 1, "Kısmen"}, Row{3, "Ekim 2024", 0, "Yapılmadı"},
                         Row{11, "Şubat 2024", 0, "Yapılmadı"}}) {
        EXPECT_EQ(months[r.index].label, r.label);
        EXPECT_EQ(months[r.index].completed, r.completed) << r.label.toStdString();
        EXPECT_EQ(months[r.index].counted, 3);
        EXPECT_EQ(months[r.index].status, r.status) << r.label.toStdString();
    }

    // No elevator counted (list not loaded): every month is not done, C/0.
    for (const PeriodicCalendarMonth& m : BuildingDetailRules::periodicCalendar(records, 0, january))
        EXPECT_EQ(m.status, "Yapılmadı") << m.label.toStdString();

    // Only old periodic records: twelve empty months; none at all: no table.
    const QList<PeriodicCalendarMonth> old =
        BuildingDetailRules::periodicCalendar({periodicRecord(true, S::COMPLETED, QDate(2020, 5, 5))}, 2, kToday);
    // Must stop the test on a wrong size, because all_of is true for an empty list and would hide
    // a missing table.
    ASSERT_EQ(old.size(), 12);
    EXPECT_TRUE(std::all_of(old.begin(), old.end(), [](const PeriodicCalendarMonth& m) { return m.status == "Yapılmadı"; }));
    EXPECT_TRUE(BuildingDetailRules::periodicCalendar({periodicRecord(false, S::COMPLETED, QDate(2025, 3, 1))}, 2, kToday)
                    .isEmpty());
}

TEST(BuildingDetailRules, CardTextsFollowTheBuilding)
{
    Building b;
    b.id = "b1";
    struct Tax {
        std::optional<QString> stored;
        QString shown;
    };
    // The stored number is trimmed before it is judged. Missing, blank and four-digit values are
    // all shown as unknown, while the ten digits between blanks are shown without them.
    for (const Tax& t : {Tax{std::nullopt, "Bilinmiyor"}, Tax{"   ", "Bilinmiyor"}, Tax{"9123", "Bilinmiyor"},
                         Tax{" 1234567890 ", "1234567890"}}) {
        b.taxNumber = t.stored;
        EXPECT_EQ(BuildingDetailRules::taxNumberText(b), t.shown);
    }

    struct Activity {
        QString status;
        bool flag;
        bool active;
    };
    // The status text and the flag must both say active. An empty status is not taken as active,
    // even with the flag set.
    for (const Activity& a : {Activity{"active", true, true}, Activity{"active", false, false},
                              Activity{"inactive", true, false}, Activity{"", true, false}}) {
        b.status = a.status;
        b.isActive = a.flag;
        EXPECT_EQ(BuildingDetailRules::isActiveBuilding(b), a.active) << a.status.toStdString() << a.flag;
    }

    // A technician counts only with his id and the role of a technician.
    b.primaryTechnicianId = "t1";
    b.technician = QJsonObject{{"name", "Tolga"}, {"role", "technician"}};
    EXPECT_TRUE(BuildingDetailRules::assignedTechnician(b));
    b.technician = QJsonObject{{"name", "Ayşe"}, {"role", "buildingManager"}};
    EXPECT_FALSE(BuildingDetailRules::assignedTechnician(b));
    // Puts the technician's role back, so the missing id is the only reason left for the next
    // check to fail.
    b.technician = QJsonObject{{"name", "Tolga"}, {"role", "technician"}};
    b.primaryTechnicianId.clear();
    EXPECT_FALSE(BuildingDetailRules::assignedTechnician(b));

    Elevator e;
    // Without a name the display name is built from the first eight characters of the id, so this
    // longer id is cut to "01234567".
    e.id = "0123456789abcdef";
    e.name.clear();
    EXPECT_EQ(BuildingDetailRules::elevatorDisplayName(e), "Asansör 01234567");
    e.name = "A Blok Asansör 1";
    EXPECT_EQ(BuildingDetailRules::elevatorDisplayName(e), "A Blok Asansör 1");
}
