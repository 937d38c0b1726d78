// The pending list's rules: the export cells and the texts of the filter controls.
#include "providers/lists/pending_maintenance_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

namespace PMR = PendingMaintenanceRules;

namespace {

// Builds a record with an id, a derived elevator id ("1" gives "E-1"), a date and a status. The
// other fields keep their defaults, and the technician text checked at the end of the test relies
// on that.
Maintenance pendingAt(const QString& id, const QDateTime& date, MaintenanceStatus status = MaintenanceStatus::PENDING)
{
    Maintenance m;
    m.id = id;
    m.elevatorId = QStringLiteral("E-") + id;
    m.date = date;
    m.status = status;
    return m;
}

const QDateTime kTenth = FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0));

} // namespace

TEST(PendingMaintenanceRules, ExportCellsAndControlTexts)
{
    Maintenance m = pendingAt("1", kTenth, MaintenanceStatus::ASSIGNED);
    Elevator e;
    e.buildingName = QStringLiteral("Moda Sitesi");
    const struct {
        QString name;
        QString serial;
        QString cell;
    } cells[] = {
        {"A Blok", "9123", "A Blok"}, {"", "9123", "Bilinmiyor"}, {"", "SN-7", "SN-7"}, {"", "", ""}};
    // The first cell takes the elevator's name when there is one. Without a name the serial
    // decides: "SN-7" is shown itself, "9123" gives "Bilinmiyor", and an empty serial leaves the
    // cell empty.
    for (const auto& c : cells) {
        e.name = c.name;
        e.serialNumber = c.serial;
        EXPECT_EQ(PMR::excelRow(m, e), (QStringList{c.cell, "Moda Sitesi", "10.03.2026", "Teknisyen Atandı"}))
            << c.serial.toStdString();
    }
    // Day and month are padded to two digits, so 5 March gives 05_03.
    EXPECT_EQ(PMR::excelFileStem(QDate(2026, 3, 5)), "bekleyen_bakimlar_05_03_2026");

    PMR::Filters f;
    bool placeholder = false;
    EXPECT_EQ(PMR::dateBoxText(f, &placeholder), "Tarih aralığı seçin");
    EXPECT_TRUE(placeholder);
    // One end of the range is enough for a text, and the open end is written as "...". Start and
    // end together count as one filter.
    f.startDate = kTenth;
    EXPECT_EQ(PMR::dateBoxText(f, &placeholder), "10.03.2026 - ...");
    EXPECT_FALSE(placeholder);
    EXPECT_EQ(PMR::activeFilterCount(f), 1);
    f.endDate = kTenth.addDays(2);
    EXPECT_EQ(PMR::dateBoxText(f), "10.03.2026 - 12.03.2026");
    EXPECT_EQ(PMR::activeFilterCount(f), 1);
    f.startDate.reset();
    EXPECT_EQ(PMR::dateBoxText(f), "... - 12.03.2026");
    f.district = QStringLiteral("Kadıköy");
    f.status = QStringLiteral("PENDING");
    // The three are the date range, here with an end only, the district and the status.
    EXPECT_EQ(PMR::activeFilterCount(f), 3);

    Maintenance shortId = pendingAt("ab12", kTenth);
    EXPECT_EQ(PMR::shortTitle(shortId), "Bakım #ab12");
    // The title takes the first eight characters of an id; a shorter one such as "ab12" is shown
    // whole.
    shortId.id = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(PMR::shortTitle(shortId), "Bakım #01234567");
    EXPECT_EQ(PMR::technicianText(shortId), "Teknisyen atanmadı");
    // A name that is set but null reads the same as a name that was not set.
    shortId.technicianName = QString();
    EXPECT_EQ(PMR::technicianText(shortId), "Teknisyen atanmadı");
}
