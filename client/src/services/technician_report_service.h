#pragma once

#include "services/interfaces/i_technician_report_service.h"

// The report facade for the screens: generations answer true or false, list
// reads an empty list and the other reads none when they fail.
class TechnicianReportService : public BaseService {
public:
    explicit TechnicianReportService(ITechnicianReportService& backend) : m_backend(backend) {}

    QCoro::Task<bool> generateMonthlyReports(int year, int month);
    QCoro::Task<bool> generateTechnicianMonthlyReport(QString technicianId, int year, int month);
    QCoro::Task<bool> generatePreviousMonthReports();
    QCoro::Task<QList<TechnicianMonthlyReport>> getReportsByMonth(int year, int month);
    QCoro::Task<std::optional<TechnicianMonthlyReport>> getTechnicianReportByMonth(QString technicianId, int year,
                                                                                   int month);
    QCoro::Task<QList<TechnicianMonthlyReport>> getTechnicianReports(QString technicianId);
    QCoro::Task<std::optional<QDateTime>> getFirstReportDate();
    QCoro::Task<std::optional<QDateTime>> getFirstContractDate();
    QCoro::Task<std::optional<QJsonObject>> getLastReportGenerationInfo();

    // The same reads for a screen that must tell a failing backend from "no
    // report": a failure is logged as above and reaches the caller.
    QCoro::Task<QList<TechnicianMonthlyReport>> fetchReportsByMonth(int year, int month);
    QCoro::Task<std::optional<TechnicianMonthlyReport>> fetchTechnicianReportByMonth(QString technicianId, int year,
                                                                                     int month);
    QCoro::Task<QList<TechnicianMonthlyReport>> fetchTechnicianReports(QString technicianId);

private:
    QCoro::Task<bool> succeeded(QCoro::Task<void> generation, QString failureLog);
    template <typename T>
    QCoro::Task<T> orFallback(QCoro::Task<T> read, T fallback, QString failureLog);
    template <typename T>
    QCoro::Task<T> orFailure(QCoro::Task<T> read, QString failureLog);

    ITechnicianReportService& m_backend;
};
