#pragma once

#include "documents/report_pdf_flow.h"
#include "documents/technician_report_workbook.h"
#include "models/technician_monthly_report.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The monthly and yearly technician performance report as a PDF: a cover
// page, six landscape sections and, in the yearly report, one month-by-month
// section per technician.
namespace TechnicianReportPdf {

struct Table {
    QList<ReportFlow::Column> columns;
    QList<QStringList> rows;
    QString emptyMessage; // detail tables: shown instead of a table without rows
};

// Summary and breakdown tables.
Table monthlySummaryTable(const QList<TechnicianMonthlyReport>& reports);
Table yearlySummaryTable(const ReportsByTechnician& byTechnician);
Table technicianMonthlyBreakdown(const QList<TechnicianMonthlyReport>& reports);

// Detail tables, without their "No" column (the compact table adds it).
Table addedEntitiesTable(const QList<TechnicianMonthlyReport>& reports);
Table contractsTable(const QList<TechnicianMonthlyReport>& reports);
Table cancelledTable(const QList<TechnicianMonthlyReport>& reports);
Table issuesTable(const QList<TechnicianMonthlyReport>& reports);
Table offSeasonElevatorsTable(const QList<TechnicianMonthlyReport>& reports, bool isYearlyView = false);

// The "RAPOR ÖZETİ" block, line by line.
struct SummaryLine {
    enum Kind { Title, Period, Paragraph, Rule, Note } kind;
    double gapBefore;
    QString text;
};
QList<SummaryLine> reportSummaryText(bool yearly, qint64 year, const QList<TechnicianMonthlyReport>& reports,
                                     std::optional<qint64> reportMonth, const QDate& today);

// "<title, blanks as _>_<dd_MM_yyyy>.pdf"
QString fileName(const QString& title, const QDate& today);

// The document's bytes. Raises on a value of the wrong kind, an unreadable
// date or a month outside 1 to 12; a missing font fails too, a missing logo not.
QByteArray build(const QString& periodText, bool yearly, const QList<TechnicianMonthlyReport>& reports,
                 const QString& title, const ReportsByTechnician& byTechnician, const QDateTime& now);

// Builds and saves the document: the save dialog "Dosyayı kaydet" (pdf); when
// it is cancelled, the documents folder's "Downloads". The written path.
QCoro::Task<QString> exportTechnicianReports(QString periodText, bool yearly, QList<TechnicianMonthlyReport> reports,
                                             QString title, ReportsByTechnician byTechnician,
                                             ClockFn clock = systemClock());

} // namespace TechnicianReportPdf
