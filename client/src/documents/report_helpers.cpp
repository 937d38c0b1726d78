/*
 * Turns raw report figures and JSON entries into the texts, sums and orderings that report
 * documents print. Amounts pass through amount2, which rounds on decimal digits, and money puts
 * the currency sign in front of its result. List entries are read through the Json helpers, and
 * the readers here supply the fallback for an absent value. ReportTotals sums a run of reports and
 * leans on the small per-report readers, which count a missing parts summary as zero.
 */
#include "documents/report_helpers.h"

#include "utils/json_strict.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ReportHelpers {

QString monthName(qint64 month)
{
    static const char* const names[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
    // The check must come before the lookup, since the array has no bounds check of its own: 12
    // reads index 11, while 0 or 13 would read outside it.
    if (month < 1 || month > 12)
        throw std::out_of_range("RangeError: month " + std::to_string(month) + " is not between 1 and 12");
    return QString::fromUtf8(names[month - 1]);
}

QString offSeasonPolicyText(const std::optional<QString>& policy)
{
    // An empty optional compares unequal to any string, so it needs no test of its own and falls
    // through to the last return.
    if (policy == QStringLiteral("discount"))
        return QStringLiteral("İndirimli");
    if (policy == QStringLiteral("none"))
        return QStringLiteral("Ücretsiz");
    return QStringLiteral("Tam Ücret");
}

QString amount2(double amount)
{
    // Round on the exact decimal expansion of the double, so that a value
    // like 12.125 (exact in binary) rounds up and 1.005 (just below) does not.
    char digits[400];
    // The sign is dropped here and put back at the end, so halves round away from zero on both
    // sides. The largest double has 309 digits before the point; with the point and 60 decimals it
    // still fits the 400 characters.
    std::snprintf(digits, sizeof digits, "%.60f", std::fabs(amount));
    QString text = QString::fromLatin1(digits);
    const qsizetype point = text.indexOf('.');
    QString whole = text.left(point);
    QString fraction = text.mid(point + 1, 2);
    // The third decimal alone decides. 12.125 splits into "12", "12" and a 5, so it goes up; 1.005
    // is held as 1.00499..., so its third decimal is 4 and it stays 1.00.
    const bool up = text.size() > point + 3 && text[point + 3] >= '5';
    QString all = whole + fraction;
    if (up) {
        qsizetype i = all.size() - 1;
        // Adds one to the last digit and carries through nines: 0.996 is held as "099" and becomes
        // "100", which prints as 1.00.
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit: 99.999 has turned "9999" into "0000", and the
        // leading 1 makes it 100.00.
        if (i < 0)
            all.prepend('1');
    }
    // An amount that rounds to zero loses its minus, so -0.004 prints as 0.00.
    const bool negative = amount < 0 && all.count('0') != all.size();
    return (negative ? QStringLiteral("-") : QString()) + all.left(all.size() - 2) + '.' + all.right(2);
}

// A minus comes after the currency sign: -5 gives "₺-5.00".
QString money(double amount)
{
    return QStringLiteral("₺") + amount2(amount);
}

bool monthBefore(const TechnicianMonthlyReport& a, const TechnicianMonthlyReport& b)
{
    return a.reportMonth < b.reportMonth;
}

bool periodBefore(const TechnicianMonthlyReport& a, const TechnicianMonthlyReport& b)
{
    return a.reportYear != b.reportYear ? a.reportYear < b.reportYear : a.reportMonth < b.reportMonth;
}

// The list is taken by value, so the caller's order stays as it was. The stable sort keeps reports
// of equal month in the order they came in, which matters when the list spans several years.
QList<TechnicianMonthlyReport> sortedByMonth(QList<TechnicianMonthlyReport> reports)
{
    std::stable_sort(reports.begin(), reports.end(), monthBefore);
    return reports;
}

QList<TechnicianMonthlyReport> sortedByPeriod(QList<TechnicianMonthlyReport> reports)
{
    std::stable_sort(reports.begin(), reports.end(), periodBefore);
    return reports;
}

bool offSeasonRowBefore(const QJsonObject& a, const QJsonObject& b)
{
    // toInteger gives 0 for a missing or non-integer month, so such rows sort ahead of January.
    return a.value("month").toInteger() < b.value("month").toInteger();
}

QString removedBuildingLine(const QJsonObject& inactiveBuilding)
{
    return entryText(inactiveBuilding, "building_name", QStringLiteral("Bilinmeyen")) + QStringLiteral(": ")
        + entryText(inactiveBuilding, "deactivation_reason", QStringLiteral("Belirtilmemiş"));
}

qint64 reportMonth(const TechnicianMonthlyReport& report)
{
    return report.reportMonth;
}

bool isOfYear(const TechnicianMonthlyReport& report, qint64 year)
{
    return report.reportYear == year;
}

qint64 earliestMonthOfYear(const QList<TechnicianMonthlyReport>& reports, qint64 year)
{
    // With no report for the year the result stays 12, the same as for a year that has a December
    // report alone.
    qint64 earliest = 12;
    for (const TechnicianMonthlyReport& r : reports)
        if (isOfYear(r, year))
            earliest = std::min(earliest, reportMonth(r));
    return earliest;
}

QString entryText(const QJsonObject& entry, const char* key, const QString& fallback)
{
    return Json::optionalText(entry, key).value_or(fallback);
}

double entryNumber(const QJsonObject& entry, const char* key, double fallback)
{
    if (!Json::given(entry, key))
        return fallback;
    const QJsonValue v = entry.value(QLatin1String(key));
    if (!v.isDouble())
        Json::throwWrongKind(key, "number", v);
    return v.toDouble();
}

namespace {

std::optional<QDateTime> entryInstant(const QJsonObject& entry, const char* key)
{
    if (!Json::given(entry, key))
        return std::nullopt;
    // value() depends on the check above: on an empty optional it would throw
    // std::bad_optional_access and not one of the Json errors.
    return Json::parseIsoOrThrow(Json::optionalText(entry, key).value(), key);
}

} // namespace

QString entryDate(const QJsonObject& entry, const char* key, const QString& fallback)
{
    // the parser holds a stamp in the firm's zone, so its date is the firm's day,
    // whatever offset the database session wrote it with
    const std::optional<QDateTime> at = entryInstant(entry, key);
    return at ? at->date().toString(QStringLiteral("dd.MM.yyyy")) : fallback;
}

QString shortestNumber(double value)
{
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back to the same double,
    // and the fixed format rules out an exponent: 2.5 gives "2.5", while 3 gives "3" and needs the
    // ".0" added below.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString s = QString::fromLatin1(buffer, int(r.ptr - buffer));
    if (!s.contains('.'))
        s += QStringLiteral(".0");
    return s;
}

qint64 dataCount(const TechnicianMonthlyReport& report, const char* key)
{
    return Json::optionalInteger(report.reportData, key).value_or(0);
}

// More lenient than entryNumber: a value of another kind counts as 0 here and raises nothing.
double dataFee(const TechnicianMonthlyReport& report, const char* key)
{
    const QJsonValue v = report.reportData.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

qint64 partsUsed(const TechnicianMonthlyReport& r)
{
    const std::optional<MonthlyPartsSummary> p = r.monthlyPartsSummary();
    return p ? p->totalPartsUsed : 0;
}

double partsCost(const TechnicianMonthlyReport& r)
{
    const std::optional<MonthlyPartsSummary> p = r.monthlyPartsSummary();
    return p ? p->totalPartsCost : 0.0;
}

// Adds to the figures already held, so each group of reports needs a fresh object and each report
// must be passed once.
void ReportTotals::add(const TechnicianMonthlyReport& r)
{
    contracts += r.contractsCount();
    imports += r.importContractsCount();
    newFees += r.newContractsFee() + r.renewalContractsFee() + r.importContractsFee();
    periodFee += r.currentMonthlyFee();
    buildingsAdded += r.buildingsAdded();
    elevatorsAdded += r.elevatorsAdded();
    buildingsRemoved += r.buildingsRemoved();
    elevatorsRemoved += r.elevatorsRemoved();
    cancelled += r.cancelledMaintenanceFee();
    resolved += r.resolvedIssuesCount();
    parts += partsUsed(r);
    // The qualifier is needed because the member partsCost hides the function of that name inside
    // this struct.
    partsCost += ReportHelpers::partsCost(r);
    completed += dataCount(r, "completed_maintenances");
    total += dataCount(r, "total_maintenances");
}

} // namespace ReportHelpers
