#pragma once

#include "components/progress_dialog.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "screens/status_changes/status_change_rules.h"
#include "services/interfaces/i_entity_status_service.h"
#include "utils/clock.h"
#include "utils/firm_time.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>

#include <optional>

class QPushButton;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

// The managers' dashboard of activations and deactivations of customers,
// buildings, blocks and elevators for one month or one year: the period
// navigation with its limits, the figures and lists of the period, their
// PDF and Excel exports, and the way to each change's detail. The desktop
// form saves its period, tab and scroll offset in the navigation entry.
class StatusChangesDashboard : public Screen {
    Q_OBJECT
public:
    static constexpr int kRecentOnSmallScreens = 10;
    static constexpr int kRecentOnDesktop = 100;

    struct Deps {
        IEntityStatusService* statuses = nullptr;
        ClockFn clock;              // empty: the system's local time
        ExportEnvironment exports;  // save dialog and folders of the exports
    };
    explicit StatusChangesDashboard(const ScreenContext& context, QWidget* parent = nullptr);
    StatusChangesDashboard(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~StatusChangesDashboard() override;

    // State.
    bool isLoading() const { return m_isLoading; }
    const QString& errorMessage() const { return m_errorMessage; }
    int currentYear() const { return m_period.year; }
    int currentMonth() const { return m_period.month; }
    bool isYearlyView() const { return m_period.yearly; }
    const QDateTime& firstDataDate() const { return m_firstDataDate; }
    const EntityStatusCounts& activationStats() const { return m_activationStats; }
    const EntityStatusCounts& deactivationStats() const { return m_deactivationStats; }
    const StatusChangeRules::Rows& detailedActivations() const { return m_detailedActivations; }
    const StatusChangeRules::Rows& detailedDeactivations() const { return m_detailedDeactivations; }
    int tabIndex() const { return m_tabIndex; }
    bool isExporting() const { return m_isExporting; }

    // Loading and the period operations (the small screen's selector).
    OwnedTask<void> loadData();
    OwnedTask<void> loadDataAndRefreshAnalytics();
    void previousMonth();
    void nextMonth();
    void previousYear();
    void nextYear();
    void toggleYearlyView();
    void selectTab(int index);
    // The desktop navigator: the same limits, a reload, no saved state.
    void desktopPreviousMonth();
    void desktopNextMonth();
    void desktopPreviousYear();
    void desktopNextYear();
    void desktopToggleView();
    void showThisMonth();
    void retry();

    // Exports (they report through the progress dialog and snack bars): the
    // shown tab's, one list's (the deactivations or the activations) and the
    // overview's, as a PDF or else an Excel file.
    OwnedTask<void> exportShownTab(bool pdf);
    OwnedTask<void> exportList(bool deactivations, bool pdf);
    OwnedTask<void> exportOverview(bool pdf);
    ProgressDialog* exportProgress() const { return m_progress; }

    // Opens a row's detail: the desktop route, or a pushed page.
    void openDetail(const QJsonObject& row, bool activation);

    // Widgets the tests drive.
    QTabBar* tabBar() const { return m_tabs; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* body() const { return m_body; }
    QPushButton* button(const QString& objectName) const;

protected:
    QVariantMap viewState() const override;
    void onFirstFrame() override;

private:
    QDateTime now() const;
    QDate today() const { return FirmTime::dateOf(now()); }
    void saveStateToNavigation();
    void restoreStateFromNavigation();
    void changePeriod(const std::optional<StatusChangeRules::Period>& to, bool desktopControl);
    void startLoad();

    // The row loop under the progress dialog, then the document and its save.
    OwnedTask<void> runExport(bool pdf, StatusChangeRules::Rows rows, std::function<void(int)> addRow,
                                std::function<StatusChangeRules::ExportDocument()> finish);
    OwnedTask<void> saveExport(StatusChangeRules::ExportDocument doc, bool pdf);
    void showExportProgressDialog(const QString& title, int total);
    void updateExportProgress(int done, const QString& message);
    void closeExportProgressDialog();

    // The view, rebuilt after each change of state (status_changes_views.cpp).
    void refresh();
    QWidget* buildMobileContent();
    QWidget* buildMobileHeader();
    QWidget* buildOverviewTab();
    QWidget* buildCombinedStatusCards();
    QWidget* buildRecentChangesTable();
    QWidget* buildListTab(bool deactivations);
    QWidget* buildListCards(bool deactivations);
    QWidget* buildListCard(const QJsonObject& row, bool deactivations);
    QWidget* buildDesktopContent();
    QWidget* buildDesktopHeaderSection();
    QWidget* buildDesktopFiltersCard();
    QWidget* buildDesktopCombinedStatusCards();
    QWidget* buildDesktopListStats(bool deactivations, double feeTotal);
    QWidget* buildDesktopTabContent();
    QWidget* buildDesktopRecentChangesTable();
    QWidget* buildDesktopList(bool deactivations);
    QWidget* buildDesktopTable(const StatusChangeRules::Rows& rows, int kind);
    QString mobilePeriodName() const;
    QTabBar* buildTabBar(bool onPrimary);
    // The five figures of the overview: buildings, elevators, added, removed, net.
    QList<QWidget*> buildOverviewTiles();

    Deps m_deps;
    bool m_isLoading = true;
    QString m_errorMessage;
    StatusChangeRules::Period m_period;
    EntityStatusCounts m_activationStats;
    EntityStatusCounts m_deactivationStats;
    StatusChangeRules::Rows m_detailedActivations;
    StatusChangeRules::Rows m_detailedDeactivations;
    QDateTime m_firstDataDate;
    int m_tabIndex = 0;
    quint64 m_loadTicket = 0;

    bool m_isExporting = false;
    bool m_exportCancelled = false;
    int m_exportProgress = 0;
    int m_exportTotal = 0;
    QString m_exportMessage;
    QPointer<ProgressDialog> m_progress;
    std::optional<double> m_pendingScroll;

    QVBoxLayout* m_page = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QTabBar* m_tabs = nullptr;
};
