// The pending list's rules: which maintenances wait, the date bounds, the
// search, the export cells and the texts of the filter controls.
#include "providers/lists/pending_maintenance_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

namespace PMR = PendingMaintenanceRules;

namespace {

Maintenance pendingAt(const QString& id, const QDateTime& date, MaintenanceStatus status = MaintenanceStatus::PENDING)
{
    Maintenance m;
    m.id = id;
    m.elevatorId = QStringLiteral("E-") + id;
    m.date = date;
    m.status = status;
    return m;
}

QStringList ids(const QList<Maintenance>& list)
{
    QStringList out;
    for (const Maintenance& m : list)
        out.append(m.id);
    return out;
}

const QDateTime kTenth = FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0));

} // namespace

TEST(PendingMaintenanceRules, OnlyWaitingStatusesPassAndTheStatusFilterNarrowsThem)
{
    const QList<Maintenance> all{
        pendingAt("p", kTenth), pendingAt("a", kTenth.addSecs(60), MaintenanceStatus::ASSIGNED),
        pendingAt("i", kTenth, MaintenanceStatus::IN_PROGRESS), pendingAt("z", kTenth, MaintenanceStatus::PAUSED),
        pendingAt("c", kTenth, MaintenanceStatus::COMPLETED), pendingAt("x", kTenth, MaintenanceStatus::CANCELLED)};
    const struct {
        std::optional<QString> status;
        QStringList expected;
    } cases[] = {
        {std::nullopt, {"p", "a"}},
        {QStringLiteral("PENDING"), {"p"}},
        {QStringLiteral("ASSIGNED"), {"a"}},
        {QStringLiteral("other"), {"p", "a"}},
    };
    for (const auto& c : cases) {
        PMR::Filters f;
        f.status = c.status;
        EXPECT_EQ(ids(PMR::statusAndDateFiltered(all, f)), c.expected) << c.status.value_or("none").toStdString();
    }
}

TEST(PendingMaintenanceRules, DateBoundsKeepTheWholeEndDayAndItsNextMidnight)
{
    const QList<Maintenance> all{
        pendingAt("9th 23:59", kTenth.addSecs(-60)),     pendingAt("10th 00:00", kTenth),
        pendingAt("10th 23:59", kTenth.addSecs(86340)), pendingAt("11th 00:00", kTenth.addSecs(86400)),
        pendingAt("11th 00:00:01", kTenth.addSecs(86401))};
    const struct {
        const char* name;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
        QStringList expected;
    } cases[] = {
        {"end the 10th", std::nullopt, kTenth, {"9th 23:59", "10th 00:00", "10th 23:59", "11th 00:00"}},
        {"start the 10th", kTenth, std::nullopt, {"10th 00:00", "10th 23:59", "11th 00:00", "11th 00:00:01"}},
        {"start after the end", kTenth.addDays(1), kTenth, {"11th 00:00"}},
        {"start beyond end + 24 h", kTenth.addDays(2), kTenth, {}},
    };
    for (const auto& c : cases) {
        PMR::Filters f;
        f.startDate = c.start;
        f.endDate = c.end;
        EXPECT_EQ(ids(PMR::statusAndDateFiltered(all, f)), c.expected) << c.name;
    }
}

TEST(PendingMaintenanceRules, SortsEarliestFirst)
{
    const QList<Maintenance> all{pendingAt("late", kTenth.addDays(3)), pendingAt("early", kTenth),
                                 pendingAt("middle", kTenth.addDays(1), MaintenanceStatus::ASSIGNED)};
    EXPECT_EQ(ids(PMR::statusAndDateFiltered(all, {})), (QStringList{"early", "middle", "late"}));
}

TEST(PendingMaintenanceRules, SearchIgnoresCaseOverTextsAndTheElevatorId)
{
    Maintenance byElevator = pendingAt("1", kTenth);
    byElevator.elevatorId = QStringLiteral("XABY-1");
    Maintenance byName = pendingAt("2", kTenth);
    byName.elevatorId = QStringLiteral("E-2");
    byName.technicianName = QStringLiteral("Abdullah");
    Maintenance byNotes = pendingAt("3", kTenth);
    byNotes.elevatorId = QStringLiteral("E-3");
    byNotes.notes = QStringLiteral("kapı kontrolü");
    Maintenance none = pendingAt("4", kTenth);
    none.elevatorId = QStringLiteral("E-4");
    none.description = QStringLiteral("yağlama");
    const QList<Maintenance> all{byElevator, byName, byNotes, none};
    EXPECT_EQ(ids(PMR::searched(all, QStringLiteral("ab"))), (QStringList{"1", "2"}));
    EXPECT_EQ(ids(PMR::searched(all, QStringLiteral("KONTROL"))), (QStringList{"3"}));
    EXPECT_EQ(ids(PMR::searched(all, QString())).size(), 4);
}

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
    for (const auto& c : cells) {
        e.name = c.name;
        e.serialNumber = c.serial;
        EXPECT_EQ(PMR::excelRow(m, e), (QStringList{c.cell, "Moda Sitesi", "10.03.2026", "Teknisyen Atandı"}))
            << c.serial.toStdString();
    }
    EXPECT_EQ(PMR::excelFileStem(QDate(2026, 3, 5)), "bekleyen_bakimlar_05_03_2026");

    PMR::Filters f;
    bool placeholder = false;
    EXPECT_EQ(PMR::dateBoxText(f, &placeholder), "Tarih aralığı seçin");
    EXPECT_TRUE(placeholder);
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
    EXPECT_EQ(PMR::activeFilterCount(f), 3);

    Maintenance shortId = pendingAt("ab12", kTenth);
    EXPECT_EQ(PMR::shortTitle(shortId), "Bakım #ab12");
    shortId.id = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(PMR::shortTitle(shortId), "Bakım #01234567");
    EXPECT_EQ(PMR::technicianText(shortId), "Teknisyen atanmadı");
    shortId.technicianName = QString();
    EXPECT_EQ(PMR::technicianText(shortId), "Teknisyen atanmadı");
}
