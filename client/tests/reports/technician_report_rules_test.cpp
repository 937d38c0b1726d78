// The decisions of the technician report screen that need no widgets: the
// period and its range, the activation month, the order of technicians, the
// yearly grouping and the figures as the cards show them.
#include "documents/technician_report_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace Rules = TechnicianReportRules;

namespace {

// The name fills both the id and the name of the technician, so a test can look a report up by
// either. The report id joins name, year and month, as in "Veli-2025-1", which lets a test check
// an order by comparing ids alone.
TechnicianMonthlyReport reportRow(const QString& name, int year, int month, QJsonObject data = {})
{
    TechnicianMonthlyReport r;
    r.id = QStringLiteral("%1-%2-%3").arg(name).arg(year).arg(month);
    r.technicianId = name;
    r.technicianName = name;
    r.reportYear = year;
    r.reportMonth = month;
    r.reportData = std::move(data);
    return r;
}

// The id is the name in lower case, so "Ali" and "ali" get the same id "ali". A test that holds
// both has to tell them apart by name.
User technicianUser(const QString& name, bool active)
{
    User u;
    u.id = name.toLower();
    u.name = name;
    u.isActive = active;
    return u;
}

// The middle of a month is chosen on purpose: 1 October 2025 lies before this moment, yet October
// has to count as activated. A rule that compared full dates instead of year and month would fail
// the cases below.
const QDateTime kMidOctoberActivation = FirmTime::wallTime(QDate(2025, 10, 15), QTime(14, 30));

} // namespace

TEST(TechnicianReportRules, TheShownPeriodFollowsTheViewTheMonthAndTheReportsOfTheYear)
{
    // Today is passed in as a value, so the expected ranges do not depend on the clock. With the
    // 18th, a range that ends today differs from one that ends on 31 March or 31 December.
    const QDate today(2026, 3, 18);
    const struct {
        const char* name;
        bool yearly;
        QDate selected;
        QList<TechnicianMonthlyReport> reports;
        QDate start, end;
    } cases[] = {
        {"a past month ends on its last day", false, {2025, 11, 1}, {}, {2025, 11, 1}, {2025, 11, 30}},
        {"February of a leap year ends on the 29th", false, {2024, 2, 10}, {}, {2024, 2, 1}, {2024, 2, 29}},
        {"February of another year ends on the 28th", false, {2025, 2, 1}, {}, {2025, 2, 1}, {2025, 2, 28}},
        {"the current month ends today", false, {2026, 3, 1}, {}, {2026, 3, 1}, today},
        {"a year without loaded reports starts in January", true, {2025, 6, 1}, {}, {2025, 1, 1}, {2025, 12, 31}},
        {"loaded reports of the year start it at their earliest month", true, {2025, 6, 1},
         {reportRow("A", 2025, 11), reportRow("B", 2025, 10), reportRow("A", 2024, 3)}, {2025, 10, 1}, {2025, 12, 31}},
        {"reports of another year count for nothing", true, {2025, 6, 1}, {reportRow("A", 2024, 3)}, {2025, 1, 1},
         {2025, 12, 31}},
        {"the current year ends today", true, {2026, 1, 1}, {reportRow("A", 2026, 2)}, {2026, 2, 1}, today},
    };
    // The case with three loaded reports shows the filter by year: March 2024 has the lowest month
    // number but belongs to another year, so the earliest of 2025 is October and the range starts
    // on 1 October.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection carries a time of day, while the range holds plain dates. In the monthly
        // view the day of the selection is dropped too: 10 February 2024 gives 1 to 29 February.
        const Rules::DateRange range = Rules::dateRange(c.yearly, FirmTime::wallTime(c.selected, QTime(9, 0)), c.reports, today);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
    }
    EXPECT_EQ(Rules::periodText({{2025, 10, 1}, {2025, 10, 31}}), "01.10.2025 - 31.10.2025");
}

