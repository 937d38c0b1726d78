#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/technician.h"
#include "screens/technicians/technician_list_rules.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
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
class ListPresenter;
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
    bool isListView() const;
    bool groupByStatus() const;
    int displayedCount() const;
    const QVariantMap& columnVisibility() const;
    bool isStatisticsLoading() const;
    bool isBusy() const { return m_busy; }

    OwnedTask<void> loadTechnicians(bool forceRefresh = false);
    OwnedTask<void> loadTechnicianStatistics(QList<Technician> technicians);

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

    OwnedTask<void> exportToExcel();
    OwnedTask<void> exportToPdf();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Technician>* tableModel() const;
    DataTableView* tableView() const;
    CardGridView* gridView() const;
    RowCardModel<Technician>* gridModel() const;
    GroupedTableView* groupedView() const;
    CardGridView* mobileList() const;
    RowCardModel<Technician>* mobileModel() const;
    QComboBox* filterBox(const QString& name) const;
    QToolButton* directionButton() const;
    QToolButton* groupButton() const;
    QToolButton* columnsButton() const;
    QToolButton* filterButton() const { return m_filterButton; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    struct Store;
    static Store& store();

    QDateTime now() const;
    void declareList();
    QList<ListColumn<Technician>> listColumns() const;
    static QCoro::Task<void> statisticsPasses(TechnicianScreenDeps deps, QPointer<TechnicianListScreen> screen,
                                              QList<Technician> technicians);
    static QCoro::Task<void> runStatisticsPass(TechnicianScreenDeps deps, QPointer<TechnicianListScreen> screen,
                                               QList<Technician> technicians);
    OwnedTask<void> exportList(bool excel);
    void saveState();
    void showTechnicians();
    void buildDesktop();
    void buildSmallScreen();

    TechnicianScreenDeps m_deps;
    TechnicianListRules::Filters m_filters;
    bool m_busy = false;
    QPointer<ProgressDialog> m_exportDialog;

    // The list: its declared values and its views (the rows are the provider's).
    ListModel<Technician>* m_model = nullptr;
    ListValue<QString>* m_search = nullptr;
    ListValue<TechnicianStatusFilter>* m_status = nullptr;
    ListValue<TechnicianSort>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    ListPresenter<Technician>* m_views = nullptr;
    QToolButton* m_filterButton = nullptr;
};
