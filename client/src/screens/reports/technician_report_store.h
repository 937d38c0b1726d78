#pragma once

#include "documents/technician_report_workbook.h"
#include "models/technician_monthly_report.h"
#include "models/user.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

class IUserService;
class TechnicianReportService;

// What the technician report shows and asks for: the chosen period (a month
// or a year) and technician, the activation date before which nothing is
// offered, the technicians, the loaded reports (a year's grouped by
// technician) and the generation of the current month's reports. The screen
// shows its messages (`told`).
class TechnicianReportStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kReloadDelayMs = 500;

    struct Deps {
        IUserService* users = nullptr;
        TechnicianReportService* reports = nullptr;
        ClockFn clock; // empty: the firm's time
    };

    explicit TechnicianReportStore(Deps deps, QObject* parent = nullptr);

    QDateTime now() const;
    QDate today() const;

    // A kept view's period and form, taken before the first load.
    void restore(const std::optional<QDateTime>& date, const std::optional<bool>& yearly);
    // The activation date, then the technicians; the period moved to the activation month when it lies before it.
    OwnedTask<void> loadData();
    // The reports of the chosen period and technician ("Getir").
    OwnedTask<void> loadReports();
    // The current month's reports generated for the chosen technician (or every one), then loaded again.
    OwnedTask<void> generate();

    void chooseView(bool yearly);
    // None: "Tüm Teknisyenler".
    void chooseTechnician(const std::optional<QString>& id);
    // The first day of the month chosen (not before the activation: the caller checks).
    void chooseMonth(int year, int month);

    bool isLoading() const { return m_isLoading; }
    bool isLoadingReports() const { return m_isLoadingReports; }
    bool isGenerating() const { return m_isGenerating; }
    bool isYearlyView() const { return m_isYearlyView; }
    const QDateTime& selectedDate() const { return m_selectedDate; }
    const QDate& startDate() const { return m_startDate; }
    const QDate& endDate() const { return m_endDate; }
    const QDateTime& activationDate() const { return m_activationDate; }
    const QList<User>& technicians() const { return m_technicians; }
    const std::optional<User>& selectedTechnician() const { return m_selectedTechnician; }
    const QList<TechnicianMonthlyReport>& reports() const { return m_reports; }
    const ReportsByTechnician& yearlyReportsByTechnician() const { return m_yearlyReportsByTechnician; }
    QString periodText() const;
    bool canGenerate() const;

signals:
    void changed();
    // A message for the user: an error, or else information.
    void told(const QString& text, bool error);

private:
    OwnedTask<void> loadFirstReportDate();
    OwnedTask<void> loadTechnicians();
    OwnedTask<void> loadYearlyReports();
    void updateDateRange();

    Deps m_deps;
    QList<User> m_technicians;
    std::optional<User> m_selectedTechnician;
    bool m_isLoading = true;
    QDateTime m_selectedDate;
    QDate m_startDate;
    QDate m_endDate;
    QDateTime m_activationDate;
    QList<TechnicianMonthlyReport> m_reports;
    bool m_isGenerating = false;
    bool m_isLoadingReports = false;
    bool m_isYearlyView = false;
    ReportsByTechnician m_yearlyReportsByTechnician;
};
