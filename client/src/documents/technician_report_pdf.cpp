/*
 * Turns technician reports into a landscape PDF and saves it. exportTechnicianReports reads the
 * clock, lets build lay out the document and passes the bytes to PdfExport::downloadFile. build
 * takes plain text tables from the table functions and turns them into document items through
 * landscapeTable or compactTable, while reportSummaryText supplies the prose that summaryBlock
 * sets. Cells and columns are paired by position alone, so a column and its cell have to be added,
 * moved or removed together. The table functions work on their arguments and share no changing
 * state, so they can be called in any order.
 */
#include "documents/technician_report_pdf.h"

#include "documents/document_assets.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "documents/report_helpers.h"
#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace ReportHelpers;

namespace TechnicianReportPdf {

namespace {

// Fills the cover page and also colours the header text of the compact tables, so a change here
// shows in both places.
const QColor kBurgundy(0x80, 0x00, 0x20);

// Titles are narrow literals with Turkish letters, hence the explicit UTF-8 decoding. The width is
// a relative share; std::nullopt means tableItem passes no width for that column.
Column col(const char* title, std::optional<double> width, Qt::Alignment align = Qt::AlignHCenter)
{
    return Column{QString::fromUtf8(title), width, align};
}

// Gives "completed/total", optionally followed by a whole percentage with the sign in front, as
// Turkish writes it. With 7 of 8 the share is 87.5, which rounds to 88, so the text is "7/8
// (%88)". A total below 1 gives 0 percent instead of a division by zero.
QString ratio(qint64 completed, qint64 total, bool withPercent)
{
    QString text = QStringLiteral("%1/%2").arg(completed).arg(total);
    if (withPercent) {
        // In the format below, QString::arg has no escape for "%%": the first sign stays as text
        // and "%1" after it is replaced.
        const qint64 percent = total < 1 ? 0 : qint64(std::round(double(completed) * 100.0 / double(total)));
        text += QStringLiteral(" (%%1)").arg(percent);
    }
    return text;
}

// Shared by the monthly and the yearly summary, which both fill 21 cells per row in this order.
// Changing a column here means changing the row in both functions, because nothing checks that the
// cell count matches.
const QList<Column> kSummaryColumns{
    col("Teknisyen", 1.5, Qt::AlignLeft), col("Yeni", 0.6),        col("Import", 0.7, Qt::AlignRight),
    col("Y. Ücret", 1.0, Qt::AlignRight), col("D.T.Ü", 1.0),        col("E. Yapı", 0.7),
    col("E. Asn.", 0.7),                  col("Ç. Yapı", 0.7),      col("Ç. Asn.", 0.7, Qt::AlignRight),
    col("İptal", 0.9),                    col("Bakım", 1.2),        col("M", 0.4),
    col("Y", 0.4),                        col("S", 0.4),            col("K", 0.4),
    col("Arıza", 0.6),                    col("Parça", 0.6, Qt::AlignRight), col("Parça Ü.", 0.9, Qt::AlignRight),
    col("T. Yapı", 0.7),                  col("T. Asn.", 0.7, Qt::AlignRight), col("T. Ücret", 1.0)};

QString count(qint64 n)
{
    return QString::number(n);
}

// A count stored in a list entry (a whole JSON number), or the fallback text.
QString entryCount(const QJsonObject& e, const char* key, const QString& fallback)
{
    // This test has to come first: value() below needs a stored number, and an entry without the
    // key should show the caller's fallback text instead.
    if (!Json::given(e, key))
        return fallback;
    return QString::number(Json::optionalInteger(e, key).value());
}

QString dateOrDash(const QJsonObject& e, const char* key)
{
    return entryDate(e, key, QStringLiteral("-"));
}

} // namespace

// One row per report, in the order given and without merging, so two reports of the same
// technician give two rows. The maintenance ratio goes without a percentage here, unlike in the
// yearly summary.
Table monthlySummaryTable(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{kSummaryColumns, {}, {}};
    for (const TechnicianMonthlyReport& r : reports)
        t.rows.append({r.technicianName, count(r.contractsCount()), count(r.importContractsCount()),
                       money(r.yearlyFee()), money(r.currentMonthlyFee()), count(r.buildingsAdded()),
                       count(r.elevatorsAdded()), count(r.buildingsRemoved()), count(r.elevatorsRemoved()),
                       money(r.cancelledMaintenanceFee()),
                       ratio(dataCount(r, "completed_maintenances"), dataCount(r, "total_maintenances"), false),
                       count(r.blueElevatorsCount()), count(r.greenElevatorsCount()), count(r.yellowElevatorsCount()),
                       count(r.redElevatorsCount()), count(r.resolvedIssuesCount()), count(partsUsed(r)),
                       money(partsCost(r)), count(r.currentTotalBuildings()), count(r.currentTotalElevators()),
                       money(r.currentTotalMonthlyFee())});
    return t;
}

// One row per technician, mixing two kinds of figures. Activity such as contracts, fees, removals
// and repairs comes from the totals gathered over the whole list, while label colours and the
// current building, elevator and fee totals come from the latest report alone. Those are levels,
// not movements: 40 elevators in one month and 42 in the next must show as 42, not 82.
Table yearlySummaryTable(const ReportsByTechnician& byTechnician)
{
    Table t{kSummaryColumns, {}, {}};
    for (const auto& [name, list] : byTechnician) {
        const QList<TechnicianMonthlyReport> ordered = sortedByPeriod(list);
        ReportTotals s;
        for (const TechnicianMonthlyReport& r : list)
            s.add(r);
        // Points into the sorted copy, so that copy has to stay alive until the row is built. It
        // is null for a technician with an empty list, and the level cells then show 0 while the
        // row itself is kept.
        const TechnicianMonthlyReport* latest = ordered.isEmpty() ? nullptr : &ordered.last();
        t.rows.append({name, count(s.contracts), count(s.imports), money(s.newFees), money(s.periodFee),
                       count(s.buildingsAdded), count(s.elevatorsAdded), count(s.buildingsRemoved),
                       count(s.elevatorsRemoved), money(s.cancelled), ratio(s.completed, s.total, true),
                       count(latest ? latest->blueElevatorsCount() : 0), count(latest ? latest->greenElevatorsCount() : 0),
                       count(latest ? latest->yellowElevatorsCount() : 0), count(latest ? latest->redElevatorsCount() : 0),
                       count(s.resolved), count(s.parts), money(s.partsCost),
                       count(latest ? latest->currentTotalBuildings() : 0),
                       count(latest ? latest->currentTotalElevators() : 0),
                       money(latest ? latest->currentTotalMonthlyFee() : 0.0)});
    }
    return t;
}

// The months of one technician, one row per report in month order. Since the technician is named
// in the section heading, the row starts with the month. There are 18 columns: the three closing
// totals of the summary tables are left out, and the last column has no width of its own.
Table technicianMonthlyBreakdown(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{{col("Ay", 0.8),          col("Yeni Söz.", 0.8),  col("Import", 1.2, Qt::AlignRight),
             col("Yeni Ücret", 0.8, Qt::AlignRight), col("D.T.Ü", 0.8), col("Ekl. Yapı", 0.9),
             col("Ekl. Asn.", 0.8),   col("Çık. Yapı", 0.9),  col("Çık. Asn.", 1.2, Qt::AlignRight),
             col("İptal Ücret", 0.8), col("Bakım", 0.5),      col("M", 0.5),
             col("Y", 0.5),           col("S", 0.5),          col("K", 0.8),
             col("Arıza", 1.0),       col("Parça", 1.0, Qt::AlignRight), col("Parça Üc.", std::nullopt)},
            {},
            {}};
    for (const TechnicianMonthlyReport& r : sortedByMonth(reports))
        t.rows.append({monthName(r.reportMonth), count(r.contractsCount()), count(r.importContractsCount()),
                       money(r.yearlyFee()), money(r.currentMonthlyFee()), count(r.buildingsAdded()),
                       count(r.elevatorsAdded()), count(r.buildingsRemoved()), count(r.elevatorsRemoved()),
                       money(r.cancelledMaintenanceFee()),
                       ratio(dataCount(r, "completed_maintenances"), dataCount(r, "total_maintenances"), true),
                       count(r.blueElevatorsCount()), count(r.greenElevatorsCount()), count(r.yellowElevatorsCount()),
                       count(r.redElevatorsCount()), count(r.resolvedIssuesCount()), count(partsUsed(r)),
                       money(partsCost(r))});
    return t;
}

// Lists buildings and then elevators for each report. A building or elevator that appears in
// several monthly reports of a technician is listed once, with the values of the first report that
// has it, so the order of the reports decides which values are shown.
Table addedEntitiesTable(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{{col("Teknisyen", 1.2), col("Yapı Adı", 1.8), col("Varlık Tipi", 0.7), col("Asansör Kimlik", 1.5),
             col("Asansör Sayısı", 0.6), col("Aylık Ücret", 0.9), col("Eklenme Tarihi", 0.9)},
            {},
            QStringLiteral("Bu dönemde bakıma alınan yapı veya asansör bulunmamaktadır.")};
    // Lives across all reports, not per report, which is what removes repeats between months. The
    // "building_" and "elevator_" prefixes keep a building and an elevator with equal ids apart,
    // and the technician id lets the same building appear under two technicians.
    QSet<QString> seen;
    for (const TechnicianMonthlyReport& r : reports) {
        const QList<QJsonObject> contracts = r.contractBuildings();
        for (const QJsonObject& b : r.activeBuildings()) {
            const QString key = "building_" + r.technicianId + "_" + entryText(b, "building_id", {});
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const QString id = entryText(b, "building_id", {});
            const QString name = entryText(b, "building_name", QStringLiteral("-"));
            // Starting value, which a matching contract of the same report may replace below. A
            // building with a stored fee of 900 and a contract fee of 1200 is shown with 1200.
            double fee = entryNumber(b, "total_monthly_fee", 0);
            for (const QJsonObject& c : contracts)
                if (entryText(c, "building_id", {}) == id || entryText(c, "building_name", QStringLiteral("-")) == name) {
                    // The contract's fee wins when it is given, even if it is 0, in which case the
                    // fee cell becomes a dash.
                    if (Json::given(c, "total_maintenance_fee"))
                        fee = entryNumber(c, "total_maintenance_fee", 0);
                    // The first contract that matches by id or by name ends the search, also when
                    // it carries no fee; the building then keeps its own fee and later contracts
                    // are not looked at.
                    break;
                }
            // A building fee of zero or less is printed as a dash, whereas the elevator rows below
            // print their amount even when it is 0.
            t.rows.append({r.technicianName, name, QStringLiteral("Yapı"), entryText(b, "elevator_serials", "-"),
                           entryCount(b, "elevator_count", "0"), fee > 0 ? money(fee) : QStringLiteral("-"),
                           dateOrDash(b, "activation_date")});
        }
        for (const QJsonObject& e : r.activeElevators()) {
            const QString key = "elevator_" + r.technicianId + "_" + entryText(e, "elevator_id", {});
            if (seen.contains(key))
                continue;
            seen.insert(key);
            t.rows.append({r.technicianName, entryText(e, "building_name", "-"), QStringLiteral("Asansör"),
                           entryText(e, "elevator_serial", "-"), QStringLiteral("1"),
                           money(entryNumber(e, "monthly_fee", 0)), dateOrDash(e, "activation_date")});
        }
    }
    return t;
}

// Contracts made by technicians come first within each report, then the imported ones. Unlike the
// added and cancelled tables, nothing is filtered for repeats, so each contract entry becomes a
// row.
Table contractsTable(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{{col("Teknisyen", 1.0), col("Yapı Adı", 1.4), col("Tür", 1.2), col("Asansör", 0.5), col("Birim", 0.6),
             col("Toplam", 0.8), col("Oluşturma", 0.8), col("Başlangıç", 0.8), col("Bitiş", 0.8)},
            {},
            QStringLiteral("Bu dönemde oluşturulan sözleşme bulunmamaktadır.")};
    // Shared by both kinds of contract, so their cells stay in the same order; the caller decides
    // just the type text. It appends to the table captured by reference.
    const auto row = [&](const TechnicianMonthlyReport& r, const QJsonObject& c, const QString& type) {
        // A missing count is taken as one elevator, which makes the unit price equal to the total.
        const double n = entryNumber(c, "elevator_count", 1);
        const double total = entryNumber(c, "total_maintenance_fee", 0);
        // A stored count of 0 gives a unit price of 0 instead of a division by zero. The price is
        // rounded to whole lira for display: 1000 for 3 elevators shows "₺333", while the total
        // next to it is formatted from the unrounded 1000.
        const double unit = n > 0 ? total / n : 0;
        t.rows.append({r.technicianName, entryText(c, "building_name", "-"), type, QString::number(qint64(n)),
                       QStringLiteral("₺") + QString::number(std::round(unit), 'f', 0), money(total),
                       dateOrDash(c, "contract_created_at"), dateOrDash(c, "contract_start_date"),
                       dateOrDash(c, "contract_end_date")});
    };
    for (const TechnicianMonthlyReport& r : reports) {
        // Just the source "renewal" is labelled as a renewal; another value or a missing one
        // counts as a new contract.
        for (const QJsonObject& c : r.contractBuildings())
            row(r, c,
                entryText(c, "contract_source", {}) == QStringLiteral("renewal") ? QStringLiteral("Yenileme")
                                                                                  : QStringLiteral("Yeni"));
        for (const QJsonObject& c : r.importContracts()) {
            // The name in the brackets is taken from created_by_name, then from imported_by, and
            // finally falls back to "Yönetici".
            QString by = entryText(c, "created_by_name", {});
            if (!Json::given(c, "created_by_name"))
                by = entryText(c, "imported_by", QStringLiteral("Yönetici"));
            row(r, c, QStringLiteral("İmport (") + by + ')');
        }
    }
    return t;
}

// Built like the table of additions: buildings before elevators within a report, and one row per
// technician and entity over all reports, taken from the first report that lists it.
Table cancelledTable(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{{col("Teknisyen", 1.0), col("Yapı Adı", 1.5), col("Varlık Tipi", 0.6), col("Asansör Kimlik", 1.2),
             col("Asansör Sayısı", 0.5), col("Gerekçe", 1.8), col("Ücret", 0.7), col("İptal Tarihi", 0.8)},
            {},
            QStringLiteral("Bu dönemde bakımdan çıkarılan yapı veya asansör bulunmamaktadır.")};
    QSet<QString> seen;
    // Fallback for the reason column, for entries stored without a deactivation reason.
    const QString none = QStringLiteral("Belirtilmemiş");
    for (const TechnicianMonthlyReport& r : reports) {
        for (const QJsonObject& b : r.inactiveBuildings()) {
            const QString key = "building_" + r.technicianId + "_" + entryText(b, "building_id", {});
            if (seen.contains(key))
                continue;
            seen.insert(key);
            t.rows.append({r.technicianName, entryText(b, "building_name", "-"), QStringLiteral("Yapı"),
                           entryText(b, "elevator_serials", "-"), entryCount(b, "elevator_count", "0"),
                           entryText(b, "deactivation_reason", none), money(entryNumber(b, "total_monthly_fee", 0)),
                           dateOrDash(b, "deactivation_date")});
        }
        for (const QJsonObject& e : r.inactiveElevators()) {
            const QString key = "elevator_" + r.technicianId + "_" + entryText(e, "elevator_id", {});
            if (seen.contains(key))
                continue;
            seen.insert(key);
            t.rows.append({r.technicianName, entryText(e, "building_name", "-"), QStringLiteral("Asansör"),
                           entryText(e, "serial_number", "-"), QStringLiteral("1"),
                           entryText(e, "deactivation_reason", none), money(entryNumber(e, "monthly_fee", 0)),
                           dateOrDash(e, "deactivation_date")});
        }
    }
    return t;
}

// One row per repaired issue, with its replaced parts joined into a single cell as name, quantity
// and unit price. An issue with an empty parts list still gets a row, with a dash for the parts.
Table issuesTable(const QList<TechnicianMonthlyReport>& reports)
{
    Table t{{col("Teknisyen", 1.1), col("Yapı", 1.5), col("Asansör", 1.0), col("Arıza", 1.8),
             col("Değiştirilen Parçalar", 2.5), col("Ücret", 0.6), col("Toplam", 0.7), col("Çözüm Tarihi", 0.8)},
            {},
            QStringLiteral("Bu dönemde parça değişimi yapılan arıza kaydı bulunmamaktadır.")};
    for (const TechnicianMonthlyReport& r : reports)
        for (const ResolvedIssueWithParts& issue : r.resolvedIssuesWithParts()) {
            QStringList parts;
            double total = 0;
            bool anyFree = false;
            for (const ReplacedPartDetail& p : issue.parts) {
                // The three texts go into one arg call, which replaces all markers at once. With
                // chained calls, a part name that itself contains "%2" would be filled in by the
                // next value.
                parts << QStringLiteral("%1 (%2 × ₺%3)")
                             .arg(p.name, shortestNumber(p.quantity), QString::number(std::round(p.unitPrice), 'f', 0));
                // Sums the parts' own totals rather than quantity times the unit price, which is
                // rounded above for display.
                total += p.total;
                anyFree = anyFree || p.isFree;
            }
            // The fee column says "Ücretli" when the total is above zero and no part is marked
            // free. One free part is enough to label the whole row "Ücretsiz", while the total
            // beside it still includes the other parts.
            t.rows.append({r.technicianName, issue.buildingName.value_or(QStringLiteral("-")), issue.elevatorSerial,
                           issue.issueTitle, parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", ")),
                           !anyFree && total > 0 ? QStringLiteral("Ücretli") : QStringLiteral("Ücretsiz"), money(total),
                           issue.resolvedDate.date().toString(QStringLiteral("dd.MM.yyyy"))});
        }
    return t;
}

