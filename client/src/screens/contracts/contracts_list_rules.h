#pragma once

#include "models/contract.h"
#include "utils/firm_time.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the contract lists narrow, order and show: free of views, so the
// rules are tested on their own.
namespace ContractsListRules {

enum class ContractStatusFilter { all, active, expired, cancelled, pendingSignatures, renewed };
enum class WarrantyFilter { all, hasWarranty, noWarranty };
enum class ContractSort { title, documentNumber, customerName, buildingName, startDate, endDate, monthlyFee, createdAt };

struct Filters {
    QString search;
    ContractStatusFilter status = ContractStatusFilter::all;
    WarrantyFilter warranty = WarrantyFilter::all;
    ContractSort sort = ContractSort::createdAt;
    bool ascending = false;
};

// Every value in its order with its saved name.
QList<std::pair<ContractStatusFilter, QString>> statusNames();
QList<std::pair<WarrantyFilter, QString>> warrantyNames();
QList<std::pair<ContractSort, QString>> sortNames();
QString label(ContractStatusFilter value);
QString label(WarrantyFilter value);
QString label(ContractSort value);

bool passes(const Contract& contract, const Filters& filters);
// The contracts that pass, sorted; the list given is left as it is.
QList<Contract> filterAndSort(const QList<Contract>& contracts, const Filters& filters);
// Search, status and warranty each count one; the sort never does.
int activeFilterCount(const Filters& filters);

// A building manager's own list: status text "all" or an exact status, and the
// search in title, document number and building name.
QList<Contract> customerContracts(const QList<Contract>& contracts, const QString& status, const QString& search);

// The warranty line of a small-screen card. Empty: not computed (or failed).
struct WarrantyInfo {
    bool empty = true;
    bool hasWarranty = false;
    // A contract-wide warranty whose end has passed.
    bool isExpired = false;
    QString text;
    std::optional<int> totalElevators;
    std::optional<int> elevatorsWithWarranty;
};
// `screen` names the screen in the line logged when it cannot be worked out.
WarrantyInfo warrantyInfo(const Contract& contract, const QDateTime& now,
                          const QString& screen = QStringLiteral("ContractsListScreen"));

// The colour of a small-screen card (icon, chip, arrow) and its status icon.
QColor cardColor(const Contract& contract, const QDateTime& now);
QString cardIcon(const Contract& contract, const QDateTime& now);
// The status colour of the desktop rows and cards and of a building manager's
// cards: green while active, red once expired (by status or by its end date,
// so an "active" contract past its end is red), grey otherwise.
QColor statusColor(const Contract& contract, const QDateTime& now = FirmTime::now());

QString tableDate(const QDateTime& date);  // dd/MM/yyyy
QString cardDate(const QDateTime& date);   // dd.MM.yyyy
QString fee(double lira);                  // "₺1500.00"

} // namespace ContractsListRules
