#pragma once

#include "components/progress_dialog.h"
#include "layouts/screen.h"
#include "screens/reports/technician_report_store.h"

#include <QPointer>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// The managers' monthly and yearly technician reports: the period and
// technician choice, the loading ("Getir") and generation of reports (the
// store's), the content of the loaded reports, and their PDF and Excel
// exports.
class TechnicianReportScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kReloadDelayMs = TechnicianReportStore::kReloadDelayMs;
    static constexpr int kWideControls = 800;

    using Deps = TechnicianReportStore::Deps;
    // The services from the context's registry.
    explicit TechnicianReportScreen(const ScreenContext& context, QWidget* parent = nullptr);
    TechnicianReportScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianReportScreen() override;

    // State.
    bool isLoading() const { return m_store->isLoading(); }
    bool isLoadingReports() const { return m_store->isLoadingReports(); }
    bool isGenerating() const { return m_store->isGenerating(); }
    bool isExporting() const { return m_isExporting; }
    bool isYearlyView() const { return m_store->isYearlyView(); }
    const QDateTime& selectedDate() const { return m_store->selectedDate(); }
    const QDate& startDate() const { return m_store->startDate(); }
    const QDate& endDate() const { return m_store->endDate(); }
    const QDateTime& activationDate() const { return m_store->activationDate(); }
    const QList<User>& technicians() const { return m_store->technicians(); }
    const std::optional<User>& selectedTechnician() const { return m_store->selectedTechnician(); }
    const QList<TechnicianMonthlyReport>& reports() const { return m_store->reports(); }
    const ReportsByTechnician& yearlyReportsByTechnician() const { return m_store->yearlyReportsByTechnician(); }
    QString periodText() const { return m_store->periodText(); }
    bool canGenerateReport() const { return m_store->canGenerate(); }

    // What the controls do.
    void chooseView(bool yearly) { m_store->chooseView(yearly); }
    // None: "Tüm Teknisyenler".
    void chooseTechnician(const std::optional<QString>& id) { m_store->chooseTechnician(id); }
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
    OwnedTask<void> loadData();
    void restoreStateFromNavigation();
    void tell(const QString& text, bool error);
    OwnedTask<void> exportDocument(bool pdf);
    void openExportProgress(const QString& title);
    void closeExportProgress();
    void selectMonthYear();
    void selectYear();

    // The view, rebuilt after each change of state (technician_report_view.cpp).
    void refresh();
    QWidget* buildControls(bool desktop);
    QWidget* buildViewTypeSection(bool desktop);
    QWidget* buildPeriodSection(bool desktop);
    QWidget* buildTechnicianSection(bool desktop);
    QWidget* buildActionButtons(bool desktop);
    QWidget* buildExportButtons(bool desktop);
    QWidget* buildBody();

    Deps m_deps;
    TechnicianReportStore* m_store = nullptr;
    bool m_isExporting = false;
    bool m_exportCancelled = false;
    QPointer<ProgressDialog> m_progress;
    std::optional<double> m_pendingScroll;
    bool m_wideControls = false;

    QVBoxLayout* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
};
