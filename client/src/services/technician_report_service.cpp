/*
 * Passes report calls on to the backend and settles what a failure means to the caller. The public
 * methods are not coroutines themselves: they start the backend call and give its task to one of
 * three helpers, which wait for it and log a failure with the text supplied. succeeded turns the
 * outcome into true or false, orFallback replaces a failure by a given value, and orFailure lets
 * it through after logging. No result is kept between calls.
 */
#include "services/technician_report_service.h"

// The task and the log text are taken by value, so they live in this coroutine's frame while it is
// suspended and do not depend on the caller's temporaries.
QCoro::Task<bool> TechnicianReportService::succeeded(QCoro::Task<void> generation, QString failureLog)
{
    try {
        // An exception raised inside the backend coroutine is stored in its task and surfaces at
        // this wait, which is why the try surrounds the wait. Types not derived from
        // std::exception are not caught.
        co_await std::move(generation);
        co_return true;
    } catch (const std::exception& e) {
        logError(failureLog, e);
    }
    co_return false;
}

// T is deduced from both the task and the fallback, so the two must agree exactly. Being defined
// in this source file, the template can be instantiated by the methods below but not from other
// sources.
template <typename T>
QCoro::Task<T> TechnicianReportService::orFallback(QCoro::Task<T> read, T fallback, QString failureLog)
{
    try {
        co_return co_await std::move(read);
    } catch (const std::exception& e) {
        logError(failureLog, e);
    }
    // Reached only after a failure, since a successful read has already returned its value, even
    // an empty one.
    co_return fallback;
}

template <typename T>
QCoro::Task<T> TechnicianReportService::orFailure(QCoro::Task<T> read, QString failureLog)
{
    try {
        co_return co_await std::move(read);
    } catch (const std::exception& e) {
        logError(failureLog, e);
        // Rethrows the exception being handled, so the caller still sees its original type and
        // text.
        throw;
    }
}

QCoro::Task<bool> TechnicianReportService::generateMonthlyReports(int year, int month)
{
    return succeeded(m_backend.generateMonthlyReports(year, month), QStringLiteral("Error generating monthly reports"));
}

QCoro::Task<bool> TechnicianReportService::generateTechnicianMonthlyReport(QString technicianId, int year, int month)
{
    return succeeded(m_backend.generateTechnicianMonthlyReport(std::move(technicianId), year, month),
                     QStringLiteral("Error generating report for technician"));
}

QCoro::Task<bool> TechnicianReportService::generatePreviousMonthReports()
{
    return succeeded(m_backend.generatePreviousMonthReports(),
                     QStringLiteral("Error generating previous month reports"));
}

// A month without reports and a failed read both give an empty list here; fetchReportsByMonth
// keeps them apart.
QCoro::Task<QList<TechnicianMonthlyReport>> TechnicianReportService::getReportsByMonth(int year, int month)
{
    return orFallback(m_backend.getReportsByMonth(year, month), QList<TechnicianMonthlyReport>(),
                      QStringLiteral("Error fetching reports by month"));
}

QCoro::Task<std::optional<TechnicianMonthlyReport>> TechnicianReportService::getTechnicianReportByMonth(
    QString technicianId, int year, int month)
{
    // The empty optional is spelled out with its type: std::nullopt would deduce a different T
    // than the task does, and the call would not compile.
    return orFallback(m_backend.getTechnicianReportByMonth(std::move(technicianId), year, month),
                      std::optional<TechnicianMonthlyReport>(), QStringLiteral("Error fetching report for technician"));
}

QCoro::Task<QList<TechnicianMonthlyReport>> TechnicianReportService::getTechnicianReports(QString technicianId)
{
    return orFallback(m_backend.getTechnicianReports(std::move(technicianId)), QList<TechnicianMonthlyReport>(),
                      QStringLiteral("Error fetching technician reports"));
}

QCoro::Task<std::optional<QDateTime>> TechnicianReportService::getFirstReportDate()
{
    return orFallback(m_backend.getFirstReportDate(), std::optional<QDateTime>(),
                      QStringLiteral("Error fetching first report date"));
}

QCoro::Task<std::optional<QDateTime>> TechnicianReportService::getFirstContractDate()
{
    return orFallback(m_backend.getFirstContractDate(), std::optional<QDateTime>(),
                      QStringLiteral("Error fetching first contract date"));
}

QCoro::Task<std::optional<QJsonObject>> TechnicianReportService::getLastReportGenerationInfo()
{
    return orFallback(m_backend.getLastReportGenerationInfo(), std::optional<QJsonObject>(),
                      QStringLiteral("Error fetching last report generation info"));
}

// Makes the same backend call as getReportsByMonth and logs the same text, so the log line alone
// does not show which of the two was used.
QCoro::Task<QList<TechnicianMonthlyReport>> TechnicianReportService::fetchReportsByMonth(int year, int month)
{
    return orFailure(m_backend.getReportsByMonth(year, month), QStringLiteral("Error fetching reports by month"));
}

QCoro::Task<std::optional<TechnicianMonthlyReport>> TechnicianReportService::fetchTechnicianReportByMonth(
    QString technicianId, int year, int month)
{
    return orFailure(m_backend.getTechnicianReportByMonth(std::move(technicianId), year, month),
                     QStringLiteral("Error fetching report for technician"));
}

QCoro::Task<QList<TechnicianMonthlyReport>> TechnicianReportService::fetchTechnicianReports(QString technicianId)
{
    return orFailure(m_backend.getTechnicianReports(std::move(technicianId)),
                     QStringLiteral("Error fetching technician reports"));
}
