#pragma once

#include "documents/technician_report_workbook.h"
#include "models/technician_monthly_report.h"

#include <QDateTime>
#include <QList>

class BrandDialog;
class QWidget;

// The body of the technician report screen: the prompt, the monthly cards or
// the yearly sections, in the small-screen or the desktop arrangement, and
// the two dialogs they open. It only formats what the screen holds.
namespace TechnicianReportContent {

struct Input {
    bool desktop = false;
    bool yearly = false;
    QDateTime selected;
    QList<TechnicianMonthlyReport> reports;
    ReportsByTechnician yearlyGroups;
};

QWidget* build(const Input& input);

// The replaced parts of the report's month, over `context`.
void showReplacedParts(const TechnicianMonthlyReport& report, QWidget* context);
// A technician's reports of the year month by month (a copy sorted by month).
BrandDialog* showYearlyBreakdown(const QString& technician, const QList<TechnicianMonthlyReport>& reports, int year,
                                 QWidget* context);

} // namespace TechnicianReportContent