// The yearly view sorts the reports by month and puts a month column in front; the monthly view
// keeps the given order. Repeats are kept, so an elevator that is off season in three monthly
// reports has three rows, each with the fee calculated for that month.
Table offSeasonElevatorsTable(const QList<TechnicianMonthlyReport>& reports, bool isYearlyView)
{
    Table t{{col("Teknisyen", 1.2), col("Yapı", 1.5), col("Kimlik No", 1.2), col("Asansör", 1.0),
             col("Aylık Ücret", 0.8), col("Politika", 0.8), col("Sezon Ücreti", 0.8)},
            {},
            QStringLiteral("Bu dönemde sezon dışı asansör bulunmamaktadır.")};
    // Goes together with the prepend on the row below. Both depend on the same flag; doing one
    // without the other would shift each cell under the wrong title.
    if (isYearlyView)
        t.columns.prepend(col("Ay", 0.8));
    for (const TechnicianMonthlyReport& r : isYearlyView ? sortedByMonth(reports) : reports)
        for (const QJsonObject& e : r.offSeasonElevators()) {
            QStringList row{r.technicianName, entryText(e, "building_name", "-"), entryText(e, "serial_number", "-"),
                            entryText(e, "elevator_name", "-"), money(entryNumber(e, "monthly_fee", 0)),
                            offSeasonPolicyText(Json::optionalText(e, "off_season_fee_policy")),
                            money(entryNumber(e, "calculated_fee", 0))};
            if (isYearlyView)
                row.prepend(monthName(r.reportMonth));
            t.rows.append(row);
        }
    return t;
}

