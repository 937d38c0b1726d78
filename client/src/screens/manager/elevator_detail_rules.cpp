/*
 * Turns an elevator record and a given day into the texts, colours and amounts of the detail
 * cards. The functions keep no state and take the day from the caller, so cards built with one day
 * agree with each other. Whether a month is in season and what it costs is asked of the Elevator
 * model; the status and pricing functions build on those two answers.
 */
#include "screens/manager/elevator_detail_rules.h"

#include "theme/app_colors.h"
#include "theme/shades.h"
#include "utils/firm_time.h"

namespace ElevatorDetailRules {

namespace {

// The time is moved to the firm's zone before its month is read: 31 March 22:30 UTC counts as
// April in a zone three hours ahead. The year is compared as well, so a maintenance in the same
// month of last year does not count. A missing or invalid time is never in the month.
bool dr_inMonth(const std::optional<QDateTime>& time, const QDate& today)
{
    if (!time || !time->isValid())
        return false;
    const QDate day = time->toTimeZone(FirmTime::zone()).date();
    return day.year() == today.year() && day.month() == today.month();
}
} // namespace

QColor labelTextColor(LabelColor color)
{
    switch (color) {
    case LabelColor::red: return Shades::red500;
    case LabelColor::blue: return Shades::blue500;
    case LabelColor::green: return Shades::green500;
    case LabelColor::yellow: return Shades::amber500;
    }
    // Reached for a value outside the four enumerators. The switch has no default, which lets a
    // compiler warn when a new colour is added without a case.
    return AppColors::textPrimary;
}

bool isMaintenanceMonth(const Elevator& elevator, const QDate& today)
{
    return elevator.isMaintenanceMonth(today.month());
}

QString offSeasonPolicyText(const Elevator& elevator)
{
    const QString policy = elevator.offSeasonFeePolicy.value_or(QString());
    if (policy == QLatin1String("discount"))
        return QStringLiteral("İndirimli Ücret");
    if (policy == QLatin1String("none"))
        return QStringLiteral("Ücretsiz");
    // A missing policy and an unknown word both end here and read as the full fee.
    return QStringLiteral("Tam Ücret");
}

double effectiveMonthlyFee(const Elevator& elevator, const QDate& today)
{
    return elevator.calculateFeeForMonth(today.month());
}

bool showsSeasonPricing(const Elevator& elevator, const QDate& today)
{
    // A missing or empty month list means no season, so it cannot make the month off-season. With
    // months 4 to 10 and a day in January this is true, and the season price is shown even if both
    // fees are equal.
    const bool offSeason =
        elevator.maintenanceMonths && !elevator.maintenanceMonths->isEmpty() && !isMaintenanceMonth(elevator, today);
    return offSeason || effectiveMonthlyFee(elevator, today) != elevator.monthlyMaintenanceFee;
}

bool periodicMaintenanceDoneThisMonth(const Elevator& elevator, const QDate& today)
{
    // Either date is enough: a maintenance or a periodic control in this month marks it as done.
    return dr_inMonth(elevator.lastMaintenance, today) || dr_inMonth(elevator.lastPeriodicControl, today);
}

ColouredText maintenanceStatus(const Elevator& elevator, const QDate& today)
{
    // Exclusion is tested before the season, so an excluded elevator reads "Bakım Dışı" in its
    // maintenance months too.
    if (!elevator.includeInMaintenance)
        return {QStringLiteral("Bakım Dışı"), Shades::red500};
    if (isMaintenanceMonth(elevator, today))
        return {QStringLiteral("Bakım Kapsamında"), Shades::green500};
    return {QStringLiteral("Bakım Ayı Dışında"), Shades::orange500};
}

ColouredText periodicMaintenanceStatus(const Elevator& elevator, const QDate& today)
{
    // The season is tested first: work done in an off-season month still reads "Bakım Ayı
    // Dışında".
    if (!isMaintenanceMonth(elevator, today))
        return {QStringLiteral("Bakım Ayı Dışında"), Shades::orange500};
    if (periodicMaintenanceDoneThisMonth(elevator, today))
        return {QStringLiteral("Tamamlandı"), Shades::green500};
    return {QStringLiteral("Tamamlanmadı"), Shades::red500};
}

QString buildingInfo(const Elevator& elevator, const std::optional<Building>& building)
{
    // With a record named "Park" of 5 floors and 1 block the result is "Park, 5 Katlı". With 3
    // blocks and the elevator text "B Blok" it is "Park, 5 Katlı, B Blok", and without such a text
    // "Park, 5 Katlı, 3 Bloklu".
    if (building) {
        QString text = building->name;
        if (building->numberOfFloors > 0)
            text += QStringLiteral(", %1 Katlı").arg(building->numberOfFloors);
        if (building->numberOfBlocks < 2)
            return text;
        if (!elevator.buildingInfo.isEmpty() && elevator.buildingInfo.toLower().contains(QLatin1String("blok")))
            return text + QStringLiteral(", ") + elevator.buildingInfo;
        return text + QStringLiteral(", %1 Bloklu").arg(building->numberOfBlocks);
    }
    if (elevator.buildingInfo.isEmpty())
        return elevator.buildingName;
    // Without a record, a text that mentions floors is joined by a comma and other text by a
    // space: "Park, 5 Kat" but "Park B Blok".
    if (elevator.buildingInfo.toLower().contains(QLatin1String("kat")))
        return elevator.buildingName + QStringLiteral(", ") + elevator.buildingInfo;
    return elevator.buildingName + QLatin1Char(' ') + elevator.buildingInfo;
}

QString elevatorName(const Elevator& elevator)
{
    return elevator.name.isEmpty() ? QStringLiteral("Blok 1 Asansör 1") : elevator.name;
}

QString elevatorCode(const Elevator& elevator)
{
    // An empty code counts as missing.
    return elevator.elevatorCode && !elevator.elevatorCode->isEmpty() ? *elevator.elevatorCode : elevator.id;
}

QString amount(double lira)
{
    return QString::number(lira, 'f', 2) + QStringLiteral(" TL");
}

} // namespace ElevatorDetailRules
