#pragma once

#include "models/contract.h"
#include "enums/user_role.h"
#include "models/elevator.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the contract details screen works out from a contract, its details
// map and the records it loads: figures, date and warranty texts, rows with
// their fallbacks, the elevator groups. No widgets and no backend here.
namespace ContractDetailsRules {

// What the screen offers for a contract: renew it, open its successor, nothing.
enum class ContractClass { renewable, superseded, closed };
ContractClass classOf(const Contract& contract);

// Whole numbers from loose values: reals and numeric texts rounded half away
// from zero, anything else 0.
int parseToInt(const QJsonValue& value);

// Whole days from now to then, the fraction cut toward zero.
qint64 wholeDaysBetween(const QDateTime& now, const QDateTime& then);
// The renewal gate's months left: days / 30 rounded half away from zero.
qint64 monthsLeft(qint64 daysLeft);
// The early-renewal question is asked for a contract that far from its end.
bool asksEarlyRenewal(const Contract& contract, const QDateTime& now);

// "Yönetici", "Teknisyen", "Site Müdürü".
QString roleLabel(UserRole role);
// created_by values of this length or shorter are names, not ids.
bool isCreatorId(const QString& createdBy);

// The status chip.
QColor statusColor(const Contract& contract);
QString statusIcon(const Contract& contract);

// "dd/MM/yyyy" of the start or end date from the details (newer shape first),
// else the contract's own.
QString startDateDisplay(const Contract& contract);
QString endDateDisplay(const Contract& contract);
// "Evet" / "Hayır".
QString vatIncludedDisplay(const Contract& contract);

// The fee one elevator carries under this contract. An elevator that has
// since passed to a later contract carries its share of this contract: its
// own fee in this contract's elevator list, else the base fee divided among
// the contract's elevators (elevatorCount, at least 1).
double historicalFee(const Contract& contract, const Elevator& elevator, int elevatorCount);
// Rules 1 and 2 of the total monthly fee (no backend): a value, or none when
// the backend's figures decide.
std::optional<double> totalFeeWithoutBackend(const Contract& contract);
// Rules 4 to 6 over the contract's elevators.
double totalFeeOfElevators(const Contract& contract, const QList<Elevator>& elevators);

// Warranty summary fallback, built from the contract's own flag.
QJsonObject fallbackWarrantySummary(const Contract& contract);
// One label and value row.
struct Row {
    QString label;
    QString value;
};
// The desktop warranty rows over a summary (empty summary: the flag's rows).
QList<Row> desktopWarrantyRows(const QJsonObject& summary, const Contract& contract, const QDateTime& now);
// The small-screen warranty rows over a summary.
QList<Row> mobileWarrantyRows(const QJsonObject& summary, const Contract& contract, const QDateTime& now);

// Customer and building rows from the loaded records (absent: none), with the
// contract's own values behind them.
QList<Row> customerRows(const std::optional<QJsonObject>& customer, const Contract& contract);
QList<Row> buildingRows(const std::optional<QJsonObject>& building, const Contract& contract, bool desktop);

// The special terms section: none when it is not shown, else its rows.
std::optional<QStringList> specialTerms(const Contract& contract);

// Elevators grouped by the block part of their label (before " Asansör").
QString groupKeyOf(const Elevator& elevator);
struct ElevatorGroup {
    QString key;
    QList<Elevator> elevators;
};
QList<ElevatorGroup> groupElevators(const QList<Elevator>& elevators);

// The warranty chip of an elevator's warranty end.
struct Chip {
    QString text;
    QColor color;
};
Chip warrantyChip(const QDateTime& end, const QDateTime& now, bool desktop);
QString translateElevatorType(const QString& type);
// The colour of a label colour's icon and fee text.
QColor labelTint(LabelColor color);

} // namespace ContractDetailsRules
