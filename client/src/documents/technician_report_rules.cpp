/*
 * Works out the periods, picker limits, ordering and figure texts of the technician report. The
 * period functions reduce dates to YearMonth and compare those, so the day and the time of day
 * play no part in them. Figures are read through safeCount, safeAmount or reportRulesDataInt,
 * which turn an unreadable value into 0, and yearTotals builds its sums on the first two. No
 * function here keeps state; each result depends on the arguments alone, which is why today's date
 * is passed in.
 */
#include "documents/technician_report_rules.h"

#include "documents/report_helpers.h"
#include "utils/firm_time.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <exception>

namespace TechnicianReportRules {

QDateTime defaultActivationDate()
{
    return FirmTime::wallTime(QDate(2025, 10, 1), QTime(0, 0));
}

bool liesBeforeActivation(YearMonth month, const QDateTime& activation)
{
    return month < YearMonth::of(activation);
}

bool liesAfter(YearMonth month, const QDate& today)
{
    return YearMonth::of(today) < month;
}

bool canGenerate(const QDateTime& selected, const QDate& today)
{
    return YearMonth::of(selected) == YearMonth::of(today);
}

// A past month runs to its last day, so February 2025 gives 01.02.2025 to 28.02.2025, while the
// current month stops at today. In the yearly view, reports for months 10 and 11 of 2025 give
// 01.10.2025 to 05.12.2025 when today is 5 December 2025, and an end of 31.12.2025 once today lies
// in another year.
DateRange dateRange(bool yearly, const QDateTime& selected, const QList<TechnicianMonthlyReport>& reports,
                    const QDate& today)
{
    const int year = selected.date().year();
    if (!yearly) {
        const QDate start(year, selected.date().month(), 1);
        const bool current = YearMonth::of(start) == YearMonth::of(today);
        return {start, current ? today : QDate(year, start.month(), start.daysInMonth())};
    }
    // 0 means that no month was found yet; months outside 1 to 12 are skipped so that the QDate
    // below stays valid. Without a match the year starts in January.
    int first = 0;
    for (const TechnicianMonthlyReport& r : reports)
        if (r.reportYear == year && r.reportMonth >= 1 && r.reportMonth <= 12 && (first == 0 || r.reportMonth < first))
            first = int(r.reportMonth);
    const QDate start(year, first == 0 ? 1 : first, 1);
    return {start, year == today.year() ? today : QDate(year, 12, 31)};
}

QString periodText(const DateRange& range)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return range.start.toString(format) + QStringLiteral(" - ") + range.end.toString(format);
}

QString monthTitle(int year, int month)
{
    return ReportHelpers::monthName(month) + QLatin1Char(' ') + QString::number(year);
}

QString monthTitle(const QDateTime& time)
{
    return monthTitle(time.date().year(), time.date().month());
}

QString exportTitle(bool yearly, const QDateTime& selected)
{
    if (yearly)
        return QString::number(selected.date().year()) + QStringLiteral(" Yılı Teknisyen Raporu");
    return monthTitle(selected) + QStringLiteral(" Teknisyen Raporu");
}

// Works on its own copy of the list. Comparing code units puts a name starting with "Ç" after one
// starting with "Z", and the stable sort keeps equal names in the order given.
QList<User> sortedTechnicians(QList<User> users)
{
    std::stable_sort(users.begin(), users.end(), [](const User& a, const User& b) {
        if (a.isActive != b.isActive)
            return a.isActive;
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return users;
}

// The list is empty when the activation year lies after today's year.
QList<int> offeredYears(const QDateTime& activation, const QDate& today)
{
    QList<int> years;
    for (int y = activation.date().year(); y <= today.year(); ++y)
        years.append(y);
    return years;
}

bool monthCellEnabled(YearMonth month, const QDateTime& activation, const QDate& today)
{
    return !liesAfter(month, today) && !liesBeforeActivation(month, activation);
}

// Moves the month only forward, and only in the activation year. With activation in October 2025,
// month 3 becomes 10 for 2025, month 11 stays 11, and month 3 stays 3 for 2026.
int monthAfterYearChoice(int year, int pickedMonth, const QDateTime& activation)
{
    if (year == activation.date().year() && pickedMonth < activation.date().month())
        return activation.date().month();
    return pickedMonth;
}

int monthOfPickedYear(int year, const QDateTime& activation)
{
    return year == activation.date().year() ? activation.date().month() : 1;
}

// The name is the whole key, so reports with equal names share a group. Reports of A, B, A become
// A with the first and third report, then B with the second. A list of pairs is searched instead
// of using a map because a map would not keep the order of first appearance.
ReportsByTechnician groupByTechnician(const QList<TechnicianMonthlyReport>& reports)
{
    ReportsByTechnician groups;
    for (const TechnicianMonthlyReport& report : reports) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.first == report.technicianName; });
        if (it == groups.end())
            groups.append({report.technicianName, {report}});
        else
            it->second.append(report);
    }
    return groups;
}

