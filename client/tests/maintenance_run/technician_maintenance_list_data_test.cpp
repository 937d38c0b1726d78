// The technician's month list: which elevators get a placeholder and in which
// group, the figures, the merge and order of real visits, and the pages.
#include "screens/maintenance_run/technician_maintenance_list_data.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

namespace {

// Every date in these tests hangs on this instant: listVisit stamps month 5 of 2026 to match it,
// and the placeholder is expected on 1 May 2026. Moving it to another month means changing those
// values too.
const QDateTime kListNow = FirmTime::wallTime(QDate(2026, 5, 14), QTime(10, 0));

// The months argument has three distinct meanings in the cases below: nullopt and an empty list
// both mean due every month, while a list such as {0} or {6} leaves May out. The name is left
// empty on purpose, so the display name has to be built from the serial number, "S" plus the id.
Elevator listElevator(const QString& id, LabelColor label, std::optional<QList<int>> months)
{
    Elevator e;
    e.id = id;
    e.buildingName = "Bina " + id;
    e.serialNumber = "S" + id;
    e.name = QString();
    e.labelColor = label;
    e.maintenanceMonths = months;
    return e;
}

PeriodicMaintenanceOverview listOverview(const QString& elevator)
{
    PeriodicMaintenanceOverview o;
    o.elevatorId = elevator;
    o.buildingName = "Bina " + elevator;
    return o;
}

// Month and year are set even when periodic is false, so a one-off visit differs from a periodic
// one by its flag alone.
Maintenance listVisit(const QString& id, const QString& elevator, MaintenanceStatus status, bool periodic)
{
    Maintenance m{.id = id, .elevatorId = elevator, .date = kListNow, .status = status};
    m.isPeriodic = periodic;
    m.maintenanceMonth = 5;
    m.maintenanceYear = 2026;
    return m;
}

QStringList idsOf(const QList<Maintenance>& list)
{
    QStringList out;
    for (const Maintenance& m : list)
        out.append(m.id);
    return out;
}

} // namespace

