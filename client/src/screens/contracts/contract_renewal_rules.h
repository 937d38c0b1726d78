#pragma once

#include "models/building.h"
#include "models/contract.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/elevator_technical_specs.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the renewal page works out from the contract, the building's
// elevators and what the user entered; no widgets, so tests read them as tables.
namespace ContractRenewalRules {

struct Period {
    QDateTime start;
    QDateTime end;
};
// Now when expired, else the day after the end; a year long; never starting
// later than two years ahead.
Period defaultPeriod(const Contract& contract, const QDateTime& now);
// A new start: the end stays unless it no longer lies after the start.
Period withStart(const Period& period, const QDateTime& start);

// "B Blok 2" of "B Blok 2 Asansör", else "Blok <position>".
QString blockNameOf(const Elevator& elevator, int position);
// The contract's fee shared over its elevator ids, for an elevator without its own.
double fallbackFee(const Contract& contract);
// One active elevator as the renewal carries it: its own type and warranty.
ElevatorTechnicalSpecs carriedSpecs(const Elevator& elevator, int position, const Contract& contract,
                                    const QDateTime& now);
// The active elevators, in the order received.
QList<ElevatorTechnicalSpecs> carriedElevators(const QList<Elevator>& elevators, const Contract& contract,
                                               const QDateTime& now);

// A fee as typed: Turkish ("1.250,50", "1250,5") or with a decimal point
// ("1500.0"); none for a text that is no amount (or is negative).
std::optional<double> parseFee(const QString& text);
// The fee text a field starts with ("1500.0").
QString feeText(double fee);
// The new fee of one elevator: its field, or the carried fee when the field is empty.
struct FeeEntry {
    QString elevatorId;
    QString text;
};
std::optional<double> individualFee(const ElevatorTechnicalSpecs& specs, const std::optional<QString>& typed);
// Sum of the individual fees; none when a field holds no amount.
std::optional<double> totalFee(const QList<ElevatorTechnicalSpecs>& specs, const QHash<QString, QString>& typed);

// What the page gathered, for the renewal's contract details.
struct Entries {
    QDateTime start;
    QDateTime end;
    QList<ElevatorTechnicalSpecs> elevators;
    QHash<QString, QString> typedFees;
    std::optional<QString> customerSignature;
    std::optional<QString> technicianSignature;
    QStringList specialTerms; // the three fields
};
QJsonObject elevatorMap(const ElevatorTechnicalSpecs& specs, double fee);
// A copy of the contract's details with "signatures", "elevatorInfo" and "contractInfo" set.
QJsonObject renewalDetails(const Contract& contract, const Entries& entries);

// The special terms the contract holds: "contractInfo" "specialTerms", else
// "contract_details" "specialTerms" "term1".."term3"; three texts.
QStringList storedSpecialTerms(const QJsonObject& details);

// The new fee with its change: "₺1.250,00 (+25.0%)".
QString feeWithChange(double newFee, double currentFee);
// "₺1.250,50": the program's Turkish amount behind the sign.
QString money(double value);
// A fee the review shows: "Ücretsiz" for none, else its money().
QString reviewFee(double value);

// The recorded customer / building map of the details ("customerInfo", else "customer").
QJsonObject recordedMap(const QJsonObject& details, const char* first, const char* second);
// The review step's building values, with their fallbacks.
struct BuildingValues {
    QString name;
    QString type;
    QString province;
    QString district;
    QString address;
    int numberOfBlocks = 0;
    QStringList blockNames;
};
BuildingValues buildingValues(const Contract& contract, const std::optional<Building>& loaded);
QString buildingTypeName(BuildingType type);

} // namespace ContractRenewalRules
