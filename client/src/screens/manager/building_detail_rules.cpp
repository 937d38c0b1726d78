/*
 * Works out what a building page shows from plain records and a given day, without widgets and
 * without keeping state between calls. The two current-month functions share one filter, elevators
 * marked includeInMaintenance whose label is neither red nor yellow, and one test, a
 * lastMaintenance that falls in the month of `today` in the firm's time zone. The calendar instead
 * counts completed periodic records per month and measures them against a number the caller
 * supplies. The remaining functions turn one building or elevator record into a colour, a yes or
 * no, or a text with a fallback.
 */
#include "screens/manager/building_detail_rules.h"

#include "theme/app_colors.h"
#include "theme/shades.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QMap>
#include <QStringList>

namespace BuildingDetailRules {

namespace {

const QStringList& bdTurkishMonths()
{
    static const QStringList names{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    return names;
}

// The month is not padded, so March 2025 gives "2025-3". Records and calendar rows must both build
// their key here, or the counts are not found.
QString bdMonthKey(int year, int month) { return QString::number(year) + QLatin1Char('-') + QString::number(month); }

} // namespace

// An absent list means not loaded and stays absent, a list with nothing to count gives one row
// without a label, and otherwise five rows come back. `today` must be a valid date, since its
// month minus one indexes the month names.
std::optional<QList<BuildingInfoRow>> maintenanceInfo(const std::optional<QList<Elevator>>& elevators,
                                                                    const QDate& today)
{
    if (!elevators)
        return std::nullopt;
    if (elevators->isEmpty())
        return QList<BuildingInfoRow>{{QStringLiteral("info"), QString(), QStringLiteral("Bu binada asansör bulunmuyor"), {}}};
    QList<Elevator> inMaintenance;
    for (const Elevator& e : *elevators)
        if (e.includeInMaintenance && e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow)
            inMaintenance.append(e);
    if (inMaintenance.isEmpty())
        return QList<BuildingInfoRow>{
            {QStringLiteral("info"), QString(), QStringLiteral("Bakım kapsamında asansör bulunmuyor"), {}}};
    int done = 0;
    for (const Elevator& e : inMaintenance) {
        if (!e.lastMaintenance)
            continue;
        // The zone is applied before the day is cut out: 31 March 22:30 UTC is already 1 April in
        // a zone three hours ahead, and then counts for April.
        const QDate d = e.lastMaintenance->toTimeZone(FirmTime::zone()).date();
        if (d.month() == today.month() && d.year() == today.year())
            ++done;
    }
    const int total = static_cast<int>(inMaintenance.size());
    const int remaining = total - done;
    const bool all = remaining == 0;
    return QList<BuildingInfoRow>{
        {QStringLiteral("calendar_month"), QStringLiteral("Periyodik Bakım Ayı"),
         bdTurkishMonths()[today.month() - 1] + QLatin1Char(' ') + QString::number(today.year()), {}},
        {QStringLiteral("elevator"), QStringLiteral("Toplam Asansör Sayısı"), QString::number(total), {}},
        {QStringLiteral("check_circle"), QStringLiteral("Tamamlanan Bakımlar"), QString::number(done),
         done > 0 ? Shades::green500 : QColor()},
        {QStringLiteral("pending_actions"), QStringLiteral("Kalan Bakımlar"), QString::number(remaining),
         remaining > 0 ? Shades::orange500 : QColor()},
        {QStringLiteral("info"), QStringLiteral("Bakım Durumu"),
         all ? QStringLiteral("Tüm Bakımlar Tamamlandı") : QStringLiteral("Devam Ediyor"),
         all ? Shades::green500 : Shades::orange500}};
}

// A confidence below 0.5 gives red with or without coordinates. With no confidence stored, having
// both coordinates is enough for green.
QColor navigationIconColor(const Building& b)
{
    if (b.latitude && b.longitude && (!b.geocodingConfidence || *b.geocodingConfidence >= 0.5))
        return Shades::green500;
    if (b.geocodingConfidence && *b.geocodingConfidence < 0.5)
        return Shades::red500;
    return AppColors::primary;
}

// Filters and tests as maintenanceInfo does, reduced to one chip: of 5 elevators with 1 red, 1
// outside maintenance and 1 of the other 3 done, the text is "2".
PeriodicBadge periodicBadge(const std::optional<QList<Elevator>>& elevators, const QDate& today)
{
    if (!elevators)
        return {.loading = true};
    if (elevators->isEmpty())
        return {false, QStringLiteral("info"), QStringLiteral("Asansör Yok"), Shades::grey500};
    int total = 0;
    int done = 0;
    for (const Elevator& e : *elevators) {
        if (!e.includeInMaintenance || e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow)
            continue;
        ++total;
        if (e.lastMaintenance) {
            const QDate d = e.lastMaintenance->toTimeZone(FirmTime::zone()).date();
            if (d.month() == today.month() && d.year() == today.year())
                ++done;
        }
    }
    if (total == 0)
        return {false, QStringLiteral("info"), QStringLiteral("Bakımda Asansör Yok"), Shades::grey500};
    if (done == total)
        return {false, QStringLiteral("check_circle"), QStringLiteral("Tamamlandı"), Shades::green500};
    return {false, QStringLiteral("pending"), QString::number(total - done), Shades::orange500};
}

QList<PeriodicCalendarMonth> periodicCalendar(const QList<Maintenance>& records,
                                                                    int countedElevators, const QDate& today)
{
    QMap<QString, int> completed;
    bool anyPeriodic = false;
    for (const Maintenance& m : records) {
        if (!m.isPeriodic)
            continue;
        anyPeriodic = true;
        int year = 0;
        int month = 0;
        if (m.maintenanceYear && m.maintenanceMonth) {
            year = *m.maintenanceYear;
            month = *m.maintenanceMonth;
        } else {
            // the date as the record holds it
            year = m.date.date().year();
            month = m.date.date().month();
        }
        const QString key = bdMonthKey(year, month);
        // A periodic record that is not completed adds 0 but has already set anyPeriodic, so the
        // calendar still gets its rows.
        completed[key] += m.status == MaintenanceStatus::COMPLETED ? 1 : 0;
    }
    QList<PeriodicCalendarMonth> months;
    if (!anyPeriodic)
        return months;
    int year = today.year();
    int month = today.month();
    for (int i = 0; i < 12; ++i) {
        PeriodicCalendarMonth row;
        row.label = bdTurkishMonths()[month - 1] + QLatin1Char(' ') + QString::number(year);
        row.completed = completed.value(bdMonthKey(year, month));
        row.counted = countedElevators;
        // More completed records than counted elevators is still a finished month.
        if (countedElevators > 0 && row.completed >= countedElevators) {
            row.status = QStringLiteral("Tamamlandı");
            row.color = Shades::green500;
        } else if (row.completed >= 1 && row.completed < countedElevators) {
            row.status = QStringLiteral("Kısmen");
            row.color = Shades::orange500;
        } else {
            row.status = QStringLiteral("Yapılmadı");
            row.color = Shades::red500;
        }
        months.append(row);
        // Stepping back from January lands in December of the year before: from February 2025 the
        // rows run Şubat 2025, Ocak 2025, Aralık 2024 and on to Mart 2024.
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return months;
}

bool isActiveBuilding(const Building& b)
{
    return b.status == QLatin1String("active") && b.isActive;
}

// A technician object without a "role" key reads as an empty role and is turned away like any
// other role, with a warning in the log.
std::optional<QJsonObject> assignedTechnician(const Building& b)
{
    if (!b.technician || b.primaryTechnicianId.isEmpty())
        return std::nullopt;
    const QString role = b.technician->value(QStringLiteral("role")).toString();
    if (role != QLatin1String("technician")) {
        Logger::warning(QStringLiteral("Building %1 has non-technician user assigned (role: %2), treating as unassigned")
                            .arg(b.id, role));
        return std::nullopt;
    }
    return b.technician;
}

QString taxNumberText(const Building& b)
{
    const QString tax = b.taxNumber.value_or(QString()).trimmed();
    if (tax.isEmpty() || tax == QLatin1String("9123"))
        return QStringLiteral("Bilinmiyor");
    return tax;
}

// Falls back to the first eight characters of the id, or to the whole id when it is shorter.
QString elevatorDisplayName(const Elevator& e)
{
    if (!e.name.isEmpty())
        return e.name;
    return QStringLiteral("Asansör ") + e.id.left(8);
}

} // namespace BuildingDetailRules
