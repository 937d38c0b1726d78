#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "utils/coloured_text.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// What the elevator detail derives from an elevator on a given day: season,
// fee, status texts and the building description. Pure, so a test can fix the
// day.
namespace ElevatorDetailRules {

// The label's colour as the detail writes it (amber for yellow).
QColor labelTextColor(LabelColor color);

bool isMaintenanceMonth(const Elevator& elevator, const QDate& today);
// "Tam Ücret", "İndirimli Ücret" or "Ücretsiz".
QString offSeasonPolicyText(const Elevator& elevator);
// The fee charged this month: the domain model's one rule.
double effectiveMonthlyFee(const Elevator& elevator, const QDate& today);
// The contract card shows the stored fee struck through beside this month's.
bool showsSeasonPricing(const Elevator& elevator, const QDate& today);
bool periodicMaintenanceDoneThisMonth(const Elevator& elevator, const QDate& today);

using ::ColouredText;
ColouredText maintenanceStatus(const Elevator& elevator, const QDate& today);
ColouredText periodicMaintenanceStatus(const Elevator& elevator, const QDate& today);

QString buildingInfo(const Elevator& elevator, const std::optional<Building>& building);
// The name, or "Blok 1 Asansör 1" when it is empty.
QString elevatorName(const Elevator& elevator);
// The elevator code, else the id.
QString elevatorCode(const Elevator& elevator);
// "1234.50 TL"
QString amount(double lira);

} // namespace ElevatorDetailRules
