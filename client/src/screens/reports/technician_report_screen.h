#pragma once

#include "components/progress_dialog.h"
#include "documents/technician_report_workbook.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/technician_monthly_report.h"
#include "models/user.h"
#include "utils/clock.h"
#include "utils/firm_time.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>

#include <optional>

class IUserService;
class QScrollArea;
class QVBoxLayout;
class TechnicianReportService;

// The managers' monthly and yearly technician reports: the period and
// technician choice, the loading ("Getir") and generation of reports, the
// content of the loaded reports, and their PDF and Excel exports.
class TechnicianReportScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kReloadDelayMs = 500;
    static constexpr int kWideControls = 800;

    struct Deps {
        IUserService* users = nullptr;
        TechnicianReportService* reports = nullptr;
        ClockFn clock; // empty: the system's local time
    };
    // The services from the context's registry.
    explicit TechnicianReportScreen(const ScreenContext& context, QWidget* parent = nullptr);
    TechnicianReportScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianReportScreen() override;

    // State.
    bool isLoading() const { return m_isLoading; }
    bool isLoadingReports() const { return m_isLoadingReports; }
    bool isGenerating() const { return m_isGenerating; }
    bool isExporting() const { return m_isExporting; }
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
    bool canGenerateReport() const;

    // What the controls do.
    void chooseView(bool yearly);
    // None: "Tüm Teknisyenler".
    void chooseTechnician(const std::optional<QString>& id);
    OwnedTask<void> loadReports();
    OwnedTask<void> generateReport();
    // The month picker (monthly view) or the year picker (yearly view).
    void openPeriodPicker();
    // A picked month (the month picker's "Tamam") or year (the year picker) taken.
    void takePickedMonth(int year, int month, bool fromYearPicker);
    OwnedTask<void> exportToPdf();
    OwnedTask<void> exportToExcel();
    QScrollArea* scrollArea() const { return m_scroll; }
    ProgressDialog* exportProgress() const { return m_progress; }

protected:
    QVariantMap viewState() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTime now() const;
    QDate today() const { return FirmTime::dateOf(now()); }
    OwnedTask<void> loadData();
    OwnedTask<void> loadFirstReportDate();
    OwnedTask<void> loadTechnicians();
    OwnedTask<void> loadYearlyReports();
    void updateDateRange();
    void restoreStateFromNavigation();
    void showActivationRefusal(const QString& tail, int durationMs = 4000);
    OwnedTask<void> exportDocument(bool pdf);
    void openExportProgress(const QString& title);
    void closeExportProgress();
    void selectMonthYear();
    void selectYear();

    // The view, rebuilt after each change of state.
    void refresh();
    QWidget* buildControls(bool desktop);
    QWidget* buildViewTypeSection(bool desktop);
    QWidget* buildPeriodSection(bool desktop);
    QWidget* buildTechnicianSection(bool desktop);
    QWidget* buildActionButtons(bool desktop);
    QWidget* buildExportButtons(bool desktop);
    QWidget* buildBody();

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
    bool m_isExporting = false;
    bool m_exportCancelled = false;
    QPointer<ProgressDialog> m_progress;
    std::optional<double> m_pendingScroll;
    bool m_wideControls = false;

    QVBoxLayout* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
};