// Writes the summary as typed lines, each with a kind, the gap above it and its text; summaryBlock
// chooses the fonts. Keeping layout out of it means the wording and figures can be checked without
// drawing a PDF. The current day is passed in, since it decides where the period ends. Without a
// reportMonth, the month of that day is used.
QList<SummaryLine> reportSummaryText(bool yearly, qint64 year, const QList<TechnicianMonthlyReport>& reports,
                                     std::optional<qint64> reportMonth, const QDate& today)
{
    // Pads to two digits, so month 3 becomes "03" and matches the dd.MM.yyyy dates around it.
    const auto dm = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString todayText = today.toString(QStringLiteral("dd.MM.yyyy"));
    QString period;
    if (yearly) {
        // A yearly period starts with the first month that has data, or with January when there
        // are no reports. If that month is 3, the past year 2023 reads "01.03.2023 - 31.12.2023";
        // for the current year the end is today.
        const qint64 start = reports.isEmpty() ? 1 : earliestMonthOfYear(reports, year);
        period = QStringLiteral("01.%1.%2 - ").arg(dm(int(start))).arg(year)
                 + (year == today.year() ? todayText : QStringLiteral("31.12.%1").arg(year));
    } else {
        // A running month ends today, any other month on its last day. February 2024, seen later,
        // gives "01.02.2024 - 29.02.2024", because daysInMonth accounts for leap years. The
        // repeated markers in that format are filled by a single arg call each.
        const int m = int(reportMonth.value_or(today.month()));
        if (year == today.year() && m == today.month())
            period = QStringLiteral("01.%1.%2 - %3").arg(dm(m)).arg(year).arg(todayText);
        else
            period = QStringLiteral("01.%1.%2 - %3.%1.%2").arg(dm(m)).arg(year).arg(QDate(int(year), m, 1).daysInMonth());
    }

    // A set, because in a yearly report the same technician comes back with each month and should
    // be counted once.
    QSet<QString> technicians;
    qint64 offSeason = 0;
    double feeTotal = 0;
    for (const TechnicianMonthlyReport& r : reports) {
        technicians.insert(r.technicianId);
        // Adds list entries, not distinct elevators: one that is listed in three monthly reports
        // adds three.
        offSeason += r.offSeasonElevators().size();
        // The fee is summed over all reports, as money charged per period adds up over the months.
        // The building and elevator counts below are levels and need different handling.
        feeTotal += dataFee(r, "current_monthly_fee");
    }
    qint64 buildings = 0, elevators = 0;
    if (yearly) {
        // Keeps one report per technician, the latest by periodBefore, so the order of the input
        // does not matter. Adding up every month would count the same buildings up to twelve
        // times.
        QHash<QString, TechnicianMonthlyReport> latest;
        for (const TechnicianMonthlyReport& r : reports)
            if (!latest.contains(r.technicianId) || periodBefore(latest.value(r.technicianId), r))
                latest.insert(r.technicianId, r);
        for (const TechnicianMonthlyReport& r : latest) {
            buildings += r.currentTotalBuildings();
            elevators += r.currentTotalElevators();
        }
    } else {
        // Adds each report as it is and so relies on there being one report per technician for the
        // month; a second one would count that technician's buildings twice.
        for (const TechnicianMonthlyReport& r : reports) {
            buildings += r.currentTotalBuildings();
            elevators += r.currentTotalElevators();
        }
    }
    // Returns text because nearly all uses go straight into a sentence. The two maintenance counts
    // are parsed back to numbers below for the percentage.
    const auto sumCount = [&](const char* key) {
        qint64 s = 0;
        for (const TechnicianMonthlyReport& r : reports)
            s += dataCount(r, key);
        return QString::number(s);
    };
    const auto sumFee = [&](const char* key) {
        double s = 0;
        for (const TechnicianMonthlyReport& r : reports)
            s += dataFee(r, key);
        return amount2(s);
    };
    const qint64 completed = sumCount("completed_maintenances").toLongLong();
    const qint64 total = sumCount("total_maintenances").toLongLong();
    // One decimal here, while the tables round to whole numbers: 7 of 8 reads 87.5 in the prose
    // and 88 in a table. A total below 1 gives "0.0" in the same format.
    const QString percent = total < 1 ? QStringLiteral("0.0") : QString::number(double(completed) / double(total) * 100.0, 'f', 1);

    // The number after the kind is the gap in points above the line. Chained arg calls fill the
    // lowest remaining marker each time, so arguments must follow the marker numbers, not their
    // place in the sentence. "(%%3)" keeps its first sign and prints for example "(%87.5)".
    QList<SummaryLine> lines{
        {SummaryLine::Title, 0, QStringLiteral("RAPOR ÖZETİ")},
        {SummaryLine::Period, 8, QStringLiteral("Rapor Dönemi: ") + period},
        {SummaryLine::Paragraph, 12,
         QStringLiteral("Belirtilen tarihlerde dönemlik toplam bakım ücreti ₺%1'dir. Bakım döneminde olmayan "
                        "asansörlerin ücretleri dahil edilmemiştir.Güncel olarak sistemde aktif olarak kayıtlı %2 "
                        "teknisyen, %3 yapı ve %4 bulunmaktadır.")
             .arg(amount2(feeTotal)).arg(technicians.size()).arg(buildings).arg(elevators)},
        {SummaryLine::Paragraph, 8,
         QStringLiteral("• Yeni Sözleşmeler: Teknisyenler tarafından %1 adet yeni sözleşme imzalanmış (yeni "
                        "sözleşmelerin aylık toplam bakım ücreti ₺%2'dir), %3 adet sözleşme yenilemesi yapılmıştır "
                        "(yenilenen sözleşmelerin aylık toplam bakım ücreti ₺%4'dir). Yönetim tarafından %5 adet "
                        "sözleşme oluşturulmuş ve sisteme import edilmiştir (import edilen sözleşmelerin toplam bakım "
                        "ücreti ₺%6'dir).")
             .arg(sumCount("new_contracts_count"), sumFee("new_contracts_fee"), sumCount("renewal_contracts_count"),
                  sumFee("renewal_contracts_fee"), sumCount("import_contracts_count"), sumFee("import_contracts_fee"))},
        {SummaryLine::Paragraph, 4,
         QStringLiteral("• Bakıma Alınan: %1 adet yapı ve %2 asansör bakım kapsamına alınmıştır. Bu dönem içerisinde "
                        "sisteme dahil edilen yapı ve asansör sayısını göstermektedir. Bu asansörlerin toplam ücreti ₺%3.")
             .arg(sumCount("buildings_added"), sumCount("elevators_added"), sumFee("new_maintenance_fee"))},
        {SummaryLine::Paragraph, 4,
         QStringLiteral("• Bakımdan Çıkarılan: %1 adet yapı ve %2 asansör bakımdan çıkarılmıştır. Bu dönem içerisinde "
                        "sistemde kayıtlı olup pasif / inaktif duruma düşen yapı ve asansör sayısını göstermektedir. "
                        "Bakımdan çıkarılan asansörlerin toplam aylık ücreti ₺%3.")
             .arg(sumCount("buildings_removed"), sumCount("elevators_removed"), sumFee("cancelled_maintenance_fee"))},
        {SummaryLine::Paragraph, 4,
         QStringLiteral("• Periyodik Bakım: Bu dönemde bakım kapsamında olan mavi ve yeşil etiketli asansörlerin "
                        "%1/%2 bakım tamamlanmıştır (%%3). Sarı ve Kırmızı renkli etiketler bakım sayacına dahil "
                        "edilmemiştir.")
             .arg(completed).arg(total).arg(percent)},
        {SummaryLine::Paragraph, 4,
         QStringLiteral("• Arıza Giderme: Bu dönemde %1 arıza giderme işlemi yapılmıştır. %2 adet arıza ücretli olarak "
                        "giderilmiştir (₺%3 toplam ücret alınmıştır), %4 adet arıza ise ücretsiz giderilmiştir.")
             .arg(sumCount("resolved_issues_count"), sumCount("paid_issues_count"), sumFee("paid_issues_cost"),
                  sumCount("free_issues_count"))}};
    // Added just when there is something to report, and before the rule and the note, so that
    // those two still close the summary.
    if (offSeason > 0)
        lines.append({SummaryLine::Paragraph, 4,
                      yearly ? QStringLiteral("• Bakım Sezonu: Bu dönemde toplam %1 asansör bakım sezonu dışında "
                                              "kalmıştır. Bu asansörlere ait sezonluk ücretler politikalarına göre "
                                              "dönemlik toplam ücretlere yansıtılmıştır.")
                                   .arg(offSeason)
                             : QStringLiteral("• Bakım Sezonu: Bu dönemde %1 asansör bakım sezonu dışında kalmıştır. "
                                              "Bu asansörlere ait sezonluk ücret politikaları dönemlik toplam ücrete "
                                              "yansıtılmıştır.")
                                   .arg(offSeason)});
    lines.append({SummaryLine::Rule, 12, {}});
    lines.append({SummaryLine::Note, 0,
                  QStringLiteral("NOT: Bu verilerin teyit edilmesi gerekmektedir. Sistemde kayıtlı değerler üzerinden "
                                 "hesaplandığı için kaydedilmemiş işlemlerden dolayı fark olabilir. Ücretlere KDV "
                                 "dahil edilmemiştir.")});
    return lines;
}