// Each kind of elevator: where it lands and what it adds to the figures.
TEST(TechnicianMaintenanceList, GroupsAndFiguresByElevatorKind)
{
    struct Case {
        const char* name;
        Elevator elevator;
        QList<Maintenance> completed;
        QList<Maintenance> active;
        int overviews; // placeholder overviews made for it
        // Holds a value just in the rows that expect one placeholder; nullopt goes with an
        // overview count of 0, where there is no flag to read.
        std::optional<bool> required;
        int total, done, excluded;
    };
    // The three figures are checked apart because they need not add up. A red elevator with a
    // finished visit gives total 0, done 1, excluded 1: the label takes it out of the total, yet
    // its visit still counts as done.
    const Case cases[] = {
        {"due every month", listElevator("A", LabelColor::green, std::nullopt), {}, {}, 1, true, 1, 0, 0},
        {"empty months: every month", listElevator("A", LabelColor::green, QList<int>{}), {}, {}, 1, true, 1, 0, 0},
        {"never due [0]", listElevator("A", LabelColor::green, QList<int>{0}), {}, {}, 1, false, 0, 0, 1},
        {"another month", listElevator("A", LabelColor::blue, QList<int>{6}), {}, {}, 1, false, 0, 0, 1},
        {"red and due", listElevator("A", LabelColor::red, std::nullopt), {}, {}, 1, true, 0, 0, 1},
        {"yellow, not due", listElevator("A", LabelColor::yellow, QList<int>{0}), {}, {}, 0, std::nullopt, 0, 0, 1},
        {"done this month", listElevator("A", LabelColor::green, std::nullopt),
         {listVisit("c", "A", MaintenanceStatus::COMPLETED, true)}, {}, 0, std::nullopt, 1, 1, 0},
        {"red, done this month", listElevator("A", LabelColor::red, std::nullopt),
         {listVisit("c", "A", MaintenanceStatus::COMPLETED, true)}, {}, 1, true, 0, 1, 1},
        {"under way", listElevator("A", LabelColor::green, std::nullopt), {},
         {listVisit("r", "A", MaintenanceStatus::PAUSED, true)}, 0, std::nullopt, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TechnicianMaintenanceListData data;
        data.apply({.active = c.active,
                    .completed = c.completed,
                    .elevators = {c.elevator},
                    .overviews = {listOverview("A")},
                    .now = kListNow});
        // Has to stop the case on a mismatch, since first() below must not be called on an empty
        // list.
        ASSERT_EQ(data.overviews.size(), c.overviews);
        if (c.required) {
            EXPECT_EQ(data.overviews.first().maintenanceRequired, *c.required);
        }
        EXPECT_EQ(data.monthlyTotal, c.total);
        EXPECT_EQ(data.monthlyCompleted, c.done);
        EXPECT_EQ(data.monthlyExcluded, c.excluded);
    }
}

TEST(TechnicianMaintenanceList, MergeOrderAndPlaceholders)
{
    TechnicianMaintenanceListData data;
    // Same elevator and status as x1 but two days later, so the order of these two can come from
    // the date alone.
    Maintenance later = listVisit("x2", "B", MaintenanceStatus::ASSIGNED, false);
    later.date = kListNow.addDays(2);
    // The visit p1 is handed over in both the pending and the active list, yet is expected once in
    // the result.
    data.apply({.pending = {listVisit("x1", "B", MaintenanceStatus::ASSIGNED, false), later,
                            listVisit("p1", "B", MaintenanceStatus::IN_PROGRESS, true)},
                .active = {listVisit("x3", "B", MaintenanceStatus::IN_PROGRESS, false),
                           listVisit("p1", "B", MaintenanceStatus::IN_PROGRESS, true)},
                .completed = {listVisit("c9", "Z", MaintenanceStatus::COMPLETED, true)},
                .elevators = {listElevator("A", LabelColor::green, std::nullopt),
                              listElevator("B", LabelColor::green, std::nullopt)},
                .overviews = {listOverview("A"), listOverview("B")},
                .now = kListNow});
    // x3 leads because it is in progress, although x2 has the later date; among the assigned ones
    // the later date comes first, so x2 precedes x1, the reverse of the input.
    EXPECT_EQ(idsOf(data.assigned), (QStringList{"x3", "x2", "x1"}));
    // the running row first; B is under way, so only A gets a placeholder; Z is not the technician's
    EXPECT_EQ(idsOf(data.periodic), (QStringList{"p1", "pending_A"}));
    const Maintenance& placeholder = data.periodic.last();
    EXPECT_EQ(placeholder.status, MaintenanceStatus::PENDING);
    // The placeholder is dated at the firm's midnight on the first of the month, not at the time
    // passed as now.
    EXPECT_EQ(placeholder.date, FirmTime::wallTime(QDate(2026, 5, 1), QTime(0, 0)));
    EXPECT_EQ(placeholder.maintenanceMonth, 5);
    EXPECT_EQ(data.elevatorNames.value("A"), QStringLiteral("Asansör SA"));
    EXPECT_FALSE(data.hasMore);
}

TEST(TechnicianMaintenanceList, PagesOfTenUntilTheEnd)
{
    QList<Elevator> elevators;
    QList<PeriodicMaintenanceOverview> overviews;
    for (int i = 0; i < 11; ++i) {
        // Padding to two digits gives E00 to E10, so sorting the ids as text agrees with their
        // numeric order.
        const QString id = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        elevators.append(listElevator(id, LabelColor::green, std::nullopt));
        overviews.append(listOverview(id));
    }
    TechnicianMaintenanceListData data;
    data.apply({.elevators = elevators, .overviews = overviews, .now = kListNow});
    // Eleven placeholders fill one page of ten and leave one over, which makes the second page a
    // short one.
    EXPECT_EQ(data.periodic.size(), 10);
    EXPECT_TRUE(data.hasMore);
    EXPECT_TRUE(data.loadMore(kListNow));
    EXPECT_EQ(data.periodic.size(), 11);
    // A short page does not end the list: hasMore stays true at 11 rows, and it takes one more
    // loadMore, which finds nothing and returns false, to clear it.
    EXPECT_TRUE(data.hasMore);
    EXPECT_FALSE(data.loadMore(kListNow));
    EXPECT_FALSE(data.hasMore);
}
