#pragma once

#include "components/list_screen.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/technician.h"
#include "screens/technicians/technician_list_rules.h"
#include "screens/technicians/technician_screen_deps.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <optional>

class AppDialog;
class CardGridView;
class DataTableView;
class GroupedTableView;
class ProgressDialog;
class QComboBox;
class QDialog;
class QToolButton;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

// The managers' list of all technicians with four figures of the current
// month computed here (due, completed, left out, buildings), kept for 30
// minutes for every instance; search, status filter, sort, the table (plain or
// grouped by status) with its column choice, the card grid, the small-screen
// list and the exports.
class TechnicianListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;
    static constexpr int kCacheSeconds = 1800;

    TechnicianListScreen(TechnicianScreenDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianListScreen() override;

    // The class-wide figures and load times.
    static void clearScreenCache();
    static void ageScreenCache(int seconds);
    static const TechnicianListRules::Statistics& statistics();

    QList<Technician> filteredTechnicians() const;
    const TechnicianListRules::Filters& filters() const { return m_filters; }
    bool isListView() const { return m_isListView; }
    bool groupByStatus() const { return m_groupByStatus; }
    int displayedCount() const { return m_displayedCount; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }
    bool isStatisticsLoading() const;
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> loadTechnicians(bool forceRefresh = false);
    QCoro::Task<void> loadTechnicianStatistics(QList<Technician> technicians);

    void setSearch(const QString& text);
    void chooseStatus(TechnicianStatusFilter status);
    void chooseSort(TechnicianSort sort);
    void toggleSortDirection();
    void resetFilters();
    void setListView(bool listView);
    void toggleGroupByStatus();
    void openTechnician(const Technician& technician);
    void addTechnician();
    void handleMenuAction(const QString& action);
    QDialog* showColumnVisibilityDialog();
    AppDialog* showFilterDialog();

    QCoro::Task<void> exportToExcel();
    QCoro::Task<void> exportToPdf();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Technician>* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    CardGridView* gridView() const { return m_gridView; }
    RowCardModel<Technician>* gridModel() const { return m_gridModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Technician>* mobileModel() const { return m_mobileModel; }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    QToolButton* directionButton() const { return m_directionButton; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* columnsButton() const { return m_columnsButton; }
    QToolButton* filterButton() const { return m_filterButton; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    struct Store;
    static Store& store();

    QDateTime now() const;
    void bindViewState();
    QCoro::Task<void> runStatisticsPass(QList<Technician> technicians);
    QCoro::Task<void> exportList(bool excel);
    void saveState();
    void redraw();
    void buildDesktop();
    void buildSmallScreen();
    void fillDesktopFilters();
    void syncShownCount();

    TechnicianScreenDeps m_deps;
    TechnicianListRules::Filters m_filters;
    bool m_isListView = true;
    bool m_groupByStatus = false;
    int m_displayedCount = kPage;
    QVariantMap m_columnVisibility;
    ViewStateBinding m_state;
    bool m_restoring = false;
    bool m_busy = false;
    QPointer<ProgressDialog> m_exportDialog;

    ListScreenView* m_list = nullptr;
    RowTableModel<Technician>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Technician>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Technician>> m_groupRows;
    QHash<QString, QComboBox*> m_boxes;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    RowCardModel<Technician>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
};
