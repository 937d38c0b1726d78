#pragma once

#include "models/customer.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

enum class CustomerSort { nameAsc, nameDesc, dateAsc, dateDesc, elevatorCount };
enum class CustomerStatusFilter { all, active, inactive };

// What the customer list narrows, orders, shows and exports: free of views,
// so the rules are tested on their own.
namespace CustomerListRules {

struct Filters {
    QString search;
    std::optional<QString> district;
    CustomerSort sortBy = CustomerSort::nameAsc;
    CustomerStatusFilter status = CustomerStatusFilter::active;
    bool ascending = true;
};

QList<std::pair<CustomerSort, QString>> sortNames();
QList<std::pair<CustomerStatusFilter, QString>> statusNames();
QString label(CustomerSort sort);
QString label(CustomerStatusFilter status);

QList<Customer> filterAndSort(const QList<Customer>& customers, const Filters& filters);
// Sorted by code units, the empty district included.
QStringList districtsOf(const QList<Customer>& customers);
// The status of the filter, the search and the district (0-3).
int activeFilterCount(const Filters& filters);

bool isActive(const Customer& c);
QString statusText(const Customer& c);
QColor statusColor(const Customer& c);
int elevatorCount(const Customer& c);
// The distinct districts of the buildings, in the order first met.
QStringList districts(const Customer& c);
QString districtText(const Customer& c);
// "-" for no address and for a display address made of the phone.
QString emailCell(const QString& email);
// The district of the first building, "Bilinmiyor" without buildings.
QString groupKey(const Customer& c);

// Exports.
QString filterInfo(const Filters& filters);
QString fileStem(const QString& filterInfo, const QDate& today);
QStringList excelHeaders();
QStringList excelRow(const Customer& c);
QStringList pdfHeaders();
QMap<int, double> pdfColumnWidths();
QStringList pdfRow(const Customer& c);
QString pdfTitle(const QString& filterInfo);
QStringList pdfSummary(const QList<Customer>& customers, const QString& filterInfo, const QDateTime& now);

} // namespace CustomerListRules
