#pragma once

#include "services/interfaces/i_technician_report_service.h"

class BackendClient;
class EdgeFunctionService;

// Reports through the edge function report-operations and two procedures; the
// last generation's record from system_configurations.
class SupabaseTechnicianReportService : public ITechnicianReportService {
public:
    SupabaseTechnicianReportService(BackendClient& client, EdgeFunctionService& functions)
        : m_client(client), m_functions(functions)
    {
    }

    QCoro::Task<void> generateMonthlyReports(int year, int month) override;
    QCoro::Task<void> generateTechnicianMonthlyReport(QString technicianId, int year, int month) override;
    QCoro::Task<void> generatePreviousMonthReports() override;
    QCoro::Task<QList<TechnicianMonthlyReport>> getReportsByMonth(int year, int month) override;
    QCoro::Task<std::optional<TechnicianMonthlyReport>> getTechnicianReportByMonth(QString technicianId, int year,
                                                                                   int month) override;
    QCoro::Task<QList<TechnicianMonthlyReport>> getTechnicianReports(QString technicianId) override;
    QCoro::Task<std::optional<QDateTime>> getFirstReportDate() override;
    QCoro::Task<std::optional<QDateTime>> getFirstContractDate() override;
    QCoro::Task<std::optional<QJsonObject>> getLastReportGenerationInfo() override;

private:
    // A reply that counts as done: no error and success true; else throws
    // failurePrefix and the error, or the unsuccessful-result text.
    QCoro::Task<QJsonObject> succeeded(QString action, QJsonObject data, QString failurePrefix);
    static QList<TechnicianMonthlyReport> reportsOf(const QJsonValue& list);
    QCoro::Task<std::optional<QDateTime>> firstDate(QString action, QString key, QString failureLog);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
};
