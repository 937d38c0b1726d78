#pragma once

#include "models/technician_monthly_report.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The small vocabulary that the technician report workbook, the report PDF
// and its summary text share, so that every document writes the same texts.
namespace ReportHelpers {

// "Ocak" … "Aralık"; a number outside 1 to 12 raises std::out_of_range.
QString monthName(qint64 month);

// "full" "Tam Ücret", "discount" "İndirimli", "none" "Ücretsiz"; anything else,
// none included, "Tam Ücret". Exact comparison.
QString offSeasonPolicyText(const std::optional<QString>& policy);

// "₺" directly followed by the amount with two decimals, a point and no
// grouping; an exact half rounds away from zero (12.125 gives ₺12.13).
QString money(double amount);
// The amount alone, as above without the sign ("12.13").
QString amount2(double amount);

// Ascending by reportMonth only (the year is not compared).
bool monthBefore(const TechnicianMonthlyReport& a, const TechnicianMonthlyReport& b);
// Ascending by reportYear, then reportMonth.
bool periodBefore(const TechnicianMonthlyReport& a, const TechnicianMonthlyReport& b);
QList<TechnicianMonthlyReport> sortedByMonth(QList<TechnicianMonthlyReport> reports);
QList<TechnicianMonthlyReport> sortedByPeriod(QList<TechnicianMonthlyReport> reports);

// Off-season rows of the workbook: maps holding a "month" integer.
bool offSeasonRowBefore(const QJsonObject& a, const QJsonObject& b);

// "<building_name or Bilinmeyen>: <deactivation_reason or Belirtilmemiş>".
QString removedBuildingLine(const QJsonObject& inactiveBuilding);

qint64 reportMonth(const TechnicianMonthlyReport& report);
bool isOfYear(const TechnicianMonthlyReport& report, qint64 year);
// Smallest reportMonth among the reports of the year, starting from 12.
qint64 earliestMonthOfYear(const QList<TechnicianMonthlyReport>& reports, qint64 year);

// Strict readers of report list entries: absent or null give the fallback;
// a value of another kind raises Json::JsonTypeError.
QString entryText(const QJsonObject& entry, const char* key, const QString& fallback);
double entryNumber(const QJsonObject& entry, const char* key, double fallback);
// A stored ISO-8601 time stamp as "dd.MM.yyyy", the firm's day of it (a text
// without an offset is the firm's wall time); the fallback when absent; an
// unreadable text raises Json::JsonFormatError.
QString entryDate(const QJsonObject& entry, const char* key, const QString& fallback);

// Shortest decimal text that reads back as the same value; a whole value keeps ".0".
QString shortestNumber(double value);

// A count or fee of report_data by key, for the keys that have no getter.
qint64 dataCount(const TechnicianMonthlyReport& report, const char* key);
double dataFee(const TechnicianMonthlyReport& report, const char* key);

// The monthly parts summary's part count and cost; 0 without a summary.
qint64 partsUsed(const TechnicianMonthlyReport& report);
double partsCost(const TechnicianMonthlyReport& report);

// A technician's figures summed over reports (the yearly rows and TOPLAM rows).
struct ReportTotals {
    qint64 contracts = 0, imports = 0, buildingsAdded = 0, elevatorsAdded = 0, buildingsRemoved = 0,
           elevatorsRemoved = 0, resolved = 0, parts = 0, completed = 0, total = 0;
    // new + renewal + import contract fees; the period's monthly fees; cancelled fees; parts cost
    double newFees = 0, periodFee = 0, cancelled = 0, partsCost = 0;

    void add(const TechnicianMonthlyReport& report);
};

} // namespace ReportHelpers