// Two rules are checked on the same months. The first looks at the activation alone, the second
// also closes the months after today, so April 2026 is not before the activation and its cell is
// still disabled.
TEST(TechnicianReportRules, TheActivationMonthItselfIsAllowedEverywhere)
{
    const QDate today(2026, 3, 18);
    const struct {
        const char* name;
        Rules::YearMonth month;
        bool beforeActivation;
        bool cellEnabled;
    } cases[] = {
        {"the month before the activation month", {2025, 9}, true, false},
        {"the activation month, activated mid-month", {2025, 10}, false, true},
        {"a year before the activation year", {2024, 12}, true, false},
        {"the current month", {2026, 3}, false, true},
        {"the month after the current one", {2026, 4}, false, false},
        {"a later year", {2027, 1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // December 2024 shows that the year decides before the month: 12 is greater than 10, yet
        // the month lies before October 2025.
        EXPECT_EQ(Rules::liesBeforeActivation(c.month, kMidOctoberActivation), c.beforeActivation);
        EXPECT_EQ(Rules::monthCellEnabled(c.month, kMidOctoberActivation, today), c.cellEnabled);
    }
    // Both ends belong to the list: the year of the activation and the year of today.
    EXPECT_EQ(Rules::offeredYears(kMidOctoberActivation, today), (QList<int>{2025, 2026}));
    // a year chosen in the month picker pulls an earlier month up to the activation month
    EXPECT_EQ(Rules::monthAfterYearChoice(2025, 3, kMidOctoberActivation), 10);
    EXPECT_EQ(Rules::monthAfterYearChoice(2025, 11, kMidOctoberActivation), 11);
    // The rule is given no today, so it has nothing to cut a later month back to. November 2026
    // passes through, although its cell would be disabled on 18 March 2026.
    EXPECT_EQ(Rules::monthAfterYearChoice(2026, 11, kMidOctoberActivation), 11) << "a future month stays picked";
    // the year picker gives the activation month in the activation year, January otherwise
    EXPECT_EQ(Rules::monthOfPickedYear(2025, kMidOctoberActivation), 10);
    EXPECT_EQ(Rules::monthOfPickedYear(2026, kMidOctoberActivation), 1);
    // generation: the current month only, whatever the view
    EXPECT_TRUE(Rules::canGenerate(FirmTime::wallTime(QDate(2026, 3, 1), QTime()), today));
    // Month and year both have to match today's. The first date misses the month by one day, the
    // second has the same day and month in another year.
    EXPECT_FALSE(Rules::canGenerate(FirmTime::wallTime(QDate(2026, 2, 28), QTime()), today));
    EXPECT_FALSE(Rules::canGenerate(FirmTime::wallTime(QDate(2025, 3, 18), QTime()), today));
}

// The literals hold Turkish letters as UTF-8, which is how QString reads a char literal when the
// two are compared.
TEST(TechnicianReportRules, TitlesOfPeriodsAndExports)
{
    EXPECT_EQ(Rules::monthTitle(2025, 10), "Ekim 2025");
    EXPECT_EQ(Rules::monthTitle(2026, 2), "Şubat 2026");
    // The same date serves both views: the monthly title names month and year, the yearly title
    // drops the month.
    EXPECT_EQ(Rules::exportTitle(false, FirmTime::wallTime(QDate(2025, 10, 1), QTime())), "Ekim 2025 Teknisyen Raporu");
    EXPECT_EQ(Rules::exportTitle(true, FirmTime::wallTime(QDate(2025, 10, 1), QTime())), "2025 Yılı Teknisyen Raporu");
}

TEST(TechnicianReportRules, ActiveTechniciansComeFirstEachGroupInCodeUnitOrder)
{
    // The input is out of order in both respects. By name alone "Bora" and "Can" would stand
    // before "Zeki"; as inactive technicians they have to follow "Ömer", the last of the active
    // ones.
    const QList<User> sorted = Rules::sortedTechnicians({technicianUser("Zeki", true), technicianUser("Ömer", true),
                                                         technicianUser("ali", true), technicianUser("Can", false),
                                                         technicianUser("Ali", true), technicianUser("Bora", false)});
    QStringList names;
    for (const User& u : sorted)
        names.append(u.name);
    // code units: upper case before lower case, "Ö" after every ASCII letter
    EXPECT_EQ(names, (QStringList{"Ali", "Zeki", "ali", "Ömer", "Bora", "Can"}));
}

TEST(TechnicianReportRules, TheYearIsGroupedByTechnicianInOrderOfFirstAppearance)
{
    // The months come in calendar order with the technicians mixed, as a load of the year month by
    // month gives them. Veli opens the list, so his group is first although Ali sorts before him.
    const QList<TechnicianMonthlyReport> months{reportRow("Veli", 2025, 1), reportRow("Ali", 2025, 1),
                                                reportRow("Veli", 2025, 2), reportRow("Cem", 2025, 3),
                                                reportRow("Ali", 2025, 3)};
    const ReportsByTechnician groups = Rules::groupByTechnician(months);
    // This has to stop the test on a mismatch, because the lines below index the groups directly.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, "Veli");
    EXPECT_EQ(groups[1].first, "Ali");
    EXPECT_EQ(groups[2].first, "Cem");
    EXPECT_EQ(groups[0].second.size(), 2);
    EXPECT_EQ(groups[1].second[1].reportMonth, 3);
    QStringList order;
    // Flattening keeps the groups together, so the calendar order of the input is given up: Veli's
    // February now stands before Ali's January.
    for (const TechnicianMonthlyReport& r : Rules::concatenated(groups))
        order.append(r.id);
    EXPECT_EQ(order, (QStringList{"Veli-2025-1", "Veli-2025-2", "Ali-2025-1", "Ali-2025-3", "Cem-2025-3"}));
}

TEST(TechnicianReportRules, CardFiguresNeverFailOnMissingOrMalformedValues)
{
    using R = TechnicianMonthlyReport;
    const R empty = reportRow("A", 2025, 10);
    // The values go wrong in different ways: numbers stored as text, a count below zero, a
    // completed count without a total, and text where the parts summary should be an object.
    const R odd = reportRow("A", 2025, 10,
                            {{"contracts_count", "7"}, {"new_maintenance_fee", "150"}, {"buildings_removed", -2},
                             {"current_monthly_fee", 150}, {"total_maintenances", 0}, {"completed_maintenances", 4},
                             {"monthly_parts_summary", "bozuk"}});
    // Text is not converted, even when it reads as a number: "7" counts as 0, and below the fee
    // "150" shows as ₺0.00.
    EXPECT_EQ(Rules::safeCount(odd, &R::contractsCount), 0) << "a count stored as text";
    EXPECT_EQ(Rules::amount(Rules::safeAmount(odd, &R::newMaintenanceFee)), "₺0.00") << "an amount stored as text";
    EXPECT_EQ(Rules::amount(Rules::safeAmount(odd, &R::currentMonthlyFee)), "₺150.00") << "an integer amount";
    // The minus sign stands after the currency sign, and a negative amount is not raised to zero
    // as a monthly count is.
    EXPECT_EQ(Rules::amount(-12), "₺-12.00");
    EXPECT_EQ(Rules::monthlyCount(Rules::safeCount(odd, &R::buildingsRemoved)), "0") << "below 1 shows 0";
    EXPECT_EQ(Rules::monthlyCount(3), "3");
    // Four are completed and none is due, and the text is still "0/0": without a total the
    // completed count is not shown.
    EXPECT_EQ(Rules::periodicStatus(odd), "0/0") << "no maintenances due";
    EXPECT_EQ(Rules::periodicStatus(empty), "0/0");
    EXPECT_EQ(Rules::periodicStatus(reportRow("A", 2025, 10, {{"completed_maintenances", 12}, {"total_maintenances", 15}})),
              "12/15");
    EXPECT_EQ(Rules::partsButtonText(empty), "0 adet, ₺0.00");
    EXPECT_EQ(Rules::partsButtonText(odd), "0 adet, ₺0.00");
    EXPECT_EQ(Rules::partsButtonText(reportRow("A", 2025, 10,
                                               {{"monthly_parts_summary",
                                                 QJsonObject{{"total_parts_used", 5}, {"total_parts_cost", 125.5}}}})),
              "5 adet, ₺125.50");
}

TEST(TechnicianReportRules, TheDeactivationBlockNeedsRemovedBuildingsAndTheirEntries)
{
    // Two of the three elements are no usable entries, an empty object and a plain text. The case
    // that shows the block passes the whole array, so such elements must not hide it.
    const QJsonArray entries{QJsonObject{{"building_name", "Merkez"}, {"deactivation_reason", "Sözleşme bitti"}},
                             QJsonObject{}, QJsonValue("not an entry")};
    const struct {
        const char* name;
        QJsonObject data;
        bool shown;
    } cases[] = {
        {"two removed, no entries", {{"buildings_removed", 2}, {"inactive_buildings", QJsonArray{}}}, false},
        {"none removed, entries", {{"buildings_removed", 0}, {"inactive_buildings", entries}}, false},
        {"removed with entries", {{"buildings_removed", 1}, {"inactive_buildings", entries}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rules::showsDeactivations(reportRow("A", 2025, 10, c.data)), c.shown);
    }
    EXPECT_EQ(Rules::deactivationLine(entries[0].toObject()), "Merkez: Sözleşme bitti");
    // Both halves of the line have their own fallback text, so an entry without any key still
    // gives a full line.
    EXPECT_EQ(Rules::deactivationLine(QJsonObject{}), "Bilinmeyen Yapı: Neden belirtilmemiş");
}

TEST(TechnicianReportRules, TheYearSumsItsMonthsAndTakesTheCurrentStateFromTheLatestMonth)
{
    // the new fee is the contracts' (new, renewed, imported), as the exports count it
    const QJsonObject march{{"contracts_count", 2}, {"new_contracts_fee", 60.5}, {"renewal_contracts_fee", 40},
                            {"new_maintenance_fee", 999}, {"current_monthly_fee", 1000},
                            {"current_status", QJsonObject{{"total_buildings", 7}, {"total_elevators", 9}}}};
    // January leaves out keys that March has and the other way round; a missing figure adds
    // nothing to its sum. Its building count also lies at the top level, while March keeps it
    // inside current_status.
    const QJsonObject january{{"contracts_count", 1}, {"import_contracts_fee", 50}, {"current_monthly_fee", 900},
                              {"resolved_issues_count", 4}, {"total_buildings", 5}};
    // Both orders must give the same totals, so the latest month has to be found by its number and
    // not by its place in the list.
    for (const bool marchFirst : {true, false}) {
        SCOPED_TRACE(marchFirst ? "March listed first" : "January listed first");
        const QList<TechnicianMonthlyReport> months =
            marchFirst ? QList{reportRow("A", 2025, 3, march), reportRow("A", 2025, 1, january)}
                       : QList{reportRow("A", 2025, 1, january), reportRow("A", 2025, 3, march)};
        const Rules::YearTotals t = Rules::yearTotals(months);
        EXPECT_EQ(t.contracts, 3);
        EXPECT_EQ(t.resolved, 4);
        // The sum is 60.5 + 40 from March and 50 from January. The 999 under new_maintenance_fee
        // must stay out of it.
        EXPECT_DOUBLE_EQ(t.newFee, 150.5);
        // The monthly fees of the two months are added, 1000 + 900, unlike the building count,
        // which comes from March alone.
        EXPECT_DOUBLE_EQ(t.periodFee, 1900);
        ASSERT_TRUE(t.latest);
        EXPECT_EQ(t.latest->reportMonth, 3);
        EXPECT_EQ(t.latest->currentTotalBuildings(), 7);
    }
    // A year without reports has no latest month, so a caller must test it before reading through
    // it.
    EXPECT_FALSE(Rules::yearTotals({}).latest);
}