// Replaces the spaces in the title by underscores and leaves other characters as they are. "Yıllık
// Rapor" on 5 March 2024 becomes "Yıllık_Rapor_05_03_2024.pdf".
QString fileName(const QString& title, const QDate& today)
{
    QString t = title;
    t.replace(' ', '_');
    return t + '_' + today.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".pdf");
}

namespace {

using Doc = LandscapeDocument;

// The flag is used twice, to pick the bold family and to ask the canvas for a bold font, so the
// two cannot drift apart.
QFont face(const PdfExport::Fonts& f, bool bold, double points) { return PdfCanvas::font(bold ? f.bold : f.regular, points, bold); }

// Relative widths and alignments by column index, as the landscape table takes them.
Doc::ItemPtr tableItem(QList<Column> columns, const QList<QStringList>& rows, const LandscapeTableStyle& style)
{
    QStringList headers;
    PdfExport::ColumnWidths widths;
    PdfExport::Alignments alignments;
    // Widths and alignments are keyed by column index, so an added leading column must already be
    // in the list when this runs. A column without a width is left out of the map rather than
    // entered as 0.
    for (int c = 0; c < columns.size(); ++c) {
        headers.append(columns[c].title);
        if (columns[c].width)
            widths.insert(c, *columns[c].width);
        alignments.insert(c, columns[c].alignment);
    }
    return Doc::table(headers, rows, widths, alignments, style);
}

// The summary and breakdown tables: the list PDFs' own table.
Doc::ItemPtr landscapeTable(const Table& t) { return tableItem(t.columns, t.rows, LandscapeTableStyle{}); }

// The small print form of a table, used for the detail sections. It adds a running number, aligns
// all columns left whatever the table asked for, and limits cells to two lines. A table without
// rows becomes a box with its own message, so the section is still present and says why it is
// empty.
QList<Doc::ItemPtr> compactTable(const Table& t, const PdfExport::Fonts& f)
{
    if (t.rows.isEmpty())
        return {Doc::messageBox(t.emptyMessage, face(f, false, 9), QColor(0xF5, 0xF5, 0xF5), 4, 12)};
    LandscapeTableStyle s;
    s.headerPoints = 7;
    s.cellPoints = 6;
    s.headerText = kBurgundy;
    s.headerFill = QColor(0xF5, 0xE6, 0xE9);
    s.grid = QColor(0xBD, 0xBD, 0xBD);
    s.padX = 4;
    s.headerPadY = 4;
    s.cellPadY = 3;
    s.cellMaxLines = 2;
    QList<Column> columns = t.columns;
    // Works on a copy of the columns, so the table passed in is unchanged. The matching cell is
    // put in front of each row below, counting from 1.
    columns.prepend(Column{QStringLiteral("No"), 0.4, Qt::AlignLeft});
    for (Column& c : columns)
        c.alignment = Qt::AlignLeft;
    QList<QStringList> rows;
    for (int i = 0; i < t.rows.size(); ++i)
        rows.append(QStringList{QString::number(i + 1)} + t.rows[i]);
    return {tableItem(columns, rows, s)};
}

QList<Doc::ItemPtr> sectionHeader(const QString& text, const PdfExport::Fonts& f)
{
    return {Doc::gap(16), Doc::text(text, face(f, true, 11)), Doc::gap(8)};
}

// Translates the line kinds into fonts and items, keeping their order. A gap of 0 adds no item,
// and a new kind needs its own case here, otherwise its gap would be drawn and its text dropped.
QList<Doc::ItemPtr> summaryBlock(const QList<SummaryLine>& lines, const PdfExport::Fonts& f)
{
    QList<Doc::ItemPtr> items;
    for (const SummaryLine& l : lines) {
        if (l.gapBefore > 0)
            items.append(Doc::gap(l.gapBefore));
        switch (l.kind) {
        case SummaryLine::Title:
            items.append(Doc::text(l.text, face(f, true, 14)));
            break;
        case SummaryLine::Period:
            items.append(Doc::text(l.text, face(f, true, 9)));
            break;
        case SummaryLine::Paragraph:
            items.append(Doc::text(l.text, face(f, false, 9)));
            break;
        case SummaryLine::Rule:
            items.append(Doc::rule(QColor(0xBD, 0xBD, 0xBD), 0.5));
            break;
        case SummaryLine::Note: // italic is drawn in the regular face: only two faces are embedded
            items.append(Doc::text(l.text, face(f, false, 8), QColor(97, 97, 97)));
            break;
        }
    }
    return items;
}

// Draws the cover in two passes over the same list: the first adds up gaps and line heights to
// centre the whole block vertically, the second draws it. An element that takes up space has to be
// counted in both passes, or the block moves off centre.
void drawCover(PdfCanvas& canvas, const PdfExport::Fonts& fonts, const QImage& logo, const QString& title,
               const QString& kind, const QString& periodText, const QString& created)
{
    const QSizeF size = canvas.pageSize();
    canvas.fillRect(QRectF(QPointF(0, 0), size), kBurgundy);
    QFont big = face(fonts, true, 28);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    struct Line {
        QString text;
        QFont font;
        double gapBefore;
    };
    // The first gap separates the title from the logo and is dropped when there is no logo. The
    // second leaves room for the rule: 20 points, 2 for the rule itself, and 20 more.
    const QList<Line> lines{{title.toUpper(), big, logo.isNull() ? 0.0 : 60.0},
                            {kind, face(fonts, false, 16), 20 + 2 + 20},
                            {QStringLiteral("Rapor Dönemi: ") + periodText, face(fonts, false, 14), 40},
                            {QStringLiteral("Oluşturulma Tarihi: ") + created, face(fonts, false, 12), 10},
                            {QStringLiteral("QORIN Asansör Bakım ve Takip Sistemi"), face(fonts, false, 10), 80}};
    QSizeF logoSize;
    // Fits the logo into 500 by 250 points and keeps its proportions, so a square image becomes
    // 250 by 250. Smaller images are enlarged as well.
    if (!logo.isNull())
        logoSize = QSizeF(logo.size()).scaled(500, 250, Qt::KeepAspectRatio);
    double height = logoSize.height();
    for (const Line& l : lines)
        height += l.gapBefore + canvas.lineHeight(l.font);
    double y = (size.height() - height) / 2;
    if (!logo.isNull()) {
        canvas.drawImageFit(QRectF((size.width() - logoSize.width()) / 2, y, logoSize.width(), logoSize.height()), logo);
        y += logoSize.height();
    }
    for (int i = 0; i < lines.size(); ++i) {
        y += lines[i].gapBefore;
        // By now y already includes the 42-point gap, so going back 22 places the 2-point rule 20
        // below the title and leaves 20 above the kind.
        if (i == 1) // the white rule between the title and the kind
            canvas.fillRect(QRectF((size.width() - 300) / 2, y - 22, 300, 2), Qt::white);
        const double h = canvas.lineHeight(lines[i].font);
        canvas.drawText(QRectF(0, y, size.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, lines[i].font, Qt::white,
                        lines[i].text);
        y += h;
    }
}

} // namespace

// Assembles the document: cover, summary, five detail sections and, for a yearly report, one
// monthly breakdown per technician. The reports feed the details and the prose; the grouping by
// technician feeds the yearly summary table and the breakdowns, so both arguments should describe
// the same data.
QByteArray build(const QString& periodText, bool yearly, const QList<TechnicianMonthlyReport>& reports,
                 const QString& title, const ReportsByTechnician& byTechnician, const QDateTime& now)
{
    const PdfExport::Fonts fonts = PdfExport::loadFonts();
    QImage logo(DocumentAssets::path(QStringLiteral("assets/images/logo-bgsiz.png")));
    // A missing logo is logged and does not stop the export; drawCover closes the space when the
    // image is null.
    if (logo.isNull())
        Logger::error(QStringLiteral("Error loading logo"), QStringLiteral("assets/images/logo-bgsiz.png okunamadı"));
    const QString kind = yearly ? QStringLiteral("Yıllık Teknisyen Performans Raporu")
                                : QStringLiteral("Aylık Teknisyen Performans Raporu");
    const QString created = now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));

    Doc doc;
    doc.fonts = fonts;
    doc.margin = 20;
    doc.footerLines = {QStringLiteral("Rapor Dönemi: ") + periodText, QStringLiteral("Oluşturulma Tarihi: ") + created};
    // Captures local variables by reference, so the document has to be rendered before this
    // function returns, as the last statement does.
    doc.cover = [&](PdfCanvas& canvas) { drawCover(canvas, fonts, logo, title, kind, periodText, created); };

    // The first report sets the year and month for the whole document, so a monthly call expects
    // reports of a single month. With no reports, the current date is used and the tables show
    // their empty messages.
    const qint64 year = reports.isEmpty() ? now.date().year() : reports.first().reportYear;
    const qint64 month = reports.isEmpty() ? now.date().month() : reports.first().reportMonth;
    QList<Doc::ItemPtr> summary{landscapeTable(yearly ? yearlySummaryTable(byTechnician) : monthlySummaryTable(reports)),
                                Doc::gap(20)};
    summary += summaryBlock(reportSummaryText(yearly, year, reports, yearly ? std::nullopt : std::optional(month),
                                              now.date()),
                            fonts);
    doc.sections.append({title, summary});
    // Gives the section its title and its visible heading separately, then adds the compact table.
    // The calls below fix the order of the detail sections.
    const auto detail = [&](const QString& suffix, const QString& heading, const Table& t) {
        doc.sections.append({title + suffix, sectionHeader(heading, fonts) + compactTable(t, fonts)});
    };
    detail(QStringLiteral(" - Bakıma Eklenenler"), QStringLiteral("BAKIMA EKLENENLER"), addedEntitiesTable(reports));
    detail(QStringLiteral(" - Sözleşme İşlemleri"), QStringLiteral("SÖZLEŞME İŞLEMLERİ"), contractsTable(reports));
    detail(QStringLiteral(" - Bakım Dışı / İptal"), QStringLiteral("BAKIM DIŞI / İPTAL EDİLEN"), cancelledTable(reports));
    detail(QStringLiteral(" - Arıza Giderme"), QStringLiteral("ARIZA GİDERME İŞLEMLERİ"), issuesTable(reports));
    detail(QStringLiteral(" - Sezon Dışı Asansörler"), QStringLiteral("SEZON DIŞI ASANSÖRLER"),
           offSeasonElevatorsTable(reports, yearly));
    // These come last and use the wider landscape table rather than the compact one, following the
    // order of the grouping.
    if (yearly)
        for (const auto& [name, list] : byTechnician)
            doc.sections.append({name + QStringLiteral(" - Aylık Detay"),
                                 sectionHeader(name + QStringLiteral(" - AYLIK DETAY"), fonts)
                                     + QList<Doc::ItemPtr>{landscapeTable(technicianMonthlyBreakdown(list))}});
    return doc.render(title);
}

// The arguments are taken by value because a coroutine can be suspended at the co_await, when
// references to a caller's temporaries might no longer be valid.
QCoro::Task<QString> exportTechnicianReports(QString periodText, bool yearly, QList<TechnicianMonthlyReport> reports,
                                             QString title, ReportsByTechnician byTechnician, ClockFn clock)
{
    // Read once, so the creation time printed in the document and the date in the file name agree
    // even when the export runs across midnight.
    const QDateTime now = clock();
    const QByteArray bytes = build(periodText, yearly, reports, title, byTechnician, now);
    ExportEnvironment env;
    env.clock = clock;
    const ExportOutcome outcome = co_await PdfExport::downloadFile(bytes, fileName(title, now.date()), env);
    // A failed save reaches the caller as an exception; for each other outcome, its path is
    // returned.
    if (outcome.failed())
        throw AppException(outcome.error);
    co_return outcome.path;
}

} // namespace TechnicianReportPdf
