#pragma once

#include "models/technician_monthly_report.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Monthly technician reports, computed and stored by the backend.
class ITechnicianReportService : public BaseService {
public:
    virtual QCoro::Task<void> generateMonthlyReports(int year, int month) = 0;
    virtual QCoro::Task<void> generateTechnicianMonthlyReport(QString technicianId, int year, int month) = 0;
    virtual QCoro::Task<void> generatePreviousMonthReports() = 0;
    virtual QCoro::Task<QList<TechnicianMonthlyReport>> getReportsByMonth(int year, int month) = 0;
    // None when there is none; a failure (also a report that cannot be read) is raised.
    virtual QCoro::Task<std::optional<TechnicianMonthlyReport>> getTechnicianReportByMonth(QString technicianId,
                                                                                           int year, int month) = 0;
    virtual QCoro::Task<QList<TechnicianMonthlyReport>> getTechnicianReports(QString technicianId) = 0;
    virtual QCoro::Task<std::optional<QDateTime>> getFirstReportDate() = 0;
    virtual QCoro::Task<std::optional<QDateTime>> getFirstContractDate() = 0;
    // The record of the last generation ({year, month, ...}); none when missing or unreadable.
    virtual QCoro::Task<std::optional<QJsonObject>> getLastReportGenerationInfo() = 0;
};
