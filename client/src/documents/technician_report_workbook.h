#pragma once

#include "models/technician_monthly_report.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Technician name to that technician's reports of the year, in insertion order.
using ReportsByTechnician = QList<QPair<QString, QList<TechnicianMonthlyReport>>>;

// The monthly and yearly technician report as one .xlsx workbook.
namespace TechnicianReportWorkbook {

// "<title, blanks as _>_<dd_MM_yyyy>.xlsx", cleaned.
QString fileName(const QString& title, const QDate& today);

// The workbook's bytes. Raises on a value of the wrong kind, a month outside
// 1 to 12 or a failure to encode.
QByteArray build(bool yearly, const QList<TechnicianMonthlyReport>& reports, const ReportsByTechnician& yearlyMap);

// Builds the workbook and saves it where the user chooses ("Excel Dosyasını
// Kaydet", xlsx only). The saved path, or none when the dialog was cancelled
// (nothing is written then). Failures reach the caller.
QCoro::Task<std::optional<QString>> exportTechnicianReports(bool yearly, QList<TechnicianMonthlyReport> reports,
                                                            QString title, ReportsByTechnician yearlyMap,
                                                            ClockFn clock = systemClock());

// A worksheet name Excel accepts: the characters [ ] : * ? / \ become "_",
// apostrophes at both ends go, an empty name becomes "Teknisyen", and a name
// longer than 31 characters keeps its first 28 followed by "...".
QString sheetName(const QString& name);

} // namespace TechnicianReportWorkbook