// Goes group by group, so after groupByTechnician the reports come out by technician and not in
// their earlier mixed order.
QList<TechnicianMonthlyReport> concatenated(const ReportsByTechnician& groups)
{
    QList<TechnicianMonthlyReport> all;
    for (const auto& group : groups)
        all.append(group.second);
    return all;
}

// The getter is passed as a member pointer so that one catch serves each count; an exception not
// derived from std::exception still gets through.
qint64 safeCount(const TechnicianMonthlyReport& report, qint64 (TechnicianMonthlyReport::*getter)() const)
{
    try {
        return (report.*getter)();
    } catch (const std::exception&) {
        return 0; // a figure of another kind is not shown as a number
    }
}

double safeAmount(const TechnicianMonthlyReport& report, double (TechnicianMonthlyReport::*getter)() const)
{
    try {
        return (report.*getter)();
    } catch (const std::exception&) {
        return 0;
    }
}

QString monthlyCount(qint64 value)
{
    return value < 1 ? QStringLiteral("0") : QString::number(value);
}

QString amount(double value)
{
    return ReportHelpers::money(value);
}

namespace {
// JSON numbers are doubles, so only a whole one is accepted: 3.0 gives 3, while 3.5, the text "3"
// and an absent key give 0.
qint64 reportRulesDataInt(const TechnicianMonthlyReport& report, const char* key)
{
    const QJsonValue v = report.reportData.value(QLatin1String(key));
    if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())))
        return qint64(v.toDouble());
    return 0;
}
} // namespace

// With a total of 12 and 9 completed this gives "9/12"; an unreadable completed count with the
// same total gives "0/12".
QString periodicStatus(const TechnicianMonthlyReport& report)
{
    const qint64 total = reportRulesDataInt(report, "total_maintenances");
    if (total < 1)
        return QStringLiteral("0/0");
    return QString::number(reportRulesDataInt(report, "completed_maintenances")) + QLatin1Char('/') +
           QString::number(total);
}

QString partsButtonText(const TechnicianMonthlyReport& report)
{
    qint64 parts = 0;
    double cost = 0;
    try {
        // Both figures keep their 0 when the summary is absent or reading it throws, so the text
        // is produced either way.
        if (const std::optional<MonthlyPartsSummary> summary = report.monthlyPartsSummary()) {
            parts = summary->totalPartsUsed;
            cost = summary->totalPartsCost;
        }
    } catch (const std::exception&) {
        // an unreadable summary counts as none
    }
    return QStringLiteral("%1 adet, ").arg(parts) + amount(cost);
}

// The fallback texts replace whatever is not a JSON string, null included; an empty string is kept
// as it is.
QString deactivationLine(const QJsonObject& entry)
{
    const QJsonValue name = entry.value(QLatin1String("building_name"));
    const QJsonValue reason = entry.value(QLatin1String("deactivation_reason"));
    return (name.isString() ? name.toString() : QStringLiteral("Bilinmeyen Yapı")) + QStringLiteral(": ") +
           (reason.isString() ? reason.toString() : QStringLiteral("Neden belirtilmemiş"));
}

// The count is tested first, so the list is not read when the count is 0 or unreadable.
bool showsDeactivations(const TechnicianMonthlyReport& report)
{
    return safeCount(report, &TechnicianMonthlyReport::buildingsRemoved) > 0 && !report.inactiveBuildings().isEmpty();
}

YearTotals yearTotals(const QList<TechnicianMonthlyReport>& reports)
{
    using R = TechnicianMonthlyReport;
    YearTotals t;
    for (const R& r : reports) {
        t.contracts += safeCount(r, &R::contractsCount);
        t.imports += safeCount(r, &R::importContractsCount);
        t.buildingsAdded += safeCount(r, &R::buildingsAdded);
        t.elevatorsAdded += safeCount(r, &R::elevatorsAdded);
        t.buildingsRemoved += safeCount(r, &R::buildingsRemoved);
        t.elevatorsRemoved += safeCount(r, &R::elevatorsRemoved);
        t.resolved += safeCount(r, &R::resolvedIssuesCount);
        t.newFee += safeAmount(r, &R::yearlyFee);
        t.cancelledFee += safeAmount(r, &R::cancelledMaintenanceFee);
        t.periodFee += safeAmount(r, &R::currentMonthlyFee);
    }
    // For an empty list the sums stay 0 and latest stays unset, so callers must test it before
    // use.
    if (!reports.isEmpty()) {
        QList<R> copy = reports;
        // Only the month is compared, so the list must belong to a single year. Of two reports for
        // the same month, the one given first becomes latest.
        std::stable_sort(copy.begin(), copy.end(), [](const R& a, const R& b) { return a.reportMonth > b.reportMonth; });
        t.latest = copy.first();
    }
    return t;
}

} // namespace TechnicianReportRules
