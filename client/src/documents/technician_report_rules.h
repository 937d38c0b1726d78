#pragma once

#include "documents/technician_report_workbook.h"
#include "models/technician_monthly_report.h"
#include "models/user.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// What the technician report screen decides about periods, technicians and
// report figures, apart from its widgets.
namespace TechnicianReportRules {

// The activation date used when neither a contract nor a report gives one.
QDateTime defaultActivationDate();

// A month of a year; compared by year, then month.
struct YearMonth {
    int year = 0;
    int month = 0;
    static YearMonth of(const QDate& date) { return {date.year(), date.month()}; }
    static YearMonth of(const QDateTime& time) { return of(time.date()); }
    bool operator<(const YearMonth& other) const
    {
        return year < other.year || (year == other.year && month < other.month);
    }
    bool operator==(const YearMonth& other) const = default;
};

// The activation month itself is allowed; only earlier months lie before it.
bool liesBeforeActivation(YearMonth month, const QDateTime& activation);
bool liesAfter(YearMonth month, const QDate& today);
// Generation is for the current month only (the view does not matter).
bool canGenerate(const QDateTime& selected, const QDate& today);

// The shown period: a month (ending today in the current month) or a year
// starting at the earliest reported month of that year among `reports`.
struct DateRange {
    QDate start;
    QDate end;
};
DateRange dateRange(bool yearly, const QDateTime& selected, const QList<TechnicianMonthlyReport>& reports,
                    const QDate& today);
// "dd.MM.yyyy - dd.MM.yyyy"
QString periodText(const DateRange& range);

// "Ekim 2025"
QString monthTitle(int year, int month);
QString monthTitle(const QDateTime& time);
// "Ekim 2025 Teknisyen Raporu" / "2025 Yılı Teknisyen Raporu"
QString exportTitle(bool yearly, const QDateTime& selected);

// Active technicians first, each group by name in code-unit order.
QList<User> sortedTechnicians(QList<User> users);

// The years of the pickers: the activation year up to the current year.
QList<int> offeredYears(const QDateTime& activation, const QDate& today);

// A cell of the month grid: enabled unless after the current month or before the activation month.
bool monthCellEnabled(YearMonth month, const QDateTime& activation, const QDate& today);
// The picked month after a year is chosen in the month picker.
int monthAfterYearChoice(int year, int pickedMonth, const QDateTime& activation);
// The month the year picker gives for a year: the activation month in the activation year, else January.
int monthOfPickedYear(int year, const QDateTime& activation);

// The monthly reports of every technician grouped by technician name, keys
// in order of first appearance, each list in the order given.
ReportsByTechnician groupByTechnician(const QList<TechnicianMonthlyReport>& reports);
QList<TechnicianMonthlyReport> concatenated(const ReportsByTechnician& groups);

// Figures of report_data that never fail: a value that cannot be read counts as 0.
qint64 safeCount(const TechnicianMonthlyReport& report, qint64 (TechnicianMonthlyReport::*getter)() const);
double safeAmount(const TechnicianMonthlyReport& report, double (TechnicianMonthlyReport::*getter)() const);
// A monthly count: anything below 1 shows "0".
QString monthlyCount(qint64 value);
// "₺12.50"
QString amount(double value);
// completed/total, or "0/0" when total_maintenances is below 1.
QString periodicStatus(const TechnicianMonthlyReport& report);
// "<parts> adet, ₺<cost>" from the monthly parts summary (0 without one).
QString partsButtonText(const TechnicianMonthlyReport& report);
// "<building_name>: <deactivation_reason>" with the texts for absent values.
QString deactivationLine(const QJsonObject& entry);
bool showsDeactivations(const TechnicianMonthlyReport& report);

// One technician's year: the sums of the yearly section and the latest report.
struct YearTotals {
    qint64 contracts = 0, imports = 0, buildingsAdded = 0, elevatorsAdded = 0, buildingsRemoved = 0,
           elevatorsRemoved = 0, resolved = 0;
    double newFee = 0, periodFee = 0, cancelledFee = 0;
    std::optional<TechnicianMonthlyReport> latest; // the highest reportMonth
};
YearTotals yearTotals(const QList<TechnicianMonthlyReport>& reports);

} // namespace TechnicianReportRules
